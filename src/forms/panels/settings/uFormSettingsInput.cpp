// The settings window's input group on the application page: the stylus tab with the pointer mode,
// the source of the brush tilt and the tilt response of the pen (amplify and stabilise); the
// controller tab with the shortcut dialog's button.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "uConsole.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFrBarSpinEdit.h"
#include "uInput.h"
#include "uSettingBinding.h"
#include "uSettingsModel.h"
#include "uTranslate.h"

namespace lw {

using S = TSettingsCtl;

namespace {

QString Tr(const char* Text) {
    return QString::fromUtf8(_(Text));
}

// Key preview: the window sees the combo's keys before the combo's own search does.
class TComboKeyPreview : public QObject {
public:
    TComboKeyPreview(TFormSettings& W, QObject* Parent) : QObject(Parent), FW(W) {}
    bool eventFilter(QObject* O, QEvent* E) override {
        // A key goes to the control that has the focus.
        if (E->type() == QEvent::KeyPress)
            if (FW.FormKeyPress(qobject_cast<QWidget*>(O), static_cast<QKeyEvent*>(E)->text())) return true;
        return QObject::eventFilter(O, E);
    }

private:
    TFormSettings& FW;
};

// A game pad drawn in the text colour: the body, a cross at the left and two buttons at the right.
QIcon GamepadIcon(QColor ink) {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 12, 40, 24), 11, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(11, 22, 12, 4));
    p.drawRect(QRectF(15, 18, 4, 12));
    p.drawEllipse(QPointF(32, 21), 2.8, 2.8);
    p.drawEllipse(QPointF(37, 27), 2.8, 2.8);
    return QIcon(pm);
}

TStylusHandler* Stylus() {
    return InputManager && InputManager->Stylus ? InputManager->Stylus.get() : nullptr;
}

} // namespace

float MapThreePoint(float A, float B, float C, float X) {
    if (X <= 0.5f) return A + (B - A) * 2.0f * X;
    return B + (C - B) * 2.0f * (X - 0.5f);
}

