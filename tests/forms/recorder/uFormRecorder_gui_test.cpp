// The stroke recorder window on its own recorder, with a scripted prompter: recording, stopping and
// saving, reloading QST and QPT files, the save hint, stroke selection, marks, play limited to the
// selection, the frame and selection edits, heights, the enabling rule, the record key, PromptSave,
// drops, the recent list and what the window stores.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <fstream>

#include "MRUfiles.h"
#include "PanelFit.h"
#include "QtTestApp.h"
#include "TestSupport.h"
#include "VideoReadBack.h"
#include "uCommon.h"
#include "uDialogSnapshotReady.h"
#include "uDialogVideoCompression.h"
#include "uGLAVIRecorder.h"
#include "uFormRecorder.h"
#include "uIniFile.h"
#include "uPaintingRecord.h"
#include "uPrompter.h"
#include "uStrokeRecorder.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// One pose per frame, with y and z fixed. The pressure decides whether the brush touches: 0 is
// brush up, anything above it is part of a stroke.
TStrokeFrame Pose(float x, float pressure) {
    TStrokeFrame f;
    f.Command = 's';
    f.BrushPost.Pos = {x, 0.5f, 0.1f};
    f.BrushPost.Pressure = pressure;
    return f;
}

// Three strokes: frames 0 (up), 1..3 down, 4 up, 5..7 down, 8 up, 9..10 down, 11 up.
TStrokeFrameList ThreeStrokes() {
    // x grows by one per added frame, so a frame's Pos.x equals its index and a played position
    // tells which frame it came from. The total is 1 + (3+1) + (3+1) + (2+1) = 12 frames, with 11
    // as the last index.
    TStrokeFrameList l;
    int x = 0;
    l.Add(Pose(float(x++), 0));
    for (int n : {3, 3, 2}) {
        for (int i = 0; i < n; ++i)
            l.Add(Pose(float(x++), 0.5f));
        l.Add(Pose(float(x++), 0));
    }
    return l;
}

// Rec and the prompter are declared before Form, because the window works on a pointer to the
// recorder and asks its questions through the prompter. Scope follows Prompts, so the scripted
// prompter is uninstalled before it is destroyed.
class FormRecorderTest : public ::testing::Test {
protected:
    // The order matters here: the folder and configuration come first, then the recorder's file
    // hooks, then the window with its host hooks, and Init last, so that the window starts with
    // its hooks in place.
    void SetUp() override {
        test::QtApp();
        Dir = test::TempHome() / "form_recorder";
        // The tests share this folder name, so files left by the one before must go. Otherwise an
        // exists() check could pass on an old file.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        // Painting records: written from a configuration folder of one preset file, read back through
        // the record's reader; its settings "applied" when the unpacked folder holds that file.
        fs::create_directories(Dir / "Config");
        // The temporary stream closes at the end of the statement, so the preset is on disk before
        // anything packs the folder.
        std::ofstream(Dir / "Config" / "Brush.cfg") << "[Brush]\nSize=7\n";
        GlobalPaths.INIFileCustomPath = (Dir / "Config").string() + "/";
        // Binding comes before the LoadQPT hook below is set. The other way round, the binding
        // would put the program's own reader back in place of the fixture's.
        BindPaintingRecordFiles(Rec);
        // The hook goes through the real QPT loader and replaces only its surroundings: the
        // unpacked stroke file goes back into the same recorder, and applying the settings is
        // reduced to a check for the preset file.
        Rec.Host.LoadQPT = [this](TStrokeRecorder& r, const fs::path& qpt) {
            TQPTLoadHooks h;
            h.LoadStrokeFile = [&r](const fs::path& qst) { return r.LoadRecordingFromFile(qst); };
            h.BackupProfileSets = [this] { return Dir; };
            h.LoadProfileSets = [this](const fs::path& folder) {
                // This is true only if the unpacked folder really holds Brush.cfg, so the flag
                // shows that the settings travelled inside the record. It is written only when a
                // QPT is loaded and keeps its value until then.
                SettingsApplied = fs::exists(folder / "Brush.cfg");
                return SettingsApplied;
            };
            // Messages are swallowed so that a QPT load adds no records to the scripted prompter.
            // The test for damaged records binds the program's reader again to get them back.
            h.OnMessage = [](const std::string&, bool) {};
            return LoadRecordingFromQPTFile(qpt, h);
        };
        // The recorder and the window both report the last-used stroke file, and both write to the
        // same Last. A test can check it whichever side did the loading or saving.
        Rec.Host.SetLastUsedStrokeFile = [this](const fs::path& p) { Last = p; };
        Form = std::make_unique<TFormRecorder>(&Rec);
        Form->Host.LastStrokeFile = [this] { return Last; };
        Form->Host.SetLastStrokeFile = [this](const fs::path& p) { Last = p; };
        Form->Host.ShellOpen = [this](const std::string& t) { Opened = t; };
        Form->Init(nullptr);
        // The "Don't show again" choice outlives a window, so without this reset a test that ticks
        // it would silence the hint for later tests in the same process.
        ResetRecorderSaveHint();
    }
    // The window goes first by hand. Last, Dir and Opened are declared after Form and would
    // otherwise be destroyed before it, while its host hooks still refer to them.
    void TearDown() override { Form.reset(); }

    // Writes a list as a stroke file in the test folder and gives its path back. The frame range
    // includes both ends, so the twelve-frame list is written as 0 to 11.
    fs::path WriteFixture(const char* name, const TStrokeFrameList& l) {
        std::vector<std::string> lines;
        WriteStrokeFrames(l, 0, l.Count() - 1, "now", lines);
        const fs::path p = Dir / name;
        WriteTextFileLines(p, lines);
        return p;
    }
    // Each call writes the file anew and opens it through the window, so it also adds an entry to
    // the recent list. A failed assertion here leaves only this helper; the calling test goes on.
    void LoadThree() { ASSERT_TRUE(Form->LoadStrokeFile(WriteFixture("three.QST", ThreeStrokes()))); }
    // Leaves the recorder recording, with one touching frame and one lifted frame posted. The
    // caller has to stop it, and must queue an answer for the save dialog before it does.
    void RecordTwoFrames() {
        Form->ActRecordExecute();
        Rec.RecordPost(Pose(0, 0.5f));
        Rec.RecordPost(Pose(1, 0));
    }
    QAction* Act(const char* n) { return Form->Action(n); }

