#include "uArtworkOps.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <new>
#include <system_error>
#include <typeinfo>

#include "uArtworkExport.h"
#include "uArtworkFiles.h"
#include "uAtomicFile.h"
#include "uBrushHead.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uClipboardOps.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uExtraImage.h"
#include "uFileIO.h"
#include "uImageImporter.h"
#include "uIniFile.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPaperDimensionOps.h"
#include "uProgress.h"
#include "uPrompter.h"
#include "uSaveStaging.h"
#include "uSimLayers.h"
#include "uSnapshotter.h"
#include "uStrokeRecorder.h"
#include "uTextureImages.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uUsageLog.h"
#include "uUtilsFiles.h"
#include "uUtilsText.h"
#include "uZipManager.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

void Log(const std::string& text, uint32_t color = 0) {
    if (Console) Console->Display(text, color);
}

std::string Format1(const std::string& pattern, const std::string& arg) {
    const auto at = pattern.find("%s");
    return at == std::string::npos ? pattern : pattern.substr(0, at) + arg + pattern.substr(at + 2);
}

// A long path shortened in its middle with an ellipsis, so the box keeps its width.
std::string ShortenPath(const std::string& path, std::size_t maxChars = 48) {
    if (path.size() <= maxChars) return path;
    const std::size_t tail = maxChars * 2 / 3, head = maxChars - tail - 3;
    return path.substr(0, head) + "..." + path.substr(path.size() - tail);
}

bool ExistsAsArtwork(const fs::path& withExt) {
    std::error_code ec;
    fs::path folder = withExt;
    folder.replace_extension();
    return fs::exists(withExt, ec) || fs::is_directory(folder, ec);
}

// The sentence a failed load shows, "%s" standing for the file's name: a file the reader refused is
// damaged (or no artwork at all); anything else the system refused is named with its reason.
std::string LoadFailureText(const std::exception& e) {
    const auto* artworkError = dynamic_cast<const EArtworkFileError*>(&e);
    if (artworkError && artworkError->Damaged) return _("This file is damaged or not a Lumiwash artwork: %s");
    std::string why = artworkError ? artworkError->Reason : std::string(e.what());
    for (char& c : why)
        if (c == '%') c = ' ';
    return std::string(_("The artwork could not be opened: %s")) + "\r\n" + why;
}

// Waits for a pack still running, so its end event reaches the artwork it belongs to.
void FinishPendingPack() {
    if (ZipManager.ZipThreadIsRunning()) ZipManager.WaitForThread();
}

// The main window's GPU pause for the duration of a load, also on a failure.
struct TGPUPause {
    TMainWindow& W;
    explicit TGPUPause(TMainWindow& w) : W(w) { W.PushPauseGPU(); }
    ~TGPUPause() { W.PopPauseGPU(); }
};

// The dialog pause while a file dialog or box is open.
struct TDialogPause {
    TMainWindow& W;
    bool Was;
    explicit TDialogPause(TMainWindow& w) : W(w), Was(w.PauseForDialogInteraction()) {
        W.SetPauseForDialogInteraction(true);
    }
    ~TDialogPause() { W.SetPauseForDialogInteraction(Was); }
};

} // namespace

// ---- TLastUsed

void TLastUsed::LoadFromFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    TIniFile ini(file);
    LastOverlayPath = ini.ReadString("Main", "LastOverlayPath", "");
    LastUnderlayPath = ini.ReadString("Main", "LastUnderlayPath", "");
    LastArtworkPath = ini.ReadString("Main", "LastArtworkPath", "");
    LastSnapshotPath = ini.ReadString("Main", "LastSnapshotPath", "");
    LastArtworkFile = ini.ReadString("Main", "LastArtworkFile", "");
    LastOverlayFile = ini.ReadString("Main", "LastOverlayFile", "");
    LastUnderlayFile = ini.ReadString("Main", "LastUnderlayFile", "");
    LastStrokeFile = ini.ReadString("Main", "LastStrokeFile", "");
    SnapshotFormat = ini.ReadInteger("Main", "SnapshotFormat", 0);
}

bool TLastUsed::SaveToFile(const fs::path& file) const {
    TIniFile ini;
    ini.SetFileName(file);
    ini.WriteString("Main", "LastOverlayPath", LastOverlayPath);
    ini.WriteString("Main", "LastUnderlayPath", LastUnderlayPath);
    ini.WriteString("Main", "LastArtworkPath", LastArtworkPath);
    ini.WriteString("Main", "LastSnapshotPath", LastSnapshotPath);
    ini.WriteString("Main", "LastArtworkFile", LastArtworkFile);
    ini.WriteString("Main", "LastOverlayFile", LastOverlayFile);
    ini.WriteString("Main", "LastUnderlayFile", LastUnderlayFile);
    ini.WriteString("Main", "LastStrokeFile", LastStrokeFile);
    ini.WriteInteger("Main", "SnapshotFormat", SnapshotFormat);
    if (ini.UpdateFile()) return true;
    ShowErrorBox("Lumiwash", Format1(Format1(_("Unable to save to file %s. %s"), file.string()),
                                     "cannot write the file"));
    return false;
}

// ---- names

std::string PackingProgressText(int64_t position, int64_t total) {
    if (total <= 0) return {};
    const long long percent =
        std::llround(static_cast<double>(position) / static_cast<double>(total) * 100.0);
    std::string text = _("File packing in background %d%%");
    if (const auto at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(percent));
    if (const auto at = text.find("%%"); at != std::string::npos) text.replace(at, 2, "%");
    return text;
}

