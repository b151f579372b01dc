/*
 * Checks logins and lists, uploads and downloads files over FTP, with a fresh libcurl handle for
 * each request. Each operation clears FError and FLastCode, builds the address with Url, then
 * calls Setup and after it CommonOptions, which replaces some of Setup's values and so must come
 * second. Operations that can be cancelled hand libcurl a TTransfer, through which the callbacks
 * reach the file, the cancel flag and the room left. A false result leaves its reason in FError,
 * and a non-zero FLastCode lets UserError find clearer words for a TLS failure.
 */
#include "uFtpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstdio>
#include <ctime>
#include <random>
#include <sstream>

#include "uCurlEasy.h"
#include "uUtilsFiles.h"

namespace lw {

namespace {

constexpr long kTimeoutSeconds = 15;

int MonthIndex(const std::string& m) {
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    std::string l = m;
    for (char& c : l)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < 12; ++i)
        if (l == names[i]) return i;
    return -1;
}

// Days since 1899-12-30 of a local date and time.
double DaysOf(int year, int month0, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month0;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    // timegm takes the fields as they stand, without a zone or daylight shift, so the time the
    // server listed is kept.
    const std::time_t s = timegm(&t);
    // 25569 is the number of days from 1899-12-30 to 1970-01-01: 1970-01-02 12:00 is 129600
    // seconds or 1.5 days, and gives 25570.5.
    return static_cast<double>(s) / 86400.0 + 25569.0;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The rest of the line after N whitespace-separated fields.
std::string RestAfterFields(const std::string& line, int n) {
    size_t i = 0;
    for (int f = 0; f < n; ++f) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
    }
    // Just one blank goes, so further blanks stay part of a Unix name; ParseDos strips its padding
    // itself. A line that ends within the fields gives an empty name, which both parsers refuse.
    if (i < line.size()) ++i; // the one separating blank
    return line.substr(std::min(i, line.size()));
}

bool ParseUnix(const std::string& line, TFtpEntry& e) {
    std::istringstream in(line);
    std::string perms, links, owner, group, size, month, day, timeOrYear;
    if (!(in >> perms >> links >> owner >> group >> size >> month >> day >> timeOrYear)) return false;
    // The column is a type letter and nine permission letters; it may be longer, since some
    // servers add a mark such as + for access lists.
    if (perms.size() < 10 || std::string("-dlcbps").find(perms[0]) == std::string::npos) return false;
    if (!AllDigits(size) || !AllDigits(day) || MonthIndex(month) < 0) return false;
    e.Name = RestAfterFields(line, 8);
    if (e.Name.empty()) return false;
    e.IsFile = perms[0] == '-';
    // Too many digits make stoll throw, which ParseFtpListLine turns into a refused line.
    e.Size = std::stoll(size);
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    int year = t.tm_year + 1900, hour = 0, minute = 0;
    if (timeOrYear.find(':') != std::string::npos) {
        if (std::sscanf(timeOrYear.c_str(), "%d:%d", &hour, &minute) != 2) return false;
    } else if (AllDigits(timeOrYear)) {
        year = std::stoi(timeOrYear);
    } else {
        return false;
    }
    e.ModifiedDate = DaysOf(year, MonthIndex(month), std::stoi(day), hour, minute);
    return true;
}

// "12-15-26  09:40AM       1234 name" or "... <DIR> name".
bool ParseDos(const std::string& line, TFtpEntry& e) {
    std::istringstream in(line);
    std::string date, time, sizeOrDir;
    if (!(in >> date >> time >> sizeOrDir)) return false;
    int mo = 0, d = 0, y = 0, h = 0, mi = 0;
    char ap[3] = {};
    if (std::sscanf(date.c_str(), "%d-%d-%d", &mo, &d, &y) != 3) return false;
    // Two matches are enough: a 24-hour listing has no AM or PM, ap then stays empty and the hour
    // is kept.
    if (std::sscanf(time.c_str(), "%d:%d%2s", &h, &mi, ap) < 2) return false;
    if (sizeOrDir != "<DIR>" && !AllDigits(sizeOrDir)) return false;
    e.Name = RestAfterFields(line, 3);
    // The size column is padded: the name starts at the first character after it.
    e.Name.erase(0, e.Name.find_first_not_of(' '));
    if (e.Name.empty()) return false;
    e.IsFile = sizeOrDir != "<DIR>";
    e.Size = e.IsFile ? std::stoll(sizeOrDir) : 0;
    // Two-digit years split at 70: 26 is 2026 and 85 is 1985, while a four-digit year passes
    // unchanged.
    if (y < 100) y += y < 70 ? 2000 : 1900;
    // From the 12-hour to the 24-hour clock: 09:40PM becomes 21:40 and 12:15AM becomes 0:15, while
    // 12:15PM stays.
    if ((ap[0] == 'P' || ap[0] == 'p') && h < 12) h += 12;
    if ((ap[0] == 'A' || ap[0] == 'a') && h == 12) h = 0;
    e.ModifiedDate = DaysOf(y, mo - 1, d, h, mi);
    return true;
}

// Returning the full byte count tells libcurl to go on; a smaller one would end the transfer.
size_t AppendToString(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// What the callbacks of one transfer share. libcurl holds a plain pointer to it, so it must
// outlive the perform call; the operation that opened F also closes it.
struct TTransfer {
    std::FILE* F = nullptr;
    int64_t Written = 0;
    int64_t Room = -1; // free bytes at the start; -1 unknown
    bool NoRoom = false;
    const std::atomic<bool>* Cancel = nullptr;
    const TFtpClient::TProgress* Progress = nullptr;
    bool Upload = false;
};

size_t WriteToFile(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    const int64_t bytes = static_cast<int64_t>(size * n);
    // With Room 1000 and 900 written, a block of 200 would reach 1100, so it is refused before any
    // of it is written; returning 0 makes libcurl stop with a write error.
    if (t->Room >= 0 && t->Written + bytes > t->Room) {
        t->NoRoom = true;
        return 0;
    }
    const size_t w = std::fwrite(data, 1, size * n, t->F);
    // Room was measured at the start and other programs may have filled the disk since, so a short
    // write is also reported as lack of space.
    if (w != size * n) t->NoRoom = true;
    t->Written += static_cast<int64_t>(w);
    return w;
}

// At the end of the file fread gives 0, which tells libcurl that the upload data is complete.
size_t ReadFromFile(char* buffer, size_t size, size_t n, void* user) {
    return std::fread(buffer, 1, size * n, static_cast<TTransfer*>(user)->F);
}

int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    const auto* t = static_cast<TTransfer*>(user);
    // A non-zero result makes libcurl abort, so a cancelled transfer comes back as a failed one.
    // The flag is atomic, so another thread may set it meanwhile.
    if (t->Cancel && t->Cancel->load()) return 1;
    // The pointer is null for a listing, and the function it points to may be empty; both are
    // tested before the call.
    if (t->Progress && *t->Progress) {
        if (t->Upload)
            (*t->Progress)(ulNow, ulTotal);
        else
            (*t->Progress)(dlNow, dlTotal);
    }
    return 0;
}

std::string PercentEncoded(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // The slash stays, so that a path keeps its levels. The unsigned type keeps bytes from
        // 0x80 up positive for isalnum and the two hex digits: a blank becomes %20 and a UTF-8 é
        // becomes %C3%A9.
        if (std::isalnum(c) || std::string("-._~/").find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", c);
            out += b;
        }
    }
    return out;
}

} // namespace

