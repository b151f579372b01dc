// The developer page's flow-mask, apart-generation and workbench rows through the program's
// composition root on the real GL path: the velocity source and weights, which edits regenerate the
// flow streams, which apart passes each command renders, the flow mask's noise stage, the damp
// exchange's threshold, the RGB guard of "Remove Laid PureWater", the shader reload, and the Convert
// page's whole-artwork conversions over the active set and the inactive layers' own buffers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "TestSupport.h"
#include "uAlphaModeMan.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uApartGenerator.h"
#include "uFlowMaskGenerator.h"
#include "uGLErrors.h"
#include "uLibLoading.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uSimLayers.h"
#include "uUndoManager.h"
#include "uViewCache.h"

namespace lw {
namespace {

using S = TSettingsCtl;

// Fixture for commands that are driven only by writing settings. The tests then read the result
// from the globals the handlers act on (FlowMaskGenerator, ApartGenerator, AlphaModeMan,
// UndoManager) or from texels. Passes collects the numbers of the apart passes in the order they
// were rendered, so a test can check the sequence as well as the set.
class DevCommandsTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({128, 128}));
        // The hook captures this fixture, while ApartGenerator is a global that outlives it.
        // TearDown therefore has to clear the hook, or a pass rendered later would write into a
        // destroyed vector.
        ApartGenerator.OnPassRendered = [this](int32_t pass) { Passes.push_back(pass); };
    }
    void TearDown() override {
        ApartGenerator.OnPassRendered = nullptr;
        SimModuleTest::TearDown();
    }
    // A button is a boolean setting, and writing true runs its command at once, on the caller's
    // stack. An exception thrown by the command therefore comes out of Press.
    void Press(TSettingId button) { settings.SetBool(button, true); }
    TLayerManager& LM() { return *Paper->LayerManager; }
    // The returned reference is into the ping-pong library, so it shows what a command leaves
    // there. The name must exist in that library, because the result of PingTex is dereferenced
    // unchecked.
    static TGLTexture& PingOf(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }
    // Every texel of t near v (one 8-bit step); the first one that is not, for the message.
    static bool AllNear(TGLTexture& t, glm::vec4 v, glm::vec4* off) {
        // The limit of 1.5/255 lets a channel be one 8-bit step off (1/255) but not two (2/255).
        // The out parameter is written only on a mismatch. Callers may leave it uninitialised,
        // because EXPECT_TRUE evaluates its message only when the check fails.
        for (const glm::vec4& x : test::ReadTexels(t))
            if (glm::any(glm::greaterThan(glm::abs(x - v), glm::vec4(1.5f / 255.0f)))) {
                *off = x;
                return false;
            }
        return true;
    }
    std::vector<int32_t> Passes;
};

// A texture of the artwork, its content before a command and what the command leaves in it.
struct TTexCase {
    const char* What;
    TGLTexture* Tex;
    // Each is one colour for the whole texture, which is why a clear can set it up and AllNear can
    // check it.
    glm::vec4 Before, After;
};

// Writes only the Before colours. After is not read here, so a caller that keeps its expectations
// elsewhere can leave it empty.
void Fill(const std::vector<TTexCase>& cases) {
    for (const TTexCase& c : cases)
        TexOp->ClearTexture(*c.Tex, c.Before);
}

// With the mask off the mode is 1 whatever the bump switch says. With it on, bump chooses between
// 2 and 0. From the third row to the fourth only the bump value changes.
TEST_F(DevCommandsTest, TheVelocitySourceFollowsTheFlowMaskAndBumpSwitches) {
    const struct {
        bool Enabled, Bump;
        int Mode;
    } cases[] = {{false, true, 1}, {false, false, 1}, {true, true, 2}, {true, false, 0}};
    for (const auto& c : cases) {
        settings.SetBool(S::CheckBox_FlowBump_Enabled, c.Bump);
        settings.SetBool(S::CheckBox_FlowMask_Enabled, c.Enabled);
        EXPECT_EQ(settings.Index(S::ComboBox_FlowMaskVelocityMode), c.Mode) << c.Enabled << " " << c.Bump;
        EXPECT_EQ(FlowMaskGenerator.Enabled, c.Enabled);
    }
    // "Min Cut" re-applies the rule too.
    settings.SetIndex(S::ComboBox_FlowMaskVelocityMode, 2);
    // The last row left the mask on and bump off, for which the rule gives 0. The 2 planted just
    // before is a wrong value, so reading 0 shows that the rule ran again. Negating the current
    // value makes this a real change whatever the default is.
    settings.SetBool(S::CheckBox_FlowMask_Mincut, !settings.Bool(S::CheckBox_FlowMask_Mincut));
    EXPECT_EQ(settings.Index(S::ComboBox_FlowMaskVelocityMode), 0);
}

