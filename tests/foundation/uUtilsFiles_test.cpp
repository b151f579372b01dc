/*
 * Checks the file helpers against real files in folders of the test home: numbered names, masks,
 * path checks, checked copies, folder moves, deletion, per-user folders, zip archives and the
 * programs that open things. Tests build a tree with Fresh and Put, run one helper, then read the
 * result back with Get, CountFiles or ZipNames. Error boxes are caught by a scripted prompter, and
 * failing writes are forced with a file size limit. Environment variables, the current folder, the
 * temp folder setting, the shell runner and ForceCopyOnMove belong to the whole process, so a test
 * that changes one puts it back.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

#include "TestSupport.h"
#include "uIniFileIO.h"
#include "uPrompter.h"
#include "uUtilsFiles.h"

namespace fs = std::filesystem;
using namespace lw;

namespace {

// Whatever an earlier run left is wiped, because many tests count the entries of this folder.
fs::path Fresh(const std::string& name) {
    const fs::path dir = test::TempHome() / "files" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void Put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next step reads it. An existing file is cut to the new contents, and binary mode leaves
    // the bytes as they are.
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Get(const fs::path& p) {
    // A file that cannot be read gives a marker text, so a comparison fails with a message that
    // tells why.
    return ReadFileBytes(p).value_or("<missing>");
}

// Installs a scripted prompter for one test.
struct PrompterFixture : ::testing::Test {
    TScriptedPrompter Script;
    TScopedPrompter Scope{Script};
    // Counts the boxes since the last Script.Clear(), so a test must clear the script before it
    // checks a second call.
    const TPromptRecord& OnlyBox() {
        EXPECT_EQ(Script.Records().size(), 1u);
        return Script.Records().back();
    }
};

// The names in a zip archive, in archive order.
std::vector<std::string> ZipNames(const fs::path& zipFile) {
    std::vector<std::string> names;
    int err = 0;
    zip_t* za = zip_open(zipFile.c_str(), ZIP_RDONLY, &err);
    // Gives a marker instead of an empty list, because an archive without entries is a valid
    // result in these tests.
    if (!za) return {"<cannot open>"};
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names.emplace_back(zip_get_name(za, i, 0));
    zip_close(za);
    return names;
}

// Runs f with every file write beyond `limit` bytes failing (works for root, unlike permissions).
template <class F> void WithFileSizeLimit(rlim_t limit, F f) {
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. Once the signal
    // is ignored, the write returns an error that the code under test can handle.
    auto prev = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    f();
    // Reached only if f returns normally, so the callers catch expected exceptions inside f. The
    // limit is lifted before the signal gets its old handler back.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, prev);
}

} // namespace

// ---- names ----

TEST(NumberedNames, NextNameAndSplit) {
    struct Case {
        const char* in;
        const char* next;
    };
    // The number is read from the end of the name, just before the last extension, and is written
    // with at least two digits: 7 gives 08, 9 gives 10, 123 gives 124. In my_pic_2024.tar.gz the
    // last extension is .gz, so 2024 does not stand at the end and _01 is added.
    const Case cases[] = {
        {"/art/pic.png", "/art/pic_01.png"},
        {"/art/pic_01.png", "/art/pic_02.png"},
        {"/art/pic_9.png", "/art/pic_10.png"},
        {"/art/pic_123.png", "/art/pic_124.png"},
        {"/art/pic_x.png", "/art/pic_x_01.png"},
        {"D:\\Art\\pic_7.png", "D:\\Art\\pic_08.png"},
        {"/art/my_pic_2024.tar.gz", "/art/my_pic_2024.tar_01.gz"},
        {"/art/a_b_3", "/art/a_b_04"},
        {"/art/x_-2.png", "/art/x_-01.png"},
        {"/art/pic_.png", "/art/pic__01.png"},
        {"/art/pic_99999999999.png", "/art/pic_99999999999_01.png"}, // not a 32-bit number
        {"pic.png", "pic_01.png"},                                   // a bare name stays bare
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextNumberedFileName(c.in), c.next) << c.in;

    // The folder is left out of Name, and the leading zero is lost in Number.
    const TNumberedName n = SplitNumberedName("/a/shot_07.jpeg");
    EXPECT_EQ(n.Name, "shot");
    EXPECT_EQ(n.Ext, ".jpeg");
    EXPECT_EQ(n.Number, 7);
}

TEST(NumberedNames, MakeUniqueSkipsExistingFiles) {
    const fs::path dir = Fresh("unique");
    Put(dir / "pic.png", "");
    Put(dir / "pic_01.png", "");
    Put(dir / "pic_02.png", "");
    std::string path = (dir / "pic.png").string();
    // pic.png, _01 and _02 are taken, so the search stops at _03. The path is changed in place.
    MakeUniqueNumberedFileName(path);
    EXPECT_EQ(path, (dir / "pic_03.png").string());
    std::string fresh = (dir / "new.png").string();
    // A name that is still free is kept as it is, without a number.
    MakeUniqueNumberedFileName(fresh);
    EXPECT_EQ(fresh, (dir / "new.png").string());
}

TEST(PathParts, ExtractLastPathPart) {
    // Both kinds of slash separate parts, on any platform. A separator at the very end stays with
    // the last part instead of producing an empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"a\\b\\", "b\\"},
        {"C:\\x\\photo.JPG", "photo.JPG"},
        {"name", "name"},
        {"https://h.org/x/y.png", "y.png"},
        {"/", "/"},
        {"a/b", "b"},
        {"a/", "a/"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExtractLastPathPart(in), out) << in;
}

TEST(Masks, WindowsStyleMasksWithoutAGlob) {
    struct Case {
        const char* name;
        const char* masks;
        bool match;
    };
    // A list is split at semicolons, blanks around a mask are dropped, and case does not matter.
    // The masks are compared with the last part of the name, so the folder in C:\x\photo.JPG plays
    // no role. An empty list matches nothing.
    const Case cases[] = {
        {"C:\\x\\photo.JPG", "*.png;*.jpg", true},
        {"C:\\x\\photo.JPG", "", false},
        {"README", "*.*", true}, // "*.*" is every name, dotted or not
        {".hidden", "*", true},
        {"a.txt", "?.TXT", true},
        {"ab.txt", "?.txt", false},
        {"\xC3\xA9.txt", "?.txt", true}, // "?" is one character, not one byte
        {"x.png.bak", "*.png", false},
        {"archive.tar.gz", "*.gz", true},
        {"Paper01.qim", "paper??.QIM", true},
        {"aXbXc", "a*b*c", true},
        {"abc", "a*b*c*d", false},
        {"[x].png", "[x].png", true}, // brackets are plain characters
        {"x.png", " *.jpg ; *.png ", true},
        {"a/b.png", "a/*.png", false}, // masks never reach into folders
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMaskList(c.name, c.masks), c.match) << c.name << " / " << c.masks;
}

TEST(PathSafety, RelativeNamesThatStayInside) {
    // A ".." part is refused wherever it stands, even in a\..\x, which would end up inside again.
    // Dots that are merely part of a longer name, as in ..a, are allowed.
    const std::pair<const char*, bool> cases[] = {
        {"Settings/Brush.cfg", true},
        {"a/b/c", true},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a\\..\\x", false},
        {"/etc/x", false},
        {"\\x", false},
        {"C:x", false},
        {"", false},
        {"..a/b..", true},
        {"a/./b", true},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(IsSafeRelativePath(name), safe) << name;
    // The backslash becomes a real folder separator, so an archive made on Windows unpacks into
    // the same tree.
    EXPECT_EQ(ResolveInside("/r", "a\\b.txt"), fs::path("/r/a/b.txt"));
    EXPECT_FALSE(ResolveInside("/r", "a/../../etc/passwd").has_value());
    // The length is given because the plain literal would end at its zero byte and be seen as just
    // "a".
    EXPECT_FALSE(IsSafeRelativePath(std::string_view("a\0b", 3)));
}

// ---- folders and files ----

TEST_F(PrompterFixture, CopyFileCheckedReportsEveryProblemInOneBox) {
    const fs::path dir = Fresh("copychecked");
    // A plain file in the place of a parent folder makes creating the folder fail even for root.
    Put(dir / "blocker", "a file where a folder should be");
    // Both the source and the destination are wrong, and the two messages must arrive as two lines
    // of one box.
    EXPECT_FALSE(CopyFileChecked(dir / "nofolder" / "a.txt", dir / "blocker" / "sub" / "a.txt"));
    const TPromptRecord& box = OnlyBox();
    EXPECT_EQ(box.Kind, TPromptKind::pkMessage);
    EXPECT_EQ(box.MsgKind, TMsgKind::mkError);
    EXPECT_EQ(box.Caption, "Error Notice");
    EXPECT_EQ(box.Text, "Src folder does not exist: " + (dir / "nofolder").string() + "/\n" +
                            "Unable to create folder: " + (dir / "blocker" / "sub").string() + "/");
    EXPECT_EQ(box.Buttons, std::vector<TPromptButton>{StandardButton(mrOk)});

    Script.Clear();
    EXPECT_FALSE(CopyFileChecked(dir / "missing.txt", dir / "out" / "missing.txt"));
    EXPECT_EQ(OnlyBox().Text, "Src file does not exist: " + (dir / "missing.txt").string());
    EXPECT_TRUE(fs::is_directory(dir / "out")); // the destination folder is made all the same
}

TEST_F(PrompterFixture, CopyFileCheckedCopiesAndOverwrites) {
    const fs::path dir = Fresh("copy");
    // The sizes lie just around 4096 and far beyond it, so a copy loop that mishandles a full, a
    // partial or an empty last block is noticed.
    for (std::size_t size : {0u, 4095u, 4096u, 4097u, 100000u}) {
        std::string data(size, '\0');
        // Since 7 is odd, the pattern passes through all 256 byte values in the larger files, zero
        // bytes and line ends included.
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<char>(i * 7 + 3);
        Put(dir / "src.bin", data);
        // The old text is longer than the empty source, so a copy that fails to shorten the
        // destination leaves a visible tail.
        Put(dir / "deep" / "er" / "dst.bin", "old content that is longer than some of the sources");
        ASSERT_TRUE(CopyFileChecked(dir / "src.bin", dir / "deep" / "er" / "dst.bin"));
        EXPECT_EQ(Get(dir / "deep" / "er" / "dst.bin"), data) << size;
    }
    // Onto itself: the file survives whole.
    Put(dir / "self.txt", "keep me");
    // Opening the destination for writing first would empty the source, as they are the same file.
    ASSERT_TRUE(CopyFileChecked(dir / "self.txt", dir / "self.txt"));
    EXPECT_EQ(Get(dir / "self.txt"), "keep me");
    EXPECT_TRUE(Script.Records().empty());
    // One entry means dst.bin alone, with no temporary file left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "deep" / "er"), fs::directory_iterator()), 1);
}

TEST(CopyFileByStream, FailureRaisesAndKeepsTheDestination) {
    const fs::path dir = Fresh("stream");
    Put(dir / "dst.txt", "precious");
    fs::create_directories(dir / "adir");
    EXPECT_THROW(CopyFileByStream(dir / "adir", dir / "dst.txt"), EFileError); // reading a folder fails
    EXPECT_THROW(CopyFileByStream(dir / "none", dir / "dst.txt"), EFileError);
    Put(dir / "big.txt", std::string(10000, 'b'));
    // The source opens and reads well, but its 10000 bytes pass the limit of 1000, so the copy
    // breaks off while writing.
    WithFileSizeLimit(1000,
                      [&] { EXPECT_THROW(CopyFileByStream(dir / "big.txt", dir / "dst.txt"), EFileError); });
    EXPECT_EQ(Get(dir / "dst.txt"), "precious");
    // The three entries are dst.txt, adir and big.txt.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3); // no temporaries
}

TEST_F(PrompterFixture, CheckAndCreateFolder) {
    const fs::path dir = Fresh("mkdir");
    // Missing parents are created along the way.
    EXPECT_TRUE(CheckAndCreateFolder(dir / "a" / "b" / "c", false));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
    EXPECT_TRUE(Script.Records().empty());

    Put(dir / "file", "x");
    try {
        // The flag picks how a failure is told: true raises EFileError, false shows a box and
        // returns false.
        CheckAndCreateFolder(dir / "file" / "sub", true);
        FAIL() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create folder " + (dir / "file" / "sub").string());
    }
    EXPECT_FALSE(CheckAndCreateFolder(dir / "file" / "sub", false));
    EXPECT_EQ(OnlyBox().Text, "Failed: CheckAndCreateFolder " + (dir / "file" / "sub").string());
}

TEST_F(PrompterFixture, CopyFolderMasksAndErrors) {
    const fs::path dir = Fresh("copyfolder");
    Put(dir / "src" / "README", "r");
    Put(dir / "src" / "a.png", "a");
    Put(dir / "src" / "b.PNG", "b");
    Put(dir / "src" / "Sub" / "deep.png", "d");
    Put(dir / "dst" / "a.png", "old");

    // With a real mask the subfolder is not entered, although deep.png in it would match. The
    // older a.png in the destination is overwritten.
    ASSERT_TRUE(CopyFolder(dir / "src", dir / "dst", "*.png"));
    EXPECT_EQ(Get(dir / "dst" / "a.png"), "a");
    EXPECT_EQ(Get(dir / "dst" / "b.PNG"), "b");
    EXPECT_FALSE(fs::exists(dir / "dst" / "README"));
    EXPECT_FALSE(fs::exists(dir / "dst" / "Sub"));

    // "*.*" takes the folder as a whole: README, a.png, b.PNG and Sub/deep.png make the four
    // files.
    ASSERT_TRUE(CopyFolder(dir / "src", dir / "all" / "new", "*.*"));
    EXPECT_EQ(CountFiles(dir / "all" / "new", true), 4);
    EXPECT_EQ(Get(dir / "all" / "new" / "Sub" / "deep.png"), "d");
    EXPECT_TRUE(Script.Records().empty());

    EXPECT_FALSE(CopyFolder(dir / "nothere", dir / "dst", "*.*"));
    EXPECT_EQ(OnlyBox().Caption, "Error Notice");
    EXPECT_EQ(OnlyBox().Text,
              "CopyFolder() error code: -1\nSource folder does not exist: " + (dir / "nothere").string());

    Script.Clear();
    // The destination lies inside the source, so a copy would keep finding its own output. It is
    // refused before anything is created.
    EXPECT_FALSE(CopyFolder(dir / "src", dir / "src" / "Sub" / "copy", "*.*")); // would never end
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(OnlyBox().Text.rfind("ShFileOperation() error code: ", 0), 0u);
    EXPECT_FALSE(fs::exists(dir / "src" / "Sub" / "copy"));

    // Each failure names the path and the reason: a file where the destination folder should be, a
    // folder where a file should go.
    Script.Clear();
    Put(dir / "blocked", "a file");
    EXPECT_FALSE(CopyFolder(dir / "src", dir / "blocked" / "x", "*.*"));
    EXPECT_NE(OnlyBox().Text.find("Cannot create folder " + (dir / "blocked" / "x").string() + ": "),
              std::string::npos)
        << OnlyBox().Text;
    Script.Clear();
    // The folder bears the name of the file to be copied, so the file cannot take its place.
    fs::create_directories(dir / "dirdst" / "a.png");
    EXPECT_FALSE(CopyFolder(dir / "src", dir / "dirdst", "a.png"));
    EXPECT_NE(OnlyBox().Text.find((dir / "dirdst" / "a.png").string() + ": Is a directory"),
              std::string::npos)
        << OnlyBox().Text;
}

namespace {

// Fills a folder with a small tree (a nested folder, a hidden file, a link) and returns its listing.
void MakeTree(const fs::path& root) {
    Put(root / "a.txt", "alpha");
    Put(root / ".hidden", "h");
    Put(root / "Sub" / "b.bin", std::string(5000, 'b'));
    Put(root / "Sub" / "Deeper" / "c", "c");
    fs::create_directories(root / "Empty");
    // The target is relative to the link's own folder, so the link still points at the right a.txt
    // after the tree has moved.
    fs::create_symlink("a.txt", root / "link");
}

void ExpectTree(const fs::path& root) {
    EXPECT_EQ(Get(root / "a.txt"), "alpha");
    EXPECT_EQ(Get(root / ".hidden"), "h");
    EXPECT_EQ(Get(root / "Sub" / "b.bin"), std::string(5000, 'b'));
    EXPECT_EQ(Get(root / "Sub" / "Deeper" / "c"), "c");
    EXPECT_TRUE(fs::is_directory(root / "Empty"));
    // is_symlink looks at the link itself. Reading through it would also succeed if the move had
    // turned it into a plain copy.
    EXPECT_TRUE(fs::is_symlink(root / "link"));
    EXPECT_EQ(fs::read_symlink(root / "link"), "a.txt");
}

// A writable folder on another file system than the test home, when there is one.
std::optional<fs::path> OtherMount() {
    struct stat home {};
    if (::stat(test::TempHome().c_str(), &home) != 0) return std::nullopt;
    for (const fs::path& candidate : {fs::path("/dev/shm"), fs::path("/work"), fs::current_path()}) {
        struct stat s {};
        // Equal device numbers mean the same file system, where a plain rename would work and the
        // copy path would not be tried.
        if (::stat(candidate.c_str(), &s) != 0 || s.st_dev == home.st_dev) continue;
        // The process id keeps test runs at the same time apart. The folder is left for the caller
        // to remove.
        const fs::path probe = candidate / ("lumiwash-move-test-" + std::to_string(::getpid()));
        std::error_code ec;
        fs::create_directories(probe, ec);
        // A candidate that cannot be written sets the error code, and the loop goes on to the next
        // one.
        if (!ec) return probe;
    }
    return std::nullopt;
}

} // namespace

TEST(MoveFolderContents, MovesMergesAndEmptiesTheSource) {
    const fs::path dir = Fresh("move");
    MakeTree(dir / "src");
    // Sub exists on both sides: its contents are merged and kept.txt stays, while the file a.txt
    // is replaced by the moved one.
    Put(dir / "dst" / "Sub" / "kept.txt", "kept");
    Put(dir / "dst" / "a.txt", "replaced");
    ASSERT_TRUE(MoveFolderContents(dir / "src", dir / "dst"));
    ExpectTree(dir / "dst");
    EXPECT_EQ(Get(dir / "dst" / "Sub" / "kept.txt"), "kept");
    // The source folder itself remains; only its contents move.
    EXPECT_TRUE(fs::is_empty(dir / "src"));
    EXPECT_FALSE(MoveFolderContents(dir / "none", dir / "dst"));
}

TEST(MoveFolderContents, AcrossFileSystemsCopiesThenRemoves) {
    // A failed ASSERT returns from the test at once, so the flag is reset by a destructor rather
    // than by a last line.
    struct Restore {
        ~Restore() { detail::ForceCopyOnMove = false; }
    } restore;
    // Forced copy path on one file system, then a real second mount when this machine has one.
    {
        detail::ForceCopyOnMove = true;
        const fs::path dir = Fresh("xdev-forced");
        MakeTree(dir / "src");
        ASSERT_TRUE(MoveFolderContents(dir / "src", dir / "dst" / "made"));
        ExpectTree(dir / "dst" / "made");
        EXPECT_TRUE(fs::is_empty(dir / "src"));
        // Switched off here so that the second half must find out by itself that a rename cannot
        // cross file systems.
        detail::ForceCopyOnMove = false;
    }
    const auto other = OtherMount();
    // Skipping ends the test here, but the forced copy above has already been checked.
    if (!other) GTEST_SKIP() << "no second file system here";
    const fs::path dir = Fresh("xdev");
    MakeTree(dir / "src");
    ASSERT_TRUE(MoveFolderContents(dir / "src", *other / "dst"));
    ExpectTree(*other / "dst");
    EXPECT_TRUE(fs::is_empty(dir / "src"));
    // ... and back again.
    ASSERT_TRUE(MoveFolderContents(*other / "dst", dir / "back"));
    ExpectTree(dir / "back");
    fs::remove_all(*other);
}

TEST(MoveFolderContents, FailureLosesNothing) {
    struct Restore {
        ~Restore() { detail::ForceCopyOnMove = false; }
    } restore;
    detail::ForceCopyOnMove = true;
    const fs::path dir = Fresh("move-fail");
    // The three files meet different ends: small.txt fits under the limit and moves, big.bin is
    // too large to copy, and clash runs into a folder of the same name.
    Put(dir / "src" / "small.txt", "s");
    Put(dir / "src" / "big.bin", std::string(20000, 'x'));
    Put(dir / "src" / "clash", "a file");
    fs::create_directories(dir / "dst" / "clash"); // a folder of the same name: cannot replace
    bool ok = true;
    // One failure does not stop the others. The result is false, yet small.txt has arrived and
    // left the source.
    WithFileSizeLimit(10000, [&] { ok = MoveFolderContents(dir / "src", dir / "dst"); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Get(dir / "src" / "big.bin"), std::string(20000, 'x')); // the copy failed: still here
    EXPECT_EQ(Get(dir / "src" / "clash"), "a file");
    EXPECT_FALSE(fs::exists(dir / "dst" / "big.bin"));
    EXPECT_EQ(Get(dir / "dst" / "small.txt"), "s");
    EXPECT_FALSE(fs::exists(dir / "src" / "small.txt"));
    // The one file is small.txt; the clash folder in the destination is empty and counts for
    // nothing.
    EXPECT_EQ(CountFiles(dir / "dst", true), 1); // no temporaries
}

TEST(Folders, DeleteCountAndDeleteOld) {
    const fs::path dir = Fresh("delete");
    Put(dir / "outside" / "keep.txt", "keep");
    MakeTree(dir / "tree");
    // A link that leads out of the tree: deleting must remove the link and leave the folder behind
    // it alone.
    fs::create_directory_symlink(dir / "outside", dir / "tree" / "Sub" / "out-link");
    EXPECT_EQ(CountFiles(dir / "tree", false), 3); // a.txt, .hidden, link
    EXPECT_EQ(CountFiles(dir / "tree", true), 6);  // + b.bin, c, out-link (never followed)
    EXPECT_TRUE(DeleteFolder(dir / "tree"));
    EXPECT_FALSE(fs::exists(dir / "tree"));
    EXPECT_EQ(Get(dir / "outside" / "keep.txt"), "keep");
    // The folder is already gone, which is reported as false rather than as an error.
    EXPECT_FALSE(DeleteFolder(dir / "tree"));

    const fs::path old = dir / "old";
    Put(old / "a.log", "");
    Put(old / "b.log", "");
    Put(old / "c.txt", "");
    Put(old / "sub.log" / "inner.log", "");
    // a.log is made three days old, past the limit of two, while b.log is new and stays in the
    // first round.
    fs::last_write_time(old / "a.log", fs::file_time_type::clock::now() - std::chrono::hours(24 * 3));
    EXPECT_EQ(DeleteOldFiles(old, 2, "*.log"), 1);
    EXPECT_FALSE(fs::exists(old / "a.log"));
    EXPECT_TRUE(fs::exists(old / "b.log"));
    // The mask ignores case and now takes b.log. The folder sub.log matches by name too, but
    // folders are not deleted.
    EXPECT_EQ(DeleteOldFiles(old, 0, "*.LOG"), 1); // days 0: every matching file
    EXPECT_TRUE(fs::exists(old / "c.txt"));
    EXPECT_TRUE(fs::exists(old / "sub.log" / "inner.log"));
}

TEST(Files, SizeOfFileOrFirstMatch) {
    const fs::path dir = Fresh("size");
    Put(dir / "a.bin", std::string(123, 'a'));
    Put(dir / "b.dat", std::string(7, 'b'));
    EXPECT_EQ(GetFileSizeOf(dir / "a.bin"), 123);
    // A wildcard in the last part gives the size of a matching file, here the 7 bytes of b.dat.
    EXPECT_EQ(GetFileSizeOf(dir / "*.dat"), 7);
    EXPECT_EQ(GetFileSizeOf(dir / "*.none"), 0);
    EXPECT_EQ(GetFileSizeOf(dir / "missing"), 0);
    // A folder counts as size 0, just like a missing file, so 0 does not prove that a file exists.
    EXPECT_EQ(GetFileSizeOf(dir), 0);
    EXPECT_GT(GetDiskFreeMB(dir), 0);
    // -1 marks a path whose disk cannot be looked up, which keeps it apart from a full disk with 0
    // MB free.
    EXPECT_EQ(GetDiskFreeMB(dir / "missing" / "x"), -1);
}

// ---- per-user folders ----

TEST(SpecialFolders, XdgLocations) {
    const std::string home = test::TempHome().string();
    EXPECT_EQ(GetLocalAppDataFolder(), home + "/data");
    // The Folder and SubFolder forms end with a slash, while GetUserDataPath does not. Callers
    // that append a name have to know which one they hold.
    EXPECT_EQ(GetLocalAppDataSubFolder("Lumiwash"), home + "/data/Lumiwash/");
    EXPECT_EQ(GetUserDataPath("Lumiwash", "Lumiwash x64"), home + "/data/Lumiwash/Lumiwash x64");
    // An empty first part drops out without leaving a double slash.
    EXPECT_EQ(GetUserDataPath("", "Sub"), home + "/data/Sub");
    EXPECT_EQ(GetUserDataFolder("Lumiwash", "Lumiwash x64"), home + "/data/Lumiwash/Lumiwash x64/");
    EXPECT_EQ(GetSpecialFolderPath(26), "");

    // The variable must be set in the test environment, since a string cannot be built from a null
    // pointer.
    const std::string savedDocs = std::getenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(GetMyDocumentsFolder(), savedDocs);
    // The places are tried in order: the variable, then user-dirs.dirs, then Documents under the
    // home folder. Without the variable and the file the last one is left.
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(GetMyDocumentsFolder(), home + "/Documents");
    // The entry is found among others and after a comment line, and $HOME in it is replaced by the
    // real home folder.
    Put(test::TempHome() / "config" / "user-dirs.dirs",
        "# written by "
        "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs Here\"\n");
    EXPECT_EQ(GetMyDocumentsFolder(), home + "/Docs Here");
    Put(test::TempHome() / "config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"relative/path\"\n");
    EXPECT_EQ(GetMyDocumentsFolder(), home + "/Documents"); // only absolute folders are taken
    setenv("XDG_DOCUMENTS_DIR", "not/absolute", 1);
    EXPECT_EQ(GetMyDocumentsFolder(), home + "/Documents");
    // Put back, and the file below deleted, so that later tests find the documents folder they
    // started with.
    setenv("XDG_DOCUMENTS_DIR", savedDocs.c_str(), 1);
    fs::remove(test::TempHome() / "config" / "user-dirs.dirs");
}

// A file dialog opens in the folder last used for its kind while it is there, else in the documents
// folder, else at home; never in the program's or the current folder.
TEST(SpecialFolders, FileDialogStartFolder) {
    const fs::path home = test::TempHome();
    const fs::path last = home / "dialog" / "Last used";
    const fs::path docs = home / "dialog" / "My Documents";
    fs::create_directories(last);
    Put(last / "a.qaw", "x");
    const std::string savedDocs = std::getenv("XDG_DOCUMENTS_DIR");
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    const std::string savedHome = std::getenv("HOME");
    setenv("HOME", home.c_str(), 1);
    std::error_code ec;
    const fs::path cwd = fs::current_path();
    // The program stands in the last used folder here, so a version that fell back on the current
    // folder would answer with it instead of docs.
    fs::current_path(last, ec);

    struct TCase {
        fs::path Last;
        bool DocsExist;
        fs::path Expected;
    } cases[] = {
        {last, true, last},                      // the last folder
        {last / "a.qaw", true, last},            // a last file stands for its folder
        {"", true, docs},                        // nothing used yet: documents
        {home / "dialog" / "gone", true, docs},  // the last folder was removed
        {last / "gone.qaw", true, docs},         // ... or its file
        {"Last used", true, docs},               // a relative name is the current folder's: not taken
        {"", false, home},                       // no documents folder: home
    };
    for (const TCase& c : cases) {
        // The documents folder is made or removed for each case, because the choice depends on
        // what exists on disk at that moment.
        if (c.DocsExist)
            fs::create_directories(docs);
        else
            fs::remove_all(docs);
        EXPECT_EQ(FileDialogStartFolder(c.Last), c.Expected) << c.Last;
    }
    // The program must step out of the folder before the tree that contains it is deleted below.
    fs::current_path(cwd, ec);
    setenv("HOME", savedHome.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", savedDocs.c_str(), 1);
    fs::remove_all(home / "dialog");
}

TEST(SpecialFolders, TempFolderSetting) {
    const std::string system = GetSystemTempFolder();
    EXPECT_EQ(system.back(), '/');
    // An empty setting means the system folder, and so does a folder that does not exist.
    SetCustomTempFolder("");
    EXPECT_EQ(GetTempFolder(), system);
    SetCustomTempFolder((test::TempHome() / "no-such-folder").string());
    EXPECT_EQ(GetTempFolder(), system);
    const fs::path mine = Fresh("mytemp");
    SetCustomTempFolder(mine.string());
    EXPECT_EQ(GetTempFolder(), mine.string() + "/");
    // The setting is global, so it is cleared for the tests that follow.
    SetCustomTempFolder("");
}

// ---- archives ----

TEST(ZipFolder, WritesTopLevelMatchesUnderTheRootName) {
    const fs::path dir = Fresh("zip");
    Put(dir / "Settings" / "Colors.cfg", "[Main]\nA=1\n");
    Put(dir / "Settings" / "Brush.cfg", std::string(50000, 'b'));
    Put(dir / "Settings" / "notes.txt", "n");
    Put(dir / "Settings" / "Sub" / "Deep.cfg", "d");
    Put(dir / "out.qpt", "old archive");
    // The archive already exists and is replaced, not extended. Sub/Deep.cfg matches the mask but
    // lies one level down, so it is left out.
    ZipFolder(dir / "out.qpt", dir / "Settings", "*.cfg", "Settings");
    EXPECT_EQ(ZipNames(dir / "out.qpt"),
              (std::vector<std::string>{"Settings/Brush.cfg", "Settings/Colors.cfg"}));

    ZipFolder(dir / "flat.zip", dir / "Settings", "*", "", TZipNameEncoding::zeUTF8,
              TZipCompression::zcStored);
    EXPECT_EQ(ZipNames(dir / "flat.zip"), (std::vector<std::string>{"Brush.cfg", "Colors.cfg", "notes.txt"}));

    // No match still gives a readable archive with no entries, not an error.
    ZipFolder(dir / "empty.zip", dir / "Settings", "*.none", "Settings");
    EXPECT_EQ(ZipNames(dir / "empty.zip"), std::vector<std::string>{});
    // The three files are out.qpt, flat.zip and empty.zip.
    EXPECT_EQ(CountFiles(dir, false), 3); // no temporaries beside the archives
}

TEST(ZipFolder, FailureKeepsTheOldArchiveAndUnsafeRootsAreRefused) {
    const fs::path dir = Fresh("zipfail");
    Put(dir / "src" / "big.raw", std::string(200000, '\x7f') + "noise");
    Put(dir / "keep.zip", "old archive");
    // The file is stored uncompressed on purpose: 200000 equal bytes would shrink to far less than
    // 4096 and the write would not fail.
    WithFileSizeLimit(4096, [&] {
        EXPECT_THROW(ZipFolder(dir / "keep.zip", dir / "src", "*", "Root", TZipNameEncoding::zeDefault,
                               TZipCompression::zcStored),
                     EFileError);
    });
    EXPECT_EQ(Get(dir / "keep.zip"), "old archive");
    EXPECT_EQ(CountFiles(dir, false), 1);

    // The root name becomes the start of the entry names, so it has to stay inside the folder
    // where the archive is unpacked: no parent steps, no leading slash, no drive letter.
    for (const char* root : {"../up", "/abs", "a/../../b", "C:\\x"})
        EXPECT_THROW(ZipFolder(dir / "keep.zip", dir / "src", "*", root), EFileError) << root;
    EXPECT_EQ(Get(dir / "keep.zip"), "old archive");
    // The folder for the archive is not created on demand.
    EXPECT_THROW(ZipFolder(dir / "no" / "folder.zip", dir / "src", "*", "R"), EFileError);
}

// ---- shell ----

TEST(Shell, OpenersGetSafeArguments) {
    std::vector<std::vector<std::vector<std::string>>> calls;
    // The replacement records the argument lists instead of starting programs. One call may hold
    // several attempts, which are kept in their order.
    const TShellRunner previous = SetShellRunner([&](const auto& attempts) { calls.push_back(attempts); });
    ShellOpenFile("/home/u/My Art.qaw");
    OpenURL("https://example.org/a?b=c");
    // xdg-open would read a name that starts with a dash as an option, so "./" is put in front.
    OpenFolder("-rf");
    ShowInExplorer("/home/u/pics/a,b #1.png", false);
    ShowInExplorer("/home/u/pics/a,b #1.png", true);
    // Restored before the checks, because a failed ASSERT leaves the test while the runner still
    // refers to the local list.
    SetShellRunner(previous);

    using Args = std::vector<std::string>;
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], std::vector<Args>{Args({"xdg-open", "/home/u/My Art.qaw"})});
    EXPECT_EQ(calls[1], std::vector<Args>{Args({"xdg-open", "https://example.org/a?b=c"})});
    EXPECT_EQ(calls[2], std::vector<Args>{Args({"xdg-open", "./-rf"})});
    EXPECT_EQ(calls[3], std::vector<Args>{Args({"xdg-open", "/home/u/pics/"})});
    // Selecting the file needs a file manager reached over D-Bus, so that is tried first; opening
    // the containing folder is the second attempt.
    ASSERT_EQ(calls[4].size(), 2u);
    EXPECT_EQ(calls[4][0].front(), "dbus-send");
    // dbus-send splits an array argument at commas, so the comma in the name must be escaped as
    // %2C. The # becomes %23, as it would otherwise begin a fragment of the address.
    EXPECT_EQ(calls[4][0][7], "array:string:file:///home/u/pics/a%2Cb%20%231.png");
    EXPECT_EQ(calls[4][1], Args({"xdg-open", "/home/u/pics/"}));
}
