// What killed saves leave behind and what the next start removes (only ours, only older than the
// running instance, never what a running save holds), and the plain words of a failed write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "FilesTestSupport.h"
#include "uAtomicFile.h"
#include "uSaveStaging.h"
#include "uUtilsFiles.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

void Age(const fs::path& p, std::time_t when) {
    const timespec t[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), t, AT_SYMLINK_NOFOLLOW);
}

struct TTempScope {
    explicit TTempScope(const fs::path& p) { SetCustomTempFolder(p.string()); }
    ~TTempScope() { SetCustomTempFolder(""); }
};

TEST(SaveStaging, TheSweepRemovesOnlyOurStaleLeftovers) {
    const fs::path dir = CaseFolder();
    const fs::path temp = dir / "tmp", art = dir / "art", other = dir / "other";
    fs::create_directories(temp);
    fs::create_directories(art);
    fs::create_directories(other);
    TTempScope scope(temp);
    const std::time_t start = std::time(nullptr);
    const std::time_t before = start - 100;

    // A save killed earlier: its staging folder names the artwork; its partial file lies beside it.
    fs::create_directories(temp / "lwsaveAbc123" / "pkg" / "Ly00");
    std::ofstream(temp / "lwsaveAbc123" / "target.txt") << (other / "b.qaw").string() << "\n";
    WriteAll(other / "b.qaw.Q1w2E3", "partial");
    WriteAll(other / "b.qaw", "the artwork");
    WriteAll(other / "c.qaw.Q1w2E3", "another artwork's partial, not named by any staging folder");
    fs::create_directories(temp / "lwloadXyZ789");
    // A partial file beside the last artwork folder, and what must stay there.
    const std::string container = std::string("\0\x0f", 2) + "ArtworkInfo.ini" + "...";
    // A whole container: one entry of 3 packed bytes, ending where the file ends.
    const std::string whole =
        std::string("\0\x0f", 2) + "ArtworkInfo.ini" + std::string("\3\0\0\0\3\0\0\0", 8) + "abc";
    WriteAll(art / "a.qaw.R4t5Y6", container);
    WriteAll(art / "a.qaw", "the artwork");
    WriteAll(art / "a.qaw.backup", whole);     // the user's own copy
    WriteAll(art / "y.qaw.keepit", container); // unfinished, but changed a minute before the start
    WriteAll(art / "a.qaw.Copy01", "the user's own notes");
    WriteAll(art / "notes.txt.R4t5Y6", "not an artwork");
    // Newer than this instance: a save of another running instance.
    fs::create_directories(temp / "lwsaveNew000");
    WriteAll(art / "n.qaw.New000", "partial of a running save");
    // Held by a running save (locked), and names that are not ours.
    fs::create_directories(temp / "lwsaveLocked");
    fs::create_directories(temp / "lwsaveTooLongName");
    fs::create_directories(temp / "somethingElse");
    for (const fs::path& p :
         {temp / "lwsaveAbc123", temp / "lwloadXyZ789", temp / "lwsaveLocked", temp / "lwsaveTooLongName",
          temp / "somethingElse", other / "b.qaw.Q1w2E3", other / "c.qaw.Q1w2E3", art / "a.qaw.R4t5Y6",
          art / "a.qaw.backup", art / "a.qaw.Copy01", art / "notes.txt.R4t5Y6"})
        Age(p, before - 7200);
    Age(art / "y.qaw.keepit", before);
    Age(temp / "lwsaveNew000", start + 5);
    Age(art / "n.qaw.New000", start + 5);
    const int lock = ::open((temp / "lwsaveLocked").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    const int removed = SweepSaveLeftovers(start, {art});
    ::close(lock);
    EXPECT_EQ(removed, 4);
    EXPECT_FALSE(fs::exists(temp / "lwsaveAbc123"));
    EXPECT_FALSE(fs::exists(temp / "lwloadXyZ789"));
    EXPECT_FALSE(fs::exists(other / "b.qaw.Q1w2E3"));
    EXPECT_FALSE(fs::exists(art / "a.qaw.R4t5Y6"));
    for (const fs::path& kept :
         {other / "b.qaw", other / "c.qaw.Q1w2E3", art / "a.qaw", art / "a.qaw.backup", art / "a.qaw.Copy01",
          art / "y.qaw.keepit", art / "notes.txt.R4t5Y6", temp / "lwsaveNew000", art / "n.qaw.New000",
          temp / "lwsaveLocked", temp / "lwsaveTooLongName", temp / "somethingElse"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
}

// Partial files that no record names (the temporary folder was emptied) are known by what they hold
// and how long they lay, whatever letters the system gave their names: six hour-old unfinished
// containers and archives all go; a whole one of the same name shape stays.
TEST(SaveStaging, TheSweepKnowsUnrecordedPartialsByContentAndAge) {
    const fs::path dir = CaseFolder();
    const fs::path temp = dir / "tmp", art = dir / "art";
    fs::create_directories(temp);
    fs::create_directories(art);
    TTempScope scope(temp);
    const std::time_t start = std::time(nullptr);
    const std::string head = std::string("\0\x0f", 2) + "ArtworkInfo.ini";
    const std::string partials[] = {"a.qaw.abcdef", "b.qaw.123456", "c.qaw.ABCDEF",
                                    "d.qaw.Ab3xZ9", "e.qaw.q1w2e3", "f.qaw.QWERT1"};
    for (const std::string& name : partials)
        WriteAll(art / name, head + std::string("\x40\x1f\0\0\x10\x27\0\0", 8) + "x");
    WriteAll(art / "g.qaw.zipped", std::string("PK\x03\x04", 4) + std::string(100, 'z'));
    WriteAll(art / "h.qaw.wholez", std::string("PK\x03\x04", 4) + std::string(50, 'z') +
                                       std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    for (const auto& e : fs::directory_iterator(art))
        Age(e.path(), start - 3700);
    EXPECT_EQ(SweepSaveLeftovers(start, {art}), 7);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(art))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"h.qaw.wholez"});
    SetTempJournalFolder("");
}

// Runs `work` in a child process that is then killed (as a kill -9 would end the program), and
// waits for it.
void InAKilledChild(const fs::path& temp, const std::function<void()>& work) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child records into a journal of its own.
        SetTempJournalFolder("");
        SetTempJournalFolder(temp);
        work();
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before its kill";
}

