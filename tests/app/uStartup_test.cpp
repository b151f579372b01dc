// Moving the older layout into the per-user data folder, killed after every single move: the next
// start finds the staging folder and finishes, and every file arrives with its content.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "TestSupport.h"
#include "uCommon.h"
#include "uStartup.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

using TTree = std::map<std::string, std::string>; // relative path -> content

// The older layout: everything directly in the product folder.
const TTree kOldLayout = {
    {"Usage.log", "[Main]\nSessionCount=7\n"},
    {"Config/L.cfg", "[FormSettings]\nUILanguage=3\n"},
    {"Config/Presets/Brush.cfg", "brush presets"},
    {"Artwork.qaw", std::string(70000, 'a')},
    {".hidden", "h"},
};

TTree ReadTree(const fs::path& root) {
    TTree tree;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return tree;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        tree[fs::relative(e.path(), root).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return tree;
}

// A fresh local application-data folder holding the older layout.
fs::path FreshOldLayout(const std::string& name) {
    const fs::path data = test::TempHome() / "migrate" / name;
    fs::remove_all(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    for (auto& [rel, content] : kOldLayout) {
        const fs::path p = data / "Lumiwash" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    return data;
}

// Runs the move in a child process that dies (no clean-up of any kind) after `killAfter` moves;
// returns how many moves the child made.
int MoveAndDie(int killAfter) {
    const pid_t pid = fork();
    if (pid == 0) {
        int moves = 0;
        detail::OnMigrationStep = [&](const fs::path&) {
            if (++moves == killAfter) _exit(100 + moves);
        };
        MigrateUserDataIfNeeded();
        _exit(100 + moves);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) - 100 : -1;
}

} // namespace

TEST(Migration, KilledAfterAnyMoveTheNextStartFinishesWithoutLoss) {
    // An uninterrupted move first: it tells how many moves there are.
    fs::path data = FreshOldLayout("whole");
    const int moves = MoveAndDie(-1);
    ASSERT_GT(moves, 2);
    EXPECT_EQ(ReadTree(data / "Lumiwash" / "Lumiwash x64"), kOldLayout);
    EXPECT_FALSE(fs::exists(data / "Lumiwash.migrating"));
    EXPECT_FALSE(ResumeUserDataMigration());

    for (int kill = 1; kill < moves; ++kill) {
        SCOPED_TRACE("killed after move " + std::to_string(kill));
        data = FreshOldLayout("kill-" + std::to_string(kill));
        ASSERT_EQ(MoveAndDie(kill), kill);
        // Nothing was lost even now: every file is in the product, staging or per-user folder.
        TTree now = ReadTree(data / "Lumiwash.migrating");
        for (auto& [rel, content] : ReadTree(data / "Lumiwash"))
            now[rel.rfind("Lumiwash x64/", 0) == 0 ? rel.substr(13) : rel] = content;
        now.erase(kMigrationMarkerName);
        EXPECT_EQ(now, kOldLayout);

        // The next start: the usage log may already have left the product folder, so the staging
        // folder alone must lead to the finish.
        EXPECT_TRUE(ResumeUserDataMigration());
        MigrateUserDataIfNeeded();
        EXPECT_EQ(ReadTree(data / "Lumiwash" / "Lumiwash x64"), kOldLayout);
        EXPECT_EQ(ReadTree(data / "Lumiwash"), [] {
            TTree t;
            for (auto& [rel, content] : kOldLayout)
                t["Lumiwash x64/" + rel] = content;
            return t;
        }());
        EXPECT_FALSE(fs::exists(data / "Lumiwash.migrating"));
    }
    setenv("XDG_DATA_HOME", (test::TempHome() / "data").c_str(), 1);
}

// Something of the staging folder's name that this program did not make is left alone: the move
// stops with an error naming it, and nothing moves.
TEST(Migration, AForeignFolderInTheStagingPlaceStopsTheMove) {
    const fs::path data = FreshOldLayout("foreign");
    fs::create_directories(data / "Lumiwash.migrating");
    std::ofstream(data / "Lumiwash.migrating" / "mine.txt") << "someone else's";
    EXPECT_FALSE(ResumeUserDataMigration());
    try {
        MigrateUserDataIfNeeded();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find((data / "Lumiwash.migrating").string()), std::string::npos);
    }
    EXPECT_EQ(ReadTree(data / "Lumiwash"), kOldLayout);
    EXPECT_EQ(ReadTree(data / "Lumiwash.migrating"), (TTree{{"mine.txt", "someone else's"}}));
    setenv("XDG_DATA_HOME", (test::TempHome() / "data").c_str(), 1);
}

// A copy of the default paper data that was cut short is completed by the next start; the paper
// folder appears only whole.
TEST(PaperData, AnInterruptedCopyIsCompletedNextTime) {
    const fs::path root = test::TempHome() / "paper";
    fs::remove_all(root);
    const TTree defaults = {{"Xuan/PaperData1.qim", std::string(5000, 'x')},
                            {"Rough/PaperData1.qim", std::string(6000, 'r')}};
    for (auto& [rel, content] : defaults) {
        fs::create_directories((root / "Default/Data/Paper" / rel).parent_path());
        std::ofstream(root / "Default/Data/Paper" / rel, std::ios::binary) << content;
    }
    // What an interrupted copy leaves: part of the files under the staging name.
    fs::create_directories(root / "Config/Data/Paper.partial/Rough");
    std::ofstream(root / "Config/Data/Paper.partial/Rough/PaperData1.qim") << "rrr";
    CopyDefaultPaperData((root / "Config/").string(), (root / "Default/").string());
    EXPECT_EQ(ReadTree(root / "Config/Data/Paper"), defaults);
    EXPECT_FALSE(fs::exists(root / "Config/Data/Paper.partial"));
    // A whole paper folder is the user's: never copied over again.
    std::ofstream(root / "Config/Data/Paper/Xuan/PaperData1.qim") << "mine";
    CopyDefaultPaperData((root / "Config/").string(), (root / "Default/").string());
    EXPECT_EQ(ReadTree(root / "Config/Data/Paper")["Xuan/PaperData1.qim"], "mine");
}
