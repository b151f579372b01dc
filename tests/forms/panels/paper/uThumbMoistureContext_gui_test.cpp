// The paper-tilt thumbnail created inside a shown window (as the settings restore does at start-up):
// the program's GL context is current again afterwards, so the program's GL work and its error
// checks stay in its own context, and the thumbnail still draws in its own.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QElapsedTimer>
#include <QWindow>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "QtTestApp.h"
#include "uGLContext.h"
#include "uThumbMoisture.h"

namespace lw {
namespace {

QApplication& GLApp() {
    static bool once = [] {
        QSurfaceFormat fmt;
        fmt.setVersion(3, 3);
        fmt.setProfile(QSurfaceFormat::CoreProfile);
        QSurfaceFormat::setDefaultFormat(fmt);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return true;
    }();
    (void)once;
    return test::QtApp();
}

TEST(TiltThumbContext, CreatingItInAShownWindowLeavesTheProgramsContextCurrentAndItStillDraws) {
    GLApp();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X platform (run under Xvfb)";
    // The program's context as the application makes it: a Qt context on an off-screen surface,
    // adopted.
    QOffscreenSurface surface;
    surface.setFormat(QSurfaceFormat::defaultFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    context.setShareContext(QOpenGLContext::globalShareContext());
    ASSERT_TRUE(context.create() && context.makeCurrent(&surface));
    TGLContext::TAdoptHooks hooks;
    hooks.MakeCurrent = [&] { context.makeCurrent(&surface); };
    hooks.DoneCurrent = [&] { context.doneCurrent(); };
    std::unique_ptr<TGLContext> gl = TGLContext::Adopt(std::move(hooks));

    ThumbMoistureProxy.Reset();
    ThumbMoistureProxy.Host = {};
    QWidget window;
    auto* panel = new QWidget(&window);
    panel->setLayout(new QVBoxLayout);
    window.setLayout(new QVBoxLayout);
    window.layout()->addWidget(panel);
    window.resize(240, 180);
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(window.windowHandle() && window.windowHandle()->isExposed());
    gl->MakeCurrent();

    ThumbMoistureProxy.CreateThumbnail(panel);
    TThumbMoisture* thumb = ThumbMoistureProxy.Thumb();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(QOpenGLContext::currentContext(), &context);
    EXPECT_TRUE(gl->IsCurrent());
    // Whatever Qt's compositor set up left no error where the program looks.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The thumbnail draws its level paper plane (the flat grey without the simulation's program).
    const QImage img = thumb->grabFramebuffer();
    ASSERT_FALSE(img.isNull());
    const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
    EXPECT_NEAR(c.red(), 31, 2);
    EXPECT_NEAR(c.green(), 33, 2);
    EXPECT_NEAR(c.blue(), 41, 2);
    EXPECT_GT(thumb->PaintCount(), 0);

    ThumbMoistureProxy.Reset();
    gl.reset();
}

} // namespace
} // namespace lw
