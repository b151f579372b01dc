/*
 * Wires the dial, the colour capturer and the hand tracker to the main window by filling callback
 * slots on the devices, the window's host and the settings window. Both binding functions return a
 * token whose destructor takes down the event and frame-loop callbacks, so the caller must keep it
 * for as long as the devices should work. The callbacks hold the windows weakly but the logic and
 * the devices by plain reference, so the tokens must go while those still live. The epoxy header
 * stands first because it has to precede other OpenGL headers.
 */
#include <epoxy/gl.h>

#include "uDeviceLibsBinding.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "uBrushHead.h"
#include "uConsole.h"
#include "uExPanel.h"
#include "uFormLeapMotion.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrBrush.h"
#include "uFrPaperOp.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uHandTrackingStep.h"
#include "uIniFile.h"
#include "uInput.h"
#include "uLeapHandState.h"
#include "uMainWindow.h"
#include "uMainWindowKeys.h"
#include "uPaintSim.h"
#include "uPointerToStroke.h"
#include "uQtTranslate.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"

namespace lw {

namespace {

// A view interaction (pan, zoom, rotate) or a touch in progress: the devices wait.
bool ViewBusy(TMainWindow& w) {
    if (w.CursorManager && w.CursorManager->InInteractState()) return true;
    // The flag tells only what the last pointer was, so a held mouse button must also show that
    // the touch is still going on.
    return w.Stroke && w.Stroke->FLastPointerIsTouch && QGuiApplication::mouseButtons() != Qt::NoButton;
}

} // namespace

// Sends the dial's clicks, turns and failed start to w.Keys, and the menu toggles of w.Keys back
// to the dial. The dial's callbacks look at w.Keys when they run, but the toggle slot is filled
// only if it exists at this call.
std::shared_ptr<void> BindDialEvents(TFormMain& Main, TInputManager& Input) {
    TMainWindow& w = Main.Logic();
    TSurfaceDial& dial = *Input.SurfDial;
    QPointer<TFormMain> main(&Main);
    dial.OnClick = [&w](TSurfaceDial& d) {
        if (w.Keys) w.Keys->OnSurfDialClick(d.SelectedItem() != 0);
    };
    dial.OnRotate = [&w, &dial, main](float Delta) {
        if (!w.Keys) return;
        // Stays (0, 0) when the viewer is gone; otherwise it is the pointer in the viewer's own
        // coordinates.
        TPoint2i at{0, 0};
        if (main && main->Viewer()) {
            const QPoint p = main->Viewer()->mapFromGlobal(QCursor::pos());
            at = {p.x(), p.y()};
        }
        // Comes before the handler, so that GL work done for the turn reaches the program's
        // context.
        if (main && main->ProgramContext()) main->ProgramContext()->EnsureCurrent();
        w.Keys->OnSurfDialRotate(Delta, at, BrushHead && BrushHead->IsStroking(), dial.SelectedItem() != 0);
    };
    dial.OnInitFail = [&w](TSurfaceDial&) {
        if (w.Keys) w.Keys->OnSurfDialInitFail();
    };
    if (w.Keys)
        w.Keys->DialOnMenuVisibleToggle = [&dial](bool visible, int selected) {
            dial.OnMenuVisibleToggle(visible, selected);
        };
    // Console lines never interleave with the dial's processing.
    if (Console) PauseDialAroundConsoleLines(*Console, dial);

    struct TUnbind {
        TMainWindow& W;
        TSurfaceDial& Dial;
        ~TUnbind() {
            Dial.OnClick = Dial.OnInitFail = nullptr;
            Dial.OnRotate = nullptr;
            if (W.Keys) W.Keys->DialOnMenuVisibleToggle = nullptr;
            // The console is tested again, as it may have gone since the binding; its hooks would
            // otherwise outlast the dial's binding.
            if (Console) {
                Console->SetOnBeforeDisplay(nullptr);
                Console->SetOnAfterDisplay(nullptr);
            }
        }
    };
    // The caller sees a shared_ptr<void>, yet ~TUnbind still runs, because the pointer remembers
    // the type it was made with.
    return std::make_shared<TUnbind>(w, dial);
}

std::shared_ptr<void> BindDeviceLibraries(TFormMain& Main, TFormSettings& Settings, TInputManager& Input) {
    TMainWindow& w = Main.Logic();
    TSettingsModel& m = w.Sim().Settings;
    TSurfaceDial& dial = *Input.SurfDial;
    TColorCapturer& capturer = *Input.ColorCapturer;
    TMainWindowHost& h = w.Host;

    // ---- the frame loop's devices
    h.DialPoll = [&w, &m, &dial] {
        // The setting is read at each poll, so switching the dial off works from the next one; the
        // device is not asked at all then.
        if (!m.Bool(TSettingsCtl::CheckBox_Dial_Enabled) || ViewBusy(w)) return false;
        return dial.ProcessInput();
    };
    h.ColorCapturePoll = [&w, &capturer] {
        if (!capturer.Enabled() || ViewBusy(w)) return false;
        return capturer.ProcessInput();
    };
    QPointer<TFormSettings> settings(&Settings);
    h.HandTrackingStep = [&w, settings] {
        // Needs a brush head in sprayer mode. Unlike the two polls above, this step waits for a
        // view interaction but not for a touch.
        if (!LeapHandState.Enabled || !BrushHead || !BrushHead->IsInSprayerMode()) return false;
        if (w.CursorManager && w.CursorManager->InInteractState()) return false;
        return HandTrackingSprayerStep(w, LeapHandState, [settings](float x, float y) {
            if (!settings) return;
            // A missing frame, or one of another type, makes the cast null and the tilt is
            // dropped.
            if (auto* paper = qobject_cast<TFrPaperOp*>(settings->Frame(mtPaperOp))) paper->CommandTilt(x, y);
        });
    };
    Settings.Host.DialLibLoaded = [&dial] { return dial.LibLoaded(); };
    // The library switch of the colour input works only with the library.
    m.SetEnabled(TSystemSettingsCtl::CheckBox_ColorCapture_Via_API, capturer.LibLoaded());

    // ---- the hand-tracking console
    TIniFile* ini = Settings.Storages.CasualIni;
    QPointer<TFormMain> main(&Main);
    // Runs when a console is created, which may be long after this function has returned; hence
    // the captures by value and the weak pointers to the windows.
    OnFormLeapMotionCreated = [main, settings, ini, &w, &m](TFormLeapMotion& f) {
        TFormLeapMotionHost& fh = f.Host;
        fh.SelectSettingsSecondTab = [settings] {
            if (!settings) return;
            settings->RestoreMainTabIndex(1);
            settings->PageControlMainChange();
        };
        fh.SprayerDown = [&m] { return m.Bool(TBrushCtl::SpeedButton_Sprayer); };
        fh.ClickSprayer = [settings, main] {
            if (!settings) return;
            if (main && main->ProgramContext()) main->ProgramContext()->EnsureCurrent();
            if (auto* brush = qobject_cast<TFrBrush*>(settings->Frame(mtBrush)))
                brush->ClickModeButton(TBrushCtl::SpeedButton_Sprayer);
        };
        fh.ResetIdle = [&w] { w.ResetIdle(); };
        QPointer<TFormLeapMotion> form(&f);
        fh.UnRegister = [main, form] {
            if (main) main->ToolWinToggler.UnRegisterWindow(form.data());
        };
        if (main) main->ToolWinToggler.RegisterWindow(&f);
        // Comes last, when the host's callbacks are in place.
        if (ini) f.RestoreFromStorage(*ini);
    };
    if (ini) {
        auto save = Settings.Storages.Save;
        // Wraps the earlier save handler instead of replacing it: an existing console is written
        // first, then the earlier handler runs if there was one.
        Settings.Storages.Save = [save, ini] {
            if (TFormLeapMotion* f = FormLeapMotion()) f->SaveToStorage(*ini);
            if (save) save();
        };
    }

    // The developer page's "Leap Motion" opens it.
    QPushButton* button = nullptr;
    if (QScrollArea* box = Settings.ScrollBox_Debug()) {
        auto* layout = box->widget() ? qobject_cast<QVBoxLayout*>(box->widget()->layout()) : nullptr;
        if (layout) {
            // Looked up by object name, so a page that is already there is shared instead of added
            // twice.
            auto* page = box->widget()->findChild<TExPanel*>("scExPanel_Debug_Test2");
            if (!page) {
                page = new TExPanel(QStringLiteral("Test2"), box->widget());
                page->setObjectName("scExPanel_Debug_Test2");
                layout->addWidget(page);
            }
            button = new QPushButton(Tr(N_("Leap Motion")), page);
            button->setObjectName("Button_LeapMotion");
            page->Client()->layout()->addWidget(button);
            QObject::connect(button, &QPushButton::clicked, button, [] {
                if (TFormLeapMotion* f = ShowLeapMotionConsole()) {
                    f->show();
                    f->raise();
                }
            });
        }
    }

    struct TUnbind {
        TMainWindow& W;
        TIniFile* Ini;
        ~TUnbind() {
            // The order matters: the console is saved while it exists, then loses its UnRegister
            // callback, so that freeing it does not call back into the main window.
            if (TFormLeapMotion* f = FormLeapMotion()) {
                if (Ini) f->SaveToStorage(*Ini);
                f->Host.UnRegister = nullptr;
            }
            FreeFormLeapMotion();
            OnFormLeapMotionCreated = nullptr;
            W.Host.DialPoll = W.Host.ColorCapturePoll = W.Host.HandTrackingStep = nullptr;
        }
    };
    return std::make_shared<TUnbind>(w, ini);
}

} // namespace lw
