#pragma once
// The brush-pen sensor: a touch surface whose library (wcBrushPenDLL_x64_Release.so) fits an ellipse
// to every contact (a real brush, a finger, a palm, a pen), classifies it and posts an app message
// to the main window for every new contact set (the seam of uAppMessages.h). TBrushPenManager loads
// that library, copies the contacts out when the message arrives, turns them into pointer and
// multi-touch events or simulated clicks over the interface, and once per frame asks its owner to
// rebuild the first contact's footprint ellipse in the scene (OnSceneEllipse).
//
// Main thread only: the library's thread reaches the manager only through the app-message queue.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uLibLoading.h"

namespace lw {

class TTimer;

static_assert(std::endian::native == std::endian::little, "the contact record is little-endian on the wire");

struct TRegion {
    int32_t lt_x = 0, lt_y = 0, width = 0, height = 0;
};

// The classifier's confidence for Brush BIG, Finger, Brush L, Palm, Pen, Brush S.
struct TContactScore {
    float ary_value[6] = {};
};

enum TContactStatus : int32_t { csUnused = 0, csDown = 1, csMoved = 2, csUp = 3 };
enum TContactObjectType : int32_t {
    otUnknown = 0,
    otBrushBig = 1,
    otFinger = 2,
    otBrushL = 3,
    otPalm = 4,
    otPen = 5,
    otBrushSmall = 6
};

// One contact as the library writes it: 120 bytes, records back to back.
struct TCONTACT_DATA {
    double x = 0, y = 0;           // centre, screen pixels
    double axis_l = 0, axis_s = 0; // full axis lengths, screen pixels
    double radian = 0;             // direction of the long axis
    TRegion rgn;
    int32_t id = 0;
    int32_t padding_ = 0;
    double velo_x = 0, velo_y = 0;
    uint32_t time = 0;
    int32_t age = 0; // negated once processed
    int32_t ObjectType = 0;
    int32_t Status = 0;
    TContactScore Score;

    // The shorter axis, rounded.
    int GetBrushSize() const;
    // Centre, axes and angle are finite numbers.
    bool IsFinite() const;
};
static_assert(sizeof(TCONTACT_DATA) == 120);
static_assert(offsetof(TCONTACT_DATA, x) == 0 && offsetof(TCONTACT_DATA, y) == 8);
static_assert(offsetof(TCONTACT_DATA, axis_l) == 16 && offsetof(TCONTACT_DATA, axis_s) == 24);
static_assert(offsetof(TCONTACT_DATA, radian) == 32 && offsetof(TCONTACT_DATA, rgn) == 40);
static_assert(offsetof(TCONTACT_DATA, id) == 56 && offsetof(TCONTACT_DATA, velo_x) == 64);
static_assert(offsetof(TCONTACT_DATA, velo_y) == 72 && offsetof(TCONTACT_DATA, time) == 80);
static_assert(offsetof(TCONTACT_DATA, age) == 84 && offsetof(TCONTACT_DATA, ObjectType) == 88);
static_assert(offsetof(TCONTACT_DATA, Status) == 92 && offsetof(TCONTACT_DATA, Score) == 96);

using TCONTACTS = std::vector<TCONTACT_DATA>;
using PCONTACT_DATA = TCONTACT_DATA*;
using THCONTACT = void*; // the library's opaque contact-set handle

// The manager's two contact arrays: a message writes the current one, a processed frame makes it
// the previous one. Both keep their capacity, so messages do not allocate.
struct TContactPPBuffer {
    static constexpr size_t kMaxContacts = 64;
    int32_t FCurid = 0;
    int32_t FPrevid = 1;
    uint32_t FBufferLength = 0;
    TCONTACTS FContacts[2];

    void Init();
    void FlipContactBufferIndices() { std::swap(FCurid, FPrevid); }
    TCONTACTS& Current() { return FContacts[FCurid]; }
    TCONTACTS& Previous() { return FContacts[FPrevid]; }
    const TCONTACTS& Current() const { return FContacts[FCurid]; }
    const TCONTACTS& Previous() const { return FContacts[FPrevid]; }
    bool GetCurrentContact(size_t aContactIndex, TCONTACT_DATA& aContact) const;
    static TCONTACTS FilteroutPalms(const TCONTACTS& aContacts);
};

enum TFingerMode { fmNone, fmPaint, fmErase, fmPanView };

using TLogEvent = std::function<void(const std::string& aMsg, bool aShowDeltaTime, uint8_t aColorCode)>;
using TOnGetInputDataEvent = std::function<void(const TCONTACTS& Buffer, int aTouchCount)>;
using TOnContactDataEvent = std::function<void(const TCONTACT_DATA& Buffer, int aTouchCount)>;
using TOnBrushTypeChange = std::function<void(int aObjectType)>;
using TOnMultiTouchEvent = std::function<void(int X, int Y, int TouchID, int TouchCount, bool FromFinger)>;
using TOnCheckOnGUIEvent = std::function<bool(int X, int Y)>;
// Left button of the system mouse at a screen position: down, up (the forms layer fills it).
enum class TMouseSimulation { msMove, msLeftDown, msLeftUp };
using TSimulateMouseEvent = std::function<void(TMouseSimulation What, int X, int Y)>;
// The footprint ellipse of a contact in screen terms: centre, full axes, angle (radians), and the
// scale the ring takes (k of the size rule, already halved).
using TSceneEllipseEvent = std::function<void(float Screen_x, float Screen_y, float Screen_l, float Screen_s,
                                              float Screen_angle, float Scale)>;

class TBrushPenManager {
public:
    static constexpr const char* kLibName = "wcBrushPenDLL_x64_Release.so";
    static constexpr uint32_t kWM_APP = 0x8000;

