/*
 * Lets the user choose a new paper size, either as whole units or as pixels, and shows how much
 * each edge grows or shrinks. TPaperSizeRules holds the arithmetic, with the old size, the new
 * size and four margins that link them, while TDialogSetPaperSize maps its controls onto that
 * state. An edit passes through a handler, often after a one-second timer, into FRules; the Show
 * methods then write the accepted values back and Refresh redraws labels, orientation and preview.
 * Init has to run before the dialog is shown, because showEvent rebuilds the controls from FRules.
 * FSelfUpdating, FEditSource and FFTriggeredFromDeltaEdit tell the handlers where a change came
 * from.
 */
#include "uDialogSetPaperSize.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "uFrSpinButton.h"
#include "uPaperDimensions.h"
#include "uPaperShape.h"
#include "uPrompter.h"
#include "uQtTranslate.h"

namespace lw {

// Hooks the dialog calls out through: RunModal, RenderThumbnail, ConsoleLine and Notify. Each is
// tested before use, so one left unset is simply skipped, and RunModal then falls back to exec().
TDialogSetPaperSizeHost DialogSetPaperSizeHost;
TDialogSetPaperSize* DialogSetPaperSize = nullptr;

// ---- the rules ----------------------------------------------------------------------------------

int PaperSizeMaxUnits(int UserLevel, int DryMaskRatio, int MaxTextureSize) {
    int units = UserLevel == 1 ? 40 : (UserLevel == 2 || UserLevel == 3) ? 64 : 24;
    // The ratio is held to 1..4 and then raised to at least 2, so ratios 1 and 2 give the same
    // limit, while 3 and 4 lower it further.
    const int factor = std::max(std::clamp(DryMaskRatio, 1, 4), 2);
    // A texture size of zero or less counts as unknown and leaves the ceiling alone. Both
    // divisions round down, so a partly fitting unit is not offered.
    if (MaxTextureSize > 0) units = std::min(units, MaxTextureSize / factor / TPaperSizeRules::kUnit);
    // The minimum wins even over the texture limit. This keeps kMinUnits <= MaxUnits, which the
    // std::clamp calls in TPaperSizeRules need for defined behaviour.
    return std::max(units, TPaperSizeRules::kMinUnits);
}

// Builds the three output texts from a paper size in pixels. For 1024 x 768 and MaxOutputSize
// 16384, the equivalent size is 4096 x 3072, the factor is 16384 / 4096 = 4.0, the largest export
// is 16384 x 12288, and at 200 DPI that prints as 81.9 x 61.4 inches.
TPaperOutputTexts PaperOutputTexts(int w, int h, int MaxOutputSize, const QLocale& Locale) {
    TPaperOutputTexts t;
    const double ew = 4.0 * w, eh = 4.0 * h;
    const QString pixels = Tr("pixels");
    auto n0 = [&](double v) { return Locale.toString(v, 'f', 0); };
    t.Pixels = QString("%1 x %2 %3").arg(n0(ew), n0(eh), pixels).toStdString();
    const double longSide = std::max(ew, eh);
    // The longer side is scaled to MaxOutputSize exactly, so the factor drops below 1 when the
    // equivalent size is already larger. An empty paper gets factor 0 instead of a division by
    // zero.
    const float k = longSide > 0 ? static_cast<float>(MaxOutputSize / longSide) : 0.0f;
    const double mw = std::nearbyint(ew * k), mh = std::nearbyint(eh * k);
    t.MaxExport = QString("%1 x %2 %3 (%4x)")
                      .arg(n0(mw), n0(mh), pixels, Locale.toString(double(k), 'f', 1))
                      .toStdString();
    t.MaxPrintSize = QString("%1 x %2 %3 (%4 DPI)")
                         .arg(Locale.toString(mw / 200.0, 'f', 1), Locale.toString(mh / 200.0, 'f', 1),
                              Tr("inches"), QString::number(200))
                         .toStdString();
    return t;
}

// Starts from an unchanged paper: the new size equals the old one and the margins are zero. The
// size is not clamped here, so an old paper may lie outside the limits until an edit is applied.
void TPaperSizeRules::Init(int aOldWidth, int aOldHeight, bool aRawUnit, int aMaxUnits) {
    RawUnit = aRawUnit;
    MaxUnits = aMaxUnits;
    OldWidth = aOldWidth;
    OldHeight = aOldHeight;
    // Integer division drops any part of a unit. OutDeltaInRawUnit makes up for that remainder
    // when it returns pixels.
    OldWidthInTiles = aOldWidth / kUnit;
    OldHeightInTiles = aOldHeight / kUnit;
    WidthTiles = OldWidthInTiles;
    HeightTiles = OldHeightInTiles;
    PxWidth = OldWidth;
    PxHeight = OldHeight;
    Left = Top = Right = Bottom = 0;
}

// Parses a typed unit count without changing any state. A number outside the limits comes back as
// the nearest limit, with Corrected set and a warning to show. Text that toInt rejects, including
// an empty string or a number too large for int, returns the default TRead, and callers test for a
// negative Value to detect it.
TPaperSizeRules::TRead TPaperSizeRules::ReadUnits(const std::string& Text) const {
    TRead r;
    const QString t = QString::fromStdString(Text).trimmed();
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok) return r;
    r.Value = v;
    char line[128];
    if (v < kMinUnits) {
        r.Value = kMinUnits;
        r.Corrected = true;
        // The translated string serves as the printf format, so a translation must keep exactly
        // one %d. Output longer than the buffer is cut off, not overrun.
        std::snprintf(line, sizeof line, _("Minimum dimension is %d units."), kMinUnits);
        r.Warning = line;
    } else if (v > MaxUnits) {
        r.Value = MaxUnits;
        r.Corrected = true;
        std::snprintf(line, sizeof line, _("Maximum dimension is %d units."), MaxUnits);
        r.Warning = line;
    }
    return r;
}

