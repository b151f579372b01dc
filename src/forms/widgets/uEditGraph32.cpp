/*
 * Draws and edits a curve given by a row of nodes whose coordinates are fractions of the widget, y
 * growing downwards. Mouse positions are turned into bitmap pixels, pick the nearest node and drag
 * the selected one; keys step through the nodes or move them, and the accessibility object sends
 * its actions through those same keys. Changes end in a repaint, which places the nodes in a
 * device-pixel image, smooths them into Bézier segments, flattens these, and draws fill, line,
 * caption and handles in that order before the image is copied to the widget. The nodes can also
 * be written to and read from a small text file. The node array and the selected and hot indices
 * are shared by all these paths, so changing the node count resets both indices.
 */
#include "uEditGraph32.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "uIniFileIO.h"
#include "uShownNumber.h"
#include "uTranslate.h"

namespace lw {

// ---- smooth drawing ----------------------------------------------------------------------------

namespace {

// The flatness limit of a cubic segment: its control polygon's length, summed as |dx| + |dy| of its
// three legs, in fixed point.
constexpr int64_t kFlattenTolerance = int64_t(8) * FixedOne;
// Far deeper than any segment inside 32-bit fixed point needs; a guard against a runaway split.
constexpr int kMaxSplitDepth = 40;

// Subtracts in double, so two distant 32-bit values cannot overflow. With k = 1/6, a = 30 and b =
// 0 the result is 5.
int32_t Offset(double k, int32_t a, int32_t b) {
    return static_cast<int32_t>(std::nearbyint(k * (static_cast<double>(a) - static_cast<double>(b))));
}

// The sums are taken in 64 bits because two large 32-bit coordinates could overflow. The division
// truncates towards zero: the middle of -3 and 0 is -1.
TFixedPoint Mid(const TFixedPoint& a, const TFixedPoint& b) {
    return {static_cast<int32_t>((int64_t(a.X) + b.X) / 2), static_cast<int32_t>((int64_t(a.Y) + b.Y) / 2)};
}

// City-block length, which is never shorter than the straight distance and needs no square root.
int64_t Leg(const TFixedPoint& a, const TFixedPoint& b) {
    return std::llabs(int64_t(b.X) - a.X) + std::llabs(int64_t(b.Y) - a.Y);
}

// Which side of the clip rectangle (0, 0)-(W, H) the point lies outside of: 1 right, 2 below, 3 left,
// 4 above, tested in that order; 0 inside (the border counts as inside).
int OutsideSide(const TFixedPoint& p, int32_t W, int32_t H) {
    // A corner point gets the first side that matches: one both right and below counts as right.
    // It therefore does not match a point that is just below, and such a pair is kept rather than
    // dropped.
    if (p.X > W) return 1;
    if (p.Y > H) return 2;
    if (p.X < 0) return 3;
    if (p.Y < 0) return 4;
    return 0;
}

// A cubic Bézier curve stays inside the hull of its control points, so when all of them lie beyond
// the same edge the curve cannot touch the image. An empty list gives false.
bool AllOutsideOneSide(const TFixedPoint* p, std::size_t n, int32_t W, int32_t H) {
    if (n == 0) return false;
    const int side = OutsideSide(p[0], W, H);
    if (side == 0) return false;
    for (std::size_t i = 1; i < n; ++i)
        if (OutsideSide(p[i], W, H) != side) return false;
    return true;
}

// Appends B, C and D but not A, which is already the last point in the buffer. Every accepted
// piece thus adds three points, and the on-curve points stay at indices 0, 3, 6 and so on;
// PolyPolylineFSSmooth relies on that spacing.
void FlattenSegment(const TFixedPoint& A, const TFixedPoint& B, const TFixedPoint& C, const TFixedPoint& D,
                    int32_t W, int32_t H, int Depth, TArrayOfFixedPoint& Buffer) {
    const TFixedPoint seg[4] = {A, B, C, D};
    // Splitting stops when both handles sit on their end points (a straight line), when the piece
    // is off one side of the image, when it is short enough, or at the depth limit.
    const bool flat = (A == B && C == D) || AllOutsideOneSide(seg, 4, W, H) ||
                      Leg(A, B) + Leg(B, C) + Leg(C, D) <= kFlattenTolerance || Depth >= kMaxSplitDepth;
    if (flat) {
        Buffer.push_back(B);
        Buffer.push_back(C);
        Buffer.push_back(D);
        return;
    }
    // De Casteljau's split at the middle: m lies on the curve and is shared by both halves. For
    // one coordinate with A = B = 0 and C = D = 8, ab = 0, bc = 4, cd = 8, abc = 2, bcd = 6 and m
    // = 4. The left half goes first to keep the points in curve order.
    const TFixedPoint ab = Mid(A, B), bc = Mid(B, C), cd = Mid(C, D);
    const TFixedPoint abc = Mid(ab, bc), bcd = Mid(bc, cd);
    const TFixedPoint m = Mid(abc, bcd);
    FlattenSegment(A, ab, abc, m, W, H, Depth + 1, Buffer);
    FlattenSegment(m, bcd, cd, D, W, H, Depth + 1, Buffer);
}

} // namespace

// Turns the points into a chain of cubic segments that passes through every one of them. The
// handles at a point run parallel to the line between its neighbours, each (1 - Smoothness) / 6 of
// its length: with Smoothness 0 and x values 0, 6, 12, the middle point's handles lie at 4 and 8.
// Smoothness 1 gives straight lines. Two points or fewer give an empty result.
TArrayOfFixedPoint SmoothControlPoints(const TArrayOfFixedPoint& P, float Smoothness, bool Closed) {
    const int n = static_cast<int>(P.size());
    if (n <= 2) return {};
    const double k = (1.0 - Smoothness) / 6.0;
    // A closed curve has one segment more, from the last point back to the first, which is why the
    // neighbour indices wrap with % n.
    const int segments = Closed ? n : n - 1;
    TArrayOfFixedPoint out;
    out.reserve(3 * segments + 1);
    for (int i = 0; i < segments; ++i) {
        const TFixedPoint& pi = P[i];
        const TFixedPoint& pn = P[(i + 1) % n];
        out.push_back(pi);
        // The first point of an open curve has no predecessor, so its handle stays on the point
        // itself; the last point is treated the same way below.
        TFixedPoint after = pi;
        if (Closed || i > 0) {
            const TFixedPoint& prev = P[(i - 1 + n) % n];
            after = {pi.X + Offset(k, pn.X, prev.X), pi.Y + Offset(k, pn.Y, prev.Y)};
        }
        TFixedPoint before = pn;
        if (Closed || i < n - 2) {
            const TFixedPoint& next = P[(i + 2) % n];
            before = {pn.X - Offset(k, next.X, pi.X), pn.Y - Offset(k, next.Y, pi.Y)};
        }
        out.push_back(after);
        out.push_back(before);
    }
    // Segments share their end points, so the chain needs this one closing point to reach 3 x
    // segments + 1, the length FlattenBezierSegments accepts.
    out.push_back(Closed ? P[0] : P[n - 1]);
    return out;
}

// Takes 3k + 1 control points with k at least 1 and returns an empty list for any other length.
// The clip size is in fixed point, like the points.
TArrayOfFixedPoint FlattenBezierSegments(const TArrayOfFixedPoint& Ctrl, int32_t ClipW, int32_t ClipH) {
    TArrayOfFixedPoint buffer;
    if (Ctrl.size() < 4 || Ctrl.size() % 3 != 1) return buffer;
    buffer.reserve(512);
    buffer.push_back(Ctrl[0]);
    for (std::size_t s = 0; s + 3 < Ctrl.size(); s += 3)
        FlattenSegment(Ctrl[s], Ctrl[s + 1], Ctrl[s + 2], Ctrl[s + 3], ClipW, ClipH, 0, buffer);
    return buffer;
}

void PolyPolylineFSSmooth(QImage& Bitmap, const TArrayOfArrayOfFixedPoint& Points, float Smoothness,
                          QRgb Color, bool Closed, TSmoothDrawMode Mode) {
    if (Bitmap.isNull()) return;
    const int32_t W = Bitmap.width() * FixedOne;
    const int32_t H = Bitmap.height() * FixedOne;
    std::vector<QPolygonF> polygons;
    for (const TArrayOfFixedPoint& P : Points) {
        const TArrayOfFixedPoint ctrl = SmoothControlPoints(P, Smoothness, Closed);
        if (ctrl.empty() || ctrl.size() % 3 != 1) continue;
        if (AllOutsideOneSide(ctrl.data(), ctrl.size(), W, H)) return;
        const TArrayOfFixedPoint buffer = FlattenBezierSegments(ctrl, W, H);
        QPolygonF poly;
        poly.reserve(static_cast<int>(buffer.size() / 3 + 1));
        // Takes just the on-curve points; the two between them are handles that would pull the
        // line off the curve.
        for (std::size_t i = 0; i < buffer.size(); i += 3)
            poly << QPointF(buffer[i].X / double(FixedOne), buffer[i].Y / double(FixedOne));
        polygons.push_back(std::move(poly));
    }
    if (polygons.empty()) return;
    QPainter p(&Bitmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // fromRgba keeps the alpha of the colour, which the plain QColor constructor for a QRgb drops.
    const QColor color = QColor::fromRgba(Color);
    if (Mode == TSmoothDrawMode::sdFill) {
        QPainterPath path;
        // All polygons go into one path, so under the odd-even rule an area covered by two of them
        // stays unfilled.
        path.setFillRule(Qt::OddEvenFill);
        for (const QPolygonF& poly : polygons) {
            path.addPolygon(poly);
            path.closeSubpath();
        }
        p.fillPath(path, color);
    } else {
        QPen pen(color, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(4);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const QPolygonF& poly : polygons)
            p.drawPolyline(poly);
    }
}

// ---- accessibility -----------------------------------------------------------------------------

namespace {

// What a screen reader finds: a slider with the caption as the name, the selected node as the value (its y, 0
// at the top, in steps of 0.01), and actions to pick the neighbouring node and move the selected one, which
// go through the editor's own keys.
class TEditGraph32Accessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TEditGraph32Accessible(TEditGraph32* W) : QAccessibleWidget(W, QAccessible::Slider) {}

    // The cast holds because EditGraphAccessibleFactory creates this object for a TEditGraph32
    // alone.
    TEditGraph32* Graph() const { return static_cast<TEditGraph32*>(widget()); }

    // The translated text is also the action's identifier: actionNames, keyBindingsForAction and
    // doAction compare against this same function, so they must keep using it.
    static QString SelectPreviousAction() { return QString::fromUtf8(_("Select previous node")); }
    static QString SelectNextAction() { return QString::fromUtf8(_("Select next node")); }

    QString text(QAccessible::Text t) const override {
        TEditGraph32* g = Graph();
        if (t == QAccessible::Name) {
            if (!g->accessibleName().isEmpty()) return g->accessibleName();
            return g->Caption().isEmpty() ? QString::fromUtf8(_("Curve editor")) : g->Caption();
        }
        if (t == QAccessible::Value) {
            const int i = g->SelectedNodeIndex;
            if (i < 0 || i >= g->NodeCount()) return QString::fromUtf8(_("No node selected"));
            const TCoord2D& c = g->Nodes[i].Coord;
            return QString::asprintf(_("Node %d of %d (%s, %s)"), i + 1, g->NodeCount(),
                                     qUtf8Printable(ShownNumber(c.X, 2)),
                                     qUtf8Printable(ShownNumber(c.Y, 2)));
        }
        return QAccessibleWidget::text(t);
    }

    // Assistive tools reach the value methods through this cast. The static_cast matters because
    // the value interface is a second base class, whose address differs from that of this object
    // and would be lost in a void pointer.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override {
        TEditGraph32* g = Graph();
        // Nothing selected yet: the node the first step picks.
        const int i = g->SelectedNodeIndex < 0 ? 0 : g->SelectedNodeIndex;
        // Without nodes the value is an invalid QVariant rather than a made-up number.
        return i >= 0 && i < g->NodeCount() ? QVariant(double(g->Nodes[i].Coord.Y)) : QVariant();
    }
    // Changes the height alone; X stays. Without a selected node the call does nothing, although
    // currentValue then reports the first node. NaN has to be refused first, as std::clamp would
    // let it through.
    void setCurrentValue(const QVariant& value) override {
        TEditGraph32* g = Graph();
        const int i = g->SelectedNodeIndex;
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (i < 0 || i >= g->NodeCount() || !ok || !std::isfinite(v)) return;
        g->Nodes[i].Coord.Y = static_cast<float>(std::clamp(v, 0.0, 1.0));
        g->update();
        if (g->OnNodeChange) g->OnNodeChange(g);
    }
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.01; }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        names << increaseAction() << decreaseAction() << SelectPreviousAction() << SelectNextAction();
        return names;
    }
    QString localizedActionDescription(const QString& name) const override {
        if (name == increaseAction()) return QString::fromUtf8(_("Move the selected node up"));
        if (name == decreaseAction()) return QString::fromUtf8(_("Move the selected node down"));
        return QAccessibleWidget::localizedActionDescription(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == increaseAction()) return {QStringLiteral("Up")};
        if (name == decreaseAction()) return {QStringLiteral("Down")};
        if (name == SelectPreviousAction()) return {QStringLiteral("Left")};
        if (name == SelectNextAction()) return {QStringLiteral("Right")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
    // Sending a key press keeps stepping, repainting, notification and the accessibility event in
    // one place, keyPressEvent. Names not known here go to the base class.
    void doAction(const QString& name) override {
        int key = 0;
        if (name == increaseAction())
            key = Qt::Key_Up;
        else if (name == decreaseAction())
            key = Qt::Key_Down;
        else if (name == SelectPreviousAction())
            key = Qt::Key_Left;
        else if (name == SelectNextAction())
            key = Qt::Key_Right;
        if (key == 0) return QAccessibleWidget::doAction(name);
        TEditGraph32* g = Graph();
        // Nothing selected yet: the first step picks the first node.
        if (g->SelectedNodeIndex < 0 && g->NodeCount() > 0) {
            g->SelectedNodeIndex = 0;
            g->update();
            return;
        }
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event may live on the stack; a posted event
        // could not.
        QApplication::sendEvent(g, &e);
    }
};

// A null result lets Qt try its other factories for objects of other classes.
QAccessibleInterface* EditGraphAccessibleFactory(const QString&, QObject* Object) {
    if (auto* g = qobject_cast<TEditGraph32*>(Object)) return new TEditGraph32Accessible(g);
    return nullptr;
}

// Every editor's constructor calls this; the flag keeps the factory from being registered again
// for each one.
void InstallAccessibleFactory() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(EditGraphAccessibleFactory);
}

