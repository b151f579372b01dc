#pragma once
// The export dialog: how the painting is exported (size in pixels or as a scale, with an aspect
// lock; file format; alpha and paper-texture modes; high quality; tiling; overlay, reference image
// and paper layer; wet darkening; layered options), with a live preview of the result drawn from
// the whole-view thumbnail ("MainThumb"). Its modal result says what to do: 1 save to a file, 11
// copy to the clipboard, 2 nothing.
//
// While it is open the dialog writes its choices into shared state: the simulation's export flags,
// UserSnapOutputParam, the snapshotter's tiling mode, the screen cache's Intel work-around and the
// artwork's render mode (so the preview shows the chosen alpha and paper texture). All of it is put
// back by one guard made in Init, when the dialog closes, or when it is destroyed without closing
// (an exception between Init and the close).
//
// The dialog's choices persist in the casual settings file (section "DialogSnapshot", keys through
// the program's key renaming); the tiling choice starts at "Auto" every time.
//
// Main thread only; the preview needs the program's GL context current.
#include <QElapsedTimer>
#include <QImage>

#include <functional>
#include <memory>
#include <string>

#include "uArtworkAlphaMode.h"
#include "uArtworkInfo.h"
#include "uSCFormBase.h"
#include "uSnapshotter.h"
#include "uTypes.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;

namespace lw {

class TDialogSnapshot;
class TFrBarSpinEdit;
class TFrameSlider;
class TProgressReporter;
class TIniFile;

// What the dialog needs of the program beyond the painting. Empty entries give the default noted.
struct TDialogSnapshotHost {
    std::function<int()> BetaFeatureLevel; // 0
    std::function<int()> UserLevel;        // 0 (3: developer)
    // The settings window's alpha-mask value (0.5) and its write.
    std::function<float()> AlphaMaskValue;
    std::function<void(float)> SetAlphaMaskValue;
    // The alpha of the overlay and of the external reference image (their panels' alpha): 1.
    std::function<float()> OverlayAlpha, BigRefAlpha;
    // The graphics processor is an Intel one (vendor contains "INTEL").
    std::function<bool()> IsIntelGPU;
    // The settings storage the dialog's choices live in (nullptr: nothing stored).
    TIniFile* Storage = nullptr;
    // The batch window (empty: "Batch Process..." stays disabled).
    std::function<void(TDialogSnapshot&)> ShowBatchWindow;
    // Runs before every preview render (tests make it raise).
    std::function<void()> BeforePreviewRender;
    // How the dialog is shown modally (exec); tests answer it without a modal loop.
    std::function<int(TDialogSnapshot&)> RunModal;
};
extern TDialogSnapshotHost DialogSnapshotHost;

enum TInputType { itNone, itKeyWidth, itKeyHeight };

// The current value when the two differ by less than 2, else the new one.
int KeepIfNear(int aNew, int aCurrent);
// 1.0 -> 1, 2.0 -> 2, 4.0 -> 3, 8.0 -> 4, anything else 0 ("Free").
int ScaleToComboIndex(double scale);
// W or H above the texture limit, or more than 268,435,456 pixels.
bool IsLargeOutput(int64_t W, int64_t H, int MaxTextureSize);

class TDialogSnapshot : public TSCFormBase {
    Q_OBJECT
public:
    explicit TDialogSnapshot(QWidget* Owner = nullptr);
    ~TDialogSnapshot() override;

    void Init(int aMaxOutputSize, int aMaxTextureSize);
    void InitBatch(int aMaxOutputSize, int aMaxTextureSize);
    TSnapshotParams GetSnapshotParams() const;
    // GetSnapshotParams, then the main window's save of the file form (SnapShotExportHook).
    bool SnapShotExport(const std::string& aFilename, bool BatchProcessing, TProgressReporter* aDialogProgress);
    static std::function<bool(const std::string&, const TSnapshotParams&, bool, TProgressReporter*)>
        SnapShotExportHook;
    void UpdateThumbnailDimensions(bool DoContentRenderingRefresh);
    void RefreshThumbnail();
    void SetMyHintTranslation();
    void UpdateDPIScale(float) {}
    // The stored choices alone (no preview state is touched).
    void RestoreStored();
    void StoreStored() const;

    // ---- properties
    TDim2D RawMapDim() const;
    TDim2D OutputDim() const { return {OutputWidth(), OutputHeight()}; }
    int OutputWidth() const;
    int OutputHeight() const;
    double OutputScale() const { return FPreciseScale; }
    int MaxOutputSize() const { return FMaxOutputSize; }
    bool UsingCache() const { return FUsingCache; }
    int FormatIndex() const;
    bool OneFilePerLayer() const;
    int AlphaMode() const;
    TArtworkAlphaMode ArtworkAlphaMode() const { return FArtworkAlphaMode; }
    void SetArtworkAlphaMode(TArtworkAlphaMode m);
    int PaperEffectMode() const;
    float CheckerScale() const { return FCheckerScale; }
    double PreciseScale() const { return FPreciseScale; }
    bool LockAspectRatio() const { return FLockAspectRatio; }
    void SetLockAspectRatio(bool v);
    void SetLockAspectRatioChooseable(bool v);
    bool OutAsPSD() const { return FOutAsPSD; }
    bool OutputSequenceMode() const { return FOutputSequenceMode; }
    void SetOutputSequenceMode(bool v);
    bool BetaFeature() const { return FBetaFeature; }
    void SetBetaFeature(bool v);
    bool ForceNoTiling = false;
    float ToggleOverlayAlpha() const;
    float ToggleBigRefAlpha() const;
    bool AutoHQ() const;
    bool LargeOutputSize() const { return FLargeOutputSize; }
    bool Initialized() const { return FInitialized; }
    bool DontShowIntelGPUWarning = false;
    bool DontWarnAlpha = false;
    TInputType InputType = itNone;
    std::function<void(bool aAlphaModeEnabled)> OnAlphaModeChange;
    // The preview's picture place in the viewer, and how many renders it had.
    QRect PictureRect() const { return FPicture; }
    int PreviewRenders() const { return FPreviewRenders; }
    int PreviewPaints() const { return FPreviewPaints; }
    // The time of the first preview render (ms since the dialog was made; -1: none yet).
    double FirstRenderMs() const { return FFirstRenderMs; }

