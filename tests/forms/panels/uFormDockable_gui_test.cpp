// The dockable tool panel: roll-up and its saved height, fade degrees and semi-hiding, hover and
// strokes, docking and the close that re-docks, screen changes and fitting, the magnet, and the
// panel's stored values (with scrambled keys) across two runs. Without a window manager the
// requested geometry is the window's geometry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <filesystem>
#include <fstream>

#include "ModalHelpers.h"
#include "QtTestApp.h"
#include "uFormDockableRollUp.h"
#include "uIniFile.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

void Spin(int Ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class FormDockable_ : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        File = fs::temp_directory_path() /
               ("lw_dock_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                ".ini");
        fs::remove(File);
        QCursor::setPos(1590, 990); // away from the panels
    }
    void TearDown() override { fs::remove(File); }
    fs::path File;
};

// A panel with a content frame, initialised on storage, floating at a known place.
struct TPanel {
    TIniFile Ini;
    TPanelStorage Storage{Ini};
    TFormDockableRollUp Form;
    QLabel* Content;
    explicit TPanel(const fs::path& File, int RollUp = 0) : Ini(File) {
        Form.setObjectName("FormBrush");
        Content = new QLabel("Brush content");
        Content->setObjectName("FrameBrush");
        Form.SetContentFrame(Content);
        Form.MagnetActive = false;
        if (RollUp > 0)
            Form.Init(RollUp, &Storage, 265);
        else
            Form.TFormDockable::Init(&Storage);
        Form.setGeometry(300, 200, 280, 400);
    }
};

TEST_F(FormDockable_, RollingUpKeepsTheUnrolledHeightAndSmallPanelsKeepTheEarlierOne) {
    TPanel p(File);
    p.Form.show();
    EXPECT_EQ(p.Form.SavedClientHeight(), 400);
    int rollups = 0, unrolls = 0;
    p.Form.OnRollUp = [&](TFormDockable&) { ++rollups; };
    p.Form.OnUnroll = [&](TFormDockable&) { ++unrolls; };
    p.Form.SetRolledUp(true);
    EXPECT_EQ(p.Form.height(), 4 + p.Form.RollUpHeight());
    EXPECT_EQ(p.Form.SavedClientHeight(), 400);
    p.Form.SetRolledUp(false);
    EXPECT_EQ(p.Form.height(), 400);
    // At most three caption bars high: the earlier saved height stays.
    p.Form.resize(p.Form.width(), 3 * 24);
    p.Form.SetSavedClientHeight(333);
    p.Form.SetRolledUp(true);
    EXPECT_EQ(p.Form.SavedClientHeight(), 333);
    p.Form.SetRolledUp(false);
    EXPECT_EQ(p.Form.height(), 333);
    // A first run: nothing saved unrolls to the default.
    p.Form.SetSavedClientHeight(0);
    p.Form.SetDPIScale(1.5f);
    p.Form.SetRolledUp(false);
    EXPECT_EQ(p.Form.height(), 750);
    EXPECT_EQ(rollups, 2);
    EXPECT_EQ(unrolls, 3);
}

TEST_F(FormDockable_, RestoredPlacementStartsRolledUpAndUnrollsToTheSavedOrDefaultHeight) {
    struct {
        const char* ClientHeight;
        float Scale;
        int Unrolled;
    } cases[] = {
        {"420", 1.0f, 420}, {"20", 1.0f, 500}, {"20", 1.5f, 750}, {"junk", 1.0f, 500}, {"", 1.5f, 750}};
    for (auto c : cases) {
        SCOPED_TRACE(c.ClientHeight);
        fs::remove(File); // the last case's panel saved itself on its way out
        TPanel p(File);
        p.Form.SetDPIScale(c.Scale);
        const std::string s = "FormBrush\\";
        p.Storage.WriteString(s, "Left", "100");
        p.Storage.WriteString(s, "Top", "50");
        p.Storage.WriteString(s, "Width", "280");
        p.Storage.WriteString(s, "Height", std::to_string(4 + p.Form.RollUpHeight()));
        if (*c.ClientHeight) p.Storage.WriteString(s, "ClientHeight", c.ClientHeight);
        p.Form.RestorePlacement();
        EXPECT_TRUE(p.Form.RolledUp());
        EXPECT_EQ(p.Form.geometry(), QRect(100, 50, 280, 4 + p.Form.RollUpHeight()));
        EXPECT_EQ(p.Form.FadeAlphaDegree(), 1); // nothing stored
        p.Form.show();
        p.Form.SetRolledUp(false);
        EXPECT_EQ(p.Form.height(), c.Unrolled);
        p.Form.hide();
    }
}

