#pragma once
// The parameter tables behind the settings model. Every control that another part of the program
// reads is one row of its owner's table (the uXxxTable.inc files); the rows drive the model, its
// range checks, its storage and, later, the widgets bound to it. Each owner gets an enum with one
// value per row, so hot paths name a control at compile time and read it by index.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

enum class TSettingKind : uint8_t { skBool, skInt, skFloat, skChoice, skText, skColor };

// Where a value is kept between runs (bit set: stBoth = stMain | stExtra).
enum class TSettingStore : uint8_t { stNone = 0, stMain = 1, stExtra = 2, stBoth = 3, stPreset = 4 };

constexpr bool StoresIn(TSettingStore have, TSettingStore want) {
    return (static_cast<uint8_t>(have) & static_cast<uint8_t>(want)) != 0;
}

struct TSettingFlag {
    static constexpr uint8_t sfNone = 0;
    static constexpr uint8_t sfHandler = 1;      // the control has a change handler of its own
    static constexpr uint8_t sfIntRead = 2;      // readers use the rounded value (IntValue)
    static constexpr uint8_t sfWhole = 4;        // only whole numbers
    static constexpr uint8_t sfAlwaysNotify = 8; // a write from code raises the change handlers every time
};

// The panels that own settings. The system settings dialog's rows lie right after the settings
// window's (they were the window's once, and TSettingsCtl still names them).
enum class TSettingOwner : uint8_t {
    soSettings,
    soPaperMat,
    soSFX,
    soLayers,
    soColors,
    soBrush,
    soPaperOp,
    soSystemSettings,
    soOilPaint
};
constexpr int SettingOwnerCount = 9;

// One row of a table.
struct TSettingDef {
    const char* Group;
    const char* Name;
    TSettingKind Kind;
    double Min;
    double Default;
    double Max;
    TSettingStore Store;
    uint8_t Flags;
    const char* Caption;
    const char* Items; // choice captions separated by '\n'
    const char* Key;   // stored value name; empty: "Name.Property"
    TSettingOwner Owner;

    bool Has(uint8_t flag) const { return (Flags & flag) != 0; }
};

// One enum per owner, one value per row, in table order.
#define LW_SETTING(group, name, ...) name,
// The settings window's rows, then the system settings dialog's: code that reads a dialog row
// through TSettingsCtl keeps working, and TSystemSettingsCtl names the same rows.
enum class TSettingsCtl : uint16_t {
#include "uSettingsWindowTable.inc"
#ifndef Q_MOC_RUN
#include "uSystemSettingsTable.inc"
#endif
    Count_
};
// moc cannot read two tables in one enum or one table twice: what it does not need is left to the
// compiler.
namespace settings_detail {
enum class TSettingsWindowRows : uint16_t {
#ifndef Q_MOC_RUN
#include "uSettingsWindowTable.inc"
#endif
    Count_
};
} // namespace settings_detail
enum class TSystemSettingsCtl : uint16_t {
#ifndef Q_MOC_RUN
#include "uSystemSettingsTable.inc"
#endif
    Count_
};
enum class TPaperMatCtl : uint16_t {
#include "uPaperMatTable.inc"
    Count_
};
enum class TSFXCtl : uint16_t {
#include "uSFXTable.inc"
    Count_
};
enum class TLayersCtl : uint16_t {
#include "uLayersTable.inc"
    Count_
};
enum class TColorsCtl : uint16_t {
#include "uColorsTable.inc"
    Count_
};
enum class TBrushCtl : uint16_t {
#include "uBrushTable.inc"
    Count_
};
enum class TPaperOpCtl : uint16_t {
#include "uPaperOpTable.inc"
    Count_
};
enum class TOilPaintCtl : uint16_t {
#include "uOilPaintTable.inc"
    Count_
};
#undef LW_SETTING

