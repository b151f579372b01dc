#pragma once
// The one-line status text over the top of the canvas (progress texts, done texts with a check mark,
// the zoom and rotation read-out) over the shell's label, and the view-feedback flags that say the
// view is being panned, zoomed or rotated. Timers run on the program's clock; main thread only.
#include <functional>
#include <memory>
#include <string>

namespace lw {

class TTimer;

// What the screen hint needs of the shell's label. Sizes in the label's parent's pixels.
struct TScreenHintLabel {
    std::function<void(const std::string&)> SetText; // the label fits its text
    std::function<void(bool)> SetVisible;
    std::function<bool()> Visible;
    std::function<int()> Width;
    std::function<int()> ParentWidth;
    std::function<void(int x, int y)> Move;
    std::function<void()> ProcessMessages; // paints the label at once
};

enum TScreenHintAlignment { haLeftJustify, haCenter };

class TScreenHint {
public:
    static constexpr uint32_t kHideMs = 1250;
    TScreenHint();
    ~TScreenHint();
    TScreenHint(const TScreenHint&) = delete;
    TScreenHint& operator=(const TScreenHint&) = delete;

    // Takes the label and hides it.
    void Init(TScreenHintLabel label);
    bool HasLabel() const { return static_cast<bool>(FLabel.SetText); }
    void DisplayHint(const std::string& aHint, bool aAutoHide, bool aCentered, bool aRefreshDisplay);
    void DisplayHintDone(const std::string& aHint);
    void DisplayZoomRotateHint(float aZoomPixelScale, float aRotation, bool aFlagZooming, bool aFlagRotating);
    // The read-out's text ("" when neither flag is set).
    static std::string ZoomRotateText(float aZoomPixelScale, float aRotation, bool aFlagZooming, bool aFlagRotating);
    void HideHint();
    bool Visible() const;
    TScreenHintAlignment Alignment() const { return FAlignment; }
    float DPIScale = 1.0f;
    TTimer& Timer() { return *FTimer; }

private:
    std::unique_ptr<TTimer> FTimer;
    TScreenHintLabel FLabel;
    TScreenHintAlignment FAlignment = haCenter;
};

// The view-feedback flags. Setting a flag true restarts the feedback timer (250 ms), whose tick
// clears all three.
class TViewFeedback {
public:
    static constexpr uint32_t kFeedbackMs = 250;
    TViewFeedback();
    ~TViewFeedback();
    bool Panning = false, Zooming = false, Rotating = false;
    void SetPanning(bool v);
    void SetZooming(bool v);
    void SetRotating(bool v);
    bool AnyViewFeedback() const { return Zooming || Panning || Rotating; }
    // The timer runs (the zoom and rotation read-out shows meanwhile).
    bool Running() const;
    // After a flag was set (the read-out) and after the tick cleared them.
    std::function<void()> OnFeedback;
    std::function<void()> OnTimerTick;
    TTimer& Timer_ZoomUIFeedback() { return *FTimer; }

private:
    void Restart();
    std::unique_ptr<TTimer> FTimer;
};

} // namespace lw
