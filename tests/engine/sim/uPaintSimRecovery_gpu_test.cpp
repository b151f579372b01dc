// Failures in a simulation frame and in a read-back on llvmpipe: the report, the brush lifted,
// the paper brought back to 768 x 512, and the restart question when that cannot be done.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <epoxy/gl.h>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uConsole.h"
#include "uGLErrors.h"
#include "uPaper.h"
#include "uSimComposition.h"
#include "uUndoManager.h"
#include "uUsageLog.h"

namespace lw {
namespace {

// Leaves a real GL error pending and raises it as the GL layer does.
void InjectGLError() {
    glEnable(0xDEAD);
    CheckGLError("injected");
}

class RecoveryTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        FatalGPUError = false;
        ErrorCount = 0;
        SupportPageOffered = true;
        userData.UsageLog.FSendErrorReport = true;
        ModUserData = &userData;
        NewModule();
        sim->CreateSimulationObjects();
        composition = std::make_unique<TSimComposition>(*sim);
        composition->BindObjects();
        ASSERT_TRUE(sim->Init());
        composition->BindInitialised();
        sim->Host.RecoverFromBrushDown = [this] {
            ++brushLifts;
            BrushHead->RecoverFromBrushDown();
        };
        sim->Host.ResetView = [this](int level) { resetLevels.push_back(level); };
        sim->Host.RestartApplication = [this] { ++restarts; };
    }
    void TearDown() override {
        SimStepper.Host.PaperBusy = nullptr;
        composition.reset();
        SimModuleTest::TearDown();
        ModUserData = nullptr;
        SupportPageOffered = false;
        ErrorCount = 0;
    }
    TDim2D PaintDim() const { return Paper->PaintSimDimensons.GetPaintMapDim(); }
    TDim2D PaintMapTexDim() const {
        TGLMatLibPingPong* p = Paper->LayerManager->ActiveMLPPSet().PaintMap;
        return p->PingTex(0)->Dim();
    }
    bool Logged(const std::string& line) const {
        const auto& log = userData.UsageLog.FMessageLog;
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // The text of the first box whose text starts with head ("" when none was shown).
    std::string BoxText(const std::string& head) const {
        for (const TPromptRecord& r : prompter.Records())
            if (r.Text.rfind(head, 0) == 0) return r.Text;
        return "";
    }

    TModUserData userData{std::filesystem::path()};
    std::unique_ptr<TSimComposition> composition;
    int brushLifts = 0;
    int restarts = 0;
    std::vector<int> resetLevels;
};

TEST_F(RecoveryTest, GLErrorInAFrameRecoversToTheValidSize) {
    // Stroking or not, and starting from another size or from the recovery size itself: the
    // textures are made at 768 x 512 and the view reset; no restart is offered.
    struct TCase {
        bool stroking;
        bool atRecoverySize;
    };
    for (const TCase c : {TCase{true, false}, TCase{false, false}, TCase{true, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "stroking " << c.stroking << " at recovery size " << c.atRecoverySize);
        if (c.atRecoverySize)
            ASSERT_TRUE(sim->SetPaintSimDimensons(768, 512, 1, 4, 4, 4.0f));
        else
            ASSERT_TRUE(sim->SetPaintSimDimensons(320, 240, 1, 4, 1, 4.0f));
        prompter.Clear();
        brushLifts = 0;
        resetLevels.clear();
        if (c.stroking) sim->DoStrokeDown(true);
        ASSERT_EQ(BrushHead->IsStroking(), c.stroking);

        SimStepper.Host.PaperBusy = [] {
            InjectGLError();
            return false;
        };
        SimStepper.Step(0.0, true);
        SimStepper.Host.PaperBusy = nullptr;

        const std::string text = BoxText("Error in GPU operation: ");
        EXPECT_NE(text.find("injected"), std::string::npos) << text;
        EXPECT_NE(text.find("We now attempt to recover."), std::string::npos);
        EXPECT_EQ(brushLifts, c.stroking ? 1 : 0);
        EXPECT_FALSE(BrushHead->IsStroking());
        EXPECT_EQ(PaintDim(), (TDim2D{768, 512}));
        EXPECT_EQ(PaintMapTexDim(), (TDim2D{768, 512}));
        EXPECT_EQ(resetLevels, std::vector<int>{0});
        EXPECT_EQ(BoxText("Recovery failed."), "");
        EXPECT_EQ(restarts, 0);
        EXPECT_FALSE(FatalGPUError);
        EXPECT_FALSE(sim->FRecoveringTextures);
        EXPECT_EQ(TakeGLErrors(), "");
    }
}

TEST_F(RecoveryTest, FailedRecoveryAsksToRestart) {
    // The textures cannot be made again: "Not able to recover", then the question. No goes on
    // running (no halt, the next frame steps); Yes logs and restarts once.
    for (const int answer : {int(mrNo), int(mrYes)}) {
        SCOPED_TRACE(answer);
        prompter.Clear();
        userData.UsageLog.FMessageLog.clear();
        restarts = 0;
        prompter.PushResult(mrOk); // the error report
        prompter.PushResult(answer);
        sim->Host.SetGLPaperDimension = [](TDim2D) { throw EGLError("out of memory"); };
        SimStepper.Host.PaperBusy = [] {
            InjectGLError();
            return false;
        };
        SimStepper.Step(0.0, true);
        SimStepper.Host.PaperBusy = nullptr;
        sim->Host.SetGLPaperDimension = nullptr;

        EXPECT_TRUE(Logged("Not able to recover"));
        EXPECT_EQ(BoxText("Recovery failed."), "Recovery failed.\n\nRestart the app?");
        EXPECT_EQ(restarts, answer == mrYes ? 1 : 0);
        EXPECT_EQ(Logged("RestartApp"), answer == mrYes);
        EXPECT_TRUE(resetLevels.empty());
        EXPECT_FALSE(FatalGPUError);
        EXPECT_FALSE(sim->FRecoveringTextures);
        const int frames = SimStepper.FrameCount;
        SimStepper.Step(0.0, true);
        EXPECT_GT(SimStepper.FrameCount, frames);
    }
}

TEST_F(RecoveryTest, FailedReadBackRecovers) {
    sim->DoStrokeDown(true);
    TGLTexture& src = *Paper->LayerManager->ActiveMLPPSet().PaintMap->PingTex(0);
    // The viewer cannot render: the GL layer raises, the texture operation hands it on.
    TGLMemoryViewer& viewer = TexOp->MemViewer();
    TGLCamera* camera = viewer.Camera;
    viewer.Camera = nullptr;
    TexOp->CopyTextureToMemViewer(src); // does not raise
    viewer.Camera = camera;
    EXPECT_NE(BoxText("Error in GPU operation: "), "");
    EXPECT_EQ(brushLifts, 1);
    EXPECT_EQ(PaintDim(), (TDim2D{768, 512}));
    EXPECT_EQ(resetLevels, std::vector<int>{0});
    EXPECT_EQ(TakeGLErrors(), "");
}

TEST_F(RecoveryTest, OtherFailureInAFrameKeepsThePainting) {
    ASSERT_TRUE(sim->SetPaintSimDimensons(320, 240, 1, 4, 1, 4.0f));
    bool down = false;
    for (float p : {0.6f, 0.6f, 0.0f})
        test::PoseBrush(*sim, down, 0.0f, 0.0f, 30.0f, 0.0f, p);
    ASSERT_TRUE(UndoManager->CanUndo());
    sim->DoStrokeDown(true);
    const int undoSlots = UndoManager->TotalBufferUsed();
    const int layers = Paper->LayerManager->Count();
    prompter.Clear();
    resetLevels.clear();

    SimStepper.Host.PaperBusy = []() -> bool { throw std::runtime_error("bad brush data"); };
    SimStepper.Step(0.0, true);
    SimStepper.Host.PaperBusy = nullptr;

    EXPECT_EQ(BoxText("Error in simulation frame: bad brush data"),
              "Error in simulation frame: bad brush data");
    EXPECT_EQ(brushLifts, 1);
    EXPECT_EQ(PaintDim(), (TDim2D{320, 240}));
    EXPECT_EQ(Paper->LayerManager->Count(), layers);
    EXPECT_EQ(UndoManager->TotalBufferUsed(), undoSlots);
    EXPECT_TRUE(resetLevels.empty());
    EXPECT_EQ(BoxText("Recovery failed."), "");
}

TEST_F(RecoveryTest, MemoryReportGoesToStatusSlotZeroAndTheSettingsHook) {
    TConsole console;
    TConsole* before = Console;
    Console = &console;
    int reported = -1;
    sim->Host.ReportMemoryUsage = [&](int32_t freeMB) { reported = freeMB; };
    sim->ReportArtworkMemoryUsage();
    Console = before;
    ASSERT_FALSE(console.Slots().empty());
    const std::string& line = console.Slots()[0];
    EXPECT_EQ(line.rfind("Act:", 0), 0u) << line;
    // The paint textures of the active layer are there (256 x 256 float maps: at least 1 MB).
    EXPECT_EQ(line.find("Act:0 MB"), std::string::npos) << line;
    EXPECT_NE(line.find(" Inact:"), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - 10), " Free:0 MB");
    EXPECT_EQ(reported, 0);
}

TEST_F(RecoveryTest, RepairsOfTheActiveLayer) {
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    TGLMatLibPingPong* dry = set.DryPaint;
    TGLTexture& mask = *dry->PingTex(dry->IndexOf("DryMaskMap"));
    TexOp->ClearTexture(mask, glm::vec4(0.2f, 0.4f, 0.6f, 0.8f));
    sim->ClearDryMaskZWChannels();
    for (const glm::vec4& t : test::ReadTexels(mask)) {
        ASSERT_NEAR(t.x, 0.2f, 1.0f / 255.0f);
        ASSERT_NEAR(t.y, 0.4f, 1.0f / 255.0f);
        ASSERT_EQ(t.z, 0.0f);
        ASSERT_EQ(t.w, 0.0f);
    }

    // No pass: the aggregation map's ping and pong are not touched.
    TGLMatLibPingPong* lbm = set.LBM;
    const int a = lbm->IndexOf("AggreMap");
    TexOp->ClearTexture(*lbm->PingTex(a), glm::vec4(0.25f));
    TexOp->ClearTexture(*lbm->PongTex(a), glm::vec4(0.75f));
    sim->SmoothenAggreMap(0);
    EXPECT_EQ(test::ReadTexels(*lbm->PingTex(a))[0], glm::vec4(0.25f));
    EXPECT_EQ(test::ReadTexels(*lbm->PongTex(a))[0], glm::vec4(0.75f));
    // One pass ends with ping and pong alike.
    sim->SmoothenAggreMap(1);
    EXPECT_EQ(test::ReadTexels(*lbm->PingTex(a)), test::ReadTexels(*lbm->PongTex(a)));

    // The last dab: ping copied to pong (paint in full mode, dry paint).
    TexOp->ClearTexture(*set.PaintMap->PingTex(0), glm::vec4(0.5f));
    TexOp->ClearTexture(*dry->PingTex(0), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    sim->FixLastDab();
    EXPECT_EQ(test::ReadTexels(*set.PaintMap->PongTex(0))[0], glm::vec4(0.5f));
    EXPECT_EQ(test::ReadTexels(*dry->PongTex(0))[0], glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(TakeGLErrors(), "");
}

} // namespace
} // namespace lw
