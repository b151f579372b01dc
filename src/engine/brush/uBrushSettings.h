#pragma once
// The panel controls that write into the brush: the settings window's brush-simulation, footprint,
// brush-loading and very-easy-wetness controls and the brush panel's controls. Binding subscribes a
// change handler per control to the settings model, so a user's change, a restore or a replay all
// reach the brush head (with its skeleton options, dotted line and footprint options), its tufts, its
// solver and its loading through their public setters. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "uSettingsModel.h"

namespace lw {

class TBrushHead;
class TTuft;

// What the bound handlers need of the program around the brush; every entry may stay empty.
struct TBrushSettingsHost {
    // The main window is initialised: only then does a structure change re-solve the brush
    // (TBrushHead::PhysicsUpdate) and raise Activity. Empty: false.
    std::function<bool()> MainWindowInitialized;
    std::function<void()> Activity;
    // The brush's look changed (the main window shows the brush at the view's centre).
    std::function<void()> BrushParamChange;
    // Height of the target paint map in texels, for the stripe width scale. Empty: the head's paper's.
    std::function<int()> PaintMapHeight;
};

// The brush settings bound to one head and one model; unbinds when destroyed. The model and the
// head must outlive it.
class TBrushSettingsBinding {
public:
    TBrushSettingsBinding(TSettingsModel& model, TBrushHead& head, TBrushSettingsHost host);
    ~TBrushSettingsBinding();
    TBrushSettingsBinding(const TBrushSettingsBinding&) = delete;
    TBrushSettingsBinding& operator=(const TBrushSettingsBinding&) = delete;

    // Runs the handlers a start-up runs, with the model's values: those of every stored control (a
    // restore runs them) and of the few re-applied after start (the feibai motion smoothing, the
    // hide-tip thresholds, the effector type). Controls without storage otherwise act only when
    // they change, so the head keeps its own values until then.
    void ApplyAll();
    void Unbind();

    // 0.1 x 768 / the paint map's height (0.1 when the height is below 1).
    float StripeWidthScale() const;
    // Re-applies the three stripe widths after the paint map's size changed (AA, Max, Min).
    void UpdateStripeWidths();
    // The stripe multiplier from the easy wetness level and the feibai.
    void UpdateStripeParam(int MasterWetnessEasyLevel, float Feibai);
    // The stripe's maximum width from the brush's relative size, then the stripe decision.
    void UpdateStripeSize(float BrushRelativeSize);
    // The feibai from the scratchiness and the master wetness, written to the feibai slider.
    void UpdateFeibai(float Scratchiness, float MasterWetness);

    TSettingsModel& Model() const { return FModel; }
    TBrushHead& Head() const { return FHead; }
    const TBrushSettingsHost& Host() const { return FHost; }

private:
    using TApply = std::function<void(TSettingId)>;
    enum class TStart { ByStorage, Always, Never };
    void Bind(TSettingId id, TApply apply, TStart start = TStart::ByStorage);
    void RunHandlers(TSettingId id); // this binding's handler of one control
    // Writes a value one control derives for another; its handler runs even when the model held
    // the value already.
    void Derive(TSettingId id, double value);
    void Refresh(); // the physics refresh after a structure change
    void ForEachTuft(const std::function<void(TTuft&)>& fn) const;

    TSettingsModel& FModel;
    TBrushHead& FHead;
    TBrushSettingsHost FHost;
    std::vector<int> FTokens;
    struct TApplier {
        TSettingId Id;
        TApply Apply;
        bool AtStart;
    };
    std::vector<TApplier> FAppliers;
};

// Binds the brush controls of the model to the head and applies their values at once.
std::unique_ptr<TBrushSettingsBinding> BindBrushSettings(TSettingsModel& model, TBrushHead& head,
                                                         TBrushSettingsHost host = {});

// The feibai the scratchiness gives at a master wetness: a dry brush always scratches (1); from
// a wetness of 0.1 up the scratchiness spans 0.2 to 0.55.
float FeibaiFromScratchiness(float Scratchiness, float MasterWetness);
// The stripe multiplier: 0.45 up to easy level 1, else 0.8 at feibai 0.2 falling to 0.5 at 0.66.
float StripeMultiplier(int MasterWetnessEasyLevel, float Feibai);

} // namespace lw