// A one-pixel frame of the rectangle's border (right and bottom edges excluded), clipped.
void FrameRectS(QImage& B, int x1, int y1, int x2, int y2, QRgb c) {
    // Nodes near the border have frames that reach past the image, and QImage::setPixel must not
    // be given such positions.
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < B.width() && y < B.height()) B.setPixel(x, y, c);
    };
    if (x2 <= x1 || y2 <= y1) return;
    // x2 and y2 are exclusive: x1 = 2 and x2 = 6 draw columns 2 to 5.
    for (int x = x1; x < x2; ++x) {
        put(x, y1);
        put(x, y2 - 1);
    }
    for (int y = y1; y < y2; ++y) {
        put(x1, y);
        put(x2 - 1, y);
    }
}

// The number as "%g" with "." as the decimal point whatever the C locale says.
std::string FormatG(float v) {
    char buf[48];
    // "%g" keeps six significant digits, so a saved coordinate comes back rounded to that
    // precision.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    std::string s(buf);
    for (char& ch : s)
        if (ch == ',') ch = '.';
    return s;
}

} // namespace

// ---- the editor ----------------------------------------------------------------------------------

void TEditGraphNode::UpdateDisplayCoord(int HandleSize, int ClientWidth, int ClientHeight) {
    // Scaling by the size less the handle size leaves room at the right and bottom. With a width
    // of 206 and a handle size of 6, X = 0.5 gives 100 and X = 1 gives 200.
    DisplayCoord = QPoint(static_cast<int>(std::nearbyint(Coord.X * float(ClientWidth - HandleSize))),
                          static_cast<int>(std::nearbyint(Coord.Y * float(ClientHeight - HandleSize))));
}

