/*
 * Lists files as rows of thumbnail, wrapped name and folder. A node enters the model bare; the
 * delegate has the frame initialise it at its first paint, then queues a new layout because the
 * row height changes. The view passes hover and clicks to the frame, which keeps raw pointers to
 * the hot and clicked nodes, so nodes are released through the frame to drop those pointers in
 * time. Init must run before rows are shown, since the scale starts at 0 and heights are
 * multiplied by it. The thumbnail sizes are one table for all frames.
 */
#include "uFrImageTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScroller>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "uDialogProgress.h" // MinimizeFileName
#include "uFormUtils.h"
#include "uTranslate.h"

namespace lw {

namespace {

// The thumbnail sides of the three size indices, shared by every list.
constexpr int kBaseThumbSizes[3] = {64, 100, 160};
// The scaled copy that SetDPIScale rewrites. Since it is global, a scale set on one frame also
// changes what ThumbSize returns for the others.
int gThumbSizes[3] = {64, 100, 160};

QString Utf8(const std::string& s) {
    // The length is passed along, so a zero byte inside the name does not cut it short.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The part after the last "/" or "\" and the part before it (without that delimiter).
QString NamePart(const QString& path) {
    // A missing delimiter gives -1, so the maximum picks the later of the two: "a/b\c.png" has
    // them at 1 and 3 and yields "c.png".
    const int i = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return i < 0 ? path : path.mid(i + 1);
}
QString FolderPart(const QString& path) {
    const int i = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    // A file directly under "/" gives an empty folder, just as a bare name does.
    return i < 0 ? QString() : path.left(i);
}

} // namespace

// ---- free routines -------------------------------------------------------------------------------

void DrawThemedTreeItem(int State, QPainter& Canvas, const QRect& Rect, const QWidget* Widget) {
    QStyleOptionViewItem opt;
    opt.rect = Rect;
    opt.state = QStyle::State_Enabled;
    if (State == 2) opt.state |= QStyle::State_MouseOver;
    if (Widget) opt.palette = Widget->palette();
    opt.widget = Widget;
    QStyle* style = Widget ? Widget->style() : QApplication::style();
    Canvas.save();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, &Canvas, Widget);
    if (State == 2) {
        // Most styles leave hover to the view: a light wash of the highlight colour marks the row.
        QColor wash = opt.palette.color(QPalette::Highlight);
        // An alpha of 48 out of 255 keeps the panel beneath visible; VSTDrawNode draws the text
        // afterwards, on top of the wash.
        wash.setAlpha(48);
        Canvas.fillRect(Rect, wash);
    }
    Canvas.restore();
}

void DrawCellTextLine(const QString& Text, QColor Color, bool Bold, bool Underline, int LineIndex,
                      int LineCount, QPainter& Canvas, const QRect& Rect) {
    const int h = QFontMetrics(Canvas.font()).height(); // the text height of "Wq": ascent + descent
    // Centres the whole block, then steps down to this line: three lines of 16 in a height of 68
    // start at 10, 26 and 42. A block taller than Rect gets a negative start.
    QRect r = Rect.translated(0, (Rect.height() - LineCount * h) / 2 + LineIndex * h);
    // Font and pen are set before save(), so they stay on the canvas after the call; just the clip
    // is undone. That is why bold and underline are both set anew here.
    QFont f = Canvas.font();
    f.setBold(Bold);
    f.setUnderline(Underline);
    Canvas.setFont(f);
    Canvas.setPen(Color);
    Canvas.save();
    // Intersecting keeps the cell clip set by the delegate, so a block that is too tall cannot
    // paint over neighbouring rows.
    Canvas.setClipRect(r, Qt::IntersectClip);
    Canvas.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
    Canvas.restore();
}

QString WrapText(const QString& Line, const QString& BreakStr, const QString& BreakChars, int MaxCol) {
    static const QString quoteChars = QStringLiteral("'\"");
    const int len = static_cast<int>(Line.size());
    QString result;
    // col counts from 1 within the current line, linePos is where that line starts, and breakPos
    // is the last usable break since then, or -1. A blank in quote means the scan is outside
    // quotes.
    int col = 1, pos = 0, linePos = 0, breakPos = -1;
    QChar quote = QLatin1Char(' ');
    while (pos < len) {
        const QChar cur = Line[pos];
        if (BreakChars.contains(cur)) {
            if (quote == QLatin1Char(' ')) breakPos = pos;
        } else if (quoteChars.contains(cur)) {
            if (cur == quote)
                quote = QLatin1Char(' ');
            else if (quote == QLatin1Char(' '))
                quote = cur;
        }
        ++pos;
        ++col;
        // The break is made at the last break character passed, not at the limit. "my photo.png"
        // with MaxCol 6 reaches the limit after "my pho" and gives "my " and "photo.png"; the
        // second part has no break character and stays whole, however long. An unclosed quote
        // holds off breaks to the end of the text.
        if (!quoteChars.contains(quote) && col > MaxCol && breakPos > linePos) {
            result += Line.mid(linePos, breakPos - linePos + 1);
            linePos = breakPos + 1;
            // Blanks after the break do not start the next line.
            while (linePos < len && linePos >= pos && BreakChars.contains(Line[linePos]))
                ++linePos;
            // The skip above can carry linePos past pos; scanning on from the old pos would count
            // the dropped characters and start col at 0 or below.
            pos = std::max(pos, linePos);
            // Text that ends at the break gets no BreakStr, so no empty last line appears.
            if (linePos < len) result += BreakStr;
            col = pos - linePos + 1;
            breakPos = -1;
        }
    }
    result += Line.mid(linePos);
    return result;
}

QString FitTextToWidth(const QString& Text, QFont& Font, int MaxWidth) {
    // Changes the caller's font, which must then be used for drawing, as the widths are measured
    // in bold.
    Font.setBold(true);
    const QFontMetrics fm(Font);
    int i = static_cast<int>(Text.size());
    // Finds the shortest prefix that reaches MaxWidth. Its character count serves as the column
    // limit for later lines too, so for those the pixel width is an estimate. A zero or negative
    // MaxWidth gives a limit of 1.
    for (int c = 1; c <= Text.size(); ++c)
        if (fm.horizontalAdvance(Text.left(c)) >= MaxWidth) {
            i = c;
            break;
        }
    return WrapText(Text, QStringLiteral("\r\n"), QStringLiteral(" -\t"), i);
}

void ReinitAndRepaintNode(TFrameImageTree* Tree, PVirtualNode Node) {
    if (!Tree || !Node) return;
    // The height must be set before NodeChanged, which makes the view ask for sizes again. Any
    // picture the owner had put in the record is replaced by the placeholder.
    Tree->VSTInitNode(Node);
    Tree->Model->NodeChanged(Node);
}

PVirtualNode AddTreeDataNode(TFrameImageTree& Tree, PVirtualNode Parent, const TTreeData& Data) {
    PVirtualNode n = Tree.Model->AddChild(Parent);
    // AddChild has already announced the row, so a slot on rowsInserted sees the record still
    // empty.
    n->Data.Filename = Data.Filename;
    n->Data.FIndex = Data.FIndex;
    n->Data.FileSize = Data.FileSize;
    n->Data.ModifiedDate = Data.ModifiedDate;
    return n;
}

// ---- model -----------------------------------------------------------------------------------------

TImageTreeModel::TImageTreeModel(TFrameImageTree& Frame, QObject* Parent)
    : QAbstractItemModel(Parent), FFrame(Frame) {}

TImageTreeModel::~TImageTreeModel() {
    // Calls into the frame, which must therefore outlive the model.
    FreeNodes();
}

void TImageTreeModel::FreeNodes() {
    std::function<void(std::vector<std::unique_ptr<TVirtualNode>>&)> release =
        [&](std::vector<std::unique_ptr<TVirtualNode>>& nodes) {
            for (auto& n : nodes) {
                // Children go before their parent. This empties the records; the memory itself is
                // freed when the owning vectors are cleared or destroyed.
                release(n->Children);
                FFrame.VSTFreeNode(n.get());
            }
        };
    release(FRoots);
}

void TImageTreeModel::Clear() {
    // Queued work from the delegate compares this number before it touches its node pointer, so it
    // has to change with each clear.
    ++FGeneration;
    beginResetModel();
    FreeNodes();
    FRoots.clear();
    endResetModel();
}

const std::vector<std::unique_ptr<TVirtualNode>>& TImageTreeModel::Siblings(PVirtualNode Parent) const {
    return Parent ? Parent->Children : FRoots;
}

int TImageTreeModel::RowOf(PVirtualNode Node) const {
    const auto& s = Siblings(Node->Parent);
    // A linear search, so IndexOf costs more as the list grows. Node is dereferenced to find its
    // siblings and must still be alive.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == Node) return static_cast<int>(i);
    return -1;
}

PVirtualNode TImageTreeModel::AddChild(PVirtualNode Parent) {
    auto& s = const_cast<std::vector<std::unique_ptr<TVirtualNode>>&>(Siblings(Parent));
    const int row = static_cast<int>(s.size());
    beginInsertRows(Parent ? IndexOf(Parent) : QModelIndex(), row, row);
    auto node = std::make_unique<TVirtualNode>();
    node->Parent = Parent;
    // The node lives on the heap, so this pointer stays valid when the vector grows, until the
    // model is cleared or destroyed.
    PVirtualNode raw = node.get();
    s.push_back(std::move(node));
    endInsertRows();
    return raw;
}

PVirtualNode TImageTreeModel::NodeOf(const QModelIndex& Index) const {
    // An invalid index gives nullptr, which Siblings takes as the top level; index() and
    // rowCount() rely on that for the root.
    return Index.isValid() ? static_cast<PVirtualNode>(Index.internalPointer()) : nullptr;
}

QModelIndex TImageTreeModel::IndexOf(PVirtualNode Node, int Column) const {
    if (!Node) return {};
    const int row = RowOf(Node);
    return row < 0 ? QModelIndex() : createIndex(row, Column, Node);
}

void TImageTreeModel::NodeChanged(PVirtualNode Node) {
    const QModelIndex a = IndexOf(Node, 0), b = IndexOf(Node, 1);
    if (!a.isValid()) return;
    emit dataChanged(a, b);
    // Row heights come from sizeHint, and this signal makes the view lay its rows out again.
    emit FFrame.VST->itemDelegate()->sizeHintChanged(a);
}

QModelIndex TImageTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
    const auto& s = Siblings(NodeOf(Parent));
    if (Row < 0 || Row >= static_cast<int>(s.size()) || Column < 0 || Column > 1) return {};
    return createIndex(Row, Column, s[Row].get());
}

