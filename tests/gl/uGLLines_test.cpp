// The wide and stippled lines' triangles: dashes follow the pattern from each segment's start, and
// a segment reaching far beyond the viewport gives only the dashes that show in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "uGLLines.h"

namespace lw {
namespace {

// The dashes' x ranges in viewport pixels (a horizontal segment through the middle of a 200 x 100
// viewport whose projection is the identity: x pixel = (ndc + 1) * 100).
std::vector<std::pair<float, float>> Dashes(const TGLLines& l) {
    const std::vector<glm::vec2> t = l.BuildTriangles(glm::mat4(1.0f), 200, 100);
    std::vector<std::pair<float, float>> out;
    for (size_t i = 0; i + 5 < t.size(); i += 6) {
        float lo = 1e9f, hi = -1e9f;
        for (size_t k = i; k < i + 6; ++k) {
            lo = std::min(lo, (t[k].x + 1.0f) * 100.0f);
            hi = std::max(hi, (t[k].x + 1.0f) * 100.0f);
        }
        out.emplace_back(lo, hi);
    }
    return out;
}

TEST(GLLines, DashesKeepTheirPhaseAndOnlyThoseInTheViewportAreMade) {
    TGLLines l;
    l.StipplePattern = 0x00FF; // eight pixels on, eight off
    l.StippleFactor = 2;       // sixteen on, sixteen off
    // From 0 to 200 pixels: the whole width.
    l.Nodes = {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    const auto inView = Dashes(l);
    ASSERT_EQ(inView.size(), 7u); // 0-16, 32-48, ..., 192-200
    EXPECT_NEAR(inView[1].first, 32.0f, 1e-3f);
    EXPECT_NEAR(inView[1].second, 48.0f, 1e-3f);
    // The same start, running twenty views further right: the same dashes in the view, none beyond.
    l.Nodes = {{-1.0f, 0.0f, 0.0f}, {41.0f, 0.0f, 0.0f}};
    const auto far = Dashes(l);
    ASSERT_EQ(far.size(), inView.size());
    for (size_t i = 0; i + 1 < far.size(); ++i) {
        EXPECT_NEAR(far[i].first, inView[i].first, 1e-3f);
        EXPECT_NEAR(far[i].second, inView[i].second, 1e-3f);
    }
    // Starting twenty views to the left the pattern still counts from the start: 2000 pixels is
    // 62.5 periods, so the view begins with a gap and its first dash starts at 16.
    l.Nodes = {{-21.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    auto left = Dashes(l);
    std::erase_if(left, [](const std::pair<float, float>& d) { return d.second <= 1.0f; }); // ends at the edge
    ASSERT_FALSE(left.empty());
    EXPECT_NEAR(left.front().first, 16.0f, 1e-3f);
    EXPECT_LE(Dashes(l).size(), inView.size() + 1); // none of the 62 dashes left of the view
    // A solid line is one dash, however long.
    l.StipplePattern = 0xFFFF;
    EXPECT_EQ(Dashes(l).size(), 1u);
}

} // namespace
} // namespace lw
