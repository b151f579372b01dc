/*
 * Keeps a clamped float value and mirrors it onto an integer track and an optional number editor.
 * SetValue stores the value and UpdateTrack gives the track its range and position; when the
 * position moves, the track's signal reaches GaugeBarChange, which writes the editor, and DoChange
 * refreshes the text and raises OnChange. The editor's own report enters through BarSpinEditChange
 * and goes back through SetValue. Flags set and restored by TFlagScope tell the handlers whether
 * to keep the stored value and whether to stay silent. Resizing decides whether the caption sits
 * beside the track or above it.
 */
#include "uFrameSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "uControlUtils.h"
#include "uFrBarSpinEdit.h"
#include "uQtTranslate.h"
#include "uShownNumber.h"

namespace lw {

namespace {
// Restores a flag on scope exit (writes nest).
struct TFlagScope {
    bool& F;
    bool Old;
    TFlagScope(bool& f, bool v) : F(f), Old(f) { F = v; }
    ~TFlagScope() { F = Old; }
};
} // namespace

TFrameSlider::TFrameSlider(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FrameSlider");
    resize(170, 32);
    // Caption, track and value side by side; in a row too narrow for that the caption goes on top.
    FColumn = new QVBoxLayout(this);
    FColumn->setContentsMargins(0, 0, 0, 0);
    FColumn->setSpacing(2);
    auto* row = new QHBoxLayout;
    FRow = row;
    FColumn->addLayout(row, 1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    FLabelCaption = new QLabel(this);
    FLabelCaption->setObjectName("Label_caption");
    FLabelCaption->setAlignment(Qt::AlignCenter);
    row->addWidget(FLabelCaption);
    FGaugeBar = new TTrackBar(this);
    FGaugeBar->setObjectName("GaugeBar");
    row->addWidget(FGaugeBar, 1);
    FBarSpinEdit = new TFrBarSpinEdit(this);
    FBarSpinEdit->setObjectName("BarSpinEdit");
    FBarSpinEdit->setFixedHeight(32);
    FBarSpinEdit->hide();
    row->addWidget(FBarSpinEdit, 1);
    FLabelValue = new QLabel(ValueText(), this);
    FLabelValue->setObjectName("Label_value");
    FLabelValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(FLabelValue);

    // The layout's track (0..100, position 50), then the scale of range 0..1 at precision 2.
    FGaugeBar->SetParams(0, 100, 50);
    UpdateTrack(true);
    FBarSpinEdit->SetMinValue(FMin);
    FBarSpinEdit->SetMaxValue(FMax);
    FrameResize();
    // Connected only after the track has its first range, so the setup above does not reach
    // GaugeBarChange.
    connect(FGaugeBar, &TTrackBar::Changed, this, &TFrameSlider::GaugeBarChange);
    FBarSpinEdit->SetOnChange([this](QObject*) { BarSpinEditChange(); });
    SetUseSpinEdit(false);
    SetUpValueFrame(this);
}

// One track position in value units: 0..1 at precision 2 gives 0.01, five slots give 0.25, and a
// track of one position gives 0.
double TFrameSlider::StepSize() const {
    int tmin = 0, tmax = 0;
    TrackRange(tmin, tmax);
    if (tmax == tmin) return 0;
    return (static_cast<double>(FMax) - FMin) / (tmax - tmin);
}

void TFrameSlider::SetValueByUser(double V) {
    SetValue(static_cast<float>(V));
}

bool TFrameSlider::BeginTyping(QKeyEvent* E) {
    return FUseSpinEdit && FBarSpinEdit->BeginTyping(E);
}

QString TFrameSlider::Caption() const {
    return FLabelCaption->text();
}

void TFrameSlider::SetCaption(const QString& C) {
    FLabelCaption->setText(C);
}

// Slots take precedence over precision: 5 slots give 0..4, while 0..1 at precision 2 gives 0..100.
void TFrameSlider::TrackRange(int& TMin, int& TMax) const {
    if (FSlots > 0) {
        TMin = 0;
        TMax = FSlots - 1;
        return;
    }
    const double scale = std::pow(10.0, FPrecision);
    TMax = RoundEven(static_cast<double>(FMax) * scale);
    TMin = RoundEven(static_cast<double>(FMin) * scale);
}

int TFrameSlider::PositionOfValue(float V) const {
    int tmin = 0, tmax = 0;
    TrackRange(tmin, tmax);
    const double width = static_cast<double>(FMax) - FMin;
    if (width == 0) return 0; // a range of zero width has no scale: the track clamps 0
    if (FSlots > 0) return RoundEven((V - static_cast<double>(FMin)) / width * (tmax - tmin));
    // No offset by FMin, as the track itself starts at the scaled minimum: in -1..1 at precision
    // 2, 0.5 gives 0.5 / 2 * 200 = 50.
    return RoundEven(V / width * (tmax - tmin));
}

float TFrameSlider::ValueOfPosition(int P) const {
    int tmin = 0, tmax = 0;
    TrackRange(tmin, tmax);
    if (tmax == tmin) return FMin;
    return FMin + static_cast<float>(P - tmin) / static_cast<float>(tmax - tmin) * (FMax - FMin);
}

// Internal makes GaugeBarChange keep FValue as it is: 0.256 at precision 2 sits on position 26 and
// stays 0.256. Without it a moved position is read back, giving 0.26. An outer internal write
// stays in force in nested calls.
void TFrameSlider::UpdateTrack(bool Internal) {
    int tmin = 0, tmax = 0;
    TrackRange(tmin, tmax);
    const TFlagScope internal(FInternallySettingValue, Internal || FInternallySettingValue);
    FGaugeBar->SetParams(tmin, tmax, PositionOfValue(FValue));
}

void TFrameSlider::SetValue(float X) {
    X = std::max(X, FMin);
    X = std::min(X, FMax);
    FValue = X;
    UpdateTrack(true);
    // Must follow UpdateTrack, whose change report writes the number into the same label.
    CheckOffText();
}

void TFrameSlider::SetValueNoOnChange(float AValue) {
    const TFlagScope quiet(FDoOnChange, false);
    SetValue(AValue);
}

float TFrameSlider::NormalizedValue() const {
    const int range = FGaugeBar->Max() - FGaugeBar->Min();
    if (range == 0) return 0;
    return static_cast<float>(FGaugeBar->Position() - FGaugeBar->Min()) / static_cast<float>(range);
}

void TFrameSlider::SetNormalizedValue(float V) {
    SetValue(FMin + (FMax - FMin) * V);
}

void TFrameSlider::SetMin(float V) {
    FMin = V;
    FValue = std::min(std::max(FValue, FMin), FMax);
    UpdateTrack(false);
    FBarSpinEdit->SetMinValue(V);
}

void TFrameSlider::SetMax(float V) {
    FMax = V;
    FValue = std::min(std::max(FValue, FMin), FMax);
    UpdateTrack(false);
    FBarSpinEdit->SetMaxValue(V);
}

void TFrameSlider::SetPrecision(int P) {
    FPrecision = std::clamp(P, 0, 9);
    UpdateTrack(false);
    // Set here as well because the position may not move: without slots, a value of 0 stays on
    // position 0 at every precision and no report comes.
    FLabelValue->setText(ValueText());
    FrameResize(); // the editor shows the same decimals at once, not only after the next resize
}

void TFrameSlider::SetPlusMinus(bool On) {
    FPlusMinus = On;
    SetMin(On ? -1 : 0);
    SetMax(1);
}

// With slots the value snaps to the nearest one: 0.3 in 0..1 with 5 slots goes to position 1 and
// is read back as 0.25. Going back to 0 slots keeps the value.
void TFrameSlider::SetSlots(uint16_t N) {
    FSlots = N;
    UpdateTrack(N == 0);
}

void TFrameSlider::SetUnitText(const QString& T) {
    FUnitText = T;
    FLabelValue->setText(ValueText());
}

void TFrameSlider::SetOffValue(int V) {
    FOffValue = V;
    CheckOffText();
}

// Steps the track, not the value, so the result lands on the grid: 0.256 at precision 2 goes from
// position 26 to 27 and becomes 0.27.
void TFrameSlider::Increment() {
    FGaugeBar->SetPosition(FGaugeBar->Position() + 1);
}

void TFrameSlider::Decrement() {
    FGaugeBar->SetPosition(FGaugeBar->Position() - 1);
}

// Overrides an earlier SetShowCaption. The value label comes back only if the editor is not
// standing in for it.
void TFrameSlider::SetJustSlider(bool On) {
    FJustSlider = On;
    FLabelCaption->setVisible(!On);
    FLabelValue->setVisible(!On && !FUseSpinEdit);
}

void TFrameSlider::SetUseSpinEdit(bool On) {
    FUseSpinEdit = On;
    FBarSpinEdit->setVisible(On);
    FLabelValue->setVisible(!FUseSpinEdit && !FJustSlider);
    FGaugeBar->setVisible(!On);
}

bool TFrameSlider::ShowCaption() const {
    // isHidden rather than isVisible, which is also false while the window has not been shown yet.
    return !FLabelCaption->isHidden();
}

void TFrameSlider::SetShowCaption(bool On) {
    FLabelCaption->setVisible(On);
}

int TFrameSlider::ValueLabelWidth() const {
    return FLabelValue->width();
}

void TFrameSlider::SetValueLabelWidth(int W) {
    FLabelValue->setFixedWidth(ScaleByDPI(W, LayoutDPI));
}

int TFrameSlider::BarWidth() const {
    return FGaugeBar->width();
}

void TFrameSlider::SetBarWidth(int W) {
    FGaugeBar->setFixedWidth(W);
}

QString TFrameSlider::ValueText() const {
    return ShownNumber(static_cast<double>(FValue), FPrecision) + FUnitText;
}

// Writing the editor can come back through BarSpinEditChange and SetValue; the loop ends once that
// value maps to the position the track already holds.
void TFrameSlider::GaugeBarChange() {
    if (!FInternallySettingValue) FValue = ValueOfPosition(FGaugeBar->Position());
    FBarSpinEdit->SetValue(FValue);
    DoChange();
}

void TFrameSlider::BarSpinEditChange() {
    SetValue(FBarSpinEdit->Value());
    // Needed besides SetValue, which reports only when the track position moves, whereas a finer
    // edit must be reported too.
    DoChange();
}

// The text and the announcement come before the flag test, so a quiet write still refreshes both.
void TFrameSlider::DoChange() {
    FLabelValue->setText(ValueText());
    AnnounceValue(this);
    if (FIgnoreChange || !FDoOnChange) return;
    if (FOnChange) FOnChange(this);
}

void TFrameSlider::CheckOffText() {
    if (IsOff()) FLabelValue->setText(Tr("Off"));
}

void TFrameSlider::FrameResize() {
    // Changing the editor's format may make it report a change; OnChange must not be raised for
    // that.
    const TFlagScope ignore(FIgnoreChange, true);
    FBarSpinEdit->SetPrecision(static_cast<uint8_t>(FPrecision));
    FBarSpinEdit->SetValueType(FPrecision > 0 ? TValueType::scvtFloat : TValueType::scvtInteger);
}

// Uses size hints, not current geometry, so the result is the same stacked or not and the layout
// does not flip back and forth. Caption 60 and value 30 wide give 80 + 64 + 34 = 178.
int TFrameSlider::SideBySideWidth() const {
    const int spacing = FRow->spacing();
    int w = MinTrackWidth;
    if (!FLabelCaption->isHidden()) w += FLabelCaption->sizeHint().width() + spacing;
    if (!FLabelValue->isHidden())
        w += std::max(FLabelValue->minimumWidth(), FLabelValue->sizeHint().width()) + spacing;
    return w;
}

// Has to stay below SideBySideWidth where a caption is shown, or a layout would not let the row
// get narrow enough to stack.
QSize TFrameSlider::minimumSizeHint() const {
    // Stacked, the row needs the wider of the caption and the track with its value.
    QSize s = QWidget::minimumSizeHint();
    int w = MinTrackWidth;
    if (!FLabelValue->isHidden())
        w += std::max(FLabelValue->minimumWidth(), FLabelValue->sizeHint().width()) + FRow->spacing();
    if (!FLabelCaption->isHidden()) w = std::max(w, FLabelCaption->sizeHint().width());
    s.setWidth(w);
    return s;
}

// The height set here causes another resize event, which ends at the equality test. The row height
// is saved before it grows, so that unstacking can restore it; after the first switch the frame's
// height is fixed.
void TFrameSlider::SetStacked(bool On) {
    if (On == FStacked) return;
    FStacked = On;
    if (On) {
        FRowHeight = height();
        FRow->removeWidget(FLabelCaption);
        FColumn->insertWidget(0, FLabelCaption);
        FLabelCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setFixedHeight(FRowHeight + FColumn->spacing() + FLabelCaption->sizeHint().height());
    } else {
        FColumn->removeWidget(FLabelCaption);
        FRow->insertWidget(0, FLabelCaption);
        FLabelCaption->setAlignment(Qt::AlignCenter);
        setFixedHeight(FRowHeight);
    }
}

void TFrameSlider::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    // A caption that leaves the track too short goes on top of it.
    SetStacked(!FLabelCaption->isHidden() && width() < SideBySideWidth());
    FrameResize();
}

} // namespace lw
