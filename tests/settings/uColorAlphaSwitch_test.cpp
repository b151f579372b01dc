// The colour panel's RGBA switch without widgets: the switching with or without the question and the
// conversion, what the switch enables, the artwork's own mode turning it off, and the restore.
#include "uColorAlphaSwitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "uConsole.h"
#include "uPrompter.h"

namespace lw {
namespace {

using C = TColorsCtl;
using S = TSettingsCtl;

// The switch over a model, with an alpha-mode record that raises the panel's change handling as the
// program's does, an artwork file and a paper that only count what is done to them.
struct TSwitchFixture {
    TSettingsModel m;
    TColorPanelValues colors{m};
    TRGBAModeSwitch sw{m, colors};
    TScriptedPrompter prompts;
    TScopedPrompter scoped{prompts};
    int mode = ArtworkAlphaFromRGB;
    int version = -1;
    bool newBlank = true, hasContent = false;
    int converted = 0, cleared = 0, cacheUpdates = 0, autoSettleOff = 0;
    float convertedWith = -1;
    bool layerBlendOptions = true;

    TSwitchFixture() {
        TRGBASwitchHooks& h = sw.Hooks;
        h.ArtworkAlphaMode = [this] { return mode; };
        h.SetArtworkAlphaMode = [this](int v) { SetMode(v); };
        h.ConvertToRGBA = [this](float opaque) {
            ++converted;
            convertedWith = opaque;
            SetMode(ArtworkPreMultipliedRGBA);
        };
        h.PaperHasContent = [this] { return hasContent; };
        h.ClearWetAndSettledPaint = [this] { ++cleared; };
        h.UpdateAllCache = [this] { ++cacheUpdates; };
        h.FileVersion = [this] { return version; };
        h.IsNewBlankArtwork = [this] { return newBlank; };
        h.UpdateToLatestVersion = [this] { version = 28; };
        h.AutoSettleOff = [this] { ++autoSettleOff; };
        h.SetLayerBlendOptionsEnabled = [this](bool on) { layerBlendOptions = on; };
        // An artwork in RGB mode, as a start with the switch stored off leaves it.
        m.SetBool(C::Switch_RGBAMode, false);
        prompts.Clear();
        cacheUpdates = 0;
    }
    // The record's change event is the panel's OnAlphaModeChange.
    void SetMode(int v) {
        if (v == mode) return;
        mode = v;
        colors.OnAlphaModeChange(v);
    }
    bool On() const { return m.Bool(C::Switch_RGBAMode); }
};

TEST(RGBAModeSwitch, SwitchingOnByArtworkState) {
    const struct {
        const char* Name;
        bool NewBlank, HasContent;
        int Version, Answer;
        bool Asked, Converted, Cleared, SwitchOn;
        int Mode;
    } cases[] = {
        {"new blank artwork", true, false, -1, mrOk, false, false, false, true, ArtworkPreMultipliedRGBA},
        {"saved v19, OK, empty paper", false, false, 19, mrOk, true, true, true, true, ArtworkPreMultipliedRGBA},
        {"saved v19, OK, painted", false, true, 19, mrOk, true, true, false, true, ArtworkPreMultipliedRGBA},
        {"saved v19, Cancel", false, true, 19, mrCancel, true, false, false, false, ArtworkAlphaFromRGB},
        {"saved v20", false, true, 20, mrOk, false, false, false, true, ArtworkPreMultipliedRGBA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSwitchFixture f;
        f.newBlank = c.NewBlank;
        f.hasContent = c.HasContent;
        f.version = c.Version;
        f.m.SetFloat(C::FrameImageSlider_Color_Blend, 0.6f);
        f.m.SetFloat(S::FrBarSpinEdit_ConvertRGBA_Opaque, 0.25f);
        f.colors.SetSourceAlphaMode(SourceAlphaUser);
        f.prompts.PushResult(c.Answer);

        f.m.SetBool(C::Switch_RGBAMode, true); // the user's click

        ASSERT_EQ(f.prompts.Records().size(), c.Asked ? 1u : 0u);
        if (c.Asked) {
            const TPromptRecord& r = f.prompts.Records()[0];
            EXPECT_EQ(r.MsgKind, TMsgKind::mkConfirmation);
            EXPECT_EQ(r.Caption, "Lumiwash - Confirm");
            EXPECT_EQ(r.Text, "We need to upgrade your artwork format in order to use this new features.\r\n\r\n"
                              "The conversion is not reversible.\r\n\r\nDo you want to proceed?");
            EXPECT_EQ(r.Buttons, StandardButtons({mrOk, mrCancel}));
        }
        EXPECT_EQ(f.converted, c.Converted ? 1 : 0);
        if (c.Converted) {
            EXPECT_FLOAT_EQ(f.convertedWith, 0.25f);
            EXPECT_EQ(f.version, 28);
        } else {
            EXPECT_EQ(f.version, c.Version);
        }
        EXPECT_EQ(f.cleared, c.Cleared ? 1 : 0);
        EXPECT_EQ(f.mode, c.Mode);
        EXPECT_EQ(f.On(), c.SwitchOn);
        EXPECT_EQ(f.sw.LastResult(), c.SwitchOn);
        EXPECT_EQ(f.m.Index(S::ComboBox_ArtworkAlphaMode), c.Mode);
        // Once on the switch is locked; off it stays usable.
        EXPECT_EQ(f.m.Enabled(C::Switch_RGBAMode), !c.SwitchOn);
        if (c.SwitchOn) {
            EXPECT_FLOAT_EQ(f.colors.DepositionBlend(), 0.0f);
            EXPECT_EQ(f.colors.SourceAlphaMode(), SourceAlphaUser);
            EXPECT_EQ(f.autoSettleOff, 0);
        } else {
            // Declined: RGB-only and no automatic settling; the blend is the user's still.
            EXPECT_FLOAT_EQ(f.colors.DepositionBlend(), 0.6f);
            EXPECT_EQ(f.colors.SourceAlphaMode(), SourceAlphaRGBOnly);
            EXPECT_FLOAT_EQ(f.colors.UserAlpha(), 1.0f);
            EXPECT_EQ(f.autoSettleOff, 1);
        }
    }
}

TEST(RGBAModeSwitch, WhatTheSwitchEnables) {
    TSwitchFixture f;
    f.colors.SettingsInitialized = true;
    float master = -1;
    f.colors.Hooks.SetMasterAlpha = [&](float v) { master = v; };
    // Off: the source-alpha group, the per-layer granulation and the master alpha are off, the
    // master alpha back to 1, and the layers panel's own blend options on.
    EXPECT_FALSE(f.m.Enabled(C::ComboBox_SourceAlphaMode));
    EXPECT_FALSE(f.m.Enabled(TPaperMatCtl::Switch_GranulationPerLayer));
    EXPECT_FALSE(f.m.Enabled(C::FrameSlider_MasterAlpha));
    EXPECT_FLOAT_EQ(f.colors.MasterAlpha(), 1.0f);
    EXPECT_TRUE(f.layerBlendOptions);

    f.m.SetBool(C::Switch_RGBAMode, true);
    EXPECT_TRUE(f.m.Enabled(C::ComboBox_SourceAlphaMode));
    EXPECT_TRUE(f.m.Enabled(TPaperMatCtl::Switch_GranulationPerLayer));
    EXPECT_TRUE(f.m.Enabled(C::FrameSlider_MasterAlpha));
    EXPECT_FLOAT_EQ(master, 1.0f) << "the master alpha's handling ran";
    EXPECT_FALSE(f.layerBlendOptions);
    f.colors.UserMasterAlphaAdjust(-0.5f);
    EXPECT_FLOAT_EQ(master, 0.5f);

    // An artwork in RGB mode loaded (the record's change): the switch goes off and unlocks, the
    // panel is RGB-only and the master alpha full again.
    f.colors.SetSourceAlphaMode(SourceAlphaUser);
    f.SetMode(ArtworkAlphaFromRGB);
    EXPECT_FALSE(f.On());
    EXPECT_TRUE(f.m.Enabled(C::Switch_RGBAMode));
    EXPECT_EQ(f.colors.SourceAlphaMode(), SourceAlphaRGBOnly);
    EXPECT_FALSE(f.m.Enabled(C::ComboBox_SourceAlphaMode));
    EXPECT_FLOAT_EQ(f.colors.MasterAlpha(), 1.0f);
    EXPECT_TRUE(f.layerBlendOptions);
    EXPECT_TRUE(f.prompts.Records().empty());
}

TEST(RGBAModeSwitch, UndoLoaderAndFeaturesGoThroughTheSwitch) {
    TSwitchFixture f;
    // A feature that needs RGBA on an older saved artwork: the same question; declined, it refrains.
    f.newBlank = false;
    f.version = 19;
    f.prompts.PushResult(mrCancel);
    EXPECT_FALSE(f.sw.AskSwitchToRGBAMode("Auto settle"));
    EXPECT_EQ(f.prompts.Records().size(), 1u);
    EXPECT_EQ(f.mode, ArtworkAlphaFromRGB);
    f.prompts.PushResult(mrOk);
    EXPECT_TRUE(f.sw.AskSwitchToRGBAMode("Auto settle"));
    EXPECT_EQ(f.mode, ArtworkPreMultipliedRGBA);
    EXPECT_EQ(f.converted, 1);
    // Already in RGBA: no question.
    EXPECT_TRUE(f.sw.AskSwitchToRGBAMode("partial paint settling"));
    EXPECT_EQ(f.prompts.Records().size(), 2u);

    // The undo of the conversion turns the switch off, which puts the record back to RGB; the redo
    // (now version 28) switches on again without a question or a second conversion.
    f.sw.SetArtworkAlphaMode(false);
    EXPECT_EQ(f.mode, ArtworkAlphaFromRGB);
    EXPECT_FALSE(f.sw.ArtworkAlphaMode());
    f.sw.SetArtworkAlphaMode(true);
    EXPECT_EQ(f.mode, ArtworkPreMultipliedRGBA);
    EXPECT_EQ(f.converted, 1);
    EXPECT_EQ(f.prompts.Records().size(), 2u);

    // A loaded RGBA artwork while the switch is off: the switch follows it, asking nothing.
    TSwitchFixture g;
    g.newBlank = false;
    g.version = 28;
    g.SetMode(ArtworkPreMultipliedRGBA);
    EXPECT_TRUE(g.On());
    EXPECT_FALSE(g.m.Enabled(C::Switch_RGBAMode));
    EXPECT_TRUE(g.prompts.Records().empty());
}

TEST(RGBAModeSwitch, RestoreKeepsTheStoredValuesAndRunsTheHandlingOnce) {
    TConsole console;
    Console = &console;
    TSwitchFixture f;
    // As the casual restore leaves them: RGBA on, the user's alpha and blend.
    f.m.SetValueSilently(C::Switch_RGBAMode, 1);
    f.m.SetValueSilently(C::FrameSlider_Alpha, 0.4);
    f.m.SetValueSilently(C::FrameImageSlider_Color_Blend, 0.7);
    f.sw.ApplyRestored();
    EXPECT_EQ(f.mode, ArtworkPreMultipliedRGBA) << "the new artwork takes the switch's mode";
    EXPECT_FLOAT_EQ(f.colors.UserAlpha(), 0.4f);
    EXPECT_FLOAT_EQ(f.colors.DepositionBlend(), 0.7f);
    EXPECT_TRUE(f.m.Enabled(C::ComboBox_SourceAlphaMode));
    bool logged = false;
    for (const std::string& l : console.LineTexts())
        logged = logged || l.find("SourceAlphaMode := 0") != std::string::npos;
    EXPECT_TRUE(logged);
    Console = nullptr;

    // A first run (no files): the values are the switching's, "Auto alpha" at 1 and no blend.
    TSwitchFixture g;
    g.m.SetValueSilently(C::Switch_RGBAMode, 1);
    g.sw.ApplyRestored(false);
    EXPECT_EQ(g.mode, ArtworkPreMultipliedRGBA);
    EXPECT_FLOAT_EQ(g.colors.UserAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(g.colors.DepositionBlend(), 0.0f);
}

TEST(RGBAModeSwitch, PalingAndReplayedDeposition) {
    TSwitchFixture f;
    std::vector<float> recorded;
    f.colors.Hooks.RecordDeposition = [&](float v) { recorded.push_back(v); };
    f.m.SetFloat(C::FrameImageSlider_Color_Blend, 0.3f);
    // "Paling" re-runs the deposition blend's handling; its own value goes nowhere.
    f.m.SetFloat(C::FrameImageSlider_Color_Paling, 0.9f);
    EXPECT_EQ(recorded, (std::vector<float>{0.3f, 0.3f}));
    EXPECT_EQ(f.colors.BlendParams(), TVector2f(0.3f, 0.0f));

    // A replayed 'd' that is broken changes nothing.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        f.colors.SetDepositionParam(0, bad);
        f.colors.SetDepositionParam(1, bad);
    }
    f.colors.SetDepositionParam(7, 0.1f);
    EXPECT_FLOAT_EQ(f.colors.DepositionBlend(), 0.3f);
    f.colors.SetDepositionParam(0, 0.8f);
    EXPECT_FLOAT_EQ(f.colors.DepositionBlend(), 0.8f);
}

} // namespace
} // namespace lw
