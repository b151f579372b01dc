#pragma once
// The colour capturer: a colour-sensing pen picks a colour from a real object and it reaches the
// colour panel. Two sources: the exchange file that the pen's companion application writes (its
// first line holds six upper-case hexadecimal digits, RRGGBB) and the capture library
// (Lib/x64/ColorCapture64.so beside the program). Polled once per frame; a colour that differs from
// the last one reported raises OnCapture.
//
// Main thread only (the folder watch's notice only sets FileReadPending on the main thread).
#include <cstdint>
#include <functional>
#include <string>

#include "uLibLoading.h"

namespace lw {

enum TCaptureMode : int { cmNone = 0, cmSingleColor = 1, cmTwoColor = 2, cmThreeColor = 3 };

// The colour of the exchange file's first line (at most 64 bytes are read; CR or LF ends the line):
// a 12-character line carries it in its characters 7 to 12, any other line is taken whole. False
// when the file is missing or cannot be read; a line that is no colour reads as black.
bool ReadColorExchangeFile(const std::string& FileName, int& R, int& G, int& B);

class TColorCapturer {
public:
    // The library's entry points (C calls).
    using TInitFunc = int32_t (*)(uintptr_t hWnd, bool MultiThread);
    using TFinalizeFunc = int32_t (*)();
    using TGetCaptureStateFunc = bool (*)(int32_t* aR, int32_t* aG, int32_t* aB);
    using TMyTestFunction = int32_t (*)(int32_t X, int32_t Y);
    using TNotifyEvent = std::function<void(TColorCapturer& Sender)>;

    TColorCapturer() = default;
    TColorCapturer(const TColorCapturer&) = delete;
    TColorCapturer& operator=(const TColorCapturer&) = delete;

    // Binds the entry points ("DoMath" may be missing). A missing file is no error here (no box);
    // a file that does not load shows its box; a missing entry point throws
    // "Procedure %s failed to load properly.". ViaAPIEnabled follows whether it is loaded.
    void LoadDLL(const std::string& aDLLNameWithFullPath);
    void UnLoadDLL();
    bool LibLoaded() const { return FLib.Loaded(); }
    // Loads the library from the program folder (by its full path; the current folder stays as it
    // is) and starts it: the library's "Init" result, or -1 without one.
    int32_t Init(uintptr_t aHWnd);
    // One poll: true when a new colour was reported.
    bool ProcessInput();

    bool Present() const { return LibLoaded(); }
    const std::string& AbsentReason() const { return FAbsentReason; }

    bool Enabled() const { return (ViaFileEnabled || FViaAPIEnabled) && !TempDisable; }
    bool ViaAPIEnabled() const { return FViaAPIEnabled; }
    // Takes effect only while the library is loaded; otherwise it stays false.
    void SetViaAPIEnabled(bool v) { FViaAPIEnabled = v && LibLoaded(); }

    // How many pans a captured colour dips the brush into; the capturer itself does not use it.
    TCaptureMode CaptureMode = cmSingleColor;
    bool TempDisable = false;
    bool ViaFileEnabled = false;
    // The exchange file's full name (the system settings name it).
    std::string ExchangeFile;
    // The exchange file changed since it was last read (the folder watch sets it).
    bool FileReadPending = false;

    // A captured colour (components 0..255); the main window binds it.
    std::function<void(int R, int G, int B)> OnCapture;
    TNotifyEvent OnBeforeProcess, OnAfterProcess, OnInitFail;

    // The last colour reported.
    int32_t LastR() const { return FLastR; }
    int32_t LastG() const { return FLastG; }
    int32_t LastB() const { return FLastB; }

private:
    TDynLib FLib;
    int32_t FLastR = 0, FLastG = 0, FLastB = 0;
    TInitFunc FInit = nullptr;
    TFinalizeFunc FFinalize = nullptr;
    TGetCaptureStateFunc FGetColorCaptureState = nullptr;
    TMyTestFunction DoMath = nullptr;
    bool FViaAPIEnabled = false;
    int32_t aR = 0, aG = 0, aB = 0;
    std::string FAbsentReason;
};

} // namespace lw
