// The auto-saver on a manual clock with a scripted save: when a tick saves, waits or does nothing,
// the names it writes, the change mark after a failed save, and the clean-up that deletes only the
// saver's own old files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "uAutoSaver.h"
#include "uClock.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

struct Rig {
    TManualClock Clock;
    TScopedClock Scope{Clock};
    TAutoSaver Saver;
    fs::path Folder;
    std::vector<std::string> Saved, Errors, Logs;
    bool Idle = true, Playing = false, Packing = false, SaveOk = true, SaveThrows = false;

    Rig() {
        Folder = fs::temp_directory_path() / ("lw-autosave-" + std::to_string(::getpid()));
        fs::remove_all(Folder);
        Saver.SetAutoSaveFolder(Folder.string());
        TAutoSaverHost& h = Saver.Host;
        h.NeedPromptSave = [] { return true; };
        h.WindowInitialized = [] { return true; };
        h.NoInputForAWhile = [this] { return Idle; };
        h.RecorderNeedsProgress = [this] { return Playing; };
        h.PackingInProgress = [this] { return Packing; };
        h.SaveArtwork = [this](const std::string& f, bool, uint8_t, bool) {
            if (SaveThrows) throw std::runtime_error("disk gone");
            if (SaveOk) {
                Saved.push_back(fs::path(f).filename().string());
                std::ofstream(f) << "artwork";
            }
            return SaveOk;
        };
        h.ErrorBox = [this](const std::string& t) { Errors.push_back(t); };
        h.Log = [this](const std::string& t) { Logs.push_back(t); };
        Saver.SetIntervalinMin(1);
        Saver.SetEnabled(true);
    }
    ~Rig() { fs::remove_all(Folder); }
};

TEST(AutoSaver, TickSavesOnlyWhenChangedAndTheUserRests) {
    struct Case {
        const char* Name;
        bool Changed, Idle, Playing, Packing;
        size_t Saves;
        bool Pending;
    };
    const Case cases[] = {
        {"unchanged", false, true, false, false, 0, false},
        {"changed, resting", true, true, false, false, 1, false},
        {"changed, drawing", true, false, false, false, 0, true},
        {"changed, playing strokes", true, true, true, false, 0, true},
        {"changed, previous save still packing", true, true, false, true, 0, true},
    };
    for (const Case& c : cases) {
        Rig r;
        r.Saver.SetGotChangeSinceLastSave(c.Changed);
        r.Idle = c.Idle;
        r.Playing = c.Playing;
        r.Packing = c.Packing;
        r.Clock.Advance(60000);
        EXPECT_EQ(r.Saved.size(), c.Saves) << c.Name;
        EXPECT_EQ(r.Saver.PendingAutoSave, c.Pending) << c.Name;
        EXPECT_FALSE(r.Saver.AutoSavingInProgress()) << c.Name;
    }
}

TEST(AutoSaver, NamesByMinuteAndAPendingSaveRunsOnceTheUserRests) {
    Rig r;
    r.Saver.SetGotChangeSinceLastSave(true);
    r.Clock.Advance(60000);
    ASSERT_EQ(r.Saved.size(), 1u);
    EXPECT_EQ(r.Saved[0], TAutoSaver::FileStem(r.Clock.WallNow()) + ".qaw");
    EXPECT_TRUE(TAutoSaver::IsAutoSaveFile(r.Saved[0]));
    // Two saves within a minute write the same name.
    r.Saver.SetGotChangeSinceLastSave(true);
    r.Saver.TestAutoSave();
    EXPECT_EQ(r.Saved[1], r.Saved[0]);

    r.Saver.SetGotChangeSinceLastSave(true);
    r.Idle = false;
    r.Clock.Advance(60000);
    EXPECT_TRUE(r.Saver.PendingAutoSave);
    r.Idle = true;
    r.Saver.CheckAndDoPendingAutoSave();
    EXPECT_FALSE(r.Saver.PendingAutoSave);
    EXPECT_EQ(r.Saved.size(), 3u);
    EXPECT_FALSE(r.Saver.GotChangeSinceLastSave());
}

