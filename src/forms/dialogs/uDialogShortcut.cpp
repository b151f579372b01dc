/*
 * Builds the tabbed "Shortcut Setup" window, where controller, pen, mouse, touch and keyboard
 * triggers get their actions from lists. The widgets keep no settings of their own: an edit goes
 * straight into the TShortcutSetup or TShortcutRow behind it, and their callbacks copy the state
 * back into the widgets, with FSyncing marking such a copy so that it is not taken for a user's
 * edit. The row lists stay empty until UpdateTranslation runs, at the latest on the first showing.
 * Nothing can be saved before AttachStorage has given a file; after that both hiding and
 * destroying the dialog try to save. The setup must outlive the dialog, because the destructors
 * still reach into it.
 */
#include "uDialogShortcut.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "uCommon.h"
#include "uFormSettings.h"
#include "uFormUtils.h"
#include "uIniFile.h"
#include "uQtTranslate.h"
#include "uSystemInfo.h"

namespace lw {

namespace {
// Pixels. The width is fixed, while the height is only a minimum, and RestorePlacement rejects a
// stored height below it.
constexpr int kClientWidth = 853, kClientHeight = 627;
constexpr int kRowHeight = 24;
const char* const kDirWords[4] = {N_("Up"), N_("Down"), N_("Left"), N_("Right")};
const char* const kDirNames[4] = {"Up", "Down", "Left", "Right"};
const char* const kArrows[4] = {"\u2191", "\u2193", "\u2190", "\u2192"};
} // namespace

// ---------------------------------------------------------------------------------------------
// a row

TFrShortcut::TFrShortcut(TShortcutRow& Row, const QString& Caption, const QString& AccessibleName,
                         QWidget* Parent)
    : QFrame(Parent), FRow(Row) {
    // The row's name doubles as the object name, which lets TDialogShortcut::Control find the
    // frame by it.
    setObjectName(QString::fromStdString(Row.Name));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    FPanelJoybutton = new QLabel(Caption, this);
    FPanelJoybutton->setObjectName("Panel_Joybutton");
    FPanelJoybutton->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint its Window colour, and the green that SyncFromRow
    // sets for a pressed button would stay invisible.
    FPanelJoybutton->setAutoFillBackground(true);
    FPanelJoybutton->setFrameShape(QFrame::Panel);
    FPanelJoybutton->setFrameShadow(QFrame::Plain);
    FPanelJoybutton->setFixedWidth(46);
    FPanelJoybutton->setAccessibleName(AccessibleName);
    FCBAssign = new QComboBox(this);
    FCBAssign->setObjectName("CB_Assign");
    FCBAssign->setAccessibleName(AccessibleName);
    FCBAssign->setMinimumWidth(151);
    FCBAssign->setMinimumHeight(kRowHeight);
    FCBAssign->setMaxVisibleItems(20);
    // The caption box labels the list (a screen reader on Linux names a list by its label).
    FPanelJoybutton->setBuddy(FCBAssign);
    l->addWidget(FPanelJoybutton);
    l->addWidget(FCBAssign, 1);
    setAccessibleName(AccessibleName);
    // A user's choice goes to the row at once. FSyncing keeps SyncFromRow's own selection from
    // being written back, and i is -1 when the list has no selection, which is not an assignment.
    // If the row answers with OnChange, SyncFromRow finds the index already equal and the exchange
    // ends there.
    connect(FCBAssign, &QComboBox::currentIndexChanged, this, [this](int i) {
        FCBAssign->setToolTip(FCBAssign->currentText());
        if (!FSyncing && i >= 0) FRow.SetItemIndex(i);
    });
    // The row holds a single callback, so one row can feed only one frame at a time. The list is
    // still empty when SyncFromRow runs below: that call sets just the colours, the tooltip and
    // the enabled state.
    FRow.OnChange = [this](TShortcutRow&) { SyncFromRow(); };
    SyncFromRow();
}

// The callback captured this frame, so it must go before the frame does, or a later change of the
// row would call into a deleted object. The row itself has to be alive here.
TFrShortcut::~TFrShortcut() {
    FRow.OnChange = nullptr;
}

void TFrShortcut::SetCaptionBoxWidth(int W) {
    FPanelJoybutton->setFixedWidth(W);
}

// Refills the list with the action names in the current language. The position in the list is the
// value stored in the row, so the items must be added in the order 0 to kShortcutAssigmentCount -
// 1.
void TFrShortcut::UpdateTranslation() {
    FSyncing = true;
    {
        // Clearing moves the selection to -1 and the first added item moves it to 0. If those
        // signals got through, a refill could overwrite the row's assignment with item 0.
        // SyncFromRow afterwards selects the real one.
        const QSignalBlocker block(FCBAssign);
        FCBAssign->clear();
        for (int i = 0; i < kShortcutAssigmentCount; ++i)
            FCBAssign->addItem(QString::fromStdString(ShortcutDisplayText(i)));
    }
    FSyncing = false;
    SyncFromRow();
}

// Copies the row's state into the widgets. FSyncing is a plain flag and not a counter, so a call
// made inside another guarded section would end that guard early; UpdateTranslation therefore
// drops its own before calling this.
void TFrShortcut::SyncFromRow() {
    FSyncing = true;
    if (FCBAssign->count() > 0 && FCBAssign->currentIndex() != FRow.ItemIndex())
        FCBAssign->setCurrentIndex(FRow.ItemIndex());
    FCBAssign->setToolTip(FCBAssign->currentText());
    FSyncing = false;
    setEnabled(FRow.Enabled());
    QPalette p = FPanelJoybutton->palette();
    // The colours come from the application's palette and not from the label's own, which may
    // still hold the green of an earlier press. That is how the normal colour returns when the
    // button is released.
    const QPalette base = QApplication::palette(FPanelJoybutton);
    p.setColor(QPalette::Window, FRow.Pressed() ? QColor(0, 255, 0) : base.color(QPalette::Button));
    // setColor without a group sets the colour for the active, inactive and disabled states alike,
    // so the label no longer greys by itself and the disabled text colour has to be picked here.
    p.setColor(QPalette::WindowText, FRow.Enabled() ? base.color(QPalette::Active, QPalette::ButtonText)
                                                    : base.color(QPalette::Disabled, QPalette::WindowText));
    FPanelJoybutton->setPalette(p);
}

void TFrShortcut::enterEvent(QEnterEvent* E) {
    FCBAssign->setToolTip(FCBAssign->currentText());
    QFrame::enterEvent(E);
}

// ---------------------------------------------------------------------------------------------
// the dialog

TDialogShortcut::TDialogShortcut(TShortcutSetup& Setup, QWidget* Owner) : QDialog(Owner), FSetup(Setup) {
    setObjectName("DialogShortcut");
    setWindowTitle(Tr("Shortcut Setup"));
    setAccessibleName(Tr("Shortcut Setup"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    FPages = new QTabWidget(this);
    FPages->setObjectName("PageControl1");
    FPages->setAccessibleName(Tr("Shortcut Setup"));
    l->addWidget(FPages, 1);
    BuildController();
    BuildStylus();
    BuildMouse();
    BuildTouch();
    BuildKeys();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* ok = new QPushButton(Tr("OK"), this);
    ok->setObjectName("ButtonOK");
    ok->setAccessibleName(Tr("OK"));
    ok->setDefault(true);
    // There is nothing to apply on OK, since each edit has already reached the setup. Accepting
    // hides the dialog, and hideEvent then saves.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(ok);
    l->addLayout(bottom);
    setFixedWidth(kClientWidth);
    setMinimumHeight(kClientHeight);
    resize(kClientWidth, kClientHeight);
    // Connected only after all pages are built: SyncFromSetup uses widgets from several of them,
    // such as FPOVLabel and FMMBItems, without checking for null.
    FSetup.OnStateChange = [this] { SyncFromSetup(); };
    SyncFromSetup();
}

// The callback is dropped first so that the setup cannot call a dialog that is going away. Saving
// happens here while size and position can still be read; the row frames are deleted later by the
// base class and clear their own callbacks then.
TDialogShortcut::~TDialogShortcut() {
    FSetup.OnStateChange = nullptr;
    SaveStorage();
}

// Caption is the untranslated text, marked with N_ at the call and looked up here. Name is the
// fixed key by which Page finds the tab, whatever the language.
QWidget* TDialogShortcut::AddPage(const char* Name, const char* Caption) {
    auto* page = new QWidget(FPages);
    page->setObjectName(Name);
    page->setAccessibleName(Tr(Caption));
    FPages->addTab(page, Tr(Caption));
    return page;
}

// Unlike AddPage and AddGroup, this takes a caption that is already translated. The box is entered
// in FChecks, through which SyncFromSetup later updates it, so a check box made without this
// method would not follow the setup.
QCheckBox* TDialogShortcut::AddCheck(QWidget* Parent, TShortcutCheck Check, const QString& Caption) {
    auto* c = new QCheckBox(Caption, Parent);
    c->setObjectName(ShortcutCheckNames[Check]);
    c->setAccessibleName(Caption);
    FChecks[Check] = c;
    connect(c, &QCheckBox::toggled, this, [this, Check](bool on) {
        if (!FSyncing) FSetup.SetChecked(Check, on);
    });
    return c;
}

// The group box has no title of its own; the check box stands in for it as the first item of a
// vertical layout. Callers rely on both: they cast the layout to QVBoxLayout, and BuildController
// takes the check box from position 0.
QGroupBox* TDialogShortcut::AddGroup(QWidget* Parent, const char* GroupName, TShortcutCheck Check,
                                     const char* Caption) {
    auto* g = new QGroupBox(Parent);
    g->setObjectName(GroupName);
    g->setAccessibleName(Tr(Caption));
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(6, 4, 6, 6);
    l->setSpacing(3);
    l->addWidget(AddCheck(g, Check, Tr(Caption)));
    return g;
}

// Caption is looked up here, but AccessibleName must arrive translated. The entry in FFrames is
// what makes UpdateTranslation fill this row's list.
TFrShortcut* TDialogShortcut::AddRow(QVBoxLayout* L, QWidget* Parent, const char* RowName,
                                     const char* Caption, const QString& AccessibleName, int CaptionWidth) {
    auto* f = new TFrShortcut(FSetup.Row(RowName), Tr(Caption), AccessibleName, Parent);
    f->SetCaptionBoxWidth(CaptionWidth);
    FFrames[RowName] = f;
    L->addWidget(f);
    return f;
}

void TDialogShortcut::BuildController() {
    QWidget* page = AddPage("TabSheet_Controller", N_("Controller"));
    auto* l = new QVBoxLayout(page);
    // The switches, the device choice, the right stick's axes and "Clear".
    auto* top = new QHBoxLayout;
    QCheckBox* enabled = AddCheck(page, scJoystickEnabled, Tr("Enabled"));
    enabled->setToolTip(Tr("Using Old Joystick API"));
    top->addWidget(enabled);
    QCheckBox* dx = AddCheck(page, scDXDevice, "DX " + Tr("Enabled"));
    dx->setToolTip(Tr("Using DirectX Input API"));
    top->addWidget(dx);
    FDevicePanel = new QWidget(page);
    FDevicePanel->setObjectName("Panel_DXDevice");
    auto* dl = new QHBoxLayout(FDevicePanel);
    dl->setContentsMargins(0, 0, 0, 0);
    FDevices = new QComboBox(FDevicePanel);
    FDevices->setObjectName("ComboBox_DXDevice");
    FDevices->setAccessibleName(Tr("Game Controller"));
    FDevices->setMinimumContentsLength(16);
    // The width follows the 16 characters set above and not the longest device name, so a long
    // name cannot push the other controls out of a dialog whose width is fixed.
    FDevices->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(FDevices, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!FSyncing) FSetup.SetDXDeviceIndex(i);
    });
    auto* refresh = new QPushButton(Tr("Refresh"), FDevicePanel);
    refresh->setObjectName("Button_ReFresh_DXDevice");
    refresh->setAccessibleName(Tr("Refresh"));
    // Only the setup is told. FDevices is refilled by SyncFromSetup, which compares the device
    // names.
    connect(refresh, &QPushButton::clicked, this, [this] { FSetup.RefreshDXDevices(); });
    dl->addWidget(FDevices);
    dl->addWidget(refresh);
    top->addWidget(FDevicePanel);
    top->addStretch(1);
    auto* axisLabel = new QLabel(Tr("Right Stick"), page);
    FRightStickAxis = new QComboBox(page);
    FRightStickAxis->setObjectName("ComboBox_RightStickAxis");
    FRightStickAxis->setAccessibleName(Tr("Right Stick"));
    // The position is the value handed to SetRightStickAxis, 0 for "(Z, R)" and 1 for "(U, R)", so
    // the order matters. The items are added before the signal is connected, because filling an
    // empty list selects item 0 and would otherwise report that as a choice.
    FRightStickAxis->addItems({"(Z, R)", "(U, R)"});
    axisLabel->setBuddy(FRightStickAxis);
    connect(FRightStickAxis, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!FSyncing) FSetup.SetRightStickAxis(i);
    });
    top->addWidget(axisLabel);
    top->addWidget(FRightStickAxis);
    FClear = new QPushButton(Tr("Clear"), page);
    FClear->setObjectName("Button_Clear");
    FClear->setAccessibleName(Tr("Clear"));
    connect(FClear, &QPushButton::clicked, this, [this] { FSetup.ClearControllerRows(); });
    top->addWidget(FClear);
    l->addLayout(top);

    // The buttons in a scroll box at the left, the hat and the sticks beside them.
    FMiddlePanel = new QWidget(page);
    FMiddlePanel->setObjectName("Panel_Controller");
    auto* ml = new QHBoxLayout(FMiddlePanel);
    ml->setContentsMargins(0, 0, 0, 0);
    QGroupBox* buttons = AddGroup(FMiddlePanel, "GroupBox_Buttons", scButtons, N_("Buttons"));
    // 32 rows of at least 24 pixels with 31 gaps of 3 need 861 pixels, more than the dialog's
    // minimum height of 627, hence the scroll box.
    auto* scroll = new QScrollArea(buttons);
    scroll->setObjectName("ScrollBox_Buttons");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 4, 0);
    ll->setSpacing(3);
    // These frames are made without AddRow, since their captions are plain numbers, so they must
    // be entered in FFrames by hand or their lists would stay empty.
    for (int i = 1; i <= 32; ++i) {
        const std::string name = "FrSCJoyButton" + std::to_string(i);
        auto* f = new TFrShortcut(FSetup.Row(name), QString::number(i),
                                  Tr("Button") + " " + QString::number(i), list);
        FFrames[name] = f;
        ll->addWidget(f);
    }
    ll->addStretch(1);
    scroll->setWidget(list);
    buttons->layout()->addWidget(scroll);
    buttons->setFixedWidth(240);
    ml->addWidget(buttons);

    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    struct TGroup {
        const char* Group;
        TShortcutCheck Check;
        const char* Caption;
        std::string Prefix;
    };
    // Each prefix is joined with a kDirNames entry to give the row name. The D-pad shares its
    // prefix with the numbered buttons, yet the names stay apart: "FrSCJoyButtonUp" against
    // "FrSCJoyButton1".
    const TGroup groups[] = {{"GroupBox_DPad", scDPad, N_("D-Pad"), "FrSCJoyButton"},
                             {"GroupBox_LeftStick", scStickLeft, N_("Left Stick"), "FrSCJoyStick1"},
                             {"GroupBox_RightStick", scStickRight, N_("Right Stick"), "FrSCJoyStick2"},
                             {"GroupBox_ExtraAxis", scExtraAxis, N_("Extra Axis"), "FrSCJoyStick3"}};
    int n = 0;
    for (const TGroup& g : groups) {
        QGroupBox* box = AddGroup(FMiddlePanel, g.Group, g.Check, g.Caption);
        auto* bl = static_cast<QVBoxLayout*>(box->layout());
        if (g.Check == scDPad) {
            // The hat's angle as it reports it, beside the box.
            auto* head = new QHBoxLayout;
            // Taking the check box out of the layout leaves it a child of the box, so it can be
            // placed again in the head line together with the angle. This has to happen before the
            // rows are added, to keep the head at the top.
            QWidget* check = bl->itemAt(0)->widget();
            bl->removeWidget(check);
            head->addWidget(check);
            FPOVLabel = new QLabel(box);
            FPOVLabel->setObjectName("Label_POV");
            head->addWidget(FPOVLabel, 1);
            bl->addLayout(head);
        }
        for (int d = 0; d < 4; ++d)
            AddRow(bl, box, (g.Prefix + kDirNames[d]).c_str(), kArrows[d],
                   Tr(g.Caption) + ": " + Tr(kDirWords[d]));
        bl->addStretch(1);
        // Two columns: n = 0 to 3 gives the cells (0,0), (0,1), (1,0) and (1,1). The empty row 2
        // takes the spare height below them.
        grid->addWidget(box, n / 2, n % 2);
        ++n;
    }
    grid->setRowStretch(2, 1);
    ml->addLayout(grid, 1);
    l->addWidget(FMiddlePanel, 1);
}

