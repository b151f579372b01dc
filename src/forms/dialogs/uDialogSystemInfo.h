#pragma once
// The system-information window (Help > System Information..., the App Menu's Information button):
// the program's version, the readable system report (copied to the clipboard or sent), the credits,
// legal and sponsors pages, and live diagnostics: the stylus while it moves over the stylus group,
// the gravity sensor, game controllers, and the state of every input device.
//
// While it shows, the window owns the stylus handler's packet event (each packet is shown, then
// passed on to the event that was in place) and the gravity sensor's temporary state; closing
// gives both back.
//
// Main thread only.
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "uInputRecords.h"
#include "uSCFormBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTabletEvent;
class QTimer;
class QWidget;

namespace lw {

class TFrJoystickIndicator;
class TStylusHandler;

// "Lumiwash x64 (v.<build date>)".
std::string GetProgramVersionString();
// Text, or the translated "not available" when it is empty.
std::string NotAvailableIfEmpty(const std::string& Text);
// The lines the user sees of a report: those not beginning with "@", at most 15, in order.
std::vector<std::string> UserViewLines(const std::vector<std::string>& Report);

// The feeds that other parts give the window; an empty one leaves its group without readings.
struct TSystemInfoFeeds {
    // The gravity sensor: whether it is on, switching it, and a reading of its three axes (-1..1).
    std::function<bool()> GSensorEnabled;
    std::function<void(bool)> SetGSensorEnabled;
    std::function<bool(float& X, float& Y, float& Z)> ReadGSensor;
    // The game-controller reader: attaches the shown window to its events (nullptr: detach).
    std::function<void(class TDialogSystemInfo*)> AttachJoystick;
};
extern TSystemInfoFeeds SystemInfoFeeds;

// What the window asks of the rest of the program; an empty entry does nothing.
struct TDialogSystemInfoHost {
    // A pen event over the stylus group, for the stylus handler (it then raises its packet event).
    std::function<void(const QTabletEvent&)> FeedTablet;
    // The benchmark run from the window (the window hides meanwhile); the score label's text.
    std::function<std::string()> PerformBenchmarking;
    // Shows the benchmark window after the run.
    std::function<void()> ShowBenchmarkWindow;
    // Creates the user console once and shows it.
    std::function<void()> ShowUserConsole;
    // The shortcut dialog: its game-controller reader, and the dialog itself shown modally.
    std::function<void(bool)> SetJoystickEnabled;
    std::function<void()> ShowGameControllerSetup;
    // Sends the report; false when it could not be sent.
    std::function<bool()> SendReport;
    std::function<bool()> CheckInternetConnection;
    std::function<void(bool Retry, const std::string& Reason)> ShowNoConnection;
    // Why the last send failed, when the user can be told more than "no connection" (its secure
    // connection was refused or failed); empty otherwise.
    std::function<std::string()> SendFailureText;
    std::function<void(const std::string& Text)> ShowError;
    std::function<void(const std::string& Text)> ShowInformation;
    std::function<void(const std::string& Url)> OpenURL;
    // The report's lines (the usage-data module's) and the device rows' lines.
    std::function<std::vector<std::string>()> Report;
    std::function<std::vector<std::string>()> DeviceLines;
    // The stylus device's name (empty: none).
    std::function<std::string()> StylusName;
};

class TDialogSystemInfo : public TSCFormBase {
    Q_OBJECT
public:
    explicit TDialogSystemInfo(QWidget* Owner = nullptr);
    ~TDialogSystemInfo() override;

    TDialogSystemInfoHost Host;
    // The stylus handler whose packet event the window borrows while it shows (nullptr: none).
    TStylusHandler* Stylus = nullptr;

    void Init(bool JoystickEnabled, bool PenIDOn);
    // Sends the report at once (the window need not show).
    void SendInfo();
    // The report again: the full text and the user's view of it.
    void RefreshSystemReport();

