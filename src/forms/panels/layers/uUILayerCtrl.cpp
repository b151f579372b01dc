/*
 * Puts the alpha slider and colour button of one layer into a widget, keeps such widgets in a
 * list, and edits a layer's name, opacity and visibility in a dialog. Slider moves and colour
 * picks leave through optional callbacks that carry the layer ID. The list checks indexes and
 * passes swaps on to the two widgets concerned. The dialog is filled by AssignLayerProperties
 * before it is shown, reports opacity and visibility while they are edited, and gives the full set
 * back through GetLayerProperties.
 */
#include "uUILayerCtrl.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

#include "uFrBarSpinEdit2.h"
#include "uQtTranslate.h"
#include "uShownNumber.h"

namespace lw {

// ---- TUILayerCtrl -------------------------------------------------------------------------------------

TUILayerCtrl::TUILayerCtrl(QWidget* Parent) : QWidget(Parent) {
    setObjectName("UILayerCtrl");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    FColorButton = new TSwatchButton(this);
    FColorButton->setObjectName("ColorButton");
    FColorButton->SetSelectedColorSilently(DefaultColor);
    FColorButton->setFixedSize(22, 18);
    // Reports the colour passed in while picking is still going on; the finished pick below reads
    // the button instead. FLayerID is read at call time, so a later SetLayerID counts.
    FColorButton->OnColorPicking = [this](TColor c, int) {
        if (OnColorButtonChange) OnColorButtonChange(c, FLayerID);
    };
    FColorButton->OnColorChangeDone = [this](TColor, int) { DoOnColorButtonChange(); };
    FColorButton->hide();
    l->addWidget(FColorButton, 0, Qt::AlignHCenter);
    FGauge = new QSlider(Qt::Vertical, this);
    FGauge->setObjectName("GaugeBar_Layer_Alpha");
    FGauge->setRange(0, AlphaSteps);
    // Set before the signal is connected, so building the control reports no alpha change.
    FGauge->setValue(AlphaSteps);
    FGauge->setSingleStep(1);
    FGauge->setPageStep(1);
    FGauge->setTickInterval(10);
    FGauge->setTickPosition(QSlider::NoTicks);
    l->addWidget(FGauge, 1, Qt::AlignHCenter);
    connect(FGauge, &QSlider::valueChanged, this, [this] { GaugeChange(); });
    UpdateTranslation();
}

void TUILayerCtrl::SetLayerID(int ID) {
    FLayerID = ID;
    UpdateTranslation();
}

float TUILayerCtrl::Alpha() const {
    return static_cast<float>(FGauge->value()) / static_cast<float>(FGauge->maximum());
}

void TUILayerCtrl::SetAlpha(float A) {
    // QSlider reports only a change of its value, as the track bar does.
    FGauge->setValue(static_cast<int>(std::lround(double(A) * FGauge->maximum())));
}

bool TUILayerCtrl::UseColorButton() const {
    // The wish is kept in a flag because a widget's isVisible() is also false while its parent is
    // hidden.
    return FShowColorButton;
}

void TUILayerCtrl::SetUseColorButton(bool On) {
    FShowColorButton = On;
    FColorButton->setVisible(On);
    if (On) DoOnColorButtonChange();
}

TColor TUILayerCtrl::SelectedColor() const {
    return FColorButton->SelectedColor();
}

void TUILayerCtrl::SetSelectedColor(TColor C) {
    FColorButton->SetSelectedColor(C);
}

void TUILayerCtrl::SwapAlpha(TUILayerCtrl& Partner) {
    // Both values are read before either is written, or the first write would lose one of them.
    const float mine = Alpha(), theirs = Partner.Alpha();
    SetAlpha(theirs);
    Partner.SetAlpha(mine);
}

void TUILayerCtrl::SwapLayerColor(TUILayerCtrl& Partner) {
    const TColor mine = SelectedColor(), theirs = Partner.SelectedColor();
    // Both buttons take their new colour silently before anyone is told, so a callback that looks
    // at both controls finds the swap complete.
    FColorButton->SetSelectedColorSilently(theirs);
    Partner.FColorButton->SetSelectedColorSilently(mine);
    Partner.DoOnColorButtonChange();
    DoOnColorButtonChange();
}

void TUILayerCtrl::Swap(TUILayerCtrl& Partner) {
    SwapAlpha(Partner);
    SwapLayerColor(Partner);
}

void TUILayerCtrl::DoOnColorButtonChange() {
    if (OnColorButtonChange) OnColorButtonChange(FColorButton->SelectedColor(), FLayerID);
}

void TUILayerCtrl::GaugeChange() {
    // The texts are brought up to date first, so they already show the new alpha when the owner's
    // callback runs.
    UpdateTranslation();
    if (OnAlphaSliderChange) OnAlphaSliderChange(Alpha(), FLayerID);
}

void TUILayerCtrl::UpdateTranslation() {
    const QString hint = Tr("Alpha") + " = " + ShownNumber(double(Alpha()), 2);
    FGauge->setToolTip(hint);
    // IDs count from 0 and the spoken name from 1: layer 0 reads as "Alpha 1". That is why
    // SetLayerID refreshes the texts too.
    FGauge->setAccessibleName(Tr("Alpha") + QString(" %1").arg(FLayerID + 1));
    FGauge->setAccessibleDescription(hint);
    FColorButton->SetHint(Tr("Layer Color"));
}

// ---- TUILayerCtrl2, TUILayerCtrlList ------------------------------------------------------------------

TUILayerCtrl2::TUILayerCtrl2() : VCL(std::make_unique<TUILayerCtrl>()) {}

TUILayerCtrl2& TUILayerCtrlList::operator[](int i) const {
    if (!Valid(i)) throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    return *FItems[static_cast<size_t>(i)];
}

TUILayerCtrl2& TUILayerCtrlList::Add() {
    // Entries live on the heap, so the returned reference survives growth of the vector, until
    // Delete or Clear. A new entry has layer ID 0 until the caller sets it.
    FItems.push_back(std::make_unique<TUILayerCtrl2>());
    return *FItems.back();
}

// The discarded lookup is the range check: it throws before anything is erased. Later entries move
// down one index but keep their layer IDs, so the caller has to renumber them.
void TUILayerCtrlList::Delete(int i) {
    (void)(*this)[i];
    FItems.erase(FItems.begin() + i);
}

void TUILayerCtrlList::SwapAlpha(int i0, int i1) {
    (*this)[i0].VCL->SwapAlpha(*(*this)[i1].VCL);
}

void TUILayerCtrlList::SwapLayerColor(int i0, int i1) {
    (*this)[i0].VCL->SwapLayerColor(*(*this)[i1].VCL);
}

// Drops bytes and puts nothing in their place: "a", line break, "b" becomes "ab". UTF-8 letters
// beyond ASCII use bytes from 0x80 up and pass whole.
std::string CleanLayerName(const std::string& Name) {
    std::string out;
    out.reserve(Name.size());
    for (char c : Name) {
        // Where char is signed, a byte such as 0xC3 would be negative, fall below 0x20 and be
        // dropped.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) continue;
        out.push_back(c);
    }
    return out;
}

// ---- TDialogLayerProperties ---------------------------------------------------------------------------

TDialogLayerProperties::TDialogLayerProperties(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("DialogLayerProperties");
    SetCaption(Tr("Layer Properties"));
    setAccessibleName(Tr("Layer Properties"));
    resize(419, 231 + 30);
    // The base form's client panel has its layout already: the fields go into a body inside it.
    auto* body = new QWidget(ClientPanel());
    body->setObjectName("Panel_Body");
    static_cast<QVBoxLayout*>(ClientPanel()->layout())->addWidget(body);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(12, 12, 12, 0);
    auto* form = new QFormLayout;
    FName = new QLineEdit;
    FName->setObjectName("Edit_LayerName");
    FName->setAccessibleName(Tr("Name"));
    form->addRow(Tr("Name"), FName);
    FOpacity = new TFrBarSpinEdit2;
    FOpacity->setObjectName("FrBarSpinEdit2_LayerOpacity");
    FOpacity->setAccessibleName(Tr("Opacity"));
    FOpacity->SetValueType(TValueType::scvtFloat);
    FOpacity->SetMinValue(0.0f);
    FOpacity->SetMaxValue(1.0f);
    FOpacity->SetPrecision(2);
    FOpacity->SetValue(1.0f);
    // Setting the editor from code can also raise this event; FAssigning keeps
    // AssignLayerProperties from echoing as a user edit.
    FOpacity->SetOnValueChange([this](QObject*) {
        if (!FAssigning && OnOpacityChange) OnOpacityChange(FOpacity->Value());
    });
    form->addRow(Tr("Opacity"), FOpacity);
    FVisible = new QCheckBox(Tr("Visible"));
    FVisible->setObjectName("CheckBox_LayerVisible");
    // Qt emits clicked for a click but not for setChecked, so this handler needs no FAssigning
    // test.
    connect(FVisible, &QCheckBox::clicked, this, [this](bool on) {
        if (OnVisibleChange) OnVisibleChange(FCurrentActiveLayer, on);
    });
    form->addRow(QString(), FVisible);
    v->addLayout(form);
    v->addStretch(1);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(Tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("OKBtn");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(Tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("CancelBtn");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel only closes the dialog; edits already reported live are not taken back here.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    auto* status = new QStatusBar;
    status->setSizeGripEnabled(false);
    v->addWidget(status);
}

void TDialogLayerProperties::AssignLayerProperties(const TLayerProperties& P, int Index, bool IsEditingName) {
    FCurrentActiveLayer = Index;
    FAssigning = true;
    FName->setText(QString::fromStdString(P.Name));
    FOpacity->SetValue(P.Opacity);
    FVisible->setChecked(P.Visible);
    FAssigning = false;
    FIsEditingName = IsEditingName;
}

TLayerProperties TDialogLayerProperties::GetLayerProperties() const {
    TLayerProperties p;
    // The name is cleaned on the way out, so the editor may still show what was typed.
    p.Name = CleanLayerName(FName->text().toStdString());
    p.Opacity = FOpacity->Value();
    p.Visible = FVisible->isChecked();
    return p;
}

void TDialogLayerProperties::showEvent(QShowEvent* E) {
    TSCFormBase::showEvent(E);
    if (FIsEditingName) {
        // Once the window has taken the focus (which would otherwise land on the default button).
        FName->setFocus();
        FName->selectAll();
        // A zero timer runs after the events already queued. With the dialog as its context, it is
        // dropped if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this] {
            FName->setFocus(Qt::OtherFocusReason);
            FName->selectAll();
        });
    }
}

} // namespace lw
