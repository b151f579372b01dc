#pragma once
// A small button that shows a colour; clicking it opens a colour chooser under the button. While the
// user picks, every intermediate colour is reported (OnColorPicking) so the owner can preview it;
// OK takes the colour into the button and reports it (OnColorChangeDone), Cancel puts the old one
// back and reports that once more through OnColorPicking. Several buttons may share one handler:
// each carries a SenderID that every report repeats.
//
// Colours are TColor ($00BBGGRR). Main thread only.
#include <QToolButton>

#include <functional>

#include "uUtilsColor.h"

namespace lw {

using TColorChangeEvent = std::function<void(TColor NewColor, int SenderID)>;

class TSwatchButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSwatchButton(QWidget* Parent = nullptr);

    TColor SelectedColor() const { return FColor; }
    // Stores the colour, repaints and raises OnColorChangeDone.
    void SetSelectedColor(TColor C);
    // The same without the report.
    void SetSelectedColorSilently(TColor C);
    int SenderID() const { return FSenderID; }
    void SetSenderID(int ID) { FSenderID = ID; }
    // The hint before the colour text "RGB (r, g, b)".
    void SetHint(const QString& H);
    bool FormPoppedUp() const { return FPoppedUp; }

    static QColor ToQColor(TColor C);
    static TColor FromQColor(const QColor& C);

    TColorChangeEvent OnColorPicking;
    TColorChangeEvent OnColorChangeDone;
    std::function<void()> OnBeforePopup;
    std::function<void(bool Selected)> OnClosePopup;

    // Opens the chooser (what a click does).
    void Popup();

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    void UpdateHint();
    TColor FColor = 0x707074;
    int FSenderID = 0;
    QString FHint;
    bool FPoppedUp = false;
};

} // namespace lw
