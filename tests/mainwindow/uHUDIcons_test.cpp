// The icon bar without a window: a press raises once until re-armed, a disabled icon rattles and
// raises nothing, the groups' layout hides what does not fit, the hint label stays on the screen,
// names are exact and a text is as wide as its glyphs' advances.
#include <gtest/gtest.h>

#include <string>

#include "uHUDIcons.h"
#include "uSCursor.h"

using namespace lw;

namespace {

// A font of three glyphs: 'a' 7 px, 'b' 9 px and the replacement 5 px.
TGLBitmapFontData SmallFont() {
    TGLBitmapFontData d;
    d.Atlas.SetSize(32, 8);
    d.Glyphs = {{'a', 0, 0, 8, 8, 0, 0, 7}, {'b', 8, 0, 8, 8, 0, 0, 9}, {0xFFFD, 16, 0, 8, 8, 0, 0, 5}};
    d.LineHeight = 8;
    return d;
}

struct Bar {
    TIconManager M;
    TGLMaterialLibrary ML{"MLIcons"};
    int Presses = 0;
    TSCursor C;
    Bar() {
        for (const char* n : {"IconUndo", "IconClear"})
            ML.Add(n);
    }
    THUDIcon& Add(const char* name, THUDIconAlignment a = iaNone) {
        return M.AddIcon(name, &ML, [this](THUDIcon&) { ++Presses; }, a);
    }
    // One frame: the cursor at (x, y), down or not (a press is seen as just pressed while held).
    bool FrameAt(int x, int y, bool down) {
        C.FPos = {x, y};
        if (down != C.FIsDown) C.SetIsDown(down);
        return M.ProcessInteraction(C);
    }
};

} // namespace

TEST(HUDIcons, AHeldPressRaisesOnceUntilAFrameWithoutItAndATouchBypassesThat) {
    Bar b;
    THUDIcon& undo = b.Add("IconUndo", iaNone);
    undo.Position = {100, 100, 0};
    for (int f = 0; f < 5; ++f)
        b.FrameAt(100, 100, true);
    EXPECT_EQ(b.Presses, 1);
    EXPECT_TRUE(b.M.GotInput());
    // Released for a frame: the next press raises again.
    b.FrameAt(100, 100, false);
    b.FrameAt(100, 100, true);
    EXPECT_EQ(b.Presses, 2);
    b.FrameAt(100, 100, true);
    EXPECT_EQ(b.Presses, 2);
    // A touch contact counts without re-arming.
    b.C.SetTouchDown(true);
    b.FrameAt(100, 100, true);
    EXPECT_EQ(b.Presses, 3);
    // Outside the icon nothing is pressed; alpha shows hover.
    b.C.SetTouchDown(false);
    EXPECT_FALSE(b.FrameAt(200, 100, true));
    EXPECT_FLOAT_EQ(undo.Alpha(), 0.25f);
}

TEST(HUDIcons, ADisabledIconRattlesRaisesNothingIgnoresPressesMeanwhileAndEndsAtItsX) {
    Bar b;
    THUDIcon& undo = b.Add("IconUndo");
    undo.Position = {100, 100, 0};
    undo.Enabled = false;
    undo.Progress(0, 5.0);
    EXPECT_FALSE(b.FrameAt(100, 100, true));
    EXPECT_EQ(b.Presses, 0);
    ASSERT_TRUE(undo.Rattling());
    EXPECT_FLOAT_EQ(undo.Shade(), 0.5f);
    EXPECT_FLOAT_EQ(undo.Alpha(), 0.2f);
    undo.Progress(0.05, 5.05);
    EXPECT_NE(undo.Position.x, 100.0f); // it shakes
    // A second press during the rattle starts nothing new.
    b.FrameAt(100, 100, false);
    b.FrameAt(undo.Position.x, 100, true);
    undo.Progress(0.3, 5.34);
    EXPECT_FALSE(undo.Rattling()); // a third of a second after the first press
    EXPECT_FLOAT_EQ(undo.Position.x, 100.0f);
    EXPECT_EQ(b.Presses, 0);
}

