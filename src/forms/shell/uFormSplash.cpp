/*
 * Draws and drives the start-up window. The constructor paints the background, places the labels
 * and publishes the window in FormSplash, through which the free functions SplashStatus and
 * SplashAppend reach it. Status changes repaint at once because no message loop is running yet.
 * Closing is a countdown in FAnimateStep that the caller advances one step at a time; the
 * destructor withdraws the pointer and the busy cursor.
 */
#include "uFormSplash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "uQtTranslate.h"

namespace lw {

TFormSplash* FormSplash = nullptr;

namespace {
// The splash picture: drawn here, ours.
QPixmap SplashPicture(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(20, 40, 70));
    g.setColorAt(1, QColor(5, 5, 10));
    p.fillRect(pm.rect(), g);
    for (int i = 0; i < 6; ++i) {
        // The hues run from 200 to 325 in steps of 25, and the alpha of 70 lets overlapping
        // ellipses shine through each other.
        QColor c = QColor::fromHsv((200 + i * 25) % 360, 160, 220, 70);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(70 + i * 48, 80 + (i % 2) * 18), 44 - i * 3, 30 + i * 2);
    }
    QFont f("Sans", 26, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(235, 240, 250));
    p.drawText(QRect(0, 40, size.width(), 60), Qt::AlignCenter, "Lumiwash");
    return pm;
}
} // namespace

TFormSplash::TFormSplash(const std::string& BuildDateText)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("FormSplash");
    setFixedSize(404, 212);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The picture serves as the window's background brush, which Qt fills in only with
    // autoFillBackground on. It is drawn at the fixed window size, so the brush does not repeat.
    pal.setBrush(QPalette::Window, SplashPicture(size()));
    setPalette(pal);

    LabelMessage = new QLabel(Tr("Initializing..."), this);
    LabelMessage->setObjectName("LabelMessage");
    LabelMessage->setAlignment(Qt::AlignCenter);
    LabelMessage->setGeometry(0, 150, width(), 22);
    LabelMessage->setStyleSheet("color: #e0e6f0;");
    Label_Compile_Time = new QLabel(QString::fromStdString("v. " + BuildDateText), this);
    Label_Compile_Time->setGeometry(8, 186, 200, 20);
    Label_Compile_Time->setStyleSheet("color: #a0a8b8;");
    Label_BitVersion = new QLabel("x64", this);
    Label_BitVersion->setGeometry(width() - 40, 186, 32, 20);
    Label_BitVersion->setStyleSheet("color: #a0a8b8;");

    if (auto* s = QGuiApplication::primaryScreen()) {
        QRect g = s->availableGeometry();
        move(g.center() - rect().center());
    }
    FormSplash = this;
}

TFormSplash::~TFormSplash() {
    // Clears the global only if it still points here, so a splash created later is not lost when
    // an older one goes.
    if (FormSplash == this) FormSplash = nullptr;
    if (FBusyCursor) QGuiApplication::restoreOverrideCursor();
}

void TFormSplash::ShowAndPaint() {
    show();
    // Until the window is mapped and exposed a repaint reaches nothing; start-up runs no message
    // loop before the main window is ready, so the mapping is waited for here (a window manager
    // that never exposes it costs at most the limit).
    QElapsedTimer waited;
    waited.start();
    // windowHandle() is null until the native window exists, hence the test before isExposed().
    auto exposed = [this] { return windowHandle() && windowHandle()->isExposed(); };
    while (!exposed() && waited.elapsed() < 2000) {
        // User input is left in the queue so that no click or key is handled halfway through
        // start-up. The short sleep below keeps the wait from using a whole core.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!exposed()) QThread::msleep(5);
    }
    repaint();
}

void TFormSplash::SetStatus(const QString& Text) {
    LabelMessage->setText(Text);
    // The busy cursor stays until the splash closes (the main window's closing step restores it).
    if (!FBusyCursor) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        FBusyCursor = true;
    }
    repaint();
}

void TFormSplash::AppendStatus(const QString& Text) {
    SetStatus(LabelMessage->text() + Text);
}

QString TFormSplash::Status() const {
    return LabelMessage->text();
}

// Counts down from 400 by 20 a call. Opacity stays full until the step drops below 255: the eighth
// call gives 240 / 255, about 0.94, and from there each call also moves the window down a pixel.
// The nineteenth call reaches 20, where AnimatingClosing() becomes true. Without animation only
// the count runs.
void TFormSplash::AnimationProgress() {
    if (FAlphaBlend != AnimationEnabled) FAlphaBlend = AnimationEnabled;
    FAnimateStep -= 20;
    if (FAlphaBlend) setWindowOpacity(std::min(FAnimateStep, 255) / 255.0);
    if (AnimationEnabled && FAnimateStep < 255) move(x(), y() + 1);
}

void SplashStatus(const std::string& Text) {
    if (FormSplash) FormSplash->SetStatus(QString::fromStdString(Text));
}

void SplashAppend(const std::string& Text) {
    if (FormSplash) FormSplash->AppendStatus(QString::fromStdString(Text));
}

} // namespace lw
