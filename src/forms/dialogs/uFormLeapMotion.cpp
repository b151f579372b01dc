/*
 * Shows what a Leap Motion controller reports and writes the user's tracking choices into the
 * shared TLeapHandState. The switch makes or drops a TLeapMotionLib, whose callbacks lead to the
 * event methods here; accepted tracking events update the shared state, the labels and the sprayer
 * tool. Links to the rest of the program go through the optional Host callbacks. The texts are set
 * by Retranslate, which relies on the order in which the constructor made the labels. One window
 * is kept, and deleting it ends the connection before the state is cleared.
 */
#include "uFormLeapMotion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>

#include "uFrBarSpinEdit.h"
#include "uIniFile.h"
#include "uLeapMotionLib.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uTranslate.h"

namespace lw {

std::function<void(TFormLeapMotion&)> OnFormLeapMotionCreated;

namespace {

// Turns null with the window's deletion, so FormLeapMotion gives null then and
// EnsureFormLeapMotion makes a new one.
QPointer<TFormLeapMotion> TheForm;
constexpr const char* kSection = "FormLeapMotion";
// The largest camera image taken (the runtime's are far smaller).
constexpr uint32_t kMaxImageSide = 4096;

// A position in these two lists is also the number written to the hand state and to the settings.
// Reordering them would change what a stored choice means, and each must keep four entries, as
// ComboRow and Retranslate count to four.
const char* const kTriggers[] = {N_("Grab"), N_("Pinch"), N_("Flat"), N_("Any")};
const char* const kActions[] = {N_("None"), N_("Tilt Paper"), N_("Pusher"), N_("Sprayer Brush")};
const char* const kStatusNames[kLeapStatusBoxes] = {
    N_("Streaming"),       N_("Paused"),          N_("Low Resource"), N_("Robust"),        N_("Smudged"),
    N_("Unknown Failure"), N_("Bad Calibration"), N_("Bad Firmware"), N_("Bad Transport"), N_("Bad Control")};
// The order must match the label lists in the constructor and in ShowHand: each hand's captions
// are picked from here by position.
const char* const kValueCaptions[] = {N_("Pinch Distance:"), N_("Grab Angle:"), N_("Pinch Strength:"),
                                      N_("Grab Strength:"),  N_("Pos:"),        N_("Normal:")};
// Indexed by the event's severity number, 0 to 3; AddLogLine uses the first entry for anything
// else.
const char* const kSeverities[] = {"eLeapLogSeverity_Unknown", "eLeapLogSeverity_Critical",
                                   "eLeapLogSeverity_Warning", "eLeapLogSeverity_Information"};

// fmt must take exactly one double. snprintf cuts text that would not fit the buffer instead of
// writing past it.
QString Num(const char* fmt, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return QString::fromUtf8(buf);
}

QString Vec(const char* fmt, const LEAP_VECTOR& v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, v.x, v.y, v.z);
    return QString::fromUtf8(buf);
}

// A list of four items in a row of the hand's form, with its caption.
QComboBox* ComboRow(QWidget* group, QFormLayout* form, const char* name, QLabel*& caption) {
    auto* c = new QComboBox(group);
    c->setObjectName(name);
    // The items start out empty so that Retranslate can set and later replace their texts without
    // touching the selection.
    for (int i = 0; i < 4; ++i)
        c->addItem(QString());
    caption = new QLabel(group);
    caption->setBuddy(c);
    form->addRow(caption, c);
    return c;
}

} // namespace

