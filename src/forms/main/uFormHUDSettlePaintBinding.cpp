#include "uFormHUDSettlePaintBinding.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include "uAutoSettler.h"
#include "uCommon.h"
#include "uCacheManager.h"
#include "uFileIO.h"
#include "uFormHUDSettlePaint.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormUtils.h"
#include "uFrBrush.h"
#include "uGLContext.h"
#include "uIniFile.h"
#include "uSimLayers.h"
#include "uUndoManager.h"
#include "uMainWindow.h"
#include "uPaintOps.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"

namespace lw {

namespace {

// The timer stays above the painting, never above what waits for the user: a modal box or the start
// page that comes on the screen under it moves it aside, and once that window goes the timer goes
// back where the user had it (unless the user has moved it meanwhile).
class TSettleTimerAside : public QObject {
public:
    explicit TSettleTimerAside(TFormHUDSettlePaint& Timer) : QObject(&Timer), FTimer(&Timer) {
        qApp->installEventFilter(this);
    }
    void Avoid(QWidget* W) {
        if (!FTimer || !FTimer->isVisible() || !W || !W->isVisible()) return;
        const QScreen* screen = W->screen();
        if (!screen) return;
        const QRect box = FTimer->frameGeometry();
        const QPoint to = PlaceBeside(box, W->frameGeometry(), screen->availableGeometry(), 8);
        if (to == box.topLeft()) return;
        if (!FAside) FHome = box.topLeft();
        FAside = W;
        FAsidePos = to;
        FTimer->move(to);
    }
    // What is on the screen now that the timer shows.
    void AvoidShown() {
        if (QWidget* modal = QApplication::activeModalWidget()) Avoid(modal);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "FormWelcome" && w->isVisible()) Avoid(w);
    }

protected:
    bool eventFilter(QObject* O, QEvent* E) override {
        const QEvent::Type t = E->type();
        if (t != QEvent::Show && t != QEvent::Hide) return false;
        auto* w = qobject_cast<QWidget*>(O);
        if (!w || !w->isWindow() || w == FTimer) return false;
        if (t == QEvent::Show && (w->isModal() || w->objectName() == "FormWelcome")) {
            // Once the window has its place (a dialog centres itself as it shows).
            QTimer::singleShot(0, this, [this, p = QPointer<QWidget>(w)] { Avoid(p); });
        } else if (t == QEvent::Hide && w == FAside) {
            if (FTimer && FTimer->pos() == FAsidePos) FTimer->move(FHome);
            FAside = nullptr;
        }
        return false;
    }

private:
    QPointer<TFormHUDSettlePaint> FTimer;
    QPointer<QWidget> FAside;
    QPoint FHome, FAsidePos;
};

} // namespace

