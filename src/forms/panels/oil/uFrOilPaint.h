#pragma once
// The oil-paint panel: how the experimental oil rendering samples and shades the paint's height
// field, and whether the oil mode is on. It lives only in its own floating window. The values are
// rows of the settings model that the oil visualisation and dry-mask passes read as they draw; the
// panel adds the "Linked" rule between the bump-map delta and vZ and hands the oil switch to the
// settings window (THost). Main thread only.
#include <functional>
#include <vector>

#include "uSettingsModel.h"
#include "uToolFrames.h"

class QTabWidget;

namespace lw {

class TExPanel;
class TIniFile;
class TPanelStorage;
class TSettingsPanel;

class TFrOilPaint : public TToolFrame {
    Q_OBJECT
public:
    // Model: the settings model the rows live in (nullptr: a bare panel).
    explicit TFrOilPaint(TSettingsModel* Model = nullptr);
    ~TFrOilPaint() override;

    struct THost {
        // The settings window's oil mode: cached rendering and the three flow options follow it.
        std::function<void(bool)> SetOilPaintMode;
    } Host;

    // The main settings file's storage and the "_extra" file; call once, before Init.
    void Bind(TPanelStorage* PageStorage, TIniFile* CasualIni);

    bool Init(int aBetaFeature, float Scale) override;
    void MyOnAfterShow() override;
    void MyOnRollUp() override;
    void UpdateTranslation() override;
    // Saves the panel's own values (main and "_extra" files).
    void Finalize();

    int Mode() const;
    int DebugMode() const;
    bool BetaFeature() const { return FBetaFeature; }
    bool Initialized() const { return FInitialized; }

    // --- parts, for the window and tests
    QWidget* Control(TSettingId Id) const;
    TExPanel* scExPanel_Debug_OilPaint = nullptr;
    QTabWidget* scGPPageControl_OilPaint = nullptr;

private:
    QWidget* AddTab(const char* Caption, std::initializer_list<TSettingId> Rows);
    void LinkFromDelta();
    void LinkFromVz();
    void ApplyOilMode();
    void RestoreState();
    void SaveState();

    TSettingsModel* FModel;
    TPanelStorage* FPageStorage = nullptr;
    TIniFile* FCasualIni = nullptr;
    std::vector<TSettingsPanel*> FPanels;
    std::vector<int> FTokens;
    int FSavedScrollPos = 0;
    bool FInitialized = false;
    bool FBetaFeature = false;
    bool FAfterShowDone = false;
};

} // namespace lw
