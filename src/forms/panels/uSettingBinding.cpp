/*
 * Ties one setting of the model to one widget, in both directions. Each BindSetting overload
 * supplies a show function that copies the model's state into its widget type, and connects the
 * widget's change callback to Notice or NoticeText, which write to the model. A model change comes
 * back through the subscription into Refresh. The FShowing flag separates the two directions: what
 * a widget reports while it is being refreshed is dropped, so showing a value never writes it
 * back.
 */
#include "uSettingBinding.h"

#include "uFrameColorButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "uFrBarSpinEdit.h"
#include "uFrBarSpinEdit2.h"
#include "uFrLEDButton.h"
#include "uFrameImageSlider.h"
#include "uFrameSlider.h"
#include "uFrameVisibilityIcon.h"
#include "uTranslate.h"

namespace lw {

// The widget is the QObject parent and deletes the binding with itself, which is why callers need
// not keep the returned pointer. The model must outlive the widget, since the destructor still
// unsubscribes from it.
TSettingBinding::TSettingBinding(TSettingsModel& Model, TSettingId Id, QWidget* Widget, TShow Show)
    : QObject(Widget), FModel(Model), FId(Id), FWidget(Widget), FShow(std::move(Show)) {
    FToken = FModel.OnViewChange(FId, [this](TSettingId) { Refresh(); });
    // This first show runs before the BindSetting overloads attach their callbacks, so the widget
    // starts with the model's value.
    Refresh();
}

TSettingBinding::~TSettingBinding() {
    // The subscription captured this; without the release the model would call a deleted binding
    // on its next change.
    FModel.Unsubscribe(FToken);
}

void TSettingBinding::Refresh() {
    // A change arriving while the widget is being updated is skipped, not queued.
    if (FShowing) return;
    FShowing = true;
    try {
        FWidget->setEnabled(FModel.Enabled(FId));
        if (FShow) FShow();
    } catch (...) {
        // Were the flag left set after an exception, the binding would ignore every later refresh
        // and notice.
        FShowing = false;
        throw;
    }
    FShowing = false;
}

void TSettingBinding::Notice(double V) {
    if (FShowing) return;
    // Counted before the model is called, so the count covers notices whose value the model
    // already had.
    ++FNotices;
    FModel.SetValue(FId, V);
}

void TSettingBinding::NoticeText(const std::string& V) {
    if (FShowing) return;
    ++FNotices;
    FModel.SetText(FId, V);
}

namespace {

// The model's limits on a float frame: the wider side first so the value never lands outside.
template <class W>
void ShowLimits(W* w, float Lo, float Hi, float CurMin, float CurMax, auto SetMin, auto SetMax) {
    // Setting a limit is skipped when both already match. Otherwise the order keeps minimum from
    // passing maximum between the two calls: going from 0..1 to 2..5 sets 5 first, because a
    // minimum of 2 would exceed the old maximum of 1; going from 5..10 to 0..3 sets 0 first,
    // because a maximum of 3 would fall below the old minimum of 5.
    if (Lo == CurMin && Hi == CurMax) return;
    if (Lo > CurMax) {
        (w->*SetMax)(Hi);
        (w->*SetMin)(Lo);
    } else {
        (w->*SetMin)(Lo);
        (w->*SetMax)(Hi);
    }
}

} // namespace

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrameSlider* W) {
    auto show = [&Model, Id, W] {
        // Limits go before the value, so the value is set against the model's current range and
        // not the previous one.
        ShowLimits(W, static_cast<float>(Model.Min(Id)), static_cast<float>(Model.Max(Id)), W->Min(),
                   W->Max(), &TFrameSlider::SetMin, &TFrameSlider::SetMax);
        W->SetValueNoOnChange(static_cast<float>(Model.Value(Id)));
    };
    auto* b = new TSettingBinding(Model, Id, W, show);
    W->SetOnChange([b, W](QObject*) { b->Notice(W->Value()); });
    return b;
}

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrBarSpinEdit* W) {
    auto show = [&Model, Id, W] {
        ShowLimits(W, static_cast<float>(Model.Min(Id)), static_cast<float>(Model.Max(Id)), W->MinValue(),
                   W->MaxValue(), &TFrBarSpinEdit::SetMinValue, &TFrBarSpinEdit::SetMaxValue);
        W->SetValue(static_cast<float>(Model.Value(Id)));
    };
    auto* b = new TSettingBinding(Model, Id, W, show);
    // The raw pointer to the binding is usable here because the binding is a child of the widget
    // that holds the callback.
    W->SetOnValueChange([b, W](QObject*) { b->Notice(W->Value()); });
    return b;
}

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrBarSpinEdit2* W) {
    auto show = [&Model, Id, W] {
        ShowLimits(W, static_cast<float>(Model.Min(Id)), static_cast<float>(Model.Max(Id)), W->MinValue(),
                   W->MaxValue(), &TFrBarSpinEdit2::SetMinValue, &TFrBarSpinEdit2::SetMaxValue);
        W->SetValue(static_cast<float>(Model.Value(Id)));
    };
    auto* b = new TSettingBinding(Model, Id, W, show);
    W->SetOnValueChange([b, W](QObject*) { b->Notice(W->Value()); });
    return b;
}

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrameImageSlider* W) {
    auto show = [&Model, Id, W] {
        ShowLimits(W, static_cast<float>(Model.Min(Id)), static_cast<float>(Model.Max(Id)), W->MinValue(),
                   W->MaxValue(), &TFrameImageSlider::SetMinValue, &TFrameImageSlider::SetMaxValue);
        W->SetValue(static_cast<float>(Model.Value(Id)));
    };
    auto* b = new TSettingBinding(Model, Id, W, show);
    W->SetOnChange([b, W](QObject*) { b->Notice(W->Value()); });
    return b;
}

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, QCheckBox* W) {
    auto* b = new TSettingBinding(Model, Id, W, [&Model, Id, W] { W->setChecked(Model.Bool(Id)); });
    // toggled also fires when a refresh calls setChecked with a new state; FShowing makes Notice
    // drop that one. Passing the binding as context ends the connection with it.
    QObject::connect(W, &QCheckBox::toggled, b, [b](bool On) { b->Notice(On ? 1 : 0); });
    return b;
}

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, QComboBox* W) {
    // A combo box that already has items keeps them; their order must then match the setting's
    // indexes, because the position is what is stored.
    if (W->count() == 0) {
        const TSettingDef& d = TSettingsModel::Def(Id);
        for (int i = 0; i < SettingItemCount(d); ++i)
            W->addItem(QString::fromUtf8(_(std::string(SettingItem(d, i)))));
    }
    auto* b = new TSettingBinding(Model, Id, W, [&Model, Id, W] { W->setCurrentIndex(Model.Index(Id)); });
    // Every pick notifies, also of the item already chosen (rows that always notify rely on it).
    QObject::connect(W, &QComboBox::activated, b, [b](int I) { b->Notice(I); });
    return b;
}

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, QLineEdit* W) {
    auto* b = new TSettingBinding(Model, Id, W, [&Model, Id, W] {
        const QString t = QString::fromStdString(Model.Text(Id));
        // setText moves the cursor to the end and clears the undo history, so an unchanged text is
        // left alone.
        if (W->text() != t) W->setText(t);
    });
    // Fires on Enter or loss of focus, so the model gets the finished text and not every
    // keystroke.
    QObject::connect(W, &QLineEdit::editingFinished, b, [b, W] { b->NoticeText(W->text().toStdString()); });
    return b;
}

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrLEDButton* W) {
    auto* b = new TSettingBinding(Model, Id, W, [&Model, Id, W] { W->SetDown(Model.Bool(Id)); });
    W->SetOnDownStateChange([b, W](QObject*) { b->Notice(W->Down() ? 1 : 0); });
    // The click is reported separately from the state change, with the state read at that moment,
    // so a click reaches the model even if Down stays the same.
    W->SetOnClick([b, W](QObject*) { b->Notice(W->Down() ? 1 : 0); });
    return b;
}

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrameVisibilityIcon* W) {
    auto* b = new TSettingBinding(Model, Id, W, [&Model, Id, W] {
        if (W->EyeVisible() != Model.Bool(Id)) W->SetEyeVisible(Model.Bool(Id));
    });
    W->SetOnVisibilityChange([b](bool Visible) { b->Notice(Visible ? 1 : 0); });
    return b;
}

TSettingBinding* BindSetting(TSettingsModel& Model, TSettingId Id, TFrameColorButton* W) {
    auto* b = new TSettingBinding(Model, Id, W, [&Model, Id, W] {
        const TColor c = TColor(Model.Color(Id));
        if (W->SelectedColor() != c) W->SetSelectedColorSilently(c);
    });
    // Going through uint32_t keeps a colour with its top bit set from turning negative, and a
    // double holds every 32-bit integer exactly: 0xFF000001 arrives as 4278190081.
    W->OnColorPicking = [b](TColor C, int) { b->Notice(double(uint32_t(C))); };
    W->OnColorChangeDone = [b](TColor C, int) { b->Notice(double(uint32_t(C))); };
    return b;
}

} // namespace lw
