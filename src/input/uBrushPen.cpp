/*
 * Drives a brush and touch sensor through a library loaded at run time, and turns its contact
 * messages into pointer, multi-touch, mouse and ellipse callbacks. OnWacomBrushPenMessage fills
 * the current contact buffer and reports strokes and touches at once; ProcessInput, run per frame,
 * sends the ellipse, handles input that landed on the GUI and flips the two buffers, so the
 * previous contacts stay available for comparing ids. A negative age marks a contact already
 * processed. LoadLib must come before Init, which gives the library its message target; without a
 * library the calls to it are skipped and getters fall back to defaults.
 */
#include "uBrushPen.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "uClock.h"

namespace lw {

namespace {

// Formats printf-style into a fixed buffer, so a result is cut at 511 characters. Strings must be
// passed as C strings, because the arguments go straight to snprintf.
std::string Fmt(const char* fmt, auto... a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, a...);
    return buf;
}

// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4. The value
// must be finite and within int range; contacts with non-finite numbers are dropped before they
// get here.
int RoundI(double v) {
    return static_cast<int>(std::nearbyint(v));
}

// Eases from 0 at e0 to 1 at e1 and stays flat outside. The two edges must differ, as their
// distance is the divisor. With edges 3 and 6, x = 4 gives t = 1/3 and a result of about 0.26.
float SmoothStep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

// ---- records

int TCONTACT_DATA::GetBrushSize() const {
    return RoundI(std::min(axis_l, axis_s));
}

bool TCONTACT_DATA::IsFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(axis_l) && std::isfinite(axis_s) &&
           std::isfinite(radian);
}

// Reserving kMaxContacts for each buffer lets a message resize its buffer without allocating,
// since the count is clamped to that maximum beforehand.
void TContactPPBuffer::Init() {
    FCurid = 0;
    FPrevid = 1;
    for (auto& c : FContacts) {
        c.clear();
        c.reserve(kMaxContacts);
    }
}

bool TContactPPBuffer::GetCurrentContact(size_t aContactIndex, TCONTACT_DATA& aContact) const {
    if (aContactIndex >= Current().size()) return false;
    aContact = Current()[aContactIndex];
    return true;
}

TCONTACTS TContactPPBuffer::FilteroutPalms(const TCONTACTS& aContacts) {
    TCONTACTS r;
    for (const auto& c : aContacts)
        if (c.ObjectType != otPalm) r.push_back(c);
    return r;
}

// ---- the manager

TBrushPenManager::TBrushPenManager() {
    Buffer.Init();
    FResetJustStoppedTimer = Clock().CreateTimer();
    FResetJustStoppedTimer->SetEnabled(false);
    FResetJustStoppedTimer->SetInterval(500);
    // Ends the just-stopped period that Stop opened and turns the timer off, so it does not
    // repeat.
    FResetJustStoppedTimer->OnTimer = [this](TTimer& t) {
        FJustStopped = false;
        if (DebugMode && DebugMode() && DebugConsole) DebugConsole("OnResetJustStoppedTimerTimer", 2);
        t.SetEnabled(false);
    };
    // No library yet: these are stored, not sent.
    Setst_stab_coef(1.0);
    Setst_skip_frame_num(1);
    Setst_min_age_to_send(0);
    SetAllowIdleState(false);
}

TBrushPenManager::~TBrushPenManager() = default;

void TBrushPenManager::Log(const std::string& aMsg, bool aForce, uint8_t aColorCode) {
    if (OnLog && (aForce || LoggingEnabled)) OnLog(aMsg, false, aColorCode);
}

void TBrushPenManager::Log(const char* aMsg, bool aForce, uint8_t aColorCode) {
    if (OnLog && (aForce || LoggingEnabled)) OnLog(aMsg, false, aColorCode);
}

std::string TBrushPenManager::ObjectTypeToString(int aType) {
    static const char* const names[] = {"Unknown", "Brush BIG", "Finger IDX", "Brush L",
                                        "PALM",    "PEN",       "Brush S"};
    return aType >= 0 && aType <= 6 ? names[aType] : "";
}

std::string TBrushPenManager::StatusToString(int aStatus) {
    static const char* const names[] = {"UNUSED", "DOWN", "MOVED", "UP"};
    return aStatus >= 0 && aStatus <= 3 ? names[aStatus] : "";
}

