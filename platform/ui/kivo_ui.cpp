#include "platform/ui/kivo_ui.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QProxyStyle>
#include <QPainter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QToolBar>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QEvent>
#include <QWidget>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <deque>
#include <variant>

namespace {

struct TBoxInspector {
    std::function<int(QMessageBox *)> Inspect;
};

struct TScript {
    bool Enabled = false;
    std::deque<std::variant<int, std::function<int(QDialog *)>, TBoxInspector>> Queue;
    QList<UiScript::TShownMessage> Messages;
    QStringList Dialogs;
};

TScript &Script()
{
    static TScript s;
    return s;
}

QString DefaultCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom: break;
    }
    return QApplication::applicationDisplayName();
}

int EscapeResult(TMsgDlgButtons buttons)
{
    if (buttons & mbCancel) return mrCancel;
    if (buttons & mbNo) return mrNo;
    if (buttons & mbOK) return mrOk;
    return mrYes;
}

} // namespace

QWidget *MessageOwner(QWidget *parent)
{
    // A box over a window that is not on the screen has nothing to stand
    // over and goes to the screen's corner.
    for (QWidget *w = parent; w; w = w->parentWidget())
        if (w->isVisible())
            return w;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    // Without a window manager no window need be active: the main window
    // that is on the screen.
    QWidget *shown = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
            continue;
        if (!top->parentWidget())
            return top;
        if (!shown)
            shown = top;
    }
    return shown;
}

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget *parent, const QString &caption)
{
    TScript &s = Script();
    std::function<int(QMessageBox *)> inspect;
    if (s.Enabled) {
        s.Messages.append({text, type, buttons});
        if (!s.Queue.empty() && std::holds_alternative<TBoxInspector>(s.Queue.front())) {
            inspect = std::get<TBoxInspector>(s.Queue.front()).Inspect;
            s.Queue.pop_front();
        } else {
            if (s.Queue.empty() || !std::holds_alternative<int>(s.Queue.front()))
                qFatal("Unscripted message box: %s", qPrintable(text));
            const int answer = std::get<int>(s.Queue.front());
            s.Queue.pop_front();
            return answer;
        }
    }

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type) {
    case TMsgDlgType::mtWarning: icon = QMessageBox::Warning; break;
    case TMsgDlgType::mtError: icon = QMessageBox::Critical; break;
    case TMsgDlgType::mtInformation: icon = QMessageBox::Information; break;
    case TMsgDlgType::mtConfirmation: icon = QMessageBox::Question; break;
    case TMsgDlgType::mtCustom: break;
    }
    QMessageBox box(icon, caption.isEmpty() ? DefaultCaption(type) : caption, QString(), QMessageBox::NoButton,
                    MessageOwner(parent));
    // Messages carry file and mat names: shown as they are, never as rich
    // text (whose pictures would be read from wherever they point).
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    struct {
        TMsgDlgBtn Flag;
        QMessageBox::StandardButton Button;
        int Result;
    } const map[] = {{mbYes, QMessageBox::Yes, mrYes},
                     {mbNo, QMessageBox::No, mrNo},
                     {mbOK, QMessageBox::Ok, mrOk},
                     {mbCancel, QMessageBox::Cancel, mrCancel}};
    for (const auto &m : map)
        if (buttons & m.Flag)
            box.addButton(m.Button);
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    if (inspect) {
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        const int answer = inspect(&box);
        box.hide();
        return answer;
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto &m : map)
        if (clicked == m.Button)
            return m.Result;
    return EscapeResult(buttons);
}

void ShowMessage(const QString &text, QWidget *parent)
{
    MessageDlg(text, TMsgDlgType::mtInformation, mbOK, parent, QApplication::applicationDisplayName());
}