void TDialogShortcut::BuildStylus() {
    QWidget* page = AddPage("TabSheet_Stylus", N_("Stylus"));
    auto* l = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    QGroupBox* top = AddGroup(page, "GroupBox_ShortcutButton", scShortcutButton, N_("Shortcut Button"));
    auto* tl = static_cast<QVBoxLayout*>(top->layout());
    // The first entry spells out std::pair so that the element type can be deduced; the entries
    // after it may then be bare braces. The same form is used in the other row tables.
    for (const auto& [name, caption] : {std::pair{"FrSCPen_TopButton_Click", N_("Click")},
                                        {"FrSCPen_TopButton_DoubleClick", N_("Double-Click")},
                                        {"FrSCPen_TopButton_PressHold", N_("Long Press")}})
        AddRow(tl, top, name, caption, Tr("Shortcut Button") + ": " + Tr(caption), 110);
    tl->addStretch(1);
    row->addWidget(top, 1);
    QGroupBox* side = AddGroup(page, "GroupBox_BarrleButtons", scBarrlButtons, N_("Side Buttons"));
    auto* sl = static_cast<QVBoxLayout*>(side->layout());
    for (const auto& [name, caption] : {std::pair{"FrSCPen_Button1", N_("Side Button 1")},
                                        {"FrSCPen_Button2", N_("Side Button 2")},
                                        {"FrSCPen_Eraser", N_("Eraser Button")}})
        AddRow(sl, side, name, caption, Tr(caption), 110);
    sl->addStretch(1);
    row->addWidget(side, 1);
    l->addLayout(row);
    l->addWidget(AddCheck(page, scBarrelButtonAdjustBrushTilt, Tr("Barrel button for brush tilt")));
    l->addStretch(1);
}

