#pragma once
// The simulation's start-up for a host without the main window (tests, tools, benchmarks; later the
// main window runs the same steps): what the main window does when it is created (the view caches,
// its paper plane and paper library, the colour panel's gradients, the brush panel's start values),
// then the module's CreateSimulationObjects and Init, then the paper size. Main thread only, with a
// current GL context.
#include <memory>

#include "uCacheCompositing.h"
#include "uGradientRamp.h"
#include "uPaintSim.h"
#include "uSimComposition.h"
#include "uTypes.h"

namespace lw {

struct TSimStartupOptions {
    // The main viewer's size: the screen cache renders at it.
    TDim2D ViewerSize{1024, 768};
    // Paint-map size in texels; 0 x 0 keeps the default dimensions.
    TDim2D PaperSize{0, 0};
    int32_t LBMRatio = 1;
    int32_t DryMaskRatio = 2;
    float OutputScale = 1.0f;
};

class TSimStartup {
public:
    explicit TSimStartup(TModPaintSim& sim, TSimStartupOptions options = {});
    // Frees the view caches and unhooks the module from the objects of this host.
    ~TSimStartup();
    TSimStartup(const TSimStartup&) = delete;
    TSimStartup& operator=(const TSimStartup&) = delete;

    // The whole start-up: CreateMainWindowObjects, then InitModule.
    bool Start();
    // What the main window's creation does: the view caches, its paper plane and library, the
    // module's CreateSimulationObjects and the colour panel's binding of its gradients.
    void CreateMainWindowObjects();
    // TModPaintSim::Init, then the paper size and the brush panel's values; the result of Init
    // (false: the GPU did not meet the requirement).
    bool InitModule();

    // The brush panel's start values: width, bone ratio, friction, five tufts, link meshes front
    // and back, motion smoothing, wetness 0.6 and one colour; and the head's hover and down heights.
    static void ApplyBrushDefaults(TBrushHead& head);

    TPaperDisplayScene& Display() { return FDisplay; }
    // The composition root: the panels' value objects and the bound hooks (exists from
    // CreateMainWindowObjects on).
    TSimComposition& Composition() { return *FComposition; }

private:
    TModPaintSim& FSim;
    TSimStartupOptions FOptions;
    TPaperDisplayScene FDisplay;
    TGradientRamp FGradient, FGradientBase; // the colour panel's working and base gradients
    std::unique_ptr<TSimComposition> FComposition;
    bool FOwnsCaches = false;
};

} // namespace lw
