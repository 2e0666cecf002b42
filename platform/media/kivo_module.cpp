/*
 * Builds a module's path in the program's folder, loads it if it is a plain file, and returns one
 * named entry's address, or null on any failure.
 */
#include "platform/media/kivo_module.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

QString ProgramModulePath(const QString &fileName)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
}

void *ProgramModuleEntry(const QString &fileName, const char *entry)
{
    const QString path = ProgramModulePath(fileName);
    if (!QFileInfo(path).isFile())
        return nullptr;
    // RTLD_NOW resolves every symbol here, so a module whose libraries are missing fails now
    // rather than during a later call.
    void *module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module)
        return nullptr;
    return dlsym(module, entry);
}