void TDialogShortcut::BuildMouse() {
    QWidget* page = AddPage("TabSheet_Mouse", N_("Mouse"));
    auto* l = new QVBoxLayout(page);
    auto* rows = new QVBoxLayout;
    for (const auto& [name, caption] : {std::pair{"FrSCMouseRightClick", N_("Right Click")},
                                        {"FrSCForward", N_("Forward")},
                                        {"FrSCBack", N_("Back")}})
        AddRow(rows, page, name, caption, Tr(caption), 110);
    auto* h = new QHBoxLayout;
    h->addLayout(rows);
    h->addStretch(1);
    l->addLayout(h);
    l->addSpacing(12);
    l->addWidget(AddCheck(page, scMMBMenu, Tr("Mouse middle button (MMB) menu")));
    auto* mh = new QHBoxLayout;
    auto* label = new QLabel(Tr("MMB Menu selected"), page);
    FMMBItems = new QComboBox(page);
    FMMBItems->setObjectName("scGPComboBox_MMBMenuItem");
    FMMBItems->setAccessibleName(Tr("MMB Menu selected"));
    FMMBItems->setMinimumContentsLength(14);
    FMMBItems->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    label->setBuddy(FMMBItems);
    // The list is empty at this point. SyncFromSetup fills it under FSyncing, so the selection
    // changes caused by filling do not reach the setup.
    connect(FMMBItems, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!FSyncing) FSetup.SetMMBMenuItem(i);
    });
    mh->addWidget(label);
    mh->addWidget(FMMBItems);
    mh->addStretch(1);
    l->addLayout(mh);
    l->addStretch(1);
}

