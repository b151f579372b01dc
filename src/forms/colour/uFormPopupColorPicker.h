#pragma once
// The one drop-down colour picker the colour buttons share: a borderless pop-up window under the
// button with a hue ring around a saturation/brightness square, the new and the old colour and OK.
// Every change in the ring is reported at once (OnColorPicking) for a live preview; a press on the
// old swatch goes back to it; OK closes as accepted and reports the final colour
// (OnColorChangeDone); Esc, or a click elsewhere, closes as not accepted. Each report repeats the
// SenderID of the button that dropped it down.
//
// Colours are TColor ($00BBGGRR). Main thread only.
#include <QWidget>

#include <functional>

#include "uUtilsColor.h"

class QPushButton;

namespace lw {

class THSLRingPicker;
class TmbColorPreview;

using TColorChangeEvent = std::function<void(TColor NewColor, int SenderID)>;

class TFormPopUpColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit TFormPopUpColorPicker(QWidget* Parent = nullptr);

    // The shared instance, created on first use; nullptr before.
    static TFormPopUpColorPicker* Shared(bool Create);

    int SenderID() const { return FSenderID; }
    void SetSenderID(int ID) { FSenderID = ID; }
    TColor PreviousColor() const;
    // The new swatch's colour: the set colour as it is until the user picks another.
    TColor SelectedColor() const;
    // Puts the colour into the ring picker and both swatches, without a report.
    void SetSelectedColor(TColor C);

    // Places the window at (X, Y), kept inside the work area of the screen there.
    void SetPopupPos(int X, int Y, int ID);
    // Shows the window under Control; Closed is told once whether it closed as accepted.
    void DropDown(QWidget* Control, std::function<void(bool Accepted)> Closed);

    THSLRingPicker* HSLRingPicker() const { return FRing; }
    TmbColorPreview* NewColor() const { return FNew; }
    TmbColorPreview* OldColor() const { return FOld; }
    QPushButton* ButtonOK() const { return FOK; }

    // The user's actions (the controls call these).
    void OldColorMouseDown();
    void ButtonOKClick();
    void Cancel();

    TColorChangeEvent OnColorPicking;
    TColorChangeEvent OnColorChangeDone;

protected:
    void keyPressEvent(QKeyEvent* E) override;
    void showEvent(QShowEvent* E) override;
    void hideEvent(QHideEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void HSLRingPickerChange();
    void CloseUp(bool Accepted);

    THSLRingPicker* FRing = nullptr;
    TmbColorPreview* FNew = nullptr;
    TmbColorPreview* FOld = nullptr;
    QPushButton* FOK = nullptr;
    int FSenderID = 0;
    float FDPIScale = 1.0f;
    bool FSetting = false;
    std::function<void(bool)> FClosed;
};

} // namespace lw
