/*
 * Holds an INI text in memory as ordered sections of ordered entries, and reads and writes typed
 * values in it. Reload takes the file's bytes to SetText, which parses them; UpdateFile sends the
 * result of GetText back to disk. Names passed by callers go through SectionName and KeyName
 * before a lookup, so reading and writing agree on the stored form. The typed readers convert an
 * entry's text and fall back to the caller's default, while the typed writers all end in
 * WriteString. Lookups use maps from lower-case names to positions, which EraseSection and
 * DeleteKey rebuild because removal shifts what follows.
 */
#include "uIniFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "uErrors.h"

namespace lw {

namespace {

// Folds ASCII letters only; other characters must match byte for byte. Lower folds the same set,
// so a scan with this function and a lookup in an index find the same entry.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Names and values may not carry anything that would split or re-shape a line of the file.
std::string Clean(std::string_view s, bool isKey) {
    std::string out(s);
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
        else if (isKey && c == '=')
            c = '_';
    }
    return out;
}

std::string SectionName(std::string_view name) {
    // Trimming comes first, so line breaks at the ends vanish and only inner ones turn into
    // spaces.
    return Clean(Trim(name), false);
}

// A key as it is stored: trimmed, cleaned, and never the start of a header or a comment line.
std::string KeyName(std::string_view key) {
    // " [x=1 " becomes "[x_1" here and "_x_1" after the next line. Unchanged, the bracket would
    // make the entry read back as a header, and a semicolon would make it a skipped comment.
    std::string k = Clean(Trim(key), true);
    if (!k.empty() && (k.front() == '[' || k.front() == ';')) k.front() = '_';
    return k;
}

} // namespace

TIniFile::TIniFile(std::filesystem::path fileName) : FFileName(std::move(fileName)) {
    // The result is dropped here; a failed read still shows in FLoadFailed and FLastError.
    Reload();
}

bool TIniFile::Reload() {
    FSections.clear();
    FModified = false;
    FLoadFailed = false;
    if (FFileName.empty()) return true;
    std::error_code ec;
    if (!std::filesystem::exists(FFileName, ec)) return true;
    auto bytes = ReadFileBytes(FFileName, &FLastError);
    if (!bytes) {
        // Marks a file that exists but could not be read, unlike a missing one, which counts as
        // success.
        FLoadFailed = true;
        return false;
    }
    SetText(*bytes);
    // SetText marks the content as changed, but here it has just come from the file.
    FModified = false;
    return true;
}

void TIniFile::SetText(std::string_view bytes) {
    FSections.clear();
    FSectionIndex.clear();
    const std::string text = DecodeTextBytes(bytes, &FReadEncoding);
    // Room for every header up front: a file of many sections is not moved about while it loads.
    const auto headers = static_cast<std::size_t>(std::count(text.begin(), text.end(), '['));
    // Each header holds at least one '[', so the count is an upper bound; the extra place is for
    // the unnamed section.
    FSections.reserve(headers + 1);
    FSectionIndex.reserve(headers + 1);
    TSection* current = nullptr;
    std::size_t pos = 0;
    // A last line without a line break is read too: end becomes the text size, and pos then moves
    // past it and ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        // Trimming also removes the '\r' of a Windows line ending.
        const std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            // The last bracket closes the name, so "[a]b] x" names "a]b". With no closing bracket
            // the rest of the line is the name.
            const std::size_t close = name.rfind(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            name = Trim(name);
            // A header that comes again, in whatever ASCII case, continues the first section of
            // that name instead of opening a second.
            current = FindSection(name);
            if (!current) current = &AddSection(std::string(name));
            continue;
        }
        if (!current) {
            // Entries above the first header are kept in a section with an empty name.
            current = FindSection("");
            if (!current) current = &AddSection("");
        }
        // Split at the first '=': "a=b=c" is key "a" with value "b=c". A line without one becomes
        // a key with an empty value. A repeated key is stored again, and lookups return the first.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            current->Add(std::string(line), "");
        else
            current->Add(std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))));
    }
    FModified = true;
}

// Small sections are searched from the start; from this many entries on a section keeps an index.
constexpr std::size_t kIndexedFrom = 16;

void TIniFile::TSection::Add(std::string key, std::string value) {
    Entries.push_back({std::move(key), std::move(value)});
    // The 16th entry builds the index for the whole section, and later ones are added singly.
    // try_emplace leaves an existing key alone, so the first of several equal keys wins, as it
    // does in a scan.
    if (Entries.size() == kIndexedFrom)
        Reindex();
    else if (Entries.size() > kIndexedFrom)
        Index.try_emplace(Lower(Entries.back().Key), Entries.size() - 1);
}

