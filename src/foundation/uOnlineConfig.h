#pragma once
// The program's online addresses and options: "Online.ini" of the defaults folder (shipped with every
// address empty) overlaid by "Online.ini" of the user configuration folder, key by key.
//
//   [Feeds]   Blog, Forum                       the RSS feeds of the start page
//   [Web]     Samples, Videos, VideosChina, FanPage, FanPageChina, Feedback, Blog, Forum
//                                               the start page's buttons and labels
//             ReachabilityTest                  the site the first run tries (region choice)
//             UpdateLog, Support                the update log page, the support page (help window)
//   [Update]  Server1, Server2                  the update sources: https folder addresses holding
//                                               "updateinfo64.ini" (plain http only on loopback)
//             LocalFolder                       a folder (local or mounted share) used instead of both
//   [Help]    DocHost                           the user guides' host (address; "/doc/<file>" below it)
//   [TLS]     CAFile                            an extra certificate authority (PEM) trusted beside
//                                               the system's; verification is never switched off
//   [Network] AssumeOnline                      TRUE: the connectivity test always says online
//
// An empty address hides what it serves. An address that is not http:// or https:// is ignored with
// a console line; a file that exists but cannot be read contributes nothing (console line).
#include <filesystem>
#include <string>
#include <vector>

namespace lw {

struct TOnlineConfig {
    std::string BlogFeed, ForumFeed;
    std::string Samples, Videos, VideosChina, FanPage, FanPageChina, Feedback, Blog, Forum;
    std::string ReachabilityTest;
    std::string UpdateLog, Support;
    std::string UpdateServer1, UpdateServer2, UpdateLocalFolder;
    std::string DocHost;
    std::string CAFile;
    bool AssumeOnline = false;

    // Every value back to empty / off.
    void Clear() { *this = TOnlineConfig(); }
    // Clears, then reads the files in order, each overriding the keys it has. The lines that tell
    // what was ignored go to Notes (and to the console).
    void Load(const std::vector<std::filesystem::path>& Files);
    std::vector<std::string> Notes;
};

// The program's one set; LoadOnlineConfig reads it from the defaults folder and the user
// configuration folder (GlobalPaths) and gives the network queries its CA file.
TOnlineConfig& OnlineConfig();
void LoadOnlineConfig();

// True for an address of the form http://host... or https://host... (any case of the scheme).
bool IsWebAddress(const std::string& Address);

} // namespace lw
