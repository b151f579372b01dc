/*
 * Builds the SFX page's controls, ties each to a row of the settings model, and copies row changes
 * into the SFX counter FMan. A change goes from control to model, then through WriteRowToManager
 * into FMan or a Host hook; FMan answers through the callbacks set in Bind, which refresh the
 * frame label and hints and read the control map's pixel. Two image panels supply the control and
 * colour maps, and TSuminagashi wraps the palette editor. Bind must come before Init, which hands
 * the bound images and storage to the panels; MyOnAfterShow finishes the set-up once, and Finalize
 * saves. PerformSim plays one sequence frame in a loop of its own.
 */
#include "uFrSFX.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

#include "uExPanel.h"
#include "uFormDockable.h"
#include "uFrBarSpinEdit.h"
#include "uFrFrameNavigator.h"
#include "uFrGradientEditSet.h"
#include "uFrLEDButton.h"
#include "uFrameProfileManager.h"
#include "uFrameSlider.h"
#include "uPanelValues.h"
#include "uProfileManager.h"
#include "uQtTranslate.h"
#include "uSettingBinding.h"
#include "uTranslate.h"
#include "uUIRefImage.h"

namespace lw {

using X = TSFXCtl;

namespace {

// Section name shared by RestorePageState and SavePageState. Changing it makes the roll-up states
// and scroll position saved earlier unreachable.
constexpr const char* kPageSection = "FrSFX";

// Calls a Host hook only if one is set, so an unset hook is skipped without an error. Any result
// of the hook is dropped; a hook whose answer matters, such as Host.Quitting, is tested and called
// directly instead.
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

// The channel a list names (a list without a selection reads its first item).
int32_t Channel(const TSettingsModel& m, TSettingId id) {
    // The clamp keeps the result a valid index into four channels: -1 (no selection) gives 0, 2
    // stays 2, and 7 would give 3.
    return std::clamp(m.Index(id), 0, 3);
}

} // namespace

// ---- TSuminagashi -----------------------------------------------------------------------------------

TSuminagashi::TSuminagashi(TSettingsModel& Model, QWidget* Slot, float DPIScale)
    : FModel(Model), FSlot(Slot), FDPIScale(DPIScale) {
    // Slot must already have a layout, since the next line uses it unchecked. BuildControls gives
    // Panel_SuminagashiPalette one before the page creates this object.
    FEditor = new TFrGradientEditSet(Model, Slot);
    Slot->layout()->addWidget(FEditor);
}

// A null Palettes leaves the editor's presets as they are, while the texture and the context
// callback are replaced on each call, even with empty values.
void TSuminagashi::Bind(TProfileManager* Palettes, TGLTexture* LUT, std::function<void()> MakeCurrent) {
    if (Palettes) FEditor->SetPresets(*Palettes);
    FEditor->TargetTexture = LUT;
    FEditor->MakeTargetCurrent = std::move(MakeCurrent);
}

void TSuminagashi::Init(float DPIScale, std::function<void()> OnPaletteEdited) {
    FDPIScale = DPIScale;
    FEditor->Init(DPIScale);
    FEditor->SetOnPaletteEdited(std::move(OnPaletteEdited));
}

void TSuminagashi::ApplyColorPalette() {
    FEditor->ApplyColorPalette();
}

// Switches both the slot widget and the editor, because the editor has an enabled state of its own
// besides the one Qt passes down from the parent.
void TSuminagashi::SetEnabled(bool On) {
    FSlot->setEnabled(On);
    FEditor->SetEnabled(On);
}

void TSuminagashi::Finalize() {
    FEditor->Finalize();
}

float TSuminagashi::SuminagashiLUTScale() const {
    // The lw:: prefix is needed: without it the name would resolve to this member, which takes no
    // argument, and the call would not compile.
    return lw::SuminagashiLUTScale(FModel);
}

bool TSuminagashi::LUTEnabled() const {
    return SuminagashiLUTEnabled(FModel);
}

bool TSuminagashi::AutoWetPaper() const {
    return SuminagashiAutoWetPaper(FModel);
}

// ---- building ---------------------------------------------------------------------------------------

TFrSFX::TFrSFX(TSettingsModel* Model, TSFXMan& Man) : TToolFrame("FrSFX", "SFX"), FModel(Model), FMan(Man) {
    // Without a model the page stays empty: no controls, panels, palette editor or subscriptions.
    // That is why later methods test FModel or the panel pointers before using them.
    if (!FModel) return;
    InstallSFXRules(*FModel);
    BuildControls();
    CreateImagePanels();
    FSuminagashi = std::make_unique<TSuminagashi>(*FModel, Panel_SuminagashiPalette, DPIScale());
    // Subscribing comes last so that no row handler can run on a half-built page.
    // SuminagashiChange, for one, uses FSuminagashi without a check.
    WatchModel();
    FSavedSFXDisplayMode = FModel->Index(X::ComboBox_SFX_debugMode);
}

TFrSFX::~TFrSFX() {
    // The counter and the presets outlive the page: they forget it.
    if (FBound) {
        FMan.SetOnCounterTick(nullptr);
        FMan.SetOnCounterReset(nullptr);
        FMan.SetOnGetControlCodes(nullptr);
        // Puts back the handler that Bind found and wrapped. The wrapper holds this page's
        // pointer, so leaving it in place would let the next preset change call into a destroyed
        // page.
        if (FPresets) FPresets->OnAfterProfileChange = FPresetsAfterChange;
    }
    // The subscribed handlers hold this page's pointer too, so each token taken in WatchModel is
    // given back here.
    if (FModel)
        for (int t : FTokens)
            FModel->Unsubscribe(t);
}

// Inserts the section before the layout's last item, so sections keep their order of creation and
// that item stays at the bottom: with one item present the first section goes to index 0, the next
// to index 1. The scroll content must have a QVBoxLayout, as the cast is unchecked. Name becomes
// the object name, from which the saved roll-up key is built.
TExPanel* TFrSFX::AddSection(const char* Name, const char* Caption) {
    auto* p = new TExPanel(Tr(Caption), ScrollContent());
    p->setObjectName(Name);
    p->setAccessibleName(Tr(Caption));
    auto* l = static_cast<QVBoxLayout*>(ScrollContent()->layout());
    l->insertWidget(l->count() - 1, p);
    FSections.push_back(p);
    return p;
}

// Registers a control under its row so that Control can find it later, and names the widget after
// the setting. Returns the same widget, which lets the builders cast it back to its own type.
QWidget* TFrSFX::Bound(TSettingId Id, QWidget* W) {
    const TSettingDef& d = TSettingsModel::Def(Id);
    W->setObjectName(d.Name);
    FControls.emplace_back(Id, W);
    return W;
}

// Linear search that returns the first match, or nullptr for a row never passed to Bound. Callers
// must check the result.
QWidget* TFrSFX::Control(TSettingId Id) const {
    for (const auto& [id, w] : FControls)
        if (id == Id) return w;
    return nullptr;
}

void TFrSFX::BuildControls() {
    TSettingsModel& m = *FModel;
    // These builders share one pattern: create the widget, translate its texts, bind it to the
    // row, then register it through Bound. Texts passed in are the untranslated ones, and Tr is
    // applied here, so a caller must not translate them first.
    auto led = [&](TSettingId id, const char* caption, const char* hint) {
        auto* b = new TFrLEDButton;
        b->SetCaption(Tr(caption));
        b->setToolTip(Tr(hint));
        b->setAccessibleName(Tr(caption));
        b->setAccessibleDescription(Tr(hint));
        BindSetting(m, id, b);
        return static_cast<TFrLEDButton*>(Bound(id, b));
    };
    auto spin = [&](TSettingId id, const char* hint, bool whole) {
        auto* e = new TFrBarSpinEdit;
        e->SetValueType(whole ? TValueType::scvtInteger : TValueType::scvtFloat);
        e->SetPrecision(whole ? 0 : 2);
        e->SetHint(Tr(hint));
        e->setAccessibleName(Tr(hint));
        e->setMinimumWidth(48); // the page never grows wider than its window
        // With the Ignored policy the layout disregards the edit's preferred width, so the edit
        // can shrink to the 48 pixels set above and otherwise takes the room its column has.
        e->setSizePolicy(QSizePolicy::Ignored, e->sizePolicy().verticalPolicy());
        BindSetting(m, id, e);
        return static_cast<TFrBarSpinEdit*>(Bound(id, e));
    };
    auto combo = [&](TSettingId id, const char* hint) {
        auto* c = new QComboBox;
        const TSettingDef& d = TSettingsModel::Def(id);
        for (int i = 0; i < SettingItemCount(d); ++i)
            c->addItem(Tr(std::string(SettingItem(d, i))));
        c->setToolTip(Tr(hint));
        c->setAccessibleName(Tr(hint));
        // The width is worked out from the minimum length of two characters set below, not from
        // the longest item, so a long translated item cannot widen the page.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(2);
        BindSetting(m, id, c);
        return static_cast<QComboBox*>(Bound(id, c));
    };
    auto check = [&](TSettingId id) {
        auto* c = new QCheckBox(Tr(TSettingsModel::Def(id).Caption));
        BindSetting(m, id, c);
        return static_cast<QCheckBox*>(Bound(id, c));
    };
    auto slider = [&](TSettingId id, int precision) {
        auto* s = new TFrameSlider;
        s->SetCaption(Tr(TSettingsModel::Def(id).Caption));
        s->SetPrecision(precision);
        s->setAccessibleName(Tr(TSettingsModel::Def(id).Caption));
        BindSetting(m, id, s);
        return static_cast<TFrameSlider*>(Bound(id, s));
    };

    // Control Map: the map's panel, then the block, sink, source, counter and option rows.
    scExPanel_SFX_CtrlMap = AddSection("scExPanel_SFX_CtrlMap", N_("Control Map"));
    Panel_SFXMap_RefImage = new QWidget;
    Panel_SFXMap_RefImage->setObjectName("Panel_SFXMap_RefImage");
    new QVBoxLayout(Panel_SFXMap_RefImage);
    Panel_SFXMap_RefImage->layout()->setContentsMargins(0, 0, 0, 0);
    scExPanel_SFX_CtrlMap->ClientLayout()->addWidget(Panel_SFXMap_RefImage);
    Panel_SrcMapControlUI = new QWidget;
    Panel_SrcMapControlUI->setObjectName("Panel_SrcMapControlUI");
    auto* g = new QGridLayout(Panel_SrcMapControlUI);
    g->setContentsMargins(4, 4, 4, 4);
    g->setColumnStretch(1, 1);
    int row = 0;
    // Adds one grid row: the switch in column 0, the multiplier in the stretching column 1, the
    // channel list in column 2. It advances row itself, so the calls below fix the order on
    // screen.
    auto channelRow = [&](TSettingId ledId, const char* caption, const char* hint, TSettingId spinId,
                          const char* spinHint, TSettingId comboId) {
        g->addWidget(led(ledId, caption, hint), row, 0);
        g->addWidget(spin(spinId, spinHint, false), row, 1);
        g->addWidget(combo(comboId, "Channel to use"), row, 2);
        ++row;
    };
    channelRow(X::FrLEDButton_SFX_Block, N_("Block"), N_("Enable Block Channel"), X::BMDSpinEdit_SFX_Block,
               N_("Block Multipler"), X::ComboBox_SFX_Block_Channel);
    channelRow(X::FrLEDButton_SFX_Sink, N_("Sink"), N_("Enable Sink Channel"), X::BMDSpinEdit_SFX_Sink,
               N_("Sink Multipler"), X::ComboBox_SFX_Sink_Channel);
    channelRow(X::FrLEDButton_SFX_Src, N_("Src"), N_("Enable Source Channel"), X::BMDSpinEdit_SFX,
               N_("Source Multipler"), X::ComboBox_SFX_Src_Channel);
    g->addWidget(led(X::FrLEDButton_SFX_GO1, N_("GO"), N_("Start SFX frames")), row, 0);
    auto* counter = new QWidget;
    auto* cl = new QHBoxLayout(counter);
    cl->setContentsMargins(0, 0, 0, 0);
    Label_FrameCounter = new QLabel("000 /");
    Label_FrameCounter->setObjectName("Label_FrameCounter");
    Label_FrameCounter->setToolTip(Tr("Frame Counter"));
    Label_FrameCounter->setAccessibleName(Tr("Frame Counter"));
    cl->addWidget(Label_FrameCounter);
    cl->addWidget(spin(X::BMDSpinEdit_SFX_MaxFrameCount, N_("Max Frame Count"), true), 1);
    g->addWidget(counter, row, 1, 1, 2);
    ++row;
    g->addWidget(spin(X::BMDSpinEdit_SFX_MaxFrameCountDelta, N_("Max Frame Count Delta"), true), row, 1);
    g->addWidget(combo(X::ComboBox_SFX_Count_Mod_Channel, N_("Channel to use")), row, 2);
    ++row;
    g->addWidget(led(X::FrLEDButton_MaxFrameCountMod, N_("Mod"), N_("Enable Count Modulation")), row, 0);
    PB_CountMod_Indicator = new QProgressBar;
    PB_CountMod_Indicator->setObjectName("PB_CountMod_Indicator");
    // The bar shows a percentage. UpdateCountHints clamps to the same 0 to 100 range and enables
    // the bar only while count modulation is on.
    PB_CountMod_Indicator->setRange(0, 100);
    PB_CountMod_Indicator->setValue(0);
    PB_CountMod_Indicator->setTextVisible(false);
    PB_CountMod_Indicator->setMaximumHeight(10);
    PB_CountMod_Indicator->setEnabled(false);
    PB_CountMod_Indicator->setAccessibleName(Tr("Count Modulation"));
    g->addWidget(PB_CountMod_Indicator, row, 1, 1, 2);
    ++row;
    g->addWidget(check(X::CheckBox_SFX_AlwaysApplyBlock), row++, 0, 1, 3);
    g->addWidget(check(X::CheckBox_SFX_DryPaperWhenCounterStops), row++, 0, 1, 3);
    scExPanel_SFX_CtrlMap->ClientLayout()->addWidget(Panel_SrcMapControlUI);

    // Src Color Map.
    scExPanel_SrcColorMap = AddSection("scExPanel_SrcColorMap", N_("Src Color Map"));
    Panel_SrcColMap_RefImage = new QWidget;
    Panel_SrcColMap_RefImage->setObjectName("Panel_SrcColMap_RefImage");
    new QVBoxLayout(Panel_SrcColMap_RefImage);
    Panel_SrcColMap_RefImage->layout()->setContentsMargins(0, 0, 0, 0);
    scExPanel_SrcColorMap->ClientLayout()->addWidget(Panel_SrcColMap_RefImage);
    Panel_SrcColapEnable = new QWidget;
    Panel_SrcColapEnable->setObjectName("Panel_SrcColapEnable");
    auto* ce = new QHBoxLayout(Panel_SrcColapEnable);
    ce->setContentsMargins(4, 4, 4, 4);
    ce->addWidget(led(X::FrLEDButton_SFX_SrcColorMap, N_("Src Color"), N_("Enable Source Color Map")));
    ce->addWidget(check(X::CheckBox_SFX_FillColorFirstFrame), 1);
    // Nothing reads it yet: shown, kept in the presets, not for the user to change.
    m.SetEnabled(X::CheckBox_SFX_FillColorFirstFrame, false);
    scExPanel_SrcColorMap->ClientLayout()->addWidget(Panel_SrcColapEnable);

    // Suminagashi: the switch, the palette editor's slot, the bottom panel.
    scExPanel_Suminagashi = AddSection("scExPanel_Suminagashi", N_("Suminagashi"));
    auto* sw = check(X::scGPSwitch_Suminagashi);
    scExPanel_Suminagashi->ClientLayout()->addWidget(sw);
    Panel_SuminagashiPalette = new QWidget;
    Panel_SuminagashiPalette->setObjectName("Panel_SuminagashiPalette");
    Panel_SuminagashiPalette->setAccessibleName(Tr("Palette"));
    new QVBoxLayout(Panel_SuminagashiPalette);
    Panel_SuminagashiPalette->layout()->setContentsMargins(0, 0, 0, 0);
    scExPanel_Suminagashi->ClientLayout()->addWidget(Panel_SuminagashiPalette);
    Panel_suminagahsiBottomPanel = new QWidget;
    Panel_suminagahsiBottomPanel->setObjectName("Panel_suminagahsiBottomPanel");
    auto* bl = new QGridLayout(Panel_suminagahsiBottomPanel);
    bl->setContentsMargins(4, 4, 4, 4);
    // One option a row: side by side, the longer translations made the page wider than its window.
    bl->addWidget(check(X::CheckBox_LUT), 0, 0);
    bl->addWidget(check(X::CheckBox_Suminagashi_AutoWetPaper), 1, 0);
    bl->addWidget(slider(X::FrameSlider_SuminagashiFlowRange, 0), 2, 0);
    scExPanel_Suminagashi->ClientLayout()->addWidget(Panel_suminagahsiBottomPanel);

    // Sequence Output.
    scExPanel_SFX_SequenceOutput = AddSection("scExPanel_SFX_SequenceOutput", N_("Sequence Output"));
    auto* so = new QWidget;
    auto* sl = new QGridLayout(so);
    sl->setContentsMargins(4, 4, 4, 4);
    sl->addWidget(check(X::CheckBox_SFX_Sequence_Frame_Anew), 0, 0, 1, 2);
    sl->addWidget(check(X::CheckBox_SFX_WetPaperFirst), 1, 0, 1, 2);
    auto* cmLabel = new QLabel(Tr("Color Maps"));
    sl->addWidget(cmLabel, 2, 0);
    QComboBox* cm = combo(X::ComboBox_SFX_Input_ColorMap_Mode, N_("Color Maps"));
    cmLabel->setBuddy(cm);
    sl->addWidget(cm, 2, 1);
    Button_OutputSequenceToFiles = new QPushButton(Tr("Output..."));
    Button_OutputSequenceToFiles->setObjectName("Button_OutputSequenceToFiles");
    // Stays disabled until UpdateOutputButton finds a sequence folder named in at least one of the
    // two image panels.
    Button_OutputSequenceToFiles->setEnabled(false);
    connect(Button_OutputSequenceToFiles, &QPushButton::clicked, this,
            [this] { Run(Host.OpenSequenceOutput, *this); });
    sl->addWidget(Button_OutputSequenceToFiles, 3, 0, 1, 2);
    sl->setColumnStretch(1, 1);
    scExPanel_SFX_SequenceOutput->ClientLayout()->addWidget(so);

    // Misc.
    scExPanel_Misc = AddSection("scExPanel_Misc", N_("Misc"));
    auto* mw = new QWidget;
    auto* ml = new QGridLayout(mw);
    ml->setContentsMargins(4, 4, 4, 4);
    ml->addWidget(slider(X::FrameSlider_SuperFlow, 0), 0, 0, 1, 2);
    auto* dLabel = new QLabel(Tr("SFX Display"));
    ml->addWidget(dLabel, 1, 0);
    QComboBox* d = combo(X::ComboBox_SFX_debugMode, N_("SFX Display"));
    dLabel->setBuddy(d);
    ml->addWidget(d, 1, 1);
    ml->setColumnStretch(1, 1);
    scExPanel_Misc->ClientLayout()->addWidget(mw);
}

// Fills the two holder widgets, whose layouts BuildControls has already made. The load and clear
// handlers are attached here, before Init initialises the panels and restores their settings, so
// they are in place for whatever that triggers.
void TFrSFX::CreateImagePanels() {
    auto make = [this](QWidget* parent, const char* friendly, const char* hint) {
        auto* p = new TUIRefImage(parent);
        parent->layout()->addWidget(p);
        p->SetLightboxEnabled(false);
        if (p->SpdBtn_Flip) p->SpdBtn_Flip->hide();
        p->SetDimLimit(-1);
        p->FriendlyName = friendly;
        p->SetCopyEnabled(false);
        p->RestoreFile = true;
        p->setToolTip(Tr(hint));
        p->OnBeforeLoading = [this](TUIRefImage& s) { BeforeLoading(s); };
        p->show();
        return p;
    };
    UIRefImageSFXSrcCtrlMap = make(Panel_SFXMap_RefImage, "SFX Map", N_("SFX Map"));
    UIRefImageSFXSrcCtrlMap->setObjectName("UIRefImageSFXSrcCtrlMap");
    UIRefImageSFXSrcCtrlMap->OnAfterLoading = [this](TUIRefImage&) { SFXMapAfterLoading(); };
    UIRefImageSFXSrcCtrlMap->OnClear = [this](TUIRefImage&) { PanelCleared(true); };
    UIRefImageSFXSrcColMap = make(Panel_SrcColMap_RefImage, "SFX Src Color Map", N_("SFX Source Color Map"));
    UIRefImageSFXSrcColMap->setObjectName("UIRefImageSFXSrcColMap");
    UIRefImageSFXSrcColMap->OnAfterLoading = [this](TUIRefImage&) { ColMapAfterLoading(); };
    UIRefImageSFXSrcColMap->OnClear = [this](TUIRefImage&) { PanelCleared(false); };
}

void TFrSFX::WatchModel() {
    for (const TSettingDef& d : SettingDefsOf(TSettingOwner::soSFX)) {
        // Find is dereferenced unchecked because the name comes from the same owner's definitions
        // and so must exist. Each row gets its own subscription, and its token is kept for the
        // destructor.
        const TSettingId id = *FModel->Find(TSettingOwner::soSFX, d.Name);
        FTokens.push_back(FModel->OnChange(id, [this](TSettingId i) { WriteRowToManager(i); }));
    }
}

// ---- the rows into the counter ------------------------------------------------------------------------

void TFrSFX::WriteRowToManager(TSettingId Id) {
    TSettingsModel& m = M();
    auto multiplier = [&](TSFXInput in, TSettingId spinId) { FMan.SetMultiplier(in, m.Float(spinId)); };
    // A switch change sends the multiplier along with the on/off state. ApplySFXSettings relies on
    // this: it lists the three switches but not their multiplier rows.
    auto led = [&](TSFXInput in, TSettingId ledId, TSettingId spinId) {
        FMan.SetSFXEnabled(in, m.Bool(ledId));
        multiplier(in, spinId);
    };
    // Turns the model-wide row index into an X enumerator by subtracting the index of X's zero
    // value. If that row stood at index 40, Id.Index 43 would give the enumerator with value 3.
    // This holds only while the enumerators run in the same unbroken order as the rows.
    switch (static_cast<X>(Id.Index - TSettingId(X{}).Index)) {
    case X::BMDSpinEdit_SFX:
        multiplier(siSource, Id);
        break;
    case X::BMDSpinEdit_SFX_Sink:
        multiplier(siSink, Id);
        break;
    case X::BMDSpinEdit_SFX_Block:
        multiplier(siBlock, Id);
        break;
    case X::FrLEDButton_SFX_Src:
        led(siSource, Id, X::BMDSpinEdit_SFX);
        break;
    case X::FrLEDButton_SFX_Sink:
        led(siSink, Id, X::BMDSpinEdit_SFX_Sink);
        break;
    case X::FrLEDButton_SFX_Block:
        led(siBlock, Id, X::BMDSpinEdit_SFX_Block);
        break;
    case X::ComboBox_SFX_Src_Channel:
        FMan.ChannelIndices[siSource] = Channel(m, Id);
        break;
    case X::ComboBox_SFX_Sink_Channel:
        FMan.ChannelIndices[siSink] = Channel(m, Id);
        break;
    case X::ComboBox_SFX_Block_Channel:
        FMan.ChannelIndices[siBlock] = Channel(m, Id);
        break;
    case X::BMDSpinEdit_SFX_MaxFrameCount:
        // The row holds a float while the counter takes whole frames, so the value is rounded to
        // the nearest: 99.6 becomes 100, where a plain cast would give 99.
        FMan.SetMaxFrameCount(static_cast<int32_t>(std::lround(m.Float(Id))));
        break;
    case X::BMDSpinEdit_SFX_MaxFrameCountDelta:
        FMan.SetMaxFrameCountDelta(static_cast<int32_t>(std::lround(m.Float(Id))));
        break;
    case X::ComboBox_SFX_Count_Mod_Channel:
        // An empty selection is replaced by the first item in the model itself, so the list shows
        // the channel really used. The write is silent so that it does not call this handler
        // again.
        if (m.Index(Id) < 0) m.SetValueSilently(Id, 0);
        FMan.ChannelIndices[siFrameCount] = Channel(m, Id);
        FMan.ApplyControlCodes();
        RefreshCountHints();
        break;
    case X::FrLEDButton_MaxFrameCountMod:
        FMan.SetFrameCounterModEnabled(m.Bool(Id));
        FMan.ApplyControlCodes();
        RefreshCountHints();
        break;
    case X::CheckBox_SFX_AlwaysApplyBlock:
        FMan.AlwaysApplyBlock = m.Bool(Id);
        break;
    case X::CheckBox_SFX_DryPaperWhenCounterStops:
        FMan.DryPaperOnCounterStop = m.Bool(Id);
        break;
    case X::FrLEDButton_SFX_SrcColorMap:
        FMan.SrcColMapEnabled = m.Bool(Id);
        break;
    case X::CheckBox_SFX_FillColorFirstFrame:
        FMan.FillColorFirstFrame = m.Bool(Id);
        break;
    case X::CheckBox_SFX_Sequence_Frame_Anew:
        FMan.StartAnew = m.Bool(Id);
        break;
    case X::CheckBox_SFX_WetPaperFirst:
        FMan.WetPaperFirst = m.Bool(Id);
        break;
    case X::ComboBox_SFX_Input_ColorMap_Mode:
        if (m.Index(Id) < 0) m.SetValueSilently(Id, 0);
        // Only index 1 selects cmFirstOnly; every other index means cmLoop. ColorMapMode repeats
        // this mapping, so the two must be changed together.
        FMan.ColorMapMode = m.Index(Id) == 1 ? cmFirstOnly : cmLoop;
        break;
    case X::ComboBox_SFX_debugMode:
        FSavedSFXDisplayMode = std::max(0, m.Index(Id));
        break;
    case X::CheckBox_LUT:
    case X::FrameSlider_SuminagashiFlowRange:
        Run(Host.SetDirtyByContent);
        break;
    case X::FrameSlider_SuminagashiLUTScale:
        // Takes the same route as an edit in the palette editor, so dragging this value is also
        // limited to one cache update per pass of the event loop.
        PaletteEdited();
        break;
    case X::scGPSwitch_Suminagashi:
        SuminagashiChange();
        break;
    case X::FrLEDButton_SFX_GO1:
        GOClick();
        break;
    default:
        break;
    }
}

// Pushes the counter's rows from the model into FMan in one go, for changes that may not have come
// through the row handlers, such as a loaded preset. The GO row must stay out of the list below:
// its handler is GOClick, which calls this method, and the two would call each other without end.
// GO is therefore read directly at the start.
void TFrSFX::ApplySFXSettings() {
    if (!FModel) return;
    TSettingsModel& m = M();
    FMan.SetFrameCounterEnabled(m.Bool(X::FrLEDButton_SFX_GO1));
    FMan.SetMaxFrameCount(static_cast<int32_t>(std::lround(m.Float(X::BMDSpinEdit_SFX_MaxFrameCount))));
    for (X row : {X::ComboBox_SFX_Src_Channel, X::ComboBox_SFX_Sink_Channel, X::ComboBox_SFX_Block_Channel,
                  X::FrLEDButton_SFX_Sink, X::FrLEDButton_SFX_Src, X::FrLEDButton_SFX_Block,
                  X::FrLEDButton_MaxFrameCountMod, X::CheckBox_SFX_AlwaysApplyBlock,
                  X::CheckBox_SFX_DryPaperWhenCounterStops, X::FrLEDButton_SFX_SrcColorMap,
                  X::BMDSpinEdit_SFX_MaxFrameCountDelta, X::BMDSpinEdit_SFX_MaxFrameCount,
                  X::ComboBox_SFX_Count_Mod_Channel, X::ComboBox_SFX_Input_ColorMap_Mode,
                  X::CheckBox_SFX_Sequence_Frame_Anew, X::CheckBox_SFX_FillColorFirstFrame,
                  X::CheckBox_SFX_WetPaperFirst})
        WriteRowToManager(row);
}

// ---- GO and the count --------------------------------------------------------------------------------

void TFrSFX::GOClick() {
    // The undo step is saved only when GO goes down, and before the settings are applied, so that
    // it holds the state from before the counter is switched on.
    if (M().Bool(X::FrLEDButton_SFX_GO1)) Run(Host.SaveGOUndo);
    ApplySFXSettings();
    if (FMan.IsActive()) Run(Host.ResetIdle);
}

void TFrSFX::SetSFXFrameCountLabel(bool aFrameCounterModEnabled, int aCurrentFrameIndex,
                                   int OriginalMaxFrameCount, int aDelta, float aMod) {
    // Shows the running frame without zero padding, so frame 7 reads "7 /" beside the maximum's
    // edit.
    if (Label_FrameCounter) Label_FrameCounter->setText(QString::asprintf("%d /", aCurrentFrameIndex));
    UpdateCountHints(aFrameCounterModEnabled, OriginalMaxFrameCount, aDelta, aMod);
}

// Brings the bar and hints up to date from the counter's present values without touching the frame
// label. Used when the count's settings change while no tick is due to do it.
void TFrSFX::RefreshCountHints() {
    UpdateCountHints(FMan.FFrameCounterModEnabled, FMan.FMaxFrameCount, FMan.FCurrentFrameCountDelta,
                     FMan.FMaxFrameCountMod);
}

// With modulation on, Max 100, Delta 20 and Mod 0.5, the bar stands at 50, the switch's hint ends
// in " (50%)" and the maximum's in " (+20 = 120)". A Delta of -30 gives " (-30 = 70)", the minus
// coming from the number itself. With modulation off, Delta and Mod are zeroed first, so both
// hints fall back to their plain text.
void TFrSFX::UpdateCountHints(bool ModEnabled, int Max, int Delta, float Mod) {
    if (!ModEnabled) {
        Delta = 0;
        Mod = 0.0f;
    }
    const int percent = static_cast<int>(std::lround(Mod * 100.0f));
    if (PB_CountMod_Indicator) {
        PB_CountMod_Indicator->setEnabled(ModEnabled);
        // Only the bar is clamped; the hint prints the percentage as computed. A Mod of 1.2 fills
        // the bar at 100 while the hint says 120%.
        PB_CountMod_Indicator->setValue(std::clamp(percent, 0, 100));
    }
    QString modHint = Tr("Enable Count Modulation");
    if (Mod > 0.0f) modHint += QString::asprintf(_(" (%d%%)"), percent);
    QString maxHint = Tr("Max Frame Count");
    if (Delta > 0)
        maxHint += QString::asprintf(_(" (+%d = %d)"), Delta, Max + Delta);
    else if (Delta < 0)
        maxHint += QString::asprintf(_(" (%d = %d)"), Delta, Max + Delta);
    if (QWidget* w = Control(X::FrLEDButton_MaxFrameCountMod)) {
        w->setToolTip(modHint);
        w->setAccessibleDescription(modHint);
    }
    if (auto* e = qobject_cast<TFrBarSpinEdit*>(Control(X::BMDSpinEdit_SFX_MaxFrameCount)))
        e->SetHint(maxHint);
}

// Raises the GO button when the counter resets or a sequence frame is aborted. The silent write
// keeps GOClick from running, which would otherwise apply all the settings again while the counter
// is stopping.
void TFrSFX::SFXButtonReset() {
    if (FModel) FModel->SetValueSilently(X::FrLEDButton_SFX_GO1, 0);
    RefreshCountHints();
}

// The control value is the single pixel at (0, 0) of the control map, its four components serving
// as the codes handed to FMan. Without a panel the result is zero in the first three components
// and one in the last.
TVector4f TFrSFX::GetCtrlMapControlValue() const {
    if (!UIRefImageSFXSrcCtrlMap) return TVector4f(0.0f, 0.0f, 0.0f, 1.0f);
    return UIRefImageSFXSrcCtrlMap->GetPixel(0, 0);
}

float TFrSFX::GetFlowVectorMultipler() const {
    // Falls back to 1, which leaves a multiplied value unchanged, on a page without a model. The
    // lw:: prefix selects the free function instead of this member.
    return FModel ? lw::GetFlowVectorMultipler(*FModel) : 1.0f;
}

// ---- the image panels ---------------------------------------------------------------------------------

void TFrSFX::BeforeLoading(TUIRefImage& Panel) {
    if (!Panel.FriendlyName.empty()) Run(Host.SplashStatus, "Loading " + Panel.FriendlyName + "...");
}

void TFrSFX::SFXMapAfterLoading() {
    FMan.SFXMapTextureLoaded = UIRefImageSFXSrcCtrlMap->ImageLoaded();
    Run(Host.SetVisPlaneVisible, FMan.SrcColMapTextureLoaded);
    // A new map holds a new control value: the applied maximum and the hints follow it.
    FMan.ApplyControlCodes();
    RefreshCountHints();
}

// Besides following a load, this runs from Init and after each preset change. Bind installs the
// preset handler even when there is no model and so no panel, hence the null check.
void TFrSFX::ColMapAfterLoading() {
    FMan.SrcColMapTextureLoaded = UIRefImageSFXSrcColMap && UIRefImageSFXSrcColMap->ImageLoaded();
    Run(Host.SetVisPlaneVisible, FMan.SrcColMapTextureLoaded);
}

// SFXMap tells which of the two maps was cleared. Only its flag is dropped, and the plane stays
// visible while the other map is still loaded.
void TFrSFX::PanelCleared(bool SFXMap) {
    (SFXMap ? FMan.SFXMapTextureLoaded : FMan.SrcColMapTextureLoaded) = false;
    Run(Host.SetVisPlaneVisible, FMan.SFXMapTextureLoaded || FMan.SrcColMapTextureLoaded);
}

// One panel with a non-empty folder name is enough. The name alone counts here: whether the folder
// exists or holds frames is not checked.
void TFrSFX::UpdateOutputButton() {
    if (!Button_OutputSequenceToFiles) return;
    auto folder = [](TUIRefImage* p) {
        return p && p->FrFolderEdit_MapSeq && !p->FrFolderEdit_MapSeq->FolderName().empty();
    };
    Button_OutputSequenceToFiles->setEnabled(folder(UIRefImageSFXSrcCtrlMap) ||
                                             folder(UIRefImageSFXSrcColMap));
}

// ---- marbling ------------------------------------------------------------------------------------------

void TFrSFX::SuminagashiChange() {
    // Runs on a change of the switch and once from Init, so the mode and the dependent controls
    // match the stored value from the start. The palette is applied only when switching on, after
    // the mode is set. The three rows below and the palette editor can be used only while marbling
    // is on.
    const bool on = M().Bool(X::scGPSwitch_Suminagashi);
    Run(Host.SetSuminagashiMode, on);
    if (on) Run(Host.ApplyColorPalette);
    for (TSettingId id : {TSettingId(X::CheckBox_LUT), TSettingId(X::CheckBox_Suminagashi_AutoWetPaper),
                          TSettingId(X::FrameSlider_SuminagashiFlowRange)})
        M().SetEnabled(id, on);
    FSuminagashi->SetEnabled(on);
}

void TFrSFX::PaletteEdited() {
    // The marbled paint takes the new colours in the frame that follows, not at the caches' next turn;
    // the edits of one pass of the event loop (a drag's moves) draw the view once.
    Run(Host.ResetIdle);
    if (FPaletteRedrawPending) return;
    FPaletteRedrawPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so an edit made while the caches are being redrawn queues
        // another pass instead of being lost. The timer has this page as its context object, so it
        // does not fire once the page is destroyed.
        FPaletteRedrawPending = false;
        Run(Host.UpdateAllCache);
    });
}

