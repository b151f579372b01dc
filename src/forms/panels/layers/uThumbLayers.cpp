/*
 * Runs the layer panel in its two presentations, a picture strip and a tree of rows with a
 * toolbar, and the proxy that creates and frees the panel. Layer data is reached through host
 * callbacks: input in the rows goes out through RowClicked, DropRow and the move methods, and
 * InitRow brings a layer's name, picture and visibility back into its row. FFromInternal tells the
 * user's changes from the program's; input handlers clear it and RowClicked sets it again. Until
 * Init supplies the layer control list, LayerCount is 0 and the strip has nothing to draw.
 */
#include "uThumbLayers.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "uConsole.h"
#include "uFactoryNames.h"
#include "uFormUtils.h"
#include "uQtTranslate.h"
#include "uUILayerCtrl.h"
#include "uWidgetGlyphs.h"

namespace lw {

// Shared state that outlasts the panel: the strip takes the thumbnail proportions from here, and
// ToggleThumbVisible records here which thumbnails are shown, so a panel created later can take
// the flags over.
TThumbLayersProxy ThumbLayersProxy;

namespace {

constexpr int TextMargin = 4;
// Holds a row's finished thumbnail as a QImage on column 1. InitRow writes it and
// TLayerRowDelegate draws it.
constexpr int RoleThumb = Qt::UserRole + 1;

// Without a console the line is dropped, so callers need no test of their own.
void Debug(const std::string& Line) {
    if (Console) Console->Display(Line);
}

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// The picture strip: a mid-grey field with each layer's thumbnail, a frame around the one under the
// pointer and around the highlighted top layer, and the closed eye over a thumbnail that is hidden.
class TThumbStrip : public QWidget {
public:
    TThumbStrip(TThumbLayers& Owner, TThumbLayersHost& Host) : QWidget(&Owner), F(Owner), H(Host) {
        setObjectName("GLSceneViewer_Thumb_Layers");
        setAccessibleName(Tr("Layer thumbnails"));
        setMouseTracking(true);
        setMinimumHeight(48);
    }
    // Painting, hover and clicks share this rectangle, so the area that reacts to the pointer is
    // the area that was drawn.
    QRect ThumbRect(int I) const {
        int tw = ThumbLayersProxy.ThumbTexWidth, th = ThumbLayersProxy.ThumbTexHeight;
        // If either texture dimension is unset, both are taken from the paint, so that width and
        // height come from the same source.
        if ((tw <= 0 || th <= 0) && H.PaintDim) {
            const QSize d = H.PaintDim();
            tw = d.width();
            th = d.height();
        }
        // The margin follows the screen's logical resolution: 8 pixels at 96 dpi, 12 at 144 dpi.
        const int m = static_cast<int>(std::lround(8 * logicalDpiY() / 96.0));
        return ThumbStripRect(width(), height(), F.LayerCount(), tw, th, m, I);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const int n = F.LayerCount();
        for (int i = 0; i < n; ++i) {
            const QRect r = ThumbRect(i);
            // The rectangle is empty when the strip is too small to leave space inside the
            // margins.
            if (r.isEmpty()) continue;
            // The thumbnail is requested by its longer side and then stretched into r. A missing
            // callback or a null image leaves a white field.
            const QImage img = H.Thumbnail ? H.Thumbnail(i, std::max(r.width(), r.height())) : QImage();
            if (img.isNull())
                p.fillRect(r, Qt::white);
            else
                p.drawImage(r, img);
            // A layer can be both under the pointer and highlighted. The pointer wins, and the
            // frame is white instead of amber.
            const bool hot = F.GetLayerOnRect(i);
            if (hot || F.GetHighlightTopLayer(i)) {
                const QRectF frame(r.adjusted(-1, -1, 0, 0));
                DrawHUDSpriteFrame(p, frame.center(), frame.size(), false, 2.0f,
                                   hot ? QColor(255, 255, 255) : QColor(255, 200, 0));
            }
            if (!F.GetLayerThumbVisible(i)) {
                // The closed eye is at most 48 pixels and never larger than the thumbnail: one of
                // 100 by 30 gets an eye of 30.
                const int s = std::min({48, r.width(), r.height()});
                const QRect e(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
                p.drawImage(e, DrawGlyph(TGlyphRole::grEyeClosed, e.size(), QColor(40, 40, 40), 1.0));
            }
        }
    }
    // Hover flags live in the layer control list, so the owner handles the pointer. Positions are
    // passed in strip coordinates, the ones ThumbRect uses.
    void mouseMoveEvent(QMouseEvent* E) override { F.StripMouseMove(E->position().toPoint()); }
    void leaveEvent(QEvent*) override { F.StripMouseLeave(); }
    void mouseReleaseEvent(QMouseEvent* E) override {
        if (E->button() == Qt::LeftButton) F.StripMouseUp(E->position().toPoint());
    }
    void contextMenuEvent(QContextMenuEvent* E) override {
        // The menu is built by the panel after the strip, hence the test for null.
        if (F.PM_LayerUIToggler) F.PM_LayerUIToggler->popup(E->globalPos());
    }

private:
    TThumbLayers& F;
    TThumbLayersHost& H;
};

// What a screen reader finds on the strip: the shown and hidden layers as its value, and one action
// per layer that toggles whether its thumbnail shows.
class TThumbStripAccessible : public QAccessibleWidget {
public:
    TThumbStripAccessible(QWidget* W, TThumbLayers& Owner)
        : QAccessibleWidget(W, QAccessible::List), F(Owner) {}
    QString text(QAccessible::Text t) const override {
        // Built anew for each query from the current flags, for example "Layer 1 shown, Layer 2
        // hidden".
        if (t == QAccessible::Value) {
            QStringList parts;
            for (int i = 0; i < F.LayerCount(); ++i)
                parts << QString::asprintf(
                    F.GetLayerThumbVisible(i) ? _("Layer %d shown") : _("Layer %d hidden"), i + 1);
            return parts.join(", ");
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        QStringList names;
        for (int i = 0; i < F.LayerCount(); ++i)
            names << ToggleName(i);
        return names;
    }
    void doAction(const QString& Name) override {
        for (int i = 0; i < F.LayerCount(); ++i)
            if (Name == ToggleName(i)) F.ToggleThumbVisible(i);
    }

private:
    // The translated text is also the action's key: doAction finds the layer by comparing with it,
    // so listing and lookup must both build it here. The number keeps the names distinct.
    static QString ToggleName(int I) { return QString::asprintf(_("Show or hide layer %d"), I + 1); }
    TThumbLayers& F;
};

QAccessibleInterface* ThumbStripAccessibleFactory(const QString&, QObject* Object) {
    auto* w = qobject_cast<QWidget*>(Object);
    // This has to stay the same name that TThumbStrip's constructor sets, or the strip falls back
    // to Qt's standard interface.
    if (!w || w->objectName() != "GLSceneViewer_Thumb_Layers") return nullptr;
    if (auto* owner = qobject_cast<TThumbLayers*>(w->parent())) return new TThumbStripAccessible(w, *owner);
    return nullptr;
}

// Cells: the grey fill, the hot row, the eye, the thumbnail, the name in white lines.
class TLayerRowDelegate : public QStyledItemDelegate {
public:
    TLayerRowDelegate(TThumbLayersHost& Host, QTreeWidget* Tree, const float& Scale)
        : QStyledItemDelegate(Tree), FHost(Host), FTree(Tree), FScale(Scale) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& idx) const override {
        p->save();
        p->fillRect(o.rect, QColor(0xA0, 0xA0, 0xA4));
        const bool selected = o.state & QStyle::State_Selected;
        const bool hot = o.state & QStyle::State_MouseOver;
        // Selection takes precedence over hover, so pointing at the selected row does not change
        // its fill.
        if (selected)
            p->fillRect(o.rect, QColor(0x5A, 0x7F, 0xB8));
        else if (hot)
            p->fillRect(o.rect, QColor(0xB8, 0xC8, 0xE0));
        const int row = idx.row();
        if (idx.column() == 0) {
            // Visibility is read from the host at each paint, so a repaint of the viewport is
            // enough after the eye flips. The thumbnail and the name are stored in the row and
            // need InitRow.
            const bool visible = FHost.LayerVisible ? FHost.LayerVisible(row) : true;
            // The eye takes two thirds of the 32 unit icon size: 21 pixels at scale 1, 32 at scale
            // 1.5.
            const int s = Round(Round(32 * FScale) / 1.5);
            const QImage eye = DrawGlyph(visible ? TGlyphRole::grEyeOpen : TGlyphRole::grEyeClosed,
                                         QSize(s, s), Qt::white, FTree->devicePixelRatioF());
            const QRect r(o.rect.center().x() - s / 2, o.rect.center().y() - s / 2, s, s);
            p->drawImage(r, eye);
        } else if (idx.column() == 1) {
            const QImage img = idx.data(RoleThumb).value<QImage>();
            if (!img.isNull()) {
                // The picture is centred but not scaled, so InitRow has to store it at a size that
                // fits the cell.
                const QPoint at(o.rect.x() + (o.rect.width() - img.width()) / 2,
                                o.rect.y() + (o.rect.height() - img.height()) / 2);
                p->drawImage(at, img);
                p->setPen(QColor(40, 40, 40));
                // One pixel less on the right and bottom keeps the outline on the picture's own
                // edge.
                p->drawRect(QRect(at, img.size()).adjusted(0, 0, -1, -1));
            }
        } else {
            const QStringList lines = idx.data(Qt::DisplayRole).toString().split('\n');
            p->setPen(Qt::white);
            QFont f = o.font;
            f.setBold(false);
            p->setFont(f);
            const int lh = o.fontMetrics.height();
            // The lines are centred as one block: in a row of 72 pixels, two lines of 16 start 20
            // pixels down.
            const int top = o.rect.y() + (o.rect.height() - lh * int(lines.size())) / 2;
            for (int k = 0; k < lines.size(); ++k)
                p->drawText(QRect(o.rect.x() + 4, top + k * lh, o.rect.width() - 4, lh),
                            Qt::AlignLeft | Qt::AlignVCenter, lines[k]);
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& idx) const override {
        // Must agree with TThumbLayers::RowHeight, which InitRow uses for the row's size hint and
        // SetDPIScale for the thumbnail column. At scale 1 both give 64 + 8 = 72.
        const int h = Round(64 * FScale) + Round(8 * FScale);
        return QSize(QStyledItemDelegate::sizeHint(o, idx).width(), h);
    }

private:
    TThumbLayersHost& FHost;
    QTreeWidget* FTree;
    // Refers to the panel's FDPIScale, so a call to SetDPIScale reaches the delegate without
    // replacing it.
    const float& FScale;
};

// The tree: drops become layer moves, presses mark the next selection as the user's.
class TLayerTree : public QTreeWidget {
    Q_OBJECT // its own class name, so that its rows are read as the layer list's
        public : explicit TLayerTree(TThumbLayers& Owner)
        : QTreeWidget(&Owner), FOwner(Owner) {}

protected:
    void mousePressEvent(QMouseEvent* E) override {
        // A press below the rows keeps the active layer's row selected.
        if (!itemAt(E->position().toPoint())) {
            E->accept();
            return;
        }
        // Cleared at the press because the click signal that leads to RowClicked arrives at the
        // release and reads the flag then.
        FOwner.FFromInternal = false;
        QTreeWidget::mousePressEvent(E);
    }
    void mouseReleaseEvent(QMouseEvent* E) override {
        // The base handler goes first, as it sends the click signal; JustMovedNode keeps its value
        // until that click has been handled.
        QTreeWidget::mouseReleaseEvent(E);
        FOwner.JustMovedNode = false;
    }
    // A screen reader reads the list as one item a row (uLayerRowsAccessible). The tree's own
    // notices number cells (row times the three columns, plus the column), which that list has not
    // got: a reader asked for "child 3" of two rows. The notices go out by row instead.
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override {
        // Calls the grandparent's version to step over QTreeView's, which would send the notice
        // with a cell number. The same holds for selectionChanged below.
        QAbstractItemView::currentChanged(Current, Previous);
        if (QAccessible::isActive() && Current.isValid() && hasFocus()) {
            QAccessibleEvent e(this, QAccessible::Focus);
            e.setChild(Current.row());
            QAccessible::updateAccessibility(&e);
        }
    }
    void selectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected) override {
        QAbstractItemView::selectionChanged(Selected, Deselected);
        if (!QAccessible::isActive()) return;
        // Rows are selected whole, so the selection holds an index for each of the three columns.
        // Taking column 0 alone gives one notice per row.
        for (const auto& [indexes, kind] : {std::pair{Selected.indexes(), QAccessible::SelectionAdd},
                                            std::pair{Deselected.indexes(), QAccessible::SelectionRemove}})
            for (const QModelIndex& i : indexes)
                if (i.column() == 0) {
                    QAccessibleEvent e(this, kind);
                    e.setChild(i.row());
                    QAccessible::updateAccessibility(&e);
                }
    }
    // The arrow keys (and Home, End, Page Up, Page Down) move the active layer as a click on the row
    // they land on does. While the list has the focus they are its own, not the main window's
    // shortcuts (Home shows the whole paper there).
    static bool IsRowKey(const QKeyEvent* E) {
        // Keypad keys carry their own modifier and are let through. With Ctrl, Shift or Alt held,
        // the key is not treated as a row key.
        if (E->modifiers() & ~Qt::KeypadModifier) return false;
        switch (E->key()) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
        }
    }
    bool event(QEvent* E) override {
        if (E->type() == QEvent::ShortcutOverride && IsRowKey(static_cast<QKeyEvent*>(E))) {
            // Accepting the override makes Qt deliver the key to this widget as an ordinary key
            // press instead of firing a shortcut.
            E->accept();
            return true;
        }
        return QTreeWidget::event(E);
    }
    void keyPressEvent(QKeyEvent* E) override {
        // The item is compared before and after the base handler, so a key that moves nothing,
        // such as Down on the last row, causes no click.
        const QTreeWidgetItem* before = currentItem();
        QTreeWidget::keyPressEvent(E);
        QTreeWidgetItem* after = currentItem();
        if (!after || after == before || !IsRowKey(E)) return;
        FOwner.FFromInternal = false;
        // Column 1 stands for a click on the thumbnail; column 0 would also flip the layer's eye.
        FOwner.RowClicked(indexOfTopLevelItem(after), 1);
    }
    // The upper and lower quarters of a row mean above and below, the middle means on it. For a
    // row 72 high starting at 0, m is 18: 0 to 17 is above, 18 to 53 on, 54 to 71 below. Very low
    // rows keep edges of at least 2 pixels.
    static TDropMode ModeAt(const QRect& R, int Y) {
        const int m = std::max(2, R.height() / 4);
        if (Y < R.top() + m) return TDropMode::dmAbove;
        if (Y > R.bottom() - m) return TDropMode::dmBelow;
        return TDropMode::dmOnNode;
    }
    // A right click lets touch drag rows; leaving the list gives touch back to panning.
    void contextMenuEvent(QContextMenuEvent* E) override {
        FOwner.SetTouchDragDrop(true);
        E->accept();
    }
    void leaveEvent(QEvent* E) override {
        FOwner.SetTouchDragDrop(false);
        QTreeWidget::leaveEvent(E);
    }
    void dragEnterEvent(QDragEnterEvent* E) override {
        // Only drags that began in this tree are taken; those from other widgets are refused.
        if (E->source() == this)
            E->acceptProposedAction();
        else
            E->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* E) override {
        // The base handler runs for its scrolling and drop indicator. Its verdict on the event is
        // replaced below: the pointer must be over a row other than the dragged one.
        QTreeWidget::dragMoveEvent(E);
        QTreeWidgetItem* t = itemAt(E->position().toPoint());
        if (E->source() != this || !t || t == currentItem())
            E->ignore();
        else
            E->acceptProposedAction();
    }
    void dropEvent(QDropEvent* E) override {
        QTreeWidgetItem* t = itemAt(E->position().toPoint());
        QTreeWidgetItem* s = currentItem();
        // With a move action, Qt's drag code would remove the dragged row from the tree once the
        // drag ends. Reporting an ignored action keeps the row, and this comes before the early
        // return so that it covers refused drops too.
        E->setDropAction(Qt::IgnoreAction);
        E->accept();
        if (E->source() != this || !t || !s) return;
        // Indexes, not item pointers, go into the queued call, because a refill may delete the
        // items before it runs. DropRow checks the range again.
        const int target = indexOfTopLevelItem(t);
        const int src = indexOfTopLevelItem(s);
        const TDropMode mode = ModeAt(visualItemRect(t), E->position().toPoint().y());
        // The rows follow the layer list; the drop only asks for the move.
        QMetaObject::invokeMethod(
            &FOwner, [o = &FOwner, src, target, mode] { o->DropRow(src, target, mode); },
            Qt::QueuedConnection);
    }

private:
    TThumbLayers& FOwner;
};

// Hint arrives untranslated, marked with N_ by the caller, and is translated here for both the
// tooltip and the accessible name.
QToolButton* ToolButton(QWidget* Parent, const char* Name, const char* Hint, const QIcon& Icon) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setToolTip(Tr(Hint));
    b->setAccessibleName(Tr(Hint));
    b->setIcon(Icon);
    b->setAutoRaise(true);
    return b;
}

QIcon GlyphIcon(TGlyphRole Role) {
    return QIcon(QPixmap::fromImage(DrawGlyph(Role, QSize(18, 18), QColor(40, 40, 40))));
}

} // namespace