std::string TBrushPenManager::ContactsToString(const TCONTACTS& c) const {
    std::string s = Fmt("[Count: %d]", int(c.size()));
    for (const auto& r : c) {
        const float* v = r.Score.ary_value;
        s += Fmt(
            " (id:%d x:%.1f, y:%.1f a:%.1f, b:%.1f ang:%.2f, type:%s conf:[BB %.1f Fg %.1f LB %.1f PM %.1f "
            "PN %.1f SB %.1f] St:%s time:%d age:%d)",
            r.id, r.x, r.y, r.axis_l, r.axis_s, r.radian, ObjectTypeToString(r.ObjectType).c_str(), v[0],
            v[1], v[2], v[3], v[4], v[5], StatusToString(r.Status).c_str(), int(r.time), r.age);
    }
    return s;
}

void TBrushPenManager::LogContacts(const TCONTACTS& c) {
    // Built only when someone reads it: a frame allocates nothing otherwise.
    if (!OnLog || !LoggingEnabled) return;
    bool marked = false;
    for (const auto& r : c)
        marked = marked || r.Status == csDown || r.Status == csUp;
    Log(ContactsToString(c), false, marked ? 1 : 0);
}

// ---- loading

template <class F> F TBrushPenManager::Bind(const char* name) {
    // Throws when the symbol is missing, which makes LoadLib fail as a whole: a library without
    // one of the expected entry points is refused.
    void* p = WTHandle.Symbol(name);
    if (!p) throw std::runtime_error(Fmt("Procedure %s failed to load properly.", name));
    return reinterpret_cast<F>(p);
}

bool TBrushPenManager::LoadLib() {
    namespace fs = std::filesystem;
    // The program's own Lib/x64/ first, then the folders of the system's library path.
    FLibPath.clear();
    std::vector<fs::path> candidates{fs::path(ProgramFolder()) / "Lib" / "x64" / kLibName};
    if (const char* ld = std::getenv("LD_LIBRARY_PATH")) {
        std::string s(ld);
        // Splits at colons and skips empty entries: "/a::/b" yields /a, then an empty piece at
        // index 3, then /b. Stepping past the end with b = e + 1 ends the loop.
        for (size_t b = 0; b <= s.size();) {
            const size_t e = std::min(s.find(':', b), s.size());
            if (e > b) candidates.push_back(fs::path(s.substr(b, e - b)) / kLibName);
            b = e + 1;
        }
    }
    for (const char* d : {"/usr/local/lib", "/usr/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib", "/lib"})
        candidates.push_back(fs::path(d) / kLibName);
    for (const auto& c : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(c, ec)) {
            FLibPath = c;
            break;
        }
    }
    BrushPenDLLPresent = !FLibPath.empty();
    if (!BrushPenDLLPresent) {
        Log(Fmt("DLL not found: %s", kLibName), true);
        return false;
    }
    try {
        WTHandle = LoadDLL(FLibPath);
        if (!WTHandle.Loaded()) throw std::runtime_error(WTHandle.Error());
        DLLVersionString = GetFileVersionText(FLibPath);
        Log(Fmt("DLL %s (ver. %s) loaded ", kLibName, DLLVersionString.c_str()), true);
        WBP_SetAppWindow = Bind<decltype(WBP_SetAppWindow)>("WBP_SetAppWindow");
        WBP_Start = Bind<decltype(WBP_Start)>("WBP_Start");
        WBP_Stop = Bind<decltype(WBP_Stop)>("WBP_Stop");
        WBP_GetSensorSize = Bind<decltype(WBP_GetSensorSize)>("WBP_GetSensorSize");
        WBP_GetContactArray = Bind<decltype(WBP_GetContactArray)>("WBP_GetContactArray");
        WBP_GetContactDataBytesize = Bind<decltype(WBP_GetContactDataBytesize)>("WBP_GetContactDataBytesize");
        WBP_SetSkipFrameNumber = Bind<decltype(WBP_SetSkipFrameNumber)>("WBP_SetSkipFrameNumber");
        WBP_SetStabilizationScale = Bind<decltype(WBP_SetStabilizationScale)>("WBP_SetStabilizationScale");
        WBP_SetMinAgeToSend = Bind<decltype(WBP_SetMinAgeToSend)>("WBP_SetMinAgeToSend");
        WBP_GetMinAgeToSend = Bind<decltype(WBP_GetMinAgeToSend)>("WBP_GetMinAgeToSend");
        WBP_SetBinarizationThreshold =
            Bind<decltype(WBP_SetBinarizationThreshold)>("WBP_SetBinarizationThreshold");
        WBP_GetBinarizationThreshold =
            Bind<decltype(WBP_GetBinarizationThreshold)>("WBP_GetBinarizationThreshold");
        WBP_SetMappingMatrix = Bind<decltype(WBP_SetMappingMatrix)>("WBP_SetMappingMatrix");
        WBP_GetMappingMatrix = Bind<decltype(WBP_GetMappingMatrix)>("WBP_GetMappingMatrix");
        WBP_SetObjectRecognitionInputRange =
            Bind<decltype(WBP_SetObjectRecognitionInputRange)>("WBP_SetObjectRecognitionInputRange");
        WBP_GetObjectRecognitionInputRange =
            Bind<decltype(WBP_GetObjectRecognitionInputRange)>("WBP_GetObjectRecognitionInputRange");
    } catch (const std::exception& e) {
        Log(Fmt("Error loading brush pen DLL: %s", e.what()), true);
        return false;
    }
    return true;
}

