// The recent-files list: adding, limits, removing and renaming, the menu after its anchor, the INI
// section and the UTF-16 text file.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "MRUfiles.h"
#include "QtTestApp.h"
#include "uIniFileIO.h"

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

TEST_F(MRUFiles_, TheProgramsListLivesInTheUserDataFolder) {
    EXPECT_TRUE(RecentFilesPath().endsWith("/RecentFiles.txt"));
    TMRUFiles* list = CreateMRUList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->MaxEntries(), 9);
    list->Clear();
    list->Add("/art/one.qaw");
    FreeMRUList();
    EXPECT_EQ(MRUList(), nullptr);
    EXPECT_EQ(CreateMRUList()->Files(), QStringList({"/art/one.qaw"}));
    MRUList()->Clear();
    FreeMRUList();
}

} // namespace
} // namespace lw
