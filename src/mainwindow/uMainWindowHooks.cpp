// The start-up self-check of the main window's host: which entries are still empty. An empty entry
// answers neutrally (its comment in uMainWindow.h says how); each belongs to a window part that is not
// there yet.
#include "uConsole.h"
#include "uMainWindow.h"
#include "uSimComposition.h"

namespace lw {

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
        Console->Display("Empty hook: " + n);
    Console->Display("Empty main-window hooks: " + std::to_string(empty.size()));
}

} // namespace lw
