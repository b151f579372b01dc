// The smart-device tilt dialog over the real phone tilt sensor (on a free port of its own): the
// axis pair it starts with, the target's light and listening, a taken port, the stick indicator, a
// real datagram moving the dot while the dialog shows, and its values kept in the main
// configuration file (out-of-range values clamped). Screenshot: build/artifacts/smart-device-tilt.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>
#include <memory>

#include "PanelFit.h"
#include "QtTestApp.h"
#include "TestSupport.h"
#include "UdpTestPort.h"
#include "uConsole.h"
#include "uDialogSmartDeviceTilt.h"
#include "uFormHUDBrushTilt.h"
#include "uFrJoystickIndicator.h"
#include "uFrameSlider.h"
#include "uIniFile.h"
#include "uInput.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using lw::test::Artifacts;

using TPort = test::TUdpPort;
using test::SendUdp;

// Gives each test its own console, input manager, UDP port and dialog, with the globals Console
// and InputManager pointed at them. The dialog reaches the sensor through those globals, so they
// are set before it is made and put back after it and the server are gone.
class SmartDeviceTilt : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        SavedConsole = Console;
        Console = &Log;
        InputManager = &Input;
        Sensor().Port = Free.Port;
        // Free has kept the port number reserved until now. It is let go so that the sensor can
        // bind it, while Free.Port keeps the number for the tests to send to and compare with.
        Free.Release();
        // A wake-up queues the delivery to the application's thread instead of running it at once.
        // Readings therefore reach the dialog while events are processed, which is why the tests
        // that send datagrams wait with Until.
        Sensor().OnWakeMainThread = [] {
            QMetaObject::invokeMethod(
                qApp, [] { InputManager->RemoteTiltSensor->DeliverPending(); }, Qt::QueuedConnection);
        };
        D = std::make_unique<TDialogSmartDeviceTilt>();
        D->Host.SetRemoteSensorTiltTarget = [this](int t) { Targets.push_back(t); };
        D->Init(false, false);
    }
    void TearDown() override {
        // The order matters: the dialog goes while the sensor and Targets still exist, then the
        // server stops, and then its wake-up callback is cleared, so that a running listener does
        // not find the callback gone.
        D.reset();
        Sensor().StopServer();
        Sensor().OnWakeMainThread = nullptr;
        InputManager = nullptr;
        Console = SavedConsole;
    }
    TRemoteTiltSensor& Sensor() { return *Input.RemoteTiltSensor; }
    // Runs the event loop until Done or 10 seconds.
    template <class F> bool Until(F Done) {
        QElapsedTimer t;
        t.start();
        while (!Done() && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Done is asked once more, so a condition met by the last round of events still counts
        // after the time is up.
        return Done();
    }

    TConsole Log;
    TConsole* SavedConsole = nullptr;
    TInputManager Input;
    TPort Free;
    std::unique_ptr<TDialogSmartDeviceTilt> D;
    // Every target the dialog reports through its Host, in order. Tests clear it before the step
    // they want to look at.
    std::vector<int> Targets;
};

TEST_F(SmartDeviceTilt, StartsWithTheAxisPairItShowsAndListsLoopbackLast) {
    EXPECT_EQ(D->ComboBox_AxisPair->currentText(), "XZ");
    EXPECT_EQ(Sensor().AxisPair(), apXZ);
    D->ComboBox_AxisPair->setCurrentIndex(2);
    EXPECT_EQ(Sensor().AxisPair(), apYZ);
    // Loopback being the last entry is what other tests rest on when they choose count() - 1 to
    // listen on this computer.
    const int n = D->ComboBox_DetectedIPs->count();
    ASSERT_GT(n, 0);
    EXPECT_TRUE(D->ComboBox_DetectedIPs->itemText(n - 1).startsWith("127."));
    EXPECT_EQ(D->ComboBox_DetectedIPs->currentIndex(), 0);
}