bool ParseFtpListLine(const std::string& Line, TFtpEntry& Entry) {
    std::string line = Line;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // Parsed into a copy, since a parser may fail half-way; Entry changes only when the whole line
    // was understood.
    TFtpEntry e;
    try {
        if (!ParseUnix(line, e) && !ParseDos(line, e)) return false;
    } catch (...) {
        return false; // numbers out of range
    }
    Entry = e;
    return true;
}

// Download joins a remote name to a local folder, so a separator or a parent step could lead out
// of that folder. Two dots are refused anywhere, which also turns away "a..b".
bool IsPlainRemoteName(const std::string& Name) {
    if (Name.empty() || Name == "." || Name == "..") return false;
    if (Name.find("..") != std::string::npos) return false;
    for (unsigned char c : Name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

bool IsLoopbackHost(const std::string& Host) {
    if (Host == "localhost" || Host == "::1" || Host == "[::1]") return true;
    in_addr a{};
    if (inet_pton(AF_INET, Host.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
    return false;
}

TFtpClient::TFtpClient(std::string Host, int Port, std::string User, std::string Password)
    : FHost(std::move(Host)), FUser(std::move(User)), FPassword(std::move(Password)), FPort(Port) {}

std::string TFtpClient::Url(const std::string& Folder, const std::string& Name) const {
    std::string f = Folder;
    // "~/x" is the login folder's "x": libcurl's relative path.
    if (f.rfind("~/", 0) == 0)
        f = f.substr(2);
    else if (f == "~")
        f.clear();
    else if (!f.empty() && f[0] == '/')
        f = "%2F" + f.substr(1);
    // The closing slash makes libcurl take the path as a folder, which CheckLogin and List rely on
    // when they pass an empty Name.
    if (!f.empty() && f.back() != '/') f += '/';
    const std::string host = FHost.find(':') != std::string::npos ? "[" + FHost + "]" : FHost;
    // A leading %2F means the server's root instead of the login folder. It is set apart so that
    // its % is not encoded again: "/pub/art" with "a b.qaw" gives %2Fpub/art/a%20b.qaw.
    return "ftp://" + host + ":" + std::to_string(FPort) + "/" +
           (f.rfind("%2F", 0) == 0 ? "%2F" + PercentEncoded(f.substr(3)) : PercentEncoded(f)) +
           PercentEncoded(Name);
}

namespace {

void CommonOptions(TCurlEasy& c, const std::string& host, const std::string& user, const std::string& pw) {
    curl_easy_setopt(c.H, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c.H, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c.H, CURLOPT_PASSWORD, pw.c_str());
    // For a remote host both the control and the data connection must be encrypted or the transfer
    // fails; on loopback TRY goes on without TLS when the server has none.
    curl_easy_setopt(c.H, CURLOPT_USE_SSL,
                     static_cast<long>(IsLoopbackHost(host) ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(c.H, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl_easy_setopt(c.H, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c.H, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    // Gives up when less than one byte a second arrives for 15 seconds, so this limit does not cut
    // a long transfer that keeps moving.
    curl_easy_setopt(c.H, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.H, CURLOPT_LOW_SPEED_TIME, kTimeoutSeconds);
    curl_easy_setopt(c.H, CURLOPT_FTP_RESPONSE_TIMEOUT, kTimeoutSeconds);
}

} // namespace

bool TFtpClient::CheckLogin(const std::string& Folder) {
    FError.clear();
    FLastCode = 0;
    TCurlEasy c;
    if (!c.H) return FError = "cannot start an FTP client", false;
    c.Setup(Url(Folder, ""), "ftp");
    CommonOptions(c, FHost, FUser, FPassword);
    // No listing is fetched: logging in and changing to the folder is the whole test.
    curl_easy_setopt(c.H, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(c.H);
    if (rc != CURLE_OK) FError = c.Message(rc), FLastCode = int(rc);
    return rc == CURLE_OK;
}

bool TFtpClient::List(const std::string& Folder, const std::string& Masks, std::vector<TFtpEntry>& Files,
                      std::function<void(const std::string& Line)> Skipped) {
    FError.clear();
    FLastCode = 0;
    Files.clear();
    TCurlEasy c;
    if (!c.H) return FError = "cannot start an FTP client", false;
    std::string listing;
    c.Setup(Url(Folder, ""), "ftp");
    CommonOptions(c, FHost, FUser, FPassword);
    curl_easy_setopt(c.H, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(c.H, CURLOPT_WRITEDATA, &listing);
    TTransfer t;
    t.Cancel = &Cancel;
    curl_easy_setopt(c.H, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c.H, CURLOPT_XFERINFODATA, &t);
    // libcurl calls the progress function only with this off; without it Cancel would go
    // unnoticed. None of the operations here resets Cancel.
    curl_easy_setopt(c.H, CURLOPT_NOPROGRESS, 0L);
    const CURLcode rc = curl_easy_perform(c.H);
    if (rc != CURLE_OK) {
        FError = c.Message(rc);
        FLastCode = int(rc);
        return false;
    }
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        TFtpEntry e;
        // Folders, links and lines that are no entry, such as a "total" line, drop out silently;
        // only a file with a refused name is told to Skipped.
        if (!ParseFtpListLine(line, e) || !e.IsFile) continue;
        if (!IsPlainRemoteName(e.Name)) {
            if (Skipped) Skipped(e.Name);
            continue;
        }
        if (MatchesMaskList(e.Name, Masks)) Files.push_back(e);
    }
    return true;
}

bool TFtpClient::Upload(const std::filesystem::path& Local, const std::string& Folder, int64_t& RemoteSize,
                        const TProgress& Progress) {
    FError.clear();
    FLastCode = 0;
    RemoteSize = 0;
    const std::string name = Local.filename().string();
    std::error_code ec;
    // Taken before connecting: it is announced to libcurl as the upload's length, and an error
    // here counts as a file that cannot be opened.
    const auto size = std::filesystem::file_size(Local, ec);
    TTransfer t;
    t.F = ec ? nullptr : std::fopen(Local.c_str(), "rb");
    if (!t.F) return FError = "Cannot open " + Local.string(), false;
    t.Cancel = &Cancel;
    t.Progress = &Progress;
    t.Upload = true;
    CURLcode rc;
    {
        // The inner block ends the handle before the file it reads from is closed.
        TCurlEasy c;
        if (!c.H) {
            std::fclose(t.F);
            return FError = "cannot start an FTP client", false;
        }
        c.Setup(Url(Folder, name), "ftp");
        CommonOptions(c, FHost, FUser, FPassword);
        curl_easy_setopt(c.H, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c.H, CURLOPT_READFUNCTION, ReadFromFile);
        curl_easy_setopt(c.H, CURLOPT_READDATA, &t);
        curl_easy_setopt(c.H, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        curl_easy_setopt(c.H, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(c.H, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c.H, CURLOPT_NOPROGRESS, 0L);
        rc = curl_easy_perform(c.H);
        if (rc != CURLE_OK) FError = c.Message(rc), FLastCode = int(rc);
    }
    std::fclose(t.F);
    if (rc != CURLE_OK) return false;
    // The size the server now has.
    TCurlEasy s;
    // The upload has succeeded by now, so a size that cannot be asked for still returns true;
    // RemoteSize 0 means unknown or empty.
    if (!s.H) return true;
    s.Setup(Url(Folder, name), "ftp");
    CommonOptions(s, FHost, FUser, FPassword);
    curl_easy_setopt(s.H, CURLOPT_NOBODY, 1L);
    if (curl_easy_perform(s.H) == CURLE_OK) {
        curl_off_t len = -1;
        curl_easy_getinfo(s.H, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
        RemoteSize = len > 0 ? static_cast<int64_t>(len) : 0;
    }
    return true;
}

bool TFtpClient::Download(const std::string& Folder, const std::string& Name,
                          const std::filesystem::path& LocalFolder, int64_t ExpectedSize,
                          const TProgress& Progress) {
    namespace fs = std::filesystem;
    FError.clear();
    FLastCode = 0;
    if (!IsPlainRemoteName(Name)) return FError = "Not a plain file name: " + Name, false;
    std::error_code ec;
    int64_t room = -1;
    if (FreeSpaceOf) {
        room = FreeSpaceOf(LocalFolder);
    } else {
        const fs::space_info si = fs::space(LocalFolder, ec);
        if (!ec) room = static_cast<int64_t>(si.available);
    }
    // Saves a transfer that cannot fit. ExpectedSize is only the caller's figure, so WriteToFile
    // checks the real bytes again; with room at -1 both checks are skipped.
    if (room >= 0 && ExpectedSize > room) return FError = "Not enough free space for " + Name, false;
    const fs::path target = LocalFolder / Name;
    std::random_device rd;
    // The data goes to a temporary name, so a broken transfer never leaves a partial file under
    // the final one; the same folder keeps the rename within one file system.
    const fs::path part = LocalFolder / (Name + ".part" + std::to_string(rd() % 1000000));
    TTransfer t;
    t.F = std::fopen(part.c_str(), "wb");
    if (!t.F) return FError = "Cannot write " + part.string(), false;
    t.Room = room;
    t.Cancel = &Cancel;
    t.Progress = &Progress;
    CURLcode rc;
    {
        TCurlEasy c;
        if (!c.H) {
            std::fclose(t.F);
            fs::remove(part, ec);
            return FError = "cannot start an FTP client", false;
        }
        c.Setup(Url(Folder, Name), "ftp");
        CommonOptions(c, FHost, FUser, FPassword);
        curl_easy_setopt(c.H, CURLOPT_WRITEFUNCTION, WriteToFile);
        curl_easy_setopt(c.H, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(c.H, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(c.H, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c.H, CURLOPT_NOPROGRESS, 0L);
        rc = curl_easy_perform(c.H);
        if (rc != CURLE_OK) {
            // The flag goes first, because libcurl itself would only report a failed write.
            FError = t.NoRoom ? "Not enough free space for " + Name : c.Message(rc);
            FLastCode = t.NoRoom ? 0 : int(rc);
        }
    }
    // fclose writes out the last buffered bytes, so a disk can turn out full even after a transfer
    // that succeeded.
    const bool closed = std::fclose(t.F) == 0;
    if (rc == CURLE_OK && !closed) FError = "Cannot write " + part.string();
    if (rc != CURLE_OK || !closed) {
        fs::remove(part, ec);
        return false;
    }
    // Replaces a file that already has this name, in one step.
    fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part, ec);
        FError = "Cannot write " + target.string();
        return false;
    }
    return true;
}

std::string TFtpClient::UserError() const {
    // Local failures leave the code at 0, which has no TLS text, so FError is shown for them.
    const std::string tls = TlsFailureText(CURLcode(FLastCode), false);
    return tls.empty() ? FError : tls;
}

} // namespace lw