// The expected weights fit V*V and V*(1-V): 1 gives 1 and 0, 0.5 gives 0.25 and 0.25, and 0 gives
// 0 twice.
TEST_F(DevCommandsTest, BothVelocityWeightsComeFromTheFirstEdit) {
    const struct {
        float V, W0, W1;
    } cases[] = {{1, 1, 0}, {0, 0, 0}, {0.5f, 0.25f, 0.25f}};
    for (const auto& c : cases) {
        settings.SetFloat(S::FrBarSpinEdit_FlowMaskVelMul0, c.V);
        EXPECT_FLOAT_EQ(FlowMaskGenerator.VelocityMul0, c.W0) << c.V;
        EXPECT_FLOAT_EQ(FlowMaskGenerator.VelocityMul1, c.W1) << c.V;
    }
    // The second edit, and the edits bound to the same handler, recompute from the first alone.
    FlowMaskGenerator.VelocityMul0 = FlowMaskGenerator.VelocityMul1 = -1;
    // The -1 planted in both weights is a value the rule does not give, so a handler that did not
    // run would show. The first edit still holds 0.5, hence 0.25 twice. If 0.9 were taken as the
    // source instead, the weights would be about 0.81 and 0.09.
    settings.SetFloat(S::FrBarSpinEdit_FlowMaskVelMul1, 0.9f);
    EXPECT_FLOAT_EQ(FlowMaskGenerator.VelocityMul0, 0.25f);
    EXPECT_FLOAT_EQ(FlowMaskGenerator.VelocityMul1, 0.25f);
    FlowMaskGenerator.VelocityMul0 = -1;
    settings.SetFloat(S::FrBarSpinEdit_FlowMask_PadCount, 3);
    EXPECT_FLOAT_EQ(FlowMaskGenerator.VelocityMul0, 0.25f);
}

TEST_F(DevCommandsTest, OnlyRidgesRegenerateOnASeedEditAndGenAlwaysDoes) {
    for (int type = 0; type < 3; ++type) {
        settings.SetIndex(S::ComboBox_FlowPatternType, type);
        for (TSettingId edit : {TSettingId(S::FrBarSpinEdit_FlowPattern_Seed0), TSettingId(S::FrBarSpinEdit_FlowPattern_Remap1)}) {
            // StreamRounds is a running count, so only differences are compared. It is read after
            // the type was set, which keeps anything the type change itself may generate out of
            // the count.
            const int32_t before = FlowMaskGenerator.StreamRounds;
            // Halving and adding 0.1 gives a different value from any start but 0.2, so each write
            // is a real edit. A start of 1 would go to 0.6, 0.4 and 0.3 over the three types.
            settings.SetFloat(edit, settings.Float(edit) * 0.5f + 0.1f);
            EXPECT_EQ(FlowMaskGenerator.StreamRounds - before, type == 2 ? 1 : 0) << "type " << type << " " << SettingDef(edit).Name;
        }
        const int32_t before = FlowMaskGenerator.StreamRounds;
        Press(S::Button_FlowMask_Stream_Gen);
        EXPECT_EQ(FlowMaskGenerator.StreamRounds - before, 1) << "type " << type;
        EXPECT_FALSE(settings.Bool(S::Button_FlowMask_Stream_Gen)) << "the button springs back";
    }
}

