/*
 * Lists a folder's frame files, steps through them with a slider and renames them by an index
 * found in their names. Text typed or picked in the folder edit goes to the navigator, which scans
 * the folder, sets the slider's range, tells its listeners and then loads the frame under the
 * slider through OnLoadFrame. Loads asked for before SetUIReady(true) are held and run once. The
 * navigator owns the rename settings: the options dialog writes valid changes straight into them
 * and shows a sample made by the same code that renames. The slider counts frames from 1, the file
 * list from 0.
 */
#include "uFrFrameNavigator.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "uFrSpinButton.h"
#include "uFrameSlider.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uWidgetGlyphs.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// Goes byte by byte. The cast to unsigned char is needed because a plain char may be negative, and
// std::tolower is undefined for such values.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips spaces and tabs at both ends and keeps the inner ones: "  a b " gives "a b". Text of
// blanks alone gives an empty string.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The format may be a translated text, so each translation has to keep the same two int
// conversions in the same order. A result longer than 511 bytes is cut.
std::string Printf(const char* format, int a, int b) {
    char text[512];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Reads the bytes of a path as UTF-8. The length is passed along, so no terminating zero is
// searched for.
QString FromPath(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// An integer as the whole text reads (an optional sign, digits, nothing else).
std::optional<int> ParseIndex(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    const char* b = t.data();
    const char* e = b + t.size();
    // std::from_chars takes a minus sign but refuses a plus, so the plus is stepped over here:
    // "+7" reads as 7.
    if (*b == '+') ++b;
    int v = 0;
    const auto r = std::from_chars(b, e, v);
    // Parsing stops at the first character that is no digit, so "12a" ends before the end of the
    // text and is refused. A number too large for int sets ec and is refused too.
    if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
    return v;
}

// The sign does not count towards Digits: -5 with 4 digits gives "-0005". A number that is already
// longer is left whole, so 12345 with 4 digits stays "12345".
std::string PaddedIndex(int Index, int Digits) {
    // The value is widened before it is negated, since the lowest int has no positive counterpart
    // in int.
    std::string digits = std::to_string(Index < 0 ? -static_cast<long long>(Index) : Index);
    if (static_cast<int>(digits.size()) < Digits)
        digits.insert(0, static_cast<size_t>(Digits) - digits.size(), '0');
    return Index < 0 ? "-" + digits : digits;
}

// Shared by the navigator and the folder edit. Parent owns the button; the caller still has to lay
// it out and connect it.
QToolButton* OptionsButton(QWidget* Parent, const char* Name) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setIcon(QIcon(QPixmap::fromImage(DrawGlyph(TGlyphRole::grOptions, {16, 16}, Qt::black))));
    b->setToolTip(Tr("Options"));
    b->setAccessibleName(Tr("Options"));
    return b;
}

} // namespace

// ---- TFilenameFormatter --------------------------------------------------------------------------------

TDetectedIndex DetectIndex(const std::string& BaseName, const std::string& Left, const std::string& Right) {
    TDetectedIndex d;
    // An empty enclosure would match at any place, so both are needed for a detection.
    if (Left.empty() || Right.empty()) return d;
    const auto l = BaseName.find(Left);
    if (l == std::string::npos) return d;
    // The search starts behind the left enclosure, so the same text can serve on both sides:
    // "_12_" with "_" and "_" gives "12".
    const auto r = BaseName.find(Right, l + Left.size());
    if (r == std::string::npos) return d;
    d.Found = true;
    // For "pic[007]x" with "[" and "]", l is 3 and r is 7, so Text is "007" and SubStr "[007]".
    // "[]" counts as found with an empty Text.
    d.Text = BaseName.substr(l + Left.size(), r - l - Left.size());
    d.SubStr = Left + d.Text + Right;
    return d;
}