void TDialogShortcut::BuildTouch() {
    QWidget* page = AddPage("TabSheet_Touch", N_("Touch"));
    auto* l = new QVBoxLayout(page);
    auto* h = new QHBoxLayout;
    QGroupBox* swipe = AddGroup(page, "GroupBox_3Finger", sc3FingerSwipe, N_("3-Finger Swipe"));
    auto* sl = static_cast<QVBoxLayout*>(swipe->layout());
    // Indexes 2 and 3 are the left and right arrows of kArrows.
    AddRow(sl, swipe, "Fr3Finger_Swipe_Left", kArrows[2], Tr("3-Finger Swipe") + ": " + Tr("Left"));
    AddRow(sl, swipe, "Fr3Finger_Swipe_Right", kArrows[3], Tr("3-Finger Swipe") + ": " + Tr("Right"));
    h->addWidget(swipe);
    h->addStretch(1);
    l->addLayout(h);
    auto* tap = new QVBoxLayout;
    AddRow(tap, page, "Fr2FingerDoubleTap", N_("2-Finger Double Tap"), Tr("2-Finger Double Tap"), 150);
    auto* th = new QHBoxLayout;
    th->addLayout(tap);
    th->addStretch(1);
    l->addLayout(th);
    l->addStretch(1);
}

