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
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>

#include "uConsole.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFrBarSpinEdit.h"
#include "uInput.h"
#include "uPenID.h"
#include "uProfileManager.h"
#include "uProfileSets.h"
#include "uTabFit.h"
#include "uWin7Taskbar.h"
#include "uPrompter.h"
#include "uSettingBinding.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uShownNumber.h"
#include "uTranslate.h"
#include "uWin8API.h"
#include "uQtTranslate.h"

namespace lw {

using S = TSettingsCtl;

namespace {

// Key preview: the window sees the combo's keys before the combo's own search does.
class TComboKeyPreview : public QObject {
public:
    // The filter is made a child of the object it watches, so the two go together. The window is
    // held by reference and must outlive that object, which holds here because the combo sits
    // inside the window.
    TComboKeyPreview(TFormSettings& W, QObject* Parent) : QObject(Parent), FW(W) {}
    // Returning true eats the key, so the combo's type-to-search does not also react to a key the
    // window has used. Keys that FormKeyPress declines fall through to the combo as usual. It gets
    // the key's text, which is empty for keys such as the arrows.
    bool eventFilter(QObject* O, QEvent* E) override {
        // A key goes to the control that has the focus.
        if (E->type() == QEvent::KeyPress)
            if (FW.FormKeyPress(qobject_cast<QWidget*>(O), static_cast<QKeyEvent*>(E)->text())) return true;
        return QObject::eventFilter(O, E);
    }

private:
    TFormSettings& FW;
};

// A label's double click runs a handler.
class TDblClickFilter : public QObject {
public:
    // The label serves as the parent, so the filter and the handler it stores end with the label.
    // The handler may therefore capture the window, as the label lives inside it.
    TDblClickFilter(std::function<void()> F, QObject* Parent) : QObject(Parent), FF(std::move(F)) {}
    bool eventFilter(QObject* O, QEvent* E) override {
        // The double click is consumed here; the other events, single presses included, go on to
        // the label.
        if (E->type() == QEvent::MouseButtonDblClick) {
            FF();
            return true;
        }
        return QObject::eventFilter(O, E);
    }

private:
    std::function<void()> FF;
};

// The system's pen input as the interface pair names it: "Windows Ink" where a vendor's library
// stands beside it, else the name of the input this system reads the pen through.
QString SystemPenInterfaceCaption() {
    return PlatformFacilityAvailable(TPlatformFacility::pfVendorPenAPI) ? Tr("Windows Ink")
                                                                         : QString::fromStdString(SystemPenInputName());
}

// A game pad drawn in the text colour: the body, a cross at the left and two buttons at the right.
QIcon GamepadIcon(QColor ink) {
    // The pad is drawn at 48 by 48 and shown at an icon size of 24, so the coordinates below are
    // twice what appears on the button.
    QPixmap pm(48, 48);
    // A new pixmap has undefined content, so it is cleared before anything is drawn; the unpainted
    // parts then let the button show through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 12, 40, 24), 11, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The cross is two bars with one centre: 11 + 12/2 = 17 and 22 + 4/2 = 24 here, 15 + 4/2 = 17
    // and 18 + 12/2 = 24 for the upright one. Move both together.
    p.drawRect(QRectF(11, 22, 12, 4));
    p.drawRect(QRectF(15, 18, 4, 12));
    p.drawEllipse(QPointF(32, 21), 2.8, 2.8);
    p.drawEllipse(QPointF(37, 27), 2.8, 2.8);
    return QIcon(pm);
}

// The pointer is borrowed from the input manager and is null while the manager or its stylus is
// absent. Callers fetch it again for each use and test it rather than keep it.
TStylusHandler* Stylus() {
    return InputManager && InputManager->Stylus ? InputManager->Stylus.get() : nullptr;
}

} // namespace

// Two straight lines that meet at X = 0.5: X = 0 gives A, 0.5 gives B and 1 gives C. With 0, 1, 10
// and X = 0.75 the result is 1 + 9 * 2 * 0.25 = 5.5. X is not clamped, so a value outside 0 to 1
// runs on along the nearer line and callers must normalise first.
float MapThreePoint(float A, float B, float C, float X) {
    if (X <= 0.5f) return A + (B - A) * 2.0f * X;
    return B + (C - B) * 2.0f * (X - 0.5f);
}

// Builds the widgets first, then ties them to the settings rows if there is a model, then runs the
// tilt handler once to bring the pages into step. The application page's scroll box must exist
// already and its content must have a vertical layout. Object names matter: InputControl and
// several handlers find or recognise controls by them, so a renamed widget silently drops out of
// those paths.
void TFormSettings::CreateInputGroup() {
    QWidget* content = FScrollBoxAppMenu->widget();
    auto* g = new TExPanel(Tr("Input"), content);
    g->setObjectName("scExPanel_Input");
    // Stored before the children are built because InputControl searches under this group, and
    // UpdateZRotLabel already relies on that halfway through this method.
    FInputGroup = g;
    auto* tabs = new QTabWidget(g->Client());
    tabs->setObjectName("PageControl_System_Input");
    tabs->setAccessibleName(Tr("Input"));
    tabs->setDocumentMode(true);
    g->ClientLayout()->addWidget(tabs);
    FPageControlSystemInput = tabs;
    TTabFit::Attach(tabs);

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
    // The item order is a contract: the index is cast to TBrushTiltControl and is also the page
    // number in the stack below. The pages are therefore added in the same order, pen, phone,
    // mouse, controller; a new source needs its place in all three.
    for (const char* item :
         {N_("Stylus Tilt"), N_("Smart Device"), N_("Mouse Right Button"), N_("Controller Stick")})
        FComboBrushTilt->addItem(Tr(item));
    FComboBrushTilt->installEventFilter(new TComboKeyPreview(*this, FComboBrushTilt));
    tl->addRow(Tr("Brush tilt controller"), FComboBrushTilt);
    // A long caption (French) wraps instead of widening the panel.
    if (auto* caption = qobject_cast<QLabel*>(tl->labelForField(FComboBrushTilt))) caption->setWordWrap(true);
    sl->addWidget(tiltRow);

    // One page per tilt source, without tabs; the combo turns them.
    auto* pages = new QStackedWidget(stylus);
    pages->setObjectName("PCInput_BrushTilt");
    // The stack may not grow past its size hint, so spare height goes to the stretch at the end of
    // the tab instead of opening a gap above the stylus interface row.
    pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    FPCInputBrushTilt = pages;
    sl->addWidget(pages);

    // The stylus interface: the vendor's tablet library or the system's pen input.
    auto* ink = new QWidget(stylus);
    ink->setObjectName("Panel_BrushTilt_WindowsInk");
    auto* il = new QGridLayout(ink);
    il->setContentsMargins(0, 0, 0, 0);
    auto* apiLabel = new QLabel(Tr("Stylus API"), ink);
    apiLabel->setObjectName("Label_StylusAPI");
    FLabelStylusAPI = apiLabel;
    auto* api = new QComboBox(ink);
    api->setObjectName("ComboBox_StylusAPI");
    api->setAccessibleName(Tr("Stylus API"));
    api->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    api->setMinimumContentsLength(8);
    apiLabel->setBuddy(api);
    auto* inkBox = new QCheckBox(SystemPenInterfaceCaption(), ink);
    inkBox->setObjectName("CheckBox_Windows_Ink");
    inkBox->setAccessibleName(inkBox->text());
    il->addWidget(apiLabel, 0, 0);
    il->addWidget(api, 0, 1);
    il->addWidget(inkBox, 1, 0, 1, 2);
    il->setColumnStretch(1, 1);
    apiLabel->installEventFilter(new TDblClickFilter([this] { Label_StylusAPIDblClick(); }, apiLabel));
    sl->addWidget(ink);
    sl->addStretch(1);

    auto* pen = new QWidget(pages);
    pen->setObjectName("TabSheet_BrushTilt_Stylus");
    auto* grid = new QGridLayout(pen);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    const QString amplifyHint =
        Tr("Amplify Reading") + "\n" + Tr("For styli whose tilt reading not reaching 75 degrees");
    const QString stablizeHint = Tr("Stabilize") + "\n" + Tr("For styli whose tilt reading being not stable");
    // One entry per tilt correction: its toggle, the row that stores the toggle, and the row
    // behind the number beside it. The loop below builds and binds both pairs alike.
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
        // The edit takes its object name from the row's definition, so the two cannot drift apart.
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
        // Without a model the controls are still laid out and only the binding is skipped. The row
        // counter has moved on by then, so the label below the loop lands in the right grid row
        // either way.
        if (!FModel) continue;
        BindSetting(*FModel, d.Edit, e);
        // The toggles are stored rows with no effect of their own.
        const TSettingId row = d.ButtonRow;
        // The stored state is set before the signal is connected, so showing it does not write it
        // back.
        b->setChecked(FModel->Bool(row));
        // This side and the view subscription below both compare before they write. A click sets
        // the row, the row's notice finds the button already equal, and the exchange stops there
        // instead of circling.
        connect(b, &QToolButton::toggled, this, [this, row](bool on) {
            if (FModel->Bool(row) != on) FModel->SetBool(row, on);
        });
        FModelTokens.push_back(FModel->OnViewChange(row, [this, b, row](TSettingId) {
            if (b->isChecked() != FModel->Bool(row)) b->setChecked(FModel->Bool(row));
        }));
    }
    // The pen's barrel rotation as it reads, for the developer.
    auto* zrot = new QLabel(pen);
    zrot->setObjectName("Label_ZRot");
    zrot->setProperty("Tag", 3);
    zrot->setAccessibleName(Tr("Pen rotation"));
    // After the two corrections r is 2, so the label takes row 2. The increment leaves r at 3, an
    // empty row that gets the stretch and keeps the others at the top.
    grid->addWidget(zrot, r++, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(r, 1);
    pages->addWidget(pen);
    // The first text is written now, while the label is still hidden, so it is not blank when it
    // is first shown.
    UpdateZRotLabel();

    auto* phone = new QWidget(pages);
    phone->setObjectName("TabSheet_BrushTilt_SmartDevice");
    auto* pl = new QVBoxLayout(phone);
    pl->setContentsMargins(0, 0, 0, 0);
    // This page is the Setup button's home. UpdateSmartDeviceButton lends the button to the
    // surface tab and brings it back here.
    FSmartDevicePage = phone;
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
    // The page is empty but has to exist: the fourth item of the combo selects index 3, and a
    // stacked widget ignores an index it has no page for, which would leave the previous source's
    // page on view.
    pages->addWidget(stick);

    tabs->addTab(stylus, Tr("Stylus"));

    // The surface tab: what tilts the paper.
    auto* surface = new QWidget(tabs);
    surface->setObjectName("TabSheet_Surface_Tilt");
    surface->setAccessibleName(Tr("Surface"));
    FTabSurfaceTilt = surface;
    auto* sfl = new QVBoxLayout(surface);
    sfl->setContentsMargins(2, 4, 2, 2);
    auto* sgrid = new QWidget(surface);
    sgrid->setObjectName("GridPanel_Surface_Tilt");
    FGridSurfaceTilt = sgrid;
    auto* sgl = new QGridLayout(sgrid);
    sgl->setContentsMargins(0, 0, 0, 0);
    auto* surfaceLabel = new QLabel(Tr("Surface tilt controller"), sgrid);
    surfaceLabel->setWordWrap(true);
    FComboSurfaceTilt = new QComboBox(sgrid);
    FComboSurfaceTilt->setObjectName("ComboBoxEx_SurfaceTiltMode");
    FComboSurfaceTilt->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FComboSurfaceTilt->setMinimumContentsLength(8);
    FComboSurfaceTilt->setToolTip(Tr("Surface tilt controller"));
    FComboSurfaceTilt->setAccessibleName(Tr("Surface tilt controller"));
    surfaceLabel->setBuddy(FComboSurfaceTilt);
    // The label spans both columns and the combo takes only the left one. Cell (1, 1) stays free
    // for the Setup button, which UpdateSmartDeviceButton puts there when a phone tilts the paper.
    sgl->addWidget(surfaceLabel, 0, 0, 1, 2);
    sgl->addWidget(FComboSurfaceTilt, 1, 0);
    sgl->setColumnStretch(0, 1);
    sfl->addWidget(sgrid);
    sfl->addStretch(1);
    tabs->addTab(surface, Tr("Surface"));

    // The touch tab: gestures, what one finger does, the touch modifier button.
    auto* touch = new QWidget(tabs);
    touch->setObjectName("TabSheet_Input_Touch");
    touch->setAccessibleName(Tr("Touch"));
    touch->setToolTip(Tr("Touch"));
    FTabTouch = touch;
    auto* tol = new QGridLayout(touch);
    tol->setContentsMargins(2, 4, 2, 2);
    tol->setVerticalSpacing(2);
    auto* gesture = new QCheckBox(Tr("Zoom/Pan"), touch);
    gesture->setObjectName("CheckBox_Multitouch_Gesture");
    gesture->setToolTip(Tr("Multi-touch for zoom and pan"));
    auto* rotate = new QCheckBox(Tr("Rotate"), touch);
    rotate->setObjectName("CheckBox_Multitouch_Rotate");
    auto* oneFinger = new QLabel(Tr("One finger"), touch);
    auto* pans = new QRadioButton(Tr("Pans "), touch);
    pans->setObjectName("RadioButton_OneFinger_Pan");
    auto* paints = new QRadioButton(Tr("Paints"), touch);
    paints->setObjectName("RadioButton_OneFinger_Paint");
    pans->setAccessibleName(Tr("One finger") + " " + Tr("Pans "));
    paints->setAccessibleName(Tr("One finger") + " " + Tr("Paints"));
    // The choice shown when there is no model. It is set before the pair's toggled signal is
    // connected, so it does not overwrite the stored row.
    pans->setChecked(true);
    auto* modifierPanel = new QWidget(touch);
    modifierPanel->setObjectName("Panel_TouchModifier");
    modifierPanel->setProperty("Tag", 3);
    auto* mpl = new QHBoxLayout(modifierPanel);
    mpl->setContentsMargins(0, 0, 0, 0);
    auto* modifier = new QCheckBox(Tr("Touch modifier"), modifierPanel);
    modifier->setObjectName("scGPSwitch_TouchModifier");
    mpl->addWidget(modifier);
    // The two gestures one under the other: side by side they pass the docked panel in French.
    tol->addWidget(gesture, 0, 0, 1, 2);
    tol->addWidget(rotate, 1, 0, 1, 2);
    tol->addWidget(oneFinger, 2, 0, 1, 2);
    tol->addWidget(pans, 3, 0);
    tol->addWidget(paints, 3, 1);
    tol->addWidget(modifierPanel, 4, 0, 1, 2);
    tol->setRowStretch(5, 1);
    tabs->addTab(touch, Tr("Touch"));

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
    // The dial: polled while enabled; its icon toggles the box.
    auto* dialPanel = new QWidget(controller);
    dialPanel->setObjectName("Panel_Dial");
    auto* dl = new QHBoxLayout(dialPanel);
    dl->setContentsMargins(0, 0, 0, 0);
    auto* dialButton = new QToolButton(dialPanel);
    dialButton->setObjectName("SpdBtn_Dial");
    dialButton->setText(Tr("Dial"));
    dialButton->setToolTip(Tr("Dial Controller"));
    dialButton->setAccessibleName(Tr("Dial Controller"));
    auto* dialEnabled = new QCheckBox(Tr("Enabled"), dialPanel);
    dialEnabled->setObjectName("CheckBox_Dial_Enabled");
    dialEnabled->setAccessibleName(Tr("Dial Controller") + " " + Tr("Enabled"));
    dl->addWidget(dialButton);
    dl->addWidget(dialEnabled);
    dl->addStretch(1);
    // Item 0 is the button row and item 1 the stretch, so inserting at 1 puts the dial between
    // them and leaves the stretch last.
    outer->insertWidget(1, dialPanel);
    // The button only flips the box, so a click on either takes the same route to the bound row.
    connect(dialButton, &QToolButton::clicked, dialEnabled, [dialEnabled] { dialEnabled->toggle(); });
    tabs->addTab(controller, Tr("Controller"));
    tabs->tabBar()->setObjectName("TabBar_Input");

    // From here on, view subscriptions move a widget to its row's value, while change
    // subscriptions carry out what the row means. Keep the two apart: an effect placed in a view
    // subscription would run just for showing a value.
    if (FModel) {
        BindSetting(*FModel, S::ComboBoxEx_SurfaceTiltMode, FComboSurfaceTilt);
        BindSetting(*FModel, S::CheckBox_Multitouch_Gesture, gesture);
        BindSetting(*FModel, S::CheckBox_Multitouch_Rotate, rotate);
        BindSetting(*FModel, S::scGPSwitch_TouchModifier, modifier);
        BindSetting(*FModel, S::CheckBox_Dial_Enabled, dialEnabled);
        // The radio pair: "Paints" is the stored row, "Pans " its mirror.
        const auto showFinger = [this, pans, paints] {
            // The button that should be on is the one that gets checked. The checked button of an
            // exclusive pair refuses to be unchecked directly, so setting "Paints" to false would
            // do nothing when the row says "Pans ".
            const bool paint = FModel->Bool(S::RadioButton_OneFinger_Paint);
            if (paints->isChecked() != paint) (paint ? static_cast<QRadioButton*>(paints) : pans)->setChecked(true);
        };
        // Shows the stored choice before the toggled signal is connected below, so the first
        // display writes nothing.
        showFinger();
        FModelTokens.push_back(FModel->OnViewChange(S::RadioButton_OneFinger_Paint, [showFinger](TSettingId) {
            showFinger();
        }));
        // Listening to one button is enough, because the pair is exclusive and choosing "Pans "
        // switches "Paints" off. In that case on is false, the paint row becomes false and the pan
        // row true, so the two rows stay opposites.
        connect(paints, &QRadioButton::toggled, this, [this](bool on) {
            if (FModel->Bool(S::RadioButton_OneFinger_Paint) != on) FModel->SetBool(S::RadioButton_OneFinger_Paint, on);
            if (FModel->Bool(S::RadioButton_OneFinger_Pan) == on) FModel->SetBool(S::RadioButton_OneFinger_Pan, !on);
        });
        FModelTokens.push_back(
            FModel->OnChange(S::RadioButton_OneFinger_Paint, [this](TSettingId) { OneFingerClick(); }));
        FModelTokens.push_back(FModel->OnChange(S::CheckBox_Multitouch_Rotate,
                                                [this](TSettingId) { CheckBox_Multitouch_RotateClick(); }));
        FModelTokens.push_back(FModel->OnChange(S::scGPSwitch_TouchModifier,
                                                [this](TSettingId) { scGPSwitch_TouchModifierChangeState(); }));
        // The binding has to come before the renaming of item 1, since nothing in this method adds
        // items to this combo. The count check covers a list that has no second choice.
        BindSetting(*FModel, S::ComboBox_StylusAPI, api);
        // The system's pen input under the name this system gives it.
        if (api->count() > 1) api->setItemText(1, SystemPenInterfaceCaption());
        BindSetting(*FModel, S::CheckBox_Windows_Ink, inkBox);
        FModelTokens.push_back(
            FModel->OnChange(S::CheckBox_Windows_Ink, [this](TSettingId) { CheckBox_Windows_InkClick(); }));
        FModelTokens.push_back(
            FModel->OnChange(S::ComboBox_StylusAPI, [this](TSettingId) { ComboBox_StylusAPIChange(); }));
        // These rows have no control in this group, but their effects belong to input. They share
        // one handler, which tells them apart by the id it receives.
        for (TSettingId id : {TSettingId(S::SpdBtn_RemoteSensor_Enabled), TSettingId(S::FrameSlider_Remote_Sensor_Filtering),
                              TSettingId(S::FrameSlider_Remote_Sensor_Compensate), TSettingId(S::CheckBox_Stylus_Queuing),
                              TSettingId(S::ComboBoxEx_MouseMode), TSettingId(S::CheckBox_Rotate_Input_With_View)})
            FModelTokens.push_back(FModel->OnChange(id, [this](TSettingId changed) { ApplyDeveloperInputRow(changed); }));
        BindSetting(*FModel, S::ComboBox_StylusMode, mode);
        BindSetting(*FModel, S::CheckBox_BarrelButton_AdjustBrushTilt, barrel);
        // The stored fold is applied before the group's signal is connected, so restoring it does
        // not count as a change by the user.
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
        FModelTokens.push_back(FModel->OnChange(S::ComboBoxEx_SurfaceTiltMode,
                                                [this](TSettingId) { ComboBoxEx_SurfaceTiltModeChange(); }));
    }
    // This combo is not bound to a row here, so its change handler is connected directly and works
    // without a model. The chosen source is kept in FBrushTiltControl.
    connect(FComboBrushTilt, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxEx_BrushTiltControlChange(); });
    // Connected after the tabs are added, because the first tab added becomes current and would
    // otherwise run this handler while the group is half built.
    connect(tabs, &QTabWidget::currentChanged, this, [this] { PageControl_System_InputChange(); });
    // The combo got its first selection before its signal was connected, so the handler is run by
    // hand once to set the page, the page heights and the Setup button.
    ComboBoxEx_BrushTiltControlChange();
    UpdateTouchTabVisibility();
    // The group goes in before the layout's last item, so what closes the page stays at its end.
    // In an empty layout the index is -1, which appends.
    auto* l = static_cast<QVBoxLayout*>(content->layout());
    l->insertWidget(l->count() - 1, g);
}

