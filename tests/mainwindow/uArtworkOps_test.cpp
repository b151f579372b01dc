// The last-used record's file ("Files.cfg": key order, defaults, a file that is missing) and the
// numbered names a save proposes when the name is taken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "uArtworkOps.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// A folder of its own for a test. The process id keeps parallel runs apart, and the constructor
// clears what an aborted run with the same id may have left. Two objects in one process would
// share the path, so only one may live at a time.
struct TempDir {
    fs::path Path = fs::temp_directory_path() / ("lw_artops_" + std::to_string(::getpid()));
    TempDir() {
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempDir() { fs::remove_all(Path); }
};

TEST(LastUsed, FilesCfgKeepsItsKeyOrderAndMissingKeysTakeTheirDefaults) {
    TempDir d;
    TLastUsed u;
    // The umlaut checks that text outside ASCII survives writing and reading.
    u.LastArtworkPath = "/home/ü/art";
    u.LastArtworkFile = "/home/ü/art/a.qaw";
    u.SnapshotFormat = 3;
    ASSERT_TRUE(u.SaveToFile(d.Path / "Files.cfg"));
    std::ifstream in(d.Path / "Files.cfg");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const char* order[] = {
        "[Main]",           "LastOverlayPath=", "LastUnderlayPath=", "LastArtworkPath=", "LastSnapshotPath=",
        "LastArtworkFile=", "LastOverlayFile=", "LastUnderlayFile=", "LastStrokeFile=",  "SnapshotFormat=3"};
    size_t at = 0;
    for (const char* key : order) {
        // Each search begins where the previous key was found, so a key written too early is not
        // found again and the test fails, naming that key.
        const size_t found = s.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order in\n" << s;
        at = found;
    }
    TLastUsed back;
    back.LoadFromFile(d.Path / "Files.cfg");
    EXPECT_EQ(back.LastArtworkPath, u.LastArtworkPath);
    EXPECT_EQ(back.LastArtworkFile, u.LastArtworkFile);
    EXPECT_EQ(back.SnapshotFormat, 3);

    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is loaded.
    std::ofstream(d.Path / "partial.cfg") << "[Main]\nLastStrokeFile=/x.qst\n";
    TLastUsed partial;
    partial.LastArtworkPath = "kept?";
    partial.LoadFromFile(d.Path / "partial.cfg");
    EXPECT_EQ(partial.LastStrokeFile, "/x.qst");
    // The file exists but lacks this key, so the default replaces the value set before. A file
    // that is missing altogether, as below, leaves the record untouched.
    EXPECT_EQ(partial.LastArtworkPath, "");
    EXPECT_EQ(partial.SnapshotFormat, 0);
    TLastUsed missing;
    missing.LastArtworkPath = "stays";
    missing.LoadFromFile(d.Path / "none.cfg");
    EXPECT_EQ(missing.LastArtworkPath, "stays");
}

TEST(ArtworkNames, ATakenNameStepsToTheNextFreeNumber) {
    TempDir d;
    const fs::path a = d.Path / "a.qaw";
    // Nothing has that name yet, so it comes back unchanged.
    EXPECT_EQ(MakeUniqueNumberedFileName(a), a);
    std::ofstream(a) << "x";
    EXPECT_EQ(MakeUniqueNumberedFileName(a), d.Path / "a_01.qaw");
    std::ofstream(d.Path / "a_01.qaw") << "x";
    fs::create_directory(d.Path / "a_02"); // a package folder takes the name too
    // 01 is taken by a file and 02 by a folder without an extension, so 03 is the first free
    // number.
    EXPECT_EQ(MakeUniqueNumberedFileName(a), d.Path / "a_03.qaw");
    std::ofstream(d.Path / "b_07.qaw") << "x";
    // A name that already ends in a number is counted on from there: b_07 gives b_08, not b_07_01.
    EXPECT_EQ(MakeUniqueNumberedFileName(d.Path / "b_07.qaw"), d.Path / "b_08.qaw");
    // No preview file was written; the preview's name counts because its artwork a.qaw is there.
    EXPECT_TRUE(ArtworkFileExists((d.Path / "a_preview.jpg").string()));
    EXPECT_TRUE(ArtworkFileExists((d.Path / "a_02").string()));
    EXPECT_FALSE(ArtworkFileExists((d.Path / "c.qaw").string()));
    // The artworks alone first (no preview listed beside its artwork), the previews a choice of their own.
    EXPECT_EQ(GetArtworkFileFilter(),
              "Lumiwash Artwork files (*.qaw)|*.qaw|Artwork previews (*_preview.jpg; *_preview.png)|"
              "*_preview.jpg;*_preview.png");
    // With false the preview entry is left out and the artworks remain the only choice.
    EXPECT_EQ(GetArtworkFileFilter(false), "Lumiwash Artwork files (*.qaw)|*.qaw");
}

} // namespace
} // namespace lw

