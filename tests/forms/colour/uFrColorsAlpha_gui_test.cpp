// The colour panel's alpha and blend controls as widgets over their rows: the RGBA switch clicked
// switches the artwork and locks, the source-alpha group follows it, the swatch shows the user
// alpha, "Controls" shows by simulation mode and its blend group and "Paling" by beta level.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include "../../engine/brush/BrushTestHead.h"
#include "../QtTestApp.h"
#include "uColorAlphaSwitch.h"
#include "uColorPreview.h"
#include "uExPanel.h"
#include "uFrColors.h"
#include "uFrameImageSlider.h"
#include "uFrameSlider.h"
#include "uSettingsModel.h"

#include <filesystem>

namespace lw {
namespace {

using C = TColorsCtl;
namespace fs = std::filesystem;

class FrColorsAlphaTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        saved = BrushHead;
        BrushHead = head.Head.get();
        sw.Hooks.ArtworkAlphaMode = [this] { return mode; };
        sw.Hooks.SetArtworkAlphaMode = [this](int v) {
            if (v == mode) return;
            mode = v;
            colors.OnAlphaModeChange(v);
        };
        sw.Hooks.IsNewBlankArtwork = [] { return true; };
        model.SetBool(C::Switch_RGBAMode, false);
        panel = std::make_unique<TFrColors>();
        panel->Bind(&model, nullptr, nullptr);
        panel->BindAlphaRules(&colors, &sw);
        ASSERT_TRUE(panel->Init(3, 1.0f));
        panel->resize(320, 900);
        panel->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        panel.reset();
        BrushHead = saved;
    }
    template <class W> W* Child(const char* name) { return panel->findChild<W*>(name); }

    test::HeadFixture head;
    TBrushHead* saved = nullptr;
    TSettingsModel model;
    TColorPanelValues colors{model};
    TRGBAModeSwitch sw{model, colors};
    int mode = ArtworkAlphaFromRGB;
    std::unique_ptr<TFrColors> panel;
};

TEST_F(FrColorsAlphaTest, TheSwitchClickedSwitchesLocksAndOpensTheSourceAlphaGroup) {
    auto* rgba = Child<QCheckBox>("Switch_RGBAMode");
    auto* source = Child<QComboBox>("ComboBox_SourceAlphaMode");
    ASSERT_TRUE(rgba && source);
    EXPECT_EQ(rgba->text(), "RGBA");
    EXPECT_EQ(source->count(), 3);
    EXPECT_EQ(source->itemText(2), "RGB only");
    EXPECT_FALSE(rgba->isChecked());
    EXPECT_FALSE(panel->SourceAlphaGroup()->isEnabled());
    EXPECT_FALSE(Child<TFrameSlider>("FrameSlider_MasterAlpha")->isEnabled());

    QTest::mouseClick(rgba, Qt::LeftButton, {}, QPoint(6, rgba->height() / 2));
    EXPECT_EQ(mode, ArtworkPreMultipliedRGBA);
    EXPECT_TRUE(panel->InRGBAMode());
    EXPECT_FALSE(rgba->isEnabled()) << "locked once on";
    EXPECT_TRUE(panel->SourceAlphaGroup()->isEnabled());
    EXPECT_TRUE(Child<TFrameSlider>("FrameSlider_MasterAlpha")->isEnabled());
    EXPECT_FLOAT_EQ(panel->DepositionBlend(), 0.0f);

    // "User alpha" opens the slider; the swatch shows its value as opacity.
    source->setCurrentIndex(SourceAlphaUser);
    emit source->activated(SourceAlphaUser);
    auto* alpha = Child<TFrameSlider>("FrameSlider_Alpha");
    EXPECT_TRUE(alpha->isEnabled());
    alpha->SetValue(0.37f);
    EXPECT_FLOAT_EQ(panel->GetAlphaFromUI(), 0.37f);
    EXPECT_EQ(panel->ColorPreview()->Opacity(), 37);
    EXPECT_EQ(panel->ColorPreview()->parentWidget()->objectName(), "PanelAlphaUI_UserAlpha");
    // Cycling leaves "User alpha" for "RGB only", which puts the user alpha back to 1.
    panel->CycleAlphaMode();
    EXPECT_EQ(source->currentIndex(), SourceAlphaRGBOnly);
    EXPECT_EQ(panel->ColorPreview()->Opacity(), 100);

    // Loading an artwork in RGB mode turns the switch off again.
    sw.Hooks.SetArtworkAlphaMode(ArtworkAlphaFromRGB);
    EXPECT_FALSE(rgba->isChecked());
    EXPECT_TRUE(rgba->isEnabled());
    EXPECT_FALSE(panel->SourceAlphaGroup()->isEnabled());
}

TEST_F(FrColorsAlphaTest, ControlsShowBySystemModeAndTheBlendGroupByBetaLevel) {
    const struct {
        TSystemMode Mode;
        bool Shown;
    } modes[] = {{smLite, false}, {smLitePlus, true}, {smFull, true}, {smFullExtra, false}};
    for (const auto& c : modes) {
        panel->SetSystemMode(c.Mode);
        panel->SetUserLevel(3); // the user levels do not bring it back
        EXPECT_EQ(panel->ControlsPanel()->isVisibleTo(panel.get()), c.Shown) << int(c.Mode);
    }
    panel->SetSystemMode(smFull);
    for (int level : {0, 2, 3}) {
        panel->SetBetaFeature(level);
        EXPECT_EQ(panel->LayerBlendGroup()->isVisibleTo(panel.get()), level >= 3) << level;
        EXPECT_EQ(Child<TFrameImageSlider>("FrameImageSlider_Color_Paling")->isVisibleTo(panel.get()), level >= 3);
        EXPECT_EQ(Child<QWidget>("FrameImageSlider_Color_Paling_Label")->isVisibleTo(panel.get()), level >= 3);
        EXPECT_TRUE(Child<TFrameSlider>("FrameSlider_MasterAlpha")->isVisibleTo(panel.get()));
    }
    // The hints name the keys.
    EXPECT_TRUE(Child<TFrameImageSlider>("FrameImageSlider_Color_Blend")->EditorHint().contains("(Hotkey: < >)"));
    EXPECT_EQ(Child<TFrameSlider>("FrameSlider_MasterAlpha")->toolTip(), "Master Alpha\n(Hotkey: { })");
    // The panel as it shows (kept for a look at 1x and, run with QT_SCALE_FACTOR=2, at 2x).
    panel->ScrollBox()->ensureWidgetVisible(panel->ControlsPanel());
    QApplication::processEvents();
    const fs::path shots = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts";
    fs::create_directories(shots);
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    panel->grab().save(QString::fromStdString((shots / "colour-alpha-panel-").string()) + scale + ".png");
    // Overall blend 1 turns the gouache sliders off.
    model.SetFloat(C::FrameImageSlider_Layer_Overall_Blend, 1.0f);
    EXPECT_FALSE(Child<TFrameImageSlider>("FrameImageSlider_Layer_Pale_Transparency")->isEnabled());
    EXPECT_FALSE(Child<TFrameImageSlider>("FrameImageSlider_Pale_Color_Fade_Thres")->isEnabled());
}

} // namespace
} // namespace lw