// State is held by reference and must outlive the window. The controls are made first, then
// connected, then given their texts and pushed into the state, as each of these steps uses the one
// before it.
TFormLeapMotion::TFormLeapMotion(TLeapHandState& State, QWidget* Parent)
    : QWidget(Parent, Qt::Tool), FState(State) {
    setObjectName("FormLeapMotion");
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* v = new QVBoxLayout(this);
    // The window always follows its layout's size, so it grows and shrinks with the camera picture
    // and the log, and the user cannot resize it.
    v->setSizeConstraint(QLayout::SetFixedSize);

    // The switch, the ranges and the toggle of the camera and the log.
    auto* top = new QHBoxLayout;
    scToggleSwitch = new QCheckBox(this);
    scToggleSwitch->setObjectName("scToggleSwitch");
    top->addWidget(scToggleSwitch);
    // Makes one captioned whole-number field limited to lo..hi. The start value of 100 is set
    // before a change handler exists, so the constructor applies both ranges by hand at its end.
    auto range = [this, top](const char* name, int lo, int hi, QLabel*& caption) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        caption = new QLabel(this);
        box->addWidget(caption);
        auto* e = new TFrBarSpinEdit(this);
        caption->setBuddy(e);
        e->setObjectName(name);
        e->SetPrecision(0);
        e->SetValueType(TValueType::scvtInteger);
        e->SetMinValue(static_cast<float>(lo));
        e->SetMaxValue(static_cast<float>(hi));
        e->SetValue(100.0f);
        e->setFixedSize(150, 40);
        box->addWidget(e);
        top->addLayout(box);
        return e;
    };
    FrBarSpinEdit_Range = range("FrBarSpinEdit_Range", 10, 300, FLabelRange);
    FrBarSpinEdit_ZRange = range("FrBarSpinEdit_ZRange", 5, 100, FLabelZRange);
    Button_ShowMoreUI = new QPushButton(this);
    Button_ShowMoreUI->setObjectName("Button_ShowMoreUI");
    Button_ShowMoreUI->setCheckable(true);
    top->addStretch();
    top->addWidget(Button_ShowMoreUI);
    v->addLayout(top);

    // The hands and the device.
    auto* hands = new QHBoxLayout;
    // Counts on across both hands: the left one fills entries 0 to 5 and the right one 6 to 11.
    // Retranslate depends on that, so the left group must be made first.
    int caption = 0;
    // Adds six caption and value pairs to a new group and stores each value label through the
    // pointers passed in. The order of those pointers must follow the suffix list.
    auto handGroup = [&](const char* name, std::array<QLabel**, 6> values, const char* valuePrefix) {
        auto* g = new QGroupBox(this);
        g->setObjectName(name);
        auto* f = new QFormLayout(g);
        const char* suffixes[] = {"PinchDistanceLabel", "GrabAngleLabel", "PinchStrengthLabel",
                                  "GrabStrengthLabel", "_Palm_Pos", "_Palm_Normal"};
        for (int i = 0; i < 6; ++i) {
            auto* c = new QLabel(g);
            FCaptionLabels[caption++] = c;
            auto* value = new QLabel(QStringLiteral("-"), g);
            value->setMinimumWidth(130);
            // Two naming patterns are in use: entry 0 gives "LeftPinchDistanceLabel" and entry 4
            // gives "Label_Left_Palm_Pos". The dash stands until the first hand is shown.
            value->setObjectName(i < 4 ? QString(valuePrefix) + suffixes[i]
                                       : QString("Label_") + (valuePrefix[0] == 'L' ? "Left" : "Right") + suffixes[i]);
            *values[i] = value;
            // The buddy link is also how Retranslate gets from a caption to its value label.
            c->setBuddy(value);
            f->addRow(c, value);
        }
        hands->addWidget(g);
        return std::pair(g, f);
    };
    auto [left, leftForm] = handGroup("GroupBox_LeftHand",
                                      {&LeftPinchDistanceLabel, &LeftGrabAngleLabel, &LeftPinchStrengthLabel,
                                       &LeftGrabStrengthLabel, &Label_Left_Palm_Pos, &Label_Left_Palm_Normal},
                                      "Left");
    GroupBox_LeftHand = left;
    scComboBox_LeftHandTrigger = ComboRow(left, leftForm, "scComboBox_LeftHandTrigger", FLabelLeftTrigger);
    scComboBox_LeftHand_Action = ComboRow(left, leftForm, "scComboBox_LeftHand_Action", FLabelLeftAction);
    auto [right, rightForm] = handGroup("GroupBox_RightHand",
                                        {&RightPinchDistanceLabel, &RightGrabAngleLabel, &RightPinchStrengthLabel,
                                         &RightGrabStrengthLabel, &Label_Right_Palm_Pos, &Label_Right_Palm_Normal},
                                        "Right");
    GroupBox_RightHand = right;
    scComboBox_RightHandTrigger = ComboRow(right, rightForm, "scComboBox_RightHandTrigger", FLabelRightTrigger);

    GroupBox_Device = new QGroupBox(this);
    GroupBox_Device->setObjectName("GroupBox_Device");
    auto* dv = new QVBoxLayout(GroupBox_Device);
    for (int i = 0; i < kLeapStatusBoxes; ++i) {
        auto* b = new QCheckBox(GroupBox_Device);
        b->setObjectName(QString("CheckBox_Device_%1").arg(i));
        // The runtime's report: shown, not set by the user.
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The mouse is shut out by the attribute above; without this the boxes could still be
        // reached and toggled from the keyboard.
        b->setFocusPolicy(Qt::NoFocus);
        DeviceBoxes[i] = b;
        dv->addWidget(b);
    }
    dv->addStretch();
    hands->addWidget(GroupBox_Device);
    v->addLayout(hands);

    // The camera picture and the log.
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setMinimumSize(160, 60);
    Image1->setAlignment(Qt::AlignCenter);
    v->addWidget(Image1);
    GroupBox_Logs = new QGroupBox(this);
    GroupBox_Logs->setObjectName("GroupBox_Logs");
    auto* lv = new QVBoxLayout(GroupBox_Logs);
    LogsMemo = new QPlainTextEdit(GroupBox_Logs);
    LogsMemo->setObjectName("LogsMemo");
    LogsMemo->setReadOnly(true);
    LogsMemo->setFixedHeight(120);
    // The runtime's log can run for hours: only the newest lines stay.
    LogsMemo->setMaximumBlockCount(kMaxLogLines);
    lv->addWidget(LogsMemo);
    v->addWidget(GroupBox_Logs);

    // toggled also fires when code sets the box, so scToggleSwitchChangeState blocks the signal
    // when it turns the switch back off.
    connect(scToggleSwitch, &QCheckBox::toggled, this, [this] { scToggleSwitchChangeState(); });
    FrBarSpinEdit_Range->SetOnChange([this](QObject*) { FrBarSpinEdit_RangeChange(); });
    FrBarSpinEdit_ZRange->SetOnChange([this](QObject*) { FrBarSpinEdit_ZRangeChange(); });
    connect(scComboBox_LeftHandTrigger, &QComboBox::currentIndexChanged, this,
            [this] { scComboBox_LeftHandTriggerChange(); });
    connect(scComboBox_RightHandTrigger, &QComboBox::currentIndexChanged, this,
            [this] { scComboBox_RightHandTriggerChange(); });
    connect(scComboBox_LeftHand_Action, &QComboBox::currentIndexChanged, this,
            [this] { scComboBox_LeftHand_ActionChange(); });
    connect(Button_ShowMoreUI, &QPushButton::clicked, this, [this] { Button_ShowMoreUIClick(); });

    // The list items have no text until this call; it needs all the controls above to exist.
    Retranslate();
    scComboBox_LeftHandTrigger->setCurrentIndex(0);
    scComboBox_RightHandTrigger->setCurrentIndex(0);
    scComboBox_LeftHand_Action->setCurrentIndex(0);
    FrBarSpinEdit_RangeChange();
    FrBarSpinEdit_ZRangeChange();
    // Starts with the camera picture and the log hidden and the toggle up, which also brings the
    // window to its smaller size.
    SetShowInputImages(false);
}

