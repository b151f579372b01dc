/*
 * Routes a picture file to the overlay, the settled paint or the underlay, and hooks this into the
 * clipboard and artwork hosts. The stored destination and expand choice serve as defaults, and the
 * dialog replaces them if the settings ask for it. The program's OpenGL context is then made
 * current before the chosen target loads the file itself; the dialog's decoded picture is used for
 * the preview alone.
 */
#include "uDialogImportOptionsBinding.h"

#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "uArtworkOps.h"
#include "uClipboardOps.h"
#include "uDialogImportOptions.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrLayers.h"
#include "uGLContext.h"
#include "uPaintSim.h"
#include "uPrompter.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uUIRefImage.h"
#include "uUndoManager.h"

namespace lw {

namespace fs = std::filesystem;

void ImportImageFileWithOptions(TFormMain& Main, TFormSettings& Settings, const std::string& aFilename) {
    std::error_code ec;
    // With an error code the check does not throw; a missing file or a folder simply ends the
    // import.
    if (!fs::is_regular_file(aFilename, ec)) return;
    TSettingsModel& s = Main.Logic().Sim().Settings;
    auto destination =
        static_cast<TImportDestination>(std::clamp(s.Int(TSettingsCtl::DefaultDestination), 0, 2));
    bool expand = s.Bool(TSettingsCtl::CheckBox_ExpandForSettledPaintImport);
    if (s.Bool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog)) {
        const TClipboardOpsHost& clip = Main.ClipboardOps().Host;
        // Without a host callback the background is offered.
        const bool underlayUI = clip.UnderlayUIEnabled ? clip.UnderlayUIEnabled() : true;
        TDialogImportOptions d(&s, &Main);
        // A picture that cannot be read was reported by the dialog: nothing is imported.
        if (!d.Init(aFilename, underlayUI)) return;
        const int r = TDialogImportOptions::RunModal ? TDialogImportOptions::RunModal(d) : d.exec();
        if (r != mrOk) return;
        destination = d.ImportDestination();
        expand = d.ExpandToAccomodate();
    }
    // Done after the modal dialog has closed, right before the import work.
    if (TGLContext* gl = Main.ProgramContext()) gl->EnsureCurrent();
    auto* layers = qobject_cast<TFrLayers*>(Settings.Frame(mtLayers));
    switch (destination) {
    case idOverlay:
        if (!layers) return;
        // The overlay's undo step is saved before loading, while the old picture is still there.
        if (UndoManager)
            UndoManager->SaveToUndo(true, MakeUndoOperation(uaOverlayOnly, TMyRect{}, true, qtUndefined, 0),
                                    true);
        layers->UIRefImageOverlay->LoadImageFile(aFilename, layers->UIRefImageOverlay->GetDimLimit(), true);
        break;
    case idSettledPaint:
        // The expand choice matters for this destination alone.
        Main.ArtworkOps().DoImportImageFromFile(aFilename, expand);
        break;
    case idBackground:
        // The underlay panel saves its undo step before it loads.
        if (layers)
            layers->UIRefImageUnderlay->LoadImageFile(aFilename, layers->UIRefImageUnderlay->GetDimLimit(),
                                                      true);
        break;
    }
    Main.Logic().UpdateUndoRedoEnabled();
}

void BindImportOptions(TFormMain& Main, TFormSettings& Settings) {
    // The callbacks may outlive the forms; a QPointer turns null when its form is destroyed. The
    // model is captured by reference and must live as long as the callback.
    QPointer<TFormMain> main(&Main);
    QPointer<TFormSettings> settings(&Settings);
    TSettingsModel& model = Main.Logic().Sim().Settings;
    Main.ClipboardOps().Host.AskImportOptions = [main, &model](const TPixels32& picture, bool underlayUI,
                                                               TImportDestination& destination,
                                                               bool& expand) {
        return AskImportOptions(model, picture, underlayUI, destination, expand, main);
    };
    Main.ArtworkOps().Host.ImportImageFileWithOptions = [main, settings](const std::string& file) {
        if (main && settings) ImportImageFileWithOptions(*main, *settings, file);
    };
}

} // namespace lw