// Changes the count alone and leaves the margins as they were. SplitWidth has to follow to make
// old size plus margins equal the new count again.
void TPaperSizeRules::SetWidthTileCount(int n) {
    WidthTiles = std::clamp(n, kMinUnits, MaxUnits);
}

void TPaperSizeRules::SetHeightTileCount(int n) {
    HeightTiles = std::clamp(n, kMinUnits, MaxUnits);
}

void TPaperSizeRules::SetWidthNew(int px) {
    PxWidth = std::clamp(px, kMinPixels, MaxUnits * kUnit);
}

void TPaperSizeRules::SetHeightNew(int px) {
    PxHeight = std::clamp(px, kMinPixels, MaxUnits * kUnit);
}

namespace {

// The margin v on one side is taken when old + v + opposite stays within the limits; the new side
// follows.
bool SetMargin(const TPaperSizeRules& R, int Old, int v, int Opposite, int& Margin) {
    const int side = Old + v + Opposite;
    if (side < R.MinSide() || side > R.MaxSide()) return false;
    Margin = v;
    return true;
}

} // namespace

// Left and Right share the width, so either one recomputes the new side as old + Left + Right. A
// refused value returns false and leaves both margin and side as they were. The other three
// setters work the same way for their own edge.
bool TPaperSizeRules::SetLeft(int v) {
    if (!SetMargin(*this, OldSideW(), v, Right, Left)) return false;
    (RawUnit ? PxWidth : WidthTiles) = OldSideW() + Left + Right;
    return true;
}

bool TPaperSizeRules::SetRight(int v) {
    if (!SetMargin(*this, OldSideW(), v, Left, Right)) return false;
    (RawUnit ? PxWidth : WidthTiles) = OldSideW() + Left + Right;
    return true;
}

bool TPaperSizeRules::SetTop(int v) {
    if (!SetMargin(*this, OldSideH(), v, Bottom, Top)) return false;
    (RawUnit ? PxHeight : HeightTiles) = OldSideH() + Top + Bottom;
    return true;
}

bool TPaperSizeRules::SetBottom(int v) {
    if (!SetMargin(*this, OldSideH(), v, Top, Bottom)) return false;
    (RawUnit ? PxHeight : HeightTiles) = OldSideH() + Top + Bottom;
    return true;
}

// Spreads the change from the old width over both sides, replacing the margins set before. The odd
// unit goes to the right: from 10 to 13 gives Left 1 and Right 2. Division truncates toward zero,
// so from 10 to 7 gives Left -1 and Right -2, provided the limits allow it.
void TPaperSizeRules::SplitWidth(int n) {
    if (RawUnit) {
        // Pixel input is clamped here, since the value comes straight from a spin box. The unit
        // branch gets counts its callers have already limited.
        const int d = std::clamp(n, kMinPixels, MaxSide()) - OldWidth;
        SetLeft(d / 2);
        SetRight(d - d / 2);
    } else {
        SetLeft((n - OldWidthInTiles) / 2);
        // Subtracts the stored Left, not the one just requested, so the total still reaches n when
        // SetLeft refused. With old 10, maximum 24, Left 0, Right 10 and n 24, Left 7 would make
        // 27 and is refused; Right then becomes 14 and the width 24.
        SetRight(n - OldWidthInTiles - Left);
    }
}

void TPaperSizeRules::SplitHeight(int n) {
    if (RawUnit) {
        const int d = std::clamp(n, kMinPixels, MaxSide()) - OldHeight;
        SetTop(d / 2);
        SetBottom(d - d / 2);
    } else {
        SetTop((n - OldHeightInTiles) / 2);
        SetBottom(n - OldHeightInTiles - Top);
    }
}

// Switches the unit and resets to the old size with zero margins. The earlier margins are
// returned, converted to the new unit, for the caller to apply again; dropping the result loses
// them. If the unit does not change they come back as they were, which showEvent relies on.
TPaperSizeRules::TSaved TPaperSizeRules::ChangeUnit(bool aRawUnit) {
    TSaved s{Left, Right, Top, Bottom};
    if (aRawUnit != RawUnit) {
        // Going from pixels to units truncates toward zero, so a margin smaller than one unit
        // becomes 0.
        auto conv = [aRawUnit](int v) { return aRawUnit ? v * kUnit : v / kUnit; };
        s = {conv(Left), conv(Right), conv(Top), conv(Bottom)};
    }
    RawUnit = aRawUnit;
    Left = Right = Top = Bottom = 0;
    WidthTiles = OldWidthInTiles;
    HeightTiles = OldHeightInTiles;
    PxWidth = OldWidth;
    PxHeight = OldHeight;
    return s;
}

// Returns the margins in pixels whichever unit is in use.
TMargin4i TPaperSizeRules::OutDeltaInRawUnit() const {
    TMargin4i m;
    m.Left = Left;
    m.Right = Right;
    // Top and Bottom trade places here: the Top of the result is the Bottom margin of the dialog,
    // and the reverse. Code that uses the result must not swap them again.
    m.Top = Bottom;
    m.Bottom = Top;
    if (RawUnit) return m;
    m.Left *= kUnit;
    m.Right *= kUnit;
    m.Top *= kUnit;
    m.Bottom *= kUnit;
    // An old width that is not a whole number of units leaves a difference, which is shared out so
    // that old width plus margins is exactly WidthTiles * kUnit. If the old width has 5 pixels
    // beyond its whole units, dx is -5, so Left changes by -2 and Right by -3.
    const int dx = WidthTiles * kUnit - (OldWidth + m.Left + m.Right);
    m.Left += dx / 2;
    m.Right += dx - dx / 2;
    const int dy = HeightTiles * kUnit - (OldHeight + m.Top + m.Bottom);
    m.Top += dy / 2;
    m.Bottom += dy - dy / 2;
    return m;
}

// ---- the dialog ---------------------------------------------------------------------------------

