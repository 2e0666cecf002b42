#include "uOstrel.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

bool CopyOverwriting(const QString &source, const QString &target)
{
    if (source.isEmpty() || target.isEmpty())
        return false;
    const QFileInfo src(source);
    const QFileInfo dst(target);
    if (!src.isFile() || dst.isDir())
        return false;
    if (dst.exists() && src.canonicalFilePath() == dst.canonicalFilePath())
        return false;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        return false;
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
    QMessageBox box(QMessageBox::Information, QStringLiteral("Ostrel"), text, QMessageBox::Ok);
    box.exec();
}
