#pragma once
// The layers page of the control panel: the layer stack ("Layers": one alpha and mono-colour control
// per layer, the layer list, the clear, swap and merge buttons), the layer blend and visibility
// controls ("Controls") and the background ("Background (Underlay)": snap-down command and scale,
// the paper's base colour). The page starts no layer operation itself: its buttons run the main
// window's, which call back into the page (OnAddNewLayer, OnDeleteLayer, SwapLayerUI).
//
// Values live in the settings model (the layers rows); the page reaches the painting through
// TFrLayersHost, bound by the composition root. Main thread only.
#include <QGroupBox>
#include <QImage>

#include <functional>
#include <string>

#include "uArtworkInfo.h"
#include "uSettingsModel.h"
#include "uToolFrames.h"
#include "uTypes.h"
#include "uUILayerCtrl.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLocale;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace lw {

class TExPanel;
class TExtraImage;
class TFrBarSpinEdit;
class TFrameImageSlider;
class TUIRefImage;
class TIniFile;
class TFrameSlider;
class TFrameVisibilityIcon;

struct TFrLayersHost {
    std::function<int()> LayerCount;
    std::function<void(int, float)> SetLayerAlpha;
    std::function<void(int, bool)> SetLayerVisible;
    std::function<void(int, TColor)> SetMonoColor; // the layer's mono colour; the bottom stacks redraw
    std::function<bool()> SelectActiveLayerMode;
    std::function<void()> UpdateAllCache;
    std::function<void()> UpdateScreenLayer; // the screen cache's top layer only
    std::function<void()> PushPauseGPU, PopPauseGPU;
    std::function<void(int, int)> UserLayerSwap;
    std::function<void()> RunMerge; // the main window's merge action
    std::function<void()> RefreshThumbnails; // forced, layers included
    std::function<void()> ResetLayerProperties;     // every layer's properties record reset
    std::function<void(int, const std::string&)> SetLayerName;
    std::function<void()> UserAddLayer, UserDeleteLayer; // no undo step, the chosen index
    std::function<void(bool Enabled)> EnableScreenCaching;
    std::function<void(bool LayersOnly)> RenderThumbnailCaches; // and the whole view unless LayersOnly
    std::function<bool()> ShouldRenderThumb;
    // The paper's base colour.
    std::function<TColor()> BaseColor;
    std::function<void(TColor)> SetBaseColor;
    std::function<bool()> BaseColorEnabled;
    std::function<void(bool)> SetBaseColorEnabled;
    // The paint-map size (the underlay's snap-down target is it times the scale).
    std::function<TDim2D()> PaintDim;

    // ---- the picture sections (overlay, underlay, big reference)
    std::function<void(bool)> SetOverlayFlipped, SetOverlayFlippedVertical;
    std::function<void(bool)> SetBigRefFlipped, SetBigRefFlippedVertical;
    // The last overlay / underlay path and file forgotten (the last-used record).
    std::function<void()> ForgetLastOverlay, ForgetLastUnderlay;
    // The diffuse alpha of a material of the paper library ("PaperOverlay", "BigRef").
    std::function<void(const std::string& Material, float Alpha)> SetMaterialAlpha;
    // The image alone to the clipboard (its own size, no paper texture or colour, layers at 0, that
    // image at 1 and the others at 0), the overlay's texture alpha ignored when asked.
    std::function<void(TExtraImage& Image, bool IgnoreOverlayTexAlpha)> CopyImageAlone;
    // The big reference's group and plane shown or hidden.
    std::function<void(bool Show)> ShowBigRef;
    std::function<void()> OnBigRefLoad; // its plane aligned to the paper
    std::function<void(float X, float Y)> PositionBigRef;
    std::function<void(float Scale)> ScaleBigRef;
    std::function<void(float Angle)> BigRefSetAngle;
    // An undo step of kind uaUnderlayOnly.
    std::function<void()> SaveUnderlayUndo;
    std::function<void()> OnOverlayLoad;             // the overlay's plane over the paper
    std::function<void(TDim2D)> UpdateUnderlayPlane; // the underlay's plane for the texture's size
    std::function<void()> ClearUnderlay;             // the underlay cleared, the caches updated
    std::function<void()> SetNeedPromptSave;         // the artwork counts as modified
    // The caches marked dirty by content and the screen cache rendered now (the underlay's flips).
    std::function<void()> RenderCachesNow;
    std::function<int32_t()> ImportDimLimit;             // the system settings' import size limit: 2048
    std::function<TBigReference*()> ArtworkBigReference; // the paper's record (nullptr: none)
    std::function<bool()> FileIOBusy;                    // false
};

