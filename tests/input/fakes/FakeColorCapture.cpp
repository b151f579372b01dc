// A scripted colour-capture library: Fake_Capture makes the next poll report a colour.
#include <cstdint>

namespace {
// Set by Fake_Capture and cleared by the poll that reports it, so a capture is seen by one
// GetColorCaptureState; a second capture before that poll replaces the first.
bool Pending = false;
int32_t R = 0, G = 0, B = 0;
int32_t DoMathX = 0, DoMathY = 0;
} // namespace

extern "C" {
__attribute__((visibility("default"))) int32_t Init(uintptr_t, bool) { return 0; }
__attribute__((visibility("default"))) int32_t Finalize() { return 0; }
__attribute__((visibility("default"))) bool GetColorCaptureState(int32_t* r, int32_t* g, int32_t* b) {
    if (!Pending) return false;
    Pending = false;
    *r = R;
    *g = G;
    *b = B;
    return true;
}
__attribute__((visibility("default"))) int32_t DoMath(int32_t x, int32_t y) {
    DoMathX = x;
    DoMathY = y;
    return x * y;
}

__attribute__((visibility("default"))) void Fake_Capture(int32_t r, int32_t g, int32_t b) {
    Pending = true;
    R = r;
    G = g;
    B = b;
}
// Packs both arguments into one number: DoMath(3, 4) gives 304. They can be told apart while y
// stays within 0 to 99.
__attribute__((visibility("default"))) int32_t Fake_DoMathArgs() { return DoMathX * 100 + DoMathY; }
}
