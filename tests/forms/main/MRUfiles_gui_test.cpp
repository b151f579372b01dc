// The recent-files list: adding, limits, removing and renaming, the menu after its anchor, the INI
// section and the UTF-16 text file.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "MRUfiles.h"
#include "QtTestApp.h"
#include "uArtworkFiles.h"
#include "uCommon.h"
#include "uIniFileIO.h"
#include "uUsageLog.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

class MRUFiles_ : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        Dir = fs::temp_directory_path() /
              ("lw_mru_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
    QString Path(const char* Name) const { return QString::fromStdString((Dir / Name).string()); }
    static void AddAll(TMRUFiles& M, int From, int To) {
        for (int i = From; i <= To; ++i)
            M.Add(QString("/a/f%1.qaw").arg(i));
    }
    fs::path Dir;
};

TEST_F(MRUFiles_, AddKeepsNewestFirstWithoutCaseDuplicatesWithinTheLimit) {
    TMRUFiles m;
    EXPECT_EQ(m.MaxEntries(), 9);
    m.Add("/a/One.qaw");
    m.Add("/a/two.qaw");
    m.Add("/A/ONE.QAW");
    EXPECT_EQ(m.Files(), QStringList({"/A/ONE.QAW", "/a/two.qaw"}));
    m.Add("");
    EXPECT_EQ(m.Files().size(), 2);

    TMRUFiles n;
    AddAll(n, 1, 10);
    ASSERT_EQ(n.Files().size(), 9);
    EXPECT_EQ(n.Files().front(), "/a/f10.qaw");
    EXPECT_EQ(n.Files().back(), "/a/f2.qaw");
    n.SetMaxEntries(3);
    EXPECT_EQ(n.Files(), QStringList({"/a/f10.qaw", "/a/f9.qaw", "/a/f8.qaw"}));
    n.SetMaxEntries(0); // at least one entry is kept
    EXPECT_EQ(n.MaxEntries(), 1);
    EXPECT_EQ(n.Files(), QStringList({"/a/f10.qaw"}));
    n.Add("/b.qaw");
    EXPECT_EQ(n.Files(), QStringList({"/b.qaw"}));
}

TEST_F(MRUFiles_, RemoveAndRename) {
    TMRUFiles m;
    AddAll(m, 1, 3); // f3 f2 f1
    struct {
        const char* Old;
        const char* New;
        QStringList After;
    } cases[] = {
        {"/a/f2.qaw", "/a/f2.qaw", {"/a/f3.qaw", "/a/f2.qaw", "/a/f1.qaw"}},  // equal: nothing
        {"/a/none.qaw", "/a/x.qaw", {"/a/f3.qaw", "/a/f2.qaw", "/a/f1.qaw"}}, // not listed: nothing
        {"/A/F2.qaw", "/a/g2.qaw", {"/a/f3.qaw", "/a/g2.qaw", "/a/f1.qaw"}},  // in place
        {"", "/a/new.qaw", {"/a/new.qaw", "/a/f3.qaw", "/a/g2.qaw", "/a/f1.qaw"}},
        {"/a/f3.qaw", "", {"/a/new.qaw", "/a/g2.qaw", "/a/f1.qaw"}},
    };
    for (const auto& c : cases) {
        m.Rename(c.Old, c.New);
        EXPECT_EQ(m.Files(), c.After) << c.Old << " -> " << c.New;
    }
    m.Remove("/A/G2.QAW");
    m.Remove("/a/none.qaw");
    m.Remove("");
    EXPECT_EQ(m.Files(), QStringList({"/a/new.qaw", "/a/f1.qaw"}));
}

TEST_F(MRUFiles_, MenuEntriesFollowTheAnchorNumberedWithEscapedAmpersands) {
    QMenu menu;
    QAction* before = menu.addAction("Open...");
    QAction* anchor = menu.addAction("Recent");
    QAction* after = menu.addAction("Exit");
    TMRUFiles m;
    m.SetMaxEntries(12);
    std::vector<int> announced;
    m.OnMenuItem = [&](TMRUFiles&, int i, QAction*) { announced.push_back(i); };
    m.SetMenuItem(anchor);
    EXPECT_EQ(menu.actions().size(), 3); // an empty list adds nothing
    AddAll(m, 1, 11);
    m.Add("/x/Tom & Jerry&.qaw");
    const QList<QAction*> a = menu.actions();
    ASSERT_EQ(a.size(), 3 + 1 + 12);
    EXPECT_EQ(a[0], before);
    EXPECT_EQ(a[1], anchor);
    EXPECT_TRUE(a[2]->isSeparator());
    EXPECT_EQ(a.back(), after);
    EXPECT_EQ(m.MenuItemCount(), 13);
    EXPECT_EQ(a[3]->text(), "&1 /x/Tom && Jerry&&.qaw");
    EXPECT_EQ(a[4]->text(), "&2 /a/f11.qaw");
    EXPECT_EQ(a[12]->text(), "&10 /a/f3.qaw");
    EXPECT_EQ(a[13]->text(), "  /a/f2.qaw");
    EXPECT_EQ(a[14]->text(), "  /a/f1.qaw");
    EXPECT_EQ(a[3]->statusTip(), "Opens /x/Tom & Jerry&.qaw");
    EXPECT_EQ(announced.size() >= 12, true);

    QString clicked;
    m.OnClick = [&](TMRUFiles&, const QString& f) { clicked = f; };
    a[4]->trigger();
    EXPECT_EQ(clicked, "/a/f11.qaw");

    m.SetNumbered(false);
    m.SetFullPath(false);
    EXPECT_EQ(menu.actions()[3]->text(), "Tom && Jerry&&.qaw");
    m.Clear();
    EXPECT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(m.MenuItemCount(), 0);

    // A new anchor takes the items with it.
    QMenu other;
    QAction* anchor2 = other.addAction("Files");
    m.Add("/z.qaw");
    m.SetMenuItem(anchor2);
    EXPECT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(other.actions().size(), 3);
}

