// A scripted dial bridge: the tests press and turn it through its Fake_ calls and read what the
// program asked of it. Built without "AddMenuItem" when LW_FAKE_NO_ADD_MENU_ITEM is defined.
#include <cstdint>
#include <thread>

namespace {
using TSimpleCallback = void (*)();
using TGetProperty = bool (*)(uint32_t, float*);
TGetProperty GetProperty = nullptr;
TSimpleCallback Acquired = nullptr, Lost = nullptr;
int32_t InitResult = 0;
float AccDelta = 0.0f, Resolution = 0.0f;
int32_t Clicks = 0, Selected = 0, StateCalls = 0, FinalizeCalls = 0;
} // namespace

extern "C" {
__attribute__((visibility("default"))) int32_t Init(uintptr_t, bool) { return InitResult; }
__attribute__((visibility("default"))) int32_t SetRotationResolution(float r) {
    Resolution = r;
    return 0;
}
__attribute__((visibility("default"))) void GetDialState(float* d, int32_t* c, int32_t* s) {
    ++StateCalls;
    *d = AccDelta;
    *c = Clicks;
    *s = Selected;
    AccDelta = 0.0f;
    Clicks = 0;
}
__attribute__((visibility("default"))) int32_t Finalize() {
    ++FinalizeCalls;
    return 0;
}
__attribute__((visibility("default"))) bool RegisterCallback(TGetProperty p, TSimpleCallback a, TSimpleCallback l) {
    GetProperty = p;
    Acquired = a;
    Lost = l;
    return true;
}
#ifndef LW_FAKE_NO_ADD_MENU_ITEM
__attribute__((visibility("default"))) int32_t AddMenuItem(const char16_t*, const char16_t*, TSimpleCallback) {
    return 0;
}
#endif

// ---- the script
__attribute__((visibility("default"))) void Fake_SetInitResult(int32_t r) { InitResult = r; }
__attribute__((visibility("default"))) void Fake_Press() { ++Clicks; }
__attribute__((visibility("default"))) void Fake_Turn(float d) { AccDelta += d; }
__attribute__((visibility("default"))) void Fake_Select(int32_t i) { Selected = i; }
// Control taken or lost, as the platform reports it: from a thread of its own.
__attribute__((visibility("default"))) void Fake_Control(bool inControl) {
    std::thread([inControl] {
        if (inControl && Acquired) Acquired();
        if (!inControl && Lost) Lost();
    }).join();
}
__attribute__((visibility("default"))) bool Fake_Property(uint32_t id, float* v) {
    return GetProperty && GetProperty(id, v);
}
__attribute__((visibility("default"))) int32_t Fake_StateCalls() { return StateCalls; }
__attribute__((visibility("default"))) float Fake_Resolution() { return Resolution; }
__attribute__((visibility("default"))) int32_t Fake_FinalizeCalls() { return FinalizeCalls; }
}
