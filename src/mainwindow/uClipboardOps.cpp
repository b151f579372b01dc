/*
 * Moves pictures between the system clipboard and the painting. A copy asks what is wanted, then
 * either opens the export dialog or flattens the settled paint, prepares it in a pong map, reads
 * it back, turns its rows over and gives it to the Snapshotter's clipboard hook. A paste tries a
 * picture first and text second; text may be a file path or a hex colour. A pasted picture ends in
 * the overlay, the underlay or the settled paint, and a successful import then refreshes the
 * caches, the save prompt and the undo buttons.
 */
#include "uClipboardOps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "uAlphaModeMan.h"
#include "uArtworkOps.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uExtraImage.h"
#include "GLMatLibPingPong.h"
#include "uImageCodecs.h"
#include "uImageImporter.h"
#include "uMainWindow.h"
#include "uOverlayPlanes.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimLayers.h"
#include "uSnapshotter.h"
#include "uTextureImages.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uUsageLog.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kGreen = 2;
// Pasted text longer than this is no path and no colour.
constexpr size_t kMaxPasteText = 4096;
// 3840 x 3840: above this a failed copy hints that the picture was too large.
constexpr int64_t kLargeCopyPixels = 14745600;

// Without a console the line is dropped, so callers need no check of their own.
void Log(const std::string& text, uint32_t color = 0) {
    if (Console) Console->Display(text, color);
}

// Text of blanks alone gives an empty string. Otherwise both searches succeed: " A1B2C3\r\n" has b
// = 1 and e = 6, so 6 characters are kept.
std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The dialog pause while a box is up.
struct TDialogPause {
    TMainWindow& W;
    bool Was;
    // Was takes the state before the pause is set, so a box opened inside another pause puts back
    // true, not false.
    explicit TDialogPause(TMainWindow& w) : W(w), Was(w.PauseForDialogInteraction()) {
        W.SetPauseForDialogInteraction(true);
    }
    ~TDialogPause() { W.SetPauseForDialogInteraction(Was); }
};

// The paper's textures keep the paper's bottom row first; pictures (the clipboard's) keep their top
// row first.
void FlipRows(TPixels32& p) {
    // The two rows walk towards each other: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2
    // stays. A height of 0 or 1 swaps nothing. The offsets are widened before the multiplication
    // so that a large picture doesn't overflow 32 bits.
    for (int32_t y = 0, z = p.Height - 1; y < z; ++y, --z)
        std::swap_ranges(p.Pixels.begin() + static_cast<ptrdiff_t>(y) * p.Width,
                         p.Pixels.begin() + static_cast<ptrdiff_t>(y + 1) * p.Width,
                         p.Pixels.begin() + static_cast<ptrdiff_t>(z) * p.Width);
}

} // namespace

// Skipping the box returns 0, which ActionCopy handles like crArtwork.
int AskCopyChoice(bool skip, const std::string& content) {
    if (skip) return 0;
    TTaskRequest r;
    r.Title = "Lumiwash";
    r.Instruction = _("Copy to clipboard");
    r.Content = content;
    r.Icon = TMsgKind::mkConfirmation;
    r.Buttons = {{_("Settled Paint"), crSettledPaint},
                 {_("Artwork"), crArtwork},
                 {_("Show Export Options"), crShowExportOptions},
                 {_("Cancel"), crCancel}};
    r.AllowCancel = true;
    return Prompter().TaskBox(r).Result;
}

// Exactly six digits, capitals only and no leading "#": "FF8800" passes, "ff8800" and "#FF8800"
// don't. Blanks count as characters, so callers trim first.
bool IsHexColorText(const std::string& text) {
    if (text.size() != 6) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string ClipboardCopyErrorText(TDim2D outputDim, const std::string& message) {
    std::string text = _("Unable to Copy to clipboard: %s");
    // Only the first "%s" is replaced. A translation that lacks it is shown without the message.
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, message);
    // Widened to 64 bits before multiplying. 3840 x 3840 is exactly the bound and gets no hint;
    // 3841 x 3840 does.
    if (int64_t(outputDim.Width) * outputDim.Height > kLargeCopyPixels)
        text += std::string("\r\r") + _("Possibly image was too large to handle.");
    return text;
}

// The setting is an index into the table, where 3 means 4096 and the -1 at index 0 means no limit.
// An index outside the table falls back to 2048.
int32_t ImportDimLimit(const TSettingsModel& settings) {
    static const int32_t limits[] = {-1, 1024, 2048, 4096, 6144, 8192, 12288};
    const int32_t i = settings.Index(TSettingsCtl::ComboBox_Import_DimLimit);
    return i >= 0 && i < 7 ? limits[i] : 2048;
}

