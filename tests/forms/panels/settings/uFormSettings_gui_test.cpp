// The control panel window: its tab strip (captions, outline, overlap), the start-up steps that must
// not run twice or in the wrong order, the DPI notice and the rescale on the next tick, tearing tool
// tabs off the strip and closing their windows back in, the hotkeys, the captions and the idle
// hook. Screenshots: build/artifacts/settings-window.png and settings-floating.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "QtTestApp.h"
#include "uBlurPassMan.h"
#include "uChromeTabs.h"
#include "uClock.h"
#include "uCommon.h"
#include "uFormSettings.h"
#include "uFrPaperOp.h"
#include "uHookSelfCheck.h"
#include "uPrompter.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using lw::test::Artifacts;

// Pumps Qt events for at least Ms of real time. The body runs before the test of the time, so even
// 0 gives one pass. It measures with QElapsedTimer and leaves the manual clock where it is: the
// panel's own timers move by Clock_.Advance alone, while shows, closes and queued Qt events need
// this wait.
void Spin(int Ms) {
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < Ms);
}

// A window on a manual clock, with a model; Init is left to the test.
class FormSettings_ : public ::testing::Test {
protected:
    // The application object has to stand before the first widget is built, so QtApp comes first.
    // The host's idle hook is tied to a counter here, which lets a test tell whether an event
    // reached it.
    void SetUp() override {
        test::QtApp();
        Form = std::make_unique<TFormSettings>(&Model);
        Form->Host.ResetIdle = [this] { ++IdleResets; };
    }
    // Drops the window while the fixture is still whole. Its hook writes IdleResets, which is
    // declared after Form and would otherwise go before it.
    void TearDown() override { Form.reset(); }
    // Runs Init, then places and shows the window whatever Init answered, and hands the answer
    // back, so callers wrap it in ASSERT_TRUE. The wait lets the work of the first show run before
    // the test looks. Tests about Init itself, or about what happens before it, call Init on their
    // own instead.
    bool InitShown() {
        const bool ok = Form->Init();
        Form->move(100, 50);
        Form->resize(300, 700);
        Form->show();
        Spin(60);
        return ok;
    }
    // The clock and the prompter are declared before the scopes that refer to them, and Model
    // before Form, which holds its address. Members die in reverse order, so keep each object
    // ahead of its user.
    TManualClock Clock_;
    TScopedClock ClockScope{Clock_};
    TScriptedPrompter Prompter_;
    TScopedPrompter PrompterScope{Prompter_};
    TSettingsModel Model;
    std::unique_ptr<TFormSettings> Form;
    int IdleResets = 0;
};

TEST_F(FormSettings_, StripAndPagesAreLaidOutAsTheToolTabs) {
    ASSERT_TRUE(InitShown());
    TChromeTabs* s = Form->ChromeTabs();
    QTabWidget* p = Form->PageControlMain();
    // Seven includes the debug tab, which is hidden but still counted. Hidden tabs keep their
    // place, and that is what lets one index serve for the strip, its picture and the page.
    ASSERT_EQ(s->count(), 7);
    ASSERT_EQ(p->count(), 7);
    // The row number is the tab index, the image index and the page index at once. The strip's
    // caption carries the hotkey, the page's hint does not.
    const struct {
        const char* Caption;
        const char* Hint;
        const char* Sheet;
        bool Visible;
    } rows[] = {{"Paper Material (F3)", "Paper Material", "TabSheet_PaperMat", true},
                {"Paper Operation (F4)", "Paper Operation", "TabSheet_PaperOp", true},
                {"Layers (F5)", "Layers", "TabSheet_Layers", true},
                {"Brush (F6)", "Brush", "TabSheet_Brushes", true},
                {"Paint Load (F7)", "Paint Load", "TabSheet_Colors", true},
                {"App Menu (F2)", "App Menu", "TabSheet_App", true},
                {"Debug", "Debug", "TabSheet_Debug", false}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->tabText(i).toStdString(), rows[i].Caption);
        EXPECT_EQ(s->ImageIndex(i), i);
        EXPECT_EQ(s->isTabVisible(i), rows[i].Visible);
        EXPECT_EQ(p->widget(i)->objectName().toStdString(), rows[i].Sheet);
        EXPECT_EQ(p->widget(i)->toolTip().toStdString(), rows[i].Hint);
    }
    // With the strip in use the page control shows no tabs of its own; the brush page is up.
    EXPECT_FALSE(p->tabBar()->isVisible());
    // No storage is bound in this fixture, so this is the tab the window takes by itself when no
    // stored index arrives.
    EXPECT_EQ(p->currentIndex(), int(mtBrush));
    EXPECT_EQ(Form->Caption().toStdString(), "Brush");
    // Every tool frame is in its page; effects and oil paint are in their hosts.
    for (int i = mtPaperMat; i <= mtColors; ++i)
        EXPECT_EQ(Form->Frame(TMainTabs(i))->parentWidget(), Form->TabSheet(i)) << i;
    // Effects have no page in the strip: their frame sits in its own tool window from the start,
    // even while that window is hidden.
    EXPECT_EQ(Form->Frame(mtSFX)->parentWidget(), Form->MainTabInfo(mtSFX)->ClientPanel());
    ASSERT_NE(Form->ScrollBox_AppMenu(), nullptr);
    EXPECT_EQ(Form->ScrollBox_AppMenu()->parentWidget(), Form->TabSheet(5));
    EXPECT_EQ(Form->MainTabInfo(mtColors)->Caption().toStdString(), "Paint Load");
}

