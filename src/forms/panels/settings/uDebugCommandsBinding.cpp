// The developer page's commands that reach the main window, its dialogs or the other panels (those
// that reach the simulation alone are bound by the simulation's composition).
#include "uDebugCommandsBinding.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uArtworkFiles.h"
#include "uDebugRowHandlers.h"
#include "GLMatLibPingPong.h"
#include "uAlphaModeMan.h"
#include "uArtworkOps.h"
#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uClipboardOps.h"
#include "uConsole.h"
#include "uDebugPage.h"
#include "uExPanel.h"
#include "uFileIO.h"
#include "uFormMain.h"
#include "uFormMainWindow.h"
#include "uFormSettings.h"
#include "uFormUtils.h"
#include "uFrPaperMat.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uMainWindow.h"
#include "uNotificator.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimBase.h"
#include "uSimLayers.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSettingsPersistence.h"
#include "uTextureLoadDialog.h"
#include "uThumbLayers.h"
#include "uTranslate.h"
#include "uTuft.h"
#include "uUndoManager.h"
#include "uWebServiceBinding.h"
#include "uWebServiceControl.h"
#include "uWin8API.h"
#include "uFormUtils.h"
#include "uQtTranslate.h"

namespace lw {

// Undoes the scrambling and then scrambles the result again. Text that does not survive the round
// trip unchanged gives no value, which lets the "Decode" command show a warning instead of a
// meaningless word.
std::optional<std::string> DecodeKeyName(const std::string& Text) {
    // Only what scrambles back to the text given is a key name the scrambler wrote.
    const std::string plain = DecryptPropertyName(Text);
    if (ScramblePropertyName(plain) != Text) return std::nullopt;
    return plain;
}

// Maps 0 to 100 percent linearly onto 0 to 255: 0 gives 0, 25 gives 63.75 and so 64, 100 gives
// 255. Nothing is clamped here, so 120 would give 306; the caller has to stay within the range.
int AcrylicBlurAlphaOfPercent(double Percent) {
    // Halves go to the even neighbour (50 % is 127.5, which gives 128).
    return static_cast<int>(std::nearbyint(Percent / 100.0 * 255.0));
}

namespace {
using S = TSettingsCtl;

} // namespace

// Only registers handlers, apart from a few values applied at once; the work happens later, when a
// row or button fires. The handlers keep references to the main window's logic, the settings model
// and the simulation, so these must outlive them. The form and the settings window are held
// through QPointer and tested on use, since a QPointer turns null when its object is destroyed.
void BindDebugCommands(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    TMainWindow& w = Main.Logic();
    TSettingsModel& m = Sim.Settings;
    const TDebugRowHandlers rows(m, Settings);
    auto on = [rows](TSettingId id, std::function<void()> run) { rows.On(id, std::move(run)); };
    auto command = [rows](TSettingId id, std::function<void()> run) { rows.Command(id, std::move(run)); };
    QPointer<TFormMain> main(&Main);
    QPointer<TFormSettings> settings(&Settings);
    TGLContext* gl = Main.ProgramContext();
    // Handlers that touch textures or shaders run this first, because OpenGL calls act on
    // whichever context is current at that moment. Without a program context it does nothing.
    auto current = [gl] {
        if (gl) gl->EnsureCurrent();
    };
    // Asked again at each press, so a button bound before the simulation is ready starts working
    // once it is.
    auto initialised = [&Sim] { return Sim.Initialized(); };

    // ---- flow mask: the bump's edits wake the frame loop; the two textures' load buttons; copy and
    // paste of the active layer's flow-mask map
    for (TSettingId id : {TSettingId(S::FrBarSpinEdit_FlowAngle), TSettingId(S::FrBarSpinEdit_Flow_Bump_Attenuation),
                          TSettingId(S::ComboBox_Flow_Bump_debug)})
        on(id, [&w] { w.ResetIdle(); });
    // Each button has its own toggle state. It is shared because std::function copies its
    // callable, and every copy has to see the same state.
    auto loadButton = std::make_shared<TTextureLoadButton>();
    auto sourceButton = std::make_shared<TTextureLoadButton>();
    // Common body of the two load buttons. The texture is looked up at each press rather than
    // kept, and nothing happens before the simulation is initialised.
    auto load = [&Sim, current](TSettingId row, const char* library, const char* material,
                                std::shared_ptr<TTextureLoadButton> state, TDebugPage* page) {
        current();
        TGLTexture* tex = Sim.Initialized() ? &Sim.Tex(library, material) : nullptr;
        if (!tex) return;
        // A negative result leaves the caption alone; otherwise the button takes the caption the
        // toggle left in its state.
        if (ToggleTextureLoadButton(tex, *state) < 0) return;
        if (page)
            if (QPushButton* b = page->Button(row)) b->setText(Tr(state->Caption.c_str()));
    };
    // May be null. Handlers that only update a caption then skip that part, and the rows that work
    // through the page's host are not bound at all.
    TDebugPage* page = Settings.DebugGroups();
    command(S::Button_FlowMask_LoadVelMap, [load, loadButton, page] {
        load(S::Button_FlowMask_LoadVelMap, "MLInput", "FlowVelMap1", loadButton, page);
    });
    command(S::Button_Flow_Pattern_Load_Src, [load, sourceButton, page] {
        load(S::Button_Flow_Pattern_Load_Src, "MLPaintMap2", "FlowMaskSMap", sourceButton, page);
    });
    // One slot shared by Copy and Paste, empty until the first copy. The outer shared pointer is
    // needed because a lambda that captured the unique pointer itself could not be copied into
    // std::function.
    auto copied = std::make_shared<std::unique_ptr<TGLTexture>>();
    command(S::Button_FlowMask_Copy, [current, copied, page, initialised] {
        if (!initialised() || !Paper) return;
        {
            TAppWaitCursor wait;
            current();
            // The active layer's set and its ping texture are fetched at each press, since both
            // the active layer and the ping side can change between presses.
            TGLMatLibPingPong& fm = *Paper->LayerManager->ActiveMLPPSet().FlowMask;
            TGLTexture& map = *fm.PingTex(fm.IndexOf("FlowMaskMap"));
            CopyTexToClipboard(map);
            // The copy is completed in a new texture and only then moved into the slot, so an
            // exception on the way keeps the earlier copy. The move destroys the old texture,
            // which is another reason the context has to be current here.
            auto copy = std::make_unique<TGLTexture>();
            copy->SetFormat(map.Format());
            copy->SetBlankSize(map.Dim());
            TexOp->CopyTexture(*copy, map);
            *copied = std::move(copy);
        }
        // Paste becomes available once the slot holds a texture. The Paste handler still tests the
        // slot itself, because without a page there is no button state to rely on.
        if (page)
            if (QPushButton* b = page->Button(S::Button_FlowMask_Paste)) b->setEnabled(bool(*copied));
    });
    command(S::Button_FlowMask_Paste, [current, copied, initialised] {
        if (!initialised() || !Paper || !*copied) return;
        TAppWaitCursor wait;
        current();
        TGLMatLibPingPong& fm = *Paper->LayerManager->ActiveMLPPSet().FlowMask;
        TGLTexture& map = *fm.PingTex(fm.IndexOf("FlowMaskMap"));
        // A paper resized since the copy: the copy is scaled to the map.
        if ((*copied)->Dim().Width == map.Width() && (*copied)->Dim().Height == map.Height())
            TexOp->CopyTexture(map, **copied);
        else
            TexOp->CopyTextureResize(map, **copied, map.Dim());
    });

    // ---- objects: the paper overlay's filter and wrap, the brush's skeleton through the page's host
    auto overlayTexture = [&Sim]() -> TGLTexture* {
        // Gives null before initialisation or when the library lacks the material. Both rows below
        // then leave the overlay as it is.
        if (!Sim.Initialized()) return nullptr;
        TGLLibMaterial* mat = Sim.PaperLibrary().Find("PaperOverlay");
        return mat ? &mat->Texture : nullptr;
    };
    on(S::CheckBox1, [overlayTexture, current, &m] {
        current();
        if (TGLTexture* t = overlayTexture()) t->SetMagFilter(m.Bool(S::CheckBox1) ? maLinear : maNearest);
    });
    on(S::CheckBox2, [overlayTexture, current, &m] {
        current();
        if (TGLTexture* t = overlayTexture()) {
            const TGLTextureWrap wrap = m.Bool(S::CheckBox2) ? twRepeat : twClampToEdge;
            t->SetWrap(wrap, wrap);
        }
    });
    if (page) {
        // The host's functions are tested when a row fires, not here, so they may be assigned
        // after this binding. The handlers hold a reference into the page, which must therefore
        // outlive them.
        TDebugPageHost& h = page->Host;
        on(S::CheckBox_Debug_Skeleton, [&h, &m] {
            if (h.SetSkeletonVisible) h.SetSkeletonVisible(m.Bool(S::CheckBox_Debug_Skeleton));
        });
        on(S::CheckBox_Debug_Link, [&h, &m] {
            if (h.SetSkeletonDetailsVisible) h.SetSkeletonDetailsVisible(m.Bool(S::CheckBox_Debug_Link));
        });
        on(S::scButton_GhostBrush, [&h, &m] {
            if (h.SetShowGhostBrush) h.SetShowGhostBrush(m.Bool(S::scButton_GhostBrush));
        });
        // Either row triggers the same update, and only the flip value is passed on, whichever of
        // the two changed.
        for (TSettingId id : {TSettingId(S::CheckBox_Flip_PingPong), TSettingId(S::CheckBox_CheckerBoard_Shifting)})
            on(id, [&h, &m, current] {
                current();
                if (h.UpdateDebugPlanes) h.UpdateDebugPlanes(m.Bool(S::CheckBox_Flip_PingPong));
            });
    }

    // ---- experiments
    on(S::SpinEdit_LOD, [settings, &m, initialised] {
        // The row can fire while the window or the simulation is still being set up; such a change
        // is dropped here. The cast below also gives null if the frame is absent or of another
        // type.
        if (!settings || !settings->Initialized() || !initialised()) return;
        if (auto* paper = dynamic_cast<TFrPaperMat*>(settings->Frame(mtPaperMat))) paper->ReloadPaperTexture(m.Int(S::SpinEdit_LOD));
    });
    on(S::CheckBoxAA, [&w, &m, current] {
        current();
        w.SetAntialiasing(m.Bool(S::CheckBoxAA));
    });
    // The file code asks the model through this function each time, so the row needs no handler of
    // its own.
    ArtworkFileHost.UseExchangeFormat = [&m] { return m.Bool(S::CheckBox_ExchangeFormat); };
    command(S::Button_ReloadShader, [&Sim, &w, page, current] {
        QPushButton* b = page ? page->Button(S::Button_ReloadShader) : nullptr;
        TAppWaitCursor wait;
        w.DisplayHint(_("Reloading shaders..."));
        if (b) b->setEnabled(false);
        // Turns the button back on however the handler ends, including when the reload throws. It
        // is declared after the wait cursor, so it is destroyed first: the button is enabled, then
        // the cursor object goes.
        struct TAfter {
            QPushButton* Button;
            ~TAfter() {
                if (Button) Button->setEnabled(true);
            }
        } after{b};
        current();
        Sim.ReLoadShaders();
        w.DisplayHint(_("Shaders reloaded"));
    });

    // ---- tests
    command(S::Button_Decode, [] {
        const TInputResult word = Prompter().InputBox({_("Lookup"), _("Word"), "", false});
        if (!word.Accepted) return;
        const std::optional<std::string> plain = DecodeKeyName(word.Value);
        if (!plain) {
            ShowMessageBox(TMsgKind::mkWarning, _("Lookup"), _("This is not a scrambled key name."));
            return;
        }
        ShowMessageBox(TMsgKind::mkInformation, _("Lookup"), *plain);
    });
    command(S::Button_Encode, [] {
        const TInputResult word = Prompter().InputBox({_("Lookup"), _("Word"), "", false});
        if (!word.Accepted) return;
        // The result is shown in an input box, and what the box returns is ignored.
        Prompter().InputBox({_("Output"), _("Word"), ScramblePropertyName(word.Value), false});
    });
    // Nothing is caught here, so the exception leaves the handler and exercises the error handling
    // of whatever called it.
    command(S::Button_Test_Exception, [] { throw ELumiwash(_("Test Error Message here")); });
    on(S::FrBarSpinEdit2, [settings, &m] {
        if (settings) settings->SetAcrylicBlurAlpha(AcrylicBlurAlphaOfPercent(m.Int(S::FrBarSpinEdit2)));
    });
    // A negative index, such as -1 for no selection, becomes 0, the first choice.
    on(S::ComboBox_Executer, [&m] { FileIOManager.PSDOutputUsingCapture = std::max(0, m.Index(S::ComboBox_Executer)); });
    // Applied once now as well, so the value already in the model counts before the row is ever
    // touched.
    FileIOManager.PSDOutputUsingCapture = std::max(0, m.Index(S::ComboBox_Executer));
    command(S::Button_TriggerAutoSave, [&w] {
        if (w.AutoSaver) w.AutoSaver->TestAutoSave();
    });
    command(S::Button_DeubgPrintVertices, [] {
        // The order of the tests matters: the main tuft is asked for only once the tuft list
        // exists and at least one tuft is active.
        if (BrushHead && BrushHead->Tufts && BrushHead->ActiveTuftCount() > 0 && BrushHead->MainTuft().Surface)
            BrushHead->MainTuft().Surface->DebugVertices();
    });
    command(S::ButtonTest, [main] {
        // Calls the end-of-save handler directly, without this command starting a save.
        if (main) main->ArtworkOps().OnSaveThreadTerminate(true, "");
    });
    command(S::Button_DoResize, [&w] { w.DoOnResize(); });
    // The inactive buffers and the layer selected in the layers panel: its stored content loaded
    // into the active set, or the active layer's own buffer copied into it.
    auto selectedLayer = []() -> int32_t {
        // Gives -1 when there is no layers panel, no paper, or the index lies outside the layer
        // list; with three layers only 0 to 2 pass. Callers may therefore use Paper without a test
        // once the result is 0 or more.
        const TThumbLayers* t = ThumbLayersProxy.ThumbLayers.data();
        const int32_t i = t ? t->GetSelectedLayerIndex() : -1;
        return Paper && i >= 0 && i < Paper->LayerManager->Count() ? i : -1;
    };
    // Both overwrite paint (the active layer's own buffer may be older than its paint): an undo step
    // of every layer first, so a wrong press is undone with Ctrl+Z.
    auto saveUndo = [] {
        if (UndoManager) UndoManager->SaveToUndo(true, MakeUndoOperation(uaAllLayersSanRef, TMyRect{}, true, qtUndefined, 0), true);
    };
    command(S::Button_AssignInactivetoActive, [&Sim, current, selectedLayer, saveUndo] {
        const int32_t i = Sim.Initialized() ? selectedLayer() : -1;
        // Leaves before the undo step is saved, so a press without a usable layer adds nothing to
        // the undo history.
        if (i < 0) return;
        current();
        // Has to come before the assignment, which overwrites the paint the undo step is meant to
        // keep.
        saveUndo();
        Paper->LayerManager->AssignInactivetoActive(i, Sim.GetMemViewer());
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    });
    command(S::Button_Assign_Inactbuffer_to_selected, [&Sim, current, selectedLayer, saveUndo] {
        const int32_t i = Sim.Initialized() ? selectedLayer() : -1;
        TCustomPaintLayer* active = i >= 0 ? Paper->LayerManager->ActiveLayer() : nullptr;
        // Copying the active layer's buffer into the active layer itself is refused, again before
        // an undo step is made.
        if (!active || i == Paper->LayerManager->ActiveLayerIndex()) return;
        current();
        saveUndo();
        Paper->LayerManager->Layer(i).AssignInactiveBuffer(*active);
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    });
    // While off, a loaded artwork keeps its stored data as read (the load's repairs are skipped).
    on(S::CheckBox_FixloadedArtwork, [&m] { ArtworkConversions.FixLoadedArtwork = m.Bool(S::CheckBox_FixloadedArtwork); });
    ArtworkConversions.FixLoadedArtwork = m.Bool(S::CheckBox_FixloadedArtwork);
    command(S::Button_PreloadQSMShaders, [&w, current] {
        current();
        w.PreloadQSMShaders();
    });
    command(S::ButtonShowLangChooser, [settings] {
        if (settings) settings->ButtonShowLangChooserClick();
    });

    // ---- window
    command(S::Button_Test_ToastNotification, [main] {
        if (main && main->Frame && main->Frame->Notificator)
            main->Frame->Notificator->ShowNotification(_("File saving is in progress."), _("Please wait for it to finish."));
    });
    // Flips whatever state the frame reports, so the two buttons bound to it act as one toggle.
    auto titleBar = [main] {
        if (main && main->Frame) main->Frame->SetDevTitleBar(!main->Frame->DevTitleBar());
    };
    command(S::ButtonToggleTitleBar, titleBar);
    command(S::ButtonShowCaptionBar, titleBar);
    for (TSettingId id : {TSettingId(S::FrBarSpinEdit_ZoomScale), TSettingId(S::FrBarSpinEdit_Jitter_debug),
                          TSettingId(S::FrBarSpinEdit_Jitter_debug2), TSettingId(S::FrBarSpinEdit_alpha)})
        on(id, [settings, &w, &m] {
            // While the settings window is updating the zoom rows itself, their changes must not
            // be written back to the view as if the user had made them.
            if (!settings || !settings->Initialized() || settings->ZoomUIUpdating()) return;
            // All four rows end here, but only the zoom scale is read; a change to one of the
            // others sets the same scale again and marks the view for redrawing.
            w.View.SetPixelScale(m.Float(S::FrBarSpinEdit_ZoomScale));
            if (CacheManager) CacheManager->SetDirtyByView(true);
        });
    // "BrushPen Panel Visible" is the brush-pen group's own (uBrushPenGroup).

    // ---- repairs that ask or show
    command(S::Button_UpdateHFmipmap, [&Sim, gl] {
        if (Sim.Initialized()) GenerateTextureMipmaps(&Sim.Tex("MLInput", "PaperHeightField"), gl);
    });

    // ---- screen orientation (the platform's stand-ins): "Get Orient" reads, "Set" reports why it
    // cannot set
    auto showOrientation = [page] {
        // Writes the two current readings onto the captions of their buttons, so the buttons serve
        // as the display as well.
        if (!page) return;
        if (QPushButton* b = page->Button(S::Button12)) b->setText(QString::number(GetDisplayOrientation()));
        if (QPushButton* b = page->Button(S::Button14)) b->setText(QString::number(GetAutoRotationPreferences()));
    };
    for (TSettingId id : {TSettingId(S::Button12), TSettingId(S::Button14), TSettingId(S::Button3)}) command(id, showOrientation);
    for (TSettingId id : {TSettingId(S::Button13), TSettingId(S::Button1)})
        command(id, [&m, showOrientation] {
            // The value is set first and then read back, so the caption shows what the system
            // reports, not what was asked for.
            SetDisplayOrientation(m.Int(S::FrBarSpinEdit3));
            showOrientation();
        });
    command(S::Button15, [&m, showOrientation] {
        SetAutoRotationPreferences(m.Int(S::FrBarSpinEdit4));
        showOrientation();
    });
    command(S::Button_GetAutoRotation, [page] {
        // Starts at 0, so the caption has a defined number even if the call leaves the variable
        // untouched.
        int state = 0;
        GetAutoRotationState(state);
        if (page)
            if (QPushButton* b = page->Button(S::Button_GetAutoRotation)) b->setText(QString::number(state));
    });
    // The buttons that would turn the display or set its rotation stay, unavailable, where the system
    // has no such thing (the page builds its buttons when first shown); the readings still show.
    static const std::pair<TSettingId, TPlatformFacility> kFacilityButtons[] = {
        {TSettingId(S::Button13), TPlatformFacility::pfDisplayOrientation},
        {TSettingId(S::Button1), TPlatformFacility::pfDisplayOrientation},
        {TSettingId(S::Button15), TPlatformFacility::pfAutoRotation},
        {TSettingId(S::Button_GetAutoRotation), TPlatformFacility::pfAutoRotation}};
    // Needs no capture because the table is static, which also keeps the table alive for the calls
    // made after this function has returned.
    auto showFacilities = [](TDebugPage& p) {
        for (const auto& [id, facility] : kFacilityButtons)
            ShowPlatformFacility(p.Button(id), facility);
    };
    // Disables the rows in the model, which does not depend on the page or its buttons existing.
    for (const auto& [id, facility] : kFacilityButtons)
        if (!PlatformFacilityAvailable(facility)) m.SetEnabled(id, false);
    if (page) {
        // Run now for buttons that already exist, and registered below for those made when the
        // page is built.
        showFacilities(*page);
        page->OnBuilt.push_back(showFacilities);
    }

    // ---- the pressure label and the local web service's button
    if (w.BrushPose)
        w.BrushPose->Host.ShowNormalizedPressure = [page](const std::string& text) {
            if (page) page->ShowNormalizedPressure(QString::fromStdString(text));
        };
    if (page)
        page->OnBuilt.push_back([settings](TDebugPage& p) {
            // The control is looked up when the page is built, not at binding, so it may be
            // created in between. The button is enabled only after the control has received it; if
            // either is missing, it stays as it was.
            TWebServiceControl* c = settings ? WebServiceControl(*settings) : nullptr;
            if (!c || !p.StartServerButton()) return;
            c->SetButton(p.StartServerButton());
            p.StartServerButton()->setEnabled(true);
        });
}

} // namespace lw
