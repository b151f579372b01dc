/*
 * Polls for a colour picked outside the program, from an exchange file and from an optional
 * capture library, and reports it when it changes. Init loads the library and starts it;
 * ProcessInput is then called repeatedly and asks the file first, then the library. Without the
 * library the file source still works, because each source has its own enabling flag.
 */
#include "uColorCapture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "uConsole.h"
#include "uTranslate.h"
#include "uTypes.h"
#include "uWin8API.h"

namespace lw {

namespace {

void ConsoleLine(const std::string& s, uint8_t color) {
    if (Console) Console->Display(s, color);
}

// A missing required symbol throws, while a missing optional one comes back as null and must be
// tested before the call.
template <class F> F Bind(const TDynLib& Lib, const char* Name, bool Required) {
    void* p = Lib.Symbol(Name);
    if (!p && Required) {
        char buf[256];
        std::snprintf(buf, sizeof buf, _("Procedure %s failed to load properly."), Name);
        throw std::runtime_error(buf);
    }
    return reinterpret_cast<F>(p);
}

} // namespace

bool ReadColorExchangeFile(const std::string& FileName, int& R, int& G, int& B) {
    std::error_code ec;
    if (FileName.empty() || !std::filesystem::is_regular_file(FileName, ec)) return false;
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return false;
    char buf[64];
    in.read(buf, sizeof buf);
    if (in.bad()) return false;
    // A file shorter than the buffer sets the fail and end flags but not bad, so gcount gives the
    // real length. At most 64 bytes are looked at.
    std::string line(buf, static_cast<size_t>(in.gcount()));
    const size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos) line.resize(end);
    // Of a 12-character line only the last six count: "112233AABBCC" becomes "AABBCC". The line
    // end must be cut first, or the length would not match.
    if (line.size() == 12) line = line.substr(6);
    HexTextToRGB(line, R, G, B);
    return true;
}

void TColorCapturer::LoadDLL(const std::string& aDLLNameWithFullPath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(aDLLNameWithFullPath, ec)) {
        // No capture library on this system: the source is simply absent.
        FViaAPIEnabled = false;
        FAbsentReason = _("no colour-capture library on this system");
        return;
    }
    // The lw:: prefix is required, since the member function of the same name would otherwise hide
    // the free one.
    FLib = lw::LoadDLL(aDLLNameWithFullPath);
    if (FLib.Loaded()) {
        try {
            FInit = Bind<TInitFunc>(FLib, "Init", true);
            FGetColorCaptureState = Bind<TGetCaptureStateFunc>(FLib, "GetColorCaptureState", true);
            FFinalize = Bind<TFinalizeFunc>(FLib, "Finalize", true);
            DoMath = Bind<TMyTestFunction>(FLib, "DoMath", false);
        } catch (...) {
            // Nothing half-bound stays behind: no later poll reaches the library.
            UnLoadDLL();
            FAbsentReason = _("the colour-capture library lacks an entry point");
            throw;
        }
        FAbsentReason.clear();
    } else {
        FAbsentReason = _("the colour-capture library could not be loaded");
    }
    FViaAPIEnabled = FLib.Loaded();
}

void TColorCapturer::UnLoadDLL() {
    // The entry points are addresses inside the library, so they are cleared together with it.
    // Callers test them for null.
    FLib = TDynLib{};
    FInit = nullptr;
    FFinalize = nullptr;
    FGetColorCaptureState = nullptr;
    DoMath = nullptr;
    FViaAPIEnabled = false;
}

int32_t TColorCapturer::Init(uintptr_t aHWnd) {
    if (!IsWin8OrLater) return -1;
    LoadDLL(ProgramFolder() + "Lib/x64/ColorCapture64.so");
    // Also covers an absent or unloadable library, which leaves these pointers null. A library
    // lacking a required entry point makes LoadDLL throw instead, and that exception passes
    // through Init.
    if (!FInit || !FGetColorCaptureState) return -1;
    if (DoMath) DoMath(12, 3);
    return FInit(aHWnd, false);
}

bool TColorCapturer::ProcessInput() {
    if (!Enabled()) return false;
    if (OnBeforeProcess) OnBeforeProcess(*this);
    bool gotColor = false;
    if (ViaFileEnabled && FileReadPending) {
        // Cleared before reading, so each request gives one attempt, whether or not the file can
        // be read.
        FileReadPending = false;
        int r = 0, g = 0, b = 0;
        if (ReadColorExchangeFile(ExchangeFile, r, g, b)) {
            aR = r;
            aG = g;
            aB = b;
            gotColor = true;
            char buf[600];
            std::snprintf(buf, sizeof buf, "Via %s", ExchangeFile.c_str());
            ConsoleLine(buf, 3);
        }
    }
    if (FViaAPIEnabled && FGetColorCaptureState) {
        // Locals take the result, so a call that returns false cannot disturb the current colour.
        // When both sources deliver in one pass, the library's colour replaces the file's.
        int32_t r = aR, g = aG, b = aB;
        if (FGetColorCaptureState(&r, &g, &b)) {
            aR = r;
            aG = g;
            aB = b;
            gotColor = true;
            ConsoleLine("Via API", 3);
        }
    }
    bool result = false;
    // The same colour twice in a row is reported once; a change in one component is enough to
    // report again. The last colour is stored after OnCapture, so if that handler throws, the
    // colour still counts as new at the next capture.
    if (gotColor && (aR != FLastR || aG != FLastG || aB != FLastB)) {
        if (OnCapture) OnCapture(aR, aG, aB);
        char buf[80];
        std::snprintf(buf, sizeof buf, "captured RGB %d %d %d", aR, aG, aB);
        ConsoleLine(buf, 3);
        result = true;
        FLastR = aR;
        FLastG = aG;
        FLastB = aB;
    }
    if (OnAfterProcess) OnAfterProcess(*this);
    return result;
}

} // namespace lw
