// The brush panel's construction: its groups and their rows, the mode buttons, the energy bars and
// the tuft-shape graph.
#include "uFrBrush.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "uBrushHead.h"
#include "uBrushParams.h"
#include "uBrushSettings.h"
#include "uEditGraph32.h"
#include "uExPanel.h"
#include "uFormCurves.h"
#include "uFrBrushParts.h"
#include "uFrameColorButton.h"
#include "uFrameProfileManager.h"
#include "uInput.h"
#include "uQtTranslate.h"
#include "uSettingBinding.h"
#include "uSettingsPanel.h"
#include "uTabFit.h"
#include "uTranslate.h"
#include "uUIRefImage.h"

namespace lw {

using namespace brushpanel;

namespace {

// This array and kEnergyRows are parallel: entry i of both describes the same energy part, and
// BuildEnergyPage pairs them by index. Reorder or extend them together, along with the ten-element
// arrays in the class.
const char* const kEnergyBarNames[10] = {"ProgressBar_Bend",      "ProgressBar_Turn",       "ProgressBar_Lat",
                                         "ProgressBar_Frciton",   "ProgressBar_AbsTurn",    "ProgressBar_DeltaTurn",
                                         "ProgressBar_RootTurn",  "ProgressBar_Lat_Twist",  "ProgressBar_Lat_Stretch",
                                         "ProgressBar_Side_Bend"};
const B kEnergyRows[10] = {B::FrameSlider_BendWT,      B::FrameSlider_TurnWT,         B::FrameSlider_LatWT,
                           B::FrameSlider_FrictWT,     B::FrameSlider_AbsTurnWT,      B::FrameSlider_DeltaTurnWT,
                           B::FrameSlider_RootDeltaTurnWT, B::FrameSlider_LatTwistWT, B::FrameSlider_LatStretchWT,
                           B::FrameSlider_SideBendWT};

// The ramp under the size slider: a wedge from thin to thick.
class TRamp : public QWidget {
public:
    explicit TRamp(QWidget* Parent) : QWidget(Parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Mid));
        // The corners are lower left, upper right and lower right. At 200 by 6 pixels that is
        // (0,6), (200,0) and (200,6): no height at the left edge, full height at the right.
        const QPolygon wedge({QPoint(0, height()), QPoint(width(), 0), QPoint(width(), height())});
        p.drawPolygon(wedge);
    }
};

// The cursor-shift indicator: a tuft's outline the dot moves along.
class TTuftShape : public QWidget {
public:
    explicit TTuftShape(QWidget* Parent) : QWidget(Parent) {}

protected:
    // The outline is scaled from the widget's size and mirrored about its middle line. At 160 by
    // 32 it starts at the point (0,16), curves up to (160,9.6), drops to (160,22.4) and returns
    // through control heights 28.8 and 30.4, which mirror 3.2 and 1.6.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(palette().color(QPalette::Mid));
        p.setBrush(palette().color(QPalette::Midlight));
        QPainterPath path;
        const qreal h = height(), w = width();
        path.moveTo(0, h / 2);
        path.cubicTo(w * 0.3, h * 0.05, w * 0.8, h * 0.1, w, h * 0.3);
        path.lineTo(w, h * 0.7);
        path.cubicTo(w * 0.8, h * 0.9, w * 0.3, h * 0.95, 0, h / 2);
        p.drawPath(path);
    }
};

// The marker that sits on the tuft outline. Its size is fixed here, but its position isn't:
// whoever moves the cursor shift has to place it.
class TDot : public QWidget {
public:
    explicit TDot(QWidget* Parent) : QWidget(Parent) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(rect());
    }
};

} // namespace

// ---- construction --------------------------------------------------------------------------------

TFrBrush::TFrBrush(TSettingsModel* Model) : TToolFrame("FrBrush", "Brush"), FModel(Model) {
    // Without a model there is nothing to bind rows to, so the frame stays bare: no groups, no
    // graph, no preset storage, and the widget pointers keep their nullptr defaults. Code that can
    // run on such a frame must test for that.
    if (!FModel) return;
    FPresetStorage = std::make_unique<TBrushProfileStorage>(*FModel, *this);
    // The groups come first because the Group lookups below find only what AddGroup has
    // registered.
    BuildGroups();
    Subscribe();
    // Creation: "Pressing (Advanced)" and "Controls" start rolled up, "Sprayer" open.
    Group("scExPanel_Pressing")->SetRolledUp(true);
    Group("scExPanel_Controls")->SetRolledUp(true);
    Group("scExPanel_Sprayer")->SetRolledUp(false);
    ScrollBox()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter on the viewport lets the panel see events that go to the scroll area's visible
    // part instead of to the panel itself.
    ScrollBox()->viewport()->installEventFilter(this);
    setMouseTracking(true);
}