// Searches the whole group by object name, so the Setup button is found in whichever tab currently
// holds it. The result is null before the group is built or for an unknown name, and callers must
// test it.
QWidget* TFormSettings::InputControl(const char* Name) const {
    return FInputGroup ? FInputGroup->findChild<QWidget*>(Name) : nullptr;
}

// Values the combo has no item for are ignored. The combo signals only a real change of index, so
// choosing the current source again has to call the handler directly.
void TFormSettings::SetBrushTiltControl(TBrushTiltControl V) {
    if (V < 0 || V >= FComboBrushTilt->count()) return;
    // A selection from code runs the change handler every time, as the user's own does.
    if (FComboBrushTilt->currentIndex() == V)
        ComboBoxEx_BrushTiltControlChange();
    else
        FComboBrushTilt->setCurrentIndex(V);
}

// The order counts: SetStylusTiltMode stores the new source, and UpdateSmartDeviceButton then
// reads it to decide where the Setup button belongs. The barrel button's box is shown for the
// mouse source alone.
void TFormSettings::ComboBoxEx_BrushTiltControlChange() {
    // A combo with nothing selected reports -1, which is treated as the first source.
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
    // A stacked widget sizes itself for its largest page, but a page with an ignored height counts
    // as 0. With only the shown page counted, this call makes the surrounding layout ask for the
    // new height.
    FPCInputBrushTilt->updateGeometry();
}