// The outline runs from the bottom left over the top to the bottom right, with the right side
// mirrored from the width. At scale 1 and width 45, the left offsets 4, 12, 13, 14 and 16 return
// as 41, 33, 32, 31 and 29. At 1.5 and width 68, 13 becomes 19.5, rounded to 20, and its mirror is
// 48.
TEST_F(FormSettings_, TabOutlineHasTwelvePointsScaledFromNinetySixDPI) {
    const struct {
        int W, H;
        float Scale;
        std::vector<QPointF> Points;
    } cases[] = {
        {45, 39, 1.0f, {{0, 39}, {4, 36}, {12, 3}, {13, 2}, {14, 1}, {16, 0}, {29, 0}, {31, 1}, {32, 2}, {33, 3},
                        {41, 36}, {45, 39}}},
        {68, 58, 1.5f, {{0, 58}, {6, 53.5}, {18, 4.5}, {20, 3}, {21, 1.5}, {24, 0}, {44, 0}, {47, 1.5}, {48, 3},
                        {50, 4.5}, {62, 53.5}, {68, 58}}},
    };
    for (const auto& c : cases) {
        const QPolygonF p = TChromeTabs::ChromeTabsGetControlPolygons(c.W, c.H, c.Scale);
        ASSERT_EQ(p.size(), 12);
        for (int i = 0; i < 12; ++i) {
            // Rounded 96-DPI lengths: at 1.5, 3 -> 4.5 rounds half away (5), 13 -> 19.5 (20).
            EXPECT_NEAR(p[i].x(), c.Points[i].x(), 0.51) << c.Scale << " point " << i;
            EXPECT_NEAR(p[i].y(), c.Points[i].y(), 0.51) << c.Scale << " point " << i;
        }
    }
}

// Each tab shows its page's picture, not letters of its caption: in a language where two titles
// start alike the tabs still tell apart, and a new language leaves the strip as it was.
TEST_F(FormSettings_, TabsShowTheirPagesPicturesInEveryLanguage) {
    ASSERT_TRUE(InitShown());
    TChromeTabs* s = Form->ChromeTabs();
    s->resize(320, s->height());
    const QImage before = s->grab().toImage();
    std::vector<QImage> pictures;
    for (int i = 0; i < 6; ++i) {
        // Cuts a square out of each tab where its picture is drawn: moved right by the strip's
        // image offset and 2 pixels down, with sides 6 pixels shorter than the tab is high. That
        // keeps the crop off the tab's upper and lower edges, so a differing outline there does
        // not pass for a differing picture.
        const QRect r = s->tabRect(i).adjusted(s->Metrics().ImageOffsetLeft, 2, 0, 0);
        pictures.push_back(before.copy(r.x(), r.y(), r.height() - 4, r.height() - 4));
    }
    // Compares each pair once, 15 for the six visible tabs. One picture used for two pages fails
    // here with both tab numbers.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            EXPECT_NE(pictures[size_t(i)], pictures[size_t(j)]) << "tabs " << i << " and " << j;
    // Gives the tabs, the hidden one too, titles that start alike. The strip must then paint
    // exactly the same pixels, so neither the caption nor the hint may have a part in the drawing.
    for (int i = 0; i < s->count(); ++i) {
        s->setTabText(i, "Papier " + QString::number(i));
        s->setTabToolTip(i, "Papier " + QString::number(i));
    }
    EXPECT_EQ(s->grab().toImage(), before);
}

TEST_F(FormSettings_, NarrowStripWithSixTabsOverlapsMore) {
    ASSERT_TRUE(InitShown());
    TChromeTabs* s = Form->ChromeTabs();
    // With six tabs the switch lies between 274 and 275 pixels: up to it the tabs overlap by 20
    // and may shrink to 30, above it the values are 15 and 45. With the debug tab shown, 260
    // pixels keep the wide values. The rows go back and forth, so a value left over from the row
    // before is caught.
    const struct {
        int Width;
        bool Debug;
        int Overlap, MinWidth;
    } cases[] = {{260, false, 20, 30}, {300, false, 15, 45}, {260, true, 15, 45}, {274, false, 20, 30},
                 {275, false, 15, 45}};
    for (const auto& c : cases) {
        Form->SetDebugTabVisible(c.Debug);
        s->resize(c.Width, s->height());
        // Called directly after the resize, so the metrics are worked out for this row's width and
        // tab count before they are read.
        s->ChromeTabsResize();
        EXPECT_EQ(s->Metrics().TabOverlap, c.Overlap) << c.Width << " debug " << c.Debug;
        EXPECT_EQ(s->Metrics().MinTabWidth, c.MinWidth) << c.Width << " debug " << c.Debug;
    }
}

