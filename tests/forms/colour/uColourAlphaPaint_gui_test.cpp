// The colour panel's alpha controls in the running window under Xvfb: on a new artwork the RGBA
// switch puts it into premultiplied RGBA; a red loaded with user alpha 0.5 paints a stroke with
// clearly less paint alpha than the same stroke loaded at alpha 1; the Colour menu's keys move the
// master alpha and the deposition blend and cycle the source alpha mode with their hints; a mid blue
// paints the same colour in RGB mode and in premultiplied RGBA. The panel with "Controls" at beta
// level 3 is kept as build/artifacts/colour-alpha-controls.png, the blue strokes in both modes as
// colour-alpha-premultiplied-stroke.png.
#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QPainter>

#include "../MainWindowFixture.h"
#include "uAlphaModeMan.h"
#include "uCacheManager.h"
#include "uColorAlphaSwitch.h"
#include "uExPanel.h"
#include "uFormColors.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"
#include "uHexaColorPicker.h"
#include "uPaintSim.h"
#include "uSCursor.h"
#include "uSimComposition.h"

namespace lw {
namespace {

using C = TColorsCtl;

class ColourAlphaPaint : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SettingsForm = std::make_unique<TFormSettings>(&Settings);
        BindColorPanel(*Form, *SettingsForm, *Sim, Settings);
        ASSERT_TRUE(SettingsForm->Init());
        SettingsForm->SetBetaFeatures(3);
        Panel = static_cast<TFrColors*>(SettingsForm->Frame(mtColors));
        Panel->Host.ShowInformation = [](const std::string&, const std::string&) {};
    }
    void TearDown() override {
        SettingsForm.reset();
        TMainWindowFixture::TearDown();
    }
    void PointerOverCanvas() {
        QCursor::setPos(Canvas->mapToGlobal(QPoint(Canvas->width() / 2, Canvas->height() / 2)));
        QApplication::processEvents();
    }
    // The red cell held for a second of frames, on a brush without colour.
    void LoadRed() {
        Panel->UserClearLoading();
        THexaColorPicker* hexa = Panel->HexaColorPicker();
        const QPoint red = hexa->ColorCombCenter(17);
        QCursor::setPos(hexa->mapToGlobal(red));
        QApplication::processEvents();
        QTest::mousePress(hexa, Qt::LeftButton, {}, red);
        for (int i = 0; i < 60; ++i)
            Frame();
        QTest::mouseRelease(hexa, Qt::LeftButton, {}, red);
    }
    // The wet paint's alpha after one stroke across the middle on a clean paper.
    std::vector<float> StrokeAlpha(float userAlpha) {
        GL->MakeCurrent();
        Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
        Settings.SetIndex(C::ComboBox_SourceAlphaMode, SourceAlphaUser);
        Settings.SetFloat(C::FrameSlider_Alpha, userAlpha);
        BrushHead->SetMasterWetness(0.5f);
        LoadRed();
        PointerOverCanvas();
        for (int i = 0; i < 5; ++i)
            Frame();
        const int w = Canvas->width(), h = Canvas->height();
        Drag(QPoint(w / 4, h / 2), QPoint(w * 3 / 4, h / 2), 24);
        const std::vector<glm::vec4> t = ReadLayer().Maps[0];
        std::vector<float> a(t.size());
        for (size_t i = 0; i < t.size(); ++i)
            a[i] = t[i].a;
        return a;
    }
    QImage Viewer() {
        GL->MakeCurrent();
        // The canvas shows the layers through the screen cache, which the frames refresh at a rate
        // the window measures on the wall clock: brought up to date here, the picture holds all
        // the paint whatever the timing.
        ScreenCaching->RenderNow(true);
        Form->Logic().RenderViewer();
        return Form->ViewerImage().convertToFormat(QImage::Format_RGB32);
    }
    // The mean colour (0 .. 255) of the viewer pixels that one stroke of a mid blue changed clearly,
    // on a clean paper in the given artwork and source alpha modes.
    struct TMean {
        double R = 0, G = 0, B = 0;
        int Count = 0;
        double Lightness() const { return (std::max({R, G, B}) + std::min({R, G, B})) / 2; }
        double Hue() const {
            const double mx = std::max({R, G, B}), mn = std::min({R, G, B});
            if (mx - mn < 1e-9) return 0;
            const double h = mx == R ? 60 * (G - B) / (mx - mn)
                             : mx == G ? 60 * (B - R) / (mx - mn) + 120
                                       : 60 * (R - G) / (mx - mn) + 240;
            return h < 0 ? h + 360 : h;
        }
    };
    TMean BlueStroke(TArtworkAlphaMode mode, int sourceMode, float userAlpha, QImage* shot = nullptr) {
        AlphaModeMan.SetAlphaMode(mode);
        GL->MakeCurrent();
        Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
        Settings.SetIndex(C::ComboBox_SourceAlphaMode, sourceMode);
        Settings.SetFloat(C::FrameSlider_Alpha, userAlpha);
        BrushHead->SetMasterWetness(0.5f);
        Panel->UserClearLoading();
        Panel->LoadColorOnBrush(RGBColor(40, 60, 200), 2, 1);
        PointerOverCanvas();
        for (int i = 0; i < 5; ++i)
            Frame();
        const QImage blank = Viewer();
        const int w = Canvas->width(), h = Canvas->height();
        Drag(QPoint(w / 4, h / 2), QPoint(w * 3 / 4, h / 2), 24);
        const QImage after = Viewer();
        if (shot) *shot = after;
        TMean m;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const QColor a = blank.pixelColor(x, y), b = after.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30)
                    continue;
                m.R += b.red();
                m.G += b.green();
                m.B += b.blue();
                ++m.Count;
            }
        if (m.Count) m.R /= m.Count, m.G /= m.Count, m.B /= m.Count;
        return m;
    }
    // The program's clock stands still here: none of its timers runs between the scripted frames,
    // which have their own fixed step, so the same strokes paint the same picture every run.
    TManualClock manualClock;
    TScopedClock scopedManual{manualClock};
    std::unique_ptr<TFormSettings> SettingsForm;
    TFrColors* Panel = nullptr;
};

