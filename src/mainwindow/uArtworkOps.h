#pragma once
// The user's artwork file work from the main window: a new artwork, opening (file, folder, the active
// layer only), the guarded save and save as (numbered names), importing a picture into the active
// layer, opening any file handed to the program, and the save and quit prompts before unsaved work is
// lost. Every question goes through the prompter. The last folders and files are remembered in
// TLastUsed ("Files.cfg").
//
// Main thread only; the GL work needs the program's context current.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "uMainWindow.h"
#include "uSnapshotter.h"

namespace lw {

class TModPaintSim;
class TProgressReporter;

// The folders and files the user worked with last, kept in "Files.cfg" between runs.
struct TLastUsed {
    std::string LastOverlayPath, LastOverlayFile, LastUnderlayPath, LastUnderlayFile;
    std::string LastArtworkPath; // the artwork dialogs' initial folder
    std::string LastArtworkFile; // the artwork open at quit ("" after a new artwork)
    std::string LastSnapshotPath;
    std::string LastStrokeFile;
    int SnapshotFormat = 0; // index of the export filter

    void ClearLastArtwork() {
        LastArtworkPath.clear();
        LastArtworkFile.clear();
    }
    // Reads the file (UTF-8 INI); missing keys keep their defaults, a missing file changes nothing.
    void LoadFromFile(const std::filesystem::path& file);
    bool SaveToFile(const std::filesystem::path& file) const;
};

// The artwork dialogs' filter: the artworks, then (to open) their preview pictures.
std::string GetArtworkFileFilter(bool withPreviews = true);
// The path itself when neither it nor its folder form exists, else the first free "<base>_NN<ext>"
// (an existing "_NN" suffix is counted on from).
std::filesystem::path MakeUniqueNumberedFileName(const std::filesystem::path& path);
// True when the artwork exists as a package folder or as "<base>.qaw" (any of its names).
bool ArtworkFileExists(const std::string& fileName);

struct TArtworkOpsHost {
    // The end of a save the user did not start (the auto-saver's), ok or with the reason.
    std::function<void(bool ok, const std::string& why)> AutoSaveEnded;
    // The save, save-as, export and copy actions (and the auto-saver) enabled or not.
    std::function<void(bool enabled)> SetSaveExportCopyEnabled;
    std::function<bool()> PreviewQualityHigh;     // the system settings' preview quality: false
    std::function<bool()> UseSaveAs;              // Save always shows the dialog: false
    std::function<bool()> SaveWithIncrement;      // Save steps to the next numbered name: false
    std::function<bool()> ShowSetPaperSizeDialog; // New's paper size dialog: true (keep the size)
    std::function<void()> CloseStartPage;
    std::function<void()> AfterArtworkChange; // caches, thumbnails, layers panel after a load or New
    // The auto-saver's folder: the per-user "AutoSave" folder.
    std::function<std::string()> AutoSaveFolder;
    // The export dialog (empty: there is none yet, and the export entry stays disabled).
    std::function<void()> ShowSnapshotExportDialog;
    // A colour taken as the brush colour (the colour-capture path): the brush loading's single colour.
    std::function<void(int r, int g, int b)> OnColorCapture;
    // The stroke recorder window shows and loads a stroke file (empty: there is none yet).
    std::function<void(const std::string& file)> LoadStrokeFile;
    // The snapshot-ready box (object name, the file or folder, whether "File" is offered, seconds).
    std::function<void(const std::string& name, const std::string& path, bool canOpen, int seconds)>
        ShowSnapshotReady;
    // The caption of the file manager's progress dialog; an empty one gives the box back its own.
    std::function<void(const std::string& caption)> SetProgressCaption;
    // An artwork the user opened or saved (its path without extension) enters the recent list.
    std::function<void(const std::string& pathSansExt)> AddRecentArtwork;
    // A loaded artwork's information reaches the panels (only the top layer taken: true).
    std::function<void(bool topLayerOnly)> ApplyArtworkInfo;
    // A file that is no artwork may be imported as a picture (not in the lite modes): true.
    std::function<bool()> ImportUIEnabled;
    // A picture file imported with the import options (where it goes); empty: into the active layer.
    std::function<void(const std::string& file)> ImportImageFileWithOptions;
    // The settings window's user level raised to Advanced at least (a loaded artwork brought a big
    // reference picture).
    std::function<void()> SetUserLevelAtLeastAdvanced;
};

// The export file dialog's filter; its 1-based index is the writer's image type + 1.
std::string GetSnapshotFileFilter();

// The caption's text for a background pack's progress ("" while the total is unknown).
std::string PackingProgressText(int64_t position, int64_t total);
// The command line without the program's own switches ("debug" first, "comp", "testintel",
// "testsave", "bench"): what is left names files or carries "-c" and a colour.
std::vector<std::string> FileParams(const std::vector<std::string>& params);
// The notice after a start with several artworks: the one opened, the others not opened, the
// names that are no artwork (file names only).
std::string ParamsNoticeText(const std::string& opened, const std::vector<std::string>& others,
                             const std::vector<std::string>& missing);

class TArtworkOps {
public:
    TArtworkOps(TMainWindow& window, TModPaintSim& sim);
    ~TArtworkOps();
    TArtworkOps(const TArtworkOps&) = delete;
    TArtworkOps& operator=(const TArtworkOps&) = delete;