// A failing auto-save is told once with its reason, not at every tick it is tried again; the first
// one that works again is told too, and a later failure is told anew. A pack in the background tells
// its end through NoteSaveResult.
TEST(AutoSaver, AFailedSaveKeepsTheChangeMarkAndIsToldOnceUntilItWorksAgain) {
    Rig r;
    std::vector<std::string> notices;
    r.Saver.Host.Notice = [&notices](const std::string& t) { notices.push_back(t); };
    r.Saver.Host.LastSaveError = [] {
        return std::string("There is no space left on the disk holding /art.");
    };
    r.Saver.SetGotChangeSinceLastSave(true);
    r.SaveOk = false;
    r.Clock.Advance(60000);
    EXPECT_TRUE(r.Saver.GotChangeSinceLastSave()) << "tried again at the next tick";
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_NE(r.Errors[0].find("There is no space left on the disk holding /art."), std::string::npos);
    r.SaveThrows = true;
    for (int tick = 0; tick < 5; ++tick)
        r.Clock.Advance(60000);
    EXPECT_EQ(r.Errors.size(), 1u) << "told once";
    EXPECT_TRUE(r.Saver.Failing());
    EXPECT_TRUE(r.Saver.GotChangeSinceLastSave());
    EXPECT_FALSE(r.Saver.AutoSavingInProgress());
    r.SaveThrows = false;
    r.SaveOk = true;
    r.Clock.Advance(60000);
    EXPECT_FALSE(r.Saver.GotChangeSinceLastSave());
    EXPECT_FALSE(r.Saver.Failing());
    EXPECT_EQ(notices.size(), 1u) << "told when it works again";
    // Packed in the background: its failure arrives at the save's end, and is told anew.
    r.Saver.NoteSaveResult(false, "disk gone");
    ASSERT_EQ(r.Errors.size(), 2u);
    EXPECT_NE(r.Errors[1].find("disk gone"), std::string::npos);
    r.Saver.NoteSaveResult(true, "");
    EXPECT_EQ(notices.size(), 2u);
}

TEST(AutoSaver, AnUnusableFolderFallsBackToTheDefault) {
    Rig r;
    std::string shown;
    r.Saver.Host.FolderFellBack = [&](const std::string& f) { shown = f; };
    fs::create_directories(r.Folder);
    const fs::path blocker = r.Folder / "file";
    std::ofstream(blocker) << "x";
    r.Saver.SetAutoSaveFolder((blocker / "sub").string()); // below a file: cannot be made
    // Keep the default folder out of the user's data: only check the fallback is reported.
    r.Saver.Host.SaveArtwork = [](const std::string&, bool, uint8_t, bool) { return true; };
    r.Saver.SetGotChangeSinceLastSave(true);
    r.Saver.TestAutoSave();
    EXPECT_EQ(shown, TAutoSaver::GetDefaultAutoSaveFolder());
    EXPECT_EQ(r.Saver.AutoSaveFolder(), TAutoSaver::GetDefaultAutoSaveFolder());
}

TEST(AutoSaver, ClearingDeletesOnlyItsOwnOldFiles) {
    Rig r;
    fs::create_directories(r.Folder);
    const char* own[] = {"20260101_1200.qaw", "20260101_1200_preview.jpg", "20260101_1201_preview.png"};
    const char* foreign[] = {"holidays_trip.qaw", "20260101_1200.qaw.bak", "notes.txt", "2026010x_1200.qaw"};
    for (const char* n : own)
        std::ofstream(r.Folder / n) << "x";
    for (const char* n : foreign)
        std::ofstream(r.Folder / n) << "x";
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
    for (const auto& e : fs::directory_iterator(r.Folder))
        fs::last_write_time(e.path(), old);

    EXPECT_EQ(r.Saver.ClearAutoSaveFolder(-1, false), 0) << "kept for ever";
    EXPECT_NE(r.Logs.back().find("Deleted 0 files"), std::string::npos);
    EXPECT_EQ(r.Saver.ClearAutoSaveFolder(60, false), 0) << "younger than the period";
    EXPECT_EQ(r.Saver.ClearAutoSaveFolder(30, false), 3);
    for (const char* n : foreign)
        EXPECT_TRUE(fs::exists(r.Folder / n)) << n;
}

} // namespace
