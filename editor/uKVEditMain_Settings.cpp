// The editor window's stored per-user settings: the skin, the start-up
// prompt's flag and the window's place.

#include "editor/uKVEditMain.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/system/kivo_settings.h"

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
    RestoreSkin(*settings);
    if (settings->contains(kShowInfo))
        ShowInfo = StoredFlag(*settings, kShowInfo);
    const bool placed = RestoreWindowPlacement(*settings);
    settings->endGroup();
    return placed;
}

bool TKVEditFrm::SaveSettings()
{
    auto settings = OpenUserSettings();
    settings->beginGroup(SettingsKey());
    settings->setValue(kSkin, SkinName);
    settings->setValue(kShowInfo, int(ShowInfo));
    StoreWindowPlacement(*settings);
    settings->endGroup();
    return SaveAndReportSettings(*settings);
}
