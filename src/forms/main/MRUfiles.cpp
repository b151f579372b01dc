/*
 * Keeps a list of file names, newest first, and mirrors it as actions in a menu; the second half
 * runs one shared list of artworks on top of it. Changes of the entries end in Changed, which
 * rebuilds the menu items and then emits ListChanged. The shared list has to be made by
 * CreateMRUList before AddMRU or PruneMRUList have any effect. Lines from its file or from callers
 * pass through RecentEntryOf, so different spellings of one artwork meet as the same entry.
 */
#include "MRUfiles.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>

#include <filesystem>
#include <memory>

#include "uArtworkFiles.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uIniFile.h"
#include "uIniFileIO.h"
#include "uUsageLog.h"

namespace lw {

TMRUFiles::TMRUFiles(QObject* Owner) : QObject(Owner) {}

TMRUFiles::~TMRUFiles() {
    ClearMenu();
}

int TMRUFiles::IndexOf(const QString& FileName) const {
    for (int i = 0; i < FFiles.size(); ++i)
        if (FFiles[i].compare(FileName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TMRUFiles::Trim(int Max) {
    while (FFiles.size() > Max)
        FFiles.removeAt(Max);
}

void TMRUFiles::Changed() {
    RebuildMenu();
    Q_EMIT ListChanged();
}

void TMRUFiles::Add(const QString& FileName) {
    if (FileName.isEmpty()) return;
    if (!AllowDuplicates)
        if (int i = IndexOf(FileName); i >= 0) FFiles.removeAt(i);
    // Makes room before the prepend: with a limit of 9 and 9 entries, the oldest goes and 8 stay.
    // An equal entry was taken out above, so adding a name again costs no other entry. The limit
    // is at least 1, so the argument is never negative.
    Trim(FMaxEntries - 1);
    FFiles.prepend(FileName);
    Changed();
}

void TMRUFiles::Remove(const QString& FileName) {
    if (FileName.isEmpty()) return;
    if (int i = IndexOf(FileName); i >= 0) {
        FFiles.removeAt(i);
        Changed();
    }
}

// An empty old name adds and an empty new name removes; otherwise the entry keeps its position.
// The first test is case-sensitive, so a rename that changes only case still updates the spelling.
// An old name not in the list changes nothing.
void TMRUFiles::Rename(const QString& OldFileName, const QString& NewFileName) {
    if (OldFileName == NewFileName) return;
    if (OldFileName.isEmpty()) {
        Add(NewFileName);
    } else if (NewFileName.isEmpty()) {
        Remove(OldFileName);
    } else if (int i = IndexOf(OldFileName); i >= 0) {
        FFiles[i] = NewFileName;
        Changed();
    }
}

void TMRUFiles::Clear() {
    FFiles.clear();
    Changed();
}

void TMRUFiles::SetMaxEntries(uint8_t N) {
    N = std::max<uint8_t>(N, 1);
    if (N == FMaxEntries) return;
    FMaxEntries = N;
    if (FFiles.size() > N) {
        Trim(N);
        Changed();
    }
}

// Like the other display setters, rebuilds the menu without ListChanged, because the entries stay
// the same.
void TMRUFiles::SetNumbered(bool On) {
    if (On == FNumbered) return;
    FNumbered = On;
    RebuildMenu();
}

void TMRUFiles::SetFullPath(bool On) {
    if (On == FFullPath) return;
    FFullPath = On;
    RebuildMenu();
}

void TMRUFiles::SetHint(const QString& H) {
    if (H == FHint) return;
    FHint = H;
    RebuildMenu();
}

void TMRUFiles::SetMenuItem(QAction* Anchor) {
    if (Anchor == FMenuItem) return;
    ClearMenu();
    // Without this, the later destruction of the former anchor would clear the items of the new
    // one.
    if (FMenuItem) disconnect(FMenuItem, nullptr, this, nullptr);
    FMenuItem = Anchor;
    // An anchor that goes away takes its items with it.
    if (FMenuItem)
        connect(FMenuItem, &QObject::destroyed, this, [this] {
            // Set to null first, since the action is already being destroyed and must not be used
            // again.
            FMenuItem = nullptr;
            ClearMenu();
        });
    RebuildMenu();
}

// The first menu that holds the anchor. An anchor in no menu gives nullptr, and RebuildMenu then
// leaves no items.
QMenu* TMRUFiles::AnchorMenu() const {
    if (!FMenuItem) return nullptr;
    for (QObject* o : FMenuItem->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) return m;
    return nullptr;
}

void TMRUFiles::ClearMenu() {
    for (QAction* a : FItems)
        delete a; // removes it from every menu
    FItems.clear();
    FMenuItemCount = 0;
}

QString TMRUFiles::EscapeAmpersands(const QString& Text) {
    QString out = Text;
    // Runs from the end so that an inserted "&" lands behind the scan: "A&B" becomes "A&&B" at
    // index 1, and the loop goes on at 0. Going forwards, it would meet the shifted "&" again.
    for (qsizetype i = out.size() - 1; i >= 0; --i)
        if (out[i] == '&') out.insert(i, '&');
    return out;
}

void TMRUFiles::RebuildMenu() {
    ClearMenu();
    QMenu* menu = AnchorMenu();
    if (!menu) return;
    // Items go in before the action that follows the anchor, so they end up directly after it.
    const QList<QAction*> actions = menu->actions();
    // Looked up after ClearMenu, so the follower is never one of this list's own old items. When
    // the anchor is last, there is no follower and items are appended. Inserting each one before
    // the same follower keeps them in list order.
    const qsizetype at = actions.indexOf(FMenuItem);
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
    auto insert = [&](QAction* a) {
        if (before)
            menu->insertAction(before, a);
        else
            menu->addAction(a);
    };
    if (!FFiles.isEmpty()) {
        auto* sep = new QAction(this);
        sep->setSeparator(true);
        insert(sep);
        FItems << sep;
    }
    for (int i = 0; i < FFiles.size(); ++i) {
        const QString& path = FFiles[i];
        const QString text = EscapeAmpersands(FFullPath ? path : QFileInfo(path).fileName());
        QString caption;
        // Indexes 0 to 9 get an accelerator on the first digit, so index 9 reads "&10 name"; from
        // index 10 two spaces stand in for the number. The name is filled in last, so a "%1"
        // inside it stays as text.
        if (!FNumbered)
            caption = text;
        else if (i < 10)
            caption = QStringLiteral("&%1 %2").arg(i + 1).arg(text);
        else
            caption = "  " + text;
        auto* item = new QAction(caption, this);
        QString hint = QString::fromUtf8(_(FHint.toUtf8().constData()));
        // Only the first "%s" of the translated hint takes the path; a hint without one is shown
        // unchanged.
        if (int p = hint.indexOf("%s"); p >= 0) hint.replace(p, 2, path);
        item->setStatusTip(hint);
        item->setToolTip(hint);
        if (OnMenuItem) OnMenuItem(*this, i, item);
        // Set after OnMenuItem has run, so the handler may alter the item but its data always ends
        // as the index the click reads.
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, item] {
            const int index = item->data().toInt();
            if (OnClick && index >= 0 && index < FFiles.size()) OnClick(*this, FFiles[index]);
        });
        insert(item);
        FItems << item;
    }
    FMenuItemCount = int(FItems.size());
}

void TMRUFiles::LoadFromIni(const QString& IniFileName, const QString& Section) {
    TIniFile ini(IniFileName.toStdString());
    FFiles.clear();
    const std::string section = Section.toStdString();
    for (int i = 1; i <= FMaxEntries; ++i) {
        const QString v =
            QString::fromStdString(ini.ReadString(section, (Prefix + QString::number(i)).toStdString(), ""));
        if (v.isEmpty()) break;
        if (IndexOf(v) < 0) FFiles << v;
    }
    Changed();
}

bool TMRUFiles::SaveToIni(const QString& IniFileName, const QString& Section) {
    TIniFile ini(IniFileName.toStdString());
    const std::string section = Section.toStdString();
    // Erased first, or a shorter list would leave old keys behind: going from 5 entries to 3, the
    // fourth and fifth would be read back by LoadFromIni.
    ini.EraseSection(section);
    for (int i = 0; i < FFiles.size(); ++i)
        ini.WriteString(section, (Prefix + QString::number(i + 1)).toStdString(), FFiles[i].toStdString());
    return ini.UpdateFile();
}

void TMRUFiles::LoadFromFile(const QString& FileName) {
    auto bytes = ReadFileBytes(FileName.toStdString());
    if (!bytes) return;
    QString text = QString::fromStdString(DecodeTextBytes(*bytes));
    text.replace("\r\n", "\n");
    QStringList lines = text.split('\n');
    // SaveToFile ends each entry with a break, so "a\nb\n" splits into "a", "b" and "". Dropping
    // that last piece also turns an empty file into an empty list.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast(); // the last line's break
    FFiles = lines;
    Changed();
}

void TMRUFiles::SaveToFile(const QString& FileName) {
    QString text;
    for (const QString& f : FFiles)
        text += f + "\n";
    std::string error;
    if (!WriteFileAtomically(FileName.toStdString(),
                             EncodeTextBytes(text.toStdString(), TTextEncoding::teUTF16LE), &error)) {
        if (OnSavingException) OnSavingException(QString::fromStdString(error));
    }
}

// ---- the program's list -----------------------------------------------------------------------------

namespace {
// Holds nullptr until CreateMRUList and again after FreeMRUList, and MRUList returns the same.
std::unique_ptr<TMRUFiles>& Shared() {
    static std::unique_ptr<TMRUFiles> list;
    return list;
}
} // namespace

TMRUFiles* MRUList() {
    return Shared().get();
}

namespace {

// A custom path is used as it stands and the file name is appended directly, so it must end with
// its separator.
std::string ConfigFolder() {
    return GlobalPaths.INIFileCustomPath.empty() ? GetUserDataFolderPath() + "Config/"
                                                 : GlobalPaths.INIFileCustomPath;
}

// Needs an existing list. An error in making the folder is ignored here; the write that then fails
// is reported through OnSavingException.
void SaveShared() {
    std::error_code ec;
    std::filesystem::create_directories(ConfigFolder(), ec);
    Shared()->SaveToFile(RecentFilesPath());
}

void LogDropped(const std::string& text) {
    if (Console) Console->Display(text, 5);
    if (ModUserData) ModUserData->UsageLog.LogMessage(text);
}

// A line as the log shows it: control characters as "?", at most 200 characters.
std::string Printable(const QString& Line) {
    QString out = Line.left(200);
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c == QChar(0x7f)) c = '?';
    return out.toStdString();
}

} // namespace

QString RecentFilesPath() {
    return QString::fromStdString(ConfigFolder()) + "RecentFiles.txt";
}

QString RecentEntryOf(const QString& Line) {
    const QString line = Line.trimmed();
    if (line.isEmpty()) return {};
    // A line a damaged file or an editor left: control characters, undecodable bytes, no full path.
    for (QChar c : line)
        if (c.unicode() < 0x20 || c == QChar(0x7f) || c == QChar::ReplacementCharacter || c.isNonCharacter())
            return {};
    // Resolves "." and ".." by text alone, without touching the disk: "/art/x/../cat.qaw" becomes
    // "/art/cat.qaw".
    std::filesystem::path path = std::filesystem::path(line.toStdString()).lexically_normal();
    if (!path.is_absolute()) return {};
    if (path.filename().empty()) path = path.parent_path(); // a package folder named with its "/"
    const std::string base = ArtworkPathSansExt(path.string());
    if (base.empty() || base.back() == '/') return {};
    return QString::fromStdString(base);
}

bool RecentArtworkExists(const QString& Entry) {
    if (Entry.isEmpty()) return false;
    std::error_code ec;
    const std::string base = Entry.toStdString();
    // The error-code overloads do not throw on a file-system error; such a path counts as absent.
    return std::filesystem::is_regular_file(base + ".qaw", ec) || std::filesystem::is_directory(base, ec);
}

QString GetArtworkPreviewFilename(const QString& Entry) {
    const QString jpg = Entry + "_preview.jpg";
    return QFileInfo::exists(jpg) ? jpg : Entry + "_preview.png";
}

int PruneMRUList() {
    TMRUFiles* list = Shared().get();
    if (!list) return 0;
    QStringList kept;
    int dropped = 0;
    bool rewritten = false;
    for (const QString& line : list->Files()) {
        const QString entry = RecentEntryOf(line);
        if (entry.isEmpty()) {
            // A blank line is no entry; anything else is told.
            if (!line.trimmed().isEmpty()) LogDropped("Removing damaged MRU entry: " + Printable(line));
            ++dropped;
        } else if (!RecentArtworkExists(entry)) {
            LogDropped("Removing MRU entry: " + entry.toStdString());
            ++dropped;
        } else if (kept.contains(entry, Qt::CaseInsensitive)) {
            LogDropped("Removing duplicate MRU entry: " + entry.toStdString());
            ++dropped;
        } else {
            rewritten = rewritten || entry != line; // an older spelling (with its extension)
            kept << entry;
        }
    }
    // Nothing to change means no save and no signal.
    if (dropped == 0 && !rewritten) return 0;
    // Rebuilt oldest first, so the newest ends on top.
    QSignalBlocker quiet(list);
    list->Clear();
    for (auto it = kept.crbegin(); it != kept.crend(); ++it)
        list->Add(*it);
    SaveShared();
    // Must come before the emit, which would otherwise be blocked too.
    quiet.unblock();
    Q_EMIT list->ListChanged();
    return dropped;
}

TMRUFiles* CreateMRUList() {
    if (!Shared()) {
        Shared() = std::make_unique<TMRUFiles>();
        Shared()->SetMaxEntries(9);
        // Set before loading, because the pruning below may already save.
        Shared()->OnSavingException = [](const QString& msg) {
            LogDropped("Recent files not saved: " + msg.toStdString());
        };
        std::error_code ec;
        const QString file = RecentFilesPath();
        const QString older = QString::fromStdString(GetUserDataFolderPath()) + "RecentFiles.txt";
        // The older file is read only while the new one does not exist; saves go to the new place,
        // so later starts use that.
        if (!std::filesystem::exists(file.toStdString(), ec) &&
            std::filesystem::exists(older.toStdString(), ec))
            Shared()->LoadFromFile(older);
        else
            Shared()->LoadFromFile(file);
        PruneMRUList();
    }
    return Shared().get();
}

void AddMRU(const QString& Artwork) {
    TMRUFiles* list = Shared().get();
    const QString entry = RecentEntryOf(Artwork);
    if (!list || entry.isEmpty()) return;
    if (Console) Console->Display("AddMRU...", 3);
    list->Add(entry);
    SaveShared();
}

void FreeMRUList() {
    if (!Shared()) return;
    SaveShared();
    Shared().reset();
}

} // namespace lw