namespace {

constexpr int kDesignWidth = 764;
constexpr int kDesignHeight = 527;

QSpinBox* MakeSpin(QWidget* Parent, const char* Name, const QString& Accessible) {
    auto* s = new QSpinBox(Parent);
    s->setObjectName(Name);
    s->setAccessibleName(Accessible);
    s->setToolTip(Accessible);
    // Keyboard tracking makes valueChanged fire on each keystroke, so half-typed numbers reach the
    // handlers. That is why typed edits are delayed by timers.
    s->setKeyboardTracking(true);
    return s;
}

} // namespace

TDialogSetPaperSize::TDialogSetPaperSize(QWidget* Owner) : QDialog(Owner) {
    setObjectName("DialogSetPaperSize");
    setWindowTitle(Tr("Set Paper Size"));
    setAccessibleName(Tr("Set Paper Size"));
    setModal(true);
    // The controls must exist before SetMaxDimUnits, which adds an item to both size lists.
    BuildControls();
    SetMaxDimUnits(24);
    SWidth = kDesignWidth;
    SHeight = kDesignHeight;
    setMinimumSize(780, 520);
    resize(std::max(SWidth, 780), SHeight);
}

TDialogSetPaperSize::~TDialogSetPaperSize() = default;

void TDialogSetPaperSize::BuildControls() {
    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    // ---- left: the size, the unit, the orientation, the clear button and the output sizes
    auto* left = new QWidget(this);
    left->setObjectName("Panel_Left");
    left->setFixedWidth(300);
    auto* lg = new QGridLayout(left);
    lg->setContentsMargins(0, 0, 0, 0);
    // Makes one size row whose cell holds both a unit list and a pixel spin box.
    // ComboBox_unitChange shows one and hides the other. The pointers are passed by reference so
    // that the members themselves are filled in.
    auto sizeRow = [&](int row, const QString& caption, const char* list, const char* spin, const char* buttons,
                       QComboBox*& combo, QSpinBox*& px, TFrSpinButton*& updown) {
        auto* l = new QLabel(caption, left);
        lg->addWidget(l, row, 0);
        combo = new QComboBox(left);
        combo->setObjectName(list);
        combo->setEditable(true);
        // Typed sizes are not added to the list; the code adds items itself through AddListItem.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr); // "2" stays 2 (no completion to "20")
        combo->setAccessibleName(caption);
        for (const char* item : {"4", "8", "12", "16", "20"})
            combo->addItem(item);
        l->setBuddy(combo);
        px = MakeSpin(left, spin, caption);
        // The spin box clamps typed and assigned values alike to this fixed range. The limits in
        // FRules apply separately, when SplitWidth or SplitHeight takes the value.
        px->setRange(256, 4096);
        px->hide();
        updown = new TFrSpinButton(left);
        updown->setObjectName(buttons);
        updown->setFixedSize(20, 28);
        updown->setAccessibleName(caption);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(combo, 1);
        cell->addWidget(px, 1);
        cell->addWidget(updown);
        lg->addLayout(cell, row, 1);
    };
    sizeRow(0, Tr("Width"), "ComboBox_Width", "FrBarSpinEdit_Width", "FrSpinButtons_Width", ComboBox_Width,
            FrBarSpinEdit_Width, FrSpinButtons_Width);
    sizeRow(1, Tr("Height"), "ComboBox_Height", "FrBarSpinEdit_Height", "FrSpinButtons_Height", ComboBox_Height,
            FrBarSpinEdit_Height, FrSpinButtons_Height);
    ComboBox_unit = new QComboBox(left);
    ComboBox_unit->setObjectName("ComboBox_unit");
    ComboBox_unit->setAccessibleName(Tr("units"));
    // The order is fixed: index 0 means whole units and index 1 means pixels, as SetRawUnit and
    // ComboBox_unitChange assume.
    ComboBox_unit->addItem(Tr("units"));
    ComboBox_unit->addItem("px " + Tr("units"));
    lg->addWidget(ComboBox_unit, 2, 1);

    auto* orient = new QHBoxLayout;
    auto mkButton = [&](const char* name, const QString& caption, bool checkable) {
        auto* b = new QToolButton(left);
        b->setObjectName(name);
        b->setText(caption);
        b->setAccessibleName(caption);
        b->setCheckable(checkable);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return b;
    };
    Button_Portrait = mkButton("Button_Portrait", Tr("Portrait"), true);
    Button_Landscape = mkButton("Button_Landscape", Tr("Landscape"), true);
    // Auto-exclusive buttons with the same parent form one group, so checking one unchecks the
    // other. SpdBtn_Clear has the same parent but is not auto-exclusive and so toggles
    // independently.
    Button_Portrait->setAutoExclusive(true);
    Button_Landscape->setAutoExclusive(true);
    orient->addWidget(Button_Portrait);
    orient->addWidget(Button_Landscape);
    lg->addLayout(orient, 3, 0, 1, 2);
    SpdBtn_Clear = mkButton("SpdBtn_Clear", Tr("Clear Content"), true);
    lg->addWidget(SpdBtn_Clear, 4, 0, 1, 2);

    auto outLabel = [&](const char* name) {
        auto* l = new QLabel(left);
        l->setObjectName(name);
        l->setWordWrap(true);
        return l;
    };
    Label_eq_size = outLabel("Label_eq_size");
    Label_Pixels = outLabel("Label_Pixels");
    Label_maxEx = outLabel("Label_maxEx");
    Label_MaxExport = outLabel("Label_MaxExport");
    Label_MaxPrintSize = outLabel("Label_MaxPrintSize");
    Label_MaxExport->setToolTip(Tr("Max export size"));
    Label_MaxPrintSize->setToolTip(Tr("Max print size"));
    Label_eq_size->setText(Tr("Equivalent Size") + ":");
    Label_maxEx->setText(Tr("Max Export") + ":");
    lg->addWidget(Label_eq_size, 5, 0, 1, 2);
    lg->addWidget(Label_Pixels, 6, 0, 1, 2);
    lg->addWidget(Label_maxEx, 7, 0, 1, 2);
    lg->addWidget(Label_MaxExport, 8, 0, 1, 2);
    lg->addWidget(Label_MaxPrintSize, 9, 0, 1, 2);
    lg->setRowStretch(10, 1);
    lg->setColumnStretch(1, 1);
    body->addWidget(left);

    // ---- right: the preview with the four margins around it
    auto* right = new QWidget(this);
    right->setObjectName("Panel_Preview");
    auto* rg = new QGridLayout(right);
    rg->setContentsMargins(0, 0, 0, 0);
    auto marginPanel = [&](const char* panel, const char* edit, const QString& caption, QWidget*& p,
                           QSpinBox*& e) {
        p = new QWidget(right);
        p->setObjectName(panel);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        auto* c = new QLabel(caption, p);
        e = MakeSpin(p, edit, caption);
        e->setSingleStep(1);
        // A provisional range; ShowMargins replaces it with plus or minus MaxSide() of the current
        // unit.
        e->setRange(-4096, 4096);
        c->setBuddy(e);
        l->addWidget(c);
        l->addWidget(e);
    };
    marginPanel("Panel_Delta_Top", "Edit_Delta_Top", Tr("Top"), Panel_Delta_Top, Edit_Delta_Top);
    marginPanel("Panel_Delta_Bottom", "Edit_Delta_Bottom", Tr("Bottom"), Panel_Delta_Bottom, Edit_Delta_Bottom);
    marginPanel("Panel_Delta_Left", "Edit_Delta_Left", Tr("Left"), Panel_Delta_Left, Edit_Delta_Left);
    marginPanel("Panel_Delta_Right", "Edit_Delta_Right", Tr("Right"), Panel_Delta_Right, Edit_Delta_Right);
    // The side panels put the caption above the box to stay narrow. The cast holds because
    // marginPanel gives each panel a QHBoxLayout.
    for (QWidget* p : {Panel_Delta_Left, Panel_Delta_Right})
        static_cast<QHBoxLayout*>(p->layout())->setDirection(QBoxLayout::TopToBottom);
    PaintBox32 = new TPaperShapeView(right);
    PaintBox32->setObjectName("PaintBox32");
    PaintBox32->setAccessibleName(Tr("Preview"));
    PaintBox32->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Label_GeneratingPreview = new QLabel(Tr("Generating preview..."), right);
    Label_GeneratingPreview->setObjectName("Label_GeneratingPreview");
    Label_GeneratingPreview->setAlignment(Qt::AlignCenter);
    Label_GeneratingPreview->hide();
    rg->addWidget(Panel_Delta_Top, 0, 1, Qt::AlignHCenter);
    rg->addWidget(Panel_Delta_Left, 1, 0, Qt::AlignVCenter);
    rg->addWidget(PaintBox32, 1, 1);
    // Shares the grid cell of the preview, so SetShowActivity has to raise it to be seen on top.
    rg->addWidget(Label_GeneratingPreview, 1, 1);
    rg->addWidget(Panel_Delta_Right, 1, 2, Qt::AlignVCenter);
    rg->addWidget(Panel_Delta_Bottom, 2, 1, Qt::AlignHCenter);
    rg->setRowStretch(1, 1);
    rg->setColumnStretch(1, 1);
    body->addWidget(right, 1);

    // ---- buttons
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(Tr("OK"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    Button_Cancel = new QPushButton(Tr("Cancel "), this);
    Button_Cancel->setObjectName("Button_Cancel");
    // Without this, Cancel would become the default button when focused, and Enter would then
    // discard the edit.
    Button_Cancel->setAutoDefault(false);
    buttons->addWidget(OKBtn);
    buttons->addWidget(Button_Cancel);
    root->addLayout(buttons);
    // accept is virtual, so the click reaches the override below, which applies pending edits
    // before closing.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // ---- timers
    Timer_EditRelay = new QTimer(this);
    Timer_EditRelay->setObjectName("Timer_EditRelay");
    Timer_EditRelay->setInterval(1000);
    Timer_EditRelay->setSingleShot(true);
    connect(Timer_EditRelay, &QTimer::timeout, this, [this] { Timer_EditRelayTimer(); });
    TimerDeltaEditReady = new QTimer(this);
    TimerDeltaEditReady->setObjectName("TimerDeltaEditReady");
    TimerDeltaEditReady->setInterval(1000);
    TimerDeltaEditReady->setSingleShot(true);
    connect(TimerDeltaEditReady, &QTimer::timeout, this, [this] { TimerDeltaEditReadyTimer(); });

    // ---- the editing flow
    for (QComboBox* c : {ComboBox_Width, ComboBox_Height}) {
        c->installEventFilter(this);
        // Key presses can go to the inner line edit instead of the outer control, so both are
        // filtered. The filter sees the key before the text changes, and FEditSource is therefore
        // already set when the change signal arrives.
        c->lineEdit()->installEventFilter(this);
        connect(c, &QComboBox::editTextChanged, this, [this] {
            if (FSelfUpdating) return;
            // Only typing starts the delay. Picking from the list also changes the text, but that
            // is handled at once through activated.
            if (FEditSource == 1) Timer_EditRelay->start();
        });
        connect(c, &QComboBox::activated, this, [this, c] {
            if (FSelfUpdating) return;
            if (FEditSource != 3) FEditSource = 2;
            ListChosen(c);
        });
    }
    FrSpinButtons_Width->SetOnUpPress([this](QObject*) { StepUnits(true, 1); });
    FrSpinButtons_Width->SetOnDownPress([this](QObject*) { StepUnits(true, -1); });
    FrSpinButtons_Height->SetOnUpPress([this](QObject*) { StepUnits(false, 1); });
    FrSpinButtons_Height->SetOnDownPress([this](QObject*) { StepUnits(false, -1); });
    for (QSpinBox* s : {FrBarSpinEdit_Width, FrBarSpinEdit_Height}) {
        s->installEventFilter(this);
        if (auto* e = s->findChild<QLineEdit*>()) e->installEventFilter(this);
        connect(s, &QSpinBox::valueChanged, this, [this] { PixelEditChange(); });
    }
    for (QSpinBox* s : {Edit_Delta_Top, Edit_Delta_Bottom, Edit_Delta_Left, Edit_Delta_Right}) {
        s->installEventFilter(this);
        if (auto* e = s->findChild<QLineEdit*>()) e->installEventFilter(this);
        connect(s, &QSpinBox::valueChanged, this, [this, s] { DeltaEditChange(s); });
        // Enter or loss of focus applies a waiting margin immediately. FDeltaEditSender remembers
        // a single box, so a margin still pending when the user moves to another box would
        // otherwise be displaced by the next edit.
        connect(s, &QSpinBox::editingFinished, this, [this, s] {
            if (FDeltaEditSender != s || !TimerDeltaEditReady->isActive()) return;
            FEditSource = 3;
            TimerDeltaEditReady->stop();
            ApplyDeltaEdit(s);
        });
    }
    connect(ComboBox_unit, &QComboBox::activated, this, [this] { ComboBox_unitChange(); });
    connect(Button_Landscape, &QToolButton::clicked, this, [this] { Button_LandscapeClick(); });
    connect(Button_Portrait, &QToolButton::clicked, this, [this] { Button_PortraitClick(); });
    connect(SpdBtn_Clear, &QToolButton::toggled, this, [this] { Refresh(); });
    // Draws the old paper inside the new sheet. One scale, taken from the height, serves both
    // axes, so the sheet must have the proportions of w and h. With 12 x 10 units, Left and Right
    // 1 and a sheet of 240 x 200, the scale is 20: the old area starts 20 in from the left and
    // measures 200 x 200.
    PaintBox32->OnDrawOver = [this](QPainter& p, const QRect& sheet) {
        const int w = FRules.SideW(), h = FRules.SideH();
        if (FNewPaperMode || w <= 0 || h <= 0) return;
        const double s = double(sheet.height()) / h;
        const QRectF old(sheet.left() + FRules.Left * s, sheet.top() + FRules.Top * s,
                         (w - FRules.Right - FRules.Left) * s, (h - FRules.Bottom - FRules.Top) * s);
        p.fillRect(old, QColor::fromRgba(0x40D0D0D0u));
        if (!FThumbnail.isNull() && FThumbnail.width() > 0 && SpdBtn_Clear->isVisible() &&
            !SpdBtn_Clear->isChecked()) {
            p.setOpacity(128.0 / 255.0);
            p.drawImage(old, FThumbnail);
            // The painter belongs to the caller, so full opacity is restored for whatever is drawn
            // next.
            p.setOpacity(1.0);
        }
    };
}

// ---- properties ---------------------------------------------------------------------------------

void TDialogSetPaperSize::AddListItem(int v) {
    const QString t = QString::number(v);
    for (QComboBox* c : {ComboBox_Width, ComboBox_Height}) {
        const QSignalBlocker b(c);
        // Existing entries are not added twice. Items are not removed either, so a list can still
        // offer a size above a lowered maximum; ReadList reduces it when it is chosen.
        if (c->findText(t) < 0) c->addItem(t);
    }
}

void TDialogSetPaperSize::SetMaxDimUnits(int v) {
    FRules.MaxUnits = v;
    AddListItem(v);
}

// Sets the unit without converting anything. It suits Init, where FRules.Init follows; a switch
// with margins in place has to go through ChangeUnit.
void TDialogSetPaperSize::SetRawUnit(bool v) {
    FRules.RawUnit = v;
    const QSignalBlocker b(ComboBox_unit);
    ComboBox_unit->setCurrentIndex(v ? 1 : 0);
}

void TDialogSetPaperSize::SetNewPaperMode(bool v) {
    FNewPaperMode = v;
    for (QWidget* w : {Panel_Delta_Top, Panel_Delta_Bottom, Panel_Delta_Left, Panel_Delta_Right,
                       static_cast<QWidget*>(SpdBtn_Clear)})
        w->setVisible(!v);
}

void TDialogSetPaperSize::SetShowActivity(bool v) {
    Label_GeneratingPreview->setVisible(v);
    if (v) Label_GeneratingPreview->raise();
}

bool TDialogSetPaperSize::ClearContent() const {
    return SpdBtn_Clear->isChecked();
}

// ---- Init, show ---------------------------------------------------------------------------------

void TDialogSetPaperSize::Init(const TPaintSimDimensons& Dims, bool asNewPaper, int UserMode, bool HasContent,
                               bool aRawUnit, bool BetaFeature, int aMaxOutputSize) {
    FEditSource = 0;
    SetRawUnit(aRawUnit);
    FMaxOutputSize = aMaxOutputSize > 0 ? aMaxOutputSize : 16384;
    SetNewPaperMode(asNewPaper);
    // Must come before FRules.Init below, which is handed the MaxUnits stored here.
    SetMaxDimUnits(PaperSizeMaxUnits(UserMode, Dims.DryMaskRatio, TPaintSimDimensons::MaxTextureSize()));
    ComboBox_unit->setVisible(BetaFeature || aRawUnit);
    const TDim2D paint = Dims.GetPaintMapDim();
    // The thumbnail is sized in device pixels to stay sharp on scaled screens: a ratio of 1.5
    // gives 562.5, rounded to 563. An empty paper gets an empty size, and AfterShow then renders
    // nothing.
    const int side = int(std::lround(375.0 * devicePixelRatioF()));
    FThumbnailDim = paint.Width > 0 && paint.Height > 0 ? paint.ScaleToMax(side) : TDim2D{};
    FHasContent = HasContent;
    FRules.Init(paint.Width, paint.Height, aRawUnit, FRules.MaxUnits);
    FSelfUpdating = true;
    ShowUnits(ComboBox_Width, FRules.OldWidthInTiles);
    ShowUnits(ComboBox_Height, FRules.OldHeightInTiles);
    ShowPixels();
    ShowMargins();
    FSelfUpdating = false;
    ComboBox_unit->setItemText(0, Tr("units"));
    ComboBox_unit->setItemText(1, "px " + Tr("units"));
}

int TDialogSetPaperSize::RunModal() {
    if (DialogSetPaperSizeHost.RunModal) return DialogSetPaperSizeHost.RunModal(*this);
    return exec();
}

void TDialogSetPaperSize::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    resize(std::max(SWidth, minimumWidth()), std::max(SHeight, minimumHeight()));
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    {
        const QSignalBlocker b(ComboBox_unit);
        ComboBox_unit->setCurrentIndex(FRules.RawUnit ? 1 : 0);
    }
    // Runs even though the unit is the same, because it shows the controls that belong to the
    // unit, hides the others and puts the margins back.
    ComboBox_unitChange();
    FAfterShowDone = false;
    // Queued, so the window can appear before the possibly slow thumbnail rendering begins.
    QMetaObject::invokeMethod(this, [this] { AfterShow(); }, Qt::QueuedConnection);
}

void TDialogSetPaperSize::AfterShow() {
    if (FHasContent && !FNewPaperMode && FThumbnailDim.Width > 0) {
        SetShowActivity(true);
        // Lets the "Generating preview..." label paint before rendering blocks the thread. User
        // input is held back, so no click or key can change the dialog in the meantime.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QElapsedTimer t;
        t.start();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            if (DialogSetPaperSizeHost.RenderThumbnail)
                FThumbnail = DialogSetPaperSizeHost.RenderThumbnail(FThumbnailDim.Width, FThumbnailDim.Height);
        } catch (const std::exception& ex) {
            // A failed render leaves an empty image; the preview then shows only the shaded old
            // area and the dialog stays usable.
            FThumbnail = QImage();
            if (DialogSetPaperSizeHost.ConsoleLine)
                DialogSetPaperSizeHost.ConsoleLine(std::string("GetArtworkThumbnail: ") + ex.what());
            if (DialogSetPaperSizeHost.Notify)
                DialogSetPaperSizeHost.Notify(_("Warning"),
                                              std::string(_("Unable to render artwork thumbnail. ")) + ex.what());
        }
        // Placed after the catch block so that a reported failure also gives the normal cursor
        // back.
        QApplication::restoreOverrideCursor();
        FThumbnailMs = double(t.nsecsElapsed()) / 1e6;
        Refresh();
    }
    SetShowActivity(false);
    FAfterShowDone = true;
}

