/*
 * Builds a frameless dialog that paints its own fill, frame and caption and handles its own moving
 * and sizing. The border panel fills the form and holds the caption bar above the client panel,
 * while the size grip floats over them outside any layout. Presses on the caption arrive through
 * the event filter, and activation and maximising through changeEvent. Layout repairs after the
 * first show or a maximise are posted as events of their own, so they run once the current event
 * is done.
 */
#include "uSCFormBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QWindow>

#include "uControlUtils.h"
#include "uRetranslate.h"
#include "uTranslate.h"
#include "uWidgetGlyphs.h"

namespace lw {

namespace {
constexpr int CaptionBarHeight = 33;
constexpr int CloseButtonWidth = 45;
constexpr int SizeBoxSize = 25;
} // namespace

// ---- the border panel: paints the window's fill and frame ------------------------------------------

class TBorderPanel : public QWidget {
public:
    explicit TBorderPanel(TSCFormBase* Form) : QWidget(Form), FForm(Form) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Button)); // the form's face colour
        QColor fill = pal.color(QPalette::Base);
        // The palette's base colour is blended over the opaque face colour. At alpha 70, which
        // TSCForm sets, it gives about 27 percent (70/255) of the result.
        fill.setAlpha(FForm->FFillAlpha);
        p.fillRect(rect(), fill);
        if (FForm->FFrameWidth > 0) {
            QPen pen(pal.color(QPalette::Mid));
            pen.setWidth(FForm->FFrameWidth);
            p.setPen(pen);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent* E) override {
        // The border panel is sizeable: a press on its edge resizes the window.
        const QPoint pt = E->position().toPoint();
        // Edges add up, so a press near a corner sizes both ways. In a panel 244 wide, x from 0 to
        // 3 is the left edge and 240 to 243 the right.
        Qt::Edges edges;
        constexpr int grip = 4;
        if (pt.x() < grip) edges |= Qt::LeftEdge;
        if (pt.x() >= width() - grip) edges |= Qt::RightEdge;
        if (pt.y() < grip) edges |= Qt::TopEdge;
        if (pt.y() >= height() - grip) edges |= Qt::BottomEdge;
        // There is no window handle until the native window exists.
        if (edges && E->button() == Qt::LeftButton && FForm->windowHandle())
            FForm->windowHandle()->startSystemResize(edges);
        FForm->RefreshWindow();
    }

private:
    TSCFormBase* FForm;
};

// ---- caption label and close button -----------------------------------------------------------------

TCaptionLabel::TCaptionLabel(QWidget* Parent) : QWidget(Parent) {
    QFont f("Segoe UI");
    f.setPixelSize(12);
    setFont(f);
    // The colour is kept here, not read at each paint; scStyledFormChangeActive sets it anew when
    // the activation changes.
    FColor = palette().color(QPalette::ButtonText);
}

void TCaptionLabel::SetText(const QString& T) {
    FText = T;
    update();
}

void TCaptionLabel::SetFontColor(QColor C) {
    FColor = C;
    update();
}

QString TCaptionLabel::ShownText() const {
    // The 10 pixels are the 5 that paintEvent leaves free on each side: a label 120 wide has 110
    // for its text. A label narrower than 10 gives 0, not a negative width.
    return fontMetrics().elidedText(FText, Qt::ElideRight, std::max(0, width() - 10));
}

void TCaptionLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(FColor);
    p.drawText(rect().adjusted(5, 5, -5, -5), Qt::AlignVCenter | Qt::AlignLeft, ShownText());
}

TCaptionCloseButton::TCaptionCloseButton(QWidget* Parent) : QAbstractButton(Parent) {
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(CloseButtonWidth, CaptionBarHeight);
}

void TCaptionCloseButton::SetGlyphAlpha(int A) {
    FGlyphAlpha = std::clamp(A, 0, 255);
    update();
}

QColor TCaptionCloseButton::FillColor() const {
    // Pressed is tested before hot because a pressed button is normally under the mouse too, and
    // would otherwise keep the hover red.
    if (isDown()) return QColor(255, 0, 0, 180);
    if (FHot) return QColor(255, 0, 0, 220);
    return Qt::transparent;
}

