// The colour panel's sliders page in the running window under Xvfb: hidden below beta level 1,
// shown from it; typing 3F201C into the hex entry puts the colour into the selected palette cell,
// and holding that cell loads it onto the brush through the frame loop. The palette is one preset
// of the hidden "Pans2" kind: after the panel's finalisation a new panel reads it back.
#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include "ColourPanelFixture.h"
#include "uColorPalette.h"
#include "uColorPreview.h"
#include "uCommon.h"
#include "uFormColors.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"
#include "uFrRGBSelector.h"
#include "uHSLRingPicker.h"
#include "uPaintSim.h"
#include "uProfileManager.h"
#include "uSCursor.h"

namespace lw {
namespace {

class SlidersPage : public TColourPanelFixture {
protected:
    SlidersPage() { OwnConfig = "lw-sliders"; }
};

TEST_F(SlidersPage, TypedHexReachesTheHeldCellAndThePaletteIsKept) {
    Panel->SetBetaFeature(0);
    QTabWidget* pages = Panel->PageControl();
    EXPECT_FALSE(pages->isTabVisible(4)) << "hidden below beta level 1";
    Panel->SetBetaFeature(1);
    ASSERT_TRUE(pages->isTabVisible(4));
    ASSERT_NE(Panel->PanSliderProfileManager(), nullptr);

    Form->findChild<QAction*>("Action_Show_PaintLoadPanel")->trigger();
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, 20000));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    TmbColorPalette* palette = Panel->SlidersPalette();
    EXPECT_EQ(palette->SelectedCell(), 0) << "cell 0 after the first show";
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(4).center());
    ASSERT_EQ(pages->currentIndex(), 4);
    QApplication::processEvents();

    // The hex entry: the selected cell follows, and so does the ring.
    QLineEdit* hex = Panel->RGBSelector()->EditColorInHTMLHex;
    hex->setFocus();
    hex->selectAll();
    QTest::keyClicks(hex, "3F201C");
    const TColor typed = RGBColor(0x3F, 0x20, 0x1C);
    EXPECT_EQ(Panel->RGBSelector()->SelectedColor(), typed);
    EXPECT_EQ(palette->GetColor(0), typed);
    EXPECT_EQ(Panel->HSLRingPicker()->SelectedColor() & 0xF0F0F0, typed & 0xF0F0F0);

    // Holding the cell for a second of frames loads it.
    const QPoint cell = palette->CellRect(0).center();
    QCursor::setPos(palette->mapToGlobal(cell));
    QApplication::processEvents();
    QTest::mousePress(palette, Qt::LeftButton, {}, cell);
    EXPECT_TRUE(Panel->PaletteSliderMouseDown());
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(Panel->ColorPreview()->Color(), typed);
    QTest::mouseRelease(palette, Qt::LeftButton, {}, cell);
    EXPECT_FALSE(Panel->PaletteSliderMouseDown());

    // A press beside the cells holds nothing.
    const QPoint empty(palette->width() - 2, palette->height() - 2);
    if (palette->CellAt(empty) < 0) {
        QTest::mousePress(palette, Qt::LeftButton, {}, empty);
        EXPECT_FALSE(Panel->PaletteSliderMouseDown());
        QTest::mouseRelease(palette, Qt::LeftButton, {}, empty);
    }

    // "Copy from HSL picker".
    Panel->HSLRingPicker()->SetSelectedColor(clLime);
    Panel->findChild<QAction*>("CopyfromHSLpicker1")->trigger();
    EXPECT_EQ(palette->GetColor(0), clLime);
    hex->selectAll();
    QTest::keyClicks(hex, "3F201C");

    // Kept: a new panel reads the palette back from Pans2.cfg.
    const int count = palette->Count();
    Panel->Finalize();
    SettingsForm.reset();
    EXPECT_TRUE(fs::exists(Config / "Config" / "Pans2.cfg"));
    MakePanel();
    EXPECT_EQ(Panel->SlidersPalette()->Count(), count);
    EXPECT_EQ(Panel->SlidersPalette()->GetColor(0), typed);
}

} // namespace
} // namespace lw
