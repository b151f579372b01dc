/*
 * Keeps a colour gradient as two parallel arrays, colours and stops, and renders them into a strip
 * of packed colours. Adding a node or moving its stop re-sorts both arrays and carries the
 * selected index along; SetGradient takes its nodes in the order given, so its caller supplies
 * them sorted, as the lookups expect. Most edits end in Changed, which rebuilds the strip and
 * raises OnChange unless a batch is open. OnViewChange comes from the rebuild itself, ahead of
 * OnChange. The two colour lookups work from the nodes and not from the strip, so the RYB mapping
 * does not show in them.
 */
#include "uGradientRamp.h"

#include <algorithm>
#include <cmath>

#include "uConvexHull.h"
#include "uRGBRYBUtils.h"

namespace lw {

namespace {
uint32_t Channel(TColor32 c, int shift) {
    return (c >> shift) & 0xFFu;
}
// Round(a * v / 255) for bytes a and v.
uint32_t Product(uint32_t a, uint32_t v) {
    return (a * v + 127) / 255;
}
} // namespace

// The two weights add up to 255, so a channel cannot overflow into its neighbour. With X 200, Y
// 100 and w 64: (12800 + 19100 + 127) / 255 = 125.
TColor32 TGradientRamp::CombineWeighted(TColor32 X, TColor32 Y, int w) {
    if (w <= 0) return Y;
    if (w >= 255) return X;
    TColor32 r = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r |= ((Channel(X, shift) * uint32_t(w) + Channel(Y, shift) * uint32_t(255 - w) + 127) / 255) << shift;
    return r;
}

TColor32 TGradientRamp::BlendKeepAlpha(TColor32 X, TColor32 Y, int w) {
    // Here Y comes back whole, its alpha included; at the other weights the alpha is X's.
    if (w <= 0) return Y;
    if (w >= 255) return X;
    TColor32 r = X & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // The products are rounded one by one, so the result can differ by one from
        // CombineWeighted: X 1, Y 2, w 100 gives 0 + 1 = 1 here and 2 there.
        const uint32_t v = Product(uint32_t(w), Channel(X, shift)) + Product(uint32_t(255 - w), Channel(Y, shift));
        r |= std::min(v, 255u) << shift;
    }
    return r;
}

