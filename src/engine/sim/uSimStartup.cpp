// The simulation's start-up without the main window.
#include "uSimStartup.h"

#include "uBrushHead.h"
#include "uBrushSettings.h"
#include "uCacheManager.h"
#include "uPaper.h"

namespace lw {

TSimStartup::TSimStartup(TModPaintSim& sim, TSimStartupOptions options) : FSim(sim), FOptions(options) {}

TSimStartup::~TSimStartup() {
    FComposition.reset();
    FSim.Host.SetGLPaperDimension = nullptr;
    FSim.Host.GLPaper = nullptr;
    if (CacheDisplayHost.CacheCompositeMaterial == FDisplay.Library.Find("CacheComposite"))
        CacheDisplayHost.CacheCompositeMaterial = nullptr;
    if (BrushHead) BrushHead->BrushLoading->Init(nullptr, nullptr);
    if (FOwnsCaches) FreeGlobalViewCaches();
}

void TSimStartup::ApplyBrushDefaults(TBrushHead& h) {
    h.SetBaseWidth(0.2f);
    for (int i = 0; i < h.Tufts->Count(); ++i) {
        (*h.Tufts)[i].Skeleton->Spine->SetBoneLengthRatio(0.65f);
        (*h.Tufts)[i].EnergyEvaluator->MainEnergyWeights.SetFrictWTRaw(0.32f);
    }
    h.SetActiveTuftCount(5);
    h.SetMeshInUse(uhBackAndFront);
    h.MotionVector.SetSmoothingFactor(0, 0.5f);
    h.MotionVector.SetSmoothingFactor(1, 0.5f);
    h.SetMasterWetness(0.6f);
    // With easy wetness levels (a settings model is bound) the level follows, as the panel's
    // wetness slider does; otherwise this changes nothing.
    h.BrushLoading->ApplyMasterWetnessToEasyLevel();
    h.BrushLoading->UserSetSingleColor(TVector4f(0.15f, 0.3f, 0.75f, 1.0f));
    // Hover height: the brush's lowest point a little above the paper; the down height below it.
    const T3DFrame f = BrushFrameFromAngles(25, 0, 0);
    const TVector3f tip(0, 0.3f, 0);
    h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, false, 1, false);
    h.GetUpHeight(0.3f, false);
    h.GetDownHeight();
}

bool TSimStartup::Start() {
    CreateMainWindowObjects();
    return InitModule();
}

void TSimStartup::CreateMainWindowObjects() {
    // What the main window's creation does: the view caches, and its paper plane and library.
    if (!CacheManager) {
        CreateGlobalViewCaches();
        FOwnsCaches = true;
    }
    FSim.Host.GLPaper = &FDisplay.Root;
    FSim.Host.ViewerSize = FOptions.ViewerSize;
    FSim.Host.SetGLPaperDimension = [this](TDim2D paint) { FDisplay.FitToPaper(paint, *FSim.GLCameraSim); };
    CacheDisplayHost.CacheCompositeMaterial = FDisplay.Library.Find("CacheComposite");
    FSim.CreateSimulationObjects();
    if (!FComposition) FComposition = std::make_unique<TSimComposition>(FSim);
    FComposition->BindObjects();

    // The colour panel binds its gradients to the brush's loading; the brush panel writes its values.
    TBrushHead& h = *BrushHead;
    h.BrushLoading->Init(&FGradient, &FGradientBase);
    h.BrushLoading->SetInitialized(true);
}

bool TSimStartup::InitModule() {
    if (!BrushHead) CreateMainWindowObjects();
    TBrushHead& h = *BrushHead;
    const bool met = FSim.Init();
    if (!FSim.Initialized()) return met;
    if (FOptions.PaperSize.Width > 0 && FOptions.PaperSize.Height > 0)
        FSim.SetPaintSimDimensons(FOptions.PaperSize.Width, FOptions.PaperSize.Height, FOptions.LBMRatio,
                                  FOptions.DryMaskRatio, 1, FOptions.OutputScale);
    else
        FDisplay.FitToPaper(Paper->PaintSimDimensons.GetPaintMapDim(), *FSim.GLCameraSim);
    ApplyBrushDefaults(h);
    // Then the stored brush controls come back over the panel's start values (what the storage's
    // restore runs).
    if (TBrushSettingsBinding* b = FSim.BrushSettings()) b->ApplyAll();
    FComposition->BindInitialised();
    FComposition->ReportEmptyHooks();
    return met;
}

} // namespace lw
