/*
 * Builds and drives the control panel page for flips and layer panning, the paper format, quarter
 * mode, the wet-area lock, wetting and drying, tilt, settling and lifting. The constructor makes
 * the widgets without a model or a host; SetActions and Bind supply the actions and the model
 * later. After that a widget's handler usually writes its state to the settings model through
 * Store and passes the action on to a Host callback, which is tested before the call.
 * ApplyRestored goes the other way, from the restored model to the widgets and on to the host. The
 * format presets take a separate path: the profile manager calls TPaperUsageStorage, which hands
 * the values to the page, and the page checks them against the host's size record before a real
 * restore changes the paper.
 */
#include "uFrPaperOp.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "uDialogSetPaperSize.h"
#include "uExPanel.h"
#include "uFlowGridLayout.h"
#include "uFrameProfileManager.h"
#include "uPaperShape.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uShownNumber.h"
#include "uUtilsText.h"

namespace lw {

// The moment the lock options menu last closed, in milliseconds since the epoch. It is static, so
// all instances share it, and the zero start lets the first click open the menu.
qint64 TFrPaperOp::LockMenuClosedAt = 0;

namespace {

using P = TPaperOpCtl;

qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The caption is translated first and the number is put in afterwards, so a translation has to
// keep the %1 placeholder.
QString DegreeText(const char* Format, float Degree) {
    return QString::fromStdString(_(Format)).arg(ShownNumber(Degree, 2));
}

} // namespace

// SetUIHints comes after BuildControls because it dereferences the buttons made there. With FModel
// still unset, Store drops whatever the handlers send during construction.
TFrPaperOp::TFrPaperOp() : TToolFrame("FrPaperOp", "Paper Operation") {
    ScrollBox()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BuildControls();
    SetUIHints();
}

TFrPaperOp::~TFrPaperOp() {
    // The model outlives the page: its handler goes with the page.
    if (FModel && FTiltToken) FModel->Unsubscribe(FTiltToken);
    // The format presets' manager outlives the page: it lets go of the page's storage and guards.
    if (FPaperUsage && FPaperUsage->Storage() == FStoragePaperUsage.get()) {
        // The storage holds a reference to this page and both guards capture it, so none of them
        // may stay in the manager. The test above leaves a manager alone that has been given
        // another storage since.
        FPaperUsage->SetStorage(nullptr);
        FPaperUsage->OnBeforeProfileChange = nullptr;
        FPaperUsage->OnBeforeProceedFactoryReset = nullptr;
    }
}

// Name does two jobs: Section() finds the panel by it, and the rolled-up state is looked up in the
// model under the same name. Changing it cuts the section off from its stored state.
TExPanel* TFrPaperOp::AddSection(const char* Name, const char* Caption, int Tag) {
    auto* p = new TExPanel(Tr(Caption), ScrollContent());
    p->setObjectName(Name);
    p->setAccessibleName(Tr(Caption));
    p->SetTag(Tag);
    auto* l = static_cast<QVBoxLayout*>(ScrollContent()->layout());
    // Inserting at count - 1 keeps the layout's last item last, so the sections stand above it in
    // the order of the calls. The layout must already hold an item, and the cast above relies on
    // it being a QVBoxLayout.
    l->insertWidget(l->count() - 1, p);
    FSections.push_back(p);
    connect(p, &TExPanel::RolledUpChanged, this, [this] { SectionRolled(); });
    return p;
}

QToolButton* TFrPaperOp::AddButton(QWidget* Parent, const char* Name, const char* Caption, bool Checkable) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    // Qt reads a single ampersand in a button text as a shortcut mark. "Lock Wet Area & Alpha" is
    // therefore set with "&&" and shows one; the accessible name keeps the plain caption.
    b->setText(Tr(Caption).replace('&', "&&"));
    b->setAccessibleName(Tr(Caption));
    b->setCheckable(Checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Never narrower than its caption: the pairs below stack when two captions do not fit side by side.
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return b;
}

namespace {

constexpr int kPairSpacing = 4;

// Controls two to a row while their captions fit half the width, one to a row when they do not (a narrow
// panel, a large interface scale, a long translation): the page never cuts a caption or grows wider
// than its window.
TFlowGridLayout* Pairs(std::initializer_list<QWidget*> Widgets) {
    auto* f = new TFlowGridLayout(2);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(kPairSpacing);
    for (QWidget* w : Widgets)
        f->addWidget(w);
    return f;
}

} // namespace

// The base class takes the level first. The selection button then appears from level 3 upwards and
// goes away again below it.
void TFrPaperOp::SetUserLevel(int Level) {
    TToolFrame::SetUserLevel(Level);
    if (FSelection) FSelection->setVisible(Level >= 3);
}

// Default states are set before the matching handlers are connected where a handler would
// otherwise reach the host. The object names matter too: Button(), MenuItem() and Section() search
// by them.
void TFrPaperOp::BuildControls() {
    // ---- Edit
    TExPanel* edit = AddSection("scExPanel_Edit", "Edit", 0);
    {
        FFlipH = AddButton(edit->Client(), "SpdBtn_Edit_FlipH", N_("Flip Horizontally"), false);
        FFlipV = AddButton(edit->Client(), "SpdBtn_Edit_FlipV", N_("Flip Vertically"), false);
        FApplyAll = AddButton(edit->Client(), "SpdBtn_Apply_All_Layers", N_("Apply to all layers"), true);
        // Checked before the handler below is connected, so this default sends nothing.
        // ApplyRestored replaces it with the stored value.
        FApplyAll->setChecked(true);
        FTranslate = AddButton(edit->Client(), "SpdBtn_Edit_Translate", N_("Translate (Shift+drag)"), true);
        FSelection = AddButton(edit->Client(), "scButton_Edit_Selection", N_("Selection (WIP)"), true);
        FSelection->hide(); // until the developer level shows it
        FWrapAround = AddButton(edit->Client(), "SpdBtn_Wrap_Around", N_("Wrap Around"), true);
        FWrapAround->hide();
        auto* g = new QVBoxLayout;
        g->setSpacing(kPairSpacing);
        g->addLayout(Pairs({FFlipH, FFlipV}));
        g->addWidget(FApplyAll);
        g->addLayout(Pairs({FTranslate, FSelection}));
        g->addWidget(FWrapAround);
        edit->ClientLayout()->addLayout(g);
        connect(FApplyAll, &QToolButton::toggled, this,
                [this](bool v) { Store(P::SpdBtn_Apply_All_Layers, v); });
        // clicked comes from a press and not from setChecked, so code that moves this button does
        // not start layer panning. The two buttons below use toggled, which also reports changes
        // made by code.
        connect(FTranslate, &QToolButton::clicked, this, [this] { SpdBtn_Edit_TranslateClick(); });
        connect(FSelection, &QToolButton::toggled, this, [this](bool v) {
            if (Host.SetSelectionVisible) Host.SetSelectionVisible(v);
        });
        connect(FWrapAround, &QToolButton::toggled, this, [this](bool v) {
            if (Host.SetWrapAround) Host.SetWrapAround(v);
        });
    }

    // ---- Format: the presets (their bar moves in here once it exists), the size and its shape
    TExPanel* format = AddSection("scExPanel_Format", "Format", 0);
    {
        auto* grid = new QWidget(format->Client());
        grid->setObjectName("GridPanel_PaperDim");
        // The size and its shape, and the button that changes them beside or under them.
        auto* sizeBox = new QWidget(grid);
        auto* sizeRow = new QHBoxLayout(sizeBox);
        sizeRow->setContentsMargins(0, 0, 0, 0);
        FSizeLabelPanel = new QWidget(sizeBox);
        FSizeLabelPanel->setObjectName("Panel_Paper_Size_Label");
        auto* l = new QHBoxLayout(FSizeLabelPanel);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(3);
        // Each call appends its label to the row, so the order of the calls is the order on
        // screen: width, "x", height, unit.
        auto label = [&](const char* name) {
            auto* q = new QLabel(FSizeLabelPanel);
            q->setObjectName(name);
            l->addWidget(q);
            return q;
        };
        FSizeW = label("Label_Paper_SizeW");
        FLabelX = label("Label_x");
        FLabelX->setText("x");
        FSizeH = label("Label_Paper_SizeH");
        FUnits = label("Label_Units");
        FUnits->setText(Tr("units"));
        FSizeLabelPanel->setAccessibleName(Tr("Paper size"));
        FPaperShape = new TPaperShapeView(sizeBox);
        FPaperShape->setObjectName("PaintBox32_Paper_Shape");
        FPaperShape->setAccessibleName(Tr("Paper shape"));
        FPaperShape->setFixedHeight(36);
        FPaperShape->setMinimumWidth(40);
        // The ignored horizontal policy lets the layout shrink the drawing down to its minimum of
        // 40, whatever width the widget itself would like.
        FPaperShape->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        FChangeSize = AddButton(grid, "Button_Change_Paper_Size", N_("Change Dimensions"), false);
        FChangeSize->setToolTip(Tr("Change Dimensions"));
        sizeRow->addWidget(FSizeLabelPanel);
        sizeRow->addWidget(FPaperShape, 1);
        auto* g = Pairs({sizeBox, FChangeSize});
        grid->setLayout(g);
        format->ClientLayout()->addWidget(grid);
        connect(FChangeSize, &QToolButton::clicked, this, [this] { Button_Change_Paper_SizeClick(); });
    }

    // ---- Mode (Pre-Beta)
    TExPanel* mode = AddSection("scExPanel_Mode", "Mode (Pre-Beta)", 1);
    {
        FQuarterCombo = new QComboBox(mode->Client());
        FQuarterCombo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        FQuarterCombo->setObjectName("scGPComboBox_Quater_Mode");
        FQuarterCombo->setAccessibleName(Tr("Quarter mode"));
        // The order of these items is a contract: the index is what is stored in the model and
        // passed to Host.SetQuarterMode.
        for (const char* item : {"Flips", "Rotate 90", "Rotate 90 Flips"})
            FQuarterCombo->addItem(Tr(item));
        FQuarterButton = AddButton(mode->Client(), "SpeedButton_QuarterMode", N_("Quarter Mode"), true);
        mode->ClientLayout()->addLayout(Pairs({FQuarterCombo, FQuarterButton}));
        // Connected after the items are added, because the first item moves the index of an empty
        // combo from -1 to 0 and would be reported as a choice. The test for a negative index
        // covers a combo with no selection.
        connect(FQuarterCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i < 0) return;
            Store(P::scGPComboBox_Quater_Mode, i);
            if (Host.SetQuarterMode) Host.SetQuarterMode(i);
        });
        connect(FQuarterButton, &QToolButton::clicked, this, [this] { QuarterButtonClick(); });
    }

    // ---- Moisture / Tilt
    TExPanel* moist = AddSection("scExPanel_Paper_MoistureTilt", "Moisture / Tilt", 0);
    {
        auto* left = new QWidget(moist->Client());
        left->setObjectName("Panel_MoistureUI_Left");
        auto* g = new QVBoxLayout(left);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(kPairSpacing);
        // The lock and its options' arrow are one control of the pairs.
        auto* lockBox = new QWidget(left);
        FLock = AddButton(lockBox, "SpdBtn_WetArea_Lock", N_("Lock Wet Area & Alpha"), true);
        FLockOptions = AddButton(lockBox, "Button_LockOptionDropdown", N_("Options for locking"), false);
        FLockOptions->setText(QStringLiteral("\u25BE"));
        FLockOptions->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        FPMLock = new QMenu(this);
        FPMLock->setObjectName("PM_Lock");
        // An action group is exclusive by default, so checking one of the two lock kinds unchecks
        // the other. ApplyLock relies on this when it tests just the wet-area item.
        auto* lockGroup = new QActionGroup(this);
        FLockWetArea = FPMLock->addAction(Tr("Lock wet area"));
        FLockWetArea->setObjectName("LockWetArea1");
        FLockAlpha = FPMLock->addAction(Tr("Lock stroke alpha (WIP)"));
        FLockAlpha->setObjectName("LockStrokeAlpha1");
        for (QAction* a : {FLockWetArea, FLockAlpha}) {
            a->setCheckable(true);
            lockGroup->addAction(a);
            // triggered does not follow from setChecked, so SetLockAreaMode can move these items
            // and then call ApplyLock once itself.
            connect(a, &QAction::triggered, this, [this, a] {
                a->setChecked(true);
                ApplyLock();
            });
        }
        FLockWetArea->setChecked(true);
        // A click on the arrow while the menu is open first closes the menu. The time noted here
        // lets Button_LockOptionDropdownClick recognise that click.
        connect(FPMLock, &QMenu::aboutToHide, this, [] { LockMenuClosedAt = NowMs(); });
        connect(FLock, &QToolButton::clicked, this, [this] { SpdBtn_WetArea_LockClick(); });
        connect(FLockOptions, &QToolButton::clicked, this, [this] { Button_LockOptionDropdownClick(); });
        FShowWetArea = AddButton(left, "SpdBtn_WetArea_Show", N_("Show Wet Area"), true);
        // This state is not written to the model. ApplyRestored sends the button's current state
        // to the host instead.
        connect(FShowWetArea, &QToolButton::toggled, this, [this](bool v) {
            if (Host.ResetIdle) Host.ResetIdle();
            if (Host.SetWetAreaVisOn) Host.SetWetAreaVisOn(v);
        });

        // Makes a button in two parts: the main part runs the current choice, and the arrow opens
        // the menu that changes it. The captions of the wet and dry buttons are starting values,
        // which WetItemClick and DryItemClick replace with the text of the checked item.
        auto split = [&](const char* name, const char* caption, const char* menuName, QMenu*& menu) {
            QToolButton* b = AddButton(left, name, caption, false);
            b->setPopupMode(QToolButton::MenuButtonPopup);
            menu = new QMenu(this);
            menu->setObjectName(menuName);
            b->setMenu(menu);
            return b;
        };
        FWetButton = split("scButton_WetPaper", "Rewet strokes", "PM_AddMoisture", FPMAddMoisture);
        FDryButton = split("scButton_DryPaper", "Reduce surface moisture", "PM_DryPaper", FPMDry);
        FSettleButton = split("scButton_Settle", "Settle paint", "PM_Settle", FPMSettle);
        auto radio = [this](QMenu* menu, const char* name, const char* caption) {
            QAction* a = menu->addAction(Tr(caption));
            a->setObjectName(name);
            a->setCheckable(true);
            // The first item of a menu creates the exclusive group and leaves it in the menu's
            // "group" property, where the later items find it. Each menu so has one group of its
            // own, and the group is deleted with the menu.
            if (!menu->property("group").isValid()) {
                auto* group = new QActionGroup(menu);
                menu->setProperty("group", QVariant::fromValue<QObject*>(group));
            }
            qobject_cast<QActionGroup*>(menu->property("group").value<QObject*>())->addAction(a);
            return a;
        };
        FW2 = radio(FPMAddMoisture, "W2", N_("Rewet strokes"));
        FW1 = radio(FPMAddMoisture, "W1", N_("Wet whole paper"));
        FMIDry = radio(FPMDry, "MI_Dry", N_("Reduce surface moisture"));
        FMIDryAll = radio(FPMDry, "MI_DryAll", N_("Make dry-to-the-touch"));
        FSettleHalf = radio(FPMSettle, "Settle05", N_("Settle 0.5"));
        FSettleAll = radio(FPMSettle, "SettleAll", N_("Settle all"));
        FW2->setChecked(true);
        FMIDry->setChecked(true);
        FSettleAll->setChecked(true);
        for (QAction* a : {FW1, FW2})
            connect(a, &QAction::triggered, this, [this, a] { WetItemClick(a, true); });
        for (QAction* a : {FMIDry, FMIDryAll})
            connect(a, &QAction::triggered, this, [this, a] { DryItemClick(a, true); });
        // The button triggers the action that WetItemClick chose last. Before SetActions has
        // delivered the actions the pointer is null and a press does nothing; the dry button works
        // the same way.
        connect(FWetButton, &QToolButton::clicked, this, [this] {
            if (FWetAction) FWetAction->trigger();
        });
        connect(FDryButton, &QToolButton::clicked, this, [this] {
            if (FDryAction) FDryAction->trigger();
        });
        connect(FSettleButton, &QToolButton::clicked, this, [this] {
            // The checked menu item gives the portion: 1.0 for "Settle all", 0.5 for "Settle 0.5".
            // It is read at the press, so choosing an item settles nothing by itself.
            if (Host.SettlePaint) Host.SettlePaint(FSettleAll->isChecked() ? 1.0f : 0.5f, true, false, true);
        });

        auto* lockRow = new QHBoxLayout(lockBox);
        lockRow->setContentsMargins(0, 0, 0, 0);
        lockRow->setSpacing(0);
        lockRow->addWidget(FLock, 1);
        lockRow->addWidget(FLockOptions);
        g->addLayout(Pairs({lockBox, FShowWetArea, FWetButton, FDryButton}));
        g->addWidget(FSettleButton);

        FPanelTiltUI = new QWidget(moist->Client());
        FPanelTiltUI->setObjectName("Panel_TiltUI");
        FPanelTiltUI->setAccessibleName(Tr("Paper tilt"));
        FPanelTiltUI->setMinimumSize(120, 155);
        FPanelTiltUI->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The filter watches for the panel's Show event, which is when eventFilter asks for the
        // tilt thumbnail.
        FPanelTiltUI->installEventFilter(this);
        auto* tl = new QVBoxLayout(FPanelTiltUI);
        tl->setContentsMargins(0, 0, 0, 0);

        moist->ClientLayout()->addWidget(left);
        moist->ClientLayout()->addWidget(FPanelTiltUI);

        FTiltController = AddButton(moist->Client(), "Btn_Tilt_Controller", N_("Surface Tilt"), true);
        FTiltCombo = new QComboBox(moist->Client());
        FTiltCombo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        FTiltCombo->setObjectName("ComboBoxEx_SurfaceTiltMode");
        FTiltCombo->setAccessibleName(Tr("Surface Tilt"));
        FTiltCombo->setToolTip(Tr("Surface Tilt"));
        // Index 0 means that no controller is chosen, and the tilt handlers test for it. Bind adds
        // the real controllers after it, so this item has to stay first.
        FTiltCombo->addItem(Tr("No controller"));
        moist->ClientLayout()->addLayout(Pairs({FTiltController, FTiltCombo}));
        connect(FTiltController, &QToolButton::clicked, this, [this] { TiltControllerClick(); });
        // Runs for presses and for changes made by code alike. The host hears of it when a
        // controller is chosen; with index 0 just the stored value changes.
        connect(FTiltController, &QToolButton::toggled, this, [this](bool v) {
            Store(P::Btn_Tilt_Controller, v);
            if (FTiltCombo->currentIndex() != 0 && Host.SetTiltControllerEnabled)
                Host.SetTiltControllerEnabled(v);
        });
        // activated is sent for a user's choice and not for setCurrentIndex, so
        // UpdateTiltControllerButton can move the combo without coming back here. Where the host
        // takes the mode, the page waits for the model's change to update the button.
        connect(FTiltCombo, &QComboBox::activated, this, [this](int i) {
            if (Host.SetSettingsTiltMode)
                Host.SetSettingsTiltMode(i);
            else
                UpdateTiltControllerButton(i, true);
        });
    }

    // ---- Paint Settling / Lifting
    TExPanel* settle = AddSection("scExPanel_PaintSettlingLifting", "Paint Settling / Lifting", 0);
    {
        FSettlePaint = AddButton(settle->Client(), "Button_SettlePaint", N_("Settle"), false);
        FAutoSettle = new QProgressBar(settle->Client());
        FAutoSettle->setObjectName("ProgressBar_AutoSettle");
        FAutoSettle->setAccessibleName(Tr("Automatic settling"));
        FAutoSettle->setRange(0, 100);
        FAutoSettle->setValue(0);
        FAutoSettle->setTextVisible(false);
        FAutoSettle->setMaximumHeight(8);
        // Both sliders share their hint; a screen reader tells them apart by their names.
        auto slider = [&](const char* name, const char* labelName, const char* accessibleName, QSlider*& s,
                          QLabel*& l) {
            s = new QSlider(Qt::Horizontal, settle->Client());
            s->setObjectName(name);
            s->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            // The slider has whole steps from 0 to 20, so one step is a degree of 0.05 and the
            // starting position 10 is 0.5.
            s->setRange(0, 20);
            s->setValue(10);
            s->setToolTip(Tr("Drying portion"));
            s->setAccessibleName(Tr(accessibleName));
            s->setAccessibleDescription(Tr("Drying portion"));
            l = new QLabel(Tr("Degree"), settle->Client());
            l->setObjectName(labelName);
            l->setBuddy(s);
        };
        slider("scGPTrackBar_SettleDegree", "scGPLabel_SettleDegree", N_("Settling degree"), FSettleSlider,
               FSettleLabel);
        slider("scGPTrackBar_LiftDegree", "scGPLabel_LiftDegree", N_("Lifting degree"), FLiftSlider,
               FLiftLabel);
        FGlobalLift = AddButton(settle->Client(), "Button_GlobalLift", N_("Rewet settled paint"), true);
        FLiftPaint = AddButton(settle->Client(), "Button_LiftPaint", N_("Lift"), false);
        auto* g = new QVBoxLayout;
        g->setSpacing(kPairSpacing);
        g->addLayout(Pairs({FSettlePaint, FSettleLabel}));
        g->addWidget(FAutoSettle);
        g->addWidget(FSettleSlider);
        g->addLayout(Pairs({FGlobalLift, FLiftPaint}));
        g->addWidget(FLiftLabel, 0, Qt::AlignRight); // the lifting degree under the lift button
        g->addWidget(FLiftSlider);
        settle->ClientLayout()->addLayout(g);
        connect(FSettlePaint, &QToolButton::clicked, this, [this] {
            if (Host.OverlaySettlePaint) Host.OverlaySettlePaint(true, true, true, false);
        });
        connect(FSettleSlider, &QSlider::valueChanged, this, [this] { SettleSliderChange(); });
        connect(FLiftSlider, &QSlider::valueChanged, this, [this] { LiftSliderChange(); });
        // The hint follows the press and the stored value follows the toggle. A setChecked from
        // code therefore stores but leaves the hint, which is why ApplyRestored calls
        // GlobalLiftClick itself.
        connect(FGlobalLift, &QToolButton::clicked, this, [this] { GlobalLiftClick(); });
        connect(FGlobalLift, &QToolButton::toggled, this, [this](bool v) { Store(P::Button_GlobalLift, v); });
        connect(FLiftPaint, &QToolButton::clicked, this, [this] {
            if (Host.LiftPaint) Host.LiftPaint(FGlobalLift->isChecked(), FLiftDegree, true);
        });
    }
    // Gives the lift button its first hint; both buttons it uses have to exist by now.
    GlobalLiftClick();
}

