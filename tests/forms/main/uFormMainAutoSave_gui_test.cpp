// The auto-saver in the running main window, on a manual clock: with a one-minute interval a painted
// artwork is written once the user rests, named after the minute, and File > "Load from Auto-Save
// folder..." opens in that folder and brings the layer back texel for texel. A tick while the user is
// still drawing only leaves a pending save.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "MainWindowFixture.h"
#include "uArtworkFiles.h"
#include "uArtworkOps.h"
#include "uAutoSaver.h"
#include "uClock.h"
#include "uPrompter.h"
#include "uSettingDefs.h"
#include "uZipManager.h"

namespace lw {
namespace {

class FormMainAutoSave : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        BindArtworkFiles(*Sim);
        Dir = fs::temp_directory_path() / ("lw_autosave_gui_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        Settings.SetText(TSettingsCtl::JvDirectoryEdit_AutoSaveFolder, Dir.string());
        Settings.SetIndex(TSettingsCtl::ComboBox_AutoSave_Interval, 0); // 1 minute
        Settings.SetBool(TSettingsCtl::CheckBox_AutoSave, true);
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    void TearDown() override {
        ZipManager.WaitForThread();
        if (!Dir.empty()) fs::remove_all(Dir);
        TMainWindowFixture::TearDown();
    }
    // The window's clock (made after the fixture's own): the auto-saver's timer fires only when the
    // test moves it.
    TManualClock ManualClock;
    TScopedClock ManualScope{ManualClock};
    TScriptedPrompter Prompts;
    TScopedPrompter ScopedPrompts{Prompts};
    fs::path Dir;
};

TEST_F(FormMainAutoSave, AMinuteAfterPaintingTheArtworkIsSavedAndOpensFromTheAutoSaveFolder) {
    TAutoSaver& saver = *Form->Logic().AutoSaver;
    ASSERT_TRUE(saver.Enabled());
    EXPECT_EQ(saver.IntervalinMin(), 1);
    EXPECT_EQ(saver.AutoSaveFolder(), Dir.string());

    const int w = Canvas->width(), h = Canvas->height();
    Drag(QPoint(w * 3 / 10, h * 2 / 5), QPoint(w * 7 / 10, h * 3 / 5), 30);
    ASSERT_TRUE(Form->Logic().NeedPromptSave());
    ASSERT_TRUE(saver.GotChangeSinceLastSave());
    const TLayerTexels painted = ReadLayer();

    // Still drawing when the minute is up: only a pending save.
    Input->ResetIdleState();
    ManualClock.Advance(60000);
    EXPECT_TRUE(saver.PendingAutoSave);
    EXPECT_FALSE(fs::exists(Dir));

    // The user rests: the next tick writes "yyyymmdd_hhnn.qaw" of that minute.
    Input->SetNoInputForAWhile();
    ManualClock.Advance(60000);
    ZipManager.WaitForThread();
    const fs::path file = Dir / (TAutoSaver::FileStem(ManualClock.WallNow()) + ".qaw");
    ASSERT_TRUE(fs::exists(file)) << saver.LastFile();
    EXPECT_EQ(fs::path(saver.LastFile()), file);
    EXPECT_FALSE(saver.GotChangeSinceLastSave());
    EXPECT_FALSE(saver.PendingAutoSave) << "the save took the pending one";
    EXPECT_TRUE(ReadLayer() == painted) << "saving changed the painting";
    // Nothing changed since: the next minute writes nothing more.
    const auto written = fs::last_write_time(file);
    ManualClock.Advance(60000);
    ZipManager.WaitForThread();
    EXPECT_EQ(fs::last_write_time(file), written);

    // A new painting, then File > "Load from Auto-Save folder...".
    GL->MakeCurrent();
    Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
    Form->Logic().ClearNeedPromptSave();
    ASSERT_FALSE(ReadLayer() == painted);
    Prompts.PushFiles({file});
    Form->Action_LoadFromAutoSaveFolder->trigger();
    ASSERT_FALSE(Prompts.Records().empty());
    EXPECT_EQ(Prompts.Records().back().InitialDir, Dir);
    const TLayerTexels opened = ReadLayer();
    ASSERT_EQ(opened.Maps.size(), painted.Maps.size());
    EXPECT_TRUE(opened.Maps[2] == painted.Maps[2]) << "the settled paint differs";
    // The wet paint's colour and the dry mask's kept channels, as a saved file keeps them.
    const glm::bvec4 kept[2] = {{true, true, true, false}, {true, true, false, true}};
    for (size_t m = 0; m < 2; ++m) {
        ASSERT_EQ(opened.Maps[m].size(), painted.Maps[m].size());
        for (size_t i = 0; i < opened.Maps[m].size(); ++i) {
            const glm::vec4 d = glm::abs(opened.Maps[m][i] - painted.Maps[m][i]);
            for (int c = 0; c < 4; ++c)
                if (kept[m][c]) {
                    ASSERT_LT(d[c], 1e-4f) << "map " << m << " texel " << i << " channel " << c;
                }
        }
    }
}

} // namespace
} // namespace lw
