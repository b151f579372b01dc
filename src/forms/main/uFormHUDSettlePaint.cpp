/*
 * Puts the auto-settle logic on screen as an overlay: a switch, a settle button whose text is the
 * logic's caption, a countdown circle and sliders for time and degree. The state lives in a
 * TSettleOverlayLogic, the one passed in or else the shared SettleOverlay; the controls write to
 * it and RefreshFromLogic copies its state back. The constructor fills slots in the logic's Host
 * and the destructor empties them, so a logic serves one window at a time and must outlive it.
 * Screen readers meet the circle as a progress bar that can be pressed.
 */
#include "uFormHUDSettlePaint.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "uAutoSettler.h"
#include "uIniFile.h"
#include "uQtTranslate.h"
#include "uShownNumber.h"

namespace lw {

namespace {

constexpr const char* kSection = "FormHUDSettlePaint";

// What a screen reader finds of the circle: the countdown as its value (steps done of the maximum)
// and the settle as its press action.
class TSettleCountdownAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TSettleCountdownAccessible(TSettleCountdownCircle* W) : QAccessibleWidget(W, QAccessible::ProgressBar) {}
    // The downcast holds because the factory below makes this object for a TSettleCountdownCircle
    // alone.
    TSettleCountdownCircle* Bar() const { return static_cast<TSettleCountdownCircle*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return Tr("Settling countdown");
        if (t == QAccessible::Value) return QString::asprintf("%d / %d", Bar()->Value(), Bar()->Maximum());
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The value interface is a second base at another address, so the pointer must become that
        // type before it turns into void*; returning plain this would give callers the wrong
        // object.
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return Bar()->Value(); }
    void setCurrentValue(const QVariant&) override {} // shows the countdown only
    QVariant maximumValue() const override { return Bar()->Maximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionDescription(const QString& name) const override {
        if (name == pressAction()) return Tr("Settle paint now");
        return QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString& name) override {
        if (name != pressAction()) return;
        // The press goes through the button's click, so it takes the same path as the mouse and
        // does nothing while the button is disabled. In a window of another class the cast is null
        // and the press is ignored.
        if (auto* form = qobject_cast<TFormHUDSettlePaint*>(Bar()->window()))
            if (form->Button_SettlePaint) form->Button_SettlePaint->click();
    }
};

QAccessibleInterface* CircleAccessibleFactory(const QString&, QObject* Object) {
    if (auto* c = qobject_cast<TSettleCountdownCircle*>(Object)) return new TSettleCountdownAccessible(c);
    // Null tells Qt that this factory does not handle the object, so it goes on to other
    // factories.
    return nullptr;
}

// A translated format with one "%.<n>f": the value as the interface language writes numbers.
QString Fmt(const char* format, double v) {
    QString f = QString::fromUtf8(_(format));
    static const QRegularExpression spec("%\\.(\\d)f");
    // The captured digit becomes the number of decimals: "%.2f" asks ShownNumber for two. A
    // translation without such a mark is returned as it stands, without the value.
    const QRegularExpressionMatch m = spec.match(f);
    if (!m.hasMatch()) return f;
    return f.replace(m.capturedStart(), m.capturedLength(), ShownNumber(v, m.captured(1).toInt()));
}

} // namespace

// ---- the circle

TSettleCountdownCircle::TSettleCountdownCircle(QWidget* Parent) : QWidget(Parent) {
    // A local static is initialised once, so the factory is installed with the first circle and
    // not again with later ones.
    static const bool installed = [] {
        QAccessible::installFactory(CircleAccessibleFactory);
        return true;
    }();
    (void)installed;
    // Mouse events pass through to the panel beneath; the press action exists for screen readers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TSettleCountdownCircle::SetRange(int Max, int Value) {
    // The maximum is at least 1 because paintEvent divides by it, and the value is held within 0
    // to the maximum: SetRange(0, 5) stores 1 and 1.
    Max = std::max(Max, 1);
    Value = std::clamp(Value, 0, Max);
    // The window refreshes often, so an unchanged pair causes neither a repaint nor an
    // accessibility event.
    if (Max == FMax && Value == FValue) return;
    FMax = Max;
    FValue = Value;
    update();
    QAccessibleValueChangeEvent ev(this, FValue);
    QAccessible::updateAccessibility(&ev);
}

void TSettleCountdownCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const qreal pen = std::max(3.0, side * 0.09);
    // A pen draws half its width to each side of the path, so the box is inset by that half to
    // keep the ring inside the widget. A side of 100 gives a pen of 9 and a box of 91.
    const QRectF r((width() - side) / 2.0 + pen / 2, (height() - side) / 2.0 + pen / 2, side - pen, side - pen);
    p.setPen(QPen(QColor(255, 255, 255, 60), pen));
    p.drawEllipse(r);
    if (FValue > 0) {
        p.setPen(QPen(QColor(0x3d, 0xae, 0xe9), pen, Qt::SolidLine, Qt::FlatCap));
        // Qt counts arcs in sixteenths of a degree: 90 * 16 is twelve o'clock, and the minus sign
        // runs clockwise. A value of 15 out of 60 gives -1440, a quarter turn.
        p.drawArc(r, 90 * 16, -static_cast<int>(std::lround(360.0 * 16 * FValue / FMax)));
    }
}

