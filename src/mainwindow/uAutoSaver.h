#pragma once
// The auto-saver: at a fixed interval, while the painting has changes that are not on disk and the
// user rests, the painting is written as an ordinary artwork named after the date and time
// ("yyyymmdd_hhnn.qaw") into the auto-save folder. A tick that finds the user busy leaves a pending
// save that the next quiet tick (or the end of the input) takes. At exit the main window lets it
// delete its own old files. The timer is the platform clock's; main thread only.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace lw {

class TTimer;

// What the auto-saver asks of the main window and the rest of the program. An empty entry answers
// as noted (so a bare saver never saves).
struct TAutoSaverHost {
    std::function<bool()> NeedPromptSave;            // the painting has unsaved changes: false
    std::function<bool()> WindowInitialized;         // false
    std::function<bool()> PauseForDialogInteraction; // a modal dialog is in front: false
    std::function<void(bool paused)> SetPauseForDialogInteraction;
    std::function<bool()> FileIOBusy;            // a file operation runs: false
    std::function<bool()> PackingInProgress;     // the previous save still packs: false
    std::function<bool()> InInteractState;       // panning, zooming, rotating the view: false
    std::function<bool()> Quitting;              // false
    std::function<bool()> BatchProcessing;       // the export's batch processing: false
    std::function<bool()> NoInputForAWhile;      // false
    std::function<bool()> UndoBusy;              // false
    std::function<bool()> RecorderNeedsProgress; // recording or playing strokes: false
    std::function<bool()> DebugMode;             // the settings window's debug mode: false
    std::function<bool()> DeveloperLevel;        // texture messages while saving: false
    // Writes the artwork; true when written (a threaded pack: started). May raise.
    std::function<bool(const std::string& fileName, bool textureMessages, uint8_t previewAlpha,
                       bool progressToHint)>
        SaveArtwork;
    std::function<void(bool rendered)> RenderHiddenDebugPlane;     // around the save
    std::function<void()> ReapplyDebugTextureView;                 // after every save
    std::function<void(const std::string& folder)> FolderFellBack; // the settings show the new folder
    std::function<void(const std::string& text)> ErrorBox;
    std::function<void(const std::string& text)> InfoBox;
    std::function<void(const std::string& text)> Log;
    std::function<std::string()> LastSaveError;          // why the last save failed: ""
    std::function<void(const std::string& text)> Notice; // a passing message (the window's hint)
    // The options of the system settings (interval, folder ...) are pushed with the setters below.
    std::function<uint8_t()> PreviewAlphaMode; // 0: no alpha (JPEG preview)
    std::function<bool()> ProgressToHint;      // "Lowkey": progress in the hint, no dialog
};

class TAutoSaver {
public:
    TAutoSaver();
    ~TAutoSaver();
    TAutoSaver(const TAutoSaver&) = delete;
    TAutoSaver& operator=(const TAutoSaver&) = delete;

    TAutoSaverHost Host;

    static std::string GetDefaultAutoSaveFolder();
    // The default of the older layout, when the user data lay directly in the product folder.
    static std::string GetOldLayoutAutoSaveFolder();
    // The name of an auto-save of that moment, without folder: "yyyymmdd_hhnn" in local time.
    static std::string FileStem(std::chrono::system_clock::time_point when);
    // The auto-saver's own files: "yyyymmdd_hhnn.qaw" and its previews "yyyymmdd_hhnn_preview.jpg"/".png".
    static bool IsAutoSaveFile(const std::string& fileName);

    int IntervalinMin() const { return FIntervalinMin; }
    void SetIntervalinMin(int minutes);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    const std::string& AutoSaveFolder() const { return FAutoSaveFolder; }
    // An empty folder puts the default back.
    void SetAutoSaveFolder(const std::string& folder);
    bool AutoSavingInProgress() const { return FAutoSavingInProgress; }
    // The end of an auto-save (also one that packed in the background). A failure is told once, with
    // its reason; the ones after it are only logged until an auto-save works again, which is told too.
    void NoteSaveResult(bool ok, const std::string& why);
    bool Failing() const { return FFailing; }
    bool GotChangeSinceLastSave() const { return FGotChangeSinceLastSave; }
    void SetGotChangeSinceLastSave(bool v) { FGotChangeSinceLastSave = v; }
    bool PendingAutoSave = false;
    // False while the user's own save runs: no automatic save meanwhile.
    bool Unlocked = true;
    // The path of the last file written (empty before the first).
    const std::string& LastFile() const { return FLastFile; }

    void OnAutoSaveTimer();
    void TestAutoSave() { DoAutoSave(""); }
    void CheckAndDoPendingAutoSave();
    // Deletes the auto-saver's own files older than the days given (all of them at 0; none at -1) and
    // logs how many; returns that count.
    int ClearAutoSaveFolder(int olderThanDays, bool displayUserMsg);
    void DoAutoSave(const std::string& prefix);

    TTimer& Timer() { return *FTimer; }

private:
    bool FFailing = false;
    bool CanAutoSaveNow() const;

    std::unique_ptr<TTimer> FTimer;
    int FIntervalinMin = 15;
    bool FEnabled = false;
    std::string FAutoSaveFolder;
    bool FAutoSavingInProgress = false;
    bool FGotChangeSinceLastSave = false;
    std::string FLastFile;
};

} // namespace lw