// ---- life cycle ----------------------------------------------------------------------------------------

void TFrSFX::Bind(TProfileManager* Presets, TPanelStorage* PageStorage, TIniFile* PanelStorage,
                  TExtraImage* SFXMap, TExtraImage* SrcColMap) {
    // Keeps plain pointers that this page does not delete, so they must stay valid while it uses
    // them. Call it once: a second call would wrap the page's own preset handler and save that as
    // the one to put back on destruction.
    FPresets = Presets;
    FPageStorage = PageStorage;
    FPanelStorage = PanelStorage;
    FSFXMapImage = SFXMap;
    FSrcColMapImage = SrcColMap;
    FBound = true;
    FMan.SetOnCounterTick([this](int32_t count) {
        SetSFXFrameCountLabel(FMan.FFrameCounterModEnabled, count, FMan.FMaxFrameCount,
                              FMan.FCurrentFrameCountDelta, FMan.FMaxFrameCountMod);
    });
    FMan.SetOnCounterReset([this] { SFXButtonReset(); });
    FMan.SetOnGetControlCodes([this] {
        const TVector4f v = GetCtrlMapControlValue();
        return std::array<float, 4>{v.x, v.y, v.z, v.w};
    });
    if (FPresets) {
        // The earlier handler is kept twice: the lambda's copy is called on each change, the
        // member's copy is what the destructor puts back. It runs first, so the page applies its
        // settings after whatever that handler has done.
        auto after = FPresetsAfterChange = FPresets->OnAfterProfileChange;
        FPresets->OnAfterProfileChange = [this, after](int index) {
            if (after) after(index);
            ApplySFXSettings();
            ColMapAfterLoading();
        };
    }
}