std::vector<std::string> FileParams(const std::vector<std::string>& params) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < params.size(); ++i) {
        std::string lower = params[i];
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (i == 0 && lower == "debug") continue;
        if (lower == "comp" || lower == "-comp" || lower == "/comp" || lower == "testintel" ||
            lower == "testsave" || lower == "bench")
            continue;
        out.push_back(params[i]);
    }
    return out;
}

std::string GetSnapshotFileFilter() {
    return std::string(_("PNG images")) + "|*.png|" + _("PSD Photoshop files") + "|*.psd|" + _("JPEG files") +
           "|*.jpg|" + _("BMP files") + "|*.bmp|" + _("WEBP files") + "|*.webp|" +
           _("WEBP (Loseless) files") + "|*.WEBP";
}

std::string GetArtworkFileFilter(bool withPreviews) {
    // The artworks themselves; their preview pictures are a choice of their own, so the list of
    // artworks does not show every painting twice.
    std::string filter = std::string("Lumiwash ") + _("Artwork files") + " (*.qaw)|*.qaw";
    if (withPreviews)
        filter += std::string("|") + _("Artwork previews") +
                  " (*_preview.jpg; *_preview.png)|*_preview.jpg;*_preview.png";
    return filter;
}

fs::path MakeUniqueNumberedFileName(const fs::path& path) {
    if (!ExistsAsArtwork(path)) return path;
    const std::string ext = path.extension().string();
    std::string stem = path.stem().string();
    int n = 1;
    // "name_07" counts on from 8.
    const auto us = stem.rfind('_');
    if (us != std::string::npos && us + 1 < stem.size() && stem.size() - us - 1 <= 4 &&
        stem.find_first_not_of("0123456789", us + 1) == std::string::npos) {
        n = std::stoi(stem.substr(us + 1)) + 1;
        stem.resize(us);
    }
    for (;; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%02d", n);
        const fs::path candidate = path.parent_path() / (stem + suffix + ext);
        if (!ExistsAsArtwork(candidate)) return candidate;
    }
}

bool ArtworkFileExists(const std::string& fileName) {
    if (fileName.empty()) return false;
    const std::string base = ArtworkPathSansExt(fs::absolute(fileName).string());
    std::error_code ec;
    return fs::is_directory(base, ec) || fs::is_regular_file(base + ".qaw", ec);
}

// ---- TArtworkOps

TArtworkOps::TArtworkOps(TMainWindow& window, TModPaintSim& sim) : FWindow(window), FSim(sim) {
    ArtworkFileHost.OnSaveThreadTerminate = [this](bool ok, const std::string& why) {
        OnSaveThreadTerminate(ok, why);
    };
    // The preview beside the artwork is the painting as it shows, every layer at its own opacity.
    ArtworkFileHost.RenderPreview = [](TDim2D size, int32_t alphaMode, TPixels32& picture) {
        std::unique_ptr<TPixels32> p = CreateArtworkPreviewBitmap(size, alphaMode != 0);
        if (p) {
            picture = std::move(*p);
            return true;
        }
        // Without the snapshotter's render, the screen cache's picture serves.
        return ScreenCaching &&
               ScreenCaching->RenderToBitmap(size.Width, size.Height, picture, alphaMode != 0, false, false);
    };
    // An auto-save's preview is the whole-view thumbnail (drawn at its own small size, where a render
    // of the painting at the preview's size holds the window for a second on a software rasteriser).
    ArtworkFileHost.RenderPreviewToTexture = [this](TDim2D size, TGLTexture& target) {
        if (WholeViewThumbnailToTexture(FSim, target)) return true;
        TRenderMode rm = Paper ? Paper->ArtworkInfo.RenderMode() : TRenderMode{};
        rm.AlphaMode = amNoAlpha;
        const size_t layers =
            Paper && Paper->LayerManager ? static_cast<size_t>(Paper->LayerManager->Count()) : 0;
        if (Snapshotter.SnapshotToTex(size, rm, std::vector<float>(layers, 1.0f), target, false)) return true;
        return ScreenCaching &&
               ScreenCaching->RenderToTexture(size.Width, size.Height, &target, false, false, false);
    };
    ArtworkFileHost.SetCaptionMessage = [this](const std::string& text) { FWindow.SetCaptionMsg(text); };
    // A loaded artwork's paper size is the user's change of it: the large-paper warning, then the
    // paper's own size path (textures, the paper-operations panel's display and what follows it).
    ArtworkFileHost.SetPaperDimension = [this](const TPaintSimDimensons& dims) {
        if (UserSetPaperDimension(FWindow, FSim, dims)) return;
        char text[256];
        std::snprintf(text, sizeof text, _("The paper cannot be set to %d x %d pixels."),
                      dims.TargetPaintMapDim.Width, dims.TargetPaintMapDim.Height);
        throw EArtworkFileError(text, false);
    };
    // The zip manager hands the pack's progress over on the main thread.
    ArtworkFileHost.OnSaveCompressThreadProgress = [this](int64_t position, int64_t total) {
        FWindow.SetCaptionMsg(PackingProgressText(position, total));
    };
    // A user texture map replaces the painting's content: the same question as before a load.
    TextureMapHooks.PromptSaveArtwork = [this] { return PromptSaveArtwork(ptLoadNew); };
    TMainWindowHost& h = FWindow.Host;
    h.PromptSaveArtwork = [this](TPromptType t) { return PromptSaveArtwork(t); };
    h.ZipThreadIsRunning = [] { return ZipManager.ZipThreadIsRunning(); };
    h.AbandonAutoSave = [this] {
        if (FUserSave || !ZipManager.StreamedPackRunning()) return;
        ZipManager.AbandonStreamedPack();
        // Its changes are not on disk: the next quiet tick saves them (should the way out be cancelled).
        if (FWindow.Host.MarkAutoSaverChanged) FWindow.Host.MarkAutoSaverChanged();
    };
    h.IsSavingArtwork = [] { return FileIOManager.IsSavingArtwork; };
    h.FileIOBusy = [] { return FileIOManager.IsBusy(); };
    h.SetZipUseThread = [](bool on) { ZipManager.UseThread = on; };
    h.ArtworkName = [] { return CurrentArtworkFile.ShownArtworkName(); };
    h.ArtworkFileVersion = [] { return static_cast<int>(CurrentArtworkFile.FFileVersion); };
}

