#include "uGradientRamp.h"

#include <algorithm>
#include <cmath>

#include "uConvexHull.h"

namespace lw {

namespace {
uint32_t Channel(TColor32 c, int shift) {
    return (c >> shift) & 0xFFu;
}

TColor32 Blend8(TColor32 c0, TColor32 c1, uint32_t w) {
    TColor32 r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = (Channel(c0, shift) * (255 - w) + Channel(c1, shift) * w + 127) / 255;
        r |= v << shift;
    }
    return r;
}
} // namespace

TGradientRamp::TGradientRamp() : FColors{0xFF000000u, 0xFFFFFFFFu}, FStops{0.0f, 1.0f} {
    RebuildRamp();
}

TColor32 TGradientRamp::GetColor(int Index) const {
    if (Index < 0 || Index >= StopCount()) throw EListIndexOutOfRange(Index, StopCount());
    return FColors[size_t(Index)];
}

float TGradientRamp::GetStop(int Index) const {
    if (Index < 0 || Index >= StopCount()) throw EListIndexOutOfRange(Index, StopCount());
    return FStops[size_t(Index)];
}

TColor32 TGradientRamp::GetColorAt(float t) const {
    const int n = StopCount();
    if (n == 0) return 0;
    if (!(t > FStops.front())) return FColors.front();
    if (t >= FStops.back()) return FColors.back();
    for (int k = 0; k + 1 < n; ++k) {
        const float p0 = FStops[size_t(k)], p1 = FStops[size_t(k) + 1];
        if (t <= p1) {
            if (p1 <= p0) return FColors[size_t(k) + 1];
            const float f = std::clamp((t - p0) / (p1 - p0), 0.0f, 1.0f);
            return Blend8(FColors[size_t(k)], FColors[size_t(k) + 1], uint32_t(RoundHalfEven(255.0 * f)));
        }
    }
    return FColors.back();
}

void TGradientRamp::SetColor(TColor32 Color, int Index) {
    GetColor(Index);
    FColors[size_t(Index)] = Color;
    Changed();
}

void TGradientRamp::SetStop(float Position, int Index) {
    GetStop(Index);
    FStops[size_t(Index)] = std::isnan(Position) ? 0.0f : std::clamp(Position, 0.0f, 1.0f);
    Changed();
}

void TGradientRamp::EndSetColor() {
    if (FUpdateCount > 0) --FUpdateCount;
    Changed();
}

void TGradientRamp::Assign(const TGradientRamp& Other) {
    if (&Other == this) return;
    FColors = Other.FColors;
    FStops = Other.FStops;
    Changed();
}

void TGradientRamp::AquireGradient(std::vector<TColor32>& Colors, std::vector<float>& Stops) const {
    Colors = FColors;
    Stops = FStops;
}

void TGradientRamp::SetGradient(const std::vector<TColor32>& Colors, const std::vector<float>& Stops) {
    if (Colors.size() != Stops.size()) throw ELumiwash("Gradient colours and stops differ in number");
    FColors = Colors;
    FStops.clear();
    for (float s : Stops)
        FStops.push_back(std::isnan(s) ? 0.0f : std::clamp(s, 0.0f, 1.0f));
    Changed();
}

void TGradientRamp::Changed() {
    if (FUpdateCount > 0) return;
    RebuildRamp();
    if (OnChange) OnChange();
}

void TGradientRamp::RebuildRamp() {
    FRamp.resize(kRampWidth);
    for (int i = 0; i < kRampWidth; ++i)
        FRamp[size_t(i)] = GetColorAt(float(i) / float(kRampWidth - 1));
}

} // namespace lw
