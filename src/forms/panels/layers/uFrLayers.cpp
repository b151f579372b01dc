/*
 * Builds the layers panel as five collapsible sections and keeps three parties in step: the stored
 * settings in FModel, the widgets, and the painting reached through the Host callbacks. User input
 * on a layer row or button goes through a handler here to Host, while stored settings come back
 * through subscriptions whose tokens sit in FTokens. The constructor builds the widgets, Init then
 * makes one row of controls per layer, and the show handlers create the thumbnail list and restore
 * the scroll position. A layer is known by its index in FUILayerCtrlList, which must stay in line
 * with the host's layers. Host callbacks are optional and are tested before each call, and FModel
 * may be null.
 */
#include "uFrLayers.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "uConsole.h"
#include "uExPanel.h"
#include "uFrameImageSlider.h"
#include "uFrameSlider.h"
#include "uFrameVisibilityIcon.h"
#include "uLayerRowsAccessible.h"
#include "uPanelValues.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingBinding.h"
#include "uThumbLayers.h"
#include "uTranslate.h"
#include "uUIRefImage.h"
#include "uWidgetGlyphs.h"

namespace lw {

using L = TLayersCtl;

namespace {

// Lines are dropped while there is no Console, so this may be called at any point of the panel's
// life.
void Debug(const std::string& Line) {
    if (Console) Console->Display(Line);
}

// Halves go away from zero, so a 29 pixel width at scale 1.5 gives 43.5 and becomes 44.
int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// The hint doubles as the accessible name because most of these buttons start with an icon or no
// text. The parent owns the button, but the caller still has to put it in a layout.
QToolButton* Button(QWidget* Parent, const char* Name, const QString& Hint) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setToolTip(Hint);
    b->setAccessibleName(Hint);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// Caption is the text to translate, while Name stays untranslated as the object name. The tick is
// set before the caller can connect anything, so the starting state runs no handler.
QAction* CheckItem(QMenu* Menu, const char* Name, const char* Caption, bool Checked) {
    QAction* a = Menu->addAction(Tr(Caption));
    a->setObjectName(Name);
    a->setCheckable(true);
    a->setChecked(Checked);
    return a;
}

} // namespace

// Both sides are widened to 64 bits before the multiplication, so a large painting times the scale
// can't overflow int. A 1920 x 1080 painting at scale 2 reads "3,840 x 2,160 pixels" in a US
// English locale.
QString UnderlayScaleHint(TDim2D PaintDim, int Scale, const QLocale& Locale) {
    const qlonglong w = qlonglong(PaintDim.Width) * Scale, h = qlonglong(PaintDim.Height) * Scale;
    return Tr("Scale Factor for Snap Down") + "\r\n" + Tr("Target Size: ") +
           QString("%1 x %2").arg(Locale.toString(w), Locale.toString(h)) + " " + Tr("pixels");
}

// Model may be null: the widgets are then built with their default states and nothing is stored or
// subscribed.
TFrLayers::TFrLayers(TSettingsModel* Model) : TToolFrame("FrLayers", "Layers"), FModel(Model) {
    Build();
}

// The subscriptions hold lambdas that capture this panel, so they go first. The thumbnail list was
// given a pointer to FUILayerCtrlList and is therefore freed before that list is cleared. The
// proxy's toggle callback also captures this panel and must not stay behind, as the proxy is not
// part of the panel.
TFrLayers::~TFrLayers() {
    if (FModel)
        for (int t : FTokens)
            FModel->Unsubscribe(t);
    ThumbLayersProxy.FreeOnDemand();
    ThumbLayersProxy.FOnActiveLayerToggle = nullptr;
    FUILayerCtrlList.Clear();
}

// The order matters: the sections and picture panels must exist before BindStoredLayout and
// UpdateTranslation use their pointers.
void TFrLayers::Build() {
    auto* content = static_cast<QVBoxLayout*>(ScrollContent()->layout());
    BuildBigRef();
    BuildLayers();
    BuildControls();
    BuildOverlay();
    BuildUnderlay();
    CreateRefImages();
    // Fixed positions 0 to 4 put the sections ahead of whatever the scroll content's layout
    // already holds. UpdateHeight relies on the underlay section being the lowest of them.
    content->insertWidget(0, scExPanel_BigRef);
    content->insertWidget(1, scExPanel_Layers);
    content->insertWidget(2, scExPanel_Layers_Controls);
    content->insertWidget(3, scExPanel_Overlay);
    content->insertWidget(4, scExPanel_Underlay);
    // These are the defaults without a model. With one, BindStoredLayout runs afterwards and
    // replaces them by the stored states.
    scExPanel_BigRef->SetRolledUp(true);
    scExPanel_Layers_Controls->SetRolledUp(true);
    scExPanel_Overlay->SetRolledUp(true);
    scExPanel_Underlay->SetRolledUp(true);
    if (FModel) BindStoredLayout();
    // The viewport is watched because its height, not this frame's, decides how much room the
    // layer list can take; see eventFilter.
    ScrollBox()->viewport()->installEventFilter(this);
    // The height is fitted one event loop turn later, when the rolled section's new size has
    // reached the layout. The connection comes after the stored states are applied, so restoring
    // them queues no extra fits.
    for (TExPanel* p : {scExPanel_BigRef, scExPanel_Layers, scExPanel_Layers_Controls, scExPanel_Overlay,
                        scExPanel_Underlay})
        connect(p, &TExPanel::RolledUpChanged, this,
                [this] { QTimer::singleShot(0, this, [this] { UpdateHeight(); }); });
    UpdateTranslation();
}

// Lays out three columns with stretch 1:2:1: the per-layer sliders, the host of the thumbnail list
// and the buttons. The first two start empty, filled by AddLayer and by
// ThumbLayersProxy.CreateOnDemand. SetNewUIMode addresses the columns by this order.
void TFrLayers::BuildLayers() {
    scExPanel_Layers = new TExPanel(Tr("Layers"));
    scExPanel_Layers->setObjectName("scExPanel_Layers");
    GridPanel_Layers = new QWidget;
    GridPanel_Layers->setObjectName("GridPanel_Layers");
    auto* grid = new QHBoxLayout(GridPanel_Layers);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    GridPanel_LayerUI_Left = new QWidget;
    GridPanel_LayerUI_Left->setObjectName("GridPanel_LayerUI_Left");
    FLeftLayout = new QVBoxLayout(GridPanel_LayerUI_Left);
    FLeftLayout->setContentsMargins(0, 0, 0, 0);
    FLeftLayout->setSpacing(0);
    Panel_ThumbLayers = new QWidget;
    Panel_ThumbLayers->setObjectName("Panel_ThumbLayers");
    auto* host = new QVBoxLayout(Panel_ThumbLayers);
    host->setContentsMargins(0, 0, 0, 0);
    Panel_Buttons = new QWidget;
    Panel_Buttons->setObjectName("Panel_Buttons");
    auto* right = new QVBoxLayout(Panel_Buttons);
    right->setContentsMargins(0, 0, 0, 0);
    Button_Clear_ActiveLayer = Button(Panel_Buttons, "Button_Clear_ActiveLayer", Tr("Clear active layer"));
    // The button face acts at once and the arrow opens the menu. PM_Clear stays empty until
    // AttachActions fills it.
    Button_Clear_ActiveLayer->setPopupMode(QToolButton::MenuButtonPopup);
    PM_Clear = new QMenu(this);
    PM_Clear->setObjectName("PM_Clear");
    Button_Clear_ActiveLayer->setMenu(PM_Clear);
    Button_Layer_Swap = Button(Panel_Buttons, "Button_Layer_Swap", Tr("Swap Layers"));
    Button_Layer_Swap->setIcon(QIcon(QPixmap::fromImage(DrawGlyph(TGlyphRole::grDown, {16, 16}, Qt::black))));
    Button_Layer_Swap2 = Button(Panel_Buttons, "Button_Layer_Swap2", Tr("Swap Layers"));
    Button_Layer_Swap2->setIcon(
        QIcon(QPixmap::fromImage(DrawGlyph(TGlyphRole::grDown, {16, 16}, Qt::black))));
    Button_Layer_Merge = Button(Panel_Buttons, "Button_Layer_Merge", Tr("Layer Merge"));
    Button_Layer_Merge->setText(Tr("Layer Merge"));
    Button_Layer_Merge->setPopupMode(QToolButton::MenuButtonPopup);
    PMMerge = new QMenu(this);
    PMMerge->setObjectName("PMMerge");
    SettlePaintOnMerge = CheckItem(PMMerge, "SettlePaintOnMerge", "Settle paint on merge", true);
    ShowHintForAction_LayerMerge = CheckItem(PMMerge, "ShowHintForAction_LayerMerge", "Show hint", true);
    Button_Layer_Merge->setMenu(PMMerge);
    for (QToolButton* b :
         {Button_Clear_ActiveLayer, Button_Layer_Swap, Button_Layer_Swap2, Button_Layer_Merge})
        right->addWidget(b);
    right->addStretch(1);
    grid->addWidget(GridPanel_LayerUI_Left, 1);
    grid->addWidget(Panel_ThumbLayers, 2);
    grid->addWidget(Panel_Buttons, 1);
    scExPanel_Layers->ClientLayout()->addWidget(GridPanel_Layers);

    // The two swap buttons exchange neighbouring layers, 0 with 1 and 1 with 2. The second is
    // shown only while there are more than two layers.
    connect(Button_Layer_Swap, &QToolButton::clicked, this, [this] {
        if (Host.UserLayerSwap) Host.UserLayerSwap(0, 1);
    });
    connect(Button_Layer_Swap2, &QToolButton::clicked, this, [this] {
        if (Host.UserLayerSwap) Host.UserLayerSwap(1, 2);
    });
    connect(Button_Layer_Merge, &QToolButton::clicked, this, [this] { LayerMerge(); });
    // The signal is triggered, not toggled, so only a user's choice arrives here and the
    // setChecked inside SetDontWarnLayerMerge can't call back. The value is inverted because the
    // item says "show" while the stored row says "don't ask".
    connect(ShowHintForAction_LayerMerge, &QAction::triggered, this,
            [this](bool checked) { SetDontWarnLayerMerge(!checked); });
    if (FModel) BindMenuRow(SettlePaintOnMerge, L::SettlePaintOnMerge);
}

void TFrLayers::BuildControls() {
    scExPanel_Layers_Controls = new TExPanel(Tr("Controls"));
    scExPanel_Layers_Controls->setObjectName("scExPanel_Layers_Controls");
    // Makes a slider with no parent, which the later addWidget supplies. Without a model the
    // slider is still made but bound to no setting.
    auto slider = [this](const char* Name, const char* Hint, TSettingId Id) {
        auto* s = new TFrameImageSlider;
        s->setObjectName(Name);
        s->SetHint(Tr(Hint));
        s->setAccessibleName(Tr(Hint));
        if (FModel) BindSetting(*FModel, Id, s);
        return s;
    };
    GroupInteraction = new QGroupBox(Tr("Interaction"));
    GroupInteraction->setObjectName("GroupInteraction");
    auto* gi = new QVBoxLayout(GroupInteraction);
    FrameImageSlider_Stain_fr_Bottom = slider("FrameImageSlider_Stain_fr_Bottom", "Stain from settled paint",
                                              L::FrameImageSlider_Stain_fr_Bottom);
    gi->addWidget(FrameImageSlider_Stain_fr_Bottom);
    GroupBlend = new QGroupBox(Tr("Blend"));
    GroupBlend->setObjectName("GroupBlend");
    auto* gb = new QVBoxLayout(GroupBlend);
    FrameImageSlider_Layer_Overall_Blend = slider("FrameImageSlider_Layer_Overall_Blend", "Overall Blend",
                                                  L::FrameImageSlider_Layer_Overall_Blend);
    FrameImageSlider_Layer_Overall_Blend->SetHintBitmap0(Tr("Cover"));
    FrameImageSlider_Layer_Overall_Blend->SetHintBitmap1(Tr("Darken"));
    FrameImageSlider_Layer_Pale_Transparency = slider("FrameImageSlider_Layer_Pale_Transparency", "Gouache",
                                                      L::FrameImageSlider_Layer_Pale_Transparency);
    FrameImageSlider_Pale_Color_Fade_Thres =
        slider("FrameImageSlider_Pale_Color_Fade_Thres", "Gouache Transparency",
               L::FrameImageSlider_Pale_Color_Fade_Thres);
    for (TFrameImageSlider* s :
         {FrameImageSlider_Layer_Overall_Blend, FrameImageSlider_Layer_Pale_Transparency,
          FrameImageSlider_Pale_Color_Fade_Thres})
        gb->addWidget(s);
    LGP_LayerVisibility = new QGroupBox(Tr("Visibility:"));
    LGP_LayerVisibility->setObjectName("LGP_LayerVisibility");
    auto* gv = new QVBoxLayout(LGP_LayerVisibility);
    Switch_Layer_VisibleActivePaint = new QCheckBox(Tr("Active paint"));
    Switch_Layer_VisibleActivePaint->setObjectName("Switch_Layer_VisibleActivePaint");
    Switch_Layer_VisibleActivePaint->setToolTip(Tr("Press Shift to temporarily toggle"));
    Switch_Layer_VisibleSettledPaint = new QCheckBox(Tr("Settled paint"));
    Switch_Layer_VisibleSettledPaint->setObjectName("Switch_Layer_VisibleSettledPaint");
    gv->addWidget(Switch_Layer_VisibleActivePaint);
    gv->addWidget(Switch_Layer_VisibleSettledPaint);
    // The switches are tied to the model first, and a second subscription then refreshes the layer
    // pictures, whether the change came from a click or from SetActivePaintVisible.
    if (FModel) {
        BindSetting(*FModel, L::Switch_Layer_VisibleActivePaint, Switch_Layer_VisibleActivePaint);
        BindSetting(*FModel, L::Switch_Layer_VisibleSettledPaint, Switch_Layer_VisibleSettledPaint);
        // The list's pictures follow what the switches show.
        for (TSettingId id : {TSettingId(L::Switch_Layer_VisibleActivePaint),
                              TSettingId(L::Switch_Layer_VisibleSettledPaint)})
            FTokens.push_back(FModel->OnChange(id, [](TSettingId) {
                // The list is made on demand, so it can still be missing when a switch changes.
                if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->RefreshVDTThumbs();
            }));
    }
    for (QGroupBox* g : {GroupInteraction, GroupBlend, LGP_LayerVisibility})
        scExPanel_Layers_Controls->ClientLayout()->addWidget(g);
}

// Builds the snap-down row, the base colour row and an empty Panel_Underlay_UI, then connects
// them. The model part comes last because it needs the slider, the eye, the swatch and the menu
// items.
void TFrLayers::BuildUnderlay() {
    scExPanel_Underlay = new TExPanel(Tr("Background (Underlay)"));
    scExPanel_Underlay->setObjectName("scExPanel_Underlay");
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    Button_Rasterize_To_Underlay = Button(row, "Button_Rasterize_To_Underlay", Tr("Snap Down"));
    Button_Rasterize_To_Underlay->setPopupMode(QToolButton::MenuButtonPopup);
    Button_Rasterize_To_Underlay->setText(Tr("Snap Down"));
    PM_SnapDown = new QMenu(this);
    PM_SnapDown->setObjectName("PM_SnapDown");
    ShiftbyOne1 = CheckItem(PM_SnapDown, "ShiftbyOne1", "Shift One Layer", true);
    AllLayers1 = CheckItem(PM_SnapDown, "AllLayers1", "Snap All Layers", false);
    ShelveAlllayersasFile1 =
        CheckItem(PM_SnapDown, "ShelveAlllayersasFile1", "Shelve All layers as File", false);
    // Hidden until SetBetaFeature gets a level above 1. Its stored row is bound all the same.
    ShelveAlllayersasFile1->setVisible(false);
    // A QActionGroup is exclusive by default, so ticking one mode unticks the others. Each of
    // those changes emits toggled, and BindMenuRow stores them all, not just the clicked item.
    auto* group = new QActionGroup(this);
    for (QAction* a : {ShiftbyOne1, AllLayers1, ShelveAlllayersasFile1})
        group->addAction(a);
    Button_Rasterize_To_Underlay->setMenu(PM_SnapDown);
    FrameSlider_Underlay_Scale = new TFrameSlider;
    FrameSlider_Underlay_Scale->setObjectName("FrameSlider_Underlay_Scale");
    FrameSlider_Underlay_Scale->setAccessibleName(Tr("Scale Factor for Snap Down"));
    FrameSlider_Underlay_Scale->SetUnitText("x");
    FrameSlider_Underlay_Scale->SetShowCaption(false);
    // No decimals are shown, which matches UpdateUnderlayScaleHint rounding the factor to a whole
    // number.
    FrameSlider_Underlay_Scale->SetPrecision(0);
    h->addWidget(Button_Rasterize_To_Underlay, 1);
    h->addWidget(FrameSlider_Underlay_Scale, 2);
    scExPanel_Underlay->ClientLayout()->addWidget(row);

    auto* base = new QWidget;
    base->setObjectName("GridPanel_BaseColor");
    auto* bh = new QHBoxLayout(base);
    bh->setContentsMargins(0, 0, 0, 0);
    FrameVisibilityIcon_BaseColor = new TFrameVisibilityIcon;
    FrameVisibilityIcon_BaseColor->setObjectName("FrameVisibilityIcon_BaseColor");
    FrameVisibilityIcon_BaseColor->setToolTip(Tr("Visibility"));
    FrameVisibilityIcon_BaseColor->setAccessibleName(Tr("Visibility"));
    // The toggle inside the frame gets a fuller name, as "Visibility" alone wouldn't tell a screen
    // reader user what is being shown or hidden.
    FrameVisibilityIcon_BaseColor->BtnToggle()->setAccessibleName(Tr("Base Color") + " " + Tr("Visibility"));
    FrColorButton_PaperBaseColor = new TSwatchButton;
    FrColorButton_PaperBaseColor->setObjectName("FrColorButton_PaperBaseColor");
    FrColorButton_PaperBaseColor->SetHint(Tr("Base Color"));
    FrColorButton_PaperBaseColor->SetSelectedColorSilently(clWhite);
    FrColorButton_PaperBaseColor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Btn_More_Commands = Button(base, "Btn_More_Commands", Tr("Options"));
    Btn_More_Commands->setIcon(
        QIcon(QPixmap::fromImage(DrawGlyph(TGlyphRole::grOptions, {16, 16}, Qt::black))));
    Btn_More_Commands->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PM_BaseColor = new QMenu(this);
    PM_BaseColor->setObjectName("PM_BaseColor");
    BaseColorClear = PM_BaseColor->addAction(Tr("Clear"));
    BaseColorClear->setObjectName("BaseColorClear");
    MenuItemBaseColorRevert = PM_BaseColor->addAction(Tr("Revert"));
    MenuItemBaseColorRevert->setObjectName("MenuItemBaseColorRevert");
    // There is nothing to go back to yet; UpdateRevertSwatch shows the item once a colour has been
    // kept.
    MenuItemBaseColorRevert->setVisible(false);
    bh->addWidget(FrameVisibilityIcon_BaseColor);
    bh->addWidget(FrColorButton_PaperBaseColor, 1);
    bh->addWidget(Btn_More_Commands);
    scExPanel_Underlay->ClientLayout()->addWidget(base);
    Panel_Underlay_UI = new QWidget;
    Panel_Underlay_UI->setObjectName("Panel_Underlay_UI");
    auto* ul = new QVBoxLayout(Panel_Underlay_UI);
    ul->setContentsMargins(0, 0, 0, 0);
    scExPanel_Underlay->ClientLayout()->addWidget(Panel_Underlay_UI);

    connect(Btn_More_Commands, &QToolButton::clicked, this, [this] { PM_BaseColor->popup(QCursor::pos()); });
    connect(BaseColorClear, &QAction::triggered, this, [this] { BaseColorClearClick(); });
    connect(MenuItemBaseColorRevert, &QAction::triggered, this, [this] { BaseColorRevertClick(); });
    // The colour is kept before the picker opens, because picking already changes the base colour
    // while the popup is up. Both the live and the final callback go to BaseColorPicked, which
    // skips the write when the colour is already in force.
    FrColorButton_PaperBaseColor->OnBeforePopup = [this] { KeepBaseColor(); };
    FrColorButton_PaperBaseColor->OnColorPicking = [this](TColor c, int) { BaseColorPicked(c); };
    FrColorButton_PaperBaseColor->OnColorChangeDone = [this](TColor c, int) { BaseColorPicked(c); };
    // Choosing a colour also turns its eye on, so the choice becomes visible. Otherwise the swatch
    // shows the colour kept before the popup.
    FrColorButton_PaperBaseColor->OnClosePopup = [this](bool selected) {
        if (selected)
            FrameVisibilityIcon_BaseColor->SetEyeVisible(true);
        else
            FrColorButton_PaperBaseColor->SetSelectedColorSilently(FSaveBaseColor);
    };
    if (FModel) {
        BindSetting(*FModel, L::FrameSlider_Underlay_Scale, FrameSlider_Underlay_Scale);
        BindSetting(*FModel, L::FrameVisibilityIcon_BaseColor, FrameVisibilityIcon_BaseColor);
        BindMenuRow(ShiftbyOne1, L::ShiftbyOne1);
        BindMenuRow(AllLayers1, L::AllLayers1);
        BindMenuRow(ShelveAlllayersasFile1, L::ShelveAlllayersasFile1);
        FTokens.push_back(FModel->OnChange(L::FrameSlider_Underlay_Scale,
                                           [this](TSettingId) { UpdateUnderlayScaleHint(); }));
        // The host is told only when its state differs from the stored one, so a change that began
        // with the host ends here. When it does differ, the caches and thumbnails are redrawn
        // after the switch.
        FTokens.push_back(FModel->OnChange(L::FrameVisibilityIcon_BaseColor, [this](TSettingId) {
            const bool on = FModel->Bool(L::FrameVisibilityIcon_BaseColor);
            if (Host.BaseColorEnabled && Host.SetBaseColorEnabled && Host.BaseColorEnabled() != on) {
                Host.SetBaseColorEnabled(on);
                RefreshBaseColor();
            }
        }));
        // The stored colour is the button's own; the painting's comes with the artwork.
        FrColorButton_PaperBaseColor->SetSelectedColorSilently(
            TColor(FModel->Color(L::FrColorButton_PaperBaseColor)));
        FTokens.push_back(FModel->OnViewChange(L::FrColorButton_PaperBaseColor, [this](TSettingId) {
            FrColorButton_PaperBaseColor->SetSelectedColorSilently(
                TColor(FModel->Color(L::FrColorButton_PaperBaseColor)));
        }));
    }
}

// Needs a model and the finished sections. Each binding applies the stored value first and
// connects afterwards, so restoring writes nothing back.
void TFrLayers::BindStoredLayout() {
    const std::pair<TExPanel*, TSettingId> sections[] = {
        {scExPanel_Layers, L::scExPanel_Layers},
        {scExPanel_Layers_Controls, L::scExPanel_Layers_Controls},
        {scExPanel_Underlay, L::scExPanel_Underlay},
        {scExPanel_BigRef, L::scExPanel_BigRef},
        {scExPanel_RefImage_PosScale, L::scExPanel_RefImage_PosScale},
        {scExPanel_Overlay, L::scExPanel_Overlay}};
    for (const auto& [panel, row] : sections) {
        // Plain copies of the pair's parts, since lambdas can't capture structured bindings before
        // C++20. They are captured by value because the array ends with this method.
        TExPanel* g = panel;
        const TSettingId id = row;
        g->SetRolledUp(FModel->Bool(id));
        // The comparisons here and in the subscription below stop the echo: a roll writes the row,
        // the row's notice finds the panel already right, and the chain ends.
        connect(g, &TExPanel::RolledUpChanged, this, [this, id](bool up) {
            if (FModel->Bool(id) != up) FModel->SetBool(id, up);
        });
        FTokens.push_back(FModel->OnViewChange(id, [this, g, id](TSettingId) {
            if (g->RolledUp() != FModel->Bool(id)) g->SetRolledUp(FModel->Bool(id));
        }));
    }
    // The scroll position is kept while the page shows (a hidden page's range means nothing).
    connect(ScrollBox()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // Until the first layout is done the bar's range is still growing, and Qt limits the value
        // to that range. Without the FAfterShowDone test such a passing value, for example 0,
        // would replace the stored position.
        if (isVisible() && FAfterShowDone) FModel->SetValueSilently(L::ScrollPos, v);
    });
    FTokens.push_back(FModel->OnViewChange(L::ScrollPos, [this](TSettingId) { RestoreScrollPos(); }));
    // A choice in the snap-down menu is the stored mode.
    const std::pair<QAction*, TSnapDownMode> modes[] = {
        {ShiftbyOne1, sdOneLayer}, {AllLayers1, sdAllLayers}, {ShelveAlllayersasFile1, sdAllLayersAsFile}};
    // Reacting to triggered means a user's click sets the mode, while ticks restored by
    // BindMenuRow don't. Clicking the item already in force writes nothing, because the index is
    // compared first.
    for (const auto& [item, mode] : modes) {
        const int m = mode;
        connect(item, &QAction::triggered, this, [this, m](bool on) {
            if (on && FModel->Index(L::SnapDownMode) != m) FModel->SetIndex(L::SnapDownMode, m);
        });
    }
}

