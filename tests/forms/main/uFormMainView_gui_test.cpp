// The main window's canvas view as the user drives it, under Xvfb: the real window over the started
// simulation module, real Qt key and mouse events on its canvas. Space+drag keeps the grabbed paper
// point under the pointer (and the picture follows), Space+Ctrl drag zooms, Space+Alt drag turns the
// view with the pointer, F10 cycles the resets, Page Up / Page Down turn the view by a step, the
// arrow keys pan and "+" zooms in. Screenshots go to build/artifacts/canvas_view_*.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPixmap>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "uClock.h"
#include "LoadingGradients.h"
#include "TestSupport.h"
#include "uCommon.h"
#include "uFormMain.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPrompter.h"
#include "uQtClock.h"
#include "uSettingsModel.h"
#include "uStartupForms.h"

using namespace lw;
namespace fs = std::filesystem;
using lw::test::Artifacts;

namespace {

QApplication* App() {
    static int argc = 1;
    static char name[] = "lw-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        QSurfaceFormat fmt;
        fmt.setVersion(3, 3);
        fmt.setProfile(QSurfaceFormat::CoreProfile);
        QSurfaceFormat::setDefaultFormat(fmt);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return new QApplication(argc, argv);
    }();
    return app;
}

// The program's context as the program makes it: a Qt context of the shared family, adopted.
struct TTestProgramContext {
    QOffscreenSurface Surface;
    QOpenGLContext Context;
    std::unique_ptr<TGLContext> GL;
    bool Create() {
        Surface.setFormat(QSurfaceFormat::defaultFormat());
        Surface.create();
        Context.setFormat(QSurfaceFormat::defaultFormat());
        Context.setShareContext(QOpenGLContext::globalShareContext());
        if (!Context.create() || !Context.makeCurrent(&Surface)) return false;
        TGLContext::TAdoptHooks hooks;
        hooks.MakeCurrent = [this] { Context.makeCurrent(&Surface); };
        hooks.DoneCurrent = [this] { Context.doneCurrent(); };
        hooks.DefaultFramebuffer = [this] {
            return static_cast<uint32_t>(Context.defaultFramebufferObject());
        };
        GL = TGLContext::Adopt(std::move(hooks));
        return true;
    }
    ~TTestProgramContext() {
        GL.reset();
        Context.doneCurrent();
    }
};

bool NearGray(QRgb c, int level, int tolerance) {
    return std::abs(qRed(c) - level) <= tolerance && std::abs(qGreen(c) - level) <= tolerance &&
           std::abs(qBlue(c) - level) <= tolerance;
}

class FormMainViewGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
        App();
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the xcb platform";
        gl = std::make_unique<TTestProgramContext>();
        ASSERT_TRUE(gl->Create());
        settingsForm = std::make_unique<TFormSettings>();
        sim = std::make_unique<TModPaintSim>(settings);
        form = std::make_unique<TFormMain>(*sim, gl->GL.get());
        test::BindLoadingGradients(); // the colour panel binds its own before the module starts
        ASSERT_TRUE(form->InitModule());
        form->InitFirst();
        form->Init(*settingsForm);
        form->move(0, 0);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
        canvas = form->Viewer();
        ASSERT_NE(canvas, nullptr);
        canvas->setFocus();
        QTest::qWait(400); // the resize pass and the first frames
        centre = QPoint(canvas->width() / 2, canvas->height() / 2);
    }
    void TearDown() override {
        if (form) form->AppExit(true, true);
        form.reset();
        sim.reset();
        settingsForm.reset();
        gl.reset();
        AppQuitting = false;
        AppUIReady = false;
    }
    TViewControl& View() { return form->Logic().View; }
    // Other window tests on the display may take the focus between steps: the window takes it back.
    void Activate() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    }

    void SendKey(QEvent::Type t, int key, Qt::KeyboardModifiers m, const QString& text = {}) {
        QKeyEvent e(t, key, m, text);
        QApplication::sendEvent(canvas, &e);
    }
    void SendMouse(QEvent::Type t, QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers m) {
        const Qt::MouseButton b = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(t, QPointF(p), canvas->mapToGlobal(QPointF(p)), b, held, m);
        QApplication::sendEvent(canvas, &e);
    }
    // A left-button drag through the points, with the modifiers held on every event.
    void Drag(const std::vector<QPoint>& path, Qt::KeyboardModifiers m) {
        SendMouse(QEvent::MouseButtonPress, path.front(), Qt::LeftButton, m);
        for (size_t i = 1; i < path.size(); ++i)
            SendMouse(QEvent::MouseMove, path[i], Qt::LeftButton, m);
        SendMouse(QEvent::MouseButtonRelease, path.back(), Qt::NoButton, m);
    }
    static std::vector<QPoint> Line(QPoint a, QPoint b, int steps) {
        std::vector<QPoint> p;
        for (int i = 0; i <= steps; ++i)
            p.push_back(a + (b - a) * i / steps);
        return p;
    }
    // The paper's left edge on a row of the viewer's picture: the first paper-white pixel.
    int PaperLeftEdge(const QImage& img, int row) {
        for (int x = 0; x < img.width(); ++x)
            if (NearGray(img.pixel(x, row), 252, 8)) return x;
        return -1;
    }
    void RenderShot(const char* name) {
        QTest::qWait(100); // a frame renders the turned view
        Shot(name);
    }
    void Shot(const char* name) {
        QTest::qWait(50);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromStdString((Artifacts() / name).string()));
    }

    TQtClock qtClock;
    TScopedClock scopedClock{qtClock};
    TScriptedPrompter prompter;
    TScopedPrompter scopedPrompter{prompter};
    std::unique_ptr<TTestProgramContext> gl;
    TSettingsModel settings;
    std::unique_ptr<TFormSettings> settingsForm;
    std::unique_ptr<TModPaintSim> sim;
    std::unique_ptr<TFormMain> form;
    QWidget* canvas = nullptr;
    QPoint centre;
};