namespace {

QColor Mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

double Luminance(const QColor &c)
{
    auto channel = [](double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The writing of a disabled control: part way from its face to the
// enabled writing, faint beside that in every skin yet still there.
void SetDisabledWriting(QPalette &p, QPalette::ColorRole face, QPalette::ColorRole writing)
{
    p.setColor(QPalette::Disabled, writing,
               Mix(p.color(QPalette::Active, face), p.color(QPalette::Active, writing), 0.45));
}

} // namespace

QPalette SkinPalette(int tag)
{
    QPalette p = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    switch (tag) {
    case 1:
        p.setColor(QPalette::Window, QColor(0x3A, 0x3A, 0x3C));
        p.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
        p.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2C));
        p.setColor(QPalette::AlternateBase, QColor(0x34, 0x34, 0x36));
        p.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
        p.setColor(QPalette::Button, QColor(0x48, 0x48, 0x4A));
        p.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
        p.setColor(QPalette::ToolTipBase, QColor(0x48, 0x48, 0x4A));
        p.setColor(QPalette::ToolTipText, QColor(0xF0, 0xF0, 0xF0));
        p.setColor(QPalette::Highlight, QColor(0x5E, 0x64, 0x70));
        p.setColor(QPalette::HighlightedText, Qt::white);
        // The edges and etchings of the dark faces: the light palette's
        // white edge would stand out more than the writing beside it.
        p.setColor(QPalette::Light, QColor(0x5A, 0x5A, 0x5C));
        p.setColor(QPalette::Midlight, QColor(0x50, 0x50, 0x52));
        p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x32));
        p.setColor(QPalette::Dark, QColor(0x24, 0x24, 0x26));
        p.setColor(QPalette::Shadow, QColor(0x14, 0x14, 0x14));
        p.setColor(QPalette::PlaceholderText, QColor(0xA8, 0xA8, 0xAA));
        // Links light enough to read on the dark faces.
        p.setColor(QPalette::Link, QColor(0x8C, 0xC4, 0xFF));
        p.setColor(QPalette::LinkVisited, QColor(0xC8, 0xA8, 0xFF));
        break;
    case 2:
        p.setColor(QPalette::Window, QColor(0xE4, 0xE6, 0xE9));
        p.setColor(QPalette::Button, QColor(0xD6, 0xD9, 0xDE));
        p.setColor(QPalette::Highlight, QColor(0x5F, 0x6B, 0x7D));
        p.setColor(QPalette::HighlightedText, Qt::white);
        break;
    default:
        p.setColor(QPalette::Window, QColor(0xD5, 0xE4, 0xF2));
        p.setColor(QPalette::Button, QColor(0xC9, 0xDB, 0xEF));
        p.setColor(QPalette::Highlight, QColor(0x33, 0x66, 0xCC));
        p.setColor(QPalette::HighlightedText, Qt::white);
        break;
    }
    SetDisabledWriting(p, QPalette::Window, QPalette::WindowText);
    SetDisabledWriting(p, QPalette::Base, QPalette::Text);
    SetDisabledWriting(p, QPalette::Button, QPalette::ButtonText);
    return p;
}

namespace {

// The platform's style with a frame around every check box and radio button
// that stands out from its face in each skin: the style's own pale edge is
// lost on white and on the dark skin's faces, and an unticked item of a
// menu then shows nothing at all. The frame is drawn from the skin's
// writing colour.
class TSkinStyle : public QProxyStyle {
public:
    TSkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // The programs' dialogs and boxes put OK (Yes) first, Cancel last,
        // on every desktop.
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
            return;
        const QColor edge = Mix(option->palette.color(QPalette::Base), option->palette.color(QPalette::Text), 0.6);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(edge, 1));
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (element == PE_IndicatorRadioButton)
            painter->drawEllipse(r);
        else
            painter->drawRect(r);
        painter->restore();
    }

    // The picture of a disabled button or menu item: grey and mostly see-
    // through, so that it fades into whatever face it stands on, light or
    // dark. (The style's own maps the picture's greys onto the window
    // colour, which on a dark face leaves it about as strong as enabled.)
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *option) const override
    {
        if (mode != QIcon::Disabled || pixmap.isNull())
            return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(line[x]);
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
            }
        }
        QPixmap dimmed = QPixmap::fromImage(image);
        dimmed.setDevicePixelRatio(pixmap.devicePixelRatio());
        return dimmed;
    }
};

// The looks of their own that some widgets take from the skin, kept in
// step when the skin changes.
const char *const kSkinLook = "kivoSkinLook";
enum TSkinLook { lkPaper = 1, lkNote = 2 };

void PutPaperLook(QWidget *widget)
{
    const QPalette skin = QApplication::palette();
    QPalette p = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QPalette::ColorGroup from = group == QPalette::Disabled ? QPalette::Active : group;
        p.setColor(group, QPalette::Window, skin.color(from, QPalette::Base));
        p.setColor(group, QPalette::Base, skin.color(from, QPalette::Base));
        p.setColor(group, QPalette::WindowText, skin.color(group, QPalette::Text));
        p.setColor(group, QPalette::Text, skin.color(group, QPalette::Text));
        p.setColor(group, QPalette::PlaceholderText, skin.color(group, QPalette::PlaceholderText));
        // Links: the dark skin's light ones, deep blues on white paper.
        const bool dark = Luminance(skin.color(from, QPalette::Base)) < 0.18;
        p.setColor(group, QPalette::Link, dark ? skin.color(group, QPalette::Link) : QColor(0x06, 0x45, 0xAD));
        p.setColor(group, QPalette::LinkVisited,
                   dark ? skin.color(group, QPalette::LinkVisited) : QColor(0x5A, 0x2D, 0x9C));
    }
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// A warning red that reads on the face the widget stands on: darkened on a
// light face, lightened on a dark one, until it has the contrast of small
// text of the strictest rule (7:1), so that it still reads when a panel
// draws its face a shade lighter or darker than the palette's (the page of
// a tab control does).
void PutNoteLook(QWidget *widget)
{
    const QWidget *under = widget->parentWidget() ? widget->parentWidget() : widget;
    const QColor face = under->palette().color(under->backgroundRole());
    const bool dark = Luminance(face) < 0.18;
    const QColor red(0xB0, 0x00, 0x00), end = dark ? QColor(Qt::white) : QColor(Qt::black);
    QColor note = red;
    for (double t = 0; t <= 1.0 && Contrast(note, face) < 7.0; t += 0.05)
        note = Mix(red, end, t);
    QPalette p = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::WindowText, note);
    widget->setPalette(p);
}

