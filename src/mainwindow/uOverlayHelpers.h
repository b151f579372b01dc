#pragma once
// Three overlay helpers of the canvas's brush visuals:
// - TGLObjectFader fades the brush and cursor visuals out after the user has been idle for a while
//   and back in on activity; it reports the alpha through OnSetAlpha.
// - TBrushHint shows a short text beside the brush (size, wetness, tool switch, other hints) in the
//   brush label with the loading swatch next to it, and hides it again after 3 seconds.
// - TLoadingIndicator is the swatch's state: shown, with the water drop, and the one-second mark
//   after the brush was loaded with pure white.
// Timers run on the program's clock; main thread only.
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "uGLHUDText.h"
#include "uGLScene.h"

namespace lw {

class TTimer;

enum TGLObjectFadeState { fsNone, fsFadingIn, fsFadingOut };
using TOnObjectIdle = std::function<void()>;

class TGLObjectFader {
public:
    static constexpr uint32_t kFirstIdleMs = 10000, kIdleMs = 3000, kStepMs = 60, kTouchMs = 2000;
    static constexpr float kStep = 0.3f;
    TGLObjectFader();
    ~TGLObjectFader();
    TGLObjectFader(const TGLObjectFader&) = delete;
    TGLObjectFader& operator=(const TGLObjectFader&) = delete;

    TOnObjectIdle OnObjectIdle;
    std::function<void(TGLObjectFader& sender)> OnSetAlpha;
    // Whether the simulation stepper runs (TempHide acts only then): true.
    std::function<bool()> StepperEnabled;

    void ShowImmediately();
    void FadeOutNow();
    bool IsBusy() const;
    bool IsHidden() const { return FAlpha == 0.0f; }
    bool IsHiddenNotForced() const { return IsHidden() && !FForceHidden; }
    TGLObjectFadeState FadeState() const { return FObjectFadeState; }

    float Alpha() const { return FAlpha; }
    void SetAlpha(float x);
    bool ObjectIsIdle() const { return FObjectIsIdle; }
    void SetObjectIsIdle(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool ForceHidden() const { return FForceHidden; }
    void SetForceHidden(bool v);
    bool TempHide() const { return FTempHide; }
    void SetTempHide(bool v);
    bool TmpShow() const { return FTmpShow; }
    void SetTmpShow(bool v);
    bool TouchInput() const { return FTouchInput; }
    void SetTouchInput(bool v);

    TTimer& TriggerTimer() { return *FTimer_ObjectFadeTrigger; }
    TTimer& StepTimer() { return *FTimer_ObjectFader; }
    TTimer& TouchTimer() { return *FTimer_TouchInput; }

private:
    void TriggerTick();
    void StepTick();
    void TouchTick();
    std::unique_ptr<TTimer> FTimer_ObjectFadeTrigger, FTimer_ObjectFader, FTimer_TouchInput;
    bool FObjectIsIdle = false;
    TGLObjectFadeState FObjectFadeState = fsNone;
    float FAlpha = 1.0f;
    bool FEnabled = true;
    bool FForceHidden = false;
    float FSaveAlpha = 1.0f;
    bool FTempHide = false;
    bool FTmpShow = false;
    bool FSaveEnabled = true;
    bool FTouchInput = false;
    bool FChanged = false;
};

class TLoadingIndicator {
public:
    bool Visible = false;
    bool JustShowedLoadingHint = false;
    bool StartTimer = false;
    double StartTime = 0.0;
    bool TimerEnabled = false;
    float Alpha = 1.0f;

    bool PureWhiteVisible() const { return Visible && FPureWhiteVisible; }
    bool ShowWater() const { return Visible && FShowWater; }
    void SetShowWater(bool v) { FShowWater = v; }
    void ShowJustMadePureWhite();
    void PureWhiteProgress(double deltaTime, double newTime);

private:
    bool FPureWhiteVisible = false;
    bool FShowWater = false;
};

// The main window's HUD objects the brush hint writes.
struct TBrushHintObjects {
    TGLHUDText* GLBrushLabel = nullptr;
    TGLBaseSceneObject* DCBrushHint = nullptr;
    TGLHUDText* GLLoadingLabel = nullptr;
    TGLHUDSprite* HUDLoadingColor = nullptr;
    TGLHUDSprite* HUDLoadingColorPureWhite = nullptr;
    TGLHUDSprite* HUDLoadingWater = nullptr;
};

class TBrushHint {
public:
    static constexpr uint32_t kHintMs = 3000;
    TBrushHint();
    ~TBrushHint();
    TBrushHint(const TBrushHint&) = delete;
    TBrushHint& operator=(const TBrushHint&) = delete;

    void Init(const TBrushHintObjects& objects) { O = objects; }
    // The hint may hide now (the window exists and the program is not closing): true.
    std::function<bool()> CanHide;

    void ShowBrushHint(const std::string& str, bool ShowLoading, bool TogetherWithLoadingUI, bool water);
    void ShowLoadingHint(float Wetness);
    void HideBrushHint();
    void ShowSizeChangeHint(const std::string& str);
    void ShowToolSwitchHint(const std::string& str);
    void ShowHUDHint(const std::string& str);
    void ShowIconHint(const std::string&) {}
    // The text a wetness hint shows: "%d%%" of the rounded percentage, or the rounded easy level.
    std::string LoadingHintText(float Wetness) const;

    void UpdatePosition(glm::vec3 aScreenPos, int ScreenWidth = 0);
    // Above the higher of the brush's tip and root on the screen (ri: the viewer's render info).
    void UpdatePosition(const glm::vec3& BrushTipPos, const glm::vec3& BrushRootPos, const TGLRenderInfo& ri);

    float DPI() const { return FDPI; }
    void SetDPI(float v) { FDPI = v; }
    glm::vec2 Position{0.0f};
    bool ShowForEyeDropper() const { return FShowForEyeDropper; }
    void SetShowForEyeDropper(bool v);
    int CharWidth() const { return FCharWidth; }
    bool DisabledToolSwitchHint = false, DisabledSizeChangeHint = false, DisabledWetnessChangeHint = false;
    bool JustShowedGUIControlHint = false;
    bool UseEasyWetnessLevels = false;
    bool CyclingBrushProfile = false;
    TLoadingIndicator LoadingIndicator;
    TTimer& TimerBrushHint() { return *FTimer; }

private:
    void RestartTimer();
    void TimerTick();
    TBrushHintObjects O;
    std::unique_ptr<TTimer> FTimer;
    float FDPI = 1.0f;
    bool FShowForEyeDropper = false;
    int FCharWidth = 0;
};

} // namespace lw
