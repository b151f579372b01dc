/*
 * Takes a phone's tilt readings from UDP text on a listener thread and passes them, smoothed and
 * relative to a calibrated zero, to the main thread. ListenerLoop gives datagrams to
 * ReceiveDatagram, which checks the sender, parses the text and fills FQueue; DeliverPending
 * empties the queue and runs ProcessReading on its entries. FQueueMutex guards the queue,
 * FPairMutex the pairing and the refusal tally. Every start goes through Listen, which expects no
 * running listener, and every stop through Halt.
 */
#include "uRemoteTiltSensor.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

#include "uConsole.h"
#include "uUtilsMath.h"

namespace lw {

namespace {

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

TRemoteTiltSensor::TRemoteTiltSensor() {
    SetFiltering(5);
}

TRemoteTiltSensor::~TRemoteTiltSensor() {
    Halt();
}

void TRemoteTiltSensor::Report(const std::string& Line) {
    if (Console) Console->DisplayThreadSafe(Line);
}

// FFilterLerp is the weight of a new reading, so a higher setting smooths more: 0 gives 1.0, 5
// gives 0.5, 9 gives about 0.1.
void TRemoteTiltSensor::SetFiltering(int v) {
    FFiltering = v;
    FFilterLerp = 1.0f - float(v) / 10.0f;
}

void TRemoteTiltSensor::SetCompensate(int v) {
    FCompensate = v;
    FCompenLerp = float(v) / 10.0f;
}

std::vector<std::string> TRemoteTiltSensor::LocalIPv4Addresses() {
    std::vector<std::string> own, loopback;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // ifa_addr is null for an interface without an address, so it is tested before the family
        // is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        ((a->ifa_flags & IFF_LOOPBACK) ? loopback : own).push_back(text);
    }
    freeifaddrs(list);
    own.insert(own.end(), loopback.begin(), loopback.end());
    return own;
}

// Takes the first address that is not loopback; with none, IPString keeps its value.
void TRemoteTiltSensor::Init() {
    for (const std::string& a : LocalIPv4Addresses())
        if (a.rfind("127.", 0) != 0) {
            IPString = a;
            break;
        }
    if (Console) Console->Display("Local IP: " + IPString, 0);
}

std::string TRemoteTiltSensor::ListenAddress() const {
    return AllowNetwork && !IPString.empty() ? IPString : std::string("127.0.0.1");
}

void TRemoteTiltSensor::StartServer() {
    CreateServer();
    Halt();
    Listen(ListenAddress());
}

void TRemoteTiltSensor::StopServer() {
    Halt();
    if (Console) Console->Display("UDP Server stopped");
}

// Starting again reuses the address of the last Listen, so a changed AllowNetwork or IPString
// counts only from the next StartServer. Activating a running server changes nothing.
void TRemoteTiltSensor::SetActive(bool v) {
    if (v) {
        CreateServer();
        if (!FListening) Listen(!FBindAddress.empty() ? FBindAddress : ListenAddress());
    } else {
        Halt();
    }
}

// The state must be read before SetActive(false) clears it. Pauses do not nest: a second Pause
// stores false, and Resume then leaves the server stopped.
void TRemoteTiltSensor::Pause() {
    CreateServer();
    FSavedActiveState = Active();
    SetActive(false);
}

void TRemoteTiltSensor::Resume() {
    CreateServer();
    SetActive(FSavedActiveState);
}

// FSocket, FThread and FListening are set only after bind has succeeded, so a refused address or
// port leaves the server inactive. No listener may be running here: assigning to a joinable
// std::thread ends the program.
void TRemoteTiltSensor::Listen(const std::string& Address) {
    FBindAddress = Address;
    const std::string where = Address + ":" + std::to_string(Port);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(Port);
    if (inet_pton(AF_INET, Address.c_str(), &sa.sin_addr) != 1)
        throw ERemoteTiltSensorError("UDP Server could not listen on " + where + ": not an IPv4 address");
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        throw ERemoteTiltSensorError("UDP Server could not listen on " + where + ": " + std::strerror(errno));
    // A short receive time-out lets the listener see a stop promptly.
    timeval tv{0, 200 * 1000};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        // errno is copied before close, which may overwrite it.
        const std::string reason = std::strerror(errno);
        close(s);
        throw ERemoteTiltSensorError("UDP Server could not listen on " + where + ": " + reason);
    }
    FSocket = s;
    // The stop flag and the queue are reset before the thread starts, since it reads the one and
    // fills the other at once.
    FStop = false;
    {
        std::lock_guard lock(FQueueMutex);
        FQueue.clear();
    }
    FThread = std::thread([this, s] { ListenerLoop(s); });
    FListening = true;
    FBoundAddress = where;
    if (Console) Console->Display("UDP Server started " + Address + " : " + std::to_string(Port));
}