// Clears the entry points before the handle is replaced, so none of them is left pointing into a
// library that is gone. The null checks before the calls then turn those calls into no-ops.
void TBrushPenManager::UnloadLib() {
    WBP_SetAppWindow = nullptr;
    WBP_Start = WBP_Stop = nullptr;
    WBP_GetSensorSize = nullptr;
    WBP_GetContactArray = nullptr;
    WBP_GetContactDataBytesize = nullptr;
    WBP_SetSkipFrameNumber = nullptr;
    WBP_SetStabilizationScale = nullptr;
    WBP_SetMinAgeToSend = nullptr;
    WBP_GetMinAgeToSend = nullptr;
    WBP_SetBinarizationThreshold = nullptr;
    WBP_GetBinarizationThreshold = nullptr;
    WBP_SetMappingMatrix = nullptr;
    WBP_GetMappingMatrix = nullptr;
    WBP_SetObjectRecognitionInputRange = nullptr;
    WBP_GetObjectRecognitionInputRange = nullptr;
    const bool was = WTHandle.Loaded();
    WTHandle = TDynLib();
    FEnabled = false;
    if (was) Log("Unloaded Lib");
}

// Stores the target and message number, empties the buffers and, with a library bound, tells it
// where to post. FInitialized is set only in that last case, so Init has to follow a successful
// LoadLib.
void TBrushPenManager::Init(uint32_t ahWnd, uint32_t aWM_APP) {
    hwnd_target_ = ahWnd;
    msg_user_def_ = aWM_APP;
    IsScalingVirtualBrush = true;
    Buffer.Init();
    if (BrushPenDLLPresent && WBP_SetAppWindow) {
        WBP_SetAppWindow(ahWnd, aWM_APP);
        Log("BrushPenManager init'ed");
        Log(Fmt("sizeof(TCONTACT_DATA) = %d bytes", int(sizeof(TCONTACT_DATA))));
        FInitialized = true;
    }
}

// ---- start, stop, idle

void TBrushPenManager::Start() {
    if (WBP_Start) {
        WBP_Start();
        Log("BrushPenManager Started", true);
    }
    // Set even without a library, so the idle logic keeps its state and does not call Start again
    // and again.
    FDLLStarted = true;
}

void TBrushPenManager::Stop() {
    if (WBP_Stop) {
        WBP_Stop();
        Log("BrushPenManager Stopped", true);
    }
    FDLLStarted = false;
    StartJustStoppedTimer();
}

void TBrushPenManager::StartJustStoppedTimer() {
    FJustStopped = true;
    FResetJustStoppedTimer->SetEnabled(false);
    FResetJustStoppedTimer->SetEnabled(true);
}

// Stops the device only when idling is allowed, the manager is enabled and the device runs;
// OnResetIdle is the mirror case. The started flag keeps repeated calls from stopping it twice.
void TBrushPenManager::OnIdle() {
    if (FAllowIdleState && FEnabled && DLLStarted()) Stop();
}

void TBrushPenManager::OnResetIdle() {
    if (FAllowIdleState && FEnabled && !DLLStarted()) Start();
}

// Withdrawing the permission while the device is stopped starts it at once, since OnResetIdle does
// nothing with idling forbidden.
void TBrushPenManager::SetAllowIdleState(bool v) {
    FAllowIdleState = v;
    if (!v && !FDLLStarted) Start();
}

void TBrushPenManager::SetIsControllingVirtualBrush(bool v) {
    FIsControllingVirtualBrush = v;
    if (!v && OnResetOrientationTurn) OnResetOrientationTurn();
}

