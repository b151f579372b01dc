// The paint-load panel's construction: its groups, the colour sources' tabs, the wetness row with its
// pictures, and its binding to the settings model and the storages.
#include "uFrColors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTabletEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "uAlphaModeMan.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uColorAlphaSwitch.h"
#include "uColorPreview.h"
#include "uConsole.h"
#include "uCursorImages.h"
#include "uCursorManager.h"
#include "uDialogPressureCurve.h"
#include "uExPanel.h"
#include "uFrameSlider.h"
#include "uFrameProfileManager.h"
#include "uHexaColorPicker.h"
#include "uColorPalette.h"
#include "uCommon.h"
#include "uFrRGBSelector.h"
#include "uHSLRingPicker.h"
#include "uPanSlidersStorage.h"
#include "uProfileManager.h"
#include "uSLColorPicker.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSCursor.h"
#include "uSettingBinding.h"
#include "uSettingsModel.h"
#include "uSettingsPersistence.h"
#include "uTranslate.h"
#include "uWetnessImage.h"

namespace lw {

namespace {

// ---- the wetness row's pictures ------------------------------------------------------------------

QPixmap TowelPicture(int s) {
    QPixmap pm(s, s);
    // A new pixmap's pixels are undefined, so it is cleared before the painter blends its
    // antialiased edges into it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(s * 0.12, s * 0.2, s * 0.76, s * 0.6);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(236, 232, 222));
    p.drawRoundedRect(r, s * 0.08, s * 0.08);
    p.setPen(QPen(QColor(170, 160, 140), 1));
    // Three stripes at the quarters of the cloth's height: for s = 26 the cloth starts at 5.2 and
    // is 15.6 high, so they lie at 9.1, 13 and 16.9.
    for (int i = 1; i <= 3; ++i)
        p.drawLine(QPointF(r.left() + 2, r.top() + r.height() * i / 4), QPointF(r.right() - 2, r.top() + r.height() * i / 4));
    return pm;
}

// Draws a bowl from a single curve closed by a straight rim, with a flat ellipse of water over the
// rim. All sizes are fractions of s: for s = 26 the rim is at 9.1, the bowl's lowest point at
// 20.8, and the water spans 7.8 to 11.44.
QPixmap WaterSourcePicture(int s) {
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bowl;
    bowl.moveTo(s * 0.1, s * 0.35);
    bowl.cubicTo(s * 0.12, s * 0.95, s * 0.88, s * 0.95, s * 0.9, s * 0.35);
    bowl.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 100), 1));
    p.setBrush(QColor(200, 200, 210));
    p.drawPath(bowl);
    p.setBrush(QColor(70, 140, 220));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(s * 0.16, s * 0.3, s * 0.68, s * 0.14));
    return pm;
}