bool TFrSFX::Init(int aBetaFeature, float Scale) {
    Count("Init");
    SetDPIScale(Scale);
    FBetaFeature = aBetaFeature;
    // A page without a model counts as a success, but FInitialized is not set.
    if (!FModel) return true;
    // The last used preset is in place already: its after-restore steps.
    ApplySFXSettings();
    ColMapAfterLoading();
    for (auto [panel, name, image] : {std::tuple{UIRefImageSFXSrcCtrlMap, "SFXMap", FSFXMapImage},
                                      std::tuple{UIRefImageSFXSrcColMap, "SFXSrcColMap", FSrcColMapImage}}) {
        panel->Init(name, image, FPanelStorage);
        panel->SetFilenameEditEnabled(true);
        panel->SetSequenceLoaderEnabled(true);
        if (panel->FrFolderEdit_MapSeq) {
            panel->FrFolderEdit_MapSeq->OnChange = [this] { UpdateOutputButton(); };
            // The panel's own clear handler is kept and called first, so the button is judged
            // after that handler has done its part. OnChange, by contrast, is simply replaced.
            auto clear = panel->FrFolderEdit_MapSeq->OnClear;
            panel->FrFolderEdit_MapSeq->OnClear = [this, clear] {
                if (clear) clear();
                UpdateOutputButton();
            };
        }
    }
    UIRefImageSFXSrcColMap->SetNegate(true);
    // The file names and the sequence folders of the last run come back (RestoreFile).
    for (TUIRefImage* p : {UIRefImageSFXSrcCtrlMap, UIRefImageSFXSrcColMap})
        p->RestoreSettings();
    // A panel's sequence section rolling changes its height: the section around it follows (the
    // layouts fit each section to its content).
    for (TUIRefImage* p : {UIRefImageSFXSrcCtrlMap, UIRefImageSFXSrcColMap})
        p->OnChangeRollUpState = [this](int) { ScrollContent()->updateGeometry(); };
    // Called once by hand after the folders have been restored, so the button is right even if the
    // restoring raised no OnChange.
    UpdateOutputButton();
    FSuminagashi->Init(Scale, [this] { PaletteEdited(); });
    SuminagashiChange();
    RestorePageState();
    FInitialized = true;
    return true;
}

