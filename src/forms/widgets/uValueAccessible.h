#pragma once
// What the value frames (bar spin edit, slider frame, image slider, the compact spin edit) share for
// the keyboard and for screen readers: each frame is one slider, whatever it is built of. It takes
// the focus itself (Tab stops once per frame), steps with the arrow keys, Page Up/Down and Home/End,
// and shows a screen reader its caption, value, range and step, with increase and decrease actions.
// The parts inside the frame (track, bar, edit, pictures) are not shown to a screen reader.
//
// Main thread only.
#include <QString>

class QAbstractScrollArea;
class QKeyEvent;
class QWidget;

namespace lw {

class TAccessibleValue {
public:
    virtual ~TAccessibleValue() = default;
    // The frame's caption, used when the widget has no accessible name of its own.
    virtual QString ValueCaption() const = 0;
    virtual double CurrentValue() const = 0;
    virtual double MinimumValue() const = 0;
    virtual double MaximumValue() const = 0;
    // The smallest step the frame moves by.
    virtual double StepSize() const = 0;
    // Writes the value as a user's move does: the frame's change event follows when the value moved.
    virtual void SetValueByUser(double V) = 0;
    // The value as the frame shows it.
    virtual QString ValueText() const;
    // A character typed while the frame has the focus: the frames with an edit start typing in it.
    virtual bool BeginTyping(QKeyEvent*) { return false; }

    // Up/Right and Down/Left step once, Page Up/Down a tenth of the range (at least one step), Home
    // and End go to the ends. Returns whether the key was taken.
    bool ValueKeyPress(QKeyEvent* E);
    void StepBy(double Steps);
};

// Makes W (a frame that is a TAccessibleValue) the one focus stop of its parts and installs the
// accessible interface of every value frame.
void SetUpValueFrame(QWidget* W);

// Tells a listening screen reader that W's value moved.
void AnnounceValue(QWidget* W);

// Names a scroll box's two scroll bars after the box ("<box>: vertical scroll bar").
void NameScrollBars(QAbstractScrollArea* Box);

// Whether a part's value frame (its parent or grandparent) has the focus: the part draws a focus frame.
bool ValueFrameHasFocus(const QWidget* Part);

} // namespace lw