QModelIndex TImageTreeModel::parent(const QModelIndex& Child) const {
    PVirtualNode n = NodeOf(Child);
    return n && n->Parent ? IndexOf(n->Parent) : QModelIndex();
}

int TImageTreeModel::rowCount(const QModelIndex& Parent) const {
    // By Qt's convention children hang under column 0, so the other column reports none.
    if (Parent.isValid() && Parent.column() != 0) return 0;
    return static_cast<int>(Siblings(NodeOf(Parent)).size());
}

int TImageTreeModel::columnCount(const QModelIndex&) const {
    return 2;
}

QVariant TImageTreeModel::data(const QModelIndex& Index, int Role) const {
    PVirtualNode n = NodeOf(Index);
    if (!n) return {};
    const QString path = Utf8(n->Data.Filename);
    switch (Role) {
    case Qt::DisplayRole:
        if (Index.column() == 1) return NamePart(path);
        return {};
    case Qt::AccessibleTextRole: {
        const QString folder = FolderPart(path);
        // Both columns read the same: "/pics/a.png" becomes "a.png, /pics".
        return folder.isEmpty() ? NamePart(path) : NamePart(path) + ", " + folder;
    }
    case Qt::AccessibleDescriptionRole:
        if (Index.column() == 0)
            return n->Data.Image.isNull() ? QString() : QString::fromUtf8(_("Thumbnail"));
        return path;
    default:
        return {};
    }
}

