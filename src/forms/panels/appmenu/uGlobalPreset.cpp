/*
 * Keeps the names of five part presets in one record, selects those presets again on restore and
 * words a warning for the ones that are gone. RecordCurrentNames must run before SaveValues, which
 * writes out whatever the record holds. RestoreValues refills the record and, with the switch on,
 * marks missing names and raises WarningPending; ShowWarningIfNeeded later lowers that flag and
 * turns the marks into text.
 */
#include "uGlobalPreset.h"

#include "uFactoryNames.h"
#include "uTranslate.h"

namespace lw {

TGlobalPreset GlobalPreset;

namespace {

struct TPartText {
    const char* Value;   // the stored value's name
    const char* Caption; // in the missing list
    bool Quoted;         // the name in single quotes
};
// By TGlobalPresetPart.
const TPartText PartTexts[GlobalPresetPartCount] = {
    {"ColorPreset", N_("Loading"), true},
    {"BrushPreset", N_("Brush"), true},
    {"PaperMatPreset", N_("Paper Material"), false},
    {"SFXPreset", N_("SFX"), false},
    {"ColorPansPreset", N_("Pans"), false},
};

// The order of the missing list.
constexpr TGlobalPresetPart ListOrder[] = {gpColorLoading, gpBrush, gpPaperMat, gpColorPans, gpSFX};

} // namespace

const char* GlobalPresetValueName(TGlobalPresetPart P) {
    return PartTexts[P].Value;
}

TNameStatus& TGlobalPreset::Part(TGlobalPresetPart P) {
    // Goes through the const overload so the part-to-member mapping is written once; dropping
    // const again is allowed because this object is not const here.
    return const_cast<TNameStatus&>(static_cast<const TGlobalPreset*>(this)->Part(P));
}

// The count value is no part; it falls through to ColorPans so that a reference can be returned
// for it too.
const TNameStatus& TGlobalPreset::Part(TGlobalPresetPart P) const {
    switch (P) {
    case gpColorLoading: return ColorLoading;
    case gpBrush: return Brush;
    case gpPaperMat: return PaperMat;
    case gpSFX: return SFX;
    case gpColorPans: break;
    case GlobalPresetPartCount: break;
    }
    return ColorPans;
}

std::string TGlobalPreset::MissingList() const {
    std::string list;
    for (TGlobalPresetPart p : ListOrder) {
        const TNameStatus& s = Part(p);
        if (!s.NotFound) continue;
        // Every entry but the colour-loading one starts on a line of its own.
        if (p != gpColorLoading) list += "\r";
        const TPartText& t = PartTexts[p];
        list += std::string(_(t.Caption)) + ": " + (t.Quoted ? "'" + s.Name + "'" : s.Name);
    }
    return list;
}

void TGlobalPreset::ShowWarningIfNeeded(
    const std::string& PresetName,
    const std::function<void(const std::string& Title, const std::string& Text)>& Notify) {
    // Lowered before the early returns and before Notify runs, so the same restore cannot warn
    // twice.
    WarningPending = false;
    const std::string list = MissingList();
    if (list.empty() || !Notify) return;
    std::string text = _("When applying Global Preset '%s', the following preset(s) not found:");
    // The name is put in by replacement, not by printf formatting, so a percent sign in it does no
    // harm. A translation without "%s" is shown as it stands.
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, ShownName(PresetName));
    Notify(std::string("Lumiwash: ") + _("Global Preset"), text + "\r" + list);
}

void TGlobalPresetStorage::RecordCurrentNames(const std::string& GlobalPresetName) {
    FRecord.Name = GlobalPresetName;
    for (int i = 0; i < GlobalPresetPartCount; ++i) {
        const TGlobalPresetPartHost& h = Parts[i];
        FRecord.Part(TGlobalPresetPart(i)).Name = h.CurrentName ? h.CurrentName() : std::string();
    }
}

std::vector<std::pair<std::string, std::string>> TGlobalPresetStorage::SaveValues() const {
    std::vector<std::pair<std::string, std::string>> v;
    for (int i = 0; i < GlobalPresetPartCount; ++i)
        v.emplace_back(PartTexts[i].Value, FRecord.Part(TGlobalPresetPart(i)).Name);
    return v;
}

void TGlobalPresetStorage::RestoreValues(
    const std::function<std::optional<std::string>(const std::string&)>& Read) {
    for (int i = 0; i < GlobalPresetPartCount; ++i) {
        TNameStatus& s = FRecord.Part(TGlobalPresetPart(i));
        s.Name = Read(PartTexts[i].Value).value_or(std::string());
        // Reset before the checks below, or a mark from an earlier restore would survive for an
        // empty name or with the switch off.
        s.NotFound = false;
        if (!FRecord.Enabled || s.Name.empty()) continue;
        const TGlobalPresetPartHost& h = Parts[i];
        // A part without an Exists entry counts as not found, so a stored name for it ends up in
        // the warning.
        const bool found = h.Exists && h.Exists(s.Name);
        s.NotFound = !found;
        if (found && h.Select) h.Select(s.Name);
    }
    // Raised even when nothing is missing; the empty list then keeps ShowWarningIfNeeded silent.
    FRecord.WarningPending = FRecord.Enabled;
}

} // namespace lw