// ---- the message

intptr_t TBrushPenManager::OnWacomBrushPenMessage(uint32_t /*Msg*/, uintptr_t WParam, intptr_t LParam) {
    // WParam holds the contact count in its low 32 bits and LParam the address of a contact
    // handle, which must still be readable when the message is handled.
    ++FMessageCount;
    FInputPending = true;
    if (FMessageCount < 2) UpdateSensorDimensions();
    FContactCount = static_cast<uint32_t>(WParam & 0xFFFFFFFFu);
    // A message that arrives from within ProcessInput is counted but not read, so the buffer in
    // use there is not resized under it.
    if (FIsProcessing) return 0;
    if (FContactCount > TContactPPBuffer::kMaxContacts) {
        Log(Fmt("Contact count %u clamped to %d", FContactCount, int(TContactPPBuffer::kMaxContacts)), true);
        FContactCount = TContactPPBuffer::kMaxContacts;
    }
    // A null handle address reads no contacts.
    if (LParam == 0) FContactCount = 0;
    TCONTACTS& cur = Buffer.Current();
    cur.resize(FContactCount);
    intptr_t result = 0;
    if (FContactCount > 0) {
        const THCONTACT hct = *reinterpret_cast<const THCONTACT*>(LParam);
        result = GetContactArray(hct, cur.data(), FContactCount);
        // Records with non-finite numbers give neither ellipse nor event.
        const size_t before = cur.size();
        std::erase_if(cur, [](const TCONTACT_DATA& c) { return !c.IsFinite(); });
        if (cur.size() != before) {
            Log(Fmt("Dropped %d contact(s) with non-finite coordinates", int(before - cur.size())), true);
            FContactCount = static_cast<uint32_t>(cur.size());
        }
    }
    // The first contact alone decides whether the input belongs to the GUI. FGUIInputPending then
    // holds until ProcessInput clears it, so later messages of the same frame take the GUI path
    // too.
    if (!cur.empty()) {
        const int px = RoundI(cur[0].x), py = RoundI(cur[0].y);
        if (OnCheckOnGUI && OnCheckOnGUI(px, py)) {
            FGUIInputPending = true;
            SimulateNormalMouse(px, py);
        }
    }
    if (OnGetInputData) OnGetInputData(cur, static_cast<int>(FContactCount));
    if (FGUIInputPending) {
        FDownEventPending = !cur.empty() && cur[0].Status == csDown;
        FUpEventPending = !cur.empty() && cur[0].Status == csUp;
    } else {
        // None or one contact is handled as a stroke, up to two also as touches: a count of 1
        // takes both paths, 2 only the second and 3 or more neither.
        if (FContactCount < 2) ProcessSingleContact();
        if (FContactCount <= 2) DetectMultiTouch();
    }
    FNoInputPendingFrameCount = 0;
    return result;
}

// Tracks the stroke of a single contact and calls down, move and up in that order. The counters
// use -1 for not running: pen-down sets FDownFrameCount to 0 and FUpFrameCount to -1, pen-up does
// the reverse. So a down message leaves FDownFrameCount at 1, the next move at 2, and the up at
// -1.
void TBrushPenManager::ProcessSingleContact() {
    const TCONTACTS& cur = Buffer.Current();
    if (cur.empty()) {
        FIsJustPenDown = FIsJustPenUp = false;
        if (FDownFrameCount >= 0) ++FDownFrameCount;
        ++FUpFrameCount;
        return;
    }
    const TCONTACT_DATA& c = cur[0];
    const int n = static_cast<int>(FContactCount);
    FIsJustPenDown = c.Status == csDown;
    if (FIsJustPenDown) {
        LogContacts(cur);
        Log("BrushPen Down");
        FIsStroking = true;
        ++FStrokeCount;
        FDownFrameCount = 0;
        // Judged once at pen-down by the longer axis: 16 by 5 counts as large. Until pen-up
        // EllipseScaleFor then gives the full scale, however narrow the contact gets.
        FDetectedLargeBrushForThisStroke = std::max(c.axis_l, c.axis_s) > 15.0;
        FUpFrameCount = -1;
        const float e = MasterWetnessEasyLevel ? MasterWetnessEasyLevel() : 0.0f;
        // Runs from 1 tick at a level of 3 or below to RenderMainMeshTickCount at 6 or above. With
        // a tick count of 5, level 4.5 gives 4 * 0.5 + 1 = 3. TickIsStroking counts the value
        // down.
        FShouldRenderMainMesh = RoundI(float(RenderMainMeshTickCount - 1) * SmoothStep(3.0f, 6.0f, e) + 1.0f);
        if (OnPointerDown) OnPointerDown(c, n);
    }
    if (OnPointerMove) OnPointerMove(c, n);
    FIsJustPenUp = c.Status == csUp;
    if (FIsJustPenUp) {
        LogContacts(cur);
        Log("BrushPen Up");
        FIsStroking = false;
        FDownFrameCount = -1;
        FUpFrameCount = 0;
        FDetectedLargeBrushForThisStroke = false;
        if (OnPointerUp) OnPointerUp(c, n);
    }
    if (FDownFrameCount >= 0) ++FDownFrameCount;
}

