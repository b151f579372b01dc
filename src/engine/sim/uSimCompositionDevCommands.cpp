// The developer page's flow-mask, apart-generation and workbench rows that reach the simulation
// alone: the flow-mask generator's options and commands, the apart generator's passes, the
// conversions and repairs of the active maps. Command buttons are always-notify rows: the row
// springs back, then the command runs (a failing command leaves the button ready for the next press).
#include <cmath>
#include <functional>

#include "GLMatLibPingPong.h"
#include "uAlphaModeMan.h"
#include "uApartGenerator.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uFlowMaskGenerator.h"
#include "uFormatConverterOps.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uSDFGenerator.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimComposition.h"
#include "uSimLayers.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uUndoOperation.h"
#include "uViewCache.h"
#include "uHookCall.h"

namespace lw {

// Turns edits of the developer page's rows into calls on the flow-mask generator, the apart
// generator, the simulation and the view caches. BindDeveloperCommands registers change handlers
// through a few local wrappers, which differ in whether the row is a button, whether the painting
// must be initialised and whether the view redraws afterwards. The registration tokens collect in
// FTokens. Handlers look up shared objects such as Paper, UndoManager and ScreenCaching, and read
// the setting values, when they run and not when they are bound. The three free functions are pure
// conversions without state: a list index, a threshold and a console line.
int FlowVelocityModeOf(bool flowMaskEnabled, bool bumpEnabled) {
    if (!flowMaskEnabled) return 1; // "Map2"
    return bumpEnabled ? 2 : 0;     // "Bump", else "Map1"
}

// A straight line with an offset, so the threshold stays above zero even at the bottom of the
// slider: 0 gives 0.001, 0.5 gives 0.0505 and 1 gives 0.1. Nothing is clamped here, so a value
// outside 0..1 gives a threshold outside that range.
float DampExchangeThresholdOf(float value) {
    return value * 0.099f + 0.001f;
}

// Call it once: it has no guard of its own, and a second call would register the handlers again.
// The lambdas hold references to the simulation and its settings, so both must outlive the
// registrations. Binding runs none of the actions; apart from DampExchange, which is set directly
// below, a row takes effect here only when it next changes.
void TSimComposition::BindDeveloperCommands() {
    TModPaintSim& sim = FSim;
    TSettingsModel& m = sim.Settings;
    using S = TSettingsCtl;
    // For rows that keep their value. The action runs at each reported change with no check that
    // the painting exists, so an action that needs Paper or its layers must test initialised
    // itself.
    auto on = [this, &m](TSettingId id, std::function<void()> run) {
        FTokens.push_back(m.OnChange(id, [run](TSettingId) { run(); }));
    };
    // Evaluated at each event, because the painting may be set up after the binding. The order of
    // the tests matters: Paper is checked before its layer manager is reached. Actions run through
    // command, pass or apartEdit can therefore use Paper without a null check.
    auto initialised = [&sim] { return sim.Initialized() && Paper && Paper->LayerManager->Initialized(); };
    auto command = [this, &m, initialised](TSettingId id, std::function<void()> run) {
        FTokens.push_back(m.OnChange(id, [&m, id, run, initialised](TSettingId) {
            // A press arrives as the row turning true; a change to false is no press and ends
            // here.
            if (!m.Bool(id)) return;
            // Stored silently so that the reset does not come back as another change. It also
            // comes before the initialised test, so a press made too early is dropped and not kept
            // for later, while the button still springs back.
            m.SetValueSilently(id, 0.0);
            if (initialised()) run();
        }));
    };
    auto redraw = [&sim] {
        // The hook is tested at each call, so it may be bound later or emptied; while it is empty,
        // a redraw request does nothing.
        if (sim.Host.MarkCachesDirtyByContent) sim.Host.MarkCachesDirtyByContent();
    };

    // ---- flow mask: the velocity source follows the flow mask's and the bump's switches
    auto velocitySource = [&m] {
        FlowMaskGenerator.Enabled = m.Bool(S::CheckBox_FlowMask_Enabled);
        // Overwrites the velocity list, so a choice made there by hand lasts only until one of the
        // three switches below changes. With the flow mask and the bump both on the index becomes
        // 2; turning the flow mask off makes it 1, whatever the bump says.
        m.SetIndex(S::ComboBox_FlowMaskVelocityMode,
                   FlowVelocityModeOf(m.Bool(S::CheckBox_FlowMask_Enabled), m.Bool(S::CheckBox_FlowBump_Enabled)));
    };
    for (TSettingId id : {TSettingId(S::CheckBox_FlowMask_Enabled), TSettingId(S::CheckBox_FlowMask_Mincut),
                          TSettingId(S::CheckBox_FlowBump_Enabled)})
        on(id, velocitySource);
    // The second weight edit is kept for storage: both weights come from the first.
    for (TSettingId id : {TSettingId(S::FrBarSpinEdit_FlowMask_SrcStrength), TSettingId(S::FrBarSpinEdit_FlowMaskDissipateRate),
                          TSettingId(S::FrBarSpinEdit_FlowMaskDiffuseMul), TSettingId(S::FrBarSpinEdit_FlowMask_PadCount),
                          TSettingId(S::FrBarSpinEdit_FlowMaskVelMul1)})
        on(id, [&m] { FlowMaskGenerator.SetVelocityWeight(m.Float(S::FrBarSpinEdit_FlowMaskVelMul0)); });
    on(S::FrBarSpinEdit_FlowMask_Advect_Correction,
       [&m] { FlowMaskGenerator.Threshold = m.Float(S::FrBarSpinEdit_FlowMask_Thres); });
    for (TSettingId id : {TSettingId(S::ComboBox_FlowPatternType), TSettingId(S::ComboBox_FlowMask_Preset)})
        on(id, [&m] { FlowMaskGenerator.SetIntervalLevel(m.Index(S::ComboBox_FlowMask_Gen_Interval)); });
    // Shares the paper debug list with its other entries: switching on selects entry 8, and
    // switching off goes to entry 0, not back to the entry chosen before.
    on(S::CheckBox_FlowMask_Vis, [&m] { m.SetIndex(S::ComboBox_Debug_Paper_Vis, m.Bool(S::CheckBox_FlowMask_Vis) ? 8 : 0); });
    command(S::Button_FlowMaskClear, [] { FlowMaskGenerator.Clear(); });
    command(S::Button_FlowMask_Reset_VelMap_Remap, [&m] {
        m.SetFloat(S::FrBarSpinEdit_FlowMask_VelMapRemapShiftX, 0.55f);
        m.SetFloat(S::FrBarSpinEdit_FlowMask_VelMapRemapShiftY, 0.58f);
    });
    command(S::Button_FlowMask_Pad, [&m] { FlowMaskGenerator.Pad(m.Int(S::FrBarSpinEdit_FlowMask_PadCount)); });
    command(S::Button_FlowMask_Stream_Gen, [&m] { RegenerateFlowStreams(m, true); });
    for (TSettingId id : {TSettingId(S::FrBarSpinEdit_FlowPattern_Seed0), TSettingId(S::FrBarSpinEdit_FlowPattern_Noise_Ampitude),
                          TSettingId(S::FrBarSpinEdit_FlowPattern_Remap0), TSettingId(S::FrBarSpinEdit_FlowMask_GradientScale),
                          TSettingId(S::FrBarSpinEdit_FlowPattern_Seed1), TSettingId(S::FrBarSpinEdit_FlowPattern_Remap1),
                          TSettingId(S::FrBarSpinEdit_FlowPattern_Multipler)})
        on(id, [&m, initialised] {
            if (initialised()) RegenerateFlowStreams(m, false);
        });
    for (TSettingId id : {TSettingId(S::FrBarSpinEdit_FlowMask_EroItt), TSettingId(S::FrBarSpinEdit_FlowMask_F0Scale),
                          TSettingId(S::ComboBox_FlowPattern_Mode), TSettingId(S::CheckBox_FlowMask_Streams_Remap),
                          TSettingId(S::CheckBox_FlowMask_Streams_DebugGenHF), TSettingId(S::CheckBox_FlowMask_Streams_DebugRemap)})
        on(id, [initialised] {
            if (initialised()) FlowMaskGenerator.GenerateStreams(1);
        });
    command(S::Button_FlowMask_GenNoise, [] { FlowMaskGenerator.RunStage(1); });
    // Shared by the button and the three blur rows. The streams are made again after stage 2, so
    // one call does both steps in order. It has no guard itself: command supplies one for the
    // button, and the rows' handler adds its own.
    auto blur = [] {
        FlowMaskGenerator.RunStage(2);
        FlowMaskGenerator.GenerateStreams(1);
    };
    command(S::Button_FlowMask_BlurTexInput, blur);
    for (TSettingId id : {TSettingId(S::FrBarSpinEdit_FlowMask_BlurSize), TSettingId(S::FrBarSpinEdit_FlowMask_BlurDirCount),
                          TSettingId(S::FrBarSpinEdit_FlowMask_BlurQuality)})
        on(id, [blur, initialised] {
            if (initialised()) blur();
        });
    for (TSettingId id : {TSettingId(S::FrBarSpinEdit_FlowAngle), TSettingId(S::FrBarSpinEdit_Flow_Bump_TCScale),
                          TSettingId(S::FrBarSpinEdit_Flow_Bump_DownStream_Multiplier), TSettingId(S::FrBarSpinEdit_Flow_Bump_Size),
                          TSettingId(S::FrBarSpinEdit_Flow_Bump_Delta), TSettingId(S::FrBarSpinEdit_FlowBump_Vis_ArrowTCScale),
                          TSettingId(S::FrBarSpinEdit_FlowBump_Vis_VectorScale), TSettingId(S::FrBarSpinEdit_FlowBump_Bulk_Strength),
                          TSettingId(S::FrBarSpinEdit_Flow_Bump_Advect_Scaler), TSettingId(S::FrBarSpinEdit_FlowBump_u_Scale),
                          TSettingId(S::CheckBox_FlowBump_Vis), TSettingId(S::CheckBox_Flow_bump_Applied),
                          TSettingId(S::FrBarSpinEdit_Flow_Bump_Attenuation), TSettingId(S::ComboBox_Flow_Bump_debug)})
        on(id, [initialised] {
            if (initialised()) FlowMaskGenerator.GenerateBump();
        });
    command(S::Button_FlowMask_Generate_LIC, [] { FlowMaskGenerator.GeneratePattern(); });
    command(S::Button_FlowMask_Clear_Density, [] { FlowMaskGenerator.ClearDensity(); });

    // ---- apart generation: every command redraws the view
    auto pass = [command, redraw](TSettingId id, std::function<void()> run) {
        // The redraw sits inside the command, so it is skipped when the press is ignored or the
        // pass throws, and otherwise follows the finished pass.
        command(id, [run, redraw] {
            run();
            redraw();
        });
    };
    pass(S::Button_GenerateApart, [&m] { ApartGenerator.GeneratePass(m.Int(S::FrBarSpinEdit_GenApartPass), true); });
    pass(S::Button_GenApartAllPasses, [] { ApartGenerator.GenerateBase(); });
    pass(S::Button22, [] { ApartGenerator.GeneratePass(10, true); });
    pass(S::Button_ClearAttribute_apart, [] {
        TGLMatLibPingPong& dry = *Paper->LayerManager->ActiveMLPPSet().DryPaint;
        TGLTexture& attrib = *dry.PingTex(dry.IndexOf("DryAttribMap"));
        TexOp->ClearTexture(attrib, glm::vec4(0.5f, 0.0f, 0.0f, 0.0f), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), &attrib);
    });
    pass(S::Button16, [] { ApartGenerator.GeneratePass(1, true); });
    pass(S::Button21, [] { ApartGenerator.GeneratePass(9, true); });
    pass(S::Button19, [] { ApartGenerator.GeneratePass(8, true); });
    for (TSettingId id : {TSettingId(S::Button17), TSettingId(S::Button4), TSettingId(S::Button_GenApart_RunPass4)})
        pass(id, [] { ApartGenerator.RunPass4(1); });
    pass(S::Button20, [] { ApartGenerator.RunPass4(2); });
    // One action for the button and for the edit rows below, so both give the same result from the
    // same settings. The blur list is reduced to a flag: index 0 passes false, any other index
    // true.
    auto generateDefault = [&m] {
        ApartGenerator.GenerateDefault(m.Index(S::ComboBox_GenApart_Blur_Mode) != 0,
                                       m.Bool(S::CheckBox_GenApart_Blur_AutoUpdate_Edge));
    };
    pass(S::Button18, generateDefault);
    // The counterpart of pass for rows that hold a value: the value is left in place. Since on
    // does not check the painting, the test is made here, and an edit before initialisation
    // neither generates nor redraws.
    auto apartEdit = [on, initialised, redraw](TSettingId id, std::function<void()> run) {
        on(id, [run, initialised, redraw] {
            if (!initialised()) return;
            run();
            redraw();
        });
    };
    for (TSettingId id : {TSettingId(S::ComboBox_GenApart_Blur_Mode), TSettingId(S::CheckBox_GenApart_Blur_AutoUpdate_Edge),
                          TSettingId(S::CheckBox_GenApart_Remap), TSettingId(S::FrBarSpinEdit_GenApart_BlurQual),
                          TSettingId(S::FrBarSpinEdit_GenApart_BlurDirCount), TSettingId(S::FrBarSpinEdit_GenApart_BlurClamp),
                          TSettingId(S::FrBarSpinEdit_GenApart_Remap0), TSettingId(S::FrBarSpinEdit_GenApart_Remap1)})
        apartEdit(id, generateDefault);
    apartEdit(S::FrBarSpinEdit_GenApart_Mask_Range1, [] { ApartGenerator.GeneratePass(4, true); });
    apartEdit(S::FrBarSpinEdit_GenApart_Mask_Range1_p2, [] { ApartGenerator.RunPass4(2); });
    // The empty action is deliberate use of the wrapper: this row generates nothing and only has
    // the view redrawn.
    apartEdit(S::FrBarSpinEdit_GenApart_Thres0, [] {});
    // Passes the event on to the other row's handlers; that row's own value is not written here.
    on(S::FrBarSpinEdit_GenApartPass, [&m] { m.RunChangeHandlers(S::FrBarSpinEdit_Blender_StepInTexel); });
    on(S::CheckBox_UseGeneratedApart, [&m] {
        if (PaintSettler) PaintSettler->UseGeneratedApart = m.Bool(S::CheckBox_UseGeneratedApart);
        RefreshRendering();
    });

