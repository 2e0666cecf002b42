// The editor window's stored per-user settings: the skin, the start-up
// prompt's flag and the window's place.

#include "uKVEditMain.h"

#include "kv_StrConstants.h"
#include "system/kivo_settings.h"

namespace {

QString SettingsKey()
{
    return SettingsGroup(rsSoftwareVornellKivo4EnglishEditor);
}

} // namespace

bool TKVEditFrm::LoadSettings()
{
    auto settings = OpenUserSettings();
    settings->beginGroup(SettingsKey());
    // The key exists when any of its values does.
    if (settings->childKeys().isEmpty()) {
        settings->endGroup();
        SetSkin(kSkinBlue);
        return false;
    }
    auto has = [&](const QString &name) { return settings->contains(name); };
    auto flag = [&](const QString &name) { return settings->value(name).toInt() != 0; };
    SetSkin(has(kSkin) ? settings->value(kSkin).toString() : kSkinBlue);
    if (has(kShowInfo))
        ShowInfo = flag(kShowInfo);
    bool placed = false;
    // A position that is not 16 bytes, empty or inverted, or off every
    // screen, counts as none.
    if (has(kPosition)) {
        if (const auto r = StoredPosition(settings->value(kPosition))) {
            setGeometry(r->Left, r->Top, r->Width(), r->Height());
            if (has(kMaximised) && flag(kMaximised))
                setWindowState(windowState() | Qt::WindowMaximized);
            placed = true;
        }
    }
    settings->endGroup();
    return placed;
}

void TKVEditFrm::SaveSettings()
{
    auto settings = OpenUserSettings();
    if (!settings->isWritable())
        return;
    settings->beginGroup(SettingsKey());
    settings->setValue(kSkin, SkinName);
    settings->setValue(kShowInfo, int(ShowInfo));
    TRectI bounds;
    const bool maximised = isMaximized();
    if (maximised) {
        // A later restore from maximised gets the default rectangle.
        GetDefaultWindowRect(bounds);
    } else {
        const QRect g = geometry();
        bounds = TRectI{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    settings->setValue(kMaximised, int(maximised));
    settings->setValue(kPosition, RectBytes(bounds));
    settings->endGroup();
    settings->sync();
}