std::vector<TColor32> TGradientRamp::RenderRamp(const std::vector<TColor32>& Colors, const std::vector<float>& Stops,
                                                 int Width) {
    std::vector<TColor32> cols(size_t(std::max(Width, 0)), 0u);
    const size_t n = std::min(Colors.size(), Stops.size());
    if (n == 0 || Width <= 0) return cols;
    auto column = [Width](float s) {
        // Clamped while still a double, so a stop far outside 0 .. 1 cannot overflow the int. Such
        // a stop lands just beyond the strip, and the weights of its pair are measured to that
        // column.
        const double x = std::round(double(Width) * double(std::isfinite(s) ? s : 0.0f));
        return int(std::clamp(x, -1.0, double(Width) + 1));
    };
    auto fill = [&](int from, int to, TColor32 c) {
        for (int x = std::max(from, 0); x < std::min(to, Width); ++x)
            cols[size_t(x)] = c;
    };
    fill(0, column(Stops[0]), Colors[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        const int x0 = column(Stops[i]), x1 = column(Stops[i + 1]);
        if (x1 <= x0) continue; // a hard edge
        // At width 128, stops 0.25 and 0.75 give x0 = 32 and x1 = 96; column 64 weighs the right
        // colour 32 * 256 / 64 = 128.
        for (int x = std::max(x0, 0); x < std::min(x1, Width); ++x)
            cols[size_t(x)] = CombineWeighted(Colors[i + 1], Colors[i], ((x - x0) * 256) / (x1 - x0));
    }
    fill(column(Stops[n - 1]), Width, Colors[n - 1]);
    return cols;
}

// A Tracked of -1 matches no index and comes back as -1, so "no selection" survives the sort. The
// sort is not stable: stops 0.5 (a), 0.5 (b), 0.2 end as 0.2, 0.5 (b), 0.5 (a).
int TGradientRamp::SortStops(std::vector<TColor32>& Colors, std::vector<float>& Stops, int Tracked) {
    const int n = int(std::min(Colors.size(), Stops.size()));
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (Stops[size_t(j)] < Stops[size_t(i)]) {
                std::swap(Stops[size_t(i)], Stops[size_t(j)]);
                std::swap(Colors[size_t(i)], Colors[size_t(j)]);
                if (j == Tracked)
                    Tracked = i;
                else if (i == Tracked)
                    Tracked = j;
            }
    return Tracked;
}

TGradientRamp::TGradientRamp() : FColors{0xFF000000u, 0xFFFFFFFFu}, FStops{0.0f, 1.0f} {
    RebuildRamp();
}

void TGradientRamp::CheckIndex(int Index) const {
    if (Index < 0 || Index >= StopCount()) throw EListIndexOutOfRange(Index, StopCount());
}

TColor32 TGradientRamp::GetColor(int Index) const {
    CheckIndex(Index);
    return FColors[size_t(Index)];
}

float TGradientRamp::GetStop(int Index) const {
    CheckIndex(Index);
    return FStops[size_t(Index)];
}

TColor32 TGradientRamp::GetColor(float Stop) const {
    const int n = StopCount();
    if (n == 0) return 0;
    // The negated test also sends a NaN to the first colour.
    if (!(Stop > FStops.front())) return FColors.front();
    if (Stop >= FStops.back()) return FColors.back();
    for (int i = 1; i < n; ++i) {
        const float s1 = FStops[size_t(i)];
        if (s1 > Stop) {
            const float s0 = FStops[size_t(i) - 1];
            // Stops 0.2 and 0.6 with Stop 0.3 give 0.25 * 255, rounded to 64. At a stop shared by
            // two inner nodes the later colour wins here, whereas GetColorAt yields the earlier
            // one.
            const int w = s1 > s0 ? int(std::lround((Stop - s0) / (s1 - s0) * 255.0f)) : 255;
            return CombineWeighted(FColors[size_t(i)], FColors[size_t(i) - 1], w);
        }
    }
    return FColors.back();
}

TColor32 TGradientRamp::GetColorAt(float t) const {
    const int n = StopCount();
    if (n == 0) return 0;
    if (std::isnan(t) || t < FStops.front()) return FColors.front();
    if (t > FStops.back()) return FColors.back();
    for (int i = 0; i + 1 < n; ++i) {
        if (t <= FStops[size_t(i) + 1]) {
            const long b = std::lround(255.0 * FStops[size_t(i)]);
            const long c = std::lround(255.0 * FStops[size_t(i) + 1]);
            const long d = std::lround(255.0 * t);
            // Two stops on the same 1/255 step would divide by zero below.
            if (b == c) return FColors[size_t(i)];
            // Stops 0 and 1 with t = 0.5 give d = 128 and w = 128 * 256 / 255 = 128. At the right
            // node w reaches 256, and the clamp to 255 returns that node's colour exactly.
            const long w = ((d - b) * 256) / (c - b);
            // Alpha blends with the colour: the loading's auto alpha falls from root to tip, and the
            // right node's alpha over the whole interval would leave the bristles nearly bare.
            return CombineWeighted(FColors[size_t(i) + 1], FColors[size_t(i)], int(std::clamp(w, 0L, 255L)));
        }
    }
    return FColors.back();
}

void TGradientRamp::AddItem(TColor32 Color, float Stop) {
    FColors.push_back(Color);
    FStops.push_back(std::isnan(Stop) ? 0.0f : std::clamp(Stop, 0.0f, 1.0f));
    // The new node sits last before the sort, so tracking that index selects it wherever it lands.
    FSelectedIndex = SortStops(FColors, FStops, StopCount() - 1);
    Changed();
    if (OnSelectionChange) OnSelectionChange();
}

void TGradientRamp::SetItem(TColor32 Color, float Stop, int Index) {
    CheckIndex(Index);
    FColors[size_t(Index)] = Color;
    FStops[size_t(Index)] = std::isnan(Stop) ? 0.0f : Stop;
    FSelectedIndex = SortStops(FColors, FStops, FSelectedIndex);
    Changed();
}

void TGradientRamp::SetColor(TColor32 Color, int Index) {
    CheckIndex(Index);
    FColors[size_t(Index)] = Color;
    // Inside a batch the strip and both events wait for its end (one notice for all nodes).
    if (FUpdateCount > 0) {
        FNodeColorChangedInBatch = true;
        return;
    }
    RebuildRamp();
    if (OnNodeColorChange) OnNodeColorChange();
    if (OnChange) OnChange();
}

void TGradientRamp::SetStop(float Position, int Index) {
    CheckIndex(Index);
    FStops[size_t(Index)] = std::isnan(Position) ? 0.0f : std::clamp(Position, 0.0f, 1.0f);
    // Index may be stale after this: moving node 0 of stops 0, 0.5, 1 to 0.7 leaves it at index 1.
    // A caller that drags a node can follow it through the selection.
    FSelectedIndex = SortStops(FColors, FStops, FSelectedIndex);
    Changed();
}

void TGradientRamp::DeleteItem(int Index) {
    if (StopCount() < 3 || Index < 0 || Index >= StopCount()) return;
    FColors.erase(FColors.begin() + Index);
    FStops.erase(FStops.begin() + Index);
    // Remembered because the index changes before the event, which waits until the strip is
    // rebuilt.
    const bool wasSelected = Index == FSelectedIndex;
    if (wasSelected)
        FSelectedIndex = -1;
    else if (FSelectedIndex > Index)
        --FSelectedIndex;
    Changed();
    if (wasSelected && OnSelectionChange) OnSelectionChange();
}

void TGradientRamp::SetStops(int N) {
    N = std::max(N, 0);
    FColors.resize(size_t(N), 0u);
    FStops.resize(size_t(N));
    // The last stop stays below 1: N = 4 gives 0, 0.25, 0.5, 0.75, and the last colour fills the
    // rest of the strip.
    for (int i = 0; i < N; ++i)
        FStops[size_t(i)] = float(i) / float(N);
    if (FSelectedIndex >= N) FSelectedIndex = -1;
    // Bypasses Changed, so OnChange stays silent and an open batch does not delay the rebuild;
    // OnViewChange is still raised.
    RebuildRamp();
}

// Batches nest, and the work waits for the outermost end. Without a colour change Changed still
// runs, which picks up other edits made inside the batch.
void TGradientRamp::EndSetColor() {
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && FNodeColorChangedInBatch) {
        // Cleared before the handlers run, so a batch opened by one of them starts clean.
        FNodeColorChangedInBatch = false;
        RebuildRamp();
        if (OnNodeColorChange) OnNodeColorChange();
        if (OnChange) OnChange();
        return;
    }
    Changed();
}

