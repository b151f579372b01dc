/*
 * Implements a tool window that floats over the program, docks into a tab or panel, rolls up to
 * its caption and fades when it overlaps the main window. Docking moves just the content frame
 * when one is set and hides the shell; otherwise the whole window is reparented. Placement is
 * saved on docking and destruction and restored in UnDock, through the storage given to Init.
 * FSavedClientHeight links the parts: resizing records the unrolled height, and unrolling, the
 * overlap test and the screen fitting use it. Moves snap to nearby edges in moveEvent unless a
 * guard suspends that.
 */
#include "uFormDockable.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "uConsole.h"
#include "uFormUtils.h"
#include "uIniFile.h"
#include "uTranslate.h"
#include "uUtilsText.h"
#include "uQtTranslate.h"

namespace lw {

namespace {

constexpr int PanelCaptionHeight = 24;
// Used both for the inner margins and for the rolled-up height, so the two stay in agreement.
constexpr int PanelFrameWidth = 4;

std::string Str(int V) {
    return std::to_string(V);
}

} // namespace

// ---- storage ----------------------------------------------------------------------------------------

TPanelStorage::TPanelStorage(TIniFile& Ini) : TranslatePropertyName(&ScramblePropertyName), FIni(&Ini) {}

// Reading, writing and the existence test all map the key the same way; if one differed, stored
// values would no longer be found. Without a mapping function the key is used as it is, and
// section names are not mapped.
std::string TPanelStorage::ReadString(const std::string& Section, const std::string& Key,
                                      const std::string& Def) const {
    return FIni->ReadString(Section, TranslatePropertyName ? TranslatePropertyName(Key) : Key, Def);
}

void TPanelStorage::WriteString(const std::string& Section, const std::string& Key,
                                const std::string& Value) {
    FIni->WriteString(Section, TranslatePropertyName ? TranslatePropertyName(Key) : Key, Value);
}

bool TPanelStorage::ValueExists(const std::string& Section, const std::string& Key) const {
    return FIni->ValueExists(Section, TranslatePropertyName ? TranslatePropertyName(Key) : Key);
}

// ---- magnet -----------------------------------------------------------------------------------------

QPoint SnapToEdges(const QRect& R, const QRect& Area, const QRect* Other, int Distance) {
    // The two axes are settled independently. Each try gets the signed gap to an edge and the
    // position that would close it; the smallest gap within Distance wins, and on a tie the
    // earlier try stays, so the work area beats the other window.
    int x = R.x(), y = R.y();
    // One more than the limit, so a gap of exactly Distance still snaps.
    int bestX = Distance + 1, bestY = Distance + 1;
    auto tryX = [&](int Edge, int NewX) {
        const int d = std::abs(Edge);
        if (d <= Distance && d < bestX) {
            bestX = d;
            x = NewX;
        }
    };
    auto tryY = [&](int Edge, int NewY) {
        const int d = std::abs(Edge);
        if (d <= Distance && d < bestY) {
            bestY = d;
            y = NewY;
        }
    };
    const int w = R.width(), h = R.height();
    // The inside of the work area.
    tryX(R.left() - Area.left(), Area.left());
    // Right edges are x plus width, because QRect::right() is one pixel less. With an area 1920
    // wide from 0 and a window 300 wide at 1612, the gap is 1920 - 1912 = 8; with Distance 10 the
    // window moves to 1620.
    tryX(Area.x() + Area.width() - (R.x() + w), Area.x() + Area.width() - w);
    tryY(R.top() - Area.top(), Area.top());
    tryY(Area.y() + Area.height() - (R.y() + h), Area.y() + Area.height() - h);
    // The outside of the other window, when the two lie side by side or one above the other.
    if (Other && !Other->isEmpty()) {
        const QRect& o = *Other;
        // The comparisons are strict, so windows that merely touch at a corner do not attract each
        // other. Without the overlap test a window would jump to line up with one far above or
        // below it.
        const bool overlapV = R.y() < o.y() + o.height() && o.y() < R.y() + h;
        const bool overlapH = R.x() < o.x() + o.width() && o.x() < R.x() + w;
        if (overlapV) {
            // With the other window spanning 100 to 600, a window at 605 has a gap of 5 and lands
            // at 600, flush against it.
            tryX(R.x() - (o.x() + o.width()), o.x() + o.width());
            tryX(o.x() - (R.x() + w), o.x() - w);
        }
        if (overlapH) {
            tryY(R.y() - (o.y() + o.height()), o.y() + o.height());
            tryY(o.y() - (R.y() + h), o.y() - h);
        }
    }
    return {x, y};
}

// ---- the panel --------------------------------------------------------------------------------------

namespace {

// The DPI notice's cells exist only while it shows: hidden, they would still be read out by a
// screen reader, four times in each tool window.
class TDPIChangeNotice : public QWidget {
public:
    explicit TDPIChangeNotice(QWidget* Parent) : QWidget(Parent), FText(Tr("Updating DPI...")) {
        new QGridLayout(this);
    }
    QString Text() const { return FText; }
    // Before the first show this only stores the text; the cells read it when they are created.
    void SetText(const QString& T) {
        FText = T;
        for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            l->setText(T);
    }

protected:
    void showEvent(QShowEvent* E) override {
        // A show event can come again while the cells exist, so they are added only when there are
        // none. Index 3 goes to row 3 / 2 = 1, column 3 % 2 = 1, which gives a grid of two by two.
        if (findChildren<QLabel*>(Qt::FindDirectChildrenOnly).isEmpty())
            for (int i = 0; i < 4; ++i) {
                auto* cell = new QLabel(FText, this);
                cell->setObjectName(QString("Panel_DPIChange_Notice%1").arg(i + 1));
                cell->setAlignment(Qt::AlignCenter);
                static_cast<QGridLayout*>(layout())->addWidget(cell, i / 2, i % 2);
                // A child added to a parent that is already visible stays hidden until it is shown
                // explicitly.
                cell->show();
            }
        QWidget::showEvent(E);
    }
    void hideEvent(QHideEvent* E) override {
        QWidget::hideEvent(E);
        // Out of the tree at once, freed once the hide has run its course.
        for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            l->hide();
            l->setParent(nullptr);
            l->deleteLater();
        }
    }

private:
    QString FText;
};

} // namespace

