// The index pages, the activity page, showing a mat or an activity, and the
// what's-new dialog.

#include "simulator/uKVMain.h"

#include "platform/html/kivo_htmlview.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/ui/kivo_ui.h"
#include "common/model/uFileUtils.h"
#include "simulator/uWhatsNew.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// Only tabs 0 and 1 have pages, with "-np" naming the page without pictures; any other tab gives
// an empty name, which ShowIndexPicsClick takes as nothing to load.
QString IndexPageName(int tab, bool pictures)
{
    if (tab == 0)
        return pictures ? QStringLiteral("index.html") : QStringLiteral("index-np.html");
    if (tab == 1)
        return pictures ? QStringLiteral("mapmat-index.html") : QStringLiteral("mapmat-index-np.html");
    return QString();
}

} // namespace

void TKivoFrm::ShowIndexTab(int tab)
{
    // IndexTab is stored even for a tab number the switch does not know, which changes no
    // visibility.
    IndexTab = tab;
    switch (tab) {
    case 0:
    case 1: {
        IndexPanel->setVisible(true);
        LibListBox->setVisible(false);
        LibCombo->setVisible(false);
        UserListbox->setVisible(false);
        // The page is found again from the pictures box and loaded only when it differs from the
        // last one; IndexPage is updated even when the file is missing, so the same missing page
        // is not retried.
        const QString page = FindShippedFile(HtmlFolder, IndexPageName(tab, ShowIndexPics->isChecked()));
        if (page != IndexPage) {
            if (QFileInfo(page).isFile())
                IndexEWB->Navigate(page);
            IndexPage = page;
        }
        break;
    }
    // Tabs 2 and 3 hide the HTML index and show a list: the library list with its combo, or the
    // user list.
    case 2:
        IndexPanel->setVisible(false);
        UserListbox->setVisible(false);
        LibListBox->setVisible(true);
        LibCombo->setVisible(true);
        break;
    case 3:
        IndexPanel->setVisible(false);
        LibListBox->setVisible(false);
        LibCombo->setVisible(false);
        UserListbox->setVisible(true);
        break;
    default:
        break;
    }
}

void TKivoFrm::DoTabButtonChange(QAction *sender)
{
    // The group keeps one button down; a click on the button already down
    // does nothing.
    if (!sender)
        return;
    // The tab number travels in the action's data.
    const int tab = sender->data().toInt();
    if (tab == IndexTab && sender->property("down").toBool())
        return;
    // The "down" property ends up true on exactly one of the four buttons, the sender.
    for (QAction *a : {btnMats, btnMaps, btn3DObjects, btnExtraMats})
        a->setProperty("down", a == sender);
    sender->setChecked(true);
    ShowIndexTab(tab);
}

void TKivoFrm::ShowIndexPicsClick()
{
    const bool on = ShowIndexPics->isChecked();
    const QString name = IndexPageName(IndexTab, on);
    // Rows are 130 pixels with pictures and 20 without; existing items are resized as well, since
    // SetItemHeight alone is not relied on for them.
    UserListbox->SetItemHeight(on ? 130 : 20);
    for (int i = 0; i < UserListbox->count(); ++i)
        UserListbox->item(i)->setSizeHint(QSize(0, on ? 130 : 20));
    UserListbox->viewport()->update();
    // On tabs 2 and 3 only the list is resized.
    if (name.isEmpty())
        return;
    // Unlike ShowIndexTab, this loads the page even if it is the one already shown.
    const QString page = FindShippedFile(HtmlFolder, name);
    if (QFileInfo(page).isFile())
        IndexEWB->Navigate(page);
}

void TKivoFrm::IndexBeforeNavigate(const QUrl &url, bool &cancel)
{
    // A file name holding "!" is a mat link and is never followed: for "mat!12" the digits after
    // the mark give id 12; digits that do not parse cancel the link but keep the current mat.
    const QString name = THtmlView::UrlFileName(url);
    int32_t id = CurrentMatId;
    const qsizetype bang = name.indexOf(QLatin1Char('!'));
    if (bang >= 0) {
        cancel = true;
        bool ok = false;
        const int32_t n = name.mid(bang + 1).toInt(&ok, 10);
        if (ok)
            id = n;
    } else if (!url.isLocalFile()) {
        // Pages of the index link only to each other: nothing else is opened.
        cancel = true;
    }
    // The mat is selected only when the id differs, so a link to the mat already shown does
    // nothing more.
    if (id != CurrentMatId)
        SelectMat(id);
    // Any navigation in the index clears the user list's selection and current row.
    UserListbox->clearSelection();
    UserListbox->setCurrentRow(-1);
}

void TKivoFrm::InfoBeforeNavigate(const QUrl &url, bool &cancel)
{
    // A "go" link is not loaded: it moves on to the next activity.
    if (THtmlView::UrlFileName(url) == QStringLiteral("go")) {
        cancel = true;
        NextActClick();
        return;
    }
    // Other links stay inside the panel: only the program's own pages.
    if (!url.isLocalFile())
        cancel = true;
}

void TKivoFrm::InfoEWBDocumentComplete()
{
    // The location is accepted with or without its extension.
    const QString location = InfoEWB->LocationName();
    if (location == QStringLiteral("activity.html") || location == QStringLiteral("activity"))
        ShowActivityText();
}

void TKivoFrm::ShowActivityText()
{
    const TKVMat *mat = CurrentMat();
    if (!mat)
        return;
    const TActivity *activity = mat->CurrentActivity();
    if (!activity)
        return;
    // Once the activity page has loaded, its "content" element receives the current activity's
    // HTML.
    InfoEWB->SetElementInnerHtml(QStringLiteral("content"), activity->GetHtmlText());
}

void TKivoFrm::LoadMatScene(TKVMat *mat, bool keepCamera)
{
    // A mat whose picture file is missing builds nothing; the scene stays as it was.
    if (!mat || !QFileInfo(mat->PicturePath()).isFile())
        return;
    BuildMatBoard(mat, keepCamera);
    LoadActivityScene(mat);
}

void TKivoFrm::LoadActivityScene(TKVMat *mat)
{
    if (!mat)
        return;
    // Markers are built for the current activity, which may be null.
    BuildMarkers(mat, mat->CurrentActivity());
    // With an activity, its page, home square, heading and axes setting are used; otherwise the
    // mat's own.
    if (const TActivity *activity = mat->CurrentActivity()) {
        const QString page = FindShippedFile(HtmlFolder, QStringLiteral("activity.html"));
        if (QFileInfo(page).isFile())
            InfoEWB->Navigate(page);
        PlaceRobot(activity->HomePos, activity->GetHeading());
        ShowAxes(activity->ShowAxes);
    } else {
        const QString page = FindShippedFile(HtmlFolder, QStringLiteral("info.html"));
        if (QFileInfo(page).isFile())
            InfoEWB->Navigate(page);
        PlaceRobot(mat->HomePos, mat->Heading);
        ShowAxes(mat->ShowAxes);
    }
}

void TKivoFrm::ShowWhatsNew()
{
    TWhatsNewFrm dlg(ProgramFolder, this);
    ShowModal(&dlg);
    // Read after the dialog closes: ticking the box sets showinfo to false.
    showinfo = !dlg.chkNoShow->isChecked();
}
