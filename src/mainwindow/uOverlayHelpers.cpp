/*
 * Runs the timed behaviour of the brush's on-canvas visuals. In the fader, a change of the idle
 * flag or a touch sets a fade direction, and a step timer moves the alpha until it reaches an end
 * and then stops itself. In the hint, texts go to HUD labels and a restartable timer clears them;
 * that timer also clears the flag which keeps control hints from replacing a wetness text. The
 * loading indicator has no timer and relies on the frame times passed to PureWhiteProgress.
 */
#include "uOverlayHelpers.h"

#include <algorithm>
#include <cmath>

#include "uBrushVisuals.h"
#include "uClock.h"

namespace lw {

namespace {
// The timer is kept off until its interval and handler are in place, and enabled last. The
// handlers capture the owner's this, which works because the owner holds the timer and cannot be
// copied.
std::unique_ptr<TTimer> MakeTimer(uint32_t ms, bool enabled, std::function<void()> fn) {
    std::unique_ptr<TTimer> t = Clock().CreateTimer();
    t->SetEnabled(false);
    t->SetInterval(ms);
    t->OnTimer = [fn = std::move(fn)](TTimer&) { fn(); };
    t->SetEnabled(enabled);
    return t;
}
// Turned off first, so that turning it on is a change of state even for a running timer and the
// interval starts over.
void Restart(TTimer& t) {
    t.SetEnabled(false);
    t.SetEnabled(true);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TGLObjectFader

TGLObjectFader::TGLObjectFader() {
    FTimer_ObjectFadeTrigger = MakeTimer(kFirstIdleMs, true, [this] { TriggerTick(); });
    FTimer_ObjectFader = MakeTimer(kStepMs, false, [this] { StepTick(); });
    FTimer_TouchInput = MakeTimer(kTouchMs, false, [this] { TouchTick(); });
}

TGLObjectFader::~TGLObjectFader() = default;

void TGLObjectFader::SetAlpha(float x) {
    // Force-hidden wins over every requested value: even ShowImmediately ends at 0 while it is
    // set.
    FAlpha = FForceHidden ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    if (OnSetAlpha) OnSetAlpha(*this);
}

bool TGLObjectFader::IsBusy() const {
    return FObjectFadeState != fsNone;
}

void TGLObjectFader::ShowImmediately() {
    FObjectIsIdle = false;
    SetAlpha(1.0f);
}

void TGLObjectFader::FadeOutNow() {
    FObjectIsIdle = true;
    FObjectFadeState = fsFadingOut;
    FTimer_ObjectFadeTrigger->SetEnabled(false);
    FTimer_ObjectFader->SetEnabled(true);
}

// While touch input is on, the object counts as idle whatever is reported, and the timers stay
// untouched because SetTouchInput has already started the fade-out.
void TGLObjectFader::SetObjectIsIdle(bool v) {
    if (!FEnabled) return;
    if (FTouchInput) {
        FObjectIsIdle = true;
        return;
    }
    // Repeated reports of the same state must not re-arm the trigger, so the wait counts from the
    // first idle report.
    if (v == FObjectIsIdle) return;
    // The first idle spell (the program just started, nothing touched yet) waits the long interval;
    // every later one the short.
    if (FChanged) FTimer_ObjectFadeTrigger->SetInterval(kIdleMs);
    // Set only after the test above: the first change keeps 10000 ms, and from the second on the
    // interval is 3000 ms.
    FChanged = true;
    FObjectIsIdle = v;
    FTimer_ObjectFadeTrigger->SetEnabled(v);
    if (!v) {
        FObjectFadeState = fsFadingIn;
        FTimer_ObjectFader->SetEnabled(true);
    } else if (OnObjectIdle) {
        OnObjectIdle();
    }
}

// Works as a one-shot: it disarms itself even if the object is not idle, as when the timer armed
// by the constructor runs out during activity.
void TGLObjectFader::TriggerTick() {
    if (FEnabled && FObjectIsIdle) {
        FObjectFadeState = fsFadingOut;
        FTimer_ObjectFader->SetEnabled(true);
    }
    FTimer_ObjectFadeTrigger->SetEnabled(false);
}

// A full fade-out goes 1, 0.7, 0.4, 0.1, 0, which is four ticks of 60 ms. While force-hidden, the
// fade state is held rather than finished.
void TGLObjectFader::StepTick() {
    if (!FEnabled || FForceHidden) return;
    if (FObjectFadeState == fsFadingOut) {
        // Steps of 0.3 from 1 end below 0: the clamp makes the last one exactly 0.
        SetAlpha(FAlpha - kStep);
        if (FAlpha == 0.0f) {
            FObjectFadeState = fsNone;
            FTimer_ObjectFader->SetEnabled(false);
        }
    } else if (FObjectFadeState == fsFadingIn) {
        SetAlpha(FAlpha + kStep);
        // The exact comparison works because the clamp returns the bound itself: 0.9 + 0.3 becomes
        // exactly 1.
        if (FAlpha == 1.0f) {
            FObjectFadeState = fsNone;
            FTimer_ObjectFader->SetEnabled(false);
        }
    } else {
        FTimer_ObjectFader->SetEnabled(false);
    }
}

// FObjectIsIdle stays true here, so the next report of activity counts as a change and fades the
// object in.
void TGLObjectFader::TouchTick() {
    if (!FEnabled) return;
    FTimer_TouchInput->SetEnabled(false);
    FTouchInput = false;
}

void TGLObjectFader::SetEnabled(bool v) {
    FEnabled = v;
    if (!v) ShowImmediately();
    FObjectFadeState = fsNone;
    FTimer_ObjectFader->SetEnabled(false);
}

// The flag is set before the alpha because SetAlpha reads it. Lifting it shows the object at full
// alpha, not at its earlier one.
void TGLObjectFader::SetForceHidden(bool v) {
    FForceHidden = v;
    if (v) {
        SetAlpha(0.0f);
    } else {
        ShowImmediately();
    }
}

void TGLObjectFader::SetTempHide(bool v) {
    if (StepperEnabled && !StepperEnabled()) return;
    // Also protects the saved alpha: a second hide would store 0, and the later restore would then
    // show nothing.
    if (v == FTempHide) return;
    FTempHide = v;
    if (v) {
        FSaveAlpha = FAlpha;
        SetAlpha(0.0f);
    } else {
        SetAlpha(FSaveAlpha);
    }
}

void TGLObjectFader::SetTmpShow(bool v) {
    // Same protection for FSaveEnabled. Showing temporarily means disabling the fader, which
    // brings the alpha to 1 and stops idle fading.
    if (v == FTmpShow) return;
    FTmpShow = v;
    if (v) {
        FSaveEnabled = FEnabled;
        SetEnabled(false);
    } else {
        SetEnabled(FSaveEnabled);
    }
}

// Each touch restarts the 2 seconds, so the object stays faded out until the touches pause that
// long.
void TGLObjectFader::SetTouchInput(bool v) {
    FTouchInput = v;
    if (!v) return;
    FadeOutNow();
    Restart(*FTimer_TouchInput);
}

// ---------------------------------------------------------------------------------------------
// TLoadingIndicator

void TLoadingIndicator::ShowJustMadePureWhite() {
    FPureWhiteVisible = true;
    // There is no clock here, so the next PureWhiteProgress call supplies the start time. Calling
    // this again during the second restarts it.
    StartTimer = true;
}

void TLoadingIndicator::PureWhiteProgress(double /*deltaTime*/, double newTime) {
    if (StartTimer) {
        StartTimer = false;
        StartTime = newTime;
        TimerEnabled = true;
    }
    if (TimerEnabled && newTime - StartTime > 1.0) {
        FPureWhiteVisible = false;
        TimerEnabled = false;
    }
}

// ---------------------------------------------------------------------------------------------
// TBrushHint

TBrushHint::TBrushHint() {
    FTimer = MakeTimer(kHintMs, false, [this] { TimerTick(); });
}

TBrushHint::~TBrushHint() = default;

void TBrushHint::RestartTimer() {
    Restart(*FTimer);
}

// A hint that comes together with the loading UI leaves the texts and the timer alone while a
// wetness hint is showing. With water set, the text goes to the loading label and the brush label
// is emptied.
void TBrushHint::ShowBrushHint(const std::string& str, bool ShowLoading, bool TogetherWithLoadingUI, bool water) {
    if (!(TogetherWithLoadingUI && LoadingIndicator.JustShowedLoadingHint)) {
        if (water) {
            if (O.GLLoadingLabel) O.GLLoadingLabel->SetText(str);
            if (O.GLBrushLabel) O.GLBrushLabel->SetText("");
        } else if (O.GLBrushLabel) {
            O.GLBrushLabel->SetText(str);
        }
        FCharWidth = O.GLBrushLabel && O.GLBrushLabel->Font() ? O.GLBrushLabel->Font()->TextWidthPx(O.GLBrushLabel->Text()) : 0;
        // The eyedropper's display has no time limit; it lasts until SetShowForEyeDropper(false).
        if (FShowForEyeDropper)
            FTimer->SetEnabled(false);
        else
            RestartTimer();
        if (O.DCBrushHint) O.DCBrushHint->Visible = true;
        JustShowedGUIControlHint = TogetherWithLoadingUI;
    }
    // Runs even when the text was held back above, so a TogetherWithLoadingUI call takes the
    // swatch away in either case.
    LoadingIndicator.Visible = ShowLoading && !TogetherWithLoadingUI;
    if (!LoadingIndicator.Visible && O.GLLoadingLabel) O.GLLoadingLabel->SetText("");
}

// A wetness of 0.456 gives "46%"; with easy levels, 2.6 gives "3". In the default rounding mode
// nearbyint takes halves to the even number, so 2.5 gives "2".
std::string TBrushHint::LoadingHintText(float Wetness) const {
    char buf[32];
    if (UseEasyWetnessLevels)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::nearbyint(Wetness)));
    else
        std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::nearbyint(Wetness * 100.0f)));
    return buf;
}

