// Saving the artwork package (uArtworkFiles.h).
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "uArtworkFiles.h"
#include "uArtworkSnapshot.h"
#include "uClock.h"
#include "uAtomicFile.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uFileIO.h"
#include "uImageCodecs.h"
#include "uImageConverter.h"
#include "uIniFileIO.h"
#include "uPaper.h"
#include "uSaveStaging.h"
#include "uSimDataMan.h"
#include "uTextureFiles.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uZipManager.h"
#include "uZlibMultiple.h"
#include <cerrno>
#include <memory>

namespace lw {

namespace fs = std::filesystem;

// Hooks supplied by the host program. The code here tests each hook before calling it, so an unset
// one is skipped or replaced by a fallback: previews fall back to ScreenCaching, an absent
// Underlay or Overlay is left out, and an unset UseExchangeFormat counts as false.
TArtworkFileHost ArtworkFileHost;

namespace {
// The steps of an auto-save's read-back come every so many milliseconds.
constexpr uint32_t kSnapshotStepIntervalMs = 4;
} // namespace

void CheckWrittenPackage(const fs::path& folder, TPaper& paper); // uArtworkLoader.cpp

namespace {

// Messages are dropped when there is no Console, so code here can log at any time without checking
// for one.
void Log(const std::string& text, uint8_t color = 0) {
    if (Console) Console->Display(text, color);
}

// Uses the steady clock, so a change of the system time during a save cannot distort the figure.
// Fractions of a millisecond are cut off.
long long MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
        .count();
}

// Compares backwards from both ends. The length test must come first, because the comparison runs
// over the whole of tail and would otherwise read before the start of s.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    return std::equal(tail.rbegin(), tail.rend(), s.rbegin(), [](char a, char b) {
        // The casts to unsigned char are needed because tolower is undefined for negative values,
        // which bytes of UTF-8 text can be where char is signed.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// Restores the switches a save or load sets, also when it raises.
struct TSwitchScope {
    // The current values are captured when the object is constructed, so it has to be declared
    // before the switches are changed.
    bool Strips = TextureImageStripsMode, Float = TextureImageForceFloat;
    ~TSwitchScope() {
        TextureImageStripsMode = Strips;
        TextureImageForceFloat = Float;
    }
};

} // namespace

// A fresh folder of our own under the temporary folder (mkdtemp: never one that exists).
fs::path MakeFreshTempFolder(const std::string& prefix) {
    // CreateRecordedFolder fills in the XXXXXX within tmpl itself, which is why the same string is
    // the folder's real path when it is returned below.
    std::string tmpl = GetTempFolder() + prefix + "XXXXXX";
    if (CreateRecordedFolder(tmpl) != 0) {
        // errno is copied first because building the message allocates strings, and that may
        // overwrite it.
        const int err = errno;
        throw EWriteError("Error creating tmp folder: " + tmpl, err, fs::path(GetTempFolder()) / prefix);
    }
    return fs::absolute(fs::path(tmpl));
}

// Reduces any name a user may pick to the artwork's base path by stripping endings until a pass
// removes nothing. "Sky_preview.jpg" loses ".jpg" and then "_preview" to give "Sky"; "Sky.qaw.png"
// loses ".png" in the first pass and ".qaw" in the second. Extensions match in either case,
// "_preview" only in lower case.
std::string ArtworkPathSansExt(const std::string& path) {
    std::string s = path;
    for (bool again = true; again;) {
        again = false;
        for (const char* ext : {".qaw", ".jpg", ".png"})
            if (EndsWithNoCase(s, ext)) {
                // The 4 is the length of each extension in the list, dot included; an extension of
                // another length would need its own count.
                s.resize(s.size() - 4);
                again = true;
            }
        const std::string p = "_preview";
        if (s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0) {
            s.resize(s.size() - p.size());
            again = true;
        }
    }
    return s;
}

std::string PreviewFileBaseName(const std::string& basePath) {
    return basePath + "_preview";
}

// Accepts both kinds of slash. A path without one is returned whole, and a path ending in one
// gives an empty name.
std::string ArtworkDisplayName(const std::string& basePath) {
    const size_t k = basePath.find_last_of("/\\");
    return k == std::string::npos ? basePath : basePath.substr(k + 1);
}

