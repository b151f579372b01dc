#pragma once
// The splash shown while the forms are created: build date, a status line, and a fade-and-slide
// closing driven by the main window's 20 ms timer.
#include <QWidget>

#include <string>

class QLabel;

namespace lw {

class TFormSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFormSplash(const std::string& BuildDateText);
    ~TFormSplash() override;

    // Shows the splash and waits (briefly) until the window system has put it on the screen, so the
    // status lines that follow are painted while start-up goes on without a message loop.
    void ShowAndPaint();
    // The status line, painted at once.
    void SetStatus(const QString& Text);
    void AppendStatus(const QString& Text);
    QString Status() const;
    bool AnimatingClosing() const { return FAnimateStep <= 20; }
    // One closing step: fade and, with animation, move one pixel down.
    void AnimationProgress();
    int AnimateStep() const { return FAnimateStep; }

    bool AnimationEnabled = false;

private:
    QLabel* LabelMessage;
    QLabel* Label_Compile_Time;
    QLabel* Label_BitVersion;
    int FAnimateStep = 400;
    bool FAlphaBlend = false;
    bool FBusyCursor = false; // the start-up cursor is on (until the splash goes)
};

// The splash while it exists (nullptr before and after).
extern TFormSplash* FormSplash;
// Status line helpers usable from anywhere; they do nothing without a splash.
void SplashStatus(const std::string& Text);
void SplashAppend(const std::string& Text);

} // namespace lw