// ---- binding and initialisation -------------------------------------------------------------------

void TFrPaperOp::SetActions(const TFrPaperOpActions& A) {
    FActions = A;
    if (A.FlipH) FFlipH->setDefaultAction(A.FlipH);
    if (A.FlipV) FFlipV->setDefaultAction(A.FlipV);
    // Without an item these two calls keep the checked choices and look their actions up again in
    // the new FActions. Without them the wet and dry buttons would go on with the old pointers, or
    // with null.
    WetItemClick(nullptr, false);
    DryItemClick(nullptr, false);
}

void TFrPaperOp::Bind(TSettingsModel& Model) {
    FModel = &Model;
    // The settings window's surface-tilt combo: the same item captions, and its changes come back.
    const TSettingId tilt = TSettingsCtl::ComboBoxEx_SurfaceTiltMode;
    const TSettingDef& d = TSettingsModel::Def(tilt);
    // Starts at 1 because the combo already has its own item 0, "No controller". The indices then
    // agree with those of the model's setting, which the subscription below passes on as they are.
    for (int i = 1; i < SettingItemCount(d); ++i)
        FTiltCombo->addItem(Tr(std::string(SettingItem(d, i))));
    // A token of zero means that there is no subscription. An earlier one is dropped first, so
    // that one change is not handled twice.
    if (FTiltToken) Model.Unsubscribe(FTiltToken);
    FTiltToken = Model.OnChange(
        tilt, [this, tilt](TSettingId) { UpdateTiltControllerButton(FModel->Index(tilt), true); });
    // ApplyRestored is registered for this page's values in the main store, so a restore of those
    // brings the widgets and the host into line.
    Model.SetAfterRestore(TSettingOwner::soPaperOp, TSettingStore::stMain, [this] { ApplyRestored(); });
}

