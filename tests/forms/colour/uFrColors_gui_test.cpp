// The colour panel over a brush head without the program around it: a held hexagon cell loads the
// brush with the scene cursor's pressure, a touch loads one step at once, pick-up blending off
// loads fully in one step; the towel and the water source step the brush's water; the pen's
// pressure reaches the scene cursor clamped; the stored values and the first-run notice; the host
// window's stored height and DPI change.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTabletEvent>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <limits>

#include "../../engine/brush/BrushTestHead.h"
#include "../ModalHelpers.h"
#include "../QtTestApp.h"
#include "uBrushLoading.h"
#include "uColorPreview.h"
#include "uConsole.h"
#include "uExPanel.h"
#include "uFormColors.h"
#include "uFrColors.h"
#include "uHexaColorPicker.h"
#include "uIniFile.h"
#include "uSCursor.h"
#include "uSettingsModel.h"
#include "uSettingsPersistence.h"
#include "uTranslate.h"
#include <QLabel>
#include <QProgressBar>

namespace lw {
namespace {

class FrColorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        saved = BrushHead;
        BrushHead = head.Head.get();
        // A loading that is not waiting for its delay, with the clock standing still.
        BrushHead->BrushLoading->Clock = [] { return 100.0; };
        Console = &console;
        SceneCursor = TSCursor{};
    }
    void TearDown() override {
        panel.reset();
        BrushHead = saved;
        Console = nullptr;
        SceneCursor = TSCursor{};
    }
    void Make(bool fileExisted = true) {
        panel = std::make_unique<TFrColors>();
        panel->Bind(&model, &mainIni, &casualIni);
        panel->SettingsFileExisted = fileExisted;
        panel->Host.ShowInformation = [this](const std::string& c, const std::string&) {
            notices.push_back(c);
        };
        ASSERT_TRUE(panel->Init(0, 1.0f));
        panel->resize(300, 600);
        panel->show();
        QApplication::processEvents();
    }
    TBrushLoading& Loading() { return *BrushHead->BrushLoading; }
    TColor32 BaseRoot() { return panel->GradientBase().GetColor(0); }
    // How far the base gradient's stops lie from red, summed.
    int DistanceFromRed() {
        int d = 0;
        for (int i = 0; i < panel->GradientBase().StopCount(); ++i) {
            const TColor32 c = panel->GradientBase().GetColor(i);
            d += 255 - int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
        }
        return d;
    }
    void Press(QPoint p, const QPointingDevice* device = QPointingDevice::primaryPointingDevice()) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), panel->HexaColorPicker()->mapToGlobal(QPointF(p)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, device);
        QApplication::sendEvent(panel->HexaColorPicker(), &e);
    }
    void Release(QPoint p) { QTest::mouseRelease(panel->HexaColorPicker(), Qt::LeftButton, {}, p); }
    QPoint Cell(int i) { return panel->HexaColorPicker()->ColorCombCenter(i); }
    bool ConsoleHas(const std::string& s) {
        for (const std::string& l : console.LineTexts())
            if (l.find(s) != std::string::npos) return true;
        return false;
    }

    test::HeadFixture head;
    TBrushHead* saved = nullptr;
    TConsole console;
    TSettingsModel model;
    TIniFile mainIni, casualIni;
    std::unique_ptr<TFrColors> panel;
    std::vector<std::string> notices;
};

TEST_F(FrColorsTest, InitBindsTheLoadingToThePanelsGradients) {
    Make();
    EXPECT_EQ(Loading().GradientEditorColorBase(), &panel->GradientBase());
    EXPECT_EQ(Loading().GradientEditorColor(), &panel->GradientApplied());
    EXPECT_TRUE(panel->PageControl()->isTabVisible(csEyeDropper));
    EXPECT_EQ(panel->PageControl()->count(), 5) << "the later pages keep their indices";
}