    TStrokeRecorder Rec;
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
    std::unique_ptr<TFormRecorder> Form;
    fs::path Dir, Last;
    std::string Opened;
    bool SettingsApplied = false;
};

// Takes the same recording through both file types. QST has to come first: SettingsApplied is not
// cleared between rounds, so a QPT round before it would leave the flag true and fail the QST
// check.
TEST_F(FormRecorderTest, RecordStopAndSaveReloadsTheFileInQSTAndInQPT) {
    for (const char* name : {"take.QST", "take.QPT"}) {
        SCOPED_TRACE(name);
        Prompts.Clear();
        RecordTwoFrames();
        EXPECT_EQ(Form->CaptionInfo(), "Recording");
        EXPECT_EQ(Form->Label_FrameCount->text(), "/ -");
        EXPECT_FALSE(Form->ActPlay->isEnabled());
        // Counted before stopping, because saving loads the file again. Comparing with the count
        // afterwards shows that no frame was lost or added on the way through the file.
        const int frames = Rec.GetFrameCount();
        // The answer is queued before the trigger, since the stop action opens the save dialog and
        // returns only after it has been answered.
        Prompts.PushFiles({Dir / name});
        Act("ActStop")->trigger();
        ASSERT_TRUE(fs::exists(Dir / name));
        EXPECT_EQ(Last, Dir / name);
        EXPECT_EQ(Rec.State, srLoadedIdle);
        EXPECT_EQ(Rec.GetFrameCount(), frames); // read back through the file's reader
        EXPECT_EQ(Form->Caption(), QString("Stroke Recorder - ") + name);
        // The label shows the last frame index, not the number of frames, hence the minus one.
        EXPECT_EQ(Form->Label_FrameCount->text(), QString(" / %1").arg(frames - 1));
        EXPECT_TRUE(Form->ActPlay->isEnabled());
        EXPECT_TRUE(Form->MI_EditQST->isEnabled());
        EXPECT_FALSE(Rec.NeedPromptSave);
        EXPECT_EQ(Form->RecentFiles()->Files().front().toStdString(), (Dir / name).string());
        EXPECT_EQ(SettingsApplied, std::string(name) == "take.QPT");
    }
    // The QPT is a painting-record archive, not a text file.
    EXPECT_NE(ReadTextFileLines(Dir / "take.QPT").front(), kStrokeFileHeader);
}

// After a cancelled save the window shows an empty position, 0 of 0, while the recorder still
// holds the frames. NeedPromptSave stays set, so they can still be offered for saving later.
TEST_F(FormRecorderTest, ACancelledSaveAfterRecordingKeepsTheFramesAndPlayOff) {
    RecordTwoFrames();
    Prompts.PushCancel();
    Act("ActStop")->trigger();
    EXPECT_EQ(Form->CaptionInfo(), "- Saving cancelled");
    EXPECT_EQ(Form->Edit_CurrentFrame->text(), "0");
    EXPECT_EQ(Form->Label_FrameCount->text(), "/ 0");
    EXPECT_GT(Rec.GetFrameCount(), 0);
    EXPECT_TRUE(Rec.NeedPromptSave);
    EXPECT_FALSE(Form->ActPlay->isEnabled());
    EXPECT_FALSE(Form->MI_EditQST->isEnabled());
}

TEST_F(FormRecorderTest, TheSaveHintsDontShowAgainHoldsUntilTheProgramEnds) {
    LoadThree();
    // Counts only the task boxes, the kind the hint uses. File dialogs are recorded by the same
    // prompter and must not be counted.
    auto hints = [this] {
        int n = 0;
        for (const TPromptRecord& r : Prompts.Records())
            n += r.Kind == TPromptKind::pkTask;
        return n;
    };
    // The first save takes two answers in order: this one, with the box ticked, for the hint, and
    // the cancel for the file dialog. The tick has to hold even though that save was cancelled.
    TScriptedAnswer tick;
    tick.Verification = true;
    Prompts.Push(tick);
    Prompts.PushCancel();
    Act("ActSave")->trigger();
    ASSERT_EQ(hints(), 1);
    EXPECT_EQ(Prompts.Records()[0].Caption, "Lumiwash");
    EXPECT_EQ(Prompts.Records()[0].Verification, "Don't show again");
    // Only a file answer is queued now. If the hint came up again it would take that answer, and
    // again.QST would not be written.
    Prompts.PushFiles({Dir / "again.QST"});
    Act("ActSave")->trigger();
    EXPECT_EQ(hints(), 1);
    EXPECT_TRUE(fs::exists(Dir / "again.QST"));
    ResetRecorderSaveHint(); // a restart
    Prompts.PushResult(mrOk);
    Prompts.PushCancel();
    Act("ActSave")->trigger();
    EXPECT_EQ(hints(), 2);
}