// Builds the new base name, without folder or extension. "a[2]b" with index 2, found "[2]",
// removal on, 4 digits and the original place: position is 2, s becomes "ab", and the piece goes
// in at offset 1, giving "a[0002]b". With removal off, the piece lands in front of the old one:
// "a[0002][2]b".
std::string TFilenameFormatter::ProcessFilename(const std::string& InputStr, int aIndex,
                                                const std::string& LSubStrFound, bool RemoveDetected,
                                                bool AttachFormattedIndex) const {
    // The place is taken before anything is removed (1-based; 0: not there).
    const auto at = LSubStrFound.empty() ? std::string::npos : InputStr.find(LSubStrFound);
    const size_t position = at == std::string::npos ? 0 : at + 1;
    std::string s = InputStr;
    if (RemoveDetected && !LSubStrFound.empty()) {
        // Takes out every copy of the found text, not just the one that gave the position. The
        // search goes on from the cut, and each pass shortens s, so the loop ends.
        for (auto p = s.find(LSubStrFound); p != std::string::npos; p = s.find(LSubStrFound, p))
            s.erase(p, LSubStrFound.size());
        s = Trim(s);
    }
    if (!AttachFormattedIndex) return s;
    // With another prefix type the index stays empty and the piece is the bare enclosures, such as
    // "[]".
    const std::string index = FOutputPrefixType == ptFormattedIndex ? PaddedIndex(aIndex, FIndexDigits) : "";
    const std::string piece = FLeftEnclosureOut + index + FRightEnclosureOut;
    switch (FOutputPos) {
    case opOriginal:
        // Position 0 means nothing was detected and 1 means it stood at the very start; both put
        // the piece in front.
        if (position <= 1) return piece + s;
        // Removal and trimming can leave s shorter than the old position, and insert throws beyond
        // the end. " a [2]" has position 4 but s is then "a", so the offset 3 is lowered to 1,
        // giving "a[0002]".
        return s.insert(std::min(position - 1, s.size()), piece);
    case opFront:
        return piece + s;
    case opEnd:
        return s + piece;
    }
    return s;
}

// Changes only the stem; folder and extension are put back as they were. It touches no file, so
// the options dialog can call it for its sample as well.
std::string TFilenameFormatter::FormatFilename(const std::string& aFilename) const {
    const fs::path p(aFilename);
    const std::string base = p.stem().string();
    const TDetectedIndex d = DetectIndex(base, FLeftEnclosureIn, FRightEnclosureIn);
    // Stays 0 when no index is detected or the enclosures are empty, so such a name gets "0000"
    // when a 4-digit index is attached.
    int index = 0;
    std::string found = d.SubStr;
    if (d.Found && !d.Text.empty()) {
        if (const std::optional<int> v = ParseIndex(d.Text)) {
            index = *v;
        } else {
            char text[512];
            std::snprintf(text, sizeof text, _("'%s' is not a valid integer value"), d.Text.c_str());
            ShowErrorBox("Lumiwash", text);
            // With found cleared, ProcessFilename removes nothing and has no original place: the
            // bracketed text stays in the name, and a piece meant for that place goes to the
            // front.
            found.clear();
        }
    }
    const std::string name =
        ProcessFilename(base, index, found, FRemoveDetected, FAttachFormattedIndex) + p.extension().string();
    // A bare file name, such as the dialog's sample, comes back bare.
    return p.has_parent_path() ? (p.parent_path() / name).string() : name;
}

// Renames one file after another and goes on after a failure. The failures are gathered and shown
// in a single box at the end.
void TFilenameFormatter::FormatFilenames(const std::vector<std::string>& DirList) const {
    std::vector<std::string> failures;
    for (const std::string& file : DirList) {
        const std::string target = FormatFilename(file);
        // A name that would not change is skipped and is no failure, although the existence test
        // below would find the file itself.
        if (target == file) continue;
        std::error_code ec;
        // A Linux rename replaces an existing target silently: two names that map to one index
        // would lose a picture. An existing target is a failed move like any other.
        bool moved = false;
        // If the existence test itself fails, ec is set, no rename is tried and the file is listed
        // as failed.
        if (!fs::exists(target, ec) && !ec) {
            fs::rename(file, target, ec);
            moved = !ec;
        }
        if (!moved)
            failures.push_back("\"" + fs::path(file).filename().string() + "\" -> \"" +
                               fs::path(target).filename().string() + "\"");
    }
    // Past this line DirList has at least one entry, so front() below is valid. The message names
    // the folder of the first file, which suits a list taken from one folder.
    if (failures.empty()) return;
    char head[1024];
    std::snprintf(head, sizeof head, _("When processing folder %s, cannot rename %d file(s) (out of %d):"),
                  fs::path(DirList.front()).parent_path().string().c_str(), static_cast<int>(failures.size()),
                  static_cast<int>(DirList.size()));
    std::string text = head;
    text += "\n";
    for (size_t i = 0; i < failures.size(); ++i)
        text += (i ? "\n" : "") + failures[i];
    ShowErrorBox("Lumiwash", text);
}

// ---- TFrFrameNavigator --------------------------------------------------------------------------------

