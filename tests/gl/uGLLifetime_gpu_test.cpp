// GL object lifetimes on the real driver: freeing a texture gives its storage back even when a frame
// buffer rendered into it last.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <memory>

#include "GLTestContext.h"
#include "uGLFBORenderer.h"
#include "uGLMemoryViewer.h"
#include "uGLScene.h"

namespace lw {
namespace {

using test::GLTest;

// Resident memory of this process in MB (llvmpipe keeps texture storage in process memory).
long ResidentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4096 / (1024 * 1024);
}

constexpr int kSide = 2048; // 2048 x 2048 RGBA32F: 64 MB

// Renders once into a small texture of its own, so the driver has moved on from the last frame
// buffer (llvmpipe holds the surfaces of its last scene until the next one): measured both before
// (the big target is resident) and after (only our own references can keep it).
void RenderElsewhere() {
    TGLCamera cam("CamElsewhere");
    TGLDummyCube root("RootElsewhere");
    TGLTexture small;
    small.SetBlankSize(4, 4);
    TGLFBORenderer r("FBOElsewhere");
    r.Camera = &cam;
    r.RootObject = &root;
    r.ClearOptions = coColor;
    r.OnSetTextureTargets = [&](TGLFBORenderer&, TGLTextureArray& t) { t = {&small}; };
    r.SetSize(4, 4);
    r.Render();
    glFinish();
}

TEST_F(GLTest, MemoryViewerFreeMemoryGivesTheBufferBack) {
    TGLCamera cam("Cam");
    TGLDummyCube root("Root");
    TGLMemoryViewer v;
    v.Camera = &cam;
    v.SetFormat(tfRGBAFloat32);
    v.SetSize(kSide, kSide);
    v.Render(root); // clears the whole buffer: its pages are touched
    RenderElsewhere();
    const long before = ResidentMB();
    v.FreeMemory();
    glFinish();
    RenderElsewhere();
    const long after = ResidentMB();
    EXPECT_GT(before - after, 48) << "before " << before << " MB, after " << after << " MB";
}

TEST_F(GLTest, FreedCopyTargetGivesItsStorageBack) {
    TGLCamera cam("Cam");
    TGLDummyCube root("Root");
    TGLMemoryViewer v;
    v.Camera = &cam;
    v.SetFormat(tfRGBAFloat32);
    v.SetSize(4, 4);
    v.Render(root);
    auto dst = std::make_unique<TGLTexture>();
    dst->SetFormat(tfRGBAFloat32);
    dst->SetBlankSize(kSide, kSide);
    v.CopyToTexture(*dst, 0, 0, 4, 4, 0, 0);
    std::vector<float> zero(static_cast<size_t>(kSide) * kSide * 4, 0.5f);
    dst->WriteRegion(0, 0, kSide, kSide, ttFloat, zero.data());
    zero = {};
    glFinish();
    const long before = ResidentMB();
    dst.reset();
    glFinish();
    const long after = ResidentMB();
    EXPECT_GT(before - after, 48) << "before " << before << " MB, after " << after << " MB";
}

TEST_F(GLTest, FreedRendererTargetGivesItsStorageBack) {
    TGLCamera cam("Cam");
    TGLDummyCube root("Root");
    TGLFBORenderer r("FBOTest");
    r.Camera = &cam;
    r.RootObject = &root;
    r.ClearOptions = coColor; // the clear touches every page of the target
    auto dst = std::make_unique<TGLTexture>();
    dst->SetFormat(tfRGBAFloat32);
    dst->SetBlankSize(kSide, kSide);
    r.OnSetTextureTargets = [&](TGLFBORenderer&, TGLTextureArray& t) { t = {dst.get()}; };
    r.SetSize(kSide, kSide);
    r.Render();
    RenderElsewhere();
    const long before = ResidentMB();
    dst.reset();
    glFinish();
    RenderElsewhere();
    const long after = ResidentMB();
    EXPECT_GT(before - after, 48) << "before " << before << " MB, after " << after << " MB";
}

} // namespace
} // namespace lw
