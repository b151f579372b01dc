/*
 * Binds the LeapC runtime into one process-wide table of function pointers and runs a connection
 * whose messages travel from a polling thread to the main thread. LoadLeapMotionLibrary has to
 * succeed before a TLeapMotionLib is built, because the constructor checks the table once and
 * otherwise stays idle. The hand-over uses one message slot in TShared: Execute fills it and
 * blocks, Serve runs the handler and empties it. Serve is reached from the Qt event loop or,
 * during shutdown, from the polling object's destructor.
 */
#include "uLeapMotionLib.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "uConsole.h"
#include "uLibLoading.h"
#include "uTranslate.h"

namespace lw {

namespace {

// The library and the pointers taken from it live and die together, so an unload cannot leave one
// without the other.
struct TRuntime {
    TDynLib Lib;
    TLeapCApi Api;
};
TRuntime& Runtime() {
    static TRuntime r;
    return r;
}

constexpr const char* kRuntimeName = "libLeapC.so";

// The cast is unchecked: F has to be the signature of the symbol called Name.
template <class F> F Bind(const TDynLib& Lib, const char* Name) {
    return reinterpret_cast<F>(Lib.Symbol(Name));
}

// The folders the dynamic linker searches for a bare name, besides its cache.
std::vector<std::filesystem::path> SystemLibraryFolders() {
    std::vector<std::filesystem::path> dirs;
    // Split at colons with empty entries dropped: "/a::/b" gives /a and /b.
    if (const char* env = std::getenv("LD_LIBRARY_PATH")) {
        std::stringstream ss(env);
        std::string d;
        while (std::getline(ss, d, ':'))
            if (!d.empty()) dirs.emplace_back(d);
    }
    for (const char* d : {"/usr/local/lib", "/usr/lib", "/lib", "/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu",
                          "/usr/lib/aarch64-linux-gnu", "/lib/aarch64-linux-gnu"})
        dirs.emplace_back(d);
    return dirs;
}

} // namespace

std::string LeapMotionLibraryPath() {
    // No separator is added, so ProgramFolder() has to end with one.
    return ProgramFolder() + "Lib/x64/" + kRuntimeName;
}

bool LoadLeapMotionLibrary(const std::string& Path) {
    TRuntime& r = Runtime();
    // Once a library is loaded, later calls ignore Path and repeat the first result, until
    // UnloadLeapMotionLibrary clears it.
    if (r.Lib.Loaded()) return r.Api.Bound();
    std::error_code ec;
    // The error_code overload makes a failed file query count as "not there" instead of throwing.
    if (std::filesystem::is_regular_file(Path, ec))
        r.Lib = LoadDLL(Path);
    else
        r.Lib = LoadDLLQuiet(kRuntimeName);
    if (!r.Lib.Loaded()) {
        if (Console) Console->Display(std::string("Hand tracking: ") + LeapCMissingReason(), 1);
        return false;
    }
    // The pointers are tested together at the end: a single null one makes the result false, while
    // the library itself stays loaded.
    TLeapCApi& a = r.Api;
    a.CreateConnection = Bind<PFN_LeapCreateConnection>(r.Lib, "LeapCreateConnection");
    a.OpenConnection = Bind<PFN_LeapOpenConnection>(r.Lib, "LeapOpenConnection");
    a.PollConnection = Bind<PFN_LeapPollConnection>(r.Lib, "LeapPollConnection");
    a.SetPolicyFlags = Bind<PFN_LeapSetPolicyFlags>(r.Lib, "LeapSetPolicyFlags");
    a.SetPause = Bind<PFN_LeapSetPause>(r.Lib, "LeapSetPause");
    a.CloseConnection = Bind<PFN_LeapCloseConnection>(r.Lib, "LeapCloseConnection");
    a.DestroyConnection = Bind<PFN_LeapDestroyConnection>(r.Lib, "LeapDestroyConnection");
    if (!a.Bound() && Console) Console->Display("Hand tracking: the LeapC runtime lacks a call this program uses", 1);
    return a.Bound();
}

const TLeapCApi& LeapC() {
    return Runtime().Api;
}

bool LeapCLoaded() {
    // Both tests are needed, since a library that lacks a call is loaded but not bound.
    return Runtime().Lib.Loaded() && Runtime().Api.Bound();
}

bool LeapCRuntimeFound() {
    if (Runtime().Lib.Loaded()) return true;
    std::error_code ec;
    if (std::filesystem::is_regular_file(LeapMotionLibraryPath(), ec)) return true;
    for (const auto& d : SystemLibraryFolders())
        if (std::filesystem::exists(d / kRuntimeName, ec)) return true;
    return false;
}

std::string LeapCMissingReason() {
    return _("no LeapC runtime (libLeapC.so) on this system");
}

void UnloadLeapMotionLibrary() {
    // References handed out by LeapC() stay valid but now show null pointers, so no connection may
    // still be open: its destructor calls through this table.
    Runtime() = TRuntime{};
}

// ---- polling thread ----

struct TConnectionEventThread::TShared {
    // Lock guards Message, Stop and Finished. Changed is signalled when a message is put in the
    // slot, when the slot is emptied and when the thread ends.
    std::mutex Lock;
    std::condition_variable Changed;
    TEvent OnEvent;
    // Points at a local of Execute, so it is valid just while Execute waits.
    const LEAP_CONNECTION_MESSAGE* Message = nullptr; // the message being handed over
    bool Stop = false;
    bool Finished = false;
};

TConnectionEventThread::TConnectionEventThread(LEAP_CONNECTION hConnection, TEvent OnEvent)
    : m_connection(hConnection), FShared(std::make_shared<TShared>()) {
    // Set before the thread starts, so Execute needs no check for a handler that arrives late.
    FShared->OnEvent = std::move(OnEvent);
    FThread = std::thread([this] { Execute(); });
}

TConnectionEventThread::~TConnectionEventThread() {
    TShared& s = *FShared;
    std::unique_lock lk(s.Lock);
    s.Stop = true;
    // The thread may be waiting for its hand-over: serve it here, then it sees the stop.
    while (!s.Finished) {
        if (s.Message) {
            // Serve takes the same non-recursive mutex, so holding it here would deadlock.
            lk.unlock();
            Serve(s);
            lk.lock();
            continue;
        }
        // A spurious wake-up does no harm, because the loop tests Finished and Message again.
        s.Changed.wait(lk);
    }
    lk.unlock();
    FThread.join();
    s.OnEvent = nullptr;
}

void TConnectionEventThread::Serve(TShared& S) {
    const LEAP_CONNECTION_MESSAGE* m = nullptr;
    {
        std::lock_guard lk(S.Lock);
        m = S.Message;
    }
    // An empty slot means the destructor has already served the message this queued call was meant
    // for.
    if (!m) return;
    // The handler runs without the lock. The message stays alive meanwhile, because the polling
    // thread is blocked until the slot is emptied below.
    if (S.OnEvent) S.OnEvent(*m);
    std::lock_guard lk(S.Lock);
    // This releases the polling thread, which then discards the message, so it has to come after
    // the handler.
    S.Message = nullptr;
    S.Changed.notify_all();
}

void TConnectionEventThread::Execute() {
    TShared& s = *FShared;
    const PFN_LeapPollConnection poll = LeapC().PollConnection;
    for (;;) {
        {
            std::lock_guard lk(s.Lock);
            if (s.Stop || !poll) break;
        }
        LEAP_CONNECTION_MESSAGE msg{};
        // The poll waits up to 1000 ms. A timeout or error returns to the Stop test, so on a
        // silent device shutdown can take about a second.
        if (poll(m_connection, 1000, &msg) != eLeapRS_Success) continue;
        std::unique_lock lk(s.Lock);
        // A message that arrives after the stop request is dropped, not handed over.
        if (s.Stop || !s.OnEvent) continue;
        s.Message = &msg;
        s.Changed.notify_all();
        // The queued call may run after the owner is gone. A weak pointer then fails to lock, and
        // the call does nothing.
        std::weak_ptr<TShared> weak = FShared;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [weak] {
                    if (auto p = weak.lock()) Serve(*p);
                },
                Qt::QueuedConnection);
        s.Changed.wait(lk, [&s] { return s.Message == nullptr; });
    }
    // Finished is what lets the destructor leave its serving loop and join.
    std::lock_guard lk(s.Lock);
    s.Finished = true;
    s.Changed.notify_all();
}

