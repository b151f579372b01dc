/*
 * Ties the one stroke recorder window to the main window, the settings window and the program's
 * recorder through callbacks. Nothing here makes the window: OnFormRecorderCreated is stored, and
 * when the window is first made it fills the window's Host and then runs Init. Requests from the
 * menu, the App Menu, the record key and file loading go through the module operations, while the
 * frame loop and the settings save only look for an existing window. The returned handle keeps the
 * binding alive; when its last copy goes, the window's values are stored, the window is freed and
 * the hooks are released.
 */
#include "uFormRecorderBinding.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalBlocker>

#include "uArtworkOps.h"
#include "uDialogSnapshot.h"
#include "uDialogVideoCompression.h"
#include "uGLAVIRecorder.h"
#include "uGLSceneViewer.h"
#include "uFormMain.h"
#include "uFormMainWindow.h"
#include "uFormRecorder.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uGLContext.h"
#include "uIniFile.h"
#include "uMainWindow.h"
#include "uMainWindowKeys.h"
#include "uPaintOps.h"
#include "uPaper.h"
#include "uQtTranslate.h"
#include "uRecorderPlayback.h"
#include "uSnapshotter.h"
#include "uStrokeRecorder.h"
#include "uUtilsFiles.h"

namespace lw {

namespace fs = std::filesystem;

// The caller keeps the returned handle for as long as the window may be used, and lets it go
// before Main, since the callbacks and the guard hold references into Main. Settings may be
// nullptr: the App Menu part is then skipped and nothing is stored.
std::shared_ptr<void> BindFormRecorder(TFormMain& Main, TFormSettings* Settings) {
    TMainWindow& w = Main.Logic();
    TArtworkOps& ops = Main.ArtworkOps();
    QPointer<TFormMain> main(&Main);
    QPointer<TAppMenuPage> appMenu(Settings ? Settings->AppMenu : nullptr);
    TIniFile* ini = Settings && Settings->Storages.Placement ? &Settings->Storages.Placement->Ini() : nullptr;

    // ---- the File menu's check and the App Menu's button follow the window
    QAction* fileItem = nullptr;
    // Without a menu of this object name fileItem stays nullptr, and the rest of the binding still
    // works.
    if (QMenu* file = Main.menuBar()->findChild<QMenu*>("MenuFile")) {
        file->addSeparator();
        fileItem = file->addAction(Tr("Stroke Recorder"));
        fileItem->setObjectName("Action_Show_Recorder");
        fileItem->setCheckable(true);
        QObject::connect(fileItem, &QAction::toggled, fileItem, [](bool on) {
            if (on)
                ShowFormRecorder();
            else
                CloseFormRecorder();
        });
    }
    QPointer<QAction> item(fileItem);
    // Brings both indicators in line with the window's real state. If the window is closed by its
    // own button, shown is false while the item is still checked, so the item is unchecked here;
    // after a click on the item itself the two already agree and nothing is set.
    auto shownChanged = [item, appMenu](bool shown) {
        if (appMenu) appMenu->ShowWindowState(awRecorder, shown);
        if (item && item->isChecked() != shown) {
            // Without the blocker setChecked would emit toggled, and its handler would show or
            // close the window a second time.
            const QSignalBlocker block(item);
            item->setChecked(shown);
        }
    };
    if (appMenu) {
        appMenu->Host.ShowWindow[awRecorder] = [](bool shown) {
            if (shown)
                ShowFormRecorder();
            else
                CloseFormRecorder();
        };
        appMenu->BindActions();
    }

    // The painting window's buffer as the movie capture's frame source.
    auto sceneBuffer = std::make_shared<TAVISceneBuffer>();
    sceneBuffer->Read = [&Main, &w](TPixels32& picture) {
        // A capture starts from the recorder window, where the program's GL context need not be
        // the current one, so each callback that draws or reads pixels asks for it first.
        if (TGLContext* gl = Main.ProgramContext()) gl->EnsureCurrent();
        picture = w.Viewer.Snapshot();
        // A snapshot of width 0 counts as a failed read.
        return picture.Width > 0;
    };
    sceneBuffer->Render = [&Main, &w] {
        if (TGLContext* gl = Main.ProgramContext()) gl->EnsureCurrent();
        w.RenderViewer();
    };

    // ---- the window, bound when it is first made
    OnFormRecorderCreated = [&Main, &w, &ops, ini, shownChanged, sceneBuffer](TFormRecorder& f) {
        TFormRecorderHost& h = f.Host;
        h.LastStrokeFile = [&ops] { return fs::path(ops.LastUsed.LastStrokeFile); };
        h.SetLastStrokeFile = [&ops](const fs::path& p) { ops.LastUsed.LastStrokeFile = p.string(); };
        h.ResetIdle = [&w] { w.ResetIdle(); };
        h.OnRecorderStop = [&w] {
            if (w.Playback) w.Playback->OnRecorderStop();
        };
        h.AfterPlaybackFrame = &TRecorderPlayback::AfterFrameRead;
        h.ShownChanged = shownChanged;
        h.UserClearPaper = [&Main] {
            if (TGLContext* gl = Main.ProgramContext()) gl->EnsureCurrent();
            Main.PaintOps().UserClearPaper(false, false, pcWetPaint | pcSettledPaint);
        };
        h.AdvanceSimAndVisual = [&Main, &w] {
            if (TGLContext* gl = Main.ProgramContext()) gl->EnsureCurrent();
            w.AdvanceSimAndVisual();
        };
        h.ProcessMessages = [] { QCoreApplication::processEvents(); };
        h.SetViewRotationHotkey = [&Main](bool on) {
            if (Main.Frame) Main.Frame->SetRotationHotkeyEnabled(on);
        };
        h.AppInForeground = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
        h.ShellOpen = [](const std::string& target) { ShellOpenFile(target); };
        h.ArtworkOutputSize = [] {
            const TDim2D d = GetStoredOutputDim();
            return std::pair<int, int>(d.Width, d.Height);
        };
        h.CanvasSize = [&Main] {
            TGLSceneViewer* v = Main.Viewer();
            return v ? std::pair<int, int>(v->DeviceWidth(), v->DeviceHeight()) : std::pair<int, int>(0, 0);
        };
        // The host gets a bare pointer; the shared_ptr captured here keeps the buffer alive as
        // long as this entry exists.
        h.SceneBuffer = [sceneBuffer] { return sceneBuffer.get(); };
        h.RenderArtwork = [&Main](int width, int height) -> std::unique_ptr<TPixels32> {
            if (TGLContext* gl = Main.ProgramContext()) gl->EnsureCurrent();
            // With no paper loaded a default render mode is used.
            const TRenderMode rm = Paper ? Paper->ArtworkInfo.RenderMode() : TRenderMode{};
            return Snapshotter.CreateSnapShotBitmap(width, height, rm, smWhole);
        };
        QPointer<TFormRecorder> form(&f);
        f.AVIRecorder().OnChooseOptions = [form](TAVICompressOptions& options) {
            return TDialogVideoCompression::Execute(options, form.data());
        };
        Main.ToolWinToggler.RegisterWindow(&f);
        // Last, so that Init applies the stored values with the host already filled and the
        // toggler knowing the window.
        f.Init(ini);
    };

    // The window's values go into the main settings file before the settings window writes it.
    if (Settings && ini) {
        auto save = Settings->Storages.Save;
        Settings->Storages.Save = [save, ini] {
            // FormRecorder() does not make the window, so a save before its first use leaves the
            // values already in the settings untouched.
            if (TFormRecorder* f = FormRecorder()) f->SaveToStorage(*ini);
            if (save) save();
        };
    }

    // ---- the main window's side
    if (StrokeRecorder)
        StrokeRecorder->Host.SetLastUsedStrokeFile = [&ops](const fs::path& p) {
            ops.LastUsed.LastStrokeFile = p.string();
        };
    // Makes the window if needed, because the loading is its work.
    ops.Host.LoadStrokeFile = [](const std::string& file) { EnsureFormRecorder()->LoadStrokeFile(file); };
    if (w.Keys) w.Keys->Host.RecorderHotKey = [] { FormRecorderRecordHotkey(); };
    // The live brush pose in the caption, from the frame loop's recorder step.
    auto priorFrame = w.Host.RecorderFrame;
    // Runs the step that was there before, then updates the caption only if the window exists, is
    // visible and has the pose display on.
    w.Host.RecorderFrame = [priorFrame, &w] {
        if (priorFrame) priorFrame();
        TFormRecorder* f = FormRecorder();
        if (f && f->DisplayBrush6DOF() && w.BrushPose && f->isVisible())
            f->UpdateBrush6DOF(w.BrushPose->GetBrush6DOF());
    };

    struct TUnbind {
        TMainWindow& W;
        TArtworkOps& Ops;
        TIniFile* Ini;
        std::function<void()> PriorFrame;
        QPointer<TAppMenuPage> AppMenu;
        ~TUnbind() {
            // The order matters: the values are read while the window still exists, then its host
            // is emptied so that freeing it cannot call back into the main window.
            if (TFormRecorder* f = FormRecorder()) {
                if (Ini) f->SaveToStorage(*Ini);
                f->Host = {};
            }
            FreeFormRecorder();
            OnFormRecorderCreated = nullptr;
            if (StrokeRecorder) StrokeRecorder->Host.SetLastUsedStrokeFile = nullptr;
            Ops.Host.LoadStrokeFile = nullptr;
            if (W.Keys) W.Keys->Host.RecorderHotKey = nullptr;
            // Puts back the step found at binding time, so a later wrapper around this one has to
            // be removed first.
            W.Host.RecorderFrame = PriorFrame;
            if (AppMenu) AppMenu->Host.ShowWindow[awRecorder] = nullptr;
        }
    };
    // Made in place: a temporary guard would unbind everything as it goes.
    return std::make_shared<TUnbind>(w, ops, ini, priorFrame, appMenu);
}

} // namespace lw