bool TBrushPenManager::SearchIDOnContactArray(const TCONTACTS& a, int32_t id, const char* what) {
    if (DebugMT) Log(Fmt("SearchIDOnContactArray(%s) Count = %d looking for ID %d", what, int(a.size()), id));
    for (const auto& r : a)
        if (r.id == id) return true;
    return false;
}

void TBrushPenManager::DetectMultiTouch() {
    const TCONTACTS& cur = Buffer.Current();
    const TCONTACTS& prev = Buffer.Previous();
    if (DebugMT && OnLog && LoggingEnabled) {
        Log(Fmt("Detecting MT Current buffer Count = %d", int(cur.size())));
        for (const TCONTACTS* a : {&cur, &prev}) {
            std::string s;
            for (const auto& r : *a)
                s += Fmt("[ID %d Status %d Type %s (%.0f, %.0f)] ", r.id, r.Status,
                         ObjectTypeToString(r.ObjectType).c_str(), r.x, r.y);
            Log(s);
        }
    }
    const int count = static_cast<int>(cur.size());
    for (const auto& c : cur) {
        const int x = RoundI(c.x), y = RoundI(c.y);
        const bool finger = c.ObjectType == otFinger;
        // An id already in the previous buffer is an old contact, so a repeated down status does
        // not announce it again.
        if (c.Status == csDown && !SearchIDOnContactArray(prev, c.id, "Detect Down")) {
            if (DebugMT) Log(Fmt("Downevent ID = %d", c.id), false, 3);
            if (OnMultiTouchDown) OnMultiTouchDown(x, y, c.id, count, finger);
        }
        if (OnMultiTouchMove) OnMultiTouchMove(x, y, c.id, count, finger);
        if (c.Status == csUp && !SearchIDOnContactArray(prev, c.id, "Detect Up")) {
            if (DebugMT) Log(Fmt("Upevent ID = %d", c.id), false, 3);
            if (OnMultiTouchUp) OnMultiTouchUp(x, y, c.id, count, finger);
        }
    }
}

// ---- the frame

bool TBrushPenManager::ProcessInput() {
    if (FIsProcessing) return false;
    if (!FInputPending) {
        ++FNoInputPendingFrameCount;
        // Tested for equality, so a run of quiet frames triggers the reset one time; the next
        // message that is read sets the count back to 0.
        if (FlagAutoResetManipluation && FNoInputPendingFrameCount == FUpStateCountThres) {
            if (OnResetManipulation) OnResetManipulation();
            Log("Reset Manipulation", false, 8);
        }
    }
    if (FGUIInputPending) FGUICursorDown = true;
    TCONTACTS& cur = Buffer.Current();
    const size_t n = cur.size();
    const bool result = n > 0;
    // These contacts were handled in an earlier frame and no message has replaced them, so there
    // is nothing to draw and the buffers must not flip.
    if (n > 0 && cur[0].age < 0) return false;
    // Clears the flag on leaving the scope, also when a callback throws; otherwise messages and
    // frames would be refused from then on.
    struct TGuard {
        bool& f;
        ~TGuard() { f = false; }
    } guard{FIsProcessing};
    FIsProcessing = true;
    MapAllContactToMonitorSpace(cur);
    if (n > 0) {
        LogContacts(cur);
        if (!FGUIInputPending) UpdateSceneSpaceEllipse(cur[0], 0.0f);
    }
    if (FGUIInputPending && n < 2) ProcessGUIInput();
    if (FDebugTouchDown && DebugConsole) {
        std::string s = Fmt("FUpFrameCount %d  FDownFrameCount %d", FUpFrameCount, FDownFrameCount) + " ";
        if (n > 0 || !Buffer.Previous().empty())
            s += Fmt("ProcessInput CurCount %d LastBufCount %d", int(n), int(Buffer.Previous().size()));
        DebugConsole(s, 3);
    }
    ++FProcessedFrameCount;
    FLastProcessedMessageNumber = FMessageCount;
    // Has to run before the flip: the buffer it resizes is the one that becomes current next.
    SetLastBufferSize(n);
    Buffer.FlipContactBufferIndices();
    FInputPending = false;
    FGUIInputPending = false;
    return result;
}