// ---- the pure rules ------------------------------------------------------------------------------------

TLayerDropPlan PlanLayerDrop(int SrcIndex, int TargetIndex, TDropMode Mode) {
    // Turns a drop into a move from Src to Dst, where Dst is the index the layer has once it has
    // been taken out and put back. Invalid indexes, a drop on itself and a drop that would change
    // nothing return the plan as constructed. DropRow acts on it only when Move is set.
    TLayerDropPlan plan;
    if (SrcIndex < 0 || TargetIndex < 0 || SrcIndex == TargetIndex || Mode == TDropMode::dmNowhere)
        return plan;
    // A drop on the middle of a row counts as after it, the same as dmBelow.
    const bool after = Mode != TDropMode::dmAbove;
    // Already where it would go: just after the target (insert after) or just before it.
    if (after && SrcIndex == TargetIndex + 1) {
        Debug("amInsertAfter aTestNode = " + std::to_string(SrcIndex) + " aNode = " +
              std::to_string(TargetIndex) + " GetNextSibling = " + std::to_string(TargetIndex + 1));
        return plan;
    }
    if (!after && SrcIndex == TargetIndex - 1) {
        Debug("amInsertBefore aTestNode = " + std::to_string(SrcIndex) + " aNode = " +
              std::to_string(TargetIndex) + " GetPrevSibling = " + std::to_string(TargetIndex - 1));
        return plan;
    }
    // Taking the source out shifts the rows behind it. Moving up leaves the target where it is, so
    // inserting after needs one more: 4 dropped below 1 goes to 2. Moving down pulls the target up
    // by one, so inserting before needs one less: 0 dropped above 3 goes to 2, and dropped below 3
    // it goes to 3.
    int d = TargetIndex;
    if (d < SrcIndex) {
        if (after) ++d;
    } else if (!after) {
        --d;
    }
    plan.Move = d != SrcIndex;
    plan.Src = SrcIndex;
    plan.Dst = d;
    return plan;
}