void TDialogSetPaperSize::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Refresh();
}

// ---- the editing flow ---------------------------------------------------------------------------

bool TDialogSetPaperSize::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            FEditSource = 3;
        else if (!static_cast<QKeyEvent*>(e)->text().isEmpty() || k == Qt::Key_Backspace || k == Qt::Key_Delete)
            FEditSource = 1;
    }
    return QDialog::eventFilter(o, e);
}

// Returns the unit count in a list, or a negative value if the text is not a number. An
// out-of-range entry is overwritten with the corrected one, so reading it again raises no second
// warning. FSelfUpdating keeps it silent while the code itself fills the controls.
int TDialogSetPaperSize::ReadList(QComboBox* List) {
    const TPaperSizeRules::TRead r = FRules.ReadUnits(List->currentText().toStdString());
    if (r.Corrected) {
        // A correction explains itself only to a user who typed or chose the value.
        if (!FSelfUpdating && isVisible() && !r.Warning.empty()) {
            TMessageRequest m;
            m.Kind = TMsgKind::mkWarning;
            m.Caption = "Lumiwash";
            m.Text = r.Warning;
            m.Buttons = {StandardButton(mrOk)};
            Prompter().MessageBox(m);
        }
        ShowUnits(List, r.Value);
    }
    return r.Value;
}

