#pragma once
// The software renderer installer: copies one file over a path and says
// whether that worked.

#include <QString>
#include <QStringList>
#include <functional>

inline const QString rsMesaInstalled = QStringLiteral("MESA library installed");
inline const QString rsMesaNotInstalled = QStringLiteral("Unable to copy MESA library");

// Copies source over target through a temporary file beside target and a
// rename, so target is either the old file or a complete copy. Fails for a
// missing source, a missing target folder, a target that is a folder and
// the same file on both sides.
// When the target's folder is not writable but the target is, the copy is
// written in place instead. error, when given, receives the reason of a
// failure.
bool CopyOverwriting(const QString &source, const QString &target, QString *error = nullptr);

// The program: arguments as QCoreApplication::arguments() gives them (the
// program name first). Shows one information box through showMessage and
// returns the exit code, always 0.
int RunOstrel(const QStringList &arguments, const std::function<void(const QString &)> &showMessage);

// The real information box with its single OK button; without a
// QGuiApplication (no display) the text goes to the standard error.
void ShowInformationBox(const QString &text);

// True when a window can be shown: a display is named, or a Qt platform
// chosen explicitly.
bool DisplayAvailable();
