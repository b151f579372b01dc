#pragma once
// The layer list of the layers panel: one row per paint layer with its eye, thumbnail and name, a
// toolbar (move up and down, merge, the properties menu, add, delete), drag to reorder, and the
// layer properties dialog. Picking a row makes its layer active while "Select Active layer" is on
// (a user's click records an undo step; the program's own selections do not).
//
// ThumbLayersProxy is the program's one holder of the window: it creates it on demand in the
// panel's host area, keeps each layer's shown flag while no window exists, and tells the layers
// panel when a flag changes (OnActiveLayerToggle).
//
// The window reaches the painting only through TThumbLayersHost (bound by the composition root)
// and the main window's actions. Main thread only.
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace lw {

class TDialogLayerProperties;
class TUILayerCtrlList;

struct TThumbLayersHost {
    std::function<int()> ActiveLayerIndex;
    std::function<std::string(int)> LayerName;
    std::function<void(int, const std::string&)> SetLayerName;
    std::function<float(int)> LayerAlpha;
    std::function<void(int, float)> SetLayerAlpha;
    std::function<bool(int)> LayerVisible;
    std::function<void(int, bool)> SetLayerVisible;
    // The layer manager's select-active-layer mode with the caches' three-stack mode (under the
    // GPU pause), and the plain switch of the active layer.
    std::function<void(bool)> SetSelectActiveLayerMode;
    std::function<void(int)> SetActiveLayerIndex;
    // Layer i's thumbnail fitted into Size x Size (null: none yet); the paint-map size.
    std::function<QImage(int Layer, int Size)> Thumbnail;
    // Renders the thumbnail cache from the layers as they are now (before rows read their pictures:
    // an undo or a merge has just changed them).
    std::function<void()> BringThumbnailsUpToDate;
    // The brush is on the paper, or the history restores: no late look at the pictures now (it
    // comes once the work is done).
    std::function<bool()> BrushDown;
    std::function<QSize()> PaintDim;
    // The main window's operations.
    std::function<void(bool SaveUndo, int From, int To, bool FromInternal)> UserSetActiveLayer;
    std::function<void(int, int)> UserLayerSwap;
    std::function<void(int, int)> UserLayerMove;
    std::function<void()> Merge; // the layers panel's merge (with its warning)
    std::function<void()> UpdateAllCache;
    std::function<void()> SetDirtyByContent;
    // Panning, rotating, zooming or moving the view: no timed refresh then.
    std::function<bool()> ViewInteracting;
    // The layers panel follows the presentation (its side columns make way for the rows).
    std::function<void(bool)> OnNewUIMode;
};

// The main window's actions the list's buttons and menu use (each may be nullptr).
struct TThumbLayersActions {
    QAction *LayerAdd = nullptr, *LayerDelete = nullptr, *Duplicate = nullptr, *LayerBelow = nullptr,
            *LayerAbove = nullptr, *ClearArtwork = nullptr, *ClearActiveLayer = nullptr,
            *ClearWetOnly = nullptr, *ClearSettledOnly = nullptr;
};

// Where a dragged row lands relative to the row under the pointer.
enum class TDropMode { dmAbove, dmOnNode, dmBelow, dmNowhere };

// The layer move a drop asks for: Move false when it would change nothing.
struct TLayerDropPlan {
    bool Move = false;
    int Src = -1;
    int Dst = -1;
};
TLayerDropPlan PlanLayerDrop(int SrcIndex, int TargetIndex, TDropMode Mode);

// The toolbar's enabled states for n rows with row i selected.
struct TLayerToolbarState {
    bool MoveUp = false, MoveDown = false, Merge = false, Delete = false, Add = true;
};
TLayerToolbarState LayerToolbarState(int RowCount, int Selected);
// Layers a painting may have: 32 up to a 512 limit value, else at least one more than now.
int LayerLimit(int RowCount, int LimitValue);
// The picture strip (the window's first presentation): thumbnail I of N in a strip W x H, for
// thumbnails of TexW x TexH fitted with margin M, stacked from the top with equal gaps.
QRect ThumbStripRect(int W, int H, int N, int TexW, int TexH, int M, int I);

class TThumbLayers : public QWidget {
    Q_OBJECT
public:
    TThumbLayers(TThumbLayersHost& Host, const TThumbLayersActions& Actions, QWidget* Parent = nullptr);
    ~TThumbLayers() override;

    void Init(TUILayerCtrlList* List);
    int LayerCount() const;
    int RowCount() const;

    bool NewUIMode() const { return FNewUIMode; }
    void SetNewUIMode(bool V);
    bool SelectActivelayer() const { return FSelectActiveLayer; }
    void SetSelectActivelayer(bool V);
    int UserLevel() const { return FUserLevel; }
    void SetUserLevel(int V);
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float S);
    bool TouchDragDrop() const { return FTouchDragDrop; }
    void SetTouchDragDrop(bool On);

    // Rows.
    void UIAddOneLayer();
    void UIDeleteOneLayer(int Index);
    void UIDeleteOneLayerFromTail();
    void UIMatchLayerCount(int Count);
    void Clear();
    void FillRows(bool GiveBlank);
    void UpdateIconEnabled();

    // Selection and the active layer.
    void ApplyActiveLayerIndex(int ToIndex, bool FromInternal);
    void ApplyActiveLayerIndex(int FrIndex, int ToIndex, bool FromInternal);
    void DoApplyLayerSelection(int Index);
    void SetVDTSelectedNode(int Index);
    int GetSelectedLayerIndex() const;
    bool SelectLayerAbove();
    bool SelectLayerBelow();
    void UserSwitchToActiveLayer(int From, int To);
    // A click on a row (column 0: the eye), as the user's or the program's.
    void RowClicked(int Row, int Column);

    // The shown flags and highlight of the list's items (no event).
    void SetLayerThumbVisible(int Index, bool Value);
    bool GetLayerThumbVisible(int Index) const;
    void SetHighlightTopLayer(int Index, bool Value);
    bool GetHighlightTopLayer(int Index) const;
    bool GetLayerOnRect(int Index) const;

    // Reordering.
    void OnLayerExchange(int Index0, int Index1);
    void VDTSwapLayer(int Index0, int Index1);
    // The drop of row Src on row Target (what the tree's drop runs).
    void DropRow(int Src, int Target, TDropMode Mode);
    void MoveSelectedUp();
    void MoveSelectedDown();

    // Properties.
    void EditLayerProperties(int Row, bool EditingName);
    void UpdateCurrentLayerOpacity(float Opacity);
    // The dialog's modal run (tests replace it); returns whether OK closed it.
    std::function<bool(TDialogLayerProperties&)> ExecPropertiesDialog;

    // Refreshing.
    void RefreshAll();
    void RefreshFromTimer();
    void RefreshVDTThumbs();
    void RefreshVDTThumbnails(bool GiveBlank);
    void RefreshVDTThumbnail(int Index, bool GiveBlank);
    void RefreshVDTThumbnailOnAndAfter(int Index);
    void RefreshSelectedLayerThumb();
    void RefreshThumb(const std::vector<int>& Indexes);
    int ThumbSize() const;
    int RowHeight() const;
    // Thumbnail renders since creation (the bench and the brush-down check read it).
    int ThumbRenders() const { return FThumbRenders; }

    QTreeWidget* VDT() const { return FTree; }
    TThumbLayersHost& Host() const { return FHost; }
    QWidget* PanelToolbar() const { return FToolbar; }
    // The picture strip: each layer's thumbnail stacked; a click toggles whether it shows.
    QWidget* Strip() const { return FStrip; }
    // The strip's pointer: which thumbnails it lies on (hover frame), and a release there.
    void StripMouseMove(QPoint P);
    void StripMouseLeave();
    void StripMouseUp(QPoint P);
    // Toggles the thumbnail's shown flag as a click on it does, raising the proxy's event.
    void ToggleThumbVisible(int Index);
    QToolButton *Button_Layer_MoveUp = nullptr, *Button_Layer_MoveDown = nullptr,
                *Button_Layer_Merge = nullptr, *Button_Layer_menu = nullptr, *Button_Layer_Add = nullptr,
                *Button_Layer_Delete = nullptr;
    QMenu* PM_Menu = nullptr;
    QAction *Properties1 = nullptr, *DevOptions = nullptr, *RefreshAll1 = nullptr,
            *RefreshSelected1 = nullptr, *KeepRefreshing1 = nullptr, *SelectActiveLayer1 = nullptr,
            *TouchDragsItems1 = nullptr, *BackToOldUI1 = nullptr;
    // The strip's pop-up: "Old UI" and "New UI (WIP)".
    QMenu* PM_LayerUIToggler = nullptr;
    QAction *GL1 = nullptr, *VDT1 = nullptr;

    bool FFromInternal = true;
    bool JustMovedNode = false;

private:
    void InitRow(int Row);
    void BuildToolbar();
    void BuildMenu();
    bool CheckRow(int Row, const char* What) const;

    TThumbLayersHost& FHost;
    TThumbLayersActions FActions;
    TUILayerCtrlList* FUILayerCtrlList = nullptr;
    QTreeWidget* FTree;
    QWidget* FToolbar;
    QWidget* FStrip = nullptr;
    float FDPIScale = 1.0f;
    int FUserLevel = 0;
    int FCurrentLayerIndex = 0;
    int FThumbRenders = 0;
    bool FNewUIMode = false;
    bool FSelectActiveLayer = false;
    bool FVDTThumbGiveBlank = false;
    bool FTouchDragDrop = false;
    // A second look at the pictures a moment after a refresh: an operation may still be writing the
    // layers (an undo's restore, a merge, an opened artwork's first frames) when it asks for one.
    QTimer* FLateRefresh = nullptr;
    bool FInLateRefresh = false;
};

