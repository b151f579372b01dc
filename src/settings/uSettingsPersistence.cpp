#include "uSettingsPersistence.h"

#include "uCommon.h"
#include "uUtilsText.h"

namespace lw {

namespace {
// The fixed key of the main configuration file's key names.
constexpr uint16_t PropertyNameKey = 0x5A17;
} // namespace

std::string ScramblePropertyName(const std::string& Name) {
    return ScrambleText(Name, PropertyNameKey);
}

std::string DecryptPropertyName(const std::string& Name) {
    try {
        return UnscrambleText(Name, PropertyNameKey);
    } catch (const std::exception&) {
        return Name;
    }
}

std::string_view SettingsStorageName(TSettingsStorage storage) {
    switch (storage) {
    case TSettingsStorage::ssPlacement:
        return "JvBaseStorage";
    case TSettingsStorage::ssMain:
        return "JvFormStorage";
    case TSettingsStorage::ssCasual:
        return "JvFormStorageCasual";
    }
    return "";
}

std::span<const TNamedValueDef> NamedValueDefs() {
    return {};
}

std::span<const TRestoreStep> RestoreSequence(TSettingsStorage, bool) {
    return {};
}

TSettingsPersistence::TSettingsPersistence(TSettingsModel& model, std::filesystem::path configFolder)
    : FModel(model), FMainFile(configFolder / GetConfigFileName()),
      FCasualFile(configFolder / (std::string(kConfigBaseName) + "_extra.cfg")), FMain(FMainFile),
      FCasual(FCasualFile) {}

void TSettingsPersistence::RegisterWindowHandler(const std::string& name, std::function<void()> handler) {
    FWindowHandlers[name] = std::move(handler);
}

void TSettingsPersistence::RegisterNamedValue(TSettingsStorage storage, const std::string& name,
                                              TNamedValueHandler handler) {
    FNamedHandlers[{static_cast<int>(storage), name}] = std::move(handler);
}

void TSettingsPersistence::RestoreAll(bool) {}
void TSettingsPersistence::RestoreMain(bool) {}
void TSettingsPersistence::RestoreCasual() {}
bool TSettingsPersistence::SaveAll() {
    return true;
}
std::vector<std::string> TSettingsPersistence::EmptyHandlers() const {
    return {};
}
void TSettingsPersistence::ReportEmptyHandlers() const {}
bool TSettingsPersistence::SaveLanguageToINIFile(const std::filesystem::path&, int, std::string*) {
    return true;
}
int TSettingsPersistence::LoadLanguageToINIFile(const std::filesystem::path&) {
    return -1;
}

} // namespace lw
