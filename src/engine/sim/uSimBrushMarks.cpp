// The brush-mark inputs of the footprint and dry-mask programs: dry-brush streaks from the feibai
// variation over the smooth noise, the hair map, fine and tip split, the side-stroke degree and the
// footprint texture, and the paper's height field a drying brush skips the valleys of. The model the
// programs compute is written down in docs/simulation.md, "Brush marks".
#include <algorithm>

#include "uGLShader.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"

namespace lw {

TBrushMarkParams TSimDeposition::CurrentBrushMarks() const {
    TBrushMarkParams p;
    const TBrushMarkState b = Host.BrushMarkState ? Host.BrushMarkState() : TBrushMarkState{};
    p.Now = b.Now;
    p.Last = b.Last;
    if (On(Host.SprayerMode)) p.Now.z = p.Last.z = 0.1f;
    const float a = 0.4f * Setting(TBrushCtl::FrameSlider_Feibai) + 0.2f;
    const float w = 0.5f - 0.35f * Setting(TBrushCtl::FrameSlider_FeiBai_Streakiness);
    p.Range = {a - w, a + w, Setting(TBrushCtl::FrameSlider_Dry_TC_Scale), Setting(TBrushCtl::FrameSlider_Dry_TC_Scale2)};
    // The oil panel's footprint scales stand in for the streak scales while its switch is on.
    if (SettingOn(TOilPaintCtl::scGPToggleSwitch_BrushTexScale)) {
        p.Range.z = Setting(TOilPaintCtl::FrBarSpinEdit_FootprintScale_x);
        p.Range.w = Setting(TOilPaintCtl::FrBarSpinEdit_FootprintScale_y);
    }
    p.Root = {b.RootXZ.x, -b.RootXZ.y, static_cast<float>(FSim.Settings.Int(TBrushCtl::scGPComboBox_Footprint)),
              Setting(TBrushCtl::FrBarSpinEdit_FootprintScale)};
    p.TexMul = {Setting(TBrushCtl::FrameSlider_Dry_TC_Scale_Multiplier),
                Setting(TBrushCtl::FrameSlider_Dry_TC_Scale2_Multiplier)};
    p.TipSplit = {Setting(TBrushCtl::FrameSlider_Tip_Split_Width),
                  SettingOn(TBrushCtl::CheckBox_Tip_Split_Manual) ? Setting(TBrushCtl::FrameSlider_Tip_Split_Manual)
                                                                   : b.SplitValue};
    p.SideStroke = {b.SideStrokeDegree, b.TipSpread * 0.8f + 0.2f};
    const float hair = Setting(TBrushCtl::FrameSlider_HairMap_Scale);
    p.HairScale = hair != 0.0f ? hair * b.MaxDimScale : 1.0f;
    p.FineSplit = b.FineSplitMultiplier >= 10.0f ? 0.0f : Setting(TSettingsCtl::FrameSlider_Dab_FeiBai_Thres);
    p.Dryness = std::clamp(1.0f - Val(Host.FeibaiModulation, 1.0f), 0.0f, 1.0f);
    return p;
}

void TSimDeposition::BrushMarks(TGLSLShader& s) {
    const TBrushMarkParams p = CurrentBrushMarks();
    s.SetUniform("uFeibaiNow", p.Now);
    s.SetUniform("uFeibaiLast", p.Last);
    s.SetUniform("uFeibaiRange", p.Range);
    s.SetUniform("uFeibaiRoot", p.Root);
    s.SetUniform("uFeibaiTexMul", p.TexMul);
    s.SetTexture("uSmoothNoise", FSim.Tex("MLInput", "SmoothNoiseMap"));
    s.SetUniform("uTipSplit", p.TipSplit);
    s.SetUniform("uSideStroke", p.SideStroke);
    s.SetUniform("uHairScale", p.HairScale);
    s.SetUniform("uFineSplit", p.FineSplit);
    s.SetUniform("uDryness", p.Dryness);
    TGLTexture* hf = Host.PaperHeight ? Host.PaperHeight() : nullptr;
    s.SetUniform("uHasBrushPaper", hf ? 1 : 0);
    s.SetTexture("uBrushPaper", hf ? *hf : FSim.Tex("MLInput", "SmoothNoiseMap"));
}

} // namespace lw
