#pragma once
// A small panel that controls one extra image of the painting (TExtraImage): the overlay, the
// underlay, the big reference, or a picture a tool uses as a map. The user loads the picture (a click
// or a drop on the loader, a file on the panel, the file-name row, the clipboard, a numbered image
// sequence in a folder), sets its alpha and visibility, flips it, light-boxes it, switches its blend
// mode, and can have its file watched for changes. A loaded picture is limited in size, uploaded into
// the image's texture and, when asked, re-rendered into the paper's format.
//
// The owner embeds the panel, calls Init and learns of everything else through the events (undo
// steps, scene planes, caches). What the panel needs of the running program is UIRefImageHost,
// bound once by the composition root. The panel keeps its options in the storage Init names, in a
// section of its own name. Main thread only.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "uPixels32.h"
#include "uTypes.h"
#include "uUIDragger.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QTimer;
class QToolButton;

namespace lw {

class TDialogProgress;
class TExPanel;
class TExtraImage;
class TFrameImageLoader;
class TFrameVisibilityIcon;
class TFrFolderEdit;
class TFrFrameNavigator;
class TGLTexture;
class TIniFile;
class TUIRefImage;
struct TMargin4i;

// What the panels need of the program. Empty entries: the default written beside them.
struct TUIRefImageHost {
    std::function<TDim2D()> PaintMapDim;         // 0 x 0 (no paper-format conversion)
    std::function<void(bool)> SetCadencerPaused; // nothing
    std::function<void()> UpdateAllCache;        // nothing
    // The extra images alone (every layer at alpha 0, no paper texture or colour) rendered into the
    // image's own texture at Dim, the image shown alone (its toggle 2, the others 0); everything
    // pushed is restored also when the render fails. False: not rendered.
    std::function<bool(TExtraImage& Image, TDim2D Dim)> RenderExtraImagesInto;
    std::function<void(TGLTexture&)> NegateTexture; // nothing
    // A clipboard picture into the image with its undo step, limited in size as an import is
    // (false: not taken, the reason already shown). Empty: the picture is uploaded as it is.
    std::function<bool(TExtraImage& Image, TPixels32 Picture)> PasteIntoImage;
};
extern TUIRefImageHost UIRefImageHost;

enum TBlendMode { bmNormal, bmMultiply };

using TUIRefImageEvent = std::function<void(TUIRefImage& Sender)>;
using TGetDimLimit = std::function<int32_t(TUIRefImage& Sender)>;
using TDeltaNotifyEvent = std::function<void(int Delta)>;
using TFlipNotifyEvent = std::function<void(bool IsFlipped)>;

class TUIRefImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAlphaMax = 20;
    static constexpr uint32_t WM_AFTER_SHOW = 0x400 + 300;

    explicit TUIRefImage(QWidget* Owner = nullptr);
    ~TUIRefImage() override;

    // Disabled until a picture arrives; named aName (also its storage section); the image takes the
    // panel's alpha; aStorage: where the options are kept (nullptr: nowhere).
    void Init(const std::string& aName, TExtraImage* aImage, TIniFile* aStorage);
    void RestoreSettings();
    void SaveSettings();
    TExtraImage* Image() const { return FImage; }

    // ---- loading
    bool LoadImageFile(const std::filesystem::path& aFilename, int DimLimit, bool ShowProgressDialog);
    void ReLoadImage();
    void PasteFromClipboard();
    void Clear();
    void DoClear();
    void ClearBeforeLoad();
    void AssignToGLTexture();
    bool SaveImageToFile(const std::filesystem::path& aFilename);
    void ReplaceWithSnapShot(float SnapScale, bool aUseWhiteBackground);
    void CropExpand(const TMargin4i& DeltaOfPaintMap);
    bool IsReadyToCrop(TDim2D PaperDim) const;
    bool ImageLoaded() const;
    // The picture's size after the limit (-1: none) and the enlargement of small pictures.
    static TDim2D LimitedDim(TDim2D Picture, int32_t Limit);
    // The paper-format conversion of a picture of size P on a paint map of size M: the scale and
    // whether the picture must be re-rendered.
    static int32_t SnapDownScaleFor(TDim2D P, TDim2D M);
    static bool NeedsReRender(TDim2D P, TDim2D M);
    static float LightboxDegreeOf(int Level);