// Small limit values give a fixed 32. Larger ones give at least one more than the present count,
// so 40 rows yield 41.
int LayerLimit(int RowCount, int LimitValue) {
    return LimitValue <= 512 ? 32 : std::max(32, RowCount + 1);
}

// n is the number of rows and i the selected one, counted from the top. With three rows, row 0 can
// move down or merge but not up, and row 2 can only move up. An i of -1 rules out moving and
// merging.
TLayerToolbarState LayerToolbarState(int n, int i) {
    TLayerToolbarState s;
    s.Delete = n > 1;
    s.MoveUp = i > 0;
    s.MoveDown = i >= 0 && i < n - 1;
    s.Merge = i >= 0 && i < n - 1;
    // For 1024 the limit is at least n + 1, so the row count alone does not switch Add off.
    s.Add = n < LayerLimit(n, 1024);
    return s;
}

// ---- TThumbLayers ---------------------------------------------------------------------------------------

TThumbLayers::TThumbLayers(TThumbLayersHost& Host, const TThumbLayersActions& Actions, QWidget* Parent)
    : QWidget(Parent), FHost(Host), FActions(Actions) {
    setObjectName("ThumbLayers");
    setAccessibleName(Tr("Layers"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Installed once for the program, however many panels are created, and before the strip exists
    // for a reader to ask about.
    static const bool factory = [] {
        QAccessible::installFactory(ThumbStripAccessibleFactory);
        return true;
    }();
    (void)factory;
    FStrip = new TThumbStrip(*this, FHost);
    v->addWidget(FStrip, 1);
    FLateRefresh = new QTimer(this);
    // Starting a running timer restarts it, so a burst of changes leads to one late refresh, 300
    // ms after the last of them.
    FLateRefresh->setSingleShot(true);
    FLateRefresh->setInterval(300);
    connect(FLateRefresh, &QTimer::timeout, this, [this] {
        // While the brush is down the refresh is put off by another interval, so thumbnails are
        // not rendered in the middle of a stroke.
        if (FHost.BrushDown && FHost.BrushDown()) {
            FLateRefresh->start();
            return;
        }
        // Keeps RefreshVDTThumbnails from starting this timer again; without it the refresh would
        // repeat every 300 ms.
        FInLateRefresh = true;
        RefreshVDTThumbnails(false);
        FInLateRefresh = false;
    });
    auto* tree = new TLayerTree(*this);
    FTree = tree;
    // The accessible row list finds the tree by this name, so changing it here alone would lose
    // the row interfaces.
    FTree->setObjectName("VDT");
    FTree->setAccessibleName(Tr("Layer list"));
    FTree->setColumnCount(3);
    FTree->setHeaderLabels({Tr("Checkbox"), Tr("Thumb"), Tr("Name")});
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(false);
    FTree->setIndentation(0);
    // Qt then measures one row and uses its height for the others, which holds because the
    // delegate's height depends on the scale and not on the row.
    FTree->setUniformRowHeights(true);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setDragEnabled(true);
    FTree->setAcceptDrops(true);
    FTree->setDropIndicatorShown(true);
    FTree->setDragDropMode(QAbstractItemView::InternalMove);
    FTree->setMouseTracking(true);
    FTree->setItemDelegate(new TLayerRowDelegate(FHost, FTree, FDPIScale));
    FTree->setStyleSheet("QTreeWidget { background: #A0A0A4; }");
    FTree->header()->setStretchLastSection(true);
    FTree->hide();
    v->addWidget(FTree, 1);
    connect(FTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it, int col) { RowClicked(FTree->indexOfTopLevelItem(it), col); });
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int col) {
        // A double click on the name opens the dialog for editing the name, one on the thumbnail
        // opens it without. The eye column is left out, as its clicks already flip the visibility.
        if (col == 1 || col == 2) EditLayerProperties(FTree->indexOfTopLevelItem(it), col == 2);
    });
    connect(FTree, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateIconEnabled(); });
    BuildMenu();
    BuildToolbar();
    v->addWidget(FToolbar);
    // Comes last because it sets column widths and lays out the tree built above.
    SetDPIScale(1.0f);
}

