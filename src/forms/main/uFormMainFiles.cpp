// The main window's File menu: new, load, save, save as, save as folder and import, as actions with
// their shortcuts, run through the artwork operations with the program's context current; and the
// export dialog behind File > Export.
#include "uArtworkOps.h"
#include "uFormMain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "MRUfiles.h"
#include "uDialogSnapshotBinding.h"
#include "uFileIO.h"
#include "uFormSettings.h"
#include "uGLContext.h"
#include "uPaintSim.h"
#include "uQtTranslate.h"
#include "uTranslate.h"

namespace lw {

void TFormMain::CreateFileActions() {
    FArtworkOps = std::make_unique<TArtworkOps>(*FLogic, FLogic->Sim());
    TArtworkOps& ops = *FArtworkOps;
    QMenu* menu = menuBar()->addMenu(Tr("&File"));
    menu->setObjectName("MenuFile");
    auto make = [this, menu](const char* name, const char* caption, QList<QKeySequence> keys, auto run) {
        auto* a = new QAction(Tr(caption), this);
        a->setObjectName(name);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, a, run, &ops = *FArtworkOps] {
            const bool saveAction =
                a == Action_Save_Artwork || a == Action_SaveAs || a == Action_SaveAsFolder;
            // Another file operation holds the files and lets the events run meanwhile (an auto-save
            // writing its copy, a load, an export): a save pressed then runs once it has let go,
            // instead of being lost.
            if (saveAction && FileIOManager.IsBusy()) {
                QTimer::singleShot(100, a, [a] { a->trigger(); });
                return;
            }
            if (FProgramContext) FProgramContext->MakeCurrent();
            // Disabled while it runs: a second press meanwhile does nothing.
            const bool wasEnabled = a->isEnabled();
            a->setEnabled(false);
            run();
            // A save that goes on packing keeps the save actions off until it ends.
            if (wasEnabled && !(saveAction && ops.SaveInProgress())) a->setEnabled(true);
            RenderAndRepaint();
        });
        return a;
    };
    ActionNew = make("ActionNew", "New ", {QKeySequence(Qt::CTRL | Qt::Key_N)}, [&ops] { ops.ActionNew(); });
    Action_Load_Artwork = make("Action_Load_Artwork", "Load", {QKeySequence(Qt::CTRL | Qt::Key_O)},
                               [&ops] { ops.UserLoadArtWork(false, false); });
    Action_LoadAsFolder =
        make("Action_LoadAsFolder", "Load as Folder...", {}, [&ops] { ops.UserLoadArtWork(false, true); });
    Action_LoadFromAutoSaveFolder = make("Action_LoadFromAutoSaveFolder", "Load from Auto-Save folder...", {},
                                         [&ops] { ops.UserLoadArtWork(false, false, true); });
    Action_Load_Artwork_ActiveLayer = make("Action_Load_Artwork_ActiveLayer", "Load Active Layer", {},
                                           [&ops] { ops.UserLoadArtWork(true, false); });
    menu->addSeparator();
    Action_Save_Artwork = make("Action_Save_Artwork", "Save", {QKeySequence(Qt::CTRL | Qt::Key_S)},
                               [&ops] { ops.GuardedSave(false, false); });
    Action_SaveAs =
        make("Action_SaveAs", "Save As...",
             {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
             [&ops] { ops.GuardedSave(true, false); });
    Action_SaveAsFolder =
        make("Action_SaveAsFolder", "Save as Folder...", {}, [&ops] { ops.GuardedSave(true, true); });
    menu->addSeparator();
    Action_Import_To_Artwork =
        make("Action_Import_To_Artwork", "Import to Artwork...", {}, [&ops] { ops.ImportImage(); });
    Action_ImportAsReference =
        make("Action_ImportAsReference", "Import as Reference...", {}, [&ops] { ops.ImportAsReference(); });
    // Enabled once the export dialog is bound (BindSnapshotExport).
    Action_Export_Snapshot =
        make("Action_Export_Snapshot", "Export", {}, [&ops] { ops.ShowSnapshotExportDialog(); });
    Action_Export_Snapshot->setEnabled(false);
    ops.Host.SetSaveExportCopyEnabled = [this](bool on) {
        for (QAction* a : {Action_Save_Artwork, Action_SaveAs, Action_SaveAsFolder})
            if (a) a->setEnabled(on);
        if (Action_Export_Snapshot)
            Action_Export_Snapshot->setEnabled(on &&
                                               static_cast<bool>(FArtworkOps->Host.ShowSnapshotExportDialog));
        if (Action_Copy) Action_Copy->setEnabled(on);
        if (FLogic->AutoSaver) FLogic->AutoSaver->Unlocked = on;
    };
    if (FLogic->AutoSaver) {
        TAutoSaver* saver = FLogic->AutoSaver.get();
        if (!ops.Host.AutoSaveFolder) ops.Host.AutoSaveFolder = [saver] { return saver->AutoSaveFolder(); };
        if (!ops.Host.AutoSaveEnded)
            ops.Host.AutoSaveEnded = [saver](bool ok, const std::string& why) {
                saver->NoteSaveResult(ok, why);
            };
        // "\": the auto-saver's step at once (saves when the user rests, else leaves a pending save).
        auto* autoSaveNow = new QAction(this);
        autoSaveNow->setObjectName("Action_AutoSaveNow");
        autoSaveNow->setShortcut(QKeySequence(Qt::Key_Backslash));
        autoSaveNow->setShortcutContext(Qt::WindowShortcut);
        connect(autoSaveNow, &QAction::triggered, this, [saver] { saver->OnAutoSaveTimer(); });
        addAction(autoSaveNow);
    }
    ops.Host.AfterArtworkChange = [this] { FLogic->UpdateUndoRedoEnabled(); };
    ops.Host.AddRecentArtwork = [](const std::string& base) { AddMRU(QString::fromStdString(base)); };
}

void TFormMain::BindExportDialog(TFormSettings& Settings) {
    BindSnapshotExport(*this, &Settings, Settings.Storages.Casual ? &Settings.Storages.Casual->Ini() : nullptr);
}

} // namespace lw
