#pragma once
// The hand-tracking console: the tracking switch, the ranges that scale the palm's movement, what
// triggers each hand and what the left hand does, the hands' readings, the device's status, and (with
// "Camera and Logs") the camera picture and the runtime's log. It writes the hand state the frame
// loop reads. One console for the program's life, made when first opened from the developer page.
//
// Main thread only (the runtime's messages reach it through the event loop).
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "uLeapC.h"
#include "uLeapHandState.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lw {

class TFrBarSpinEdit;
class TIniFile;
class TLeapMotionLib;

struct TFormLeapMotionHost {
    std::function<void()> SelectSettingsSecondTab; // on show
    std::function<bool()> SprayerDown;             // the brush panel's sprayer button: false
    std::function<void()> ClickSprayer;            // runs that button's click
    std::function<void()> ResetIdle;
    std::function<void()> UnRegister; // from the tool-window toggler, when the console goes
};

class TFormLeapMotion : public QWidget {
    Q_OBJECT
public:
    explicit TFormLeapMotion(TLeapHandState& State, QWidget* Parent = nullptr);
    ~TFormLeapMotion() override;

    TFormLeapMotionHost Host;

    // ---- the controls' handlers
    void scToggleSwitchChangeState();
    void FrBarSpinEdit_RangeChange();
    void FrBarSpinEdit_ZRangeChange();
    void scComboBox_LeftHandTriggerChange();
    void scComboBox_RightHandTriggerChange();
    void scComboBox_LeftHand_ActionChange();
    void Button_ShowMoreUIClick();

    // ---- the runtime's events
    void TrackingEvent(const LEAP_TRACKING_EVENT& Event);
    void DeviceEvent(const LEAP_DEVICE_EVENT& Event);
    void LogEvent(const LEAP_LOG_EVENT& Event);
    void LogEvents(const LEAP_LOG_EVENTS& Events);
    // The first camera image (8-bit grey) into Image1; other formats and oversized images are refused.
    void ImageEvent(const LEAP_IMAGE_EVENT& Event);

    bool ShowInputImages() const { return FShowInputImages; }
    void SetShowInputImages(bool On);
    bool Tracking() const;

    // Position, ranges, lists and the toggle button in the "_extra" file; restoring applies them
    // (a stored range of 0 reads as 100).
    void SaveToStorage(TIniFile& Ini) const;
    void RestoreFromStorage(const TIniFile& Ini);

    QGroupBox* GroupBox_LeftHand;
    QGroupBox* GroupBox_RightHand;
    QGroupBox* GroupBox_Device;
    QGroupBox* GroupBox_Logs;
    QLabel *LeftPinchDistanceLabel, *LeftGrabAngleLabel, *LeftPinchStrengthLabel, *LeftGrabStrengthLabel,
        *Label_Left_Palm_Pos, *Label_Left_Palm_Normal;
    QLabel *RightPinchDistanceLabel, *RightGrabAngleLabel, *RightPinchStrengthLabel, *RightGrabStrengthLabel,
        *Label_Right_Palm_Pos, *Label_Right_Palm_Normal;
    QComboBox *scComboBox_LeftHandTrigger, *scComboBox_RightHandTrigger, *scComboBox_LeftHand_Action;
    std::array<QCheckBox*, kLeapStatusBoxes> DeviceBoxes{};
    // The log window keeps this many of the newest lines.
    static constexpr int kMaxLogLines = 1000;
    QPlainTextEdit* LogsMemo;
    QLabel* Image1;
    QCheckBox* scToggleSwitch;
    TFrBarSpinEdit* FrBarSpinEdit_Range;
    TFrBarSpinEdit* FrBarSpinEdit_ZRange;
    QPushButton* Button_ShowMoreUI;

protected:
    void showEvent(QShowEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    struct THandLabels;
    void Retranslate();
    void ShowHand(const LEAP_HAND& Hand, bool Left);
    void BindImageEvent();
    void AddLogLine(const LEAP_LOG_EVENT& Event);

    TLeapHandState& FState;
    std::unique_ptr<TLeapMotionLib> m_lib;
    bool FShowInputImages = false;
    bool FDeviceStates[kLeapStatusBoxes] = {};
    std::array<QLabel*, 12> FCaptionLabels{};
    QLabel *FLabelLeftTrigger, *FLabelRightTrigger, *FLabelLeftAction, *FLabelRange, *FLabelZRange;
    int FHandCount = -1;
    bool FPlaced = false; // a stored or earlier place
};

// The one console (made when missing) and whether it exists. Made with OnFormLeapMotionCreated run.
TFormLeapMotion* EnsureFormLeapMotion();
TFormLeapMotion* FormLeapMotion();
void FreeFormLeapMotion();
extern std::function<void(TFormLeapMotion&)> OnFormLeapMotionCreated;
// Opening the console: binds the runtime (by its full path; the current folder stays as it is) and
// makes the console; the caller shows it.
TFormLeapMotion* ShowLeapMotionConsole();

} // namespace lw
