// Loading image files into textures' pictures and the colour helpers of scene objects (no GL
// drawing here).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestImages.h"
#include "TestSupport.h"
#include "uErrors.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uIniFileIO.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using test::Gradient;
using test::MakeBMP;

TEST(GLImageFiles, LoadTextureFromFileReadsEveryFormat) {
    fs::path dir = test::TempHome() / "formats";
    fs::create_directories(dir);
    TBitmap32 pic = Gradient(5, 4, false);
    ASSERT_TRUE(SaveBitmap32AsPNG(pic, dir / "p.png"));
    ASSERT_TRUE(SaveBitmap32AsJPEG(pic, dir / "p.jpg", 90));
    std::string rows(16, '\x7F');
    ASSERT_TRUE(WriteFileAtomically(dir / "p.bmp", MakeBMP(2, 2, 24, rows)));
    std::vector<std::string> messages;
    auto saved = OnGLUtilsMessage;
    OnGLUtilsMessage = [&](const std::string& m) { messages.push_back(m); };
    for (const char* name : {"p.png", "p.jpg", "p.bmp"}) {
        TGLTexture tex;
        EXPECT_TRUE(LoadTextureFromFile(&tex, dir / name)) << name;
        EXPECT_EQ(tex.ImageKind(), ikPicture);
    }
    TGLTexture tex;
    EXPECT_FALSE(LoadTextureFromFile(&tex, dir / "none.png"));
    OnGLUtilsMessage = saved;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("not found"), std::string::npos);
}

TEST(GLImageFiles, SpriteAndMaterialColourHelpers) {
    TGLHUDSprite sprite("S");
    FitSpriteToSize(sprite, 40, 20);
    EXPECT_EQ(sprite.Position.x, 20.0f);
    EXPECT_EQ(sprite.Position.y, 10.0f);
    EXPECT_TRUE(IsPointInSprite(sprite, 0.5f, 0.5f));
    EXPECT_FALSE(IsPointInSprite(sprite, 40.0f, 10.0f)); // strict at the edge
    EXPECT_FALSE(IsPointInSprite(sprite, 0.0f, 10.0f));

    TGLMaterialLibrary lib("L");
    TGLLibMaterial& m = lib.Add("M");
    SetLibMaterialColor(m, 0x0000FF); // Windows red
    EXPECT_EQ(m.FrontDiffuse, glm::vec4(1, 0, 0, 1));

    TGLDummyCube ring("Ring");
    ring.Material = {&lib, "M"};
    m.FrontEmission = glm::vec4(1.0f);
    BlendAnnulusColor(ring, 0.25f, false, TVector4f(0, 1, 0, 1)); // halfway to opaque black
    EXPECT_EQ(m.FrontEmission, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    BlendAnnulusColor(ring, 0.5f, true, TVector4f(0, 1, 0, 1)); // all the way to the colour
    EXPECT_EQ(m.FrontEmission, glm::vec4(0, 1, 0, 1));

    // Period 1: colour A in the second half of each second, colour B in the first.
    const TVector4f A(1, 1, 1, 1), B(0, 0, 0, 1);
    struct Case {
        float time;
        glm::vec4 expected;
    };
    for (auto c : {Case{0.25f, B}, Case{0.75f, A}, Case{1.25f, B}, Case{1.75f, A}}) {
        m.FrontDiffuse = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
        BlinkDiskColor(ring, 0.5f, c.time, 1.0f, A, B);
        EXPECT_EQ(m.FrontDiffuse, c.expected) << c.time;
    }
    TGLDummyCube bare("NoMaterial");
    BlinkDiskColor(bare, 0.5f, 0, 1, A, B); // nothing to change, no crash
    BlendAnnulusColor(bare, 0.5f, true, A);
}

} // namespace
} // namespace lw
