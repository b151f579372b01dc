// The canvas's display options of the main window: what the paper plane shows (the composite or the
// active layer's cache alone), lite mode, the user level, multisampling, the background colour.
#include "uCacheManager.h"
#include "uGLUtils.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uUtilsColor.h"

namespace lw {

void TMainWindow::SetDirectShowActiveLayerCache(bool v) {
    FDirectShowActiveLayerCache = v;
    if (!Scene.GLPaper) return;
    TGLMaterialLibrary& lib = Scene.PaperVis.Library;
    if (v) {
        TGLSLShader& sh = FSim.Sh("ShCacheDirect");
        if (!sh.Enabled) LoadShaderPrograms(sh, "CacheComposite.vp", "CacheDirect.fp");
        TGLLibMaterial* m = lib.Find("CacheDirect");
        if (!m) m = &lib.Add("CacheDirect");
        m->Shader = &sh;
        m->TextureEnabled = false;
        Scene.GLPaper->Material = {&lib, "CacheDirect"};
    } else {
        Scene.GLPaper->Material = {&lib, "CacheComposite"};
    }
    RenderNow();
}

void TMainWindow::SetLiteMode(bool v) {
    FLiteMode = v;
    if (HUD) HUD->UpdateLiteMode(v);
    RenderNow();
}

void TMainWindow::SetUserLevel(int level) {
    FUserLevel = level;
    View.SetDefaultZoomLimit(level >= 3);
}

void TMainWindow::SetAntialiasing(bool on) {
    if (Viewer.Antialiasing() == on) return;
    Viewer.SetAntialiasing(on);
    RenderNow();
}

void TMainWindow::SetGLSceneBackgroundColor(TColor NewColor) {
    Viewer.BackgroundColor = glm::vec4(ColorToVector3f(NewColor), 1.0f);
    RenderNow();
}

void TMainWindow::RenderNow() {
    if (Host.InvalidateViewer) Host.InvalidateViewer();
}

} // namespace lw
