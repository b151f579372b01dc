// Painting on the main window's canvas as a user does, in process under Xvfb: a mouse drag over the
// canvas paints a stroke on the active layer along its path, Ctrl+Z takes it back byte for byte and
// Ctrl+Y brings it back; a pen drag with rising pressure paints a stroke that widens; the menu bar
// offers the file, paint and layer operations, C clears and L cycles the layers (each one undo step),
// Tab hides the tool windows and brings them back. Screenshots go to build/artifacts/stroke_*.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QMenuBar>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointingDevice>
#include <QSurfaceFormat>
#include <QTabletEvent>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "GLTestContext.h"
#include "MainWindowFixture.h"
#include "QtTestApp.h"
#include "WidgetInput.h"
#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uFormMain.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uInput.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uQuarterModeMan.h"
#include "uQtClock.h"
#include "uSettingsModel.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uUndoManager.h"
#include "uViewCache.h"

namespace lw {
namespace {

class FormMainStroke : public TMainWindowFixture {};

} // namespace

TEST_F(FormMainStroke, AMouseDragPaintsAlongItsPathCtrlZTakesItBackCtrlYBringsItBack) {
    const int w = Canvas->width(), h = Canvas->height();
    for (int i = 0; i < 5; ++i)
        Frame();
    Shot("stroke_before.png");
    const TLayerTexels before = ReadLayer();
    const int undoBefore = UndoManager->UndoStack.Count();

    // A horizontal drag across the upper third of the canvas.
    const QPoint from(w * 3 / 10, h / 3), to(w * 7 / 10, h / 3);
    Drag(from, to, 40);
    EXPECT_TRUE(ConsoleHas("DoStrokeUp"));
    EXPECT_FALSE(BrushHead->IsStroking());
    Shot("stroke_after.png");
    const TLayerTexels after = ReadLayer();
    int total = 0;
    const std::vector<int> rows = ChangedRows(before, after, total);
    ASSERT_GT(total, 50) << "no paint where the stroke went";
    // Paint lies in a band of rows around the path's row, none elsewhere on the paper.
    const auto first = std::find_if(rows.begin(), rows.end(), [](int n) { return n > 0; }) - rows.begin();
    const auto last = rows.rend() - std::find_if(rows.rbegin(), rows.rend(), [](int n) { return n > 0; }) - 1;
    EXPECT_LT(last - first, after.Height / 4) << first << ".." << last;
    EXPECT_TRUE(Form->Action_Undo->isEnabled());
    EXPECT_GT(UndoManager->UndoStack.Count(), undoBefore);

    // Ctrl+Z: the layer as before the stroke, byte for byte.
    QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ReadLayer() == before);
    EXPECT_TRUE(Form->Action_Redo->isEnabled());
    Frame(); // the next frame shows it
    Shot("stroke_undone.png");
    // Ctrl+Y: the stroke again.
    QTest::keyClick(Canvas, Qt::Key_Y, Qt::ControlModifier);
    const TLayerTexels redone = ReadLayer();
    EXPECT_TRUE(redone == after);
    Frame();
    Shot("stroke_redone.png");
    // Z and X do the same.
    const TLayerTexels beforeZ = ReadLayer();
    QTest::keyClick(Canvas, Qt::Key_Z);
    EXPECT_TRUE(ReadLayer() == before);
    QTest::keyClick(Canvas, Qt::Key_X);
    EXPECT_TRUE(ReadLayer() == beforeZ);
}