    TArtworkOpsHost Host;
    TLastUsed LastUsed;

    // Asks whether to save before unsaved work is lost: false when the user cancelled or the save
    // failed; nothing is asked without unsaved changes.
    bool PromptSaveArtwork(TPromptType type, const std::string& fileName = {});
    bool PromptQuit();

    // A new blank artwork (asks to save first); empties the undo history, layer 0 active.
    bool ActionNew();
    // The open dialog (a folder picker asFolder; the auto-saver's folder fromAutoSave), then
    // LoadArtworkWithChecking.
    void UserLoadArtWork(bool topLayerOnly, bool asFolder, bool fromAutoSave = false);
    // Loads an artwork (a .qaw, its preview picture or a package folder); a picture file that is no
    // artwork is imported into the active layer. True when an artwork was loaded; a failure shows
    // "Unable to load artwork file: %s" and leaves the painting as it was. skipAddMRU: the recent
    // list is left as it is (the artwork reopened is already its newest entry).
    bool LoadArtworkWithChecking(const std::string& fileName, bool topLayerOnly, bool skipAddMRU = false);
    // The guarded save: actions off while it runs, on again when it failed or when the pack ended.
    bool GuardedSave(bool forceDialog, bool asFolder);
    bool UserSaveArtWork(bool hqPreview, bool forceDialog, bool asFolder);
    // The end of a save (after the pack): the actions on again, the artwork marked saved on success.
    void OnSaveThreadTerminate(bool ok, const std::string& error);
    // A user's save failed: the reason in an error box (with the error report's questions unless the
    // disk refused the write).
    void ReportSaveFailure(const std::string& why);
    bool SaveInProgress() const { return FSaving; }
    // A load that failed: one sentence naming the file, what the reader found in the usage log.
    void ReportLoadFailure(const std::filesystem::path& file, const std::exception& e);
    // A saved artwork whose preview picture could not be written beside it: told, the save stands.
    void ReportPreviewMissing(const std::string& base);
    // True for a path inside the auto-saver's folder (its recovery copies).
    bool IsInAutoSaveFolder(const std::filesystem::path& path) const;
    // The artwork dialogs' first folder: the last one used, never the auto-save folder.
    std::filesystem::path ArtworkStartFolder() const;
    // The picture open dialog, then DoImportImageFromFile.
    void ImportImage();
    // The picture open dialog, then the import with its options (ImportImageFileWithOptions).
    void ImportAsReference();
    // expand: the paper grows to take a picture larger than it (else the picture is fitted).
    bool DoImportImageFromFile(const std::filesystem::path& file, bool expand = false);
    // Any file handed to the program: an artwork (asking to save first) or a picture.
    void LoadGeneralFile(const std::string& fileName);
    // The command line (or a second instance's): one parameter naming an artwork opens it (asking to
    // save first), "-c RRGGBB" sets the brush colour; true when an artwork loaded.
    bool HandleParams(const std::vector<std::string>& params);
    // Six hexadecimal digits as the brush colour (anything else gives black).
    void InputHexColor(const std::string& hex);
    void ShowSnapshotExportDialog();
    // What follows the export dialog: result 1 asks for a file and writes it, 11 copies the picture
    // to the clipboard (with the dialog's overlay and reference alphas), anything else nothing; then
    // the paper texture mode goes back to full and the preview's alpha flag is cleared.
    void SnapshotExportResult(int modalResult, const TSnapshotParams& params, float overlayAlpha,
                              float bigRefAlpha);
    // The save dialog for an export, then the file form with the progress dialog, the ready box and
    // the log; true when a name was chosen. Failures show a box and give false.
    bool UserSaveArtWorkSnapshot(const TSnapshotParams& params, bool UICheckedOutAsFolder);
    // Writes the export (the view frozen, the artwork's alpha mode the params' meanwhile); true when
    // written. The writer reports its own failures; anything it raises goes on to the caller.
    bool UserSaveArtWorkSnapshot(const std::string& fileName, const TSnapshotParams& params, bool batch,
                                 TProgressReporter* progress);
    // The rendered artwork to the clipboard; false when it could not be put there.
    bool CopyToClipboard(const TSnapshotParams& params, const std::vector<float>& layerAlphas,
                         float overlayAlpha, float underlayAlpha, float bigRefAlpha);
    // At start: removes what saves and loads of earlier runs left when they were killed (staging
    // folders, partial artwork files beside the last artwork folder and the auto-save folder).
    void SweepLeftovers();
    // After start: reopens the last artwork; one that is gone or does not load is forgotten.
    void RestoreLastFiles();

private:
    void Refresh();
    // The picture open dialog (dialog interaction paused); nothing when it is cancelled.
    std::optional<std::filesystem::path> PromptPicture(const char* title, const char* patterns);
    TMainWindow& FWindow;
    TModPaintSim& FSim;
    bool FSaving = false;
    // The last save the user asked for failed (not: was cancelled in its dialog).
    bool FLastSaveFailed = false;
    // The last save question was answered with Discard: the painting stays unsaved until another
    // replaces it.
    bool FDiscarded = false;
    // After an open that did not replace the painting: a Discard given for it is taken back.
    void KeepUnsavedAfterDiscard();
    // "Quit without saving?" after a failed save at quit; true: quit.
    bool ConfirmQuitWithoutSaving();
    bool FUserSave = false; // a save of the user's runs (until its end event)
};

} // namespace lw