TArtworkOps::~TArtworkOps() {
    FinishPendingPack();
    ArtworkFileHost.OnSaveThreadTerminate = nullptr;
    ArtworkFileHost.SetCaptionMessage = nullptr;
    ArtworkFileHost.SetPaperDimension = nullptr;
    ArtworkFileHost.OnSaveCompressThreadProgress = nullptr;
    ArtworkFileHost.RenderPreview = nullptr;
    ArtworkFileHost.RenderPreviewToTexture = nullptr;
    TextureMapHooks.PromptSaveArtwork = nullptr;
    TMainWindowHost& h = FWindow.Host;
    h.PromptSaveArtwork = nullptr;
    h.ZipThreadIsRunning = h.IsSavingArtwork = h.FileIOBusy = nullptr;
    h.AbandonAutoSave = nullptr;
    h.SetZipUseThread = nullptr;
    h.ArtworkName = nullptr;
    h.ArtworkFileVersion = nullptr;
}

bool TArtworkOps::PromptSaveArtwork(TPromptType type, const std::string& fileName) {
    FDiscarded = false;
    if (!FWindow.NeedPromptSave()) return true;
    std::string first;
    switch (type) {
    case ptQuit:
        first = Format1(_("%s is going to terminate."), "Lumiwash");
        break;
    case ptLoadNew:
        first = Format1(_("About to load file [%s]."), ShortenPath(fileName));
        break;
    case ptPaperChange:
        first = _("Changes not yet saved.");
        break;
    }
    TMessageRequest r;
    r.Kind = TMsgKind::mkConfirmation;
    r.Caption = std::string("Lumiwash - ") + _("Confirm");
    r.Text = first + "\r\n" + _("Save artwork before proceeding?");
    r.Buttons = {{_("&Save"), mrYes}, {_("&Discard"), mrNo}, StandardButton(mrCancel)};
    r.DefaultResult = mrYes;
    r.Acrylic = true;
    int answer;
    {
        TDialogPause pause(FWindow);
        answer = Prompter().MessageBox(r);
    }
    switch (answer) {
    case mrCancel:
        return false;
    case mrYes: {
        // The save ends here (the pack too), so the work is on disk before it is replaced.
        const bool ok = GuardedSave(false, false) && (FinishPendingPack(), !FWindow.NeedPromptSave());
        if (ok) FWindow.ClearNeedPromptSave();
        // A quit whose save failed (its reason told already) goes on only when the user lets the
        // work go; Cancel keeps the window.
        if (!ok && type == ptQuit && FLastSaveFailed) return ConfirmQuitWithoutSaving();
        return ok;
    }
    case mrNo:
        FWindow.ClearNeedPromptSave();
        FDiscarded = true;
        return true;
    default:
        return true;
    }
}

bool TArtworkOps::ConfirmQuitWithoutSaving() {
    TMessageRequest r;
    r.Kind = TMsgKind::mkWarning;
    r.Caption = std::string("Lumiwash - ") + _("Confirm");
    r.Text = std::string(_("The artwork was not saved.")) + "\r\n" +
             _("Quit anyway and lose the changes made since the last save?");
    r.Buttons = {{_("&Quit without saving"), mrYes}, StandardButton(mrCancel)};
    r.DefaultResult = mrCancel;
    r.EscapeResult = mrCancel;
    TDialogPause pause(FWindow);
    if (Prompter().MessageBox(r) != mrYes) return false;
    FWindow.ClearNeedPromptSave();
    return true;
}

void TArtworkOps::KeepUnsavedAfterDiscard() {
    if (FDiscarded) FWindow.SetNeedPromptSave(true);
    FDiscarded = false;
}

bool TArtworkOps::PromptQuit() {
    TMessageRequest r;
    r.Kind = TMsgKind::mkConfirmation;
    r.Caption = std::string("Lumiwash - ") + _("Confirm");
    r.Text = _("Are you sure to quit?");
    r.Buttons = {{_("&Quit"), mrYes}, StandardButton(mrCancel)};
    r.DefaultResult = mrYes;
    TDialogPause pause(FWindow);
    return Prompter().MessageBox(r) != mrCancel;
}

bool TArtworkOps::IsInAutoSaveFolder(const fs::path& path) const {
    if (path.empty()) return false;
    std::vector<fs::path> folders{fs::path(GetUserDataFolderPath()) / "AutoSave"};
    if (Host.AutoSaveFolder) folders.emplace_back(Host.AutoSaveFolder());
    std::error_code ec;
    const fs::path where = fs::is_directory(path, ec) ? path : path.parent_path();
    for (const fs::path& f : folders)
        if (!f.empty() && (fs::equivalent(where, f, ec) || where.lexically_normal() == f.lexically_normal()))
            return true;
    return false;
}

fs::path TArtworkOps::ArtworkStartFolder() const {
    // The auto-save folder holds recovery copies that are deleted after their keep period: the
    // user's own work never starts there.
    if (IsInAutoSaveFolder(fs::path(LastUsed.LastArtworkPath) / "x")) return FileDialogStartFolder({});
    return FileDialogStartFolder(LastUsed.LastArtworkPath);
}

void TArtworkOps::Refresh() {
    if (CacheManager) CacheManager->UpdateAllCache();
    FWindow.ResetIdle();
    if (Host.AfterArtworkChange) Host.AfterArtworkChange();
}

