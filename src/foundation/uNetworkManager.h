#pragma once
// The program's mail channel and its external address: report mails over SMTP (STARTTLS required,
// peer and host verified), the start-of-run usage report on a background thread, the look-up of the
// machine's external address, and mailbox reading over IMAPS. Addresses and logins come from
// "Online.ini" (uNetServiceConfig.h); nothing is sent when the mail is not configured.
//
// Sends may come from any thread; they run one at a time under the send lock. Console lines written
// off the main thread go through the console's thread-safe entry.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "uNetServiceConfig.h"

namespace lw {

struct TCurlEasy;

// Fills the start-of-run report: its title and lines (runs on the background thread).
using TOnFillMailEvent =
    std::function<void(std::string& Title, std::vector<std::string>& Content, bool ReportCurSessionFPS)>;
using TStatusEvent = std::function<void(const std::string& Status)>;

struct TMailBoxRecord {
    int TotalCount = 0;
    int Unread = 0;
};

// A mail read from the mailbox: its subject, its body (the whole body when it has no parts) and
// its parts.
struct TMailPart {
    std::string ContentType, Text;
};
struct TMailMessage {
    std::string Subject, Body;
    std::vector<TMailPart> Parts;
};

// The mail as it goes out (RFC 5322 with MIME): UTF-8 subject as encoded words, a base64
// "text/plain; charset=UTF-8" body, and the attachment, when given, as a second part of
// "multipart/mixed". Exposed for the tests.
std::string ComposeMailText(const std::string& Subject, const std::string& FromUser, const std::string& To,
                            const std::vector<std::string>& Lines, const std::filesystem::path& Attachment);
// The subject as encoded words, or empty when Subject is not valid UTF-8.
std::string EncodeMailSubject(const std::string& Subject);
bool IsValidUTF8(const std::string& Text);
// A raw mail read back: its decoded subject, and its body or its parts (base64 decoded).
TMailMessage ParseMailText(const std::string& Raw);
// The address look-up's reading of a page: the 16 characters after the first Marker, digits and
// dots only; "error." when the marker is missing or no digit follows it.
std::string ExtractLookupAddress(const std::string& Page, const std::string& Marker);
// The stand-in for the address when no page answers: "LW-" + the first 12 hex digits of SHA-256 of
// the machine id, the host name, the login name and two empty fields, joined by "|".
std::string MachineIdentificationText(const std::filesystem::path& MachineIdFile = "/etc/machine-id");

class TNetworkManager;

// The start-of-run usage report's work, run once on the manager's background thread at idle
// priority: when online, the fill handler's title and lines, the system-data report and an empty
// line go to Receiver with the address line, without waiting for other network activity.
class TBackgroundMailThread {
public:
    TOnFillMailEvent FOnFillMail;
    std::string SystemInfoLines; // the system-data report as one text
    std::string Receiver;
    bool ReportCurSessionFPS = false;
    TEmailAccount EmailAcc = TEmailAccount::eaGeneral;

    void Disconnect() {}
    void Execute(TNetworkManager& Manager);
};

class TNetworkManager {
public:
    // The markers that precede the address on look-up pages 1 to 3.
    static const char* const LookupMarkers[3];

    TNetworkManager();
    // Waits up to 15 s for running network activity, then stops a background report still running.
    ~TNetworkManager();
    TNetworkManager(const TNetworkManager&) = delete;
    TNetworkManager& operator=(const TNetworkManager&) = delete;

    // Sends to the in-app receiving address / to a given address. False when the mail is not
    // configured or the send failed (the reason is on the console, in red).
    bool SendEMail(const std::string& Title, const std::vector<std::string>& Msg, bool AppendFromIP,
                   TEmailAccount Account = TEmailAccount::eaGeneral,
                   const std::filesystem::path& Attachment = {});
    bool SendEMailTo(const std::string& Title, const std::string& Receiver,
                     const std::vector<std::string>& Msg, bool AppendFromIP,
                     TEmailAccount Account = TEmailAccount::eaGeneral,
                     const std::filesystem::path& Attachment = {});

