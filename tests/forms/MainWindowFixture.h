#pragma once
// The main window in process under Xvfb, for the window tests: the program's shared GL context, the
// painting module, the form with its input, frames driven one at a time, mouse drags on the canvas,
// read-backs of the active layer and screenshots into build/artifacts.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTest>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "GLTestContext.h"
#include "LoadingGradients.h"
#include "QtTestApp.h"
#include "uBrushHead.h"
#include "uConsole.h"
#include "uFormMain.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uInput.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uQtClock.h"
#include "uSettingsModel.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uUndoManager.h"

namespace lw {

namespace fs = std::filesystem;
using lw::test::Artifacts;

inline QApplication& GLApp() {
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

// The active layer's textures (wet paint, dry mask, dry paint) as read back from the GPU.
struct TLayerTexels {
    std::vector<std::vector<glm::vec4>> Maps;
    int Width = 0, Height = 0;
    bool operator==(const TLayerTexels& o) const {
        if (Maps.size() != o.Maps.size()) return false;
        for (size_t i = 0; i < Maps.size(); ++i)
            if (Maps[i].size() != o.Maps[i].size() ||
                std::memcmp(Maps[i].data(), o.Maps[i].data(), Maps[i].size() * sizeof(glm::vec4)) != 0)
                return false;
        return true;
    }
};

class TMainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GLApp();
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X platform (run under Xvfb)";
        Console = &console;
        console.InDebugMode = true;
        Surface = std::make_unique<QOffscreenSurface>();
        Surface->setFormat(QSurfaceFormat::defaultFormat());
        Surface->create();
        Context = std::make_unique<QOpenGLContext>();
        Context->setFormat(QSurfaceFormat::defaultFormat());
        Context->setShareContext(QOpenGLContext::globalShareContext());
        ASSERT_TRUE(Context->create() && Context->makeCurrent(Surface.get()));
        TGLContext::TAdoptHooks hooks;
        QOpenGLContext* c = Context.get();
        QOffscreenSurface* s = Surface.get();
        hooks.MakeCurrent = [c, s] { c->makeCurrent(s); };
        hooks.DoneCurrent = [c] { c->doneCurrent(); };
        hooks.DefaultFramebuffer = [c] { return static_cast<uint32_t>(c->defaultFramebufferObject()); };
        hooks.IsCurrent = [c] { return QOpenGLContext::currentContext() == c; };
        GL = TGLContext::Adopt(std::move(hooks));
        Sim = std::make_unique<TModPaintSim>(Settings);
        GL->MakeCurrent();
        Form = std::make_unique<TFormMain>(*Sim, GL.get());
        OpenedGeometry = Form->geometry();
        // Frames are driven by hand here: the loop parks only where a test lets it.
        PowerSavingAtStart = Sim->FPowerSavingMode;
        Sim->FPowerSavingMode = KeepPowerSaving;
        test::BindLoadingGradients(); // the colour panel binds its own before the module starts
        ASSERT_TRUE(Form->InitModule());
        Form->InitFirst();
        Input = std::make_unique<TInputManager>();
        Input->Initialize(true, false, 0);
        Input->Stylus->FilteredTiltLerp = 1.0f;
        Form->BindInput(*Input);
        GL->MakeCurrent();
        Form->Logic().Init();
        Form->Logic().CursorManager->Init();
        if (!KeepOpeningSize) Form->resize(900, 700);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), 20000));
        Form->activateWindow();
        const bool active = QTest::qWaitForWindowActive(Form.get(), 20000);
        (void)active; // without a window manager the shortcuts may still reach the window
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // The frames are driven here, one at a time.
        Form->Logic().GLCadencer.SetEnabled(false);
        Canvas = Form->Viewer();
        ASSERT_NE(Canvas, nullptr);
        Canvas->setFocus();
        SimStepper.FixedTimeStep = 1.0 / 60.0;
    }
    void TearDown() override {
        Form.reset();
        Input.reset();
        if (GL) GL->MakeCurrent();
        Sim.reset();
        GL.reset();
        if (Context) Context->doneCurrent();
        Console = nullptr;
    }

    // One frame of the loop, as the window's clock runs it: the clock's own ticks wait while a frame
    // runs (a handler that pumps events must not start a frame inside a frame).
    void Frame() {
        GL->MakeCurrent();
        T += 1.0 / 60.0;
        TGLCadencer& clock = Form->Logic().GLCadencer;
        auto tick = std::move(clock.OnProgress);
        clock.OnProgress = nullptr;
        try {
            Form->Logic().GLCadencerProgress(1.0 / 60.0, T);
        } catch (...) {
            clock.OnProgress = std::move(tick);
            throw;
        }
        clock.OnProgress = std::move(tick);
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(p), Canvas->mapToGlobal(QPointF(p)), button, held, mods);
        QApplication::sendEvent(Canvas, &e);
    }
    // Press, moves (one frame each), release; then frames until the stroke has closed.
    void Drag(QPoint from, QPoint to, int moves) {
        Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        Frame();
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Frame();
        for (int i = 1; i <= moves; ++i) {
            Mouse(QEvent::MouseMove, from + (to - from) * i / moves, Qt::NoButton, Qt::LeftButton);
            Frame();
        }
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        SettleStroke();
    }
    void SettleStroke() {
        for (int i = 0; i < 120 && BrushHead->IsStroking(); ++i)
            Frame();
        for (int i = 0; i < 10; ++i)
            Frame();
    }
    TLayerTexels ReadLayer() {
        GL->MakeCurrent();
        TCustomPaintLayer& l = *Paper->LayerManager->ActiveLayer();
        TLayerTexels r;
        for (TGLTexture* t : {l.PaintMap(), l.DryMaskMap(), l.DryPaintMap()})
            if (t) r.Maps.push_back(test::ReadTexels(*t));
        r.Width = l.PaintMap()->Width();
        r.Height = l.PaintMap()->Height();
        return r;
    }
    void Shot(const char* name) {
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        Form->ViewerImage().save(QString::fromStdString((Artifacts() / name).string()));
    }
    bool ConsoleHas(const std::string& text) {
        for (const std::string& l : console.LineTexts())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Texels of the wet paint map that differ between two read-backs, per row (rows of the paint map).
    static std::vector<int> ChangedRows(const TLayerTexels& a, const TLayerTexels& b, int& total) {
        std::vector<int> rows(static_cast<size_t>(a.Height), 0);
        total = 0;
        for (size_t m = 0; m < a.Maps.size(); ++m) {
            const int w = static_cast<int>(std::sqrt(double(a.Maps[m].size()) * a.Width / a.Height) + 0.5);
            if (w <= 0) continue;
            const int h = static_cast<int>(a.Maps[m].size()) / w;
            for (size_t i = 0; i < a.Maps[m].size(); ++i)
                if (glm::any(glm::greaterThan(glm::abs(a.Maps[m][i] - b.Maps[m][i]), glm::vec4(1e-4f)))) {
                    ++rows[static_cast<size_t>(static_cast<int>(i) / w * a.Height / h)];
                    ++total;
                }
        }
        return rows;
    }

    // Set by a test's constructor: the window keeps the size it opened with; power saving stays on.
    bool KeepOpeningSize = false, KeepPowerSaving = false;
    QRect OpenedGeometry;
    bool PowerSavingAtStart = false;
    TConsole console;
    TQtClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<QOffscreenSurface> Surface;
    std::unique_ptr<QOpenGLContext> Context;
    std::unique_ptr<TGLContext> GL;
    TSettingsModel Settings;
    std::unique_ptr<TModPaintSim> Sim;
    std::unique_ptr<TFormMain> Form;
    std::unique_ptr<TInputManager> Input;
    TGLSceneViewer* Canvas = nullptr;
    double T = 0;
};

} // namespace lw