void TFrSFX::DoAfterAppStart() {
    Count("DoAfterAppStart");
    if (UIRefImageSFXSrcColMap) UIRefImageSFXSrcColMap->DoAfterAppStarted();
}

void TFrSFX::UpdateTranslation() {
    for (TUIRefImage* p : {UIRefImageSFXSrcCtrlMap, UIRefImageSFXSrcColMap})
        if (p) p->UpdateTranslation();
    if (TFrameProfileManager* f = ProfileManager()) f->UpdateTranslation();
    if (FSuminagashi) FSuminagashi->Editor()->UpdateTranslation();
}

// The layout pass is done only while FPendingUIRefImageRealign is set and then clears it; activate
// makes the grid lay itself out at once instead of at the next event. Refreshing the enabled state
// of panels that hold an image happens on each call.
void TFrSFX::FixUIAlginBug() {
    Count("FixUIAlginBug");
    if (FPendingUIRefImageRealign) {
        for (TUIRefImage* p : {UIRefImageSFXSrcCtrlMap, UIRefImageSFXSrcColMap})
            if (p && p->GridPanel && p->GridPanel->layout()) p->GridPanel->layout()->activate();
        FPendingUIRefImageRealign = false;
    }
    for (TUIRefImage* p : {UIRefImageSFXSrcCtrlMap, UIRefImageSFXSrcColMap})
        if (p && p->ImageLoaded()) p->RefreshEnabled();
}

