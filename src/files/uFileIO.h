#pragma once
// The file unit's program-wide state: the file-IO manager (busy state of every file operation, its
// progress reporter, the artwork writer's switches and the events through which the simulation and
// the panels take part in saving and loading), the current artwork's record and the export's output
// choices; and the helpers the main window and the export share: the save-file dialog, the PNG
// writer with progress and the transparent-white fix of exported bitmaps.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "uArtworkInfo.h"
#include "uGLTexture.h"
#include "uGLUtils.h"
#include "uProgress.h"
#include "uTypes.h"

namespace lw {

class TGLContext;
class TGLBaseSceneObject;
class TModPaintSim;

enum TFileIOResult { srSuccess, srAborted, srFail, srOutOfMemory, srOutOfResources };

// Image files the export writes; the first six in the order of the export formats.
enum TImageFileType { ftPNG, ftPSD, ftJPG, ftBMP, ftWEBP, ftWEBPLL, ftTIFF, ftNone };
// ".png", ".psd", ".jpg", ".bmp", ".webp" (also lossless), ".tiff"; empty for ftNone.
std::string ImageFileTypeToExt(TImageFileType t);

// The hint text of a progress report shown in the screen hint instead of the dialog: the caption,
// " - " message, " - " detail "...", and the secondary progress as "26%" only strictly inside 0..1.
std::string ProgressHintText(const std::string& caption, const std::string& message,
                             const std::string& detail, float secondary);

class TFileIOManager {
public:
    using TNotifyEvent = std::function<void()>;
    using TOnBusyEvent = std::function<void(bool busy)>;
    using TGetRenderingContext = std::function<TGLContext*()>;
    // The image-file texture loader's notice before it uploads (the texture, its file).
    using TOnLoadTextureEvent = std::function<void(TGLTexture* texture, const std::string& fileName)>;

    TFileIOManager();
    ~TFileIOManager();
    TFileIOManager(const TFileIOManager&) = delete;
    TFileIOManager& operator=(const TFileIOManager&) = delete;

    // Stores the staging texture of part read-backs (nullptr: one of the manager's own), the plane
    // shown while saving, the context getter and the progress reporter (nullptr: the console's).
    void Init(TGLTexture* stagingTexture, TGLBaseSceneObject* dummyPlane, TGetRenderingContext getContext,
              std::unique_ptr<TProgressReporter> dialog = nullptr);
    bool Initialized() const { return FInitialized; }
    // Frees what Init made (with the rendering context still there).
    void Done();

    TGLTexture* TmpTexture = nullptr;
    TGLBaseSceneObject* GLPlane_Dummy = nullptr;
    TGLContext* GetRenderingContext() const {
        return FOnGetRenderingContext ? FOnGetRenderingContext() : nullptr;
    }
    void SetGetRenderingContext(TGetRenderingContext f) { FOnGetRenderingContext = std::move(f); }

    bool IsBusy() const { return FBusyOnFileIO; }
    // Raises OnBusyChange only when the value changes.
    void SetIsBusy(bool v);
    TOnBusyEvent OnBusyChange;

    TNotifyEvent OnLoadUnderlay, OnLoadOverlay;
    TOnLoadTextureEvent OnBeforeLoadTextureRawFromFile;
    bool UserOptionConverterToSave = false;
    bool IsSavingArtwork = false;
    TNotifyEvent OnBeforeLoadArtwork, OnAfterLoadArtwork, OnBeforeSaveArtwork, OnAfterSaveArtwork;

    bool DoIndividualCompress = false; // "Individual Zip": every texture file packed into a .z
    bool DoFinalPackCompress = true;   // "Packing Zip": off stores the container with level 0
    bool DoClearDryMapzw = false;      // kept for the settings window
    bool DoSkipBlankTextures = true;   // kept for the settings window
    TProgressReporter* DialogProgress = nullptr;
    bool fSaveBackupPaintMap = false; // kept for the system settings
    std::string LastErrorMsg;
    // Why the last save's preview picture is missing beside its artwork ("" when it was written).
    std::string LastPreviewError;
    bool IsBatchProcessing = false;
    bool FlagSavePreviewFile = true;
    int32_t PSDOutputUsingCapture = 0;

