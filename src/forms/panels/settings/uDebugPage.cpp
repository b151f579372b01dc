/*
 * Builds the developer page of the settings the first time its scroll area is shown, so nothing is
 * made for a page nobody opens. An event filter on the scroll area starts the build, which runs
 * the group builders in page order, brings the late-made labels and panels up to date, and then
 * calls the OnBuilt callbacks. Builders make a roll-up group, often with tabs and pages in it, and
 * send their setting ids through one shared routine that makes the rows and command buttons.
 * Values live in the settings model; the page subscribes to it and keeps the tokens until it is
 * destroyed. Groups, pages and buttons are also kept by name or id, so lookups give null until the
 * build has run.
 */
#include "uDebugPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "uExPanel.h"
#include "uFrBarSpinEdit.h"
#include "uFrameColorButton.h"
#include "uFrameSlider.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uQtTranslate.h"

namespace lw {

using S = TSettingsCtl;

namespace {

// Captions of the rows whose control shows none of its own (the label would show its name).
struct TCaption {
    // The search goes by id from the top, so if an id stood here twice the first entry would
    // count.
    TSettingId Id;
    // N_ only marks the text for translation; the table holds the source text, and CaptionOf
    // passes it through Tr when a caption is asked for.
    const char* Caption;
};
// An entry here wins over the caption in the setting's own definition. Different ids may share a
// text, as both "Mask from" rows do, because nothing looks a row up by its caption.
const TCaption Captions[] = {
    {S::ComboBox_BrushStripe, N_("Stripe")},
    {S::SpinEdit_SQPTol, N_("SQP tolerance")},
    {S::SpinEdit_SQP_FD_Tol, N_("FD tolerance")},
    {S::SpinEdit_SQP_Mach_EPS, N_("Machine epsilon")},
    {S::FrameSlider_Dotted_Line, N_("Dash length")},
    {S::ComboBoxEx_Advection_Scheme, N_("Advection")},
    {S::ComboBox_Texture_Precision, N_("Precision")},
    {S::ComboBox_Blur_Mode, N_("Blur")},
    {S::SpinEdit_FixAggrePassCount, N_("Pass Count")},
    {S::ComboBox_CachedRendering, N_("Rendering")},
    {S::ComboBox_Cadencer, N_("Cadencer")},
    {S::ComboBox_HQ_Mode, N_("Quality")},
    {S::FrBarSpinEdit_ClearFB_onsettlingWetPaint_Thres, N_("Clear FB threshold")},
    {S::FrBarSpinEdit_DryUpStrokeMaskingThress, N_("Stroke masking threshold")},
    {S::FrBarSpinEdit_SP_FB_Remap0, N_("AddFBWet smoothStep T0")},
    {S::ComboBox_ArtworkAlphaMode, N_("Alpha mode")},
    {S::ComboBox_Debug_Granulation, N_("Debug view")},
    {S::ComboBox_Granulation_AlphaMode, N_("Alpha")},
    {S::FrBarSpinEdit_Granulation_Mode, N_("Mode")},
    {S::FrBarSpinEdit_Granulation_Debug_ClampThres, N_("Clamp threshold")},
    {S::ComboBox_SettledPaintRenderMode, N_("Render mode")},
    {S::ComboBox_SettledPaintRenderMode2, N_("Blend")},
    {S::CheckBox_Vexel_B, N_("Bottom")},
    {S::CheckBox_Vexel_L, N_("Left")},
    {S::CheckBox_Vexel_O, N_("Centre")},
    {S::CheckBox_Vexel_R, N_("Right")},
    {S::CheckBox_Vexel_T, N_("Top")},
    {S::FrBarSpinEdit_FallOffP0, N_("Fall-off 0")},
    {S::FrBarSpinEdit_FallOffP1, N_("Fall-off 1")},
    {S::FrBarSpinEdit_Stamp2D_Scaling, N_("Stamp scaling")},
    {S::FrBarSpinEdit_Import_Stage, N_("Stage")},
    {S::ComboBox_FlowMask_Gen_Interval, N_("Interval")},
    {S::FrBarSpinEdit_FlowMask_passcount, N_("Pass count")},
    {S::ComboBox_FlowPatternType, N_("Pattern")},
    {S::FrBarSpinEdit_FlowMaskVelMul0, N_("Velocity weight")},
    {S::FrBarSpinEdit_FlowMask_SrcStrength, N_("Source strength")},
    {S::FrBarSpinEdit_FlowMaskDissipateRate, N_("Dissipation")},
    {S::FrBarSpinEdit_FlowMask_Advect_Correction, N_("Correction")},
    {S::ComboBox_FlowMaskVelocityMode, N_("Velocity")},
    {S::FrBarSpinEdit_FlowMaskVelMapTCScale, N_("Velocity map scale")},
    {S::FrBarSpinEdit_FlowMask_SrcThres, N_("Source threshold")},
    {S::FrBarSpinEdit_FlowMask_Thres, N_("Threshold")},
    {S::FrBarSpinEdit_FlowMask_MinCut, N_("Min cut")},
    {S::ComboBox_FlowMask_Preset, N_("Preset")},
    {S::FrBarSpinEdit_FlowMask_Preset, N_("Preset value")},
    {S::FrBarSpinEdit_FlowMask_VelMapRemapScaleX, N_("Remap scale X")},
    {S::FrBarSpinEdit_FlowMask_VelMapRemapScaleY, N_("Remap scale Y")},
    {S::FrBarSpinEdit_FlowMask_VelMapRemapShiftX, N_("Remap shift X")},
    {S::FrBarSpinEdit_FlowMask_VelMapRemapShiftY, N_("Remap shift Y")},
    {S::ComboBox_FlowMask_debug, N_("Debug")},
    {S::FrBarSpinEdit_FlowMask_PadCount, N_("Pad count")},
    {S::FrBarSpinEdit_FlowPattern_Seed0, N_("Seed 0")},
    {S::FrBarSpinEdit_FlowPattern_Seed1, N_("Seed 1")},
    {S::FrBarSpinEdit_FlowPattern_Noise_Ampitude, N_("Noise amplitude")},
    {S::FrBarSpinEdit_FlowPattern_Noise_Octaves, N_("Noise octaves")},
    {S::FrBarSpinEdit_FlowPattern_Remap0, N_("Remap 0")},
    {S::FrBarSpinEdit_FlowPattern_Remap1, N_("Remap 1")},
    {S::FrBarSpinEdit_FlowPattern_Multipler, N_("Multiplier")},
    {S::FrBarSpinEdit_FlowMask_EroItt, N_("Erosion")},
    {S::FrBarSpinEdit_FlowMask_F0Scale, N_("F0 scale")},
    {S::ComboBox_FlowPattern_Mode, N_("Source")},
    {S::FrBarSpinEdit_FlowMask_GradientScale, N_("Gradient scale")},
    {S::FrBarSpinEdit_FlowMask_boundary_pad_thres, N_("Boundary pad")},
    {S::FrBarSpinEdit_FlowMask_darken_boost, N_("Darken boost")},
    {S::FrBarSpinEdit_FlowMask_fgcolor_remap_thres, N_("Colour remap")},
    {S::FrBarSpinEdit_FlowMask_wet_extent_thres, N_("Wet extent")},
    {S::FrBarSpinEdit_FlowMask_Rougher_Scale, N_("Rougher scale")},
    {S::FrBarSpinEdit_FlowMask_Rougher_Bias, N_("Rougher bias")},
    {S::FrBarSpinEdit_FlowMask_Rougher_TCScale, N_("Rougher TC scale")},
    {S::FrBarSpinEdit_FlowMask_SharpRemap0, N_("Sharp remap 0")},
    {S::FrBarSpinEdit_FlowMask_SharpRemap1, N_("Sharp remap 1")},
    {S::FrBarSpinEdit_FlowMask_Render_ValueBoost, N_("Value boost")},
    {S::ComboBox_FlowBump_BulkMode, N_("Bulk mode")},
    {S::ComboBox_Flow_Bump_debug, N_("Bump view")},
    {S::FrBarSpinEdit_Flow_Bump_Advect_Scaler, N_("Advect scale")},
    {S::FrBarSpinEdit_FlowPattern_u_Normalized, N_("u normalised")},
    {S::FrBarSpinEdit_GenApart_Thres0, N_("Threshold 0")},
    {S::FrBarSpinEdit_GenApart_Thres1, N_("Threshold 1")},
    {S::FrBarSpinEdit_GenApart_Mask_Range0, N_("Mask from")},
    {S::FrBarSpinEdit_GenApart_Mask_Range1, N_("Mask to")},
    {S::FrBarSpinEdit_GenApart_Mask_Range0_p2, N_("Mask from")},
    {S::FrBarSpinEdit_GenApart_Mask_Range1_p2, N_("Mask to")},
    {S::ComboBox_GenApart_Edge_Mode, N_("Edge")},
    {S::FrBarSpinEdit_GenApart_laplace_mul, N_("Laplace")},
    {S::ComboBox_GenApart_Blur_Mode, N_("Blur")},
    {S::FrBarSpinEdit_GenApart_BlurSize, N_("Size")},
    {S::FrBarSpinEdit_GenApart_BlurQual, N_("Quality")},
    {S::FrBarSpinEdit_GenApart_BlurDirCount, N_("Directions")},
    {S::FrBarSpinEdit_GenApart_BlurClamp, N_("Clamp")},
    {S::FrBarSpinEdit_GenApart_Remap0, N_("Remap 0")},
    {S::FrBarSpinEdit_GenApart_Remap1, N_("Remap 1")},
    {S::ComboBox_Debug_Paper_Vis, N_("Paper view")},
    {S::SpinEdit_vis_bias, N_("Bias")},
    {S::SpinEdit_vis_scale, N_("Scale")},
    {S::FrBarSpinEdit_alpha, N_("Loading alpha")},
    {S::SpinEdit_ArtworkFileVersion, N_("File Ver.")},
    {S::FrBarSpinEdit_RemoveLaidPureWaterSpread, N_("Spread")},
};

// The control kind of a row by its control's name: bar spin edits and spin edits, else by kind.
TRowWidget WidgetOfName(const TSettingDef& d) {
    const std::string_view n = d.Name;
    // Only the start of the name counts. "FrBSE" is tested on its own because a name such as
    // FrBSE_InteractiveLift_Thres_SDF0 does not begin with "FrBarSpinEdit". FrameSlider, ComboBox
    // and CheckBox names match none of the three and go on to rwAuto.
    if (n.starts_with("FrBarSpinEdit") || n.starts_with("FrBSE") || n.starts_with("SpinEdit"))
        return TRowWidget::rwSpinEdit;
    return TRowWidget::rwAuto;
}

// Takes the first text it finds: the table above, then the definition's caption, then the bare
// setting name. ComboBox_HQ_Mode, for example, reads "Quality" from the table whatever its
// definition says.
QString CaptionOf(TSettingId Id) {
    for (const TCaption& c : Captions)
        if (c.Id == Id) return Tr(c.Caption);
    const TSettingDef& d = TSettingsModel::Def(Id);
    // The first character is read to see whether the caption is empty, so a definition without a
    // caption must hold an empty string and not a null pointer. The name used in its place is not
    // translated.
    return *d.Caption ? Tr(d.Caption) : QString::fromUtf8(d.Name);
}

// A tab box as tall as the page it shows (not as its largest page), as narrow as that page allows
// (its tab bar scrolls).
class TPageTabs : public QTabWidget {
public:
    using QTabWidget::QTabWidget;
    // QTabWidget's own hint covers the largest of its pages; asking just the current one is what
    // lets the group shrink when a short tab is chosen.
    QSize sizeHint() const override { return Fit(currentWidget() ? currentWidget()->sizeHint() : QSize()); }
    QSize minimumSizeHint() const override {
        return Fit(currentWidget() ? currentWidget()->minimumSizeHint() : QSize());
    }
    // Follows the page on show, so a page whose rows wrap gets its real height for the width at
    // hand, and the answer can change with each tab switch.
    bool hasHeightForWidth() const override { return currentWidget() && currentWidget()->hasHeightForWidth(); }
    int heightForWidth(int Width) const override {
        QWidget* page = currentWidget();
        // -1 is Qt's answer for a widget whose height does not depend on its width.
        if (!page || !page->hasHeightForWidth()) return -1;
        // The page is given the full width and only the tab bar's height is added. AddTabs turns
        // on document mode, which draws no pane frame that would need room as well.
        return page->heightForWidth(Width) + tabBar()->minimumSizeHint().height();
    }

private:
    // Adds the tab bar to a page's size: the larger of the two widths, the sum of the heights. A
    // page of 200 by 300 under a bar of 80 by 24 gives 200 by 324. With no page the width passed
    // in is -1, so the bar's width is taken.
    QSize Fit(QSize page) const {
        // The minimum hint and not the full one: with scroll buttons on, the bar can be narrower
        // than its tabs laid side by side, so a group with many tabs does not force the panel
        // wider.
        const QSize bar = tabBar()->minimumSizeHint();
        return {std::max(page.width(), bar.width()), page.height() + bar.height()};
    }
};

// A caption wider than the docked panel allows goes on as many lines as it needs, broken at spaces.
QString WrappedCaption(const QString& Text, const QFontMetrics& Metrics) {
    // In the units of QFontMetrics, so the limit is a width on screen and not a number of
    // characters; a larger font breaks earlier.
    constexpr int MaxCaptionWidth = 170;
    // A text that already holds a line break is taken as laid out by hand and left alone, even if
    // one of its lines is too wide.
    if (Text.contains('\n') || Metrics.horizontalAdvance(Text) <= MaxCaptionWidth) return Text;
    QString out, line;
    // Runs of spaces shrink to one here, but just in texts that are wrapped; one that fits has
    // been returned unchanged above.
    for (const QString& word : Text.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        // The test for an empty line lets a single word wider than the limit stand whole on its
        // own line, with no blank line put before it. With words of 100, 60 and 80 and spaces of
        // 4, the first two make 164 and stay together; the third would make 248, so it starts the
        // second line.
        if (!line.isEmpty() && Metrics.horizontalAdvance(longer) > MaxCaptionWidth) {
            out += line + '\n';
            line = word;
        } else {
            line = longer;
        }
    }
    // The last line is still pending when the words run out, so it is added here, without a break
    // after it.
    return out + line;
}

} // namespace

// Makes no controls yet; it only starts to watch Box for its first show. A null Box is accepted:
// no filter is installed, and Build returns without doing anything.
TDebugPage::TDebugPage(TSettingsModel& Model, QScrollArea* Box, QObject* Parent)
    : QObject(Parent), FModel(Model), FBox(Box) {
    if (FBox) FBox->installEventFilter(this);
}

TDebugPage::~TDebugPage() {
    // The subscribed callbacks capture this page, so they have to leave the model before the page
    // goes; one left behind would run on a destroyed object.
    for (int t : FTokens)
        FModel.Unsubscribe(t);
}

// Acts on the box's Show event only, and hands the event on to the base class, whose answer of
// false lets the box handle it as usual.
bool TDebugPage::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FBox && Event->type() == QEvent::Show && !FBuilt) Build();
    return QObject::eventFilter(Watched, Event);
}

