#pragma once
// Answering modal windows from a test: a timer waits for the next modal window and hands it to a
// callback (which clicks, presses keys or looks at it); screenshots go to build/artifacts/forms.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace lw::test {

// Runs F on the next modal window once it shows.
inline void WhenModal(std::function<void(QWidget*)> F) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, F] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        F(w);
    });
    timer->start();
}

inline QString ArtifactPath(const QString& Name) {
    QDir dir(QCoreApplication::applicationDirPath() + "/../artifacts/forms");
    dir.mkpath(".");
    return dir.filePath(Name);
}

} // namespace lw::test