// The GUI counterpart of ProcessSingleContact, run per frame instead of per message and with mouse
// button events in place of pointer down and up. The cursor position was set by
// SimulateNormalMouse when the message came in. The pending flags are cleared at the end so that a
// click is sent one time.
void TBrushPenManager::ProcessGUIInput() {
    const TCONTACTS& cur = Buffer.Current();
    FIsJustPenDown = FDownEventPending;
    if (FDownEventPending) {
        FIsStroking = true;
        ++FStrokeCount;
        FDownFrameCount = 0;
        FUpFrameCount = -1;
        Log("BrushPen Down ToGUI");
        if (SimulateMouse) SimulateMouse(TMouseSimulation::msLeftDown, FCursorX, FCursorY);
    }
    if (!cur.empty() && OnPointerMove) OnPointerMove(cur[0], static_cast<int>(FContactCount));
    if (FUpEventPending) {
        FIsStroking = false;
        FDownFrameCount = -1;
        FUpFrameCount = 0;
        FGUICursorDown = false;
        Log("BrushPen Up ToGUI");
        if (SimulateMouse) SimulateMouse(TMouseSimulation::msLeftUp, FCursorX, FCursorY);
    }
    if (FDownFrameCount >= 0) ++FDownFrameCount;
    if (cur.empty()) ++FUpFrameCount;
    FDownEventPending = FUpEventPending = false;
}

void TBrushPenManager::SetLastBufferSize(size_t aSize) {
    // Records that appear when the array grows count as processed: they are no contacts.
    TCONTACTS& prev = Buffer.Previous();
    const size_t old = prev.size();
    prev.resize(aSize);
    for (size_t i = old; i < aSize; ++i)
        prev[i].age = -1;
}

// Only flips the sign of the ages and leaves the positions as they are: 5 becomes -5, which marks
// the contact as processed. A second pass over the same records would undo the mark, hence the age
// check in ProcessInput before this call.
void TBrushPenManager::MapAllContactToMonitorSpace(TCONTACTS& ary_contact) {
    for (auto& c : ary_contact)
        c.age = -c.age;
}

bool TBrushPenManager::GetPosFromFirstContact(int& X, int& Y) const {
    const TCONTACTS& cur = Buffer.Current();
    if (cur.empty()) return false;
    X = RoundI(cur[0].x);
    Y = RoundI(cur[0].y);
    return true;
}

// Remembers the position as well, because ProcessGUIInput sends its button events there.
void TBrushPenManager::SimulateNormalMouse(int X, int Y) {
    FCursorX = X;
    FCursorY = Y;
    if (SimulateMouse) SimulateMouse(TMouseSimulation::msMove, X, Y);
}

void TBrushPenManager::TickIsStroking() {
    if (FShouldRenderMainMesh > 0) --FShouldRenderMainMesh;
}

// ---- the ellipse

float TBrushPenManager::EllipseScaleFor(float Screen_l, float Screen_s) const {
    if (FDetectedLargeBrushForThisStroke) return DirectEllipseScale;
    // Blends by the shorter side from the thin scale at 15 or less to the full scale at 30 or
    // more; 22.5 gives f = 0.5, the middle of the two.
    const float f = std::clamp((std::min(Screen_l, Screen_s) - 15.0f) / 15.0f, 0.0f, 1.0f);
    return DirectEllipseScale_Thin + (DirectEllipseScale - DirectEllipseScale_Thin) * f;
}

void TBrushPenManager::UpdateSceneSpaceEllipse(float Screen_x, float Screen_y, float Screen_l, float Screen_s,
                                               float Screen_angle) {
    if (OnSceneEllipse)
        OnSceneEllipse(Screen_x, Screen_y, Screen_l, Screen_s, Screen_angle,
                       EllipseScaleFor(Screen_l, Screen_s) * 0.5f);
}

void TBrushPenManager::UpdateSceneSpaceEllipse(const TCONTACT_DATA& aContact,
                                               float /*ProcessedEllipseAngle*/) {
    UpdateSceneSpaceEllipse(float(aContact.x), float(aContact.y), float(aContact.axis_l),
                            float(aContact.axis_s), float(aContact.radian));
}

