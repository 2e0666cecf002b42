/*
 * Builds and runs the dialog for editing one activity of a mat or adding a new one. The left side
 * shows the mat's picture with its grid and robot, the right side holds the instructions text and
 * an ordered list of target squares, and a toolbar sets the type, sum answer, heading, home
 * square, audio and help. TActivityDlg keeps a per-square array, m_squares, that mouse clicks and
 * the square properties dialog change, plus a list whose rows each carry a square index;
 * BuildSquares turns those rows, in order, into stored squares. TEditActivityFrm points m_activity
 * at the mat's own activity, so toolbar actions write into it at once. TNewTaskFrm points it at a
 * scratch activity and copies from that in BuildActivity. Clicks on the picture do nothing until
 * SetUpPicture has succeeded.
 */
#include "editor/uEditActivity.h"

#include "platform/help/kivo_help.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/base/kivo_bitmap.h"
#include "platform/bitmap/kivo_imageview.h"
#include "platform/ui/kivo_ui.h"
#include "editor/uActivityAudio.h"
#include "editor/uDialogIcons.h"
#include "common/model/uFileUtils.h"
#include "editor/uNumberInput.h"
#include "editor/uSoundRecord.h"
#include "editor/uSquareProps.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

namespace {

// The picture panel on the left: room for the 440-pixel picture and its
// rulers.
constexpr QSize PanelSize(504, 476);

} // namespace

// ---- TActivityDlg

TActivityDlg::TActivityDlg(QWidget *owner, const QImage &robotPicture, bool newActivity)
    : TPictureDlg(owner, TBuild::Editor), m_new(newActivity)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(884, 528);
    m_robot = ToBitmap32(robotPicture).copy();
    CreateControls();
    SetTexts();
}

TActivityDlg::~TActivityDlg()
{
    // The controls go after this part of the dialog: nothing they signal
    // on the way may reach it.
    TaskLB->disconnect(this);
    Pic->OnMouseDown = nullptr;
    Pic->OnMouseMove = nullptr;
    // The layer pointers stay null when SetUpPicture failed before adding them, hence the check.
    for (TPaintLayer *layer : {m_gridLayer, m_robotLayer})
        if (layer)
            layer->OnPaint = nullptr;
}

void TActivityDlg::CreateControls()
{
    // The form prefix chooses which shipped button pictures DialogIcon looks up, for example
    // "TNewTaskFrm.ApplyBtn" for a new activity and "TEditActivityFrm.ApplyBtn" when editing.
    const QString form = QLatin1String(m_new ? "TNewTaskFrm." : "TEditActivityFrm.");
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    CreateToolBar(form);
    outer->addWidget(ToolBar);

    // The picture on the left, the instructions and the targets on the right.
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 6, 6);
    body->setSpacing(6);
    CreatePicturePanel();
    body->addWidget(Panel, 0, Qt::AlignTop);
    CreateInstructionsAndTargets(form);
    body->addWidget(Splitter, 1);
    outer->addLayout(body, 1);

    ConnectControls();
}

