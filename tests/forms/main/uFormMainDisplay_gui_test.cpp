// The main window's display properties under Xvfb on the real GL path: the menu bar's order, the
// frame and the client size, the size grip, the rotation keys, the styled hints (and none on the
// settings window's tab strip), the OpenGL debug output, multisampling, the active layer's cache
// alone, the background colour, lite mode and the user level, and the start page's first layout.
#include <epoxy/gl.h>

#include "MainWindowFixture.h"
#include "uDebugPageBinding.h"

#include <QAction>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <set>

#include "uFormMainWindow.h"
#include "uDebugPage.h"
#include "uFormSettings.h"
#include "uSettingsModel.h"
#include "uHUDIcons.h"
#include "uMainWindowHUD.h"
#include "uStartupForms.h"

namespace lw {
namespace {

class FormMainDisplay : public TMainWindowFixture {
protected:
    TMainWindowFrame& F() { return *Form->Frame; }
    void Events() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    QStringList MenuNames() {
        QStringList names;
        for (QAction* a : Form->menuBar()->actions())
            if (a->menu()) names << a->menu()->objectName();
        return names;
    }
    QStringList Items(const char* menu) {
        QStringList names;
        if (auto* m = Form->menuBar()->findChild<QMenu*>(menu))
            for (QAction* a : m->actions())
                names << (a->isSeparator() ? QString("-") : a->objectName());
        return names;
    }
    // Colours met along the canvas's middle row.
    std::set<uint32_t> PictureColours() {
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        const QImage img = Form->ViewerImage();
        std::set<uint32_t> colours;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                colours.insert(img.pixel(x, y) & 0xFFFFFFu);
        return colours;
    }
};

TEST_F(FormMainDisplay, MenusKeepTheirOrderWithHelpLastAndTheViewAndPaintMenusHoldTheirActions) {
    EXPECT_EQ(MenuNames(), (QStringList{"MenuFile", "MenuPaint", "MenuLayer", "MenuView", "MenuHelp"}));
    // A menu a panel adds later takes its place before Help.
    QMenu* colour = Form->menuBar()->addMenu("Colour");
    colour->setObjectName("MenuColour");
    QMenu* extra = Form->menuBar()->addMenu("Extra");
    extra->setObjectName("MenuExtra");
    Events();
    EXPECT_EQ(MenuNames(), (QStringList{"MenuFile", "MenuPaint", "MenuLayer", "MenuColour", "MenuView", "MenuExtra",
                                        "MenuHelp"}));
    EXPECT_EQ(Items("MenuPaint").mid(0, 4), (QStringList{"Action_Undo", "Action_Redo", "-", "Action_Clear_Active_Layer"}));
    EXPECT_EQ(Items("MenuView"),
              (QStringList{"Action_AlignWindows", "Action_View_Fullscreen", "-", "Action_View_Reset",
                           "Action_View_Rotate_Left", "Action_View_Rotate_Right", "-", "Action_Reset_Screen_Cache",
                           "RefreshUI1"}));
    EXPECT_EQ(Items("MenuHelp"), (QStringList{"Action_Help", "Action_Check_Update"}));
    EXPECT_EQ(Items("MenuFile").back(), "Action_Exit");
    // The keys stay as they were.
    auto* reset = Form->findChild<QAction*>("Action_View_Reset");
    ASSERT_TRUE(reset);
    EXPECT_TRUE(reset->shortcuts().contains(QKeySequence(Qt::Key_F10)));
}

TEST_F(FormMainDisplay, FrameClientSizeAndSizeGripFollowTheWindowsState) {
    Form->showNormal();
    Form->resize(900, 700);
    Events();
    // The client area gets the asked size exactly; the caption follows.
    F().SetClientDimensions(640, 480);
    Events();
    EXPECT_EQ(Form->centralWidget()->size(), QSize(640, 480));
    F().SetClientDimensions(700, 520);
    Events();
    EXPECT_EQ(Form->centralWidget()->size(), QSize(700, 520));
    // The grip sits in the corner of a normal window and goes while maximised or in full screen.
    ASSERT_TRUE(F().SizeGrip());
    F().UpdateSizeBox();
    EXPECT_TRUE(F().SizeGrip()->isVisible());
    EXPECT_EQ(F().SizeGrip()->geometry().bottomRight(), QPoint(Form->width() - 1, Form->height() - 1));
    F().SetFullScreen(true);
    Events();
    EXPECT_FALSE(F().SizeGrip()->isVisible());
    F().SetFullScreen(false);
    Events();
    EXPECT_TRUE(F().SizeGrip()->isVisible());
    // The desktop's frame off and on again; the console tells the value.
    F().SetDevTitleBar(true);
    Events();
    EXPECT_TRUE(Form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(ConsoleHas("DevTitleBar"));
    F().SetDevTitleBar(false);
    Events();
    EXPECT_FALSE(Form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(FormMainDisplay, RotationKeysSuspendedShortcutsAltAloneAndThePensPressState) {
    auto* left = Form->findChild<QAction*>("Action_View_Rotate_Left");
    auto* right = Form->findChild<QAction*>("Action_View_Rotate_Right");
    ASSERT_TRUE(left && right);
    F().SetRotationHotkeyEnabled(false);
    EXPECT_FALSE(F().RotationHotkeyEnabled());
    const float before = Form->Logic().FPendingCameraRoateAngle;
    Form->activateWindow();
    Canvas->setFocus();
    QTest::keyClick(Canvas, Qt::Key_PageUp);
    Events();
    EXPECT_EQ(Form->Logic().FPendingCameraRoateAngle, before) << "a disabled rotation key turned the view";
    F().SetRotationHotkeyEnabled(true);
    EXPECT_TRUE(left->isEnabled() && right->isEnabled());
    // The pause's entry suspends the shortcuts and lets them go again.
    Form->Logic().Host.SuspendHotkeys(true);
    EXPECT_TRUE(F().HotkeysSuspended());
    EXPECT_FALSE(F().ShortcutAllowed());
    Form->Logic().Host.SuspendHotkeys(false);
    EXPECT_FALSE(F().HotkeysSuspended());
    // Alt alone is the eyedropper's: the menu bar stays shut and the canvas keeps the keys.
    Form->activateWindow();
    Canvas->setFocus();
    QTest::keyPress(Canvas, Qt::Key_Alt);
    QTest::keyRelease(Canvas, Qt::Key_Alt);
    Events();
    EXPECT_EQ(Form->menuBar()->activeAction(), nullptr);
    EXPECT_FALSE(Form->menuBar()->hasFocus());
    // The pen's pressure as the pointer's press: the stylus's down and up reach the stroke, or not.
    F().SetPressureForPenState(true);
    EXPECT_TRUE(Input->Stylus->FOnPenDown && Input->Stylus->FOnPenUp);
    F().SetPressureForPenState(false);
    EXPECT_FALSE(Input->Stylus->FOnPenDown || Input->Stylus->FOnPenUp);
}

TEST_F(FormMainDisplay, HintsTakeTheStyledLookOutsideTheTabStripAndNoneWhenOff) {
    QWidget tool(nullptr, Qt::Window);
    tool.setObjectName("FormTool");
    auto* button = new QPushButton("B", &tool);
    button->setToolTip("Brush size");
    auto* tabs = new QWidget(&tool);
    tabs->setObjectName("ChromeTabs");
    auto* tab = new QPushButton("T", tabs);
    tab->setToolTip("Paper Material");
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool, 20000));
    auto hint = [](QWidget* w) {
        QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        return QApplication::sendEvent(w, &e);
    };
    auto balloon = []() -> QLabel* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "BalloonHint1") return qobject_cast<QLabel*>(w);
        return nullptr;
    };
    F().SetGUIHint(true);
    hint(button);
    ASSERT_TRUE(balloon());
    EXPECT_TRUE(balloon()->isVisible());
    EXPECT_EQ(balloon()->text(), "Brush size");
    balloon()->hide();
    // The tab strip keeps the plain tool tip.
    hint(tab);
    EXPECT_FALSE(balloon()->isVisible());
    // Off: no hint at all.
    F().SetGUIHint(false);
    hint(button);
    EXPECT_FALSE(balloon()->isVisible());
    F().SetGUIHint(true);
    // The three actions' hints.
    EXPECT_EQ(Form->Action_SnapDown->toolTip(), "Snap Down\nShift paint layers and merge down to Underlay");
    EXPECT_EQ(Form->Action_SettlePaint->toolTip(), "Settle paint (V)");
    EXPECT_EQ(Form->Action_DryPaper->toolTip(), "Reduce surface moisture (D)\n(Hotkey x2 for dry-to-touch)");
}

TEST_F(FormMainDisplay, DebugOutputSwitchesInTheRunningContextOrWaitsForTheStart) {
    TMainWindow& w = Form->Logic();
    // Before the frame clock runs the choice waits.
    w.Initialized = true;
    w.GLCadencer.SetEnabled(false);
    F().SetDebugContext(true);
    EXPECT_FALSE(ConsoleHas("Enabling OpenGL Debug Context"));
    w.GLCadencer.SetEnabled(true);
    F().ApplyPendingDebugContext();
    EXPECT_TRUE(ConsoleHas("Enabling OpenGL Debug Context"));
    GL->MakeCurrent();
    if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug")) {
        EXPECT_TRUE(glIsEnabled(GL_DEBUG_OUTPUT));
    }
    F().SetDebugContext(false);
    EXPECT_TRUE(ConsoleHas("Disabling OpenGL Debug Context"));
    GL->MakeCurrent();
    EXPECT_FALSE(glIsEnabled(GL_DEBUG_OUTPUT));
    w.GLCadencer.SetEnabled(false);
    Frame(); // a frame renders with the output switched back
}

