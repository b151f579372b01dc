/*
 * Shows one number in a spin edit and on a track bar beside it. The spin edit holds the value and
 * both limits; BarsFromEdit derives the track position from them, and GaugeBarChange turns a move
 * of the track back into a value. The setters for value, limits and type write the spin edit first
 * and then remap the track, which also raises the change callback. Once a key goes down,
 * FInputViaKey holds changes back until an event such as Enter or leaving the edit applies them.
 */
#include "uFrBarSpinEdit2.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

#include "uFrBarSpinEdit.h"

namespace lw {

TFrBarSpinEdit2::TFrBarSpinEdit2(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FrBarSpinEdit2");
    resize(170, 32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    FGaugeBar = new TTrackBar(this);
    FGaugeBar->setObjectName("GaugeBar");
    FGaugeBar->SetParams(0, 400, 400);
    row->addWidget(FGaugeBar, 1);
    FSpinEdit = new TSpinEdit(this);
    FSpinEdit->setObjectName("SpinEdit");
    FSpinEdit->setFixedWidth(52);
    FSpinEdit->SetMinValue(0);
    FSpinEdit->SetMaxValue(1);
    FSpinEdit->SetValue(1);
    row->addWidget(FSpinEdit);

    connect(FSpinEdit, &TSpinEdit::Changed, this, &TFrBarSpinEdit2::SpinEditChange);
    connect(FSpinEdit, &TSpinEdit::KeyDown, this, [this](int) { FInputViaKey = true; });
    connect(FSpinEdit, &TSpinEdit::KeyPressed, this, [this](int Key) {
        if (Key == 13) SpinEditUpdate();
        if (FOnKeyPress) FOnKeyPress(FSpinEdit, Key);
    });
    // Leaving the edit after typing applies the number typed, as Enter does: the field never shows
    // a value that is not in effect (a keyboard user leaves it with Tab).
    connect(FSpinEdit, &TSpinEdit::Exited, this, [this] {
        // The flag is cleared before the update, so callbacks already see InputViaKey() as false.
        const bool typed = FInputViaKey;
        FInputViaKey = false;
        if (typed) SpinEditUpdate();
    });
    connect(FSpinEdit, &TSpinEdit::Clicked, this, [this] {
        FInputViaKey = false;
        SpinEditUpdate();
    });
    connect(FSpinEdit, &TSpinEdit::MouseLeft, this, &TFrBarSpinEdit2::SpinEditUpdate);
    connect(FGaugeBar, &TTrackBar::Changed, this, &TFrBarSpinEdit2::GaugeBarChange);

    SetPrecision(2);
    // SetPrecision derives a step only when the number of decimals changes, so the starting step
    // is set here in either case.
    FSpinEdit->SetIncrement(0.01);
    SetUpValueFrame(this);
}

void TFrBarSpinEdit2::SetValueByUser(double V) {
    // With the flag still set, SpinEditChange would hold back a change signalled by the write.
    FInputViaKey = false;
    SetValue(static_cast<float>(V));
}

bool TFrBarSpinEdit2::BeginTyping(QKeyEvent* E) {
    if (E->text().isEmpty() || !E->text().at(0).isPrint()) return false;
    FSpinEdit->LineEdit()->setFocus(Qt::OtherFocusReason);
    // With the old number selected, the forwarded key replaces it instead of being inserted into
    // it.
    FSpinEdit->LineEdit()->selectAll();
    QKeyEvent copy(E->type(), E->key(), E->modifiers(), E->text());
    QCoreApplication::sendEvent(FSpinEdit->LineEdit(), &copy);
    return true;
}

float TFrBarSpinEdit2::Value() const {
    return RoundToPrecision(static_cast<float>(FSpinEdit->Value()), FPrecision);
}

int TFrBarSpinEdit2::IntValue() const {
    // Rounds twice, to the precision and then to a whole number: 3.46 at precision 1 becomes 3.5
    // and then 4, where ValueAsInt goes straight to 3.
    return RoundEven(Value());
}

int TFrBarSpinEdit2::ValueAsInt() const {
    return RoundEven(FSpinEdit->Value());
}

float TFrBarSpinEdit2::NormalziedValue() const {
    const float range = std::fabs(MaxValue() - MinValue());
    if (range == 0) return 0;
    return (Value() - MinValue()) / range;
}

void TFrBarSpinEdit2::SetValue(float V) {
    FSpinEdit->SetValue(V);
    BarsFromEdit();
}

void TFrBarSpinEdit2::SetMinValue(float V) {
    FSpinEdit->SetMinValue(V);
    BarsFromEdit();
}

void TFrBarSpinEdit2::SetMaxValue(float V) {
    FSpinEdit->SetMaxValue(V);
    BarsFromEdit();
}

void TFrBarSpinEdit2::SetValueType(TValueType T) {
    FSpinEdit->SetValueType(T);
    FSpinEdit->SetIncrement(T == TValueType::scvtInteger ? 1 : 0.01);
    BarsFromEdit();
}

void TFrBarSpinEdit2::SetPrecision(uint8_t P) {
    FPrecision = P;
    // The step becomes one unit of the last decimal, 0.001 for three; an unchanged count keeps a
    // step set elsewhere.
    if (FSpinEdit->Decimals() != P) {
        FSpinEdit->SetIncrement(std::pow(10.0, -static_cast<double>(P)));
        FSpinEdit->SetDecimals(P);
    }
}

void TFrBarSpinEdit2::SetHint(const QString& H) {
    FHint = H;
    FSpinEdit->LineEdit()->setToolTip(H);
    FGaugeBar->setToolTip(H);
}

void TFrBarSpinEdit2::Notify() {
    AnnounceValue(this);
    if (FOnValueChange) FOnValueChange(this);
}

void TFrBarSpinEdit2::SpinEditChange() {
    if (!FInputViaKey) SpinEditUpdate();
}

void TFrBarSpinEdit2::SpinEditUpdate() {
    BarsFromEdit();
    Notify();
}

void TFrBarSpinEdit2::BarsFromEdit() {
    FMappingEditToBar = true;
    const double v = FSpinEdit->Value(), mn = FSpinEdit->MinValue(), mx = FSpinEdit->MaxValue();
    const double f = mx == mn ? 0.0 : (v - mn) / (mx - mn);
    {
        // GaugeBarChange is called by hand below, so the track's own signal is silenced to keep it
        // from running twice.
        const QSignalBlocker quiet(FGaugeBar);
        FGaugeBar->SetPosition(RoundEven(f * FGaugeBar->Max()));
    }
    GaugeBarChange(); // the track's handler runs after every mapping, moved or not
    FMappingEditToBar = false;
}

void TFrBarSpinEdit2::GaugeBarChange() {
    // During a mapping the track must not be written back to the spin edit: with limits 0 to 1 and
    // a track Max of 400, 0.333 lands on position 133, which would return as 0.3325.
    if (!FMappingEditToBar) {
        const float mn = static_cast<float>(FSpinEdit->MinValue()),
                    mx = static_cast<float>(FSpinEdit->MaxValue());
        const int tmax = FGaugeBar->Max();
        const float f =
            tmax == 0 ? 0.0f : static_cast<float>(FGaugeBar->Position()) / static_cast<float>(tmax);
        FSpinEdit->SetValue(mn + (mx - mn) * f);
    }
    Notify();
}

} // namespace lw
