/*
 * Connects the system settings model to the running program: change handlers push a row's new
 * value into the window, simulation, stylus or file code, and reader callbacks let other modules
 * ask for a value when they need it. BindSystemSettings installs both kinds, fills in the dialog's
 * host callbacks and creates the quick-mode overlay. After a restore, a fixed table of rows has
 * its handlers run again so that stored values take effect. The returned state owns the
 * subscriptions, the overlay and the colour file watch, and ends them when it is released.
 */
#include "uDialogSystemSettingsBinding.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "uArtworkOps.h"
#include "uAutoSaver.h"
#include "uBrushHead.h"
#include "uBrushPose.h"
#include "uCacheCompositing.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uDialogProgress.h"
#include "uDialogSystemSettings.h"
#include "uFileIO.h"
#include "uFormHUDConsole.h"
#include "uFormMain.h"
#include "uFormMainWindow.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uIniFile.h"
#include "uInput.h"
#include "uKeyPoll.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uNotificator.h"
#include "uOnlineConfig.h"
#include "uPaintOps.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPaperDimensions.h"
#include "uSimLayers.h"
#include "uPointerToStroke.h"
#include "uProfileSets.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSnapshotter.h"
#include "uSystemSettingsValues.h"
#include "uTouchInput.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uVisShaders.h"

namespace lw {

namespace {

using C = TSystemSettingsCtl;
namespace fs = std::filesystem;

// The colour exchange file of "Via Color King": Documents/Instapick/Lumiwash/ColorCapture.txt,
// its folder watched while the capturer reads from a file.
class TColorExchangeWatch : public QObject {
public:
    // Both signals lead to the same handler. The connections use this object as context, so Qt
    // drops them when it is destroyed.
    explicit TColorExchangeWatch(TMainWindow& W) : FWindow(W) {
        connect(&FWatch, &QFileSystemWatcher::directoryChanged, this, [this] { Changed(); });
        connect(&FWatch, &QFileSystemWatcher::fileChanged, this, [this] { Changed(); });
    }
    // Set after construction and may stay empty; Tell then writes to the console only.
    std::function<void(const std::string& title, const std::string& text)> Notify;

    // Prepares the file and watches its folder when on; stops the watch when off.
    void Apply(bool on) {
        // Starting from a stopped watch makes repeated calls harmless: switching on twice leaves
        // one watched folder, and an early return below leaves none.
        Stop();
        if (!on || !InputManager) return;
        const fs::path docs = GetMyDocumentsFolder();
        std::error_code ec;
        if (docs.empty() || !fs::is_directory(docs, ec)) {
            Tell(_("Exchange path warning"), docs.string() + " (CSIDL_PERSONAL) does not exist");
            return;
        }
        const fs::path folder = docs / "Instapick" / "Lumiwash";
        // The error code form keeps a failed creation from throwing. The return value is no test,
        // because create_directories also gives false when the folder already exists; the error
        // code and the directory check decide instead.
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder)) {
            Tell(_("Exchange path warning"), ec ? ec.message() : folder.string());
            return;
        }
        // The capturer learns the path before the watch begins, so a change reported by the watch
        // refers to a file it can find. With documents in /home/u/Documents the path is
        // /home/u/Documents/Instapick/Lumiwash/ColorCapture.txt.
        InputManager->ColorCapturer->ExchangeFile = (folder / "ColorCapture.txt").string();
        // The folder is watched and not the file, since addPath refuses a path that does not exist
        // and nothing here creates the file.
        FWatch.addPath(QString::fromStdString(folder.string()));
    }
    void Stop() {
        // The lists are tested first because Qt prints a warning when removePaths gets an empty
        // list.
        if (!FWatch.directories().isEmpty()) FWatch.removePaths(FWatch.directories());
        if (!FWatch.files().isEmpty()) FWatch.removePaths(FWatch.files());
    }
    bool Watching() const { return !FWatch.directories().isEmpty(); }

private:
    // Does not read the file itself. It leaves a pending flag for the capturer and resets the
    // window's idle state, so several changes before the next read merge into one. A notice that
    // comes in after file reading was switched off is dropped.
    void Changed() {
        if (!InputManager || !InputManager->ColorCapturer->ViaFileEnabled) return;
        InputManager->ColorCapturer->FileReadPending = true;
        FWindow.ResetIdle();
    }
    // Reports through whichever channels exist: the console, the notification callback, both or
    // neither.
    void Tell(const std::string& title, const std::string& text) {
        if (Console) Console->Display(title + ": " + text, 1);
        if (Notify) Notify(title, text);
    }
    TMainWindow& FWindow;
    QFileSystemWatcher FWatch;
};

