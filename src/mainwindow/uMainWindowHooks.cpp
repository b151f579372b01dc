// The start-up self-check of the main window's host: which entries are still empty. An empty entry
// answers neutrally (its comment in uMainWindow.h says how); each belongs to a window part that is not
// there yet.
#include <map>

#include "uConsole.h"
#include "uEyeDropperControl.h"
#include "uMainWindow.h"
#include "uMainWindowKeys.h"
#include "uPaperDimensionOps.h"
#include "uSimComposition.h"

namespace lw {

namespace {

// The window part each entry waits for, where it is not built yet.
const char* HostHookOwner(const std::string& entry) {
    static const std::map<std::string, const char*> owners = {
        {"TMainWindowHost.UpdateSizeBoxVisibility", "the styled caption bar and size grip"},
        {"TMainWindowHost.ShowNotification", "the desktop notifications"},
        {"TMainWindowHost.ProcessPenInput", "the frame loop's input step"},
        {"TMainWindowHost.NoInputForAWhile", "the frame loop's input step"},
        {"TMainWindowHost.AcknowledgeOtherInput", "the frame loop's input step"},
        {"TMainWindowHost.InputFinalize", "the frame loop's input step"},
        {"TMainWindowHost.ProcessBrushControllerInput", "the brush controller (device absent)"},
        {"TMainWindowHost.PenInProximity", "the frame loop's input step"},
        {"TMainWindowHost.HandTrackingStep", "hand tracking (device absent)"},
        {"TMainWindowHost.DialPoll", "the dial (device absent)"},
        {"TMainWindowHost.ColorCapturePoll", "colour capture (device absent)"},
        {"TMainWindowHost.SetObjectIsIdle", "the on-canvas icons"},
        {"TMainWindowHost.IconsGotInput", "the on-canvas icons"},
        {"TMainWindowHost.ScaleBrushHandle", "the brush handle's scaling"},
        {"TMainWindowHost.SmoothenAggreMap", "the quick-stroke passes"},
        {"TMainWindowHost.FixLastDab", "the quick-stroke passes"},
        {"TMainWindowHost.SFXActive", "the effects panel"},
        {"TMainWindowHost.ShouldRenderThumb", "the layer thumbnails"},
        {"TMainWindowHost.AutoSavingInProgress", "the auto-saver"},
        {"TMainWindowHost.MarkAutoSaverChanged", "the auto-saver"},
        {"TMainWindowHost.ClearAutoSaverChanged", "the auto-saver"},
        {"TMainWindowHost.ClearAutoSaveFolder", "the auto-saver"},
        {"TMainWindowHost.AutoSaveKeepDays", "the auto-saver"},
        {"TMainWindowHost.AutoAdjustQuality", "the settings window"},
        {"TMainWindowHost.AdjustBlurSpeed", "the settings window"},
        {"TMainWindowHost.AverageFPS", "the settings window"},
        {"TMainWindowHost.UserLevel", "the settings window"},
        {"TMainWindowHost.DebugMode", "the settings window"},
        {"TMainWindowHost.CompatibilityMode", "the settings window"},
        {"TMainWindowHost.AfterAppStart", "the settings window"},
        {"TMainWindowHost.PauseSettingsUI", "the settings window"},
        {"TMainWindowHost.PauseSensors", "the tilt and gravity sensors (devices absent)"},
        {"TMainWindowHost.SuspendHotkeys", "the shortcut manager"},
        {"TMainWindowHost.StopSprayer", "the sprayer panel"},
    };
    const auto it = owners.find(entry);
    return it == owners.end() ? "an owner not named yet" : it->second;
}

} // namespace

std::vector<std::string> TMainWindow::EmptyHostHooks() const {
    std::vector<std::string> empty;
    const TMainWindowHost& h = Host;
#define H(member)                                                                                            \
    if (!h.member) empty.push_back("TMainWindowHost." #member)
    H(PostMessage);
    H(ProcessMessages);
    H(Terminate);
    H(SetCaption);
    H(FormInFocus);
    H(SetViewerVisible);
    H(InvalidateViewer);
    H(ViewerSize);
    H(UpdateSizeBoxVisibility);
    H(BringToFront);
    H(ErrorBox);
    H(ShowNotification);
    H(ProcessBrushControllerInput);
    H(ProcessPenInput);
    H(NoInputForAWhile);
    H(AcknowledgeOtherInput);
    H(InputFinalize);
    H(PenInProximity);
    H(KeyPoll);
    H(CursorCanStartStroke);
    H(IsCursorDrivingBrush);
    H(CursorLeftButtonDown);
    H(UpdateBrushHeightByPressState);
    H(UpdateBrushPosture);
    H(TrackBrushUp);
    H(SetBrushOrientation);
    H(SetViewAngleDelta);
    H(CatchAllPointerDown);
    H(CatchAllPointerUp);
    H(MouseClientPos);
    H(RecorderFrame);
    H(RecorderInControl);
    H(HandTrackingStep);
    H(DialPoll);
    H(ColorCapturePoll);
    H(UserLightnessAdjust);
    H(RecordPendingColorLoading);
    H(SetObjectIsIdle);
    H(OverlayProgress);
    H(IconsGotInput);
    H(GetBrushUp);
    H(ScaleBrushHandle);
    H(QuickStrokePreStep);
    H(QuickStrokePostStep);
    H(QuickStrokeEnabled);
    H(SmoothenAggreMap);
    H(FixLastDab);
    H(SFXActive);
    H(AutoSettlerCanGoIdle);
    H(ShouldRenderThumb);
    H(AutoSavingInProgress);
    H(MarkAutoSaverChanged);
    H(ClearAutoSaverChanged);
    H(ClearAutoSaveFolder);
    H(ZipThreadIsRunning);
    H(IsSavingArtwork);
    H(FileIOBusy);
    H(SetZipUseThread);
    H(PromptSaveArtwork);
    H(PromptQuit);
    H(QuitSteps);
    H(OnQuit);
    H(ArtworkName);
    H(ArtworkFileVersion);
    H(AutoAdjustQuality);
    H(AdjustBlurSpeed);
    H(AverageFPS);
    H(UserLevel);
    H(DebugMode);
    H(CompatibilityMode);
    H(AutoSaveKeepDays);
    H(AfterAppStart);
    H(SplashCloseStep);
    H(PauseSensors);
    H(PauseSettingsUI);
    H(SuspendHotkeys);
    H(StopSprayer);
#undef H
    return empty;
}

void TMainWindow::ReportEmptyHooks() const {
    if (!Console) return;
    if (FComposition) FComposition->ReportEmptyHooks();
    const std::vector<std::string> empty = EmptyHostHooks();
    for (const std::string& n : empty)
        Console->Display("Empty hook: " + n + " (waits for " + HostHookOwner(n) + ")");
    if (AutoSaver) {
        // The auto-saver's entries whose owners are not built yet.
        const TAutoSaverHost& a = AutoSaver->Host;
        const std::pair<bool, const char*> saver[] = {
            {!a.RenderHiddenDebugPlane, "TAutoSaverHost.RenderHiddenDebugPlane (waits for the debug planes)"},
            {!a.ReapplyDebugTextureView, "TAutoSaverHost.ReapplyDebugTextureView (waits for the developer page)"},
            {!a.InfoBox, "TAutoSaverHost.InfoBox (waits for the system settings dialog)"}};
        for (const auto& [empty, text] : saver)
            if (empty) Console->Display(std::string("Empty hook: ") + text);
    }
    if (!PaperDimensionHost.RefreshDebugPlanes)
        Console->Display("Empty hook: TPaperDimensionHost.RefreshDebugPlanes (waits for the debug planes)");
    for (const std::string& n : Panels.EmptyEntries())
        Console->Display("Empty hook: " + n + " (waits for " + TPanelCommands::EntryOwner(n) + ")");
    if (Keys)
        for (const std::string& n : Keys->EmptyHostEntries())
            Console->Display("Empty hook: " + n + " (waits for " + TMainWindowKeys::HostEntryOwner(n) + ")");
    if (EyeDropperCtl)
        for (const std::string& n : EyeDropperCtl->EmptyHooks())
            Console->Display("Empty hook: " + n + " (waits for " +
                             (n == "TEyeDropperControlHost.PopUpQuickPicker" || n == "TEyeDropperControlHost.QuickPickerPoppedUp"
                                  ? "the quick colour picker"
                                  : "the pans page") +
                             ")");
    for (const std::string& n : Overlay.EmptyHooks())
        Console->Display("Empty hook: " + n + " (waits for " + TOverlayStage::HookOwner(n) + ")");
    Console->Display("Empty main-window hooks: " + std::to_string(empty.size()));
}

} // namespace lw
