// The control panel across two runs: what the user left (a tool window floating, the active tab, a
// group rolled up, a value set) comes back at the next start through the window's storages, the main
// file with scrambled keys and the "_extra" file with plain ones; a first run opens on the paint
// load tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <QAction>
#include <QScreen>

#include "QtTestApp.h"
#include "uCommon.h"
#include "uChromeTabs.h"
#include "uClock.h"
#include "uFormSettings.h"
#include "uFormSettingsStorages.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSettingsPersistence.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

void Spin(int Ms) {
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < Ms);
}

std::string FileText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run of the panel: its model, the window on its storages, started as start-up starts it.
struct TRun {
    TSettingsModel Model;
    std::shared_ptr<void> Storages;
    std::unique_ptr<TFormSettings> Form;
    TRun(const fs::path& Folder, bool FirstRun) {
        Form = std::make_unique<TFormSettings>(&Model);
        Form->SettingsFileExistedAtStart = !FirstRun;
        Storages = BindSettingsWindowStorages(*Form, Model, Folder);
        EXPECT_NE(Storages, nullptr);
        EXPECT_TRUE(Form->Init());
        Form->show();
        Spin(50);
    }
    ~TRun() {
        Form.reset(); // saves
        Storages.reset();
    }
};

class FormSettingsStorages_ : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        Folder = fs::temp_directory_path() /
                 ("lw_settings_runs_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }
    fs::path Folder;
    TManualClock Clock_;
    TScopedClock ClockScope{Clock_};
    TScriptedPrompter Prompter_;
    TScopedPrompter PrompterScope{Prompter_};
};

TEST_F(FormSettingsStorages_, WhatTheUserLeftComesBackAtTheNextStart) {
    {
        TRun first(Folder, true);
        // A first run opens on the paint load tab.
        EXPECT_EQ(first.Form->ChromeTabs()->currentIndex(), int(mtColors));
        EXPECT_EQ(first.Form->PageControlMain()->currentIndex(), int(mtColors));
        first.Form->SetSeparateTabs(mtLayers, true);
        first.Form->HotkeyToggleForm(mtBrush);
        first.Model.SetBool(TSettingsCtl::scExPanel_View, true); // a group rolled up
        first.Model.SetFloat(TSettingsCtl::FrameSlider_wetDarkening, 0.5f);
        first.Model.SetIndex(TSettingsCtl::ComboBoxEx_Brush_Visual, 2); // kept as "BrushShader"
        EXPECT_TRUE(first.Model.Bool(TSettingsCtl::Layers1));
        // Left where no screen is (a monitor since unplugged).
        first.Form->setGeometry(-5000, -4000, 265, 700);
        first.Form->MainTabInfo(mtLayers)->setGeometry(9000, 9000, 265, 400);
    }
    const std::string main = FileText(Folder / GetConfigFileName());
    const std::string extra = FileText(Folder / "L_extra.cfg");
    ASSERT_FALSE(main.empty());
    ASSERT_FALSE(extra.empty());
    // Main keys scrambled, "_extra" keys as they are.
    EXPECT_EQ(main.find("FrameSlider_wetDarkening.Value"), std::string::npos);
    EXPECT_NE(main.find(ScramblePropertyName("FrameSlider_wetDarkening.Value")), std::string::npos);
    EXPECT_NE(extra.find("FrameSlider_wetDarkening.Value"), std::string::npos);
    EXPECT_NE(main.find(ScramblePropertyName("MainTabIndex")), std::string::npos);

    TRun second(Folder, false);
    EXPECT_TRUE(Prompter_.Records().empty()) << Prompter_.Records()[0].Text;
    EXPECT_TRUE(second.Form->GetSeparateTabs(mtLayers));
    EXPECT_TRUE(second.Form->MainTabInfo(mtLayers)->isVisible());
    EXPECT_FALSE(second.Form->ChromeTabs()->isTabVisible(mtLayers));
    EXPECT_TRUE(second.Form->SeparateItem(mtLayers)->isChecked());
    EXPECT_EQ(second.Form->ChromeTabs()->currentIndex(), int(mtBrush));
    EXPECT_EQ(second.Form->PageControlMain()->currentIndex(), int(mtBrush));
    EXPECT_TRUE(second.Model.Bool(TSettingsCtl::scExPanel_View));
    EXPECT_FLOAT_EQ(second.Model.Float(TSettingsCtl::FrameSlider_wetDarkening), 0.5f);
    EXPECT_EQ(second.Model.Index(TSettingsCtl::ComboBoxEx_Brush_Visual), 2);
    EXPECT_NE(main.find(ScramblePropertyName("BrushShader")), std::string::npos);
    // What lay off every screen is back on the primary one.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(work.contains(second.Form->geometry())) << second.Form->geometry().x();
    EXPECT_TRUE(work.contains(second.Form->MainTabInfo(mtLayers)->geometry()));
    // Docking it again is kept as well.
    second.Form->MainTabInfo(mtLayers)->close();
    EXPECT_FALSE(second.Model.Bool(TSettingsCtl::Layers1));
}

} // namespace
} // namespace lw