TFrFrameNavigator::TFrFrameNavigator(QWidget* Owner) : QWidget(Owner) {
    setObjectName("FrFrameNavigator");
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    FrameSlider = new TFrameSlider(this);
    FrameSlider->setObjectName("FrameSlider");
    FrameSlider->SetCaption(Tr("Frame"));
    // The caption stands beside the slider (a narrow slider would stack it over a row too low).
    FrameSlider->SetShowCaption(false);
    auto* caption = new QLabel(Tr("Frame"), this);
    caption->setObjectName("Label_Frame");
    caption->setBuddy(FrameSlider);
    FrameSlider->setAccessibleName(Tr("Frame"));
    FrameSlider->SetPrecision(0);
    FrameSlider->SetMin(0);
    FrameSlider->SetMax(0);
    FrameSlider->setToolTip(Tr("Not loaded"));
    Label_FrameMax = new QLabel("/ 0", this);
    Label_FrameMax->setObjectName("Label_FrameMax");
    Label_FrameMax->setToolTip(Tr("Frame Counter"));
    Label_FrameMax->setAccessibleName(Tr("Frame Counter"));
    SpinButton = new TFrSpinButton(this);
    SpinButton->setObjectName("SpinButton");
    SpinButton->setFixedSize(16, 28);
    SpinButton->ButtonUp()->setAccessibleName(Tr("Next frame"));
    SpinButton->ButtonDown()->setAccessibleName(Tr("Previous frame"));
    Btn_Options = OptionsButton(this, "Btn_Options");
    PM = new QMenu(this);
    PM->setObjectName("PM");
    ProcessFilenames1 = PM->addAction(Tr("Process filenames"));
    ProcessFilenames1->setObjectName("ProcessFilenames1");
    Options1 = PM->addAction(Tr("Options..."));
    Options1->setObjectName("Options1");
    PM->addSeparator();
    CopyFileList1 = PM->addAction(Tr("Copy file list"));
    CopyFileList1->setObjectName("CopyFileList1");
    h->addWidget(caption);
    h->addWidget(FrameSlider, 1);
    h->addWidget(Label_FrameMax);
    h->addWidget(SpinButton);
    h->addWidget(Btn_Options);

    // The slider is the one entry for user moves: dragging it and pressing the spin buttons both
    // set its value, and its change handler loads the frame.
    FrameSlider->SetOnChange([this](QObject*) { SliderChanged(); });
    SpinButton->SetOnUpPress([this](QObject*) { FrameSlider->SetValue(FrameSlider->Value() + 1); });
    SpinButton->SetOnDownPress([this](QObject*) { FrameSlider->SetValue(FrameSlider->Value() - 1); });
    connect(Btn_Options, &QToolButton::clicked, this, [this] { PM->popup(QCursor::pos()); });
    connect(ProcessFilenames1, &QAction::triggered, this, [this] { ProcessFilenamesClick(); });
    connect(Options1, &QAction::triggered, this, [this] { OptionsClick(); });
    connect(CopyFileList1, &QAction::triggered, this, [this] { CopyFileListClick(); });
    // Created disabled with an empty list.
    UpdateRange();
}

TFrFrameNavigator::~TFrFrameNavigator() = default;

void TFrFrameNavigator::Init(const std::string&) {}

// The types are in lower case with their dot, because Scan compares them with the lower-cased
// result of path::extension(). Any index other than 0 and 1 gives the widest picture list.
std::vector<std::string> TFrFrameNavigator::FileTypes(int SrcFileTypeIndex) {
    switch (SrcFileTypeIndex) {
    case 0:
        return {".qaw"};
    case 1:
        return {".png", ".bmp"};
    default:
        return {".png", ".bmp", ".jpg"};
    }
}

// Takes an index counted from 0. For an empty list it accepts 0, though there is no such file, so
// callers test for an empty list before they index it.
bool TFrFrameNavigator::InRange(int FrameIndex) const {
    if (FFileList.empty()) return FrameIndex == 0;
    return FrameIndex >= 0 && FrameIndex < FrameCount();
}

void TFrFrameNavigator::SetFolder(const std::string& Value) {
    FFolder = Value;
    std::error_code ec;
    // An empty name is scanned too, which clears the list. A name that is no directory, as while a
    // path is being typed, is kept in FFolder but leaves the former list in place.
    if (Value.empty() || fs::is_directory(Value, ec)) Scan();
}

