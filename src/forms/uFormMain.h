#pragma once
// The main window. For now the shell that start-up creates first (the application's main form),
// initialises in two steps and whose closing ends the message loop; it closes the splash with its
// 20 ms timer and receives the parameters a second instance forwards.
#include <QMainWindow>
#include <QStringList>

#include <functional>

class QTimer;

namespace lw {

class TFormSettings;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    TFormMain();
    ~TFormMain() override;

    // First initialisation after all forms exist: the screen line in the console.
    void InitFirst();
    // Main initialisation (after the settings window's Init succeeded): the usage session starts
    // and the splash's fade-out timer runs.
    void Init(TFormSettings& Settings);
    // The exit request; with both flags it quits without a save prompt or confirmation.
    bool AppExit(bool NoNeedPromptSave, bool NoNeedConfirm);
    // Files handed over on the command line of a second instance.
    void OpenParams(const QStringList& Params);

    // The quit path's work outside this window (usage session end, quit report); set by start-up.
    std::function<void()> OnQuit;
    std::function<void(const QStringList&)> OnOpenParams;
    bool UseAlphaBlend = true;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void TimerSplashCloseAnimationTimer();
    QTimer* TimerSplashCloseAnimation;
    bool FQuitDone = false;
};

} // namespace lw
