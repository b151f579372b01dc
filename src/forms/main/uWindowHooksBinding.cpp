#include "uWindowHooksBinding.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uFormDockable.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFormThumbnail.h"
#include "uLayerOps.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uMainWindowKeys.h"
#include "uPaintOps.h"
#include "uSimComposition.h"
#include "uSprayer.h"
#include "uThumbMoisture.h"

namespace lw {

void BindWindowHooks(TFormMain& Main, TFormSettings& Settings, TModPaintSim&) {
    TMainWindow& w = Main.Logic();
    // A layer or paint operation has updated the caches: the canvas draws them now, also when the
    // frame loop is parked.
    Main.LayerOps().Host.AfterLayerChange = [&w] { w.RenderNow(); };
    Main.PaintOps().Host.AfterPaintChange = [&w] { w.RenderNow(); };
    if (w.BrushPose) {
        w.BrushPose->Host.FaderObjectsHidden = [&w] { return w.HUD && w.HUD->Fader.IsHidden(); };
        // A sprayer hangs at its spray source's height above the paper.
        w.BrushPose->Host.SprayerSourceHeight = [](float size) { return TSprayer::GetSourceHeight(size); };
        // The press starts and the release stops the spray at once; the frame step then keeps it
        // with the brush's pressure (also during a recorder's playback).
        w.BrushPose->Host.SetSprayerEmitting = [](bool emitting, float radius) {
            if (Sprayer && emitting != Sprayer->GetIsEmitting()) Sprayer->SetEmitting(emitting, radius);
        };
    }
    if (w.Keys) {
        w.Keys->Host.ConsoleDebug = [](const std::string& text) {
            if (Console) Console->DebugMsg(text);
        };
        w.Keys->Host.DepositColor = [] {
            return BrushHead ? uint32_t(BrushHead->BrushLoading->DepositColor()) : 0u;
        };
    }
    // A played-back stroke wakes the brush's fader.
    if (w.Playback)
        w.Playback->Host.BrushShown = [&w] {
            if (w.HUD) w.HUD->Fader.SetObjectIsIdle(false);
        };
    // The paper's texture map is rebuilt once the main window is initialised.
    if (TSimComposition* c = w.Composition())
        c->PaperTextures.Hooks.MainWindowInitialized = [&w] { return w.Initialized; };
    Settings.Host.CachesDirtyByContent = [] {
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    };

    // The tilt thumbnail's margins follow the resolution of the monitor it is on.
    ThumbMoistureProxy.Host.MonitorDPI = [] {
        const TThumbMoisture* t = ThumbMoistureProxy.Thumb();
        const QScreen* s = t && t->screen() ? t->screen() : QGuiApplication::primaryScreen();
        return s ? static_cast<int>(std::lround(s->logicalDotsPerInch())) : 96;
    };

    // The whole-view window snaps to the main window, keeps its place in the main settings file
    // and reports to the console.
    WholeView.Host.MainForm = [&Main] { return static_cast<QWidget*>(&Main); };
    if (Settings.Storages.Placement) {
        WholeView.Host.Storage = &Settings.Storages.Placement->Ini();
        // An open window's place goes into the file with the settings; the file goes with them.
        auto save = Settings.Storages.Save;
        Settings.Storages.Save = [save] {
            if (WholeView.Window) WholeView.Window->SavePlacement();
            if (save) save();
        };
        QObject::connect(&Settings, &QObject::destroyed, [] { WholeView.Host.Storage = nullptr; });
    }
    WholeView.Host.Console = [](const std::string& text, int colour) {
        if (Console) Console->Display(text, static_cast<uint8_t>(colour));
    };
}

} // namespace lw
