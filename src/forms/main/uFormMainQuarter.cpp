// The main window's quarter-mode actions: off, or on with one of the three modes. The paper's own
// state decides which one is checked (an opened artwork brings its mode along).
#include "uFormMain.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "uGLContext.h"
#include "uMainWindow.h"
#include "uQtTranslate.h"
#include "uQuarterModeMan.h"

namespace lw {

void TFormMain::CreateQuarterModeActions() {
    MenuQuarterMode = new QMenu(Tr("&Quarter Mode"), this);
    MenuQuarterMode->setObjectName("MenuQuarterMode");
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        const int mode = i - 1;
        const std::string caption = mode < 0 ? std::string(N_("Off")) : TQuarterModeMan::ModeName(mode);
        auto* a = new QAction(Tr(caption.c_str()), this);
        a->setObjectName(QStringLiteral("Action_QuarterMode%1").arg(i));
        a->setCheckable(true);
        group->addAction(a);
        MenuQuarterMode->addAction(a);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, mode] {
            if (FProgramContext) FProgramContext->MakeCurrent();
            FLogic->SetUserQuarterMode(mode);
            RenderAndRepaint();
        });
        Action_QuarterMode[i] = a;
    }
    Action_QuarterMode[0]->setChecked(true);
    // A submenu of the Paint menu.
    if (auto* paint = menuBar()->findChild<QMenu*>("MenuPaint")) {
        paint->addSeparator();
        paint->addMenu(MenuQuarterMode);
    }
    connect(MenuQuarterMode, &QMenu::aboutToShow, this, [this] {
        Action_QuarterMode[FLogic->UserQuarterMode() + 1]->setChecked(true);
    });
}

} // namespace lw
