/*
 * Connects signals, event filters and callbacks at start-up so that menu items, file actions and
 * panels follow the state of other parts of the program. Each Bind function stands alone and
 * leaves its connections behind when it returns. Objects that may go before a callback runs are
 * mostly held by QPointer or used as the connection's context.
 */
#include "uSettingsWindowFollowers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include "uBrushHead.h"
#include "uFileIO.h"
#include "uFormConsole.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uMainWindow.h"
#include "uToolFrames.h"

namespace lw {

namespace {

// Ticks the item while the window shows, however it was shown or closed.
class TShownFollower : public QObject {
public:
    // The action is the parent, so the follower is deleted with it. The tick is set once here
    // because a window already showing sends no further Show event.
    TShownFollower(QWidget& Window, QAction& Item) : QObject(&Item), FWindow(&Window), FItem(&Item) {
        Window.installEventFilter(this);
        Item.setChecked(Window.isVisible());
    }
    ~TShownFollower() override {
        // FWindow is null when the window went first; there is then no filter left to remove.
        if (FWindow) FWindow->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override {
        if (Watched == FWindow && (E->type() == QEvent::Show || E->type() == QEvent::Hide) && FItem)
            FItem->setChecked(E->type() == QEvent::Show);
        // The event is only watched; returning true would keep it from the window.
        return false;
    }

private:
    QPointer<QWidget> FWindow;
    QPointer<QAction> FItem;
};

} // namespace

void BindConsoleMenuItem(TFormSettings& Settings, TFormConsole& Console) {
    auto* item = Settings.findChild<QAction*>("Console1");
    if (!item) return;
    QPointer<TFormConsole> console(&Console);
    // QAction::triggered is not emitted by setChecked, so the follower's ticking of the item does
    // not come back here and show or close the console again.
    QObject::connect(item, &QAction::triggered, &Console, [console](bool checked) {
        if (!console) return;
        if (checked) {
            if (!console->isVisible()) console->show();
            console->raise();
        } else {
            console->close();
        }
    });
    new TShownFollower(Console, *item);
}

void BindFileBusyToActionBar(TFormSettings& Settings) {
    QPointer<TFormSettings> s(&Settings);
    // The earlier handler is kept and called first, so binding here does not cut off another
    // listener.
    auto prior = FileIOManager.OnBusyChange;
    FileIOManager.OnBusyChange = [prior, s](bool busy) {
        if (prior) prior(busy);
        if (s) s->SetActionBarEnabled(!busy);
    };
}

void BindPasteEnabled(TFormMain& Main, TFormSettings& Settings) {
    QPointer<QAction> paste(Main.Action_Paste);
    Settings.Host.EnablePaste = [paste](bool on) {
        if (paste) paste->setEnabled(on);
    };
    if (QClipboard* c = QGuiApplication::clipboard())
        QObject::connect(c, &QClipboard::dataChanged, &Settings,
                         [&Settings] { Settings.UpdateActionIconEnabled(); });
    // dataChanged reports only later changes; this call covers what the clipboard holds at
    // start-up.
    Settings.UpdateActionIconEnabled();
}

void BindPanelHover(TFormMain& Main, TFormSettings& Settings) {
    // The list is built once: a page whose host does not exist at this point is left out of the
    // fading.
    std::vector<TFormDockable*> panels{&Settings};
    for (int t = 0; t < MainTabCount; ++t)
        if (TToolHost* h = Settings.MainTabInfo(TMainTabs(t))) panels.push_back(h);
    QTimer* timer = Main.HoverTimer();
    for (TFormDockable* p : panels) {
        // BrushHead is read at each call, so a null one simply counts as not stroking.
        p->OnGetIsStroking = [] { return BrushHead && BrushHead->IsStroking(); };
        p->OnGetTimerHover = [timer] { return timer; };
    }
    // Without a timer the callbacks above still stand and return null, but no panel fades by
    // itself.
    if (!timer) return;
    QPointer<TFormMain> main(&Main);
    QObject::connect(timer, &QTimer::timeout, &Settings, [main, panels] {
        if (!main || main->Logic().Idling() || QApplication::activeModalWidget() ||
            QGuiApplication::applicationState() != Qt::ApplicationActive)
            return;
        for (TFormDockable* p : panels)
            p->AutoSemiHide(main, false);
    });
}

} // namespace lw
