/*
 * Finds the pages of a help file and shows them in a help window, or passes them to OnShow.
 * SetHelpFile locates the page folder beside the help file and reads its contexts.txt into a map
 * from lower-case key to bare page name. PageFor turns a key into a file of that folder, and each
 * Show call goes through ShowPage. THelpWindow keeps a history of opened pages with a position in
 * it, and intercepts its view's navigations so that only help pages and web links are followed. An
 * application-wide event filter turns F1 in a menu or dialog into a context number.
 */
#include "platform/help/kivo_help.h"

#include "platform/files/kivo_files.h"

#include "platform/html/kivo_htmlview.h"
#include "platform/base/kivo_shippedfiles.h"
#include "platform/system/kivo_tablist.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

// The help window: one page at a time, with back, forward, contents and
// index. Links to other help pages are followed; web links open in the
// browser; nothing else is opened.
class THelpWindow : public QWidget {
public:
    explicit THelpWindow(THelpRouter *router) : QWidget(nullptr, Qt::Window), m_router(router)
    {
        setObjectName(QStringLiteral("HelpWindow"));
        // The window frees itself when closed; the router holds it through a QPointer, which then
        // becomes null, so the next page builds a new window.
        setAttribute(Qt::WA_DeleteOnClose);
        // The help window never keeps the program running on its own: the
        // program ends when its main window closes.
        setAttribute(Qt::WA_QuitOnClose, false);
        resize(760, 600);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new QToolBar(this);
        Back = bar->addAction(tr("Back"));
        Forward = bar->addAction(tr("Forward"));
        bar->addSeparator();
        QAction *contents = bar->addAction(tr("Contents"));
        QAction *index = bar->addAction(tr("Index"));
        View = new THtmlView(this);
        View->setObjectName(QStringLiteral("HelpView"));
        layout->addWidget(bar);
        layout->addWidget(View, 1);
        // Every navigation of the view, a clicked link included, passes through BeforeNavigate
        // before it happens.
        View->BeforeNavigate = [this](const QUrl &url, bool &cancel) { BeforeNavigate(url, cancel); };
        View->DocumentComplete = [this] { setWindowTitle(View->LocationName()); };
        connect(Back, &QAction::triggered, this, [this] { Step(-1); });
        connect(Forward, &QAction::triggered, this, [this] { Step(1); });
        // With m_router as the context object, these connections end when the router is destroyed.
        connect(contents, &QAction::triggered, m_router, [this] { m_router->ShowContents(); });
        connect(index, &QAction::triggered, m_router, [this] { m_router->ShowIndex(); });
        // Escape and Ctrl+W close it, as they close a help window anywhere.
        auto *closing = new QAction(this);
        closing->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
        closing->setShortcutContext(Qt::WindowShortcut);
        connect(closing, &QAction::triggered, this, &QWidget::close);
        addAction(closing);
        // Back and Forward start disabled, since the history is empty and the position is -1.
        UpdateButtons();
    }

    void Open(const QString &page)
    {
        // The pages show the programs' button pictures and share a style
        // sheet: the folder the help is installed in (the program's) is
        // theirs to read, whatever the program allows its other pages.
        View->AllowFolder(QFileInfo(QFileInfo(m_router->PageFolder()).path()).path());
        // m_navigating lets BeforeNavigate pass this navigation through; it is set only around the
        // navigations the window starts itself.
        m_navigating = true;
        const bool shown = View->Navigate(page);
        m_navigating = false;
        // A page the view did not show leaves the history and the position unchanged.
        if (!shown)
            return;
        // A new page ends the way forward.
        m_history.resize(m_pos + 1);
        m_history.push_back(page);
        m_pos = int(m_history.size()) - 1;
        UpdateButtons();
    }

    THtmlView *View = nullptr;
    QAction *Back = nullptr, *Forward = nullptr;

private:
    void BeforeNavigate(const QUrl &url, bool &cancel)
    {
        if (m_navigating)
            return;
        // A navigation started by the page is always cancelled; a help page it names is opened
        // again through Open, so that it enters the history.
        cancel = true;
        const QString scheme = url.scheme().toLower();
        // Only http or https links that have a host go to the browser; every other scheme is
        // dropped.
        if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()) {
            if (m_router->OpenExternal)
                m_router->OpenExternal(url);
            else
                QDesktopServices::openUrl(url);
            return;
        }
        // Only pages of the help folder, by their bare names.
        const QString name = THtmlView::UrlFileName(url);
        if (name.isEmpty() || !name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            return;
        // Only the file name of the link is used, looked up in the page folder ignoring case.
        const QString file = FindEntryIgnoringCase(m_router->PageFolder(), name);
        if (!file.isEmpty() && QFileInfo(file).isFile())
            Open(file);
    }