TFrBrush::~TFrBrush() {
    // The subscribed callbacks capture this panel and its buttons, and the model can outlive both,
    // so every token is given back here.
    if (FModel)
        for (int t : FTokens)
            FModel->Unsubscribe(t);
    // The manager holds a plain pointer to the storage this panel owns, which is freed right after
    // this body. It is detached only if it still points at ours; a storage set by someone else
    // stays in place.
    if (FProfiles && FProfiles->Storage() == FPresetStorage.get()) {
        FProfiles->SetStorage(nullptr);
        FProfiles->OnAfterProfileChange = nullptr;
    }
}

TBrushHead* TFrBrush::Head() const {
    // The global is read at each call, so a brush head created after the panel is still found. The
    // result can be nullptr when neither is set.
    return FHead ? FHead : BrushHead;
}

// Creates a roll-up group, adds it to the scroll box and registers it by name. Tag is the lowest
// user level that shows the group: 0 for everyone, 3 for level 3 and up, while a negative tag
// falls outside the user-level rule. Names must be unique, since a repeated one would replace the
// earlier entry in FGroups.
TExPanel* TFrBrush::AddGroup(const char* Name, const char* Caption, int Tag) {
    // A caption's "&" is a letter, not a mnemonic.
    auto* g = new TExPanel(Tr(Caption).replace("&", "&&"), ScrollContent());
    g->setObjectName(Name);
    g->setAccessibleName(Tr(Caption));
    g->CaptionButton()->setAccessibleName(Tr(Caption));
    g->SetTag(Tag);
    g->installEventFilter(this);
    auto* l = static_cast<QVBoxLayout*>(ScrollContent()->layout());
    // Inserts in front of the layout's last item, which therefore stays at the bottom. With one
    // item present the first group gets index 0 and the next index 1, so groups appear in the
    // order of the AddGroup calls.
    l->insertWidget(l->count() - 1, g);
    g->OnRollUp = [this](TExPanel*) { MyOnRollUp(); };
    FGroups[Name] = g;
    return g;
}

namespace {

// Builds a panel of rows bound to the model and names each row's widget after its setting, so it
// can be found by that name. Views need to list only the rows that differ from the default look. A
// row for which the panel has no widget is passed over.
TSettingsPanel* MakeRows(TSettingsModel& M, QWidget* Parent, std::vector<TSettingId> Rows,
                         std::vector<TRowView> Views = {}) {
    auto* p = new TSettingsPanel(M, Rows, Views, Parent);
    for (TSettingId id : Rows)
        if (QWidget* w = p->WidgetOf(id)) {
            const TSettingDef& d = TSettingsModel::Def(id);
            w->setObjectName(QString::fromUtf8(d.Name));
            // A setting with an empty caption gets no tooltip, and an accessible name the widget
            // has already set for itself is kept.
            if (*d.Caption) {
                w->setToolTip(Tr(d.Caption));
                if (w->accessibleName().isEmpty()) w->setAccessibleName(Tr(d.Caption));
            }
        }
    return p;
}

QToolButton* MakeToggle(QWidget* Parent, const char* Name, const char* Hint) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setCheckable(true);
    b->setText(Tr(Hint));
    b->setToolTip(Tr(Hint));
    b->setAccessibleName(Tr(Hint));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The Ignored policy keeps a long translated caption from forcing the narrow panel wider: the
    // button takes the width its layout gives it, down to the 20 pixel minimum set below.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setMinimumSize(20, 28);
    return b;
}

// A thin bar without text. The range is 0 to 100, so callers pass whole percentages.
QProgressBar* MakeBar(QWidget* Parent, const char* Name, const char* Caption) {
    auto* p = new QProgressBar(Parent);
    p->setObjectName(Name);
    p->setRange(0, 100);
    p->setValue(0);
    p->setTextVisible(false);
    p->setFixedHeight(6);
    p->setAccessibleName(Tr(Caption));
    return p;
}

} // namespace