TDim2D ImportPictureDim(TDim2D dim, int32_t limit) {
    TDim2D d = dim;
    // One side over the limit is enough to shrink, but both must be under 128 to enlarge: at a
    // limit of 1024, 3000 x 500 is shrunk, 64 x 64 is enlarged and 100 x 200 stays as it is.
    if (limit != -1 && (d.Width > limit || d.Height > limit))
        d = d.ScaleToMax(limit, limit);
    else if (d.Width < 128 && d.Height < 128)
        d = d.ScaleToMax(128, 128);
    // Keeps at least one pixel a side, should scaling a very thin picture round its short side
    // down to zero.
    d.Width = std::max(d.Width, 1);
    d.Height = std::max(d.Height, 1);
    return d;
}

int32_t MaxPastePictureSide() {
    return MaxImageSide();
}

bool CopyTexToClipboard(TGLTexture& tex) {
    const auto t0 = std::chrono::steady_clock::now();
    struct TLogTime {
        TGLTexture& Tex;
        std::chrono::steady_clock::time_point T0;
        // Logs from the destructor so that every way out is timed, failures included. It holds the
        // texture by reference, which must outlive this call.
        ~TLogTime() {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
            char line[96];
            std::snprintf(line, sizeof line, "CopyTexToClipboard() (%d x %d) %.0f ms", Tex.Width(), Tex.Height(), ms);
            Log(line, kGreen);
        }
    } logTime{tex, t0};
    TPixels32 picture;
    if (!SaveTextureToBitmap(tex, picture, true) || picture.Width <= 0 || picture.Height <= 0) return false;
    // The read-back has the bottom row first, while the clipboard hook expects the top row first.
    FlipRows(picture);
    if (!Snapshotter.OnSetClipboard) return false;
    Snapshotter.OnSetClipboard(picture, true, Snapshotter.IncludePNGOnCopy);
    return true;
}

// ---- TClipboardOps

TClipboardOps::TClipboardOps(TMainWindow& window, TModPaintSim& sim, TArtworkOps& artworkOps, TOverlayPlanes& planes)
    : FWindow(window), FSim(sim), FArtworkOps(artworkOps), FPlanes(planes) {}

void TClipboardOps::ActionCopy() {
    if (Host.CopyEnabled && !Host.CopyEnabled()) return;
    // Off while it runs; on again and the flag down however it ends.
    struct TEnd {
        // Built before copying is switched off, so each later return or exception switches it on
        // again.
        TClipboardOps& O;
        ~TEnd() {
            O.IsCopyingToClipBoard = false;
            if (O.Host.SetCopyEnabled) O.Host.SetCopyEnabled(true);
        }
    } end{*this};
    if (Host.SetCopyEnabled) Host.SetCopyEnabled(false);
    int result = 0;
    {
        // The pause covers the question only: it ends with this block, before an export dialog
        // opens or the copy starts.
        TDialogPause pause(FWindow);
        result = AskCopyChoice(!FSim.Settings.Bool(TSettingsCtl::CheckBox_Show_Copy_Dialog), "");
    }
    Log("LResult " + std::to_string(result));
    IsCopyingToClipBoard = true;
    switch (result) {
    // 0 comes from a skipped box and takes the same path as the artwork choice.
    case 0:
    case crArtwork:
        if (Host.ShowSnapshotExportDialog) Host.ShowSnapshotExportDialog(false);
        break;
    case crShowExportOptions:
        if (Host.ShowSnapshotExportDialog) Host.ShowSnapshotExportDialog(true);
        break;
    case crSettledPaint: {
        const TDim2D d = Paper ? Paper->PaintSimDimensons.GetDryMaskDim() : TDim2D{};
        char text[96];
        std::snprintf(text, sizeof text, " (%d x %d %s)...", d.Width, d.Height, _("pixels"));
        FWindow.DisplayHint(std::string(_("Copying image to Clipboard")) + text);
        // Premultiplied artwork needs the inverse alpha step on its way out. Failures arrive here
        // as false, since the callee catches standard exceptions itself.
        if (CopySettledPaintToClipboard(AlphaModeMan.GetAlphaMode() == laPreMultipliedRGBA))
            FWindow.DisplayHintDone(_("Image copied to clipboard"));
        else
            FWindow.DisplayHint(_("Failed to copy image to clipboard"));
        break;
    }
    default: // "Cancel", or the box closed
        break;
    }
}