void TDialogShortcut::BuildKeys() {
    QWidget* page = AddPage("TabSheet_Keys", N_("Keys"));
    auto* l = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    QGroupBox* vol = AddGroup(page, "GroupBox_VolKeys", scVolKeys, N_("Volume Keys"));
    auto* vl = static_cast<QVBoxLayout*>(vol->layout());
    AddRow(vl, vol, "FrSCVolDown", "-", Tr("Volume Keys") + ": " + Tr("Down"));
    AddRow(vl, vol, "FrSCVolUp", "+", Tr("Volume Keys") + ": " + Tr("Up"));
    AddRow(vl, vol, "FrSCVolMute", N_("Mute"), Tr("Volume Keys") + ": " + Tr("Mute"));
    QCheckBox* osd = AddCheck(vol, scHideVolumeOSD, Tr("Auto hide volume control popup"));
    osd->setToolTip(Tr("Only for Windows 10"));
    // Offered only where the program can hide the pop-up; elsewhere the box says why not.
    ShowPlatformFacility(osd, TPlatformFacility::pfVolumePopup);
    vl->addWidget(osd);
    left->addWidget(vol);
    QGroupBox* media = AddGroup(page, "GroupBox_MediaKeys", scMediaKeys, N_("Media Keys"));
    auto* mdl = static_cast<QVBoxLayout*>(media->layout());
    for (const auto& [name, caption] : {std::pair{"FrSCMediaStop", N_("Stop")},
                                        {"FrSCMediaPlay", N_("Play/Pause")},
                                        {"FrSCMediaNext", N_("Next")},
                                        {"FrSCMediaPrev", N_("Previous")}})
        AddRow(mdl, media, name, caption, Tr("Media Keys") + ": " + Tr(caption), 90);
    left->addWidget(media);
    left->addStretch(1);
    l->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    QGroupBox* browser = AddGroup(page, "GroupBox_BrowserKeys", scBrowserKeys, N_("Browser Keys"));
    auto* bl = static_cast<QVBoxLayout*>(browser->layout());
    for (const auto& [name, caption] : {std::pair{"FrSCBrowser_Refresh", N_("Refresh")},
                                        {"FrSCBrowser_Stop", N_("Stop")},
                                        {"FrSCBrowser_Search", N_("Search")},
                                        {"FrSCBrowser_Fav", N_("Favorites")},
                                        {"FrSCBrowser_Home", N_("Home")},
                                        {"FrSCMail", N_("Mail")}})
        AddRow(bl, browser, name, caption, Tr("Browser Keys") + ": " + Tr(caption), 90);
    right->addWidget(browser);
    right->addStretch(1);
    l->addLayout(right, 1);
}