// With aAdjustForStrokeEnds the axes are overwritten in the buffer itself, so later readers of the
// current contact see 0.01 too.
void TBrushPenManager::UpdateSceneSpaceEllipse(bool aAdjustForStrokeEnds) {
    TCONTACTS& cur = Buffer.Current();
    if (cur.empty()) return;
    if (aAdjustForStrokeEnds) cur[0].axis_l = cur[0].axis_s = 0.01;
    UpdateSceneSpaceEllipse(cur[0], 0.0f);
}

void TBrushPenManager::MakeEndingEllipse(TCONTACT_DATA& aContact) {
    if (DebugConsole) DebugConsole(Fmt("velo (%.3f, %.3f)", aContact.velo_x, aContact.velo_y), 0);
    aContact.axis_l = aContact.axis_s = 0.01;
}

// ---- mapping and sensor

void TBrushPenManager::SendMappingMatrix() {
    if (WBP_SetMappingMatrix) WBP_SetMappingMatrix(FScaleX, 0, FShiftX, 0, FScaleY, FShiftY);
}

// aScaleX decides for both: at 0 or below the stored scales stay and the matrix is just sent
// again, which is how UpdateMonitorDimensions and UpdateSensorDimensions use it.
void TBrushPenManager::UpdateMappingScale(float aScaleX, float aScaleY) {
    if (aScaleX > 0) {
        FScaleX = aScaleX;
        FScaleY = aScaleY;
    }
    SendMappingMatrix();
}

void TBrushPenManager::SetShiftX(float v) {
    FShiftX = v;
    SendMappingMatrix();
}

void TBrushPenManager::SetShiftY(float v) {
    FShiftY = v;
    SendMappingMatrix();
}

void TBrushPenManager::UpdateMonitorDimensions(uint64_t aMonitor_w, uint64_t aMonitor_h) {
    st_monitor_w = aMonitor_w;
    st_monitor_h = aMonitor_h;
    UpdateMappingScale(0, 0);
}

// Asks only until both sizes are known. The ratio needs a height other than 0 and keeps its old
// value otherwise; 1920 by 1080 gives 1.78.
void TBrushPenManager::UpdateSensorDimensions() {
    if (st_sensor_w != 0 && st_sensor_h != 0) return;
    GetSensorSize();
    if (st_sensor_h != 0) st_aspect_ratio = float(double(st_sensor_w) / double(st_sensor_h));
    Log(Fmt("Sensor size (%d, %d) Ratio %.2f", int(st_sensor_w), int(st_sensor_h), st_aspect_ratio));
    UpdateMappingScale(0, 0);
}

void TBrushPenManager::GetSensorSize() {
    if (WBP_GetSensorSize) WBP_GetSensorSize(&st_sensor_w, &st_sensor_h);
}

// Without a library or handle the records are filled with defaults, so the caller does not read
// leftovers of an earlier message.
int32_t TBrushPenManager::GetContactArray(THCONTACT hct, PCONTACT_DATA a_p_ary_contact, uint64_t elm_num) {
    if (!WBP_GetContactArray || !hct) {
        for (uint64_t i = 0; i < elm_num; ++i)
            a_p_ary_contact[i] = TCONTACT_DATA{};
        return 0;
    }
    return WBP_GetContactArray(hct, a_p_ary_contact, elm_num);
}

void TBrushPenManager::SetMappingMatrix(double v00, double v01, double v02, double v10, double v11,
                                        double v12) {
    if (WBP_SetMappingMatrix) WBP_SetMappingMatrix(v00, v01, v02, v10, v11, v12);
}

void TBrushPenManager::GetMappingMatrix(double& v00, double& v01, double& v02, double& v10, double& v11,
                                        double& v12) {
    v00 = 1, v01 = 0, v02 = 0, v10 = 0, v11 = 1, v12 = 0;
    if (WBP_GetMappingMatrix) WBP_GetMappingMatrix(&v00, &v01, &v02, &v10, &v11, &v12);
}

std::string TBrushPenManager::MappingMatrixAsString() {
    if (!WBP_GetMappingMatrix) return "";
    double a, b, c, d, e, f;
    GetMappingMatrix(a, b, c, d, e, f);
    return Fmt("%.2f, %.2f, %.2f, %.2f, %.2f, %.2f", a, b, c, d, e, f);
}