void TDebugPage::Build() {
    // With no box or no content widget it returns before FBuilt is set, so a later show can try
    // again. Once FBuilt is set, a second call cannot add the groups twice.
    if (FBuilt || !FBox || !FBox->widget()) return;
    // Set before the first group is made, so a Show event that arrives during the build does not
    // start another one.
    FBuilt = true;
    // Made hidden and shown at once, so the page lays out one time.
    FBox->widget()->setUpdatesEnabled(false);
    // The order of these calls is the order of the groups on the page, because AddGroup puts each
    // new group after the ones made before it.
    BuildBrushSim();
    BuildBrushSimAdvanced();
    BuildPaintSim();
    BuildPaintSimAdvanced();
    BuildPerformance();
    BuildUI();
    BuildPenID();
    BuildSettling();
    BuildLifting();
    BuildPremulAlpha();
    BuildGranulation();
    BuildVexelRendering();
    BuildStamp2D();
    BuildImport();
    BuildFlowMask();
    BuildGenApart();
    BuildDebug();
    BuildScreenOrientation();
    BuildSuperResolution();
    // Hides or shows the cache switches whenever the rendering choice changes. The direct call on
    // the next line gives the panel its state for the value the model holds now.
    FTokens.push_back(FModel.OnViewChange(S::ComboBox_CachedRendering, [this](TSettingId) { ApplyCacheFPSVisibility(); }));
    ApplyCacheFPSVisibility();
    // Writes the last known quality into a label that did not exist when the value was set, and
    // replaces the text the label was made with.
    SetQualityHQ(FQualityHQ);
    ApplyHostEnabled();
    // Runs after the last group is made, so a callback can reach any group, page, control or
    // button through the lookups. Painting is still off, so what the callbacks add appears
    // together with the rest. Empty callbacks are skipped.
    for (const auto& built : OnBuilt)
        if (built) built(*this);
    FBox->widget()->setUpdatesEnabled(true);
}

