#include "uSLHColorPicker.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QMouseEvent>

#include <algorithm>

#include "uColorPack.h"
#include "uHRingPicker.h"
#include "uQtTranslate.h"
#include "uSLColorPicker.h"
#include "uTrackBarPicker.h"

namespace lw {

namespace {

// What a screen reader finds on the square: a colour chooser whose value is the colour with its
// saturation and lightness, stepped lighter or darker by its actions.
class TSLHSquareAccessible : public QAccessibleWidget {
public:
    explicit TSLHSquareAccessible(TSLColorPicker* W) : QAccessibleWidget(W, QAccessible::ColorChooser) {}
    TSLColorPicker* Square() const { return static_cast<TSLColorPicker*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Tr("Saturation and lightness");
        if (t == QAccessible::Value) {
            const TColor c = Square()->SelectedColor();
            return QString("#%1, %2 %3, %4 %5")
                .arg(QString::fromStdString(ColorToHex(c)))
                .arg(Tr("Saturation"))
                .arg(Square()->Saturation())
                .arg(Tr("Value"))
                .arg(Square()->Luminance());
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return {increaseAction(), decreaseAction(), setFocusAction()};
    }
    void doAction(const QString& name) override {
        TSLColorPicker* s = Square();
        if (name == increaseAction())
            s->SetLuminance(std::min(255, s->Luminance() + 1));
        else if (name == decreaseAction())
            s->SetLuminance(std::max(0, s->Luminance() - 1));
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* SLHAccessibleFactory(const QString&, QObject* Object) {
    auto* s = qobject_cast<TSLColorPicker*>(Object);
    if (s && qobject_cast<TSLHColorPicker*>(s->parent())) return new TSLHSquareAccessible(s);
    return nullptr;
}

} // namespace

TSLHColorPicker::TSLHColorPicker(QWidget* Parent) : QWidget(Parent) {
    static const bool installed = (QAccessible::installFactory(SLHAccessibleFactory), true);
    (void)installed;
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
    Layout();
}

void TSLHColorPicker::Layout() {
    const int strip = kHueStripWidth;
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
