#pragma once
// The live store of every setting the panels show: one value per table row, typed accessors by
// compile-time id, lookup by name for code that only knows the control name, change handlers that
// run on writes and restores whether or not a widget exists, and the values a storage writes.
#include "uErrors.h"
#include "uSettingDefs.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

// A setting name that is not in any table.
class ESettingNotFound : public ELumiwash {
public:
    explicit ESettingNotFound(const std::string& name) : ELumiwash("Unknown setting: " + name) {}
};

// A value a setting cannot take (a choice index past its items, a number that is not a number,
// change handlers that keep setting each other).
class ESettingValue : public ELumiwash {
public:
    explicit ESettingValue(const std::string& msg) : ELumiwash(msg) {}
};

using TSettingChangeEvent = std::function<void(TSettingId)>;

// Read handles for hot paths: resolved once, each read is one load.
class TFloatRef {
public:
    explicit TFloatRef(const float* p) : FValue(p) {}
    float operator()() const { return *FValue; }

private:
    const float* FValue;
};
class TIntRef {
public:
    explicit TIntRef(const int32_t* p) : FValue(p) {}
    int32_t operator()() const { return *FValue; }

private:
    const int32_t* FValue;
};
class TBoolRef {
public:
    explicit TBoolRef(const bool* p) : FValue(p) {}
    bool operator()() const { return *FValue; }

private:
    const bool* FValue;
};

// Outcome of restoring one storage.
struct TRestoreReport {
    int Restored = 0;                // values read and written
    std::vector<std::string> Errors; // "key: reason" for values that were skipped
};

using TSettingValues = std::map<std::string, std::string>; // stored key -> text

class TSettingsModel {
public:
    TSettingsModel(); // every setting at its default
    TSettingsModel(const TSettingsModel&) = delete;
    TSettingsModel& operator=(const TSettingsModel&) = delete;

    // --- lookup (not for hot paths)
    // "FrPaperMat.Name" names a panel's control; a bare "Name" is the settings window's control,
    // or, when the window has none of that name, the first panel's (in owner order) that has one.
    std::optional<TSettingId> Find(std::string_view qualifiedName) const;
    std::optional<TSettingId> Find(TSettingOwner owner, std::string_view name) const;
    TSettingId Resolve(std::string_view qualifiedName) const; // throws ESettingNotFound
    static const TSettingDef& Def(TSettingId id) { return SettingDef(id); }

    // --- reads: every representation of a value is kept current on each write, so a float
    // setting's Int() is its rounded IntValue and a switch's Float() is 0 or 1.
    bool Bool(TSettingId id) const { return FSlots[id.Index].B; }
    int32_t Int(TSettingId id) const { return FSlots[id.Index].I; }
    float Float(TSettingId id) const { return FSlots[id.Index].F; }
    int32_t Index(TSettingId id) const { return FSlots[id.Index].I; }
    uint32_t Color(TSettingId id) const { return FSlots[id.Index].C; }
    const std::string& Text(TSettingId id) const { return FSlots[id.Index].S; }
    double Value(TSettingId id) const; // the value as a number (bool 0/1, colour as integer)

    TFloatRef FloatRef(TSettingId id) const { return TFloatRef(&FSlots[id.Index].F); }
    TIntRef IntRef(TSettingId id) const { return TIntRef(&FSlots[id.Index].I); }
    TBoolRef BoolRef(TSettingId id) const { return TBoolRef(&FSlots[id.Index].B); }

    // --- writes, as a control's property setter: numbers are clamped to the range (whole-number
    // settings rounded half to even), and the change handlers run when the value changed (every
    // time for sfAlwaysNotify). A choice index outside -1 .. items-1 or a NaN raises ESettingValue.
    void SetValue(TSettingId id, double v);
    void SetBool(TSettingId id, bool v) { SetValue(id, v ? 1.0 : 0.0); }
    void SetInt(TSettingId id, int32_t v) { SetValue(id, v); }
    void SetFloat(TSettingId id, float v) { SetValue(id, v); }
    void SetIndex(TSettingId id, int32_t v) { SetValue(id, v); }
    void SetColor(TSettingId id, uint32_t v) { SetValue(id, v); }
    void SetText(TSettingId id, const std::string& v);
    // The same without running any handler (a widget echoing the model, a handler-free reset).
    void SetValueSilently(TSettingId id, double v);

    // --- change handlers
    int OnChange(TSettingId id, TSettingChangeEvent handler); // returns a token for Unsubscribe
    void Unsubscribe(int token);
    void RunChangeHandlers(TSettingId id); // what a panel does when it re-applies a control
    // Runs before the outermost change handlers of a change (the shell makes the program's GL
    // context current there: a handler may reach the GPU after a widget's paint left its own current).
    std::function<void()> BeforeChangeHandlers;
    bool HasChangeHandlers(TSettingId id) const { return !FSlots[id.Index].Handlers.empty(); }
    // Views (the widgets bound to a setting) hear of every write, silent ones included, and of range
    // and enabled changes, before the change handlers run; they must not write the model back.
    int OnViewChange(TSettingId id, TSettingChangeEvent view); // token for Unsubscribe

    // --- state beside the value
    bool Enabled(TSettingId id) const { return FSlots[id.Index].Enabled; }
    void SetEnabled(TSettingId id, bool enabled);
    double Min(TSettingId id) const { return FSlots[id.Index].Min; }
    double Max(TSettingId id) const { return FSlots[id.Index].Max; }
    void SetRange(TSettingId id, double lo, double hi); // the current value is clamped into it

    // Every setting of an owner back to its default, running handlers where values change.
    void ResetToDefaults(TSettingOwner owner);

    // --- persistence
    std::string FormatValue(TSettingId id) const; // "." decimals; TRUE/FALSE; integers
    // Parses text the way FormatValue writes it ("," is accepted as the decimal separator).
    std::optional<double> ParseValue(TSettingId id, std::string_view text) const;
    // The stored values of one owner's storage, keyed by SettingStoredKey, in table order.
    std::vector<std::pair<std::string, std::string>> Save(TSettingOwner owner, TSettingStore store) const;
    // Writes every value of the storage found in `values` through SetValue, in table order (so
    // change handlers run as for a user's change), skipping and reporting values that do not
    // parse or fit; then runs the owner's after-restore handler for that storage.
    TRestoreReport Restore(TSettingOwner owner, TSettingStore store, const TSettingValues& values);
    void SetAfterRestore(TSettingOwner owner, TSettingStore store, std::function<void()> handler);
    // A stored number passes through this filter before it is written (e.g. a negative index
    // that restores as another).
    void SetRestoreFilter(TSettingId id, std::function<double(double)> filter);

private:
    struct TSlot {
        float F = 0;
        int32_t I = 0;
        bool B = false;
        uint32_t C = 0;
        std::string S;
        bool Enabled = true;
        double Min = 0;
        double Max = 0;
        std::vector<std::pair<int, TSettingChangeEvent>> Handlers;
        std::function<double(double)> RestoreFilter;
    };

    double Normalise(TSettingId id, double v) const;
    bool Store(TSettingId id, double v); // returns whether the value changed
    void Fire(TSettingId id);
    void TellViews(TSettingId id);

    std::vector<TSlot> FSlots; // sized once; handles point into it
    std::map<std::pair<int, int>, std::function<void()>> FAfterRestore;
    std::map<uint16_t, std::vector<std::pair<int, TSettingChangeEvent>>> FViews;
    int FNextToken = 1;
    int FFireDepth = 0;
};

} // namespace lw