// Makes a group whose rolled-up state is tied both ways to the setting RollUp: the model gives the
// first state, a change by the user is written back, and a change in the model moves the panel.
// Name becomes both the object name and the key that Group looks up.
TExPanel* TDebugPage::AddGroup(const char* Name, const char* Caption, TSettingId RollUp) {
    // In Qt button texts a single ampersand marks a shortcut letter and is not drawn, so "A & B"
    // has to be passed as "A && B". The accessible names below take the text with the single one.
    auto* g = new TExPanel(Tr(Caption).replace("&", "&&"), FBox->widget());
    g->setObjectName(Name);
    g->setAccessibleName(Tr(Caption));
    g->CaptionButton()->setAccessibleName(Tr(Caption));
    // Done before the signal is connected, so putting the stored state on the panel cannot write
    // it back to the model.
    g->SetRolledUp(FModel.Bool(RollUp));
    connect(g, &TExPanel::RolledUpChanged, this, [this, RollUp](bool up) { FModel.SetBool(RollUp, up); });
    FTokens.push_back(FModel.OnViewChange(RollUp, [this, g, RollUp](TSettingId) {
        // The comparison ends the round trip. A click changes the panel, the panel writes the
        // model, and the model's notice comes back here, where both already agree and nothing more
        // is set.
        if (g->RolledUp() != FModel.Bool(RollUp)) g->SetRolledUp(FModel.Bool(RollUp));
    }));
    // The box's content widget must already have a QVBoxLayout when the build starts; the cast
    // does not check it.
    auto* l = static_cast<QVBoxLayout*>(FBox->widget()->layout());
    // Puts the group before the layout's last item, which so stays at the end. With three items
    // the group goes to index 2; for an empty layout the bound keeps the index at 0 instead of -1.
    l->insertWidget(std::max(l->count() - 1, 0), g);
    // A second group under the same name would take the first one's place in the lookup, so names
    // must differ.
    FGroups[Name] = g;
    return g;
}

// Adds an empty tab box to the group's client area. Name is only its object name; the box is not
// kept for lookup, so the builder passes the returned pointer on to AddPage.
QTabWidget* TDebugPage::AddTabs(TExPanel* Group, const char* Name) {
    auto* tabs = new TPageTabs(Group->Client());
    tabs->setObjectName(Name);
    tabs->setAccessibleName(Group->accessibleName());
    tabs->setDocumentMode(true);
    // Lets the bar scroll instead of asking for room for all its tabs; the narrow width in
    // TPageTabs::Fit relies on this.
    tabs->setUsesScrollButtons(true);
    Group->ClientLayout()->addWidget(tabs);
    // The size hints depend on the page on show, and a layout keeps hints it has already asked
    // for. Without this call the group would keep the height of the tab that was left. The tab box
    // is also the connection's context, so the link ends with it.
    connect(tabs, &QTabWidget::currentChanged, tabs, [tabs](int) { tabs->updateGeometry(); });
    return tabs;
}

