/*
 * Builds a push button with an attached menu of two mutually exclusive server choices, and reports
 * to its owner through two callbacks. A click on the button part reaches ButtonClick, which runs
 * OnClick, while a pick in the menu reaches OnServerOptionChange. The ticked menu item is the sole
 * record of the choice: the option methods read and set it there, with no separate field to keep
 * in step.
 */
#include "uFrameUpdateButton.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

#include "uQtTranslate.h"

namespace lw {

TFrameUpdateButton::TFrameUpdateButton(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FrameUpdateButton");
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Button_Update_Now = new QToolButton(this);
    Button_Update_Now->setObjectName("Button_Update_Now");
    Button_Update_Now->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Button_Update_Now->setPopupMode(QToolButton::MenuButtonPopup);
    Button_Update_Now->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Button_Update_Now->setMinimumHeight(26);
    PM_Update_Server = new QMenu(this);
    PM_Update_Server->setObjectName("PM_Update_Server");
    auto* group = new QActionGroup(this);
    // Exclusive, so ticking one server unticks the other and at most one is ticked.
    group->setExclusive(true);
    Server11 = PM_Update_Server->addAction(QString());
    Server11->setObjectName("Server11");
    Server21 = PM_Update_Server->addAction(QString());
    Server21->setObjectName("Server21");
    for (QAction* a : {Server11, Server21}) {
        a->setCheckable(true);
        group->addAction(a);
        // Tied to triggered, not toggled: setChecked from SetServerOption doesn't raise it, so an
        // owner can load a stored option without being called back.
        connect(a, &QAction::triggered, this, [this] {
            if (OnServerOptionChange) OnServerOptionChange(ServerOption());
        });
    }
    Server11->setChecked(true);
    Button_Update_Now->setMenu(PM_Update_Server);
    connect(Button_Update_Now, &QToolButton::clicked, this, [this] { ButtonClick(); });
    l->addWidget(Button_Update_Now);
    UpdateTranslation();
}

void TFrameUpdateButton::ButtonClick() {
    Button_Update_Now->setEnabled(false);
    // The destructor enables the button again even when OnClick throws. It does so whatever
    // OnClick left behind, so a SetButtonEnabled(false) made inside OnClick doesn't last.
    struct TEnable {
        QToolButton* B;
        ~TEnable() { B->setEnabled(true); }
    } enable{Button_Update_Now};
    if (OnClick) OnClick();
}

int TFrameUpdateButton::ServerOption() const {
    if (Server11->isChecked()) return 0;
    if (Server21->isChecked()) return 1;
    return -1;
}

void TFrameUpdateButton::SetServerOption(int Value) {
    // Out-of-range values land on the nearest option: -3 ticks Server11, 7 ticks Server21.
    const int v = std::clamp(Value, 0, OptionCount() - 1);
    (v == 0 ? Server11 : Server21)->setChecked(true);
}

void TFrameUpdateButton::CycleServerOption() {
    SetServerOption(Server11->isChecked() ? 1 : 0);
}

bool TFrameUpdateButton::UseAlternateServer() const {
    return Server21->isChecked();
}

void TFrameUpdateButton::SetButtonEnabled(bool On) {
    Button_Update_Now->setEnabled(On);
}

bool TFrameUpdateButton::ButtonEnabled() const {
    return Button_Update_Now->isEnabled();
}

// The constructor adds the menu items without text and gets their captions here, so a language
// change only has to call this again.
void TFrameUpdateButton::UpdateTranslation() {
    Button_Update_Now->setText(Tr("Update"));
    Button_Update_Now->setToolTip(Tr("Check for update"));
    Button_Update_Now->setAccessibleName(Tr("Check for update"));
    Button_Update_Now->setAccessibleDescription(Tr("The arrow chooses the update server"));
    Server11->setText(Tr("Server 1"));
    Server11->setToolTip(Tr("The main update server"));
    Server21->setText(Tr("Server 2") + " (" + Tr("includes beta") + ")");
    Server21->setToolTip(Tr("The second update server, with beta releases"));
    PM_Update_Server->setAccessibleName(Tr("Update server"));
}

} // namespace lw
