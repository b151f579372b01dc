/*
 * Decides from a small INI descriptor whether a newer release exists, offers it and fetches its
 * package. ReadDescriptor's result passes through JudgeDescriptor into FUpdateInfo, which
 * OfferAndInstall and DownloadAndVerify read, so a download needs an earlier check that read a
 * descriptor. Foreground transfers share the one FUpdateMethod; the quiet check has a transfer
 * object and a thread of its own and posts its result back, so that shared fields change on the
 * calling thread. FFetching guards the descriptor fetch, FCheckingInProgress a whole run of check,
 * offer and download.
 */
#include "uAutoUpdater.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "uCommon.h"
#include "uConsole.h"
#include "uIniFile.h"
#include "uOnlineConfig.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

constexpr double kOneHour = 1.0 / 24.0;
constexpr double kOneMs = 1.0 / 86400000.0;
constexpr int kOpenFolder = 100;

void Log(const std::string& Line, uint8_t Colour = 0) {
    if (Console) Console->Display(Line, Colour);
}

bool IsHex64(const std::string& s) {
    return s.size() == 64 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Replaces every occurrence of What (any case) by With.
std::string ReplaceNoCase(const std::string& Text, const std::string& What, const std::string& With) {
    // The search runs on lower-cased copies while the pieces are cut from Text, which works
    // because Lower changes bytes one for one and positions agree. What must not be empty, or the
    // search would stop advancing.
    std::string out;
    const std::string lower = Lower(Text), what = Lower(What);
    size_t from = 0;
    for (size_t at; (at = lower.find(what, from)) != std::string::npos; from = at + What.size())
        out += Text.substr(from, at - from) + With;
    return out + Text.substr(from);
}

std::string WithSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

// The descriptor's fields; nothing (with a console line) when it is not a usable descriptor.
std::optional<TUpdateInfo> ReadDescriptor(const fs::path& File) {
    std::error_code ec;
    const auto size = fs::file_size(File, ec);
    if (ec || size > uintmax_t(TAutoUpdater::kMaxDescriptorBytes)) {
        Log("Update descriptor too large or unreadable: " + File.string(), 1);
        return std::nullopt;
    }
    std::ifstream in(File, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    TIniFile ini;
    // Text with a NUL byte is not parsed at all; the INI object stays empty and the section test
    // below refuses it.
    if (text.find('\0') == std::string::npos) ini.SetText(text);
    if (!ini.SectionExists("default")) {
        Log("Update descriptor is not an INI file with [default]: " + File.string(), 1);
        return std::nullopt;
    }
    TUpdateInfo info;
    info.Filename = ini.ReadString("default", "updater", "");
    // Lower case because DownloadAndVerify compares this text directly with FileSha256's
    // lower-case output.
    info.Sha256 = Lower(ini.ReadString("default", "sha256", ""));
    const std::string date = ini.ReadString("default", "date", "");
    if (date.empty() || info.Filename.empty() || info.Sha256.empty()) {
        Log("Update descriptor without date, updater or sha256", 1);
        return std::nullopt;
    }
    if (!IsPlainRelativeName(info.Filename)) {
        Log("Update descriptor: updater is not a plain relative name: " + info.Filename, 1);
        return std::nullopt;
    }
    if (!IsHex64(info.Sha256)) {
        Log("Update descriptor: sha256 is not 64 hexadecimal digits", 1);
        return std::nullopt;
    }
    const std::string sizeText = ini.ReadString("default", "size", "");
    if (!sizeText.empty()) {
        char* end = nullptr;
        const long long n = std::strtoll(sizeText.c_str(), &end, 10);
        // strtoll gives 0 for text without digits; "12kB" stops at the k and fails the end test; a
        // number too big for long long comes back as its maximum and fails the upper bound. An
        // absent size leaves info.Size at 0.
        if (n <= 0 || *end != '\0' || n > TAutoUpdater::kMaxPackageBytes) {
            Log("Update descriptor: size is not a length of at most 1 GiB: " + sizeText, 1);
            return std::nullopt;
        }
        info.Size = n;
    }
    if (!TryStrToDateTime(date, info.DateTime, MakeFormatSettings("dd-mm-yyyy", "hh:nn"))) {
        ShowMessageBox(TMsgKind::mkError, "", "'" + date + "' is not a valid date and time", {mrOk});
        return std::nullopt;
    }
    return info;
}

} // namespace

// Hashes in 64 KiB blocks, so memory use does not grow with the package. ok carries the first
// failure through the remaining steps, so the context and the file are released either way. The
// empty result of a failure cannot match a descriptor's 64 digits.
std::string FileSha256(const fs::path& File) {
    std::FILE* f = std::fopen(File.c_str(), "rb");
    if (!f) return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    std::vector<unsigned char> buf(1 << 16);
    for (size_t n; ok && (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
        ok = EVP_DigestUpdate(ctx, buf.data(), n) == 1;
    // fread returns 0 at the end of the file and on an error alike; without this test a half-read
    // file would get a hash that looks valid.
    ok = ok && !std::ferror(f);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, md, &len) == 1;
    EVP_MD_CTX_free(ctx);
    std::fclose(f);
    if (!ok) return {};
    static const char* const digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex += digits[md[i] >> 4];
        hex += digits[md[i] & 15];
    }
    return hex;
}

std::string GetUpdateLogURL() {
    return OnlineConfig().UpdateLog;
}

// Entry 0 holds the local folder, entries 1 and 2 the web servers. FUpdateMethod is created last
// because GetHostServer reads FServers and FLocalServer. It then lives as long as the updater: a
// change of source just replaces its HostServer.
TAutoUpdater::TAutoUpdater(bool LocalServer, TUpdateSources Sources, std::unique_ptr<TTransferWindow> Window)
    : BuildTimeUTC8(BuildDates().UTC8), VersionText(BuildDates().Text), FDialogProgress(std::move(Window)),
      FLocalServer(LocalServer) {
    FServers[0].FxHost = WithSlash(Sources.LocalFolder);
    FServers[0].ServerType = TServerType::stLocal;
    if (!Sources.Server1.empty()) FServers[1] = THostServer::ParseFromURL(WithSlash(Sources.Server1));
    if (!Sources.Server2.empty()) FServers[2] = THostServer::ParseFromURL(WithSlash(Sources.Server2));
    for (int i = 1; i < 3; ++i)
        if (FServers[i].ServerType == TServerType::stLocal) FServers[i] = THostServer{}; // not a web address
    for (THostServer& s : FServers)
        s.FxFilename = kDescriptor;
    if (FLocalServer)
        FUpdateMethod = std::make_unique<TLocalUpdateMethod>(GetHostServer());
    else
        FUpdateMethod = std::make_unique<THttpUpdateMethod>(GetHostServer());
}

TAutoUpdater::~TAutoUpdater() {
    // The quiet check's report holds a weak pointer to FAlive. If it is still queued, or is posted
    // while the thread is being joined, it finds the pointer expired and returns before touching
    // this object.
    FAlive.reset();
    // A quiet check still under way is given up; its report finds no updater and does nothing.
    if (const auto m = FQuietMethod) m->Abort();
    if (FQuietThread.joinable()) FQuietThread.join();
}

THostServer TAutoUpdater::GetHostServer() const {
    if (FLocalServer) return FServers[0];
    return FServerIndex == 1 ? FServers[2] : FServers[1];
}

void TAutoUpdater::SetServerIndex(int Value) {
    if (Value == FServerIndex) return;
    FServerIndex = Value;
    FUpdateMethod->HostServer = GetHostServer();
}

void TAutoUpdater::SetOnDownloadError(TDownloadErrorEvent E) {
    FUpdateMethod->OnDownloadError = std::move(E);
}

std::string TAutoUpdater::NewVersionText() const {
    return FormatDateTime("yyyy.mm.dd", FUpdateInfo.DateTime);
}

int TAutoUpdater::CheckForNewUpdate(const fs::path& TempPath, bool silent, int aOption) {
    // The wait keeps events flowing, so a second check can be asked for while one runs.
    if (FFetching) return -1;
    if (Host.ResetLastCheckTime) Host.ResetLastCheckTime();
    SetServerIndex(aOption);
    // A quiet check changes nothing on the screen, not even the cursor.
    const bool cursor = !silent && Host.WaitCursor;
    // Undoes both settings on each way out, also when the check throws. A flag left true would
    // make later checks return -1 and quiet ones be dropped.
    struct TEnd {
        TAutoUpdater& U;
        bool Cursor;
        ~TEnd() {
            U.FFetching = false;
            if (Cursor) U.Host.WaitCursor(false);
        }
    } end{*this, cursor};
    FFetching = true;
    if (cursor) Host.WaitCursor(true);
    return CheckUpdateDescriptor(TempPath, silent, aOption);
}

int TAutoUpdater::CheckUpdateDescriptor(const fs::path& TempPath, bool silent, int aOption) {
    const THostServer& server = FUpdateMethod->HostServer;
    if (server.FxHost.empty()) {
        // No source set up (the shipped Online.ini names none): nothing to ask, nothing to report.
        Log("Check Update: no update server is set up");
        if (!silent)
            ShowMessageBox(TMsgKind::mkInformation, _("App Update"), _("No update server is set up."),
                           {mrOk});
        return -1;
    }
    const fs::path local = TempPath / ExtractLastPathPart(server.FxFilename);
    const auto t0 = std::chrono::steady_clock::now();
    // FUpdateMethod also carries packages, and DownloadAndVerify leaves its own limits on it, so
    // they are set anew before each transfer.
    FUpdateMethod->Limits = DescriptorLimits;
    // The method's own box would call a refused descriptor a network error.
    const bool fetched =
        FUpdateMethod->GetFile(server.FxFilename, server.GetDir(), local, {}, true, nullptr, 2000);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    char line[64];
    std::snprintf(line, sizeof line, "Check Update %4d ms", int(ms.count()));
    Log(line);
    if (!fetched) {
        // Too large counts as an answer that was refused, not as a failed fetch, so Execute
        // reports unreadable information instead of a network error.
        if (FUpdateMethod->LastFailure == TFetchFailure::ffTooLarge) return kUnreadable;
        if (!silent && !FUpdateMethod->LastMessage.empty()) ShowNetworkError(FUpdateMethod->LastMessage);
        return -1;
    }
    return JudgeDescriptor(local, aOption);
}

// FUpdateInfo is replaced when the descriptor can be read, even if that release is not newer; a
// refused descriptor leaves the earlier release in place. So the return value, not a filled
// FUpdateInfo, tells whether there is something to offer.
int TAutoUpdater::JudgeDescriptor(const fs::path& Local, int aOption) {
    const std::optional<TUpdateInfo> info = ReadDescriptor(Local);
    // Read once: nothing of it stays in the temporary folder.
    std::error_code ec;
    fs::remove(Local, ec);
    if (!info) return kUnreadable;
    FUpdateInfo = *info;
    const TDateTime threshold = BuildTimeUTC8 + kOneHour;
    Log("Update Time  " + DateTimeToStr(FUpdateInfo.DateTime));
    Log("LCompileTime " + DateTimeToStr(threshold));
    // A build at 10:00 gives a threshold of 11:00: a release at 11:00 returns 0, one at 11:01
    // returns 1. The millisecond absorbs rounding in the day fractions. Option 2 returns 1
    // whatever the times are.
    return aOption == 2 || FUpdateInfo.DateTime - threshold > kOneMs ? 1 : 0;
}

// The thread does the fetch alone; what touches the updater's fields waits for the function given
// to Host.PostToMain. FFetching stays set until that function runs, so no other check can start in
// between. A call dropped for that reason does not call its Done.
void TAutoUpdater::StartQuietCheck(const fs::path& TempPath, int aOption, std::function<void(int)> Done) {
    // A local source, or no way to come back to this thread: the check as it is, here.
    if (FLocalServer || !Host.PostToMain) {
        const int r = CheckForNewUpdate(TempPath, true, aOption);
        if (Done) Done(r);
        return;
    }
    if (FFetching) return; // the running check answers
    if (Host.ResetLastCheckTime) Host.ResetLastCheckTime();
    SetServerIndex(aOption);
    const THostServer server = FUpdateMethod->HostServer;
    if (server.FxHost.empty()) {
        Log("Check Update: no update server is set up");
        if (Done) Done(-1);
        return;
    }
    FFetching = true;
    // A separate object, so the thread shares no transfer state with FUpdateMethod, which
    // SetServerIndex may change meanwhile. FQuietMethod keeps a reference through which the
    // destructor can abort the fetch.
    auto method = std::make_shared<THttpUpdateMethod>(server);
    method->Limits = DescriptorLimits;
    method->LogThreadSafe = true;
    FQuietMethod = method;
    const fs::path local = TempPath / ("quiet-" + ExtractLastPathPart(server.FxFilename));
    const auto t0 = std::chrono::steady_clock::now();
    std::weak_ptr<bool> alive = FAlive;
    auto post = Host.PostToMain;
    // Assigning over a joinable thread would end the program. The previous one is known to be
    // joined here, because its report joins it before clearing FFetching. Locals are captured by
    // copy, since this function returns while the fetch runs.
    FQuietThread = std::thread([this, method, server, local, t0, aOption, alive, post, Done] {
        // No window, no box, no console here: the report goes back to the calling thread.
        const bool fetched = method->GetFile(
            server.FxFilename, server.GetDir(), local, [](TUpdateMethod&, const TTransferState&) {}, true,
            nullptr, 2000);
        post([this, method, fetched, local, t0, aOption, alive, Done] {
            if (alive.expired()) return;
            // The thread has nothing left to do after posting, so this join is short. FFetching is
            // cleared before Done is called, which lets Done start another check or call
            // OfferFoundRelease.
            if (FQuietThread.joinable()) FQuietThread.join();
            FQuietMethod.reset();
            FFetching = false;
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
            char line[64];
            std::snprintf(line, sizeof line, "Check Update %4d ms", int(ms.count()));
            Log(line);
            int r = -1;
            if (fetched) {
                // Judged here and not on the thread, because it writes FUpdateInfo and the
                // console.
                r = JudgeDescriptor(local, aOption);
            } else {
                if (method->LastFailure == TFetchFailure::ffTooLarge) r = kUnreadable;
                // A source that failed moves the update buttons to the other one, as a check here would.
                else if (method->LastFailure != TFetchFailure::ffAborted && FUpdateMethod->OnDownloadError)
                    FUpdateMethod->OnDownloadError(0);
            }
            if (Done) Done(r);
        });
    });
}

// Stays true after the fetch has ended until the report has joined the thread, so it also covers a
// result still waiting to be delivered.
bool TAutoUpdater::QuietCheckRunning() const {
    return FQuietThread.joinable();
}

// Needs a last check that returned 1: the test here sees whether some release was read, not
// whether it is newer.
int TAutoUpdater::OfferFoundRelease(const fs::path& TempPath) {
    if (FCheckingInProgress || FFetching || FUpdateInfo.Filename.empty()) return 0;
    FCheckingInProgress = true;
    struct TClear {
        bool& Flag;
        ~TClear() { Flag = false; }
    } clear{FCheckingInProgress};
    const int r = OfferAndInstall(TempPath, false, "");
    return FUserAborted ? 0 : r;
}

// Up to date, unreadable, unreachable, declined and aborted all give 0. FCheckingInProgress spans
// the message boxes and the download too, so events handled meanwhile cannot start a second run.
int TAutoUpdater::Execute(const fs::path& TempPath, bool silent, int aOption, bool ForceUpdate,
                          const std::string& CustomMsg) {
    if (FCheckingInProgress) return 0;
    FCheckingInProgress = true;
    struct TClear {
        bool& Flag;
        ~TClear() { Flag = false; }
    } clear{FCheckingInProgress};
    const int found = CheckForNewUpdate(TempPath, silent, aOption);
    if (found == 1) return OfferAndInstall(TempPath, ForceUpdate, CustomMsg);
    if (found == 0 && !silent)
        ShowMessageBox(TMsgKind::mkInformation, "Lumiwash x64 v. " + VersionText,
                       _("Your copy is up-to-date."), {mrOk});
    if (found == kUnreadable && !silent)
        ShowMessageBox(TMsgKind::mkError, _("App Update"),
                       _("The update information could not be read, so it is not known whether a newer "
                         "version exists. Please try again later, or choose the other update server."),
                       {mrOk});
    return 0;
}

int TAutoUpdater::OfferAndInstall(const fs::path& TempPath, bool ForceUpdate, const std::string& CustomMsg) {
    const int answer =
        Host.ShowDialog ? Host.ShowDialog(NewVersionText(), VersionText, ForceUpdate, CustomMsg) : mrNo;
    FUserAborted = false;
    if (answer != mrYes) return 0;
    if (!FLocalServer && OnBeforeInstall) {
        if (FDialogProgress) {
            FDialogProgress->ShowMessage(std::string(_("Preparing")) + "...");
            FDialogProgress->Show();
        }
        OnBeforeInstall(FUpdateInfo.Filename, FUpdateMethod->HostServer.FxHost, NewVersionText());
    }
    const bool ok = DownloadAndVerify(TempPath);
    if (FUserAborted) return 0;
    return ok ? 1 : 0;
}

// Relies on FUpdateInfo from an earlier check. Without one, DownloadAndVerify returns false before
// it reaches its own Close, so the window is closed here as well.
bool TAutoUpdater::ExecuteNoDialog(const fs::path& TempPath, int aOption) {
    SetServerIndex(aOption);
    FUserAborted = false;
    if (OnBeforeInstall)
        OnBeforeInstall(FUpdateInfo.Filename, FUpdateMethod->HostServer.FxHost, NewVersionText());
    const bool ok = DownloadAndVerify(TempPath);
    if (FDialogProgress) FDialogProgress->Close();
    return ok && !FUserAborted;
}

void TAutoUpdater::OnTransferProgress(TUpdateMethod& Sender, const TTransferState& State) {
    if (!FDialogProgress) return;
    if (!State.Chunked && State.ContentLength > 0) {
        // Dividing as doubles keeps the fraction: 300 of 1200 bytes gives 0.25, where whole
        // numbers would give 0 until the end.
        const float fraction = float(double(State.Received) / double(State.ContentLength));
        FDialogProgress->ShowProgress(fraction);
        FDialogProgress->ShowMessage(DownloadingPercentText(fraction));
    } else if (TransferIdle) {
        // Without a length there is no fraction to show; the window still answers its Abort.
        TransferIdle();
    }
    if (FDialogProgress->AbortPressed()) {
        Sender.CancelTransfer();
        FDialogProgress->Close();
        FUserAborted = true;
        Sender.UserAborted = true;
    }
}

bool TAutoUpdater::DownloadAndVerify(const fs::path& TempPath) {
    // Emptied first, so a failure further down cannot leave the path of an earlier package, whose
    // folder is deleted below.
    FDownloadedFile.clear();
    TUpdateMethod& method = *FUpdateMethod;
    method.UserAborted = false;
    if (FUpdateInfo.Filename.empty()) return false;
    const fs::path folder = TempPath / "update";
    fs::path local = folder / ExtractLastPathPart(FUpdateInfo.Filename);
    DeleteFolder(folder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    method.Limits = PackageLimits;
    // An announced 5000000 bytes lowers the default 1 GiB bound to 5000000; an announcement above
    // the bound does not raise it.
    if (FUpdateInfo.Size > 0) method.Limits.MaxBytes = std::min(PackageLimits.MaxBytes, FUpdateInfo.Size);
    const bool ok = method.GetFile(
        FUpdateInfo.Filename, method.HostServer.GetDir(), local,
        [this](TUpdateMethod& m, const TTransferState& s) { OnTransferProgress(m, s); }, false,
        FDialogProgress.get(), 0);
    if (FDialogProgress) FDialogProgress->Close();
    // FUserAborted is tested too, so an aborted download is dropped even if GetFile reports
    // success.
    if (!ok || FUserAborted) {
        DeleteFolder(folder);
        return false;
    }
    // Checked before the rename and before FDownloadedFile is set, so a damaged package is not
    // handed on. An unreadable file hashes to an empty text and is refused the same way.
    if (FileSha256(local) != FUpdateInfo.Sha256) {
        DeleteFolder(folder);
        Log("Update package checksum mismatch: " + FUpdateInfo.Filename, 1);
        ShowMessageBox(
            TMsgKind::mkError, _("App Update"),
            FormatTr(_("The update %s did not arrive intact and was deleted. Please try again later."),
                     {ExtractLastPathPart(FUpdateInfo.Filename)}),
            {mrOk});
        return false;
    }
    // The sources keep the package under a longer name; it is stored, not packed.
    const std::string& name = FUpdateInfo.Filename;
    if (name.find(".exe.zip") != std::string::npos || name.find(".exe.z11") != std::string::npos) {
        // "tool.exe.zip" becomes "tool.exe". If the rename fails, the verified package stays under
        // its longer name, and the message below shows whichever name it has.
        const fs::path moved =
            folder /
            ReplaceNoCase(ReplaceNoCase(local.filename().string(), ".exe.zip", ".exe"), ".exe.z11", ".exe");
        fs::rename(local, moved, ec);
        if (!ec) local = moved;
    }
    FDownloadedFile = local;
    TMessageRequest box;
    box.Kind = TMsgKind::mkInformation;
    box.Caption = _("App Update");
    box.Text = FormatTr(_("The update %s was downloaded to %s. Close Lumiwash and install it from there."),
                        {local.filename().string(), folder.string()});
    box.Buttons = {{_("Open Folder"), kOpenFolder}, StandardButton(mrOk)};
    box.DefaultResult = kOpenFolder;
    box.EscapeResult = mrOk;
    if (Prompter().MessageBox(box) == kOpenFolder) ShowInExplorer(local.string(), true);
    return true;
}

} // namespace lw