QVariant TImageTreeModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
    if (Section == 0) return QStringLiteral("Thumb");
    if (Section == 1) return QStringLiteral("File");
    return {};
}

// ---- delegate and view -------------------------------------------------------------------------

void TImageTreeDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                               const QModelIndex& Index) const {
    // The cast needs the view to use this model directly; a proxy model in between would break it.
    auto* model = static_cast<const TImageTreeModel*>(Index.model());
    PVirtualNode n = model->NodeOf(Index);
    if (!n) return;
    if (!n->Initialized) {
        // Up to now sizeHint has reported the default height of 80; afterwards it reports
        // NodeHeight, 68 at scale 1. The current paint still uses the old rectangle.
        FFrame.VSTInitNode(n);
        // The row's height changed: lay the rows out again once this paint is over.
        // A Clear in between frees the node: the generation tells.
        QMetaObject::invokeMethod(
            FFrame.Model,
            [m = FFrame.Model, n, g = FFrame.Model->Generation()] {
                if (m->Generation() == g) m->NodeChanged(n);
            },
            Qt::QueuedConnection);
    }
    Painter->save();
    Painter->setClipRect(Option.rect, Qt::IntersectClip);
    FFrame.VSTDrawNode(*Painter, Option, n, Index.column());
    Painter->restore();
}