TThumbLayers::~TThumbLayers() = default;

void TThumbLayers::BuildToolbar() {
    FToolbar = new QWidget(this);
    FToolbar->setObjectName("PanelToolbar");
    auto* h = new QHBoxLayout(FToolbar);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(2);
    QStyle* st = style();
    Button_Layer_MoveUp =
        ToolButton(FToolbar, "Button_Layer_MoveUp", N_("Move layer up"), GlyphIcon(TGlyphRole::grUp));
    // Disabled until a row is selected, because UpdateIconEnabled leaves the buttons alone while
    // there is no selection.
    Button_Layer_MoveUp->setEnabled(false);
    Button_Layer_MoveDown =
        ToolButton(FToolbar, "Button_Layer_MoveDown", N_("Move layer down"), GlyphIcon(TGlyphRole::grDown));
    Button_Layer_Merge = ToolButton(FToolbar, "Button_Layer_Merge", N_("Layer Merge"),
                                    st->standardIcon(QStyle::SP_TitleBarUnshadeButton));
    Button_Layer_menu =
        ToolButton(FToolbar, "Button_Layer_menu", N_("Properties"), GlyphIcon(TGlyphRole::grOptions));
    Button_Layer_Add = ToolButton(FToolbar, "Button_Layer_Add", N_("Add layer"),
                                  st->standardIcon(QStyle::SP_FileDialogNewFolder));
    Button_Layer_Delete = ToolButton(FToolbar, "Button_Layer_Delete", N_("Delete layer"),
                                     st->standardIcon(QStyle::SP_TrashIcon));
    for (QToolButton* b : {Button_Layer_MoveUp, Button_Layer_MoveDown, Button_Layer_Merge, Button_Layer_menu})
        h->addWidget(b);
    h->addStretch(1);
    h->addWidget(Button_Layer_Add);
    h->addWidget(Button_Layer_Delete);
    connect(Button_Layer_MoveUp, &QToolButton::clicked, this, [this] { MoveSelectedUp(); });
    connect(Button_Layer_MoveDown, &QToolButton::clicked, this, [this] { MoveSelectedDown(); });
    connect(Button_Layer_Merge, &QToolButton::clicked, this, [this] {
        if (FHost.Merge) FHost.Merge();
    });
    connect(Button_Layer_menu, &QToolButton::clicked, this, [this] { PM_Menu->popup(QCursor::pos()); });
    // Add and Delete go through shared actions, whose enabled state UpdateIconEnabled sets
    // together with the buttons. A disabled action ignores the trigger.
    connect(Button_Layer_Add, &QToolButton::clicked, this, [this] {
        if (FActions.LayerAdd) FActions.LayerAdd->trigger();
    });
    connect(Button_Layer_Delete, &QToolButton::clicked, this, [this] {
        if (FActions.LayerDelete) FActions.LayerDelete->trigger();
    });
    FToolbar->hide();
}

void TThumbLayers::BuildMenu() {
    PM_Menu = new QMenu(this);
    PM_Menu->setObjectName("PM_Menu");
    Properties1 = PM_Menu->addAction(Tr("Layer Properties..."));
    Properties1->setObjectName("Properties1");
    // A row of -1 makes EditLayerProperties take the active layer.
    connect(Properties1, &QAction::triggered, this, [this] { EditLayerProperties(-1, false); });
    QMenu* clear = PM_Menu->addMenu(Tr("Clear"));
    // Actions the program does not supply are null and are left out of the menu.
    for (QAction* a : {FActions.ClearArtwork, FActions.ClearActiveLayer})
        if (a) clear->addAction(a);
    QMenu* part = clear->addMenu(Tr("Clear part of active layer"));
    for (QAction* a : {FActions.ClearWetOnly, FActions.ClearSettledOnly})
        if (a) part->addAction(a);
    if (FActions.Duplicate) PM_Menu->addAction(FActions.Duplicate);
    QMenu* select = PM_Menu->addMenu(Tr("Select"));
    for (QAction* a : {FActions.LayerBelow, FActions.LayerAbove})
        if (a) select->addAction(a);
    QMenu* dev = PM_Menu->addMenu(Tr("Dev options"));
    // Keeps the submenu's own entry, so that SetUserLevel can show or hide the whole group. It
    // appears for levels above 2.
    DevOptions = dev->menuAction();
    DevOptions->setVisible(false);
    RefreshAll1 = dev->addAction(Tr("Refresh all"));
    connect(RefreshAll1, &QAction::triggered, this, [this] { RefreshVDTThumbnails(false); });
    RefreshSelected1 = dev->addAction(Tr("Refresh selected"));
    connect(RefreshSelected1, &QAction::triggered, this, [this] { RefreshSelectedLayerThumb(); });
    KeepRefreshing1 = dev->addAction(Tr("Keep refreshing"));
    KeepRefreshing1->setCheckable(true);
    SelectActiveLayer1 = dev->addAction(Tr("Select Active layer"));
    SelectActiveLayer1->setCheckable(true);
    connect(SelectActiveLayer1, &QAction::triggered, this, [this] {
        // The new state comes from the field, not the check mark, which SetSelectActivelayer sets
        // to match. setChecked does not emit triggered, so this does not call itself again.
        SetSelectActivelayer(!FSelectActiveLayer);
        if (FHost.UpdateAllCache) FHost.UpdateAllCache();
    });
    BackToOldUI1 = dev->addAction(Tr("Back to old UI mode"));
    connect(BackToOldUI1, &QAction::triggered, this, [this] { SetNewUIMode(false); });
    PM_LayerUIToggler = new QMenu(this);
    PM_LayerUIToggler->setObjectName("PM_LayerUIToggler");
    GL1 = PM_LayerUIToggler->addAction(Tr("Old UI"));
    VDT1 = PM_LayerUIToggler->addAction(Tr("New UI (WIP)"));
    for (QAction* a : {GL1, VDT1})
        a->setCheckable(true);
    // Matches the constructor, which leaves the strip visible and hides the tree.
    GL1->setChecked(true);
    connect(GL1, &QAction::triggered, this, [this] { SetNewUIMode(false); });
    connect(VDT1, &QAction::triggered, this, [this] { SetNewUIMode(true); });
    TouchDragsItems1 = dev->addAction(Tr("Touch drags items"));
    TouchDragsItems1->setCheckable(true);
    TouchDragsItems1->setVisible(false);
    // SetTouchDragDrop sets this check mark in turn, which emits toggled but not triggered, so
    // there is no loop.
    connect(TouchDragsItems1, &QAction::triggered, this, [this](bool on) { SetTouchDragDrop(on); });
}

void TThumbLayers::Init(TUILayerCtrlList* List) {
    // The panel works on this list through the pointer and makes no copy: thumbnail, highlight and
    // hover flags are read and written in it directly.
    FUILayerCtrlList = List;
    SetTouchDragDrop(false);
}

int TThumbLayers::LayerCount() const {
    // Counts the layer controls, which the strip draws. RowCount counts the tree's rows, and the
    // two can differ until the rows are filled or matched to the layers.
    return FUILayerCtrlList ? FUILayerCtrlList->Count() : 0;
}

int TThumbLayers::RowCount() const {
    return FTree->topLevelItemCount();
}

int TThumbLayers::ThumbSize() const {
    return Round(64 * FDPIScale);
}

int TThumbLayers::RowHeight() const {
    // The row leaves 8 scaled pixels around the thumbnail: at scale 1.5 that is 96 + 12 = 108.
    return ThumbSize() + Round(8 * FDPIScale);
}