TEST_F(FormMainDisplay, MultisamplingSmoothsATurnedPapersEdge) {
    TMainWindow& w = Form->Logic();
    GL->MakeCurrent();
    w.View.SetSceneScale(w.View.FFitSceneScale * 0.6f);
    w.View.SetViewAngleDelta(30.0f, 0.0f, w.Viewer.Width() / 2.0f, w.Viewer.Height() / 2.0f,
                             w.Scene.DCBrushPosAndViewAdjust, false);
    // The colours counted are the paper's, the table's and those of their edges: the brush has
    // shades of its own.
    ASSERT_TRUE(w.BrushVisuals);
    w.BrushVisuals->SetBrushVisible(false);
    Frame();
    const size_t plain = PictureColours().size();
    w.SetAntialiasing(true);
    EXPECT_TRUE(w.Antialiasing());
    const size_t smooth = PictureColours().size();
    // The edge between the grey table and the paper gains the in-between shades.
    EXPECT_GT(smooth, plain + 2) << "plain " << plain << ", multisampled " << smooth;
    Shot("window_antialiasing.png");
    w.SetAntialiasing(false);
    EXPECT_EQ(PictureColours().size(), plain);
}

TEST_F(FormMainDisplay, BackgroundColourActiveLayerCacheAloneLiteModeAndUserLevel) {
    TMainWindow& w = Form->Logic();
    GL->MakeCurrent();
    w.View.SetSceneScale(w.View.FFitSceneScale * 0.5f);
    Frame();
    w.SetGLSceneBackgroundColor(0x0000FF); // red in the low byte
    GL->MakeCurrent();
    w.RenderViewer();
    const QImage img = Form->ViewerImage();
    EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFFu, 0xFF0000u) << "the corner off the paper takes the background";
    // The paper shows the active layer's cache alone, then the composite again.
    w.SetDirectShowActiveLayerCache(true);
    ASSERT_TRUE(w.Scene.GLPaper);
    EXPECT_EQ(w.Scene.GLPaper->Material.Name, "CacheDirect");
    EXPECT_TRUE(Sim->Sh("ShCacheDirect").Enabled) << "CacheDirect.fp did not build";
    Frame();
    GL->MakeCurrent();
    w.RenderViewer();
    const QImage direct = Form->ViewerImage();
    const QPoint mid(direct.width() / 2, direct.height() / 2);
    EXPECT_NE(direct.pixel(mid) & 0xFFFFFFu, 0xFF0000u);
    w.SetDirectShowActiveLayerCache(false);
    EXPECT_EQ(w.Scene.GLPaper->Material.Name, "CacheComposite");
    // Lite mode hides the settle icon; the developer level lifts the zoom limit.
    ASSERT_TRUE(w.HUD);
    THUDIcon* dry = w.HUD->Icons.FindIcon("IconDry");
    ASSERT_TRUE(dry);
    w.SetLiteMode(true);
    EXPECT_FALSE(dry->Visible);
    w.SetLiteMode(false);
    EXPECT_TRUE(dry->Visible);
    w.SetUserLevel(0);
    const float normal = w.View.ZoomInLimit;
    w.SetUserLevel(3);
    EXPECT_GT(w.View.ZoomInLimit, normal);
    w.SetUserLevel(0);
    EXPECT_EQ(w.View.ZoomInLimit, normal);
}

