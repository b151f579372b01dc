#pragma once
// Hand tracking's connection to its runtime (LeapC, libLeapC.so in Lib/x64 beside the program, else
// the system's): the runtime bound on first use, the connection owner that dispatches the runtime's
// messages to typed events, and its polling thread.
//
// Threads: the polling thread only calls LeapPollConnection; each message is handed to the main
// thread through the event loop and the thread waits until the main thread has dispatched it (also
// while the owner is being freed), so every event runs on the main thread.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "uLeapC.h"

namespace lw {

// The runtime's calls, bound when the runtime is loaded.
struct TLeapCApi {
    PFN_LeapCreateConnection CreateConnection = nullptr;
    PFN_LeapOpenConnection OpenConnection = nullptr;
    PFN_LeapPollConnection PollConnection = nullptr;
    PFN_LeapSetPolicyFlags SetPolicyFlags = nullptr;
    PFN_LeapSetPause SetPause = nullptr;
    PFN_LeapCloseConnection CloseConnection = nullptr;
    PFN_LeapDestroyConnection DestroyConnection = nullptr;
    bool Bound() const {
        return CreateConnection && OpenConnection && PollConnection && SetPolicyFlags && SetPause &&
               CloseConnection && DestroyConnection;
    }
};

// Loads the runtime once: the named file when it exists (a file that fails to load shows its box),
// else the system's libLeapC.so (quietly). True when every call is bound.
bool LoadLeapMotionLibrary(const std::string& Path);
// The program folder's runtime, Lib/x64/libLeapC.so.
std::string LeapMotionLibraryPath();
// The bound calls (all empty until LoadLeapMotionLibrary succeeded).
const TLeapCApi& LeapC();
bool LeapCLoaded();
// Whether a runtime is there to load (the program folder's, or one in the system's library
// folders), without loading it; the reason when not, for the device status.
bool LeapCRuntimeFound();
std::string LeapCMissingReason();
// Tests: forget the bound runtime.
void UnloadLeapMotionLibrary();

class TConnectionEventThread {
public:
    using TEvent = std::function<void(const LEAP_CONNECTION_MESSAGE& Message)>;
    // Starts polling at once. OnEvent runs on the main thread.
    TConnectionEventThread(LEAP_CONNECTION hConnection, TEvent OnEvent);
    // Tells the thread to stop and waits for it, serving a message it is handing over meanwhile.
    ~TConnectionEventThread();
    TConnectionEventThread(const TConnectionEventThread&) = delete;
    TConnectionEventThread& operator=(const TConnectionEventThread&) = delete;

private:
    struct TShared;
    void Execute();
    static void Serve(TShared& S);

    LEAP_CONNECTION m_connection;
    std::shared_ptr<TShared> FShared;
    std::thread FThread;
};

class TLeapMotionLib {
public:
    template <class R> using TEventOf = std::function<void(const R& Event)>;

    // Creates and opens a connection and starts its polling thread; without a runtime, or when the
    // connection does not open, nothing runs and no event comes.
    TLeapMotionLib();
    ~TLeapMotionLib();
    TLeapMotionLib(const TLeapMotionLib&) = delete;
    TLeapMotionLib& operator=(const TLeapMotionLib&) = delete;

    void SetPause(bool Pause);
    void SetPolicyFlags(uint64_t Set, uint64_t Clear);
    bool Polling() const { return static_cast<bool>(m_connectionThread); }
    // Hands one message to its event (main thread). Messages without an event record and types
    // without an event are ignored.
    void Dispatch(const LEAP_CONNECTION_MESSAGE& Message);

    TEventOf<LEAP_CONNECTION_EVENT> OnConnectionEvent;
    TEventOf<LEAP_CONNECTION_LOST_EVENT> OnConnectionLostEvent;
    TEventOf<LEAP_DEVICE_EVENT> OnDeviceEvent;
    TEventOf<LEAP_DEVICE_FAILURE_EVENT> OnFailureEvent;
    TEventOf<LEAP_POLICY_EVENT> OnPolicyEvent;
    TEventOf<LEAP_TRACKING_EVENT> OnTrackingEvent;
    TEventOf<LEAP_LOG_EVENT> OnLogEvent;
    TEventOf<LEAP_DEVICE_EVENT> OnDeviceLost;
    TEventOf<LEAP_CONFIG_RESPONSE_EVENT> OnConfigResponseEvent;
    TEventOf<LEAP_CONFIG_CHANGE_EVENT> OnConfigChangeEvent;
    TEventOf<LEAP_DEVICE_STATUS_CHANGE_EVENT> OnDeviceStatusChangeEvent;
    TEventOf<LEAP_DROPPED_FRAME_EVENT> OnDroppedFrameEvent;
    TEventOf<LEAP_IMAGE_EVENT> OnImageEvent;
    TEventOf<LEAP_POINT_MAPPING_CHANGE_EVENT> OnPointMappingChangeEvent;
    TEventOf<LEAP_LOG_EVENTS> OnLogEvents;
    TEventOf<LEAP_HEAD_POSE_EVENT> OnHeadPoseEvent;

private:
    LEAP_CONNECTION m_connectionHandle = nullptr;
    std::unique_ptr<TConnectionEventThread> m_connectionThread;
};

} // namespace lw
