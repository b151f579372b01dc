// The progress dialog: main bar and steps, the circular indicator, the detail line, redirect mode,
// Abort and the PNG callback, the messages, event pumping, and the taskbar mirror through a fake
// taskbar.
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>

#include "ModalHelpers.h"
#include "QtTestApp.h"
#include "uDialogProgress.h"
#include "uFileIO.h"
#include "uImageCodecs.h"
#include "TestSupport.h"
#include "uLibLoading.h"
#include "uProcessMessages.h"
#include "uProgress.h"
#include "uWin7Taskbar.h"

namespace lw {
namespace {

// Keeps just the last state, value and maximum it was given. Each field starts at -1 so that an
// expected 0 cannot pass when the dialog never called the taskbar at all.
struct TFakeTaskbar : TTaskbar {
    int State = -1, Value = -1, Max = -1;
    void SetProgressState(int S) override { State = S; }
    void SetProgress(int V, int M) override {
        Value = V;
        Max = M;
    }
};

// Puts the fake into the process-wide taskbar slot for the length of one test. The slot owns the
// fake; Taskbar is a borrowed pointer for reading what arrived, valid until TearDown empties the
// slot.
class DialogProgress_ : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        auto fake = std::make_unique<TFakeTaskbar>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr null.
        Taskbar = fake.get();
        SetSharedTaskbar(std::move(fake));
    }
    void TearDown() override { FreeTaskbar(); }
    TFakeTaskbar* Taskbar = nullptr;
};

TEST_F(DialogProgress_, MainBarFillsFractionsStepsClampAndTheTaskbarFollows) {
    TDialogProgress d;
    EXPECT_EQ(d.StepCount(), 100);
    d.ResetSteps();
    d.ShowProgress(0.5f);
    EXPECT_EQ(d.ProgressBar()->maximum(), 100);
    EXPECT_EQ(d.ProgressBar()->value(), 50);
    EXPECT_EQ(Taskbar->Value, 50);
    EXPECT_EQ(Taskbar->Max, 100);
    EXPECT_EQ(Taskbar->State, tpsNormal);

    d.ResetSteps();
    d.SetStepCount(2);
    // Three steps on a count of 2 stop at 2, on the bar and on the taskbar alike.
    d.IncrementProgress(3);
    EXPECT_EQ(d.ProgressBar()->value(), 2);
    EXPECT_EQ(Taskbar->Value, 2);
    EXPECT_EQ(Taskbar->Max, 2);
    d.IncrmentStepCount(2);
    // The count is now 2 + 2 = 4 and one step leads to 3. That shows the position itself was held
    // at 2: had the earlier overshoot been remembered as 3, this step would reach 4.
    d.IncrementProgress();
    EXPECT_EQ(d.ProgressBar()->value(), 3);
    EXPECT_EQ(d.StepCount(), 4);
    d.ShowProgress(1.5f); // clamped by the bar
    EXPECT_EQ(d.ProgressBar()->value(), 4);
}

TEST_F(DialogProgress_, CircularIndicatorShowsOnlyBetweenEmptyAndFull) {
    TDialogProgress d;
    // A child widget reports isVisible() only while its window is shown, so without this call the
    // visible cases would fail.
    d.show();
    struct {
        float X;
        bool Visible;
        int Value;
    } cases[] = {{0.5f, true, 50}, {0.f, false, 0}, {0.004f, false, 0}, {0.99f, true, 99}, {1.f, false, 100}};
    // The value is the fraction times 100, and visibility follows that whole number: 0.004 gives
    // 0.4, lands on 0 and hides the indicator like a true zero. At 1 the value still reaches 100
    // although the indicator is hidden.
    for (auto c : cases) {
        SCOPED_TRACE(c.X);
        d.ShowProgressSecondary(c.X);
        EXPECT_EQ(d.SecondaryBar()->isVisible(), c.Visible);
        EXPECT_EQ(d.SecondaryBar()->Value(), c.Value);
    }
    d.close();
}

TEST_F(DialogProgress_, DetailLineFontByLengthHiddenWhenEmpty) {
    TDialogProgress d;
    d.show();
    struct {
        int Length;
        int Point;
        bool Visible;
    } cases[] = {{80, 11, true}, {81, 10, true}, {1, 11, true}, {0, 11, false}};
    // The order of the cases matters because one dialog serves them all: 80 characters keep 11
    // points, 81 drop to 10, and a short text must then bring back 11. The empty text comes last,
    // hiding a label that was visible just before.
    for (auto c : cases) {
        SCOPED_TRACE(c.Length);
        d.SetDetailText(QString(c.Length, 'd'));
        EXPECT_EQ(d.LabelDetail()->font().pointSize(), c.Point);
        EXPECT_EQ(d.LabelDetail()->isVisible(), c.Visible);
        EXPECT_EQ(d.DetailText().size(), c.Length);
    }
    d.close();
}