TEST_F(FormSettings_, FirstShowWorkRunsOnceAndNotBeforeInit) {
    Form->show(); // before Init: nothing of the first show
    Spin(40);
    EXPECT_EQ(Form->FirstShowCount(), 0);
    Form->hide();
    ASSERT_TRUE(Form->Init());
    // Init does not use up the first show: the show before it counted for nothing, so the first
    // round does the work and the next two must add none.
    for (int round = 0; round < 3; ++round) {
        Form->show();
        Spin(40);
        Form->hide();
        Spin(10);
    }
    EXPECT_EQ(Form->FirstShowCount(), 1);
    EXPECT_LE(Form->AfterShowCount(), 1);
    EXPECT_EQ(Form->Frame(mtLayers)->CallCount("MyOnShow"), 1);
}

TEST_F(FormSettings_, TimersRunOnlyBetweenAfterStartAndShutdown) {
    ASSERT_TRUE(InitShown());
    // Init and a first show are not enough to start the timers. DoAfterAppStart does that, so a
    // test that waits for a tick has to call it first.
    for (TTimer* t : {Form->Timer100(), Form->Timer1000(), Form->Timer3000()}) {
        EXPECT_FALSE(t->Enabled());
    }
    EXPECT_EQ(Form->Timer1000()->Interval(), 1000u);
    EXPECT_EQ(Form->Timer3000()->Interval(), 3000u);
    Form->DoAfterAppStart();
    for (TTimer* t : {Form->Timer100(), Form->Timer1000(), Form->Timer3000()})
        EXPECT_TRUE(t->Enabled());
    EXPECT_EQ(Form->Frame(mtSFX)->CallCount("DoAfterAppStart"), 1);
    // Shutdown reaches further than the start did: the thumbnail relay timer is checked here too,
    // though it is not among the three started above.
    Form->ShutdownTimers();
    for (TTimer* t : {Form->Timer100(), Form->Timer1000(), Form->Timer3000(), Form->Timer_RecreateThumbnailRelay()})
        EXPECT_FALSE(t->Enabled());
}

TEST_F(FormSettings_, DPIChangeShowsTheNoticeAndRescalesOnceOnTheNextTick) {
    ASSERT_TRUE(InitShown());
    // Needed for the rescale: the tick that carries it out comes from a timer that stands still
    // until this call.
    Form->DoAfterAppStart();
    Form->FormBeforeMonitorDpiChanged(96, 144);
    EXPECT_TRUE(Form->DPIChangeNotice()->isVisible());
    EXPECT_FALSE(Form->PageControlMain()->isVisible());
    EXPECT_EQ(Form->DPIChangeMsg().toStdString(), "Updating DPI...");
    // The second half of the change puts the pages back and only marks the rescale as pending. The
    // work itself is left to the one-second tick.
    Form->FormAfterMonitorDpiChanged(96, 144);
    EXPECT_FALSE(Form->DPIChangeNotice()->isVisible());
    EXPECT_TRUE(Form->PageControlMain()->isVisible());
    EXPECT_TRUE(Form->DPIChangeUpdatePending());
    EXPECT_EQ(Form->DPIRescaleCount(), 0);
    // One millisecond short of the interval nothing may happen, and the next one brings the tick.
    // The scale is then 144 / 96 = 1.5.
    Clock_.Advance(999);
    EXPECT_EQ(Form->DPIRescaleCount(), 0);
    Clock_.Advance(1);
    EXPECT_EQ(Form->DPIRescaleCount(), 1);
    EXPECT_FLOAT_EQ(Form->DPIScale(), 1.5f);
    // Three more ticks pass without a second rescale, because the first one cleared the pending
    // mark.
    Clock_.Advance(3000);
    EXPECT_EQ(Form->DPIRescaleCount(), 1);
    EXPECT_FALSE(Form->DPIChangeUpdatePending());
}

TEST_F(FormSettings_, IdlingMainWindowHoldsTheRescaleBack) {
    ASSERT_TRUE(InitShown());
    bool idling = true;
    // The lambda reads the local by reference, so changing the variable below changes the host's
    // answer without binding it again.
    Form->Host.MainWindowIdling = [&] { return idling; };
    Form->DoAfterAppStart();
    Form->FormBeforeMonitorDpiChanged(96, 192);
    Form->FormAfterMonitorDpiChanged(96, 192);
    // Two ticks go by while the main window idles. The request must outlast them: it is put off,
    // not dropped, and the first tick after idling ends carries it out.
    Clock_.Advance(2000);
    EXPECT_EQ(Form->DPIRescaleCount(), 0);
    idling = false;
    Clock_.Advance(1000);
    EXPECT_EQ(Form->DPIRescaleCount(), 1);
}

