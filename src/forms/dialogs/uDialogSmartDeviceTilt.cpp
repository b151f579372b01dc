/*
 * Builds the modal dialog that sets up a phone as a tilt sensor, and passes its choices to the
 * input manager's remote sensor. The target combo is the main switch: index 0 stops the sensor's
 * server, 1 (surface) and 2 (brush) start it. Changes of target, address or network permission all
 * end in ApplyRemoteTiltSensorIP, which hands over the settings, starts or stops the server and
 * sets the status light. While shown, the dialog polls the pairing and may borrow the sensor's
 * reading callback, which hiding or destruction gives back. The sensor can be absent, so it is
 * fetched and checked at each use.
 */
#include "uDialogSmartDeviceTilt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "uFrJoystickIndicator.h"
#include "uFrameSlider.h"
#include "uIniFile.h"
#include "uInput.h"
#include "uQtTranslate.h"

namespace lw {

namespace {

// The button's text is just an arrow glyph, so the hint also serves as its accessible name.
QToolButton* ToggleButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Text);
    b->setCheckable(true);
    b->setToolTip(Hint);
    b->setAccessibleName(Hint);
    b->setMinimumWidth(32);
    return b;
}

// Labels wrap by default, and the constructor measures the wrapping ones to choose the dialog's
// width. A caller that turns wrapping off also takes its label out of that measurement.
QLabel* Label(QWidget* Parent, const char* Name, const QString& Text) {
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    l->setWordWrap(true);
    return l;
}

// Guards values read from the settings file: 1.7 becomes 1 and -0.2 becomes 0. NaN and both
// infinities give 0; the finite test must come first, because clamp would hand a NaN through.
float Clamp01(double v) {
    return std::isfinite(v) ? float(std::clamp(v, 0.0, 1.0)) : 0.0f;
}

} // namespace

