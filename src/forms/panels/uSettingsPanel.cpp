/*
 * Builds a form with one control for each requested settings row and ties every control to the
 * model. The constructor takes the row ids in order, finds the presentation given for each or a
 * default one, and passes it to AddRow. AddRow settles which widget to use, sets its look and
 * limits, binds it and puts it into the form layout. The widget and its binding are then stored in
 * two maps under the row's index, which is what the lookups at the end read. The maps own nothing:
 * widgets are children of the panel.
 */
#include "uSettingsPanel.h"

#include "uFrameColorButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

#include "uFrBarSpinEdit.h"
#include "uFrLEDButton.h"
#include "uFrameImageSlider.h"
#include "uFrameSlider.h"
#include "uFrameVisibilityIcon.h"
#include "uSettingBinding.h"
#include "uTranslate.h"
#include "uWidgetGlyphs.h"
#include "uQtTranslate.h"

namespace lw {

namespace {

// The caption a row shows: its own, else its control name.
QString RowCaption(const TSettingDef& D) {
    return *D.Caption ? Tr(D.Caption) : QString::fromUtf8(D.Name);
}

// A row can be whole through its flag as well as through its kind, so the kind alone does not tell
// whether decimals are shown.
bool IsWhole(const TSettingDef& D) {
    return D.Kind == TSettingKind::skInt || D.Has(TSettingFlag::sfWhole);
}

} // namespace

int DefaultPrecision(const TSettingDef& Def) {
    if (IsWhole(Def)) return 0;
    // The tolerance grows with the scaled value because a decimal such as 0.15 has no exact binary
    // form: times 100 it may miss 15 by a rounding error and still has to count as exact. Below 1
    // the tolerance stays at 1e-6.
    auto exact = [](double v, int p) {
        const double s = v * std::pow(10.0, p);
        return std::fabs(s - std::nearbyint(s)) < 1e-6 * std::max(1.0, std::fabs(s));
    };
    // All three values must fit the same number of decimals. With limits 0 and 1 and a default of
    // 0.125, two decimals fail (12.5) and three pass (125). Four is not tested: it is the answer
    // for anything finer.
    for (int p = 2; p < 4; ++p)
        if (exact(Def.Min, p) && exact(Def.Default, p) && exact(Def.Max, p)) return p;
    return 4;
}

TSettingsPanel::TSettingsPanel(TSettingsModel& Model, std::span<const TSettingId> Rows,
                               std::span<const TRowView> Views, QWidget* Parent)
    : QWidget(Parent) {
    FLayout = new QFormLayout(this);
    FLayout->setContentsMargins(6, 6, 6, 6);
    FLayout->setVerticalSpacing(4);
    FLayout->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A row whose caption and control do not fit side by side puts the control under its caption: the
    // panel never grows wider than the window it docks in.
    FLayout->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // An id listed twice gets two controls in the form, while the maps keep the later one.
    for (TSettingId id : Rows) {
        TRowView view;
        view.Id = id;
        // The loop runs to the end, so the last of several presentations for one id wins. A row
        // without one keeps the default view and its rwAuto.
        for (const TRowView& v : Views)
            if (v.Id == id) view = v;
        AddRow(Model, view);
    }
}

// The field's minimum height is read once, so callers set its fixed size before this call (a fixed
// size sets the minimum too).
void TSettingsPanel::AddLabelled(const QString& Caption, QWidget* Field) {
    auto* label = new QLabel(Caption, this);
    // As tall as its field, so the caption sits at the field's middle.
    label->setMinimumHeight(Field->minimumHeight());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FLayout->addRow(label, Field);
}

// Works in two steps: rwAuto is turned into a concrete widget from the row's kind, then the second
// switch builds it. A view that names a widget skips the first step and is taken as given.
void TSettingsPanel::AddRow(TSettingsModel& Model, const TRowView& View) {
    const TSettingDef& d = TSettingsModel::Def(View.Id);
    TRowWidget kind = View.Widget;
    if (kind == TRowWidget::rwAuto) {
        switch (d.Kind) {
        case TSettingKind::skBool:
            kind = TRowWidget::rwCheckBox;
            break;
        case TSettingKind::skInt:
        case TSettingKind::skFloat:
            kind = TRowWidget::rwSlider;
            break;
        case TSettingKind::skChoice:
            kind = TRowWidget::rwComboBox;
            break;
        case TSettingKind::skText:
            kind = TRowWidget::rwLineEdit;
            break;
        // No TRowWidget value stands for a colour button, so this kind is built, bound and stored
        // here and returns before the second switch.
        case TSettingKind::skColor: {
            auto* c = new TFrameColorButton(this);
            c->setObjectName(QString::fromUtf8(d.Name));
            c->setFixedSize(92, 27);
            c->SetHint(RowCaption(d));
            FBindings[View.Id.Index] = BindSetting(Model, View.Id, c);
            FWidgets[View.Id.Index] = c;
            AddLabelled(RowCaption(d), c);
            return;
        }
        }
    }
    // Any negative precision means the view left it open; 0 is a real choice and is kept.
    const int precision = View.Precision >= 0 ? View.Precision : DefaultPrecision(d);
    const QString caption = RowCaption(d);
    QWidget* w = nullptr;
    TSettingBinding* b = nullptr;
    switch (kind) {
    // Reached when the row's kind matched no case above. Such a row gets no map entry, so both
    // lookups answer null for it.
    case TRowWidget::rwAuto:
        return;
    case TRowWidget::rwCheckBox: {
        auto* c = new QCheckBox(caption, this);
        b = BindSetting(Model, View.Id, c);
        FLayout->addRow(c);
        w = c;
        break;
    }
    case TRowWidget::rwSlider:
    case TRowWidget::rwSpinSlider: {
        auto* s = new TFrameSlider(this);
        s->setObjectName(QString::fromUtf8(d.Name));
        s->SetCaption(caption);
        s->SetPrecision(precision);
        s->SetUnitText(QString::fromUtf8(View.Unit));
        s->SetValueLabelWidth(48);
        s->setFixedHeight(32);
        if (kind == TRowWidget::rwSpinSlider) s->SetUseSpinEdit(true);
        // Limits before the slots, so the slots divide the row's own range.
        s->SetMin(static_cast<float>(Model.Min(View.Id)));
        s->SetMax(static_cast<float>(Model.Max(View.Id)));
        if (View.Slots > 0) s->SetSlots(View.Slots);
        // The optional keeps an off value of 0 apart from having no off value.
        if (View.OffValue) s->SetOffValue(*View.OffValue);
        b = BindSetting(Model, View.Id, s);
        FLayout->addRow(s);
        w = s;
        break;
    }
    case TRowWidget::rwSpinEdit: {
        auto* e = new TFrBarSpinEdit(this);
        e->setObjectName(QString::fromUtf8(d.Name));
        e->SetPrecision(static_cast<uint8_t>(precision));
        // The value type follows the decimals and not the row's kind: a float row shown with
        // precision 0 is edited as an integer.
        e->SetValueType(precision == 0 ? TValueType::scvtInteger : TValueType::scvtFloat);
        e->setFixedHeight(40);
        if (View.Slots > 0) e->SetSlotCount(View.Slots);
        e->SetHint(caption);
        b = BindSetting(Model, View.Id, e);
        AddLabelled(caption, e);
        w = e;
        break;
    }
    case TRowWidget::rwImageSlider: {
        auto* s = new TFrameImageSlider(this);
        s->setObjectName(QString::fromUtf8(d.Name));
        const QColor ink = palette().color(QPalette::WindowText);
        s->SetBitmap0(DrawGlyph(TGlyphRole::grLight, QSize(24, 24), ink, devicePixelRatioF()));
        s->SetBitmap1(DrawGlyph(TGlyphRole::grHeavy, QSize(24, 24), ink, devicePixelRatioF()));
        if (View.Slots > 0) s->SetSlots(View.Slots);
        s->SetHint(caption);
        s->setFixedHeight(35);
        b = BindSetting(Model, View.Id, s);
        AddLabelled(caption, s);
        w = s;
        break;
    }
    case TRowWidget::rwComboBox: {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromUtf8(d.Name));
        b = BindSetting(Model, View.Id, c);
        AddLabelled(caption, c);
        w = c;
        break;
    }
    case TRowWidget::rwLineEdit: {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromUtf8(d.Name));
        b = BindSetting(Model, View.Id, e);
        AddLabelled(caption, e);
        w = e;
        break;
    }
    case TRowWidget::rwLED: {
        auto* l = new TFrLEDButton(this);
        l->setObjectName(QString::fromUtf8(d.Name));
        l->SetCaption(caption);
        l->setFixedHeight(35);
        b = BindSetting(Model, View.Id, l);
        FLayout->addRow(l);
        w = l;
        break;
    }
    case TRowWidget::rwEye: {
        auto* e = new TFrameVisibilityIcon(this);
        e->setObjectName(QString::fromUtf8(d.Name));
        e->setFixedSize(46, 38);
        // The eye has no text of its own, so its button carries the caption for screen readers.
        e->BtnToggle()->setAccessibleName(caption);
        b = BindSetting(Model, View.Id, e);
        AddLabelled(caption, e);
        w = e;
        break;
    }
    }
    // Both maps are filled together, so an id has either a widget and a binding or neither.
    FWidgets[View.Id.Index] = w;
    FBindings[View.Id.Index] = b;
}

QWidget* TSettingsPanel::WidgetOf(TSettingId Id) const {
    const auto it = FWidgets.find(Id.Index);
    return it == FWidgets.end() ? nullptr : it->second;
}

TSettingBinding* TSettingsPanel::BindingOf(TSettingId Id) const {
    const auto it = FBindings.find(Id.Index);
    return it == FBindings.end() ? nullptr : it->second;
}

} // namespace lw