TEST_F(FormRecorderTest, StrokeSelectionMarksAndTheSectionOnTheSlider) {
    LoadThree();
    // From inside the first stroke, "select next stroke" takes the second: its first touching frame
    // to the frame before the third's start.
    Form->SetCurrentFrameIndex(2);
    // Frame 2 lies in the first stroke, so the next one touches at 5. The third starts at 9, which
    // puts the end at 8 and takes the lifted frame 8 into the selection.
    Act("ActSelectNextStroke")->trigger();
    EXPECT_EQ(Form->SelectBeginIndex(), 5);
    EXPECT_EQ(Form->SelectEndIndex(), 8);
    EXPECT_EQ(Form->CurrentFrameIndex(), 5);
    EXPECT_EQ(Form->Slider_Frame->SectionStart(), 5);
    EXPECT_EQ(Form->Slider_Frame->SectionEnd(), 8);
    EXPECT_TRUE(Form->ActSaveSelection->isEnabled());
    EXPECT_EQ(Form->Edit_SelStart->text(), "5");
    // The last stroke runs to the last frame.
    Act("ActSelectNextStroke")->trigger();
    EXPECT_EQ(Form->SelectBeginIndex(), 9);
    EXPECT_EQ(Form->SelectEndIndex(), 11);
    // "Select previous stroke" from inside the third takes the third; from its start, the second.
    Form->SetCurrentFrameIndex(10);
    // Frame 10 is past the third stroke's start, so the first press goes back to 9. That selection
    // leaves the current frame on 9, and the second press then moves on to 5.
    Act("ActSelectPrevStroke")->trigger();
    EXPECT_EQ(Form->SelectBeginIndex(), 9);
    Act("ActSelectPrevStroke")->trigger();
    EXPECT_EQ(Form->SelectBeginIndex(), 5);

    // A start marked at or after the end clears the selection.
    for (int start : {8, 9}) {
        // The end is set again in each round because the round before cleared it to -1. With the
        // end on 8, start 8 tests the equal case and start 9 the case past it; both give -1 and
        // -1.
        Form->SetSelectEndIndex(8);
        Form->SetCurrentFrameIndex(start);
        Act("ActMarkBegin")->trigger();
        EXPECT_EQ(Form->SelectBeginIndex(), -1) << start;
        EXPECT_EQ(Form->SelectEndIndex(), -1) << start;
        EXPECT_EQ(Form->Edit_SelEnd->text(), "-");
        EXPECT_FALSE(Form->Slider_Frame->HasSection());
        EXPECT_FALSE(Form->ActSaveSelection->isEnabled());
    }
    Form->SetCurrentFrameIndex(3);
    // The end is -1 here, which is below 3 as a number, yet the mark must hold. An unset end does
    // not count as lying before the start.
    Act("ActMarkBegin")->trigger();
    Form->SetCurrentFrameIndex(6);
    Act("ActMarkEnd")->trigger();
    EXPECT_EQ(Form->SelectBeginIndex(), 3);
    EXPECT_EQ(Form->SelectEndIndex(), 6);
}

TEST_F(FormRecorderTest, ASelectionLimitsPlayAndPlaybackEndsStopped) {
    LoadThree();
    std::vector<float> played;
    Rec.OnApplyBrushPost = [&](const TBrushPost& p, bool physics) {
        // Only calls with the physics flag are collected, so the list holds the poses played as
        // painting and not other position updates.
        if (physics) played.push_back(p.Pos.x);
    };
    int ups = 0;
    Rec.OnBrushUp = [&](TStrokeRecorder&) { ++ups; };
    int stops = 0;
    Form->Host.OnRecorderStop = [&] { ++stops; };
    Form->SetSelectBeginIndex(5);
    Form->SetSelectEndIndex(8);
    // The current frame lies outside the selection on purpose of the check: play has to begin at
    // 5, not at 1.
    Form->SetCurrentFrameIndex(1);
    Act("ActPlay")->trigger();
    EXPECT_EQ(Form->CaptionInfo(), "- Playing");
    EXPECT_FALSE(Form->ActPlay->isEnabled());
    EXPECT_EQ(Form->Btn_PlayPause->accessibleName(), "Pause");
    // The limit of 50 steps is far above the four selected frames. It ends the loop with a failed
    // check instead of a hang if playback never stops.
    for (int i = 0; i < 50 && Rec.IsPlaying(); ++i)
        Rec.ProgressPlaying();
    // Both ends of the selection are played, so 5 to 8 gives four poses. Since x equals the frame
    // index, the list also proves the order and that no frame was repeated.
    EXPECT_EQ(played, (std::vector<float>{5, 6, 7, 8}));
    EXPECT_EQ(Form->CaptionInfo(), "- Stopped");
    EXPECT_EQ(stops, 1);
    EXPECT_GE(ups, 1);
    EXPECT_EQ(Rec.StrokeFrameIndex, 5); // rewound to the selection's start
    EXPECT_TRUE(Form->ActPlay->isEnabled());
    EXPECT_EQ(Form->Btn_RecordStop->accessibleName(), "Record");

    // Pause keeps the place; play goes on from it.
    Form->ClearSelection();
    Act("ActPlay")->trigger();
    Rec.ProgressPlaying();
    Rec.ProgressPlaying();
    Act("ActPause")->trigger();
    EXPECT_EQ(Rec.State, srPaused);
    EXPECT_EQ(Form->CaptionInfo(), "- Paused");
    EXPECT_TRUE(Form->ActPlay->isEnabled());
    // Without a selection, play after a pause must neither rewind nor skip. The index is read
    // while paused and compared right after play is triggered, before another step is made.
    const int at = Rec.StrokeFrameIndex;
    Act("ActPlay")->trigger();
    EXPECT_EQ(Rec.StrokeFrameIndex, at);
    Act("ActStop")->trigger();
    EXPECT_EQ(Rec.State, srLoadedIdle);
}