void TDialogSetPaperSize::ShowUnits(QComboBox* List, int n) {
    // Blocks editTextChanged, so that a value written by the code is not taken for typing.
    const QSignalBlocker b(List);
    List->setEditText(QString::number(n));
}

void TDialogSetPaperSize::ShowMargins() {
    const std::pair<QSpinBox*, int> m[] = {{Edit_Delta_Left, FRules.Left},
                                           {Edit_Delta_Right, FRules.Right},
                                           {Edit_Delta_Top, FRules.Top},
                                           {Edit_Delta_Bottom, FRules.Bottom}};
    for (auto [e, v] : m) {
        const QSignalBlocker b(e);
        // The range is set first, because setValue clamps to it and the limits change with the
        // unit.
        e->setRange(-FRules.MaxSide(), FRules.MaxSide());
        e->setValue(v);
    }
}

void TDialogSetPaperSize::ShowPixels() {
    const QSignalBlocker bw(FrBarSpinEdit_Width), bh(FrBarSpinEdit_Height);
    FrBarSpinEdit_Width->setValue(FRules.PxWidth);
    FrBarSpinEdit_Height->setValue(FRules.PxHeight);
}

void TDialogSetPaperSize::SetWidthTileCount(int n) {
    FRules.SetWidthTileCount(n);
    ShowUnits(ComboBox_Width, FRules.WidthTiles);
    Refresh();
}

