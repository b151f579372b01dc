#pragma once
// GL tests of the simulation module. SimModuleTest extends GLTest with a settings model, a scripted
// prompter in place for the case, and the module over them (freed before the GL checks of
// TearDown). PoseBrush plays one frame of a scripted hand on the brush head. Header only: the
// engine's test programs include it, the support library does not link the engine.
#include <memory>

#include "GLTestContext.h"
#include "uBrushHead.h"
#include "uPaintSim.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"
#include "uSimStepper.h"

namespace lw::test {

class SimModuleTest : public GLTest {
protected:
    void TearDown() override {
        startup.reset();
        sim.reset();
        GLTest::TearDown();
    }
    // A new module over the settings model, nothing created or initialised yet.
    void NewModule() {
        AlphaModeMan.SetAlphaMode(laStraightRGBA); // the program-wide mode starts fresh per test
        sim = std::make_unique<TModPaintSim>(settings);
    }
    // A new module with its simulation objects, initialised; false when Init fails.
    bool StartModule() {
        NewModule();
        sim->CreateSimulationObjects();
        return sim->Init();
    }

    // The program's headless start-up (the composition root) over a new module, paper and viewer of
    // the given size, one fixed step of 1/60 s per frame; false when the module did not start.
    bool StartThroughStartup(TDim2D size, int32_t lbmRatio = 1) {
        startup.reset();
        sim.reset();
        FatalGPUError = false;
        NewModule();
        TSimStartupOptions o;
        o.ViewerSize = size;
        o.PaperSize = size;
        o.LBMRatio = lbmRatio;
        startup = std::make_unique<TSimStartup>(*sim, o);
        if (!startup->Start()) return false;
        SimStepper.FixedTimeStep = 1.0 / 60.0;
        return true;
    }

    TSettingsModel settings;
    TScriptedPrompter prompter;
    TScopedPrompter scoped{prompter};
    std::unique_ptr<TModPaintSim> sim;
    std::unique_ptr<TSimStartup> startup; // set by StartThroughStartup
};

// One frame of a scripted hand on the global brush head: the pose (pitch and roll in degrees,
// pressure 0..1, tip at scene x, z), then a step of the frame stepper. The stroke goes down with the
// first pressure and up once the pressure is gone and the brush no longer touches; down tracks it.
inline void PoseBrush(TModPaintSim& sim, bool& down, float x, float z, float pitch, float roll,
                      float pressure) {
    TBrushHead& h = *BrushHead;
    const float y = pressure > 0 ? h.GetHeightForPressure(pressure) : h.UpHeight() + 0.05f;
    if (pressure > 0 && !down) {
        down = true;
        sim.DoStrokeDown(true);
    }
    h.SetPressure(pressure);
    const T3DFrame f = BrushFrameFromAngles(pitch, roll, 0);
    const TVector3f tip(x, y, z);
    h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, false, 1, false);
    SimStepper.Step(0.0, true);
    if (pressure <= 0 && down && !h.IsTouching()) {
        down = false;
        sim.DoStrokeUp();
    }
}

} // namespace lw::test