TEST_F(FormSettings_, FailingPaperOperationsInitStopsBeforeAnyRestore) {
    int restores = 0;
    // The chained assignment gives the three hooks a copy of the same lambda, and the copies count
    // into one variable. Zero at the end therefore means that none of the three ran.
    Form->Storages.RestorePlacement = Form->Storages.RestoreMain = Form->Storages.RestoreCasual = [&] {
        ++restores;
    };
    // The hook has to be set before Init, which asks it. The cast is needed because Frame hands
    // out the common frame type, and it holds only for the paper operations index.
    static_cast<TFrPaperOp*>(Form->Frame(mtPaperOp))->OnInit = [] { return false; };
    EXPECT_FALSE(Form->Init());
    EXPECT_EQ(restores, 0);
    EXPECT_FALSE(Form->Initialized());
    // The frames before it were initialised, the ones after it not.
    EXPECT_EQ(Form->Frame(mtColors)->CallCount("Init"), 1);
    // This pins the order of the frames: paint load and layers come before paper operations, paper
    // material after it. Moving a frame in Init's sequence changes which of these counts is 1.
    EXPECT_EQ(Form->Frame(mtLayers)->CallCount("Init"), 1);
    EXPECT_EQ(Form->Frame(mtPaperMat)->CallCount("Init"), 0);
}

// With the fatal error flag set, Init still answers true so that start-up goes on, but the frames
// are left untouched. Init's result alone therefore does not say that the panels are ready;
// Initialized does. Compare the failing paper operations frame, where Init answers false.
TEST_F(FormSettings_, FatalErrorLeavesThePanelsAloneAndGoesOn) {
    Form->FatalErrorFlag = [] { return true; };
    EXPECT_TRUE(Form->Init());
    EXPECT_FALSE(Form->Initialized());
    EXPECT_EQ(Form->Frame(mtBrush)->CallCount("Init"), 0);
}

TEST_F(FormSettings_, ARestoreThatFailsGivesItsBoxAndTheOthersStillRun) {
    // Each hook notes its name before anything else, so the list shows the order and also that the
    // throwing one was reached.
    std::vector<std::string> order;
    Form->Storages.RestorePlacement = [&] { order.push_back("placement"); };
    Form->Storages.RestoreMain = [&] {
        order.push_back("main");
        throw std::runtime_error("bad value");
    };
    Form->Storages.RestoreCasual = [&] { order.push_back("casual"); };
    EXPECT_TRUE(Form->Init());
    // Placement, main, casual is the fixed order. The exception from the second is caught around
    // that step alone, which is why the third is still in the list.
    EXPECT_EQ(order, (std::vector<std::string>{"placement", "main", "casual"}));
    // An ASSERT, because the next lines read the first record and there must be one.
    ASSERT_EQ(Prompter_.Records().size(), 1u);
    EXPECT_EQ(Prompter_.Records()[0].Text, "FormSettings.JvFormStorage.RestoreFormPlacement: bad value");
    EXPECT_EQ(Prompter_.Records()[0].MsgKind, TMsgKind::mkError);
    EXPECT_TRUE(Form->Initialized());
}

TEST_F(FormSettings_, StoredMainTabSelectsTheSameIndexInStripAndPages) {
    ASSERT_TRUE(InitShown());
    for (int i : {0, 1, 2, 3, 4, 5}) {
        Form->RestoreMainTabIndex(i);
        EXPECT_EQ(Form->ChromeTabs()->currentIndex(), i);
        EXPECT_EQ(Form->PageControlMain()->currentIndex(), i);
        EXPECT_EQ(Form->MainTabIndex(), i);
    }
    // An index past the items changes neither.
    Form->RestoreMainTabIndex(2);
    // 17 lies past the seven tabs. Starting from 2 makes the outcome plain: falling back to the
    // first tab or clamping to the last would both show.
    Form->RestoreMainTabIndex(17);
    EXPECT_EQ(Form->ChromeTabs()->currentIndex(), 2);
    EXPECT_EQ(Form->PageControlMain()->currentIndex(), 2);
}

// Presses on a tab of the strip, drags it to a point of the screen and releases it there.
void DragTabTo(TChromeTabs* s, int Tab, QPoint GlobalTarget) {
    // The events go straight to the strip with sendEvent, so each is handled before the next is
    // built and no window system takes part. Every event carries its local and its global point,
    // and the two must agree.
    const QPoint from = s->tabRect(Tab).center();
    const QPoint fromG = s->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, fromG, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &press);
    const QPoint mid = from + QPoint(0, 30);
    // A move names no button as its cause but reports the left one as held; the release below is
    // the reverse. Code that tells a drag from a hover depends on this difference.
    QMouseEvent move(QEvent::MouseMove, mid, s->mapToGlobal(mid), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &move);
    // The point may lie far outside the strip or be negative. It still arrives there, as it would
    // for a widget that holds the mouse during a drag.
    const QPoint to = s->mapFromGlobal(GlobalTarget);
    QMouseEvent move2(QEvent::MouseMove, to, GlobalTarget, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &move2);
    QMouseEvent release(QEvent::MouseButtonRelease, to, GlobalTarget, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(s, &release);
}

