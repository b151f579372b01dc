#pragma once
// A most-recently-used list of file names: newest first, no two entries equal but for case, at most
// MaxEntries long. It is kept in a text file (UTF-16 with byte-order mark) or a section of an INI
// file, and mirrored as numbered menu items directly after an anchor action of a menu: a separator,
// then one item per entry ("&1 name" .. "&10 name", then "  name"), "&" in names doubled.
//
// Main thread only.
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "uTranslate.h"

class QAction;
class QMenu;

namespace lw {

class TMRUFiles : public QObject {
    Q_OBJECT
public:
    explicit TMRUFiles(QObject* Owner = nullptr);
    ~TMRUFiles() override;

    const QStringList& Files() const { return FFiles; }
    uint8_t MaxEntries() const { return FMaxEntries; }
    // At least 1; trims the oldest entries beyond it.
    void SetMaxEntries(uint8_t N);
    QAction* MenuItem() const { return FMenuItem; }
    void SetMenuItem(QAction* Anchor);
    bool Numbered() const { return FNumbered; }
    void SetNumbered(bool On);
    bool FullPath() const { return FFullPath; }
    void SetFullPath(bool On);
    QString Hint() const { return FHint; }
    void SetHint(const QString& H);
    QString Prefix = "File"; // INI key prefix
    // Add keeps an equal entry already in the list (a list of what was opened, in order).
    bool AllowDuplicates = false;
    int MenuItemCount() const { return FMenuItemCount; }

    std::function<void(TMRUFiles& Sender, const QString& FileName)> OnClick;
    std::function<void(TMRUFiles& Sender, int Index, QAction* Item)> OnMenuItem;
    std::function<void(const QString& ErrorMsg)> OnSavingException;

    void Add(const QString& FileName);
    void Remove(const QString& FileName);
    void Rename(const QString& OldFileName, const QString& NewFileName);
    void Clear();

    // Keys Prefix1 .. PrefixN of the section, stopping at the first missing or empty one.
    void LoadFromIni(const QString& IniFileName, const QString& Section);
    // False, with nothing raised, when the file cannot be written.
    bool SaveToIni(const QString& IniFileName, const QString& Section);
    // A missing or unreadable file keeps the list; any byte-order-mark encoding is read.
    void LoadFromFile(const QString& FileName);
    // UTF-16 little endian with byte-order mark, one entry a line, written whole or not at all.
    // Failures go to OnSavingException only.
    void SaveToFile(const QString& FileName);

    // "&" doubled, so that no accelerator is formed.
    static QString EscapeAmpersands(const QString& Text);

Q_SIGNALS:
    // After every change of the entries.
    void ListChanged();

private:
    void Changed();
    void RebuildMenu();
    void ClearMenu();
    QMenu* AnchorMenu() const;
    int IndexOf(const QString& FileName) const;
    void Trim(int Max);

    QStringList FFiles;
    uint8_t FMaxEntries = 9;
    QAction* FMenuItem = nullptr;
    bool FNumbered = true;
    bool FFullPath = true;
    QString FHint = N_("Opens %s");
    int FMenuItemCount = 0;
    QList<QAction*> FItems; // the actions inserted after the anchor
};

// The program's one list of recent artworks ("RecentFiles.txt" in the user configuration folder, 9
// entries). An entry is an artwork's absolute path without extension: its file is entry + ".qaw" (or
// the package folder entry), its preview entry + "_preview.jpg" (else ".png"), as saves write them.
TMRUFiles* MRUList();
QString RecentFilesPath();
// Makes the list, loads it from its file (the per-user data folder's copy of earlier versions when
// there is none yet) and prunes it.
TMRUFiles* CreateMRUList();
// Saves the list to its file and frees it.
void FreeMRUList();
// An opened or saved artwork (any of its names) goes to the top of the list, which is saved at once.
void AddMRU(const QString& Artwork);
// Drops the entries whose artwork is gone, lines that name no artwork and duplicates, each with a
// line in the usage log; saves the list when it changed. The number dropped.
int PruneMRUList();
// The entry a line of the list names: the absolute path without extension; "" for a damaged line.
QString RecentEntryOf(const QString& Line);
// True when the entry's artwork file or package folder exists.
bool RecentArtworkExists(const QString& Entry);
// entry + "_preview.jpg", or entry + "_preview.png" when that JPEG does not exist.
QString GetArtworkPreviewFilename(const QString& Entry);

} // namespace lw