// Presents a picture label to assistive tools as a button they can press, since a plain label
// would offer no action.
class TWetnessImageAccessible : public QAccessibleWidget {
public:
    explicit TWetnessImageAccessible(QWidget* W) : QAccessibleWidget(W, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override {
        // The tooltip serves as the description, so the spoken text follows whatever tooltip the
        // picture has; the other texts come from the base class.
        if (t == QAccessible::Description) return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Plays a whole press, down and then up, because the towel and the water source start their
    // work in one callback and end it in the other. OnMove is not called, so pressing the water
    // drop this way only resets its drag state. The cast relies on the factory making this object
    // for TWetnessImage labels only.
    void doAction(const QString& name) override {
        if (name != pressAction()) return;
        auto* w = static_cast<TWetnessImage*>(widget());
        if (w->OnDown) w->OnDown();
        if (w->OnUp) w->OnUp();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt asks a factory once for each class name up the object's inheritance chain, so the test for
// "QLabel" gives one answer per label at that level. Returning null lets Qt go on to other
// factories. The object names are matched letter for letter: a picture whose name is changed in
// one place only loses its button role.
QAccessibleInterface* WetnessAccessibleFactory(const QString& ClassName, QObject* Object) {
    auto* w = qobject_cast<QLabel*>(Object);
    if (!w || ClassName != "QLabel") return nullptr;
    const QString n = w->objectName();
    if (n == "Image32_Towel" || n == "Image32_WateSource" || n == "Image32_WaterDrop" || n == "Image32Inkstone" ||
        n == "Image32_TowelVE")
        return new TWetnessImageAccessible(w);
    return nullptr;
}

} // namespace

// ---- building ------------------------------------------------------------------------------------------

TFrColors::TFrColors() : TToolFrame("FrColors", "Paint Load") {
    // The static's initialiser runs once per process, so further panels do not install the factory
    // again; the comma operator merely supplies the value to store.
    static const bool installed = (QAccessible::installFactory(WetnessAccessibleFactory), true);
    (void)installed;
    BuildUI();
    FAlreadyRestoredColorSourceIndex = false;
}

// Cuts the ties to things that would otherwise call into or read a dead panel. The order matters:
// this body runs first, then the members are destroyed, and only then does the QWidget base delete
// the remaining child widgets.
TFrColors::~TFrColors() {
    // The pan-set frame views its manager, which goes with the members before the children do.
    delete FPanSetFrame;
    FPanSetFrame = nullptr;
    // The profile manager may still change its items while it goes away, and its callback must not
    // reach the frame deleted above.
    if (FPanSetProfiles) FPanSetProfiles->OnItemsChange = nullptr;
    // The model's callbacks capture this panel, so each token collected in Bind is given back
    // here. FModel is null if Bind never ran or was given no model, and must otherwise still be
    // alive at this point.
    if (FModel)
        for (int t : FTokens)
            FModel->Unsubscribe(t);
    // The brush's loading reads the gradient editors, which go with this panel.
    if (BrushHead && BrushHead->BrushLoading) BrushHead->BrushLoading->ReleaseGradients(&FGradient);
}

// Creates the widgets from top to bottom with neutral defaults; the stored values come later, in
// Bind. The pages have to exist before the pickers, which look up their parent page by its cs
// index.
void TFrColors::BuildUI() {
    auto* content = static_cast<QVBoxLayout*>(ScrollContent()->layout());
    FPanelLoading = new TExPanel(Tr("Paint Load"), ScrollContent());
    FPanelLoading->setObjectName("scExPanel_Loading");
    // Goes in before the layout's present last item: with three items it takes index 2. In an
    // empty layout the index is -1, which Qt treats as append.
    content->insertWidget(content->count() - 1, FPanelLoading);
    QVBoxLayout* l = FPanelLoading->ClientLayout();

    // The properties menu: "Color pickup blend".
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch(1);
    FMenuButton = new QToolButton(FPanelLoading->Client());
    FMenuButton->setObjectName("Button_Layer_menu");
    FMenuButton->setText(QString::fromUtf8("\u2261"));
    FMenuButton->setToolTip(Tr("Properties"));
    FMenuButton->setAccessibleName(Tr("Properties"));
    FMenuButton->setPopupMode(QToolButton::InstantPopup);
    FMenu = new QMenu(FMenuButton);
    FMenu->setObjectName("PM_Menu");
    FColorPickupBlend1 = FMenu->addAction(Tr("Color pickup blend"));
    FColorPickupBlend1->setObjectName("ColorPickupBlend1");
    FColorPickupBlend1->setCheckable(true);
    // Only the state until Bind replaces it with the stored setting.
    FColorPickupBlend1->setChecked(true);
    FMenuButton->setMenu(FMenu);
    top->addWidget(FMenuButton);
    l->addLayout(top);

    // The colour sources; only the hexagon page has its tab, the others keep their indices.
    FPages = new QTabWidget(FPanelLoading->Client());
    FPages->setObjectName("PageControl_Color_Source");
    FPages->setAccessibleName(Tr("Color source"));
    FPages->tabBar()->setExpanding(true);
    FPages->setDocumentMode(true);
    // The order of the rows fixes the page indices, and the cs constants used with widget() below
    // must agree with it. A row moved here would put a picker on the wrong page.
    const struct {
        const char* Name;
        const char* Caption;
        const char* Hint;
    } pages[] = {{"TabSheet_Color_Hex_Picker", N_("Color Picker"), N_("Color Picker")},
                 {"TabSheet_EyeDropper", N_("Eyedropper"), N_("Point in Main Window to Sample Color (Hotkey: Alt)")},
                 {"TabSheet_ColorWheel", N_("Color Wheel"), N_("Color Wheel")},
                 {"TabSheet_Pans", N_("Pans"), N_("Pans")},
                 {"TabSheet_Sliders", N_("Sliders"), N_("Sliders")}};
    for (const auto& pg : pages) {
        auto* w = new QWidget;
        w->setObjectName(pg.Name);
        w->setAccessibleName(Tr(pg.Caption));
        auto* pl = new QVBoxLayout(w);
        pl->setContentsMargins(0, 0, 0, 0);
        const int i = FPages->addTab(w, Tr(pg.Caption));
        FPages->setTabToolTip(i, Tr(pg.Hint));
        // Keeps the untranslated caption; the tab itself got the translated one.
        FSourceCaptions << QString::fromUtf8(pg.Caption);
    }
    FHexa = new THexaColorPicker(FPages->widget(csHex));
    FHexa->setObjectName("HexaColorPicker");
    FHexa->setAccessibleName(Tr("Color Picker"));
    FHexa->setToolTip(Tr("Pressure-sensitive loading"));
    FHexa->SetLevels(5);
    FHexa->SetIntensityIncrement(10);
    FHexa->SetIntensityRoundOff(10);
    FHexa->SetSliderMarker(THexaColorPicker::smRect);
    FHexa->SetSliderWidth(8);
    FHexa->setMinimumSize(93, 85);
    FHexa->setFixedHeight(206);
    static_cast<QVBoxLayout*>(FPages->widget(csHex)->layout())->addWidget(FHexa);
    FHexa->OnMouseDown = [this](THexaColorPicker*, QMouseEvent* E) { HexaMouseDown(E); };
    FHexa->OnMouseMove = [this](THexaColorPicker*, QMouseEvent* E) { HexaMouseMove(E); };
    FHexa->OnMouseUp = [this](THexaColorPicker*, QMouseEvent* E) { HexaMouseUp(E); };
    FHexa->OnChange = [this](THexaColorPicker*) {
        // A new colour releases the eraser (a pick means paint).
        if (FInitialized) ResetFromEraser();
    };
    FHexa->installEventFilter(this);

    // The colour-wheel page: the pen loads from the square, also without a press.
    FHSLRingPicker = new THSLRingPicker(FPages->widget(csWheel));
    FHSLRingPicker->setObjectName("HSLRingPicker");
    FHSLRingPicker->setAccessibleName(Tr("Color Wheel"));
    FHSLRingPicker->SetSLPickerHintFormat(Tr("Pressure-Sensitive Loading\rRGB (%r, %g, %b) Hex: %hex"));
    FHSLRingPicker->setFixedHeight(206);
    static_cast<QVBoxLayout*>(FPages->widget(csWheel)->layout())->addWidget(FHSLRingPicker);
    FHSLRingPicker->OnMouseDown = [this](QObject*, QMouseEvent* E) { HSLRingPickerMouseDown(E); };
    FHSLRingPicker->OnMouseMove = [this](QObject*, QMouseEvent* E) { HSLRingPickerMouseMove(E); };
    FHSLRingPicker->OnMouseUp = [this](QObject*, QMouseEvent* E) { HSLRingPickerMouseUp(E); };
    FHSLRingPicker->OnChange = [this](QObject*) {
        // Unlike the hexagon, this one also ignores changes while FUserAdjustingLoading is set, so
        // those do not release the eraser.
        if (FInitialized && !FUserAdjustingLoading) ResetFromEraser();
    };
    // The filter sits on the inner square because Qt delivers pointer events to the child under
    // the pointer, not to the ring picker around it.
    FHSLRingPicker->SLPicker()->installEventFilter(this);
    BuildSlidersPage();
    BuildPansPage();
    BuildEyeDropperPage();
    // The loop starts after the hexagon page, which stays visible, and of the others only the
    // sliders page is hidden. A hidden tab keeps its index, so the cs constants stay valid.
    for (int i = csEyeDropper; i < FPages->count(); ++i)
        FPages->setTabVisible(i, i == csWheel || i == csEyeDropper || i == csPans);
    FPages->installEventFilter(this);
    FPages->tabBar()->installEventFilter(this);
    ScrollBox()->viewport()->installEventFilter(this); // its width is the tabs' room
    FitSourceTabs();
    l->addWidget(FPages);

    // The last colour loaded, and the live pressure under it.
    FPreview = new TmbColorPreview(FPanelLoading->Client());
    FPreview->setObjectName("ColorPreview");
    FPreview->setAccessibleName(Tr("Loaded color"));
    FPreview->SetColor(clNone);
    FPreview->setFixedHeight(24);
    l->addWidget(FPreview);
    BuildLoadingBar(l);
    FPressureBar = new QProgressBar(FPanelLoading->Client());
    FPressureBar->setObjectName("PB_Pressure_Indicator");
    FPressureBar->setAccessibleName(Tr("Pressure"));
    FPressureBar->setRange(0, 100);
    FPressureBar->setValue(0);
    FPressureBar->setTextVisible(false);
    FPressureBar->setFixedHeight(3);
    l->addWidget(FPressureBar);

    // The wetness row.
    FWetnessRow = new QWidget(FPanelLoading->Client());
    FWetnessRow->setObjectName("Panel_Wetness");
    auto* wl = new QHBoxLayout(FWetnessRow);
    wl->setContentsMargins(0, 2, 0, 2);
    FTowel = new TWetnessImage("Image32_Towel", N_("Towel"), FWetnessRow);
    FTowel->setToolTip(Tr("Reduce Wetness (Q)"));
    FTowel->setPixmap(TowelPicture(26));
    FTowel->OnDown = [this] { TowelDown(); };
    FTowel->OnUp = [this] { TowelUp(); };
    FWaterSource = new TWetnessImage("Image32_WateSource", N_("Water source"), FWetnessRow);
    FWaterSource->setToolTip(Tr("Increase Wetness (W)"));
    FWaterSource->setPixmap(WaterSourcePicture(26));
    FWaterSource->OnDown = [this] { WaterSourceDown(); };
    FWaterSource->OnUp = [this] { WaterSourceUp(); };
    FWaterDrop = new TWetnessImage("Image32_WaterDrop", N_("Brush Moisture"), FWetnessRow);
    FWaterDrop->setToolTip(Tr("Brush Moisture"));
    // A press sets the drag's starting height in screen coordinates and drops any remainder of an
    // earlier drag.
    FWaterDrop->OnDown = [this] {
        FDragLastY = QCursor::pos().y();
        FDragAccum = 0;
    };
    // Each move passes on only the distance since the previous one, positive upwards: from y = 500
    // to y = 492 DragWetness gets 8. Storing y afterwards keeps the same distance from being
    // counted twice.
    FWaterDrop->OnMove = [this](QMouseEvent* E) {
        if (!(E->buttons() & Qt::LeftButton)) return;
        const int y = int(E->globalPosition().y());
        DragWetness(FDragLastY - y);
        FDragLastY = y;
    };
    FLabelWetness = new QLabel(FWetnessRow);
    FLabelWetness->setObjectName("Label_MasterWetness");
    FLabelWetness->setAccessibleName(Tr("Brush Moisture"));
    FLabelWetness->setToolTip(Tr("Brush Moisture"));
    FLabelWetness->setMinimumWidth(28);
    // This slider is hidden and never joins the row's layout. Bind still ties it to the master
    // wetness setting, while the user sees the drop and the label.
    FSliderWetness = new TFrameSlider(FWetnessRow);
    FSliderWetness->setObjectName("FrameSlider_Master_Wetness");
    FSliderWetness->SetCaption(Tr("Brush Moisture"));
    FSliderWetness->setToolTip(Tr("Brush Moisture (Hotkeys: w, W)"));
    FSliderWetness->hide();
    FPanelConsumption = new QWidget(FWetnessRow);
    FPanelConsumption->setObjectName("Panel_Consumption");
    FPanelConsumption->hide();
    wl->addWidget(FTowel);
    wl->addWidget(FWaterSource);
    wl->addStretch(1);
    wl->addWidget(FWaterDrop);
    wl->addWidget(FLabelWetness);
    l->addWidget(FWetnessRow);
    BuildWacomUI(l);
    // Both labels share the panel's event filter. The casts give the list a single element type,
    // which the braces need in order to compile.
    for (QWidget* w : {static_cast<QWidget*>(FWaterDrop), static_cast<QWidget*>(FLabelWetness)})
        w->installEventFilter(this);
    BuildAlphaUI();
}

QLabel* TFrColors::Towel() const {
    return FTowel;
}
QLabel* TFrColors::WaterSource() const {
    return FWaterSource;
}
QLabel* TFrColors::WaterDrop() const {
    return FWaterDrop;
}

// Ties the finished widgets to the settings and keeps the three pointers without owning them. The
// storages may be null, and they are stored even when there is no model; everything after that
// check needs one. Call it once per panel, as a second call would connect and subscribe everything
// again.
void TFrColors::Bind(TSettingsModel* Model, TIniFile* MainIni, TIniFile* CasualIni) {
    FModel = Model;
    FMainIni = MainIni;
    FCasualIni = CasualIni;
    if (!FModel) return;
    BindSetting(*FModel, TColorsCtl::FrameSlider_Master_Wetness, FSliderWetness);
    BindAlphaUI();
    BindEyeDropperPage();
    // The menu item is the row's view: a click writes the row, a restore checks the item.
    const TSettingId blend = TColorsCtl::ColorPickupBlend1;
    // Set before the signal is connected, so taking over the stored value does not write it back.
    FColorPickupBlend1->setChecked(FModel->Bool(blend));
    connect(FColorPickupBlend1, &QAction::toggled, this, [this, blend](bool on) {
        // Writing only on a difference keeps a toggle that already matches the row from setting it
        // again.
        if (FModel->Bool(blend) != on) FModel->SetBool(blend, on);
    });
    FTokens.push_back(FModel->OnViewChange(blend, [this, blend](TSettingId) {
        // The blocker silences all of the action's signals, so a restored value checks the item
        // without running the toggled handler above.
        const QSignalBlocker b(FColorPickupBlend1);
        FColorPickupBlend1->setChecked(FModel->Bool(blend));
    }));
    // The label and the drop follow the brush's water, however it changes.
    FTokens.push_back(FModel->OnViewChange(TColorsCtl::FrameSlider_Master_Wetness,
                                           [this](TSettingId) { UpdateWetnessLabel(); }));
    // Model to panel: a changed row rolls the group up or down. Nothing applies the row's value at
    // this point, so the group keeps its state until the first notification.
    FTokens.push_back(FModel->OnViewChange(TColorsCtl::scExPanel_Loading, [this](TSettingId) {
        FPanelLoading->SetRolledUp(FModel->Bool(TColorsCtl::scExPanel_Loading));
    }));
    // Panel to model: the user's rolling is stored as 1 or 0 through the silent setter, not
    // through SetBool as with the toggles.
    connect(FPanelLoading, &TExPanel::RolledUpChanged, this, [this](bool up) {
        FModel->SetValueSilently(TColorsCtl::scExPanel_Loading, up ? 1 : 0);
    });
    // The pans page's toggles and the simple layout's consume switch are their rows' views.
    auto bindToggle = [this](TSettingId id, QAbstractButton* b) {
        // Reads the row and touches the button at once, so the buttons must already have been made
        // by BuildUI in the constructor.
        b->setChecked(FModel->Bool(id));
        connect(b, &QAbstractButton::toggled, this, [this, id](bool on) {
            if (FModel->Bool(id) != on) FModel->SetBool(id, on);
        });
        // No signal blocker here, so other listeners of the button hear a restore too. The
        // comparison above ends the loop: when the row turns true, setChecked emits toggled(true),
        // the row already reads true, and nothing is written.
        FTokens.push_back(FModel->OnViewChange(id, [this, id, b](TSettingId) { b->setChecked(FModel->Bool(id)); }));
    };
    bindToggle(TColorsCtl::SpdBtn_EyeDropper_To_PanSet, FBtnEyeDropperToPanSet);
    bindToggle(TColorsCtl::SpdBut_Feed_And_Shift_Samples, FBtnShiftSamples);
    bindToggle(TColorsCtl::scGPToggleSwitch_BrushPen_ConsumingInk, static_cast<QAbstractButton*>(FConsumeSwitch));
}

} // namespace lw