// The scroll bar limits the value to its current range: a stored 300 with a range of 0 to 120
// gives 120. Callers therefore wait until the layout has its final height.
void TFrLayers::RestoreScrollPos() {
    if (FModel) ScrollBox()->verticalScrollBar()->setValue(FModel->Int(L::ScrollPos));
}

// smLite hides the layers and underlay sections; the other sections keep their state.
// SetSystemMode must have stored the new mode before this runs.
void TFrLayers::RefreshPaperUsagePanels() {
    const bool shown = FSystemMode != smLite;
    scExPanel_Layers->setVisible(shown);
    scExPanel_Underlay->setVisible(shown);
    GridPanel_Layers->updateGeometry();
    RefreshUI();
}

// Ties a checkable menu item to a stored flag in both directions; needs a model. It listens to
// toggled rather than triggered, so changes made by code or by an action group are stored too.
// Both sides compare before they write, which keeps the two notices from chasing each other.
void TFrLayers::BindMenuRow(QAction* A, TSettingId Id) {
    A->setChecked(FModel->Bool(Id));
    connect(A, &QAction::toggled, this, [this, Id](bool on) {
        if (FModel->Bool(Id) != on) FModel->SetBool(Id, on);
    });
    FTokens.push_back(FModel->OnViewChange(Id, [this, A, Id](TSettingId) {
        if (A->isChecked() != FModel->Bool(Id)) A->setChecked(FModel->Bool(Id));
    }));
}