// Rebuilds the list and then brings the rest in line with it: range and hints first, then the
// listeners, and the frame last, so handlers already see the new list.
void TFrFrameNavigator::Scan() {
    FFileList.clear();
    // An empty folder name lists nothing (the navigator disables itself).
    std::error_code ec;
    if (!FFolder.empty() && fs::is_directory(FFolder, ec)) {
        std::vector<fs::path> entries;
        // The error_code forms keep an unreadable folder from throwing; the walk then ends with
        // the entries read so far.
        for (fs::directory_iterator it(FFolder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) entries.push_back(it->path());
        for (const std::string& type : FileTypes(FSrcFileTypeIndex))
            for (const fs::path& p : entries)
                if (Lower(p.extension().string()) == type) FFileList.push_back(p.string());
        // Compares text, not numbers: "f10.png" comes before "f2.png", while the padded
        // "f0002.png" and "f0010.png" sort as counted. Names that differ only in case compare
        // equal and keep the order they were collected in.
        std::stable_sort(FFileList.begin(), FFileList.end(),
                         [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    }
    // A new range can move the slider's value and fire its change handler. The flag makes
    // SliderChanged ignore that, so the scan loads one frame, at its end.
    FScanning = true;
    UpdateRange();
    FScanning = false;
    UpdateHints();
    // Called after UpdateHints because the folder edit copies this widget's tooltip from its
    // handler.
    if (OnFolderChange) OnFolderChange();
    // Happens once in the navigator's life, at the first scan, even if that scan found no files.
    // The flag is set before the call, so a scan started by the handler does not call it again.
    if (!FNotFirstLoadFrame) {
        FNotFirstLoadFrame = true;
        if (OnFirstLoadFrame) OnFirstLoadFrame();
    }
    LoadCurrentFrame();
}

// Frames are shown to the user as 1 to n, or 0 to 0 for an empty list.
void TFrFrameNavigator::UpdateRange() {
    const int n = FrameCount();
    Label_FrameMax->setText(QString("/ %1").arg(n));
    // Growing from 0..0 to 1..n, the maximum has to go up first, or the minimum of 1 would pass it
    // for a moment.
    FrameSlider->SetMax(static_cast<float>(n));
    FrameSlider->SetMin(n >= 1 ? 1.0f : 0.0f);
    const bool on = n > 0;
    // Children follow their parent's enabled state in Qt, which is how the spin button, absent
    // from the list below, is switched too.
    setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(FrameSlider), static_cast<QWidget*>(Label_FrameMax),
                       static_cast<QWidget*>(Btn_Options)})
        w->setEnabled(on);
    ProcessFilenames1->setEnabled(on);
    ProcessFilenames1->setText(on ? Tr("Process filenames") + QString(" (%1)").arg(n)
                                  : Tr("Process filenames"));
    CopyFileList1->setEnabled(on);
}

// The widget's own tooltip lists the folder and its first files, at most kMaxHintFiles of them;
// the slider's tooltip names the current file.
void TFrFrameNavigator::UpdateHints() {
    const int n = FrameCount();
    QString hint = FromPath(FFolder) + "\n" + Tr("File list");
    if (n > kMaxHintFiles)
        hint += " (" + QString::fromStdString(Printf(_("showing first %d of %d"), kMaxHintFiles, n)) + ")";
    else
        hint += QString(" (%1)").arg(n);
    hint += ":";
    for (int i = 0; i < std::min(n, kMaxHintFiles); ++i)
        hint += "\n" + FromPath(fs::path(FFileList[static_cast<size_t>(i)]).filename().string());
    setToolTip(hint);
    // InRange alone would let index 0 through for an empty list, so the list is tested as well
    // before it is indexed.
    if (!FFileList.empty() && InRange(FCurrentFrameIndex))
        FrameSlider->setToolTip(
            Tr("Current") + ": " +
            FromPath(fs::path(FFileList[static_cast<size_t>(FCurrentFrameIndex)]).filename().string()));
    else
        FrameSlider->setToolTip(Tr("Not loaded"));
}

void TFrFrameNavigator::SliderChanged() {
    if (FScanning) return;
    LoadCurrentFrame();
}

// While the UI is not ready, any number of requests fold into one flag. The slider is read only
// when the load runs, so its latest position counts.
void TFrFrameNavigator::LoadCurrentFrame() {
    if (FUIReady)
        DoLoadCurrentFrame();
    else
        FPendingLoadCurrentFrame = true;
}

void TFrFrameNavigator::SetUIReady(bool Value) {
    FUIReady = Value;
    if (FUIReady && FPendingLoadCurrentFrame) {
        // Cleared before the load, so a handler that calls SetUIReady again does not load the
        // frame a second time.
        FPendingLoadCurrentFrame = false;
        DoLoadCurrentFrame();
    }
}

void TFrFrameNavigator::DoLoadCurrentFrame() {
    // Slider value 3 is index 2. A slider at 0 gives -1, which InRange refuses.
    FCurrentFrameIndex = FrameSlider->IntValue() - 1;
    // Comes before the checks, so the tooltip follows the slider even when nothing can be loaded.
    UpdateHints();
    if (FFileList.empty() || !OnLoadFrame || !InRange(FCurrentFrameIndex)) return;
    // This refers into FFileList, so an OnLoadFrame handler that starts a new scan must not use
    // the name afterwards.
    const std::string& file = FFileList[static_cast<size_t>(FCurrentFrameIndex)];
    std::error_code ec;
    // A file deleted since the scan is passed over without a message; the current index has moved
    // to it all the same.
    if (fs::exists(file, ec)) OnLoadFrame(FCurrentFrameIndex, file);
}

// Steps on from code rather than from the slider, and does not wait for SetUIReady. With 3 frames,
// index 1 becomes 2 and the slider shows 3; a further call stays at 2 and loads that last frame
// again.
void TFrFrameNavigator::LoadNextFrame() {
    if (FCurrentFrameIndex + 1 < FrameCount()) ++FCurrentFrameIndex;
    if (FFileList.empty() || !InRange(FCurrentFrameIndex)) return;
    // The silent setter is needed: a change event would load the frame through SliderChanged and
    // then again below.
    FrameSlider->SetValueNoOnChange(static_cast<float>(FCurrentFrameIndex + 1));
    UpdateHints();
    if (OnLoadFrame) OnLoadFrame(FCurrentFrameIndex, FFileList[static_cast<size_t>(FCurrentFrameIndex)]);
}

void TFrFrameNavigator::RefreshFontSize(float DPIScale) {
    FrameSlider->SetDPIScale(DPIScale);
}

void TFrFrameNavigator::ProcessFilenamesClick() {
    if (FFileList.empty()) return;
    FilenameFormatter.FormatFilenames(FFileList);
    // The list still holds the old paths after renaming, so the folder is read anew, which also
    // reloads the current frame. This comes before the question, so the list is right whatever the
    // answer.
    Scan();
    if (ShowMessageBox(TMsgKind::mkConfirmation, "Lumiwash", _("Formatting done. Open folder?"),
                       {mrYes, mrNo}) == mrYes)
        OpenFolder(FFolder);
}

void TFrFrameNavigator::OptionsClick() {
    TDialogFilenameFormatOptions dialog(this);
    dialog.SetOwnerFrameNavigator(this);
    // The result is not looked at: valid settings reach the formatter as they are edited, however
    // the dialog is closed.
    dialog.exec();
}

// Copies full paths, one to a line with a line end after the last, and shows the same text in the
// message.
void TFrFrameNavigator::CopyFileListClick() {
    QString text;
    for (const std::string& f : FFileList)
        text += FromPath(f) + "\n";
    QApplication::clipboard()->setText(text);
    ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", text.toStdString() + " " + _("Copied to clipboard!"));
}

// ---- TFrFolderEdit ------------------------------------------------------------------------------------

TFrFolderEdit::TFrFolderEdit(QWidget* Owner) : QWidget(Owner) {
    setObjectName("FrFolderEdit");
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    Label_Caption = new QLabel(Tr("Folder"), this);
    Label_Caption->setObjectName("Label_Caption");
    JvDirEdit = new QLineEdit(this);
    JvDirEdit->setObjectName("JvDirEdit");
    JvDirEdit->setToolTip(Tr("Click on '...' to select or enter text to load folder"));
    JvDirEdit->setAccessibleName(Tr("Folder"));
    Label_Caption->setBuddy(JvDirEdit);
    Btn_Browse = new QToolButton(this);
    Btn_Browse->setObjectName("Btn_Browse");
    Btn_Browse->setText("...");
    Btn_Browse->setToolTip(Tr("Select folder"));
    Btn_Browse->setAccessibleName(Tr("Select folder"));
    Btn_Options = OptionsButton(this, "Btn_Options");
    Btn_OpenFolder = new QToolButton(this);
    Btn_OpenFolder->setObjectName("Btn_OpenFolder");
    Btn_OpenFolder->setText(Tr("Open Folder"));
    Btn_OpenFolder->setAccessibleName(Tr("Open Folder"));
    Btn_OpenFolder->setVisible(false);
    PM = new QMenu(this);
    PM->setObjectName("PM");
    OpenFolder1 = PM->addAction(Tr("Open Folder"));
    OpenFolder1->setObjectName("OpenFolder1");
    Clear1 = PM->addAction(Tr("Clear"));
    Clear1->setObjectName("Clear1");
    Reload1 = PM->addAction(Tr("Reload"));
    Reload1->setObjectName("Reload1");
    h->addWidget(Label_Caption);
    h->addWidget(JvDirEdit, 1);
    h->addWidget(Btn_Browse);
    h->addWidget(Btn_Options);
    h->addWidget(Btn_OpenFolder);
    // Fires for typing as well as for setText and clear, so each way of changing the folder ends
    // in TextChanged.
    connect(JvDirEdit, &QLineEdit::textChanged, this, [this] { TextChanged(); });
    connect(Btn_Browse, &QToolButton::clicked, this, [this] { BrowseClick(); });
    connect(Btn_Options, &QToolButton::clicked, this, [this] { PM->popup(QCursor::pos()); });
    connect(Btn_OpenFolder, &QToolButton::clicked, this, [this] { OpenFolderClick(); });
    connect(OpenFolder1, &QAction::triggered, this, [this] { OpenFolderClick(); });
    connect(Clear1, &QAction::triggered, this, [this] { ClearClick(); });
    connect(Reload1, &QAction::triggered, this, [this] { ReloadClick(); });
    // The edit starts empty and sends no signal for that, so the actions are switched off by hand.
    for (QAction* a : {OpenFolder1, Clear1, Reload1})
        a->setEnabled(false);
}

bool TFrFolderEdit::ShowCaption() const {
    // isHidden tells what was asked for. isVisible would also be false while the window around the
    // label is not shown yet.
    return !Label_Caption->isHidden();
}

void TFrFolderEdit::SetShowCaption(bool V) {
    Label_Caption->setVisible(V);
}

// The two buttons swap places: with V on, the menu behind the options button cannot be reached
// from here.
void TFrFolderEdit::SetJustOpenFolderButton(bool V) {
    FJustOpenFolderButton = V;
    Btn_OpenFolder->setVisible(V);
    Btn_Options->setVisible(!V);
}

void TFrFolderEdit::SetFrFrameNavigator(TFrFrameNavigator* V) {
    FFrFrameNavigator = V;
    if (!V) return;
    // The handler already set is kept and called first, so others listening to the navigator go on
    // working. The new one holds this, so the edit has to live as long as the navigator may scan.
    auto before = V->OnFolderChange;
    V->OnFolderChange = [this, before] {
        if (before) before();
        NavigatorFolderChanged();
    };
}

void TFrFolderEdit::NavigatorFolderChanged() {
    if (!FFrFrameNavigator) return;
    const QString hint = FFrFrameNavigator->toolTip();
    setToolTip(hint);
    // With its own tooltip empty, the line edit lets Qt show the one of this widget, the file
    // list. The usage text returns when there is no list to show.
    JvDirEdit->setToolTip(hint.isEmpty() ? Tr("Click on '...' to select or enter text to load folder")
                                         : QString());
}

std::string TFrFolderEdit::FolderName() const {
    return JvDirEdit->text().toStdString();
}

void TFrFolderEdit::SetFolderName(const std::string& V) {
    JvDirEdit->setText(FromPath(V));
}

bool TFrFolderEdit::ShowsMissingFolder() const {
    // The text colour is the only record of a missing folder, so this colour and the one set in
    // TextChanged have to stay the same.
    return JvDirEdit->palette().color(QPalette::Text) == QColor(128, 0, 0);
}

// Colours the text, hands the folder to the navigator, switches the actions and reports the change
// last, when the navigator has already scanned. A path completed by typing is thus loaded at once,
// within this call.
void TFrFolderEdit::TextChanged() {
    const std::string folder = FolderName();
    std::error_code ec;
    const bool exists = !folder.empty() && fs::is_directory(folder, ec);
    QPalette p = JvDirEdit->palette();
    // Empty text is no missing folder and gets the normal colour, taken from this widget's palette
    // because the line edit's own may still hold the dark red.
    p.setColor(QPalette::Text,
               exists || folder.empty() ? palette().color(QPalette::WindowText) : QColor(128, 0, 0));
    JvDirEdit->setPalette(p);
    if (FFrFrameNavigator) {
        FFrFrameNavigator->SetFolder(folder);
        // Needed besides NavigatorFolderChanged, which runs only when the folder was really
        // scanned.
        setToolTip(FFrFrameNavigator->toolTip());
    }
    for (QAction* a : {OpenFolder1, Clear1, Reload1})
        a->setEnabled(!folder.empty());
    if (OnChange) OnChange();
}

void TFrFolderEdit::BrowseClick() {
    TFolderRequest r;
    r.Title = _("Select folder");
    r.InitialDir = FolderName();
    // A cancelled dialog returns nothing and leaves the text alone. Picking the folder already
    // shown changes no text, so it sends no signal and causes no new scan.
    if (const auto folder = Prompter().SelectFolder(r)) SetFolderName(folder->string());
}

void TFrFolderEdit::OpenFolderClick() {
    if (!FolderName().empty()) OpenFolder(FolderName());
}

void TFrFolderEdit::ClearClick() {
    // Clearing a filled edit runs TextChanged first, so the navigator is empty and OnChange has
    // been called by the time OnClear is.
    JvDirEdit->clear();
    if (OnClear) OnClear();
}

void TFrFolderEdit::ReloadClick() {
    // Called directly because the text is unchanged and the edit would send no signal. The folder
    // is scanned again and OnChange runs as well.
    TextChanged();
}

// ---- TDialogFilenameFormatOptions --------------------------------------------------------------------

TDialogFilenameFormatOptions::TDialogFilenameFormatOptions(QWidget* Owner) : QDialog(Owner) {
    setObjectName("DialogFilenameFormatOptions");
    setWindowTitle(Tr("Filename Processing Options"));
    auto* v = new QVBoxLayout(this);
    auto combo = [this](const char* name, const QStringList& items, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setEditable(editable);
        c->addItems(items);
        return c;
    };
    auto* index = new QGroupBox(Tr("Index Format"), this);
    auto* fi = new QFormLayout(index);
    ComboBox_LeftIn = combo("ComboBox_LeftIn", {"[", "("}, true);
    ComboBox_RightIn = combo("ComboBox_RightIn", {"]", ")"}, true);
    ComboBox_LeftOut = combo("ComboBox_LeftOut", {"[", "("}, true);
    ComboBox_RightOut = combo("ComboBox_RightOut", {"]", ")"}, true);
    auto pair = [this](QComboBox* l, QComboBox* r) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(l);
        h->addWidget(r);
        return w;
    };
    ComboBox_LeftIn->setAccessibleName(Tr("Input") + " " + Tr("left enclosure"));
    ComboBox_RightIn->setAccessibleName(Tr("Input") + " " + Tr("right enclosure"));
    ComboBox_LeftOut->setAccessibleName(Tr("Output") + " " + Tr("left enclosure"));
    ComboBox_RightOut->setAccessibleName(Tr("Output") + " " + Tr("right enclosure"));
    fi->addRow(Tr("Input"), pair(ComboBox_LeftIn, ComboBox_RightIn));
    fi->addRow(Tr("Output"), pair(ComboBox_LeftOut, ComboBox_RightOut));
    SpinEdit_Slots = new QSpinBox(this);
    SpinEdit_Slots->setObjectName("SpinEdit_Slots");
    SpinEdit_Slots->setRange(1, 10);
    SpinEdit_Slots->setValue(4);
    fi->addRow(Tr("Slots"), SpinEdit_Slots);
    v->addWidget(index);

    auto* process = new QGroupBox(Tr("Process"), this);
    auto* fp = new QFormLayout(process);
    CheckBox_RemoveDetected = new QCheckBox(Tr("Remove detected index"), this);
    CheckBox_RemoveDetected->setObjectName("CheckBox_RemoveDetected");
    CheckBox_Output = new QCheckBox(Tr("Output"), this);
    CheckBox_Output->setObjectName("CheckBox_Output");
    // The row number is cast to TOutputPrefixType in Apply and set from it in Init, so the order
    // of the rows must follow the enum's values. The same holds for the places below and
    // TOutputPos.
    ComboBox_OutputType = combo("ComboBox_OutputType", {Tr("Formatted index"), Tr("Just enclosure")}, false);
    ComboBox_OutputType->setAccessibleName(Tr("Output"));
    ComboBox_OutputPos = combo("ComboBox_OutputPos", {Tr("Original place"), Tr("Front"), Tr("End")}, false);
    ComboBox_OutputPos->setAccessibleName(Tr("at"));
    fp->addRow(CheckBox_RemoveDetected);
    auto* out = new QWidget(this);
    auto* oh = new QHBoxLayout(out);
    oh->setContentsMargins(0, 0, 0, 0);
    oh->addWidget(CheckBox_Output);
    oh->addWidget(ComboBox_OutputType);
    oh->addWidget(new QLabel(Tr("at"), this));
    oh->addWidget(ComboBox_OutputPos);
    fp->addRow(out);
    v->addWidget(process);

    auto* sample = new QGroupBox(Tr("Sample"), this);
    auto* fs = new QFormLayout(sample);
    Edit_SampleIn = new QLineEdit(this);
    Edit_SampleIn->setObjectName("Edit_SampleIn");
    Edit_SampleIn->setReadOnly(true);
    Edit_SampleOut = new QLineEdit(this);
    Edit_SampleOut->setObjectName("Edit_SampleOut");
    Edit_SampleOut->setReadOnly(true);
    fs->addRow(Tr("Input"), Edit_SampleIn);
    fs->addRow(Tr("Output"), Edit_SampleOut);
    v->addWidget(sample);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // Connected last, so filling the controls above sends nothing to Apply. Only the input
    // enclosures pass true, since only they change the sample's input name.
    for (QComboBox* c : {ComboBox_LeftIn, ComboBox_RightIn})
        connect(c, &QComboBox::currentTextChanged, this, [this] { Apply(true); });
    for (QComboBox* c : {ComboBox_LeftOut, ComboBox_RightOut})
        connect(c, &QComboBox::currentTextChanged, this, [this] { Apply(false); });
    for (QComboBox* c : {ComboBox_OutputType, ComboBox_OutputPos})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Apply(false); });
    connect(SpinEdit_Slots, &QSpinBox::valueChanged, this, [this] { Apply(false); });
    for (QCheckBox* c : {CheckBox_RemoveDetected, CheckBox_Output})
        connect(c, &QCheckBox::toggled, this, [this] { Apply(false); });
}