void TFrSFX::MyOnAfterShow() {
    Count("MyOnAfterShow");
    if (FAfterShowDoneOnce || !FModel) return;
    // QScrollBar limits a value to its present range, so the position set during Init may have
    // been cut short if the content had no height yet. It is set again now that the page is shown.
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
    FixUIAlginBug();
    for (TUIRefImage* p : {UIRefImageSFXSrcColMap, UIRefImageSFXSrcCtrlMap}) {
        p->AfterShow();
        // An image may have been loaded before the page was shown, so its texture is filled here,
        // after the panel's own AfterShow. The flag below keeps later showings from repeating this
        // work.
        if (p->ImageLoaded()) p->AssignToGLTexture();
    }
    FAfterShowDoneOnce = true;
}

void TFrSFX::MyOnRollUp() {
    Count("MyOnRollUp");
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
}

void TFrSFX::RestorePageState() {
    if (!FPageStorage) return;
    // Tells a missing key from a stored value. With no key the section keeps the state it was
    // built with, and the scroll position keeps its present value.
    auto read = [this](const std::string& key) -> std::optional<std::string> {
        if (!FPageStorage->ValueExists(kPageSection, key)) return std::nullopt;
        return FPageStorage->ReadString(kPageSection, key, "");
    };
    for (TExPanel* p :
         {scExPanel_Misc, scExPanel_SFX_CtrlMap, scExPanel_SFX_SequenceOutput, scExPanel_SrcColorMap})
        if (auto t = read("RolledUp_" + p->objectName().toStdString())) p->SetRolledUp(*t == "TRUE");
    // atoi gives 0 for text that does not start with a number, so an unreadable entry means the
    // top of the page.
    if (auto t = read("ScrollPos")) FSavedScrollPos = std::atoi(t->c_str());
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
    FSavedSFXDisplayMode = std::max(0, M().Index(X::ComboBox_SFX_debugMode));
}