// Can be called with nothing running. The join may wait out the 200 ms receive time-out; the
// socket is closed only afterwards, so that its number cannot be reused while recvfrom still holds
// it.
void TRemoteTiltSensor::Halt() {
    if (FThread.joinable()) {
        FStop = true;
        FThread.join();
    }
    if (FSocket >= 0) close(FSocket);
    FSocket = -1;
    FListening = false;
    // Readings of a stopped server are not handed on.
    std::lock_guard lock(FQueueMutex);
    FQueue.clear();
}

void TRemoteTiltSensor::ListenerLoop(int Socket) {
    char buffer[kMaxDatagram + 1];
    while (!FStop) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // MSG_TRUNC returns the datagram's real length even beyond the buffer: 3000 bytes give n =
        // 3000, which the size check below refuses instead of parsing a cut-off text.
        const ssize_t n =
            recvfrom(Socket, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // Also while nothing comes: the refusals of the last second are reported once it is over.
        ReportRefused();
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            Report(std::string("UDP Server: ") + std::strerror(errno));
            continue;
        }
        if (FStop) break;
        char text[INET_ADDRSTRLEN] = {};
        if (from.sin_family != AF_INET || !inet_ntop(AF_INET, &from.sin_addr, text, sizeof text)) text[0] = 0;
        const std::string sender = text[0] ? text : "an unknown address";
        if (size_t(n) > kMaxDatagram) {
            Refuse(rfTooLong, sender);
            continue;
        }
        ReceiveDatagram(buffer, size_t(n), sender);
    }
    ReportRefused(true);
}

// Fields 3 to 5 are the reading and later ones are ignored: "17,3,1,-0.5,9.8" gives 9, -4.5 and
// 88.2. Error is written only on failure.
std::optional<TVector3f> TRemoteTiltSensor::ParseDatagram(std::string_view Text, std::string& Error) {
    for (unsigned char c : Text)
        if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\r' && c != '\n')) {
            Error = "not plain ASCII text";
            return std::nullopt;
        }
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = Text.find(',', start);
        fields.push_back(
            Text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (fields.size() < 5) {
        Error = std::to_string(fields.size()) + " fields, 5 needed";
        return std::nullopt;
    }
    float v[3];
    for (int i = 0; i < 3; ++i) {
        // from_chars skips no blanks, so they are trimmed first; it also ignores the locale, so
        // the decimal sign is a point everywhere.
        const std::string_view f = Trim(fields[2 + i]);
        double d = 0;
        const auto r = std::from_chars(f.data(), f.data() + f.size(), d, std::chars_format::general);
        // The whole field must be used up, so "1.5g" is refused. from_chars accepts "inf" and
        // "nan", hence isfinite; the last test refuses values such as 1e38, which overflow a float
        // once multiplied by 9.
        if (f.empty() || r.ec != std::errc() || r.ptr != f.data() + f.size() || !std::isfinite(d) ||
            !std::isfinite(float(d * 9.0))) {
            // The field's text is not repeated: it is whatever a stranger sent.
            Error = "field " + std::to_string(3 + i) + " is not a number";
            return std::nullopt;
        }
        v[i] = float(d * (90.0 / 10.0));
    }
    return TVector3f(v[0], v[1], v[2]);
}

// A negative FRefusedSinceMs means no report is pending, so the first refusal starts the interval
// and names its sender. At most 16 further distinct senders are kept. The lock ends before
// ReportRefused, which takes the same non-recursive mutex.
void TRemoteTiltSensor::Refuse(TRefusal Why, const std::string& Sender) {
    ++FRejected;
    {
        std::lock_guard lock(FPairMutex);
        if (FRefusedSinceMs < 0) {
            FRefusedSinceMs = SteadyMs();
            FRefusedFirstSender = Sender;
        } else if (Sender != FRefusedFirstSender && FRefusedOtherSenders.size() < 16 &&
                   std::find(FRefusedOtherSenders.begin(), FRefusedOtherSenders.end(), Sender) ==
                       FRefusedOtherSenders.end()) {
            FRefusedOtherSenders.push_back(Sender);
        }
        ++FRefusedCount[Why];
    }
    ReportRefused();
}

