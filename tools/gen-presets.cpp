// Writes the factory preset files of the bound preset kinds ("<Kind>.cfg") into the program's default
// folder, every preset holding the settings tables' defaults. The paper kind gets one preset per
// generated paper (their data folders come from gen-paper-data); the colour-loading kind gets a few
// loadings of nine nodes from root to tip; the paper-format kind a few common sizes (the first keeps
// the program's start-up size). The hidden "Pans2" kind (the colour panel's sliders palette) gets
// one preset of thirty colours; the "Pans" kind (the colour panel's pan sets) gets a twelve-pan
// watercolour box, a set of earths and a set of greys. The marbling palette kind ("Palette") gets a
// few palettes of four to six nodes, each at palette scale 1.
// Usage: gen-presets <Default folder>
#include "uGradientStorage.h"
#include "uPanSlidersStorage.h"
#include "uProfileSets.h"
#include "uRowProfileStorage.h"
#include "uSettingsModel.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A colour loading as the brush loading stores it: nine nodes blended from the root colour to the
// tip colour (0xRRGGBB), opaque.
class TLoadingStorage : public lw::TProfileStorage {
public:
    uint32_t Root = 0, Tip = 0;
    std::vector<std::pair<std::string, std::string>> SaveValues() const override {
        std::vector<lw::TColor32> colors;
        std::vector<float> stops;
        for (int i = 0; i < 9; ++i) {
            uint32_t c = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = int((Root >> shift) & 0xFF), b = int((Tip >> shift) & 0xFF);
                c |= uint32_t((a * (8 - i) + b * i + 4) / 8) << shift;
            }
            colors.push_back(c);
            stops.push_back(float(i / 8.0));
        }
        lw::TGradientRamp ramp;
        ramp.SetGradient(colors, stops);
        lw::TGradientPairsStorage s;
        lw::SaveColorGradient(ramp, s);
        return s.Written;
    }
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>&) override {}
};

// A marbling palette as its editor stores it: the scale, then the gradient (opaque 0xRRGGBB nodes
// evenly placed from 0 to 1).
class TPaletteStorage : public lw::TProfileStorage {
public:
    std::vector<uint32_t> Colors;
    std::vector<std::pair<std::string, std::string>> SaveValues() const override {
        using F = lw::TSFXCtl;
        std::vector<lw::TColor32> colors;
        std::vector<float> stops;
        for (size_t i = 0; i < Colors.size(); ++i) {
            colors.push_back(0xFF000000u | Colors[i]);
            stops.push_back(Colors.size() > 1 ? float(i) / float(Colors.size() - 1) : 0.0f);
        }
        lw::TGradientRamp ramp;
        ramp.SetGradient(colors, stops);
        lw::TGradientPairsStorage s;
        s.WriteString(lw::SettingStoredKey(lw::TSettingsModel::Def(F::FrameSlider_SuminagashiLUTScale)), "1");
        lw::SaveColorGradient(ramp, s);
        return s.Written;
    }
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>&) override {}
};

struct TFactoryPalette {
    const char* Name;
    std::vector<uint32_t> Colors; // 0xRRGGBB
};
const TFactoryPalette kPalettes[] = {
    {"Indigo Ink", {0x101838, 0x24408C, 0x6C8CD0, 0xE8EEF8}},
    {"Autumn Leaves", {0x7A1E12, 0xC8461E, 0xE89A2A, 0xF2D77A, 0x5A3A1E}},
    {"Sea Foam", {0x0C3A4A, 0x1C7A8A, 0x5CC0B8, 0xD8F2EA}},
    {"Cherry Blossom", {0x5A1E3A, 0xC05080, 0xF0A8C0, 0xFCEEF2, 0x8CA860}},
    {"Sumi", {0x101010, 0x484848, 0x9A9A9A, 0xF4F0E8}},
    {"Spectrum", {0xD02020, 0xE8C020, 0x30A040, 0x2070D0, 0x7030A0, 0xD02020}},
};

// A paper format as the paper-operations panel stores it (its "SRRatio" is never written).
class TFormatStorage : public lw::TProfileStorage {
public:
    int Width = 256, Height = 256;
    std::vector<std::pair<std::string, std::string>> SaveValues() const override {
        using F = lw::TPaperOpCtl;
        auto key = [](F id) { return std::string(lw::TSettingsModel::Def(id).Key); };
        return {{key(F::PaintMapDim_Width), std::to_string(Width)},
                {key(F::PaintMapDim_Height), std::to_string(Height)},
                {key(F::LBMRatio), "1"},
                {key(F::DMRatio), "4"},
                {key(F::OutputScale), "4"}};
    }
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>&) override {}
};

