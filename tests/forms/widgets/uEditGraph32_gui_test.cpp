// The curve editor: node initialisation, the mouse (hot node by nearest x, drags with clamps and the
// separation), the arrow keys, the node file (also under a "," locale, and refused whole when it is
// short or holds no number), the smooth-drawing routine, the handles as painted, and what a screen
// reader finds.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "TestSupport.h"
#include "WidgetInput.h"
#include "uEditGraph32.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

// Drives a live curve editor with synthetic Qt events and checks its nodes, its painted bitmap and
// its change notices. At() turns a node's DisplayCoord into a mouse position, so tests that place
// nodes themselves call PaintBitmap before they aim at a handle. The node file tests switch the
// process-wide numeric locale and write into TempHome(). The smooth-drawing test needs no widget:
// it follows one square through control points and flattening, then fills a triangle to test
// culling.
void WriteText(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
}

// Base classes are constructed before members, so TAppFirst is complete before the widget G is
// built; a QWidget must not be constructed without a QApplication.
struct Graph : ::testing::Test, TAppFirst {
    TEditGraph32 G;
    int movedBySelf = 0, movedByKey = 0;
    void SetUp() override {
        // A notice with a null sender is counted as a key move, one with a sender as the graph's
        // own.
        G.OnNodeChange = [this](QObject* s) { ++(s ? movedBySelf : movedByKey); };
        G.show();
        QCoreApplication::processEvents();
        G.PaintBitmap();
    }
    // The widget position of node i's handle.
    QPoint At(int i) const {
        // DisplayCoord is in bitmap pixels while mouse events use logical ones, hence the
        // division; at a ratio of 2, x = 81 becomes 40, the fraction being cut off.
        const QPoint d = G.Nodes[i].DisplayCoord;
        const qreal r = G.devicePixelRatioF();
        return QPoint(int(d.x() / r), int(d.y() / r));
    }
    // Writes from node 0 on without checking the count, so the list must not be longer than
    // G.Nodes; nodes beyond the list keep their place.
    void Coords(std::initializer_list<std::pair<float, float>> c) {
        int i = 0;
        for (auto [x, y] : c)
            G.Nodes[i++].Coord = {x, y};
        G.PaintBitmap();
    }
};

// "," as the decimal point for printf, when the system can be given such a locale.
bool UseCommaLocale() {
    // setlocale returns null when the locale is not installed. On success the whole process keeps
    // the comma until the caller sets LC_NUMERIC back.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
    const fs::path dir = TempHome() / "locale";
    fs::create_directories(dir);
    // Compiles the locale into the test's own directory, which needs no system rights. The exit
    // status is ignored because the check for the directory below decides.
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(cmd.c_str());
    if (!fs::exists(dir / "de_DE.UTF-8")) return false;
    // glibc looks in LOCPATH for locales, so it has to be set before setlocale is tried again. It
    // stays set, and a second call then succeeds on the first line.
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

} // namespace

