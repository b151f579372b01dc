/*
 * Lays out and paints overlapping tabs on top of QTabBar. SetScaledMetrics turns the base lengths
 * into FMetrics, ChromeTabsResize then picks the overlap and minimum width, and TabWidth derives
 * from these the width that both tabSizeHint and paintEvent use. QTabBar places the tabs one step
 * apart, while the painting makes each wider than its step. The mouse handlers keep a small drag
 * state from press to release and pass the events on to QTabBar.
 */
#include "uChromeTabs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "uTranslate.h"
#include "uWidgetGlyphs.h"

namespace lw {

TChromeTabs::TChromeTabs(QWidget* Parent) : QTabBar(Parent) {
    setObjectName("ChromeTabs");
    setAccessibleName(QString::fromUtf8(_("Tool tabs")));
    setExpanding(false);
    setDrawBase(false);
    setMovable(false);
    setTabsClosable(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setDocumentMode(true);
    setMouseTracking(true);
    SetScaledMetrics(1.0f);
}

int TChromeTabs::Scaled(int V) const {
    return static_cast<int>(std::lround(V * static_cast<double>(FScale)));
}

void TChromeTabs::SetScaledMetrics(float Scale) {
    // A scale of zero or less keeps the previous one; the metrics are still worked out again.
    if (Scale > 0) FScale = Scale;
    TMetrics m;
    m.DragStart = Scaled(10);
    m.ContentOffsetLeft = Scaled(18);
    m.ContentOffsetRight = Scaled(16);
    m.TopOffset = Scaled(2);
    m.MinTabWidth = m.MaxTabWidth = Scaled(45);
    // Carried over only until ChromeTabsResize below chooses the overlap for the current width.
    m.TabOverlap = FMetrics.TabOverlap;
    m.ImageOffsetLeft = Scaled(13);
    m.ScrollButtonSize = Scaled(15);
    m.ScrollButtonOffsetV = Scaled(10);
    m.ScrollButtonOffsetH = Scaled(1);
    FMetrics = m;
    setFixedHeight(Scaled(41));
    ChromeTabsResize();
}

// W is used as given, not scaled, and lasts until the next SetScaledMetrics. A value below the
// minimum width has no effect, because TabWidth lets the minimum win.
void TChromeTabs::SetMaxTabWidth(int W) {
    FMetrics.MaxTabWidth = W;
    updateGeometry();
    update();
}

int TChromeTabs::VisibleTabCount() const {
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i)) ++n;
    return n;
}

void TChromeTabs::ChromeTabsResize() {
    // The limit grows with the scale: at scale 2 it is 550 pixels. The rule depends on the visible
    // tabs too, and only a resize or a new scale applies it here, so call this after showing or
    // hiding tabs.
    if (width() < Scaled(275) && VisibleTabCount() == 6) {
        FMetrics.TabOverlap = Scaled(20);
        FMetrics.MinTabWidth = Scaled(30);
    } else {
        FMetrics.TabOverlap = Scaled(15);
        FMetrics.MinTabWidth = Scaled(45);
    }
    updateGeometry();
    update();
}

int TChromeTabs::TabWidth() const {
    // The tabs share the width, within the minimum and maximum.
    const int n = std::max(VisibleTabCount(), 1);
    // n tabs take n steps plus one overlap at the end. With 6 tabs, width 150 and overlap 20, the
    // step is 130 / 6 = 21 and the tab 41 wide, which uses 6 * 21 + 20 = 146 pixels.
    const int fit = (width() - FMetrics.TabOverlap) / n + FMetrics.TabOverlap;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(fit, FMetrics.MinTabWidth, std::max(FMetrics.MinTabWidth, FMetrics.MaxTabWidth));
}

QSize TChromeTabs::tabSizeHint(int) const {
    // Tabs are laid out one step apart; each draws over the next by the overlap.
    return {std::max(TabWidth() - FMetrics.TabOverlap, 1), height() - FMetrics.TopOffset};
}

QSize TChromeTabs::minimumTabSizeHint(int Index) const {
    return tabSizeHint(Index);
}

int TChromeTabs::ImageIndex(int Tab) const {
    // A tab without data gives an invalid QVariant, which toInt would turn into 0, a real image
    // index.
    const QVariant v = tabData(Tab);
    return v.isValid() ? v.toInt() : -1;
}

int TChromeTabs::TabOfImageIndex(int Image) const {
    for (int i = 0; i < count(); ++i)
        if (ImageIndex(i) == Image) return i;
    return -1;
}

