// The painting keys and the wheel with the real main window and its control panel under Xvfb: "]"
// grows the brush with its hint; a middle click shows the middle-button menu, the wheel moves its
// selection, a click inside hides it and the wheel then runs the selected item; Esc hides a shown
// menu; Brush Straighten and Reset Screen sit in the menus. Screenshot:
// build/artifacts/keys_mmb_menu.png.
#include "SettingsWindowFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QWheelEvent>
#include <set>

#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFrBrush.h"
#include "uHookSelfCheck.h"
#include "uMainWindowHUD.h"
#include "uMainWindowKeys.h"
#include "uSettingDefs.h"

namespace lw {
namespace {

class MainKeysApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Form->activateWindow();
        Canvas->setFocus();
        Pump();
        Frame();
    }
    void TearDown() override {
        Panel.reset();
        TSettingsWindowFixture::TearDown();
    }
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    void Key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Canvas->setFocus();
        QTest::keyClick(Canvas, k, mods);
        Pump();
        Frame();
    }
    void Wheel(QPoint at, int delta) {
        QWheelEvent e(QPointF(at), Canvas->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Canvas, &e);
        Pump();
        Frame();
    }
    void Click(QPoint at, Qt::MouseButton b) {
        Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, at, b, b);
        Mouse(QEvent::MouseButtonRelease, at, b, Qt::NoButton);
        Pump();
        Frame();
    }
    int Size() { return Settings.Int(TBrushCtl::FrameSlider_Brush_Size); }
    THUDMenu& Menu() { return Form->Logic().HUD->MMBMenu; }
};

TEST_F(MainKeysApp, BracketsWheelAndTheMiddleButtonMenu) {
    TMainWindow& w = Form->Logic();
    // "]" three times: three sizes up, with the size hint beside the brush.
    Settings.SetValue(TBrushCtl::FrameSlider_Brush_Size, 3);
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_BracketRight);
    EXPECT_EQ(Size(), 6);
    EXPECT_EQ(w.HUD->GLBrushLabel->Text(), "Size 6");
    EXPECT_TRUE(w.HUD->DCBrushHint->Visible);

    // The wheel zooms about the pointer while the menu is hidden ("Zoom" by default).
    const QPoint centre(Canvas->width() / 2, Canvas->height() / 2);
    float s = w.View.SceneScale();
    Wheel(centre + QPoint(100, 50), 120);
    EXPECT_NEAR(w.View.SceneScale() / s, 1.12, 1e-3);

    // A middle click shows the menu; the wheel moves its selection up to "Brush Size".
    Click(centre, Qt::MiddleButton);
    ASSERT_TRUE(Menu().Visible());
    EXPECT_EQ(Menu().Selected(), 4);
    s = w.View.SceneScale();
    for (int i = 0; i < 4; ++i)
        Wheel(centre, 120);
    EXPECT_EQ(Menu().Selected(), 0);
    EXPECT_EQ(w.View.SceneScale(), s) << "the wheel only moved the selection";
    const int dpr = int(Canvas->devicePixelRatioF() + 0.5);
    Shot(dpr > 1 ? "keys_mmb_menu@2x.png" : "keys_mmb_menu.png");

    // A click inside, on "Brush Size", hides it; the wheel now steps the size.
    const glm::vec4 r = Menu().MenuRect();
    const QPoint onFirst(int((r.x + r.z) / 2) / dpr,
                         (int(r.y) + Menu().MarginV() + int(48 * Menu().DPI()) + Menu().Spacing() + 6) / dpr);
    Click(onFirst, Qt::LeftButton);
    EXPECT_FALSE(Menu().Visible());
    EXPECT_EQ(Menu().Selected(), 0);
    Wheel(centre, 120);
    EXPECT_EQ(Size(), 7);
    Wheel(centre, -120);
    EXPECT_EQ(Size(), 6);

    // Esc hides a shown menu.
    Click(centre, Qt::MiddleButton);
    ASSERT_TRUE(Menu().Visible());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Menu().Visible());
}

TEST_F(MainKeysApp, ThePanelsBindTheirCommandsAndOnlyNamedOwnersWait) {
    TMainWindow& w = Form->Logic();
    THookRegistry program;
    DescribeProgramHooks(program);
    // The blend keys go through the Colour menu's actions, and F8 and Esc reach the quick colour
    // picker, which the colour panel's binding makes: this window has built neither.
    const std::set<std::string> colourPanels = {
        "TPanelCommands.DepositionBlendStep", "TPanelCommands.ShowHUDColorPicker",
        "TPanelCommands.HUDColorPickerVisible", "TPanelCommands.HideHUDColorPicker"};
    for (const std::string& e : w.Panels.EmptyEntries())
        EXPECT_TRUE(!program.BoundBy(e).empty() || colourPanels.count(e)) << e;
    // The record key is bound with the recorder window, which this fixture has not made either.
    for (const std::string& e : w.Keys->EmptyHostEntries())
        EXPECT_TRUE(!program.BoundBy(e).empty() || program.IsOptional(e) || e == "TMainKeysHost.RecorderHotKey")
            << e;
    // Through the real panels: "]" and the brush panel's pusher, Esc releases it.
    ASSERT_TRUE(w.Panels.PusherDown);
    auto* brush = qobject_cast<TFrBrush*>(Panel->Frame(mtBrush));
    ASSERT_NE(brush, nullptr);
    brush->SetDontShowPusherHelpInfo(true); // no question box
    w.Panels.TogglePusher();
    EXPECT_TRUE(w.Panels.PusherDown());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(w.Panels.PusherDown());
}

TEST_F(MainKeysApp, StraightenAndResetScreenAreInTheMenus) {
    auto* straighten = Form->findChild<QAction*>("Action_Brush_Straighten");
    auto* reset = Form->findChild<QAction*>("Action_Reset_Screen_Cache");
    ASSERT_NE(straighten, nullptr);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(straighten->text(), "Brush Straighten");
    EXPECT_EQ(reset->text(), "Reset Screen");
    EXPECT_FALSE(straighten->statusTip().isEmpty());
    EXPECT_FALSE(reset->statusTip().isEmpty());
    auto inMenu = [this](QAction* a) {
        for (QMenu* m : Form->menuBar()->findChildren<QMenu*>())
            if (m->actions().contains(a)) return true;
        return false;
    };
    EXPECT_TRUE(inMenu(straighten));
    EXPECT_TRUE(inMenu(reset));
    // Straightening: the head reports itself straight.
    BrushHead->SetStraightened(false);
    straighten->trigger();
    EXPECT_TRUE(BrushHead->Straightened());
}

} // namespace
} // namespace lw
