/*
 * Builds the main window's surroundings: the menu bar and its actions, full screen, the
 * arrangement of windows on a monitor, file drops, and the response to screen changes and sleep.
 * The constructor installs the event filter, makes the actions and takes the first reading of the
 * screens; later work arrives through a triggered action, a filtered event or a screen signal.
 * FFullScreen in the window's logic is the state these paths share: SetFullScreen changes it,
 * while placement, layout, the event filter and screen handling read it. Work that must wait for
 * Qt or the window manager to finish is queued to the event loop.
 */
#include "uFormMainWindow.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cmath>

#include "uArtworkOps.h"
#include "uConsole.h"
#include "uDepositionPause.h"
#include "uFormFullScreenRemind.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFormThumbnail.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uMainWindowHUD.h"
#include "uMainWindowKeys.h"
#include "uNotificator.h"
#include "uPaintSim.h"
#include "uQtTranslate.h"
#include "uStartupForms.h"
#include "uWindowLayout.h"

namespace lw {

namespace {

TLayoutRect Rect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

std::string TimeText() {
    return QTime::currentTime().toString(QLocale().timeFormat(QLocale::ShortFormat)).toStdString();
}

QMenu* FindOrAddMenu(QMenuBar* bar, const char* name, const char* caption) {
    // The object name is the key, not the caption, so bindings that ask for the same menu share
    // one whatever the language.
    if (auto* m = bar->findChild<QMenu*>(name)) return m;
    QMenu* m = bar->addMenu(Tr(caption));
    // The bar has already sent its ActionAdded event by now, while the menu was still nameless;
    // that is why the event filter queues the ordering.
    m->setObjectName(name);
    return m;
}

// Tells whether plain keys belong to the widget as typing. Null, meaning that no widget has the
// focus, counts as no.
bool IsTextInput(const QWidget* w) {
    if (!w) return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return true;
    // An editable combo box keeps the focus itself on behalf of its line edit, so the line edit
    // test above does not catch it.
    auto* c = qobject_cast<const QComboBox*>(w);
    return c && c->isEditable();
}

// Alt alone never opens the menu bar: Alt is the eyedropper's key on the canvas.
class TNoAltMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

void TFormMain::CreateWindowFrame() {
    // Not a leak: the frame passes the form to QObject as its parent, and the form deletes it with
    // its other children.
    Frame = new TMainWindowFrame(*this);
}

// Each host hook is filled only when still empty, so one bound earlier wins. The form passes this
// filter twice, once through the application and once through its own filter, so a handler that
// lets an event through must bear seeing it again.
TMainWindowFrame::TMainWindowFrame(TFormMain& main) : QObject(&main), FMain(main) {
    setObjectName("MainWindowFrame");
    FMain.setAcceptDrops(true);
    FMain.installEventFilter(this);
    qApp->installEventFilter(this);
    CreateActions();
    TMainWindowHost& h = FMain.Logic().Host;
    if (!h.SuspendHotkeys)
        h.SuspendHotkeys = [this](bool suspended) { suspended ? HotkeysSuspend() : HotkeysResume(); };
    if (!h.UpdateSizeBoxVisibility) h.UpdateSizeBoxVisibility = [this] { UpdateSizeBox(); };
    // The resize box in the corner, shown while the window is neither maximised nor full screen.
    UpdateSizeBox();
    UpdateHints();
    WatchScreens();
    TMainWindow& w = FMain.Logic();
    DepositionPause = std::make_unique<TDepositionPause>(w.FPauseDeposition, [&w](float alpha) {
        if (w.HUD) w.HUD->Fader.SetAlpha(alpha);
    });
}

TMainWindowFrame::~TMainWindowFrame() {
    // Taken off first, so that events sent while the reminder is deleted no longer enter a
    // half-destroyed frame.
    qApp->removeEventFilter(this);
    if (FRemind) delete FRemind.data();
}

void TMainWindowFrame::CreateActions() {
    // Each action made here belongs to the form and is added to it as well as to the menu, so its
    // shortcut also works without a menu entry. A trigger makes the GL context current before the
    // work and repaints after it; the work itself need do neither.
    auto make = [this](QMenu* menu, const char* name, const char* caption, QList<QKeySequence> keys,
                       std::function<void()> run) {
        auto* a = new QAction(Tr(caption), &FMain);
        a->setObjectName(name);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        FMain.addAction(a);
        if (menu) menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
            if (FMain.ProgramContext()) FMain.ProgramContext()->MakeCurrent();
            run();
            FMain.RenderAndRepaint();
        });
        return a;
    };
    QMenuBar* bar = FMain.menuBar();
    auto* style = new TNoAltMenuStyle;
    // QWidget::setStyle does not take ownership of the style; the parent makes it go with the bar.
    style->setParent(bar);
    bar->setStyle(style);
    QMenu* file = FindOrAddMenu(bar, "MenuFile", N_("&File"));
    file->addSeparator();
    // The platform's quit key (Ctrl+Q) from any of the program's windows; closing asks what closing asks.
    Action_Exit = make(file, "Action_Exit", N_("Exit"), QKeySequence::keyBindings(QKeySequence::Quit),
                       [this] { FMain.close(); });
    // Replaces the window-only context set by make, and also puts the key under the filter's
    // program-wide rule, which does not ask whether the form is in focus.
    Action_Exit->setShortcutContext(Qt::ApplicationShortcut);
    // Undo and Redo head the Paint menu (their actions belong to the canvas's stroke binding).
    if (auto* paint = bar->findChild<QMenu*>("MenuPaint"); paint && FMain.Action_Undo && FMain.Action_Redo) {
        // A null first action makes insertActions append. With entries A and B the menu becomes
        // Undo, Redo, separator, A, B; an empty menu gets the two actions and no separator.
        QAction* first = paint->actions().isEmpty() ? nullptr : paint->actions().first();
        paint->insertActions(first, {FMain.Action_Undo, FMain.Action_Redo});
        if (first) paint->insertSeparator(first);
    }
    QMenu* view = FindOrAddMenu(bar, "MenuView", N_("&View"));
    Action_AlignWindows = make(view, "Action_AlignWindows", N_("Align Windows"), {QKeySequence(Qt::Key_F12)},
                               [this] { AlignWindows(); });
    // The new state is taken from FullScreen(), not from the action's tick. SetFullScreen sets the
    // tick afterwards, which emits no triggered signal and so cannot start a second switch.
    Action_View_Fullscreen = make(view, "Action_View_Fullscreen", N_("Fullscreen"),
                                  {QKeySequence(Qt::Key_F11)}, [this] { SetFullScreen(!FullScreen()); });
    Action_View_Fullscreen->setCheckable(true);
    // Esc in full screen: the canvas's Esc cascade, whose last step leaves full screen; the key is
    // the canvas's own otherwise.
    Action_Leave_Fullscreen = make(nullptr, "Action_Leave_Fullscreen", N_("Leave Fullscreen"),
                                   {QKeySequence(Qt::Key_Escape)}, [this] {
                                       // Full screen is left directly only when there is no key
                                       // handler or the cascade returns false; a true result means
                                       // Esc has been dealt with.
                                       if (!FMain.Logic().Keys || !FMain.Logic().Keys->EscCascade())
                                           SetFullScreen(false);
                                   });
    Action_Leave_Fullscreen->setEnabled(false);
    view->addSeparator();
    for (QAction* a :
         {FMain.Action_View_Reset, FMain.Action_View_Rotate_Left, FMain.Action_View_Rotate_Right})
        if (a) view->addAction(a);
    view->addSeparator();
    // An action of this name made elsewhere on the form is adopted, not doubled. Either way the
    // member is set, and PrepareForSleep can trigger it on waking.
    if (!FMain.findChild<QAction*>("Action_Reset_Screen_Cache"))
        Action_Reset_Screen_Cache = make(view, "Action_Reset_Screen_Cache", N_("Reset Screen"), {}, [this] {
            FMain.Logic().Sim().ResetScreenCache();
            FMain.Logic().DoOnResize();
        });
    else
        Action_Reset_Screen_Cache = FMain.findChild<QAction*>("Action_Reset_Screen_Cache");
    Action_Reset_Screen_Cache->setStatusTip(Tr(N_("Rebuilds the canvas's picture of the painting")));
    Action_Reset_Screen_Cache->setToolTip(Action_Reset_Screen_Cache->statusTip());
    Action_Refresh_UI = make(view, "RefreshUI1", N_("Refresh UI"), {}, [this] {
        // The width trick: one pixel wider and back makes every panel lay itself out again.
        FMain.resize(FMain.width() + 1, FMain.height());
        // Pending events run between the two sizes, so the panels get to lay themselves out at the
        // wider one before it is taken back.
        QCoreApplication::processEvents();
        FMain.resize(FMain.width() - 1, FMain.height());
        if (Settings) Settings->RefreshUI();
    });
    QMenu* help = FindOrAddMenu(bar, "MenuHelp", N_("&Help"));
    Action_Help = make(help, "Action_Help", N_("Help"), {QKeySequence(Qt::Key_F1)}, [this] {
        if (OnHelp) OnHelp();
    });
    Action_Check_Update = make(help, "Action_Check_Update", N_("Update"), {}, [this] {
        if (OnCheckUpdate) OnCheckUpdate();
    });
    // Menus added later by the panels' bindings (Colour, Window) go before Help.
    bar->installEventFilter(this);
    OrderMenuBar();
}