// Copies the whole setup into the widgets. Values are compared before they are set, which leaves
// unchanged controls alone, and FSyncing stops the remaining signals from being written back as
// edits.
void TDialogShortcut::SyncFromSetup() {
    FSyncing = true;
    for (const auto& [check, box] : FChecks)
        if (box->isChecked() != FSetup.Checked(static_cast<TShortcutCheck>(check)))
            box->setChecked(FSetup.Checked(static_cast<TShortcutCheck>(check)));
    const bool controller = FSetup.ControllerUIEnabled();
    // Disabling the panel also disables the rows inside it. When it is enabled again, a row that
    // SyncFromRow disabled by itself stays disabled, so both conditions have to hold for a row to
    // be usable.
    FMiddlePanel->setEnabled(controller);
    FClear->setEnabled(controller);
    FRightStickAxis->setEnabled(controller);
    for (TShortcutCheck c : {scButtons, scDPad, scStickLeft, scStickRight, scExtraAxis})
        FChecks[c]->setEnabled(controller);
    if (FRightStickAxis->currentIndex() != FSetup.RightStickAxis())
        FRightStickAxis->setCurrentIndex(FSetup.RightStickAxis());
    FDevicePanel->setVisible(FSetup.DevicePanelVisible());
    QStringList devices;
    for (const std::string& d : FSetup.DXDevices())
        devices << QString::fromStdString(d);
    QStringList shown;
    for (int i = 0; i < FDevices->count(); ++i)
        shown << FDevices->itemText(i);
    // Refilled only when the names or their order differ, so an open or unchanged list is not
    // disturbed by each state change. The refill loses the selection, which is why the index is
    // set after it.
    if (shown != devices) {
        FDevices->clear();
        FDevices->addItems(devices);
    }
    if (FDevices->currentIndex() != FSetup.DXDeviceIndex()) FDevices->setCurrentIndex(FSetup.DXDeviceIndex());
    if (FMMBItems->count() != static_cast<int>(FSetup.MMBMenuItems().size())) {
        FMMBItems->clear();
        for (const std::string& item : FSetup.MMBMenuItems())
            FMMBItems->addItem(QString::fromStdString(item));
    }
    if (FMMBItems->currentIndex() != FSetup.MMBMenuItem()) FMMBItems->setCurrentIndex(FSetup.MMBMenuItem());
    FPOVLabel->setText(QString::fromStdString(FSetup.DPadCaptionSuffix()).trimmed());
    FSyncing = false;
}

