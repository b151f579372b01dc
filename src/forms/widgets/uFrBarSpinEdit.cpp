/*
 * Ties a spin edit, a value bar and a track bar to one value, which the spin edit holds.
 * BarsFromEdit carries it from the edit to both bars; EditFromBar carries it back, reading the
 * value bar only, so track-bar moves are first copied to that bar. FMappingEditToBar stops the
 * first direction from setting off the second. FInputViaKey holds back the bars and the notice
 * while a number is being typed, and Notify is the one place that tells listeners.
 */
#include "uFrBarSpinEdit.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace lw {

namespace {
// The bars' maximum while no slots are set; in slider mode the track bar uses the coarser one from
// TrackMaximum.
constexpr int ContinuousBarMax = 2000;

// Swallows tool tips application-wide while a bar drag runs.
class THintBlocker : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* E) override { return E->type() == QEvent::ToolTip; }
};
} // namespace

// Scales up, rounds to a whole number and scales back: 0.125 at Precision 2 becomes 12.5, then 12,
// then 0.12.
float RoundToPrecision(float V, int Precision) {
    if (Precision == 2) return std::nearbyint(V * 100.0f) / 100.0f;
    if (Precision == 1) return std::nearbyint(V * 10.0f) / 10.0f;
    return V;
}

TFrBarSpinEdit::TFrBarSpinEdit(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FrBarSpinEdit");
    resize(170, 77);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    FSpinEdit = new TSpinEdit(this);
    FSpinEdit->setObjectName("SpinEdit");
    FSpinEdit->setFixedHeight(26);
    FSpinEdit->LineEdit()->setTextMargins(5, 0, 5, 0);
    QFont f = FSpinEdit->font();
    f.setPixelSize(13);
    FSpinEdit->setFont(f);
    FSpinEdit->SetMaxValue(400);
    col->addWidget(FSpinEdit);
    FGaugeBar = new TTrackBar(this);
    FGaugeBar->setObjectName("GaugeBar");
    FGaugeBar->hide();
    col->addWidget(FGaugeBar, 1);
    FProgressBar = new TValueBar(this);
    FProgressBar->setObjectName("ProgressBar");
    col->addWidget(FProgressBar, 1);
    FProgressBar->SetMax(ContinuousBarMax);
    FGaugeBar->SetParams(0, ContinuousBarMax, 0);

    connect(FSpinEdit, &TSpinEdit::Changed, this, &TFrBarSpinEdit::SpinEditChange);
    connect(FSpinEdit, &TSpinEdit::KeyDown, this, [this](int) { FInputViaKey = true; });
    connect(FSpinEdit, &TSpinEdit::KeyPressed, this, &TFrBarSpinEdit::SpinEditKeyPress);
    // Leaving the edit after typing applies the number typed, as Enter does: the field never shows
    // a value that is not in effect (a keyboard user leaves it with Tab).
    connect(FSpinEdit, &TSpinEdit::Exited, this, [this] {
        // The flag is copied and cleared before the update, so handlers run outside key-input mode
        // and a value they write is shown and announced at once. Without typing, leaving the edit
        // raises nothing.
        const bool typed = FInputViaKey;
        FInputViaKey = false;
        if (typed) SpinEditUpdate();
    });
    connect(FSpinEdit, &TSpinEdit::Clicked, this, [this] {
        FInputViaKey = false;
        SpinEditUpdate();
    });
    connect(FSpinEdit, &TSpinEdit::DoubleClicked, this, [this] { FSpinEdit->LineEdit()->selectAll(); });
    connect(FSpinEdit, &TSpinEdit::MouseLeft, this, &TFrBarSpinEdit::SpinEditUpdate);
    connect(FSpinEdit, &TSpinEdit::MousePressed, this, &TFrBarSpinEdit::SpinEditMouseDown);
    connect(FSpinEdit, &TSpinEdit::MouseMoved, this, &TFrBarSpinEdit::SpinEditMouseMove);
    connect(FSpinEdit, &TSpinEdit::MouseReleased, this, [this](int) { FIsSpinEditMouseDown = false; });
    connect(FProgressBar, &TValueBar::MousePressed, this, &TFrBarSpinEdit::ProgressBarMouseDown);
    connect(FProgressBar, &TValueBar::MouseMoved, this, [this](int X) {
        if (FIsBarMouseDown) SetBarFromX(X);
    });
    connect(FProgressBar, &TValueBar::MouseReleased, this, [this](int) { ProgressBarMouseUp(); });
    connect(FGaugeBar, &TTrackBar::Changed, this, &TFrBarSpinEdit::GaugeBarChange);

    SetPrecision(2);
    // Runs after SetPrecision so that the step for the value type and mode is the one that stays.
    ApplyIncrementRule();
    SetUpValueFrame(this);
}

