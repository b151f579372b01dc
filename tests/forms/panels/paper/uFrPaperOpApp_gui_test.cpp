// The paper-operations page with the real main window and painting: the page's tab, the tilt
// thumbnail dragged to tilt the paper while wet paint runs (screenshot build/artifacts/
// paper-op-panel.png), K locking the wet area, Shift+V lifting, the page's buttons read by the
// main window, and the recorded 'm', 'k' and 't' commands reaching the page on playback.
#include "SettingsWindowFixture.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QAction>
#include <QElapsedTimer>
#include <QPainter>
#include <QComboBox>
#include <QSlider>
#include <QToolButton>
#include <QSignalSpy>

#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFrPaperOp.h"
#include "uMainWindow.h"
#include "uPaintOps.h"
#include "uPaintSettler.h"
#include "uPaper.h"
#include "uQuarterModeMan.h"
#include "uRecorderPlayback.h"
#include "uSimMisc.h"
#include "uStrokeRecorder.h"
#include "uSimStepper.h"
#include "uThumbMoisture.h"

namespace lw {
namespace {

class PaperOpApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Panel->HotkeyToggleForm(mtPaperOp);
        Events();
        Page = qobject_cast<TFrPaperOp*>(Panel->Frame(mtPaperOp));
        ASSERT_NE(Page, nullptr);
        // In the full mode the rolled-out moisture section has its tilt thumbnail from the start.
        ASSERT_FALSE(Page->Section("scExPanel_Paper_MoistureTilt")->RolledUp());
        ASSERT_NE(ThumbMoistureProxy.Thumb(), nullptr);
        Form->activateWindow();
        Canvas->setFocus();
        Events();
    }
    void TearDown() override {
        Panel.reset();
        ThumbMoistureProxy.Reset();
        ThumbMoistureProxy.Host = {};
        TSettingsWindowFixture::TearDown();
    }
    void Events() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    TFrPaperOp* Page = nullptr;
};

TEST_F(PaperOpApp, DraggingTheThumbnailTiltsThePaperAndWetPaintRunsDownhill) {
    EXPECT_EQ(Panel->MainTabIndex(), mtPaperOp);
    TThumbMoisture* t = ThumbMoistureProxy.Thumb();
    ASSERT_TRUE(t->isVisible());
    EXPECT_TRUE(Page->MoistureThumbVisible());
    // Paint, wet the whole paper from the page's split button.
    Drag(QPoint(300, 200), QPoint(550, 220), 12);
    Page->MenuItem("W1")->trigger();
    Page->Button("scButton_WetPaper")->click();
    // A drag down the thumbnail's full width tilts the paper towards the bottom.
    const QPoint c(t->width() / 2, t->height() / 2);
    QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, c);
    QTest::mouseMove(t, c + QPoint(0, t->width()));
    QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, c + QPoint(0, t->width()));
    EXPECT_FLOAT_EQ(t->TiltY(), -1.0f);
    EXPECT_FALSE(Sim->FlowGravity.IsZero());
    EXPECT_FLOAT_EQ(Sim->FlowGravity.FRawVector.y, -0.05f);
    const TLayerTexels before = ReadLayer();
    for (int i = 0; i < 240; ++i)
        Frame();
    const TLayerTexels after = ReadLayer();
    int total = 0;
    ChangedRows(before, after, total);
    EXPECT_GT(total, 0) << "the wet paint did not change on the tilted paper";
    const QImage thumb = t->grabFramebuffer();
    EXPECT_GT(t->PaintCount(), 0);
    thumb.save(QString::fromStdString((Artifacts() / "paper-tilt-thumbnail.png").string()));
    // What one repaint of the thumbnail costs (reported, not checked: speed lives in the benchmarks).
    std::vector<double> wall, gl;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer timer;
        timer.start();
        t->update();
        const QImage frame = t->grabFramebuffer(); // draws and reads back: the GPU work is done
        wall.push_back(timer.nsecsElapsed() / 1e6);
        gl.push_back(t->LastPaintMs());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(gl.begin(), gl.end());
    std::printf("tilt thumbnail repaint: median %.3f ms with read-back (paintGL %.3f ms)\n", wall[15], gl[15]);

    // The page docked beside the canvas with the tilted thumbnail.
    GL->MakeCurrent();
    Form->Logic().RenderViewer();
    const QImage view = Form->ViewerImage();
    const QImage panel = Panel->grab().toImage();
    QImage shot(view.width() + panel.width(), std::max(view.height(), panel.height()), QImage::Format_RGB32);
    shot.fill(Qt::black);
    QPainter p(&shot);
    p.drawImage(0, 0, view);
    p.drawImage(view.width(), 0, panel);
    p.end();
    shot.save(QString::fromStdString((Artifacts() / "paper-op-panel.png").string()));
}