void TBrushPenManager::SetObjectRecognitionInputRange(double a_min, double a_max) {
    if (WBP_SetObjectRecognitionInputRange) WBP_SetObjectRecognitionInputRange(a_min, a_max);
}

void TBrushPenManager::GetObjectRecognitionInputRange(double& a_min, double& a_max) {
    a_min = a_max = 0;
    if (WBP_GetObjectRecognitionInputRange) WBP_GetObjectRecognitionInputRange(&a_min, &a_max);
}

std::string TBrushPenManager::ObjectRecognitionInputRangeAsString() {
    if (!WBP_GetObjectRecognitionInputRange) return "";
    double a, b;
    GetObjectRecognitionInputRange(a, b);
    return Fmt("%.0f, %.0f", a, b);
}

void TBrushPenManager::SetRecogRangeMin(float v) {
    FRecogRangeMin = v;
    SetObjectRecognitionInputRange(FRecogRangeMin, FRecogRangeMax);
}

void TBrushPenManager::SetRecogRangeMax(float v) {
    FRecogRangeMax = v;
    SetObjectRecognitionInputRange(FRecogRangeMin, FRecogRangeMax);
}

void TBrushPenManager::SetThresholdBin(double aValue) {
    if (WBP_SetBinarizationThreshold) WBP_SetBinarizationThreshold(aValue);
}

double TBrushPenManager::GetThresholdBin() {
    return WBP_GetBinarizationThreshold ? WBP_GetBinarizationThreshold() : 0.0;
}

// Stored in any case but sent only when the library is bound, so a value set before LoadLib does
// not reach the device by this call. Setst_skip_frame_num and Setst_min_age_to_send work alike.
void TBrushPenManager::Setst_stab_coef(double v) {
    _st_stab_coef = v;
    if (WBP_SetAppWindow && WBP_SetStabilizationScale) WBP_SetStabilizationScale(v);
}

void TBrushPenManager::Setst_skip_frame_num(uint64_t v) {
    _st_skip_frame_num = v;
    if (WBP_SetAppWindow && WBP_SetSkipFrameNumber) WBP_SetSkipFrameNumber(v);
}

// Asks the library and not the stored _st_min_age_to_send, so it gives 0 without a library
// whatever was set.
int64_t TBrushPenManager::st_min_age_to_send() {
    return WBP_GetMinAgeToSend ? static_cast<int64_t>(WBP_GetMinAgeToSend()) : 0;
}

void TBrushPenManager::Setst_min_age_to_send(int64_t v) {
    _st_min_age_to_send = v;
    if (WBP_SetAppWindow && WBP_SetMinAgeToSend) WBP_SetMinAgeToSend(static_cast<uint64_t>(v));
}

// ---- size and orientation

void TBrushPenManager::SwitchToBrushBig() {
    SmallBrushMode = false;
    if (OnSwitchBrushSize) OnSwitchBrushSize(otBrushBig);
}

void TBrushPenManager::SwitchToBrushSmall() {
    SmallBrushMode = true;
    if (OnSwitchBrushSize) OnSwitchBrushSize(otBrushSmall);
}

// Angles in 0..135 or 315..360 are turned back by 180 and the turn is kept in FTurnAngleDelta: 90
// gives -90, 330 gives 150, 200 stays 200. The result can be negative, and input outside 0..360 is
// not wrapped.
float TBrushPenManager::PreferredOrientationInit(float a) {
    FTurnAngleDelta = ((a >= 0 && a <= 135) || (a >= 315 && a <= 360)) ? -180.0f : 0.0f;
    return a + FTurnAngleDelta;
}

// Linear in the zoom: 0.5 gives aMaxTexScale, 2 the middle and 3.5 aMinTexScale. Nothing is
// clamped, so a zoom outside 0.5..3.5 goes beyond the two limits.
float TBrushPenManager::GetTexScale(float aCurrentZoomlevel, float aMinTexScale, float aMaxTexScale) {
    return aMaxTexScale + (aMinTexScale - aMaxTexScale) * (aCurrentZoomlevel - 0.5f) / 3.0f;
}

// Same span as GetTexScale but from minimum to maximum: with limits 0.2 and 0.8 a distance of 2
// gives 0.5. Distances outside 0.5..3.5 are extrapolated.
float TBrushPenManager::DerivePressureFor2DEllipse(float aDist, float aMinPressure, float aMaxPressure) {
    return aMinPressure + (aMaxPressure - aMinPressure) * (aDist - 0.5f) / 3.0f;
}

} // namespace lw