// Slots come first: 5 slots over 0..100 have 4 gaps, so a step is 25. Slider mode without slots
// divides the range by the track maximum. A single slot has no gap and falls through to the edit's
// increment.
double TFrBarSpinEdit::StepSize() const {
    const double range = static_cast<double>(MaxValue()) - MinValue();
    if (FSlotCount > 1) return range / (FSlotCount - 1);
    if (SliderMode() && TrackMaximum() > 0) return range / TrackMaximum();
    return FSpinEdit->Increment();
}

void TFrBarSpinEdit::SetValueByUser(double V) {
    // Ending key-input mode first lets the edit's change signal reach SpinEditUpdate, so the new
    // value is announced.
    FInputViaKey = false;
    SetValue(static_cast<float>(V));
}

QString TFrBarSpinEdit::ValueText() const {
    return FSpinEdit->FormatValue(Value());
}

// Hands a printable key to the edit as if it had been typed there. Selecting the text first makes
// that key replace the old number. It declines in the slider layout, where the edit is hidden.
bool TFrBarSpinEdit::BeginTyping(QKeyEvent* E) {
    if (SliderMode() || E->text().isEmpty() || !E->text().at(0).isPrint()) return false;
    FSpinEdit->LineEdit()->setFocus(Qt::OtherFocusReason);
    FSpinEdit->LineEdit()->selectAll();
    QKeyEvent copy(E->type(), E->key(), E->modifiers(), E->text());
    QCoreApplication::sendEvent(FSpinEdit->LineEdit(), &copy);
    return true;
}

TFrBarSpinEdit::~TFrBarSpinEdit() {
    SuspendHints(false);
}

float TFrBarSpinEdit::Value() const {
    return RoundToPrecision(static_cast<float>(FSpinEdit->Value()), FPrecision);
}

void TFrBarSpinEdit::SetValue(float V) {
    FSpinEdit->SetValue(V);
    // Needed even though a changed text updates the bars by signal: in key-input mode
    // SpinEditChange ignores that signal.
    BarsFromEdit();
}

// Rounds the value already rounded to Precision, while ValueAsInt rounds the edit's raw number. If
// the edit holds 3.46 at Precision 1, this goes by way of 3.5 to 4 and ValueAsInt gives 3.
int TFrBarSpinEdit::IntValue() const {
    return RoundEven(Value());
}

int TFrBarSpinEdit::ValueAsInt() const {
    return RoundEven(FSpinEdit->Value());
}

float TFrBarSpinEdit::NormalziedValue() const {
    const float range = std::fabs(MaxValue() - MinValue());
    if (range == 0) return 0; // equal limits: no position to speak of
    return (Value() - MinValue()) / range;
}

void TFrBarSpinEdit::SetMinValue(float V) {
    FSpinEdit->SetMinValue(V);
    BarsFromEdit();
}

void TFrBarSpinEdit::SetMaxValue(float V) {
    FSpinEdit->SetMaxValue(V);
    BarsFromEdit();
}

void TFrBarSpinEdit::SetValueType(TValueType T) {
    FSpinEdit->SetValueType(T);
    ApplyIncrementRule();
    BarsFromEdit();
}

void TFrBarSpinEdit::SetPrecision(uint8_t P) {
    FPrecision = P;
    // The step is reset only when the number of decimals changes, so setting the same precision
    // again keeps a step chosen elsewhere. One decimal gives a step of 0.1.
    if (FSpinEdit->Decimals() != P) {
        FSpinEdit->SetIncrement(std::pow(10.0, -static_cast<double>(P)));
        FSpinEdit->SetDecimals(P);
    }
    BarsFromEdit();
}