// An empty index means fewer than 16 entries, hence the scan. The pointer returned is good only
// until entries are added or removed.
const TIniFile::TEntry* TIniFile::TSection::Find(std::string_view normalizedKey) const {
    if (Index.empty()) {
        for (const TEntry& e : Entries)
            if (SameText(e.Key, normalizedKey)) return &e;
        return nullptr;
    }
    const auto it = Index.find(Lower(normalizedKey));
    return it == Index.end() ? nullptr : &Entries[it->second];
}

TIniFile::TEntry* TIniFile::TSection::Find(std::string_view normalizedKey) {
    return const_cast<TEntry*>(static_cast<const TSection*>(this)->Find(normalizedKey));
}

void TIniFile::TSection::Reindex() {
    Index.clear();
    // A section that shrinks below the limit is left with an empty index, which sends Find back to
    // scanning.
    if (Entries.size() < kIndexedFrom) return;
    for (std::size_t i = 0; i < Entries.size(); ++i)
        Index.try_emplace(Lower(Entries[i].Key), i);
}

TIniFile::TSection& TIniFile::AddSection(std::string name) {
    // The index entry is made first, while FSections.size() is still the position the new section
    // will get and name has not been moved away. The returned reference may dangle once another
    // section is added.
    FSectionIndex.try_emplace(Lower(name), FSections.size());
    return FSections.emplace_back(TSection{std::move(name), {}, {}});
}

void TIniFile::ReindexSections() {
    FSectionIndex.clear();
    for (std::size_t i = 0; i < FSections.size(); ++i)
        FSectionIndex.try_emplace(Lower(FSections[i].Name), i);
}

// Comments and blank lines of the source are not reproduced, since SetText does not store them.
// Key "a" with value "1" in section "S" gives "[S]", "a=1" and an empty line.
std::string TIniFile::GetText() const {
    std::string out;
    // Lines before the first header go first, without a header of their own.
    for (const TSection& s : FSections) {
        // The unnamed section may have been added after others; written in its stored place, its
        // entries would be read back as part of the section before it.
        if (!s.Name.empty()) continue;
        for (const TEntry& e : s.Entries)
            out += e.Key + "=" + e.Value + "\n";
        if (!s.Entries.empty()) out += "\n";
    }
    for (const TSection& s : FSections) {
        if (s.Name.empty()) continue;
        out += "[" + s.Name + "]\n";
        for (const TEntry& e : s.Entries)
            out += e.Key + "=" + e.Value + "\n";
        out += "\n";
    }
    return EncodeTextBytes(out, Encoding);
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view normalizedName) const {
    const auto it = FSectionIndex.find(Lower(normalizedName));
    return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

TIniFile::TSection* TIniFile::FindSection(std::string_view normalizedName) {
    const auto it = FSectionIndex.find(Lower(normalizedName));
    return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

const TIniFile::TEntry* TIniFile::FindEntry(std::string_view section, std::string_view key) const {
    // The same normalizing as in WriteString, so a key written as "a=b" and stored as "a_b" is
    // found under either spelling.
    const TSection* s = FindSection(SectionName(section));
    return s ? s->Find(KeyName(key)) : nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const TEntry* e = FindEntry(section, key);
    // An entry that exists with an empty value returns the empty text, not the default.
    return e ? e->Value : std::string(def);
}

// Reads a decimal number, or a hexadecimal one after "$" or "0x", with an optional sign in front:
// "$FF" is 255 and "-0x10" is -16. On failure value is left as it was.
bool TIniFile::TextToInt64(std::string_view text, int64_t& value) {
    text = Trim(text);
    bool neg = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        neg = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Refuses a lone sign or "$", and a second sign as in "--5".
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    // Read as an unsigned magnitude because that of INT64_MIN, 9223372036854775808, does not fit
    // in int64_t.
    uint64_t mag = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), mag, base);
    // The whole text must be used up, so "12abc" is not a number.
    if (ec != std::errc() || p != text.data() + text.size()) return false;
    if (neg) {
        if (mag > uint64_t(INT64_MAX) + 1) return false;
        value = mag == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(mag);
    } else {
        if (mag > uint64_t(INT64_MAX)) return false;
        value = static_cast<int64_t>(mag);
    }
    return true;
}

bool TIniFile::TextToFloat(std::string_view text, double& value) {
    std::string t(Trim(text));
    // A decimal comma is accepted: "1,5" reads as 1.5. It is no thousands separator, so "1,234.5"
    // turns into "1.234.5" and is refused.
    std::replace(t.begin(), t.end(), ',', '.');
    // std::from_chars does not accept a leading plus sign.
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    if (t.empty()) return false;
    double v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size()) return false;
    value = v;
    return true;
}