void TBrushHint::ShowLoadingHint(float Wetness) {
    if (DisabledWetnessChangeHint) return;
    ShowBrushHint(LoadingHintText(Wetness), true, false, true);
    LoadingIndicator.JustShowedLoadingHint = true;
}

// Only empties the text; DCBrushHint stays visible until the restarted timer ticks.
void TBrushHint::HideBrushHint() {
    ShowBrushHint("", false, true, false);
}

void TBrushHint::ShowSizeChangeHint(const std::string& str) {
    if (DisabledSizeChangeHint || CyclingBrushProfile) return;
    ShowBrushHint(str, false, false, false);
}

void TBrushHint::ShowToolSwitchHint(const std::string& str) {
    if (DisabledToolSwitchHint) return;
    ShowBrushHint(str, false, false, false);
}

void TBrushHint::ShowHUDHint(const std::string& str) {
    if (!CyclingBrushProfile) {
        if (O.GLBrushLabel) O.GLBrushLabel->SetText(str);
        if (O.DCBrushHint) O.DCBrushHint->Visible = true;
        JustShowedGUIControlHint = true;
    }
    RestartTimer();
}

void TBrushHint::TimerTick() {
    // A refusal leaves the timer enabled, so hiding is tried again after the next interval.
    if (CanHide && !CanHide()) return;
    if (O.GLBrushLabel) O.GLBrushLabel->SetText("");
    if (O.GLLoadingLabel) O.GLLoadingLabel->SetText("");
    FTimer->SetEnabled(false);
    if (O.DCBrushHint) O.DCBrushHint->Visible = false;
    LoadingIndicator.JustShowedLoadingHint = false;
    JustShowedGUIControlHint = false;
    LoadingIndicator.Visible = false;
}