// Makes one settings panel for Rows, names and captions its controls, and puts a command button
// under it for each id in Buttons. Views need to list only the rows that want something special,
// such as a precision. Returns the panel itself, which BuildPenID uses to add further rows to its
// form.
QWidget* TDebugPage::AddRowsTo(QWidget* Parent, QVBoxLayout* Layout, std::vector<TSettingId> Rows,
                               std::vector<TRowView> Views, std::vector<TSettingId> Buttons) {
    for (TSettingId id : Rows) {
        bool given = false;
        for (const TRowView& v : Views)
            given = given || v.Id == id;
        // A row the caller gave no view for gets one here, with the control its name calls for.
        if (!given) Views.push_back(TRowView(id, WidgetOfName(TSettingsModel::Def(id))));
    }
    // Views made just to set a precision may still be on rwAuto and get their kind from the name
    // here. A kind given outright, such as rwSpinEdit on the Tol page, is kept.
    for (TRowView& v : Views)
        if (v.Widget == TRowWidget::rwAuto) v.Widget = WidgetOfName(TSettingsModel::Def(v.Id));
    auto* p = new TSettingsPanel(FModel, Rows, Views, Parent);
    // Null if the panel is not laid out as a form; the caption labels further down are then left
    // as the panel made them.
    auto* form = qobject_cast<QFormLayout*>(p->layout());
    for (TSettingId id : Rows) {
        QWidget* w = p->WidgetOf(id);
        // An id the panel made no control for is passed over, so Control gives null for it later.
        if (!w) continue;
        const QString caption = CaptionOf(id);
        // The setting's own name becomes the object name, so a control can be found with findChild
        // under the same name the definitions use.
        w->setObjectName(QString::fromUtf8(TSettingsModel::Def(id).Name));
        w->setAccessibleName(caption);
        // A slider and a check box carry the caption themselves; for other controls it goes on the
        // form's label below.
        if (auto* s = qobject_cast<TFrameSlider*>(w)) s->SetCaption(caption);
        if (auto* c = qobject_cast<QCheckBox*>(w)) c->setText(WrappedCaption(caption, c->fontMetrics()));
        // A spin edit keeps room for its number; a row too narrow for both puts it under its caption.
        if (qobject_cast<TFrBarSpinEdit*>(w)) w->setMinimumWidth(96);
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Long item texts do not widen the page: the list drops down as wide as it needs.
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // Together with the policy above, the box asks for room for about eight characters
            // whatever its items are.
            c->setMinimumContentsLength(8);
        }
        // labelForField gives null for a control that has no label of its own in the form, so such
        // rows are skipped. The wrapping is measured with the label's font, as that is the one it
        // is drawn in.
        if (form)
            if (auto* l = qobject_cast<QLabel*>(form->labelForField(w))) l->setText(WrappedCaption(caption, l->fontMetrics()));
    }
    // Control searches this list; a panel left out of it could not have its rows found for
    // tooltips or by callers.
    FPanels.push_back(p);
    Layout->addWidget(p);
    for (TSettingId id : Buttons) {
        const TSettingDef& d = TSettingsModel::Def(id);
        // Button captions come straight from the setting's definition; the Captions table is not
        // consulted for them.
        auto* b = new QPushButton(Tr(d.Caption), Parent);
        b->setObjectName(QString::fromUtf8(d.Name));
        b->setAccessibleName(Tr(d.Caption));
        // A command that fails says so and leaves the page as it was (its row has sprung back).
        connect(b, &QPushButton::clicked, this, [this, id] {
            // A failure has to be caught inside the slot, since Qt does not support exceptions
            // that travel out through its signal delivery.
            try {
                // A command is kept as a boolean setting, and pressing the button means setting it
                // to true; what the command throws on the way comes back to this call.
                FModel.SetBool(id, true);
            } catch (const std::exception& e) {
                // The flag goes back to 0 before the message opens, so the command is not left
                // marked as pressed while the user reads it.
                FModel.SetValueSilently(id, 0.0);
                ShowErrorBox("Lumiwash", e.what());
            }
        });
        Layout->addWidget(b);
        // Keyed by the id's index, the same key Button uses. A button made twice for one id would
        // leave only the later one to be found.
        FButtons[id.Index] = b;
    }
    return p;
}

// Makes one tab: a page widget holding the rows, then the buttons, then a stretch. Name is the key
// for Page, while Title is what the tab shows, often shortened to keep the bar narrow.
QWidget* TDebugPage::AddPage(QTabWidget* Tabs, const char* Name, const char* Title, std::vector<TSettingId> Rows,
                             std::vector<TRowView> Views, std::vector<TSettingId> Buttons) {
    auto* page = new QWidget(Tabs);
    page->setObjectName(Name);
    page->setAccessibleName(Tr(Title));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 4);
    AddRowsTo(page, l, std::move(Rows), std::move(Views), std::move(Buttons));
    // The stretch takes the spare height, so the rows stay at the top. The rows' panel is item 0
    // of this layout, which is why builders insert extra widgets at index 1 to have them directly
    // below the rows.
    l->addStretch(1);
    Tabs->addTab(page, Tr(Title));
    FPages[Name] = page;
    return page;
}

// ---- brush simulation ------------------------------------------------------------------------------

