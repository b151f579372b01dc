#pragma once
// The marbling palette editor: one colour palette as a gradient of nodes (the gradient editor, a
// hue slider and a saturation/brightness square for the selected node's colour), the named palette
// presets of the "Palette" kind with a thumbnail each, and the "Palette Scale" slider the marbling
// render reads. Every change of the gradient is written into the target texture as a 32 x 1 colour
// look-up strip (the ramp image stretched without filtering) and raises OnPaletteEdited.
//
// A preset holds the gradient under the shared gradient keys (uGradientStorage.h) and the scale as
// the slider's stored property; the preset manager renames every key. Main thread only: the texture
// write needs the program's GL context, which MakeTargetCurrent makes current.
#include <QIcon>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "uGradientRamp.h"
#include "uProfileManager.h"
#include "uSettingDefs.h"

namespace lw {

class TFrameProfileManager;
class TFrameSlider;
class TFrGradientEditSet;
class TGLTexture;
class TGradientEditor;
class THColorPicker;
class TSLColorPicker;
class TSettingsModel;

// The frame's presets: the gradient's keys and the scale's stored property, both ways.
class TPaletteStorage : public TProfileStorage {
public:
    explicit TPaletteStorage(TFrGradientEditSet& Owner) : FOwner(Owner) {}
    std::vector<std::pair<std::string, std::string>> SaveValues() const override;
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) override;
    // The scale's key in a preset.
    static std::string ScaleKey();

private:
    TFrGradientEditSet& FOwner;
};

class TFrGradientEditSet : public QWidget {
    Q_OBJECT
public:
    // Model: the settings model holding FrameSlider_SuminagashiLUTScale.
    explicit TFrGradientEditSet(TSettingsModel& Model, QWidget* Parent = nullptr);
    ~TFrGradientEditSet() override;

    // The "Palette" presets (before Init; the sets' Init has named their file). Builds the preset bar.
    void SetPresets(TProfileManager& Presets);
    TProfileManager* Presets() const { return FPresets; }
    // The thumbnail list, the DPI scale, the preset bar bound to the storage and every preset read
    // (RestorePresetItem for each), the last used one selected. Without presets only the scale.
    void Init(float aDPIScale);
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float Scale);
    void SetOnPaletteEdited(std::function<void()> E) { FOnPaletteEdited = std::move(E); }
    // The palette into TargetTexture (nothing without one).
    void ApplyColorPalette();
    // Frees the thumbnails; a pending change goes into the current preset.
    void Finalize();
    // The presets are read and written by the preset bar.
    void LoadPresets() {}
    void SavePresets() {}
    // The frame, the preset bar, the editor, both pickers and the slider.
    void SetEnabled(bool On);

    void UpdatePresetThumbnail(int Index);
    void RefreshCurrentThumbnail();
    void RestorePresetItem(int Index);
    void EnsureDefaultPreset();
    void UpdateTranslation();

    TGradientRamp& Gradient() { return FGradient; }
    bool PendingUnsavedChange() const { return FPendingUnsavedChange; }
    QSize ThumbnailSize() const { return FThumbSize; }
    // Texels of the look-up strip.
    static constexpr int kLUTWidth = 32;

    // Parts, by their usual names.
    TFrameProfileManager* ColorProfileManager = nullptr;
    TGradientEditor* GradientEditor = nullptr;
    THColorPicker* HColorPicker = nullptr;
    TSLColorPicker* SLColorPicker = nullptr;
    TFrameSlider* FrameSlider_SuminagashiLUTScale = nullptr;
    // Where ApplyColorPalette writes; set by the owner, with what makes its context current.
    TGLTexture* TargetTexture = nullptr;
    std::function<void()> MakeTargetCurrent;
    // One thumbnail per preset.
    std::vector<QIcon> ILLoadingThumbs;
    bool ThumbnailsCreated() const { return FThumbsCreated; }

private:
    friend class TPaletteStorage;
    void BuildControls();
    void DrawGradientToTexture();
    // The ramp image stretched without filtering (the gradient itself before the editor is laid out).
    QImage StretchedRamp(int Width, int Height) const;
    void GradientChange();
    void GradientSelectionChange();
    void HueChange();
    void SquareChange();
    void MarkPending();
    void LoadGradientFrom(const std::function<std::optional<std::string>(const std::string&)>& read);

    TSettingsModel& FModel;
    TGradientRamp FGradient;
    TProfileManager* FPresets = nullptr;
    TPaletteStorage StorageColors{*this};
    std::function<void()> FOnPaletteEdited;
    float FDPIScale = 1.0f;
    QSize FThumbSize{64, 12};
    bool FThumbsCreated = false;
    bool FPendingUnsavedChange = false;
    bool FInternalUpdating = false;
    bool FLoading = true; // until Init: the frame is loading
    bool FSyncingPickers = false;
};

} // namespace lw
