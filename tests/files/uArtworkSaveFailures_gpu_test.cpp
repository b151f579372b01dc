// Saves that fail or are killed: the old file stays intact and loadable, the artwork keeps its name
// and its unsaved mark, the user reads one plain message, and the next start finds nothing left
// behind. The disks are real: small tmpfs mounts (full, read-only); the kills are kill -9 of a child
// process at ten points of a save.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ArtworkTestSupport.h"
#include "SimModuleTest.h"
#include "uArtworkFiles.h"
#include "uAtomicFile.h"
#include "uFileIO.h"
#include "uPaper.h"
#include "uSaveStaging.h"
#include "uUtilsFiles.h"
#include "uZipManager.h"
#include "uZlibMultiple.h"

// Checks what a save leaves behind when it cannot finish. One test runs saves that must fail
// against small mounted disks, a missing folder and an overlong name, then compares files, artwork
// state and message with what they were before. The other test starts this same executable again
// as a child, which kills itself at a chosen stage of a save; the parent then opens the target,
// runs the sweep and looks for leftovers. Parent and child share nothing but environment variables
// and the folders these name.
extern char** environ;

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

// Fixture giving each test a folder of its own, with the save's temporary folder inside it. It
// changes process-wide settings (temp folder, threading, host callbacks, stage hook), so TearDown
// has to put them back for the tests that follow.
class ArtworkSaveFailures : public SimModuleTest {
protected:
    void SetUp() override {
        SimModuleTest::SetUp();
        // The process id keeps parent and child apart: the child runs this SetUp too, and with a
        // shared name its remove_all would delete the artwork the parent is about to check.
        dir = fs::temp_directory_path() / ("lw_savefail_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "tmp");
        SetCustomTempFolder((dir / "tmp").string());
        // Saves pack inside the call unless a test turns threading on for a case.
        ZipManager.UseThread = false;
        FileIOManager.FlagSavePreviewFile = true;
        CurrentArtworkFile.InitAsNewArtworkFile();
    }
    void TearDown() override {
        // A pack still running would use the host callbacks and the folders that are taken away
        // below, so it is waited for first.
        ZipManager.WaitForThread();
        // Unmounting comes before remove_all, which cannot delete files on a read-only mount nor a
        // folder that is a mount point. MNT_DETACH lets go of the mount even while something on it
        // is still open.
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        SetCustomTempFolder("");
        ArtworkFileHost = {};
        OnSaveStage = nullptr;
        ZipManager.UseThread = true;
        fs::remove_all(dir);
        SimModuleTest::TearDown();
    }
    void Start() {
        ASSERT_TRUE(StartThroughStartup({256, 192}));
        BindArtworkFiles(*sim);
        sim->UserSetLayerCount(3);
    }
    // Draws one stroke on each of the three layers, so Start has to come first. The shift moves
    // the strokes sideways, so paintings made with different shifts differ: with shift 0, layer 1
    // runs from x = -1.0 to 1.7 at y = -0.6, with shift 1 from 0.0 to 2.7.
    void Paint(float shift) {
        TLayerManager& lm = *Paper->LayerManager;
        for (int32_t layer = 0; layer < 3; ++layer) {
            lm.SetActiveLayerIndex(layer);
            bool down = false;
            for (int k = 0; k < 10; ++k)
                PoseBrush(*sim, down, -2.0f + 0.3f * k + layer + shift, -1.0f + 0.4f * layer, 20, 0, 0.6f);
            for (int k = 0; k < 5; ++k)
                PoseBrush(*sim, down, 2.0f + layer, 0, 20, 0, 0);
        }
    }
    // A small tmpfs of its own (false when this machine does not allow mounting).
    bool Mount(const fs::path& at, int64_t bytes) {
        fs::create_directories(at);
        // Rounded up to whole 4096-byte pages: 5000 bytes become 8192.
        const std::string opts = "size=" + std::to_string((bytes + 4095) / 4096 * 4096);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, opts.c_str()) != 0) return false;
        // Recorded only once mounted, so TearDown never unmounts a folder where the mount was
        // refused.
        mounts.push_back(at);
        return true;
    }
    fs::path dir;
    std::vector<fs::path> mounts;
};

