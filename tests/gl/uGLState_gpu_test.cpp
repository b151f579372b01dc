// The GL layer's own objects and state on the real driver: buffers and vertex arrays own their names
// (moved, never copied, deleted with the owner), the state cache answers without GL yet stays right
// after someone bound behind its back and invalidated it, and an unknown uniform name is refused in
// debug builds.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "GLTestContext.h"
#include "uGLBuffer.h"
#include "uGLFBORenderer.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uGLState.h"

namespace lw {
namespace {

using test::GLContext;
using test::GLTest;

static_assert(!std::is_copy_constructible_v<TGLBuffer> && std::is_nothrow_move_constructible_v<TGLBuffer>);
static_assert(!std::is_copy_constructible_v<TGLVertexArray> &&
              std::is_nothrow_move_constructible_v<TGLVertexArray>);

GLint Binding(GLenum what) {
    GLint v = -1;
    glGetIntegerv(what, &v);
    return v;
}

TEST_F(GLTest, BuffersAndVertexArraysOwnTheirNames) {
    const std::vector<float> data = {1.0f, 2.0f, 3.0f};
    TGLBuffer a;
    a.Upload(data, TGLBufferUsage::buStatic);
    const uint32_t name = a.Handle();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(a.Size(), 3 * sizeof(float));
    EXPECT_EQ(Binding(GL_ARRAY_BUFFER_BINDING), GLint(name));

    // A move hands the name over; the source owns nothing and frees nothing.
    TGLBuffer b = std::move(a);
    EXPECT_EQ(a.Handle(), 0u);
    EXPECT_EQ(b.Handle(), name);
    a = TGLBuffer();
    EXPECT_TRUE(glIsBuffer(name));
    float back[3] = {};
    b.Bind();
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof back, back);
    EXPECT_EQ(back[2], 3.0f);

    // Move assignment frees the name the target held; destruction frees the rest.
    TGLBuffer c;
    c.Upload(data, TGLBufferUsage::buStream);
    const uint32_t other = c.Handle();
    c = std::move(b);
    EXPECT_FALSE(glIsBuffer(other));
    EXPECT_EQ(c.Handle(), name);
    { TGLBuffer gone = std::move(c); }
    EXPECT_FALSE(glIsBuffer(name));
    // The deleted name was bound; the cache must not believe it still is.
    TGLBuffer d;
    d.Bind();
    EXPECT_EQ(Binding(GL_ARRAY_BUFFER_BINDING), GLint(d.Handle()));

