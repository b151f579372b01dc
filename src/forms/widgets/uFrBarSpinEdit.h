#pragma once
// The value editor of the numeric settings: a spin edit with a bar under it (drag on the bar sets the
// value, a horizontal drag on the edit text moves it relatively), or in slider mode a track bar alone.
// The value is a 32-bit float whose reading is rounded to the frame's precision.
//
// Change notice: OnValueChange means "the value may have changed". It is raised by every bar drag
// step, relative drag step and track-bar move, and by SpinEditUpdate: Enter, a click in the edit, the
// mouse leaving the edit, and every change of the edit's shown text while not in key-input mode
// (so a write of Value raises it exactly when the shown text changes). While the user types
// (key-input mode) the edit holds each parsed number but the bars and the notice wait for Enter, a
// click or the mouse leaving; moving the focus away ends the mode without either.
//
// Main thread only.
#include <QWidget>

#include <cstdint>

#include "uValueAccessible.h"
#include "uValueControls.h"

class QEvent;

namespace lw {

class TFrBarSpinEdit : public QWidget, public TAccessibleValue {
    Q_OBJECT
public:
    explicit TFrBarSpinEdit(QWidget* Parent = nullptr);
    ~TFrBarSpinEdit() override;

    TValueType ValueType() const { return FSpinEdit->ValueType(); }
    void SetValueType(TValueType T);
    // The edit's value as a 32-bit float, rounded to Precision 2 or 1 (halves to even); any other
    // precision returns it unrounded.
    float Value() const;
    void SetValue(float V);
    int IntValue() const;
    int ValueAsInt() const;
    // (Value - MinValue) / |MaxValue - MinValue|; 0 when the limits are equal.
    float NormalziedValue() const;
    float MinValue() const { return static_cast<float>(FSpinEdit->MinValue()); }
    float MaxValue() const { return static_cast<float>(FSpinEdit->MaxValue()); }
    void SetMinValue(float V);
    void SetMaxValue(float V);
    QColor EditColor() const { return FSpinEdit->EditColor(); }
    void SetEditColor(QColor C) { FSpinEdit->SetEditColor(C); }
    uint16_t SlotCount() const { return FSlotCount; }
    void SetSlotCount(uint16_t N);
    bool SliderMode() const { return !FGaugeBar->isHidden(); }
    void SetSliderMode(bool On);
    QString Hint() const { return FHint; }
    void SetHint(const QString& H);
    QString Hint2() const { return FHint; }
    void SetHint2(const QString& H) { SetHint(H); }
    uint8_t Precision() const { return FPrecision; }
    void SetPrecision(uint8_t P);
    // One event slot under two names: assigning either replaces the handler of both.
    void SetOnChange(TFrameNotifyEvent E) { FOnValueChange = std::move(E); }
    void SetOnValueChange(TFrameNotifyEvent E) { FOnValueChange = std::move(E); }
    void SetOnKeyPress(TFrameKeyPressEvent E) { FOnKeyPress = std::move(E); }

    bool InputViaKey() const { return FInputViaKey; }
    bool IsBarMouseDown() const { return FIsBarMouseDown; }
    TSpinEdit* SpinEdit() const { return FSpinEdit; }
    TTrackBar* GaugeBar() const { return FGaugeBar; }
    TValueBar* ProgressBar() const { return FProgressBar; }

    // The track bar's maximum for the current slot count and mode.
    int TrackMaximum() const;

    QString ValueCaption() const override { return FHint; }
    double CurrentValue() const override { return Value(); }
    double MinimumValue() const override { return MinValue(); }
    double MaximumValue() const override { return MaxValue(); }
    double StepSize() const override;
    void SetValueByUser(double V) override;
    QString ValueText() const override;
    bool BeginTyping(QKeyEvent* E) override;

protected:
    void changeEvent(QEvent* E) override;

private:
    void SpinEditChange();
    void SpinEditUpdate();
    void SpinEditKeyPress(int Key);
    void SpinEditMouseDown(int X);
    void SpinEditMouseMove(int X);
    void ProgressBarMouseDown(int X);
    void ProgressBarMouseUp();
    void GaugeBarChange();
    void BarsFromEdit();
    void EditFromBar();
    void ApplyIncrementRule();
    void ShowSliderLayout(bool On);
    void SetBarFromX(int X);
    void SuspendHints(bool Suspend);
    void Notify();

    TSpinEdit* FSpinEdit;
    TTrackBar* FGaugeBar;
    TValueBar* FProgressBar;
    bool FIsBarMouseDown = false;
    bool FIsSpinEditMouseDown = false;
    int FStartXpos = 0;
    int FStartValue = 0;
    TFrameNotifyEvent FOnValueChange;
    uint16_t FSlotCount = 0;
    TFrameKeyPressEvent FOnKeyPress;
    bool FSliderMode = false;
    QString FHint;
    bool FInputViaKey = false;
    bool FMappingEditToBar = false;
    uint8_t FPrecision = 2;
    QObject* FHintBlocker = nullptr;
};

// Value rounded as the editors read it: Precision 2 -> hundredths, 1 -> tenths (32-bit float, halves
// to even), otherwise unchanged.
float RoundToPrecision(float V, int Precision);

} // namespace lw