// Writes one layer's material textures into that layer's own subfolder of the package.
// SaveArtworkToFile takes a false result as an abort by the user, while other failures are
// expected to arrive as exceptions.
bool SaveLayerTextures(const fs::path& packageFolder, int32_t layerIndex, TCustomPaintLayer& layer,
                       TProgressReporter* dialog, bool showTextureMessages) {
    char text[256];
    std::snprintf(text, sizeof text, _("Saving layer %d..."), layerIndex);
    if (dialog) dialog->SetDetailText(text);
    const fs::path folder = packageFolder / TCustomPaintLayer::GetFolderName(layerIndex);
    CheckAndCreateFolder(folder, true);
    const bool exchange = ArtworkFileHost.UseExchangeFormat && ArtworkFileHost.UseExchangeFormat();
    // The file manager's rendering context is preferred and the one of TexOp is the fallback. With
    // neither, ctx stays null and is passed on as such.
    TGLContext* ctx = FileIOManager.GetRenderingContext();
    if (!ctx && TexOp) ctx = TexOp->RenderingContext();
    return SaveMaterialLibraryTextures(layer.MatLib, ctx, dialog, showTextureMessages, true,
                                       folder.string() + "/", exchange);
}

bool SaveActiveLayerTextures(const fs::path& packageFolder, TPaper& paper, TProgressReporter* dialog,
                             bool showTextureMessages) {
    TLayerManager& lm = *paper.LayerManager;
    TCustomPaintLayer* active = lm.ActiveLayer();
    if (!active) throw ELumiwash("No active layer to save");
    // Encodes into the layer's own textures only; the live simulation textures stay as they are.
    lm.AssignInactiveBufferFromActiveLayer();
    return SaveLayerTextures(packageFolder, lm.ActiveLayerIndex(), *active, dialog, showTextureMessages);
}

void SaveExtraImageTexture(TGLTexture& texture, const std::string& name, const fs::path& packageFolder,
                           TProgressReporter* dialog) {
    Log("Saving " + name + "...");
    if (dialog) dialog->ShowMessageSaving(name);
    // A texture without an image cannot be read back: the save fails rather than write a file that
    // no load would take.
    if (texture.Width() < 1 || texture.Height() < 1)
        throw EFileError("The " + name + " texture has no image and cannot be read back");
    TGLContext* ctx = FileIOManager.GetRenderingContext();
    if (!ctx && TexOp) ctx = TexOp->RenderingContext();
    SaveTextureToRawFile(texture, (packageFolder / name).string(), ctx, FileIOManager.DoIndividualCompress,
                         true);
}

namespace {

// The host's renderer wins when it is set, and its answer is final: ScreenCaching is not tried
// after it fails. The host receives the alpha mode itself, while ScreenCaching only learns whether
// it is non-zero. Without either renderer the result is false.
bool RenderPreviewPicture(TDim2D size, int32_t alphaMode, TPixels32& picture) {
    if (ArtworkFileHost.RenderPreview) return ArtworkFileHost.RenderPreview(size, alphaMode, picture);
    return ScreenCaching &&
           ScreenCaching->RenderToBitmap(size.Width, size.Height, picture, alphaMode != 0, false, false);
}

} // namespace