TEST(HUDIcons, AtHeight600TheMiddleGroupsLastShowsAndTheBottomGroupsLastHides) {
    Bar b;
    for (const char* n : {"IconOpen", "IconSave"})
        b.Add(n, iaTopLeft);
    THUDIcon& clear = b.Add("IconClear", iaBottomLeft);
    THUDIcon& reset = b.Add("IconViewReset", iaBottomLeft);
    THUDIcon& dry = b.Add("IconDry", iaBottomLeft);
    for (const char* n : {"IconRedo", "IconUndo", "IconEraser"})
        b.Add(n, iaAutoHandSide);
    THUDIcon& brush = b.Add("IconBrush", iaAutoHandSide);
    b.M.OnWindowResize(1000, 600);
    EXPECT_TRUE(brush.Visible);                      // 600 > 528
    EXPECT_FALSE(dry.Visible);                       // 600 <= 670
    EXPECT_TRUE(reset.Visible);                      // 600 > 670 - (64 + 64 + 10)
    EXPECT_FLOAT_EQ(clear.Position.x, 10 + 32);      // left side
    EXPECT_FLOAT_EQ(clear.Position.y, 600 - 32 - 10); // hangs from the bottom
    EXPECT_FLOAT_EQ(b.M.FindIcon("IconOpen")->Position.y, 32 + 10);
    EXPECT_FLOAT_EQ(b.M.FindIcon("IconSave")->Position.y, 32 + 64 + 10);
    // The middle group is centred, its first icon lowest.
    EXPECT_FLOAT_EQ(b.M.FindIcon("IconRedo")->Position.y, 300 + 64 * 1.5f);
    EXPECT_FLOAT_EQ(brush.Position.y, 300 - 64 * 1.5f);
    b.M.OnWindowResize(1000, 700);
    EXPECT_TRUE(dry.Visible);
    // On the right, at twice the scale.
    b.M.SetIconsOnLeft(false);
    b.M.SetDPIScale(2.0f);
    EXPECT_FLOAT_EQ(clear.Width, 128.0f);
    EXPECT_FLOAT_EQ(clear.Position.x, 1000 - 64 - 20);
    EXPECT_FALSE(brush.Visible); // 700 <= 528 x 2
}

TEST(HUDIcons, TheHintLabelStaysOnTheScreen) {
    struct Case {
        float x;
        int w, sw;
        float expected;
    } cases[] = {
        {500, 100, 1000, 500},  // room on both sides
        {980, 100, 1000, 950},  // right edge: its right half fits
        {20, 100, 1000, 60},    // left edge: 10 pixels of room
        {980, 100, 0, 980},     // no screen width: as it is
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TIconManager::ClampLabelX(c.x, c.w, c.sw), c.expected) << c.x << " " << c.w;
}

TEST(HUDIcons, NamesAreExactAndTextsAreAsWideAsTheirAdvances) {
    Bar b;
    b.Add("IconUndo");
    EXPECT_EQ(b.M.FindIcon("iconundo"), nullptr);
    EXPECT_NE(b.M.FindIcon("IconUndo"), nullptr);
    TGLBitmapFont font("Small");
    font.Load(SmallFont());
    TGLHUDText label;
    label.SetFont(&font);
    b.M.Init(&label, &font, nullptr, 1.0f);
    EXPECT_EQ(b.M.TextWidth(""), 0);
    EXPECT_EQ(b.M.TextWidth("a"), 7);
    EXPECT_EQ(b.M.TextWidth("ab"), 16);
    // A character the atlas lacks counts as the replacement glyph; so does a broken UTF-8 byte.
    EXPECT_EQ(b.M.TextWidth("a\u00E9"), 12);
    EXPECT_EQ(b.M.TextWidth(std::string("a\xC3", 2)), 12);
    b.M.FindIcon("IconUndo")->SetText("ab");
    EXPECT_EQ(b.M.FindIcon("IconUndo")->HUDWidth, 16);
    b.M.Clear();
    EXPECT_EQ(b.M.Count(), 0);
}

TEST(HUDIcons, AGlyphReachingOutsideTheAtlasIsClippedToIt) {
    TGLBitmapFontData d = SmallFont();
    d.Glyphs.push_back({'c', 28, -4, 10, 20, 0, 0, 6});
    TGLBitmapFont font("Small");
    font.Load(std::move(d));
    const TGLGlyph* c = font.Glyph('c');
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->X, 28);
    EXPECT_EQ(c->Y, 0);
    EXPECT_EQ(c->W, 4);
    EXPECT_EQ(c->H, 8);
    EXPECT_EQ(font.Glyph('z')->CodePoint, 0xFFFDu);
}
