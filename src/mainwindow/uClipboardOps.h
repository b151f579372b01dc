#pragma once
// Copy and paste between the painting and the system clipboard. Copy asks whether the settled paint
// of the active layer or the rendered artwork goes out (the artwork with the export dialog's stored
// settings, or with the dialog shown); paste takes a picture as the overlay, into the settled paint
// or as the underlay (the import options' choice), a path of a file to open, or a colour written as
// six hexadecimal digits. The clipboard itself is behind TClipboard: the Qt shell reads the system
// clipboard, tests feed their own.
//
// Main thread only; the GL work needs the program's context current.
#include <functional>
#include <string>

#include "uPixels32.h"
#include "uTypes.h"
#include "uUndoOperation.h"

namespace lw {

class TArtworkOps;
class TExtraImage;
class TGLTexture;
class TMainWindow;
class TModPaintSim;
class TOverlayPlanes;
class TSettingsModel;

// What paste reads of the clipboard.
class TClipboard {
public:
    virtual ~TClipboard() = default;
    virtual bool HasImage() const = 0;
    // The picture; false (with the reason) when it cannot be read.
    virtual bool Image(TPixels32& picture, std::string& error) const = 0;
    virtual bool HasText() const = 0;
    virtual std::string Text() const = 0;
};

enum TImportDestination { idOverlay = 0, idSettledPaint = 1, idBackground = 2 };

// The copy question's answers (0: not asked).
enum : int { crSettledPaint = 100, crArtwork = 101, crShowExportOptions = 102, crCancel = 103 };

// The copy question as a task box; 0 without asking when skip is set. Esc gives the box's cancel.
int AskCopyChoice(bool skip, const std::string& content);
// Exactly six characters of 0-9 and A-F.
bool IsHexColorText(const std::string& text);
// The clipboard holds what paste takes: a picture, the path of an existing file or artwork, or a
// colour as six hexadecimal digits.
bool Pasteable(const TClipboard& clipboard);
// The box text of a failed artwork copy: the message, and below it the size hint when the output
// has more than 3840 x 3840 pixels.
std::string ClipboardCopyErrorText(TDim2D outputDim, const std::string& message);
// The texture (a paper texture: bottom row first) read back with alpha, top row first, and put on
// the clipboard through the snapshotter's clipboard
// hook (with a PNG when the snapshotter includes one); logs its time also after a failure. False
// when it could not be read or put there; the hook's exceptions go on to the caller.
bool CopyTexToClipboard(TGLTexture& tex);
// Pictures larger than this are not taken (the larger side, in pixels): the GPU's texture limit.
int32_t MaxPastePictureSide();
// The import size limit of the system settings (the larger side in pixels): -1 for none.
int32_t ImportDimLimit(const TSettingsModel& settings);
// The size a picture of dim takes as an extra image under the limit: fitted into limit x limit
// when a side is larger (aspect kept; -1: no limit), then enlarged to fit 128 x 128 when both sides
// are smaller than that. Never below one pixel a side.
TDim2D ImportPictureDim(TDim2D dim, int32_t limit);

struct TClipboardOpsHost {
    // The copy action enabled (empty: nothing to switch; always enabled).
    std::function<void(bool)> SetCopyEnabled;
    std::function<bool()> CopyEnabled;
    // The export dialog's path (it copies with its stored settings when not shown).
    std::function<void(bool show)> ShowSnapshotExportDialog;
    // The import options dialog: false when the user cancelled; the destination and the expand flag
    // come back. Empty: there is none and the stored destination is used.
    std::function<bool(const TPixels32& picture, bool underlayUI, TImportDestination& destination,
                       bool& expand)>
        AskImportOptions;
    // The underlay's user interface is on (the import dialog offers the background): true.
    std::function<bool()> UnderlayUIEnabled;
};

class TClipboardOps {
public:
    TClipboardOps(TMainWindow& window, TModPaintSim& sim, TArtworkOps& artworkOps, TOverlayPlanes& planes);
    TClipboardOps(const TClipboardOps&) = delete;
    TClipboardOps& operator=(const TClipboardOps&) = delete;

    TClipboardOpsHost Host;
    // Not owned; nullptr: paste finds nothing.
    TClipboard* Clipboard = nullptr;
    // True while a copy of the artwork or the settled paint runs.
    bool IsCopyingToClipBoard = false;

    void ActionCopy();
    void ActionPaste();
    // The settled paint of the active layer (flattened; straight alpha when inverseAlpha).
    bool CopySettledPaintToClipboard(bool inverseAlpha);
    // A picture to where the import options say; false when nothing was pasted.
    bool PastePicture(const TPixels32& picture);
    // The overlay or the underlay takes the picture, with its undo step; false (and no undo step)
    // when it could not.
    bool PasteIntoExtraImage(TExtraImage& image, TUndoAction action, TPixels32 picture);
    bool DoImportImageFromClipboard(const TPixels32& picture, bool expand);

private:
    TMainWindow& FWindow;
    TModPaintSim& FSim;
    TArtworkOps& FArtworkOps;
    TOverlayPlanes& FPlanes;
};

} // namespace lw