// Hands the captions to the setup alone; the list on the mouse page takes them over at the next
// SyncFromSetup, at the latest when the dialog is shown.
void TDialogShortcut::InitMMBMenuItems(const std::vector<std::string>& ItemCaptions, int aDefaultSelected) {
    FSetup.InitMMBMenuItems(ItemCaptions, aDefaultSelected);
}

// Renews the action lists of the rows only. Captions, tabs and tooltips keep the language in which
// the constructor made them.
void TDialogShortcut::UpdateTranslation() {
    for (const auto& [name, f] : FFrames)
        f->UpdateTranslation();
    FTranslated = true;
}

// Returns nullptr for a name that has no row.
TFrShortcut* TDialogShortcut::Frame(const std::string& RowName) const {
    const auto it = FFrames.find(RowName);
    return it == FFrames.end() ? nullptr : it->second;
}

QWidget* TDialogShortcut::Control(const char* Name) const {
    return findChild<QWidget*>(Name);
}

// The tab widget keeps its pages inside an inner container, but findChild searches all levels and
// still reaches them. The result is nullptr for an unknown name.
QWidget* TDialogShortcut::Page(const char* Name) const {
    return FPages->findChild<QWidget*>(Name);
}

void TDialogShortcut::showEvent(QShowEvent* E) {
    // The first showing fills every row's list in the interface language.
    if (!FTranslated) UpdateTranslation();
    // The stylus page needs the pen's own facilities ("comp" turns them off); the touch page a
    // multi-touch screen.
    const bool comp = FormSettings && FormSettings->CompatibilityMode;
    // The tab is looked up by page and not by a fixed number, so reordering the pages does no
    // harm. A hidden page still exists, and its rows are kept and synchronised as before. Without
    // FormSettings the stylus page is shown.
    FPages->setTabVisible(FPages->indexOf(Page("TabSheet_Stylus")), !comp);
    FPages->setTabVisible(FPages->indexOf(Page("TabSheet_Touch")), SystemInfo.MultiTouchSupported);
    SyncFromSetup();
    QDialog::showEvent(E);
}