// Hooks the shared actions, each of which may be null, into the panel's buttons and menus.
// PM_Clear is emptied first, so its entries aren't doubled on a repeated call.
void TFrLayers::AttachActions() {
    PM_Clear->clear();
    if (Action_Clear_Artwork) PM_Clear->addAction(Action_Clear_Artwork);
    if (Action_Clear_Active_Layer) {
        PM_Clear->addAction(Action_Clear_Active_Layer);
        // The default action supplies the button's text, icon, tooltip and click. The menu is set
        // again afterwards so that the arrow keeps opening PM_Clear.
        Button_Clear_ActiveLayer->setDefaultAction(Action_Clear_Active_Layer);
        Button_Clear_ActiveLayer->setMenu(PM_Clear);
    }
    QMenu* part = PM_Clear->addMenu(Tr("Clear part of active layer"));
    for (QAction* a : {Action_ClearActiveLayerWetPaintOnly, Action_ClearActiveLayerSettledPaintOnly})
        if (a) part->addAction(a);
    if (Action_SnapDown) {
        // The default action replaces the caption with its own text, so the caption has to be set
        // after it. The button ends up text only, reading "Snap Down".
        Button_Rasterize_To_Underlay->setDefaultAction(Action_SnapDown);
        Button_Rasterize_To_Underlay->setMenu(PM_SnapDown);
        Button_Rasterize_To_Underlay->setText(QString()); // the split button shows its icon only
        Button_Rasterize_To_Underlay->setToolButtonStyle(Qt::ToolButtonTextOnly);
        Button_Rasterize_To_Underlay->setText(Tr("Snap Down"));
    }
}