bool TClipboardOps::CopySettledPaintToClipboard(bool inverseAlpha) {
    try {
        TImageImporter* importer = FSim.ImageImporter();
        if (!importer || !TexOp || !Paper || !Paper->LayerManager->Initialized())
            throw ELumiwash(_("The painting is not ready."));
        // Must come before the dry paint set is read, so that the copy sees the flattened paint.
        importer->FlattenSettledPaint();
        TGLMatLibPingPong* set = Paper->LayerManager->ActiveMLPPSet().DryPaint;
        if (!set) throw ELumiwash(_("The active layer has no settled paint."));
        const int k = set->IndexOf("DryPaintMap");
        // The pong map is only borrowed: the ping map goes back over it however the copy ends.
        struct TRestore {
            TGLMatLibPingPong& Set;
            int K;
            ~TRestore() {
                // An exception leaving a destructor would end the program, so a failed restore is
                // swallowed.
                try {
                    Set.CopyPingToPong(K);
                } catch (...) {
                }
            }
        } restore{*set, k};
        // Both branches leave the picture in the pong map, the one that is read back below. The
        // ping map is the source and stays the painting's own copy.
        if (inverseAlpha)
            TexOp->MultiplyAlpha(*set->PingTex(k), *set->PongTex(k), maInverveMultiplyAlpha);
        else
            set->CopyPingToPong(k);
        // The return value is worked out before restore runs, so the read-back is finished when
        // the pong map is overwritten.
        return CopyTexToClipboard(*set->PongTex(k));
    } catch (const std::exception& e) {
        std::string text = _("Error copying settled paint to clipboard: %s");
        if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, e.what());
        TUsageLog::ErrorMessage(text, "", true);
        return false;
    }
}

// Answers whether ActionPaste would find something to do, using the same tests on size, trimming,
// path and colour; a change to one belongs in the other. The length limit applies to the raw text,
// blanks included.
bool Pasteable(const TClipboard& clipboard) {
    if (clipboard.HasImage()) return true;
    if (!clipboard.HasText()) return false;
    const std::string raw = clipboard.Text();
    if (raw.empty() || raw.size() > kMaxPasteText) return false;
    const std::string text = Trimmed(raw);
    if (text.empty()) return false;
    std::error_code ec;
    // With an error code, exists returns false for a path that can't be examined instead of
    // throwing.
    return fs::exists(fs::path(text), ec) || ArtworkFileExists(text) || IsHexColorText(text);
}

void TClipboardOps::ActionPaste() {
    if (!Clipboard) return;
    // A picture wins over text. If reading it fails, the error is shown and the text isn't tried.
    if (Clipboard->HasImage()) {
        TPixels32 picture;
        std::string error;
        if (!Clipboard->Image(picture, error)) {
            ShowErrorBox("Lumiwash", std::string(_("Error importing image : ")) + error);
            return;
        }
        PastePicture(picture);
        return;
    }
    if (!Clipboard->HasText()) return;
    const std::string raw = Clipboard->Text();
    if (raw.empty() || raw.size() > kMaxPasteText) return;
    const std::string text = Trimmed(raw);
    if (text.empty()) return;
    std::error_code ec;
    // Files come before colours: if a file named "ABCDEF" exists in the current directory, that
    // text loads the file and is not taken as a colour.
    if (fs::exists(fs::path(text), ec) || ArtworkFileExists(text)) {
        FArtworkOps.LoadGeneralFile(text);
        return;
    }
    if (IsHexColorText(text)) FArtworkOps.InputHexColor(text);
}

