#pragma once
// The paper-material page of the control panel: the paper presets with their thumbnails, the easy
// sliders, the tint palette, the paper texture and disorder map loaders and the advanced categories
// (shown by user level). The values live in the settings model and their change rules in
// TPaperMaterialValues; the pictures are loaded by the composition's TPaperTextureLoader. This page
// binds widgets to both, applies presets (pausing the simulation around the restore), takes the
// paper of a loaded artwork and keeps its own page state in the main settings file.
//
// Main thread only.
#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include "uSettingsModel.h"
#include "uSettingsPanel.h"
#include "uToolFrames.h"
#include "uTypes.h"
#include "uUtilsColor.h"

class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace lw {

class TArtworkInfo;
class TExPanel;
class TFrameImageLoader;
class TPanelStorage;
class TPaperMaterialValues;
class TPaperTextureLoader;
class TProfileManager;

// The tint palette: ten colour cells, one of them (or none) checked; bound to the tint row.
class TTintPalette : public QWidget {
    Q_OBJECT
public:
    TTintPalette(TSettingsModel& Model, TSettingId Row, QWidget* Parent = nullptr);
    ~TTintPalette() override;
    static constexpr int CellCount = 10;
    // The cell's colour as TColor ($00BBGGRR).
    TColor CellColor(int Index) const { return FColors[size_t(Index)]; }
    QToolButton* Cell(int Index) const { return FCells[size_t(Index)]; }
    void SetCellSize(int Size);
    // A click on a cell (after the row took it).
    std::function<void(int Index)> OnCellClick;
    // The cells wrap into as many rows as the width needs, so the palette never widens the page.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Cells per row at a width.
    int Columns(int Width) const;

protected:
    void resizeEvent(QResizeEvent* E) override;

private:
    void Show();
    void PlaceCells();
    int FCell = 24; // cell side, logical pixels
    static constexpr int kMargin = 4, kSpacing = 2;
    TSettingsModel& FModel;
    TSettingId FRow;
    int FToken = 0;
    std::array<TColor, CellCount> FColors{};
    std::array<QToolButton*, CellCount> FCells{};
};

class TFrPaperMat : public TToolFrame {
    Q_OBJECT
public:
    TFrPaperMat();
    ~TFrPaperMat() override;

    // What the page reaches beyond the model (the composition root fills these).
    struct THost {
        std::function<bool()> MainWindowInitialized;
        std::function<bool()> SimPausedByUser;
        std::function<void(bool)> SetSimPausedByUser;
        std::function<void()> ResetIdle;
        std::function<bool()> FirstRun; // no main configuration file at start
    } Host;

    // Builds the controls on the model and hooks the page to the paper presets and the loader.
    // Call once, before Init.
    void Bind(TSettingsModel& Model, TPaperMaterialValues& Values, TPaperTextureLoader& Loader,
              TProfileManager& Presets, TPanelStorage* PageStorage);
    bool Bound() const { return FModel != nullptr; }

    // --- operations the settings window and the main window call
    bool Init(int aBetaFeature, float Scale) override;
    void SetDPIScale(float Scale) override;
    void SetBetaFeature(int Level) override;
    void MyOnAfterShow() override;
    void MyOnRollUp() override;
    void ApplyArtworkInfo(const TArtworkInfo& Info);
    void ReloadPaperTexture(int Level);
    void LoadPaperTextures(const std::filesystem::path& Folder, int PresetIndex);
    void SetDrySamplingRemap(bool V);
    void SetGranulationPerLayer(bool V);
    void SetPaperTextureShift(float Dx, float Dy);
    void UpdateStreakFactors();
    void UpdatePaperTextureSelector(float Degree);
    void UseCustomPaperProfile(bool aSkipApplySavedParams);
    void RefreshRendering();
    void RerfeshScrollBox();
    void UseDefaultPaperTextureClick();
    // Saves the page's own state and flushes the preset manager.
    void Finalize();

