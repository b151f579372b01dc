// The colour panel's alpha controls and blend controls: the source alpha mode with the user alpha and
// the swatch, the RGBA switch and the master alpha in "Paint Load"; the deposition blend, "Paling" and
// the layer blend group in "Controls". Every control is the view of its settings row; the rules are
// TColorPanelValues' and TRGBAModeSwitch's.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "uAlphaModeMan.h"
#include "uColorAlphaSwitch.h"
#include "uColorPreview.h"
#include "uExPanel.h"
#include "uFrColors.h"
#include "uFrameImageSlider.h"
#include "uFrameSlider.h"
#include "uQtTranslate.h"
#include "uSettingBinding.h"
#include "uSettingsModel.h"
#include "uUIColorBlend.h"

namespace lw {

namespace {
using C = TColorsCtl;

// Translates first and then unifies the line ends, so a translation that carries its own CR
// characters is covered too. The pair has to go before the lone CR: "a\r\nb" becomes "a\nb", while
// the reverse order would turn it into "a\n\nb", with an empty line in the hint.
QString Multiline(const char* Hint) {
    return Tr(Hint).replace("\r\n", "\n").replace('\r', '\n');
}

} // namespace

// Creates the widgets and places them, without reading a setting. The loading panel must exist
// before this runs, and BindAlphaUI must come after it, because that method finds the widgets by
// the object names given here. Renaming one means changing both places.
void TFrColors::BuildAlphaUI() {
    QVBoxLayout* l = FPanelLoading->ClientLayout();
    QWidget* client = FPanelLoading->Client();

    // Where the swatch was: the source-alpha group (the mode, then the user alpha with the swatch
    // beside it) and the RGBA switch, which stays usable while the group is off.
    auto* alphaRow = new QWidget(client);
    alphaRow->setObjectName("Panel_Alpha");
    // The switch goes under the group: beside it, the group's slider track would not keep its
    // least length in the docked panel's width.
    auto* ar = new QVBoxLayout(alphaRow);
    ar->setContentsMargins(0, 2, 0, 2);
    ar->setSpacing(2);
    FPanelAlphaUI = new QWidget(alphaRow);
    FPanelAlphaUI->setObjectName("PanelAlphaUI");
    FPanelAlphaUI->setAccessibleName(Tr("Source alpha mode"));
    auto* al = new QVBoxLayout(FPanelAlphaUI);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(2);
    auto* mode = new QComboBox(FPanelAlphaUI);
    mode->setObjectName("ComboBox_SourceAlphaMode");
    mode->setToolTip(Tr("Source alpha mode"));
    mode->setAccessibleName(Tr("Source alpha mode"));
    al->addWidget(mode);
    FPanelUserAlpha = new QWidget(FPanelAlphaUI);
    FPanelUserAlpha->setObjectName("PanelAlphaUI_UserAlpha");
    auto* ul = new QHBoxLayout(FPanelUserAlpha);
    ul->setContentsMargins(0, 0, 0, 0);
    auto* alpha = new TFrameSlider(FPanelUserAlpha);
    alpha->setObjectName("FrameSlider_Alpha");
    alpha->SetCaption(Tr("Alpha"));
    alpha->setToolTip(Tr("Source alpha value"));
    alpha->setAccessibleName(Tr("Alpha"));
    ul->addWidget(alpha, 1);
    // The index has to be read while the swatch is still in this layout. Once it has moved into
    // the user alpha row, indexOf would give -1 and the old position would be lost.
    const int previewAt = l->indexOf(FPreview);
    FPreview->setFixedWidth(48);
    ul->addWidget(FPreview); // moves it out of the panel's own layout
    FPreview->setVisible(true);
    al->addWidget(FPanelUserAlpha);
    ar->addWidget(FPanelAlphaUI);
    auto* rgba = new QCheckBox(Tr("RGBA"), alphaRow);
    rgba->setObjectName("Switch_RGBAMode");
    rgba->setToolTip(Tr("RGBA mode allows explicit alpha values"));
    rgba->setAccessibleName(Tr("RGBA"));
    ar->addWidget(rgba, 0, Qt::AlignRight);
    // Taking the swatch out moved the later items up by one, so inserting at its old index puts
    // the new row exactly in the gap. With the swatch at 2, the item after it slips to 2 and is
    // pushed back to 3. An index of -1 means the swatch was not in this layout, and the row is
    // appended.
    l->insertWidget(previewAt < 0 ? l->count() : previewAt, alphaRow);

    // The master alpha under the loading bar, above the wetness row.
    FPanelMasterAlpha = new QWidget(client);
    FPanelMasterAlpha->setObjectName("Panel_MasterAlpha");
    auto* ml = new QHBoxLayout(FPanelMasterAlpha);
    ml->setContentsMargins(0, 2, 0, 2);
    auto* master = new TFrameSlider(FPanelMasterAlpha);
    master->setObjectName("FrameSlider_MasterAlpha");
    master->SetCaption(Tr("Master Alpha"));
    master->setToolTip(Multiline(N_("Master Alpha\n(Hotkey: { })")));
    master->setAccessibleName(Tr("Master Alpha"));
    ml->addWidget(master);
    // Looked up only now, after the alpha row went in, so the index is current. Inserting at it
    // pushes the wetness row down by one; if that row is not in the layout, the master alpha goes
    // to the end.
    const int wetnessAt = l->indexOf(FWetnessRow);
    l->insertWidget(wetnessAt < 0 ? l->count() : wetnessAt, FPanelMasterAlpha);

    // "Controls": the deposition group, and the layer blend group under it.
    auto* content = static_cast<QVBoxLayout*>(ScrollContent()->layout());
    FPanelControls = new TExPanel(Tr("Controls"), ScrollContent());
    FPanelControls->setObjectName("scExPanel_Controls");
    // If the loading panel were not in this layout, indexOf would give -1 and the new panel would
    // land at index 0, the top.
    content->insertWidget(content->indexOf(FPanelLoading) + 1, FPanelControls);
    // Each slider in a row under its name (the pictures at its ends are not drawn).
    auto slider = [](QFormLayout* Form, const char* Name, const char* Hint) {
        // The form was constructed on its group box, so this is the group box, and both the slider
        // and its label become its children.
        QWidget* parent = Form->parentWidget();
        auto* s = new TFrameImageSlider(parent);
        s->setObjectName(Name);
        s->SetHint(Tr(Hint));
        s->setAccessibleName(Tr(Hint));
        s->SetBitmap0(BlendStepPicture(false));
        s->SetBitmap1(BlendStepPicture(true));
        Form->setRowWrapPolicy(QFormLayout::WrapAllRows);
        auto* label = new QLabel(Tr(Hint), parent);
        // The caption is a widget of its own and does not follow the slider's visibility.
        // UpdateAlphaUIbyBetaLevel finds the Paling caption by this suffix in order to hide the
        // two together.
        label->setObjectName(QString(Name) + "_Label");
        label->setBuddy(s);
        Form->addRow(label, s);
        return s;
    };
    auto* deposition = new QGroupBox(Tr("Deposition"), FPanelControls->Client());
    deposition->setObjectName("GroupBox_Deposition");
    auto* dl = new QFormLayout(deposition);
    // Narrow margins in the narrow panel: the rows keep the room for their captions.
    dl->setContentsMargins(4, 4, 4, 4);
    TFrameImageSlider* blend = slider(dl, "FrameImageSlider_Color_Blend", "Deposition Blend");
    blend->SetHintLong(Tr("(Hotkey: < >)"));
    FSliderPaling = slider(dl, "FrameImageSlider_Color_Paling", "Paling");
    FPanelControls->ClientLayout()->addWidget(deposition);
    auto* layerBlend = new QGroupBox(Tr("Blend"), FPanelControls->Client());
    layerBlend->setObjectName("GroupBox_Blend");
    auto* bl = new QFormLayout(layerBlend);
    bl->setContentsMargins(4, 4, 4, 4);
    slider(bl, "FrameImageSlider_Layer_Overall_Blend", "Overall Blend");
    slider(bl, "FrameImageSlider_Layer_Pale_Transparency", "Gouache");
    slider(bl, "FrameImageSlider_Pale_Color_Fade_Thres", "Gouache Transparency");
    auto* glaze = new QCheckBox(Tr("Apply for Current Glaze"), layerBlend);
    glaze->setObjectName("CheckBox_CurrentGlazeSeparateBlend");
    glaze->setAccessibleName(Tr("Apply for Current Glaze"));
    bl->addRow(glaze);
    FPanelControls->ClientLayout()->addWidget(layerBlend);
    // Kept as a member because UpdateAlphaUIbyBetaLevel shows and hides the whole group.
    FGroupLayerBlend = layerBlend;
}

// Ties each widget to its settings row, then sets up what depends on the values. It needs FModel
// set and BuildAlphaUI done. The casts are unchecked, so each name must lead to a widget of
// exactly the type that was built under it.
void TFrColors::BindAlphaUI() {
    TSettingsModel& m = *FModel;
    auto child = [this](const char* Name) { return findChild<QWidget*>(Name); };
    BindSetting(m, C::ComboBox_SourceAlphaMode, static_cast<QComboBox*>(child("ComboBox_SourceAlphaMode")));
    BindSetting(m, C::FrameSlider_Alpha, static_cast<TFrameSlider*>(child("FrameSlider_Alpha")));
    BindSetting(m, C::Switch_RGBAMode, static_cast<QCheckBox*>(child("Switch_RGBAMode")));
    BindSetting(m, C::FrameSlider_MasterAlpha, static_cast<TFrameSlider*>(child("FrameSlider_MasterAlpha")));
    // These sliders are looked up by the name in the setting's definition, so that name and the
    // object name given in BuildAlphaUI must be identical.
    for (TSettingId id :
         {TSettingId(C::FrameImageSlider_Color_Blend), TSettingId(C::FrameImageSlider_Color_Paling),
          TSettingId(C::FrameImageSlider_Layer_Overall_Blend),
          TSettingId(C::FrameImageSlider_Layer_Pale_Transparency),
          TSettingId(C::FrameImageSlider_Pale_Color_Fade_Thres)})
        BindSetting(m, id, static_cast<TFrameImageSlider*>(child(TSettingsModel::Def(id).Name)));
    BindSetting(m, C::CheckBox_CurrentGlazeSeparateBlend,
                static_cast<QCheckBox*>(child("CheckBox_CurrentGlazeSeparateBlend")));

    // The swatch shows the user alpha; the whole source-alpha group follows the mode list's enabling.
    auto showAlpha = [this] {
        // Turns the 0 to 1 fraction into whole percent. Rounding matters because 0.29 times 100
        // comes out slightly below 29 in floating point, and plain truncation would show 28.
        FPreview->SetOpacity(int(std::lround(FModel->Float(C::FrameSlider_Alpha) * 100.0)));
    };
    showAlpha();
    // The handler reaches this frame through the captured pointer, so the subscription must not
    // outlive the frame.
    FTokens.push_back(m.OnViewChange(C::FrameSlider_Alpha, [showAlpha](TSettingId) { showAlpha(); }));
    // Qt disables child widgets along with their parent, so this one call covers the mode list,
    // the alpha slider and the swatch. The RGBA box is a sibling of the group and is not touched.
    auto groupEnabling = [this] { FPanelAlphaUI->setEnabled(FModel->Enabled(C::ComboBox_SourceAlphaMode)); };
    groupEnabling();
    FTokens.push_back(
        m.OnViewChange(C::ComboBox_SourceAlphaMode, [groupEnabling](TSettingId) { groupEnabling(); }));

    // Done before the signal is connected below, so setting the initial state does not write back
    // to the model through that connection.
    FPanelControls->SetRolledUp(m.Bool(C::scExPanel_Controls));
    FTokens.push_back(m.OnViewChange(C::scExPanel_Controls, [this](TSettingId) {
        FPanelControls->SetRolledUp(FModel->Bool(C::scExPanel_Controls));
    }));
    // The way back from the panel to the model: folding the panel stores 1, opening it stores 0.
    connect(FPanelControls, &TExPanel::RolledUpChanged, this,
            [this](bool up) { FModel->SetValueSilently(C::scExPanel_Controls, up ? 1 : 0); });
}

// Either pointer may be null, and the methods below test for that and fall back to the model or a
// fixed value. Non-null objects must stay alive as long as this frame can call them.
void TFrColors::BindAlphaRules(TColorPanelValues* Values, TRGBAModeSwitch* Switch) {
    FAlphaValues = Values;
    FRGBASwitch = Switch;
}

void TFrColors::InitAlpha() {
    // The same constant is what DefaultRGBAMode returns when there is no switch, so both cases
    // start from one default. The refresh below is requested either way.
    if (FRGBASwitch) FRGBASwitch->SetDefaultRGBAMode(ArtworkPreMultipliedRGBA);
    AlphaModeMan.RequestRefresh();
}

void TFrColors::ApplyAlphaRestored() {
    if (FRGBASwitch) {
        // The switch takes over the whole restore and is told whether a settings file existed.
        // Without it, the change handlers of the two settings are run directly, the alpha mode
        // first and RGBA second.
        FRGBASwitch->ApplyRestored(SettingsFileExisted);
    } else if (FModel) {
        FModel->RunChangeHandlers(C::ComboBox_SourceAlphaMode);
        FModel->RunChangeHandlers(C::Switch_RGBAMode);
    }
}

void TFrColors::UpdateAlphaUIbyMode() {
    // Decides on the panel as a whole; which rows show inside it is decided separately by
    // UpdateAlphaUIbyBetaLevel.
    FPanelControls->setVisible(FSystemMode == smLitePlus || FSystemMode == smFull);
}

void TFrColors::UpdateAlphaUIbyBetaLevel(int Level) {
    // At level 2 Paling, its caption and the layer blend group are hidden and only the deposition
    // blend is left in the panel; from level 3 on all of them show. The master alpha does not
    // depend on the level.
    FSliderPaling->setVisible(Level >= 3);
    if (auto* label = findChild<QLabel*>("FrameImageSlider_Color_Paling_Label"))
        label->setVisible(Level >= 3);
    FGroupLayerBlend->setVisible(Level >= 3);
    FPanelMasterAlpha->setVisible(true);
}

void TFrColors::SetUserLevel(int Level) {
    TToolFrame::SetUserLevel(Level);
    // Runs after the base class, so the panel's visibility is set from FSystemMode last. The level
    // itself plays no part in it.
    UpdateAlphaUIbyMode();
}

// ---- properties and operations

bool TFrColors::ApplyRGBAModeSwitch(bool On) {
    // Without a switch nothing is changed, and the result only tells whether the mode already is
    // the wanted one: asking for on while it is off gives false.
    return FRGBASwitch ? FRGBASwitch->ApplyRGBAModeSwitch(On) : InRGBAMode() == On;
}

bool TFrColors::AskSwitchToRGBAMode(const std::string& FeatureName) {
    if (FRGBASwitch) return FRGBASwitch->AskSwitchToRGBAMode(FeatureName);
    // With no switch there is nobody to ask, so the present mode is the answer and FeatureName is
    // not used.
    return InRGBAMode();
}

bool TFrColors::ArtworkAlphaMode() const {
    return InRGBAMode();
}

void TFrColors::SetArtworkAlphaMode(bool On) {
    // Writes the setting directly, without going through FRGBASwitch as ApplyRGBAModeSwitch does.
    if (FModel) FModel->SetBool(C::Switch_RGBAMode, On);
}

bool TFrColors::InRGBAMode() const {
    return FModel && FModel->Bool(C::Switch_RGBAMode);
}

int TFrColors::DefaultRGBAMode() const {
    return FRGBASwitch ? FRGBASwitch->DefaultRGBAMode() : ArtworkPreMultipliedRGBA;
}

void TFrColors::MakeOldRGBCompatible() {
    if (FAlphaValues) FAlphaValues->MakeOldRGBCompatible();
}

float TFrColors::GetAlphaFromUI() const {
    return FModel ? FModel->Float(C::FrameSlider_Alpha) : 1.0f;
}

int TFrColors::SourceAlphaMode() const {
    return FModel ? FModel->Index(C::ComboBox_SourceAlphaMode) : SourceAlphaAuto;
}

void TFrColors::SetSourceAlphaMode(int Mode) {
    // A mode outside the range is ignored, not clamped, and the old choice stays. The number is
    // used directly as the setting's index, so the constants and the order of the choices must
    // agree.
    if (FModel && Mode >= SourceAlphaAuto && Mode <= SourceAlphaRGBOnly)
        FModel->SetIndex(C::ComboBox_SourceAlphaMode, Mode);
}

void TFrColors::CycleAlphaMode() {
    if (FAlphaValues) FAlphaValues->CycleAlphaMode();
}

float TFrColors::MasterAlpha() const {
    return FModel ? FModel->Float(C::FrameSlider_MasterAlpha) : 1.0f;
}

void TFrColors::SetMasterAlpha(float V) {
    // NaN and infinity are dropped here and leave the stored value as it was.
    if (FModel && std::isfinite(V)) FModel->SetFloat(C::FrameSlider_MasterAlpha, V);
}

void TFrColors::UserMasterAlphaAdjust(float Delta) {
    if (FAlphaValues) FAlphaValues->UserMasterAlphaAdjust(Delta);
}

float TFrColors::DepositionBlend() const {
    // Falls back to 0 without a model, while the two alpha getters fall back to 1.
    return FModel ? FModel->Float(C::FrameImageSlider_Color_Blend) : 0.0f;
}

void TFrColors::SetDepositionBlend(float V) {
    if (FModel && std::isfinite(V)) FModel->SetFloat(C::FrameImageSlider_Color_Blend, V);
}

} // namespace lw
