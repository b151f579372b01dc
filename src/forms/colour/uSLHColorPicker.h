#pragma once
// The hue-and-square picker of the quick colour picker: a saturation/brightness square filling the
// control, with a vertical hue strip (20 pixels at 96 DPI, rectangle marker, new arrow style) along
// its right edge. Moving the strip gives the square its hue; either part's change raises OnChange
// once. The square's hint reads "S: %hslS L: %l\rHex: %hex", the strip's "Hue: %h"; the strip shows
// the hand cursor.
//
// Colours are TColor ($00BBGGRR). Main thread only.
#include <QWidget>

#include <functional>

#include "uUtilsColor.h"

class QMouseEvent;

namespace lw {

class TSLColorPicker;
class THColorPicker;

class TSLHColorPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHueStripWidth = 20;

    explicit TSLHColorPicker(QWidget* Parent = nullptr);

    TColor SelectedColor() const;
    // Silent: raises no OnChange.
    void SetSelectedColor(TColor C);
    int Hue() const;
    // The colour of the square under the mouse cursor; clNone when the cursor is not over it.
    TColor GetColorUnderCursor() const;
    // The mouse cursor lies over the square.
    bool CursorOnSquare() const;

    TSLColorPicker* SLPicker() const { return FSL; }
    THColorPicker* HPicker() const { return FHue; }

    std::function<void(QObject*)> OnChange;
    // Presses and releases on the square (the strip keeps its own).
    std::function<void(QObject*, QMouseEvent*)> OnMouseDown, OnMouseUp;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void Layout();
    TSLColorPicker* FSL;
    THColorPicker* FHue;
    bool FSyncing = false;
};

} // namespace lw