    // ---- conversions
    on(S::FrBarSpinEdit_ToDampDeg, [&m, &sim] { sim.DampExchange.x = m.Float(S::FrBarSpinEdit_ToDampDeg); });
    on(S::FrBarSpinEdit_ToDampWetThres,
       [&m, &sim] { sim.DampExchange.y = DampExchangeThresholdOf(m.Float(S::FrBarSpinEdit_ToDampWetThres)); });
    // The two handlers above act only on later changes, so the starting values are copied here
    // once. The threshold goes through the same conversion as in its handler; both places must
    // keep using it.
    sim.DampExchange = {m.Float(S::FrBarSpinEdit_ToDampDeg), DampExchangeThresholdOf(m.Float(S::FrBarSpinEdit_ToDampWetThres))};
    command(S::Button_ToDamp, [&sim] { sim.RenderDampPaintExchange(); });
    on(S::FrBarSpinEdit_ApartDefaultValue0, [&m, &sim] { sim.DefaultApartValue = m.Float(S::FrBarSpinEdit_ApartDefaultValue0); });
    command(S::ButtonConvertToRGBA, [&m] { AlphaModeMan.ConvertToRGBA(m.Float(S::FrBarSpinEdit_ConvertRGBA_Opaque)); });
    command(S::Button_Convert_Apart, [&m, &sim] {
        TGLMatLibPingPong& dry = *Paper->LayerManager->ActiveMLPPSet().DryPaint;
        ConvertToApartDefaultValue(sim, *dry.PingTex(dry.IndexOf("DryMaskMap")), m.Float(S::FrBarSpinEdit_ApartDefaultValue0),
                                   m.Float(S::FrBarSpinEdit_ApartDefaultValue1));
        // The conversion is handed only the ping texture of the mask. FixLastDab follows it, the
        // same call the Button_CopyPing2Pong row makes.
        sim.FixLastDab();
    });
    command(S::ButtonFixDryMaskMap, [&sim] { sim.AssignDryMaskFromMaskMapTch(); });
    command(S::Button_NegateColor, [] { Paper->NegateColor(); });
    command(S::Button_Merge_SP_Wet, [&sim] { ConvertDryAttribMapMergeSP_WetIntoSP_FB_All(sim); });
    command(S::Button8, [&sim] { ConvertToUseDryAttribMap(sim); });
    // Back to RGB: an artwork already in alpha-from-RGB has nothing to convert (its maps would be
    // read as RGBA and lose their colour), so it is told and left as it is.
    command(S::ButtonConvertToRGB, [&sim] {
        if (AlphaModeMan.GetAlphaMode() == laAlphaFromRGB) {
            ShowMessageBox(TMsgKind::mkError, "Lumiwash", _("This op is for RGBA mode only."));
            return;
        }
        const TLayerOpsHooks& h = sim.LayerOps;
        // Created after the mode test, so a refused press never reaches it; as a local object it
        // lives until the handler ends.
        TWaitCursorHook wait(h.WaitCursor);
        // Undone, the textures and the RGBA mode come back together (and a redo converts again).
        if (UndoManager) UndoManager->SaveToUndo(true, MakeUndoOperation(uaToRGBMode, TMyRect{}, true, qtUndefined, 0), true);
        // Must come after the undo step is saved, since it changes the textures, and before the
        // mode switch, so that it runs while the artwork is still marked as RGBA.
        sim.ConvertFormatToRGB();
        AlphaModeMan.SetAlphaMode(laAlphaFromRGB);
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    });

