#pragma once
// Every question the program puts to the user goes through one prompter: message boxes, task boxes
// with command buttons and a "don't ask again" box, file and folder dialogs and input boxes. The Qt
// windows implement it; tests install a TScriptedPrompter that answers from a queue and records what
// was asked; with nothing installed, a prompter that writes to stderr and takes the default answer
// serves (batch runs, tools).
//
// Main thread only.
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace lw {

// The results dialogs return (the values the program has always used).
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrTryAgain = 10,
    mrContinue = 11,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// The glyph and tone of a box.
enum class TMsgKind { mkInformation, mkWarning, mkError, mkConfirmation, mkCustom };

struct TPromptButton {
    std::string Caption; // with "&" before the accelerator letter
    int Result = mrOk;
    friend bool operator==(const TPromptButton&, const TPromptButton&) = default;
};

// The standard button for a result ("&OK" for mrOk, "&Cancel" for mrCancel, ...).
TPromptButton StandardButton(int result);
std::vector<TPromptButton> StandardButtons(std::initializer_list<int> results);

struct TMessageRequest {
    TMsgKind Kind = TMsgKind::mkInformation;
    std::string Caption;
    std::string Text;
    std::vector<TPromptButton> Buttons; // empty means one OK button
    int DefaultResult = mrNone;         // focused button; mrNone: the first
    int EscapeResult = mrCancel;        // what closing the box gives
    bool Acrylic = false;               // blurred background where the platform has one
};

struct TTaskRequest {
    std::string Title;
    std::string Instruction; // main instruction
    std::string Content;
    TMsgKind Icon = TMsgKind::mkInformation;
    std::vector<TPromptButton> Buttons; // command buttons (results 100, 101, ... by convention)
    int DefaultResult = mrNone;
    std::string VerificationText; // empty: no check box
    bool VerificationChecked = false;
    std::string FooterText;
    bool AllowCancel = true; // Esc closes with mrCancel
};

struct TTaskResult {
    int Result = mrCancel;
    bool VerificationChecked = false;
};

struct TFileDialogRequest {
    std::string Title;
    // "Description|*.png;*.jpg|All files|*.*" pairs, as the program's filters have always been written.
    std::string Filter;
    int FilterIndex = 1; // 1-based
    std::string DefaultExt;
    std::filesystem::path InitialDir;
    std::string FileName;
    bool MultiSelect = false;
    bool OverwritePrompt = true; // save dialogs
};

struct TFileDialogResult {
    bool Accepted = false;
    std::vector<std::filesystem::path> Files;
    int FilterIndex = 1;
};

struct TFolderRequest {
    std::string Title;
    std::string OkCaption;
    std::filesystem::path InitialDir;
};

struct TInputRequest {
    std::string Caption;
    std::string Prompt;
    std::string Default;
    bool Password = false;
};

struct TInputResult {
    bool Accepted = false;
    std::string Value;
};

// The interface language: one of Names (each in its own language; the position is the index).
struct TLanguageRequest {
    std::string Title;
    std::string Instruction;
    std::vector<std::string> Names;
    int Preselected = 0;
};

class TPrompter {
public:
    virtual ~TPrompter() = default;
    virtual int MessageBox(const TMessageRequest& request) = 0;
    virtual TTaskResult TaskBox(const TTaskRequest& request) = 0;
    virtual TFileDialogResult OpenFileDialog(const TFileDialogRequest& request) = 0;
    virtual TFileDialogResult SaveFileDialog(const TFileDialogRequest& request) = 0;
    // The chosen folder; nothing when cancelled.
    virtual std::optional<std::filesystem::path> SelectFolder(const TFolderRequest& request) = 0;
    virtual TInputResult InputBox(const TInputRequest& request) = 0;
    // The chosen language's index. This base asks a task box with one button a language (results
    // 100 + index); an answer outside the list keeps the preselected one.
    virtual int ChooseLanguage(const TLanguageRequest& request);
};

// The answer a box gets when nobody is there to give one: the default button, else the first.
int DefaultAnswer(const TMessageRequest& request);
int DefaultAnswer(const TTaskRequest& request);

// The process-wide prompter. SetPrompter installs one (not owned; nullptr returns to the stderr
// prompter) and returns the one it replaced.
TPrompter& Prompter();
TPrompter* SetPrompter(TPrompter* prompter);

// Installs a prompter for a scope and puts the previous one back at its end.
class TScopedPrompter {
public:
    explicit TScopedPrompter(TPrompter& prompter) : FPrevious(SetPrompter(&prompter)) {}
    ~TScopedPrompter() { SetPrompter(FPrevious); }
    TScopedPrompter(const TScopedPrompter&) = delete;
    TScopedPrompter& operator=(const TScopedPrompter&) = delete;

private:
    TPrompter* FPrevious;
};

// Short forms through the current prompter.
int ShowMessageBox(TMsgKind kind, const std::string& caption, const std::string& text,
                   std::initializer_list<int> buttons = {mrOk});
void ShowErrorBox(const std::string& caption, const std::string& text);

// Writes each question to stderr and takes the default answer; dialogs and input boxes are cancelled.
class TStderrPrompter : public TPrompter {
public:
    int MessageBox(const TMessageRequest& request) override;
    TTaskResult TaskBox(const TTaskRequest& request) override;
    TFileDialogResult OpenFileDialog(const TFileDialogRequest& request) override;
    TFileDialogResult SaveFileDialog(const TFileDialogRequest& request) override;
    std::optional<std::filesystem::path> SelectFolder(const TFolderRequest& request) override;
    TInputResult InputBox(const TInputRequest& request) override;
};

enum class TPromptKind { pkMessage, pkTask, pkOpenFile, pkSaveFile, pkFolder, pkInput };

// What a scripted prompter was asked. Caption is the caption / title; Text is the message text (a
// task box: the instruction and the content joined by "\n"; an input box: the prompt; a file dialog:
// the proposed file name; a folder dialog: the OK button's caption).
struct TPromptRecord {
    TPromptKind Kind = TPromptKind::pkMessage;
    TMsgKind MsgKind = TMsgKind::mkInformation;
    std::string Caption;
    std::string Text;
    std::vector<TPromptButton> Buttons;
    std::string Verification; // task boxes: the check box text
    std::filesystem::path InitialDir = {}; // file and folder dialogs: the folder they were to open in
};

// One prepared answer. Result answers boxes; Accepted, Files and Text answer dialogs and input
// boxes (Files[0] is the folder for SelectFolder); Verification is the task box's check box.
struct TScriptedAnswer {
    int Result = mrOk;
    bool Accepted = true;
    std::vector<std::filesystem::path> Files;
    std::string Text;
    bool Verification = false;
};

// Answers from a queue, first in first out, and records every question. With the queue empty, boxes
// take their default answer and dialogs and input boxes are cancelled.
class TScriptedPrompter : public TPrompter {
public:
    void Push(TScriptedAnswer answer) { FAnswers.push_back(std::move(answer)); }
    void PushResult(int result) {
        TScriptedAnswer a;
        a.Result = result;
        Push(std::move(a));
    }
    void PushFiles(std::vector<std::filesystem::path> files);
    void PushText(std::string text);
    void PushCancel();

    const std::vector<TPromptRecord>& Records() const { return FRecords; }
    std::size_t Pending() const { return FAnswers.size(); }
    void Clear() {
        FRecords.clear();
        FAnswers.clear();
    }

    int MessageBox(const TMessageRequest& request) override;
    TTaskResult TaskBox(const TTaskRequest& request) override;
    TFileDialogResult OpenFileDialog(const TFileDialogRequest& request) override;
    TFileDialogResult SaveFileDialog(const TFileDialogRequest& request) override;
    std::optional<std::filesystem::path> SelectFolder(const TFolderRequest& request) override;
    TInputResult InputBox(const TInputRequest& request) override;

private:
    std::optional<TScriptedAnswer> Take();
    TFileDialogResult FileDialog(TPromptKind kind, const TFileDialogRequest& request);

    std::deque<TScriptedAnswer> FAnswers;
    std::vector<TPromptRecord> FRecords;
};

} // namespace lw
