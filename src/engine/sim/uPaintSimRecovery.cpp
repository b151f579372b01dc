// Failures inside a simulation frame or a texture read-back: the report, the brush lifted, the
// paper brought back to a size the GPU can hold, and the restart question when that fails.
#include <exception>

#include "GLMatLibPingPong.h"
#include "uArtworkMemory.h"
#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uGLErrors.h"
#include "uLibLoading.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uUsageLog.h"
#include "uUtilsText.h"
#include "uViewCache.h"

namespace lw {

namespace {

void LogUsage(const std::string& text) {
    if (ModUserData) ModUserData->UsageLog.LogMessage(text);
}

// Restores a flag on every exit of a scope.
struct TFlagScope {
    bool& Flag;
    explicit TFlagScope(bool& f) : Flag(f) { Flag = true; }
    ~TFlagScope() { Flag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;
};

} // namespace

bool InFlightExceptionIsGPUError() {
    const std::exception_ptr p = std::current_exception();
    if (!p) return true;
    try {
        std::rethrow_exception(p);
    } catch (const EGLError&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool TModPaintSim::RecoverToValidDim() {
    if (!Paper) return false;
    TFlagScope recovering(FRecoveringTextures);
    try {
        // At the recovery size already, the textures are made again all the same: the failure
        // may have left them unusable.
        const bool changed = Paper->RecoverToValidDim();
        InitTextures(Paper->PaintSimDimensons, changed, true);
        if (changed && Host.ClearUndoHistory) Host.ClearUndoHistory();
    } catch (const std::exception& e) {
        LogUsage(std::string("Recovery: ") + e.what());
        return false;
    }
    return true;
}

void TModPaintSim::DoOnGPUException(const std::string& message) {
    DoOnFrameException(message, true);
}

void TModPaintSim::DoOnFrameException(const std::string& message, bool gpuError) {
    if (gpuError)
        TUsageLog::ErrorMessage(std::string(_("Error in GPU operation:")) + " " + message,
                                _("We now attempt to recover."), true);
    else
        TUsageLog::ErrorMessage(std::string(_("Error in simulation frame:")) + " " + message, "", true);

    if (BrushHead && BrushHead->IsStroking()) {
        if (Host.RecoverFromBrushDown)
            Host.RecoverFromBrushDown();
        else
            BrushHead->RecoverFromBrushDown();
    }
    // Only the GPU's failures make the textures suspect; otherwise the painting and its history stay.
    if (!gpuError) return;

    if (RecoverToValidDim()) {
        if (Host.ResetView) Host.ResetView(0);
        return;
    }
    LogUsage("Not able to recover");
    TMessageRequest box;
    box.Kind = TMsgKind::mkError;
    box.Caption = _("Error");
    box.Text = std::string(_("Recovery failed.")) + "\n\n" + _("Restart the app?");
    box.Buttons = StandardButtons({mrYes, mrNo});
    // Nobody there to answer (a batch run): the program goes on.
    box.DefaultResult = mrNo;
    box.EscapeResult = mrNo;
    if (Prompter().MessageBox(box) != mrYes) return;
    LogUsage("RestartApp");
    if (Host.RestartApplication)
        Host.RestartApplication();
    else
        lw::RestartApplication();
}

// ---------------------------------------------------------------------------------------------------
// Repairs of the active layer's maps

void TModPaintSim::FixLastDab() {
    const TActiveLayerMLPPSet s = Set();
    if (FullMode()) s.PaintMap->CopyPingToPong();
    s.DryPaint->CopyPingToPong();
}

void TModPaintSim::ClearDryMaskZWChannels() {
    TGLMatLibPingPong* dry = Set().DryPaint;
    // The masked clear keeps the other channels from its source: the map itself.
    TGLTexture& mask = *dry->PingTex(dry->IndexOf("DryMaskMap"));
    TexOp->ClearTexture(mask, glm::vec4(0.0f), glm::vec4(0.0f, 0.0f, 1.0f, 1.0f), &mask);
}

void TModPaintSim::SmoothenAggreMap(int passCount) {
    TGLMatLibPingPong* lbm = Set().LBM;
    const int i = lbm->IndexOf("AggreMap");
    TGLSLShader& soften = Sh("ShOpSoften");
    for (int k = 0; k < passCount; ++k) {
        TexOp->ProcessTexture(*lbm->PongTex(i), soften, false);
        TexOp->CopyTexture(*lbm->PingTex(i), *lbm->PongTex(i));
    }
}

void TModPaintSim::ClearSupPaintMap() {
    if (Paper) Paper->ClearSupPaintMap();
}

void TModPaintSim::ClearSupPaintMapLeavingWetBits() {
    // ShClearSupPaint rebuilds the map from this copy where water still stands.
    TGLTexture& sup = Tex("MLPaintMap2", "SupPaintMap");
    TexOp->CopyTexture(Tex("MLPaintMap2", "PaintMapBar"), sup);
    TexOp->ProcessTexture(sup, Sh("ShClearSupPaint"), false);
}

void TModPaintSim::ClearSurfaceWetness() {
    if (Paper) Paper->ClearSurfaceWetness();
}

// ---------------------------------------------------------------------------------------------------
// Memory report

std::string ArtworkMemoryLine(const TArtworkMemory& m) {
    return "Act:" + FormatMegabytes(m.Active) + " Inact:" + FormatMegabytes(m.Inactive) +
           " Cch:" + FormatMegabytes(m.Cache) + " Thm:" + FormatMegabytes(m.Thumbnails) +
           " Undo:" + FormatMegabytes(m.Undo) + " Free:" + FormatMegabytes(m.Free);
}

namespace {
int32_t Megabytes(std::size_t bytes) {
    return static_cast<int32_t>(bytes / (1024 * 1024));
}
} // namespace

void TModPaintSim::ReportArtworkMemoryUsage() {
    TArtworkMemory m;
    if (Paper) {
        m.Active = Paper->GetActiveLayerMemoryUsage();
        m.Inactive = Paper->GetInActiveLayerMemoryUsage();
    }
    m.Active += Megabytes(MLTempSDF.MemoryBytes());
    if (ScreenCaching) m.Cache = ScreenCaching->GetMemoryUsage();
    m.Thumbnails =
        Megabytes(MLThumbnails.MemoryBytes()) + (Thumbnailing ? Thumbnailing->GetMemoryUsage() : 0);
    if (UndoManager) m.Undo = UndoManager->GetMemoryUsage();
    m.Free = LastGPUAvailableMemory;
    if (Console) Console->SlotDisplay(0, ArtworkMemoryLine(m));
    if (Host.ReportMemoryUsage) Host.ReportMemoryUsage(LastGPUAvailableMemory);
}

} // namespace lw
