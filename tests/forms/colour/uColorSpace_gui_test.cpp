// The colour-space page and the RYB mode on the colour panel: the corner buttons write the RYB cube
// and the panel's loading bar (the brush's loading texture) follows in RYB mode; Esc during a pick
// brings the corner back exactly; the switch is the panel's RYB mode and the footprint's colour mode;
// the page's tab shows at the developer level; "ColorSpace" presets keep and give back the corners
// (a damaged value keeps its corner).
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include "../../engine/brush/BrushTestHead.h"
#include "../QtTestApp.h"
#include "TestSupport.h"
#include "uBrushLoading.h"
#include "uColorSpaceBinding.h"
#include "uFormSettingsAppMenu.h"
#include "uFrColors.h"
#include "uFrameColorButton.h"
#include "uProfileManager.h"
#include "uRGBRYBUtils.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

using S = TSettingsCtl;
namespace fs = std::filesystem;

bool SameVector(const TVector3f& a, const TVector3f& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

class ColorSpaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        saved = BrushHead;
        BrushHead = head.Head.get();
        panel = std::make_unique<TFrColors>();
        panel->Bind(&model, nullptr, nullptr);
        ASSERT_TRUE(panel->Init(3, 1.0f));
        box = std::make_unique<QScrollArea>();
        auto* content = new QWidget;
        auto* l = new QVBoxLayout(content);
        l->addStretch(1);
        box->setWidget(content);
        box->setWidgetResizable(true);
        page = std::make_unique<TAppMenuPage>(model, box.get());
        tokens = BindRYBCube(model, panel.get());
    }
    void TearDown() override {
        for (int t : tokens)
            model.Unsubscribe(t);
        page.reset();
        box.reset();
        panel.reset();
        BrushHead = saved;
        ResetRYBCorners();
    }
    TFrameColorButton* Corner(int i) {
        return box->findChild<TFrameColorButton*>(QString("FrameColorButton%1").arg(i + 1));
    }

    test::HeadFixture head;
    TBrushHead* saved = nullptr;
    TSettingsModel model;
    std::unique_ptr<TFrColors> panel;
    std::unique_ptr<QScrollArea> box;
    std::unique_ptr<TAppMenuPage> page;
    std::vector<int> tokens;
};

TEST_F(ColorSpaceTest, CornerButtonsWriteTheCubeAndTheLoadingBarFollows) {
    // Each button edits its corner and starts at that corner's colour.
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(Corner(i), nullptr) << i;
        EXPECT_EQ(Corner(i)->SenderID(), i);
        EXPECT_EQ(Corner(i)->SelectedColor(), RYBCornerToColor(DefaultRYBCorners()[size_t(i)])) << i;
        EXPECT_FALSE(Corner(i)->accessibleName().isEmpty()) << i;
    }
    // RYB mode through the switch row: pickers, both bars, the brush loading, the footprint mode.
    TGradientRamp& base = panel->GradientBase();
    base.SetGradient({0xFF000000u, 0xFF000000u}, {0.0f, 1.0f});
    EXPECT_EQ(panel->FootprintColorMode(), 0);
    model.SetBool(S::ColorSpaceProfileManager, true);
    EXPECT_TRUE(panel->RYBMode());
    EXPECT_TRUE(base.RYBMode());
    EXPECT_TRUE(panel->GradientApplied().RYBMode());
    EXPECT_TRUE(head.Head->BrushLoading->RYBMode);
    EXPECT_EQ(panel->FootprintColorMode(), 2);
    EXPECT_EQ(base.Ramp()[0], 0xFF331800u); // black through the near-black corner

    // The near-black button picks pure black: the corner, and the bar with it, at once.
    TFrameColorButton* nearBlack = Corner(7);
    const TColor before = nearBlack->SelectedColor();
    nearBlack->OnColorPicking(clBlack, nearBlack->SenderID());
    EXPECT_TRUE(SameVector(RYBCorners()[7], TVector3f(0, 0, 0)));
    EXPECT_EQ(base.Ramp()[0], 0xFF000000u);
    // Esc: the button reports the colour it had, and the corner is the table's own again.
    nearBlack->OnColorPicking(before, nearBlack->SenderID());
    EXPECT_TRUE(SameVector(RYBCorners()[7], DefaultRYBCorners()[7]));
    EXPECT_EQ(base.Ramp()[0], 0xFF331800u);

    // Transparent paint keeps its coverage in the RYB strip (the strip is the loading texture).
    base.SetGradient({0x40FF0000u, 0x40FF0000u}, {0.0f, 1.0f});
    EXPECT_EQ(base.Ramp()[0], 0x40FF8000u);

    model.SetBool(S::ColorSpaceProfileManager, false);
    EXPECT_FALSE(panel->RYBMode());
    EXPECT_FALSE(head.Head->BrushLoading->RYBMode);
    EXPECT_EQ(panel->FootprintColorMode(), 0);
    EXPECT_EQ(base.Ramp()[0], 0x40FF0000u);
}