// ---- layers ----------------------------------------------------------------------------------------------

bool TFrLayers::Init(int LayerCount, float Scale) {
    Count("Init");
    // The rows are built once; a later call returns true and ignores its arguments. Layer count
    // changes after that go through OnAddNewLayer and OnDeleteLayer.
    if (FInitialized) return true;
    // Set before the list can be created further down, so a toggle finds its handler from the
    // start.
    ThumbLayersProxy.FOnActiveLayerToggle = [this](bool on, int id) { OnActiveLayerToggle(on, id); };
    ClearLayers();
    // Too few layers is only reported. The loop below still makes as many rows as were asked for.
    if (LayerCount < 2)
        Debug("TFrLayers.Init: " + std::to_string(LayerCount) + " layers; the list needs two");
    FLayerCount = LayerCount;
    for (int i = 0; i < LayerCount; ++i)
        AddLayer();
    // Comes after the rows and FLayerCount are in place, since both the row sizes and the grid
    // height are worked out from them.
    SetDPIScale(Scale);
    Button_Layer_Swap2->setVisible(LayerCount > 2);
    MenuItemBaseColorRevert->setVisible(false);
    if (FModel) {
        FModel->SetEnabled(L::FrameImageSlider_Layer_Overall_Blend, true);
        UpdateUnderlayScaleHint();
    }
    UpdateHeight();
    FInitialized = true;
    // The main window wants the rows from its start (and the active layer chosen by them).
    InstallLayerRowsAccessible();
    // Normally MyOnShow makes the thumbnail list; with StartInNewUI set it is requested here,
    // before the panel is first shown. The rows must exist by then, as the list gets a pointer to
    // them.
    if (ThumbLayersProxy.StartInNewUI) ThumbLayersProxy.CreateOnDemand(Panel_ThumbLayers, &FUILayerCtrlList);
    return true;
}