TEST_F(MRUFiles_, IniSectionRoundTripsAndLoadingStopsAtTheFirstGap) {
    TMRUFiles m;
    AddAll(m, 1, 3);
    ASSERT_TRUE(m.SaveToIni(Path("mru.ini"), "MRU"));
    TMRUFiles back;
    back.LoadFromIni(Path("mru.ini"), "MRU");
    EXPECT_EQ(back.Files(), m.Files());

    std::ofstream(Dir / "gap.ini") << "[MRU]\nFile1=/a.qaw\nFile3=/c.qaw\n[Other]\nFile2=/b.qaw\n";
    back.LoadFromIni(Path("gap.ini"), "MRU");
    EXPECT_EQ(back.Files(), QStringList({"/a.qaw"}));
    std::ofstream(Dir / "dup.ini") << "[MRU]\nFile1=/a.qaw\nFile2=/A.QAW\nFile3=/c.qaw\n";
    back.LoadFromIni(Path("dup.ini"), "MRU");
    EXPECT_EQ(back.Files(), QStringList({"/a.qaw", "/c.qaw"}));
    back.LoadFromIni(Path("missing.ini"), "MRU");
    EXPECT_TRUE(back.Files().isEmpty());
}

TEST_F(MRUFiles_, TextFileIsUtf16WithBomAndRoundTripsByteForByte) {
    TMRUFiles m;
    m.Add("/b/Bild ä.qaw");
    m.Add("/a/𝄞 & co.qaw");
    m.SaveToFile(Path("RecentFiles.txt"));
    auto bytes = ReadFileBytes(Dir / "RecentFiles.txt");
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->size(), 2u);
    EXPECT_EQ((*bytes)[0], '\xFF');
    EXPECT_EQ((*bytes)[1], '\xFE');

    TMRUFiles back;
    back.Add("/kept.qaw");
    back.LoadFromFile(Path("missing.txt"));
    EXPECT_EQ(back.Files(), QStringList({"/kept.qaw"}));
    back.LoadFromFile(Path("RecentFiles.txt"));
    EXPECT_EQ(back.Files(), m.Files());
    back.SaveToFile(Path("again.txt"));
    EXPECT_EQ(ReadFileBytes(Dir / "again.txt"), bytes);

    // Other encodings are read too.
    std::ofstream(Dir / "utf8.txt", std::ios::binary) << "\xEF\xBB\xBF/u/\xC3\xA4.qaw\r\n/v.qaw\r\n";
    back.LoadFromFile(Path("utf8.txt"));
    EXPECT_EQ(back.Files(), QStringList({"/u/ä.qaw", "/v.qaw"}));
}

TEST_F(MRUFiles_, FailedSaveGoesToTheHandlerAndKeepsTheOldFile) {
    TMRUFiles m;
    m.Add("/a.qaw");
    QString error;
    m.OnSavingException = [&](const QString& e) { error = e; };
    m.SaveToFile(Path("no/such/folder/RecentFiles.txt"));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    fs::create_directory(Dir / "ro");
    m.SaveToFile(Path("ro/RecentFiles.txt"));
    const auto before = ReadFileBytes(Dir / "ro" / "RecentFiles.txt");
    fs::permissions(Dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    m.Add("/b.qaw");
    m.SaveToFile(Path("ro/RecentFiles.txt"));
    fs::permissions(Dir / "ro", fs::perms::owner_all);
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadFileBytes(Dir / "ro" / "RecentFiles.txt"), before);
    }
}

