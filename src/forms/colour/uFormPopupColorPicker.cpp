/*
 * Lets the user pick a colour in a small pop-up, reporting each change while it is open and the
 * outcome when it closes. Changes in the ring go to the new swatch and on to OnColorPicking, while
 * the old swatch keeps the colour to go back to. FSetting mutes the ring while code writes to it,
 * and FClosed holds the opener's callback until one closing path takes it. A caller sets the
 * sender ID and the colour before DropDown, which shows the window with whatever it holds then.
 */
#include "uFormPopupColorPicker.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "uColorPreview.h"
#include "uHSLRingPicker.h"
#include "uQtTranslate.h"

namespace lw {

TFormPopUpColorPicker::TFormPopUpColorPicker(QWidget* Parent) : QWidget(Parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName("FormPopUpColorPicker");
    setWindowTitle(Tr("Color Picker"));
    setAccessibleName(Tr("Color Picker"));
    setFixedSize(258, 170);
    // A one-pixel border in the button-shadow colour.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("#FormPopUpColorPicker { border: 1px solid palette(dark); }");
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(4);
    FRing = new THSLRingPicker(this);
    FRing->setObjectName("HSLRingPicker");
    FRing->SetRingPickerHintFormat(Tr("Hue: %h"));
    FRing->SetSLPickerHintFormat(Tr("S: %hslS L: %l\rHex: %hex"));
    FRing->OnChange = [this](QObject*) { HSLRingPickerChange(); };
    // The ring gets the width left over: 258 less 4 of margins, 4 of spacing and 89 for the right
    // column is 161 pixels.
    l->addWidget(FRing, 1);
    auto* right = new QWidget(this);
    right->setObjectName("Panel_Right");
    right->setFixedWidth(89);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 4, 0, 4);
    FNew = new TmbColorPreview(right);
    FNew->setObjectName("NewColor");
    FNew->setToolTip(Tr("Newly selected color"));
    FNew->setAccessibleName(Tr("Newly selected color"));
    FOld = new TmbColorPreview(right);
    FOld->setObjectName("OldColor");
    FOld->setToolTip(Tr("Revert to previous color"));
    FOld->setAccessibleName(Tr("Revert to previous color"));
    FOld->setCursor(Qt::PointingHandCursor);
    FOld->installEventFilter(this);
    FOK = new QPushButton(Tr("OK"), right);
    FOK->setObjectName("Button_OK");
    connect(FOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    rl->addWidget(FNew, 1);
    rl->addWidget(FOld, 1);
    rl->addWidget(FOK);
    l->addWidget(right);
}

TFormPopUpColorPicker* TFormPopUpColorPicker::Shared(bool Create) {
    static QPointer<TFormPopUpColorPicker> shared;
    // The QPointer turns null if the window is destroyed, so a later call with Create makes a new
    // one instead of returning a dangling pointer.
    if (!shared && Create) shared = new TFormPopUpColorPicker;
    return shared;
}

TColor TFormPopUpColorPicker::PreviousColor() const {
    return FOld->Color();
}

TColor TFormPopUpColorPicker::SelectedColor() const {
    return FNew->Color();
}

void TFormPopUpColorPicker::SetSelectedColor(TColor C) {
    // The ring's own reports of this write are no pick.
    FSetting = true;
    FRing->SetSelectedColor(C);
    FSetting = false;
    // The swatches take C itself, not the ring's reading of it, so an untouched colour comes back
    // exactly as it was set.
    FNew->SetColor(C);
    FOld->SetColor(C);
}

void TFormPopUpColorPicker::HSLRingPickerChange() {
    if (FSetting) return;
    FNew->SetColor(FRing->SelectedColor());
    if (OnColorPicking) OnColorPicking(FRing->SelectedColor(), FSenderID);
}

// With the ring muted, going back gives a single report carrying the old swatch's exact colour.
// The window stays open.
void TFormPopUpColorPicker::OldColorMouseDown() {
    const TColor old = FOld->Color();
    FSetting = true;
    FRing->SetSelectedColor(old);
    FSetting = false;
    FNew->SetColor(old);
    if (OnColorPicking) OnColorPicking(old, FSenderID);
}

void TFormPopUpColorPicker::ButtonOKClick() {
    const TColor c = FNew->Color();
    FOld->SetColor(c);
    // The Closed callback runs in here, so it hears of the acceptance before OnColorChangeDone
    // delivers the colour.
    CloseUp(true);
    if (OnColorChangeDone) OnColorChangeDone(c, FSenderID);
}

void TFormPopUpColorPicker::Cancel() {
    CloseUp(false);
}

void TFormPopUpColorPicker::CloseUp(bool Accepted) {
    // FClosed is emptied before hide(), because hide() runs hideEvent at once and that would
    // report an accepted close as not accepted.
    auto closed = std::move(FClosed);
    FClosed = nullptr;
    hide();
    if (closed) closed(Accepted);
}

void TFormPopUpColorPicker::SetPopupPos(int X, int Y, int ID) {
    FSenderID = ID;
    QScreen* screen = QGuiApplication::screenAt(QPoint(X, Y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect a = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
    // On a work area from 0 to 1920, an X of 1800 becomes 1920 - 258 = 1662. The outer max lets
    // the left edge win if the area is narrower than the window.
    X = std::max(a.left(), std::min(X, a.left() + a.width() - width()));
    Y = std::max(a.top(), std::min(Y, a.top() + a.height() - height()));
    move(X, Y);
}

void TFormPopUpColorPicker::DropDown(QWidget* Control, std::function<void(bool)> Closed) {
    // An opener still waiting is told "not accepted" before its callback is replaced.
    if (isVisible()) CloseUp(false);
    FClosed = std::move(Closed);
    const QPoint p = Control->mapToGlobal(QPoint(0, Control->height()));
    SetPopupPos(p.x(), p.y(), FSenderID);
    show();
    raise();
    activateWindow();
    FRing->setFocus(Qt::PopupFocusReason);
}

void TFormPopUpColorPicker::showEvent(QShowEvent* E) {
    // 96 dpi gives 1.0 and 144 dpi gives 1.5.
    FDPIScale = float(logicalDpiX() / 96.0);
    FNew->SetDPIScale(FDPIScale);
    FOld->SetDPIScale(FDPIScale);
    QWidget::showEvent(E);
}

void TFormPopUpColorPicker::hideEvent(QHideEvent* E) {
    QWidget::hideEvent(E);
    // Closed by a click elsewhere: not accepted.
    if (FClosed) {
        // Moved to a local first, so the callback may call DropDown again without its new FClosed
        // being wiped.
        auto closed = std::move(FClosed);
        FClosed = nullptr;
        closed(false);
    }
}

void TFormPopUpColorPicker::keyPressEvent(QKeyEvent* E) {
    if (E->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    QWidget::keyPressEvent(E);
}

bool TFormPopUpColorPicker::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == FOld && E->type() == QEvent::MouseButtonPress) {
        OldColorMouseDown();
        return true;
    }
    return QWidget::eventFilter(Watched, E);
}

} // namespace lw