TEditGraph32::TEditGraph32(QWidget* Owner) : QWidget(Owner) {
    InstallAccessibleFactory();
    setCursor(Qt::PointingHandCursor);
    // Moves must arrive with no button held too, since they are what keeps the hot node under the
    // pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole widget with an opaque image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetNodeCount(6);
    resize(200, 60);
}

TEditGraph32::~TEditGraph32() = default;

// Spreads the nodes evenly and clears the selection, without asking for a repaint. Six nodes get X
// = 0, 0.2 up to 1; the ramp gives Y = 1, 0.8 down to 0, which rises to the right on screen
// because 0 is the top.
void TEditGraph32::InitNodes(TNodeInitialization NodeInit) {
    SelectedNodeIndex = -1;
    const int n = static_cast<int>(Nodes.size());
    for (int i = 0; i < n; ++i) {
        // A single node would otherwise divide 0 by 0.
        const float t = n < 2 ? 1.0f : float(i) / float(n - 1);
        Nodes[i].Coord.X = t;
        Nodes[i].Coord.Y = NodeInit == niFlat ? 0.5f : 1.0f - t;
    }
}

// A new count discards the present curve and starts again from the ramp, while the same count
// leaves it alone. Nodes and FNodeCount must change together, as most loops here index the array
// by the count. A negative value becomes 0.
void TEditGraph32::SetNodeCount(int Value) {
    if (Value == FNodeCount) return;
    FNodeCount = std::max(Value, 0);
    Nodes.assign(FNodeCount, TEditGraphNode{});
    HotTrackNodeIndex = -1;
    InitNodes(niRamp);
    update();
}