// The program's holder of the layer list window.
struct TThumbLayersProxy {
    using TToggleEvent = std::function<void(bool Enabled, int LayerID)>;

    TToggleEvent FOnActiveLayerToggle;
    std::vector<bool> FLayerThumbVisible = std::vector<bool>(3, true);
    int FLayerCount = 3;
    int ThumbTexWidth = 0, ThumbTexHeight = 0;
    QPointer<TThumbLayers> ThumbLayers;
    // What the window is created with (bound by the composition root).
    TThumbLayersHost Host;
    TThumbLayersActions Actions;
    int UserLevel = 0;
    // The window starts with its rows (the main window's choice) rather than the picture strip.
    bool StartInNewUI = false;

    void Init(int LayerCount);
    void SetLayerCount(int LayerCount);
    // Creates the window in Parent for the list (needs at least two items); nothing when it exists.
    void CreateOnDemand(QWidget* Parent, TUILayerCtrlList* List);
    void FreeOnDemand();
    bool LayerThumbVisible(int Index) const;
    void SetLayerThumbVisible(int Index, bool Value);
    void TryRefreshFromTimer();
    void TryRefreshAll();
    void SetThumbTextureDim(int W, int H);
    void ResetLayerVisible();
};
extern TThumbLayersProxy ThumbLayersProxy;

} // namespace lw