int TFrBarSpinEdit::TrackMaximum() const {
    if (FSlotCount > 0) return FSlotCount - 1;
    return FSliderMode ? 10 : ContinuousBarMax;
}

// A count above 0 also switches to the track bar, with positions 0 to N - 1. A count of 0 restores
// the continuous range but leaves the layout as it is; SetSliderMode changes that.
void TFrBarSpinEdit::SetSlotCount(uint16_t N) {
    FSlotCount = N;
    if (N > 0) {
        FProgressBar->SetMax(N - 1);
        ShowSliderLayout(true);
    } else {
        FProgressBar->SetMax(ContinuousBarMax);
    }
    // A new maximum may move the track bar; with its signals blocked, that cannot reach
    // GaugeBarChange and overwrite the edit's value.
    const QSignalBlocker quiet(FGaugeBar);
    FGaugeBar->SetMax(TrackMaximum());
    BarsFromEdit();
}

void TFrBarSpinEdit::ShowSliderLayout(bool On) {
    FGaugeBar->setVisible(On);
    FSpinEdit->setVisible(!On);
    FProgressBar->setVisible(!On);
}

void TFrBarSpinEdit::SetSliderMode(bool On) {
    // The value is read, rounded to Precision, before the range changes and written back
    // afterwards, which also puts both bars at the right place on the new scale.
    const float keep = Value();
    FSliderMode = On;
    ShowSliderLayout(On);
    {
        const QSignalBlocker quiet(FGaugeBar);
        FGaugeBar->SetMax(TrackMaximum());
    }
    SetValue(keep);
    ApplyIncrementRule();
}

void TFrBarSpinEdit::ApplyIncrementRule() {
    if (FSpinEdit->ValueType() == TValueType::scvtInteger)
        FSpinEdit->SetIncrement(1);
    else
        FSpinEdit->SetIncrement(FSliderMode ? 0.1 : 0.01);
}

void TFrBarSpinEdit::SetHint(const QString& H) {
    FHint = H;
    FGaugeBar->setToolTip(H);
    FProgressBar->setToolTip(H);
}

void TFrBarSpinEdit::changeEvent(QEvent* E) {
    QWidget::changeEvent(E);
    if (E->type() == QEvent::EnabledChange)
        FProgressBar->SetProgressColor(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                            isEnabled() ? QPalette::Highlight : QPalette::WindowText));
}

void TFrBarSpinEdit::Notify() {
    AnnounceValue(this);
    if (FOnValueChange) FOnValueChange(this);
}

void TFrBarSpinEdit::SpinEditChange() {
    // While typing, a half-entered number stays in the edit alone; Enter, a click, or the mouse or
    // focus leaving applies it.
    if (!FInputViaKey) SpinEditUpdate();
}

void TFrBarSpinEdit::SpinEditUpdate() {
    // The bars are set before the notice, so a handler that reads them finds them matching the
    // edit.
    BarsFromEdit();
    Notify();
}

void TFrBarSpinEdit::SpinEditKeyPress(int Key) {
    if (Key == 13) SpinEditUpdate();
    if (FOnKeyPress) FOnKeyPress(FSpinEdit, Key);
}

void TFrBarSpinEdit::SpinEditMouseDown(int X) {
    FIsSpinEditMouseDown = true;
    FStartXpos = X;
    // The drag is measured from the bar position at the press, not from the previous move, so
    // rounding does not add up over many small steps.
    FStartValue = FProgressBar->Position();
}

void TFrBarSpinEdit::SpinEditMouseMove(int X) {
    if (FIsSpinEditMouseDown) {
        const int barMin = FProgressBar->Min(), barMax = FProgressBar->Max();
        const int w = std::max(1, FProgressBar->width());
        // With a bar 200 pixels wide running 0..2000, a drag of 10 pixels to the right adds 100
        // positions, which is 20 in a value range of 0..400.
        FProgressBar->SetPosition(
            FStartValue + RoundEven(barMin + static_cast<double>(barMax - barMin) * (X - FStartXpos) / w));
        FSpinEdit->LineEdit()->deselect();
        EditFromBar();
        Notify();
    } else if (!FHint.isEmpty() && !FHintBlocker) {
        // The frame's hint lives on the bars; show it while the mouse is over the edit too.
        QToolTip::showText(FProgressBar->mapToGlobal(QPoint(0, 0)), FHint, FProgressBar);
    }
}

