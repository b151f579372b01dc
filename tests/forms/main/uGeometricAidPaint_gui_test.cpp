// The geometric drawing aid as a user paints with it: switched on from the View menu, the ruler
// turned by a Ctrl-drag, then a Shift-drag that wanders off the ruler still lays its paint along it
// (build/artifacts/geometric_aid.png, or geometric_aid-2x.png with QT_SCALE_FACTOR=2).
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointingDevice>
#include <QTabletEvent>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SettingsWindowFixture.h"
#include "WidgetInput.h"
#include "uMainScene.h"
#include "uMainWindow.h"
#include "uInput.h"
#include "uViewControl.h"

namespace lw {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class GeometricAidPaint : public TSettingsWindowFixture {
protected:
    TMainWindow& W() { return Form->Logic(); }
    void Key(bool down, Qt::Key key) {
        if (down)
            QTest::keyPress(Canvas, key);
        else
            QTest::keyRelease(Canvas, key);
        Frame();
    }
    // Press at the first point, one frame per move through the rest, release at the last.
    // With brush set, the brush's place on the paper after each move (paint-map texels).
    void DragThrough(const std::vector<QPoint>& path, Qt::KeyboardModifiers mods,
                     std::vector<glm::vec2>* brush = nullptr) {
        Mouse(QEvent::MouseMove, path.front(), Qt::NoButton, Qt::NoButton, mods);
        Frame();
        Mouse(QEvent::MouseButtonPress, path.front(), Qt::LeftButton, Qt::LeftButton, mods);
        Frame();
        for (size_t i = 1; i < path.size(); ++i) {
            Mouse(QEvent::MouseMove, path[i], Qt::NoButton, Qt::LeftButton, mods);
            Frame();
            if (brush) {
                const glm::vec3 p = W().Scene.DCBrushPosAndViewAdjust->Position;
                brush->push_back(TexelOfScene(p));
            }
        }
        Mouse(QEvent::MouseButtonRelease, path.back(), Qt::LeftButton, Qt::NoButton, mods);
        SettleStroke();
    }
    // View > Geometric Drawing Aid, then a Ctrl-drag round the view's centre from level to 30
    // degrees up; the ruler's angle.
    float AidOnAtThirtyDegrees() {
        for (int i = 0; i < 5; ++i)
            Frame();
        Form->activateWindow();
        Canvas->setFocus();
        EXPECT_TRUE(Canvas->hasFocus());
        QMenu* view = Form->menuBar()->findChild<QMenu*>("MenuView");
        EXPECT_NE(view, nullptr);
        if (!view) return 0.0f;
        QAction* item = nullptr;
        for (QAction* a : view->actions())
            if (a->text() == "Geometric Drawing Aid") item = a;
        EXPECT_NE(item, nullptr);
        if (!item) return 0.0f;
        EXPECT_FALSE(item->isChecked());
        item->trigger();
        Frame();
        EXPECT_TRUE(W().GeometricAidEnabled());
        EXPECT_TRUE(item->isChecked());
        const int w = Canvas->width(), h = Canvas->height();
        const glm::vec2 centre(w / 2, h / 2);
        const float r = static_cast<float>(std::min(w, h)) * 0.35f;
        std::vector<QPoint> arc;
        for (int i = 0; i <= 12; ++i) {
            const float t = kPi / 6.0f * static_cast<float>(i) / 12.0f;
            arc.emplace_back(static_cast<int>(std::lround(centre.x + r * std::cos(t))),
                             static_cast<int>(std::lround(centre.y - r * std::sin(t))));
        }
        Key(true, Qt::Key_Control);
        DragThrough(arc, Qt::ControlModifier);
        Key(false, Qt::Key_Control);
        const float angle = W().GeometricAid.Angle();
        EXPECT_NEAR(angle, kPi / 6.0f, 0.02f);
        EXPECT_FALSE(BrushHead->IsStroking());
        return angle;
    }
    struct TStrokeSpan {
        float Middle = 0.0f;   // the paint's mean distance across the line, in texels
        float Farthest = 0.0f; // the farthest painted texel across the line
        float Spread = 0.0f;   // the farthest painted texel from the paint's own middle, across the line
        float Length = 0.0f;   // how far the paint runs along the line
        float Turn = 90.0f;    // the angle between the paint's long axis and the line, in degrees
    };
    // Where a stroke's paint lies against the line through a canvas pixel along a direction (canvas
    // pixels, y down): the wet paint map's texels the stroke changed clearly (a quarter of the
    // greatest change; the faint spread of water around the stroke left aside).
    TStrokeSpan Span(const TLayerTexels& before, const TLayerTexels& after, QPoint start, glm::vec2 dirPx) {
        const int tw = after.Width, th = after.Height;
        const glm::vec2 s0(start.x(), start.y());
        const glm::vec2 a = TexelOf(s0);
        const glm::vec2 along = glm::normalize(TexelOf(s0 + dirPx * 100.0f) - a);
        const glm::vec2 across(-along.y, along.x);
        const std::vector<glm::vec4>& p0 = before.Maps[0];
        const std::vector<glm::vec4>& p1 = after.Maps[0];
        float most = 0.0f;
        for (size_t i = 0; i < p1.size(); ++i)
            most = std::max(most, glm::length(p1[i] - p0[i]));
        TStrokeSpan r;
        if (most <= 0.0f) return r;
        double weight = 0.0, ms = 0.0, mc = 0.0, ss = 0.0, cc = 0.0, sc = 0.0;
        float lo = 1e9f, hi = -1e9f, nearC = 1e9f, farC = -1e9f;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x);
                const float change = glm::length(p1[i] - p0[i]);
                if (change < most * 0.25f) continue;
                const glm::vec2 d = glm::vec2(x, y) - a;
                const double s = glm::dot(d, along), c = glm::dot(d, across);
                lo = std::min(lo, static_cast<float>(s));
                hi = std::max(hi, static_cast<float>(s));
                r.Farthest = std::max(r.Farthest, static_cast<float>(std::fabs(c)));
                nearC = std::min(nearC, static_cast<float>(c));
                farC = std::max(farC, static_cast<float>(c));
                weight += change;
                ms += change * s;
                mc += change * c;
                ss += change * s * s;
                cc += change * c * c;
                sc += change * s * c;
            }
        ms /= weight;
        mc /= weight;
        const double vs = ss / weight - ms * ms, vc = cc / weight - mc * mc, vsc = sc / weight - ms * mc;
        r.Middle = static_cast<float>(mc);
        r.Spread = std::max(farC - r.Middle, r.Middle - nearC);
        r.Length = hi - lo;
        r.Turn = static_cast<float>(0.5 * std::atan2(2.0 * vsc, vs - vc) * 180.0 / std::numbers::pi);
        std::printf("stroke: middle %.2f, farthest %.2f, spread %.2f, length %.2f texels, turned %.2f degrees\n",
                    r.Middle, r.Farthest, r.Spread, r.Length, r.Turn);
        return r;
    }
    // The paint map's texel (column, row from the map's first row) at a place on the paper, and
    // under a canvas pixel (of the widget's coordinates).
    glm::vec2 TexelOfScene(glm::vec3 p) {
        TCustomPaintLayer& l = *Paper->LayerManager->ActiveLayer();
        const float pw = W().Scene.PaperWidth(), ph = W().Scene.PaperHeight();
        return {(p.x / pw + 0.5f) * static_cast<float>(l.PaintMap()->Width()) - 0.5f,
                (0.5f - p.z / ph) * static_cast<float>(l.PaintMap()->Height()) - 0.5f};
    }
    glm::vec2 TexelOf(glm::vec2 pixel) {
        glm::vec3 p;
        const float r = static_cast<float>(Canvas->devicePixelRatioF()); // the view counts device pixels
        EXPECT_TRUE(W().View.ScreenPosToTable(pixel.x * r, pixel.y * r, p));
        return TexelOfScene(p);
    }
};

} // namespace