bool TArtworkOps::ActionNew() {
    if (!FWindow.IsReadyForUserOperation() || FSim.ArtworkLoading) return false;
    if (!PromptSaveArtwork(ptPaperChange)) return false;
    if (Host.ShowSetPaperSizeDialog && !Host.ShowSetPaperSizeDialog()) return false;
    FinishPendingPack();
    if (!Paper) return false;
    {
        TGPUPause pause(FWindow);
        FSim.InitTextures(Paper->PaintSimDimensons, true, true);
        if (Paper->LayerManager) Paper->LayerManager->SetActiveLayerIndex(0);
        if (UndoManager) UndoManager->Clear();
    }
    CurrentArtworkFile.InitAsNewArtworkFile();
    LastUsed.ClearLastArtwork();
    FWindow.ClearNeedPromptSave();
    FWindow.UpdateFPSOrZoomDisplay();
    FWindow.UpdateUndoRedoEnabled();
    Refresh();
    return true;
}

void TArtworkOps::UserLoadArtWork(bool topLayerOnly, bool asFolder, bool fromAutoSave) {
    if (FSim.ArtworkLoading) return;
    if (Host.CloseStartPage) Host.CloseStartPage();
    if (!topLayerOnly && !PromptSaveArtwork(ptPaperChange)) return;
    // Until another artwork replaces it, the painting is what it was: unsaved, when it was.
    struct TKeep {
        TArtworkOps& Ops;
        bool Replaced = false;
        ~TKeep() {
            if (!Replaced) Ops.KeepUnsavedAfterDiscard();
        }
    } keep{*this};
    std::string name;
    {
        TDialogPause pause(FWindow);
        if (asFolder) {
            TFolderRequest r;
            r.Title = _("Load as Folder...");
            r.InitialDir = ArtworkStartFolder();
            const auto folder = Prompter().SelectFolder(r);
            if (!folder) return;
            name = folder->string();
        } else {
            TFileDialogRequest r;
            r.Title = _("Load Artwork...");
            r.Filter = GetArtworkFileFilter();
            r.DefaultExt = "qaw";
            r.InitialDir = ArtworkStartFolder();
            if (fromAutoSave) {
                // The auto-saver's folder, made when missing; one that cannot be made falls back to
                // the per-user default.
                std::string folder = Host.AutoSaveFolder ? Host.AutoSaveFolder() : std::string();
                const std::string fallback = (fs::path(GetUserDataFolderPath()) / "AutoSave").string();
                if (folder.empty()) folder = fallback;
                std::error_code ec;
                fs::create_directories(folder, ec);
                if (!fs::is_directory(folder, ec)) {
                    folder = fallback;
                    fs::create_directories(folder, ec);
                }
                r.InitialDir = folder;
            }
            r.OverwritePrompt = false;
            const TFileDialogResult d = Prompter().OpenFileDialog(r);
            if (!d.Accepted || d.Files.empty()) return;
            name = d.Files.front().string();
        }
    }
    keep.Replaced = LoadArtworkWithChecking(name, topLayerOnly) && !topLayerOnly;
    if (keep.Replaced && !IsInAutoSaveFolder(fs::absolute(name)))
        LastUsed.LastArtworkPath = fs::absolute(name).parent_path().string();
}

bool TArtworkOps::LoadArtworkWithChecking(const std::string& fileName, bool topLayerOnly, bool skipAddMRU) {
    Log("LoadArtworkWithChecking : " + fileName);
    if (FSim.ArtworkLoading || !Paper) return false; // a second load meanwhile is ignored
    const std::string base = ArtworkPathSansExt(fs::absolute(fileName).string());
    std::error_code ec;
    const bool asFolder = fs::is_directory(base, ec);
    if (!asFolder && !fs::is_regular_file(base + ".qaw", ec)) {
        // No artwork: a picture is imported (where to, the import options dialog asks when there is one).
        if (fs::is_regular_file(fileName, ec) && (!Host.ImportUIEnabled || Host.ImportUIEnabled())) {
            if (Host.ImportImageFileWithOptions)
                Host.ImportImageFileWithOptions(fileName);
            else
                DoImportImageFromFile(fileName);
        }
        return false;
    }
    FinishPendingPack();
    bool loaded = false;
    std::string recent; // the artwork as the recent list names it (without extension)
    {
        TGPUPause pause(FWindow);
        FSim.ArtworkLoading = true;
        try {
            if (topLayerOnly) {
                if (asFolder)
                    LoadArtworkFromFolder(base, ArtworkDisplayName(base), *Paper, true, false);
                else
                    LoadArtworkFromFile(base, *Paper, true, false);
            } else {
                OpenArtwork(asFolder ? fs::path(base) : fs::path(base + ".qaw"), *Paper);
                if (UndoManager) UndoManager->Clear();
                CurrentArtworkFile.SetArtworkName(base);
                if (IsInAutoSaveFolder(fs::path(base + ".qaw"))) {
                    // A recovery copy keeps its name on screen, but Save asks where the work goes.
                    CurrentArtworkFile.FFilenameWithFullPath.clear();
                    CurrentArtworkFile.FFullPath.clear();
                } else {
                    LastUsed.LastArtworkFile = base + ".qaw";
                }
                recent = base;
            }
            Log("ApplyArtworkInfo...");
            if (Host.ApplyArtworkInfo) Host.ApplyArtworkInfo(topLayerOnly);
            // The notice promised it: the simulation takes the mode the artwork was made in.
            if (const int mode = Paper->ArtworkInfo.SystemMode;
                !topLayerOnly && mode >= smLite && mode <= smFull && mode != FSim.SystemMode())
                FSim.SetSystemMode(TSystemMode(mode));
            Paper->SetHasContent(true);
            // A big reference picture is an advanced user's tool: the panels show it.
            if (!topLayerOnly && BigRef && BigRef->Loaded && Host.SetUserLevelAtLeastAdvanced)
                Host.SetUserLevelAtLeastAdvanced();
            loaded = true;
        } catch (const EUserAbort&) {
            Log("Loading aborted by the user", 1); // nothing of the painting changed
        } catch (const std::exception& e) {
            Log(e.what(), 1);
            // A refused load changed nothing: the painting, its history and its file name stay.
            FSim.ArtworkLoading = false;
            if (FileIOManager.IsBatchProcessing) {
                // A batch run reports its skipped inputs together at its end, with this reason.
                const auto* artworkError = dynamic_cast<const EArtworkFileError*>(&e);
                FileIOManager.LastErrorMsg = artworkError ? artworkError->Reason : std::string(e.what());
            } else {
                ReportLoadFailure(asFolder ? fs::path(base) : fs::path(base + ".qaw"), e);
            }
        }
        FSim.ArtworkLoading = false;
    }
    if (loaded && !topLayerOnly) FWindow.ClearNeedPromptSave();
    if (!recent.empty() && !skipAddMRU && Host.AddRecentArtwork) Host.AddRecentArtwork(recent);
    if (loaded && topLayerOnly) FWindow.SetNeedPromptSave(true);
    FWindow.UpdateUndoRedoEnabled();
    Refresh();
    return loaded;
}

