// GL object lifetimes on the real driver: freeing a texture gives its storage back even when a frame
// buffer rendered into it last; a texture of another context never reaches the current one's.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "GLTestContext.h"
#include "uGLFBORenderer.h"
#include "uGLContext.h"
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

// A texture made in another context, freed or used while this one is current, leaves this context's
// texture of the same name alone (a window's textures freed after a replay's context was made current
// deleted the replay's; their names came back to other textures, and a read-back of the smaller one
// wrote past its buffer).
TEST_F(GLTest, ATextureOfAnotherContextNeverReachesTheCurrentContextsTextures) {
    TGLContext& mine = test::GLContext();
    TGLTexture kept;
    kept.SetFormat(tfRGBAFloat32);
    kept.SetBlankSize(2, 2);
    const std::vector<float> texels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    kept.WriteRegion(0, 0, 2, 2, ttFloat, texels.data());
    const uint32_t name = kept.GLHandle();
    // Textures of the other context until one has the same name.
    std::unique_ptr<TGLContext> other = TGLContext::CreateHeadless();
    std::vector<std::unique_ptr<TGLTexture>> theirs;
    TGLTexture* twin = nullptr;
    for (int i = 0; i < 4096 && !twin; ++i) {
        theirs.push_back(std::make_unique<TGLTexture>());
        theirs.back()->SetBlankSize(64, 64);
        if (theirs.back()->GLHandle() == name) twin = theirs.back().get();
    }
    ASSERT_NE(twin, nullptr) << "no texture of the other context took the name " << name;
    mine.MakeCurrent();
    // Used here, it gets a name of this context; freed here, it frees nothing of this context.
    twin->SetBlankSize(32, 32);
    EXPECT_NE(twin->GLHandle(), name);
    theirs.clear();
    TGLTexture later;
    later.SetBlankSize(64, 64);
    EXPECT_NE(later.GLHandle(), name) << "the name was freed under its owner";
    EXPECT_EQ(kept.GLHandle(), name);
    std::vector<float> back(16, 0.0f);
    kept.ReadImage(ttFloat, back.data(), back.size() * sizeof(float));
    EXPECT_EQ(back, texels);
    // The other context goes with its names (made current to free them there).
    other->MakeCurrent();
    other.reset();
    mine.MakeCurrent();
}

} // namespace
} // namespace lw
