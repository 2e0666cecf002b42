#include "platform/html/kivo_htmlview.h"

#include "platform/files/kivo_files.h"
#include "platform/system/kivo_pool.h"
#include "platform/base/kivo_shippedfiles.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QtMath>

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

THtmlView::THtmlView(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &THtmlView::LinkClicked);
}

QString THtmlView::UrlFileName(const QUrl &url)
{
    QString s = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    const qsizetype slash = s.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? s.mid(slash + 1) : s;
}

void THtmlView::LinkClicked(const QUrl &link)
{
    // Relative links are taken against the page shown.
    const QUrl url = m_url.isValid() ? m_url.resolved(link) : link;
    Go(url, false);
}

bool THtmlView::Navigate(const QUrl &url)
{
    return Go(url, true);
}

bool THtmlView::Go(const QUrl &url, bool chosenByProgram)
{
    bool cancel = false;
    if (BeforeNavigate)
        BeforeNavigate(url, cancel);
    if (cancel)
        return false;
    if (!url.isLocalFile())
        return false;
    QString path;
    if (chosenByProgram) {
        path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (!path.isEmpty() && IsRegularFile(path) && !m_ownFolders.contains(QFileInfo(path).path()))
            m_ownFolders << QFileInfo(path).path();
    } else {
        path = AllowedFile(url);
    }
    QByteArray bytes;
    if (path.isEmpty() || !ReadRegularFile(path, bytes, MaxPageBytes).isEmpty())
        return false;
    m_source = QString::fromUtf8(bytes);
    m_url = url;
    ++m_loads;
    document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    ShowSource();
    if (DocumentComplete)
        DocumentComplete();
    return true;
}

namespace {
QStringList &Allowed()
{
    static QStringList paths;
    return paths;
}

bool Inside(const QString &file, const QString &location)
{
    if (location.isEmpty())
        return false;
    if (file == location)
        return true;
    return file.startsWith(location.endsWith(QLatin1Char('/')) ? location : location + QLatin1Char('/'));
}
} // namespace

void THtmlView::SetAllowedLocations(const QStringList &paths)
{
    QStringList canonical;
    for (const QString &p : paths) {
        const QString c = QFileInfo(p).canonicalFilePath();
        // A location made later (the user's folders) is kept by its clean path.
        canonical << (c.isEmpty() ? QDir::cleanPath(QFileInfo(p).absoluteFilePath()) : c);
    }
    Allowed() = canonical;
}

void THtmlView::AllowFolder(const QString &folder)
{
    const QString c = QFileInfo(folder).canonicalFilePath();
    if (!c.isEmpty() && QFileInfo(c).isDir() && !m_ownFolders.contains(c))
        m_ownFolders << c;
}

QString THtmlView::AllowedFile(const QUrl &address) const
{
    QUrl url = address;
    if (url.isRelative()) {
        const QUrl base = m_url.isValid() ? m_url : document()->baseUrl();
        url = base.resolved(url);
    }
    if (!url.isLocalFile())
        return QString();
    const QString local = QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
    QString file = QFileInfo(local).canonicalFilePath(); // links resolved
    if (file.isEmpty()) {
        // Shipped pages name their pictures in another case than the
        // files have ("Buttons" for "buttons").
        const QString found = ResolveIgnoringCase(local);
        if (!found.isEmpty())
            file = QFileInfo(found).canonicalFilePath();
    }
    if (file.isEmpty() || !IsRegularFile(file))
        return QString();
    for (const QString &location : Allowed() + m_ownFolders)
        if (Inside(file, location))
            return file;
    return QString();
}

