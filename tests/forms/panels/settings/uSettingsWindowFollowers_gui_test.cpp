// The settings window's controls that follow the main window and the program: the full-screen button
// through every way in and out of full screen (and the panel above the full-screen window), the view
// tools released by Esc on the canvas, the Console item with the debug console, the file actions
// during a background save, and Paste with what the clipboard holds.
#include "SettingsWindowFixture.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

#include <functional>

#include "uExPanel.h"
#include "uFileIO.h"
#include "uFormConsole.h"
#include "uFormMainStorage.h"
#include "uFormMainWindow.h"
#include "uFormSettingsAppMenu.h"
#include "uSettingsWindowFollowers.h"

namespace lw {
namespace {

// Exercises the links between the main window and the settings panel by real key presses, button
// clicks and direct calls, then compares the state on both sides. SetUp joins the two windows
// through BindMainWindowStorage; the console, file-busy, hover and paste links are made by the
// tests that need them. Most steps are followed by Events(), so that queued window and signal work
// is done before a check. Full screen has to be left before the base fixture takes the windows
// down, which TearDown sees to.
class SettingsFollowers : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it is
        // checked here before Form and Panel are used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The main window's links to the panel, as the program's start makes them.
        BindMainWindowStorage(*Form, *Panel, true);
        ASSERT_NE(Panel->AppMenu, nullptr);
        Events();
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when the form or its frame may not
        // exist.
        if (Form && Form->Frame && Form->Frame->FullScreen()) Form->Frame->SetFullScreen(false);
        TSettingsWindowFixture::TearDown();
    }
    TMainWindowFrame& F() { return *Form->Frame; }
    QToolButton* Button(const char* name) { return Panel->AppMenu->Button(name); }
    void Events() {
        // Handling one event can queue others, so a single round might leave work undone.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    void Key(Qt::Key k) {
        // A click on a panel button can leave another window active; the main window and the
        // canvas take the focus back before the key is sent.
        Form->activateWindow();
        Canvas->setFocus();
        QTest::keyClick(Canvas, k);
        // The reminder may not exist, hence the test. Its timer is stopped so that it cannot fire
        // during the checks that follow.
        if (F().Reminder()) F().Reminder()->Timer()->stop();
        Events();
    }
};