// Everything that must be undone when the binding ends. The destructor body runs before the
// members are destroyed, so the overlay still exists when its place is saved. Model and CasualIni
// are borrowed and must still be alive at that moment.
struct TBindingState {
    TSettingsModel* Model = nullptr;
    std::vector<int> Tokens;
    std::unique_ptr<TColorExchangeWatch> Exchange;
    std::unique_ptr<TFormHUDConsole> HUDConsole;
    // Null when there is no such storage; the overlay's place is then neither restored nor saved.
    TIniFile* CasualIni = nullptr;
    ~TBindingState() {
        // The handlers hold references to the window, the simulation and the model, so they are
        // taken out of the model before anything they use goes away.
        for (int t : Tokens)
            Model->Unsubscribe(t);
        // The program-wide readers outlive the model they read.
        PreviewSideSetting = nullptr;
        CacheDisplayHost.EraserResidueView = nullptr;
        // The overlay's place goes into the "_extra" file, which is written after this.
        if (HUDConsole && CasualIni) HUDConsole->SaveToStorage(*CasualIni);
    }
};

// Searches all descendants of the main form by object name and gives null when none matches, so
// callers must test the result.
QAction* MainAction(TFormMain& Main, const char* Name) {
    return Main.findChild<QAction*>(QString::fromUtf8(Name));
}

// The rows the after-restore sequence runs again, in its order.
const TSystemSettingsCtl AfterRestoreOrder[] = {
    C::CheckBox_UseOSStylusAPI,
    C::ComboBox_Auto_Check_Update,
    C::ComboBox_FPS_Limit,
    C::CheckBox_Stylus_Alternate_Button,
    C::CheckBox_PowerSaving,
    C::ComboBox_ScreenIconDisplay,
    C::CheckBox_PenID_Profiles_Enabled,
    C::Edit_VendorIDRangeHi,
    C::CheckBox_DirectTilt_FlipX,
    C::CheckBox_DirectTilt_FlipY,
    C::CheckBox_DirectTilt_SwapXY,
    C::CheckBox_FixHoverTilt,
    C::CheckBox_Show_Hint_GeneralUI,
    C::CheckBox_AvoidStickyBrush,
    C::ComboBox_AutoSave_Interval,
    C::JvDirectoryEdit_AutoSaveFolder,
    C::CheckBox_AutoSave,
    C::CheckBox_Antialiased_Display,
    C::CheckBox_Hint_Tool_Switch,
    C::CheckBox_SaveBackupPaintMap,
    C::CheckBox_SkipPressureForPenState,
    C::CheckBox_ShowQuarterModeGridLines,
    C::CheckBox_Show_Brand,
    C::CheckBox_LNP_Compatibile,
    C::CheckBox_Allow_MultipleInstance,
    C::TrackBar_PHMode_hover_contribution,
    C::ComboBox_StylusInputMode,
    C::CheckBox_SnapToScreen,
    C::ComboBox_AcrylicBlurMode,
    C::CheckBox_ColorKingSupport,
    C::CheckBox_QuickStrokeModeScissor,
    C::CheckBox_QuickStrokeMode,
    C::CheckBox_QSM_ContinuousFlow,
    C::FrameSlider_Idle_Time_Multiplier,
    C::FrameSlider_RotateAngleStep,
    C::CheckBox_SavePreviewFile,
    C::JvDirectoryEdit_Temp_Folder,
    C::ComboBox_Screen_Lock,
    C::ComboBox_FPS_Limit,
    C::ComboBox_ColorCaptureMode,
    C::ComboBox_SaveButton_OptionNew,
    C::CheckBox_SubPixelAccuracy,
    C::CheckBox_DragSubWindowsAlong,
    C::CheckBox_ColorCapture_Via_API,
    C::CheckBox_Disable_CtrlC,
    C::CheckBox_CustomHK_Undo,
    C::CheckBox_IncludePNGForCopyToClipboard,
};

} // namespace

