/*
 * Runs one colour picker window in two modes: a popup without a title bar at the mouse, and a tool
 * window with one at a remembered place. FShowTitleBar tells the modes apart and decides the
 * height, whether moves are remembered and whether OnToolWindowShown hears of a hide. A left press
 * on the picker or a bottom panel sets a held state; while it lasts, DabLoadingOnProgress loads
 * the colour under the cursor into the brush and leaving the window does not close the popup. The
 * tool window's place and the two menu checks go to storage and back.
 */
#include "uFormHUDColorPicker.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "uAlphaModeMan.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uConsole.h"
#include "uCursorImages.h"
#include "uCursorManager.h"
#include "uFormColorLoadingUI.h"
#include "uFormDockable.h"
#include "uFrColors.h"
#include "uHSLRingPicker.h"
#include "uQtTranslate.h"
#include "uSCursor.h"
#include "uSLColorPicker.h"
#include "uSLHColorPicker.h"
#include "uTrackBarPicker.h"
#include "uTranslate.h"
#include "uUIColorBlend.h"

namespace lw {

TFormHUDColorPicker* FormHUDColorPicker = nullptr;
// Its return value is not used: the picker it makes becomes known only because the constructor
// sets FormHUDColorPicker.
std::function<TFormHUDColorPicker*()> HUDColorPickerFactory;

// Makes the picker at the first call and returns the same one afterwards. Without a factory it is
// made with neither colour panel nor model. The result is null if a factory is set but constructs
// no picker.
TFormHUDColorPicker* CreateHUDColorPickerOnDemand() {
    if (!FormHUDColorPicker) {
        if (HUDColorPickerFactory)
            HUDColorPickerFactory();
        else
            new TFormHUDColorPicker(nullptr, nullptr);
    }
    return FormHUDColorPicker;
}

bool HUDColorPickerIsPoppedUp() {
    return FormHUDColorPicker && FormHUDColorPicker->IsPoppedUp();
}

namespace {

// A stored check: "TRUE" or "FALSE" in any case (also 1 or 0); anything else is no check at all.
std::optional<bool> StoredBool(const TPanelStorage& S, const char* Key) {
    const std::string v = S.ReadString(TFormHUDColorPicker::kSection, Key, "");
    std::string u;
    for (char c : v)
        u += char(std::toupper(static_cast<unsigned char>(c)));
    if (u == "TRUE" || u == "1") return true;
    if (u == "FALSE" || u == "0") return false;
    return std::nullopt;
}

// The whole text must be the number: "12px" stops after 2 of 4 characters and gives nothing. Empty
// text and numbers beyond int make stoi throw, which also gives nothing.
std::optional<int> StoredInt(const TPanelStorage& S, const char* Key) {
    const std::string v = S.ReadString(TFormHUDColorPicker::kSection, Key, "");
    try {
        size_t used = 0;
        const int i = std::stoi(v, &used);
        if (used == v.size()) return i;
    } catch (...) {
    }
    return std::nullopt;
}

// The work area of the screen that holds P (the primary screen's when none does).
QRect WorkAreaAt(QPoint P) {
    QScreen* s = QGuiApplication::screenAt(P);
    if (!s) s = QGuiApplication::primaryScreen();
    // With no screen at all a fixed 1024 x 768 area stands in, so callers need no empty case.
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The top-left corner that keeps a window of Size inside Area (its top-left wins when it is larger).
QPoint KeptInside(QPoint TopLeft, QSize Size, const QRect& Area) {
    // QRect::right() is the last pixel inside, hence the + 1. In an area from 0 to 1919, a window
    // 256 wide asked for at x 1800 lands at min(1800, 1920 - 256) = 1664. The outer max comes
    // last, so a window wider than the area starts at its left edge.
    const int x = std::max(Area.left(), std::min(TopLeft.x(), Area.right() + 1 - Size.width()));
    const int y = std::max(Area.top(), std::min(TopLeft.y(), Area.bottom() + 1 - Size.height()));
    return {x, y};
}

} // namespace

TFormHUDColorPicker::TFormHUDColorPicker(TFrColors* Panel, TSettingsModel* Model, QWidget* Owner)
    : TSCFormBase(Owner), FPanel(Panel) {
    // CreateHUDColorPickerOnDemand returns this pointer after construction, so every way of making
    // a picker has to pass here.
    FormHUDColorPicker = this;
    setObjectName("FormHUDColorPicker");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // A popup over the canvas leaves the keyboard with the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetCaption(Tr("Quick Color Picker"));
    CloseButton()->setAccessibleName(Tr("Close"));
    resize(256, 319);

    // The caption bar's options button, before the close button.
    ButtonCaption = new QToolButton(CaptionBar());
    ButtonCaption->setObjectName("ButtonCaption");
    ButtonCaption->setText(QStringLiteral("\u2630"));
    ButtonCaption->setToolTip(Tr("Options"));
    ButtonCaption->setAccessibleName(Tr("Options"));
    ButtonCaption->setAutoRaise(true);
    ButtonCaption->setPopupMode(QToolButton::InstantPopup);
    ButtonCaption->setFixedWidth(30);
    if (auto* bar = qobject_cast<QHBoxLayout*>(CaptionBar()->layout())) bar->insertWidget(1, ButtonCaption);
    PM_Options = new QMenu(ButtonCaption);
    PM_Options->setObjectName("PM_Options");
    ColorBlendControl1 = PM_Options->addAction(Tr("Controls"));
    ColorBlendControl1->setObjectName("ColorBlendControl1");
    ColorBlendControl1->setCheckable(true);
    // toggled also fires when code changes the check, which is why SetShowBlendControl blocks the
    // action's signals while it sets it.
    connect(ColorBlendControl1, &QAction::toggled, this, [this](bool on) { SetShowBlendControl(on); });
    DisplayRGBvalues1 = PM_Options->addAction(Tr("Display RGB values"));
    DisplayRGBvalues1->setObjectName("DisplayRGBvalues1");
    DisplayRGBvalues1->setCheckable(true);
    connect(DisplayRGBvalues1, &QAction::toggled, this, [this](bool on) { SetDisplayRGBvalues(on); });
    ButtonCaption->setMenu(PM_Options);

    QWidget* client = ClientPanel();
    auto* col = static_cast<QVBoxLayout*>(client->layout());
    col->setSpacing(0);
    SLHColorPicker = new TSLHColorPicker(client);
    SLHColorPicker->setObjectName("SLHColorPicker");
    SLHColorPicker->setAccessibleName(Tr("Quick Color Picker"));
    SLHColorPicker->SLPicker()->setCursor(CanvasCursor(crBrush));
    col->addWidget(SLHColorPicker, 1);
    Panel_ColorLoadingUI = new QWidget(client);
    Panel_ColorLoadingUI->setObjectName("Panel_ColorLoadingUI");
    Panel_ColorLoadingUI->setFixedHeight(kLoadingPanelHeight);
    auto* ll = new QVBoxLayout(Panel_ColorLoadingUI);
    ll->setContentsMargins(0, 0, 0, 0);
    FormColorLoadingUI = new TFormColorLoadingUI(Panel_ColorLoadingUI);
    FormColorLoadingUI->SetColorPanel(Panel);
    ll->addWidget(FormColorLoadingUI);
    col->addWidget(Panel_ColorLoadingUI);
    Panel_BlendControl = new QWidget(client);
    Panel_BlendControl->setObjectName("Panel_BlendControl");
    Panel_BlendControl->setFixedHeight(kBlendPanelHeight);
    auto* bl = new QVBoxLayout(Panel_BlendControl);
    bl->setContentsMargins(0, 0, 0, 0);
    UIColorBlend = new TUIColorBlend(Model, Panel_BlendControl);
    bl->addWidget(UIColorBlend);
    col->addWidget(Panel_BlendControl);
    TranslateComponent(client);

    TimerClose = new QTimer(this);
    TimerClose->setObjectName("TimerClose");
    TimerClose->setInterval(500);
    // The timer repeats: as long as the mouse is over the window each 500 ms step does nothing,
    // and the first step that finds it outside stops the timer and closes.
    connect(TimerClose, &QTimer::timeout, this, [this] {
        if (MouseOver()) return;
        TimerClose->stop();
        close();
    });

    // Presses on the square (and on either bottom panel) hold the picker; keys on its parts close a
    // popup.
    SLHColorPicker->OnMouseDown = [this](QObject*, QMouseEvent* E) {
        if (E->button() == Qt::LeftButton) PanelPickerMouseDown();
    };
    SLHColorPicker->OnMouseUp = [this](QObject*, QMouseEvent* E) {
        if (E->button() == Qt::LeftButton) PanelPickerMouseUp();
    };
    SLHColorPicker->OnChange = [this](QObject*) { PickerChange(); };
    // Mouse and key events go to these child widgets rather than to the window, so the window's
    // own handlers would miss them; eventFilter picks them up.
    for (QWidget* w : {static_cast<QWidget*>(Panel_ColorLoadingUI), static_cast<QWidget*>(Panel_BlendControl),
                       static_cast<QWidget*>(SLHColorPicker->SLPicker()),
                       static_cast<QWidget*>(SLHColorPicker->HPicker())})
        w->installEventFilter(this);
    SLHColorPicker->installEventFilter(this);

    // Has to follow the creation of the action and the blend panel, since it uses both, and it
    // sets the first height.
    SetShowBlendControl(false);
}

TFormHUDColorPicker::~TFormHUDColorPicker() {
    // A press still held is ended here, or the colour panel and SceneCursor would go on believing
    // that the button is down.
    if (FPickerMouseDown) PanelPickerMouseUp();
    // Only the picker the global names clears it; a newer one that has replaced this one stays
    // registered.
    if (FormHUDColorPicker == this) FormHUDColorPicker = nullptr;
}

// ---- properties ---------------------------------------------------------------------------------------

TColor TFormHUDColorPicker::SelectedColor() const {
    return SLHColorPicker->SelectedColor();
}

// The caption is rebuilt here as well because it may show the colour's RGB values.
void TFormHUDColorPicker::SetSelectedColor(TColor C) {
    SLHColorPicker->SetSelectedColor(C);
    UpdateCaption();
}

// Reached both from the menu action and from code. Coming from the action the check already equals
// V; coming from code it is brought into line with signals blocked, so the setter does not call
// itself again.
void TFormHUDColorPicker::SetShowBlendControl(bool V) {
    FShowBlendControl = V;
    if (ColorBlendControl1->isChecked() != V) {
        const QSignalBlocker block(ColorBlendControl1);
        ColorBlendControl1->setChecked(V);
    }
    Panel_BlendControl->setVisible(V);
    ApplyHeight();
}

// Also switches the mode: moveEvent, hideEvent and ShowAsPopup read FShowTitleBar to know whether
// this is the tool window.
void TFormHUDColorPicker::SetShowTitleBar(bool V) {
    FShowTitleBar = V;
    CaptionBar()->setVisible(V);
    ApplyHeight();
}

void TFormHUDColorPicker::SetDisplayRGBvalues(bool V) {
    FDisplayRGBvalues = V;
    if (DisplayRGBvalues1->isChecked() != V) {
        const QSignalBlocker block(DisplayRGBvalues1);
        DisplayRGBvalues1->setChecked(V);
    }
    UpdateCaption();
}

// Derives the height from the width, so it must run after each change of the title bar or blend
// panel. At a width of 256 the picker counts 254 + 12 = 266; with the frame that is 268, before
// any blend panel or caption bar.
void TFormHUDColorPicker::ApplyHeight() {
    // The client: the picker as high as it is wide plus 12, then the loading bar (and the blend).
    const int frame = 2;
    const int pickerWidth = width() - frame;
    int client = pickerWidth + 12;
    if (FShowBlendControl) client += kBlendPanelHeight;
    const int h = client + frame + (FShowTitleBar ? CaptionBar()->height() : 0);
    if (height() != h) resize(width(), h);
}

QString TFormHUDColorPicker::CaptionText() const {
    if (!FDisplayRGBvalues) return Tr("Quick Color Picker");
    const TColor c = SelectedColor();
    return QString::asprintf("%s: RGB %d %d %d", _("Color"), int(GetRValue(c)), int(GetGValue(c)),
                             int(GetBValue(c)));
}

void TFormHUDColorPicker::UpdateCaption() {
    SetCaption(CaptionText());
}

// ---- showing ------------------------------------------------------------------------------------------

void TFormHUDColorPicker::ShowAsPopup(TColor aSelectedColor) {
    // Turning a visible tool window into a popup raises no hide event, so its place is kept and
    // its end announced here, while FShowTitleBar still says tool window.
    if (isVisible() && FShowTitleBar) {
        FToolWindowPlace = pos();
        if (OnToolWindowShown) OnToolWindowShown(false);
    }
    // Comes before the move, because it changes the height that the centring uses. A popup of 256
    // x 268 with the mouse at (500, 400) goes to (372, 266), if that fits the work area.
    SetShowTitleBar(false);
    SetSelectedColor(aSelectedColor);
    // Centred on the mouse, but kept inside the work area of its screen so that all of it can be
    // reached.
    const QPoint m = QCursor::pos();
    FPlacing = true;
    move(KeptInside(m - QPoint(width() / 2, height() / 2), size(), WorkAreaAt(m)));
    FPlacing = false;
    show();
    raise();
}

void TFormHUDColorPicker::ShowAsToolWindow(TColor aSelectedColor) {
    SetShowTitleBar(true);
    SetSelectedColor(aSelectedColor);
    if (FToolWindowPlace) {
        // While FPlacing is set, moveEvent does not record the position, so a move made by code is
        // not taken for one by the user.
        FPlacing = true;
        move(*FToolWindowPlace);
        FPlacing = false;
    }
    // The first time there is no remembered place, so the window stays where it is and that
    // position becomes the remembered one.
    FToolWindowPlace = pos();
    show();
    raise();
    if (OnToolWindowShown) OnToolWindowShown(true);
}

void TFormHUDColorPicker::showEvent(QShowEvent* E) {
    TSCFormBase::showEvent(E);
    // Counts the mouse as having been inside from the start, so a delayed DoOnLeave can start the
    // timer even if no enter event came.
    FWasMouseInside = true;
    // The blend popup takes the deposition blend (the bound slider reads its row when shown); the
    // loading panel is aligned again once shown.
    QTimer::singleShot(0, this, [this] {
        if (Panel_ColorLoadingUI->layout()) Panel_ColorLoadingUI->layout()->activate();
        FormColorLoadingUI->MyOnAfterShow();
    });
}

void TFormHUDColorPicker::moveEvent(QMoveEvent* E) {
    TSCFormBase::moveEvent(E);
    // Only moves of the visible tool window count. Popup positions follow the mouse and must not
    // replace the place the user chose.
    if (!FPlacing && isVisible() && FShowTitleBar) FToolWindowPlace = pos();
}

void TFormHUDColorPicker::hideEvent(QHideEvent* E) {
    TSCFormBase::hideEvent(E);
    TimerClose->stop();
    // The button's release may never reach a hidden window, so the held state is ended here too.
    if (FPickerMouseDown) PanelPickerMouseUp();
    if (FShowTitleBar && OnToolWindowShown) OnToolWindowShown(false);
}

void TFormHUDColorPicker::closeEvent(QCloseEvent* E) {
    // Closing hides: the picker stays made for the rest of the run.
    TSCFormBase::closeEvent(E);
}

// ---- closing the popup --------------------------------------------------------------------------------

bool TFormHUDColorPicker::MouseOver() const {
    // Compares the global cursor position with the window's frame, so it also holds while the
    // mouse is over a child widget.
    return isVisible() && frameGeometry().contains(QCursor::pos());
}

// Acts on the popup only; the tool window stays open. Without delay it closes at once. With delay
// it starts TimerClose, which enterEvent and mouse moves on the picker stop again.
void TFormHUDColorPicker::DoOnLeave(bool CloseWithdelay) {
    if (!IsPoppedUp()) return;
    if (!CloseWithdelay) {
        close();
        return;
    }
    if (isVisible() && FWasMouseInside) TimerClose->start();
}

void TFormHUDColorPicker::leaveEvent(QEvent* E) {
    TSCFormBase::leaveEvent(E);
    // A press held on the square keeps the popup (the pen may leave it while it loads).
    if (FPickerMouseDown || MouseOver()) return;
    DoOnLeave(false);
}

void TFormHUDColorPicker::enterEvent(QEnterEvent* E) {
    TSCFormBase::enterEvent(E);
    FWasMouseInside = true;
    TimerClose->stop();
}

void TFormHUDColorPicker::keyPressEvent(QKeyEvent* E) {
    // Any key that reaches the window closes the popup, and the event still goes on to the base
    // class.
    DoOnLeave(false);
    TSCFormBase::keyPressEvent(E);
}

bool TFormHUDColorPicker::eventFilter(QObject* Watched, QEvent* E) {
    switch (E->type()) {
    case QEvent::KeyPress:
        // Keys pressed while the square or the hue picker has the focus close the popup just as
        // keys on the window do.
        if (Watched == SLHColorPicker->SLPicker() || Watched == SLHColorPicker->HPicker()) DoOnLeave(false);
        break;
    case QEvent::MouseMove:
        if (Watched == SLHColorPicker->SLPicker() || Watched == SLHColorPicker->HPicker()) {
            FWasMouseInside = true;
            TimerClose->stop();
        }
        break;
    case QEvent::MouseButtonPress:
        // Presses on the square come through SLHColorPicker's own callbacks instead, so only the
        // two bottom panels are handled here.
        if ((Watched == Panel_ColorLoadingUI || Watched == Panel_BlendControl) &&
            static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton)
            PanelPickerMouseDown();
        break;
    case QEvent::MouseButtonRelease:
        if ((Watched == Panel_ColorLoadingUI || Watched == Panel_BlendControl) &&
            static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton)
            PanelPickerMouseUp();
        break;
    default:
        break;
    }
    // The cases above only observe: whether the event is consumed is left to the base class.
    return TSCFormBase::eventFilter(Watched, E);
}

// ---- picking ------------------------------------------------------------------------------------------

void TFormHUDColorPicker::PanelPickerMouseDown() {
    FPickerMouseDown = true;
    if (FPanel) FPanel->SetColorPickerMouseDown(true);
    SceneCursor.SetLeftMouseButtonDown(true);
}

void TFormHUDColorPicker::PanelPickerMouseUp() {
    FPickerMouseDown = false;
    if (FPanel) FPanel->SetColorPickerMouseDown(false);
    SceneCursor.SetLeftMouseButtonDown(false);
}

void TFormHUDColorPicker::Debug(const char* Line) const {
    // Prints only when a console exists, a DebugMode function is set and that function returns
    // true.
    if (Console && DebugMode && DebugMode()) Console->Display(Line);
}

// Does one step of loading for the time deltaTime. It needs the held state set by
// PanelPickerMouseDown; without it only the debug line is written.
void TFormHUDColorPicker::DabLoadingOnProgress(double deltaTime) {
    if (!FPickerMouseDown) {
        Debug("DabLoadingOnProgress");
        return;
    }
    Debug("DabLoadingOnProgress FPickerMouseDown");
    const TColor c = SLHColorPicker->GetColorUnderCursor();
    // clNone means there is no colour to take under the cursor, so this step loads nothing while
    // the press stays held.
    if (c == clNone || !BrushHead) return;
    // Always alpha 1: the colour panel's alpha and its node selection play no part here.
    BrushHead->BrushLoading->DabLoadColor(c, 1.0f, SceneCursor.FPressure, deltaTime,
                                          AlphaModeMan.GetAlphaMode(), false, false);
}

bool TFormHUDColorPicker::OnPickingArea() const {
    return isVisible() && SLHColorPicker->CursorOnSquare();
}

void TFormHUDColorPicker::PickerChange() {
    // Passes a colour picked here on to the colour panel's ring picker.
    if (FPanel && FPanel->HSLRingPicker()) FPanel->HSLRingPicker()->SetSelectedColor(SelectedColor());
    // Without RGB values the caption is a fixed text, so a new colour needs no rebuild.
    if (FDisplayRGBvalues) UpdateCaption();
}

// ---- storage ------------------------------------------------------------------------------------------

void TFormHUDColorPicker::SaveToStorage(TPanelStorage& S) const {
    // If the tool window never had a place, Left and Top are not written, and whatever is already
    // stored under them stays.
    if (FToolWindowPlace) {
        S.WriteString(kSection, "Left", std::to_string(FToolWindowPlace->x()));
        S.WriteString(kSection, "Top", std::to_string(FToolWindowPlace->y()));
    }
    S.WriteString(kSection, "ColorBlendControl1.Checked", FShowBlendControl ? "TRUE" : "FALSE");
    S.WriteString(kSection, "DisplayRGBvalues1.Checked", FDisplayRGBvalues ? "TRUE" : "FALSE");
}

void TFormHUDColorPicker::RestoreFromStorage(const TPanelStorage& S) {
    // Both numbers are needed; with one missing or unreadable the place is left as it was. The
    // window does not move here: ShowAsToolWindow applies the place later.
    const std::optional<int> left = StoredInt(S, "Left"), top = StoredInt(S, "Top");
    if (left && top) {
        // A place on no present screen comes onto the primary screen.
        const QPoint p(*left, *top);
        // Tests a point near the middle of the top edge, (128, 10) from the corner at a width of
        // 256. A window partly off the left side therefore keeps its place as long as that point
        // is on a screen.
        if (QGuiApplication::screenAt(p + QPoint(width() / 2, 10)))
            FToolWindowPlace = p;
        else if (QScreen* s = QGuiApplication::primaryScreen())
            FToolWindowPlace =
                KeptInside(s->availableGeometry().topLeft() + QPoint(40, 40), size(), s->availableGeometry());
    }
    // A missing or unreadable check counts as off. Both setters also bring the menu checks into
    // line.
    SetShowBlendControl(StoredBool(S, "ColorBlendControl1.Checked").value_or(false));
    SetDisplayRGBvalues(StoredBool(S, "DisplayRGBvalues1.Checked").value_or(false));
}

} // namespace lw