void TThumbLayers::SetDPIScale(float S) {
    // Zero or negative scales fall back to 1. Pictures already stored in the rows keep their size
    // until InitRow runs for them again.
    FDPIScale = S > 0 ? S : 1.0f;
    FTree->setColumnWidth(0, Round(TextMargin * FDPIScale) + Round(32 * FDPIScale));
    // As wide as the row is high, which gives the thumbnail a square cell.
    FTree->setColumnWidth(1, RowHeight());
    FTree->doItemsLayout();
}

void TThumbLayers::SetUserLevel(int V) {
    FUserLevel = V;
    DevOptions->setVisible(V > 2);
}

void TThumbLayers::SetTouchDragDrop(bool On) {
    FTouchDragDrop = On;
    // The menu entry follows, since the mode is also switched by a right click on the list and by
    // the pointer leaving it.
    TouchDragsItems1->setChecked(On);
    // Touch pans the list unless it drags items.
    FTree->viewport()->setAttribute(Qt::WA_AcceptTouchEvents, On);
}

bool TThumbLayers::CheckRow(int Row, const char* What) const {
    // For callers that may hold an index from before the list changed. The refusal is logged under
    // the caller's name in What, and the caller gives up.
    if (Row >= 0 && Row < RowCount()) return true;
    Debug(std::string(What) + ": row " + std::to_string(Row) + " is outside the layer list (ignored)");
    return false;
}

// ---- rows

void TThumbLayers::InitRow(int Row) {
    QTreeWidgetItem* it = FTree->topLevelItem(Row);
    // A missing row is passed over quietly, so refreshes may ask for a row that no longer exists.
    if (!it) return;
    const int t = ThumbSize();
    QImage img;
    // A blank pass skips the render, which is the costly part, and falls through to the white
    // placeholder below.
    if (!FVDTThumbGiveBlank && FHost.Thumbnail) {
        img = FHost.Thumbnail(Row, t);
        ++FThumbRenders;
    }
    if (img.isNull()) {
        // The placeholder has the paint's proportions, so the picture keeps its shape when the
        // real one arrives: a paint of 400 by 300 gives 64 by 48 at scale 1. Missing or empty
        // dimensions count as 4 by 3.
        QSize d = FHost.PaintDim ? FHost.PaintDim() : QSize(4, 3);
        if (d.isEmpty()) d = QSize(4, 3);
        img = QImage(d.scaled(t, t, Qt::KeepAspectRatio), QImage::Format_ARGB32);
        img.fill(Qt::white);
    }
    it->setData(1, RoleThumb, img);
    const QString name = QString::fromStdString(ShownName(FHost.LayerName ? FHost.LayerName(Row) : ""));
    it->setText(2, name);
    // The eye and the thumbnail read as the layer's own.
    const bool shown = FHost.LayerVisible ? FHost.LayerVisible(Row) : true;
    it->setData(0, Qt::AccessibleTextRole, name + ": " + Tr(shown ? "Shown" : "Hidden"));
    it->setData(1, Qt::AccessibleTextRole, name + ": " + Tr("Thumbnail"));
    for (int c = 0; c < 3; ++c)
        it->setToolTip(c, name.isEmpty() ? Tr("Right click for options") : name);
    it->setSizeHint(0, QSize(FTree->columnWidth(0), RowHeight()));
    // Without the drop flag Qt's own drop handling cannot put one row under another, so the list
    // stays flat. TLayerTree::dropEvent does not depend on the flag.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    FTree->update(FTree->model()->index(Row, 1));
}

void TThumbLayers::FillRows(bool GiveBlank) {
    // Painting is held back until the rows are complete, so the half filled list is not seen.
    FTree->setUpdatesEnabled(false);
    // Clearing the tree changes the selection, which must not pass for the user's choice. The
    // selection is lost here, and the caller has to set it again, as SetNewUIMode does.
    FFromInternal = true;
    FTree->clear();
    const int n = LayerCount();
    // The rows exist before InitRow is called, because it looks them up by index.
    for (int i = 0; i < n; ++i)
        new QTreeWidgetItem(FTree);
    FVDTThumbGiveBlank = GiveBlank;
    for (int i = 0; i < n; ++i)
        InitRow(i);
    FVDTThumbGiveBlank = false;
    FTree->setUpdatesEnabled(true);
    UpdateIconEnabled();
}

void TThumbLayers::UIAddOneLayer() {
    // The count before adding is also the index of the new row.
    const int n = RowCount();
    auto* it = new QTreeWidgetItem(FTree);
    it->setText(2, QString("Layer %1").arg(n + 1));
    SetLayerThumbVisible(n, true);
    InitRow(n);
    UpdateIconEnabled();
}

void TThumbLayers::UIDeleteOneLayer(int Index) {
    if (!CheckRow(Index, "UIDeleteOneLayer")) return;
    // Set before the removal, since the tree may move its selection to another row when the
    // selected one goes.
    FFromInternal = true;
    // Taking the item out passes its ownership to the caller, so it is deleted here.
    delete FTree->takeTopLevelItem(Index);
    UpdateIconEnabled();
}

void TThumbLayers::UIDeleteOneLayerFromTail() {
    if (RowCount() > 0) UIDeleteOneLayer(RowCount() - 1);
}

// Rows are added and removed at the end: going from 5 to 3 removes row 4, then row 3. Rows that
// stay are not read again.
void TThumbLayers::UIMatchLayerCount(int Count) {
    while (RowCount() < Count)
        UIAddOneLayer();
    while (RowCount() > Count)
        UIDeleteOneLayerFromTail();
}

void TThumbLayers::Clear() {
    FFromInternal = true;
    FTree->clear();
}

void TThumbLayers::UpdateIconEnabled() {
    const int i = GetSelectedLayerIndex();
    // Without a selection the buttons and actions keep their last state.
    if (i < 0) return;
    const TLayerToolbarState s = LayerToolbarState(RowCount(), i);
    Button_Layer_Delete->setEnabled(s.Delete);
    Button_Layer_MoveUp->setEnabled(s.MoveUp);
    Button_Layer_MoveDown->setEnabled(s.MoveDown);
    Button_Layer_Merge->setEnabled(s.Merge);
    Button_Layer_Add->setEnabled(s.Add);
    if (FActions.LayerAdd) FActions.LayerAdd->setEnabled(s.Add);
    if (FActions.LayerDelete) FActions.LayerDelete->setEnabled(s.Delete);
}

// ---- presentation and selection

void TThumbLayers::SetNewUIMode(bool V) {
    // Repeating the current mode must not refill the rows, which would drop the selection.
    if (V == FNewUIMode) return;
    FNewUIMode = V;
    FTree->setVisible(V);
    FToolbar->setVisible(V);
    FStrip->setVisible(!V);
    VDT1->setChecked(V);
    GL1->setChecked(!V);
    // The rows come up with placeholders, so switching does not wait for a render of every layer.
    // Pictures follow with the next refresh that is not blank.
    if (V) FillRows(true);
    if (FHost.OnNewUIMode) FHost.OnNewUIMode(V);
    SetSelectActivelayer(V);
    // FillRows left no selection, so the active layer's row is selected now, and the host is then
    // told the same index.
    if (V) {
        const int active = FHost.ActiveLayerIndex ? FHost.ActiveLayerIndex() : 0;
        SetVDTSelectedNode(active);
        DoApplyLayerSelection(active);
    }
}

void TThumbLayers::SetSelectActivelayer(bool V) {
    // RowClicked and ApplyActiveLayerIndex do nothing while this is off, so it has to be on for
    // the rows to steer the active layer.
    FSelectActiveLayer = V;
    SelectActiveLayer1->setChecked(V);
    if (FHost.SetSelectActiveLayerMode) FHost.SetSelectActiveLayerMode(V);
    if (V) {
        // On switching on, the row already selected becomes the active layer. With no selection
        // the host's choice stays.
        const int i = GetSelectedLayerIndex();
        if (i >= 0) DoApplyLayerSelection(i);
        RefreshVDTThumbnails(true);
    }
}

