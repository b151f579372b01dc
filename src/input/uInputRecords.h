#pragma once
// The small value records the input devices, the stylus handler, the pointer handler, the curve
// dialog, the main window and the stroke recorder share: raw tablet packets, processed pen states,
// brush poses, the tilt-support detector and the event types of the input subsystem.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "uBrushPost.h" // the brush pose

namespace lw {

// A pose without pressure.
struct T6DOF {
    float Pos[3] = {0.0f, 0.0f, 0.0f};
    float Pitch = 0.0f;
    float Roll = 0.0f;
    float Turn = 0.0f;
};

// Read by TTablet6DOF::SetPressure: pressure mixes in the hover height ("Pressure + Hover").
extern bool StylusHoverMix;

// The processed pen state, produced once per frame by the stylus and pointer handlers.
struct TTablet6DOF {
    float FHover = 0.0f;
    float FPressure = 0.0f;
    float FRawPressure = 0.0f;
    float Pos[2] = {0.0f, 0.0f};
    float Pitch = 0.0f;
    float Roll = 0.0f;
    float Turn = 0.0f;

    void SetHover(float value) { FHover = value; }
    // Stores the raw value; with StylusHoverMix the used pressure mixes in the hover height, so set
    // the hover first when both change.
    void SetPressure(float value);
    // A NaN in any field but FRawPressure.
    bool AnyNAN() const;
    float PressureHover() const { return FPressure + FHover; }
};
static_assert(sizeof(TTablet6DOF) == 32);

struct T3DPoint {
    int32_t X = 0, Y = 0, Z = 0;
    bool SameAs(const T3DPoint& p) const { return X == p.X && Y == p.Y && Z == p.Z; }
};

// Azimuth, altitude, twist; on the ink layer the first two carry the tilt in X and Y.
struct TOrientation {
    int32_t Azimuth = 0, Altitude = 0, Twist = 0;
};

// One tablet packet as the tablet writes it: ten little-endian ints.
struct TTabletPacket {
    int32_t Cursor = 0;
    int32_t Buttons = 0;
    T3DPoint Coords;
    int32_t Pressure = 0;
    int32_t Wheel = 0;
    TOrientation Orientation;

    void Clear() { *this = TTabletPacket{}; }
    // Byte for byte over the whole record.
    bool operator==(const TTabletPacket& o) const;
};
static_assert(sizeof(TTabletPacket) == 40, "a tablet packet is 40 bytes");

struct TPoint2i {
    int32_t X = 0, Y = 0;
    friend bool operator==(const TPoint2i&, const TPoint2i&) = default;
};

// The stylus handler's axis maxima.
struct TTabletRange {
    TPoint2i Positional;
    int32_t Pressure = 0;
    int32_t AirBrushWheel = 0;
};

// Detects whether a pen reports tilt at all: tilt counts once its input changed eleven times; the
// detector is ready after ten pressed packets. Neither count goes back.
struct TStylusTiltMode {
    int32_t FFrameCount = 0;
    int32_t FZeroCount = 0;
    int32_t FDiffCount = 0;
    bool FIgnoreTilt = false;
    float FLastInputTile = 0.0f;
    bool Auto = false;

    void Update(float InputTile, float Pressure);
    bool HasTilt() const { return FDiffCount > 10; }
    bool IsReady() const { return FFrameCount >= 10; }
};

using TPenIDEvent = std::function<void(uint64_t PenID)>;

// The pen in use: its identity (a tool serial; 0 while none is known) and the vendor and type
// identifiers of the report it came with.
struct TWacomPenID {
    uint64_t FPenID = 0;
    int32_t FVendorID = 1;
    int32_t FTypeID = 0;
    bool FWACOMPenIDEnabled = false;
    TPenIDEvent FOnPenIDChange;

    // A new identity (2 or more, other than the current one) becomes current: OnPenIDChange, then
    // the pen-ID switcher chooses that pen's profile. 0, 1 and an invalid id (all bits set) change
    // nothing.
    void SetPenID(uint64_t NewPenID);
};

struct TPenIDAssociation {
    int32_t PenID = 0;
    int32_t BrushMode = 0;
    int32_t WetnessLevel = 0;
    int32_t LayerIndex = 0;
    std::string DisplayProfileName;

    // PenID in upper-case hexadecimal digits, no prefix.
    std::string GetProfileName() const;
    // Copies everything but the display name.
    void Assign(const TPenIDAssociation& a);
};

enum TPointerType { ptMouse = 0, ptTouch = 1, ptPen = 2 };

// Shift-state bits of pointer events.
using TShiftState = uint32_t;
inline constexpr TShiftState ssShift = 1u << 0;
inline constexpr TShiftState ssAlt = 1u << 1;
inline constexpr TShiftState ssCtrl = 1u << 2;
inline constexpr TShiftState ssLeft = 1u << 3;
inline constexpr TShiftState ssRight = 1u << 4;
inline constexpr TShiftState ssMiddle = 1u << 5;
inline constexpr TShiftState ssDouble = 1u << 6;
inline constexpr TShiftState ssTouch = 1u << 7;
inline constexpr TShiftState ssPen = 1u << 8;

TPointerType PointerTypeOfShiftState(TShiftState Shift);
// "ptTouch ", "ptPen ", "ssLeft ", "ssRight " for the flags that are set, appended to Text.
void PointerShiftStateAsString(TShiftState Shift, std::string& Text);

// Event types of the input subsystem, raised synchronously on the main thread.
using TProcessPacketEvent =
    std::function<void(const TTablet6DOF& Tablet6DOF, int Button, bool ignoreOrientation, bool EraserMode,
                       bool MouseMode, uint64_t CursorID)>;
using TPenUpDownEvent = std::function<void(const TTablet6DOF& Tablet6DOF, int Button)>;
using TTabletButtonEvent = std::function<void(int Button)>;
using TTabletModeChangeEvent = std::function<void(bool Mode)>;
using TIDAssociationEvent = std::function<void(const TPenIDAssociation& aPenIDAssociation)>;
using TTiltSensorEvent = std::function<void(float x, float y, float z)>;
using TMyMouseMoveEvent = std::function<void(void* Sender, TShiftState Shift, float X, float Y)>;
using TInputNotifyEvent = std::function<void(void* Sender)>;

} // namespace lw