// The order matters: the fade and roll-up setters at the end check menu actions and change the
// caption button, so the menu and the button have to exist by then.
TFormDockable::TFormDockable(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("FormDockable");
    SetCaption(Tr("Dockable"));
    // Rolling up squeezes the content: the window's layout must not hold it open.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    CaptionBar()->setFixedHeight(PanelCaptionHeight);
    CloseButton()->setFixedSize(40, PanelCaptionHeight);
    if (auto* inner = BorderPanel()->layout())
        inner->setContentsMargins(PanelFrameWidth, PanelFrameWidth, PanelFrameWidth, PanelFrameWidth);
    resize(265, 398);
    setMinimumWidth(265);
    setMaximumWidth(347);
    SetFloatingFlags();

    // The pop-up menu.
    FPM = new QMenu(this);
    FPM->setObjectName("PM");
    FAutoRollup1 = FPM->addAction(Tr("Auto Rollup"));
    FAutoRollup1->setObjectName("AutoRollup1");
    FAutoRollup1->setCheckable(true);
    QMenu* fade = FPM->addMenu(Tr("Auto Fade"));
    fade->setObjectName("Fade1");
    // An action group is exclusive by default, so checking one degree clears the others and
    // SetFadeAlphaDegree needs to check just one.
    auto* group = new QActionGroup(fade);
    FMenuItemOff = fade->addAction(Tr("Off"));
    FMenuItemFadeLow = fade->addAction(Tr("15%"));
    FMenuItemFadeHigh = fade->addAction(Tr("25%"));
    FMenuItemOff->setObjectName("MenuItemOff");
    FMenuItemFadeLow->setObjectName("MenuItemFadeLow");
    FMenuItemFadeHigh->setObjectName("MenuItemFadeHigh");
    for (QAction* a : {FMenuItemOff, FMenuItemFadeLow, FMenuItemFadeHigh}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    FDockasTab1 = FPM->addAction(Tr("Dock as tab"));
    FDockasTab1->setObjectName("DockasTab1");
    FDockasTab1->setToolTip(Tr("Dock to Settings Windoww"));
    FRefreshUI1 = FPM->addAction(Tr("Refresh UI"));
    FRefreshUI1->setObjectName("RefreshUI1");
    // Connected to triggered, which setChecked does not emit; SetAutoRollUp can therefore update
    // the check mark without calling itself again.
    connect(FAutoRollup1, &QAction::triggered, this, [this] { SetAutoRollUp(FAutoRollup1->isChecked()); });
    connect(FMenuItemOff, &QAction::triggered, this, [this] {
        SetFadeAlphaDegree(0);
        ApplyFadeAlpha();
    });
    connect(FMenuItemFadeLow, &QAction::triggered, this, [this] {
        SetFadeAlphaDegree(1);
        ApplyFadeAlpha();
    });
    connect(FMenuItemFadeHigh, &QAction::triggered, this, [this] {
        SetFadeAlphaDegree(2);
        ApplyFadeAlpha();
    });
    // Closing is what docks: closeEvent turns it into a return to the last tab host, if there has
    // been one.
    connect(FDockasTab1, &QAction::triggered, this, [this] { close(); });
    connect(FRefreshUI1, &QAction::triggered, this, [this] { RefreshUI(); });

    // The caption's menu button, left of the close button.
    FButtonCaption = new QToolButton(CaptionBar());
    FButtonCaption->setObjectName("ButtonCaption");
    FButtonCaption->setFixedSize(42, PanelCaptionHeight);
    FButtonCaption->setAutoRaise(true);
    FButtonCaption->setPopupMode(QToolButton::InstantPopup);
    FButtonCaption->setMenu(FPM);
    FButtonCaption->setStyleSheet("QToolButton::menu-indicator { image: none; }");
    if (auto* bar = qobject_cast<QHBoxLayout*>(CaptionBar()->layout()))
        bar->insertWidget(bar->indexOf(CloseButton()), FButtonCaption);
    CaptionBar()->installEventFilter(this);
    LabelCaption()->installEventFilter(this);
    // Without mouse tracking, moves arrive only while a button is held, and the event filter would
    // miss plain hovering.
    CaptionBar()->setMouseTracking(true);
    LabelCaption()->setMouseTracking(true);

    // The notice shown while a DPI change is applied: four cells of one text.
    FDPIChangeNotice = new TDPIChangeNotice(ClientPanel());
    FDPIChangeNotice->setObjectName("GridPanel_DPIChange_Notice");
    FDPIChangeNotice->hide();

    FTimerHover = new QTimer(this);
    FTimerHover->setObjectName("TimerHover");
    FTimerHover->setInterval(500);
    FTimerHover->setSingleShot(false);
    // The repeating timer is stopped after its first tick, so each start reveals the window at
    // most once.
    connect(FTimerHover, &QTimer::timeout, this, [this] {
        HoverReveal();
        FTimerHover->stop();
    });

    FRollUpClientHeight = CaptionBar()->height();
    SetFadeAlphaDegree(2);
    SetAutoRollUp(false);
}

// The storage given to Init must still exist here, because the last placement is written to it.
TFormDockable::~TFormDockable() {
    if (FInitialized) SavePlacement();
}

void TFormDockable::SetFloatingFlags() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

// Needed before placement can be saved or restored. The scale is relative to 96 DPI, so a screen
// at 144 gives 1.5.
void TFormDockable::Init(TPanelStorage* Storage) {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    SetDPIScale(s ? float(s->logicalDotsPerInch() / 96.0) : 1.0f);
    FStorage = Storage;
    FInitialized = true;
    // The native window has to exist before its screenChanged signal can be connected, and
    // windowHandle() is null until then.
    if (windowHandle() == nullptr) create();
    connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen* NewScreen) {
        if (NewScreen) SetDPIScale(float(NewScreen->logicalDotsPerInch() / 96.0));
    });
}