// The lists are compared as whole vectors, so an extra pass, a missing one or a swapped order
// fails.
TEST_F(DevCommandsTest, EachApartCommandRendersItsPasses) {
    const struct {
        const char* What;
        std::function<void(TSettingsModel&)> Do;
        std::vector<int32_t> Passes;
    } cases[] = {
        {"Gen Apart at 7",
         [](TSettingsModel& m) {
             // The number is written first because the button renders the pass it names. The
             // expected list holds a single 7, so the edit of the number must not render anything
             // by itself.
             m.SetFloat(S::FrBarSpinEdit_GenApartPass, 7);
             m.SetBool(S::Button_GenerateApart, true);
         },
         {7}},
        {"Run all passes", [](TSettingsModel& m) { m.SetBool(S::Button_GenApartAllPasses, true); }, {1, 2}},
        {"Blur Run, Fast with edge",
         [](TSettingsModel& m) {
             // The options go in through SetValueSilently so that the recorded passes are those of
             // the button alone. Blur mode 0 with the edge option expects 5 then 3; mode 1 without
             // it expects 6 then 7.
             m.SetValueSilently(S::ComboBox_GenApart_Blur_Mode, 0);
             m.SetValueSilently(S::CheckBox_GenApart_Blur_AutoUpdate_Edge, 1);
             m.SetBool(S::Button18, true);
         },
         {5, 3}},
        {"Blur Run, 2-Pass without edge",
         [](TSettingsModel& m) {
             m.SetValueSilently(S::ComboBox_GenApart_Blur_Mode, 1);
             m.SetValueSilently(S::CheckBox_GenApart_Blur_AutoUpdate_Edge, 0);
             m.SetBool(S::Button18, true);
         },
         {6, 7}},
        {"laplace edit under Sobel",
         [](TSettingsModel& m) {
             // With edge mode 0 selected, an edit of the laplace factor must render nothing, hence
             // the empty list.
             m.SetValueSilently(S::ComboBox_GenApart_Edge_Mode, 0);
             m.SetFloat(S::FrBarSpinEdit_GenApart_laplace_mul, 0.7f);
         },
         {}},
        {"Run of page Pass 2", [](TSettingsModel& m) { m.SetBool(S::Button17, true); }, {4}},
        {"Run of page Pass 3", [](TSettingsModel& m) { m.SetBool(S::Button4, true); }, {4}},
        {"Run P1", [](TSettingsModel& m) { m.SetBool(S::Button_GenApart_RunPass4, true); }, {4}},
    };
    for (const auto& c : cases) {
        Passes.clear();
        // Several rows in turn expect option 1. Without this reset, a value left by an earlier row
        // would pass for one set by the current command.
        ApartGenerator.Pass4Option = 0;
        c.Do(settings);
        EXPECT_EQ(Passes, c.Passes) << c.What;
        if (c.Passes == std::vector<int32_t>{4}) {
            EXPECT_EQ(ApartGenerator.Pass4Option, 1) << c.What;
        }
    }
}

TEST_F(DevCommandsTest, TheNoiseStageRendersAndIsBackAtZeroAlsoWhenThePassFails) {
    TGLMatLibPingPong& fm = *Paper->LayerManager->ActiveMLPPSet().FlowMask;
    // Starting from all zeros means that a positive sum below can only come from the noise pass.
    fm.ClearAllTextures(glm::vec4(0.0f));
    Press(S::Button_FlowMask_GenNoise);
    EXPECT_EQ(FlowMaskGenerator.Stage, 0);
    TGLTexture& map = *fm.PingTex(fm.IndexOf("FlowMaskMap"));
    std::vector<float> texels(size_t(map.Width()) * size_t(map.Height()) * 4);
    map.ReadImage(ttFloat, texels.data(), texels.size() * sizeof(float));
    float sum = 0;
    // Four floats per texel, so starting at 1 and stepping by 4 visits the second channel only.
    for (size_t i = 1; i < texels.size(); i += 4)
        sum += texels[i];
    EXPECT_GT(sum, 0.0f) << "noise in the density channel";
    // A program that does not compile: the pass fails, the error reaches the caller and the stage
    // is back at 0.
    TGLSLShader& pass = sim->Sh("ShFlowMask2");
    // The source is kept so that the shader can be given back its working program after the
    // failure has been provoked.
    const std::string program = pass.FragmentProgram();
    pass.SetFragmentProgram("#version 330 core\nvoid main() { not glsl }\n");
    EXPECT_ANY_THROW(Press(S::Button_FlowMask_GenNoise));
    EXPECT_EQ(FlowMaskGenerator.Stage, 0);
    pass.SetFragmentProgram(program);
    EXPECT_FALSE(settings.Bool(S::Button_FlowMask_GenNoise)) << "ready for the next press";
}