void TDialogSetPaperSize::SetHeightTileCount(int n) {
    FRules.SetHeightTileCount(n);
    ShowUnits(ComboBox_Height, FRules.HeightTiles);
    Refresh();
}

// The result of SetLeft is not needed: if the margin was refused, ShowMargins puts the previous
// value back into the box. The other three margin setters rely on this too.
void TDialogSetPaperSize::SetLeftDelta(int v) {
    FRules.SetLeft(v);
    ShowMargins();
    ShowUnits(ComboBox_Width, FRules.WidthTiles);
    ShowPixels();
    Refresh();
}

void TDialogSetPaperSize::SetRightDelta(int v) {
    FRules.SetRight(v);
    ShowMargins();
    ShowUnits(ComboBox_Width, FRules.WidthTiles);
    ShowPixels();
    Refresh();
}

void TDialogSetPaperSize::SetTopDelta(int v) {
    FRules.SetTop(v);
    ShowMargins();
    ShowUnits(ComboBox_Height, FRules.HeightTiles);
    ShowPixels();
    Refresh();
}

void TDialogSetPaperSize::SetBottomDelta(int v) {
    FRules.SetBottom(v);
    ShowMargins();
    ShowUnits(ComboBox_Height, FRules.HeightTiles);
    ShowPixels();
    Refresh();
}

