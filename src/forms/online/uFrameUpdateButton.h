#pragma once
// The "Update" button with a drop-down that chooses the update server: "Server 1" (option 0) or
// "Server 2 (includes beta)" (option 1). The App Menu and the start page each hold one. A click on the
// button part disables it, runs OnClick and enables it again, also when OnClick fails.
//
// Main thread only.
#include <QWidget>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;

namespace lw {

class TFrameUpdateButton : public QWidget {
    Q_OBJECT
public:
    explicit TFrameUpdateButton(QWidget* Parent = nullptr);

    QToolButton* Button_Update_Now = nullptr;
    QMenu* PM_Update_Server = nullptr;
    QAction* Server11 = nullptr;
    QAction* Server21 = nullptr;

    std::function<void()> OnClick;
    // Raised when the user picks a server in the menu (not when code sets it).
    std::function<void(int Option)> OnServerOptionChange;

    int OptionCount() const { return 2; }
    // The index of the ticked item; -1 when none.
    int ServerOption() const;
    // Clamped to 0 .. OptionCount() - 1.
    void SetServerOption(int Value);
    void CycleServerOption();
    bool UseAlternateServer() const;
    void UpdateTranslation();
    void SetButtonEnabled(bool On);
    bool ButtonEnabled() const;

private:
    void ButtonClick();
};

} // namespace lw