// The wheel over the source tabs steps through the shown tabs only: from the last shown one it
// stays, never reaching a hidden page (the Sliders page, the hexagon in the simple mode).
TEST_F(FrColorsTest, TheWheelOverTheSourceTabsSkipsHiddenPages) {
    Make();
    QTabWidget* pages = panel->PageControl();
    QTabBar* bar = pages->tabBar();
    const int sliders = pages->count() - 1; // the page after the pans
    ASSERT_FALSE(pages->isTabVisible(sliders));
    auto wheel = [&](int dy) {
        const QPoint at = bar->tabRect(bar->currentIndex()).center();
        QWheelEvent e(QPointF(at), QPointF(bar->mapToGlobal(at)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &e);
        return pages->currentIndex();
    };
    pages->setCurrentIndex(csPans);
    EXPECT_EQ(wheel(-120), csPans) << "the page after the pans is hidden";
    EXPECT_EQ(wheel(-120), csPans);
    EXPECT_EQ(wheel(120), csWheel);
    pages->setTabVisible(csHex, false);
    for (int i = 0; i < 4; ++i)
        wheel(120);
    EXPECT_EQ(pages->currentIndex(), csEyeDropper) << "the first shown page is the end";
    EXPECT_EQ(wheel(-120), csWheel);
}

// The shown widgets whose least width does not fit the scroll box's view, to name what pushes it.
std::string WiderThanTheView(QScrollArea* box) {
    std::string names;
    const int room = box->viewport()->width();
    for (QWidget* w : box->widget()->findChildren<QWidget*>())
        if (w->isVisibleTo(box) && w->minimumSizeHint().width() > room)
            names += " " + w->objectName().toStdString() + "(" + w->metaObject()->className() + " " +
                     std::to_string(w->minimumSizeHint().width()) + ")";
    return names;
}

// At the docked panel's width the page does not scroll sideways (the hidden sliders page is wider
// than the panel) and every shown source tab holds its whole caption, on two lines where one is too
// long; a wide panel keeps them on one line. Screenshot: build/artifacts/forms/colour-source-tabs.png.
TEST_F(FrColorsTest, TheNarrowPanelShowsWholeSourceCaptionsWithoutSidewaysScrolling) {
    Make();
    QTabWidget* pages = panel->PageControl();
    QTabBar* bar = pages->tabBar();
    for (const int width : {230, 520}) {
        SCOPED_TRACE(width);
        panel->resize(width, 700);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        // Each shown source page in turn: no sideways scrolling on any of them.
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            pages->setCurrentIndex(i);
            for (int k = 0; k < 5; ++k)
                QApplication::processEvents();
            EXPECT_EQ(panel->ScrollBox()->horizontalScrollBar()->maximum(), 0)
                << "page " << i << " scrolls sideways:" << WiderThanTheView(panel->ScrollBox());
        }
        pages->setCurrentIndex(csHex);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        int lines = 0;
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            const QString text = bar->tabText(i);
            EXPECT_EQ(QString(text).replace('\n', ' '), pages->widget(i)->accessibleName())
                << "caption changed";
            for (const QString& line : text.split('\n'))
                EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(line))
                    << line.toStdString();
            EXPECT_GE(bar->tabRect(i).height(), bar->fontMetrics().height() * int(text.count('\n') + 1));
            lines = std::max(lines, int(text.count('\n')) + 1);
        }
        EXPECT_EQ(lines, width < 300 ? 2 : 1);
        EXPECT_LE(bar->geometry().right(), pages->width());
        if (width < 300) panel->grab().save(test::ArtifactPath("colour-source-tabs.png"));
    }
    // German captions are longer and single words: still no sideways scrolling.
    ASSERT_TRUE(UseLanguage("de"));
    Make();
    panel->resize(230, 700);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const int sideways = panel->ScrollBox()->horizontalScrollBar()->maximum();
    // The last tab ("N\u00e4pfchen") keeps some room to the panel's edge.
    QTabBar* deBar = panel->PageControl()->tabBar();
    int last = -1;
    for (int i = 0; i < deBar->count(); ++i)
        if (deBar->isTabVisible(i)) last = i;
    ASSERT_GE(last, 0);
    QWidget* viewport = panel->ScrollBox()->viewport();
    const int edgeRoom = viewport->width() - 1 - deBar->mapTo(viewport, deBar->tabRect(last).topRight()).x();
    panel->grab().save(test::ArtifactPath("colour-source-tabs-de.png"));
    UseLanguage("en_US");
    EXPECT_EQ(sideways, 0) << "German: the page scrolls sideways";
    EXPECT_GE(edgeRoom, 4) << "German: the last source tab touches the panel's edge";
}