TEST_F(ArtworkSaveFailures, EveryFailedSaveKeepsTheOldFileAndSaysWhyInPlainWords) {
    Start();
    Paint(0);
    ASSERT_TRUE(SaveArtwork(dir / "probe.qaw", *Paper, false)) << FileIOManager.LastErrorMsg;
    // The sizes of a real save set the sizes of the disks. With an artwork of 100000 bytes and a
    // preview of 10000, the full disk gets 168192, rounded to 172032; the first save leaves at
    // most 62032 free, too little for a second artwork beside the old one.
    const int64_t artSize = static_cast<int64_t>(fs::file_size(dir / "probe.qaw"));
    const int64_t previewSize = static_cast<int64_t>(fs::file_size(dir / "probe_preview.jpg"));

    const fs::path ro = dir / "readonly", full = dir / "full";
    // Room for the old artwork and its preview, and for half of a new one.
    if (!Mount(ro, 4 * (artSize + previewSize)) || !Mount(full, artSize + previewSize + artSize / 2 + 8192))
        GTEST_SKIP() << "no tmpfs mounts here (needs CAP_SYS_ADMIN)";
    for (const fs::path& f : {ro, full})
        ASSERT_TRUE(SaveArtwork(f / "a.qaw", *Paper, false)) << FileIOManager.LastErrorMsg;
    // Done after the first save, which needs to write here. A read-only mount refuses writes even
    // to root, whom folder permissions would not stop.
    ASSERT_EQ(::mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    Paint(1); // what the failed saves would have written

    struct TCase {
        const char* Name;
        fs::path Target;
        bool Threaded;
        // The whole message, compared exactly, whether it arrives through LastErrorMsg or through
        // the end of the background pack.
        std::string Text;
        bool OldFile;      // an earlier artwork lies there
        bool Auto = false; // the auto-saver's save (read back and packed while the painting goes on)
    };
    // With ".qaw" the name has 254 bytes, still within the usual limit of 255 for one name, but
    // the name of its preview would have 262.
    const std::string longName(250, 'n');
    const TCase cases[] = {
        {"read-only folder", ro / "a.qaw", false, "You may not write to " + ro.string() + ".", true},
        {"read-only folder, packed in the background", ro / "a.qaw", true,
         "You may not write to " + ro.string() + ".", true},
        {"full disk", full / "a.qaw", false,
         "There is no space left on the disk holding " + full.string() + ".", true},
        {"full disk, packed in the background", full / "a.qaw", true,
         "There is no space left on the disk holding " + full.string() + ".", true},
        {"full disk, auto-saved", full / "a.qaw", true,
         "There is no space left on the disk holding " + full.string() + ".", true, true},
        {"read-only folder, auto-saved", ro / "a.qaw", true, "You may not write to " + ro.string() + ".", true,
         true},
        {"folder deleted after the dialog", dir / "gone" / "a.qaw", false,
         "The folder " + (dir / "gone").string() + " does not exist.", false},
        {"name too long", dir / (longName + ".qaw"), false, "The name " + longName + ".qaw is too long.",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path folder = c.Target.parent_path();
        const std::string oldArt = c.OldFile ? ReadAll(c.Target) : "";
        const std::string oldPreview = c.OldFile ? ReadAll(folder / "a_preview.jpg") : "";
        // The open artwork is called "mine" while the save goes to another name, so a failed save
        // that took over the target's name or cleared the unsaved mark would show.
        CurrentArtworkFile.SetArtworkName((dir / "mine").string());
        CurrentArtworkFile.SetFilenameWithFullPath((dir / "mine.qaw").string());
        CurrentArtworkFile.FileStatus = fsUnSaved;
        // The callback holds a reference to this list, which lives for one case only. The wait
        // after the save lets the pack end while the list still exists.
        std::vector<std::string> ends;
        ArtworkFileHost.OnSaveThreadTerminate = [&ends](bool ok, const std::string& why) {
            ends.push_back(ok ? "saved" : why);
        };
        ZipManager.UseThread = c.Threaded;
        // With threading on, true means only that the save was started; its failure can still
        // arrive through the callback.
        const bool started = c.Auto ? SaveArtworkToFile(c.Target.string(), *Paper, false, false, 0, true, false,
                                                        false, 0)
                                    : SaveArtwork(c.Target, *Paper, false);
        ZipManager.WaitForThread();
        ZipManager.UseThread = false;
        // One message, in plain words: the return value's, or the background pack's end.
        if (started) {
            // A save packed inside the call has to report its failure by returning false, so true
            // is acceptable only for a threaded case.
            EXPECT_TRUE(c.Threaded);
            EXPECT_EQ(ends, std::vector<std::string>{c.Text});
        } else {
            EXPECT_EQ(FileIOManager.LastErrorMsg, c.Text);
            // A failure already returned to the caller must not be reported a second time through
            // the callback.
            EXPECT_TRUE(ends.empty());
        }
        EXPECT_EQ(CurrentArtworkFile.FFilenameWithFullPath, (dir / "mine.qaw").string());
        EXPECT_EQ(CurrentArtworkFile.FArtworkName, "mine");
        EXPECT_EQ(CurrentArtworkFile.FileStatus, fsUnSaved);
        EXPECT_FALSE(FileIOManager.IsBusy());
        if (c.OldFile) {
            EXPECT_TRUE(ReadAll(c.Target) == oldArt) << "the old artwork changed";
            EXPECT_TRUE(ReadAll(folder / "a_preview.jpg") == oldPreview)
                << "a new preview beside the old artwork";
        }
        // The deleted folder cannot be listed, so for that case its parent is searched instead.
        EXPECT_EQ(SaveLeftovers(fs::is_directory(folder) ? folder : dir), std::vector<std::string>{});
        EXPECT_EQ(SaveLeftovers(dir / "tmp"), std::vector<std::string>{});
    }
    // The old files still open.
    ArtworkFileHost = {};
    for (const fs::path& f : {ro / "a.qaw", full / "a.qaw"})
        EXPECT_NO_THROW(OpenArtwork(f, *Paper)) << f;
}

// The child: paints, then saves over the target and is killed at the stage named by the parent.
TEST_F(ArtworkSaveFailures, KilledSaveChild) {
    const char* stage = std::getenv("LW_KILL_STAGE");
    if (!stage) GTEST_SKIP() << "run by KilledSavesLeaveTheOldFileAndTheNextStartSweeps";
    // Replaces the folder set by SetUp, so that what the killed save leaves lies where the parent
    // looks for it.
    SetCustomTempFolder(std::getenv("LW_KILL_TEMP"));
    // As the program does from its start: what it creates is recorded.
    SetTempJournalFolder(std::getenv("LW_KILL_TEMP"));
    Start();
    // A shift other than the parent's 0, so a committed save can be told from the old file by its
    // bytes.
    Paint(2);
    // Static, because the hook below captures nothing and can still reach them.
    static std::string wanted;
    static int count = 0, nth = 0;
    wanted = stage;
    nth = std::atoi(std::getenv("LW_KILL_NTH"));
    OnSaveStage = [](const char* s) {
        // Only passes of the wanted stage are counted: for "layer" with 2, the first layer raises
        // the count to 1 and the second kills. SIGKILL cannot be caught, so no destructor or
        // TearDown gets to tidy up.
        if (wanted == s && ++count == nth) ::kill(::getpid(), SIGKILL);
    };
    ZipManager.UseThread = std::getenv("LW_KILL_THREADED") != nullptr;
    SaveArtwork(std::getenv("LW_KILL_TARGET"), *Paper, false);
    ZipManager.WaitForThread();
    ADD_FAILURE() << "the save ended without passing stage " << stage << " #" << nth;
}

TEST_F(ArtworkSaveFailures, KilledSavesLeaveTheOldFileAndTheNextStartSweeps) {
    // A process started as the child must not start children of its own.
    if (std::getenv("LW_KILL_STAGE")) GTEST_SKIP();
    Start();
    Paint(0);
    const fs::path target = dir / "art" / "a.qaw";
    fs::create_directories(target.parent_path());
    ASSERT_TRUE(SaveArtwork(target, *Paper, false)) << FileIOManager.LastErrorMsg;
    const std::string oldArt = ReadAll(target), oldPreview = ReadAll(dir / "art" / "a_preview.jpg");

    struct TPoint {
        const char* Stage;
        int Nth;
        bool Threaded;
    };
    // "committed" has to stay last: it replaces the target, and each other point expects to find
    // the old bytes there.
    const TPoint points[] = {
        {"staging", 1, false},      {"preview", 1, false},         {"information", 1, false},
        {"active layer", 1, false}, {"layer", 1, false},           {"layer", 2, true},
        {"package", 1, false},      {"container entry", 1, false}, {"container entry", 6, true},
        {"committed", 1, false},
    };
    for (const TPoint& p : points) {
        SCOPED_TRACE(std::string(p.Stage) + " #" + std::to_string(p.Nth) + (p.Threaded ? " (threaded)" : ""));
        // Built afresh for each point, so the threaded mark of one point does not carry over to
        // the next.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.push_back(*e);
        env.push_back(std::string("LW_KILL_STAGE=") + p.Stage);
        env.push_back("LW_KILL_NTH=" + std::to_string(p.Nth));
        env.push_back("LW_KILL_TARGET=" + target.string());
        env.push_back("LW_KILL_TEMP=" + (dir / "tmp").string());
        if (p.Threaded) env.push_back("LW_KILL_THREADED=1");
        std::vector<char*> envp;
        // Pointers are taken only after the last push_back, since a growing vector moves its
        // strings and would leave them dangling.
        for (std::string& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=ArtworkSaveFailures.KilledSaveChild";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that skipped, failed or finished its save exits normally and is caught here, so
        // the checks below run only after a real kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        const bool committed = std::string(p.Stage) == "committed";
        if (!committed) {
            EXPECT_TRUE(ReadAll(target) == oldArt) << "the old artwork changed";
            EXPECT_TRUE(ReadAll(dir / "art" / "a_preview.jpg") == oldPreview);
        }
        EXPECT_NO_THROW(OpenArtwork(target, *Paper));
        // Something was left (the staging folder at least); the next start, in the same second as
        // the kill, removes all of it, and puts the preview of a complete artwork beside it.
        EXPECT_FALSE(SaveLeftovers(dir / "tmp").empty());
        SweepSaveLeftovers(std::time(nullptr), {});
        EXPECT_EQ(SaveLeftovers(dir / "tmp"), std::vector<std::string>{});
        EXPECT_EQ(SaveLeftovers(dir / "art"), std::vector<std::string>{});
        // The preview of a committed save is compared only now, after the sweep, because the kill
        // can come before it is put in place.
        if (committed) {
            EXPECT_FALSE(ReadAll(target) == oldArt);
            EXPECT_FALSE(ReadAll(dir / "art" / "a_preview.jpg") == oldPreview)
                << "the new preview was not placed";
        } else {
            EXPECT_TRUE(ReadAll(dir / "art" / "a_preview.jpg") == oldPreview);
        }
    }
}

} // namespace
