// The paper panel's advanced controls: what each change passes on without any widget (so a preset
// restore or a replay does the same).
#include "uPaperMatValues.h"

#include <gtest/gtest.h>

#include <string>

namespace lw {
namespace {

using P = TPaperMatCtl;

TEST(PaperMaterialAdvanced, EachControlPassesItsChangeOn) {
    TSettingsModel m;
    TPaperMaterialValues pm(m);
    int prep = 0, all = 0, dirty = 0;
    // Each start value is the opposite of what the test sends later (wrap true, perLayer false, a
    // highlight of 0.4), so an expectation can hold only if the hook really ran.
    bool wrap = false, perLayer = true;
    float hl = -1.0f;
    pm.Hooks.PrepPaperTextureMap = [&] { ++prep; };
    pm.Hooks.UpdateAllCache = [&] { ++all; };
    pm.Hooks.SetDirtyByContent = [&] { ++dirty; };
    pm.Hooks.SetWrapAround = [&](bool v) { wrap = v; };
    pm.Hooks.SetGranulationPerLayer = [&](bool v) { perLayer = v; };
    pm.Hooks.SetNominalHLDeg = [&](float v) { hl = v; };

    // The three counts say how often each hook must run for one change: the Graininess row {0, 1,
    // 0} wants a single UpdateAllCache and nothing else. A zero is as strict as a one, since a
    // needless extra refresh also fails the row.
    const struct {
        TSettingId Id;
        double Value;
        int Prep, All, Dirty;
    } cases[] = {
        {P::CheckBox_Fibrous_Edge, 0, 1, 0, 0},
        {P::FrameSlider_Fibrous_Min_Cut, 0.3, 1, 0, 0},
        {P::FrameSlider_Hightlight_Threshold, 0.2, 1, 0, 0},
        {P::FrameSlider_Graininess, 0.1, 0, 1, 0},
        {P::FrameSlider_Imprint_Fill, 0.4, 0, 1, 0},
        {P::FrameSlider_MarkTex_Pale_Mod, 0.1, 0, 1, 0},
        {P::FrBarSpinEdit_EdgeDarken_Thres0, 0.2, 0, 1, 0},
        {P::CheckBox_BoundaryDarkening, 0, 0, 0, 1},
        {P::FrameSlider_BoundaryDarkeningWidth, 0.8, 0, 0, 1},
        {P::CheckBox_Hide_Wet_Layer, 1, 0, 0, 1},
        {P::ComboBox_Streak_Mode, 4, 0, 0, 1},
        {P::FrBarSpinEdit_DrySampleRemap1, 0.5, 0, 0, 1},
        {P::FrameSlider_Pinning_Disorder, 0.01, 0, 0, 0}, // read by the passes only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(TSettingsModel::Def(c.Id).Name));
        // Only the counters start afresh for each row; the model keeps the values of earlier rows.
        // The reset has to come before SetValue, which runs the hooks before it returns.
        prep = all = dirty = 0;
        m.SetValue(c.Id, c.Value);
        EXPECT_EQ(prep, c.Prep);
        EXPECT_EQ(all, c.All);
        EXPECT_EQ(dirty, c.Dirty);
    }

    // These three hooks receive the new value itself, not a bare signal, so the test compares what
    // arrived instead of counting calls.
    m.SetBool(P::CheckBox_Paper_Wrap_Around, true);
    EXPECT_TRUE(wrap);
    m.SetBool(P::Switch_GranulationPerLayer, false);
    EXPECT_FALSE(perLayer);
    m.SetFloat(P::FrameSlider_HighLight_Alpha, 0.4f);
    EXPECT_FLOAT_EQ(hl, 0.4f);
}

} // namespace
} // namespace lw