TEST_F(FrColorsTest, AHeldCellLoadsWithThePressureAndNothingAtPressureZero) {
    Make();
    const int before = DistanceFromRed();
    Press(Cell(17)); // red
    ASSERT_TRUE(panel->ColorPickerMouseDown());
    EXPECT_TRUE(SceneCursor.FLeftMouseButtonDown) << "the frame's press road lowers the brush";
    SceneCursor.SetPressure(0);
    panel->DabLoadingOnProgress(1.0 / 60);
    EXPECT_EQ(DistanceFromRed(), before) << "pressure 0 loads nothing";
    EXPECT_EQ(panel->ColorPreview()->Color(), clRed);
    SceneCursor.SetPressure(0.3f);
    panel->DabLoadingOnProgress(1.0 / 60);
    const int light = DistanceFromRed();
    EXPECT_LT(light, before);
    for (int i = 0; i < 30; ++i)
        panel->DabLoadingOnProgress(1.0 / 60);
    EXPECT_LT(DistanceFromRed(), light) << "a longer press loads deeper";
    Release(Cell(17));
    EXPECT_FALSE(panel->ColorPickerMouseDown());
    EXPECT_FALSE(SceneCursor.FLeftMouseButtonDown);
    EXPECT_EQ(SceneCursor.FPressure, 0.0f);
    // Released, nothing loads.
    const TColor32 after = BaseRoot();
    SceneCursor.SetPressure(0.8f);
    panel->DabLoadingOnProgress(1.0 / 60);
    EXPECT_EQ(BaseRoot(), after);
}

TEST_F(FrColorsTest, WithoutPickupBlendOneStepLoadsAsFullyAsThePressureAllows) {
    Make();
    panel->ColorPickupBlendItem()->trigger(); // unchecks
    EXPECT_FALSE(panel->ColorPickupBlendEnabled());
    EXPECT_FALSE(model.Bool(TColorsCtl::ColorPickupBlend1)) << "the menu item is the row";
    Press(Cell(17));
    SceneCursor.SetPressure(0.3f);
    panel->DabLoadingOnProgress(1000000.0);
    const TColor32 once = BaseRoot();
    panel->DabLoadingOnProgress(1000000.0);
    EXPECT_EQ(BaseRoot(), once) << "the first step already went as far as 0.3 goes";
    Release(Cell(17));
    model.SetBool(TColorsCtl::ColorPickupBlend1, true);
    EXPECT_TRUE(panel->ColorPickupBlendItem()->isChecked());
}

TEST_F(FrColorsTest, ATouchOnACellLoadsOneLongStepAtOnce) {
    Make();
    const TColor32 before = BaseRoot();
    static const QPointingDevice* touch = QTest::createTouchDevice();
    Press(Cell(17), touch);
    EXPECT_FLOAT_EQ(SceneCursor.FPressure, 0.55f);
    EXPECT_NE(BaseRoot(), before) << "loaded without a frame";
    Release(Cell(17));
}