void TDebugPage::BuildBrushSim() {
    TExPanel* g = AddGroup("scExPanel_Debug_Brush_Sim", N_("Brush Simulation"), S::scExPanel_Debug_Brush_Sim);
    QTabWidget* t = AddTabs(g, "PageControl_Debug_Brush_Sim");
    AddPage(t, "TabSheet23", N_("Misc"),
            {S::CheckBox_Link_Mesh, S::CheckBox_Tuft_Mesh, S::CheckBox_Depth_Test, S::CheckBox_RootTurn_Lock,
             S::CheckBox_MainBeforeLinkMesh, S::CheckBox_DabEnabled, S::FrameSlider_Pusher_Deg,
             S::FrameSlider_Eraser_FallOff_Width, S::FrameSlider_Eraser_FallOff_Ground});
    // The phone tilt sensor's listener and its reading's smoothing.
    if (QWidget* misc = FPages["TabSheet23"]) {
        auto* box = new QGroupBox(Tr(N_("Remote Tilt Sensor")), misc);
        box->setObjectName("GroupBox_Remote_Tilt_Sensor");
        box->setAccessibleName(box->title());
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        // The group box gets a settings panel of its own. Its rows are found through Control like
        // the others, because AddRowsTo records each panel it makes.
        AddRowsTo(box, bl,
                  {S::SpdBtn_RemoteSensor_Enabled, S::FrameSlider_Remote_Sensor_Filtering,
                   S::FrameSlider_Remote_Sensor_Compensate},
                  {TRowView(S::FrameSlider_Remote_Sensor_Filtering).WithPrecision(0),
                   TRowView(S::FrameSlider_Remote_Sensor_Compensate).WithPrecision(0)});
        // Index 1 is between the page's rows at 0 and the stretch; added at the end, the box would
        // sit below the stretch at the foot of the page.
        static_cast<QVBoxLayout*>(misc->layout())->insertWidget(1, box);
        // Where it is switched on, too: other devices reach it only when the set-up dialog allows.
        if (QWidget* on = Control(S::SpdBtn_RemoteSensor_Enabled))
            on->setToolTip(Tr(N_("Listens on this computer only, unless the Smart Device Tilt dialog lets devices on "
                                 "the network send readings")));
    }
    QWidget* geom = AddPage(t, "TabSheet_Brush_Mesh", N_("Geom."),
                            {S::FrameSlider_BrushMesh_Divisions, S::FrameSlider_BrushMesh_Sectors});
    // The tab has room for a short title only, so the full words go into the page's tooltip.
    geom->setToolTip(Tr(N_("Brush Mesh")));
    AddPage(t, "TabSheet52", N_("Motion"),
            {S::FrameSlider_Motion_Vector_Lerp, S::FrameSlider_Motion_Vector_Lerp_Feibai_Speed, S::FrameSlider_Motion_Thres});
    AddPage(t, "TabSheet_Stripe", N_("Stripe"),
            {S::ComboBox_BrushStripe, S::CheckBox_LinkStripe_Enabled, S::FrameSlider_Stripe_Min_Width,
             S::FrameSlider_Stripe_Max_Width, S::FrameSlider_Stripe_AA_Width, S::FrameSlider_Stripe_Pos_Lerp,
             S::FrameSlider_Stripe_ShiftScale, S::FrameSlider_Stripe_Mul, S::FrameSlider_Stripe_Thres_Low,
             S::FrameSlider_Stripe_Thres_Up, S::FrameSlider_Stripe_Rect_Thres, S::FrameSlider_Stripe_Rect_Thres_MainMesh,
             S::CheckBox_Stripe_Footprint_Center},
            {TRowView(S::FrameSlider_Stripe_ShiftScale).WithPrecision(1),
             TRowView(S::FrameSlider_Stripe_Rect_Thres).WithPrecision(0),
             TRowView(S::FrameSlider_Stripe_Rect_Thres_MainMesh).WithPrecision(0)});
    // Control can give null, so tooltips are set only on controls that were made. This has to come
    // after AddPage, which is what creates them.
    if (QWidget* w = Control(S::FrameSlider_Motion_Vector_Lerp_Feibai_Speed)) w->setToolTip(Tr(N_("Feibai Speed")));
    if (QWidget* w = Control(S::FrameSlider_Motion_Thres)) w->setToolTip(Tr(N_("Controls alpha of MainMesh Deposition")));
}

void TDebugPage::BuildBrushSimAdvanced() {
    TExPanel* g = AddGroup("scExPanel_Debug_Brush_Sim_Advanced", N_("Brush Simulation (Advanced)"),
                           S::scExPanel_Debug_Brush_Sim_Advanced);
    QTabWidget* t = AddTabs(g, "PageControl_Debug_Brush_Sim_Advanced");
    // The jump threshold reads "Off" at its maximum (the spine's jump detection is off there).
    AddPage(t, "TabSheet_Brush_Sim", N_("Sim"),
            {S::CheckBox_ContHessianUpdate, S::CheckBox_NormalizeAngles, S::FrameSlider_Jump_Threshold,
             S::CheckBox_Brush_Avoid_Spread_Fluctuate, S::CheckBox_EarlyExit},
            {TRowView(S::FrameSlider_Jump_Threshold).WithPrecision(1).WithOffValue(100)});
    // The three tolerances ask for four decimals, so small steps stay visible; the iteration limit
    // is a whole number and asks for none.
    QWidget* tol = AddPage(t, "TabSheet11", N_("Tol"),
            {S::SpinEdit_SQPTol, S::SpinEdit_SQP_FD_Tol, S::SpinEdit_SQP_Mach_EPS, S::FrameSlider_SQP_IterationLimit},
            {TRowView(S::SpinEdit_SQPTol, TRowWidget::rwSpinEdit).WithPrecision(4),
             TRowView(S::SpinEdit_SQP_FD_Tol, TRowWidget::rwSpinEdit).WithPrecision(4),
             TRowView(S::SpinEdit_SQP_Mach_EPS, TRowWidget::rwSpinEdit).WithPrecision(4),
             TRowView(S::FrameSlider_SQP_IterationLimit).WithPrecision(0)});
    if (QWidget* w = Control(S::FrameSlider_SQP_IterationLimit)) w->setToolTip(Tr(N_("Iteration limit")));
    // A read-out and not a setting: it has no id in the model, and its text comes from
    // ShowSQPIterations.
    FSQPItLabel = new QLabel(tol);
    FSQPItLabel->setObjectName("Label_SQP_It");
    FSQPItLabel->setToolTip(Tr(N_("Last Iteration Count")));
    FSQPItLabel->setAccessibleName(Tr(N_("Last Iteration Count")));
    // Added after the page's stretch, so the label sits at the bottom of the page and not right
    // under the rows.
    static_cast<QVBoxLayout*>(tol->layout())->addWidget(FSQPItLabel);
    // Shows the count kept so far, which may have arrived before the page was built.
    ShowSQPIterations(FSQPIterations);
    AddPage(t, "TabSheet_Rubber", N_("Rub"), {S::FrameSlider_Rubber_Degree, S::FrameSlider_Rubber_Lerp, S::FrameSlider_rubber_Sync_Freq});
    AddPage(t, "TabSheet_Footprint", N_("Ftprnt"),
            {S::FrameSlider_Depth_Max_Delta, S::FrameSlider_Dab_FeiBai_Thres, S::CheckBox_Dotted_Line, S::FrameSlider_Dotted_Line},
            {TRowView(S::FrameSlider_Dab_FeiBai_Thres).WithPrecision(1)});
    if (QWidget* w = Control(S::FrameSlider_Depth_Max_Delta))
        w->setToolTip(Tr(N_("For simulated curved depth in footprint generation")));
}

// ---- paint simulation ------------------------------------------------------------------------------