// ---- the window

TFormHUDSettlePaint::TFormHUDSettlePaint(TSettleOverlayLogic* Logic)
    : TSCFormBase(nullptr), FLogic(Logic ? Logic : &SettleOverlay) {
    setObjectName("FormHUDSettlePaint");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetCaption(Tr("Settling Timer"));
    CloseButton()->setAccessibleName(Tr("Close"));
    setWindowOpacity(217.0 / 255.0);
    SetUseResizeBox(true);
    resize(190, 250);

    QWidget* client = ClientPanel();
    auto* col = static_cast<QVBoxLayout*>(client->layout());
    col->setContentsMargins(6, 4, 6, 6);
    col->setSpacing(4);

    auto* top = new QHBoxLayout;
    Label_FastMode = new QLabel(Tr("Auto settle"), client);
    Label_FastMode->setObjectName("Label_FastMode");
    Switch_AutoSettle = new QCheckBox(client);
    Switch_AutoSettle->setObjectName("Switch_AutoSettle");
    Switch_AutoSettle->setToolTip(Tr("Auto settle paint at certain intervals"));
    Switch_AutoSettle->setAccessibleName(Tr("Auto settle"));
    Label_FastMode->setBuddy(Switch_AutoSettle);
    top->addWidget(Label_FastMode, 1);
    top->addWidget(Switch_AutoSettle);
    col->addLayout(top);

    Button_SettlePaint = new QPushButton(Tr("Settle paint"), client);
    Button_SettlePaint->setObjectName("Button_SettlePaint");
    Button_SettlePaint->setToolTip(Tr("Settle paint now"));
    Button_SettlePaint->setAccessibleName(Tr("Settle paint"));
    col->addWidget(Button_SettlePaint);

    // The middle panel: the time-adjustment slider at the left, the circle centred, the label over it.
    Panel_Middle = new QWidget(client);
    Panel_Middle->setObjectName("Panel_Middle");
    // The panel can change size without the window doing so, for example when the undo check box
    // appears, and its children have no layout to follow it.
    Panel_Middle->installEventFilter(this);
    scGPCircledProgressBar = new TSettleCountdownCircle(Panel_Middle);
    scGPCircledProgressBar->setObjectName("scGPCircledProgressBar");
    scGPTrackBar_SpeedAdjust = new QSlider(Qt::Vertical, Panel_Middle);
    scGPTrackBar_SpeedAdjust->setObjectName("scGPTrackBar_SpeedAdjust");
    // The steps are eighths: -8 to 8 stands for -1.0 to 1.0, as the hint in RestoreFromStorage
    // works it out.
    scGPTrackBar_SpeedAdjust->setRange(-8, 8);
    scGPTrackBar_SpeedAdjust->setValue(0);
    scGPTrackBar_SpeedAdjust->setToolTip(Tr("Time adjustment"));
    scGPTrackBar_SpeedAdjust->setAccessibleName(Tr("Time adjustment"));
    scLabel_TimeAdjuster = new QLabel(Panel_Middle);
    scLabel_TimeAdjuster->setObjectName("scLabel_TimeAdjuster");
    scLabel_TimeAdjuster->setAlignment(Qt::AlignCenter);
    scLabel_TimeAdjuster->hide();
    col->addWidget(Panel_Middle, 1);

    // The check box stays in front of the circle.
    scGPCheckBox_SettlePaintSaveUndo = new QCheckBox(Tr("Save for undo before auto-settle"), client);
    scGPCheckBox_SettlePaintSaveUndo->setObjectName("scGPCheckBox_SettlePaintSaveUndo");
    scGPCheckBox_SettlePaintSaveUndo->setToolTip(Tr("Save for undo before auto-settle"));
    scGPCheckBox_SettlePaintSaveUndo->setChecked(false);
    scGPCheckBox_SettlePaintSaveUndo->setVisible(false);
    col->addWidget(scGPCheckBox_SettlePaintSaveUndo);

    scGPLabel_Degree = new QLabel(Tr("Degree"), client);
    scGPLabel_Degree->setObjectName("scGPLabel_Degree");
    col->addWidget(scGPLabel_Degree);
    scGPTrackBar_SettleDegree = new QSlider(Qt::Horizontal, client);
    scGPTrackBar_SettleDegree->setObjectName("scGPTrackBar_SettleDegree");
    scGPTrackBar_SettleDegree->setRange(0, 20);
    // RestoreFromStorage uses the same 10 when nothing is stored; keep the two equal.
    scGPTrackBar_SettleDegree->setValue(10);
    scGPTrackBar_SettleDegree->setAccessibleName(Tr("Settling degree"));
    scGPLabel_Degree->setBuddy(scGPTrackBar_SettleDegree);
    col->addWidget(scGPTrackBar_SettleDegree);

    SpeedAdjustedTimer = new QTimer(this);
    SpeedAdjustedTimer->setSingleShot(true);
    // Starting a running timer begins the 2 seconds anew, so the value stays visible until 2
    // seconds after the last start.
    SpeedAdjustedTimer->setInterval(2000);

    // The window's part of the logic's neighbours.
    TSettleOverlayHost& h = FLogic->Host;
    // FSyncing marks a change that comes from the logic, so the toggled handler below does not
    // send it back. Other listeners of the signal still hear it, which a signal blocker would
    // prevent.
    h.ShowSwitch = [this](bool on) {
        FSyncing = true;
        Switch_AutoSettle->setChecked(on);
        FSyncing = false;
    };
    h.EnableTimeAdjust = [this](bool on) { scGPTrackBar_SpeedAdjust->setEnabled(on); };
    h.StartTimeAdjustFeedback = [this](float) { SpeedAdjustedTimer->start(); };
    h.Changed = [this] { RefreshFromLogic(); };

    connect(Switch_AutoSettle, &QCheckBox::toggled, this, [this](bool on) {
        if (!FSyncing) FLogic->SetAutoSettleEnabled(on);
    });
    connect(Button_SettlePaint, &QPushButton::clicked, this, [this] { FLogic->SettlePaint(true, false, true, false); });
    connect(scGPTrackBar_SpeedAdjust, &QSlider::valueChanged, this, [this](int v) { SpeedAdjustChange(v); });
    connect(scGPTrackBar_SettleDegree, &QSlider::valueChanged, this, [this](int v) { DegreeChange(v); });
    connect(scGPCheckBox_SettlePaintSaveUndo, &QCheckBox::toggled, this,
            [this](bool on) { FLogic->SetSaveUndoBeforeSettle(on); });
    connect(SpeedAdjustedTimer, &QTimer::timeout, this, [this] {
        FLogic->SpeedAdjustedTimerDone();
        scLabel_TimeAdjuster->hide();
    });

    scGPTrackBar_SpeedAdjust->setEnabled(FLogic->AutoSettleEnabled());
    // The toggled handler is connected by now and FSyncing is false, so if this turns the switch
    // on, the logic also receives SetAutoSettleEnabled(true).
    Switch_AutoSettle->setChecked(FLogic->SwitchOn());
    // The slider got its value before its signal was connected, so the degree is handed to the
    // logic here.
    DegreeChange(scGPTrackBar_SettleDegree->value());
    TranslateComponent(ClientPanel());
    RefreshFromLogic();
}