// Renders the picture and writes it beside base, returning the name without extension in
// previewBase. The high-quality route is tried first where it applies, and the plain route runs
// whenever that one gave no picture. A non-zero alphaMode selects PNG, but thumbnails and
// auto-saves are written as JPEG whatever it says.
bool SaveArtworkPreview(std::string& previewBase, const std::string& base, const std::string& displayName,
                        TProgressReporter* dialog, bool highQuality, uint8_t alphaMode, bool autoSave,
                        bool fromThumbnail) {
    if (dialog) dialog->ShowMessageSaving(displayName + " Preview");
    previewBase = PreviewFileBaseName(base);
    const bool png = alphaMode != 0;
    const fs::path file = previewBase + (png ? ".png" : ".jpg");
    TDim2D size = Paper ? Paper->PaintSimDimensons.GetPreviewDim() : TDim2D{512, 512};
    if (size.Width <= 0 || size.Height <= 0) size = {512, 512};
    TPixels32 picture;
    bool ok = false;
    if (highQuality && !autoSave && !fromThumbnail) {
        // Twice the size, halved by the converter.
        if (dialog) dialog->SetDetailText(N_("Saving snapshot..."));
        // A 512x512 preview is drawn at 1024x1024 here and scaled by 0.5 on its way to the file.
        // If the drawing fails, no converter is available or it returns non-zero, ok stays false
        // and the plain route below takes over.
        if (RenderPreviewPicture({size.Width * 2, size.Height * 2}, alphaMode, picture) &&
            ConverterAvailable()) {
            if (dialog) dialog->SetDetailText(N_("Resizing..."));
            ok = ConvertImageViaMagick(picture, previewBase, png ? ftPNG : ftJPG, 0.5f, dialog, png) == 0;
        }
        if (dialog) dialog->SetDetailText("");
    }
    if (!ok) {
        if (autoSave) {
            // Fits the longer side into 512 pixels and never enlarges. 2048x1024 gives k = 0.25
            // and so 512x256. The lower limit of 1 matters for very narrow pictures: at 4096x4, k
            // is 0.125 and the height would be cut from 0.5 to 0.
            const float k = std::min(1.0f, 512.0f / static_cast<float>(std::max(size.Width, size.Height)));
            size = {std::max(1, static_cast<int32_t>(size.Width * k)),
                    std::max(1, static_cast<int32_t>(size.Height * k))};
        }
        // Alpha is turned off for the two cases that are written as JPEG regardless, as that
        // format cannot hold it.
        if (RenderPreviewPicture(size, fromThumbnail || autoSave ? 0 : alphaMode, picture)) {
            if (fromThumbnail || autoSave)
                ok = SaveBitmap32AsJPEG(picture, previewBase + ".jpg", autoSave ? 50 : 95);
            else
                ok = png ? SaveBitmap32AsPNG(picture, file) : SaveBitmap32AsJPEG(picture, file, 95);
        }
    }
    std::error_code ec;
    const fs::path written = (fromThumbnail || autoSave) ? fs::path(previewBase + ".jpg") : file;
    if (!fs::exists(written, ec)) {
        Log("Unable creating preview file: " + written.string(), 1);
        return false;
    }
    // Only a hint in the log; the preview still counts as made. Auto-saves are left out because
    // their small pictures at quality 50 can well stay under 10240 bytes, and PNG files are not
    // judged by this limit.
    if (!autoSave && !png && fs::file_size(written, ec) < 10240)
        Log("Warning: preview file size too small (< 10kb).");
    return true;
}

namespace {

// Copies the package folder as <base>: into a sibling first, then swapped in; the old folder goes only
// after the new one is in place. A link to a folder stays a link: the folder it leads to is replaced.
void ReplaceFolder(const fs::path& package, const fs::path& given) {
    const fs::path target = ResolveLinkTarget(given);
    // A bare relative name has an empty parent path, so the current folder is used instead.
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The copy is made in the target's own parent folder so that the later step is a rename within
    // one directory, not a second copy. The slow part, which can run out of space, is thus over
    // before the existing folder is touched.
    std::string tmpl = (parent / (target.filename().string() + ".partXXXXXX")).string();
    if (CreateRecordedFolder(tmpl) != 0) {
        const int err = errno;
        throw EWriteError("Cannot create a folder beside " + target.string(), err, target);
    }
    const fs::path fresh(tmpl);
    std::error_code ec;
    fs::copy(package, fresh, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        DeleteFolder(fresh);
        throw EWriteError("Cannot copy the package to " + target.string() + ": " + ec.message(), ec.value(),
                          target);
    }
    // Stays empty when nothing exists at the target. The steps below use that to tell whether
    // there is a previous folder to put back or to delete.
    fs::path old;
    if (fs::exists(target, ec)) {
        // The process id keeps the name apart from that of another running process: "Sky" becomes
        // "Sky.old123" in process 123. A leftover of the same name is deleted first, since a
        // non-empty folder there would make the rename fail.
        old = fs::path(target.string() + ".old" + std::to_string(::getpid()));
        DeleteFolder(old);
        fs::rename(target, old, ec);
        if (ec) {
            DeleteFolder(fresh);
            throw EWriteError("Cannot replace " + target.string() + ": " + ec.message(), ec.value(), target);
        }
    }
    fs::rename(fresh, target, ec);
    if (ec) {
        // The previous folder goes back to its old name before the error is raised, so a failed
        // swap leaves the target as it was.
        if (!old.empty()) fs::rename(old, target);
        DeleteFolder(fresh);
        throw EFileError("Cannot replace " + target.string() + ": " + ec.message());
    }
    RecordCommitted(fresh);
    if (!old.empty()) DeleteFolder(old);
}

// An auto-save is a recovery copy: it never names the artwork nor marks it saved.
void MarkSaved(const std::string& archivePath, bool autoSave) {
    if (autoSave) return;
    CurrentArtworkFile.SetFilenameWithFullPath(archivePath);
    CurrentArtworkFile.FileStatus = fsSaved;
}

} // namespace