// Sorts the bar by the names in the table, and puts the rest before Help in the order they had.
// For File, Help, X the known list is File, Help, the insert position is 1, and the result is
// File, X, Help.
void TMainWindowFrame::OrderMenuBar() {
    // Cleared at the start, so that a menu added from here on can queue another run.
    FMenuOrderQueued = false;
    QMenuBar* bar = FMain.menuBar();
    static const char* const order[] = {"MenuFile", "MenuPaint",  "MenuLayer", "MenuColour",
                                        "MenuView", "MenuWindow", "MenuHelp"};
    QList<QAction*> known, others;
    for (const char* name : order)
        for (QAction* a : bar->actions())
            if (a->menu() && a->menu()->objectName() == name) known.push_back(a);
    for (QAction* a : bar->actions())
        if (!known.contains(a)) others.push_back(a);
    // Menus of no known place keep their order, before Help.
    QList<QAction*> wanted = known;
    // Without a Help menu at the end the position is the list's size, and the unknown menus are
    // simply appended.
    const qsizetype help = wanted.isEmpty() || wanted.back()->menu()->objectName() != "MenuHelp"
                               ? wanted.size()
                               : wanted.size() - 1;
    for (qsizetype i = 0; i < others.size(); ++i)
        wanted.insert(help + i, others[i]);
    // Leaves a bar that is already in order untouched, so its actions are not taken out and put
    // back for nothing.
    if (wanted == bar->actions()) return;
    // Adding the actions again sends ActionAdded events to the bar; the flag keeps the filter from
    // queueing another ordering for them.
    FOrderingMenus = true;
    for (QAction* a : wanted)
        bar->removeAction(a);
    bar->addActions(wanted);
    FOrderingMenus = false;
}