// Builds the groups from top to bottom; the order of the AddGroup calls is the order on screen.
// Every row panel made during construction must also end up in FPanels, either through the add
// helper or, where it goes into a tab or a nested row, by an explicit push_back next to it.
void TFrBrush::BuildGroups() {
    TSettingsModel& m = *FModel;
    using V = TRowView;
    using W = TRowWidget;
    // Does the two steps a plain group needs: the rows go into the group's client area and the
    // panel into FPanels. Rows placed in another layout can't use it and must register themselves.
    auto add = [this](TExPanel* g, TSettingsPanel* p) {
        g->ClientLayout()->addWidget(p);
        FPanels.push_back(p);
        return p;
    };

    // Size
    TExPanel* g = AddGroup("scExPanel_Brush_Size", N_("Size"), 0);
    BuildSizeGroup(g);
    // Mode
    g = AddGroup("scExPanel_Brush_Mode", N_("Mode"), 0);
    BuildModeGroup(g);
    // Sprayer
    g = AddGroup("scExPanel_Sprayer", N_("Sprayer"), 0);
    add(g, MakeRows(m, g->Client(),
                    {B::FrameImageSlider_Sprayer_Dispersion, B::FrameImageSlider_Sprayer_Emission,
                     B::FrameImageSlider_Sprayer_Size_Variation, B::SpdBtn_Sprayer_Gaussian},
                    {V(B::FrameImageSlider_Sprayer_Dispersion, W::rwImageSlider),
                     V(B::FrameImageSlider_Sprayer_Emission, W::rwImageSlider),
                     V(B::FrameImageSlider_Sprayer_Size_Variation, W::rwImageSlider)}));
    // Tip Modeling
    g = AddGroup("scExPanel_Tip_Modeling", N_("Tip Modeling"), 3);
    // Several of these rows are switches standing directly before the sliders they belong with, so
    // the order of this list matters to the reader of the panel: it is the order in which the rows
    // are handed to the settings panel.
    add(g, MakeRows(m, g->Client(),
                    {B::CheckBox_Splitting_Auto, B::JvSpinEdit_Tuft_Count, B::JvSpinEdit_ActriveNodeCount,
                     B::FrameSlider_Tip_Split_Width, B::CheckBox_Tip_Split_Manual, B::FrameSlider_Tip_Split_Manual,
                     B::CheckBox_ConstrainTip, B::FrameSlider_TipConstraint_AngleUpperLimit,
                     B::FrameSlider_TipConstraint_KineticLead},
                    {V(B::JvSpinEdit_Tuft_Count, W::rwSpinEdit), V(B::JvSpinEdit_ActriveNodeCount, W::rwSpinEdit),
                     V(B::FrameSlider_Tip_Split_Width).WithPrecision(1),
                     V(B::FrameSlider_Tip_Split_Manual).WithPrecision(1),
                     V(B::FrameSlider_TipConstraint_AngleUpperLimit).WithPrecision(0)}));
    // Controls
    g = AddGroup("scExPanel_Controls", N_("Controls"), 0);
    TSettingsPanel* controls =
        add(g, MakeRows(m, g->Client(),
                        {B::FrameImageSlider_Feibai_Easy, B::FrameImageSlider_Brush_Streak_Easy,
                         B::FrameImageSlider_Brush_Stiffness, B::FrameImageSlider_Brush_Spread_Easy,
                         B::ComboBoxEx_DepositionMode, B::FrameSlider_Feibai, B::Switch_AutoSettle,
                         B::FrameSlider_WetnessMod_via_Speed},
                        {V(B::FrameImageSlider_Feibai_Easy, W::rwImageSlider),
                         V(B::FrameImageSlider_Brush_Streak_Easy, W::rwImageSlider),
                         V(B::FrameImageSlider_Brush_Stiffness, W::rwImageSlider).WithSlots(3),
                         V(B::FrameImageSlider_Brush_Spread_Easy, W::rwImageSlider).WithSlots(3),
                         V(B::FrameSlider_WetnessMod_via_Speed).WithPrecision(1)}));
    (void)controls;
    {
        auto* row = new QWidget(g->Client());
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(6, 0, 6, 0);
        FLabelMode = new QLabel(Tr("Mode"), row);
        FLabelMode->setObjectName("Label10");
        // A QLabel has no click signal. The hand cursor marks it as clickable, and the event
        // filter below is how the panel gets its mouse events.
        FLabelMode->setCursor(Qt::PointingHandCursor);
        FLabelMode->setToolTip(Tr("Brush Mode"));
        FLabelMode->installEventFilter(this);
        l->addWidget(FLabelMode);
        FSettleTimerButton = MakeToggle(row, "Button_Toggle_HUDSettlePaintTimer", N_("Settling Timer"));
        // The button takes the row beside its caption: a long translation keeps its whole text.
        l->addWidget(FSettleTimerButton, 1);
        g->ClientLayout()->addWidget(row);
        // The button is not a settings row, so its state goes straight to the host entry. With
        // that entry empty, the button still toggles but nothing else happens.
        connect(FSettleTimerButton, &QToolButton::clicked, this, [this](bool down) {
            if (Host.ToggleSettlePaintUI) Host.ToggleSettlePaintUI(down);
        });
        FAutoSettleBar = MakeBar(g->Client(), "ProgressBar_AutoSettle", N_("Auto settle"));
        g->ClientLayout()->addWidget(FAutoSettleBar);
        FWetnessModBar = MakeBar(g->Client(), "ProgressBar_wetnessModulationViaSpeed", N_("Speed modulation to wetness"));
        g->ClientLayout()->addWidget(FWetnessModBar);
    }
    // Shape & Tag
    g = AddGroup("scExPanel_Shape", N_("Shape & Tag"), 0);
    {
        auto* row = new QWidget(g->Client());
        auto* l = new QVBoxLayout(row);
        l->setContentsMargins(6, 0, 0, 0);
        // The program's colour button: its picker drops down under it, and every colour picked
        // (OK or on the way) reaches the row, so the brush ring follows the pick live.
        FTagColorButton = new TFrameColorButton(row);
        FTagColorButton->setObjectName("FrameColorButton_Brush_Tag_Color");
        FTagColorButton->SetHint(Tr("Color Tag"));
        FTagColorButton->setAccessibleName(Tr("Color Tag"));
        FTagColorButton->setFixedSize(40, 24);
        // MakeRows doesn't create this button, so it is tied to its row by hand.
        BindSetting(m, B::FrameColorButton_Brush_Tag_Color, FTagColorButton);
        l->addWidget(FTagColorButton, 0, Qt::AlignLeft);
        auto* p = MakeRows(m, row, {B::ComboBoxEx_BrushAspect});
        // The outer layout already indents by 6 on the left and 0 on the right. Setting 0 and 6
        // here lines the list up with the colour button above it and leaves the gap on the right,
        // instead of adding the panel's own margins on top.
        p->layout()->setContentsMargins(0, 0, 6, 0);
        FPanels.push_back(p);
        l->addWidget(p);
        g->ClientLayout()->addWidget(row);
    }
    // Deformation (Advanced): Main, Type II and Energy pages
    g = AddGroup("scExPanel_Brush_Deformation_Adv", N_("Deformation (Advanced)"), 3);
    FAdvancedPages = new QTabWidget(g->Client());
    FAdvancedPages->setObjectName("PageControl_Brush_Advanced_Params");
    FAdvancedPages->setAccessibleName(Tr("Deformation (Advanced)"));
    g->ClientLayout()->addWidget(FAdvancedPages);
    TTabFit::Attach(FAdvancedPages);
    {
        auto* p = MakeRows(m, FAdvancedPages,
                           {B::FrameSlider_Adhesion, B::FrameSlider_Bend_Weakening, B::FrameSlider_Brush_Plasticity,
                            B::FrameSlider_Buckle_Factor, B::FrameSlider_Manual_Spread, B::FrameSlider_Root_Stiff,
                            B::FrameSlider_Squeeze, B::FrameSlider_WeakerTowardsTip, B::FrameSlider_Bend_Swell},
                           {V(B::FrameSlider_Adhesion).WithPrecision(1), V(B::FrameSlider_Bend_Weakening).WithPrecision(1),
                            V(B::FrameSlider_Brush_Plasticity).WithPrecision(1),
                            V(B::FrameSlider_Buckle_Factor).WithPrecision(1),
                            V(B::FrameSlider_Manual_Spread).WithPrecision(1), V(B::FrameSlider_Root_Stiff).WithPrecision(0),
                            V(B::FrameSlider_Squeeze).WithPrecision(1), V(B::FrameSlider_WeakerTowardsTip).WithPrecision(1),
                            V(B::FrameSlider_Bend_Swell).WithPrecision(1)});
        FPanels.push_back(p);
        FAdvancedPages->addTab(p, Tr("Main"));
        // The page has a single row, whose view also declares 0 as its off value.
        auto* t2 = MakeRows(m, FAdvancedPages, {B::FrameSlider_Rigid_Scaling},
                            {V(B::FrameSlider_Rigid_Scaling).WithPrecision(1).WithOffValue(0)});
        FPanels.push_back(t2);
        FAdvancedPages->addTab(t2, Tr("Type II"));
        auto* energy = new QWidget(FAdvancedPages);
        energy->setObjectName("TabSheet_Energy");
        BuildEnergyPage(energy);
        FAdvancedPages->addTab(energy, Tr("Energy"));
    }
    // Streak Generation
    g = AddGroup("scExPanel_Brushes_Feibai", N_("Streak Generation"), 3);
    add(g, MakeRows(m, g->Client(),
                    {B::FrameSlider_FeiBai_Streakiness, B::FrameSlider_Dry_TC_Scale, B::FrameSlider_Dry_TC_Scale_Multiplier,
                     B::FrameSlider_Dry_TC_Scale2, B::FrameSlider_Dry_TC_Scale2_Multiplier, B::FrameSlider_Feibai_Pressure,
                     B::FrameSlider_Feibai_SideStroke_Streak, B::FrameSlider_Feibai_Speed},
                    {V(B::FrameSlider_FeiBai_Streakiness).WithPrecision(1), V(B::FrameSlider_Dry_TC_Scale).WithPrecision(1),
                     V(B::FrameSlider_Dry_TC_Scale_Multiplier).WithPrecision(1),
                     V(B::FrameSlider_Dry_TC_Scale2).WithPrecision(1),
                     V(B::FrameSlider_Dry_TC_Scale2_Multiplier).WithPrecision(1),
                     V(B::FrameSlider_Feibai_Pressure).WithPrecision(1),
                     V(B::FrameSlider_Feibai_SideStroke_Streak).WithPrecision(1),
                     V(B::FrameSlider_Feibai_Speed).WithPrecision(1)}));
    // Cursor Position
    g = AddGroup("scExPanel_Cursor_Position", N_("Cursor Position"), 3);
    add(g, MakeRows(m, g->Client(), {B::FrameSlider_Cursor_Shift}));
    {
        // The holder has no layout, because the dot must be free to lie over the outline at any
        // place. Its height is the outline's 32 pixels plus 4 above and 4 below.
        auto* holder = new QWidget(g->Client());
        holder->setFixedHeight(40);
        FTuftImage = new TTuftShape(holder);
        FTuftImage->setObjectName("Image32_Tuft_Shape");
        FTuftImage->setToolTip(Tr("Cursor Shift Indicator"));
        FTuftImage->setAccessibleName(Tr("Cursor Shift Indicator"));
        FTuftImage->setGeometry(10, 4, 160, 32);
        // Created after the outline on purpose: among Qt siblings the later one is drawn on top,
        // so the other order would hide the dot behind the tuft. It gets no position here.
        FDotImage = new TDot(holder);
        FDotImage->setObjectName("Image32_Dot_Cursor");
        FDotImage->setToolTip(Tr("Cursor Position"));
        FDotImage->setAccessibleName(Tr("Cursor Position"));
        g->ClientLayout()->addWidget(holder);
    }
    // Deposition (Advanced)
    g = AddGroup("scExPanel_Deposition_Advanced2", N_("Deposition (Advanced)"), 3);
    add(g, MakeRows(m, g->Client(),
                    {B::FrameSlider_Deposition_Wet_Mask_Thres, B::FrameSlider_Deposition_Wet_Mask_Thres2,
                     B::FrameSlider_HideTip_Thres_Feibai, B::FrameSlider_HideTip_Thres_Angle},
                    {V(B::FrameSlider_HideTip_Thres_Angle).WithPrecision(1)}));
    FLabelRenderDab = new QLabel(g->Client());
    // The text set here can be long and change often; ignoring its width hint keeps it from
    // stretching the panel.
    FLabelRenderDab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FLabelRenderDab->setObjectName("Label_RenderDab");
    FLabelRenderDab->setAccessibleName(Tr("Dab debug"));
    g->ClientLayout()->addWidget(FLabelRenderDab);
    // Eraser
    g = AddGroup("scExPanel_Eraser", N_("Eraser"), 3);
    add(g, MakeRows(m, g->Client(), {B::FrameSlider_Eraser_Strength}, {V(B::FrameSlider_Eraser_Strength).WithPrecision(1)}));
    // Pressing (Advanced)
    g = AddGroup("scExPanel_Pressing", N_("Pressing (Advanced)"), 1);
    FCurveButton = MakeToggle(g->Client(), "SpdBtn_Pressure_Curve", N_("Adjustment Curve"));
    // MakeToggle is used for its look alone. This button opens a window, so it must not stay
    // pressed after a click.
    FCurveButton->setCheckable(false);
    g->ClientLayout()->addWidget(FCurveButton);
    connect(FCurveButton, &QToolButton::clicked, this, [this] {
        // The window is made on the first click and reused from then on, with the stylus that
        // existed at that moment, or nullptr without an input manager. Being a child of the panel,
        // it is destroyed with it.
        if (!FCurvesWindow) FCurvesWindow = new TfrmCurves(InputManager ? InputManager->Stylus.get() : nullptr, this);
        FCurvesWindow->show();
        // On a window that is already open, show changes nothing, so raise is what brings it in
        // front of the others.
        FCurvesWindow->raise();
    });
    add(g, MakeRows(m, g->Client(), {B::FrameImageSlider_Pressure_Adj, B::FrBarSpinEdit_Pressure_MinPoint},
                    {V(B::FrameImageSlider_Pressure_Adj, W::rwImageSlider).WithSlots(21),
                     V(B::FrBarSpinEdit_Pressure_MinPoint, W::rwSpinEdit)}));
    // Pressing (Dev)
    g = AddGroup("scExPanel_Pressing_Adv", N_("Pressing (Dev)"), 3);
    add(g, MakeRows(m, g->Client(),
                    {B::FrameSlider_Press_Range, B::FrameSlider_Press_Range_High, B::FrameSlider_Press_Range_LowPt,
                     B::FrameSlider_GroundLevel, B::FrameSlider_GroundLevelInking, B::FrameSlider_Brush_HF_Range,
                     B::FrameSlider_BrushHF_Remap}));
    // Structure (Advanced): General, Details (the tuft-shape graph), Hair
    g = AddGroup("scExPanel_Structure_Adv", N_("Structure (Advanced)"), 3);
    // The same tab arrangement as the deformation group: General and Hair are row panels, while
    // Details is a plain page that BuildGraph fills with the graph and one row.
    FStructurePages = new QTabWidget(g->Client());
    FStructurePages->setObjectName("PageControl_Brush_Structure_Advanced");
    FStructurePages->setAccessibleName(Tr("Structure (Advanced)"));
    g->ClientLayout()->addWidget(FStructurePages);
    TTabFit::Attach(FStructurePages);
    {
        auto* general = MakeRows(m, FStructurePages,
                                 {B::FrameSlider_BrushLength, B::FrameSlider_BrushWidth, B::ComboBox_Effector_Type});
        FPanels.push_back(general);
        FStructurePages->addTab(general, Tr("General"));
        auto* details = new QWidget(FStructurePages);
        details->setObjectName("TabSheet_Details");
        BuildGraph(details);
        FStructurePages->addTab(details, Tr("Details"));
        auto* hair = MakeRows(m, FStructurePages,
                              {B::FrameSlider_HairMap_Scale, B::scGPComboBox_Footprint, B::FrBarSpinEdit_FootprintScale},
                              {V(B::FrameSlider_HairMap_Scale).WithPrecision(1),
                               V(B::FrBarSpinEdit_FootprintScale, W::rwSpinEdit)});
        FPanels.push_back(hair);
        // This must follow MakeRows, which has already put the caption in the tooltip; here the
        // more useful note replaces it.
        if (QWidget* w = hair->WidgetOf(B::FrameSlider_HairMap_Scale)) w->setToolTip(Tr("Set to zero for no scaling"));
        FStructurePages->addTab(hair, Tr("Hair"));
    }
    // 2D Dab Shape (beta): the reference-image panel of the stamp's height field comes with that panel.
    g = AddGroup("scExPanel_Dab2D", N_("2D Dab Shape"), -1);
    // The picture is only created here. Its height field and its settings file are attached later,
    // when the panel is bound to the program.
    UIRefImageDab2D = new TUIRefImage(g->Client());
    UIRefImageDab2D->SetLightboxEnabled(false);
    UIRefImageDab2D->SetSequenceLoaderEnabled(false);
    g->ClientLayout()->addWidget(UIRefImageDab2D);
    // Blender (kept hidden)
    g = AddGroup("scExPanel_Blender", N_("Blender"), 3);
    add(g, MakeRows(m, g->Client(), {B::FrBarSpinEdit_Blender_FilterSize},
                    {V(B::FrBarSpinEdit_Blender_FilterSize, W::rwSpinEdit)}));
    g->hide();
    // The panel is narrow: lists take the width they are given, not their longest item's.
    for (QComboBox* c : ScrollContent()->findChildren<QComboBox*>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
    }
}