bool TClipboardOps::PastePicture(const TPixels32& picture) {
    // The pixel count must match the dimensions, because later steps index the rows by width and
    // height.
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Pixels.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height)) {
        ShowErrorBox("Lumiwash", _("The picture on the clipboard is empty."));
        return false;
    }
    // Checked on the picture as it arrives, before the import limit could shrink it.
    const int32_t maxSide = MaxPastePictureSide();
    if (picture.Width > maxSide || picture.Height > maxSide) {
        char text[256];
        std::snprintf(text, sizeof text,
                      _("The picture on the clipboard is too large (%d x %d pixels): the graphics card takes at most %d pixels a side."),
                      picture.Width, picture.Height, maxSide);
        ShowErrorBox("Lumiwash", text);
        return false;
    }
    TSettingsModel& s = FSim.Settings;
    // The clamp keeps a stray stored number in range before the cast: -1 becomes 0 and 7 becomes
    // 2.
    auto destination = static_cast<TImportDestination>(std::clamp(s.Int(TSettingsCtl::DefaultDestination), 0, 2));
    bool expand = s.Bool(TSettingsCtl::CheckBox_ExpandForSettledPaintImport);
    if (s.Bool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog) && Host.AskImportOptions) {
        TDialogPause pause(FWindow);
        const bool underlayUI = Host.UnderlayUIEnabled ? Host.UnderlayUIEnabled() : true;
        // Cancelling returns before the two settings are stored, so the earlier choices remain.
        // Without the dialog those stored choices are used directly.
        if (!Host.AskImportOptions(picture, underlayUI, destination, expand)) return false;
        s.SetInt(TSettingsCtl::DefaultDestination, static_cast<int32_t>(destination));
        s.SetBool(TSettingsCtl::CheckBox_ExpandForSettledPaintImport, expand);
    }
    switch (destination) {
    case idOverlay:
        return Overlay && PasteIntoExtraImage(*Overlay, uaOverlayOnly, picture);
    case idBackground:
        return Underlay && PasteIntoExtraImage(*Underlay, uaUnderlayOnly, picture);
    case idSettledPaint:
        return DoImportImageFromClipboard(picture, expand);
    }
    return false;
}

// Takes the picture by value because it may be resized in place; the caller's pixels stay
// untouched.
bool TClipboardOps::PasteIntoExtraImage(TExtraImage& image, TUndoAction action, TPixels32 picture) {
    if (!image.Initialized() || !image.Texture) {
        ShowErrorBox("Lumiwash", _("The picture cannot be shown: the painting is not ready."));
        return false;
    }
    // The size limit of the import; tiny pictures are enlarged to 128 pixels a side.
    const TDim2D d = ImportPictureDim({picture.Width, picture.Height}, ImportDimLimit(FSim.Settings));
    if (d.Width != picture.Width || d.Height != picture.Height) {
        char line[64];
        std::snprintf(line, sizeof line, "UIRefImage Resize %d x %d", d.Width, d.Height);
        Log(line);
        ResizeBitmap32(picture, d.Width, d.Height);
    }
    // The undo step is taken before the image is replaced. The result is remembered so that a
    // failed load cancels only a step made here, not an earlier one.
    const bool saved =
        UndoManager && UndoManager->SaveToUndo(true, MakeUndoOperation(action, TMyRect{}, true, qtUndefined, 0), true);
    // A hidden picture is shown once it has something to show.
    const float alpha = image.Alpha();
    if (alpha <= 0.0f) image.SetAlpha(1.0f);
    if (!image.LoadGLTexture(picture, false)) {
        if (saved) UndoManager->CancelLastSaveUndo();
        // A failed load hides the picture again, with the alpha it had before.
        if (alpha <= 0.0f) image.SetAlpha(alpha);
        return false;
    }
    // The address tells the two images apart; anything but the overlay is treated as the underlay.
    // The planes are updated before the caches are redrawn.
    if (&image == Overlay)
        FPlanes.OnOverlayLoad();
    else
        FPlanes.UpdateUnderlayPlane(image.Texture->Dim());
    if (CacheManager) CacheManager->UpdateAllCache();
    FWindow.SetNeedPromptSave(true);
    FWindow.UpdateUndoRedoEnabled();
    return true;
}

bool TClipboardOps::DoImportImageFromClipboard(const TPixels32& picture, bool expand) {
    try {
        TImageImporter* importer = FSim.ImageImporter();
        if (!importer) throw ELumiwash(_("The painting is not ready."));
        TGLTexture& tex = FSim.ImportImageTexture();
        // Nearest filtering makes the importer's samples plain texel values, with no blending
        // between neighbours.
        tex.SetMinFilter(miNearest);
        tex.SetMagFilter(maNearest);
        tex.SetPicture(picture);
        importer->ImportImage(tex, expand ? 1 : 0, true, AlphaModeMan.GetAlphaMode());
    } catch (const std::exception& e) {
        // An exception ends the import here, so the caches, the save prompt and the undo buttons
        // are left alone.
        ShowErrorBox("Lumiwash", std::string(_("Error importing image : ")) + e.what());
        return false;
    }
    if (CacheManager) CacheManager->UpdateAllCache();
    FWindow.SetNeedPromptSave(true);
    FWindow.UpdateUndoRedoEnabled();
    return true;
}

} // namespace lw
