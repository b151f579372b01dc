#pragma once
// A slider between two pictures that show what its low and high ends mean. Clicking the left picture
// steps the value down, the right one up; the editor's hint tells the setting's name and value.
//
// Main thread only.
#include <QImage>
#include <QWidget>

#include <cstdint>

#include "uValueAccessible.h"
#include "uValueControls.h"

class QEvent;

namespace lw {

class TFrBarSpinEdit;

// A picture scaled into the control (aspect kept, centred, linear filtering) with a master alpha.
class TImage32 : public QWidget {
    Q_OBJECT
public:
    explicit TImage32(QWidget* Parent = nullptr);
    QImage Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& B);
    int MasterAlpha() const { return FMasterAlpha; }
    void SetMasterAlpha(int A);
signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* E) override;

private:
    QImage FBitmap;
    int FMasterAlpha = 255;
};

class TFrameImageSlider : public QWidget, public TAccessibleValue {
    Q_OBJECT
public:
    explicit TFrameImageSlider(QWidget* Parent = nullptr);

    QString CustomHint() const { return FCustomHint; }
    void SetCustomHint(const QString& H);
    float Value() const;
    void SetValue(float V);
    // The setting's name (the hint of the frame).
    QString Hint() const { return FHint; }
    void SetHint(const QString& H);
    QString HintLong() const { return FHintLong; }
    void SetHintLong(const QString& H);
    QString HintBitmap0() const { return FHintBitmap0; }
    void SetHintBitmap0(const QString& H);
    QString HintBitmap1() const { return FHintBitmap1; }
    void SetHintBitmap1(const QString& H);
    QImage Bitmap0() const;
    void SetBitmap0(const QImage& B);
    QImage Bitmap1() const;
    void SetBitmap1(const QImage& B);
    uint16_t Slots() const;
    void SetSlots(uint16_t N);
    bool PlusMinus() const { return FPlusMinus; }
    void SetPlusMinus(bool On) { FPlusMinus = On; }
    bool UseSpinEdit() const { return FUseSpinEdit; }
    void SetUseSpinEdit(bool On);
    float MaxValue() const;
    float MinValue() const;
    void SetMaxValue(float V);
    void SetMinValue(float V);
    void SetOnChange(TFrameNotifyEvent E) { FOnChange = std::move(E); }

    void Increment();
    void Decrement();
    void IncrementStep(double CustomIncrement);
    void DecrementStep(double CustomIncrement);
    QString GetDerivedHint() const { return FDerivedHint; }
    // The hint the editor shows now.
    QString EditorHint() const;

    QString ValueCaption() const override { return FHint; }
    double CurrentValue() const override { return Value(); }
    double MinimumValue() const override { return MinValue(); }
    double MaximumValue() const override { return MaxValue(); }
    double StepSize() const override;
    void SetValueByUser(double V) override;
    QString ValueText() const override;
    bool BeginTyping(QKeyEvent* E) override;

    TFrBarSpinEdit* BarSpinEdit() const { return FBarSpinEdit; }
    TImage32* Image321() const { return FImage321; }
    TImage32* Image322() const { return FImage322; }

protected:
    void changeEvent(QEvent* E) override;

private:
    void UpdateHint();
    void DoChange();

    TImage32* FImage321;
    TFrBarSpinEdit* FBarSpinEdit;
    TImage32* FImage322;
    QString FHint;
    TFrameNotifyEvent FOnChange;
    QString FHintBitmap0;
    QString FHintBitmap1;
    QString FCustomHint;
    QString FDerivedHint;
    bool FPlusMinus = false;
    QString FHintLong;
    bool FUseSpinEdit = false;
};

} // namespace lw
