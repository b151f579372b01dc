#include "uBrushDisplayBinding.h"

#include <QPointer>

#include "uBrushUILevel.h"
#include "uBrushVisuals.h"
#include "uCacheManager.h"
#include "uCursorManager.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uGLContext.h"
#include "uMainWindow.h"
#include "uPaintSim.h"

namespace lw {

void BindBrushDisplayLevel(TBrushUILevel& Level, TBrushVisuals& Visuals,
                           std::function<void(bool moveToScreenCenter)> OnBrushParamChange) {
    TBrushVisuals* v = &Visuals;
    Level.Host.BrushParamChanged = [v, show = std::move(OnBrushParamChange)](int level, bool move) {
        v->UpdateBrushTopTokenObject(v->CurrentBrushHandleModel(), level);
        if (show) show(move);
    };
}

void BindBrushDisplay(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    TMainWindow& w = Main.Logic();
    // The brush panel's size, width, length and mode changes reach the engine's handlers, which
    // raise the module's change: the brush shows at once in the view's centre.
    Sim.Host.BrushParamChange = [&w] { w.OnBrushParamChange(true); };
    // A re-solved brush draws in the next frame, also when the loop was parked.
    Sim.Host.BrushActivity = [&w] { w.ResetIdle(); };

    QPointer<TFormSettings> s(&Settings);
    if (TBrushVisuals* v = w.BrushVisuals.get()) {
        // The chosen detail level: "Low" (2) draws the brush at three quarters of its opacity.
        v->Host.BrushDetailLevel = [s] { return s ? s->UIBrushDetailLevel() : 1; };
        // A brush faded out leaves the system pointer in its place (the canvas's, while it shows).
        QPointer<TFormMain> main(&Main);
        v->Host.ViewerVisible = [main] { return main && main->isVisible() && !main->isMinimized(); };
        v->Host.ShowSystemCursor = [&w](bool shown) {
            if (w.CursorManager) w.CursorManager->SetShowCursor(shown);
        };
    }

    if (!Settings.AppMenu) return;
    TBrushUILevel& level = Settings.AppMenu->BrushUI();
    // From "Mid" (3) up the screen cache keeps a layer of the brush's size.
    TGLContext* gl = Main.ProgramContext();
    level.Host.SetCacheNeedsBrushLayer = [gl](bool needed) {
        if (!ScreenCaching) return;
        if (gl) gl->MakeCurrent();
        ScreenCaching->SetNeedBrushLayer(needed);
    };
    if (level.Level() >= 0) level.Host.SetCacheNeedsBrushLayer(level.Level() >= 3);
}

} // namespace lw
