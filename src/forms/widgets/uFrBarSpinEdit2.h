#pragma once
// The compact twin of TFrBarSpinEdit: a track bar with a narrow spin edit beside it, no bar drag and
// no relative drag. Every write of Value, MinValue, MaxValue or ValueType raises OnValueChange
// directly (the track bar's handler runs after each), as does every applied change of the edit.
//
// Main thread only.
#include <QWidget>

#include <cstdint>

#include "uValueAccessible.h"
#include "uValueControls.h"

namespace lw {

class TFrBarSpinEdit2 : public QWidget, public TAccessibleValue {
    Q_OBJECT
public:
    explicit TFrBarSpinEdit2(QWidget* Parent = nullptr);

    TValueType ValueType() const { return FSpinEdit->ValueType(); }
    void SetValueType(TValueType T);
    float Value() const;
    void SetValue(float V);
    int IntValue() const;
    int ValueAsInt() const;
    float NormalziedValue() const; // 0 when the limits are equal
    float MinValue() const { return static_cast<float>(FSpinEdit->MinValue()); }
    float MaxValue() const { return static_cast<float>(FSpinEdit->MaxValue()); }
    void SetMinValue(float V);
    void SetMaxValue(float V);
    QColor EditColor() const { return FSpinEdit->EditColor(); }
    void SetEditColor(QColor C) { FSpinEdit->SetEditColor(C); }
    uint16_t SlotCount() const { return 0; }
    void SetSlotCount(uint16_t) {}
    QString Hint() const { return FHint; }
    void SetHint(const QString& H);
    QString Hint2() const { return FHint; }
    void SetHint2(const QString& H) { SetHint(H); }
    uint8_t Precision() const { return FPrecision; }
    void SetPrecision(uint8_t P);
    void SetOnChange(TFrameNotifyEvent E) { FOnValueChange = std::move(E); }
    void SetOnValueChange(TFrameNotifyEvent E) { FOnValueChange = std::move(E); }
    void SetOnKeyPress(TFrameKeyPressEvent E) { FOnKeyPress = std::move(E); }

    bool InputViaKey() const { return FInputViaKey; }
    TSpinEdit* SpinEdit() const { return FSpinEdit; }
    TTrackBar* GaugeBar() const { return FGaugeBar; }

    QString ValueCaption() const override { return FHint; }
    double CurrentValue() const override { return Value(); }
    double MinimumValue() const override { return MinValue(); }
    double MaximumValue() const override { return MaxValue(); }
    double StepSize() const override { return FSpinEdit->Increment(); }
    void SetValueByUser(double V) override;
    QString ValueText() const override { return FSpinEdit->FormatValue(Value()); }
    bool BeginTyping(QKeyEvent* E) override;

private:
    void SpinEditChange();
    void SpinEditUpdate();
    void GaugeBarChange();
    void BarsFromEdit();
    void Notify();

    TSpinEdit* FSpinEdit;
    TTrackBar* FGaugeBar;
    TFrameNotifyEvent FOnValueChange;
    TFrameKeyPressEvent FOnKeyPress;
    QString FHint;
    bool FInputViaKey = false;
    bool FMappingEditToBar = false;
    uint8_t FPrecision = 2;
};

} // namespace lw
