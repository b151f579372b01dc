#pragma once
// A toggle button with a lamp: grey when up, green when down. A click flips the state and raises
// OnClick; writing Down raises OnDownStateChange only when the state changes.
#include <QWidget>

#include "uValueControls.h"

class QToolButton;

namespace lw {

class TFrLEDButton : public QWidget {
    Q_OBJECT
public:
    explicit TFrLEDButton(QWidget* Parent = nullptr);
    bool Down() const;
    void SetDown(bool D);
    QString Caption() const;
    void SetCaption(const QString& C);
    void SetOnDownStateChange(TFrameNotifyEvent E) { FOnDownStateChange = std::move(E); }
    void SetOnClick(TFrameNotifyEvent E) { FOnClick = std::move(E); }
    QToolButton* Button() const { return FButton; }

private:
    void UpdateGlyph();

    QToolButton* FButton;
    TFrameNotifyEvent FOnDownStateChange;
    TFrameNotifyEvent FOnClick;
};

} // namespace lw