    TBrushPenManager();
    ~TBrushPenManager();
    TBrushPenManager(const TBrushPenManager&) = delete;
    TBrushPenManager& operator=(const TBrushPenManager&) = delete;

    // ---- the library
    // The program's Lib/x64/ first, then the system's library path.
    bool LoadLib();
    void UnloadLib();
    bool Libloaded() const { return WTHandle.Loaded(); }
    // Where LoadLib found the library (empty when it did not).
    const std::filesystem::path& LibPath() const { return FLibPath; }
    void Init(uint32_t ahWnd, uint32_t aWM_APP);
    void Start();
    void Stop();
    void OnIdle();
    void OnResetIdle();
    // The app message: WParam is the number of contacts, LParam the address of the library's handle.
    intptr_t OnWacomBrushPenMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam);
    // Once per frame while Enabled; true when the device gave input.
    bool ProcessInput();
    bool GetPosFromFirstContact(int& X, int& Y) const;
    void SimulateNormalMouse(int X, int Y);

    // ---- the footprint ellipse (the owner of the scene builds the ring, OnSceneEllipse)
    void UpdateSceneSpaceEllipse(float Screen_x, float Screen_y, float Screen_l, float Screen_s,
                                 float Screen_angle);
    void UpdateSceneSpaceEllipse(const TCONTACT_DATA& aContact, float ProcessedEllipseAngle);
    void UpdateSceneSpaceEllipse(bool aAdjustForStrokeEnds);
    // The ring's scale before halving: DirectEllipseScale for a large brush, else the short side
    // mapped from [15, 30] px onto [DirectEllipseScale_Thin, DirectEllipseScale].
    float EllipseScaleFor(float Screen_l, float Screen_s) const;
    void MakeEndingEllipse(TCONTACT_DATA& aContact);

    // ---- mapping and sensor
    void UpdateMappingScale(float aScaleX, float aScaleY);
    void UpdateMonitorDimensions(uint64_t aMonitor_w, uint64_t aMonitor_h);
    void UpdateSensorDimensions();
    void SetMappingMatrix(double v00, double v01, double v02, double v10, double v11, double v12);
    void GetMappingMatrix(double& v00, double& v01, double& v02, double& v10, double& v11, double& v12);
    std::string MappingMatrixAsString();
    void SetObjectRecognitionInputRange(double a_min, double a_max);
    void GetObjectRecognitionInputRange(double& a_min, double& a_max);
    std::string ObjectRecognitionInputRangeAsString();
    void SetThresholdBin(double aValue);
    double GetThresholdBin();
    void GetSensorSize();
    int32_t GetContactArray(THCONTACT hct, PCONTACT_DATA a_p_ary_contact, uint64_t elm_num);

    // ---- brush size and orientation
    void SwitchToBrushBig();
    void SwitchToBrushSmall();
    float PreferredOrientationInit(float aTurnAngleInDeg);
    float PreferredOrientationSubsequence(float aTurnAngleInDeg) const {
        return aTurnAngleInDeg + FTurnAngleDelta;
    }
    static float GetTexScale(float aCurrentZoomlevel, float aMinTexScale, float aMaxTexScale);
    static float DerivePressureFor2DEllipse(float aDist, float aMinPressure, float aMaxPressure);
    void TickIsStroking();
    void ResetIStroking() { FIsStroking = false; }
    void ResetOnGUIFlag() { FGUIInputPending = false; }
    void SetLastBufferSize(size_t aSize);
    void MapAllContactToMonitorSpace(TCONTACTS& ary_contact);
    static std::string ObjectTypeToString(int aType);
    static std::string StatusToString(int aStatus);
    std::string ContactsToString(const TCONTACTS& c) const;

