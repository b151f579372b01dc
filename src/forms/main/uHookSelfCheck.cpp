/*
 * Builds a start-up report on the hooks of the program's host structs. Each layer first describes
 * its structs to a registry, then the live host objects are handed over, and the registry's
 * findings become text lines for the console. Many hosts sit in objects that may not exist in a
 * given run, so these are tested for null before their host is touched. A report therefore covers
 * the objects alive at the moment it is made.
 */
#include "uHookSelfCheck.h"

#include "uBrushPenGroup.h"
#include "uInputOptionsBinding.h"
#include "uPenIDProfiles.h"

#include "uBrushPenEvents.h"
#include "uDeviceFeeds.h"
#include "uGravitySensor.h"
#include "uTouchInput.h"

#include "uInput.h"

#include "uArtworkFiles.h"
#include "uArtworkOps.h"
#include "uAutoSaver.h"
#include "uBrushPose.h"
#include "uBrushUILevel.h"
#include "uBrushVisuals.h"
#include "uClipboardOps.h"
#include "uConsole.h"
#include "uCursorManager.h"
#include "uDebugPage.h"
#include "uDialogSetPaperSize.h"
#include "uDialogSnapshot.h"
#include "uDialogSystemInfo.h"
#include "uEngineHookTables.h"
#include "uEyeDropperControl.h"
#include "uFilesHookTables.h"
#include "uFormBatchProcess.h"
#include "uFormMain.h"
#include "uFormMainStorage.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormThumbnail.h"
#include "uFormWelcome.h"
#include "uFormsHookTables.h"
#include "uFrBrush.h"
#include "uFrColors.h"
#include "uFrLayers.h"
#include "uFrOilPaint.h"
#include "uFrPaperMat.h"
#include "uFrPaperOp.h"
#include "uFrSFX.h"
#include "uKeyPoll.h"
#include "uLayerOps.h"
#include "uMainWindow.h"
#include "uMainWindowHookTables.h"
#include "uMainWindowKeys.h"
#include "uPaintOps.h"
#include "uPaperDimensionOps.h"
#include "uPerFrameModes.h"
#include "uPointerDispatch.h"
#include "uPointerToStroke.h"
#include "uRecorderPlayback.h"
#include "uSettingsHookTables.h"
#include "uShortcuts.h"
#include "uSimComposition.h"
#include "uStrokeRecorder.h"
#include "uTextureImages.h"
#include "uThumbLayers.h"
#include "uThumbMoisture.h"
#include "uUIRefImage.h"