TEST_F(SmartDeviceTilt, TargetStartsAndStopsTheSensorOnTheChosenAddress) {
    D->ComboBox_DetectedIPs->setCurrentIndex(D->ComboBox_DetectedIPs->count() - 1);
    const std::string address = D->ComboBox_DetectedIPs->currentText().toStdString();
    const struct {
        int Target;
        bool Listening;
    } steps[] = {{stSurface, true}, {stNone, false}, {stBrush, true}, {stNone, false}};
    for (const auto& s : steps) {
        Targets.clear();
        D->ComboBoxEx_Input_Tilt_Target->setCurrentIndex(s.Target);
        EXPECT_EQ(Targets, std::vector<int>{s.Target});
        EXPECT_EQ(Sensor().Active(), s.Listening) << s.Target;
        // The colours are 0xRRGGBB: green while listening, maroon otherwise.
        EXPECT_EQ(D->LightColor(), s.Listening ? 0x008000u : 0x800000u) << s.Target;
        if (s.Listening) {
            EXPECT_EQ(Sensor().BoundAddress(), address + ":" + std::to_string(Free.Port));
        }
    }
    D->TargetBrush();
    EXPECT_EQ(D->Target(), stBrush);
    EXPECT_TRUE(Sensor().Active());
    D->TargetNone();
    EXPECT_FALSE(Sensor().Active());
}

TEST_F(SmartDeviceTilt, ListensOnThisComputerUntilTheNetworkIsAllowedAndSaysSo) {
    // The first address listed is the one a phone would use (loopback comes last).
    D->ComboBox_DetectedIPs->setCurrentIndex(0);
    const std::string first = D->ComboBox_DetectedIPs->currentText().toStdString();
    D->TargetBrush();
    ASSERT_TRUE(Sensor().Active());
    // The chosen address is overruled while the network is not allowed: the sensor binds loopback
    // whichever entry is selected.
    EXPECT_EQ(Sensor().BoundAddress(), "127.0.0.1:" + std::to_string(Free.Port));
    EXPECT_FALSE(D->CheckBox_AllowNetwork->isChecked());
    EXPECT_TRUE(D->Label_Network->text().contains("Only this computer can send readings"))
        << D->Label_Network->text().toStdString();
    // Ticking the box listens where the phone sends, at once.
    D->CheckBox_AllowNetwork->click();
    EXPECT_TRUE(Sensor().AllowNetwork);
    EXPECT_EQ(Sensor().BoundAddress(), first + ":" + std::to_string(Free.Port));
    EXPECT_TRUE(D->Label_Network->text().contains("Your phone can send readings"));
    // Unticking takes effect at once too: the running listener moves back to loopback without the
    // target being chosen again.
    D->CheckBox_AllowNetwork->click();
    EXPECT_EQ(Sensor().BoundAddress(), "127.0.0.1:" + std::to_string(Free.Port));
}

TEST_F(SmartDeviceTilt, NamesThePairedDeviceAndPairsAnother) {
    D->show();
    D->TargetBrush();
    ASSERT_TRUE(Sensor().Active());
    EXPECT_TRUE(D->Label_Paired->text().contains("none yet")) << D->Label_Paired->text().toStdString();
    EXPECT_FALSE(D->Button_Pair->isEnabled());
    // The first datagram to arrive pairs its sender. It goes to loopback because the network box
    // is still unticked.
    SendUdp("127.0.0.1", Free.Port, "0,0,1,1,1");
    // The line follows the listener while the dialog shows.
    ASSERT_TRUE(Until([&] { return D->Label_Paired->text().contains("127.0.0.1"); }));
    EXPECT_TRUE(D->Button_Pair->isEnabled());
    // Pairing another device forgets the present one, leaving an empty sender until a new datagram
    // comes.
    D->Button_Pair->click();
    EXPECT_EQ(Sensor().PairedSender(), "");
    EXPECT_TRUE(D->Label_Paired->text().contains("none yet"));
    D->hide();
}

TEST_F(SmartDeviceTilt, TakenPortLeavesTheLightMaroon) {
    // This port is not released, so it stays occupied while the sensor tries to bind it. The
    // failed start must leave the sensor inactive.
    TPort taken;
    Sensor().Port = taken.Port;
    D->TargetBrush();
    EXPECT_FALSE(Sensor().Active());
    EXPECT_EQ(D->LightColor(), 0x800000u);
}