TEST_F(FormRecorderTest, TheEditsTakeOnlyWholeNumbersAndClampToTheLastFrame) {
    LoadThree();
    // The window is shown and the edit focused so that the key presses below reach it as typed
    // input.
    Form->show();
    QLineEdit* e = Form->Edit_CurrentFrame;
    e->setFocus();
    e->setText("4");
    // A letter is refused at the key press itself: the text stays "4" and one box appears. Return
    // then applies that 4 to both the window and the recorder.
    QTest::keyClick(e, Qt::Key_A);
    EXPECT_EQ(e->text(), "4");
    ASSERT_EQ(Prompts.Records().size(), 1u);
    EXPECT_EQ(Prompts.Records()[0].Text, "Invalid number");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(Form->CurrentFrameIndex(), 4);
    EXPECT_EQ(Rec.StrokeFrameIndex, 4);
    // setText bypasses the key check, so 999 reaches the Return handler, which brings it down to
    // 11, the last of twelve frames, and writes that back into the edit.
    e->setText("999");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(Form->CurrentFrameIndex(), 11);
    EXPECT_EQ(e->text(), "11");

    Form->SetSelectBeginIndex(2);
    // These texts also get past the key check: no number, a fraction, and nothing at all. The
    // handler has to reject each one, keep the start at 2 and restore the text.
    for (const char* bad : {"x", "2.5", ""}) {
        Form->Edit_SelStart->setText(bad);
        emit Form->Edit_SelStart->returnPressed();
        EXPECT_EQ(Form->SelectBeginIndex(), 2) << bad;
        EXPECT_EQ(Form->Edit_SelStart->text(), "2") << bad;
    }
    Form->Edit_SelStart->setText("3");
    emit Form->Edit_SelStart->returnPressed();
    EXPECT_EQ(Form->SelectBeginIndex(), 3);
}

TEST_F(FormRecorderTest, HeightsInBasicAndAdvancedMode) {
    Form->SetMode(false);
    // Equal limits make the basic window's height fixed. Advanced mode keeps the same minimum but
    // raises the maximum, so the window can be dragged taller.
    EXPECT_EQ(Form->minimumHeight(), Form->maximumHeight());
    EXPECT_EQ(Form->height(), Form->minimumHeight());
    // isVisibleTo tells whether the row would show if the window did. Plain isVisible would be
    // false in both modes, as the window has not been shown yet.
    EXPECT_FALSE(Form->Row_Advanced->isVisibleTo(Form.get()));
    const int basic = Form->height();
    Form->SetMode(true);
    EXPECT_EQ(Form->minimumHeight(), basic);
    EXPECT_GT(Form->maximumHeight(), Form->height());
    EXPECT_GT(Form->height(), basic);
    EXPECT_TRUE(Form->Row_Advanced->isVisibleTo(Form.get()));
    // Grown to its most, the third row lies inside the window.
    Form->resize(Form->width(), Form->maximumHeight());
    Form->show();
    QCoreApplication::processEvents();
    // The row may sit inside other widgets, so its corner is mapped to window coordinates before
    // it is compared with the window's height.
    const QRect third(Form->Row_Third->mapTo(Form.get(), QPoint(0, 0)), Form->Row_Third->size());
    EXPECT_LE(third.bottom(), Form->height());
}

TEST_F(FormRecorderTest, TheEnablingRuleFollowsTheFramesAndTheState) {
    // Gives one digit per action in the order of the names, so a single comparison covers the
    // whole rule and a failure shows which action differs.
    auto enabled = [this](std::initializer_list<const char*> names) {
        std::string out;
        for (const char* n : names)
            out += Act(n)->isEnabled() ? "1" : "0";
        return out;
    };
    const auto list = {"ActionLoad", "ActRecord", "ActPlay", "ActSave", "ActTrimFront", "ActMarkBegin"};
    // With nothing loaded only load and record are on. Loading turns all six on.
    EXPECT_EQ(enabled(list), "110000");
    EXPECT_FALSE(Form->Edit_SelStart->isEnabled());
    EXPECT_FALSE(Form->Btn_ClearSel->isEnabled());
    LoadThree();
    EXPECT_EQ(enabled(list), "111111");
    EXPECT_TRUE(Form->Edit_CurrentFrame->isEnabled());
    EXPECT_TRUE(Form->Btn_ClearSel->isEnabled());
    Act("ActPlay")->trigger();
    // During playback load, record and play are off, while save, trim and mark stay on. The frame
    // edit is locked, since playback moves the position itself.
    EXPECT_EQ(enabled(list), "000111");
    EXPECT_FALSE(Form->Edit_CurrentFrame->isEnabled());
    Act("ActStop")->trigger();
    RecordTwoFrames();
    // While recording even saving and marking are off. The record button stays on because it is
    // the way to stop.
    EXPECT_EQ(enabled(list), "000000");
    EXPECT_TRUE(Form->Btn_RecordStop->isEnabled()); // as the stop button
    // The stepping check enables "One Step".
    Prompts.PushCancel();
    Act("ActStop")->trigger();
    LoadThree();
    EXPECT_FALSE(Act("ActOneStep")->isEnabled());
    Form->Btn_Stepping->setChecked(true);
    EXPECT_TRUE(Rec.Stepping);
    EXPECT_TRUE(Act("ActOneStep")->isEnabled());
}

TEST_F(FormRecorderTest, TheRecordKeyInEachRecorderState) {
    // Not loaded: shows the window and records.
    Form->DoRecordHotkey();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Rec.State, srRecording);
    // Recording: stops and saves all frames.
    Rec.RecordPost(Pose(0, 0.5f));
    Prompts.PushFiles({Dir / "key.QST"});
    Form->DoRecordHotkey();
    EXPECT_TRUE(fs::exists(Dir / "key.QST"));
    EXPECT_EQ(Rec.State, srLoadedIdle);
    EXPECT_EQ(Form->Btn_RecordStop->accessibleName(), "Record");
    // Loaded: records again; not saved: the frame shows 0.
    Form->DoRecordHotkey();
    EXPECT_EQ(Rec.State, srRecording);
    Rec.RecordPost(Pose(0, 0.5f));
    Prompts.PushCancel();
    Form->DoRecordHotkey();
    EXPECT_EQ(Form->Edit_CurrentFrame->text(), "0");
    EXPECT_FALSE(Form->MI_EditQST->isEnabled());
    // Playing or paused: nothing.
    LoadThree();
    // The key must not break into a playback: the state is the same before and after the press,
    // both while playing and while paused.
    Act("ActPlay")->trigger();
    Form->DoRecordHotkey();
    EXPECT_EQ(Rec.State, srPlaying);
    Act("ActPause")->trigger();
    Form->DoRecordHotkey();
    EXPECT_EQ(Rec.State, srPaused);
}

