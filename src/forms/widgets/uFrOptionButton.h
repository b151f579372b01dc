#pragma once
// A small button that pops its menu up at the mouse cursor.
#include <QWidget>

class QMenu;
class QToolButton;

namespace lw {

class TFrOptionButton : public QWidget {
    Q_OBJECT
public:
    explicit TFrOptionButton(QWidget* Parent = nullptr);
    QMenu* Menu() const { return FMenu; }
    void SetMenu(QMenu* M) { FMenu = M; } // not owned
    QToolButton* BtnOptions() const { return FBtnOptions; }

private:
    QToolButton* FBtnOptions;
    QMenu* FMenu = nullptr;
};

} // namespace lw