// Makes one source drive the brush tilt and brings the pen, the phone dialog and the surface tilt
// into line. It works with ApplySurfaceTiltMode to keep one phone from driving brush and paper at
// once: each takes the phone from the other when it claims it, so a change to one side needs the
// matching change in the other.
void TFormSettings::SetStylusTiltMode(int Mode) {
    // Stored first, because everything below reads it, including the handlers that run when the
    // surface row is reset further down.
    FBrushTiltControl = static_cast<TBrushTiltControl>(std::clamp(Mode, 0, 3));
    // The pen's own orientation counts only while the pen is the tilt source.
    if (TStylusHandler* s = Stylus()) s->SetForceIgnoreOrientation(FBrushTiltControl != tcStylus);
    // The dialog lets go of the brush while the brush no longer listens to the phone.
    const int target = Host.SmartDeviceDialogTarget ? Host.SmartDeviceDialogTarget() : -1;
    // A negative target means there is no dialog to steer. Otherwise 2 is the brush, 1 the paper
    // and 0 neither. When the brush leaves the phone only a target of 2 is cleared; a target of 1
    // belongs to the paper and is left alone.
    if (target >= 0 && Host.SetSmartDeviceDialogTarget) {
        if (FBrushTiltControl == tcSmartDevice)
            Host.SetSmartDeviceDialogTarget(2);
        else if (target == 2)
            Host.SetSmartDeviceDialogTarget(0);
    }
    // The button's visibility is decided here only while the stylus tab is current. On another tab
    // it may be lodged with the surface controls, and hiding it here would take it from them.
    if (FPageControlSystemInput->currentWidget() &&
        FPageControlSystemInput->currentWidget()->objectName() == "TabSheet_Input_Stylus")
        if (QWidget* setup = InputControl("Button_SmartDevice"))
            setup->setVisible(FBrushTiltControl == tcSmartDevice);
    // The stylus interface pair shows with the desktop's pen facilities (off with "comp").
    if (QWidget* ink = InputControl("Panel_BrushTilt_WindowsInk")) ink->setVisible(!CompatibilityMode);
    // One phone drives the brush or the paper: the brush taking it releases the paper.
    if (FBrushTiltControl == tcSmartDevice && FModel && FModel->Index(S::ComboBoxEx_SurfaceTiltMode) == 3)
        FModel->SetIndex(S::ComboBoxEx_SurfaceTiltMode, 0);
    // The paper's release may have moved the dialog's target: the brush holds it.
    if (FBrushTiltControl == tcSmartDevice && Host.SmartDeviceDialogTarget && Host.SetSmartDeviceDialogTarget &&
        Host.SmartDeviceDialogTarget() >= 0)
        Host.SetSmartDeviceDialogTarget(2);
}

