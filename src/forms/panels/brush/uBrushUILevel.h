#pragma once
// The brush display level: how much of the virtual brush is drawn over the canvas, from nothing (0)
// to the full brush with its handle (5). Applying a level sets a fixed combination of the settings
// window's brush display switches (through the model, so their own handlers run), of the main
// window's brush drawing and of the screen cache. While a pointer is down on the canvas the main
// window may force a detailed level and drop back to the chosen one afterwards.
//
// The level's combo and slider rows drive it once Bind has run. Main thread only; the model must
// outlive the object.
#include <functional>
#include <string>
#include <vector>

namespace lw {

class TSettingsModel;

enum TBrushTuftShader { btsOutline = 0, btsSimple = 1 };

// One level's switches.
struct TBrushUILevelRow {
    const char* Name;
    bool ForceHiddenBrush, HandleShown, HandleIndicativeOnly, Shadow, CorrectTransparency;
    TBrushTuftShader TuftShader;
    bool DotCursor;
};
// The six levels, "None" to "Full".
const TBrushUILevelRow& BrushUILevelRow(int Level);
constexpr int BrushUILevelCount = 6;

struct TBrushUILevelHost {
    std::function<void(bool shown)> SetDotCursorVisible;
    std::function<void(bool indicativeOnly)> SetHandleIndicativeOnly;
    std::function<void(TBrushTuftShader)> SetTuftShader;
    // The separate brush layer (asked for and level above 2) and the sprayer aim's transparency.
    std::function<void(bool correctTransparency, int level)> UpdateUseBrushLayer;
    // The brush top marker for the handle model and level, then a brush parameter change.
    std::function<void(int level, bool moveToScreenCenter)> BrushParamChanged;
    std::function<void(bool enabled)> SetFaderEnabled;
    std::function<void(bool needed)> SetCacheNeedsBrushLayer;
    std::function<void(const std::string& text)> SetComboHint;
    std::function<void(const std::string& text, int colour)> Console;
};

class TBrushUILevel {
public:
    explicit TBrushUILevel(TSettingsModel& Model);
    ~TBrushUILevel();
    TBrushUILevel(const TBrushUILevel&) = delete;
    TBrushUILevel& operator=(const TBrushUILevel&) = delete;

    TBrushUILevelHost Host;
    // The combo's and the slider's change handlers.
    void Bind();

    void SetBrushUILevel(int Level, bool MoveBrushToScreenCenter, bool ForceUpdate);
    void ForceDisplayBrushUILevel(bool ForceDisplay);
    // The combo limited to 0..2, then its change handler.
    void AvoidUsingDetailedBrushVis();

    // The applied level (-1 before the first).
    int Level() const { return FLevel; }
    bool Forced() const { return FForcedDisplay; }
    // The combo's level.
    int ChosenLevel() const;
    const std::string& Hint() const { return FHint; }

private:
    TSettingsModel& FModel;
    std::vector<int> FTokens;
    int FLevel = -1;
    bool FForcedDisplay = false;
    std::string FHint;
};

} // namespace lw
