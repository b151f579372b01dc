/*
 * Turns dabs, user adjustments and stored text into the brush's gradient colours, deposit colour
 * and texture bytes. Dab loads, Clear and LoadColorGradient write the base gradient;
 * SetAdjustments then rebuilds the working gradient from it, ApplySourceAlpha settles the alpha,
 * and Reload copies the ramp into the texture and the first stop into the deposit colour. Init has
 * to bind both gradients before colour loads have any effect, and until SetInitialized(true) a
 * gradient change reaches the texture only through a direct Reload. The remaining code reads and
 * writes gradients as text keys, words the adjustments for display and passes wetness and stroke
 * distance on to the hooks.
 */
#include "uBrushLoading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/common.hpp>

#include "uBrushColorHSL.h"
#include "uClock.h"
#include "uConsole.h"
#include "uGradientStorage.h"
#include "uErrors.h"
#include "uUtils.h"
#include "uVeryEasyWetness.h"

namespace lw {

namespace {
const std::string kGradientKey = "GradientEditor_Color";
constexpr double kDabLoadingDelaySeconds = 0.150;

// Takes the decimal mark of the C locale, so SetValue reads the text back with strtof, which
// follows the same locale.
std::string Fmt2(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

// "- " / "+ " by the rounded value's sign, then the unrounded magnitude.
std::string AdjustmentText(const TValueAdjustment& a) {
    std::string s = a.FAdjustmentRounded < 0 ? "- " : a.FAdjustmentRounded > 0 ? "+ " : "";
    return s + Fmt2(std::fabs(a.FAdjustment));
}

// Reads the number at the start of the text and ignores what follows it, so "0,5 x" gives 0.5.
// Leading spaces and one plus sign are skipped by hand because from_chars accepts neither. The
// words "inf" and "nan" do parse, so callers that need a finite number must test for it.
std::optional<float> ParseDecimal(std::string s) {
    std::replace(s.begin(), s.end(), ',', '.');
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e && *b == ' ')
        ++b;
    if (b < e && *b == '+') ++b;
    float v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p == b) return std::nullopt;
    return v;
}
} // namespace

// ---- TValueAdjustment / storage ----

void TValueAdjustment::SetValue(float x) {
    // std::clamp would let a NaN through, and it would then spread into every colour computed from
    // the adjustment.
    if (std::isnan(x)) x = 0;
    FAdjustment = std::clamp(x, -1.0f, 1.0f);
    // Rounded through its two-decimal text, as it is shown.
    FAdjustmentRounded = std::strtof(Fmt2(FAdjustment).c_str(), nullptr);
}

// Stricter than ReadFloat: the whole text must be the number, so "12 " or "12.5" gives Default, as
// does a value too large for an int.
int TGradientStorage::ReadInteger(const std::string& Key, int Default) const {
    const auto s = ReadString(Key);
    if (!s) return Default;
    int v = 0;
    auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
    if (ec != std::errc() || p != s->data() + s->size()) return Default;
    return v;
}

void TGradientStorage::WriteInteger(const std::string& Key, int Value) {
    WriteString(Key, std::to_string(Value));
}

float TGradientStorage::ReadFloat(const std::string& Key, float Default) const {
    const auto s = ReadString(Key);
    if (!s) return Default;
    return ParseDecimal(*s).value_or(Default);
}

// ---- life cycle ----

TBrushLoading::TBrushLoading() {
    FMasterWetness.FValue = 0.33f;
    FMasterWetness.FDryThreshold = 0.07f;
}

void TBrushLoading::Init(TGradientRamp* GradientEditor_Color, TGradientRamp* aGradientEditor_Color_Base) {
    FGradientEditor_Color = GradientEditor_Color;
    FGradientEditor_Color_Base = aGradientEditor_Color_Base;
    AdjustmentSaturation.SetValue(0);
    AdjustmentHue.SetValue(0);
    AdjustmentLightness.SetValue(0);
    FMasterWetness.Owner = this;
    // The callback holds this object's address. Copying is deleted in the class, so the wetness
    // member cannot end up calling a different loading.
    FMasterWetness.FOnMasterWetnessChange = [this](float w) { MasterWetnessChanged(w); };
}

// The Clock hook already counts in seconds; the program's clock counts in milliseconds and is
// scaled to match kDabLoadingDelaySeconds.
double TBrushLoading::Now() const {
    if (Clock) return Clock();
    return static_cast<double>(lw::Clock().MonotonicMs()) / 1000.0;
}

// ---- colour ----

TVector4f TBrushLoading::DeriveAlphaFromRGB(const TVector3f& RGB) {
    // Finds the most transparent colour that gives RGB when laid over white. The channel furthest
    // from white sets the alpha, and the others are scaled by it: (1, 0.5, 0.5) has distances (0,
    // 0.5, 0.5), so it becomes red (1, 0, 0) with alpha 0.5. Pure white would divide by zero and
    // returns white with alpha 0 instead.
    const TVector3f a(1 - RGB.r, 1 - RGB.g, 1 - RGB.b);
    const float m = std::max(a.r, std::max(a.g, a.b));
    if (m <= 0) return TVector4f(1, 1, 1, m);
    return TVector4f(1 - a.r / m, 1 - a.g / m, 1 - a.b / m, m);
}