void TDialogSetPaperSize::ListChosen(QComboBox* List) {
    FEditSource = 0;
    // A pick replaces whatever was being typed, so the delayed edit must not fire afterwards.
    Timer_EditRelay->stop();
    const int n = ReadList(List);
    if (n < 0) {
        // Refresh finds the unreadable text as well and disables OK.
        Refresh();
        return;
    }
    if (List == ComboBox_Width) {
        SetWidthTileCount(n);
        FRules.SplitWidth(FRules.WidthTiles);
    } else {
        SetHeightTileCount(n);
        FRules.SplitHeight(FRules.HeightTiles);
    }
    ShowMargins();
    ShowPixels();
    Refresh();
}

void TDialogSetPaperSize::StepUnits(bool Width, int Step) {
    if (FRules.RawUnit) return;
    if (Width) {
        // Steps from the last applied count, not from the text in the box, so typed text not yet
        // applied is overwritten. The count is clamped, and a step past a limit has no effect.
        SetWidthTileCount(FRules.WidthTiles + Step);
        FRules.SplitWidth(FRules.WidthTiles);
    } else {
        SetHeightTileCount(FRules.HeightTiles + Step);
        FRules.SplitHeight(FRules.HeightTiles);
    }
    ShowMargins();
    ShowPixels();
    Refresh();
}

void TDialogSetPaperSize::PixelEditChange() {
    if (FFTriggeredFromDeltaEdit || FSelfUpdating) return;
    if (FImmediateUpdate) {
        ApplyPixelEdits();
        return;
    }
    Timer_EditRelay->start();
}

void TDialogSetPaperSize::ApplyPixelEdits() {
    FRules.SplitWidth(FrBarSpinEdit_Width->value());
    FRules.SplitHeight(FrBarSpinEdit_Height->value());
    // The margins and the clamped pixel sizes go back into the boxes, so that they show what
    // FRules accepted.
    ShowMargins();
    ShowPixels();
    Refresh();
}

// Applies typed sizes once typing has paused. accept also calls it directly, hence the explicit
// stop. Both dimensions are read, whichever was edited, and one that is not a number does not keep
// the other from being applied.
void TDialogSetPaperSize::Timer_EditRelayTimer() {
    Timer_EditRelay->stop();
    FEditSource = 0;
    if (!FFTriggeredFromDeltaEdit) {
        if (FRules.RawUnit) {
            FRules.SplitWidth(FrBarSpinEdit_Width->value());
            FRules.SplitHeight(FrBarSpinEdit_Height->value());
            ShowPixels();
        } else {
            // Text that is no number is left as typed (OK stays disabled until it is one).
            const int w = ReadList(ComboBox_Width);
            const int h = ReadList(ComboBox_Height);
            if (w >= 0) {
                SetWidthTileCount(w);
                FRules.SplitWidth(FRules.WidthTiles);
            }
            if (h >= 0) {
                SetHeightTileCount(h);
                FRules.SplitHeight(FRules.HeightTiles);
            }
        }
        ShowMargins();
    }
    Refresh();
    FFTriggeredFromDeltaEdit = false;
}

void TDialogSetPaperSize::DeltaEditChange(QSpinBox* Edit) {
    if (FSelfUpdating) return;
    FDeltaEditSender = Edit;
    if (FEditSource == 1) {
        TimerDeltaEditReady->start();
        // The next key press sets the source to 1 again and so restarts the timer, while a change
        // without typing falls through to the checks below.
        FEditSource = 0;
        return;
    }
    if (TimerDeltaEditReady->isActive()) return; // typing goes on: the timer applies it
    ApplyDeltaEdit(Edit);
}

void TDialogSetPaperSize::TimerDeltaEditReadyTimer() {
    TimerDeltaEditReady->stop();
    if (FDeltaEditSender) ApplyDeltaEdit(FDeltaEditSender);
}

void TDialogSetPaperSize::ApplyDeltaEdit(QSpinBox* Edit) {
    // While this is set, PixelEditChange ignores changes to the pixel boxes, so a margin edit is
    // not split evenly over both sides again.
    FFTriggeredFromDeltaEdit = true;
    const int v = Edit->value();
    if (Edit == Edit_Delta_Left)
        SetLeftDelta(v);
    else if (Edit == Edit_Delta_Right)
        SetRightDelta(v);
    else if (Edit == Edit_Delta_Top)
        SetTopDelta(v);
    else if (Edit == Edit_Delta_Bottom)
        SetBottomDelta(v);
    FFTriggeredFromDeltaEdit = false;
}

