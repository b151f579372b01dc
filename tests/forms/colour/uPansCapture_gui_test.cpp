// A captured colour on the real window: "-c RRGGBB" (the same road as pasted hex text and the capture
// device) raises the user level from Normal, shows the panel's pans, adds the colour as the first pan
// and dips the brush into it; the same colour again adds and dips nothing; channels out of range
// are clamped. Then a stroke painted from a held pan, with a screenshot of the pans page.
#include <QTabWidget>

#include "ColourPanelFixture.h"
#include "uArtworkOps.h"
#include "uBrushLoading.h"
#include "uColorPalette.h"
#include "uCommon.h"
#include "uFormColors.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"
#include "uPaintSim.h"
#include "uPanSets.h"
#include "uSCursor.h"

namespace lw {
namespace {

class PansCapture : public TColourPanelFixture {
protected:
    PansCapture() { OwnConfig = "lw-pans-capture"; }
};

TEST_F(PansCapture, ACapturedColourBecomesAPanAndADip) {
    SettingsForm->SetUserLevel(0);
    Panel->SetColorSourceUI(csHex);
    TmbColorPalette* pans = Panel->PansPalette();
    const int before = pans->Count();
    Form->ArtworkOps().InputHexColor("1E8C3C");
    const TColor green = RGBColor(0x1E, 0x8C, 0x3C);
    EXPECT_EQ(SettingsForm->UserLevel(), 1);
    EXPECT_EQ(Panel->ColorSourceUI(), csPans);
    EXPECT_TRUE(SettingsForm->MainTabInfo(mtColors)->isVisible());
    EXPECT_EQ(pans->Count(), std::min(before + 1, MaxPanCount));
    EXPECT_EQ(Panel->FirstColorSwatch(), green);
    EXPECT_EQ(VectorToColor(BrushHead->BrushLoading->LastDabColor()), green) << "dipped";

    // The same colour again: no pan, no dip.
    BrushHead->BrushLoading->UserSetSingleColor(clWhite);
    const TVector4f last = BrushHead->BrushLoading->LastDabColor();
    const int count = pans->Count();
    Form->ArtworkOps().InputHexColor("1E8C3C");
    EXPECT_EQ(pans->Count(), count);
    EXPECT_EQ(BrushHead->BrushLoading->LastDabColor(), last);

    // Out-of-range channels are clamped before they reach the panel.
    OnColorCapture(*Form, *SettingsForm, 300, -4, 128, 1);
    EXPECT_EQ(Panel->FirstColorSwatch(), RGBColor(255, 0, 128));
    EXPECT_EQ(SettingsForm->UserLevel(), 1) << "a higher level stays";
}

TEST_F(PansCapture, AHeldPanPaints) {
    TmbColorPalette* pans = Panel->PansPalette();
    pans->SetColors({"$002020C0", "clBlue"});
    Panel->PanSetChanged();
    pans->SetSelectedCell(0);
    ShowColorPanel(*Form, *SettingsForm);
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, 20000));
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    Panel->ShowPans();
    QApplication::processEvents();
    ASSERT_TRUE(pans->isVisible());
    const QPoint cell = pans->CellRect(0).center();
    QCursor::setPos(pans->mapToGlobal(cell));
    QTest::mousePress(pans, Qt::LeftButton, {}, cell);
    SceneCursor.SetPressure(1.0f);
    for (int i = 0; i < 30; ++i)
        Frame();
    QTest::mouseRelease(pans, Qt::LeftButton, {}, cell);
    EXPECT_EQ(VectorToColor(BrushHead->BrushLoading->LastDabColor()), RGBColor(0xC0, 0x20, 0x20));
    const TLayerTexels before = ReadLayer();
    Drag(QPoint(300, 300), QPoint(600, 360), 30);
    int changed = 0;
    ChangedRows(before, ReadLayer(), changed);
    EXPECT_GT(changed, 0) << "the stroke left paint";
    Shot("pans-stroke.png");
    host->grab().save(QString::fromStdString((Artifacts() / "pans-page.png").string()));
}

} // namespace
} // namespace lw