TVector4f TBrushLoading::Unpremultiplied(const TVector4f& c) {
    // Written as a negated test so that a NaN alpha is returned unchanged too, instead of being
    // divided by.
    if (!(c.a > 0)) return c;
    return TVector4f(std::min(c.r / c.a, 1.0f), std::min(c.g / c.a, 1.0f), std::min(c.b / c.a, 1.0f), c.a);
}

// Lays a straight colour over white and returns it opaque, the inverse of DeriveAlphaFromRGB: red
// with alpha 0.5 gives (1, 0.5, 0.5, 1).
TVector4f TBrushLoading::ReverseSimulatedAlpha(const TVector4f& c) {
    return TVector4f(1 - (1 - c.r) * c.a, 1 - (1 - c.g) * c.a, 1 - (1 - c.b) * c.a, 1);
}

void TBrushLoading::DabLoadColor(TColor aColor, float Alpha, float Pressure, double DeltaTime,
                                 TArtworkAlphaMode aAlphaMode, bool fromDepositedPaint, bool HalfWay) {
    DabLoadColor(ColorToVector4f(aColor, Alpha), Pressure, DeltaTime, aAlphaMode, fromDepositedPaint,
                 HalfWay);
}

void TBrushLoading::DabLoadColor(const TVector4f& aColor, float Pressure, double DeltaTime,
                                 TArtworkAlphaMode aAlphaMode, bool fromDepositedPaint, bool HalfWay) {
    UserLoadDabLoading(aColor, Pressure, DeltaTime, aAlphaMode, fromDepositedPaint, HalfWay, DabLoadStrength);
}

// FDabLoadingDelayDone is true whenever no delay was asked for; otherwise the time since
// SetNeedDelay(true) decides.
bool TBrushLoading::DabLoadingDelayDone() const {
    return FDabLoadingDelayDone || Now() - FDelayStart >= kDabLoadingDelaySeconds;
}

// Moves the base stops towards a colour, strongest at the root, and then rebuilds the working
// gradient. Pressure sets how far up the tuft the colour reaches, while load strength times
// DeltaTime sets how fast it changes. A pressure of 2 or more replaces every stop at once.
void TBrushLoading::UserLoadDabLoading(TVector4f aNewColor, float Pressure, double DeltaTime,
                                       TArtworkAlphaMode aAlphaMode, bool fromDepositedPaint,
                                       bool SampleHalfWay, float aLoadStrength) {
    // Half-way loading mixes towards the targets that OnStrokeDown prepared, so it does nothing
    // outside a stroke.
    if (SampleHalfWay && !FStrokeDown) return;
    // During the delay light touches are ignored, but a pressure of 0.45 or more loads at once.
    // The single-colour load passes with its pressure of 2.
    if (FNeedDelay && !DabLoadingDelayDone() && Pressure < 0.45f) return;
    if (!FGradientEditor_Color_Base) return;

    TVector4f nc = aNewColor;
    if (aAlphaMode == laPreMultipliedRGBA) {
        // A read-back of paint is not strictly premultiplied (a channel may exceed the alpha):
        // the colour is kept inside 0..1, where the stops' bytes hold it.
        if (fromDepositedPaint && nc.a > 0)
            nc = glm::clamp(TVector4f(nc.r / nc.a, nc.g / nc.a, nc.b / nc.a, nc.a), TVector4f(0.0f), TVector4f(1.0f));
        // In auto alpha mode the alpha is derived from the RGB later, so the base must hold the
        // opaque look over white. Both branches compute the same blend, c * a + (1 - a) per
        // channel.
        if (FSourceAlphaMode == aaAutoAlpha) {
            if (fromDepositedPaint)
                nc = ReverseSimulatedAlpha(nc);
            else
                nc = TVector4f(nc.r * nc.a + (1 - nc.a), nc.g * nc.a + (1 - nc.a), nc.b * nc.a + (1 - nc.a),
                               1);
        }
    }
    // Kept after the guards and the alpha conversion, so LastDabColor is the colour as loaded and
    // a refused dab leaves it alone.
    FLastDabColor = nc;

    TGradientRamp& base = *FGradientEditor_Color_Base;
    const int n = base.StopCount();
    // The full-strength load (pressure 2, the single-colour load) reaches the tip stop too; below it
    // the tip's amount is 0 anyway.
    const int last = Pressure >= 2 ? n - 1 : n - 2;
    base.BeginSetColor();
    for (int i = 0; i <= last; ++i) {
        // A single stop counts as the root, which also avoids dividing by zero.
        const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
        TVector4f cur = Color32ToVector4f(base.GetColorAt(t));
        float amount;
        if (Pressure >= 2) {
            amount = 1;
        } else if (Pressure <= 0) {
            amount = 0;
        } else {
            // The cube makes light pressure stay near the root. Pressure 0.5 gives q = 0.125, so
            // lo = 0 and hi = 0.25: loading fades out over the first quarter of the tuft. With
            // strength 15 and DeltaTime 0.02 the root moves by 15 * 0.02 = 0.3 of the way, and
            // stops from t = 0.25 on stay as they are. From q = 0.5 up, hi stays at the tip and lo
            // climbs after it.
            const float q = Pressure * Pressure * Pressure;
            const float lo = q < 0.5f ? 0.0f : 2 * (q - 0.5f);
            const float hi = q < 0.5f ? 2 * q : 1.0f;
            const float f = SmoothStep(lo, hi, t);
            // The clamp keeps a long DeltaTime from overshooting the target colour.
            amount = std::clamp(float(aLoadStrength * DeltaTime * (1 - f)), 0.0f, 1.0f);
        }
        // Stops added since the stroke began have no prepared target and take the dab colour.
        const TVector4f target = SampleHalfWay && size_t(i) < FTargetColors.size()
                                     ? Color32ToVector4f(FTargetColors[size_t(i)])
                                     : nc;
        cur = cur + (target - cur) * amount;
        base.SetColor(VectorToColor32(cur), i);
    }
    base.EndSetColor();
    // At pressure 0 or below every amount is 0, so the working gradient needs no rebuild.
    if (Pressure > 0) UpdateAdjustment(false);
}

