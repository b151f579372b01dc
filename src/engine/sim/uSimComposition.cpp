/*
 * Ties the paint module to the settings panels, brush head, paper, view caches, stepper and
 * display programs by filling their callback slots with small lambdas. The constructor subscribes
 * to the settings at once; BindInitialised comes later, binds the objects and then runs the paper
 * panel's handlers again so that their values travel through the new hooks. A setting change thus
 * goes from its handler to a hook and on to the paper, brush or caches. Many of the slots live in
 * program-wide objects, so the destructor empties slots that lead back to this object or the brush
 * head. EmptyHooks walks the same callback tables and names the entries nobody filled.
 */
#include "uSimComposition.h"
#include "uSnapCamera.h"

#include "uBlurPassMan.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uBrushSettings.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uFlowMaskGenerator.h"
#include "uFullModeStamps.h"
#include "uGLTexture.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimMisc.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uSystemInfo.h"
#include "uTexOpBindings.h"
#include "uUndoManager.h"
#include "uVisShaders.h"

namespace lw {

namespace {
// Handed out below as a plain function for several hooks, so the manager is looked up at each call
// and not at binding. With no cache manager the request is dropped.
void UpdateAllCaches() {
    if (CacheManager) CacheManager->UpdateAllCache();
}
// Where UpdateAllCaches asks for an update of the caches, this one flags their content as dirty.
// The render mode switch, the paper panel and the module host all come through here.
void MarkCachesDirty() {
    if (CacheManager) CacheManager->SetDirtyByContent(true);
}
} // namespace

TSimComposition::TSimComposition(TModPaintSim& sim)
    : PaperMat(sim.Settings), Layers(sim.Settings), Colors(sim.Settings), RGBASwitch(sim.Settings, Colors),
      PaperTextures(sim), FSim(sim) {
    // Runs in the body, when all members exist, because the handlers reach into Colors. The
    // objects that may come later, the brush head and the cache manager, are tested by the
    // handlers at the time they run.
    BindSettingsHandlers();
}

// The body runs while PaperMat, Colors and the other members are still alive, so everything that
// points at them can be cut loose here before they are destroyed. A new hook that captures this
// and is stored outside this object needs its own line here, or it would be called on a dead
// object.
TSimComposition::~TSimComposition() {
    UnbindFullModePasses();
    UnbindRGBASwitch();
    // Some of these handlers capture this, and the settings model belongs to the module, not to
    // this object. Without the loop the next slider change would call into freed memory.
    for (int t : FTokens)
        FSim.Settings.Unsubscribe(t);
    AlphaModeMan.SetOnChange(nullptr);
    // The program-wide display hooks outlive this object and the brush head they read.
    if (VisDisplayHost.PaperMat == &PaperMat) VisDisplayHost.PaperMat = nullptr;
    CacheDisplayHost.BrushErasing = nullptr;
    CacheDisplayHost.ImageExportRunning = nullptr;
    VisDisplayHost.EraserErasing = nullptr;
    VisDisplayHost.EraserControl = nullptr;
    VisDisplayHost.PusherMode = nullptr;
    VisDisplayHost.PigmentAdjusterMode = nullptr;
    VisDisplayHost.BrushWetness = nullptr;
    VisDisplayHost.BrushWidth = nullptr;
    VisDisplayHost.BrushWaterLevel = nullptr;
    VisDisplayHost.TuftLength = nullptr;
    VisDisplayHost.FirstTuftRootTurn = nullptr;
    // This hook captures this and hands out the texture held in FLoadingTex, which goes away with
    // the object.
    VisDisplayHost.LoadingTexture = nullptr;
    VisDisplayHost.BrushColorArray = nullptr;
    VisDisplayHost.FootprintWater = nullptr;
    VisDisplayHost.TipSplit = nullptr;
    FSim.TexOpHost.GLPaperSize = nullptr;
    FSim.TexOpHost.StepperFrameCount = nullptr;
    OnTextureOpGPUError = nullptr;
    // The stepper is a shared object that may serve another module by now. Its handler captures
    // this module, so it is emptied only while the stepper still points here; a handler set for
    // another module stays.
    if (SimStepper.Module == &FSim) SimStepper.Host.OnGPUException = nullptr;
    // BlendParams reads Colors through this. A module without flow passes returns null and has
    // nothing to empty.
    if (TSimFlowPasses* f = FSim.FlowPasses()) {
        f->Host.BlendParams = nullptr;
        f->Host.MarkMode = nullptr;
    }
    SFXMan.FOnDryPaper = nullptr;
    // Paper is a global that can be null at this point, in which case its links need no clearing.
    if (Paper) {
        Paper->ArtworkInfoLinks.OverlayUnderlay = nullptr;
        Paper->ArtworkInfoLinks.SetOverlayUnderlay = nullptr;
    }
}

// Subscribes to the settings whose changes reach the module, the brush or the caches. Each
// OnChange returns a token that must go into FTokens, since the destructor ends just the
// subscriptions it finds there.
void TSimComposition::BindSettingsHandlers() {
    TSettingsModel& m = FSim.Settings;
    // The artwork alpha mode: the settings window's list sets it; each change shows on the colour panel.
    FTokens.push_back(m.OnChange(TSettingsCtl::ComboBox_ArtworkAlphaMode, [&m](TSettingId id) {
        const int32_t v = m.Index(id);
        // The list index is cast straight to the enum, so a value outside laAlphaFromRGB to
        // laStraightRGBA is dropped and the present mode stays.
        if (v >= laAlphaFromRGB && v <= laStraightRGBA) AlphaModeMan.SetAlphaMode(TArtworkAlphaMode(v));
    }));
    // The panel listens to the mode manager and not to the list above, so the path is list,
    // manager, panel. A mode set on the manager by other code takes the same last step.
    AlphaModeMan.SetOnChange([this](void*) { Colors.OnAlphaModeChange(AlphaModeMan.GetAlphaMode()); });
    // The cached-rendering list (the oil and floating-ink modes set it too) picks the active layer's
    // display program and whether the views are cached; the views render again with it.
    FTokens.push_back(m.OnChange(TSettingsCtl::ComboBox_CachedRendering, [this, &m](TSettingId id) {
        const int32_t v = m.Index(id);
        // An index outside rmCache to rmNone changes nothing: the mode, the dirty marks and the
        // display callback are all left alone.
        if (v < rmCache || v > rmNone) return;
        FSim.SetRenderMode(TRenderCacheMode(v));
        // The mark comes after SetRenderMode, so that views drawn again because of it use the new
        // mode. The optional callback is last and finds both steps done.
        MarkCachesDirty();
        if (OnDisplayModeChanged) OnDisplayModeChanged();
    }));
    // The colour panel's wetness slider: the eraser's strength while it erases, else the brush's
    // water unless easy levels step it; the brush panel's feibai follows either way.
    FTokens.push_back(m.OnChange(TColorsCtl::FrameSlider_Master_Wetness, [this, &m](TSettingId id) {
        // Without a brush head there is neither an eraser nor a loading to write to, so the whole
        // handler is skipped, the feibai update included.
        if (!BrushHead) return;
        const float v = m.Float(id);
        TBrushLoading& l = *BrushHead->BrushLoading;
        // One slider, two targets. With the slider at 0.4 while erasing, the eraser's strength
        // becomes 0.4 and the brush's water keeps its value. When not erasing, 0.4 goes to
        // SetMasterWetness, except with easy wetness levels on, where the slider writes nothing.
        if (BrushHead->Eraser.IsErasing())
            BrushHead->Eraser.Strength = v;
        else if (!l.EasyWetnessLevels())
            BrushHead->SetMasterWetness(v);
        // The feibai update takes the brush's own wetness, not the slider's value, and reads it
        // after the branches above. While erasing at 0.4 it therefore still gets the water of the
        // brush and not the eraser's strength.
        if (TBrushSettingsBinding* b = FSim.BrushSettings())
            b->UpdateFeibai(m.Float(TBrushCtl::FrameImageSlider_Feibai_Easy), l.MasterWetness().FValue);
    }));
    // The grey view and wet darkening choose the composite. The grey view is the final composite's
    // alone (the layers the caches hold keep their colours): the canvas shows it on its next frame
    // and only the thumbnail caches, which compose their own picture, render again, which keeps the
    // switch quick on a large paper. Wet darkening changes the layers' look: every view renders.
    for (TSettingId id : {TSettingId(TSettingsCtl::scGPSwitch_BlackAndWhite),
                          TSettingId(TSettingsCtl::ComboBox_GrayScaleMode),
                          TSettingId(TSettingsCtl::Switch_WetDarkening_UnsettledPaint)})
        FTokens.push_back(m.OnChange(id, [this](TSettingId id) {
            // The subscription is made in the constructor, so a change can arrive before the
            // module is initialised or the composite material exists. The shader choice is then
            // left out, while the cache update below still runs if there is a cache manager.
            if (FSim.Initialized() && CacheDisplayHost.CacheCompositeMaterial)
                UpdateCacheCompositeShader(FSim);
            // The id tested here is the handler's own parameter, the setting that changed, and not
            // the loop variable of the same name, which is not captured. One lambda can so serve
            // all three settings.
            if (id == TSettingId(TSettingsCtl::Switch_WetDarkening_UnsettledPaint))
                UpdateAllCaches();
            else if (CacheManager)
                CacheManager->UpdateFinalComposite();
        }));
}

// Fills the hooks that need the module's parts. The brush head is read from its global once, and
// the lambdas keep that raw pointer, so a head created or replaced afterwards is not picked up
// without another call. Paper, the cache manager and the screen cache are looked up at each call
// instead and may come and go.
void TSimComposition::BindObjects() {
    TModPaintSim& sim = FSim;
    TSettingsModel& m = sim.Settings;
    TBrushHead* head = BrushHead;

    // Paper-material panel -> paper, caches and the colour-flow inputs.
    TPaperMatHooks& p = PaperMat.Hooks;
    // The paper setters write to whatever paper exists at the time of the call. With none the
    // value is dropped, and the panel's setting remains the place it is kept.
    p.SetAbsorbance = [](float v) {
        if (Paper) Paper->Absorbance = v;
    };
    // Without a paper the slider's setting is returned in place of the paper's absorbance, so a
    // caller gets a usable value in both cases.
    p.GetAbsorbance = [&m] {
        return Paper ? Paper->Absorbance : m.Float(TPaperMatCtl::FrameImageSlider_Absorbance);
    };
    p.SetColorSeepDegree = [](float v) {
        if (Paper) Paper->SetColorSeepDegreeUserInput(v);
    };
    p.SetEvaporationBoundary = [](float v) {
        if (Paper) Paper->Evaporation.Boundary = v;
    };
    p.SetEvaporationSurface = [](float v) {
        if (Paper) Paper->Evaporation.Surface = v;
    };
    // Unlike its neighbours this hook writes back into the settings and not into a field of the
    // paper.
    p.SetPigmentHindrance = [&m](float v) { m.SetFloat(TPaperMatCtl::FrameSlider_Hindrance_Pigment, v); };
    p.SetTextureScale = [&sim](float v) { sim.PaperTextureScale = v; };
    // A height of 0 stands for no paper. A caller that divides by the result has to allow for it.
    p.GetPaintMapHeight = [] { return Paper ? Paper->PaintSimDimensons.GetPaintMapDim().Height : 0; };
    p.UpdateAllCache = UpdateAllCaches;
    p.SetDirtyByContent = MarkCachesDirty;
    // A raw pointer to a member of this object in a program-wide host. The destructor takes it out
    // only if it is still this one, so a second composition bound in the meantime keeps its own.
    VisDisplayHost.PaperMat = &PaperMat;
    Layers.Hooks.UpdateAllCache = UpdateAllCaches;
    BindPaperDryerAndEffects();
    BindSettlerAndLifter();
    BindArtworkInfo();
    BindRGBASwitch();
    BindBrushMarks();
    BindParticles();
    BindSnapshotHooks(FSim);
    BindFullModePasses();

    // Colour panel -> the brush's loading.
    TColorsHooks& c = Colors.Hooks;
    c.UpdateAllCache = UpdateAllCaches;
    if (head) {
        // A borrowed pointer: the brush head owns the loading, and these three hooks are valid as
        // long as the head keeps that same object.
        TBrushLoading* l = head->BrushLoading.get();
        c.SetSourceAlphaMode = [l](int mode) { l->SetSourceAlphaMode(static_cast<TSourceAlphaMode>(mode)); };
        c.SetUserAlpha = [l](float a) { l->UserAlpha = a; };
        // Unlike the user alpha, which is just stored, a new master alpha is followed by
        // UpdateAdjustment. The value has to be stored first for that call to see it.
        c.SetMasterAlpha = [l](float a) {
            l->MasterAlpha = a;
            l->UpdateAdjustment(false);
        };
    }

    // Module host entries the caches and the brush answer.
    TPaintSimHost& h = sim.Host;
    // The test for the material guards calls that come before the caches have made their composite
    // program; such a call does nothing.
    h.UpdateCacheCompositeShader = [&sim] {
        if (CacheDisplayHost.CacheCompositeMaterial) UpdateCacheCompositeShader(sim);
    };
    h.MarkCachesDirtyByContent = MarkCachesDirty;
    h.SetCacheSimplifiedMode = [](bool v) {
        if (CacheManager) CacheManager->SetSimplifiedMode(v);
    };
    if (head)
        h.SetBrushLiteMode = [head](bool lite) { head->BrushLoading->MasterWetness().SetLiteMode(lite); };

    // The stepper's per-pass mesh and stripe choice reach the brush head.
    if (TModuleFramePasses* fp = sim.FramePasses(); fp && head) {
        fp->OnSetBrushMeshInUse = [head](TMeshInUse u) { head->SetMeshInUse(u); };
        fp->OnSetTipStripeMode = [head](TStripeMode s) { head->TipStripeManager.SetUseStripe(s); };
    }
    // The stepper's host is shared, so it is filled only when the stepper drives this module. The
    // destructor and EmptyHooks make the same test.
    if (SimStepper.Module == &sim) {
        TSimStepperHost& s = SimStepper.Host;
        s.ApplyToActivePaint = [&m] { return m.Bool(TBrushCtl::Switch_Brush_ApplyTo_ActivePaint); };
        s.ApplyToSettledPaint = [&m] { return m.Bool(TBrushCtl::Switch_Brush_ApplyTo_SettledPaint); };
        // The settled-paint modes redraw the screen cache's bottom stack and active layer after
        // the dry-mask pass; the blender marks the bottom stack dirty.
        s.RefreshSettledPaintCache = [] {
            // Both calls below draw into the screen cache, so having the object is not enough and
            // it must be initialised too. The bottom stack is drawn before the layer is updated.
            if (!ScreenCaching || !ScreenCaching->Initialized()) return;
            ScreenCaching->RenderBottomStack();
            ScreenCaching->UpdateLayer(1);
        };
        s.MarkBottomStackDirty = [] {
            if (ScreenCaching) ScreenCaching->MarkBottomStackDirty();
        };
        // A failure inside a frame: recovered from, or reported with the painting kept.
        s.OnGPUException = [&sim](const std::string& msg) {
            // Whether the failure came from the GPU is asked when the hook runs, not when it is
            // bound, and is passed on beside the message.
            sim.DoOnFrameException(msg, InFlightExceptionIsGPUError());
        };
    }
    if (TSimFlowPasses* f = sim.FlowPasses()) {
        // Reads the same switch as the stepper's entry of this name, at each call, so the two
        // agree on whether the active paint is being worked on.
        f->Host.ApplyToActivePaint = [&m] { return m.Bool(TBrushCtl::Switch_Brush_ApplyTo_ActivePaint); };
        f->Host.BlendParams = [this] { return Colors.BlendParams(); };
        f->Host.FlowVectorMultiplier = [&m] { return GetFlowVectorMultipler(m); };
        if (head) f->Host.BrushExpression = [head] { return head->Expression.FSpeedModFactor; };
    }
    if (TSimDeposition* d = sim.Deposition()) {
        d->Host.ApplyToSettledPaint = [&m] { return m.Bool(TBrushCtl::Switch_Brush_ApplyTo_SettledPaint); };
        d->Host.LiteMode = [&sim] { return sim.LiteMode(); };
        if (head) {
            d->Host.EraserStrength = [head] { return head->Eraser.Strength; };
            d->Host.StripesInUse = [head] { return head->TipStripeManager.IsUsingStripe(); };
        }
        // Bound inside this branch because the lambda keeps the deposition pass by raw pointer.
        // The destructor empties the slot with the other display hooks.
        VisDisplayHost.FootprintWater = [d] { return d->CurrentFootprintWater(); };
    }
    // Asked afresh at each call, so a change of paper size shows without binding again. The copy
    // only turns the program's vector type into the glm one the host expects.
    sim.TexOpHost.GLPaperSize = [&sim] {
        const TVector2f g = sim.GLPaperSize();
        return glm::vec2(g.x, g.y);
    };
    sim.TexOpHost.StepperFrameCount = [] { return SimStepper.FrameCount; };
    // A read-back of the memory viewer that failed on the GPU.
    OnTextureOpGPUError = [&sim](const std::string& msg) { sim.DoOnGPUException(msg); };
    // Dry-mask repairs at the eraser's touch-down and before layers merge; a stroke end asks for
    // FixLastDab, which the module runs at the host's next ConsumeFixLastDabRequest (the main window
    // puts its own frame-bound request in place).
    sim.LayerOps.DryMaskFill = [&sim] { sim.DryMaskFill(); };
    if (TSimStrokeEvents* e = sim.StrokeEvents()) {
        e->Host.DryMaskFill = [&sim] { sim.DryMaskFill(); };
        e->Host.RequestFixLastDab = [&sim] { sim.RequestFixLastDab(); };
        // The colour panel's wetness slider shows the brush's water without running its handler.
        e->Host.SettingsMasterWetnessChange = [&m, &sim](float w) {
            m.SetValueSilently(TColorsCtl::FrameSlider_Master_Wetness, w);
            // The silent write above skips the slider's handler, which would otherwise have
            // updated the feibai, so it is done here with the new wetness w. Running the handler
            // instead would send w back to the brush, or to the eraser's strength while erasing.
            if (TBrushSettingsBinding* b = sim.BrushSettings())
                b->UpdateFeibai(m.Float(TBrushCtl::FrameImageSlider_Feibai_Easy), w);
        };
    }

    // Display handlers: the eraser's composite and the brush's look.
    if (head) {
        CacheDisplayHost.BrushErasing = [head] { return head->Eraser.IsErasing(); };
        VisDisplayHost.EraserErasing = [head] { return head->Eraser.IsErasing(); };
        VisDisplayHost.EraserControl = [head] { return static_cast<int>(head->Eraser.FControl); };
        VisDisplayHost.PusherMode = [head] { return head->PusherMode(); };
        VisDisplayHost.PigmentAdjusterMode = [head] { return static_cast<int>(head->PigmentAdjusterMode()); };
        // This hook and BrushWaterLevel below ask the same wetness object for two different
        // values, the visual wetness and the plain one, so they are not interchangeable.
        VisDisplayHost.BrushWetness = [head] {
            return head->BrushLoading->MasterWetness().GetVisualWetness();
        };
        VisDisplayHost.BrushWaterLevel = [head] { return head->BrushLoading->MasterWetness().GetWetness(); };
        VisDisplayHost.BrushWidth = [head] { return head->Width(); };
        VisDisplayHost.TuftLength = [head] { return head->AbsoluteLength(); };
        // The chain from tuft to spine is followed at each call, so no pointer into the skeleton
        // is kept here. It does require a main tuft with a skeleton and a spine whenever the hook
        // runs.
        VisDisplayHost.FirstTuftRootTurn = [head] { return head->MainTuft().Skeleton->Spine->RootTurn(); };
        VisDisplayHost.LoadingTexture = [this] { return LoadingSwatchTexture(); };
        // Four colours along the loading's gradient, the first the one the quick stroke shows.
        VisDisplayHost.BrushColorArray = [head] {
            std::vector<TVector4f> c;
            // Dividing by 3 spreads the four samples over the whole gradient with both ends
            // included: 0, 1/3, 2/3 and 1. Another number of colours needs the divisor changed to
            // that number less one.
            for (int k = 0; k < 4; ++k)
                c.push_back(head->BrushLoading->GetColorAt(static_cast<float>(k) / 3.0f));
            return c;
        };
    }
}

// Gives the brush loading's picture as a texture, made on the first call and filled again only
// when the picture has changed. The texture stays owned by FLoadingTex, so callers borrow the
// pointer, and they must be ready for nullptr when there is no brush head or no complete picture.
TGLTexture* TSimComposition::LoadingSwatchTexture() {
    if (!BrushHead) return nullptr;
    const TLoadingTexture& t = BrushHead->BrushLoading->LoadingTexture();
    // Four bytes per texel are needed: a picture of 64 by 4 must hold at least 1024, or the copy
    // loop below would read past the end. The cast comes first so that the product is worked out
    // in size_t and cannot overflow an int.
    if (t.Width <= 0 || t.Height <= 0 || t.Bytes.size() < static_cast<size_t>(t.Width) * t.Height * 4) return nullptr;
    if (!FLoadingTex) {
        FLoadingTex = std::make_unique<TGLTexture>();
        FLoadingTex->SetWrap(twClampToEdge, twClampToEdge);
    }
    // The revision tells of new content and the two sizes of a new shape. When all three match,
    // the copy and the upload are skipped, which keeps repeated calls cheap.
    if (t.Revision != FLoadingTexRevision || FLoadingTex->Width() != t.Width || FLoadingTex->Height() != t.Height) {
        TPixels32 p;
        p.SetSize(t.Width, t.Height);
        for (size_t i = 0; i < p.Pixels.size(); ++i) {
            const uint8_t* b = &t.Bytes[i * 4];
            // Moves the fourth byte to the top and keeps the order of the other three below it:
            // the bytes 10 20 30 FF (hex) become FF102030. Each byte is widened to uint32_t before
            // its shift, as a shift by 24 could overflow a signed int.
            p.Pixels[i] = uint32_t(b[3]) << 24 | uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | uint32_t(b[2]);
        }
        FLoadingTex->SetPicture(std::move(p));
        // Stored after the upload, so if SetPicture throws, the old revision stays and the next
        // call tries again.
        FLoadingTexRevision = t.Revision;
    }
    return FLoadingTex.get();
}

// The second stage of the wiring, for when the objects exist. BindObjects has to come first,
// because the handlers run further down pass their values on through the hooks it fills.
void TSimComposition::BindInitialised() {
    BindObjects();
    BindImageImporter();
    BindDeveloperRows();
    TSettingsModel& m = FSim.Settings;
    // What a restore of the paper panel passes on: evaporation, colour seep and texture scale.
    PaperMat.SetInitialized(true);
    // The settings already hold their values, so no change would fire by itself; running the
    // handlers by hand carries those values over. The explicit TSettingId gives the braced list a
    // single element type to loop over.
    for (TSettingId id : {TSettingId(TPaperMatCtl::FrameSlider_EvaporBoundary),
                          TSettingId(TPaperMatCtl::FrameSlider_evapor_Surf),
                          TSettingId(TPaperMatCtl::FrameImageSlider_Color_Deposit_On_Saturated_Paper),
                          TSettingId(TPaperMatCtl::FrameSlider_Paper_Texture_Scale)})
        m.RunChangeHandlers(id);
    PaperMat.UpdateStreakFactors();
    Colors.SettingsInitialized = true;
    // UpdateGPUMemoryUsage returns at once unless this flag is set, so it is raised here to make
    // the first call do its work.
    FSim.NeedRefreshMemUsage = true;
    UpdateGPUMemoryUsage();
}

// Cheap to call often, since the work is done only after something has raised NeedRefreshMemUsage.
// Apart from that flag it can change the automatic undo level and the caption that shows it.
void TSimComposition::UpdateGPUMemoryUsage() {
    if (!FSim.NeedRefreshMemUsage) return;
    // The order of the tests matters: RefreshAutoUndoLevel can change the level, and
    // short-circuiting keeps it from being called without an undo manager or in the middle of a
    // stroke. The caption is renewed only when it returns true.
    if (UndoManager && !(BrushHead && BrushHead->IsStroking()) &&
        UndoManager->RefreshAutoUndoLevel(SystemInfo.GPUInfo.GPUTier)) {
        // The lw:: prefix is needed because the member of the same name hides the free function
        // that makes the text.
        AutoUndoLevelCaption = lw::AutoUndoLevelCaption(UndoManager->LevelOfUndo());
        if (ShowAutoUndoLevel) ShowAutoUndoLevel(AutoUndoLevelCaption);
    }
    FSim.NeedRefreshMemUsage = false;
}

// Entries whose empty state is the program's own object (the undo manager, the paper, the 2-D
// stamp, the current GL context) are overrides for tests, not hooks, and are not listed.
std::vector<std::string> TSimComposition::EmptyHooks() const {
    std::vector<std::string> empty;
    const TModPaintSim& sim = FSim;
// Expects a host h and its type name s in the enclosing block. In the first block H(FreezeViewer)
// adds "TLayerOpsHooks.FreezeViewer" if that callback is empty. The lists are kept by hand, so a
// hook added to a host must be added here too or its absence goes unreported.
#define H(member)                                                                                            \
    if (!h.member) empty.push_back(std::string(s) + "." #member)
    {
        const auto& h = sim.LayerOps;
        const char* s = "TLayerOpsHooks";
        H(FreezeViewer);
        H(MeltViewer);
        H(BeginTreeUpdate);
        H(EndTreeUpdate);
        H(WaitCursor);
        H(ScreenHint);
        H(ScreenHintDone);
        H(RefreshSettingsThumbnails);
        H(SwapLayerRows);
        H(ReapplyActiveLayer);
        H(SelectLayerRow);
        H(SetThumbnailLayerCount);
        H(SetFileStatus);
        H(ArtworkFileVersion);
        H(FileVersionToSave);
        H(DebugPlanesVisible);
        H(RebuildDebugPlanes);
        H(DryMaskFill);
        H(SettleTopLayer);
        H(FlipReferenceImages);
        H(UpdateReferenceDimScale);
        H(RenderNow);
    }
    {
        const auto& h = sim.ExtraImageOps;
        const char* s = "TExtraImageOpsHooks";
        H(UnderlayToggleClear);
        H(UnderlayChanged);
        H(FreezeViewer);
        H(MeltViewer);
    }
    {
        const auto& h = sim.Host;
        const char* s = "TPaintSimHost";
        H(ScreenCacheRefreshFPSLimit);
        H(DefaultLayerCount);
        H(OnPaperDimBeforeChange);
        H(OnPaperDimAfterChange);
        H(SetGLPaperDimension);
        H(SetPaperGrid);
        H(ResetView);
        H(ClearPromptToSave);
        H(SetCadencerEnabled);
        H(PreloadQuickStrokeShaders);
        H(SettingsSetSystemMode);
        H(SetBrushLiteMode);
        H(BrushPigmentAdjusterOn);
        H(BrushInSprayerMode);
        H(GetBrushDepositRect);
        H(OnBrushDimChange);
        H(OnSprayerModeChange);
        H(OnTuftLengthChange);
        H(OnEyeDropperEnabledChange);
        H(DepositColorChange);
        H(FootprintColorMode);
        H(LoadingBaseColorChange);
        H(VeryEasyLevelConsumed);
        H(SetPromptToSave);
        H(OnStrokeStart);
        H(PointerOverCanvas);
        H(MainWindowInitialized);
        H(BrushActivity);
        H(BrushParamChange);
        H(NonIdleFrameRate);
        H(ClearUndoHistory);
        H(PushPauseGPU);
        H(PopPauseGPU);
        H(ApplyToAllLayers);
        H(SetCacheSimplifiedMode);
        H(MarkCachesDirtyByContent);
        H(SetScreenCachingEnabled);
        H(SetCachesPaused);
        H(UpdateCacheCompositeShader);
        H(SizeThumbnailCaches);
        H(RenderRawPreview);
        H(StepperFrameBody);
        H(GenerateDistanceMap);
        H(SizeSDFGenerator);
        H(ReportMemoryUsage);
    }
    // If the stepper serves another module, its hooks say nothing about this one and are left out
    // of the list.
    if (SimStepper.Module == &sim) {
        const auto& h = SimStepper.Host;
        const char* s = "TSimStepperHost";
        H(UserPanning);
        H(MovingLayer);
        H(QuickStroke);
        H(CtrlPressed);
        H(StiffnessSetting);
        H(CheckStraightenBrush);
        H(UpdateCaption);
        H(PaperPlaneSize);
        H(PaperBusy);
        H(QuarterModeEnabled);
        H(BrushStroking);
        H(BrushTouching);
        H(SprayerMode);
        H(Simple2D);
        H(PigmentAdjusterOn);
        H(BlenderOn);
        H(PusherMode);
        H(EraserActive);
        H(EraserErasing);
        H(ApplyToActivePaint);
        H(ApplyToSettledPaint);
        H(NeedsSettledPaintRefresh);
        H(FootprintWater);
        H(BrushSimWetness);
        H(ShouldUseStripe);
        H(UpdateFeibai);
        H(FeibaiKeepLast);
        H(OnStrokeProgress);
        H(MotionLength);
        H(ResetUpdating);
        H(TickExpression);
        H(StrokeRect);
        H(SettleOverlayTick);
        H(DryerProgress);
        H(DryerApplyingMoisture);
        H(DryCompletely);
        H(SettlerResetAutoRegional);
        H(BlurManagerEnabled);
        H(RefreshSettledPaintCache);
        H(MarkBottomStackDirty);
        H(SFXTick);
        H(OnGPUException);
    }
    // The passes are optional parts of the module. Without one there is no host to look into, and
    // its hooks are not counted as empty.
    if (sim.Deposition()) {
        const auto& h = sim.Deposition()->Host;
        const char* s = "TDepositionHost";
        H(LiteMode);
        H(EraserActive);
        H(PigmentAdjusterOn);
        H(QuickStroke);
        H(NewStrokeMode);
        H(ApplyToSettledPaint);
        H(SprayerMode);
        H(Wetness);
        H(MasterWetness);
        H(Pressure);
        H(MotionAlpha);
        H(FeibaiModulation);
        H(GroundLevel);
        H(EffectorMatrix);
        H(MotionVector);
        H(PusherMode);
        H(StripesInUse);
        H(FirstFrameOfStroke);
        H(RenderingLinkMesh);
        H(MainMeshInUse);
        H(LowestPointColorIndex);
        H(ColorAt);
        H(DepositColor);
        H(LoadingPremultiplied);
        H(EraserStrength);
        H(AlphaMode);
        H(PaperPlaneSize);
        H(NonIdleFrameRate);
        H(BrushMarkState);
        H(PaperHeight);
        H(DryOnDry);
        H(FrameTime);
    }
    if (sim.FlowPasses()) {
        const auto& h = sim.FlowPasses()->Host;
        const char* s = "TFlowPassHost";
        H(BrushEraserOrAdjuster);
        H(BrushPusherMode);
        H(BrushSimWetness);
        H(BrushExpression);
        H(BrushTempNoColor);
        H(BrushRewetting);
        H(ApplyToActivePaint);
        H(FrameCount);
        H(WetAreaLock);
        H(CtrlPressed);
        H(SlowFrame);
        H(ClearSlowFrame);
        H(AdvectionScheme);
        H(ApplyScissorBox);
        H(DryingState);
        H(MoistureDelta);
        H(FramesPerSecond);
        H(SFXActive);
        H(SFXSourceSink);
        H(SFXBlockChannel);
        H(SFXChannel1Multiplier);
        H(SFXShouldApplySrcColMap);
        H(FlowVectorMultiplier);
        H(BlurParams);
        H(SettlerVector);
        H(BlendParams);
        H(MarkMode);
    }
    if (sim.StrokeEvents()) {
        const auto& h = sim.StrokeEvents()->Host;
        const char* s = "TSimStrokeHost";
        H(MasterWetnessOrStrength);
        H(BrushStrokeDown);
        H(BrushStrokeUp);
        H(BrushStroking);
        H(LoadingStart);
        H(LoadingStartWithColor);
        H(LoadingStrokeEnd);
        H(RecordSkeleton);
        H(Recording);
        H(RecordCommand);
        H(EyeDropperCanLoad);
        H(EyeDropperColor);
        H(EyeDropperHalfWay);
        H(SetEyeDropperStrokeDown);
        H(SetPromptToSave);
        H(OnStrokeStart);
        H(SettingsUpdateButtonStates);
        H(OverlayBrushDown);
        H(OverlayWetnessChange);
        H(CountStroke);
        H(ShowToolSwitchHint);
        H(StartedUp);
        H(BrushSetToolMode);
        H(SettingsMasterWetnessChange);
        H(SetFeibaiEasy);
        H(SetFloatingPointEasyWetness);
        H(RefreshAllViewCaches);
        H(SetNewStrokeEraserMode);
        H(UpdateCacheCompositeShader);
        H(MaskOutSettledPaint);
        H(DryMaskFill);
        H(FullMode);
        H(ColorBlurMode);
        H(BlurPassCount);
        H(RearmBlurPasses);
        H(RequestFixLastDab);
        H(CaptureAdjusterSource);
        H(SetupDryPaintMapFloat);
        H(ConvertDryPaintMap);
        H(ClearSupPaintMap);
        H(PaperStrokeDown);
        H(PaperStrokeUp);
        H(Scissoring);
    }
    // Without a brush head this block adds nothing, though hooks elsewhere that are bound only
    // with a head, such as SetBrushLiteMode, are still tested.
    if (BrushHead) {
        const auto& h = BrushHead->Host;
        const char* s = "TBrushHeadHost";
        H(SaveStrokeUndo);

        H(SettingsInitialized);
        H(DebugMode);
        H(AdjustBrushHeightAboveSurface);
        H(ShowRenderDab);
    }
    {
        const auto& h = CacheDisplayHost;
        const char* s = "TCacheDisplayHost";
        H(Artwork);
        H(ImageExportRunning);
        H(CheckerScale);
        H(BrushErasing);
        H(EraserResidueView);
        H(PaperDryerDrying);
        H(PixelScaling);
        H(LayersSnappedForAA);
        H(FreezeViewer);
        H(MeltViewer);
        H(InUndoRedo);
        H(GetRenderHiddenDebugPlane);
        H(SetRenderHiddenDebugPlane);
    }
    {
        // A program-wide host, tested whether or not there is a brush head. With none, BindObjects
        // skips entries such as BrushWidth and TuftLength, so they are listed here unless other
        // code has set them.
        const auto& h = VisDisplayHost;
        const char* s = "TVisDisplayHost";
        H(BrushOutline);
        H(BrushOpacity);
        H(ShadowPlaneColor);
        H(TuftVisRGBA);
        H(TuftDryMap);
        H(TuftLoadingUI);
        H(LoadingWaterDrop);
        H(TexVisMap);
        H(EyeDropperSample);
        H(HUDLoadingColorSize);
        H(HUDLoadingWaterAlpha);
        H(WetnessIndicatorAlpha);
        H(MediumHandle);
        H(FerruleTopVisible);
        H(DPIScale);
        H(PanningOrTouchRender);
        H(SpeedWhilePanning);
        H(DryingHint);
        H(InspectedTexture);
        H(BrushWaterLevel);
        H(BrushWetness);
        H(EraserControl);
        H(EraserErasing);
        H(PusherMode);
        H(PigmentAdjusterMode);
        H(FirstTuftRootTurn);
        H(TuftLength);
        H(BrushWidth);
        H(LoadingTexture);
        H(BrushColorArray);
        H(FootprintWater);
        H(TipSplit);
        H(OilPaint);
        H(NewUIMode);
        H(ThumbLayerVisible);
        H(SFXMapLoaded);
        H(SFXColorMapLoaded);
        H(SFXImageAlphas);
        H(SFXChannel2);
        H(SFXSourceSink);
        H(Underlay);
        H(Overlay);
        H(WetWholePaper);
    }
    {
        const auto& h = FSim.TexOpHost;
        const char* s = "TTexOpHost";
        H(GLPaperSize);
        H(TextureHighlightModulation);
        H(MainCameraSceneScale);
        H(QuarterTransform);
        H(StepperFrameCount);
        H(LayersSnappedForAA);
        H(RepaintMainViewer);
    }
    {
        const auto& h = PaperMat.Hooks;
        const char* s = "TPaperMatHooks";
        H(SetUserGranulation);
        H(SetTexBias);
        H(SetTextureDegree);
        H(SetAbsorbance);
        H(GetAbsorbance);
        H(SetEdgeRoughness);
        H(SetEdgeDarkening);
        H(SetPigmentHindrance);
        H(SetColorSeepDegree);
        H(RecordDeposition);
        H(SetEvaporationBoundary);
        H(SetEvaporationSurface);
        H(SetDryTouchRemap);
        H(SetTextureScale);
        H(GetPaintMapHeight);
        H(UpdateAllCache);
        H(SetDirtyByContent);
        H(PrepPaperTextureMap);
        H(SetGranulationPerLayer);
        H(SetWrapAround);
        H(SetNominalHLDeg);
    }
    {
        const auto& h = Layers.Hooks;
        const char* s = "TLayersHooks";
        H(SetLayerBlend);
        H(UpdateAllCache);
    }
    {
        const auto& h = Colors.Hooks;
        const char* s = "TColorsHooks";
        H(SetSourceAlphaMode);
        H(SetUserAlpha);
        H(SetMasterAlpha);
        H(RecordDeposition);
        H(UpdateAllCache);
    }
    {
        const auto& h = RGBASwitch.Hooks;
        const char* s = "TRGBASwitchHooks";
        H(ArtworkAlphaMode);
        H(SetArtworkAlphaMode);
        H(ConvertToRGBA);
        H(PaperHasContent);
        H(ClearWetAndSettledPaint);
        H(UpdateAllCache);
        H(FileVersion);
        H(IsNewBlankArtwork);
        H(UpdateToLatestVersion);
        H(AutoSettleOff);
        H(SetLayerBlendOptionsEnabled);
    }
#undef H
    // These callbacks sit singly on their objects and not in a host table, so they are tested one
    // by one, with names spelled in the same form of type, dot and member.
    if (Paper && !Paper->OnUserCropExpand) empty.push_back("TPaper.OnUserCropExpand");
    if (Paper && !Paper->ArtworkInfoLinks.SetOverlayUnderlay)
        empty.push_back("TArtworkInfoLinks.SetOverlayUnderlay");
    if (Paper && !Paper->ArtworkInfoLinks.OverlayUnderlay) empty.push_back("TArtworkInfoLinks.OverlayUnderlay");
    if (Paper && !Paper->OnRecordCommand) empty.push_back("TPaper.OnRecordCommand");
    if (BrushHead && !BrushHead->BrushLoading->OnRecordCommand)
        empty.push_back("TBrushLoading.OnRecordCommand");
    AppendEmptyParticleHooks(empty);
    return empty;
}

// Without a console nothing is collected at all. The total is printed last even when it is 0, so a
// clean result can be told from a report that did not run.
void TSimComposition::ReportEmptyHooks() const {
    if (!Console) return;
    const std::vector<std::string> empty = EmptyHooks();
    for (const std::string& n : empty)
        Console->Display("Empty hook: " + n);
    Console->Display("Empty hooks: " + std::to_string(empty.size()));
}

} // namespace lw
