/*
 * Puts a numeric bar editor between two clickable pictures, the left one stepping the value down
 * and the right one stepping it up. The value, range and slot count live in the bar editor, and
 * most accessors here simply forward to it. Its change callback leads to DoChange, which rebuilds
 * the hint, announces the value and then calls the owner's handler. The frame itself keeps the
 * hint texts and the choice between spin edit and plain slider, which also sets how many decimals
 * the hint shows.
 */
#include "uFrameImageSlider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "uFrBarSpinEdit.h"
#include "uShownNumber.h"
#include "uTranslate.h"

namespace lw {

namespace {
// The text makes a round trip through a UTF-8 std::string because the translation function works
// on that type.
QString Tr(const QString& S) {
    return QString::fromStdString(_(S.toStdString()));
}
} // namespace

TImage32::TImage32(QWidget* Parent) : QWidget(Parent) {}

void TImage32::SetBitmap(const QImage& B) {
    FBitmap = B;
    update();
}

void TImage32::SetMasterAlpha(int A) {
    // Clamping keeps the painter's opacity within 0 to 1: 300 becomes 255, and -5 becomes 0.
    FMasterAlpha = std::clamp(A, 0, 255);
    update();
}

void TImage32::paintEvent(QPaintEvent*) {
    if (FBitmap.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(FMasterAlpha / 255.0);
    const QSizeF src = FBitmap.deviceIndependentSize();
    // The picture is fitted whole and centred, never cropped or distorted: a 64x32 bitmap in a
    // 48x35 view becomes 48x24, with its top at (35 - 24) / 2 = 5.5.
    const QSizeF fit = src.scaled(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - fit.width()) / 2, (height() - fit.height()) / 2, fit.width(),
                        fit.height());
    p.drawImage(target, FBitmap);
}

void TImage32::mouseReleaseEvent(QMouseEvent* E) {
    // The release must land inside the view, so dragging off the picture before letting go cancels
    // the click.
    if (E->button() == Qt::LeftButton && rect().contains(E->position().toPoint())) emit Clicked();
}

TFrameImageSlider::TFrameImageSlider(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FrameImageSlider");
    resize(212, 35);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    FImage321 = new TImage32(this);
    FImage321->setObjectName("Image321");
    FImage321->setFixedWidth(48);
    row->addWidget(FImage321);
    FBarSpinEdit = new TFrBarSpinEdit(this);
    FBarSpinEdit->setObjectName("BarSpinEdit");
    FBarSpinEdit->SetValueType(TValueType::scvtFloat);
    FBarSpinEdit->SetMinValue(0);
    FBarSpinEdit->SetMaxValue(1);
    FBarSpinEdit->SetSliderMode(true);
    // Only the editor stretches. At the initial width of 212 it gets 212 - 2 * 48 = 116 pixels.
    row->addWidget(FBarSpinEdit, 1);
    FImage322 = new TImage32(this);
    FImage322->setObjectName("Image322");
    FImage322->setFixedWidth(48);
    row->addWidget(FImage322);
    // Connected after the type and range are set, so nothing those calls report can reach DoChange
    // during setup.
    FBarSpinEdit->SetOnChange([this](QObject*) { DoChange(); });
    connect(FImage321, &TImage32::Clicked, this, &TFrameImageSlider::Decrement);
    connect(FImage322, &TImage32::Clicked, this, &TFrameImageSlider::Increment);
    SetUpValueFrame(this);
}

double TFrameImageSlider::StepSize() const {
    return FBarSpinEdit->StepSize();
}

void TFrameImageSlider::SetValueByUser(double V) {
    FBarSpinEdit->SetValueByUser(V);
}

QString TFrameImageSlider::ValueText() const {
    return FBarSpinEdit->ValueText();
}

bool TFrameImageSlider::BeginTyping(QKeyEvent* E) {
    // In slider mode the key is refused without reaching the editor.
    return FUseSpinEdit && FBarSpinEdit->BeginTyping(E);
}

float TFrameImageSlider::Value() const {
    return FBarSpinEdit->Value();
}

void TFrameImageSlider::SetValue(float V) {
    FBarSpinEdit->SetValue(V);
}

void TFrameImageSlider::Increment() {
    IncrementStep(FBarSpinEdit->SpinEdit()->Increment());
}

void TFrameImageSlider::Decrement() {
    DecrementStep(FBarSpinEdit->SpinEdit()->Increment());
}

// Works on the inner spin edit even in slider mode. The sum is passed on without being checked
// against the range here.
void TFrameImageSlider::IncrementStep(double CustomIncrement) {
    TSpinEdit* e = FBarSpinEdit->SpinEdit();
    e->SetValue(e->Value() + CustomIncrement);
}

void TFrameImageSlider::DecrementStep(double CustomIncrement) {
    TSpinEdit* e = FBarSpinEdit->SpinEdit();
    e->SetValue(e->Value() - CustomIncrement);
}

void TFrameImageSlider::DoChange() {
    // The hint is rebuilt first, so the announcement and the owner's handler both find it matching
    // the new value.
    UpdateHint();
    AnnounceValue(this);
    if (FOnChange) FOnChange(this);
}

// A custom hint replaces everything, including the value and the long hint. Otherwise the hint is
// name, value and, on a second line, the long hint. With FPlusMinus, a hint "Size" at 0.5 starts
// "Size: +", while zero and negative values get no plus.
void TFrameImageSlider::UpdateHint() {
    if (!FCustomHint.isEmpty()) {
        FBarSpinEdit->SetHint(FCustomHint);
        FDerivedHint.clear();
        return;
    }
    const int decimals = FUseSpinEdit ? 2 : 1;
    const double v = Value();
    FDerivedHint = FHint + (FPlusMinus && v > 0 ? QStringLiteral(": +") : QStringLiteral(": ")) +
                   ShownNumber(v, decimals);
    FBarSpinEdit->SetHint(FHintLong.isEmpty() ? FDerivedHint : FDerivedHint + "\r\n" + FHintLong);
}

QString TFrameImageSlider::EditorHint() const {
    return FBarSpinEdit->Hint();
}

void TFrameImageSlider::SetHint(const QString& H) {
    FHint = H;
    // A picture's own hint wins over the "- " or "+ " form of the general one, so a non-empty one
    // set earlier survives this call.
    FImage321->setToolTip(!FHintBitmap0.isEmpty() ? Tr(FHintBitmap0) : "- " + Tr(H));
    FImage322->setToolTip(!FHintBitmap1.isEmpty() ? Tr(FHintBitmap1) : "+ " + Tr(H));
    UpdateHint();
}

void TFrameImageSlider::SetHintLong(const QString& H) {
    FHintLong = H;
    UpdateHint();
}

void TFrameImageSlider::SetCustomHint(const QString& H) {
    FCustomHint = H;
    UpdateHint();
}

void TFrameImageSlider::SetHintBitmap0(const QString& H) {
    FHintBitmap0 = H;
    FImage321->setToolTip(Tr(H));
}

void TFrameImageSlider::SetHintBitmap1(const QString& H) {
    FHintBitmap1 = H;
    FImage322->setToolTip(Tr(H));
}

QImage TFrameImageSlider::Bitmap0() const {
    return FImage321->Bitmap();
}

void TFrameImageSlider::SetBitmap0(const QImage& B) {
    FImage321->SetBitmap(B);
}

QImage TFrameImageSlider::Bitmap1() const {
    return FImage322->Bitmap();
}

void TFrameImageSlider::SetBitmap1(const QImage& B) {
    FImage322->SetBitmap(B);
}

uint16_t TFrameImageSlider::Slots() const {
    return FBarSpinEdit->SlotCount();
}

void TFrameImageSlider::SetSlots(uint16_t N) {
    FBarSpinEdit->SetSlotCount(N);
    // Slots force slider mode. Going back to 0 slots does not bring the spin edit back;
    // SetUseSpinEdit(true) has to be called again.
    if (N > 0) SetUseSpinEdit(false);
}

void TFrameImageSlider::SetUseSpinEdit(bool On) {
    // A request for the spin edit is turned down while there are slots, so FUseSpinEdit and the
    // editor's slider mode stay opposites.
    FUseSpinEdit = On && Slots() == 0;
    FBarSpinEdit->SetSliderMode(!FUseSpinEdit);
}

float TFrameImageSlider::MaxValue() const {
    return FBarSpinEdit->MaxValue();
}

float TFrameImageSlider::MinValue() const {
    return FBarSpinEdit->MinValue();
}

void TFrameImageSlider::SetMaxValue(float V) {
    FBarSpinEdit->SetMaxValue(V);
}

void TFrameImageSlider::SetMinValue(float V) {
    FBarSpinEdit->SetMinValue(V);
}

void TFrameImageSlider::changeEvent(QEvent* E) {
    QWidget::changeEvent(E);
    if (E->type() == QEvent::EnabledChange) {
        // The pictures are custom painted, so the disabled look has to be applied by hand: 128 /
        // 255 draws them at about half opacity.
        const int alpha = isEnabled() ? 255 : 128;
        FImage321->SetMasterAlpha(alpha);
        FImage322->SetMasterAlpha(alpha);
    }
}

} // namespace lw
