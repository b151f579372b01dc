// The artwork information's bindings: what the display, the texture operations, the stepper, the
// brush head and the undo manager read of it, what the panels write into it, and the objects its
// file reaches.
#include <algorithm>

#include "uBrushHead.h"
#include "uBrushPaperBinding.h"
#include "uAlphaModeMan.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uExtraImage.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimFlowPasses.h"
#include "uSimComposition.h"
#include "uSimStepper.h"
#include "uTexOpBindings.h"
#include "uUndoManager.h"

namespace lw {

namespace {

TVector3f ColorVector(TColor c) {
    return TVector3f(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f);
}

TArtworkDisplayValues DisplayValues(const TArtworkInfo& a) {
    TArtworkDisplayValues v;
    v.LayerBlend = TVector3f(a.LayerBlend[0], a.LayerBlend[1], a.LayerBlend[2]);
    v.PaperTint = ColorVector(a.GetPaperTint());
    v.TextureDegree = a.TextureDegreeWithToggle();
    v.PaperTexMarkOnly = a.PaperTexMode() == ptMarkOnly;
    v.RenderAlphaMode = static_cast<int>(a.AlphaMode());
    v.Granulation = a.GranulationParam().GetShaderParams();
    v.GranulationPerLayer = a.GranulationParam().FPerLayer;
    v.BaseColor = a.BaseColor.GetBaseColor();
    v.BaseColorForFinalComp = a.BaseColor.GetBaseColorForFinalComp(false);
    v.BaseColorForExport = a.BaseColor.GetBaseColorForFinalComp(true);
    v.BaseColorVisuallyBlank = a.BaseColor.VisuallyBlank();
    return v;
}

// Renders the quarter pass for one quarter with quarter mode on, then puts the manager back as it
// was, also when the pass fails. No square-paper question is asked on the way.
void DoTempQuarterRender(TModPaintSim& sim, TQuarter q) {
    TQuarterModeMan& m = Paper->ArtworkInfo.QuarterModeMan;
    struct TRestore {
        TQuarterModeMan& M;
        bool Enabled, Auto;
        TQuarter Quarter;
        ~TRestore() {
            M.SetEnabled(Enabled);
            M.SetCurrentQuarter(Quarter);
            M.AutoSetSquarePaper = Auto;
        }
    } restore{m, m.Enabled(), m.AutoSetSquarePaper, m.CurrentQuarter()};
    m.AutoSetSquarePaper = false;
    m.SetEnabled(true);
    m.SetCurrentQuarter(q);
    QuarterPassOverActiveSet(sim);
}

} // namespace

void TSimComposition::BindArtworkInfo() {
    TModPaintSim& sim = FSim;
    TSettingsModel& m = sim.Settings;
    if (!Paper) return;
    TArtworkInfo& a = Paper->ArtworkInfo;

    // Readers.
    CacheDisplayHost.Artwork = [] {
        return Paper ? DisplayValues(Paper->ArtworkInfo) : TArtworkDisplayValues{};
    };
    sim.TexOpHost.TextureHighlightModulation = [] {
        return Paper ? Paper->ArtworkInfo.TextureHighLightMod() : 1.0f;
    };
    sim.TexOpHost.QuarterTransform = [] {
        return Paper ? Paper->ArtworkInfo.QuarterModeMan.GetParam() : TQuarterParam{};
    };
    if (SimStepper.Module == &sim)
        SimStepper.Host.QuarterModeEnabled = [] {
            return Paper && Paper->ArtworkInfo.QuarterModeMan.Enabled();
        };
    if (TModuleFramePasses* fp = sim.FramePasses())
        fp->OnQuarterModePass = [&sim] { QuarterPassOverActiveSet(sim); };
    if (BrushHead)
        BindBrushUndo(*BrushHead, [] {
            return Paper ? Paper->ArtworkInfo.QuarterModeMan.GetUndoQuarter() : qtUndefined;
        });
    if (UndoManager)
        UndoManager->FDoPerformTempQuarterRender = [&sim](TQuarter q) {
            if (Paper) DoTempQuarterRender(sim, q);
        };

    // Writers: the paper panel and the layer panel.
    TPaperMatHooks& p = PaperMat.Hooks;
    p.SetUserGranulation = [](float v) {
        if (Paper) Paper->ArtworkInfo.GranulationParam().SetUserGranulation(v);
    };
    p.SetTexBias = [](float v) {
        if (Paper) Paper->ArtworkInfo.GranulationParam().SetTexBias(v);
    };
    p.SetTextureDegree = [](float v) {
        if (Paper) Paper->ArtworkInfo.SetTextureDegree(v);
    };
    p.SetEdgeDarkening = [](float v) {
        if (Paper) Paper->ArtworkInfo.EdgeDarkening = v;
    };
    p.SetEdgeRoughness = [](float v) {
        if (Paper) Paper->ArtworkInfo.EdgeRoughness = v;
    };
    p.SetDryTouchRemap = [](float v) {
        if (Paper) Paper->ArtworkInfo.SetPaperDryTouchRemap(v);
    };
    p.SetGranulationPerLayer = [](bool v) {
        if (Paper) Paper->ArtworkInfo.GranulationParam().SetPerLayer(v);
    };
    p.SetWrapAround = [](bool v) {
        if (Paper) Paper->SetWrapAround(v);
    };
    // Only once the simulation runs (the main window's initialisation comes after it).
    p.SetNominalHLDeg = [&sim](float v) {
        if (Paper && sim.Initialized()) Paper->ArtworkInfo.SetNorminalHLDeg(v);
    };
    p.PrepPaperTextureMap = [&sim] {
        if (sim.Initialized()) sim.PrepPaperTextureMap();
    };
    Layers.Hooks.SetLayerBlend = [](int i, float v) {
        if (Paper && i >= 0 && i < 3) Paper->ArtworkInfo.LayerBlend[size_t(i)] = v;
    };
    // The painting starts with the blends the panel shows (a slider left at its default never
    // reports a change).
    const TSettingId blends[3] = {TLayersCtl::FrameImageSlider_Layer_Overall_Blend,
                                  TLayersCtl::FrameImageSlider_Layer_Pale_Transparency,
                                  TLayersCtl::FrameImageSlider_Pale_Color_Fade_Thres};
    for (size_t i = 0; i < 3; ++i)
        a.LayerBlend[i] = m.Float(blends[i]);

    // Events.
    a.OnAlphaModeChange = [&sim](void*) {
        if (CacheDisplayHost.CacheCompositeMaterial) UpdateCacheCompositeShader(sim);
    };
    a.OnTextureDegreeChange = [](void*) {
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    };

    // What the file reaches beyond the paper.
    TArtworkInfoLinks& l = Paper->ArtworkInfoLinks;
    l.SetLayerCount = [&sim](int32_t n) { sim.UserSetLayerCount(n); };
    l.ArtworkAlphaMode = [] { return AlphaModeMan.GetAlphaMode(); };
    l.SetArtworkAlphaMode = [](TArtworkAlphaMode mode) { AlphaModeMan.SetAlphaMode(mode); };
    // Square paper for the rotating quarter modes, as the user's own crop/expand (undoable).
    Paper->OnUserCropExpand = [&sim](const TMargin4i& d) { sim.UserCropExpand(d); };
    l.MakeOldRGBCompatible = [this] { Colors.MakeOldRGBCompatible(); };
    l.SetGranulationPerLayerSwitch = [&m](bool v) { m.SetBool(TPaperMatCtl::Switch_GranulationPerLayer, v); };
    l.ConsoleDisplay = [](const std::string& s) {
        if (Console) Console->Display(s);
    };
    // The flow pass marks the paper's colour only in the alpha mode taken from RGB.
    if (TSimFlowPasses* f = sim.FlowPasses())
        f->Host.MarkMode = [] { return AlphaModeMan.GetAlphaMode() == 0 ? glm::vec3(1.0f) : glm::vec3(0.0f); };
    l.OverlayUnderlay = [this] { return OverlayUnderlayValues(); };
    l.SetOverlayUnderlay = [this](const TOverlayUnderlayValues& v) { SetOverlayUnderlayValues(v); };
}

// The overlay and underlay controls' values. An image's alpha above 0 is the visible alpha now in
// effect; at 0 the image is hidden (or faded out) and the kept slider alpha and eye stand.
TOverlayUnderlayValues TSimComposition::OverlayUnderlayValues() const {
    TOverlayUnderlayValues v = FRefImages;
    if (Overlay) {
        v.OverlayBlendMode = Overlay->BlendMultiply() ? 1 : 0;
        if (Overlay->Alpha() > 0.0f) {
            v.OverlayAlpha = Overlay->Alpha();
            v.OverlayVisible = true;
        }
    }
    if (Underlay && Underlay->Alpha() > 0.0f) {
        v.UnderlayAlpha = Underlay->Alpha();
        v.UnderlayVisible = true;
    }
    return v;
}

void TSimComposition::SetOverlayUnderlayValues(const TOverlayUnderlayValues& v) {
    FRefImages = v;
    FRefImages.OverlayLightBoxLevel = std::clamp(v.OverlayLightBoxLevel, -1, 5);
    FRefImages.OverlayAlpha = std::clamp(v.OverlayAlpha, 0.0f, 1.0f);
    FRefImages.UnderlayAlpha = std::clamp(v.UnderlayAlpha, 0.0f, 1.0f);
    if (Overlay) {
        Overlay->SetBlendMultiply(v.OverlayBlendMode == 1);
        Overlay->SetAlpha(FRefImages.OverlayVisible ? FRefImages.OverlayAlpha : 0.0f);
    }
    if (Underlay) Underlay->SetAlpha(FRefImages.UnderlayVisible ? FRefImages.UnderlayAlpha : 0.0f);
    if (CacheManager) CacheManager->SetDirtyByContent(true);
}

} // namespace lw
