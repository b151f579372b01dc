#pragma once
// One headless GL context per test program (EGL, surfaceless Mesa), created on first use. GL tests
// derive their fixtures from GLTest, which makes the context current and fails a case that leaves
// GL errors behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

#include "uGLContext.h"
#include "uGLErrors.h"
#include "uGLTexture.h"

namespace lw::test {

TGLContext& GLContext();

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A vertex program for test scenes: position through lwModelViewProj, texture coordinate to vTexCoord.
inline constexpr const char* kVP = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
uniform mat4 lwModelViewProj;
out vec2 vTexCoord;
void main() { vTexCoord = aTexCoord; gl_Position = lwModelViewProj * vec4(aPosition, 1.0); }
)";

// Reads a texture back as float RGBA texels (row 0 first).
std::vector<glm::vec4> ReadTexels(TGLTexture& tex);
// Makes a texture of the format whose texel (x, y) is f(x, y).
template <class F> void FillTexture(TGLTexture& tex, int w, int h, TGLTextureFormat fmt, F f) {
    tex.SetFormat(fmt);
    tex.SetBlankSize(w, h);
    std::vector<float> data(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            glm::vec4 c = f(x, y);
            float* d = &data[(static_cast<size_t>(y) * w + x) * 4];
            d[0] = c.r;
            d[1] = c.g;
            d[2] = c.b;
            d[3] = c.a;
        }
    tex.WriteRegion(0, 0, w, h, ttFloat, data.data());
}

} // namespace lw::test
