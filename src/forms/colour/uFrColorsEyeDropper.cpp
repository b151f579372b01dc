// The colour panel's eyedropper page: the switch that allows sampling (on the page and with Alt over
// the canvas), the sources a sample looks at, half-way sampling and the auto-save into the pans. A
// change of page turns the eyedropper on exactly on this page; the wetness row hides meanwhile.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

#include "uEyeDropper.h"
#include "uFlowGridLayout.h"
#include "uFrColors.h"
#include "uPaintSim.h"
#include "uQtTranslate.h"
#include "uSettingBinding.h"
#include "uSettingsModel.h"

namespace lw {

namespace {

// The object name stays untranslated, so a lookup by name works in any language, while the caption
// and the accessible name both go through Tr. The parent owns the box; the caller just keeps the
// pointer.
QCheckBox* Switch(QWidget* parent, const char* name, const char* caption) {
    auto* s = new QCheckBox(Tr(caption), parent);
    s->setObjectName(name);
    s->setAccessibleName(Tr(caption));
    return s;
}

// The button shows the short caption, and the longer hint serves as both tooltip and accessible
// name. The Expanding width policy lets two of these share the width of a row.
QToolButton* Toggle(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(Tr(caption));
    b->setToolTip(Tr(hint));
    b->setAccessibleName(Tr(hint));
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

} // namespace

// Creates the page's widgets and the two connections that need no settings. BindEyeDropperPage has
// to run later, because it uses the pointers made here to load the stored values.
void TFrColors::BuildEyeDropperPage() {
    // Every source's tab stays in view: a narrow panel shortens their captions.
    FPages->setUsesScrollButtons(false);
    FPages->setElideMode(Qt::ElideRight);
    QWidget* page = FPages->widget(csEyeDropper);
    // The cast is unchecked, so the page must already have a QVBoxLayout when this runs.
    auto* l = static_cast<QVBoxLayout*>(page->layout());
    l->setContentsMargins(6, 6, 6, 6);
    l->setSpacing(4);
    FEyeDropperToggleSwitch = Switch(page, "EyeDropperToggleSwitch", "Eyedropper");
    FEyeDropperToggleSwitch->setToolTip(Tr("Point in Main Window to Sample Color (Hotkey: Alt)"));
    l->addWidget(FEyeDropperToggleSwitch);

    // The options and the "Include:" group: enabled while the switch is on.
    FEyeDropperOptions = new QWidget(page);
    FEyeDropperOptions->setObjectName("Panel_EyeDropper_Options");
    auto* o = new QVBoxLayout(FEyeDropperOptions);
    o->setContentsMargins(0, 0, 0, 0);
    o->setSpacing(2);
    auto* include = new QLabel(Tr("Include:"), FEyeDropperOptions);
    include->setObjectName("Label_EyeDropper_Include");
    o->addWidget(include);
    FSwitchIncludeRef = Switch(FEyeDropperOptions, "Switch_EyeDropper_Include_Ref", "Reference");
    FSwitchIncludeRef->setToolTip(Tr("Press Shift to temporarily toggle"));
    FSwitchIncludeLayers = Switch(FEyeDropperOptions, "Switch_EyeDropper_Include_Layers", "Paint Layers");
    FSwitchIncludeBackground = Switch(FEyeDropperOptions, "Switch_EyeDropper_Include_Background", "Background");
    for (QCheckBox* s : {FSwitchIncludeRef, FSwitchIncludeLayers, FSwitchIncludeBackground})
        o->addWidget(s);
    // Side by side, or one under the other where their captions are too long for one row.
    auto* row = new TFlowGridLayout(2);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(4);
    FButtonSampleHalfway = Toggle(FEyeDropperOptions, "SpeedButton_EyeDropper_Sample_Halfway", N_("Halfway"),
                                  "Sample Halfway (+Ctrl)");
    FButtonToPanSet =
        Toggle(FEyeDropperOptions, "SpdBtn_EyeDropper_To_PanSet", N_("Auto save"), "Auto save from eyedropper");
    // A starting state only: BindEyeDropperPage overwrites it with the value of the setting's row.
    FButtonToPanSet->setChecked(true);
    row->addWidget(FButtonSampleHalfway);
    row->addWidget(FButtonToPanSet);
    o->addLayout(row);
    l->addWidget(FEyeDropperOptions);
    l->addStretch(1);

    // Disabling the container disables everything inside it, so the three sources and the two
    // buttons need no calls of their own.
    connect(FEyeDropperToggleSwitch, &QCheckBox::toggled, this,
            [this](bool on) { FEyeDropperOptions->setEnabled(on); });
    // The index in the signal is dropped because the handler reads the current page itself.
    connect(FPages, &QTabWidget::currentChanged, this, [this](int) { EyeDropperPageChanged(); });
}

// Ties the widgets to their settings rows. FModel is dereferenced without a test, so it must be
// set, and the page must be built, before this is called.
void TFrColors::BindEyeDropperPage() {
    TSettingsModel& m = *FModel;
    BindSetting(m, TColorsCtl::EyeDropperToggleSwitch, FEyeDropperToggleSwitch);
    BindSetting(m, TColorsCtl::Switch_EyeDropper_Include_Ref, FSwitchIncludeRef);
    BindSetting(m, TColorsCtl::Switch_EyeDropper_Include_Layers, FSwitchIncludeLayers);
    BindSetting(m, TColorsCtl::Switch_EyeDropper_Include_Background, FSwitchIncludeBackground);
    // Needed besides the toggled connection: a stored "off" equals the box's first state, so no
    // signal is sent and the options would stay enabled.
    FEyeDropperOptions->setEnabled(FEyeDropperToggleSwitch->isChecked());
    // The two toggle buttons are their rows' views: a click writes the row, a restore sets the button.
    for (auto [id, b] : {std::pair{TColorsCtl::SpeedButton_EyeDropper_Sample_Halfway, FButtonSampleHalfway},
                         std::pair{TColorsCtl::SpdBtn_EyeDropper_To_PanSet, FButtonToPanSet}}) {
        const TSettingId row = id;
        QToolButton* button = b;
        // Set before the connection below is made, so loading the stored value does not write it
        // back to the model.
        button->setChecked(m.Bool(row));
        connect(button, &QToolButton::toggled, this, [this, row](bool on) {
            // The comparison leaves out a write when the row already holds the button's state.
            if (FModel->Bool(row) != on) FModel->SetBool(row, on);
        });
        // The other direction, from row to button. With the signals blocked, setChecked does not
        // emit toggled, so a restored value does not travel back into the model.
        FTokens.push_back(m.OnViewChange(row, [this, row, button](TSettingId) {
            const QSignalBlocker block(button);
            button->setChecked(FModel->Bool(row));
        }));
    }
    // Every change of a switch or of half-way reaches the eyedropper.
    for (TColorsCtl id : {TColorsCtl::Switch_EyeDropper_Include_Ref, TColorsCtl::Switch_EyeDropper_Include_Layers,
                          TColorsCtl::Switch_EyeDropper_Include_Background,
                          TColorsCtl::SpeedButton_EyeDropper_Sample_Halfway})
        FTokens.push_back(m.OnViewChange(id, [this](TSettingId) { ApplyEyeDropperSwitches(); }));
    // Follows the row itself, so the options also react when the setting changes by some way other
    // than a click on the switch.
    FTokens.push_back(m.OnViewChange(TColorsCtl::EyeDropperToggleSwitch, [this](TSettingId) {
        FEyeDropperOptions->setEnabled(FModel->Bool(TColorsCtl::EyeDropperToggleSwitch));
    }));
}

// Pushes all four values whichever row changed, so one handler serves them all. Auto-save is not
// passed on here. With no eyedropper or no model it does nothing.
void TFrColors::ApplyEyeDropperSwitches() {
    if (!EyeDropper || !FModel) return;
    EyeDropper->SetReference(FModel->Bool(TColorsCtl::Switch_EyeDropper_Include_Ref));
    EyeDropper->SetPaintLayers(FModel->Bool(TColorsCtl::Switch_EyeDropper_Include_Layers));
    EyeDropper->SetBackground(FModel->Bool(TColorsCtl::Switch_EyeDropper_Include_Background));
    EyeDropper->SetSampleHalfWay(FModel->Bool(TColorsCtl::SpeedButton_EyeDropper_Sample_Halfway));
}

// Works from the current index instead of an argument, so it can be called again whenever
// something else that it depends on has changed.
void TFrColors::EyeDropperPageChanged() {
    Debug("PageControl_Color_Source.ActivePageIndex = " + std::to_string(FPages->currentIndex()));
    Debug("PageControl_Color_Source.TabIndex = " + std::to_string(FPages->currentIndex()));
    // The callback is optional; when it is not set, the quick picker counts as not showing. While
    // the picker shows, the eyedropper stays off even on its own page.
    const bool showing = QuickPickerShowing && QuickPickerShowing();
    if (EyeDropper) EyeDropper->SetEnabled(FPages->currentIndex() == csEyeDropper && !showing);
    // Must follow SetEnabled, since it reads the resulting state back. Without an eyedropper
    // object the wetness row is visible.
    FWetnessRow->setVisible(!(EyeDropper && EyeDropper->Enabled()));
}

// Reports the switch on the page, which is separate from EyeDropper->Enabled(), the state that
// follows the current page.
bool TFrColors::EyeDropperEnabled() const {
    return FEyeDropperToggleSwitch->isChecked();
}

// Goes to the eyedropper page and back. Called on page 0, it stores 0 and opens the eyedropper;
// the next call returns to page 0. The change of index runs EyeDropperPageChanged, so nothing is
// switched on here directly. A hidden tab makes the call do nothing.
void TFrColors::ToggleEyeDropper() {
    if (!FPages->isTabVisible(csEyeDropper)) return;
    if (FPages->currentIndex() == csEyeDropper) {
        FPages->setCurrentIndex(FToggleEyeDropperPage);
    } else {
        FToggleEyeDropperPage = FPages->currentIndex();
        FPages->setCurrentIndex(csEyeDropper);
    }
}

} // namespace lw