    // --- properties
    int BetaFeature() const { return FBetaFeature; }
    bool DefaultPaperTexture() const;
    bool DefaultPaperTexture_Alum() const { return FDefaultPaperTexture_Alum; }
    TVector2f Streak_Perturb_Factors() const;
    bool Enhancement_ScaleAdjusted() const;
    float PaperTextureAspectRatio() const;
    bool PaperTextureSwapXY() const;
    bool DrySamplingRemap() const;
    bool GranulationPerLayer() const;
    bool Initialized() const { return FInitialized; }

    // --- parts, for the window and tests
    TExPanel* Category(const char* Name) const;
    const std::vector<TExPanel*>& Categories() const { return FCategories; }
    QWidget* Control(TSettingId Id) const; // the widget bound to a row (nullptr: none)
    TTintPalette* TintPalette() const { return FTint; }
    TFrameImageLoader* PaperTextureLoader() const { return FLoaderPaper; }
    TFrameImageLoader* DisorderMapLoader() const { return FLoaderDisorder; }
    QPushButton* PaperTextureDefaultButton() const { return FButtonPaperDefault; }
    QTabWidget* TextureTabs() const { return FTexTabs; }
    QTimer* StreakAnimationTimer() { return &FTimerStreakAnimation; }
    // The thumbnail of a preset (64 x 16 at 96 DPI).
    QIcon Thumbnail(int Index) const;

private:
    TExPanel* AddCategory(const char* Name, const char* Caption, int Tag, bool RolledUp);
    TSettingsPanel* AddRows(QWidget* Parent, std::initializer_list<TSettingId> Rows,
                            std::initializer_list<TRowView> Views = {});
    QTabWidget* AddTabs(TExPanel* Panel);
    QWidget* AddTab(QTabWidget* Tabs, const char* Caption, std::initializer_list<TSettingId> Rows,
                    std::initializer_list<TRowView> Views = {});
    void BuildControls();
    void BuildTextureCategory();
    void WatchModel();
    void BeforePresetChange(int NewIndex);
    void AfterPresetChange(int Index);
    void ShowLoadedPictures();
    void AfterUserPaperTexture();
    void UpdateDefaultButtons();
    void DrawThumbnail(int Index);
    void RefreshThumbnails();
    void UpdateScaleAdjCaption();
    void ShowVaryRows();
    void ShowTrimmingTabs();
    void RestorePageState();
    void SavePageState();
    void StreakAnimationTick();
    bool MainInitialised() const { return Host.MainWindowInitialized ? Host.MainWindowInitialized() : true; }

    TSettingsModel* FModel = nullptr;
    TPaperMaterialValues* FValues = nullptr;
    TPaperTextureLoader* FLoader = nullptr;
    TProfileManager* FPresets = nullptr;
    TPanelStorage* FPageStorage = nullptr;
    std::vector<int> FTokens;
    std::vector<TExPanel*> FCategories;
    std::vector<TSettingsPanel*> FPanels;
    TTintPalette* FTint = nullptr;
    TFrameImageLoader* FLoaderPaper = nullptr;
    TFrameImageLoader* FLoaderDisorder = nullptr;
    TFrameImageLoader* FLoaderAlum = nullptr;
    QPushButton* FButtonPaperDefault = nullptr;
    QPushButton* FButtonAlumDefault = nullptr;
    QMenu* FPopupPaper = nullptr;
    QTabWidget* FTexTabs = nullptr;
    QTabWidget* FBoundaryTabs = nullptr;
    QWidget* FTabRgh = nullptr;
    QWidget* FTabDrk = nullptr;
    QTimer FTimerStreakAnimation;
    int FStreakCounter = 0;
    std::vector<QIcon> FThumbs;

    bool FInitialized = false;
    int FBetaFeature = 0;
    bool FMyOnAfterShowCalled = false;
    bool FDefaultPaperTexture_Alum = true;
    bool FSaveSimPaused = false;
    bool FShowingPictures = false;
    int FSavedScrollPos = 0;
};

} // namespace lw
