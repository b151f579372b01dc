// The export dialog's layout: its controls, their hints and the preview, and what each control runs.
#include "uDialogSnapshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "uCacheManager.h"
#include "uConsole.h"
#include "uDialogSnapshotParts.h"
#include "uExtraImage.h"
#include "uFileIO.h"
#include "uFormUtils.h"
#include "uFrBarSpinEdit.h"
#include "uFrameSlider.h"
#include "uIniFile.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingsPersistence.h"
#include "uSystemInfo.h"
#include "uTranslate.h"

namespace lw {

using namespace snapshotdialog;

namespace {

// The visible text of an item is translated, while the untranslated source string is stored as its
// item data, so a choice can be recognised whatever the interface language. Adding the first item
// makes it current, so a combo built here starts at index 0. The order of the list therefore sets
// both the default and the index numbers.
QComboBox* MakeCombo(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const char* i : items)
        c->addItem(Tr(i), QString::fromUtf8(i));
    return c;
}

// The state is set while nothing is connected to the box, so the starting value runs no handler.
// The caption passes through Tr here, which is why callers wrap theirs in N_ and not in Tr.
QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption, bool checked) {
    auto* c = new QCheckBox(Tr(caption), parent);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

// A widget with no drawing of its own: it turns Qt's paint events into calls of the given
// function. The dialog passes a lambda that captures the dialog itself, which is sound because the
// viewer sits below it in the widget tree and receives no paint events once the dialog is gone.
class TPreviewViewer : public QWidget {
public:
    TPreviewViewer(std::function<void()> paint, QWidget* parent) : QWidget(parent), FPaint(std::move(paint)) {
        // This tells Qt not to clear the background before painting. The paint function must cover
        // the whole widget, or old pixels stay visible in the gaps.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // The event's region is ignored, so even a small exposed strip repaints the full preview. The
    // function must not be empty: calling an empty std::function throws.
    void paintEvent(QPaintEvent*) override { FPaint(); }

private:
    std::function<void()> FPaint;
};

} // namespace

// Creates the controls with their starting values and must run before Connect, which uses the
// pointers set here. While nothing is connected, setting ranges, items and defaults cannot start
// the handlers.
void TDialogSnapshot::BuildLayout() {
    resize(900, 620);
    // The cast is unchecked: it relies on the client panel already having a vertical box layout.
    // Another layout type in the base form would be undefined behaviour here.
    auto* client = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    auto* body = new QWidget(ClientPanel());
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(8, 8, 8, 4);

    // The preview.
    auto* previewPanel = new QWidget(body);
    auto* pv = new QVBoxLayout(previewPanel);
    pv->setContentsMargins(0, 0, 0, 0);
    // The viewer and the wait label share one place. Both have a 320 by 320 minimum and stretch 1,
    // and the viewer starts hidden, so swapping one for the other leaves the columns where they
    // are.
    GLSceneViewer_Thumb = new TPreviewViewer([this] { PaintViewer(); }, previewPanel);
    GLSceneViewer_Thumb->setObjectName("GLSceneViewer_Thumb");
    GLSceneViewer_Thumb->setAccessibleName(Tr("Preview"));
    GLSceneViewer_Thumb->setMinimumSize(320, 320);
    GLSceneViewer_Thumb->hide();
    Label_Wait = new QLabel(previewPanel);
    Label_Wait->setObjectName("Label_Wait");
    Label_Wait->setAlignment(Qt::AlignCenter);
    Label_Wait->setMinimumSize(320, 320);
    pv->addWidget(GLSceneViewer_Thumb, 1);
    pv->addWidget(Label_Wait, 1);
    columns->addWidget(previewPanel, 1);

    // The options.
    auto* options = new QWidget(body);
    // With this width fixed, the preview column alone takes up extra room. In a body 900 wide it
    // gets 900 - 16 for the margins - 330 = 554 pixels, less the spacing between the columns.
    options->setFixedWidth(330);
    auto* ov = new QVBoxLayout(options);
    ov->setContentsMargins(0, 0, 0, 0);

    auto* sizeBox = new QGroupBox(Tr("Output size"), options);
    sizeBox->setObjectName("GroupBox_Size");
    auto* sg = new QGridLayout(sizeBox);
    BarSpinEdit_Output_Scale = new TFrBarSpinEdit(sizeBox);
    BarSpinEdit_Output_Scale->setObjectName("BarSpinEdit_Output_Scale");
    BarSpinEdit_Output_Scale->SetValueType(TValueType::scvtFloat);
    BarSpinEdit_Output_Scale->SetPrecision(2);
    // The lower limit is the constant the dialog's files share, so change it there and not here.
    BarSpinEdit_Output_Scale->SetMinValue(static_cast<float>(kMinScale));
    BarSpinEdit_Output_Scale->SetMaxValue(5.0f);
    BarSpinEdit_Output_Scale->SetValue(1.0f);
    BarSpinEdit_Output_Scale->SetHint(Tr("Scale factor"));
    BarSpinEdit_Output_Scale->setAccessibleName(Tr("Scale factor"));
    // Index 0 is the free choice. Words carry N_ to be collected for translation, while marks such
    // as 2x go in as they are. The blank after Free is part of the lookup text, so removing it
    // would miss the translation.
    ComboBox_Scale = MakeCombo(sizeBox, "ComboBox_Scale", {N_("Free "), "1x", "2x", "4x", "8x"});
    ComboBox_Scale->setAccessibleName(Tr("Scale"));
    auto* scaleLabel = new QLabel(Tr("Scale"), sizeBox);
    sg->addWidget(scaleLabel, 0, 0);
    sg->addWidget(BarSpinEdit_Output_Scale, 0, 1, 1, 2);
    sg->addWidget(ComboBox_Scale, 0, 3);
    MaskEdit_PixelWidth = new QSpinBox(sizeBox);
    MaskEdit_PixelWidth->setObjectName("MaskEdit_PixelWidth");
    MaskEdit_PixelHeight = new QSpinBox(sizeBox);
    MaskEdit_PixelHeight->setObjectName("MaskEdit_PixelHeight");
    for (QSpinBox* e : {MaskEdit_PixelWidth, MaskEdit_PixelHeight}) {
        // The range must come before the value: a new spin box covers 0 to 99 and would cut 1024
        // down to 99. The lower limit of 1 keeps a zero size out.
        e->setRange(1, 1000000);
        e->setValue(1024);
        e->setGroupSeparatorShown(false);
        // A number that is still too small when editing ends moves to the nearest allowed one, so
        // a typed 0 becomes 1 instead of bringing back the previous size.
        e->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        // Tracking makes valueChanged fire while the user types: 2048 typed into an empty field
        // reports 2, 20, 204 and 2048. The delay timer in Connect depends on these early signals.
        e->setKeyboardTracking(true);
        e->installEventFilter(this);
        // Mouse events in the text part go to the inner line edit and not to the spin box, so the
        // dialog watches both objects.
        if (QLineEdit* le = e->findChild<QLineEdit*>()) le->installEventFilter(this);
    }
    SetHint(MaskEdit_PixelWidth, Tr("Width"));
    MaskEdit_PixelWidth->setAccessibleName(Tr("Width"));
    SetHint(MaskEdit_PixelHeight, Tr("Height"));
    MaskEdit_PixelHeight->setAccessibleName(Tr("Height"));
    Spd_Lock_AspectRatio = new QToolButton(sizeBox);
    Spd_Lock_AspectRatio->setObjectName("Spd_Lock_AspectRatio");
    Spd_Lock_AspectRatio->setAccessibleName(Tr("Aspect Ratio"));
    Spd_Lock_AspectRatio->setEnabled(false);
    sg->addWidget(MaskEdit_PixelWidth, 1, 0, 1, 1);
    sg->addWidget(Spd_Lock_AspectRatio, 1, 1);
    sg->addWidget(MaskEdit_PixelHeight, 1, 2);
    sg->addWidget(new QLabel(Tr("pixels"), sizeBox), 1, 3);
    ov->addWidget(sizeBox);

    auto* renderBox = new QGroupBox(Tr("Rendering"), options);
    renderBox->setObjectName("GroupBox_Rendering");
    auto* rg = new QGridLayout(renderBox);
    // The row counter moves on with the last widget of a line, by row++. The lines come out as
    // paper 0, alpha 1, mask slider 2, Intel fix 3, HQ 4 and tiling 5, so a new line must advance
    // it exactly once.
    int row = 0;
    ComboBox_PaperTexMode = MakeCombo(renderBox, "ComboBox_PaperTexMode",
                                      {N_("Full Texture"), N_("On Marks Only"), N_("No Texture"),
                                       N_("No Texture, No Tint")});
    ComboBox_PaperTexMode->setAccessibleName(Tr("Paper texture"));
    rg->addWidget(new QLabel(Tr("Paper texture"), renderBox), row, 0);
    rg->addWidget(ComboBox_PaperTexMode, row++, 1, 1, 2);
    scGPSwitch_RGBA_AlphaEnabled = MakeCheck(renderBox, "scGPSwitch_RGBA_AlphaEnabled", "", false);
    SetHint(scGPSwitch_RGBA_AlphaEnabled, Tr("Alpha mode"));
    scGPSwitch_RGBA_AlphaEnabled->setAccessibleName(Tr("Alpha mode"));
    ComboBox_AlphaMode = MakeCombo(renderBox, "ComboBox_AlphaMode",
                                   {N_("No Alpha"), N_("Semi-Transparent"), N_("Blend"), N_("Gouache")});
    ComboBox_AlphaMode->setAccessibleName(Tr("Alpha mode"));
    SetHint(ComboBox_AlphaMode, Tr("Alpha mode"));
    rg->addWidget(new QLabel(Tr("Alpha"), renderBox), row, 0);
    rg->addWidget(scGPSwitch_RGBA_AlphaEnabled, row, 1);
    rg->addWidget(ComboBox_AlphaMode, row++, 2);
    FrameSlider_AlphaMask_Modulation = new TFrameSlider(renderBox);
    FrameSlider_AlphaMask_Modulation->setObjectName("FrameSlider_AlphaMask_Modulation");
    FrameSlider_AlphaMask_Modulation->SetMin(0.0f);
    FrameSlider_AlphaMask_Modulation->SetMax(1.0f);
    // Counting both ends, 101 positions between 0 and 1 lie 0.01 apart.
    FrameSlider_AlphaMask_Modulation->SetSlots(101);
    FrameSlider_AlphaMask_Modulation->SetValueNoOnChange(0.5f);
    FrameSlider_AlphaMask_Modulation->setToolTip(Tr("Alpha Mask"));
    FrameSlider_AlphaMask_Modulation->setAccessibleName(Tr("Alpha Mask"));
    // A hidden widget takes no space in a Qt layout, so this line closes up until the slider is
    // shown. The same goes for the Intel line below.
    FrameSlider_AlphaMask_Modulation->hide();
    rg->addWidget(FrameSlider_AlphaMask_Modulation, row++, 1, 1, 2);
    CheckBox_ApplyIntelFix = MakeCheck(renderBox, "CheckBox_ApplyIntelFix", N_("Fix Intel issue"), false);
    SetHint(CheckBox_ApplyIntelFix, Tr("Try work around an Intel driver issue"));
    CheckBox_ApplyIntelFix->hide();
    ButtonIntelIssueInfo = new QToolButton(renderBox);
    ButtonIntelIssueInfo->setObjectName("ButtonIntelIssueInfo");
    ButtonIntelIssueInfo->setText("?");
    SetHint(ButtonIntelIssueInfo, Tr("More information on the Intel issue"));
    ButtonIntelIssueInfo->setAccessibleName(Tr("More information on the Intel issue"));
    ButtonIntelIssueInfo->hide();
    rg->addWidget(CheckBox_ApplyIntelFix, row, 1);
    rg->addWidget(ButtonIntelIssueInfo, row++, 2, Qt::AlignLeft);
    ComboBox_HQMode = MakeCombo(renderBox, "ComboBox_HQMode", {N_("Auto"), N_("Manual")});
    ComboBox_HQMode->setAccessibleName(Tr("HQ mode"));
    scGPSwitch_HQ = MakeCheck(renderBox, "scGPSwitch_HQ", "HQ", false);
    // The HQ mode starts on Auto, its first item, and the manual switch starts disabled to match.
    // The click handler of Button_HQ checks this state.
    scGPSwitch_HQ->setEnabled(false);
    Button_HQ = new QToolButton(renderBox);
    Button_HQ->setObjectName("Button_HQ");
    Button_HQ->setText("HQ");
    Button_HQ->setAccessibleName("HQ");
    rg->addWidget(Button_HQ, row, 0);
    rg->addWidget(ComboBox_HQMode, row, 1);
    rg->addWidget(scGPSwitch_HQ, row++, 2);
    auto* tilingLabel = new QLabel(Tr("Tiling"), renderBox);
    tilingLabel->setObjectName("Label_Tiling");
    ComboBox_Tiling = MakeCombo(renderBox, "ComboBox_Tiling",
                                {N_("Auto"), N_("No Tiling"), N_("Tiled, Single File"), N_("Tiled, Separate Files")});
    ComboBox_Tiling->setAccessibleName(Tr("Tiling"));
    rg->addWidget(tilingLabel, row, 0);
    rg->addWidget(ComboBox_Tiling, row++, 1, 1, 2);
    ov->addWidget(renderBox);

    auto* fileBox = new QGroupBox(Tr("File options"), options);
    fileBox->setObjectName("GroupBox_FileOptions");
    auto* fg = new QGridLayout(fileBox);
    ComboBox_SaveAs = MakeCombo(fileBox, "ComboBox_SaveAs", {"PNG", "PSD", "JPG", "BMP", "WEBP", "WEBPLL"});
    ComboBox_SaveAs->setAccessibleName(Tr("File format"));
    fg->addWidget(new QLabel(Tr("Format"), fileBox), 0, 0);
    fg->addWidget(ComboBox_SaveAs, 0, 1);
    CheckBox_WetDarkening = MakeCheck(fileBox, "CheckBox_WetDarkening", N_("Wet Darkening"), false);
    CheckBox_Layered_withGranulation =
        MakeCheck(fileBox, "CheckBox_Layered_withGranulation", N_("Granulation"), true);
    CheckBox_AsSeparateLayers = MakeCheck(fileBox, "CheckBox_AsSeparateLayers", N_("One file per layer"), false);
    fg->addWidget(CheckBox_WetDarkening, 1, 0, 1, 2);
    fg->addWidget(CheckBox_Layered_withGranulation, 2, 0, 1, 2);
    fg->addWidget(CheckBox_AsSeparateLayers, 3, 0, 1, 2);
    ov->addWidget(fileBox);

    auto* includeBox = new QGroupBox(Tr("Include"), options);
    includeBox->setObjectName("Panel_Include");
    auto* ig = new QVBoxLayout(includeBox);
    CheckBox_Include_Overlay = MakeCheck(includeBox, "CheckBox_Include_Overlay", N_("Overlay"), true);
    CheckBox_Include_BigRef = MakeCheck(includeBox, "CheckBox_Include_BigRef", N_("Ref. Image (External)"), true);
    SetHint(CheckBox_Include_BigRef, Tr("Reference image (external)"));
    CheckBox_IncludePaperLayer =
        MakeCheck(includeBox, "CheckBox_IncludePaperLayer", N_("Paper texture layer"), true);
    SetHint(CheckBox_IncludePaperLayer, Tr("Paper texture and color"));
    ig->addWidget(CheckBox_Include_Overlay);
    ig->addWidget(CheckBox_Include_BigRef);
    ig->addWidget(CheckBox_IncludePaperLayer);
    // The stretch takes the spare height, which keeps the Include group at the bottom of the
    // column.
    ov->addStretch(1);
    ov->addWidget(includeBox);
    columns->addWidget(options);
    client->addWidget(body, 1);

    // Buttons and the hint line.
    auto* buttons = new QWidget(ClientPanel());
    auto* br = new QHBoxLayout(buttons);
    br->setContentsMargins(8, 4, 8, 4);
    Button_BatchOutput = new QPushButton(Tr("Batch output..."), buttons);
    Button_BatchOutput->setObjectName("Button_BatchOutput");
    Button_BatchOutput->hide();
    br->addWidget(Button_BatchOutput);
    br->addStretch(1);
    // The trailing blank belongs to the translation's lookup text and must stay.
    Button_Cancel = new QPushButton(Tr("Cancel "), buttons);
    Button_Cancel->setObjectName("Button_Cancel");
    Button_BatchProcess = new QPushButton(Tr("Batch Process..."), buttons);
    Button_BatchProcess->setObjectName("Button_BatchProcess");
    SetHint(Button_BatchProcess, Tr("Export a list of artworks, dry stroke maps or stroke files as images"));
    Button_Copy = new QPushButton(Tr("Copy"), buttons);
    Button_Copy->setObjectName("Button_Copy");
    SetHint(Button_Copy, Tr("Copy to Clipboard"));
    Button_Save = new QPushButton(Tr("Export..."), buttons);
    Button_Save->setObjectName("Button_Save");
    SetHint(Button_Save, Tr("Save to an image file"));
    for (QPushButton* b : {Button_Cancel, Button_BatchProcess, Button_Copy, Button_Save}) {
        b->setMinimumWidth(100);
        // Push buttons in a dialog are auto-default unless told otherwise, so Return in a size
        // field could press one of these and close the dialog. With this off, Return just finishes
        // the edit.
        b->setAutoDefault(false);
        br->addWidget(b);
    }
    client->addWidget(buttons);
    Label_Status = new QLabel(ClientPanel());
    Label_Status->setObjectName("StatusBar");
    Label_Status->setMinimumHeight(20);
    Label_Status->setContentsMargins(8, 0, 8, 2);
    client->addWidget(Label_Status);

    Timer_EditRelay = new QTimer(this);
    Timer_EditRelay->setObjectName("Timer_EditRelay");
    // The wait before a typed size is acted on. Calling start on a running timer begins the 1500
    // ms anew, so a steady typist does not trigger it between keystrokes. It is a repeating timer
    // and goes on firing until something stops it.
    Timer_EditRelay->setInterval(1500);
    Timer_EditRelay->setSingleShot(false);
    RefreshPreviewTimer = new QTimer(this);
    RefreshPreviewTimer->setObjectName("RefreshPreviewTimer");
    RefreshPreviewTimer->setInterval(500);
    Action_BatchProcess = new QAction(Tr("Batch Process..."), this);
    Action_BatchProcess->setObjectName("Action_BatchProcess");
    // Enabled when the program has a batch window.
    Action_BatchProcess->setEnabled(static_cast<bool>(DialogSnapshotHost.ShowBatchWindow));
    addAction(Action_BatchProcess);
    // The enabled state is copied once. The button does not follow the action, so code that
    // enables or disables the action later must set the button too.
    Button_BatchProcess->setEnabled(Action_BatchProcess->isEnabled());
    SetLockAspectRatio(true);
}

// Ties the controls to the dialog's handlers. It needs BuildLayout to have run, and the two size
// fields lean on InputType, which says whether the user is typing the width, the height or
// neither.
void TDialogSnapshot::Connect() {
    BarSpinEdit_Output_Scale->SetOnValueChange([this](QObject*) { ScaleChange(); });
    // The scale edit holds its value back while it is typed in (until Enter or leaving it), so the
    // dialog needs no guard of its own: a guard set by typing kept every typed scale from applying.
    connect(ComboBox_Scale, &QComboBox::currentIndexChanged, this, [this] { ScaleListChange(); });
    // Three cases. While the user types the width, the timer is restarted and the reaction waits.
    // While the height is being typed, a changed width came from the program and WidthEdited runs
    // at once. With any other InputType neither happens.
    connect(MaskEdit_PixelWidth, &QSpinBox::valueChanged, this, [this] {
        if (InputType == itKeyWidth)
            Timer_EditRelay->start();
        else if (InputType == itKeyHeight)
            WidthEdited();
        // With the ratio unlocked a new width changes the picture's shape, so the preview's
        // dimensions follow without waiting for the timer. Before the dialog has been shown this
        // is skipped.
        if (!FLockAspectRatio && FShown) UpdateThumbnailDimensions(false);
    });
    // The mirror image of the width's handler: typing the height waits for the timer, and a height
    // changed while the width is typed is taken up at once.
    connect(MaskEdit_PixelHeight, &QSpinBox::valueChanged, this, [this] {
        if (InputType == itKeyHeight)
            Timer_EditRelay->start();
        else if (InputType == itKeyWidth)
            HeightEdited();
        if (!FLockAspectRatio && FShown) UpdateThumbnailDimensions(false);
    });
    // Return and loss of focus both end up here, even when nothing was typed, hence the test of
    // InputType.
    connect(MaskEdit_PixelWidth, &QSpinBox::editingFinished, this, [this] {
        if (InputType != itKeyWidth) return;
        // The timer is stopped so that it does not handle the same edit again a moment later.
        // InputType is cleared before WidthEdited: if that call changes the height, the height's
        // handler then sees itNone and does not call HeightEdited in return.
        Timer_EditRelay->stop();
        InputType = itNone;
        WidthEdited();
    });
    // Same order as for the width: stop the timer, clear InputType, then apply the height.
    connect(MaskEdit_PixelHeight, &QSpinBox::editingFinished, this, [this] {
        if (InputType != itKeyHeight) return;
        Timer_EditRelay->stop();
        InputType = itNone;
        HeightEdited();
    });
    connect(Timer_EditRelay, &QTimer::timeout, this, [this] { RelayTimer(); });
    connect(RefreshPreviewTimer, &QTimer::timeout, this, [this] {
        // The timer repeats by default. Stopping it first turns it into a single delayed refresh,
        // where otherwise the thumbnail would be rebuilt every 500 ms.
        RefreshPreviewTimer->stop();
        UpdateThumbnailDimensions(true);
    });
    connect(Spd_Lock_AspectRatio, &QToolButton::clicked, this, [this] { AspectClick(); });
    connect(ComboBox_PaperTexMode, &QComboBox::currentIndexChanged, this, [this] {
        // The output parameter is written only while FPreviewState is set, but the render mode and
        // the thumbnail are brought up to date either way. The clamp keeps the cast inside 0 to 2,
        // so a mode of 3 is stored as 2.
        if (FPreviewState)
            UserSnapOutputParam.PaperTexMode = static_cast<TPaperTexMode>(std::clamp(PaperEffectMode(), 0, 2));
        ApplyPreviewRenderMode();
        RefreshThumbnail();
    });
    connect(scGPSwitch_RGBA_AlphaEnabled, &QCheckBox::toggled, this, [this] { AlphaSwitchChange(); });
    connect(ComboBox_AlphaMode, &QComboBox::currentIndexChanged, this, [this] { AlphaModeChange(); });
    FrameSlider_AlphaMask_Modulation->SetOnChange([this](QObject*) { AlphaMaskChange(); });
    connect(CheckBox_ApplyIntelFix, &QCheckBox::toggled, this, [this] { IntelFixChange(); });
    connect(ComboBox_HQMode, &QComboBox::currentIndexChanged, this, [this] { HQModeChange(); });
    connect(scGPSwitch_HQ, &QCheckBox::toggled, this, [this] { HQSwitchChange(); });
    connect(Button_HQ, &QToolButton::clicked, this, [this] {
        // toggle() works on a disabled check box as well, so without this test the button could
        // get round the disabled switch. A real toggle raises the switch's own signal, which runs
        // HQSwitchChange.
        if (scGPSwitch_HQ->isEnabled()) scGPSwitch_HQ->toggle();
    });
    connect(ComboBox_SaveAs, &QComboBox::currentIndexChanged, this, [this] { FormatChange(); });
    // This box shares its handler with Include Overlay below, so OverlayChange has to take both
    // states into account.
    connect(CheckBox_WetDarkening, &QCheckBox::toggled, this, [this] { OverlayChange(); });
    connect(CheckBox_AsSeparateLayers, &QCheckBox::toggled, this, [this] { UpdateFormatOptions(); });
    connect(ComboBox_Tiling, &QComboBox::currentIndexChanged, this, [this] { TilingChange(); });
    connect(CheckBox_Include_Overlay, &QCheckBox::toggled, this, [this] { OverlayChange(); });
    connect(CheckBox_Include_BigRef, &QCheckBox::toggled, this, [this] { BigRefChange(); });
    connect(CheckBox_IncludePaperLayer, &QCheckBox::toggled, this, [this] { PaperLayerChange(); });
    // The closing buttons export nothing themselves. They end the dialog with different results,
    // mrCancel, mrContinue for a copy and mrOk for a file, and the caller acts on the result.
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Button_Copy, &QPushButton::clicked, this, [this] { done(mrContinue); });
    // In sequence mode the button starts the batch action in place of ending the dialog with mrOk.
    connect(Button_Save, &QPushButton::clicked, this, [this] {
        if (FOutputSequenceMode)
            Action_BatchProcess->trigger();
        else
            done(mrOk);
    });
    connect(Button_BatchOutput, &QPushButton::clicked, this, [this] {
        // Sequence mode is left before the action runs, so the batch window is opened by a dialog
        // already back in its normal mode.
        SetOutputSequenceMode(false);
        Action_BatchProcess->trigger();
    });
    // The button goes through the action, which gives the three buttons that can start a batch one
    // common path to the handler below.
    connect(Button_BatchProcess, &QPushButton::clicked, Action_BatchProcess, &QAction::trigger);
    connect(Action_BatchProcess, &QAction::triggered, this, [this] {
        // The host function is tested again at the moment of use, because calling an empty
        // std::function would throw.
        if (DialogSnapshotHost.ShowBatchWindow) DialogSnapshotHost.ShowBatchWindow(*this);
    });
}

} // namespace lw
