#pragma once
// What a long file operation reports while it runs, and how the user stops it. The progress dialog
// implements TProgressReporter; until it exists the program reports to the debug console
// (TConsoleProgress), and code that runs without anyone watching uses TNullProgress.
//
// Main thread only.
#include <string>

#include "uErrors.h"

namespace lw {

// The user pressed the progress dialog's abort button ("User Aborted").
class EUserAbort : public ELumiwash {
public:
    explicit EUserAbort(const std::string& msg = "User Aborted") : ELumiwash(msg) {}
};

class TProgressReporter {
public:
    virtual ~TProgressReporter() = default;

    // Steps of the main progress: how many there are and how many are done.
    virtual void ResetSteps() {
        FStepCount = 0;
        FPosition = 0;
    }
    virtual void IncrmentStepCount(int n) { FStepCount += n; }
    virtual void IncrementProgress(int n) { FPosition += n; }
    int StepCount() const { return FStepCount; }
    int Position() const { return FPosition; }

    // Texts: the main message (plain, "Saving" and "Loading" forms) and the detail line.
    virtual void ShowMessage(const std::string& text) { FMessage = text; }
    virtual void ShowMessageSaving(const std::string& text) { ShowMessage("Saving " + text); }
    virtual void ShowMessageLoading(const std::string& text) { ShowMessage("Loading " + text); }
    virtual void SetDetailText(const std::string& text) { FDetailText = text; }
    const std::string& Message() const { return FMessage; }
    const std::string& DetailText() const { return FDetailText; }

    // The secondary progress of the current step, 0..1.
    virtual void ShowProgressSecondary(float fraction) { FSecondary = fraction; }
    float Secondary() const { return FSecondary; }

    // Set by the abort button; long operations poll it between their steps.
    virtual bool UserAbort() const { return FUserAbort; }
    virtual void SetUserAbort(bool v) { FUserAbort = v; }

    // The PNG encoder's progress (0..100), called between rows: the secondary progress, then
    // EUserAbort once the user pressed abort.
    virtual void OnPNGEncode(float percent);

    // A file operation starts or ends (the file-IO manager's busy state): a dialog shows and closes.
    virtual void OperationStarted() {}
    virtual void OperationEnded() {}

private:
    int FStepCount = 0;
    int FPosition = 0;
    std::string FMessage;
    std::string FDetailText;
    float FSecondary = 0.0f;
    bool FUserAbort = false;
};

// Keeps the state and shows nothing.
class TNullProgress : public TProgressReporter {};

// Writes each message and detail line to the debug console (when it exists); the secondary progress
// in steps of 10 %.
class TConsoleProgress : public TProgressReporter {
public:
    void ShowMessage(const std::string& text) override;
    void SetDetailText(const std::string& text) override;
    void ShowProgressSecondary(float fraction) override;

private:
    int FLastTenth = -1;
};

// Raises EUserAbort when a reporter is given and its user pressed abort.
void CheckUserAbort(const TProgressReporter* progress);

} // namespace lw
