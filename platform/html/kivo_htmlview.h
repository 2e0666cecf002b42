#pragma once
// A page view for the program's own HTML pages, over QTextBrowser.
//
// Every navigation (a call of Navigate or a click on a link) first goes
// through BeforeNavigate, which can cancel it. Links are never followed by
// Qt itself. A page is read from its file; SetElementInnerHtml edits the
// page source (the element with that id) and shows it again, so a page can
// carry content the program fills in.

#include <QTextBrowser>
#include <QUrl>
#include <functional>

class THtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit THtmlView(QWidget *parent = nullptr);

    // Called before every navigation with the address; setting cancel to
    // true stops it.
    std::function<void(const QUrl &url, bool &cancel)> BeforeNavigate;
    // Called after a page was loaded and shown.
    std::function<void()> DocumentComplete;

    // Goes to a page: BeforeNavigate first, then the file is read and shown.
    // Only local files are shown; other addresses are left to BeforeNavigate.
    // False when cancelled or when the file cannot be read.
    bool Navigate(const QUrl &url);
    bool Navigate(const QString &fileName) { return Navigate(QUrl::fromLocalFile(fileName)); }

    // The page shown: its address, the source as shown, and its location
    // name (the page title, or the file name when it has none).
    QUrl LocationUrl() const { return m_url; }
    QString LocationName() const;
    QString PageSource() const { return m_source; }
    int NavigationCount() const { return m_loads; }

    // Replaces the inner HTML of the element whose id attribute is id.
    // False when the page holds no such element.
    bool SetElementInnerHtml(const QString &id, const QString &html);

    // The address part after the last "/" (what the link handlers test).
    static QString UrlFileName(const QUrl &url);

private:
    void LinkClicked(const QUrl &url);
    void ShowSource();
    QUrl m_url;
    QString m_source;
    int m_loads = 0;
};