TEST_F(FormSettings_, AppMenuDroppedOffTheStripStays) {
    ASSERT_TRUE(InitShown());
    TChromeTabs* s = Form->ChromeTabs();
    // Drops the tab 300 pixels below the strip's top, well off it. The application page has no
    // floating window, so the tab must stay and no tool may become separated.
    DragTabTo(s, 5, s->mapToGlobal(QPoint(40, 300)));
    EXPECT_EQ(s->count(), 7);
    EXPECT_TRUE(s->isTabVisible(5));
    for (int i = mtPaperMat; i <= mtOilPaint; ++i)
        EXPECT_FALSE(Form->GetSeparateTabs(TMainTabs(i))) << i;
    // The handler itself clears the drop options: the strip never deletes a tab.
    bool cancelled = false;
    // Starts with the option that would delete the tab, so tdNone afterwards can only come from
    // the handler.
    int options = tdDeleteDraggedTab;
    Form->ChromeTabsTabDragDrop(500, 500, 5, cancelled, options);
    EXPECT_EQ(options, tdNone);
    // So does the hidden debug tab (it has no window to float in).
    options = tdDeleteDraggedTab;
    Form->ChromeTabsTabDragDrop(500, 500, 6, cancelled, options);
    EXPECT_EQ(options, tdNone);
    EXPECT_FALSE(Form->GetSeparateTabs(mtOilPaint));
    EXPECT_FALSE(Form->MainTabInfo(mtOilPaint)->isVisible());
}

TEST_F(FormSettings_, LayersDraggedOffFloatsAndClosingItDocksItBack) {
    ASSERT_TRUE(InitShown());
    TChromeTabs* s = Form->ChromeTabs();
    // The guarded pointer turns null if the window is deleted. Closing must only hide it, because
    // the same host is used for the next undock.
    QPointer<TToolHost> host = Form->MainTabInfo(mtLayers);
    const QPoint drop = Form->mapToGlobal(QPoint(-200, 300));
    DragTabTo(s, mtLayers, drop);
    Spin(30);
    EXPECT_TRUE(Form->GetSeparateTabs(mtLayers));
    EXPECT_TRUE(Form->SeparateItem(mtLayers)->isChecked());
    // The tab is hidden, not removed. Removing it would shift the tabs behind it and break the
    // shared index of strip and pages.
    EXPECT_EQ(s->count(), 7);
    EXPECT_FALSE(s->isTabVisible(mtLayers));
    ASSERT_TRUE(host->isVisible());
    EXPECT_TRUE(host->isWindow());
    // Undocking moves the one layers frame from its page into the host's client panel, and closing
    // moves it back to the page. The frame is not built anew, so its state goes with it.
    EXPECT_EQ(Form->Frame(mtLayers)->parentWidget(), host->ClientPanel());
    EXPECT_GE(Form->Frame(mtLayers)->CallCount("FixUIAlginBug"), 1); // the undock's alignment fix

    host->close();
    Spin(30);
    ASSERT_FALSE(host.isNull());
    EXPECT_FALSE(host->isVisible());
    EXPECT_FALSE(Form->GetSeparateTabs(mtLayers));
    EXPECT_FALSE(Form->SeparateItem(mtLayers)->isChecked());
    EXPECT_TRUE(s->isTabVisible(mtLayers));
    EXPECT_EQ(Form->Frame(mtLayers)->parentWidget(), Form->TabSheet(mtLayers));
}

TEST_F(FormSettings_, EffectsAndOilPaintOnlyShowAndHide) {
    ASSERT_TRUE(InitShown());
    for (TMainTabs t : {mtSFX, mtOilPaint}) {
        TToolHost* h = Form->MainTabInfo(t);
        // A place partly below the screen's edge (the SFX window is 806 pixels tall): the window
        // opens whole on the work area.
        h->move(700, 600);
        Form->SetSeparateTabs(t, true);
        EXPECT_TRUE(h->isVisible()) << t;
        const QRect area = h->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(h->geometry())) << t << ": " << h->geometry().y() << " + " << h->height();
        // Unlike the tool tabs, these two have no page to return to, so the frame keeps the host's
        // client panel as its parent whether the window is shown or hidden.
        EXPECT_EQ(Form->Frame(t)->parentWidget(), h->ClientPanel());
        Form->SetSeparateTabs(t, false); // "docking" hides
        EXPECT_FALSE(h->isVisible()) << t;
        EXPECT_EQ(Form->Frame(t)->parentWidget(), h->ClientPanel());
        Form->SetSeparateTabs(t, true);
        h->close(); // closing hides as well
        Spin(20);
        EXPECT_FALSE(h->isVisible()) << t;
        EXPECT_FALSE(Form->GetSeparateTabs(t));
    }
}

