#pragma once
// What a brush preset and a colour-loading preset hold, and how choosing one reaches the brush: the
// brush panel and the colour panel keep their presets through these storages, and the headless
// stroke player applies the presets a recording names ('T', 'C') through the same ones, so that both
// paint with the same brush.
// A brush preset holds the brush owner's preset-bound rows of the settings model, the stiffness
// ("EffectorType"), the aspect ("BrushType") and the tuft's shape ("NodeCount", "X<i>", "Y<i>": the
// radius factor along the tuft from its root); a colour-loading preset the base loading gradient.
//
// Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "uProfileManager.h"
#include "uProfileSets.h"

namespace lw {

class TBrushHead;
class TBrushLoading;
class TRecorderPlayback;
class TSettingsModel;

using TPresetRead = std::function<std::optional<std::string>(const std::string&)>;
using TPresetValues = std::vector<std::pair<std::string, std::string>>;

// A number as presets write it ("%.9g", "." whatever the locale), and read back ("," taken as the
// decimal point; nothing for text that is no finite number).
std::string PresetNumber(double v);
std::optional<double> ParsePresetNumber(const std::optional<std::string>& s);

// ---- the tuft's shape

struct TTuftCurveNode {
    float X = 0; // along the tuft, 0 at the root, 1 at the tip
    float Y = 0; // radius factor
};
using TTuftCurve = std::vector<TTuftCurveNode>;

inline constexpr int kDefaultTuftCurveNodes = 6;
// Six nodes evenly along the tuft, the radius falling from 1 to a half.
TTuftCurve DefaultTuftCurve();
// n nodes evenly along the tuft, the radius falling from 1 to 0 (a fresh graph's ramp).
TTuftCurve RampTuftCurve(int n);
// Reads a preset's shape over `shape` (a value the preset lacks keeps the current one; another node
// count starts from the ramp). False, with `shape` unchanged, when the count is no whole number in
// 2..32 or a value is no number.
bool ReadTuftCurve(const TPresetRead& read, TTuftCurve& shape);
void WriteTuftCurve(const TTuftCurve& shape, TPresetValues& out);
// Node i of the shape is spine node (count - 1 - i) of every tuft (the spine runs from the tip).
void TuftCurveToBrush(const TTuftCurve& shape, TBrushHead& head);
// The first tuft's radius factors and bone lengths into the shape's nodes (its node count kept).
void BrushToTuftCurve(const TBrushHead& head, TTuftCurve& shape);

// ---- the brush mode the brush owner's mode rows make

struct TBrushModeHooks {
    std::function<void()> BrushParamChange;
    // Out of the sprayer the brush deposits the first colour of the applied loading gradient
    // (DepositColorFromLoadingGradient when empty).
    std::function<void()> DepositColorFromGradient;
};
// The eraser control (erase, rub while the pigment adjuster works), the adjuster switched off unless
// its row is down (or the change came from it), the press range, sprayer, pusher and blender modes.
void ApplyBrushModes(TSettingsModel& model, TBrushHead* head, bool fromPigmentAdjuster,
                     const TBrushModeHooks& hooks);
void DepositColorFromLoadingGradient(TBrushHead& head);

// ---- brush presets

class TBrushPresetStorage : public TModelProfileStorage {
public:
    // head: the brush the preset reaches (nullptr: none yet).
    TBrushPresetStorage(TSettingsModel& model, std::function<TBrushHead*()> head);
    TPresetValues SaveValues() const override;
    // The rows, the stiffness and the aspect, the shape (the default shape when the preset's is
    // unreadable), then the steps a chosen preset takes: the bone ratio, the modes off, the spread, the
    // sprayer, the size, the stiffness and the wetness modulation applied again.
    void RestoreValues(const TPresetRead& read) override;

    TTuftCurve Shape = DefaultTuftCurve();
    TBrushModeHooks ModeHooks;

protected:
    TSettingsModel& Model() const { return FModel; }
    TBrushHead* Head() const { return FHead ? FHead() : nullptr; }
    // The panel's parts, overridden by the brush panel.
    virtual int AspectSelector() const;       // the aspect row
    virtual void ShapeFromView() {}           // before Shape is written or read over
    virtual void ApplyShape();                // Shape to the brush, the physics updated
    virtual void ApplyModes();                // ApplyBrushModes with ModeHooks
    virtual void ShapeUnreadable() {}         // the preset's shape was replaced by the default

private:
    TSettingsModel& FModel;
    std::function<TBrushHead*()> FHead;
};

// ---- colour-loading presets

// A preset's values as the brush loading's gradient storage: saving writes the base gradient's keys,
// restoring loads them (a preset without them keeps the gradient).
class TColorLoadingStorage : public TProfileStorage {
public:
    TPresetValues SaveValues() const override;
    void RestoreValues(const TPresetRead& read) override;
    // Where the gradient goes; empty: the brush head's loading.
    std::function<TBrushLoading*()> Loading;
    // Raised after a restore loaded a gradient.
    std::function<void()> OnRestored;
};

// What follows a change of colour-loading preset for the brush: its loading is refilled.
void ColorLoadingPresetApplied();

// Playback's 'T' and 'C': the preset of that index becomes the current one (nothing for an index
// outside the list).
void SelectPresetByIndex(TProfileManager& presets, int index);

// The brush and colour-loading presets a headless player applies for a recording's 'T' and 'C':
// the "Brush" and "Colors" preset files of the first folder that holds them, read only (a change of
// preset never writes the file back). Binds the playback's SetBrushProfile and SetColorProfile.
class TPlaybackPresets {
public:
    TPlaybackPresets(TSettingsModel& model, const std::vector<std::filesystem::path>& folders);
    ~TPlaybackPresets();
    TPlaybackPresets(const TPlaybackPresets&) = delete;
    TPlaybackPresets& operator=(const TPlaybackPresets&) = delete;

    void Bind(TRecorderPlayback& playback);
    // Empty when no folder held the file.
    TProfileManager* Brush() { return FBrushFound ? FBrush.Manager.get() : nullptr; }
    TProfileManager* Colors() { return FColorsFound ? FColors.Manager.get() : nullptr; }

private:
    TBrushPresetStorage FBrushStorage;
    TColorLoadingStorage FColorStorage;
    TBoundProfileManager FBrush, FColors;
    bool FBrushFound = false, FColorsFound = false;
};

} // namespace lw
