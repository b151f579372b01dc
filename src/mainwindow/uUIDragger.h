#pragma once
// A pointer drag on a small control turned into stepwise adjustments of a brush or colour value,
// whatever the screen's scale: press on the control, drag up or down (or sideways), and every
// accumulated step changes the value once. What the drag adjusts is chosen by an id at the press:
// the brush's wetness, the colour adjustments of the loading bar (shift and lightness, or hue and
// saturation), the brush size, or an event of the owner (the main window's three-finger swipe).
//
// A plain record kept inside its user; it holds no widget. The brush loading, the settings model and
// the colour hooks are the user's to bind (an unbound target makes its drag do nothing).
//
// Main thread only.
#include <cmath>
#include <cstdint>
#include <functional>

#include "uBrushLoading.h"
#include "uErrors.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uTypes.h"

namespace lw {

enum TUIDraggerID { dIDWetness = 0, dIDLoading = 1, dIDLoading2 = 2, dIDBrushSize = 3, dIDDragEvent = 4 };
enum TDragType { dtNone = 0, dtUpDown = 1, dtLeftRight = 2 };

// The drag since the last move in steps (left and up positive), and the steps accumulated since the
// press, which the handler may change (zero them once it acted).
using TUIDraggerEvent =
    std::function<void(float LDeltaX, float LDeltaY, float& FDragStepX, float& FDragStepY)>;

// The colour adjustments a loading drag reaches, bound by the colour-loading bar. The colour panel's
// user adjustments get each amount, the colour-loading window's matching adjustments its negation;
// while LiteMode answers true the loading drags change nothing.
struct TUIDraggerColorHooks {
    std::function<void(float)> UserHueAdjust, UserSaturationAdjust, UserLightnessAdjust, UserShiftAdjust;
    std::function<void(float)> LoadingHueAdjust, LoadingSaturationAdjust, LoadingLightnessAdjust,
        LoadingShiftAdjust;
    std::function<bool()> LiteMode;
};

struct TUIDragger {
    static constexpr float kPixelsPerStep = 150.0f; // at scale 1 and sensitivity 1
    static constexpr float kStepThreshold = 0.1f;   // one wetness level or one size step
    static constexpr float kColorStep = 0.05f;      // hue, saturation, lightness
    static constexpr float kShiftStep = 0.1f;

    bool FDown = false;
    TUIDraggerID FID = dIDWetness;
    TPoint FDragPt{};
    float FDragStepX = 0, FDragStepY = 0;
    float FAccDeltaX = 0, FAccDeltaY = 0;
    TUIDraggerEvent FOnDoDrag;
    TDragType FDragType = dtNone;
    uint32_t FTouchID = 0;
    float FScaleFactor = 0;
    bool FLockAxis = false;
    TDragType FFirstMovement = dtNone;
    bool FRecordedFirstMovement = false;
    float FSensitivity = 1;
    float FDPIScale = 1;

    // What the drags act on.
    TBrushLoading* BrushLoading = nullptr; // dIDWetness
    TSettingsModel* Settings = nullptr;    // dIDBrushSize: the brush panel's size row
    TUIDraggerColorHooks ColorHooks;       // dIDLoading, dIDLoading2

    void Init(float aDPIScale) {
        SetDPIScale(aDPIScale);
        FSensitivity = 1;
        UpdateScaleFactor();
        FLockAxis = true;
    }

    void UIOnMouseDown(int X, int Y, TUIDraggerID ID) {
        FDown = true;
        FID = ID;
        FDragPt = {X, Y};
        FDragStepX = 0;
        FDragStepY = 0;
        FFirstMovement = dtNone;
        FRecordedFirstMovement = false;
    }
    // A touch drag: the owner's event, following only this contact.
    void UIOnMouseDown(int X, int Y, uint32_t TouchID) {
        UIOnMouseDown(X, Y, dIDDragEvent);
        FTouchID = TouchID;
    }

