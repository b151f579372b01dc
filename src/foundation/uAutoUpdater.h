#pragma once
// The updater: finds out whether a newer release is published, offers it and downloads its package.
// A release is described by "updateinfo64.ini" on the update source ([default] date = "dd-mm-yyyy
// hh:nn" in UTC+8, updater = the package's plain relative name, sha256 = its hash in hex, size = its
// length in bytes, optional); it counts
// as newer when its time is more than one hour after this build's. A package is downloaded into the
// "update" folder of the given temporary folder, checked against its hash and then left there for
// the user to install (the program never runs it); a package whose hash does not match is deleted.
//
// The windows it needs come through its host: the offer dialog, the artwork's save prompt, the wait
// cursor; boxes go through the prompter, the progress window is handed in at creation.
//
// Called on the main thread; the transfers themselves run on worker threads (TUpdateMethod), bounded
// in size and time: the descriptor to 64 KiB, the package to its announced size or kMaxPackageBytes.
// The fetched descriptor is deleted once read; a failed package download leaves no update folder.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "uUpdateMethods.h"
#include "uUtilsText.h"

namespace lw {

struct TUpdateInfo {
    std::string Filename;   // the package's name, relative to the source directory
    TDateTime DateTime = 0; // the release time (UTC+8)
    std::string Sha256;     // lower-case hex
    int64_t Size = 0;       // the package's length in bytes; 0: not given
};

// Where releases come from: https folder addresses, or a folder used instead of both.
struct TUpdateSources {
    std::string Server1, Server2, LocalFolder;
};

using TBeforeInstallEvent = std::function<void(const std::string& UpdateFilename, const std::string& Host,
                                               const std::string& DateString)>;

struct TAutoUpdaterHost {
    // The offer dialog; returns the modal result (mrYes accepts).
    std::function<int(const std::string& NewVersion, const std::string& CurrentVersion, bool ForceUpdate,
                      const std::string& CustomMsg)>
        ShowDialog;
    // The current artwork saved or let go; false: the user cancelled.
    std::function<bool()> PromptSaveArtwork;
    // The main window's last-check time := now.
    std::function<void()> ResetLastCheckTime;
    std::function<void(bool On)> WaitCursor;
    // Runs the function later on the thread that made the updater (from any thread); empty: the
    // start page's quiet check runs where it is called.
    std::function<void(std::function<void()>)> PostToMain;
};

class TAutoUpdater {
public:
    static constexpr const char* kDescriptor = "updateinfo64.ini";
    static constexpr int64_t kMaxDescriptorBytes = 64 * 1024;
    // A package larger than this is refused, whatever the descriptor says.
    static constexpr int64_t kMaxPackageBytes = int64_t(1) << 30;
    // A CheckForNewUpdate result besides 1, 0 and -1: the descriptor came but was refused (too large,
    // damaged, a name that leaves the source, ...).
    static constexpr int kUnreadable = -2;

    // Window: the progress window of downloads (owned). LocalServer: read the local folder.
    TAutoUpdater(bool LocalServer, TUpdateSources Sources, std::unique_ptr<TTransferWindow> Window);
    ~TAutoUpdater();

    TAutoUpdaterHost Host;
    // The build time (UTC+8) releases are compared with; BuildDates().UTC8 unless a test sets it.
    TDateTime BuildTimeUTC8;
    // The version text shown as the current one ("yyyy.mm.dd").
    std::string VersionText;

    // The bounds of the two transfers; tests shorten them.
    TTransferLimits DescriptorLimits{kMaxDescriptorBytes, 64, 10, 30};
    TTransferLimits PackageLimits{kMaxPackageBytes, 1024, 60, 3 * 3600};

    // 1 a newer release is offered (or forced by option 2), 0 none, -1 the descriptor was not fetched,
    // kUnreadable it was refused.
    int CheckForNewUpdate(const std::filesystem::path& TempPath, bool silent, int aOption);
    // The start page's quiet check: the descriptor is fetched on a thread of its own and Done gets
    // CheckForNewUpdate's result through Host.PostToMain; the caller goes on at once. A check asked
    // for while one runs is dropped. Nothing is shown.
    void StartQuietCheck(const std::filesystem::path& TempPath, int aOption, std::function<void(int)> Done);
    bool QuietCheckRunning() const;
    // Offers the release the last check found (a quiet one's too) as Execute does, and downloads it
    // when accepted: 1 when the verified package lies in the update folder. 0 while another check
    // or offer runs.
    int OfferFoundRelease(const std::filesystem::path& TempPath);
    // Check, offer, download and verify: 1 when the verified package lies in the update folder.
    int Execute(const std::filesystem::path& TempPath, bool silent, int aOption, bool ForceUpdate,
                const std::string& CustomMsg);
    // Downloads the release of the last check without asking; true when verified.
    bool ExecuteNoDialog(const std::filesystem::path& TempPath, int aOption);
    // The progress of package downloads: "Downloading (NN%)", and the abort.
    void OnTransferProgress(TUpdateMethod& Sender, const TTransferState& State);

    void SetServerIndex(int Value);
    int ServerIndex() const { return FServerIndex; }
    const TUpdateInfo& UpdateInfo() const { return FUpdateInfo; }
    bool UserAbortedUpdate() const { return FUserAborted; }
    bool CheckingInProgress() const { return FCheckingInProgress; }
    TBeforeInstallEvent OnBeforeInstall;
    void SetOnDownloadError(TDownloadErrorEvent E);
    TUpdateMethod& Method() { return *FUpdateMethod; }
    // The verified package of the last download; empty when none.
    const std::filesystem::path& DownloadedFile() const { return FDownloadedFile; }
    // The release time as "yyyy.mm.dd".
    std::string NewVersionText() const;

    // The source of an option: entry 0 when local; entry 2 for option 1; entry 1 otherwise.
    THostServer GetHostServer() const;

private:
    int CheckUpdateDescriptor(const std::filesystem::path& TempPath, bool silent, int aOption);
    // Reads the fetched descriptor (then deletes it): 1, 0 or kUnreadable.
    int JudgeDescriptor(const std::filesystem::path& Local, int aOption);
    int OfferAndInstall(const std::filesystem::path& TempPath, bool ForceUpdate,
                        const std::string& CustomMsg);
    bool DownloadAndVerify(const std::filesystem::path& TempPath);

    std::unique_ptr<TUpdateMethod> FUpdateMethod;
    std::unique_ptr<TTransferWindow> FDialogProgress;
    THostServer FServers[3];
    TUpdateInfo FUpdateInfo;
    bool FCheckingInProgress = false;
    bool FFetching = false;
    int FServerIndex = 0;
    bool FLocalServer = false;
    bool FUserAborted = false;
    std::filesystem::path FDownloadedFile;
    std::thread FQuietThread;
    std::shared_ptr<THttpUpdateMethod> FQuietMethod;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The SHA-256 of a file as lower-case hex; empty when it cannot be read.
std::string FileSha256(const std::filesystem::path& File);

// The update log page ([Web] UpdateLog of the online settings); empty when none is set.
std::string GetUpdateLogURL();

} // namespace lw
