#include "installer/uOstrel.h"

#include "platform/files/kivo_files.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

bool CopyOverwriting(const QString &source, const QString &target, QString *error)
{
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (source.isEmpty() || target.isEmpty())
        return failed(QStringLiteral("No source or target file given"));
    const QFileInfo src(source);
    const QFileInfo dst(target);
    if (dst.isDir())
        return failed(QStringLiteral("The target %1 is a folder").arg(ShownFileName(target)));
    if (dst.exists() && src.canonicalFilePath() == dst.canonicalFilePath())
        return failed(QStringLiteral("The source and the target are the same file"));

    QFile in;
    QString why = OpenRegularFile(source, in);
    if (!why.isEmpty())
        return failed(why);
    // When the target's folder is not writable but the target is, there is
    // no room for the temporary file of an atomic copy: write in place.
    why = SaveFileDirectFallback(target, [&in](QIODevice &out) {
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n < 0)
                throw std::runtime_error(in.errorString().toStdString());
            if (n == 0)
                return true;
            if (out.write(buffer, n) != n)
                return false;
        }
    });
    if (!why.isEmpty())
        return failed(why);
    // A library must stay executable where the source was.
    QFile::setPermissions(target, QFile::permissions(source) | QFile::permissions(target));
    return true;
}

int RunOstrel(const QStringList &arguments, const std::function<void(const QString &)> &showMessage)
{
    const QString sourceFile = arguments.value(1);
    const QString targetFile = arguments.value(2);
    showMessage(CopyOverwriting(sourceFile, targetFile) ? rsMesaInstalled : rsMesaNotInstalled);
    return 0;
}

void ShowInformationBox(const QString &text)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // No display to show a box on: say it on the standard error.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Ostrel"), text, QMessageBox::Ok);
    box.exec();
}

bool DisplayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return true; // the caller chose a platform (offscreen included)
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}