TEST_F(FormMainStroke, APenDragWithRisingPressurePaintsAStrokeThatWidens) {
    test::TTestPen pen(9101, 5811, true);
    auto tablet = [&](QEvent::Type type, QPointF p, double pressure) { pen.Send(Canvas, type, p, pressure); };
    ASSERT_TRUE(Input->Stylus->TabletInProximity());
    for (int i = 0; i < 5; ++i)
        Frame();
    const TLayerTexels before = ReadLayer();
    const int w = Canvas->width(), h = Canvas->height();
    const QPointF from(w * 0.25, h * 0.5), to(w * 0.75, h * 0.5);
    tablet(QEvent::TabletMove, from, 0.0);
    Frame();
    tablet(QEvent::TabletPress, from, 0.2);
    Frame();
    const int moves = 40;
    for (int i = 1; i <= moves; ++i) {
        tablet(QEvent::TabletMove, from + (to - from) * (double(i) / moves), 0.2 + 0.8 * i / moves);
        Frame();
    }
    tablet(QEvent::TabletRelease, to, 0.0);
    Frame();
    SettleStroke();
    EXPECT_FALSE(BrushHead->IsStroking());
    Shot("stroke_pen.png");
    const TLayerTexels after = ReadLayer();
    // Per column of the paint map: how many rows the stroke covers. The late (right, high pressure)
    // part is wider than the early (left, low pressure) part.
    const int mw = after.Width, mh = after.Height;
    std::vector<int> cols(static_cast<size_t>(mw), 0);
    int total = 0;
    for (int i = 0; i < mw * mh; ++i)
        if (glm::any(glm::greaterThan(
                glm::abs(after.Maps[0][static_cast<size_t>(i)] - before.Maps[0][static_cast<size_t>(i)]),
                glm::vec4(1e-4f)))) {
            ++cols[static_cast<size_t>(i % mw)];
            ++total;
        }
    ASSERT_GT(total, 50);
    const int x0 =
        static_cast<int>(std::find_if(cols.begin(), cols.end(), [](int n) { return n > 0; }) - cols.begin());
    const int x1 = mw - 1 -
                   static_cast<int>(std::find_if(cols.rbegin(), cols.rend(), [](int n) { return n > 0; }) -
                                    cols.rbegin());
    const int span = x1 - x0;
    ASSERT_GT(span, mw / 5);
    auto width = [&](int a, int b) {
        int m = 0;
        for (int x = a; x < b; ++x)
            m = std::max(m, cols[static_cast<size_t>(x)]);
        return m;
    };
    const int early = width(x0 + span / 10, x0 + span * 3 / 10),
              late = width(x0 + span * 7 / 10, x0 + span * 9 / 10);
    EXPECT_GT(late, early) << "early " << early << " late " << late;
}

// Strokes dragged from the middle off the right edge and off the bottom of the canvas leave nothing
// along the paper's left and top edges, in the layer or on the screen.
TEST_F(FormMainStroke, StrokesRunOffTheRightAndBottomEdgesLeaveTheOppositeEdgesBlank) {
    const int w = Canvas->width(), h = Canvas->height();
    for (int i = 0; i < 5; ++i)
        Frame();
    const TLayerTexels before = ReadLayer();
    Drag(QPoint(w / 2, h / 2), QPoint(w - 2, h / 2), 40);
    Drag(QPoint(w / 2 - w / 10, h / 2), QPoint(w / 2 - w / 10, h - 2), 40);
    for (int i = 0; i < 60; ++i)
        Frame();
    Shot("edge-stroke.png");
    const TLayerTexels after = ReadLayer();
    const glm::vec4 eps(1e-4f);
    int right = 0, bottom = 0, left = 0, top = 0;
    // The wet paint map, rows from the paper's top edge as the screen shows it.
    const int mw = after.Width, mh = after.Height;
    for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x) {
            const size_t i = size_t(y) * size_t(mw) + size_t(x);
            if (!glm::any(glm::greaterThan(glm::abs(after.Maps[0][i] - before.Maps[0][i]), eps))) continue;
            right += x >= mw - 8;
            left += x < 8;
            bottom += y >= mh - 8;
            top += y < 8;
        }
    // Which of the paper's rows is the screen's bottom depends on the read-back: the strokes reach
    // one horizontal edge and the right edge, and leave the other two alone.
    EXPECT_GT(right, 0) << "the first stroke did not reach the right edge";
    EXPECT_GT(top + bottom, 0) << "the second stroke did not reach the bottom edge";
    EXPECT_EQ(left, 0) << "paint along the left edge";
    EXPECT_TRUE(top == 0 || bottom == 0) << "paint along both horizontal edges: top " << top << ", bottom " << bottom;
}

