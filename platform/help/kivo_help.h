#pragma once
// The help router: opens the shipped help pages in the program's help
// window at their contents, their index, a named topic or a context number.
//
// A help file is named as it is installed, "<folder>/Help/<name>.chm"; its
// pages live in the folder "<folder>/Help/<name>/" (found ignoring case),
// whose "contexts.txt" maps keys to pages, one "key<TAB>page" a line: a
// context number, a topic name, "contents" or "index".

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;
class QWidget;
class THelpWindow;

class THelpRouter : public QObject {
    Q_OBJECT
public:
    explicit THelpRouter(QObject *parent = nullptr);
    ~THelpRouter() override;

    // The router the programs share.
    static THelpRouter &Instance();

    // Takes the help file and reads its context list. False when the pages
    // or their list are not there (help is then not available).
    bool SetHelpFile(const QString &helpFile);
    QString HelpFile() const { return m_helpFile; }
    QString PageFolder() const { return m_folder; }
    bool Available() const { return !m_pages.isEmpty(); }

    // The page a key leads to (a file in the page folder), "" for none.
    // Page names are taken as bare names inside the page folder.
    QString PageFor(const QString &key) const;

    // Each shows its page in the help window; False (nothing shown) when the
    // key names no page.
    bool ShowContents();
    bool ShowIndex();
    bool ShowTopic(const QString &topic);
    bool ShowContext(int context);

    // The context number a control carries for F1 (the property
    // "helpContext" of it or the nearest parent that has one), 0 for none.
    static int ContextOf(const QWidget *widget);
    static void SetContext(QWidget *widget, int context);
    static void SetContext(QAction *action, int context);

    // F1 in a dialog shows the context of its focused control, F1 on a
    // highlighted menu item the context of that item. Main windows handle
    // their own F1.
    void InstallF1Filter();

    // Opens a web link of a help page (http and https only); the desktop's
    // browser unless set.
    std::function<void(const QUrl &url)> OpenExternal;
    // Tests replace the window: called with each page instead of showing it.
    std::function<void(const QString &page)> OnShow;
    // The help window, nullptr before the first page was shown.
    QWidget *Window() const;
    // Closes the help window (it frees itself); nothing when none is open.
    void CloseWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ShowPage(const QString &page);
    QString m_helpFile;
    QString m_folder;
    QHash<QString, QString> m_pages;
    QPointer<THelpWindow> m_window;
    bool m_filterInstalled = false;
};