void TArtworkOps::ReportLoadFailure(const fs::path& file, const std::exception& e) {
    // The painter reads one sentence with the file's name; what the reader found goes to the usage log.
    const auto* artworkError = dynamic_cast<const EArtworkFileError*>(&e);
    const std::string details = artworkError ? artworkError->Reason : std::string(e.what());
    if (ModUserData) ModUserData->UsageLog.LogMessage("Loading " + file.string() + " failed: " + details);
    ShowErrorBox("Lumiwash", Format1(LoadFailureText(e), file.filename().string()));
}

void TArtworkOps::ReportPreviewMissing(const std::string& base) {
    const std::string why = FileIOManager.LastPreviewError;
    Log("No preview beside " + base + ".qaw: " + why, 1);
    if (ModUserData) ModUserData->UsageLog.LogMessage("No preview beside " + base + ".qaw: " + why);
    ShowMessageBox(
        TMsgKind::mkWarning, "Lumiwash",
        Format1(_("The artwork was saved, but its preview picture could not be written: %s"), why) + "\r\n" +
            _("The artwork opens as usual; it shows no picture in the recent list."),
        {mrOk});
}

void TArtworkOps::ReportSaveFailure(const std::string& why) {
    const std::string text = std::string(_("Error in saving artwork:")) + " " + why;
    // A full disk, a folder the user may not write to or that is gone, or the user's own Abort is
    // told plainly: no error report, no support page, as no fault of the program's is involved.
    FLastSaveFailed = why != "Aborted by the user";
    if (IsUserFixable(LastSaveFailureErrno()) || why == "Aborted by the user") {
        Log(text, 1);
        ShowErrorBox("Lumiwash", text);
        return;
    }
    TUsageLog::ErrorMessage(text, "", true);
}

bool TArtworkOps::GuardedSave(bool forceDialog, bool asFolder) {
    FLastSaveFailed = false;
    if (FSaving || FileIOManager.IsBusy()) return false;
    // An auto-save still packing its recovery copy: the user's save follows it instead of being lost.
    FinishPendingPack();
    FSaving = true;
    if (Host.SetSaveExportCopyEnabled) Host.SetSaveExportCopyEnabled(false);
    bool ok = false;
    try {
        const bool hq = Host.PreviewQualityHigh && Host.PreviewQualityHigh();
        ok = UserSaveArtWork(hq, forceDialog || (Host.UseSaveAs && Host.UseSaveAs()), asFolder);
    } catch (const EWriteError& e) {
        NoteSaveFailureErrno(e.Errno);
        ReportSaveFailure(SaveFailureText(e, e.Target));
        ok = false;
    } catch (const std::exception& e) {
        FLastSaveFailed = true;
        TUsageLog::ErrorMessage(std::string(_("Error in saving artwork:")) + " " + e.what(), "", true);
        ok = false;
    }
    // A save that failed, or was given up, ends here; one that packs ends in OnSaveThreadTerminate.
    if (!ok && FSaving) {
        FSaving = false;
        if (Host.SetSaveExportCopyEnabled) Host.SetSaveExportCopyEnabled(true);
    }
    return ok;
}