// The scale is set first because the format thumbnails drawn later are sized by it. A false result
// or an exception from either callback makes Init return false, and FInitialized becomes true in
// both cases.
bool TFrPaperOp::Init(int aBetaFeature, float Scale) {
    Count("Init");
    SetDPIScale(Scale);
    SetBetaFeature(aBetaFeature);
    // The format presets' bar lives in the "Format" section.
    if (TFrameProfileManager* pm = ProfileManager(); pm && Section("scExPanel_Format")) {
        pm->setObjectName("PaperUsageProfileManager");
        Section("scExPanel_Format")->ClientLayout()->insertWidget(0, pm);
    }
    bool ok = true;
    try {
        if (OnInit) ok = OnInit();
        // Runs after a successful OnInit; a failed one leaves the presets unread.
        if (ok && Host.InitProfileManagers) ok = Host.InitProfileManagers();
    } catch (...) {
        ok = false;
    }
    FInitialized = true;
    return ok;
}

void TFrPaperOp::SetBetaFeature(int Level) {
    FBetaFeature = Level;
    // The limits differ by control: the quarter-mode section needs a level above 0, the lock
    // options one above 2, and the settle button with its progress bar 0 or more. At level 1 the
    // mode section shows while the lock options stay hidden.
    if (TExPanel* m = Section("scExPanel_Mode")) m->setVisible(Level > 0);
    FLockOptions->setVisible(Level > 2);
    FSettlePaint->setVisible(Level >= 0);
    FAutoSettle->setVisible(Level >= 0);
}