TFormHUDSettlePaint::~TFormHUDSettlePaint() {
    // The slots capture this window; left in place, they would be called on a destroyed object the
    // next time the logic reports something.
    TSettleOverlayHost& h = FLogic->Host;
    h.ShowSwitch = nullptr;
    h.EnableTimeAdjust = nullptr;
    h.StartTimeAdjustFeedback = nullptr;
    h.Changed = nullptr;
}

void TFormHUDSettlePaint::Init(bool aAutoSettleEnabled) {
    FLogic->SetAutoSettleEnabled(aAutoSettleEnabled);
    SetAcrylicBlur(false);
    // The box's signal comes only with a change, so its present state is sent by hand.
    FLogic->SetSaveUndoBeforeSettle(scGPCheckBox_SettlePaintSaveUndo->isChecked());
}

void TFormHUDSettlePaint::ShowInit(bool aAutoSettleModeEnabled) {
    Init(aAutoSettleModeEnabled);
    show();
    raise();
}

void TFormHUDSettlePaint::SetBetaFeature(bool On) {
    FLogic->SetBetaFeature(On);
    // The box starts hidden and keeps its checked state while it is out of sight.
    scGPCheckBox_SettlePaintSaveUndo->setVisible(On);
}

// Copies the logic's state to the controls. It runs from the logic's Changed slot as well as from
// the window's own handlers, so texts, hints and the slider are written only when they differ.
void TFormHUDSettlePaint::RefreshFromLogic() {
    const QString caption = FLogic->CaptionKind() == TSettleOverlayLogic::ckDash
                                ? QStringLiteral("-")
                                : QString::fromStdString(FLogic->CaptionText());
    if (Button_SettlePaint->text() != caption) Button_SettlePaint->setText(caption);
    scGPCircledProgressBar->SetRange(FLogic->CircleMax(), FLogic->CircleValue());
    if (scGPTrackBar_SettleDegree->value() != FLogic->DegreeSlider()) {
        // Without the block, setValue would call DegreeChange, which writes to the logic and comes
        // back here.
        const QSignalBlocker block(scGPTrackBar_SettleDegree);
        scGPTrackBar_SettleDegree->setValue(FLogic->DegreeSlider());
    }
    const double d = FLogic->SettleDegree();
    const QString hint = Fmt(N_("Settling degree = %.2f"), d);
    // The hint stands for the label too: both are written when the hint's text changes. It starts
    // empty, so the first refresh fills them.
    if (scGPTrackBar_SettleDegree->toolTip() != hint) {
        scGPTrackBar_SettleDegree->setToolTip(hint);
        scGPLabel_Degree->setText(Fmt(N_("Degree = %.2f"), d));
    }
}