// The scale slider's hint: the name, then "Target Size: " with both sides of the scaled paint map
// in the locale's thousands grouping.
QString UnderlayScaleHint(TDim2D PaintDim, int Scale, const QLocale& Locale);

class TFrLayers : public TToolFrame {
    Q_OBJECT
public:
    explicit TFrLayers(TSettingsModel* Model = nullptr);
    ~TFrLayers() override;

    TFrLayersHost Host;

    // Once per run; later calls do nothing.
    bool Init(int LayerCount, float Scale) override;
    bool Initialized() const { return FInitialized; }
    int LayerCount() const { return FLayerCount; }
    TUILayerCtrlList& UILayerCtrlList() { return FUILayerCtrlList; }

    // The layer manager's events: a control appended for a new layer, the last one removed.
    void OnAddNewLayer();
    void OnDeleteLayer();
    void SwapLayerUI(int Index0, int Index1, bool DoSwapLayerColor);

    // Names every layer "Layer %d" from 1 with its properties reset (a new artwork).
    void InitLayerProperties();
    // Adds or deletes layers through the main window (no undo step) until the paper has Count.
    void SetLayerCount(int Count);
    // The thumbnail caches render now; the whole view too unless LayersOnly; the list's rows when
    // thumbnails may render.
    void RefreshThumbnails(bool LayersOnly, bool Force);
    void SetStainDelta(float Delta);
    bool ActivePaintVisible() const;
    void SetActivePaintVisible(bool V);
    bool SettledPaintVisible() const;
    void SetSettledPaintVisible(bool V);
    // The "Blend" group: off while the artwork is in RGBA mode (the colour panel's switch).
    bool LayerBlendOptionsEnabled() const { return !GroupBlend || GroupBlend->isEnabled(); }
    void SetLayerBlendOptionsEnabled(bool V) {
        if (GroupBlend) GroupBlend->setEnabled(V);
    }

    // The per-layer controls' and the layer list's events.
    void OnLayerAlphaSliderChange(float NewValue, int LayerID);
    void OnColorButtonChange(TColor NewColor, int LayerID);
    void OnActiveLayerToggle(bool Enabled, int LayerID);

    // The merge button: the warning (unless "Don't ask again" was ticked), then the main window's merge.
    void LayerMerge();
    bool DontWarnLayerMerge() const;
    void SetDontWarnLayerMerge(bool V);
    bool GetSettleBeforeMerge() const;
    void SetSettleBeforeMerge(bool V);

    // The paper base colour: "Clear" keeps the colour for "Revert" and sets white.
    void BaseColorClearClick();
    void BaseColorRevertClick();
    void BaseColorPicked(TColor C); // a pick (live or final) of the colour button
    TColor SSaveBaseColor() const { return FSaveBaseColor; }
    void KeepBaseColor();
    // A loaded artwork's base colour and its eye, shown without telling the paper again.
    void ShowBaseColor(TColor C, bool Visible);
    void UpdateUnderlayScaleHint();

    // ---- the picture sections
    // Binds the three image panels to the images (once); Storage: the "_extra" file.
    void InitRefImages(TExtraImage* aOverlay, TExtraImage* aUnderlay, TExtraImage* aBigRef,
                       TIniFile* Storage);
    void OnOverlayChange(TExtraImage& aOverlay);
    void UpdateOverlayUI(bool aEnabled);
    void OnUnderlayChange(TExtraImage& aUnderlay);
    void UpdateUnderlayUI(bool aEnabled);
    void OnBigRefChange(TExtraImage& aBigRef);
    void ToggleUnerlayClear(bool Cleared);
    void OnUnderlayClear() { ToggleUnerlayClear(true); }
    void Button_Underlay_ClearClick();
    void SaveBigReference(TBigReference& BigReference);
    void LoadBigReference(const TBigReference& BigReference);
    // The editors' position written into the view and the artwork's record.
    void BigRefPositionChange();
    void ToggleOverlayVisible(bool Backward);
    void DoAfterArtworkLoading(bool LiteMode);
    void CopyImageAlone(TUIRefImage& Panel);
    float SavedOverlayAlpha() const { return FSavedOverlayAlpha; }

    bool NewUIMode() const { return FNewUIMode; }
    void SetNewUIMode(bool V);
    void SetSystemMode(TSystemMode Mode) override;
    // Lite mode has no layers to show: the Layers and Underlay sections hide in it.
    void RefreshPaperUsagePanels();
    void SetBetaFeature(int Level) override;
    void SetUserLevel(int Level) override;
    void UpdateTranslation() override;
    void MyOnShow() override;
    void MyOnAfterShow() override;
    void MyOnRollUp() override;
    void FixUIAlginBug() override;
    void RefreshUI() override;
    void SetDPIScale(float Scale) override;
    void UpdateHeight();
    bool eventFilter(QObject* Watched, QEvent* E) override;
    // The layers are visible to the user: the Layers section is open on the shown page.
    bool LayersShowing() const;

