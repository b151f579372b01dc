// The canvas's display options of the main window: what the paper plane shows (the composite or the
// active layer's cache alone), lite mode, the user level, multisampling, the background colour.
#include "uCacheManager.h"
#include "uGLUtils.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uUtilsColor.h"

namespace lw {

namespace {
// A material of the paper plane's library that draws with one program and no texture of its own.
void UseProgramMaterial(TGLMaterialLibrary& lib, const char* name, TGLSLShader& sh) {
    TGLLibMaterial* m = lib.Find(name);
    if (!m) m = &lib.Add(name);
    m->Shader = &sh;
    m->TextureEnabled = false;
}
} // namespace

void TMainWindow::UpdatePaperDisplayMaterial() {
    if (!Scene.GLPaper) return;
    TGLMaterialLibrary& lib = Scene.PaperVis.Library;
    // The quick-stroke display: the stroke's film over the picture taken when the stroke began.
    TGLSLShader& quick = FSim.Sh("ShCompNewStroke");
    if (FNewStrokeRender && quick.Enabled) {
        UseProgramMaterial(lib, "CompNewStroke", quick);
        Scene.GLPaper->Material = {&lib, "CompNewStroke"};
    } else if (FDirectShowActiveLayerCache) {
        TGLSLShader& sh = FSim.Sh("ShCacheDirect");
        if (!sh.Enabled) LoadShaderPrograms(sh, "CacheComposite.vp", "CacheDirect.fp");
        UseProgramMaterial(lib, "CacheDirect", sh);
        Scene.GLPaper->Material = {&lib, "CacheDirect"};
    } else {
        Scene.GLPaper->Material = {&lib, "CacheComposite"};
    }
}

void TMainWindow::SetDirectShowActiveLayerCache(bool v) {
    FDirectShowActiveLayerCache = v;
    UpdatePaperDisplayMaterial();
    RenderNow();
}

void TMainWindow::ShowNewStrokeRender(bool newStroke) {
    if (newStroke == FNewStrokeRender) return;
    FNewStrokeRender = newStroke;
    UpdatePaperDisplayMaterial();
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
