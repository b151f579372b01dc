// The gradient model behind the colour-loading bar: the 128-column strip, sampling by stop and by
// quantised position, editing with a tracked selection, and its events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "uErrors.h"
#include "uGradientRamp.h"

namespace lw {
namespace {

uint32_t Grey(TColor32 c) {
    return c & 0xFF;
}

TEST(GradientRamp, TwoNodeStripWeighsColumnXByTwoX) {
    TGradientRamp g; // black at 0, white at 1
    const std::vector<TColor32>& strip = g.Ramp();
    ASSERT_EQ(strip.size(), 128u);
    const struct {
        int Column;
        uint32_t Grey;
    } cases[] = {{0, 0}, {1, 2}, {64, 128}, {127, 254}};
    for (const auto& c : cases) {
        EXPECT_EQ(Grey(strip[size_t(c.Column)]), c.Grey) << c.Column;
        EXPECT_EQ(strip[size_t(c.Column)] >> 24, 0xFFu);
    }
}

TEST(GradientRamp, EqualStopsMakeAHardEdgeAndSampleTheLeftColour) {
    TGradientRamp g;
    g.SetGradient({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, {0, 0.5f, 0.5f});
    const std::vector<TColor32>& strip = g.Ramp();
    EXPECT_EQ(strip[63] & 0xFFFFFFu, TGradientRamp::CombineWeighted(0xFF00FF00u, 0xFFFF0000u, (63 * 256) / 64) & 0xFFFFFFu);
    EXPECT_EQ(strip[64], 0xFF0000FFu) << "no blend across the pair on one column";
    EXPECT_EQ(g.GetColorAt(0.5f), 0xFF00FF00u) << "the left node of the pair";
    // Out of range and NaN fall to the end colours.
    EXPECT_EQ(g.GetColorAt(-1), 0xFFFF0000u);
    EXPECT_EQ(g.GetColorAt(2), 0xFF0000FFu);
    EXPECT_EQ(g.GetColorAt(std::nanf("")), 0xFFFF0000u);
}

TEST(GradientRamp, SamplingByStopAndByQuantisedPosition) {
    TGradientRamp g;
    g.SetGradient({0x00000000u, 0xFFFFFFFFu}, {0, 1});
    // Full-precision weight over all four channels.
    EXPECT_EQ(g.GetColor(0.5f), 0x80808080u);
    // Positions in 1/255: w = (128 * 256) div 255 = 128, alpha blended too.
    EXPECT_EQ(g.GetColorAt(0.5f), 0x80808080u);
    EXPECT_EQ(TGradientRamp::BlendKeepAlpha(0x10FFFFFFu, 0xFF000000u, 0), 0xFF000000u);
    EXPECT_EQ(TGradientRamp::BlendKeepAlpha(0x10FFFFFFu, 0xFF000000u, 255), 0x10FFFFFFu);
}

TEST(GradientRamp, AddClampsSetItemDoesNotAndTheSelectionFollowsItsNode) {
    TGradientRamp g;
    std::vector<std::string> events;
    g.OnChange = [&] { events.push_back("change"); };
    g.OnSelectionChange = [&] { events.push_back("selection"); };
    g.AddItem(0xFFFF0000u, 1.5f);
    EXPECT_EQ(g.StopCount(), 3);
    EXPECT_EQ(g.GetStop(2), 1.0f);
    EXPECT_EQ(g.SelectedIndex(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "selection"}));
    g.SetItem(0xFF00FF00u, 1.5f, 2);
    EXPECT_EQ(g.GetStop(2), 1.5f);

    // A node dragged past its neighbour: the nodes re-sort and the selection stays on it.
    g.SetGradient({0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}, {0, 0.5f, 1});
    g.AddItem(0xFF0000FFu, 0.3f); // selected, index 1
    ASSERT_EQ(g.SelectedIndex(), 1);
    g.SetStop(0.7f, 1);
    EXPECT_EQ(g.SelectedIndex(), 2);
    EXPECT_EQ(g.GetColor(2), 0xFF0000FFu);
    EXPECT_EQ(g.GetStop(2), 0.7f);
}

TEST(GradientRamp, SelectionRulesAndDeletion) {
    TGradientRamp g;
    g.SetGradient({0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}, {0, 0.5f, 1});
    g.SetSelectedIndex(1);
    g.SetSelectedIndex(5); // past the last node: ignored
    EXPECT_EQ(g.SelectedIndex(), 1);
    g.SetSelectedIndex(-5);
    EXPECT_FALSE(g.HasSelection());
    EXPECT_EQ(g.SelectedColor(), 0xFF000000u) << "none selected: the first node";

    // Deleting a node before the selection moves it down, without an event.
    g.SetSelectedIndex(2);
    int selectionEvents = 0;
    g.OnSelectionChange = [&] { ++selectionEvents; };
    g.DeleteItem(0);
    EXPECT_EQ(g.SelectedIndex(), 1);
    EXPECT_EQ(selectionEvents, 0);
    // Two nodes are the least: nothing more goes.
    g.DeleteItem(1);
    EXPECT_EQ(g.StopCount(), 2);
    g.DeleteItem(7);
    EXPECT_EQ(g.StopCount(), 2);
    // Deleting the selected node clears the selection and says so.
    g.AddItem(0xFF00FF00u, 0.5f);
    selectionEvents = 0;
    g.DeleteItem(g.SelectedIndex());
    EXPECT_FALSE(g.HasSelection());
    EXPECT_EQ(selectionEvents, 1);
}

TEST(GradientRamp, ASelectionTheNewNodesDoNotReachBecomesNone) {
    TGradientRamp g;
    g.SetGradient({1, 2, 3, 4}, {0, 0.3f, 0.6f, 1});
    g.SetSelectedIndex(3);
    g.SetGradient({1, 2}, {0, 1});
    EXPECT_FALSE(g.HasSelection());
    EXPECT_EQ(g.SelectedColor(), 1u);
    TGradientRamp other;
    g.SetGradient({1, 2, 3}, {0, 0.5f, 1});
    g.SetSelectedIndex(2);
    g.Assign(other);
    EXPECT_FALSE(g.HasSelection());
    EXPECT_THROW(g.SetGradient({1, 2}, {0}), ELumiwash);
}

TEST(GradientRamp, SetStopsAndOneNoticeForABatchOfColours) {
    TGradientRamp g;
    g.SetStops(4);
    ASSERT_EQ(g.StopCount(), 4);
    EXPECT_EQ(g.GetColor(0), 0xFF000000u);
    EXPECT_EQ(g.GetColor(3), 0u) << "new nodes are transparent black";
    EXPECT_EQ(g.GetStop(3), 0.75f);
    int nodeEvents = 0, changes = 0;
    g.OnNodeColorChange = [&] { ++nodeEvents; };
    g.OnChange = [&] { ++changes; };
    g.BeginSetColor();
    for (int i = 0; i < 4; ++i)
        g.SetColor(0xFFFF0000u, i);
    EXPECT_EQ(nodeEvents + changes, 0);
    g.EndSetColor();
    EXPECT_EQ(nodeEvents, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(g.Ramp()[10], 0xFFFF0000u);
}

} // namespace
} // namespace lw
