/*
 * Joins a saturation and brightness square and a hue strip into one control that stores no colour
 * itself: reads go to the square, and the strip is kept at the square's hue. A change in either
 * part is passed on through OnChange. FSyncing is set while one part is written from the other, so
 * the handlers stay quiet and a move of the strip is reported once.
 */
#include "uSLHColorPicker.h"

#include <QCursor>
#include <QMouseEvent>

#include <algorithm>

#include "uColorPack.h"
#include "uHRingPicker.h"
#include "uQtTranslate.h"
#include "uSLColorPicker.h"
#include "uTrackBarPicker.h"

namespace lw {

TSLHColorPicker::TSLHColorPicker(QWidget* Parent) : QWidget(Parent) {
    FSL = new TSLColorPicker(this);
    FSL->setObjectName("SLHColorPicker_SL");
    FSL->setAccessibleName(Tr("Saturation and lightness"));
    FSL->SetHintFormat(Tr("S: %hslS L: %l\rHex: %hex"));
    FHue = new THColorPicker(this);
    FHue->setObjectName("SLHColorPicker_Hue");
    FHue->setAccessibleName(Tr("Hue"));
    FHue->SetLayout(TTrackBarLayout::lyVertical);
    FHue->SetSelectionIndicator(TSelIndicator::siRect);
    FHue->SetNewArrowStyle(true);
    FHue->SetHintFormat(Tr("Hue: %h"));
    FHue->setCursor(Qt::PointingHandCursor);
    FSL->OnChange = [this](QObject*) {
        if (!FSyncing && OnChange) OnChange(this);
    };
    FHue->OnChange = [this](QObject*) {
        if (FSyncing) return;
        FSyncing = true;
        // A report raised by the square here is swallowed by the flag; the one below stands for
        // both parts.
        FSL->SetHue(FHue->Hue());
        FSyncing = false;
        if (OnChange) OnChange(this);
    };
    FSL->OnMouseDown = [this](QObject*, QMouseEvent* E) {
        if (OnMouseDown) OnMouseDown(this, E);
    };
    FSL->OnMouseUp = [this](QObject*, QMouseEvent* E) {
        if (OnMouseUp) OnMouseUp(this, E);
    };
    resize(255, 255);
    // Qt holds back the resize event of a hidden widget until it is shown, so the parts are placed
    // here.
    Layout();
}

void TSLHColorPicker::Layout() {
    const int strip = kHueStripWidth;
    // At 255 pixels the square gets 235 and the strip starts at 235; from 20 down the square keeps
    // one column and the strip starts at 0.
    FSL->setGeometry(0, 0, std::max(1, width() - strip), height());
    FHue->setGeometry(std::max(0, width() - strip), 0, strip, height());
}

void TSLHColorPicker::resizeEvent(QResizeEvent*) {
    Layout();
}

TColor TSLHColorPicker::SelectedColor() const {
    return FSL->SelectedColor();
}

void TSLHColorPicker::SetSelectedColor(TColor C) {
    FSyncing = true;
    FSL->SetSelectedColor(C);
    FHue->SetHue(FSL->Hue());
    FSyncing = false;
}

int TSLHColorPicker::Hue() const {
    return FSL->Hue();
}

bool TSLHColorPicker::CursorOnSquare() const {
    return FSL->isVisible() && FSL->rect().contains(FSL->mapFromGlobal(QCursor::pos()));
}

TColor TSLHColorPicker::GetColorUnderCursor() const {
    if (!CursorOnSquare()) return clNone;
    const QPoint p = FSL->mapFromGlobal(QCursor::pos());
    return FSL->GetColorAtPoint(p.x(), p.y());
}

} // namespace lw
