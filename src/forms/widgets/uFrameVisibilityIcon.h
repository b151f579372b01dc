#pragma once
// An eye that toggles visibility. Writing EyeVisible raises OnVisibilityChange every time, also when
// the value does not change.
#include <QWidget>

#include <functional>

class QToolButton;

namespace lw {

using TVisbilityNotifyEvent = std::function<void(bool EyeVisible)>;

class TFrameVisibilityIcon : public QWidget {
    Q_OBJECT
public:
    explicit TFrameVisibilityIcon(QWidget* Parent = nullptr);
    bool EyeVisible() const { return FEyeVisible; }
    void SetEyeVisible(bool V);
    void SetOnVisibilityChange(TVisbilityNotifyEvent E) { FOnVisibilityChange = std::move(E); }
    QToolButton* BtnToggle() const { return FBtnToggle; }

private:
    QToolButton* FBtnToggle;
    bool FEyeVisible = true;
    TVisbilityNotifyEvent FOnVisibilityChange;
};

} // namespace lw