// ---- connection owner ----

TLeapMotionLib::TLeapMotionLib() {
    const TLeapCApi& api = LeapC();
    if (!LeapCLoaded()) return;
    // Each early return leaves m_connectionThread empty, which Polling() reports and the
    // destructor tests.
    if (api.CreateConnection(nullptr, &m_connectionHandle) != eLeapRS_Success || !m_connectionHandle) return;
    if (api.OpenConnection(m_connectionHandle) != eLeapRS_Success) return;
    // Messages arrive through the event loop, so a creator on the main thread can still assign the
    // On... handlers after construction, before it returns to the loop.
    m_connectionThread = std::make_unique<TConnectionEventThread>(
        m_connectionHandle, [this](const LEAP_CONNECTION_MESSAGE& m) { Dispatch(m); });
}

TLeapMotionLib::~TLeapMotionLib() {
    if (!m_connectionThread) return;
    // The thread polls this handle, so it has to end before the connection is closed. Handlers can
    // still be called during this line.
    m_connectionThread.reset();
    LeapC().CloseConnection(m_connectionHandle);
    LeapC().DestroyConnection(m_connectionHandle);
}

void TLeapMotionLib::SetPause(bool Pause) {
    if (m_connectionHandle && LeapCLoaded()) LeapC().SetPause(m_connectionHandle, Pause);
}