// A loading that is not opaque (the auto-alpha colour, or user alpha below 1) is held premultiplied
// by the brush in premultiplied RGBA; the stroke must still show the colour the user loaded, as the
// same stroke does in RGB mode, and less alpha must never paint darker.
TEST_F(ColourAlphaPaint, PremultipliedModePaintsTheLoadedColour) {
    Form->findChild<QAction*>("Action_Show_PaintLoadPanel")->trigger();
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, 20000));
    struct TCase {
        const char* Name;
        int Source;
    };
    QImage rgbShot, pmShot;
    for (const TCase& c : {TCase{"auto alpha", SourceAlphaAuto}, TCase{"user alpha 1", SourceAlphaUser}}) {
        SCOPED_TRACE(c.Name);
        const bool keep = c.Source == SourceAlphaAuto;
        const TMean rgb = BlueStroke(laAlphaFromRGB, c.Source, 1.0f, keep ? &rgbShot : nullptr);
        const TMean pm = BlueStroke(laPreMultipliedRGBA, c.Source, 1.0f, keep ? &pmShot : nullptr);
        ASSERT_GT(rgb.Count, 200);
        ASSERT_GT(pm.Count, 200);
        EXPECT_NEAR(pm.Hue(), rgb.Hue(), 8) << "RGB mode " << rgb.R << " " << rgb.G << " " << rgb.B
                                            << ", premultiplied " << pm.R << " " << pm.G << " " << pm.B;
        // Premultiplied paint is never darker than the same loading in RGB mode (the auto-alpha
        // stroke comes out a little more saturated, the more so from the plastic brush's denser
        // deposit, hence the small margin).
        EXPECT_GE(pm.Lightness(), rgb.Lightness() - 6) << "RGB mode " << rgb.R << " " << rgb.G << " " << rgb.B
                                                        << ", premultiplied " << pm.R << " " << pm.G << " " << pm.B;
    }
    const TMean full = BlueStroke(laPreMultipliedRGBA, SourceAlphaUser, 1.0f);
    const TMean half = BlueStroke(laPreMultipliedRGBA, SourceAlphaUser, 0.5f);
    ASSERT_GT(half.Count, 50) << "the stroke at alpha 0.5 painted";
    EXPECT_NEAR(half.Hue(), full.Hue(), 10);
    EXPECT_GT(half.Lightness(), full.Lightness() + 5) << "alpha 0.5 " << half.R << " " << half.G << " " << half.B
                                                      << ", alpha 1 " << full.R << " " << full.G << " " << full.B;

    // The auto-alpha strokes side by side: RGB mode left, premultiplied right.
    QImage both(rgbShot.width() * 2, rgbShot.height(), QImage::Format_RGB32);
    QPainter p(&both);
    p.drawImage(0, 0, rgbShot);
    p.drawImage(rgbShot.width(), 0, pmShot);
    p.end();
    both.save(QString::fromStdString((Artifacts() / "colour-alpha-premultiplied-stroke.png").string()));
}