QColor TCaptionCloseButton::GlyphColor() const {
    // White stands out on the red fill; only the resting glyph takes the alpha that dims it in an
    // inactive window.
    if (isDown() || FHot) return Qt::white;
    QColor c = palette().color(QPalette::ButtonText);
    c.setAlpha(FGlyphAlpha);
    return c;
}

void TCaptionCloseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), FillColor());
    const QImage glyph = DrawGlyph(TGlyphRole::grClose, QSize(10, 10), GlyphColor(), devicePixelRatioF());
    // In a button of 45 by 33 the glyph's corner is at (17, 11), by integer division.
    p.drawImage(QPoint((width() - 10) / 2, (height() - 10) / 2), glyph);
}

void TCaptionCloseButton::enterEvent(QEnterEvent* E) {
    FHot = true;
    update();
    QAbstractButton::enterEvent(E);
}

void TCaptionCloseButton::leaveEvent(QEvent* E) {
    FHot = false;
    update();
    QAbstractButton::leaveEvent(E);
}

// ---- the form ---------------------------------------------------------------------------------------

TSCFormBase::TSCFormBase(QWidget* Owner) : QDialog(Owner) {
    // A change of the interface language re-translates every such window.
    TTranslatedWindows::Add(this);
    // This replaces all the flags, so a derived form must add its own afterwards, as TSCForm does.
    // Qt::Window keeps the form a top-level window even when it has an owner.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The panels' hints show while the main window is the active one too.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);
    resize(244, 261);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    FBorderPanel = new TBorderPanel(this);
    FBorderPanel->setObjectName("BorderPanel");
    outer->addWidget(FBorderPanel);
    auto* inner = new QVBoxLayout(FBorderPanel);
    // One pixel stays free on each side so that the children do not cover the frame.
    inner->setContentsMargins(1, 1, 1, 1);
    inner->setSpacing(0);

    FCaptionBar = new QWidget(FBorderPanel);
    FCaptionBar->setObjectName("scGPPanel_CaptionBar");
    FCaptionBar->setFixedHeight(CaptionBarHeight);
    auto* bar = new QHBoxLayout(FCaptionBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    FLabelCaption = new TCaptionLabel(FCaptionBar);
    FLabelCaption->setObjectName("LabelCaption");
    // The label takes all the width the buttons leave, so a long caption is elided instead of
    // pushing them out.
    bar->addWidget(FLabelCaption, 1);
    FCloseButton = new TCaptionCloseButton(FCaptionBar);
    FCloseButton->setObjectName("CloseButton");
    FCloseButton->setAccessibleName(QString::fromUtf8(_("Close")));
    FCloseButton->setToolTip(FCloseButton->accessibleName());
    bar->addWidget(FCloseButton);
    inner->addWidget(FCaptionBar);
    // The label covers most of the bar and gets the presses there, so both need the filter for the
    // window to be dragged.
    FCaptionBar->installEventFilter(this);
    FLabelCaption->installEventFilter(this);

    FClientPanel = new QWidget(FBorderPanel);
    FClientPanel->setObjectName("ClientPanel");
    // FixUIBugByChangingWidth activates this layout without a check, so the client panel must
    // always have one.
    auto* client = new QVBoxLayout(FClientPanel);
    client->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(FClientPanel, 1);

    FSizeBox = new QSizeGrip(this);
    FSizeBox->setObjectName("scGPSizeBox");
    FSizeBox->setAccessibleName(QString::fromUtf8(_("Resize the window")));
    FSizeBox->setFixedSize(SizeBoxSize, SizeBoxSize);
    FSizeBox->hide();

    // Going through close() lets a closeEvent handler refuse.
    connect(FCloseButton, &QAbstractButton::clicked, this, [this] { close(); });

    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        // A first position only; FormShow may centre the window on its owner instead.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // Comes last because it translates the widgets made above and repaints the border panel.
    // Widgets that a derived constructor adds later are not reached by this pass.
    FormCreate();
}

void TSCFormBase::FormCreate() {
    TranslateComponent(this);
    FFixViaClientPanel = true;
    SetInactiveCaptionToggle(true);
    CheckFluentUISupport();
}

void TSCFormBase::TranslateComponent(QWidget* Root) {
    // Texts written in English or already in the current language: each slot keeps its source, so a
    // later change of language translates from it.
    RetranslateTree(Root, CurrentLanguage());
}

void TSCFormBase::CheckFluentUISupport() {
    // No window-system blur behind our windows: the opaque look.
    SetAcrylicBlur(false);
}

void TSCFormBase::SetAcrylicBlur(bool On) {
    FAcrylicBlur = On;
    // The frame is drawn only without blur; width 0 makes the border panel skip it.
    FFrameWidth = On ? 0 : 1;
    FBorderPanel->update();
}

void TSCFormBase::SetAcrylicBlurAlpha(int Alpha) {
    // At 0 only the face colour shows, at 255 only the base colour.
    FFillAlpha = std::clamp(Alpha, 0, 255);
    FBorderPanel->update();
}

QString TSCFormBase::Caption() const {
    return FLabelCaption->Text();
}

void TSCFormBase::SetCaption(const QString& C) {
    // The window has no system title bar, so the title is set for the window system and the label
    // shows it in the form.
    setWindowTitle(C);
    FLabelCaption->SetText(C);
}

void TSCFormBase::SetUseOriginalCaptionBar(bool On) {
    FUseOriginalCaptionBar = On;
    FLabelCaption->setVisible(!On);
    // Must be read before the flag changes, since that hides the window. Showing it again runs
    // FormShow once more, but its one-time steps are not repeated once their flags are spent.
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, !On);
    if (shown) show(); // changing the frame hides the window
}