TEST_F(Graph, DefaultsAndNodeInitialisation) {
    EXPECT_EQ(G.NodeCount(), 6);
    EXPECT_EQ(G.size(), QSize(200, 60));
    EXPECT_EQ(G.HandleSize, 3);
    EXPECT_TRUE(G.ShowCoordinates());
    EXPECT_FLOAT_EQ(G.NodeSperation(), 0.01f);
    // count, initialisation, node, expected x and y
    struct Case {
        int n;
        TNodeInitialization init;
        int node;
        float x, y;
    };
    // A ramp puts node i at x = i / (n - 1) and y = 1 - x: node 2 of 6 is at 2 / 5 = 0.4 and 0.6.
    // A single node would divide by zero there and is expected at x = 1 instead.
    const Case cases[] = {{1, niRamp, 0, 1, 0}, {1, niFlat, 0, 1, 0.5f},    {6, niRamp, 0, 0, 1},
                          {6, niRamp, 5, 1, 0}, {6, niRamp, 2, 0.4f, 0.6f}, {3, niFlat, 1, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        G.SetNodeCount(c.n);
        // Selects a node first, so that the -1 below proves InitNodes drops the selection.
        G.SelectedNodeIndex = 0;
        G.InitNodes(c.init);
        EXPECT_EQ(G.SelectedNodeIndex, -1);
        ASSERT_EQ(int(G.Nodes.size()), c.n);
        EXPECT_FLOAT_EQ(G.Nodes[c.node].Coord.X, c.x) << c.n << " " << c.node;
        EXPECT_FLOAT_EQ(G.Nodes[c.node].Coord.Y, c.y) << c.n << " " << c.node;
    }
}

TEST_F(Graph, OneNodeDrawsNoCurveUnlessTheUpperFillAddsCorners) {
    G.SetCurveColor(0xFFC0C0C0);
    G.SetFillcolor(0xFF808080);
    G.SetNodeCount(1); // at (1, 0): the top-right corner
    G.PaintBitmap();
    const QImage& b = G.Bitmap();
    int lit = 0;
    // The last 10 columns are left out because the handle of the node at x = 1 is painted there.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width() - 10; ++x)
            lit += b.pixel(x, y) != 0xFF000000u;
    EXPECT_EQ(lit, 0); // only the handle at the right edge
    G.SetFillUpper(true);
    G.PaintBitmap();
    EXPECT_NE(G.Bitmap().pixel(20, 2), 0xFF000000u); // the area above the outline is filled
}

TEST_F(Graph, HandlesHotAndSelectedFrames) {
    G.SetNodeCount(5);
    G.SetDragNode(true);
    G.PaintBitmap();
    Move(&G, At(2));
    EXPECT_EQ(G.HotTrackNodeIndex, 2);
    Press(&G, At(2));
    Release(&G, At(2));
    EXPECT_EQ(G.SelectedNodeIndex, 2);
    // Moves the hot state to node 1 while node 2 stays selected, so the two kinds of frame can be
    // told apart on different handles.
    Move(&G, At(1));
    EXPECT_EQ(G.HotTrackNodeIndex, 1);
    G.PaintBitmap();
    const QImage& b = G.Bitmap();
    const qreal r = G.devicePixelRatioF();
    // Half the handle size and the distance to the outer frame, in bitmap pixels. At a ratio of 1,
    // 1.5 rounds to the even 2 and the gap is 2; at a ratio of 2 they are 3 and 4.
    const int h = int(std::nearbyint(r * 3 / 2.0)), gap = int(std::nearbyint(2 * r));
    const QPoint hot = G.Nodes[1].DisplayCoord, sel = G.Nodes[2].DisplayCoord;
    EXPECT_EQ(b.pixel(hot.x(), hot.y()), 0xFFFFFFFFu);             // white handle
    EXPECT_EQ(b.pixel(hot.x() - h, hot.y() - h + 1), 0xFFFFFFFFu); // hot: white frame
    EXPECT_EQ(b.pixel(sel.x() - h, sel.y() - h + 1), 0xFF3F3F3Fu); // not hot: dark grey frame
    EXPECT_EQ(b.pixel(sel.x() - h - gap, sel.y()), 0xFFFFFFFFu);   // selected: the outer frame
    // The caption quotes the selected node, not the hot one: node 2 of 5 lies at 2 / 4 = 0.5 on
    // both axes, node 1 at (0.25, 0.75).
    EXPECT_EQ(G.FinalCaption(), " | Node (0.50, 0.50)");
}

TEST_F(Graph, EndPointsAreNeverHotWhenFixedButArrowKeysReachThem) {
    G.SetEndPointFixed(true);
    G.SetDragNode(true);
    for (int i : {0, 5}) {
        Move(&G, At(i));
        EXPECT_EQ(G.HotTrackNodeIndex, -1);
        Press(&G, At(i));
        Release(&G, At(i));
        EXPECT_EQ(G.SelectedNodeIndex, -1);
    }
    Move(&G, At(1));
    Click(&G, At(1));
    ASSERT_EQ(G.SelectedNodeIndex, 1);
    // The arrows step the selection by index, so they reach an end point that the mouse could not
    // pick above.
    Key(&G, Qt::Key_Left);
    EXPECT_EQ(G.SelectedNodeIndex, 0);
    Key(&G, Qt::Key_Left); // not below the first
    EXPECT_EQ(G.SelectedNodeIndex, 0);
    Key(&G, Qt::Key_Up);
    EXPECT_FLOAT_EQ(G.Nodes[0].Coord.Y, 0.99f);
    // Three key presses, three notices: the second Left counts although the selection could not
    // move.
    EXPECT_EQ(movedByKey, 3);
    EXPECT_EQ(movedBySelf, 0);
}

TEST_F(Graph, ArrowsLeaveTheRangeAndADragClampsBack) {
    G.SetDragNode(true);
    G.SetDragNodeYOnly(true);
    Move(&G, At(5));
    Click(&G, At(5)); // (1, 0)
    for (int i = 0; i < 3; ++i)
        Key(&G, Qt::Key_Up);
    // Keys do not clamp: three steps of 0.01 up from y = 0 end at -0.03, outside the 0..1 range.
    EXPECT_NEAR(G.Nodes[5].Coord.Y, -0.03f, 1e-6);
    Press(&G, At(5));
    Move(&G, At(5) + QPoint(-30, 1)); // y only: x stays
    Release(&G, At(5));
    EXPECT_FLOAT_EQ(G.Nodes[5].Coord.X, 1.0f);
    EXPECT_GE(G.Nodes[5].Coord.Y, 0.0f);
    // The drag went one pixel down, worth at least 1 / 60 or about 0.017 in a widget 60 pixels
    // high; the limit leaves room for rounding.
    EXPECT_LE(G.Nodes[5].Coord.Y, 0.03f);
    // The press, move and release give one notice with a sender; the three key steps were counted
    // in movedByKey.
    EXPECT_EQ(movedBySelf, 1);
    // A double click is no press: a move after it does not drag.
    const float y = G.Nodes[5].Coord.Y;
    // Clears the flag by hand, so that only the double click itself could start the drag tested
    // next.
    G.MouseIsDown = false;
    Mouse(&G, QEvent::MouseButtonDblClick, At(5));
    Move(&G, At(5) + QPoint(0, 20));
    EXPECT_FLOAT_EQ(G.Nodes[5].Coord.Y, y);
}

TEST_F(Graph, DraggedNeighboursKeepTheirSeparation) {
    G.SetDragNode(true);
    Move(&G, At(2));
    Press(&G, At(2));
    // Drags far past node 1 and out of the widget in small steps, as a real mouse would. With the
    // neighbours on their ramp places the node stops at 0.2 + 0.01 = 0.21.
    for (int x = At(2).x(); x > -40; x -= 7)
        Move(&G, QPoint(x, At(2).y()));
    EXPECT_NEAR(G.Nodes[2].Coord.X, G.Nodes[1].Coord.X + 0.01f, 1e-6);
    // The button is still down, so the same drag now runs the other way and stops short of node 3,
    // at 0.6 - 0.01 = 0.59.
    for (int x = -40; x < 300; x += 9)
        Move(&G, QPoint(x, 30));
    Release(&G, QPoint(300, 30));
    EXPECT_NEAR(G.Nodes[2].Coord.X, G.Nodes[3].Coord.X - 0.01f, 1e-6);
    for (int i = 0; i + 1 < G.NodeCount(); ++i)
        EXPECT_GE(G.Nodes[i + 1].Coord.X - G.Nodes[i].Coord.X, 0.01f - 1e-6f);
}

TEST_F(Graph, NodeFileRoundTripsAsPercentGAlsoUnderACommaLocale) {
    const fs::path file = TempHome() / "tuft.txt";
    // Picked for the %g format: 0.1234567 is cut to six digits, 1e-5 is small enough for an
    // exponent, and -0.03 shows that a value outside 0..1 is saved as it is.
    Coords({{0, 1}, {0.1234567f, 0.75f}, {0.4f, 1e-5f}, {0.6f, 0.5f}, {0.8f, 0.25f}, {1, -0.03f}});
    const bool comma = UseCommaLocale();
    G.SaveDataToFile(file);
    std::setlocale(LC_NUMERIC, "C.UTF-8");
    std::ifstream in(file);
    std::string l1, l2;
    std::getline(in, l1);
    std::getline(in, l2);
    EXPECT_EQ(l1, "0 0.123457 0.4 0.6 0.8 1");
    EXPECT_EQ(l2, "1 0.75 1e-05 0.5 0.25 -0.03");
    // Flattens the nodes first, so the values checked after loading can only come from the file.
    G.InitNodes(niFlat);
    if (comma) UseCommaLocale();
    G.LoadDataFromFile(file);
    std::setlocale(LC_NUMERIC, "C.UTF-8");
    // Expects the six digits that were written, not the 0.1234567 set at the start; the difference
    // is larger than EXPECT_FLOAT_EQ allows.
    EXPECT_FLOAT_EQ(G.Nodes[1].Coord.X, 0.123457f);
    EXPECT_FLOAT_EQ(G.Nodes[2].Coord.Y, 1e-5f);
    EXPECT_FLOAT_EQ(G.Nodes[5].Coord.Y, -0.03f);
    // Commas as decimal points, tabs and blank lines are read too.
    WriteText(file, "0\t0,2 0,4\n\n 0,6 0,8 1\r\n1 0,8 0,6 0,4 0,2 0");
    // Line ends only separate numbers here: the first six, spread over three lines, are the x
    // values and the next six the y values, so node 3 gets y = 0.4.
    G.LoadDataFromFile(file);
    EXPECT_FLOAT_EQ(G.Nodes[1].Coord.X, 0.2f);
    EXPECT_FLOAT_EQ(G.Nodes[3].Coord.Y, 0.4f);
    // Skipping comes last, so every check above has already run and a failure among them is still
    // reported.
    if (!comma) GTEST_SKIP() << "no de_DE locale here: the writer was checked under C only";
}

TEST_F(Graph, BadNodeFilesAreRefusedWholeAndChangeNothing) {
    const fs::path file = TempHome() / "bad.txt";
    Coords({{0, 1}, {0.2f, 0.8f}, {0.4f, 0.6f}, {0.6f, 0.4f}, {0.8f, 0.2f}, {1, 0}});
    // Six nodes need twelve numbers. nan, inf and 1e999 are texts that strtod accepts, the last as
    // an overflow to infinity, so a reader has to test for finite values as well.
    const char* bad[] = {
        "0 0.5 0.5 0.5 0.5 1\n0.5 0.5 0.5",           // too few
        "0 0.5 0.5 0.5 0.5 1\n0.5 x 0.5 0.5 0.5 0.5", // not a number
        "0 0.5 nan 0.5 0.5 1\n0.5 0.5 0.5 0.5 0.5 0.5",
        "0 0.5 0.5 0.5 0.5 1\n0.5 0.5 inf 0.5 0.5 0.5",
        "0 0.5 0.5 0.5 0.5 1\n0.5 0.5 1e999 0.5 0.5 0.5",
        "0 0.5 0.5 0.5 0.5 1\n0.5 0.5 0.5.5 0.5 0.5 0.5",
        "",
    };
    for (const char* text : bad) {
        WriteText(file, text);
        EXPECT_THROW(G.LoadDataFromFile(file), EEditGraphData) << text;
        // The files hold 0.5 where the nodes have y = 1 and x = 0.4, so a reader that stored
        // numbers before it had checked them all would fail here.
        EXPECT_FLOAT_EQ(G.Nodes[0].Coord.Y, 1.0f) << text;
        EXPECT_FLOAT_EQ(G.Nodes[2].Coord.X, 0.4f) << text;
    }
    EXPECT_THROW(G.LoadDataFromFile(TempHome() / "missing.txt"), EEditGraphData);
}

TEST(SmoothDrawing, ControlPointsFlatteningAndCulling) {
    const TArrayOfFixedPoint P = {FixedPoint(20, 20), FixedPoint(80, 20), FixedPoint(80, 80),
                                  FixedPoint(20, 80)};
    // Open: 3n - 2 points, the ends their own control points; k = 1/6 at smoothness 0, offsets rounded.
    const TArrayOfFixedPoint open = SmoothControlPoints(P, 0, false);
    ASSERT_EQ(open.size(), 10u);
    EXPECT_EQ(open[1], P[0]);
    // In numbers: (80, 20) - (60, 60) / 6 = (70, 10).
    EXPECT_EQ(open[2], (TFixedPoint{70 * FixedOne, 10 * FixedOne})); // P1 - (P2 - P0) / 6
    EXPECT_EQ(open[8], P[3]);
    // Closing adds a fourth segment back to the start: 3 * 4 + 1 = 13 points, the last equal to
    // the first.
    EXPECT_EQ(SmoothControlPoints(P, 0, true).size(), 13u);
    EXPECT_EQ(SmoothControlPoints(P, 0, true).back(), P[0]);
    EXPECT_TRUE(SmoothControlPoints({P[0], P[1]}, 0, false).empty());
    EXPECT_EQ(SmoothControlPoints(P, 1, false)[4], P[1]); // smoothness 1: straight lines

    // Every flat piece's control polygon is within 8 pixels, and the curve keeps its vertices.
    const TArrayOfFixedPoint buf = FlattenBezierSegments(open, 100 * FixedOne, 100 * FixedOne);
    // One start point and three more for each piece, neighbouring pieces sharing a vertex; more
    // than 10 points means that at least one segment was split.
    ASSERT_EQ(buf.size() % 3, 1u);
    EXPECT_GT(buf.size(), 10u);
    for (std::size_t i = 0; i + 3 < buf.size(); i += 3) {
        int64_t len = 0;
        // Adds |dx| + |dy| along the three edges of one piece. The 64-bit casts keep the
        // difference of two fixed-point numbers from overflowing.
        for (int k = 0; k < 3; ++k)
            len += std::llabs(int64_t(buf[i + k + 1].X) - buf[i + k].X) +
                   std::llabs(int64_t(buf[i + k + 1].Y) - buf[i + k].Y);
        EXPECT_LE(len, 8 * FixedOne);
    }
    EXPECT_EQ(buf.front(), P[0]);
    EXPECT_EQ(buf.back(), P[3]);

    // A polyline wholly right of the bitmap: the whole call draws nothing, other polylines included.
    QImage img(50, 50, QImage::Format_ARGB32);
    img.fill(0xFF000000);
    // The pixel probed below, (22, 20), is next to the triangle's centre: (5 + 40 + 20) / 3 is
    // about 21.7 and (5 + 10 + 45) / 3 is 20.
    const TArrayOfFixedPoint inside = {FixedPoint(5, 5), FixedPoint(40, 10), FixedPoint(20, 45)};
    const TArrayOfFixedPoint right = {FixedPoint(60, 5), FixedPoint(70, 10), FixedPoint(80, 45)};
    PolyPolylineFSSmooth(img, {inside, right}, 0, 0xFFFFFFFF, true, TSmoothDrawMode::sdFill);
    EXPECT_EQ(img.pixel(22, 20), 0xFF000000u);
    PolyPolylineFSSmooth(img, {inside}, 0, 0xFFFFFFFF, true, TSmoothDrawMode::sdFill);
    EXPECT_EQ(img.pixel(22, 20), 0xFFFFFFFFu);
}

TEST_F(Graph, ScreenReaderFindsNameValueAndActions) {
    G.SetCaption("Tuft Shape");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&G);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), "Tuft Shape");
    EXPECT_EQ(a->text(QAccessible::Value), "No node selected");
    QAccessibleActionInterface* act = a->actionInterface();
    ASSERT_NE(act, nullptr);
    EXPECT_TRUE(act->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    act->doAction(QAccessibleActionInterface::increaseAction()); // picks the first node
    EXPECT_EQ(G.SelectedNodeIndex, 0);
    act->doAction("Select next node");
    act->doAction(QAccessibleActionInterface::increaseAction()); // up: y falls by 0.01
    EXPECT_FLOAT_EQ(G.Nodes[1].Coord.Y, 0.79f);
    // The spoken number counts from 1, so index 1 is read as node 2.
    EXPECT_EQ(a->text(QAccessible::Value), "Node 2 of 6 (0.20, 0.79)");
    QAccessibleValueInterface* v = a->valueInterface();
    ASSERT_NE(v, nullptr);
    v->setCurrentValue(2.0); // clamped
    EXPECT_FLOAT_EQ(G.Nodes[1].Coord.Y, 1.0f);
    // Of all these steps only setCurrentValue reports with a sender.
    EXPECT_EQ(movedBySelf, 1);
}
