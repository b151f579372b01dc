#pragma once
// The mail, address look-up and file-exchange settings of "Online.ini" (sections [Mail], [Lookup]
// and [FTP]), read from the defaults folder's file and then the user configuration folder's, key by
// key. User names and passwords are taken from the user configuration folder's file only: nothing
// shipped with the program carries a credential.
//
//   [Mail]    Host, Port (587)                  SMTP with STARTTLS required
//             GeneralUser, GeneralPassword      the usage, error and system reports (and the in-app kinds)
//             InstallUser, InstallPassword      the install notice
//             SystemCheckUser, SystemCheckPassword
//             InAppReceiver, UsageReceiver      where the reports go
//             ImapHost, PublicImapHost, ImapPort (993), ImapPassword, PublicImapPassword
//   [Lookup]  IP1, IP2, IP3                     the external-address pages (http(s))
//   [FTP]     Host, Port (21), User, Password   the file exchange
#include <filesystem>
#include <string>
#include <vector>

namespace lw {

enum class TEmailAccount { eaGeneral, eaInApp1, eaInApp2, eaInApp3, eaInstall, eaSystemCheck };

struct TMailAccount {
    std::string User, Password;
};

struct TNetServiceConfig {
    // [Mail]
    std::string MailHost;
    int MailPort = 587;
    TMailAccount General, Install, SystemCheck;
    std::string InAppReceiver, UsageReceiver;
    std::string ImapHost, PublicImapHost;
    int ImapPort = 993;
    std::string ImapPassword, PublicImapPassword;
    // [Lookup]
    std::string LookupPage[3];
    // [FTP]
    std::string FtpHost;
    int FtpPort = 21;
    std::string FtpUser, FtpPassword;

    // The account a mail kind logs in with (the in-app kinds share the general one).
    const TMailAccount& Account(TEmailAccount Kind) const;
    // SMTP can send: a host and the general account's user name.
    bool MailConfigured() const { return !MailHost.empty() && !General.User.empty(); }

    // Clears, then reads Shipped (addresses and ports only) and User (everything), each overriding
    // the keys it has. Either may be missing.
    void Load(const std::filesystem::path& Shipped, const std::filesystem::path& User);
};

// The program's one set; LoadNetServiceConfig reads it from the defaults folder and the user
// configuration folder (GlobalPaths).
TNetServiceConfig& NetServiceConfig();
void LoadNetServiceConfig();

} // namespace lw
