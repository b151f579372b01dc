// An auto-save on the real GL path: the textures are read back in steps while the painting goes on; the file it writes is the one a save at its start writes, byte for byte,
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
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uImageCodecs.h"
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
    // The save call has returned: the painting is free while the textures are read back and packed.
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

// The layers' textures are read in place: a change of layer at any point of the read-back (before
// the first band, inside a texture, between textures, after the last) reads the rows still unread
// first, and the auto-save is still the save of its own moment, byte for byte, each one after the
// last.
TEST_F(AutoSavePackTest, ALayerChangeAnywhereInTheReadBackKeepsTheSavesMoment) {
    Start();
    TArtworkSnapshot::SliceBytes = 16 << 10;
    Stroke(0, 0);
    Stroke(2, 1.0f);
    for (int stepsFirst : {0, 1, 4, 9, 17, 30, 1000}) {
        SCOPED_TRACE(stepsFirst);
        Stroke(1, 0.2f * static_cast<float>(stepsFirst % 7));
        ZipManager.UseThread = false;
        ASSERT_TRUE(SaveArtwork(dir / "user.qaw", *Paper, false)) << FileIOManager.LastErrorMsg;
        ends.clear();
        ASSERT_TRUE(AutoSave(dir / "auto.qaw")) << FileIOManager.LastErrorMsg;
        for (int k = 0; k < stepsFirst && ZipManager.StreamedPackRunning(); ++k) {
            ZipManager.StepProducer();
            ZipManager.DeliverPending();
        }
        // Another layer is made active (the one left is encoded into its own textures) and painted.
        Stroke(stepsFirst % 2 == 0 ? 2 : 0, -1.0f);
        ZipManager.WaitForThread();
        ZipManager.DeliverPending();
        EXPECT_EQ(ends, std::vector<std::string>{"saved"});
        EXPECT_TRUE(ReadAll(dir / "auto.qaw") == ReadAll(dir / "user.qaw")) << "the auto-save differs from its moment";
    }
}

// A write to a layer's textures that does not announce itself, before the save has read them:
// the save fails rather than pack texels of another moment, leaves the last auto-save as it was,
// and the next one succeeds.
TEST_F(AutoSavePackTest, AnUnannouncedLayerWriteBeforeTheReadFailsTheSaveAndLosesNothing) {
    Start();
    Stroke(0, 0);
    const fs::path file = dir / "20260101_0000.qaw";
    ASSERT_TRUE(AutoSave(file)) << FileIOManager.LastErrorMsg;
    ZipManager.WaitForThread();
    ASSERT_EQ(ends, std::vector<std::string>{"saved"});
    const std::string good = ReadAll(file);
    ends.clear();

    Stroke(0, 1.0f);
    ASSERT_TRUE(AutoSave(file)) << FileIOManager.LastErrorMsg;
    TexOp->ClearTexture(*Paper->LayerManager->Layer(1).BufferTex(LyPaintMap), glm::vec4(1, 0, 0, 1));
    ZipManager.WaitForThread();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NE(ends[0], "saved");
    EXPECT_NE(ends[0].find("changed"), std::string::npos) << ends[0];
    EXPECT_TRUE(ReadAll(file) == good) << "the failed save touched the last complete one";
    EXPECT_EQ(SaveLeftovers(dir), std::vector<std::string>{});
    EXPECT_EQ(SaveLeftovers(dir / "tmp"), std::vector<std::string>{});

    ends.clear();
    ASSERT_TRUE(AutoSave(file)) << FileIOManager.LastErrorMsg;
    ZipManager.WaitForThread();
    EXPECT_EQ(ends, std::vector<std::string>{"saved"});
    EXPECT_NO_THROW(OpenArtwork(file, *Paper));
}

// The program's auto-save preview is the whole-view thumbnail: the JPEG beside the artwork is that
// picture, the right way up.
TEST_F(AutoSavePackTest, ThePreviewIsTheWholeViewThumbnail) {
    Start();
    TScreenCacheSetup setup;
    setup.PaperPlane = &startup->Display().Root;
    setup.ViewerSize = {256, 192};
    setup.LayerCount = Paper->LayerManager->Count();
    InitThumbnailCache(*sim, *Thumbnailing, true, setup);
    Thumbnailing->SetEnabled(true);
    Thumbnailing->SetFrameDim(128, 128);
    Thumbnailing->Ready = true;
    // A stroke in the lower left quarter only: a picture upside down or mirrored shows it elsewhere.
    Paper->LayerManager->SetActiveLayerIndex(0);
    bool down = false;
    for (int k = 0; k < 8; ++k)
        PoseBrush(*sim, down, -3.0f + 0.2f * k, -2.0f, 30, 0, 0.8f);
    for (int k = 0; k < 3; ++k)
        PoseBrush(*sim, down, -1.0f, -2.0f, 30, 0, 0);
    ArtworkFileHost.RenderPreviewToTexture = [this](TDim2D, TGLTexture& target) {
        return WholeViewThumbnailToTexture(*sim, target);
    };
    FileIOManager.FlagSavePreviewFile = true;
    ASSERT_TRUE(AutoSave(dir / "a.qaw")) << FileIOManager.LastErrorMsg;
    ZipManager.WaitForThread();
    ASSERT_EQ(ends, std::vector<std::string>{"saved"});
    const TPixels32 thumb = sim->Tex("MLThumbnails", "MainThumb").ToPixels32();
    const TPixels32 jpeg = LoadImageFile(dir / "a_preview.jpg");
    ASSERT_EQ(jpeg.Width, thumb.Width);
    ASSERT_EQ(jpeg.Height, thumb.Height);
    ASSERT_LE(thumb.Width, 128);
    // Texel row 0 of the thumbnail is the bottom of the picture. Compared where either shows paint
    // (a picture turned over shows it elsewhere).
    auto far = [](uint32_t a, uint32_t b) {
        int d = 0;
        for (int sh : {0, 8, 16}) d = std::max(d, std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)));
        return d;
    };
    const uint32_t paper = thumb.At(0, 0);
    double diff = 0;
    int painted = 0;
    for (int y = 0; y < thumb.Height; ++y)
        for (int x = 0; x < thumb.Width; ++x) {
            const uint32_t a = thumb.At(x, thumb.Height - 1 - y), b = jpeg.At(x, y);
            if (far(a, paper) <= 24 && far(b, paper) <= 24) continue;
            ++painted;
            diff += far(a, b);
        }
    ASSERT_GT(painted, 10) << "the thumbnail shows no stroke";
    // (A JPEG of quality 50 blurs a thin stroke's edges: about 40 here, where the picture upside
    // down differs by over 150.)
    EXPECT_LT(diff / painted, 80.0) << "the preview is not the thumbnail";
}

} // namespace