void TDebugPage::BuildPaintSim() {
    TExPanel* g = AddGroup("scExPanel_Debug_Paint_Sim", N_("Paint Simulation"), S::scExPanel_Debug_Paint_Sim);
    QTabWidget* t = AddTabs(g, "PageControl_Debug_Paint_Sim");
    AddPage(t, "TabSheet18", N_("Main"),
            {S::CheckBox_singleFrameProgress, S::FrameSlider_FlowSimFreq, S::CheckBox_ws_override, S::FrameSlider_ws_Override},
            {TRowView(S::FrameSlider_FlowSimFreq).WithPrecision(0)});
    if (QWidget* w = Control(S::CheckBox_singleFrameProgress)) w->setToolTip(Tr(N_("Press Space to step")));
    AddPage(t, "TabSheet19", N_("Prts"),
            {S::CheckBox_Color_Advection_Enabled, S::CheckBox_Mask_Evolution_Enabled, S::CheckBox_WaterFlow_LBM_Enabled,
             S::CheckBox_Dry_Mask_Evolution_Enabled, S::CheckBox_DryOnDryModeEnabled, S::CheckBox_MultiPass_Footprint,
             S::CheckBox_MultiPass_FB});
    AddPage(t, "TabSheet53", N_("Paint"), {S::FrameSlider_Aggre_Update_Frequency, S::FrameSlider_PaintSam_Mask_Thres},
            {TRowView(S::FrameSlider_Aggre_Update_Frequency).WithPrecision(0)});
    AddPage(t, "TabSheet_Stain", N_("Stain"), {S::FrameSlider_Stain_DryMask_Thres, S::FrameSlider_Stain_Src_Multiplier});
    AddPage(t, "TabSheet_PaintSm_Apart", N_("Aprt"), {S::FrBarSpinEdit_Apart_Scale, S::FrBarSpinEdit_Apart_Scale_forStripe});
    // The empty braces stand for the views: each row here takes the control its name calls for,
    // and the last list makes the button.
    AddPage(t, "TabSheet_PaintSim_DryMask", N_("DMsk"),
            {S::CheckBox_FPS_Acc_Mod, S::CheckBoxAlwaysUpdateDryMask, S::FrameSlider_FPSMod, S::FrameSlider_FPSMod_PressMod,
             S::FrameSlider_Fill_Thres, S::FrameSlider_Fill_Thres2},
            {}, {S::Button_DM_Fill});
    // Buttons are looked up with Button and not Control, since they belong to no settings panel.
    if (QPushButton* b = Button(S::Button_DM_Fill)) b->setToolTip(Tr(N_("For getting DM ready for erasing")));
}

void TDebugPage::BuildPaintSimAdvanced() {
    // The name has two underscores after "Debug", as its setting does, and Group finds it only in
    // that spelling.
    TExPanel* g = AddGroup("scExPanel_Debug__Paint_Sim_Advanced", N_("Paint Simulation (Advanced)"),
                           S::scExPanel_Debug__Paint_Sim_Advanced);
    QTabWidget* t = AddTabs(g, "PageControl_Debug_Paint_Sim_Advanced");
    AddPage(t, "TabSheet_Flow", N_("Flow"), {S::ComboBoxEx_Advection_Scheme});
    AddPage(t, "TabSheet_Precision", N_("Preci."), {S::ComboBox_Texture_Precision});
    AddPage(t, "TabSheet_WetMask", N_("WMsk"),
            {S::FrameSlider_WetMask_Sync_Interval, S::FrameSlider_WetMask_Sync_Thres, S::FrameSlider_WetMask_Sync_F0_Multiplier,
             S::CheckBox_FlowVector_Normalized},
            {TRowView(S::FrameSlider_WetMask_Sync_Interval).WithPrecision(0)});
    AddPage(t, "TabSheet_Blur", N_("Blur"),
            {S::ComboBox_Blur_Mode, S::CheckBox_BlurPassEnabled, S::SpinEdit_Blur_Pass_Count, S::FrameSlider_Blur_Wetness_Thres});
    AddPage(t, "TabSheet_Soften", N_("Sftn"),
            {S::SpinEdit_FixAggrePassCount, S::FrBarSpinEdit_AggreSoften_Thres, S::CheckBox_PusherUpdatesAggre,
             S::CheckBox_SoftenAggreAfterStroke, S::CheckBox_SoftenAggreAfterArtworkLoad},
            {}, {S::Button_FixAggre});
}

// ---- performance and UI ------------------------------------------------------------------------------

void TDebugPage::BuildPerformance() {
    TExPanel* g = AddGroup("scExPanel_Debug_Performance", N_("Performance"), S::scExPanel_Debug_Performance);
    QTabWidget* t = AddTabs(g, "PageControl_Debug_Performance");
    QWidget* cache = AddPage(t, "TabSheet_Cache", N_("Cache"), {S::ComboBox_CachedRendering, S::CheckBox_Cache_Direct_Render});
    if (QWidget* w = Control(S::CheckBox_Cache_Direct_Render)) w->setToolTip(Tr(N_("Show just active cache content (for debug)")));
    // The cache's own switches matter only while the view renders through the caches.
    FCacheFPSPanel = new QWidget(cache);
    FCacheFPSPanel->setObjectName("Panel_Rendering_Cache_FPS");
    FCacheFPSPanel->setAccessibleName(Tr(N_("Cache")));
    auto* fl = new QVBoxLayout(FCacheFPSPanel);
    fl->setContentsMargins(0, 0, 0, 0);
    // These three rows get a panel of their own inside one widget, so hiding that widget hides
    // them together and leaves the rendering choice above them in place.
    AddRowsTo(FCacheFPSPanel, fl, {S::CheckBox_Cache_Use_EmbeddedRendering, S::CheckBox_Cache_User_Timer, S::ComboBox_Cadencer});
    // At index 1, directly under the page's own rows, so the switches open up below the choice
    // that governs them.
    static_cast<QVBoxLayout*>(cache->layout())->insertWidget(1, FCacheFPSPanel);
    AddPage(t, "TabSheet_Debug_Performance_General", N_("Misc"),
            {S::CheckBox_UndoSubCopy, S::CheckBox_SaveUndo_StrokeUp, S::CheckBox_Scissoring, S::CheckBox_Stylus_Queuing});
    QWidget* rendering = AddPage(t, "TabSheet40", N_("Rendering"),
                                 {S::ComboBox_HQ_Mode, S::CheckBox_PatchEdgeColor, S::SpinEdit_PatchIndex});
    // The text given here does not stay: Build calls SetQualityHQ before painting is turned on
    // again, and that writes the real state.
    FQualityLabel = new QLabel(Tr(N_("(HQ)")), rendering);
    FQualityLabel->setObjectName("Label_QualityMode");
    FQualityLabel->setAccessibleName(Tr(N_("Quality indicator")));
    static_cast<QVBoxLayout*>(rendering->layout())->insertWidget(1, FQualityLabel);
    AddPage(t, "TabSheet_FileIO", N_("FileIO"),
            {S::CheckBox_FileIO_Ind_Zip, S::CheckBox_FileIO_Pack_Zip, S::CheckBox_ClearDryMaskzw});
}

void TDebugPage::ApplyCacheFPSVisibility() {
    // Index 0 of the rendering list is the one choice that shows the switches; any other index
    // hides them. Nothing happens while the panel has not been made.
    if (FCacheFPSPanel) FCacheFPSPanel->setVisible(FModel.Index(S::ComboBox_CachedRendering) == 0);
}

