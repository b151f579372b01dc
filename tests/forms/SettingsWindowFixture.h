#pragma once
// The main window with the settings window as start-up makes it: bound to the main window, initialised
// on a first run and shown beside it. Closed before the main window goes.
//
// A fixture that sets BindEveryPage before SetUp also gets what start-up binds for the pages
// beyond the window itself: the preset sets (read from the factory folder into a folder of the
// test's own, which the Paper Material page needs to build its rows) and the colour panel on the
// settings model (without it the Paint Load page's sliders follow no row).
#include <filesystem>
#include <memory>

#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFrColorsBinding.h"
#include "uProfileSets.h"

namespace lw {

class TSettingsWindowFixture : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Panel = std::make_unique<TFormSettings>(&Settings);
        Panel->SettingsFileExistedAtStart = false;
        if (BindEveryPage) {
            BindColorPanel(*Form, *Panel, *Sim, Settings);
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            PresetHome = test::TempHome() / "settings-window" /
                         (std::string(info->test_suite_name()) + "." + info->name());
            std::filesystem::remove_all(PresetHome);
            std::filesystem::create_directories(PresetHome);
            Sets = std::make_unique<TProfileSets>(Settings);
            ProfileSets = Sets.get();
            Sets->Init(PresetHome, std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
                                       "bin" / "Default");
            Panel->AttachPresetFrames(*Sets);
        }
        BindSettingsWindow(*Form, *Panel, *Sim);
        ASSERT_TRUE(Panel->Init());
        ShowSettingsBesideMain(*Form, *Panel, true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel.get(), 20000));
    }
    void TearDown() override {
        Panel.reset();
        if (Sets) {
            ProfileSets = nullptr;
            Sets.reset();
            std::filesystem::remove_all(PresetHome);
        }
        TMainWindowFixture::TearDown();
    }
    bool BindEveryPage = false;
    std::unique_ptr<TFormSettings> Panel;
    std::unique_ptr<TProfileSets> Sets;
    std::filesystem::path PresetHome;
};

} // namespace lw