void PutSkinLook(QWidget *widget)
{
    switch (widget->property(kSkinLook).toInt()) {
    case lkPaper: PutPaperLook(widget); break;
    case lkNote: PutNoteLook(widget); break;
    default: break;
    }
}

} // namespace

void ApplySkin(int tag)
{
    // The style first: a new style puts its own palette on the program.
    if (!dynamic_cast<TSkinStyle *>(QApplication::style()))
        QApplication::setStyle(new TSkinStyle);
    // The application's palette reaches every window, those open now and
    // those made later, menus and dialogs included.
    QApplication::setPalette(SkinPalette(tag));
    // Qt tells the windows on the screen; windows made but not shown yet
    // are told here.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!top->windowHandle()) {
            QEvent change(QEvent::ApplicationPaletteChange);
            QCoreApplication::sendEvent(top, &change);
        }
    // The paper faces first: the notes read the face they stand on.
    const QWidgetList widgets = QApplication::allWidgets();
    for (const int look : {lkPaper, lkNote})
        for (QWidget *w : widgets)
            if (w->property(kSkinLook).toInt() == look)
                PutSkinLook(w);
}

void SetPaperLook(QWidget *widget)
{
    widget->setProperty(kSkinLook, lkPaper);
    PutSkinLook(widget);
}

void SetNoteLook(QWidget *widget)
{
    widget->setProperty(kSkinLook, lkNote);
    PutSkinLook(widget);
}

int ShowModal(QDialog *dialog)
{
    TScript &s = Script();
    if (!s.Enabled)
        return dialog->exec();

    s.Dialogs.append(QString::fromLatin1(dialog->metaObject()->className()));
    if (s.Queue.empty() || !std::holds_alternative<std::function<int(QDialog *)>>(s.Queue.front()))
        qFatal("Unscripted modal dialog: %s", dialog->metaObject()->className());
    auto filler = std::get<std::function<int(QDialog *)>>(s.Queue.front());
    s.Queue.pop_front();
    QPointer<QDialog> guard(dialog);
    dialog->setResult(0);
    dialog->show();
    const int result = filler(dialog);
    if (!guard)
        return result;
    if (result < 0) {
        const int own = dialog->result();
        dialog->hide();
        return own;
    }
    if (dialog->isVisible())
        dialog->done(result);
    return result;
}

namespace UiScript {

void Enable() { Script().Enabled = true; }
bool Enabled() { return Script().Enabled; }

void Reset()
{
    TScript &s = Script();
    s.Queue.clear();
    s.Messages.clear();
    s.Dialogs.clear();
}

void QueueAnswer(int modalResult) { Script().Queue.emplace_back(modalResult); }
void QueueDialog(std::function<int(QDialog *)> filler) { Script().Queue.emplace_back(std::move(filler)); }
void QueueBox(std::function<int(QMessageBox *)> inspector)
{
    Script().Queue.emplace_back(TBoxInspector{std::move(inspector)});
}
QList<TShownMessage> Messages() { return Script().Messages; }
QStringList Dialogs() { return Script().Dialogs; }
int Pending() { return int(Script().Queue.size()); }

} // namespace UiScript

TWaitCursor::TWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    Restore();
}

void TWaitCursor::Restore()
{
    if (m_set)
        QApplication::restoreOverrideCursor();
    m_set = false;
}

namespace {

// A button box that leaves the dialog's default button as the dialog set
// it: a plain one makes its OK the default when it is shown, so that Enter
// would press OK in dialogs that keep Enter for themselves.
class TOkCancelRow : public QDialogButtonBox {
public:
    using QDialogButtonBox::QDialogButtonBox;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            return QWidget::event(event);
        return QDialogButtonBox::event(event);
    }
};

} // namespace

QDialogButtonBox *OkCancelRow(QWidget *parent, QAbstractButton *ok, QAbstractButton *cancel)
{
    auto *row = new TOkCancelRow(parent);
    row->setObjectName(QStringLiteral("OkCancelRow"));
    // The programs' style puts OK first whatever the desktop's order.
    row->addButton(ok, QDialogButtonBox::AcceptRole);
    row->addButton(cancel, QDialogButtonBox::RejectRole);
    return row;
}

QDialogButtonBox *AddOkCancelRow(QToolBar *bar, QAbstractButton *ok, QAbstractButton *cancel)
{
    QDialogButtonBox *row = OkCancelRow(bar, ok, cancel);
    // A tool bar would give a row that may grow all its room.
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    bar->addWidget(row);
    return row;
}