TEST_F(SmartDeviceTilt, IndicatorFollowsTiltDegreesWithTheSecondReversed) {
    TFrJoystickIndicator ind;
    ind.resize(32, 32);
    const struct {
        float X;
        int Left;
    } xs[] = {{1, 22}, {-1, 0}, {0, 11}};
    for (const auto& c : xs) {
        ind.SetTiltX(c.X);
        EXPECT_EQ(ind.Shape_Dot().left(), c.Left) << c.X;
    }
    ind.SetAngleInDeg(90); // right edge, mid height
    EXPECT_EQ(ind.Shape_Dot().left(), 22);
    EXPECT_EQ(ind.Shape_Dot().top(), 11);
    ind.SetAngleInDeg(655.35f); // a centred hat
    EXPECT_EQ(ind.Shape_Dot().topLeft(), QPoint(11, 11));
    ind.SetLevelRange(0.5f);
    // A range of 0.5 covers half of the 32 pixels, 16, centred with (32 - 16) / 2 = 8 on each
    // side.
    EXPECT_EQ(ind.Shape_LevelRange(), QRect(8, 8, 16, 16));
    // With the other axis at 0, the dot is red inside the level range and grey from its edge on:
    // 0.49 is inside, 0.5 no longer is.
    ind.SetTiltX(0.49f);
    EXPECT_EQ(ind.DotColor(), QColor(0xFF, 0, 0));
    ind.SetTiltX(0.5f);
    EXPECT_EQ(ind.DotColor(), QColor(0xA0, 0xA0, 0xA4));

    // Degrees are divided by 90, so 45 gives 0.5. The second axis changes sign because a negative
    // value lies towards the top of the indicator.
    D->DisplayTiltDeg(45, 45);
    EXPECT_FLOAT_EQ(D->Indicator->TiltX(), 0.5f);
    EXPECT_FLOAT_EQ(D->Indicator->TiltY(), -0.5f);
    // The dot's centre halfway between the middle and where it sits flush at the right (top) edge.
    const TFrJoystickIndicator& i = *D->Indicator;
    const QRectF dot = i.Shape_Dot();
    const double half = dot.width() / 2;
    EXPECT_NEAR(dot.center().x(), (i.width() / 2.0 + (i.width() - half)) / 2, 1.0);
    EXPECT_NEAR(dot.center().y(), (i.height() / 2.0 + half) / 2, 1.0);
}

TEST_F(SmartDeviceTilt, DatagramMovesTheDotWhileShown) {
    D->ComboBox_DetectedIPs->setCurrentIndex(D->ComboBox_DetectedIPs->count() - 1);
    D->show();
    D->TargetBrush();
    ASSERT_TRUE(Sensor().Active());
    // With filtering at 0 a single datagram is enough to bring the indicator to the exact values
    // checked below.
    Sensor().SetFiltering(0);
    const QRect before = D->Indicator->Shape_Dot();
    SendUdp(D->ComboBox_DetectedIPs->currentText().toStdString(), Free.Port, "0,0,5,5,10");
    ASSERT_TRUE(Until([&] { return D->Indicator->Shape_Dot() != before; }));
    // (-45, 45): halfway left, halfway up.
    EXPECT_FLOAT_EQ(D->Indicator->TiltX(), -0.5f);
    EXPECT_FLOAT_EQ(D->Indicator->TiltY(), -0.5f);
    D->adjustSize();
    QApplication::processEvents();
    EXPECT_TRUE(D->grab().save(QString::fromStdString((Artifacts() / "smart-device-tilt.png").string())));
    D->hide();
    // The dialog listens to readings while it is shown; hiding it must empty the sensor's
    // callback.
    EXPECT_FALSE(Sensor().OnReadData); // the readings leave the dialog with it
}

