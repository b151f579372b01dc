/*
 * Builds one constant table of the settings from the owners' row lists and answers lookups on it
 * by id, by owner and by choice item. A setting's id is its index in the table, so the order of
 * the includes and the base offsets behind OwnerRange must agree. The key a value is stored under
 * comes from the row itself or is derived from its name and kind, which ties saved presets to the
 * names in the tables. CheckSettingTable tests rows against the rules the rest relies on and
 * returns the breaches as text.
 */
#include "uSettingDefs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

namespace lw {

namespace {

// Short names for the table rows.
constexpr auto skBool = TSettingKind::skBool;
constexpr auto skInt = TSettingKind::skInt;
constexpr auto skFloat = TSettingKind::skFloat;
constexpr auto skChoice = TSettingKind::skChoice;
[[maybe_unused]] constexpr auto skText = TSettingKind::skText;
constexpr auto skColor = TSettingKind::skColor;
constexpr auto stNone = TSettingStore::stNone;
constexpr auto stMain = TSettingStore::stMain;
constexpr auto stExtra = TSettingStore::stExtra;
constexpr auto stBoth = TSettingStore::stBoth;
constexpr auto stPreset = TSettingStore::stPreset;
constexpr uint8_t sfNone = TSettingFlag::sfNone;
constexpr uint8_t sfHandler = TSettingFlag::sfHandler;
constexpr uint8_t sfIntRead = TSettingFlag::sfIntRead;
constexpr uint8_t sfWhole = TSettingFlag::sfWhole;
constexpr uint8_t sfAlwaysNotify = TSettingFlag::sfAlwaysNotify;

// LW_OWNER is expanded where a row uses the macro, not here, so each included table takes the
// owner defined just above it.
#define LW_SETTING(group, name, kind, lo, def, hi, store, flags, caption, items, key)                        \
    TSettingDef{#group, #name, kind, lo, def, hi, store, flags, caption, items, key, LW_OWNER},

// The includes must stand in the order of the base offsets: a table moved here alone would shift
// the ids and owner ranges onto the wrong rows. More rows than SettingCount do not compile.
constexpr std::array<TSettingDef, SettingCount> Rows = {{
#define LW_OWNER TSettingOwner::soSettings
#include "uSettingsWindowTable.inc"
#undef LW_OWNER
#define LW_OWNER TSettingOwner::soSystemSettings
#include "uSystemSettingsTable.inc"
#undef LW_OWNER
#define LW_OWNER TSettingOwner::soPaperMat
#include "uPaperMatTable.inc"
#undef LW_OWNER
#define LW_OWNER TSettingOwner::soSFX
#include "uSFXTable.inc"
#undef LW_OWNER
#define LW_OWNER TSettingOwner::soLayers
#include "uLayersTable.inc"
#undef LW_OWNER
#define LW_OWNER TSettingOwner::soColors
#include "uColorsTable.inc"
#undef LW_OWNER
#define LW_OWNER TSettingOwner::soBrush
#include "uBrushTable.inc"
#undef LW_OWNER
#define LW_OWNER TSettingOwner::soPaperOp
#include "uPaperOpTable.inc"
#undef LW_OWNER
#define LW_OWNER TSettingOwner::soOilPaint
#include "uOilPaintTable.inc"
#undef LW_OWNER
}};
#undef LW_SETTING

// Each owner's rows [first, end), by owner.
constexpr std::array<std::pair<uint16_t, uint16_t>, SettingOwnerCount> OwnerRange = {{
    {settings_detail::BaseSettings, settings_detail::BaseSystemSettings},
    {settings_detail::BasePaperMat, settings_detail::BaseSFX},
    {settings_detail::BaseSFX, settings_detail::BaseLayers},
    {settings_detail::BaseLayers, settings_detail::BaseColors},
    {settings_detail::BaseColors, settings_detail::BaseBrush},
    {settings_detail::BaseBrush, settings_detail::BasePaperOp},
    {settings_detail::BasePaperOp, settings_detail::BaseOilPaint},
    {settings_detail::BaseSystemSettings, settings_detail::BasePaperMat},
    {settings_detail::BaseOilPaint, settings_detail::Total},
}};

// Says which stores an owner's rows may name; soSFX, for one, takes stPreset but not stMain. An
// owner without a case falls through to false, so a new owner needs one here or CheckSettingTable
// reports all its rows.
bool StoreAllowed(TSettingOwner owner, TSettingStore store) {
    switch (owner) {
    case TSettingOwner::soSettings: // the RYB cube's corners are kept by the colour-space presets
        return store == stNone || store == stMain || store == stExtra || store == stBoth || store == stPreset;
    case TSettingOwner::soColors:
        return store == stNone || store == stMain || store == stExtra || store == stBoth;
    case TSettingOwner::soPaperMat:
        return store == stNone || store == stMain || store == stPreset;
    case TSettingOwner::soSFX:
        return store == stNone || store == stPreset;
    case TSettingOwner::soLayers:
        return store == stNone || store == stMain;
    case TSettingOwner::soPaperOp: // the paper-format presets and the panel's own state
        return store == stNone || store == stMain || store == stPreset;
    case TSettingOwner::soSystemSettings: // the dialog's section of the main file
        return store == stNone || store == stMain;
    case TSettingOwner::soOilPaint: // presets, or the panel's "_extra" storage
        return store == stNone || store == stExtra || store == stPreset;
    case TSettingOwner::soBrush: // presets, or the panel's own main and "_extra" storages
        return store == stNone || store == stMain || store == stExtra || store == stBoth || store == stPreset;
    }
    return false;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

std::span<const TSettingDef> AllSettingDefs() {
    return Rows;
}

std::span<const TSettingDef> SettingDefsOf(TSettingOwner owner) {
    // OwnerRange is indexed by the owner's enum value, which is not the table order: the system
    // settings come second in Rows but eighth there. The end is exclusive, so a pair of 10 and 14
    // gives the four rows 10 to 13.
    const auto [first, end] = OwnerRange[static_cast<size_t>(owner)];
    return std::span<const TSettingDef>(Rows).subspan(first, end - first);
}

const TSettingDef& SettingDef(TSettingId id) {
    // An index beyond the table throws std::out_of_range instead of reading past the end.
    return Rows.at(id.Index);
}

// These strings also go into the names of preset managers, such as "FrColors.ProfileManager", so
// changing one renames the manager.
std::string_view SettingOwnerName(TSettingOwner owner) {
    switch (owner) {
    case TSettingOwner::soSettings:
        return "FormSettings";
    case TSettingOwner::soPaperMat:
        return "FrPaperMat";
    case TSettingOwner::soSFX:
        return "FrSFX";
    case TSettingOwner::soLayers:
        return "FrLayers";
    case TSettingOwner::soColors:
        return "FrColors";
    case TSettingOwner::soBrush:
        return "FrBrush";
    case TSettingOwner::soPaperOp:
        return "FrPaperOp";
    case TSettingOwner::soSystemSettings:
        return "DialogSystemSettings";
    case TSettingOwner::soOilPaint:
        return "FrOilPaint";
    }
    return "";
}

// Picks the second half of a derived key from the kind and, for switches and texts, from the name.
// The tests run in order: a name holding both "Switch" and "LEDButton" gives "State". Renaming a
// control can therefore change both halves of its key, and values stored under the old key are no
// longer found.
std::string_view SettingPropertyName(const TSettingDef& def) {
    const std::string_view name = def.Name;
    switch (def.Kind) {
    case TSettingKind::skBool:
        if (name.find("Switch") != std::string_view::npos) return "State";
        if (name.find("LEDButton") != std::string_view::npos || StartsWith(name, "SpdBtn") ||
            StartsWith(name, "SpeedButton") || StartsWith(name, "Button_"))
            return "Down";
        return "Checked";
    case TSettingKind::skInt:
    case TSettingKind::skFloat:
        return "Value";
    case TSettingKind::skChoice:
        return "ItemIndex";
    case TSettingKind::skText:
        return StartsWith(name, "Label_") ? "Caption" : "Text";
    case TSettingKind::skColor:
        return "Color";
    }
    return "";
}

std::string SettingStoredKey(const TSettingDef& def) {
    // An explicit key wins, and an empty one counts as none. Otherwise the text row
    // Edit_PenID_DisplayName becomes "Edit_PenID_DisplayName.Text".
    if (def.Key && *def.Key) return def.Key;
    return std::string(def.Name) + "." + std::string(SettingPropertyName(def));
}

int SettingItemCount(const TSettingDef& def) {
    if (!def.Items || !*def.Items) return 0;
    const std::string_view items = def.Items;
    // Newlines separate the items, so "A\nB\nC" has two of them and counts 3; a newline at the end
    // would count as one more, empty item.
    return static_cast<int>(std::count(items.begin(), items.end(), '\n')) + 1;
}

// Drops one leading item per step: index 1 of "A\nB\nC" leaves "B\nC" and returns "B". The view
// points into the row's own item text, not a copy.
std::string_view SettingItem(const TSettingDef& def, int index) {
    std::string_view items = def.Items ? def.Items : "";
    for (int i = 0; i < index; ++i) {
        const auto nl = items.find('\n');
        // No newline left means the index lies past the last item.
        if (nl == std::string_view::npos) return {};
        items.remove_prefix(nl + 1);
    }
    // A negative index, such as the -1 of a choice with nothing selected, skips the loop and ends
    // here as empty.
    if (index < 0 || items.empty()) return {};
    return items.substr(0, items.find('\n'));
}

// Goes through every row and gathers all breaches instead of stopping at the first; an empty
// result means none was found.
std::vector<std::string> CheckSettingTable(std::span<const TSettingDef> rows) {
    std::vector<std::string> problems;
    // The owner is part of each entry, so two panels may use the same name or key, but one panel
    // may not use it twice.
    std::set<std::pair<int, std::string>> names, keys;
    for (const TSettingDef& d : rows) {
        const std::string name = d.Name ? d.Name : "";
        auto fail = [&](const std::string& what) { problems.push_back(name + ": " + what); };
        if (name.empty()) fail("no name");
        if (!names.insert({static_cast<int>(d.Owner), name}).second) fail("duplicate name");
        // Rows that are not stored never enter the key set, so they cannot clash with a stored
        // one.
        if (d.Store != stNone && !keys.insert({static_cast<int>(d.Owner), SettingStoredKey(d)}).second)
            fail("duplicate stored key");
        if (!std::isfinite(d.Min) || !std::isfinite(d.Max) || !std::isfinite(d.Default))
            fail("range or default not finite");
        if (d.Min > d.Max) fail("minimum above maximum");
        // The control holds single-precision values: check the default as it will be held.
        const bool isFloat = d.Kind == TSettingKind::skFloat;
        // Default and bounds are rounded alike, so a default equal to its bound still passes after
        // the rounding.
        const double def = isFloat ? static_cast<float>(d.Default) : d.Default;
        const double lo = isFloat ? static_cast<float>(d.Min) : d.Min;
        const double hi = isFloat ? static_cast<float>(d.Max) : d.Max;
        if (def < lo || def > hi) fail("default outside its range");
        // A float row flagged sfWhole is held to whole numbers as well.
        const bool integral = d.Kind == TSettingKind::skInt || d.Kind == TSettingKind::skChoice ||
                              d.Kind == TSettingKind::skBool || d.Kind == TSettingKind::skColor ||
                              d.Has(TSettingFlag::sfWhole);
        if (integral &&
            (d.Default != std::floor(d.Default) || d.Min != std::floor(d.Min) || d.Max != std::floor(d.Max)))
            fail("whole-number setting with a fractional range or default");
        if (d.Kind == TSettingKind::skBool && (d.Min != 0 || d.Max != 1))
            fail("a switch ranges over 0 and 1");
        if (d.Kind == TSettingKind::skChoice) {
            if (d.Min != -1) fail("a choice starts at -1 (none selected)");
            // Indexes count from 0, so three items need a maximum of 2.
            if (SettingItemCount(d) != static_cast<int>(d.Max) + 1)
                fail("items do not match the choice's range");
        } else if (SettingItemCount(d) != 0 && d.Kind != TSettingKind::skText) {
            fail("items on a setting that is not a choice");
        }
        if (!StoreAllowed(d.Owner, d.Store)) fail("storage kind not kept by this panel");
        if (d.Key && *d.Key && d.Store == stNone) fail("a stored key on a value that is not stored");
    }
    return problems;
}

} // namespace lw
