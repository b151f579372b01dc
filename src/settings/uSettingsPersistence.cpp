/*
 * Loads and stores the settings window's values in two INI files and brings the window into line
 * with them. A restore runs a table of steps, hands the stored texts to the settings model, passes
 * named values to registered handlers, and then re-applies values with a second table in a fixed
 * order. Saving goes the other way: the model's texts and the handlers' numbers go into the same
 * two INI objects, which are then written out. Handlers have to be registered before a restore,
 * since a missing one is passed over. The language choice has a small file of its own.
 */
#include "uSettingsPersistence.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <exception>

#include "uCommon.h"
#include "uConsole.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUtilsText.h"

namespace lw {

namespace {

// The fixed key of the main configuration file's key names.
constexpr uint16_t PropertyNameKey = 0x5A17;

constexpr auto ssPlacement = TSettingsStorage::ssPlacement;
constexpr auto ssMain = TSettingsStorage::ssMain;
constexpr auto ssCasual = TSettingsStorage::ssCasual;
constexpr auto skInt = TSettingKind::skInt;
constexpr auto skFloat = TSettingKind::skFloat;
constexpr auto skBool = TSettingKind::skBool;
constexpr auto nbKept = TNamedValueBinding::nbKept;
constexpr auto nbRow = TNamedValueBinding::nbRow;
constexpr auto nbWindow = TNamedValueBinding::nbWindow;
constexpr auto nbSaveOnly = TNamedValueBinding::nbSaveOnly;
constexpr auto nbPlacement = TNamedValueBinding::nbPlacement;

// clang-format off
constexpr TNamedValueDef NamedValues[] = {
    // The main storage.
    {ssMain, "BrushShader", 0, skInt, nbWindow, ""},            // item of the brush display combo
    {ssMain, "EraserStength", 0, skFloat, nbWindow, ""},        // the brush head's eraser strength
    {ssMain, "ControllerMode", 0, skInt, nbRow, "ComboBoxEx_SurfaceTiltMode"},
    {ssMain, "UserMode", 0, skInt, nbWindow, ""},               // the user-mode combo
    {ssMain, "UILanguage", 0, skInt, nbSaveOnly, ""},           // the language comes from "Language.ini"
    {ssMain, "EasyWetnessLevel", 0, skInt, nbWindow, ""},       // the master wetness's easy level
    {ssMain, "Input_Tilt_Target", 0, skInt, nbKept, ""},
    {ssMain, "GeometricAidAngle", 0, skFloat, nbWindow, ""},    // the geometric drawing aid's angle
    {ssMain, "BrushTiltControlMode", 0, skInt, nbWindow, ""},   // the brush-tilt combo
    {ssMain, "MainTabIndex", 4, skInt, nbWindow, ""},           // page control and tab strip
    {ssMain, "rawUnit", 0, skBool, nbWindow, ""},               // the paper's raw-unit flag
    // The casual storage: all kept as read, but the update button's server option.
    {ssCasual, "BrushShader", 0, skInt, nbKept, ""},
    {ssCasual, "ClientHeight", 0, skInt, nbKept, ""},
    {ssCasual, "EraserStength", 0, skFloat, nbKept, ""},
    {ssCasual, "ControllerMode", 0, skInt, nbKept, ""},
    {ssCasual, "UserMode", 0, skInt, nbKept, ""},
    {ssCasual, "SystemMode", 0, skInt, nbKept, ""},
    {ssCasual, "UILanguage", 0, skInt, nbKept, ""},
    {ssCasual, "EasyWetnessLevel", 0, skInt, nbKept, ""},
    {ssCasual, "Input_Tilt_Target", 0, skInt, nbKept, ""},
    {ssCasual, "GeometricAidAngle", 0, skFloat, nbKept, ""},
    {ssCasual, "BrushTiltControlMode", 0, skInt, nbKept, ""},
    {ssCasual, "MainTabIndex", 3, skInt, nbKept, ""},
    {ssCasual, "rawUnit", 0, skBool, nbKept, ""},
    {ssCasual, "UpdateServerOption", 0, skInt, nbWindow, ""},   // this window's and the start page's update buttons
    // The placement storage (the window's own, in the main file).
    {ssPlacement, "ClientHeight", 0, skInt, nbPlacement, ""},
    {ssPlacement, "AutoFadeDegree", 1, skInt, nbPlacement, ""},
};

// Short names for the step tables, carried out by RunSequence: R runs a row's change handlers
// without changing its value, W calls a handler the window registered, S sets a row on a first run
// only, and C copies one row's value into another as an item index.
constexpr auto R = TRestoreStepKind::rkRow;
constexpr auto W = TRestoreStepKind::rkWindow;
constexpr auto S = TRestoreStepKind::rkSetRow;
constexpr auto C = TRestoreStepKind::rkCopyIndex;

// Before the main storage: the easy wetness levels on, so that "EasyWetnessLevel" finds them.
constexpr TRestoreStep MainBefore[] = {
    {W, "CheckBox_Brush_Easy_Wetness_LevelsClick", 0, "", false},
};

// After the main storage: the first-run values, then every restored value re-applied in this order.
constexpr TRestoreStep MainAfter[] = {
    {S, "SpinEdit_Blur_Pass_Count", 6, "", false},
    {S, "PageControlMain", 4, "", false},
    {R, "ComboBoxEx_Advection_Scheme", 0, "", false},
    {R, "CheckBox_Display_Handle", 0, "", false},
    {W, "ComboBoxEx_MouseModeChange", 0, "", false},
    {R, "ComboBox_Debug_Texture_Show_Channel", 0, "", false},
    {R, "ComboBox_CachedRendering", 0, "", false},
    {R, "ComboBox_Texture_Precision", 0, "", false},
    {R, "ComboBox_UndoLevel", 0, "", false},
    {R, "PageControlMain", 0, "", false},
    {R, "CheckBox_Brush_AutoHide", 0, "", false},
    {R, "FrameSlider_FlowSimFreq", 0, "", false},
    {R, "CheckBox_Display_Handle", 0, "", false},
    {R, "CheckBox_NormalizeAngles", 0, "", false},
    {R, "ComboBox_HQ_Mode", 0, "", false},
    {R, "FrameSlider_SQP_IterationLimit", 0, "", false},
    {R, "FrameSlider_Jump_Threshold", 0, "", false},
    {W, "SpdBtn_Show_Rotation_HintClick", 0, "", false},
    {R, "SpdBtn_PopupColorPicker", 0, "", false},
    {W, "ComboBoxEx_BrushTiltControlChange", 0, "", false},
    {R, "CheckBox_Debug_Skeleton", 0, "", true},
    {R, "CheckBox_Debug_Link", 0, "", true},
    {R, "Button_Toggle_WholeView", 0, "", false},
    {W, "SpeedButton_Show_RecorderClick", 0, "", false},
    {W, "ComboBoxEx_System_ModeChange", 0, "", false},
    {R, "FrameSlider_Motion_Thres", 0, "", false},
    {R, "FrameSlider_Motion_Vector_Lerp", 0, "", false},
    {R, "FrameSlider_Motion_Thres", 0, "", false},
    {R, "SpinEdit_Blur_Pass_Count", 0, "", false},
    {W, "SetBrushUILevel", 0, "", false},
    {W, "ApplySurfaceTiltMode", 0, "", false},
    {R, "ComboBox_PaperTexMode", 0, "", false},
    {R, "FrameSlider_Stripe_Min_Width", 0, "", false},
    {R, "FrameSlider_Stripe_Max_Width", 0, "", false},
    {R, "FrameSlider_Stripe_AA_Width", 0, "", false},
    {R, "Colors1", 0, "", false},
    {R, "Brush1", 0, "", false},
    {R, "Layers1", 0, "", false},
    {R, "PaperOperation1", 0, "", false},
    {R, "PaperMaterial1", 0, "", false},
    {R, "SFX1", 0, "", false},
    {R, "OilPaint1", 0, "", false},
    {R, "CheckBox_Multitouch_Rotate", 0, "", false},
    {W, "PageControl_System_InputChange", 0, "", false},
    {W, "SpdBtn_Show_Paper_GridClick", 0, "", false},
    {W, "ComboBoxEx_BrushTiltControlChange", 0, "", false},
    {R, "CheckBox_LinkStripe_Enabled", 0, "", false},
    {R, "CheckBox_FileIO_Pack_Zip", 0, "", false},
    {R, "CheckBox_FileIO_Ind_Zip", 0, "", false},
    {R, "FrameSlider_WetMask_Sync_Interval", 0, "", false},
    {R, "ComboBox_Beta_Level", 0, "", true},
    {W, "RestoreSmartDeviceTiltDialog", 0, "", false},
};

// After the casual storage.
constexpr TRestoreStep CasualAfter[] = {
    {C, "ComboBox_BrushDetails", 0, "FrameSlider_UI_Brush_Details", false},
    {W, "ComboBox_StylusAPIChange", 0, "", false},
    {W, "FrBarSpinEdit_InteractiveLift_Thres_Wetness0Change", 0, "", false},
    {W, "FrBarSpinEdit_InteractiveLift_Thres_Wetness1Change", 0, "", false},
    {W, "FrBSE_InteractiveLift_Thres_SDF0Change", 0, "", false},
    {W, "FrBSE_InteractiveLift_Thres_SDF1Change", 0, "", false},
    {R, "CheckBox_FlowMask_Enabled", 0, "", false},
    {R, "ComboBox_FlowMask_Gen_Interval", 0, "", false},
    {R, "FrBarSpinEdit_FlowMask_passcount", 0, "", false},
    {W, "ComboBox_InteractiveLiftChange", 0, "", false},
    {R, "FrBarSpinEdit_FlowMaskVelMul0", 0, "", false},
    {W, "FrBarSpinEdit_FlowMaskVelMul1Change", 0, "", false},
    {R, "FrBarSpinEdit_FlowPattern_u_Normalized", 0, "", false},
    {W, "FrBarSpinEdit_FllodFillSrcThresChange", 0, "", false},
    {W, "CheckBox_UseGeneratedApartClick", 0, "", false},
    {R, "Button_Toggle_HUDSettlePaintTimer", 0, "", false},
    {W, "Panel_BrushPen_DevRestrictedEnable", 0, "", false},
    {R, "FrBarSpinEdit_BrsuhPen_2DEllipse_SizeFactor", 0, "", false},
    {R, "FrBarSpinEdit_BrushPen_MaxPixelScale", 0, "", false},
    {R, "CheckBox_BrushPenLoggingEnabled", 0, "", false},
    {R, "CheckBox_FlowMask_2ndorder_correction", 0, "", false},
};
// clang-format on

std::string FormatNamedValue(const TNamedValueDef& d, double v) {
    // Writes the text form that ParseNamedValue reads back. Integers are rounded to the nearest,
    // halves away from zero, so 2.6 is stored as "3" and not cut to "2".
    switch (d.Kind) {
    case TSettingKind::skBool:
        return v != 0 ? "TRUE" : "FALSE";
    case TSettingKind::skFloat:
        return TIniFile::FloatToText(v);
    default:
        return std::to_string(std::llround(v));
    }
}

// An empty result means the text was refused, which keeps it apart from a stored 0 or FALSE. The
// caller then leaves the window's value alone instead of using the default.
std::optional<double> ParseNamedValue(const TNamedValueDef& d, std::string_view text) {
    text = TrimText(text);
    // FormatNamedValue writes "TRUE" and "FALSE" in capitals, so these comparisons have to ignore
    // case for a saved flag to be read back. The digits 1 and 0 are taken too; another number,
    // such as 2, is refused.
    if (d.Kind == TSettingKind::skBool) {
        if (SameText(text, "true") || text == "1") return 1.0;
        if (SameText(text, "false") || text == "0") return 0.0;
        return std::nullopt;
    }
    double v = 0;
    if (d.Kind == TSettingKind::skInt) {
        int64_t i = 0;
        // The range is checked on the 64-bit value, before any narrowing: 2147483647 passes and
        // 2147483648 is refused rather than wrapping to a negative number. A double holds each
        // 32-bit integer exactly, so the return loses nothing.
        if (!TIniFile::TextToInt64(text, i) || i < INT32_MIN || i > INT32_MAX) return std::nullopt;
        return double(i);
    }
    // The limit of 3.0e38 lies below the largest float, about 3.4e38, so an accepted value can be
    // narrowed to float without becoming infinite.
    if (!TIniFile::TextToFloat(text, v) || !std::isfinite(v) || std::fabs(v) > 3.0e38) return std::nullopt;
    return v;
}

// The box text of a failed restore, translated: the form's name, then the exception's message.
std::string RestoreErrorFormat(TSettingsStorage storage) {
    // Each format is passed to the translation as one whole literal and holds two "%s": FillFormat
    // puts the form's name in the first and the exception's message in the second.
    switch (storage) {
    case TSettingsStorage::ssPlacement:
        return _("%s.JvBaseStorage.RestoreFormPlacement: %s");
    case TSettingsStorage::ssMain:
        return _("%s.JvFormStorage.RestoreFormPlacement: %s");
    case TSettingsStorage::ssCasual:
        return _("%s.JvFormStorageCasual.RestoreFormPlacement: %s");
    }
    return "%s: %s";
}

// The format with its "%s" filled in, in order.
std::string FillFormat(std::string format, const std::string& first, const std::string& second) {
    // Plain text replacement instead of a printf-style call: a translation with too few or wrong
    // placeholders gives an odd message, but cannot make the code read arguments that were not
    // passed.
    for (const std::string* arg : {&first, &second}) {
        const auto at = format.find("%s");
        // A format with a single "%s" gets the first argument and drops the second.
        if (at == std::string::npos) break;
        format.replace(at, 2, *arg);
    }
    return format;
}

void Log(const std::string& line, uint8_t color = 1) {
    // Without a console the line is dropped, so logging can be called at any time, also from the
    // constructor.
    if (Console) Console->Display(line, color);
}

} // namespace

// FileKey uses this both to write and to look up keys, so the same name has to give the same text
// each time. With another key value, names already in a file would no longer be found.
std::string ScramblePropertyName(const std::string& Name) {
    return ScrambleText(Name, PropertyNameKey);
}

std::string DecryptPropertyName(const std::string& Name) {
    try {
        return UnscrambleText(Name, PropertyNameKey);
    } catch (const std::exception&) {
        // A name that cannot be unscrambled comes back as it is, so a caller going through a
        // file's keys also gets the plain ones, such as "UILanguage".
        return Name;
    }
}

std::string_view SettingsStorageName(TSettingsStorage storage) {
    switch (storage) {
    case TSettingsStorage::ssPlacement:
        return "JvBaseStorage";
    case TSettingsStorage::ssMain:
        return "JvFormStorage";
    case TSettingsStorage::ssCasual:
        return "JvFormStorageCasual";
    }
    return "";
}

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const TNamedValueDef> NamedValueDefs() {
    return NamedValues;
}

std::span<const TRestoreStep> RestoreSequence(TSettingsStorage storage, bool after) {
    // The two tables are arrays of different lengths and so of different types; naming the span
    // type for one of them gives the conditional a common type for both.
    if (storage == ssMain) return after ? std::span<const TRestoreStep>(MainAfter) : MainBefore;
    if (storage == ssCasual && after) return CasualAfter;
    // The placement storage has no steps, and the casual one has none before its values are read.
    // The empty span makes RunSequence do nothing.
    return {};
}

// Keeps a stored window position if enough of it shows on one of the work areas, and otherwise
// moves it onto the primary one. The first area that passes the test decides, so the order of
// workAreas matters when a window spans two of them.
TPlacementRect BringOntoScreens(const TPlacementRect& placement, std::span<const TPlacementRect> workAreas,
                                const TPlacementRect& primary, int MinVisible) {
    for (const TPlacementRect& a : workAreas) {
        // The width of the overlap: the smaller right edge less the larger left edge, negative
        // when the two are apart. A window at 1800 with width 400 on an area from 0 to 1920 gives
        // 1920 - 1800 = 120. The edges are summed in 64 bits because a position read from a file
        // may be near the limit of int.
        const int64_t w =
            std::min<int64_t>(int64_t(placement.Left) + placement.Width, int64_t(a.Left) + a.Width) -
            std::max(placement.Left, a.Left);
        const int64_t h =
            std::min<int64_t>(int64_t(placement.Top) + placement.Height, int64_t(a.Top) + a.Height) -
            std::max(placement.Top, a.Top);
        // A window smaller than MinVisible only has to show completely, hence the smaller of the
        // two numbers. The tests against zero are still needed: for a window of width 0 that
        // smaller number is 0, and an edge merely touching the area would pass.
        if (w >= std::min(MinVisible, placement.Width) && h >= std::min(MinVisible, placement.Height) &&
            w > 0 && h > 0) {
            // Stored at another scale (or on a larger screen), a window may be taller or wider than
            // the area it shows on: it shrinks to the area and moves inside it in that direction.
            TPlacementRect r = placement;
            if (r.Width > a.Width) {
                r.Width = std::max(a.Width, 0);
                r.Left = a.Left;
            }
            if (r.Height > a.Height) {
                r.Height = std::max(a.Height, 0);
                r.Top = a.Top;
            }
            // A window that fits the area's size is returned unchanged, even if part of it hangs
            // over the edge; the visible part is enough to drag it back.
            return r;
        }
    }
    TPlacementRect r = placement;
    // The size is limited before the position, as the clamps below use the new size for their
    // upper bounds. With a primary area from 0 to 1920, a window at 5000 with width 800 gets the
    // bound 1920 - 800 = 1120 and moves there; an uncut width of 2500 would put the upper bound
    // below the lower one, which std::clamp does not allow.
    r.Width = std::clamp(r.Width, 0, std::max(primary.Width, 0));
    r.Height = std::clamp(r.Height, 0, std::max(primary.Height, 0));
    r.Left = std::clamp(r.Left, primary.Left, primary.Left + primary.Width - r.Width);
    r.Top = std::clamp(r.Top, primary.Top, primary.Top + primary.Height - r.Height);
    return r;
}

// ---- the object -------------------------------------------------------------------------------------

TSettingsPersistence::TSettingsPersistence(TSettingsModel& model, std::filesystem::path configFolder)
    : FModel(model), FMainFile(configFolder / GetConfigFileName()),
      FCasualFile(configFolder / (std::string(kConfigBaseName) + "_extra.cfg")), FMain(FMainFile),
      FCasual(FCasualFile) {
    // A file that exists but cannot be read is never replaced: the INI object forgets its name, so
    // no save (ours or a window's placement storage) can write over it.
    for (TIniFile* ini : {&FMain, &FCasual})
        if (ini->LoadFailed()) {
            // Logged before the name is cleared, because the message takes the path from the INI
            // object itself.
            Log("Settings: " + ini->FileName().string() +
                " cannot be read; the defaults are used and the file is kept as it is");
            // SaveStorage recognises such a file by its empty name and reports the save as failed,
            // taking the path for its message from FMainFile or FCasualFile.
            ini->SetFileName({});
        }
    // The system settings dialog's rows have a section of their own; an earlier build kept them among
    // the window's values (the quarter-mode grid lines in the "_extra" file).
    RegisterPageStorage(TSettingOwner::soSystemSettings, "DialogSystemSettings", true,
                        {"CheckBox_ShowQuarterModeGridLines"});
}

// The name has to match a window step in the tables exactly, or the handler is not called.
// Registering a name again replaces the earlier handler.
void TSettingsPersistence::RegisterWindowHandler(const std::string& name, std::function<void()> handler) {
    FWindowHandlers[name] = std::move(handler);
}

void TSettingsPersistence::RegisterNamedValue(TSettingsStorage storage, const std::string& name,
                                              TNamedValueHandler handler) {
    // The storage is part of the key because the same name can stand in both files: "BrushShader"
    // is a main value passed to the window and also a casual value that is just kept.
    FNamedHandlers[{static_cast<int>(storage), name}] = std::move(handler);
}

// Returns null when nothing was registered. Callers also test the OnRestore or OnSave function
// they want, since a handler may have just one of them set.
const TNamedValueHandler* TSettingsPersistence::NamedHandler(TSettingsStorage storage,
                                                             const std::string& name) const {
    const auto it = FNamedHandlers.find({static_cast<int>(storage), name});
    return it == FNamedHandlers.end() ? nullptr : &it->second;
}

// Gives the name under which a key stands in its file: plain in the casual file, scrambled in the
// main file except for "UILanguage". Reading and writing both have to go through here, or a saved
// value would not be found again.
std::string TSettingsPersistence::FileKey(TSettingsStorage storage, const std::string& key) const {
    if (storage == ssCasual || key == "UILanguage") return key;
    return ScramblePropertyName(key);
}

// Records a value that was not applied, and lets the restore go on with the next one.
void TSettingsPersistence::Skip(TStorageRestoreResult& result, const std::string& key,
                                const std::string& reason) {
    result.Skipped.push_back(key + ": " + reason);
    // The storage is told from the address of the result, so callers have to pass the element of
    // FResults itself; a copy of the casual result would be logged under the main storage's name.
    Log(std::string("Settings: ") +
        std::string(SettingsStorageName(&result == &FResults[2] ? ssCasual : ssMain)) + " skipped " + key +
        ": " + reason);
}

// ---- restoring --------------------------------------------------------------------------------------

void TSettingsPersistence::RestoreAll(bool settingsFileExistedAtStart) {
    for (TSettingsStorage storage : {ssPlacement, ssMain, ssCasual}) {
        TStorageRestoreResult& r = FResults[static_cast<int>(storage)];
        // Cleared first, so that a second restore does not add its skipped values to those of the
        // one before.
        r = {};
        r.Ran = true;
        // Each storage has its own try block: a failure in the main storage is reported and the
        // casual one is still restored. What was applied before the exception stays applied.
        try {
            if (storage == ssPlacement) {
                if (OnRestorePlacement) OnRestorePlacement();
            } else {
                // The flag is turned round here: a settings file that did not exist at the start
                // makes this a first run, which switches on the rkSetRow steps.
                RestoreStorage(storage, !settingsFileExistedAtStart);
            }
        } catch (const std::exception& e) {
            r.Failed = true;
            r.Message = FillFormat(RestoreErrorFormat(storage), FormName, e.what());
            Log(r.Message);
            // A registered callback takes the place of the message box, so the error is shown once
            // and not in both ways.
            if (OnRestoreError)
                OnRestoreError(r.Message);
            else
                ShowMessageBox(TMsgKind::mkError, "Lumiwash", r.Message, {mrOk});
        }
    }
}

// Restores the main storage alone. Unlike in RestoreAll, an exception goes on to the caller, and
// the result is then not marked as failed.
void TSettingsPersistence::RestoreMain(bool settingsFileExistedAtStart) {
    FResults[1] = {};
    FResults[1].Ran = true;
    RestoreStorage(ssMain, !settingsFileExistedAtStart);
}

void TSettingsPersistence::RestoreCasual() {
    FResults[2] = {};
    FResults[2].Ran = true;
    // The casual steps include no rkSetRow, so the first-run flag would change nothing here.
    RestoreStorage(ssCasual, false);
}

void TSettingsPersistence::RestoreStorage(TSettingsStorage storage, bool firstRun) {
    TStorageRestoreResult& result = FResults[static_cast<int>(storage)];
    const TSettingStore store = storage == ssMain ? TSettingStore::stMain : TSettingStore::stExtra;
    const TIniFile& ini = Ini(storage);

    // These steps have to come before any value is read, because they put the window into the
    // state that the values need.
    RunSequence(storage, false, firstRun);

    // The stored rows: each value found is checked against its row and then written through the
    // model in table order, so its change handlers run as for a user's change.
    TSettingValues values;
    // A row's id is its index in this full table, worked out below from the address of d. That
    // holds only while SettingDefsOf yields elements of this same table, so d has to stay a
    // reference and must not become a copy.
    const auto all = AllSettingDefs();
    for (const TSettingDef& d : SettingDefsOf(TSettingOwner::soSettings)) {
        if (!StoresIn(d.Store, store)) continue;
        const std::string key = SettingStoredKey(d);
        const std::string fileKey = FileKey(storage, key);
        // A missing key is normal, for instance for a setting newer than the file, and is not
        // recorded as skipped.
        if (!ini.ValueExists(FormName, fileKey)) continue;
        const std::string text = ini.ReadString(FormName, fileKey, "");
        const TSettingId id(static_cast<uint16_t>(&d - all.data()));
        // Text rows have no number to check and go to the model as they are.
        if (d.Kind != TSettingKind::skText) {
            const auto v = FModel.ParseValue(id, text);
            if (!v) {
                Skip(result, key, "not a value of this setting: \"" + text.substr(0, 40) + "\"");
                continue;
            }
            if (d.Kind == TSettingKind::skInt || d.Kind == TSettingKind::skFloat) {
                const bool isFloat = d.Kind == TSettingKind::skFloat;
                // For float rows the limits and the value are all narrowed to float before they
                // are compared. With a maximum of 0.1, a stored 0.100000001 is larger as a double,
                // but both become the same float, so a value saved at the limit is not refused
                // when it is read back.
                const double lo = isFloat ? double(float(FModel.Min(id))) : FModel.Min(id);
                const double hi = isFloat ? double(float(FModel.Max(id))) : FModel.Max(id);
                const double x = isFloat ? double(float(*v)) : *v;
                if (x < lo || x > hi) {
                    Skip(result, key,
                         "outside " + TIniFile::FloatToText(FModel.Min(id)) + " .. " +
                             TIniFile::FloatToText(FModel.Max(id)) + ": " + text.substr(0, 40));
                    continue;
                }
            }
        }
        // The text is collected, not the parsed number: the parsing above serves as a check, and
        // the model gets all accepted rows in a single call.
        values.emplace(key, text);
    }
    const TRestoreReport report = FModel.Restore(TSettingOwner::soSettings, store, values);
    for (const std::string& e : report.Errors) {
        // An error in the form "key: reason" is split at the first ": ". Without that mark the
        // whole text is taken as the key, since substr with npos as its length runs to the end.
        const auto colon = e.find(": ");
        Skip(result, e.substr(0, colon),
             colon == std::string::npos ? "cannot be applied" : e.substr(colon + 2));
    }

    // The named values, in their order.
    for (const TNamedValueDef& d : NamedValues) {
        // What passes this test are the nbWindow values of this storage.
        if (d.Storage != storage || d.Binding == nbKept || d.Binding == nbRow || d.Binding == nbSaveOnly ||
            d.Binding == nbPlacement)
            continue;
        const TNamedValueHandler* h = NamedHandler(storage, d.Name);
        if (!h || !h->OnRestore) continue; // listed by EmptyHandlers; the file's value is kept
        const std::string fileKey = FileKey(storage, d.Name);
        // A missing value and an unreadable one are treated differently. If "MainTabIndex" is
        // absent from the main file, its handler is called with the default 4; if its text is no
        // number, the handler is not called and the window keeps what it shows.
        double v = d.Default;
        if (ini.ValueExists(FormName, fileKey)) {
            const std::string text = ini.ReadString(FormName, fileKey, "");
            const auto parsed = ParseNamedValue(d, text);
            if (!parsed) {
                Skip(result, d.Name, "not a number: \"" + text.substr(0, 40) + "\"");
                continue;
            }
            v = *parsed;
        }
        h->OnRestore(v);
    }

    // The pages belong to the main storage and are read before the closing steps, so handlers run
    // by those steps already find the pages' rows restored.
    if (storage == ssMain)
        for (const TPageStorage& page : FPages)
            RestorePageRows(page, result);

    // A fatal error raised by the values or handlers above leaves out the main storage's closing
    // steps. The values read so far stay in the model.
    if (storage == ssMain && IsFatalError && IsFatalError()) return;
    RunSequence(storage, true, firstRun);
}

void TSettingsPersistence::RegisterPageStorage(TSettingOwner owner, const std::string& section) {
    // This form never looks at the older places: rows missing from the section count as missing.
    FPages.push_back({owner, section, false, {}});
}

// A page is restored with the main storage, in the order of registration, so it has to be
// registered before that restore. The names in legacyExtraRows are compared with the row's name,
// not with its stored key.
void TSettingsPersistence::RegisterPageStorage(TSettingOwner owner, const std::string& section,
                                               bool readLegacy, std::vector<std::string> legacyExtraRows) {
    FPages.push_back({owner, section, readLegacy, std::move(legacyExtraRows)});
}

void TSettingsPersistence::RestorePageRows(const TPageStorage& page, TStorageRestoreResult& result) {
    const TSettingOwner owner = page.Owner;
    const std::string& section = page.Section;
    // Where each row's value is read: the page's section, or, while that holds none of the page's
    // keys, where an earlier build kept it.
    bool sectionHasAny = false;
    // One key found in the section is enough to turn off the older places for the whole page. Old
    // and new values are therefore not mixed, and a later save, which writes to the section,
    // outweighs what the older places still hold.
    for (const TSettingDef& d : SettingDefsOf(owner))
        if (StoresIn(d.Store, TSettingStore::stMain) &&
            FMain.ValueExists(section, FileKey(ssMain, SettingStoredKey(d)))) {
            sectionHasAny = true;
            break;
        }
    const bool legacy = page.ReadLegacy && !sectionHasAny;
    // A value that is missing or cannot be read leaves its row at the default.
    TSettingValues values;
    const auto all = AllSettingDefs();
    for (const TSettingDef& d : SettingDefsOf(owner)) {
        if (!StoresIn(d.Store, TSettingStore::stMain)) continue;
        const std::string key = SettingStoredKey(d);
        // While the older places are in use, a listed row is read from the casual file and the
        // others from the main file, both under the form's own section. FileKey gets the matching
        // storage, because the casual file's keys are plain and the main file's are scrambled.
        const bool fromExtra = legacy && std::find(page.LegacyExtraRows.begin(), page.LegacyExtraRows.end(),
                                                   d.Name) != page.LegacyExtraRows.end();
        const TIniFile& ini = fromExtra ? FCasual : FMain;
        const std::string from = legacy ? std::string(FormName) : section;
        const std::string fileKey = FileKey(fromExtra ? ssCasual : ssMain, key);
        if (!ini.ValueExists(from, fileKey)) continue;
        const std::string text = ini.ReadString(from, fileKey, "");
        const TSettingId id(static_cast<uint16_t>(&d - all.data()));
        if (d.Kind != TSettingKind::skText) {
            const auto v = FModel.ParseValue(id, text);
            if (!v || *v < FModel.Min(id) || *v > FModel.Max(id)) {
                // The section is put before the key, so that a page's row can be told from a
                // window's row in the result and the log.
                Skip(result, section + "." + key, "not a value of this setting: \"" + text.substr(0, 40) + "\"");
                continue;
            }
        }
        values.emplace(key, text);
    }
    const TRestoreReport report = FModel.Restore(owner, TSettingStore::stMain, values);
    for (const std::string& e : report.Errors)
        Skip(result, section + "." + e, "cannot be applied");
}

void TSettingsPersistence::RunSequence(TSettingsStorage storage, bool after, bool firstRun) {
    // Asked once, so the level stays the same for the whole sequence even if a step changes it.
    // Without the callback the user counts as no developer.
    const bool developer = IsDeveloperLevel && IsDeveloperLevel();
    for (const TRestoreStep& step : RestoreSequence(storage, after)) {
        if (step.DeveloperOnly && !developer) continue;
        switch (step.Kind) {
        case TRestoreStepKind::rkRow:
            // Runs the handlers although the value stays the same, so the window and whatever
            // depends on the row catch up with it. Some rows stand twice in a table on purpose of
            // order, so steps should not be merged or sorted without checking their neighbours.
            FModel.RunChangeHandlers(FModel.Resolve(std::string("FormSettings.") + step.Name));
            break;
        case TRestoreStepKind::rkSetRow:
            // On later runs the step does nothing, and the user's stored choice stands. On a first
            // run the value set here is applied again by the rkRow step for the same row further
            // down.
            if (firstRun)
                FModel.SetValue(FModel.Resolve(std::string("FormSettings.") + step.Name), step.Value);
            break;
        case TRestoreStepKind::rkCopyIndex: {
            // The slider goes one step further than the combo has items: a value the combo cannot
            // show leaves it as it is.
            const TSettingId source = FModel.Resolve(std::string("FormSettings.") + step.Source);
            const TSettingId target = FModel.Resolve(std::string("FormSettings.") + step.Name);
            const int32_t index = FModel.Int(source);
            // With a combo of 5 items, the indexes 0 to 4 are copied, while 5 is recorded as
            // skipped and the combo keeps its item.
            if (index < 0 || index >= SettingItemCount(FModel.Def(target)))
                Skip(FResults[static_cast<int>(storage)], step.Name,
                     "no item " + std::to_string(index) + " for the value of " + step.Source);
            else
                FModel.SetValue(target, index);
            break;
        }
        case TRestoreStepKind::rkWindow: {
            const auto it = FWindowHandlers.find(step.Name);
            // An entry may exist and still hold an empty function, and calling that would throw;
            // so both are tested. An unbound step is noted at debug level and the sequence goes
            // on.
            if (it != FWindowHandlers.end() && it->second)
                it->second();
            else if (Console)
                Console->DebugMsg(std::string("Settings: ") + std::string(SettingsStorageName(storage)) +
                                      (after ? " after restore: " : " before restore: ") + step.Name +
                                      " is not bound yet",
                                  5);
            break;
        }
        }
    }
}

// ---- saving -----------------------------------------------------------------------------------------

bool TSettingsPersistence::SaveStorage(TSettingsStorage storage) {
    // Once stopped, nothing is written and the call still counts as a success, so SaveAll reports
    // no error for it.
    if (FStopped) return true;
    TIniFile& ini = Ini(storage);
    const TSettingStore store = storage == ssMain ? TSettingStore::stMain : TSettingStore::stExtra;
    // Keys are written one by one into the INI object that was read at the start, so entries with
    // no writer here, such as the nbKept values, stay as they were.
    for (const auto& [key, text] : FModel.Save(TSettingOwner::soSettings, store))
        ini.WriteString(FormName, FileKey(storage, key), text);
    if (storage == ssMain)
        for (const TPageStorage& page : FPages)
            for (const auto& [key, text] : FModel.Save(page.Owner, TSettingStore::stMain))
                ini.WriteString(page.Section, FileKey(storage, key), text);
    for (const TNamedValueDef& d : NamedValues) {
        if (d.Storage != storage || (d.Binding != nbWindow && d.Binding != nbSaveOnly)) continue;
        const TNamedValueHandler* h = NamedHandler(storage, d.Name);
        if (!h || !h->OnSave) continue; // what the file had stays
        // A handler may return no value, and then the file's entry stays. NaN and infinity are
        // left out as well: llround has no usable result for them, and ParseNamedValue would
        // refuse them at the next start.
        const std::optional<double> v = h->OnSave();
        if (v && std::isfinite(*v))
            ini.WriteString(FormName, FileKey(storage, d.Name), FormatNamedValue(d, *v));
    }
    // The empty name was set by the constructor for a file it could not read. The failure is
    // recorded here, before UpdateFile is asked to write without a target.
    if (ini.FileName().empty()) {
        FSaveErrors.push_back((storage == ssMain ? FMainFile : FCasualFile).string() +
                              ": not written, it could not be read at start");
        return false;
    }
    if (!ini.UpdateFile()) {
        FSaveErrors.push_back(ini.LastError());
        return false;
    }
    return true;
}

bool TSettingsPersistence::SaveAll() {
    FSaveErrors.clear();
    bool ok = SaveStorage(ssMain);
    // SaveStorage stands to the left of && so that it runs even when the main file failed; the
    // other way round, one failed file would keep the second from being saved.
    ok = SaveStorage(ssCasual) && ok;
    for (const std::string& e : FSaveErrors)
        Log("Settings: " + e);
    return ok;
}

// ---- self-check -------------------------------------------------------------------------------------

std::vector<std::string> TSettingsPersistence::EmptyHandlers() const {
    // Lists what a restore or save would pass over for lack of a handler, using the same tables as
    // RunSequence. It calls none of the handlers, so it has no effect on the window. A step that
    // stands twice, such as "ComboBoxEx_BrushTiltControlChange", is listed twice.
    std::vector<std::string> out;
    if (!OnRestorePlacement) out.push_back("JvBaseStorage: OnRestorePlacement");
    if (!IsDeveloperLevel) out.push_back("IsDeveloperLevel");
    for (TSettingsStorage storage : {ssMain, ssCasual})
        for (bool after : {false, true})
            for (const TRestoreStep& step : RestoreSequence(storage, after)) {
                const std::string where = std::string(SettingsStorageName(storage)) +
                                          (after ? " after restore: " : " before restore: ");
                // rkSetRow and rkCopyIndex steps need no handler of the window, as they set values
                // in the model, so they are not checked.
                if (step.Kind == TRestoreStepKind::rkWindow) {
                    const auto it = FWindowHandlers.find(step.Name);
                    if (it == FWindowHandlers.end() || !it->second) out.push_back(where + step.Name);
                } else if (step.Kind == TRestoreStepKind::rkRow) {
                    const auto id = FModel.Find(TSettingOwner::soSettings, step.Name);
                    if (!id || !FModel.HasChangeHandlers(*id))
                        out.push_back(where + step.Name + " (no change handler bound)");
                }
            }
    for (const TNamedValueDef& d : NamedValues) {
        if (d.Binding != nbWindow && d.Binding != nbSaveOnly) continue;
        const TNamedValueHandler* h = NamedHandler(d.Storage, d.Name);
        // An nbSaveOnly value such as "UILanguage" needs only OnSave, while an nbWindow value
        // needs both directions.
        if (!h || !h->OnSave || (d.Binding == nbWindow && !h->OnRestore))
            out.push_back(std::string(SettingsStorageName(d.Storage)) + " value: " + d.Name);
    }
    return out;
}

void TSettingsPersistence::ReportEmptyHandlers() const {
    // Without a console there is nowhere to report to, so the list is not even built. Otherwise
    // the total is written also when it is 0, which shows that the check ran.
    if (!Console) return;
    const auto empty = EmptyHandlers();
    for (const std::string& e : empty)
        Console->DebugMsg("Settings persistence, not bound: " + e, 5);
    Console->DebugMsg("Settings persistence: " + std::to_string(empty.size()) + " handlers not bound", 5);
}

// ---- "Language.ini" ---------------------------------------------------------------------------------

bool TSettingsPersistence::SaveLanguageToINIFile(const std::filesystem::path& configFolder, int langIndex,
                                                 std::string* error) {
    // The existing file is loaded before the one value is changed, so its other entries are
    // carried over into the rewritten file.
    TIniFile ini(configFolder / "Language.ini");
    if (ini.LoadFailed()) {
        // What cannot be read is not replaced by a file holding only this one value.
        if (error) *error = ini.LastError();
        return false;
    }
    ini.WriteInteger("Main", "Lang", langIndex);
    if (ini.UpdateFile()) return true;
    // The error pointer is optional; a caller that passes null learns of the failure from the
    // return value alone.
    if (error) *error = ini.LastError();
    return false;
}

// Returns the stored language index, or -1 if there is none to use: a missing file or key gives
// the default text "-1", and text that is no number or an index out of range also ends as -1.
int TSettingsPersistence::LoadLanguageToINIFile(const std::filesystem::path& configFolder) {
    const TIniFile ini(configFolder / "Language.ini");
    int64_t v = -1;
    if (!TIniFile::TextToInt64(TrimText(ini.ReadString("Main", "Lang", "-1")), v)) return -1;
    // The range is checked in 64 bits before the cast, so a huge number cannot wrap into a valid
    // index. With 10 languages, 9 is accepted and 10 gives -1.
    return v >= 0 && v < kUILanguageCount ? int(v) : -1;
}

} // namespace lw