void TThumbLayers::DoApplyLayerSelection(int Index) {
    if (FHost.SetActiveLayerIndex) FHost.SetActiveLayerIndex(Index);
    Debug("Active layer index = " + std::to_string(Index));
}

void TThumbLayers::SetVDTSelectedNode(int Index) {
    if (!CheckRow(Index, "SetVDTSelectedNode")) return;
    // Moves the tree's selection as a change by the program. The host is not told; callers that
    // need that use DoApplyLayerSelection as well.
    FFromInternal = true;
    FTree->setCurrentItem(FTree->topLevelItem(Index));
}

int TThumbLayers::GetSelectedLayerIndex() const {
    const QList<QTreeWidgetItem*> sel = FTree->selectedItems();
    if (sel.isEmpty()) return -1;
    // The tree allows a single selected row, so the first item is the whole selection.
    return FTree->indexOfTopLevelItem(sel.first());
}

void TThumbLayers::RowClicked(int Row, int Column) {
    if (!FSelectActiveLayer || !CheckRow(Row, "VDTNodeClick")) return;
    Debug("VDTNodeClick() HitColumn = " + std::to_string(Column));
    // Without the callback the clicked row counts as active already, so the click does not become
    // an undo step.
    const int active = FHost.ActiveLayerIndex ? FHost.ActiveLayerIndex() : Row;
    // A user's click that picks another layer is an undo step; the eye's click is not (whether a
    // layer shows is not on the undo stack), nor a click on the layer that is active already.
    const bool userPick = !FFromInternal && Column != 0 && active != Row;
    // The row becomes active before its eye is handled. With layer 2 active, a user's click on the
    // thumbnail of row 0 sends true, 2, 0, false: an undo step from 2 to 0.
    if (FHost.UserSetActiveLayer) FHost.UserSetActiveLayer(userPick, active, Row, FFromInternal);
    if (Column == 0) {
        Debug("EyeIcon click LIndex = " + std::to_string(Row));
        // Asked again after the call above, so the eye flips for the layer the host now reports as
        // active.
        const int now = FHost.ActiveLayerIndex ? FHost.ActiveLayerIndex() : Row;
        if (FHost.LayerVisible && FHost.SetLayerVisible) FHost.SetLayerVisible(now, !FHost.LayerVisible(now));
        if (FHost.SetDirtyByContent) FHost.SetDirtyByContent();
        FTree->viewport()->update();
    }
    if (FHost.UserSetActiveLayer) FHost.UserSetActiveLayer(false, Row, Row, FFromInternal);
    // Changes count as the program's again until the next press, key or reader action clears the
    // flag.
    FFromInternal = true;
}

void TThumbLayers::ApplyActiveLayerIndex(int ToIndex, bool FromInternal) {
    // The selected row is read before the selection moves, so the row being left is refreshed as
    // well.
    ApplyActiveLayerIndex(GetSelectedLayerIndex(), ToIndex, FromInternal);
}

void TThumbLayers::ApplyActiveLayerIndex(int FrIndex, int ToIndex, bool FromInternal) {
    if (!FSelectActiveLayer || ToIndex < 0 || ToIndex >= RowCount()) return;
    // Set before the selection changes, so that whatever runs in response sees who asked for it.
    // It returns to internal at the end.
    FFromInternal = FromInternal;
    FTree->setCurrentItem(FTree->topLevelItem(ToIndex));
    DoApplyLayerSelection(ToIndex);
    // The row left, the row entered and the one below it are brought up to date at once. The other
    // rows wait for the late refresh, unless this call is itself part of one.
    if (FrIndex >= 0 && FrIndex < RowCount()) InitRow(FrIndex);
    InitRow(ToIndex);
    if (!FInLateRefresh) FLateRefresh->start();
    if (ToIndex + 1 < RowCount()) InitRow(ToIndex + 1);
    FFromInternal = true;
}

bool TThumbLayers::SelectLayerAbove() {
    const int i = GetSelectedLayerIndex();
    // Row 0 is the top, so above means one less. The host is asked for the change as an undo step
    // and the tree is not touched here. The result tells whether there was a layer above.
    if (i > 0 && FHost.UserSetActiveLayer) FHost.UserSetActiveLayer(true, i, i - 1, false);
    return i > 0;
}

bool TThumbLayers::SelectLayerBelow() {
    const int i = GetSelectedLayerIndex();
    // On the last row there is nothing below, so nothing is asked and the result is false: with
    // three rows, row 2 gives false.
    const bool ask = i >= 0 && i + 1 < RowCount();
    if (ask && FHost.UserSetActiveLayer) FHost.UserSetActiveLayer(true, i, i + 1, false);
    return ask;
}

void TThumbLayers::UserSwitchToActiveLayer(int From, int To) {
    if (FHost.UserSetActiveLayer) FHost.UserSetActiveLayer(!FFromInternal, From, To, FFromInternal);
}

// ---- flags

void TThumbLayers::SetLayerThumbVisible(int Index, bool Value) {
    if (!FUILayerCtrlList || !FUILayerCtrlList->Valid(Index)) return;
    (*FUILayerCtrlList)[Index].Thumb.LayerThumbVisible = Value;
    FStrip->update();
}

bool TThumbLayers::GetLayerThumbVisible(int Index) const {
    return FUILayerCtrlList && FUILayerCtrlList->Valid(Index) &&
           (*FUILayerCtrlList)[Index].Thumb.LayerThumbVisible;
}

void TThumbLayers::SetHighlightTopLayer(int Index, bool Value) {
    // Besides the list's own count, indexes above 255 are refused.
    if (!FUILayerCtrlList || Index < 0 || Index > std::min(FUILayerCtrlList->Count() - 1, 255)) return;
    (*FUILayerCtrlList)[Index].Thumb.HighlightLayers = Value;
    update();
}

bool TThumbLayers::GetHighlightTopLayer(int Index) const {
    return FUILayerCtrlList && FUILayerCtrlList->Valid(Index) &&
           (*FUILayerCtrlList)[Index].Thumb.HighlightLayers;
}

// ---- reordering

void TThumbLayers::OnLayerExchange(int Index0, int Index1) {
    VDTSwapLayer(Index0, Index1);
}

void TThumbLayers::VDTSwapLayer(int Index0, int Index1) {
    // In strip mode the tree may have no rows yet, so an exchange outside it is passed over
    // without a log line.
    if (Index0 < 0 || Index1 < 0 || Index0 >= RowCount() || Index1 >= RowCount()) return;
    // The rows show the layer list: both rows take their layer's name and picture again.
    InitRow(Index0);
    InitRow(Index1);
}

void TThumbLayers::DropRow(int Src, int Target, TDropMode Mode) {
    // The call was queued by the drop, so the list may have become shorter in the meantime.
    if (!CheckRow(Src, "VDTDragDrop") || !CheckRow(Target, "VDTDragDrop")) return;
    const int active = FHost.ActiveLayerIndex ? FHost.ActiveLayerIndex() : Src;
    // The dragged layer becomes the active one before the move. This happens even if the plan
    // below finds nothing to move.
    if (active != Src && FHost.UserSetActiveLayer)
        FHost.UserSetActiveLayer(!FFromInternal, active, Src, FFromInternal);
    const TLayerDropPlan plan = PlanLayerDrop(Src, Target, Mode);
    if (!plan.Move) return;
    if (FHost.UserLayerMove) FHost.UserLayerMove(plan.Src, plan.Dst);
    JustMovedNode = true;
    // Rows above the lower of the two indexes keep their layers. For a move from 4 to 2, rows 2
    // and below are read again.
    RefreshVDTThumbnailOnAndAfter(std::min(plan.Src, plan.Dst));
    UpdateIconEnabled();
}

