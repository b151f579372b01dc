// Every entry of this layer's host structs, for the start-up self-check of empty hooks.
#include "uMainWindowHookTables.h"

#include "uArtworkOps.h"
#include "uAutoSaver.h"
#include "uBrushPose.h"
#include "uBrushVisuals.h"
#include "uClipboardOps.h"
#include "uCursorManager.h"
#include "uBrushPenEvents.h"
#include "uDeviceFeeds.h"
#include "uGravitySensor.h"
#include "uTouchInput.h"
#include "uEyeDropperControl.h"
#include "uKeyPoll.h"
#include "uLayerOps.h"
#include "uMainWindow.h"
#include "uMainWindowKeys.h"
#include "uOverlayStage.h"
#include "uPaintOps.h"
#include "uPanelCommands.h"
#include "uPaperDimensionOps.h"
#include "uPerFrameModes.h"
#include "uPointerDispatch.h"
#include "uPointerToStroke.h"
#include "uRecorderPlayback.h"
#include "uJoystick.h"
#include "uShortcuts.h"
#include "uUIDragger.h"
#include "uViewControl.h"

namespace lw {

// Fills a registry that says which members of each host struct count as hooks and under what text
// an empty one is reported. Each block binds H to one struct, opens its table with Describe and
// chains one Entry per member, working on pointers to members, so no host object has to exist yet.
// MainWindowHookTables runs this on its first call and keeps the result; EmptyMainWindowEntries
// later hands a live host to that shared registry. A member added to a struct but not chained here
// stays out of the answer, so a struct and its block must change together.
void DescribeMainWindowHooks(THookRegistry& r) {
    {
        using H = TArtworkOpsHost;
        // The struct and its members are each given twice, as code and as text. The compiler
        // checks that &H::AutoSaveEnded exists, so renaming the member breaks the build here, but
        // the quoted text is tied to nothing and has to be edited by hand. When a host leaves
        // AutoSaveEnded empty, the answer holds "TArtworkOpsHost.AutoSaveEnded"; a stale text
        // would send the reader to a member that no longer exists.
        r.Describe<H>("TArtworkOpsHost")
            .Entry(&H::AutoSaveEnded, "AutoSaveEnded")
            .Entry(&H::SetSaveExportCopyEnabled, "SetSaveExportCopyEnabled")
            .Entry(&H::PreviewQualityHigh, "PreviewQualityHigh")
            .Entry(&H::UseSaveAs, "UseSaveAs")
            .Entry(&H::SaveWithIncrement, "SaveWithIncrement")
            .Entry(&H::ShowSetPaperSizeDialog, "ShowSetPaperSizeDialog")
            .Entry(&H::CloseStartPage, "CloseStartPage")
            .Entry(&H::AfterArtworkChange, "AfterArtworkChange")
            .Entry(&H::AutoSaveFolder, "AutoSaveFolder")
            .Entry(&H::ShowSnapshotExportDialog, "ShowSnapshotExportDialog")
            .Entry(&H::OnColorCapture, "OnColorCapture")
            .Entry(&H::LoadStrokeFile, "LoadStrokeFile")
            .Entry(&H::ShowSnapshotReady, "ShowSnapshotReady")
            .Entry(&H::SetProgressCaption, "SetProgressCaption")
            .Entry(&H::AddRecentArtwork, "AddRecentArtwork")
            .Entry(&H::ApplyArtworkInfo, "ApplyArtworkInfo")
            .Entry(&H::ImportUIEnabled, "ImportUIEnabled")
            .Entry(&H::ImportImageFileWithOptions, "ImportImageFileWithOptions")
            .Entry(&H::SetUserLevelAtLeastAdvanced, "SetUserLevelAtLeastAdvanced");
    }
    {
        using H = TAutoSaverHost;
        // The braces round each block give H a scope of its own; one scope could not bind H to two
        // different structs. When a block is copied for a new host, the using line must change
        // first. Otherwise the member pointers still refer to the old struct, and a name found in
        // both, such as DebugMode here and in TBrushPoseHost, compiles without a word.
        r.Describe<H>("TAutoSaverHost")
            .Entry(&H::NeedPromptSave, "NeedPromptSave")
            .Entry(&H::WindowInitialized, "WindowInitialized")
            .Entry(&H::PauseForDialogInteraction, "PauseForDialogInteraction")
            .Entry(&H::SetPauseForDialogInteraction, "SetPauseForDialogInteraction")
            .Entry(&H::FileIOBusy, "FileIOBusy")
            .Entry(&H::PackingInProgress, "PackingInProgress")
            .Entry(&H::InInteractState, "InInteractState")
            .Entry(&H::Quitting, "Quitting")
            .Entry(&H::BatchProcessing, "BatchProcessing")
            .Entry(&H::NoInputForAWhile, "NoInputForAWhile")
            .Entry(&H::UndoBusy, "UndoBusy")
            .Entry(&H::RecorderNeedsProgress, "RecorderNeedsProgress")
            .Entry(&H::DebugMode, "DebugMode")
            .Entry(&H::DeveloperLevel, "DeveloperLevel")
            .Entry(&H::SaveArtwork, "SaveArtwork")
            .Entry(&H::RenderHiddenDebugPlane, "RenderHiddenDebugPlane")
            .Entry(&H::ReapplyDebugTextureView, "ReapplyDebugTextureView")
            .Entry(&H::FolderFellBack, "FolderFellBack")
            .Entry(&H::ErrorBox, "ErrorBox")
            .Entry(&H::InfoBox, "InfoBox")
            .Entry(&H::Log, "Log")
            .Entry(&H::LastSaveError, "LastSaveError")
            .Entry(&H::Notice, "Notice")
            .Entry(&H::PreviewAlphaMode, "PreviewAlphaMode")
            .Entry(&H::ProgressToHint, "ProgressToHint");
    }
    {
        using H = TTouchInputHost;
        // Emptiness is told per entry and not per host. A host that fills none of these three
        // hooks yields three names, and one that fills only ReleaseViewButtons yields the other
        // two.
        r.Describe<H>("TTouchInputHost")
            .Entry(&H::AllowMultiTouchGesture, "AllowMultiTouchGesture")
            .Entry(&H::ReleaseViewButtons, "ReleaseViewButtons")
            .Entry(&H::ShowOneFingerControls, "ShowOneFingerControls");
    }
    {
        using H = TDeviceFeedsHost;
        // These names differ by little more than the Deg suffix, so the pointer and the text of an
        // entry must be kept in step. Swapping the texts of the first two would still compile, and
        // an empty DisplayTiltDeg would then be reported as "TDeviceFeedsHost.DisplayTilt".
        r.Describe<H>("TDeviceFeedsHost")
            .Entry(&H::DisplayTiltDeg, "DisplayTiltDeg")
            .Entry(&H::DisplayTilt, "DisplayTilt")
            .Entry(&H::SetPaperTiltDeg, "SetPaperTiltDeg")
            .Entry(&H::PaperTilt, "PaperTilt");
    }
    {
        using H = TBrushPenEventsHost;
        // DPIScale here is a hook of this host and has to be filled by whoever wires it. The HUD
        // class has a method of the same name, but having that method fills nothing in this
        // struct.
        r.Describe<H>("TBrushPenEventsHost")
            .Entry(&H::ActionClearArtwork, "ActionClearArtwork")
            .Entry(&H::ActionUndo, "ActionUndo")
            .Entry(&H::SetLabel, "SetLabel")
            .Entry(&H::SetTurnLabelRed, "SetTurnLabelRed")
            .Entry(&H::SetFingerEraser, "SetFingerEraser")
            .Entry(&H::SetCursorPos, "SetCursorPos")
            .Entry(&H::ScreenToClient, "ScreenToClient")
            .Entry(&H::DPIScale, "DPIScale");
    }
    {
        using H = TGravitySensorHost;
        // An entry can only tell whether a hook is filled, not whether it does its work. A
        // WarningBox bound to a function with an empty body counts as filled and is not reported.
        r.Describe<H>("TGravitySensorHost")
            .Entry(&H::SetGravity, "SetGravity")
            .Entry(&H::WarningBox, "WarningBox")
            .Entry(&H::DoOnGSensorEnabledChange, "DoOnGSensorEnabledChange")
            .Entry(&H::TiltControllerDown, "TiltControllerDown")
            .Entry(&H::SystemInfoReadsSensor, "SystemInfoReadsSensor");
    }
    {
        using H = TBrushPoseHost;
        // EyeDropperEnabled is a member of six structs described in this function: this one,
        // TCursorManagerHost, TKeyPollHost, TPanelCommands, TPointerDispatchHost and
        // TPointerToStrokeHost. Each is a separate slot, so filling it in one leaves the other
        // five as they were. The struct's name in front of the dot is what tells the reports
        // apart.
        r.Describe<H>("TBrushPoseHost")
            .Entry(&H::EyeDropperEnabled, "EyeDropperEnabled")
            .Entry(&H::FaderObjectsHidden, "FaderObjectsHidden")
            .Entry(&H::CursorOverFocusedCanvas, "CursorOverFocusedCanvas")
            .Entry(&H::CursorClientPos, "CursorClientPos")
            .Entry(&H::SubPixelAccuracy, "SubPixelAccuracy")
            .Entry(&H::RightClickAssignment, "RightClickAssignment")
            .Entry(&H::DebugMode, "DebugMode")
            .Entry(&H::ShowNormalizedPressure, "ShowNormalizedPressure")
            .Entry(&H::SetSprayerEmitting, "SetSprayerEmitting")
            .Entry(&H::SprayerSourceHeight, "SprayerSourceHeight")
            .Entry(&H::SetCursorPressure, "SetCursorPressure")
            .Entry(&H::ResetIdle, "ResetIdle");
    }
    {
        using H = TBrushVisualsHost;
        // CursorDrivesBrush is spelled differently from the IsCursorDrivingBrush of
        // TMainWindowHost and TPointerDispatchHost. A search for one spelling misses the other,
        // which matters when the wiring of such a hook is traced from a reported name.
        r.Describe<H>("TBrushVisualsHost")
            .Entry(&H::FootprintScissoring, "FootprintScissoring")
            .Entry(&H::MouseClientPos, "MouseClientPos")
            .Entry(&H::BrushUILevel, "BrushUILevel")
            .Entry(&H::BrushDetailLevel, "BrushDetailLevel")
            .Entry(&H::SprayerMode, "SprayerMode")
            .Entry(&H::SprayDispersion, "SprayDispersion")
            .Entry(&H::CursorDrivesBrush, "CursorDrivesBrush")
            .Entry(&H::ViewerVisible, "ViewerVisible")
            .Entry(&H::AppExiting, "AppExiting")
            .Entry(&H::ShowSystemCursor, "ShowSystemCursor")
            .Entry(&H::BigRefLoaded, "BigRefLoaded")
            .Entry(&H::OverlayLoaded, "OverlayLoaded")
            .Entry(&H::ConsoleLine, "ConsoleLine")
            .Entry(&H::PixelsPerInch, "PixelsPerInch")
            .Entry(&H::UpdateGPUMemoryUsage, "UpdateGPUMemoryUsage")
            .Entry(&H::OutlineWidth, "OutlineWidth");
    }
    {
        using H = TClipboardOpsHost;
        // A setter and its getter are two hooks. With SetCopyEnabled bound and CopyEnabled left
        // empty, "TClipboardOpsHost.CopyEnabled" is still reported.
        r.Describe<H>("TClipboardOpsHost")
            .Entry(&H::SetCopyEnabled, "SetCopyEnabled")
            .Entry(&H::CopyEnabled, "CopyEnabled")
            .Entry(&H::ShowSnapshotExportDialog, "ShowSnapshotExportDialog")
            .Entry(&H::AskImportOptions, "AskImportOptions")
            .Entry(&H::UnderlayUIEnabled, "UnderlayUIEnabled");
    }
    {
        using H = TCursorManagerHost;
        // Removing and adding a member behave differently. Take RemoteZoomKeyPressed out of the
        // struct and its line here stops compiling, so it cannot be forgotten; add a fourth Remote
        // hook to the struct and everything builds, while the new hook is left unchecked until it
        // gets a line here.
        r.Describe<H>("TCursorManagerHost")
            .Entry(&H::SetTargetCursor, "SetTargetCursor")
            .Entry(&H::TargetCursor, "TargetCursor")
            .Entry(&H::ShortcutDialogExists, "ShortcutDialogExists")
            .Entry(&H::RemoteZoomKeyPressed, "RemoteZoomKeyPressed")
            .Entry(&H::RemoteRotateKeyPressed, "RemoteRotateKeyPressed")
            .Entry(&H::RemoteColorPickerKeyPressed, "RemoteColorPickerKeyPressed")
            .Entry(&H::EyeDropperEnabled, "EyeDropperEnabled")
            .Entry(&H::EraserErasing, "EraserErasing")
            .Entry(&H::EyeDropperOnMouseMove, "EyeDropperOnMouseMove")
            .Entry(&H::SetViewButtonsDown, "SetViewButtonsDown");
    }
    {
        using H = TEyeDropperControlHost;
        // ColorSource and SetColorSource also stand in TPanelCommands. The blocks are independent,
        // so renaming the pair in one struct calls for new pointers and texts in that struct's
        // block alone.
        r.Describe<H>("TEyeDropperControlHost")
            .Entry(&H::ColorSource, "ColorSource")
            .Entry(&H::SetColorSource, "SetColorSource")
            .Entry(&H::PansTabVisible, "PansTabVisible")
            .Entry(&H::AddPanSetItem, "AddPanSetItem")
            .Entry(&H::AssignColorToUI, "AssignColorToUI")
            .Entry(&H::MouseOverMainWindow, "MouseOverMainWindow")
            .Entry(&H::MouseOverPanels, "MouseOverPanels")
            .Entry(&H::PanelsHaveFocus, "PanelsHaveFocus")
            .Entry(&H::QuickPickerPoppedUp, "QuickPickerPoppedUp")
            .Entry(&H::PopUpQuickPicker, "PopUpQuickPicker");
    }
    {
        using H = TKeyPollHost;
        // TMainWindowHost has a hook called KeyPoll, which is something else than this struct.
        // Filling that one hook says nothing about the eighteen listed here; they are found empty
        // or filled only when a TKeyPollHost itself is asked about.
        r.Describe<H>("TKeyPollHost")
            .Entry(&H::HasFocus, "HasFocus")
            .Entry(&H::ArrowsTiltBrush, "ArrowsTiltBrush")
            .Entry(&H::RotateBrush, "RotateBrush")
            .Entry(&H::UpdateBrushPosture, "UpdateBrushPosture")
            .Entry(&H::FaderShowNow, "FaderShowNow")
            .Entry(&H::DebugPitch, "DebugPitch")
            .Entry(&H::UpdateAllCache, "UpdateAllCache")
            .Entry(&H::RemoteAlt, "RemoteAlt")
            .Entry(&H::PanningLayer, "PanningLayer")
            .Entry(&H::AidEnabled, "AidEnabled")
            .Entry(&H::WithinMomentSinceStroking, "WithinMomentSinceStroking")
            .Entry(&H::EyeDropperEnabled, "EyeDropperEnabled")
            .Entry(&H::SetIconsTempDisabled, "SetIconsTempDisabled")
            .Entry(&H::SetFaderTempHide, "SetFaderTempHide")
            .Entry(&H::LiteMode, "LiteMode")
            .Entry(&H::AltEyeDropper, "AltEyeDropper")
            .Entry(&H::StylusMouseMode, "StylusMouseMode")
            .Entry(&H::SetStylusMouseMode, "SetStylusMouseMode");
    }
    {
        using H = TLayerOpsWindowHost;
        // The text is the full struct name, with "Window" in it, so that a reported name can be
        // searched for in the sources as it stands.
        r.Describe<H>("TLayerOpsWindowHost")
            .Entry(&H::SelectedLayerRow, "SelectedLayerRow")
            .Entry(&H::SelectLayerAbove, "SelectLayerAbove")
            .Entry(&H::SelectLayerBelow, "SelectLayerBelow")
            .Entry(&H::RefreshThumbnails, "RefreshThumbnails")
            .Entry(&H::AfterLayerChange, "AfterLayerChange");
    }
    {
        using H = TMainWindowHost;
        // This is the longest list, with 81 entries, so a member left out is hardest to spot here.
        // PostMessage needs care on Windows: windows.h defines that word as a macro, which
        // rewrites the member's name in code but not the quoted text. The struct and this block
        // must therefore see the macro alike, either both with it or both without it, or the
        // member pointer no longer matches.
        r.Describe<H>("TMainWindowHost")
            .Entry(&H::PostMessage, "PostMessage")
            .Entry(&H::ProcessMessages, "ProcessMessages")
            .Entry(&H::Terminate, "Terminate")
            .Entry(&H::SetCaption, "SetCaption")
            .Entry(&H::FormInFocus, "FormInFocus")
            .Entry(&H::SetViewerVisible, "SetViewerVisible")
            .Entry(&H::InvalidateViewer, "InvalidateViewer")
            .Entry(&H::ViewerSize, "ViewerSize")
            .Entry(&H::UpdateSizeBoxVisibility, "UpdateSizeBoxVisibility")
            .Entry(&H::BringToFront, "BringToFront")
            .Entry(&H::ErrorBox, "ErrorBox")
            .Entry(&H::ShowNotification, "ShowNotification")
            .Entry(&H::DisplayHint, "DisplayHint")
            .Entry(&H::WaitCursor, "WaitCursor")
            .Entry(&H::ProcessBrushControllerInput, "ProcessBrushControllerInput")
            .Entry(&H::ProcessPenInput, "ProcessPenInput")
            .Entry(&H::NoInputForAWhile, "NoInputForAWhile")
            .Entry(&H::AcknowledgeOtherInput, "AcknowledgeOtherInput")
            .Entry(&H::InputFinalize, "InputFinalize")
            .Entry(&H::PenInProximity, "PenInProximity")
            .Entry(&H::KeyPoll, "KeyPoll")
            .Entry(&H::CursorCanStartStroke, "CursorCanStartStroke")
            .Entry(&H::IsCursorDrivingBrush, "IsCursorDrivingBrush")
            .Entry(&H::CursorLeftButtonDown, "CursorLeftButtonDown")
            .Entry(&H::UpdateBrushHeightByPressState, "UpdateBrushHeightByPressState")
            .Entry(&H::UpdateBrushPosture, "UpdateBrushPosture")
            .Entry(&H::TrackBrushUp, "TrackBrushUp")
            .Entry(&H::SetBrushOrientation, "SetBrushOrientation")
            .Entry(&H::SetViewAngleDelta, "SetViewAngleDelta")
            .Entry(&H::CatchAllPointerDown, "CatchAllPointerDown")
            .Entry(&H::CatchAllPointerUp, "CatchAllPointerUp")
            .Entry(&H::MouseClientPos, "MouseClientPos")
            .Entry(&H::RecorderFrame, "RecorderFrame")
            .Entry(&H::RecorderInControl, "RecorderInControl")
            .Entry(&H::HandTrackingStep, "HandTrackingStep")
            .Entry(&H::DialPoll, "DialPoll")
            .Entry(&H::ColorCapturePoll, "ColorCapturePoll")
            .Entry(&H::UserLightnessAdjust, "UserLightnessAdjust")
            .Entry(&H::RecordPendingColorLoading, "RecordPendingColorLoading")
            .Entry(&H::SetObjectIsIdle, "SetObjectIsIdle")
            .Entry(&H::OverlayProgress, "OverlayProgress")
            .Entry(&H::IconsGotInput, "IconsGotInput")
            .Entry(&H::GetBrushUp, "GetBrushUp")
            .Entry(&H::ScaleBrushHandle, "ScaleBrushHandle")
            .Entry(&H::QuickStrokePreStep, "QuickStrokePreStep")
            .Entry(&H::QuickStrokePostStep, "QuickStrokePostStep")
            .Entry(&H::QuickStrokeEnabled, "QuickStrokeEnabled")
            .Entry(&H::SmoothenAggreMap, "SmoothenAggreMap")
            .Entry(&H::FixLastDab, "FixLastDab")
            .Entry(&H::SFXActive, "SFXActive")
            .Entry(&H::AutoSettlerCanGoIdle, "AutoSettlerCanGoIdle")
            .Entry(&H::ShouldRenderThumb, "ShouldRenderThumb")
            .Entry(&H::AutoSavingInProgress, "AutoSavingInProgress")
            .Entry(&H::MarkAutoSaverChanged, "MarkAutoSaverChanged")
            .Entry(&H::ClearAutoSaverChanged, "ClearAutoSaverChanged")
            .Entry(&H::ClearAutoSaveFolder, "ClearAutoSaveFolder")
            .Entry(&H::ZipThreadIsRunning, "ZipThreadIsRunning")
            .Entry(&H::AbandonAutoSave, "AbandonAutoSave")
            .Entry(&H::IsSavingArtwork, "IsSavingArtwork")
            .Entry(&H::FileIOBusy, "FileIOBusy")
            .Entry(&H::SetZipUseThread, "SetZipUseThread")
            .Entry(&H::PromptSaveArtwork, "PromptSaveArtwork")
            .Entry(&H::PromptQuit, "PromptQuit")
            .Entry(&H::QuitSteps, "QuitSteps")
            .Entry(&H::OnQuit, "OnQuit")
            .Entry(&H::ArtworkName, "ArtworkName")
            .Entry(&H::ArtworkFileVersion, "ArtworkFileVersion")
            .Entry(&H::AutoAdjustQuality, "AutoAdjustQuality")
            .Entry(&H::ScreenIconAutoHide, "ScreenIconAutoHide")
            .Entry(&H::AdjustBlurSpeed, "AdjustBlurSpeed")
            .Entry(&H::AverageFPS, "AverageFPS")
            .Entry(&H::UserLevel, "UserLevel")
            .Entry(&H::DebugMode, "DebugMode")
            .Entry(&H::CompatibilityMode, "CompatibilityMode")
            .Entry(&H::AutoSaveKeepDays, "AutoSaveKeepDays")
            .Entry(&H::AfterAppStart, "AfterAppStart")
            .Entry(&H::SplashCloseStep, "SplashCloseStep")
            .Entry(&H::PauseSensors, "PauseSensors")
            .Entry(&H::PauseSettingsUI, "PauseSettingsUI")
            .Entry(&H::SuspendHotkeys, "SuspendHotkeys")
            .Entry(&H::StopSprayer, "StopSprayer");
    }
    {
        using H = TMainKeysHost;
        // The query reads the host as it is at the moment of asking. If FocusMainWindow is bound
        // only after the question, it is still named in that answer, so a host has to be wired
        // completely before it is checked.
        r.Describe<H>("TMainKeysHost")
            .Entry(&H::ClearActiveLayer, "ClearActiveLayer")
            .Entry(&H::FullScreen, "FullScreen")
            .Entry(&H::LeaveFullScreen, "LeaveFullScreen")
            .Entry(&H::ToolWindowsHidden, "ToolWindowsHidden")
            .Entry(&H::RestoreToolWindows, "RestoreToolWindows")
            .Entry(&H::FocusMainWindow, "FocusMainWindow")
            .Entry(&H::ToggleFileVersionToWrite, "ToggleFileVersionToWrite")
            .Entry(&H::DepositColor, "DepositColor")
            .Entry(&H::MiddleOrRightButtonHeld, "MiddleOrRightButtonHeld")
            .Entry(&H::RenderNow, "RenderNow")
            .Entry(&H::AutoSaveIfDue, "AutoSaveIfDue")
            .Entry(&H::PigmentBlenderPickup, "PigmentBlenderPickup")
            .Entry(&H::RecorderHotKey, "RecorderHotKey")
            .Entry(&H::ConsoleDebug, "ConsoleDebug");
    }
    {
        using H = TOverlayStageHooks;
        // Four of the described structs do not end in "Host": this one, TPanelCommands,
        // TJoystickRelay and TUIDraggerColorHooks. A search by that ending to see which structs
        // are covered would miss them. TakeIconTap and IconsProcessTap are separate entries, so
        // having just one of the two bound still shows up.
        r.Describe<H>("TOverlayStageHooks")
            .Entry(&H::ColorPickupBlendEnabled, "ColorPickupBlendEnabled")
            .Entry(&H::MouseOverColorPanel, "MouseOverColorPanel")
            .Entry(&H::ColorPanelLoading, "ColorPanelLoading")
            .Entry(&H::BrushStroking, "BrushStroking")
            .Entry(&H::PressureHoverMode, "PressureHoverMode")
            .Entry(&H::TakeIconTap, "TakeIconTap")
            .Entry(&H::IconsProcessTap, "IconsProcessTap")
            .Entry(&H::IconsProcessMainCursor, "IconsProcessMainCursor")
            .Entry(&H::IconsProgress, "IconsProgress")
            .Entry(&H::MainWindowHasFocus, "MainWindowHasFocus")
            .Entry(&H::QuickPickerLoadingActive, "QuickPickerLoadingActive")
            .Entry(&H::QuickPickerLoading, "QuickPickerLoading")
            .Entry(&H::EyeDropperPick, "EyeDropperPick")
            .Entry(&H::LoadingIndicatorProgress, "LoadingIndicatorProgress");
    }
    {
        using H = TPaintOpsHost;
        // AfterPaintChange, AfterLayerChange in TLayerOpsWindowHost and AfterArtworkChange in
        // TArtworkOpsHost are three separate hooks. Even if the window wires all three to the same
        // refresh, each has to be bound in its own struct, and each is reported on its own. The
        // same goes for RefreshThumbnails, which this struct shares by name with
        // TLayerOpsWindowHost and TPointerToStrokeHost.
        r.Describe<H>("TPaintOpsHost")
            .Entry(&H::SettleDegree, "SettleDegree")
            .Entry(&H::OverlaySettlePaint, "OverlaySettlePaint")
            .Entry(&H::GlobalLift, "GlobalLift")
            .Entry(&H::LiftDegree, "LiftDegree")
            .Entry(&H::ApplyToAllLayers, "ApplyToAllLayers")
            .Entry(&H::UnderlayLoaded, "UnderlayLoaded")
            .Entry(&H::ClearUnderlay, "ClearUnderlay")
            .Entry(&H::SnapDownConfirm, "SnapDownConfirm")
            .Entry(&H::SetSnapDownConfirm, "SetSnapDownConfirm")
            .Entry(&H::SaveArtworkForSnapDown, "SaveArtworkForSnapDown")
            .Entry(&H::PigmentAdjusterButtonDown, "PigmentAdjusterButtonDown")
            .Entry(&H::ReleaseSprayerButton, "ReleaseSprayerButton")
            .Entry(&H::LastArtworkCleared, "LastArtworkCleared")
            .Entry(&H::RefreshThumbnails, "RefreshThumbnails")
            .Entry(&H::AfterPaintChange, "AfterPaintChange");
    }
    {
        using H = TPanelCommands;
        // The HUD's TIconCommands also holds commands that may be empty, but it has no block in
        // this function: an empty command there is an accepted state that leaves its icon
        // disabled. The members here are all put under the check, so an empty one is named, for
        // example as "TPanelCommands.CycleBrush", even though TIconCommands has a CycleBrush too.
        r.Describe<H>("TPanelCommands")
            .Entry(&H::UserLightnessAdjust, "UserLightnessAdjust")
            .Entry(&H::UserSaturationAdjust, "UserSaturationAdjust")
            .Entry(&H::UserHueAdjust, "UserHueAdjust")
            .Entry(&H::UserShiftAdjust, "UserShiftAdjust")
            .Entry(&H::UserResetAdjustment, "UserResetAdjustment")
            .Entry(&H::UserMasterAlphaAdjust, "UserMasterAlphaAdjust")
            .Entry(&H::SetCurrentProfile, "SetCurrentProfile")
            .Entry(&H::ToggleNoColor, "ToggleNoColor")
            .Entry(&H::NoColorDown, "NoColorDown")
            .Entry(&H::CycleAlphaMode, "CycleAlphaMode")
            .Entry(&H::DepositionBlendStep, "DepositionBlendStep")
            .Entry(&H::ToggleEyeDropper, "ToggleEyeDropper")
            .Entry(&H::EyeDropperEnabled, "EyeDropperEnabled")
            .Entry(&H::SetEyeDropperEnabled, "SetEyeDropperEnabled")
            .Entry(&H::ColorSource, "ColorSource")
            .Entry(&H::SetColorSource, "SetColorSource")
            .Entry(&H::ShowHUDColorPicker, "ShowHUDColorPicker")
            .Entry(&H::HUDColorPickerVisible, "HUDColorPickerVisible")
            .Entry(&H::HideHUDColorPicker, "HideHUDColorPicker")
            .Entry(&H::SprayerRadiusDelta, "SprayerRadiusDelta")
            .Entry(&H::TogglePusher, "TogglePusher")
            .Entry(&H::PusherDown, "PusherDown")
            .Entry(&H::ToggleSprayer, "ToggleSprayer")
            .Entry(&H::ToggleEraser, "ToggleEraser")
            .Entry(&H::SmootherDown, "SmootherDown")
            .Entry(&H::ReleaseSmoother, "ReleaseSmoother")
            .Entry(&H::ToggleOverlayVisible, "ToggleOverlayVisible")
            .Entry(&H::SetStainDelta, "SetStainDelta")
            .Entry(&H::ToggleWetAreaLock, "ToggleWetAreaLock")
            .Entry(&H::HotkeyToggleForm, "HotkeyToggleForm")
            .Entry(&H::CycleBrush, "CycleBrush")
            .Entry(&H::AidEnabled, "AidEnabled")
            .Entry(&H::ReleaseAid, "ReleaseAid");
    }
    {
        using H = TPaperDimensionHost;
        // The text repeats the member's spelling, "Dimensons", letter for letter. If the member is
        // ever respelled, the pointer and the text must change in the same edit; correcting only
        // the text would make a reported name impossible to find in the struct.
        r.Describe<H>("TPaperDimensionHost")
            .Entry(&H::UpdatePaperDimensonsDisplay, "UpdatePaperDimensonsDisplay")
            .Entry(&H::RefreshDebugPlanes, "RefreshDebugPlanes")
            .Entry(&H::SetUndoLevelZero, "SetUndoLevelZero");
    }
    {
        using H = TQuickStrokeModeHost;
        // QuickStrokePreStep, QuickStrokePostStep and QuickStrokeEnabled are not here, because
        // they are members of TMainWindowHost and are reported under that name. This struct can be
        // fully bound while those three are empty, and the other way round, so both hosts have to
        // be asked about.
        r.Describe<H>("TQuickStrokeModeHost")
            .Entry(&H::SetScreenCacheNewStrokeMode, "SetScreenCacheNewStrokeMode")
            .Entry(&H::SetExtraBufferEnabled, "SetExtraBufferEnabled")
            .Entry(&H::SetSettlePaintFastMode, "SetSettlePaintFastMode")
            .Entry(&H::ClearSupPaintMapLeavingWetBits, "ClearSupPaintMapLeavingWetBits")
            .Entry(&H::EraserActive, "EraserActive")
            .Entry(&H::ShowNewStrokeRender, "ShowNewStrokeRender")
            .Entry(&H::StepZero, "StepZero")
            .Entry(&H::GenerateSDF, "GenerateSDF")
            .Entry(&H::RenderScreenNow, "RenderScreenNow")
            .Entry(&H::RenderScreenContent, "RenderScreenContent")
            .Entry(&H::CheckAndFixTextureSize, "CheckAndFixTextureSize")
            .Entry(&H::BrushSpeed, "BrushSpeed")
            .Entry(&H::WetStroke, "WetStroke")
            .Entry(&H::SetFluidFrame, "SetFluidFrame")
            .Entry(&H::DebugLine, "DebugLine")
            .Entry(&H::SetScissorObjectsVisible, "SetScissorObjectsVisible");
    }
    {
        using H = TAADisplaySnapHost;
        // A table describes the struct and holds nothing of a particular object. Two hosts of this
        // type are judged by the same three entries, each by what its own members hold.
        r.Describe<H>("TAADisplaySnapHost")
            .Entry(&H::SnapDown, "SnapDown")
            .Entry(&H::UpdateAllCache, "UpdateAllCache")
            .Entry(&H::DebugLine, "DebugLine");
    }
    {
        using H = TStylusInputModeHost;
        // A filled BindPenEvents covers this one slot. The eight hooks of TBrushPenEventsHost form
        // a table of their own and are not looked at when this host is asked about.
        r.Describe<H>("TStylusInputModeHost")
            .Entry(&H::BindPenEvents, "BindPenEvents")
            .Entry(&H::SetPressureHoverMix, "SetPressureHoverMix");
    }
    {
        using H = TPointerDispatchHost;
        // TranslateBegin and TranslateEnd are listed one by one, so a host with only the first
        // bound is reported with "TPointerDispatchHost.TranslateEnd". Nothing in the registration
        // ties the two together; whoever wires the host has to bind both.
        r.Describe<H>("TPointerDispatchHost")
            .Entry(&H::OneFingerTouchMode, "OneFingerTouchMode")
            .Entry(&H::AidPointerMove, "AidPointerMove")
            .Entry(&H::PlaceDotCursor, "PlaceDotCursor")
            .Entry(&H::BrushTempHide, "BrushTempHide")
            .Entry(&H::EyeDropperOnMouseMove, "EyeDropperOnMouseMove")
            .Entry(&H::EyeDropperEnabled, "EyeDropperEnabled")
            .Entry(&H::PenTiltAvailable, "PenTiltAvailable")
            .Entry(&H::UserLevelDev, "UserLevelDev")
            .Entry(&H::RenderNow, "RenderNow")
            .Entry(&H::ApplyAllLayers, "ApplyAllLayers")
            .Entry(&H::AidAngleKeyHeld, "AidAngleKeyHeld")
            .Entry(&H::RotateAid, "RotateAid")
            .Entry(&H::IsCursorDrivingBrush, "IsCursorDrivingBrush")
            .Entry(&H::PenInProximity, "PenInProximity")
            .Entry(&H::StylusShift, "StylusShift")
            .Entry(&H::TuftLength, "TuftLength")
            .Entry(&H::BrushBaseAxisE1, "BrushBaseAxisE1")
            .Entry(&H::StampEffectorFollow, "StampEffectorFollow")
            .Entry(&H::SetViewerCursor, "SetViewerCursor")
            .Entry(&H::BrushPenStroking, "BrushPenStroking")
            .Entry(&H::BrushUILevel, "BrushUILevel")
            .Entry(&H::BrushFadedOut, "BrushFadedOut")
            .Entry(&H::TranslateBegin, "TranslateBegin")
            .Entry(&H::TranslateEnd, "TranslateEnd");
    }
    {
        using H = TPointerToStrokeHost;
        // TouchDown and TouchUp are also methods of TMainHUD, but an entry here binds nothing to
        // them. It only makes the slot visible to the check; the connection to whatever handles
        // the touch has to be made where the host is filled.
        r.Describe<H>("TPointerToStrokeHost")
            .Entry(&H::IconTookPress, "IconTookPress")
            .Entry(&H::Gesture3FingerSwipeDown, "Gesture3FingerSwipeDown")
            .Entry(&H::EyeDropperEnabled, "EyeDropperEnabled")
            .Entry(&H::EyeDropperPointerUp, "EyeDropperPointerUp")
            .Entry(&H::MouseButtonsFlipped, "MouseButtonsFlipped")
            .Entry(&H::HUDMenuEnabled, "HUDMenuEnabled")
            .Entry(&H::GeometricAidPointerDown, "GeometricAidPointerDown")
            .Entry(&H::GeometricAidPointerUp, "GeometricAidPointerUp")
            .Entry(&H::TouchDown, "TouchDown")
            .Entry(&H::TouchMove, "TouchMove")
            .Entry(&H::TouchUp, "TouchUp")
            .Entry(&H::QuickColorPickerPointerLeft, "QuickColorPickerPointerLeft")
            .Entry(&H::UserPanningOrManipulationPage, "UserPanningOrManipulationPage")
            .Entry(&H::CursorCanStartStroke, "CursorCanStartStroke")
            .Entry(&H::ApplyAllLayers, "ApplyAllLayers")
            .Entry(&H::ForceDisplayBrushUILevel, "ForceDisplayBrushUILevel")
            .Entry(&H::ReleaseBrushUILevel, "ReleaseBrushUILevel")
            .Entry(&H::ScreenCursorPos, "ScreenCursorPos")
            .Entry(&H::SetScreenCursorPos, "SetScreenCursorPos")
            .Entry(&H::SetMouseDragging, "SetMouseDragging")
            .Entry(&H::RefreshThumbnails, "RefreshThumbnails")
            .Entry(&H::RefreshUndoRedoEnabled, "RefreshUndoRedoEnabled")
            .Entry(&H::SettingsOnStrokeUp, "SettingsOnStrokeUp")
            .Entry(&H::PaintSettlerOnStrokeUp, "PaintSettlerOnStrokeUp")
            .Entry(&H::CancelLastStrokeRegistration, "CancelLastStrokeRegistration")
            .Entry(&H::RefreshWithDebugPlanes, "RefreshWithDebugPlanes")
            .Entry(&H::SetCadencerMode, "SetCadencerMode")
            .Entry(&H::CanFocus, "CanFocus")
            .Entry(&H::SetFocus, "SetFocus")
            .Entry(&H::FaderWakeUp, "FaderWakeUp")
            .Entry(&H::FaderObjectsHidden, "FaderObjectsHidden")
            .Entry(&H::FaderFadeOut, "FaderFadeOut")
            .Entry(&H::PenInProximity, "PenInProximity")
            .Entry(&H::RightClickAssigned, "RightClickAssigned")
            .Entry(&H::InForeground, "InForeground")
            .Entry(&H::StartHoverTimer, "StartHoverTimer")
            .Entry(&H::SetShowCursor, "SetShowCursor")
            .Entry(&H::SetSubPixelCursor, "SetSubPixelCursor")
            .Entry(&H::SaveCopyPasteShortcuts, "SaveCopyPasteShortcuts")
            .Entry(&H::BrushPenDirectEllipse, "BrushPenDirectEllipse")
            .Entry(&H::StylusTiltControlMouseOnly, "StylusTiltControlMouseOnly")
            .Entry(&H::SetCurrentQuarter, "SetCurrentQuarter");
    }
    {
        using H = TRecorderPlaybackHost;
        // ClearPaper is also a member of TShortcutSetupHost, so an empty one is reported as
        // "TRecorderPlaybackHost.ClearPaper" or "TShortcutSetupHost.ClearPaper", depending on the
        // host asked about. Reading only the part after the dot could lead to the wrong wiring.
        r.Describe<H>("TRecorderPlaybackHost")
            .Entry(&H::SetBrush6DOF, "SetBrush6DOF")
            .Entry(&H::EndStroke, "EndStroke")
            .Entry(&H::BrushShown, "BrushShown")
            .Entry(&H::OnRecorderStop, "OnRecorderStop")
            .Entry(&H::UserUndo, "UserUndo")
            .Entry(&H::UserRedo, "UserRedo")
            .Entry(&H::UserSetBrushSize, "UserSetBrushSize")
            .Entry(&H::ClearDoublePressed, "ClearDoublePressed")
            .Entry(&H::ClearPaper, "ClearPaper")
            .Entry(&H::ReadyForUserOperation, "ReadyForUserOperation")
            .Entry(&H::SetColorProfile, "SetColorProfile")
            .Entry(&H::SetBrushProfile, "SetBrushProfile")
            .Entry(&H::ColorAdjust, "ColorAdjust")
            .Entry(&H::SetDepositionParam, "SetDepositionParam")
            .Entry(&H::SetBrushStiffness, "SetBrushStiffness")
            .Entry(&H::CommandBrushMode, "CommandBrushMode")
            .Entry(&H::SetBrushScratchiness, "SetBrushScratchiness")
            .Entry(&H::SetLockAreaMode, "SetLockAreaMode")
            .Entry(&H::LoadColorLoadingNode, "LoadColorLoadingNode")
            .Entry(&H::CommandMoist, "CommandMoist")
            .Entry(&H::CommandTilt, "CommandTilt")
            .Entry(&H::SetPaperTextureShift, "SetPaperTextureShift");
    }
    {
        using H = TJoystickRelay;
        // ShortcutSetup is a member of this relay, while TShortcutSetupHost in the next block is a
        // struct with its own table. Binding the member here leaves the nine entries of that
        // struct unchecked.
        r.Describe<H>("TJoystickRelay")
            .Entry(&H::SystemInfo, "SystemInfo")
            .Entry(&H::SystemInfoChecked, "SystemInfoChecked")
            .Entry(&H::ShortcutSetup, "ShortcutSetup")
            .Entry(&H::ControllerTab, "ControllerTab");
    }
    {
        using H = TShortcutSetupHost;
        // Hooks are grouped by the struct that holds them and not by subject:
        // SetJoystickHandlerEnabled and JoystickDevices belong here although there is a
        // TJoystickRelay. Moving one of them to another struct means moving its line to that
        // struct's block as well, since &H:: has to name a member of H.
        r.Describe<H>("TShortcutSetupHost")
            .Entry(&H::ExecuteAction, "ExecuteAction")
            .Entry(&H::ClearPaper, "ClearPaper")
            .Entry(&H::SetJoystickHandlerEnabled, "SetJoystickHandlerEnabled")
            .Entry(&H::JoystickDevices, "JoystickDevices")
            .Entry(&H::SelectDXDevice, "SelectDXDevice")
            .Entry(&H::SetVolumeOSDHidden, "SetVolumeOSDHidden")
            .Entry(&H::SetBarrelButtonAdjustBrushTilt, "SetBarrelButtonAdjustBrushTilt")
            .Entry(&H::SetMMBMenuSelected, "SetMMBMenuSelected")
            .Entry(&H::SetMMBMenuEnabled, "SetMMBMenuEnabled");
    }
    {
        using H = TUIDraggerColorHooks;
        // The User and Loading groups run in parallel and differ in the prefix alone, which makes
        // a copied line easy to leave half changed. Pointing at LoadingHueAdjust with the text
        // "UserHueAdjust" would compile, and an empty loading hook would then be reported under
        // the user hook's name. The four User names are also in TPanelCommands, where they are
        // filled separately.
        r.Describe<H>("TUIDraggerColorHooks")
            .Entry(&H::UserHueAdjust, "UserHueAdjust")
            .Entry(&H::UserSaturationAdjust, "UserSaturationAdjust")
            .Entry(&H::UserLightnessAdjust, "UserLightnessAdjust")
            .Entry(&H::UserShiftAdjust, "UserShiftAdjust")
            .Entry(&H::LoadingHueAdjust, "LoadingHueAdjust")
            .Entry(&H::LoadingSaturationAdjust, "LoadingSaturationAdjust")
            .Entry(&H::LoadingLightnessAdjust, "LoadingLightnessAdjust")
            .Entry(&H::LoadingShiftAdjust, "LoadingShiftAdjust")
            .Entry(&H::LiteMode, "LiteMode");
    }
    {
        using H = TViewControlHost;
        // A further host gets its own block like this one, and the header that defines its struct
        // has to be included above, because &H::ViewerSize needs the full definition and a forward
        // declaration would not do. Without a block, the registry is told nothing about that
        // struct's members.
        r.Describe<H>("TViewControlHost")
            .Entry(&H::ViewerSize, "ViewerSize")
            .Entry(&H::PaintMapDim, "PaintMapDim")
            .Entry(&H::DryMaskDim, "DryMaskDim")
            .Entry(&H::LBMDim, "LBMDim")
            .Entry(&H::DebugMode, "DebugMode")
            .Entry(&H::ConsoleLastLine, "ConsoleLastLine")
            .Entry(&H::CachesDirtyByView, "CachesDirtyByView")
            .Entry(&H::CachesDirtyByContent, "CachesDirtyByContent")
            .Entry(&H::UpdateAllCache, "UpdateAllCache")
            .Entry(&H::SetPanning, "SetPanning")
            .Entry(&H::SetZooming, "SetZooming")
            .Entry(&H::SetRotating, "SetRotating")
            .Entry(&H::UpdateFPSOrZoomDisplay, "UpdateFPSOrZoomDisplay")
            .Entry(&H::ZoomDisplay, "ZoomDisplay")
            .Entry(&H::BrushApparentSize, "BrushApparentSize")
            .Entry(&H::BrushViewRotateAngle, "BrushViewRotateAngle")
            .Entry(&H::FlowGravityViewAngle, "FlowGravityViewAngle")
            .Entry(&H::UpdateBrushPosture, "UpdateBrushPosture")
            .Entry(&H::BrushStroking, "BrushStroking")
            .Entry(&H::ApplyPostChangeAsStroke, "ApplyPostChangeAsStroke")
            .Entry(&H::TranslatePaper, "TranslatePaper")
            .Entry(&H::OnHQChanged, "OnHQChanged");
    }
}

// Hands out the one registry that all callers share. It is const, so a caller can ask about hosts
// but cannot add entries; new ones have to go into DescribeMainWindowHooks.
const THookRegistry& MainWindowHookTables() {
    // A static inside a function is built when control first reaches it, so callers do not depend
    // on the initialisation order of globals in other sources. The language lets one thread build
    // it while others wait, and later calls skip the lambda. If describing throws, the static
    // counts as not built and the next call starts again. The lambda is called on the spot so that
    // the registry can be filled while it is still changeable and be const afterwards.
    static const THookRegistry tables = [] {
        // Each attempt starts from a fresh local registry, so a run cut short by an exception
        // leaves no half-filled table behind for the next one.
        THookRegistry r;
        // All describing has to happen before the return, because afterwards the registry can be
        // reached only through a const reference.
        DescribeMainWindowHooks(r);
        // The filled local becomes the value of the static, by a move or copy or with no transfer
        // at all. Code added to this lambda must therefore not keep a pointer or reference to r
        // beyond this line.
        return r;
    }();
    // The reference stays valid until statics are destroyed at program exit. Callers should bind
    // it to a const reference; a plain auto would ask for a copy of the whole registry.
    return tables;
}

} // namespace lw
