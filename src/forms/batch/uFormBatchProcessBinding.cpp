/*
 * Fills the batch window's host slots with closures over the main window, the stroke recorder and
 * the special-effects page, and gives the export dialog the call that shows the batch window. The
 * closures that load, play or step the simulation make the program's GL context current first. One
 * showing runs from storing the dialog's choices through restoring the window's values and the
 * modal loop to saving those values again.
 */
#include "uFormBatchProcessBinding.h"

#include <QCoreApplication>
#include <QPointer>

#include "uArtworkOps.h"
#include "uDialogSnapshot.h"
#include "uFileIO.h"
#include "uFormBatchProcess.h"
#include "uFormMain.h"
#include "uFormRecorder.h"
#include "uFormSettings.h"
#include "uGLContext.h"
#include "uPaintSim.h"
#include "uSimMisc.h"
#include "uStrokeRecorder.h"
#include "uTextureImages.h"

namespace lw {

void BindBatchProcess(TFormMain& Main, TIniFile* Storage) {
    // The closures outlive this call in global hosts; the QPointer turns null once the main window
    // is destroyed, and the closures that need it then return false.
    QPointer<TFormMain> main(&Main);
    TFormBatchProcessHost& h = FormBatchProcessHost;
    auto current = [main] {
        if (main)
            if (TGLContext* gl = main->ProgramContext()) gl->EnsureCurrent();
    };
    h.LoadArtwork = [main, current](const std::string& file) {
        if (!main) return false;
        current();
        return main->ArtworkOps().LoadArtworkWithChecking(file, false);
    };
    h.LoadDryStrokeMap = [main, current](const std::string& file) {
        if (!main) return false;
        current();
        TTextureMaps maps(main->Logic().Sim());
        return maps.LoadDryMaskMapFromFile(file, false, true);
    };
    h.LoadStrokeFile = [current](const std::string& file, const std::function<bool()>& aborting) {
        TFormRecorder* f = EnsureFormRecorder();
        if (!f || !StrokeRecorder) return false;
        current();
        f->show();
        // Stays set after the load returns, so it is still in place during playback;
        // ShowBatchWindow clears it when the window is done.
        f->OnGetAborting = aborting;
        // A refused file goes into the run's report, not into a box of its own that stops the run.
        const bool quiet = StrokeRecorder->QuietLoadErrors;
        StrokeRecorder->QuietLoadErrors = true;
        bool ok = false;
        // The flag is restored on both ways out, so an exception cannot leave the recorder quiet
        // for later loads.
        try {
            ok = StrokeRecorder->LoadRecordingFromFile(file);
        } catch (...) {
            StrokeRecorder->QuietLoadErrors = quiet;
            throw;
        }
        StrokeRecorder->QuietLoadErrors = quiet;
        if (!ok && !StrokeRecorder->LastLoadError.empty())
            FileIOManager.LastErrorMsg = StrokeRecorder->LastLoadError;
        f->UpdateEnabling();
        return ok;
    };
    h.PerformStrokeFile = [current](bool startAnew, bool skipUndo) {
        current();
        if (TFormRecorder* f = FormRecorder()) f->PerformWholeStrokeFile(startAnew, skipUndo);
    };
    h.AdvanceWhileDrying = [main, current] {
        if (!main || !PaperDryer || PaperDryer->DryingState() == dsNone) return false;
        current();
        main->Logic().AdvanceSimAndVisual();
        return true;
    };
    // Sequence output takes its maps and runs from the special-effects page.
    h.SequenceSource = []() -> TBatchSequenceSource* {
        // A page of another type, or none, yields nullptr, which leaves sequence mode without
        // inputs.
        return FormSettings ? dynamic_cast<TBatchSequenceSource*>(FormSettings->Frame(mtSFX)) : nullptr;
    };
    h.Storage = Storage;
    DialogSnapshotHost.ShowBatchWindow = [](TDialogSnapshot& d) {
        // The run exports with the dialog's choices as they are now (each export restores them).
        d.StoreStored();
        TFormBatchProcess f(&d);
        f.Init(&d);
        if (FormBatchProcessHost.Storage) f.RestoreFromStorage(*FormBatchProcessHost.Storage);
        // Comes after the restore so that the dialog's current mode has the last word over stored
        // values.
        f.SetOutputSequenceMode(d.OutputSequenceMode());
        if (FormBatchProcessHost.RunModal)
            FormBatchProcessHost.RunModal(f);
        else
            f.exec();
        if (FormBatchProcessHost.Storage) f.SaveToStorage(*FormBatchProcessHost.Storage);
        // The recorder window outlives the batch window: it asks nobody any more.
        if (TFormRecorder* r = FormRecorder()) r->OnGetAborting = nullptr;
    };
}

} // namespace lw