bool TBrushLoading::LoadRecordedNode(TGradientRamp& Base, int aNode, TColor32 aColor) {
    // A node equal to the stop count is allowed, since it appends the next one.
    if (aNode < 0 || aNode >= kMaxRecordedNodes || aNode > Base.StopCount()) return false;
    std::vector<TColor32> colors;
    std::vector<float> stops;
    Base.AquireGradient(colors, stops);
    const size_t n = size_t(aNode) + 1;
    // The resize cuts a longer gradient as well as growing a shorter one. Against five old stops,
    // node 0 leaves one stop at 0, node 1 gives stops 0 and 1, and node 2 gives 0, 0.5 and 1.
    colors.resize(n, aColor);
    colors[n - 1] = aColor;
    stops.resize(n);
    for (size_t i = 0; i < n; ++i)
        stops[i] = n > 1 ? float(i) / float(n - 1) : 0.0f;
    Base.SetGradient(colors, stops);
    return true;
}

void TBrushLoading::UserSetSingleColor(TColor aColor) {
    UserSetSingleColor(ColorToVector4f(aColor, 1.0f));
}

// Pressure 2 makes the amount 1 for every stop, the tip included, so the strength and the
// DeltaTime of 1 play no part.
void TBrushLoading::UserSetSingleColor(const TVector4f& aNewColor) {
    UserLoadDabLoading(aNewColor, 2, 1, ArtworkAlphaMode, false, false, DabLoadStrength);
}

void TBrushLoading::Clear() {
    if (!FGradientEditor_Color_Base) return;
    TGradientRamp& base = *FGradientEditor_Color_Base;
    const int n = base.StopCount();
    // With user alpha the stored alpha is kept, so empty paint must be transparent white. In auto
    // alpha mode opaque white does the same, because DeriveAlphaFromRGB gives it alpha 0.
    const TColor32 white = FSourceAlphaMode == aaUserAlpha ? 0x00FFFFFFu : 0xFFFFFFFFu;
    base.BeginSetColor();
    for (int i = 0; i < n; ++i) {
        base.SetColor(white, i);
        base.SetStop(n > 1 ? float(i) / float(n - 1) : 0.0f, i);
    }
    base.EndSetColor();
    ResetAdjustment(true);
}

// Run this once on freshly written colours. In auto mode a second pass changes them: (1, 0.5, 0.5)
// becomes red with alpha 0.5, and that red read again gives alpha 1. The master alpha would also
// be multiplied in twice. The callers therefore refill the working gradient from the base first.
void TBrushLoading::ApplySourceAlpha(TGradientRamp& Editor, TSourceAlphaMode Mode, float aMasterAlpha) {
    Editor.BeginSetColor();
    for (int i = 0; i < Editor.StopCount(); ++i) {
        TVector4f c = Color32ToVector4f(Editor.GetColor(i));
        if (Mode == aaAutoAlpha)
            c = DeriveAlphaFromRGB(TVector3f(c));
        else if (Mode == aaRGBOnly)
            c.a = 1;
        if (aMasterAlpha != 1) c.a *= aMasterAlpha;
        Editor.SetColor(VectorToColor32(c), i);
    }
    Editor.EndSetColor();
    RefreshIfInitialized();
}

void TBrushLoading::SetAllStopsToFirst(TGradientRamp& Editor) {
    if (Editor.StopCount() == 0) return;
    const TColor32 first = Editor.GetColor(0);
    Editor.BeginSetColor();
    for (int i = 0; i < Editor.StopCount(); ++i)
        Editor.SetColor(first, i);
    Editor.EndSetColor();
}

