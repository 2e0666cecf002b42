#include "platform/ui/kivo_fontlist.h"

#include "platform/system/kivo_pool.h"

#include <QFontDatabase>
#include <QGuiApplication>

std::future<void> BeginFontListRead()
{
    if (!QGuiApplication::instance())
        return {};
    // The font database reads the list once, under its own lock: whichever
    // thread asks first reads it, any other waits for it.
    return RunOnOwnThread([] { (void)QFontDatabase::families(); });
}