// Quarter mode from the window's action: a drag in the top-right quarter of the paper is reproduced,
// mirrored, in the other three quarters of the wet paint; switched off, a later stroke stays where it
// was painted.
TEST_F(FormMainStroke, QuarterModeFlipsMirrorAStrokeIntoTheOtherQuartersUntilSwitchedOff) {
    const int w = Canvas->width(), h = Canvas->height();
    for (int i = 0; i < 5; ++i)
        Frame();
    TQuarterModeMan& q = Paper->ArtworkInfo.QuarterModeMan;
    ASSERT_NE(Form->Action_QuarterMode[1], nullptr);
    Form->Action_QuarterMode[1]->trigger(); // "Flips"
    ASSERT_TRUE(q.Enabled());
    EXPECT_EQ(q.QuarterMode(), qmFlips);
    EXPECT_TRUE(q.AxisLines() != nullptr) << "the guide lines follow the settings row (on by default)";
    const TLayerTexels before = ReadLayer();

    // A short drag in the upper right of the canvas (the paper is centred in the view).
    Drag(QPoint(w * 60 / 100, h * 30 / 100), QPoint(w * 72 / 100, h * 36 / 100), 16);
    EXPECT_EQ(q.CurrentQuarter(), qtTopRight) << "the brush's quarter comes from the pointer moves";
    Shot("quarter_flips.png");
    const TLayerTexels after = ReadLayer();
    const int mw = after.Width, mh = after.Height;
    const std::vector<glm::vec4>& a = after.Maps[0];
    const std::vector<glm::vec4>& b = before.Maps[0];
    auto at = [&](const std::vector<glm::vec4>& m, int x, int y) {
        return m[static_cast<size_t>(y) * static_cast<size_t>(mw) + static_cast<size_t>(x)];
    };
    auto painted = [&](int x, int y) {
        return glm::any(glm::greaterThan(glm::abs(at(a, x, y) - at(b, x, y)), glm::vec4(1e-3f)));
    };
    int inQuarter[2][2] = {{0, 0}, {0, 0}}; // [top][right], top meaning the rows of v >= 0.5
    int mirrorMisses = 0;
    for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x) {
            if (!painted(x, y)) continue;
            ++inQuarter[y >= mh / 2][x >= mw / 2];
            const glm::vec4 p = at(a, x, y);
            for (const auto& m : {at(a, mw - 1 - x, y), at(a, x, mh - 1 - y), at(a, mw - 1 - x, mh - 1 - y)})
                if (glm::any(glm::greaterThan(glm::abs(m - p), glm::vec4(2e-3f)))) ++mirrorMisses;
        }
    EXPECT_GT(inQuarter[1][1], 20) << "no paint in the painted quarter";
    for (int t = 0; t < 2; ++t)
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(inQuarter[t][r], inQuarter[1][1]) << "quarter top " << t << " right " << r;
    EXPECT_EQ(mirrorMisses, 0) << "texels whose mirror images differ";

    // Off: a stroke low on the left is no longer copied into the other quarters. The paint already
    // there still flows, and mirror images flow alike, so only new paint on paper that was blank
    // counts; its copies are looked for, not the absence of change.
    Form->Action_QuarterMode[0]->trigger();
    EXPECT_FALSE(q.Enabled());
    const TLayerTexels mirrored = ReadLayer();
    Drag(QPoint(w * 28 / 100, h * 70 / 100), QPoint(w * 40 / 100, h * 72 / 100), 16);
    const TLayerTexels last = ReadLayer();
    int fresh = 0, copied = 0;
    for (int y = 0; y < mh / 2; ++y)
        for (int x = 0; x < mw / 2; ++x) {
            const glm::vec4 p = at(last.Maps[0], x, y);
            if (!glm::any(glm::greaterThan(glm::abs(p - at(mirrored.Maps[0], x, y)), glm::vec4(1e-2f)))) continue;
            if (glm::any(glm::greaterThan(glm::abs(at(mirrored.Maps[0], x, y) - at(b, x, y)), glm::vec4(1e-3f))))
                continue; // paint that was there before the stroke
            ++fresh;
            if (!glm::any(glm::greaterThan(glm::abs(at(last.Maps[0], mw - 1 - x, y) - p), glm::vec4(2e-3f))))
                ++copied;
        }
    EXPECT_GT(fresh, 20) << "the stroke painted nothing in the lower left";
    EXPECT_LT(copied, fresh / 10) << "the stroke was still mirrored";
    Shot("quarter_off.png");
}

} // namespace lw

