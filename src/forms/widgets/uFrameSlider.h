#pragma once
// The labelled slider: caption, track bar and value text ("%1.*f%s" with a unit), or an embedded
// TFrBarSpinEdit in place of track and text. A float range with a number of decimals (or a number of
// slots) is mapped onto the track's integer positions.
//
// Which writes raise OnChange: a user move of the track, Increment and Decrement when the position
// moves; Value when the new value moves the track position (a write that leaves the position changes
// the value but neither the text nor the event); Min, Max, Precision and Slots when the position
// moves as a result (the value is then re-read from the track); the editor's report always;
// SetValueNoOnChange never, nested reports included. One move may raise OnChange twice (the track's
// handler writes the editor, whose report comes back); handlers read Value and are idempotent.
//
// Main thread only.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <limits>

#include "uValueAccessible.h"
#include "uValueControls.h"

class QLabel;
class QEvent;
class QHBoxLayout;
class QVBoxLayout;

namespace lw {

class TFrBarSpinEdit;

using TOnGetHint = std::function<void(float aValue)>;

class TFrameSlider : public QWidget, public TAccessibleValue {
    Q_OBJECT
public:
    explicit TFrameSlider(QWidget* Parent = nullptr);

    void SetOnChange(TFrameNotifyEvent E) { FOnChange = std::move(E); }
    QString Caption() const;
    void SetCaption(const QString& C);
    int Precision() const { return FPrecision; }
    void SetPrecision(int P);
    float Max() const { return FMax; }
    float Min() const { return FMin; }
    void SetMax(float V);
    void SetMin(float V);
    float Range() const { return FMax - FMin; }
    float Value() const { return FValue; }
    void SetValue(float X);
    void SetValueNoOnChange(float AValue);
    int IntValue() const { return RoundEven(FValue); }
    int BarWidth() const;
    void SetBarWidth(int W);
    bool JustSlider() const { return FJustSlider; }
    void SetJustSlider(bool On);
    int OffValue() const { return FOffValue; }
    void SetOffValue(int V);
    QString UnitText() const { return FUnitText; }
    void SetUnitText(const QString& T);
    // (position - track minimum) / (track maximum - track minimum); 0 for a track of one position.
    float NormalizedValue() const;
    void SetNormalizedValue(float V);
    uint16_t Slots() const { return FSlots; }
    void SetSlots(uint16_t N);
    bool PlusMinus() const { return FPlusMinus; }
    void SetPlusMinus(bool On);
    int SliderWidth() const { return BarWidth(); }
    void SetSliderWidth(int) {}
    bool ShowCaption() const;
    void SetShowCaption(bool On);
    int ValueLabelWidth() const;
    void SetValueLabelWidth(int W);
    bool UseSpinEdit() const { return FUseSpinEdit; }
    void SetUseSpinEdit(bool On);
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float S) { FDPIScale = S; }
    void SetOnGetHint(TOnGetHint E) { FOnGetHint = std::move(E); }
    bool IsOff() const { return IntValue() == FOffValue; }
    void Increment();
    void Decrement();

    // The value a track position stands for, and the position of a value, on the current scale.
    float ValueOfPosition(int P) const;
    int PositionOfValue(float V) const;
    QString ValueText() const override;

    QString ValueCaption() const override { return Caption(); }
    double CurrentValue() const override { return FValue; }
    double MinimumValue() const override { return FMin; }
    double MaximumValue() const override { return FMax; }
    double StepSize() const override;
    void SetValueByUser(double V) override;
    bool BeginTyping(QKeyEvent* E) override;
    TTrackBar* GaugeBar() const { return FGaugeBar; }
    TFrBarSpinEdit* BarSpinEdit() const { return FBarSpinEdit; }
    QLabel* ValueLabel() const { return FLabelValue; }
    QLabel* CaptionLabel() const { return FLabelCaption; }

    // The shortest track a row shows; a narrower row puts its caption on top.
    static constexpr int MinTrackWidth = 80;
    bool Stacked() const { return FStacked; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* E) override;

private:
    void UpdateTrack(bool Internal); // range and position of the track for FValue
    void GaugeBarChange();
    void BarSpinEditChange();
    void DoChange();
    void CheckOffText();
    void FrameResize();
    void TrackRange(int& TMin, int& TMax) const;
    int SideBySideWidth() const;
    void SetStacked(bool On);

    QVBoxLayout* FColumn;
    QHBoxLayout* FRow;
    bool FStacked = false;
    int FRowHeight = 32;
    QLabel* FLabelCaption;
    TTrackBar* FGaugeBar;
    QLabel* FLabelValue;
    TFrBarSpinEdit* FBarSpinEdit;
    float FValue = 0;
    float FMin = 0;
    float FMax = 1;
    int FPrecision = 2;
    uint16_t FSlots = 0;
    int FOffValue = std::numeric_limits<int32_t>::max();
    QString FUnitText;
    bool FPlusMinus = false;
    bool FJustSlider = false;
    bool FUseSpinEdit = false;
    float FDPIScale = 1;
    bool FDoOnChange = true;
    bool FInternallySettingValue = false;
    bool FIgnoreChange = false;
    TFrameNotifyEvent FOnChange;
    TOnGetHint FOnGetHint;
};

} // namespace lw