void TEditGraph32::SetCurveColor(QRgb Value) {
    if (Value == FCurveColor) return;
    FCurveColor = Value;
    // repaint draws before returning, whereas update merely schedules a paint.
    repaint();
}
void TEditGraph32::SetFillcolor(QRgb Value) {
    if (Value == FFillColor) return;
    FFillColor = Value;
    update();
}
void TEditGraph32::SetNodeColor(QRgb Value) {
    if (Value == FNodeColor) return;
    FNodeColor = Value;
    update();
}
void TEditGraph32::SetFillUpper(bool Value) {
    if (Value == FFillUpper) return;
    FFillUpper = Value;
    update();
}
void TEditGraph32::SetShowCoordinates(bool Value) {
    FShowCoordinates = Value;
    repaint();
}

// dx and dy are bitmap pixels: 10 pixels in an image 200 wide move X by 0.05. Nothing happens
// without a selection or before the bitmap exists, and OnNodeChange is called even if the limits
// held the node in place.
void TEditGraph32::MoveNode(int i, int dx, int dy) {
    if (SelectedNodeIndex < 0 || i < 0 || i >= FNodeCount || FBitmap.isNull()) return;
    TCoord2D& c = Nodes[i].Coord;
    c.X = std::clamp(c.X + float(dx) / float(FBitmap.width()), 0.0f, 1.0f);
    // Keeps the nodes in order of X. With a separation of 0.02 and neighbours at 0.40 and 0.60, X
    // stays within 0.42 and 0.58. The right-hand limit is applied last and wins when the gap is
    // too narrow for both.
    if (i > 0) c.X = std::max(c.X, Nodes[i - 1].Coord.X + FNodeSperation);
    if (i < FNodeCount - 1) c.X = std::min(c.X, Nodes[i + 1].Coord.X - FNodeSperation);
    c.Y = std::clamp(c.Y + float(dy) / float(FBitmap.height()), 0.0f, 1.0f);
    update();
    if (OnNodeChange) OnNodeChange(this);
}