TEST_F(FormDockable_, FadeDegreesSetTheSemiHiddenAlphaAndTheMenu) {
    TPanel p(File);
    struct {
        int Degree;
        int Alpha;
        QAction* Item;
    } cases[] = {{0, 255, p.Form.MenuItemOff()},
                 {1, 216, p.Form.MenuItemFadeLow()},
                 {2, 192, p.Form.MenuItemFadeHigh()},
                 {7, 255, p.Form.MenuItemOff()}};
    p.Form.show();
    for (auto c : cases) {
        SCOPED_TRACE(c.Degree);
        p.Form.SetSemiHidden(false);
        p.Form.SetFadeAlphaDegree(c.Degree);
        EXPECT_TRUE(c.Item->isChecked());
        EXPECT_EQ(p.Form.WindowAlpha(), 255);
        p.Form.SetSemiHidden(true);
        EXPECT_EQ(p.Form.WindowAlpha(), c.Alpha);
        EXPECT_NEAR(p.Form.windowOpacity(), c.Alpha / 255.0, 0.01);
    }
    // The menu applies a degree at once to a semi-hidden panel.
    p.Form.MenuItemFadeLow()->trigger();
    EXPECT_EQ(p.Form.WindowAlpha(), 216);
    // "Off" keeps it opaque, but auto roll-up still rolls it up.
    p.Form.MenuItemOff()->trigger();
    p.Form.SetSemiHidden(false);
    p.Form.AutoRollup1()->trigger();
    EXPECT_TRUE(p.Form.AutoRollUp());
    p.Form.SetSemiHidden(true);
    EXPECT_EQ(p.Form.WindowAlpha(), 255);
    EXPECT_TRUE(p.Form.RolledUp());
    p.Form.SetSemiHidden(false);
    EXPECT_FALSE(p.Form.RolledUp());
}

TEST_F(FormDockable_, SemiHidesOnlyWhileFloatingOverTheMainWindowWithThePointerElsewhere) {
    TPanel p(File);
    QWidget main;
    main.setGeometry(0, 0, 800, 600);
    main.show();
    p.Form.show();
    struct {
        QRect Panel;
        bool Semi;
    } cases[] = {{QRect(300, 200, 280, 400), true},
                 {QRect(900, 100, 280, 400), false},
                 {QRect(799, 100, 280, 400), false}, // one pixel of overlap is shrunk away
                 {QRect(797, 100, 280, 400), true}};
    for (auto c : cases) {
        p.Form.setGeometry(c.Panel);
        p.Form.AutoSemiHide(&main, false);
        EXPECT_EQ(p.Form.SemiHidden(), c.Semi) << c.Panel.x();
    }
    // Rolled up, the overlap is judged on the unrolled height.
    p.Form.setGeometry(300, 640, 280, 400);
    p.Form.SetRolledUp(true);
    p.Form.move(300, 560);
    p.Form.AutoSemiHide(&main, false);
    EXPECT_TRUE(p.Form.SemiHidden());
    p.Form.SetRolledUp(false);
    // The pointer over the panel reveals it. The server's notices of the earlier moves and resizes
    // come in while events are handled and put the panel back where it was for a moment: a round
    // trip to the server first, so that the last notice handled is the one of this place.
    p.Form.setGeometry(300, 200, 280, 400);
    QCursor::setPos(400, 300);
    QGuiApplication::sync();
    ASSERT_EQ(p.Form.geometry(), QRect(300, 200, 280, 400));
    if (QCursor::pos() == QPoint(400, 300)) {
        p.Form.AutoSemiHide(&main, false);
        EXPECT_FALSE(p.Form.SemiHidden());
    }
    QCursor::setPos(1590, 990);
    // Docked: never.
    QTabWidget tabs;
    auto* sheet = new QWidget;
    tabs.addTab(sheet, "Brush");
    tabs.show();
    p.Form.DockToPageControl(&tabs, sheet, true);
    p.Form.show();
    p.Form.AutoSemiHide(&main, false);
    EXPECT_FALSE(p.Form.SemiHidden());
}