void TDialogSetPaperSize::ComboBox_unitChange() {
    const bool raw = ComboBox_unit->currentIndex() == 1;
    // Held for the whole switch, since the controls pass through intermediate values that must
    // neither start timers nor raise warnings.
    FSelfUpdating = true;
    const TPaperSizeRules::TSaved saved = FRules.ChangeUnit(raw);
    // The old size is shown first and then read back through the usual path, which brings an old
    // paper outside the limits into range before the margins are applied.
    ShowUnits(ComboBox_Width, FRules.OldWidthInTiles);
    ShowUnits(ComboBox_Height, FRules.OldHeightInTiles);
    ShowPixels();
    if (raw) {
        FRules.SplitWidth(FrBarSpinEdit_Width->value());
        FRules.SplitHeight(FrBarSpinEdit_Height->value());
    } else {
        const int w = ReadList(ComboBox_Width), h = ReadList(ComboBox_Height);
        if (w >= 0) {
            FRules.SetWidthTileCount(w);
            FRules.SplitWidth(FRules.WidthTiles);
        }
        if (h >= 0) {
            FRules.SetHeightTileCount(h);
            FRules.SplitHeight(FRules.HeightTiles);
        }
    }
    ShowMargins();
    for (QComboBox* c : {ComboBox_Width, ComboBox_Height})
        c->setVisible(!raw);
    for (QWidget* w : {static_cast<QWidget*>(FrSpinButtons_Width), static_cast<QWidget*>(FrSpinButtons_Height)})
        w->setVisible(!raw);
    for (QSpinBox* s : {FrBarSpinEdit_Width, FrBarSpinEdit_Height})
        s->setVisible(raw);
    Refresh();
    FFTriggeredFromDeltaEdit = true;
    // ChangeUnit cleared the margins and returned them in the new unit. They go back one at a
    // time, each subject to the limit check.
    SetLeftDelta(saved.Left);
    SetRightDelta(saved.Right);
    SetTopDelta(saved.Top);
    SetBottomDelta(saved.Bottom);
    FFTriggeredFromDeltaEdit = false;
    FSelfUpdating = false;
}

void TDialogSetPaperSize::accept() {
    // Enter confirms what was typed: edits still waiting for their timers apply first.
    if (TimerDeltaEditReady->isActive()) TimerDeltaEditReadyTimer();
    // Runs after the margin timer, so a pending margin is already written into the size boxes that
    // this call reads.
    if (Timer_EditRelay->isActive()) Timer_EditRelayTimer();
    // Applying the edits may have disabled OK, for text that is not a number; the dialog then
    // stays open.
    if (!OKBtn->isEnabled()) return;
    QDialog::accept();
}

// ---- orientation --------------------------------------------------------------------------------

void TDialogSetPaperSize::Button_LandscapeClick() {
    Button_Landscape->setChecked(true);
    FFTriggeredFromDeltaEdit = false;
    FImmediateUpdate = true;
    if (WidthNew() < HeightNew()) SwapWidthHeight();
    FImmediateUpdate = false;
    // Sets the checked button from the size again. A square paper is not swapped and counts as
    // portrait, so clicking Landscape on it returns the mark to Portrait.
    Refresh();
}

void TDialogSetPaperSize::Button_PortraitClick() {
    Button_Portrait->setChecked(true);
    FFTriggeredFromDeltaEdit = false;
    FImmediateUpdate = true;
    if (HeightNew() < WidthNew()) SwapWidthHeight();
    FImmediateUpdate = false;
    Refresh();
}

// Exchanges the two sides and splits each change evenly over its margins. An unchanged 12 x 8
// paper becomes 8 x 12 with Top and Bottom 2, and Left and Right -2.
void TDialogSetPaperSize::SwapWidthHeight() {
    // Holds back Refresh while only one side has been exchanged, so no half-swapped size reaches
    // the labels or the orientation buttons. It must be cleared before the final Refresh, which
    // would otherwise return at once.
    FDontRefreshPreviewYet = true;
    if (FRules.RawUnit) {
        const int w = FRules.PxWidth, h = FRules.PxHeight;
        // Both edits first, then one split: neither side passes through a size out of range.
        {
            const QSignalBlocker bw(FrBarSpinEdit_Width), bh(FrBarSpinEdit_Height);
            FrBarSpinEdit_Height->setValue(w);
            FrBarSpinEdit_Width->setValue(h);
        }
        ApplyPixelEdits();
    } else {
        const int w = FRules.WidthTiles, h = FRules.HeightTiles;
        SetHeightTileCount(w);
        FRules.SplitHeight(ReadList(ComboBox_Height));
        SetWidthTileCount(h);
        FRules.SplitWidth(ReadList(ComboBox_Width));
        ShowMargins();
    }
    FDontRefreshPreviewYet = false;
    Refresh();
}

// ---- refresh ------------------------------------------------------------------------------------

void TDialogSetPaperSize::Refresh() {
    // The null test covers a call that comes before BuildControls has created the labels.
    if (FDontRefreshPreviewYet || !Label_Pixels) return;
    UpdateOutputLabels();
    UpdateOrientationButtons();
    UpdatePreview();
}

void TDialogSetPaperSize::UpdateOutputLabels() {
    const TPaperOutputTexts t = PaperOutputTexts(WidthNew(), HeightNew(), FMaxOutputSize, QLocale());
    Label_Pixels->setText(QString::fromStdString(t.Pixels));
    Label_MaxExport->setText(QString::fromStdString(t.MaxExport));
    Label_MaxPrintSize->setText(QString::fromStdString(t.MaxPrintSize));
    Label_eq_size->setText(Tr("Equivalent Size") + ":");
    Label_maxEx->setText(Tr("Max Export") + ":");
}

void TDialogSetPaperSize::UpdateOrientationButtons() {
    (HeightNew() < WidthNew() ? Button_Landscape : Button_Portrait)->setChecked(true);
}

// Reads the controls instead of FRules, so text that is not yet a number is noticed here. It
// disables OK and leaves the last valid shape on display.
void TDialogSetPaperSize::UpdatePreview() {
    int w = 0, h = 0;
    if (FRules.RawUnit) {
        w = FrBarSpinEdit_Width->value();
        h = FrBarSpinEdit_Height->value();
    } else {
        w = ReadList(ComboBox_Width);
        h = ReadList(ComboBox_Height);
    }
    const bool ok = w != -1 && h != -1;
    OKBtn->setEnabled(ok);
    if (!ok) return;
    PaintBox32->SetShape(w, h, !FRules.RawUnit, 0xFFDFDFDFu);
    PaintBox32->setAccessibleDescription(QString("%1 x %2 %3").arg(w).arg(h).arg(ComboBox_unit->currentText()));
}

} // namespace lw
