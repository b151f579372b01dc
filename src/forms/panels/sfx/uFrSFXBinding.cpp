/*
 * Connects the effects page and the oil-paint page to the running program by filling their host
 * callbacks and handing them their presets, storages and images. Callbacks that paint, simulate or
 * redraw caches first make the program's GL context current. The pages and windows are mostly held
 * through QPointer, so a call after one is destroyed does nothing. The quit steps and the settings
 * window's save may already be set, so they are wrapped: the new function does its own work, then
 * calls the previous one. The settings window must already hold the frames, because a binder that
 * finds no page returns without binding anything.
 */
#include "uFrSFXBinding.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

#include "uCacheManager.h"
#include "uDialogSnapshot.h"
#include "uExtraImage.h"
#include "uFormDockable.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrOilPaint.h"
#include "uFrSFX.h"
#include "uGLContext.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uMainScene.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uProfileSets.h"
#include "uSimMisc.h"
#include "uSystemInfo.h"
#include "uUIRefImage.h"
#include "uUndoManager.h"
#include "uVisShaders.h"

namespace lw {

namespace {

// The plane the "ShSFXVis" material draws over the paper; made the first time it is shown.
TGLPlane* SFXVisPlane(TMainWindow& w, TModPaintSim& Sim) {
    // Null when there is no paper or it is not in the scene yet; the caller then skips the
    // visibility change.
    TGLPlane* paper = w.Scene.GLPaper;
    if (!paper || !paper->Parent()) return nullptr;
    TGLBaseSceneObject& root = *paper->Parent();
    // Found again by name under the paper's parent, so repeated calls reuse one plane instead of
    // stacking new ones.
    auto* plane = dynamic_cast<TGLPlane*>(root.FindChild("GLPlaneSFXVis", false));
    if (!plane) {
        plane = &root.AddChild<TGLPlane>("GLPlaneSFXVis", paper->Width, paper->Height);
        LayPlaneOnPaper(*plane, 0.001f);
        // Created hidden, so fetching the plane does not show it; the caller sets the visibility.
        plane->Visible = false;
        // Without an "SFXMap" entry the plane is still made and returned, just without a library
        // material.
        if (TGLLibMaterial* m = Sim.MLSFX.Find("SFXMap")) {
            plane->Material.SetLibrary(m->Owner());
            plane->Material.Name = m->Name();
        }
    }
    // Copied on every call, because the paper may have changed size since the plane was made.
    plane->Width = paper->Width;
    plane->Height = paper->Height;
    return plane;
}

} // namespace

// The main window's logic and Sim are captured by reference and must outlive the page's callbacks.
// Call it once per page: each call wraps the quit steps and the storage save again.
void BindSFXPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    auto* page = dynamic_cast<TFrSFX*>(Settings.Frame(mtSFX));
    if (!page) return;
    TMainWindow& w = Main.Logic();
    QPointer<TFrSFX> p(page);
    TGLContext* gl = Main.ProgramContext();
    auto current = [gl] {
        if (gl) gl->EnsureCurrent();
    };
    // Shared by the quit step that sets it and the Quitting callback that reads it, so it outlives
    // this function and whichever closure goes first.
    auto quitting = std::make_shared<bool>(false);
    auto quitSteps = w.Host.QuitSteps;
    // The flag is raised before the earlier quit steps, so a run that polls Quitting while they
    // work already sees it.
    w.Host.QuitSteps = [quitting, quitSteps] {
        *quitting = true;
        if (quitSteps) quitSteps();
    };