TEST_F(FormDockable_, CaptionMovesUnrollAtOnceHoverWaitsAndAStrokeBlocksIt) {
    TPanel p(File);
    bool stroking = false;
    p.Form.OnGetIsStroking = [&] { return stroking; };
    QTimer ownerTimer;
    ownerTimer.start(10000);
    p.Form.OnGetTimerHover = [&] { return &ownerTimer; };
    p.Form.show();

    // The caption: at once, also during a stroke.
    stroking = true;
    p.Form.SetRolledUp(true);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(310, 210), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(p.Form.LabelCaption(), &move);
    EXPECT_FALSE(p.Form.RolledUp());

    // The rest of the window: not during a stroke.
    p.Form.SetRolledUp(true);
    p.Form.NonClientMouseMove();
    EXPECT_FALSE(ownerTimer.isActive());
    EXPECT_FALSE(p.Form.TimerHover()->isActive());
    p.Form.HoverReveal();
    EXPECT_TRUE(p.Form.RolledUp());

    // After 500 ms otherwise.
    stroking = false;
    p.Form.NonClientMouseMove();
    EXPECT_TRUE(p.Form.TimerHover()->isActive());
    Spin(300);
    EXPECT_TRUE(p.Form.RolledUp());
    Spin(400);
    EXPECT_FALSE(p.Form.RolledUp());
    EXPECT_FALSE(p.Form.TimerHover()->isActive());

    // A stroke that starts while the timer runs still keeps the panel shut.
    p.Form.SetRolledUp(true);
    p.Form.NonClientMouseMove();
    stroking = true;
    Spin(600);
    EXPECT_TRUE(p.Form.RolledUp());
}

TEST_F(FormDockable_, DockingMovesTheContentAndClosingAFloatingPanelReDocksIt) {
    TPanel p(File);
    QTabWidget tabs;
    tabs.addTab(new QWidget, "Colors");
    auto* sheet = new QWidget;
    tabs.addTab(sheet, "Brush");
    tabs.setTabVisible(1, false);
    tabs.show();
    int changes = 0;
    QObject::connect(&tabs, &QTabWidget::currentChanged, [&] { ++changes; });
    p.Form.TabIndex = 0;
    p.Form.show();
    p.Form.DockToPageControl(&tabs, sheet, true);
    EXPECT_TRUE(p.Form.IsDocked());
    EXPECT_FALSE(p.Form.isVisible());
    EXPECT_EQ(p.Content->parentWidget(), sheet);
    EXPECT_EQ(tabs.indexOf(sheet), 0);
    EXPECT_TRUE(tabs.isTabVisible(0));
    EXPECT_EQ(p.Form.minimumWidth(), 0);
    EXPECT_GE(changes, 1);

    int before = 0, after = 0;
    p.Form.OnBeforeUnDock = [&](TFormDockable&) { ++before; };
    p.Form.OnUnDock = [&](TFormDockable& f) {
        ++after;
        EXPECT_TRUE(f.IsFloating());
    };
    p.Form.UnDock();
    EXPECT_TRUE(p.Form.IsFloating());
    EXPECT_TRUE(p.Form.isVisible());
    EXPECT_EQ(p.Content->parentWidget(), p.Form.ClientPanel());
    EXPECT_EQ(p.Form.geometry(), QRect(300, 200, 280, 400)); // the placement saved on docking
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    p.Form.close();
    EXPECT_TRUE(p.Form.IsDocked());
    EXPECT_FALSE(p.Form.isVisible());
    EXPECT_EQ(p.Content->parentWidget(), sheet);
    // "Dock as tab" is a close as well.
    p.Form.UnDock();
    p.Form.DockasTab1()->trigger();
    EXPECT_TRUE(p.Form.IsDocked());

    // Without a content frame the panel itself goes into the sheet.
    TFormDockable bare;
    auto* panel = new QWidget;
    tabs.addTab(panel, "Bare");
    bare.DockToPanel(panel);
    EXPECT_EQ(bare.parentWidget(), panel);
    EXPECT_FALSE(bare.isWindow());
    bare.UnDock();
    EXPECT_TRUE(bare.isWindow());
    EXPECT_EQ(bare.parentWidget(), nullptr);
}