void TLeapMotionLib::SetPolicyFlags(uint64_t Set, uint64_t Clear) {
    if (m_connectionHandle && LeapCLoaded()) LeapC().SetPolicyFlags(m_connectionHandle, Set, Clear);
}

void TLeapMotionLib::Dispatch(const LEAP_CONNECTION_MESSAGE& Message) {
    const void* p = Message.pointer;
    if (!p) return;
    switch (Message.type) {
// The record arrives as an untyped pointer, so each RECORD must be the struct LeapC sends for that
// TYPE; the compiler cannot check the pairing. An unassigned handler is skipped.
#define LW_LEAP_EVENT(TYPE, HANDLER, RECORD)                                                                      \
    case TYPE:                                                                                                 \
        if (HANDLER) HANDLER(*static_cast<const RECORD*>(p));                                                  \
        break;
        LW_LEAP_EVENT(eLeapEventType_Connection, OnConnectionEvent, LEAP_CONNECTION_EVENT)
        LW_LEAP_EVENT(eLeapEventType_ConnectionLost, OnConnectionLostEvent, LEAP_CONNECTION_LOST_EVENT)
        LW_LEAP_EVENT(eLeapEventType_Device, OnDeviceEvent, LEAP_DEVICE_EVENT)
        LW_LEAP_EVENT(eLeapEventType_DeviceFailure, OnFailureEvent, LEAP_DEVICE_FAILURE_EVENT)
        LW_LEAP_EVENT(eLeapEventType_Policy, OnPolicyEvent, LEAP_POLICY_EVENT)
        LW_LEAP_EVENT(eLeapEventType_Tracking, OnTrackingEvent, LEAP_TRACKING_EVENT)
        LW_LEAP_EVENT(eLeapEventType_LogEvent, OnLogEvent, LEAP_LOG_EVENT)
        LW_LEAP_EVENT(eLeapEventType_DeviceLost, OnDeviceLost, LEAP_DEVICE_EVENT)
        LW_LEAP_EVENT(eLeapEventType_ConfigResponse, OnConfigResponseEvent, LEAP_CONFIG_RESPONSE_EVENT)
        LW_LEAP_EVENT(eLeapEventType_ConfigChange, OnConfigChangeEvent, LEAP_CONFIG_CHANGE_EVENT)
        LW_LEAP_EVENT(eLeapEventType_DeviceStatusChange, OnDeviceStatusChangeEvent, LEAP_DEVICE_STATUS_CHANGE_EVENT)
        LW_LEAP_EVENT(eLeapEventType_DroppedFrame, OnDroppedFrameEvent, LEAP_DROPPED_FRAME_EVENT)
        LW_LEAP_EVENT(eLeapEventType_Image, OnImageEvent, LEAP_IMAGE_EVENT)
        LW_LEAP_EVENT(eLeapEventType_PointMappingChange, OnPointMappingChangeEvent, LEAP_POINT_MAPPING_CHANGE_EVENT)
        LW_LEAP_EVENT(eLeapEventType_LogEvents, OnLogEvents, LEAP_LOG_EVENTS)
        LW_LEAP_EVENT(eLeapEventType_HeadPose, OnHeadPoseEvent, LEAP_HEAD_POSE_EVENT)
#undef LW_LEAP_EVENT
    default:
        break; // none, image request errors, image completions and unknown types
    }
}

} // namespace lw