// Writes all X values on the first line and all Y values on the second, the order LoadDataFromFile
// expects. A failed write throws EEditGraphData.
void TEditGraph32::SaveDataToFile(const std::filesystem::path& aFilename) const {
    std::string xs, ys;
    for (const TEditGraphNode& n : Nodes) {
        if (!xs.empty()) xs += ' ';
        if (!ys.empty()) ys += ' ';
        xs += FormatG(n.Coord.X);
        ys += FormatG(n.Coord.Y);
    }
    std::string error;
    if (!WriteFileAtomically(aFilename, xs + "\n" + ys + "\n", &error))
        throw EEditGraphData(std::string(_("Cannot write the curve file")) + ": " + error);
}

// Reads into a temporary list and touches the nodes after every number has been accepted, so an
// exception leaves the curve as it was. The node count is not changed by the file.
void TEditGraph32::LoadDataFromFile(const std::filesystem::path& aFilename) {
    std::string error;
    const std::optional<std::string> bytes = ReadFileBytes(aFilename, &error);
    if (!bytes) throw EEditGraphData(std::string(_("Cannot read the curve file")) + ": " + error);
    const std::string& text = *bytes;
    const std::size_t wanted = 2 * static_cast<std::size_t>(FNodeCount);
    std::vector<float> values;
    values.reserve(wanted);
    std::size_t pos = 0;
    // Stops once it has enough numbers, 12 for six nodes, so whatever follows them in the file is
    // not examined. Line breaks are plain white space: X and Y are told apart by count, not by
    // line.
    while (values.size() < wanted) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' ||
                                     text[pos] == '\n' || text[pos] == '\f' || text[pos] == '\v'))
            ++pos;
        if (pos >= text.size()) break;
        std::size_t end = pos;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        std::string token = text.substr(pos, end - pos);
        // Accepts a decimal comma, so "0,5" reads as 0.5; a comma can therefore not separate two
        // numbers.
        for (char& ch : token)
            if (ch == ',') ch = '.';
        const char* first = token.data();
        // std::from_chars does not accept a leading plus sign.
        if (!token.empty() && token[0] == '+') ++first;
        float v = 0;
        const auto [ptr, ec] = std::from_chars(first, token.data() + token.size(), v);
        // The whole token must be used up, which rejects "0.5x", and the finite test is needed
        // because from_chars accepts "inf" and "nan". The message quotes at most 40 bytes of the
        // original text.
        if (ec != std::errc() || ptr != token.data() + token.size() || !std::isfinite(v))
            throw EEditGraphData(std::string(_("The curve file holds a value that is not a number")) +
                                 ": \"" + text.substr(pos, std::min<std::size_t>(end - pos, 40)) + "\"");
        values.push_back(v);
        pos = end;
    }
    if (values.size() < wanted) {
        char buf[160];
        std::snprintf(buf, sizeof buf, _("The curve file holds %zu numbers; %zu are needed"), values.size(),
                      wanted);
        throw EEditGraphData(buf);
    }
    // With six nodes, node 2 takes values[2] as X and values[8] as Y.
    for (int i = 0; i < FNodeCount; ++i) {
        Nodes[i].Coord.X = values[i];
        Nodes[i].Coord.Y = values[FNodeCount + i];
    }
    update();
}