namespace settings_detail {
constexpr uint16_t CountOf(TSettingsCtl) {
    return static_cast<uint16_t>(TSettingsCtl::Count_);
}
constexpr uint16_t CountOf(TPaperMatCtl) {
    return static_cast<uint16_t>(TPaperMatCtl::Count_);
}
constexpr uint16_t CountOf(TSFXCtl) {
    return static_cast<uint16_t>(TSFXCtl::Count_);
}
constexpr uint16_t CountOf(TLayersCtl) {
    return static_cast<uint16_t>(TLayersCtl::Count_);
}
constexpr uint16_t CountOf(TColorsCtl) {
    return static_cast<uint16_t>(TColorsCtl::Count_);
}
constexpr uint16_t CountOf(TBrushCtl) {
    return static_cast<uint16_t>(TBrushCtl::Count_);
}
constexpr uint16_t CountOf(TPaperOpCtl) {
    return static_cast<uint16_t>(TPaperOpCtl::Count_);
}
constexpr uint16_t CountOf(TOilPaintCtl) {
    return static_cast<uint16_t>(TOilPaintCtl::Count_);
}
constexpr uint16_t CountOf(TSystemSettingsCtl) {
    return static_cast<uint16_t>(TSystemSettingsCtl::Count_);
}
// First global index of each owner's rows.
constexpr uint16_t BaseSettings = 0;
constexpr uint16_t BaseSystemSettings = BaseSettings + static_cast<uint16_t>(TSettingsWindowRows::Count_);
constexpr uint16_t BasePaperMat = BaseSettings + CountOf(TSettingsCtl{});
static_assert(BasePaperMat == BaseSystemSettings + CountOf(TSystemSettingsCtl{}));
constexpr uint16_t BaseSFX = BasePaperMat + CountOf(TPaperMatCtl{});
constexpr uint16_t BaseLayers = BaseSFX + CountOf(TSFXCtl{});
constexpr uint16_t BaseColors = BaseLayers + CountOf(TLayersCtl{});
constexpr uint16_t BaseBrush = BaseColors + CountOf(TColorsCtl{});
constexpr uint16_t BasePaperOp = BaseBrush + CountOf(TBrushCtl{});
constexpr uint16_t BaseOilPaint = BasePaperOp + CountOf(TPaperOpCtl{});
constexpr uint16_t Total = BaseOilPaint + CountOf(TOilPaintCtl{});
} // namespace settings_detail

// A setting by its global index; made from any owner's enum value without a lookup.
struct TSettingId {
    uint16_t Index = 0;
    constexpr TSettingId() = default;
    constexpr explicit TSettingId(uint16_t index) : Index(index) {}
    constexpr TSettingId(TSettingsCtl c) : Index(settings_detail::BaseSettings + static_cast<uint16_t>(c)) {}
    constexpr TSettingId(TPaperMatCtl c) : Index(settings_detail::BasePaperMat + static_cast<uint16_t>(c)) {}
    constexpr TSettingId(TSFXCtl c) : Index(settings_detail::BaseSFX + static_cast<uint16_t>(c)) {}
    constexpr TSettingId(TLayersCtl c) : Index(settings_detail::BaseLayers + static_cast<uint16_t>(c)) {}
    constexpr TSettingId(TColorsCtl c) : Index(settings_detail::BaseColors + static_cast<uint16_t>(c)) {}
    constexpr TSettingId(TBrushCtl c) : Index(settings_detail::BaseBrush + static_cast<uint16_t>(c)) {}
    constexpr TSettingId(TPaperOpCtl c) : Index(settings_detail::BasePaperOp + static_cast<uint16_t>(c)) {}
    constexpr TSettingId(TOilPaintCtl c) : Index(settings_detail::BaseOilPaint + static_cast<uint16_t>(c)) {}
    constexpr TSettingId(TSystemSettingsCtl c)
        : Index(settings_detail::BaseSystemSettings + static_cast<uint16_t>(c)) {}
    friend constexpr bool operator==(TSettingId, TSettingId) = default;
};

constexpr int SettingCount = settings_detail::Total;

// All rows of all owners, indexed by TSettingId::Index.
std::span<const TSettingDef> AllSettingDefs();
// The rows of one owner, in table order.
std::span<const TSettingDef> SettingDefsOf(TSettingOwner owner);
const TSettingDef& SettingDef(TSettingId id);

// The owner's name as its panel is named ("FormSettings", "FrPaperMat", "FrSFX", "FrLayers", "FrColors",
// "FrBrush", "FrPaperOp", "DialogSystemSettings", "FrOilPaint").
std::string_view SettingOwnerName(TSettingOwner owner);
// The property a stored value stands for: "Checked", "State", "Down", "Value", "ItemIndex", "Text", "Color".
std::string_view SettingPropertyName(const TSettingDef& def);
// The key a storage writes the value under: the row's key, else "Name.Property".
std::string SettingStoredKey(const TSettingDef& def);
// The choice captions of a row.
int SettingItemCount(const TSettingDef& def);
std::string_view SettingItem(const TSettingDef& def, int index);

// Problems of a table: a default outside its range, a minimum above the maximum, a repeated name,
// items that do not match a choice's range, a storage kind a row may not have. Empty when sound.
std::vector<std::string> CheckSettingTable(std::span<const TSettingDef> rows);

} // namespace lw
