/*
 * Reads the program's web addresses and a few network settings from up to two "Online.ini" files
 * into one process-wide object. LoadOnlineConfig builds the file list, Load merges the files key
 * by key, and IsWebAddress decides which addresses are kept. Refused files and values are recorded
 * as notes in the object and don't stop the load. The extra CA file is handed on to the network
 * code last, once the merge is done.
 */
#include "uOnlineConfig.h"

#include <algorithm>
#include <cctype>

#include "uCommon.h"
#include "uConsole.h"
#include "uIniFile.h"
#include "uNetQueries.h"

namespace lw {

namespace {

void Note(TOnlineConfig& c, const std::string& line) {
    c.Notes.push_back(line);
    if (Console) Console->DisplayThreadSafe(line);
}

} // namespace

bool IsWebAddress(const std::string& Address) {
    std::string lower = Address.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    const size_t rest = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    if (rest == 0 || Address.size() <= rest) return false;
    // No spaces or control characters anywhere: one address, nothing a shell or browser could split.
    return std::none_of(Address.begin(), Address.end(),
                        [](unsigned char ch) { return ch <= ' ' || ch == 0x7f; });
}

// Later files win, but only for the keys they contain; a key absent from a file keeps the value
// from an earlier one.
void TOnlineConfig::Load(const std::vector<std::filesystem::path>& Files) {
    Clear();
    struct TKey {
        const char* Section;
        const char* Name;
        std::string TOnlineConfig::*Field;
    };
    static const TKey keys[] = {
        {"Feeds", "Blog", &TOnlineConfig::BlogFeed},
        {"Feeds", "Forum", &TOnlineConfig::ForumFeed},
        {"Web", "Samples", &TOnlineConfig::Samples},
        {"Web", "Videos", &TOnlineConfig::Videos},
        {"Web", "VideosChina", &TOnlineConfig::VideosChina},
        {"Web", "FanPage", &TOnlineConfig::FanPage},
        {"Web", "FanPageChina", &TOnlineConfig::FanPageChina},
        {"Web", "Feedback", &TOnlineConfig::Feedback},
        {"Web", "Blog", &TOnlineConfig::Blog},
        {"Web", "Forum", &TOnlineConfig::Forum},
        {"Web", "ReachabilityTest", &TOnlineConfig::ReachabilityTest},
        {"Web", "UpdateLog", &TOnlineConfig::UpdateLog},
        {"Web", "Support", &TOnlineConfig::Support},
        {"Update", "Server1", &TOnlineConfig::UpdateServer1},
        {"Update", "Server2", &TOnlineConfig::UpdateServer2},
        {"Help", "DocHost", &TOnlineConfig::DocHost},
    };
    for (const std::filesystem::path& file : Files) {
        std::error_code ec;
        // A missing file is normal and skipped without a note; one that exists but can't be read,
        // or is a directory, gets one.
        if (!std::filesystem::exists(file, ec)) continue;
        TIniFile ini(file);
        if (ini.LoadFailed() || !std::filesystem::is_regular_file(file, ec)) {
            Note(*this, "Online settings not read: " + file.string());
            continue;
        }
        for (const TKey& k : keys) {
            if (!ini.ValueExists(k.Section, k.Name)) continue;
            std::string v = ini.ReadString(k.Section, k.Name, "");
            while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back())))
                v.pop_back();
            while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front())))
                v.erase(v.begin());
            if (!v.empty() && !IsWebAddress(v)) {
                Note(*this, std::string("Online settings: [") + k.Section + "] " + k.Name +
                                " is not an http(s) address; ignored");
                v.clear();
            }
            // Also stores an empty value, so a later file can switch off an earlier address with
            // "Blog="; a refused address has the same effect.
            this->*k.Field = v;
        }
        // These three are not web addresses, so they bypass the trimming and the check above.
        if (ini.ValueExists("Update", "LocalFolder"))
            UpdateLocalFolder = ini.ReadString("Update", "LocalFolder", "");
        if (ini.ValueExists("TLS", "CAFile")) CAFile = ini.ReadString("TLS", "CAFile", "");
        if (ini.ValueExists("Network", "AssumeOnline"))
            AssumeOnline = ini.ReadBool("Network", "AssumeOnline", false);
    }
}

TOnlineConfig& OnlineConfig() {
    static TOnlineConfig c;
    return c;
}

// The custom folder's file comes second so that it overrides the default one.
void LoadOnlineConfig() {
    std::vector<std::filesystem::path> files;
    if (!GlobalPaths.DefaultPath.empty())
        files.push_back(std::filesystem::path(GlobalPaths.DefaultPath) / "Online.ini");
    if (!GlobalPaths.INIFileCustomPath.empty())
        files.push_back(std::filesystem::path(GlobalPaths.INIFileCustomPath) / "Online.ini");
    OnlineConfig().Load(files);
    NetExtraCAFile() = OnlineConfig().CAFile;
}

} // namespace lw
