// The main window as a window of the desktop, under Xvfb: F11 and Esc for full screen with its
// reminder (screenshot build/artifacts/window_fullscreen.png), F12's layout, the shortcut filter,
// files dropped on the window, the wake-up after sleep, the stored placement and view, and the
// notifications' fallback alert and D-Bus call.
#include "MainWindowFixture.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include <fstream>
#include <vector>

#include "uArtworkFiles.h"
#include "uFileIO.h"
#include "uFormDockable.h"
#include "uFormFullScreenRemind.h"
#include "uFormMainStorage.h"
#include "uFormMainWindow.h"
#include "uFormThumbnail.h"
#include "uGLContext.h"
#include "uIniFile.h"
#include "uNotificator.h"
#include "uPrompter.h"
#include "uSettingsPersistence.h"
#include "uSuspendWatch.h"
#include "uWin8API.h"

namespace lw {
namespace {

class FormMainWindow : public TMainWindowFixture {
protected:
    TMainWindowFrame& F() { return *Form->Frame; }
    void Events() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // A key as the shortcut map delivers it: to the main window with the canvas focused.
    void Key(Qt::Key k) {
        Form->activateWindow();
        Canvas->setFocus();
        QTest::keyClick(Canvas, k);
        HoldReminder();
        Events();
    }
    // The full-screen reminder closes itself 3 s after it shows: on a loaded machine the events
    // that follow can take that long, so a test that looks at it holds its timer.
    void HoldReminder() {
        if (F().Reminder()) F().Reminder()->Timer()->stop();
    }
    TScriptedPrompter Prompts;
    TScopedPrompter ScopedPrompts{Prompts};
};

TEST_F(FormMainWindow, F11EntersFullScreenWithTheReminderAndF11AgainRestoresAMaximisedWindow) {
    ASSERT_NE(Form->Frame, nullptr);
    ASSERT_TRUE(F().Action_View_Fullscreen);
    EXPECT_EQ(F().Action_View_Fullscreen->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(F().Action_AlignWindows->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(F().Action_Help->shortcut(), QKeySequence(Qt::Key_F1));
    Form->showMaximized();
    Events();
    ASSERT_TRUE(Form->isMaximized());
    Key(Qt::Key_F11);
    ASSERT_TRUE(F().FullScreen()) << "F11 did not reach the action";
    EXPECT_TRUE(Form->isFullScreen());
    const QRect screen = Form->screen()->geometry();
    EXPECT_EQ(Form->geometry(), screen);
    ASSERT_TRUE(F().Reminder());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(F().Reminder(), 20000));
    EXPECT_TRUE(F().Reminder()->isVisible());
    EXPECT_EQ(F().Reminder()->LabelMessage()->text(), "Press ESC or F11 to quit fullscreen");
    const QRect r = F().Reminder()->frameGeometry();
    EXPECT_NEAR(r.center().x(), screen.center().x(), 2) << "centred horizontally";
    EXPECT_TRUE(F().Reminder()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(F().Reminder()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(ConsoleHas("ClientPanel "));
    for (int i = 0; i < 5; ++i)
        Frame();
    QTest::qWait(200);
    Form->screen()->grabWindow(0).save(QString::fromStdString((Artifacts() / "window_fullscreen.png").string()));
    Key(Qt::Key_F11);
    EXPECT_FALSE(F().FullScreen());
    EXPECT_FALSE(Form->isFullScreen());
    EXPECT_TRUE(Form->isMaximized()) << "a maximised window comes back maximised";
    Events();
    EXPECT_FALSE(F().Reminder()) << "leaving full screen closes the reminder";
}

TEST_F(FormMainWindow, EscLeavesFullScreenToTheFormerBoundsAndTheReminderClosesItself) {
    Form->showNormal();
    Form->setGeometry(120, 90, 800, 560);
    Events();
    const QRect before = Form->geometry();
    F().SetFullScreen(true);
    ASSERT_TRUE(F().Reminder());
    EXPECT_EQ(F().Reminder()->Timer()->interval(), 3000);
    EXPECT_TRUE(F().Reminder()->Timer()->isActive());
    HoldReminder();
    Events();
    EXPECT_TRUE(F().Action_Leave_Fullscreen->isEnabled());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(F().FullScreen());
    EXPECT_FALSE(Form->isMaximized());
    EXPECT_EQ(Form->geometry(), before);
    EXPECT_FALSE(F().Action_Leave_Fullscreen->isEnabled()) << "Esc is free again";
    // The reminder of a second full screen closes itself after its 3 s.
    F().SetFullScreen(true);
    QPointer<TFormFullScreenRemind> remind = F().Reminder();
    ASSERT_TRUE(remind);
    Events();
    QTRY_VERIFY_WITH_TIMEOUT(remind.isNull() || !remind->isVisible(), 20000);
    F().SetFullScreen(false);
}

TEST_F(FormMainWindow, F12LeavesFullScreenAndFillsTheWorkAreaBesideTheSettingsColumn) {
    F().SetFullScreen(true);
    Events();
    Key(Qt::Key_F12);
    EXPECT_FALSE(F().FullScreen());
    EXPECT_TRUE(ConsoleHas("InitLayout R"));
    const QRect work = Form->screen()->availableGeometry();
    EXPECT_EQ(Form->frameGeometry().top(), work.top());
    EXPECT_EQ(Form->frameGeometry().height(), work.height());
    EXPECT_EQ(Form->frameGeometry().width(), work.width()) << "no settings window: no column";
    // The whole view, when it exists, goes to the monitor's top left.
    WholeView.Show();
    ASSERT_NE(WholeView.Window, nullptr);
    WholeView.Window->move(work.center());
    Key(Qt::Key_F12);
    const float dpi = Form->Logic().FDPIScale;
    EXPECT_EQ(WholeView.Window->pos(), work.topLeft() + QPoint(std::lround(90 * dpi), std::lround(30 * dpi)));
    WholeView.Release();
}

TEST_F(FormMainWindow, ShortcutsRunOnlyWhileTheWindowHasTheKeysAndNoPauseHoldsThem) {
    int runs = 0;
    auto* probe = new QAction(Form.get());
    probe->setShortcut(QKeySequence(Qt::Key_F9));
    probe->setShortcutContext(Qt::WindowShortcut);
    Form->addAction(probe);
    QObject::connect(probe, &QAction::triggered, [&runs] { ++runs; });
    Key(Qt::Key_F9);
    ASSERT_EQ(runs, 1) << "the window's shortcut does not reach its action at all";
    // A text field with the focus takes the keys.
    auto* edit = new QLineEdit(Form.get());
    edit->setGeometry(10, 40, 100, 24);
    edit->show();
    edit->setFocus();
    Events();
    QTest::keyClick(edit, Qt::Key_F9);
    Events();
    EXPECT_EQ(runs, 1) << "a shortcut ran while a text field had the focus";
    delete edit;
    // A system pause (a dialog, sleep) suspends the shortcuts; a menu item still runs.
    Form->Logic().SetPauseForDialogInteraction(true);
    Key(Qt::Key_F9);
    EXPECT_EQ(runs, 1) << "a shortcut ran during a system pause";
    probe->trigger();
    EXPECT_EQ(runs, 2);
    Form->Logic().SetPauseForDialogInteraction(false);
    Key(Qt::Key_F9);
    EXPECT_EQ(runs, 3);
}

TEST_F(FormMainWindow, ADropOpensTheFirstLocalFileByItsFullPathAndIgnoresTheRest) {
    const fs::path dir = fs::temp_directory_path() / ("lw_drop_" + std::to_string(::getpid())) /
                         std::string(150, 'd') / std::string(150, 'e'); // longer than the old 255-character buffer
    fs::create_directories(dir);
    ASSERT_TRUE(SaveArtwork(dir / "first", *Paper, true));
    std::ofstream(dir / "first.qaw") << "folder beside";
    std::ofstream(dir / "second.qaw") << "never opened";
    const std::string first = (dir / "first.qaw").string();
    ASSERT_GT(first.size(), 255u);
    QMimeData mime;
    mime.setUrls({QUrl("https://example.org/remote.qaw"), QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl::fromLocalFile(QString::fromStdString((dir / "second.qaw").string())),
                  QUrl::fromLocalFile("/nonexistent/third.qaw")});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &drop);
    Events();
    EXPECT_TRUE(ConsoleHas("WMDropFfiles: 4"));
    // The folder form beside the dropped name is what opens.
    EXPECT_EQ(CurrentArtworkFile.FFilenameWithFullPath, (dir / "first").string());
    // Nothing local: nothing happens.
    QMimeData web;
    web.setUrls({QUrl("https://example.org/a.qaw")});
    QDragEnterEvent enterWeb(QPoint(50, 50), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &enterWeb);
    EXPECT_FALSE(enterWeb.isAccepted());
    EXPECT_FALSE(F().DropFiles(web.urls()));
    fs::remove_all(dir.parent_path());
}

TEST_F(FormMainWindow, SleepPausesTheSystemAndTheWakeUpRebuildsTheScreenCache) {
    Form->Logic().Initialized = true;
    // The notices arrive as logind's signal over D-Bus (the session bus of the test's X server, a
    // second connection owning logind's name), through the facilities' registration.
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-logind");
    ASSERT_TRUE(logind.registerService(TSuspendWatch::kService));
    const auto watch = InstallSuspendWatch(bus);
    std::vector<bool> notices;
    ASSERT_TRUE(RegisterSuspendResume(true, [&](bool sleeping) {
        notices.push_back(sleeping);
        F().PrepareForSleep(sleeping);
    }));
    auto send = [&](const QVariant& arg) {
        QDBusMessage m = QDBusMessage::createSignal(TSuspendWatch::kPath, TSuspendWatch::kInterface, "PrepareForSleep");
        m << arg;
        ASSERT_TRUE(logind.send(m));
    };
    send(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.size() == 1; }, 5000));
    EXPECT_TRUE(Form->Logic().PauseForDialogInteraction());
    EXPECT_TRUE(ConsoleHas("SUSPEND at "));
    console.Clear();
    // A signal of the same name with other arguments is not a notice; the next proper one is.
    send(QString("false"));
    send(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.size() >= 2; }, 5000));
    EXPECT_EQ(notices, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Form->Logic().PauseForDialogInteraction());
    EXPECT_TRUE(ConsoleHas("RESUME at "));
    EXPECT_TRUE(ConsoleHas("@ReCreateScreenCache")) << "the screen cache was not rebuilt";
    // Registered twice: none left, nothing arrives.
    EXPECT_TRUE(RegisterSuspendResume(true, {}));
    EXPECT_FALSE(watch->Watching());
    SetSuspendResumeWatch({});
    logind.unregisterService(TSuspendWatch::kService);
    QDBusConnection::disconnectFromBus("fake-logind");
}