void TSCFormBase::SetUseResizeBox(bool On) {
    FUseResizeBox = On;
    SetSizeBoxVisible(On);
    // The grip must lie above the border panel, which covers the whole form. isHidden is asked
    // because isVisible is false for any child of a form not yet shown.
    if (!FSizeBox->isHidden()) FSizeBox->raise();
}

// Leaves FUseResizeBox alone, so a form can hide the grip for a while and later go back to the
// stored wish.
void TSCFormBase::SetSizeBoxVisible(bool On) {
    FSizeBox->setVisible(On);
    PlaceSizeBox();
}

void TSCFormBase::PlaceSizeBox() {
    // In a form of 244 by 261 the grip goes to (219, 236).
    FSizeBox->move(width() - SizeBoxSize, height() - SizeBoxSize);
}

void TSCFormBase::scStyledFormChangeActive(bool Active) {
    FLabelCaption->SetFontColor(Active ? palette().color(QPalette::ButtonText) : QColor(0x80, 0x80, 0x80));
    FCloseButton->SetGlyphAlpha(Active ? 255 : 150);
}

void TSCFormBase::FixUI() {
    FixUIBugByChangingWidth();
}

void TSCFormBase::FixUIBugByChangingWidth() {
    // The resizing or relayout below may lead back here; a nested call returns at once.
    if (FAlreadyInFixUIBugByChangingWidth) return;
    FAlreadyInFixUIBugByChangingWidth = true;
    if (FFixViaClientPanel) {
        // Margins on and off again: the client panel and its children realign.
        FClientPanel->setContentsMargins(0, 0, 1, 1);
        // Activating applies the margins now. Otherwise the two changes would merge into one later
        // layout pass with nothing changed.
        FClientPanel->layout()->activate();
        FClientPanel->setContentsMargins(0, 0, 0, 0);
        FClientPanel->layout()->activate();
    } else {
        // Ends at the old width: 244, 245, 244.
        resize(width() + 1, height());
        resize(width() - 1, height());
    }
    FAlreadyInFixUIBugByChangingWidth = false;
}

void TSCFormBase::DWMClientMaximized() {
    // Posted, not called, so that the relayout runs after the state change and the derived class's
    // margin changes are complete.
    QCoreApplication::postEvent(this, new QEvent(RelayoutEvent()));
}