int TFormDockable::ScaleByDPI(int V) const {
    return int(std::lround(double(FDPIScale) * V));
}

// While docked the frame is only remembered; UnDock moves it into the client panel.
void TFormDockable::SetContentFrame(QWidget* Frame) {
    FContentFrame = Frame;
    if (Frame && !FIsDocked) MoveContentTo(ClientPanel(), false);
}

void TFormDockable::MoveContentTo(QWidget* Host, bool TopAligned) {
    if (!FContentFrame) return;
    if (!Host->layout()) {
        auto* l = new QVBoxLayout(Host);
        l->setContentsMargins(0, 0, 0, 0);
    }
    FContentFrame->setParent(Host);
    // A layout already on the host must be a box layout, since the cast is not checked.
    auto* l = static_cast<QBoxLayout*>(Host->layout());
    // Aligned to the top, the frame keeps its own height; with stretch 1 it fills the host.
    if (TopAligned)
        l->addWidget(FContentFrame, 0, Qt::AlignTop);
    else
        l->addWidget(FContentFrame, 1);
    // Reparenting hides a widget, so it has to be shown again.
    FContentFrame->show();
}

// ---- docking ----------------------------------------------------------------------------------------

void TFormDockable::DockToPageControl(QTabWidget* PageControl, QWidget* TabSheet, bool ReShowTab) {
    // Saved before FIsDocked is set and before any reparenting, since SavePlacement writes the
    // geometry only for a floating window.
    SavePlacement();
    const int tab = PageControl->indexOf(TabSheet);
    if (FContentFrame) {
        MoveContentTo(TabSheet, false);
        if (ReShowTab && tab >= 0) PageControl->setTabVisible(tab, true);
        hide();
    } else {
        if (!TabSheet->layout()) new QVBoxLayout(TabSheet);
        // Reparenting drops the window flags and makes this an ordinary child; UnDock sets the
        // floating flags again.
        setParent(TabSheet);
        TabSheet->layout()->addWidget(this);
        show();
        if (tab >= 0) PageControl->setTabVisible(tab, true);
    }
    // Sent by hand, so that listeners react to the newly filled tab even when the current index
    // has not changed.
    emit PageControl->currentChanged(PageControl->currentIndex());
    // Remembered for closeEvent, which docks the window back here.
    DockSiteHost = PageControl;
    HostTabSheet = TabSheet;
    setContextMenuPolicy(Qt::NoContextMenu);
    // A TabIndex of -1 means no wanted position. Others are capped to the last tab: 7 among five
    // tabs becomes 4.
    if (TabIndex != -1 && tab >= 0 && tab != TabIndex)
        PageControl->tabBar()->moveTab(tab, std::min(TabIndex, PageControl->count() - 1));
    FIsDocked = true;
    // The floating minimum would keep the host from getting narrow; UnDock applies FUndockMinWidth
    // again.
    setMinimumWidth(0);
}