    // The start-of-run usage report on a background thread at idle priority (a network activity
    // while it runs); FinishPreConnect stops a running one and waits for it.
    void PreConnect(const std::vector<std::string>& SystemInfoLines, bool ReportCurSessionFPS);
    void FinishPreConnect();
    bool PreConnected() const { return FPreConnected; }
    bool BackgroundReportRunning() const { return FThreadRunning; }

    // The external address (looked up once, then cached; the machine-identification text when no
    // page answers) / the answer of one look-up page (1 to 3), "error." when it fails.
    std::string GetIP();
    std::string GetIP(int ServerIndex);

    // Closes a kept SMTP connection and stops the send in progress on another thread (or, when none
    // runs yet, the next one: the error report's window asks while its send is on its way).
    void SMPTDisconnect();

    // Mailbox reading. ServerIndex 0: the public mail service's host, otherwise the maker's.
    void SetIMAPClient(const std::string& UserEmailAddress, int ServerIndex);
    void SetEmailAddress(const std::string& UserEmailAddress, int ServerIndex) {
        SetIMAPClient(UserEmailAddress, ServerIndex);
    }
    // The INBOX's total and unseen counts; zeros with the reason in ErrorMsg on failure.
    TMailBoxRecord GetMessageCount(std::string& ErrorMsg);
    bool MessageMarkAsRead(int CurrentMsgIndex);
    static void ReadMessage(const TMailMessage& MsgObject, std::vector<std::string>& DestText);
    // Searches the INBOX and fetches each found message in turn.
    std::vector<TMailMessage> SearchMailBox(const std::string& SearchTerm);

    bool KeepConnection() const { return FKeepConnection; }
    void SetKeepConnection(bool V) { FKeepConnection = V; }
    // Milliseconds: the connect time-out and the longest silence of a transfer.
    // Why the last send failed, in words for the user when its secure connection was the cause
    // (TlsFailureText); empty otherwise, or after a send that went out.
    std::string LastSendFailureText() const;
    int MailTimeout() const { return FMailTimeout; }
    void SetMailTimeout(int Ms) { FMailTimeout = Ms > 0 ? Ms : 15000; }
    bool Quitting() const { return FQuitting; }

    // "Information sent." reaches this handler, on the sending thread (any thread may set it).
    void SetOnStatus(TStatusEvent E);
    TOnFillMailEvent OnFillAppStartMail;   // the usage report's title and first lines
    std::filesystem::path TempStoragePath; // where the look-up's temporary folder goes (empty: the system's)
    std::atomic<bool> AppQuitPending{false};
    // The settings in use; the program's NetServiceConfig() unless a test points elsewhere.
    const TNetServiceConfig* Config = nullptr;

private:
    friend class TBackgroundMailThread;
    const TNetServiceConfig& Cfg() const;
    bool ComposeAndSend(const std::string& Title, const std::string& Receiver,
                        const std::vector<std::string>& Msg, bool AppendFromIP, bool NoWait,
                        TEmailAccount Account, const std::filesystem::path& Attachment);
    void Log(const std::string& Line, bool Red = false) const;
    bool ImapPerform(const std::string& Path, const std::string& Command, std::string& Out,
                     std::string& Error);

    std::thread::id FMainThread;
    std::mutex FStatusLock;
    TStatusEvent FOnStatus;
    std::mutex FSendLock;
    std::unique_ptr<TCurlEasy> FSmtp; // kept between sends while KeepConnection
    std::atomic<bool> FAbortSend{false};
    std::mutex FImapLock;
    std::unique_ptr<TCurlEasy> FImap;
    std::string FImapHost, FImapUser, FImapPassword;
    std::mutex FIPLock;
    std::string FIP;
    std::atomic<bool> FKeepConnection{true};
    std::atomic<int> FMailTimeout{15000};
    std::atomic<int> FLastSendCode{0};
    std::atomic<bool> FQuitting{false};
    std::atomic<bool> FPreConnected{false};
    std::atomic<bool> FTerminate{false};
    std::atomic<bool> FThreadRunning{false};
    std::thread FThread;
};

// The process-wide manager; empty until start-up creates it.
extern TNetworkManager* NetworkManager;

} // namespace lw
