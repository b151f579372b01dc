/*
 * Builds the main window around a white canvas label, reports the screen to the console, retires
 * the splash and ends the program. Init starts a 20 ms timer whose ticks drive the splash's fade
 * until it is gone. A window close and an explicit exit request both go through AppExit, and
 * FQuitDone keeps the quit work from running twice.
 */
#include "uFormMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include "uConsole.h"
#include "uFormSplash.h"
#include "uSystemInfo.h"

namespace lw {

TFormMain::TFormMain() {
    setObjectName("TFormMain");
    setWindowTitle("Lumiwash");
    resize(1200, 800);
    auto* canvas = new QLabel(this);
    canvas->setObjectName("Canvas");
    canvas->setAutoFillBackground(true);
    QPalette pal = canvas->palette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF1, 0xEA)); // paper white
    canvas->setPalette(pal);
    setCentralWidget(canvas);

    TimerSplashCloseAnimation = new QTimer(this);
    TimerSplashCloseAnimation->setInterval(20);
    connect(TimerSplashCloseAnimation, &QTimer::timeout, this, [this] { TimerSplashCloseAnimationTimer(); });
}

TFormMain::~TFormMain() = default;

void TFormMain::InitFirst() {
    if (!Console) return;
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QSize sz = s->geometry().size() * s->devicePixelRatio();
    int dpiScale = static_cast<int>(std::nearbyint(s->logicalDotsPerInch() / 96.0 * 100));
    Console->Display(TSystemInfo::GetScreenInfo(sz.width(), sz.height()) + " (DPI Scale " +
                     std::to_string(dpiScale) + "%)");
}

void TFormMain::Init(TFormSettings&) {
    if (FormSplash) FormSplash->AnimationEnabled = UseAlphaBlend && SystemInfo.BlendSupported;
    TimerSplashCloseAnimation->start();
}

void TFormMain::TimerSplashCloseAnimationTimer() {
    // Without a splash, or with blending off, the first tick goes straight to the teardown.
    if (FormSplash && UseAlphaBlend) {
        FormSplash->AnimationProgress();
        if (!FormSplash->AnimatingClosing()) return;
    }
    TimerSplashCloseAnimation->stop();
    if (FormSplash) FormSplash->deleteLater();
    // Cleared at once because deleteLater destroys the splash later, from the event loop.
    FormSplash = nullptr;
    QGuiApplication::restoreOverrideCursor();
}

void TFormMain::OpenParams(const QStringList& Params) {
    if (Console)
        for (auto& p : Params)
            Console->Display("Open: " + p.toStdString());
    if (OnOpenParams) OnOpenParams(Params);
}

bool TFormMain::AppExit(bool, bool) {
    if (!FQuitDone) {
        // Set before the call, so an AppExit entered again from OnQuit, or by quit closing this
        // window, skips the quit work.
        FQuitDone = true;
        if (OnQuit) OnQuit();
    }
    QApplication::quit();
    return true;
}

void TFormMain::closeEvent(QCloseEvent* e) {
    AppExit(false, false);
    e->accept();
}

} // namespace lw