TEST_F(FormSettings_, HotkeysActivateTabsAndRollUpTheActiveOne) {
    ASSERT_TRUE(InitShown());
    TChromeTabs* s = Form->ChromeTabs();
    // Starts on another tab, so that the first hotkey switches and only the second one finds its
    // tab active.
    Form->RestoreMainTabIndex(mtLayers);
    Form->HotkeyToggleForm(mtBrush); // another tab: activated
    EXPECT_EQ(s->currentIndex(), int(mtBrush));
    EXPECT_EQ(Form->PageControlMain()->currentIndex(), int(mtBrush));
    EXPECT_FALSE(Form->RolledUp());
    Form->HotkeyToggleForm(mtBrush); // the active tab: rolls the panel up
    EXPECT_TRUE(Form->RolledUp());
    EXPECT_FALSE(Form->PageControlMain()->isVisible());
    Form->HotkeyToggleForm(mtBrush); // and down again
    EXPECT_FALSE(Form->RolledUp());
    EXPECT_TRUE(Form->PageControlMain()->isVisible());
    Form->SetRolledUp(true);
    Form->HotkeyToggleForm(mtAppMenu); // activating a tab unrolls
    EXPECT_EQ(s->currentIndex(), 5);
    EXPECT_FALSE(Form->RolledUp());
    Form->HotkeyToggleForm(mtAppMenu);
    EXPECT_TRUE(Form->RolledUp());
    Form->SetRolledUp(false);
    // A hidden tab (lite-plus hides the colours) does nothing.
    Form->SetSystemMode(smLitePlus);
    Form->HotkeyToggleForm(mtColors);
    EXPECT_EQ(s->currentIndex(), 5);
    EXPECT_FALSE(Form->RolledUp());
}

TEST_F(FormSettings_, HotkeyOnASeparatedWindowTouchesOnlyItsHost) {
    ASSERT_TRUE(InitShown());
    Form->RestoreMainTabIndex(mtLayers);
    Form->SetSeparateTabs(mtBrush, true);
    TToolHost* h = Form->MainTabInfo(mtBrush);
    // Taken after the brush has been torn off, since undocking may itself change the strip. What
    // follows must leave this tab and the panel's geometry as they are.
    const int tab = Form->ChromeTabs()->currentIndex();
    const QRect geometry = Form->geometry();
    Form->HotkeyToggleForm(mtBrush);
    EXPECT_TRUE(h->RolledUp());
    EXPECT_EQ(Form->ChromeTabs()->currentIndex(), tab);
    EXPECT_EQ(Form->PageControlMain()->currentIndex(), int(mtLayers));
    EXPECT_FALSE(Form->RolledUp());
    EXPECT_EQ(Form->geometry(), geometry);
    Form->HotkeyToggleForm(mtBrush);
    EXPECT_FALSE(h->RolledUp());
    EXPECT_EQ(Form->ChromeTabs()->currentIndex(), tab);
}

TEST_F(FormSettings_, HostsRunTheirFramesAfterShowOnceOrEachTime) {
    ASSERT_TRUE(InitShown());
    // Expected is the number of runs in three calls: paper operations and oil paint do their
    // after-show work once, the other three each time the window is shown.
    const struct {
        TMainTabs Tab;
        int Expected;
    } cases[] = {{mtPaperOp, 1}, {mtOilPaint, 1}, {mtLayers, 3}, {mtPaperMat, 3}, {mtSFX, 3}};
    for (const auto& c : cases) {
        TToolHost* h = Form->MainTabInfo(c.Tab);
        // The count before is subtracted, so runs during start-up do not matter.
        const int before = Form->Frame(c.Tab)->CallCount("MyOnAfterShow");
        for (int i = 0; i < 3; ++i)
            if (h->OnAfterShow) h->OnAfterShow(*h);
        EXPECT_EQ(Form->Frame(c.Tab)->CallCount("MyOnAfterShow") - before, c.Expected) << c.Tab;
    }
    // The frame's roll-up step runs at the first unroll only.
    TToolHost* layers = Form->MainTabInfo(mtLayers);
    Form->SetSeparateTabs(mtLayers, true);
    // Rolls up, down, up, down. Two unrolls happen, and the frame's step may run at the first of
    // them only.
    for (bool up : {true, false, true, false})
        layers->SetRolledUp(up);
    EXPECT_EQ(Form->Frame(mtLayers)->CallCount("MyOnRollUp"), 1);
}