TEST_F(ColorSpaceTest, ThePageShowsAtTheDeveloperLevel) {
    QTabWidget* tabs = page->RenderingTabs();
    ASSERT_NE(tabs, nullptr);
    const int i = tabs->indexOf(page->ColorSpacePage());
    ASSERT_GE(i, 0);
    for (int level : {0, 1, 2}) {
        page->SetUserLevel(level);
        EXPECT_FALSE(tabs->isTabVisible(i)) << level;
    }
    page->SetUserLevel(3);
    EXPECT_TRUE(tabs->isTabVisible(i));
}

TEST_F(ColorSpaceTest, ColorSpacePresetsKeepAndGiveBackTheCorners) {
    const fs::path dir = test::TempHome() / "colorspace-presets";
    fs::remove_all(dir);
    fs::create_directories(dir);
    TColorSpaceStorage storage(model);
    {
        TProfileManager m("ColorSpaceProfileManager");
        m.AskForDefaultOnLoadingEmptySet = false;
        m.AddToBottom = true;
        m.Init("ColorSpace", dir, "", "", false);
        m.InitialRestoreProfiles(&storage, nullptr, false, true);
        ASSERT_TRUE(m.AddDefaultProfile("Default"));
        model.SetColor(RYBCornerRow(2), 0xFF0000); // a pure blue corner
        ASSERT_TRUE(m.AddDefaultProfile("Pure blue"));
        ASSERT_EQ(m.ProfileCount(), 2);
        m.SetCurrentProfile(0, false);
        EXPECT_EQ(model.Color(RYBCornerRow(2)), 0x995F2Au);
        EXPECT_TRUE(SameVector(RYBCorners()[2], DefaultRYBCorners()[2]));
        m.SetCurrentProfile(1, false);
        EXPECT_EQ(model.Color(RYBCornerRow(2)), 0xFF0000u);
        EXPECT_TRUE(SameVector(RYBCorners()[2], TVector3f(0, 0, 1)));
        // Only the corners are kept.
        for (const auto& [key, value] : storage.SaveValues())
            EXPECT_EQ(key.rfind("FrameColorButton", 0), 0u) << key;
        EXPECT_EQ(storage.SaveValues().size(), 8u);
    }
    // A damaged value keeps the corner it had; the others load.
    {
        std::ofstream f(dir / "ColorSpace.cfg", std::ios::app);
        f << "\n[Profile 2]\nName=Damaged\nFrameColorButton3.Color=abc\nFrameColorButton8.Color=0\n";
    }
    TIniFile ini(dir / "ColorSpace.cfg");
    ini.WriteInteger("Main", "Profile Count", 3);
    ini.UpdateFile();
    TProfileManager m("ColorSpaceProfileManager");
    m.AskForDefaultOnLoadingEmptySet = false;
    m.Init("ColorSpace", dir, "", "", false);
    m.InitialRestoreProfiles(&storage, nullptr, false, false);
    ASSERT_EQ(m.ProfileCount(), 3);
    m.SetCurrentProfile(2, false);
    EXPECT_EQ(model.Color(RYBCornerRow(2)), 0xFF0000u);
    EXPECT_EQ(model.Color(RYBCornerRow(7)), 0u);
    EXPECT_TRUE(SameVector(RYBCorners()[7], TVector3f(0, 0, 0)));
}

} // namespace
} // namespace lw
