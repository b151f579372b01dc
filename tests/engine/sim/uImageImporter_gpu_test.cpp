// The image importer on llvmpipe: a small picture imported into the active layer's settled maps,
// over and replace, undo, growth of the paper, a failed render, and the headless file import.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uErrors.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uImageImporter.h"
#include "uPaper.h"
#include "uSimBase.h"
#include "uUndoManager.h"

namespace lw {
namespace {

using test::ReadTexels;

constexpr float kTol = 3.0f / 255.0f;

// A 4 x 4 picture in four colour quadrants whose top-left texel (0, 0) is transparent.
TPixels32 FourColours() {
    TPixels32 p;
    p.SetSize(4, 4);
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u}; // ARGB
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p.At(x, y) = colours[(y / 2) * 2 + x / 2];
    p.At(0, 0) = 0x00000000u;
    p.DrawMode = dmBlend;
    return p;
}
glm::vec4 Expected(int x, int y) {
    if (x == 0 && y == 0) return glm::vec4(0.0f);
    const glm::vec4 c[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    return c[(y / 2) * 2 + x / 2];
}

class ImageImporterTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        FatalGPUError = false;
        ASSERT_TRUE(StartModule());
        sim->SetPaperDim(256, 256); // paint 64 x 64, dry mask 256 x 256
        importer = sim->ImageImporter();
        ASSERT_NE(importer, nullptr);
        picture.SetMinFilter(miNearest);
        picture.SetMagFilter(maNearest);
        picture.SetPicture(FourColours());
    }
    TGLMatLibPingPong& Dry() { return *Paper->LayerManager->ActiveMLPPSet().DryPaint; }
    TGLTexture& Ping(const char* n) { return *Dry().PingTex(Dry().IndexOf(n)); }
    std::vector<glm::vec4> Read(const char* n) { return ReadTexels(Ping(n)); }
    glm::vec4 At(const std::vector<glm::vec4>& t, int x, int y) {
        return t[static_cast<size_t>(y) * Ping("DryPaintMap").Width() + x];
    }
    // Fills the settled paint with one colour.
    void Fill(glm::vec4 c) { Dry().ClearTexture("DryPaintMap", c); }
    static void ExpectNear(glm::vec4 got, glm::vec4 want, const char* what) {
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], want[k], kTol) << what << " channel " << k;
    }

    TImageImporter* importer = nullptr;
    TGLTexture picture;
};

TEST_F(ImageImporterTest, ReplaceLaysThePictureCentredAndClearsUnderTransparentTexels) {
    Fill({0.2f, 0.4f, 0.6f, 1.0f});
    importer->ImportMode = imReplace;
    importer->ImportImage(picture, 0, true, laStraightRGBA);
    const auto t = Read("DryPaintMap");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const glm::vec4 got = At(t, 126 + x, 126 + y);
            if (x == 0 && y == 0)
                EXPECT_NEAR(got.a, 0.0f, kTol) << "the transparent texel clears the paint";
            else
                ExpectNear(got, Expected(x, y), "picture");
        }
    ExpectNear(At(t, 125, 126), {0.2f, 0.4f, 0.6f, 1.0f}, "left of the picture");
    ExpectNear(At(t, 130, 129), {0.2f, 0.4f, 0.6f, 1.0f}, "right of the picture");
    EXPECT_EQ(importer->ProcessStage(), 4);
    EXPECT_TRUE(Paper->HasContent());
}

TEST_F(ImageImporterTest, OverKeepsThePaintUnderTransparentTexels) {
    Fill({0.2f, 0.4f, 0.6f, 1.0f});
    importer->ImportMode = imOver;
    importer->ImportImage(picture, 0, false, laStraightRGBA);
    const auto t = Read("DryPaintMap");
    ExpectNear(At(t, 126, 126), {0.2f, 0.4f, 0.6f, 1.0f}, "under the transparent texel");
    ExpectNear(At(t, 129, 129), Expected(3, 3), "opaque picture texel");
}

TEST_F(ImageImporterTest, PremultipliedArtworkGetsPremultipliedPaint) {
    // Existing premultiplied paint outside the picture is not multiplied twice.
    Fill({0.25f, 0.25f, 0.0f, 0.5f});
    TPixels32 p;
    p.SetSize(2, 2, 0x80FF0000u); // red at half coverage
    p.DrawMode = dmBlend;
    picture.SetPicture(p);
    importer->ImportMode = imReplace;
    importer->ImportImage(picture, 0, false, laPreMultipliedRGBA);
    const auto t = Read("DryPaintMap");
    ExpectNear(At(t, 127, 127), {0.5f, 0.0f, 0.0f, 0.5f}, "picture");
    ExpectNear(At(t, 10, 10), {0.25f, 0.25f, 0.0f, 0.5f}, "paint outside");
}