void TThumbLayers::MoveSelectedUp() {
    const int i = GetSelectedLayerIndex();
    // Covers both the top row and no selection, which gives -1.
    if (i <= 0) return;
    if (FHost.UserLayerSwap) FHost.UserLayerSwap(i, i - 1);
    // With the active layer mode off, the tree moves the selection itself so that it stays with
    // the moved layer. With it on, the selection is left to the active layer's changes.
    if (!FSelectActiveLayer) SetVDTSelectedNode(i - 1);
    InitRow(i);
    InitRow(i - 1);
    UpdateIconEnabled();
}

void TThumbLayers::MoveSelectedDown() {
    const int i = GetSelectedLayerIndex();
    // The selected row needs a neighbour below it; the last row and no selection end here.
    if (i < 0 || i + 1 >= RowCount()) return;
    if (FHost.UserLayerSwap) FHost.UserLayerSwap(i, i + 1);
    if (!FSelectActiveLayer) SetVDTSelectedNode(i + 1);
    InitRow(i);
    InitRow(i + 1);
    UpdateIconEnabled();
}

// ---- properties

void TThumbLayers::EditLayerProperties(int Row, bool EditingName) {
    // Kept in a member because the opacity callback reads it while the dialog is open. A negative
    // row means the active layer.
    FCurrentLayerIndex = Row >= 0 ? Row : (FHost.ActiveLayerIndex ? FHost.ActiveLayerIndex() : 0);
    if (!CheckRow(FCurrentLayerIndex, "EditLayerProperties")) return;
    // The results are written by this local copy, since the dialog runs its own event loop and the
    // member could change during it.
    const int idx = FCurrentLayerIndex;
    TLayerProperties kept;
    const std::string stored = FHost.LayerName ? FHost.LayerName(idx) : "";
    // The dialog works on the name as shown. The stored form is kept beside it, because
    // NameToStore needs both to decide what to write back.
    kept.Name = ShownName(stored);
    kept.Opacity = FHost.LayerAlpha ? FHost.LayerAlpha(idx) : 1.0f;
    kept.Visible = FHost.LayerVisible ? FHost.LayerVisible(idx) : true;
    TLayerProperties result = kept;
    bool ok = false;
    {
        // The inner scope ends the dialog, and with it the callbacks that capture this panel,
        // before the final values are written.
        TDialogLayerProperties dlg(window());
        dlg.AssignLayerProperties(kept, idx, EditingName);
        // The layer changes while the user drags, so the host already holds previewed values when
        // the dialog closes.
        dlg.OnOpacityChange = [this](float a) { UpdateCurrentLayerOpacity(a); };
        dlg.OnVisibleChange = [this](int layer, bool on) {
            if (FHost.SetLayerVisible) FHost.SetLayerVisible(layer, on);
            if (FHost.UpdateAllCache) FHost.UpdateAllCache();
        };
        // An exception from the dialog counts as a cancel, so the previewed values are still taken
        // back below.
        try {
            ok = ExecPropertiesDialog ? ExecPropertiesDialog(dlg) : dlg.exec() == QDialog::Accepted;
        } catch (...) {
            ok = false;
        }
        result = dlg.GetLayerProperties();
    }
    // A cancel writes the kept values back through the same path, which undoes the preview: an
    // opacity of 0.8 dragged to 0.3 returns to 0.8.
    if (!ok) result = kept;
    if (FHost.SetLayerName) FHost.SetLayerName(idx, NameToStore(CleanLayerName(result.Name), stored));
    if (FHost.SetLayerAlpha) FHost.SetLayerAlpha(idx, result.Opacity);
    if (FHost.SetLayerVisible) FHost.SetLayerVisible(idx, result.Visible);
    if (FHost.UpdateAllCache) FHost.UpdateAllCache();
    InitRow(idx);
    SetVDTSelectedNode(idx);
    Debug("EditLayerProperties.FCurrentLayerIndex = " + std::to_string(idx));
}

void TThumbLayers::UpdateCurrentLayerOpacity(float Opacity) {
    if (FHost.SetLayerAlpha) FHost.SetLayerAlpha(FCurrentLayerIndex, Opacity);
    if (FHost.UpdateAllCache) FHost.UpdateAllCache();
}

// ---- refreshing

void TThumbLayers::RefreshVDTThumbnails(bool GiveBlank) {
    // Must come before the loop, because InitRow asks the host for the pictures. A blank pass
    // needs no fresh ones and skips it.
    if (!GiveBlank && FHost.BringThumbnailsUpToDate) FHost.BringThumbnailsUpToDate();
    // A second pass follows later to catch changes made after this one, unless this is that pass.
    if (!GiveBlank && !FInLateRefresh) FLateRefresh->start();
    FVDTThumbGiveBlank = GiveBlank;
    for (int i = 0; i < RowCount(); ++i)
        InitRow(i);
    // Reset at once, so that later calls of InitRow render again.
    FVDTThumbGiveBlank = false;
    FTree->viewport()->update();
}

void TThumbLayers::RefreshVDTThumbs() {
    RefreshVDTThumbnails(false);
}

void TThumbLayers::RefreshVDTThumbnail(int Index, bool GiveBlank) {
    // RefreshSelectedLayerThumb passes -1 when nothing is selected, and that ends here.
    if (Index < 0 || Index >= RowCount()) return;
    if (!GiveBlank && FHost.BringThumbnailsUpToDate) FHost.BringThumbnailsUpToDate();
    FVDTThumbGiveBlank = GiveBlank;
    InitRow(Index);
    FVDTThumbGiveBlank = false;
}

void TThumbLayers::RefreshVDTThumbnailOnAndAfter(int Index) {
    if (Index < RowCount() && FHost.BringThumbnailsUpToDate) FHost.BringThumbnailsUpToDate();
    if (!FInLateRefresh) FLateRefresh->start();
    // A negative index refreshes the rows from the top.
    for (int i = std::max(0, Index); i < RowCount(); ++i)
        InitRow(i);
}

void TThumbLayers::RefreshSelectedLayerThumb() {
    RefreshVDTThumbnail(GetSelectedLayerIndex(), false);
}

void TThumbLayers::RefreshThumb(const std::vector<int>& Indexes) {
    // The strip keeps no pictures of its own and asks for them as it paints, so a repaint is its
    // whole refresh.
    FStrip->update();
    for (int i : Indexes)
        RefreshVDTThumbnail(i, false);
}

void TThumbLayers::RefreshAll() {
    FStrip->update();
    RefreshVDTThumbnails(false);
}

void TThumbLayers::RefreshFromTimer() {
    // While the user is working the view, the tick is skipped altogether, the strip included.
    if (FHost.ViewInteracting && FHost.ViewInteracting()) return;
    FStrip->update();
    if (KeepRefreshing1->isChecked()) {
        // In this mode a tick renders all the rows instead of the active one.
        RefreshVDTThumbnails(false);
        return;
    }
    // The simulation goes on moving the active layer's paint after the operation that refreshed the
    // rows (a stroke, an undo, a merge, an open brings wet paint back into play): its row follows at
    // each tick (the caches were rendered just before). The other layers change only through
    // operations, which refresh their rows.
    const int active = FHost.ActiveLayerIndex ? FHost.ActiveLayerIndex() : -1;
    if (active >= 0 && active < RowCount()) InitRow(active);
}

// ---- the picture strip