TEST_F(DialogProgress_, SavingMessageKeepsTheSuffixVerbatim) {
    TDialogProgress d;
    // The suffix brings its own leading space and lands between the closing bracket and the dots.
    d.ShowMessageSaving("a.png", " (2/3)");
    EXPECT_EQ(d.MessagePanel()->text(), "Saving [a.png] (2/3)...");
    // A "%" in the suffix or the name is text, not a format.
    d.ShowMessageSaving("50%s.png", " 100%d %s");
    EXPECT_EQ(d.MessagePanel()->text(), "Saving [50%s.png] 100%d %s...");
    EXPECT_EQ(d.MainMessage(), d.MessagePanel()->text());
    d.ShowMessageLoading("/home/user/art/b.qaw");
    EXPECT_EQ(d.MessagePanel()->text(), "Loading [/home/user/art/b.qaw]...");
}

TEST_F(DialogProgress_, LongPathsLoseFoldersFirst) {
    const QFontMetrics fm(QFont("Segoe UI"));
    const QString path = "/home/user/pictures/watercolours/2026/december/a-long-artwork-name.qaw";
    // The limits are fractions of a measured width, not fixed pixel counts, because the font found
    // on the machine decides how wide the path is.
    const int full = fm.horizontalAdvance(path);
    // The limit is inclusive: a path exactly as wide as the room comes back unchanged.
    EXPECT_EQ(MinimizeFileName(path, fm, full), path);
    const QString shorter = MinimizeFileName(path, fm, full * 2 / 3);
    EXPECT_TRUE(shorter.startsWith("/.../")) << shorter.toStdString();
    EXPECT_TRUE(shorter.endsWith("/december/a-long-artwork-name.qaw")) << shorter.toStdString();
    EXPECT_LE(fm.horizontalAdvance(shorter), full * 2 / 3);
    // Forty pixels cannot hold even the file name, so only the width is checked, not which part of
    // the path survives.
    const QString tiny = MinimizeFileName(path, fm, 40);
    EXPECT_LE(fm.horizontalAdvance(tiny), 40);
}

TEST_F(DialogProgress_, RedirectModeHandsEverythingOnAndAbortSaysAborting) {
    TDialogProgress d;
    d.SetRedirectMode(true);
    d.SetCustomCaption("Auto Save");
    struct TCall {
        QString Caption, Msg, Detail;
        float Main, Second;
    };
    std::vector<TCall> calls;
    // Each call carries the full set of caption, message, detail and both fractions, so a receiver
    // needs no memory of earlier calls.
    d.OnRedirect = [&](TDialogProgress& s, const QString& c, const QString& m, const QString& t, float a,
                       float b) {
        EXPECT_EQ(&s, &d);
        calls.push_back({c, m, t, a, b});
    };
    int aborts = 0;
    d.OnAbortPressed = [&] { ++aborts; };
    d.ShowMessage("Saving");
    d.ShowProgress(0.25f); // the main bar is not redirected
    d.SetDetailText("layer 1");
    d.ShowProgressSecondary(0.5f);
    d.DoAbort();
    // Stops the test here if the count is wrong, since the lines below index into the vector. The
    // four calls come from the message, the detail, the secondary progress and the abort, in that
    // order.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].Caption, "Auto Save");
    EXPECT_EQ(calls[0].Msg, "Saving");
    EXPECT_EQ(calls[1].Detail, "layer 1");
    // The main fraction made no call of its own, yet it was stored and travels along with the next
    // secondary update.
    EXPECT_FLOAT_EQ(calls[2].Main, 0.25f);
    EXPECT_FLOAT_EQ(calls[2].Second, 0.5f);
    EXPECT_EQ(calls[3].Detail, "Aborting...");
    EXPECT_EQ(aborts, 1);
    EXPECT_TRUE(d.UserAbort);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Caption(), "Auto Save");
}

TEST_F(DialogProgress_, PngCallbackAfterAbortRaisesUntilShownOrClosedAgain) {
    TDialogProgress d;
    d.show();
    EXPECT_NO_THROW(d.OnPNGEncode(nullptr, 30));
    EXPECT_EQ(d.SecondaryBar()->Value(), 30);
    d.ButtonAbort()->click();
    EXPECT_EQ(d.ButtonAbort()->text(), "Aborting...");
    // Written as try and catch, not as EXPECT_THROW, so that the text of the exception can be
    // checked too.
    try {
        d.OnPNGEncode(nullptr, 40);
        ADD_FAILURE() << "no EUserAbort";
    } catch (const EUserAbort& e) { // the file operations' own abort: their handlers catch it
        EXPECT_STREQ(e.what(), "User Aborted");
    }
    EXPECT_TRUE(d.UserAbort);
    // Closing returns the dialog to rest: flag and button text are reset, the step count drops to
    // 0 and the taskbar state is cleared.
    d.close();
    EXPECT_FALSE(d.UserAbort);
    EXPECT_EQ(d.ButtonAbort()->text(), "Abort");
    EXPECT_EQ(d.StepCount(), 0);
    EXPECT_EQ(Taskbar->State, tpsNone);
    // Sets leftovers while the dialog is closed, to prove that show() clears them by itself and
    // does not rely on the previous close.
    d.UserAbort = true;
    d.SetDetailText("left over");
    d.show();
    EXPECT_FALSE(d.UserAbort);
    EXPECT_TRUE(d.DetailText().isEmpty());
    EXPECT_NO_THROW(d.OnPNGEncode(nullptr, 50));
    d.close();
}

