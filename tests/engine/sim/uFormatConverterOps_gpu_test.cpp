// The format converter's operations on the real GL path: each rewrites its target texel for texel as
// the older data versions need.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SimModuleTest.h"
#include "uFormatConverterOps.h"
#include "uSimBase.h"

using namespace lw;
using namespace lw::test;

namespace {

// Drives the conversions from one table. A row holds the colours to clear the two textures to, the
// colour expected afterwards and a lambda that runs one conversion. Because the inputs are
// uniform, one expected colour serves for all texels read back from the target.
class FormatConverterOpsTest : public SimModuleTest {};

// The tolerance is one and a half 8-bit steps. 0.1 is stored as 26/255, about 0.102, so exact
// equality would fail on rounding alone.
bool Near(glm::vec4 a, glm::vec4 b) {
    for (int k = 0; k < 4; ++k)
        if (std::fabs(a[k] - b[k]) > 1.5f / 255.0f) return false;
    return true;
}

TEST_F(FormatConverterOpsTest, EachConversionRewritesItsTarget) {
    ASSERT_TRUE(StartModule());
    TGLTexture target, other;
    SetTextureSizeFormat(target, 8, 4, tfRGBA);
    SetTextureSizeFormat(other, 8, 4, tfRGBA);
    struct TCase {
        const char* Name;
        glm::vec4 Target, Other, Expected;
        std::function<void()> Run;
    };
    // The lambdas capture the textures by reference and run only in the loop below, after the
    // clears. In the merge row green ends at 0.6, not at the sum 0.8, and blue is emptied.
    const std::vector<TCase> cases = {
        {"merge wet settled paint", glm::vec4(0.1f, 0.2f, 0.6f, 0.3f), glm::vec4(0.0f),
         glm::vec4(0.1f, 0.6f, 0.0f, 0.3f), [&] { ConvertDryAttribMapMergeSP_WetIntoSP_FB(*sim, target); }},
        {"apart 0 becomes 0.5", glm::vec4(0.0f, 0.2f, 0.4f, 0.6f), glm::vec4(0.0f),
         glm::vec4(0.5f, 0.2f, 0.4f, 0.6f), [&] { ConvertToApartDefaultValue(*sim, target, 0.5f, 0.0f); }},
        {"apart 0.2 stays", glm::vec4(0.2f, 0.2f, 0.4f, 0.6f), glm::vec4(0.0f),
         glm::vec4(0.2f, 0.2f, 0.4f, 0.6f), [&] { ConvertToApartDefaultValue(*sim, target, 0.5f, 0.0f); }},
        {"version-15 dry mask", glm::vec4(0.1f, 0.2f, 0.9f, 0.9f), glm::vec4(0.7f, 0.8f, 0.0f, 0.0f),
         glm::vec4(0.1f, 0.2f, 0.7f, 0.8f), [&] { FixDryMaskVersion15(*sim, target, other); }},
        {"mode 2 with no parameters keeps", glm::vec4(0.3f, 0.2f, 0.4f, 0.6f), glm::vec4(0.0f),
         glm::vec4(0.3f, 0.2f, 0.4f, 0.6f), [&] { DryMaskConvertFormatMode2(*sim, target, {0.0f, 0.0f, 0.0f, 0.0f}); }},
        {"flow map from an old flow and mask", glm::vec4(0.0f), glm::vec4(0.25f, 0.5f, 0.0f, 0.0f),
         glm::vec4(0.25f, 128.0f / 255.0f, 128.0f / 255.0f, 0.5f),
         [&] {
             TGLTexture mask;
             SetTextureSizeFormat(mask, 8, 4, tfRGBAFloat16);
             TexOp->ClearTexture(mask, glm::vec4(0.0f));
             ConvertFormatTo14(*sim, other, mask, target);
         }},
    };
    for (const TCase& c : cases) {
        // Conversions write into the target, so both textures are refilled for each row; otherwise
        // a row would start from the previous result.
        TexOp->ClearTexture(target, c.Target);
        TexOp->ClearTexture(other, c.Other);
        c.Run();
        for (const glm::vec4& t : ReadTexels(target))
            ASSERT_TRUE(Near(t, c.Expected))
                << c.Name << ": " << t.x << " " << t.y << " " << t.z << " " << t.w;
    }
    EXPECT_FLOAT_EQ(sim->DefaultApartValue, 0.5f);
    EXPECT_EQ(TexOp->PassInput<TFormatConverter>(), nullptr);
}

} // namespace