// Gives the placement worth storing. In full screen the form's own geometry is just the screen's,
// so the values saved on entry are returned; for a maximised window it is the geometry it would
// return to.
void TMainWindowFrame::StoredPlacement(QRect& geometry, bool& maximized) const {
    if (FullScreen()) {
        maximized = FSavedMaximized;
        geometry = FSavedGeometry;
    } else {
        maximized = FMain.isMaximized();
        geometry = maximized ? FMain.normalGeometry() : FMain.geometry();
    }
}

bool TMainWindowFrame::FullScreen() const {
    return FMain.Logic().FFullScreen;
}

// Switches the mode and keeps the tick, the Esc action and the settings panel in step with it.
// Asking for the current mode does nothing, which also protects the saved placement from being
// overwritten by the full-screen one.
void TMainWindowFrame::SetFullScreen(bool on) {
    TMainWindow& w = FMain.Logic();
    if (w.FFullScreen == on) return;
    // Set before any window moves or shows, because the event filter and StoredPlacement consult
    // it during the switch.
    w.FFullScreen = on;
    if (on) {
        // Must be read before the state and geometry change below; leaving full screen and
        // StoredPlacement both depend on these two values.
        FSavedMaximized = FMain.isMaximized();
        FSavedGeometry = FSavedMaximized ? FMain.normalGeometry() : FMain.geometry();
        if (!FRemind) FRemind = new TFormFullScreenRemind(&FMain, FMain.UseAlphaBlend);
        QScreen* s = FMain.screen() ? FMain.screen() : QGuiApplication::primaryScreen();
        if (FSavedMaximized) FMain.setWindowState(FMain.windowState() & ~Qt::WindowMaximized);
        // Without a window manager the state alone does not move the window (a new geometry
        // clears the state: it comes second).
        if (s) FMain.setGeometry(s->geometry());
        FMain.setWindowState(FMain.windowState() | Qt::WindowFullScreen);
        FRemind->show();
        FRemind->raise();
        KeepToolWindowsAbove(true);
    } else {
        if (FRemind) FRemind->close();
        // The tool windows are released while the form still fills the screen, before its state is
        // cleared.
        KeepToolWindowsAbove(false);
        FMain.setWindowState(FMain.windowState() & ~Qt::WindowFullScreen);
        if (FSavedMaximized) {
            FMain.showMaximized();
        } else {
            FMain.showNormal();
            if (FSavedGeometry.isValid()) FMain.setGeometry(FSavedGeometry);
        }
    }
    if (Console) {
        const QWidget* canvas = FMain.centralWidget();
        Console->Display("ClientPanel " + std::to_string(FMain.width()) + " " +
                         std::to_string(canvas ? canvas->width() : 0) + " " +
                         std::to_string(FMain.Viewer() ? FMain.Viewer()->width() : 0));
    }
    if (Settings) {
        Settings->SetFullscreenMode(on);
        if (!on) Settings->UpdateNormalCaption();
    }
    if (Action_View_Fullscreen) Action_View_Fullscreen->setChecked(on);
    if (Action_Leave_Fullscreen) Action_Leave_Fullscreen->setEnabled(on);
    // Posted last, so the message finds the window state and the actions already switched.
    if (w.Host.PostMessage) w.Host.PostMessage(WM_REFRESH_LAYOUT_AND_CACHE);
}