// Rounds down to the device pixel that contains the point: at a ratio of 1.5, x = 11 becomes 16.
QPoint TEditGraph32::ToBitmap(QPointF P) const {
    const qreal r = devicePixelRatioF();
    return QPoint(static_cast<int>(std::floor(P.x() * r)), static_cast<int>(std::floor(P.y() * r)));
}

// Keeps the image at the widget's size in device pixels, at least 1 x 1 so that it is never null
// and MoveNode can divide by its size. Painting calls it as well, because the pixel ratio can
// change without a resize.
void TEditGraph32::ResizeBitmap() {
    const qreal r = devicePixelRatioF();
    const QSize s(std::max(1, int(std::lround(width() * r))), std::max(1, int(std::lround(height() * r))));
    if (FBitmap.size() == s) return;
    FBitmap = QImage(s, QImage::Format_ARGB32);
    FBitmap.fill(0xFF000000);
}

void TEditGraph32::resizeEvent(QResizeEvent* E) {
    ResizeBitmap();
    QWidget::resizeEvent(E);
}

void TEditGraph32::PaintBitmap() {
    ResizeBitmap();
    const int W = FBitmap.width(), H = FBitmap.height();
    for (TEditGraphNode& n : Nodes)
        n.UpdateDisplayCoord(HandleSize, W, H);

    FFinalCaption = FCaption;
    if (FShowCoordinates && SelectedNodeIndex >= 0 && SelectedNodeIndex < FNodeCount) {
        const TCoord2D& c = Nodes[SelectedNodeIndex].Coord;
        FFinalCaption += QString::asprintf(" | Node (%.2f, %.2f)", c.X, c.Y);
    }

    FDPIScale = static_cast<float>(devicePixelRatioF());
    // Half the side of a node's square in device pixels, halves going to even: a handle size of 6
    // at scale 1.5 gives 4.5, hence 4.
    const int h = static_cast<int>(std::nearbyint(FDPIScale * float(HandleSize) / 2.0f));

    FBitmap.fill(0xFF000000);
    fPolygon.clear();
    TArrayOfFixedPoint poly;
    // Leads the outline along the top and left edges before the nodes follow, so the filled area
    // lies above the curve. A point given twice makes a corner, since the handles on either side
    // of it then depend on that side's neighbour alone.
    if (FFillUpper)
        poly = {FixedPoint(W - 1, 0), FixedPoint(W - 1, 0), FixedPoint(0, 0), FixedPoint(0, H - 1),
                FixedPoint(0, H - 1)};
    for (const TEditGraphNode& n : Nodes)
        poly.push_back(FixedPoint(n.DisplayCoord.x(), n.DisplayCoord.y()));
    if (FFillUpper) poly.push_back(FixedPoint(W, 0));
    fPolygon.push_back(std::move(poly));

    // The fill comes first, or it would cover the curve line.
    if (FFillUpper) PolyPolylineFSSmooth(FBitmap, fPolygon, 0, FFillColor, false, TSmoothDrawMode::sdFill);
    PolyPolylineFSSmooth(FBitmap, fPolygon, 0, FCurveColor, false, TSmoothDrawMode::sdLine);

    if (!FFinalCaption.isEmpty()) {
        QPainter p(&FBitmap);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        // The image is painted in device pixels, so the font has to be enlarged by hand.
        // pointSizeF is -1 for a font set in pixels, which is what the second branch handles.
        QFont f = font();
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * FDPIScale);
        else
            f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * FDPIScale))));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, W, H), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FFinalCaption);
    }

    const int gap = static_cast<int>(std::nearbyint(2.0f * FDPIScale));
    for (int i = 0; i < FNodeCount; ++i) {
        const QPoint c = Nodes[i].DisplayCoord;
        const int x1 = c.x() - h, y1 = c.y() - h, x2 = c.x() + h, y2 = c.y() + h;
        {
            // The surrounding block ends this painter before FrameRectS writes pixels straight
            // into the same image.
            QPainter p(&FBitmap);
            p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), QColor(Qt::white));
        }
        FrameRectS(FBitmap, x1, y1, x2, y2, i == HotTrackNodeIndex ? 0xFFFFFFFF : 0xFF3F3F3F);
        if (i == SelectedNodeIndex) FrameRectS(FBitmap, x1 - gap, y1 - gap, x2 + gap, y2 + gap, 0xFFFFFFFF);
    }
}

