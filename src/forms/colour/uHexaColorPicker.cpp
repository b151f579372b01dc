/*
 * Draws a honeycomb of colour cells, a row of greys and an intensity ramp, and turns mouse and key
 * input into a selected colour. Layout derives rectangles and cell size from FRadius, BuildCells
 * fills the two cell lists, and PaintPicture draws them into a buffer that paintEvent copies; a
 * change of geometry needs them in that order, with FCellsBuilt cleared before BuildCells. The
 * selection is one signed number, FCustomIndex: i + 1 for colour cell i, -(i + 1) for grey cell i,
 * 0 for none. SetSelectedColor finds the cell by its colour, repaints and raises OnChange.
 */
#include "uHexaColorPicker.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "uColorPack.h"
#include "uRGBRYBUtils.h"
#include "uTranslate.h"

namespace lw {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int RoundEven(double v) {
    return int(std::nearbyint(v));
}

struct TRGBf {
    float R, G, B;
};

// The six corner colours, sector by sector: magenta, red, yellow, green, cyan, blue.
constexpr TRGBf kCornerColors[6] = {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};

// The clamp comes before the narrowing to a byte, because the steps added up in BuildCells can
// drift slightly past 0 or 1 and would wrap round. 0.5 gives 127.5 and so 128.
TColor FloatColor(const TRGBf& c) {
    auto b = [](float v) { return uint8_t(std::clamp(RoundEven(255.0 * v), 0, 255)); };
    return RGBColor(b(c.R), b(c.G), b(c.B));
}

QColor ToQColor(TColor c) {
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

double Dist(QPoint a, QPoint b) {
    const double dx = a.x() - b.x(), dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

// What a screen reader finds: a colour chooser whose value is the selected colour and the
// intensity, with the intensity steps as its actions.
class THexaColorPickerAccessible : public QAccessibleWidget {
public:
    explicit THexaColorPickerAccessible(THexaColorPicker* W) : QAccessibleWidget(W, QAccessible::ColorChooser) {}
    THexaColorPicker* Picker() const { return static_cast<THexaColorPicker*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QString::fromUtf8(_("Color Picker"));
        if (t == QAccessible::Value) {
            const TColor c = Picker()->SelectedColor();
            const QString colour = c == clNone ? QString::fromUtf8(_("None"))
                                                : "#" + QString::fromStdString(ColorToHex(c));
            return QString("%1, %2: %3%").arg(colour, Picker()->IntensityText()).arg(Picker()->Intensity());
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        // SetIntensity limits the result to 0..100, so no check is needed at the ends.
        if (name == increaseAction())
            Picker()->SetIntensity(Picker()->Intensity() + Picker()->IntensityIncrement());
        else if (name == decreaseAction())
            Picker()->SetIntensity(Picker()->Intensity() - Picker()->IntensityIncrement());
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* HexaAccessibleFactory(const QString&, QObject* Object) {
    if (auto* w = qobject_cast<THexaColorPicker*>(Object)) return new THexaColorPickerAccessible(w);
    return nullptr;
}

} // namespace

THexaColorPicker::THexaColorPicker(QWidget* Parent) : QWidget(Parent) {
    static const bool installed = (QAccessible::installFactory(HexaAccessibleFactory), true);
    (void)installed;
    // Qt doesn't clear the background for this widget, so paintEvent has to cover its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button are needed to follow the colour under the pointer and to
    // switch the cursor shape.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(93, 85);
    resize(204, 206);
    FHintFormat = "RGB(%r, %g, %b)\rHex: #%hex";
    FIntensityText = QString::fromUtf8(_("Intensity"));
    // Corners of a hexagon standing on its tip, one unit high: i = 0 gives (0, 0.5), i = 1 gives
    // (0.433, 0.25). DrawHexagon scales them by the cell size.
    for (int i = 0; i < 6; ++i) {
        const double a = (90 - 60 * i) * kPi / 180;
        FCombCorners[i][0] = std::cos(a) / 2;
        FCombCorners[i][1] = std::sin(a) / 2;
    }
    FCombSize = RoundEven(double(FRadius) / (FLevels - 1)) - 1; // provisional, until the layout
    SetLevels(5);
    FIncrement = 1;
    FCenterIntensity = 1.0f;
    Layout();
}

int THexaColorPicker::S(float n) const {
    return RoundEven(double(FDPIScale) * n);
}

// ---- properties -------------------------------------------------------------------------------------

void THexaColorPicker::SetLevels(int L) {
    // The layout divides by Levels - 1 and the grey row needs 2 * Levels - 5 cells.
    FLevels = std::max(L, 3);
    FRowCombCount = 2 * FLevels - 5;
    // Layout sets the cell size that BuildCells uses, and BuildCells returns at once unless the
    // flag is cleared, so these steps keep this order. With 5 levels there are 5 greys between
    // white and black.
    Layout();
    FCellsBuilt = false;
    BuildCells();
    PaintPicture();
    update();
}

void THexaColorPicker::SetSliderWidth(int W) {
    if (W == FSliderWidth || !FSliderVisible) return;
    FSliderWidth = W;
    Layout();
    // The control is made to end just right of the ramp. Once the window has been created, the
    // resize event this causes runs Fit, which picks a new radius.
    resize(FSliderRect.x() + FSliderRect.width() + S(2), height());
    FCellsBuilt = false;
    BuildCells();
    PaintPicture();
    update();
}

void THexaColorPicker::SetSliderVisible(bool V) {
    if (V == FSliderVisible) return;
    FSliderVisible = V;
    Layout();
    FCellsBuilt = false;
    BuildCells();
    PaintPicture();
    update();
}

void THexaColorPicker::SetSliderMarker(TMarker M) {
    if (M == FMarker) return;
    FMarker = M;
    Layout();
    FCellsBuilt = false;
    BuildCells();
    PaintPicture();
    update();
}

void THexaColorPicker::SetNewArrowStyle(bool V) {
    if (V == FNewArrowStyle) return;
    FNewArrowStyle = V;
    Layout();
    FCellsBuilt = false;
    BuildCells();
    PaintPicture();
    update();
}

void THexaColorPicker::SetRYBMode(bool V) {
    if (V == FRYBMode) return;
    FRYBMode = V;
    // The cells keep their true colours and only Display converts them, so a repaint is enough and
    // the selection stays as it is.
    PaintPicture();
    update();
}

int THexaColorPicker::Intensity() const {
    return RoundEven(100.0 * FCenterIntensity);
}

void THexaColorPicker::SetIntensity(int Percent) {
    float x = float(Percent) / 100.0f;
    // Rounds to steps of 1 / FIntensityRoundOff, then to whole percents, then clamps. If the
    // round-off were 10, 37 would become 0.4 and so 40 percent.
    x = float(RoundEven(double(x) * FIntensityRoundOff)) / float(FIntensityRoundOff);
    FCenterIntensity = std::clamp(float(RoundEven(100.0 * double(x))) / 100.0f, 0.0f, 1.0f);
    FCellsBuilt = false;
    BuildCells();
    // The selection stays with its cell and takes that cell's new colour, not the old one. This
    // raises OnChange, so it comes before OnIntensityChange.
    WriteSelectionBack();
    if (OnIntensityChange) OnIntensityChange(this);
}

void THexaColorPicker::SetSelectedColor(TColor C) {
    // The colour is kept even when no cell has it; Search then leaves FCustomIndex at 0 and no
    // outline is drawn. OnChange is raised on each call, also for an unchanged colour.
    FCurrentColor = C;
    Search(C);
    PaintPicture();
    Changed();
    update();
}

void THexaColorPicker::Changed() {
    if (OnChange) OnChange(this);
}

// ---- geometry ----------------------------------------------------------------------------------------

void THexaColorPicker::CreateWnd() {
    // The body runs at the first show only. Until then resizeEvent leaves the layout alone, and
    // Fit(true) makes up for it here.
    if (FWindowCreated) return;
    FWindowCreated = true;
    SetSelectedColor(clBlack);
    Fit(true);
}

void THexaColorPicker::showEvent(QShowEvent* E) {
    CreateWnd();
    QWidget::showEvent(E);
}

void THexaColorPicker::resizeEvent(QResizeEvent* E) {
    if (FWindowCreated) Fit(false);
    QWidget::resizeEvent(E);
}

void THexaColorPicker::DoRealign() {
    Fit(false);
}

void THexaColorPicker::Fit(bool AtCreation) {
    // Below the minimum size the last layout is kept, instead of working with a tiny or negative
    // radius.
    if (width() < 93 || height() < 85) return;
    int a;
    if (FSliderVisible) {
        const int span = S(10) + FSliderWidth;
        // Half the width left beside the ramp, less 5 scaled pixels on calls after creation. At
        // scale 1 with a ramp 12 wide, 204 x 206 gives a = 91 at creation and 86 later; the height
        // gives c = 91, and the smaller of the two becomes the radius.
        a = RoundEven((width() - span) / 2.0) - (AtCreation ? 0 : S(5));
    } else {
        a = RoundEven(width() / 2.0 - S(5));
    }
    const int c = RoundEven((height() - S(6)) * 24.0 / 53.0);
    FRadius = std::min(a, c);
    Layout();
    FCellsBuilt = false;
    BuildCells();
    PaintPicture();
    update();
}

void THexaColorPicker::Layout() {
    // One pixel more than the exact cell height, so that neighbouring hexagons meet despite
    // rounding: radius 91 with 5 levels gives 22.75 + 1, rounded to 24. Needs at least 2 levels.
    FCombSize = RoundEven(double(FRadius) / (FLevels - 1) + 1);
    const int top = S(10) + (-FRadius / 8); // truncates towards zero
    const int w = 2 * FRadius - S(12);
    const int left = (width() - w) / 2 - S(12);
    // Rectangles as (left, top, right, bottom) with the right and bottom edges excluded.
    FColorCombRect = QRect(QPoint(left, top), QSize(w, 2 * FRadius));
    const int cBottom = top + 2 * FRadius;
    // The grey row starts 4 scaled pixels above the end of the honeycomb's rectangle. A point in
    // that strip lies in both, and the hit tests ask the grey row first.
    FBWCombRect = QRect(QPoint(left, cBottom - S(4)), QSize(w, 2 * FCombSize + S(4)));
    if (FSliderVisible) {
        const int e = RoundEven(0.75 * FColorCombRect.height());
        const int cy = top + (top + cBottom) / 2 + FCombSize / 8;
        const int l = left + w + S(16);
        // The extra S(10) beside the ramp is room for the marker and counts as ramp when pressed.
        // e / 2 * 2 makes the height even, so the rectangle reaches equally far above and below
        // cy.
        FSliderRect = QRect(QPoint(l, cy - e / 2), QSize(S(10) + FSliderWidth, e / 2 * 2));
    } else {
        // An empty rectangle contains no point, so mouseMoveEvent can test it without asking
        // whether the ramp is visible.
        FSliderRect = QRect(QPoint(-1, -1), QSize(0, 0));
    }
}

void THexaColorPicker::BuildCells() {
    if (FCellsBuilt) return;
    FCellsBuilt = true;
    const int levels = std::max(FLevels, 1);
    const TRGBf centre{FCenterIntensity, FCenterIntensity, FCenterIntensity};
    FColorCombs.clear();
    // The centre plus six sectors of 1 + 2 + .. + (levels - 1) cells: 5 levels give 6 * 10 + 1 =
    // 61.
    FColorCombs.reserve(size_t(levels * (levels - 1) / 2 * 6 + 1));
    FColorCombs.push_back({QPoint(0, 0), FloatColor(centre), 0});
    if (levels >= 2) {
        const double d = 2 * FRadius * std::cos(30 * kPi / 180);
        // Corner j lies at 60 * j degrees from the right. Since y grows downwards, the corners run
        // clockwise on the screen: magenta right, red lower right, yellow lower left and so on.
        auto dir = [d](int j) {
            const double a = 60 * j * kPi / 180;
            return std::pair<double, double>{d / 2 * std::cos(a), d / 2 * std::sin(a)};
        };
        for (int j = 0; j < 6; ++j) {
            const int j2 = (j + 1) % 6;
            const auto [dx1, dy1] = dir(j);
            const auto [dx2, dy2] = dir(j2);
            for (int k = 1; k < levels; ++k) {
                // f is the distance of ring k from the centre, up to 1, and blends position and
                // colour alike. The outermost ring has f = 1, so its colours don't depend on the
                // intensity; further in, the centre's grey counts for more.
                const double f = double(k) / (levels - 1);
                const double p1x = dx1 * f, p1y = dy1 * f, p2x = dx2 * f, p2y = dy2 * f;
                const float ff = float(f);
                TRGBf a1{centre.R + (kCornerColors[j].R - centre.R) * ff, centre.G + (kCornerColors[j].G - centre.G) * ff,
                         centre.B + (kCornerColors[j].B - centre.B) * ff};
                const TRGBf a2{centre.R + (kCornerColors[j2].R - centre.R) * ff,
                               centre.G + (kCornerColors[j2].G - centre.G) * ff,
                               centre.B + (kCornerColors[j2].B - centre.B) * ff};
                const double sx = (p2x - p1x) / k, sy = (p2y - p1y) / k;
                const TRGBf sc{(a2.R - a1.R) / float(k), (a2.G - a1.G) / float(k), (a2.B - a1.B) / float(k)};
                double px = p1x, py = p1y;
                // Walks the edge from corner j towards corner j2 and stops one short, since that
                // corner is the first cell of the next sector and would be stored twice. With 5
                // levels at full intensity, ring 2 has (255, 128, 128) at the red corner, and the
                // next cell towards yellow is (255, 191, 128).
                for (int i = 0; i < k; ++i) {
                    FColorCombs.push_back({QPoint(RoundEven(px), RoundEven(py)), FloatColor(a1), 0});
                    px += sx;
                    py += sy;
                    a1.R += sc.R;
                    a1.G += sc.G;
                    a1.B += sc.B;
                }
            }
        }
    }
    // The grey row: white, the greys, black.
    FBWCombs.clear();
    const int y = FCombSize / 2;
    FBWCombs.push_back({QPoint(FCombSize, y), clWhite, 0});
    // Centres of the greys between the two ends. For 5 greys and a cell size of 24, x0 is (1/6 +
    // 2) * 24 = 52 and step is 10, so they lie at 52, 72, 92, 112 and 132.
    const double x0 = (1.0 / (FRowCombCount + 1) + 2) * FCombSize;
    const int step = RoundEven(FCombSize * std::cos(30 * kPi / 180) / 2);
    for (int i = 1; i <= FRowCombCount; ++i) {
        // The division comes first and drops its remainder: with 5 greys 255 / 6 is 42, and the
        // row runs 210, 168, 126, 84, 42 between white and black.
        const auto g = uint8_t((FRowCombCount - i + 1) * (255 / (FRowCombCount + 1)));
        FBWCombs.push_back({QPoint(RoundEven(x0 + (i - 1) * step * 2), y), RGBColor(g, g, g), 0});
    }
    FBWCombs.push_back({QPoint(RoundEven(2.0 * FRadius - FCombSize), y), clBlack, 0});
    AssignTabIndices();
}

void THexaColorPicker::AssignTabIndices() {
    // Greys count down from 0 (white) to -(count - 1) (black); colour cells count from 1 in reading
    // order (rows top to bottom, each left to right).
    for (size_t i = 0; i < FBWCombs.size(); ++i)
        FBWCombs[i].TabIndex = -int(i);
    // Sorts indices and not the cells themselves, because FCustomIndex refers to the order in
    // which the cells were built.
    std::vector<size_t> order(FColorCombs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const QPoint pa = FColorCombs[a].Position, pb = FColorCombs[b].Position;
        // Cells of one row are rounded separately and may differ by a pixel in y, so such a
        // difference doesn't count as a new row. With 61 cells the centre gets number 31.
        if (std::abs(pa.y() - pb.y()) > 1) return pa.y() < pb.y();
        return pa.x() < pb.x();
    });
    for (size_t n = 0; n < order.size(); ++n)
        FColorCombs[order[n]].TabIndex = int(n) + 1;
}

const std::vector<TCombEntry>& THexaColorPicker::ColorCombs() {
    BuildCells();
    return FColorCombs;
}

const std::vector<TCombEntry>& THexaColorPicker::BWCombs() {
    BuildCells();
    return FBWCombs;
}

QPoint THexaColorPicker::ColorCombCenter(int i) {
    BuildCells();
    // Cell positions are stored relative to the middle of the honeycomb, which is added here. i
    // has to be a valid index into the list.
    return FColorCombRect.topLeft() + QPoint(FRadius, FRadius) + FColorCombs[size_t(i)].Position;
}

QPoint THexaColorPicker::BWCombCenter(int i) {
    BuildCells();
    return FBWCombRect.topLeft() + FBWCombs[size_t(i)].Position;
}

// ---- selection -------------------------------------------------------------------------------------

void THexaColorPicker::Search(TColor C) {
    const TColor rgb = ColorToRGB(C);
    BuildCells();
    // Matches true colours exactly, greys first. A colour found in both lists goes to the grey
    // row: at full intensity the centre cell is white too, yet white gives -1. FSelectedIndex is
    // -2 after a match and -1 without one.
    FCustomIndex = 0;
    FSelectedIndex = -1;
    for (size_t i = 0; i < FBWCombs.size(); ++i)
        if (FBWCombs[i].Color == rgb) {
            FCustomIndex = -int(i + 1);
            FSelectedIndex = -2;
            return;
        }
    for (size_t i = 0; i < FColorCombs.size(); ++i)
        if (FColorCombs[i].Color == rgb) {
            FCustomIndex = int(i + 1);
            FSelectedIndex = -2;
            return;
        }
}

void THexaColorPicker::WriteSelectionBack() {
    BuildCells();
    // The index is checked against the present lists, which may have become shorter since it was
    // set, as after a change to fewer levels. Without a selection, or if the cell is gone, the
    // colour becomes clNone.
    TColor c = clNone;
    if (FCustomIndex < 0 && size_t(-FCustomIndex - 1) < FBWCombs.size())
        c = FBWCombs[size_t(-FCustomIndex - 1)].Color;
    else if (FCustomIndex > 0 && size_t(FCustomIndex - 1) < FColorCombs.size())
        c = FColorCombs[size_t(FCustomIndex - 1)].Color;
    SetSelectedColor(c);
}

int THexaColorPicker::HitColorComb(QPoint P) {
    BuildCells();
    const QPoint o = FColorCombRect.topLeft() + QPoint(FRadius, FRadius);
    // The hit area is a circle around the cell's centre. Neighbouring circles overlap a little,
    // and there the first cell in build order wins.
    for (size_t i = 0; i < FColorCombs.size(); ++i)
        if (Dist(P, o + FColorCombs[i].Position) <= FCombSize / 2) return int(i);
    return -1;
}

int THexaColorPicker::HitBWComb(QPoint P) {
    BuildCells();
    for (size_t i = 0; i < FBWCombs.size(); ++i)
        if (Dist(P, FBWCombRect.topLeft() + FBWCombs[i].Position) <= FCombSize) return int(i);
    return -1;
}

TColor THexaColorPicker::GetColorAtPoint(int X, int Y) {
    const QPoint p(X, Y);
    if (FBWCombRect.contains(p)) {
        const int i = HitBWComb(p);
        return i < 0 ? clNone : FBWCombs[size_t(i)].Color;
    }
    if (FColorCombRect.contains(p)) {
        const int i = HitColorComb(p);
        return i < 0 ? clNone : FColorCombs[size_t(i)].Color;
    }
    return clNone;
}

QString THexaColorPicker::GetHexColorAtPoint(int X, int Y) {
    const TColor c = GetColorAtPoint(X, Y);
    return c == clNone ? QString() : QString::fromStdString(ColorToHex(c));
}

void THexaColorPicker::SelectCombIndex(int Index) {
    BuildCells();
    // Numbers up to 0 are greys, those above are colour cells; an unknown number changes nothing.
    // Returning right after SetSelectedColor matters, because an OnChange handler may rebuild the
    // list that is being walked.
    if (Index <= 0) {
        for (size_t i = 0; i < FBWCombs.size(); ++i)
            if (FBWCombs[i].TabIndex == Index) return SetSelectedColor(FBWCombs[i].Color);
        return;
    }
    for (const TCombEntry& e : FColorCombs)
        if (e.TabIndex == Index) return SetSelectedColor(e.Color);
}

int THexaColorPicker::GetSelectedCombIndex() const {
    if (FCustomIndex < 0 && size_t(-FCustomIndex - 1) < FBWCombs.size())
        return FBWCombs[size_t(-FCustomIndex - 1)].TabIndex;
    if (FCustomIndex > 0 && size_t(FCustomIndex - 1) < FColorCombs.size())
        return FColorCombs[size_t(FCustomIndex - 1)].TabIndex;
    // 0 is also the number of white, so without a selection the arrow keys start from white.
    return 0;
}

// ---- drawing -----------------------------------------------------------------------------------------

QColor THexaColorPicker::Display(TColor C) const {
    return ToQColor(FRYBMode ? ColorToRYB(ColorToRGB(C)) : C);
}

void THexaColorPicker::DrawHexagon(QPainter& P, QPoint Center, int Size) {
    QPoint pts[6];
    // Size is the full height: 24 puts the tips 12 above and below the centre and the sides 10 to
    // the left and right.
    for (int i = 0; i < 6; ++i)
        pts[i] = Center + QPoint(RoundEven(FCombCorners[i][0] * Size), RoundEven(FCombCorners[i][1] * Size));
    P.drawPolygon(pts, 6);
}

void THexaColorPicker::PaintPicture() {
    BuildCells();
    const int h = std::max(1, FColorCombRect.height() + FBWCombRect.height());
    const int w = std::max(1, width());
    if (FBuffer.width() != w || FBuffer.height() != h) FBuffer = QImage(w, h, QImage::Format_RGB32);
    FBuffer.fill(palette().color(QPalette::Button));
    QPainter p(&FBuffer);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The colour cells.
    const QPoint o = FColorCombRect.topLeft() + QPoint(FRadius, FRadius);
    for (const TCombEntry& e : FColorCombs) {
        const QColor c = Display(e.Color);
        p.setPen(QPen(c, 1));
        p.setBrush(c);
        DrawHexagon(p, o + e.Position, FCombSize);
    }
    // The selection outline inverts what lies under it.
    if (FCustomIndex > 0 && size_t(FCustomIndex - 1) < FColorCombs.size()) {
        // The outline is drawn after all colour cells, so that a neighbour can't paint over it.
        // XOR with white turns red under the line into cyan; restore brings back normal drawing
        // for the grey row.
        FSelectedCombIndex = FCustomIndex - 1;
        p.save();
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        DrawHexagon(p, o + FColorCombs[size_t(FCustomIndex - 1)].Position, FCombSize);
        p.restore();
    }
    // The grey row: filled in the display colour, outlined in the true grey.
    for (const TCombEntry& e : FBWCombs) {
        p.setPen(QPen(ToQColor(e.Color), 1));
        p.setBrush(Display(e.Color));
        DrawHexagon(p, FBWCombRect.topLeft() + e.Position, FCombSize);
    }
    if (FCustomIndex < 0 && size_t(-FCustomIndex - 1) < FBWCombs.size()) {
        // Grey cell i is noted as -i: black behind 5 greys has FCustomIndex -7 and gives -6.
        FSelectedCombIndex = FCustomIndex + 1;
        p.save();
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, S(2)));
        p.setBrush(Qt::NoBrush);
        DrawHexagon(p, FBWCombRect.topLeft() + FBWCombs[size_t(-FCustomIndex - 1)].Position, FCombSize);
        p.restore();
    }
    // The intensity ramp, white at the top, and its marker.
    if (FSliderVisible && FSliderRect.height() > 1) {
        const int rh = FSliderRect.height() - 1;
        const int l = FSliderRect.left(), t = FSliderRect.top();
        for (int i = 0; i <= rh; ++i) {
            const int g = RoundEven((rh - i) * 255.0 / rh);
            p.setPen(QColor(g, g, g));
            p.drawLine(l, t + i, l + FSliderWidth - 1, t + i);
        }
        const int x = l + FSliderWidth + S(1);
        // Full intensity puts the marker at the top line of the ramp, 0 at the last one.
        const int y = t + RoundEven(rh * (1.0 - FCenterIntensity));
        if (FMarker == smRect) {
            p.save();
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::NoBrush);
            // A QRect made from two points includes both, hence the - 1 at the right and bottom.
            p.drawRect(QRect(QPoint(x - FSliderWidth - S(3), y - S(3)), QPoint(x + S(3) - 1, y + S(3) - 1)));
            p.restore();
        } else if (FNewArrowStyle) {
            const QPoint pts[] = {{x, y},         {x + 4, y - 4}, {x + 6, y - 4}, {x + 7, y - 3},
                                  {x + 7, y + 3}, {x + 6, y + 4}, {x + 4, y + 4}};
            p.setPen(palette().color(QPalette::Dark));
            p.setBrush(palette().color(QPalette::Base));
            p.drawPolygon(pts, 7);
        } else {
            const QPoint pts[] = {{x, y}, {x + S(6), y - S(4)}, {x + S(6), y + S(4)}};
            p.setPen(Qt::black);
            p.setBrush(Qt::black);
            p.drawPolygon(pts, 3);
        }
    }
    p.end();
    AssignTabIndices();
}

void THexaColorPicker::paintEvent(QPaintEvent*) {
    if (FBuffer.isNull()) PaintPicture();
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.drawImage(0, 0, FBuffer);
}

// ---- pointer and keys ------------------------------------------------------------------------------

bool THexaColorPicker::PressHandling(QPoint P) {
    // 1: the ramp; a ramp drag keeps going when the pointer leaves it vertically.
    if (FSliderVisible) {
        // FSelectionMode keeps the area where a press began until the button is released, so a
        // drag can't start picking in another area. A ramp drag that leaves sideways does nothing
        // until the pointer is back in the ramp's columns.
        const bool inRamp = FSliderRect.contains(P) && FSelectionMode == smNone;
        const bool dragging = FSelectionMode == smRamp && P.x() >= FSliderRect.left() && P.x() <= FSliderRect.right();
        if (inRamp || dragging) {
            FSelectionMode = smRamp;
            // Above the ramp f is negative and below it greater than 1; the clamp turns these into
            // 100 and 0. In a ramp 136 high, 34 below the top gives f = 0.25 and so 75 percent.
            const double f = double(P.y() - FSliderRect.top()) / (FSliderRect.height());
            SetIntensity(std::clamp(RoundEven(100 * (1 - f)), 0, 100));
            return false;
        }
    }
    // 2: the grey row.
    if (FBWCombRect.contains(P) && (FSelectionMode == smNone || FSelectionMode == smBW)) {
        // Set even when no grey is hit, so a press in an empty part of the row also ties the drag
        // to the row and skips the honeycomb below.
        FSelectionMode = smBW;
        const int i = HitBWComb(P);
        if (i >= 0) {
            if (FCustomIndex > 0) update();
            // Moving about within the selected grey raises no further OnChange.
            if (FCustomIndex != -(i + 1)) {
                FCustomIndex = -(i + 1);
                SetSelectedColor(FBWCombs[size_t(i)].Color);
            }
            return true;
        }
    }
    // 3: the colour cells.
    if (FColorCombRect.contains(P) && (FSelectionMode == smNone || FSelectionMode == smColor)) {
        FSelectionMode = smColor;
        const int i = HitColorComb(P);
        if (i >= 0) {
            if (FCustomIndex < 0) update();
            if (FCustomIndex != i + 1) {
                FCustomIndex = i + 1;
                SetSelectedColor(FColorCombs[size_t(i)].Color);
            }
            return true;
        }
    }
    return false;
}

void THexaColorPicker::mousePressEvent(QMouseEvent* E) {
    if (E->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        FClickedOnComb = false;
        const QPoint p = E->position().toPoint();
        if (rect().contains(p)) FClickedOnComb = PressHandling(p);
    }
    if (OnMouseDown) OnMouseDown(this, E);
}

void THexaColorPicker::mouseMoveEvent(QMouseEvent* E) {
    // The handler runs before the fields below are updated, so during it FUnderCursor still holds
    // the colour of the previous move.
    if (OnMouseMove) OnMouseMove(this, E);
    const QPoint p = E->position().toPoint();
    mX = p.x();
    mY = p.y();
    // Mirrors the ramp tests in PressHandling, so the arrow cursor shows where a press or drag
    // moves the intensity.
    FMouseOnSlider = (FSliderRect.contains(p) && FSelectionMode == smNone) ||
                     (FSelectionMode == smRamp && p.x() >= FSliderRect.left() && p.x() <= FSliderRect.right());
    setCursor(FMouseOnSlider ? Qt::ArrowCursor : FCombCursor);
    if (FBWCombRect.contains(p)) {
        const int i = HitBWComb(p);
        FUnderCursor = i < 0 ? clNone : FBWCombs[size_t(i)].Color;
    } else if (FColorCombRect.contains(p)) {
        const int i = HitColorComb(p);
        FUnderCursor = i < 0 ? clNone : FColorCombs[size_t(i)].Color;
    } else {
        FUnderCursor = clNone;
    }
    if (E->buttons() & Qt::LeftButton) PressHandling(p);
}

void THexaColorPicker::mouseReleaseEvent(QMouseEvent* E) {
    if (E->button() == Qt::LeftButton) {
        // The mode is cleared before the selection is written back, so a handler called from there
        // finds no drag in progress. The old mode tells a cell pick from a ramp drag; after a pick
        // OnChange is raised once more.
        const TSelectionMode was = FSelectionMode;
        FSelectionMode = smNone;
        if (FSelectedIndex == -2 && FCustomIndex != 0 && (was == smColor || was == smBW)) WriteSelectionBack();
    }
    if (OnMouseUp) OnMouseUp(this, E);
    // Cleared after OnMouseUp, so the flag still holds during the handler.
    if (E->button() == Qt::LeftButton) FClickedOnComb = false;
}

void THexaColorPicker::StepIntensity(int Dir) {
    SetIntensity(std::clamp(Intensity() + Dir * FIncrement, 0, 100));
}

void THexaColorPicker::wheelEvent(QWheelEvent* E) {
    // Accepted even without a ramp, so that the wheel doesn't scroll a parent. One event is one
    // step, however far the wheel turned.
    E->accept();
    if (!FSliderVisible) return;
    StepIntensity(E->angleDelta().y() > 0 ? 1 : -1);
}

void THexaColorPicker::keyPressEvent(QKeyEvent* E) {
    const bool ctrl = E->modifiers() & Qt::ControlModifier;
    BuildCells();
    // Navigation order: greys white .. black, then the colour cells by number.
    const int greys = int(FBWCombs.size()), colours = int(FColorCombs.size());
    // Puts both lists on one line of positions: with 7 greys and 61 colour cells, white is 0,
    // black (-6) is 6, colour cell 1 is 7 and colour cell 61 is 67.
    auto toPos = [&](int n) { return n <= 0 ? -n : greys - 1 + n; };
    auto fromPos = [&](int pos) { return pos < greys ? -pos : pos - greys + 1; };
    const int count = greys + colours;
    switch (E->key()) {
    case Qt::Key_Left:
        // Adding count - 1 steps back without a negative remainder: left of white, (0 + 67) % 68 =
        // 67 is the last colour cell.
        if (ctrl)
            SetSelectedColor(clWhite);
        else
            SelectCombIndex(fromPos((toPos(GetSelectedCombIndex()) + count - 1) % count));
        break;
    case Qt::Key_Right:
        if (ctrl)
            SetSelectedColor(clBlack);
        else
            SelectCombIndex(fromPos((toPos(GetSelectedCombIndex()) + 1) % count));
        break;
    case Qt::Key_Up:
        if (FSliderVisible) ctrl ? SetIntensity(100) : StepIntensity(1);
        break;
    case Qt::Key_Down:
        if (FSliderVisible) ctrl ? SetIntensity(0) : StepIntensity(-1);
        break;
    default:
        // Returns before the accept below, so keys not handled here can travel on to the parent.
        QWidget::keyPressEvent(E);
        return;
    }
    E->accept();
}

bool THexaColorPicker::event(QEvent* E) {
    if (E->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(E);
        const QPoint p = h->pos();
        if (FSliderVisible && FSliderRect.contains(p)) {
            QToolTip::showText(mapToGlobal(QPoint(FSliderRect.right() + 1, p.y() - 8)),
                               QString("%1: %2%").arg(FIntensityText).arg(Intensity()), this, QRect(), 5000);
            return true;
        }
        TColor c = GetColorAtPoint(p.x(), p.y());
        // While the left button is held the hint shows the current colour, even when the pointer
        // is between cells.
        if (QGuiApplication::mouseButtons() & Qt::LeftButton) c = FCurrentColor;
        if (c != clNone) {
            QToolTip::showText(h->globalPos(), QString::fromStdString(FormatHintText(FHintFormat.toStdString(), c)),
                               this, QRect(), 5000);
            return true;
        }
    }
    return QWidget::event(E);
}

} // namespace lw