// Call it once, after the forms and the model exist. The caller must keep the returned pointer for
// as long as the settings should act, and release it before the model is destroyed. A second call
// would wrap the Save and UpdateMainWindowHints hooks once more and subscribe a second set of
// handlers.
std::shared_ptr<void> BindSystemSettings(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim,
                                         TDialogSystemSettings& Dialog) {
    TSettingsModel& m = Dialog.Model();
    TMainWindow& w = Main.Logic();
    auto state = std::make_shared<TBindingState>();
    state->Model = &m;
    state->Exchange = std::make_unique<TColorExchangeWatch>(w);
    TColorExchangeWatch* exchange = state->Exchange.get();
    // Widgets are captured through QPointer, which turns null when the widget is destroyed; the
    // callbacks test it before use. The model and the window logic are captured by plain reference
    // and must outlive the callbacks.
    QPointer<TFormMain> main(&Main);
    exchange->Notify = [main](const std::string& title, const std::string& text) {
        if (main && main->Frame && main->Frame->Notificator)
            main->Frame->Notificator->ShowNotification(title, text);
    };
    // Subscribes a handler and keeps its token for the destructor. Only this local helper holds
    // the state; a handler that captured it would make the model keep the state alive, and the
    // destructor that unsubscribes would not run.
    auto on = [&m, state](TSettingId id, std::function<void()> f) {
        state->Tokens.push_back(m.OnChange(id, [f](TSettingId) { f(); }));
    };
    // Looks the stylus handler up at each call instead of keeping a pointer, so a missing input
    // manager simply gives null.
    auto stylus = []() -> TStylusHandler* { return InputManager ? InputManager->Stylus.get() : nullptr; };
    TSystemSettingsValues values{m};

    // ---- what each row does
    on(C::CheckBox_OpenGL_Debug_Context2, [main, &m] {
        // Tested before the cursor changes, because override cursors form a stack and each one set
        // needs its own restore.
        if (!main || !main->Frame) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        main->Frame->SetDebugContext(m.Bool(C::CheckBox_OpenGL_Debug_Context2));
        QApplication::restoreOverrideCursor();
    });
    on(C::CheckBox_Show_Welcome, [&m] { m.SetBool(C::ShowWelcome, m.Bool(C::CheckBox_Show_Welcome)); });
    on(C::CheckBox_Show_Hint_Eraser_Residue,
       [&m] { m.SetBool(C::Hint_Erase_Residue, m.Bool(C::CheckBox_Show_Hint_Eraser_Residue)); });
    on(C::CheckBox_Stylus_Alternate_Button, [&m, stylus] {
        if (TStylusHandler* s = stylus()) s->AlternateButton = m.Bool(C::CheckBox_Stylus_Alternate_Button);
    });
    // Acts only when the button becomes checked. Choosing index 1 leads to the
    // ComboBox_ScreenIconDisplay handler, which sets both hand buttons silently, so the change
    // does not come back here.
    on(C::RadBtn_RightHand, [&m] {
        if (m.Bool(C::RadBtn_RightHand)) m.SetIndex(C::ComboBox_ScreenIconDisplay, 1);
    });
    on(C::ComboBox_Auto_Check_Update,
       [&w, &m] { w.CheckUpdateOnStart = CheckUpdateOfIndex(m.Index(C::ComboBox_Auto_Check_Update)); });
    on(C::CheckBox_PowerSaving,
       [&Sim, &m] { Sim.SetUserOptionPowerSavingMode(m.Bool(C::CheckBox_PowerSaving)); });
    // The switcher and the stylus handler each keep their own enabled flag, and both are set here
    // so that they agree. The switcher is set even without a stylus handler.
    on(C::CheckBox_PenID_Profiles_Enabled, [&m, stylus] {
        const bool enabled = m.Bool(C::CheckBox_PenID_Profiles_Enabled);
        PenIDSwitcher.Enabled = enabled;
        if (TStylusHandler* s = stylus()) s->WacomPenID.FWACOMPenIDEnabled = enabled;
    });
    on(C::Edit_VendorIDRangeHi, [&m] { PenIDSwitcher.VendorRangeHi = m.Int(C::Edit_VendorIDRangeHi); });
    on(C::Edit_PenTypeIDRangeHi, [&m] { PenIDSwitcher.TypeRangeHi = m.Int(C::Edit_PenTypeIDRangeHi); });
    on(C::CheckBox_DirectTilt_FlipX, [&m, stylus] {
        if (TStylusHandler* s = stylus()) s->FlipX = m.Bool(C::CheckBox_DirectTilt_FlipX);
    });
    on(C::CheckBox_DirectTilt_FlipY, [&m, stylus] {
        if (TStylusHandler* s = stylus()) s->FlipY = m.Bool(C::CheckBox_DirectTilt_FlipY);
    });
    on(C::CheckBox_DirectTilt_SwapXY, [&m, stylus] {
        if (TStylusHandler* s = stylus()) s->SwapXY = m.Bool(C::CheckBox_DirectTilt_SwapXY);
    });
    on(C::CheckBox_FixHoverTilt, [&m, stylus] {
        if (TStylusHandler* s = stylus()) s->FIgnoreHoverTilt = m.Bool(C::CheckBox_FixHoverTilt);
    });
    on(C::CheckBox_SaveBackupPaintMap,
       [&m] { FileIOManager.fSaveBackupPaintMap = m.Bool(C::CheckBox_SaveBackupPaintMap); });
    on(C::CheckBox_SavePreviewFile,
       [&m] { FileIOManager.FlagSavePreviewFile = m.Bool(C::CheckBox_SavePreviewFile); });
    // Shared by the three hint rows: whichever changes, all three flags are written again from the
    // model. The sense is inverted, so a checked box gives a Disabled flag of false.
    auto hints = [&w, &m] {
        if (!w.HUD) return;
        w.HUD->BrushHint.DisabledToolSwitchHint = !m.Bool(C::CheckBox_Hint_Tool_Switch);
        w.HUD->BrushHint.DisabledSizeChangeHint = !m.Bool(C::CheckBox_Hint_Brush_Size_Change);
        w.HUD->BrushHint.DisabledWetnessChangeHint = !m.Bool(C::CheckBox_Hint_Brush_Wetness_Change);
    };
    on(C::CheckBox_Hint_Tool_Switch, hints);
    on(C::CheckBox_Hint_Brush_Size_Change, hints);
    on(C::CheckBox_Hint_Brush_Wetness_Change, hints);
    on(C::CheckBox_Antialiased_Display,
       [&w, &m] { w.Modes.AASnap.SetAntialiasedDisplay(m.Bool(C::CheckBox_Antialiased_Display)); });
    // The box says skip while the frame's setter says use, hence the negation.
    on(C::CheckBox_SkipPressureForPenState, [main, &m] {
        if (main && main->Frame)
            main->Frame->SetPressureForPenState(!m.Bool(C::CheckBox_SkipPressureForPenState));
    });
    on(C::CheckBox_Show_Brand, [&w, &m] {
        if (w.HUD) w.HUD->SetBrandVisible(m.Bool(C::CheckBox_Show_Brand));
        w.RenderNow();
    });
    on(C::CheckBox_LNP_Compatibile, [&w, &m] { w.FLNPCompatible = m.Bool(C::CheckBox_LNP_Compatibile); });
    on(C::CheckBox_SnapToScreen,
       [main, &m] { SetScreenSnap(main.data(), m.Bool(C::CheckBox_SnapToScreen)); });
    on(C::CheckBox_DragSubWindowsAlong, [main, &m] {
        if (main) main->SetMoveAttachedForms(m.Bool(C::CheckBox_DragSubWindowsAlong));
    });
    on(C::CheckBox_ColorCapture_Via_API, [&m] {
        if (InputManager)
            InputManager->ColorCapturer->SetViaAPIEnabled(m.Bool(C::CheckBox_ColorCapture_Via_API));
    });
    // The flag is set before the watch starts, because Changed ignores notices while it is false.
    // When switching off, the flag falls first, so a late notice is ignored as well.
    on(C::CheckBox_ColorKingSupport, [&m, exchange] {
        const bool viaFile = m.Bool(C::CheckBox_ColorKingSupport);
        if (InputManager) InputManager->ColorCapturer->ViaFileEnabled = viaFile;
        exchange->Apply(viaFile);
    });
    on(C::ComboBox_ColorCaptureMode, [&m] {
        const int i = m.Index(C::ComboBox_ColorCaptureMode);
        // With nothing selected the index is -1 and mode 1 is used; otherwise the item's index is
        // the mode, so the order of the items must match TCaptureMode.
        if (InputManager) InputManager->ColorCapturer->CaptureMode = static_cast<TCaptureMode>(i < 0 ? 1 : i);
    });
    on(C::ComboBox_AcrylicBlurMode, [s = QPointer<TFormSettings>(&Settings), &m] {
        if (s) s->SetAcrlyicBlurMode(std::max(0, m.Index(C::ComboBox_AcrylicBlurMode)));
    });
    on(C::CheckBox_QuickStrokeMode, [&w, &m, s = QPointer<TFormSettings>(&Settings)] {
        const bool quick = m.Bool(C::CheckBox_QuickStrokeMode);
        w.Modes.QuickStroke.SetQuickStrokeMode(quick);
        // Switching off ends here; the brush display that was changed when quick strokes were
        // switched on is not put back.
        if (!quick) return;
        // The detailed brush display costs what quick strokes save.
        if (s) s->AvoidUsingDetailedBrushVis();
        // While the window is still being set up, as during an early restore, the preload is
        // skipped and only the mode is set.
        if (w.Initialized) w.PreloadQSMShaders();
    });
    on(C::CheckBox_QuickStrokeModeScissor,
       [&w, &m] { w.Modes.QuickStroke.SetQuickStrokeScissor(m.Bool(C::CheckBox_QuickStrokeModeScissor)); });
    on(C::CheckBox_QSM_ContinuousFlow,
       [&w, &m] { w.Modes.QuickStroke.SetQSMContinuousFlow(m.Bool(C::CheckBox_QSM_ContinuousFlow)); });
    on(C::FrameSlider_Idle_Time_Multiplier, [&m] {
        if (InputManager) InputManager->SetIdleTimeMultipier(m.Float(C::FrameSlider_Idle_Time_Multiplier));
    });
    on(C::CheckBox_SubPixelAccuracy, [&m, stylus] {
        if (TStylusHandler* s = stylus()) s->SetSubPixelAccuracy(m.Bool(C::CheckBox_SubPixelAccuracy));
    });
    // Index 1 puts the icons on the right and checks the right-hand button. Index 0, or -1 for no
    // selection, puts them on the left. Index 2 disables the icons and leaves their side as it
    // was, while the left-hand button shows checked.
    on(C::ComboBox_ScreenIconDisplay, [&w, &m] {
        const int i = m.Index(C::ComboBox_ScreenIconDisplay);
        // Written silently so that the button's own handler does not set the combo box again.
        m.SetValueSilently(C::RadBtn_RightHand, i == 1 ? 1 : 0);
        m.SetValueSilently(C::RadBtn_LeftHand, i == 1 ? 0 : 1);
        if (!w.HUD) return;
        w.HUD->Icons.SetEnabled(i != 2);
        if (i != 2) w.HUD->Icons.SetIconsOnLeft(i != 1);
        w.HUD->UpdateBrandnamePosition();
        w.RenderNow();
    });
    on(C::ComboBox_Screen_Lock, [&m] {
        // No orientation lock on this platform: the choice is kept and logged.
        const auto o = OrientationOfItem(m.Index(C::ComboBox_Screen_Lock));
        if (Console) Console->DebugMsg("Setting screenOrientation :" + std::to_string(o ? int(*o) : -1));
    });
    // The period has no target of its own here; running the interval's handlers again lets them
    // act on the new period too.
    on(C::ComboBox_AutoSave_KeepPeriod, [&m] { m.RunChangeHandlers(C::ComboBox_AutoSave_Interval); });
    on(C::ComboBox_FPS_Limit, [&w, &m] { w.SetGLSceneFPSLimit(ApplySimulationFPSChoice(m)); });
    on(C::ComboBox_MultiTouch, [&m] {
        const int i = m.Index(C::ComboBox_MultiTouch);
        if (InputManager) InputManager->Touch->TouchInputMode = static_cast<TTouchInputMode>(i < 0 ? 0 : i);
    });
    on(C::FrameSlider_RotateAngleStep, [&w, &m] {
        // A value below 1 is corrected in the model itself, so the slider and the window agree,
        // and is then read again: 0 becomes 1, and RotateStepDegrees(1) reaches the window.
        if (m.Int(C::FrameSlider_RotateAngleStep) < 1) m.SetInt(C::FrameSlider_RotateAngleStep, 1);
        w.FRotateAngleStep = RotateStepDegrees(m.Int(C::FrameSlider_RotateAngleStep));
    });
    on(C::CheckBox_Show_Hint_GeneralUI, [main, &m] {
        if (main && main->Frame) main->Frame->SetGUIHint(m.Bool(C::CheckBox_Show_Hint_GeneralUI));
    });
    on(C::ComboBox_StylusInputMode, [&w, &m] {
        // The lower bound matters because of the narrow type: an index of -1 cast straight to
        // uint8_t would become 255.
        w.Modes.StylusInput.SetStylusInputMode(
            static_cast<uint8_t>(std::max(0, m.Index(C::ComboBox_StylusInputMode))));
    });
    on(C::TrackBar_PHMode_hover_contribution, [&w, &m] {
        // The track bar counts in tenths, so position 7 gives a contribution of 0.7.
        w.Modes.StylusInput.SetStylusHoverContribution(m.Int(C::TrackBar_PHMode_hover_contribution) / 10.0f);
    });
    // Zoomed-out quality: how the dry mask's mipmaps follow the painting (low: none).
    on(C::ComboBox_Rendering_MipMap, [&m] {
        // Takes effect only once the paper's layers exist; before that the choice stays in the
        // model. The clamp turns -1 into 0 and anything above 2 into 2.
        if (Paper && Paper->LayerManager && Paper->LayerManager->Initialized())
            Paper->SetMipMapping(std::clamp(m.Index(C::ComboBox_Rendering_MipMap), 0, 2));
    });
    on(C::CheckBox_IncludePNGForCopyToClipboard,
       [&m] { Snapshotter.IncludePNGOnCopy = m.Bool(C::CheckBox_IncludePNGForCopyToClipboard); });
    on(C::CheckBox_AvoidStickyBrush, [&w, &m] { w.FlagMakeSureBrushIsUp = m.Bool(C::CheckBox_AvoidStickyBrush); });
    on(C::CheckBox_Debug_Touch, [&w, &m] {
        if (w.Touch) w.Touch->DebugTouch = m.Bool(C::CheckBox_Debug_Touch);
    });
    on(C::CheckBox_BrushSimEnabled, [&m] {
        if (BrushHead) BrushHead->SetSimEnabled(m.Bool(C::CheckBox_BrushSimEnabled));
    });
    // ---- after the dialog's section was restored: every value reaches its target, in this order
    // (nothing when the start failed before the simulation was ready).
    m.SetAfterRestore(TSettingOwner::soSystemSettings, TSettingStore::stMain,
                      [&m, s = QPointer<TFormSettings>(&Settings)] {
                          if (s && s->FatalErrorFlag && s->FatalErrorFlag()) return;
                          // Runs the handlers whether or not the restored value differs from the
                          // default. Only rows in the table take part, so a new setting that has
                          // to take effect after a restore needs an entry there besides its
                          // handler. ComboBox_FPS_Limit is listed twice and runs twice.
                          for (TSystemSettingsCtl row : AfterRestoreOrder)
                              m.RunChangeHandlers(row);
                      });

    // ---- the readers that wait for the dialog's values
    TArtworkOpsHost& ah = Main.ArtworkOps().Host;
    // These readers fetch the value at the moment of use, so the rows need no change handler to
    // keep a copy up to date.
    ah.PreviewQualityHigh = [values] { return values.PreviewFileQualityHigh(); };
    ah.UseSaveAs = [values] { return values.UseSaveAs(); };
    ah.SaveWithIncrement = [values] { return values.AutoSaveWithIncrement(); };
    if (w.Stroke) {
        w.Stroke->Host.MouseButtonsFlipped = [&m] { return m.Bool(C::CheckBox_Mouse_Button_Flipped); };
        w.Stroke->Host.SetSubPixelCursor = [&m, stylus](bool cursorOn) {
            // The sub-pixel cursor needs both the caller's request and the setting; a request to
            // switch it off passes through whatever the setting is.
            if (TStylusHandler* s = stylus())
                s->SetCursorOnSubPixelAccuracy(cursorOn && m.Bool(C::CheckBox_SubPixelAccuracy));
        };
    }
    if (w.BrushPose) w.BrushPose->Host.SubPixelAccuracy = [values] { return values.SubPixelAccuracy(); };
    if (w.KeyPoller)
        w.KeyPoller->Host.ArrowsTiltBrush = [&m] { return m.Bool(C::RadioButton_Arrows_Adjust_Brush_Tilt); };
    VisDisplayHost.SpeedWhilePanning = [&m] { return m.Bool(C::CheckBox_OptForSpeedWhePanningOrZooming); };
    VisDisplayHost.DryingHint = [&m] { return m.Bool(C::CheckBox_Hint_Drying); };
    Sim.Host.ScreenCacheRefreshFPSLimit = [values] { return values.ScreenCacheRefreshFPSLimit(); };
    // A program-wide function that reads the model, which is why the state's destructor clears it.
    PreviewSideSetting = [values] { return values.PreviewSize(); };
    w.Host.ScreenIconAutoHide = [&m] { return m.Bool(C::CheckBox_ScreenIcon_AutoHide); };
    // Shift flips the residue view for as long as it is held.
    CacheDisplayHost.EraserResidueView = [&m] {
        const bool shift = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
        // Unequal works as an exclusive or: with the box checked, holding Shift hides the residue;
        // with it unchecked, holding Shift shows it.
        return m.Bool(C::CheckBox_Show_Hint_Eraser_Residue) != shift;
    };
    w.Host.AutoAdjustQuality = [&m] { return m.Bool(C::CheckBox_ZoomOut_Quality_Auto); };
    Main.PaintOps().Host.SnapDownConfirm = [&m] { return m.Bool(C::CheckBox_SnapDown_Confirm); };
    // Reader and writer share one setting, so an answer given in the painting code also shows in
    // the dialog's box.
    Main.PaintOps().Host.SetSnapDownConfirm = [&m](bool confirm) {
        m.SetBool(C::CheckBox_SnapDown_Confirm, confirm);
    };
    if (w.AutoSaver)
        w.AutoSaver->Host.InfoBox = [](const std::string& text) {
            ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", text, {mrOk});
        };

    // ---- the dialog's questions
    TSystemSettingsHost& dh = Dialog.Host;
    dh.StylusDeviceName = [stylus] { return stylus() ? stylus()->DeviceName() : std::string(); };
    dh.ReadDeviceID = [stylus]() -> std::pair<std::string, std::string> {
        // Qt's tablet device: its name and the pen's serial as the identification.
        TStylusHandler* s = stylus();
        // An empty pair stands for no stylus handler or no named device.
        if (!s || s->DeviceName().empty()) return {};
        return {s->DeviceName(), std::to_string(s->WacomPenID.FPenID)};
    };
    // Where no vendor tablet library can exist the interface is always the system's pen input, and
    // the settings window's pair of interface controls is shown unavailable as the dialog's box is.
    dh.VendorLibraryFailed = [] { return !PlatformFacilityAvailable(TPlatformFacility::pfVendorPenAPI); };
    if (!PlatformFacilityAvailable(TPlatformFacility::pfVendorPenAPI)) {
        m.SetEnabled(TSettingsCtl::ComboBox_StylusAPI, false);
        m.SetEnabled(TSettingsCtl::CheckBox_Windows_Ink, false);
    }
    dh.SimulationFullMode = [&Sim] { return Sim.SystemMode() == smFull; };
    // Setting the box can set off the subscription below, which passes the value back to the
    // dialog. That handler writes again only on a difference, so the exchange settles.
    dh.SetWindowsInkTwin = [&m](bool checked, bool enabled) {
        m.SetBool(TSettingsCtl::CheckBox_Windows_Ink, checked);
        m.SetEnabled(TSettingsCtl::CheckBox_Windows_Ink, enabled);
    };
    // The settings window's own Windows Ink box changes the choice too.
    state->Tokens.push_back(m.OnChange(
        TSettingsCtl::CheckBox_Windows_Ink, [&m, d = QPointer<TDialogSystemSettings>(&Dialog)](TSettingId) {
            if (!d) return;
            d->SetUseWindowsStylusAPI(m.Bool(TSettingsCtl::CheckBox_Windows_Ink));
            // A choice the platform refuses: the twin shows what is in force.
            if (d->UseWindowsStylusAPI() != m.Bool(TSettingsCtl::CheckBox_Windows_Ink))
                m.SetBool(TSettingsCtl::CheckBox_Windows_Ink, d->UseWindowsStylusAPI());
        }));
    dh.HoverContribution = [&w] { return w.Modes.StylusInput.EffectiveHoverContribution; };
    // Shared because the callback is copied into a std::function, and all its copies must see the
    // same stored handler.
    auto saved = std::make_shared<TProcessPacketEvent>();
    // Calls must alternate, starting with true. The first stores the current packet handler and
    // the second puts it back; a second true in a row would store the dialog's own handler over
    // the original.
    dh.SwapPacketEvent = [saved, stylus, d = QPointer<TDialogSystemSettings>(&Dialog)](bool showing) {
        TStylusHandler* s = stylus();
        if (!s) return;
        if (showing) {
            *saved = s->FOnProcessPacket;
            // Replaces the former handler without forwarding to it, so until the swap back pen
            // packets go to the dialog alone, reduced to pressure and hover.
            s->FOnProcessPacket = [d](const TTablet6DOF& t, int, bool, bool, bool, uint64_t) {
                if (d) d->OnProcessTabletPacket(t.FPressure, t.FHover);
            };
        } else {
            s->FOnProcessPacket = *saved;
            *saved = nullptr;
        }
    };
    dh.ConfigFolder = [] { return fs::path(GlobalPaths.INIFileCustomPath); };
    dh.StopStorages = [s = QPointer<TFormSettings>(&Settings)] {
        if (s && s->Storages.StopWriting) s->Storages.StopWriting();
    };
    dh.PausePresetFlush = [] {
        if (!ProfileSets) return;
        for (TBoundProfileManager& b : ProfileSets->All())
            if (b.Manager) b.Manager->SetPauseFlush(true);
    };
    dh.SetDidFactoryReset = [&w] { w.DidFactoryReset = true; };
    dh.ClearPenIDPresets = [s = QPointer<TFormSettings>(&Settings)] {
        if (s) s->ClearPenIDProfiles();
    };
    dh.OpenUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    // The samples go into the documents folder's "Lumiwash/Samples": the download page opens when
    // one is configured, else the folder itself.
    dh.DownloadSamples = [&w] {
        std::filesystem::path folder;
        try {
            // A failure here is shown to the user and ends the request, so neither the page nor
            // the folder opens.
            folder = w.LoadSampleArtworkFiles();
        } catch (const std::exception& e) {
            ShowErrorBox("Lumiwash", e.what());
            return;
        }
        const std::string& page = OnlineConfig().Samples;
        if (IsWebAddress(page))
            QDesktopServices::openUrl(QUrl(QString::fromStdString(page)));
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
    // Replaces the action's keys with this single one. Portable text is used for writing and
    // reading, so a stored shortcut means the same on every platform and in every language. An
    // unknown action name changes nothing.
    dh.SetActionShortcut = [main](const QString& action, const QString& shortcut) {
        if (QAction* a = main ? MainAction(*main, action.toUtf8().constData()) : nullptr)
            main->SetActionKeys(*a, {QKeySequence(shortcut, QKeySequence::PortableText)});
    };
    dh.ActionShortcut = [main](const QString& action) {
        QAction* a = main ? MainAction(*main, action.toUtf8().constData()) : nullptr;
        if (!a) return QString();
        // An action may have several keys; only the first is reported, and an empty string when
        // there is none.
        const QList<QKeySequence> keys = main->ActionKeys(*a);
        return keys.isEmpty() ? QString() : keys.first().toString(QKeySequence::PortableText);
    };
    dh.CloseWelcome = [s = QPointer<TFormSettings>(&Settings)] {
        if (s) s->CloseWelcome();
    };

    // ---- the preset sets loaded from a folder (a painting record's settings) show their progress
    if (ProfileSets) {
        // The outer shared pointer is needed because a std::function must be copyable and a
        // unique_ptr is not. The dialog lives from the first step of a load to its end.
        auto box = std::make_shared<std::unique_ptr<TDialogProgress>>();
        ProfileSets->OnProgress = [box, main](const std::string& detail, int step, int steps) {
            // A negative step marks the end of a load. The dialog is destroyed, so the next load
            // builds a new one with its own step count.
            if (step < 0) {
                if (*box) (*box)->close();
                box->reset();
                return;
            }
            if (!*box) {
                *box = std::make_unique<TDialogProgress>(main.data());
                (*box)->SetStepCount(steps);
                (*box)->ShowMessageLoading(QString::fromUtf8(_(detail.c_str())));
                (*box)->show();
            }
            (*box)->SetDetailText(QString::fromUtf8(_(detail.c_str())));
            (*box)->ShowProgress(steps > 0 ? float(step) / float(steps) : 0.0f);
            // Handles waiting events so that the dialog repaints between steps, before control
            // returns to the event loop. Step 3 of 12 shows as 0.25.
            QApplication::processEvents();
        };
    }

    // ---- the quick-mode overlay and the App Menu's buttons
    state->HUDConsole = std::make_unique<TFormHUDConsole>();
    // Plain pointer for the callbacks below; the state keeps ownership.
    TFormHUDConsole* hud = state->HUDConsole.get();
    QPointer<TAppMenuPage> appMenu(Settings.AppMenu);
    // Reads the caption and hint from the dialog's own control each time the overlay is shown, so
    // they follow the current language. Both are empty when the dialog or the control is gone.
    auto qsmHint = [d = QPointer<TDialogSystemSettings>(&Dialog)] {
        QString caption, hint;
        if (d)
            if (QWidget* box = d->Control(C::CheckBox_QuickStrokeMode)) {
                caption = box->accessibleName();
                hint = box->toolTip();
            }
        return std::pair<QString, QString>{caption, hint};
    };
    auto toggleHUD = [hud, &m, qsmHint](bool shown) {
        if (shown) {
            const auto [caption, hint] = qsmHint();
            hud->ShowInit(m.Bool(C::CheckBox_QuickStrokeMode), caption, hint);
        } else {
            hud->close();
        }
    };
    hud->OnQSMChange = [&m](bool on) { m.SetBool(C::CheckBox_QuickStrokeMode, on); };
    // During quitting the menu is not told, so a close that belongs to the exit is not reported to
    // it as an ordinary one.
    hud->OnClosed = [appMenu] {
        if (appMenu && !AppQuitting) appMenu->WindowClosed(awHUDConsole);
    };
    state->Tokens.push_back(m.OnViewChange(C::CheckBox_QuickStrokeMode, [hud, &m](TSettingId) {
        // Without the blocker, setting the switch from the model would emit its change signal, and
        // OnQSMChange would write the value back.
        const QSignalBlocker block(hud->Switch_QSM);
        hud->Switch_QSM->setChecked(m.Bool(C::CheckBox_QuickStrokeMode));
    }));
    state->CasualIni = Settings.Storages.CasualIni;
    if (TIniFile* ini = Settings.Storages.CasualIni) hud->RestoreFromStorage(*ini);
    {
        auto save = Settings.Storages.Save;
        TIniFile* ini = Settings.Storages.CasualIni;
        // Puts the overlay's place into the ini object before the earlier Save hook runs, so that
        // hook finds it there. This hook stays in Settings after the state is released, hence the
        // QPointer to the overlay.
        Settings.Storages.Save = [save, h = QPointer<TFormHUDConsole>(hud), ini] {
            if (ini && h) h->SaveToStorage(*ini);
            if (save) save();
        };
    }
    Main.ToolWinToggler.RegisterWindow(hud);
    if (Settings.AppMenu) {
        TAppMenuHost& mh = Settings.AppMenu->Host;
        mh.ShowWindow[awHUDConsole] = toggleHUD;
        mh.ShowMoreOptions = [d = QPointer<TDialogSystemSettings>(&Dialog),
                              s = QPointer<TFormSettings>(&Settings)] {
            // The developer user level is read when the menu item is used, so a level changed
            // meanwhile counts.
            if (d) d->ShowModalFromMenu(s && s->UserLevelDev());
        };
        Settings.AppMenu->BindActions();
        // The overlay shows again at the start when its button was down.
        if (m.Bool(TSettingsCtl::Button_Toggle_HUDConsole))
            QTimer::singleShot(0, hud, [toggleHUD] { toggleHUD(true); });
    }
    // The Tag rule of the user levels reaches the dialog's pages.
    Settings.SystemSettingsTagRoot = Dialog.ClientPanel();
    // A change of the interface language: the dialog's item texts.
    auto mainHints = Settings.Host.UpdateMainWindowHints;
    // Wraps the hook that was already there: the main window's hints are updated first, then the
    // dialog's texts.
    Settings.Host.UpdateMainWindowHints = [mainHints, d = QPointer<TDialogSystemSettings>(&Dialog)] {
        if (mainHints) mainHints();
        if (d) d->UpdateTranslation();
    };
    // Handed out as a void pointer, which still runs the TBindingState destructor, because the
    // shared pointer remembers how to delete its object.
    return state;
}

} // namespace lw