// Tells the dialog who listens to the phone at the moment: the first flag is the brush, the second
// the paper.
void TFormSettings::Button_SmartDeviceClick() {
    if (Host.ShowSmartDeviceTiltDialog)
        Host.ShowSmartDeviceTiltDialog(FBrushTiltControl == tcSmartDevice,
                                       FModel && FModel->Index(S::ComboBoxEx_SurfaceTiltMode) == 3);
}

// Acts only when the current tab shows a phone as its source. In the other cases the button keeps
// its place and state, and the tilt handlers decide whether it is visible.
void TFormSettings::UpdateSmartDeviceButton() {
    // One button serves both tabs: it moves to the tab that shows a phone as its tilt source.
    auto* setup = qobject_cast<QPushButton*>(InputControl("Button_SmartDevice"));
    if (!setup || !FModel) return;
    QWidget* active = FPageControlSystemInput->currentWidget();
    if (active == FTabSurfaceTilt && FModel->Index(S::ComboBoxEx_SurfaceTiltMode) == 3) {
        if (setup->parentWidget() != FGridSurfaceTilt) {
            // Giving the button a new parent also takes it out of its old layout, so it needs no
            // removal there. The parent is compared first so that repeated calls do not add it
            // again.
            setup->setParent(FGridSurfaceTilt);
            static_cast<QGridLayout*>(FGridSurfaceTilt->layout())->addWidget(setup, 1, 1);
        }
        // Qt hides a widget when its parent changes, so it has to be shown again after the move.
        setup->show();
    } else if (active && active->objectName() == "TabSheet_Input_Stylus" && FBrushTiltControl == tcSmartDevice) {
        if (setup->parentWidget() != FSmartDevicePage) {
            setup->setParent(FSmartDevicePage);
            // Position 0 puts the button back above the page's stretch, where it was built.
            static_cast<QVBoxLayout*>(FSmartDevicePage->layout())->insertWidget(0, setup);
        }
        setup->show();
    }
}

