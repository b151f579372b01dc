#pragma once
// The reminder the main window shows when it goes full screen: "Press ESC or F11 to quit fullscreen"
// in a small frameless rounded window on top, centred horizontally on the screen, that closes itself
// after 3 seconds.
#include <QWidget>

class QLabel;
class QTimer;

namespace lw {

class TFormFullScreenRemind : public QWidget {
    Q_OBJECT
public:
    // alphaBlend: the window is slightly see-through, as the main window's alpha-blend choice says.
    explicit TFormFullScreenRemind(QWidget* owner, bool alphaBlend);
    static constexpr int kShowMs = 3000;
    QLabel* LabelMessage() const { return FLabel; }
    QTimer* Timer() const { return FTimer; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void CentreOnScreen();
    QLabel* FLabel = nullptr;
    QTimer* FTimer = nullptr;
};

} // namespace lw