// Makes the form the owner of the open tool windows, or takes the ownership away again. A window
// that has no native handle yet is passed over here; the Show case of the event filter gives it
// its owner when it appears in full screen.
void TMainWindowFrame::KeepToolWindowsAbove(bool on) {
    QWindow* owner = on ? FMain.windowHandle() : nullptr;
    for (QWidget* t : QApplication::topLevelWidgets()) {
        // The whole window type is compared, since Qt::Tool shares bits with other types such as
        // dialogs and a plain bit test would catch those too.
        if (t == &FMain || t == FRemind || (t->windowFlags() & Qt::WindowType_Mask) != Qt::Tool) continue;
        QWindow* wh = t->windowHandle();
        // A window with the right owner already is left alone, which spares it the hide and show
        // below.
        if (!wh || wh->transientParent() == owner) continue;
        wh->setTransientParent(owner);
        if (!t->isVisible()) continue;
        // The window manager reads a window's owner when it maps the window: an owned window sits
        // in its owner's layer, above it, also while the owner fills the screen.
        const QRect g = t->geometry();
        t->hide();
        t->show();
        // Mapping a window again lets the window manager choose a new place, so the old one is put
        // back if it changed.
        if (t->geometry() != g) t->setGeometry(g);
        t->raise();
    }
}

void TMainWindowFrame::AlignWindows() {
    if (FullScreen()) SetFullScreen(false);
    // Checked after leaving full screen, because that may bring back a maximised window, and the
    // layout needs one that takes a plain position and size.
    if (FMain.isMaximized()) FMain.showNormal();
    QScreen* s = FMain.screen() ? FMain.screen() : QGuiApplication::primaryScreen();
    InitLayout(false, s, Settings ? Settings->AlignWindowRight() : true);
    QCoreApplication::processEvents();
}