// Puts the size slider beside a 44 pixel square that shows the size and also serves as a drag
// handle, with the ramp under both.
void TFrBrush::BuildSizeGroup(TExPanel* G) {
    auto* p = MakeRows(*FModel, G->Client(), {B::FrameSlider_Brush_Size},
                       {TRowView(B::FrameSlider_Brush_Size).WithPrecision(0)});
    FPanels.push_back(p);
    auto* row = new QWidget(G->Client());
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(6, 0, 6, 0);
    l->addWidget(p, 1);
    FPanelSize = new QWidget(row);
    FPanelSize->setObjectName("Panel_Brush_Size");
    FPanelSize->setFixedSize(44, 44);
    FPanelSize->setAccessibleName(Tr("Size"));
    FSampleCircle = new TSampleCircle(FPanelSize);
    FSampleCircle->setObjectName("Shape_Brush_Sample_Size");
    FSampleCircle->setAccessibleName(Tr("Size"));
    FSampleCircle->setGeometry(0, 0, 44, 44);
    // The label covers the same square as the circle and is created after it, so the number is
    // drawn on top of the circle.
    FLabelSize = new QLabel(FPanelSize);
    FLabelSize->setObjectName("Label_Brush_Size");
    FLabelSize->setAlignment(Qt::AlignCenter);
    FLabelSize->setGeometry(0, 0, 44, 44);
    // The colour is a palette role, not a fixed value, so it changes with the application's
    // palette.
    FLabelSize->setStyleSheet("QLabel { color: palette(highlighted-text); font-weight: bold; }");
    // The label and the circle cover the square, so a press usually lands on one of them and not
    // on the panel behind. All three get the cursor and the filter, which makes the whole square
    // react alike. By the rule of TBrushSizeDrag, at a DPI scale of 1 a step takes 15 pixels, a
    // tenth of 150.
    for (QWidget* w : {static_cast<QWidget*>(FPanelSize), FSampleCircle, static_cast<QWidget*>(FLabelSize)}) {
        w->setCursor(Qt::SizeVerCursor); // the size-drag cursor
        w->installEventFilter(this);
    }
    l->addWidget(FPanelSize);
    G->ClientLayout()->addWidget(row);
    FRamp = new TRamp(G->Client());
    FRamp->setObjectName("Image32_BrushSize_Ramp");
    FRamp->setFixedHeight(6);
    G->ClientLayout()->addWidget(FRamp);
}

