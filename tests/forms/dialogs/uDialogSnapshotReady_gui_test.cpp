// The snapshot-ready box: the time line's forms, Close as the default button, the beep of a long job
// (twice through the seconds form), the size line only for a file that exists, a folder without the
// "File" button, and what the two open buttons hand to the desktop.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "QtTestApp.h"
#include "uDialogSnapshotReady.h"
#include "uUtilsFiles.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

class SnapshotReady : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        Dir = fs::temp_directory_path() / ("lw_ready_" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        TDialogSnapshotReady::Beep = [this] { ++Beeps; };
        // The box comes up and is looked at; the test answers it.
        TDialogSnapshotReady::RunModal = [this](TDialogSnapshotReady& d) {
            Seen.Time = d.Label_TimeTaken->isHidden() ? "" : d.Label_TimeTaken->text().toStdString();
            Seen.Size = d.Label_FileSize->isHidden() ? "" : d.Label_FileSize->text().toStdString();
            Seen.Message = d.Label_Message->text().toStdString();
            Seen.FileButton = !d.Button_File->isHidden();
            Seen.Default =
                d.Button_Close->isDefault() && !d.Button_File->isDefault() && !d.Button_Folder->isDefault();
            Seen.Caption = d.Caption().toStdString();
            if (Click) Click->click();
            Click = nullptr;
            return 0;
        };
        Previous = SetShellRunner([this](const std::vector<std::vector<std::string>>& attempts) {
            Shell.push_back(attempts.empty() ? std::vector<std::string>{} : attempts.front());
        });
    }
    void TearDown() override {
        TDialogSnapshotReady::Beep = nullptr;
        TDialogSnapshotReady::RunModal = nullptr;
        SetShellRunner(Previous);
        fs::remove_all(Dir);
    }
    struct {
        std::string Time, Size, Message, Caption;
        bool FileButton = false;
        bool Default = false; // Close, and neither open button, answers Return
    } Seen;
    fs::path Dir;
    int Beeps = 0;
    QPushButton* Click = nullptr;
    std::vector<std::vector<std::string>> Shell;
    TShellRunner Previous;
};

TEST_F(SnapshotReady, TimeForms) {
    struct Case {
        double Seconds;
        const char* Text;
    } cases[] = {{0, "Time taken: 0 s"},
                 {7.4, "Time taken: 7 s"},
                 {59.9, "Time taken: 59 s"},
                 {687, "Time taken: 11 min 27 s"},
                 {3600, "Time taken: 1 h 00 min 00 s"},
                 {3725, "Time taken: 1 h 02 min 05 s"}};
    for (const Case& c : cases)
        EXPECT_EQ(ElapsedTimeText(c.Seconds / 86400.0), c.Text) << c.Seconds;
    TDialogSnapshotReady d;
    d.ShowModalWith("Snapshot", (Dir / "x.png").string(), true, 125 / 86400.0);
    EXPECT_EQ(Seen.Time, "Time taken: 2 min 05 s");
    EXPECT_EQ(Seen.Caption, "Task completed");
    EXPECT_EQ(Seen.Message, "Snapshot is now ready. Would you like to open it?");
    d.ShowModalWith("Video", (Dir / "x.png").string(), true, std::string());
    EXPECT_EQ(Seen.Time, "") << "no time given: no time line";
}

TEST_F(SnapshotReady, LongJobsBeep) {
    struct Case {
        int Seconds;
        int BeepsSec;       // through ShowModalWithSec (both forms beep)
        int BeepsDuration;  // through the duration form alone
    } cases[] = {{5, 0, 0}, {6, 2, 1}, {60, 2, 1}, {3600, 2, 1}};
    for (const Case& c : cases) {
        TDialogSnapshotReady d;
        Beeps = 0;
        d.ShowModalWithSec("Snapshot", "", true, c.Seconds);
        EXPECT_EQ(Beeps, c.BeepsSec) << c.Seconds << " s";
        Beeps = 0;
        d.ShowModalWith("Snapshot", "", true, c.Seconds / 86400.0);
        EXPECT_EQ(Beeps, c.BeepsDuration) << c.Seconds << " s";
    }
}

TEST_F(SnapshotReady, FileFolderAndMissingFile) {
    const fs::path file = Dir / "snap.png";
    std::ofstream(file) << std::string(3000, 'x');
    {
        TDialogSnapshotReady d;
        Click = d.Button_File;
        d.ShowModalWithSec("Snapshot", file.string(), true, 1);
        EXPECT_EQ(Seen.Size, "File size: 3 KB");
        EXPECT_TRUE(Seen.FileButton);
        EXPECT_TRUE(Seen.Default) << "Return must not open the picture in another program";
        EXPECT_FALSE(d.UseFolder);
        EXPECT_EQ(d.Folder, Dir.string());
        ASSERT_EQ(Shell.size(), 1u);
        EXPECT_EQ(Shell.back().back(), file.string()) << "File opens the picture";
    }
    {
        // A batch run names its folder: no size, no "File", and Folder opens the folder itself.
        TDialogSnapshotReady d;
        Click = d.Button_Folder;
        d.ShowModalWithSec("Snapshot", Dir.string(), false, 1);
        EXPECT_EQ(Seen.Size, "");
        EXPECT_FALSE(Seen.FileButton);
        EXPECT_TRUE(Seen.Default);
        EXPECT_TRUE(d.UseFolder);
        ASSERT_EQ(Shell.size(), 2u);
        EXPECT_NE(Shell.back().back().find(Dir.filename().string()), std::string::npos);
    }
    {
        // Deleted before the box shows: no size line.
        fs::remove(file);
        TDialogSnapshotReady d;
        d.ShowModalWithSec("Snapshot", file.string(), true, 1);
        EXPECT_EQ(Seen.Size, "");
    }
}

} // namespace
} // namespace lw