    // ---- properties
    bool JustStopped() const { return FJustStopped; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v && Libloaded(); }
    uint64_t SensorWidth() const { return st_sensor_w; }
    uint64_t SensorHeight() const { return st_sensor_h; }
    float ShiftX() const { return FShiftX; }
    float ShiftY() const { return FShiftY; }
    void SetShiftX(float v);
    void SetShiftY(float v);
    float ScaleX() const { return FScaleX; }
    float ScaleY() const { return FScaleY; }
    float RecogRangeMin() const { return FRecogRangeMin; }
    float RecogRangeMax() const { return FRecogRangeMax; }
    void SetRecogRangeMin(float v);
    void SetRecogRangeMax(float v);
    double st_stab_coef() const { return _st_stab_coef; }
    void Setst_stab_coef(double v);
    uint64_t st_skip_frame_num() const { return _st_skip_frame_num; }
    void Setst_skip_frame_num(uint64_t v);
    int64_t st_min_age_to_send();
    void Setst_min_age_to_send(int64_t v);
    uint64_t MessageCount() const { return FMessageCount; }
    uint32_t ContactCount() const { return FContactCount; }
    uint64_t ProcessedFrameCount() const { return FProcessedFrameCount; }
    bool IsControllingVirtualBrush() const { return FIsControllingVirtualBrush; }
    void SetIsControllingVirtualBrush(bool v);
    bool AnglePreference() const { return FAnglePreference; }
    void SetAnglePreference(bool v) { FAnglePreference = v; }
    bool InputPending() const { return FInputPending; }
    bool IsStroking() const { return FIsStroking; }
    bool IsJustPenDown() const { return FIsJustPenDown; }
    bool IsJustPenUp() const { return FIsJustPenUp; }
    bool GUICursorDown() const { return FGUICursorDown; }
    float Smoothing() const { return FSmoothing; }
    void SetSmoothing(float v) { FSmoothing = v; }
    float EllipseHeight() const { return FEllipseHeight; }
    void SetEllipseHeight(float v) { FEllipseHeight = v; }
    uint16_t EllipseNodeCount() const { return FEllipseNodeCount; }
    void SetEllipseNodeCount(uint16_t v) { FEllipseNodeCount = std::max<uint16_t>(v, 3); }
    bool ShouldRenderMainMesh() const { return FShouldRenderMainMesh > 0; }
    uint64_t StrokeCount() const { return FStrokeCount; }
    bool DLLStarted() const { return Libloaded() && FDLLStarted; }
    bool AllowIdleState() const { return FAllowIdleState; }
    void SetAllowIdleState(bool v);
    bool DebugTouchDown() const { return FDebugTouchDown; }
    void SetDebugTouchDown(bool v) { FDebugTouchDown = v; }
    int32_t NoInputPendingFrameCount() const { return FNoInputPendingFrameCount; }
    int32_t UpStateCountThres() const { return FUpStateCountThres; }
    void SetUpStateCountThres(int32_t v) { FUpStateCountThres = v; }
    bool DetectedLargeBrushForThisStroke() const { return FDetectedLargeBrushForThisStroke; }
    bool Initialized() const { return FInitialized; }
    int32_t UpFrameCount() const { return FUpFrameCount; }
    int32_t DownFrameCount() const { return FDownFrameCount; }
    float TurnAngleDelta() const { return FTurnAngleDelta; }
    const TCONTACTS& CurrentContacts() const { return Buffer.Current(); }
    const TCONTACTS& PreviousContacts() const { return Buffer.Previous(); }

    // ---- events (main thread)
    TLogEvent OnLog;
    TOnGetInputDataEvent OnGetInputData;
    TOnContactDataEvent OnPointerDown, OnPointerUp, OnPointerMove;
    TOnBrushTypeChange OnSwitchBrushSize;
    TOnCheckOnGUIEvent OnCheckOnGUI;
    TOnMultiTouchEvent OnMultiTouchUp, OnMultiTouchDown, OnMultiTouchMove;
    // What the manager needs of the program around it.
    TSimulateMouseEvent SimulateMouse;             // the system mouse (the forms layer)
    TSceneEllipseEvent OnSceneEllipse;             // the footprint ring in the scene (the main window)
    std::function<void()> OnResetManipulation;     // the touch manipulation and single-touch panning
    std::function<void()> OnResetOrientationTurn;  // the brush's device-orientation node turns to 0
    std::function<float()> MasterWetnessEasyLevel; // the brush loading's easy level: 0
    std::function<bool()> DebugMode;               // false
    std::function<void(const std::string&, uint8_t)> DebugConsole; // the debug console