// Builds one button for each entry of kModeButtons, then the context menus and the apply-target
// rows. The table must contain both the pusher and the eraser: the lookups below use operator[],
// which would hand back a null button for a missing one, and that pointer is used at once.
void TFrBrush::BuildModeGroup(TExPanel* G) {
    FModeGrid = new QWidget(G->Client());
    FModeGrid->setObjectName("GridPanel_Brush_Mode");
    auto* grid = new QGridLayout(FModeGrid);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    int i = 0;
    for (const TModeButtonInfo& info : kModeButtons) {
        QToolButton* b = MakeToggle(FModeGrid, info.Name, info.Hint);
        // A copy of the id is captured by the callbacks, so they don't depend on the loop's
        // reference.
        const TSettingId id = info.Row;
        FModeButtons[id.Index] = b;
        // The starting layout is four columns, filled row by row: the sixth button has i = 5 and
        // lands in row 1, column 1, both counted from 0.
        grid->addWidget(b, i / 4, i % 4);
        ++i;
        // The user's click goes through the panel's click handling; the button shows the row.
        connect(b, &QToolButton::clicked, this, [this, id] { ClickModeButton(id); });
        // The other direction: a change of the row sets the button. No loop arises, because
        // setChecked doesn't emit clicked, so ClickModeButton isn't run again. The token is kept
        // for the destructor.
        FTokens.push_back(FModel->OnViewChange(id, [this, b, id](TSettingId) { b->setChecked(FModel->Bool(id)); }));
        // Shows the row's present value at once, without waiting for its first change.
        b->setChecked(FModel->Bool(id));
    }
    // The grid takes the width the panel gives it and re-lays its buttons in as many columns (up to
    // four) as their captions fit, so a large font or a narrow panel never cuts a caption.
    FModeGrid->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The filter tells the panel when the grid is resized, which is the moment the number of
    // columns may have to change.
    FModeGrid->installEventFilter(this);
    G->ClientLayout()->addWidget(FModeGrid);
    // The pusher's menu: "Show hint for action".
    QToolButton* pusher = FModeButtons[TSettingId(B::SpeedButton_Pusher).Index];
    FPusherMenu = new QMenu(pusher);
    FPusherMenu->setObjectName("PMPusher");
    FShowHintForActionPusher = FPusherMenu->addAction(Tr("Show hint for action"));
    FShowHintForActionPusher->setObjectName("ShowHintForAction_Pusher");
    FShowHintForActionPusher->setCheckable(true);
    // Checked matches the initial false of FDontShowPusherHelpInfo; the two are opposites, and
    // whoever changes one must change the other.
    FShowHintForActionPusher->setChecked(true);
    // The triggered signal comes from the user's choice and not from setChecked, so code that sets
    // the check mark must update the flag itself.
    connect(FShowHintForActionPusher, &QAction::triggered, this,
            [this](bool checked) { FDontShowPusherHelpInfo = !checked; });
    pusher->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request carries a position inside the button, while popup wants screen coordinates,
    // hence mapToGlobal.
    connect(pusher, &QWidget::customContextMenuRequested, this,
            [this, pusher](const QPoint& p) { FPusherMenu->popup(pusher->mapToGlobal(p)); });
    QToolButton* eraser = FModeButtons[TSettingId(B::SpeedButton_Eraser).Index];
    auto* eraserMenu = new QMenu(eraser);
    eraserMenu->addAction(Tr("Use Default")); // no action
    eraser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(eraser, &QWidget::customContextMenuRequested, this,
            [eraser, eraserMenu](const QPoint& p) { eraserMenu->popup(eraser->mapToGlobal(p)); });
    // The apply-target list.
    auto* p = MakeRows(*FModel, G->Client(), {B::Switch_Brush_ApplyTo_ActivePaint, B::Switch_Brush_ApplyTo_SettledPaint});
    p->setObjectName("LGP_BrushApplyTarget");
    FPanels.push_back(p);
    FApplyTarget = p;
    G->ClientLayout()->addWidget(p);
}