// The connection goes first, because its callbacks use this window and the hand state. Only then
// can the state be switched off and the hands dropped without a late event filling them again. The
// host is told last.
TFormLeapMotion::~TFormLeapMotion() {
    m_lib.reset();
    FState.Enabled = false;
    FState.DropHands();
    if (Host.UnRegister) Host.UnRegister();
}

void TFormLeapMotion::Retranslate() {
    // Once a tracking event has set a count, the title shows that count, and a language change
    // must not replace it.
    if (FHandCount < 0) setWindowTitle(Tr(N_("Leap Motion Console")));
    scToggleSwitch->setText(scToggleSwitch->isChecked() ? Tr(N_("On")) : Tr(N_("Off")));
    scToggleSwitch->setAccessibleName(Tr(N_("Hand tracking")));
    FrBarSpinEdit_Range->SetHint(Tr(N_("XY Range")));
    FrBarSpinEdit_Range->setAccessibleName(Tr(N_("XY Range")));
    FrBarSpinEdit_ZRange->SetHint(Tr(N_("Z Range")));
    FrBarSpinEdit_ZRange->setAccessibleName(Tr(N_("Z Range")));
    FLabelRange->setText(Tr(N_("XY Range")));
    FLabelZRange->setText(Tr(N_("Z Range")));
    Button_ShowMoreUI->setText(Tr(N_("Camera and Logs")));
    GroupBox_LeftHand->setTitle(Tr(N_("Left hand")));
    GroupBox_RightHand->setTitle(Tr(N_("Right hand")));
    GroupBox_Device->setTitle(Tr(N_("Device")));
    GroupBox_Logs->setTitle(Tr(N_("Logs")));
    // Entry 8, for example, is the right hand's third caption: 8 % 6 = 2, "Pinch Strength:".
    for (size_t i = 0; i < FCaptionLabels.size(); ++i)
        FCaptionLabels[i]->setText(Tr(kValueCaptions[i % 6]));
    const QString left = Tr(N_("Left hand")), right = Tr(N_("Right hand"));
    // Each value is named by its hand and its caption without the colon, such as "Left hand Pinch
    // Distance", since the same captions appear for both hands.
    for (size_t i = 0; i < FCaptionLabels.size(); ++i)
        FCaptionLabels[i]->buddy()->setAccessibleName((i < 6 ? left : right) + " " +
                                                      Tr(kValueCaptions[i % 6]).remove(':'));
    FLabelLeftTrigger->setText(Tr(N_("Trigger:")));
    FLabelRightTrigger->setText(Tr(N_("Trigger:")));
    FLabelLeftAction->setText(Tr(N_("Action:")));
    scComboBox_LeftHandTrigger->setAccessibleName(left + " " + Tr(N_("Trigger:")).remove(':'));
    scComboBox_RightHandTrigger->setAccessibleName(right + " " + Tr(N_("Trigger:")).remove(':'));
    scComboBox_LeftHand_Action->setAccessibleName(left + " " + Tr(N_("Action:")).remove(':'));
    for (int i = 0; i < 4; ++i) {
        scComboBox_LeftHandTrigger->setItemText(i, Tr(kTriggers[i]));
        scComboBox_RightHandTrigger->setItemText(i, Tr(kTriggers[i]));
        scComboBox_LeftHand_Action->setItemText(i, Tr(kActions[i]));
    }
    for (int i = 0; i < kLeapStatusBoxes; ++i)
        DeviceBoxes[i]->setText(Tr(kStatusNames[i]));
    LogsMemo->setAccessibleName(Tr(N_("Logs")));
    Image1->setAccessibleName(Tr(N_("Camera image")));
}