// The toolbar along the top: Apply and Cancel, the activity type, the sum,
// turning the robot, the home and axes boxes, the sound and help.
void TActivityDlg::CreateToolBar(const QString &form)
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(20, 20));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ApplyBtn = AddButton(ToolBar, "ApplyBtn", DialogIcon(form + QStringLiteral("ApplyBtn")), 20);
    AddCancelButton(ToolBar, 20);
    CancelBtn->setIcon(DialogIcon(form + QStringLiteral("CancelBtn")));
    AddOkCancelRow(ToolBar, ApplyBtn, CancelBtn);

    CreateTypeMenu();

    auto action = [&](const char *name, const QIcon &icon) {
        auto *a = new QAction(icon, QString(), this);
        a->setObjectName(QLatin1String(name));
        ToolBar->addAction(a);
        return a;
    };
    SumTotal = action("SumTotal", QIcon());
    if (auto *b = qobject_cast<QToolButton *>(ToolBar->widgetForAction(SumTotal)))
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->addSeparator();
    QIcon cw = DialogIcon(form + QStringLiteral("RotateCW")), acw = DialogIcon(form + QStringLiteral("RotateACW"));
    // When no picture is shipped for a rotate button, the icon is null and a drawn 20-pixel arrow
    // is used instead.
    RotateCW = action("RotateCW", cw.isNull() ? RotateIcon(true, 20) : cw);
    RotateACW = action("RotateACW", acw.isNull() ? RotateIcon(false, 20) : acw);
    for (QAction *a : {RotateCW, RotateACW})
        if (auto *b = qobject_cast<QToolButton *>(ToolBar->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->addSeparator();
    HomeChk = new QCheckBox(ToolBar);
    HomeChk->setObjectName(QStringLiteral("HomeChk"));
    ToolBar->addWidget(HomeChk);
    ToolBar->addSeparator();
    AxesChk = new QCheckBox(ToolBar);
    AxesChk->setObjectName(QStringLiteral("AxesChk"));
    ToolBar->addWidget(AxesChk);

    CreateSoundMenu(form);
    ToolBar->addSeparator();
    HelpBtn = action("HelpBtn", DialogIcon(form + QStringLiteral("HelpBtn")));
    if (auto *b = qobject_cast<QToolButton *>(ToolBar->widgetForAction(HelpBtn)))
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// The activity type's menu and its button on the toolbar.
void TActivityDlg::CreateTypeMenu()
{
    Task1Menu = new QMenu(this);
    Task1Menu->setObjectName(QStringLiteral("Task1Menu"));
    TypeGroup = new QActionGroup(this);
    // The group is exclusive, so checking one type unchecks the others; SetCheckedType and
    // CheckedType both depend on that.
    TypeGroup->setExclusive(true);
    auto typeItem = [&](const char *name) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        TypeGroup->addAction(a);
        Task1Menu->addAction(a);
        connect(a, &QAction::triggered, this, &TActivityDlg::TypeItemClick);
        return a;
    };
    Random1 = typeItem("Random1");
    Sequence1 = typeItem("Sequence1");
    NumberSum1 = typeItem("NumberSum1");
    Spelling1 = typeItem("Spelling1");
    Random1->setChecked(true);
    Task1 = new QToolButton(ToolBar);
    Task1->setObjectName(QStringLiteral("Task1"));
    Task1->setMenu(Task1Menu);
    // InstantPopup makes a click on the button open the type menu directly.
    Task1->setPopupMode(QToolButton::InstantPopup);
    Task1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->addWidget(Task1);
}

// The sound menu and its button on the toolbar.
void TActivityDlg::CreateSoundMenu(const QString &form)
{
    Sound1Menu = new QMenu(this);
    Sound1Menu->setObjectName(QStringLiteral("Sound1Menu"));
    auto soundItem = [&](const char *name) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        Sound1Menu->addAction(a);
        return a;
    };
    AddSoundFile = soundItem("AddSoundFile");
    RecordSoundFile = soundItem("RecordSoundFile");
    PlaySound = soundItem("PlaySound");
    DeleteAudio = soundItem("DeleteAudio");
    Sound1 = new QToolButton(ToolBar);
    Sound1->setObjectName(QStringLiteral("Sound1"));
    Sound1->setIcon(DialogIcon(form + QStringLiteral("Sound1")));
    Sound1->setIconSize(QSize(20, 20));
    Sound1->setMenu(Sound1Menu);
    Sound1->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addWidget(Sound1);
}

// The picture of the mat with the grid and the robot, and its rulers.
void TActivityDlg::CreatePicturePanel()
{
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    // The panel's size is fixed, and LayoutSquarePicture receives this panel when it places the
    // picture and its rulers.
    Panel->setFixedSize(PanelSize);
    Panel->setAutoFillBackground(true);
    QPalette pal = Panel->palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    Panel->setPalette(pal);
    Pic = new TImageView(Panel);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->SetScaleMode(TImageView::TScaleMode::Stretch);
    // Mouse tracking lets OnMouseMove fire with no button held, so the cursor can change to a hand
    // over any square.
    Pic->setMouseTracking(true);
    XPic = new TPaintBox(Panel);
    XPic->setObjectName(QStringLiteral("XPic"));
    YPic = new TPaintBox(Panel);
    YPic->setObjectName(QStringLiteral("YPic"));
}

