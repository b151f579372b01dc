// Textures to and from image files on the real GL path, and the user texture maps of the active
// layer through a scripted prompter.
#include <gtest/gtest.h>

#include "FilesTestSupport.h"
#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uPaper.h"
#include "uTextureImages.h"

namespace lw::test {
namespace {

// Moves pictures between image files and live OpenGL textures and checks the pixels on both sides.
// The fixture starts the simulation at 256 by 256 and gives each test a folder; the tests write a
// computed picture there, load or save through TTextureMaps and the file functions, and compare
// the texture read back with a copy taken before. Dialogs are answered from a script, so an answer
// has to be queued before the call that asks for it.
TPixels32 Picture(int w, int h) {
    TPixels32 p;
    p.SetSize(w, h);
    // Since 3 and 5 are odd, no two columns or rows within 256 share a value, so a shifted or
    // flipped image compares unequal. Pixel (90, 10) gives 270 % 256 = 14 and 50, hence
    // 0xFF0E3240.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.At(x, y) = 0xFF000000u | uint32_t(x * 3 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | 0x40;
    return p;
}

class TextureImagesTest : public SimModuleTest {
protected:
    void SetUp() override {
        SimModuleTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({256, 256}));
        dir = CaseFolder();
    }
    TGLTexture& DryMap(const char* name, bool pong = false) {
        // Looks the set up anew on each call, so a test reads the texture that belongs to the
        // active layer now, not one remembered from before a load.
        const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
        const int i = set.DryPaint->IndexOf(name);
        return pong ? *set.DryPaint->PongTex(i) : *set.DryPaint->PingTex(i);
    }
    fs::path dir;
};

TEST_F(TextureImagesTest, DryStrokeMapNeedsSidesOfMultiplesOf4) {
    // 255 leaves a remainder of 3 when divided by 4, while the width of 256 is fine: one bad side
    // is enough for the refusal.
    ASSERT_TRUE(SaveBitmap32AsPNG(Picture(256, 255), dir / "odd.png"));
    ASSERT_TRUE(SaveBitmap32AsPNG(Picture(256, 256), dir / "even.png"));
    TTextureMaps maps(*sim);
    const TPixels32 before = DryMap("DryMaskMap").ToPixels32();
    EXPECT_FALSE(maps.LoadDryMaskMapFromFile((dir / "odd.png").string(), false, false));
    ASSERT_FALSE(prompter.Records().empty());
    EXPECT_EQ(prompter.Records().back().Text, "Image dimensions need to be multiples of 4.");
    EXPECT_EQ(DryMap("DryMaskMap").ToPixels32().Pixels, before.Pixels);
    // A truncated file: unknown format, map unchanged.
    const std::string png = ReadAll(dir / "even.png");
    // The first half keeps the PNG signature and loses the end, so a look at the leading bytes
    // alone would not catch it.
    WriteAll(dir / "cut.png", png.substr(0, png.size() / 2));
    EXPECT_FALSE(maps.LoadDryMaskMapFromFile((dir / "cut.png").string(), false, false));
    EXPECT_EQ(prompter.Records().back().Text, "Unknown image file format.");
    // The decoder's reason, then the hint on a line of its own (the batch window's report shows it).
    EXPECT_NE(FileIOManager.LastErrorMsg.find("\nPossible reasons"), std::string::npos)
        << FileIOManager.LastErrorMsg;
    EXPECT_EQ(DryMap("DryMaskMap").ToPixels32().Pixels, before.Pixels);
    // Sides of multiples of 4 load (ping copied to pong, then the simulation takes it up).
    EXPECT_TRUE(maps.LoadDryMaskMapFromFile((dir / "even.png").string(), false, true));
    EXPECT_EQ(DryMap("DryMaskMap").Dim(), (TDim2D{256, 256}));
    EXPECT_NE(DryMap("DryMaskMap", true).ToPixels32().Pixels, before.Pixels);
}

TEST_F(TextureImagesTest, SettledPaintSavedUnchangedAndFileTypes) {
    TTextureMaps maps(*sim);
    const TPixels32 before = DryMap("DryPaintMap").ToPixels32();
    prompter.PushFiles({dir / "settled.png"});
    std::string name;
    ASSERT_TRUE(maps.UserSaveDryMaskMapToFile(name, true));
    EXPECT_EQ(fs::path(name).filename(), "settled.png");
    EXPECT_TRUE(fs::exists(dir / "settled.png"));
    EXPECT_EQ(DryMap("DryPaintMap", true).ToPixels32().Pixels, before.Pixels); // negated twice
    // rfind with position 0 tests for a prefix; what follows the underscore is left open.
    EXPECT_EQ(prompter.Records().back().Text.rfind("DryPaintMap_", 0), 0u);
    // Cancelled: nothing written.
    prompter.PushCancel();
    EXPECT_FALSE(maps.UserSaveDryMaskMapToFile(name, false));

    TGLTexture t;
    t.SetPicture(Picture(128, 96));
    TNullProgress dialog;
    FileIOManager.DialogProgress = &dialog;
    EXPECT_TRUE(SaveTextureToImageFile(t, (dir / "t.png").string(), true, 95));
    // The dialog is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    FileIOManager.DialogProgress = nullptr;
    EXPECT_EQ(dialog.Message(), "Saving to file " + (dir / "t.png").string());
    EXPECT_EQ(LoadImageFile(dir / "t.png").Pixels, Picture(128, 96).Pixels);
    EXPECT_TRUE(SaveTextureToImageFile(t, (dir / "hi.jpg").string(), false, 95));
    EXPECT_TRUE(SaveTextureToImageFile(t, (dir / "lo.jpg").string(), false, 10));
    EXPECT_GT(fs::file_size(dir / "hi.jpg"), fs::file_size(dir / "lo.jpg"));
    EXPECT_TRUE(SaveTextureToImageFile(t, (dir / "t.tga").string(), true, 95));
    // A .tga name yields a file that begins with the signature of a Windows bitmap.
    EXPECT_EQ(ReadAll(dir / "t.tga").substr(0, 2), "BM");
    EXPECT_FALSE(SaveTextureToImageFile(t, (dir / "no" / "such" / "t.png").string(), true, 95));
    EXPECT_EQ(SaveThumbnailToFile((dir / "thumb").string(), ftPNG), srSuccess);
    EXPECT_FALSE(fs::exists(dir / "thumb.png"));
}

TEST_F(TextureImagesTest, UserLoadsAskFirst) {
    ASSERT_TRUE(SaveBitmap32AsPNG(Picture(256, 256), dir / "map.png"));
    TTextureMaps maps(*sim);
    int asked = 0;
    // The comma operator counts the question and then answers false, which refuses the load.
    TextureMapHooks.PromptSaveArtwork = [&] { return ++asked, false; };
    prompter.PushFiles({dir / "map.png"});
    EXPECT_FALSE(maps.UserLoadColorMapFromFile()); // the artwork prompt refused
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompter.Records().back().Caption, "Load Color Map");
    prompter.PushFiles({dir / "map.png"});
    EXPECT_TRUE(maps.UserLoadSFXMapFromFile()); // the effects maps do not ask
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sim->Tex("MLSFX", "SFXMap").Dim(), (TDim2D{256, 256}));
    // The hook holds a reference to the local counter and would outlive it if left set.
    TextureMapHooks.PromptSaveArtwork = nullptr;
}

} // namespace
} // namespace lw::test