// Places the settings panel first and fits the form into the width that the panel leaves, at its
// left or right. Then the whole view and the start page follow, if they exist. A null monitor
// leaves everything as it is.
void TMainWindowFrame::InitLayout(bool useWorkAreaHeight, QScreen* monitor, bool alignToRight) {
    if (!monitor) return;
    // A window the window manager has not mapped yet is placed by it when it maps (its own idea of a
    // place, and the frame it adds): the layout is made again once the window shows on the screen.
    QWindow* own = FMain.windowHandle();
    // A newer layout replaces one still waiting for the window to show.
    FLayoutOnExpose = nullptr;
    if (own && FMain.isVisible() && !own->isExposed())
        FLayoutOnExpose = [this, useWorkAreaHeight, monitor = QPointer<QScreen>(monitor), alignToRight] {
            if (monitor && !FullScreen()) InitLayout(useWorkAreaHeight, monitor, alignToRight);
        };
    if (Console) Console->Display(alignToRight ? "InitLayout R" : "InitLayout L");
    TMainWindow& w = FMain.Logic();
    const QRect work = monitor->availableGeometry();
    QScreen* mainScreen = FMain.screen() ? FMain.screen() : monitor;
    const int height =
        DefaultLayoutHeight(useWorkAreaHeight, Rect(monitor->geometry()),
                            Rect(useWorkAreaHeight ? mainScreen->availableGeometry() : work), w.FDPIScale);
    int margin = 0;
    if (Settings) {
        Settings->IsDefaultHeight = !useWorkAreaHeight;
        Settings->resize(Settings->minimumWidth(), Settings->height());
        Settings->FitClientArea(monitor, height, alignToRight);
        // Read only after the panel has been resized and fitted, since its final width with the
        // frame is what the form must leave free. With no panel the margin stays 0.
        margin = Settings->frameGeometry().width();
    }
    if (Console) Console->Display("FitClientArea");
    const TLayoutRect r = FitClientArea(Rect(work), margin, alignToRight);
    // move() places the outer frame but resize() sets the inside, so the frame's share is taken
    // off. For a fitted width of 1200 and a frame 8 wide, the form is resized to 1192; neither
    // side goes below 100.
    const QSize frame = FMain.frameGeometry().size() - FMain.geometry().size();
    // Raised over both the move and the resize and lowered even when one of them throws;
    // DoOnResize is then called once for the final size.
    w.FDoOnResizePending = true;
    try {
        FMain.move(r.Left, r.Top);
        FMain.resize(std::max(r.Width - frame.width(), 100), std::max(r.Height - frame.height(), 100));
    } catch (...) {
        w.FDoOnResizePending = false;
        throw;
    }
    w.FDoOnResizePending = false;
    w.DoOnResize();
    // The whole view, when it exists, goes to the top left of the monitor, as wide as the panel.
    if (TFormThumbnail* v = WholeView.Window) {
        // Scales the offsets with the DPI: at 1.5 the 90 and 30 become 135 and 45.
        const auto scaled = [&w](int px) { return static_cast<int>(std::lround(px * w.FDPIScale)); };
        v->move(work.left() + scaled(90), work.top() + scaled(30));
        if (Settings) v->resize(Settings->width(), v->height());
    }
    // The start page lays itself out again and sits centred over the arranged window.
    if (TFormWelcome* welcome = FMain.findChild<TFormWelcome*>()) {
        welcome->FixInitUIBugPending = true;
        welcome->CentreOnOwner();
    }
}

bool TMainWindowFrame::LooksUnplaced() const {
    const QPoint settingsPos = Settings ? Settings->pos() : QPoint(0, 0);
    // The lw:: prefix is needed: inside the class the bare name finds this member, which takes no
    // arguments. A missing settings panel counts as standing at 0, 0.
    return lw::LooksUnplaced({FMain.x(), FMain.y(), FMain.width(), FMain.height()}, settingsPos.x(),
                             settingsPos.y(), FMain.Logic().FDPIScale);
}