TEST_F(DevCommandsTest, TheFlowMaskVisSwitchesThePaperView) {
    settings.SetBool(S::CheckBox_FlowMask_Vis, true);
    EXPECT_EQ(settings.Index(S::ComboBox_Debug_Paper_Vis), 8);
    settings.SetBool(S::CheckBox_FlowMask_Vis, false);
    EXPECT_EQ(settings.Index(S::ComboBox_Debug_Paper_Vis), 0);
}

TEST_F(DevCommandsTest, TheDampExchangeThresholdSpansAThousandthToATenth) {
    // The expected thresholds lie on a straight line, 0.001 + 0.099 * value: 0.5 gives 0.001 +
    // 0.0495 = 0.0505. The threshold is the y of DampExchange; the degree edited below goes into x
    // unchanged.
    const struct {
        float Value, Threshold;
    } cases[] = {{1, 0.1f}, {0, 0.001f}, {0.5f, 0.0505f}};
    for (const auto& c : cases) {
        settings.SetFloat(S::FrBarSpinEdit_ToDampWetThres, c.Value);
        EXPECT_NEAR(sim->DampExchange.y, c.Threshold, 1e-6f) << c.Value;
    }
    settings.SetFloat(S::FrBarSpinEdit_ToDampDeg, 0.3f);
    EXPECT_FLOAT_EQ(sim->DampExchange.x, 0.3f);
}

TEST_F(DevCommandsTest, RemoveLaidPureWaterInRGBModeOnlySaysSo) {
    const TArtworkAlphaMode before = AlphaModeMan.GetAlphaMode();
    AlphaModeMan.SetAlphaMode(laAlphaFromRGB);
    Press(S::Button_RemoveLaidPureWater);
    // The mode is restored before the first ASSERT, since a failing ASSERT leaves the test at once
    // and would skip a restore placed further down.
    AlphaModeMan.SetAlphaMode(before);
    // This has to be an ASSERT because the lines below index the first record.
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text, "This op is for RGBA mode only.");
    EXPECT_EQ(prompter.Records()[0].MsgKind, TMsgKind::mkError);
    EXPECT_FALSE(sim->WetMaskRepairPending()) << "nothing was asked of the simulation";
}

TEST_F(DevCommandsTest, AShaderReloadKeepsTheOldProgramWhenTheNewOneDoesNotCompile) {
    const std::string folder = ProgramFolder();
    const std::filesystem::path dir = test::Artifacts() / "reload-shaders";
    std::filesystem::create_directories(dir / "shaders");
    SetProgramFolder(dir.string());
    // Without a file of its name each program is read from the embedded text again.
    EXPECT_NO_THROW(sim->ReLoadShaders());
    TGLSLShader& mask = sim->Sh("ShFlowMask2");
    EXPECT_NO_THROW(mask.Compile());
    {
        // The inner block closes the stream, so the text is on disk before the reload reads the
        // file.
        std::ofstream broken(dir / "shaders" / "FlowMask2.fp");
        broken << "#version 330 core\nvoid main() { this is not glsl }\n";
    }
    EXPECT_THROW(sim->ReLoadShaders(), EGLShaderError);
    EXPECT_TRUE(mask.IsCompiled()) << "the old program stays in use";
    // Being marked as compiled is not enough: the kept program must also render. A failing noise
    // pass throws out of Press, which would fail the test here.
    Press(S::Button_FlowMask_GenNoise);
    std::filesystem::remove_all(dir);
    // The program folder is a process-wide setting and the directory it named has just been
    // removed, so the earlier folder has to come back.
    SetProgramFolder(folder);
}