TEST_F(PaperOpApp, KLocksTheWetAreaAndTheMainWindowReadsThePage) {
    QAction* k = Form->findChild<QAction*>("Action_LockWetArea");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->shortcut(), QKeySequence(Qt::Key_K));
    k->trigger();
    EXPECT_EQ(SimStepper.WetAreaLock, 1);
    EXPECT_TRUE(Page->Button("SpdBtn_WetArea_Lock")->isChecked());
    k->trigger();
    EXPECT_EQ(SimStepper.WetAreaLock, 0);

    // Shift+V lifts at the page's degree, over the whole paper while "Rewet settled paint" is down.
    EXPECT_EQ(Form->Action_LiftPaint->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_V));
    TPaintOps& ops = Form->PaintOps();
    Page->LiftSlider()->setValue(5);
    EXPECT_FLOAT_EQ(ops.Host.LiftDegree(), 0.25f);
    EXPECT_FALSE(ops.Host.GlobalLift());
    Page->Button("Button_GlobalLift")->click();
    EXPECT_TRUE(ops.Host.GlobalLift());
    Form->Action_LiftPaint->trigger();
    EXPECT_FLOAT_EQ(PaintLifter->LiftDegree, 0.25f);
    EXPECT_TRUE(ops.Host.ApplyToAllLayers());
    Page->Button("SpdBtn_Apply_All_Layers")->click();
    EXPECT_FALSE(ops.Host.ApplyToAllLayers());
    EXPECT_FALSE(Sim->Host.ApplyToAllLayers());

    // "Selection (WIP)" shows and hides the main window's selection gizmo.
    QToolButton* selection = Page->Button("scButton_Edit_Selection");
    ASSERT_NE(selection, nullptr);
    EXPECT_FALSE(Form->Logic().Scene.DCSelection->Visible);
    selection->click();
    EXPECT_TRUE(Form->Logic().Scene.DCSelection->Visible);
    selection->click();
    EXPECT_FALSE(Form->Logic().Scene.DCSelection->Visible);
}

TEST_F(PaperOpApp, QuarterModeControlsAndTheManagerStayInStep) {
    TQuarterModeMan& q = Paper->ArtworkInfo.QuarterModeMan;
    // Shown from beta level 1; the combo sets the manager's mode, the button switches it.
    Page->SetBetaFeature(1);
    EXPECT_FALSE(Page->Section("scExPanel_Mode")->isHidden());
    Page->QuarterCombo()->setCurrentIndex(2);
    EXPECT_EQ(q.QuarterMode(), qmRotate90Flips);
    Page->QuarterCombo()->setCurrentIndex(0);
    QToolButton* b = Page->Button("SpeedButton_QuarterMode");
    b->click();
    EXPECT_TRUE(q.Enabled());
    b->click();
    EXPECT_FALSE(q.Enabled());
    // The main window's quarter-mode menu changes the manager: the page follows.
    Page->QuarterCombo()->setCurrentIndex(2);
    Form->Action_QuarterMode[1]->trigger(); // on, "Flips"
    EXPECT_EQ(Page->QuarterCombo()->currentIndex(), int(qmFlips));
    EXPECT_TRUE(b->isChecked());
    Form->Action_QuarterMode[0]->trigger(); // off
    EXPECT_FALSE(b->isChecked());
}

