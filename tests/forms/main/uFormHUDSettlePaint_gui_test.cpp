// The settle-paint overlay with the real main window under Xvfb: a wet stroke starts its countdown
// (screenshot mid-way: build/artifacts/settle-overlay.png), the countdown settles the wet paint into
// the layer; the brush panel's "Settling Timer" button shows and closes the window, key V settles
// through it with its degree, and its two sliders come back from the "_extra" settings file; the
// window keeps whole on the screen and clear of a modal box.
#include "SettleOverlayFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTouchEvent>
#include <QWindow>
#include <QToolButton>

#include "TestSupport.h"
#include "GLMatLibPingPong.h"
#include "uAutoSettler.h"
#include "uFormHUDSettlePaint.h"
#include "uFormHUDSettlePaintBinding.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormSettingsBinding.h"
#include "uFormSettingsStorages.h"
#include "uFrBrush.h"
#include "uIniFile.h"
#include "uBrushLoading.h"
#include "uPaintSettler.h"

namespace lw {
namespace {

class SettleOverlayApp : public TSettleOverlayFixture {
protected:
    SettleOverlayApp() : TSettleOverlayFixture("settle_overlay") {}
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    QToolButton* BrushTimerButton() {
        return qobject_cast<QToolButton*>(
            static_cast<TFrBrush*>(Panel->Frame(mtBrush))->Control("Button_Toggle_HUDSettlePaintTimer"));
    }
    // The active layer's wet paint (PaintMap) or settled paint (DryPaintMap), as the passes see them.
    std::vector<glm::vec4> Active(bool settled) {
        GL->MakeCurrent();
        const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
        TGLMatLibPingPong* lib = settled ? set.DryPaint : set.PaintMap;
        return test::ReadTexels(*lib->PingTex(lib->IndexOf(settled ? "DryPaintMap" : "PaintMap")));
    }
    static int Differing(const std::vector<glm::vec4>& a, const std::vector<glm::vec4>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += glm::any(glm::greaterThan(glm::abs(a[i] - b[i]), glm::vec4(1e-3f)));
        return n;
    }
};

TEST_F(SettleOverlayApp, AWetStrokeCountsDownAndSettlesIntoTheLayer) {
    TSettleOverlayLogic& o = Overlay->Logic();
    // The window shows at start (its button is down at design) with the brush panel's switch on.
    EXPECT_TRUE(Overlay->isVisible());
    ASSERT_NE(BrushTimerButton(), nullptr);
    EXPECT_TRUE(BrushTimerButton()->isChecked());
    EXPECT_TRUE(Overlay->Switch_AutoSettle->isChecked());
    EXPECT_TRUE(BrushHead->AutoSettleEnabled);
    Overlay->scGPTrackBar_SettleDegree->setValue(20); // a whole settle: the wet maps empty
    BrushHead->SetMasterWetness(0.5f);
    const int32_t n = SettleStepCount(BrushHead->BrushLoading->MasterWetness().GetWetness(), 0.0f, false);
    ASSERT_GT(n, 3);
    EXPECT_EQ(o.CircleMax(), n);

    const std::vector<glm::vec4> wet0 = Active(false), settled0 = Active(true);
    const int w = Canvas->width(), h = Canvas->height();
    Drag(QPoint(w / 3, h / 2), QPoint(w * 2 / 3, h / 2), 20);
    ASSERT_GT(Differing(wet0, Active(false)), 50) << "the stroke left wet paint";
    ASSERT_FALSE(Form->Logic().Host.AutoSettlerCanGoIdle());
    int frames = 0;
    for (; o.CircleValue() < n / 3 && frames < n * n; ++frames)
        Frame();
    EXPECT_GE(o.CircleValue(), 1);
    EXPECT_LT(o.CircleValue(), n);
    EXPECT_EQ(Overlay->Button_SettlePaint->text(), QString::number(o.CircleValue()));
    auto* bar = qobject_cast<QProgressBar*>(static_cast<TFrBrush*>(Panel->Frame(mtBrush))->Control("ProgressBar_AutoSettle"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), n);
    EXPECT_EQ(bar->value(), o.CircleValue());

    // Mid-way: the overlay over the canvas.
    Overlay->move(Canvas->mapToGlobal(QPoint(w - Overlay->width() - 20, 20)));
    Overlay->raise();
    Pump();
    GL->MakeCurrent();
    Form->Logic().RenderViewer();
    Canvas->update();
    Pump();
    QTest::qWait(100);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    shot.save(QString::fromStdString((Artifacts() / "settle-overlay.png").string()));
    EXPECT_FALSE(shot.isNull());

    while (!Form->Logic().Host.AutoSettlerCanGoIdle() && frames < n * n + 50) {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(Form->Logic().Host.AutoSettlerCanGoIdle()) << "after " << frames << " frames";
    ASSERT_NE(PaintSettler, nullptr);
    EXPECT_FLOAT_EQ(PaintSettler->LastUsedSetleDegree(), 1.0f);
    EXPECT_EQ(Differing(wet0, Active(false)), 0) << "the wet paint map is empty again";
    EXPECT_GT(Differing(settled0, Active(true)), 50) << "the settled paint holds the stroke";
    // Once the wetness change's 2-second feedback is over, the next simulated frames show the idle
    // caption (none runs while the undo history is busy).
    QTest::qWait(2100);
    EXPECT_FALSE(o.JustSpeedAdjusted());
    for (int i = 0; i < 30 && Overlay->Button_SettlePaint->text() != "-"; ++i)
        Frame();
    EXPECT_EQ(Overlay->Button_SettlePaint->text(), "-");
}

// An undo puts the paint back as it was before the stroke: the countdown for that stroke stops.
TEST_F(SettleOverlayApp, AnUndoStopsTheCountdown) {
    TSettleOverlayLogic& o = Overlay->Logic();
    BrushHead->SetMasterWetness(0.5f);
    const int w = Canvas->width(), h = Canvas->height();
    Drag(QPoint(w / 3, h / 2), QPoint(w * 2 / 3, h / 2), 20);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_FALSE(Form->Logic().Host.AutoSettlerCanGoIdle()) << "counting down";
    auto* undo = Form->findChild<QAction*>("Action_Undo");
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    EXPECT_TRUE(Form->Logic().Host.AutoSettlerCanGoIdle());
    EXPECT_EQ(Overlay->Button_SettlePaint->text(), QString::number(o.CircleValue()));
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(Form->Logic().Host.AutoSettlerCanGoIdle()) << "no countdown starts by itself";
}

// The system takes a touch sequence away mid-stroke: the stroke ends where it is, its paint stays,
// and the overlay forgets it (no countdown until the next stroke).
TEST_F(SettleOverlayApp, ACancelledTouchEndsTheStrokeAndTheOverlayForgetsIt) {
    BrushHead->SetMasterWetness(0.5f);
    const std::vector<glm::vec4> wet0 = Active(false);
    const int w = Canvas->width(), h = Canvas->height();
    Mouse(QEvent::MouseMove, QPoint(w / 3, h / 2), Qt::NoButton, Qt::NoButton);
    Frame();
    Mouse(QEvent::MouseButtonPress, QPoint(w / 3, h / 2), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i) {
        Frame();
        Mouse(QEvent::MouseMove, QPoint(w / 3 + i * w / 30, h / 2), Qt::NoButton, Qt::LeftButton);
    }
    Frame();
    ASSERT_TRUE(BrushHead->IsStroking());
    QTouchEvent cancel(QEvent::TouchCancel, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(Canvas, &cancel);
    EXPECT_FALSE(BrushHead->IsStroking());
    EXPECT_EQ(Overlay->Button_SettlePaint->text(), "-");
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(Form->Logic().Host.AutoSettlerCanGoIdle()) << "no countdown for the cancelled stroke";
    EXPECT_GT(Differing(wet0, Active(false)), 10) << "its paint stays";
    Mouse(QEvent::MouseButtonRelease, QPoint(w * 2 / 3, h / 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(BrushHead->IsStroking());
}

// A move to another screen (or a density change of its own) kicks the layout once.
TEST_F(SettleOverlayApp, AScreenChangeRunsTheWidthFix) {
    ASSERT_TRUE(Overlay->isVisible());
    ASSERT_NE(Overlay->windowHandle(), nullptr);
    const int before = Overlay->DpiChangeCount(), width = Overlay->width();
    emit Overlay->windowHandle()->screenChanged(QGuiApplication::primaryScreen());
    EXPECT_EQ(Overlay->DpiChangeCount(), before + 1);
    EXPECT_EQ(Overlay->width(), width) << "the kick leaves the window as wide as it was";
}

TEST_F(SettleOverlayApp, TheTimerButtonsShowAndCloseItAndKeyVSettlesThroughIt) {
    QToolButton* button = BrushTimerButton();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(Panel->AppMenu, nullptr);
    QToolButton* menuButton = Panel->AppMenu->Button("Button_Toggle_HUDSettlePaintTimer");
    ASSERT_NE(menuButton, nullptr);
    ASSERT_TRUE(menuButton->isEnabled());
    button->click(); // up: closed
    Pump();
    EXPECT_FALSE(Overlay->isVisible());
    EXPECT_FALSE(Settings.Bool(TSettingsCtl::Button_Toggle_HUDSettlePaintTimer));
    button->click(); // down: shown
    Pump();
    EXPECT_TRUE(Overlay->isVisible());
    EXPECT_TRUE(Settings.Bool(TSettingsCtl::Button_Toggle_HUDSettlePaintTimer));
    EXPECT_TRUE(menuButton->isChecked());
    Overlay->CloseButton()->click(); // the window's own close: both buttons up
    Pump();
    EXPECT_FALSE(Overlay->isVisible());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(menuButton->isChecked());
    EXPECT_FALSE(Settings.Bool(TSettingsCtl::Button_Toggle_HUDSettlePaintTimer));
    // The App Menu's button: one press shows it, the next closes it; both buttons follow.
    for (const bool shown : {true, false, true}) {
        menuButton->click();
        Pump();
        EXPECT_EQ(Overlay->isVisible(), shown);
        EXPECT_EQ(menuButton->isChecked(), shown);
        EXPECT_EQ(button->isChecked(), shown);
        EXPECT_EQ(Settings.Bool(TSettingsCtl::Button_Toggle_HUDSettlePaintTimer), shown);
    }

    // The overlay's switch off: the brush panel's follows; a stroke then waits for the user.
    Overlay->Switch_AutoSettle->setChecked(false);
    EXPECT_FALSE(Settings.Bool(TBrushCtl::Switch_AutoSettle));
    EXPECT_FALSE(BrushHead->AutoSettleEnabled);
    BrushHead->SetMasterWetness(0.5f);
    Overlay->scGPTrackBar_SettleDegree->setValue(15);
    EXPECT_EQ(Overlay->scGPLabel_Degree->text(), "Degree = 0.75");
    const int w = Canvas->width(), h = Canvas->height();
    Drag(QPoint(w / 3, h / 2), QPoint(w * 2 / 3, h / 2), 20);
    EXPECT_TRUE(Form->Logic().Host.AutoSettlerCanGoIdle());
    QAction* settle = Form->findChild<QAction*>("Action_SettlePaint");
    ASSERT_NE(settle, nullptr);
    EXPECT_EQ(settle->shortcut(), QKeySequence(Qt::Key_V));
    settle->trigger();
    ASSERT_NE(PaintSettler, nullptr);
    EXPECT_FLOAT_EQ(PaintSettler->LastUsedSetleDegree(), 0.75f);
}

// Shown from a place beyond the screen (stored at another scale) it comes whole onto the screen; a
// modal box that opens under it moves it aside, and it goes back once the box has gone.
TEST_F(SettleOverlayApp, TheTimerStaysOnTheScreenAndClearOfAModalBox) {
    QToolButton* button = BrushTimerButton();
    ASSERT_NE(button, nullptr);
    if (Overlay->isVisible()) button->click();
    Pump();
    const QRect area = Overlay->screen()->availableGeometry();
    Overlay->move(area.right() - 40, area.bottom() - 30);
    button->click();
    Pump();
    ASSERT_TRUE(Overlay->isVisible());
    EXPECT_TRUE(area.contains(Overlay->frameGeometry())) << "off the screen after its show";

    // A box centred where the timer stands.
    const QPoint home(area.center().x() - Overlay->width() / 2, area.center().y() - Overlay->height() / 2);
    Overlay->move(home);
    Pump();
    QDialog box(Form.get());
    box.resize(320, 200);
    box.setModal(true);
    box.move(area.center() - QPoint(160, 100));
    box.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !Overlay->frameGeometry().intersects(box.frameGeometry()); }, 5000))
        << "the timer covers the modal box";
    EXPECT_TRUE(area.contains(Overlay->frameGeometry()));
    box.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Overlay->pos() == home; }, 5000)) << "the timer did not go back";
}

