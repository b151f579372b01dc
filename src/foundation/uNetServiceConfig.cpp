/*
 * Builds one set of settings from up to two INI files, the later overriding the earlier key by
 * key. This layering rests on ReadKey and ReadPort leaving a field alone when its key is absent.
 * The program-wide set is a single static object that LoadNetServiceConfig refills in place, so
 * references to it see the new values.
 */
#include "uNetServiceConfig.h"

#include <algorithm>
#include <cctype>

#include "uCommon.h"
#include "uIniFile.h"

namespace lw {

namespace {

std::string Trimmed(std::string v) {
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back())))
        v.pop_back();
    size_t i = 0;
    while (i < v.size() && std::isspace(static_cast<unsigned char>(v[i])))
        ++i;
    return v.substr(i);
}

// A key that exists replaces the field even when its text is empty, so the later file can blank
// out an earlier value.
void ReadKey(const TIniFile& ini, const char* section, const char* key, std::string& field) {
    if (ini.ValueExists(section, key)) field = Trimmed(ini.ReadString(section, key, ""));
}

void ReadPort(const TIniFile& ini, const char* section, const char* key, int& field) {
    if (!ini.ValueExists(section, key)) return;
    const int v = ini.ReadInteger(section, key, 0);
    // Only 1 to 65535 is taken; 0 or 70000 leaves the earlier value, such as the default 587 for
    // mail.
    if (v > 0 && v < 65536) field = v;
}

} // namespace

const TMailAccount& TNetServiceConfig::Account(TEmailAccount Kind) const {
    switch (Kind) {
    case TEmailAccount::eaInstall:
        return Install;
    case TEmailAccount::eaSystemCheck:
        return SystemCheck;
    // The general and in-app kinds land here, as would a kind added to the enum without a case of
    // its own.
    default:
        return General;
    }
}

void TNetServiceConfig::Load(const std::filesystem::path& Shipped, const std::filesystem::path& User) {
    *this = TNetServiceConfig();
    const auto readFile = [this](const std::filesystem::path& file, bool credentials) {
        // The error-code form keeps an inaccessible path from throwing; such a file is skipped
        // like a missing one.
        std::error_code ec;
        if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return;
        TIniFile ini(file);
        if (ini.LoadFailed()) return;
        ReadKey(ini, "Mail", "Host", MailHost);
        ReadPort(ini, "Mail", "Port", MailPort);
        ReadKey(ini, "Mail", "InAppReceiver", InAppReceiver);
        ReadKey(ini, "Mail", "UsageReceiver", UsageReceiver);
        ReadKey(ini, "Mail", "ImapHost", ImapHost);
        ReadKey(ini, "Mail", "PublicImapHost", PublicImapHost);
        ReadPort(ini, "Mail", "ImapPort", ImapPort);
        // Key IP1 fills LookupPage[0] and IP3 fills LookupPage[2].
        for (int i = 0; i < 3; ++i)
            ReadKey(ini, "Lookup", ("IP" + std::to_string(i + 1)).c_str(), LookupPage[i]);
        ReadKey(ini, "FTP", "Host", FtpHost);
        ReadPort(ini, "FTP", "Port", FtpPort);
        // Credential keys in the shipped file are not even read, whatever it contains.
        if (!credentials) return;
        ReadKey(ini, "Mail", "GeneralUser", General.User);
        ReadKey(ini, "Mail", "GeneralPassword", General.Password);
        ReadKey(ini, "Mail", "InstallUser", Install.User);
        ReadKey(ini, "Mail", "InstallPassword", Install.Password);
        ReadKey(ini, "Mail", "SystemCheckUser", SystemCheck.User);
        ReadKey(ini, "Mail", "SystemCheckPassword", SystemCheck.Password);
        ReadKey(ini, "Mail", "ImapPassword", ImapPassword);
        ReadKey(ini, "Mail", "PublicImapPassword", PublicImapPassword);
        ReadKey(ini, "FTP", "User", FtpUser);
        ReadKey(ini, "FTP", "Password", FtpPassword);
    };
    // The order matters: User must come second to override, and the account fallback below must
    // wait for it, because General gets its name and password only from that file.
    readFile(Shipped, false);
    readFile(User, true);
    // An account kind without a name of its own sends as the general one.
    for (TMailAccount* a : {&Install, &SystemCheck})
        if (a->User.empty()) *a = General;
}

TNetServiceConfig& NetServiceConfig() {
    static TNetServiceConfig c;
    return c;
}

void LoadNetServiceConfig() {
    const auto in = [](const std::string& folder) {
        // An empty folder gives an empty path, which Load skips; joining it would give a relative
        // "Online.ini" looked up in the current directory.
        return folder.empty() ? std::filesystem::path() : std::filesystem::path(folder) / "Online.ini";
    };
    NetServiceConfig().Load(in(GlobalPaths.DefaultPath), in(GlobalPaths.INIFileCustomPath));
}

} // namespace lw