// Writes the keys that RestorePageState reads, such as "RolledUp_scExPanel_Misc", with exactly
// "TRUE" or "FALSE", because the reader rolls a section up only on "TRUE". The section list must
// match the one there; the Suminagashi section is in neither, so its state is not kept.
void TFrSFX::SavePageState() {
    if (!FPageStorage) return;
    for (TExPanel* p :
         {scExPanel_Misc, scExPanel_SFX_CtrlMap, scExPanel_SFX_SequenceOutput, scExPanel_SrcColorMap})
        FPageStorage->WriteString(kPageSection, "RolledUp_" + p->objectName().toStdString(),
                                  p->RolledUp() ? "TRUE" : "FALSE");
    FPageStorage->WriteString(kPageSection, "ScrollPos",
                              std::to_string(ScrollBox()->verticalScrollBar()->value()));
}

void TFrSFX::Finalize() {
    if (!FModel) return;
    // Pending preset changes are written out first, unless flushing is paused, in which case they
    // are left alone.
    if (FPresets && !FPresets->PauseFlush()) FPresets->Flush();
    SavePageState();
    for (TUIRefImage* p : {UIRefImageSFXSrcCtrlMap, UIRefImageSFXSrcColMap})
        if (p) p->SaveSettings();
    if (FSuminagashi) FSuminagashi->Finalize();
}