// Each case closes the window on unsaved frames and plays its answers in order. The window may
// close only after a finished save or a clear no.
TEST_F(FormRecorderTest, PromptSaveYesNoAndClosedAndAYesWhoseSaveIsCancelled) {
    struct Case {
        const char* Name;
        std::vector<TScriptedAnswer> Answers;
        bool Closes;
        bool Saved;
    };
    TScriptedAnswer yes, no, closed, file, cancel;
    yes.Result = mrYes;
    no.Result = mrNo;
    // Two different ways to back out: this one dismisses the question box, while Accepted = false
    // below cancels the file dialog that follows a yes.
    closed.Result = mrCancel;
    file.Files = {Dir / "prompted.QST"};
    cancel.Accepted = false;
    const Case cases[] = {
        {"yes", {yes, file}, true, true},
        {"no", {no}, true, false},
        {"box closed", {closed}, false, false},
        // The frames stay unsaved: the window stays open with them.
        {"yes, save cancelled", {yes, cancel}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removed in each round, so that the file's existence tells about this case and not about
        // the "yes" case before it.
        fs::remove(Dir / "prompted.QST");
        Prompts.Clear();
        // Starts as a real path, so that finding it empty afterwards proves that closing cleared
        // it. In the "yes" case the clearing also has to come after the save, which sets a path of
        // its own.
        Last = Dir / "before.QST";
        Form->show();
        RecordTwoFrames();
        for (const TScriptedAnswer& a : c.Answers)
            Prompts.Push(a);
        // close() asks the window through its close event, and a refusal leaves it visible. That
        // is why visibility serves as the result here.
        Form->close();
        EXPECT_EQ(!Form->isVisible(), c.Closes);
        EXPECT_EQ(fs::exists(Dir / "prompted.QST"), c.Saved);
        ASSERT_FALSE(Prompts.Records().empty());
        EXPECT_EQ(Prompts.Records()[0].Text, "Save recorded strokes?");
        if (c.Closes) {
            EXPECT_TRUE(Last.empty()); // the last-used stroke file is forgotten
        }
        // Nothing left over means that the window asked as many questions as the case expected,
        // such as two for "yes" and one for "no".
        EXPECT_EQ(Prompts.Pending(), 0u);
        // Two of the cases end with frames still unsaved. The state is cleared by hand so that the
        // next round starts fresh, and hide() is used because, unlike close(), it sends no close
        // event and so asks nothing.
        if (Rec.IsRecording()) Rec.StopRecording();
        Rec.NeedPromptSave = false;
        Form->hide();
    }
}

TEST_F(FormRecorderTest, DropsTakeStrokeFilesByTheirWholePathAndIgnoreOthers) {
    // The two folder names add 280 characters, which makes the path longer than the classic
    // 260-character limit of Windows. They are split because many file systems allow only 255 in
    // one name.
    const fs::path deep = Dir / std::string(200, 'd') / std::string(80, 'e');
    fs::create_directories(deep);
    const fs::path qst = WriteFixture("x.QST", ThreeStrokes());
    fs::copy_file(qst, deep / "Long name.qst");
    // This holds the same valid frames as the stroke file, so only its extension can be the reason
    // for ignoring it.
    fs::copy_file(qst, deep / "other.txt");
    // Sends the enter event and then the drop, as a real drag does. The events only point to the
    // mime data; sendEvent returns after handling, so a local object lives long enough.
    auto drop = [this](const fs::path& p) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(p.string()))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form.get(), &enter);
        QDropEvent e(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form.get(), &e);
    };
    drop(deep / "other.txt");
    EXPECT_EQ(Rec.State, srNotLoaded);
    drop(deep / "Long name.qst");
    EXPECT_EQ(Rec.State, srLoadedIdle);
    EXPECT_EQ(Last, deep / "Long name.qst");
    EXPECT_EQ(Rec.GetFrameCount(), 12);
}

TEST_F(FormRecorderTest, AMissingRecentEntrySaysSoAndChangesNothing) {
    LoadThree();
    const fs::path gone = WriteFixture("gone.QST", ThreeStrokes());
    ASSERT_TRUE(Form->LoadStrokeFile(gone));
    // Another file is made current before the entry is removed from disk. The checks below can
    // then tell a load that was refused from one that changed nothing by chance.
    LoadThree();
    fs::remove(gone);
    ASSERT_TRUE(Form->Menu_Recent->isEnabled());
    QAction* entry = nullptr;
    for (QAction* a : Form->Menu_Recent->actions())
        if (a->text().contains("gone.QST")) entry = a;
    ASSERT_NE(entry, nullptr);
    const fs::path lastBefore = Last;
    const int frames = Rec.GetFrameCount();
    // Cleared so that the one record expected below can only come from choosing the missing entry.
    Prompts.Clear();
    entry->trigger();
    ASSERT_EQ(Prompts.Records().size(), 1u);
    EXPECT_EQ(Prompts.Records()[0].Text, "Sorry, file not found: " + gone.string());
    EXPECT_EQ(Last, lastBefore);
    EXPECT_EQ(Rec.GetFrameCount(), frames);
    EXPECT_EQ(Rec.StrokeFileName, "three.QST");
    // The list keeps what was opened, duplicates too (three loads: three entries).
    EXPECT_EQ(Form->RecentFiles()->Files().size(), 3);
}