    // ---- settings read by the main window's handlers and the frame loop
    float st_aspect_ratio = 0;
    bool LoggingEnabled = false;
    bool BrushPenDLLPresent = false;
    TContactPPBuffer Buffer;
    bool IsScalingVirtualBrush = false;
    bool AutoSwitchSmallBrush = true;
    bool SmallBrushMode = false;
    bool IsPressingIcon = false;
    float DirectEllipseScale = 1.0f;
    float DirectEllipseScale_Thin = 3.0f;
    float TexScale = 1.0f;
    float FixedBrushPressure = 0.3f;
    bool DirectEllipseMode = false;
    float MaxPixelScale = 3.5f;
    float MinPixelScale = 2.0f;
    bool RestrictPixelScale = true;
    int32_t RenderMainMeshTickCount = 30;
    TFingerMode FingerMode = fmNone;
    bool DebugMT = false;
    bool TriggeredEraserByObjType = false;
    bool FlagAutoResetManipluation = true;
    std::string DLLVersionString;

private:
    template <class F> F Bind(const char* name);
    void Log(const std::string& aMsg, bool aForce = false, uint8_t aColorCode = 0);
    // A fixed text: no string is made unless someone reads it.
    void Log(const char* aMsg, bool aForce = false, uint8_t aColorCode = 0);
    void LogContacts(const TCONTACTS& c);
    void ProcessSingleContact();
    void DetectMultiTouch();
    void ProcessGUIInput();
    bool SearchIDOnContactArray(const TCONTACTS& a, int32_t id, const char* what);
    void SendMappingMatrix();
    void StartJustStoppedTimer();

    // The library.
    TDynLib WTHandle;
    std::filesystem::path FLibPath;
    uint32_t hwnd_target_ = 0;
    uint32_t msg_user_def_ = 0;
    void (*WBP_SetAppWindow)(uint32_t, uint32_t) = nullptr;
    void (*WBP_Start)() = nullptr;
    void (*WBP_Stop)() = nullptr;
    void (*WBP_GetSensorSize)(uint64_t*, uint64_t*) = nullptr;
    int32_t (*WBP_GetContactArray)(THCONTACT, PCONTACT_DATA, uint64_t) = nullptr;
    uint32_t (*WBP_GetContactDataBytesize)() = nullptr;
    void (*WBP_SetSkipFrameNumber)(uint64_t) = nullptr;
    void (*WBP_SetStabilizationScale)(double) = nullptr;
    void (*WBP_SetMinAgeToSend)(uint64_t) = nullptr;
    uint64_t (*WBP_GetMinAgeToSend)() = nullptr;
    void (*WBP_SetBinarizationThreshold)(double) = nullptr;
    double (*WBP_GetBinarizationThreshold)() = nullptr;
    void (*WBP_SetMappingMatrix)(double, double, double, double, double, double) = nullptr;
    void (*WBP_GetMappingMatrix)(double*, double*, double*, double*, double*, double*) = nullptr;
    void (*WBP_SetObjectRecognitionInputRange)(double, double) = nullptr;
    void (*WBP_GetObjectRecognitionInputRange)(double*, double*) = nullptr;

    // The mapping.
    float FScaleX = 1, FScaleY = 1, FShiftX = 0, FShiftY = 0;
    // Sizes.
    uint64_t st_sensor_w = 0, st_sensor_h = 0, st_monitor_w = 0, st_monitor_h = 0;
    double _st_stab_coef = 1.0;
    uint64_t _st_skip_frame_num = 1;
    int64_t _st_min_age_to_send = 0;
    // Counters.
    uint64_t FMessageCount = 0, FLastProcessedMessageNumber = 0, FProcessedFrameCount = 0;
    uint32_t FContactCount = 0;
    // Flags.
    bool FEnabled = false, FIsProcessing = false, FInputPending = false, FGUIInputPending = false,
         FGUICursorDown = false, FIsControllingVirtualBrush = true;
    float FSmoothing = 0.8f;
    bool FIsStroking = false, FIsJustPenDown = false, FIsJustPenUp = false;
    int32_t FShouldRenderMainMesh = 0;
    bool FAnglePreference = true;
    float FTurnAngleDelta = 0;
    float FRecogRangeMin = 0, FRecogRangeMax = 0;
    uint16_t FEllipseNodeCount = 12;
    float FEllipseHeight = 0;
    int FCursorX = 0, FCursorY = 0;
    uint64_t FStrokeCount = 0;
    bool FJustStopped = false;
    std::unique_ptr<TTimer> FResetJustStoppedTimer;
    bool FInitialized = false, FDLLStarted = false, FAllowIdleState = false;
    int32_t FUpFrameCount = -1, FDownFrameCount = -1;
    bool FDebugTouchDown = false;
    int32_t FNoInputPendingFrameCount = 0;
    int32_t FUpStateCountThres = 30;
    bool FDownEventPending = false, FUpEventPending = false;
    bool FDetectedLargeBrushForThisStroke = false;
    std::string FLogLine; // reused for the contact list
};

} // namespace lw