TEST_F(DialogProgress_, UpdatesPumpEventsSoAbortCanBeClickedMidOperation) {
    TDialogProgress d;
    d.SetStepCount(1000);
    d.show();
    d.ShowMessage("Working");
    d.grab().save(test::ArtifactPath("progress_dialog.png"));
    // A zero timer fires as soon as events are processed. The loop below never pumps events
    // itself, so the click can only arrive from inside IncrementProgress. The limit of 1000 steps
    // ends the loop if it never does.
    QTimer::singleShot(0, d.ButtonAbort(), [&] { d.ButtonAbort()->click(); });
    int steps = 0;
    while (!d.UserAbort && steps < 1000) {
        d.IncrementProgress();
        ++steps;
    }
    EXPECT_TRUE(d.UserAbort);
    EXPECT_LT(steps, 5);
    d.close();
}

// As the file operations' reporter: the dialog shows while the file-IO manager is busy and closes
// after; Abort pressed during a PNG save stops the encoder between rows, the save reports srAborted
// and writes no file; the next save runs to the end.
TEST_F(DialogProgress_, AsTheFileReporterItShowsPerOperationAndAbortStopsAPngSave) {
    TDialogProgressReporter reporter(nullptr);
    TDialogProgress& d = *reporter.Dialog();
    TFileIOManager manager;
    manager.DialogProgress = &reporter;
    const std::filesystem::path dir = test::TempHome() / "progress_png";
    std::filesystem::create_directories(dir);
    TBitmap32 picture;
    // The 3000 rows give the encoder many points between rows at which the abort can be noticed.
    picture.SetSize(64, 3000, 0xFF2040C0u);

    manager.SetIsBusy(true);
    EXPECT_TRUE(d.isVisible());
    reporter.ShowMessageSaving("picture.png");
    EXPECT_TRUE(d.MainMessage().contains("picture.png"));
    // Armed before the save because the save blocks this thread; the click is delivered while the
    // save reports its progress.
    QTimer::singleShot(0, d.ButtonAbort(), [&] { d.ButtonAbort()->click(); });
    EXPECT_EQ(SavePNGWithProgress(picture, (dir / "aborted").string(), &reporter), srAborted);
    // The save is given a path without an extension, and the file to look for is that path with
    // ".png" added.
    EXPECT_FALSE(std::filesystem::exists(dir / "aborted.png"));
    EXPECT_TRUE(reporter.UserAbort()) << "the abort stays visible to the operation until it closes";
    manager.SetIsBusy(false);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(reporter.UserAbort());

    // Closing cleared the abort flag, so this second operation starts fresh; a flag left set would
    // stop it as well.
    manager.SetIsBusy(true);
    EXPECT_EQ(SavePNGWithProgress(picture, (dir / "whole").string(), &reporter), srSuccess);
    EXPECT_EQ(LoadImageFile(dir / "whole.png").Pixels, picture.Pixels);
    EXPECT_FLOAT_EQ(reporter.Secondary(), 1.0f);
    manager.SetIsBusy(false);
    // In redirect mode the dialog stays hidden (the owner shows the hint instead).
    d.SetRedirectMode(true);
    manager.SetIsBusy(true);
    EXPECT_FALSE(d.isVisible());
    manager.SetIsBusy(false);
}

TEST(Taskbar, FunctionsReportFalseWithoutATaskbar) {
    FreeTaskbar();
    CreateTaskbar(nullptr);
    EXPECT_EQ(SharedTaskbar(), nullptr);
    EXPECT_FALSE(SetTaskbarProgressState(tpsIndeterminate));
    EXPECT_FALSE(SetTaskbarProgress(1, 2));
}

TEST(ProcessMessages, RunAndWaitKeepsTheQtLoopGoing) {
    test::QtApp();
    BindProcessMessages();
    bool fired = false;
    // The timer is due after 20 ms while the child process sleeps for 300 ms. It can only have
    // fired by the time RunAndWait returns if the Qt loop kept running during the wait.
    QTimer::singleShot(20, [&] { fired = true; });
    EXPECT_TRUE(RunAndWait(std::vector<std::string>{"sleep", "0.3"}));
    EXPECT_TRUE(fired);
    // The handler is global, so it is unbound here to keep later tests from running with it.
    ProcessMessagesHandler = nullptr;
}

} // namespace
} // namespace lw
