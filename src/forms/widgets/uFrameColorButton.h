#pragma once
// A button that shows a colour; clicking it drops the shared pop-up colour picker down under it.
// While the user picks, every intermediate colour is reported (OnColorPicking) so the owner can
// preview it; OK takes the colour into the button and reports it (OnColorChangeDone, twice: once
// from the button taking the colour, once from the picker); Esc keeps the button's colour and
// reports the colour it had once more through OnColorPicking, so a live preview goes back. Several
// buttons may share one handler: each carries a SenderID that every report repeats.
//
// Colours are TColor ($00BBGGRR). Main thread only.
#include <QToolButton>

#include <functional>

#include "uFormPopupColorPicker.h"
#include "uTypes.h"
#include "uUtilsColor.h"

namespace lw {

class TFrameColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit TFrameColorButton(QWidget* Parent = nullptr);

    TColor SelectedColor() const { return FColor; }
    // Stores the colour, repaints and raises OnColorChangeDone.
    void SetSelectedColor(TColor C);
    // The same without the report.
    void SetSelectedColorSilently(TColor C);
    TVector3f SelectedColorRGB() const { return FSelectedColorRGB; }
    // The picker's previous colour; white while no picker exists.
    TColor PreviousColor() const;
    int SenderID() const { return FSenderID; }
    void SetSenderID(int ID);
    QString Hint() const { return FHint; }
    // The hint before the colour text "RGB (r, g, b)".
    void SetHint(const QString& H);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int W);
    bool FormPoppedUp() const { return FPoppedUp; }

    static QColor ToQColor(TColor C);
    static TColor FromQColor(const QColor& C);

    TColorChangeEvent OnColorPicking;
    TColorChangeEvent OnColorChangeDone;
    std::function<void()> OnBeforePopup;
    std::function<void(bool Selected)> OnClosePopup;

    // Drops the picker down (what a click does).
    void Popup();

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    void UpdateHint();
    void ButtonColorCloseUp(bool Accepted);
    void PickerDone(TColor C, int ID);

    TColor FColor = 0x707074;
    // The colour when the picker dropped down (an owner's preview may have moved FColor since).
    TColor FColorAtPopup = 0x707074;
    TVector3f FSelectedColorRGB{};
    int FSenderID = 0;
    int FBorderWidth = 3;
    QString FHint;
    QString FColorRGBHint;
    bool FPoppedUp = false;
};

} // namespace lw
