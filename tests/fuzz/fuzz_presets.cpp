// Preset and configuration files: INI text in any of the encodings, every section and value read.
#include "FuzzEntry.h"
#include "uIniFile.h"

LW_FUZZ_TARGET(presets) {
    using namespace lw;
    TIniFile ini;
    ini.SetText(fuzz::Bytes(data, size));
    for (const std::string& s : ini.ReadSections())
        for (const auto& [k, v] : ini.ReadSectionValues(s)) {
            (void)ini.ReadInteger(s, k, 0);
            (void)ini.ReadFloat(s, k, 0.0);
            (void)ini.ReadBool(s, k, false);
        }
    return 0;
}