// Sets the starting values before the signals are connected, so building the dialog runs no change
// handler and starts no server. The address list stays empty until Init fills it.
TDialogSmartDeviceTilt::TDialogSmartDeviceTilt(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("DialogSmartDeviceTilt");
    setModal(true);
    SetCaption(Tr("Smart Device Tilt"));
    CloseButton()->setAccessibleName(Tr("Close"));
    setAcceptDrops(false);
    QWidget* client = ClientPanel();
    // The cast is unchecked: it relies on the base class giving the client panel a vertical box
    // layout.
    auto* col = static_cast<QVBoxLayout*>(client->layout());
    col->setContentsMargins(10, 8, 10, 10);
    col->setSpacing(6);

    col->addWidget(Label(client, "Label2", Tr("Step1: Install this app on your smart device:")));
    Label1 = Label(client, "Label1", QString());
    // The link target is only a marker that the handler ignores; the host decides what to open.
    // The translated text is escaped because the label shows it as rich text.
    Label1->setText("<a href=\"setup\">" + Tr("Sensorstream IMU+GPS").toHtmlEscaped() + "</a>");
    Label1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setAccessibleName(Tr("Sensorstream IMU+GPS"));
    connect(Label1, &QLabel::linkActivated, this, [this] {
        if (Host.OpenSetupPage) Host.OpenSetupPage();
    });
    col->addWidget(Label1);

    col->addWidget(Label(client, "Label_IP", Tr("Step 2: Run the app and enter this IP Address:")));
    ComboBox_DetectedIPs = new QComboBox(client);
    ComboBox_DetectedIPs->setObjectName("ComboBox_DetectedIPs");
    ComboBox_DetectedIPs->setAccessibleName(Tr("IP Address"));
    col->addWidget(ComboBox_DetectedIPs);
    col->addWidget(Label(client, "Label6", Tr("^ Try another if this one doesn't work")));
    // The phone reaches this computer only over the network, which the user opens on purpose.
    CheckBox_AllowNetwork = new QCheckBox(Tr("Let devices on the network send readings"), client);
    CheckBox_AllowNetwork->setObjectName("CheckBox_AllowNetwork");
    CheckBox_AllowNetwork->setAccessibleName(CheckBox_AllowNetwork->text());
    col->addWidget(CheckBox_AllowNetwork);
    Label_Network = Label(client, "Label_Network", QString());
    col->addWidget(Label_Network);
    auto* pairRow = new QHBoxLayout;
    Label_Paired = Label(client, "Label_Paired", QString());
    Button_Pair = new QPushButton(Tr("Pair another device"), client);
    Label_Paired->setWordWrap(false);
    Button_Pair->setObjectName("Button_Pair");
    Button_Pair->setAccessibleName(Tr("Pair another device"));
    Button_Pair->setToolTip(Tr("Forget the paired device: the next device that sends readings is paired"));
    pairRow->addWidget(Label_Paired, 1);
    pairRow->addWidget(Button_Pair, 0, Qt::AlignTop);
    col->addLayout(pairRow);

    col->addWidget(Label(client, "Label3", Tr("Step 3: Adjust as needed:")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    col->addLayout(grid);
    auto* targetLabel = Label(client, "Label4", Tr("Control Target:"));
    ComboBoxEx_Input_Tilt_Target = new QComboBox(client);
    ComboBoxEx_Input_Tilt_Target->setObjectName("ComboBoxEx_Input_Tilt_Target");
    // The index is the value itself: it goes to the host and into the settings file as 0, 1 or 2,
    // so the order must not change.
    ComboBoxEx_Input_Tilt_Target->addItems({Tr("None"), Tr("Surface"), Tr("Brush")});
    ComboBoxEx_Input_Tilt_Target->setAccessibleName(Tr("Control Target:"));
    targetLabel->setBuddy(ComboBoxEx_Input_Tilt_Target);
    grid->addWidget(targetLabel, 0, 0);
    grid->addWidget(ComboBoxEx_Input_Tilt_Target, 0, 1);

    auto* axisRow = new QHBoxLayout;
    ComboBox_AxisPair = new QComboBox(client);
    ComboBox_AxisPair->setObjectName("ComboBox_AxisPair");
    // The index is cast to TAxisPair, so these entries must keep the order of that enumeration.
    // The start at 1 (XZ) matches the default used when the settings file has no entry.
    ComboBox_AxisPair->addItems({"XY", "XZ", "YZ"});
    ComboBox_AxisPair->setCurrentIndex(1);
    ComboBox_AxisPair->setAccessibleName(Tr("Axis pair"));
    SpdBtn_Tilt_Flip_XY =
        ToggleButton(client, "SpdBtn_Tilt_Flip_XY", QString::fromUtf8("\u21BB"), Tr("Rotate"));
    SpdBtn_Tilt_Negate_X = ToggleButton(client, "SpdBtn_Tilt_Negate_X", QString::fromUtf8("\u2194"),
                                        Tr("Flip Input Horizontally"));
    SpdBtn_Tilt_Negate_Y = ToggleButton(client, "SpdBtn_Tilt_Negate_Y", QString::fromUtf8("\u2195"),
                                        Tr("Flip Input Vertically"));
    axisRow->addWidget(ComboBox_AxisPair);
    axisRow->addWidget(SpdBtn_Tilt_Flip_XY);
    axisRow->addWidget(SpdBtn_Tilt_Negate_X);
    axisRow->addWidget(SpdBtn_Tilt_Negate_Y);
    axisRow->addStretch(1);
    grid->addLayout(axisRow, 1, 0, 1, 2);

    Button_Tilt_Calibrate = new QPushButton(Tr("Set Vertical"), client);
    Button_Tilt_Calibrate->setObjectName("Button_Tilt_Calibrate");
    Button_Tilt_Calibrate->setToolTip(Tr("Sets Perpenticular to surface"));
    Button_Tilt_Calibrate->setAccessibleName(Tr("Set Vertical"));
    grid->addWidget(Button_Tilt_Calibrate, 2, 0, 1, 2, Qt::AlignLeft);

    FrameSlider_Tilt_Magnification = new TFrameSlider(client);
    FrameSlider_Tilt_Magnification->setObjectName("FrameSlider_Tilt_Magnification");
    FrameSlider_Tilt_Magnification->SetCaption(Tr("Magnification"));
    FrameSlider_Tilt_Magnification->SetPrecision(2);
    FrameSlider_Tilt_Magnification->SetMin(0);
    FrameSlider_Tilt_Magnification->SetMax(1);
    // Set without the change callback, as are the other starting values; RestoreFromStorage brings
    // in the stored ones.
    FrameSlider_Tilt_Magnification->SetValueNoOnChange(0);
    grid->addWidget(FrameSlider_Tilt_Magnification, 3, 0, 1, 2);
    FrameSlider_Level_Range = new TFrameSlider(client);
    FrameSlider_Level_Range->setObjectName("FrameSlider_Level_Range");
    FrameSlider_Level_Range->SetCaption(Tr("Level Range"));
    FrameSlider_Level_Range->SetPrecision(2);
    FrameSlider_Level_Range->SetMin(0);
    FrameSlider_Level_Range->SetMax(1);
    FrameSlider_Level_Range->SetValueNoOnChange(0);
    grid->addWidget(FrameSlider_Level_Range, 4, 0, 1, 2);

    auto* bottom = new QHBoxLayout;
    Panel_Stick = new QWidget(client);
    Panel_Stick->setObjectName("Panel_Stick");
    Panel_Stick->setFixedSize(96, 96);
    auto* stick = new QVBoxLayout(Panel_Stick);
    stick->setContentsMargins(0, 0, 0, 0);
    Indicator = new TFrJoystickIndicator(Panel_Stick);
    Indicator->setAccessibleName(Tr("Phone tilt"));
    stick->addWidget(Indicator);
    bottom->addWidget(Panel_Stick);
    bottom->addStretch(1);
    auto* status = Label(client, "Label5", Tr("Status"));
    status->setWordWrap(false);
    scGPCharImage_LED = new QLabel(client);
    scGPCharImage_LED->setObjectName("scGPCharImage_LED");
    scGPCharImage_LED->setFixedSize(16, 16);
    scGPCharImage_LED->setAccessibleName(Tr("Status"));
    status->setBuddy(scGPCharImage_LED);
    bottom->addWidget(status, 0, Qt::AlignBottom);
    bottom->addWidget(scGPCharImage_LED, 0, Qt::AlignBottom);
    bottom->addSpacing(12);
    Button_Save = new QPushButton(Tr("OK"), client);
    Button_Save->setObjectName("Button_Save");
    Button_Save->setDefault(true);
    Button_Save->setAccessibleName(Tr("OK"));
    bottom->addWidget(Button_Save, 0, Qt::AlignBottom);
    col->addLayout(bottom);
    SetLight(kStoppedColor);

    // This fires on programmatic changes too, even when the first item is added to an empty list,
    // so Init blocks the signal while it refills the combo.
    connect(ComboBox_DetectedIPs, &QComboBox::currentIndexChanged, this,
            [this] { ApplyRemoteTiltSensorIP(ComboBoxEx_Input_Tilt_Target->currentIndex() > 0); });
    connect(ComboBoxEx_Input_Tilt_Target, &QComboBox::currentIndexChanged, this, [this] { TargetChange(); });
    connect(ComboBox_AxisPair, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An emptied or unselected combo reports -1, which the clamp turns into 0, so the cast
        // always gets an index from 0 to 2.
        if (TRemoteTiltSensor* s = Sensor()) s->SetAxisPair(TAxisPair(std::clamp(i, 0, 2)));
    });
    // The clicked signal comes from the user's clicks but not from setChecked. Code that sets the
    // three toggle buttons must therefore pass their state to the sensor itself, as
    // RestoreFromStorage does.
    connect(SpdBtn_Tilt_Flip_XY, &QToolButton::clicked, this, [this] {
        if (TRemoteTiltSensor* s = Sensor()) s->SwapXY = SpdBtn_Tilt_Flip_XY->isChecked();
    });
    connect(SpdBtn_Tilt_Negate_X, &QToolButton::clicked, this, [this] {
        if (TRemoteTiltSensor* s = Sensor()) s->FlipLR = SpdBtn_Tilt_Negate_X->isChecked();
    });
    connect(SpdBtn_Tilt_Negate_Y, &QToolButton::clicked, this, [this] {
        if (TRemoteTiltSensor* s = Sensor()) s->FlipUD = SpdBtn_Tilt_Negate_Y->isChecked();
    });
    connect(Button_Tilt_Calibrate, &QPushButton::clicked, this, [this] {
        if (TRemoteTiltSensor* s = Sensor()) s->CalibrateVertical();
    });
    FrameSlider_Tilt_Magnification->SetOnChange([this](QObject*) {
        if (TRemoteTiltSensor* s = Sensor()) s->SetTiltMagnification(FrameSlider_Tilt_Magnification->Value());
    });
    FrameSlider_Level_Range->SetOnChange(
        [this](QObject*) { Indicator->SetLevelRange(FrameSlider_Level_Range->Value()); });
    connect(Button_Save, &QPushButton::clicked, this, &QDialog::accept);
    // Unlike clicked, toggled also fires on setChecked, so a restore has to block it to avoid
    // applying a half-loaded state.
    connect(CheckBox_AllowNetwork, &QCheckBox::toggled, this,
            [this] { ApplyRemoteTiltSensorIP(ComboBoxEx_Input_Tilt_Target->currentIndex() > 0); });
    connect(Button_Pair, &QPushButton::clicked, this, [this] {
        if (TRemoteTiltSensor* s = Sensor()) s->Unpair();
        // Refreshes at once instead of waiting up to half a second for the timer.
        UpdatePairing();
    });
    // The pairing happens on the listener's side: the line follows it while the dialog shows.
    FPairTimer = new QTimer(this);
    // The timer is only prepared here; showEvent starts it and hideEvent stops it.
    FPairTimer->setInterval(500);
    connect(FPairTimer, &QTimer::timeout, this, [this] { UpdatePairing(); });

    // The sensor uses the pair the combo shows.
    if (TRemoteTiltSensor* s = Sensor()) s->SetAxisPair(TAxisPair(ComboBox_AxisPair->currentIndex()));
    // Comes before the measuring below, so that the width is taken from the translated texts.
    TranslateComponent(client);
    // Wide enough that the step texts keep to one line where the screen allows: wrapped, the longer
    // texts of other languages make the dialog taller than a small screen.
    int line = 0;
    // Takes the widest wrapping text, adds the side margins and caps the sum at nine tenths of the
    // screen. For example, a 420 pixel text with margins of 10 and 10 gives 440; on a screen 400
    // wide the cap makes it 360. The network and pairing labels are still empty at this point, so
    // they cannot widen the dialog.
    for (QLabel* l : client->findChildren<QLabel*>())
        if (l->wordWrap()) line = std::max(line, l->fontMetrics().horizontalAdvance(l->text()));
    if (QLayout* l = client->layout()) line += l->contentsMargins().left() + l->contentsMargins().right();
    if (QScreen* sc = screen()) line = std::min(line, sc->availableGeometry().width() * 9 / 10);
    client->setMinimumWidth(std::max(client->minimumWidth(), line));
    // The longer notes wrap within that width.
    UpdateNetworkNote();
    UpdatePairing();
    adjustSize();
}

// Covers a dialog destroyed while visible, when this class's hideEvent no longer runs. Without it
// the sensor could keep a callback that points at the dead dialog. After a normal hide the flag is
// false and nothing is restored twice.
TDialogSmartDeviceTilt::~TDialogSmartDeviceTilt() {
    if (FShowingReadings)
        if (TRemoteTiltSensor* s = Sensor()) s->OnReadData = std::move(FSavedReadData);
}

// Null both before the input manager exists and when it holds no tilt sensor.
TRemoteTiltSensor* TDialogSmartDeviceTilt::Sensor() const {
    return InputManager ? InputManager->RemoteTiltSensor.get() : nullptr;
}

// If both flags are set the brush wins; with neither, the target stays as it is. The address list
// is then read afresh, keeping the chosen address where it still exists.
void TDialogSmartDeviceTilt::Init(bool aTargetBrush, bool aTargetSurface) {
    if (aTargetBrush)
        TargetBrush();
    else if (aTargetSurface)
        TargetSurface();
    const QString chosen = ComboBox_DetectedIPs->currentText();
    {
        const QSignalBlocker block(ComboBox_DetectedIPs);
        ComboBox_DetectedIPs->clear();
        for (const std::string& a : TRemoteTiltSensor::LocalIPv4Addresses())
            ComboBox_DetectedIPs->addItem(QString::fromStdString(a));
        // A chosen address that has gone gives -1 from findText, which becomes 0, the first
        // address. With no addresses at all the combo stays without a selection and its text is
        // empty.
        ComboBox_DetectedIPs->setCurrentIndex(std::max(0, ComboBox_DetectedIPs->findText(chosen)));
    }
    // The refill was silent, so a changed address must be applied here. If the choice was B and
    // the list is now A, B, the text is still B and the server is left alone; if B is gone, A is
    // shown and applied.
    if (ComboBox_DetectedIPs->currentText() != chosen)
        ApplyRemoteTiltSensorIP(ComboBoxEx_Input_Tilt_Target->currentIndex() > 0);
}

int TDialogSmartDeviceTilt::Target() const {
    return ComboBoxEx_Input_Tilt_Target->currentIndex();
}

void TDialogSmartDeviceTilt::SetTarget(int v) {
    // Values outside the list go to its nearest end: 5 becomes 2 and -1 becomes 0.
    v = std::clamp(v, 0, 2);
    // The change handler runs even when the index stays, as the combo's own selection does.
    if (ComboBoxEx_Input_Tilt_Target->currentIndex() == v)
        TargetChange();
    else
        ComboBoxEx_Input_Tilt_Target->setCurrentIndex(v);
    // TargetChange has normally applied the same state already, so the sensor can get a second
    // StartServer or StopServer in a row.
    ApplyRemoteTiltSensorIP(Target() != stNone);
}

// Tells the host the new target before the server starts, so the first reading already finds its
// target set.
void TDialogSmartDeviceTilt::TargetChange() {
    const int i = ComboBoxEx_Input_Tilt_Target->currentIndex();
    if (Host.SetRemoteSensorTiltTarget) Host.SetRemoteSensorTiltTarget(i);
    ApplyRemoteTiltSensorIP(i > 0);
}

// The one place that starts or stops the server. Address and permission are written first, because
// StartServer has to find them in place. Calling it again with an unchanged target is how a new
// address or permission reaches the sensor.
void TDialogSmartDeviceTilt::ApplyRemoteTiltSensorIP(bool LSmartDevice) {
    TRemoteTiltSensor* s = Sensor();
    if (!s) return;
    s->IPString = ComboBox_DetectedIPs->currentText().toStdString();
    s->AllowNetwork = CheckBox_AllowNetwork->isChecked();
    UpdateNetworkNote();
    try {
        if (LSmartDevice)
            s->StartServer();
        else
            s->StopServer();
    } catch (const std::exception&) {
        // The light tells: the sensor is not listening.
    }
    // The colour follows what the sensor reports, not what was asked for: a start that threw
    // leaves the light on the stopped colour.
    SetLight(s->Active() ? kListeningColor : kStoppedColor);
}

// Follows the box alone, not the server's state, so the text reads the same whether or not the
// sensor is listening.
void TDialogSmartDeviceTilt::UpdateNetworkNote() {
    Label_Network->setText(CheckBox_AllowNetwork->isChecked()
                               ? Tr("Your phone can send readings to the address above.")
                               : Tr("Only this computer can send readings until the box is ticked."));
}

// Asks the sensor each time and keeps no copy. An empty sender means that nothing is paired, which
// is also what a missing sensor gives; the button is then disabled, as there is nothing to forget.
void TDialogSmartDeviceTilt::UpdatePairing() {
    const TRemoteTiltSensor* s = Sensor();
    const std::string paired = s ? s->PairedSender() : std::string();
    Label_Paired->setText(
        paired.empty() ? Tr("Paired device: none yet (the first to send readings)")
                       : Tr("Paired device: %1 (others are refused)").arg(QString::fromStdString(paired)));
    Label_Paired->setToolTip(
        Tr("Readings are taken from one device only: the first that sends them after the "
           "start, or after \"Pair another device\"."));
    Button_Pair->setEnabled(!paired.empty());
}

// The low 24 bits are read as red, green and blue. The radius of 8 is half the label's fixed 16
// pixels, which makes the square a round light.
void TDialogSmartDeviceTilt::SetLight(unsigned Color) {
    FLight = Color;
    const QColor c = QColor::fromRgb(QRgb(Color));
    scGPCharImage_LED->setStyleSheet(
        QString("background-color: %1; border: 1px solid #404040; border-radius: 8px;").arg(c.name()));
    // Says the state in words for those who cannot see the colour. Any colour other than the
    // listening one counts as not listening.
    scGPCharImage_LED->setAccessibleDescription(Color == kListeningColor ? Tr("Listening")
                                                                         : Tr("Not listening"));
}

// The vertical axis is turned over for the indicator: a tilt of (0.2, 0.5) is set as 0.2 and -0.5.
void TDialogSmartDeviceTilt::DisplayTilt(float x, float y) {
    Indicator->SetTiltX(x);
    Indicator->SetTiltY(-y);
}

void TDialogSmartDeviceTilt::showEvent(QShowEvent* E) {
    TSCFormBase::showEvent(E);
    // Passes the current target on again at each showing, which also starts or stops the server to
    // match and refreshes the light.
    TargetChange();
    // Without a host callback the user counts as not advanced and the slider stays hidden; its
    // value still applies and is still saved.
    FrameSlider_Level_Range->setVisible(Host.AdvancedUser && Host.AdvancedUser());
    UpdatePairing();
    FPairTimer->start();
    // The readings move the stick while the dialog shows.
    // The readings move the stick while the dialog shows: the program's handler (which shows what
    // it did with them) keeps them, or the dialog shows them as they come.
    if (TRemoteTiltSensor* s = Sensor(); s && !FShowingReadings) {
        // The flag matters here: a second show event without a hide between would save the
        // dialog's own callback as if it were the program's, and hiding would then leave it in the
        // sensor. An existing handler stays in place, and only an empty slot gets the dialog's,
        // which ignores the third value.
        FSavedReadData = s->OnReadData;
        if (!FSavedReadData) s->OnReadData = [this](float x, float y, float) { DisplayTiltDeg(x, y); };
        FShowingReadings = true;
    }
}

// Puts back the callback found on showing; if there was none, this clears the dialog's own. A
// handler that other code installs while the dialog shows is overwritten here. The server is not
// stopped, so readings go on after the dialog closes.
void TDialogSmartDeviceTilt::hideEvent(QHideEvent* E) {
    FPairTimer->stop();
    if (FShowingReadings)
        if (TRemoteTiltSensor* s = Sensor()) s->OnReadData = std::move(FSavedReadData);
    // A moved-from function has no defined content, so it is emptied explicitly before the next
    // showing.
    FSavedReadData = nullptr;
    FShowingReadings = false;
    TSCFormBase::hideEvent(E);
}

// The keys and their section must match RestoreFromStorage. The chosen address and the paired
// device are not written.
void TDialogSmartDeviceTilt::SaveToStorage(TIniFile& Ini) const {
    Ini.WriteInteger(kSection, "Left", x());
    Ini.WriteInteger(kSection, "Top", y());
    Ini.WriteBool(kSection, "SpdBtn_Tilt_Flip_XY.Down", SpdBtn_Tilt_Flip_XY->isChecked());
    Ini.WriteBool(kSection, "SpdBtn_Tilt_Negate_X.Down", SpdBtn_Tilt_Negate_X->isChecked());
    Ini.WriteBool(kSection, "SpdBtn_Tilt_Negate_Y.Down", SpdBtn_Tilt_Negate_Y->isChecked());
    Ini.WriteFloat(kSection, "FrameSlider_Tilt_Magnification.Value", FrameSlider_Tilt_Magnification->Value());
    Ini.WriteFloat(kSection, "FrameSlider_Level_Range.Value", FrameSlider_Level_Range->Value());
    Ini.WriteInteger(kSection, "ComboBox_AxisPair.ItemIndex", ComboBox_AxisPair->currentIndex());
    Ini.WriteInteger(kSection, "Target", Target());
    Ini.WriteBool(kSection, "AllowNetwork", CheckBox_AllowNetwork->isChecked());
}

// Loads the controls first and then passes everything to the sensor, the indicator and the host in
// one go, with the server started or stopped last.
void TDialogSmartDeviceTilt::RestoreFromStorage(const TIniFile& Ini) {
    // The position is used only when both halves are stored; otherwise the dialog stays where it
    // is.
    if (Ini.ValueExists(kSection, "Left") && Ini.ValueExists(kSection, "Top"))
        move(Ini.ReadInteger(kSection, "Left", x()), Ini.ReadInteger(kSection, "Top", y()));
    SpdBtn_Tilt_Flip_XY->setChecked(Ini.ReadBool(kSection, "SpdBtn_Tilt_Flip_XY.Down", false));
    SpdBtn_Tilt_Negate_X->setChecked(Ini.ReadBool(kSection, "SpdBtn_Tilt_Negate_X.Down", false));
    SpdBtn_Tilt_Negate_Y->setChecked(Ini.ReadBool(kSection, "SpdBtn_Tilt_Negate_Y.Down", false));
    FrameSlider_Tilt_Magnification->SetValue(
        Clamp01(Ini.ReadFloat(kSection, "FrameSlider_Tilt_Magnification.Value", 0)));
    FrameSlider_Level_Range->SetValue(Clamp01(Ini.ReadFloat(kSection, "FrameSlider_Level_Range.Value", 0)));
    // A damaged entry cannot leave the list: 7 becomes 2 and -4 becomes 0, so the cast to
    // TAxisPair below stays in range.
    ComboBox_AxisPair->setCurrentIndex(
        std::clamp(Ini.ReadInteger(kSection, "ComboBox_AxisPair.ItemIndex", 1), 0, 2));
    {
        // Applied with the target below.
        const QSignalBlocker block(CheckBox_AllowNetwork);
        // With no stored entry the network stays closed.
        CheckBox_AllowNetwork->setChecked(Ini.ReadBool(kSection, "AllowNetwork", false));
    }
    {
        // The target's handler runs once, in the after-restore order below.
        const QSignalBlocker block(ComboBoxEx_Input_Tilt_Target);
        ComboBoxEx_Input_Tilt_Target->setCurrentIndex(
            std::clamp(Ini.ReadInteger(kSection, "Target", 0), 0, 2));
    }
    // Passes on every value explicitly, since the toggle buttons send no clicked signal when set
    // from code and the pair combo is silent if its index did not change.
    if (TRemoteTiltSensor* s = Sensor()) {
        s->SetAxisPair(TAxisPair(ComboBox_AxisPair->currentIndex()));
        s->SetTiltMagnification(FrameSlider_Tilt_Magnification->Value());
        s->FlipUD = SpdBtn_Tilt_Negate_Y->isChecked();
        s->FlipLR = SpdBtn_Tilt_Negate_X->isChecked();
        s->SwapXY = SpdBtn_Tilt_Flip_XY->isChecked();
    }
    Indicator->SetLevelRange(FrameSlider_Level_Range->Value());
    // Stands in for the blocked target handler and keeps its order: the host learns the target,
    // then the server starts with the restored permission.
    if (Host.SetRemoteSensorTiltTarget) Host.SetRemoteSensorTiltTarget(Target());
    ApplyRemoteTiltSensorIP(Target() > 0);
}

} // namespace lw
