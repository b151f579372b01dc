// The canvas's HUD menu without drawing: its selection rules before and after Init, the wheel while
// shown and hidden, Enabled, the strict box test, the item under the pointer and the scaled layout.
#include <gtest/gtest.h>

#include <vector>

#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uHUDMenu.h"

namespace lw {
namespace {

struct TRaised {
    int Delta, Item;
    bool Alt;
};

class HUDMenuTest : public ::testing::Test {
protected:
    void Init() {
        menu.Init(parent, &library, nullptr, "IconMouseWheel", 48, 48);
        menu.InitMenuItems({"Brush Size", "Paint Load", "Wetness", "Zoom"}, 3);
        menu.OnWheelRotateEvent = [this](int d, TPoint2i, int item, bool alt) { raised.push_back({d, item, alt}); };
    }
    TGLDummyCube parent{"DCMenu"};
    TGLMaterialLibrary library{"MLIcons"};
    THUDMenu menu;
    std::vector<TRaised> raised;
};

TEST_F(HUDMenuTest, SelectionFallsBackToTheDefault) {
    // Before Init: the default, whatever was given; the menu is hidden and cannot be shown.
    menu.DefaultSelected = 2;
    EXPECT_EQ(menu.Selected(), 2);
    menu.SetVisible(true);
    EXPECT_FALSE(menu.Visible());
    Init();
    EXPECT_EQ(menu.Selected(), 3);
    menu.SetSelected(1);
    EXPECT_EQ(menu.Selected(), 1);
    menu.SetSelected(-1);
    EXPECT_EQ(menu.Selected(), 3) << "-1 selects the default";
    menu.SetSelected(9);
    EXPECT_EQ(menu.Selected(), 3) << "an item that does not exist: the default";
    EXPECT_EQ(parent.ChildCount(), 1) << "one node under the parent";
}

TEST_F(HUDMenuTest, TheWheelMovesTheSelectionWhileShownAndRunsTheItemWhileHidden) {
    Init();
    menu.SetSelected(1);
    menu.OnWheelRotate(120, {5, 6}, true);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].Delta, -120) << "the sign is inverted for the handler";
    EXPECT_EQ(raised[0].Item, 1);
    EXPECT_TRUE(raised[0].Alt);
    menu.SetVisible(true);
    menu.OnWheelRotate(120, {}, false);
    EXPECT_EQ(menu.Selected(), 2);
    menu.OnWheelRotate(0, {}, false);
    EXPECT_EQ(menu.Selected(), 1) << "zero counts as backwards";
    menu.OnWheelRotate(-120, {}, false);
    menu.OnWheelRotate(-120, {}, false);
    EXPECT_EQ(menu.Selected(), 3) << "it wraps";
    EXPECT_EQ(raised.size(), 1u);
    // No selection (a menu whose default is none): a hidden menu raises nothing.
    menu.SetVisible(false);
    menu.InitMenuItems({"a", "b"}, -1);
    menu.OnWheelRotate(120, {}, false);
    EXPECT_EQ(raised.size(), 1u);
}

TEST_F(HUDMenuTest, DisablingHidesAndShowingStaysAllowed) {
    Init();
    menu.ToggleVisible();
    EXPECT_TRUE(menu.Visible());
    menu.SetEnabled(false);
    EXPECT_FALSE(menu.Visible());
    menu.SetVisible(true);
    EXPECT_TRUE(menu.Visible()) << "Visible does not look at Enabled";
}

TEST_F(HUDMenuTest, LayoutScalesAndTheBoxTestIsStrict) {
    Init();
    menu.OnParentReize(801, 600);
    EXPECT_EQ(menu.Position().x, 400.0f);
    EXPECT_EQ(menu.Position().y, 200.0f);
    EXPECT_EQ(menu.MarginH(), 32);
    EXPECT_EQ(menu.Spacing(), 16);
    // A short canvas: the box keeps its top on the canvas.
    menu.OnParentReize(801, 300);
    EXPECT_EQ(menu.MenuRect().y, 0.0f);
    menu.OnParentReize(801, 600);
    menu.SetDPI(1.25f);
    EXPECT_EQ(menu.MarginH(), 40);
    EXPECT_EQ(menu.Spacing(), 20);
    menu.SetDPI(0.78125f); // 25 and 12.5: halves go to the even neighbour
    EXPECT_EQ(menu.MarginV(), 25);
    EXPECT_EQ(menu.Spacing(), 12);
    menu.SetDPI(1.0f);
    const glm::vec4 r = menu.MenuRect();
    const int cx = int((r.x + r.z) / 2), cy = int((r.y + r.w) / 2);
    EXPECT_TRUE(menu.PosInsideMenuRect(cx, cy));
    EXPECT_FALSE(menu.PosInsideMenuRect(int(r.x), cy)) << "the edge is outside";
    EXPECT_FALSE(menu.PosInsideMenuRect(cx, int(r.w)));
    EXPECT_TRUE(menu.PosInsideMenuRect(int(r.x) + 1, int(r.y) + 1));
    // The pointer over an item selects it, only while shown.
    const int line = 16 + menu.Spacing(); // the fallback line height without a font, plus spacing
    const int firstItem = int(r.y) + menu.MarginV() + 48 + menu.Spacing() + 4;
    menu.OnMouseMove(cx, firstItem + 2 * line);
    EXPECT_EQ(menu.Selected(), 3);
    menu.SetVisible(true);
    menu.OnMouseMove(cx, firstItem + 2 * line);
    EXPECT_EQ(menu.Selected(), 2);
    menu.OnMouseMove(cx, firstItem);
    EXPECT_EQ(menu.Selected(), 0);
    menu.OnMouseMove(int(r.z) + 5, firstItem + line);
    EXPECT_EQ(menu.Selected(), 0) << "outside the box";
}

} // namespace
} // namespace lw