QRect ThumbStripRect(int W, int H, int N, int TexW, int TexH, int M, int I) {
    if (N <= 0 || I < 0 || I >= N || TexW <= 0 || TexH <= 0) return {};
    const double boxW = W - M, boxH = static_cast<double>(H) / N - M;
    // When the margins use up the space the result is empty, which the painter skips and which
    // contains no point.
    if (boxW <= 0 || boxH <= 0) return {};
    // The smaller of the two ratios fits the picture into the box without changing its
    // proportions.
    const double k = std::min(boxW / TexW, boxH / TexH);
    const int w = std::max(1, Round(TexW * k)), h = std::max(1, Round(TexH * k));
    // Half of the free height per layer, so h + 2g is exactly H / N and the thumbnails are spread
    // evenly. In the example above, g is (200 - 184) / 2 / 2 = 4.
    const double g = (H - static_cast<double>(h) * N) / 2.0 / N;
    const double cx = W / 2.0, cy = g + h / 2.0 + I * (h + 2.0 * g);
    return QRect(Round(cx - w / 2.0), Round(cy - h / 2.0), w, h);
}

bool TThumbLayers::GetLayerOnRect(int Index) const {
    return FUILayerCtrlList && FUILayerCtrlList->Valid(Index) && (*FUILayerCtrlList)[Index].Thumb.LayerOnRect;
}

void TThumbLayers::StripMouseMove(QPoint P) {
    if (!FUILayerCtrlList) return;
    // Holds because the constructor creates FStrip as a TThumbStrip.
    auto* strip = static_cast<TThumbStrip*>(FStrip);
    bool changed = false;
    // The loop goes through all the layers without stopping at a hit, so the flag of the thumbnail
    // just left is cleared in the same pass. The strip is repainted only if a flag changed.
    for (int i = 0; i < LayerCount(); ++i) {
        bool& on = (*FUILayerCtrlList)[i].Thumb.LayerOnRect;
        const bool now = strip->ThumbRect(i).contains(P);
        changed |= on != now;
        on = now;
    }
    if (changed) FStrip->update();
}

void TThumbLayers::StripMouseLeave() {
    if (!FUILayerCtrlList) return;
    for (int i = 0; i < LayerCount(); ++i)
        (*FUILayerCtrlList)[i].Thumb.LayerOnRect = false;
    FStrip->update();
}

void TThumbLayers::StripMouseUp(QPoint P) {
    auto* strip = static_cast<TThumbStrip*>(FStrip);
    for (int i = 0; i < LayerCount(); ++i)
        if (strip->ThumbRect(i).contains(P)) ToggleThumbVisible(i);
}

void TThumbLayers::ToggleThumbVisible(int Index) {
    if (!FUILayerCtrlList || !FUILayerCtrlList->Valid(Index)) return;
    bool& shown = (*FUILayerCtrlList)[Index].Thumb.LayerThumbVisible;
    shown = !shown;
    // The proxy's copy follows the list, so the choice survives when the panel is freed. An index
    // beyond that copy changes the list alone.
    if (Index < int(ThumbLayersProxy.FLayerThumbVisible.size()))
        ThumbLayersProxy.FLayerThumbVisible[size_t(Index)] = shown;
    FStrip->update();
    // Called after both copies hold the new value, so a handler that asks the proxy gets the same
    // answer.
    if (ThumbLayersProxy.FOnActiveLayerToggle) ThumbLayersProxy.FOnActiveLayerToggle(shown, Index);
}

// ---- TThumbLayersProxy ------------------------------------------------------------------------------------

void TThumbLayersProxy::Init(int LayerCount) {
    // The panel goes first, as it was built for the previous layers.
    FreeOnDemand();
    SetLayerCount(LayerCount);
}

void TThumbLayersProxy::SetLayerCount(int LayerCount) {
    // An unchanged count keeps the flags, so hidden thumbnails stay hidden. A new count, say from
    // 3 to 4, marks them all as shown.
    if (LayerCount == FLayerCount && int(FLayerThumbVisible.size()) == LayerCount) return;
    FLayerCount = std::max(0, LayerCount);
    FLayerThumbVisible.assign(static_cast<size_t>(FLayerCount), true);
}

void TThumbLayersProxy::CreateOnDemand(QWidget* Parent, TUILayerCtrlList* List) {
    // A panel that exists already is kept as it is, whatever list is passed.
    if (ThumbLayers) return;
    if (!List || List->Count() < 2) {
        Debug("ThumbLayersProxy.CreateOnDemand: fewer than two layer controls (window not created)");
        return;
    }
    auto* w = new TThumbLayers(Host, Actions, Parent);
    // The list has to be in place before the flags below are set, because the setters do nothing
    // without it.
    w->Init(List);
    ThumbLayers = w;
    if (Parent) {
        if (!Parent->layout()) {
            auto* l = new QVBoxLayout(Parent);
            l->setContentsMargins(0, 0, 0, 0);
        }
        Parent->layout()->addWidget(w);
    }
    // Starting values for the first two layers, which the count check above guarantees. The
    // remembered flags are applied afterwards and take precedence.
    w->SetLayerThumbVisible(0, true);
    w->SetLayerThumbVisible(1, true);
    w->SetHighlightTopLayer(0, true);
    w->SetHighlightTopLayer(1, false);
    w->SetUserLevel(UserLevel);
    for (int i = 0; i < int(FLayerThumbVisible.size()); ++i)
        w->SetLayerThumbVisible(i, FLayerThumbVisible[size_t(i)]);
    w->show();
    // Done last, since the switch fills the rows from the list and calls back into the host.
    if (StartInNewUI) w->SetNewUIMode(true);
}

void TThumbLayersProxy::FreeOnDemand() {
    // Deleting a null pointer does nothing, so this may be called without a panel.
    delete ThumbLayers.data();
    ThumbLayers = nullptr;
}

bool TThumbLayersProxy::LayerThumbVisible(int Index) const {
    // While a panel exists its list decides; otherwise the remembered flags answer, and an index
    // outside them counts as hidden.
    if (ThumbLayers) return ThumbLayers->GetLayerThumbVisible(Index);
    return Index >= 0 && Index < int(FLayerThumbVisible.size()) && FLayerThumbVisible[size_t(Index)];
}

void TThumbLayersProxy::SetLayerThumbVisible(int Index, bool Value) {
    // The remembered flags may be fewer than the panel's layers, so the larger of the two counts
    // is the bound.
    const int known = std::max(int(FLayerThumbVisible.size()), ThumbLayers ? ThumbLayers->LayerCount() : 0);
    if (Index < 0 || Index >= known) {
        Debug("LayerThumbVisible: layer " + std::to_string(Index) + " is outside the layer list (ignored)");
        return;
    }
    // Entries added in between count as shown: with two flags known, setting layer 3 makes four,
    // and layer 2 is shown.
    if (Index >= int(FLayerThumbVisible.size())) FLayerThumbVisible.resize(size_t(Index) + 1, true);
    if (FLayerThumbVisible[size_t(Index)] == Value) return;
    FLayerThumbVisible[size_t(Index)] = Value;
    // Without a panel the value is just remembered for the next one, and the callback is not
    // called.
    if (ThumbLayers) {
        ThumbLayers->SetLayerThumbVisible(Index, Value);
        if (FOnActiveLayerToggle) FOnActiveLayerToggle(Value, Index);
    }
}

void TThumbLayersProxy::TryRefreshFromTimer() {
    if (ThumbLayers) ThumbLayers->RefreshFromTimer();
}

void TThumbLayersProxy::TryRefreshAll() {
    if (ThumbLayers) ThumbLayers->RefreshAll();
}

void TThumbLayersProxy::SetThumbTextureDim(int W, int H) {
    ThumbTexWidth = W;
    ThumbTexHeight = H;
}

void TThumbLayersProxy::ResetLayerVisible() {
    // Remembered flags are left as they are when there is no panel.
    if (!ThumbLayers) return;
    // Goes through the setter, so the callback is called for the layers whose remembered flag
    // really changes.
    for (int i = 0; i < ThumbLayers->LayerCount(); ++i)
        SetLayerThumbVisible(i, true);
}

} // namespace lw

#include "uThumbLayers.moc"
