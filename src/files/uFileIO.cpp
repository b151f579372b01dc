/*
 * Keeps the program's file-operation state and tells other parts of the program when it changes.
 * Init publishes raw pointers to a staging texture and a progress reporter, and Done withdraws
 * just those the manager owns. SetIsBusy brackets an operation for the reporter and for the
 * OnBusyChange listener. The current artwork's record passes its version changes through one
 * setter, so that a listener hears of them. The remaining helpers turn export choices into folder
 * names, chosen file names and PNG files.
 */
#include "uFileIO.h"

#include <cmath>
#include <filesystem>

#include "uImageCodecs.h"
#include "uPaintSim.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"

namespace lw {

namespace fs = std::filesystem;

TFileIOManager FileIOManager;
TCurrentArtworkFile CurrentArtworkFile;
TUserSnapOutputParam UserSnapOutputParam;
std::function<void(int32_t version)> OnArtworkFileVersionChange;

// There is no default label, so a compiler with switch warnings can point out a type added without
// an extension. A value outside the enum ends at the empty string, as ftNone does.
std::string ImageFileTypeToExt(TImageFileType t) {
    switch (t) {
    case ftPNG:
        return ".png";
    case ftPSD:
        return ".psd";
    case ftJPG:
        return ".jpg";
    case ftBMP:
        return ".bmp";
    case ftWEBP:
    case ftWEBPLL:
        return ".webp";
    case ftTIFF:
        return ".tiff";
    case ftNone:
        break;
    }
    return {};
}

std::string ProgressHintText(const std::string& caption, const std::string& message,
                             const std::string& detail, float secondary) {
    std::string text = caption;
    if (!message.empty()) text += " - " + message;
    if (!detail.empty()) text += " - " + detail + "...";
    // Rounding matters here: 0.26 as a float times 100 is about 25.999999, which a plain cast
    // would show as 25.
    if (secondary > 0.0f && secondary < 1.0f)
        text +=
            std::to_string(static_cast<int>(std::nearbyint(static_cast<double>(secondary) * 100.0))) + "%";
    return text;
}

TFileIOManager::TFileIOManager() = default;
TFileIOManager::~TFileIOManager() = default;

// The caller keeps ownership of stagingTexture and dummyPlane, which must live as long as they are
// used through the manager. The reporter is taken over.
void TFileIOManager::Init(TGLTexture* stagingTexture, TGLBaseSceneObject* dummyPlane,
                          TGetRenderingContext getContext, std::unique_ptr<TProgressReporter> dialog) {
    if (!stagingTexture) {
        FOwnTmpTexture = std::make_unique<TGLTexture>();
        stagingTexture = FOwnTmpTexture.get();
    }
    TmpTexture = stagingTexture;
    GLPlane_Dummy = dummyPlane;
    FOnGetRenderingContext = std::move(getContext);
    UserOptionConverterToSave = false;
    FOwnDialog = dialog ? std::move(dialog) : std::make_unique<TConsoleProgress>();
    DialogProgress = FOwnDialog.get();
    FInitialized = true;
}

void TFileIOManager::Done() {
    // The comparison has to come before the reset, while the owned address is still valid. A
    // texture or reporter that belongs to someone else stays set.
    if (TmpTexture == FOwnTmpTexture.get()) TmpTexture = nullptr;
    FOwnTmpTexture.reset();
    if (DialogProgress == FOwnDialog.get()) DialogProgress = nullptr;
    FOwnDialog.reset();
    FOnGetRenderingContext = nullptr;
    FInitialized = false;
}

void TFileIOManager::SetIsBusy(bool v) {
    // This is a switch, not a counter: after two calls with true, a single false ends the busy
    // state. The flag changes before anyone is told, so a listener that asks IsBusy gets the new
    // value.
    if (v == FBusyOnFileIO) return;
    FBusyOnFileIO = v;
    if (DialogProgress) {
        if (v)
            DialogProgress->OperationStarted();
        else
            DialogProgress->OperationEnded();
    }
    if (OnBusyChange) OnBusyChange(v);
}

void TFileIOManager::OnProgressRedirectToHint(const std::string& caption, const std::string& message,
                                              const std::string& detail, float secondary) {
    if (ShowScreenHint) ShowScreenHint(ProgressHintText(caption, message, detail, secondary));
}

void TFileIOManager::OnProgressDialogClose() {
    if (HideScreenHint) HideScreenHint();
}

void TFileIOManager::OnZlibDecompressProgress(int64_t position, int64_t total) {
    // A total of zero or less gives no fraction and is ignored. 256 of 1024 is reported as 0.25.
    if (DialogProgress && total > 0)
        DialogProgress->ShowProgressSecondary(static_cast<float>(position) / static_cast<float>(total));
}

// Loading and saving share one pair of handlers. The lambdas hold a reference to sim, so sim must
// outlive them, and handlers set earlier for these four events are replaced.
void BindArtworkEvents(TFileIOManager& manager, TModPaintSim& sim) {
    manager.OnBeforeLoadArtwork = [&sim] { sim.OnBeforeArtworkFileIO(); };
    manager.OnBeforeSaveArtwork = [&sim] { sim.OnBeforeArtworkFileIO(); };
    manager.OnAfterLoadArtwork = [&sim] { sim.OnAfterArtworkFileIO(); };
    manager.OnAfterSaveArtwork = [&sim] { sim.OnAfterArtworkFileIO(); };
}

namespace {
// The directory part of a path with its trailing separator ("/" or "\"); empty when there is none.
std::string DirectoryPart(const std::string& path) {
    auto p = path.find_last_of("/\\");
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}
} // namespace

void TCurrentArtworkFile::InitAsNewArtworkFile() {
    FArtworkName = _("New Artwork");
    // Lets ShownArtworkName translate the name afresh after a change of language, instead of
    // showing the text stored above.
    FDefaultName = true;
    FFullPath.clear();
    FFilenameWithFullPath.clear();
    FileStatus = fsNewBlank;
    // Comes last, so that the version listener finds the record already reset.
    SetFileVersion(-1);
}

int32_t TCurrentArtworkFile::FileVersionToSave(bool UpdateSelfFileVersionToo) {
    // A loaded version 12 is saved as 19 and a version 20 as 28, so an older artwork stays on its
    // side of the boundary unless UpdateToLatestVesion is called.
    int32_t v = (FFileVersion == -1 || FFileVersion >= 20) ? 28 : 19;
    if (UpdateSelfFileVersionToo) SetFileVersion(v);
    return v;
}

void TCurrentArtworkFile::SetFileVersion(int32_t version) {
    FFileVersion = version;
    if (OnArtworkFileVersionChange) OnArtworkFileVersionChange(version);
}

// FFilenameWithFullPath is left alone; SetFilenameWithFullPath sets it. Both methods write
// FFullPath, so the later call decides the folder.
void TCurrentArtworkFile::SetArtworkName(const std::string& path) {
    FArtworkName = ExtractLastPathPart(path);
    FDefaultName = false;
    FFullPath = DirectoryPart(path);
}

std::string TCurrentArtworkFile::ShownArtworkName() const {
    return FDefaultName ? std::string(_("New Artwork")) : FArtworkName;
}

void TCurrentArtworkFile::SetFilenameWithFullPath(const std::string& path) {
    FFilenameWithFullPath = path;
    FFullPath = DirectoryPart(path);
}

std::string TUserSnapOutputParam::GetSubFolderPath(int aIndex) const {
    // Only "%d" and "%%" are read from the format: the text comes from the user's settings.
    const std::string& f = SeparateFolderFormat.empty() ? std::string("Q_%d") : SeparateFolderFormat;
    std::string out;
    bool placed = false;
    for (size_t i = 0; i < f.size(); ++i) {
        // Tested before "%d", so that an escaped percent sign can't begin a placeholder: "%%d"
        // gives "%d". With index 3, "Q%%_%d" becomes "Q%_3/". A second "%d" is copied as plain
        // text.
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
        } else if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 'd' && !placed) {
            out += std::to_string(aIndex);
            placed = true;
            ++i;
        } else {
            out += f[i];
        }
    }
    return out + "/";
}