TEST_F(DevCommandsTest, ConvertToRGBPutsEveryLayersPaintOverWhiteAndIsUndone) {
    ASSERT_GE(LM().Count(), 2);
    ASSERT_NE(AlphaModeMan.GetAlphaMode(), laAlphaFromRGB);
    ASSERT_EQ(LM().ActiveLayerIndex(), 0);
    const TActiveLayerMLPPSet s = LM().ActiveMLPPSet();
    TCustomPaintLayer& other = LM().Layer(1);
    // Half-covered red is pink and opaque over white, untouched paper the alpha-from-RGB clear colour;
    // the inactive layer's wet paint goes the same way as its settled paint.
    const std::vector<TTexCase> cases = {
        {"active paint", &PingOf(s.PaintMap, "PaintMap"), {1, 0, 0, 0.5f}, {1, 0.5f, 0.5f, 1}},
        {"active dry paint", &PingOf(s.DryPaint, "DryPaintMap"), {0, 0, 1, 1}, {0, 0, 1, 1}},
        {"inactive paint", other.PaintMap(), {0, 0, 0, 0}, {1, 1, 1, 0}},
        {"inactive dry paint", other.DryPaintMap(), {0, 1, 0, 0.25f}, {0.75f, 1, 0.75f, 1}},
    };
    // The expected colours are c * a + (1 - a) per channel with alpha then 1. Green at 0.25 gives
    // 0 + 0.75 in red and blue and 0.25 + 0.75 = 1 in green. Alpha 0 is the exception: it turns
    // white but keeps alpha 0.
    Fill(cases);
    // Counted after the fill, so the one step expected below is the conversion's own. A single
    // undo must then bring back all four textures and the alpha mode together.
    const int32_t undoSteps = UndoManager->UndoStack.Count();
    Press(S::ButtonConvertToRGB);
    EXPECT_EQ(AlphaModeMan.GetAlphaMode(), laAlphaFromRGB);
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoSteps + 1);
    EXPECT_TRUE(prompter.Records().empty());
    glm::vec4 off;
    for (const TTexCase& c : cases)
        EXPECT_TRUE(AllNear(*c.Tex, c.After, &off)) << c.What << ": " << off.x << " " << off.y << " " << off.z << " " << off.w;
    ASSERT_TRUE(UndoManager->UserUndo());
    for (const TTexCase& c : cases)
        EXPECT_TRUE(AllNear(*c.Tex, c.Before, &off)) << "undone " << c.What << ": " << off.x << " " << off.y << " " << off.z;
    // The mode comes back with the textures, and a redo converts again.
    EXPECT_NE(AlphaModeMan.GetAlphaMode(), laAlphaFromRGB) << "undone: the RGBA paint is read as RGBA";
    ASSERT_TRUE(UndoManager->UserRedo());
    EXPECT_EQ(AlphaModeMan.GetAlphaMode(), laAlphaFromRGB);
    for (const TTexCase& c : cases)
        EXPECT_TRUE(AllNear(*c.Tex, c.After, &off)) << "redone " << c.What << ": " << off.x << " " << off.y << " " << off.z;
}

TEST_F(DevCommandsTest, ConvertToRGBOfAnRGBArtworkOnlySaysSo) {
    AlphaModeMan.SetAlphaMode(laAlphaFromRGB);
    TGLTexture& paint = PingOf(LM().ActiveMLPPSet().PaintMap, "PaintMap");
    // Half-covered red would turn into opaque pink if the conversion ran, so finding it unchanged
    // proves that the command stopped before touching the paint.
    TexOp->ClearTexture(paint, glm::vec4(1, 0, 0, 0.5f));
    const int32_t undoSteps = UndoManager->UndoStack.Count();
    Press(S::ButtonConvertToRGB);
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text, "This op is for RGBA mode only.");
    glm::vec4 off;
    EXPECT_TRUE(AllNear(paint, glm::vec4(1, 0, 0, 0.5f), &off)) << off.y;
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoSteps);
    EXPECT_FALSE(settings.Bool(S::ButtonConvertToRGB)) << "ready for the next press";
}