namespace lw {
namespace {

// Texels further apart than the layers' stores keep (eight bits a channel).
size_t FarTexels(const std::vector<glm::vec4>& a, const std::vector<glm::vec4>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += glm::any(glm::greaterThan(glm::abs(a[i] - b[i]), glm::vec4(1.0f / 128.0f)));
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

QStringList ActionNames(QMenu* menu) {
    QStringList names;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) names << a->objectName();
    return names;
}

} // namespace

TEST_F(FormMainStroke, TheMenuBarOffersTheFilePaintAndLayerOperations) {
    QMenuBar* bar = Form->menuBar();
    ASSERT_TRUE(bar->isVisible());
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Paint", "&Layer", "&View", "&Help"}));
    const QStringList file = ActionNames(Form->findChild<QMenu*>("MenuFile"));
    for (const char* n : {"ActionNew", "Action_Load_Artwork", "Action_Save_Artwork", "Action_SaveAs",
                          "Action_Import_To_Artwork", "Action_LoadFromAutoSaveFolder", "Action_Export_Snapshot"})
        EXPECT_TRUE(file.contains(n)) << n;
    const QStringList paint = ActionNames(Form->findChild<QMenu*>("MenuPaint"));
    for (const char* n : {"Action_Clear_Active_Layer", "Action_Clear_Artwork", "Action_DryPaper", "Action_SettlePaint",
                          "Action_LiftPaint", "ActionFlipH", "Action_Cycle_Pigment_Adjuster"})
        EXPECT_TRUE(paint.contains(n)) << n;
    const QStringList layer = ActionNames(Form->findChild<QMenu*>("MenuLayer"));
    for (const char* n : {"Action_LayerAdd", "Action_LayerDelete", "Action_Layer_Duplicate", "Action_LayerBelow",
                          "Action_LayerAbove", "Action_Layer_Swap", "Action_Layer_Merge"})
        EXPECT_TRUE(layer.contains(n)) << n;
    // The export dialog is not there yet: its entry shows, disabled.
    EXPECT_FALSE(Form->Action_Export_Snapshot->isEnabled());
    // The canvas lies below the bar.
    EXPECT_GE(Canvas->mapTo(Form.get(), QPoint(0, 0)).y(), bar->height());
    // The Layer menu as the user opens it (the screen, with the menu over the canvas).
    QMenu* layerMenu = Form->findChild<QMenu*>("MenuLayer");
    layerMenu->popup(Form->mapToGlobal(QPoint(bar->actionGeometry(bar->actions().at(2)).bottomLeft())));
    QTest::qWait(300);
    EXPECT_TRUE(layerMenu->isVisible());
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((Artifacts() / "stroke_menu_layer.png").string()));
    layerMenu->hide();
}

TEST_F(FormMainStroke, CClearsTheActiveLayerAndLCyclesTheLayersEachAsOneUndoStep) {
    for (int i = 0; i < 5; ++i)
        Frame();
    const TLayerTexels blank = ReadLayer();
    const int w = Canvas->width(), h = Canvas->height();
    Drag(QPoint(w * 3 / 10, h / 3), QPoint(w * 7 / 10, h / 3), 30);
    const TLayerTexels painted = ReadLayer();
    ASSERT_FALSE(painted == blank);
    const int undoBefore = UndoManager->UndoStack.Count();
    QTest::keyClick(Canvas, Qt::Key_C);
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoBefore + 1);
    EXPECT_FALSE(ReadLayer() == painted) << "C left the paint";
    // The rest after a clear: undo is refused until it ends.
    ASSERT_TRUE(test::WaitUntil([&] { return Form->Logic().IsReadyForUserOperation(); }, 30000));
    QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ReadLayer() == painted);

    // L: the layers cycle (the painted layer goes down), one undo step; Ctrl+Z brings it back on top.
    ASSERT_GT(Paper->LayerManager->Count(), 1);
    const int undoL = UndoManager->UndoStack.Count();
    QTest::keyClick(Canvas, Qt::Key_L);
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoL + 1);
    EXPECT_FALSE(ReadLayer() == painted);
    EXPECT_EQ(SimStepper.SkipFrameCounter, 100);
    QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
    // Through the layers' stores: the settled paint comes back texel for texel, the wet paint (eight
    // bits a channel there) nearly everywhere.
    const TLayerTexels back = ReadLayer();
    ASSERT_EQ(back.Maps.size(), 3u);
    EXPECT_TRUE(back.Maps[2] == painted.Maps[2]);
    EXPECT_LT(FarTexels(back.Maps[0], painted.Maps[0]) * 100, back.Maps[0].size());
}