void TUserSnapOutputParam::CreateSubFoldersForQuadrantsIfNeeded(std::string aOutPutPath) {
    if (!QuadrantInSeparateFolders) return;
    if (aOutPutPath.empty() || (aOutPutPath.back() != '/' && aOutPutPath.back() != '\\')) aOutPutPath += '/';
    // Writes the default back into the record, so the format is no longer empty afterwards.
    if (SeparateFolderFormat.empty()) SeparateFolderFormat = "Q_%d";
    for (int i = 1; i <= 4; ++i)
        CheckAndCreateFolder(aOutPutPath + GetSubFolderPath(i), true);
}

bool PromptSaveFileName(std::string& fileName, const std::string& initialDir, const std::string& filter,
                        const std::string& defaultExt, const std::string& defaultFileName, int& filterIndex) {
    if (defaultExt.empty()) throw EAssertionFailed("PromptSaveFileName needs a default extension");
    TFileDialogRequest r;
    r.Filter = filter;
    // Filter indexes count from 1, so -1 and 0 both select the first one.
    r.FilterIndex = filterIndex < 1 ? 1 : filterIndex;
    r.DefaultExt = defaultExt;
    if (!initialDir.empty()) r.InitialDir = initialDir;
    r.FileName = fileName.empty() ? defaultFileName : ExtractLastPathPart(fileName);
    r.OverwritePrompt = true;
    TFileDialogResult res = Prompter().SaveFileDialog(r);
    // Stored before the test for cancelling, so the caller can remember the filter even then.
    // fileName changes only on acceptance.
    filterIndex = res.FilterIndex;
    if (!res.Accepted || res.Files.empty()) return false;
    fileName = res.Files.front().string();
    return true;
}

bool PromptSaveFileName(std::string& fileName, const std::string& initialDir, const std::string& filter,
                        const std::string& defaultExt, const std::string& defaultFileName) {
    int index = -1;
    return PromptSaveFileName(fileName, initialDir, filter, defaultExt, defaultFileName, index);
}

TFileIOResult SavePNGWithProgress(const TBitmap32& bitmap, const std::string& fileNameNoExt,
                                  TProgressReporter* dialog) {
    TPNGProgressEvent progress;
    // Without a reporter the callback stays empty and the picture is encoded without progress.
    if (dialog) progress = [dialog](float percent) { dialog->OnPNGEncode(percent); };
    try {
        return SaveBitmap32AsPNG(bitmap, fileNameNoExt + ".png", progress) ? srSuccess : srFail;
    } catch (const EUserAbort&) {
        // An abort raised during encoding arrives here as an exception and becomes a result. Other
        // exceptions pass on to the caller.
        return srAborted;
    }
}

void SetAlphaOfTransparentWhite(TBitmap32& bitmap, int x, int y, uint8_t alpha) {
    if (x < 0 || y < 0 || x >= bitmap.Width || y >= bitmap.Height) return;
    uint32_t& p = bitmap.At(x, y);
    // The whole pixel is compared, so white with some alpha and transparent pixels of another
    // colour stay untouched. With alpha 128, 0x00FFFFFF becomes 0x80FFFFFF.
    if (p == 0x00FFFFFFu) p = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
}

} // namespace lw
