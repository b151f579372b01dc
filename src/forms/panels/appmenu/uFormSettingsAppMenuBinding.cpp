// The application page on the program: its host on the main window, the whole-view window and the
// undo manager; the option rows' handlers on the artwork's render mode, the caches and the brush
// drawing; the brush display level on the main window's brush visuals, fader and pointer; the
// recent artworks from the per-user list.
#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>
#include <filesystem>

#include "MRUfiles.h"
#include "uArtworkOps.h"
#include "uBrushDisplayBinding.h"
#include "uBrushHead.h"
#include "uBrushUILevel.h"
#include "uCacheManager.h"
#include "uCanvasInputHooks.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uCursorManager.h"
#include "uDialogSnapshotReady.h"
#include "uFileIO.h"
#include "uFormHUDColorPickerBinding.h"
#include "uFormMain.h"
#include "uGLContext.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormThumbnail.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uQtTranslate.h"
#include "uPointerDispatch.h"
#include "uPointerToStroke.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uTextureImages.h"
#include "uTranslate.h"
#include "uUndoOperation.h"
#include "uUndoManager.h"

namespace lw {

using S = TSettingsCtl;

namespace {

void UpdateAllCache() {
    if (CacheManager) CacheManager->UpdateAllCache();
}

// The render-mode rows on the current artwork's info, and the rows that only re-compose the view.
void BindRenderingRows(TSettingsModel& m, std::vector<int>& tokens) {
    tokens.push_back(m.OnChange(S::ComboBox_AlphaMode, [&m](TSettingId id) {
        const int mode = m.Index(id);
        if (Paper && mode >= amNoAlpha && mode <= amMasked) Paper->ArtworkInfo.SetAlphaMode(TAlphaMode(mode));
        UpdateAllCache();
    }));
    tokens.push_back(m.OnChange(S::ComboBox_PaperTexMode, [&m](TSettingId id) {
        const int mode = m.Index(id);
        if (Paper && mode >= ptFullPaperTex && mode <= ptNoPaperTex)
            Paper->ArtworkInfo.SetPaperTexMode(TPaperTexMode(mode));
        UpdateAllCache();
    }));
    tokens.push_back(m.OnChange(S::FrameSlider_AlphaMask_Modulation, [&m](TSettingId id) {
        if (!Paper) return;
        Paper->ArtworkInfo.GranulationParam().SetBlank_Mod(std::max(m.Float(id), 0.000001f));
        UpdateAllCache();
    }));
    tokens.push_back(m.OnChange(S::FrameSlider_wetDarkening, [](TSettingId) { UpdateAllCache(); }));
}

// The interface rows and the brush display level on the main window's brush drawing.
// The main window's hooks outlive the page whose display level they ask (a settings window can go
// and come back): they ask it only while it exists, else they give their own defaults.
void BindBrushDrawing(TMainWindow& w, TGLContext* gl, TSettingsModel& m, TAppMenuPage& page, std::vector<int>& tokens) {
    TBrushUILevel& level = page.BrushUI();
    const QPointer<TAppMenuPage> alive(&page);
    auto shownLevel = [alive](int gone) {
        if (!alive) return gone;
        const TBrushUILevel& l = alive->BrushUI();
        return l.Level() >= 0 ? l.Level() : l.ChosenLevel();
    };
    TBrushVisuals* v = w.BrushVisuals.get();
    TMainHUD* hud = w.HUD.get();
    if (v) {
        tokens.push_back(m.OnChange(S::CheckBox_Display_Handle, [v, &m](TSettingId id) {
            if (v->DGLBrushHandle) v->DGLBrushHandle->Visible = m.Bool(id);
        }));
        // The developer's "Shadow": the brush casts its shadow on the paper. The stencil buffer it
        // needs is made in the program's context, which a click on the page does not make current.
        auto shadow = [&w, &m, gl] {
            if (gl) gl->EnsureCurrent();
            w.SetShadowVisible(m.Bool(S::CheckBox_Shadow));
        };
        tokens.push_back(m.OnChange(S::CheckBox_Shadow, [shadow](TSettingId) { shadow(); }));
        shadow();
        tokens.push_back(m.OnChange(S::FrameSlider_Cursor_Size,
                                    [v, &m](TSettingId id) { v->SetDotCursorSize(m.Float(id)); }));
        tokens.push_back(m.OnChange(S::ComboBoxEx_Brush_Visual, [v, &m](TSettingId id) {
            const int i = m.Index(id);
            if (i >= bsOutlined && i <= bsMesh) v->SetBrushVisualShader(TBrushShader(i));
        }));
        tokens.push_back(m.OnChange(S::CheckBox_Brush_Correct_Transparency, [v, &m, &level](TSettingId id) {
            v->UpdateUseBrushLayer(m.Bool(id), std::max(level.Level(), 0));
        }));
        TBrushUILevelHost& h = level.Host;
        h.SetDotCursorVisible = [v](bool on) { v->SetDotCursorVisible(on); };
        h.SetHandleIndicativeOnly = [v](bool on) { v->SetBrushHandleIndicativeOnly(on); };
        h.SetTuftShader = [v](TBrushTuftShader s) { v->SetBrushVisualShader(s == btsSimple ? bsSimple : bsOutlined); };
        h.UpdateUseBrushLayer = [v](bool transparency, int lvl) {
            v->UpdateUseBrushLayer(transparency, lvl);
            v->SetBrushUITransparency(transparency);
        };
        BindBrushDisplayLevel(level, *v, [&w](bool move) { w.OnBrushParamChange(move); });
        v->Host.BrushUILevel = [shownLevel] { return shownLevel(3); };
    }
    if (hud) {
        tokens.push_back(m.OnChange(S::CheckBox_Force_Hidden_Brush,
                                    [hud, &m](TSettingId id) { hud->Fader.SetForceHidden(m.Bool(id)); }));
        tokens.push_back(m.OnChange(S::CheckBox_Brush_AutoHide,
                                    [hud, &m](TSettingId id) { hud->Fader.SetEnabled(m.Bool(id)); }));
        level.Host.SetFaderEnabled = [hud, &m](bool on) {
            hud->Fader.SetEnabled(on && m.Bool(S::CheckBox_Brush_AutoHide));
        };
    }
    level.Host.Console = [](const std::string& text, int colour) {
        if (Console) Console->Display(text, colour);
    };
    if (w.Pointer) w.Pointer->Host.BrushUILevel = [shownLevel] { return shownLevel(2); };
    if (w.Stroke) {
        w.Stroke->Host.ForceDisplayBrushUILevel = [alive] {
            if (alive) alive->BrushUI().ForceDisplayBrushUILevel(true);
        };
        w.Stroke->Host.ReleaseBrushUILevel = [alive] {
            if (alive) alive->BrushUI().ForceDisplayBrushUILevel(false);
        };
    }
}

// The recent artworks: the program's one list, newest first; every open and save adds to it (through
// the artwork operations), and the menu is rebuilt from it whenever it changes.
void BindRecentFiles(TAppMenuPage& page, TArtworkOps& ops, TGLContext* gl) {
    TMRUFiles* mru = MRUList() ? MRUList() : CreateMRUList();
    QPointer<TAppMenuPage> p(&page);
    auto refill = [p, mru, busy = std::make_shared<bool>(false)] {
        if (!p || *busy) return;
        *busy = true;
        PruneMRUList();
        p->UpdateRecentFiles(mru->Files());
        int previews = 0;
        for (const QString& entry : mru->Files())
            previews += QFileInfo::exists(GetArtworkPreviewFilename(entry));
        if (Console)
            Console->Display("Recent Artwork: " + std::to_string(mru->Files().size()) + " entries, " +
                                 std::to_string(previews) + " with preview",
                             5);
        *busy = false;
    };
    QObject::connect(mru, &TMRUFiles::ListChanged, &page, refill);
    refill();
    page.Host.OpenArtwork = [&ops, gl](const QString& artwork) {
        // The load enters it again at the top of the list.
        if (!RecentArtworkExists(RecentEntryOf(artwork))) return false;
        if (gl) gl->EnsureCurrent();
        return ops.LoadArtworkWithChecking(artwork.toStdString(), false);
    };
    page.Host.PromptSaveForPaperChange = [&ops] { return ops.PromptSaveArtwork(ptPaperChange); };
}

} // namespace

TAppMenuPage* BindAppMenuPage(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    TMainWindow& w = Main.Logic();
    TSettingsModel& m = Sim.Settings;
    auto* page = new TAppMenuPage(m, Settings.ScrollBox_AppMenu(), &Settings);
    Settings.AppMenu = page;
    auto tokens = std::make_shared<std::vector<int>>();
    BindRenderingRows(m, *tokens);
    BindBrushDrawing(w, Main.ProgramContext(), m, *page, *tokens);
    QObject::connect(page, &QObject::destroyed, [tokens, &m] {
        for (int t : *tokens)
            m.Unsubscribe(t);
    });

    TAppMenuHost& h = page->Host;
    QPointer<TFormMain> main(&Main);
    // The page's buttons reach the engine from Qt's event loop: the program's context first.
    TGLContext* gl = Main.ProgramContext();
    auto current = [gl] {
        if (gl) gl->EnsureCurrent();
    };
    h.Action = [main](const std::string& name) -> QAction* {
        return main ? main->findChild<QAction*>(QString::fromStdString(name)) : nullptr;
    };
    h.SetUILanguage = [s = QPointer<TFormSettings>(&Settings)](int language) {
        if (s) s->SetUILanguage(language);
    };
    h.SetSystemMode = [s = QPointer<TFormSettings>(&Settings), gl = Main.ProgramContext()](int mode) {
        if (gl) gl->EnsureCurrent();
        if (s) s->ComboBoxEx_System_ModeChange(mode);
    };
    h.SetViewToolIcons = [&w](bool pan, bool zoom, bool rotate) {
        if (!w.CursorManager) return;
        w.CursorManager->SetViewPanIconDown(pan);
        w.CursorManager->SetViewZoomIconDown(zoom);
        w.CursorManager->SetViewRotateIconDown(rotate);
    };
    // The cursor manager releases a tool by itself (Esc on the canvas): the buttons follow.
    QPointer<TAppMenuPage> viewPage(page);
    if (w.CursorManager)
        w.CursorManager->Host.SetViewButtonsDown = [viewPage](bool pan, bool zoom, bool rotate) {
            if (viewPage) viewPage->ShowViewToolButtons(pan, zoom, rotate);
        };
    // A touch on the canvas releases the view tools.
    {
        TCanvasInputHooks& input = Main.CanvasInput();
        auto touchDown = input.OnTouchDown;
        input.OnTouchDown = [touchDown, s = QPointer<TFormSettings>(&Settings)](
                                int x, int y, int tw, int th, uint32_t id, int count, bool pen) {
            if (s) s->ResetTransformButtons();
            if (touchDown) touchDown(x, y, tw, th, id, count, pen);
        };
    }
    h.FreezeView = [&w, current] {
        current();
        const bool was = w.Viewer.Frozen();
        w.FreezeViewBuffer();
        return was;
    };
    h.MeltView = [&w, current] {
        current();
        w.MeltViewBuffer();
    };
    // The geometric drawing aid: the "Aid" button switches it; the View menu's item mirrors the button;
    // Esc on the canvas releases the button.
    h.SetGeometricAid = [&w, current](bool on) {
        current();
        w.SetGeometricAid(on);
    };
    h.GeometricAidAngle = [&w] { return w.GeometricAid.Angle(); };
    h.SetGeometricAidAngle = [&w](float a) { w.GeometricAid.SetAngle(a); };
    if (QToolButton* aid = page->Button("SpdBtn_Show_Rotation_Hint")) {
        QMenuBar* bar = Main.menuBar();
        QMenu* view = bar->findChild<QMenu*>("MenuView");
        if (!view) {
            view = bar->addMenu(Tr("&View"));
            view->setObjectName("MenuView");
        }
        view->addSeparator();
        auto* item = new QAction(Tr("Geometric Drawing Aid"), &Main);
        item->setObjectName("MIGeometricAid");
        item->setCheckable(true);
        view->addAction(item);
        QPointer<QToolButton> button(aid);
        QObject::connect(item, &QAction::triggered, aid, [button](bool on) {
            if (button && button->isChecked() != on) button->click();
        });
        QObject::connect(aid, &QToolButton::toggled, item, [item](bool on) {
            const QSignalBlocker block(item);
            item->setChecked(on);
        });
        w.Panels.ReleaseAid = [button] {
            if (button && button->isChecked()) button->click();
        };
    }
    h.FocusCanvas = [main] {
        if (main) main->activateWindow();
    };
    h.ShowPaperGrid = [&w](bool shown) {
        if (w.View.PaperGrid.DCGridOnMainPaper) w.View.PaperGrid.DCGridOnMainPaper->Visible = shown;
        w.View.UpdatePaperGridVisibility();
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    };
    h.ResetViewCycle = [&w, current] {
        current();
        w.ActionViewReset();
    };
    // Full screen is the main window's (F11): the button runs its action.
    h.SetFullScreen = [&Main](bool on) {
        if (QAction* a = Main.findChild<QAction*>("Action_View_Fullscreen"))
            if (a->isChecked() != on) a->trigger();
    };
    h.SceneScale = [&w] { return w.View.SceneScale(); };
    h.SetSceneScale = [&w, current](float s) {
        current();
        w.View.SetSceneScale(s);
    };
    // The whole-view window; closing it by itself releases the button.
    if (!WholeView.Host.MainThumb) WholeView.BindEngine(Sim);
    QPointer<TAppMenuPage> p(page);
    auto closed = WholeView.Host.Closed;
    WholeView.Host.Closed = [p, closed] {
        if (closed) closed();
        if (p) p->WindowClosed(awWholeView);
    };
    h.ShowWindow[awColorPicker] = [](bool shown) { ShowQuickPickerToolWindow(shown); };
    h.ShowWindow[awWholeView] = [current](bool shown) {
        current();
        if (shown) {
            WholeView.Show();
            if (WholeView.Window) WholeView.Window->show();
            WholeView.RefreshIfShowing();
        } else {
            WholeView.Release();
        }
    };
    // Driver 1 of the whole view: every interval-th main-view frame while it refreshes in real time.
    auto driver = std::make_shared<TWholeViewFrameDriver>();
    auto invalidate = w.Host.InvalidateViewer;
    w.Host.InvalidateViewer = [invalidate, driver] {
        if (invalidate) invalidate();
        if (driver->Due(WholeView.GetUpdateMode() == umRealTime, WholeView.RealTimeInterval))
            WholeView.Refresh(BrushHead && BrushHead->IsStroking(), true);
    };
    h.ClearUndo = [current] {
        if (!UndoManager) return;
        current();
        UndoManager->Clear();
        if (UndoManager->AutoUndoLevel()) UndoManager->NeedRefreshAutoUndoLevel = true;
    };
    h.UndoCount = [] { return UndoManager ? UndoManager->TotalBufferUsed() : 0; };
    if (TSimComposition* c = w.Composition()) {
        c->ShowAutoUndoLevel = [p](const std::string& caption) {
            if (p) p->ShowAutoUndoCaption(caption);
        };
        if (!c->AutoUndoLevelCaption.empty()) page->ShowAutoUndoCaption(c->AutoUndoLevelCaption);
    }
    // "Clear (n)" follows the undo history.
    auto undoRedo = w.OnUndoRedoEnabled;
    w.OnUndoRedoEnabled = [undoRedo, p](bool canUndo, bool canRedo) {
        if (undoRedo) undoRedo(canUndo, canRedo);
        if (p) p->UpdateUndoClearCaption();
    };
    h.ShowSettings = [s = QPointer<TFormSettings>(&Settings)] {
        if (s) s->show();
    };
    h.Console = [](const std::string& text, int colour) {
        if (Console) Console->Display(text, colour);
    };
    h.FixMxRho = [&Sim, current] {
        current();
        if (UndoManager)
            UndoManager->SaveToUndo(true, MakeUndoOperation(uaActiveLayer, TMyRect{}, true, qtUndefined, 0), true);
        Sim.FixMaskMap_mx_rho();
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    };
    h.SaveDryMaskMap = [&Sim, current](bool settled, bool mock, std::string& file) {
        current();
        TTextureMaps maps(Sim);
        return maps.UserSaveDryMaskMapToFile(file, settled, mock);
    };
    h.LoadDryMaskMap = [&Sim, current](bool settled, bool mock) {
        current();
        TTextureMaps maps(Sim);
        return maps.UserLoadDryMaskMapFromFile(settled, mock);
    };
    h.ShowTextureMapReady = [](const std::string& file) {
        TDialogSnapshotReady d;
        d.ShowModalWith(_("Texture map"), file, true, std::string());
    };
    // The panel menu's own "Align right" item shows and writes the same stored row.
    for (QAction* a : Settings.findChildren<QAction*>("AlignWindowRight1")) {
        if (a->actionGroup()) continue; // the page's own menu
        a->setChecked(m.Bool(S::AlignWindowRight1));
        QObject::connect(a, &QAction::triggered, page, [&m](bool on) {
            m.SetBool(S::AlignWindowRight1, on);
            m.SetBool(S::AlignWindowLeft1, !on);
        });
        tokens->push_back(m.OnViewChange(S::AlignWindowRight1, [a = QPointer<QAction>(a), &m](TSettingId id) {
            if (a) a->setChecked(m.Bool(id));
        }));
    }
    BindRecentFiles(*page, Main.ArtworkOps(), gl);
    page->SetUserLevel(Settings.UserLevel());
    page->SetBetaFeatures(Settings.BetaFeatures());
    page->BindActions();
    page->ShowFullScreen(w.FFullScreen);
    return page;
}

// ---- the settings window's brush display level -------------------------------------------------------

void TFormSettings::SetBrushUILevel(int Level, bool MoveBrushToScreenCenter, bool ForceUpdate) {
    if (AppMenu) AppMenu->BrushUI().SetBrushUILevel(Level, MoveBrushToScreenCenter, ForceUpdate);
}

void TFormSettings::ForceDisplayBrushUILevel(bool ForceDisplay) {
    if (AppMenu) AppMenu->BrushUI().ForceDisplayBrushUILevel(ForceDisplay);
}

void TFormSettings::AvoidUsingDetailedBrushVis() {
    if (AppMenu) AppMenu->BrushUI().AvoidUsingDetailedBrushVis();
}

int TFormSettings::BrushUILevel() const {
    return AppMenu ? AppMenu->BrushUI().Level() : -1;
}

} // namespace lw