void TFormSettings::CreateInputGroup() {
    QWidget* content = FScrollBoxAppMenu->widget();
    auto* g = new TExPanel(Tr("Input"), content);
    g->setObjectName("scExPanel_Input");
    FInputGroup = g;
    auto* tabs = new QTabWidget(g->Client());
    tabs->setObjectName("PageControl_System_Input");
    tabs->setAccessibleName(Tr("Input"));
    tabs->setDocumentMode(true);
    g->ClientLayout()->addWidget(tabs);
    FPageControlSystemInput = tabs;

    auto* stylus = new QWidget(tabs);
    stylus->setObjectName("TabSheet_Input_Stylus");
    stylus->setAccessibleName(Tr("Stylus"));
    auto* sl = new QVBoxLayout(stylus);
    sl->setContentsMargins(2, 4, 2, 2);
    sl->setSpacing(4);

    // The pointer mode, from the advanced level up.
    auto* adv = new QWidget(stylus);
    adv->setObjectName("Panel_Adv_Stylus_Mode");
    adv->setProperty("Tag", 1);
    auto* al = new QFormLayout(adv);
    al->setContentsMargins(0, 0, 0, 0);
    al->setRowWrapPolicy(QFormLayout::WrapLongRows);
    auto* mode = new QComboBox(adv);
    mode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    mode->setMinimumContentsLength(6);
    mode->setObjectName("ComboBox_StylusMode");
    mode->setToolTip(Tr("Stylus Mode"));
    mode->setAccessibleName(Tr("Stylus Mode"));
    al->addRow(Tr("Stylus Mode"), mode);
    sl->addWidget(adv);

    auto* tiltRow = new QWidget(stylus);
    auto* tl = new QFormLayout(tiltRow);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setRowWrapPolicy(QFormLayout::WrapAllRows);
    FComboBrushTilt = new QComboBox(tiltRow);
    FComboBrushTilt->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FComboBrushTilt->setMinimumContentsLength(8);
    FComboBrushTilt->setObjectName("ComboBoxEx_BrushTiltControl");
    FComboBrushTilt->setToolTip(Tr("Brush tilt controller"));
    FComboBrushTilt->setAccessibleName(Tr("Brush tilt controller"));
    for (const char* item :
         {N_("Stylus Tilt"), N_("Smart Device"), N_("Mouse Right Button"), N_("Controller Stick")})
        FComboBrushTilt->addItem(Tr(item));
    FComboBrushTilt->installEventFilter(new TComboKeyPreview(*this, FComboBrushTilt));
    tl->addRow(Tr("Brush tilt controller"), FComboBrushTilt);
    sl->addWidget(tiltRow);

    // One page per tilt source, without tabs; the combo turns them.
    auto* pages = new QStackedWidget(stylus);
    pages->setObjectName("PCInput_BrushTilt");
    pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    FPCInputBrushTilt = pages;
    sl->addWidget(pages);
    sl->addStretch(1);

    auto* pen = new QWidget(pages);
    pen->setObjectName("TabSheet_BrushTilt_Stylus");
    auto* grid = new QGridLayout(pen);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    const QString amplifyHint =
        Tr("Amplify Reading") + "\n" + Tr("For styli whose tilt reading not reaching 75 degrees");
    const QString stablizeHint = Tr("Stabilize") + "\n" + Tr("For styli whose tilt reading being not stable");
    const struct {
        const char* Button;
        TSettingId ButtonRow;
        TSettingId Edit;
        const char* Caption;
        QString Hint;
    } rows[] = {{"SpdBtnStylusTiltAmplify", S::SpdBtnStylusTiltAmplify, S::BarSpinEdit_BrushTilt_Amplify,
                 N_("Amplify"), amplifyHint},
                {"SpdBtnStylusTiltStablize", S::SpdBtnStylusTiltStablize, S::BarSpinEdit_BrushTilt_Stablize,
                 N_("Stabilize"), stablizeHint}};
    int r = 0;
    for (const auto& d : rows) {
        auto* b = new QToolButton(pen);
        b->setObjectName(d.Button);
        b->setText(Tr(d.Caption));
        b->setToolTip(d.Hint);
        b->setAccessibleName(Tr(d.Caption));
        b->setCheckable(true);
        b->setMinimumWidth(64);
        auto* e = new TFrBarSpinEdit(pen);
        e->setObjectName(TSettingsModel::Def(d.Edit).Name);
        e->SetPrecision(0);
        e->SetValueType(TValueType::scvtInteger);
        e->SetSlotCount(11);
        e->setFixedHeight(30);
        e->SetHint(d.Hint);
        e->setAccessibleName(Tr(d.Caption));
        grid->addWidget(b, r, 0);
        grid->addWidget(e, r, 1);
        ++r;
        if (!FModel) continue;
        BindSetting(*FModel, d.Edit, e);
        // The toggles are stored rows with no effect of their own.
        const TSettingId row = d.ButtonRow;
        b->setChecked(FModel->Bool(row));
        connect(b, &QToolButton::toggled, this, [this, row](bool on) {
            if (FModel->Bool(row) != on) FModel->SetBool(row, on);
        });
        FModelTokens.push_back(FModel->OnViewChange(row, [this, b, row](TSettingId) {
            if (b->isChecked() != FModel->Bool(row)) b->setChecked(FModel->Bool(row));
        }));
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(r, 1);
    pages->addWidget(pen);

    auto* phone = new QWidget(pages);
    phone->setObjectName("TabSheet_BrushTilt_SmartDevice");
    auto* pl = new QVBoxLayout(phone);
    pl->setContentsMargins(0, 0, 0, 0);
    auto* setup = new QPushButton(Tr("Setup"), phone);
    setup->setObjectName("Button_SmartDevice");
    setup->setAccessibleName(Tr("Setup"));
    connect(setup, &QPushButton::clicked, this, [this] { Button_SmartDeviceClick(); });
    pl->addWidget(setup);
    pl->addStretch(1);
    pages->addWidget(phone);

    auto* mouse = new QWidget(pages);
    mouse->setObjectName("TS_BrushTilt_Mouse");
    auto* ml = new QVBoxLayout(mouse);
    ml->setContentsMargins(0, 0, 0, 0);
    auto* barrel = new QCheckBox(Tr("Barrel button for brush tilt"), mouse);
    barrel->setObjectName("CheckBox_BarrelButton_AdjustBrushTilt");
    barrel->setToolTip(Tr("Win10 Fall Creators Update removed Right-Button-Drag via interal stylus.") + "\n" +
                       Tr("Check this to force barrel button for adjusting brush tilt."));
    ml->addWidget(barrel);
    ml->addStretch(1);
    pages->addWidget(mouse);

    auto* stick = new QWidget(pages);
    stick->setObjectName("TabSheet_BrushTilt_Controller");
    pages->addWidget(stick);

    tabs->addTab(stylus, Tr("Stylus"));

    // The controller tab: the shortcut dialog, from its button or its icon.
    auto* controller = new QWidget(tabs);
    controller->setObjectName("TabSheet_Input_Controller");
    controller->setAccessibleName(Tr("Controller"));
    auto* outer = new QVBoxLayout(controller);
    outer->setContentsMargins(2, 4, 2, 2);
    auto* cl = new QHBoxLayout;
    outer->addLayout(cl);
    outer->addStretch(1);
    auto* pad = new QToolButton(controller);
    pad->setObjectName("SpdBtn_GameController");
    pad->setIcon(GamepadIcon(pad->palette().color(QPalette::ButtonText)));
    pad->setIconSize(QSize(24, 24));
    pad->setToolTip(Tr("Shortcuts"));
    pad->setAccessibleName(Tr("Shortcuts"));
    auto* shortcuts = new QPushButton(Tr("Shortcuts"), controller);
    shortcuts->setObjectName("Button_ShortcutSetup");
    shortcuts->setToolTip(Tr("Shortcuts Setup"));
    shortcuts->setAccessibleName(Tr("Shortcuts"));
    cl->addWidget(pad);
    cl->addWidget(shortcuts);
    cl->addStretch(1);
    connect(pad, &QToolButton::clicked, this, [this] { Button_ShortcutSetupClick(); });
    connect(shortcuts, &QPushButton::clicked, this, [this] { Button_ShortcutSetupClick(); });
    tabs->addTab(controller, Tr("Controller"));
    tabs->tabBar()->setObjectName("TabBar_Input");

    if (FModel) {
        BindSetting(*FModel, S::ComboBox_StylusMode, mode);
        BindSetting(*FModel, S::CheckBox_BarrelButton_AdjustBrushTilt, barrel);
        g->SetRolledUp(FModel->Bool(S::scExPanel_Input));
        connect(g, &TExPanel::RolledUpChanged, this,
                [this](bool up) { FModel->SetBool(S::scExPanel_Input, up); });
        FModelTokens.push_back(FModel->OnViewChange(S::scExPanel_Input, [this, g](TSettingId) {
            if (g->RolledUp() != FModel->Bool(S::scExPanel_Input))
                g->SetRolledUp(FModel->Bool(S::scExPanel_Input));
        }));
        FModelTokens.push_back(
            FModel->OnChange(S::ComboBox_StylusMode, [this](TSettingId) { ComboBox_StylusModeChange(); }));
        FModelTokens.push_back(FModel->OnChange(
            S::BarSpinEdit_BrushTilt_Amplify, [this](TSettingId) { BarSpinEdit_BrushTilt_AmplifyChange(); }));
        FModelTokens.push_back(FModel->OnChange(S::BarSpinEdit_BrushTilt_Stablize, [this](TSettingId) {
            BarSpinEdit_BrushTilt_StablizeChange();
        }));
        // One phone drives the brush or the paper: the paper taking it releases the brush.
        FModelTokens.push_back(FModel->OnChange(S::ComboBoxEx_SurfaceTiltMode, [this](TSettingId) {
            if (FModel->Index(S::ComboBoxEx_SurfaceTiltMode) == 3 &&
                FComboBrushTilt->currentIndex() == tcSmartDevice)
                SetBrushTiltControl(tcStylus);
        }));
    }
    connect(FComboBrushTilt, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxEx_BrushTiltControlChange(); });
    ComboBoxEx_BrushTiltControlChange();
    auto* l = static_cast<QVBoxLayout*>(content->layout());
    l->insertWidget(l->count() - 1, g);
}

