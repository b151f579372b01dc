#pragma once
// The per-layer pieces of the layers panel: TUILayerCtrl (a vertical alpha track bar 0..20 and a
// mono-colour button), TLayerThumbUI (the layer's state in the layer list: mouse over, shown,
// highlighted), TUILayerCtrl2 (one layer's pair of both) and TUILayerCtrlList (the owning list,
// index = layer index). The dialog that edits one layer's name, opacity and visibility is
// TDialogLayerProperties.
//
// Main thread only.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uSCFormBase.h"
#include "uSwatchButton.h"

class QCheckBox;
class QLineEdit;
class QSlider;

namespace lw {

class TFrBarSpinEdit2;

using TSliderChangeEvent = std::function<void(float NewValue, int LayerID)>;

class TUILayerCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int AlphaSteps = 20;
    static constexpr TColor DefaultColor = 7369076; // a grey

    explicit TUILayerCtrl(QWidget* Parent = nullptr);

    int LayerID() const { return FLayerID; }
    void SetLayerID(int ID);
    // Track-bar value / 20; writing rounds to the nearest step and reports only a change.
    float Alpha() const;
    void SetAlpha(float A);
    bool UseColorButton() const;
    // Showing the colour button announces the current colour at once.
    void SetUseColorButton(bool On);
    TColor SelectedColor() const;
    void SetSelectedColor(TColor C); // sets the button and announces
    void SwapAlpha(TUILayerCtrl& Partner);
    // Exchanges the colours; the partner announces its new colour first, then this control.
    void SwapLayerColor(TUILayerCtrl& Partner);
    void Swap(TUILayerCtrl& Partner);
    void DoOnColorButtonChange();
    void UpdateTranslation();

    QSlider* GaugeBar_Layer_Alpha() const { return FGauge; }
    TSwatchButton* ColorButton() const { return FColorButton; }

    TSliderChangeEvent OnAlphaSliderChange;
    TColorChangeEvent OnColorButtonChange;

private:
    void GaugeChange();
    QSlider* FGauge;
    TSwatchButton* FColorButton;
    int FLayerID = 0;
    bool FShowColorButton = false;
};

// The layer's state in the layer list.
struct TLayerThumbUI {
    bool LayerOnRect = false;
    bool LayerThumbVisible = true;
    bool HighlightLayers = false;
};

class TUILayerCtrl2 {
public:
    TUILayerCtrl2();
    TLayerThumbUI Thumb;
    std::unique_ptr<TUILayerCtrl> VCL;
    int LayerID() const { return VCL->LayerID(); }
    void SetLayerID(int ID) { VCL->SetLayerID(ID); }
    TColor SelectedColor() const { return VCL->SelectedColor(); }
    void SetSelectedColor(TColor C) { VCL->SetSelectedColor(C); }
};

// Owns its items; an index outside the list raises std::out_of_range.
class TUILayerCtrlList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TUILayerCtrl2& operator[](int i) const;
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    TUILayerCtrl2& Add();
    void Delete(int i);
    void Clear() { FItems.clear(); }
    void SwapAlpha(int i0, int i1);
    void SwapLayerColor(int i0, int i1);

private:
    std::vector<std::unique_ptr<TUILayerCtrl2>> FItems;
};

struct TLayerProperties {
    std::string Name;
    float Opacity = 1.0f;
    bool Visible = true;
};

// A layer's name with line breaks and control characters removed (an artwork's layer list is an
// INI file, one line a value).
std::string CleanLayerName(const std::string& Name);

class TDialogLayerProperties : public TSCFormBase {
    Q_OBJECT
public:
    explicit TDialogLayerProperties(QWidget* Owner = nullptr);
    void AssignLayerProperties(const TLayerProperties& P, int Index, bool IsEditingName);
    TLayerProperties GetLayerProperties() const;
    int CurrentActiveLayer() const { return FCurrentActiveLayer; }

    // The live edits: the opacity editor's value, the "Visible" box (layer index, value).
    std::function<void(float Opacity)> OnOpacityChange;
    std::function<void(int Layer, bool Visible)> OnVisibleChange;

    QLineEdit* Edit_LayerName() const { return FName; }
    TFrBarSpinEdit2* FrBarSpinEdit2_LayerOpacity() const { return FOpacity; }
    QCheckBox* CheckBox_LayerVisible() const { return FVisible; }

protected:
    void showEvent(QShowEvent* E) override;

private:
    QLineEdit* FName;
    TFrBarSpinEdit2* FOpacity;
    QCheckBox* FVisible;
    int FCurrentActiveLayer = 0;
    bool FIsEditingName = false;
    bool FAssigning = false;
};

} // namespace lw
