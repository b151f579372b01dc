// Auto-settle and undo on the real main window under Xvfb: the automatic settles after a stroke
// belong to that stroke's undo step. Each Ctrl+Z takes back one stroke with its settles, exactly as
// the layer was before the stroke; five Ctrl+Z after five strokes leave the paper blank, and Ctrl+Y
// brings the strokes back settled.
#include "SettleOverlayFixture.h"

#include <QCheckBox>
#include <QSlider>

#include "TestSupport.h"
#include "uAutoSettler.h"
#include "uBrushLoading.h"
#include "uPaintSettler.h"

namespace lw {
namespace {

class AutoSettleUndo : public TSettleOverlayFixture {
protected:
    AutoSettleUndo() : TSettleOverlayFixture("auto_settle_undo") {}
    // A horizontal stroke at the given height; the layer is read right before the press (what the
    // stroke's undo step keeps). Then frames until every automatic settle after it is done.
    TLayerTexels StrokeAndSettle(double y, int& settles) {
        const int w = Canvas->width(), h = Canvas->height();
        const QPoint from(w * 3 / 10, static_cast<int>(h * y)), to(w * 6 / 10, static_cast<int>(h * y));
        Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        const TLayerTexels before = ReadLayer();
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Frame();
        for (int i = 1; i <= 12; ++i) {
            Mouse(QEvent::MouseMove, from + (to - from) * i / 12, Qt::NoButton, Qt::LeftButton);
            Frame();
        }
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        SettleStroke();
        const int undoBefore = UndoManager->UndoStack.Count();
        // Each settle rests a moment on the clock before the next may run: the frames go on with the
        // window's events (bounded), as the program's loop does.
        int frames = 0;
        while (!Form->Logic().Host.AutoSettlerCanGoIdle() && frames < 2000) {
            Frame();
            QCoreApplication::processEvents();
            if (PaintSettler->IsSettling()) QTest::qWait(5);
            ++frames;
        }
        EXPECT_TRUE(Form->Logic().Host.AutoSettlerCanGoIdle())
            << "still counting after " << frames << " frames";
        settles = SettleCount - settles;
        EXPECT_EQ(UndoManager->UndoStack.Count(), undoBefore) << "a settle took an undo step of its own";
        return before;
    }
    int SettleCount = 0;
};

} // namespace

TEST_F(AutoSettleUndo, FiveCtrlZAfterFiveSettledStrokesLeaveThePaperBlank) {
    struct Case {
        const char* name;
        int degree;     // settling-degree slider, 0..20
        int speed;      // time-adjustment slider, -8..8
        int minSettles; // automatic settles after each stroke
    };
    const Case cases[] = {
        // N = Round(16.6 x 0.25) = 4 steps of 4 frames; half settles, then three repeats.
        {"half settles with repeats", 10, -6, 4},
        // N = 0: one whole settle at the first frame after the stroke.
        {"one whole settle at once", 20, -8, 1},
    };
    ASSERT_NE(PaintSettler, nullptr);
    ASSERT_TRUE(Overlay->Switch_AutoSettle->isChecked());
    ASSERT_TRUE(BrushHead->AutoSettleEnabled);
    ASSERT_FALSE(Overlay->scGPCheckBox_SettlePaintSaveUndo->isChecked());
    ASSERT_GE(UndoManager->LevelOfUndo(), 5);
    // Count the settles the main window runs.
    auto settleHook = Overlay->Logic().Host.MainSettlePaint;
    ASSERT_TRUE(settleHook);
    Overlay->Logic().Host.MainSettlePaint = [this, settleHook](float d, bool save, bool reg, bool hint) {
        ++SettleCount;
        settleHook(d, save, reg, hint);
    };
    for (int i = 0; i < 5; ++i)
        Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Overlay->scGPTrackBar_SettleDegree->setValue(c.degree);
        Overlay->scGPTrackBar_SpeedAdjust->setValue(c.speed);
        BrushHead->SetMasterWetness(0.5f);
        UndoManager->Clear();
        std::vector<TLayerTexels> before;
        for (int s = 0; s < 5; ++s) {
            int settles = SettleCount;
            before.push_back(StrokeAndSettle(0.15 + 0.15 * s, settles));
            EXPECT_GE(settles, c.minSettles) << "stroke " << s;
        }
        const TLayerTexels painted = ReadLayer();
        ASSERT_FALSE(painted == before[0]);
        Shot((std::string("autosettle_undo_painted_") + std::to_string(&c - cases) + ".png").c_str());
        // Each Ctrl+Z: the layer as right before one more stroke, its settles gone with it.
        for (int k = 4; k >= 0; --k) {
            QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(ReadLayer() == before[static_cast<size_t>(k)]) << "after undo of stroke " << k;
        }
        Frame();
        Shot((std::string("autosettle_undo_blank_") + std::to_string(&c - cases) + ".png").c_str());
        EXPECT_TRUE(Form->Logic().Host.AutoSettlerCanGoIdle()) << "an undo left a countdown running";
        // Ctrl+Y five times: the strokes back, settled as they were.
        for (int k = 0; k < 5; ++k)
            QTest::keyClick(Canvas, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(ReadLayer() == painted);
        // The next case starts from a blank layer again.
        for (int k = 0; k < 5; ++k)
            QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(ReadLayer() == before[0]);
    }
}

} // namespace lw