namespace {
int &FullSizeRequests()
{
    static int n = 0;
    return n;
}

// A pixel size of an img attribute: "80" or "80px"; 0 for none or any other
// kind (a percentage).
int PixelAttribute(const QString &value, bool &other)
{
    static const QRegularExpression px(QStringLiteral("^\\s*(\\d{1,5})\\s*(px)?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    if (value.isNull())
        return 0;
    const auto m = px.match(value);
    if (!m.hasMatch()) {
        other = true;
        return 0;
    }
    return m.captured(1).toInt();
}
} // namespace

THtmlView::FullSizePictures::FullSizePictures() { ++FullSizeRequests(); }
THtmlView::FullSizePictures::~FullSizePictures() { --FullSizeRequests(); }

void THtmlView::NoteShownPictureSizes()
{
    // Per picture file the largest size an img tag shows it at; (0, 0) when
    // one shows it at its own size (or at a size not in pixels).
    m_shownSizes.clear();
    m_imgAddresses.clear();
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attr(
        QStringLiteral("\\b(src|width|height)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto tags = img.globalMatch(m_source); tags.hasNext();) {
        const QString tag = tags.next().captured(0);
        QString src, width, height;
        for (auto a = attr.globalMatch(tag); a.hasNext();) {
            const auto m = a.next();
            QString value = m.captured(2);
            if (value.isNull())
                value = m.captured(3);
            if (value.isNull())
                value = m.captured(4);
            const QString key = m.captured(1).toLower();
            (key == QLatin1String("src") ? src : key == QLatin1String("width") ? width : height) = value;
        }
        if (src.isEmpty())
            continue;
        src.replace(QLatin1String("&amp;"), QLatin1String("&"));
        // As the document asks for it: against its base.
        m_imgAddresses.insert(document()->baseUrl().resolved(QUrl(src)));
        const QString file = AllowedFile(QUrl(src));
        if (file.isEmpty())
            continue;
        bool other = false;
        QSize shown(PixelAttribute(width, other), PixelAttribute(height, other));
        if (other)
            shown = QSize(0, 0);
        const auto known = m_shownSizes.constFind(file);
        if (known == m_shownSizes.constEnd())
            m_shownSizes.insert(file, shown);
        else if (known->isNull() || shown.isNull())
            m_shownSizes[file] = QSize(0, 0);
        else
            m_shownSizes[file] = known->expandedTo(shown);
    }
}

QVariant THtmlView::ShownSizePicture(const QString &file, const QByteArray &bytes) const
{
    const QSize asked = FullSizeRequests() > 0 ? QSize() : m_shownSizes.value(file);
    return ShownSizePicture(bytes, asked, devicePixelRatioF());
}

QVariant THtmlView::ShownSizePicture(const QByteArray &bytes, QSize asked, qreal ratio)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize own = reader.size();
    if (!own.isEmpty() && (asked.width() > 0 || asked.height() > 0)) {
        QSizeF shown(asked);
        if (asked.height() <= 0)
            shown.setHeight(asked.width() * qreal(own.height()) / own.width());
        else if (asked.width() <= 0)
            shown.setWidth(asked.height() * qreal(own.width()) / own.height());
        const QSize target(std::max(1, qCeil(shown.width() * ratio)), std::max(1, qCeil(shown.height() * ratio)));
        if (target.width() < own.width() && target.height() < own.height())
            reader.setScaledSize(target);
    }
    // Always a picture: the document takes "no picture" as a cue to read
    // the address itself, so what cannot be decoded is shown as missing.
    const QImage picture = reader.read();
    if (picture.isNull())
        return MissingPicture();
    return picture;
}

QImage THtmlView::NoPicture()
{
    static const QImage none = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        return img;
    }();
    return none;
}

QImage THtmlView::MissingPicture()
{
    // A small grey frame, so the page shows that a picture is missing.
    static const QImage missing = [] {
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        const QRgb grey = qRgb(0xA0, 0xA0, 0xA0);
        for (int i = 0; i < 16; ++i) {
            img.setPixel(i, 0, grey);
            img.setPixel(i, 15, grey);
            img.setPixel(0, i, grey);
            img.setPixel(15, i, grey);
        }
        return img;
    }();
    return missing;
}

namespace {
// The bytes a data: address holds ("data:[<type>][;base64],<data>").
bool DataUrlBytes(const QUrl &url, QByteArray &bytes)
{
    const QByteArray text = url.toEncoded();
    const qsizetype comma = text.indexOf(',');
    if (comma < 5)
        return false;
    const QByteArray header = text.mid(5, comma - 5).toLower();
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    if (header.endsWith(";base64")) {
        auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        bytes = *decoded;
    } else {
        bytes = payload;
    }
    return true;
}
} // namespace

QVariant THtmlView::loadResource(int type, const QUrl &name)
{
    // Every answer is a value the document keeps: given nothing, it would
    // read the address from the disk itself, and an image given nothing it
    // can decode it would load by its address too. So a refused resource is
    // empty text or bytes, and a refused or broken picture the missing
    // picture.
    QByteArray bytes;
    QString file;
    bool read = false;
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        // Held in the page itself.
        read = DataUrlBytes(name, bytes) && bytes.size() <= MaxResourceBytes;
    } else {
        file = AllowedFile(name);
        if (type == QTextDocument::ImageResource && !file.isEmpty()) {
            const auto ahead = m_ahead.constFind(file);
            if (ahead != m_ahead.constEnd()) {
                const TAhead picture = *ahead;
                m_ahead.erase(ahead);
                if (picture.Ratio == devicePixelRatioF() && FullSizeRequests() == 0) {
                    QVariant result = picture.Picture.get();
                    if (result.isValid())
                        return result;
                }
            }
        }
        read = !file.isEmpty() && ReadRegularFile(file, bytes, MaxResourceBytes).isEmpty();
    }
    if (type == QTextDocument::ImageResource) {
        // Only the page's own pictures show that they are missing. Any other
        // picture is a background: one that is refused or broken is given as
        // bytes that decode to nothing, so the element keeps its colour (the
        // missing picture would be tiled over the page). A document reads an
        // address itself only for an img tag, and every address of one is
        // answered with a picture.
        const bool img = m_imgAddresses.contains(name);
        if (!read)
            return img ? QVariant(MissingPicture()) : QVariant(QByteArray(""));
        const QVariant picture = file.isEmpty() ? ShownSizePicture(bytes, QSize(), 1) : ShownSizePicture(file, bytes);
        if (!img && picture.value<QImage>().cacheKey() == MissingPicture().cacheKey())
            return QByteArray("");
        return picture;
    }
    if (!read)
        bytes.clear();
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource
        || type == QTextDocument::MarkdownResource)
        return QString::fromUtf8(bytes);
    return QVariant(bytes.isNull() ? QByteArray("") : bytes);
}