TEST_F(FormMainWindow, PlacementViewAndValuesSurviveARestartInScrambledKeys) {
    TIniFile ini;
    TPanelStorage storage(ini);
    Form->showNormal();
    Form->setGeometry(140, 110, 820, 590);
    Events();
    TMainWindow& w = Form->Logic();
    w.View.SetSceneScale(w.View.SceneScale() * 1.7f);
    w.View.SetViewAngleDelta(-33.0f, 0.0f, false, false);
    const float scale = w.Scene.GLCameraUser->SceneScale, angle = w.View.ViewRotateAngle();
    ASSERT_NEAR(angle, 33.0f, 1e-3f);
    w.View.InZoomToAll = 2;
    {
        TMainWindowStorage s(*Form, nullptr, storage, true);
        s.WarnStylus = true;
        s.Save();
    }
    EXPECT_TRUE(ini.ValueExists("FormMain", ScramblePropertyName("InZoomToAll")));
    EXPECT_FALSE(ini.ValueExists("FormMain", "InZoomToAll")) << "keys are written scrambled";
    EXPECT_EQ(storage.ReadString("FormMain", "WarnStylus", ""), "TRUE");
    EXPECT_EQ(storage.ReadString("FormMain", "Fullscreen", ""), "FALSE");
    // Everything changes, then comes back.
    Form->setGeometry(300, 200, 700, 500);
    w.View.ResetView(0);
    w.View.SetViewAngleDelta(10.0f, 0.0f, false, false);
    w.View.InZoomToAll = 0;
    Events();
    TMainWindowStorage s(*Form, nullptr, storage, true);
    s.RestorePlacement();
    s.RestoreView();
    Events();
    EXPECT_EQ(Form->size(), QSize(820, 590));
    EXPECT_EQ(w.View.InZoomToAll, 2);
    EXPECT_TRUE(s.WarnStylus);
    EXPECT_NEAR(w.Scene.GLCameraUser->SceneScale, scale, 1e-4f * scale);
    EXPECT_NEAR(w.View.ViewRotateAngle(), angle, 1e-4f);
    // A damaged file: unreadable values keep their defaults, small sizes are not applied.
    storage.WriteString("FormMain", "InZoomToAll", "two");
    storage.WriteString("FormMain", "ClientWidth", "40");
    storage.WriteString("FormMain", "Width", "30");
    storage.WriteString("FormMain", "GLCameraUser.SceneScale", "nan");
    storage.WriteString("FormMain", "LastCheckUpdate", "False");
    w.AppUpdateLastCheckTime = {};
    w.View.InZoomToAll = 1;
    s.RestorePlacement();
    s.RestoreView();
    EXPECT_EQ(w.View.InZoomToAll, 1);
    EXPECT_EQ(Form->width(), 820) << "a size of 50 or less was applied";
    EXPECT_EQ(w.AppUpdateLastCheckTime.time_since_epoch().count(), 0);
    EXPECT_NEAR(w.Scene.GLCameraUser->SceneScale, scale, 1e-4f * scale);
}

