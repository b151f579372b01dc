// The pressure curve: the one-point bend, remapping (pass-through, open ends, zero-width
// intervals), mouse editing, preset files and their refusal of bad ones, drawing.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <fstream>
#include <vector>

#include "TestSupport.h"
#include "uDialogPressureCurve.h"
#include "uPrompter.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {
std::vector<std::pair<int, int>> Points(const TAdjustmentCurve& c) {
    std::vector<std::pair<int, int>> v;
    for (int i = 1; i <= c.nPts; ++i)
        v.emplace_back(c.ptX[static_cast<size_t>(i)], c.ptY[static_cast<size_t>(i)]);
    return v;
}

// A curve through the given points, applied (not in pass-through).
void SetPoints(TAdjustmentCurve& c, std::vector<std::pair<int, int>> pts) {
    c.Reset(false);
    c.AddPoint({128, 128}); // leaves pass-through
    c.nPts = static_cast<int>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        c.ptX[i + 1] = pts[i].first;
        c.ptY[i + 1] = pts[i].second;
    }
    c.UpdateLUT();
}

std::vector<unsigned char> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWords(const fs::path& p, std::vector<int> words, bool dropLastByte = false) {
    std::string b;
    for (int w : words) {
        b.push_back(static_cast<char>(w >> 8));
        b.push_back(static_cast<char>(w & 0xFF));
    }
    if (dropLastByte) b.pop_back();
    std::ofstream(p, std::ios::binary) << b;
}

class Curve : public ::testing::Test {
protected:
    TScriptedPrompter prompter;
    TScopedPrompter scoped{prompter};
    TAdjustmentCurve c;
    fs::path dir = test::TempHome() / "curves";
    void SetUp() override { fs::create_directories(dir); }
    std::string LastMessage() const {
        return prompter.Records().empty() ? "" : prompter.Records().back().Text;
    }
};
} // namespace

TEST_F(Curve, OnePointBends) {
    struct Case {
        float value;
        std::pair<int, int> point;
    } cases[] = {{1.0f, {229, 191}}, {-1.0f, {32, 128}}, {0.5f, {194, 175}}, {-0.5f, {80, 128}}};
    for (auto& k : cases) {
        int changes = 0;
        c.OnCurveChange = [&](TAdjustmentCurve*) { ++changes; };
        c.SetPressureAdjustmentSimple(k.value);
        EXPECT_EQ(Points(c), (std::vector<std::pair<int, int>>{{0, 0}, k.point, {255, 255}})) << k.value;
        EXPECT_FALSE(c.PassThru());
        EXPECT_EQ(changes, 1);
    }
    c.SetPressureAdjustmentSimple(0.0f);
    EXPECT_EQ(c.nPts, 2);
    EXPECT_TRUE(c.PassThru());
}

