#pragma once
// The colour gradient the brush carries from root (0) to tip (1): nodes with a stop position and a
// 32-bit colour, kept sorted by stop, one of them optionally selected, and the 128 x 1 strip built
// from them that the brush loading uploads as its loading texture. The colour panel's two gradient
// editors show and edit one each (the base gradient and the applied gradient); the brush loading
// reads and writes them through this model. The widget TGradientEditor views one.
#include <functional>
#include <vector>

#include "uUtilsColor.h"

namespace lw {

class TGradientRamp {
public:
    static constexpr int kRampWidth = 128;

    TGradientRamp();

    int StopCount() const { return int(FStops.size()); }
    int GetColorsNumber() const { return int(FColors.size()); }
    TColor32 GetColor(int Index) const;
    float GetStop(int Index) const;
    float GetStopPos(int Index) const { return GetStop(Index); }
    // The gradient's colour at a stop, full-precision weight between the neighbouring nodes.
    TColor32 GetColor(float Stop) const;
    // The gradient's colour at t with positions quantised to 1/255.
    TColor32 GetColorAt(float t) const;

    // ---- editing (every stop kept sorted; the selection follows its node)
    // Appends a node (stop clamped to 0 .. 1) and selects it.
    void AddItem(TColor32 Color, float Stop);
    // A node carrying the ramp's own colour at that stop.
    void AddAutoItem(float Stop) { AddItem(GetColor(Stop), Stop); }
    // Sets colour and stop of a node; the stop is taken as given.
    void SetItem(TColor32 Color, float Stop, int Index);
    void SetColor(TColor32 Color, int Index);
    void SetStop(float Position, int Index); // clamped to 0 .. 1
    // Fewer than three nodes or an index outside them: nothing.
    void DeleteItem(int Index);
    // N nodes at i / N (new colours transparent black, existing ones kept); no events.
    void SetStops(int N);
    // A batch of colour changes with one strip rebuild at its end.
    void BeginSetColor() { ++FUpdateCount; }
    void EndSetColor();
    void Assign(const TGradientRamp& Other);
    void AquireGradient(std::vector<TColor32>& Colors, std::vector<float>& Stops) const;
    // The two lists must have the same length (a mismatch raises ELumiwash, nothing changes). Stops
    // are taken as given (a NaN reads 0); a selection past the last node becomes none.
    void SetGradient(const std::vector<TColor32>& Colors, const std::vector<float>& Stops);

    // ---- selection: any negative index means none
    int SelectedIndex() const { return FSelectedIndex; }
    // A value past the last node is ignored; otherwise stored, raising OnSelectionChange.
    void SetSelectedIndex(int Value);
    void Deselect();
    bool HasSelection() const { return FSelectedIndex >= 0 && FSelectedIndex < StopCount(); }
    // The selected node's colour and stop; unchanged when nothing is selected.
    void GetSelected(TColor32& Color, float& Stop) const;
    // The selected node's colour, or the first node's when nothing is selected.
    TColor32 SelectedColor() const;

    // The strip: kRampWidth columns of ARGB (RenderRamp of the nodes); in RYB mode through the
    // RYB mapping.
    const std::vector<TColor32>& Ramp() const { return FRamp; }
    bool RYBMode() const { return FRYBMode; }
    void SetRYBMode(bool V);
    // The RYB table changed: in RYB mode the strip is rebuilt (and OnChange raised).
    void RefreshRYB();

    // Columns 0 .. Width - 1 of a gradient: linear 8-bit weights between neighbouring nodes (column
    // x of a pair weighs ((x - x0) * 256) div (x1 - x0)), the end colours held before the first and
    // after the last node, a pair on one column a hard edge.
    static std::vector<TColor32> RenderRamp(const std::vector<TColor32>& Colors, const std::vector<float>& Stops,
                                            int Width);
    // Exchange sort by stop; returns where the node at Tracked ended up.
    static int SortStops(std::vector<TColor32>& Colors, std::vector<float>& Stops, int Tracked);
    // X's colour at weight w out of 255 over Y, with X's alpha.
    static TColor32 BlendKeepAlpha(TColor32 X, TColor32 Y, int w);
    // All four channels: X * w / 255 + Y * (255 - w) / 255.
    static TColor32 CombineWeighted(TColor32 X, TColor32 Y, int w);

    // Raised after every strip rebuild (the editor repaints, the host reacts).
    std::function<void()> OnChange;
    // A node's colour was set (before OnChange; once at the end of a batch).
    std::function<void()> OnNodeColorChange;
    std::function<void()> OnSelectionChange;
    // The viewer's hook: after every strip rebuild and selection change (the widget repaints).
    std::function<void()> OnViewChange;

private:
    void Changed();
    void RebuildRamp();
    void CheckIndex(int Index) const;
    std::vector<TColor32> FColors;
    std::vector<float> FStops;
    std::vector<TColor32> FRamp;
    int FSelectedIndex = -1;
    int FUpdateCount = 0;
    bool FNodeColorChangedInBatch = false;
    bool FRYBMode = false;
};

} // namespace lw