// The instructions above, the list of targets and its toolbar below.
void TActivityDlg::CreateInstructionsAndTargets(const QString &form)
{
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    auto *top = new QWidget(Splitter);
    auto *topBox = new QVBoxLayout(top);
    topBox->setContentsMargins(0, 6, 0, 0);
    SpTBXLabel1 = new QLabel(top);
    SpTBXLabel1->setObjectName(QStringLiteral("SpTBXLabel1"));
    memo = new QPlainTextEdit(top);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mf(QStringLiteral("Tahoma"));
    mf.setPixelSize(13);
    memo->setFont(mf);
    topBox->addWidget(SpTBXLabel1);
    topBox->addWidget(memo, 1);
    auto *bottom = new QWidget(Splitter);
    auto *bottomBox = new QVBoxLayout(bottom);
    bottomBox->setContentsMargins(0, 0, 0, 0);
    ListToolBar = new QToolBar(bottom);
    ListToolBar->setObjectName(QStringLiteral("ListToolBar"));
    ListToolBar->setIconSize(QSize(20, 20));
    ListToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpTBXLabelItem1 = new QLabel(ListToolBar);
    SpTBXLabelItem1->setObjectName(QStringLiteral("SpTBXLabelItem1"));
    SpTBXLabelItem1->setContentsMargins(2, 0, 12, 0);
    QFont bold = SpTBXLabelItem1->font();
    bold.setBold(true);
    SpTBXLabelItem1->setFont(bold);
    ListToolBar->addWidget(SpTBXLabelItem1);
    UpBtn = new QAction(DialogIcon(form + QStringLiteral("UpBtn")), QString(), this);
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    DnBtn = new QAction(DialogIcon(form + QStringLiteral("DnBtn")), QString(), this);
    DnBtn->setObjectName(QStringLiteral("DnBtn"));
    ListToolBar->addAction(UpBtn);
    ListToolBar->addAction(DnBtn);
    TaskLB = new QListWidget(bottom);
    TaskLB->setObjectName(QStringLiteral("TaskLB"));
    bottomBox->addWidget(ListToolBar);
    bottomBox->addWidget(TaskLB, 1);
    Splitter->addWidget(top);
    Splitter->addWidget(bottom);
    // Equal stretch factors share any extra height evenly between the instructions and the target
    // list.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);
}