void TBrushHint::SetShowForEyeDropper(bool v) {
    if (v == FShowForEyeDropper) return;
    // Must be set before the calls below, since ShowBrushHint reads it to choose between stopping
    // and restarting the timer.
    FShowForEyeDropper = v;
    if (v)
        ShowBrushHint("", true, false, false);
    else
        HideBrushHint();
}

void TBrushHint::UpdatePosition(glm::vec3 p, int ScreenWidth) {
    const float d = FDPI;
    if (FShowForEyeDropper) {
        p.y -= 50 * d;
        p.x += 10 * d;
    }
    LoadingIndicator.SetShowWater(!FShowForEyeDropper);
    if (O.GLBrushLabel) {
        TGLHUDText& l = *O.GLBrushLabel;
        l.Position = p;
        // With a DPI factor of 1 and p.y = 200, the label sits at 174, or at 134 when the swatch
        // is visible and needs the room.
        l.Position.y = p.y - 26 * d - (LoadingIndicator.Visible ? 40 * d : 0.0f);
        // A ScreenWidth of 0 turns this limit off. With width 1000 and a 101 px text, half is 50,
        // so x = 980 is pulled back to 950.
        if (ScreenWidth > 0 && static_cast<float>(ScreenWidth) > p.x) {
            const float half = static_cast<float>(FCharWidth / 2);
            if (l.Position.x + half > static_cast<float>(ScreenWidth)) l.Position.x = static_cast<float>(ScreenWidth) - half;
        }
    }
    TGLHUDSprite* color = O.HUDLoadingColor;
    TGLHUDSprite* water = O.HUDLoadingWater;
    if (!color || !water) return;
    color->Position = p;
    color->Position.y -= color->Height / 2;
    // Swatch and drop are placed as a pair around p. With widths 40 and 32 at a factor of 1, the
    // swatch goes 30 to the left and the drop lands 36 right of it, at p.x + 6.
    color->Position.x -= (water->Width + 28 * d) / 2;
    if (O.HUDLoadingColorPureWhite) O.HUDLoadingColorPureWhite->Position = color->Position;
    water->Position = color->Position;
    water->Position.x += (color->Width + water->Width) / 2;
    if (O.GLLoadingLabel) {
        O.GLLoadingLabel->Position.x = water->Position.x + 15 * d;
        O.GLLoadingLabel->Position.y = water->Position.y - 11 * d;
    }
}

void TBrushHint::UpdatePosition(const glm::vec3& BrushTipPos, const glm::vec3& BrushRootPos,
                                const TGLRenderInfo& ri) {
    const glm::vec2 tip = ProjectToViewport(ri, BrushTipPos);
    const glm::vec2 root = ProjectToViewport(ri, BrushRootPos);
    const float y = std::max(tip.y, root.y);
    // Viewport y grows upwards and HUD y downwards, hence the larger y and the subtraction: height
    // 800, tip 300 and root 350 give 430 at a factor of 1.
    UpdatePosition(glm::vec3(tip.x, static_cast<float>(ri.ViewportHeight) - y - 20 * FDPI, 0.0f), 0);
}

} // namespace lw
