/*
 * Shows one colour through seven sliders, six number fields and a hex field, each of which can
 * change it. A number field acts on its slider, while the sliders and the hex field pass on a
 * whole colour. UpdateColor stores a new colour, has UpdateControls write it into the controls and
 * tells the host last. FDetached mutes the handlers while the controls are written, FSelfUpdating
 * blocks a second update inside the first, and FHexEditing protects the text being typed.
 */
#include "uFrRGBSelector.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

#include "uColorPack.h"
#include "uQtTranslate.h"
#include "uTrackBarPicker.h"
#include "uValueControls.h"

namespace lw {

namespace {

// Marks a run; the mark goes back whatever way the run ends.
struct TFlagGuard {
    // Ends at false whatever the flag was before, so it suits only runs that do not nest;
    // UpdateColor returns early if its flag is already set.
    bool& F;
    explicit TFlagGuard(bool& f) : F(f) { F = true; }
    ~TFlagGuard() { F = false; }
};

} // namespace

TFrRGBSelector::TFrRGBSelector(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FrRGBSelector");
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);

    HColorPicker = new THColorPicker(this);
    HColorPicker->setObjectName("HColorPicker");
    HColorPicker->setAccessibleName(Tr("Hue"));
    SColorPicker = new TSColorPicker(this);
    SColorPicker->setObjectName("SColorPicker");
    SColorPicker->setAccessibleName(Tr("Saturation"));
    for (TmbTrackBarPicker* p : {static_cast<TmbTrackBarPicker*>(HColorPicker), static_cast<TmbTrackBarPicker*>(SColorPicker)}) {
        p->SetSelectionIndicator(TSelIndicator::siRect);
        p->setFixedHeight(22);
        top->addWidget(p);
    }

    auto* bars = new QHBoxLayout;
    bars->setSpacing(2);
    LColorPicker = new TLColorPicker(this);
    LColorPicker->setObjectName("LColorPicker");
    LColorPicker->setAccessibleName(Tr("Luminance"));
    VColorPicker = new TVColorPicker(this);
    VColorPicker->setObjectName("VColorPicker");
    VColorPicker->setAccessibleName(Tr("Value"));
    RColorPicker = new TRColorPicker(this);
    RColorPicker->setObjectName("RColorPicker");
    RColorPicker->setAccessibleName(Tr("Red"));
    GColorPicker = new TGColorPicker(this);
    GColorPicker->setObjectName("GColorPicker");
    GColorPicker->setAccessibleName(Tr("Green"));
    BColorPicker = new TBColorPicker(this);
    BColorPicker->setObjectName("BColorPicker");
    BColorPicker->setAccessibleName(Tr("Blue"));
    for (TmbTrackBarPicker* p : {static_cast<TmbTrackBarPicker*>(LColorPicker), static_cast<TmbTrackBarPicker*>(VColorPicker),
                                 static_cast<TmbTrackBarPicker*>(RColorPicker), static_cast<TmbTrackBarPicker*>(GColorPicker),
                                 static_cast<TmbTrackBarPicker*>(BColorPicker)}) {
        p->SetSelectionIndicator(TSelIndicator::siRect);
        p->setFixedWidth(16); // five bars and the numbers beside them fit the docked panel
        p->setMinimumHeight(90);
        bars->addWidget(p);
    }