// Brings the pen interface into line with the box's row and copies the result to the combo. Box
// and combo are two views of one choice, and FApplyingStylusAPI keeps the handler of one from
// starting the other while both are being written. Each way out must clear that flag, or later
// changes of either control would be ignored.
void TFormSettings::CheckBox_Windows_InkClick() {
    if (!FModel || FApplyingStylusAPI) return;
    TStylusHandler* s = Stylus();
    FApplyingStylusAPI = true;
    const TSettingId box = S::CheckBox_Windows_Ink, api = S::ComboBox_StylusAPI;
    if (s && s->FailedCallingVendorDLL) {
        // The vendor's library failed: the system's pen input is forced and both controls lock.
        FModel->SetValueSilently(box, 1);
        FModel->SetEnabled(box, false);
        // The flag makes this a single notice however often the handler runs. It is set only when
        // there is a host entry to show the notice, so a call made before that entry exists does
        // not use it up.
        if (!FStylusErrorShown && Host.ShowNotification) {
            FStylusErrorShown = true;
            Host.ShowNotification(_("Lumiwash: Stylus Error"),
                                  _("The external Wintab32.dll failed to be called. Rebooting Windows may help."));
        }
        FModel->SetEnabled(api, false);
        FModel->SetValueSilently(api, FModel->Bool(TSystemSettingsCtl::CheckBox_UseOSStylusAPI) ? 1 : 0);
        FApplyingStylusAPI = false;
        return;
    }
    // The system settings took the box's choice through the row (and set the box back when it
    // refused); the combo shows what is in force.
    const bool inkOn = FModel->Bool(box);
    // Pointer mode belongs to the system's pen input, so it is switched off with it.
    // Label_StylusAPIDblClick keeps the same rule and refuses to toggle it while the box is clear.
    if (!inkOn && s) s->WMPointerHandler->SetWMPointerMode(false);
    // Item 1 of the combo is the system's pen input and item 0 the vendor's library, so a ticked
    // box shows as 1.
    FModel->SetValueSilently(api, inkOn ? 1 : 0);
    UpdateStylusAPILabel(s && s->IsUsingSubPixelAccuracy());
    FApplyingStylusAPI = false;
    // The notice waits for the choice to settle: a refused switch leaves the box ticked.
    if (FInitialized && !inkOn)
        QTimer::singleShot(0, this, [this] {
            // The row is read again because it may have changed back since the timer was set. The
            // window is the timer's context, so the call is dropped if the window goes first.
            if (FModel && !FModel->Bool(S::CheckBox_Windows_Ink) && Host.ShowNotification)
                Host.ShowNotification(_("Lumiwash: Wintab32.dll switching"),
                                      _("May need to restart Lumiwash so that the DLL loads correctly"));
        });
}