// ---- the sequence interface --------------------------------------------------------------------------

namespace {
// Returns the panel's sequence files in the navigator's own order, or an empty list when the panel
// or its navigator does not exist.
QStringList Files(TUIRefImage* p) {
    QStringList r;
    if (!p || !p->FrFrameNavigator) return r;
    for (const std::string& f : p->FrFrameNavigator->FileList())
        r << QString::fromStdString(f);
    return r;
}

bool LoadFrame(TUIRefImage* p, const QString& file) {
    if (!p) return false;
    const std::string f = file.toStdString();
    // Skips the load when this file is already the one shown. The name alone is not enough, since
    // it can be set while no image is loaded. It also means that a file rewritten under the same
    // name is not read again.
    if (f == p->ImageFilename() && p->ImageLoaded()) return true;
    return p->LoadImageFile(f, -1, false);
}
} // namespace

QStringList TFrSFX::ControlMapFiles() const {
    return Files(UIRefImageSFXSrcCtrlMap);
}

QStringList TFrSFX::ColorMapFiles() const {
    return Files(UIRefImageSFXSrcColMap);
}

TColorMapMode TFrSFX::ColorMapMode() const {
    return FModel && FModel->Index(X::ComboBox_SFX_Input_ColorMap_Mode) == 1 ? cmFirstOnly : cmLoop;
}

