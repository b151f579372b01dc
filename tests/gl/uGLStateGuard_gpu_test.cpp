// The GL layer's render helpers on the real context: the state guard and stack put back every
// capability a callback changed, a proxy draws its hidden master, and a wide stippled line is drawn
// as triangles of the asked width and pattern.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <functional>
#include <vector>

#include "GLTestContext.h"
#include "uGLLines.h"
#include "uGLMaterial.h"
#include "uGLMemoryViewer.h"
#include "uGLProxy.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uGLStateGuard.h"

namespace lw {
namespace {

class GLRenderHelpersTest : public test::GLTest {};

TEST_F(GLRenderHelpersTest, TheGuardAndTheStackRestoreEveryCapabilityTheCallbackChanged) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 16);
    const TGLStateSnapshot before = TGLStateSnapshot::Capture();
    const std::vector<std::function<void()>> changes = {
        [] { glEnable(GL_DEPTH_TEST); },
        [] { glDepthMask(GL_FALSE); },
        [] { glDepthFunc(GL_ALWAYS); },
        [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); },
        [] { glEnable(GL_BLEND); },
        [] { glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE); },
        [] { glEnable(GL_CULL_FACE); },
        [] { glCullFace(GL_FRONT); },
        [] {
            glEnable(GL_SCISSOR_TEST);
            glScissor(3, 4, 5, 6);
        },
        [] { glEnable(GL_POLYGON_OFFSET_FILL); },
        [] { glEnable(GL_POLYGON_OFFSET_LINE); },
        [] { glPolygonOffset(8.0f, 2.0f); },
        [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); },
        [] { glEnable(GL_STENCIL_TEST); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        {
            TGLStateGuard guard;
            changes[i]();
            EXPECT_FALSE(TGLStateSnapshot::Capture() == before) << "change " << i << " not seen";
        }
        EXPECT_TRUE(TGLStateSnapshot::Capture() == before) << "change " << i << " not restored by the guard";
    }
    // Push in one callback, pop in a later one; nested pairs unwind in order.
    TGLStateStack stack;
    stack.Push();
    glEnable(GL_DEPTH_TEST);
    stack.Push();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    stack.Pop();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    stack.Pop();
    stack.Pop(); // nothing left: no change
    EXPECT_EQ(stack.Depth(), 0);
    EXPECT_TRUE(TGLStateSnapshot::Capture() == before);
}

// A scene of kSide x kSide pixels, one pixel per scene unit, looking down at the paper.
constexpr int kSide = 64;

struct TScene {
    TGLDummyCube Root{"Root"};
    TGLCamera* Camera = nullptr;
    TGLMemoryViewer Viewer;
    TScene() {
        Camera = &Root.AddChild<TGLCamera>("Camera");
        SetTopDownCamera(*Camera);
        Camera->PixelsPerUnit = 1.0f;
        Viewer.SetFormat(tfRGBA);
        Viewer.SetSize(kSide, kSide);
        Viewer.Camera = Camera;
        Viewer.BackgroundColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    std::vector<glm::vec4> Render() {
        Viewer.Render(Root);
        std::vector<glm::vec4> px(kSide * kSide);
        Viewer.ReadPixels(0, 0, kSide, kSide, ttFloat, px.data());
        return px;
    }
};

TEST_F(GLRenderHelpersTest, AFourPixelStippledLineIsFourPixelsWideWithItsPattern) {
    TScene s;
    TGLLines& line = s.Root.AddChild<TGLLines>("Line");
    // Window x 8 .. 56 along window row y = 32 (scene -z is up on the screen).
    line.Nodes = {{-24.0f, 0.0f, 0.0f}, {24.0f, 0.0f, 0.0f}};
    line.LineWidth = 4.0f;
    line.StipplePattern = 0xCCCC;
    const std::vector<glm::vec4> px = s.Render();
    auto lit = [&](int x, int y) { return px[static_cast<size_t>(y) * kSide + x].r > 0.5f; };
    // Across: rows 30..33 at an "on" column, nothing beyond.
    for (int y = 26; y < 38; ++y)
        EXPECT_EQ(lit(10, y), y >= 30 && y <= 33) << "row " << y;
    // Along: pixel p of the line is on where bit p % 16 of $CCCC is set: 0011 repeating.
    for (int p = 0; p < 48; ++p)
        EXPECT_EQ(lit(8 + p, 31), ((0xCCCC >> (p % 16)) & 1) != 0) << "pixel " << p;
    EXPECT_FALSE(lit(4, 31));
    EXPECT_FALSE(lit(60, 31));
}

TEST_F(GLRenderHelpersTest, AProxyDrawsItsHiddenMasterAndNothingWhenItselfIsHidden) {
    TScene s;
    TGLMaterialLibrary lib;
    TGLSLShader sh("Flat");
    sh.SetVertexProgram(test::kVP);
    sh.SetFragmentProgram("#version 330 core\nout vec4 c; void main() { c = vec4(1.0); }\n");
    sh.Enabled = true;
    lib.Add("White").Shader = &sh;
    TGLPlane& master = s.Root.AddChild<TGLPlane>("Master", 8.0f, 8.0f);
    LayPlaneOnPaper(master);
    master.Material = {&lib, "White"};
    master.Visible = false;
    TGLProxyObject& proxy = s.Root.AddChild<TGLProxyObject>("Proxy", &master);
    EXPECT_GT(s.Render()[32 * kSide + 32].r, 0.5f);
    EXPECT_FALSE(master.Visible); // the master keeps its own visibility
    proxy.Visible = false;
    EXPECT_LT(s.Render()[32 * kSide + 32].r, 0.5f);
}

} // namespace
} // namespace lw