// Stroke, Add layer, stroke, Merge Layers, Delete layer from the Layer menu, with the loop resting
// when idle as it does in use: the canvas shows the stack as it is (the second stroke stayed on the
// screen); three undos bring back each state and the window keeps running. Screenshot:
// build/artifacts/layer-undo.png.
class FormMainStrokeIdle : public TMainWindowFixture {
public:
    FormMainStrokeIdle() { KeepPowerSaving = true; }
};

TEST_F(FormMainStrokeIdle, DeletingAMergedLayerTakesItsStrokesOffTheCanvasAndUndoBringsThemBack) {
    for (int i = 0; i < 5; ++i)
        Frame();
    auto now = [this] {
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        return Form->ViewerImage();
    };
    auto canvas = [&] {
        for (int i = 0; i < 5; ++i)
            Frame();
        return now();
    };
    // The same moment with every view cache rendered afresh from the layers.
    auto afresh = [&] {
        GL->MakeCurrent();
        CacheManager->SetDirtyByContent(true);
        ScreenCaching->SetDirty(true);
        CacheManager->UpdateAllCache();
        return now();
    };
    auto run = [this](QAction* a) {
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
        a->trigger();
        QTest::qWait(800); // the rest after a layer operation
    };
    ASSERT_TRUE(CacheManager && ScreenCaching);
    const int w = Canvas->width(), h = Canvas->height();
    const QImage blank = canvas();
    Drag(QPoint(w * 3 / 10, h / 3), QPoint(w * 7 / 10, h / 3), 30);
    run(Form->Action_LayerAdd);
    Drag(QPoint(w * 3 / 10, h * 2 / 3), QPoint(w * 7 / 10, h * 2 / 3), 30);
    const QImage twoStrokes = canvas();
    ASSERT_NE(twoStrokes, blank);
    run(Form->Action_Layer_Merge);
    canvas();
    run(Form->Action_LayerDelete);
    const QImage deleted = canvas();
    Shot("layer-delete-merged.png");
    EXPECT_NE(deleted, twoStrokes);
    EXPECT_EQ(deleted, afresh()) << "the canvas kept a layer that is gone";
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
        QTest::qWait(800);
    }
    const QImage undone = canvas();
    Shot("layer-undo.png");
    EXPECT_EQ(undone, afresh());
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(FormMainStroke, TabHidesTheToolWindowsAndTabAgainBringsBackThoseThatShowed) {
    QWidget shown(nullptr, Qt::Tool), hidden(nullptr, Qt::Tool);
    shown.resize(120, 80);
    shown.move(640, 120);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, 20000));
    const QPoint at = shown.pos();
    Form->ToolWinToggler.RegisterWindows({&shown, &hidden});
    {
        QWidget gone(nullptr, Qt::Tool);
        gone.show();
        Form->ToolWinToggler.RegisterWindow(&gone);
    } // destroyed while registered: left alone
    Form->activateWindow();
    QTest::keyClick(Canvas, Qt::Key_Tab);
    EXPECT_FALSE(shown.isVisible());
    EXPECT_FALSE(hidden.isVisible());
    QTest::keyClick(Canvas, Qt::Key_Tab);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.pos(), at);
    EXPECT_FALSE(hidden.isVisible());
    Form->ToolWinToggler.UnRegisterWindow(&shown);
    Form->ToolWinToggler.UnRegisterWindow(&hidden);
}

} // namespace lw