// Stores the four values and recomputes each working stop from the base, so repeated adjustments
// never pile up on one another. The values are kept even with no gradients bound. The steps run in
// a fixed order of shift, flip, hue, lightness, saturation, and a different order would give other
// colours.
void TBrushLoading::SetAdjustments(float aSat, float aVal, float aHue, float aShf, float aMasterAlpha) {
    AdjustmentHue.SetValue(aHue);
    AdjustmentLightness.SetValue(aVal);
    AdjustmentSaturation.SetValue(aSat);
    AdjustmentShift.SetValue(aShf);
    if (!FGradientEditor_Color || !FGradientEditor_Color_Base) return;
    TGradientRamp& base = *FGradientEditor_Color_Base;
    TGradientRamp& work = *FGradientEditor_Color;
    const int n = base.StopCount();
    if (n == 0) return;
    // The loop writes stop k of both gradients, so their counts must match first.
    if (work.StopCount() != n) work.Assign(base);

    // Shift turns the gradient by whole stops. With five stops, 0.4 gives s = 2, so stop 0 takes
    // base stop 2 and stop 4 wraps round to base stop 1.
    const int s = RoundHalfEven(double(AdjustmentShift.FAdjustmentRounded) * n);
    const float h = AdjustmentHue.FAdjustmentRounded;
    const float v = AdjustmentLightness.FAdjustmentRounded;
    const float sat = AdjustmentSaturation.FAdjustmentRounded;
    work.BeginSetColor();
    for (int k = 0; k < n; ++k) {
        const int j = FColorMode == cmMonoFromGradient ? 0 : k;
        // The second modulo handles negative shifts, as % keeps the sign in C++: with n = 5 and s
        // = -2, stop 0 gives -2, then 3.
        int idx = ((j + s) % n + n) % n;
        if (FFlipped) idx = n - 1 - idx;
        TColor32 c = base.GetColor(idx);
        if (h != 0) {
            float H, S, L;
            RGBToHSL(c, H, S, L);
            c = HSLToRGB(H + 0.5f * h, S, L, 255);
        }
        // Positive values darken and negative ones lighten; -1 gives pure white.
        if (v != 0) {
            TVector4f cv = Color32ToVector4f(c);
            if (v < 0) {
                cv = cv + (TVector4f(1.0f) - cv) * std::fabs(v);
            } else {
                // Darkens by adding paint instead of black, which keeps the hue. (1, 0.5, 0.5) is
                // red with alpha 0.5; v = 0.5 raises the alpha to 0.75, and over white that gives
                // (1, 0.25, 0.25).
                TVector4f pm = DeriveAlphaFromRGB(TVector3f(cv));
                pm.a = pm.a + (1 - pm.a) * v;
                cv = TVector4f(BlendOverWhite(pm), 1.0f);
            }
            c = VectorToColor32(cv);
        }
        if (sat != 0) {
            float H, S, L;
            RGBToHSL(c, H, S, L);
            // Positive values close part of the gap to full saturation and negative ones remove a
            // share: S = 0.4 becomes 0.7 at 0.5 and 0.2 at -0.5. This way S stays within 0..1.
            S += sat > 0 ? (1 - S) * sat : S * sat;
            c = HSLToRGB(H, S, L, 255);
        }
        work.SetColor(c, k);
    }
    work.EndSetColor();
    ApplySourceAlpha(work, FSourceAlphaMode, aMasterAlpha); // refreshes the texture
}

// Sets the lightness and passes the other three back at their rounded values. SetValue stores
// those again, so changing one adjustment also snaps the unrounded part of the others to two
// decimals.
void TBrushLoading::SetAdjustColorGrdient(float aValue) {
    SetAdjustments(AdjustmentSaturation.FAdjustmentRounded, aValue, AdjustmentHue.FAdjustmentRounded,
                   AdjustmentShift.FAdjustmentRounded, MasterAlpha);
}
void TBrushLoading::SetAdjustColorGrdientHue(float aValue) {
    SetAdjustments(AdjustmentSaturation.FAdjustmentRounded, AdjustmentLightness.FAdjustmentRounded, aValue,
                   AdjustmentShift.FAdjustmentRounded, MasterAlpha);
}
void TBrushLoading::SetAdjustColorGrdientSaturation(float aValue) {
    SetAdjustments(aValue, AdjustmentLightness.FAdjustmentRounded, AdjustmentHue.FAdjustmentRounded,
                   AdjustmentShift.FAdjustmentRounded, MasterAlpha);
}
void TBrushLoading::SetAdjustColorGrdientShift(float aValue) {
    SetAdjustments(AdjustmentSaturation.FAdjustmentRounded, AdjustmentLightness.FAdjustmentRounded,
                   AdjustmentHue.FAdjustmentRounded, aValue, MasterAlpha);
}
void TBrushLoading::PerformAdjustment(int aKind, float aValue) {
    // Needed before the setters, because SetValue would turn a NaN into 0 and an infinity into 1
    // or -1 instead of leaving the adjustment alone.
    if (!std::isfinite(aValue)) return;
    switch (aKind) {
    case 0:
        SetAdjustColorGrdient(aValue);
        break;
    case 1:
        SetAdjustColorGrdientSaturation(aValue);
        break;
    case 2:
        SetAdjustColorGrdientHue(aValue);
        break;
    case 3:
        SetAdjustColorGrdientShift(aValue);
        break;
    default:
        break;
    }
}
// A positive Delta lowers the value, which for lightness means a paler colour. The step starts
// from the rounded value and the result is clamped to -1..1 by SetValue; the three methods below
// work the same way.
void TBrushLoading::AdjustColorGrdient(float Delta) {
    SetAdjustColorGrdient(AdjustmentLightness.FAdjustmentRounded - Delta);
}
void TBrushLoading::AdjustColorGrdientHue(float Delta) {
    SetAdjustColorGrdientHue(AdjustmentHue.FAdjustmentRounded - Delta);
}
void TBrushLoading::AdjustColorGrdientSaturation(float Delta) {
    SetAdjustColorGrdientSaturation(AdjustmentSaturation.FAdjustmentRounded - Delta);
}
void TBrushLoading::AdjustColorGrdientShift(float Delta) {
    SetAdjustColorGrdientShift(AdjustmentShift.FAdjustmentRounded - Delta);
}

