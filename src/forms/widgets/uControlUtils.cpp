/*
 * Helper functions for widgets: finding parents, enabling, margins and centring, combo boxes and
 * sliders, docking, wheel scrolling and scaling of pictures. They keep no state of their own
 * between calls; what must be remembered sits on the widget, as a dynamic property or an event
 * filter it owns. Most of them use the widget they are given without a null check. The docking
 * functions share DockInto, and both picture scalers share Rescaled.
 */
#include "uControlUtils.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

#include "uTranslate.h"
#include "uTypes.h"
#include "uUtilsMath.h"

namespace lw {

namespace {
const char* const kMarginsProperty = "lwMargins";
const char* const kHintProperty = "lwUntranslatedHint";

QList<QWidget*> DirectChildren(const QWidget* W) {
    return W->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

// 32 at 144 DPI gives 48. The product is formed in double, so it cannot overflow an int.
int ScaleByDPI(int Value, int DPI) {
    return RoundHalfEven(double(Value) * DPI / 96.0);
}

double DeviceScale(const QWidget* W) {
    return W ? W->devicePixelRatioF() : 1.0;
}

TCategoryPanel::TCategoryPanel(const QString& Title, QWidget* Parent) : QWidget(Parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    FHeader = new QLabel(Title, this);
    FContent = new QWidget(this);
    l->addWidget(FHeader);
    l->addWidget(FContent, 1);
}

// Only the content is hidden; the header stays. The signal is sent after the change, and not at
// all when the state is already C.
void TCategoryPanel::SetCollapsed(bool C) {
    if (C == FCollapsed) return;
    FCollapsed = C;
    FContent->setVisible(!C);
    emit collapsedChanged(C);
}

// The search starts at the grandparent, so a window that is the direct parent is not the one
// returned. The result is null when no window lies further up.
QWidget* FindParentForm(const QWidget* Control) {
    QWidget* p = Control ? Control->parentWidget() : nullptr;
    p = p ? p->parentWidget() : nullptr;
    while (p && !p->isWindow())
        p = p->parentWidget();
    return p;
}

// Climbs one parent at a time, since a tab widget keeps its pages inside an inner stack and is not
// their direct parent. With nested tab widgets the nearest one wins.
QTabWidget* FindParentPageControl(const QWidget* Control) {
    for (QWidget* p = Control->parentWidget(); p; p = p->parentWidget())
        if (auto* t = qobject_cast<QTabWidget*>(p)) return t;
    return nullptr;
}

TCategoryPanel* FindParentCategoryPanel(const QWidget* Control) {
    for (QWidget* p = Control->parentWidget(); p; p = p->parentWidget())
        if (auto* c = qobject_cast<TCategoryPanel*>(p)) return c;
    return nullptr;
}

// Copies the control's own enabled setting to all its descendants, overwriting what each of them
// had.
void SyncChildrenEnabled(QWidget* Control) {
    // isEnabledTo(parent) is the control's own setting, whatever its ancestors are.
    const bool on = Control->isWindow() || !Control->parentWidget()
                        ? Control->isEnabled()
                        : Control->isEnabledTo(Control->parentWidget());
    for (QWidget* c : DirectChildren(Control)) {
        c->setEnabled(on);
        // The child has just received the value, so the next level reads it from there and hands
        // it on.
        if (!DirectChildren(c).isEmpty()) SyncChildrenEnabled(c);
    }
}

// Control keeps its own setting; only what lies below it changes.
void SetChildrenEnabled(QWidget* Control, bool Value) {
    for (QWidget* c : DirectChildren(Control)) {
        c->setEnabled(Value);
        if (!DirectChildren(c).isEmpty()) SyncChildrenEnabled(c);
    }
}

void SetControlMargins(QWidget* Control, const QMargins& M) {
    Control->setProperty(kMarginsProperty, QVariant::fromValue(M));
}

// Tells whether margins were ever set: margins of zero count as set, although ControlMargins gives
// the same zeros for a control without them.
bool AlignsWithMargins(const QWidget* Control) {
    return Control->property(kMarginsProperty).isValid();
}

QMargins ControlMargins(const QWidget* Control) {
    return AlignsWithMargins(Control) ? Control->property(kMarginsProperty).value<QMargins>() : QMargins();
}

// Both margins are added below the control: y 4, height 20 and margins 3 and 5 give 32.
int GetBottomWithMargins(const QWidget* Control) {
    const QMargins m = ControlMargins(Control);
    return Control->y() + Control->height() + m.top() + m.bottom();
}

int GetHeightWithMargins(const QWidget* Control) {
    const QMargins m = ControlMargins(Control);
    return Control->height() + m.top() + m.bottom();
}

// The height becomes fixed, so a layout around the panel can no longer stretch or shrink it.
void FitPanelHeightToControl(QWidget* Panel, const QWidget* Control) {
    const QMargins cm = Panel->contentsMargins();
    Panel->setFixedHeight(GetBottomWithMargins(Control) + cm.top() + cm.bottom());
}

void CenterPanelVertically(QWidget* Panel) {
    QWidget* parent = Panel->parentWidget();
    if (!parent) return;
    QMargins m = ControlMargins(Panel);
    // A panel 20 high in a parent 40 high gets (40 - 20) / 2 - 1 = 9. The other three margins stay
    // as they were.
    m.setTop((parent->contentsRect().height() - Panel->height()) / 2 - 1);
    SetControlMargins(Panel, m);
    // A layout would undo a direct move, so with one the panel is not moved here; the layout is
    // only marked for recalculation.
    if (!parent->layout())
        Panel->move(Panel->x(), parent->contentsRect().y() + m.top());
    else
        parent->layout()->invalidate();
}

// isVisible is also false when an ancestor is hidden, so a panel on a hidden page does not count
// as expanded.
bool IsPanelExpanded(const TCategoryPanel* Panel) {
    return Panel->isVisible() && !Panel->Collapsed();
}

void RealignAndRedraw(QWidget* Control) {
    // The pending layout is done at once, so that the immediate repaint shows the new positions.
    if (QLayout* l = Control->layout()) l->activate();
    Control->repaint();
}

void RefreshByHideShow(QWidget* Control) {
    const bool v = Control->isVisible();
    Control->setVisible(!v);
    Control->setVisible(v);
}

// Centres the control and, where it does not fit, shrinks it in proportion. With HorizontalOnly
// the top stays and the parent's height is ignored.
void CenterControlInParent(QWidget* Control, bool HorizontalOnly) {
    QWidget* parent = Control->parentWidget();
    if (!parent) return;
    // Taken before any resizing; a control without height counts as square, which avoids a
    // division by zero.
    const double aspect = Control->height() == 0 ? 1.0 : double(Control->width()) / Control->height();
    TCategoryPanel* panel = FindParentCategoryPanel(Control);
    const bool wasCollapsed = panel && panel->Collapsed();
    // A collapsed panel is opened for measuring and closed again at the end, so its
    // collapsedChanged handlers run twice.
    if (panel) panel->SetCollapsed(false);
    const int cw = parent->contentsRect().width(), ch = parent->contentsRect().height();
    if (cw != 0) {
        int left = (cw - Control->width()) / 2, top = Control->y();
        int w = Control->width(), h = Control->height();
        // Too wide: a control of 200 x 100 in a width of 100 becomes 96 wide and, at aspect 2, 48
        // high.
        if (left < 1) {
            left = 1;
            w = cw - 2 * left - 2;
            h = RoundHalfEven(w / aspect);
        }
        if (!HorizontalOnly) {
            top = ch == 0 ? 0 : (ch - h) / 2;
            // Too high even after that: in a height of 40 the same control becomes 36 high and 72
            // wide.
            if (top < 1) {
                top = 1;
                h = ch - 2 * top - 2;
                w = RoundHalfEven(h * aspect);
            }
        }
        Control->setGeometry(left, top, std::max(w, 0), std::max(h, 0));
    }
    if (panel) panel->SetCollapsed(wasCollapsed);
}

// X and Y are the centre in the parent's coordinates: a shape 10 wide at X = 50 gets its left edge
// at 45.
void CenterShapeAt(QWidget* Shape, double X, double Y) {
    Shape->move(RoundHalfEven(X - Shape->width() / 2.0), RoundHalfEven(Y - Shape->height() / 2.0));
}

namespace {
class TMouseMoveFilter : public QObject {
public:
    TMouseMoveFilter(QObject* Parent, TMouseMoveHandler H) : QObject(Parent), FHandler(std::move(H)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        // The position is relative to the watched widget, not to the owner of the filter, so the
        // handler also gets the widget.
        if (e->type() == QEvent::MouseMove && FHandler)
            FHandler(static_cast<QWidget*>(o), static_cast<QMouseEvent*>(e)->position().toPoint());
        return false;
    }

private:
    TMouseMoveHandler FHandler;
};
} // namespace

// Watches the category panels and tab pages that exist below Owner at the time of the call; later
// ones are not covered. Owner owns the filter. A second call adds another filter beside the first,
// and both handlers then run.
void SetPanelsHandler(QWidget* Owner, TMouseMoveHandler Handler) {
    auto* filter = new TMouseMoveFilter(Owner, std::move(Handler));
    QList<QWidget*> targets;
    for (auto* c : Owner->findChildren<TCategoryPanel*>())
        targets.push_back(c);
    for (auto* t : Owner->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            targets.push_back(t->widget(i));
    for (QWidget* w : targets) {
        // Without tracking, Qt sends mouse moves only while a button is held down.
        w->setMouseTracking(true);
        w->installEventFilter(filter);
    }
}

void CycleComboItem(QComboBox* Combo, bool Backward) {
    const int index = CycleIndex(Combo->currentIndex(), Combo->count() - 1, Backward);
    {
        QSignalBlocker block(Combo);
        Combo->setCurrentIndex(index);
    }
    // Sent by hand after the silent change, so the handlers run exactly once, even when the index
    // stays the same, as with a single item.
    emit Combo->currentIndexChanged(Combo->currentIndex());
}

// Texts are the untranslated captions in item order; surplus texts or items are left alone.
// Signals are blocked, so a change of language does not look like a choice by the user.
void TranslateComboItems(QComboBox* Combo, const std::vector<std::string>& Texts, const std::string& Hint) {
    QSignalBlocker block(Combo);
    const int selected = Combo->currentIndex();
    for (size_t i = 0; i < Texts.size() && int(i) < Combo->count(); ++i)
        Combo->setItemText(int(i), QString::fromStdString(_(Texts[i])));
    Combo->setCurrentIndex(selected);
    // The untranslated hint is kept in a property, because after the first call the tool tip holds
    // a translation that could not be looked up again. Without a given hint, the first call takes
    // the current tool tip as the source and later calls reuse it.
    if (!Hint.empty())
        Combo->setProperty(kHintProperty, QString::fromStdString(Hint));
    else if (!Combo->property(kHintProperty).isValid())
        Combo->setProperty(kHintProperty, Combo->toolTip());
    const std::string hint = Combo->property(kHintProperty).toString().toStdString();
    Combo->setToolTip(hint.empty() ? QString() : QString::fromStdString(_(hint)));
}

// The match is exact, including case, and the first of equal captions wins.
int IndexOfCaption(const QComboBox* Combo, const QString& Caption) {
    for (int i = 0; i < Combo->count(); ++i)
        if (Combo->itemText(i) == Caption) return i;
    return -1;
}

QString GetComboText(const QComboBox* Combo) {
    return Combo->currentIndex() < 0 ? QString() : Combo->itemText(Combo->currentIndex());
}

bool IsSwitchOn(const QAbstractButton* Switch) {
    return Switch->isChecked();
}

void SetSwitchOn(QAbstractButton* Switch, bool On) {
    Switch->setChecked(On);
}

// A maximum of 0 gives 0 instead of a division by zero. The minimum is not taken into account, so
// the fraction fits bars that start at 0.
float GetTrackBarFraction(const QAbstractSlider* Bar) {
    return Bar->maximum() == 0 ? 0.0f : float(Bar->value()) / float(Bar->maximum());
}

void SetTrackBarFraction(QAbstractSlider* Bar, double Fraction) {
    // The slider itself limits the value to its range, so a fraction above 1 ends at the maximum.
    Bar->setValue(RoundHalfEven(Fraction * Bar->maximum()));
}

// Unlike a slider, a progress bar ignores a value outside its range, so a fraction above 1 leaves
// the old value.
void SetProgressFraction(QProgressBar* Bar, double Fraction) {
    Bar->setValue(RoundHalfEven(Bar->maximum() * Fraction));
    RefreshProgressBar(Bar);
}

// setValue does nothing for an unchanged value, so the bar goes one down and back up to be drawn
// anew. This sends valueChanged on the way. At 0 there is no step down to take.
void RefreshProgressBar(QProgressBar* Bar) {
    const int v = Bar->value();
    if (v == 0) return;
    Bar->setValue(v - 1);
    Bar->setValue(v);
}

void SetCheckedAndClick(QAbstractButton* Box, bool Value) {
    Box->setChecked(Value);
    // setChecked never sends clicked, so it is sent here, even when the state did not change. The
    // state is read back because a button that is not checkable stays unchecked.
    emit Box->clicked(Box->isChecked());
}

// The text also remains as the control's tool tip, so hovering later shows it again.
void ShowControlHint(QWidget* Control, const QString& Text) {
    QToolTip::hideText();
    Control->setToolTip(Text);
    // The corner is a position in the parent; the tool tip wants a screen position.
    QPoint at(Control->x() + 1, Control->y() + 1);
    QPoint global = Control->parentWidget() ? Control->parentWidget()->mapToGlobal(at) : at;
    QToolTip::showText(global, Text, Control);
}

int GetVisibleTabCount(const QTabWidget* Pages) {
    int n = 0;
    for (int i = 0; i < Pages->count(); ++i)
        n += Pages->isTabVisible(i) ? 1 : 0;
    return n;
}

void HideTabsAndSelect(QTabWidget* Pages, int Index) {
    for (int i = 0; i < Pages->count(); ++i)
        Pages->setTabVisible(i, false);
    // Selected after the loop, since hiding the current tab can move the selection.
    Pages->setCurrentIndex(Index);
}

namespace {
QVBoxLayout* ColumnLayout(QWidget* Host) {
    if (auto* l = qobject_cast<QVBoxLayout*>(Host->layout())) return l;
    // A widget takes only one layout, so one of another kind has to go first. Its widgets remain
    // children of Host but are no longer arranged.
    delete Host->layout();
    auto* l = new QVBoxLayout(Host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

void ShowSheetTab(QWidget* Sheet) {
    if (QTabWidget* t = FindParentPageControl(Sheet)) {
        // The index is -1 when Sheet lies deeper inside a page instead of being one; then no tab
        // is shown.
        int i = t->indexOf(Sheet);
        if (i >= 0) t->setTabVisible(i, true);
    }
}

void DockInto(QWidget* W, QWidget* Host, bool Fill) {
    // The plain widget flag turns a former window into an embedded child. Reparenting also hides
    // the widget, which is why each caller sets its visibility afterwards.
    W->setParent(Host, Qt::Widget);
    QVBoxLayout* l = ColumnLayout(Host);
    if (Fill) {
        l->addWidget(W, 1);
        return;
    }
    // Top-aligned: stacked below the others, a trailing stretch keeps them at the top.
    int stretchAt = -1;
    for (int i = 0; i < l->count(); ++i)
        if (l->itemAt(i)->spacerItem()) stretchAt = i;
    if (stretchAt < 0) {
        l->addStretch(1);
        stretchAt = l->count() - 1;
    }
    // Inserting at the stretch pushes it down: A, stretch becomes A, B, stretch.
    l->insertWidget(stretchAt, W);
}
} // namespace

void DockFormToTab(QWidget* Form, QWidget* Sheet) {
    ShowSheetTab(Sheet);
    DockInto(Form, Sheet, true);
    Form->show();
}

void DockFormToPanel(QWidget* Form, QWidget* Panel) {
    DockInto(Form, Panel, false);
    Form->show();
}

void DockFrameToPanel(QWidget* Frame, QWidget* Panel) {
    DockInto(Frame, Panel, false);
    Frame->setVisible(true);
}

void DockFrameToTab(QWidget* Frame, QWidget* Sheet, bool ShowTab) {
    // Read before docking, because the reparenting hides the frame; this way a visible frame stays
    // visible and a hidden one stays hidden.
    const bool hidden = Frame->isHidden();
    if (ShowTab) ShowSheetTab(Sheet);
    DockInto(Frame, Sheet, true);
    Frame->setHidden(hidden);
}

// Turns a wheel event into single steps of one scroll bar, the horizontal one with Shift. Negative
// WheelLines means the system's setting. The result is the number of steps asked for, even if the
// bar was already at its end.
int ScrollBoxMouseWheel(QAbstractScrollArea* Box, bool Shift, int WheelDelta, int DPI, int WheelLines) {
    if (WheelLines < 0) WheelLines = QApplication::styleHints()->wheelScrollLines();
    // Higher DPI scrolls more steps: 3 lines at 192 DPI give 6.
    const int lines = RoundHalfEven(double(DPI) * WheelLines / 96.0);
    QScrollBar* bar = Shift ? Box->horizontalScrollBar() : Box->verticalScrollBar();
    // Only the sign of the delta counts, not its size; zero scrolls forward, like a negative
    // delta.
    const auto action =
        WheelDelta <= 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
    for (int i = 0; i < lines; ++i)
        bar->triggerAction(action);
    return lines;
}

void ScaleDirEditButton(QAbstractButton* Button, int DPI) {
    Button->setFixedWidth(RoundHalfEven(DPI / 96.0 * 32));
}

namespace {
// Old picture on a new transparent image: kept and centred, or stretched over it.
QImage Rescaled(const QImage& Old, int NewW, int NewH, bool Keep) {
    QImage out(NewW, NewH, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and a kept picture does not cover the border around it.
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (Keep)
        p.drawImage((NewW - Old.width()) / 2, (NewH - Old.height()) / 2, Old);
    else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, NewW, NewH), Old);
    }
    return out;
}
} // namespace

// Scale is relative to the list's present size, so repeated calls multiply: twice 1.5 makes 2.25.
void ScaleImageList(TImageList& List, double Scale, bool Stretch) {
    if (Scale == 1.0) return;
    const int w = RoundHalfEven(List.Width * Scale), h = RoundHalfEven(List.Height * Scale);
    // Small enlargements keep the pixels sharp: at 1.5 a picture of 16 sits unchanged in 24 with a
    // border of 4. At 2 it is stretched to 32.
    const bool keep = Scale <= 1.5 && !Stretch;
    for (QImage& img : List.Images) {
        // Pictures of another size are first brought to the list's size, so that all of them end
        // up equal.
        QImage old =
            img.width() == List.Width && img.height() == List.Height
                ? img
                : img.scaled(List.Width, List.Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        img = Rescaled(old.convertToFormat(QImage::Format_ARGB32), w, h, keep);
    }
    // Stored after the loop, which still needs the old size.
    List.Width = w;
    List.Height = h;
}

// Scales the icons of the buttons below Container, starting from their present icon size, so
// repeated calls multiply. The count covers the buttons directly in Container; those in nested
// containers are scaled without being counted.
int ScaleButtonGlyphs(QWidget* Container, double Scale, const QStringList& Skip) {
    int count = 0;
    for (QWidget* c : DirectChildren(Container)) {
        auto* button = qobject_cast<QAbstractButton*>(c);
        if (button && !button->icon().isNull()) {
            const QSize old = button->iconSize();
            QImage glyph = button->icon().pixmap(old).toImage().convertToFormat(QImage::Format_ARGB32);
            const int w = RoundHalfEven(old.width() * Scale), h = RoundHalfEven(old.height() * Scale);
            const QString name = button->objectName();
            const bool speed = qobject_cast<QToolButton*>(button) != nullptr;
            // Only a named tool button outside Skip keeps its pixels; other buttons are stretched
            // at any scale.
            const bool keep = speed && Scale <= 1.5 && !name.isEmpty() && !Skip.contains(name);
            button->setIcon(QIcon(QPixmap::fromImage(Rescaled(glyph, w, h, keep))));
            // The icon size has to follow the new picture, or the button would draw it at the old
            // size.
            button->setIconSize(QSize(w, h));
            ++count;
        } else if (!DirectChildren(c).isEmpty()) {
            ScaleButtonGlyphs(c, Scale, Skip);
        }
    }
    return count;
}

} // namespace lw
