/*
 * Writes the open painting to a time-stamped artwork whenever a timer tick finds new changes and a
 * quiet moment, and deletes such files again by age. A tick either saves through DoAutoSave or
 * sets PendingAutoSave, which CheckAndDoPendingAutoSave takes up later. Results meet in
 * NoteSaveResult, which keeps the change mark and the failing state right even when a pack ends
 * after DoAutoSave has returned. The program is reached only through the Host callbacks, so these
 * must be set before a tick can save anything.
 */
#include "uAutoSaver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "uClock.h"
#include "uCommon.h"
#include "uTranslate.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// An unset callback yields the fallback instead of the std::bad_function_call that calling an
// empty std::function would throw.
template <class R> R Ask(const std::function<R()>& f, R fallback) {
    return f ? f() : fallback;
}

// The length test comes first so that the loop cannot index past the end; the cast is needed
// because isdigit is undefined for negative char values.
bool Digits(const std::string& s, size_t from, size_t count) {
    if (s.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

} // namespace

// The timer is disabled before its handler is set, so no tick arrives until SetEnabled(true). The
// default 15 minutes become 15 * 60000 = 900000.
TAutoSaver::TAutoSaver() : FTimer(Clock().CreateTimer()), FAutoSaveFolder(GetDefaultAutoSaveFolder()) {
    FTimer->SetEnabled(false);
    FTimer->SetInterval(static_cast<uint32_t>(FIntervalinMin) * 60000u);
    FTimer->OnTimer = [this](TTimer&) { OnAutoSaveTimer(); };
}

// Defined here because the header only forward-declares TTimer, and unique_ptr needs the complete
// type to delete it.
TAutoSaver::~TAutoSaver() = default;

std::string TAutoSaver::GetDefaultAutoSaveFolder() {
    return (fs::path(GetUserDataFolderPath()) / "AutoSave").string();
}

std::string TAutoSaver::GetOldLayoutAutoSaveFolder() {
    // The per-user data folder is "<product>/Lumiwash x64/".
    return (fs::path(GetUserDataFolderPath()).parent_path().parent_path() / "AutoSave").string();
}

std::string TAutoSaver::FileStem(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d_%H%M", &tm);
    return buf;
}

// ClearAutoSaveFolder deletes by this test alone, so it must stay strict. The stem is 8 + 1 + 4 =
// 13 characters, and the rest must match an ending exactly: "_preview.jpg.bak" is refused.
bool TAutoSaver::IsAutoSaveFile(const std::string& name) {
    // yyyymmdd_hhnn followed by exactly one of the endings the saver writes
    if (!Digits(name, 0, 8) || name.size() < 13 || name[8] != '_' || !Digits(name, 9, 4)) return false;
    const std::string rest = name.substr(13);
    return rest == ".qaw" || rest == "_preview.jpg" || rest == "_preview.png";
}

void TAutoSaver::SetIntervalinMin(int minutes) {
    // Zero and negative values become one minute, so the timer never gets an interval of 0 or a
    // negative number wrapped to a huge unsigned one.
    FIntervalinMin = std::max(minutes, 1);
    FTimer->SetInterval(static_cast<uint32_t>(FIntervalinMin) * 60000u);
}

void TAutoSaver::SetEnabled(bool enabled) {
    FEnabled = enabled;
    FTimer->SetEnabled(enabled);
}

void TAutoSaver::SetAutoSaveFolder(const std::string& folder) {
    FAutoSaveFolder = folder.empty() ? GetDefaultAutoSaveFolder() : folder;
}

bool TAutoSaver::CanAutoSaveNow() const {
    return !Ask(Host.PauseForDialogInteraction, false) && !Ask(Host.FileIOBusy, false) &&
           !FAutoSavingInProgress && !Ask(Host.InInteractState, false);
}

void TAutoSaver::OnAutoSaveTimer() {
    if (!FGotChangeSinceLastSave || Ask(Host.DebugMode, false) || !Unlocked) return;
    // A tick stopped here or above leaves PendingAutoSave as it was; only the quiet-moment test
    // below can set it.
    if (!Ask(Host.NeedPromptSave, false) || !Ask(Host.WindowInitialized, false) || !CanAutoSaveNow() ||
        Ask(Host.Quitting, false) || Ask(Host.BatchProcessing, false))
        return;
    // The previous auto-save may still be packing on its thread: writing the same name again now
    // would race it, so the save waits for a quiet tick.
    if (Ask(Host.NoInputForAWhile, false) && !Ask(Host.PackingInProgress, false) &&
        !Ask(Host.UndoBusy, false) && !Ask(Host.RecorderNeedsProgress, false)) {
        // This save is the pending one too.
        PendingAutoSave = false;
        DoAutoSave("");
    } else
        PendingAutoSave = true;
}

// Neither the change mark nor the user's rest is tested again, so the caller picks the moment.
// While a save, a pack or file work runs, the request stays pending.
void TAutoSaver::CheckAndDoPendingAutoSave() {
    if (!PendingAutoSave || !Unlocked) return;
    if (FAutoSavingInProgress || Ask(Host.PackingInProgress, false) || Ask(Host.FileIOBusy, false)) return;
    PendingAutoSave = false;
    DoAutoSave("");
}

// The prefix goes before the time stamp; one such as "x_" makes the name fail IsAutoSaveFile, so
// ClearAutoSaveFolder leaves that file alone. Two saves with the same prefix within one minute get
// the same path.
void TAutoSaver::DoAutoSave(const std::string& prefix) {
    FAutoSavingInProgress = true;
    if (Host.SetPauseForDialogInteraction) Host.SetPauseForDialogInteraction(true);
    bool planeShown = false;
    try {
        std::error_code ec;
        fs::create_directories(FAutoSaveFolder, ec);
        // This test decides, not the error code of create_directories, which also returns false
        // for a folder that already exists.
        if (!fs::is_directory(FAutoSaveFolder, ec)) {
            if (Host.Log)
                Host.Log("AutoSave: the folder " + FAutoSaveFolder +
                         " cannot be used; saving to the default");
            // The fallback replaces the configured folder for later saves too, until
            // SetAutoSaveFolder is called again.
            FAutoSaveFolder = GetDefaultAutoSaveFolder();
            if (Host.FolderFellBack) Host.FolderFellBack(FAutoSaveFolder);
        }
        fs::create_directories(FAutoSaveFolder, ec);
        // If the default folder fails as well, the exception goes to the handler below, so the
        // pause and the in-progress flag are still taken back.
        if (!fs::is_directory(FAutoSaveFolder))
            throw std::runtime_error(std::string(_("Cannot create folder")) + " " + FAutoSaveFolder);
        const std::string file =
            (fs::path(FAutoSaveFolder) / (prefix + FileStem(Clock().WallNow()) + ".qaw")).string();
        if (Host.RenderHiddenDebugPlane) {
            Host.RenderHiddenDebugPlane(true);
            planeShown = true;
        }
        // An unset SaveArtwork counts as a failed save. Ask needs its type spelled out for the
        // alpha mode, since the literal 0 would deduce int against the callback's uint8_t.
        const bool ok = Host.SaveArtwork && Host.SaveArtwork(file, Ask(Host.DeveloperLevel, false),
                                                             Ask<uint8_t>(Host.PreviewAlphaMode, 0),
                                                             Ask(Host.ProgressToHint, false));
        // Only a save that worked takes the change mark: a failed one is tried again at the next tick.
        if (ok) {
            FGotChangeSinceLastSave = false;
            FLastFile = file;
            // A pack in the background tells its end later (NoteSaveResult from the save's end).
            if (!Ask(Host.PackingInProgress, false)) NoteSaveResult(true, "");
        } else {
            if (Host.Log) Host.Log("AutoSave: " + file + " was not written");
            NoteSaveResult(false, Host.LastSaveError ? Host.LastSaveError() : std::string());
        }
    } catch (const std::exception& e) {
        NoteSaveResult(false, e.what());
    }
    // Reached after success, failure and a caught exception alike; planeShown keeps the hide call
    // paired with a show call that returned.
    if (planeShown) Host.RenderHiddenDebugPlane(false);
    if (Host.SetPauseForDialogInteraction) Host.SetPauseForDialogInteraction(false);
    FAutoSavingInProgress = false;
    if (Host.ReapplyDebugTextureView) Host.ReapplyDebugTextureView();
}

// FFailing remembers that the user was told: the first failure shows a box, repeated ones are only
// logged, and the first success afterwards gives one notice. A success while nothing was failing
// stays silent.
void TAutoSaver::NoteSaveResult(bool ok, const std::string& why) {
    // The changes of a save that failed (also one that failed in the background) are not on disk:
    // the next tick tries again.
    if (!ok) FGotChangeSinceLastSave = true;
    if (ok) {
        if (!FFailing) return;
        FFailing = false;
        const std::string text = _("Auto-save works again.");
        if (Host.Log) Host.Log("AutoSave: " + text);
        if (Host.Notice) Host.Notice(text);
        return;
    }
    char buf[1024];
    // The translated text must keep exactly one %s; a reason too long for the buffer is cut off.
    std::snprintf(buf, sizeof buf, _("Error in AutoSave: %s"), why.c_str());
    if (Host.Log) Host.Log(buf);
    if (FFailing) return; // told already; it is tried again at every tick
    FFailing = true;
    const std::string told =
        std::string(buf) + "\r\n" + _("Auto-save keeps trying; you will be told when it works again.");
    if (Host.ErrorBox) Host.ErrorBox(told);
}

int TAutoSaver::ClearAutoSaveFolder(int olderThanDays, bool displayUserMsg) {
    int count = 0;
    // With -1 the folder is not touched, but the log line and the optional box still report 0
    // files.
    if (olderThanDays != -1) {
        const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24) * olderThanDays;
        std::error_code ec;
        // The error_code forms keep a missing or unreadable folder from throwing: the loop just
        // ends and the count so far is reported.
        for (fs::directory_iterator it(FAutoSaveFolder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::directory_entry& e = *it;
            std::error_code fe;
            if (!e.is_regular_file(fe) || !IsAutoSaveFile(e.path().filename().string())) continue;
            const auto written = e.last_write_time(fe);
            if (fe) continue;
            // With 7 days, a file last written under 168 hours ago stays. At 0 the age is ignored,
            // so even a file with a time stamp in the future goes.
            if (olderThanDays == 0 || written < limit) {
                // A file that cannot be removed gives false and is left out of the count, and the
                // loop goes on.
                if (fs::remove(e.path(), fe)) ++count;
            }
        }
    }
    char buf[1024];
    std::snprintf(buf, sizeof buf, _("Deleted %d files in %s (older than %d days)"), count,
                  FAutoSaveFolder.c_str(), olderThanDays);
    if (Host.Log) Host.Log(buf);
    if (displayUserMsg && Host.InfoBox) Host.InfoBox(buf);
    return count;
}

} // namespace lw
