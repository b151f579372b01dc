#pragma once
// An embeddable list of image files, one row per file: a thumbnail on the left, and on the right the
// file's name in bold, word-wrapped, above its folder in grey. The owner fills it through AddNode;
// every row starts with a "No preview" placeholder picture when it is first shown, which the owner may
// replace through the node's record (GetNodeData). The row under the mouse is drawn hot (the style's
// hover panel, underlined name) and a left click on a row raises OnNodeClick.
//
// The free routines below (themed row background, one line of cell text, fitting a name to a width,
// re-initialising a node) serve the other file lists too.
//
// Main thread only.
#include <QAbstractItemModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace lw {

// The data record of every node.
struct TTreeData {
    std::string Filename; // the file's path (any bytes; shown as UTF-8 with replacement characters)
    int32_t FIndex = 0;   // the owner's index of the entry
    QImage Image;         // the row's thumbnail; owned by the node
    int64_t FileSize = 0;
    double ModifiedDate = 0; // days
};
using PTreeData = TTreeData*;

// A node of the tree: its record, children, and whether it was initialised (picture and height).
struct TVirtualNode {
    TTreeData Data;
    TVirtualNode* Parent = nullptr;
    std::vector<std::unique_ptr<TVirtualNode>> Children;
    bool Initialized = false;
    int NodeHeight = 0;
};
using PVirtualNode = TVirtualNode*;

using TTreeNodeEvent = std::function<void(PTreeData TreeData)>;
using TFunctionEvent = std::function<int(int aSizeIndex)>;
using TImageTreeNotifyEvent = std::function<void(QObject* Sender)>;

class TFrameImageTree;

// The nodes behind the view: two columns ("Thumb", "File").
class TImageTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TImageTreeModel(TFrameImageTree& Frame, QObject* Parent = nullptr);
    ~TImageTreeModel() override;

    PVirtualNode AddChild(PVirtualNode Parent);
    // Every node goes (each freed through the frame).
    void Clear();
    // Counts the clears: work queued for a node checks that its generation still stands.
    uint64_t Generation() const { return FGeneration; }
    PVirtualNode NodeOf(const QModelIndex& Index) const;
    QModelIndex IndexOf(PVirtualNode Node, int Column = 0) const;
    int TopLevelCount() const { return static_cast<int>(FRoots.size()); }
    // Tells the view a node's height or picture changed.
    void NodeChanged(PVirtualNode Node);

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    const std::vector<std::unique_ptr<TVirtualNode>>& Siblings(PVirtualNode Parent) const;
    int RowOf(PVirtualNode Node) const;
    void FreeNodes();
    TFrameImageTree& FFrame;
    std::vector<std::unique_ptr<TVirtualNode>> FRoots;
    uint64_t FGeneration = 0;
};

// Draws the rows: initialises a node the first time it is shown.
class TImageTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TImageTreeDelegate(TFrameImageTree& Frame) : QStyledItemDelegate(nullptr), FFrame(Frame) {}
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
    TFrameImageTree& FFrame;
};

// The tree view: tracks the row under the mouse and reports left clicks.
class TImageTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TImageTreeView(TFrameImageTree& Frame, QWidget* Parent);

protected:
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void leaveEvent(QEvent* E) override;

private:
    TFrameImageTree& FFrame;
};

class TFrameImageTree : public QWidget {
    Q_OBJECT
public:
    // The tree's margins around cell content, as the rows are laid out.
    static constexpr int kTextMargin = 4;
    static constexpr int kMargin = 4;

    explicit TFrameImageTree(QWidget* Owner = nullptr);
    ~TFrameImageTree() override;

    TImageTreeView* VST = nullptr;
    TImageTreeModel* Model = nullptr;

    // Default node height 80, size index 0, scale 1; call once after creating and parenting.
    void Init();
    bool Initialized() const { return FInitialized; }
    PVirtualNode AddNode(const TTreeData& ATreeData);
    // Removes every row.
    void Clear();
    void Refresh();
    void SetDPIScale(float Value);
    float DPIScale() const { return FDPIScale; }
    void SetThumbSizeIndex(int Value);
    int ThumbSizeIndex() const { return FThumbSizeIndex; }
    // With ReadDPI the scale is first read from the frame's pixels per inch.
    void UpdateColumnWidth(bool ReadDPI);
    int ScaleByDPI(int v) const;
    // OnGetFontSize's answer, 10 without one. Index 0: the placeholder's text; 1: the row text.
    int FontSize(int aSizeIndex) const;
    // The frame's pixels per inch: Qt lays out in logical pixels, so it is 96 x the scale the owner
    // set (96 before any).
    int PixelsPerInch() const;
    int DefaultNodeHeight() const { return FDefaultNodeHeight; }
    PVirtualNode HotNode() const { return FHotNode; }
    // The node of the last left click (nullptr before any).
    PVirtualNode ClickedNode() const { return FClickedNode; }
    static PTreeData GetNodeData(PVirtualNode Node) { return Node ? &Node->Data : nullptr; }

    TImageTreeNotifyEvent OnNodeClick;
    TTreeNodeEvent OnInitNode;
    TFunctionEvent OnGetFontSize;

    // The shared thumbnail side for a size index (0 small, 1 medium, 2 large).
    static int ThumbSize(int aSizeIndex);

    // Tree handlers.
    void VSTInitNode(PVirtualNode Node);
    void VSTDrawNode(QPainter& Canvas, const QStyleOptionViewItem& Option, PVirtualNode Node, int Column);
    int VSTGetNodeWidth(QPainter* Canvas, PVirtualNode Node, int Column, int Current) const;
    void VSTFreeNode(PVirtualNode Node);
    void VSTMouseMove(const QPoint& Pos);
    void SetHotNode(PVirtualNode Node);
    void NodeClicked(PVirtualNode Node);

private:
    bool FInitialized = false;
    float FDPIScale = 0;
    PVirtualNode FHotNode = nullptr;
    PVirtualNode FClickedNode = nullptr;
    int FThumbSizeIndex = 0;
    int FDefaultNodeHeight = 80;
};

// The style's hover panel (State 2: hot) over Rect.
void DrawThemedTreeItem(int State, QPainter& Canvas, const QRect& Rect, const QWidget* Widget);
// One line of a block of LineCount lines centred in Rect: colour, bold, underline, left-aligned and
// clipped to its line's rectangle.
void DrawCellTextLine(const QString& Text, QColor Color, bool Bold, bool Underline, int LineIndex,
                      int LineCount, QPainter& Canvas, const QRect& Rect);
// Makes the font bold and wraps Text ("\r\n" between lines) at the column where it first reaches
// MaxWidth pixels; a line breaks only after a blank, a hyphen or a tab, never inside quotes.
QString FitTextToWidth(const QString& Text, QFont& Font, int MaxWidth);
// Wraps Line at MaxCol columns: breaks after one of BreakChars, never inside '...' or "...".
QString WrapText(const QString& Line, const QString& BreakStr, const QString& BreakChars, int MaxCol);
// Re-initialises the node (its placeholder picture and height) and repaints it; nothing for nullptr.
void ReinitAndRepaintNode(TFrameImageTree* Tree, PVirtualNode Node);
// A child of Parent (nullptr: top level) with Data's file name, index, size and date; no picture.
PVirtualNode AddTreeDataNode(TFrameImageTree& Tree, PVirtualNode Parent, const TTreeData& Data);

} // namespace lw