// What the journals record goes at the next start whatever the time or the name: a save killed in
// the same second as the restart, partial names of any six letters, the partial files of
// configuration and preview writes; a save killed after its artwork was in place puts its staged
// preview beside the artwork, one killed before leaves the old preview.
TEST(SaveStaging, TheSweepTakesWhatKilledRunsRecorded) {
    const fs::path dir = CaseFolder();
    const fs::path temp = dir / "tmp", art = dir / "art";
    fs::create_directories(temp);
    fs::create_directories(art);
    TTempScope scope(temp);
    WriteAll(art / "a.qaw", "old artwork");
    WriteAll(art / "a_preview.jpg", "old preview");
    WriteAll(art / "b.qaw", "old artwork b");
    WriteAll(art / "b_preview.jpg", "old preview b");

    // A save of a killed within the pack, the same second as the restart; partial files of a
    // configuration file and a preview beside it.
    InAKilledChild(temp, [&] {
        TSaveStaging staging(art / "a.qaw");
        WriteAll(staging.Root() / "a_preview.jpg", "new preview");
        TAtomicFile partial(art / "a.qaw");
        partial.Write("half an artwork");
        TAtomicFile cfg(art / "Settings.cfg"), preview(art / "c_preview.jpg");
        cfg.Write("[Main]");
        ::kill(::getpid(), SIGKILL);
    });
    // A save of b killed after its artwork was renamed into place, before the preview followed.
    InAKilledChild(temp, [&] {
        TSaveStaging staging(art / "b.qaw");
        WriteAll(staging.Root() / "b_preview.jpg", "new preview b");
        TAtomicFile partial(art / "b.qaw");
        partial.Write("new artwork b");
        partial.Commit();
        ::kill(::getpid(), SIGKILL);
    });
    // A journal naming a partial whose suffix has neither a capital nor a digit.
    WriteAll(art / "d.qaw.abcdef", "partial");
    WriteAll(temp / "lwjournal-zzzzzz",
             "F " + (art / "d.qaw.abcdef").string() + "\nF " + (art / "cut").string());
    WriteAll(art / "cut", "a line the kill cut off names nothing");
    const auto before = Tree(temp);
    EXPECT_GE(before.size(), 3u);

    SweepSaveLeftovers(std::time(nullptr), {});
    std::map<std::string, std::string> left;
    for (const auto& e : fs::directory_iterator(art))
        left[e.path().filename().string()] = ReadAll(e.path());
    const std::map<std::string, std::string> expected = {{"a.qaw", "old artwork"},
                                                         {"a_preview.jpg", "old preview"},
                                                         {"b.qaw", "new artwork b"},
                                                         {"b_preview.jpg", "new preview b"},
                                                         {"cut", "a line the kill cut off names nothing"}};
    EXPECT_EQ(left, expected);
    // Nothing of the killed runs is left in the temporary folder but this run's own journal.
    int journals = 0;
    for (const auto& e : fs::directory_iterator(temp)) {
        EXPECT_EQ(e.path().filename().string().rfind("lwjournal-", 0), 0u) << e.path();
        ++journals;
    }
    EXPECT_LE(journals, 1);
    SetTempJournalFolder("");
}

TEST(SaveStaging, AFailedWriteIsToldInPlainWordsWithoutTemporaryPaths) {
    const fs::path dir = CaseFolder();
    fs::create_directories(dir / "tmp");
    TTempScope scope(dir / "tmp");
    const fs::path art = dir / "My Art" / "a.qaw";
    struct TCase {
        int Errno;
        fs::path Target;
        std::string Text;
    };
    const TCase cases[] = {
        {ENOSPC, art, "There is no space left on the disk holding " + (dir / "My Art").string() + "."},
        {EDQUOT, art, "There is no space left on the disk holding " + (dir / "My Art").string() + "."},
        {EACCES, art, "You may not write to " + (dir / "My Art").string() + "."},
        {EROFS, art, "You may not write to " + (dir / "My Art").string() + "."},
        {ENOENT, art, "The folder " + (dir / "My Art").string() + " does not exist."},
        {ENAMETOOLONG, art, "The name a.qaw is too long."},
        {ENOSPC, dir / "tmp" / "lwsaveAb12Cd" / "pkg" / "Ly00" / "Ly0PaintMap.raw",
         "There is no space left on the disk holding the temporary folder " + (dir / "tmp").string() + "."},
        // The user's own artwork may lie in the temporary folder: it is named as it is.
        {EACCES, dir / "tmp" / "mine" / "a.qaw",
         "You may not write to " + (dir / "tmp" / "mine").string() + "."},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WriteFailureText(c.Errno, c.Target), c.Text) << c.Errno;
}

} // namespace
