// An auto-save on the real GL path: the textures are copied when it starts and read back in steps
// while the painting goes on; the file it writes is the one a save at its start writes, byte for byte,
// and opens as the painting of that moment. Given up half-way (the way out), it leaves the last
// complete auto-save as it was and nothing behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ArtworkTestSupport.h"
#include "SimModuleTest.h"
#include "uArtworkFiles.h"
#include "uArtworkSnapshot.h"
#include "uAtomicFile.h"
#include "uFileIO.h"
#include "uPaper.h"
#include "uSimBase.h"
#include "uSimDataMan.h"
#include "uTextureFiles.h"
#include "uUtilsFiles.h"
#include "uZipManager.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

class AutoSavePackTest : public SimModuleTest {
protected:
    void SetUp() override {
        SimModuleTest::SetUp();
        dir = fs::temp_directory_path() / ("lw_autosave_pack_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "tmp");
        SetCustomTempFolder((dir / "tmp").string());
        FileIOManager.FlagSavePreviewFile = false;
        CurrentArtworkFile.InitAsNewArtworkFile();
        // Small bands, one read a step: the read-back takes many steps.
        TArtworkSnapshot::SliceBytes = 64 << 10;
        TArtworkSnapshot::StepMs = 0;
        ArtworkFileHost.OnSaveThreadTerminate = [this](bool ok, const std::string& why) {
            ends.push_back(ok ? "saved" : why);
        };
    }
    void TearDown() override {
        ZipManager.WaitForThread();
        TArtworkSnapshot::SliceBytes = 1 << 20;
        TArtworkSnapshot::StepMs = 8;
        ArtworkFileHost = {};
        FileIOManager.FlagSavePreviewFile = true;
        ZipManager.UseThread = true;
        SetCustomTempFolder("");
        fs::remove_all(dir);
        SimModuleTest::TearDown();
    }

    void Start() {
        ASSERT_TRUE(StartThroughStartup({256, 192}));
        BindArtworkFiles(*sim);
        sim->UserSetLayerCount(3);
    }

    // A few frames of a stroke on the layer (made active first).
    void Stroke(int32_t layer, float shift, int frames = 6) {
        Paper->LayerManager->SetActiveLayerIndex(layer);
        bool down = false;
        for (int k = 0; k < frames; ++k)
            PoseBrush(*sim, down, -2.0f + 0.3f * k + shift, -1.0f + 0.4f * layer, 20, 0, 0.6f);
        for (int k = 0; k < 3; ++k)
            PoseBrush(*sim, down, 2.0f + shift, 0, 20, 0, 0);
    }

    bool AutoSave(const fs::path& file) {
        ZipManager.UseThread = true;
        return SaveArtworkToFile(file.string(), *Paper, false, false, 0, true, false, false, 0);
    }

    fs::path dir;
    std::vector<std::string> ends;
};

TEST_F(AutoSavePackTest, AnAutoSaveWritesThePaintingOfItsStartWhileStrokesGoOn) {
    Start();
    for (int32_t layer = 0; layer < 3; ++layer)
        Stroke(layer, static_cast<float>(layer));
    TGLTexture underlay;
    SetTextureSizeFormat(underlay, 64, 48, tfRGBA);
    TexOp->ClearTexture(underlay, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    ArtworkFileHost.UnderlayTexture = [&underlay] { return &underlay; };
    const std::vector<std::string> moment = LayerOwnTexels(*Paper->LayerManager, TexOp->RenderingContext());
    // The user's save of this moment, written at once.
    ZipManager.UseThread = false;
    ASSERT_TRUE(SaveArtwork(dir / "user.qaw", *Paper, false)) << FileIOManager.LastErrorMsg;
    ends.clear();

    ASSERT_TRUE(AutoSave(dir / "auto.qaw")) << FileIOManager.LastErrorMsg;
    // The save call has returned: the painting is free while the copies are read back and packed.
    EXPECT_TRUE(ZipManager.StreamedPackRunning());
    EXPECT_FALSE(FileIOManager.IsBusy());
    EXPECT_TRUE(SaveLeftovers(dir).size() <= 1u); // at most the partial artwork file, never a raw texture
    // Strokes on every layer between the steps: each change of the active layer writes the layer
    // left into its own textures, the very ones the save reads.
    int steps = 0;
    for (int32_t layer : {0, 1, 2, 0, 1, 2}) {
        Stroke(layer, 0.5f + static_cast<float>(layer), 4);
        ZipManager.StepProducer();
        ZipManager.DeliverPending();
        ++steps;
        ASSERT_TRUE(ZipManager.StreamedPackRunning()) << "the read-back ended after " << steps << " steps";
    }
    underlay.SetBlankSize(32, 32);
    TexOp->ClearTexture(underlay, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(LayerOwnTexels(*Paper->LayerManager, TexOp->RenderingContext()) == moment) << "the strokes changed nothing";
    ZipManager.WaitForThread();
    EXPECT_EQ(ends, std::vector<std::string>{"saved"});
    EXPECT_FALSE(ZipManager.ZipThreadIsRunning());
    EXPECT_EQ(SaveLeftovers(dir), std::vector<std::string>{});
    EXPECT_EQ(SaveLeftovers(dir / "tmp"), std::vector<std::string>{});

    // The same bytes as the save of the moment it started: the file format and what it holds.
    const std::string user = ReadAll(dir / "user.qaw"), autoSaved = ReadAll(dir / "auto.qaw");
    ASSERT_GT(user.size(), 50u);
    EXPECT_EQ(autoSaved.size(), user.size());
    EXPECT_TRUE(autoSaved == user) << "the auto-save differs from the save of its moment";
    // And it opens as the painting of that moment.
    Start();
    TGLTexture underlay2;
    SetTextureSizeFormat(underlay2, 1, 1, tfRGBA);
    ArtworkFileHost.UnderlayTarget = [&underlay2] { return &underlay2; };
    ArtworkFileHost.UnderlayTexture = [&underlay2] { return &underlay2; };
    OpenArtwork(dir / "auto.qaw", *Paper);
    EXPECT_TRUE(LayerOwnTexels(*Paper->LayerManager, TexOp->RenderingContext()) == moment);
    EXPECT_EQ(underlay2.Width(), 64);
    EXPECT_EQ(underlay2.Height(), 48);
}

TEST_F(AutoSavePackTest, GivingUpAnAutoSaveKeepsTheLastCompleteOneAndLeavesNothing) {
    Start();
    Stroke(0, 0);
    const fs::path file = dir / "20260101_0000.qaw", preview = dir / "20260101_0000_preview.jpg";
    // Its preview is read back in the same steps and goes beside the artwork with it.
    FileIOManager.FlagSavePreviewFile = true;
    ASSERT_TRUE(AutoSave(file)) << FileIOManager.LastErrorMsg;
    ZipManager.WaitForThread();
    ASSERT_EQ(ends, std::vector<std::string>{"saved"});
    const std::string good = ReadAll(file), goodPreview = ReadAll(preview);
    ASSERT_GT(good.size(), 50u);
    EXPECT_EQ(goodPreview.substr(0, 3), std::string("\xFF\xD8\xFF")) << "no JPEG preview beside the auto-save";
    // The picture an auto-save made at once shows (the same JPEG).
    ZipManager.UseThread = false;
    ASSERT_TRUE(SaveArtworkToFile((dir / "at-once.qaw").string(), *Paper, false, false, 0, true, false, false, 0));
    EXPECT_TRUE(ReadAll(dir / "at-once_preview.jpg") == goodPreview) << "the preview differs from the picture";
    EXPECT_TRUE(ReadAll(dir / "at-once.qaw") == good);
    ends.clear();

    // Given up after a few steps (the way out), and given up before its first step.
    for (int stepsFirst : {3, 0}) {
        SCOPED_TRACE(stepsFirst);
        ends.clear();
        Stroke(1, 1.0f + static_cast<float>(stepsFirst));
        ASSERT_TRUE(AutoSave(file)) << FileIOManager.LastErrorMsg;
        for (int k = 0; k < stepsFirst; ++k) {
            ZipManager.StepProducer();
            ZipManager.DeliverPending();
        }
        ASSERT_TRUE(ZipManager.StreamedPackRunning());
        ZipManager.AbandonStreamedPack();
        EXPECT_FALSE(ZipManager.ZipThreadIsRunning());
        EXPECT_FALSE(ZipManager.StreamedPackRunning());
        EXPECT_EQ(ends, std::vector<std::string>{});
        EXPECT_TRUE(ReadAll(file) == good) << "the last complete auto-save changed";
        EXPECT_TRUE(ReadAll(preview) == goodPreview) << "its preview changed";
        EXPECT_EQ(SaveLeftovers(dir), std::vector<std::string>{});
        EXPECT_EQ(SaveLeftovers(dir / "tmp"), std::vector<std::string>{});
        ZipManager.DeliverPending();
        EXPECT_EQ(ends, std::vector<std::string>{});
    }
    // The last complete one still opens; the next auto-save works.
    EXPECT_NO_THROW(OpenArtwork(file, *Paper));
    ASSERT_TRUE(AutoSave(dir / "next.qaw")) << FileIOManager.LastErrorMsg;
    ZipManager.WaitForThread();
    EXPECT_EQ(ends, std::vector<std::string>{"saved"});
    EXPECT_NO_THROW(OpenArtwork(dir / "next.qaw", *Paper));
}

} // namespace