void TFormHUDSettlePaint::SpeedAdjustChange(int V) {
    QToolTip::hideText(); // the current hint goes while the value shows
    FLogic->SetSpeedAdjustSlider(V);
    // Read back from the logic after the slider's step was handed over, so the number shown is the
    // one the logic uses.
    const double s = FLogic->SpeedAdjustment();
    scGPTrackBar_SpeedAdjust->setToolTip(Tr("Time adjustment") + ": " + ShownNumber(s, 1));
    scLabel_TimeAdjuster->setText(ShownNumber(s, 1));
    scLabel_TimeAdjuster->show();
    // The label lies over the middle of the circle and must be in front to be read.
    scLabel_TimeAdjuster->raise();
    RefreshFromLogic();
}

void TFormHUDSettlePaint::DegreeChange(int V) {
    // Goes to the logic before the refresh; otherwise the refresh would find the old degree there
    // and move the slider back.
    FLogic->SetDegreeSlider(V);
    RefreshFromLogic();
}

void TFormHUDSettlePaint::SaveToStorage(TIniFile& Ini) const {
    const QRect g = geometry();
    Ini.WriteInteger(kSection, "Left", g.x());
    Ini.WriteInteger(kSection, "Top", g.y());
    Ini.WriteInteger(kSection, "Width", g.width());
    Ini.WriteInteger(kSection, "Height", g.height());
    // Both sliders are stored as raw steps, not as the degree or the adjustment worked out from
    // them, and are read back as steps.
    Ini.WriteInteger(kSection, "scGPTrackBar_SettleDegree.Value", scGPTrackBar_SettleDegree->value());
    Ini.WriteInteger(kSection, "scGPTrackBar_SpeedAdjust.Value", scGPTrackBar_SpeedAdjust->value());
}

bool TFormHUDSettlePaint::RestoreFromStorage(const TIniFile& Ini) {
    const bool placed = Ini.ValueExists(kSection, "Width") && Ini.ValueExists(kSection, "Height");
    if (placed) {
        // Held to 120 to 1200, so a stored width of 50 becomes 120. The position is taken as it
        // was stored.
        const int w = std::clamp(Ini.ReadInteger(kSection, "Width", width()), 120, 1200);
        const int h = std::clamp(Ini.ReadInteger(kSection, "Height", height()), 120, 1200);
        setGeometry(Ini.ReadInteger(kSection, "Left", x()), Ini.ReadInteger(kSection, "Top", y()), w, h);
    }
    // Restored even without a stored placement, and limited to the ranges the constructor gave the
    // sliders.
    const int speed = std::clamp(Ini.ReadInteger(kSection, "scGPTrackBar_SpeedAdjust.Value", 0), -8, 8);
    const int degree = std::clamp(Ini.ReadInteger(kSection, "scGPTrackBar_SettleDegree.Value", 10), 0, 20);
    {
        // The time adjustment comes back without its 2-second feedback.
        const QSignalBlocker block(scGPTrackBar_SpeedAdjust);
        scGPTrackBar_SpeedAdjust->setValue(speed);
        // With the signal blocked, the logic has to be told directly. The next call then ends the
        // adjustment at once, as the timer's timeout would have done.
        FLogic->SetSpeedAdjustSlider(speed);
        FLogic->SpeedAdjustedTimerDone();
        // A stored step of 4 shows as half, 4 / 8.0.
        scGPTrackBar_SpeedAdjust->setToolTip(Tr("Time adjustment") + ": " + ShownNumber(speed / 8.0, 1));
    }
    scGPTrackBar_SettleDegree->setValue(degree);
    DegreeChange(degree); // runs even when the slider kept its value
    return placed;
}