TEST_F(FormSettings_, CaptionShowsTheActivePageWithIdleFPSOrZoom) {
    ASSERT_TRUE(InitShown());
    Form->RestoreMainTabIndex(mtLayers);
    // Type 0 gives the page name with the frame rate, where -1 stands for idling and 59.6 is
    // rounded to 60. Types 1 and 2 give the zoom with one decimal, 2.24 as 2.2x, in place of the
    // page name. The flag puts the program's name in front of either form.
    const struct {
        int Type;
        float Value;
        bool AppName;
        const char* Caption;
    } cases[] = {{0, -1, false, "Layers - Idling"},
                 {0, 59.6f, false, "Layers - 60 FPS"},
                 {0, 30, true, "Lumiwash Layers - 30 FPS"},
                 {1, 2.24f, false, "\U0001F50E 2.2x"},
                 {2, 0.5f, true, "Lumiwash \U0001F50E 0.5x"}};
    for (const auto& c : cases) {
        Form->DisplayCaptionInfo(c.Type, c.Value, c.AppName);
        EXPECT_EQ(Form->Caption().toStdString(), c.Caption);
    }
    // The info text stays until it is replaced; this call brings back the plain page name.
    Form->UpdateNormalCaption();
    EXPECT_EQ(Form->Caption().toStdString(), "Layers");
}