bool TBrushLoading::AdjustmentsAreAllZeros() const {
    return AdjustmentHue.FAdjustmentRounded == 0 && AdjustmentLightness.FAdjustmentRounded == 0 &&
           AdjustmentSaturation.FAdjustmentRounded == 0 && AdjustmentShift.FAdjustmentRounded == 0;
}

// Rebuilds the working gradient with the current adjustments. With SkipIfAllZero the rebuild is
// left out when it would have nothing to apply, but a flipped gradient still needs it.
void TBrushLoading::UpdateAdjustment(bool SkipIfAllZero) {
    if (!(SkipIfAllZero && AdjustmentsAreAllZeros() && !FFlipped))
        SetAdjustments(AdjustmentSaturation.FAdjustmentRounded, AdjustmentLightness.FAdjustmentRounded,
                       AdjustmentHue.FAdjustmentRounded, AdjustmentShift.FAdjustmentRounded, MasterAlpha);
    // Also covers the skipped rebuild, where the working stops may still differ from one another.
    if (FColorMode == cmMonoFromGradient && FGradientEditor_Color) {
        SetAllStopsToFirst(*FGradientEditor_Color);
        RefreshIfInitialized();
    }
}

void TBrushLoading::ResetAdjustment(bool ForceUpdateColor) {
    if (FGradientEditor_Color && FGradientEditor_Color_Base) {
        TGradientRamp& work = *FGradientEditor_Color;
        // Starting from the base drops the effect of the old adjustments from the colours before
        // their values are zeroed below.
        work.Assign(*FGradientEditor_Color_Base);
        if (FColorMode == cmMonoFromGradient) SetAllStopsToFirst(work);
        ApplySourceAlpha(work, FSourceAlphaMode, MasterAlpha);
        if (ForceUpdateColor || !AdjustmentSaturation.IsZero() || !AdjustmentHue.IsZero() ||
            !AdjustmentLightness.IsZero())
            RefreshIfInitialized();
    }
    // Zeroed last, since the test above still reads the old values. This happens even when no
    // gradients are bound.
    AdjustmentHue.Reset();
    AdjustmentLightness.Reset();
    AdjustmentSaturation.Reset();
    AdjustmentShift.Reset();
}

void TBrushLoading::SetColorMode(TLoadingColorMode v) {
    if (v == FColorMode) return;
    FColorMode = v;
    // Mono mode overwrites only the working stops, so returning to the gradient mode can restore
    // them from the base; the adjustments are zeroed on the way. Separate mono changes only the
    // mode here, and the texture follows at the next Reload or deposit colour update.
    if (v == mcGradient) {
        ResetAdjustment(false);
    } else if (v == cmMonoFromGradient && FGradientEditor_Color) {
        SetAllStopsToFirst(*FGradientEditor_Color);
        RefreshIfInitialized();
    }
}

void TBrushLoading::SetFlipped(bool v) {
    FFlipped = v;
    // The rebuild must not be skipped: after unflipping with all adjustments at zero, the working
    // gradient would stay mirrored.
    UpdateAdjustment(false);
}

void TBrushLoading::SetSourceAlphaMode(TSourceAlphaMode v) {
    if (v == FSourceAlphaMode) return;
    FSourceAlphaMode = v;
    if (FInitialized && FGradientEditor_Color && FGradientEditor_Color_Base) {
        FGradientEditor_Color->Assign(*FGradientEditor_Color_Base);
        ApplySourceAlpha(*FGradientEditor_Color, FSourceAlphaMode, MasterAlpha);
    }
}

void TBrushLoading::SetTempNoColor(bool v) {
    // Without this return a second call with true would save -1 as the lightness to restore.
    if (v == FTempNoColor) return;
    FTempNoColor = v;
    if (v) {
        FTempNoColorLightness = AdjustmentLightness.FAdjustmentRounded;
        // Lightness -1 turns every stop white, which in auto alpha mode means alpha 0, while the
        // base gradient keeps its colours.
        SetAdjustments(AdjustmentSaturation.FAdjustmentRounded, -1, AdjustmentHue.FAdjustmentRounded,
                       AdjustmentShift.FAdjustmentRounded, MasterAlpha);
    } else {
        SetAdjustments(AdjustmentSaturation.FAdjustmentRounded, FTempNoColorLightness,
                       AdjustmentHue.FAdjustmentRounded, AdjustmentShift.FAdjustmentRounded, MasterAlpha);
    }
}