// The letters in parentheses are plain hint text; setting them here binds no key.
void TFrPaperOp::SetUIHints() {
    FLock->setToolTip(Tr("Lock Wet Area Expansion") + " (K)");
    FPanelTiltUI->setToolTip(Tr("Drag to Tilt") + "\n" + Tr("Click to Reset"));
    FSettlePaint->setToolTip(Tr("Settle paint") + " (V)");
}

void TFrPaperOp::MyOnAfterShow() {
    Count("MyOnAfterShow");
    // Just the first show goes to the stored scroll position. Later shows leave the page where the
    // user scrolled it.
    if (FMyOnAfterShowCalled) return;
    FMyOnAfterShowCalled = true;
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
}

// Unlike MyOnAfterShow this has no first-time test, so each call goes back to the position that
// ApplyRestored read.
void TFrPaperOp::MyOnRollUp() {
    Count("MyOnRollUp");
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
}

void TFrPaperOp::FixUIAlginBug() {
    Count("FixUIAlginBug");
    FPendingUIRefImageRealign = false;
}

// The section's visibility is settled before the thumbnail is asked for, since a hidden tilt panel
// gets none.
void TFrPaperOp::SetSystemMode(TSystemMode Mode) {
    FSystemMode = Mode;
    RefreshPaperUsagePanels();
    CreateTiltThumbnailIfShown();
}

void TFrPaperOp::CreateTiltThumbnailIfShown() {
    // The GL window is made when its panel first shows, not at start, where the page is hidden.
    const TExPanel* m = Section("scExPanel_Paper_MoistureTilt");
    // The thumbnail needs an unrolled section, a visible panel and the host's full mode, all at
    // once. Nothing here remembers an earlier request, so Host.CreateThumbnail can be called again
    // for the same panel.
    if (m && !m->RolledUp() && FPanelTiltUI->isVisible() && Host.FullMode && Host.FullMode() &&
        Host.CreateThumbnail)
        Host.CreateThumbnail(FPanelTiltUI);
}

bool TFrPaperOp::eventFilter(QObject* Watched, QEvent* E) {
    // Qt marks a widget visible before it sends Show, so the visibility test in the called method
    // passes at this point. The event still goes on to the base class.
    if (Watched == FPanelTiltUI && E->type() == QEvent::Show) CreateTiltThumbnailIfShown();
    return TToolFrame::eventFilter(Watched, E);
}

void TFrPaperOp::RefreshPaperUsagePanels() {
    TExPanel* m = Section("scExPanel_Paper_MoistureTilt");
    if (!m) return;
    // Hiding first and showing again gives the tilt panel a new Show event when the page is on
    // screen, and with it another chance to get its thumbnail. Without a LiteMode callback the
    // section is shown.
    m->hide();
    const bool lite = Host.LiteMode ? Host.LiteMode() : false;
    if (!lite) m->show();
}

// True when the thumbnail can be seen in either place: in this page, with the section open and the
// page in front, or in the host's own window. A missing callback counts as no.
bool TFrPaperOp::MoistureThumbVisible() const {
    const TExPanel* m = Section("scExPanel_Paper_MoistureTilt");
    const bool docked =
        m && m->isVisible() && !m->RolledUp() && Host.MainPageIsPaperOp && Host.MainPageIsPaperOp();
    return docked || (Host.HostShowing && Host.HostShowing());
}

// Writes the state of all sections the model knows, not just of the one that rolled. sender()
// names the rolled section, which works because this runs directly from that section's signal.
void TFrPaperOp::SectionRolled() {
    for (TExPanel* p : FSections) {
        const std::string n = p->objectName().toStdString();
        if (auto id = FModel ? FModel->Find(TSettingOwner::soPaperOp, n) : std::nullopt)
            Store(*id, p->RolledUp());
    }
    // The tilt thumbnail is created the first time its section rolls either way.
    if (Host.CreateThumbnail && sender() == Section("scExPanel_Paper_MoistureTilt"))
        Host.CreateThumbnail(FPanelTiltUI);
}

// ---- the moisture command and the lock ------------------------------------------------------------

void TFrPaperOp::CommandMoist(int aValue) {
    // Triggering an action can lead back into this method. A nested call is ignored, so one
    // command does not wet or dry twice.
    if (FPerformingCommandMoist) return;
    FPerformingCommandMoist = true;
    // Clears the flag on each way out, including an exception from a callback; otherwise the guard
    // above would block later commands for good.
    struct TClear {
        bool& F;
        ~TClear() { F = false; }
    } clear{FPerformingCommandMoist};
    // Negative values dry and positive ones wet, with the stronger form at 2: -2 dries completely,
    // -1 dries, 1 rewets the strokes, 2 wets the whole paper. Zero and other values do nothing.
    switch (aValue) {
    case -2:
        if (Host.UserDryCompletely) Host.UserDryCompletely();
        break;
    case -1:
        if (Host.UserClickDryButton) Host.UserClickDryButton();
        break;
    case 1:
        if (FActions.RewetStrokes) FActions.RewetStrokes->trigger();
        break;
    case 2:
        if (FActions.WetWholePaper) FActions.WetWholePaper->trigger();
        break;
    default:
        break;
    }
}

void TFrPaperOp::CommandTilt(float x, float y) {
    if (Host.CommandTilt) Host.CommandTilt(x, y);
}

// Asks the host for the mode in force instead of working it out from the button; without a host it
// is 0, unlocked.
int TFrPaperOp::LockAreaMode() const {
    return Host.WetAreaLock ? Host.WetAreaLock() : 0;
}

// Takes 0 for unlocked, 1 for the wet area and anything above 1 for stroke alpha. A value of 3
// checks the alpha item, and ApplyLock then sends the host 2.
void TFrPaperOp::SetLockAreaMode(int v) {
    // Mode 0 leaves the option as it is: a later press locks as the option said before.
    FLock->setChecked(v > 0);
    if (v == 1)
        FLockWetArea->setChecked(true);
    else if (v > 1)
        FLockAlpha->setChecked(true);
    ApplyLock();
}

void TFrPaperOp::SpdBtn_WetArea_LockClick() {
    ApplyLock();
}

