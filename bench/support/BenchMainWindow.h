#pragma once
// The main window with the program's own context, as start-up makes it, for the benchmarks of the
// windows over it.
#include <QApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "uFormMain.h"
#include "uGLContext.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"

namespace lw::bench {

// The main window over the program's context, shown with a 1024 x 768 canvas and given a moment to
// settle; the frame clock is then stopped so that a benchmark drives every frame itself.
struct TBenchMainWindow {
    std::unique_ptr<QOffscreenSurface> Surface;
    std::unique_ptr<QOpenGLContext> Context;
    std::unique_ptr<TGLContext> GL;
    TSettingsModel Settings;
    std::unique_ptr<TModPaintSim> Sim;
    std::unique_ptr<TFormMain> Form;

    TBenchMainWindow() {
        Surface = std::make_unique<QOffscreenSurface>();
        Surface->setFormat(QSurfaceFormat::defaultFormat());
        Surface->create();
        Context = std::make_unique<QOpenGLContext>();
        Context->setFormat(QSurfaceFormat::defaultFormat());
        Context->setShareContext(QOpenGLContext::globalShareContext());
        Context->create();
        Context->makeCurrent(Surface.get());
        TGLContext::TAdoptHooks hooks;
        QOpenGLContext* c = Context.get();
        QOffscreenSurface* s = Surface.get();
        hooks.MakeCurrent = [c, s] { c->makeCurrent(s); };
        hooks.DoneCurrent = [c] { c->doneCurrent(); };
        hooks.DefaultFramebuffer = [c] { return static_cast<uint32_t>(c->defaultFramebufferObject()); };
        GL = TGLContext::Adopt(std::move(hooks));
        Sim = std::make_unique<TModPaintSim>(Settings);
        GL->MakeCurrent();
        Form = std::make_unique<TFormMain>(*Sim, GL.get());
        Form->InitModule();
        Form->InitFirst();
        GL->MakeCurrent();
        Form->Logic().Init();
        Form->resize(1024, 768 + 30);
        Form->show();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1500)
            QApplication::processEvents();
        Form->Logic().GLCadencer.SetEnabled(false);
    }
    TBenchMainWindow(const TBenchMainWindow&) = delete;
    TBenchMainWindow& operator=(const TBenchMainWindow&) = delete;
    virtual ~TBenchMainWindow() {
        GL->MakeCurrent();
        Form.reset();
        if (GL) GL->MakeCurrent();
        Sim.reset();
        GL.reset();
    }
};

// The main() of a window benchmark: the program's GL format and shared contexts, the application
// (on X unless the run names another platform), the benchmarks, then aFreeWorld while the
// application and its context are still there.
inline int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& aFreeWorld) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    QSurfaceFormat fmt;
    fmt.setVersion(3, 3);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(fmt);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (aFreeWorld) aFreeWorld();
    return 0;
}

} // namespace lw::bench