// What the controls call.
void TActivityDlg::ConnectControls()
{
    Pic->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { PicMouseDown(b, s, x, y); };
    Pic->OnMouseMove = [this](Qt::MouseButtons, int x, int y) {
        // SquareAt returns a negative index off the grid, which gives the arrow cursor.
        Pic->setCursor(SquareAt(x, y) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    };
    connect(ApplyBtn, &QToolButton::clicked, this, &TActivityDlg::ApplyBtnClick);
    connect(CancelBtn, &QToolButton::clicked, this, &TActivityDlg::CancelBtnClick);
    // Up and Down share UpBtnClick, which tells them apart by the action it is passed.
    connect(UpBtn, &QAction::triggered, this, [this] { UpBtnClick(UpBtn); });
    connect(DnBtn, &QAction::triggered, this, [this] { UpBtnClick(DnBtn); });
    connect(TaskLB, &QListWidget::currentRowChanged, this, &TActivityDlg::UpdateListButtons);
    connect(SumTotal, &QAction::triggered, this, &TActivityDlg::SumTotalClick);
    connect(RotateCW, &QAction::triggered, this, [this] { RotateClick(RotateCW); });
    connect(RotateACW, &QAction::triggered, this, [this] { RotateClick(RotateACW); });
    // The sound items are re-enabled each time the menu opens, because the audio can be added,
    // recorded or removed between openings.
    connect(Sound1Menu, &QMenu::aboutToShow, this, &TActivityDlg::Sound1Popup);
    connect(AddSoundFile, &QAction::triggered, this, &TActivityDlg::AddSoundFileClick);
    connect(RecordSoundFile, &QAction::triggered, this, &TActivityDlg::RecordSoundFileClick);
    connect(PlaySound, &QAction::triggered, this, &TActivityDlg::PlaySoundClick);
    connect(DeleteAudio, &QAction::triggered, this, &TActivityDlg::DeleteAudioClick);
    connect(HelpBtn, &QAction::triggered, this, &TActivityDlg::HelpBtnClick);
}

void TActivityDlg::SetTexts()
{
    Pic->setToolTip(rsLeftClickOnThePictureToSelectOrDeSelectASquare);
    memo->setToolTip(rsEnterInstructionsForTheActivity);
    SpTBXLabel1->setText(rsInstructionsForTheActivity);
    UpBtn->setText(rsMoveUp);
    DnBtn->setText(rsMoveDown);
    SpTBXLabelItem1->setText(rsTargetSquares);
    ApplyBtn->setText(rsApply);
    ApplyBtn->setToolTip(rsApplyChanges);
    CancelBtn->setText(rsCancel);
    CancelBtn->setToolTip(rsDontApplyChanges);
    Task1->setText(rsActivityType);
    Task1->setToolTip(rsSelectTypeOfActivity);
    Random1->setText(rsVisitSquaresInAnyOrder);
    Sequence1->setText(rsVisitSquaresInSequence);
    NumberSum1->setText(rsArithmetic);
    Spelling1->setText(rsSpellingActivity);
    SumTotal->setText(rsSumTotal);
    HomeChk->setText(rsSetHomeSquare);
    AxesChk->setText(rsShowAxes);
    Sound1->setToolTip(rsAddAudioInstructions);
    AddSoundFile->setText(rsAddAPreRecordedSoundFile);
    RecordSoundFile->setText(rsRecordYourOwnInstructions);
    PlaySound->setText(rsPlayAudioInstructions);
    DeleteAudio->setText(rsRemoveAudioFile);
    HelpBtn->setText(rsHelp);
    HelpBtn->setToolTip(rsHelp);
    RotateCW->setText(rsRotateClockwise);
    RotateACW->setText(rsRotateAntiClockwise);
    // Only the new-activity dialog gives the rotate actions tooltips; the edit dialog clears them.
    if (m_new) {
        RotateCW->setToolTip(rsRotateClockwise);
        RotateACW->setToolTip(rsRotateAntiClockwise);
    } else {
        RotateCW->setToolTip(QString());
        RotateACW->setToolTip(QString());
    }
}

void TActivityDlg::SetMatKind(TMatKind kind)
{
    m_matKind = kind;
    // The mat's own activity keeps the kind its record holds.
    if (m_scratch && m_activity == m_scratch.get())
        m_activity->MatKind = kind;
}

QString TActivityDlg::AudioFolder() const
{
    return AudioFolderOfKind(m_matKind);
}

bool TActivityDlg::SetUpPicture(const QString &picturePath)
{
    // m_usable is cleared first so that every early return leaves the dialog unusable.
    // PicMouseDown then ignores clicks and IsUsable() holds back Apply.
    m_usable = false;
    // Each failure stores a message in m_loadError for the caller and returns false.
    if (!m_mat || m_mat->Cols < 1 || m_mat->Rows < 1) {
        m_loadError = QStringLiteral("The mat has no grid of squares.");
        return false;
    }
    if (!QFileInfo(picturePath).isFile()) {
        m_loadError = QStringLiteral("The picture of the mat \"%1\" cannot be found:\n%2")
                          .arg(m_mat->Name, QDir::toNativeSeparators(picturePath));
        return false;
    }
    const TSquarePictureLayout layout =
        LayoutSquarePicture(picturePath, m_mat->Cols, m_mat->Rows, Panel, Pic, XPic, YPic);
    if (!layout.Shown) {
        m_loadError = layout.GridTooFine
                          ? QStringLiteral("The grid of the mat \"%1\" is too fine for its picture.").arg(m_mat->Name)
                          : QStringLiteral("The picture of the mat \"%1\" cannot be read:\n%2")
                                .arg(m_mat->Name, layout.Error);
        return false;
    }
    // The paint layers are added only after a successful layout, grid first and robot second.
    m_gridLayer = Pic->AddPaintLayer([this](QImage &b) { PaintGridLayer(b); });
    m_robotLayer = Pic->AddPaintLayer([this](QImage &b) { PaintRobotLayer(b); });
    // The square rectangles are built from the picture view's size after layout, so they are
    // measured against the same view that reports the click coordinates.
    BuildSquareRects(m_squares, Pic->size(), m_mat->Cols, m_mat->Rows);
    m_loadError.clear();
    m_usable = true;
    return true;
}

QString TActivityDlg::MemoText() const
{
    // The edit gives its lines joined by a bare LF, whatever the text it was
    // given held.
    QString text = memo->toPlainText();
    // For example, "a\nb" becomes "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TActivityDlg::LoadActivitySquares()
{
    memo->setPlainText(m_activity->Text);
    // Null entries in Squares are skipped.
    for (const auto &sq : m_activity->Squares)
        if (sq)
            MarkStoredSquare(m_squares, m_mat->Cols, m_mat->Rows, *sq);
}

void TActivityDlg::FillTargetList()
{
    // One row per stored square in stored order; squares off the grid have
    // no entry and no row.
    for (const auto &sq : m_activity->Squares) {
        if (!sq || sq->Col < 0 || sq->Col >= m_mat->Cols || sq->Row < 0 || sq->Row >= m_mat->Rows)
            continue;
        // The row keeps the square's row-major index: column 2, row 1 on a 5-column grid gives 1 *
        // 5 + 2 = 7.
        AppendRow(sq->Row * m_mat->Cols + sq->Col);
    }
}

QString TActivityDlg::RowText(TSquareAction action, int col, int row)
{
    // Columns are named by letters counted from A and rows by numbers counted from 1, so column 2,
    // row 0 is "C1". An action with no text of its own, such as saNoTarget, gives an empty string.
    const QString name = QString(QChar(char16_t(u'A' + col))) + QString::number(row + 1);
    switch (action) {
    case saVisit: return rsVisitSquare + name;
    case saAvoid: return rsAvoidSquare + name;
    case saPauseOn: return rsPauseOnSquare + name;
    default: return QString();
    }
}

int TActivityDlg::RowSquare(int row) const
{
    const QListWidgetItem *item = TaskLB->item(row);
    // Each row stores its square index under Qt::UserRole; a row that does not exist gives -1.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TActivityDlg::AppendRow(int square)
{
    const int cols = m_mat->Cols;
    // Index 7 on a 5-column grid gives column 7 % 5 = 2 and row 7 / 5 = 1.
    auto *item = new QListWidgetItem(RowText(m_squares[size_t(square)].Action, square % cols, square / cols));
    item->setData(Qt::UserRole, square);
    TaskLB->addItem(item);
}

int TActivityDlg::FirstRowOf(int square) const
{
    // Only the first matching row is returned, although a spelling activity can list a square more
    // than once.
    for (int r = 0; r < TaskLB->count(); ++r)
        if (RowSquare(r) == square)
            return r;
    return -1;
}

void TActivityDlg::SelectLastRow()
{
    // On an empty list this sets row -1, so there is no current row. UpdateListButtons is called
    // directly because currentRowChanged is not emitted when the row stays the same.
    TaskLB->setCurrentRow(TaskLB->count() - 1);
    UpdateListButtons();
}

void TActivityDlg::RefreshTargetList()
{
    const int cols = m_mat->Cols;
    // Every square is visited. A square that is no longer a target loses its row, a target that
    // already has a row gets its text refreshed, and a new target is appended, so the existing
    // order is kept and newly selected squares go to the end.
    for (int i = 0; i < int(m_squares.size()); ++i) {
        const TSquareInfo &e = m_squares[size_t(i)];
        const int row = FirstRowOf(i);
        if (!e.IsTarget) {
            if (row >= 0)
                delete TaskLB->takeItem(row);
        } else if (row >= 0) {
            TaskLB->item(row)->setText(RowText(e.Action, i % cols, i / cols));
        } else {
            AppendRow(i);
        }
    }
    SelectLastRow();
}

void TActivityDlg::AddSpellingRow(int square)
{
    AppendRow(square);
    SelectLastRow();
}

void TActivityDlg::RemoveSpellingRows(int square)
{
    // The walk runs backwards so that taking an item out does not shift the rows still to be
    // checked.
    for (int r = TaskLB->count() - 1; r >= 0; --r)
        if (RowSquare(r) == square)
            delete TaskLB->takeItem(r);
    SelectLastRow();
}

void TActivityDlg::UpdateListButtons()
{
    const int r = TaskLB->currentRow();
    const int count = TaskLB->count();
    UpBtn->setEnabled(r >= 1);
    // With no current row, Down is enabled only in the new-activity dialog and only when there are
    // rows; otherwise it is enabled unless the last row is current. Apply needs at least one row.
    if (r < 0)
        DnBtn->setEnabled(m_new && count > 0);
    else
        DnBtn->setEnabled(r < count - 1);
    ApplyBtn->setEnabled(count > 0);
}

void TActivityDlg::UpBtnClick(QAction *sender)
{
    const int r = TaskLB->currentRow();
    if (r < 0)
        return;
    // Up swaps with the row above and Down with the row below; a move past either end does
    // nothing.
    const int other = sender == UpBtn ? r - 1 : r + 1;
    if (other < 0 || other >= TaskLB->count())
        return;
    // The item is taken out and inserted again, so it keeps its stored square index in the new
    // position.
    QListWidgetItem *item = TaskLB->takeItem(r);
    TaskLB->insertItem(other, item);
    TaskLB->setCurrentRow(other);
    UpdateListButtons();
}

void TActivityDlg::PicMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (!m_usable)
        return;
    // The steps below run in order and the first one that applies returns.
    const int i = SquareAt(x, y);
    if (i < 0)
        return;
    // 1. The start square.
    if (HomeChk->isChecked()) {
        SetHomeSquare(i);
        m_robotLayer->Update();
        return;
    }
    TSquareInfo &e = m_squares[size_t(i)];
    // 2. Spelling: a square may be listed again with Ctrl held.
    if (Spelling1->isChecked()) {
        if (shift & Qt::ControlModifier) {
            e.IsTarget = true;
            e.Action = saPauseOn;
            AddSpellingRow(i);
        } else {
            // Without Ctrl a click toggles the square. Clearing it removes every row it has, so a
            // letter listed three times loses all three rows.
            e.IsTarget = !e.IsTarget;
            if (e.IsTarget) {
                e.Action = saPauseOn;
                AddSpellingRow(i);
            } else {
                e.Action = saNoTarget;
                RemoveSpellingRows(i);
            }
        }
        m_gridLayer->Update();
        return;
    }
    // 3. Other types: the left button selects or de-selects the square.
    if (button == Qt::LeftButton) {
        e.IsTarget = !e.IsTarget;
        if (!e.IsTarget) {
            // A de-selected square loses its marker and colour, so selecting it again starts
            // plain; its action and value stay as they were.
            e.Marker = msNone;
            e.Colour = 0;
        }
        m_gridLayer->Update();
        RefreshTargetList();
        return;
    }
    // 4. The right button on a target: its properties.
    if (button == Qt::RightButton && e.IsTarget)
        OpenSquareProps(i);
}

void TActivityDlg::OpenSquareProps(int square)
{
    TSquarePropsFrm dlg(this, m_squares[size_t(square)]);
    // The value box shows only for an arithmetic activity.
    dlg.ValueGB->setVisible(NumberSum1->isChecked());
    // Only result 1 copies the edited square back; any other result discards the changes.
    if (ShowModal(&dlg) != 1)
        return;
    m_squares[size_t(square)] = dlg.Square;
    m_gridLayer->Update();
    RefreshTargetList();
}

TActivityType TActivityDlg::CheckedType() const
{
    // The checks run in this order: sequence, arithmetic, spelling. Anything else counts as any
    // order.
    if (Sequence1->isChecked())
        return atSequence;
    if (NumberSum1->isChecked())
        return atSumTotal;
    if (Spelling1->isChecked())
        return atSpelling;
    return atAnyOrder;
}

void TActivityDlg::SetCheckedType(TActivityType type)
{
    // Type 2 (and any unknown type) opens as "any order".
    Sequence1->setChecked(type == atSequence);
    // Random is checked for every type except sequence, so the exclusive group always has one
    // checked item; arithmetic or spelling then replaces it. For example, atSumTotal leaves
    // NumberSum1 checked with SumTotal enabled.
    if (type != atSequence)
        Random1->setChecked(true);
    if (type == atSumTotal)
        NumberSum1->setChecked(true);
    if (type == atSpelling)
        Spelling1->setChecked(true);
    SumTotal->setEnabled(NumberSum1->isChecked());
}

void TActivityDlg::TypeItemClick()
{
    SumTotal->setEnabled(NumberSum1->isChecked());
}

void TActivityDlg::SumTotalClick()
{
    // The current answer is the starting value, and the activity changes only when AskNumber
    // returns true.
    int32_t value = m_activity->SumAnswer;
    if (AskNumber(this, rsSetTheAnswerForTheSum, value))
        m_activity->SumAnswer = value;
}

void TActivityDlg::RotateClick(QAction *sender)
{
    m_activity->SetHeading(TurnedHeading(m_activity->GetHeading(), sender == RotateCW));
    // m_robotLayer stays null until SetUpPicture has succeeded.
    if (m_robotLayer)
        m_robotLayer->Update();
}

void TActivityDlg::Sound1Popup()
{
    // Play and Remove are enabled together, and only when the audio path names an existing file.
    PlaySound->setEnabled(AudioFileExists(m_activity->AudioPath()));
    DeleteAudio->setEnabled(PlaySound->isEnabled());
}

void TActivityDlg::AddSoundFileClick()
{
    const QString chosen = ChooseSoundFile(this);
    if (chosen.isEmpty())
        return;
    QString name;
    // Audio holds the bare file name that TakeSoundFile returns, not the full path; on false the
    // old name stays.
    if (TakeSoundFile(this, chosen, AudioFolder(), name))
        m_activity->Audio = name;
}

void TActivityDlg::RecordSoundFileClick()
{
    // An empty name leaves the existing audio in place.
    const QString name = RecordInstructions(this, AudioFolder(), MediaPlayer);
    if (!name.isEmpty())
        m_activity->Audio = name;
}

void TActivityDlg::PlaySoundClick()
{
    PlayAudioFile(MediaPlayer, m_activity->AudioPath());
}

void TActivityDlg::DeleteAudioClick()
{
    // Only the name is cleared; the file in the audio folder stays where it is.
    m_activity->Audio.clear();
}

void TActivityDlg::HelpBtnClick()
{
    THelpRouter::Instance().ShowTopic(m_new ? QStringLiteral("Adding_a_new_activity")
                                            : QStringLiteral("Editing_an_activity"));
}

void TActivityDlg::CancelBtnClick()
{
    // A result of 2 marks Cancel; OpenSquareProps and the Apply handlers treat only 1 as accepted.
    done(2);
}

void TActivityDlg::BuildSquares(TActivity &target) const
{
    const int cols = m_mat->Cols;
    target.Squares.clear();
    for (int r = 0; r < TaskLB->count(); ++r) {
        // Rows give the stored order, and a spelling square listed twice becomes two stored
        // squares. Indexes outside m_squares are skipped.
        const int i = RowSquare(r);
        if (i < 0 || i >= int(m_squares.size()))
            continue;
        const TSquareInfo &e = m_squares[size_t(i)];
        auto sq = std::make_unique<TSquare>();
        sq->Col = i % cols;
        sq->Row = i / cols;
        sq->Action = e.Action;
        sq->Marker = e.Marker;
        sq->Colour = StoredMarkerColour(e.Colour);
        sq->Value = e.Value;
        target.AddSquare(std::move(sq));
    }
}

void TActivityDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The rulers are painted each time the dialog is shown, and only once a mat is set.
    CentreOnScreen();
    if (m_mat) {
        PaintSquareRuler(XPic, m_mat->Cols, false);
        PaintSquareRuler(YPic, m_mat->Rows, true);
    }
}

void TActivityDlg::done(int result)
{
    // A sound started from the dialog ends with it.
    if (MediaPlayer)
        MediaPlayer->Close();
    TPictureDlg::done(result);
}

namespace {

// The activity measured on another grid while it lives; its own grid is
// given back after.
class TOnGrid {
public:
    // Saves the activity's Cols and Rows and sets them to the given grid; the destructor puts the
    // saved values back, even when the call in between throws.
    TOnGrid(TActivity &activity, int32_t cols, int32_t rows)
        : m_activity(activity), m_cols(activity.Cols), m_rows(activity.Rows)
    {
        activity.Cols = cols;
        activity.Rows = rows;
    }
    ~TOnGrid()
    {
        m_activity.Cols = m_cols;
        m_activity.Rows = m_rows;
    }
    // Copying is disabled because a copy would restore the saved grid a second time.
    TOnGrid(const TOnGrid &) = delete;
    TOnGrid &operator=(const TOnGrid &) = delete;

private:
    TActivity &m_activity;
    int32_t m_cols, m_rows;
};

} // namespace

void TActivityDlg::HomeSquare(int &col, int &row) const
{
    // GetHomeSquare works on the activity's own Cols and Rows, so they are set to the mat's grid
    // for the call and restored after it.
    const TOnGrid grid(*m_activity, m_mat->Cols, m_mat->Rows);
    int32_t c = 0, r = 0;
    m_activity->GetHomeSquare(c, r);
    col = c;
    row = r;
}

void TActivityDlg::SetHomeSquare(int square)
{
    const TOnGrid grid(*m_activity, m_mat->Cols, m_mat->Rows);
    m_activity->SetHomeSquare(square);
}

void TActivityDlg::PaintGridLayer(QImage &buffer)
{
    PaintSquareGrid(buffer, m_squares);
}

void TActivityDlg::PaintRobotLayer(QImage &buffer)
{
    m_robotRect = QRect();
    int col = 0, row = 0;
    HomeSquare(col, row);
    // A home square off the grid draws no robot and leaves m_robotRect empty.
    if (col < 0 || col >= m_mat->Cols || row < 0 || row >= m_mat->Rows)
        return;
    // The home square's index is row * Cols + col, matching the row-major order of m_squares.
    m_robotRect = PaintRobotOnSquare(buffer, m_robot, m_squares[size_t(row) * m_mat->Cols + col].Rect,
                                     m_activity->GetHeading());
}

// ---- TEditActivityFrm

TEditActivityFrm::TEditActivityFrm(QWidget *owner, int activityIndex, TKVMat *mat, const QImage &robotPicture)
    : TActivityDlg(owner, robotPicture, false)
{
    setObjectName(QStringLiteral("EditActivityFrm"));
    m_mat = mat;
    m_activity = mat ? mat->GetActivity(activityIndex) : nullptr;
    // A null mat or an index with no activity leaves a scratch activity and an error message, and
    // loads nothing.
    if (!m_activity) {
        // Nothing to edit: the dialog is not shown.
        m_scratch = std::make_unique<TActivity>();
        m_activity = m_scratch.get();
        m_loadError = QStringLiteral("There is no such activity.");
        return;
    }
    // The mat's own activity: what the toolbar sets (start square, heading,
    // audio, sum answer) is written into it at once; Apply writes the rest.
    SetMatKind(mat->Kind);
    // When the picture cannot be set up, the squares, list and type stay unloaded, and m_loadError
    // says why.
    if (!SetUpPicture(mat->PicturePath()))
        return;
    LoadActivitySquares();
    FillTargetList();
    UpdateListButtons();
    SetCheckedType(m_activity->ActivityType);
    AxesChk->setChecked(m_activity->ShowAxes);
}

void TEditActivityFrm::ApplyToActivity()
{
    // Nothing is written unless the picture was set up.
    if (!IsUsable())
        return;
    m_activity->SetText(MemoText());
    m_activity->ShowAxes = AxesChk->isChecked();
    m_activity->ActivityType = CheckedType();
    BuildSquares(*m_activity);
}

void TEditActivityFrm::ApplyBtnClick()
{
    // Apply needs a usable picture and at least one target row; otherwise the click is ignored.
    if (!IsUsable() || TaskLB->count() < 1)
        return;
    ApplyToActivity();
    done(1);
}

// ---- TNewTaskFrm

TNewTaskFrm::TNewTaskFrm(QWidget *owner, const QImage &robotPicture) : TActivityDlg(owner, robotPicture, true)
{
    setObjectName(QStringLiteral("NewTaskFrm"));
    // The scratch activity collects the toolbar's changes (home square, heading, sum answer,
    // audio) until BuildActivity copies them.
    m_scratch = std::make_unique<TActivity>();
    m_activity = m_scratch.get();
    // SumTotal starts disabled because the type starts as any order.
    SumTotal->setEnabled(false);
    Random1->setChecked(true);
    UpdateListButtons();
}

bool TNewTaskFrm::SetupForMat(const QString &picturePath, TKVMat *mat)
{
    m_mat = mat;
    if (!mat)
        return false;
    // The mat's home, heading and grid are copied into the scratch activity, so the robot and home
    // square are measured on this mat.
    m_activity->HomePos = mat->HomePos;
    m_activity->Heading = mat->Heading;
    m_activity->Cols = mat->Cols;
    m_activity->Rows = mat->Rows;
    const bool ok = SetUpPicture(picturePath);
    UpdateListButtons();
    // With Random checked this leaves Sequence off; when another type is checked, it checks
    // Sequence, which replaces that type in the exclusive group.
    Sequence1->setChecked(!Random1->isChecked());
    return ok;
}

TActivity *TNewTaskFrm::BuildActivity(TKVMat *mat)
{
    if (!mat)
        return nullptr;
    auto a = std::make_unique<TActivity>();
    a->MatKind = mat->Kind;
    a->ShowAxes = AxesChk->isChecked();
    a->SetText(MemoText());
    a->Cols = mat->Cols;
    a->Rows = mat->Rows;
    a->HomePos = m_activity->HomePos;
    a->Heading = m_activity->Heading;
    a->SumAnswer = m_activity->SumAnswer;
    a->ActivityType = CheckedType();
    BuildSquares(*a);
    // Only the file name part of the audio path is kept.
    a->Audio = QFileInfo(m_activity->AudioPath()).fileName();
    // The new activity is handed to the mat and the mat's result is returned; a null mat returns
    // null before anything is built.
    return mat->AddActivity(std::move(a));
}

void TNewTaskFrm::ApplyBtnClick()
{
    if (!IsUsable() || TaskLB->count() < 1)
        return;
    // Unlike the edit dialog, Apply writes nothing here; the activity is built from the dialog by
    // BuildActivity.
    done(1);
}