void TFrPaperOp::ApplyLock() {
    // The mode comes from two controls: the lock button decides between 0 and locked, and the
    // checked menu item between 1 and 2.
    const int mode = !FLock->isChecked() ? 0 : (FLockWetArea->isChecked() ? 1 : 2);
    if (Host.SetWetAreaLock) Host.SetWetAreaLock(mode);
    if (Host.ResetIdle) Host.ResetIdle();
    // Recorded after the host has taken the mode and read back through LockAreaMode, so the
    // recording holds the mode the host reports and not the one requested.
    if (!Playing() && Host.Recording && Host.Recording() && Host.RecordCommand)
        Host.RecordCommand('k', {static_cast<float>(LockAreaMode())});
}

bool TFrPaperOp::Playing() const {
    return false; // Host.Recording is false during playback
}

void TFrPaperOp::Button_LockOptionDropdownClick() {
    // Within 100 ms of the menu closing, the click is taken as the one that closed it. Without
    // this test the arrow would reopen the menu that the user just wanted to close.
    if (NowMs() - LockMenuClosedAt <= 100) return;
    FPMLock->popup(FLockOptions->mapToGlobal(QPoint(0, FLockOptions->height())));
}

// ---- edit, quarter mode ----------------------------------------------------------------------------

void TFrPaperOp::SpdBtn_Edit_TranslateClick() {
    if (Host.SetLayerPanning) Host.SetLayerPanning(FTranslate->isChecked());
}

bool TFrPaperOp::ApplyToAllLayers() const {
    return FApplyAll->isChecked();
}

bool TFrPaperOp::GlobalLift() const {
    return FGlobalLift->isChecked();
}

bool TFrPaperOp::TranslateDown() const {
    return FTranslate->isChecked();
}

// Reads the new state from the button, so callers from code must set the button first.
// SetQuarterModeDown and ApplyRestored use it this way.
void TFrPaperOp::QuarterButtonClick() {
    if (Host.SetQuarterEnabled) Host.SetQuarterEnabled(FQuarterButton->isChecked());
    if (Host.SetQuarterToBrush) Host.SetQuarterToBrush();
}

void TFrPaperOp::SetQuarterModeDown(bool Down) {
    // setChecked does not send clicked, so the handler is called by hand, and just on the change
    // from up to down. Switching off moves the button without a call to the host.
    const bool wasDown = FQuarterButton->isChecked();
    FQuarterButton->setChecked(Down);
    if (Down && !wasDown) QuarterButtonClick();
}

void TFrPaperOp::OnQuarterModeChange() {
    // Takes over a change that began in the host, so the state is pulled from there.
    if (!Host.QuarterState) return;
    const auto [mode, enabled] = Host.QuarterState();
    {
        // With its signals on, the combo would send the mode straight back to Host.SetQuarterMode.
        // Blocking them also skips the handler's Store, so the mode is stored by hand below.
        const QSignalBlocker b(FQuarterCombo);
        FQuarterCombo->setCurrentIndex(mode);
    }
    Store(P::scGPComboBox_Quater_Mode, mode);
    FQuarterButton->setChecked(enabled);
    if (Host.SetQuarterToBrush) Host.SetQuarterToBrush();
}

// ---- wetting and drying ------------------------------------------------------------------------------

void TFrPaperOp::WetItemClick(QAction* Item, bool FromUser) {
    // A user's choice checks the item; without one the checked item's action is taken again.
    if (FromUser && Item) Item->setChecked(true);
    // The choice is read back from the menu, so the call without an item works on the same state
    // as a click.
    QAction* checked = FW1->isChecked() ? FW1 : FW2;
    if (FromUser && Item != checked) return;
    // Choosing an item just decides what the wet button will do; the action itself runs when that
    // button is pressed.
    FWetAction = checked == FW1 ? FActions.WetWholePaper : FActions.RewetStrokes;
    FWetButton->setText(checked->text());
    FWetButton->setAccessibleName(checked->text());
    // Both flags are stored, but ApplyRestored reads W1 alone and takes W2 when it is not set.
    Store(P::W1, FW1->isChecked());
    Store(P::W2, FW2->isChecked());
}

// The counterpart of WetItemClick for drying, with the plain "Reduce surface moisture" item as the
// fallback. On restore MI_DryAll alone decides between the two.
void TFrPaperOp::DryItemClick(QAction* Item, bool FromUser) {
    if (FromUser && Item) Item->setChecked(true);
    QAction* checked = FMIDryAll->isChecked() ? FMIDryAll : FMIDry;
    if (FromUser && Item != checked) return;
    FDryAction = checked == FMIDryAll ? FActions.DryCompletely : FActions.DryPaper;
    FDryButton->setText(checked->text());
    FDryButton->setAccessibleName(checked->text());
    Store(P::MI_Dry, FMIDry->isChecked());
    Store(P::MI_DryAll, FMIDryAll->isChecked());
}

// ---- settling and lifting -----------------------------------------------------------------------------

void TFrPaperOp::SetSettleDegree(float V) {
    // The exact value is kept first, but a slider that moves replaces it with its own step through
    // SettleSliderChange. For 0.33 the position is lround(6.6) = 7 and the degree becomes 0.35; if
    // the slider already stood at 7, 0.33 stays.
    FSettleDegree = V;
    FSettleSlider->setValue(static_cast<int>(std::lround(V * FSettleSlider->maximum())));
}

void TFrPaperOp::SetLiftDegree(float V) {
    // Works like SetSettleDegree. The host's lifter is told from LiftSliderChange, so it hears of
    // the new degree when the slider position changes.
    FLiftDegree = V;
    FLiftSlider->setValue(static_cast<int>(std::lround(V * FLiftSlider->maximum())));
}

void TFrPaperOp::SettleSliderChange() {
    // The overlay's own slider follows first; it sets SettleDegree back, which stops at the same
    // position.
    if (Host.OverlaySettleDegree) Host.OverlaySettleDegree(FSettleSlider->value(), FSettleSlider->maximum());
    // Both sides are cast because a division of integers would give 0 for each position below the
    // maximum. Position 13 of 20 gives 0.65.
    FSettleDegree = float(FSettleSlider->value()) / float(FSettleSlider->maximum());
    FSettleSlider->setToolTip(DegreeText(N_("Settling degree = %1"), FSettleDegree));
    FSettleLabel->setText(DegreeText(N_("Degree = %1"), FSettleDegree));
    // The model holds the slider position and not the degree, and ApplyRestored puts it straight
    // back into the slider.
    Store(P::scGPTrackBar_SettleDegree, FSettleSlider->value());
}

// The degree is set before the host call and the texts, which use it; the lift button also reads
// FLiftDegree at its press.
void TFrPaperOp::LiftSliderChange() {
    FLiftDegree = float(FLiftSlider->value()) / float(FLiftSlider->maximum());
    if (Host.SetLifterDegree) Host.SetLifterDegree(FLiftDegree);
    FLiftSlider->setToolTip(DegreeText(N_("Lifting degree = %1"), FLiftDegree));
    FLiftLabel->setText(DegreeText(N_("Degree = %1"), FLiftDegree));
    Store(P::scGPTrackBar_LiftDegree, FLiftSlider->value());
}

// Changes the hint and nothing else. Whether settled paint is rewetted is read from the button
// when the lift button is pressed.
void TFrPaperOp::GlobalLiftClick() {
    FLiftPaint->setToolTip((FGlobalLift->isChecked() ? Tr("Rewet and lift settled paint")
                                                     : Tr("Lift settled paint on wet area only")) +
                           " (Shift+V)");
}

// ---- the surface-tilt controller ---------------------------------------------------------------------

bool TFrPaperOp::SurfaceTiltControllerEnabled() const {
    return FTiltController->isChecked();
}

void TFrPaperOp::TiltControllerClick() {
    // The press has already put the button down, so without a chosen controller it is released
    // again here.
    if (FTiltCombo->currentIndex() == 0) FTiltController->setChecked(false);
    // The gravity sensor is reported on when the host says it is enabled and the button is still
    // down after the step above.
    if (Host.GSensorEnabledChange)
        Host.GSensorEnabledChange(Host.GravitySensorEnabled && Host.GravitySensorEnabled() &&
                                  FTiltController->isChecked());
}

