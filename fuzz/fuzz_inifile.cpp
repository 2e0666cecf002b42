// Feeds arbitrary text to the "Kivo.ini" reader and asks for the settings
// the programs read.

#include "platform/system/kivo_inifile.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TIniFile ini;
    // QString::fromUtf8 turns invalid sequences into replacement characters, so Parse always gets
    // text whatever the bytes are.
    ini.Parse(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Each section and key pair is read as a string, read as an integer with default 0, and
    // checked for existence. The results are discarded, so only a crash or a sanitizer report
    // fails a run.
    static const char *const keys[][2] = {{"userdir", "dir"},     {"options", "showstep"},  {"printing", "nameprompt"},
                                          {"options", "showmarkers"}, {"programdata", "dir"}, {"ExtraMats", "filename"},
                                          {"projector", "buttons"}, {"defsize", "height"},  {"defsize", "width"},
                                          {"wndialog", "width"}};
    for (const auto &k : keys) {
        (void)ini.ReadString(QLatin1String(k[0]), QLatin1String(k[1]), QString());
        (void)ini.ReadInteger(QLatin1String(k[0]), QLatin1String(k[1]), 0);
        (void)ini.ValueExists(QLatin1String(k[0]), QLatin1String(k[1]));
    }
    return 0;
}