// The line is built and the tally reset under one lock, so no refusal is lost or counted twice.
// With A paired, two malformed datagrams from A and then one from B give "3 datagrams refused in
// the last second from A and 1 other senders (not a reading: 2, not the paired device: 1)".
void TRemoteTiltSensor::ReportRefused(bool Force) {
    std::string line;
    {
        std::lock_guard lock(FPairMutex);
        if (FRefusedSinceMs < 0 || (!Force && SteadyMs() - FRefusedSinceMs < 1000)) return;
        int total = 0;
        for (int n : FRefusedCount)
            total += n;
        line = "Phone tilt: " + std::to_string(total) + (total == 1 ? " datagram" : " datagrams") +
               " refused in the last second from " + FRefusedFirstSender;
        if (!FRefusedOtherSenders.empty())
            line += " and " + std::to_string(FRefusedOtherSenders.size()) +
                    (FRefusedOtherSenders.size() >= 16 ? " or more" : "") + " other senders";
        static const char* const kWhy[rfKinds] = {"not a reading", "too long", "not the paired device"};
        std::string why;
        for (int k = 0; k < rfKinds; ++k)
            if (FRefusedCount[k] > 0)
                why += (why.empty() ? "" : ", ") + std::string(kWhy[k]) + ": " +
                       std::to_string(FRefusedCount[k]);
        line += " (" + why + ")";
        FRefusedSinceMs = -1;
        FRefusedFirstSender.clear();
        FRefusedOtherSenders.clear();
        std::fill(std::begin(FRefusedCount), std::end(FRefusedCount), 0);
    }
    Report(line);
}

std::string TRemoteTiltSensor::PairedSender() const {
    std::lock_guard lock(FPairMutex);
    return FPaired;
}

void TRemoteTiltSensor::Unpair() {
    std::lock_guard lock(FPairMutex);
    FPaired.clear();
}

bool TRemoteTiltSensor::ReceiveDatagram(const char* Data, size_t Size, const std::string& Sender) {
    if (Size > kMaxDatagram) {
        Refuse(rfTooLong, Sender);
        return false;
    }
    // PairIfNone is false before parsing, so a datagram without a reading cannot pair its sender.
    // Test and assignment share one lock, so of two senders arriving together only one is paired.
    const auto fromPaired = [this, &Sender](bool PairIfNone) {
        std::lock_guard lock(FPairMutex);
        if (FPaired.empty() && PairIfNone) {
            FPaired = Sender;
            Report("Phone tilt: readings are taken from " + Sender);
        }
        return FPaired.empty() || FPaired == Sender;
    };
    if (!fromPaired(false)) {
        Refuse(rfOtherSender, Sender);
        return false;
    }
    std::string error;
    const std::optional<TVector3f> v = ParseDatagram(std::string_view(Data, Size), error);
    if (!v) {
        Refuse(rfNotAReading, Sender);
        return false;
    }
    // The first valid reading pairs its sender (unless another one was paired meanwhile).
    if (!fromPaired(true)) {
        Refuse(rfOtherSender, Sender);
        return false;
    }
    bool wake = false;
    {
        std::lock_guard lock(FQueueMutex);
        // A full queue keeps the older readings and drops the new one; this also returns false,
        // but counts as dropped, not refused.
        if (FQueue.size() >= kMaxQueued) {
            ++FDropped;
            const int64_t now = SteadyMs();
            if (now - FLastDropReportMs >= 1000) {
                FLastDropReportMs = now;
                Report("Phone tilt: readings dropped (" + std::to_string(FDropped.load()) +
                       " so far): the program takes them more slowly than they come");
            }
            return false;
        }
        // Only the reading that ends an empty queue asks for a wake-up, because one DeliverPending
        // takes all that wait. The handler is called after the unlock, so it may use the queue
        // itself.
        wake = FQueue.empty();
        FQueue.push_back(*v);
    }
    if (wake && OnWakeMainThread) OnWakeMainThread();
    return true;
}

size_t TRemoteTiltSensor::QueuedCount() const {
    std::lock_guard lock(FQueueMutex);
    return FQueue.size();
}

int TRemoteTiltSensor::DeliverPending() {
    std::deque<TVector3f> batch;
    {
        std::lock_guard lock(FQueueMutex);
        // Swapping keeps the lock short and lets OnReadData run without it. Readings that arrive
        // meanwhile find an empty queue and ask for a new wake-up.
        batch.swap(FQueue);
    }
    for (const TVector3f& v : batch)
        ProcessReading(v);
    return int(batch.size());
}

void TRemoteTiltSensor::ProcessReading(const TVector3f& v) {
    float b = FFilterLerp;
    // Movement lowers the weight of new readings. With filtering 5, compensation 4 and the step at
    // 1, b = 0.5 x (1 - 0.4) = 0.3, so a smoothed 10 and a reading of 20 give 13.
    if (FCompensate >= 1)
        b = float(double(FFilterLerp) * (1.0 - double(SmoothStep(0.0f, 0.01f, FMoveSpeed)) * FCompenLerp));
    // Filtering below 1 takes the reading unchanged, which bypasses the compensation too.
    if (FFiltering < 1)
        FTiltData = v;
    else
        for (int i = 0; i < 3; ++i)
            FTiltData[i] = float(double(FTiltData[i]) + (double(v[i]) - double(FTiltData[i])) * double(b));
    if (OnReadData)
        OnReadData(FTiltDataZeroShift.x - FTiltData.x, FTiltData.y - FTiltDataZeroShift.y,
                   FTiltData.z - FTiltDataZeroShift.z);
}

} // namespace lw