namespace {

// Puts the staged preview beside the artwork once the artwork is in place (a failure is logged only:
// the preview never fails a save).
void PlacePreview(const fs::path& stagedBase, const std::string& base) {
    for (const char* ext : {".jpg", ".png"}) {
        const fs::path staged = PreviewFileBaseName(stagedBase.string()) + ext;
        std::error_code ec;
        if (!fs::is_regular_file(staged, ec)) continue;
        std::string error;
        const auto bytes = ReadFileBytes(staged, &error);
        if (!bytes || !WriteFileAtomically(PreviewFileBaseName(base) + ext, *bytes, &error)) {
            Log("Trouble saving preview file: " + error, 1);
            FileIOManager.LastPreviewError = error;
        }
    }
}

// Reports that a named step of the save has been reached, if a listener is set in OnSaveStage.
void Stage(const char* what) {
    if (OnSaveStage) OnSaveStage(what);
}

// The end of a pack on the zip thread, on the main thread: the preview goes beside the new artwork,
// the staging folder goes, and the artwork is marked saved only when its file is complete.
TZipManager::TZipEndEvent SaveEnd(const fs::path& archivePath, std::shared_ptr<TSaveStaging> staging,
                                  const fs::path& stagedBase, const std::string& base, bool autoSave) {
    // Everything is captured by value because the event can run after SaveArtworkToFile has
    // returned. The shared staging pointer keeps the staging object alive until then.
    return [archivePath, staging, stagedBase, base, autoSave](bool packed, const std::string& why) {
        // The size check runs only for a pack that reported success, and a file that fails it
        // counts as a failed save.
        const bool ok = packed && CheckSavedFileSize(archivePath);
        if (ok) {
            Stage("committed");
            PlacePreview(stagedBase, base);
            MarkSaved(archivePath.string(), autoSave);
        }
        staging->Release();
        // A pack that claimed success but left a wrong file size has no system error of its own,
        // so EIO stands for it. Otherwise the number the zip manager recorded is kept.
        if (!ok) NoteSaveFailureErrno(packed ? EIO : ZipManager.LastPackErrno);
        if (ArtworkFileHost.OnSaveThreadTerminate)
            ArtworkFileHost.OnSaveThreadTerminate(
                ok, ok ? std::string() : (why.empty() ? WriteFailureText(EIO, archivePath) : why));
    };
}

// The type a texture is read back in for its texture file.
TTexelType ReadBackType(const TGLTexture& t) {
    return TextureImageForceFloat ? ttFloat : TexelTypeOf(t.Format());
}

// The package as it is now, and the pack of it started on the zip thread: the layers' textures are
// read back in place between frames (the zip manager's producer, stepped by a timer of its own) and
// packed as they arrive. The artwork information comes from the staging folder's files.
void StartSnapshotPack(TPaper& paper, const fs::path& package, const std::string& archive,
                       const fs::path& stagedBase, const std::string& base, std::shared_ptr<TSaveStaging> staging) {
    TGLContext* ctx = FileIOManager.GetRenderingContext();
    if (!ctx && TexOp) ctx = TexOp->RenderingContext();
    auto snapshot = std::make_shared<TArtworkSnapshot>(ctx);
    for (const char* info : {"ArtworkInfo.ini", "ArtworkInfoUTF8.ini"}) {
        std::string error;
        auto bytes = ReadFileBytes(package / info, &error);
        if (!bytes) throw EFileError(std::string("Cannot read ") + info + ": " + error);
        // The contents are held in memory from here on, so the pack takes these two files from the
        // snapshot rather than from disk.
        snapshot->AddFile(info, std::move(*bytes));
    }
    // The preview first: its picture is drawn before the encoding is queued.
    if (FileIOManager.FlagSavePreviewFile) {
        // As an auto-save's preview always is: fitted into 512 pixels, a JPEG of quality 50.
        TDim2D size = paper.PaintSimDimensons.GetPreviewDim();
        if (size.Width <= 0 || size.Height <= 0) size = {512, 512};
        const float k = std::min(1.0f, 512.0f / static_cast<float>(std::max(size.Width, size.Height)));
        size = {std::max(1, static_cast<int32_t>(size.Width * k)), std::max(1, static_cast<int32_t>(size.Height * k))};
        auto picture = std::make_unique<TGLTexture>();
        picture->SetFormat(tfRGBA);
        picture->SetBlankSize(size.Width, size.Height);
        const bool rendered =
            ArtworkFileHost.RenderPreviewToTexture
                ? ArtworkFileHost.RenderPreviewToTexture(size, *picture)
                : ScreenCaching && ScreenCaching->RenderToTexture(size.Width, size.Height, picture.get(), false,
                                                                  false, false);
        if (rendered) {
            snapshot->AddPreview(std::move(picture), PreviewFileBaseName(stagedBase.string()) + ".jpg", 50);
        } else {
            Log("Trouble saving preview file: " + base);
            FileIOManager.LastPreviewError = "the preview picture could not be made";
        }
    }
    Stage("preview picture");
    TLayerManager& lm = *paper.LayerManager;
    TCustomPaintLayer* active = lm.ActiveLayer();
    if (!active) throw ELumiwash("No active layer to save");
    // Encodes into the layer's own textures only; the live simulation textures stay as they are.
    // The encoding is drawn on the GPU; the layers' textures are read in the steps once it is done
    // (what writes a layer's own textures unannounced meanwhile fails this save).
    lm.AssignInactiveBufferFromActiveLayer();
    Stage("encoding");
    auto addLayer = [&snapshot, &paper](int32_t index, TCustomPaintLayer& layer, bool later) {
        const fs::path folder = TCustomPaintLayer::GetFolderName(index);
        for (int k = 0; k < layer.MatLib.Count(); ++k) {
            TGLLibMaterial& m = layer.MatLib[k];
            if (IsSkippedTexture(m.Name())) continue;
            const fs::path rel = folder / (m.Name() + ".raw");
            if (!later) {
                snapshot->AddTexture(rel, m.Texture, ReadBackType(m.Texture));
                continue;
            }
            // The texture is looked up again by layer index and material name when its turn comes,
            // instead of keeping a pointer to it. Layers can be removed while painting goes on,
            // and a stored pointer could then dangle; a missing layer or material yields null
            // instead.
            TPaper* p = &paper;
            snapshot->AddTextureLater(
                rel,
                [p, index, name = m.Name()]() -> TGLTexture* {
                    if (!p->LayerManager || index >= p->LayerManager->Count()) return nullptr;
                    TGLLibMaterial* found = p->LayerManager->Layer(index).MatLib.Find(name);
                    return found ? &found->Texture : nullptr;
                },
                ReadBackType(m.Texture));
        }
    };
    addLayer(lm.ActiveLayerIndex(), *active, true);
    // The active layer was added just above and is passed over here. Of the others only those
    // marked ltInactive are taken, the same choice as in the direct route of SaveArtworkToFile, so
    // both routes save the same layers.
    for (int32_t i = 0; i < lm.Count(); ++i)
        if (i != lm.ActiveLayerIndex() && lm.Layer(i).Activity() == ltInactive) addLayer(i, lm.Layer(i), true);
    if (TGLTexture* t = ArtworkFileHost.UnderlayTexture ? ArtworkFileHost.UnderlayTexture() : nullptr)
        snapshot->AddTexture("Underlay.raw", *t, ReadBackType(*t));
    if (TGLTexture* t = ArtworkFileHost.OverlayTexture ? ArtworkFileHost.OverlayTexture() : nullptr)
        snapshot->AddTexture("Overlay.raw", *t, ReadBackType(*t));
    Stage("textures");
    snapshot->Seal();
    Stage("snapshot");

    auto feed = std::make_shared<TPackFeed>();
    // A change of layer, an undo or a layer operation before the layers' textures are all read: the
    // rows still unread are read first.
    BeforeLayerTexturesChange = [s = std::weak_ptr<TArtworkSnapshot>(snapshot), f = std::weak_ptr<TPackFeed>(feed)] {
        const auto snap = s.lock();
        const auto fd = f.lock();
        if (snap && fd) snap->ReadPendingNow(*fd);
    };
    std::shared_ptr<TTimer> timer(Clock().CreateTimer());
    // Kept off until the pack has been accepted, so that no step runs for a producer the zip
    // manager does not have yet.
    timer->SetEnabled(false);
    // Step and Drain use this plain pointer and do not own the timer. After this function returns,
    // the copy held by Abandon is what keeps it alive, so Abandon must go on capturing the shared
    // pointer.
    TTimer* pump = timer.get();
    TPackProducer producer;
    // Each tick may read for at most the given time slice, so frames can go on between ticks. The
    // timer switches itself off once the snapshot has finished.
    producer.Step = [snapshot, feed, pump] {
        snapshot->Step(*feed, std::chrono::milliseconds(TArtworkSnapshot::StepMs));
        if (snapshot->Finished()) pump->SetEnabled(false);
    };
    // Reads everything still outstanding in one go. The timer is stopped first, as there is
    // nothing left for later ticks to do.
    producer.Drain = [snapshot, feed, pump] {
        pump->SetEnabled(false);
        snapshot->Drain(*feed);
    };
    producer.Abandon = [snapshot, timer] {
        timer->SetEnabled(false);
        snapshot->Drop();
    };
    // The callback goes through the zip manager and captures nothing. Capturing the shared timer
    // here would make it own itself and never be freed.
    timer->OnTimer = [](TTimer&) { ZipManager.StepProducer(); };
    timer->SetInterval(kSnapshotStepIntervalMs);
    ZipManager.DialogProgress = nullptr;
    ZipManager.OnAutoSaveThreadProgress = ArtworkFileHost.OnSaveCompressThreadProgress;
    if (!ZipManager.CreateThreadForStreamedPack(archive, FileIOManager.DoFinalPackCompress, feed,
                                                snapshot->EntryCount(), std::move(producer),
                                                SaveEnd(archive, std::move(staging), stagedBase, base, true)))
        throw EFileError("Another pack is running");
    timer->SetEnabled(true);
}

} // namespace

