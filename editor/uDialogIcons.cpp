/*
 * Keeps one TButtonImages in a function-local static. SetDialogIconFolder replaces it, and
 * DialogIcon creates it from the application's folder if it is asked first.
 */
#include "editor/uDialogIcons.h"

#include "common/program/uButtonImages.h"

#include <QCoreApplication>
#include <memory>

namespace {

std::unique_ptr<TButtonImages> &Images()
{
    static std::unique_ptr<TButtonImages> images;
    return images;
}

} // namespace

void SetDialogIconFolder(const QString &programFolder)
{
    Images() = std::make_unique<TButtonImages>(programFolder);
}

QIcon DialogIcon(const QString &control)
{
    if (!Images())
        Images() = std::make_unique<TButtonImages>(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    return Images()->Icon(control);
}
