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
#include "uFileIO.h"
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

// An auto-save is a recovery copy. Each step starts from what a user met: about 15 minutes after
// File > New the title became "yyyymmdd_hhnn", Ctrl+S then wrote silently into the AutoSave folder
// and Save As opened there. Now the artwork keeps its name and stays unsaved, Ctrl+S and Save As ask
// where (in the user's last folder, never the auto-save folder), and a copy opened from the
// auto-save folder is saved where the user says, the copy left as it was.
TEST_F(FormMainAutoSave, AnAutoSaveIsARecoveryCopyAndSaveAsksWhere) {
    TAutoSaver& saver = *Form->Logic().AutoSaver;
    TArtworkOps& ops = Form->ArtworkOps();
    const fs::path mine = Dir.string() + "_mine";
    fs::create_directories(mine);
    struct TRemove {
        fs::path P;
        ~TRemove() { fs::remove_all(P); }
    } removeMine{mine};
    CurrentArtworkFile.InitAsNewArtworkFile();
    ops.LastUsed.LastArtworkPath = mine.string();
    const std::string name = CurrentArtworkFile.FArtworkName;
    const int w = Canvas->width(), h = Canvas->height();
    Drag(QPoint(w * 3 / 10, h * 2 / 5), QPoint(w * 7 / 10, h * 3 / 5), 30);
    ASSERT_TRUE(saver.GotChangeSinceLastSave());
    // The user rests; the minute's tick writes the copy (a tick the stroke's end still took only
    // leaves it pending for the next).
    for (int i = 0; i < 3 && saver.LastFile().empty(); ++i) {
        for (int f = 0; f < 5; ++f)
            Frame();
        Input->SetNoInputForAWhile();
        ManualClock.Advance(60000);
        ZipManager.WaitForThread();
    }
    const fs::path copy = saver.LastFile();
    ASSERT_TRUE(fs::exists(copy)) << "pending " << saver.PendingAutoSave << ", unlocked " << saver.Unlocked
                                  << ", need prompt " << Form->Logic().NeedPromptSave();
    ASSERT_EQ(copy.parent_path(), Dir);

    // The artwork is what it was: its name, no file, unsaved, the user's folder.
    EXPECT_EQ(CurrentArtworkFile.FArtworkName, name);
    EXPECT_TRUE(CurrentArtworkFile.FFilenameWithFullPath.empty());
    EXPECT_NE(CurrentArtworkFile.FileStatus, fsSaved);
    EXPECT_TRUE(Form->Logic().NeedPromptSave());
    EXPECT_EQ(ops.LastUsed.LastArtworkPath, mine.string());

    // Ctrl+S, Save As and, with no folder remembered, Ctrl+S again: each asks, never in the copy's folder.
    struct TRow {
        QAction* Action;
        std::string LastFolder;
        fs::path Expected; // the dialog's folder ("" : anywhere but the auto-save folder)
    };
    const TRow rows[] = {{Form->Action_Save_Artwork, mine.string(), mine},
                         {Form->Action_SaveAs, mine.string(), mine},
                         {Form->Action_Save_Artwork, "", ""},
                         {Form->Action_Save_Artwork, Dir.string(), ""}};
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Action->objectName().toStdString() + " from " + r.LastFolder);
        ops.LastUsed.LastArtworkPath = r.LastFolder;
        Prompts.Clear();
        Prompts.PushCancel();
        r.Action->trigger();
        ZipManager.WaitForThread();
        ASSERT_EQ(Prompts.Records().size(), 1u);
        EXPECT_EQ(Prompts.Records()[0].Kind, TPromptKind::pkSaveFile);
        if (!r.Expected.empty()) {
            EXPECT_EQ(Prompts.Records()[0].InitialDir, r.Expected);
        }
        EXPECT_NE(Prompts.Records()[0].InitialDir, Dir);
        EXPECT_TRUE(Form->Logic().NeedPromptSave());
    }

    // File > Load from Auto-Save folder, then Ctrl+S: asked where, written there, the copy unchanged.
    ops.LastUsed.LastArtworkPath = mine.string();
    Form->Logic().ClearNeedPromptSave();
    Prompts.Clear();
    Prompts.PushFiles({copy});
    Form->Action_LoadFromAutoSaveFolder->trigger();
    EXPECT_EQ(CurrentArtworkFile.FArtworkName, copy.stem().string());
    EXPECT_TRUE(CurrentArtworkFile.FFilenameWithFullPath.empty());
    EXPECT_EQ(ops.LastUsed.LastArtworkPath, mine.string());
    const auto copyWritten = fs::last_write_time(copy);
    Prompts.Clear();
    Prompts.PushFiles({mine / "kept.qaw"});
    Form->Action_Save_Artwork->trigger();
    ZipManager.WaitForThread();
    ASSERT_EQ(Prompts.Records().size(), 1u);
    EXPECT_EQ(Prompts.Records()[0].Kind, TPromptKind::pkSaveFile);
    EXPECT_EQ(Prompts.Records()[0].InitialDir, mine);
    EXPECT_TRUE(fs::exists(mine / "kept.qaw"));
    EXPECT_EQ(fs::path(CurrentArtworkFile.FFilenameWithFullPath), mine / "kept.qaw");
    EXPECT_EQ(fs::last_write_time(copy), copyWritten);
}

} // namespace
} // namespace lw
