// The rendering group's colour-space page: the "ColorSpace" presets with their switch, and the
// eight buttons that edit the corners of the RYB cube. The buttons are the model's corner rows; the
// rows' handlers (uColorSpaceBinding.cpp) write the cube and redraw the colour panel's pickers.
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "uFormSettingsAppMenu.h"
#include "uFrameColorButton.h"
#include "uFrameProfileManager.h"
#include "uSettingBinding.h"
#include "uSettingsModel.h"
#include "uTranslate.h"

namespace lw {

using S = TSettingsCtl;

namespace {

QString Tr(const char* Text) {
    return QString::fromUtf8(_(Text));
}

// The page's tab shows from this user level on (developer).
constexpr int ColorSpaceLevel = 3;

TSettingId RYBCornerRowOf(int Corner) {
    static const TSettingId rows[8] = {S::FrameColorButton1, S::FrameColorButton2, S::FrameColorButton3,
                                       S::FrameColorButton4, S::FrameColorButton5, S::FrameColorButton6,
                                       S::FrameColorButton7, S::FrameColorButton8};
    return rows[Corner];
}

} // namespace

void TAppMenuPage::BuildColorSpace(QTabWidget* Tabs) {
    auto* page = new QWidget(Tabs);
    page->setObjectName("scTabSheet_ColorSpace");
    page->setAccessibleName(Tr("Color Space"));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 2, 0, 0);
    l->setSpacing(2);
    // Two columns of four corners: white, red, blue, yellow | orange, green, purple, near-black. A
    // caption wraps rather than push its button out of a narrow panel.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    for (int i = 0; i < 8; ++i) {
        const TSettingId id = RYBCornerRowOf(i);
        const TSettingDef& d = TSettingsModel::Def(id);
        auto* b = new TFrameColorButton(page);
        b->setObjectName(QString::fromUtf8(d.Name));
        b->SetSenderID(i); // the corner it edits
        b->SetHint(Tr(d.Caption));
        b->setAccessibleName(Tr(d.Caption));
        b->setFixedSize(44, std::max(22, b->minimumSizeHint().height()));
        BindSetting(FModel, id, b);
        auto* caption = new QLabel(Tr(d.Caption), page);
        caption->setWordWrap(true);
        caption->setBuddy(b);
        const int row = i % 4, col = 2 * (i / 4);
        grid->addWidget(caption, row, col);
        grid->addWidget(b, row, col + 1);
        FColorSpaceButtons[size_t(i)] = b;
    }
    l->addLayout(grid);
    l->addStretch(1);
    FColorSpacePage = page;
    Tabs->addTab(page, Tr("RYB"));
    Tabs->setTabToolTip(Tabs->indexOf(page), Tr("Color Space"));
    // The preset frame made with the other kinds, when it exists already.
    AdoptColorSpaceFrame(FBox->widget()->findChild<TFrameProfileManager*>("FrameProfileManager_ColorSpace",
                                                                          Qt::FindDirectChildrenOnly));
    ApplyColorSpaceLevel(FUserLevel);
}

TFrameColorButton* TAppMenuPage::ColorSpaceButton(int Corner) const {
    return Corner >= 0 && Corner < 8 ? FColorSpaceButtons[size_t(Corner)] : nullptr;
}

void TAppMenuPage::AdoptColorSpaceFrame(TFrameProfileManager* Frame) {
    if (!Frame || Frame == FColorSpaceFrame || !FColorSpacePage) return;
    FColorSpaceFrame = Frame;
    Frame->setParent(FColorSpacePage);
    static_cast<QVBoxLayout*>(FColorSpacePage->layout())->insertWidget(0, Frame);
    Frame->SetCaption(Tr("Preset"));
    Frame->setAccessibleName(Tr("Color Space"));
    Frame->SetQuickAccessEnabled(false);
    // The switch is the model's row: the user's flip writes it, a restore or a preset shows it.
    {
        const QSignalBlocker b(Frame->scGPSwitch);
        Frame->SetSwitchIsOn(FModel.Bool(S::ColorSpaceProfileManager));
    }
    Frame->SetUseSwitch(true); // enables the presets by the switch's state
    Frame->scGPSwitch->setToolTip(Tr("RYB"));
    Frame->scGPSwitch->setAccessibleName(Tr("RYB"));
    Frame->show();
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