    void Step(int by)
    {
        const int to = m_pos + by;
        if (to < 0 || to >= int(m_history.size()))
            return;
        m_navigating = true;
        // The position moves only when the view showed the page; stepping never changes the
        // history itself.
        if (View->Navigate(m_history[size_t(to)]))
            m_pos = to;
        m_navigating = false;
        UpdateButtons();
    }

    void UpdateButtons()
    {
        Back->setEnabled(m_pos > 0);
        Forward->setEnabled(m_pos + 1 < int(m_history.size()));
    }

    THelpRouter *m_router;
    std::vector<QString> m_history;
    int m_pos = -1;
    bool m_navigating = false;
};

THelpRouter::THelpRouter(QObject *parent) : QObject(parent) {}

THelpRouter::~THelpRouter()
{
    // Widgets can only go while the application object exists.
    if (QCoreApplication::instance())
        delete m_window.data();
}

THelpRouter &THelpRouter::Instance()
{
    // The router is made on first use and destroyed at program exit, possibly after the
    // application object is gone, which the destructor allows for.
    static THelpRouter router;
    return router;
}

bool THelpRouter::SetHelpFile(const QString &helpFile)
{
    m_helpFile = helpFile;
    // The previous folder and pages are cleared first, so a call that fails leaves help
    // unavailable.
    m_folder.clear();
    m_pages.clear();
    const QFileInfo info(helpFile);
    const QString dir = ResolveIgnoringCase(info.path());
    // For /opt/p/Help/Guide.chm, the folder is the entry Guide inside /opt/p/Help, each part found
    // ignoring case.
    const QString folder = dir.isEmpty() ? QString() : FindEntryIgnoringCase(dir, info.completeBaseName());
    if (folder.isEmpty())
        return false;
    QList<QStringList> rows;
    if (!ReadTabList(FindEntryIgnoringCase(folder, QStringLiteral("contexts.txt")), rows))
        return false;
    m_folder = folder;
    for (const QStringList &fields : rows) {
        if (fields.size() < 2)
            continue;
        const QString key = fields[0].trimmed();
        // A page is a bare name inside the help folder.
        const QString page = QFileInfo(fields.mid(1).join(QLatin1Char('\t')).trimmed()).fileName();
        if (!key.isEmpty() && !page.isEmpty())
            m_pages.insert(key.toLower(), page);
    }
    return Available();
}

QString THelpRouter::PageFor(const QString &key) const
{
    const QString page = m_pages.value(key.toLower());
    if (page.isEmpty())
        return QString();
    const QString file = FindEntryIgnoringCase(m_folder, page);
    // A listed page that is missing from the folder gives an empty string, so nothing is shown.
    return QFileInfo(file).isFile() ? file : QString();
}

bool THelpRouter::ShowContents()
{
    return ShowPage(PageFor(QStringLiteral("contents")));
}

bool THelpRouter::ShowIndex()
{
    return ShowPage(PageFor(QStringLiteral("index")));
}

bool THelpRouter::ShowTopic(const QString &topic)
{
    return ShowPage(PageFor(topic));
}

bool THelpRouter::ShowContext(int context)
{
    return ShowPage(PageFor(QString::number(context)));
}

bool THelpRouter::ShowPage(const QString &page)
{
    if (page.isEmpty())
        return false;
    if (OnShow) {
        OnShow(page);
        return true;
    }
    // m_window is null before the first page and again after the window has closed itself.
    if (!m_window)
        m_window = new THelpWindow(this);
    m_window->Open(page);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

int THelpRouter::ContextOf(const QWidget *widget)
{
    // The nearest widget, walking up its parents, with a positive helpContext wins; a missing
    // property reads as 0 and is passed over.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const int context = w->property("helpContext").toInt();
        if (context > 0)
            return context;
    }
    return 0;
}

void THelpRouter::SetContext(QWidget *widget, int context)
{
    if (widget)
        widget->setProperty("helpContext", context);
}

QWidget *THelpRouter::Window() const
{
    return m_window.data();
}

void THelpRouter::CloseWindow()
{
    if (m_window)
        m_window->close();
}

void THelpRouter::SetContext(QAction *action, int context)
{
    if (action)
        action->setProperty("helpContext", context);
}

void THelpRouter::InstallF1Filter()
{
    // The filter is installed at most once, and only once an application object exists.
    if (m_filterInstalled || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_filterInstalled = true;
}

bool THelpRouter::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets every other event, and F1 outside menus and dialogs, go on as usual.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    int context = 0;
    QWidget *window = widget->window();
    // In a menu, the highlighted item's context is used rather than the focused widget's; other
    // windows keep 0, so F1 reaches them.
    if (auto *menu = qobject_cast<QMenu *>(window)) {
        if (QAction *item = menu->activeAction())
            context = item->property("helpContext").toInt();
    } else if (qobject_cast<QDialog *>(window)) {
        context = ContextOf(widget);
    }
    // F1 is consumed only when a page was actually shown.
    return context > 0 && ShowContext(context);
}