// Passes the combo's choice to the box's row and leaves the work to that row's handler. Going from
// 0 to 1 with the box clear sets the row to true, and its handler then writes 1 back to the combo.
// If the row already agrees, nothing would fire, so the handler is called directly.
void TFormSettings::ComboBox_StylusAPIChange() {
    if (!FModel || FApplyingStylusAPI) return;
    TStylusHandler* s = Stylus();
    if (s && s->FailedCallingVendorDLL) {
        CheckBox_Windows_InkClick();
        // After a failed vendor library the combo ends on the system's input, whatever the box's
        // handler has just written to it.
        FModel->SetValueSilently(S::ComboBox_StylusAPI, 1);
        return;
    }
    const bool ink = FModel->Index(S::ComboBox_StylusAPI) == 1;
    if (FModel->Bool(S::CheckBox_Windows_Ink) != ink)
        FModel->SetBool(S::CheckBox_Windows_Ink, ink);
    else
        CheckBox_Windows_InkClick();
    UpdateStylusAPILabel(s && s->IsUsingSubPixelAccuracy());
}

// The wording follows the combo's row, while the colour follows the argument, so callers pass the
// accuracy as it is after their change. The chosen row must be settled before the call.
void TFormSettings::UpdateStylusAPILabel(bool SubPixel) {
    if (!FModel || !FLabelStylusAPI) return;
    QString text = Tr("Currently using: ") +
                   (FModel->Index(S::ComboBox_StylusAPI) == 1 ? SystemPenInterfaceCaption() : QStringLiteral("Wintab"));
    // Where the vendor's library cannot exist the pair says why it offers no choice.
    const std::string why = PlatformFacilityUnavailable(TPlatformFacility::pfVendorPenAPI);
    // An empty reason adds no line.
    if (!why.empty()) text += "\n" + QString::fromStdString(why);
    for (const char* name : {"ComboBox_StylusAPI", "CheckBox_Windows_Ink"})
        if (QWidget* w = InputControl(name)) w->setToolTip(text);
    QPalette pal = FLabelStylusAPI->palette();
    // The normal colour comes from the window's palette, not from the label's own, which may still
    // hold the blue of an earlier call.
    pal.setColor(QPalette::WindowText, SubPixel ? QColor(Qt::blue) : palette().color(QPalette::WindowText));
    FLabelStylusAPI->setPalette(pal);
    FLabelStylusAPI->setProperty("SubPixel", SubPixel);
    FLabelStylusAPI->setToolTip(text + "\n" + Tr("This lable turns blue when using sub-pixel accuracy"));
}

// A double click switches pointer mode on or off while the system's pen input is in use, and
// refreshes the label because its accuracy colour may change with it. No row is written, so the
// settings do not record this switch.
void TFormSettings::Label_StylusAPIDblClick() {
    TStylusHandler* s = Stylus();
    if (!FModel || !s || !FModel->Bool(S::CheckBox_Windows_Ink)) return;
    s->WMPointerHandler->SetWMPointerMode(!s->WMPointerHandler->WMPointerMode());
    UpdateStylusAPILabel(s->IsUsingSubPixelAccuracy());
}

// The mode is applied first, as it may fall back to "Disabled"; the button is then placed by the
// mode that is really in force.
void TFormSettings::ComboBoxEx_SurfaceTiltModeChange() {
    ApplySurfaceTiltMode(true);
    UpdateSmartDeviceButton();
}

