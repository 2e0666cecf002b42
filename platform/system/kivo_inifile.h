#pragma once
// A read-only INI file whose section and key names ignore case, as the
// installation settings file "Kivo.ini" is read. Never written.

#include <QHash>
#include <QString>

class TIniFile {
public:
    TIniFile() = default;
    // Reads the file; a missing or unreadable file gives an empty one.
    explicit TIniFile(const QString &path);

    bool Loaded() const { return m_loaded; }
    bool ValueExists(const QString &section, const QString &key) const;
    // The value, or def when the key is missing.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // The value as a whole number; def when missing or not a number.
    int ReadInteger(const QString &section, const QString &key, int def) const;

    // Parses INI text: "[section]" lines, "key=value" lines, ";" and "#" comments.
    void Parse(const QString &text);

private:
    static QString Key(const QString &section, const QString &key);
    QHash<QString, QString> m_values;
    bool m_loaded = false;
};