void TDebugPage::ShowSQPIterations(int Count) {
    // Kept even when there is no label yet, so a count reported before the first show is not lost.
    // A count of 12 is shown as "(12)".
    FSQPIterations = Count;
    if (FSQPItLabel) FSQPItLabel->setText(QStringLiteral("(%1)").arg(Count));
}

void TDebugPage::SetQualityHQ(bool HQ) {
    FQualityHQ = HQ;
    // High quality shows just two blanks, so the label catches the eye only when it reads LQ. The
    // value is stored first, for a label that is made later.
    if (FQualityLabel) FQualityLabel->setText(HQ ? "  " : "LQ");
}

void TDebugPage::BuildPenID() {
    // The values a pen's profile keeps; the profile list goes under them (its owner places it).
    TExPanel* g = AddGroup("scExPanel_Debug_PenID", N_("PenID"), S::scExPanel_Debug_PenID);
    // No tabs here: the rows go straight into the group, and the returned panel is kept because
    // the tilt read-outs are added to its form.
    QWidget* rows = AddRowsTo(g->Client(), g->ClientLayout(), {S::Edit_PenID_DisplayName, S::SpinEdit_PenID_LayerIndex});
    if (auto* form = qobject_cast<QFormLayout*>(rows->layout())) {
        // The kept tilt of a pen without its own: read-outs, written before the profile is saved.
        const TSettingId ids[2] = {S::Label_PenID_TiltX, S::Label_PenID_TiltY};
        // Adds TiltX at 0 and TiltY at 1 as plain labels in the same form, so they line up with
        // the editable rows above them. They are not part of a settings panel, so Control does not
        // find them.
        for (int i = 0; i < 2; ++i) {
            const TSettingId id = ids[i];
            auto* l = new QLabel(QString::fromStdString(FModel.Text(id)), rows);
            l->setObjectName(QString::fromUtf8(TSettingsModel::Def(id).Name));
            l->setAccessibleName(CaptionOf(id));
            form->addRow(CaptionOf(id), l);
            FPenIDTilt[i] = l;
            // The labels do not follow the model by themselves, so each gets a subscription. The
            // handler takes i and id by value, which keeps each one tied to its own label after
            // the loop has moved on.
            FTokens.push_back(FModel.OnViewChange(id, [this, i, id](TSettingId) {
                if (FPenIDTilt[i]) FPenIDTilt[i]->setText(QString::fromStdString(FModel.Text(id)));
            }));
        }
    }
}

void TDebugPage::BuildUI() {
    TExPanel* g = AddGroup("scExPanel_Debug_UI", N_("UI"), S::scExPanel_Debug_UI);
    QTabWidget* t = AddTabs(g, "PageControl_Debug_UI");
    QWidget* misc = AddPage(t, "TabSheet_Debug_UI_Misc", N_("Misc"),
                            {S::FrameSlider_Brush_Outline_Width, S::FrameSlider_Flash, S::CheckBox_WetAreaVis_combine,
                             S::FrameSlider_WetVisThres, S::FrameSlider_WetVisWeight, S::CheckBox_Force_Hidden_Brush,
                             S::ComboBoxEx_MouseMode, S::CheckBox_Rotate_Input_With_View},
                            {TRowView(S::FrameSlider_Brush_Outline_Width).WithPrecision(0)});
    // The canvas's background: a colour of the viewer, not a stored value.
    auto* row = new QWidget(misc);
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(6, 0, 6, 0);
    auto* base = new TFrameColorButton(row);
    base->setObjectName("FrColorButton_PaperBaseColor");
    base->SetHint(Tr(N_("Base Color")));
    base->setAccessibleName(Tr(N_("Base Color")));
    base->setFixedSize(92, 27);
    // White is set before the two handlers below are attached, so the starting colour is not sent
    // to the host as if the user had picked it.
    base->SetSelectedColorSilently(clWhite);
    // Used both while a colour is being picked and when the picking is done, so the canvas follows
    // the choice live. With no host callback set, a pick changes only the button.
    auto apply = [this](TColor c, int) {
        if (Host.SetSceneBackgroundColor) Host.SetSceneBackgroundColor(c);
    };
    base->OnColorPicking = apply;
    base->OnColorChangeDone = apply;
    auto* label = new QLabel(Tr(N_("Base Color")), row);
    label->setBuddy(base);
    rl->addWidget(base);
    rl->addWidget(label, 1);
    static_cast<QVBoxLayout*>(misc->layout())->insertWidget(1, row);
}

// ---- settling, lifting, alpha, granulation ------------------------------------------------------------

void TDebugPage::BuildSettling() {
    TExPanel* g = AddGroup("scExPanel_PaintSettling", N_("Paint Settling"), S::scExPanel_PaintSettling);
    auto* client = g->Client();
    // AddRowsTo puts buttons below its rows. To have the commands above the settings, they go into
    // a separate widget that is added to the group first.
    auto* buttons = new QWidget(client);
    auto* bl = new QVBoxLayout(buttons);
    bl->setContentsMargins(6, 0, 6, 0);
    g->ClientLayout()->addWidget(buttons);
    // Called without rows: the settings panel it makes stays empty and just the four buttons
    // follow.
    AddRowsTo(buttons, bl, {}, {},
              {S::Button_SettlePaint, S::Button_LiftPaint, S::Button_LiftPaintRegional, S::Button_FBMaskoutsettledpaint});
    if (QPushButton* b = Button(S::Button_LiftPaint)) b->setToolTip(Tr(N_("Global Lift")));
    if (QPushButton* b = Button(S::Button_LiftPaintRegional)) b->setToolTip(Tr(N_("Lift paint where wet")));
    AddRowsTo(client, g->ClientLayout(),
              {S::CheckBox_Settle_Auto_Regional, S::FrBarSpinEdit_DryUpFlagFallOff, S::FrBarSpinEdit_FllodFillSrcThres,
               S::FrBarSpinEdit_DryUpStrokeMaskingThress, S::CheckBox_onSettling_DryMaskFill,
               S::CheckBox_ClearFBOnSettlingWetPaint, S::FrBarSpinEdit_ClearFB_onsettlingWetPaint_Thres, S::CheckBox_SP_AlphaFix,
               S::CheckBox_SP_AlphaFix_thinOnly, S::FrBarSpinEdit_SP_SettleThre0, S::FrBarSpinEdit_SP_SettleThre1,
               S::FrBarSpinEdit_SP_SettleThre2, S::FrBarSpinEdit_FB_reduce_multiplier_top,
               S::FrBarSpinEdit_FB_reduce_multiplier_bottom, S::FrBarSpinEdit_FB_reduce_multiplier_LayerMerge,
               S::CheckBox_SP_FB_Remap, S::FrBarSpinEdit_SP_FB_Remap0, S::FrBarSpinEdit_SP_FB_Remap1,
               S::FrBarSpinEdit_SP_Patch_Remap0, S::FrBarSpinEdit_SP_Patch_Remap1, S::FrBarSpinEdit_SP_WetRange,
               S::FrBarSpinEdit_SP_WetThres});
}