TEST_F(FormMainDisplay, TheFirstLayoutCentresTheStartPageOverTheWindow) {
    auto* welcome = new TFormWelcome(Form.get());
    welcome->resize(300, 200);
    QScreen* s = Form->screen();
    F().InitLayout(true, s, true);
    Events();
    EXPECT_TRUE(welcome->FixInitUIBugPending);
    EXPECT_NEAR(welcome->frameGeometry().center().x(), Form->frameGeometry().center().x(), 2);
    EXPECT_NEAR(welcome->frameGeometry().center().y(), Form->frameGeometry().center().y(), 2);
    welcome->move(0, 0);
    welcome->SetInitPositionFlag(true);
    welcome->show();
    Events();
    EXPECT_FALSE(welcome->InitPositionFlag());
    EXPECT_NEAR(welcome->frameGeometry().center().x(), Form->frameGeometry().center().x(), 2);
    delete welcome;
}

TEST_F(FormMainDisplay, TheSettingsWindowReachesTheWindowsDisplayProperties) {
    TFormSettings settings(&Settings);
    F().BindDisplay(settings);
    TMainWindow& w = Form->Logic();
    // The user level and the system mode reach the window.
    settings.SetUserLevel(3);
    EXPECT_EQ(w.UserLevel(), 3);
    settings.SetUserLevel(0);
    EXPECT_EQ(w.UserLevel(), 0);
    ASSERT_TRUE(Sim->Host.SettingsSetSystemMode);
    GL->MakeCurrent();
    Sim->SetSystemMode(smLite);
    EXPECT_TRUE(w.LiteMode());
    Sim->SetSystemMode(smFull);
    EXPECT_FALSE(w.LiteMode());
    EXPECT_TRUE(settings.Host.FullScreen && !settings.Host.FullScreen());
    // The developer page's controls drive the properties ("Just active" is on the page's groups).
    ASSERT_TRUE(settings.DebugGroups());
    settings.DebugGroups()->Build();
    BindDebugPage(*Form, settings, *Sim); // the page's rows that reach the window
    auto* direct = settings.findChild<QCheckBox*>("CheckBox_Cache_Direct_Render");
    auto* aa = settings.findChild<QCheckBox*>("CheckBoxAA");
    auto* titleBar = settings.findChild<QPushButton*>("ButtonToggleTitleBar");
    ASSERT_TRUE(direct && aa && titleBar);
    direct->click();
    EXPECT_TRUE(Settings.Bool(TSettingsCtl::CheckBox_Cache_Direct_Render));
    EXPECT_EQ(w.Scene.GLPaper->Material.Name, "CacheDirect");
    direct->click();
    EXPECT_EQ(w.Scene.GLPaper->Material.Name, "CacheComposite");
    aa->click();
    EXPECT_TRUE(w.Antialiasing());
    aa->click();
    EXPECT_FALSE(w.Antialiasing());
    titleBar->click();
    Events();
    EXPECT_TRUE(F().DevTitleBar());
    titleBar->click();
    Events();
    EXPECT_FALSE(F().DevTitleBar());
    // The developer page with the window's group, for a look.
    settings.SetUserLevel(3);
    settings.resize(320, 700);
    settings.show();
    settings.ChromeTabsActiveTabChanged(6);
    Events();
    if (QTest::qWaitForWindowExposed(&settings, 20000))
        settings.grab().save(QString::fromStdString((Artifacts() / "window_debug_group.png").string()));
}

} // namespace
} // namespace lw
