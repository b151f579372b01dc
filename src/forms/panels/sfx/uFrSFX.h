#pragma once
// The special-effects page of the control panel. An SFX control map tells the simulation where
// paint is fed in (source), drawn out (sink) and held back (block), each input reading one channel
// of the map; "GO" runs the effect for a counted number of frames, modulated by a value read from
// the map itself, and a source colour map may supply the colour fed in. The page also switches the
// marbling mode and runs sequences of maps for the batch window ("Sequence Output").
//
// The controls are rows of the settings model; the page writes them into the effects frame counter
// (TSFXMan) and hears its tick, reset and control-value requests. What the page needs of the running
// program is THost, bound by the composition root. Main thread only.
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "uBatchSequence.h"
#include "uSettingsModel.h"
#include "uSimMisc.h"
#include "uToolFrames.h"
#include "uTypes.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace lw {

class TExPanel;
class TExtraImage;
class TFrBarSpinEdit;
class TFrGradientEditSet;
class TFrLEDButton;
class TGLTexture;
class TFrameSlider;
class TIniFile;
class TPanelStorage;
class TProfileManager;
class TUIRefImage;

// The marbling object: the palette editor in its place on the page, and the marbling questions the
// simulation asks. The editor writes the palette into the marbling look-up texture it is given.
class TSuminagashi {
public:
    TSuminagashi(TSettingsModel& Model, QWidget* Slot, float DPIScale);
    QWidget* Slot() const { return FSlot; }
    TFrGradientEditSet* Editor() const { return FEditor; }
    float DPIScale() const { return FDPIScale; }
    float SuminagashiLUTScale() const;
    bool LUTEnabled() const;
    bool AutoWetPaper() const;
    // The "Palette" presets, the look-up texture and what makes its GL context current (before Init).
    void Bind(TProfileManager* Palettes, TGLTexture* LUT, std::function<void()> MakeCurrent);
    // The editor's Init; OnPaletteEdited runs after every palette change.
    void Init(float DPIScale, std::function<void()> OnPaletteEdited);
    void ApplyColorPalette();
    void SetEnabled(bool On);
    void Finalize();

private:
    TSettingsModel& FModel;
    QWidget* FSlot;
    TFrGradientEditSet* FEditor = nullptr;
    float FDPIScale;
};

class TFrSFX : public TToolFrame, public TBatchSequenceSource {
    Q_OBJECT
public:
    // Model: the settings model the rows live in (nullptr: a bare page, as before binding).
    // Man: the effects frame counter the page drives.
    explicit TFrSFX(TSettingsModel* Model = nullptr, TSFXMan& Man = SFXMan);
    ~TFrSFX() override;

    // What the page reaches beyond the model and the counter. Empty entries do nothing.
    struct THost {
        std::function<void()> ResetIdle;           // wakes the frame loop
        std::function<void()> SaveGOUndo;          // the active layer's undo step before a run
        std::function<void()> ClearAllPaint;       // wet and settled paint of every layer, no undo
        std::function<void()> WetWholePaper;       // one wetting step
        std::function<void()> AdvanceSimAndVisual; // one simulated and displayed frame
        std::function<void()> ProcessMessages;
        std::function<bool()> Quitting;               // the program or the page's window is going away
        std::function<void(bool)> SetVisPlaneVisible; // the SFX visualisation over the paper
        std::function<void(const std::string&)> SplashStatus; // while the splash window exists
        std::function<void(bool)> SetSuminagashiMode;
        std::function<void()> ApplyColorPalette; // the palette into the marbling look-up texture
        std::function<void()> SetDirtyByContent;
        std::function<void()> UpdateAllCache; // the view's caches drawn again now (a new palette shows at once)
        std::function<void(TFrSFX&)> OpenSequenceOutput; // the export dialog in sequence mode
    } Host;

    // The image panels' storage and images; call once before Init (Images may be nullptr in tests).
    void Bind(TProfileManager* Presets, TPanelStorage* PageStorage, TIniFile* PanelStorage,
              TExtraImage* SFXMap, TExtraImage* SrcColMap);