// Carries out the surface row's mode in the numbered steps below. The steps can change the row or
// the brush's source, whose handlers lead back here, so FApplyingSurfaceTilt makes such nested
// calls return at once. The flag must be cleared at the end of the method.
void TFormSettings::ApplySurfaceTiltMode(bool FromUser) {
    if (!FModel || FApplyingSurfaceTilt) return;
    FApplyingSurfaceTilt = true;
    int index = FModel->Index(S::ComboBoxEx_SurfaceTiltMode);
    // 1, 2: the gravity sensor only for "G-Sensor"; one that does not start sets the mode back.
    const bool sensorOn = Host.SetGSensorEnabled ? Host.SetGSensorEnabled(index == 5) : false;
    // The sensor entry is called for every mode, so leaving mode 5 also switches the sensor off.
    // With no such entry the sensor counts as not started, and choosing mode 5 falls back to 0
    // with the message.
    if (index == 5 && !sensorOn) {
        FModel->SetIndex(S::ComboBoxEx_SurfaceTiltMode, 0);
        // The local copy follows the row, so the later steps work with the fallback and not with
        // the mode that failed.
        index = 0;
        const std::string detail = Host.GSensorErrorDetail ? Host.GSensorErrorDetail() : std::string();
        ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", GetGSensorErrorText(detail), {mrOk});
    }
    // 3: both surface combos name the mode.
    static const char* const names[] = {N_("Disabled"),     N_("Game Controller Stick"),
                                        N_("Game Controller Tilt"), N_("Smart Device"),
                                        N_("Droidmote (Android App)"), N_("G-Sensor")};
    // The names stand in the order of the row's indices. The clamp keeps a value outside 0 to 5
    // from reading past the array.
    const QString hint = Tr(names[std::clamp(index, 0, 5)]);
    FComboSurfaceTilt->setToolTip(hint);
    if (TToolFrame* paperOp = FFrames[mtPaperOp])
        if (auto* c = paperOp->findChild<QComboBox*>("ComboBoxEx_SurfaceTiltMode")) c->setToolTip(hint);
    // 4
    if (FPageControlSystemInput->currentWidget() == FTabSurfaceTilt)
        if (QWidget* setup = InputControl("Button_SmartDevice")) setup->setVisible(index == 3);
    // 5: one phone drives the brush or the paper.
    if (index == 3 && FBrushTiltControl == tcSmartDevice) SetBrushTiltControl(tcStylus);
    // 6: the paper panel follows the row itself (its own change subscription); FromUser lets its
    // button switch on, as the panel does for every change of the row.
    (void)FromUser;
    // 7: the dialog targets the paper, or lets go of it.
    const int target = Host.SmartDeviceDialogTarget ? Host.SmartDeviceDialogTarget() : -1;
    // The target is read after step 5 because that step can change it. If the phone held the
    // brush, the target was 2; handing the brush back to the pen made it 0, and mode 3 now sets it
    // to 1. Had it been read earlier, the decision would rest on a stale 2.
    if (target >= 0 && Host.SetSmartDeviceDialogTarget) {
        if (index == 3)
            Host.SetSmartDeviceDialogTarget(1);
        else if (target == 1)
            Host.SetSmartDeviceDialogTarget(0);
    }
    FApplyingSurfaceTilt = false;
}

// The Setup button's visibility is worked out only for the current tab, so turning to a tilt tab
// runs that tab's handler again to catch up on changes made while it was hidden. The touch and
// controller tabs need nothing more.
void TFormSettings::PageControl_System_InputChange() {
    UpdateSmartDeviceButton();
    QWidget* active = FPageControlSystemInput->currentWidget();
    if (active == FTabSurfaceTilt)
        ComboBoxEx_SurfaceTiltModeChange();
    else if (active && active->objectName() == "TabSheet_Input_Stylus")
        ComboBoxEx_BrushTiltControlChange();
}

void TFormSettings::OneFingerClick() {
    // Passes true when one finger paints and false when it pans. Without a host entry the choice
    // simply stays in its row.
    if (FModel && Host.SetOneFingerTouchMode) Host.SetOneFingerTouchMode(FModel->Bool(S::RadioButton_OneFinger_Paint));
}

void TFormSettings::CheckBox_Multitouch_RotateClick() {
    if (FModel && Host.SetMTRotationEnabled) Host.SetMTRotationEnabled(FModel->Bool(S::CheckBox_Multitouch_Rotate));
}

void TFormSettings::scGPSwitch_TouchModifierChangeState() {
    if (FModel && Host.SetTouchModifierEnabled) Host.SetTouchModifierEnabled(FModel->Bool(S::scGPSwitch_TouchModifier));
}

// The tab shows on a device with multi-touch, or for a developer on any device. It is hidden
// rather than removed, so its controls stay bound. A missing host entry counts as no multi-touch.
void TFormSettings::UpdateTouchTabVisibility() {
    if (!FTabTouch) return;
    const bool shown = UserLevelDev() || (Host.MultiTouchSupported && Host.MultiTouchSupported());
    const int i = FPageControlSystemInput->indexOf(FTabTouch);
    if (i >= 0) FPageControlSystemInput->setTabVisible(i, shown);
}

// Applies one developer row by its id. The value is read from the model at the time of the call,
// so the method can also be run for an unchanged row. Where the phone sensor, the stylus queue or
// a host entry is absent, that row has no effect.
void TFormSettings::ApplyDeveloperInputRow(TSettingId Id) {
    if (!FModel) return;
    TRemoteTiltSensor* phone = InputManager ? InputManager->RemoteTiltSensor.get() : nullptr;
    if (Id == S::SpdBtn_RemoteSensor_Enabled) {
        if (!phone) return;
        if (FModel->Bool(Id))
            phone->StartServer();
        else
            phone->StopServer();
    } else if (Id == S::FrameSlider_Remote_Sensor_Filtering) {
        if (phone) phone->SetFiltering(FModel->Int(Id));
    } else if (Id == S::FrameSlider_Remote_Sensor_Compensate) {
        if (phone) phone->SetCompensate(FModel->Int(Id));
    } else if (Id == S::CheckBox_Stylus_Queuing) {
        if (TStylusHandler* s = Stylus(); s && s->Queue) s->Queue->Enabled = FModel->Bool(Id);
    } else if (Id == S::ComboBoxEx_MouseMode) {
        // Every choice except index 1 passes true: index 0 gives true and index 1 gives false.
        if (Host.SetMouseControlMode) Host.SetMouseControlMode(FModel->Index(Id) != 1);
    } else if (Id == S::CheckBox_Rotate_Input_With_View) {
        if (Host.SetRotateInputWithView) Host.SetRotateInputWithView(FModel->Bool(Id));
    }
}

void TFormSettings::OnPenIDChange(uint64_t PenID) {
    char line[48];
    // The text before the number has 17 characters and a 64-bit value has at most 16 hex digits,
    // so with the closing zero 34 of the 48 bytes are needed. The cast matches the format, as
    // uint64_t is not the same type on every platform.
    std::snprintf(line, sizeof line, "On PenID change $%llx", static_cast<unsigned long long>(PenID));
    if (Console) Console->Display(line, 2);
}