// The points run from the bottom left over the top to the bottom right. For W = 45 at scale 1 the
// flat top spans x = 16 to 29, and the slanted sides take 16 pixels each.
QPolygonF TChromeTabs::ChromeTabsGetControlPolygons(int W, int H, float Scale) {
    auto s = [Scale](int v) { return std::round(v * static_cast<double>(Scale)); };
    const double w = W, h = H;
    return QPolygonF({QPointF(0, h), QPointF(s(4), h - s(3)), QPointF(s(12), s(3)), QPointF(s(13), s(2)),
                      QPointF(s(14), s(1)), QPointF(s(16), 0), QPointF(w - s(16), 0), QPointF(w - s(14), s(1)),
                      QPointF(w - s(13), s(2)), QPointF(w - s(12), s(3)), QPointF(w - s(4), h - s(3)),
                      QPointF(w, h)});
}

void TChromeTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = TabWidth();
    const int h = height() - FMetrics.TopOffset;
    const QPalette pal = palette();
    // Back to front: the inactive tabs from right to left, the active tab last.
    std::vector<int> order;
    for (int i = count() - 1; i >= 0; --i)
        if (isTabVisible(i) && i != currentIndex()) order.push_back(i);
    // The active tab goes last so that its whole outline stays on top of both neighbours.
    if (currentIndex() >= 0 && isTabVisible(currentIndex())) order.push_back(currentIndex());
    for (int i : order) {
        const QRect r = tabRect(i);
        const bool active = i == currentIndex();
        // The outline uses the full TabWidth, not the narrower tabRect, which is only one step
        // wide.
        QPolygonF poly = ChromeTabsGetControlPolygons(w, h, FScale);
        poly.translate(r.x(), FMetrics.TopOffset);
        p.setPen(QPen(pal.color(QPalette::Mid), 1));
        p.setBrush(active ? pal.color(QPalette::Window) : pal.color(QPalette::Button).darker(108));
        p.drawPolygon(poly);
        // The page's picture where the tab's image goes: the same in every language (the caption
        // is the tab's tool tip and accessible name).
        const QColor text = pal.color(active ? QPalette::WindowText : QPalette::ButtonText);
        const int side = std::min(Scaled(16), h - Scaled(4));
        const int image = ImageIndex(i);
        // The image index is an offset into a run of roles, so their order in the enum must match
        // the pages. An index outside the run leaves the tab without a picture.
        if (image >= 0 && image <= static_cast<int>(TGlyphRole::grTabDebug) - static_cast<int>(TGlyphRole::grTabPaperMaterial)) {
            const auto role = static_cast<TGlyphRole>(static_cast<int>(TGlyphRole::grTabPaperMaterial) + image);
            const QImage glyph = DrawGlyph(role, QSize(side, side), text, devicePixelRatioF());
            p.drawImage(QPoint(r.x() + FMetrics.ImageOffsetLeft, FMetrics.TopOffset + (h - side) / 2), glyph);
        }
    }
}

void TChromeTabs::resizeEvent(QResizeEvent* E) {
    QTabBar::resizeEvent(E);
    ChromeTabsResize();
}

void TChromeTabs::mousePressEvent(QMouseEvent* E) {
    FPressPos = E->pos();
    // Another button, or a press beside the tabs, stores -1, and no drag can start from it.
    FDragTab = E->button() == Qt::LeftButton ? tabAt(E->pos()) : -1;
    FDragStarted = false;
    QTabBar::mousePressEvent(E);
}

void TChromeTabs::mouseMoveEvent(QMouseEvent* E) {
    if (OnStripMouseMove) OnStripMouseMove();
    // The distance is the sum of both axes, so 6 across and 4 down reaches a DragStart of 10. Once
    // started, the drag stays on even if the mouse returns to the press point.
    if (FDragTab >= 0 && (E->buttons() & Qt::LeftButton) &&
        (E->pos() - FPressPos).manhattanLength() >= FMetrics.DragStart) {
        FDragStarted = true;
        setCursor(rect().contains(E->pos()) ? Qt::ArrowCursor : Qt::DragMoveCursor);
    }
    QTabBar::mouseMoveEvent(E);
}

void TChromeTabs::mouseReleaseEvent(QMouseEvent* E) {
    // The drag state is copied and cleared first, so Dragging() is already false when QTabBar and
    // the drop handler run.
    const int tab = FDragTab;
    const bool dragged = FDragStarted;
    FDragTab = -1;
    FDragStarted = false;
    unsetCursor();
    QTabBar::mouseReleaseEvent(E);
    // A release inside the strip is no drop. The index is checked again because the tabs may have
    // changed since the press.
    if (!dragged || tab < 0 || tab >= count() || rect().contains(E->pos())) return;
    // Dropped away from the strip: the handler decides; the tab stays unless it says otherwise.
    bool cancelled = false;
    int options = tdDeleteDraggedTab;
    const QPoint g = E->globalPosition().toPoint();
    if (OnTabDragDrop) OnTabDragDrop(g.x(), g.y(), tab, cancelled, options);
    if (!cancelled && (options & tdDeleteDraggedTab)) removeTab(tab);
}

void TChromeTabs::mouseDoubleClickEvent(QMouseEvent* E) {
    QTabBar::mouseDoubleClickEvent(E);
    if (OnDblClick) OnDblClick();
}

} // namespace lw
