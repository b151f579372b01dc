// The full-mode schedules and small tables without a GL context: the blur levels and list items
// with their clamps, its due frames, the flow-mask interval levels, the velocity source of each list
// item, the adjuster vector and the distance maps' names and out-of-range map.
#include <gtest/gtest.h>

#include "uBlurPassMan.h"
#include "uFlowMaskGenerator.h"
#include "uFullModeStamps.h"
#include "uGLMaterial.h"
#include "uSDFGenerator.h"

namespace lw {
namespace {

// Checks plain state and arithmetic that need no GL context: schedules that turn a list item or
// level into a frame interval, then lookup tables, a vector formula and map names. Most cases are
// table rows run on a fresh object, so no row depends on the one before. The remaining checks call
// setters in sequence on one object, where the order of calls is part of what is tested.
TEST(BlurPassManTest, ListItemsSetModeAndLevelWithClamps) {
    const struct {
        int Item;
        int Mode, Interval;
    } items[] = {{0, 0, 7}, {1, 1, 7}, {2, 2, 3}, {3, 2, 5}, {4, 2, 7}, {5, 2, 11}, {6, 2, 15}, {7, 2, 25}};
    for (const auto& c : items) {
        TBlurPassMan b;
        b.SetComboItem(c.Item);
        EXPECT_EQ(b.Mode, c.Mode) << c.Item;
        EXPECT_EQ(b.FrameInterval, c.Interval) << c.Item;
    }
    TBlurPassMan b;
    b.SetComboItem(4);
    // Levels run from 1 to 6 with intervals 3, 5, 7, 11, 15 and 25. Level 0 is clamped to 1 and
    // level 7 to 6; going down two from 6 gives level 4, or 11 frames.
    b.SetLevel(0);
    EXPECT_EQ(b.FrameInterval, 3);
    b.SetLevel(7);
    EXPECT_EQ(b.FrameInterval, 25);
    b.AdjustLevel(-2);
    EXPECT_EQ(b.FrameInterval, 11);
    b.SetComboItem(1); // "On Up": the level stays
    // Outside periodic mode both calls are ignored. Had they applied, the level would be 2 and the
    // interval 5.
    b.SetLevel(1);
    b.AdjustLevel(1);
    EXPECT_EQ(b.Level, 4);
    EXPECT_EQ(b.FrameInterval, 11);
}

TEST(BlurPassManTest, IsDueOnMultiplesOfTheIntervalInPeriodicModeOnly) {
    TBlurPassMan b;
    b.SetComboItem(3); // 5 frames
    EXPECT_TRUE(b.IsDue(0));
    EXPECT_TRUE(b.IsDue(10));
    EXPECT_FALSE(b.IsDue(7));
    // The interval is still 5, so frame 10 would be due by arithmetic; the mode alone rules it
    // out.
    b.SetComboItem(1);
    EXPECT_FALSE(b.IsDue(10));
    b.SetPassCount(6);
    EXPECT_EQ(b.ShaderPassCount, 6);
}

TEST(FlowMaskGeneratorTest, IntervalLevelsAndOff) {
    // Levels outside 0 to 5 give interval 0, which means off. IsDue has to handle that before any
    // modulo, as dividing by zero is undefined.
    const int levels[][2] = {{0, 1}, {1, 3}, {2, 5}, {3, 10}, {4, 15}, {5, 20}, {6, 0}, {-1, 0}};
    for (const auto& l : levels) {
        TFlowMaskGenerator g;
        g.SetIntervalLevel(l[0]);
        EXPECT_EQ(g.Interval, l[1]) << l[0];
        EXPECT_EQ(g.IsDue(60), l[1] > 0) << "every interval divides 60; off is never due";
    }
    TFlowMaskGenerator g;
    g.SetVelocityWeight(0.5f);
    EXPECT_FLOAT_EQ(g.VelocityMul0, 0.25f);
    EXPECT_FLOAT_EQ(g.VelocityMul1, 0.25f);
    g.Pad(3); // no passes bound: nothing renders, and the pad flag is down again
    EXPECT_EQ(g.PadValue, 0.0f);
}

TEST(FlowMaskGeneratorTest, VelocitySourceOfEachListItem) {
    // The numbers in the list labels and the material names are crossed, so one can't be derived
    // from the other. Item -1 falls back to item 0's source.
    EXPECT_EQ(FlowVelocitySource(0).Material, "FlowVelMap2"); // "Map1"
    EXPECT_EQ(FlowVelocitySource(1).Material, "FlowVelMap1"); // "Map2"
    EXPECT_EQ(FlowVelocitySource(2).Material, "FlowBump");
    EXPECT_EQ(FlowVelocitySource(2).Library, "MLPaintMap2");
    EXPECT_EQ(FlowVelocitySource(-1).Material, "FlowVelMap2");
}

TEST(AdjusterVectorTest, FactorAndRate) {
    const struct {
        float P, D, L;
        bool Darken;
        double T;
        bool Five, Enable;
        float X, Y;
    } cases[] = {
        {0.5f, 0.75f, 0.5f, false, 0.02, false, true, 1.0f + (0.125f - 1.0f) * 1.5f, 0.01f},
        {0.5f, 0.75f, 0.5f, true, 0.02, false, true, 1.0f + (1.875f - 1.0f) * 1.5f, 0.01f},
        {0.5f, 0.75f, 0.5f, true, 0.02, true, true, 1.0f + (1.875f - 1.0f) * 1.5f, 0.05f},
        {0.5f, 0.75f, 0.5f, true, 0.02, true, false, 1.0f + (1.875f - 1.0f) * 1.5f, 0.0f},
        {0.0f, 1.0f, 1.0f, false, 0.1, false, true, 1.0f, 0.1f},
    };
    // In the first row v.x is 1 - 0.875 * 1.5 = -0.3125, and darkening mirrors it to 2.3125. v.y
    // is T * L, 0.02 * 0.5 = 0.01, five times that with Five set, and 0 when Enable is false.
    for (const auto& c : cases) {
        const glm::vec2 v = AdjusterVector(c.P, c.D, c.L, c.Darken, c.T, c.Five, c.Enable);
        EXPECT_FLOAT_EQ(v.x, c.X);
        EXPECT_NEAR(v.y, c.Y, 1e-6f);
    }
}

TEST(SDFGeneratorTest, MapNamesAndMissingMaps) {
    EXPECT_EQ(TSDFGenerator::MapName(0), "SDFMap00");
    EXPECT_EQ(TSDFGenerator::MapName(3), "SDFMap03");
    EXPECT_EQ(TSDFGenerator::MapName(123), "SDFMap123");
    // The library is declared before the generator that is given its address, so it is destroyed
    // after it.
    TGLMaterialLibrary lib("MLTempSDF");
    TSDFGenerator g;
    g.SetLibrary(&lib);
    for (int i = 0; i < 3; ++i) g.AddMap();
    EXPECT_EQ(lib[2].Name(), "SDFMap02");
    EXPECT_NE(g.GetMap(2), nullptr);
    // Three maps occupy indices 0 to 2; an index past either end yields null, which callers must
    // check.
    EXPECT_EQ(g.GetMap(3), nullptr);
    EXPECT_EQ(g.GetMap(-1), nullptr);
}

} // namespace
} // namespace lw
