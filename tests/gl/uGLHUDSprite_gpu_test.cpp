// HUD sprites on the real driver: placed in viewport pixels whatever the camera, image upright,
// drawn with the material's front colour.
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "uGLMaterial.h"
#include "uGLMemoryViewer.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uGLUtils.h"

namespace lw {
namespace {

using test::GLTest;
using test::kVP;

const char* kFP = R"(#version 330 core
in vec2 vTexCoord;
uniform sampler2D lwMaterialTexture;
uniform vec4 lwFrontDiffuse;
out vec4 outColor;
void main() { outColor = lwFrontDiffuse * texture(lwMaterialTexture, vTexCoord); }
)";

TEST_F(GLTest, HUDSpriteLandsOnViewportPixelsUpright) {
    TGLDummyCube root("Root");
    TGLCamera camera("Camera");
    SetTopDownCamera(camera);
    camera.SceneScale = 0.37f; // the camera must not matter
    TGLSLShader shader("ShSprite");
    shader.SetVertexProgram(kVP);
    shader.SetFragmentProgram(kFP);
    shader.Enabled = true;
    TGLMaterialLibrary lib("HUD");
    TGLLibMaterial& mat = lib.Add("Sprite");
    mat.Shader = &shader;
    // Two rows: white on top, mid-grey below.
    TBitmap32 pic;
    pic.SetSize(1, 2);
    pic.At(0, 0) = 0xFFFFFFFFu;
    pic.At(0, 1) = 0xFF808080u;
    mat.Texture.SetPicture(pic);
    mat.Texture.SetMinFilter(miNearest);
    mat.Texture.SetMagFilter(maNearest);
    SetLibMaterialColor(mat, 0x0000FF); // red

    auto& sprite = root.AddChild<TGLHUDSprite>("Sprite");
    sprite.Material = {&lib, "Sprite"};
    FitSpriteToSize(sprite, 4, 2);     // covers viewport pixels x 0..3, y 0..1 from the top
    root.Position = glm::vec3(100.0f); // parents' transforms do not move a HUD sprite

    TGLMemoryViewer v;
    v.Camera = &camera;
    v.SetSize(8, 4);
    v.Render(root);
    std::vector<uint32_t> px(8 * 4);
    v.ReadPixels(0, 0, 8, 4, ttUnsignedByte, px.data());
    // Read-back row 0 is the bottom of the view: the sprite's top row is read-back row 3.
    auto at = [&](int x, int yFromTop) { return px[static_cast<size_t>(3 - yFromTop) * 8 + x]; };
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y) {
            uint32_t expected = 0;                       // background
            if (x < 4 && y == 0) expected = 0xFF0000FFu; // red x white (bytes R, G, B, A)
            if (x < 4 && y == 1) expected = 0xFF000080u; // red x grey
            EXPECT_EQ(at(x, y), expected) << x << "," << y;
        }
}

} // namespace
} // namespace lw
