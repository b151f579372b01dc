// The auto-saver's place in the window: what it asks of the window, the file code and the settings,
// and the window's entries that reach it.
#include <cstdio>

#include "uArtworkFiles.h"
#include "uAutoSaver.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uCursorManager.h"
#include "uFileIO.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uStrokeRecorder.h"
#include "uSystemSettingsValues.h"
#include "uUndoManager.h"

namespace lw {

namespace {

// Fills a hook only while it is empty, so one set beforehand by other code wins, and a second
// BindAutoSaver leaves the first bindings in place.
template <class H, class F> void BindIfEmpty(H& hook, F&& f) {
    if (!hook) hook = std::forward<F>(f);
}

} // namespace

// Wires the saver in three steps: its questions to the program, its options from the settings
// model, and the window's Host entries that lead back to it. It can run again, since the saver is
// created once and the subscriptions are renewed.
void TMainWindow::BindAutoSaver() {
    if (!AutoSaver) AutoSaver = std::make_unique<TAutoSaver>();
    TAutoSaver& a = *AutoSaver;
    TAutoSaverHost& h = a.Host;
    BindIfEmpty(h.NeedPromptSave, [this] { return NeedPromptSave(); });
    BindIfEmpty(h.WindowInitialized, [this] { return Initialized; });
    BindIfEmpty(h.PauseForDialogInteraction, [this] { return PauseForDialogInteraction(); });
    BindIfEmpty(h.SetPauseForDialogInteraction, [this](bool v) { SetPauseForDialogInteraction(v); });
    BindIfEmpty(h.FileIOBusy, [] { return FileIOManager.IsBusy(); });
    // Host.ZipThreadIsRunning is looked up at each call, not at binding time, so it may be set
    // later. Until then the answer is false, as with the other optional Host entries here.
    BindIfEmpty(h.PackingInProgress, [this] { return Host.ZipThreadIsRunning && Host.ZipThreadIsRunning(); });
    BindIfEmpty(h.InInteractState, [this] { return CursorManager && CursorManager->InInteractState(); });
    BindIfEmpty(h.Quitting, [] { return AppQuitting; });
    BindIfEmpty(h.BatchProcessing, [] { return UserSnapOutputParam.IsBatchProcessing; });
    BindIfEmpty(h.NoInputForAWhile, [this] { return Host.NoInputForAWhile && Host.NoInputForAWhile(); });
    BindIfEmpty(h.UndoBusy, [] { return UndoManager && UndoManager->IsBusy(); });
    BindIfEmpty(h.RecorderNeedsProgress, [] { return StrokeRecorder && StrokeRecorder->NeedProgress(); });
    BindIfEmpty(h.DebugMode, [this] { return Host.DebugMode && Host.DebugMode(); });
    BindIfEmpty(h.DeveloperLevel, [this] { return Host.UserLevel && Host.UserLevel() >= 3; });
    // Without a paper there is nothing to write, and the save reports failure.
    BindIfEmpty(h.SaveArtwork,
                [](const std::string& file, bool textureMessages, uint8_t previewAlpha, bool progressToHint) {
                    if (!Paper) return false;
                    return SaveArtworkToFile(file, *Paper, textureMessages, false, previewAlpha, true, false,
                                             false, progressToHint ? 1 : 0);
                });
    BindIfEmpty(h.ErrorBox, [this](const std::string& text) {
        if (Host.ErrorBox) Host.ErrorBox("Lumiwash", text);
    });
    BindIfEmpty(h.Log, [](const std::string& text) {
        if (Console) Console->Display(text);
    });
    BindIfEmpty(h.LastSaveError, [] { return FileIOManager.LastErrorMsg; });
    BindIfEmpty(h.Notice, [this](const std::string& text) { DisplayHint(text); });

    // The options, from the settings model: applied now and whenever they change.
    TSettingsModel& m = FSim.Settings;
    // The ids are locals, so the callbacks below copy them. m refers to FSim.Settings itself, so
    // capturing it by reference stays valid after this method returns.
    const TSettingId on(TSettingsCtl::CheckBox_AutoSave), interval(TSettingsCtl::ComboBox_AutoSave_Interval),
        folder(TSettingsCtl::JvDirectoryEdit_AutoSaveFolder),
        keep(TSettingsCtl::ComboBox_AutoSave_KeepPeriod), lowKey(TSettingsCtl::CheckBox_AutoSaveLowKey),
        alpha(TSettingsCtl::ComboBox_Preview_AlphaMode);
    // Interval and folder go in before the switch, so the saver already has its stored options
    // when it is enabled.
    a.SetIntervalinMin(AutoSaveMinutesOfIndex(m.Index(interval)));
    a.SetAutoSaveFolder(m.Text(folder));
    a.SetEnabled(m.Bool(on));
    // Drops the subscriptions of an earlier call first; otherwise each settings change would reach
    // the saver twice.
    UnbindAutoSaver();
    FAutoSaverSubscriptions = {
        m.OnChange(interval,
                   [this, &m, interval](TSettingId) {
                       AutoSaver->SetIntervalinMin(AutoSaveMinutesOfIndex(m.Index(interval)));
                   }),
        m.OnChange(folder, [this, &m, folder](TSettingId) { AutoSaver->SetAutoSaveFolder(m.Text(folder)); }),
        m.OnChange(on, [this, &m, on](TSettingId) { AutoSaver->SetEnabled(m.Bool(on)); })};
    // This option and the preview mode are read from the model whenever the saver asks, so they
    // need no subscription.
    BindIfEmpty(h.ProgressToHint, [&m, lowKey] { return m.Bool(lowKey); });
    // A negative index is raised to 0 before the narrowing cast, since -1 would otherwise become
    // 255.
    BindIfEmpty(h.PreviewAlphaMode,
                [&m, alpha] { return static_cast<uint8_t>(std::max(m.Index(alpha), 0)); });
    // Writes the folder the saver reports back into the settings, so that the stored path matches
    // the one in use.
    BindIfEmpty(h.FolderFellBack, [&m, folder](const std::string& f) { m.SetText(folder, f); });

    // The window's entries.
    BindIfEmpty(Host.AutoSavingInProgress, [this] { return AutoSaver->AutoSavingInProgress(); });
    // This and the next entry set and clear the same changed flag in the saver, so the window's
    // code can report edits without knowing the saver.
    BindIfEmpty(Host.MarkAutoSaverChanged, [this] { AutoSaver->SetGotChangeSinceLastSave(true); });
    BindIfEmpty(Host.ClearAutoSaverChanged, [this] { AutoSaver->SetGotChangeSinceLastSave(false); });
    BindIfEmpty(Host.ClearAutoSaveFolder, [this](int days) { AutoSaver->ClearAutoSaveFolder(days, false); });
    // The combo box holds a position, not a number of days, so the index is converted at each call
    // and follows the current choice.
    BindIfEmpty(Host.AutoSaveKeepDays, [&m, keep] { return KeepPeriodDaysOfIndex(m.Index(keep)); });
}

// Ends only the settings subscriptions; the saver and the hooks filled by BindAutoSaver stay as
// they are.
void TMainWindow::UnbindAutoSaver() {
    for (int token : FAutoSaverSubscriptions)
        FSim.Settings.Unsubscribe(token);
    // Emptying the list keeps a second call from giving back the same tokens again, and makes a
    // call before any binding do nothing.
    FAutoSaverSubscriptions.clear();
}

} // namespace lw
