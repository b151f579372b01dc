/*
 * Composes and sends mail over SMTP, reads a mailbox over IMAP and finds the machine's external
 * address, all through libcurl. Direct sends and the background usage report started by PreConnect
 * meet in ComposeAndSend, where FSendLock lets one send run at a time on a shared client that may
 * stay connected. Mailbox calls hold FImapLock and go through ImapPerform, which needs
 * SetIMAPClient to have set host and user. FAbortSend and FTerminate are set from outside a
 * running transfer and polled by its progress callback. The background thread must be joined
 * before the manager goes away.
 */
#include "uNetworkManager.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "uConsole.h"
#include "uCurlEasy.h"
#include "uNetActivity.h"
#include "uNetQueries.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"

namespace lw {

TNetworkManager* NetworkManager = nullptr;

// The text that stands right before the address on each look-up page, in the order of LookupPage:
// the first entry belongs to key IP1.
const char* const TNetworkManager::LookupMarkers[3] = {"IP Address: ", "IP\xEF\xBC\x9A", "\"fz24\">"};

namespace {

std::string Base64(const std::string& data) {
    // Each started group of 3 bytes becomes 4 characters, plus one for the terminating NUL that
    // EVP_EncodeBlock writes. Four bytes need 4 * 2 + 1 = 9; the call returns 8 and the resize
    // drops the NUL.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// Base64 in lines of 76 characters, CR LF after each.
std::string Base64Lines(const std::string& data) {
    const std::string b = Base64(data);
    std::string out;
    // 100 characters give one line of 76 and one of 24; empty data gives no line at all.
    for (size_t i = 0; i < b.size(); i += 76)
        out += b.substr(i, 76) + "\r\n";
    return out;
}

std::string RandomToken() {
    std::random_device rd;
    // Four numbers of 8 hex digits make 32 characters, plus the NUL.
    char buf[33];
    std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x", rd(), rd(), rd(), rd());
    return buf;
}

std::string MailDate() {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    // UTC, to match the fixed "+0000" below. The day and month names come from the tables because
    // mail dates need English names whatever the locale.
    gmtime_r(&now, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[t.tm_wday], t.tm_mday,
                  months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

// A header value with nothing that could start a new header line.
std::string HeaderSafe(std::string v) {
    // A value such as "a\r\nBcc: b" stays on one header line, with two spaces where the line break
    // was.
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    return v;
}

// The file name of a Content-Disposition: plain when printable ASCII without quotes, RFC 2231
// otherwise.
std::string DispositionFileName(const std::string& name) {
    bool plain = !name.empty();
    for (unsigned char c : name)
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') plain = false;
    if (plain) return "filename=\"" + name + "\"";
    std::string enc = "filename*=UTF-8''";
    // Works byte by byte on the UTF-8 text: "é.log" becomes filename*=UTF-8''%C3%A9.log. The
    // buffer holds the percent sign, two digits and the NUL.
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            enc += static_cast<char>(c);
        } else {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", c);
            enc += b;
        }
    }
    return enc;
}

// The upload's read position. Text is borrowed, so the message must outlive the transfer.
struct TReadSource {
    const std::string* Text = nullptr;
    size_t Pos = 0;
};

// Hands out the text in pieces as large as libcurl's buffer allows: 10 bytes through a buffer of 4
// go as 4, 4, 2 and then 0, which tells libcurl that the message is complete.
size_t ReadFromString(char* buffer, size_t size, size_t n, void* user) {
    auto* src = static_cast<TReadSource*>(user);
    const size_t left = src->Text->size() - src->Pos;
    const size_t take = std::min(left, size * n);
    std::copy_n(src->Text->data() + src->Pos, take, buffer);
    src->Pos += take;
    return take;
}

size_t AppendToString(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// Two independent reasons to stop a transfer; a null pointer means that flag is not watched.
struct TAbortFlags {
    const std::atomic<bool>* A = nullptr;
    const std::atomic<bool>* B = nullptr;
};

int AbortProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* f = static_cast<TAbortFlags*>(user);
    return (f->A && f->A->load()) || (f->B && f->B->load()) ? 1 : 0;
}

// A file that cannot be opened gives empty text, the same as an empty file.
std::string ReadFileText(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return s.substr(i);
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 can be in a plain char.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A raw message into subject, body and (for multipart bodies) its parts. Enough for reading back
// what a mailbox holds; base64 parts are decoded.
std::string DecodeBase64(const std::string& in) {
    std::string clean;
    // Mail wraps base64 into lines, and EVP_DecodeBlock does not accept line breaks inside the
    // data, so white space goes first.
    for (char c : in)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    if (clean.empty()) return {};
    std::string out(clean.size() / 4 * 3 + 3, '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    // Text that is not valid base64 is returned as it came rather than lost.
    if (n < 0) return in;
    size_t len = static_cast<size_t>(n);
    // EVP_DecodeBlock counts padding as decoded zero bytes: "TQ==" reports 3, and the two '='
    // bring the length down to 1, the letter "M".
    if (clean.size() >= 1 && clean.back() == '=') --len;
    if (clean.size() >= 2 && clean[clean.size() - 2] == '=') --len;
    out.resize(len);
    return out;
}

struct TParsedEntity {
    std::string Headers, Body;
    // Finds the first header of that name, ignoring case, and joins its folded lines with single
    // spaces: "Subject: a" followed by an indented "b" gives "a b". A missing header gives an
    // empty string.
    std::string Header(const std::string& name) const {
        std::istringstream in(Headers);
        std::string line, value;
        bool on = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (on && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
                value += " " + Trim(line);
                continue;
            }
            // The first line that is not a continuation ends the value, so a later header of the
            // same name is ignored.
            if (on) break;
            const size_t colon = line.find(':');
            if (colon != std::string::npos && Lower(line.substr(0, colon)) == Lower(name)) {
                value = Trim(line.substr(colon + 1));
                on = true;
            }
        }
        return value;
    }
};

TParsedEntity SplitEntity(const std::string& raw) {
    size_t sep = raw.find("\r\n\r\n");
    size_t skip = 4;
    // Falls back to bare LF line ends. Without a blank line the whole text is taken as headers and
    // the body is empty.
    if (sep == std::string::npos) {
        sep = raw.find("\n\n");
        skip = 2;
    }
    if (sep == std::string::npos) return {raw, ""};
    return {raw.substr(0, sep), raw.substr(sep + skip)};
}

std::string DecodedBody(const TParsedEntity& e) {
    // Only base64 is decoded; a body in another transfer encoding is returned as it arrived.
    if (Lower(e.Header("Content-Transfer-Encoding")) == "base64") return DecodeBase64(e.Body);
    return e.Body;
}

std::string DecodeSubject(const std::string& v) {
    // =?UTF-8?B?...?= words, separated by folding white space.
    std::string out;
    size_t pos = 0;
    bool any = false;
    while (true) {
        // In "=?UTF-8?B?TQ==?=" a is the opening "=?", q1 the mark after the character set, q2 the
        // one after the encoding letter and end the closing "?=", so "TQ==" is decoded to "M". The
        // character set is not consulted; the decoded bytes are used as they are.
        const size_t a = v.find("=?", pos);
        if (a == std::string::npos) break;
        const size_t q1 = v.find('?', a + 2), q2 = q1 == std::string::npos ? q1 : v.find('?', q1 + 1);
        const size_t end = q2 == std::string::npos ? q2 : v.find("?=", q2 + 1);
        // An incomplete word or an encoding other than B ends the loop. If nothing was decoded by
        // then, the value is returned unchanged.
        if (end == std::string::npos || Lower(v.substr(q1 + 1, q2 - q1 - 1)) != "b") break;
        // Plain text is kept only before the first encoded word; between two encoded words it is
        // taken to be folding space and dropped.
        if (!any) out += v.substr(pos, a - pos);
        out += DecodeBase64(v.substr(q2 + 1, end - q2 - 1));
        pos = end + 2;
        any = true;
    }
    return any ? out : v;
}

} // namespace

// Splits one level only: a multipart nested inside a part stays as that part's text. Parts stays
// empty for a message that is not multipart, and ReadMessage relies on this to choose between Body
// and Parts.
TMailMessage ParseMailText(const std::string& raw) {
    TMailMessage m;
    const TParsedEntity top = SplitEntity(raw);
    m.Subject = DecodeSubject(top.Header("Subject"));
    const std::string type = top.Header("Content-Type");
    const size_t b = Lower(type).find("boundary=");
    if (Lower(type).rfind("multipart/", 0) != 0 || b == std::string::npos) {
        m.Body = DecodedBody(top);
        return m;
    }
    // The position was found in the lower-cased copy but is used on the original, because
    // boundaries are case-sensitive; lower-casing byte by byte does not move positions. Nine is
    // the length of "boundary=".
    std::string boundary = type.substr(b + 9);
    if (!boundary.empty() && boundary[0] == '"') boundary = boundary.substr(1, boundary.find('"', 1) - 1);
    boundary = boundary.substr(0, boundary.find(';'));
    const std::string delim = "--" + boundary;
    size_t pos = top.Body.find(delim);
    while (pos != std::string::npos) {
        pos += delim.size();
        // A delimiter followed by "--" closes the message; text after it is ignored.
        if (top.Body.compare(pos, 2, "--") == 0) break;
        const size_t next = top.Body.find(delim, pos);
        // A part counts only when another delimiter follows it.
        if (next == std::string::npos) break;
        std::string part = top.Body.substr(pos, next - pos);
        // Removes the line end that finishes the delimiter line, so that the part starts with its
        // headers.
        if (part.rfind("\r\n", 0) == 0) part.erase(0, 2);
        // The line end before a delimiter belongs to the delimiter.
        if (part.size() >= 2 && part.compare(part.size() - 2, 2, "\r\n") == 0) part.resize(part.size() - 2);
        const TParsedEntity e = SplitEntity(part);
        m.Parts.push_back({e.Header("Content-Type"), DecodedBody(e)});
        pos = next;
    }
    return m;
}

// Decodes each character and checks the result. The lead byte gives the number n of following
// bytes and the first bits; E2 82 AC has n = 2 and builds 0x2, 0x82, 0x20AC. EncodeMailSubject
// needs this check before it cuts text at character borders.
bool IsValidUTF8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= n; ++k) {
            // The text ends in the middle of a character.
            if (i + k >= s.size()) return false;
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point that really needs n following bytes. This rejects overlong
        // forms, such as C0 80, which yields 0 where at least 0x80 is required; surrogates and
        // values above 0x10FFFF are refused as well.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

std::string EncodeMailSubject(const std::string& Subject) {
    // An empty result for a non-empty subject is how ComposeMailText learns that the text was not
    // UTF-8.
    if (!IsValidUTF8(Subject)) return {};
    if (Subject.empty()) return {};
    // Words of at most 45 bytes, never splitting a character: each encoded word stays under 75.
    std::string out;
    size_t i = 0;
    while (i < Subject.size()) {
        // 45 bytes become 60 base64 characters, and with the 12 of "=?UTF-8?B?" and "?=" a word is
        // 72 long.
        size_t end = std::min(Subject.size(), i + 45);
        // Steps back while the cut would fall on a continuation byte. Valid UTF-8 has at most
        // three in a row, so end stays above i and the loop always moves on.
        while (end < Subject.size() && (static_cast<unsigned char>(Subject[end]) & 0xC0) == 0x80)
            --end;
        // A line break followed by a space continues the header; DecodeSubject drops this gap
        // again.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(Subject.substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

std::string ComposeMailText(const std::string& Subject, const std::string& FromUser, const std::string& To,
                            const std::vector<std::string>& Lines, const std::filesystem::path& Attachment) {
    std::string subject = EncodeMailSubject(Subject);
    // The mail still goes out when the title cannot be encoded, with this text in its place.
    if (subject.empty() && !Subject.empty()) subject = "Error converting title string";
    std::string body;
    for (const std::string& l : Lines)
        body += l + "\r\n";
    std::string m;
    m += "Date: " + MailDate() + "\r\n";
    m += "From: InApp <" + HeaderSafe(FromUser) + ">\r\n";
    m += "To: <" + HeaderSafe(To) + ">\r\n";
    m += "Subject: " + subject + "\r\n";
    m += "Message-ID: <" + RandomToken() + "@lumiwash.invalid>\r\n";
    m += "MIME-Version: 1.0\r\n";
    std::error_code ec;
    // A path that is not a regular file is left out and the mail is sent as plain text.
    const bool attach = !Attachment.empty() && std::filesystem::is_regular_file(Attachment, ec);
    // Starts with its own content headers, so it serves twice: appended directly to the common
    // headers it completes a simple mail, and after a delimiter it forms the first part of a
    // multipart one. Base64 keeps long or non-ASCII lines within the limits of mail transport.
    const std::string textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                 "Content-Transfer-Encoding: base64\r\n\r\n" +
                                 Base64Lines(body);
    if (!attach) return m + textPart;
    // The underscore does not occur in base64, so the encoded contents cannot contain the
    // boundary.
    const std::string boundary = "=_lw_" + RandomToken();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n" + textPart;
    m += "--" + boundary + "\r\n";
    m += "Content-Type: application/octet-stream\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; " + DispositionFileName(Attachment.filename().string()) +
         "\r\n\r\n";
    m += Base64Lines(ReadFileText(Attachment));
    // Base64Lines ends each line with CR LF, so this closing delimiter starts on a line of its
    // own, as MIME requires.
    m += "--" + boundary + "--\r\n";
    return m;
}

std::string ExtractLookupAddress(const std::string& Page, const std::string& Marker) {
    const size_t at = Page.find(Marker);
    if (at == std::string::npos) return "error.";
    const std::string after = Page.substr(at + Marker.size(), 16);
    std::string ip;
    for (char c : after)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') ip += c;
    // Dots alone are no address. The word "error" in the result is what GetIP looks for when it
    // decides whether to try the next page.
    if (ip.find_first_of("0123456789") == std::string::npos) return "error.";
    return ip;
}

// Builds "LW-", 12 hex digits, host and login, separated by bars. The digits come from a hash of
// the machine id, so the id itself does not appear. A part that cannot be read is left empty, or
// hashed as empty text in the case of the id.
std::string MachineIdentificationText(const std::filesystem::path& MachineIdFile) {
    const std::string id = Trim(ReadFileText(MachineIdFile));
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(id.data()), id.size(), digest);
    char hex[13];
    // Six bytes give 12 digits plus the NUL. Each call writes two digits and a NUL, which the next
    // call overwrites.
    for (int i = 0; i < 6; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    char host[256] = {};
    // The last byte stays zero because gethostname need not terminate a name it had to cut.
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    std::string login;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) login = pw->pw_name;
    return std::string("LW-") + hex + "|" + host + "|" + login + "||";
}

// ---- the manager

TNetworkManager::TNetworkManager() : FMainThread(std::this_thread::get_id()) {}

// Gives running network work 15 seconds to end by itself, then cancels the background report. The
// join is needed in either case, since destroying a joinable std::thread ends the program. Taking
// the two locks lets a send or mailbox call still in progress finish before its client is
// destroyed.
TNetworkManager::~TNetworkManager() {
    if (!WaitForNetworkIdle(15)) FinishPreConnect();
    FTerminate = true;
    if (FThread.joinable()) FThread.join();
    std::lock_guard g(FSendLock);
    FSmtp.reset();
    std::lock_guard i(FImapLock);
    FImap.reset();
}

const TNetServiceConfig& TNetworkManager::Cfg() const {
    // A configuration set on this manager takes the place of the program-wide one.
    return Config ? *Config : NetServiceConfig();
}

void TNetworkManager::Log(const std::string& Line, bool Red) const {
    if (!Console) return;
    // The main thread is the one that constructed the manager. Lines from other threads go through
    // the console's thread-safe entry, which does not take the red mark.
    if (std::this_thread::get_id() == FMainThread)
        Console->Display(Line, Red ? 1 : 0);
    else
        Console->DisplayThreadSafe(Line);
}

bool TNetworkManager::SendEMail(const std::string& Title, const std::vector<std::string>& Msg,
                                bool AppendFromIP, TEmailAccount Account,
                                const std::filesystem::path& Attachment) {
    return ComposeAndSend(Title, Cfg().InAppReceiver, Msg, AppendFromIP, false, Account, Attachment);
}

bool TNetworkManager::SendEMailTo(const std::string& Title, const std::string& Receiver,
                                  const std::vector<std::string>& Msg, bool AppendFromIP,
                                  TEmailAccount Account, const std::filesystem::path& Attachment) {
    return ComposeAndSend(Title, Receiver, Msg, AppendFromIP, false, Account, Attachment);
}

// The one path for outgoing mail: checks the settings, waits briefly for other network work, takes
// FSendLock, composes and transfers. The background report passes NoWait because it is itself
// counted as network activity and would otherwise wait the full 5 seconds for its own end.
bool TNetworkManager::ComposeAndSend(const std::string& Title, const std::string& Receiver,
                                     const std::vector<std::string>& Msg, bool AppendFromIP, bool NoWait,
                                     TEmailAccount Account, const std::filesystem::path& Attachment) {
    const TNetServiceConfig& cfg = Cfg();
    if (!cfg.MailConfigured() || Receiver.empty()) {
        Log("Mail not configured");
        return false;
    }
    // A running background report goes first.
    if (!NoWait) WaitForNetworkIdle(5);
    std::lock_guard g(FSendLock);
    std::vector<std::string> lines = Msg;
    // May download the look-up pages on first use, with the send lock held; later sends get the
    // cached text.
    if (AppendFromIP) lines.push_back("IP = " + GetIP());
    const TMailAccount& acc = cfg.Account(Account);
    const std::string mail = ComposeMailText(Title, acc.User, Receiver, lines, Attachment);

    const auto start = std::chrono::steady_clock::now();
    if (!FSmtp) FSmtp = std::make_unique<TCurlEasy>();
    TCurlEasy& c = *FSmtp;
    bool ok = false;
    std::string error;
    if (!c.H) {
        error = "cannot start a mail client";
    } else if (FAbortSend) {
        // An abort that arrived while this send was waiting for the lock stops it before it
        // connects.
        error = "Sending aborted";
    } else {
        // For SMTP libcurl takes the path of the address as the client name it gives in its
        // greeting.
        c.Setup("smtp://" + cfg.MailHost + ":" + std::to_string(cfg.MailPort) + "/lumiwash", "smtp");
        curl_easy_setopt(c.H, CURLOPT_FOLLOWLOCATION, 0L);
        // Makes the transfer fail when the server offers no TLS, so the login does not go out
        // unencrypted.
        curl_easy_setopt(c.H, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(c.H, CURLOPT_USERNAME, acc.User.c_str());
        curl_easy_setopt(c.H, CURLOPT_PASSWORD, acc.Password.c_str());
        const std::string from = "<" + acc.User + ">";
        curl_easy_setopt(c.H, CURLOPT_MAIL_FROM, from.c_str());
        // libcurl keeps only the pointer to this list, so it must live until the transfer ends.
        curl_slist* rcpt = curl_slist_append(nullptr, ("<" + Receiver + ">").c_str());
        curl_easy_setopt(c.H, CURLOPT_MAIL_RCPT, rcpt);
        TReadSource src{&mail, 0};
        curl_easy_setopt(c.H, CURLOPT_READFUNCTION, ReadFromString);
        curl_easy_setopt(c.H, CURLOPT_READDATA, &src);
        curl_easy_setopt(c.H, CURLOPT_UPLOAD, 1L);
        const long timeout = FMailTimeout;
        // Limits connecting, and below also a stall, but not the total time: a large attachment
        // may take long as long as bytes keep moving.
        curl_easy_setopt(c.H, CURLOPT_CONNECTTIMEOUT_MS, timeout);
        curl_easy_setopt(c.H, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Rounds milliseconds up to whole seconds, at least one: 1500 gives (1500 + 999) / 1000 =
        // 2.
        curl_easy_setopt(c.H, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeout + 999) / 1000));
        curl_easy_setopt(c.H, CURLOPT_FORBID_REUSE, FKeepConnection ? 0L : 1L);
        // FTerminate ends the background report and can stay set after it has ended, so a send on
        // the main thread must not watch it.
        TAbortFlags flags{&FAbortSend, std::this_thread::get_id() == FMainThread ? nullptr : &FTerminate};
        curl_easy_setopt(c.H, CURLOPT_XFERINFOFUNCTION, AbortProgress);
        curl_easy_setopt(c.H, CURLOPT_XFERINFODATA, &flags);
        // libcurl calls the progress function only when this is switched to 0.
        curl_easy_setopt(c.H, CURLOPT_NOPROGRESS, 0L);
        const CURLcode rc = curl_easy_perform(c.H);
        // The client may be kept for the next send, so it must not go on pointing at the list
        // freed on the next line.
        curl_easy_setopt(c.H, CURLOPT_MAIL_RCPT, nullptr);
        curl_slist_free_all(rcpt);
        ok = rc == CURLE_OK;
        // Kept for LastSendFailureText; a send that fails before the transfer leaves the earlier
        // code in place.
        FLastSendCode = int(rc);
        if (!ok) error = c.Message(rc);
    }
    // An aborted dialogue leaves the connection in the middle of a command, so it is dropped even
    // when connections are kept.
    if (!FKeepConnection || FAbortSend) FSmtp.reset();
    // An abort asked for during this send ends with it.
    FAbortSend = false;
    if (ok) {
        TStatusEvent status;
        {
            // The handler is copied under its lock and called after release, so it may call
            // SetOnStatus itself. FSendLock is still held during the call, so the handler must not
            // wait for another send.
            std::lock_guard s(FStatusLock);
            status = FOnStatus;
        }
        if (FKeepConnection && status) status(_("Information sent."));
    } else {
        Log("(Username: " + acc.User + ") " + error, true);
    }
    if (!FQuitting && !AppQuitPending) {
        const long ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
        char buf[64];
        std::snprintf(buf, sizeof buf, "Email sending took %4ld ms", ms);
        Log(buf);
    }
    return ok;
}

std::string TNetworkManager::LastSendFailureText() const {
    return TlsFailureText(CURLcode(FLastSendCode.load()), true);
}

void TNetworkManager::SetOnStatus(TStatusEvent E) {
    std::lock_guard s(FStatusLock);
    FOnStatus = std::move(E);
}

void TNetworkManager::SMPTDisconnect() {
    // The running send stops at its next progress call; one about to take the lock does not start.
    FAbortSend = true;
    // Does not wait for a running send: that one sees FAbortSend and drops the client itself.
    std::unique_lock g(FSendLock, std::try_to_lock);
    if (g.owns_lock()) FSmtp.reset();
}

// ---- the usage report

void TBackgroundMailThread::Execute(TNetworkManager& Manager) {
    // The termination flag is read after the connection test, which may have taken a while.
    if (!CheckInternetConnection() || Manager.FTerminate) return;
    std::string title;
    std::vector<std::string> content;
    // This handler runs on the background thread, not on the one that called PreConnect.
    if (FOnFillMail) FOnFillMail(title, content, ReportCurSessionFPS);
    std::istringstream in(SystemInfoLines);
    for (std::string l; std::getline(in, l);)
        content.push_back(l);
    // An empty line between the system information and the "IP = " line that ComposeAndSend adds
    // at the end.
    content.emplace_back();
    if (Receiver.empty()) {
        Manager.Log("Mail not configured");
        return;
    }
    Manager.ComposeAndSend(title, Receiver, content, true, true, EmailAcc, {});
}

void TNetworkManager::PreConnect(const std::vector<std::string>& SystemInfoLines, bool ReportCurSessionFPS) {
    if (FThreadRunning) return;
    // A thread that has finished but was not joined is still joinable, and assigning a new one
    // over it would end the program.
    if (FThread.joinable()) FThread.join();
    // Receiver, handler and text are copied here on the calling thread, so later changes to them
    // do not affect the running report.
    TBackgroundMailThread work;
    for (const std::string& l : SystemInfoLines)
        work.SystemInfoLines += (work.SystemInfoLines.empty() ? "" : "\n") + l;
    work.Receiver = Cfg().UsageReceiver;
    work.FOnFillMail = OnFillAppStartMail;
    work.ReportCurSessionFPS = ReportCurSessionFPS;
    // Counted before the thread exists, so a wait for network idle that starts right after
    // PreConnect already includes the report.
    BeginNetworkActivity();
    FThreadRunning = true;
    FTerminate = false;
    FThread = std::thread([this, work = std::move(work)]() mutable {
        LowerThreadPriority();
        // An exception that left the thread function would end the whole program.
        try {
            work.Execute(*this);
        } catch (const std::exception& e) {
            Log(std::string("Usage report: ") + e.what());
        } catch (...) {
        }
        // Cleared before the activity ends, so a caller who waited for network idle can start a
        // new report at once.
        FThreadRunning = false;
        EndNetworkActivity();
    });
    FPreConnected = true;
    Log("PreConnect");
}

void TNetworkManager::FinishPreConnect() {
    // The count covers the whole program, so activity elsewhere also leads here; joining a thread
    // that has already finished returns at once.
    if (NetworkActivityCount() > 0 && FThread.joinable()) {
        // Stops the report's address download and its mail transfer at their next progress call,
        // which keeps the join short.
        FTerminate = true;
        FThread.join();
        // From here on sends no longer log their duration.
        FQuitting = true;
    }
}

// ---- the external address

std::string TNetworkManager::GetIP(int ServerIndex) {
    // Servers are numbered from 1 to 3, while the page and marker arrays start at 0.
    if (ServerIndex < 1 || ServerIndex > 3) return "error.";
    const std::string page = Cfg().LookupPage[ServerIndex - 1];
    if (page.empty()) return "error.";
    Log("Trying server " + page);
    namespace fs = std::filesystem;
    const fs::path base = TempStoragePath.empty() ? fs::path(GetTempFolder()) : TempStoragePath;
    std::string tmpl = (base / "lwip.XXXXXX").string();
    // mkdtemp overwrites the X characters in place, hence the writable string, and creates a new
    // folder that only this user can enter.
    if (!mkdtemp(tmpl.data())) return "error.";
    const fs::path file = fs::path(tmpl) / "externalip.txt";
    TDownloadOptions opt;
    // 1 << 20 is 1 MiB; a longer page fails the download and leaves "error." as the result.
    opt.MaxBytes = 1 << 20;
    opt.Cancel = &FTerminate;
    std::string result = "error.";
    if (DownloadFileEx(page, file, opt) == TDownloadResult::drOk)
        result = ExtractLookupAddress(ReadFileText(file), LookupMarkers[ServerIndex - 1]);
    std::error_code ec;
    // Removes the folder whether or not the download worked; a failure to delete is ignored.
    fs::remove_all(tmpl, ec);
    return result;
}

// Tries the pages in order until a result has no "error" in it, then falls back to the machine
// identification text. If page 1 fails and page 2 answers, page 3 is not asked. The result, the
// fallback included, is cached. The lock is held throughout, so a second caller waits and then
// reads the cache instead of downloading as well.
std::string TNetworkManager::GetIP() {
    std::lock_guard g(FIPLock);
    if (FIP.empty()) FIP = GetIP(1);
    for (int page = 2; page <= 3 && FIP.find("error") != std::string::npos; ++page)
        FIP = GetIP(page);
    if (FIP.find("error") != std::string::npos) FIP = MachineIdentificationText();
    return FIP;
}

// ---- the mailbox

void TNetworkManager::SetIMAPClient(const std::string& UserEmailAddress, int ServerIndex) {
    std::lock_guard g(FImapLock);
    const TNetServiceConfig& cfg = Cfg();
    // Drops the old client so that the next command connects and logs in with the new account.
    FImap.reset();
    FImapUser = UserEmailAddress;
    // Index 0 selects the public mailbox server, any other index the private one.
    FImapHost = ServerIndex != 0 ? cfg.ImapHost : cfg.PublicImapHost;
    FImapPassword = ServerIndex != 0 ? cfg.ImapPassword : cfg.PublicImapPassword;
    // An empty host stays empty, without a port, because ImapPerform takes that as not configured.
    if (!FImapHost.empty()) FImapHost += ":" + std::to_string(cfg.ImapPort);
}

// Runs one IMAP command, or fetches what Path names when Command is empty, and collects the
// server's answer in Out. The caller must hold FImapLock, because the client and the login fields
// are used here without locking.
bool TNetworkManager::ImapPerform(const std::string& Path, const std::string& Command, std::string& Out,
                                  std::string& Error) {
    Out.clear();
    if (FImapHost.empty() || FImapUser.empty()) {
        Error = "Mail not configured";
        return false;
    }
    if (!FImap) FImap = std::make_unique<TCurlEasy>();
    TCurlEasy& c = *FImap;
    if (!c.H) {
        Error = "cannot start a mail client";
        return false;
    }
    c.Setup("imaps://" + FImapHost + "/" + Path, "imaps");
    curl_easy_setopt(c.H, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c.H, CURLOPT_USERNAME, FImapUser.c_str());
    curl_easy_setopt(c.H, CURLOPT_PASSWORD, FImapPassword.c_str());
    // Null brings back libcurl's own command, which SearchMailBox needs to fetch a message by its
    // number.
    curl_easy_setopt(c.H, CURLOPT_CUSTOMREQUEST, Command.empty() ? nullptr : Command.c_str());
    curl_easy_setopt(c.H, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(c.H, CURLOPT_WRITEDATA, &Out);
    curl_easy_setopt(c.H, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FMailTimeout));
    curl_easy_setopt(c.H, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.H, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, (static_cast<long>(FMailTimeout) + 999) / 1000));
    curl_easy_setopt(c.H, CURLOPT_FORBID_REUSE, FKeepConnection ? 0L : 1L);
    const CURLcode rc = curl_easy_perform(c.H);
    if (!FKeepConnection) FImap.reset();
    if (rc == CURLE_OK) return true;
    Error = c.Message(rc);
    return false;
}

// On failure returns a default record with ErrorMsg filled; an empty ErrorMsg is what tells a real
// answer from that.
TMailBoxRecord TNetworkManager::GetMessageCount(std::string& ErrorMsg) {
    ErrorMsg.clear();
    std::lock_guard g(FImapLock);
    std::string out;
    TMailBoxRecord r;
    if (!ImapPerform("INBOX", "STATUS INBOX (MESSAGES UNSEEN)", out, ErrorMsg)) {
        Log("ECurlError error raised, with message : " + ErrorMsg, true);
        return {};
    }
    // Reads the number right after a key: "* STATUS INBOX (MESSAGES 12 UNSEEN 3)" gives 12 and 3.
    // A key that is not in the answer leaves the field at its default.
    const auto number = [&out](const char* key, int& v) {
        const size_t at = out.find(key);
        if (at != std::string::npos) v = std::atoi(out.c_str() + at + std::char_traits<char>::length(key));
    };
    number("MESSAGES ", r.TotalCount);
    number("UNSEEN ", r.Unread);
    return r;
}

bool TNetworkManager::MessageMarkAsRead(int CurrentMsgIndex) {
    std::lock_guard g(FImapLock);
    std::string out, error;
    const std::string n = std::to_string(CurrentMsgIndex);
    // Asks for the UID and the present flags first, because the store command below replaces the
    // whole flag set and would otherwise lose the others.
    if (!ImapPerform("INBOX", "FETCH " + n + " (UID FLAGS)", out, error)) {
        Log("ECurlError error raised, with message : " + error, true);
        return false;
    }
    const size_t u = out.find("UID ");
    const size_t f = out.find("FLAGS (");
    if (u == std::string::npos) return false;
    const std::string uid = std::to_string(std::atol(out.c_str() + u + 4));
    // From "* 5 FETCH (UID 812 FLAGS (\Answered))" the UID is 812 and the text between the inner
    // brackets is "\Answered"; the store then sends "\Answered \Seen".
    std::string flags = f == std::string::npos ? "" : out.substr(f + 7, out.find(')', f) - f - 7);
    if (flags.find("\\Seen") == std::string::npos) flags += std::string(flags.empty() ? "" : " ") + "\\Seen";
    if (!ImapPerform("INBOX", "UID STORE " + uid + " FLAGS (" + flags + ")", out, error)) {
        Log("ECurlError error raised, with message : " + error, true);
        return false;
    }
    return true;
}

// Adds exactly one entry to DestText: the body of a simple message, or the joined text parts of a
// multipart one. Other parts, such as attachments, are passed over.
void TNetworkManager::ReadMessage(const TMailMessage& MsgObject, std::vector<std::string>& DestText) {
    if (MsgObject.Parts.empty()) {
        DestText.push_back(MsgObject.Body);
        return;
    }
    std::string text;
    for (const TMailPart& p : MsgObject.Parts)
        if (Lower(p.ContentType).rfind("text/", 0) == 0) text += p.Text;
    DestText.push_back(text);
}

std::vector<TMailMessage> TNetworkManager::SearchMailBox(const std::string& SearchTerm) {
    // Held over the search and the fetches that follow, so another mailbox call cannot switch the
    // account in between.
    std::lock_guard g(FImapLock);
    std::vector<TMailMessage> found;
    std::string out, error;
    if (!ImapPerform("INBOX", "SEARCH " + SearchTerm, out, error)) {
        Log("ECurlError error raised, with message : " + error, true);
        return found;
    }
    const size_t at = out.find("* SEARCH");
    if (at == std::string::npos) return found;
    // Takes the rest of the answer line: "* SEARCH 2 84" leaves " 2 84", read as the numbers 2 and
    // 84. A CR at the end counts as white space and does no harm.
    std::istringstream ids(out.substr(at + 8, out.find('\n', at) - at - 8));
    for (long id; ids >> id;) {
        std::string raw;
        // A message that cannot be fetched is logged and skipped, so the result can be shorter
        // than the list of matches.
        if (ImapPerform("INBOX;MAILINDEX=" + std::to_string(id), "", raw, error))
            found.push_back(ParseMailText(raw));
        else
            Log("ECurlError error raised, with message : " + error, true);
    }
    return found;
}

} // namespace lw