std::shared_ptr<void> BindSettleOverlay(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim,
                                        TFormHUDSettlePaint& Form) {
    TSettleOverlayLogic& o = Form.Logic();
    TSettingsModel& m = Sim.Settings;
    TMainWindow& w = Main.Logic();
    TPaintOps& ops = Main.PaintOps();
    QPointer<TFormHUDSettlePaint> form(&Form);
    QPointer<TFrBrush> brush(qobject_cast<TFrBrush*>(Settings.Frame(mtBrush)));

    // ---- the settle: the main window's, with its hint, busy cursor and cache refresh
    // Reached from the window's button (Qt's event loop) as well as from the frame loop's countdown.
    o.Host.MainSettlePaint = [&ops, gl = Main.ProgramContext()](float degree, bool saveUndo, bool overrideRegional,
                                                               bool screenHint) {
        if (gl) gl->EnsureCurrent();
        ops.SettlePaint(degree, saveUndo, overrideRegional, screenHint);
        if (CacheManager) CacheManager->UpdateAllCache();
        if (ops.Host.RefreshThumbnails) ops.Host.RefreshThumbnails();
        if (ops.Host.AfterPaintChange) ops.Host.AfterPaintChange();
    };
    // A countdown never settles into a painting that is being saved, loaded or changed.
    o.Host.BusyForSettle = [] {
        return (Paper && Paper->IsBusy()) || (UndoManager && UndoManager->IsBusy()) || FileIOManager.IsBusy();
    };
    ops.Host.OverlaySettlePaint = [&o] { o.SettlePaint(true, false, true, false); };
    ops.Host.SettleDegree = [&o] { return o.SettleDegree(); };
    w.Host.AutoSettlerCanGoIdle = [&o] { return o.AutoSettler().CanGoIdle(); };
    w.Modes.QuickStroke.Host.SetSettlePaintFastMode = [&o](bool on) { o.SetInFastMode(on); };
    if (w.Stroke) w.Stroke->Host.CancelLastStrokeRegistration = [&o] { o.CancelLastStrokeRegistration(); };
    // A removed layer stops the countdown.
    TLayerManager* lm = Paper ? Paper->LayerManager.get() : nullptr;
    if (lm) {
        auto prior = lm->OnDeleteLayer;
        lm->OnDeleteLayer = [prior, &o](TLayerManager* s) {
            if (prior) prior(s);
            o.ReStartTimer(true);
        };
    }

    // ---- the settling-timer buttons of the brush panel and the settings window
    using S = TSettingsCtl;
    QPointer<TAppMenuPage> appMenu(Settings.AppMenu);
    auto setButtons = [brush, appMenu, &m](bool down) {
        if (appMenu) appMenu->ShowWindowState(awSettlePaintTimer, down);
        if (brush)
            if (auto* b = qobject_cast<QToolButton*>(brush->Control("Button_Toggle_HUDSettlePaintTimer"))) {
                const QSignalBlocker block(b);
                b->setChecked(down);
            }
        if (m.Bool(S::Button_Toggle_HUDSettlePaintTimer) != down)
            m.SetValueSilently(S::Button_Toggle_HUDSettlePaintTimer, down ? 1.0 : 0.0);
    };
    auto* aside = new TSettleTimerAside(Form);
    auto toggle = [form, setButtons, &m, aside](bool down) {
        if (!form) return;
        if (down) {
            form->ShowInit(m.Bool(TBrushCtl::Switch_AutoSettle));
            // Whole on the screen (a place stored at another scale may lie beyond its edge), and
            // not over a box that waits for the user.
            KeepWholeOnWorkArea(form);
            aside->AvoidShown();
        } else {
            form->close();
        }
        setButtons(down);
    };
    // Closed by the user (not by the quit, which keeps the buttons as they are for the next run).
    Form.OnClosed = [setButtons] {
        if (!AppQuitting) setButtons(false);
    };
    const int token = m.OnChange(S::Button_Toggle_HUDSettlePaintTimer,
                                 [toggle, &m](TSettingId id) { toggle(m.Bool(id)); });
    // The App Menu's window button shows and closes it (the button has set the row already).
    if (Settings.AppMenu) {
        Settings.AppMenu->Host.ShowWindow[awSettlePaintTimer] = toggle;
        Settings.AppMenu->BindActions();
    }

    // ---- the brush panel: its switch and countdown bar mirror the overlay's
    if (brush) {
        brush->Host.SetSettleSwitch = [&o](bool on) { o.SetAutoSettleEnabled(on); };
        brush->Host.ToggleSettlePaintUI = toggle;
        o.Host.BrushPanelProgress = [brush](int32_t max, int32_t value) {
            if (!brush) return;
            if (auto* bar = qobject_cast<QProgressBar*>(brush->Control("ProgressBar_AutoSettle"))) {
                bar->setRange(0, max);
                bar->setValue(value);
            }
        };
        o.ResendMirrors();
    }

    // ---- start-up: the switch from the brush panel's, beta features, the stored values, the
    // toggler, and the window shown when its button was down
    Form.Init(m.Bool(TBrushCtl::Switch_AutoSettle));
    Form.SetBetaFeature(Settings.BetaFeatures() > 2 && Settings.UserLevelDev());
    QPointer<TFormHUDSettlePaint> overlay(&Form);
    Settings.Host.SetSettleOverlayBetaFeature = [overlay](bool on) {
        if (overlay) overlay->SetBetaFeature(on);
    };
    TIniFile* ini = Settings.Storages.CasualIni;
    const bool placed = ini && Form.RestoreFromStorage(*ini);
    Main.ToolWinToggler.RegisterWindow(&Form);
    // Shown once the main window is up (a window shown before it would end up beneath it).
    // Without a stored placement it sits at the top right of the main window.
    QTimer::singleShot(0, &Form, [toggle, &m, &Main, &Form, placed] {
        if (!placed) {
            const QRect g = Main.frameGeometry();
            Form.move(g.right() - Form.width() - 40, g.top() + 80);
        }
        toggle(m.Bool(S::Button_Toggle_HUDSettlePaintTimer));
    });

    struct TUnbind {
        TMainWindow& W;
        TPaintOps& Ops;
        TSettleOverlayLogic& O;
        TSettingsModel& M;
        QPointer<TFrBrush> Brush;
        QPointer<TFormHUDSettlePaint> Form;
        int Token;
        TIniFile* Ini; // the "_extra" file, written out by the settings window as it goes
        ~TUnbind() {
            if (Form && Ini) Form->SaveToStorage(*Ini);
            M.Unsubscribe(Token);
            O.Host.MainSettlePaint = nullptr;
            O.Host.BusyForSettle = nullptr;
            O.Host.BrushPanelProgress = nullptr;
            Ops.Host.OverlaySettlePaint = nullptr;
            Ops.Host.SettleDegree = nullptr;
            W.Host.AutoSettlerCanGoIdle = nullptr;
            W.Modes.QuickStroke.Host.SetSettlePaintFastMode = nullptr;
            if (W.Stroke) W.Stroke->Host.CancelLastStrokeRegistration = nullptr;
            if (Brush) Brush->Host.SetSettleSwitch = Brush->Host.ToggleSettlePaintUI = nullptr;
            if (Form) Form->OnClosed = nullptr;
        }
    };
    return std::make_shared<TUnbind>(w, ops, o, m, brush, form, token, ini);
}

} // namespace lw