TEST_F(FormRecorderTest, ADamagedOrEmptyRecordIsRefusedWithABoxNamingIt) {
    // The program's own painting-record reader, with its messages (the fixture's is silent).
    BindPaintingRecordFiles(Rec);
    LoadThree();
    const int frames = Rec.GetFrameCount();
    // No archive at all; an archive cut short; an archive whose stroke file holds no frame.
    const fs::path garbage = Dir / "garbage.QPT", cut = Dir / "cut.QPT", empty = Dir / "empty.QPT";
    std::ofstream(garbage, std::ios::binary) << "not a zip archive";
    ASSERT_TRUE(Form->LoadStrokeFile(WriteFixture("whole.QST", ThreeStrokes())));
    fs::path whole = Dir / "whole.QPT";
    // A good record is made first and serves as the source of the cut one, so the two differ only
    // in the missing half.
    SaveToQPTFile(whole, Dir / "whole.QST", Dir / "Config", false);
    {
        std::ifstream in(whole, std::ios::binary);
        // The extra parentheses around the first iterator keep the compiler from reading this line
        // as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Half the bytes keep a proper beginning, so looking at the start of the file alone would
        // not be enough to refuse it.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // Only the header lines, without a frame. The archive around it is whole, so the refusal has
    // to come from reading the stroke file inside.
    std::ofstream(Dir / "nothing.QST", std::ios::binary) << "# Lumiwash Stroke File v0.6\r\n# Format:\r\n";
    SaveToQPTFile(empty, Dir / "nothing.QST", Dir / "Config", false);
    for (const fs::path& f : {garbage, cut, empty}) {
        Prompts.Clear();
        EXPECT_FALSE(Form->LoadStrokeFile(f)) << f;
        ASSERT_EQ(Prompts.Records().size(), 1u) << f;
        const std::string& text = Prompts.Records()[0].Text;
        EXPECT_NE(text.find(f.string()), std::string::npos) << text;
        // The record is unpacked to a temporary folder before it is read. The message has to name
        // the file the user chose, not the unpacked copy.
        EXPECT_EQ(text.find("QPT_"), std::string::npos) << "no temporary folder in the message: " << text;
        EXPECT_EQ(Rec.GetFrameCount(), frames) << f;
        // The frame count alone would prove little, since both files hold twelve frames. The name
        // shows that the earlier file is still the loaded one.
        EXPECT_EQ(Rec.StrokeFileName, "whole.QST");
    }
}

TEST_F(FormRecorderTest, StoredValuesComeBackInANewWindow) {
    LoadThree();
    Form->SetSkipUndo(true);
    Form->SetDisplayBrush6DOF(true);
    Rec.SetLastFileFormatIndex(2);
    Form->move(40, 50);
    TIniFile ini;
    Form->SaveToStorage(ini);
    TStrokeRecorder other;
    // A second window on a second recorder shares nothing with the first, so the values can reach
    // it only through the ini object. The file format index belongs to the recorder but is stored
    // by the window.
    TFormRecorder again(&other);
    again.Init(&ini);
    EXPECT_TRUE(again.SkipUndo());
    EXPECT_TRUE(again.DisplayBrush6DOF());
    EXPECT_EQ(other.LastFileFormatIndex(), 2);
    EXPECT_EQ(again.RecentFiles()->Files(), Form->RecentFiles()->Files());
    EXPECT_EQ(again.pos(), QPoint(40, 50));
    // The keys pass through the program's renaming routine.
    EXPECT_FALSE(ini.ValueExists("FormRecorder", "LastOutputPath"));
}

TEST_F(FormRecorderTest, EveryButtonEditAndTheSliderHaveAccessibleNames) {
    Form->SetMode(true);
    // findChildren goes through all levels and also returns hidden widgets, so rows that are not
    // on screen are checked as well.
    for (QWidget* w : Form->findChildren<QWidget*>()) {
        if (!qobject_cast<QToolButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QSlider*>(w))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
}

TEST_F(FormRecorderTest, AWholeFileForABatchPlaysToItsEndOrUntilAborted) {
    LoadThree();
    int clears = 0, steps = 0;
    Form->Host.UserClearPaper = [&] { ++clears; };
    // The window calls this once per step and relies on it to move the playback on. Without the
    // ProgressPlaying call the file would never reach its end.
    Form->Host.AdvanceSimAndVisual = [&] {
        ++steps;
        Rec.ProgressPlaying();
    };
    Form->PerformWholeStrokeFile(true, true);
    // The paper is cleared once for the call with both flags true. The later call with both false
    // leaves the count at 1.
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(steps, Rec.GetFrameCount());
    EXPECT_EQ(Rec.State, srLoadedIdle);
    EXPECT_FALSE(Form->SkipUndo()) << "the window's own choice comes back";
    // Aborted after three frames: playback stops there.
    Form->OnGetAborting = [&] { return steps >= 3; };
    // steps still holds 12 from the first run. It has to go back to 0 before the call, or the
    // abort check would be true from the start.
    steps = 0;
    Form->PerformWholeStrokeFile(false, false);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(Rec.IsInControl());
}

// ---- movie capture

class FormRecorderCaptureTest : public FormRecorderTest {
protected:
    // The base set-up has to run first, because it makes the folder and the window that the
    // capture hooks below are attached to.
    void SetUp() override {
        FormRecorderTest::SetUp();
        fs::create_directories(Dir / "movies");
        // Neither side is a multiple of four, so the tests can see the rounding to whole blocks.
        Form->Host.ArtworkOutputSize = [] { return std::pair<int, int>(67, 45); };
        // The artwork: a grey that brightens with each rendered frame.
        Form->Host.RenderArtwork = [this](int w, int h) {
            ++Renders;
            auto p = std::make_unique<TPixels32>();
            // Multiplying by 0x010101 copies one byte into red, green and blue: the third render
            // gives 30, or 0xFF1E1E1E. This stays a grey up to 25 renders (250); at 26 the 260
            // would spill into the next channel.
            p->SetSize(w, h, 0xFF000000u | uint32_t(Renders * 10) * 0x010101u);
            return p;
        };
        // Stands in for the compression dialog and counts how often it is asked. FFV1 is lossless,
        // so a pixel read back from the video can be compared exactly.
        Form->AVIRecorder().OnChooseOptions = [this](TAVICompressOptions& o) {
            ++Dialogs;
            o.fccHandler = FourCCToInt('F', 'F', 'V', '1');
            return true;
        };
        // Keeps the box's text and file and returns at once, as a modal box would block the test.
        TDialogSnapshotReady::RunModal = [this](TDialogSnapshotReady& d) {
            ReadyText = d.Label_Message->text().toStdString();
            ReadyFile = d.FullPathFilename;
            return 0;
        };
        LoadThree();
    }
    void TearDown() override {
        // The hook is static and captures this fixture. Left in place, it would be called on a
        // destroyed object by a later test.
        TDialogSnapshotReady::RunModal = nullptr;
        FormRecorderTest::TearDown();
    }
    void PlayToTheEnd() {
        for (int i = 0; i < 100 && Rec.IsPlaying(); ++i)
            Rec.ProgressPlaying();
        QCoreApplication::processEvents(); // the ready box comes after the playback's end
    }
    int Renders = 0, Dialogs = 0;
    std::string ReadyText, ReadyFile;
};

TEST_F(FormRecorderCaptureTest, ArtworkCaptureWritesEveryPlayedFrameAcrossAPauseAndAnnouncesTheVideo) {
    const fs::path movie = Dir / "movies" / "replay.avi";
    Prompts.PushFiles({movie});
    Act("ActOutputMovie")->trigger();
    ASSERT_TRUE(Rec.IsPlaying());
    EXPECT_EQ(Form->CaptionInfo().toStdString(), "- Playing - capturing to " + movie.string() + " (codec: FFV1 )");
    EXPECT_FALSE(Act("ActOutputMovie")->isEnabled());
    // Frames are 4 x 4 blocks of the export size.
    EXPECT_EQ(Form->AVIRecorder().Width(), 64);
    EXPECT_EQ(Form->AVIRecorder().Height(), 44);
    // Two frames go out before the pause. The totals below then show that pausing neither drops a
    // frame nor captures one twice.
    Rec.ProgressPlaying();
    Rec.ProgressPlaying();
    Act("ActPause")->trigger();
    Act("ActPlay")->trigger();
    EXPECT_EQ(Rec.OutputTarget, otAVIFile);
    PlayToTheEnd();
    EXPECT_EQ(Renders, Rec.GetFrameCount());
    EXPECT_EQ(ReadyText, "Video is now ready. Would you like to open it?");
    EXPECT_EQ(ReadyFile, movie.string());
    EXPECT_EQ(Form->LastOutputPath().toStdString(), (Dir / "movies").string());
    const test::TReadBack r = test::ReadVideo(movie);
    EXPECT_EQ(r.Frames, Rec.GetFrameCount());
    EXPECT_EQ(r.Width, 64);
    // After twelve renders the grey is 120, so the last frame should be 0xFF787878. This ties the
    // end of the video to the last rendered picture, which a frame count alone would not.
    EXPECT_EQ(r.Last.At(10, 10), 0xFF000000u | uint32_t(Renders * 10) * 0x010101u);
    EXPECT_EQ(Dialogs, 1);

    // Off, "Always show compression options" takes the stored choice without asking.
    Form->SetAlwaysShowCompression(false);
    // Turning the check off selects the stored compressor choice. The dialog counter staying at 1
    // after the second movie shows that nothing was asked.
    EXPECT_EQ(Form->AVIRecorder().Compressor, acFile);
    Prompts.PushFiles({Dir / "movies" / "again.avi"});
    Act("ActOutputMovie")->trigger();
    PlayToTheEnd();
    EXPECT_EQ(Dialogs, 1);
    EXPECT_EQ(test::ReadVideo(Dir / "movies" / "again.avi").Frames, Rec.GetFrameCount());
    // The check and the folder are stored.
    TIniFile ini;
    Form->SaveToStorage(ini);
    TStrokeRecorder other;
    TFormRecorder again(&other);
    again.Init(&ini);
    EXPECT_FALSE(again.MI_AlwaysShowCompression->isChecked());
    EXPECT_EQ(again.AVIRecorder().Compressor, acFile);
    EXPECT_EQ(again.LastOutputPath(), Form->LastOutputPath());
}

TEST_F(FormRecorderCaptureTest, CancelledOrFailingCapturesSayWhyAndStop) {
    // The file dialog cancelled: nothing plays.
    Prompts.PushCancel();
    Act("ActOutputMovie")->trigger();
    EXPECT_FALSE(Rec.IsPlaying());
    EXPECT_EQ(Rec.OutputTarget, otNone);
    // A frame that cannot be written: the message, the capture stops, the frames so far stay.
    Form->AVIRecorder().MakeWriter = [] { return std::make_unique<test::TDyingWriter>(2); };
    const fs::path movie = Dir / "movies" / "broken.avi";
    Prompts.PushFiles({movie});
    Act("ActOutputMovie")->trigger();
    ASSERT_TRUE(Rec.IsPlaying());
    PlayToTheEnd();
    const TPromptRecord& box = Prompts.Records().back();
    // rfind with position 0 looks only at the start of the text, so this checks the beginning and
    // leaves the detail in the brackets open.
    EXPECT_EQ(box.Text.rfind("Error adding AVI frame: Add Frame Error (", 0), 0u) << box.Text;
    EXPECT_NE(box.Text.find("\r\nAborting AVI output."), std::string::npos);
    EXPECT_EQ(Renders, 3) << "no frames are rendered after the failure";
    EXPECT_EQ(test::ReadVideo(movie).Frames, 2);
    EXPECT_TRUE(ReadyText.empty());
}

TEST_F(FormRecorderCaptureTest, TheImageSequenceWritesOneNumberedJPEGPerPlayedFrame) {
    // The set-up makes only the movies folder, so the capture has to create "seq" itself.
    Prompts.PushFiles({Dir / "seq" / "shot.jpg"});
    Act("ActOutputBitmaps")->trigger();
    ASSERT_TRUE(Rec.IsPlaying());
    PlayToTheEnd();
    const int n = Rec.GetFrameCount();
    EXPECT_TRUE(fs::exists(Dir / "seq" / "shot_000001.jpg"));
    char last[32];
    std::snprintf(last, sizeof last, "shot_%06d.jpg", n);
    EXPECT_TRUE(fs::exists(Dir / "seq" / last));
    // Numbers run from 1 to n, here shot_000001.jpg to shot_000012.jpg. With the first and last
    // names found, an entry count of n rules out extra files and gaps.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "seq"), fs::directory_iterator()), n);
    EXPECT_EQ(Rec.OutputTarget, otNone);
}

TEST_F(FormRecorderCaptureTest, TheCaptureMenuAndTheCompressionDialogAreNamedForScreenReaders) {
    for (const char* name : {"ActOutputMovie", "ActOutputMovieWindow", "ActOutputBitmaps"})
        EXPECT_FALSE(Act(name)->text().isEmpty()) << name;
    // Qt reads a single ampersand as a shortcut mark, so the doubled one is what shows as "&".
    EXPECT_EQ(Form->Menu_PlayCapture->title(), "Play && Capture");
    EXPECT_EQ(Form->MI_AlwaysShowCompression->text(), "Always show compression options");
    TDialogVideoCompression d;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        // A spin box's inner edit is the spin box's own (the box carries the name).
        if (!w->focusPolicy() || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
    // The record the dialog gives back is the one it was shown.
    TAVICompressOptions o;
    o.fccHandler = FourCCToInt('M', 'J', 'P', 'G');
    o.dwQuality = 5000;
    o.dwKeyFrameEvery = 10;
    o.dwFlags = kVideoFlagKeyFrames;
    d.SetOptions(o);
    const TAVICompressOptions back = d.Options();
    EXPECT_EQ(FourCCToStr(back.fccHandler), "MJPG");
    EXPECT_EQ(back.dwQuality, 5000u);
    EXPECT_EQ(back.dwKeyFrameEvery, 10u);
    EXPECT_TRUE(back.dwFlags & kVideoFlagKeyFrames);
    EXPECT_FALSE(back.dwFlags & kVideoFlagDataRate);
}

// The codec dialog and the capture menu in German: build/artifacts/video-compression-de.png and
// recorder-capture-menu-de.png, every control inside the dialog.
TEST_F(FormRecorderCaptureTest, GermanCodecDialogAndCaptureMenuScreenshots) {
    test::UseInterfaceLanguage("de");
    // Goes two folders up from the running test program and into "artifacts" beside its own
    // folder, so the result does not depend on the working directory.
    const fs::path artifacts = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts";
    {
        TDialogVideoCompression d;
        d.show();
        QCoreApplication::processEvents();
        d.grab().save(QString::fromStdString((artifacts / "video-compression-de.png").string()));
        // The check gives back texts naming the controls that do not fit, so an empty text means
        // none, and a failure prints the offenders.
        const test::TPageFit fit = test::CheckPageFit(&d, d.width());
        EXPECT_EQ(fit.PastTheEdge, "");
        EXPECT_EQ(fit.Cut, "");
        EXPECT_EQ(fit.Narrow, "");
    }
    {
        TFormRecorder de(&Rec);
        de.Init(nullptr);
        de.show();
        // popup() returns at once, unlike exec(), which would wait for a choice. The events are
        // then processed so that the menu is laid out before it is grabbed.
        de.Menu_PlayCapture->popup(de.mapToGlobal(QPoint(0, de.height())));
        QCoreApplication::processEvents();
        de.Menu_PlayCapture->grab().save(QString::fromStdString((artifacts / "recorder-capture-menu-de.png").string()));
        for (QAction* a : de.Menu_PlayCapture->actions()) {
            if (!a->isSeparator()) {
                EXPECT_FALSE(a->text().isEmpty());
            }
        }
        de.Menu_PlayCapture->hide();
    }
    // The language applies to the whole program, so it is set back for the tests that compare
    // English texts.
    test::UseInterfaceLanguage("en_US");
}

// The window in German with a selection, grown to its third row: build/artifacts/recorder-de.png.
TEST_F(FormRecorderTest, GermanScreenshotWithEveryRowInside) {
    test::UseInterfaceLanguage("de");
    {
        // The window is built after the language change, so its texts and layout are made in
        // German from the start.
        TFormRecorder de(&Rec);
        de.Host.LastStrokeFile = [this] { return Last; };
        de.Init(nullptr);
        ASSERT_TRUE(de.LoadStrokeFile(WriteFixture("drei.QST", ThreeStrokes())));
        de.SetMode(true);
        de.SetSelectBeginIndex(5);
        de.SetSelectEndIndex(8);
        // The third row fits only at the largest height, so the window is grown to it before the
        // picture is taken.
        de.resize(de.width(), de.maximumHeight());
        de.show();
        QCoreApplication::processEvents();
        de.grab().save(QString::fromStdString(
            (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts" / "recorder-de.png")
                .string()));
        // Every control lies inside its row, and every row inside the window.
        for (QWidget* row : {de.Row_Basic, de.Row_Advanced, de.Row_Third}) {
            const test::TPageFit fit = test::CheckPageFit(row, row->width());
            EXPECT_EQ(fit.PastTheEdge, "") << row->objectName().toStdString();
            // Maps the row's lower edge, not its top, to window coordinates, so a row that is
            // partly cut off at the bottom fails too.
            EXPECT_LE(row->mapTo(&de, QPoint(0, row->height())).y(), de.height());
        }
    }
    test::UseInterfaceLanguage("en_US");
}

} // namespace
} // namespace lw
