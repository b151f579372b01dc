/*
 * Draws a colour gradient into an off-screen image and turns mouse input into edits of the ramp
 * object it is given. Changes that affect the image go through RenderRamps, and paintEvent then
 * copies it and adds the frame and nodes. A press picks or adds a node and starts a drag, moves
 * shift the selected node, and the release carries out a pending removal and reports the finished
 * change. The ramp must outlive the editor or be detached with SetGradient(nullptr) first, as the
 * destructor still writes to it.
 */
#include "uGradientEditor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "uRGBRYBUtils.h"
#include "uTranslate.h"

namespace lw {

namespace {

QColor QColorOf(TColor32 c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, (c >> 24) & 0xFF);
}

QString Hex(TColor32 c) {
    return QString("#%1").arg(c & 0xFFFFFFu, 6, 16, QChar('0')).toUpper();
}

// For a screen reader the control is a list of colour nodes: its value names the node count and the
// selected node's colour; its actions step the selection or press the bar.
class TGradientEditorAccessible : public QAccessibleWidget {
public:
    explicit TGradientEditorAccessible(TGradientEditor* W) : QAccessibleWidget(W, QAccessible::Graphic) {}
    TGradientEditor* Editor() const { return static_cast<TGradientEditor*>(widget()); }
    QString text(QAccessible::Text t) const override {
        TGradientEditor* e = Editor();
        if (t == QAccessible::Name && e->accessibleName().isEmpty()) return QString::fromUtf8(_("Color gradient"));
        if (t == QAccessible::Description) return e->toolTip();
        if (t == QAccessible::Value) {
            TGradientRamp* r = e->Gradient();
            if (!r || e->Undefined()) return QString::fromUtf8(_("None"));
            QStringList nodes;
            for (int i = 0; i < r->StopCount(); ++i)
                nodes << QString("%1 %2%").arg(Hex(r->GetColor(i))).arg(std::lround(r->GetStop(i) * 100));
            QString v = nodes.join(", ");
            if (r->HasSelection())
                v += QString("; ") + QString::fromUtf8(_("selected node")) + QString(" %1").arg(r->SelectedIndex() + 1);
            return v;
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction(), increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override {
        TGradientEditor* e = Editor();
        TGradientRamp* r = e->Gradient();
        if (name == pressAction()) {
            if (e->OnClickOnBar) e->OnClickOnBar();
        } else if (r && r->StopCount() > 0 && (name == increaseAction() || name == decreaseAction())) {
            const int n = r->StopCount();
            // Stepping back is done by adding n - 1 before the modulo, which keeps the index from
            // going negative: with four nodes, 0 goes to (0 + 3) % 4 = 3. Without a selection,
            // either action starts at node 0.
            const int step = name == increaseAction() ? 1 : n - 1;
            r->SetSelectedIndex(r->HasSelection() ? (r->SelectedIndex() + step) % n : 0);
            if (e->OnClickOnNode) e->OnClickOnNode();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* GradientEditorAccessibleFactory(const QString&, QObject* Object) {
    if (auto* w = qobject_cast<TGradientEditor*>(Object)) return new TGradientEditorAccessible(w);
    return nullptr;
}

} // namespace

TGradientEditor::TGradientEditor(QWidget* Parent) : QWidget(Parent) {
    // The factory is global to the process, so the static initialiser installs it with the first
    // editor and later ones skip it.
    static const bool installed = (QAccessible::installFactory(GradientEditorAccessibleFactory), true);
    (void)installed;
    // Qt no longer clears the background with this set, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Pen drags arrive as mouse input.
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setMouseTracking(false);
    resize(100, 40);
    Rescale();
}

TGradientEditor::~TGradientEditor() {
    // The hook captures this, so leaving it on the ramp would have later ramp changes call into a
    // destroyed editor.
    if (FRamp) FRamp->OnViewChange = nullptr;
}

QSize TGradientEditor::sizeHint() const {
    return QSize(120, FRenderNodes ? HeightWithRenderNode() : RampDrawHeight() + FBottomDelta + 1);
}

void TGradientEditor::SetGradient(TGradientRamp* Ramp) {
    if (FRamp) FRamp->OnViewChange = nullptr;
    FRamp = Ramp;
    if (FRamp)
        FRamp->OnViewChange = [this] {
            RenderRamps();
            update();
        };
    RenderRamps();
    update();
}

// ---- properties ---------------------------------------------------------------------------------

int TGradientEditor::ScaledSize(int V) const {
    return int(std::lround(double(V) * double(FDPIScale)));
}

// Derives the pixel sizes from the 96 DPI values, which stay untouched so that repeated scale
// changes don't add up rounding errors. The minimum of 1 also keeps the checkerboard loops in
// RenderRamps advancing. At scale 1.5 a well of 11 becomes lround(16.5) = 17.
void TGradientEditor::Rescale() {
    FRampHeight = std::max(1, ScaledSize(FRampHeightRaw));
    FWellSize = std::max(1, ScaledSize(FWellSizeRaw));
    FCheckersSize = std::max(1, ScaledSize(FCheckersSizeRaw));
    RenderRamps();
    update();
    updateGeometry();
}

void TGradientEditor::SetRampHeight(int V) {
    FRampHeightRaw = std::max(1, V);
    Rescale();
}
void TGradientEditor::SetColorBoxSize(int V) {
    FWellSizeRaw = std::max(1, V);
    Rescale();
}
void TGradientEditor::SetTransparencyCheckersSize(int V) {
    FCheckersSizeRaw = std::max(1, V);
    Rescale();
}
void TGradientEditor::SetTransparency(bool V) {
    FTransparency = V;
    RenderRamps();
    update();
}
void TGradientEditor::SetTrasparencyCheckersColor(QColor V) {
    FTransColor = V;
    RenderRamps();
    update();
}
void TGradientEditor::SetRenderNodes(bool V) {
    FRenderNodes = V;
    Rescale();
}
void TGradientEditor::SetUseWidthOfRenderNodes(bool V) {
    FUseWidthOfRenderNodes = V;
    Rescale();
}
void TGradientEditor::SetRampAlignClient(bool V) {
    FRampAlignClient = V;
    Rescale();
}
void TGradientEditor::SetThickFrame(bool V) {
    if (V == FThickFrame) return;
    FThickFrame = V;
    update();
}
void TGradientEditor::SetSkipBottomLine(bool V) {
    FSkipBottomLine = V;
    FBottomDelta = V ? 1 : 2;
    Rescale();
}
void TGradientEditor::SetUndefined(bool V) {
    FUndefined = V;
    update();
}
void TGradientEditor::SetDPIScale(float V) {
    // Written as !(V > 0) so that NaN is refused along with zero and negative values; the second
    // test stops infinity.
    if (!(V > 0) || !std::isfinite(V)) return;
    FDPIScale = V;
    Rescale();
}

// ---- layout -------------------------------------------------------------------------------------

int TGradientEditor::RampDrawHeight() const {
    if (FRampAlignClient && !FRenderNodes) return std::max(1, height() - FBottomDelta);
    return FRampHeight;
}

int TGradientEditor::GetRampWidth() const {
    if (FRampAlignClient && !FRenderNodes && !FUseWidthOfRenderNodes)
        return std::max(1, width() - 2 * ScaledSize(FThickFrame ? 2 : 1));
    // Leaves half a well free on either side so that the wells at stops 0 and 1 fit. With width
    // 100, well 11 and scale 1 the ramp is 88 wide and starts at 6, and the end wells cover x 1 to
    // 11 and 89 to 99.
    return std::max(1, width() - FWellSize - ScaledSize(1));
}

// The inverse of NodeX, clamped at both ends. With the ramp 88 wide at offset 6, x = 50 gives 44 /
// 88 = 0.5, while x = 3 gives 0 and x = 97 gives 1.
float TGradientEditor::PositionToStop(int X) const {
    const int offset = RampOffset();
    if (X < offset) return 0;
    if (X > width() - offset) return 1;
    return float(X - offset) / float(GetRampWidth());
}

int TGradientEditor::NodeX(int Index) const {
    return RampOffset() + int(std::lround(double(GetRampWidth()) * double(FRamp->GetStop(Index))));
}

// ---- rendering ----------------------------------------------------------------------------------

void TGradientEditor::RenderRamps() {
    const int w = GetRampWidth(), h = RampDrawHeight();
    if (FRampImage.width() != w || FRampImage.height() != h)
        FRampImage = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    // The image is reused while its size stays the same, so without this the last rendering would
    // show through semi-transparent columns.
    FRampImage.fill(Qt::transparent);
    if (!FRamp) return;
    std::vector<TColor32> colors;
    std::vector<float> stops;
    FRamp->AquireGradient(colors, stops);
    // The removal preview: the ramp as it will be without the dragged node.
    if (FRemoving && FRamp->HasSelection()) {
        // The local copies alone lose the node; the ramp keeps it until the button is released.
        // The drag sets FRemoving with more than two nodes present, so at least two remain to
        // draw.
        colors.erase(colors.begin() + FRamp->SelectedIndex());
        stops.erase(stops.begin() + FRamp->SelectedIndex());
    }
    const std::vector<TColor32> cols = TGradientRamp::RenderRamp(colors, stops, w);
    QPainter p(&FRampImage);
    if (FTransparency) {
        const int s = FCheckersSize;
        // One set of squares is painted and the other left transparent, where the window colour
        // shows after paintEvent copies the image. With size 4, the squares at (0,0) and (4,4) are
        // filled and the one at (4,0) is not.
        for (int y = 0; y < h; y += s)
            for (int x = 0; x < w; x += s)
                if ((x / s) % 2 == (y / s) % 2) p.fillRect(x, y, s, s, FTransColor);
        for (int x = 0; x < w; ++x) {
            const TColor32 c = FRamp->RYBMode() ? Color32ToRYBKeepAlpha(cols[size_t(x)]) : cols[size_t(x)];
            p.setPen(QColorOf(c));
            p.drawLine(x, 0, x, h - 1);
        }
    } else {
        for (int x = 0; x < w; ++x) {
            const TColor32 c = FRamp->RYBMode() ? Color32ToRYBColor32(cols[size_t(x)]) : cols[size_t(x)];
            p.setPen(QColorOf(c));
            p.drawLine(x, 0, x, h - 1);
        }
    }
}

void TGradientEditor::DrawToBitmap(QImage& Target) const {
    if (Target.isNull()) return;
    QPainter p(&Target);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Scaled with nearest-neighbour sampling and blended over what the target already holds, so
    // its old content shows through transparent parts.
    p.drawImage(Target.rect(), FRampImage);
}

void TGradientEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor frame = isEnabled() ? QColor(Qt::black) : palette().color(QPalette::Dark);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const int offset = RampOffset();
    if (!FUndefined && FRamp) {
        p.drawImage(offset, 1, FRampImage);
        if (FRenderNodes)
            for (int i = 0; i < FRamp->StopCount(); ++i)
                DrawNode(p, i, frame);
    }
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(offset - 1, 0, FRampImage.width() + 1, FRampImage.height() + 1);
    if (FThickFrame) p.drawRect(offset, 1, FRampImage.width() - 1, FRampImage.height() - 1);
}

void TGradientEditor::DrawNode(QPainter& P, int Index, const QColor& Frame) const {
    const int x = NodeX(Index);
    const int rh = FRampImage.height();
    const int y0 = rh + ScaledSize(7);
    // The width is made odd so the well is centred on x: sizes 10 and 11 both give 11 pixels, five
    // on either side of the middle one.
    const QRect well(x - FWellSize / 2, y0, FWellSize / 2 * 2 + 1, FWellSize);
    const bool selected = Index == FRamp->SelectedIndex();
    if (selected && FRemoving) {
        const QColor shadow = palette().color(QPalette::Dark);
        P.setPen(shadow);
        P.drawLine(x, rh + 2, x, y0);
        P.drawRect(well.adjusted(0, 0, -1, -1));
        const QRect in = well.adjusted(1, 1, -2, -2);
        P.drawLine(in.topLeft(), in.bottomRight());
        P.drawLine(in.bottomLeft(), in.topRight());
        return;
    }
    P.setPen(Frame);
    P.drawLine(x, rh + 2, x, y0);
    P.drawRect(well.adjusted(0, 0, -1, -1));
    // Drawn in the frame colour, the inner ring doubles the border of the selected node; in the
    // window colour it is a gap around the swatch.
    P.setPen(selected ? Frame : palette().color(QPalette::Window));
    P.drawRect(well.adjusted(1, 1, -2, -2));
    P.fillRect(well.adjusted(2, 2, -2, -2), QColorOf(FRamp->GetColor(Index)));
}

void TGradientEditor::resizeEvent(QResizeEvent*) {
    RenderRamps();
}

void TGradientEditor::changeEvent(QEvent* E) {
    if (E->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(E);
}

// ---- mouse --------------------------------------------------------------------------------------

void TGradientEditor::AddItemAtX(TColor32 Color, int X) {
    if (FRamp) FRamp->AddItem(Color, PositionToStop(X));
}

// Presses on the ramp itself change nothing here and become OnClickOnBar on release. Below it the
// nodes are tried first, and a press that hits none adds one unless editing is limited to colours.
void TGradientEditor::mousePressEvent(QMouseEvent* E) {
    const int X = int(E->position().x()), Y = int(E->position().y());
    if (E->button() == Qt::LeftButton && FRamp) {
        if (Y > FRampImage.height() + 1) {
            FUndefined = false;
            // Later nodes are painted over earlier ones, so searching backwards picks the one on
            // top where wells overlap.
            for (int i = FRamp->StopCount() - 1; i >= 0; --i) {
                const int c = NodeX(i);
                if (X < c - FWellSize / 2 || X > c + FWellSize / 2 || Y < FRampImage.height() || Y > height() - 2)
                    continue;
                if ((E->modifiers() & Qt::AltModifier) && !FAllowNodeEditColorOnly) {
                    FRamp->AddItem(FRamp->GetColor(i), FRamp->GetStop(i));
                    FChanged = true;
                } else if (FRamp->SelectedIndex() == i) {
                    FRamp->Deselect();
                } else {
                    FRamp->SetSelectedIndex(i);
                }
                update();
                BoxDragging = !FAllowNodeEditColorOnly;
                FClickedOnNode = true;
                // Keeps the distance from pointer to node centre so the node doesn't jump when the
                // drag begins: pressed at 47 with the centre at 50, the hint is 3 and a move to 60
                // puts the node at 63.
                DragHint = c - X;
                if (OnMouseDown) OnMouseDown(E);
                return;
            }
            if (!FAllowNodeEditColorOnly) {
                FRamp->AddAutoItem(PositionToStop(X));
                FChanged = true;
                BoxDragging = true;
                DragHint = 0;
            }
        }
    }
    if (OnMouseDown) OnMouseDown(E);
}

void TGradientEditor::mouseMoveEvent(QMouseEvent* E) {
    const int X = int(E->position().x()), Y = int(E->position().y());
    if (BoxDragging && FRamp) {
        // Worked out anew on each move, so dragging back into the control cancels the removal. It
        // is set before SetStop so that a rendering triggered by that call shows the right
        // preview.
        FRemoving = Y >= height() && FRamp->StopCount() > 2;
        if (FRamp->HasSelection()) FRamp->SetStop(PositionToStop(X + DragHint), FRamp->SelectedIndex());
        else RenderRamps(), update();
        FChanged = true;
        if (OnChanging) OnChanging();
    }
    if (OnMouseMove) OnMouseMove(E);
}

void TGradientEditor::mouseReleaseEvent(QMouseEvent* E) {
    if (E->button() == Qt::LeftButton) {
        if (BoxDragging) {
            BoxDragging = false;
            if (FRemoving) {
                // Cleared before the node is deleted: a rendering triggered by DeleteItem would
                // otherwise leave out a second node.
                FRemoving = false;
                if (FRamp && FRamp->HasSelection()) FRamp->DeleteItem(FRamp->SelectedIndex());
                RenderRamps();
                update();
            }
            // Moves report through OnChanging; the ramp's OnChange is called here once, when the
            // drag ends.
            if (FChanged && FRamp && FRamp->OnChange) FRamp->OnChange();
            FChanged = false;
        }
        const bool node = FClickedOnNode;
        FClickedOnNode = false;
        if (node) {
            if (OnClickOnNode) OnClickOnNode();
        } else if (OnClickOnBar) {
            OnClickOnBar();
        }
    }
    if (OnMouseUp) OnMouseUp(E);
}

void TGradientEditor::mouseDoubleClickEvent(QMouseEvent* E) {
    if (OnDoubleClick) OnDoubleClick();
    // QWidget's handler forwards to mousePressEvent, so the second press also acts as a normal one
    // and can deselect the node that the first press selected.
    QWidget::mouseDoubleClickEvent(E);
}

void TGradientEditor::enterEvent(QEnterEvent* E) {
    if (OnEnterOrLeave) OnEnterOrLeave();
    QWidget::enterEvent(E);
}

void TGradientEditor::leaveEvent(QEvent* E) {
    if (OnEnterOrLeave) OnEnterOrLeave();
    QWidget::leaveEvent(E);
}

} // namespace lw