// Clears the rows and the thumbnail list together, so neither is left with layers the other lacks.
// FLayerCount is left to the caller.
void TFrLayers::ClearLayers() {
    FUILayerCtrlList.Clear();
    if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->Clear();
}

// Appends a row whose layer ID is its index, so the existing IDs stay valid. The callbacks pass
// that ID back, and the handlers check it with ValidLayer before touching a row.
void TFrLayers::AddLayer() {
    TUILayerCtrl2& c = FUILayerCtrlList.Add();
    const int n = FUILayerCtrlList.Count() - 1;
    c.SetLayerID(n);
    c.Thumb.LayerThumbVisible = true;
    c.VCL->OnAlphaSliderChange = [this](float v, int id) { OnLayerAlphaSliderChange(v, id); };
    c.VCL->OnColorButtonChange = [this](TColor col, int id) { OnColorButtonChange(col, id); };
    c.VCL->setParent(GridPanel_LayerUI_Left);
    // At scale 1 a row is 29 x 90 pixels, at scale 1.5 it is 44 x 135. SetDPIScale uses the same
    // base sizes, so the two must be changed together.
    c.VCL->setFixedSize(Round(29 * DPIScale()), Round(90 * DPIScale()));
    FLeftLayout->addWidget(c.VCL.get(), 1, Qt::AlignHCenter);
    // The colour button starts off; SetSystemMode turns it on for the existing rows in smLitePlus.
    c.VCL->SetUseColorButton(false);
    c.VCL->show();
}

// A bad index is ignored, including the -1 that OnDeleteLayer passes when the list is empty.
void TFrLayers::DeleteLayer(int Index) {
    if (!FUILayerCtrlList.Valid(Index)) return;
    FUILayerCtrlList.Delete(Index);
}

// Brings the panel in line after the host has gained a layer. The count is updated first because
// the swap button, the thumbnail list and the grid height all depend on it, and SetDPIScale at the
// end refits the height.
void TFrLayers::OnAddNewLayer() {
    AddLayer();
    FLayerCount = FUILayerCtrlList.Count();
    Button_Layer_Swap2->setVisible(FLayerCount > 2);
    if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->UIMatchLayerCount(FLayerCount);
    SetDPIScale(DPIScale());
}

// The last row goes, whichever layer was removed, so the remaining IDs still run from 0 without
// gaps. The other steps mirror OnAddNewLayer.
void TFrLayers::OnDeleteLayer() {
    DeleteLayer(FUILayerCtrlList.Count() - 1);
    FLayerCount = FUILayerCtrlList.Count();
    Button_Layer_Swap2->setVisible(FLayerCount > 2);
    if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->UIMatchLayerCount(FLayerCount);
    SetDPIScale(DPIScale());
}

// The ID must fit both the host's layers and the rows here, since the two can differ while a layer
// is being added or removed. With three host layers and two rows, ID 2 is refused. What names the
// caller in the log line.
bool TFrLayers::ValidLayer(int LayerID, const char* What) const {
    const int layers = Host.LayerCount ? Host.LayerCount() : FUILayerCtrlList.Count();
    if (LayerID >= 0 && LayerID < layers && LayerID < FUILayerCtrlList.Count()) return true;
    Debug(std::string(What) + ": layer " + std::to_string(LayerID) + " is outside the layer list (ignored)");
    return false;
}