namespace lw {
namespace {

TEST(ArtworkNames, PackingProgressGoesIntoTheCaptionInWholePercent) {
    EXPECT_NE(PackingProgressText(1, 3).find("33%"), std::string::npos);
    // Rounded to the nearest percent: 2 of 3 is 66.7 and shows as 67, where cutting off would give
    // 66.
    EXPECT_NE(PackingProgressText(2, 3).find("67%"), std::string::npos);
    EXPECT_EQ(PackingProgressText(2, 3), "File packing in background 67%");
    EXPECT_EQ(PackingProgressText(5, 0), ""); // no total yet: nothing to show
}

TEST(ArtworkNames, TheCommandLineLosesTheProgramsOwnSwitchesOnly) {
    using V = std::vector<std::string>;
    EXPECT_EQ(FileParams(V{"debug", "a.qaw"}), V{"a.qaw"});
    // Switches are dropped from the front up to the first word that is none; "-c" ends that, so it
    // and its value stay. The extra parentheses keep the macro from splitting the list at its
    // comma.
    EXPECT_EQ(FileParams(V{"debug", "comp", "-c", "FF8000"}), (V{"-c", "FF8000"}));
    EXPECT_EQ(FileParams(V{"a.qaw", "debug"}), (V{"a.qaw", "debug"})) << "\"debug\" is a switch only first";
    // Several switches in a row all go, and one written with a slash counts as well.
    EXPECT_EQ(FileParams(V{"TestSave", "bench", "/comp", "b.qaw"}), V{"b.qaw"});
}

// Several artworks on the command line (a desktop's "open with" of a selection): the notice names the
// one opened, the others and the names that are no artwork, by their file names.
TEST(ArtworkNames, TheNoticeOfSeveralArtworksNamesTheOpenedTheOthersAndTheMissing) {
    using V = std::vector<std::string>;
    // Shown lists pieces that must occur in the notice, NotShown pieces that must not. The folder
    // names in the second row's NotShown prove that only file names are printed, and "Opened" in
    // the last row that an empty Opened leaves its sentence out.
    const struct {
        const char* Case;
        std::string Opened;
        V Others, Missing;
        V Shown, NotShown;
    } cases[] = {
        {"two", "/p/a.qaw", {"/p/b.qaw"}, {}, {"Opened: a.qaw.", "not opened: b.qaw."}, {"Not found"}},
        {"three and a missing one", "/p/a.qaw", {"/p/b.qaw", "/q/c.qaw"}, {"/gone/x.qaw"},
         {"Opened: a.qaw.", "not opened: b.qaw, c.qaw.", "Not found or not an artwork: x.qaw."}, {"/p/", "/gone/"}},
        {"none there", "", {}, {"/gone/x.qaw", "/gone/y.qaw"}, {"Not found or not an artwork: x.qaw, y.qaw."},
         {"Opened"}},
    };
    for (const auto& c : cases) {
        const std::string text = ParamsNoticeText(c.Opened, c.Others, c.Missing);
        for (const std::string& s : c.Shown)
            EXPECT_NE(text.find(s), std::string::npos) << c.Case << ": " << text;
        for (const std::string& s : c.NotShown)
            EXPECT_EQ(text.find(s), std::string::npos) << c.Case << ": " << text;
    }
}

} // namespace
} // namespace lw