// Saves in one of three ways after staging the preview and information files: an auto-save
// streamed from a snapshot, a plain folder swapped into place, or an archive packed from the
// staging folder. With a threaded pack, true means only that the pack was started; its outcome
// comes later through OnSaveThreadTerminate. Exceptions raised inside are turned into false and a
// text in LastErrorMsg.
bool SaveArtworkToFile(const std::string& fileName, TPaper& paper, bool showTextureMessages, bool hqPreview,
                       uint8_t previewAlphaMode, bool autoSave, bool saveAsFolder, bool previewFromThumbnail,
                       uint8_t progressToHint) {
    // Refusals return before the busy flag is set or any hook is called, so the operation already
    // running is not disturbed.
    if (FileIOManager.IsBusy() || ZipManager.ZipThreadIsRunning()) {
        FileIOManager.LastErrorMsg = "Another file operation is running";
        return false;
    }
    if (!paper.LayerManager || !paper.LayerManager->Initialized()) {
        FileIOManager.LastErrorMsg = "The paper is not initialised";
        return false;
    }
    const auto t0 = std::chrono::steady_clock::now();
    FileIOManager.SetIsBusy(true);
    FileIOManager.IsSavingArtwork = true;
    FileIOManager.LastErrorMsg.clear();
    FileIOManager.LastPreviewError.clear();
    NoteSaveFailureErrno(0);
    TSwitchScope switches;
    if (ArtworkFileHost.SaveBigReference) ArtworkFileHost.SaveBigReference();
    TextureImageForceFloat = false;
    paper.ArtworkInfo.DataFormat = 1;

    // For "/art/Sky.qaw", base is "/art/Sky", name is "Sky" and archive is "/art/Sky.qaw". Saving
    // as a folder uses base itself as the target.
    const std::string base = ArtworkPathSansExt(fileName);
    const std::string name = ArtworkDisplayName(base);
    const std::string archive = base + ".qaw";
    const fs::path target = saveAsFolder ? fs::path(base) : fs::path(archive);
    TProgressReporter* dialog = FileIOManager.DialogProgress;
    if (FileIOManager.OnBeforeSaveArtwork) FileIOManager.OnBeforeSaveArtwork();
    if (dialog) {
        dialog->ResetSteps();
        // Clears an abort left from an earlier operation, which would otherwise count against this
        // save.
        dialog->SetUserAbort(false);
        dialog->ShowMessage(autoSave ? N_("Auto save") : FormatTr(_("Artwork Saving: %s"), {name + ".qaw"}));
    }
    if ((autoSave || progressToHint == 1) && ArtworkFileHost.SetCaptionMessage)
        ArtworkFileHost.SetCaptionMessage(_("Auto Artwork Saving"));

    bool result = false;
    bool threaded = false;
    std::shared_ptr<TSaveStaging> staging;
    try {
        // The target's folder takes a new file (checked here, before any work: a read-only or
        // missing folder, or a name too long, is told at once).
        if (!saveAsFolder) TAtomicFile probe(archive);
        staging = std::make_shared<TSaveStaging>(target);
        const fs::path package = staging->Package();
        Log("CreateDir: " + package.string());
        Stage("staging");
        // The preview is made now (the painting as it shows) but goes beside the artwork only after
        // the artwork is in place.
        const fs::path stagedBase = staging->Root() / name;
        const bool exchange = ArtworkFileHost.UseExchangeFormat && ArtworkFileHost.UseExchangeFormat();
        // An auto-save lets the painting go on: the textures are copied at this moment and packed
        // while the frames go on (the user's own save writes the package here and now). Its preview
        // is read back in the same steps.
        const bool streamed = autoSave && !saveAsFolder && !exchange && ZipManager.UseThread &&
                              !FileIOManager.DoIndividualCompress && CurrentArtworkFile.FileVersionToSave(false) > 15;
        if (FileIOManager.FlagSavePreviewFile && !streamed) {
            std::string previewBase;
            // A failed preview is tried a second time with the same settings. If that fails too,
            // it is only logged and noted in LastPreviewError, and the artwork is saved without
            // it.
            if (!SaveArtworkPreview(previewBase, stagedBase.string(), name, dialog, hqPreview,
                                    previewAlphaMode, autoSave, previewFromThumbnail) &&
                !SaveArtworkPreview(previewBase, stagedBase.string(), name, dialog, hqPreview,
                                    previewAlphaMode, autoSave, previewFromThumbnail)) {
                Log("Trouble saving preview file: " + base);
                FileIOManager.LastPreviewError = "the preview picture could not be made";
            }
        }
        Stage("preview");

        std::string err;
        // Cleared so that the number put into the exception below does not stem from some earlier,
        // unrelated call.
        errno = 0;
        if (!paper.SaveInfoToINIFile(package / "ArtworkInfo.ini", 11, &err))
            throw EWriteError("Cannot write ArtworkInfo.ini: " + err, errno, package / "ArtworkInfo.ini");
        const int32_t version = CurrentArtworkFile.FileVersionToSave(true);
        if (!paper.SaveInfoToINIFile(package / "ArtworkInfoUTF8.ini", version, &err))
            throw EWriteError("Cannot write ArtworkInfoUTF8.ini: " + err, errno,
                              package / "ArtworkInfoUTF8.ini");
        // Versions above 15 use strips: 15 leaves the mode off, 16 turns it on. It has to be set
        // before any texture is written, and the switch scope above restores the old value at the
        // end.
        TextureImageStripsMode = version > 15;
        Stage("information");

        if (streamed && TextureImageStripsMode) {
            ZipManager.SavedFileRecord.SavedFilename = archive;
            StartSnapshotPack(paper, package, archive, stagedBase, base, staging);
            threaded = true;
            result = true;
        } else {
            const auto tTex = std::chrono::steady_clock::now();
            TLayerManager& lm = *paper.LayerManager;
            bool ok = SaveActiveLayerTextures(package, paper, dialog, showTextureMessages);
            Stage("active layer");
            // The loop stops at the first layer that reports false, and the line after it turns
            // that into an abort.
            for (int32_t i = 0; ok && i < lm.Count(); ++i)
                if (i != lm.ActiveLayerIndex() && lm.Layer(i).Activity() == ltInactive) {
                    ok = SaveLayerTextures(package, i, lm.Layer(i), dialog, showTextureMessages);
                    Stage("layer");
                }
            if (!ok) throw EUserAbort();
            if (TGLTexture* t = ArtworkFileHost.UnderlayTexture ? ArtworkFileHost.UnderlayTexture() : nullptr) {
                if (dialog) dialog->SetDetailText(N_("Saving Underlay..."));
                SaveExtraImageTexture(*t, "Underlay", package, dialog);
            }
            if (TGLTexture* t = ArtworkFileHost.OverlayTexture ? ArtworkFileHost.OverlayTexture() : nullptr) {
                if (dialog) dialog->SetDetailText(N_("Saving Overlay..."));
                SaveExtraImageTexture(*t, "Overlay", package, dialog);
            }
            // Runs once all textures are written and before the target is touched. It returns
            // nothing, so only an exception can stop the save here, and the previous artwork then
            // stays in place.
            CheckWrittenPackage(package, paper);
            Stage("package");
            char text[64];
            std::snprintf(text, sizeof text, "Saving textures: %lld ms", MsSince(tTex));
            Log(text);
            const auto tPack = std::chrono::steady_clock::now();
            if (dialog) {
                dialog->SetDetailText("");
                dialog->ShowMessage(FormatTr(_("Packing [%s]..."), {name}));
            }
            ZipManager.SavedFileRecord.SavedFilename = archive;
            if (saveAsFolder) {
                ReplaceFolder(package, base);
                Stage("committed");
                PlacePreview(stagedBase, base);
                staging->Release();
                result = true;
                MarkSaved(base, autoSave);
                if (ArtworkFileHost.OnSaveThreadTerminate) ArtworkFileHost.OnSaveThreadTerminate(true, "");
            } else {
                // The exchange format is packed on the calling thread even when threads are
                // enabled.
                threaded = ZipManager.UseThread && !exchange;
                const fs::path archivePath = archive;
                const auto finish = SaveEnd(archivePath, staging, stagedBase, base, autoSave);
                // The end event is handed over only for a threaded pack. Otherwise an empty one is
                // passed, and the same closing steps are done further down after the call returns.
                result = ZipManager.PackFolder(package, archive, FileIOManager.DoFinalPackCompress, exchange,
                                               dialog, ArtworkFileHost.OnSaveCompressThreadProgress,
                                               threaded ? TZipManager::TZipEndEvent(finish)
                                                        : TZipManager::TZipEndEvent());
                if (!result) {
                    // No thread holds the staging folder after a failed start, so the flag is
                    // reset and the release at the end of this function applies.
                    threaded = false;
                    if (ZipManager.LastPackErrno)
                        throw EWriteError("Packing failed: " + ZipManager.LastPackError, ZipManager.LastPackErrno,
                                          archive);
                    throw EFileError("Packing failed: " + ZipManager.LastPackError);
                }
                if (!threaded) {
                    result = CheckSavedFileSize(archive);
                    if (!result) throw EFileError("Saved file " + archive + " has invalid file size.");
                    Stage("committed");
                    PlacePreview(stagedBase, base);
                    staging->Release();
                    MarkSaved(archive, autoSave);
                    if (ArtworkFileHost.OnSaveThreadTerminate) ArtworkFileHost.OnSaveThreadTerminate(true, "");
                }
            }
            std::snprintf(text, sizeof text, "Packing: %4lld ms", MsSince(tPack));
            Log(text);
        }
    } catch (const EUserAbort&) {
        result = false;
        threaded = false;
        FileIOManager.LastErrorMsg = "Aborted by the user";
    } catch (const std::exception& e) {
        result = false;
        threaded = false;
        FileIOManager.LastErrorMsg = SaveFailureText(e, target);
        // Only write errors carry a system error number. Any other exception records 0.
        const auto* w = dynamic_cast<const EWriteError*>(&e);
        NoteSaveFailureErrno(w ? w->Errno : 0);
        Log(std::string("Saving failed: ") + e.what(), 1);
    }
    // Finishing: the staging folder goes unless the zip thread still packs it (its end does it then).
    if (staging && !threaded) staging->Release();
    if (ArtworkFileHost.SetCaptionMessage) ArtworkFileHost.SetCaptionMessage("");
    // The busy flag goes down even while the zip thread is still packing. A new save is then held
    // off by the ZipThreadIsRunning test at the top.
    FileIOManager.SetIsBusy(false);
    FileIOManager.IsSavingArtwork = false;
    if (FileIOManager.OnAfterSaveArtwork) FileIOManager.OnAfterSaveArtwork();
    char text[64];
    std::snprintf(text, sizeof text, "Total Saving Time: %lld ms", MsSince(t0));
    // For a threaded pack this covers only the time until the pack was started, not the packing
    // itself.
    Log(text, 2);
    return result;
}

// Plain save with fixed choices: no texture messages, standard preview quality and a JPEG preview,
// as the alpha mode is 0. Since it is not an auto-save, it never takes the streamed route, and it
// does mark the artwork as saved on success.
bool SaveArtwork(const fs::path& path, TPaper& paper, bool asFolder) {
    return SaveArtworkToFile(fs::absolute(path).string(), paper, false, false, 0, false, asFolder, false, 0);
}

} // namespace lw