// A widget's paint (the whole view, the tilt thumbnail, the canvas) leaves its own context current;
// a panel's change then reaches the engine in the program's context, and so does a guarded call even
// though the layer last made the program's context current itself.
TEST_F(FormMainWindow, PanelChangesReachTheEngineInTheProgramsContextAfterAWidgetsPaint) {
    QOffscreenSurface surface;
    surface.setFormat(QSurfaceFormat::defaultFormat());
    surface.create();
    QOpenGLContext widget;
    widget.setFormat(QSurfaceFormat::defaultFormat());
    widget.setShareContext(QOpenGLContext::globalShareContext());
    ASSERT_TRUE(widget.create());
    QOpenGLContext* seen = nullptr;
    const int token = Settings.OnChange(TPaperMatCtl::FrameSlider_Paper_Texture_Scale,
                                        [&seen](TSettingId) { seen = QOpenGLContext::currentContext(); });
    GL->MakeCurrent();
    ASSERT_TRUE(widget.makeCurrent(&surface));
    Settings.SetFloat(TPaperMatCtl::FrameSlider_Paper_Texture_Scale,
                      Settings.Float(TPaperMatCtl::FrameSlider_Paper_Texture_Scale) + 1.0f);
    EXPECT_EQ(seen, Context.get());
    Settings.Unsubscribe(token);

    ASSERT_TRUE(widget.makeCurrent(&surface));
    {
        TGLContextGuard guard(GL.get());
        EXPECT_EQ(QOpenGLContext::currentContext(), Context.get());
    }
    // Once really current, the context is not made current again (its state cache stays).
    GL->EnsureCurrent();
    EXPECT_TRUE(GL->ReallyCurrent());
    widget.doneCurrent();
    EXPECT_FALSE(GL->ReallyCurrent());
    GL->EnsureCurrent();
    EXPECT_EQ(QOpenGLContext::currentContext(), Context.get());
}