// Stacks ten pairs, each a weight slider with its thin bar directly below, then the switch for the
// live display. The zero margins and spacing make each bar read as part of the slider above it.
void TFrBrush::BuildEnergyPage(QWidget* Page) {
    auto* l = new QVBoxLayout(Page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (int i = 0; i < 10; ++i) {
        // Each slider gets a row panel of its own, because a bar has to fit between it and the
        // next one.
        auto* p = MakeRows(*FModel, Page, {kEnergyRows[i]});
        FPanels.push_back(p);
        l->addWidget(p);
        // The slider's widget and its bar are stored under the same index, so entry i of both
        // arrays belongs to kEnergyRows[i].
        FEnergySliders[i] = p->WidgetOf(kEnergyRows[i]);
        // The bar borrows the slider's caption as its accessible name, so a screen reader names
        // both after the same energy part.
        FEnergyBars[i] = MakeBar(Page, kEnergyBarNames[i], TSettingsModel::Def(kEnergyRows[i]).Caption);
        l->addWidget(FEnergyBars[i]);
    }
    auto* c = MakeRows(*FModel, Page, {B::CheckBox_Show_Realtime_EnergyPorportions});
    FPanels.push_back(c);
    l->addWidget(c);
}

// Fills the Details page with the tuft-shape graph and the bone proportion row. The graph isn't a
// settings row: a change of its nodes reaches the brush through GraphToBrush.
void TFrBrush::BuildGraph(QWidget* Page) {
    auto* l = new QVBoxLayout(Page);
    l->setContentsMargins(4, 4, 4, 4);
    FGraph = new TEditGraph32(Page);
    FGraph->setObjectName("EditGraphTuftStructure");
    FGraph->setAccessibleName(Tr("Tuft Shape"));
    FGraph->SetCaption(Tr("Tuft Shape"));
    FGraph->setMinimumHeight(110);
    FGraph->SetNodeCount(kDefaultGraphNodes);
    // Nodes move up and down but not sideways, so an edit changes the heights of the shape and
    // leaves the nodes' positions along the tuft alone.
    FGraph->SetDragNodeYOnly(true);
    // Connected after the node count is set, so preparing the graph can't write a half-built shape
    // to the brush.
    FGraph->OnNodeChange = [this](QObject*) { GraphToBrush(); };
    l->addWidget(FGraph);
    auto* p = MakeRows(*FModel, Page, {B::FrameSlider_BoneProportion});
    FPanels.push_back(p);
    l->addWidget(p);
}

} // namespace lw