void TFrPaperOp::UpdateTiltControllerButton(int ControllerMode, bool AutoEnable) {
    // A mode outside the combo's items leaves the combo alone. The comparison avoids setting an
    // index that is already shown.
    if (ControllerMode >= 0 && ControllerMode < FTiltCombo->count() &&
        FTiltCombo->currentIndex() != ControllerMode)
        FTiltCombo->setCurrentIndex(ControllerMode);
    FTiltCombo->setToolTip(FTiltCombo->currentText());
    // Mode 0 or below releases the button. A real controller presses it if AutoEnable is set and
    // otherwise leaves it as it was.
    if (ControllerMode <= 0)
        FTiltController->setChecked(false);
    else if (AutoEnable)
        FTiltController->setChecked(true);
    // The toggled handler stays silent towards the host once the combo is at 0, so switching off
    // has to be reported here. Mode 2 with AutoEnable ends with the button down and true sent;
    // mode 0 ends with it up and false sent.
    if (Host.SetTiltControllerEnabled)
        Host.SetTiltControllerEnabled(FTiltController->isChecked() && ControllerMode > 0);
}

// ---- storage -------------------------------------------------------------------------------------------

void TFrPaperOp::Store(TSettingId Id, double V) {
    // Nothing is written before Bind or while ApplyRestored sets the widgets, whose handlers would
    // otherwise write over values not read yet.
    if (FModel && !FRestoring) FModel->SetValueSilently(Id, V);
}

// Writes the section states and the current scroll position, which has no change handler that
// stores it. The other controls are stored as they change.
void TFrPaperOp::SaveState() {
    if (!FModel) return;
    for (TExPanel* p : FSections)
        if (auto id = FModel->Find(TSettingOwner::soPaperOp, p->objectName().toStdString()))
            FModel->SetValueSilently(*id, p->RolledUp());
    FModel->SetValueSilently(P::ScrollPos, ScrollBox()->verticalScrollBar()->value());
}

void TFrPaperOp::ApplyRestored() {
    if (!FModel) return;
    TSettingsModel& m = *FModel;
    // Needed above all for the sections: rolling one makes SectionRolled store all of them, and
    // the sections still waiting in this loop would lose their restored state.
    FRestoring = true;
    for (TExPanel* p : FSections)
        if (auto id = m.Find(TSettingOwner::soPaperOp, p->objectName().toStdString()))
            p->SetRolledUp(m.Bool(*id));
    // Just remembered here; MyOnAfterShow scrolls to it when the page is first shown.
    FSavedScrollPos = m.Int(P::ScrollPos);
    FApplyAll->setChecked(m.Bool(P::SpdBtn_Apply_All_Layers));
    FGlobalLift->setChecked(m.Bool(P::Button_GlobalLift));
    (m.Bool(P::W1) ? FW1 : FW2)->setChecked(true);
    (m.Bool(P::MI_DryAll) ? FMIDryAll : FMIDry)->setChecked(true);
    // From here on the handlers may store again. The steps below call them by hand, since
    // setChecked sends no clicked, and they bring the host to the restored state.
    FRestoring = false;
    // 1. the wet-area display
    if (Host.SetWetAreaVisOn) Host.SetWetAreaVisOn(FShowWetArea->isChecked());
    // 2. the quarter-mode button, then the combo
    QuarterButtonClick();
    // A stored index outside the items is ignored. The host is then told the index the combo
    // shows, so the two agree in either case.
    if (const int q = m.Index(P::scGPComboBox_Quater_Mode); q >= 0 && q < FQuarterCombo->count()) {
        const QSignalBlocker b(FQuarterCombo);
        FQuarterCombo->setCurrentIndex(q);
    }
    if (Host.SetQuarterMode) Host.SetQuarterMode(FQuarterCombo->currentIndex());
    // 3. the four moisture items, without a sender
    WetItemClick(nullptr, false);
    DryItemClick(nullptr, false);
    // 4. the tilt-controller button
    FTiltController->setChecked(m.Bool(P::Btn_Tilt_Controller));
    // If the combo still shows "No controller", the button restored as pressed is released again
    // here.
    TiltControllerClick();
    // 5. the global-lift hint
    GlobalLiftClick();
    // 6. the lift slider, then the settle slider (their change handlers run even when unchanged)
    {
        // With signals blocked the change handler does not run from setValue, so the call below is
        // the single one, whether or not the position changed.
        const QSignalBlocker b(FLiftSlider);
        FLiftSlider->setValue(m.Int(P::scGPTrackBar_LiftDegree));
    }
    LiftSliderChange();
    {
        const QSignalBlocker b(FSettleSlider);
        FSettleSlider->setValue(m.Int(P::scGPTrackBar_SettleDegree));
    }
    SettleSliderChange();
}

// ---- parts -----------------------------------------------------------------------------------------------

TExPanel* TFrPaperOp::Section(const char* Name) const {
    // Compares the object names given in AddSection. An unknown name gives nullptr, which callers
    // have to test.
    for (TExPanel* p : FSections)
        if (p->objectName() == QLatin1String(Name)) return p;
    return nullptr;
}

QToolButton* TFrPaperOp::Button(const char* Name) const {
    // The search covers all levels below the page, so it finds buttons inside the sections too,
    // and gives nullptr for an unknown name.
    return findChild<QToolButton*>(QLatin1String(Name));
}

QAction* TFrPaperOp::MenuItem(const char* Name) const {
    // The actions are found because their menus are children of this page, even though they open
    // as separate popups.
    return findChild<QAction*>(QLatin1String(Name));
}

// ---- the format ----------------------------------------------------------------------------------

bool TFrPaperOp::ApplyPaperUsageFlag = true;