TEST_F(GeometricAidPaint, AShiftDragPaintsAlongTheRulerTurnedByACtrlDrag) {
    const float angle = AidOnAtThirtyDegrees();
    if (HasFatalFailure()) return;
    const int w = Canvas->width(), h = Canvas->height();
    const glm::vec2 dirPx(std::cos(angle), -std::sin(angle));
    const float reach = static_cast<float>(w) * 0.35f;

    // The brush's own stroke drawn exactly along the ruler, for where its paint lies beside the
    // pointer's line (the brush leans by where it is in the view), taken back; then from the same
    // press a Shift-drag straight to the right with a shaky hand, whose pointer ends far off the ruler.
    const TLayerTexels blank = ReadLayer();
    const QPoint press(w * 25 / 100, h * 6 / 10);
    std::vector<QPoint> along;
    for (int i = 0; i <= 24; ++i) {
        const glm::vec2 p = glm::vec2(press.x(), press.y()) + dirPx * (reach * static_cast<float>(i) / 24.0f);
        along.emplace_back(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
    DragThrough(along, Qt::NoModifier);
    const TLayerTexels onRuler = ReadLayer();
    QAction* undo = Form->findChild<QAction*>("Action_Undo");
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    Frame();
    ASSERT_TRUE(ReadLayer() == blank);
    std::vector<QPoint> path;
    for (int i = 0; i <= 24; ++i)
        path.emplace_back(press + QPoint(static_cast<int>(reach / 0.866f) * i / 24, (i % 3) * 4));
    Key(true, Qt::Key_Shift);
    std::vector<glm::vec2> brush;
    DragThrough(path, Qt::ShiftModifier, &brush);
    Key(false, Qt::Key_Shift);
    EXPECT_FALSE(BrushHead->IsStroking());
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    Shot(scale && std::string(scale) == "2" ? "geometric_aid-2x.png" : "geometric_aid.png");
    const TLayerTexels aided = ReadLayer();

    const TStrokeSpan ref = Span(blank, onRuler, press, dirPx);
    const TStrokeSpan got = Span(blank, aided, press, dirPx);
    ASSERT_GT(ref.Length, 0.0f) << "the stroke along the ruler left no paint";
    ASSERT_GT(got.Length, 0.0f) << "the Shift-drag left no paint";
    // The brush went along the ruler: every place it took lies within two texels of it.
    const glm::vec2 a = TexelOf(glm::vec2(press.x(), press.y()));
    const glm::vec2 dirTex = glm::normalize(TexelOf(glm::vec2(press.x(), press.y()) + dirPx * 100.0f) - a);
    ASSERT_FALSE(brush.empty());
    for (const glm::vec2& b : brush) {
        const glm::vec2 d = b - a;
        EXPECT_LE(std::fabs(d.x * dirTex.y - d.y * dirTex.x), 2.0f) << "the brush left the ruler at " << b.x << "," << b.y;
    }
    // Its paint runs along the ruler as far as that of the stroke drawn on it, in the ruler's
    // direction...
    EXPECT_GT(got.Length, ref.Length * 0.8f) << "the paint does not run along the ruler";
    EXPECT_LT(std::fabs(got.Turn), 5.0f) << "the paint turns off the ruler";
    // ...with the ruler inside the band the brush paints (its tuft leans to one side or the other
    // by up to half its width, stroke to stroke)...
    EXPECT_LE(std::fabs(got.Middle), ref.Farthest * 0.6f) << "the paint's middle is off the ruler";
    // ...and none strays towards the pointer, which ended a fifth of the view off the ruler.
    EXPECT_LE(got.Farthest, ref.Farthest + 4.0f) << "paint strayed towards the pointer";
}

// A pen dragged with Shift held follows the ruler as the mouse does. (In a process of its own: a
// second main window in one process loses its strokes.)
TEST_F(GeometricAidPaint, APenShiftDragPaintsAlongTheRuler) {
    const float angle = AidOnAtThirtyDegrees();
    if (HasFatalFailure()) return;
    test::TTestPen pen(9102, 5812);
    auto tablet = [&](QEvent::Type type, QPointF p, double pressure) {
        pen.Send(Canvas, type, p, pressure, Qt::ShiftModifier);
    };
    ASSERT_TRUE(Input->Stylus->TabletInProximity());
    const int w = Canvas->width(), h = Canvas->height();
    const glm::vec2 dirPx(std::cos(angle), -std::sin(angle));
    const float reach = static_cast<float>(w) * 0.35f;
    const QPoint press(w * 25 / 100, h * 6 / 10);
    const TLayerTexels blank = ReadLayer();
    Key(true, Qt::Key_Shift);
    tablet(QEvent::TabletMove, press, 0.0);
    Frame();
    tablet(QEvent::TabletPress, press, 0.6);
    Frame();
    std::vector<glm::vec2> brush;
    for (int i = 1; i <= 24; ++i) {
        tablet(QEvent::TabletMove, press + QPoint(static_cast<int>(reach / 0.866f) * i / 24, (i % 3) * 4), 0.6);
        Frame();
        brush.push_back(TexelOfScene(W().Scene.DCBrushPosAndViewAdjust->Position));
    }
    const QPoint end = press + QPoint(static_cast<int>(reach / 0.866f), 0);
    tablet(QEvent::TabletRelease, end, 0.0);
    Frame();
    SettleStroke();
    Key(false, Qt::Key_Shift);
    EXPECT_FALSE(BrushHead->IsStroking());
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    Shot(scale && std::string(scale) == "2" ? "geometric_aid_pen-2x.png" : "geometric_aid_pen.png");
    const TStrokeSpan got = Span(blank, ReadLayer(), press, dirPx);
    ASSERT_GT(got.Length, 0.0f) << "the pen's Shift-drag left no paint";
    const glm::vec2 a = TexelOf(glm::vec2(press.x(), press.y()));
    const glm::vec2 dirTex = glm::normalize(TexelOf(glm::vec2(press.x(), press.y()) + dirPx * 100.0f) - a);
    // The brush holds the pen's own offset from the tip (its stylus shift): it runs parallel to the
    // ruler, every place within two texels of the same distance from it.
    float nearest = 1e9f, farthest = -1e9f;
    for (const glm::vec2& b : brush) {
        const glm::vec2 d = b - a;
        const float across = d.x * dirTex.y - d.y * dirTex.x;
        nearest = std::min(nearest, across);
        farthest = std::max(farthest, across);
    }
    EXPECT_LE(farthest - nearest, 2.0f) << "the brush wandered off the ruler's line";
    // Along the ruler, most of the projected drag's length, and nothing towards where the pen ended.
    const float along = glm::length(TexelOf(glm::vec2(press.x(), press.y()) + dirPx * reach) - a);
    const float off = glm::length(TexelOf(glm::vec2(end.x(), end.y())) -
                                  TexelOf(glm::vec2(press.x(), press.y()) + dirPx * reach));
    EXPECT_GT(got.Length, along * 0.7f) << "the paint does not run along the ruler";
    EXPECT_LT(std::fabs(got.Turn), 5.0f) << "the paint turns off the ruler";
    // The whole band may lie a little to one side (the tuft leans by how fast the simulation's frames
    // came, stroke to stroke), so the stray is measured from the paint's own middle.
    EXPECT_LT(got.Spread, off * 0.3f) << "paint strayed towards the pen";
}

} // namespace lw