void TFormDockable::DockToPanel(QWidget* Panel) {
    SavePlacement();
    if (FContentFrame) {
        MoveContentTo(Panel, true);
        hide();
    } else {
        if (!Panel->layout()) new QVBoxLayout(Panel);
        setParent(Panel);
        static_cast<QBoxLayout*>(Panel->layout())->addWidget(this, 0, Qt::AlignTop);
        show();
    }
    HostTabSheet = nullptr;
    setContextMenuPolicy(Qt::NoContextMenu);
    FIsDocked = true;
    setMinimumWidth(0);
}

void TFormDockable::UnDock() {
    // True only for a window that was docked whole; with a content frame the shell stayed a
    // top-level window and just needs its content back.
    if (parentWidget() && !isWindow()) {
        if (parentWidget()->layout()) parentWidget()->layout()->removeWidget(this);
        setParent(nullptr);
    }
    SetFloatingFlags();
    RestorePlacement();
    SetDockType(false);
    // Runs while the content still sits in its dock; OnUnDock comes last, with the window floating
    // and shown.
    if (OnBeforeUnDock) OnBeforeUnDock(*this);
    MoveContentTo(ClientPanel(), false);
    FIsDocked = false; // before the show, so that the show counts as a floating one
    if (FUndockMinWidth > 0) setMinimumWidth(FUndockMinWidth);
    FitOnScreen();
    show();
    setContextMenuPolicy(Qt::DefaultContextMenu);
    if (OnUnDock) OnUnDock(*this);
}

void TFormDockable::FitOnScreen() {
    // Whole on the work area of its screen: no taller than it, a stored place moved onto it, and a
    // window without a place of its own in its middle (a window manager would put it where the
    // pointer is, partly below the screen's edge when it is tall).
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    // Capped to the work area, but never below the window's own minimum height.
    if (height() > area.height()) resize(width(), std::max(minimumHeight(), area.height()));
    QRect g = geometry();
    // Qt sets WA_Moved on move and setGeometry, so it is already set when RestorePlacement has
    // applied a stored geometry.
    if (!testAttribute(Qt::WA_Moved)) {
        g.moveCenter(area.center());
        // Apart from the tool windows already standing there, each new one a step down and to the
        // right of the last, so that none hides another whole.
        const int step = ScaleByDPI(32);
        // At most 16 steps, so the search ends even on a crowded screen. At scale 1 the step is
        // 32: a window 10 pixels off in both directions is at distance 20, counts as taken, and
        // the new one shifts by 32 each way.
        for (int n = 0; n < 16; ++n) {
            bool taken = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != this && w->isVisible() && qobject_cast<TFormDockable*>(w) &&
                    (w->geometry().topLeft() - g.topLeft()).manhattanLength() < step)
                    taken = true;
            if (!taken) break;
            g.translate(step, step);
        }
    }
    move(KeepRectOnScreen(g, {area}).topLeft());
}

// Relies on closeEvent: with a tab host known, the close docks the window; without one it is an
// ordinary close.
void TFormDockable::InitDock() {
    show();
    close();
}

void TFormDockable::closeEvent(QCloseEvent* E) {
    if (DockSiteHost) {
        // The close is refused because the window lives on as the docked page's owner.
        E->ignore();
        DockToPageControl(DockSiteHost, HostTabSheet, UseChromeTab);
        return;
    }
    TSCFormBase::closeEvent(E);
}

bool TFormDockable::ChromeTabVisible() const {
    return ChromeTabBar && ChromeTabIndex >= 0 && ChromeTabBar->isTabVisible(ChromeTabIndex);
}

// Does nothing until a tab bar and a valid index are set. The callback runs after each accepted
// call, even if the visibility stays the same.
void TFormDockable::SetChromeTabVisible(bool On) {
    if (!ChromeTabBar || ChromeTabIndex < 0) return;
    ChromeTabBar->setTabVisible(ChromeTabIndex, On);
    if (OnChromeTabVisibleChange) OnChromeTabVisibleChange(*this);
}

// ---- roll-up, hover and fade --------------------------------------------------------------------------