namespace {

using F = TPaperOpCtl;

const char* KeyOf(F Id) {
    return TSettingsModel::Def(Id).Key;
}

int32_t DefaultOf(F Id) {
    return static_cast<int32_t>(TSettingsModel::Def(Id).Default);
}

// An integer value; nothing when it is missing or no integer (values beyond the 32-bit range take
// the nearer end, which the dimension check then refuses).
std::optional<int32_t> ReadInt(const std::function<std::optional<std::string>(const std::string&)>& Read,
                               F Id) {
    const std::optional<std::string> t = Read(KeyOf(Id));
    if (!t) return std::nullopt;
    bool ok = false;
    // Blanks around the number are allowed, other text is not: " 2048 " gives 2048, while "12.5"
    // gives nothing and the caller takes the default. "3000000000" fits 64 bits and is cut to
    // 2147483647 at the end.
    const qlonglong v = QString::fromStdString(*t).trimmed().toLongLong(&ok);
    if (!ok) {
        // A number too long for 64 bits is still a number: its sign gives the end.
        const QString q = QString::fromStdString(*t).trimmed();
        static const QRegularExpression digits("^[+-]?[0-9]+$");
        // Reached when the 64-bit conversion failed. A string of twenty nines passes and becomes
        // the largest 32-bit value; text such as "abc" does not and counts as missing.
        if (!digits.match(q).hasMatch()) return std::nullopt;
        return q.startsWith('-') ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(
        std::clamp<qlonglong>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// A missing or unreadable value takes the default from the setting's definition, so an incomplete
// preset still gives a full set. The values are not checked for sense here; Assign does that when
// the preset is restored.
TPaperUsageValues
ReadPaperUsageValues(const std::function<std::optional<std::string>(const std::string&)>& Read) {
    TPaperUsageValues v;
    v.Width = ReadInt(Read, F::PaintMapDim_Width).value_or(DefaultOf(F::PaintMapDim_Width));
    v.Height = ReadInt(Read, F::PaintMapDim_Height).value_or(DefaultOf(F::PaintMapDim_Height));
    v.LBMRatio = ReadInt(Read, F::LBMRatio).value_or(DefaultOf(F::LBMRatio));
    v.DMRatio = ReadInt(Read, F::DMRatio).value_or(DefaultOf(F::DMRatio));
    v.SRRatio = ReadInt(Read, F::SRRatio).value_or(DefaultOf(F::SRRatio));
    v.OutputScale = static_cast<float>(TSettingsModel::Def(F::OutputScale).Default);
    // A finite scale is rounded to a whole number, halves going to the even neighbour in the
    // default rounding mode: "2.5" gives 2 and "3.5" gives 4. Infinity and NaN count as numbers to
    // Qt and are passed on unchanged.
    if (const std::optional<std::string> t = Read(KeyOf(F::OutputScale))) {
        bool ok = false;
        const double d = QString::fromStdString(*t).trimmed().toDouble(&ok);
        if (ok)
            v.OutputScale = std::isfinite(d) ? static_cast<float>(std::nearbyint(d)) : static_cast<float>(d);
    }
    return v;
}

// Writes under the same setting keys that ReadPaperUsageValues reads, so the names must stay in
// step. Nine significant digits are enough to write a float without loss.
std::vector<std::pair<std::string, std::string>> PaperUsageValuesToSave(const TPaintSimDimensons& Dims) {
    const TDim2D d = Dims.GetPaintMapDim();
    return {{KeyOf(F::PaintMapDim_Width), std::to_string(d.Width)},
            {KeyOf(F::PaintMapDim_Height), std::to_string(d.Height)},
            {KeyOf(F::LBMRatio), std::to_string(Dims.LBMRatio)},
            {KeyOf(F::DMRatio), std::to_string(Dims.DryMaskRatio)},
            {KeyOf(F::OutputScale), QString::number(double(Dims.OutputScale), 'g', 9).toStdString()}};
}

std::vector<std::pair<std::string, std::string>> TPaperUsageStorage::SaveValues() const {
    return FFrame.StoragePaperUsageAfterSavePlacement();
}

// The manager comes through here for trial reads as well as for real restores; the page tells them
// apart by the manager's MockUp().
void TPaperUsageStorage::RestoreValues(
    const std::function<std::optional<std::string>(const std::string&)>& read) {
    FFrame.StoragePaperUsageAfterRestorePlacement(ReadPaperUsageValues(read));
}

// Connects the page to the manager, reads all presets once, then draws their thumbnails and sets
// the guards. The manager is kept by address and has to outlive the page, whose destructor still
// uses it.
void TFrPaperOp::InitProfileManagers(TProfileManager& Manager) {
    FPaperUsage = &Manager;
    if (!FStoragePaperUsage) FStoragePaperUsage = std::make_unique<TPaperUsageStorage>(*this);
    TPaintSimDimensons* dims = Host.PaperDims ? Host.PaperDims() : nullptr;
    // A copy taken before the restore, because trial reads assign their values to the host's own
    // size record.
    const std::optional<TPaintSimDimensons> before = dims ? std::optional(*dims) : std::nullopt;
    FPresetDims.clear();
    // Holds DrawFormatThumbnail back while the list is still filling.
    FFormatUpdating = true;
    try {
        Manager.InitialRestoreProfiles(
            FStoragePaperUsage.get(),
            [this](TProfileManager&, int Index) {
                // Each preset's format, for its thumbnail (drawn once the list is complete).
                if (Index >= 0 && FPaperUsage && FPaperUsage->MockUp()) {
                    // Grows the list up to this index, so the positions match the manager's preset
                    // numbers even if some are reported late.
                    if (static_cast<int>(FPresetDims.size()) <= Index) FPresetDims.resize(Index + 1);
                    FPresetDims[Index] = FLastReadDim;
                }
            },
            true, true);
    } catch (...) {
        // Cleared on failure as well, since thumbnail updates would stay switched off otherwise.
        // Init turns the exception into a false result.
        FFormatUpdating = false;
        throw;
    }
    FFormatUpdating = false;
    // No preset was applied for real (none, or the last used one refused): the record goes back to
    // the size the textures have, so that nothing is cleared without a new size.
    if (dims && before && ApplyPaperUsageFlag && !(*dims == *before)) *dims = *before;
    ShowFormatThumbs();
    // The guards are set after the initial restore, so the first reading of the presets does not
    // go through them and ask about saving.
    Manager.OnBeforeProfileChange = [this](bool& Cancelled, int NewProfile) {
        OnPaperUsageProfileChange(Cancelled, NewProfile);
    };
    Manager.OnBeforeProceedFactoryReset = [this](TProfileManager&) {
        return OnPaperUsageBeforeProceedFactoryReset();
    };
    if (dims) UpdatePaperDimensonsDisplay(*dims, false);
}

void TFrPaperOp::OnPaperUsageProfileChange(bool& Cancelled, int) {
    // Cancels the change when the host's prompt answers no. Without a prompt the change goes
    // ahead.
    if (Host.PromptSaveForPaperChange && !Host.PromptSaveForPaperChange()) Cancelled = true;
}

// The sense is the reverse of the guard above: true lets the reset go on.
bool TFrPaperOp::OnPaperUsageBeforeProceedFactoryReset() {
    return !Host.PromptSaveForPaperChange || Host.PromptSaveForPaperChange();
}

void TFrPaperOp::StoragePaperUsageAfterRestorePlacement(const TPaperUsageValues& V) {
    TPaintSimDimensons* dims = Host.PaperDims ? Host.PaperDims() : nullptr;
    // Noted before any check, so the thumbnail callback gets the preset's own size even if it is
    // refused below.
    FLastReadDim = {V.Width, V.Height};
    if (!dims) return;
    const bool mockUp = FPaperUsage && FPaperUsage->MockUp();
    bool changed = false;
    try {
        // Assign reports whether the record changed and throws for sizes it refuses. It runs for
        // trial reads too, so the record can run ahead of the paper in use.
        changed = dims->Assign(V.Width, V.Height, V.LBMRatio, V.DMRatio, V.SRRatio, V.OutputScale);
    } catch (const EInvalidDimensions& e) {
        // The paper stays as it is; a real restore says why, once.
        const std::string name =
            FPaperUsage ? FPaperUsage->GetProfileName(FPaperUsage->RestoringProfileIndex()) : "";
        // The console line is written for trial reads as well; the report to the user is kept for
        // a real restore.
        if (Host.ConsoleLine) Host.ConsoleLine("Paper format \"" + name + "\" refused: " + e.what());
        if (!mockUp && Host.ReportRefusedFormat) Host.ReportRefusedFormat(e.what());
        return;
    }
    // A changed record is not enough as a test. If a trial read has just put 2048 x 1024 into the
    // record, a real restore of that size finds no change, yet the paper still has its old size;
    // the flag makes it apply all the same.
    if (!mockUp && (changed || ApplyPaperUsageFlag)) {
        if (Host.ApplyPaperDims) Host.ApplyPaperDims();
        if (Host.ClearPaperContent) Host.ClearPaperContent();
        if (Host.ClearNeedPromptSave) Host.ClearNeedPromptSave();
    }
    // True after a trial read and false after a real restore: it says that the record may differ
    // from the paper in use. A refused format returns earlier and leaves the flag as it was.
    ApplyPaperUsageFlag = mockUp;
    if (Host.ReDeriveTilt) Host.ReDeriveTilt();
}

std::vector<std::pair<std::string, std::string>> TFrPaperOp::StoragePaperUsageAfterSavePlacement() const {
    // Without a size record the list is empty, so there is nothing to save.
    const TPaintSimDimensons* dims = Host.PaperDims ? Host.PaperDims() : nullptr;
    return dims ? PaperUsageValuesToSave(*dims) : std::vector<std::pair<std::string, std::string>>{};
}

QImage TFrPaperOp::FormatThumbnail(TDim2D PaintMapDim) const {
    const float scale = DPIScale() > 0 ? DPIScale() : 1.0f;
    // The image is 18 x 12 at scale 1. At 1.25 it is 23 x 15, because lround takes 22.5 up.
    const int w = int(std::lround(18 * scale)), h = int(std::lround(12 * scale));
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent); // white is the list's transparent colour
    // A preset without a usable size still gets an image, an empty one, so the icons stay in step
    // with the preset numbers.
    if (PaintMapDim.Width <= 0 || PaintMapDim.Height <= 0) return img;
    const TDim2D d = PaintMapDim.ScaleToMax(w, h);
    QPainter p(&img);
    p.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one pixel more than the size it is given, hence the -
    // 1. An 18 x 9 format in the 18 x 12 image starts at (0, 1) and is passed as 17 x 8. The max
    // keeps a side that scaled down to 0 from going negative.
    p.drawRect((w - d.Width) / 2, (h - d.Height) / 2, std::max(1, d.Width) - 1, std::max(1, d.Height) - 1);
    return img;
}

void TFrPaperOp::DrawFormatThumbnail(TDim2D PaintMapDim, int Index) {
    // Index -1 means that no preset is current. While the presets are being read or the manager is
    // updating, the sizes on hand may not belong to the index, so nothing is drawn.
    if (Index == -1 || FFormatUpdating || (FPaperUsage && FPaperUsage->Updating())) return;
    if (Index < 0) return;
    if (static_cast<int>(FPresetDims.size()) <= Index) FPresetDims.resize(Index + 1);
    FPresetDims[Index] = PaintMapDim;
    ShowFormatThumbs();
}

void TFrPaperOp::ShowFormatThumbs() {
    // The images are all made again from FPresetDims, so they also take up the present interface
    // scale.
    FFormatThumbs.clear();
    std::vector<QIcon> icons;
    for (const TDim2D& d : FPresetDims) {
        FFormatThumbs.push_back(FormatThumbnail(d));
        icons.emplace_back(QPixmap::fromImage(FFormatThumbs.back()));
    }
    // An empty list leaves the bar's pictures alone, and without a bar the images are still kept
    // in FFormatThumbs.
    if (TFrameProfileManager* pm = ProfileManager(); pm && !icons.empty())
        pm->SetThumbnailImageList(std::move(icons));
}

void TFrPaperOp::UpdatePaperDimensonsDisplay(const TPaintSimDimensons& aPaintSimDims, bool MockUp) {
    const TDim2D d = aPaintSimDims.GetPaintMapDim();
    // A trial read skips the labels and updates just the thumbnail. The height test also protects
    // the division for the aspect ratio.
    if (!MockUp && d.Height > 0) {
        UpdatePaperDimVis(aPaintSimDims);
        if (FRawUnit) {
            FUnits->setText("px " + Tr("units"));
            FSizeW->setText(QString::number(d.Width));
            FSizeH->setText(QString::number(d.Height));
        } else {
            FUnits->setText(Tr("units"));
            // One paper unit is 64 pixels and the rest is dropped: 2048 shows as 32, 1100 as 17.
            FSizeW->setText(QString::number(d.Width / 64));
            FSizeH->setText(QString::number(d.Height / 64));
        }
        const float ratio = static_cast<float>(d.Width) / static_cast<float>(d.Height);
        double num = 0, den = 1;
        FloatToFraction(ratio, 0.001, num, den);
        const QString hint =
            Tr("Aspect Ratio") + QString(" %1 : %2").arg(std::lround(num)).arg(std::lround(den));
        FPaperShape->setToolTip(hint);
        FPaperShape->setAccessibleDescription(hint);
        FSizeLabelPanel->setToolTip(hint);
        // Built from the label texts, so it has to come after they are set.
        FSizeLabelPanel->setAccessibleDescription(FSizeW->text() + " x " + FSizeH->text() + " " +
                                                  FUnits->text());
    }
    // Reached for trial reads too. Without a manager the index is -1 and the call does nothing.
    DrawFormatThumbnail(d, FPaperUsage ? FPaperUsage->CurrentProfile() : -1);
}

void TFrPaperOp::UpdatePaperDimVis(const TPaintSimDimensons& aPaintSimDims) {
    const TDim2D d = aPaintSimDims.GetPaintMapDim();
    // The view gets the size in whole units in both display modes; just the third argument depends
    // on the unit.
    FPaperShape->SetShape(d.Width / 64, d.Height / 64, !FRawUnit, 0xFFEFEFEFu);
}

void TFrPaperOp::SetRawUnit(bool v) {
    // Set before the display is refreshed below, because the display reads this flag to choose
    // between pixels and units.
    FRawUnit = v;
    FUnits->setText(v ? "px " + Tr("units") : Tr("units"));
    if (Host.SetPaperRawUnit) Host.SetPaperRawUnit(v);
    // The numbers follow the unit they are shown in.
    if (const TPaintSimDimensons* dims = Host.PaperDims ? Host.PaperDims() : nullptr)
        UpdatePaperDimensonsDisplay(*dims, false);
}

void TFrPaperOp::OnUpdatePaintSimDimensions(const TPaintSimDimensons& PaintSimDimensons,
                                            const TCropExpandOp& CropExpandOp) {
    // The host can switch the display to raw units here, but this call does not switch it back.
    if (Host.NeedRawUnit && Host.NeedRawUnit()) SetRawUnit(true);
    UpdatePaperDimensonsDisplay(PaintSimDimensons, false);
    // The line quotes the size labels, so the display must be updated before it.
    if (Host.ConsoleLine)
        Host.ConsoleLine("Setting paper to " + FSizeW->text().toStdString() + " x " +
                         FSizeH->text().toStdString() + (FRawUnit ? " px units" : " units"));
    // The textures are made for the new size before the calls that follow, down to the thumbnails
    // and mipmaps.
    if (Host.InitTextures) Host.InitTextures(PaintSimDimensons, CropExpandOp);
    if (Host.SetUnderlayTarget) Host.SetUnderlayTarget(PaintSimDimensons);
    if (Host.RefreshThumbnails) Host.RefreshThumbnails();
    if (Host.MipMapChange) Host.MipMapChange();
    if (Host.UpdateStripeWidths) Host.UpdateStripeWidths();
}

void TFrPaperOp::Button_Change_Paper_SizeClick() {
    if (Host.CloseStartPage) Host.CloseStartPage();
    ShowSetPaperSizeDialog(false);
}

// Returns true when the user accepted and the work went through. Cancelling, an unchanged size
// without clearing, a missing size record and a reported failure all give false.
bool TFrPaperOp::ShowSetPaperSizeDialog(bool asNewPaper) {
    TPaintSimDimensons* dims = Host.PaperDims ? Host.PaperDims() : nullptr;
    if (!dims) return false;
    // The answers are copied out of the dialog's block, so the dialog is gone before the paper is
    // changed.
    bool accepted = false, clear = false;
    TMargin4i margins;
    {
        TDialogSetPaperSize dialog(nullptr);
        DialogSetPaperSize = &dialog;
        // Declared after the dialog and so destroyed before it: the global pointer is cleared
        // while the dialog still exists, even when an exception leaves the block.
        struct TForget {
            ~TForget() { DialogSetPaperSize = nullptr; }
        } forget;
        const bool hasContent = Host.HasContent && Host.HasContent();
        dialog.Init(*dims, asNewPaper, Host.UserLevel ? Host.UserLevel() : 0, hasContent, FRawUnit, true,
                    Host.MaxOutputSize ? Host.MaxOutputSize() : 16384);
        accepted = dialog.RunModal() == QDialog::Accepted;
        if (accepted) {
            SetRawUnit(FRawUnit); // the dialog's unit does not carry over
            // A new paper is cleared whatever the dialog says about the content.
            clear = asNewPaper || dialog.ClearContent();
            margins = dialog.OutDeltaInRawUnit();
        }
    }
    if (!accepted) return false;
    // All-zero margins mean that the size stays. Accepting that without clearing is no change, but
    // a new paper goes on because it still has to be cleared.
    if (!asNewPaper && !clear && margins.IsAllZeros()) return false;
    if (Host.SetTaskbarBusy) Host.SetTaskbarBusy(true);
    // Takes the busy mark off the taskbar on each way out, the failure return included.
    struct TIdle {
        TFrPaperOpHost& H;
        ~TIdle() {
            if (H.SetTaskbarBusy) H.SetTaskbarBusy(false);
        }
    } idle{Host};
    try {
        // The size is changed first, so that clearing then works on the paper in its new size.
        if (!margins.IsAllZeros() && Host.UserCropExpand) {
            Host.UserCropExpand(margins);
            if (Host.AfterCropExpand) Host.AfterCropExpand();
        }
        if (clear && Host.ClearWithUndo) Host.ClearWithUndo();
    } catch (const std::exception& e) {
        ShowErrorBox("Lumiwash", e.what());
        return false;
    }
    return true;
}

} // namespace lw
