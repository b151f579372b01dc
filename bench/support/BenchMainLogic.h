#pragma once
// The main window's logic on the headless context, started as the program starts it, with a
// 1024 x 768 viewer and ten frames rendered.
#include <epoxy/gl.h>

#include <memory>

#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"

namespace lw::bench {

struct TStartedMainLogic {
    TSettingsModel Settings;
    std::unique_ptr<TModPaintSim> Sim = std::make_unique<TModPaintSim>(Settings);
    std::unique_ptr<TMainWindow> Win = std::make_unique<TMainWindow>(*Sim);
    // False when the painting module did not start. Paper: the module's default size when empty.
    bool Start(TDim2D Paper = {0, 0}) {
        Win->Host.ViewerSize = [] { return TDim2D{1024, 768}; };
        Win->FormCreate();
        if (!Win->InitModule(Paper)) return false;
        Win->InitFirst();
        Win->Init();
        Win->FormShow();
        double t = 0.0;
        for (int i = 0; i < 10; ++i) {
            t += 1.0 / 60.0;
            Win->GLCadencerProgress(1.0 / 60.0, t);
            Win->RenderViewer();
        }
        glFinish();
        return true;
    }
};

} // namespace lw::bench
