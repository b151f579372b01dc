/*
 * Builds the modal system settings dialog and keeps it in step with a settings model held by
 * reference. The constructor makes the tab pages first, from model-bound panels and hand-made
 * rows, and only then subscribes to the model, because the subscribed handlers reach into widgets
 * the pages have created. A user's edit goes from widget to model, and labels, tooltips,
 * visibility and enabled states follow from the model's notifications. Requests to the rest of the
 * program go out through the optional Host callbacks, each tested before it is called. The
 * constructor takes no Host, so Init and showEvent refresh what depends on it.
 */
#include "uDialogSystemSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "uAutoSaver.h"
#include "uBrushHead.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uDialogAppSettingsExportReady.h"
#include "uFileAssociation.h"
#include "uFormUtils.h"
#include "uLibLoading.h"
#include "uPrompter.h"
#include "uSettingsArchive.h"
#include "uSettingsPanel.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uUtilsText.h"

namespace lw {

namespace {

using C = TSystemSettingsCtl;

// The lookup through _() happens at the moment of the call. Texts kept in tables or passed as
// arguments are therefore only marked with N_ and go through here when they are shown.
QString Tr(const char* Text) {
    return QString::fromUtf8(_(Text));
}

// A row of widgets side by side, lined up with the panels' rows (a panel in it loses its own margins);
// with Stretch the row's free room is on the right.
QWidget* Row(QWidget* Parent, std::initializer_list<QWidget*> Items, const char* Name = nullptr,
             bool Stretch = true) {
    auto* r = new QWidget(Parent);
    if (Name) r->setObjectName(Name);
    auto* l = new QHBoxLayout(r);
    l->setContentsMargins(6, 0, 6, 0);
    for (QWidget* w : Items) {
        // Taking the parent over here makes the row own the widget, whatever parent it was created
        // with.
        w->setParent(r);
        // The row already has 6 pixels on each side. A panel that kept its own margins as well
        // would sit deeper and lower than the plain widgets beside it.
        if (auto* p = qobject_cast<TSettingsPanel*>(w)) {
            p->layout()->setContentsMargins(0, 0, 0, 0);
            if (auto* f = qobject_cast<QFormLayout*>(p->layout())) {
                // Label and field must stay on one line inside a row, and the field may take the
                // width the row gives its panel.
                f->setRowWrapPolicy(QFormLayout::DontWrapRows);
                f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            }
        }
        l->addWidget(w);
    }
    if (Stretch) l->addStretch(1);
    return r;
}

// The format's first "%s" gets A, the next B.
std::string Fill(std::string Format, const std::string& A, const std::string& B) {
    // The search position moves past each inserted text, so a "%s" inside A is not taken for B's
    // place. With "%s: %s", A = "x%s" and B = "y", the first step gives "x%s: %s" and at = 3; the
    // next search finds position 5 and the result is "x%s: y". A format with fewer places simply
    // leaves the remaining values out.
    size_t at = 0;
    for (const std::string* v : {&A, &B}) {
        at = Format.find("%s", at);
        if (at == std::string::npos) break;
        Format.replace(at, 2, *v);
        at += v->size();
    }
    return Format;
}

// The unchecked cast holds because AddPage gives its pages a QVBoxLayout. A page with another kind
// of layout must not be passed in.
QVBoxLayout* PageLayout(QWidget* Page) {
    return static_cast<QVBoxLayout*>(Page->layout());
}

} // namespace

// Returns the untranslated text, so the caller has to run it through Tr. A "nothing selected"
// index of -1 counts as no alpha, like 0.
const char* PreviewAlphaHint(int Index) {
    return Index <= 0 ? N_("Preview with no alpha will be saved as JPG file.")
                      : N_("Preview with alpha will be saved as PNG file.");
}

// The order of the calls below matters. WatchModel and UpdateTranslation use labels and edits
// without building them, and SetDeveloperMode comes last because it puts the first entries into
// the preview size list, which BuildSaving leaves empty.
TDialogSystemSettings::TDialogSystemSettings(TSettingsModel& Model, QWidget* Owner)
    : TSCFormBase(Owner), FModel(Model) {
    setObjectName("DialogSystemSettings");
    SetCaption(Tr("System Settings"));
    CloseButton()->setAccessibleName(Tr("Close"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // The cast relies on the base form giving its client panel a vertical box layout.
    auto* layout = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    FPages = new QTabWidget(ClientPanel());
    FPages->setObjectName("PageControl_SystemSettings");
    FPages->setAccessibleName(Tr("System Settings"));
    // The stretch of 1 gives the tabs all spare height; the OK button and the status bar keep
    // their own.
    layout->addWidget(FPages, 1);
    auto* ok = new QPushButton(Tr("OK"), ClientPanel());
    ok->setObjectName("Button_OK");
    // As the default button it also answers the Enter key, which then accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    FStatus = new QStatusBar(ClientPanel());
    FStatus->setObjectName("StatusBar1");
    FStatus->setSizeGripEnabled(false);
    FStatus->setAccessibleName(Tr("Hint"));
    layout->addWidget(FStatus);

    BuildGeneral();
    BuildDisplay();
    BuildInput();
    BuildImport();
    BuildSaving();
    BuildAdvanced();
    BuildFixes();
    BuildDev();
    WatchModel();
    UpdateTranslation();
    // Starts at the user level: this hides the Dev tab and the zoom-out rows and fills the preview
    // size list with its four user entries. ShowModalFromMenu may raise the level later.
    SetDeveloperMode(false);
    resize(600, 560);
}

// The handlers given to the model capture this dialog, while the model is only referenced and can
// live longer. A token that is not in FTokens would leave the model calling into a destroyed
// object, so each new subscription has to be pushed there.
TDialogSystemSettings::~TDialogSystemSettings() {
    for (int t : FTokens)
        FModel.Unsubscribe(t);
}

// ---- building ------------------------------------------------------------------------------------

QWidget* TDialogSystemSettings::AddPage(const char* Name, const char* Caption) {
    // Makes an empty page with a vertical layout, adds it as the next tab and records it for
    // Page(). Tabs appear in the order of the calls, and using a name twice would make the later
    // page replace the earlier one in the lookup.
    auto* page = new QWidget(FPages);
    page->setObjectName(Name);
    page->setProperty("Tag", 0);
    page->setAccessibleName(Tr(Caption));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(2);
    FPages->addTab(page, Tr(Caption));
    FPageByName[Name] = page;
    return page;
}

// Makes one panel for the given settings and appends it to the page at once, so the order of calls
// is the order on screen. Each widget gets its setting's name as object name, which lets Control
// and Widget find it. A caller that wants the panel inside a Row with other widgets moves it there
// afterwards.
TSettingsPanel* TDialogSystemSettings::AddRows(QWidget* Page, std::vector<TSettingId> Rows) {
    auto* p = new TSettingsPanel(FModel, Rows, {}, Page);
    for (TSettingId id : Rows)
        if (QWidget* w = p->WidgetOf(id)) {
            // The caption becomes the accessible name only where there is a caption and the panel
            // has not set a name itself.
            const TSettingDef& d = TSettingsModel::Def(id);
            w->setObjectName(QString::fromUtf8(d.Name));
            if (*d.Caption && w->accessibleName().isEmpty()) w->setAccessibleName(Tr(d.Caption));
        }
    if (Page->layout()) PageLayout(Page)->addWidget(p);
    // Control searches this list, so a panel made without AddRows has to be pushed by hand, as
    // several build methods do.
    FPanels.push_back(p);
    return p;
}

// Only creates the button: the caller connects it and puts it into a layout. Hint may be empty,
// which leaves the tooltip off, but not null, since its first character is read.
QToolButton* TDialogSystemSettings::AddButton(QWidget* Parent, const char* Name, const char* Caption,
                                              const char* Hint) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Tr(Caption));
    if (*Hint) b->setToolTip(Tr(Hint));
    b->setAccessibleName(Tr(Caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Gives null for a name that AddPage never recorded, so callers test the result.
QWidget* TDialogSystemSettings::Page(const char* Name) const {
    const auto it = FPageByName.find(Name);
    return it == FPageByName.end() ? nullptr : it->second;
}

// Asks the registered panels first and then falls back to the object name, which also reaches
// widgets that were made by hand and named after a setting. The result is null when neither knows
// the setting; callers check it before use.
QWidget* TDialogSystemSettings::Control(TSettingId Id) const {
    for (TSettingsPanel* p : FPanels)
        if (QWidget* w = p->WidgetOf(Id)) return w;
    return findChild<QWidget*>(QString::fromUtf8(TSettingsModel::Def(Id).Name));
}

QWidget* TDialogSystemSettings::Widget(const char* Name) const {
    return findChild<QWidget*>(QString::fromUtf8(Name));
}

void TDialogSystemSettings::BuildGeneral() {
    QWidget* page = AddPage("TabSheet_General", N_("General"));
    // The update check has a panel of its own so that SetShowAutoCheckUpdate can hide this row
    // without touching the ones below.
    TSettingsPanel* update = AddRows(page, {C::ComboBox_Auto_Check_Update});
    FAutoCheckUpdateRow = update;
    AddRows(page,
            {C::CheckBox_Restore_Last_Files, C::CheckBox_Send_Usage_Data, C::CheckBox_SnapDown_Confirm,
             C::CheckBox_Allow_MultipleInstance, C::CheckBox_SnapToScreen, C::CheckBox_DragSubWindowsAlong});
    if (QWidget* w = Control(C::CheckBox_Allow_MultipleInstance)) w->setToolTip(Tr("This is a beta feature"));

    // App settings: export, import, factory reset.
    auto* label = new QLabel(Tr("App settings"), page);
    label->setObjectName("Label_AppSettings");
    label->setToolTip(Tr("Include everything from saved settings to all presets"));
    QToolButton* exp = AddButton(page, "ButtonSettingsExport", N_("Export..."),
                                 N_("Exports all settings include paper, brush and color presets"));
    QToolButton* imp =
        AddButton(page, "ButtonSettingsImport", N_("Import..."), N_("Requires app restart to take effect"));
    QToolButton* reset =
        AddButton(page, "Button_FactoryReset", N_("Factory Reset"), N_("Please restart app to take effect"));
    // The click handlers look at Host only when they run, so callbacks assigned after the dialog
    // was built still work.
    connect(exp, &QToolButton::clicked, this, [this] { ButtonSettingsExportClick(); });
    connect(imp, &QToolButton::clicked, this, [this] { ButtonSettingsImportClick(); });
    connect(reset, &QToolButton::clicked, this, [this] { Button_FactoryResetClick(); });
    PageLayout(page)->addWidget(Row(page, {label, exp, imp, reset}, "Panel_AppSettings"));

    QToolButton* samples = AddButton(page, "Button_LoadSamples", N_("Download sample artworks"),
                                     N_("Download sample artwork files to user folder"));
    connect(samples, &QToolButton::clicked, this, [this] {
        if (Host.DownloadSamples) Host.DownloadSamples();
    });
    // The row shows at the developer level only; the button works once the download is there.
    FLoadSamples = Row(page, {samples}, "Panel_LoadSamples");
    PageLayout(page)->addWidget(FLoadSamples);
    FLoadSamples->setVisible(false);

    QToolButton* assoc = AddButton(page, "Button_AssociateFile", N_("Associate .QAW files"),
                                   N_("Associate .QAW (Lumiwash Artwork) files to this program"));
    // A click asks for the success message too; a failure is reported with or without it.
    connect(assoc, &QToolButton::clicked, this, [this] { AssociateArtworkFile(true); });
    TSettingsPanel* autoAssoc = AddRows(page, {C::CheckBox_AutoAssociateFile});
    if (QWidget* w = Control(C::CheckBox_AutoAssociateFile))
        w->setToolTip(Tr("Auto associate on every app start"));
    // AddRows has already put the panel on the page. It is taken out of that layout first, so that
    // the page does not go on managing a widget that now belongs to the row.
    PageLayout(page)->removeWidget(autoAssoc);
    PageLayout(page)->addWidget(Row(page, {assoc, autoAssoc}, "Panel_Associate"));
    // The stretch at the end takes the spare height and keeps the rows together at the top.
    PageLayout(page)->addStretch(1);
}

void TDialogSystemSettings::BuildDisplay() {
    QWidget* page = AddPage("TabSheet_Display", N_("Display"));
    TSettingsPanel* icons = AddRows(
        page, {C::ComboBox_ScreenIconDisplay, C::CheckBox_ScreenIcon_AutoHide, C::CheckBox_Show_Brand});
    // The cast gives null if the panel shows this setting with another kind of widget. The pointer
    // is kept because UpdateTranslation renames the entries later.
    FScreenIcons = qobject_cast<QComboBox*>(icons->WidgetOf(C::ComboBox_ScreenIconDisplay));
    if (FScreenIcons) FScreenIcons->setToolTip(Tr("For tablet use"));
    // The orientation lock: shown as the facilities and the mode say, offered where the system has one.
    TSettingsPanel* lock = AddRows(page, {C::ComboBox_Screen_Lock});
    FScreenLock = qobject_cast<QComboBox*>(lock->WidgetOf(C::ComboBox_Screen_Lock));
    if (FScreenLock) {
        FScreenLock->setToolTip(Tr("For tablet use"));
        ShowPlatformFacility(FScreenLock, TPlatformFacility::pfOrientationLock);
    }
    FScreenLockRow = lock;
    // Hidden from the start; showEvent decides each time whether the row is shown.
    lock->setVisible(false);
    TSettingsPanel* zoom = AddRows(page, {C::ComboBox_Rendering_MipMap, C::CheckBox_ZoomOut_Quality_Auto,
                                          C::CheckBox_Antialiased_Display});
    // The whole panel is kept, because SetDeveloperMode shows or hides all three rows together.
    FZoomOutRow = zoom;
    FZoomOutQuality = qobject_cast<QComboBox*>(zoom->WidgetOf(C::ComboBox_Rendering_MipMap));
    if (QWidget* w = Control(C::CheckBox_ZoomOut_Quality_Auto))
        w->setToolTip(Tr("Auto adjust according to rendering speed"));
    if (QWidget* w = Control(C::CheckBox_Antialiased_Display))
        w->setToolTip(Tr("Display anti-aliased rendering when not stroking"));

    auto* hints = new QGroupBox(Tr("Hints"), page);
    hints->setObjectName("GroupBox_Hints");
    hints->setAccessibleName(Tr("Hints"));
    auto* hl = new QVBoxLayout(hints);
    hl->setContentsMargins(2, 2, 2, 2);
    // This panel lies in the group box and not directly on the page, so the steps of AddRows are
    // repeated by hand: register it in FPanels, then give the widgets their setting names and
    // accessible names.
    auto* hp = new TSettingsPanel(
        FModel,
        std::vector<TSettingId>{C::CheckBox_Show_Hint_Eraser_Residue, C::CheckBox_Hint_Tool_Switch,
                                C::CheckBox_Hint_Brush_Size_Change, C::CheckBox_Hint_Brush_Wetness_Change,
                                C::CheckBox_Hint_Drying, C::CheckBox_Show_Hint_GeneralUI,
                                C::CheckBox_Show_Welcome},
        {}, hints);
    // Has to come before the tooltip below is set through Control, which searches FPanels.
    FPanels.push_back(hp);
    hl->addWidget(hp);
    for (TSettingId id :
         {TSettingId(C::CheckBox_Show_Hint_Eraser_Residue), TSettingId(C::CheckBox_Hint_Tool_Switch),
          TSettingId(C::CheckBox_Hint_Brush_Size_Change), TSettingId(C::CheckBox_Hint_Brush_Wetness_Change),
          TSettingId(C::CheckBox_Hint_Drying), TSettingId(C::CheckBox_Show_Hint_GeneralUI),
          TSettingId(C::CheckBox_Show_Welcome)})
        if (QWidget* w = hp->WidgetOf(id)) {
            w->setObjectName(QString::fromUtf8(TSettingsModel::Def(id).Name));
            w->setAccessibleName(Tr(TSettingsModel::Def(id).Caption));
        }
    if (QWidget* w = Control(C::CheckBox_Show_Hint_Eraser_Residue)) w->setToolTip(Tr("Toggle via Shift key"));
    PageLayout(page)->addWidget(hints);

    AddRows(page, {C::CheckBox_ShowQuarterModeGridLines, C::CheckBox_Show_Copy_Dialog});
    // The copy dialog's box is shown but not offered.
    if (QWidget* w = Control(C::CheckBox_Show_Copy_Dialog)) w->setEnabled(false);
    auto* fluent = new QLabel(Tr("Fluent UI"), page);
    fluent->setObjectName("Label_FluentUI");
    PageLayout(page)->addWidget(Row(page, {fluent}));
    TSettingsPanel* blur = AddRows(page, {C::ComboBox_AcrylicBlurMode});
    // This general text holds until the blur mode changes. From then on the handler in WatchModel
    // replaces it with a line about the chosen mode.
    if (QWidget* w = blur->WidgetOf(C::ComboBox_AcrylicBlurMode))
        w->setToolTip(
            Tr("Choose 'Auto' to avoid performance hit. Choose 'All' only if your GPU is fast enough."));
    PageLayout(page)->addStretch(1);
}

void TDialogSystemSettings::BuildInput() {
    QWidget* page = AddPage("TabSheet_Input", N_("Input"));
    // The tablet interface.
    TSettingsPanel* ink = AddRows(page, {C::CheckBox_UseOSStylusAPI});
    if (QWidget* w = ink->WidgetOf(C::CheckBox_UseOSStylusAPI)) {
        w->setToolTip(Tr("Read stylus data via Win 8+ API"));
        // Without a vendor's library the box names the system's pen input it stands for.
        auto* box = qobject_cast<QCheckBox*>(w);
        if (box && !PlatformFacilityAvailable(TPlatformFacility::pfVendorPenAPI)) {
            // The caption and the accessible name change together, so a screen reader announces
            // the same pen input name that is displayed.
            box->setText(Tr("System pen input") + " (" + QString::fromStdString(SystemPenInputName()) + ")");
            box->setAccessibleName(box->text());
        }
        // A click is the user's choice; a write from code is not.
        if (auto* box = qobject_cast<QCheckBox*>(w))
            connect(box, &QCheckBox::clicked, this, [this] { CheckBox_UseOSStylusAPIClick(); });
    }
    FInkInfo = AddButton(page, "Button_Info_Ink", N_("Info"),
                         N_("Failed calling Wintab32.dll. Now forced to use Windows Ink."));
    // Stays hidden until ForceWindowsInk finds that the vendor interface exists on this platform
    // but cannot be used.
    FInkInfo->setVisible(false);
    connect(FInkInfo, &QToolButton::clicked, this, [this] {
        if (Host.OpenUrl) Host.OpenUrl(QStringLiteral("https://lumiwash.org/support/stylus"));
    });
    // Left empty here; UpdateStylusProviderLabel writes the text, for the first time at the end of
    // the constructor.
    FProviderLabel = new QLabel(page);
    FProviderLabel->setObjectName("Label_Stylus_Provider");
    PageLayout(page)->addWidget(Row(page, {FInkInfo, FProviderLabel}, "Panel_Stylus_Provider"));
    QToolButton* readID =
        AddButton(page, "Button_ReadID", N_("Read ID"),
                  N_("Read Device ID and Name. Warning: Reading such value from Wintab32.dll from "
                     "some vendors gives error."));
    FDeviceNameLabel = new QLabel(page);
    FDeviceNameLabel->setObjectName("Label_DeviceName");
    FDeviceIDLabel = new QLabel(page);
    FDeviceIDLabel->setObjectName("Label_DeviceID");
    connect(readID, &QToolButton::clicked, this, [this] {
        // No vendor library is ever loaded here: the pointer layer answers, or nothing.
        const auto [name, id] =
            Host.ReadDeviceID ? Host.ReadDeviceID() : std::pair<std::string, std::string>{};
        // The name alone decides. An ID that arrives without a name is not shown, and the old ID
        // is cleared so that it cannot stand next to "Not loaded".
        if (!name.empty()) {
            FDeviceNameLabel->setText(Tr("Name: %s").replace("%s", QString::fromStdString(name)));
            FDeviceIDLabel->setText(Tr("ID: %s").replace("%s", QString::fromStdString(id)));
        } else {
            FDeviceNameLabel->setText(Tr("Not loaded"));
            FDeviceIDLabel->clear();
        }
    });
    PageLayout(page)->addWidget(Row(page, {readID, FDeviceNameLabel, FDeviceIDLabel}, "Panel_ReadID"));

    TSettingsPanel* flips = AddRows(
        page, {C::CheckBox_DirectTilt_FlipX, C::CheckBox_DirectTilt_FlipY, C::CheckBox_DirectTilt_SwapXY});
    // Kept so that the flip and swap boxes can appear only while the system's stylus interface is
    // in use.
    FTiltFlipRow = flips;
    TSettingsPanel* fixes = AddRows(page, {C::CheckBox_Stylus_Alternate_Button, C::CheckBox_SubPixelAccuracy});
    TSettingsPanel* lnp = AddRows(page, {C::CheckBox_LNP_Compatibile});
    QToolButton* lnpInfo =
        AddButton(page, "Button_Info_LNP", N_("Info"),
                  N_("Tested to work with Mouse, Wacom and Windows Ink. Click for more info."));
    connect(lnpInfo, &QToolButton::clicked, this, [this] {
        if (Host.OpenUrl) Host.OpenUrl(QStringLiteral("https://lumiwash.org/support/lazy-nezumi"));
    });
    PageLayout(page)->addWidget(Row(page, {lnp, lnpInfo}, "Panel_LNP"));
    AddRows(page, {C::CheckBox_Mouse_Button_Flipped});
    FSubPixelBox = fixes->WidgetOf(C::CheckBox_SubPixelAccuracy);
    if (QWidget* w = Control(C::CheckBox_Stylus_Alternate_Button))
        w->setToolTip(
            Tr("For Hanvon stylus. Their barrel button ID = 4 (instead of 2 like in other brands)"));
    if (FSubPixelBox) FSubPixelBox->setToolTip(Tr("Apply sub-pixel accuracy for stylus input "));
    if (QWidget* w = Control(C::CheckBox_LNP_Compatibile))
        w->setToolTip(Tr("Check this to disable stroke tailing"));
    if (QWidget* w = Control(C::CheckBox_Mouse_Button_Flipped))
        w->setToolTip(Tr("Check this if you have mouse left and right buttons flipped system-wide"));

    // The arrow keys: two radio buttons on two rows.
    auto* arrows = new QLabel(Tr("Arrow Keys"), page);
    arrows->setObjectName("Label_ArrowKeys");
    auto* pan = new QRadioButton(Tr("Fine-Pan Screen"), page);
    pan->setObjectName("RadioButton_Arrows_Pan_View");
    pan->setAccessibleName(pan->text());
    auto* tilt = new QRadioButton(Tr("Adjust Brush Tilt"), page);
    tilt->setObjectName("RadioButton_Arrows_Adjust_Brush_Tilt");
    tilt->setAccessibleName(tilt->text());
    // Each button writes both settings, as opposites. Choosing the tilt button sends toggled(true)
    // from it and toggled(false) from the other one; the first writes tilt = true and pan = false,
    // the second pan = false and tilt = true. Both agree, so the order in which the signals arrive
    // does not matter.
    connect(pan, &QRadioButton::toggled, this, [this](bool on) {
        FModel.SetBool(C::RadioButton_Arrows_Pan_View, on);
        FModel.SetBool(C::RadioButton_Arrows_Adjust_Brush_Tilt, !on);
    });
    connect(tilt, &QRadioButton::toggled, this, [this](bool on) {
        FModel.SetBool(C::RadioButton_Arrows_Adjust_Brush_Tilt, on);
        FModel.SetBool(C::RadioButton_Arrows_Pan_View, !on);
    });
    // Only the tilt setting is read and the pan button shows its opposite, so the two can never
    // appear ticked together whatever the model holds. The blockers keep this display step from
    // writing back to the model through toggled.
    auto showArrows = [this, pan, tilt](TSettingId) {
        const QSignalBlocker b1(pan), b2(tilt);
        // Qt refuses to untick the checked button of an auto-exclusive pair, so the call with
        // false may do nothing. It is the call with true that makes the switch, because ticking
        // one button releases the other; that is why both calls are needed.
        tilt->setChecked(FModel.Bool(C::RadioButton_Arrows_Adjust_Brush_Tilt));
        pan->setChecked(!FModel.Bool(C::RadioButton_Arrows_Adjust_Brush_Tilt));
    };
    FTokens.push_back(FModel.OnViewChange(C::RadioButton_Arrows_Adjust_Brush_Tilt, showArrows));
    // Shows the stored state once, as the subscription only speaks up on later changes. The
    // argument is not used.
    showArrows({});
    // Both radio buttons have to move to the same parent: without a button group, Qt makes radio
    // buttons exclude each other only among siblings.
    PageLayout(page)->addWidget(Row(page, {arrows, pan, tilt}, "Panel_ArrowKeys"));

    // Pen ID profiles.
    TSettingsPanel* penID = AddRows(page, {C::CheckBox_PenID_Profiles_Enabled});
    QToolButton* clear = AddButton(page, "Button_Clear_PenID", N_("Clear"), N_("Clear Pen ID Profiles"));
    connect(clear, &QToolButton::clicked, this, [this] {
        if (Host.ClearPenIDPresets) Host.ClearPenIDPresets();
    });
    // Its text is set in UpdateTranslation and again on each show.
    FPenIDNote = new QLabel(page);
    FPenIDNote->setObjectName("Label_PenID_Note");
    PageLayout(page)->removeWidget(penID);
    PageLayout(page)->addWidget(Row(page, {penID, clear, FPenIDNote}, "Panel_PenID"));
    // Builds the parts of one "1 - upper limit" range. The lower bound is a fixed label and only
    // the upper one can be edited.
    auto makeEdit = [this, page](const char* name, const char* caption, bool vendor) {
        auto* label = new QLabel(Tr(caption), page);
        auto* lower = new QLabel(QStringLiteral("1 -"), page);
        auto* e = new QLineEdit(page);
        e->setObjectName(name);
        e->setAccessibleName(Tr(caption));
        e->setMaximumWidth(80);
        label->setBuddy(e);
        // The filter gets each key before the edit does and can refuse characters that do not
        // belong in a limit.
        e->installEventFilter(this);
        // Qt sends textEdited for the user's changes only and not for setText, so the corrections
        // PenIDLimitEdited writes into the edit do not call it again.
        connect(e, &QLineEdit::textEdited, this, [this, vendor] { PenIDLimitEdited(vendor); });
        return std::tuple<QLabel*, QLabel*, QLineEdit*>{label, lower, e};
    };
    auto [vl, vlo, ve] = makeEdit("Edit_VendorIDRangeHi", "Vendor ID:", true);
    auto [tl, tlo, te] = makeEdit("Edit_PenTypeIDRangeHi", "Type ID:", false);
    FVendorEdit = ve;
    FTypeEdit = te;
    // Held as one row so that UpdatePenIDRow can show or hide both ranges with the profiles box.
    FPenIDRangeRow = Row(page, {vl, vlo, ve, tl, tlo, te}, "Panel_PenID_Range");
    PageLayout(page)->addWidget(FPenIDRangeRow);
    // Serves both settings and compares before writing, because setText puts the cursor at the
    // end. Rewriting equal text while the user is typing in the middle of a number would throw the
    // cursor out of place.
    auto showLimits = [this](TSettingId) {
        const QString v = QString::number(FModel.Int(C::Edit_VendorIDRangeHi));
        const QString t = QString::number(FModel.Int(C::Edit_PenTypeIDRangeHi));
        if (FVendorEdit->text() != v) FVendorEdit->setText(v);
        if (FTypeEdit->text() != t) FTypeEdit->setText(t);
    };
    FTokens.push_back(FModel.OnViewChange(C::Edit_VendorIDRangeHi, showLimits));
    FTokens.push_back(FModel.OnViewChange(C::Edit_PenTypeIDRangeHi, showLimits));
    showLimits({});

    // Colour input.
    auto* colour = new QGroupBox(Tr("Color input"), page);
    colour->setObjectName("GroupBox_ColorInput");
    colour->setToolTip(Tr("Color input from pasting hex code or external device"));
    colour->setAccessibleName(Tr("Color input"));
    auto* cl = new QVBoxLayout(colour);
    cl->setContentsMargins(2, 2, 2, 2);
    // Each source with the button to its maker's page, then the capture mode.
    const auto source = [&](TSettingId Id, const char* Info, const char* Url) {
        auto* p = new TSettingsPanel(FModel, std::vector<TSettingId>{Id}, {}, colour);
        FPanels.push_back(p);
        QWidget* w = p->WidgetOf(Id);
        if (w) {
            w->setObjectName(QString::fromUtf8(TSettingsModel::Def(Id).Name));
            w->setAccessibleName(Tr(TSettingsModel::Def(Id).Caption));
        }
        if (!Info) {
            p->layout()->setContentsMargins(0, 0, 0, 0); // in line with the rows above
            cl->addWidget(p);
            return w;
        }
        QToolButton* b = AddButton(colour, Info, N_("Info"), N_("Click for more info."));
        // The address is copied into the click handler, which runs long after this function and
        // its parameters are gone.
        const QString url = QString::fromUtf8(Url);
        connect(b, &QToolButton::clicked, this, [this, url] {
            if (Host.OpenUrl) Host.OpenUrl(url);
        });
        QWidget* r = Row(colour, {p, b});
        // The group's layout already has its own margins, so the row's 6 pixels at the sides are
        // dropped to line up with a panel that has no button.
        r->layout()->setContentsMargins(0, 0, 0, 0);
        cl->addWidget(r);
        return w;
    };
    if (QWidget* w = source(C::CheckBox_ColorKingSupport, "Button_Info_ColorKing",
                            "https://lumiwash.org/support/color-king"))
        w->setToolTip(Tr("Supports InstaPick & Lenovo E-Color Pen"));
    source(C::CheckBox_ColorCapture_Via_API, "Button_Info_Mozbii", "https://lumiwash.org/support/mozbii");
    if (QWidget* w = source(C::ComboBox_ColorCaptureMode, nullptr, nullptr))
        w->setToolTip(Tr("Auto-loaded into the brush"));
    PageLayout(page)->addWidget(colour);

    // The rotate step with its degrees.
    TSettingsPanel* rotate = AddRows(page, {C::FrameSlider_RotateAngleStep});
    if (QWidget* w = rotate->WidgetOf(C::FrameSlider_RotateAngleStep))
        w->setToolTip(Tr("Step when you use rotate left/right shortcuts e.g. PgUp, PgDn"));
    // Shows the slider position in degrees; UpdateRotateStepLabel fills it now and after each
    // change.
    FRotateLabel = new QLabel(page);
    FRotateLabel->setObjectName("Label_RotateAngleStep");
    PageLayout(page)->addWidget(Row(page, {FRotateLabel}));
    // Touch and the sonar pen: kept, not offered.
    TSettingsPanel* hidden = AddRows(page, {C::ComboBox_MultiTouch, C::CheckBox_SonarPenPressureInput});
    // Only the panel is hidden. It stays in FPanels, so Control still finds these two widgets.
    hidden->setVisible(false);
    PageLayout(page)->addStretch(1);
}

void TDialogSystemSettings::BuildImport() {
    QWidget* page = AddPage("TabSheet_Import", N_("Import"));
    TSettingsPanel* p = AddRows(page, {C::CheckBox_Show_Image_Import_Dialog, C::ComboBox_Import_DimLimit});
    if (QWidget* w = p->WidgetOf(C::ComboBox_Import_DimLimit))
        w->setToolTip(Tr("Auto-reduce image size for faster loading"));
    auto* unit = new QLabel(Tr("pixels"), page);
    unit->setObjectName("Label_DimLimit_Unit");
    PageLayout(page)->addWidget(Row(page, {unit}));
    PageLayout(page)->addStretch(1);
}

void TDialogSystemSettings::BuildSaving() {
    QWidget* page = AddPage("TabSheet_Saving", N_("Saving "));
    AddRows(page, {C::CheckBox_SavePreviewFile, C::ComboBox_SaveButton_OptionNew});
    // The two folder edits, each with its browse button.
    auto folderRow = [this, page](TSettingId id, const char* title, QWidget* extra) {
        TSettingsPanel* p = AddRows(page, {id});
        auto* edit = qobject_cast<QLineEdit*>(p->WidgetOf(id));
        // The joined name is a temporary that lives until the end of this statement. That is long
        // enough, because the button copies it as its object name.
        auto* browse = AddButton(page, (std::string("Button_Browse_") + TSettingsModel::Def(id).Name).c_str(),
                                 "...", title);
        browse->setObjectName(QString("Button_Browse_") + TSettingsModel::Def(id).Name);
        connect(browse, &QToolButton::clicked, this, [this, id, title] {
            TFolderRequest r;
            r.Title = _(title);
            r.InitialDir = FModel.Text(id);
            // A cancelled dialog returns no folder and the setting stays as it was. A chosen one
            // goes to the model, not straight into the edit, so the change handlers see it.
            if (const auto f = Prompter().SelectFolder(r)) FModel.SetText(id, f->string());
        });
        PageLayout(page)->removeWidget(p);
        // The row is built without its trailing stretch, as the free width belongs to the folder
        // edit; the stretch factor set below hands it over.
        QWidget* row =
            extra ? Row(page, {p, browse, extra}, nullptr, false) : Row(page, {p, browse}, nullptr, false);
        static_cast<QHBoxLayout*>(row->layout())->setStretchFactor(p, 1);
        PageLayout(page)->addWidget(row);
        return edit;
    };
    folderRow(C::JvDirectoryEdit_Temp_Folder, N_("Custom temp folder"), nullptr);

    auto* preview = new QGroupBox(Tr("Preview file quality"), page);
    preview->setObjectName("GroupBox_PreviewQuality");
    preview->setAccessibleName(preview->title());
    auto* pl = new QFormLayout(preview);
    // Created empty. SetDeveloperMode adds four or six entries, and their positions are the
    // setting's index values.
    FPreviewSize = new QComboBox(preview);
    FPreviewSize->setObjectName("ComboBox_Prefiew_File_Size");
    FPreviewSize->setAccessibleName(Tr("Size"));
    pl->addRow(Tr("Size"), FPreviewSize);
    // Qt sends activated only when the user picks an entry, so refilling the list or selecting
    // from code does not change the stored size.
    connect(FPreviewSize, &QComboBox::activated, this,
            [this](int i) { FModel.SetIndex(C::ComboBox_Prefiew_File_Size, i); });
    auto showSize = [this](TSettingId) {
        const QSignalBlocker b(FPreviewSize);
        const int i = FModel.Index(C::ComboBox_Prefiew_File_Size);
        // A size the list does not hold now (a developer's) stays in force and shows nothing.
        FPreviewSize->setCurrentIndex(i < FPreviewSize->count() ? i : -1);
    };
    FTokens.push_back(FModel.OnViewChange(C::ComboBox_Prefiew_File_Size, showSize));
    auto* pp = new TSettingsPanel(
        FModel, std::vector<TSettingId>{C::ComboBox_Preview_AlphaMode, C::ComboBox_PreviewFileQuality}, {},
        preview);
    FPanels.push_back(pp);
    for (TSettingId id :
         {TSettingId(C::ComboBox_Preview_AlphaMode), TSettingId(C::ComboBox_PreviewFileQuality)})
        if (QWidget* w = pp->WidgetOf(id)) {
            w->setObjectName(QString::fromUtf8(TSettingsModel::Def(id).Name));
            w->setAccessibleName(Tr(TSettingsModel::Def(id).Caption));
        }
    if (QWidget* w = pp->WidgetOf(C::ComboBox_PreviewFileQuality))
        w->setToolTip(Tr("'LQ' for faster artwork file saving"));
    // The panel brings its own labels, so it spans both columns of this form.
    pl->addRow(pp);
    PageLayout(page)->addWidget(preview);

    TSettingsPanel* autoSave = AddRows(page, {C::CheckBox_AutoSave});
    if (QWidget* w = autoSave->WidgetOf(C::CheckBox_AutoSave)) w->setToolTip(Tr("Auto save artwork"));
    QToolButton* open =
        AddButton(page, "Button_AutoSave_Folder_Open", N_("Open"), N_("Open auto save folder"));
    connect(open, &QToolButton::clicked, this, [this] {
        const std::string folder = FModel.Text(C::JvDirectoryEdit_AutoSaveFolder);
        // With no folder set there is nothing to create or open.
        if (folder.empty()) return;
        std::error_code ec;
        // The folder may not exist before the first auto save, so it is made before it is opened.
        // The error_code form keeps a failure from throwing out of a click handler.
        std::filesystem::create_directories(folder, ec);
        ShowInExplorer(folder, false);
    });
    folderRow(C::JvDirectoryEdit_AutoSaveFolder, N_("Auto save folder"), open);
    TSettingsPanel* timing = AddRows(
        page, {C::ComboBox_AutoSave_Interval, C::ComboBox_AutoSave_KeepPeriod, C::CheckBox_AutoSaveLowKey});
    if (QWidget* w = timing->WidgetOf(C::CheckBox_AutoSaveLowKey))
        w->setToolTip(Tr("No prominent progress dialog"));
    auto* units = new QLabel(Tr("Interval in minutes, period of keeping in days"), page);
    units->setObjectName("Label_AutoSave_Units");
    units->setWordWrap(true);
    PageLayout(page)->addWidget(Row(page, {units}));
    PageLayout(page)->addStretch(1);
}

void TDialogSystemSettings::BuildAdvanced() {
    QWidget* page = AddPage("TabSheet_Advanced", N_("Advanced"));
    TSettingsPanel* fps = AddRows(page, {C::ComboBox_FPS_Limit, C::CheckBox_PowerSaving});
    if (QWidget* w = fps->WidgetOf(C::CheckBox_PowerSaving)) w->setToolTip(Tr("Stops rendering on idle"));
    // Built by hand because the slider needs a row view of its own, with one decimal and 21 slots,
    // which AddRows has no parameter for.
    auto* idle = new TSettingsPanel(
        FModel, std::vector<TSettingId>{C::FrameSlider_Idle_Time_Multiplier},
        std::vector<TRowView>{TRowView(C::FrameSlider_Idle_Time_Multiplier).WithPrecision(1).WithSlots(21)},
        page);
    FPanels.push_back(idle);
    if (QWidget* w = idle->WidgetOf(C::FrameSlider_Idle_Time_Multiplier)) {
        w->setObjectName("FrameSlider_Idle_Time_Multiplier");
        w->setAccessibleName(Tr("Delay"));
    }
    PageLayout(page)->addWidget(idle);
    TSettingsPanel* qsm = AddRows(page, {C::CheckBox_QuickStrokeMode, C::CheckBox_QSM_ContinuousFlow});
    if (QWidget* w = qsm->WidgetOf(C::CheckBox_QuickStrokeMode))
        w->setToolTip(Tr("Temporarily render current stroke with less fidelity for increased interactivity"));
    // Starts disabled. A double click on the "(Experimental)" label below switches it on or off
    // through eventFilter.
    if (QWidget* w = qsm->WidgetOf(C::CheckBox_QSM_ContinuousFlow)) w->setEnabled(false);
    auto* experimental = new QLabel(Tr("(Experimental)"), page);
    experimental->setObjectName("Label_QSM_Experimental");
    // The label has no click signal, so its double click is caught by the event filter, which
    // knows it by its object name.
    experimental->installEventFilter(this);
    PageLayout(page)->addWidget(Row(page, {experimental}));
    AddRows(page, {C::CheckBox_OptForSpeedWhePanningOrZooming});

    auto* stylus = new QGroupBox(Tr("Stylus Input Mode"), page);
    stylus->setObjectName("Panel_Adv_Stylus_Mode");
    stylus->setToolTip(Tr("Experimental. Requires Wacom wintab32.dll to read hover."));
    stylus->setAccessibleName(stylus->title());
    auto* sl = new QVBoxLayout(stylus);
    sl->setContentsMargins(2, 2, 2, 2);
    auto* sp = new TSettingsPanel(
        FModel, std::vector<TSettingId>{C::ComboBox_StylusInputMode, C::TrackBar_PHMode_hover_contribution},
        {}, stylus);
    FPanels.push_back(sp);
    for (TSettingId id :
         {TSettingId(C::ComboBox_StylusInputMode), TSettingId(C::TrackBar_PHMode_hover_contribution)})
        if (QWidget* w = sp->WidgetOf(id)) {
            w->setObjectName(QString::fromUtf8(TSettingsModel::Def(id).Name));
            w->setAccessibleName(Tr(TSettingsModel::Def(id).Caption));
        }
    sl->addWidget(sp);
    FPressureLabel = new QLabel(stylus);
    FPressureLabel->setObjectName("Label_Normalized_Pressure");
    FPressureBar = new QProgressBar(stylus);
    FPressureBar->setObjectName("ProgressBar_Pressure");
    // The bar counts thousandths: a pressure of 1.0 fills it at 1000.
    FPressureBar->setRange(0, 1000);
    FPressureBar->setTextVisible(false);
    FPressureBar->setToolTip(Tr("Wacom only"));
    FPressureBar->setAccessibleName(Tr("Pressure"));
    sl->addWidget(FPressureLabel);
    sl->addWidget(FPressureBar);
    PageLayout(page)->addWidget(stylus);
    // Shows zero pressure before any packet has come. It writes to the label and the bar, so it
    // must stay behind the creation of both.
    OnProcessTabletPacket(0, 0);

    TSettingsPanel* clip =
        AddRows(page, {C::CheckBox_IncludePNGForCopyToClipboard, C::ComboBox_Rendering_FPS_Limit});
    if (QWidget* w = clip->WidgetOf(C::CheckBox_IncludePNGForCopyToClipboard))
        w->setToolTip(Tr("Include PNG for better compatibility. Exclude it for faster operation."));
    PageLayout(page)->addStretch(1);
}

void TDialogSystemSettings::BuildFixes() {
    QWidget* page = AddPage("TabSheet_Fixes", N_("Fixes"));
    TSettingsPanel* p =
        AddRows(page, {C::CheckBox_OpenGL_Debug_Context2, C::CheckBox_SkipPressureForPenState});
    if (QWidget* w = p->WidgetOf(C::CheckBox_SkipPressureForPenState))
        w->setToolTip(Tr("This stops using pressure to determine pen-down state"));
    // The user-defined hotkeys: box, edit, label.
    auto hotkey = [this, page](TSettingId box, const char* editName, QLineEdit*& edit, QLabel*& label) {
        TSettingsPanel* bp = AddRows(page, {box});
        edit = new QLineEdit(page);
        edit->setObjectName(editName);
        edit->setText(Tr("Press your hotkey here"));
        edit->setToolTip(Tr("Press your hotkey here"));
        edit->setAccessibleName(Tr(TSettingsModel::Def(box).Caption));
        // Nothing is typed into this edit. The event filter turns a key press into a shortcut and
        // UpdateHotkeyEdits writes the text.
        edit->setReadOnly(true);
        edit->setMaximumWidth(160);
        edit->installEventFilter(this);
        label = new QLabel(Tr("Press your hotkey here"), page);
        label->setObjectName(QString(editName) + "_Label");
        PageLayout(page)->removeWidget(bp);
        PageLayout(page)->addWidget(Row(page, {bp, edit, label}));
    };
    // Despite its name, CheckBox_Disable_CtrlC is the switch for the custom Copy shortcut, as
    // ApplyHotkeys and HotkeyPressed use it; it is the counterpart of CheckBox_CustomHK_Undo.
    hotkey(C::CheckBox_Disable_CtrlC, "Edit_CustomHK_Copy", FCopyEdit, FCopyLabel);
    hotkey(C::CheckBox_CustomHK_Undo, "Edit_CustomHK_Undo", FUndoEdit, FUndoLabel);
    PageLayout(page)->addStretch(1);
}

void TDialogSystemSettings::BuildDev() {
    QWidget* page = AddPage("TabSheet_Dev", N_("Dev"));
    page->setProperty("Tag", 3);
    // Made by hand because the value needs a spin edit with three decimals, which is asked for
    // through a row view.
    auto* up = new TSettingsPanel(
        FModel, std::vector<TSettingId>{C::SpinEdit_uMax},
        std::vector<TRowView>{TRowView(C::SpinEdit_uMax, TRowWidget::rwSpinEdit).WithPrecision(3)}, page);
    FPanels.push_back(up);
    if (QWidget* w = up->WidgetOf(C::SpinEdit_uMax)) {
        w->setObjectName("SpinEdit_uMax");
        w->setAccessibleName(Tr("uMax"));
    }
    PageLayout(page)->addWidget(up);
    TSettingsPanel* p = AddRows(page, {C::CheckBox_Debug_Touch, C::CheckBox_Debug_Stylus,
                                       C::CheckBox_SaveBackupPaintMap, C::CheckBox_BrushSimEnabled,
                                       C::CheckBox_MultiMouse, C::CheckBox_QuickStrokeModeScissor});
    if (QWidget* w = p->WidgetOf(C::CheckBox_QuickStrokeModeScissor))
        w->setToolTip(Tr("Scissoring for Quick Stroke Mode"));
    // The folders are added in showEvent, since one of them comes from a Host callback.
    FListDir = new QComboBox(page);
    FListDir->setObjectName("ComboBox_ListDir");
    FListDir->setAccessibleName(Tr("Folder"));
    FTree = new QTreeWidget(page);
    FTree->setObjectName("TreeView1");
    FTree->setAccessibleName(Tr("Files"));
    FTree->setHeaderHidden(true);
    // The tree is read only when the user picks a folder. Filling the list in showEvent does not
    // send activated, so showing the dialog does not start a scan of whole folder trees.
    connect(FListDir, &QComboBox::activated, this, [this](int i) { FillFolderTree(FListDir->itemText(i)); });
    PageLayout(page)->addWidget(FListDir);
    PageLayout(page)->addWidget(FTree, 1);
}

void TDialogSystemSettings::WatchModel() {
    // Wraps a handler that needs no setting id and stores its token for the destructor. It serves
    // the parts that only change what the dialog displays; effects on the program are registered
    // with OnChange.
    auto sub = [this](TSettingId id, std::function<void()> f) {
        FTokens.push_back(FModel.OnViewChange(id, [f](TSettingId) { f(); }));
    };
    sub(C::FrameSlider_RotateAngleStep, [this] { UpdateRotateStepLabel(); });
    sub(C::ComboBox_Preview_AlphaMode, [this] { UpdatePreviewAlphaHint(); });
    sub(C::CheckBox_PenID_Profiles_Enabled, [this] { UpdatePenIDRow(); });
    sub(C::CheckBox_UseOSStylusAPI, [this] {
        // Both depend on the system's stylus interface: the sub-pixel box turns grey without it,
        // and the tilt boxes disappear.
        if (FSubPixelBox) FSubPixelBox->setEnabled(FModel.Bool(C::CheckBox_UseOSStylusAPI));
        if (FTiltFlipRow) FTiltFlipRow->setVisible(FModel.Bool(C::CheckBox_UseOSStylusAPI));
    });
    // The program-wide options the dialog applies itself (they need no window): the flag file of
    // multiple instances, created or deleted at once, and the temporary folder (one that does not
    // exist leaves the system's in use).
    FTokens.push_back(FModel.OnChange(C::CheckBox_Allow_MultipleInstance, [this](TSettingId) {
        // An exception from writing or deleting the flag file is caught here, so it cannot pass
        // through the model's notification. It is logged if there is a console, and the setting
        // keeps its new value.
        try {
            SetAllowMultipleInstances(FModel.Bool(C::CheckBox_Allow_MultipleInstance));
        } catch (const std::exception& e) {
            if (Console) Console->Display(std::string("Multi.ins: ") + e.what(), 1);
        }
    }));
    FTokens.push_back(FModel.OnChange(C::JvDirectoryEdit_Temp_Folder, [this](TSettingId) {
        SetCustomTempFolder(FModel.Text(C::JvDirectoryEdit_Temp_Folder));
    }));
    // An auto-save folder left empty gets the auto-saver's default back; so does the older layout's
    // default once this start moved the user data out of it.
    const auto mendAutoSaveFolder = [this] {
        // Replaces the folder in two cases only: it is empty, or the user data was moved on this
        // start and the setting still names the old default. A folder the user chose is left
        // alone.
        const std::string folder = FModel.Text(C::JvDirectoryEdit_AutoSaveFolder);
        const auto same = [](const std::string& a, const std::string& b) {
            using std::filesystem::path;
            // Dividing by an empty path adds the trailing separator where it is lacking, so "/a/b"
            // and "/a/b/" compare equal. lexically_normal resolves "." and ".." by text alone,
            // without touching the disk: "/a/x/../b" also becomes "/a/b/".
            return path(a).lexically_normal() / "" == path(b).lexically_normal() / "";
        };
        if (folder.empty() ||
            (UserDataJustMoved() && same(folder, TAutoSaver::GetOldLayoutAutoSaveFolder())))
            FModel.SetText(C::JvDirectoryEdit_AutoSaveFolder, TAutoSaver::GetDefaultAutoSaveFolder());
    };
    // The lambda is captured by copy because the local variable ends with this function while the
    // subscription lives on.
    FTokens.push_back(FModel.OnChange(C::JvDirectoryEdit_AutoSaveFolder, [mendAutoSaveFolder](TSettingId) {
        mendAutoSaveFolder();
    }));
    // The value already in the model gets the same treatment, without waiting for a change.
    mendAutoSaveFolder();
    // The user-defined hotkeys: the action takes the stored shortcut while its box is ticked, and its
    // standard one back when unticked (a change handler: a restore applies them too).
    for (TSettingId id : {TSettingId(C::CheckBox_Disable_CtrlC), TSettingId(C::CheckBox_CustomHK_Undo),
                          TSettingId(C::Edit_CustomHK_Copy), TSettingId(C::Edit_CustomHK_Undo)}) {
        // All four settings lead to the same pair of calls: a change of a box matters as much as a
        // change of a text. The first call passes the shortcuts on, the second refreshes the
        // edits.
        FTokens.push_back(FModel.OnChange(id, [this](TSettingId) { ApplyHotkeys(); }));
        sub(id, [this] { UpdateHotkeyEdits(); });
    }
    sub(C::ComboBox_AcrylicBlurMode, [this] {
        static const char* const details[] = {N_("Auto: blur only where it costs little"),
                                              N_("Disabled: no blur"), N_("All: blur every window")};
        // An index outside the three known modes, such as -1 for none, falls back to the general
        // advice instead of reading past the table.
        const int i = FModel.Index(C::ComboBox_AcrylicBlurMode);
        if (QWidget* w = Control(C::ComboBox_AcrylicBlurMode))
            w->setToolTip(i >= 0 && i < 3
                              ? Tr(details[i])
                              : Tr("Choose 'Auto' to avoid performance hit. Choose 'All' only if your "
                                   "GPU is fast enough."));
    });
    // The handlers above run on changes only, so the present values are shown once by hand.
    UpdateRotateStepLabel();
    UpdatePreviewAlphaHint();
    UpdatePenIDRow();
    UpdateHotkeyEdits();
    if (FSubPixelBox) FSubPixelBox->setEnabled(FModel.Bool(C::CheckBox_UseOSStylusAPI));
    if (FTiltFlipRow) FTiltFlipRow->setVisible(FModel.Bool(C::CheckBox_UseOSStylusAPI));
}

// ---- the properties ------------------------------------------------------------------------------

void TDialogSystemSettings::SetDeveloperMode(bool Value) {
    // Switches between the user's and the developer's view of the dialog. It can be called
    // repeatedly, and showEvent reads the stored flag for the sample download row.
    FDeveloperMode = Value;
    // The tab is hidden and not removed, so the page keeps its place and its entry in FPageByName.
    if (QWidget* dev = Page("TabSheet_Dev")) FPages->setTabVisible(FPages->indexOf(dev), Value);
    if (QWidget* w = Control(C::CheckBox_Antialiased_Display)) w->setVisible(Value);
    if (FZoomOutRow) FZoomOutRow->setVisible(Value);
    // Clearing and refilling moves the current index, and these steps must not look like a choice
    // of size.
    const QSignalBlocker b(FPreviewSize);
    // The count tells which list is present, so a call that keeps the level does not rebuild it.
    // Both lists take their entries from the start of the same setting definition, and an index
    // therefore means the same size in either.
    if (Value && FPreviewSize->count() != 6) {
        FPreviewSize->clear();
        for (int i = 0; i < 6; ++i)
            FPreviewSize->addItem(
                Tr(std::string(SettingItem(TSettingsModel::Def(C::ComboBox_Prefiew_File_Size), i)).c_str()));
    } else if (!Value && FPreviewSize->count() != 4) {
        FPreviewSize->clear();
        for (int i = 0; i < 4; ++i)
            FPreviewSize->addItem(
                Tr(std::string(SettingItem(TSettingsModel::Def(C::ComboBox_Prefiew_File_Size), i)).c_str()));
    }
    const int i = FModel.Index(C::ComboBox_Prefiew_File_Size);
    // Refilling loses the selection, so it is taken from the model again. A stored 4 or 5 shows
    // nothing in the short list but stays stored.
    FPreviewSize->setCurrentIndex(i < FPreviewSize->count() ? i : -1);
}

void TDialogSystemSettings::SetShowAutoCheckUpdate(bool Value) {
    if (FAutoCheckUpdateRow) FAutoCheckUpdateRow->setVisible(Value);
}

void TDialogSystemSettings::SetSaveArtworkFileMode(TSaveArtworkFileMode Mode) {
    // The enum value is used directly as the list index, so the order of TSaveArtworkFileMode has
    // to match the order of this setting's items.
    FModel.SetIndex(C::ComboBox_SaveButton_OptionNew, static_cast<int>(Mode));
}

void TDialogSystemSettings::SetSubPixelAccuracy(bool Value) {
    FModel.SetBool(C::CheckBox_SubPixelAccuracy, Value);
    // The handler gives the stylus handler the box's state also when it did not change.
    FModel.RunChangeHandlers(C::CheckBox_SubPixelAccuracy);
}

void TDialogSystemSettings::SetAutoSaveProgressFeedbackMode(TProgressFeedbackMode Mode) {
    // Only pfmHint ticks the low-key box; any other mode unticks it.
    FModel.SetBool(C::CheckBox_AutoSaveLowKey, Mode == pfmHint);
}

void TDialogSystemSettings::SetForceDryMaskMipmap(bool Enabled) {
    // Chooses the second or the first zoom-out quality, "High" or "Low" in UpdateTranslation's
    // order. A stored "Dynamic" is overwritten in both cases.
    FModel.SetIndex(C::ComboBox_Rendering_MipMap, Enabled ? 1 : 0);
}

// ---- the tablet interface ------------------------------------------------------------------------

void TDialogSystemSettings::SetUseWindowsStylusAPI(bool Value) {
    // A repeated value is skipped, but the first call has to go through even when it equals the
    // member's starting value, because the model, the rows and the labels have not been set from
    // it yet.
    if (Value == FUseWindowsStylusAPI && FSetAtLeastOnce) return;
    FUseWindowsStylusAPI = Value;
    FModel.SetBool(C::CheckBox_UseOSStylusAPI, Value);
    if (FTiltFlipRow) FTiltFlipRow->setVisible(Value);
    // The name and ID were read through the interface used before, so they are no longer shown
    // after a switch.
    FDeviceNameLabel->clear();
    FDeviceIDLabel->clear();
    // No vendor library exists on this platform: the choice of it fails and Windows Ink is forced.
    if (!Value && Host.VendorLibraryFailed && Host.VendorLibraryFailed()) ForceWindowsInk();
    // Comes after the possible fallback above, so the label is read when the choice is final.
    UpdateStylusProviderLabel();
    FSetAtLeastOnce = true;
}

void TDialogSystemSettings::ForceWindowsInk() {
    // Makes the system's interface the chosen one and locks the box. It is reached from start-up,
    // from a call by code and from a click, so it sets everything itself and can run more than
    // once.
    FUseWindowsStylusAPI = true;
    {
        // The box follows without running the choice again.
        FModel.SetValueSilently(C::CheckBox_UseOSStylusAPI, 1);
    }
    // With the vendor library unusable there is nothing left to choose, so the box is disabled.
    if (QWidget* w = Control(C::CheckBox_UseOSStylusAPI)) {
        w->setEnabled(false);
        ShowPlatformFacility(w, TPlatformFacility::pfVendorPenAPI);
    }
    // The note on a failed library: not where the system never had one.
    if (FInkInfo) FInkInfo->setVisible(PlatformFacilityAvailable(TPlatformFacility::pfVendorPenAPI));
    // Set here directly, so that the two rows do not depend on a notification from the silent
    // write above.
    if (FSubPixelBox) FSubPixelBox->setEnabled(true);
    if (FTiltFlipRow) FTiltFlipRow->setVisible(true);
}

void TDialogSystemSettings::CheckBox_UseOSStylusAPIClick() {
    const bool ink = FModel.Bool(C::CheckBox_UseOSStylusAPI);
    // The failure is tested before the choice is applied, so the vendor interface is never entered
    // just to be left again. This path also has the warning, which Init and SetUseWindowsStylusAPI
    // do without.
    if (!ink && Host.VendorLibraryFailed && Host.VendorLibraryFailed()) {
        ForceWindowsInk();
        // The warning appears once in the life of the dialog; later attempts are turned back
        // without a message.
        if (!FStylusErrorShown) {
            FStylusErrorShown = true;
            TMessageRequest r;
            r.Kind = TMsgKind::mkWarning;
            r.Caption = _("Lumiwash: Stylus Error");
            r.Text = _("The external Wintab32.dll failed to be called. Rebooting Windows may help.");
            Prompter().MessageBox(r);
        }
    } else {
        SetUseWindowsStylusAPI(ink);
    }
    // Runs after both branches, so the twin receives the final state: when the user unticks the
    // box and the library fails, the model is already back to true and the box is disabled. The
    // enabled state counts as true if there is no such box.
    if (Host.SetWindowsInkTwin) {
        const QWidget* w = Control(C::CheckBox_UseOSStylusAPI);
        Host.SetWindowsInkTwin(FModel.Bool(C::CheckBox_UseOSStylusAPI), w ? w->isEnabled() : true);
    }
    // Sub-pixel accuracy needs the pointer layer.
    if (!FModel.Bool(C::CheckBox_UseOSStylusAPI)) SetSubPixelAccuracy(false);
    if (FSubPixelBox) FSubPixelBox->setEnabled(FModel.Bool(C::CheckBox_UseOSStylusAPI));
}

void TDialogSystemSettings::UpdateStylusProviderLabel() {
    // A missing callback and an empty answer look the same to the user: "not available".
    const std::string name = Host.StylusDeviceName ? Host.StylusDeviceName() : std::string();
    FProviderLabel->setText(Tr("Currently using: ") +
                            (name.empty() ? Tr("not available") : QString::fromStdString(name)));
}

// ---- Init, translation, association ---------------------------------------------------------------

void TDialogSystemSettings::Init(bool aUseWindowsStylusAPI, bool, bool Win10OrLater) {
    FLastUseWindowsStylusAPI = aUseWindowsStylusAPI;
    // The tablet-interface row shows only with the newer facilities (no "comp" start).
    if (QWidget* w = Control(C::CheckBox_UseOSStylusAPI)) w->setVisible(Win8APIActive);
    // This only falls back to the system's interface when the vendor's was asked for. The test
    // that follows covers a stored choice of the system's interface, where the box still has to be
    // locked.
    SetUseWindowsStylusAPI(aUseWindowsStylusAPI);
    // Where the vendor's library is missing the choice is no choice, whichever was stored.
    if (Host.VendorLibraryFailed && Host.VendorLibraryFailed()) ForceWindowsInk();
    // Stands behind the fallback, so that the twin is given the choice really in force and whether
    // it can be changed.
    if (Host.SetWindowsInkTwin) {
        const QWidget* w = Control(C::CheckBox_UseOSStylusAPI);
        Host.SetWindowsInkTwin(FModel.Bool(C::CheckBox_UseOSStylusAPI), w ? w->isEnabled() : true);
    }
    // The colour exchange file: the handler of the box prepares it.
    if (FModel.Bool(C::CheckBox_ColorKingSupport)) FModel.RunChangeHandlers(C::CheckBox_ColorKingSupport);
    // The provider label depends on Host, so the texts are written again now that the stylus
    // interface has been settled.
    UpdateTranslation();
    if (FSubPixelBox) FSubPixelBox->setVisible(Win10OrLater);
}

void TDialogSystemSettings::UpdateTranslation() {
    SetCaption(Tr("System Settings"));
    // Renames the entries in place and does not clear the list, so the number of entries and the
    // selection survive a change of language. The texts must be in the order of the setting's
    // items. If the list is shorter than the texts, the surplus is ignored, and a combo box that
    // was not made is skipped.
    auto refill = [](QComboBox* c, std::initializer_list<const char*> items) {
        if (!c) return;
        const QSignalBlocker b(c);
        const int i = c->currentIndex();
        int k = 0;
        for (const char* t : items)
            if (k < c->count()) c->setItemText(k++, Tr(t));
        c->setCurrentIndex(i);
    };
    refill(FScreenIcons, {N_("Left"), N_("Right"), N_("None")});
    refill(FScreenLock, {N_("Free "), N_("Landscape"), N_("Portrait"), N_("Auto")});
    refill(FZoomOutQuality, {N_("Low"), N_("High"), N_("Dynamic")});
    FPenIDNote->setText(QStringLiteral("(WACOM ") + Tr("only") + QStringLiteral(")"));
    UpdateRotateStepLabel();
    UpdatePreviewAlphaHint();
    UpdateStylusProviderLabel();
}

void TDialogSystemSettings::AssociateArtworkFile(bool DisplayFeedback) {
    const std::filesystem::path exe = ProgramPath();
    try {
        RegisterFileAssociation(".qaw", "Lumiwash.ArtworkFile", "Lumiwash Artwork File", exe, 1);
        // Only the success message depends on DisplayFeedback. That lets a caller associate the
        // files without a message, while errors in the handler below are still shown.
        if (DisplayFeedback)
            ShowMessageBox(TMsgKind::mkInformation, "Lumiwash",
                           std::string(_("Done associating Lumiwash Artwork files.")) + "\n(" + exe.string() +
                               ")",
                           {mrOk});
    } catch (const std::exception& e) {
        ShowMessageBox(TMsgKind::mkError, "Lumiwash", Fill(_("%s: %s"), ExceptionClassName(e), e.what()),
                       {mrOk});
    }
}

// ---- showing --------------------------------------------------------------------------------------

int TDialogSystemSettings::ShowModalFromMenu(bool Developer) {
    if (Host.CloseWelcome) Host.CloseWelcome();
    // Has to come before exec, because showing the dialog reads the developer flag.
    SetDeveloperMode(Developer);
    return exec();
}

void TDialogSystemSettings::showEvent(QShowEvent* E) {
    TSCFormBase::showEvent(E);
    FPenIDNote->setText(QStringLiteral("(WACOM ") + Tr("only") + QStringLiteral(")"));
    UpdateStylusProviderLabel();
    // The orientation row: with the newer facilities, in full mode only.
    if (FScreenLockRow)
        FScreenLockRow->setVisible(Win8APIActive && Host.SimulationFullMode && Host.SimulationFullMode());
    // The application's hints go to the status bar while the dialog shows.
    qApp->installEventFilter(this);
    // Closes the welcome window also when the dialog was shown by some way other than
    // ShowModalFromMenu.
    if (Host.CloseWelcome) Host.CloseWelcome();
    if (FLoadSamples) {
        FLoadSamples->setVisible(FDeveloperMode);
        // The button is usable only if the download callback has been set by now.
        if (QWidget* b = Widget("Button_LoadSamples")) b->setEnabled(bool(Host.DownloadSamples));
    }
    // The folder browser: the program folder and the user configuration folder.
    FListDir->clear();
    FListDir->addItem(QString::fromStdString(ProgramPath().parent_path().string()));
    if (Host.ConfigFolder) FListDir->addItem(QString::fromStdString(Host.ConfigFolder().string()));
    // Switched on last and switched off first in hideEvent, so packet events are directed here
    // only while the dialog is showing.
    if (Host.SwapPacketEvent) Host.SwapPacketEvent(true);
}

void TDialogSystemSettings::hideEvent(QHideEvent* E) {
    // Undoes showEvent step by step. An application filter left behind would go on passing every
    // event of the program through this dialog.
    if (Host.SwapPacketEvent) Host.SwapPacketEvent(false);
    qApp->removeEventFilter(this);
    TSCFormBase::hideEvent(E);
}

void TDialogSystemSettings::WMRefreshAfterShow() {
    TSCFormBase::WMRefreshAfterShow();
    // Shortcuts may have been changed elsewhere in the program, so the edits ask the Host for them
    // again.
    UpdateHotkeyEdits();
    FPages->update();
}

void TDialogSystemSettings::keyPressEvent(QKeyEvent* E) {
    // Closes the dialog as rejected. The settings are not rolled back, since the widgets write to
    // the model as they are used. A focused hotkey edit gets Escape first, through the event
    // filter, and takes it as a shortcut.
    if (E->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TSCFormBase::keyPressEvent(E);
}

bool TDialogSystemSettings::eventFilter(QObject* Watched, QEvent* E) {
    // The hint of whatever the pointer is over.
    if (E->type() == QEvent::Enter && Watched->isWidgetType()) {
        // While the dialog shows, this filter sits on the whole application and also sees other
        // windows' widgets, hence the test of the window. Only the part of a tooltip before '|'
        // goes to the status bar: "Open|Open the folder" would show "Open".
        auto* w = static_cast<QWidget*>(Watched);
        if (w->window() == this && !w->toolTip().isEmpty())
            FStatus->showMessage(w->toolTip().section('|', 0, 0));
    }
    if (E->type() == QEvent::MouseButtonDblClick && Watched->objectName() == "Label_QSM_Experimental") {
        if (QWidget* w = Control(C::CheckBox_QSM_ContinuousFlow)) w->setEnabled(!w->isEnabled());
        // Returning true is essential. The label has this filter installed itself, besides the one
        // on the application, so the same double click would otherwise come here a second time and
        // toggle the box straight back.
        return true;
    }
    if (E->type() == QEvent::KeyPress && (Watched == FVendorEdit || Watched == FTypeEdit)) {
        auto* k = static_cast<QKeyEvent*>(E);
        const QString t = k->text();
        // Keys that move or delete pass untested, as some of them carry a text that is no digit.
        // Keys without any text pass too; the remaining ones are judged by their first character.
        const bool editing = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete ||
                             k->key() == Qt::Key_Left || k->key() == Qt::Key_Right ||
                             k->key() == Qt::Key_Home || k->key() == Qt::Key_End || k->key() == Qt::Key_Tab ||
                             k->key() == Qt::Key_Backtab;
        // This stops single keys only. Pasted text does not pass through here character by
        // character and is checked as a whole in PenIDLimitEdited.
        if (!editing && !t.isEmpty() && !PenIDLimitKeyAllowed(t.at(0).unicode())) {
            Beep();
            return true;
        }
    }
    if (E->type() == QEvent::KeyPress && (Watched == FCopyEdit || Watched == FUndoEdit)) {
        auto* k = static_cast<QKeyEvent*>(E);
        const int key = k->key();
        // A modifier on its own is not a shortcut yet, so it is swallowed and the edit waits for
        // the next key. Tab and Backtab give false and go on to the edit, which keeps keyboard
        // focus from getting stuck here.
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
            key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return key != Qt::Key_Tab && key != Qt::Key_Backtab;
        // Other flags, such as the one for the numeric keypad, are dropped and do not become part
        // of the shortcut.
        const Qt::KeyboardModifiers mods =
            k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Ctrl, Shift and C together are handed over as "Ctrl+Shift+C". The portable form does not
        // depend on the language of the system, so the stored text can be read back anywhere.
        HotkeyPressed(Watched == FUndoEdit,
                      QKeySequence(QKeyCombination(mods, Qt::Key(key))).toString(QKeySequence::PortableText));
        return true;
    }
    // What is not dealt with above, or was only used for the hint, goes on to the base form's
    // filter.
    return TSCFormBase::eventFilter(Watched, E);
}

// ---- the input page's rules ------------------------------------------------------------------------

void TDialogSystemSettings::Beep() {
    ++FBeeps;
    QApplication::beep();
}

// Runs after each change by the user, not just when the edit is left, so an intermediate text that
// does not parse is replaced at once.
void TDialogSystemSettings::PenIDLimitEdited(bool Vendor) {
    QLineEdit* e = Vendor ? FVendorEdit : FTypeEdit;
    const TSettingId id = Vendor ? TSettingId(C::Edit_VendorIDRangeHi) : TSettingId(C::Edit_PenTypeIDRangeHi);
    const auto v = ParsePenIDLimit(e->text().toStdString());
    if (!v) {
        Beep();
        // An unusable text is answered with a beep and the setting's default, written to both the
        // edit and the model so that they cannot differ.
        const int def = static_cast<int>(TSettingsModel::Def(id).Default);
        e->setText(QString::number(def));
        FModel.SetInt(id, def);
        return;
    }
    FModel.SetInt(id, *v);
    // The value is read back from the model and shown, so the edit displays what is stored even if
    // the typed text spelled or set it differently. Equal text is left alone to keep the cursor
    // where it is.
    const QString t = QString::number(FModel.Int(id));
    if (e->text() != t) e->setText(t);
}

void TDialogSystemSettings::UpdatePenIDRow() {
    if (FPenIDRangeRow) FPenIDRangeRow->setVisible(FModel.Bool(C::CheckBox_PenID_Profiles_Enabled));
}

void TDialogSystemSettings::UpdateRotateStepLabel() {
    if (!FRotateLabel) return;
    // The slider holds a step number; RotateStepDegrees turns it into the angle, shown with one
    // decimal.
    const float degrees = RotateStepDegrees(FModel.Int(C::FrameSlider_RotateAngleStep));
    FRotateLabel->setText(QString::asprintf("%.1f ", degrees) + Tr("degrees"));
}

void TDialogSystemSettings::UpdatePreviewAlphaHint() {
    if (QWidget* w = Control(C::ComboBox_Preview_AlphaMode))
        w->setToolTip(Tr(PreviewAlphaHint(FModel.Index(C::ComboBox_Preview_AlphaMode))));
}

void TDialogSystemSettings::HotkeyPressed(bool Undo, const QString& Shortcut) {
    const TSettingId box =
        Undo ? TSettingId(C::CheckBox_CustomHK_Undo) : TSettingId(C::CheckBox_Disable_CtrlC);
    // A shortcut is accepted only while its box is ticked. The text then goes to the model, whose
    // change handler calls ApplyHotkeys, so nothing has to be applied here.
    if (!FModel.Bool(box)) return;
    FModel.SetText(Undo ? TSettingId(C::Edit_CustomHK_Undo) : TSettingId(C::Edit_CustomHK_Copy),
                   Shortcut.toStdString());
}

void TDialogSystemSettings::ApplyHotkeys() {
    // Without the callback nothing can be applied, and the edits keep what they show.
    if (!Host.SetActionShortcut) return;
    const auto apply = [this](TSettingId box, TSettingId edit, const char* action, const char* standard) {
        // The custom text counts only if the box is ticked and the text is not empty. A ticked
        // Copy box with no text still gives "Ctrl+C", so ticking a box does not leave the action
        // without a shortcut.
        const std::string custom = FModel.Text(edit);
        Host.SetActionShortcut(
            QString::fromUtf8(action),
            QString::fromStdString(FModel.Bool(box) && !custom.empty() ? custom : std::string(standard)));
    };
    apply(C::CheckBox_Disable_CtrlC, C::Edit_CustomHK_Copy, "Action_Copy", "Ctrl+C");
    apply(C::CheckBox_CustomHK_Undo, C::Edit_CustomHK_Undo, "Action_Undo", "Ctrl+Z");
    // Done after both actions have been set, because the edits show what the Host reports back.
    UpdateHotkeyEdits();
}

void TDialogSystemSettings::UpdateHotkeyEdits() {
    struct TPair {
        TSettingId Box;
        const char* Action;
        QLineEdit* Edit;
        QLabel* Label;
    };
    for (const TPair& p : {TPair{C::CheckBox_Disable_CtrlC, "Action_Copy", FCopyEdit, FCopyLabel},
                           TPair{C::CheckBox_CustomHK_Undo, "Action_Undo", FUndoEdit, FUndoLabel}}) {
        if (!p.Edit) continue;
        const bool on = FModel.Bool(p.Box);
        p.Edit->setEnabled(on);
        // Shows the shortcut the action has now, not the stored custom text: after unticking, the
        // edit displays the standard one. If the Host cannot tell, the edit is emptied.
        const QString shortcut =
            Host.ActionShortcut ? Host.ActionShortcut(QString::fromUtf8(p.Action)) : QString();
        p.Edit->setText(shortcut);
        // The request to press a key makes sense only while the edit accepts one.
        p.Label->setVisible(on);
    }
}

void TDialogSystemSettings::OnProcessTabletPacket(float Pressure, float Hover) {
    float p = Pressure;
    // In mode 1 pressure and hover are combined into one value, with a share of 0.5 if the Host
    // gives none. In the other modes hover is ignored.
    if (FModel.Index(C::ComboBox_StylusInputMode) == 1)
        p = TBrushHead::NormalizedPressureFromPressureHover(
            Pressure, Hover, Host.HoverContribution ? Host.HoverContribution() : 0.5f);
    // The label shows the value before it is limited, so a reading outside 0 to 1 can still be
    // seen. QString::asprintf takes the "%s" text as UTF-8, so a translated caption comes out
    // right.
    FPressureLabel->setText(QString::asprintf("%s %.2f", _("Normalized pressure"), p));
    // Rounded to the bar's thousandths: 0.4567 becomes 457, while 1.2 is limited to 1.0 and gives
    // 1000.
    FPressureBar->setValue(static_cast<int>(std::lround(std::clamp(p, 0.0f, 1.0f) * 1000)));
}

void TDialogSystemSettings::FillFolderTree(const QString& Folder) {
    // Qt keeps override cursors on a stack, so this call needs exactly one restore at the end. A
    // return added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FTree->clear();
    FListDir->setToolTip(Folder);
    // Maps a path relative to Folder to its tree item, so that each entry can find the item of the
    // folder it lies in.
    std::map<QString, QTreeWidgetItem*> items;
    QDirIterator it(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    // The iterator promises no order, but a parent item has to exist before its children. Sorting
    // ensures it: "a" is the beginning of "a/b" and so comes first.
    paths.sort();
    for (const QString& path : paths) {
        const QString rel = QDir(Folder).relativeFilePath(path);
        // Hidden here means a name that starts with a dot. Entries hidden in another way are
        // listed, because the iterator was asked for them.
        if (rel.split('/').last().startsWith('.')) continue;
        // Anything below a hidden folder stays out too.
        bool hidden = false;
        for (const QString& part : rel.split('/'))
            hidden = hidden || part.startsWith('.');
        if (hidden) continue;
        // For "presets/brush/a.txt" the parent is "presets/brush" and the item is shown as
        // "a.txt". For a plain "a.txt" the parent is empty and the item goes to the top level.
        const QString parent = rel.section('/', 0, -2);
        QTreeWidgetItem* item = nullptr;
        if (parent.isEmpty()) {
            item = new QTreeWidgetItem(FTree);
        } else {
            const auto p = items.find(parent);
            // An entry whose parent folder has no item is left out, as there is no place to hang
            // it.
            if (p == items.end()) continue;
            item = new QTreeWidgetItem(p->second);
        }
        item->setText(0, rel.section('/', -1));
        items[rel] = item;
    }
    QApplication::restoreOverrideCursor();
}

// ---- export, import, factory reset -------------------------------------------------------------------

void TDialogSystemSettings::ButtonSettingsExportClick() {
    // Without a configuration folder there is nothing to pack, so the click does nothing.
    if (!Host.ConfigFolder) return;
    TFileDialogRequest r;
    r.Title = _("Export Settings");
    r.Filter = "(Zip File)|*.zip";
    r.DefaultExt = "zip";
    r.InitialDir = GetMyDocumentsFolder();
    r.FileName = SettingsArchiveName();
    r.OverwritePrompt = true;
    const TFileDialogResult res = Prompter().SaveFileDialog(r);
    // Accepted without a file counts as cancelled; taking the first name below needs at least one.
    if (!res.Accepted || res.Files.empty()) return;
    const std::filesystem::path file = res.Files.front();
    try {
        ExportSettingsArchive(file, Host.ConfigFolder());
    } catch (const std::exception& e) {
        ShowMessageBox(TMsgKind::mkError, "Lumiwash",
                       Fill(_("Error exporting settings: %s [%s]"), e.what(), ExceptionClassName(e)), {mrOk});
        // A failed export has nothing to show: no "exported" window follows.
        return;
    }
    // Remembered only after a successful export, and before the follow-up window is created with
    // this dialog as its owner.
    FLastExport = file;
    TDialogAppSettingsExportReady ready(this);
    if (ready.exec() == QDialog::Accepted) ShowInExplorer(file.string(), true);
}

namespace {

// Asks the question shared by import and factory reset. Only an explicit Yes goes on; any other
// answer counts as no.
bool ConfirmSettingsLoss() {
    TMessageRequest r;
    r.Kind = TMsgKind::mkWarning;
    r.Caption = "Lumiwash";
    r.Text = std::string(_("If proceed with this operation, all the current settings would be lost.")) + " " +
             _("Do you want to proceed?");
    r.Buttons = {StandardButton(mrYes), StandardButton(mrCancel)};
    return Prompter().MessageBox(r) == mrYes;
}

} // namespace

void TDialogSystemSettings::ButtonSettingsImportClick() {
    if (!Host.ConfigFolder) return;
    // The consent is asked for before the file dialog, so a user who declines never has to choose
    // an archive.
    if (!ConfirmSettingsLoss()) return;
    TFileDialogRequest r;
    r.Title = _("Import Settings");
    r.Filter = "(Zip File)|*.zip";
    r.DefaultExt = "zip";
    r.InitialDir = GetMyDocumentsFolder();
    r.FileName = "LumiwashSettings";
    const TFileDialogResult res = Prompter().OpenFileDialog(r);
    if (!res.Accepted || res.Files.empty()) return;
    bool ok = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ImportSettingsArchive(res.Files.front(), Host.ConfigFolder());
    } catch (const std::exception& e) {
        ok = false;
        // The wait cursor is taken off while the error message waits for the user and then put
        // back, so that the one restore after the block fits both the failed and the successful
        // path.
        QApplication::restoreOverrideCursor();
        const std::string line = std::string(_("Error importing settings")) + ": " + e.what();
        if (Console) Console->Display(line, 1);
        ShowMessageBox(TMsgKind::mkError, "Lumiwash", line, {mrOk});
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    // After a failed import the storages are left running and no restart is asked for.
    if (!ok) return;
    // The imported files are the ones to keep: the running settings are not written over them.
    if (Host.StopStorages) Host.StopStorages();
    // Presets are held back in the same way as the settings. With the reset flag set below, an
    // import is reported to the Host like a factory reset.
    if (Host.PausePresetFlush) Host.PausePresetFlush();
    if (Host.SetDidFactoryReset) Host.SetDidFactoryReset();
    ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", _("Please restart app to take effect."), {mrOk});
}

void TDialogSystemSettings::Button_FactoryResetClick() {
    if (!Host.ConfigFolder) return;
    if (!ConfirmSettingsLoss()) return;
    const std::filesystem::path folder = Host.ConfigFolder();
    if (Console) Console->DebugMsg("DoFactoryReset..." + folder.string());
    // The writers are stopped before the folder is deleted. A save or a preset flush running
    // afterwards could create files in it again and undo the reset.
    if (Host.StopStorages) Host.StopStorages();
    if (Host.PausePresetFlush) Host.PausePresetFlush();
    std::error_code ec;
    // Only used for the log. The error_code form means a failed check gives false and does not
    // throw.
    const bool existed = std::filesystem::exists(folder, ec);
    if (Console) Console->DebugMsg(folder.string() + (existed ? " exists" : " does not exist"));
    DeleteFolder(folder);
    // Success is judged by whether the folder is still there, not by an answer from DeleteFolder.
    // A folder that never existed therefore counts as removed.
    if (std::filesystem::exists(folder, ec)) {
        const std::string line = "Removal was not successful: " + folder.string();
        if (Console) Console->Display(line, 1);
        ShowMessageBox(TMsgKind::mkError, "Lumiwash",
                       std::string(_("Removal was not successful: ")) + folder.string(), {mrOk});
        return;
    }
    if (Console) Console->DebugMsg("Successfully removed " + folder.string());
    // Reported only once the folder is known to be gone; the failure path above returns before it.
    if (Host.SetDidFactoryReset) Host.SetDidFactoryReset();
    ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", _("Please restart app to take effect."), {mrOk});
}

} // namespace lw