std::string TIniFile::FloatToText(double value) {
    char buf[64];
    // Gives the shortest text that reads back as the same double, with a dot whatever the locale.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    if (r.ec != std::errc()) throw ELumiwash("Cannot write a number as text");
    return std::string(buf, r.ptr);
}

std::string TIniFile::SingleToText(float value) {
    char buf[64];
    // Uses the float overload on purpose: 0.1f gives "0.1", while widened to double it would give
    // "0.10000000149011612".
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    if (r.ec != std::errc()) throw ELumiwash("Cannot write a number as text");
    return std::string(buf, r.ptr);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
    int64_t v;
    const TEntry* e = FindEntry(section, key);
    // Read in 64 bits and then checked, so a number too large gives the default instead of a
    // cut-off value: "$FFFFFFFF" is 4294967295 and returns def, not -1.
    if (!e || !TextToInt64(e->Value, v) || v < INT32_MIN || v > INT32_MAX) return def;
    return static_cast<int32_t>(v);
}

int64_t TIniFile::ReadInt64(std::string_view section, std::string_view key, int64_t def) const {
    int64_t v;
    const TEntry* e = FindEntry(section, key);
    // v is read only after a successful conversion has set it.
    return e && TextToInt64(e->Value, v) ? v : def;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    double v;
    const TEntry* e = FindEntry(section, key);
    return e && TextToFloat(e->Value, v) ? v : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const TEntry* e = FindEntry(section, key);
    if (!e) return def;
    // The words are tried first, in any case, then numbers: "0" is false, "2" is true, and "yes"
    // returns the default.
    const std::string_view v = Trim(e->Value);
    if (SameText(v, "TRUE")) return true;
    if (SameText(v, "FALSE")) return false;
    int64_t n;
    if (TextToInt64(v, n)) return n != 0;
    return def;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string sec = SectionName(section);
    std::string k = KeyName(key);
    TSection* s = FindSection(sec);
    if (!s) s = &AddSection(std::move(sec));
    FModified = true;
    // An existing entry keeps its place and the spelling of its key, so the index stays valid.
    // With repeated keys the first is changed, the one that lookups return.
    if (TEntry* e = s->Find(k)) {
        e->Value = Clean(value, false);
        return;
    }
    s->Add(std::move(k), Clean(value, false));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FloatToText(value));
}

void TIniFile::WriteSingle(std::string_view section, std::string_view key, float value) {
    WriteString(section, key, SingleToText(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    // ReadBool recognizes these words before it tries a number.
    WriteString(section, key, value ? "TRUE" : "FALSE");
}

bool TIniFile::SectionExists(std::string_view section) const {
    // A header with no entries under it counts as an existing section.
    return FindSection(SectionName(section)) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindEntry(section, key) != nullptr;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const TSection& s : FSections)
        if (!s.Name.empty()) names.push_back(s.Name);
    return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    // Keys come in stored order with repeats included; an unknown section gives an empty list.
    if (const TSection* s = FindSection(SectionName(section)))
        for (const TEntry& e : s->Entries)
            keys.push_back(e.Key);
    return keys;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> values;
    if (const TSection* s = FindSection(SectionName(section)))
        for (const TEntry& e : s->Entries)
            values.emplace_back(e.Key, e.Value);
    return values;
}

void TIniFile::EraseSection(std::string_view section) {
    const TSection* s = FindSection(SectionName(section));
    if (!s) return;
    // One removal is enough, because repeated headers were merged on loading. The subtraction
    // turns the pointer into a position; sections behind it move down by one, so the index is
    // rebuilt next.
    FSections.erase(FSections.begin() + (s - FSections.data()));
    ReindexSections();
    FModified = true;
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    TSection* s = FindSection(SectionName(section));
    if (!s) return;
    const std::string k = KeyName(key);
    // Removes every entry with this key; if only the first went, a repeated one would take its
    // place in lookups. The section remains, even when it is left empty.
    const auto n = std::erase_if(s->Entries, [&](const TEntry& e) { return SameText(e.Key, k); });
    if (n == 0) return;
    s->Reindex();
    FModified = true;
}

void TIniFile::Clear() {
    FSections.clear();
    FSectionIndex.clear();
    FModified = true;
}

bool TIniFile::UpdateFile() {
    FLastError.clear();
    // A frozen object reports success without writing, and FModified stays as it is.
    if (FFrozen) return true;
    if (FFileName.empty()) {
        FLastError = "No file name";
        return false;
    }
    // A failed write leaves FModified set, so the change still counts as unsaved, and the reason
    // is in FLastError.
    if (!WriteFileAtomically(FFileName, GetText(), &FLastError)) return false;
    FModified = false;
    return true;
}

} // namespace lw