QSize TImageTreeDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& Index) const {
    auto* model = static_cast<const TImageTreeModel*>(Index.model());
    PVirtualNode n = model->NodeOf(Index);
    if (!n) return {};
    const int h = n->Initialized ? n->NodeHeight : FFrame.DefaultNodeHeight();
    return QSize(FFrame.VSTGetNodeWidth(nullptr, n, Index.column(), 0), h);
}

TImageTreeView::TImageTreeView(TFrameImageTree& Frame, QWidget* Parent) : QTreeView(Parent), FFrame(Frame) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

void TImageTreeView::mouseMoveEvent(QMouseEvent* E) {
    FFrame.VSTMouseMove(E->position().toPoint());
    QTreeView::mouseMoveEvent(E);
}

void TImageTreeView::mouseReleaseEvent(QMouseEvent* E) {
    QTreeView::mouseReleaseEvent(E);
    if (E->button() != Qt::LeftButton) return;
    const QModelIndex i = indexAt(E->position().toPoint());
    // Where the button was pressed is not checked here: the row under the release counts. The call
    // comes last, so a click handler that clears the list leaves no dead node in use.
    if (i.isValid()) FFrame.NodeClicked(FFrame.Model->NodeOf(i));
}

void TImageTreeView::leaveEvent(QEvent* E) {
    // No further move event arrives once the mouse is outside, so the highlight is dropped here.
    FFrame.SetHotNode(nullptr);
    QTreeView::leaveEvent(E);
}

// ---- frame ---------------------------------------------------------------------------------------