// Opens the first local file and ignores the rest: for a web link, a.png and b.png, only a.png is
// loaded. The result tells whether a local file was found, not whether it loaded.
bool TMainWindowFrame::DropFiles(const QList<QUrl>& urls) {
    if (Console) Console->Display("WMDropFfiles: " + std::to_string(urls.size()), 2);
    for (const QUrl& u : urls) {
        if (!u.isLocalFile()) continue; // a web address or a remote file is not opened
        // The whole path, however long.
        const std::string path = u.toLocalFile().toStdString();
        FMain.raise();
        FMain.activateWindow();
        if (FMain.ProgramContext()) FMain.ProgramContext()->MakeCurrent();
        FMain.ArtworkOps().LoadGeneralFile(path);
        FMain.RenderAndRepaint();
        return true;
    }
    return false;
}

// The rule for keys bound to the window: hotkeys are not suspended, the host reports the form in
// focus, and no text field has the keyboard. A host without the FormInFocus hook allows none.
bool TMainWindowFrame::ShortcutAllowed() const {
    if (FHotkeysSuspended) return false;
    const TMainWindowHost& h = FMain.Logic().Host;
    if (!(h.FormInFocus && h.FormInFocus())) return false;
    return !IsTextInput(QApplication::focusWidget());
}

// Watches events of the whole program, so each case checks whose event it is. Returning true keeps
// the event from its receiver; most cases only react and let it pass on. Hints get the first look.
bool TMainWindowFrame::eventFilter(QObject* watched, QEvent* e) {
    if (!FMain.FLogic) return false; // the window is going
    if (HintEvent(watched, e)) return true;
    switch (e->type()) {
    case QEvent::Resize:
        if (watched == &FMain && FSizeGrip)
            FSizeGrip->move(FMain.width() - FSizeGrip->width(), FMain.height() - FSizeGrip->height());
        break;
    case QEvent::ActionAdded:
        // A menu added to the bar takes its place once its name is set.
        if (watched == FMain.menuBar() && !FOrderingMenus && !FMenuOrderQueued) {
            FMenuOrderQueued = true;
            QMetaObject::invokeMethod(this, &TMainWindowFrame::OrderMenuBar, Qt::QueuedConnection);
        }
        break;
    case QEvent::WindowStateChange:
        if (watched == &FMain && FMain.Logic().Host.PostMessage)
            FMain.Logic().Host.PostMessage(WM_UPDATE_SIZE_BOX);
        break;
    case QEvent::Expose:
        if (FLayoutOnExpose && watched == FMain.windowHandle() && FMain.windowHandle()->isExposed()) {
            // After the events of the mapping (the manager's placement and frame) have arrived.
            QTimer::singleShot(0, this, [this] {
                // Taken out before it is called, because InitLayout clears or refills
                // FLayoutOnExpose and would otherwise destroy the function while it runs. If
                // several expose events queued a timer, the later ones find nothing to do.
                if (auto layout = std::move(FLayoutOnExpose)) {
                    FLayoutOnExpose = nullptr;
                    layout();
                }
            });
        }
        break;
    case QEvent::Show:
        // A tool window that shows while the main window fills the screen is owned by it from its
        // mapping on (the show event comes before the window manager sees the window).
        if (auto* t = qobject_cast<QWidget*>(watched); t && FullScreen() && t != &FMain && t != FRemind &&
                                                       t->isWindow() &&
                                                       (t->windowFlags() & Qt::WindowType_Mask) == Qt::Tool)
            if (QWindow* wh = t->windowHandle(); wh && wh->transientParent() != FMain.windowHandle())
                wh->setTransientParent(FMain.windowHandle());
        break;
    case QEvent::Shortcut: {
        auto* a = qobject_cast<QAction*>(watched);
        // Only actions owned by the form are judged here; shortcuts of other windows pass
        // untouched.
        if (!a || a->parent() != &FMain) break;
        // Program-wide keys (the tool windows' F2 to F7) run from every window, except in a pause.
        const bool allowed = a->shortcutContext() == Qt::ApplicationShortcut
                                 ? !FHotkeysSuspended && !IsTextInput(QApplication::focusWidget())
                                 : ShortcutAllowed();
        // Swallowing the event keeps the action from triggering at all.
        if (!allowed) return true;
        FMain.Logic().ResetIdle();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (qobject_cast<QMenu*>(watched)) FMain.Logic().ResetIdle();
        break;
    case QEvent::DragEnter:
        if (watched == &FMain) {
            auto* d = static_cast<QDragEnterEvent*>(e);
            // One local file among the dragged addresses is enough to accept; a drag with only web
            // addresses falls through unaccepted.
            if (d->mimeData() && d->mimeData()->hasUrls())
                for (const QUrl& u : d->mimeData()->urls())
                    if (u.isLocalFile()) {
                        d->acceptProposedAction();
                        return true;
                    }
        }
        break;
    case QEvent::Drop:
        if (watched == &FMain) {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->mimeData() && d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                // Opened once the drop has ended: the drag source is not kept waiting for the load.
                const QList<QUrl> urls = d->mimeData()->urls();
                // The list is captured by value, since the event and its mime data may be gone
                // when the queued call runs.
                QMetaObject::invokeMethod(
                    this, [this, urls] { DropFiles(urls); }, Qt::QueuedConnection);
                return true;
            }
        }
        break;
    default:
        break;
    }
    return false;
}