bool TArtworkOps::UserSaveArtWork(bool hqPreview, bool forceDialog, bool asFolder) {
    if (Host.CloseStartPage) Host.CloseStartPage();
    if (!Paper) return false;
    TDialogPause pause(FWindow);
    if (Host.SetProgressCaption) Host.SetProgressCaption(_("Save Artwork"));
    const TCurrentArtworkFile& cur = CurrentArtworkFile;
    fs::path target;
    auto ask = [&](const fs::path& proposal, const std::string& initialDir) -> bool {
        TFileDialogRequest r;
        r.Title = asFolder ? _("Save as Folder...") : _("Save As...");
        r.Filter = GetArtworkFileFilter(false);
        r.DefaultExt = "qaw";
        r.InitialDir = initialDir;
        r.FileName = proposal.filename().string();
        const TFileDialogResult d = Prompter().SaveFileDialog(r);
        if (!d.Accepted || d.Files.empty()) return false;
        target = d.Files.front();
        if (!asFolder && target.extension() != ".qaw") target += ".qaw";
        return true;
    };
    if (cur.FFilenameWithFullPath.empty()) {
        // The folder of the last artwork, else the documents folder: never the program's own.
        const fs::path dir = ArtworkStartFolder();
        if (!ask(MakeUniqueNumberedFileName(dir / (cur.ShownArtworkName() + ".qaw")), dir.string()))
            return false;
    } else if (forceDialog || asFolder) {
        fs::path start = cur.FFilenameWithFullPath;
        if (start.extension() != ".qaw") start += ".qaw";
        if (!ask(MakeUniqueNumberedFileName(start), cur.FFullPath)) return false;
    } else {
        target = cur.FFilenameWithFullPath;
        if (Host.SaveWithIncrement && Host.SaveWithIncrement()) target = MakeUniqueNumberedFileName(target);
    }
    target = fs::absolute(target);
    const std::string base = ArtworkPathSansExt(target.string());
    // Set until the save's end event: a save this flag does not mark is the auto-saver's.
    FUserSave = true;
    const bool ok = SaveArtworkToFile(asFolder ? base : base + ".qaw", *Paper, false, hqPreview, 0, false,
                                      asFolder, false, 0);
    if (!ok) {
        FUserSave = false;
        // The old file, the artwork's name and its unsaved mark stay as they were.
        ReportSaveFailure(FileIOManager.LastErrorMsg);
        return false;
    }
    // What the save wrote is the painting as it is now; strokes made while it packs mark it again.
    FWindow.ClearNeedPromptSave();
    return true;
}

void TArtworkOps::OnSaveThreadTerminate(bool ok, const std::string& error) {
    FWindow.SetCaptionMsg("");
    const bool userSave = FUserSave;
    FUserSave = false;
    if (!userSave) {
        // The auto-saver's recovery copy (or the command line's test save): it names nothing, and
        // the auto-saver tells its own failures.
        if (Host.AutoSaveEnded) Host.AutoSaveEnded(ok, error);
        return;
    }
    if (ok) {
        // Only a complete file names the artwork.
        const std::string base = ArtworkPathSansExt(CurrentArtworkFile.FFilenameWithFullPath);
        LastUsed.LastArtworkFile = base + ".qaw";
        CurrentArtworkFile.SetArtworkName(base);
        LastUsed.LastArtworkPath = fs::path(base).parent_path().string();
        if (Host.AddRecentArtwork) Host.AddRecentArtwork(base);
        if (!FileIOManager.LastPreviewError.empty()) ReportPreviewMissing(base);
    } else {
        // The pack failed after the save had started: the work is not on disk.
        FWindow.SetNeedPromptSave(true);
        ReportSaveFailure(error);
    }
    if (!FSaving) return;
    FSaving = false;
    if (Host.SetSaveExportCopyEnabled) Host.SetSaveExportCopyEnabled(true);
}

std::optional<fs::path> TArtworkOps::PromptPicture(const char* title, const char* patterns) {
    TDialogPause pause(FWindow);
    TFileDialogRequest r;
    r.Title = title;
    r.Filter = std::string(_("Pictures")) + "|" + patterns + "|" + _("All files") + "|*.*";
    r.OverwritePrompt = false;
    const TFileDialogResult d = Prompter().OpenFileDialog(r);
    if (!d.Accepted || d.Files.empty()) return std::nullopt;
    return d.Files.front();
}

void TArtworkOps::ImportImage() {
    if (const auto file = PromptPicture(_("Import to Artwork..."), "*.png;*.jpg;*.jpeg"))
        DoImportImageFromFile(*file);
}

void TArtworkOps::ImportAsReference() {
    const auto file = PromptPicture(_("Import as Reference..."), "*.png;*.jpg;*.jpeg;*.bmp");
    if (!file) return;
    if (Host.ImportImageFileWithOptions)
        Host.ImportImageFileWithOptions(file->string());
    else
        DoImportImageFromFile(*file);
}

bool TArtworkOps::DoImportImageFromFile(const fs::path& file, bool expand) {
    Log("Importing " + file.string(), 5);
    try {
        ImportImageFile(FSim, file, expand);
    } catch (const std::exception& e) {
        // One sentence: the picture's name, then what the decoder found.
        Log(file.string() + ": " + e.what(), 1);
        ShowErrorBox("Lumiwash",
                     Format1(_("Unable to load file %s"), file.filename().string()) + ": " + e.what());
        return false;
    }
    if (CacheManager) CacheManager->UpdateAllCache();
    FWindow.SetNeedPromptSave(true);
    FWindow.UpdateUndoRedoEnabled();
    return true;
}

void TArtworkOps::LoadGeneralFile(const std::string& fileName) {
    // Stroke and painting-record files open in the recorder window, with no save prompt.
    if (IsStrokeFileExt(fs::path(fileName).extension().string())) {
        if (Host.LoadStrokeFile) Host.LoadStrokeFile(fileName);
        return;
    }
    if (Host.CloseStartPage) Host.CloseStartPage();
    if (ArtworkFileExists(fileName)) {
        if (PromptSaveArtwork(ptLoadNew, fileName) && !LoadArtworkWithChecking(fileName, false))
            KeepUnsavedAfterDiscard();
        return;
    }
    LoadArtworkWithChecking(fileName, false);
}