void TFormDockable::SetRolledUp(bool V) {
    // Set before any resize, because resizeEvent ignores heights while this is true; otherwise the
    // rolled-up height would be recorded as the one to unroll to.
    FRolledUp = V;
    SetSizeBoxVisible(UseResizeBox());
    if (V) {
        // With a 24 pixel caption the window must be taller than 72 to be remembered, so rolling
        // up one that is already rolled up keeps the old height.
        if (height() > 3 * CaptionBar()->height()) FSavedClientHeight = height();
        // A minimum height left in place would stop the window from shrinking to 4 + 24 = 28
        // pixels.
        setMinimumHeight(0);
        resize(width(), PanelFrameWidth + FRollUpClientHeight);
        if (OnRollUp) OnRollUp(*this);
    } else {
        // Zero means no unrolled height has been recorded yet.
        if (FSavedClientHeight == 0) FSavedClientHeight = GetDefaultClientHeight();
        resize(width(), FSavedClientHeight);
        if (OnUnroll) OnUnroll(*this);
    }
}

void TFormDockable::SetSizeBoxVisible(bool Show) {
    // The resize grip stays hidden while rolled up, whatever the caller asks for.
    TSCFormBase::SetSizeBoxVisible(Show && !FRolledUp);
}

void TFormDockable::ShowUnrolled() {
    show();
    SetRolledUp(false);
}

// A rolled-up window opens in any case, but an open one rolls up only when auto roll-up is on.
void TFormDockable::ToggleRollUp() {
    if (FRolledUp)
        ShowUnrolled();
    else if (FAutoRollUp)
        SetRolledUp(true);
}

void TFormDockable::SetAutoRollUp(bool On) {
    FAutoRollUp = On;
    if (On) {
        FButtonCaption->setArrowType(Qt::UpArrow);
        FButtonCaption->setToolTip(Tr("Auto Roll-up is Enabled"));
    } else {
        FButtonCaption->setArrowType(Qt::DownArrow);
        FButtonCaption->setToolTip(Tr("Auto Roll-up is Disabled"));
        // Turning it off also opens the window, since nothing would unroll it automatically
        // afterwards.
        SetRolledUp(false);
    }
    FAutoRollup1->setChecked(On);
}

void TFormDockable::SetUndockMinWidth(int W) {
    FUndockMinWidth = W;
    if (!FIsDocked) setMinimumWidth(W);
}

// Maps the degree to an opacity out of 255: 216 is about 85 percent, 192 about 75, matching the
// 15% and 25% menu entries. Any other degree means no fade. It only stores the value;
// ApplyFadeAlpha or SetSemiHidden puts it on the window.
void TFormDockable::SetFadeAlphaDegree(int Degree) {
    FFadeAlphaDegree = Degree;
    switch (Degree) {
    case 1:
        FFadeAlphaValue = 216;
        FMenuItemFadeLow->setChecked(true);
        break;
    case 2:
        FFadeAlphaValue = 192;
        FMenuItemFadeHigh->setChecked(true);
        break;
    default:
        FFadeAlphaValue = 255;
        FMenuItemOff->setChecked(true);
    }
}

void TFormDockable::SetWindowAlpha(int Alpha) {
    FWindowAlpha = Alpha;
    setWindowOpacity(Alpha / 255.0);
}

void TFormDockable::ApplyFadeAlpha() {
    // A window shown in full keeps its opacity; the new degree takes effect when it is next
    // semi-hidden.
    if (!FSemiHidden) return;
    SetStayOnTop();
    SetWindowAlpha(FFadeAlphaValue);
}

// Fades the window, or brings it back to full opacity. With auto roll-up on, the rolled-up state
// follows the same switch.
void TFormDockable::SetSemiHidden(bool On) {
    FSemiHidden = On;
    SetWindowAlpha(On ? FFadeAlphaValue : 255);
    if (FAutoRollUp) SetRolledUp(On);
}

bool TFormDockable::IsMouseOver() const {
    const QWidget* form = FIsDocked ? window() : this;
    if (!form->isVisible()) return false;
    return form->rect().contains(form->mapFromGlobal(QCursor::pos()));
}

// The pointer takes precedence: a window under it is restored even if it covers the main window.
// Otherwise the overlap alone decides.
void TFormDockable::AutoSemiHide(const QWidget* MainWindow, bool) {
    if (!isVisible()) return;
    if (IsMouseOver()) {
        SetSemiHidden(false);
        return;
    }
    bool overlap = false;
    if (IsFloating() && MainWindow) {
        QRect r = frameGeometry();
        // Tested at the unrolled height: rolled up to 28 with 398 remembered, the rectangle is
        // extended by 370. Otherwise rolling up could end the overlap and the window would open
        // and close by turns.
        r.setBottom(r.bottom() + FSavedClientHeight - height());
        // Shrunk by one pixel on each side, so an overlap one pixel deep along an edge does not
        // count.
        r.adjust(1, 1, -1, -1);
        overlap = r.intersects(MainWindow->frameGeometry());
    }
    SetSemiHidden(overlap);
}

