#pragma once
// The paper-material panel's values as the simulation reads them, and the change rules that tie
// its easy sliders to the advanced ones. Everything here works on the settings model alone; the
// engine objects the panel writes (paper, granulation, artwork description, caches, recorder) are
// reached through hooks the owner assigns.
#include "uSettingsModel.h"

#include "uTypes.h"

namespace lw {

// Where the panel's changes go besides the model. Unassigned hooks are skipped.
struct TPaperMatHooks {
    std::function<void(float)> SetUserGranulation;     // granulation parameters' user granulation
    std::function<void(float)> SetTexBias;             // granulation texture bias
    std::function<void(float)> SetTextureDegree;       // artwork description's texture degree
    std::function<void(float)> SetAbsorbance;          // paper absorbance
    std::function<float()> GetAbsorbance;              // paper absorbance (default: the Absorbency slider)
    std::function<void(float)> SetEdgeRoughness;       // artwork description
    std::function<void(float)> SetEdgeDarkening;       // artwork description
    std::function<void(float)> SetPigmentHindrance;    // colour-flow passes
    std::function<void(float)> SetColorSeepDegree;     // paper
    std::function<void(float)> RecordDeposition;       // records 'd' 1 value while recording
    std::function<void(float)> SetEvaporationBoundary; // paper (absent while no paper exists)
    std::function<void(float)> SetEvaporationSurface;  // paper
    std::function<void(float)> SetDryTouchRemap;       // artwork description: 1 or 0
    std::function<void(float)> SetTextureScale;        // paper-texture scaling
    std::function<int()> GetPaintMapHeight;            // paint-map height in pixels, for the streak factors
    std::function<void()> UpdateAllCache;              // render every cached view again
    std::function<void()> SetDirtyByContent;           // mark cached views dirty
    std::function<void()> PrepPaperTextureMap;         // rebuild the paper-texture map (once the main window runs)
    std::function<void(bool)> SetGranulationPerLayer;  // granulation parameters' per-layer flag
    std::function<void(bool)> SetWrapAround;           // paper
    std::function<void(float)> SetNominalHLDeg;        // artwork description (once the main window runs)
};

class TPaperMaterialValues {
public:
    explicit TPaperMaterialValues(TSettingsModel& model); // installs the panel's change rules
    ~TPaperMaterialValues();
    TPaperMaterialValues(const TPaperMaterialValues&) = delete;
    TPaperMaterialValues& operator=(const TPaperMaterialValues&) = delete;

    TPaperMatHooks Hooks;
    // Set while a preset is restored without passing its values on: the easy sliders other than
    // Absorbency, Pigment Hindrance, Viscosity and the seep slider then change only themselves.
    bool SkipApplySavedParams = false;

    // --- read by the simulation
    TVector3f GetBoundaryDarkening() const;
    TVector2f GetPinning() const;
    float GetHindranceBase() const;
    bool GetDrySamplingRemap() const;
    bool PaperTextureSwapXY() const;
    bool GranulationPerLayer() const;
    TVector4f GetFBSamplingDry4() const;
    TVector4f GetFBSamplingDry4x() const;
    TVector2f Streak_Perturb_Factors() const { return FStreakPerturbFactors; }
    float BoundaryThreshold() const; // 0 while "Trimming" is unticked
    float FibrousMinCut() const;     // 0 while "Min Cut" is unticked

    // --- operations
    void SetInitialized(bool v) { FInitialized = v; } // the streak factors are computed only once set
    void UpdateStreakFactors();
    void SetEnhancement_ScaleAdjusted(bool v);
    void SetBetaFeature(int level); // the paper-texture scale reaches 100 from level 3, else 32
    void SetDrySamplingRemap(bool v);

    // Boundary evaporation from roughness x and absorbance a.
    static float EvaporBoundary(float x, float a);

private:
    void Watch(TSettingId id, std::function<void()> fn);
    float Absorbance() const;

    TSettingsModel& FModel;
    std::vector<int> FTokens;
    TVector2f FStreakPerturbFactors{0.0f, 0.0f};
    bool FInitialized = false;
    bool FUpdatingStreaks = false;
};

} // namespace lw