// Deletes the presets kept per pen and then the colour and brush presets whose names start with
// "[ID]". The busy cursor and the taskbar's progress state frame the work, and both must be undone
// before the closing message, which waits for the user. An early return added in between would
// leave the wait cursor on.
void TFormSettings::ClearPenIDProfiles() {
    TTaskbar* bar = SharedTaskbar();
    // There may be no shared taskbar, so it is tested both here and at the end.
    if (bar) bar->SetProgressState(tpsIndeterminate);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The list is emptied from its end: no preset is moved on the way.
    if (TProfileManager* pens = PenIDSwitcher.PenIDProfileManager())
        for (int i = pens->ProfileCount() - 1; i >= 0; --i) pens->DeleteProfile(i);
    PenIDSwitcher.MultiPenMode = false;
    if (ProfileSets) {
        ProfileSets->Colors().DeleteProfileswithPrefix("[ID]");
        ProfileSets->Brush().DeleteProfileswithPrefix("[ID]");
    }
    QApplication::restoreOverrideCursor();
    if (bar) bar->SetProgressState(tpsNone);
    ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", _("All Pen ID profiles are cleared."), {mrOk});
}

void TFormSettings::UpdateZRotLabel() {
    auto* l = qobject_cast<QLabel*>(InputControl("Label_ZRot"));
    // A hidden label is skipped to save the work, but only once it has text; the call made while
    // the group is built passes because the text is still empty.
    if (!l || (l->isHidden() && !l->text().isEmpty())) return;
    const TStylusHandler* s = Stylus();
    // Without a stylus the reading is 0, and a value that is not finite is shown as 0 as well.
    const float turn = s ? s->CurrentTablet6DOF.Turn : 0.0f;
    // The number as the interface language writes it ("0,0°" in German).
    l->setText(Tr("Z rotation:") + " " + ShownNumber(std::isfinite(turn) ? turn : 0.0, 1) + QChar(0x00B0));
}

void TFormSettings::HideDialPanel() {
    if (QWidget* p = InputControl("Panel_Dial")) p->hide();
}

// Hands one controller sample to the paper, the brush or both, depending on which of them has the
// controller as its source. The axes are Y and X in that order for the brush, each scaled by 0.75:
// X = 1 and Y = 0 passes 0, 0.75, 0 and 90. The brush gets nothing while a dialog pauses the
// painting.
void TFormSettings::OnJoystickInput(float X, float Y, float Z, float R, float U, float V, uint32_t Buttons) {
    (void)Z;
    (void)Buttons;
    // One axis that is not finite drops the whole sample, so such a value cannot reach the paper
    // or the brush.
    for (float f : {X, Y, R, U, V})
        if (!std::isfinite(f)) return;
    const int mode = FModel ? FModel->Index(S::ComboBoxEx_SurfaceTiltMode) : 0;
    // A drag on the tilt thumbnail goes before the controller. Modes 1, 2 and 4 each read their
    // own pair of axes and negate the second value: in mode 1, X = 0.5 and Y = 0.25 give 0.5 and
    // -0.25. Modes 3 and 5, the phone and the sensor, take nothing from this sample.
    if (mode != 0 && !(Host.TiltThumbnailDragging && Host.TiltThumbnailDragging()) && Host.SetSurfaceGravity) {
        if (mode == 1)
            Host.SetSurfaceGravity(X, -Y);
        else if (mode == 2)
            Host.SetSurfaceGravity(U, -R);
        else if (mode == 4)
            Host.SetSurfaceGravity(V, -U);
    }
    // The system-information and shortcut dialogs have their own places in the controller's relay.
    if (FBrushTiltControl == tcJoystick && !(Host.PausedForDialog && Host.PausedForDialog()) &&
        Host.FeedTiltDataToBrush)
        Host.FeedTiltDataToBrush(Y * 0.75f, X * 0.75f, 0.0f, 90.0f);
}

// Turns the row's place in its range into the pen's tilt factor: the lowest value gives 0, the
// middle 1, which leaves the factor neutral, and the highest 10. On a row from 0 to 100 the value
// 75 gives 5.5, so the upper half climbs much faster than the lower.
void TFormSettings::BarSpinEdit_BrushTilt_AmplifyChange() {
    TStylusHandler* s = Stylus();
    if (!s || !FModel) return;
    const TSettingId id = S::BarSpinEdit_BrushTilt_Amplify;
    const float range = float(FModel->Max(id) - FModel->Min(id));
    // A row whose ends are equal counts as 0 instead of dividing by zero.
    const float normalised = range > 0 ? float(FModel->Int(id) - FModel->Min(id)) / range : 0.0f;
    s->FTiltExaggerate = MapThreePoint(0.0f, 1.0f, 10.0f, normalised);
    if (Console) Console->DisplayValue("TiltExaggerate", s->FTiltExaggerate);
}

// A higher setting gives a smaller factor: 0 gives 1, half the maximum 0.5 and the maximum 0.05.
// At three quarters it is 0.5 - 0.45 * 2 * 0.25 = 0.275. A maximum of 0 counts as the setting 0.
void TFormSettings::BarSpinEdit_BrushTilt_StablizeChange() {
    TStylusHandler* s = Stylus();
    if (!s || !FModel) return;
    const TSettingId id = S::BarSpinEdit_BrushTilt_Stablize;
    const float max = float(FModel->Max(id));
    s->FilteredTiltLerp = MapThreePoint(1.0f, 0.5f, 0.05f, max > 0 ? float(FModel->Int(id)) / max : 0.0f);
}

// The welcome view is closed before the dialog opens. The dialog is told whether the barrel button
// is reserved for brush tilt; without a model that counts as no.
void TFormSettings::Button_ShortcutSetupClick() {
    CloseWelcome();
    if (Host.ShowShortcutDialog)
        Host.ShowShortcutDialog(FModel && FModel->Bool(S::CheckBox_BarrelButton_AdjustBrushTilt));
}

void TFormSettings::ComboBox_StylusModeChange() {
    // Choosing a mode initialises the stylus handler again, with true for item 1 and false for the
    // others.
    if (TStylusHandler* s = Stylus(); s && FModel) s->Initialize(FModel->Index(S::ComboBox_StylusMode) == 1);
}

} // namespace lw