// Each call with true starts the wait again from now; false ends it at once.
void TBrushLoading::SetNeedDelay(bool v) {
    FNeedDelay = v;
    FDabLoadingDelayDone = !v;
    if (v) FDelayStart = Now();
}

void TBrushLoading::SetTextureToColor(TColor32 c) {
    FLoadingTexture.Width = 1;
    FLoadingTexture.Height = 1;
    // A TColor32 holds alpha in the top byte, then red, green and blue, while the texture wants R,
    // G, B, A: 0x80FF4020 becomes FF 40 20 80.
    FLoadingTexture.Bytes = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)};
    ++FLoadingTexture.Revision;
}

// Derives all stored forms of the deposit colour from the one 32-bit value, so they stay in step.
// Change it only through here. The event comes last so that listeners read the finished set.
void TBrushLoading::UpdateDepositColor(TColor32 asColor32, bool ForceUpdate) {
    if (asColor32 == FDepositColor32 && !ForceUpdate) return;
    FDepositColor32 = asColor32;
    FDepositColorRGBA = Color32ToVector4f(asColor32);
    FDepositColorRGBAPM = TVector4f(TVector3f(FDepositColorRGBA) * FDepositColorRGBA.a, FDepositColorRGBA.a);
    FDepositColorCMYA = InvertColorVector(FDepositColorRGBA);
    FDepositColor = VectorToColor(FDepositColorRGBA);
    if (FColorMode == mcMonoSeparate) SetTextureToColor(FDepositColor32);
    if (OnDepositColorChange) OnDepositColorChange(this);
}

void TBrushLoading::UpdateDepositColorFromDelphiColor(TColor asColor) {
    UpdateDepositColor(WinColorToColor32(asColor), false);
}

void TBrushLoading::Reload() {
    if (FColorMode == mcMonoSeparate) {
        SetTextureToColor(FDepositColor32);
    } else if (FGradientEditor_Color) {
        // The root colour of the working gradient is also the deposit colour. Its change event
        // fires before the texture bytes below are rewritten.
        if (FGradientEditor_Color->StopCount() > 0)
            UpdateDepositColor(FGradientEditor_Color->GetColor(0), false);
        const auto& ramp = FGradientEditor_Color->Ramp();
        FLoadingTexture.Width = int(ramp.size());
        FLoadingTexture.Height = 1;
        FLoadingTexture.Bytes.resize(ramp.size() * 4);
        for (size_t i = 0; i < ramp.size(); ++i) {
            const TColor32 c = ramp[i];
            FLoadingTexture.Bytes[i * 4 + 0] = uint8_t(c >> 16);
            FLoadingTexture.Bytes[i * 4 + 1] = uint8_t(c >> 8);
            FLoadingTexture.Bytes[i * 4 + 2] = uint8_t(c);
            FLoadingTexture.Bytes[i * 4 + 3] = uint8_t(c >> 24);
        }
        ++FLoadingTexture.Revision;
    }
    if (FInitialized && OnNotifyColorChange) OnNotifyColorChange();
}

void TBrushLoading::RefreshIfInitialized() {
    if (FInitialized) Reload();
}

// Samples the adjusted working gradient, not the base. With none bound it returns transparent
// white, which is no paint.
TVector4f TBrushLoading::GetColorAt(float t) const {
    if (!FGradientEditor_Color) return TVector4f(1, 1, 1, 0);
    TVector4f c = Color32ToVector4f(FGradientEditor_Color->GetColorAt(t));
    if (PreMultiplyAlphaMode && c.a < 1) c = TVector4f(TVector3f(c) * c.a, c.a);
    return c;
}

void TBrushLoading::OnStrokeDown(const TVector4f& NewColor, float MaxLerp) {
    FStrokeDown = true;
    // Fixes one target per base stop for the whole stroke. Half-way dabs approach these mixes and
    // stop there, however long the stroke lasts, instead of reaching NewColor: with MaxLerp 0.5 a
    // black stop under a white colour ends at mid grey.
    FTargetColors.clear();
    if (!FGradientEditor_Color_Base) return;
    for (int i = 0; i < FGradientEditor_Color_Base->StopCount(); ++i) {
        TVector4f c = Color32ToVector4f(FGradientEditor_Color_Base->GetColor(i));
        c = c + (NewColor - c) * MaxLerp;
        c.a = 1;
        FTargetColors.push_back(VectorToColor32(c));
    }
}

// ---- gradient storage ----