    void UIOnMouseMove(int X, int Y) {
        if (!FDown) return;
        if (FScaleFactor <= 0) {
            FSensitivity = 1;
            UpdateScaleFactor();
            if (FScaleFactor <= 0) throw ELumiwash("Drag adjuster: the scale factor must be positive");
        }
        const float dx = static_cast<float>(FDragPt.X - X) / FScaleFactor;
        const float dy = static_cast<float>(FDragPt.Y - Y) / FScaleFactor;
        FDragStepX += dx;
        FDragStepY += dy;
        switch (FID) {
        case dIDWetness:
            DragWetness(dy);
            break;
        case dIDLoading:
            if (Acts(dtLeftRight))
                ColorAdjust(FAccDeltaX, dx, kShiftStep, ColorHooks.UserShiftAdjust,
                            ColorHooks.LoadingShiftAdjust, dtLeftRight);
            if (Acts(dtUpDown))
                ColorAdjust(FAccDeltaY, dy, kColorStep, ColorHooks.UserLightnessAdjust,
                            ColorHooks.LoadingLightnessAdjust, dtUpDown);
            break;
        case dIDLoading2:
            if (Acts(dtLeftRight))
                ColorAdjust(FAccDeltaX, dx, kColorStep, ColorHooks.UserHueAdjust, ColorHooks.LoadingHueAdjust,
                            dtLeftRight);
            if (Acts(dtUpDown))
                ColorAdjust(FAccDeltaY, dy, kColorStep, ColorHooks.UserSaturationAdjust,
                            ColorHooks.LoadingSaturationAdjust, dtUpDown);
            break;
        case dIDBrushSize:
            DragBrushSize();
            break;
        case dIDDragEvent:
            if (FOnDoDrag) FOnDoDrag(dx, dy, FDragStepX, FDragStepY);
            break;
        }
        FDragPt = {X, Y};
    }
    // Another contact's move is not this drag's.
    void UIOnMouseMove(int X, int Y, uint32_t TouchID) {
        if (TouchID == FTouchID) UIOnMouseMove(X, Y);
    }

    void UIOnMouseUp() {
        FDown = false;
        FAccDeltaX = 0;
        FAccDeltaY = 0;
    }

    bool IsDown(TUIDraggerID ID) const { return FDown && FID == ID; }

    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float Value) {
        if (!(Value > 0)) throw ELumiwash("Drag adjuster: the DPI scale must be positive");
        FDPIScale = Value;
        UpdateScaleFactor();
    }
    float Sensitivity() const { return FSensitivity; }
    void SetSensitivity(float Value) {
        FSensitivity = Value;
        UpdateScaleFactor();
    }
    TDragType DragType() const { return FDragType; }
    void SetDragType(TDragType Value) { FDragType = Value; }

    // v rounded to a multiple of the step s (halves to even).
    static float RoundToStep(float v, float s) { return std::nearbyint(v * (1.0f / s)) / (1.0f / s); }

private:
    void UpdateScaleFactor() { FScaleFactor = FDPIScale * kPixelsPerStep * FSensitivity; }

    // Whether an axis may act: not once the other axis acted first in this drag under the lock.
    bool Acts(TDragType Axis) const {
        return !(FLockAxis && FRecordedFirstMovement && FFirstMovement != Axis);
    }

    void DragWetness(float dy) {
        if (!BrushLoading) return;
        if (BrushLoading->EasyWetnessLevels()) {
            if (FDragStepY > kStepThreshold) {
                BrushLoading->UserWetnessAddOneStep();
                FDragStepY = 0;
            } else if (FDragStepY < -kStepThreshold) {
                BrushLoading->UserWetnessMinusOneStep();
                FDragStepY = 0;
            }
        } else {
            BrushLoading->UserAdjustWetness(dy, 1, 1);
        }
    }

    void DragBrushSize() {
        const int delta = FDragStepY > kStepThreshold ? 1 : FDragStepY < -kStepThreshold ? -1 : 0;
        if (delta == 0) return;
        if (Settings) {
            const TSettingId size = TBrushCtl::FrameSlider_Brush_Size;
            Settings->SetValue(size, Settings->Int(size) + delta);
        }
        FDragStepY = 0;
    }

    void ColorAdjust(float& Acc, float Delta, float Step, const std::function<void(float)>& User,
                     const std::function<void(float)>& Loading, TDragType Axis) {
        if (ColorHooks.LiteMode && ColorHooks.LiteMode()) return;
        Acc += Delta;
        if (std::fabs(Acc) < Step) return;
        const float amount = RoundToStep(Acc, Step);
        if (User) User(amount);
        if (Loading) Loading(-amount);
        Acc = 0;
        if (FLockAxis && !FRecordedFirstMovement) {
            FFirstMovement = Axis;
            FRecordedFirstMovement = true;
        }
    }
};

} // namespace lw