    // ---- controls (named as the program has always named them)
    TFrBarSpinEdit* BarSpinEdit_Output_Scale = nullptr;
    QComboBox* ComboBox_Scale = nullptr;
    QSpinBox* MaskEdit_PixelWidth = nullptr;
    QSpinBox* MaskEdit_PixelHeight = nullptr;
    QToolButton* Spd_Lock_AspectRatio = nullptr;
    QComboBox* ComboBox_PaperTexMode = nullptr;
    QCheckBox* scGPSwitch_RGBA_AlphaEnabled = nullptr;
    QComboBox* ComboBox_AlphaMode = nullptr;
    TFrameSlider* FrameSlider_AlphaMask_Modulation = nullptr;
    QCheckBox* CheckBox_ApplyIntelFix = nullptr;
    QToolButton* ButtonIntelIssueInfo = nullptr;
    QComboBox* ComboBox_HQMode = nullptr;
    QCheckBox* scGPSwitch_HQ = nullptr;
    QToolButton* Button_HQ = nullptr;
    QComboBox* ComboBox_SaveAs = nullptr;
    QCheckBox* CheckBox_WetDarkening = nullptr;
    QCheckBox* CheckBox_Layered_withGranulation = nullptr;
    QCheckBox* CheckBox_AsSeparateLayers = nullptr;
    QComboBox* ComboBox_Tiling = nullptr;
    QCheckBox* CheckBox_Include_Overlay = nullptr;
    QCheckBox* CheckBox_Include_BigRef = nullptr;
    QCheckBox* CheckBox_IncludePaperLayer = nullptr;
    QPushButton* Button_Cancel = nullptr;
    QPushButton* Button_Copy = nullptr;
    QPushButton* Button_Save = nullptr;
    QPushButton* Button_BatchOutput = nullptr;
    QPushButton* Button_BatchProcess = nullptr; // runs Action_BatchProcess
    QWidget* GLSceneViewer_Thumb = nullptr;
    QLabel* Label_Wait = nullptr;
    QLabel* Label_Status = nullptr;
    QTimer* Timer_EditRelay = nullptr;
    QTimer* RefreshPreviewTimer = nullptr;
    QAction* Action_BatchProcess = nullptr;

    // ---- handlers (public: the batch window and the tests run them as the controls do)
    void RecalcOutputSize(double scale = -1);
    void SideEdited(bool widthTyped);
    void WidthEdited();
    void HeightEdited();
    void SetMaxOutputSize(int v);
    void CheckLargeOutput();
    void ApplyLargeOutputRules();
    void ApplyAutoHQ(double scale);
    void UpdateFormatOptions();

    // Closing with a result: the choices are stored and the preview's state goes back.
    void done(int r) override;

protected:
    // The styled form's after-show message: the preview's first render.
    void WMRefreshAfterShow() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct TPreviewState;
    void BuildLayout();
    void Connect();
    void ApplyPreviewRenderMode();
    void ScaleChange();
    void ScaleListChange();
    void AlphaModeChange();
    void AlphaSwitchChange();
    void FormatChange();
    void OverlayChange();
    void BigRefChange();
    void PaperLayerChange();
    void TilingChange();
    void HQSwitchChange();
    void HQModeChange();
    void AlphaMaskChange();
    void IntelFixChange();
    void AspectClick();
    void RelayTimer();
    void AfterShow();
    void PaintViewer();
    bool ConfirmIntelAlpha();
    void ReleasePreviewState();
    TDim2D PaintMapDim() const;

    std::unique_ptr<TPreviewState> FPreviewState;
    int FMaxOutputSize = 16384;
    int FMaxTextureSize = 16384;
    bool FUsingCache = true;
    bool FIniting = false;
    bool FInitialized = false;
    float FCheckerScale = 1.0f;
    bool FChangingValue = false;
    double FPreciseScale = 1.0;
    bool FLockAspectRatio = true;
    bool FOutAsPSD = false;
    bool FOutputSequenceMode = false;
    bool FBetaFeature = false;
    bool FLargeOutputSize = false;
    bool FShown = false;
    bool FUpdatingFormat = false;
    TArtworkAlphaMode FArtworkAlphaMode = laAlphaFromRGB;
    QRect FPicture;
    QImage FThumb, FOverlayImage, FBigRefImage;
    QRect FOverlayRect, FBigRefRect;
    int FPreviewRenders = 0;
    int FPreviewPaints = 0;
    bool FSuppressRefresh = false;
    double FFirstRenderMs = -1;
    QElapsedTimer FSinceCreate;
};

// Frees the dialog, lets pending events run and clears the reference.
void ReleaseDialogSnapshot(TDialogSnapshot*& dialog);
// The output size of the open dialog (the one given), else of one restored from storage.
TDim2D GetStoredOutputDim(TDialogSnapshot* openDialog = nullptr);

} // namespace lw