QWidget* TFormSettings::InputControl(const char* Name) const {
    return FInputGroup ? FInputGroup->findChild<QWidget*>(Name) : nullptr;
}

void TFormSettings::SetBrushTiltControl(TBrushTiltControl V) {
    if (V < 0 || V >= FComboBrushTilt->count()) return;
    // A selection from code runs the change handler every time, as the user's own does.
    if (FComboBrushTilt->currentIndex() == V)
        ComboBoxEx_BrushTiltControlChange();
    else
        FComboBrushTilt->setCurrentIndex(V);
}

void TFormSettings::ComboBoxEx_BrushTiltControlChange() {
    const int index = std::max(0, FComboBrushTilt->currentIndex());
    SetStylusTiltMode(index);
    UpdateSmartDeviceButton();
    if (QWidget* barrel = InputControl("CheckBox_BarrelButton_AdjustBrushTilt"))
        barrel->setVisible(index == tcMouseOnly);
    FPCInputBrushTilt->setCurrentIndex(index);
    // The pages take the height of the one shown.
    for (int i = 0; i < FPCInputBrushTilt->count(); ++i)
        FPCInputBrushTilt->widget(i)->setSizePolicy(
            QSizePolicy::Preferred, i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    FPCInputBrushTilt->updateGeometry();
}

void TFormSettings::SetStylusTiltMode(int Mode) {
    FBrushTiltControl = static_cast<TBrushTiltControl>(std::clamp(Mode, 0, 3));
    // The pen's own orientation counts only while the pen is the tilt source.
    if (TStylusHandler* s = Stylus()) s->SetForceIgnoreOrientation(FBrushTiltControl != tcStylus);
    if (FPageControlSystemInput->currentWidget() &&
        FPageControlSystemInput->currentWidget()->objectName() == "TabSheet_Input_Stylus")
        if (QWidget* setup = InputControl("Button_SmartDevice"))
            setup->setVisible(FBrushTiltControl == tcSmartDevice);
    // One phone drives the brush or the paper: the brush taking it releases the paper.
    if (FBrushTiltControl == tcSmartDevice && FModel && FModel->Index(S::ComboBoxEx_SurfaceTiltMode) == 3)
        FModel->SetIndex(S::ComboBoxEx_SurfaceTiltMode, 0);
}

void TFormSettings::Button_SmartDeviceClick() {
    if (Host.ShowSmartDeviceTiltDialog)
        Host.ShowSmartDeviceTiltDialog(FBrushTiltControl == tcSmartDevice,
                                       FModel && FModel->Index(S::ComboBoxEx_SurfaceTiltMode) == 3);
}

void TFormSettings::UpdateSmartDeviceButton() {
    // The stylus tab is the only one with the button: it stays on the smart-device page.
}

void TFormSettings::BarSpinEdit_BrushTilt_AmplifyChange() {
    TStylusHandler* s = Stylus();
    if (!s || !FModel) return;
    const TSettingId id = S::BarSpinEdit_BrushTilt_Amplify;
    const float range = float(FModel->Max(id) - FModel->Min(id));
    const float normalised = range > 0 ? float(FModel->Int(id) - FModel->Min(id)) / range : 0.0f;
    s->FTiltExaggerate = MapThreePoint(0.0f, 1.0f, 10.0f, normalised);
    if (Console) Console->DisplayValue("TiltExaggerate", s->FTiltExaggerate);
}

void TFormSettings::BarSpinEdit_BrushTilt_StablizeChange() {
    TStylusHandler* s = Stylus();
    if (!s || !FModel) return;
    const TSettingId id = S::BarSpinEdit_BrushTilt_Stablize;
    const float max = float(FModel->Max(id));
    s->FilteredTiltLerp = MapThreePoint(1.0f, 0.5f, 0.05f, max > 0 ? float(FModel->Int(id)) / max : 0.0f);
}

void TFormSettings::Button_ShortcutSetupClick() {
    CloseWelcome();
    if (Host.ShowShortcutDialog)
        Host.ShowShortcutDialog(FModel && FModel->Bool(S::CheckBox_BarrelButton_AdjustBrushTilt));
}

void TFormSettings::ComboBox_StylusModeChange() {
    if (TStylusHandler* s = Stylus(); s && FModel) s->Initialize(FModel->Index(S::ComboBox_StylusMode) == 1);
}

} // namespace lw