    // ---- repairs of the active maps
    command(S::Button_FixMipmap, [redraw] {
        TGLMatLibPingPong& dry = *Paper->LayerManager->ActiveMLPPSet().DryPaint;
        const int32_t i = dry.IndexOf("DryPaintMap");
        // Both sides of the pair get the filter, because ping and pong trade roles; changing one
        // alone would let the old filter return after a swap.
        for (TGLTexture* t : {dry.PingTex(i), dry.PongTex(i)})
            t->SetMinFilter(miNearest);
        redraw();
    });
    command(S::Button_Fix1over255Mask, [&sim] { sim.FixMaskMapShiftedValues(); });
    command(S::Button_FixDryMaskValues, [&sim] { sim.RectifyDryMaskAfterLoad(); });
    command(S::Button_ClearDryMask, [&sim] {
        TGLMatLibPingPong& dry = *Paper->LayerManager->ActiveMLPPSet().DryPaint;
        // The colour is worked out from the default apart value at the moment of the press, so an
        // earlier edit of that row is included.
        TexOp->ClearTexture(*dry.PingTex(dry.IndexOf("DryMaskMap")), sim.GetDryMaskClearColor(sim.DefaultApartValue));
    });
    command(S::Button_ClearDryMaskzw, [&sim] { sim.ClearDryMaskZWChannels(); });
    command(S::Button_ClearDryPaintMap, [&sim] {
        TGLMatLibPingPong& dry = *Paper->LayerManager->ActiveMLPPSet().DryPaint;
        const int32_t i = dry.IndexOf("DryPaintMap");
        // Pong is cleared first and then copied over ping, so both sides end up with the clear
        // colour and no old paint returns at a swap.
        TexOp->ClearTexture(*dry.PongTex(i), sim.GetPaintMapClearColor());
        dry.CopyPongToPing("DryPaintMap");
    });
    command(S::Button_ClearSupPaint, [] { Paper->ClearSupPaintMap(); });
    command(S::Button_RemoveLaidPureWater, [&sim] {
        if (AlphaModeMan.GetAlphaMode() == laAlphaFromRGB) {
            ShowMessageBox(TMsgKind::mkError, "Lumiwash", _("This op is for RGBA mode only."));
            return;
        }
        sim.RemoveLaidPureWater();
    });
    command(S::Button_UpdateDryMaskMipmap, [] { Paper->UpdateDryMaskMapMipmap(true); });
    command(S::Button_CopyPing2Pong, [&sim] { sim.FixLastDab(); });
    command(S::Button_SDFGen, [] {
        // Layers 1 and 2 are named by number, whichever layer is active.
        SDFGenerator.GenerateForLayer(1);
        SDFGenerator.GenerateForLayer(2);
    });
    command(S::Button6, [] { SDFGenerator.Expand(1, false); });
    command(S::Button_test_SaveUndo, [] {
        if (UndoManager) UndoManager->SaveToUndo(true, MakeUndoOperation(uaAllLayersSanRef, TMyRect{}, true, qtUndefined, 0), true);
    });
    command(S::Button_Clear_actLayer_inactiveBuffer, [] {
        if (TCustomPaintLayer* l = Paper->LayerManager->ActiveLayer()) l->ClearInactiveBuffer();
    });
    command(S::Button_AssignInactivebufferfromActive, [] { Paper->LayerManager->AssignInactiveBufferFromActiveLayer(); });
    // The widths of the screen cache's first two extra textures, the stroke layer and its backdrop.
    command(S::Button2, [] {
        // A missing screen cache gives a null library, so the next line covers both cases. The
        // loop is also bounded by the library's count: with a single texture only the first width
        // is printed.
        TGLMaterialLibrary* extras = ScreenCaching ? ScreenCaching->MLCacheExtras() : nullptr;
        if (!Console || !extras) return;
        const char* const names[] = {"NewStroke w", "NewStrokeBG w"};
        for (int i = 0; i < 2 && i < extras->Count(); ++i)
            Console->DisplayValue(names[i], (*extras)[i].Texture.Width());
    });
    command(S::Button_PrintLayerActivity, [] {
        if (!Console) return;
        TLayerManager& lm = *Paper->LayerManager;
        // Layer -1 selects the active-index line, and the flag is then ignored. The loop below
        // does the reverse: it passes a real layer, so the index argument goes unused.
        Console->Display(FormatLayerActivity(lm.ActiveLayerIndex(), -1, false));
        for (int32_t i = 0; i < lm.Count(); ++i)
            Console->Display(FormatLayerActivity(-1, i, lm.Layer(i).Activity() == ltActive));
    });

