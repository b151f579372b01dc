#pragma once
// A pair of up and down buttons, each half of the frame's height (the lower one takes the odd pixel).
#include <QWidget>

#include "uValueControls.h"

class QToolButton;

namespace lw {

class TFrSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TFrSpinButton(QWidget* Parent = nullptr);
    void SetOnUpPress(TFrameNotifyEvent E) { FOnUpPress = std::move(E); }
    void SetOnDownPress(TFrameNotifyEvent E) { FOnDownPress = std::move(E); }
    QToolButton* ButtonUp() const { return FButtonUp; }
    QToolButton* ButtonDown() const { return FButtonDown; }

protected:
    void resizeEvent(QResizeEvent* E) override;

private:
    QToolButton* FButtonUp;
    QToolButton* FButtonDown;
    TFrameNotifyEvent FOnUpPress;
    TFrameNotifyEvent FOnDownPress;
};

} // namespace lw
