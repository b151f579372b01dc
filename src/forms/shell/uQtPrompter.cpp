/*
 * Turns the program's prompt requests into dialogs and their outcome back into result codes, paths
 * or text. Texts to show pass through T, and file filters through QtFilter, which also works out
 * the preselected entry. File and folder dialogs open at StartFolder and, once accepted, hand the
 * chosen folder to Remember; the two calls must use the same kind string, or the folder is not
 * found next time. FLastFolder is the state that the calls share.
 */
#include "uQtPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <map>
#include <memory>

#include "uDialogChooseLanguage.h"
#include "uDialogMessage.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"

namespace lw {

namespace {

QMessageBox::Icon IconOf(TMsgKind k) {
    switch (k) {
    case TMsgKind::mkWarning:
        return QMessageBox::Warning;
    case TMsgKind::mkError:
        return QMessageBox::Critical;
    case TMsgKind::mkConfirmation:
        return QMessageBox::Question;
    case TMsgKind::mkInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A text as the user reads it: callers pass texts already translated or marked ones (button
// captions, dialog titles); a text the catalogue does not hold comes back as it is.
QString T(const std::string& s) {
    return QString::fromStdString(_(s));
}

// "A|*.png;*.jpg|B|*.*" to Qt's "A (*.png *.jpg);;B (*)".
QString QtFilter(const std::string& filter, int index, QString* selected) {
    QStringList parts = Q(filter).split('|');
    QStringList out;
    // Descriptions and patterns alternate, hence the step of two; a last description without a
    // pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(';', ' ');
        if (pattern == "*.*") pattern = "*";
        // A description that names the same patterns itself ("Artwork files (*.qaw)") is not given
        // them twice; Qt reads the last parentheses, blank-separated.
        QString item = T(parts[i].toStdString());
        const qsizetype open = item.lastIndexOf('(');
        // The text between the last parentheses: in "Art (*.qaw)" open is 4 and the size 11, so 11
        // - 4 - 2 = 5 characters, "*.qaw".
        QString named =
            open >= 0 && item.endsWith(')') ? item.mid(open + 1, item.size() - open - 2) : QString();
        named.replace(';', ' ');
        // Both sides are blank-separated by now, so "(*.png;*.jpg)" in a description matches the
        // pattern "*.png;*.jpg" and is rewritten as "(*.png *.jpg)", the form Qt can read.
        if (!named.isEmpty() && named.simplified() == pattern.simplified())
            item = item.left(open + 1) + pattern.simplified() + ")";
        else
            item += " (" + pattern + ")";
        // The index counts from 1: the second pair has i = 2 and 2 / 2 + 1 = 2. An index outside
        // the list leaves the selection as it was.
        if (i / 2 + 1 == index && selected) *selected = item;
        out << item;
    }
    return out.join(";;");
}

} // namespace

QString SuffixOfFilter(const QString& item, const QString& fallback) {
    const qsizetype open = item.lastIndexOf('('), close = item.lastIndexOf(')');
    if (open < 0 || close < open) return fallback;
    const QString pattern = item.mid(open + 1, close - open - 1).trimmed();
    // Several patterns, or "*" alone, name no single extension. Three characters are the least
    // that leave something after "*.", and a second star, as in "*.*", rules the pattern out as
    // well.
    if (pattern.contains(' ') || !pattern.startsWith("*.") || pattern.size() < 3 ||
        pattern.indexOf('*', 2) >= 0)
        return fallback;
    return pattern.mid(2);
}

namespace {

// Adds the buttons, runs the box and translates the clicked button back into its Result. The map
// goes by button pointer, so equal captions do no harm; if the clicked button is none of these,
// escapeResult is the answer.
int RunBox(QMessageBox& box, const std::vector<TPromptButton>& buttons, int defaultResult, int escapeResult) {
    std::map<QAbstractButton*, int> results;
    // A request without buttons gets a single OK, so that there is something to close the box
    // with.
    auto list = buttons.empty() ? std::vector<TPromptButton>{StandardButton(mrOk)} : buttons;
    for (auto& b : list) {
        auto* pb = box.addButton(T(b.Caption), QMessageBox::ActionRole);
        results[pb] = b.Result;
        if (b.Result == defaultResult) box.setDefaultButton(pb);
        if (b.Result == escapeResult) box.setEscapeButton(pb);
    }
    // Buttons that do not fit side by side on the screen (many of them, large text) stand one
    // under the other, each caption whole.
    if (auto* row = box.findChild<QDialogButtonBox*>()) {
        int need = 0;
        for (QAbstractButton* b : row->buttons())
            need += b->sizeHint().width() + box.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
        const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
        // The limit is three quarters of the usable width: on a screen 1920 wide, a row that needs
        // more than 1440 is stacked.
        if (screen && need > screen->availableGeometry().width() * 3 / 4) row->setOrientation(Qt::Vertical);
    }
    // Above the floating panels and tool windows (they stay on top): a modal box hidden behind one
    // would hold every window's input with nothing to answer.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    auto it = results.find(box.clickedButton());
    return it == results.end() ? escapeResult : it->second;
}

} // namespace

int TQtPrompter::MessageBox(const TMessageRequest& r) {
    // Kinds without a case of their own are shown as information in blue; a confirmation keeps
    // that blue and changes only the glyph.
    int glyph = giInformation;
    QColor colour = clMessageBlue;
    switch (r.Kind) {
    case TMsgKind::mkError:
        glyph = giError;
        colour = clMessageRed;
        break;
    case TMsgKind::mkWarning:
        glyph = giWarning;
        colour = clMessageRed;
        break;
    case TMsgKind::mkConfirmation:
        glyph = giConfirm;
        break;
    default:
        break;
    }
    // The shared box, unless a box is already up (a question asked from inside another one).
    std::unique_ptr<TMessageForm> own;
    TMessageForm* form = CreateMessageForm();
    // Filling the visible form again would overwrite the question still waiting for its answer.
    // The extra form belongs to this call and goes when it returns, after exec has ended.
    if (form->isVisible()) {
        own = std::make_unique<TMessageForm>(QApplication::activeWindow());
        form = own.get();
    }
    form->PrepareButtons(T(r.Caption), T(r.Text), r.Buttons, r.DefaultResult, r.EscapeResult, glyph, colour,
                         r.Acrylic);
    return form->exec();
}

TTaskResult TQtPrompter::TaskBox(const TTaskRequest& r) {
    QMessageBox box(IconOf(r.Icon), T(r.Title), T(r.Instruction), QMessageBox::NoButton,
                    QApplication::activeWindow());
    if (!r.Content.empty()) box.setInformativeText(T(r.Content));
    QCheckBox* check = nullptr;
    if (!r.VerificationText.empty()) {
        check = new QCheckBox(T(r.VerificationText));
        check->setChecked(r.VerificationChecked);
        box.setCheckBox(check);
    }
    TTaskResult result;
    // With AllowCancel off the escape result is mrNone, so a button that carries mrCancel is not
    // made the escape button.
    result.Result = RunBox(box, r.Buttons, r.DefaultResult, r.AllowCancel ? mrCancel : mrNone);
    // The message box owns the check box, so the state is read while the box still exists; without
    // a check box the answer is false.
    result.VerificationChecked = check && check->isChecked();
    return result;
}

std::filesystem::path TQtPrompter::StartFolder(const std::filesystem::path& wanted, const std::string& kind) const {
    // A remembered folder counts only when the caller names none. With nothing remembered either,
    // the empty path goes on to FileDialogStartFolder, which settles the place.
    if (wanted.empty())
        if (auto it = FLastFolder.find(kind); it != FLastFolder.end()) return FileDialogStartFolder(it->second);
    return FileDialogStartFolder(wanted);
}

void TQtPrompter::Remember(const std::string& kind, const std::filesystem::path& folder) {
    // An empty parent path, as a bare file name has, must not displace a folder remembered
    // earlier.
    if (!folder.empty()) FLastFolder[kind] = folder;
}

TFileDialogResult TQtPrompter::OpenFileDialog(const TFileDialogRequest& r) {
    TFileDialogResult res;
    QString selected;
    QString filter = QtFilter(r.Filter, r.FilterIndex, &selected);
    QString dir = Q(StartFolder(r.InitialDir, r.Filter).string());
    if (r.MultiSelect) {
        for (auto& f :
             QFileDialog::getOpenFileNames(QApplication::activeWindow(), T(r.Title), dir, filter, &selected))
            res.Files.push_back(f.toStdString());
    } else {
        QString f =
            QFileDialog::getOpenFileName(QApplication::activeWindow(), T(r.Title), dir, filter, &selected);
        if (!f.isEmpty()) res.Files.push_back(f.toStdString());
    }
    // A cancelled dialog leaves Files empty, so Accepted also guards the call of front() below.
    res.Accepted = !res.Files.empty();
    if (res.Accepted) Remember(r.Filter, res.Files.front().parent_path());
    return res;
}

TFileDialogResult TQtPrompter::SaveFileDialog(const TFileDialogRequest& r) {
    TFileDialogResult res;
    QString selected;
    const QString filter = QtFilter(r.Filter, r.FilterIndex, &selected);
    // Split back into entries, because the position of the chosen one in this list becomes the
    // FilterIndex of the result.
    const QStringList filters = filter.split(";;", Qt::SkipEmptyParts);
    QFileDialog dlg(QApplication::activeWindow(), T(r.Title));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(filters);
    if (!selected.isEmpty()) dlg.selectNameFilter(selected);
    if (!r.OverwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setDirectory(Q(StartFolder(r.InitialDir, r.Filter).string()));
    dlg.selectFile(Q(r.FileName));
    // A name typed without an extension takes the chosen type's (the request's default when the
    // type names none), before the dialog asks about overwriting: callers get the file they write.
    const QString fallback = Q(r.DefaultExt).remove(0, r.DefaultExt.starts_with('.') ? 1 : 0);
    auto suffixFor = [&fallback](const QString& item) { return SuffixOfFilter(item, fallback); };
    // Set here for the entry shown first and again on each change of type: with the fallback
    // "png", "Stroke files (*.QST)" gives "QST" and "All files (*)" gives "png".
    dlg.setDefaultSuffix(suffixFor(dlg.selectedNameFilter()));
    QObject::connect(&dlg, &QFileDialog::filterSelected,
                     [&dlg, &suffixFor](const QString& item) { dlg.setDefaultSuffix(suffixFor(item)); });
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
        res.Files.push_back(dlg.selectedFiles().front().toStdString());
        // indexOf counts from 0 and FilterIndex from 1, so the second entry gives 2; an entry not
        // in the list gives -1 + 1 = 0.
        res.FilterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    }
    res.Accepted = !res.Files.empty();
    if (res.Accepted) Remember(r.Filter, res.Files.front().parent_path());
    return res;
}

std::optional<std::filesystem::path> TQtPrompter::SelectFolder(const TFolderRequest& r) {
    QString d = QFileDialog::getExistingDirectory(QApplication::activeWindow(), T(r.Title),
                                                  Q(StartFolder(r.InitialDir, r.Title).string()));
    if (d.isEmpty()) return std::nullopt;
    Remember(r.Title, d.toStdString());
    return std::filesystem::path(d.toStdString());
}

int TQtPrompter::ChooseLanguage(const TLanguageRequest& r) {
    int index = r.Preselected;
    return ShowChooseLanguageDialog(index);
}

TInputResult TQtPrompter::InputBox(const TInputRequest& r) {
    bool ok = false;
    QString v =
        QInputDialog::getText(QApplication::activeWindow(), T(r.Caption), T(r.Prompt),
                              r.Password ? QLineEdit::Password : QLineEdit::Normal, Q(r.Default), &ok);
    // An empty text confirmed with OK and a cancelled box both give an empty string; only ok tells
    // them apart.
    return {ok, v.toStdString()};
}

} // namespace lw