TEST_F(Curve, PassThroughAndDisabledCurvesReturnTheirInput) {
    for (float v : {0.0f, 0.123f, 0.5f, 1.0f})
        EXPECT_EQ(c.RemapCurve(v), v);
    c.SetPressureAdjustmentSimple(1.0f);
    EXPECT_NE(c.RemapCurve(0.5f), 0.5f);
    int changes = 0;
    c.OnCurveChange = [&](TAdjustmentCurve*) { ++changes; };
    c.SetEnabled(false);
    c.SetEnabled(false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(c.RemapCurve(0.5f), 0.5f);
}

TEST_F(Curve, RemapFollowsTheSplineAndItsOpenEnds) {
    SetPoints(c, {{40, 100}, {128, 128}, {200, 230}});
    EXPECT_EQ(c.RemapCurve(0.0f), 0.0f);  // zero stays zero whatever the first point's output
    EXPECT_GT(c.RemapCurve(0.01f), 0.2f); // left of the first point: its segment extended
    EXPECT_FLOAT_EQ(c.RemapCurve(128.0f / 255.0f), 128.0f / 255.0f); // through a point
    EXPECT_FLOAT_EQ(c.RemapCurve(210.0f / 255.0f), 230.0f / 255.0f); // past the last point: flat
    EXPECT_FLOAT_EQ(c.RemapCurve(1.0f), 230.0f / 255.0f);
    // The identity bent through (128, 128) is the diagonal.
    SetPoints(c, {{0, 0}, {128, 128}, {255, 255}});
    EXPECT_NEAR(c.RemapCurve(0.3f), 0.3f, 1e-6f);
}

TEST_F(Curve, ZeroWidthIntervalsAreFlatAndEveryInputStaysInRange) {
    SetPoints(c, {{50, 80}, {50, 120}, {255, 255}});
    EXPECT_FLOAT_EQ(c.RemapCurve(30.0f / 255.0f), 80.0f / 255.0f); // left of two points at one input
    SetPoints(c, {{0, 0}, {100, 20}, {100, 240}, {100, 60}, {255, 255}});
    for (int i = 0; i <= 1000; ++i) {
        float r = c.RemapCurve(i / 1000.0f);
        ASSERT_TRUE(std::isfinite(r)) << i;
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
    }
    for (int i = 1; i <= c.nPts; ++i)
        EXPECT_TRUE(std::isfinite(c.ptP[static_cast<size_t>(i)]));
}

TEST_F(Curve, MouseEditing) {
    c.OnMouseDown({100, 60}, true, false); // empty place: a new point, selected
    EXPECT_EQ(Points(c), (std::vector<std::pair<int, int>>{{0, 0}, {100, 60}, {255, 255}}));
    EXPECT_EQ(c.aPt, 2);
    c.OnMouseUp();
    c.OnMouseDown({103, 57}, true, false); // within 5: the point moves
    EXPECT_EQ(Points(c)[1], (std::pair<int, int>{103, 57}));
    c.OnMouseMove({300, 70}, true); // beyond its neighbour: only the output follows
    EXPECT_EQ(Points(c)[1], (std::pair<int, int>{103, 70}));
    c.OnMouseUp();
    EXPECT_EQ(c.aPt, -1);

    c.OnMouseDown({1, 1}, true, false); // the first point cannot be taken by a click, nor added at 1
    EXPECT_EQ(c.nPts, 3);
    EXPECT_EQ(c.aPt, -1);
    c.OnMouseMove({2, 2}, true); // but dragging over it picks it up
    EXPECT_EQ(c.aPt, 1);
    c.OnMouseMove({0, 30}, true);
    EXPECT_EQ(Points(c)[0], (std::pair<int, int>{0, 30}));
    c.OnMouseUp();

    int changes = 0;
    c.OnCurveChange = [&](TAdjustmentCurve*) { ++changes; };
    c.OnMouseDown({104, 71}, false, true); // right click on a point deletes it
    EXPECT_EQ(c.nPts, 2);
    EXPECT_EQ(changes, 1);
    c.OnMouseDown({50, 200}, false, true); // two points: refused wherever the click is
    EXPECT_EQ(c.nPts, 2);
    EXPECT_EQ(LastMessage(), "At least two points must exist.");

    for (int x = 5; c.nPts < 40 && x < 250; x += 7)
        c.OnMouseDown({x, 3}, true, false);
    EXPECT_EQ(c.nPts, TAdjustmentCurve::kMaxEditPoints);
}

TEST_F(Curve, SavedFileLayoutAndRoundTrip) {
    c.SetPressureAdjustmentSimple(0.5f);
    fs::path f = dir / "three.acv";
    c.SaveToFile(f);
    auto b = ReadBytes(f);
    ASSERT_EQ(b.size(), 28u);
    EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 6),
              (std::vector<unsigned char>{0, 4, 0, 5, 0, 3}));
    EXPECT_EQ(std::vector<unsigned char>(b.end() - 10, b.end()),
              (std::vector<unsigned char>{0, 2, 0, 0, 0, 0, 0, 255, 0, 255}));

    TAdjustmentCurve d;
    int changes = 0;
    d.OnCurveChange = [&](TAdjustmentCurve*) { ++changes; };
    ASSERT_TRUE(d.LoadFromFile(f));
    EXPECT_EQ(Points(d), Points(c));
    EXPECT_TRUE(d.PassThru()); // loaded while in pass-through: drawn, not applied
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(prompter.Records().empty());
}

