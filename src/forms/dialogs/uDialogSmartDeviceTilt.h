#pragma once
// "Smart Device Tilt": sets up a phone as the tilt source of the brush or the paper. It tells which
// app to install and which address of this computer to give it, chooses what the readings drive,
// the axis pair, the flips and the zero, and shows the live stick and whether the phone tilt
// sensor listens (green) or not (maroon). Its values live in the main configuration file, section
// "DialogSmartDeviceTilt".
//
// The sensor listens only on this computer until the user ticks "Let devices on the network send
// readings" (stored with the dialog). It takes readings from one device: the first that sends a
// valid reading is paired, the dialog names it, and "Pair another device" lets the next one in.
//
// Main thread only.
#include <functional>

#include "uSCFormBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace lw {

class TFrameSlider;
class TFrJoystickIndicator;
class TIniFile;
class TRemoteTiltSensor;

// The target combo's items.
enum TTiltSensorTarget : int { stNone = 0, stSurface = 1, stBrush = 2 };

struct TDialogSmartDeviceTiltHost {
    // The settings window's RemoteSensorTiltTarget := target.
    std::function<void(int target)> SetRemoteSensorTiltTarget;
    // Users at the advanced level or above see the level-range slider.
    std::function<bool()> AdvancedUser;
    // The page explaining the set-up (opened by the app's link).
    std::function<void()> OpenSetupPage;
};

class TDialogSmartDeviceTilt : public TSCFormBase {
    Q_OBJECT
public:
    static constexpr const char* kSection = "DialogSmartDeviceTilt";
    static constexpr unsigned kListeningColor = 0x008000; // green
    static constexpr unsigned kStoppedColor = 0x800000;   // maroon

    explicit TDialogSmartDeviceTilt(QWidget* Owner = nullptr);
    ~TDialogSmartDeviceTilt() override;

    TDialogSmartDeviceTiltHost Host;

    // Chooses the target from the settings window's tilt sources and lists this computer's
    // addresses (the first selected when none is).
    void Init(bool aTargetBrush, bool aTargetSurface);
    int Target() const;
    void SetTarget(int v);
    void TargetNone() { SetTarget(stNone); }
    void TargetSurface() { SetTarget(stSurface); }
    void TargetBrush() { SetTarget(stBrush); }
    // The sensor binds to the address combo's text and listens when LSmartDevice (errors are
    // ignored); the light follows whether it listens.
    void ApplyRemoteTiltSensorIP(bool LSmartDevice);
    void DisplayTilt(float x, float y);
    void DisplayTiltDeg(float x, float y) { DisplayTilt(x / 90.0f, y / 90.0f); }
    // The network switch and the pairing line follow the sensor (the timer calls it while shown).
    void UpdatePairing();
    // The light's colour now (#RRGGBB as 0xRRGGBB).
    unsigned LightColor() const { return FLight; }

    void SaveToStorage(TIniFile& Ini) const;
    // Restores what the file holds (out-of-range values clamped), runs the change handlers as a
    // user's change would, then applies the flips, the target and the listening.
    void RestoreFromStorage(const TIniFile& Ini);

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox_DetectedIPs = nullptr;
    QCheckBox* CheckBox_AllowNetwork = nullptr;
    QLabel* Label_Network = nullptr;
    QLabel* Label_Paired = nullptr;
    QPushButton* Button_Pair = nullptr;
    QComboBox* ComboBoxEx_Input_Tilt_Target = nullptr;
    QComboBox* ComboBox_AxisPair = nullptr;
    QToolButton* SpdBtn_Tilt_Flip_XY = nullptr;
    QToolButton* SpdBtn_Tilt_Negate_X = nullptr;
    QToolButton* SpdBtn_Tilt_Negate_Y = nullptr;
    QPushButton* Button_Tilt_Calibrate = nullptr;
    TFrameSlider* FrameSlider_Tilt_Magnification = nullptr;
    TFrameSlider* FrameSlider_Level_Range = nullptr;
    QWidget* Panel_Stick = nullptr;
    TFrJoystickIndicator* Indicator = nullptr;
    QLabel* scGPCharImage_LED = nullptr;
    QPushButton* Button_Save = nullptr;

protected:
    void showEvent(QShowEvent* E) override;
    void hideEvent(QHideEvent* E) override;

private:
    TRemoteTiltSensor* Sensor() const;
    void TargetChange();
    void SetLight(unsigned Color);
    void UpdateNetworkNote();
    QTimer* FPairTimer = nullptr;
    bool FShowingReadings = false;
    // The sensor's handler while the dialog shows its readings (given back when it hides).
    std::function<void(float, float, float)> FSavedReadData;
    unsigned FLight = kStoppedColor;
};

} // namespace lw
