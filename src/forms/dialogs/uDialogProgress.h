#pragma once
// The progress dialog of long operations on the main thread: a main bar, a circular secondary
// indicator, a message, a detail line and an Abort button. Every visible update handles the pending
// events before it returns, so the window stays painted and Abort stays clickable; any other handler of
// the program may therefore run inside these calls.
//
// Abort only sets UserAbort (operations poll it after each step) and raises OnAbortPressed; the PNG
// encoder's progress callback (OnPNGEncode) raises EUserAbort instead, between rows.
//
// In redirect mode the dialog stays hidden and hands every message, detail text and secondary fraction
// to OnRedirect.
//
// Main thread only.
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>

#include <functional>

#include "uErrors.h"
#include "uProgress.h" // EUserAbort: the same abort the file operations catch
#include "uSCFormBase.h"

namespace lw {

class TGLMaterialLibrary;
class TGLMatLibPingPong;

// A round progress indicator: an arc in ProgressColor from the top, clockwise, Value out of Max.
class TCircledProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TCircledProgressBar(QWidget* Parent = nullptr);
    int Max() const { return FMax; }
    void SetMax(int M);
    int Value() const { return FValue; }
    void SetValue(int V);
    QColor ProgressColor() const { return FColor; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int FMax = 100;
    int FValue = 0;
    QColor FColor;
};

class TDialogProgress : public TSCFormBase {
    Q_OBJECT
public:
    using TRedirectEvent =
        std::function<void(TDialogProgress& Sender, const QString& CustomCaption, const QString& Msg,
                           const QString& DetailText, float MainProgress, float SecondaryProgress)>;
    using TEvent = std::function<void()>;

    explicit TDialogProgress(QWidget* Owner = nullptr);
    ~TDialogProgress() override;

    bool UserAbort = false;

    QString CustomCaption() const { return FCustomCaption; }
    void SetCustomCaption(const QString& C);
    bool RedirectMode() const { return FRedirectMode; }
    void SetRedirectMode(bool On) { FRedirectMode = On; }
    TRedirectEvent OnRedirect;
    TEvent OnAbortPressed;
    // Kept for the owner; the dialog does not raise it.
    TEvent OnClose;

    void ShowMessage(const QString& Msg);
    // The item's name shortened to the message's width (a path loses folders first).
    void ShowMessageLoading(const QString& ItemName);
    // "Saving [name]" (as translated), the suffix as it stands, then "...".
    void ShowMessageSaving(const QString& ItemName, const QString& Suffix = {});
    QString DetailText() const { return FLabelDetail->text(); }
    void SetDetailText(const QString& T);
    QString MainMessage() const { return FMainMessage; }

    // x in 0..1 of the main bar (a bar without maximum gets 100).
    void ShowProgress(float X);
    // x in 0..1 of the circular indicator, shown only strictly between empty and full.
    void ShowProgressSecondary(float X);
    int StepCount() const { return FProgressBar->maximum(); }
    void SetStepCount(int Count);
    void ResetSteps();
    void IncrmentStepCount(int Count);
    // One step per material of the library (of the ping library of a pair).
    void IncrmentTextureCount(const TGLMaterialLibrary& ML);
    void IncrmentTextureCount(const TGLMatLibPingPong& ML);
    // Count steps of one each, then the pending events once.
    void IncrementProgress(int Count = 1);
    void DoAbort();
    // The PNG encoder's progress callback: call it between rows, never from inside the encoder's C
    // frames. Raises EUserAbort once Abort was pressed.
    void OnPNGEncode(QObject* Sender, int Percent);

    QLabel* MessagePanel() const { return FMessagePanel; }
    TCircledProgressBar* SecondaryBar() const { return FCircled; }
    QLabel* LabelDetail() const { return FLabelDetail; }
    QProgressBar* ProgressBar() const { return FProgressBar; }
    QPushButton* ButtonAbort() const { return FButtonAbort; }

protected:
    void showEvent(QShowEvent* E) override;
    void hideEvent(QHideEvent* E) override;

private:
    void Step();
    void MirrorToTaskbar();
    void Redirect(const QString& Detail);
    void FormClose();

    QString FCustomCaption;
    QString FMainMessage;
    float FMainProgress = 0;
    float FSecondProgress = 0;
    bool FRedirectMode = false;
    bool FClosing = false;
    QLabel* FMessagePanel;
    TCircledProgressBar* FCircled;
    QLabel* FLabelDetail;
    QProgressBar* FProgressBar;
    QPushButton* FButtonAbort;
};

// The dialog as the file operations' progress: the file-IO manager's reporter. It shows the dialog for
// the duration of each file operation (not in redirect mode) and closes it afterwards; the texts, steps,
// fractions and the abort flag go to the dialog, the PNG encoder's progress to OnPNGEncode.
class TDialogProgressReporter : public TProgressReporter {
public:
    // Makes the dialog, owned by Owner (the main window).
    explicit TDialogProgressReporter(QWidget* Owner);
    ~TDialogProgressReporter() override;
    TDialogProgress* Dialog() const { return FDialog; }
    // Run after every update of the dialog: the events it handles may repaint other windows and leave
    // another GL context current, and the operation goes on in its own.
    std::function<void()> RestoreContext;

    void ResetSteps() override;
    void IncrmentStepCount(int n) override;
    void IncrementProgress(int n) override;
    void ShowMessage(const std::string& text) override;
    void ShowMessageSaving(const std::string& text) override;
    void ShowMessageLoading(const std::string& text) override;
    void SetDetailText(const std::string& text) override;
    void ShowProgressSecondary(float fraction) override;
    bool UserAbort() const override;
    void SetUserAbort(bool v) override;
    void OnPNGEncode(float percent) override;
    void OperationStarted() override;
    void OperationEnded() override;

private:
    // Runs F on the dialog (when it still exists), then RestoreContext, also when F throws.
    template <class F> void Update(F&& f);
    QPointer<TDialogProgress> FDialog;
};

// A path shortened to fit Width pixels of the font: the folders after the root give way to "..." one
// by one; when even the name alone is too long it is elided at its end.
QString MinimizeFileName(const QString& Path, const QFontMetrics& Metrics, int Width);

} // namespace lw