// Called with true before sleep and false after it; the two calls set and lift the same pause. On
// waking, the canvas picture is rebuilt through the Reset Screen action, not by a direct call, so
// the action's own context and repaint steps run too.
void TMainWindowFrame::PrepareForSleep(bool sleeping) {
    TMainWindow& w = FMain.Logic();
    if (sleeping) {
        w.SetPauseForDialogInteraction(true);
        if (Console) Console->Display("SUSPEND at " + TimeText(), 2);
        return;
    }
    if (Console) Console->Display("RESUME at " + TimeText(), 2);
    w.SetPauseForDialogInteraction(false);
    if (Action_Reset_Screen_Cache) Action_Reset_Screen_Cache->trigger();
}

// An empty rectangle stands for no screen at all; ScreenChanged tests for it before it uses the
// remembered area.
QRect TMainWindowFrame::WorkArea() const {
    QScreen* s = FMain.screen() ? FMain.screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void TMainWindowFrame::ConnectScreen(QScreen* s) {
    connect(s, &QScreen::geometryChanged, this, &TMainWindowFrame::ScreenChanged);
    connect(s, &QScreen::availableGeometryChanged, this, &TMainWindowFrame::ScreenChanged);
    connect(s, &QScreen::logicalDotsPerInchChanged, this, &TMainWindowFrame::ScreenChanged);
}

// Follows the screens present now and those plugged in later, then records the work area that the
// first change will be compared with.
void TMainWindowFrame::WatchScreens() {
    for (QScreen* s : QGuiApplication::screens())
        ConnectScreen(s);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        ConnectScreen(s);
        ScreenChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] {
        // Queued because Qt reports the removal before it moves windows off the screen; handled at
        // once, the form could still name the vanished screen as its own.
        QMetaObject::invokeMethod(this, &TMainWindowFrame::ScreenChanged, Qt::QueuedConnection);
    });
    FLastScreenRect = WorkArea();
    UpdateDPI();
}

void TMainWindowFrame::ScreenChanged() {
    QScreen* s = FMain.screen() ? FMain.screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    // Physical pixels, for the console only: 1920x1080 at a ratio of 2 is shown as 3840x2160. The
    // placement below works in logical units.
    const QSize px = s->geometry().size() * s->devicePixelRatio();
    if (Console) {
        Console->Display(
            "Screen changed to " + std::to_string(px.width()) + "x" + std::to_string(px.height()) + ".", 2);
        Console->Display("MakeFormWithinScreen");
    }
    UpdateDPI();
    const QRect now = s->availableGeometry();
    // Needs the old and the new work area together, so FLastScreenRect may be replaced only at the
    // end.
    if (Settings && FLastScreenRect.isValid()) Settings->MakeFormWithinScreen(FLastScreenRect, now);
    if (FullScreen()) {
        // The form must cover the changed screen; as in SetFullScreen, the geometry comes first
        // and the state after it, since a new geometry can clear the state.
        FMain.setGeometry(s->geometry());
        FMain.setWindowState(FMain.windowState() | Qt::WindowFullScreen);
    }
    if (KeepFormsOnScreen) KeepFormsOnScreen();
    FLastScreenRect = now;
}

} // namespace lw