void TEditGraph32::paintEvent(QPaintEvent*) {
    PaintBitmap();
    // The ratio is set on a copy: FBitmap must keep a ratio of 1, as PaintBitmap draws on it in
    // device pixels.
    QImage shown = FBitmap;
    shown.setDevicePixelRatio(devicePixelRatioF());
    QPainter p(this);
    p.drawImage(QPointF(0, 0), shown);
}

// Picks the node nearest in x; height and distance do not count, so a pointer far above a node
// still finds it. Of two equally near nodes the left one in the array wins: nodes at 40 and 80
// with the pointer at 60 give the first.
void TEditGraph32::UpdateHotNode(QPoint P) {
    for (TEditGraphNode& n : Nodes)
        n.UpdateDisplayCoord(HandleSize, FBitmap.width(), FBitmap.height());
    int best = -1, bestDist = 0;
    for (int i = 0; i < FNodeCount; ++i) {
        const int d = std::abs(Nodes[i].DisplayCoord.x() - P.x());
        if (best < 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    // Near a fixed end node nothing becomes hot, rather than the next inner node, so a press there
    // clears the selection.
    if (FEndPointFixed && (best == 0 || best == FNodeCount - 1)) best = -1;
    HotTrackNodeIndex = best;
}

// While dragging, the hot node is left alone and the selected node moves by the distance since the
// last event, as MouseDownPos is advanced on every move. OnMouseMove receives logical widget
// coordinates, not bitmap pixels.
void TEditGraph32::mouseMoveEvent(QMouseEvent* E) {
    const QPoint P = ToBitmap(E->position());
    if (!FDragNode || !MouseIsDown) {
        UpdateHotNode(P);
    } else {
        const int dx = P.x() - MouseDownPos.x(), dy = P.y() - MouseDownPos.y();
        MoveNode(SelectedNodeIndex, FDragNodeYOnly ? 0 : dx, dy);
    }
    MouseDownPos = P;
    update();
    if (OnMouseMove) OnMouseMove(this, E->modifiers(), int(E->position().x()), int(E->position().y()));
}

void TEditGraph32::MouseDown(QMouseEvent* E, bool DoubleClick) {
    setFocus(Qt::MouseFocusReason);
    const QPoint P = ToBitmap(E->position());
    // A press that came without a move before it (a touch or a pen tap) picks the node under it, as
    // the move before a mouse press would have.
    if (!MouseIsDown) UpdateHotNode(P);
    // A double click selects but does not start a drag.
    if (!DoubleClick) MouseIsDown = true;
    SelectedNodeIndex = HotTrackNodeIndex;
    MouseDownPos = P;
    update();
    if (OnMouseDown)
        OnMouseDown(this, E->button(), E->modifiers(), int(E->position().x()), int(E->position().y()));
}

void TEditGraph32::mousePressEvent(QMouseEvent* E) {
    MouseDown(E, false);
}

void TEditGraph32::mouseDoubleClickEvent(QMouseEvent* E) {
    MouseDown(E, true);
}

// Ends the drag but keeps the selection, so the arrow keys go on working on that node.
void TEditGraph32::mouseReleaseEvent(QMouseEvent* E) {
    MouseIsDown = false;
    if (OnMouseUp)
        OnMouseUp(this, E->button(), E->modifiers(), int(E->position().x()), int(E->position().y()));
}

// Left and Right stop at the end nodes without wrapping. Up subtracts because y = 0 is the top.
void TEditGraph32::keyPressEvent(QKeyEvent* E) {
    if (SelectedNodeIndex >= 0 && SelectedNodeIndex < FNodeCount) {
        switch (E->key()) {
        case Qt::Key_Left:
            if (SelectedNodeIndex > 0) --SelectedNodeIndex;
            break;
        case Qt::Key_Right:
            if (SelectedNodeIndex < FNodeCount - 1) ++SelectedNodeIndex;
            break;
        case Qt::Key_Up:
            Nodes[SelectedNodeIndex].Coord.Y -= 0.01f;
            break;
        case Qt::Key_Down:
            Nodes[SelectedNodeIndex].Coord.Y += 0.01f;
            break;
        default:
            break;
        }
        repaint();
        if (OnNodeChange) OnNodeChange(nullptr);
        // Reports the height of the node now selected. The index is tested again because the
        // handler just called may have reset the selection, for example by setting a new node
        // count.
        QAccessibleValueChangeEvent ev(
            this, SelectedNodeIndex >= 0 ? QVariant(double(Nodes[SelectedNodeIndex].Coord.Y)) : QVariant());
        QAccessible::updateAccessibility(&ev);
    }
    QWidget::keyPressEvent(E);
}

} // namespace lw