// The program's one list, as a user meets it after a restart: it lives in the user configuration
// folder (an earlier version's copy in the data folder is taken over), every entry names an artwork
// by its path without extension, and what names no artwork any more is dropped with a line in the
// usage log. Each row starts from what a list of today's faults held.
TEST_F(MRUFiles_, TheProgramsListKeepsArtworksOnlyAndTellsWhatItDropped) {
    const std::string savedConfig = GlobalPaths.INIFileCustomPath;
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const std::string savedDataText = savedData ? savedData : "";
    ::setenv("XDG_DATA_HOME", (Dir / "data").c_str(), 1);
    GlobalPaths.INIFileCustomPath = (Dir / "Config").string() + "/";
    TModUserData usage(Dir / "Usage.log");
    TModUserData* savedUsage = ModUserData;
    ModUserData = &usage;
    struct TRestore {
        std::function<void()> F;
        ~TRestore() { F(); }
    } restore{[&] {
        FreeMRUList();
        ModUserData = savedUsage;
        GlobalPaths.INIFileCustomPath = savedConfig;
        if (savedData)
            ::setenv("XDG_DATA_HOME", savedDataText.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }};
    EXPECT_EQ(RecentFilesPath(), Path("Config/RecentFiles.txt"));

    const fs::path art = Dir / "art";
    fs::create_directories(art / "folder form");
    for (const char* name : {"one.qaw", "two.qaw", "Three.qaw"})
        std::ofstream(art / name) << "x";
    const std::string a = (art / "one").string(), b = (art / "two").string(), c = (art / "Three").string(),
                      folder = (art / "folder form").string();
    struct TRow {
        std::string Line;   // as the file holds it
        std::string Kept;   // the entry it gives ("" when dropped)
        std::string Logged; // the usage-log line's start ("" when nothing is told)
    };
    const TRow rows[] = {
        {a, a, ""},                                            // an artwork: kept as it stands
        {b + ".qaw", b, ""},                                   // an older spelling: without extension
        {c + "_preview.jpg", c, ""},                           // its preview names it too
        {folder, folder, ""},                                  // a package folder
        {(art / "gone").string(), "", "Removing MRU entry: "}, // deleted since
        {a + ".qaw", "", "Removing duplicate MRU entry: "},    // the same artwork again
        {(art / "ONE").string(), "", "Removing MRU entry: "},  // another spelling, no such file
        {"relative/path", "", "Removing damaged MRU entry: "}, // no full path
        {std::string("/art/\x01\x02"
                     "bin"),
         "", "Removing damaged MRU entry: "}, // control characters
        {"", "", ""},                         // a blank line
    };
    std::string text;
    for (const TRow& r : rows)
        text += r.Line + "\n";
    // A line a crash left half written (a zero byte in it).
    text += std::string("/art/\0x\n", 8);
    fs::create_directories(Dir / "data" / "Lumiwash" / "Lumiwash x64");
    std::ofstream(Dir / "data" / "Lumiwash" / "Lumiwash x64" / "RecentFiles.txt", std::ios::binary) << text;

    TMRUFiles* list = CreateMRUList(); // takes over the data folder's list
    ASSERT_NE(list, nullptr);
    QStringList expected;
    for (const TRow& r : rows)
        if (!r.Kept.empty()) expected << QString::fromStdString(r.Kept);
    EXPECT_EQ(list->Files(), expected);
    const std::vector<std::string>& log = usage.UsageLog.FMessageLog;
    for (const TRow& r : rows) {
        if (r.Logged.empty()) continue;
        const bool found = std::any_of(log.begin(), log.end(), [&](const std::string& l) {
            return l.rfind(r.Logged, 0) == 0 && (r.Logged.find("damaged") != std::string::npos ||
                                                 l.find(ArtworkPathSansExt(r.Line)) != std::string::npos);
        });
        EXPECT_TRUE(found) << r.Logged << r.Line;
    }
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("Removing damaged", 0) == 0; }),
              3);
    // The cleaned list is written where the program keeps it.
    ASSERT_TRUE(fs::exists(Dir / "Config" / "RecentFiles.txt"));

    // An opened or saved artwork goes to the top (any of its names), saved at once; an artwork
    // deleted meanwhile goes at the next pruning.
    AddMRU(QString::fromStdString(folder + "/"));
    AddMRU(QString::fromStdString(c + ".qaw"));
    EXPECT_EQ(list->Files().first(), QString::fromStdString(c));
    EXPECT_EQ(list->Files().size(), expected.size());
    fs::remove(art / "two.qaw");
    EXPECT_EQ(PruneMRUList(), 1);
    FreeMRUList();
    EXPECT_EQ(MRUList(), nullptr);
    EXPECT_EQ(
        CreateMRUList()->Files(),
        QStringList({QString::fromStdString(c), QString::fromStdString(folder), QString::fromStdString(a)}));
    EXPECT_EQ(GetArtworkPreviewFilename(QString::fromStdString(a)),
              QString::fromStdString(a + "_preview.png"));
    std::ofstream(art / "one_preview.jpg") << "x";
    EXPECT_EQ(GetArtworkPreviewFilename(QString::fromStdString(a)),
              QString::fromStdString(a + "_preview.jpg"));
}

} // namespace
} // namespace lw