void TFormLeapMotion::changeEvent(QEvent* E) {
    if (E->type() == QEvent::LanguageChange) Retranslate();
    QWidget::changeEvent(E);
}

void TFormLeapMotion::showEvent(QShowEvent* E) {
    // The host is asked at each show, whereas the centring below happens at most once.
    if (Host.SelectSettingsSecondTab) Host.SelectSettingsSecondTab();
    // Without a stored place the first show centres it on the screen.
    if (!FPlaced) {
        FPlaced = true;
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect area = s->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QWidget::showEvent(E);
}

bool TFormLeapMotion::Tracking() const {
    return static_cast<bool>(m_lib);
}

// Starts or ends tracking. A switch-on ends with a new connection and its callbacks bound; a
// switch-off, or a missing runtime, ends without a connection, with Enabled false and the hands
// dropped.
void TFormLeapMotion::scToggleSwitchChangeState() {
    const bool on = scToggleSwitch->isChecked();
    // Any earlier connection is closed before anything else, so two never run side by side and
    // none can report hands after they are dropped.
    m_lib.reset();
    if (on && !LeapCLoaded()) {
        // No runtime: nothing may be called; the switch goes back off.
        {
            // Without the blocker, clearing the box would run this method again from inside
            // itself.
            const QSignalBlocker block(scToggleSwitch);
            scToggleSwitch->setChecked(false);
        }
        // The blocked signal also means that nobody else updates the caption, so it is set here.
        // State and hands are settled before the message box opens.
        scToggleSwitch->setText(Tr(N_("Off")));
        FState.Enabled = false;
        FState.DropHands();
        ShowMessageBox(TMsgKind::mkWarning, _("Warning"),
                       _("Hand tracking needs the LeapC runtime (libLeapC.so), which was not found."));
        return;
    }
    scToggleSwitch->setText(on ? Tr(N_("On")) : Tr(N_("Off")));
    FState.Enabled = on;
    if (!on) {
        // The hands are gone with the connection: the frame loop lets go of them.
        FState.DropHands();
        return;
    }
    m_lib = std::make_unique<TLeapMotionLib>();
    TLeapMotionLib* lib = m_lib.get();
    // The lambda holds the plain pointer and not m_lib: it is stored in the object it points to.
    // Camera images are asked for on each connection, whether the picture is shown or not, so that
    // the toggle only has to bind or unbind the image handler.
    lib->OnConnectionEvent = [lib](const LEAP_CONNECTION_EVENT&) {
        lib->SetPolicyFlags(eLeapPolicyFlag_Images, 0);
    };
    lib->OnTrackingEvent = [this](const LEAP_TRACKING_EVENT& e) { TrackingEvent(e); };
    lib->OnDeviceEvent = [this](const LEAP_DEVICE_EVENT& e) { DeviceEvent(e); };
    lib->OnLogEvent = [this](const LEAP_LOG_EVENT& e) { LogEvent(e); };
    lib->OnLogEvents = [this](const LEAP_LOG_EVENTS& e) { LogEvents(e); };
    // A new connection has no image handler yet; this applies the toggle's present state to it.
    BindImageEvent();
}

// Called when a connection is made and when the toggle changes, so the two may come in either
// order. With the picture hidden no handler is bound, and no image is converted for nothing.
void TFormLeapMotion::BindImageEvent() {
    if (!m_lib) return;
    if (FShowInputImages)
        m_lib->OnImageEvent = [this](const LEAP_IMAGE_EVENT& e) { ImageEvent(e); };
    else
        m_lib->OnImageEvent = nullptr;
}

void TFormLeapMotion::FrBarSpinEdit_RangeChange() {
    FState.XYScale = static_cast<float>(FrBarSpinEdit_Range->ValueAsInt()) / 1000.0f;
}

// Scaled like the XY range; its limits 5 and 100 become 0.005 and 0.1.
void TFormLeapMotion::FrBarSpinEdit_ZRangeChange() {
    FState.ZScale = static_cast<float>(FrBarSpinEdit_ZRange->ValueAsInt()) / 1000.0f;
}

void TFormLeapMotion::scComboBox_LeftHandTriggerChange() {
    // A combo box without a selection reports -1, which would turn into 255 as an unsigned byte;
    // it is taken as the first entry. The other two lists do the same.
    FState.LeftTriggerMode = static_cast<uint8_t>(std::max(0, scComboBox_LeftHandTrigger->currentIndex()));
}

void TFormLeapMotion::scComboBox_RightHandTriggerChange() {
    FState.RightTriggerMode = static_cast<uint8_t>(std::max(0, scComboBox_RightHandTrigger->currentIndex()));
}

void TFormLeapMotion::scComboBox_LeftHand_ActionChange() {
    FState.LeftHandAction = static_cast<uint8_t>(std::max(0, scComboBox_LeftHand_Action->currentIndex()));
}

void TFormLeapMotion::Button_ShowMoreUIClick() {
    SetShowInputImages(Button_ShowMoreUI->isChecked());
}

// The one place that changes the visibility of the picture and the log, so button, image handler
// and window size stay in step.
void TFormLeapMotion::SetShowInputImages(bool On) {
    FShowInputImages = On;
    // setChecked does not emit clicked, so this cannot lead back here through
    // Button_ShowMoreUIClick.
    if (Button_ShowMoreUI->isChecked() != On) Button_ShowMoreUI->setChecked(On);
    Image1->setVisible(On);
    GroupBox_Logs->setVisible(On);
    BindImageEvent();
    adjustSize();
}

void TFormLeapMotion::ShowHand(const LEAP_HAND& h, bool Left) {
    // The column order must match the lines below: pinch distance, grab angle, pinch strength,
    // grab strength, palm position, palm normal. Row 0 is the left hand.
    QLabel* const labels[2][6] = {
        {LeftPinchDistanceLabel, LeftGrabAngleLabel, LeftPinchStrengthLabel, LeftGrabStrengthLabel,
         Label_Left_Palm_Pos, Label_Left_Palm_Normal},
        {RightPinchDistanceLabel, RightGrabAngleLabel, RightPinchStrengthLabel, RightGrabStrengthLabel,
         Label_Right_Palm_Pos, Label_Right_Palm_Normal}};
    QLabel* const* l = labels[Left ? 0 : 1];
    l[0]->setText(Num("%.1f", h.pinch_distance));
    l[1]->setText(Num("%.1f", h.grab_angle));
    l[2]->setText(Num("%.1f", h.pinch_strength));
    l[3]->setText(Num("%.1f", h.grab_strength));
    l[4]->setText(Vec("(%.0f, %.0f, %.0f)", h.palm.position));
    l[5]->setText(Vec("(%.2f, %.2f, %.2f)", h.palm.normal));
}

void TFormLeapMotion::TrackingEvent(const LEAP_TRACKING_EVENT& Event) {
    // An event that is not accepted leaves the count, the labels and the tool selection as they
    // were.
    if (!ApplyLeapTrackingEvent(Event, FState)) return;
    FHandCount = static_cast<int>(Event.nHands);
    char buf[128];
    std::snprintf(buf, sizeof buf, _("Leap Motion - Hand Count: %d"), FHandCount);
    setWindowTitle(QString::fromUtf8(buf));
    for (uint32_t i = 0; i < Event.nHands; ++i) {
        const LEAP_HAND& h = Event.pHands[i];
        // A hand of neither type is skipped. If two hands of one type came in, the later one's
        // values would stay in the labels.
        if (h.type == eLeapHandType_Left || h.type == eLeapHandType_Right) ShowHand(h, h.type == eLeapHandType_Left);
    }
    // The sprayer tool is selected while a hand is tracked and let go when none is.
    const bool down = Host.SprayerDown && Host.SprayerDown();
    // A click toggles the tool, so it is sent only when the tool and the hands disagree. When a
    // hand appears with the tool up, one click selects it; at the next event both are true and
    // nothing is sent. When the last hand goes, one click lets go of it.
    if (down != FState.HandsPresent && Host.ClickSprayer) Host.ClickSprayer();
    // Tracked hands count as activity, though neither mouse nor pen is moving.
    if (FState.HandsPresent && Host.ResetIdle) Host.ResetIdle();
}

// The status is turned into one flag per box in FDeviceStates, and the boxes are then brought in
// line with all of them, so a state that has ended is unchecked too.
void TFormLeapMotion::DeviceEvent(const LEAP_DEVICE_EVENT& Event) {
    ApplyLeapDeviceStatus(Event.status, FDeviceStates);
    for (int i = 0; i < kLeapStatusBoxes; ++i)
        DeviceBoxes[i]->setChecked(FDeviceStates[i]);
}

void TFormLeapMotion::AddLogLine(const LEAP_LOG_EVENT& e) {
    // A severity outside 0 to 3, say 7, is shown as Unknown instead of reading past the table.
    const char* severity = e.severity >= 0 && e.severity < 4 ? kSeverities[e.severity] : kSeverities[0];
    LogsMemo->appendPlainText(QString("%1 %2, %3")
                                  .arg(severity)
                                  .arg(static_cast<qlonglong>(e.timestamp))
                                  .arg(QString::fromUtf8(e.message ? e.message : "")));
}

void TFormLeapMotion::LogEvent(const LEAP_LOG_EVENT& Event) {
    AddLogLine(Event);
}

void TFormLeapMotion::LogEvents(const LEAP_LOG_EVENTS& Events) {
    // The batch may come without an array; its count is then not looked at.
    if (!Events.events) return;
    for (uint32_t i = 0; i < Events.nEvents; ++i)
        AddLogLine(Events.events[i]);
}

// Shows the first image of the event as a grey picture. Formats other than one byte per pixel,
// missing data, and sides of 0 or above the limit are ignored, and the last picture stays.
void TFormLeapMotion::ImageEvent(const LEAP_IMAGE_EVENT& Event) {
    const LEAP_IMAGE& im = Event.image[0];
    const LEAP_IMAGE_PROPERTIES& p = im.properties;
    if (!im.data || p.bpp != 1 || p.width == 0 || p.height == 0 || p.width > kMaxImageSide ||
        p.height > kMaxImageSide)
        return;
    // The pixels begin offset bytes into the buffer, not at its start.
    const auto* grey = static_cast<const uint8_t*>(im.data) + im.offset;
    QImage out(static_cast<int>(p.width), static_cast<int>(p.height), QImage::Format_RGB888);
    for (uint32_t y = 0; y < p.height; ++y) {
        // QImage pads its rows to a multiple of four bytes, so each row's start has to be asked
        // for: 5 pixels take 15 bytes but the row takes 16.
        uchar* line = out.scanLine(static_cast<int>(y));
        for (uint32_t x = 0; x < p.width; ++x) {
            // Source rows follow each other without a gap: at width 640, the pixel x = 3, y = 2 is
            // byte 1283. With both sides at most 4096 the index stays below 16777216 and cannot
            // overflow.
            const uint8_t g = grey[y * p.width + x];
            line[x * 3] = line[x * 3 + 1] = line[x * 3 + 2] = g;
        }
    }
    Image1->setPixmap(QPixmap::fromImage(out));
    // Paints the frame at once instead of waiting for the event loop.
    Image1->repaint();
}

// Stores the place, both ranges, the three lists and the toggle. The tracking switch is not among
// them, so a restore never starts a connection. The keys must stay the same as those in
// RestoreFromStorage.
void TFormLeapMotion::SaveToStorage(TIniFile& Ini) const {
    Ini.WriteInteger(kSection, "Left", x());
    Ini.WriteInteger(kSection, "Top", y());
    Ini.WriteInteger(kSection, "FrBarSpinEdit_Range.Value", FrBarSpinEdit_Range->ValueAsInt());
    Ini.WriteInteger(kSection, "FrBarSpinEdit_ZRange.Value", FrBarSpinEdit_ZRange->ValueAsInt());
    Ini.WriteInteger(kSection, "scComboBox_LeftHandTrigger.ItemIndex", scComboBox_LeftHandTrigger->currentIndex());
    Ini.WriteInteger(kSection, "scComboBox_RightHandTrigger.ItemIndex", scComboBox_RightHandTrigger->currentIndex());
    Ini.WriteInteger(kSection, "scComboBox_LeftHand_Action.ItemIndex", scComboBox_LeftHand_Action->currentIndex());
    Ini.WriteBool(kSection, "Button_ShowMoreUI.Down", Button_ShowMoreUI->isChecked());
}

// Without a stored section the controls keep their values, but the steps at the end still run, so
// the hand state matches the controls in either case.
void TFormLeapMotion::RestoreFromStorage(const TIniFile& Ini) {
    if (Ini.SectionExists(kSection)) {
        auto index = [&](const char* key, QComboBox* c) {
            // A stored index that the list does not have, such as -1 or 7, falls back to the first
            // entry.
            const int i = Ini.ReadInteger(kSection, key, 0);
            c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0);
        };
        index("scComboBox_LeftHandTrigger.ItemIndex", scComboBox_LeftHandTrigger);
        index("scComboBox_RightHandTrigger.ItemIndex", scComboBox_RightHandTrigger);
        index("scComboBox_LeftHand_Action.ItemIndex", scComboBox_LeftHand_Action);
        Button_ShowMoreUI->setChecked(Ini.ReadBool(kSection, "Button_ShowMoreUI.Down", false));
        FrBarSpinEdit_Range->SetValue(
            static_cast<float>(LeapRangeFromStored(Ini.ReadInteger(kSection, "FrBarSpinEdit_Range.Value", 100))));
        FrBarSpinEdit_ZRange->SetValue(
            static_cast<float>(LeapRangeFromStored(Ini.ReadInteger(kSection, "FrBarSpinEdit_ZRange.Value", 100))));
        // The placement when it lies on a screen.
        const QPoint at(Ini.ReadInteger(kSection, "Left", -100000), Ini.ReadInteger(kSection, "Top", -100000));
        // The default of -100000 lies on no screen, so a missing place is treated like one on a
        // monitor that is gone: FPlaced stays as it is, and an unplaced window is centred at its
        // first show.
        if (QGuiApplication::screenAt(at)) {
            move(at);
            FPlaced = true;
        }
    }
    // After the restore: the lists and the toggle as if changed, both ranges applied.
    scComboBox_LeftHandTriggerChange();
    // These handlers are called directly because setCurrentIndex signals only a real change and
    // setChecked does not emit clicked; a restored value equal to the present one would otherwise
    // not reach the hand state.
    scComboBox_RightHandTriggerChange();
    scComboBox_LeftHand_ActionChange();
    Button_ShowMoreUIClick();
    FrBarSpinEdit_RangeChange();
    FrBarSpinEdit_ZRangeChange();
}

TFormLeapMotion* FormLeapMotion() {
    return TheForm.data();
}

TFormLeapMotion* EnsureFormLeapMotion() {
    if (!TheForm) {
        TheForm = new TFormLeapMotion(LeapHandState);
        // Runs before the window is handed out, so the host's callbacks can be in place before its
        // first show.
        if (OnFormLeapMotionCreated) OnFormLeapMotionCreated(*TheForm);
    }
    return TheForm.data();
}

// The destructor closes the connection and tells the host. With no window there is nothing to
// delete and the call does no harm.
void FreeFormLeapMotion() {
    delete TheForm.data();
    TheForm = nullptr;
}

// The library is loaded before the window can be used, since the switch checks LeapCLoaded. A
// failed load is not reported here: the window is still made, and turning the switch on brings the
// warning. The window is returned without a call to show(), which is left to the caller.
TFormLeapMotion* ShowLeapMotionConsole() {
    LoadLeapMotionLibrary(LeapMotionLibraryPath());
    return EnsureFormLeapMotion();
}

} // namespace lw