    bool NeedTabletSupport() const;
    void OnProcessTabletPacket(const TTablet6DOF& Tablet6DOF, int Button, bool IgnoreOrientation,
                               bool EraserMode, bool MouseMode, uint64_t CursorID);
    // The game-controller entry points.
    void OnJoystickInput(float X, float Y, float Z, float R, float U, float V, uint32_t Buttons);
    void OnJoystickButton(uint32_t Buttons);
    void OnJoystickIdle();
    void OnJoystickPOV(float Degrees);
    void DisplayPenID(uint64_t CursorID, const std::string& VendorID, const std::string& TypeID);
    void DisplayPenID(uint64_t CursorID, int VendorID, int TypeID);
    bool PenIDEnabled() const { return FPenIDEnabled; }
    void SetPenIDEnabled(bool On);

    // The controls (named as the rest of the program knows them).
    QLabel *Label_Compile_Time, *Label_BitVersion, *Label1;
    QPushButton *Button_Benchmark, *Button_Copy, *Button_Send, *Button_ShowUserConsole,
        *Button_GameController;
    QLabel *Label_Website, *Label_FanPage, *Label_Forum, *Label_Feedback, *Label_Update_Avail;
    QTabWidget* PageControl1;
    QWidget *TabSheet_Info, *TabSheet2, *TabSheet3, *TabSheet_Sponsors, *TabSheet_Diagnostics;
    QPlainTextEdit *ContentMemo, *Memo_UserView, *Memo_Credits, *Memo_Legal, *Memo_Legal_template,
        *Memo_Sponsors;
    QGroupBox *GroupBox_Stylus, *GroupBox_GSensor, *GroupBox_Joystick, *GroupBox_Devices;
    QProgressBar *PB_Pressure, *PB_Hover, *PB_Altitude, *PB_Bearing;
    QLabel *Label_Pressure_Reading, *Label_Hover_Reading, *Label_Button, *Label_Angle1, *Label_Angle2,
        *Label_EraserTip, *Label_ID, *Label_ID_Value;
    QCheckBox* CheckBox_GSensor;
    QLabel *Label_X, *Label_Y, *Label_Z;
    QProgressBar *PB_GSensor_X, *PB_GSensor_Y, *PB_GSensor_Z;
    QCheckBox* CheckBox_Game_Controller;
    QProgressBar *PB_Joy_Z, *PB_Joy_V;
    QListWidget* List_Devices;
    QTimer *tMotion, *Timer_ClearMsg;
    // The ten button indicators, and the hat and the two sticks.
    std::vector<QLabel*> JoystickButtons() const { return FJoystickButtons; }
    TFrJoystickIndicator *FFrJoyPOV, *FFrJoyStick1, *FFrJoyStick2;
    // Whether indicator i shows its button pressed.
    bool JoystickButtonLit(int i) const;

    // Closing gives back what the window borrowed.
    void done(int R) override;

protected:
    void showEvent(QShowEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    QWidget* BuildHeader();
    QWidget* BuildInfoPage();
    QWidget* BuildDiagnosticsPage();
    void ShowGSensorUnavailable();
    void MotionTick();
    void Copy();
    void RunBenchmark();
    void ShowUserConsole();
    void Unhook();

    std::vector<QLabel*> FJoystickButtons;
    TProcessPacketEvent FSaveTabletEvent;
    bool FHooked = false;
    bool FPenIDEnabled = false;
    bool FGSensorWasEnabled = false;
    bool FGSensorTaken = false;
};

// Creates the window, initialises it and either sends the report at once (SendOnly) or shows it
// modally; frees it afterwards. Prepare binds the new window (the composition root's).
void ShowSystemInfo(bool SendOnly, bool JoystickEnabled, QWidget* Owner = nullptr);
extern std::function<void(TDialogSystemInfo&)> OnSystemInfoCreated;
// How the window is shown modally (exec); tests answer it without a modal loop.
extern std::function<int(TDialogSystemInfo&)> SystemInfoRunModal;

} // namespace lw