    uint32_t vaoName = 0;
    {
        TGLVertexArray v;
        v.Bind();
        vaoName = v.Handle();
        EXPECT_EQ(Binding(GL_VERTEX_ARRAY_BINDING), GLint(vaoName));
        TGLVertexArray w = std::move(v);
        EXPECT_EQ(v.Handle(), 0u);
        EXPECT_TRUE(glIsVertexArray(vaoName));
    }
    EXPECT_FALSE(glIsVertexArray(vaoName));
    EXPECT_EQ(Binding(GL_VERTEX_ARRAY_BINDING), 0);
    TGLVertexArray::Unbind();
}

TEST_F(GLTest, StateCacheSkipsRepeatsAndRecoversAfterInvalidation) {
    TGLStateCache& state = GLContext().State();
    TGLTexture t1, t2;
    t1.SetBlankSize(2, 2);
    t2.SetBlankSize(2, 2);
    const uint32_t h1 = t1.GLHandle(), h2 = t2.GLHandle();

    state.BindTexture2D(3, h1);
    const uint64_t calls = state.GLCalls();
    state.BindTexture2D(3, h1);
    EXPECT_EQ(state.Texture2D(3), h1);
    EXPECT_EQ(state.GLCalls(), calls) << "a repeated bind and a question reach no GL";

    // Someone binds behind the cache's back: until it is told, the cache would skip the rebind.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, h2);
    glUseProgram(0);
    GLContext().InvalidateState();
    EXPECT_EQ(state.Texture2D(3), h2) << "an unknown entry is read from GL once";
    state.BindTexture2D(3, h1);
    glActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(Binding(GL_TEXTURE_BINDING_2D), GLint(h1));
    state.BindTexture2D(3, 0);

    // A pass restores the frame buffer and viewport that were really bound before it, even when they
    // were bound behind the cache's back.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glViewport(1, 2, 3, 4);
    GLContext().InvalidateState();
    TGLCamera cam("Cam");
    TGLDummyCube root("Root");
    TGLTexture target;
    target.SetBlankSize(4, 4);
    TGLFBORenderer r("Pass");
    r.Camera = &cam;
    r.RootObject = &root;
    r.ClearOptions = coColor;
    r.OnSetTextureTargets = [&](TGLFBORenderer&, TGLTextureArray& t) { t = {&target}; };
    r.SetSize(4, 4);
    r.Render();
    EXPECT_EQ(Binding(GL_DRAW_FRAMEBUFFER_BINDING), GLint(fbo));
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(std::vector<GLint>(vp, vp + 4), (std::vector<GLint>{1, 2, 3, 4}));
    // After a pass every binding the next pass saves is known: no pass queries GL.
    const uint64_t before = state.GLCalls();
    (void)state.DrawFramebuffer();
    (void)state.ReadFramebuffer();
    (void)state.Viewport();
    (void)state.ScissorBox();
    (void)state.ScissorTest();
    EXPECT_EQ(state.GLCalls(), before);
    state.BindDrawFramebuffer(0);
    glDeleteFramebuffers(1, &fbo);
    state.ForgetFramebuffer(fbo);
    state.SetViewport({0, 0, 4, 4});
}

TEST_F(GLTest, AnAdoptedContextForgetsItsBindingsWhenMadeCurrent) {
    TGLContext& egl = GLContext();
    TGLContext::TAdoptHooks hooks;
    hooks.MakeCurrent = [&egl] { egl.MakeCurrent(); };
    std::unique_ptr<TGLContext> adopted = TGLContext::Adopt(std::move(hooks));
    TGLTexture t1, t2;
    t1.SetBlankSize(1, 1);
    t2.SetBlankSize(1, 1);
    const uint32_t h1 = t1.GLHandle(), h2 = t2.GLHandle();
    adopted->State().BindTexture2D(0, h1);
    // Qt's side binds while it holds the context.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, h2);
    adopted->MakeCurrent();
    adopted->State().BindTexture2D(0, h1);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(Binding(GL_TEXTURE_BINDING_2D), GLint(h1));
    adopted->State().BindTexture2D(0, 0);
    adopted.reset();
    egl.MakeCurrent();
    egl.InvalidateState();
}

TEST_F(GLTest, UnknownUniformNamesAreRefusedInDebugBuildsAndTests) {
    // Debug builds hold every program to its declarations; a test may do so in any build.
    const bool strict = TGLSLShader::StrictUniforms;
    TGLSLShader::StrictUniforms = true;
    TGLSLShader sh("Probe");
    sh.SetVertexProgram(test::kVP);
    sh.SetFragmentProgram(R"(#version 330 core
uniform vec4 uUsed;
uniform float uUnused; // declared, but the compiler drops it
/* uniform float uInComment; */
out vec4 fragColor;
void main() { fragColor = uUsed; }
)");
    sh.Enabled = true;
    ASSERT_TRUE(sh.Apply());
    EXPECT_NO_THROW(sh.SetUniform("uUsed", glm::vec4(1.0f)));
    EXPECT_NO_THROW(sh.SetUniform("uUnused", 1.0f));
    EXPECT_FALSE(sh.HasUniform("uMissing")) << "asking never raises";
    try {
        sh.SetUniform("uMissing", 1.0f);
        ADD_FAILURE() << "an unknown uniform was accepted";
    } catch (const EGLShaderError& e) {
        EXPECT_NE(std::string(e.what()).find("Probe"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"uMissing\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(sh.SetUniform("uInComment", 1.0f), EGLShaderError);
    TGLTexture tex;
    tex.SetBlankSize(1, 1);
    EXPECT_THROW(sh.SetTexture("uNoSampler", tex), EGLShaderError);
    // A shared group passes over what the program does not read, and only while it lasts.
    {
        TGLSLShader::TOptionalGroup group(sh);
        EXPECT_NO_THROW(sh.SetUniform("uGroupOnly", 1.0f));
        EXPECT_NO_THROW(sh.SetTexture("uGroupSampler", tex));
    }
    EXPECT_THROW(sh.SetUniform("uGroupOnly", 1.0f), EGLShaderError);
    TGLSLShader::StrictUniforms = strict;
    sh.UnApply();

    EXPECT_EQ(DeclaredUniformNames("layout(std140) uniform Block { vec4 uA; float uB[2]; } blk;\n"
                                   "uniform highp float uC, uD[3] ; uniform sampler2D uE;//uniform int uF;"),
              (std::vector<std::string>{"uA", "uB", "uC", "uD", "uE"}));
}

} // namespace
} // namespace lw