    auto* grid = new QGridLayout;
    grid->setContentsMargins(4, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    auto spin = [&](const char* name, const char* label, int max, int row, int col) {
        auto* s = new TSpinEdit(this);
        s->setObjectName(name);
        s->SetValueType(TValueType::scvtInteger);
        s->SetMinValue(0);
        s->SetMaxValue(max);
        s->SetIncrement(1);
        s->setAccessibleName(Tr(label));
        auto* l = new QLabel(Tr(label), this);
        l->setBuddy(s);
        // Each group takes two grid columns, label then field: Hue with col 1 lands in columns 2
        // and 3.
        grid->addWidget(l, row, col * 2);
        grid->addWidget(s, row, col * 2 + 1);
        return s;
    };
    SpinEditRed = spin("SpinEditRed", "R", 255, 0, 0);
    SpinEditGreen = spin("SpinEditGreen", "G", 255, 1, 0);
    SpinEditBlue = spin("SpinEditBlue", "B", 255, 2, 0);
    SpinEditHue = spin("SpinEditHue", "H", 360, 0, 1);
    SpinEditSat = spin("SpinEditSat", "S", 255, 1, 1);
    SpinEditVal = spin("SpinEditVal", "V", 255, 2, 1);
    auto* hash = new QLabel("#", this);
    EditColorInHTMLHex = new QLineEdit("000000", this);
    EditColorInHTMLHex->setObjectName("EditColorInHTMLHex");
    EditColorInHTMLHex->setToolTip(Tr("Hex code"));
    EditColorInHTMLHex->setAccessibleName(Tr("Hex code"));
    EditColorInHTMLHex->installEventFilter(this);
    hash->setBuddy(EditColorInHTMLHex);
    grid->addWidget(hash, 3, 0);
    grid->addWidget(EditColorInHTMLHex, 3, 1, 1, 3);
    grid->setRowStretch(4, 1);
    bars->addLayout(grid, 1);
    top->addLayout(bars, 1);

    // The sliders.
    LColorPicker->OnChange = [this](QObject*) {
        // Luminance and value keep hue and saturation, because a colour dragged to black has
        // neither and those sliders would lose their place.
        if (!FDetached) UpdateColor(LColorPicker->SelectedColor(), true, true);
    };
    VColorPicker->OnChange = [this](QObject*) {
        if (!FDetached) UpdateColor(VColorPicker->SelectedColor(), true, true);
    };
    SColorPicker->OnChange = [this](QObject*) {
        // Only the hue is kept: saturation is what is being changed, and at 0 the colour is a grey
        // without a hue.
        if (!FDetached) UpdateColor(SColorPicker->SelectedColor(), true, false);
    };
    HColorPicker->OnChange = [this](QObject*) {
        if (!FDetached) SetSelectedColor(HColorPicker->SelectedColor());
    };
    RColorPicker->OnChange = [this](QObject*) {
        if (!FDetached) SetSelectedColor(RColorPicker->SelectedColor());
    };
    GColorPicker->OnChange = [this](QObject*) {
        if (!FDetached) SetSelectedColor(GColorPicker->SelectedColor());
    };
    BColorPicker->OnChange = [this](QObject*) {
        if (!FDetached) SetSelectedColor(BColorPicker->SelectedColor());
    };
    // A spin edit acts through its picker, whose change then updates the frame.
    auto link = [this](TSpinEdit* s, auto Apply) {
        // UpdateControls sets these fields too; FDetached stops a Changed raised by that from
        // going round again.
        connect(s, &TSpinEdit::Changed, this, [this, s, Apply] {
            if (!FDetached) Apply(int(std::lround(s->Value())));
        });
    };
    link(SpinEditRed, [this](int v) { RColorPicker->SetRed(v); });
    link(SpinEditGreen, [this](int v) { GColorPicker->SetGreen(v); });
    link(SpinEditBlue, [this](int v) { BColorPicker->SetBlue(v); });
    link(SpinEditHue, [this](int v) { HColorPicker->SetHue(v); });
    link(SpinEditSat, [this](int v) { SColorPicker->SetSaturation(v); });
    link(SpinEditVal, [this](int v) { VColorPicker->SetValue(v); });
    connect(EditColorInHTMLHex, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!FDetached) HexChanged(t);
    });
    FAlwaysUpdate = true;
    UpdateControls();
    FAlwaysUpdate = false;
}

void TFrRGBSelector::UpdateColor(TColor Color, bool KeepHue, bool KeepSat) {
    // Drops calls made from inside a running update and colours equal to the present one, so
    // OnChanged is not raised for them.
    if (FSelfUpdating || Color == FSelectedColor) return;
    TFlagGuard running(FSelfUpdating);
    FSelectedColor = Color;
    // A hidden frame stores the colour and tells the host without touching its controls, unless
    // FAlwaysUpdate is set. UpdateControls may replace FSelectedColor when hue or saturation is
    // kept, so it runs before OnChanged and the host sees the final colour.
    if (isVisible() || FAlwaysUpdate) UpdateControls(KeepHue, KeepSat);
    // Still inside the update: a colour the host sets back from its handler is ignored.
    if (OnChanged) OnChanged(this);
}

