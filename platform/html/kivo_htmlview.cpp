#include "kivo_htmlview.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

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
    Navigate(url);
}

bool THtmlView::Navigate(const QUrl &url)
{
    bool cancel = false;
    if (BeforeNavigate)
        BeforeNavigate(url, cancel);
    if (cancel)
        return false;
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    m_source = QString::fromUtf8(f.readAll());
    m_url = url;
    ++m_loads;
    document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    ShowSource();
    if (DocumentComplete)
        DocumentComplete();
    return true;
}

void THtmlView::ShowSource()
{
    setHtml(m_source);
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