TEST_F(SettleOverlayApp, TheSlidersComeBackFromTheExtraFileClamped) {
    Overlay->scGPTrackBar_SettleDegree->setValue(15);
    Overlay->scGPTrackBar_SpeedAdjust->setValue(-3);
    Binding.reset(); // the program's way out: the overlay's values go into the file's copy
    Panel->Storages.Save();
    const std::filesystem::path file = Folder / "L_extra.cfg";
    ASSERT_TRUE(std::filesystem::exists(file));

    TSettleOverlayLogic logic;
    TFormHUDSettlePaint restored(&logic);
    restored.RestoreFromStorage(TIniFile(file));
    EXPECT_EQ(restored.scGPTrackBar_SettleDegree->value(), 15);
    EXPECT_EQ(restored.scGPTrackBar_SpeedAdjust->value(), -3);
    EXPECT_FLOAT_EQ(logic.SettleDegree(), 0.75f);
    EXPECT_FLOAT_EQ(logic.SpeedAdjustment(), -0.375f);

    // Values beyond the sliders' ranges (a hand-edited file) are clamped.
    TIniFile bad(file);
    bad.WriteString("FormHUDSettlePaint", "scGPTrackBar_SettleDegree.Value", "99");
    bad.WriteString("FormHUDSettlePaint", "scGPTrackBar_SpeedAdjust.Value", "-50");
    restored.RestoreFromStorage(bad);
    EXPECT_EQ(restored.scGPTrackBar_SettleDegree->value(), 20);
    EXPECT_EQ(restored.scGPTrackBar_SpeedAdjust->value(), -8);
    EXPECT_FLOAT_EQ(logic.SettleDegree(), 1.0f);
    EXPECT_FLOAT_EQ(logic.SpeedAdjustment(), -1.0f);
}

} // namespace
} // namespace lw