void TFormHUDSettlePaint::FormAfterMonitorDpiChanged() {
    ++FDpiChangeCount;
    FixUIBugByChangingWidth();
    // The slider, circle and label are placed by hand, so they are placed again once the width has
    // been changed.
    LayoutMiddle();
    Button_SettlePaint->update();
}

void TFormHUDSettlePaint::WatchScreen(QScreen* Screen) {
    // Drops the former screen first, so a DPI change there no longer reaches this window. At the
    // first call the connection is empty and this does nothing; a null screen leaves the window
    // watching none.
    disconnect(FDpiConnection);
    if (Screen)
        FDpiConnection =
            connect(Screen, &QScreen::logicalDotsPerInchChanged, this, [this] { FormAfterMonitorDpiChanged(); });
}

void TFormHUDSettlePaint::showEvent(QShowEvent* E) {
    TSCFormBase::showEvent(E);
    // The native window handle may not exist before the window is shown, so the watching starts
    // here. The flag keeps later shows from connecting a second time.
    if (!FScreenWatched && windowHandle()) {
        FScreenWatched = true;
        WatchScreen(windowHandle()->screen());
        connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen* Screen) {
            WatchScreen(Screen);
            // A move to another screen is handled as a DPI change without comparing the two
            // values.
            FormAfterMonitorDpiChanged();
        });
    }
    // Every show brings the logic to the same start, with the brush not up and the timer
    // restarted. The slider's state is read after that, and the layout and refresh come last so
    // that they show the result.
    FLogic->SetBrushIsUp(false);
    FLogic->ReStartTimer(true);
    scGPTrackBar_SpeedAdjust->setEnabled(FLogic->AutoSettleEnabled());
    FLogic->UpdateBrushStatus(false);
    LayoutMiddle();
    RefreshFromLogic();
}

void TFormHUDSettlePaint::closeEvent(QCloseEvent* E) {
    TSCFormBase::closeEvent(E);
    // A refused close leaves the window open, so the owner is not told then.
    if (E->isAccepted() && OnClosed) OnClosed();
}

void TFormHUDSettlePaint::resizeEvent(QResizeEvent* E) {
    TSCFormBase::resizeEvent(E);
    LayoutMiddle();
}

bool TFormHUDSettlePaint::eventFilter(QObject* Watched, QEvent* E) {
    // Reacts to the resize without consuming it; the base class still decides what happens to the
    // event.
    if (Watched == Panel_Middle && E->type() == QEvent::Resize) LayoutMiddle();
    return TSCFormBase::eventFilter(Watched, E);
}

void TFormHUDSettlePaint::WMRefreshLayout() {
    TSCFormBase::WMRefreshLayout();
    LayoutMiddle();
    Button_SettlePaint->update();
}

void TFormHUDSettlePaint::LayoutMiddle() {
    // Resizes can come before the constructor has made the panel.
    if (!Panel_Middle) return;
    const QRect r = Panel_Middle->rect();
    const int sliderW = scGPTrackBar_SpeedAdjust->sizeHint().width();
    scGPTrackBar_SpeedAdjust->setGeometry(0, 0, sliderW, r.height());
    // The slider's width is taken off both sides, so the centred circle keeps clear of it. A panel
    // of 178 by 115 with a slider 22 wide gives min(115, 134) / 1.15 = 100, placed at (39, 7).
    const int side = static_cast<int>(std::lround(std::min(r.height(), r.width() - 2 * sliderW) / 1.15));
    // A panel narrower than two sliders would give a negative side; the circle then shrinks to
    // nothing.
    const int s = std::max(side, 0);
    scGPCircledProgressBar->setGeometry((r.width() - s) / 2, (r.height() - s) / 2, s, s);
    scLabel_TimeAdjuster->setGeometry((r.width() - s) / 2, (r.height() - 20) / 2, s, 20);
}

} // namespace lw
