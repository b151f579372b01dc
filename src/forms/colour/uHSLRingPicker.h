#pragma once
// A hue ring around a saturation/brightness square, kept in step and presented as one control with
// one selected colour and one change event. The square sits centred in the ring's inner circle
// (120 x 120 at (63, 63) in a 245 x 245 control). A hue change on the ring raises OnChange twice:
// first with the new colour through the square, then from the ring.
//
// Mouse events of the ring (left presses and drags on the ring only) and of the square (every
// button) reach OnMouseDown / OnMouseMove / OnMouseUp with the sub-control's own coordinates.
//
// Colours are TColor ($00BBGGRR). Main thread only.
#include <QWidget>

#include <functional>

#include "uUtilsColor.h"

namespace lw {

class THRingPicker;
class TSLColorPicker;

class THSLRingPicker : public QWidget {
    Q_OBJECT
public:
    explicit THSLRingPicker(QWidget* Parent = nullptr);

    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor C);
    QString RingPickerHintFormat() const { return FRingHint; }
    void SetRingPickerHintFormat(const QString& F);
    QString SLPickerHintFormat() const { return FSLHint; }
    void SetSLPickerHintFormat(const QString& F);
    void SetRingPickerCursor(Qt::CursorShape C);
    void SetSLPickerCursor(const QCursor& C);
    bool RYBMode() const { return FRYBMode; }
    void SetRYBMode(bool V);

    int HValue() const { return FHValue; }
    void SetHValue(int V);
    int SValue() const { return FSValue; }
    void SetSValue(int V);
    int LValue() const { return FLValue; }
    void SetLValue(int V);
    int RValue() const { return FRValue; }
    void SetRValue(int V);
    int GValue() const { return FGValue; }
    void SetGValue(int V);
    int BValue() const { return FBValue; }
    void SetBValue(int V);
    bool Manual() const;

    TColor ColorUnderCursor() const;
    TColor GetColorUnderCursor() const { return ColorUnderCursor(); }
    QString GetHexColorUnderCursor() const;
    QString GetSelectedHexColor() const;
    // The screen pointer lies on the square (its whole client rectangle).
    bool CursorOnSLPicker() const;
    void UpdateRendering();

    THRingPicker* RingPicker() const { return FRingPicker; }
    TSLColorPicker* SLPicker() const { return FSLPicker; }

    std::function<void(QObject*)> OnChange;
    // Sender is this control; the event's coordinates are the sub-control's.
    std::function<void(QObject*, QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent*) override;

private:
    void DoLayout();
    void RingChange();
    void SLChange();
    void Report();

    THRingPicker* FRingPicker = nullptr;
    TSLColorPicker* FSLPicker = nullptr;
    TColor FSelectedColor = 0x0000FF;
    int FHValue = 0, FSValue = 255, FLValue = 255;
    int FRValue = 255, FGValue = 0, FBValue = 0;
    QString FRingHint, FSLHint;
    bool FRYBMode = false;
};

} // namespace lw
