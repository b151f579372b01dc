// The canvas's HUD in the running main window under Xvfb: the icon bar is drawn and takes clicks
// (undo without painting, clear twice for the underlay, open and cancel), the hint label shows on
// hover, and the brush hint shows beside the pointer. Screenshots: build/artifacts/hud_*.png.
#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QTest>

#include <QKeyEvent>
#include <QLabel>

#include "MainWindowFixture.h"
#include "uBrushVisuals.h"
#include "uMainWindowHUD.h"
#include "uPaintOps.h"
#include "uPrompter.h"
#include "uSCursor.h"

namespace lw {

class FormMainHUD : public TMainWindowFixture {
protected:
    FormMainHUD() { KeepOpeningSize = true; }
    TMainHUD& Hud() { return *Form->Logic().HUD; }
    QPoint At(const char* icon) {
        THUDIcon* i = Hud().Icons.FindIcon(icon);
        EXPECT_NE(i, nullptr) << icon;
        const double r = Canvas->devicePixelRatioF();
        return i ? QPoint(static_cast<int>(i->Position.x / r), static_cast<int>(i->Position.y / r)) : QPoint();
    }
    void Click(QPoint p) {
        Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        Frame();
        Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Frame();
        Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    // Pixels of the viewer picture near p that differ from the background grey.
    static int Drawn(const QImage& img, QPoint p, int r) {
        int n = 0;
        for (int y = p.y() - r; y <= p.y() + r; ++y)
            for (int x = p.x() - r; x <= p.x() + r; ++x)
                if (img.rect().contains(x, y) && img.pixelColor(x, y) != img.pixelColor(2, img.height() / 2)) ++n;
        return n;
    }
    // The icons' rest after a stroke is over: the frames that follow it enable them again.
    bool IconsRested() {
        return QTest::qWaitFor(
            [&] {
                Frame();
                return !Hud().Icons.TempDisabled();
            },
            10000);
    }
    TScriptedPrompter Prompts;
    TScopedPrompter ScopedPrompts{Prompts};
};

TEST_F(FormMainHUD, TheFullBarIsDrawnAndHoverShowsTheLabel) {
    Frame();
    TIconManager& icons = Hud().Icons;
    ASSERT_EQ(icons.Count(), 9);
    for (int i = 0; i < icons.Count(); ++i)
        EXPECT_TRUE(icons.Icon(i).Visible) << icons.Icon(i).Name << " (canvas height " << Canvas->height() << ")";
    // Undo is disabled at start (nothing to undo): a disabled icon has no label; Reset View has.
    EXPECT_FALSE(icons.FindIcon("IconUndo")->Enabled);
    Mouse(QEvent::MouseMove, At("IconViewReset"), Qt::NoButton, Qt::NoButton);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(icons.FindIcon("IconViewReset")->IsCursorOnRect());
    Shot("hud_icons.png");
    GL->MakeCurrent();
    Form->Logic().RenderViewer();
    const QImage img = Form->ViewerImage();
    for (const char* name : {"IconOpen", "IconClear", "IconRedo", "IconBrush"})
        EXPECT_GT(Drawn(img, At(name), 20), 200) << name << " is not drawn";
    // The label sits above the pointer, right of the icon's centre column.
    EXPECT_TRUE(icons.IconLabel().Visible);
    EXPECT_EQ(icons.IconLabel().Text(), "Reset View");
}

TEST_F(FormMainHUD, UndoIconUndoesTheStrokeWithoutPainting) {
    for (int i = 0; i < 5; ++i)
        Frame();
    const TLayerTexels before = ReadLayer();
    Drag(QPoint(500, 300), QPoint(700, 420), 12);
    ASSERT_FALSE(ReadLayer() == before) << "the stroke painted nothing";
    Form->Logic().UpdateUndoRedoEnabled();
    ASSERT_TRUE(Hud().Icons.FindIcon("IconUndo")->Enabled);
    // Right after a stroke the icons rest (half a second): a press then is the brush's.
    Frame();
    EXPECT_TRUE(Hud().Icons.TempDisabled());
    ASSERT_TRUE(IconsRested());
    const int undos = UndoManager->UndoStack.Count();
    Click(At("IconUndo"));
    EXPECT_FALSE(ConsoleHas("UNDO blocked"));
    EXPECT_LT(UndoManager->UndoStack.Count(), undos);
    SettleStroke();
    EXPECT_FALSE(BrushHead->IsStroking());
    EXPECT_TRUE(ReadLayer() == before) << "the click on the icon did not undo, or painted";
    EXPECT_FALSE(SceneCursor.FIsDown);
}

// A finger: a tap on the undo icon undoes the stroke as a click does; a tap that slides off the
// icon and a tap on bare paper do nothing (a finger does not paint unless one-finger painting is on).
TEST_F(FormMainHUD, AFingerTapOnTheUndoIconUndoesTheStroke) {
    static QPointingDevice* finger = QTest::createTouchDevice();
    for (int i = 0; i < 5; ++i)
        Frame();
    const TLayerTexels before = ReadLayer();
    Drag(QPoint(500, 300), QPoint(700, 420), 12);
    ASSERT_FALSE(ReadLayer() == before) << "the stroke painted nothing";
    Form->Logic().UpdateUndoRedoEnabled();
    ASSERT_TRUE(IconsRested());
    auto tap = [this](QPoint down, QPoint up) {
        QTest::touchEvent(Canvas, finger).press(0, down);
        Frame();
        if (up != down) QTest::touchEvent(Canvas, finger).move(0, up);
        QTest::touchEvent(Canvas, finger).release(0, up);
        for (int i = 0; i < 5; ++i)
            Frame();
    };
    const int undos = UndoManager->UndoStack.Count();
    tap(At("IconUndo"), At("IconUndo") + QPoint(0, 200));
    tap(QPoint(600, 500), QPoint(600, 500));
    // Neither undid nor painted (a stroke would have saved an undo step).
    EXPECT_EQ(UndoManager->UndoStack.Count(), undos) << "a tap off the icon acted";
    EXPECT_FALSE(BrushHead->IsStroking());
    tap(At("IconUndo"), At("IconUndo"));
    EXPECT_LT(UndoManager->UndoStack.Count(), undos);
    SettleStroke();
    EXPECT_TRUE(ReadLayer() == before) << "the tap on the icon did not undo, or painted";
    EXPECT_FALSE(SceneCursor.FIsDown);
}

TEST_F(FormMainHUD, ClearTwiceClearsTheUnderlayAndOpenCancelReleasesTheCursor) {
    Frame();
    int underlayCleared = 0;
    Form->PaintOps().Host.UnderlayLoaded = [] { return true; };
    Form->PaintOps().Host.ClearUnderlay = [&underlayCleared] { ++underlayCleared; };
    Click(At("IconClear"));
    EXPECT_EQ(underlayCleared, 0);
    // The clear's rest (750 ms) passes before the second press; the double press window (1.5 s)
    // does not: the press comes as soon as the window takes presses again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Logic().IsReadyForUserOperation(); }, 20000));
    ASSERT_TRUE(Form->PaintOps().ClearPresser.JustPressed()) << "the rest outlasted the double press window";
    Click(At("IconClear"));
    EXPECT_EQ(underlayCleared, 1);

    Prompts.PushCancel();
    Click(At("IconOpen"));
    bool asked = false;
    for (const TPromptRecord& r : Prompts.Records())
        asked = asked || r.Kind == TPromptKind::pkOpenFile;
    EXPECT_TRUE(asked);
    EXPECT_FALSE(SceneCursor.FIsDown);
    EXPECT_FALSE(SceneCursor.FTouchDown);
}

TEST_F(FormMainHUD, BrushHintShowsBesideThePointer) {
    Frame();
    const QPoint p(600, 400);
    Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    Frame();
    Hud().BrushHint.ShowLoadingHint(0.456f);
    Hud().BrushHint.ShowSizeChangeHint("Size 12");
    Hud().BrushHint.ShowLoadingHint(0.456f);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Hud().GLLoadingLabel->Text(), "46%");
    EXPECT_TRUE(Hud().DCBrushHint->Visible);
    Shot("hud_brush_hint.png");
    GL->MakeCurrent();
    Form->Logic().RenderViewer();
    const QImage img = Form->ViewerImage();
    const double r = Canvas->devicePixelRatioF();
    EXPECT_GT(Drawn(img, QPoint(static_cast<int>(p.x() * r), static_cast<int>(p.y() * r - 40 * r)), 40), 50);
}

TEST_F(FormMainHUD, AnIdleBrushFadesOutAndSpaceCtrlZoomShowsTheReadOutAtTheTop) {
    // Idle from the start: the loop tells the fader; its wait ends (fired here) and four steps
    // later the brush is gone, until the pointer moves again. The pointer rests over the canvas
    // (off it, the brush would go at once).
    QCursor::setPos(Canvas->mapToGlobal(QPoint(Canvas->width() / 2, Canvas->height() / 2)));
    Frame();
    TGLObjectFader& f = Hud().Fader;
    // On a loaded machine the window's showing may still count as activity: wait for the rest.
    for (int waited = 0; waited < 8000 && !f.ObjectIsIdle(); waited += 50) {
        QTest::qWait(50);
        Frame();
    }
    ASSERT_TRUE(f.ObjectIsIdle());
    // Under load the fader's own wait can run out within that wait and fade the brush by its real
    // timers before the steps below: start them from a shown, idle brush (nothing runs the event
    // loop from here on, so only the steps fired here move it).
    f.ShowImmediately();
    f.SetObjectIsIdle(true);
    ASSERT_EQ(f.Alpha(), 1.0f);
    // The idle loop is parked: each step of the fade is drawn at once, or the brush would stay.
    ASSERT_TRUE(Form->Logic().Idling());
    const int renders = Form->Logic().Viewer.RenderCount();
    f.TriggerTimer().Fire();
    for (int i = 0; i < 4; ++i)
        f.StepTimer().Fire();
    EXPECT_EQ(f.Alpha(), 0.0f);
    EXPECT_FALSE(Form->Logic().BrushVisuals->BrushVisible());
    EXPECT_EQ(Form->Logic().Viewer.RenderCount(), renders + 4);

    auto key = [this](QEvent::Type t, int k, Qt::KeyboardModifiers m, const QString& text = {}) {
        QKeyEvent e(t, k, m, text);
        QApplication::sendEvent(Canvas, &e);
    };
    const QPoint c(Canvas->width() / 2, Canvas->height() / 2);
    key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonPress, c - QPoint(100, 0), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    for (int i = 1; i <= 10; ++i)
        Mouse(QEvent::MouseMove, c - QPoint(100, 0) + QPoint(20 * i, 0), Qt::NoButton, Qt::LeftButton,
              Qt::ControlModifier);
    QLabel* hint = Form->ScreenHintLabel();
    EXPECT_TRUE(hint->isVisible());
    // The magnifier is the program's own picture (no emoji font needed), then the zoom.
    EXPECT_TRUE(hint->text().startsWith("<img ")) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().endsWith("x"));
    EXPECT_EQ(hint->y(), 0);
    EXPECT_NEAR(hint->x() + hint->width() / 2, Canvas->width() / 2, 2);
    Mouse(QEvent::MouseButtonRelease, c + QPoint(100, 0), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    key(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    Shot("hud_zoom_hint_viewer.png");
    Form->grab().save(QString::fromStdString((Artifacts() / "hud_zoom_hint.png").string()));
    // The read-out goes by itself.
    QTest::qWait(1500);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(Hud().Feedback.AnyViewFeedback());
}

TEST_F(FormMainHUD, AMissingTuftImageIsReportedAndTheOthersStillLoad) {
    Hud().LoadResourceImage = [](const std::string& name) -> TPixels32 {
        if (name == "WaterDrop") throw std::runtime_error("unreadable");
        TPixels32 p;
        p.SetSize(4, 4, 0xFFFFFFFFu);
        return p;
    };
    Prompts.Clear();
    Hud().LoadTuftTextures();
    int reports = 0;
    for (const TPromptRecord& r : Prompts.Records())
        if (r.Text.find("Error loading PNG 'WaterDrop': unreadable") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Hud().MLIcons.Find("TuftLoadingUI")->Texture.Width(), 4);
    EXPECT_EQ(Form->Logic().BrushVisuals->MLTuft.Find("DryMap")->Texture.Width(), 4);
}

} // namespace lw
