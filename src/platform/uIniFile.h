#pragma once
// INI files as the program has always written them: "[Section]" lines followed by "Key=Value" lines,
// sections and keys in the order they were first written, names compared without regard to ASCII
// case, values stored as they are (no quoting, no escaping). Booleans are "TRUE" / "FALSE", numbers
// use "." and are read with "." or ",".
//
// The file is read once when the object is made; writes change the copy in memory and UpdateFile
// writes it out (to a temporary name first, renamed over the old file when complete). Nothing is
// written on destruction.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "uIniFileIO.h"

namespace lw {

class TIniFile {
public:
    TIniFile() = default;
    // Reads the file when it exists; a missing file gives an empty one (LoadFailed stays false), an
    // unreadable one an empty one with LoadFailed set.
    explicit TIniFile(std::filesystem::path fileName);

    const std::filesystem::path& FileName() const { return FFileName; }
    void SetFileName(std::filesystem::path fileName) { FFileName = std::move(fileName); }
    // Re-reads the file, dropping unsaved changes. False when it exists but cannot be read.
    bool Reload();
    bool LoadFailed() const { return FLoadFailed; }

    // The whole content from the bytes of a file / as the bytes of a file in Encoding.
    void SetText(std::string_view bytes);
    std::string GetText() const;

    // The encoding UpdateFile and GetText write (UTF-8 without byte-order mark unless changed). The
    // encoding a file was read in is kept in ReadEncoding.
    TTextEncoding Encoding = TTextEncoding::teUTF8;
    TTextEncoding ReadEncoding() const { return FReadEncoding; }
    bool Modified() const { return FModified; }
    // Frozen: UpdateFile leaves the file as it is on disk (and reports success). For a file another
    // operation replaced or removed while its old content is still held here.
    void Freeze() { FFrozen = true; }
    bool Frozen() const { return FFrozen; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    int64_t ReadInt64(std::string_view section, std::string_view key, int64_t def) const;
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Line breaks inside a name or value become spaces, "=" inside a key and a "[" or ";" that would
    // begin a key's line become "_", so that nothing written can break the file apart. Every lookup
    // applies the same change to the name it is given, so a value is read back under the name it was
    // written with. Leading and trailing blanks of values do not survive a round trip (they are
    // trimmed on reading, as they always were).
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int64_t value);
    // Shortest text that reads back to the same double / the same 32-bit float.
    void WriteFloat(std::string_view section, std::string_view key, double value);
    void WriteSingle(std::string_view section, std::string_view key, float value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const; // its keys in order
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;

    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);
    void Clear();

    // Writes the file (atomically, see uIniFileIO.h). False, with the reason in LastError, when it
    // could not; the old file is then untouched.
    bool UpdateFile();
    const std::string& LastError() const { return FLastError; }

    // Number text as this file writes it / reads it (also used by other text files of the program).
    static std::string FloatToText(double value);
    static std::string SingleToText(float value);
    static bool TextToFloat(std::string_view text, double& value);
    static bool TextToInt64(std::string_view text, int64_t& value);

private:
    struct TEntry {
        std::string Key;
        std::string Value;
    };
    struct TSection {
        std::string Name;
        std::vector<TEntry> Entries;
        // Lower-case key -> position of its first entry (kept from a few entries on).
        std::unordered_map<std::string, std::size_t> Index;
        void Add(std::string key, std::string value);
        const TEntry* Find(std::string_view normalizedKey) const;
        TEntry* Find(std::string_view normalizedKey);
        void Reindex();
    };

    // The section of a name already normalised by the writer's rules.
    const TSection* FindSection(std::string_view normalizedName) const;
    TSection* FindSection(std::string_view normalizedName);
    TSection& AddSection(std::string name);
    const TEntry* FindEntry(std::string_view section, std::string_view key) const;
    void ReindexSections();

    std::filesystem::path FFileName;
    std::vector<TSection> FSections; // a section named "" holds lines before the first header
    std::unordered_map<std::string, std::size_t> FSectionIndex; // lower-case name -> position
    TTextEncoding FReadEncoding = TTextEncoding::teUTF8;
    bool FFrozen = false;
    bool FModified = false;
    bool FLoadFailed = false;
    std::string FLastError;
};

} // namespace lw