void TFormDockable::StartHoverTimer() {
    // A running timer is not restarted, so the reveal comes half a second after the first move,
    // however much the pointer keeps moving.
    if (FRolledUp && !IsStroking() && !FTimerHover->isActive()) FTimerHover->start();
}

void TFormDockable::HoverReveal() {
    // Asked again here, because a stroke may have begun during the delay.
    if (IsStroking()) return;
    if (IsMouseOver()) SetSemiHidden(false);
    // SetSemiHidden unrolls only with auto roll-up on and the pointer over the window; this covers
    // the remaining cases.
    if (FRolledUp) SetRolledUp(false);
}

void TFormDockable::NonClientMouseMove() {
    if (OnGetTimerHover)
        if (QTimer* t = OnGetTimerHover()) t->stop();
    // Without auto roll-up the window regains its opacity at once; with it, the hover timer does
    // the revealing.
    if (!FAutoRollUp) SetSemiHidden(false);
    StartHoverTimer();
}

void TFormDockable::CaptionLabelMouseMove() {
    // Moving over the caption opens the window immediately, without the hover delay.
    SetRolledUp(false);
    StartHoverTimer();
}

void TFormDockable::SetStayOnTop() {
    try {
        if (!(windowFlags() & Qt::WindowStaysOnTopHint) && isWindow()) {
            // Changing a window flag hides a visible window, so its state is noted first and it is
            // shown again. A window that already has the flag is left alone.
            const bool shown = isVisible();
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
            if (shown) show();
        }
    } catch (const std::exception& e) {
        if (Console) Console->DebugMsg(std::string("TFormDockable.SetStayOnTop: ") + e.what(), 0);
    }
}

void TFormDockable::FloatSetStayOnTop() {
    if (isVisible() && IsFloating()) SetStayOnTop();
}

void TFormDockable::enterEvent(QEnterEvent* E) {
    TSCFormBase::enterEvent(E);
    // Only while the program is the one in front.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) NonClientMouseMove();
}

void TFormDockable::leaveEvent(QEvent* E) {
    TSCFormBase::leaveEvent(E);
    // A pointer that leaves before the delay is over cancels the pending reveal.
    FTimerHover->stop();
}

void TFormDockable::keyPressEvent(QKeyEvent* E) {
    // Only a plain Escape counts. Without a handler the event is ignored, so Qt offers it to the
    // parent widget.
    if (E->key() == Qt::Key_Escape && E->modifiers() == Qt::NoModifier) {
        if (OnEscape)
            OnEscape();
        else
            E->ignore();
        return;
    }
    TSCFormBase::keyPressEvent(E);
}

bool TFormDockable::eventFilter(QObject* Watched, QEvent* E) {
    if (E->type() == QEvent::MouseMove && (Watched == CaptionBar() || Watched == LabelCaption()))
        CaptionLabelMouseMove();
    // The filter only watches; the move still goes to the base class.
    return TSCFormBase::eventFilter(Watched, E);
}

void TFormDockable::contextMenuEvent(QContextMenuEvent* E) {
    if (IsFloating()) FPM->popup(E->globalPos());
}

// ---- sizes and placement ------------------------------------------------------------------------------

void TFormDockable::resizeEvent(QResizeEvent* E) {
    TSCFormBase::resizeEvent(E);
    // Records only a floating, unrolled height, and only above the scaled 64 pixels, so a
    // collapsed size never becomes the height to unroll to.
    if (FInitialized && !FRolledUp && !FIsDocked && height() > ScaleByDPI(64)) FSavedClientHeight = height();
}

// Moves the window without the edge magnet: the expected position is noted so that moveEvent can
// recognise this move.
void TFormDockable::MoveAlong(QPoint aBy) {
    FMovingAlongTo = pos() + aBy;
    move(*FMovingAlongTo);
}

void TFormDockable::moveEvent(QMoveEvent* E) {
    TSCFormBase::moveEvent(E);
    if (FMovingAlongTo) {
        const bool arrived = pos() == *FMovingAlongTo;
        // Cleared by the next move event either way. If the window ended up elsewhere than asked,
        // the move goes on to the usual snapping.
        FMovingAlongTo.reset();
        if (arrived) return;
    }
    if (!MagnetActive || FSnapping || !isWindow() || !isVisible() || FIsDocked) return;
    const QScreen* s = GetMonitor();
    if (!s) return;
    QRect other;
    if (MagnetMainForm && MagnetMainForm->isVisible()) other = MagnetMainForm->frameGeometry();
    const QPoint to =
        SnapToEdges(frameGeometry(), s->availableGeometry(), other.isEmpty() ? nullptr : &other);
    if (to != frameGeometry().topLeft()) {
        // The correcting move sends another move event; the guard keeps it from being snapped
        // again.
        FSnapping = true;
        move(to);
        FSnapping = false;
    }
}

void TFormDockable::SetAcrylicBlur(bool On) {
    if (On == AcrylicBlur()) return;
    TSCFormBase::SetAcrylicBlur(On);
}

