// Writes the factory preset files of the bound preset kinds ("<Kind>.cfg") into the program's default
// folder, every preset holding the settings tables' defaults. The paper kind gets one preset per
// generated paper (their data folders come from gen-paper-data). The hidden "Pans2" kind (the colour
// panel's sliders palette) gets one preset of thirty colours.
// Usage: gen-presets <Default folder>
#include "uPanSlidersStorage.h"
#include "uProfileSets.h"
#include "uSettingsModel.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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
            auto bound = lw::MakeBoundProfileManager(model, kind);
            lw::TProfileManager& m = *bound.Manager;
            m.AskForDefaultOnLoadingEmptySet = false;
            m.AddToBottom = true;
            m.Init(kind.ProfileType, root, "", kind.DataSubPath, kind.Thumbnails);
            m.InitialRestoreProfiles(bound.Storage.get(), nullptr, false, false);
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
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen-presets: %s\n", e.what());
        return 1;
    }
    return 0;
}
