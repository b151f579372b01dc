/*
 * Keeps one slot per table row, indexed by the global setting index, and turns each write into a
 * stored value followed by notifications. A numeric write is checked or clamped by Normalise,
 * spread over the slot's representations by Store, shown to the views by TellViews and, if it
 * counts as a change, passed to the change handlers by Fire. Restoring, resetting and narrowing a
 * range go through the same public setters, so they notify as a direct write does. Handlers may
 * write settings in turn; a depth counter shared by the whole model stops endless chains.
 */
#include "uSettingsModel.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>

namespace lw {

namespace {

// Up to 32 levels of handlers may nest, counted across all settings of the model; the next one
// throws.
constexpr int MaxHandlerDepth = 32;

// The owner becomes a one-character prefix, so equal names in different panels stay apart: "Size"
// of soPaperMat (1) gives "1Size". The nine owners use '0' to '8'; the prefix has a fixed width,
// so a name that starts with a digit cannot blur the key.
std::string LookupKey(TSettingOwner owner, std::string_view name) {
    std::string key(1, static_cast<char>('0' + static_cast<int>(owner)));
    key += name;
    return key;
}

// Built on the first call and then shared by all models. emplace keeps the first row if an owner
// repeats a name.
const std::unordered_map<std::string, uint16_t>& NameIndex() {
    static const std::unordered_map<std::string, uint16_t> index = [] {
        std::unordered_map<std::string, uint16_t> m;
        const auto rows = AllSettingDefs();
        for (size_t i = 0; i < rows.size(); ++i)
            m.emplace(LookupKey(rows[i].Owner, rows[i].Name), static_cast<uint16_t>(i));
        return m;
    }();
    return index;
}

// The result is a view into the caller's text, which must outlive it. A trailing '\r', as left by
// CRLF line ends, goes too.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads b for as long as a lasts. The casts
    // matter as well: tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Defaults go straight to Store, without Normalise or notifications, so a table default is not
// clamped here and must already lie in its range.
TSettingsModel::TSettingsModel() : FSlots(SettingCount) {
    const auto rows = AllSettingDefs();
    for (size_t i = 0; i < rows.size(); ++i) {
        TSlot& s = FSlots[i];
        s.Min = rows[i].Min;
        s.Max = rows[i].Max;
        // A text row's default text is its items column.
        if (rows[i].Kind != TSettingKind::skText)
            Store(TSettingId(static_cast<uint16_t>(i)), rows[i].Default);
        else if (rows[i].Items)
            s.S = rows[i].Items;
    }
}

std::optional<TSettingId> TSettingsModel::Find(TSettingOwner owner, std::string_view name) const {
    const auto& index = NameIndex();
    const auto it = index.find(LookupKey(owner, name));
    if (it == index.end()) return std::nullopt;
    return TSettingId(it->second);
}

std::optional<TSettingId> TSettingsModel::Find(std::string_view qualifiedName) const {
    const auto dot = qualifiedName.find('.');
    if (dot == std::string_view::npos) {
        // A bare name is the settings window's control; one the window does not have is looked
        // up in the other panels, in owner order (the engine reads every panel by control name).
        for (int o = 0; o < SettingOwnerCount; ++o)
            if (auto id = Find(static_cast<TSettingOwner>(o), qualifiedName)) return id;
        return std::nullopt;
    }
    // The split is at the first dot. Once the owner matches, a name it lacks gives nullopt; the
    // fallback to other panels is for bare names only.
    const std::string_view ownerName = qualifiedName.substr(0, dot);
    for (int o = 0; o < SettingOwnerCount; ++o) {
        const auto owner = static_cast<TSettingOwner>(o);
        if (SettingOwnerName(owner) == ownerName) return Find(owner, qualifiedName.substr(dot + 1));
    }
    return std::nullopt;
}

TSettingId TSettingsModel::Resolve(std::string_view qualifiedName) const {
    if (auto id = Find(qualifiedName)) return *id;
    throw ESettingNotFound(std::string(qualifiedName));
}

double TSettingsModel::Value(TSettingId id) const {
    const TSlot& s = FSlots[id.Index];
    switch (Def(id).Kind) {
    case TSettingKind::skBool:
        return s.B ? 1.0 : 0.0;
    case TSettingKind::skFloat:
        return s.F;
    case TSettingKind::skColor:
        return s.C;
    case TSettingKind::skText:
        return 0.0;
    case TSettingKind::skInt:
    case TSettingKind::skChoice:
        return s.I;
    }
    return 0.0;
}

// Throws before anything is written, so a refused value leaves the slot as it was. Limits come
// from the slot rather than the table, because SetRange may have moved them.
double TSettingsModel::Normalise(TSettingId id, double v) const {
    const TSettingDef& d = Def(id);
    const TSlot& s = FSlots[id.Index];
    // NaN has to be caught first: its comparisons are false, so clamp would let it through.
    if (std::isnan(v)) throw ESettingValue(std::string(d.Name) + ": not a number");
    switch (d.Kind) {
    case TSettingKind::skBool:
        return v != 0 ? 1.0 : 0.0;
    case TSettingKind::skInt:
        // With the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
        // becomes 4.
        return std::nearbyint(std::clamp(v, s.Min, s.Max));
    case TSettingKind::skFloat: {
        // The control holds a single-precision value inside its (single-precision) range.
        const double lo = static_cast<float>(s.Min), hi = static_cast<float>(s.Max);
        double c = std::clamp(static_cast<double>(static_cast<float>(v)), lo, hi);
        // The second clamp covers limits that are not whole: with a maximum of 2.6, the value 2.6
        // rounds to 3 and is pulled back to 2.6.
        if (d.Has(TSettingFlag::sfWhole)) c = std::clamp(std::nearbyint(c), lo, hi);
        return c;
    }
    case TSettingKind::skChoice:
        // Unlike numbers, a bad index is refused instead of clamped. With Max 3, the values -1 to
        // 3 pass, while 4 and 1.5 throw.
        if (v != std::floor(v) || v < -1 || v > s.Max)
            throw ESettingValue(std::string(d.Name) + ": no item " + std::to_string(v) + " (items 0 to " +
                                std::to_string(static_cast<int>(s.Max)) + ")");
        return v;
    case TSettingKind::skColor:
        if (v != std::floor(v) || v < 0 || v > 4294967295.0)
            throw ESettingValue(std::string(d.Name) + ": not a colour value");
        return v;
    case TSettingKind::skText:
        throw ESettingValue(std::string(d.Name) + ": a text setting takes text");
    }
    return v;
}

// Expects a value that Normalise has accepted; the integer casts below rely on that.
bool TSettingsModel::Store(TSettingId id, double v) {
    TSlot& s = FSlots[id.Index];
    const TSettingDef& d = Def(id);
    // Positional initialisation in TSlot's field order, so a field inserted there must be matched
    // here. Only the numeric fields are compared later; the text is left empty to avoid a copy.
    const TSlot before = {s.F, s.I, s.B, s.C, {}, true, 0, 0, {}, {}};
    switch (d.Kind) {
    case TSettingKind::skFloat:
        s.F = static_cast<float>(v);
        s.I = static_cast<int32_t>(std::nearbyint(s.F));
        break;
    case TSettingKind::skColor:
        s.C = static_cast<uint32_t>(v);
        s.I = static_cast<int32_t>(s.C);
        s.F = static_cast<float>(v);
        break;
    default:
        s.I = static_cast<int32_t>(v);
        s.F = static_cast<float>(s.I);
        break;
    }
    s.B = (d.Kind == TSettingKind::skColor) ? s.C != 0 : s.F != 0;
    // Comparing F alone would miss changes: the colours 16777216 and 16777217 give the same float
    // but differ in C.
    return s.F != before.F || s.I != before.I || s.B != before.B || s.C != before.C;
}

void TSettingsModel::Fire(TSettingId id) {
    if (FFireDepth >= MaxHandlerDepth)
        throw ESettingValue(std::string(Def(id).Name) + ": change handlers keep changing each other");
    // The destructor lowers the count even when a handler throws, so a failed chain does not use
    // up depth for later changes.
    struct TDepth {
        int& D;
        explicit TDepth(int& d) : D(d) { ++D; }
        ~TDepth() { --D; }
    } depth(FFireDepth);
    // A handler may subscribe or unsubscribe: run the list as it was when the change happened.
    const auto handlers = FSlots[id.Index].Handlers;
    if (FFireDepth == 1 && !handlers.empty() && BeforeChangeHandlers) BeforeChangeHandlers();
    for (const auto& h : handlers)
        h.second(id);
}

void TSettingsModel::TellViews(TSettingId id) {
    const auto it = FViews.find(id.Index);
    if (it == FViews.end()) return;
    const auto views = it->second; // a view may unsubscribe while it is told
    for (const auto& v : views)
        v.second(id);
}

// The value is in place before anyone is told, so views and handlers read the new one. Views hear
// even of an unchanged value: writing 12 to a 0 to 10 setting already at 10 runs no ordinary
// handlers, but lets a widget showing 12 correct itself.
void TSettingsModel::SetValue(TSettingId id, double v) {
    const bool changed = Store(id, Normalise(id, v));
    TellViews(id);
    if (changed || Def(id).Has(TSettingFlag::sfAlwaysNotify)) Fire(id);
}

void TSettingsModel::SetValueSilently(TSettingId id, double v) {
    Store(id, Normalise(id, v));
    TellViews(id);
}

void TSettingsModel::SetText(TSettingId id, const std::string& v) {
    if (Def(id).Kind != TSettingKind::skText)
        throw ESettingValue(std::string(Def(id).Name) + ": not a text setting");
    TSlot& s = FSlots[id.Index];
    const bool changed = s.S != v;
    s.S = v;
    TellViews(id);
    if (changed || Def(id).Has(TSettingFlag::sfAlwaysNotify)) Fire(id);
}

// Handlers and views draw tokens from one counter, which is why Unsubscribe can take either kind
// without being told which.
int TSettingsModel::OnChange(TSettingId id, TSettingChangeEvent handler) {
    const int token = FNextToken++;
    FSlots[id.Index].Handlers.emplace_back(token, std::move(handler));
    return token;
}

int TSettingsModel::OnViewChange(TSettingId id, TSettingChangeEvent view) {
    const int token = FNextToken++;
    FViews[id.Index].emplace_back(token, std::move(view));
    return token;
}

// Searches all slots and view lists; an unknown or already removed token does nothing.
void TSettingsModel::Unsubscribe(int token) {
    for (TSlot& s : FSlots)
        std::erase_if(s.Handlers, [token](const auto& h) { return h.first == token; });
    for (auto& [index, views] : FViews)
        std::erase_if(views, [token](const auto& h) { return h.first == token; });
}

void TSettingsModel::SetEnabled(TSettingId id, bool enabled) {
    if (FSlots[id.Index].Enabled == enabled) return;
    FSlots[id.Index].Enabled = enabled;
    TellViews(id);
}

void TSettingsModel::RunChangeHandlers(TSettingId id) {
    Fire(id);
}

void TSettingsModel::SetRange(TSettingId id, double lo, double hi) {
    // Written as a negation so that a NaN limit is refused too.
    if (!(lo <= hi)) throw ESettingValue(std::string(Def(id).Name) + ": empty range");
    FSlots[id.Index].Min = lo;
    FSlots[id.Index].Max = hi;
    // The new limits must already be in the slot, since Normalise reads them. A value of 8 under a
    // new range of 0 to 5 becomes 5 and runs the handlers; a value that still fits runs them only
    // with sfAlwaysNotify.
    if (Def(id).Kind == TSettingKind::skInt || Def(id).Kind == TSettingKind::skFloat)
        SetValue(id, Value(id)); // tells the views, which read the new range too
    else
        TellViews(id);
}

void TSettingsModel::ResetToDefaults(TSettingOwner owner) {
    const auto all = AllSettingDefs();
    for (const TSettingDef& d : SettingDefsOf(owner)) {
        // The row's distance from the start of the full table is its global index. This needs
        // SettingDefsOf to return a part of the same array as AllSettingDefs, not a copy; Save and
        // Restore depend on it too.
        const TSettingId id(static_cast<uint16_t>(&d - all.data()));
        if (d.Kind == TSettingKind::skText)
            SetText(id, d.Items ? d.Items : "");
        else
            SetValue(id, d.Default);
    }
}

std::string TSettingsModel::FormatValue(TSettingId id) const {
    const TSettingDef& d = Def(id);
    const TSlot& s = FSlots[id.Index];
    switch (d.Kind) {
    case TSettingKind::skBool:
        return s.B ? "TRUE" : "FALSE";
    case TSettingKind::skFloat: {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, s.F); // shortest text that reads back exactly
        if (r.ec != std::errc()) throw ELumiwash("Cannot write setting " + std::string(d.Name) + " as text");
        return std::string(buf, r.ptr);
    }
    case TSettingKind::skColor:
        return std::to_string(s.C);
    case TSettingKind::skText:
        return s.S;
    case TSettingKind::skInt:
    case TSettingKind::skChoice:
        return std::to_string(s.I);
    }
    return {};
}

std::optional<double> TSettingsModel::ParseValue(TSettingId id, std::string_view text) const {
    text = Trim(text);
    if (Def(id).Kind == TSettingKind::skBool) {
        if (EqualsNoCase(text, "true") || text == "1") return 1.0;
        if (EqualsNoCase(text, "false") || text == "0") return 0.0;
        return std::nullopt;
    }
    std::string s(text);
    // "1,5" reads as 1.5, but "1,234.5" turns into "1.234.5" and is refused, because parsing stops
    // at the second dot.
    std::replace(s.begin(), s.end(), ',', '.');
    double v = 0;
    const char* first = s.data();
    // from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+') ++first;
    const auto r = std::from_chars(first, s.data() + s.size(), v);
    // The whole text must be consumed, so "12px" fails. from_chars also reads "inf" and "nan",
    // which the isfinite test refuses.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::vector<std::pair<std::string, std::string>> TSettingsModel::Save(TSettingOwner owner,
                                                                      TSettingStore store) const {
    std::vector<std::pair<std::string, std::string>> out;
    const auto all = AllSettingDefs();
    for (const TSettingDef& d : SettingDefsOf(owner))
        if (StoresIn(d.Store, store))
            out.emplace_back(SettingStoredKey(d),
                             FormatValue(TSettingId(static_cast<uint16_t>(&d - all.data()))));
    return out;
}

TRestoreReport TSettingsModel::Restore(TSettingOwner owner, TSettingStore store,
                                       const TSettingValues& values) {
    TRestoreReport report;
    const auto all = AllSettingDefs();
    for (const TSettingDef& d : SettingDefsOf(owner)) {
        if (!StoresIn(d.Store, store)) continue;
        const std::string key = SettingStoredKey(d);
        const auto it = values.find(key);
        // A missing value leaves the setting as it is, not at its default, and is neither counted
        // nor reported.
        if (it == values.end()) continue;
        const TSettingId id(static_cast<uint16_t>(&d - all.data()));
        if (d.Kind == TSettingKind::skText) {
            SetText(id, it->second);
            ++report.Restored;
            continue;
        }
        auto v = ParseValue(id, it->second);
        if (!v) {
            report.Errors.push_back(key + ": cannot read \"" + it->second + "\"");
            continue;
        }
        // The filter sees the parsed number before the range checks, so it can turn an index that
        // SetValue would refuse into a valid one.
        if (const auto& filter = FSlots[id.Index].RestoreFilter) v = filter(*v);
        try {
            SetValue(id, *v);
            ++report.Restored;
        } catch (const ESettingValue& e) {
            report.Errors.push_back(key + ": " + e.what());
        }
    }
    // Runs once after all rows, even if some failed or none were found. The lookup needs the exact
    // pair, so a handler registered for stBoth does not run for a restore of stMain.
    const auto after = FAfterRestore.find({static_cast<int>(owner), static_cast<int>(store)});
    if (after != FAfterRestore.end() && after->second) after->second();
    return report;
}

// A later call for the same pair replaces the earlier handler, and an empty function switches it
// off.
void TSettingsModel::SetAfterRestore(TSettingOwner owner, TSettingStore store,
                                     std::function<void()> handler) {
    FAfterRestore[{static_cast<int>(owner), static_cast<int>(store)}] = std::move(handler);
}

void TSettingsModel::SetRestoreFilter(TSettingId id, std::function<double(double)> filter) {
    FSlots[id.Index].RestoreFilter = std::move(filter);
}

} // namespace lw