void TFormDockable::FixUI() {
    TSCFormBase::FixUI();
    FButtonCaption->update();
}

QString TFormDockable::DPIChangeMsg() const {
    return static_cast<const TDPIChangeNotice*>(FDPIChangeNotice)->Text();
}

void TFormDockable::SetDPIChangeMsg(const QString& Msg) {
    // The cast relies on the constructor, which creates the notice as exactly this type.
    static_cast<TDPIChangeNotice*>(FDPIChangeNotice)->SetText(Msg);
}

void TFormDockable::FitClientArea(const QRect& FitRect, int& FullFormClientHeight, bool PreserveHeight,
                                  bool AlignToRight) {
    const int h = FitRect.height();
    const int remembered = height();
    int newHeight = std::min(FullFormClientHeight, h);
    // Written back to the caller, cut to the height available.
    FullFormClientHeight = newHeight;
    const int left = AlignToRight ? FitRect.x() + FitRect.width() - width() : FitRect.x();
    // Centred by the full height even when the window is shorter. In an area 1000 high with a full
    // height of 600, a window rolled up to 28 starts 200 down and unrolls into the middle.
    const int top = FitRect.y() + (h - newHeight) / 2;
    // With PreserveHeight the window takes the passed height; without it, the window keeps the
    // height it has now, capped to the area.
    if (!PreserveHeight) newHeight = std::min(remembered, h);
    setGeometry(left, top, width(), newHeight);
}

// Passes the remembered unrolled height by reference, so it is cut down as well when the screen is
// too low for it.
void TFormDockable::FitClientArea(const QScreen* Monitor, bool SetFullHeight, bool AlignToRight) {
    if (!Monitor) return;
    FitClientArea(Monitor->availableGeometry(), FSavedClientHeight, SetFullHeight, AlignToRight);
}

void TFormDockable::FitClientArea(const QScreen* Monitor, int DefaultHeight, bool AlignToRight) {
    if (!Monitor) return;
    // A copy, so the capped value does not go back to the caller.
    int h = DefaultHeight;
    FitClientArea(Monitor->availableGeometry(), h, true, AlignToRight);
}

void TFormDockable::RealignOnScreenChange(const QRect& LastRect, const QRect& NewRect) {
    if (Console) {
        Console->DebugMsg("Realign LastRect L " + Str(LastRect.left()) + " R " +
                              Str(LastRect.x() + LastRect.width()) + " newRect L " + Str(NewRect.left()) +
                              " R " + Str(NewRect.x() + NewRect.width()),
                          2);
        Console->DebugMsg("Realign Form L " + Str(x()) + " Width " + Str(width()), 2);
    }
    // Rectangles as the desktop gives them: Right is one past the last pixel.
    const int lastRight = LastRect.x() + LastRect.width();
    const int newRight = NewRect.x() + NewRect.width();
    // An edge that lay exactly on the old area stays on the same edge of the new one; a window
    // even one pixel off is not moved on that account. A window 300 wide at 1620 on an area ending
    // at 1920 moves to 2260 when the new one ends at 2560.
    if (y() == LastRect.y()) move(x(), NewRect.y());
    if (x() + width() == lastRight) move(newRight - width(), y());
    if (x() == LastRect.x()) move(NewRect.x(), y());
}

void TFormDockable::MakeFormWithinScreen(const QRect& LastRect, const QRect& NewRect) {
    const bool magnet = MagnetActive;
    // The magnet is off during these moves, or it could pull the window away from the computed
    // place; the earlier setting is put back at the end.
    MagnetActive = false;
    RealignOnScreenChange(LastRect, NewRect);
    // The realignment may already have brought the window inside, so it is fitted only if some
    // part still lies outside.
    if (!NewRect.contains(geometry())) FitClientArea(GetMonitor(), false, false);
    MagnetActive = magnet;
}