    // ---- appearance
    float Alpha() const;
    void SetAlpha(float Value);
    float SliderAlpha() const;
    bool EyeVisible() const;
    void SetEyeVisible(bool Value);
    void PushAlpha(float newAlpha);
    void PopAlpha();
    TBlendMode BlendMode() const { return FBlendMode; }
    void SetBlendMode(TBlendMode Value);
    int LightboxLevel() const { return FLightboxLevel; }
    void SetLightboxLevel(int Value);
    float LightboxDegree() const { return FLightboxDegree; }
    void SetLightboxDegree(float Value);
    bool FlippedHorizontal() const;
    bool FlippedVertical() const { return FFlippedVertical; }
    void ToggleFlipHorizontal();
    void ToggleFlipVertical();
    TVector4f GetPixel(int x, int y) const;
    TGLTexture* GetGLTexture() const;
    int32_t SnapDownScale() const;
    int ImageWidth() const;
    int ImageHeight() const;
    int32_t DimLimit() const { return FDimLimit; }
    void SetDimLimit(int32_t V) { FDimLimit = V; }
    int32_t GetDimLimit();
    std::string LastPath() const;
    void SetLastPath(const std::string& V);
    std::string ImageFilename() const;
    void SetImageFilename(const std::string& V);

    // ---- layout and state
    void SetRightHeight();
    void Refresh();
    void RefreshEnabled();
    void BeginUpdate();
    void EndUpdate();
    void UpdateTranslation();
    void DoAfterAppStarted();

    // ---- options
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool V);
    bool AlphaEnabled() const { return FAlphaEnabled; }
    void SetAlphaEnabled(bool V);
    bool LightboxEnabled() const { return FLightboxEnabled; }
    void SetLightboxEnabled(bool V);
    bool CopyEnabled() const { return FCopyEnabled; }
    void SetCopyEnabled(bool V);
    bool BetaFeature() const { return FBetaFeature; }
    void SetBetaFeature(bool V);
    bool BlendModeEnabled() const;
    void SetBlendModeEnabled(bool V);
    bool VexelRenderingOptionVisible() const;
    void SetVexelRenderingOptionVisible(bool V);
    bool VexelRenderingEnabled() const;
    void SetVexelRenderingEnabled(bool V);
    bool FilenameEditEnabled() const { return FShowFilename; }
    void SetFilenameEditEnabled(bool V);
    bool SequenceLoaderEnabled() const;
    void SetSequenceLoaderEnabled(bool V);
    bool SeqPanelRolledUp() const;
    void SetSeqPanelRolledUp(bool V);
    bool ConverttoPaperFormat() const { return FConverttoPaperFormat; }
    void SetConverttoPaperFormat(bool V) { FConverttoPaperFormat = V; }
    bool NeedCacheUpdate() const { return FNeedCacheUpdate; }
    void SetNeedCacheUpdate(bool V) { FNeedCacheUpdate = V; }
    bool Negate() const { return FNegate; }
    void SetNegate(bool V) { FNegate = V; }
    bool IsReplacingWithSnapShot() const { return FIsReplacingWithSnapShot; }
    bool AutoReload() const;
    bool CopyRaw() const;
    // The folder the file-name row's file lies in, while it is watched (empty: no watch).
    QStringList WatchedPaths() const;

    // ---- events
    TUIRefImageEvent OnClear, OnAlphaChange, OnLightBoxedChange, OnAfterLoading, OnBeforeLoading,
        OnBeforePasting, OnVexelRenderingChange, OnBlendModeChange, OnFirstLoadFrame;
    TGetDimLimit OnGetDimLimit;
    TDeltaNotifyEvent OnChangeRollUpState;
    TFlipNotifyEvent OnFlipHorizontalButtonClick, OnFlipVertical;

    bool RestoreFile = false;
    std::string FriendlyName;

    // ---- components
    QWidget *GridPanel = nullptr, *Panel_Left = nullptr, *Panel_Right = nullptr, *Panel_Filename = nullptr;
    QSlider* GaugeBar_Alpha = nullptr;
    TFrameVisibilityIcon* FrameVisibilityIcon = nullptr;
    TFrameImageLoader* FrameImageLoader = nullptr;
    QToolButton *Btn_More_Commands = nullptr, *Btn_More_Commands2 = nullptr, *SpdBtn_Flip = nullptr;
    QLabel* Image32_Lightbox = nullptr;
    TExPanel* scExPanel_Sequence = nullptr;
    TFrFrameNavigator* FrFrameNavigator = nullptr;
    TFrFolderEdit* FrFolderEdit_MapSeq = nullptr;
    QLabel* Label_Filename = nullptr;
    QLineEdit* FilenameEdit = nullptr;
    QToolButton* FilenameEditButton = nullptr;
    QMenu* PM = nullptr;
    QAction *Reload1 = nullptr, *Autoreload1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr, *Load1 = nullptr,
            *Save1 = nullptr, *Flip1 = nullptr, *Horizontally1 = nullptr, *Vertically1 = nullptr,
            *Clear1 = nullptr, *Lightbox1 = nullptr, *LightboxSeparator = nullptr, *Disabled1 = nullptr,
            *Level01 = nullptr, *Level11 = nullptr, *Level21 = nullptr, *Level31 = nullptr,
            *Level41 = nullptr, *Level51 = nullptr, *BlendMode1 = nullptr, *Normal1 = nullptr,
            *Multiply = nullptr, *VexelRendering1 = nullptr, *Copyoption1 = nullptr, *CopyRaw1 = nullptr,
            *Reformat1 = nullptr, *RefreshUI1 = nullptr, *Negate1 = nullptr, *GenThumb1 = nullptr,
            *FilenameSeparator = nullptr;
    QFileSystemWatcher* JvChangeNotify = nullptr;

    // Handlers.
    void FilenameEditChange();
    void UpdatePasteEnabled();
    void LightboxIndicatorDown(int X, int Y);
    void LightboxIndicatorMove(int X, int Y);
    void LightboxIndicatorUp();
    void DropFiles(const std::vector<std::filesystem::path>& Files);
    bool LoadFrame(int FrameIndex, const std::string& FileName);
    // The after-show work (the sequence section's layout, the navigator told the UI is ready).
    void AfterShow();