void TFrBarSpinEdit::SetBarFromX(int X) {
    const int barMin = FProgressBar->Min(), barMax = FProgressBar->Max();
    const int w = std::max(1, FProgressBar->width());
    // X = 50 on a bar 200 pixels wide with range 0..2000 gives position 500, a quarter of the
    // value range. The width is held at 1 or more to avoid dividing by zero.
    FProgressBar->SetPosition(RoundEven(barMin + static_cast<double>(barMax - barMin) * X / w));
    EditFromBar();
    // When the write also changes the edit's text, SpinEditChange has already raised the notice,
    // so one drag step can call the handler twice; handlers must bear repeats.
    Notify();
}

// FHintBlocker doubles as the state: it is set only while hints are suspended, so repeated calls
// either way do nothing. The destructor relies on this to end a suspension still in force.
void TFrBarSpinEdit::SuspendHints(bool Suspend) {
    if (Suspend && !FHintBlocker) {
        FHintBlocker = new THintBlocker(this);
        qApp->installEventFilter(FHintBlocker);
        QToolTip::hideText();
        FSpinEdit->LineEdit()->setToolTipDuration(1);
    } else if (!Suspend && FHintBlocker) {
        // The application object may already be gone when a widget is destroyed late, hence the
        // check.
        if (qApp) qApp->removeEventFilter(FHintBlocker);
        delete FHintBlocker;
        FHintBlocker = nullptr;
        FSpinEdit->LineEdit()->setToolTipDuration(-1);
    }
}

void TFrBarSpinEdit::ProgressBarMouseDown(int X) {
    FIsBarMouseDown = true;
    SuspendHints(true);
    SetBarFromX(X);
}

void TFrBarSpinEdit::ProgressBarMouseUp() {
    FIsBarMouseDown = false;
    SuspendHints(false);
}

void TFrBarSpinEdit::GaugeBarChange() {
    if (FMappingEditToBar) return; // the bars are being set from the edit
    const int tmax = FGaugeBar->Max();
    // Position 3 of 10 becomes 600 of 2000 on the value bar, from which EditFromBar works out the
    // value. With slots both bars have the same maximum, so the position carries over unchanged.
    FProgressBar->SetPosition(
        tmax == 0 ? 0 : RoundEven(static_cast<double>(FGaugeBar->Position()) / tmax * FProgressBar->Max()));
    EditFromBar();
    Notify();
}

void TFrBarSpinEdit::BarsFromEdit() {
    // Without this flag the track bar's change signal would write its rounded position back: with
    // 5 slots over 0..100, a value of 30 sits at position 1 and would turn into 25.
    FMappingEditToBar = true;
    const double v = FSpinEdit->Value(), mn = FSpinEdit->MinValue(), mx = FSpinEdit->MaxValue();
    // Equal limits would divide by zero, so both bars then go to 0.
    const double f = mx == mn ? 0.0 : (v - mn) / (mx - mn);
    FProgressBar->SetPosition(RoundEven(f * FProgressBar->Max()));
    FGaugeBar->SetPosition(RoundEven(f * FGaugeBar->Max()));
    FMappingEditToBar = false;
}

void TFrBarSpinEdit::EditFromBar() {
    if (FMappingEditToBar) return;
    const float mn = static_cast<float>(FSpinEdit->MinValue()),
                mx = static_cast<float>(FSpinEdit->MaxValue());
    const int barMax = FProgressBar->Max();
    // The bar's maximum sets how fine the result is: 2000 positions over 0..400 give steps of 0.2.
    // A single slot makes the maximum 0, and the value becomes the lower limit.
    const float f =
        barMax == 0 ? 0.0f : static_cast<float>(FProgressBar->Position()) / static_cast<float>(barMax);
    FSpinEdit->SetValue(mn + (mx - mn) * f);
}

} // namespace lw