void TDebugPage::BuildLifting() {
    TExPanel* g = AddGroup("scExPanel_PaintLifting", N_("Paint Lifting"), S::scExPanel_PaintLifting);
    AddRowsTo(g->Client(), g->ClientLayout(),
              {S::ComboBox_InteractiveLift, S::FrBarSpinEdit_InteractiveLift_Thres_Wetness0,
               S::FrBarSpinEdit_InteractiveLift_Thres_Wetness1, S::FrBSE_InteractiveLift_Thres_SDF0,
               S::FrBSE_InteractiveLift_Thres_SDF1});
}

void TDebugPage::BuildPremulAlpha() {
    TExPanel* g = AddGroup("scExPanel_PremulAlpha", N_("Premul Alpha"), S::scExPanel_PremulAlpha);
    // The empty braces again stand for the views; the two commands that change the alpha come
    // below the mode's list.
    AddRowsTo(g->Client(), g->ClientLayout(), {S::ComboBox_ArtworkAlphaMode}, {},
              {S::Button_MultiplyAlpha, S::Button_ReverseMultiplyAlpha});
}

void TDebugPage::BuildGranulation() {
    TExPanel* g = AddGroup("scExPanel_Granulation", N_("Granulation"), S::scExPanel_Granulation);
    AddRowsTo(g->Client(), g->ClientLayout(),
              {S::CheckBox_FullPageGranulation, S::CheckBox_OneMoreBacking, S::ComboBox_Debug_Granulation,
               S::ComboBox_Granulation_AlphaMode, S::FrBarSpinEdit_Granulation_Mode,
               S::FrBarSpinEdit_Granulation_Debug_ClampThres});
    if (QWidget* w = Control(S::CheckBox_FullPageGranulation))
        w->setToolTip(Tr(N_("In RGBA mode, also render BaseColor in bottom layer")));
}

// ---- settled-paint rendering, stamp, import ------------------------------------------------------------

void TDebugPage::BuildVexelRendering() {
    // The five Vexel check boxes take short captions such as "Bottom" and "Left" from the Captions
    // table; the three sliders listed in the views ask for one decimal.
    TExPanel* g = AddGroup("scExPanel_VexelRendering", N_("Vexel Rendering"), S::scExPanel_VexelRendering);
    AddRowsTo(g->Client(), g->ClientLayout(),
              {S::ComboBox_SettledPaintRenderMode, S::ComboBox_SP_Debug, S::FrameSlider_NewRender_ColorDiffThres,
               S::FrameSlider_Imprint_Transit, S::FrameSlider_Graininess, S::FrameSlider_Softness,
               S::ComboBox_SettledPaintRenderMode2, S::FrBarSpinEditSettleKnob0, S::FrBarSpinEditSettleKnob1,
               S::FrBarSpinEditSettleKnob2, S::FrBarSpinEditSettleKnob3, S::FrBarSpinEditSettleKnob1_vexel5,
               S::FrBarSpinEditSettleKnob2_Vexel5, S::CheckBox_Vexel_B, S::CheckBox_Vexel_L, S::CheckBox_Vexel_O,
               S::CheckBox_Vexel_R, S::CheckBox_Vexel_T, S::CheckBox_ApplyPaperTex, S::CheckBox_Vexel_V4_5_BlendEnabled,
               S::CheckBox_Vexel_DiamondSampling, S::FrBarSpinEdit_Vexel_central_mask, S::FrBarSpinEdit_Vexel45_Blend,
               S::FrBarSpinEdit_SP_Apart, S::FrBarSpinEdit_SP_wetDryTransit, S::FrBarSpinEdit_CleanFBApart,
               S::FrBarSpinEdit_CleanFBLOD, S::CheckBox_CleanColorDebug, S::FrBarSpinEdit_CleanFBHiddenColorT0,
               S::FrBarSpinEdit_CleanFBHiddenColorT1, S::FrBarSpinEdit_CleanFBHiddenColorWetThres},
              {TRowView(S::FrameSlider_Imprint_Transit).WithPrecision(1), TRowView(S::FrameSlider_Graininess).WithPrecision(1),
               TRowView(S::FrameSlider_Softness).WithPrecision(1)},
              {S::Button_CleanFBHiddenColor});
}

void TDebugPage::BuildStamp2D() {
    TExPanel* g = AddGroup("scExPanel_Stamp2D", N_("Stamp2D"), S::scExPanel_Stamp2D);
    // The three buttons show the captions of their definitions, so a button whose name says
    // little, like Button10, has to be described there.
    AddRowsTo(g->Client(), g->ClientLayout(),
              {S::FrBarSpinEdit_PickupSize, S::FrBarSpinEdit_FallOffP0, S::FrBarSpinEdit_FallOffP1,
               S::FrBarSpinEdit_Blender_StepInTexel, S::FrBarSpinEdit_Stamp2D_Scaling},
              {}, {S::Button10, S::Button11, S::Button_GenGuassian});
}

void TDebugPage::BuildImport() {
    TExPanel* g = AddGroup("scExPanel_Import", N_("Import Settled Paint"), S::scExPanel_Import);
    AddRowsTo(g->Client(), g->ClientLayout(), {S::CheckBox_Paste_Replace, S::CheckBox_Import_AutoStage, S::FrBarSpinEdit_Import_Stage},
              {}, {S::Button_ImportRunStage});
}

// ---- lookups -------------------------------------------------------------------------------------------

TExPanel* TDebugPage::Group(const std::string& Name) const {
    // find is used because the method is const and a lookup must not add an entry. An unknown
    // name, or a call before the build, gives null.
    const auto it = FGroups.find(Name);
    return it == FGroups.end() ? nullptr : it->second;
}

// Takes the page's object name, such as "TabSheet_Cache", and not the title shown on the tab.
// Gives null for an unknown name or before the build.
QWidget* TDebugPage::Page(const std::string& Name) const {
    const auto it = FPages.find(Name);
    return it == FPages.end() ? nullptr : it->second;
}

QWidget* TDebugPage::Control(TSettingId Id) const {
    // Asks the panels in the order they were made and returns the first match, so an id placed in
    // two groups gives the control of the earlier one. Command buttons are not in these panels.
    for (TSettingsPanel* p : FPanels)
        if (QWidget* w = p->WidgetOf(Id)) return w;
    return nullptr;
}

QPushButton* TDebugPage::Button(TSettingId Id) const {
    // Finds only ids that were passed to AddRowsTo or AddPage as buttons; a setting shown as a row
    // gives null here.
    const auto it = FButtons.find(Id.Index);
    return it == FButtons.end() ? nullptr : it->second;
}

} // namespace lw
