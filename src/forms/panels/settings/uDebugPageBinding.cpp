#include "uDebugPageBinding.h"

#include <QPointer>

#include <memory>
#include <vector>

#include "uAutoSettler.h"
#include "uBrushHead.h"
#include "uBrushVisuals.h"
#include "uDebugCommandsBinding.h"
#include "uDebugPage.h"
#include "uDebugRowHandlers.h"
#include "uFileIO.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uGLContext.h"
#include "uMainWindow.h"
#include "uMainWindowKeys.h"
#include "uPaintOps.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"

namespace lw {

void BindDebugPage(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    using S = TSettingsCtl;
    TMainWindow& w = Main.Logic();
    TSettingsModel& m = Sim.Settings;
    const TDebugRowHandlers rows(m, Settings);
    auto on = [rows](TSettingId id, std::function<void()> run) { rows.On(id, std::move(run)); };
    auto command = [rows](TSettingId id, std::function<void()> run) { rows.Command(id, std::move(run)); };

    // The brush solver's iterations of its last run on the main tuft, for the Tol page's read-out.
    Settings.Host.SQPIterationCount = [] {
        const TSQPProblem* p = BrushHead && BrushHead->SQPSolver ? BrushHead->SQPSolver->Problem(0) : nullptr;
        return p ? p->LastIttCount : 0;
    };
    // ---- brush meshes, quality, stamp scale
    on(S::CheckBox_MainBeforeLinkMesh, [&w, &m] {
        if (w.BrushVisuals) w.BrushVisuals->SetMainBeforeLinkMesh(m.Bool(S::CheckBox_MainBeforeLinkMesh));
    });
    QPointer<TFormSettings> settings(&Settings);
    on(S::ComboBox_HQ_Mode, [&w, settings] {
        if (settings) w.View.UpdatePixelZoomLevel(settings->UserHQMode());
    });
    on(S::FrBarSpinEdit_Stamp2D_Scaling, [&Sim] {
        if (Sim.Host.OnBrushDimChange) Sim.Host.OnBrushDimChange();
    });

    // ---- the aggregate softening after a stroke ("After stroke") and the last dab's repair, which the
    // frame loop asks for
    w.Host.SmoothenAggreMap = [&Sim](int passes) {
        if (Sim.Initialized()) Sim.SmoothenAggreMap(passes);
    };
    w.Host.FixLastDab = [&Sim] {
        if (Sim.Initialized()) Sim.FixLastDab();
    };

    // ---- settling and lifting commands
    command(S::Button_SettlePaint, [] { SettleOverlay.SettlePaint(true, false, true, false); });
    QPointer<TFormMain> main(&Main);
    auto lift = [main](bool global) {
        if (main && PaintLifter) main->PaintOps().LiftPaint(global, PaintLifter->LiftDegree, true);
    };
    command(S::Button_LiftPaint, [lift] { lift(true); });
    command(S::Button_LiftPaintRegional, [lift] { lift(false); });

    // ---- the file manager's switches
    on(S::CheckBox_FileIO_Ind_Zip, [&m] { FileIOManager.DoIndividualCompress = m.Bool(S::CheckBox_FileIO_Ind_Zip); });
    on(S::CheckBox_FileIO_Pack_Zip, [&m] { FileIOManager.DoFinalPackCompress = m.Bool(S::CheckBox_FileIO_Pack_Zip); });
    on(S::CheckBox_ClearDryMaskzw, [&m] { FileIOManager.DoClearDryMapzw = m.Bool(S::CheckBox_ClearDryMaskzw); });
    FileIOManager.DoIndividualCompress = m.Bool(S::CheckBox_FileIO_Ind_Zip);
    FileIOManager.DoFinalPackCompress = m.Bool(S::CheckBox_FileIO_Pack_Zip);
    FileIOManager.DoClearDryMapzw = m.Bool(S::CheckBox_ClearDryMaskzw);

    // ---- the artwork's file version: a version of 1 or more becomes the current artwork's, and
    // the row then shows the artwork's version (so a row never set, 0, changes nothing).
    auto applyVersion = [&m] {
        const int32_t v = m.Int(S::SpinEdit_ArtworkFileVersion);
        if (v >= 1) CurrentArtworkFile.SetFileVersion(v);
        m.SetValueSilently(S::SpinEdit_ArtworkFileVersion, CurrentArtworkFile.FFileVersion);
    };
    on(S::SpinEdit_ArtworkFileVersion, applyVersion);
    on(S::SpinEdit_FixAggrePassCount, applyVersion);
    if (w.Keys)
        w.Keys->Host.ToggleFileVersionToWrite = [&m] {
            m.SetInt(S::SpinEdit_ArtworkFileVersion, CurrentArtworkFile.FFileVersion == 13 ? 14 : 13);
        };

    // ---- the page's background colour
    if (TDebugPage* page = Settings.DebugGroups()) {
        TGLContext* gl = Main.ProgramContext();
        page->Host.SetSceneBackgroundColor = [&w, gl](TColor c) {
            if (gl) gl->EnsureCurrent();
            w.SetGLSceneBackgroundColor(c);
        };
        // The brush's skeleton drawings, the ghost brush and the texture view's planes.
        page->Host.SetSkeletonVisible = [&w](bool v) { w.SetSkeletonVisible(v); };
        page->Host.SetSkeletonDetailsVisible = [&w](bool v) { w.SetSkeletonDetailsVisible(v); };
        page->Host.SetShowGhostBrush = [&w](bool v) { w.SetShowGhostBrush(v); };
        page->Host.UpdateDebugPlanes = [&w, gl](bool flip) {
            if (gl) gl->EnsureCurrent();
            w.UpdateDebugPlanes(flip);
        };
        page->ApplyHostEnabled();
    }

    // ---- the second half's commands
    BindDebugCommands(Main, Settings, Sim);
}

} // namespace lw
