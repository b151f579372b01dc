// The canvas's HUD in the Qt shell: the pictures it draws with (fonts, icons, the loading swatch's
// images) made at the canvas's device-pixel ratio, the icon bar's commands (the window's actions and
// operations), and the label the screen hint writes.
#include <epoxy/gl.h>

#include "uFormMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>

#include <stdexcept>

#include "uArtworkOps.h"
#include "uGLContext.h"
#include "uHUDPictures.h"
#include "uMainWindowHUD.h"
#include "uPaintOps.h"
#include "uSCursor.h"
#include "uTranslate.h"

namespace lw {

void TFormMain::CreateHUD() {
    TMainWindow& w = *FLogic;
    if (!w.HUD) return;
    TMainHUD& hud = *w.HUD;
    // The screen hint over the canvas's top writes the shell's label.
    TScreenHintLabel l;
    l.SetText = [this](const std::string& text) {
        FScreenHint->setText(QString::fromStdString(text));
        FScreenHint->adjustSize();
    };
    l.SetVisible = [this](bool v) {
        FScreenHint->setVisible(v);
        if (v) FScreenHint->raise();
    };
    l.Visible = [this] { return FScreenHint->isVisible(); };
    l.Width = [this] { return FScreenHint->width(); };
    l.ParentWidth = [this] { return FCanvas->width(); };
    l.Move = [this](int x, int y) { FScreenHint->move(x, y); };
    l.ProcessMessages = [this] { FScreenHint->repaint(); };
    hud.ScreenHint.Init(std::move(l));

    hud.LoadResourceImage = [this](const std::string& name) {
        const QImage img = DrawHUDPicture(name, FHUDScale > 0 ? FHUDScale : 1.0);
        if (img.isNull()) throw std::runtime_error(_("no such image"));
        return ToPixels32(img);
    };

    // The icons' commands: the window's actions ("runs" the action: a disabled one does nothing).
    auto run = [this](QAction* a) -> std::function<void()> {
        if (!a) return {};
        return [this, a] {
            a->trigger();
            if (FProgramContext) FProgramContext->MakeCurrent();
        };
    };
    TIconCommands c;
    c.Undo = run(Action_Undo);
    c.Redo = run(Action_Redo);
    c.Save = run(Action_Save_Artwork);
    c.Settle = run(Action_SettlePaint);
    c.CycleEraser = run(findChild<QAction*>("Action_Cycle_Eraser"));
    c.CycleBrush = run(findChild<QAction*>("Action_Cycle_Brush"));
    c.Clear = [this] {
        if (FProgramContext) FProgramContext->MakeCurrent();
        FPaintOps->ClearFromIconOrPlayback();
    };
    c.Open = [this] {
        FArtworkOps->UserLoadArtWork(false, false);
        if (FProgramContext) FProgramContext->MakeCurrent();
        // The press that opened the dialog does not stay down.
        SceneCursor.ResetDownStates();
    };
    c.ViewReset = [this] {
        if (FProgramContext) FProgramContext->MakeCurrent();
        FLogic->View.ResetViewCycle();
    };
    ApplyHUDScale();
    hud.LoadTuftTextures();
    hud.CreateIcons(false, c);
    // Saving is possible until a file operation says otherwise.
    auto saveEnabled = FArtworkOps->Host.SetSaveExportCopyEnabled;
    FArtworkOps->Host.SetSaveExportCopyEnabled = [this, saveEnabled](bool on) {
        if (saveEnabled) saveEnabled(on);
        if (FLogic->HUD) FLogic->HUD->SetSaveEnabled(on);
    };
}

void TFormMain::ApplyHUDScale() {
    TMainWindow& w = *FLogic;
    if (!w.HUD || !FCanvas) return;
    FHUDScale = FCanvas->devicePixelRatioF();
    const float s = static_cast<float>(FHUDScale);
    TMainHUD& hud = *w.HUD;
    if (FProgramContext) FProgramContext->MakeCurrent();
    // Fonts: 24 x scale pixels (the window font), the brush label's a little larger and bold.
    QFont font = QApplication::font();
    hud.GLWinFont16.Load(MakeBitmapFont(font, static_cast<int>(std::lround(24 * s * 0.75))));
    QFont bold = font;
    bold.setBold(true);
    hud.GLBrushLabelFont.Load(MakeBitmapFont(bold, static_cast<int>(std::lround(24 * s * 0.8))));
    for (const char* name : {"IconOpen", "IconSave", "IconClear", "IconViewReset", "IconDry", "IconRedo", "IconUndo",
                             "IconEraser", "IconBrush", "IconMouseWheel", "IconDial"})
        hud.SetIconImage(name, ToPixels32(DrawHUDPicture(name, FHUDScale)));
    hud.SetDPIScale(s);
    for (int i = 0; i < hud.Icons.Count(); ++i)
        hud.Icons.Icon(i).SetText(hud.Icons.Icon(i).Text());
}

} // namespace lw