TEST_F(SmartDeviceTilt, ValuesSurviveInTheMainFileClampedAndApplied) {
    const fs::path file = test::TempHome() / "smart-device-tilt.cfg";
    fs::remove(file);
    D->ComboBox_DetectedIPs->setCurrentIndex(D->ComboBox_DetectedIPs->count() - 1);
    D->SpdBtn_Tilt_Negate_Y->click();
    D->FrameSlider_Tilt_Magnification->SetValue(0.25f);
    D->ComboBox_AxisPair->setCurrentIndex(0);
    D->TargetSurface();
    D->CheckBox_AllowNetwork->click();
    {
        TIniFile ini(file);
        D->SaveToStorage(ini);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // The file is already written, so stopping the sensor here does not change the stored target.
    // Flip and magnification are then reset on the sensor, so that the checks below can pass only
    // if restoring applies them.
    D->TargetNone();
    D.reset();
    Sensor().FlipUD = false;
    Sensor().SetTiltMagnification(0);

    D = std::make_unique<TDialogSmartDeviceTilt>();
    D->Host.SetRemoteSensorTiltTarget = [this](int t) { Targets.push_back(t); };
    D->Init(false, false);
    D->ComboBox_DetectedIPs->setCurrentIndex(D->ComboBox_DetectedIPs->count() - 1);
    Targets.clear();
    D->RestoreFromStorage(TIniFile(file));
    EXPECT_EQ(D->Target(), stSurface);
    EXPECT_EQ(Targets.back(), stSurface);
    EXPECT_TRUE(Sensor().Active());
    EXPECT_EQ(D->LightColor(), 0x008000u);
    EXPECT_TRUE(Sensor().FlipUD);
    EXPECT_FALSE(Sensor().FlipLR);
    EXPECT_FLOAT_EQ(Sensor().TiltMagnification(), 0.25f);
    EXPECT_EQ(Sensor().AxisPair(), apXY);
    EXPECT_TRUE(D->CheckBox_AllowNetwork->isChecked());
    EXPECT_TRUE(Sensor().AllowNetwork);

    // Starts from the good file and spoils four values in memory; the file on disk stays as it
    // was.
    TIniFile bad(file);
    bad.WriteInteger(TDialogSmartDeviceTilt::kSection, "Target", 7);
    bad.WriteInteger(TDialogSmartDeviceTilt::kSection, "ComboBox_AxisPair.ItemIndex", -3);
    bad.WriteString(TDialogSmartDeviceTilt::kSection, "FrameSlider_Tilt_Magnification.Value", "5");
    bad.WriteString(TDialogSmartDeviceTilt::kSection, "FrameSlider_Level_Range.Value", "nan");
    D->RestoreFromStorage(bad);
    // Values past an end land on the nearest one: target 7 becomes stBrush, axis pair -3 becomes 0
    // and magnification 5 becomes 1. A "nan" compares false with both limits, so it needs its own
    // handling and ends as 0.
    EXPECT_EQ(D->Target(), stBrush);
    EXPECT_EQ(D->ComboBox_AxisPair->currentIndex(), 0);
    EXPECT_FLOAT_EQ(D->FrameSlider_Tilt_Magnification->Value(), 1.0f);
    EXPECT_FLOAT_EQ(D->FrameSlider_Level_Range->Value(), 0.0f);
}

// The dialog and the tilt pad as a user sees them, in English and German (at twice the scale in
// the "_scale2" run): nothing cut, every control named. build/artifacts/smart-device-tilt-<lang>.png
// and tilt-pad-<lang>.png ("-x2" at twice the scale).
class SmartDeviceTiltLook : public SmartDeviceTilt, public ::testing::WithParamInterface<const char*> {};

TEST_P(SmartDeviceTiltLook, WindowsFitAndAreNamed) {
    test::UseInterfaceLanguage(GetParam());
    // Made after the language is set, so that its texts are in that language. The assignment
    // destroys the dialog from SetUp before Init connects the new one.
    D = std::make_unique<TDialogSmartDeviceTilt>();
    D->Init(false, false);
    // Shown whatever Init decided, so that the fit and the names are checked with this row in
    // place.
    D->FrameSlider_Level_Range->setVisible(true);
    D->show();
    D->adjustSize();
    QApplication::processEvents();
    // For "de" at twice the scale this is "-de-x2", so no run overwrites another's pictures.
    const std::string suffix =
        std::string("-") + GetParam() + (qEnvironmentVariable("QT_SCALE_FACTOR") == "2" ? "-x2" : "");
    const test::TPageFit fit = test::CheckPageFit(D->ClientPanel(), D->ClientPanel()->width());
    EXPECT_EQ(fit.PastTheEdge + fit.Cut + fit.Narrow, "");
    for (QWidget* w : D->ClientPanel()->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<TFrJoystickIndicator*>(w);
        if (control) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    EXPECT_TRUE(D->grab().save(
        QString::fromStdString((Artifacts() / ("smart-device-tilt" + suffix + ".png")).string())));
    D->hide();

    TFormHUDBrushTilt pad;
    pad.show();
    QApplication::processEvents();
    // A caption shortened to fit the title would differ from the full one.
    EXPECT_EQ(pad.LabelCaption()->ShownText(), pad.Caption());
    EXPECT_FALSE(pad.ClientPanel()->accessibleName().isEmpty());
    EXPECT_TRUE(
        pad.grab().save(QString::fromStdString((Artifacts() / ("tilt-pad" + suffix + ".png")).string())));
    // The language outlasts this test, and other tests compare English texts.
    test::UseInterfaceLanguage("en_US");
}

// The generator uses the language code as the test name's ending; "en_US" is allowed there because
// names may hold letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, SmartDeviceTiltLook, ::testing::Values("en_US", "de"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

} // namespace
} // namespace lw