TEST_F(FrColorsTest, APensPressureReachesTheCursorClamped) {
    Make();
    static QPointingDevice pen("pen", 4242, QInputDevice::DeviceType::Stylus,
                               QPointingDevice::PointerType::Pen,
                               QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    const QPointF at(Cell(17));
    for (const auto& [raw, want] : {std::pair{0.5, 0.5f}, std::pair{1.7, 1.0f}, std::pair{-0.2, 0.0f},
                                    std::pair{std::numeric_limits<double>::quiet_NaN(), 0.0f}}) {
        QTabletEvent e(QEvent::TabletMove, &pen, at, panel->HexaColorPicker()->mapToGlobal(at), raw, 0, 0, 0,
                       0, 0, Qt::NoModifier, Qt::NoButton, Qt::LeftButton);
        QApplication::sendEvent(panel->HexaColorPicker(), &e);
        EXPECT_FALSE(e.isAccepted()) << "the picker still gets the mouse events";
        EXPECT_FLOAT_EQ(SceneCursor.FPressure, want) << raw;
    }
}

TEST_F(FrColorsTest, TowelAndWaterSourceStepTheWater) {
    Make();
    TMasterWetness& m = Loading().MasterWetness();
    // Easy levels: a click is one level.
    Loading().SetEasyWetnessLevels(true);
    m.SetEasyLevel(7);
    panel->TowelDown();
    panel->TowelUp();
    EXPECT_EQ(m.FEasyLevel, 6);
    m.SetEasyLevel(7);
    panel->WaterSourceDown();
    panel->WaterSourceUp();
    EXPECT_EQ(m.FEasyLevel, 8);
    // A long hold on the water source goes further, the release keeps it.
    m.SetEasyLevel(7);
    panel->WaterSourceDown();
    SceneCursor.SetPressure(1);
    for (int i = 0; i < 60; ++i)
        panel->DabLoadingOnProgress(1.0 / 60);
    panel->WaterSourceUp();
    EXPECT_GT(m.FEasyLevel, 8);
    // Without easy levels a click is 0.01, and the ends hold.
    Loading().SetEasyWetnessLevels(false);
    m.SetWetness(0.01f);
    panel->TowelDown();
    panel->TowelUp();
    EXPECT_FLOAT_EQ(m.FValue, 0.01f);
    m.SetWetness(0.995f);
    panel->WaterSourceDown();
    panel->WaterSourceUp();
    EXPECT_FLOAT_EQ(m.FValue, 0.995f);
    m.SetWetness(0.5f);
    panel->WaterSourceDown();
    panel->WaterSourceUp();
    EXPECT_NEAR(m.FValue, 0.51f, 1e-6f);
    EXPECT_EQ(panel->WetnessLabel()->text(), "51");
    EXPECT_EQ(panel->DropPicture(), 4); // Round(51) div 16 + 1
}

TEST_F(FrColorsTest, TheNoticeOpensAfterTheFirstReleaseOnAFirstRunOnly) {
    Make(false);
    Press(Cell(3));
    QApplication::processEvents();
    EXPECT_TRUE(notices.empty()) << "nothing opens inside the press";
    Release(Cell(3));
    QApplication::processEvents();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Pressure-Sensitive Loading");
    Press(Cell(3));
    Release(Cell(3));
    QApplication::processEvents();
    EXPECT_EQ(notices.size(), 1u);
    // With a settings file from an earlier run it counts as shown.
    panel.reset();
    Make(true);
    EXPECT_TRUE(panel->ShownOncePressureSensitiveLoading());
}

TEST_F(FrColorsTest, StoredValuesRoundTripAndBadOnesKeepTheirDefaults) {
    Make();
    panel->PageControl()->setCurrentIndex(csHex);
    panel->ColorPickupBlendItem()->setChecked(false);
    panel->LoadingPanel()->SetRolledUp(true);
    panel->SaveStorages();
    EXPECT_EQ(casualIni.ReadString("FrColors", "ColorPickupBlend1.Checked", ""), "FALSE");
    EXPECT_TRUE(mainIni.ValueExists("FrColors", ScramblePropertyName("scExPanel_Loading.RollUpState")));
    // A fresh model restores them.
    panel.reset();
    model.ResetToDefaults(TSettingOwner::soColors);
    Make();
    EXPECT_FALSE(panel->ColorPickupBlendEnabled());
    EXPECT_TRUE(panel->LoadingPanel()->RolledUp());
    // Out of range and not a number: the defaults stay, the console names them.
    casualIni.WriteString("FrColors", "ColorSourceIndex", "77");
    casualIni.WriteString("FrColors", "ColorPickupBlend1.Checked", "maybe");
    mainIni.WriteString("FrColors", ScramblePropertyName("ScrollPos"), "NaN");
    panel.reset();
    model.ResetToDefaults(TSettingOwner::soColors);
    Make();
    EXPECT_EQ(model.Int(TColorsCtl::ColorSourceIndex), 0);
    EXPECT_TRUE(model.Bool(TColorsCtl::ColorPickupBlend1));
    EXPECT_EQ(model.Int(TColorsCtl::ScrollPos), 0);
    EXPECT_TRUE(ConsoleHas("ColorSourceIndex"));
    EXPECT_TRUE(ConsoleHas("ScrollPos"));
}

TEST_F(FrColorsTest, HostTakesAStoredHeightAboveFiftyAndRescalesThePanel) {
    TFormColors host(nullptr);
    auto* frame = new TFrColors;
    host.SetContentFrame(frame);
    host.WireColors(nullptr);
    const int current = host.height();
    host.RestoreClientHeight(40);
    EXPECT_EQ(host.ForceRestoredClientHeight(), current);
    host.RestoreClientHeight(400);
    EXPECT_EQ(host.ForceRestoredClientHeight(), 400);
    host.FormAfterMonitorDpiChanged(96, 144);
    EXPECT_FLOAT_EQ(frame->DPIScale(), 1.5f);
    EXPECT_FLOAT_EQ(frame->HexaColorPicker()->DPIScale(), 1.5f);
    EXPECT_EQ(frame->PressureIndicator()->height(), 4) << "Round(3 x 1.5), halves to even";
}

} // namespace
} // namespace lw