bool TArtworkOps::HandleParams(const std::vector<std::string>& all) {
    const std::vector<std::string> params = FileParams(all);
    if (params.size() == 2 && params[0] == "-c") {
        try {
            InputHexColor(params[1]);
        } catch (const std::exception& e) {
            ShowErrorBox("Lumiwash", std::string(_("Error accepting -c parameter:")) + " " + e.what());
        }
        return false;
    }
    if (params.empty()) return false;
    // Several artworks (a desktop's "open with" of a selection): the first that exists opens; a
    // notice names the others and the names that are no artwork.
    std::string first;
    std::vector<std::string> others, missing;
    for (const std::string& p : params) {
        if (!ArtworkFileExists(p))
            missing.push_back(p);
        else if (first.empty())
            first = p;
        else
            others.push_back(p);
    }
    if (!others.empty() || !missing.empty()) {
        const std::string text = ParamsNoticeText(first, others, missing);
        Log(text, 1);
        if (FWindow.Host.ShowNotification) FWindow.Host.ShowNotification("Lumiwash", text);
    }
    if (first.empty()) return false;
    if (!PromptSaveArtwork(ptLoadNew, first)) return false;
    const bool loaded = LoadArtworkWithChecking(first, false);
    if (!loaded) KeepUnsavedAfterDiscard();
    return loaded;
}

std::string ParamsNoticeText(const std::string& opened, const std::vector<std::string>& others,
                             const std::vector<std::string>& missing) {
    auto names = [](const std::vector<std::string>& files) {
        std::string out;
        for (const std::string& f : files)
            out += (out.empty() ? "" : ", ") + fs::path(f).filename().string();
        return out;
    };
    std::string text;
    if (!opened.empty()) text = std::string(_("Opened: ")) + fs::path(opened).filename().string() + ".";
    if (!others.empty())
        text += (text.empty() ? "" : " ") + std::string(_("One artwork opens at a time; not opened: ")) +
                names(others) + ".";
    if (!missing.empty())
        text += (text.empty() ? "" : " ") + std::string(_("Not found or not an artwork: ")) + names(missing) +
                ".";
    return text;
}

void TArtworkOps::InputHexColor(const std::string& hex) {
    int r = 0, g = 0, b = 0;
    HexTextToRGB(hex, r, g, b);
    if (Console && Console->InDebugMode) Console->Display("Color Input " + hex);
    if (Host.OnColorCapture) {
        Host.OnColorCapture(r, g, b);
        return;
    }
    if (BrushHead && BrushHead->BrushLoading)
        BrushHead->BrushLoading->UserSetSingleColor(TVector4f(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f));
}

void TArtworkOps::ShowSnapshotExportDialog() {
    if (Host.CloseStartPage) Host.CloseStartPage();
    if (Host.ShowSnapshotExportDialog) Host.ShowSnapshotExportDialog();
}

namespace {

// The writer's image type for a 1-based filter index of the export dialog.
TImageFileType SnapshotFileType(int filterIndex) {
    return filterIndex >= 1 && filterIndex <= 6 ? static_cast<TImageFileType>(filterIndex - 1) : ftPNG;
}

void EndOfExport(TModPaintSim& sim) {
    if (Paper) Paper->ArtworkInfo.SetPaperTexMode(ptFullPaperTex);
    sim.SnapshotPreviewNeedAlpha = false;
}

} // namespace

void TArtworkOps::SnapshotExportResult(int modalResult, const TSnapshotParams& params, float overlayAlpha,
                                       float bigRefAlpha) {
    struct TEnd {
        TModPaintSim& Sim;
        ~TEnd() { EndOfExport(Sim); }
    } end{FSim};
    if (modalResult == mrOk) {
        LastUsed.SnapshotFormat = static_cast<int>(params.FormatIndex) + 1;
        UserSaveArtWorkSnapshot(params, params.OneFilePerLayer);
    } else if (modalResult == mrContinue) {
        char text[160];
        std::snprintf(text, sizeof text, " (%d x %d %s)...", params.OutputDim.Width, params.OutputDim.Height,
                      _("pixels"));
        FWindow.DisplayHint(std::string(_("Copying image to Clipboard")) + text);
        const int layers = Paper && Paper->LayerManager ? Paper->LayerManager->Count() : 3;
        if (CopyToClipboard(params, std::vector<float>(static_cast<size_t>(std::max(layers, 1)), 1.0f),
                            overlayAlpha, 1.0f, bigRefAlpha))
            FWindow.DisplayHintDone(_("Image copied to clipboard"));
        else
            FWindow.DisplayHint(_("Failed to copy image to clipboard"));
    }
}

bool TArtworkOps::CopyToClipboard(const TSnapshotParams& params, const std::vector<float>& layerAlphas,
                                  float overlayAlpha, float underlayAlpha, float bigRefAlpha) {
    FWindow.SetCaptionMsg(_("Copying to clipboard..."));
    bool ok = false;
    std::string error;
    try {
        // One box says what went wrong: the snapshotter's own reports stay in the log.
        TSnapshotter::TQuietFailures quiet(Snapshotter);
        Snapshotter.SnapshotParams = params;
        Snapshotter.LastError.clear();
        ok = Snapshotter.SnapshotToClipboard(params.OutputDim, params.RenderMode, params.HQ, layerAlphas,
                                             overlayAlpha, underlayAlpha, bigRefAlpha);
        if (!ok)
            error = Snapshotter.LastError.empty() ? _("The clipboard did not take the picture.")
                                                  : Snapshotter.LastError;
    } catch (const std::exception& e) {
        error = e.what();
    }
    FWindow.SetCaptionMsg("");
    if (!ok) ShowMessageBox(TMsgKind::mkError, "Lumiwash", ClipboardCopyErrorText(params.OutputDim, error));
    return ok;
}