TEST_F(ColourAlphaPaint, UserAlphaHalfPaintsAThinnerStroke) {
    // Colour -> Paint Load panel; an artwork in RGB mode first, then the RGBA switch.
    Form->findChild<QAction*>("Action_Show_PaintLoadPanel")->trigger();
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, 20000));
    AlphaModeMan.SetAlphaMode(laAlphaFromRGB);
    auto* rgba = Panel->findChild<QCheckBox*>("Switch_RGBAMode");
    ASSERT_NE(rgba, nullptr);
    ASSERT_FALSE(rgba->isChecked());
    ASSERT_TRUE(rgba->isEnabled());
    rgba->click();
    ASSERT_EQ(AlphaModeMan.GetAlphaMode(), laPreMultipliedRGBA) << "a new blank artwork switches at once";
    EXPECT_FALSE(rgba->isEnabled());

    const std::vector<float> full = StrokeAlpha(1.0f);
    const std::vector<float> half = StrokeAlpha(0.5f);
    double sumFull = 0, sumHalf = 0;
    int n = 0;
    for (size_t i = 0; i < full.size(); ++i)
        if (full[i] > 0.02f) {
            sumFull += full[i];
            sumHalf += half[i];
            ++n;
        }
    ASSERT_GT(n, 50) << "the stroke at alpha 1 painted";
    EXPECT_LT(sumHalf / n, 0.8 * sumFull / n) << "mean paint alpha " << sumHalf / n << " against " << sumFull / n;

    // The panel with "Controls" (beta level 3) beside the canvas.
    ASSERT_TRUE(Panel->ControlsPanel()->isVisible());
    ASSERT_TRUE(Panel->LayerBlendGroup()->isVisible());
    Panel->ScrollBox()->ensureWidgetVisible(Panel->ControlsPanel());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    GL->MakeCurrent();
    Form->Logic().RenderViewer();
    const QImage canvas = Form->ViewerImage().convertToFormat(QImage::Format_RGB32);
    const QImage panelShot = host->grab().toImage();
    QImage shot(canvas.width() + panelShot.width(), std::max(canvas.height(), panelShot.height()),
                QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawImage(0, 0, canvas);
    p.drawImage(canvas.width(), 0, panelShot);
    p.end();
    shot.save(QString::fromStdString((Artifacts() / "colour-alpha-controls.png").string()));
}

TEST_F(ColourAlphaPaint, TheKeysMoveMasterAlphaAndBlendAndCycleTheSourceMode) {
    ASSERT_TRUE(Panel->InRGBAMode());
    auto* hint = Form->ScreenHintLabel();
    ASSERT_NE(hint, nullptr);
    Settings.SetFloat(C::FrameSlider_MasterAlpha, 0.05f);
    QTest::keyClick(Canvas, Qt::Key_BraceLeft);
    EXPECT_FLOAT_EQ(Panel->MasterAlpha(), 0.0f) << "0.05 - 0.1 stops at 0";
    QTest::keyClick(Canvas, Qt::Key_BraceRight);
    QTest::keyClick(Canvas, Qt::Key_BraceRight);
    EXPECT_NEAR(Panel->MasterAlpha(), 0.2f, 1e-6);
    EXPECT_NEAR(BrushHead->BrushLoading->MasterAlpha, 0.2f, 1e-6) << "the brush's loading follows";

    Settings.SetFloat(C::FrameImageSlider_Color_Blend, 0.3f);
    QTest::keyClick(Canvas, Qt::Key_Greater);
    EXPECT_NEAR(Panel->DepositionBlend(), 0.4f, 1e-6);
    EXPECT_EQ(hint->text(), "Dep. Blend: 0.4");
    QTest::keyClick(Canvas, Qt::Key_Less);
    QTest::keyClick(Canvas, Qt::Key_Less);
    EXPECT_EQ(hint->text(), "Dep. Blend: 0.2");

    Settings.SetIndex(C::ComboBox_SourceAlphaMode, SourceAlphaRGBOnly);
    QTest::keyClick(Canvas, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(Panel->SourceAlphaMode(), SourceAlphaAuto);
    EXPECT_EQ(hint->text(), "Source alpha mode: Auto Alpha");
    EXPECT_TRUE(hint->isVisible());
    QTest::keyClick(Canvas, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(hint->text(), "Source alpha mode: User Alpha");

    // The menu holds the actions with their keys.
    for (const char* name : {"Action_MasterAlpha_Dec", "Action_MasterAlpha_Inc", "Action_Deposition_Blend_less",
                             "Action_Deposition_Blend_More", "Action_Cycle_alphaMode"}) {
        QAction* a = Form->findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->shortcut().isEmpty()) << name;
    }
    EXPECT_EQ(Form->findChild<QAction*>("Action_MasterAlpha_Inc")->text(), "Master Alpha +");
    // No action shows its object name as its caption.
    for (QAction* a : Form->findChildren<QAction*>())
        EXPECT_FALSE(a->text().startsWith("Action_")) << a->objectName().toStdString();
    // The composition's self-check: the switch's hooks are all bound with the panel.
    for (const std::string& e : Form->Logic().Composition()->EmptyHooks())
        EXPECT_EQ(e.find("TRGBASwitchHooks"), std::string::npos) << e;
}

} // namespace
} // namespace lw