struct TFactoryFormat {
    const char* Name;
    int Width, Height;
};
const TFactoryFormat kFormats[] = {
    {"Default", 256, 256},          {"Square 8 x 8", 512, 512},     {"Landscape 12 x 8", 768, 512},
    {"Landscape 16 x 12", 1024, 768}, {"Portrait 12 x 16", 768, 1024}, {"Wide 24 x 16", 1536, 1024},
};

struct TFactoryLoading {
    const char* Name;
    uint32_t Root, Tip;
};
const TFactoryLoading kLoadings[] = {
    {"Ultramarine", 0x1E2D8C, 0x6A7FD8}, {"Burnt Sienna", 0x7A3414, 0xD08850}, {"Sap Green", 0x2F5A1C, 0x9CC46A},
    {"Crimson", 0x8C0F28, 0xE86A80},     {"Indigo Sky", 0x1C1F4A, 0x9CC8EC},   {"Sunset", 0xC8321E, 0xF5C842},
    {"Olive Earth", 0x4A4A1E, 0xB4A070}, {"Payne's Grey", 0x2A3440, 0xA8B0BA},
};

struct TFactoryPan {
    const char* Name;
    uint32_t Rgb; // 0xRRGGBB
};
struct TFactoryPanSet {
    const char* Name;
    std::vector<TFactoryPan> Pans;
};
const TFactoryPanSet kPanSets[] = {
    {"Watercolour Box",
     {{"Lemon Yellow", 0xF2E33A}, {"Cadmium Yellow", 0xF5B417}, {"Cadmium Orange", 0xE8731E},
      {"Cadmium Red", 0xC8281E}, {"Alizarin Crimson", 0x9E1830}, {"Permanent Violet", 0x5B2C7A},
      {"Ultramarine", 0x253A9E}, {"Cerulean Blue", 0x2F7FC1}, {"Viridian", 0x1E7A5F},
      {"Sap Green", 0x587A2A}, {"Burnt Sienna", 0x8A4223}, {"Payne's Grey", 0x3A4350}}},
    {"Earths",
     {{"Yellow Ochre", 0xC99A3E}, {"Raw Sienna", 0xB5752E}, {"Burnt Sienna", 0x8A4223}, {"Light Red", 0xA8503A},
      {"Indian Red", 0x7D3A2E}, {"Raw Umber", 0x6B5536}, {"Burnt Umber", 0x5A3A24}, {"Van Dyke Brown", 0x3E2A1E},
      {"Green Earth", 0x7A8460}, {"Sepia", 0x4A3A2C}}},
    {"Greys",
     {{"White", 0xFFFFFF}, {"Grey 90", 0xE6E6E6}, {"Grey 75", 0xBFBFBF}, {"Grey 60", 0x999999},
      {"Grey 45", 0x737373}, {"Grey 30", 0x4D4D4D}, {"Grey 15", 0x262626}, {"Black", 0x000000},
      {"Warm Grey", 0x8A8178}, {"Cool Grey", 0x78828A}}},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Default folder>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    std::error_code ec;
    fs::create_directories(root, ec);
    try {
        lw::TSettingsModel model;
        for (const lw::TPresetKindInfo& kind : lw::BoundPresetKinds()) {
            const fs::path file = root / (std::string(kind.ProfileType) + ".cfg");
            fs::remove(file, ec);
            // Pen profiles are made one per pen as pens come into use: the factory file is empty.
            if (std::string(kind.ProfileType) == "PenID") {
                std::ofstream(file) << "[Main]\nProfile Count=0\nProfile Last Used=-1\n";
                continue;
            }
            auto bound = lw::MakeBoundProfileManager(model, kind);
            lw::TProfileManager& m = *bound.Manager;
            m.AskForDefaultOnLoadingEmptySet = false;
            m.AddToBottom = true;
            m.Init(kind.ProfileType, root, "", kind.DataSubPath, kind.Thumbnails);
            TLoadingStorage loading;
            TFormatStorage format;
            TPaletteStorage palette;
            const bool colors = std::string(kind.ProfileType) == "Colors";
            const bool formats = std::string(kind.ProfileType) == "PaperUsage";
            const bool palettes = std::string(kind.ProfileType) == "Palette";
            // The sensor's one factory profile holds the sensor rows' defaults.
            lw::TRowProfileStorage sensor(model, lw::BrushPenSensorRows());
            const bool sensors = std::string(kind.ProfileType) == "BrushPenSensor";
            m.InitialRestoreProfiles(colors     ? static_cast<lw::TProfileStorage*>(&loading)
                                     : formats  ? static_cast<lw::TProfileStorage*>(&format)
                                     : palettes ? static_cast<lw::TProfileStorage*>(&palette)
                                     : sensors  ? static_cast<lw::TProfileStorage*>(&sensor)
                                                : bound.Storage.get(),
                                     nullptr, false, false);
            // Each factory item as a preset (its values set into the storage first), the first selected.
            auto addEach = [&](const auto& items, auto&& setValues) {
                for (const auto& f : items) {
                    m.SelectCurrentProfile(-1);
                    setValues(f);
                    if (!m.AddDefaultProfile(f.Name)) {
                        std::fprintf(stderr, "gen-presets: cannot add %s to %s\n", f.Name, file.c_str());
                        return false;
                    }
                }
                m.SetCurrentProfile(0, true);
                return true;
            };
            if (palettes || formats || colors) {
                const bool added =
                    palettes  ? addEach(kPalettes, [&](const TFactoryPalette& f) { palette.Colors = f.Colors; })
                    : formats ? addEach(kFormats,
                                        [&](const TFactoryFormat& f) {
                                            format.Width = f.Width;
                                            format.Height = f.Height;
                                        })
                              : addEach(kLoadings, [&](const TFactoryLoading& f) {
                                    loading.Root = f.Root;
                                    loading.Tip = f.Tip;
                                });
                if (!added) return 1;
                continue;
            }
            const std::vector<std::string> names =
                std::string(kind.ProfileType) == "Paper"
                    ? std::vector<std::string>{"Xuan", "ColdPress", "Rough"}
                    : std::vector<std::string>{"Default"};
            for (const auto& name : names) {
                // Nothing selected: a new preset starts without another preset's data folder.
                m.SelectCurrentProfile(-1);
                if (!m.AddDefaultProfile(name)) {
                    std::fprintf(stderr, "gen-presets: cannot add %s to %s\n", name.c_str(), file.c_str());
                    return 1;
                }
            }
            m.SetCurrentProfile(0, false);
        } // each manager writes its count and last used preset when it goes
        {
            fs::remove(root / "Pans2.cfg", ec);
            lw::TPanSliderColors colours = lw::FactoryPanSliderColors();
            lw::TPanSlidersStorage storage([&colours] { return colours; }, [](const lw::TPanSliderColors&) {});
            lw::TProfileManager m("PanSliderProfileManager");
            m.AskForDefaultOnLoadingEmptySet = false;
            m.AddToBottom = true;
            m.Init("Pans2", root, "", "", false);
            m.InitialRestoreProfiles(&storage, nullptr, false, false);
            m.SelectCurrentProfile(-1);
            if (!m.AddDefaultProfile("Default")) {
                std::fprintf(stderr, "gen-presets: cannot add the sliders palette to Pans2.cfg\n");
                return 1;
            }
            m.SetCurrentProfile(0, true);
            m.Flush();
        }
        {
            fs::remove(root / "Pans.cfg", ec);
            lw::TPanSliderColors colours;
            lw::TPanSlidersStorage storage([&colours] { return colours; }, [](const lw::TPanSliderColors&) {});
            lw::TProfileManager m("PanSetProfileManager");
            m.AskForDefaultOnLoadingEmptySet = false;
            m.AddToBottom = true;
            m.Init("Pans", root, "", "", true);
            m.InitialRestoreProfiles(&storage, nullptr, false, false);
            for (const TFactoryPanSet& set : kPanSets) {
                colours = {};
                for (const TFactoryPan& p : set.Pans) {
                    colours.Colors.push_back(lw::RGBColor(uint8_t(p.Rgb >> 16), uint8_t(p.Rgb >> 8), uint8_t(p.Rgb)));
                    colours.Names.push_back(p.Name);
                }
                m.SelectCurrentProfile(-1);
                if (!m.AddDefaultProfile(set.Name)) {
                    std::fprintf(stderr, "gen-presets: cannot add %s to Pans.cfg\n", set.Name);
                    return 1;
                }
            }
            // The first set selected without saving the panel's values (the last set's) into it.
            m.SelectCurrentProfile(0);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen-presets: %s\n", e.what());
        return 1;
    }
    return 0;
}
