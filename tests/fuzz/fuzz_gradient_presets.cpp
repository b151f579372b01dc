// Colour-loading gradient presets: every section of a preset text read into the loading's gradient
// and written back. Whatever was read, what is written is a stop of the ramp ("0.000" .. "1.000")
// for every node: no number outside it and no bytes beyond the number's text.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "FuzzEntry.h"
#include "uBrushLoading.h"
#include "uGradientRamp.h"
#include "uIniFile.h"

namespace {

struct TSectionStorage : lw::TGradientStorage {
    const lw::TIniFile* Ini = nullptr;
    std::string Section;
    std::map<std::string, std::string> Written;
    std::optional<std::string> ReadString(const std::string& key) const override {
        if (!Ini->ValueExists(Section, key)) return std::nullopt;
        return Ini->ReadString(Section, key, "");
    }
    void WriteString(const std::string& key, const std::string& value) override { Written[key] = value; }
};

bool IsRampStop(const std::string& t) {
    return t.size() == 5 && (t[0] == '0' || t == "1.000") && t[1] == '.' &&
           std::isdigit(static_cast<unsigned char>(t[2])) && std::isdigit(static_cast<unsigned char>(t[3])) &&
           std::isdigit(static_cast<unsigned char>(t[4]));
}

} // namespace

LW_FUZZ_TARGET(gradient_presets) {
    using namespace lw;
    TIniFile ini;
    ini.SetText(fuzz::Bytes(data, size));
    for (const std::string& section : ini.ReadSections()) {
        TGradientRamp work, base;
        base.SetGradient({0xFF000000u, 0xFFFFFFFFu}, {0.0f, 1.0f});
        TBrushLoading loading;
        loading.Clock = [] { return 0.0; };
        loading.Init(&work, &base);
        TSectionStorage in;
        in.Ini = &ini;
        in.Section = section;
        (void)loading.LoadColorGradient(in);
        for (int i = 0; i < base.StopCount(); ++i)
            if (!(base.GetStop(i) >= 0.0f && base.GetStop(i) <= 1.0f)) std::abort();
        TSectionStorage out;
        out.Ini = &ini;
        loading.SaveColorGradient(out);
        for (const auto& [key, value] : out.Written)
            if (key.find("_Stop") != std::string::npos && !IsRampStop(value)) std::abort();
    }
    return 0;
}
