/*
 * Translates the raw state of the settings controls, a list's index or its item text, into the
 * numbers and enum values they stand for. The free functions hold the mappings and their
 * fallbacks. The TSystemSettingsValues getters read the model M on each call and mostly pass the
 * result through those functions, so a mapping can be changed without touching its getter.
 * Index-based mappings depend on the order of the list's items, text-based ones on their exact
 * wording.
 */
#include "uSystemSettingsValues.h"

#include <charconv>

namespace lw {

namespace {

using C = TSystemSettingsCtl;

// The whole text must be a number: "60" gives 60, while "60 fps", " 60", "+60", an empty text or
// one too large for int gives nullopt. A leading minus is accepted, so callers that need a
// positive number check the range themselves.
std::optional<int> WholeNumber(std::string_view Text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
    if (Text.empty() || ec != std::errc() || end != Text.data() + Text.size()) return std::nullopt;
    return v;
}

std::string_view ItemOf(const TSettingsModel& M, TSettingId Id) {
    return SettingItem(TSettingsModel::Def(Id), M.Index(Id));
}

} // namespace

// An index outside the list, such as -1 for no selection, gives -1 rather than a default period.
int KeepPeriodDaysOfIndex(int Index) {
    static const int days[] = {10, 30, 180, 365};
    return Index >= 0 && Index < 4 ? days[Index] : -1;
}

int AutoSaveMinutesOfIndex(int Index) {
    static const int minutes[] = {1, 3, 5, 10, 15, 20, 25, 30};
    return Index >= 0 && Index < 8 ? minutes[Index] : 15;
}

int DimLimitOfItem(std::string_view Item) {
    // The match is case-sensitive: "none" would fall through to 2048.
    if (Item == "None") return -1;
    return WholeNumber(Item).value_or(2048);
}

int RenderingFPSLimitOfItem(std::string_view Item) {
    return WholeNumber(Item).value_or(20);
}

int SimulationFPSLimitOfItem(std::string_view Item) {
    return WholeNumber(Item).value_or(300);
}

int PreviewSizeOfIndex(int Index) {
    static const int sizes[] = {512, 1024, 1440, 2048, 3072, 4096};
    return Index >= 0 && Index < 6 ? sizes[Index] : 1024;
}

TCheckUpdate CheckUpdateOfIndex(int Index) {
    // Index 2 and any index outside the list both end in the weekly default.
    switch (Index) {
    case 0:
        return cuAlways;
    case 1:
        return cuDaily;
    case 3:
        return cuNever;
    default:
        return cuWeekly;
    }
}

float RotateStepDegrees(int Value) {
    // Values below 1 count as 1, so the step is at least 2.5 degrees; 3 gives 7.5.
    return static_cast<float>(Value < 1 ? 1 : Value) * 2.5f;
}

std::optional<TScreenOrientation> OrientationOfItem(int Index) {
    switch (Index) {
    case 0:
        return soFree;
    case 1:
        return soLandscape;
    case 2:
        return soPortrait;
    // Index 3 lands here too; UserChoseAutoOrientation tests for it separately.
    default:
        return std::nullopt;
    }
}

std::optional<int> ParsePenIDLimit(const std::string& Text) {
    const auto v = WholeNumber(Text);
    if (!v || *v < 1) return std::nullopt;
    return v;
}

// Judges one character at a time, so "0" can still be typed; ParsePenIDLimit rejects it.
bool PenIDLimitKeyAllowed(char32_t Key) {
    return (Key >= U'0' && Key <= U'9') || Key == U'\b';
}

int ApplySimulationFPSChoice(TSettingsModel& M) {
    // The fallback must come before the next line, which would otherwise store a negative index.
    if (M.Index(C::ComboBox_FPS_Limit) < 0) M.SetValueSilently(C::ComboBox_FPS_Limit, 2);
    M.SetInt(C::FPSLimitIndex, M.Index(C::ComboBox_FPS_Limit));
    return TSystemSettingsValues{M}.FPSLimit();
}

int TSystemSettingsValues::FPSLimit() const {
    return SimulationFPSLimitOfItem(ItemOf(M, C::ComboBox_FPS_Limit));
}

int TSystemSettingsValues::DimLimit() const {
    return DimLimitOfItem(ItemOf(M, C::ComboBox_Import_DimLimit));
}

bool TSystemSettingsValues::PreviewFileQualityHigh() const {
    return M.Index(C::ComboBox_PreviewFileQuality) == 0;
}

TSaveArtworkFileMode TSystemSettingsValues::SaveArtworkFileMode() const {
    const int i = M.Index(C::ComboBox_SaveButton_OptionNew);
    // No selection (-1) prompts, just as index 0 does.
    return i == 1 ? smAutoIncrement : i == 2 ? smOverwrite : smPrompt;
}

bool TSystemSettingsValues::MultiMouseEnabled() const {
    return M.Bool(C::CheckBox_MultiMouse);
}

bool TSystemSettingsValues::SubPixelAccuracy() const {
    return M.Bool(C::CheckBox_SubPixelAccuracy);
}

int TSystemSettingsValues::AutoSaveKeepPeriodInDays() const {
    return KeepPeriodDaysOfIndex(M.Index(C::ComboBox_AutoSave_KeepPeriod));
}

TProgressFeedbackMode TSystemSettingsValues::AutoSaveProgressFeedbackMode() const {
    return M.Bool(C::CheckBox_AutoSaveLowKey) ? pfmHint : pfmDialog;
}

int TSystemSettingsValues::ScreenCacheRefreshFPSLimit() const {
    return RenderingFPSLimitOfItem(ItemOf(M, C::ComboBox_Rendering_FPS_Limit));
}

int TSystemSettingsValues::PreviewSize() const {
    return PreviewSizeOfIndex(M.Index(C::ComboBox_Prefiew_File_Size));
}

bool TSystemSettingsValues::UserChoseAutoOrientation() const {
    return M.Index(C::ComboBox_Screen_Lock) == 3;
}

} // namespace lw