TEST_F(FormMainViewGui, SpaceDragPansCtrlZoomsAltRotatesAndF10CyclesTheResets) {
    ASSERT_EQ(View().InZoomToAll, 0);
    const float fit = View().SceneScale();
    EXPECT_FLOAT_EQ(fit, View().FFitSceneScale);

    // ---- Space + drag: the grabbed paper point stays under the pointer, the picture follows.
    const QPoint p0 = centre + QPoint(40, 30), p1 = p0 + QPoint(130, -70);
    const glm::vec2 grabbed = View().ScenePos(p0.x(), p0.y());
    const int edgeBefore = PaperLeftEdge(form->ViewerImage(), p1.y());
    ASSERT_GT(edgeBefore, 0);
    SendKey(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(form->Logic().CursorManager->SceneCursor(), crPanning);
    Drag(Line(p0, p1, 10), Qt::NoModifier);
    SendKey(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    const glm::vec2 at = View().ScreenPos(grabbed.x, grabbed.y);
    EXPECT_NEAR(at.x, p1.x(), 1.0f);
    EXPECT_NEAR(at.y, p1.y(), 1.0f);
    EXPECT_EQ(View().InZoomToAll, -1);
    EXPECT_FALSE(form->Logic().Pointer->UserPanning);
    EXPECT_NEAR(PaperLeftEdge(form->ViewerImage(), p1.y()), edgeBefore + 130, 1);
    Shot("canvas_view_panned.png");

    // ---- Space + Ctrl drag: 200 pixels to the right doubles the scale.
    Activate();
    const float s0 = View().SceneScale();
    SendKey(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    SendKey(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(form->Logic().CursorManager->SceneCursor(), crZoomInt);
    Drag(Line(centre - QPoint(100, 0), centre + QPoint(100, 0), 10), Qt::ControlModifier);
    SendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    SendKey(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_NEAR(View().SceneScale(), 2 * s0, 1e-3f * s0);

    // ---- Space + Alt drag: a quarter circle about the centre turns the view by a quarter turn and
    // the paper point under the pointer goes round with it.
    Activate();
    const float a0 = View().ViewRotateAngle();
    const QPoint c(form->Logic().Viewer.Width() / 2, form->Logic().Viewer.Height() / 2);
    std::vector<QPoint> arc;
    for (int i = 0; i <= 18; ++i) {
        const double t = M_PI / 2 * i / 18;
        arc.push_back(c + QPoint(static_cast<int>(std::lround(150 * std::cos(t))),
                                 static_cast<int>(std::lround(150 * std::sin(t)))));
    }
    const glm::vec2 under = View().ScenePos(arc.front().x(), arc.front().y());
    SendKey(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    SendKey(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(form->Logic().CursorManager->SceneCursor(), crRotate);
    Drag(arc, Qt::AltModifier);
    SendKey(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    SendKey(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_NEAR(std::fabs(View().ViewRotateAngle() - a0), 90.0f, 0.5f);
    const glm::vec2 now = View().ScreenPos(under.x, under.y);
    EXPECT_NEAR(now.x, arc.back().x(), 1.5f);
    EXPECT_NEAR(now.y, arc.back().y(), 1.5f);
    Shot("canvas_view_rotated.png");

    // ---- F10 cycles fit -> one-to-one -> two-to-one -> fit; from a free view it fits first.
    Activate();
    QTest::keyClick(canvas, Qt::Key_F10);
    EXPECT_EQ(View().InZoomToAll, 0);
    EXPECT_FLOAT_EQ(View().SceneScale(), fit);
    EXPECT_FLOAT_EQ(View().ViewRotateAngle(), 0.0f);
    EXPECT_TRUE(NearGray(form->ViewerImage().pixel(c.x(), c.y()), 252, 8)) << "paper in the middle again";
    Activate();
    QTest::keyClick(canvas, Qt::Key_F10);
    EXPECT_EQ(View().InZoomToAll, 1);
    EXPECT_NEAR(View().PixelScale(), 1.0f, 1e-4f);
    Activate();
    QTest::keyClick(canvas, Qt::Key_F10);
    EXPECT_EQ(View().InZoomToAll, 2);
    EXPECT_NEAR(View().PixelScale(), 2.0f, 1e-4f);
    Shot("canvas_view_two_to_one.png");
    Activate();
    QTest::keyClick(canvas, Qt::Key_F10);
    EXPECT_EQ(View().InZoomToAll, 0);
    EXPECT_FLOAT_EQ(View().SceneScale(), fit);
}

TEST_F(FormMainViewGui, PageKeysTurnTheViewByAStepArrowsPanAndPlusZoomsIn) {
    // Page Up and Page Down: the next frame turns the view by the step one way and the other.
    Activate();
    QTest::keyClick(canvas, Qt::Key_PageUp);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->Logic().FPendingCameraRoateAngle == 0.0f; }, 20000));
    const float left = View().ViewRotateAngle();
    EXPECT_NEAR(std::fabs(left), 2.5f, 1e-3f);
    RenderShot("canvas_view_turned.png");
    Activate();
    QTest::keyClick(canvas, Qt::Key_PageDown);
    QTest::keyClick(canvas, Qt::Key_PageDown);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->Logic().FPendingCameraRoateAngle == 0.0f; }, 20000));
    EXPECT_NEAR(View().ViewRotateAngle(), -left, 1e-3f);
    // Home is the reset cycle too: a turn leaves the fitted state, so fit -> 1:1 -> 2:1 -> fit,
    // and the fit puts the view upright again.
    ASSERT_EQ(View().InZoomToAll, 0);
    for (int expected : {1, 2, 0}) {
        Activate();
        QTest::keyClick(canvas, Qt::Key_Home);
        EXPECT_EQ(View().InZoomToAll, expected);
    }
    EXPECT_FLOAT_EQ(View().ViewRotateAngle(), 0.0f);

    // A held Right arrow moves the view right: the paper point in the middle goes left.
    Activate();
    const glm::vec2 mid = View().ScenePos(centre.x(), centre.y());
    SendKey(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Held until the view has moved by a few pixels (the key poller steps with the frames, which a
    // loaded machine draws slowly), within the bound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return View().ScreenPos(mid.x, mid.y).x < centre.x() - 2.0f; }, 20000));
    SendKey(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    const glm::vec2 moved = View().ScreenPos(mid.x, mid.y);
    EXPECT_LT(moved.x, centre.x() - 2.0f);
    EXPECT_NEAR(moved.y, centre.y(), 0.5f);
    QTest::qWait(50);
    EXPECT_FLOAT_EQ(form->Logic().KeyPoller->ArrowSpeed, 0.3f) << "let go: the speed starts over";

    Activate();
    const float s = View().SceneScale();
    SendKey(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier, "+");
    EXPECT_NEAR(View().SceneScale(), s * 1.1f, 1e-4f * s);
    SendKey(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-");
    EXPECT_NEAR(View().SceneScale(), s, 1e-4f * s);
}

} // namespace
