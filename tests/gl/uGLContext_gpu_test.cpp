// Headless contexts on the real driver by each route: the Mesa surfaceless platform, and the
// fallbacks of a driver without it (an EGL device or the default display, surfaceless or current on
// a 1x1 pbuffer). Each must give an OpenGL 3.3 core context that renders.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "uGLContext.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"

namespace lw {
namespace {

// Clears a 1x1 texture through a frame buffer and reads the texel back.
uint32_t ClearAndReadBack() {
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint32_t texel = 0;
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    return texel;
}

TEST(GLContextHeadless, EveryRouteGivesARenderingCoreContextOfAtLeast33) {
    struct TRestore {
        ~TRestore() { TGLContext::SetHeadlessRouteForTests(THeadlessRoute::hrMesaSurfaceless); }
    } restore;
    for (THeadlessRoute route :
         {THeadlessRoute::hrMesaSurfaceless, THeadlessRoute::hrSurfaceless, THeadlessRoute::hrPbuffer}) {
        SCOPED_TRACE(static_cast<int>(route));
        TGLContext::SetHeadlessRouteForTests(route);
        auto ctx = TGLContext::CreateHeadless();
        ASSERT_TRUE(ctx->IsCurrent());
        EXPECT_EQ(ctx->Route(), route);
        TGLInfo info = QueryGLInfo();
        EXPECT_GE(info.MajorVersion * 10 + info.MinorVersion, 33) << info.Version;
        EXPECT_FALSE(info.Renderer.empty());
        EXPECT_EQ(ClearAndReadBack(), 0xff0000ffu); // R=255, A=255 in memory order
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Current again after another context was.
        ctx->DoneCurrent();
        ctx->MakeCurrent();
        EXPECT_EQ(ClearAndReadBack(), 0xff0000ffu);
    }
}

// With a context current, image decoders take that context's texture limit as the largest side.
TEST(GLContextHeadless, DecodersTakeTheCurrentContextsTextureLimit) {
    auto ctx = TGLContext::CreateHeadless();
    ASSERT_TRUE(ctx->IsCurrent());
    const int limit = QueryGLInfo().MaxTextureSize;
    ASSERT_GT(limit, 0);
    EXPECT_EQ(MaxImageSide(), limit);
}

} // namespace
} // namespace lw
