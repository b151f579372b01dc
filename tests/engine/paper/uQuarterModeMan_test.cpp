/*
 * Checks the quarter mode manager from its parameter tables up to its effects on paper and scene,
 * then the dashed line builder. Tables, events and guide lines need just a bare TQuarterModeMan,
 * with a dummy cube as parent for the lines. The square-paper tests go through a TPaper in
 * TSquareWorld, where a scripted prompter answers for the user and a callback records the margins
 * instead of resizing anything. Nothing here sets up a GL context; line geometry is checked as
 * computed triangles.
 */
#include <gtest/gtest.h>

#include <string>

#include "uGLLines.h"
#include "uGLScene.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uQuarterModeMan.h"

using namespace lw;

namespace {

// Read as a scale and offset pair per axis, X turns 0.25 into -0.25 + 1 = 0.75 on the first axis
// and leaves the second alone; Y does the reverse and XY does both. E and F have the same form
// with an offset of 1.5.
const TVector4f I(1, 0, 1, 0), X(-1, 1, 1, 0), Y(1, 0, -1, 1), XY(-1, 1, -1, 1);
const TVector4f E(1, 0, -1, 1.5f), F(-1, 1.5f, 1, 0), Z(0, 0, 0, 0);

TEST(QuarterModeMan, ParamsByModeAndPaintedQuarter) {
    struct Row {
        TQuarterMode mode;
        TQuarter quarter;
        TVector4f tl, tr, bl, br, t, l;
    };
    // The painted quarter gets I, the one beside it X, the one above or below Y and the diagonal
    // one XY, whatever the mode. The modes differ in t and l alone. Read in the order tl, tr, bl,
    // br, the nonzero entries of t fall on the two quarters next to the painted one: painting top
    // right marks top left and bottom right.
    const Row rows[] = {
        {qmFlips, qtTopRight, X, I, XY, Y, Z, Z},
        {qmFlips, qtBottomRight, XY, Y, X, I, Z, Z},
        {qmFlips, qtTopLeft, I, X, Y, XY, Z, Z},
        {qmFlips, qtBottomLeft, Y, XY, I, X, Z, Z},
        {qmRotate90, qtTopRight, X, I, XY, Y, {1, 0, 0, 1}, Z},
        {qmRotate90, qtBottomRight, XY, Y, X, I, {0, 1, 1, 0}, Z},
        {qmRotate90, qtTopLeft, I, X, Y, XY, {0, 1, 1, 0}, Z},
        {qmRotate90, qtBottomLeft, Y, XY, I, X, {1, 0, 0, 1}, Z},
        {qmRotate90Flips, qtTopRight, X, I, XY, Y, {2, 0, 0, 2}, F},
        {qmRotate90Flips, qtBottomRight, XY, Y, X, I, {0, 2, 2, 0}, E},
        {qmRotate90Flips, qtTopLeft, I, X, Y, XY, {0, 2, 2, 0}, E},
        {qmRotate90Flips, qtBottomLeft, Y, XY, I, X, {2, 0, 0, 2}, F},
        {qmRotate90Flips, qtUndefined, Z, Z, Z, Z, Z, Z},
        {qmFlips, qtUndefined, Z, Z, Z, Z, Z, Z},
    };
    TQuarterModeMan m;
    for (const Row& r : rows) {
        m.SetQuarterMode(r.mode);
        // Asked before the current quarter is set, so the manager still holds the previous row's
        // quarter; the explicit argument must win over it. The manager stays off throughout, and
        // the parameters are given all the same.
        const TQuarterParam p = m.GetParam(r.quarter);
        const std::string at = m.GetModeName() + " quarter " + std::to_string(int(r.quarter));
        EXPECT_EQ(p.TL, r.tl) << at;
        EXPECT_EQ(p.TR, r.tr) << at;
        EXPECT_EQ(p.BL, r.bl) << at;
        EXPECT_EQ(p.BR, r.br) << at;
        EXPECT_EQ(p.Transpose, r.t) << at;
        EXPECT_EQ(p.LS, r.l) << at;
        m.SetCurrentQuarter(r.quarter);
        EXPECT_EQ(m.GetParam(), p) << at;
    }
    // A number outside the modes gets a name too, not an error.
    EXPECT_EQ(TQuarterModeMan::ModeName(7), "None");
}

TEST(QuarterModeMan, ModeChangeEventAndUndoQuarter) {
    TQuarterModeMan m;
    // The count goes 0 for the same mode, 1 for Rotate 90, 2 for on and 3 for off. Setting the
    // current quarter must add nothing, or the last checks fail.
    int events = 0;
    m.OnQuarterModeChange = [&](TQuarterModeMan*) { ++events; };
    m.SetQuarterMode(qmFlips);
    EXPECT_EQ(events, 0) << "the present mode raises nothing";
    m.SetQuarterMode(qmRotate90);
    m.SetQuarterMode(qmRotate90);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(m.QuaterModeRequireSquare());

    m.SetCurrentQuarter(qtBottomLeft);
    EXPECT_EQ(m.GetUndoQuarter(), qtUndefined) << "off";
    m.SetEnabled(true);
    m.SetCurrentQuarter(qtBottomLeft);
    EXPECT_EQ(m.GetUndoQuarter(), qtBottomLeft);
    // Switching off also forgets the current quarter, so no undo can refer to it.
    m.SetEnabled(false);
    EXPECT_EQ(m.CurrentQuarter(), qtUndefined);
    EXPECT_EQ(m.GetUndoQuarter(), qtUndefined);
    // Switching on and off is a change too (the panels show it); re-applying the same is not.
    EXPECT_EQ(events, 3);
    m.SetEnabled(false);
    EXPECT_EQ(events, 3);
}

// A paper of the given size whose crop/expand requests are recorded.
struct TSquareWorld {
    TPaper paper;
    std::vector<TMargin4i> crops;
    TScriptedPrompter prompter;
    explicit TSquareWorld(int w, int h) {
        paper.PaintSimDimensons.TargetPaintMapDim = TDim2D{w, h};
        // Captures this, so the world must stay where it was built as long as the paper may call
        // back.
        paper.OnUserCropExpand = [this](const TMargin4i& d) { crops.push_back(d); };
        // Null parent: these tests need no guide lines.
        paper.ArtworkInfo.QuarterModeMan.Init(nullptr);
    }
};

TEST(QuarterModeMan, RotatingModeOnNonSquarePaperOffersSquarePaper) {
    struct Case {
        bool raw;
        int answer;
        const char* text;
    };
    const Case cases[] = {
        {false, mrYes,
         "The Quarter Mode Rotate 90 requires square paper. Do you want to make paper 15 x 15?"},
        {true, mrYes,
         "The Quarter Mode Rotate 90 requires square paper. Do you want to make paper 1000 x 1000?"},
        {false, mrCancel,
         "The Quarter Mode Rotate 90 requires square paper. Do you want to make paper 15 x 15?"},
    };
    for (const Case& c : cases) {
        TSquareWorld w(1000, 800);
        // Declared after w, so it ends before the prompter it refers to.
        TScopedPrompter scope(w.prompter);
        w.paper.SetRawUnit(c.raw);
        TQuarterModeMan& m = w.paper.ArtworkInfo.QuarterModeMan;
        int idle = 0;
        m.ResetIdle = [&] { ++idle; };
        m.SetQuarterMode(qmRotate90); // off: nothing asked
        EXPECT_TRUE(w.prompter.Records().empty());
        // The answer is queued first because the prompt is raised and answered inside SetEnabled.
        w.prompter.PushResult(c.answer);
        m.SetEnabled(true); // switching on asks
        ASSERT_EQ(w.prompter.Records().size(), 1u);
        EXPECT_EQ(w.prompter.Records()[0].Text, c.text);
        EXPECT_EQ(w.prompter.Records()[0].Buttons, StandardButtons({mrYes, mrCancel}));
        // Counted once for either answer, cancel included.
        EXPECT_EQ(idle, 1);
        if (c.answer == mrYes) {
            ASSERT_EQ(w.crops.size(), 1u);
            const TMargin4i d = w.crops[0];
            EXPECT_EQ(d.Left, 0);
            EXPECT_EQ(d.Right, 0);
            // Width 1000 less height 800 leaves 200 to add, 100 on each side. Positive margins
            // expand the paper.
            EXPECT_EQ(d.Top, 100);
            EXPECT_EQ(d.Bottom, 100);
        } else {
            EXPECT_TRUE(w.crops.empty());
        }
        // Flips need no square paper; a suppressed prompt asks nothing.
        w.prompter.Clear();
        m.SetQuarterMode(qmFlips);
        // The manager is still on here, so without this the next mode would ask again.
        m.AutoSetSquarePaper = false;
        m.SetQuarterMode(qmRotate90Flips);
        EXPECT_TRUE(w.prompter.Records().empty());
    }
}

TEST(QuarterModeMan, SquarePaperMargins) {
    struct Case {
        int w, h, left, top, right, bottom;
    };
    // The shorter side grows to the longer one, and an odd difference cannot be split evenly. For
    // 1000 x 801 the 199 goes 100 to the top and 99 to the bottom; for 801 x 1000 it goes 99 to
    // the left and 100 to the right. Swapping the halves would shift the image by a pixel.
    const Case cases[] = {{1000, 800, 0, 100, 0, 100},
                          {1000, 801, 0, 100, 0, 99},
                          {801, 1000, 99, 0, 100, 0},
                          {640, 640, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        const TMargin4i d = TQuarterModeMan::SquarePaperMargin(c.w, c.h);
        EXPECT_EQ(d.Left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(d.Top, c.top) << c.w << "x" << c.h;
        EXPECT_EQ(d.Right, c.right) << c.w << "x" << c.h;
        EXPECT_EQ(d.Bottom, c.bottom) << c.w << "x" << c.h;
    }
    TSquareWorld square(640, 640);
    square.paper.MakeSquarePaper();
    EXPECT_TRUE(square.crops.empty()) << "a square paper is left alone";
}

TEST(QuarterModeMan, GuideLinesExistOnlyWhileOnAndWanted) {
    TGLDummyCube cube("QuarterLines");
    TQuarterModeMan m;
    m.Init(&cube);
    m.SetDPIScale(2.4f);
    m.SetEnabled(true);
    EXPECT_EQ(cube.ChildCount(), 0) << "no guide lines wanted";
    // Both conditions now hold, so the axis lines and the active quarter lines are created as
    // children of the cube.
    m.SetShowGridlines(true);
    ASSERT_EQ(cube.ChildCount(), 2);
    ASSERT_NE(m.AxisLines(), nullptr);
    EXPECT_TRUE(cube.Visible && m.AxisLines()->Visible && m.ActiveQuarterLines()->Visible);
    // The DPI scale of 2.4 ends up as a whole width of 2.
    EXPECT_EQ(m.AxisLines()->LineWidth, 2.0f);
    EXPECT_EQ(m.AxisLines()->StipplePattern, 255);
    EXPECT_EQ(m.ActiveQuarterLines()->LineColor, TVector4f(1, 0, 0, 0.4f));
    struct Case {
        TQuarter q;
        float sx, sz;
    };
    // One set of lines serves each quarter by mirroring: right quarters negate x, top quarters
    // negate z. An undefined quarter leaves both at 1, the same as bottom left.
    for (const Case c : {Case{qtTopRight, -1, -1}, Case{qtBottomRight, -1, 1}, Case{qtTopLeft, 1, -1},
                         Case{qtBottomLeft, 1, 1}, Case{qtUndefined, 1, 1}}) {
        m.SetCurrentQuarter(c.q);
        EXPECT_EQ(m.ActiveQuarterLines()->Scale.x, c.sx) << int(c.q);
        EXPECT_EQ(m.ActiveQuarterLines()->Scale.z, c.sz) << int(c.q);
    }
    m.SetEnabled(false);
    EXPECT_EQ(cube.ChildCount(), 0);
    EXPECT_FALSE(cube.Visible);
    // The lines are destroyed, not hidden, so a pointer from AxisLines must not be kept across a
    // switch.
    EXPECT_EQ(m.AxisLines(), nullptr);
    // The wish for grid lines survives being off: they return without another SetShowGridlines.
    m.SetEnabled(true);
    EXPECT_EQ(cube.ChildCount(), 2);
    // Removes the lines even though the manager is still on.
    m.Finalize();
    EXPECT_EQ(cube.ChildCount(), 0);
}

TEST(GLLines, DashesFollowTheStipplePatternInScreenPixels) {
    TGLLines l;
    l.LineWidth = 2.0f;
    // A horizontal segment of 64 pixels on a 64 x 32 viewport (identity projection).
    l.Nodes = {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    EXPECT_EQ(l.BuildTriangles(glm::mat4(1.0f), 64, 32).size(), 6u) << "solid: one quad";
    l.StipplePattern = 255; // 8 on, 8 off
    const std::vector<glm::vec2> t = l.BuildTriangles(glm::mat4(1.0f), 64, 32);
    // 64 pixels / 16 per pattern period = 4 dashes, each a quad of 6 vertices.
    ASSERT_EQ(t.size(), 4u * 6u);
    // The second dash starts 16 pixels in and is 8 pixels long, 2 pixels thick.
    EXPECT_NEAR((t[6].x + 1.0f) * 32.0f, 16.0f, 1e-4f);
    // Vertex 6 opens the second quad. Half the viewport width, 32, turns x into pixels: -0.25
    // gives 0.75 * 32 = 24, the end of the dash. Heights use 16, half of 32.
    EXPECT_NEAR((t[7].x + 1.0f) * 32.0f, 24.0f, 1e-4f);
    EXPECT_NEAR((t[8].y - t[6].y) * 16.0f, 2.0f, 1e-4f);
    // Nodes are taken in pairs, so the third waits for a partner and the count stays at 24.
    l.Nodes.push_back({0.0f, 0.0f, 0.0f}); // an odd node makes no segment
    EXPECT_EQ(l.BuildTriangles(glm::mat4(1.0f), 64, 32).size(), 4u * 6u);
    // A viewport without area yields no triangles.
    EXPECT_TRUE(l.BuildTriangles(glm::mat4(1.0f), 0, 0).empty());
}

} // namespace