// Picks the first screen that meets a small square at the window's top-left corner, otherwise the
// nearest one by squared distance. A corner at x -10, level with a screen that starts at 0, has dx
// 10 and dy 0, so its distance is 100. With no screens listed it falls back to the primary one.
QScreen* TFormDockable::GetMonitor() const {
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QRect probe(origin, QSize(5, 5));
    QScreen* best = nullptr;
    long bestDistance = -1;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        if (g.intersects(probe)) return s;
        const int dx = std::max({g.left() - origin.x(), 0, origin.x() - g.right()});
        const int dy = std::max({g.top() - origin.y(), 0, origin.y() - g.bottom()});
        const long d = long(dx) * dx + long(dy) * dy;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

void TFormDockable::RefreshUI() {
    if (ClientPanel()->layout()) ClientPanel()->layout()->activate();
    if (const QScreen* s = GetMonitor())
        if (height() > s->geometry().height()) resize(width(), s->geometry().height());
}

// ---- storage ----------------------------------------------------------------------------------------

QString TFormDockable::StorageSection() const {
    // Built from the object name, so that name has to be set before placement is read and stay the
    // same between runs, or the stored values are not found.
    return objectName() + "\\";
}

void TFormDockable::SavePlacement() {
    if (!FStorage) return;
    const std::string s = StorageSection().toStdString();
    // A docked window leaves the stored geometry alone, which keeps its last floating place for
    // the next UnDock.
    if (!FIsDocked && isWindow()) {
        const QRect g = geometry();
        FStorage->WriteString(s, "Left", Str(g.x()));
        FStorage->WriteString(s, "Top", Str(g.y()));
        FStorage->WriteString(s, "Width", Str(g.width()));
        FStorage->WriteString(s, "Height", Str(g.height()));
    }
    FStorage->WriteString(s, "AutoRollup1.Checked", FAutoRollup1->isChecked() ? "TRUE" : "FALSE");
    FStorage->WriteString(s, "ClientHeight", Str(FSavedClientHeight));
    FStorage->WriteString(s, "AutoFadeDegree", Str(FFadeAlphaDegree));
    FStorage->Ini().UpdateFile();
}

void TFormDockable::RestorePlacement() {
    if (!FStorage) return;
    const std::string s = StorageSection().toStdString();
    // A missing entry, text that is not a number and a value outside the 32-bit range all give the
    // default; Ok tells the caller which case it was.
    auto readInt = [&](const char* Key, int Def, bool* Ok = nullptr) {
        int64_t v = 0;
        const std::string text = FStorage->ReadString(s, Key, "");
        const bool ok = TIniFile::TextToInt64(text, v) && v >= INT32_MIN && v <= INT32_MAX;
        if (Ok) *Ok = ok;
        return ok ? int(v) : Def;
    };
    bool hasGeometry = false;
    // The stored height alone decides whether a geometry is applied; a missing left, top or width
    // keeps its current value.
    const int h = readInt("Height", height(), &hasGeometry);
    if (hasGeometry) {
        const QRect g(readInt("Left", x()), readInt("Top", y()), readInt("Width", width()), h);
        // The stored place is applied exactly, without being drawn to a nearby edge.
        const bool magnet = MagnetActive;
        MagnetActive = false;
        const bool rolledBefore = FRolledUp;
        FRolledUp = true; // the restored size is not a new unrolled height
        setGeometry(g);
        FRolledUp = rolledBefore;
        MagnetActive = magnet;
    }
    FSavedClientHeight = readInt("ClientHeight", GetDefaultClientHeight());
    // With nothing stored the degree becomes 1, not the 2 set by the constructor.
    SetFadeAlphaDegree(readInt("AutoFadeDegree", 1));
    const std::string rolled = FStorage->ReadString(s, "AutoRollup1.Checked", "FALSE");
    AfterRestorePlacement(rolled == "TRUE" || rolled == "1", height());
}

void TFormDockable::AfterRestorePlacement(bool AutoRollUpChecked, int RestoredHeight) {
    // The rolled-up height includes the frame.
    FRolledUp = RestoredHeight <= PanelFrameWidth + FRollUpClientHeight;
    // A remembered height no taller than the caption would leave nothing to see after unrolling,
    // so the default replaces it.
    if (FRolledUp && FRollUpClientHeight >= FSavedClientHeight) FSavedClientHeight = GetDefaultClientHeight();
    FAutoRollup1->setChecked(AutoRollUpChecked);
    // The auto roll-up state without unrolling what was restored rolled up.
    const bool rolled = FRolledUp;
    FAutoRollUp = AutoRollUpChecked;
    // The same arrow and tooltip as in SetAutoRollUp; a change there has to be made here too.
    FButtonCaption->setArrowType(AutoRollUpChecked ? Qt::UpArrow : Qt::DownArrow);
    FButtonCaption->setToolTip(AutoRollUpChecked ? Tr("Auto Roll-up is Enabled")
                                                 : Tr("Auto Roll-up is Disabled"));
    FRolledUp = rolled;
}

// ---- first show -------------------------------------------------------------------------------------

void TFormDockable::showEvent(QShowEvent* E) {
    TSCFormBase::showEvent(E);
    if (!FRefreshedClientOnShow || (NeedRefreshOnDraggedOut && FJustDraggedOut)) {
        // Applies pending layout work at once, so the content has its proper size from the first
        // show on.
        if (ClientPanel()->layout()) ClientPanel()->layout()->activate();
        FRefreshedClientOnShow = true;
        FJustDraggedOut = false;
    }
}

void TFormDockable::WMRefreshAfterShow() {
    TSCFormBase::WMRefreshAfterShow();
    FixUI();
    // Called after FixUI, so the handler finds the window already adjusted.
    if (OnAfterShow) OnAfterShow(*this);
}

} // namespace lw