TEST_F(FormSettings_, KeysAndPointerResetIdleWithoutTakingTheEvent) {
    ASSERT_TRUE(InitShown());
    // The edit is a window of its own, not a child of the panel, so a reset shows that the hook
    // sees events of the whole application.
    QLineEdit edit;
    edit.show();
    bool stroking = false;
    Form->Host.BrushTouchesPaper = [&] { return stroking; };
    // A key counts as activity only while the brush is off the paper. During a stroke the same key
    // must leave the idle state alone, and a paint event is not user activity at all.
    const struct {
        bool Stroking;
        QEvent::Type Type;
        bool Resets;
    } cases[] = {{false, QEvent::KeyPress, true},  {false, QEvent::MouseMove, true},
                 {true, QEvent::KeyPress, false},  {false, QEvent::Paint, false}};
    for (const auto& c : cases) {
        stroking = c.Stroking;
        const int before = IdleResets;
        if (c.Type == QEvent::KeyPress) {
            QKeyEvent k(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QApplication::sendEvent(&edit, &k);
        } else if (c.Type == QEvent::MouseMove) {
            QMouseEvent m(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(&edit, &m);
        } else {
            QEvent e(c.Type);
            QApplication::sendEvent(&edit, &e);
        }
        EXPECT_EQ(IdleResets > before, c.Resets) << int(c.Type) << " stroking " << c.Stroking;
    }
    // The key reached the edit: the hook never takes an event.
    EXPECT_EQ(edit.text().toStdString(), "aa");
    Form->SetAutoResetIdle(false);
    const int before = IdleResets;
    QKeyEvent k(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(&edit, &k);
    EXPECT_EQ(IdleResets, before);
}

TEST_F(FormSettings_, CaptionButtonLeavesFullScreenAndNeverClosesThePanel) {
    ASSERT_TRUE(InitShown());
    bool fullScreen = true;
    Form->Host.FullScreen = [&] { return fullScreen; };
    Form->Host.SetFullScreen = [&](bool on) { fullScreen = on; };
    // isHidden asks for the button's own flag, so the answer does not depend on whether its parent
    // is on screen.
    EXPECT_TRUE(Form->CloseButton()->isHidden());
    Form->SetFullscreenMode(true);
    EXPECT_FALSE(Form->CloseButton()->isHidden());
    // The button goes through the host's SetFullScreen and changes the local variable. The panel
    // itself must still be up afterwards.
    Form->CloseButton()->click();
    Spin(20);
    EXPECT_FALSE(fullScreen);
    EXPECT_TRUE(Form->isVisible());
    // Closing it (a window manager's close) leaves it up; only the program's quit closes it, and its
    // floating windows with it.
    Form->SetSeparateTabs(mtLayers, true);
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    // This flag is global and decides whether a close is accepted. It is set back right after the
    // two closes; left on, it would let later tests close a panel that should refuse.
    AppQuitting = true;
    EXPECT_TRUE(Form->MainTabInfo(mtLayers)->close());
    EXPECT_TRUE(Form->close());
    AppQuitting = false;
    Form->SetSeparateTabs(mtLayers, false);
    Form->show();
    // A hidden panel (Tab hides the tool windows) comes back with a tool hotkey.
    Form->hide();
    Form->HotkeyToggleForm(mtLayers);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->PageControlMain()->currentIndex(), int(mtLayers));
}

TEST_F(FormSettings_, ALanguageChangeRetitlesTabsAndPages) {
    ASSERT_TRUE(InitShown());
    Form->RestoreMainTabIndex(mtLayers);
    // Another catalogue is not installed here: the re-titling runs and keeps the texts whole.
    LanguageState.Apply(LanguageState.Index);
    EXPECT_EQ(Form->ChromeTabs()->tabText(mtLayers).toStdString(), "Layers (F5)");
    EXPECT_EQ(Form->Caption().toStdString(), "Layers");
    // A stored language that is not one of the languages is ignored.
    const int before = LanguageState.Index;
    // One value past the end and one below zero: both must leave the current index in place.
    Form->SetUILanguage(99);
    Form->SetUILanguage(-5);
    EXPECT_EQ(Form->UILanguage(), before);
}

TEST_F(FormSettings_, TabWidthLeavesAPageControlWithoutVisibleTabsAlone) {
    QTabWidget pc;
    pc.resize(300, 200);
    pc.addTab(new QWidget, "a");
    pc.addTab(new QWidget, "b");
    pc.setTabVisible(0, false);
    pc.setTabVisible(1, false);
    // An empty sheet to start from, so any write by the function shows. With no visible tab there
    // is nothing to divide the width by, and it has to return without touching the sheet.
    pc.tabBar()->setStyleSheet("");
    UpdatePageControlTabWidth(&pc, 1.0f);
    EXPECT_TRUE(pc.tabBar()->styleSheet().isEmpty());
    pc.setTabVisible(0, true);
    pc.setTabVisible(1, true);
    UpdatePageControlTabWidth(&pc, 1.0f);
    EXPECT_EQ(pc.tabBar()->styleSheet().toStdString(), "QTabBar::tab { width: 138px; }"); // (300 - 24) / 2
    UpdatePageControlTabWidth(&pc, 2.0f, true);
    EXPECT_EQ(pc.tabBar()->styleSheet().toStdString(), "QTabBar::tab { width: 146px; }"); // (300 - 8) / 2
}

TEST_F(FormSettings_, BlurSpeedFollowsTheKeysOnlyInPeriodicMode) {
    ASSERT_TRUE(InitShown());
    // The blur state is a global object. It is copied whole and put back at the end, so the mode
    // and level set here do not reach other tests.
    const TBlurPassMan saved = BlurPassMan;
    BlurPassMan.Mode = 2;
    BlurPassMan.SetLevel(3);
    // One step up takes level 3 to 4, and the combo follows in the model at index 5, one above the
    // level. In mode 1 the same call must leave the level at 4.
    Form->AdjustBlurSpeed(1);
    EXPECT_EQ(BlurPassMan.Level, 4);
    EXPECT_EQ(Model.Index(TSettingsCtl::ComboBox_Blur_Mode), 5);
    BlurPassMan.Mode = 1;
    Form->AdjustBlurSpeed(1);
    EXPECT_EQ(BlurPassMan.Level, 4);
    BlurPassMan = saved;
}

TEST_F(FormSettings_, TheEmptyEntriesOfABareWindowHoldEveryOneWaitingForAnIssue) {
    // Nothing binds this window's host here: the list holds the entries the program's composition
    // binds and, among them, each one that waits for an open issue.
    const std::vector<std::string> empty = Form->EmptyHostHooks();
    // A registry filled with the whole program's hooks. It is only read for its waiting entries
    // and binds nothing to the window under test.
    THookRegistry program;
    DescribeProgramHooks(program);
    int waiting = 0;
    for (const auto& [entry, title] : program.Waiting()) {
        // Searching backwards from position 0 can match only at the start, so this skips entries
        // that belong to other hosts.
        if (entry.rfind("TSettingsWindowHost.", 0) != 0) continue;
        ++waiting;
        // Exactly once: a missing entry would hide an unbound hook, and a doubled one would spoil
        // the comparison of sizes below.
        EXPECT_EQ(std::count(empty.begin(), empty.end(), entry), 1) << entry;
    }
    // (Once every owner is built none waits; the bare window still has the composition's entries empty.)
    EXPECT_GT(empty.size(), size_t(waiting));
}

TEST_F(FormSettings_, Screenshots) {
    ASSERT_TRUE(InitShown());
    Form->RestoreMainTabIndex(mtBrush);
    Spin(100);
    Form->grab().save(QString::fromStdString((Artifacts() / "settings-window.png").string()));
    Form->SetSeparateTabs(mtBrush, true);
    TToolHost* h = Form->MainTabInfo(mtBrush);
    h->move(Form->x() + Form->width() + 20, Form->y());
    Spin(100);
    EXPECT_TRUE(h->isVisible());
    // Wide enough for the panel, a gap of 20 pixels and the floating window, and as high as the
    // taller of the two. The same 20 is used to place the real window and to draw it.
    QImage both(Form->width() + 20 + h->width(), std::max(Form->height(), h->height()), QImage::Format_ARGB32);
    both.fill(Qt::darkGray);
    {
        QPainter p(&both);
        p.drawPixmap(0, 0, Form->grab());
        p.drawPixmap(Form->width() + 20, 0, h->grab());
    }
    both.save(QString::fromStdString((Artifacts() / "settings-floating.png").string()));
}

} // namespace
} // namespace lw
