// The quarter pass on llvmpipe: the painted quarter reproduced into the other three by the
// manager's transforms, against a CPU reference of the mirror or rotation, texel for texel.
#include <gtest/gtest.h>

#include <string>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uPaper.h"
#include "uTexOpBindings.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;

class QuarterPassTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        FatalGPUError = false;
        ASSERT_TRUE(StartModule());
        BindTexOpShaders(*sim);
    }
};

struct TQ {
    bool right, top;
};
TQ Of(TQuarter q) {
    return {q == qtTopRight || q == qtBottomRight, q == qtTopRight || q == qtTopLeft};
}

// Where texel (i, j) of an N x N map reads from (row j = 0 at v = 0, the bottom).
glm::ivec2 Reference(TQuarterMode mode, TQuarter painted, int N, int i, int j) {
    const int h = N / 2;
    const TQ p = Of(painted), q{i >= h, j >= h};
    if (q.right == p.right && q.top == p.top) return {i, j};
    const bool mirrorX = q.right != p.right, mirrorY = q.top != p.top;
    if (mode == qmFlips || (mirrorX && mirrorY)) return {mirrorX ? N - 1 - i : i, mirrorY ? N - 1 - j : j};
    // A neighbour: the quarter turn about the centre that lands in the painted quarter.
    glm::ivec2 s(N - 1 - j, i);
    if ((s.x >= h) != p.right || (s.y >= h) != p.top) s = glm::ivec2(j, N - 1 - i);
    if (mode == qmRotate90Flips) {
        // Then mirrored inside the painted quarter: left-right for the top-right and bottom-left
        // quarters, top-bottom for the others.
        if (painted == qtTopRight || painted == qtBottomLeft) {
            const int base = p.right ? h : 0;
            s.x = base + (h - 1 - (s.x - base));
        } else {
            const int base = p.top ? h : 0;
            s.y = base + (h - 1 - (s.y - base));
        }
    }
    return s;
}

TEST_F(QuarterPassTest, PaintedQuarterIsMirroredOrTurnedIntoTheOtherThree) {
    TGLMatLibPingPong* pm = Paper->LayerManager->ActiveMLPPSet().PaintMap;
    TGLTexture& map = *pm->PingTex(pm->IndexOf("PaintMap"));
    const int N = map.Width();
    ASSERT_EQ(N, map.Height());
    TQuarterModeMan& man = Paper->ArtworkInfo.QuarterModeMan;
    sim->TexOpHost.QuarterTransform = [&man] { return man.GetParam(); };
    for (TQuarterMode mode : {qmFlips, qmRotate90, qmRotate90Flips}) {
        for (TQuarter painted : {qtTopRight, qtBottomRight, qtTopLeft, qtBottomLeft}) {
            const TQ p = Of(painted);
            // Every texel of the painted quarter names its own position; the rest is to be replaced.
            FillTexture(map, N, N, map.Format(), [&](int i, int j) {
                if ((i >= N / 2) == p.right && (j >= N / 2) == p.top)
                    return glm::vec4((i + 0.5f) / float(N), (j + 0.5f) / float(N), float(i % 3) * 0.5f, 1.0f);
                return glm::vec4(0.5f, 0.5f, 0.5f, 0.0f);
            });
            const std::vector<glm::vec4> before = ReadTexels(map);
            man.SetQuarterMode(mode);
            man.SetCurrentQuarter(painted);
            QuarterPassOverActiveSet(*sim);
            const std::vector<glm::vec4> after = ReadTexels(map);
            int bad = 0;
            for (int j = 0; j < N && bad < 5; ++j)
                for (int i = 0; i < N && bad < 5; ++i) {
                    const glm::ivec2 s = Reference(mode, painted, N, i, j);
                    const glm::vec4 want = before[size_t(s.y) * N + s.x], got = after[size_t(j) * N + i];
                    for (int k = 0; k < 4; ++k)
                        if (std::abs(want[k] - got[k]) > 1e-4f) {
                            ADD_FAILURE() << man.GetModeName() << " painted " << int(painted) << " texel "
                                          << i << "," << j << " reads " << got[0] * N << "," << got[1] * N
                                          << " want from " << s.x << "," << s.y;
                            ++bad;
                            break;
                        }
                }
        }
    }
}

} // namespace
} // namespace lw
