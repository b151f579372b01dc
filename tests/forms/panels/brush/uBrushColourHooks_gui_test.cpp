// What the brush and colour panels ask of each other through the composition root, in the real main
// window and control panel: a colour pick releases the eraser and the paper panel's "Translate", the
// tag colour colours the brush's ring, the deposit colour follows the gradient out of the sprayer, the
// size hint holds back with hints off or while presets cycle, the water shows near the brush, and
// the sprayer's aim reads "Dispersion"; "Color Tag" drops the program's colour picker down and the ring
// follows the pick; a brush parameter change shows the brush at once in the view's centre.
#include "MainWindowFixture.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "SettingsWindowFixture.h"
#include "uBrushHead.h"
#include "uBrushVisuals.h"
#include "uFormPopupColorPicker.h"
#include "uFormSettings.h"
#include "uFrBrush.h"
#include "uFrColors.h"
#include "uFrPaperOp.h"
#include "uFrameColorButton.h"
#include "uHSLRingPicker.h"
#include "uMainWindowHUD.h"
#include "uSCursor.h"
#include "uSLColorPicker.h"
#include "uSettingDefs.h"
#include "uSprayer.h"
#include "uThumbMoisture.h"
#include "uViewControl.h"

namespace lw {
namespace {

class BrushColourHooks : public TSettingsWindowFixture {
protected:
    TFrBrush& Brush() { return *qobject_cast<TFrBrush*>(Panel->Frame(mtBrush)); }
    TFrColors& Colors() { return *qobject_cast<TFrColors*>(Panel->Frame(mtColors)); }
    TFrPaperOp& PaperOp() { return *qobject_cast<TFrPaperOp*>(Panel->Frame(mtPaperOp)); }
    TBrushHint& Hint() { return Form->Logic().HUD->BrushHint; }
    std::string BrushLabel() { return Form->Logic().HUD->GLBrushLabel->Text(); }
    std::string LoadingLabel() { return Form->Logic().HUD->GLLoadingLabel->Text(); }
    bool EraserDown() { return Brush().Model()->Bool(TBrushCtl::SpeedButton_Eraser); }
};

TEST_F(BrushColourHooks, AColourPickReleasesTheEraserAndTranslateSoTheNextPressPaints) {
    ASSERT_TRUE(BrushHead);
    struct TCase {
        bool eraser, translate;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "eraser " << c.eraser << ", translate " << c.translate);
        if (c.eraser != EraserDown()) Brush().ToggleEraser();
        ASSERT_EQ(EraserDown(), c.eraser);
        EXPECT_EQ(BrushHead->Eraser.FControl, c.eraser ? ecErase : ecOff);
        QToolButton* translate = PaperOp().Button("SpdBtn_Edit_Translate");
        ASSERT_NE(translate, nullptr);
        if (translate->isChecked() != c.translate) translate->click();
        ASSERT_EQ(PaperOp().TranslateDown(), c.translate);

        // Today the eraser stayed down and "Translate" held the next press: both are released.
        Colors().PrepareForColorPick();
        EXPECT_FALSE(EraserDown());
        EXPECT_EQ(BrushHead->Eraser.FControl, ecOff);
        if (c.eraser) {
            EXPECT_EQ(BrushLabel(), "Paint");
        }
        Colors().FinishColorPick();
        EXPECT_FALSE(PaperOp().TranslateDown());
        EXPECT_FALSE(translate->isChecked());
    }
}

TEST_F(BrushColourHooks, TheTagColourColoursTheRingAndTheDepositFollowsTheGradient) {
    ASSERT_TRUE(BrushHead);
    TGLLibMaterial* ring = Form->Logic().BrushVisuals->MLMisc.Find("HandleColorTag");
    ASSERT_NE(ring, nullptr);
    for (uint32_t tag : {0x0000FFu, 0x00FF00u, 0xFF0000u}) { // $BBGGRR: red, green, blue
        Brush().Model()->SetColor(TBrushCtl::FrameColorButton_Brush_Tag_Color, tag);
        EXPECT_NEAR(ring->FrontDiffuse.r, float(tag & 0xFF) / 255.0f, 1e-3f) << std::hex << tag;
        EXPECT_NEAR(ring->FrontDiffuse.g, float((tag >> 8) & 0xFF) / 255.0f, 1e-3f) << std::hex << tag;
        EXPECT_NEAR(ring->FrontDiffuse.b, float((tag >> 16) & 0xFF) / 255.0f, 1e-3f) << std::hex << tag;
    }

    // The mode derivation (out of the sprayer) puts the gradient's first colour on the brush.
    TGradientRamp& g = Colors().GradientApplied();
    ASSERT_GT(g.GetColorsNumber(), 0);
    BrushHead->BrushLoading->UpdateDepositColor(0xFF00FF00u, true); // something else: green
    const TVector4f green = BrushHead->BrushLoading->DepositColorRGBA();
    Brush().UpdateModeButtonStatus(false);
    const TVector4f after = BrushHead->BrushLoading->DepositColorRGBA();
    BrushHead->BrushLoading->UpdateDepositColor(g.GetColor(0), true);
    const TVector4f first = BrushHead->BrushLoading->DepositColorRGBA();
    EXPECT_FLOAT_EQ(after.r, first.r);
    EXPECT_FLOAT_EQ(after.g, first.g);
    EXPECT_FLOAT_EQ(after.b, first.b);
    if (g.GetColor(0) != 0xFF00FF00u) {
        EXPECT_FALSE(after.r == green.r && after.g == green.g && after.b == green.b);
    }
}

TEST_F(BrushColourHooks, TheSizeHintHoldsBackWithHintsOffAndWhilePresetsCycle) {
    struct TCase {
        bool hintsOff, cycling, shown;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    int size = 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hints off " << c.hintsOff << ", cycling " << c.cycling);
        Hint().DisabledSizeChangeHint = c.hintsOff;
        Hint().DisabledToolSwitchHint = c.hintsOff;
        Brush().Host.SetCyclingBrushProfile(c.cycling);
        Form->Logic().HUD->GLBrushLabel->SetText("");
        Brush().SetBrushSize(size++);
        EXPECT_EQ(!BrushLabel().empty(), c.shown) << BrushLabel();
    }
    Brush().Host.SetCyclingBrushProfile(false);
    Hint().DisabledSizeChangeHint = Hint().DisabledToolSwitchHint = false;
}

TEST_F(BrushColourHooks, WaterShowsNearTheBrushAsTheEasyLevelOrAPercentage) {
    ASSERT_TRUE(BrushHead);
    TBrushLoading& l = *BrushHead->BrushLoading;
    for (bool easy : {true, false}) {
        SCOPED_TRACE(easy ? "easy levels" : "percentages");
        l.SetEasyWetnessLevels(easy);
        Form->Logic().HUD->GLLoadingLabel->SetText("");
        // Today W changed the number and nothing showed near the brush.
        l.UserWetnessAddOneStep();
        const std::string text = LoadingLabel();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(Hint().UseEasyWetnessLevels, easy);
        if (easy)
            EXPECT_EQ(text, std::to_string(l.MasterWetness().FEasyLevel));
        else
            EXPECT_EQ(text, std::to_string(int(std::nearbyint(l.MasterWetness().FValue * 100))) + "%");
        l.UserWetnessMinusOneStep();
        EXPECT_NE(LoadingLabel(), text);
    }
    l.SetEasyWetnessLevels(true);
}

TEST_F(BrushColourHooks, TheSprayersAimReadsDispersion) {
    ASSERT_TRUE(Sprayer);
    auto& dispersion = Form->Logic().BrushVisuals->Host.SprayDispersion;
    ASSERT_TRUE(dispersion);
    float last = -1.0f;
    for (float d : {0.1f, 0.5f, 0.9f}) {
        Brush().Model()->SetFloat(TBrushCtl::FrameImageSlider_Sprayer_Dispersion, d);
        EXPECT_NEAR(dispersion(), Sprayer->GetDispersion(), 1e-6f);
        EXPECT_GT(dispersion(), last) << d;
        last = dispersion();
    }
}

TEST_F(BrushColourHooks, TurningTheViewTurnsTheTiltThumbnailThroughTheFlowGravity) {
    TViewControl& view = Form->Logic().View;
    for (float a : {30.0f, -45.0f, 0.0f}) {
        view.SetViewRotateAngle(a);
        EXPECT_NEAR(ThumbMoistureProxy.ViewRollAngle, Sim->FlowGravity.FViewAngle, 1e-4f) << a;
        EXPECT_NEAR(std::fabs(ThumbMoistureProxy.ViewRollAngle), std::fabs(a), 1e-3f) << a;
    }
}

TEST_F(BrushColourHooks, TheBrushDrawsAtItsLevelsOpacityAndAFadedBrushLeavesThePointer) {
    TMainWindow& w = Form->Logic();
    TBrushVisuals& v = *w.BrushVisuals;
    ASSERT_TRUE(w.CursorManager);
    // Today "Low" drew at half the opacity as every level: it draws at three quarters.
    for (int level : {2, 4}) {
        SCOPED_TRACE(level);
        Panel->SetUIBrushDetailLevel(level);
        const float expected = level == 2 ? 0.75f : v.UseBrushLayer() ? 1.0f : 0.5f;
        EXPECT_NEAR(v.GetGLBrushOpacity(), v.BrushOpacity() * expected, 1e-6f);
    }
    // Today a faded-out brush left no pointer at all.
    w.HUD->Fader.SetAlpha(0.0f);
    EXPECT_FALSE(v.BrushVisible());
    EXPECT_TRUE(w.CursorManager->ShowCursor());
    w.HUD->Fader.SetAlpha(1.0f);
    EXPECT_TRUE(v.BrushVisible());
    EXPECT_FALSE(w.CursorManager->ShowCursor());
}

TEST_F(BrushColourHooks, TheColorTagDropsTheProgramsPickerDownAndTheRingFollowsThePick) {
    // Today a plain button opened a standard colour dialog.
    auto* tag = Brush().findChild<TFrameColorButton*>("FrameColorButton_Brush_Tag_Color");
    ASSERT_NE(tag, nullptr);
    TGLLibMaterial* ring = Form->Logic().BrushVisuals->MLMisc.Find("HandleColorTag");
    ASSERT_NE(ring, nullptr);
    auto ringIs = [ring](TColor c) {
        return std::fabs(ring->FrontDiffuse.r - float(c & 0xFF) / 255.0f) < 1e-3f &&
               std::fabs(ring->FrontDiffuse.g - float((c >> 8) & 0xFF) / 255.0f) < 1e-3f &&
               std::fabs(ring->FrontDiffuse.b - float((c >> 16) & 0xFF) / 255.0f) < 1e-3f;
    };
    TSettingsModel& m = *Brush().Model();
    const TSettingId id = TBrushCtl::FrameColorButton_Brush_Tag_Color;
    m.SetColor(id, 0x204060);
    EXPECT_EQ(tag->SelectedColor(), 0x204060u); // the button shows the stored tag

    auto pick = [&] {
        tag->click();
        TFormPopUpColorPicker* p = TFormPopUpColorPicker::Shared(false);
        EXPECT_TRUE(p && QTest::qWaitForWindowExposed(p, 20000));
        if (!p) return p;
        TSLColorPicker* sq = p->HSLRingPicker()->SLPicker();
        const QPoint corner(sq->width() - 1, 0);
        QTest::mousePress(sq, Qt::LeftButton, {}, corner);
        QTest::mouseRelease(sq, Qt::LeftButton, {}, corner);
        return p;
    };
    TFormPopUpColorPicker* p = pick();
    ASSERT_TRUE(p);
    const TColor picked = p->SelectedColor();
    ASSERT_NE(picked, 0x204060u);
    EXPECT_TRUE(ringIs(picked)) << "the ring follows the pick before OK";
    QTest::mouseClick(p->ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(m.Color(id), picked);
    EXPECT_TRUE(ringIs(picked));

    // Esc puts the tag and the ring back.
    m.SetColor(id, 0x204060);
    p = pick();
    ASSERT_TRUE(p);
    QTest::keyClick(p, Qt::Key_Escape);
    EXPECT_EQ(m.Color(id), 0x204060u);
    EXPECT_TRUE(ringIs(0x204060));
}

TEST_F(BrushColourHooks, ABrushParameterChangeShowsTheBrushAtOnceInTheViewsCentre) {
    ASSERT_TRUE(BrushHead);
    TMainWindow& w = Form->Logic();
    ASSERT_TRUE(w.HUD && w.Pointer);
    glm::vec3& at = w.Scene.DCBrushPosAndViewAdjust->Position;
    glm::vec3 centre;
    ASSERT_TRUE(w.View.ScreenPosToTable(float(w.Viewer.Width() / 2), float(w.Viewer.Height() / 2), centre));
    const float shift = w.Pointer->Host.StylusShift ? w.Pointer->Host.StylusShift() : 0.0f;
    const glm::vec3 expected = centre + BrushHead->BaseFrame().e1 * (shift * BrushHead->AbsoluteLength());
    // A point on an icon of the bar, for the case that leaves the brush alone.
    TPoint2i onIcon{-1, -1};
    for (int y = 0; y < w.Viewer.Height() && onIcon.X < 0; y += 3)
        for (int x = 0; x < w.Viewer.Width(); x += 3)
            if (w.HUD->Icons.IsCursorOnAnyIcon(x, y)) {
                onIcon = {x, y};
                break;
            }
    ASSERT_GE(onIcon.X, 0);

    struct TCase {
        const char* what;
        std::function<void()> change;
        bool onIcon;
    } cases[] = {
        {"size", [&] { Brush().Model()->SetInt(TBrushCtl::FrameSlider_Brush_Size, 3); }, false},
        {"width", [&] { Brush().Model()->SetFloat(TBrushCtl::FrameSlider_BrushWidth, 0.3f); }, false},
        {"length", [&] { Brush().Model()->SetFloat(TBrushCtl::FrameSlider_BrushLength, 1.0f); }, false},
        {"display level", [&] { Panel->SetUIBrushDetailLevel(Panel->UIBrushDetailLevel() == 4 ? 5 : 4); },
         false},
        {"size, the pointer on an icon",
         [&] { Brush().Model()->SetInt(TBrushCtl::FrameSlider_Brush_Size, 5); }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer is on the panel's control; the brush faded out where it last was.
        w.PointerLeftCanvas();
        w.HUD->Fader.SetAlpha(0.0f);
        at.x = at.z = 40.0f;
        SceneCursor.Update(c.onIcon ? onIcon.X : -100, c.onIcon ? onIcon.Y : -100);
        c.change();
        if (c.onIcon) {
            EXPECT_EQ(at.x, 40.0f);
            EXPECT_TRUE(w.HUD->Fader.IsHidden());
        } else {
            EXPECT_NEAR(at.x, expected.x, 1e-3f);
            EXPECT_NEAR(at.z, expected.z, 1e-3f);
            EXPECT_EQ(w.HUD->Fader.Alpha(), 1.0f);
        }
    }
    SceneCursor.Update(-100, -100);
}

} // namespace
} // namespace lw
