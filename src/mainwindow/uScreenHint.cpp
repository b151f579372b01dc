/*
 * Shows one line of status text over the canvas through a set of label callbacks, and keeps the
 * short-lived flags for panning, zooming and rotating. Both classes work alike: a clock timer is
 * made in the constructor and left off, a restart switches it off and on again, and its tick
 * undoes the state. Init has to supply the label first; until then a hint request does nothing.
 */
#include "uScreenHint.h"

#include <cmath>
#include <cstdio>

#include "uClock.h"

namespace lw {

TScreenHint::TScreenHint() {
    FTimer = Clock().CreateTimer();
    FTimer->SetEnabled(false);
    FTimer->SetInterval(kHideMs);
    FTimer->OnTimer = [this](TTimer&) { HideHint(); };
}

TScreenHint::~TScreenHint() = default;

void TScreenHint::Init(TScreenHintLabel label) {
    FLabel = std::move(label);
    if (FLabel.SetVisible) FLabel.SetVisible(false);
}

bool TScreenHint::Visible() const {
    return FLabel.Visible && FLabel.Visible();
}

void TScreenHint::HideHint() {
    FTimer->SetEnabled(false);
    if (FLabel.SetVisible) FLabel.SetVisible(false);
}

void TScreenHint::DisplayHint(const std::string& aHint, bool aAutoHide, bool aCentered, bool aRefreshDisplay) {
    if (!HasLabel()) return;
    // An empty text hides the label at once instead of showing a blank line.
    if (aHint.empty()) {
        if (FLabel.SetVisible) FLabel.SetVisible(false);
        return;
    }
    // The text goes in before the width is read, because the label fits itself to its text. With a
    // parent of 800 pixels and a label of 200, the centred left edge is (800 - 200) / 2 = 300.
    FLabel.SetText(aHint);
    FAlignment = aCentered ? haCenter : haLeftJustify;
    int left = 0;
    if (aCentered) {
        const int pw = FLabel.ParentWidth ? FLabel.ParentWidth() : 0;
        const int w = FLabel.Width ? FLabel.Width() : 0;
        left = (pw - w) / 2;
    } else {
        left = static_cast<int>(std::lround(DPIScale * 10.0f));
    }
    if (FLabel.Move) FLabel.Move(left, 0);
    if (FLabel.SetVisible) FLabel.SetVisible(true);
    if (aRefreshDisplay && FLabel.ProcessMessages) FLabel.ProcessMessages();
    if (aAutoHide) {
        // Off and on starts the period again: a hint shown 1000 ms after another still gets its
        // full 1250 ms.
        FTimer->SetEnabled(false);
        FTimer->SetEnabled(true);
    }
}

void TScreenHint::DisplayHintDone(const std::string& aHint) {
    DisplayHint(aHint + " \u2714", true, true, true);
}

std::string TScreenHint::ZoomRotateText(float aZoomPixelScale, float aRotation, bool aFlagZooming,
                                        bool aFlagRotating) {
    std::string text;
    char buf[64];
    if (aFlagZooming) {
        std::snprintf(buf, sizeof buf, "\U0001F50E %.1fx", static_cast<double>(aZoomPixelScale));
        text = buf;
    }
    if (aFlagRotating) {
        if (!text.empty()) text += "   ";
        std::snprintf(buf, sizeof buf, "\u2220 %.1f\u00B0", static_cast<double>(aRotation));
        text += buf;
    }
    return text;
}

void TScreenHint::DisplayZoomRotateHint(float aZoomPixelScale, float aRotation, bool aFlagZooming,
                                        bool aFlagRotating) {
    const std::string text = ZoomRotateText(aZoomPixelScale, aRotation, aFlagZooming, aFlagRotating);
    if (!text.empty()) DisplayHint(text, true, true, false);
}

// ---------------------------------------------------------------------------------------------

TViewFeedback::TViewFeedback() {
    FTimer = Clock().CreateTimer();
    FTimer->SetEnabled(false);
    FTimer->SetInterval(kFeedbackMs);
    FTimer->OnTimer = [this](TTimer&) {
        FTimer->SetEnabled(false);
        // The flags are down before OnTimerTick runs, so its handler sees the view at rest.
        Panning = Zooming = Rotating = false;
        if (OnTimerTick) OnTimerTick();
    };
}

TViewFeedback::~TViewFeedback() = default;

bool TViewFeedback::Running() const {
    return FTimer->Enabled();
}

void TViewFeedback::Restart() {
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(true);
    if (OnFeedback) OnFeedback();
}

void TViewFeedback::SetPanning(bool v) {
    Panning = v;
    if (v) Restart();
}

void TViewFeedback::SetZooming(bool v) {
    Zooming = v;
    if (v) Restart();
}

void TViewFeedback::SetRotating(bool v) {
    Rotating = v;
    if (v) Restart();
}

} // namespace lw
