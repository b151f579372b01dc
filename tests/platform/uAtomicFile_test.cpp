// The atomic writer: a link stays a link and its end is replaced; a write the disk refuses leaves
// the old file and no partial file, and says why.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "uAtomicFile.h"
#include "uIniFileIO.h"

namespace fs = std::filesystem;
using namespace lw;

namespace {

fs::path Fresh(const std::string& name) {
    const fs::path dir = test::TempHome() / "atomic" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int Entries(const fs::path& dir) {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Every kind of link: the link stays, what it leads to gets the new bytes, no partial file is left
// and the end keeps its permission bits.
TEST(AtomicFile, ALinkStaysALinkAndItsEndIsReplaced) {
    const fs::path dir = Fresh("links");
    fs::create_directories(dir / "real");
    struct TCase {
        const char* Name;
        fs::path Link;   // what the writer is given
        fs::path End;    // the file that must change
        fs::path Target; // what the link itself must still read
    };
    fs::create_symlink("real/a.cfg", dir / "relative.cfg");
    fs::create_symlink(dir / "real" / "b.cfg", dir / "absolute.cfg");
    fs::create_symlink("real/c.cfg", dir / "real" / ".." / "step.cfg");
    fs::create_symlink("step.cfg", dir / "chain.cfg");
    fs::create_symlink("real/new.cfg", dir / "dangling.cfg");
    const TCase cases[] = {
        {"relative", dir / "relative.cfg", dir / "real" / "a.cfg", "real/a.cfg"},
        {"absolute", dir / "absolute.cfg", dir / "real" / "b.cfg", dir / "real" / "b.cfg"},
        {"chain of two", dir / "chain.cfg", dir / "real" / "c.cfg", "step.cfg"},
        {"dangling", dir / "dangling.cfg", dir / "real" / "new.cfg", "real/new.cfg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (std::string(c.Name) != "dangling") {
            std::ofstream(c.End) << "old";
            ::chmod(c.End.c_str(), 0640);
        }
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(c.Link, "new bytes", &error)) << error;
        EXPECT_TRUE(fs::is_symlink(c.Link));
        EXPECT_EQ(fs::read_symlink(c.Link), c.Target);
        EXPECT_EQ(Read(c.End), "new bytes");
        if (std::string(c.Name) != "dangling") {
            EXPECT_EQ(fs::status(c.End).permissions() & fs::perms::all, fs::perms(0640));
        }
    }
    EXPECT_EQ(Entries(dir / "real"), 4) << "a partial file was left";

    // A loop of links is refused with its reason, and nothing is written.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    try {
        TAtomicFile f(dir / "loop1");
        ADD_FAILURE() << "a loop was written through";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Errno, ELOOP);
    }
}

// What the disk refuses: the old file stays byte for byte, the partial file is gone, and the
// failure carries the system's reason and the name the caller gave (never the partial name).
TEST(AtomicFile, ARefusedWriteKeepsTheOldFileAndTellsWhy) {
    const fs::path dir = Fresh("refused");
    const fs::path file = dir / "art.qaw";
    std::ofstream(file) << "old artwork";

    // A full disk (the file-size limit: refused for root too).
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto prevSig = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int err = 0;
    fs::path named;
    try {
        TAtomicFile f(file);
        f.Write(std::string(100000, 'x'));
        f.Commit();
    } catch (const EWriteError& e) {
        err = e.Errno;
        named = e.Target;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, prevSig);
    EXPECT_EQ(err, EFBIG);
    EXPECT_EQ(named, file);
    EXPECT_EQ(Read(file), "old artwork");
    EXPECT_EQ(Entries(dir), 1);

    // A folder that is gone, and a name longer than the file system takes.
    struct TCase {
        fs::path Target;
        int Errno;
    };
    const TCase cases[] = {{dir / "gone" / "art.qaw", ENOENT},
                           {dir / (std::string(252, 'n') + ".qaw"), ENAMETOOLONG}};
    for (const TCase& c : cases) {
        try {
            TAtomicFile f(c.Target);
            ADD_FAILURE() << c.Target;
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Errno, c.Errno) << c.Target;
            EXPECT_EQ(e.Target, c.Target);
        }
    }
    EXPECT_EQ(Entries(dir), 1);

    // Not committed: nothing changes.
    {
        TAtomicFile f(file);
        f.Write("never");
    }
    EXPECT_EQ(Read(file), "old artwork");
    EXPECT_EQ(Entries(dir), 1);
}

TEST(AtomicFile, PartialNamesAreSixLettersOrDigitsAfterTheLastDot) {
    EXPECT_TRUE(IsPartialFileName("a.qaw.Ab3xZ9"));
    EXPECT_TRUE(IsPartialFileName("Colors.cfg.000000"));
    EXPECT_FALSE(IsPartialFileName("a.qaw"));
    EXPECT_FALSE(IsPartialFileName("a.qaw.Ab3x-9"));
    EXPECT_FALSE(IsPartialFileName(".Ab3xZ9"));
    EXPECT_FALSE(IsPartialFileName("a.qaw.Ab3xZ9x"));
}

} // namespace