bool ReadColorGradient(const TGradientStorage& aStorageColors, std::vector<TColor32>& Colors,
                       std::vector<float>& Stops) {
    // A missing or unreadable count also gives -1 and returns quietly; the other refusals write a
    // console message.
    const int n = aStorageColors.ReadInteger(ColorGradientCountKey(), -1);
    if (n == -1) return false;
    // A count that the keys cannot back up leaves the gradient as it is.
    if (n < 1 || n > 1024) {
        if (Console) Console->Display("Stored colour gradient ignored: node count " + std::to_string(n), 1);
        return false;
    }
    // Everything is read into local lists first, so the caller's lists keep their contents when
    // the gradient is refused.
    std::vector<TColor32> colors;
    std::vector<float> stops;
    for (int i = 0; i < n; ++i) {
        const std::string key = kGradientKey + "_Color" + std::to_string(i);
        const auto s = aStorageColors.ReadString(key);
        if (!s) break;
        if (!s->empty() && (*s)[0] == '$') {
            char* end = nullptr;
            const unsigned long v = std::strtoul(s->c_str() + 1, &end, 16);
            // Refuses a lone "$" and hex with other characters after it. The break leaves the list
            // short, and the count test at the end turns that into a refusal.
            if (s->size() == 1 || *end != '\0') break;
            colors.push_back(TColor32(v));
        } else {
            // Neither "$" hex nor an integer: the stored gradient is not used.
            int64_t v = 0;
            const auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
            if (s->empty() || ec != std::errc() || p != s->data() + s->size()) break;
            // Plain integers may be signed, as a 32-bit colour with a high alpha is negative when
            // written that way: "-1" gives 0xFFFFFFFF, opaque white.
            colors.push_back(TColor32(uint32_t(v)));
        }
    }
    // Stops are read only once all colours are there.
    for (int i = 0; i < n && int(colors.size()) == n; ++i) {
        const std::string key = kGradientKey + "_Stop" + std::to_string(i);
        const auto s = aStorageColors.ReadString(key);
        if (!s) break;
        float v = 0.0f;
        // Both routes end in ParseDecimal, so a comma works as the decimal mark.
        if (s->rfind("00", 0) == 0) {
            v = aStorageColors.ReadFloat(key, -1);
        } else {
            // A stop that is not a number reads 0.
            const auto d = ParseDecimal(*s);
            v = d ? *d : 0.0f;
        }
        // A stop lies on the ramp: outside it is clamped; one that is no finite number refuses the
        // whole gradient.
        if (!std::isfinite(v)) {
            if (Console)
                Console->Display("Stored colour gradient ignored: stop " + std::to_string(i) + " is " + *s,
                                 1);
            return false;
        }
        stops.push_back(std::clamp(v, 0.0f, 1.0f));
    }
    if (int(colors.size()) != n || int(stops.size()) != n) {
        if (Console)
            Console->Display("Stored colour gradient ignored: fewer colours or stops than its node count", 1);
        return false;
    }
    Colors = std::move(colors);
    Stops = std::move(stops);
    return true;
}

bool LoadColorGradient(TGradientRamp& Ramp, const TGradientStorage& Storage) {
    std::vector<TColor32> colors;
    std::vector<float> stops;
    if (!ReadColorGradient(Storage, colors, stops)) return false;
    Ramp.SetGradient(colors, stops);
    return true;
}

void SaveColorGradient(const TGradientRamp& Ramp, TGradientStorage& aStorageColors) {
    std::vector<TColor32> colors;
    std::vector<float> stops;
    Ramp.AquireGradient(colors, stops);
    // Keys left by a longer gradient are not removed here; the count keeps ReadColorGradient from
    // reaching them.
    aStorageColors.WriteInteger(ColorGradientCountKey(), int(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i) {
        aStorageColors.WriteString(kGradientKey + "_Color" + std::to_string(i),
                                   IntToHexText(int32_t(colors[i])));
        // Stops lie on the ramp (0 .. 1): one that does not is written as the nearest end, one that
        // is no number as 0, so the text is always "0.000" .. "1.000".
        const float stop = std::isnan(stops[i]) ? 0.0f : std::clamp(stops[i], 0.0f, 1.0f) + 0.0f; // -0 as 0
        char buf[32];
        // to_chars ignores the locale, so the text always has a point as its decimal mark, for
        // example "0.333".
        const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, stop, std::chars_format::fixed, 3);
        if (ec != std::errc()) throw ELumiwash("Cannot write gradient stop " + std::to_string(i));
        aStorageColors.WriteString(kGradientKey + "_Stop" + std::to_string(i), std::string(buf, p));
    }
}

std::string ColorGradientCountKey() {
    return kGradientKey + "_NodeCount";
}

std::optional<std::string> TGradientPairsStorage::ReadString(const std::string& Key) const {
    // A bound Read function answers alone and the written pairs are not consulted. Without it the
    // first pair with the key wins, as WriteString appends and does not replace.
    if (Read) return Read(Key);
    for (const auto& [k, v] : Written)
        if (k == Key) return v;
    return std::nullopt;
}

void TGradientPairsStorage::WriteString(const std::string& Key, const std::string& Value) {
    Written.emplace_back(Key, Value);
}

bool TBrushLoading::LoadColorGradient(const TGradientStorage& aStorageColors) {
    std::vector<TColor32> colors;
    std::vector<float> stops;
    if (!ReadColorGradient(aStorageColors, colors, stops)) return false;
    if (FGradientEditor_Color_Base) FGradientEditor_Color_Base->SetGradient(colors, stops);
    // The working gradient is set too because SetAdjustments writes only colours when the counts
    // match, and the new stop places would not reach it.
    if (FGradientEditor_Color) FGradientEditor_Color->SetGradient(colors, stops);
    UpdateAdjustment(false);
    return true;
}

