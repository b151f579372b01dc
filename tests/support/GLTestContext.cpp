/*
 * Cases share one lazily made context; SetUp discards older errors, so what TearDown finds belongs
 * to that case.
 */
#include "GLTestContext.h"

#include <memory>

namespace lw::test {

TGLContext& GLContext() {
    static std::unique_ptr<TGLContext> ctx = TGLContext::CreateHeadless();
    // A case may have made another context current since the last call.
    if (!ctx->IsCurrent()) ctx->MakeCurrent();
    return *ctx;
}

void GLTest::SetUp() {
    GLContext();
    TakeGLErrors();
}

void GLTest::TearDown() { EXPECT_EQ(TakeGLErrors(), "") << "GL errors left behind by the case"; }

std::vector<glm::vec4> ReadTexels(TGLTexture& tex) {
    std::vector<glm::vec4> out(static_cast<size_t>(tex.Width()) * tex.Height());
    tex.ReadImage(ttFloat, out.data(), out.size() * sizeof(glm::vec4));
    return out;
}

} // namespace lw::test