namespace lw {

void DescribeProgramHooks(THookRegistry& r) {
    DescribeSettingsHooks(r);
    DescribeEngineHooks(r);
    DescribeFilesHooks(r);
    DescribeMainWindowHooks(r);
    DescribeFormsHooks(r);
    // Comes after the layers' descriptions and marks single entries, by their struct and entry
    // name, as waiting or optional.
    DescribeWaitingHooks(r);
}

// When a part with a host is added to the program, it needs a line here, or its live hooks are not
// looked at. Storage may be null and is then skipped.
void WatchProgramHosts(THookRegistry& r, TFormMain& Main, TFormSettings& Settings,
                       const TMainWindowStorage* Storage) {
    TMainWindow& w = Main.Logic();
    if (w.Composition()) w.Composition()->WatchHosts(r);
    // The files layer.
    r.Watch(ArtworkFileHost);
    r.Watch(TextureMapHooks);
    // The recorder carries two separate hosts, and both hang on this one test.
    if (StrokeRecorder) {
        r.Watch(StrokeRecorder->StartHost);
        r.Watch(StrokeRecorder->Host);
    }
    // The system-information window's feeds.
    r.Watch(SystemInfoFeeds);
    // The main window's logic.
    r.Watch(w.Host);
    r.Watch(w.View.Host);
    r.Watch(w.Panels);
    r.Watch(w.Overlay.Hooks);
    r.Watch(w.Modes.QuickStroke.Host);
    r.Watch(w.Modes.AASnap.Host);
    r.Watch(w.Modes.StylusInput.Host);
    r.Watch(PaperDimensionHost);
    // The parts from here to the gravity sensor are held by pointer and may be absent. Each test
    // must stay in front of its Watch, which reads through that pointer.
    if (w.CursorManager) r.Watch(w.CursorManager->Host);
    if (w.AutoSaver) r.Watch(w.AutoSaver->Host);
    if (w.Pointer) r.Watch(w.Pointer->Host);
    if (w.KeyPoller) r.Watch(w.KeyPoller->Host);
    if (w.BrushVisuals) r.Watch(w.BrushVisuals->Host);
    if (w.BrushPose) r.Watch(w.BrushPose->Host);
    if (w.Stroke) r.Watch(w.Stroke->Host);
    if (w.Playback) r.Watch(w.Playback->Host);
    if (w.Keys) r.Watch(w.Keys->Host);
    if (w.Shortcuts) r.Watch(w.Shortcuts->Host);
    if (w.EyeDropperCtl) r.Watch(w.EyeDropperCtl->Host);
    if (w.Touch) r.Watch(w.Touch->Host);
    if (w.Feeds) r.Watch(w.Feeds->Host);
    // The pen events live inside the feeds, so the feeds are tested first and the short circuit
    // protects the second test.
    if (w.Feeds && w.Feeds->BrushPenEvents) r.Watch(w.Feeds->BrushPenEvents->Host);
    if (w.GravitySensor) r.Watch(w.GravitySensor->Host);
    // These four are reached through accessors of the main form and watched without a test.
    r.Watch(Main.ArtworkOps().Host);
    r.Watch(Main.ClipboardOps().Host);
    r.Watch(Main.LayerOps().Host);
    r.Watch(Main.PaintOps().Host);
    // The windows.
    r.Watch(Settings.Host);
    r.Watch(DialogSetPaperSizeHost);
    r.Watch(DialogSnapshotHost);
    r.Watch(FormBatchProcessHost);
    r.Watch(WholeView.Host);
    r.Watch(ThumbLayersProxy.Host);
    r.Watch(ThumbMoistureProxy.Host);
    if (Storage) r.Watch(Storage->Host);
    // Both the manager and its joystick may be missing, and the order of the tests matters.
    if (InputManager && InputManager->Joystick) r.Watch(InputManager->Joystick->Relay);
    if (Settings.AppMenu) {
        r.Watch(Settings.AppMenu->Host);
        r.Watch(Settings.AppMenu->BrushUI().Host);
    }
    // qobject_cast gives null for a missing frame as well as for one of another class, so a single
    // test covers both. The same pattern serves the other panels below.
    if (auto* f = qobject_cast<TFrBrush*>(Settings.Frame(mtBrush))) r.Watch(f->Host);
    if (auto* f = qobject_cast<TFrColors*>(Settings.Frame(mtColors))) {
        r.Watch(f->Host);
        r.Watch(f->UIDragger.ColorHooks);
    }
    if (auto* f = qobject_cast<TFrLayers*>(Settings.Frame(mtLayers))) r.Watch(f->Host);
    r.Watch(UIRefImageHost);
    if (auto* f = qobject_cast<TFrPaperOp*>(Settings.Frame(mtPaperOp))) r.Watch(f->Host);
    if (auto* f = qobject_cast<TFrPaperMat*>(Settings.Frame(mtPaperMat))) r.Watch(f->Host);
    // The search goes through all descendants of the main form, so the welcome window is watched
    // only while it exists there.
    if (auto* welcome = Main.findChild<TFormWelcome*>()) r.Watch(welcome->Host);
    if (auto* f = qobject_cast<TFrSFX*>(Settings.Frame(mtSFX))) r.Watch(f->Host);
    if (auto* f = qobject_cast<TFrOilPaint*>(Settings.Frame(mtOilPaint))) r.Watch(f->Host);
    if (Settings.DebugGroups()) r.Watch(Settings.DebugGroups()->Host);
    // Both lookups give null until BindInputOptions has created the objects under the settings
    // window.
    if (TPenIDProfiles* p = PenIDProfilesOf(Settings)) r.Watch(p->Host);
    if (TBrushPenGroup* g = BrushPenGroupOf(Settings)) r.Watch(g->Host);
}

std::vector<std::string> ProgramHookReport(TFormMain& Main, TFormSettings& Settings,
                                           const TMainWindowStorage* Storage) {
    // A fresh registry for each call keeps repeated reports from adding up. The descriptions go in
    // before the live hosts, and the report is read after both.
    THookRegistry r;
    DescribeProgramHooks(r);
    WatchProgramHosts(r, Main, Settings, Storage);
    std::vector<std::string> lines = r.Report();
    // The menu entries are not hooks, so the registry does not know them and their lines are
    // appended after its own.
    if (Settings.AppMenu)
        for (const std::string& n : Settings.AppMenu->NotBuilt())
            lines.push_back("Disabled, not built: " + n);
    return lines;
}

void ReportProgramHooks(TFormMain& Main, TFormSettings& Settings, const TMainWindowStorage* Storage) {
    // Without a console there is nowhere to write, so the whole check is skipped.
    if (!Console) return;
    for (const std::string& line : ProgramHookReport(Main, Settings, Storage))
        Console->Display(line);
}

} // namespace lw
