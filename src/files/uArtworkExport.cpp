/*
 * Renders the painting through the shared Snapshotter and writes the result as image files.
 * SaveArtworkSnapshotToFile strips the image extension and calls SaveArtworkAppearanceToFile,
 * which sends the job to OutputLayerStack or OutputImage and turns exceptions into a result code.
 * OutputImage applies the requested look, then renders either through WritePicture or quadrant by
 * quadrant through DoOutputSingle. Helpers below that level signal failure and abort by throwing,
 * so state borrowed from the simulation is put back by scope objects or by the restore step in
 * OutputLayerStack. The Snapshotter must be bound to a painting first.
 */
#include "uArtworkExport.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "uAtomicFile.h"
#include "uCacheCompositing.h"
#include "uConsole.h"
#include "uImageWriters.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uProgress.h"
#include "uPrompter.h"
#include "uSaveStaging.h"
#include "uSnapCamera.h"
#include "uTranslate.h"
#include "uUsageLog.h"
#include "uUtilsFiles.h"

namespace fs = std::filesystem;

namespace lw {

// Written when a failure is caught and not cleared when an export starts. After a success or an
// abort it may still hold the text of an earlier failure, so read it together with the result
// code.
std::string LastFileIOErrorMessage;
int LastFileIOErrno = 0;

namespace {

// Text is dropped silently while no Console exists, so exports can run before or without one.
void Log(const std::string& text, uint8_t color) {
    if (Console) Console->Display(text, color);
}

constexpr uint8_t kPlain = 0;
constexpr uint8_t kGreen = 2;

using TSteadyClock = std::chrono::steady_clock;
double MsSince(TSteadyClock::time_point t0) {
    return std::chrono::duration<double, std::milli>(TSteadyClock::now() - t0).count();
}

// The cast to unsigned char is required because toupper is undefined for negative char values,
// which bytes above 127 can be. The length never changes, so a position found in the result is
// valid in the original string too.
std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A comma goes in wherever the number of digits still to come is a multiple of three. For 12345
// that happens at i = 2, where 5 - 2 = 3, giving "12,345". The i > 0 test keeps 123456 from
// starting with a comma.
std::string WithThousands(int v) {
    std::string s = std::to_string(v), out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && (s.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(s[i]);
    }
    return out;
}

const char* AlphaName(TAlphaMode m) {
    switch (m) {
    case amNoAlpha:
        return "NoAlpha";
    case amTranslucent:
        return "Translucent";
    case amBlend:
        return "Blend";
    case amMasked:
        return "Masked";
    }
    return "";
}

// Gives 0 when there is no paper or no layer manager, so loops bounded by it are skipped without a
// null check of their own.
int LayerCount() {
    return Paper && Paper->LayerManager ? Paper->LayerManager->Count() : 0;
}

// Throws instead of returning null, so callers can use the reference directly. They call it first,
// before changing any state that would need putting back.
TModPaintSim& Sim() {
    if (!Snapshotter.Sim()) throw ELumiwash("The snapshotter is not bound to a painting");
    return *Snapshotter.Sim();
}

// The toggles pushed for one picture and popped afterwards.
struct TToggleScope {
    // Held by reference, so the simulation must outlive the scope.
    TModPaintSim& S;
    TToggleScope(TModPaintSim& s, const TOutputParam& p) : S(s) {
        S.OverlayToggle.Push(p.OverlayAlpha);
        S.UnderlayToggle.Push(p.UnderlayAlpha);
        S.BigRefToggle.Push(p.BigRefAlpha);
    }
    // Runs during exception unwinding too, so an aborted or failed render leaves each toggle with
    // as many pops as pushes.
    ~TToggleScope() {
        S.OverlayToggle.Pop();
        S.UnderlayToggle.Pop();
        S.BigRefToggle.Pop();
    }
};

// The visual state saved before a picture and written back afterwards.
struct TVisualScope {
    TOutputParam Saved;
    explicit TVisualScope(const TOutputParam& p) {
        // The current state must be captured before the new one is applied, or the destructor
        // would write back the export's own look.
        Saved.SaveVisualParam();
        p.ApplyVisualParam();
    }
    // Destructors are noexcept by default, so an exception leaving this one would terminate the
    // program. It is swallowed, and an abort or error already on its way reaches its handler.
    ~TVisualScope() {
        try {
            Saved.ApplyVisualParam();
        } catch (...) {
        }
    }
};

// Marks file work as busy for the lifetime of the scope, including exits by exception.
struct TBusyScope {
    TBusyScope() { FileIOManager.SetIsBusy(true); }
    ~TBusyScope() { FileIOManager.SetIsBusy(false); }
};

void Detail(TProgressReporter* p, const std::string& text) {
    if (p) p->SetDetailText(text);
}
// Each progress step doubles as an abort point, so any call may leave the caller by EUserAbort.
// State changed before it must be restorable at that moment.
void Step(TProgressReporter* p, int n) {
    if (p) p->IncrementProgress(n);
    CheckUserAbort(p);
}

// Renders the picture band by band into a writer of the type and commits it.
void WritePicture(const std::string& fileNoExt, TImageFileType type, TDim2D dim, const TRenderMode& rm,
                  bool HQ, bool tiled, TProgressReporter* progress, bool stepDisplay) {
    // Refused before a writer is made, so a zero or negative size never reaches the encoder or the
    // renderer.
    if (dim.Width <= 0 || dim.Height <= 0)
        throw ELumiwash("Cannot export a picture of " + std::to_string(dim.Width) + " x " +
                        std::to_string(dim.Height));
    std::unique_ptr<TImageRowWriter> writer = MakeImageWriter(type, 95);
    if (!writer) throw ELumiwash("No writer for this image type");
    const auto t0 = TSteadyClock::now();
    const std::string file = fileNoExt + ImageFileTypeToExt(type);
    Log("DoOutputSingle() writing to " + fileNoExt, kPlain);
    // The file gets an alpha channel for each mode except amNoAlpha.
    writer->Open(file, dim.Width, dim.Height, rm.AlphaMode != amNoAlpha);
    if (progress) writer->OnProgress = [progress](float f) { progress->ShowProgressSecondary(f); };
    // Remembers whether the render came in several bands. It makes the extra steps be announced
    // once and picks the closing step size. With a count of 4 and stepDisplay on, 5 steps are
    // added; bands 2 to 4 advance 3 and the end advances 2, which makes 5. A render in one piece
    // adds none and closes with 5.
    bool counted = false;
    const bool ok = Snapshotter.RenderBands(
        dim.Width, dim.Height, rm, HQ, tiled,
        [&](int n, int count) {
            if (count > 1) {
                if (stepDisplay && progress && !counted) progress->IncrmentStepCount(count + 1);
                counted = true;
                if (n > 1) Step(progress, 1);
                char text[64];
                std::snprintf(text, sizeof text, "Rendering quardrant %d...", n);
                Detail(progress, _(text));
            } else {
                Detail(progress, _("Rendering image..."));
            }
        },
        [&](const TPixels32& band, int) {
            // In slices of rows: the encoder's progress moves and an Abort is heard within a slice,
            // not only after a whole band of a large picture.
            constexpr int32_t kSlice = 256;
            // A band that fits in one slice goes straight to the writer, which saves copying its
            // pixels.
            if (band.Height <= kSlice) {
                CheckUserAbort(progress);
                writer->WriteRows(band);
                return;
            }
            TPixels32 slice;
            slice.DrawMode = band.DrawMode;
            // As size_t, the width makes the products y * w and (y + h) * w below be computed in
            // size_t rather than in 32-bit int, which a large band could overflow.
            const size_t w = static_cast<size_t>(band.Width);
            for (int32_t y = 0; y < band.Height; y += kSlice) {
                CheckUserAbort(progress);
                // The last slice takes what is left: a band of 600 rows goes out as 256, 256 and
                // 88.
                const int32_t h = std::min(kSlice, band.Height - y);
                slice.Width = band.Width;
                slice.Height = h;
                slice.Pixels.assign(band.Pixels.begin() + static_cast<std::ptrdiff_t>(y * w),
                                    band.Pixels.begin() + static_cast<std::ptrdiff_t>((y + h) * w));
                writer->WriteRows(slice);
            }
        });
    // Throwing here skips Commit, so an incomplete picture is not put in place under its final
    // name.
    if (!ok) throw ELumiwash(Snapshotter.LastError.empty() ? "The render failed" : Snapshotter.LastError);
    // An abort is checked once more before Commit, while the unfinished file can still be dropped.
    CheckUserAbort(progress);
    writer->Commit();
    Step(progress, counted ? 2 : 5);
    if (type == ftJPG) {
        char line[64];
        std::snprintf(line, sizeof line, "Output JPG Time: %.0f ms", MsSince(t0));
        Log(line, kGreen);
    }
}

// The parts of Dim for the four quadrants (odd sides split exactly).
void QuadrantRect(TDim2D dim, int n, int& x0, int& y0, int& w, int& h) {
    // The left and upper parts take the odd pixel. For 5 x 3, wl is 3 and ht is 2, so quadrant 1
    // is 3 x 2 at (0, 0) and quadrant 4 is 2 x 1 at (3, 2). The four parts cover Dim with no gap
    // or overlap. Quadrants count across first: 2 is to the right of 1, and 3 is below it.
    const int wl = dim.Width / 2 + (dim.Width % 2), ht = dim.Height / 2 + (dim.Height % 2);
    const bool right = n == 2 || n == 4, bottom = n == 3 || n == 4;
    x0 = right ? wl : 0;
    y0 = bottom ? ht : 0;
    w = right ? dim.Width - wl : wl;
    h = bottom ? dim.Height - ht : ht;
}

} // namespace

std::string FilenameSansImageExt(const std::string& aFilename) {
    const fs::path p(aFilename);
    std::string last = p.filename().string();
    // ".TIFF" has to come before ".TIF"; the other way round "a.tiff" would be cut to "af".
    // Matches are removed anywhere in the name, not just at its end, so "a.png.v2" becomes "a.v2".
    for (const char* ext : {".PNG", ".JPG", ".BMP", ".TIFF", ".TIF", ".PSD", ".WEBP"}) {
        const std::string e = ext;
        for (;;) {
            // The search starts afresh after each removal, so an extension formed by joining the
            // two remaining halves is found as well. It ends because each pass shortens the name.
            const size_t at = Upper(last).find(e);
            if (at == std::string::npos) break;
            last.erase(at, e.size());
        }
    }
    return (p.has_parent_path() ? (p.parent_path() / last) : fs::path(last)).string();
}

std::string QuadrantFileName(const std::string& FileName, int n) {
    // The file name is appended to the sub-folder path without a separator, so GetSubFolderPath
    // has to end in one for the file to land inside that folder.
    if (UserSnapOutputParam.ShouldUseSubFolder()) {
        const fs::path p(FileName);
        return (p.parent_path() / UserSnapOutputParam.GetSubFolderPath(n)).string() + p.filename().string() +
               "_" + std::to_string(n);
    }
    return FileName + "_" + std::to_string(n);
}

void DoOutputSingle(const std::string& FileName, TImageFileType FileType, TDim2D Dim, bool HQ,
                    const TRenderMode& rm, TSnapPartMode part, TProgressReporter* aProgress) {
    TBusyScope busy;
    // The whole paper goes through WritePicture with tiling off. A quadrant is instead rendered as
    // one tile held in memory and written in a single call.
    if (part == smWhole) {
        WritePicture(FileName, FileType, Dim, rm, HQ, false, aProgress, false);
        return;
    }
    int x0, y0, w, h;
    // The numeric value of a quadrant part is its number, 1 to 4. OutputImage relies on the same
    // match when it casts its loop counter to TSnapPartMode.
    QuadrantRect(Dim, static_cast<int>(part), x0, y0, w, h);
    // High quality scales the canvas, offset and size alike, so the tile stays on the same part of
    // the picture. For quadrant 4 of 5 x 3 the canvas is 10 x 6 and the tile is 4 x 2 at (6, 4);
    // HalveBox then brings it to the 2 x 1 the writer is opened with.
    const int k = HQ ? 2 : 1;
    std::unique_ptr<TPixels32> tile =
        Snapshotter.CreateSnapShotTile(k * Dim.Width, k * Dim.Height, k * x0, k * y0, k * w, k * h, rm);
    if (!tile) throw ELumiwash(Snapshotter.LastError.empty() ? "The render failed" : Snapshotter.LastError);
    if (HQ) *tile = HalveBox(*tile);
    std::unique_ptr<TImageRowWriter> writer = MakeImageWriter(FileType, 95);
    if (!writer) throw ELumiwash("No writer for this image type");
    writer->Open(FileName + ImageFileTypeToExt(FileType), w, h, rm.AlphaMode != amNoAlpha);
    writer->WriteRows(*tile);
    writer->Commit();
}

void OutputImage(const std::string& FileName, TImageFileType FileType, TDim2D Dim,
                 const TOutputParam& OutputParam, bool StepDisplay, TProgressReporter* aProgress) {
    TModPaintSim& sim = Sim();
    // Scopes end in reverse order: the toggles are popped first, then the earlier visual state is
    // written back. Both cover the quadrant loop as well as the single picture.
    TVisualScope visual(OutputParam);
    TToggleScope toggles(sim, OutputParam);
    // Separate quadrant files need both settings. A tiled export without the folder setting goes
    // on to WritePicture and yields one joined file.
    if (OutputParam.Tiled && UserSnapOutputParam.QuadrantInSeparateFolders) {
        UserSnapOutputParam.CreateSubFoldersForQuadrantsIfNeeded(fs::path(FileName).parent_path().string() +
                                                                 "/");
        if (StepDisplay && aProgress) aProgress->IncrmentStepCount(5);
        for (int n = 1; n <= 4; ++n) {
            char text[64];
            std::snprintf(text, sizeof text, "Rendering quardrant %d...", n);
            Detail(aProgress, _(text));
            DoOutputSingle(QuadrantFileName(FileName, n), FileType, Dim, OutputParam.HQ,
                           OutputParam.RenderMode, static_cast<TSnapPartMode>(n), aProgress);
            Step(aProgress, 1);
        }
        return;
    }
    // Opened only after the quadrant branch, because DoOutputSingle holds a busy scope of its own
    // for each quadrant.
    TBusyScope busy;
    WritePicture(FileName, FileType, Dim, OutputParam.RenderMode, OutputParam.HQ, OutputParam.Tiled,
                 aProgress, StepDisplay);
}

namespace {

// One picture of a layer stack: its label, its file name for folder output and the look it is
// rendered with. PaperLayer marks the elements that belong to the paper, not to a paint layer, and
// is handed to the simulation during the render.
struct TElement {
    std::string Label;
    std::string File; // folder mode
    TOutputParam Param;
    bool PaperLayer = false;
};

// Builds the list in output order: the thumbnail for a PSD, the base colour unless it is visually
// blank, the paint layers from the highest index down to 0, then the paper shade if the simulation
// includes it. Nothing is rendered here, so the list can also be built just for its labels.
std::vector<TElement> StackElements(bool psdMode, const TOutputParam& p) {
    TModPaintSim& sim = Sim();
    const int n = LayerCount();
    TRenderMode rm = p.RenderMode;
    // Layer pictures are not given the full paper texture. In a stack that mode is used by the
    // thumbnail and the paper shade alone.
    if (rm.PaperTexMode == ptFullPaperTex) rm.PaperTexMode = ptNoPaperTex;
    std::vector<TElement> out;
    // One value per layer, all zero. The paper elements use it as it stands, and each paint
    // layer's element sets a single entry to 1, so a picture shows that layer alone.
    const std::vector<float> none(static_cast<size_t>(n), 0.0f);
    if (psdMode)
        out.push_back({"Thumbnail", "",
                       MakeOutputParam(MakeRenderMode(amNoAlpha, ptFullPaperTex, pcFullColor), p.Tiled, p.HQ,
                                       std::vector<float>(static_cast<size_t>(n), 1.0f), p.OverlayAlpha,
                                       p.UnderlayAlpha, p.BigRefAlpha),
                       false});
    if (Paper && !Paper->ArtworkInfo.BaseColor.VisuallyBlank())
        out.push_back({"Base Color", "Base Color",
                       MakeOutputParam(MakeRenderMode(amTranslucent, ptNoPaperTex, pcBaseColorOnly), p.Tiled,
                                       p.HQ, none, 0.0f, 0.0f, 0.0f),
                       true});
    for (int i = n - 1; i >= 0; --i) {
        std::vector<float> one = none;
        one[static_cast<size_t>(i)] = 1.0f;
        TElement e{Paper->LayerManager->Layer(i).PaintLayerInfo.LayerName, "",
                   MakeOutputParam(MakeRenderMode(rm.AlphaMode, rm.PaperTexMode, pcNoColor), p.Tiled, p.HQ,
                                   one, 0.0f, 0.0f, 0.0f),
                   false};
        out.push_back(e);
    }
    if (sim.IncludePaperLayer)
        out.push_back({"Paper Shade", "Paper Shade",
                       MakeOutputParam(MakeRenderMode(amTranslucent, ptFullPaperTex, pcTintColorOnly),
                                       p.Tiled, p.HQ, none, 0.0f, 0.0f, 0.0f),
                       true});
    // The number is the position in the whole list, not the layer index. With a base colour and
    // two layers the layers become "Ly2" and "Ly3"; without it, "Ly1" and "Ly2". Numbering also
    // keeps files apart when two layers share a name.
    for (size_t k = 0; k < out.size(); ++k)
        if (out[k].File.empty() && out[k].Label != "Thumbnail") out[k].File = "Ly" + std::to_string(k + 1);
    return out;
}

// Renders each element of the stack in turn, then either combines the pictures into one PSD or
// leaves one file per element in a folder. Failure is reported by exception; the return value is
// true whenever the function returns at all.
bool OutputLayerStack(bool psdMode, const std::string& FilenameSanExt, TDim2D Dim, const TOutputParam& p,
                      TImageFileType FileType, TProgressReporter* progress) {
    TModPaintSim& sim = Sim();
    // Checked before anything is changed, so this refusal needs no restoring.
    if (psdMode && (Dim.Width > 30000 || Dim.Height > 30000))
        throw EFileError("PSD files are limited to 30000 pixels a side");
    const std::vector<TElement> elements = StackElements(psdMode, p);
    std::error_code existsEc;
    // Must be asked before create_directories, since afterwards the folder exists in either case.
    // The answer decides whether an abort may delete it.
    const bool madeFolder = !psdMode && !fs::exists(FilenameSanExt, existsEc);
    if (!psdMode) fs::create_directories(FilenameSanExt);
    // One step for each element plus one for combining the PSD.
    if (progress) progress->IncrmentStepCount(static_cast<int>(elements.size()) + 1);

    // Saved: each layer's opacity and the render mode.
    std::vector<float> opacities;
    for (int i = 0; i < LayerCount(); ++i)
        opacities.push_back(Paper->LayerManager->Layer(i).PaintLayerInfo.LayerAlpha);
    const TRenderMode savedMode = Paper->ArtworkInfo.RenderMode();
    sim.OverlayToggle.FValue = sim.UnderlayToggle.FValue = sim.BigRefToggle.FValue = 0.0f;
    if (sim.Host.PushPauseGPU) sim.Host.PushPauseGPU();
    sim.FlagOutputIndividualLayers = true;
    // Undoes the changes made above. It is called on each way out of the try block, before any
    // rethrow, so callers never meet the simulation in its layer-export state.
    auto restore = [&] {
        // The second test keeps the index within the stack should it hold fewer layers than when
        // the opacities were saved.
        for (size_t i = 0; i < opacities.size() && int(i) < LayerCount(); ++i)
            Paper->LayerManager->Layer(static_cast<int>(i)).PaintLayerInfo.LayerAlpha = opacities[i];
        Paper->ArtworkInfo.SetRenderMode(savedMode);
        sim.OverlayToggle.FValue = sim.UnderlayToggle.FValue = sim.BigRefToggle.FValue = 1.0f;
        sim.FlagOutputIndividualLayers = false;
        sim.IsExportingPaperLayer = false;
        if (sim.Host.PopPauseGPU) sim.Host.PopPauseGPU();
    };
    try {
        // PSD mode keeps each full-size picture in memory until WritePSD has run, so memory use
        // grows with the number of elements as well as with Dim.
        std::vector<std::unique_ptr<TPixels32>> pictures;
        for (size_t k = 0; k < elements.size(); ++k) {
            const TElement& e = elements[k];
            Detail(progress, e.Label == "Thumbnail" ? "Rendering PSD Thumbnail..."
                             : e.PaperLayer         ? "Rendering " + e.Label + "..."
                                                    : "Rendering Layer " + std::to_string(k + 1) + "...");
            sim.IsExportingPaperLayer = e.PaperLayer;
            if (psdMode) {
                // These scopes close at the end of each pass, so one element's look does not carry
                // over into the next.
                TVisualScope visual(e.Param);
                TToggleScope toggles(sim, e.Param);
                TBusyScope busy;
                TRenderMode rm = e.Param.RenderMode;
                // Layers keep their transparency in the file whatever the composite's mode.
                if (e.Label != "Thumbnail" && rm.AlphaMode == amNoAlpha) rm.AlphaMode = amTranslucent;
                pictures.push_back(
                    Snapshotter.RenderWhole(Dim.Width, Dim.Height, rm, e.Param.HQ, e.Param.Tiled));
                if (!pictures.back())
                    throw ELumiwash(Snapshotter.LastError.empty() ? "The render failed"
                                                                  : Snapshotter.LastError);
            } else {
                // StepDisplay is false because the steps were announced per element above;
                // OutputImage would otherwise add its own on top.
                OutputImage((fs::path(FilenameSanExt) / e.File).string(), FileType, Dim, e.Param, false,
                            progress);
            }
            sim.IsExportingPaperLayer = false;
            Step(progress, 1);
        }
        if (psdMode) {
            Detail(progress, "Combining layers into PSD...");
            std::vector<TPSDLayer> layers;
            // Starts at 1 because element 0 is the thumbnail, passed separately as the file's main
            // picture. The layer entries borrow raw pointers, so pictures must stay alive and
            // unchanged until WritePSD returns.
            for (size_t k = 1; k < elements.size(); ++k)
                layers.push_back({elements[k].Label, pictures[k].get()});
            WritePSD(FilenameSanExt + ".psd", *pictures[0], layers);
            Step(progress, 1);
        }
    } catch (const EUserAbort&) {
        restore();
        // A cancelled export leaves nothing half done behind: the folder it made goes with its files.
        if (madeFolder) {
            // The error code overload keeps a failed removal from throwing and replacing the abort
            // in progress. A folder that existed beforehand is left alone, along with the files
            // already written into it.
            std::error_code ec;
            fs::remove_all(FilenameSanExt, ec);
        }
        throw;
    } catch (...) {
        // Failures other than an abort keep the folder and the element files finished so far.
        restore();
        throw;
    }
    restore();
    return true;
}

} // namespace

// Uses the same list as the export, so labels and order agree with what would be written. The
// default output parameters do not matter, as labels do not depend on them. Throws when the
// snapshotter is not bound.
std::vector<std::string> LayerStackLabels(bool psdMode) {
    std::vector<std::string> out;
    for (const TElement& e : StackElements(psdMode, MakeOutputParam(TRenderMode{}, false, false)))
        out.push_back(e.Label);
    return out;
}

TFileIOResult SaveArtworkAppearanceToFile(const std::string& FilenameSanExt, TDim2D Dim,
                                          const TOutputParam& aOutputParam, bool OneFilePerLayer,
                                          TImageFileType aFileType, TProgressReporter* aProgress) {
    // The flag is set before the composite shader is updated, and cleared before the second update
    // at the end, so each update runs with the value that applies from then on.
    IsExportingArtwork = true;
    if (Snapshotter.Sim()) UpdateCacheCompositeShader(*Snapshotter.Sim());
    const auto t0 = TSteadyClock::now();
    // snprintf cuts the text at 511 characters, so a long path shortens the log line without
    // overrunning the buffer.
    char line[512];
    std::snprintf(line, sizeof line, "Snap [%s] %s x %s Alpha: %s NoTex: %s", FilenameSanExt.c_str(),
                  WithThousands(Dim.Width).c_str(), WithThousands(Dim.Height).c_str(),
                  AlphaName(aOutputParam.RenderMode.AlphaMode),
                  aOutputParam.RenderMode.PaperTexMode == ptNoPaperTex ? "Y" : "N");
    Log(line, kPlain);
    TFileIOResult result = srSuccess;
    // Cleared for each export, so a failure that carries no system error is not explained by the
    // reason of an earlier one.
    LastFileIOErrno = 0;
    auto fail = [&](TFileIOResult r, const std::string& msg) {
        result = r;
        LastFileIOErrorMessage = msg;
        Log("Error: " + msg, kPlain);
    };
    try {
        // The PSD type wins over OneFilePerLayer, because its layers already go into one file.
        if (aFileType == ftPSD)
            OutputLayerStack(true, FilenameSanExt, Dim, aOutputParam, aFileType, aProgress);
        else if (OneFilePerLayer)
            OutputLayerStack(false, FilenameSanExt, Dim, aOutputParam, aFileType, aProgress);
        else
            OutputImage(FilenameSanExt, aFileType, Dim, aOutputParam, true, aProgress);
    } catch (const EUserAbort&) {
        // An abort is the user's choice: it sets no message and logs no error. Its handler stands
        // ahead of the general one so that it is not turned into srFail.
        result = srAborted;
    } catch (const std::bad_alloc&) {
        fail(srOutOfMemory, "Out of memory");
    } catch (const std::exception& e) {
        std::string msg = e.what();
        // Only these two exception types carry a system error number; others leave it at 0.
        if (const auto* w = dynamic_cast<const EWriteError*>(&e))
            LastFileIOErrno = w->Errno;
        else if (const auto* f = dynamic_cast<const EFileError*>(&e))
            LastFileIOErrno = f->Errno;
        const fs::path folder = fs::path(FilenameSanExt).has_parent_path()
                                    ? fs::path(FilenameSanExt).parent_path()
                                    : fs::path(".");
        std::error_code ec;
        // Adds a hint when less than 200 MB is free: 150 adds it, while a negative reading is
        // ignored. Only the text changes; the result and the error number stay as they are.
        if (fs::is_directory(folder, ec) && GetDiskFreeMB(folder) >= 0 && GetDiskFreeMB(folder) < 200)
            msg += "\nDisk full?";
        fail(srFail, msg);
    }
    // Reached after success and after each handled exception, since the handlers above record the
    // outcome and do not rethrow.
    IsExportingArtwork = false;
    if (Snapshotter.Sim()) UpdateCacheCompositeShader(*Snapshotter.Sim());
    std::snprintf(line, sizeof line, "SaveArtworkAppearanceToFile Time: %.0f ms", MsSince(t0));
    Log(line, kGreen);
    return result;
}

TFileIOResult SaveArtworkSnapshotToFile(const std::string& aFilename, TImageFileType aFileType, TDim2D Dim,
                                        const TOutputParam& OutputParam, bool OneFilePerLayer,
                                        TProgressReporter* aProgress) {
    // The full file name is kept for the messages below, while the export gets it without image
    // extensions and adds the one that fits the type.
    const TFileIOResult r = SaveArtworkAppearanceToFile(FilenameSansImageExt(aFilename), Dim, OutputParam,
                                                        OneFilePerLayer, aFileType, aProgress);
    switch (r) {
    case srFail:
        // A full disk, a folder that is gone or closed to writing: the user's to mend, told in plain
        // words with no error report.
        if (IsUserFixable(LastFileIOErrno)) {
            if (Console) Console->Display("Error saving file: " + LastFileIOErrorMessage, 1);
            ShowMessageBox(TMsgKind::mkError, "Lumiwash",
                           _("Error saving file: ") + WriteFailureText(LastFileIOErrno, fs::path(aFilename)),
                           {mrOk});
            break;
        }
        TUsageLog::ErrorMessage(_("Error saving file: ") + LastFileIOErrorMessage, "", true);
        break;
    case srOutOfMemory:
        TUsageLog::ErrorMessage(_("Out of memory saving file."),
                                _("Suggestion: Close other apps and then restart this app and try again."),
                                true);
        break;
    case srOutOfResources:
        TUsageLog::ErrorMessage(_("Out of resources saving file."),
                                _("Suggestion: Close other apps and then restart this app and try again."),
                                true);
        break;
    // Neither outcome shows a message. The result is returned unchanged in all cases, so the
    // caller can tell them apart.
    case srSuccess:
    case srAborted:
        break;
    }
    return r;
}

} // namespace lw
