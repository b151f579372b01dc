// The brush tilt pad on the real main window and settings window: the App Menu's button shows it,
// a drag on it tilts the brush (one degree a pixel, pitch up to 90), its close button releases the
// button and its row, and its place goes to the "_extra" file. Screenshot:
// build/artifacts/tilt-pad.png.
#include "SettingsWindowFixture.h"

#include "TestSupport.h"

#include <QTest>
#include <QToolButton>

#include "uFormHUDBrushTilt.h"
#include "uFormSettingsAppMenu.h"
#include "uIniFile.h"
#include "uMainWindow.h"
#include "uSettingDefs.h"
#include "uTiltInputBinding.h"

namespace lw {
namespace {

class BrushTiltPad : public TSettingsWindowFixture {
protected:
    float Pitch() const { return Form->Logic().Scene.DCBrushPitch->PitchAngle(); }
    float Roll() const { return Form->Logic().Scene.DCBrushRoll->RollAngle(); }
    TFormHUDBrushTilt* Pad() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TFormHUDBrushTilt*>(w)) return p;
        return nullptr;
    }
    void Drag(QWidget* W, QPoint From, QPoint To) {
        QTest::mousePress(W, Qt::LeftButton, {}, From);
        QMouseEvent move(QEvent::MouseMove, QPointF(To), W->mapToGlobal(QPointF(To)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(W, &move);
        QTest::mouseRelease(W, Qt::LeftButton, {}, To);
    }
};

TEST_F(BrushTiltPad, ButtonShowsPadDragTiltsBrushCloseReleasesButton) {
    TIniFile extra(test::TempHome() / "tilt-pad-extra.ini");
    Panel->Storages.CasualIni = &extra;
    auto binding = BindBrushTiltPad(*Form, *Panel, Settings);
    ASSERT_NE(Panel->AppMenu, nullptr);
    QToolButton* button = Panel->AppMenu->Button("Button_Toggle_HUDBrushTilt");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    TFormHUDBrushTilt* pad = Pad();
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pad, 20000));
    EXPECT_TRUE(Settings.Bool(TSettingsCtl::Button_Toggle_HUDBrushTilt));
    EXPECT_EQ(pad->Caption(), "Brush tilt control pad");
    EXPECT_GE(pad->width(), 152);
    EXPECT_GE(pad->height(), 117);
    // The caption shows whole.
    EXPECT_EQ(pad->LabelCaption()->ShownText(), pad->Caption());

    GL->MakeCurrent();
    Form->Logic().BrushPose->SetBrushOrientation(0, 0, 0);
    const float turn = Form->Logic().Scene.DCBrushTurnAndBase->TurnAngle();
    QWidget* client = pad->ClientPanel();
    Drag(client, {50, 40}, {60, 30});
    EXPECT_FLOAT_EQ(Pitch(), 10.0f);
    EXPECT_FLOAT_EQ(Roll(), -10.0f);
    EXPECT_FLOAT_EQ(Form->Logic().Scene.DCBrushTurnAndBase->TurnAngle(), turn);
    EXPECT_FALSE(pad->Dragging());
    // A move without a pressed button does nothing; pushing past 90 stops there.
    pad->ClientPanelMouseMove(0, 0);
    EXPECT_FLOAT_EQ(Pitch(), 10.0f);
    pad->ClientPanelMouseDown(50, 100);
    pad->ClientPanelMouseMove(50, 0);
    EXPECT_FLOAT_EQ(Pitch(), 90.0f);
    pad->ClientPanelMouseMove(50, -50);
    EXPECT_FLOAT_EQ(Pitch(), 90.0f);
    pad->ClientPanelMouseMove(50, -40);
    EXPECT_FLOAT_EQ(Pitch(), 80.0f);
    pad->ClientPanelMouseUp(50, -40);

    const QString dir = QCoreApplication::applicationDirPath() + "/../artifacts/";
    EXPECT_TRUE(pad->grab().save(dir + "tilt-pad.png"));

    pad->CloseButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(pad->isVisible());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(Settings.Bool(TSettingsCtl::Button_Toggle_HUDBrushTilt));

    // The place is kept in the "_extra" file when the binding goes.
    pad->move(123, 145);
    binding.reset();
    Panel->Storages.CasualIni = nullptr;
    EXPECT_EQ(Pad(), nullptr);
    EXPECT_EQ(extra.ReadInteger("FormHUDBrushTilt", "Left", -1), 123);
}

} // namespace
} // namespace lw