TEST_F(DevCommandsTest, TheDryMaskConversionsTouchTheLayersTheirFormSays) {
    ASSERT_GE(LM().Count(), 3);
    TGLTexture& active = PingOf(LM().ActiveMLPPSet().DryPaint, "DryMaskMap");
    TGLTexture& one = *LM().Layer(1).DryMaskMap();
    TGLTexture& two = *LM().Layer(2).DryMaskMap();
    // The channels differ so that each form leaves its own trace. The merge leaves 0.6 in y, the
    // larger of 0.2 and 0.6 and not their sum 0.8, and empties z while keeping w. The other form
    // clears both z and w.
    const glm::vec4 mask(0.1f, 0.2f, 0.6f, 0.3f), merged(0.1f, 0.6f, 0.0f, 0.3f), zw(0.1f, 0.2f, 0.0f, 0.0f);
    const std::function<int32_t()> version = LM().Services.ArtworkFileVersion;
    // The merge reaches the inactive layers only while they keep the plain form (stored versions
    // below 15): in the packed form their z and w are the dry attributes.
    const struct {
        const char* What;
        TSettingId Button;
        int32_t Version;
        glm::vec4 Active, Inactive;
    } cases[] = {
        {"merge, new artwork (packed)", S::Button_Merge_SP_Wet, -1, merged, mask},
        {"merge, version 15 (packed)", S::Button_Merge_SP_Wet, 15, merged, mask},
        {"merge, version 14 (plain)", S::Button_Merge_SP_Wet, 14, merged, merged},
        {"use the attribute map", S::Button8, 14, mask, zw},
        {"use the attribute map, packed", S::Button8, -1, mask, zw},
    };
    for (const auto& c : cases) {
        // The service is replaced for each row with a function returning that row's version, held
        // by copy in the lambda. The original, saved above, is put back after the loop.
        LM().Services.ArtworkFileVersion = [v = c.Version] { return v; };
        // All three masks are refilled for each row because the previous command changed some of
        // them. The After colours stay empty, since the expectations are in the row itself.
        Fill({{"active", &active, mask, {}}, {"layer 1", &one, mask, {}}, {"layer 2", &two, mask, {}}});
        Press(c.Button);
        glm::vec4 off;
        EXPECT_TRUE(AllNear(active, c.Active, &off)) << c.What << " active: " << off.y << " " << off.z;
        for (TGLTexture* t : {&one, &two})
            EXPECT_TRUE(AllNear(*t, c.Inactive, &off)) << c.What << " inactive: " << off.y << " " << off.z << " " << off.w;
    }
    LM().Services.ArtworkFileVersion = version;
}

TEST_F(DevCommandsTest, SetQSMTexDimsWritesTheStrokeCachesWidths) {
    ASSERT_TRUE(ScreenCaching && ScreenCaching->MLCacheExtras());
    TGLMaterialLibrary& extras = *ScreenCaching->MLCacheExtras();
    ASSERT_GE(extras.Count(), 2);
    // The stroke caches take their size when the quick-stroke mode needs them: two sizes of their own.
    extras[0].Texture.SetBlankSize(40, 8);
    // The widths differ, so a swap of the two caches would show in the lines.
    extras[1].Texture.SetBlankSize(24, 8);
    TConsole console;
    TConsole* before = Console;
    // The global Console points at a local object only around the press. That keeps other output
    // out of the exact comparison below, and the pointer is put back before the local console is
    // destroyed.
    Console = &console;
    Press(S::Button2);
    Console = before;
    const std::vector<std::string> lines = console.LineTexts();
    EXPECT_EQ(lines, (std::vector<std::string>{"NewStroke w = 40", "NewStrokeBG w = 24"}));
}

} // namespace
} // namespace lw