void TGradientRamp::Assign(const TGradientRamp& Other) {
    if (&Other == this) return;
    SetGradient(Other.FColors, Other.FStops);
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
        FStops.push_back(std::isnan(s) ? 0.0f : s);
    // A selection the new nodes do not reach names none (the editor would read past the arrays).
    if (FSelectedIndex >= StopCount()) FSelectedIndex = -1;
    Changed();
}

void TGradientRamp::SetSelectedIndex(int Value) {
    if (Value >= StopCount()) return;
    FSelectedIndex = Value < 0 ? -1 : Value;
    if (OnViewChange) OnViewChange();
    if (OnSelectionChange) OnSelectionChange();
}

// Unlike SetSelectedIndex(-1), this does not raise OnSelectionChange.
void TGradientRamp::Deselect() {
    FSelectedIndex = -1;
    if (OnViewChange) OnViewChange();
}

void TGradientRamp::GetSelected(TColor32& Color, float& Stop) const {
    if (!HasSelection()) return;
    Color = FColors[size_t(FSelectedIndex)];
    Stop = FStops[size_t(FSelectedIndex)];
}

TColor32 TGradientRamp::SelectedColor() const {
    if (HasSelection()) return FColors[size_t(FSelectedIndex)];
    return FColors.empty() ? 0u : FColors.front();
}

void TGradientRamp::SetRYBMode(bool V) {
    if (V == FRYBMode) return;
    FRYBMode = V;
    Changed();
}

void TGradientRamp::RefreshRYB() {
    if (FRYBMode) Changed();
}

void TGradientRamp::Changed() {
    if (FUpdateCount > 0) return;
    RebuildRamp();
    if (OnChange) OnChange();
}

// The RYB mapping is applied to the finished strip, after blending, so the nodes keep their own
// colours and switching the mode off restores the plain strip.
void TGradientRamp::RebuildRamp() {
    FRamp = RenderRamp(FColors, FStops, kRampWidth);
    // The strip is also the brush's loading texture: its alpha is the paint's coverage and stays.
    if (FRYBMode)
        for (TColor32& c : FRamp)
            c = Color32ToRYBKeepAlpha(c);
    if (OnViewChange) OnViewChange();
}

} // namespace lw
