#pragma once
// The control panel's tab strip: narrow overlapping tabs with a slanted outline, one per tool page.
// Each tab's data is its image index (the page it shows). Metrics are 96-DPI lengths times the DPI
// scale. A tab dragged off the strip raises OnTabDragDrop with tdDeleteDraggedTab in the options; the
// handler decides what happens to the tab (the strip itself never deletes one).
//
// Main thread only.
#include <QPolygonF>
#include <QTabBar>

#include <functional>

namespace lw {

enum TTabDropOption : int { tdNone = 0, tdDeleteDraggedTab = 1 };

class TChromeTabs : public QTabBar {
    Q_OBJECT
public:
    explicit TChromeTabs(QWidget* Parent = nullptr);

    // The metrics of the strip, 96-DPI lengths scaled by Scale and rounded.
    struct TMetrics {
        int DragStart = 10;
        int ContentOffsetLeft = 18, ContentOffsetRight = 16;
        int TopOffset = 2;
        int MinTabWidth = 45, MaxTabWidth = 45;
        int TabOverlap = 15;
        int ImageOffsetLeft = 13;
        int ScrollButtonSize = 15, ScrollButtonOffsetV = 10, ScrollButtonOffsetH = 1;
    };
    const TMetrics& Metrics() const { return FMetrics; }
    float Scale() const { return FScale; }
    // All metrics at this scale (the strip's own maximum width 45).
    void SetScaledMetrics(float Scale);
    void SetMaxTabWidth(int W);
    // The overlap rule: narrower than 275 with 6 visible tabs overlaps 20 with tabs of at least 30,
    // otherwise 15 and 45.
    void ChromeTabsResize();
    int VisibleTabCount() const;

    // The image index of a tab (-1 for none).
    int ImageIndex(int Tab) const;
    // The tab that shows this image index (-1 for none).
    int TabOfImageIndex(int ImageIndex) const;

    // The 12-point outline of a tab of width W and height H at the given scale.
    static QPolygonF ChromeTabsGetControlPolygons(int W, int H, float Scale);

    // Dropped away from the strip: screen position, the tab, a cancel flag and the drop options.
    std::function<void(int X, int Y, int Tab, bool& Cancelled, int& TabDropOptions)> OnTabDragDrop;
    std::function<void()> OnDblClick;
    std::function<void()> OnStripMouseMove;
    // True while a tab is being dragged.
    bool Dragging() const { return FDragTab >= 0 && FDragStarted; }

    QSize tabSizeHint(int Index) const override;
    QSize minimumTabSizeHint(int Index) const override;

protected:
    void paintEvent(QPaintEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;

private:
    int Scaled(int V) const;
    int TabWidth() const;
    TMetrics FMetrics;
    float FScale = 1.0f;
    int FDragTab = -1;
    bool FDragStarted = false;
    QPoint FPressPos;
};

} // namespace lw