void TBrushLoading::SaveColorGradient(TGradientStorage& aStorageColors) const {
    // Saves the base, so the adjustments are not baked into the stored colours. The lw:: prefix is
    // needed because the member of the same name hides the free function.
    if (FGradientEditor_Color_Base) lw::SaveColorGradient(*FGradientEditor_Color_Base, aStorageColors);
}

// ---- adjustment texts ----

std::string TBrushLoading::ConsolidatedAdjustmentAsString() const {
    // Lists only the adjustments in use: lightness -0.25 with hue 0.1 gives "L - 0.25   H + 0.10"
    // between the outer spaces. IsZero tests the unrounded value, so 0.004 still appears, as
    // "0.00" without a sign.
    std::string s = "   ";
    if (!AdjustmentLightness.IsZero()) s += "L " + AdjustmentText(AdjustmentLightness) + "   ";
    if (!AdjustmentShift.IsZero()) s += "F " + AdjustmentText(AdjustmentShift) + "   ";
    if (!AdjustmentSaturation.IsZero()) s += "S " + AdjustmentText(AdjustmentSaturation) + "   ";
    if (!AdjustmentHue.IsZero()) s += "H " + AdjustmentText(AdjustmentHue) + "   ";
    return s;
}

std::string TBrushLoading::GetAdjustmentLightnessShiftHintString() const {
    return "L " + AdjustmentText(AdjustmentLightness) + "   Sh " + AdjustmentText(AdjustmentShift);
}

std::string TBrushLoading::GetAdjustmentSatHueString() const {
    return "S " + AdjustmentText(AdjustmentSaturation) + "   H " + AdjustmentText(AdjustmentHue);
}

// ---- wetness ----

void TBrushLoading::RecordCommand(char Command, const std::vector<float>& Params) const {
    if (OnRecordCommand) OnRecordCommand(Command, Params);
}

void TBrushLoading::MasterWetnessChanged(float aWetness) {
    // Updated before the event, so a listener already reads the multiplier for the new wetness.
    UpdateFineSplitTCMultipler(0, 0);
    if (OnMasterWetnessChange) OnMasterWetnessChange(aWetness);
}

void TBrushLoading::UserAdjustWetness(float aStepDir, float Pressure, double DeltaTime) {
    FMasterWetness.AdjustWetness(aStepDir, Pressure, DeltaTime);
    // Records the wetness that resulted, not the step, so the record does not depend on pressure
    // or timing.
    RecordCommand('w', {FMasterWetness.FValue});
}

void TBrushLoading::UserWetnessAddOneStep() {
    // The first wetness control that is on takes the step: very easy wetness, then the easy
    // levels, then a plain step of 0.02. An unset query hook counts as off.
    if (VeryEasyWetness && OnQueryVeryEasyWetnessOn && OnQueryVeryEasyWetnessOn())
        VeryEasyWetness->IncrementByOneStep();
    else if (FMasterWetness.FUseEasyLevel)
        FMasterWetness.SetEasyLevel(FMasterWetness.FEasyLevel + 1);
    else
        UserAdjustWetness(0.02f, 1, 1);
}

void TBrushLoading::UserWetnessMinusOneStep() {
    if (VeryEasyWetness && OnQueryVeryEasyWetnessOn && OnQueryVeryEasyWetnessOn())
        VeryEasyWetness->DecrementByOneStep();
    else if (FMasterWetness.FUseEasyLevel)
        FMasterWetness.SetEasyLevel(FMasterWetness.FEasyLevel - 1);
    else
        UserAdjustWetness(-0.02f, 1, 1);
}

void TBrushLoading::ApplyMasterWetnessToEasyLevel() {
    if (FMasterWetness.FUseEasyLevel)
        FMasterWetness.SetEasyLevel(FMasterWetness.GetEasyLevelFromWetness(FMasterWetness.FValue));
}

void TBrushLoading::SetEasyWetnessLevels(bool v) {
    FEasyWetnessLevels = v;
    FMasterWetness.SetUseEasyLevel(v);
}

void TBrushLoading::UpdateFineSplitTCMultipler(float WetnessDelta, float spread) {
    // Grows with wetness and levels off at wetness 0.05. With no delta or spread, wetness 0 gives
    // 0.9 / 1.01, about 0.89; 0.025 gives 0.9 / 0.51, about 1.76; from 0.05 up it is 0.9 / 0.01 =
    // 90. The 0.01 prevents a division by zero, and spread lowers the result.
    FFineSplitTCMultipler =
        0.9f / (std::max(1 - (FMasterWetness.FValue / 0.05f + WetnessDelta - spread * 0.25f), 0.0f) + 0.01f);
}

void TBrushLoading::OnStrokeProgress(float aDeltaDistance) {
    if (OnAdvanceStrokeDistance) OnAdvanceStrokeDistance(aDeltaDistance);
    // Water is used up by distance travelled, and only when consumption is switched on.
    if (VeryEasyWetness && VeryEasyWetness->FUseConsumption) VeryEasyWetness->ConsumeProgress(aDeltaDistance);
}

} // namespace lw