void TDialogFilenameFormatOptions::Init() {
    if (!FOwnerFrameNavigator) return;
    const TFilenameFormatter& f = FOwnerFrameNavigator->FilenameFormatter;
    // Each setter below can fire Apply. Without the flag, setting the first box would write the
    // still unset others into the formatter, over the values about to be read from it.
    FAssigning = true;
    ComboBox_LeftIn->setCurrentText(QString::fromStdString(f.FLeftEnclosureIn));
    ComboBox_RightIn->setCurrentText(QString::fromStdString(f.FRightEnclosureIn));
    ComboBox_LeftOut->setCurrentText(QString::fromStdString(f.FLeftEnclosureOut));
    ComboBox_RightOut->setCurrentText(QString::fromStdString(f.FRightEnclosureOut));
    SpinEdit_Slots->setValue(f.FIndexDigits);
    CheckBox_RemoveDetected->setChecked(f.FRemoveDetected);
    CheckBox_Output->setChecked(f.FAttachFormattedIndex);
    ComboBox_OutputType->setCurrentIndex(f.FOutputPrefixType);
    ComboBox_OutputPos->setCurrentIndex(f.FOutputPos);
    FAssigning = false;
    UpdateSample(true);
}

QString TDialogFilenameFormatOptions::SampleInput() const {
    return Edit_SampleIn->text();
}