void TSCFormBase::DWMClientRestored() {
    QCoreApplication::postEvent(this, new QEvent(RelayoutEvent()));
}

void TSCFormBase::WMRefreshAfterShow() {
    FixUIBugByChangingWidth();
    FSizeBox->update();
}

void TSCFormBase::WMRefreshLayout() {
    if (isVisible()) FixUIBugByChangingWidth();
}

void TSCFormBase::PositionAtOwnerFormCenter(const QWidget* AOwner) {
    if (!AOwner) return;
    const QRect o = AOwner->frameGeometry();
    // An owner at left 100 and 800 wide puts a form 244 wide at 100 + 278 = 378.
    move(o.left() + (o.width() - width()) / 2, o.top() + (o.height() - height()) / 2);
}

int TSCFormBase::ScaleByPPI(int V) const {
    return ScaleByDPI(V, LayoutDPI);
}

void TSCFormBase::RefreshWindow() {
    FBorderPanel->update();
}

void TSCFormBase::FormShow() {
    if (FInitPositionFlag) {
        // Only a window owner counts; without one the window stays where it is.
        if (QWidget* owner = parentWidget()) PositionAtOwnerFormCenter(owner->window());
        // Cleared with or without an owner, so later shows keep the place the user gave the
        // window.
        FInitPositionFlag = false;
    }
    if (!FRefreshed) {
        // The refresh waits in the event queue until the show has been handled, and is posted for
        // the first show only.
        QCoreApplication::postEvent(this, new QEvent(AfterShowEvent()));
        FRefreshed = true;
    }
}

void TSCFormBase::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // A spontaneous show comes from the window system, such as after being minimised, and needs no
    // placing.
    if (!E->spontaneous()) FormShow();
}

bool TSCFormBase::event(QEvent* E) {
    if (E->type() == AfterShowEvent()) {
        WMRefreshAfterShow();
        return true;
    }
    if (E->type() == RelayoutEvent()) {
        WMRefreshLayout();
        return true;
    }
    return QDialog::event(E);
}

void TSCFormBase::changeEvent(QEvent* E) {
    QDialog::changeEvent(E);
    if (E->type() == QEvent::ActivationChange) {
        if (FInactiveCaptionToggle) scStyledFormChangeActive(isActiveWindow());
    } else if (E->type() == QEvent::WindowStateChange) {
        const auto* s = static_cast<QWindowStateChangeEvent*>(E);
        // Only crossing into or out of maximised counts. A maximised window that is also minimised
        // keeps the maximised flag, so neither method is called.
        const bool was = s->oldState() & Qt::WindowMaximized, now = windowState() & Qt::WindowMaximized;
        if (now && !was) DWMClientMaximized();
        if (was && !now) DWMClientRestored();
    }
}

void TSCFormBase::resizeEvent(QResizeEvent* E) {
    QDialog::resizeEvent(E);
    // The grip is in no layout, so it has to be moved by hand at each new size.
    PlaceSizeBox();
}

bool TSCFormBase::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched != FCaptionBar && Watched != FLabelCaption) return QDialog::eventFilter(Watched, E);
    switch (E->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(E);
        RefreshWindow();
        if (m->button() != Qt::LeftButton) break;
        // Let the window system move the window; where it cannot, move it ourselves.
        if (!(windowHandle() && windowHandle()->startSystemMove())) {
            FMoving = true;
            // Pressed at (500, 300) with the window at (400, 280), the offset is (100, 20); a move
            // to (510, 300) then puts the window at (410, 280).
            FMoveOffset = m->globalPosition().toPoint() - pos();
        }
        // Taking the press keeps it from the border panel, whose top edge test could start a
        // resize.
        return true;
    }
    case QEvent::MouseMove:
        // Set only when the window system did not take over the move; otherwise mouse moves pass
        // through.
        if (FMoving) {
            move(static_cast<QMouseEvent*>(E)->globalPosition().toPoint() - FMoveOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        FMoving = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(Watched, E);
}

} // namespace lw