// Without a pen the notice shows after every start until "Don't show again" is ticked.
TEST_F(FormMainWindow, NoStylusNoticeShowsUntilDontShowAgainIsTicked) {
    EXPECT_FALSE(AnyStylusDevice()) << "Xvfb lists no pen";
    bool warn = false;
    for (bool tick : {false, true}) {
        TScriptedAnswer a;
        a.Verification = tick;
        Prompts.Push(a);
        ShowNoStylusNotice(warn);
        EXPECT_EQ(warn, tick);
    }
    ASSERT_EQ(Prompts.Records().size(), 2u);
    const TPromptRecord& r = Prompts.Records()[0];
    EXPECT_EQ(r.Kind, TPromptKind::pkTask);
    EXPECT_EQ(r.MsgKind, TMsgKind::mkWarning);
    EXPECT_EQ(r.Caption, "Lumiwash");
    EXPECT_EQ(r.Verification, "Don't show again");
    EXPECT_EQ(r.Text, "No stylus detected\nThis app is designed for use with stylus. You can still use a mouse to "
                      "draw. Touch input would be used for manipulating the page.");
    ShowNoStylusNotice(warn);
    EXPECT_EQ(Prompts.Records().size(), 2u) << "ticked: never again";
}

TEST(Notificator, WithoutANotificationServerAlertsStackAtTheBottomRightAndTheCallIsFormed) {
    GLApp();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X platform (run under Xvfb)";
    TNotificator n(true); // "comp": never the desktop's server
    EXPECT_FALSE(n.UsesDesktopNotifications());
    n.ShowAnyCollectedNotifications("Lumiwash", "<", ">");
    EXPECT_TRUE(n.Alerts().empty()) << "nothing collected shows nothing";
    n.AddNotification(", ", "a");
    n.AddNotification(", ", "b");
    n.ShowAnyCollectedNotifications("Lumiwash", "Loaded: ", ".");
    n.ShowNotification("Lumiwash", "second");
    QCoreApplication::processEvents();
    const auto alerts = n.Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->findChild<QLabel*>("AlertMessage")->text(), "Loaded: a, b.");
    EXPECT_EQ(n.CollectedMsg(), "a, b") << "showing does not empty the collection";
    EXPECT_EQ(alerts[0]->height(), TDesktopAlert::kHeight);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(alerts[0]->geometry().right(), area.right());
    EXPECT_LE(alerts[0]->geometry().bottom(), area.bottom());
    EXPECT_LT(alerts[1]->geometry().bottom(), alerts[0]->geometry().top()) << "the newer alert stacks above";
    const QDBusMessage m = TNotificator::MakeNotifyMessage("Title", "Body");
    EXPECT_EQ(m.service(), "org.freedesktop.Notifications");
    EXPECT_EQ(m.path(), "/org/freedesktop/Notifications");
    EXPECT_EQ(m.member(), "Notify");
    ASSERT_EQ(m.arguments().size(), 8);
    EXPECT_EQ(m.arguments()[3].toString(), "Title");
    EXPECT_EQ(m.arguments()[4].toString(), "Body");
    EXPECT_EQ(m.arguments()[7].toInt(), -1);
}

