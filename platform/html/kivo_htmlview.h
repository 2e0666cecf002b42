#pragma once
// A page view for the program's own HTML pages, over QTextBrowser.
//
// Every navigation (a call of Navigate or a click on a link) first goes
// through BeforeNavigate, which can cancel it. Links are never followed by
// Qt itself. A page is read from its file; SetElementInnerHtml edits the
// page source (the element with that id) and shows it again, so a page can
// carry content the program fills in.
//
// Pages and everything they refer to (pictures, style sheets) are read only
// from the allowed locations (the program's own folders, see
// SetAllowedLocations, and the folders of the pages the program itself opened
// in this view), only as regular files and only up to a size; any other
// address is refused quietly. Pages come from mat lists and work files,
// so they must never read a device, wait on a pipe or show a file from
// elsewhere.

#include <QHash>
#include <QSet>
#include <QSize>
#include <QVariant>
#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <future>

class THtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit THtmlView(QWidget *parent = nullptr);

    // Called before every navigation with the address; setting cancel to
    // true stops it.
    std::function<void(const QUrl &url, bool &cancel)> BeforeNavigate;
    // Called after a page was loaded and shown.
    std::function<void()> DocumentComplete;

    // Goes to a page the program chose: BeforeNavigate first, then the file
    // is read and shown, and its folder becomes one this view may read from.
    // Only local regular files are shown; other addresses are left to
    // BeforeNavigate. False when cancelled or when the file cannot be read.
    // A link clicked in a page goes only to an allowed location.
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

    // The folders (with all below them) and single files that pages and
    // their resources may be read from, for every page view of the program.
    static void SetAllowedLocations(const QStringList &paths);
    // The local file an address names when it may be read (a regular file
    // in an allowed location), else empty. Relative addresses are taken
    // against the page shown.
    QString AllowedFile(const QUrl &url) const;

    // Largest page and largest resource that are read.
    static constexpr qint64 MaxPageBytes = qint64(8) * 1024 * 1024;
    static constexpr qint64 MaxResourceBytes = qint64(32) * 1024 * 1024;

    // Resources of the page, by the rule above. A picture the page shows
    // smaller than it is (its img tag gives a width or height in pixels) is
    // decoded at the size shown, unless full-size pictures are asked for.
    // A picture is always given decoded: one of the page's img tags that is
    // refused or cannot be decoded is MissingPicture(), any other picture
    // (a background) is NoPicture(), and a refused resource of another kind
    // is empty, so the document never reads an address itself.
    QVariant loadResource(int type, const QUrl &name) override;
    static QImage MissingPicture();
    // A picture that draws nothing.
    static QImage NoPicture();

    // A folder (with all below it) this view may read from besides the
    // allowed locations, as the folder of a page the program opened.
    void AllowFolder(const QString &folder);

    // While one lives, pictures are decoded at their own size (printing
    // lays pages out at the printer's resolution).
    class FullSizePictures {
    public:
        FullSizePictures();
        ~FullSizePictures();
        FullSizePictures(const FullSizePictures &) = delete;
        FullSizePictures &operator=(const FullSizePictures &) = delete;
    };

private:
    bool Go(const QUrl &url, bool chosenByProgram);
    void LinkClicked(const QUrl &url);
    QStringList m_ownFolders;
    void ShowSource();
    // Heading sizes the page's style gives in pixels or points, in place of
    // the document's own heading sizes, which win over them otherwise.
    void ApplyPageHeadingSizes();
    void NoteShownPictureSizes();
    QVariant ShownSizePicture(const QString &file, const QByteArray &bytes) const;
    static QVariant ShownSizePicture(const QByteArray &bytes, QSize asked, qreal ratio);
    void DecodeShownPicturesAhead();
    QHash<QString, QSize> m_shownSizes;  // file -> size its img tags show it at
    QSet<QUrl> m_imgAddresses;           // the addresses of the page's img tags
    // Pictures shown smaller than they are, decoded on worker threads as soon
    // as the page is set, for the layout that asks for them: file -> the
    // picture, as loadResource would give it at that pixel ratio.
    struct TAhead {
        qreal Ratio = 1;
        std::shared_future<QVariant> Picture;
    };
    QHash<QString, TAhead> m_ahead;
    QUrl m_url;
    QString m_source;
    int m_loads = 0;
};
