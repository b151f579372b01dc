#pragma once
// The phone tilt sensor: a sensor-streaming app on a phone sends its readings as text datagrams
// ("t, id, x, y, z, ...") over UDP to port 5555 of this computer. A listener thread receives and
// parses them and queues the scaled values (at most kMaxQueued wait; more are dropped); the main
// thread takes them in arrival order (DeliverPending, after OnWakeMainThread asked for it), smooths
// them, subtracts the calibrated zero and reports them through OnReadData.
//
// It listens on 127.0.0.1 unless AllowNetwork is set (the set-up dialog's switch): only then can a
// phone reach it. It takes readings from one sender only: the first that sends a valid reading after
// the start or after Unpair is paired, and datagrams from any other address are refused. Refused
// datagrams are counted and reported on the console at most once a second, without their text.
//
// Starting, stopping, pausing and every value but the queue and the pairing: main thread only.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "uErrors.h"
#include "uInputRecords.h"
#include "uTypes.h"
#include "uUtilsMath.h"

namespace lw {

class ERemoteTiltSensorError : public ELumiwash {
public:
    using ELumiwash::ELumiwash;
};

class TRemoteTiltSensor {
public:
    static constexpr uint16_t kPort = 5555;
    static constexpr size_t kMaxQueued = 256;
    static constexpr size_t kMaxDatagram = 2048;

    TRemoteTiltSensor();
    ~TRemoteTiltSensor();
    TRemoteTiltSensor(const TRemoteTiltSensor&) = delete;
    TRemoteTiltSensor& operator=(const TRemoteTiltSensor&) = delete;

    // Read by the main window when it turns a reading into tilt.
    bool FlipLR = false, FlipUD = false, SwapXY = false;
    // This computer's address a phone on the network sends to; bound only with AllowNetwork.
    std::string IPString;
    // Other devices may reach the listener (bound to IPString); off: it binds 127.0.0.1. Takes
    // effect at the next start.
    bool AllowNetwork = false;
    TTiltSensorEvent OnReadData;
    // The port the server binds (5555; tests choose a free one).
    uint16_t Port = kPort;
    // Asked from the listener thread when readings start waiting: the program lets the main thread
    // call DeliverPending soon. Set before the server starts.
    std::function<void()> OnWakeMainThread;

    int Filtering() const { return FFiltering; }
    void SetFiltering(int v);
    int Compensate() const { return FCompensate; }
    void SetCompensate(int v);
    TAxisPair AxisPair() const { return FAxisPair; }
    void SetAxisPair(TAxisPair v) { FAxisPair = v; }
    float TiltMagnification() const { return FTiltMagnification; }
    void SetTiltMagnification(float v) { FTiltMagnification = v; }
    void UpdateMoveSpeed(float NewMoveSpeed) { FMoveSpeed = NewMoveSpeed; }
    const TVector3f& TiltData() const { return FTiltData; }
    const TVector3f& TiltDataZeroShift() const { return FTiltDataZeroShift; }

    // This computer's first address (console line "Local IP: ...").
    void Init();
    // The address a start binds: IPString with AllowNetwork (127.0.0.1 when it is empty), else
    // 127.0.0.1.
    std::string ListenAddress() const;
    // Listens on ListenAddress() and Port; raises ERemoteTiltSensorError naming the address, the
    // port and the reason when that fails (the server is then inactive).
    void StartServer();
    void StopServer();
    bool Active() const { return FListening; }
    void SetActive(bool v);
    void Pause();
    void Resume();
    // The current smoothed reading becomes the zero.
    void CalibrateVertical() { FTiltDataZeroShift = FTiltData; }
    // The address and port listened on ("" while inactive).
    std::string BoundAddress() const { return FListening ? FBoundAddress : std::string(); }

    // Main thread: the waiting readings in arrival order; how many there were.
    int DeliverPending();
    size_t QueuedCount() const;
    // Main thread: one scaled reading through smoothing, the zero shift and OnReadData.
    void ProcessReading(const TVector3f& v);
    // The listener's work on one datagram from Sender (any thread): parsed, scaled and queued, or
    // counted as refused. False when the datagram carried no reading or came from another sender
    // than the paired one.
    bool ReceiveDatagram(const char* Data, size_t Size, const std::string& Sender = "127.0.0.1");
    // The sender readings are taken from ("" until the first valid reading pairs one). Any thread.
    std::string PairedSender() const;
    // Forgets the paired sender: the next one that sends a valid reading is paired.
    void Unpair();
    // Writes the console line of the datagrams refused since the last one ("N datagrams refused in
    // the last second from ..."), when any were and a second has passed, or at once with Force. The
    // listener calls it; any thread.
    void ReportRefused(bool Force = false);
    // The three values of a datagram times 9, or nothing with Error set.
    static std::optional<TVector3f> ParseDatagram(std::string_view Text, std::string& Error);
    // Datagrams refused and readings dropped so far (any thread).
    int RejectedCount() const { return FRejected.load(); }
    int DroppedCount() const { return FDropped.load(); }

    // The IPv4 addresses of the interfaces that are up, loopback ones last.
    static std::vector<std::string> LocalIPv4Addresses();

private:
    void CreateServer() { FServerCreated = true; }
    void Listen(const std::string& Address);
    void Halt();
    void ListenerLoop(int Socket);
    static void Report(const std::string& Line);

    bool FServerCreated = false;
    bool FSavedActiveState = false;
    bool FListening = false;
    std::string FBoundAddress;
    std::string FBindAddress; // the last binding, used again by SetActive(true)

    TVector3f FTiltData{};
    int FFiltering = 5;
    float FFilterLerp = 0.5f;
    float FCompenLerp = 0.0f;
    float FMoveSpeed = 0.0f;
    int FCompensate = 0;
    TVector3f FTiltDataZeroShift{};
    TAxisPair FAxisPair = apXY;
    float FTiltMagnification = 0.0f;

    int FSocket = -1;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    mutable std::mutex FQueueMutex;
    std::deque<TVector3f> FQueue;
    std::atomic<int> FRejected{0};
    std::atomic<int> FDropped{0};
    int64_t FLastDropReportMs = -1000000;

    // The pairing and the refusals not yet reported, shared with the listener thread.
    enum TRefusal { rfNotAReading, rfTooLong, rfOtherSender, rfKinds };
    void Refuse(TRefusal Why, const std::string& Sender);
    mutable std::mutex FPairMutex;
    std::string FPaired;
    int64_t FRefusedSinceMs = -1;
    int FRefusedCount[rfKinds] = {};
    std::string FRefusedFirstSender;
    std::vector<std::string> FRefusedOtherSenders; // at most a few, for the line
};

} // namespace lw
