// A stand-in for the brush-pen sensor's library (wcBrushPenDLL_x64_Release.so): the sixteen entry
// points over a scripted sensor. A script of contact sets plays from the library's own thread once
// the sensor is started, one set per interval, each posted through the program's app-message seam
// (lw_post_app_message, looked up at run time). Test-only exports set the script, post one set at
// once and count the calls of the entry points.
//
// LW_FAKE_LEAVE_OUT names an entry point the build leaves out (a broken library).
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "uBrushPen.h"

using lw::TCONTACT_DATA;

namespace {

using TPost = void (*)(uint32_t, uint32_t, uintptr_t, intptr_t);

// A posted set stays readable until the ring comes round again.
struct TSlot {
    void* Handle = nullptr; // the handle whose address the message carries: points at the slot
    std::vector<TCONTACT_DATA> Records;
};

struct TFake {
    std::mutex Lock;
    std::condition_variable Wake;
    uint32_t Token = 0, Msg = 0;
    TPost Post = nullptr;
    TSlot Slots[64];
    size_t NextSlot = 0;
    // Calls per entry point, counted without allocating (a message must not allocate).
    static constexpr const char* kCounted[] = {
        "WBP_SetAppWindow",          "WBP_Start",           "WBP_Stop",
        "WBP_GetSensorSize",         "WBP_GetContactArray", "WBP_SetSkipFrameNumber",
        "WBP_SetStabilizationScale", "WBP_SetMinAgeToSend", "WBP_SetMappingMatrix"};
    int Calls[std::size(kCounted)] = {};
    double Matrix[6] = {1, 0, 0, 0, 1, 0};
    double RangeMin = 0, RangeMax = 0, Threshold = 0.5;
    uint64_t MinAge = 0;
    // The script.
    std::vector<std::vector<TCONTACT_DATA>> Script;
    uint32_t IntervalMs = 16;
    bool Started = false, Quit = false, ScriptPending = false;
    std::thread Player;
    ~TFake() {
        {
            std::lock_guard g(Lock);
            Quit = true;
        }
        Wake.notify_all();
        if (Player.joinable()) Player.join();
    }
};

TFake& Fake() {
    static TFake f;
    return f;
}

int CountIndex(const char* name) {
    for (size_t i = 0; i < std::size(TFake::kCounted); ++i)
        if (std::strcmp(TFake::kCounted[i], name) == 0) return int(i);
    return -1;
}

void Count(const char* name) {
    std::lock_guard g(Fake().Lock);
    if (const int i = CountIndex(name); i >= 0) ++Fake().Calls[i];
}

// Copies the set into the next slot and posts it (the caller holds no lock).
void PostSet(const TCONTACT_DATA* recs, uint32_t count) {
    TFake& f = Fake();
    TPost post;
    uint32_t token, msg;
    void** handleAddress;
    {
        std::lock_guard g(f.Lock);
        if (!f.Post) return;
        TSlot& s = f.Slots[f.NextSlot];
        f.NextSlot = (f.NextSlot + 1) % std::size(f.Slots);
        s.Records.assign(recs, recs + count);
        s.Handle = &s;
        post = f.Post;
        token = f.Token;
        msg = f.Msg;
        handleAddress = &s.Handle;
    }
    post(token, msg, count, reinterpret_cast<intptr_t>(handleAddress));
}

void PlayerLoop() {
    TFake& f = Fake();
    for (;;) {
        std::vector<std::vector<TCONTACT_DATA>> script;
        uint32_t interval;
        {
            std::unique_lock g(f.Lock);
            f.Wake.wait(g, [&] { return f.Quit || (f.Started && f.ScriptPending); });
            if (f.Quit) return;
            script = f.Script;
            interval = f.IntervalMs;
            f.ScriptPending = false;
        }
        for (const auto& set : script) {
            PostSet(set.data(), static_cast<uint32_t>(set.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
            std::lock_guard g(f.Lock);
            if (f.Quit || !f.Started) break;
        }
    }
}

} // namespace

#define LW_FAKE_EXPORT extern "C" __attribute__((visibility("default")))

LW_FAKE_EXPORT void WBP_SetAppWindow(uint32_t token, uint32_t msg) {
    Count("WBP_SetAppWindow");
    TFake& f = Fake();
    std::lock_guard g(f.Lock);
    f.Token = token;
    f.Msg = msg;
    f.Post = reinterpret_cast<TPost>(dlsym(RTLD_DEFAULT, "lw_post_app_message"));
    if (!f.Player.joinable()) f.Player = std::thread(PlayerLoop);
}

LW_FAKE_EXPORT void WBP_Start() {
    Count("WBP_Start");
    {
        std::lock_guard g(Fake().Lock);
        Fake().Started = true;
    }
    Fake().Wake.notify_all();
}

LW_FAKE_EXPORT void WBP_Stop() {
    Count("WBP_Stop");
    std::lock_guard g(Fake().Lock);
    Fake().Started = false;
}

LW_FAKE_EXPORT void WBP_GetSensorSize(uint64_t* w, uint64_t* h) {
    Count("WBP_GetSensorSize");
    *w = 1920;
    *h = 1080;
}

LW_FAKE_EXPORT int32_t WBP_GetContactArray(void* hct, TCONTACT_DATA* dst, uint64_t n) {
    Count("WBP_GetContactArray");
    std::lock_guard g(Fake().Lock);
    const auto* slot = static_cast<const TSlot*>(hct);
    const uint64_t have = std::min<uint64_t>(n, slot->Records.size());
    std::memcpy(static_cast<void*>(dst), slot->Records.data(), have * sizeof(TCONTACT_DATA));
    return static_cast<int32_t>(have);
}

LW_FAKE_EXPORT uint32_t WBP_GetContactDataBytesize() {
    return sizeof(TCONTACT_DATA);
}
LW_FAKE_EXPORT void WBP_SetSkipFrameNumber(uint64_t) {
    Count("WBP_SetSkipFrameNumber");
}
LW_FAKE_EXPORT void WBP_SetStabilizationScale(double) {
    Count("WBP_SetStabilizationScale");
}
LW_FAKE_EXPORT void WBP_SetMinAgeToSend(uint64_t v) {
    Count("WBP_SetMinAgeToSend");
    Fake().MinAge = v;
}
LW_FAKE_EXPORT uint64_t WBP_GetMinAgeToSend() {
    return Fake().MinAge;
}
LW_FAKE_EXPORT void WBP_SetBinarizationThreshold(double v) {
    Fake().Threshold = v;
}
LW_FAKE_EXPORT double WBP_GetBinarizationThreshold() {
    return Fake().Threshold;
}
LW_FAKE_EXPORT void WBP_SetMappingMatrix(double a, double b, double c, double d, double e, double f) {
    Count("WBP_SetMappingMatrix");
    std::lock_guard g(Fake().Lock);
    const double m[6] = {a, b, c, d, e, f};
    std::memcpy(Fake().Matrix, m, sizeof m);
}
#ifndef LW_FAKE_LEAVE_OUT_GET_MAPPING
LW_FAKE_EXPORT void WBP_GetMappingMatrix(double* a, double* b, double* c, double* d, double* e, double* f) {
    std::lock_guard g(Fake().Lock);
    const double* m = Fake().Matrix;
    *a = m[0], *b = m[1], *c = m[2], *d = m[3], *e = m[4], *f = m[5];
}
#endif
LW_FAKE_EXPORT void WBP_SetObjectRecognitionInputRange(double lo, double hi) {
    Fake().RangeMin = lo;
    Fake().RangeMax = hi;
}
LW_FAKE_EXPORT void WBP_GetObjectRecognitionInputRange(double* lo, double* hi) {
    *lo = Fake().RangeMin;
    *hi = Fake().RangeMax;
}

// ---- test-only exports

// Posts one set now, from the caller's thread.
LW_FAKE_EXPORT void WBPFake_PostSet(const TCONTACT_DATA* recs, uint32_t count) {
    PostSet(recs, count);
}

// The sets (counts[i] records each, back to back in recs) play once from the library's thread, one
// every interval, while the sensor is started.
LW_FAKE_EXPORT void WBPFake_SetScript(const TCONTACT_DATA* recs, const uint32_t* counts, uint32_t sets,
                                      uint32_t intervalMs) {
    TFake& f = Fake();
    {
        std::lock_guard g(f.Lock);
        f.Script.clear();
        for (uint32_t i = 0; i < sets; ++i) {
            f.Script.emplace_back(recs, recs + counts[i]);
            recs += counts[i];
        }
        f.IntervalMs = intervalMs;
        f.ScriptPending = true;
    }
    f.Wake.notify_all();
}

// How often the named entry point was called; a null name clears every count.
LW_FAKE_EXPORT int WBPFake_Calls(const char* name) {
    std::lock_guard g(Fake().Lock);
    if (!name) {
        for (int& c : Fake().Calls)
            c = 0;
        return 0;
    }
    const int i = CountIndex(name);
    return i < 0 ? 0 : Fake().Calls[i];
}
