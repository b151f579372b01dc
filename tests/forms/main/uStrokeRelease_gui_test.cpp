// A stroke ends where the mouse button came up. The brush goes on touching the paper for a few
// frames after the release while it lifts; pointer moves that arrive meanwhile (in the same batch of
// events as the release, or between the lifting frames) move the cursor, not the stroke.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "uBrushHead.h"
#include "uClock.h"

namespace lw {
namespace {

class StrokeRelease : public TMainWindowFixture {
protected:
    // The program's clock stands still: no timer of the program runs between the scripted frames, so
    // a loaded machine cannot add frames of its own to the brush's lifting.
    TManualClock manualClock;
    TScopedClock scopedManual{manualClock};
    // The last paint-map row the stroke changed (-1: none).
    static int LastRow(const TLayerTexels& before, const TLayerTexels& after) {
        int total = 0;
        const std::vector<int> rows = ChangedRows(before, after, total);
        const auto it = std::find_if(rows.rbegin(), rows.rend(), [](int n) { return n > 0; });
        return it == rows.rend() ? -1 : static_cast<int>(rows.rend() - it) - 1;
    }
};

} // namespace

TEST_F(StrokeRelease, MovesAfterTheReleaseDoNotBendTheStroke) {
    struct Case {
        const char* name;
        std::vector<int> drops; // pointer moves after the release: pixels below the release row
        bool framesBetween;     // each move after a frame (the brush still lifting) or all in one batch
    };
    const Case cases[] = {
        {"one move in the release's batch", {150}, false},
        {"a run of moves in the release's batch", {30, 60, 90, 120, 150}, false},
        {"moves while the brush lifts", {50, 100, 150}, true},
    };
    for (int i = 0; i < 5; ++i)
        Frame();
    const int w = Canvas->width(), h = Canvas->height();
    const QPoint from(w * 3 / 10, h / 4), to(w * 6 / 10, h / 4);
    auto stroke = [&](const Case* c) {
        Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        Frame();
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Frame();
        for (int i = 1; i <= 20; ++i) {
            Mouse(QEvent::MouseMove, from + (to - from) * i / 20, Qt::NoButton, Qt::LeftButton);
            Frame();
        }
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        if (c)
            for (int d : c->drops) {
                Mouse(QEvent::MouseMove, to + QPoint(0, d), Qt::NoButton, Qt::NoButton);
                if (c->framesBetween) Frame();
            }
        SettleStroke();
        EXPECT_FALSE(BrushHead->IsStroking());
    };
    // The same stroke with nothing after the release: how far down its paint reaches.
    const TLayerTexels blank = ReadLayer();
    stroke(nullptr);
    const int reference = LastRow(blank, ReadLayer());
    ASSERT_GE(reference, 0) << "the stroke left no paint";
    QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(ReadLayer() == blank);
    // A few rows of slack for the paint's flow; the pointer went 150 canvas pixels further down.
    const int slack = std::max(3, blank.Height / 40);
    for (const Case& c : cases) {
        stroke(&c);
        const TLayerTexels after = ReadLayer();
        const int last = LastRow(blank, after);
        EXPECT_LE(last, reference + slack) << c.name << ": the stroke followed the pointer after the release";
        Shot((std::string("stroke_release_") + std::to_string(&c - cases) + ".png").c_str());
        QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(ReadLayer() == blank) << c.name;
    }
}

} // namespace lw