// The frame number is ignored; the file name alone decides what is loaded. False means that there
// is no panel or that the load failed.
bool TFrSFX::OnLoadSrcCtrlMapFrame(int, const QString& aFrameFilename) {
    return LoadFrame(UIRefImageSFXSrcCtrlMap, aFrameFilename);
}

bool TFrSFX::OnLoadSrcColMapFrame(int, const QString& aFrameFilename) {
    return LoadFrame(UIRefImageSFXSrcColMap, aFrameFilename);
}

// Blocks until the counter finishes or the run is aborted, stepping the simulation and handling
// messages in turn. Because messages are handled inside, user actions can reach the page during
// the run and can even destroy it. When both options are set, the paper is cleared first and
// wetted second.
void TFrSFX::PerformSim(bool aStartAnew, bool aWetPaperFirst, const std::function<bool()>& aAborting) {
    if (!FModel) return;
    if (aStartAnew) Run(Host.ClearAllPaint);
    if (aWetPaperFirst) Run(Host.WetWholePaper);
    // The button's state only: a sequence frame saves no undo step.
    FModel->SetValueSilently(X::FrLEDButton_SFX_GO1, 0);
    FModel->SetValueSilently(X::FrLEDButton_SFX_GO1, 1);
    // Reads the GO row just set to 1 and so enables the frame counter, along with the rest of the
    // counter's settings.
    ApplySFXSettings();
    if (FMan.IsActive()) Run(Host.ResetIdle);
    // The run also ends when the program quits or the page goes away; an unfinished count stops as
    // an abort does, so "GO" never stays down over a dead loop.
    QPointer<TFrSFX> self(this);
    auto aborting = [&] { return (aAborting && aAborting()) || (Host.Quitting && Host.Quitting()) || !self; };
    bool stop = false;
    // The abort test comes before each step, so an abort seen at the start advances nothing. If
    // the count is already finished here, the loop is not entered and no step is made.
    while (!FMan.CounterFinished()) {
        if ((stop = aborting())) break;
        Run(Host.AdvanceSimAndVisual);
        Run(Host.ProcessMessages);
        // Handling messages may have deleted the page. From then on no member may be touched, not
        // even to tidy up, so the method leaves at once.
        if (!self) return;
    }
    // A count that ran to its end leaves here. Only an aborted one goes on to raise GO, switch the
    // counter off and stop it, so that nothing keeps counting after the loop has gone.
    if (!stop || !self) return;
    FModel->SetValueSilently(X::FrLEDButton_SFX_GO1, 0);
    FMan.SetFrameCounterEnabled(false);
    FMan.Stop();
    SFXButtonReset();
}

} // namespace lw