protected:
    void dragEnterEvent(class QDragEnterEvent* E) override;
    void dropEvent(class QDropEvent* E) override;
    void showEvent(class QShowEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void Build();
    void BuildMenu();
    void AlphaChanged();
    void ApplyLightboxLevel(int Level);
    void ApplyLightboxAfterPaste();
    // Negates the picture as loaded (the light box follows).
    void NegatePicture();
    void BeginLoadingState(const std::filesystem::path& File);
    void EndLoadingState();
    void LoaderAfterLoading();
    void AfterPicture(bool Pasted);
    void ConvertToPaperFormat(TDim2D PictureDim, TDim2D PaintDim);
    void SetWatch();
    void ProgressText(const QString& Text);
    void UpdateCopyCaption();
    void SequenceFrameCaption(int FrameIndex);
    std::string StorageKey(const std::string& Key) const { return Key; }

    TExtraImage* FImage = nullptr;
    TIniFile* FStorage = nullptr;
    std::string FName;
    bool FEnabled = true;
    bool FLightboxEnabled = true;
    float FLightboxDegree = -1.0f;
    int FLightboxLevel = -1;
    float FSaveAlpha = 0.0f;
    bool FLightBoxDragged = false, FLightBoxChanged = false;
    int FSavedLightboxLevel = -1;
    TUIDragger FUIDragger;
    bool FCopyEnabled = true;
    bool FConverttoPaperFormat = false;
    bool FShowFilename = false;
    bool FAlphaEnabled = true;
    int32_t FDimLimit = 2048;
    bool FNeedCacheUpdate = false;
    bool FNegate = false;
    bool FFlippedVertical = false;
    float FDPIScale = 1.0f;
    bool FIsReplacingWithSnapShot = false;
    bool FBetaFeature = false;
    TBlendMode FBlendMode = bmNormal;
    bool FLoadingState = false;
    bool FSettingFilename = false;
    bool FAfterShowPosted = false;
    int FLastHeight = 0;
    TDialogProgress* FPasteProgress = nullptr;
    QTimer* FReloadTimer = nullptr;
};

// True while an extra image's paper-format re-render runs (program-wide).
extern bool SnapshotInProgress;

} // namespace lw