void THtmlView::ShowSource()
{
    NoteShownPictureSizes();
    DecodeShownPicturesAhead();
    setHtml(m_source);
    ApplyPageHeadingSizes();
}

namespace {
// A size given in pixels or points, as a number to compare; 0 for none.
qreal GivenSize(const QTextCharFormat &format)
{
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return format.intProperty(QTextFormat::FontPixelSize);
    if (format.hasProperty(QTextFormat::FontPointSize))
        return -format.doubleProperty(QTextFormat::FontPointSize);
    return 0;
}

// The size of the text where the page's k-th heading stands, from a copy of
// the page whose headings are plain blocks marked by name.
const QString kHeadingMark = QStringLiteral("kivo-heading-");
} // namespace

void THtmlView::ApplyPageHeadingSizes()
{
    // The document gives a heading its own size step (h2 "x-large") besides
    // any size from the page's style, and the step wins. A size the heading
    // inherits from around it says nothing about the heading itself, so a
    // heading's size counts as the page's only where it differs from the
    // size of the text it stands in: that text is measured in a copy of the
    // page whose headings are plain blocks.
    QTextDocument *doc = document();
    QList<QTextBlock> headings;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0)
            headings << b;
    bool stepped = false;
    for (const QTextBlock &b : headings)
        for (auto it = b.begin(); !it.atEnd() && !stepped; ++it)
            stepped = it.fragment().charFormat().hasProperty(QTextFormat::FontSizeAdjustment) &&
                      GivenSize(it.fragment().charFormat()) != 0;
    if (!stepped)
        return;

    static const QRegularExpression heading(QStringLiteral("<(/?)h[1-6](?=[\\s/>])[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString plain;
    int count = 0;
    qsizetype from = 0;
    for (auto it = heading.globalMatch(m_source); it.hasNext();) {
        const auto m = it.next();
        plain += QStringView(m_source).mid(from, m.capturedStart(0) - from);
        plain += m.captured(1).isEmpty() ? QStringLiteral("<div id=\"%1%2\">").arg(kHeadingMark).arg(count++)
                                         : QStringLiteral("</div>");
        from = m.capturedEnd(0);
    }
    plain += QStringView(m_source).mid(from);
    // Parented to this view, so that it reads its style sheets through
    // loadResource like the page.
    QTextDocument copy(this);
    copy.setBaseUrl(doc->baseUrl());
    copy.setHtml(plain);
    QHash<int, qreal> around;
    for (QTextBlock b = copy.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            for (const QString &name : f.anchorNames())
                if (name.startsWith(kHeadingMark))
                    around.insert(name.mid(kHeadingMark.size()).toInt(), GivenSize(f));
        }

    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (int k = 0; k < headings.size(); ++k) {
        const QTextBlock &b = headings[k];
        struct TPart {
            int Position, Length;
            QTextCharFormat Format;
        };
        QList<TPart> parts;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const qreal size = GivenSize(f);
            if (f.hasProperty(QTextFormat::FontSizeAdjustment) && size != 0 && around.contains(k) &&
                around.value(k) != size)
                parts.push_back({it.fragment().position(), it.fragment().length(), f});
        }
        for (TPart &part : parts) {
            cursor.setPosition(part.Position);
            cursor.setPosition(part.Position + part.Length, QTextCursor::KeepAnchor);
            part.Format.clearProperty(QTextFormat::FontSizeAdjustment);
            cursor.setCharFormat(part.Format);
        }
        if (!parts.isEmpty()) {
            QTextCharFormat blockChars = b.charFormat();
            blockChars.clearProperty(QTextFormat::FontSizeAdjustment);
            cursor.setPosition(b.position());
            cursor.setBlockCharFormat(blockChars);
        }
    }
    cursor.endEditBlock();
    doc->clearUndoRedoStacks();
    doc->setModified(false);
}