    // Sections and controls.
    TExPanel *scExPanel_Layers = nullptr, *scExPanel_Layers_Controls = nullptr, *scExPanel_Underlay = nullptr,
             *scExPanel_BigRef = nullptr, *scExPanel_RefImage_PosScale = nullptr,
             *scExPanel_Overlay = nullptr;
    QWidget *Panel_BigRef_UI = nullptr, *Panel_Underlay_UI = nullptr;
    TFrBarSpinEdit *BMDSpinEdit_BigRef_Pos_X = nullptr, *BMDSpinEdit_BigRef_Pos_Y = nullptr,
                   *BMDSpinEdit_BigRef_Scale = nullptr, *BMDSpinEdit_BigRef_Angle = nullptr;
    TUIRefImage *UIRefImageOverlay = nullptr, *UIRefImageUnderlay = nullptr, *UIRefImageBigRef = nullptr;
    QWidget *GridPanel_Layers = nullptr, *GridPanel_LayerUI_Left = nullptr, *Panel_ThumbLayers = nullptr,
            *Panel_Buttons = nullptr;
    QToolButton *Button_Clear_ActiveLayer = nullptr, *Button_Layer_Swap = nullptr, *Button_Layer_Swap2 = nullptr,
                *Button_Layer_Merge = nullptr, *Button_Rasterize_To_Underlay = nullptr,
                *Btn_More_Commands = nullptr;
    QMenu *PM_Clear = nullptr, *PMMerge = nullptr, *PM_SnapDown = nullptr, *PM_BaseColor = nullptr;
    QAction *SettlePaintOnMerge = nullptr, *ShowHintForAction_LayerMerge = nullptr, *ShiftbyOne1 = nullptr,
            *AllLayers1 = nullptr, *ShelveAlllayersasFile1 = nullptr, *BaseColorClear = nullptr,
            *MenuItemBaseColorRevert = nullptr;
    QGroupBox *GroupInteraction = nullptr, *GroupBlend = nullptr, *LGP_LayerVisibility = nullptr;
    TFrameImageSlider *FrameImageSlider_Stain_fr_Bottom = nullptr, *FrameImageSlider_Layer_Overall_Blend = nullptr,
                      *FrameImageSlider_Layer_Pale_Transparency = nullptr,
                      *FrameImageSlider_Pale_Color_Fade_Thres = nullptr;
    QCheckBox *Switch_Layer_VisibleActivePaint = nullptr, *Switch_Layer_VisibleSettledPaint = nullptr;
    TFrameSlider* FrameSlider_Underlay_Scale = nullptr;
    TFrameVisibilityIcon* FrameVisibilityIcon_BaseColor = nullptr;
    TSwatchButton* FrColorButton_PaperBaseColor = nullptr;

    // The main window's actions of the buttons and menus (set before Init by the composition root).
    QAction *Action_Clear_Active_Layer = nullptr, *Action_Clear_Artwork = nullptr,
            *Action_ClearActiveLayerWetPaintOnly = nullptr, *Action_ClearActiveLayerSettledPaintOnly = nullptr,
            *Action_SnapDown = nullptr;
    void AttachActions();

private:
    void Build();
    void BuildLayers();
    void BuildControls();
    void BuildUnderlay();
    void BuildBigRef();
    void BuildOverlay();
    void CreateRefImages();
    void AddLayer();
    void DeleteLayer(int Index);
    void ClearLayers();
    void BindMenuRow(QAction* A, TSettingId Id);
    // The sections' roll-up states and the page's scroll position on their stored rows.
    void BindStoredLayout();
    void RestoreScrollPos();
    bool ValidLayer(int LayerID, const char* What) const;
    void RefreshBaseColor();
    void UpdateRevertSwatch();

    TSettingsModel* FModel;
    std::vector<int> FTokens;
    TUILayerCtrlList FUILayerCtrlList;
    QVBoxLayout* FLeftLayout = nullptr;
    int FLayerCount = 0;
    int FBetaFeature = 0;
    TSystemMode FSystemMode = smFull;
    TColor FSaveBaseColor = clWhite;
    bool FInitialized = false;
    bool FNewUIMode = false;
    bool FAfterShowDone = false;
    bool FRefImagesInitialized = false;
    float FSavedOverlayAlpha = 0.0f;
};

} // namespace lw

namespace lw {
// Thumbnails render while the whole-view window or the layers show, and never while the brush is down.
inline bool ShouldRenderThumbRule(bool WholeViewShowing, bool LayersShowing, bool BrushDown) {
    return (WholeViewShowing || LayersShowing) && !BrushDown;
}
} // namespace lw