TEST_F(PaperOpApp, PlayedBackCommandsReachThePage) {
    TRecorderPlayback& play = *Form->Logic().Playback;
    play.OnRecorderCommand('k', {1});
    EXPECT_EQ(SimStepper.WetAreaLock, 1);
    EXPECT_TRUE(Page->Button("SpdBtn_WetArea_Lock")->isChecked());
    play.OnRecorderCommand('t', {0.5f, -0.25f});
    EXPECT_FLOAT_EQ(Sim->FlowGravity.FRawVector.x, 0.025f);
    EXPECT_FLOAT_EQ(Sim->FlowGravity.FRawVector.y, -0.0125f);
    EXPECT_FLOAT_EQ(ThumbMoistureProxy.Thumb()->TiltX(), 0.5f);
    QSignalSpy wet(Form->Action_WetWholePaper, &QAction::triggered);
    QSignalSpy rewet(Form->Action_Rewet_Strokes, &QAction::triggered);
    play.OnRecorderCommand('m', {2});
    play.OnRecorderCommand('m', {1});
    play.OnRecorderCommand('m', {3});
    EXPECT_EQ(wet.count(), 1);
    EXPECT_EQ(rewet.count(), 1);
    play.OnRecorderCommand('k', {0});
    EXPECT_EQ(SimStepper.WetAreaLock, 0);
    play.OnRecorderCommand('t', {0, 0});
    EXPECT_TRUE(Sim->FlowGravity.IsZero());
}

TEST_F(PaperOpApp, ARecordingOfMoistureLockAndTiltReplaysToTheSamePaperState) {
    TStrokeRecorder rec;
    StrokeRecorder = &rec;
    struct TForget {
        ~TForget() {
            StrokeRecorder = nullptr;
            if (PaperDryer) PaperDryer->Host.RecordCommand = nullptr;
        }
    } forget;
    rec.State = srRecording;
    PaperDryer->Host.RecordCommand = [&rec](char c, const std::vector<float>& p) { rec.RecordCommand(c, p); };
    // The user locks the wet area (K), wets the whole paper and drags the thumbnail.
    Form->findChild<QAction*>("Action_LockWetArea")->trigger();
    Page->MenuItem("W1")->trigger();
    Page->Button("scButton_WetPaper")->click();
    TThumbMoisture* t = ThumbMoistureProxy.Thumb();
    const QPoint c(t->width() / 2, t->height() / 2);
    QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, c);
    QTest::mouseMove(t, c + QPoint(t->width() / 4, -t->width() / 10));
    QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, c + QPoint(t->width() / 4, -t->width() / 10));
    rec.State = srNotLoaded;
    const int lock = SimStepper.WetAreaLock;
    const glm::vec2 gravity = Sim->FlowGravity.FRawVector;
    EXPECT_EQ(lock, 1);
    EXPECT_NE(gravity, glm::vec2(0.0f));
    std::string letters;
    for (int i = 0; i < rec.StrokeFrameList.Count(); ++i)
        letters += rec.StrokeFrameList[i].Command;
    EXPECT_NE(letters.find('k'), std::string::npos) << letters;
    EXPECT_NE(letters.find('m'), std::string::npos) << letters;
    EXPECT_NE(letters.find('t'), std::string::npos) << letters;

    // Back to a level, unlocked paper; then the recording plays: the same state, and nothing more
    // is recorded while it plays.
    Page->SetLockAreaMode(0);
    t->LevelSurface();
    ASSERT_EQ(SimStepper.WetAreaLock, 0);
    ASSERT_TRUE(Sim->FlowGravity.IsZero());
    const int frames = rec.StrokeFrameList.Count();
    rec.State = srPlaying;
    TRecorderPlayback& play = *Form->Logic().Playback;
    for (int i = 0; i < frames; ++i) {
        const TStrokeFrame& f = rec.StrokeFrameList[i];
        play.OnRecorderCommand(f.Command, std::vector<float>(f.Params.begin(), f.Params.begin() + f.ParamCount));
    }
    EXPECT_EQ(SimStepper.WetAreaLock, lock);
    EXPECT_EQ(Sim->FlowGravity.FRawVector, gravity);
    EXPECT_EQ(rec.StrokeFrameList.Count(), frames);
    rec.State = srNotLoaded;
}

} // namespace
} // namespace lw