// Exchanges the values shown in two rows, not the rows themselves, so index and layer ID stay
// equal.
void TFrLayers::SwapLayerUI(int Index0, int Index1, bool DoSwapLayerColor) {
    if (!ValidLayer(Index0, "SwapLayerUI") || !ValidLayer(Index1, "SwapLayerUI")) return;
    if (Host.PushPauseGPU) Host.PushPauseGPU();
    // The pause must be lifted on each way out. An exception during the swap pops it and is then
    // passed on, so pushes and pops stay balanced.
    try {
        if (DoSwapLayerColor) FUILayerCtrlList.SwapLayerColor(Index0, Index1);
        FUILayerCtrlList.SwapAlpha(Index0, Index1);
        // The opacities have changed places, so each thumbnail is shown or hidden by the value its
        // row has now.
        for (int i : {Index0, Index1})
            ThumbLayersProxy.SetLayerThumbVisible(i, FUILayerCtrlList[i].VCL->Alpha() > 0);
    } catch (...) {
        if (Host.PopPauseGPU) Host.PopPauseGPU();
        throw;
    }
    if (Host.PopPauseGPU) Host.PopPauseGPU();
    if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->VDTSwapLayer(Index0, Index1);
}

// The host gets the new opacity before any cache is redrawn, as the redraw should use it. An
// opacity of 0 also marks the thumbnail as hidden.
void TFrLayers::OnLayerAlphaSliderChange(float NewValue, int LayerID) {
    if (!ValidLayer(LayerID, "OnLayerAlphaSliderChange")) return;
    if (Host.SetLayerAlpha) Host.SetLayerAlpha(LayerID, NewValue);
    ThumbLayersProxy.SetLayerThumbVisible(LayerID, NewValue > 0);
    // Only 0 can get here, as ValidLayer has refused negative IDs. The top layer needs just the
    // screen layer updated, while a change below it asks for all caches.
    if (LayerID <= 0) {
        if (Host.UpdateScreenLayer) Host.UpdateScreenLayer();
    } else if (Host.UpdateAllCache) {
        Host.UpdateAllCache();
    }
}

void TFrLayers::OnActiveLayerToggle(bool Enabled, int LayerID) {
    if (!ValidLayer(LayerID, "OnActiveLayerToggle")) return;
    FUILayerCtrlList[LayerID].VCL->SetAlpha(Enabled ? 1.0f : 0.0f);
    if (Host.SetLayerVisible) Host.SetLayerVisible(LayerID, Enabled);
    // For the top layer the full cache update is skipped unless the host reports its
    // select-active-layer mode; for the other layers it is requested in either case.
    if ((Host.SelectActiveLayerMode && Host.SelectActiveLayerMode()) || LayerID > 0)
        if (Host.UpdateAllCache) Host.UpdateAllCache();
    if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->VDT()->viewport()->update();
}

void TFrLayers::OnColorButtonChange(TColor NewColor, int LayerID) {
    if (LayerID == 0) return; // the top layer's colour is not used
    if (!ValidLayer(LayerID, "OnColorButtonChange")) return;
    // The host's mono colours start at the second layer, so layer 1 uses entry 0 and layer 2 entry
    // 1.
    if (Host.SetMonoColor) Host.SetMonoColor(LayerID - 1, NewColor);
}

// Names count from 1 while indexes count from 0, so layer 0 becomes "Layer 1". They are set after
// the reset, which could otherwise undo them.
void TFrLayers::InitLayerProperties() {
    if (Host.ResetLayerProperties) Host.ResetLayerProperties();
    const int n = Host.LayerCount ? Host.LayerCount() : 0;
    for (int i = 0; i < n; ++i)
        if (Host.SetLayerName) Host.SetLayerName(i, "Layer " + std::to_string(i + 1));
}

// Reaches the count by repeating the host's own add or delete step. Going from 2 to 4 adds twice,
// and the delete loop then finds nothing to do. A count below 1 is ignored.
void TFrLayers::SetLayerCount(int Count) {
    if (!Host.LayerCount || Count < 1) return;
    // Screen caching is off while the layers come and go and is switched on again after both
    // loops, including when a step was refused.
    if (Host.EnableScreenCaching) Host.EnableScreenCaching(false);
    // Each step must change the count; a refused one ends the loop.
    for (int n = Host.LayerCount(); n < Count && Host.UserAddLayer; n = Host.LayerCount()) {
        Host.UserAddLayer();
        if (Host.LayerCount() == n) break;
    }
    for (int n = Host.LayerCount(); n > Count && Host.UserDeleteLayer; n = Host.LayerCount()) {
        Host.UserDeleteLayer();
        if (Host.LayerCount() == n) break;
    }
    if (Host.EnableScreenCaching) Host.EnableScreenCaching(true);
    // Taken from the host rather than from Count, because a refused step can leave a different
    // number of layers.
    FLayerCount = Host.LayerCount();
}

// The caches are rendered first so that the list then picks up fresh pictures. Without a
// ShouldRenderThumb callback the list is not refreshed here.
void TFrLayers::RefreshThumbnails(bool LayersOnly, bool Force) {
    (void)Force;
    if (Host.RenderThumbnailCaches) Host.RenderThumbnailCaches(LayersOnly);
    if (Host.ShouldRenderThumb && Host.ShouldRenderThumb()) ThumbLayersProxy.TryRefreshAll();
}

// Moves the stain setting by a relative amount: 0.5 with a Delta of -0.1 becomes 0.4. The write
// goes through the model, to which the slider is bound; without a model nothing happens.
void TFrLayers::SetStainDelta(float Delta) {
    if (FModel)
        FModel->SetFloat(L::FrameImageSlider_Stain_fr_Bottom,
                         FModel->Float(L::FrameImageSlider_Stain_fr_Bottom) + Delta);
}

bool TFrLayers::ActivePaintVisible() const {
    return Switch_Layer_VisibleActivePaint->isChecked();
}

// With a model the row is written and the bound switch follows, so the setting and the switch
// can't disagree. Without one the switch itself holds the state.
void TFrLayers::SetActivePaintVisible(bool V) {
    if (FModel)
        FModel->SetBool(L::Switch_Layer_VisibleActivePaint, V);
    else
        Switch_Layer_VisibleActivePaint->setChecked(V);
}

bool TFrLayers::SettledPaintVisible() const {
    return Switch_Layer_VisibleSettledPaint->isChecked();
}

void TFrLayers::SetSettledPaintVisible(bool V) {
    if (FModel)
        FModel->SetBool(L::Switch_Layer_VisibleSettledPaint, V);
    else
        Switch_Layer_VisibleSettledPaint->setChecked(V);
}

// ---- merge ----------------------------------------------------------------------------------------------

bool TFrLayers::DontWarnLayerMerge() const {
    // In the WarnLayerMerge row, true means "merge without asking", the opposite of what its name
    // suggests. Without a model the menu item holds the answer, inverted.
    return FModel ? FModel->Bool(L::WarnLayerMerge) : !ShowHintForAction_LayerMerge->isChecked();
}

// The menu item shows the opposite of V. Its setChecked emits no triggered signal, so the handler
// from BuildLayers doesn't call back.
void TFrLayers::SetDontWarnLayerMerge(bool V) {
    if (FModel) FModel->SetBool(L::WarnLayerMerge, V);
    ShowHintForAction_LayerMerge->setChecked(!V);
}

