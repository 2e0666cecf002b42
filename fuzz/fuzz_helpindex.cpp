// Feeds arbitrary bytes, as the context index of the help pages, to the help
// router. Every page it maps a key to is a bare name inside the help folder.

#include "platform/help/kivo_help.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/kivo-fuzz-XXXXXX")
                                                                     : QDir::tempPath() + QStringLiteral("/kivo-fuzz-XXXXXX"));
    static const bool made = QDir(dir.path()).mkpath(QStringLiteral("help"));
    (void)made;
    {
        QFile f(dir.filePath(QStringLiteral("help/contexts.txt")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    THelpRouter router;
    router.SetHelpFile(dir.filePath(QStringLiteral("help.chm")));
    for (const char *key : {"main", "1", "contents", "index", "activities"}) {
        const QString page = router.PageFor(QLatin1String(key));
        if (page.contains(QLatin1Char('/')) || page == QLatin1String(".."))
            std::abort();
    }
    return 0;
}