// A list built with "\r" between its lines (the global preset's missing presets) reads one entry a
// line, in the alert and in a desktop notice, and a long list makes the alert taller, not clipped.
TEST(Notificator, CarriageReturnsBreakLinesAndALongListGrowsTheAlert) {
    GLApp();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X platform (run under Xvfb)";
    EXPECT_EQ(NoticeLines("Not found:\rBrush: 'a'\r\nPaper: b\nSFX: c"), "Not found:\nBrush: 'a'\nPaper: b\nSFX: c");
    TNotificator n(true);
    std::string list = "When applying Global Preset 'g', the following preset(s) not found:";
    for (const char* part : {"Color Loading: x", "\rColor Pans: 'y'", "\rBrush: 'z'", "\rPaper: 'p'", "\rSFX: 's'",
                             "\rPaper Material: 'm'", "\rCanvas: <b>c</b>"})
        list += part;
    n.ShowNotification("Lumiwash: Global Preset", list);
    QCoreApplication::processEvents();
    ASSERT_EQ(n.Alerts().size(), 1u);
    TDesktopAlert* a = n.Alerts()[0];
    auto* text = a->findChild<QLabel*>("AlertMessage");
    EXPECT_EQ(text->text().count('\n'), 6);
    EXPECT_FALSE(text->text().contains('\r'));
    EXPECT_GT(a->height(), TDesktopAlert::kHeight);
    EXPECT_GE(a->height(), a->layout()->totalHeightForWidth(a->width())) << "the list is clipped";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(a->geometry().top(), area.top());
    EXPECT_LE(a->geometry().bottom(), area.bottom());
    // The markup-like name is shown as typed.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
}

} // namespace
} // namespace lw