    // The progress reporter shown in the screen hint (caption, message, detail, secondary progress).
    void OnProgressRedirectToHint(const std::string& caption, const std::string& message,
                                  const std::string& detail, float secondary);
    void OnProgressDialogClose();
    // Unpacking progress: the reporter's secondary progress = position / total.
    void OnZlibDecompressProgress(int64_t position, int64_t total);
    // The main window's screen hint (empty while there is none).
    std::function<void(const std::string& text)> ShowScreenHint;
    std::function<void()> HideScreenHint;

private:
    TGetRenderingContext FOnGetRenderingContext;
    bool FBusyOnFileIO = false;
    bool FInitialized = false;
    std::unique_ptr<TProgressReporter> FOwnDialog;
    std::unique_ptr<TGLTexture> FOwnTmpTexture;
};

extern TFileIOManager FileIOManager;

// Binds the simulation's handlers of the four artwork events.
void BindArtworkEvents(TFileIOManager& manager, TModPaintSim& sim);

enum TArtworkFileStatus { fsNewBlank, fsUnSaved, fsSaved, fsLoaded };

struct TCurrentArtworkFile {
    std::string FArtworkName;
    bool FDefaultName = true; // FArtworkName is the new artwork's name, not one of a file
    std::string FFullPath; // its folder, with a trailing separator
    int32_t FFileVersion = -1;
    std::string FFilenameWithFullPath;
    TArtworkFileStatus FileStatus = fsNewBlank;

    void InitAsNewArtworkFile();
    // 28 for a new artwork (-1) or a version of 20 and above, else 19.
    int32_t FileVersionToSave(bool UpdateSelfFileVersionToo);
    void UpdateToLatestVesion() { SetFileVersion(28); }
    void SetFileVersion(int32_t version);
    void SetArtworkName(const std::string& path);
    // The name as shown and offered: a new artwork's in the interface language of the moment.
    std::string ShownArtworkName() const;
    void SetFilenameWithFullPath(const std::string& path);
};

extern TCurrentArtworkFile CurrentArtworkFile;
// Raised by SetFileVersion (the paper-material panel's streak factors, the settings window's field).
extern std::function<void(int32_t version)> OnArtworkFileVersionChange;

// The export's output choices the export dialog and the batch processor share.
struct TUserSnapOutputParam {
    TDim2D UserOutputDim{0, 0};
    bool SnapWithHQ = false;
    TAlphaMode AlphaMode = amNoAlpha;
    TPaperTexMode PaperTexMode = ptFullPaperTex;
    bool ShowOverlay = false;
    bool ShowBigRef = false;
    bool QuadrantInSeparateFolders = false;
    std::string SeparateFolderFormat; // one integer placeholder "%d"; "Q_%d" when empty
    bool IsBatchProcessing = false;

    bool ShouldUseSubFolder() const { return IsBatchProcessing && QuadrantInSeparateFolders; }
    // The format with the index, and a trailing separator.
    std::string GetSubFolderPath(int aIndex) const;
    // Creates path + GetSubFolderPath(1..4) when quadrants go to separate folders; raises EFileError.
    void CreateSubFoldersForQuadrantsIfNeeded(std::string aOutPutPath);
};

extern TUserSnapOutputParam UserSnapOutputParam;

// A save dialog through the prompter. The dialog's file name is the last part of fileName (or
// defaultFileName when fileName is empty); filterIndex -1 picks the first filter; the chosen index
// comes back in any case; true and the chosen name on OK.
bool PromptSaveFileName(std::string& fileName, const std::string& initialDir, const std::string& filter,
                        const std::string& defaultExt, const std::string& defaultFileName, int& filterIndex);
bool PromptSaveFileName(std::string& fileName, const std::string& initialDir, const std::string& filter,
                        const std::string& defaultExt, const std::string& defaultFileName);

// Writes <fileNameNoExt>.png (libpng, with alpha); the encoding progress goes to the reporter's
// secondary progress, and the reporter's abort stops it between rows: srAborted. srFail when it cannot
// be written. Either way no file is written and an old file stays as it was.
TFileIOResult SavePNGWithProgress(const TBitmap32& bitmap, const std::string& fileNameNoExt,
                                  TProgressReporter* dialog);

// A pixel whose blue, green and red are 255 and whose alpha is 0 gets the alpha.
void SetAlphaOfTransparentWhite(TBitmap32& bitmap, int x, int y, uint8_t alpha);

} // namespace lw