void TDialogShortcut::hideEvent(QHideEvent* E) {
    SaveStorage();
    QDialog::hideEvent(E);
}

// ---- storage

void TDialogShortcut::AttachStorage(const std::filesystem::path& File) {
    // The path is kept for RestorePlacement and SaveStorage. Only the shortcuts are restored here;
    // the window's place needs its own call.
    FFile = File;
    const TIniFile ini(File);
    FSetup.Restore(ini);
}

// Puts the dialog back where it was saved, or centres it when the entries are missing, out of
// range or on no present screen.
void TDialogShortcut::RestorePlacement() {
    QRect r(0, 0, width(), height());
    bool stored = false;
    if (!FFile.empty()) {
        const TIniFile ini(FFile);
        const char* s = TShortcutSetup::kSection;
        // The width is fixed: only the height and the position are taken.
        const int h = ini.ReadInteger(s, "Height", 0);
        // INT32_MIN stands for a missing entry, because 0 and negative positions are valid on a
        // desktop with several screens. A missing height reads as 0 and fails the minimum below.
        const int x = ini.ReadInteger(s, "Left", INT32_MIN), y = ini.ReadInteger(s, "Top", INT32_MIN);
        if (h >= minimumHeight() && h < 20000 && x != INT32_MIN && y != INT32_MIN) {
            r = QRect(x, y, width(), h);
            // Only where a screen shows it.
            for (const QScreen* sc : QGuiApplication::screens())
                stored = stored || sc->availableGeometry().intersects(r);
        }
    }
    if (stored) {
        resize(width(), r.height());
        move(r.topLeft());
        return;
    }
    // Centred on the screen.
    if (const QScreen* sc = QGuiApplication::primaryScreen()) {
        // With an available area of 1920 x 1040 at the origin, a dialog of 853 x 627 goes to x =
        // 533, y = 206.
        r.moveCenter(sc->availableGeometry().center());
        move(r.topLeft());
    }
}

// Returns true only when the file was written. Without an attached file, or once FStopped is set,
// it leaves the disk alone.
bool TDialogShortcut::SaveStorage() {
    if (FFile.empty() || FStopped) return false;
    TIniFile ini(FFile);
    if (ini.LoadFailed()) return false; // never write over a file that could not be read
    FSetup.Save(ini);
    const char* s = TShortcutSetup::kSection;
    // pos() includes the window frame, as does move() in RestorePlacement, while width() and
    // height() leave it out, as does resize(). Mixing the two kinds would shift or grow the window
    // with every save and restore.
    ini.WriteInteger(s, "Left", pos().x());
    ini.WriteInteger(s, "Top", pos().y());
    ini.WriteInteger(s, "Width", width());
    ini.WriteInteger(s, "Height", height());
    return ini.UpdateFile();
}

} // namespace lw