void THtmlView::DecodeShownPicturesAhead()
{
    // A page's thumbnails are decoded from large pictures: each costs
    // milliseconds, and the layout would ask for them one after the other.
    m_ahead.clear();
    if (FullSizeRequests() > 0)
        return;
    const qreal ratio = devicePixelRatioF();
    for (auto it = m_shownSizes.constBegin(); it != m_shownSizes.constEnd(); ++it) {
        if (it.value().isNull())
            continue;
        // Read and decoded as loadResource does; an invalid result leaves
        // the picture to loadResource itself.
        auto decode = [file = it.key(), asked = it.value(), ratio] {
            QVariant picture;
            try {
                QByteArray bytes;
                if (ReadRegularFile(file, bytes, MaxResourceBytes).isEmpty())
                    picture = ShownSizePicture(bytes, asked, ratio);
            } catch (...) {
                picture = QVariant();
            }
            return picture;
        };
        m_ahead.insert(it.key(), TAhead{ratio, RunOnPool(std::move(decode)).share()});
    }
}

QString THtmlView::LocationName() const
{
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const auto m = title.match(m_source);
    if (m.hasMatch()) {
        const QString t = m.captured(1).trimmed();
        if (!t.isEmpty())
            return t;
    }
    return UrlFileName(m_url);
}

bool THtmlView::SetElementInnerHtml(const QString &id, const QString &html)
{
    // The opening tag that carries id="<id>" (either quote, or none; any case).
    const QRegularExpression open(QStringLiteral("<([A-Za-z][A-Za-z0-9]*)\\b[^>]*?\\bid\\s*=\\s*([\"']?)") +
                                      QRegularExpression::escape(id) +
                                      QStringLiteral("\\2(?=[\\s/>])[^>]*>"),
                                  QRegularExpression::CaseInsensitiveOption);
    const auto m = open.match(m_source);
    if (!m.hasMatch())
        return false;
    const QString tag = m.captured(1);
    const qsizetype start = m.capturedEnd(0);
    if (m.captured(0).endsWith(QStringLiteral("/>"))) {
        // A self-closed element: give it content.
        m_source.replace(start - 2, 2, QStringLiteral(">") + html + QStringLiteral("</") + tag + QLatin1Char('>'));
        ShowSource();
        return true;
    }
    // The matching end tag, counting nested elements of the same name.
    const QRegularExpression tags(QStringLiteral("<(/?)") + QRegularExpression::escape(tag) +
                                      QStringLiteral("(?=[\\s/>])[^>]*>"),
                                  QRegularExpression::CaseInsensitiveOption);
    int depth = 1;
    qsizetype end = m_source.size(); // unclosed: the rest of the page
    auto it = tags.globalMatch(m_source, start);
    while (it.hasNext()) {
        const auto t = it.next();
        if (t.captured(1).isEmpty()) {
            if (!t.captured(0).endsWith(QStringLiteral("/>")))
                ++depth;
        } else if (--depth == 0) {
            end = t.capturedStart(0);
            break;
        }
    }
    m_source.replace(start, end - start, html);
    ShowSource();
    return true;
}
