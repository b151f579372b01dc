// The rendering group's colour-space page: the "ColorSpace" presets with their switch, and the
// eight buttons that edit the corners of the RYB cube. The buttons are the model's corner rows; the
// rows' handlers (uColorSpaceBinding.cpp) write the cube and redraw the colour panel's pickers.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "uFormSettingsAppMenu.h"
#include "uFrameColorButton.h"
#include "uFrameProfileManager.h"
#include "uSettingsPanel.h"
#include "uTranslate.h"

namespace lw {

using S = TSettingsCtl;

namespace {

QString Tr(const char* Text) {
    return QString::fromUtf8(_(Text));
}

// The page's tab shows from this user level on (developer).
constexpr int ColorSpaceLevel = 3;

} // namespace

void TAppMenuPage::BuildColorSpace(QTabWidget* Tabs) {
    auto* page = new QWidget(Tabs);
    page->setObjectName("scTabSheet_ColorSpace");
    page->setAccessibleName(Tr("Color Space"));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 2, 0, 0);
    l->setSpacing(2);
    // Two columns of four corners: white, red, blue, yellow | orange, green, purple, near-black.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(4);
    const TSettingId corners[8] = {S::FrameColorButton1, S::FrameColorButton2, S::FrameColorButton3,
                                   S::FrameColorButton4, S::FrameColorButton5, S::FrameColorButton6,
                                   S::FrameColorButton7, S::FrameColorButton8};
    for (int c = 0; c < 2; ++c) {
        TSettingsPanel* p = AddRows(page, {corners[4 * c], corners[4 * c + 1], corners[4 * c + 2], corners[4 * c + 3]});
        p->setObjectName(QString("Panel_ColorSpace_%1").arg(c + 1));
        columns->addWidget(p, 1);
    }
    for (int i = 0; i < 8; ++i)
        if (auto* b = qobject_cast<TFrameColorButton*>(Control(corners[i]))) {
            b->SetSenderID(i); // the corner it edits
            b->setFixedSize(56, 24);
        }
    l->addLayout(columns);
    l->addStretch(1);
    FColorSpacePage = page;
    Tabs->addTab(page, Tr("Color Space"));
    // The preset frame made with the other kinds, when it exists already.
    AdoptColorSpaceFrame(FBox->widget()->findChild<TFrameProfileManager*>("FrameProfileManager_ColorSpace",
                                                                          Qt::FindDirectChildrenOnly));
    ApplyColorSpaceLevel(FUserLevel);
}

void TAppMenuPage::AdoptColorSpaceFrame(TFrameProfileManager* Frame) {
    if (!Frame || Frame == FColorSpaceFrame || !FColorSpacePage) return;
    FColorSpaceFrame = Frame;
    Frame->setParent(FColorSpacePage);
    static_cast<QVBoxLayout*>(FColorSpacePage->layout())->insertWidget(0, Frame);
    Frame->SetCaption(Tr("Preset"));
    Frame->setAccessibleName(Tr("Color Space"));
    Frame->SetQuickAccessEnabled(false);
    Frame->SetUseSwitch(true);
    Frame->scGPSwitch->setToolTip(Tr("RYB"));
    Frame->scGPSwitch->setAccessibleName(Tr("RYB"));
    Frame->show();
    // The switch is the model's row: the user's flip writes it, a restore or a preset shows it.
    {
        const QSignalBlocker b(Frame->scGPSwitch);
        Frame->SetSwitchIsOn(FModel.Bool(S::ColorSpaceProfileManager));
    }
    Frame->OnSwitchChange = [this, Frame] {
        if (FModel.Bool(S::ColorSpaceProfileManager) != Frame->SwitchIsOn())
            FModel.SetBool(S::ColorSpaceProfileManager, Frame->SwitchIsOn());
    };
    FTokens.push_back(FModel.OnViewChange(S::ColorSpaceProfileManager, [this](TSettingId) {
        if (!FColorSpaceFrame || FColorSpaceFrame->SwitchIsOn() == FModel.Bool(S::ColorSpaceProfileManager)) return;
        FColorSpaceFrame->SetSwitchIsOn(FModel.Bool(S::ColorSpaceProfileManager));
    }));
}

void TAppMenuPage::ApplyColorSpaceLevel(int Level) {
    FUserLevel = Level;
    if (!FRenderingTabs || !FColorSpacePage) return;
    const int i = FRenderingTabs->indexOf(FColorSpacePage);
    if (i >= 0) FRenderingTabs->setTabVisible(i, Level >= ColorSpaceLevel);
}

} // namespace lw
