/*
 * Connects a rotary dial through a bridge library loaded at run time and turns its state into
 * click and rotate events. Init loads the library, binds its entry points and registers the
 * callbacks; after that ProcessInput has to be called repeatedly to poll it. The callbacks carry
 * no object, so they share one atomic flag that tells the poll whether the dial is in control.
 * Without a usable bridge the dial stays disabled and FAbsentReason says why.
 */
#include "uSurfaceDial.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "uConsole.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uWin8API.h"

namespace lw {

namespace {

// Written by the bridge's callbacks (any thread), read by the poll.
std::atomic<bool> DialInControl{false};

// The translated text is the format string, so each translation must keep exactly one %s. A result
// over 255 characters is cut.
std::string ProcedureError(const char* Name) {
    char buf[256];
    std::snprintf(buf, sizeof buf, _("Procedure %s failed to load properly."), Name);
    return buf;
}

// The cast is unchecked, so F must match the signature the bridge exports. A missing symbol
// throws, which LoadDLL turns into a message and a disabled dial.
template <class F> F Bind(const TDynLib& Lib, const char* Name) {
    void* p = Lib.Symbol(Name);
    if (!p) throw std::runtime_error(ProcedureError(Name));
    return reinterpret_cast<F>(p);
}

} // namespace

// Members are destroyed only after this body, so FLib still holds the bridge while FFinalize runs.
TSurfaceDial::~TSurfaceDial() {
    if (LibLoaded() && FFinalize) FFinalize();
}

bool TSurfaceDial::InControl() {
    return DialInControl.load();
}

bool TSurfaceDial::GetPropertyCallback(uint32_t, float* value) {
    if (value) *value = 14.5f;
    return true;
}

void TSurfaceDial::ControlAcquiredCallback() {
    DialInControl.store(true);
}

void TSurfaceDial::ControlLostCallback() {
    DialInControl.store(false);
}

// A missing file or a failed load is only noted in FAbsentReason; a missing entry point also shows
// a message box.
void TSurfaceDial::LoadDLL(const std::string& aDLLNameWithFullPath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(aDLLNameWithFullPath, ec)) {
        // No bridge on this system: the dial is simply absent.
        FEnabled = false;
        FAbsentReason = _("no dial bridge on this system");
        return;
    }
    FLib = lw::LoadDLL(aDLLNameWithFullPath);
    if (!FLib.Loaded()) {
        FEnabled = false;
        FAbsentReason = _("the dial bridge could not be loaded");
        return;
    }
    try {
        FInit = Bind<TInitFunc>(FLib, "Init");
        FSetRotationResolution = Bind<TSetRotResFunc>(FLib, "SetRotationResolution");
        FGetDialState = Bind<TGetDialStatusFunc>(FLib, "GetDialState");
        FFinalize = Bind<TFinalizeFunc>(FLib, "Finalize");
        FRegisterCallback = Bind<TRegisterCallbackFunc>(FLib, "RegisterCallback");
        FAddMenuItem = Bind<TAddMenuItemFunc>(FLib, "AddMenuItem");
        FEnabled = true;
        FAbsentReason.clear();
    } catch (const std::exception& e) {
        ShowMessageBox(TMsgKind::mkError, _("Error"),
                       std::string(_("Error loading SurfaceDial.dll functions (")) + e.what() + ")\n" +
                           _("You may need to update Windows to get proper Surface Dial support."));
        FEnabled = false;
        FAbsentReason = _("the dial bridge lacks an entry point");
    }
}

// The pointers lead into the library, so they are cleared along with it. FAbsentReason is left for
// the caller to set.
void TSurfaceDial::UnLoadDLL() {
    FLib = TDynLib{};
    FInit = nullptr;
    FFinalize = nullptr;
    FRegisterCallback = nullptr;
    FSetRotationResolution = nullptr;
    FGetDialState = nullptr;
    FAddMenuItem = nullptr;
    FEnabled = false;
}

// Returns the text of an exception, otherwise "". An absent bridge therefore gives "" as well, and
// so does a failed start, which is told through OnInitFail once the reason is set.
std::string TSurfaceDial::Init(uintptr_t aHWnd) {
    FWindowHandle = aHWnd;
    try {
        if (IsWin8OrLater) LoadDLL(ProgramFolder() + "Lib/x64/DialBridge64.so");
        if (FEnabled) {
            if (FInit(aHWnd, false) != 0) {
                UnLoadDLL();
                FAbsentReason = _("the dial bridge failed to start");
                if (OnInitFail) OnInitFail(*this);
            } else {
                FRegisterCallback(&GetPropertyCallback, &ControlAcquiredCallback, &ControlLostCallback);
                AddMenuItem("\\Lib\\Brush.png", "Brush1");
            }
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

void TSurfaceDial::SetRotationResolution(float v) {
    FRotationResolution = v;
    if (LibLoaded() && FSetRotationResolution) FSetRotationResolution(v);
}

void TSurfaceDial::ApplySelectedItem(int32_t) {
    SetRotationResolution(1.0f);
}

void TSurfaceDial::OnMenuVisibleToggle(bool HUDMenuVisible, int HUDMenuSelect) {
    if (HUDMenuVisible || FSelectedItem != 0)
        SetRotationResolution(1.0f);
    else
        ApplySelectedItem(HUDMenuSelect);
}

bool TSurfaceDial::ProcessInput() {
    if (!Enabled() || !FGetDialState) return false;
    if (OnBeforeProcess) OnBeforeProcess(*this);
    bool result = false;
    if (DialInControl.load()) {
        float accDelta = 0.0f;
        int32_t clickCount = 0;
        // Starts as the current item, so a bridge that leaves it unwritten changes nothing. A new
        // item is applied before the click and rotate handlers run.
        int32_t lastSelected = FSelectedItem;
        FGetDialState(&accDelta, &clickCount, &lastSelected);
        if (lastSelected != FSelectedItem) {
            FSelectedItem = lastSelected;
            ApplySelectedItem(lastSelected);
        }
        // Several clicks since the last poll give a single OnClick. A changed selection alone does
        // not make the result true.
        if (clickCount >= 1) {
            if (OnClick) OnClick(*this);
            result = true;
        }
        if (accDelta != 0.0f) {
            if (OnRotate) OnRotate(accDelta);
            result = true;
        }
    }
    if (OnAfterProcess) OnAfterProcess(*this);
    return result;
}

// Both handlers hold Dial by reference, so it must outlive their use by the console.
void PauseDialAroundConsoleLines(TConsole& Console, TSurfaceDial& Dial) {
    Console.SetOnBeforeDisplay([&Dial](TConsole*) { Dial.SetTempDisable(true); });
    Console.SetOnAfterDisplay([&Dial](TConsole*) { Dial.SetTempDisable(false); });
}

} // namespace lw