QString TDialogFilenameFormatOptions::SampleOutput() const {
    return Edit_SampleOut->text();
}

// The input is made from the current enclosures: "[" and "]" give "Testfilename[2]suffix.png".
// With removal and output on, 4 digits and the original place, the output reads
// "Testfilename[0002]suffix.png".
void TDialogFilenameFormatOptions::UpdateSample(bool RebuildInput) {
    if (!FOwnerFrameNavigator) return;
    const TFilenameFormatter& f = FOwnerFrameNavigator->FilenameFormatter;
    if (RebuildInput)
        Edit_SampleIn->setText(QString::fromStdString("Testfilename" + f.FLeftEnclosureIn + "2" +
                                                      f.FRightEnclosureIn + "suffix.png"));
    Edit_SampleOut->setText(QString::fromStdString(f.FormatFilename(Edit_SampleIn->text().toStdString())));
}

// Checks all four enclosures before the first write, so the formatter keeps its last valid
// settings as a whole and is never half changed. Returns true only when the settings were stored.
bool TDialogFilenameFormatOptions::Apply(bool InputChanged) {
    if (FAssigning || !FOwnerFrameNavigator) return false;
    for (QComboBox* c : {ComboBox_LeftIn, ComboBox_RightIn, ComboBox_LeftOut, ComboBox_RightOut}) {
        const std::string t = c->currentText().toStdString();
        // No message here: an editable box is often empty for a moment while its text is being
        // replaced.
        if (t.empty()) return false;
        if (t.find_first_of(kForbidden) != std::string::npos) {
            ShowMessageBox(TMsgKind::mkWarning, "Lumiwash",
                           std::string(_("Filename cannot contain the following characters: ")) + kForbidden);
            return false;
        }
    }
    TFilenameFormatter& f = FOwnerFrameNavigator->FilenameFormatter;
    f.FLeftEnclosureIn = ComboBox_LeftIn->currentText().toStdString();
    f.FRightEnclosureIn = ComboBox_RightIn->currentText().toStdString();
    f.FLeftEnclosureOut = ComboBox_LeftOut->currentText().toStdString();
    f.FRightEnclosureOut = ComboBox_RightOut->currentText().toStdString();
    f.FIndexDigits = SpinEdit_Slots->value();
    f.FRemoveDetected = CheckBox_RemoveDetected->isChecked();
    f.FAttachFormattedIndex = CheckBox_Output->isChecked();
    // A combo box without a selection reports -1, which max turns into the first entry.
    f.FOutputPrefixType = static_cast<TOutputPrefixType>(std::max(0, ComboBox_OutputType->currentIndex()));
    f.FOutputPos = static_cast<TOutputPos>(std::max(0, ComboBox_OutputPos->currentIndex()));
    UpdateSample(InputChanged);
    return true;
}

} // namespace lw