bool TArtworkOps::UserSaveArtWorkSnapshot(const TSnapshotParams& params, bool UICheckedOutAsFolder) {
    std::string name;
    bool written = false;
    bool folderOutput = false;
    std::chrono::steady_clock::time_point t0;
    // The progress box says what it shows only for this export: the next save or load that uses
    // the same box must not carry "Snapshot Export" over.
    struct TCaption {
        const std::function<void(const std::string&)>& Set;
        explicit TCaption(const std::function<void(const std::string&)>& s) : Set(s) {
            if (Set) Set(_("Snapshot Export"));
        }
        ~TCaption() {
            if (Set) Set(std::string());
        }
    } caption{Host.SetProgressCaption};
    {
        TDialogPause pause(FWindow);
        int filterIndex = LastUsed.SnapshotFormat >= 1 ? LastUsed.SnapshotFormat : 1;
        const std::string suggestion = CurrentArtworkFile.ShownArtworkName() + "_Snap_" + GetTimeStampText();
        if (!PromptSaveFileName(name, FileDialogStartFolder(LastUsed.LastSnapshotPath).string(),
                                GetSnapshotFileFilter(), ".PNG", suggestion, filterIndex)) {
            LastUsed.SnapshotFormat = filterIndex;
            return false;
        }
        LastUsed.SnapshotFormat = filterIndex;
        // One file per layer goes into a folder of the chosen name (a PSD keeps its layers itself).
        std::string ext = fs::path(name).extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ext != ".PSD" && UICheckedOutAsFolder) {
            name = (fs::path(name).parent_path() / fs::path(name).stem()).string();
            folderOutput = true;
        }
        try {
            t0 = std::chrono::steady_clock::now();
            TProgressReporter* progress = FileIOManager.DialogProgress;
            if (progress) {
                // The bar starts empty, not where the last save or export left it.
                progress->ResetSteps();
                const std::string text =
                    std::string(_("Exporting to")) + "\r\n" + ExtractLastPathPart(name) + "\r\n" +
                    FormatThousands(static_cast<float>(params.OutputDim.Width)) + " x " +
                    FormatThousands(static_cast<float>(params.OutputDim.Height)) + " " + _("pixels");
                progress->ShowMessage(text);
            }
            written = UserSaveArtWorkSnapshot(name, params, false, progress);
            EndOfExport(FSim);
            if (CacheManager) CacheManager->UpdateAllCache();
        } catch (const std::bad_alloc& e) {
            Log(std::string("Error: ") + e.what(), 1);
            ShowMessageBox(TMsgKind::mkWarning, "Lumiwash",
                           std::string(" error saving artwork snapshot: ") + e.what());
            return false;
        } catch (const std::exception& e) {
            ShowMessageBox(TMsgKind::mkInformation, "Lumiwash",
                           ExceptionClassName(e) + " error saving artwork snapshot: " + e.what());
            return false;
        }
    }
    if (written) {
        const TImageFileType type = SnapshotFileType(LastUsed.SnapshotFormat);
        const std::string path = folderOutput ? name : FilenameSansImageExt(name) + ImageFileTypeToExt(type);
        LastUsed.LastSnapshotPath = fs::path(path).parent_path().string();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (Host.ShowSnapshotReady)
            Host.ShowSnapshotReady(_("Snapshot"), path, !folderOutput,
                                   static_cast<int>(std::lround(ms / 1000.0)));
    }
    if (ModUserData) ModUserData->UsageLog.LogSaveSnap();
    return true;
}

bool TArtworkOps::UserSaveArtWorkSnapshot(const std::string& fileName, const TSnapshotParams& params,
                                          bool batch, TProgressReporter* progress) {
    (void)batch;
    FWindow.FreezeViewBuffer();
    const bool hadPaper = Paper != nullptr;
    const TAlphaMode savedAlpha = hadPaper ? Paper->ArtworkInfo.AlphaMode() : amNoAlpha;
    struct TRestore {
        TMainWindow& W;
        bool HadPaper;
        TAlphaMode Alpha;
        ~TRestore() {
            if (HadPaper && Paper) Paper->ArtworkInfo.SetAlphaMode(Alpha);
            W.MeltViewBuffer();
        }
    } restore{FWindow, hadPaper, savedAlpha};
    if (hadPaper) Paper->ArtworkInfo.SetAlphaMode(params.RenderMode.AlphaMode);
    // An existing file is replaced only once the new one is complete (the writer's own rule), so a
    // failed export keeps it.
    Snapshotter.SnapshotParams = params;
    const TOutputParam op = params.AsOutputParam();
    const TImageFileType type = LastUsed.SnapshotFormat >= 1
                                    ? SnapshotFileType(LastUsed.SnapshotFormat)
                                    : static_cast<TImageFileType>(params.FormatIndex);
    return SaveArtworkSnapshotToFile(fileName, type, params.OutputDim, op, params.OneFilePerLayer,
                                     progress) == srSuccess;
}

void TArtworkOps::SweepLeftovers() {
    std::vector<fs::path> folders;
    if (!LastUsed.LastArtworkPath.empty()) folders.push_back(LastUsed.LastArtworkPath);
    if (!LastUsed.LastArtworkFile.empty())
        folders.push_back(fs::path(LastUsed.LastArtworkFile).parent_path());
    if (Host.AutoSaveFolder) folders.push_back(Host.AutoSaveFolder());
    SweepSaveLeftovers(ProcessStartTime(), folders);
}

void TArtworkOps::RestoreLastFiles() {
    const std::string last = LastUsed.LastArtworkFile;
    if (last.empty() || !ArtworkFileExists(last) || !LoadArtworkWithChecking(last, false))
        LastUsed.LastArtworkFile.clear();
    // The last stroke file goes to the recorder window; one that is gone is forgotten.
    std::error_code ec;
    if (LastUsed.LastStrokeFile.empty() || !fs::is_regular_file(LastUsed.LastStrokeFile, ec))
        LastUsed.LastStrokeFile.clear();
    else if (Host.LoadStrokeFile)
        Host.LoadStrokeFile(LastUsed.LastStrokeFile);
}

} // namespace lw