    // ---- the screen cache's switches
    on(S::CheckBox_Toggle_Screencaching_Camera, [&m] {
        if (ScreenCaching) ScreenCaching->SetToggleCamera(m.Bool(S::CheckBox_Toggle_Screencaching_Camera));
    });
    on(S::CheckBox_NewLiteMode, [&m] {
        if (ScreenCaching) ScreenCaching->SetNewStrokeSMode(m.Bool(S::CheckBox_NewLiteMode));
    });
    on(S::CheckBox_ExportWithTiling, [&m] {
        if (ScreenCaching) ScreenCaching->ExportWithTiling = m.Bool(S::CheckBox_ExportWithTiling);
    });
    on(S::CheckBox_AAwithFdx, [] { RefreshRendering(); });
    command(S::ButtonScnCacheRender, [] {
        if (ScreenCaching) ScreenCaching->RenderNow(true);
    });
    command(S::ButtonThumbRender, [] {
        if (Thumbnailing) Thumbnailing->RenderNow(true);
    });
}

// The sign of layer picks the line. (2, -1, false) gives "Paper.LayerManager.ActiveLayerIndex =
// 2", and (-1, 0, true) gives "Layer 0 Active = True". Layers are printed with their zero-based
// index.
std::string FormatLayerActivity(int32_t activeIndex, int32_t layer, bool active) {
    if (layer < 0) return "Paper.LayerManager.ActiveLayerIndex = " + std::to_string(activeIndex);
    return "Layer " + std::to_string(layer) + " Active = " + (active ? "True" : "False");
}

} // namespace lw
