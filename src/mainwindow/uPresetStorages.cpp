/*
 * Carries brush and colour-loading presets between text key/value pairs, the settings model and
 * the brush head. A brush restore first puts parsed values into the model and the tuft's shape,
 * then runs the rows' change handlers in a fixed order so that the head follows. A save gathers
 * the same values from the model and the shape. The playback part opens preset files through the
 * same two storages and picks presets by index. The brush head may not exist yet, so code that
 * reaches for it checks for null first.
 */
#include "uPresetStorages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uBrushSkeleton.h"
#include "uConsole.h"
#include "uGradientRamp.h"
#include "uGradientStorage.h"
#include "uRecorderPlayback.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uTuft.h"

namespace lw {

namespace fs = std::filesystem;
using B = TBrushCtl;

// Nine significant digits are enough for a float to come back as the same float.
std::string PresetNumber(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// A comma counts as the decimal point, so "0,5" and "0.5" are the same text by the time it is
// parsed.
std::optional<double> ParsePresetNumber(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    std::string t = *s;
    std::replace(t.begin(), t.end(), ',', '.');
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // Nothing converted means no number at all; the finite test also refuses "inf", "nan" and
    // overflowing text such as "1e999".
    if (end == t.c_str() || !std::isfinite(v)) return std::nullopt;
    while (*end == ' ')
        ++end;
    // Trailing spaces are allowed, anything else after the number refuses the whole text: "0.5 "
    // passes, "0.5x" does not.
    if (*end != '\0') return std::nullopt;
    return v;
}

// ---- the tuft's shape ---------------------------------------------------------------------------

TTuftCurve RampTuftCurve(int n) {
    TTuftCurve s(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        // A lone node would divide by zero, so it is put at the tip as {1, 0}. With n = 6 the
        // nodes stand 0.2 apart.
        const float t = n < 2 ? 1.0f : float(i) / float(n - 1);
        s[size_t(i)] = {t, 1.0f - t};
    }
    return s;
}

TTuftCurve DefaultTuftCurve() {
    TTuftCurve s = RampTuftCurve(kDefaultTuftCurveNodes);
    // Only the radius is replaced; the ramp's even X stays. Six nodes give 1, 0.9, 0.8, 0.7, 0.6,
    // 0.5.
    for (TTuftCurveNode& n : s)
        n.Y = 1.0f - 0.5f * n.X;
    return s;
}

bool ReadTuftCurve(const TPresetRead& read, TTuftCurve& shape) {
    int count = kDefaultTuftCurveNodes;
    if (const std::optional<std::string> text = read("NodeCount")) {
        const auto v = ParsePresetNumber(text);
        // Checked as a double before the cast, so 6.5, 1 and 33 are refused and the count below is
        // a whole number from 2 to 32.
        if (!v || *v < 2 || *v > 32 || *v != std::floor(*v)) return false;
        count = static_cast<int>(*v);
    }
    // Current coordinates where a value is absent (another node count starts from the ramp).
    TTuftCurve s = static_cast<int>(shape.size()) == count ? shape : RampTuftCurve(count);
    // Works on the copy s, so a bad value halfway through leaves the caller's shape as it was; the
    // copy is moved over only after the last node.
    for (int i = 0; i < count; ++i)
        for (auto [key, dst] : {std::pair<const char*, float*>{"X", &s[size_t(i)].X}, {"Y", &s[size_t(i)].Y}}) {
            const auto t = read(key + std::to_string(i));
            if (!t) continue;
            const auto v = ParsePresetNumber(t);
            if (!v) return false;
            *dst = static_cast<float>(*v);
        }
    shape = std::move(s);
    return true;
}

void WriteTuftCurve(const TTuftCurve& shape, TPresetValues& out) {
    out.emplace_back("NodeCount", std::to_string(shape.size()));
    for (size_t i = 0; i < shape.size(); ++i) {
        out.emplace_back("X" + std::to_string(i), PresetNumber(shape[i].X));
        out.emplace_back("Y" + std::to_string(i), PresetNumber(shape[i].Y));
    }
}

void TuftCurveToBrush(const TTuftCurve& shape, TBrushHead& head) {
    for (int t = 0; t < head.Tufts->Count(); ++t) {
        TSpine& s = *(*head.Tufts)[t].Skeleton->Spine;
        // Where the counts differ only the shared root part is set. A 6-node shape on a 10-node
        // spine fills spine nodes 9 down to 4, and nodes 3 to 0 keep their factors.
        const int n = std::min(static_cast<int>(shape.size()), s.NodeCount());
        for (int i = 0; i < n; ++i)
            s.Nodes[s.NodeCount() - 1 - i].SetRadiusFactor(shape[size_t(i)].Y);
    }
}

void BrushToTuftCurve(const TBrushHead& head, TTuftCurve& shape) {
    if (head.Tufts->Count() == 0) return;
    const TSpine& s = *(*head.Tufts)[0].Skeleton->Spine;
    const float len = head.Tufts->TuftLength();
    const int n = std::min(static_cast<int>(shape.size()), s.NodeCount());
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        const TSpineNode& node = s.Nodes[s.NodeCount() - 1 - i];
        // The sum holds the bones before this node, so the root gets 0. With a tuft length of 10
        // and bones of 2, the nodes get 0, 0.2, 0.4 and so on. A tuft without length gives 0
        // instead of a division by zero.
        shape[size_t(i)].X = len > 0 ? sum / len : 0.0f;
        shape[size_t(i)].Y = node.FRadiusFactor;
        sum += node.FBoneLength;
    }
}

// ---- brush modes -----------------------------------------------------------------------------------

void DepositColorFromLoadingGradient(TBrushHead& head) {
    const TGradientRamp* g = head.BrushLoading->GradientEditorColor();
    if (!g || g->GetColorsNumber() == 0) return;
    head.BrushLoading->UpdateDepositColor(g->GetColor(0), true);
}

// The model's part, the press range, is set even without a head. The pusher and blender modes go
// to the head last, after both hooks have run.
void ApplyBrushModes(TSettingsModel& m, TBrushHead* h, bool fromPigmentAdjuster, const TBrushModeHooks& hooks) {
    auto down = [&m](B row) { return m.Bool(row); };
    if (h) {
        TEraserControl c = ecOff;
        // The eraser row wins over everything. Rubbing needs the head's own adjuster mode to be on
        // and the sprayer row up.
        if (down(B::SpeedButton_Eraser))
            c = ecErase;
        else if (h->PigmentAdjusterMode() != paOff && !down(B::SpeedButton_Sprayer))
            c = ecRub;
        h->Eraser.SetControl(c);
        if (!fromPigmentAdjuster && !down(B::Button_Pigment_Amount_Adjuster)) h->DisablePigmentAmountAdjuster();
    }
    m.SetFloat(B::FrameSlider_Press_Range, down(B::SpeedButton_Brush_Tip_Only) ? 0.25f : 0.5f);
    if (h) h->SetIsInSprayerMode(down(B::SpeedButton_Sprayer));
    if (hooks.BrushParamChange) hooks.BrushParamChange();
    // While the sprayer is on the deposit colour is left alone.
    if (!down(B::SpeedButton_Sprayer)) {
        if (hooks.DepositColorFromGradient)
            hooks.DepositColorFromGradient();
        else if (h)
            DepositColorFromLoadingGradient(*h);
    }
    if (h) {
        h->SetPusherMode(down(B::SpeedButton_Pusher));
        h->SetBlenderMode(down(B::Button_Brush_Blend));
    }
}

// ---- brush presets ---------------------------------------------------------------------------------

TBrushPresetStorage::TBrushPresetStorage(TSettingsModel& model, std::function<TBrushHead*()> head)
    : TModelProfileStorage(model, TSettingOwner::soBrush), FModel(model), FHead(std::move(head)) {}

int TBrushPresetStorage::AspectSelector() const {
    return FModel.Index(B::ComboBoxEx_BrushAspect);
}

void TBrushPresetStorage::ApplyShape() {
    TBrushHead* h = Head();
    if (!h) return;
    TuftCurveToBrush(Shape, *h);
    h->PhysicsUpdate(false);
}

void TBrushPresetStorage::ApplyModes() {
    ApplyBrushModes(FModel, Head(), false, ModeHooks);
}

TPresetValues TBrushPresetStorage::SaveValues() const {
    auto v = TModelProfileStorage::SaveValues();
    v.emplace_back("EffectorType", PresetNumber(FModel.Float(B::FrameImageSlider_Brush_Stiffness)));
    v.emplace_back("BrushType", std::to_string(AspectSelector()));
    // The hook is not const because an override may refresh Shape from its view, so a save can
    // change Shape although the method is const.
    const_cast<TBrushPresetStorage*>(this)->ShapeFromView();
    WriteTuftCurve(Shape, v);
    return v;
}

void TBrushPresetStorage::RestoreValues(const TPresetRead& read) {
    TModelProfileStorage::RestoreValues(read);
    TSettingsModel& m = FModel;
    // Set silently because the stiffness handler runs near the end, after the shape and the size
    // are in place. A missing or unreadable value keeps the current stiffness.
    if (auto v = ParsePresetNumber(read("EffectorType")))
        m.SetValueSilently(B::FrameImageSlider_Brush_Stiffness, std::clamp(*v, 0.0, 1.0));
    if (auto v = ParsePresetNumber(read("BrushType"))) {
        const int i = static_cast<int>(std::nearbyint(*v));
        // The number is rounded first: 2.4 selects 2, while 3.6 becomes 4 and leaves the aspect as
        // it was.
        if (i >= 0 && i <= 3) {
            m.SetValueSilently(B::ComboBoxEx_BrushAspect, i);
            m.RunChangeHandlers(B::ComboBoxEx_BrushAspect);
        }
    }
    // The tuft's shape.
    ShapeFromView();
    // Coordinates the preset lacks are kept from Shape, which is why ShapeFromView must come
    // before this.
    if (!ReadTuftCurve(read, Shape)) {
        if (Console) Console->Display("Brush preset: tuft shape values unreadable, default shape used", 1);
        Shape = DefaultTuftCurve();
        ShapeUnreadable();
    }
    ApplyShape();
    // The bone ratio, the modes off, the spread, the sprayer, the size, the stiffness, the wetness
    // modulation.
    m.RunChangeHandlers(B::FrameSlider_BoneProportion);
    // The rows must be up before ApplyModes, which reads them to decide what the head's modes
    // become.
    for (B r : {B::Button_Pigment_Amount_Adjuster, B::SpeedButton_Sprayer, B::Button_Brush_Blend,
                B::SpeedButton_Pusher})
        if (m.Bool(r)) m.SetBool(r, false);
    ApplyModes();
    m.RunChangeHandlers(B::FrameImageSlider_Brush_Spread_Easy);
    for (B r : {B::FrameImageSlider_Sprayer_Dispersion, B::FrameImageSlider_Sprayer_Size_Variation,
                B::FrameImageSlider_Sprayer_Emission, B::SpdBtn_Sprayer_Gaussian})
        m.RunChangeHandlers(r);
    m.RunChangeHandlers(B::FrameSlider_Brush_Size);
    m.RunChangeHandlers(B::FrameImageSlider_Brush_Stiffness);
    m.RunChangeHandlers(B::FrameSlider_WetnessMod_via_Speed);
}

// ---- colour-loading presets -------------------------------------------------------------------------

namespace {
TBrushLoading* HeadLoading() {
    return BrushHead ? BrushHead->BrushLoading.get() : nullptr;
}
} // namespace

TPresetValues TColorLoadingStorage::SaveValues() const {
    TGradientPairsStorage s;
    // Without a loading the result is simply empty; otherwise the gradient's keys collect in the
    // temporary storage.
    if (TBrushLoading* l = Loading ? Loading() : HeadLoading()) l->SaveColorGradient(s);
    return s.Written;
}

void TColorLoadingStorage::RestoreValues(const TPresetRead& read) {
    TGradientPairsStorage s;
    s.Read = read;
    TBrushLoading* l = Loading ? Loading() : HeadLoading();
    // OnRestored stays quiet when there is no loading or when no gradient was loaded.
    if (l && l->LoadColorGradient(s) && OnRestored) OnRestored();
}

void ColorLoadingPresetApplied() {
    if (TBrushLoading* l = HeadLoading()) l->Reload();
}

void SelectPresetByIndex(TProfileManager& presets, int index) {
    if (index >= 0 && index < presets.ProfileCount()) presets.SetCurrentProfile(index, false);
}

// ---- the headless player's presets --------------------------------------------------------------------

TPlaybackPresets::TPlaybackPresets(TSettingsModel& model, const std::vector<fs::path>& folders)
    : FBrushStorage(model, [] { return BrushHead; }) {
    // Opens one kind of preset from the first folder that has its .cfg file. Each kind searches by
    // itself, so the brushes and the colours may come from different folders.
    auto open = [&folders, &model](const char* type, TProfileStorage& storage, TBoundProfileManager& b) {
        const TPresetKindInfo* kind = FindPresetKind(type);
        if (!kind) return false;
        b = MakeBoundProfileManager(model, *kind);
        TProfileManager& m = *b.Manager;
        // Read only: nothing is written back, nothing is asked.
        m.SetPauseFlush(true);
        m.AutoSaveProfile = false;
        m.AskForDefaultOnLoadingEmptySet = false;
        for (const fs::path& f : folders) {
            std::error_code ec;
            // The error_code form makes a folder that can't be examined count as one without the
            // file, instead of throwing.
            if (!fs::is_regular_file(f / (std::string(type) + ".cfg"), ec)) continue;
            m.Init(type, f, f, kind->DataSubPath, false);
            m.InitialRestoreProfiles(&storage, nullptr, false, false);
            return true;
        }
        // The manager may already exist here, so the found flag, not the pointer, tells whether
        // presets were loaded.
        return false;
    };
    FBrushFound = open("Brush", FBrushStorage, FBrush);
    FColorsFound = open("Colors", FColorStorage, FColors);
    // Set after opening, so this handler answers later changes of preset and not the initial
    // restore.
    if (FColorsFound) FColors.Manager->OnAfterProfileChange = [](int) { ColorLoadingPresetApplied(); };
}

// The storages are still alive while this body runs, so the managers let go of them before any
// member is destroyed.
TPlaybackPresets::~TPlaybackPresets() {
    for (TBoundProfileManager* b : {&FBrush, &FColors})
        if (b->Manager) b->Manager->SetStorage(nullptr);
}

// The handlers keep a bare manager pointer, so this object must outlive their use by the playback.
// A kind that wasn't found leaves the playback's handler untouched.
void TPlaybackPresets::Bind(TRecorderPlayback& playback) {
    if (TProfileManager* m = Brush()) playback.Host.SetBrushProfile = [m](int i) { SelectPresetByIndex(*m, i); };
    if (TProfileManager* m = Colors()) playback.Host.SetColorProfile = [m](int i) { SelectPresetByIndex(*m, i); };
}

} // namespace lw
