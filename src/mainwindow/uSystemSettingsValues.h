#pragma once
// What the system settings dialog's rows mean to the rest of the program: the numbers behind its
// choices, the modes they select, and the few checks of typed values. No Qt; the dialog and the
// composition root's readers use these, so a restore without widgets gives the same answers.
#include <optional>
#include <string>
#include <string_view>

#include "uMainWindow.h"
#include "uSettingsModel.h"
#include "uWin8API.h" // TScreenOrientation

namespace lw {

enum TSaveArtworkFileMode { smPrompt, smAutoIncrement, smOverwrite };
enum TProgressFeedbackMode { pfmDialog, pfmHint };

// The keep period's items 10, 30, 180 and 365 days; -1 (for ever) for "∞" or no selection.
int KeepPeriodDaysOfIndex(int Index);
// The auto-save interval's items in minutes; 15 for no selection.
int AutoSaveMinutesOfIndex(int Index);
// An import size limit item: -1 for "None", else its number; 2048 when the text is no number.
int DimLimitOfItem(std::string_view Item);
// A rendering frame-rate item's number; 20 when the text is no number.
int RenderingFPSLimitOfItem(std::string_view Item);
// A simulation frame-rate item's number; 300 when the text is no number.
int SimulationFPSLimitOfItem(std::string_view Item);
// The preview sizes 512, 1024, 1440, 2048, 3072 and 4096 in turn; 1024 for no selection.
int PreviewSizeOfIndex(int Index);
// "Every Start", "Daily", "Weekly", "Don't update": the start-up check. -1 and others: weekly.
TCheckUpdate CheckUpdateOfIndex(int Index);
// The rotate step's slider value (1 .. 6; 0 counts as 1) in degrees: value x 2.5.
float RotateStepDegrees(int Value);
// The orientation an item gives, by its caption: "Free " none (soFree), "Landscape" and "Portrait"
// each with its flipped twin; "Auto" (3) and others: nullopt (the gravity sensor decides).
std::optional<TScreenOrientation> OrientationOfItem(int Index);
// A pen-ID limit as typed: the number when the whole text is a positive integer, else nullopt.
std::optional<int> ParsePenIDLimit(const std::string& Text);
// Whether a typed character may go into a pen-ID limit edit (digits and Backspace).
bool PenIDLimitKeyAllowed(char32_t Key);

// The simulation frame-rate combo as its change applies it: nothing selected (a first start) selects
// the third item, "300"; the stored value "FPSLimitIndex" follows the index. Returns the limit.
int ApplySimulationFPSChoice(TSettingsModel& M);

// The dialog's public properties, read from the model.
struct TSystemSettingsValues {
    const TSettingsModel& M;
    int FPSLimit() const;
    int DimLimit() const;
    bool PreviewFileQualityHigh() const;
    TSaveArtworkFileMode SaveArtworkFileMode() const;
    bool UseSaveAs() const { return SaveArtworkFileMode() == smPrompt; }
    bool AutoSaveWithIncrement() const { return SaveArtworkFileMode() == smAutoIncrement; }
    bool MultiMouseEnabled() const;
    bool SubPixelAccuracy() const;
    int AutoSaveKeepPeriodInDays() const;
    TProgressFeedbackMode AutoSaveProgressFeedbackMode() const;
    int ScreenCacheRefreshFPSLimit() const;
    int PreviewSize() const;
    bool UserChoseAutoOrientation() const;
};

} // namespace lw
