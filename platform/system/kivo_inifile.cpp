/*
 * Loads a settings file into one hash whose keys join the trimmed, lowercased section and key with
 * a newline, so every lookup must build its key through Key. The constructor reads at most 1 MiB,
 * drops a leading byte-order mark and parses; ReadInteger falls back from decimal to "0x" hex.
 */
#include "platform/system/kivo_inifile.h"

#include "platform/files/kivo_files.h"

#include <QFile>
#include <QStringList>

TIniFile::TIniFile(const QString &path)
{
    QFile f;
    // A non-empty result from OpenRegularFile returns early, leaving the file empty and Loaded()
    // false.
    if (!OpenRegularFile(path, f).isEmpty())
        return;
    // Settings files are small; anything huge is not one.
    const QByteArray bytes = f.read(1 << 20);
    m_loaded = true;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Parse(text);
}

QString TIniFile::Key(const QString &section, const QString &key)
{
    // Example: section "[ Net ]" and key " Port " give "net\nport".
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}

void TIniFile::Parse(const QString &text)
{
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Keys above any header, and under "[]", share the empty section.
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without '=' and lines whose key would be empty.
        if (eq <= 0)
            continue;
        const QString k = Key(section, line.left(eq));
        if (!m_values.contains(k)) // the first of two equal keys counts
            m_values.insert(k, line.mid(eq + 1).trimmed());
    }
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return m_values.contains(Key(section, key));
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const auto it = m_values.constFind(Key(section, key));
    return it == m_values.constEnd() ? def : *it;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const QString s = ReadString(section, key, QString());
    bool ok = false;
    const int v = s.toInt(&ok);
    if (ok)
        return v;
    // Example: "0x1F" fails as decimal, then "1F" in base 16 gives 31; "abc" gives def.
    const int hex = s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? s.mid(2).toInt(&ok, 16) : 0;
    return ok ? hex : def;
}