void TFrRGBSelector::UpdateControls(bool KeepHue, bool KeepSat) {
    // The earlier value is put back by the destructor of back, so a caller that had already muted
    // the handlers finds them still muted.
    const bool was = FDetached;
    FDetached = true;
    struct TBack {
        bool& F;
        bool V;
        ~TBack() { F = V; }
    } back{FDetached, was};
    // Read before the next two lines overwrite them; these are the values to return to if hue or
    // saturation is kept.
    const int hue = HColorPicker->Hue(), sat = SColorPicker->Saturation();
    HColorPicker->SetSelectedColor(FSelectedColor);
    SColorPicker->SetSelectedColor(FSelectedColor);
    if (KeepHue) {
        // Take a value dragged to 0 at hue 200: black has no hue of its own, so 200 is put back,
        // and the colour read from the slider afterwards is still black.
        HColorPicker->SetHue(hue);
        // The saturation slider shows the kept hue too, so a kept saturation keeps both.
        SColorPicker->SetHue(hue);
        FSelectedColor = HColorPicker->SelectedColor();
    }
    if (KeepSat) {
        SColorPicker->SetSaturation(sat);
        FSelectedColor = SColorPicker->SelectedColor();
    }
    // These follow the final colour, so they come after both corrections above.
    RColorPicker->SetSelectedColor(FSelectedColor);
    GColorPicker->SetSelectedColor(FSelectedColor);
    BColorPicker->SetSelectedColor(FSelectedColor);
    LColorPicker->SetSelectedColor(FSelectedColor);
    VColorPicker->SetSelectedColor(FSelectedColor);
    // The numbers are read back from the sliders, so a field and its slider show the same value.
    SpinEditRed->SetValue(RColorPicker->Red());
    SpinEditGreen->SetValue(GColorPicker->Green());
    SpinEditBlue->SetValue(BColorPicker->Blue());
    SpinEditHue->SetValue(HColorPicker->Hue());
    SpinEditSat->SetValue(SColorPicker->Saturation());
    SpinEditVal->SetValue(VColorPicker->Value());
    // Rewriting the text during typing would replace a half-typed code under the user's hands.
    if (!FHexEditing) {
        const int caret = EditColorInHTMLHex->cursorPosition();
        EditColorInHTMLHex->setText(QString::fromStdString(ColorToHex(FSelectedColor)));
        // setText moves the caret to the end; it goes back to its place, or to the end if the new
        // text is shorter.
        EditColorInHTMLHex->setCursorPosition(std::min(caret, int(EditColorInHTMLHex->text().size())));
    }
}

void TFrRGBSelector::HexChanged(const QString& Text) {
    TFlagGuard editing(FHexEditing);
    QString t = Text;
    t.remove('#');
    if (t.size() > 6) return;
    // Zeros go in front, so a short code fills the low digits: "ff" becomes 0000ff, pure blue, and
    // an empty field means black.
    t = t.rightJustified(6, '0');
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    // Pasted text can hold characters the key filter would not let through; then the colour stays.
    if (!ok) return;
    SetSelectedColor(RGBColor(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)));
}

bool TFrRGBSelector::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == EditColorInHTMLHex && E->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(E);
        // Returning false passes the key on to the field, true swallows it.
        if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste)) return false;
        if (k->key() == Qt::Key_Backspace) return false;
        const QString t = k->text();
        // With Ctrl, Meta or Alt held, a letter from a to f does not count as a digit.
        const bool ctrl = k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
        if (!ctrl && t.size() == 1) {
            const QChar c = t[0];
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return false;
        }
        // Any other key is dropped.
        return true;
    }
    return QWidget::eventFilter(Watched, E);
}

} // namespace lw