TEST_F(ImageImporterTest, UndoRestoresTheSettledMaps) {
    Fill({0.2f, 0.4f, 0.6f, 1.0f});
    importer->ImportImage(picture, 0, true, laStraightRGBA);
    ASSERT_EQ(UndoManager->UndoStack.Count(), 1);
    EXPECT_EQ(UndoManager->UndoStack[0].Operation().ActionType, uaSettledPaintOnly);
    ASSERT_TRUE(UndoManager->UserUndo());
    ExpectNear(At(Read("DryPaintMap"), 128, 128), {0.2f, 0.4f, 0.6f, 1.0f}, "after undo");
}

TEST_F(ImageImporterTest, GrowthAsksAndUndoRestoresTheSize) {
    // Undo resizes through the paper's dimension event, which the module's layer operations bind
    // to the same crop-expand of the textures.
    if (!Paper->OnUpdateSimDimensons)
        Paper->OnUpdateSimDimensons = [this](const TPaintSimDimensons& d, const TCropExpandOp& op) {
            sim->InitTextures(d, true, false, op);
        };
    TPixels32 wide;
    wide.SetSize(266, 8, 0xFF00FF00u);
    picture.SetPicture(wide);

    prompter.PushResult(mrNo);
    importer->ImportImage(picture, -1, true, laStraightRGBA);
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{64, 64}))
        << "No imports at the present size";
    EXPECT_EQ(UndoManager->UndoStack[0].Operation().ActionType, uaSettledPaintOnly);
    ExpectNear(At(Read("DryPaintMap"), 0, 128), {0, 1, 0, 1}, "the picture is cut at the edge");

    prompter.PushResult(mrYes);
    importer->ImportImage(picture, -1, true, laStraightRGBA);
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{67, 64}));
    EXPECT_EQ(Ping("DryPaintMap").Width(), 268);
    const TUndoOperation& op = UndoManager->UndoStack[UndoManager->UndoStack.Count() - 1].Operation();
    EXPECT_EQ(op.ActionType, uaCropExpand);
    EXPECT_EQ(op.Delta.Reversed(), (TMargin4i{1, 0, 2, 0})) << "the slot keeps the margins that undo it";
    const auto t = Read("DryPaintMap");
    ExpectNear(At(t, 1, 128), {0, 1, 0, 1}, "the whole picture is on the paper");
    ExpectNear(At(t, 266, 128), {0, 1, 0, 1}, "right end");

    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{64, 64}));
    EXPECT_EQ(Ping("DryPaintMap").Width(), 256);
}

TEST_F(ImageImporterTest, AFailedRenderLeavesTheSettledPaintAndReports) {
    Fill({0.2f, 0.4f, 0.6f, 1.0f});
    // Pong holds something else: a failed stage must not copy it.
    TexOp->ClearTexture(*Dry().PongTex(Dry().IndexOf("DryPaintMap")), glm::vec4(0.9f, 0.0f, 0.0f, 1.0f));
    importer->OnBeforeRender = [] { throw ELumiwash("injected"); };
    EXPECT_FALSE(importer->RenderToTexture(256, 256));
    EXPECT_THROW(importer->ImportImage(picture, 0, false, laStraightRGBA), ELumiwash);
    ExpectNear(At(Read("DryPaintMap"), 128, 128), {0.2f, 0.4f, 0.6f, 1.0f}, "unchanged");
}

TEST_F(ImageImporterTest, FileImportRefusesBadFilesAndChangesNothing) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lw_import_test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "empty.png").close();
    std::ofstream(dir / "text.png") << "not a picture";
    for (const char* name : {"empty.png", "text.png", "missing.png"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(ImportImageFile(*sim, dir / name, true), ELumiwash);
        EXPECT_FALSE(UndoManager->CanUndo());
    }
    // A good file goes the whole way.
    ASSERT_TRUE(SaveBitmap32AsPNG(FourColours(), dir / "four.png"));
    ImportImageFile(*sim, dir / "four.png", true);
    EXPECT_TRUE(UndoManager->CanUndo());
    ExpectNear(At(Read("DryPaintMap"), 129, 129), Expected(3, 3), "from the file");
    std::filesystem::remove_all(dir);
}

TEST_F(ImageImporterTest, APaperBeyondTheTextureLimitIsRefusedBeforeAnything) {
    const int32_t saved = TPaintSimDimensons::MaxTextureSize();
    TPaintSimDimensons::SetMaxTextureSize(300);
    TPixels32 big;
    big.SetSize(400, 8, 0xFF00FF00u);
    picture.SetPicture(big);
    EXPECT_THROW(importer->ImportImage(picture, 1, true, laStraightRGBA), ELumiwash);
    TPaintSimDimensons::SetMaxTextureSize(saved);
    EXPECT_FALSE(UndoManager->CanUndo());
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{64, 64}));
}

TEST_F(ImageImporterTest, FlattenClearsColourWithoutCoverage) {
    Fill({0.3f, 0.6f, 0.9f, 0.0f});
    importer->ImportImage(picture, 0, false, laStraightRGBA);
    importer->FlattenSettledPaint();
    const auto t = Read("DryPaintMap");
    ExpectNear(At(t, 10, 10), glm::vec4(0.0f), "no coverage, no colour");
    ExpectNear(At(t, 129, 127), Expected(3, 1), "paint kept");
}

} // namespace
} // namespace lw
