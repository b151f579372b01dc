// The developer page's rows that reach the simulation: the settler's and the lifter's parameters,
// the settled-paint rendering parameters (which only redraw the view), the alpha-mode, stamp,
// blender and clean-colour commands, the paint precision and the undo manager's switches. The
// command buttons are always-notify rows: a press sets the row, the handler sets it back and runs.
#include <algorithm>
#include <cmath>

#include "uAlphaModeMan.h"
#include "uBrushHead.h"
#include "uBrushParams.h"
#include "uCacheManager.h"
#include "uEffectorManager.h"
#include "uGLShader.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPigmentBlender.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uUndoManager.h"
#include "uUndoOperation.h"
#include "uViewCache.h"

namespace lw {

// Connects developer settings rows to the objects that act on them by registering change handlers
// on the settings model. BindDeveloperRows registers them through two local helpers, one for value
// rows and one for buttons, and keeps the subscriptions in FTokens. The handlers read their rows
// and look up their targets when a change arrives, not at binding, so an absent settler, lifter or
// undo manager just makes the edit do nothing there. RefreshRendering is the shared view refresh:
// it marks cached content dirty and, outside three-stack mode, also calls UpdateLayer(1) on the
// screen cache.
void RefreshRendering() {
    if (CacheManager) CacheManager->SetDirtyByContent(true);
    if (ScreenCaching && !ScreenCaching->ThreeStackMode()) ScreenCaching->UpdateLayer(1);
}

// One slider drives two others along straight lines: t = 0 gives graininess 1.0 and softness 0.0,
// t = 0.4 gives 0.8 and 0.2, and t = 1 gives 0.5 for both. The slider is not clamped here, so its
// own range bounds the results.
void ApplyImprintTransit(TSettingsModel& m) {
    using S = TSettingsCtl;
    const float t = m.Float(S::FrameSlider_Imprint_Transit);
    m.SetFloat(S::FrameSlider_Graininess, 1.0f - 0.5f * t);
    m.SetFloat(S::FrameSlider_Softness, 0.5f * t);
    RefreshRendering();
}

void TSimComposition::BindDeveloperRows() {
    // Without this guard a second call would register every handler again, and one button press
    // would then run its command twice.
    if (FDeveloperRowsBound) return;
    FDeveloperRowsBound = true;
    TModPaintSim& sim = FSim;
    TSettingsModel& m = sim.Settings;
    using S = TSettingsCtl;
    // The handlers outlive this function, so run is copied into the closure. What is captured by
    // reference is FSim and its Settings, not locals, and those must live as long as the
    // subscriptions do.
    auto on = [this, &m](TSettingId id, std::function<void()> run) {
        FTokens.push_back(m.OnChange(id, [run](TSettingId) { run(); }));
    };
    // A command button: the row springs back before the command runs, so a failing command leaves
    // it up for the next press.
    auto command = [this, &m](TSettingId id, std::function<void()> run) {
        FTokens.push_back(m.OnChange(id, [&m, id, run](TSettingId) {
            // A change that leaves the row off is not a press and must not run the command.
            if (!m.Bool(id)) return;
            m.SetValueSilently(id, 0.0);
            run();
        }));
    };
    // The commands below that alter paint maps end with this. Unlike RefreshRendering it goes
    // through the host's hook, and it does nothing while that hook is unset.
    auto redraw = [&sim] {
        if (sim.Host.MarkCachesDirtyByContent) sim.Host.MarkCachesDirtyByContent();
    };
    // Evaluated at each press or edit, so rows can be bound before there is a paper. Paper is
    // tested before its layer manager is reached.
    auto initialised = [&sim] { return sim.Initialized() && Paper && Paper->LayerManager->Initialized(); };

    // ---- settling
    on(S::CheckBox_Settle_Auto_Regional, [&m] {
        if (PaintSettler) PaintSettler->SetAutoRegional(m.Bool(S::CheckBox_Settle_Auto_Regional));
    });
    on(S::FrBarSpinEdit_DryUpFlagFallOff, [&m] {
        if (PaintSettler) PaintSettler->SetDryUpFlagFallOff(m.Float(S::FrBarSpinEdit_DryUpFlagFallOff));
    });
    on(S::FrBarSpinEdit_FllodFillSrcThres, [&m] {
        // The row is scaled down before it is stored: a row value of 10 becomes a threshold of
        // 0.2.
        if (PaintSettler) PaintSettler->FloodFillSrcThres = m.Float(S::FrBarSpinEdit_FllodFillSrcThres) * 0.02f;
    });
    command(S::Button_FBMaskoutsettledpaint, [redraw] {
        if (!PaintLifter) return;
        PaintLifter->FBMaskOutSettledPaint(false);
        redraw();
    });
    // These rows push no value into an object; a change only asks for a redraw.
    for (TSettingId id : {TSettingId(S::FrBarSpinEdit_SP_SettleThre2), TSettingId(S::CheckBox_SP_FB_Remap),
                          TSettingId(S::FrBarSpinEdit_SP_FB_Remap0), TSettingId(S::FrBarSpinEdit_SP_FB_Remap1),
                          TSettingId(S::FrBarSpinEdit_SP_Patch_Remap0), TSettingId(S::FrBarSpinEdit_SP_Patch_Remap1)})
        on(id, RefreshRendering);

    // ---- interactive lift
    auto lifter = [&sim]() -> TPaintLifter* { return PaintLifter ? PaintLifter : sim.Lifter(); };
    // The lifter is the global one if there is one, otherwise the module's own. A negative index,
    // as with nothing selected, is raised to interval 0.
    on(S::ComboBox_InteractiveLift, [&m, lifter] {
        if (TPaintLifter* l = lifter()) l->SetLiftInterval(std::max(m.Index(S::ComboBox_InteractiveLift), 0));
    });
    // Pairs each row with the lifter field it sets, through a pointer to member, so one handler
    // body serves all the thresholds and a further one needs only another entry.
    const struct {
        TSettingId Id;
        float TPaintLifter::*Field;
    } thresholds[] = {
        {S::FrBarSpinEdit_InteractiveLift_Thres_Wetness0, &TPaintLifter::InteractiveLift_Thres_Wetness0},
        {S::FrBarSpinEdit_InteractiveLift_Thres_Wetness1, &TPaintLifter::InteractiveLift_Thres_Wetness1},
        {S::FrBSE_InteractiveLift_Thres_SDF0, &TPaintLifter::InteractiveLift_Thres_SDF0},
        {S::FrBSE_InteractiveLift_Thres_SDF1, &TPaintLifter::InteractiveLift_Thres_SDF1},
    };
    // The id and the field pointer are copied into each handler because the table is a local array
    // that no longer exists when a row changes.
    for (const auto& t : thresholds)
        on(t.Id, [&m, lifter, id = t.Id, field = t.Field] {
            if (TPaintLifter* l = lifter()) l->*field = m.Float(id);
        });
    // The stroke-masking threshold has no field of its own here: it re-applies the second wetness
    // threshold (the water-flow pass reads its value).
    on(S::FrBarSpinEdit_DryUpStrokeMaskingThress,
       [&m] { m.RunChangeHandlers(S::FrBarSpinEdit_InteractiveLift_Thres_Wetness1); });

    // ---- premultiplied alpha
    auto withWait = [&sim](const std::function<void()>& run) {
        if (sim.LayerOps.WaitCursor) sim.LayerOps.WaitCursor(true);
        // The destructor turns the wait cursor off however run ends, including by an exception. It
        // tests the hook again because the hook could have been cleared meanwhile.
        struct TDone {
            TModPaintSim& Sim;
            ~TDone() {
                if (Sim.LayerOps.WaitCursor) Sim.LayerOps.WaitCursor(false);
            }
        } done{sim};
        run();
    };
    // The redraw comes after withWait has returned, so the maps are already converted and the
    // cursor is already restored when the caches are marked.
    command(S::Button_MultiplyAlpha, [withWait, redraw, initialised] {
        if (!initialised()) return;
        withWait([] { AlphaModeMan.MultiplyAlphaPaintMaps(); });
        redraw();
    });
    command(S::Button_ReverseMultiplyAlpha, [withWait, redraw, initialised] {
        if (!initialised()) return;
        withWait([] { AlphaModeMan.UnmultiplyAlphaPaintMaps(); });
        redraw();
    });

    // ---- granulation: the whole stack composes again
    for (TSettingId id : {TSettingId(S::CheckBox_FullPageGranulation), TSettingId(S::CheckBox_OneMoreBacking)})
        on(id, [] {
            if (CacheManager) CacheManager->UpdateAllCache();
        });

    // ---- settled-paint rendering
    for (TSettingId id :
         {TSettingId(S::ComboBox_SettledPaintRenderMode), TSettingId(S::FrameSlider_NewRender_ColorDiffThres),
          TSettingId(S::FrameSlider_Graininess), TSettingId(S::FrameSlider_Softness),
          TSettingId(S::ComboBox_SettledPaintRenderMode2), TSettingId(S::FrBarSpinEditSettleKnob0),
          TSettingId(S::FrBarSpinEditSettleKnob1), TSettingId(S::FrBarSpinEditSettleKnob2),
          TSettingId(S::FrBarSpinEditSettleKnob3), TSettingId(S::FrBarSpinEditSettleKnob1_vexel5),
          TSettingId(S::FrBarSpinEditSettleKnob2_Vexel5), TSettingId(S::CheckBox_Vexel_B),
          TSettingId(S::CheckBox_Vexel_L), TSettingId(S::CheckBox_Vexel_O), TSettingId(S::CheckBox_Vexel_R),
          TSettingId(S::CheckBox_Vexel_T), TSettingId(S::CheckBox_ApplyPaperTex),
          TSettingId(S::CheckBox_Vexel_V4_5_BlendEnabled), TSettingId(S::CheckBox_Vexel_DiamondSampling),
          TSettingId(S::FrBarSpinEdit_Vexel_central_mask), TSettingId(S::FrBarSpinEdit_Vexel45_Blend),
          TSettingId(S::FrBarSpinEdit_SP_Apart), TSettingId(S::FrBarSpinEdit_SP_wetDryTransit),
          TSettingId(S::CheckBox_CleanColorDebug), TSettingId(S::FrBarSpinEdit_CleanFBHiddenColorT0),
          TSettingId(S::FrBarSpinEdit_CleanFBHiddenColorT1), TSettingId(S::FrBarSpinEdit_CleanFBHiddenColorWetThres),
          TSettingId(S::FrBarSpinEdit_Apart_Scale), TSettingId(S::FrBarSpinEdit_Apart_Scale_forStripe)})
        on(id, RefreshRendering);
    on(S::FrameSlider_Imprint_Transit, [&m] { ApplyImprintTransit(m); });
    // This row has no effect of its own: it runs whatever handlers are registered for the paper
    // visualisation row.
    on(S::ComboBox_SP_Debug, [&m] { m.RunChangeHandlers(S::ComboBox_Debug_Paper_Vis); });
    command(S::Button_CleanFBHiddenColor, [&sim, redraw, initialised] {
        if (!initialised()) return;
        sim.CleanColorMaskedByFB(true);
        redraw();
    });
    // The clean-colour apart and level of detail act once the program is initialised.
    on(S::FrBarSpinEdit_CleanFBApart, [&sim, redraw, initialised] {
        if (!initialised()) return;
        // Mipmapping is switched on before the clean pass runs, and this handler leaves it on
        // afterwards.
        sim.SetPaintMapMipmapping(true);
        sim.CleanColorMaskedByFB(false);
        redraw();
    });
    on(S::FrBarSpinEdit_CleanFBLOD, [&sim, initialised] {
        if (!initialised()) return;
        sim.GeneratePaintMapMipmaps();
    });

    // ---- stamp and pigment blender
    command(S::Button10, [&sim] {
        // The blender is fetched at each press and must exist, and the simulation must be
        // initialised, before any paint is picked up.
        if (TPigmentBlender* b = sim.Blender(); b && sim.Initialized()) b->PickupPaint();
    });
    command(S::Button11, [&sim] {
        if (TPigmentBlender* b = sim.Blender(); b && sim.Initialized()) b->ClearPickup();
    });
    on(S::FrBarSpinEdit_PickupSize, [&sim, &m] {
        // One number sets both width and height, so the pickup is always made square from this
        // row: 64 gives 64 by 64.
        const int side = m.Int(S::FrBarSpinEdit_PickupSize);
        if (TPigmentBlender* b = sim.Blender(); b && sim.Initialized()) b->SetDimensions(side, side);
    });
    on(S::FrBarSpinEdit_Blender_StepInTexel, [&sim, &m] {
        if (TPigmentBlender* b = sim.Blender()) b->Stroke2D.SetStepSizeInTexel(m.Int(S::FrBarSpinEdit_Blender_StepInTexel));
    });
    // Shared by the button and both fall-off rows, so editing either fall-off value regenerates
    // the stamp without a separate press.
    auto gaussian = [&sim] {
        if (EffectorManager && EffectorManager->Stamp2D && sim.Initialized()) EffectorManager->Stamp2D->GenerateGaussian(128);
    };
    command(S::Button_GenGuassian, gaussian);
    on(S::FrBarSpinEdit_FallOffP0, gaussian);
    on(S::FrBarSpinEdit_FallOffP1, gaussian);
    // The fall-off pair is read from the rows each time this handler runs, so no copy is kept here
    // that could go stale.
    sim.SetApplyHandler("ShGenGaussianApply", [&m](TGLSLShader& sh) {
        sh.SetUniform("uFallOff", TVector2f(m.Float(S::FrBarSpinEdit_FallOffP0), m.Float(S::FrBarSpinEdit_FallOffP1)));
    });

    // ---- paint simulation commands
    command(S::Button_DM_Fill, [&sim, redraw, initialised] {
        if (!initialised()) return;
        sim.RectifyDryMaskAfterLoad();
        redraw();
    });
    command(S::Button_FixAggre, [&sim, &m, withWait, redraw, initialised] {
        if (!initialised()) return;
        withWait([&sim, &m] {
            // The undo step is saved before the smoothing changes the map; saved afterwards, it
            // would hold the smoothed state and undo could not bring the old one back.
            if (UndoManager)
                UndoManager->SaveToUndo(true, MakeUndoOperation(uaActiveLayer, TMyRect{}, true, qtUndefined, 0), true);
            sim.SmoothenAggreMap(m.Int(S::SpinEdit_FixAggrePassCount));
        });
        redraw();
    });
    // 16-bit or 32-bit paint maps: the textures are made again, so the undo history (which holds
    // copies of the old ones) goes, and the debug planes follow the new textures.
    on(S::ComboBox_Texture_Precision, [&sim, &m, redraw] {
        // A choice made before initialisation is not applied by this handler, as there are no
        // textures to remake yet.
        if (!sim.Initialized()) return;
        // Only index 1 selects high precision; index 0, or no selection, gives the other format.
        sim.SetHighPrecisionTexture(m.Index(S::ComboBox_Texture_Precision) == 1);
        if (UndoManager) UndoManager->Clear();
        if (sim.LayerOps.RebuildDebugPlanes && Paper)
            sim.LayerOps.RebuildDebugPlanes(Paper->PaintSimDimensons.GetPaintMapDim());
        redraw();
    });

    // ---- undo
    on(S::CheckBox_UndoSubCopy, [&m] {
        if (UndoManager) UndoManager->SetUseSubCopy(m.Bool(S::CheckBox_UndoSubCopy));
    });
    on(S::CheckBox_SaveUndo_StrokeUp, [&m] {
        if (UndoManager) UndoManager->FlagSaveUnodoOnStrokeUp = m.Bool(S::CheckBox_SaveUndo_StrokeUp);
    });

    // ---- the brush's tip stripe: off, on, or on where the brush's posture allows it
    on(S::ComboBox_BrushStripe, [&m] {
        if (!BrushHead) return;
        // The clamp keeps the cast within 0 to 2: an index of -1 becomes 0 and anything above 2
        // becomes 2.
        BrushHead->TipStripeManager.FStripeEnableMode =
            static_cast<TStripeEnableMode>(std::clamp(m.Index(S::ComboBox_BrushStripe), 0, 2));
        // Must follow the assignment, so that the enabled state is worked out from the new mode.
        BrushHead->TipStripeManager.UpdateStripeEnabled();
    });
    // Sits behind the same once-only guard, so this function calls it a single time for each
    // composition.
    BindDeveloperCommands();
}

} // namespace lw