bool TFrLayers::GetSettleBeforeMerge() const {
    return SettlePaintOnMerge->isChecked();
}

// Ticking the item is enough to store the choice, because BindMenuRow listens to toggled.
void TFrLayers::SetSettleBeforeMerge(bool V) {
    SettlePaintOnMerge->setChecked(V);
}

// Merges at once when the question is switched off, otherwise asks first. The wording and the
// buttons depend on whether paint is to be settled: if it is, the choice is to merge or cancel,
// and if not, "Settle and Merge" is offered as well.
void TFrLayers::LayerMerge() {
    if (DontWarnLayerMerge()) {
        if (Host.RunMerge) Host.RunMerge();
        return;
    }
    // Read once before the question, so the text, the buttons and the handling of the answer all
    // follow the same state.
    const bool settle = GetSettleBeforeMerge();
    TTaskRequest r;
    r.Icon = TMsgKind::mkConfirmation;
    r.Title = "Lumiwash";
    r.Instruction = _("Layer Merge");
    r.VerificationText = _("Don't ask again");
    r.VerificationChecked = false;
    if (settle) {
        r.Content = std::string(_("Merging would settle paint on the involved layers.")) + "\n\n" +
                    _("Do you want to proceed?");
        r.Buttons = {{_("Merge"), 100}, {_("&Cancel"), mrCancel}};
    } else {
        r.Content =
            std::string(
                _("Merging would leave overlapping wet paint blurry unless you settle the paint first.")) +
            "\n\n" + _("Do you want to proceed?");
        r.Buttons = {{_("Merge"), 100}, {_("Settle and Merge"), 101}, {_("&Cancel"), mrCancel}};
    }
    // 100 and 101 are this dialog's own codes for "Merge" and "Settle and Merge"; they must match
    // the comparisons below.
    r.DefaultResult = 100;
    const TTaskResult a = Prompter().TaskBox(r);
    // The tick is stored whichever button closed the question, so it also counts together with
    // Cancel.
    SetDontWarnLayerMerge(a.VerificationChecked);
    if (a.Result == 100) {
        if (Host.RunMerge) Host.RunMerge();
    } else if (a.Result == 101 && !settle) {
        // The item is ticked before the merge starts, so GetSettleBeforeMerge already answers true
        // during it. It stays ticked for later merges.
        SetSettleBeforeMerge(true);
        if (Host.RunMerge) Host.RunMerge();
    }
    ShowHintForAction_LayerMerge->setChecked(!DontWarnLayerMerge());
}

// ---- base colour ------------------------------------------------------------------------------------------

void TFrLayers::UpdateRevertSwatch() {
    QPixmap swatch(24, 24);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.setPen(Qt::black);
    // With a one pixel pen this outline covers columns and rows 0 to 23, the whole 24 pixel
    // square. The fill then takes 1 to 22 and leaves the frame standing.
    p.drawRect(0, 0, 23, 23);
    p.fillRect(1, 1, 22, 22, TSwatchButton::ToQColor(FSaveBaseColor));
    // Painting must end before the pixmap is copied into the icon.
    p.end();
    MenuItemBaseColorRevert->setIcon(QIcon(swatch));
    MenuItemBaseColorRevert->setVisible(true);
}

// Remembers the colour that Revert goes back to, so it must run before the colour changes. The
// host's colour counts first; the swatch's is used when there is no host callback.
void TFrLayers::KeepBaseColor() {
    FSaveBaseColor = Host.BaseColor ? Host.BaseColor() : FrColorButton_PaperBaseColor->SelectedColor();
    UpdateRevertSwatch();
}

// The caches are redrawn before the thumbnails that are made from them.
void TFrLayers::RefreshBaseColor() {
    if (Host.UpdateAllCache) Host.UpdateAllCache();
    RefreshThumbnails(false, true);
    const TColor c = Host.BaseColor ? Host.BaseColor() : FrColorButton_PaperBaseColor->SelectedColor();
    // Clear is greyed out when the colour is already white. The mask keeps the 24 colour bits, so
    // anything above them doesn't affect the comparison.
    BaseColorClear->setEnabled((ColorToRGB(c) & 0xFFFFFF) != 0xFFFFFF);
}

// Called repeatedly while the user drags in the picker. The host and the setting are written only
// on a real change, while the redraw runs each time.
void TFrLayers::BaseColorPicked(TColor C) {
    const TColor now = Host.BaseColor ? Host.BaseColor() : FrColorButton_PaperBaseColor->SelectedColor();
    if (C != now) {
        if (Host.SetBaseColor) Host.SetBaseColor(C);
        if (FModel) FModel->SetColor(L::FrColorButton_PaperBaseColor, uint32_t(C));
    }
    RefreshBaseColor();
}

// Shows a colour that comes with the artwork, so swatch and row are set silently and don't count
// as a user's pick. The visibility uses the normal setter, whose subscription in BuildUnderlay
// passes a difference on to the host.
void TFrLayers::ShowBaseColor(TColor C, bool Visible) {
    FrColorButton_PaperBaseColor->SetSelectedColorSilently(C);
    if (FModel) {
        FModel->SetValueSilently(L::FrColorButton_PaperBaseColor, uint32_t(C));
        FModel->SetBool(L::FrameVisibilityIcon_BaseColor, Visible);
    }
    RefreshBaseColor();
}

// The old colour has to be kept first; after the next line white would be the current colour and
// Revert would have nothing to return to.
void TFrLayers::BaseColorClearClick() {
    KeepBaseColor();
    FrColorButton_PaperBaseColor->SetSelectedColor(clWhite);
}

// The item hides itself after use and comes back when KeepBaseColor stores another colour.
void TFrLayers::BaseColorRevertClick() {
    FrColorButton_PaperBaseColor->SetSelectedColor(FSaveBaseColor);
    RefreshBaseColor();
    MenuItemBaseColorRevert->setVisible(false);
}

// Runs when the scale changes, after Init and on translation, because the text depends on all
// three. Without a PaintDim callback the target reads 0 x 0.
void TFrLayers::UpdateUnderlayScaleHint() {
    if (!FModel) return;
    const int s = static_cast<int>(std::lround(FModel->Float(L::FrameSlider_Underlay_Scale)));
    const TDim2D d = Host.PaintDim ? Host.PaintDim() : TDim2D{0, 0};
    FrameSlider_Underlay_Scale->setToolTip(UnderlayScaleHint(d, s, QLocale()));
}

// ---- modes, layout, translation ------------------------------------------------------------------------