TEST_F(Curve, BadFilesAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        std::vector<int> words;
        bool dropLastByte;
        const char* message; // start of the message
    } cases[] = {
        {"v3", {3, 5, 2, 0, 0, 255, 255}, false, "File version is not supported."},
        {"empty", {}, false, "File version is not supported."},
        {"one", {4, 5, 1, 0, 0}, false, "The curve file has 1 points"},
        {"many", {4, 5, 33}, false, "The curve file has 33 points"},
        {"descending", {4, 5, 3, 0, 0, 200, 150, 100, 100}, false, "The points of the curve file are not"},
        {"short", {4, 5, 3, 0, 0, 100, 100, 255}, false, "The curve file is too short"},
        {"oddbyte", {4, 5, 2, 0, 0, 255, 255}, true, "The curve file is too short"},
    };
    c.SetPressureAdjustmentSimple(1.0f);
    const auto before = Points(c);
    for (auto& k : cases) {
        fs::path f = dir / (std::string(k.name) + ".acv");
        WriteWords(f, k.words, k.dropLastByte);
        prompter.Clear();
        EXPECT_FALSE(c.LoadFromFile(f)) << k.name;
        EXPECT_EQ(LastMessage().rfind(k.message, 0), 0u) << k.name << ": " << LastMessage();
        EXPECT_EQ(Points(c), before) << k.name;
    }
    prompter.Clear();
    EXPECT_FALSE(c.LoadFromFile(dir / "missing.acv"));
    EXPECT_FALSE(LastMessage().empty());
}

TEST(CurveDrawing, WuLineBlendsTheTwoNearestPixels) {
    QImage img(6, 4, QImage::Format_RGB888);
    img.fill(Qt::white);
    DrawLineAA(img, 0, 0, 4, 2, 0x000000);
    EXPECT_EQ(qRed(img.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(img.pixel(1, 0)), 128); // half way between rows 0 and 1
    EXPECT_EQ(qRed(img.pixel(1, 1)), 128);
    EXPECT_EQ(qRed(img.pixel(2, 1)), 0);
    EXPECT_EQ(qRed(img.pixel(2, 2)), 255); // weight 0
    EXPECT_EQ(qRed(img.pixel(5, 3)), 255);
    DrawLineAA(img, 5, 0, 5, 3, 0x0000FF); // axis-parallel: solid
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(img.pixel(5, y), qRgb(0, 0, 255));
    DrawLineAA(img, 3, -5, 9, 7, 0xFF0000); // outside pixels are skipped
}

TEST(CurveDrawing, FrameGridPointsAndCurve) {
    TAdjustmentCurve c;
    QImage img(272, 272, QImage::Format_RGB888);
    c.DrawCurve(img);
    EXPECT_EQ(img.pixel(8, 8), qRgb(128, 128, 128));     // frame
    EXPECT_EQ(img.pixel(263, 150), qRgb(128, 128, 128)); // its right edge
    EXPECT_EQ(img.pixel(30, 40), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(72, 40), qRgb(192, 192, 192)); // dotted grid line at 8 + 64
    EXPECT_EQ(img.pixel(108, 163), qRgb(0, 0, 0));     // the identity curve over the diagonal
    EXPECT_EQ(img.pixel(5, 260), qRgb(0, 0, 0));       // the first point's square
    c.SetEnabled(false);
    c.DrawCurve(img);
    EXPECT_EQ(img.pixel(108, 163), qRgb(128, 128, 128));
    // A curve that ends early is drawn flat to the right edge at its last output.
    TAdjustmentCurve d;
    d.AddPoint({100, 200});
    d.nPts = 2; // (0, 0), (100, 200)
    d.DrawCurve(img);
    EXPECT_EQ(img.pixel(200, 263 - 200), qRgb(0, 0, 0));
}
