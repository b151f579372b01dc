#pragma once
// A small frame for choosing one colour numerically: seven slider pickers (luminance, hue, value,
// saturation, green, red, blue), six spin edits (R, G, B, H, S, V) and a six-digit hex entry, all
// kept in step. The host sets the colour through SetSelectedColor and learns of the user's changes
// through OnChanged. The luminance and value sliders keep the colour's hue and saturation, so they
// pass through black or white without losing them.
//
// Colours are TColor ($00BBGGRR). Main thread only.
#include <QWidget>

#include <functional>

#include "uUtilsColor.h"

class QLineEdit;

namespace lw {

class TSpinEdit;
class TLColorPicker;
class THColorPicker;
class TVColorPicker;
class TSColorPicker;
class TRColorPicker;
class TGColorPicker;
class TBColorPicker;

class TFrRGBSelector : public QWidget {
    Q_OBJECT
public:
    explicit TFrRGBSelector(QWidget* Parent = nullptr);

    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor C) { UpdateColor(C, false, false); }
    bool AlwaysUpdate() const { return FAlwaysUpdate; }
    void SetAlwaysUpdate(bool V) { FAlwaysUpdate = V; }
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float S) { FDPIScale = S; }
    // Brings the controls in step with the selected colour (also while hidden).
    void UpdateControls(bool KeepHue = false, bool KeepSat = false);

    std::function<void(QObject*)> OnChanged;

    TLColorPicker* LColorPicker = nullptr;
    THColorPicker* HColorPicker = nullptr;
    TVColorPicker* VColorPicker = nullptr;
    TSColorPicker* SColorPicker = nullptr;
    TGColorPicker* GColorPicker = nullptr;
    TRColorPicker* RColorPicker = nullptr;
    TBColorPicker* BColorPicker = nullptr;
    TSpinEdit* SpinEditRed = nullptr;
    TSpinEdit* SpinEditGreen = nullptr;
    TSpinEdit* SpinEditBlue = nullptr;
    TSpinEdit* SpinEditHue = nullptr;
    TSpinEdit* SpinEditSat = nullptr;
    TSpinEdit* SpinEditVal = nullptr;
    QLineEdit* EditColorInHTMLHex = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void UpdateColor(TColor Color, bool KeepHue, bool KeepSat);
    void HexChanged(const QString& Text);

    TColor FSelectedColor = 0;
    bool FSelfUpdating = false;
    float FDPIScale = 1.0f;
    bool FHexEditing = false;
    bool FAlwaysUpdate = false;
    // The handlers are detached while the controls are brought in step.
    bool FDetached = false;
};

} // namespace lw