TEST_F(SettingsFollowers, TheFullScreenButtonFollowsEveryWayInAndOut) {
    QToolButton* full = Button("SpdBtn_View_Fullscreen");
    ASSERT_TRUE(full && full->isEnabled());
    // Ways in and out are mixed on purpose: a button that followed its own clicks alone would fail
    // where a key, the caption close or a direct call changes the state.
    const struct {
        const char* Way;
        std::function<void()> In, Out;
    } ways[] = {
        {"F11, F11", [&] { Key(Qt::Key_F11); }, [&] { Key(Qt::Key_F11); }},
        {"F11, Esc", [&] { Key(Qt::Key_F11); }, [&] { Key(Qt::Key_Escape); }},
        {"button, F12", [&] { full->click(); }, [&] { Key(Qt::Key_F12); }},
        {"button, caption close", [&] { full->click(); }, [&] { Panel->CloseButton()->click(); }},
        {"stored, button", [&] { F().SetFullScreen(true); }, [&] { full->click(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.Way);
        // F11 and the button work as toggles, so a round that began in full screen would leave it
        // where it means to enter.
        ASSERT_FALSE(F().FullScreen());
        w.In();
        Events();
        EXPECT_TRUE(F().FullScreen());
        EXPECT_TRUE(full->isChecked());
        EXPECT_TRUE(Panel->CloseButton()->isVisibleTo(Panel.get()));
        EXPECT_EQ(Panel->CloseButton()->toolTip(), "Exit Fullscreen (F11)");
        // The panel is owned by the full-screen window, so the window manager keeps it above.
        ASSERT_NE(Panel->windowHandle(), nullptr);
        EXPECT_EQ(Panel->windowHandle()->transientParent(), Form->windowHandle());
        EXPECT_TRUE(Panel->isVisible());
        w.Out();
        Events();
        EXPECT_FALSE(F().FullScreen());
        EXPECT_FALSE(full->isChecked());
        EXPECT_FALSE(Panel->CloseButton()->isVisibleTo(Panel.get()));
        // The tie to the main window lasts as long as full screen does; afterwards the panel is an
        // independent window again.
        EXPECT_EQ(Panel->windowHandle()->transientParent(), nullptr);
    }
    // Left by Esc, the next press goes back into full screen.
    Key(Qt::Key_F11);
    Key(Qt::Key_Escape);
    // A click flips the button's own check mark first. Had Esc left it checked, this click would
    // uncheck it and ask to leave full screen instead of entering it.
    full->click();
    Events();
    EXPECT_TRUE(F().FullScreen());
    EXPECT_TRUE(full->isChecked());
}

TEST_F(SettingsFollowers, EscOnTheCanvasReleasesPanAndTheNextDragPaints) {
    QToolButton* pan = Button("Button_View_Pan");
    pan->click();
    Events();
    ASSERT_TRUE(Form->Logic().CursorManager->ViewPanIconDown());
    const int w = Canvas->width(), h = Canvas->height();
    // The layer's texels are compared rather than the screen, because panning moves the picture on
    // screen without changing the layer.
    const TLayerTexels before = ReadLayer();
    Drag(QPoint(w / 3, h / 2), QPoint(w * 2 / 3, h / 2), 12); // pans
    int changed = 0;
    ChangedRows(before, ReadLayer(), changed);
    EXPECT_EQ(changed, 0);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Form->Logic().CursorManager->ViewPanIconDown());
    EXPECT_FALSE(pan->isChecked());
    // A new starting picture is taken after Esc, so the count below comes from the second drag
    // alone.
    const TLayerTexels after = ReadLayer();
    Drag(QPoint(w / 3, h / 2), QPoint(w * 2 / 3, h / 2), 12);
    ChangedRows(after, ReadLayer(), changed);
    EXPECT_GT(changed, 0);
    // A press on the button again works as the first did.
    pan->click();
    // This works if Esc also unchecked the button; otherwise the click would release pan instead
    // of pressing it.
    EXPECT_TRUE(Form->Logic().CursorManager->ViewPanIconDown());
}

TEST_F(SettingsFollowers, TheConsoleItemShowsClosesAndFollowsTheConsole) {
    TFormConsole consoleForm(console);
    BindConsoleMenuItem(*Panel, consoleForm);
    QAction* item = Panel->findChild<QAction*>("Console1");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(consoleForm.isVisible());
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(consoleForm.isVisible());
    EXPECT_FALSE(item->isChecked());
    // The item is not triggered here, so its check mark has to follow the window's own showing and
    // closing.
    consoleForm.show(); // shown elsewhere (the developer level)
    EXPECT_TRUE(item->isChecked());
    consoleForm.close(); // its own close
    EXPECT_FALSE(item->isChecked());
    // The panel is docked nowhere: no "Dock as tab".
    EXPECT_FALSE(Panel->DockasTab1()->isVisible());
}

TEST_F(SettingsFollowers, ABackgroundSaveDisablesTheFileActionsOnly) {
    BindFileBusyToActionBar(*Panel);
    TExPanel* actions = Panel->AppMenu->Group("scExPanel_MainActions");
    ASSERT_NE(actions, nullptr);
    // No file is written; setting the flag is enough to send the change through to the panel.
    FileIOManager.SetIsBusy(true);
    EXPECT_FALSE(actions->Client()->isEnabled());
    EXPECT_FALSE(Panel->ActionBarEnabled());
    EXPECT_TRUE(Button("Button_View_Pan")->isEnabled()) << "the rest of the page stays usable";
    FileIOManager.SetIsBusy(false);
    EXPECT_TRUE(actions->Client()->isEnabled());
    // The file manager is a global that outlives this panel, so its handler is removed before the
    // panel it refers to is gone.
    FileIOManager.OnBusyChange = nullptr;
}

TEST_F(SettingsFollowers, ThePanelFadesWhereItCoversTheCanvasOnceThePointerRestsThere) {
    BindPanelHover(*Form, *Panel);
    ASSERT_NE(Form->HoverTimer(), nullptr);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 5000));
    QCursor::setPos(Form->frameGeometry().topLeft() + QPoint(5, 5));
    const QRect main = Form->frameGeometry();
    // The first and third rows use the same spot and differ in the idling flag alone. The second
    // starts 40 px to the right of the main window, where the panel covers none of it.
    const struct {
        const char* What;
        QPoint At;
        bool Idling;
        bool SemiHidden;
    } cases[] = {
        {"over the main window", main.center(), false, true},
        {"beside it", main.topRight() + QPoint(40, 0), false, false},
        {"over it while the loop rests", main.center(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from a fully shown panel, or the fade of the first would carry over
        // into the second.
        Panel->SetSemiHidden(false);
        Panel->move(c.At);
        Events();
        Form->Logic().SetIdling(c.Idling);
        Form->Logic().Stroke->GLSceneViewerMouseEnter(); // the pointer comes onto the canvas
        // Entering the canvas starts the timer rather than fading at once. The wait below ends
        // when the timer has run out, and the result is read after that.
        ASSERT_TRUE(Form->HoverTimer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!Form->HoverTimer()->isActive(), 5000);
        Events();
        EXPECT_EQ(Panel->SemiHidden(), c.SemiHidden);
    }
    // The last case leaves the loop marked as resting; this puts it back before the windows are
    // taken down.
    Form->Logic().SetIdling(false);
}

TEST_F(SettingsFollowers, PasteIsEnabledForWhatItTakesAtEachClipboardChange) {
    BindPasteEnabled(*Form, *Panel);
    QAction* paste = Form->Action_Paste;
    ASSERT_NE(paste, nullptr);
    QClipboard* c = QGuiApplication::clipboard();
    QTemporaryDir dir;
    const QString file = dir.filePath("picture.png");
    QImage(4, 4, QImage::Format_ARGB32).save(file);
    // The clipboard takes ownership of the data it is given, so each call builds a new object.
    auto urls = [&] {
        auto* d = new QMimeData;
        d->setUrls({QUrl::fromLocalFile(file)});
        return d;
    };
    // Text is judged by its content: a colour is accepted despite the space and line break around
    // it, and a path counts if its file exists. "picture.png" was saved above, while "gone.qaw"
    // never was.
    const struct {
        const char* What;
        std::function<void()> Put;
        bool Enabled;
    } cases[] = {
        {"a picture", [&] { c->setImage(QImage(8, 8, QImage::Format_ARGB32)); }, true},
        {"plain words", [&] { c->setText("hello there"); }, false},
        {"a hex colour", [&] { c->setText(" FF8000\n"); }, true},
        {"a file's path", [&] { c->setText(file); }, true},
        {"a missing file", [&] { c->setText(dir.filePath("gone.qaw")); }, false},
        {"a file manager's copy", [&] { c->setMimeData(urls()); }, true},
        {"nothing", [&] { c->clear(); }, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.What);
        k.Put();
        // The clipboard may report a change some time after it was made, so the state is polled
        // for up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(paste->isEnabled(), k.Enabled, 5000);
    }
}

} // namespace
} // namespace lw