    TFrSFX::THost& h = page->Host;
    h.ResetIdle = [&w] { w.ResetIdle(); };
    h.SaveGOUndo = [current] {
        current();
        if (UndoManager)
            UndoManager->SaveToUndo(
                false, MakeUndoOperation(uaActiveLayerSanSP, TMyRect{-1, 0, 0, 0}, true, qtUndefined, 0),
                true);
    };
    h.ClearAllPaint = [current] {
        current();
        if (Paper) Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
    };
    h.WetWholePaper = [current] {
        current();
        if (PaperDryer) PaperDryer->WetWholePaper();
    };
    h.AdvanceSimAndVisual = [current, &w] {
        current();
        w.AdvanceSimAndVisual();
    };
    // Input is handled inside this call, so a click or a close can arrive in the middle of a run;
    // a loop that calls it has to ask Quitting afterwards.
    h.ProcessMessages = [] { QCoreApplication::processEvents(); };
    QPointer<TFormMain> main(&Main);
    h.Quitting = [quitting, main] { return *quitting || !main || QCoreApplication::closingDown(); };
    h.SetVisPlaneVisible = [&w, &Sim](bool visible) {
        if (TGLPlane* plane = SFXVisPlane(w, Sim)) plane->Visible = visible;
    };
    QPointer<TFormSettings> s(&Settings);
    h.SplashStatus = [s](const std::string& text) {
        if (s && s->OnSplashStatus) s->OnSplashStatus(text);
    };
    h.SetSuminagashiMode = [current, &Sim](bool on) {
        current();
        SetSuminagashiMode(Sim, on);
    };
    h.ApplyColorPalette = [current, p] {
        current();
        if (p && p->Suminagashi()) p->Suminagashi()->ApplyColorPalette();
    };
    h.SetDirtyByContent = [] {
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    };
    h.UpdateAllCache = [current] {
        current();
        if (CacheManager) CacheManager->UpdateAllCache();
    };
    h.OpenSequenceOutput = [main](TFrSFX&) {
        if (!main) return;
        auto* d = new TDialogSnapshot(main);
        // Releases the dialog however the function is left, including by an exception from Init or
        // the modal run.
        struct TRelease {
            TDialogSnapshot*& D;
            ~TRelease() { ReleaseDialogSnapshot(D); }
        } release{d};
        d->Init(SystemInfo.GPUInfo.MaxOutputSize, SystemInfo.GPUInfo.MaxTextureSize);
        d->SetOutputSequenceMode(true);
        // A RunModal hook, when set, replaces the dialog's own exec.
        if (DialogSnapshotHost.RunModal)
            DialogSnapshotHost.RunModal(*d);
        else
            d->exec();
    };

    TProfileManager* presets = ProfileSets ? &ProfileSets->SFX() : nullptr;
    TPanelStorage* storage = Settings.Storages.Placement;
    page->Bind(presets, storage, storage ? &storage->Ini() : nullptr, SFXMapImage, SFXSrcColMapImage);
    // The marbling palettes and the look-up texture the marbling render reads.
    if (TSuminagashi* sumi = page->Suminagashi()) {
        TBoundProfileManager* palettes = ProfileSets ? ProfileSets->Bound("Palette") : nullptr;
        sumi->Bind(palettes ? palettes->Manager.get() : nullptr, &Sim.Tex("MLInput", "SuminagashiLUT"), current);
    }
    VisDisplayHost.SFXImageAlphas = [p] {
        // Full alpha for both maps until both image panels exist.
        if (!p || !p->UIRefImageSFXSrcCtrlMap || !p->UIRefImageSFXSrcColMap) return TVector2f(1.0f);
        return TVector2f(p->UIRefImageSFXSrcCtrlMap->Alpha(), p->UIRefImageSFXSrcColMap->Alpha());
    };
    auto save = Settings.Storages.Save;
    // The page finalizes first, so what it writes is in the storage when the earlier save runs.
    Settings.Storages.Save = [p, save] {
        if (p) p->Finalize();
        if (save) save();
    };
}

} // namespace lw

namespace lw {

// Wraps the same storage save as the effects page; with both bound, the page bound last finalizes
// first.
void BindOilPaintPanel(TFormSettings& Settings) {
    auto* page = dynamic_cast<TFrOilPaint*>(Settings.Frame(mtOilPaint));
    if (!page) return;
    QPointer<TFormSettings> s(&Settings);
    page->Host.SetOilPaintMode = [s](bool on) {
        if (s) s->SetOilPaintMode(on);
    };
    page->Bind(Settings.Storages.Placement, Settings.Storages.CasualIni);
    QPointer<TFrOilPaint> p(page);
    auto save = Settings.Storages.Save;
    Settings.Storages.Save = [p, save] {
        if (p) p->Finalize();
        if (save) save();
    };
}

} // namespace lw
