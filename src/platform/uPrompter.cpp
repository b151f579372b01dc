/*
 * Puts messages, choices and file dialogs to the user through one replaceable prompter, and
 * implements two prompters that need no user. Code asks Prompter() for the current one, which is
 * the object last given to SetPrompter or, when that is null, a fallback that prints to stderr and
 * answers with defaults or a cancelled dialog. The scripted prompter records each request and then
 * takes the next answer from a queue filled beforehand; with the queue empty it gives default
 * answers or cancels as well.
 */
#include "uPrompter.h"

#include <iostream>

namespace lw {

namespace {

// Marks a caption for the translation template; the prompter that shows it translates it.
constexpr const char* N_(const char* text) {
    return text;
}

TStderrPrompter gStderrPrompter;
// Null selects gStderrPrompter. The pointer is borrowed and never deleted here, so the object must
// live for as long as it is set.
TPrompter* gPrompter = nullptr;

const char* KindName(TMsgKind kind) {
    switch (kind) {
    case TMsgKind::mkInformation:
        return "Information";
    case TMsgKind::mkWarning:
        return "Warning";
    case TMsgKind::mkError:
        return "Error";
    case TMsgKind::mkConfirmation:
        return "Confirmation";
    case TMsgKind::mkCustom:
        break;
    }
    return "Message";
}

// An empty button list stands for a single OK. DefaultAnswer and the scripted record both go
// through here, so front() has an element and the record shows the button that is answered.
std::vector<TPromptButton> ButtonsOf(const TMessageRequest& r) {
    return r.Buttons.empty() ? std::vector<TPromptButton>{StandardButton(mrOk)} : r.Buttons;
}

} // namespace

TPromptButton StandardButton(int result) {
    switch (result) {
    case mrOk:
        return {N_("&OK"), result};
    case mrCancel:
        return {N_("&Cancel"), result};
    case mrAbort:
        return {N_("&Abort"), result};
    case mrRetry:
        return {N_("&Retry"), result};
    case mrIgnore:
        return {N_("&Ignore"), result};
    case mrYes:
        return {N_("&Yes"), result};
    case mrNo:
        return {N_("&No"), result};
    case mrClose:
        return {N_("&Close"), result};
    case mrHelp:
        return {N_("&Help"), result};
    case mrTryAgain:
        return {N_("&Try Again"), result};
    case mrContinue:
        return {N_("C&ontinue"), result};
    case mrAll:
        return {N_("&All"), result};
    case mrNoToAll:
        return {N_("N&o to All"), result};
    case mrYesToAll:
        return {N_("Yes to &All"), result};
    default:
        // A result without a case above gets its number as caption, so 105 is shown as "105".
        return {std::to_string(result), result};
    }
}

std::vector<TPromptButton> StandardButtons(std::initializer_list<int> results) {
    std::vector<TPromptButton> buttons;
    for (int r : results)
        buttons.push_back(StandardButton(r));
    return buttons;
}

int DefaultAnswer(const TMessageRequest& request) {
    // mrNone means that the request names no default; the first button then decides, which makes
    // button order matter when nobody answers.
    if (request.DefaultResult != mrNone) return request.DefaultResult;
    return ButtonsOf(request).front().Result;
}

int DefaultAnswer(const TTaskRequest& request) {
    if (request.DefaultResult != mrNone) return request.DefaultResult;
    return request.Buttons.empty() ? mrOk : request.Buttons.front().Result;
}

// Turns the choice into a task box whose buttons carry 100 plus the index of the name. With three
// names the results are 100 to 102, and 101 comes back as index 1. An answer outside that range,
// such as a scripted cancel, gives Preselected, which is returned as passed in without a range
// check.
int TPrompter::ChooseLanguage(const TLanguageRequest& request) {
    TTaskRequest r;
    r.Title = request.Title;
    r.Instruction = request.Instruction;
    const int n = static_cast<int>(request.Names.size());
    for (int i = 0; i < n; ++i)
        r.Buttons.push_back({request.Names[static_cast<size_t>(i)], 100 + i});
    r.DefaultResult = 100 + request.Preselected;
    r.AllowCancel = false;
    const int answer = TaskBox(r).Result - 100;
    return answer >= 0 && answer < n ? answer : request.Preselected;
}

TPrompter& Prompter() {
    return gPrompter ? *gPrompter : gStderrPrompter;
}

// Returns the previous pointer so that a caller can put it back afterwards; it is null when the
// stderr fallback was in use.
TPrompter* SetPrompter(TPrompter* prompter) {
    TPrompter* previous = gPrompter;
    gPrompter = prompter;
    return previous;
}

int ShowMessageBox(TMsgKind kind, const std::string& caption, const std::string& text,
                   std::initializer_list<int> buttons) {
    TMessageRequest r;
    r.Kind = kind;
    r.Caption = caption;
    r.Text = text;
    // With an empty list the request keeps no buttons, and the prompters here treat that as a lone
    // OK.
    r.Buttons = StandardButtons(buttons);
    return Prompter().MessageBox(r);
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
    ShowMessageBox(TMsgKind::mkError, caption, text, {mrOk});
}

// --- stderr ---------------------------------------------------------------------------------------

int TStderrPrompter::MessageBox(const TMessageRequest& request) {
    std::cerr << "[" << KindName(request.Kind) << "] " << request.Caption << ": " << request.Text << "\n";
    return DefaultAnswer(request);
}

TTaskResult TStderrPrompter::TaskBox(const TTaskRequest& request) {
    std::cerr << "[" << KindName(request.Icon) << "] " << request.Title << ": " << request.Instruction
              << (request.Content.empty() ? "" : "\n") << request.Content << "\n";
    // The check box comes back in the state the request gave it, since nobody could change it.
    return {DefaultAnswer(request), request.VerificationChecked};
}

TFileDialogResult TStderrPrompter::OpenFileDialog(const TFileDialogRequest& request) {
    std::cerr << "[Open] " << request.Title << ": cancelled (no user)\n";
    return {};
}

TFileDialogResult TStderrPrompter::SaveFileDialog(const TFileDialogRequest& request) {
    std::cerr << "[Save] " << request.Title << ": cancelled (no user)\n";
    return {};
}

std::optional<std::filesystem::path> TStderrPrompter::SelectFolder(const TFolderRequest& request) {
    std::cerr << "[Folder] " << request.Title << ": cancelled (no user)\n";
    return std::nullopt;
}

TInputResult TStderrPrompter::InputBox(const TInputRequest& request) {
    std::cerr << "[Input] " << request.Caption << ": " << request.Prompt << ": cancelled (no user)\n";
    return {};
}

// --- scripted -------------------------------------------------------------------------------------

void TScriptedPrompter::PushFiles(std::vector<std::filesystem::path> files) {
    TScriptedAnswer a;
    a.Files = std::move(files);
    Push(std::move(a));
}

void TScriptedPrompter::PushText(std::string text) {
    TScriptedAnswer a;
    a.Text = std::move(text);
    Push(std::move(a));
}

// Sets both fields because the prompts read different ones: message and task boxes return Result,
// while the file, folder and input dialogs look at Accepted.
void TScriptedPrompter::PushCancel() {
    TScriptedAnswer a;
    a.Result = mrCancel;
    a.Accepted = false;
    Push(std::move(a));
}

// All kinds of prompt share this one queue, so answers must be pushed in the order the prompts
// will appear; an answer meant for a file dialog is used up by a message box that comes first.
std::optional<TScriptedAnswer> TScriptedPrompter::Take() {
    if (FAnswers.empty()) return std::nullopt;
    TScriptedAnswer a = std::move(FAnswers.front());
    FAnswers.pop_front();
    return a;
}

int TScriptedPrompter::MessageBox(const TMessageRequest& request) {
    // Recorded before an answer is taken, so a request that finds the queue empty is still on
    // record.
    FRecords.push_back(
        {TPromptKind::pkMessage, request.Kind, request.Caption, request.Text, ButtonsOf(request), {}});
    const auto a = Take();
    return a ? a->Result : DefaultAnswer(request);
}

TTaskResult TScriptedPrompter::TaskBox(const TTaskRequest& request) {
    std::string text = request.Instruction;
    // The line break goes in only between two non-empty parts: "A" and "B" are recorded as "A", a
    // break and "B", while an empty instruction leaves just "B".
    if (!request.Content.empty()) text += (text.empty() ? "" : "\n") + request.Content;
    FRecords.push_back(
        {TPromptKind::pkTask, request.Icon, request.Title, text, request.Buttons, request.VerificationText});
    const auto a = Take();
    if (!a) return {DefaultAnswer(request), request.VerificationChecked};
    return {a->Result, a->Verification};
}

TFileDialogResult TScriptedPrompter::FileDialog(TPromptKind kind, const TFileDialogRequest& request) {
    FRecords.push_back({kind, TMsgKind::mkCustom, request.Title, request.FileName, {}, {}, request.InitialDir});
    const auto a = Take();
    TFileDialogResult r;
    // Copied before the cancel check, so the caller gets its filter choice back even from a
    // cancelled dialog.
    r.FilterIndex = request.FilterIndex;
    // An accepted answer without files also counts as cancelled. This keeps the resize below from
    // adding an empty path.
    if (!a || !a->Accepted || a->Files.empty()) return r;
    r.Accepted = true;
    r.Files = a->Files;
    // A single-selection dialog returns just the first file, however many were queued.
    if (!request.MultiSelect) r.Files.resize(1);
    return r;
}

TFileDialogResult TScriptedPrompter::OpenFileDialog(const TFileDialogRequest& request) {
    return FileDialog(TPromptKind::pkOpenFile, request);
}

TFileDialogResult TScriptedPrompter::SaveFileDialog(const TFileDialogRequest& request) {
    return FileDialog(TPromptKind::pkSaveFile, request);
}

std::optional<std::filesystem::path> TScriptedPrompter::SelectFolder(const TFolderRequest& request) {
    FRecords.push_back(
        {TPromptKind::pkFolder, TMsgKind::mkCustom, request.Title, request.OkCaption, {}, {}, request.InitialDir});
    const auto a = Take();
    if (!a || !a->Accepted || a->Files.empty()) return std::nullopt;
    // A folder answer uses the same Files list as the file dialogs, and entries after the first
    // are ignored.
    return a->Files.front();
}

TInputResult TScriptedPrompter::InputBox(const TInputRequest& request) {
    FRecords.push_back({TPromptKind::pkInput, TMsgKind::mkCustom, request.Caption, request.Prompt, {}, {}});
    const auto a = Take();
    // Empty text is not a cancel here: an accepted answer with "" is returned as accepted.
    if (!a || !a->Accepted) return {};
    return {true, a->Text};
}

} // namespace lw