void TFrLayers::SetNewUIMode(bool V) {
    FNewUIMode = V;
    GridPanel_LayerUI_Left->setVisible(!V);
    Panel_Buttons->setVisible(!V);
    auto* grid = static_cast<QHBoxLayout*>(GridPanel_Layers->layout());
    // Hidden columns also lose their stretch, so the thumbnail list between them gets the full
    // width. The indexes 0 and 2 are the slider and button columns in the order BuildLayers added
    // them.
    grid->setStretch(0, V ? 0 : 1);
    grid->setStretch(2, V ? 0 : 1);
    // In this mode the grid's height comes from UpdateHeight, which has to wait until the hidden
    // columns have left the layout.
    if (V) QTimer::singleShot(0, this, [this] { UpdateHeight(); });
}

// The mode is stored before RefreshPaperUsagePanels reads it. Of the modes, smFull shows the
// interaction group and smLitePlus gives the rows their colour buttons.
void TFrLayers::SetSystemMode(TSystemMode Mode) {
    FSystemMode = Mode;
    GroupInteraction->setVisible(Mode == smFull);
    for (int i = 0; i < FUILayerCtrlList.Count(); ++i)
        FUILayerCtrlList[i].VCL->SetUseColorButton(Mode == smLitePlus);
    RefreshPaperUsagePanels();
}

// The layer list's developer options follow the user level, now and when it is made.
void TFrLayers::SetUserLevel(int Level) {
    TToolFrame::SetUserLevel(Level);
    ThumbLayersProxy.UserLevel = Level;
    if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->SetUserLevel(Level);
}

void TFrLayers::SetBetaFeature(int Level) {
    FBetaFeature = Level;
    // Level 2 is the first that shows the item; the picture panels below use the same limit.
    ShelveAlllayersasFile1->setVisible(Level > 1);
    // The picture panels' sequence input and their Load and Save items are beta features.
    for (TUIRefImage* p : {UIRefImageOverlay, UIRefImageUnderlay, UIRefImageBigRef}) {
        p->SetSequenceLoaderEnabled(Level > 1);
        p->SetBetaFeature(Level > 1);
    }
    if (isVisible()) UpdateHeight();
}

// Also run once at the end of Build, which is where the swap buttons get their longer tooltip with
// the hotkey.
void TFrLayers::UpdateTranslation() {
    const QString swap = Tr("Swap Layers") + "\n\n" + Tr("Cycle Layers:") + "\n" + Tr("Hotkey") + ": L";
    Button_Layer_Swap->setToolTip(swap);
    Button_Layer_Swap2->setToolTip(swap);
    LGP_LayerVisibility->setTitle(Tr("Visible") + ":");
    UpdateUnderlayScaleHint();
}

// The base class stores the scale first, since UpdateHeight reads it back through DPIScale.
void TFrLayers::SetDPIScale(float Scale) {
    TToolFrame::SetDPIScale(Scale);
    const int h = Round(90 * Scale), w = Round(29 * Scale);
    for (int i = 0; i < FUILayerCtrlList.Count(); ++i)
        FUILayerCtrlList[i].VCL->setFixedSize(w, h);
    // Room is kept for at least two rows. At scale 1, three layers give 25 + 3 * 90 = 295 pixels
    // and a single one gives 205. In the new mode the height is left to UpdateHeight.
    if (!FNewUIMode) GridPanel_Layers->setFixedHeight(Round(25 * Scale) + h * std::max(FLayerCount, 2));
    if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->SetDPIScale(Scale);
    UpdateHeight();
}

bool TFrLayers::LayersShowing() const {
    return isVisible() && !scExPanel_Layers->RolledUp();
}

// Stretches or shrinks the layer grid so that the sections just fill the viewport. It applies in
// the new mode, with the thumbnail list made and the panel visible, as the geometry means little
// before that.
void TFrLayers::UpdateHeight() {
    if (!ThumbLayersProxy.ThumbLayers || !FNewUIMode || !isVisible()) return;
    const float s = DPIScale();
    const int client = ScrollBox()->viewport()->height();
    // Forces a pending layout to run now; otherwise the bottom edge read next could be from before
    // the last change.
    ScrollContent()->layout()->activate();
    const int bottom = scExPanel_Underlay->geometry().bottom();
    // Eight pixels stay free below the last section. A viewport of 800 with the bottom edge at 700
    // leaves 92, and the grid grows by that much.
    int empty = client - bottom - 8;
    const int reducible = std::max(0, GridPanel_Layers->height() - Round(360 * s));
    // Shrinking stops at 360 pixels times the scale. If 108 are missing and the grid is 400 high
    // at scale 1, it gives up 40 and the panel scrolls for the rest; a grid already below 360
    // isn't shrunk.
    if (empty < 0) empty = -std::min(reducible, -empty);
    if (empty != 0) {
        // The lower bound of 120 pixels times the scale holds even if the grid was still tiny
        // before it grew.
        GridPanel_Layers->setFixedHeight(std::max(Round(120 * s), GridPanel_Layers->height() + empty));
        Debug("EmptyHeight = " + std::to_string(empty));
    }
}

bool TFrLayers::eventFilter(QObject* Watched, QEvent* E) {
    // The fit waits for the event loop because the viewport is still in the middle of its resize.
    // The event itself is passed on to the base class.
    if (Watched == ScrollBox()->viewport() && E->type() == QEvent::Resize && FNewUIMode)
        QTimer::singleShot(0, this, [this] { UpdateHeight(); });
    return TToolFrame::eventFilter(Watched, E);
}

// The list may have been made just now, after the last SetDPIScale, so it is given the scale again
// before the height is fitted.
void TFrLayers::MyOnShow() {
    Count("MyOnShow");
    ThumbLayersProxy.CreateOnDemand(Panel_ThumbLayers, &FUILayerCtrlList);
    if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->SetDPIScale(DPIScale());
    UpdateHeight();
}

void TFrLayers::MyOnAfterShow() {
    Count("MyOnAfterShow");
    if (ThumbLayersProxy.ThumbLayers) ThumbLayersProxy.ThumbLayers->RefreshVDTThumbs();
    // On the first show only: from here on scroll movements are stored, and the saved position is
    // put back once.
    if (!FAfterShowDone) {
        FAfterShowDone = true;
        // The height comes first, because it settles the scroll range that the restored position
        // has to fit in.
        QTimer::singleShot(0, this, [this] {
            UpdateHeight();
            RestoreScrollPos();
        });
    }
}

// Rolling up can change the scroll range and move the bar, so the stored position is applied
// again.
void TFrLayers::MyOnRollUp() {
    Count("MyOnRollUp");
    RestoreScrollPos();
}

// Asks for a new layout of the grid and fits the height one event loop turn later, when that
// layout has taken place.
void TFrLayers::FixUIAlginBug() {
    Count("FixUIAlginBug");
    GridPanel_Layers->updateGeometry();
    QTimer::singleShot(0, this, [this] { UpdateHeight(); });
}

// Just marks the grid's size hint as outdated; the layout recalculates it later, and no thumbnails
// or caches are redrawn.
void TFrLayers::RefreshUI() {
    Count("RefreshUI");
    GridPanel_Layers->updateGeometry();
}

} // namespace lw