    // --- the settings window's calls
    bool Init(int aBetaFeature, float Scale) override;
    void DoAfterAppStart() override;
    void UpdateTranslation() override;
    void FixUIAlginBug() override;
    void MyOnAfterShow() override;
    void MyOnRollUp() override;
    // Flushes the presets, saves the page's own state and the panels'.
    void Finalize();

    // --- the effects frame counter's events
    void SetSFXFrameCountLabel(bool aFrameCounterModEnabled, int aCurrentFrameIndex,
                               int OriginalMaxFrameCount, int aDelta, float aMod);
    void SFXButtonReset();
    TVector4f GetCtrlMapControlValue() const;

    // --- what the page pushes and shows
    void ApplySFXSettings();
    void RefreshCountHints();
    void UpdateCountHints(bool ModEnabled, int Max, int Delta, float Mod);
    void UpdateOutputButton();
    int SFXDisplayMode() const { return FSavedSFXDisplayMode; }
    float GetFlowVectorMultipler() const;
    TSuminagashi* Suminagashi() const { return FSuminagashi.get(); }

    // --- the batch window's sequence interface
    QStringList ControlMapFiles() const override;
    QStringList ColorMapFiles() const override;
    TColorMapMode ColorMapMode() const override;
    bool OnLoadSrcCtrlMapFrame(int aFrameIndex, const QString& aFrameFilename) override;
    bool OnLoadSrcColMapFrame(int aFrameIndex, const QString& aFrameFilename) override;
    void PerformSim(bool aStartAnew, bool aWetPaperFirst, const std::function<bool()>& aAborting) override;

    // --- parts, for the window and tests
    QWidget* Control(TSettingId Id) const;
    const std::vector<TExPanel*>& Sections() const { return FSections; }
    TUIRefImage* UIRefImageSFXSrcCtrlMap = nullptr;
    TUIRefImage* UIRefImageSFXSrcColMap = nullptr;
    TExPanel *scExPanel_SFX_CtrlMap = nullptr, *scExPanel_SrcColorMap = nullptr,
             *scExPanel_Suminagashi = nullptr, *scExPanel_SFX_SequenceOutput = nullptr,
             *scExPanel_Misc = nullptr;
    QWidget *Panel_SFXMap_RefImage = nullptr, *Panel_SrcMapControlUI = nullptr,
            *Panel_SrcColMap_RefImage = nullptr, *Panel_SrcColapEnable = nullptr,
            *Panel_suminagahsiBottomPanel = nullptr, *Panel_SuminagashiPalette = nullptr;
    QLabel* Label_FrameCounter = nullptr;
    QProgressBar* PB_CountMod_Indicator = nullptr;
    QPushButton* Button_OutputSequenceToFiles = nullptr;
    bool AfterShowDone() const { return FAfterShowDoneOnce; }

private:
    void BuildControls();
    TExPanel* AddSection(const char* Name, const char* Caption);
    QWidget* Bound(TSettingId Id, QWidget* W);
    void WatchModel();
    void CreateImagePanels();
    void SFXMapAfterLoading();
    void ColMapAfterLoading();
    void PanelCleared(bool SFXMap);
    void BeforeLoading(TUIRefImage& Panel);
    void GOClick();
    void SuminagashiChange();
    void PaletteEdited();
    void WriteRowToManager(TSettingId Id);
    void RestorePageState();
    void SavePageState();
    TSettingsModel& M() const { return *FModel; }

    TSettingsModel* FModel;
    TSFXMan& FMan;
    TProfileManager* FPresets = nullptr;
    std::function<void(int)> FPresetsAfterChange; // what the presets ran after a change before the page
    bool FBound = false;
    TPanelStorage* FPageStorage = nullptr;
    TIniFile* FPanelStorage = nullptr;
    TExtraImage *FSFXMapImage = nullptr, *FSrcColMapImage = nullptr;
    std::unique_ptr<TSuminagashi> FSuminagashi;
    std::vector<int> FTokens;
    std::vector<TExPanel*> FSections;
    std::vector<std::pair<TSettingId, QWidget*>> FControls;
    int FSavedScrollPos = 0;
    bool FPendingUIRefImageRealign = true;
    int FSavedSFXDisplayMode = 2;
    bool FAfterShowDoneOnce = false;
    bool FPaletteRedrawPending = false;
    bool FInitialized = false;
    int FBetaFeature = 0;
};

} // namespace lw