TFrameImageTree::TFrameImageTree(QWidget* Owner) : QWidget(Owner) {
    resize(320, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    VST = new TImageTreeView(*this, this);
    VST->setObjectName("VST");
    // As a child of the view the model is destroyed with it, which the frame's destructor depends
    // on.
    Model = new TImageTreeModel(*this, VST);
    VST->setModel(Model);
    VST->setItemDelegate(new TImageTreeDelegate(*this));
    // setItemDelegate does not take ownership, so the view is made the parent to free the
    // delegate.
    VST->itemDelegate()->setParent(VST);
    VST->setCursor(Qt::PointingHandCursor);
    VST->setToolTip(QString::fromUtf8(_("Right click for options")));
    VST->setAccessibleName(QString::fromUtf8(_("Image files")));
    QFont f = VST->font();
    f.setPixelSize(13);
    VST->setFont(f);
    VST->setHeaderHidden(true);
    VST->setRootIsDecorated(false);
    // Rows change height when they are initialised, so the view may not assume one height for all.
    VST->setUniformRowHeights(false);
    VST->setSelectionMode(QAbstractItemView::SingleSelection);
    VST->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    VST->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    VST->header()->setStretchLastSection(true);
    VST->header()->setSectionsMovable(true);
    VST->setColumnWidth(0, 120);
    VST->setColumnWidth(1, 196);
    QScroller::grabGesture(VST->viewport(), QScroller::TouchGesture);
    layout->addWidget(VST);
}

// Destroying the view destroys the model, whose destructor calls VSTFreeNode, and that reads the
// frame's hot and clicked pointers. Left to ~QWidget, this would happen after the frame's own
// members were gone.
TFrameImageTree::~TFrameImageTree() {
    // The nodes are released (VSTFreeNode) while the frame is still whole.
    delete VST;
    VST = nullptr;
    Model = nullptr;
}

int TFrameImageTree::ThumbSize(int aSizeIndex) {
    return gThumbSizes[std::clamp(aSizeIndex, 0, 2)];
}

void TFrameImageTree::Init() {
    FDefaultNodeHeight = 80;
    FThumbSizeIndex = 0;
    // The scale starts at 0, so the first call passes the equality check, fills the size table and
    // sets the thumbnail column to 64 + 8 = 72.
    SetDPIScale(1);
    FInitialized = true;
}

PVirtualNode TFrameImageTree::AddNode(const TTreeData& ATreeData) {
    return AddTreeDataNode(*this, nullptr, ATreeData);
}

void TFrameImageTree::Clear() {
    // Node pointers that callers kept from AddNode are dead after this as well.
    FHotNode = nullptr;
    FClickedNode = nullptr;
    Model->Clear();
}

void TFrameImageTree::Refresh() {
    // Paints at once if the viewport is visible, so newly shown rows are initialised before this
    // returns; update() then queues another pass.
    VST->viewport()->repaint();
    VST->viewport()->update();
}

void TFrameImageTree::SetDPIScale(float Value) {
    if (Value == FDPIScale) return;
    FDPIScale = Value;
    // Works from the base sizes, so rounding does not build up over several changes: 1.25 gives
    // 80, 125 and 200. Rows already initialised keep their height and picture until they are
    // initialised again.
    for (int i = 0; i < 3; ++i)
        gThumbSizes[i] = static_cast<int>(std::nearbyint(FDPIScale * kBaseThumbSizes[i]));
    // Passing true would read the scale again and call back into this method.
    UpdateColumnWidth(false);
}

void TFrameImageTree::SetThumbSizeIndex(int Value) {
    FThumbSizeIndex = std::clamp(Value, 0, 2);
    UpdateColumnWidth(true);
}

int TFrameImageTree::PixelsPerInch() const {
    return static_cast<int>(std::nearbyint(96.0f * (FDPIScale > 0 ? FDPIScale : 1.0f)));
}

void TFrameImageTree::UpdateColumnWidth(bool ReadDPI) {
    // The scale passes through whole pixels per inch: 1.25 gives 120 and comes back unchanged,
    // while 1.1 gives 106 and becomes about 1.104. A scale still at 0 becomes 1.
    if (ReadDPI) SetDPIScale(PixelsPerInch() / 96.0f);
    VST->setColumnWidth(0, ThumbSize(FThumbSizeIndex) + ScaleByDPI(8));
}

int TFrameImageTree::ScaleByDPI(int v) const {
    return static_cast<int>(std::nearbyint(FDPIScale * float(v)));
}

int TFrameImageTree::FontSize(int aSizeIndex) const {
    return OnGetFontSize ? OnGetFontSize(aSizeIndex) : 10;
}

void TFrameImageTree::VSTInitNode(PVirtualNode Node) {
    if (!Node) return;
    // Runs before the placeholder is made, so a picture set in this callback is overwritten; the
    // owner has to set it later.
    if (OnInitNode) OnInitNode(&Node->Data);
    Node->NodeHeight = ScaleByDPI(68);
    Node->Data.Image = CreateNoPreviewBitmap(ThumbSize(FThumbSizeIndex), FontSize(0));
    Node->Initialized = true;
}

void TFrameImageTree::VSTDrawNode(QPainter& Canvas, const QStyleOptionViewItem& Option, PVirtualNode Node,
                                  int Column) {
    const QRect cell = Option.rect;
    // The panel spans the full row although this runs once per cell; the delegate's clip lets each
    // cell paint its own share, and the parts join up.
    const QRect row(0, cell.top(), VST->viewport()->width(), cell.height());
    if (Node == FHotNode) DrawThemedTreeItem(2, Canvas, row, VST);
    Canvas.setBackgroundMode(Qt::TransparentMode);
    QFont font = VST->font();
    font.setPointSize(FontSize(1));
    Canvas.setFont(font);
    QRect r = cell.adjusted(kTextMargin, 0, -kTextMargin, 0);
    r.setRight(r.right() - 1);
    r.setBottom(r.bottom() - 1);

    if (Column == 0) {
        const QImage& img = Node->Data.Image;
        if (img.isNull()) return;
        // Converts device pixels to logical ones: a 128 pixel image at ratio 2 is drawn 64 wide.
        const qreal ratio = img.devicePixelRatio();
        const int w = static_cast<int>(img.width() / ratio), h = static_cast<int>(img.height() / ratio);
        // With a column of 72 and a picture of 64, (72 - 64 - 4) / 2 places it 2 from the left
        // edge.
        const int x = cell.left() + (VST->columnWidth(0) - w - kMargin) / 2;
        const int y = cell.top() + (cell.height() - h - kMargin) / 2;
        Canvas.drawImage(QRect(x, y, w, h), img);
        return;
    }

    const int w = r.width();
    const QString path = Utf8(Node->Data.Filename);
    const QString name = NamePart(path);
    // Measured before the bold font is set, because the folder line is drawn in the plain one.
    const QString folder = MinimizeFileName(FolderPart(path), QFontMetrics(Canvas.font()), w);
    QFont bold = Canvas.font();
    const QStringList lines =
        FitTextToWidth(name, bold, w - ScaleByDPI(32)).split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
    // DrawCellTextLine takes the line height from the font it finds on the canvas. With bold set
    // first, all lines of the block, the folder included, use the same height and line up.
    Canvas.setFont(bold);
    const int n = static_cast<int>(lines.size()) + 1;
    for (int i = 0; i < lines.size(); ++i)
        DrawCellTextLine(lines[i], QColor(0, 0, 0), true, Node == FHotNode, i, n, Canvas, r);
    DrawCellTextLine(folder, QColor(0x80, 0x80, 0x80), false, false, n - 1, n, Canvas, r);
}

int TFrameImageTree::VSTGetNodeWidth(QPainter* Canvas, PVirtualNode Node, int Column, int Current) const {
    if (Column == 0) {
        const QImage& img = Node->Data.Image;
        return img.isNull() ? Current : static_cast<int>(img.width() / img.devicePixelRatio());
    }
    const QFontMetrics fm = Canvas ? Canvas->fontMetrics() : VST->fontMetrics();
    // Measures the full path on one line, without the wrapping done when drawing.
    return 2 * kTextMargin + fm.horizontalAdvance(Utf8(Node->Data.Filename));
}

void TFrameImageTree::VSTFreeNode(PVirtualNode Node) {
    if (!Node) return;
    // Both pointers are dropped here so that they cannot outlive the node, which the model deletes
    // afterwards.
    if (Node == FHotNode) FHotNode = nullptr;
    if (Node == FClickedNode) FClickedNode = nullptr;
    Node->Data.Image = QImage();
    Node->Data.Filename.clear();
    Node->Data.FileSize = 0;
    Node->Data.FIndex = 0;
}

void TFrameImageTree::VSTMouseMove(const QPoint& Pos) {
    if (IsAppForeground() && !VST->hasFocus()) VST->setFocus(Qt::MouseFocusReason);
    // Over empty space the index is invalid, NodeOf gives nullptr and no row stays hot.
    SetHotNode(Model->NodeOf(VST->indexAt(Pos)));
}

void TFrameImageTree::SetHotNode(PVirtualNode Node) {
    if (Node == FHotNode) return;
    auto repaintRow = [this](PVirtualNode n) {
        // The old node must still be alive, since IndexOf reads its parent; nullptr gives an
        // invalid index and is skipped.
        const QModelIndex i = Model->IndexOf(n);
        if (!i.isValid()) return;
        const QRect r = VST->visualRect(i);
        VST->viewport()->update(QRect(0, r.top(), VST->viewport()->width(), r.height()));
    };
    PVirtualNode old = FHotNode;
    FHotNode = Node;
    repaintRow(old);
    repaintRow(Node);
}

void TFrameImageTree::NodeClicked(PVirtualNode Node) {
    if (!Node) return;
    // Stored before the callback, which receives just the frame and can read the node through
    // ClickedNode().
    FClickedNode = Node;
    if (OnNodeClick) OnNodeClick(this);
}

} // namespace lw