TEST_F(FormDockable_, PanelDockedFloatedRolledUpAndReDockedComesBackInTheNextRun) {
    {
        TPanel p(File, 40);
        QTabWidget tabs;
        auto* sheet = new QWidget;
        tabs.addTab(sheet, "Brush");
        p.Form.show();
        p.Form.DockToPageControl(&tabs, sheet, true);
        p.Form.UnDock();
        p.Form.setGeometry(320, 180, 290, 420);
        p.Form.SetAutoRollUp(true);
        p.Form.SetFadeAlphaDegree(0);
        p.Form.SetRolledUp(true);
        p.Form.grab().save(test::ArtifactPath("dockable_rolled_up.png"));
        p.Form.close();
        EXPECT_TRUE(p.Form.IsDocked());
    }
    // The keys are stored scrambled.
    std::ifstream in(File);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("ClientHeight"), std::string::npos);
    EXPECT_NE(text.find(ScramblePropertyName("ClientHeight")), std::string::npos);
    EXPECT_NE(text.find("[FormBrush\\]"), std::string::npos);

    TPanel next(File, 40);
    next.Form.RestorePlacement();
    EXPECT_TRUE(next.Form.RolledUp());
    EXPECT_TRUE(next.Form.AutoRollUp());
    EXPECT_EQ(next.Form.FadeAlphaDegree(), 0);
    EXPECT_EQ(next.Form.geometry().topLeft(), QPoint(320, 180));
    next.Form.show();
    next.Form.SetRolledUp(false);
    EXPECT_EQ(next.Form.height(), 420);
    next.Form.grab().save(test::ArtifactPath("dockable_unrolled.png"));
}

TEST_F(FormDockable_, ScreenChangesKeepEdgesAndOversizedPanelsAreFitted) {
    TPanel p(File);
    p.Form.show();
    const QRect last(0, 0, 1600, 1000);
    struct {
        QRect Panel;
        QRect New;
        QPoint Expected;
    } cases[] = {
        {QRect(1320, 0, 280, 400), QRect(0, 0, 1280, 1000), QPoint(1000, 0)},   // right edge hugged
        {QRect(0, 300, 280, 400), QRect(100, 20, 1500, 980), QPoint(100, 300)}, // left edge
        {QRect(500, 0, 280, 400), QRect(0, 40, 1600, 960), QPoint(500, 40)},    // top edge
        {QRect(500, 300, 280, 400), QRect(0, 0, 1280, 1000), QPoint(500, 300)}, // free: stays
    };
    for (auto c : cases) {
        p.Form.setGeometry(c.Panel);
        p.Form.RealignOnScreenChange(last, c.New);
        EXPECT_EQ(p.Form.pos(), c.Expected) << c.Panel.x();
    }
    // Out of the new desktop: fitted into the monitor's work area, vertically centred.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    p.Form.setGeometry(1500, 700, 280, 400);
    p.Form.SetSavedClientHeight(400);
    p.Form.MakeFormWithinScreen(QRect(0, 0, 3200, 1000), QRect(0, 0, 1600, 1000));
    EXPECT_EQ(p.Form.geometry(), QRect(area.x(), area.y() + (area.height() - 400) / 2, 280, 400));

    int full = 5000;
    p.Form.FitClientArea(QRect(0, 0, 1600, 900), full, true, true);
    EXPECT_EQ(full, 900);
    EXPECT_EQ(p.Form.geometry(), QRect(1600 - 280, 0, 280, 900));
    full = 600;
    p.Form.FitClientArea(QRect(0, 100, 1600, 800), full, false, false);
    EXPECT_EQ(p.Form.geometry(), QRect(0, 100 + 100, 280, 800));

    // "Refresh UI" keeps the panel within its monitor's height.
    p.Form.setGeometry(100, 0, 280, 1400);
    p.Form.RefreshUI1()->trigger();
    EXPECT_EQ(p.Form.height(), p.Form.GetMonitor()->geometry().height());
}

TEST(Magnet, SnapsWithinTenPixelsOfTheScreenAndTheMainWindow) {
    const QRect area(0, 0, 1600, 1000);
    const QRect main(100, 100, 800, 600);
    struct {
        QRect R;
        const QRect* Other;
        QPoint Expected;
    } cases[] = {
        {QRect(8, 300, 200, 300), nullptr, QPoint(0, 300)},
        {QRect(11, 300, 200, 300), nullptr, QPoint(11, 300)},
        {QRect(1392, 5, 200, 300), nullptr, QPoint(1400, 0)},
        {QRect(600, 695, 200, 300), nullptr, QPoint(600, 700)},
        {QRect(905, 200, 200, 300), &main, QPoint(900, 200)},  // right of the main window
        {QRect(-4, 200, 110, 300), &main, QPoint(0, 200)},     // the screen edge is nearer
        {QRect(-95, 200, 200, 300), &main, QPoint(-100, 200)}, // left of the main window
        {QRect(300, 705, 200, 300), &main, QPoint(300, 700)},  // below it (and the bottom edge)
        {QRect(905, 800, 200, 100), &main, QPoint(905, 800)},  // beside it but not alongside
    };
    for (auto c : cases)
        EXPECT_EQ(SnapToEdges(c.R, area, c.Other), c.Expected) << c.R.x() << "," << c.R.y();
}

} // namespace
} // namespace lw
