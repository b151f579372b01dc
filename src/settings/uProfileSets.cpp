#include "uProfileSets.h"

#include "uConsole.h"
#include "uSettingsModel.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uUtilsText.h"

#include <ctime>

namespace lw {

namespace fs = std::filesystem;

TProfileSets* ProfileSets = nullptr;

namespace {

using enum TSettingOwner;

// clang-format off
// The type names are the stored keys and, translated, the preset frames' captions.
constexpr TPresetKindInfo kKinds[] = {
    // type          owner       data folder    apply  last   thumbs rows whole  ask   scramble autosave
    {N_("Colors"),     soColors,   "",            true,  true,  true,  8,   false, true, 0, true},
    {N_("Brush"),      soBrush,    "Data/Brush",  true,  true,  true,  3,   false, true, 0x5A31, true},
    {N_("Paper"),      soPaperMat, "Data/Paper",  true,  true,  true,  6,   true,  true, 0x6B42, true},
    {N_("PaperUsage"), soPaperOp,  "",            true,  true,  true,  0,   false, true, 0x7C53, true},
    {N_("SFX"),        soSFX,      "",            false, true,  false, 0,   false, true, 0, true},
    {N_("ColorSpace"), soSettings, "",            false, true,  false, 0,   false, false, 0, true},
    // The settings window binds its own storage and restores the last used one when switched on.
    {N_("GlobalPreset"), soSettings, "",          false, false, false, 0,   false, false, 0, false},
    {N_("OilPaint"),   soOilPaint, "Data/OilPaint", true, true, false, 0,  false, false, 0, true},
    // The marbling palettes: each preset's gradient is read as the list is built (its thumbnail);
    // an empty set is filled by the editor's first press, not by a question.
    {N_("Palette"),    soSFX,      "",            true,  true,  true,  0,   false, false, 0x3C5E, true, true},
    // The settings window's pen profiles (one per pen identity, made as each new pen comes into
    // use; none is selected at start) and the brush-pen sensor's profiles (the last used one comes
    // back at start). Their storages are the window's own rows (uRowProfileStorage.h).
    {N_("PenID"),      soSettings, "",            false, false, false, 0,   false, false, 0, true, true},
    {N_("BrushPenSensor"), soSettings, "",        false, true,  false, 0,   false, false, 0, true, true},
};
// clang-format on

} // namespace

std::span<const TPresetKindInfo> BoundPresetKinds() {
    return kKinds;
}

const TPresetKindInfo* FindPresetKind(const std::string& profileType) {
    for (const auto& k : kKinds)
        if (profileType == k.ProfileType) return &k;
    return nullptr;
}

TBoundProfileManager MakeBoundProfileManager(TSettingsModel& model, const TPresetKindInfo& kind) {
    TBoundProfileManager b;
    b.Kind = &kind;
    b.Storage = std::make_unique<TModelProfileStorage>(model, kind.Owner);
    b.Manager =
        std::make_unique<TProfileManager>(kind.PanelRestores ? std::string(kind.ProfileType) + "ProfileManager"
                                                             : std::string(SettingOwnerName(kind.Owner)) + ".ProfileManager");
    b.Manager->CopyWholeDefautFolder = kind.CopyWholeDefautFolder;
    b.Manager->AskForDefaultOnLoadingEmptySet = kind.AskForDefaultOnLoadingEmptySet;
    b.Manager->AutoSaveProfile = kind.AutoSaveProfile;
    if (kind.ScrambleKey != 0) {
        const uint16_t key = kind.ScrambleKey;
        b.Manager->OnTranslatePropertyName = [key](const std::string& name) {
            return ScrambleText(name, key);
        };
    }
    return b;
}

TProfileSets::TProfileSets(TSettingsModel& model) {
    for (const auto& k : kKinds)
        FManagers.push_back(MakeBoundProfileManager(model, k));
}

void TProfileSets::Init(const fs::path& configFolder, const fs::path& defaultFolder) {
    for (auto& b : FManagers) {
        b.Manager->Init(b.Kind->ProfileType, configFolder, defaultFolder, b.Kind->DataSubPath,
                        b.Kind->Thumbnails);
        if (b.Kind->PanelRestores) continue;
        b.Manager->InitialRestoreProfiles(b.StorageOverride ? b.StorageOverride : b.Storage.get(), b.OnRestoreItem,
                                          b.Kind->ApplyOnRestore, b.Kind->RestoreLastUsed);
    }
}

void TProfileSets::FlushAll() {
    // A kind saved only through its Save button keeps what the user saved.
    for (auto& b : FManagers)
        if (!b.Manager->PauseFlush() && b.Manager->AutoSaveProfile) b.Manager->Flush();
}

TBoundProfileManager* TProfileSets::Bound(const std::string& profileType) {
    for (auto& b : FManagers)
        if (profileType == b.Kind->ProfileType) return &b;
    return nullptr;
}

TProfileManager& TProfileSets::Manager(const std::string& profileType) {
    for (auto& b : FManagers)
        if (profileType == b.Kind->ProfileType) return *b.Manager;
    throw EProfileAssertion("No preset kind " + profileType);
}

bool LoadProfileSetsFromFolder(TProfileSets& sets, const fs::path& folder) {
    struct TStep {
        const char* Detail;
        const char* Type;
    };
    static constexpr TStep steps[] = {
        {N_("loading colors"), "Colors"}, {N_("loading brushes"), "Brush"}, {N_("loading papers"), "Paper"}};
    // The progress box goes at the end, whatever happened.
    struct TEnd {
        TProfileSets& Sets;
        ~TEnd() {
            if (Sets.OnProgress) Sets.OnProgress({}, -1, 3);
        }
    } end{sets};
    try {
        if (sets.OnProgress) sets.OnProgress(N_("config"), 0, 3);
        int done = 0;
        for (const TStep& s : steps) {
            if (sets.OnProgress) sets.OnProgress(s.Detail, done, 3);
            const fs::path file = folder / (std::string(s.Type) + ".cfg");
            std::error_code ec;
            if (!fs::is_regular_file(file, ec)) throw EFileError("Missing " + file.string());
            if (!sets.Manager(s.Type).LoadWholeSetFromFile(file))
                throw EFileError("Cannot load " + file.string());
            ++done;
            if (sets.OnProgress) sets.OnProgress(s.Detail, done, 3);
        }
        return true;
    } catch (const std::exception& e) {
        if (Console) Console->Display(std::string("LoadProfileSetsFromFolder: ") + e.what(), 1);
        return false;
    } catch (...) {
        return false;
    }
}

bool LoadProfileSetsFromFolder(const fs::path& folder) {
    if (!ProfileSets) {
        if (Console) Console->Display("LoadProfileSetsFromFolder: no preset managers", 1);
        return false;
    }
    return LoadProfileSetsFromFolder(*ProfileSets, folder);
}

fs::path BackupProfileSetFiles(const fs::path& configFolder, const fs::path& userDataFolder) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &tm);
    fs::path target = userDataFolder / "PresetBackup" / stamp;
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec); ++n)
        target = userDataFolder / "PresetBackup" / (std::string(stamp) + "_" + std::to_string(n));
    fs::create_directories(target, ec);
    if (ec) throw EFileError("Cannot create " + target.string() + ": " + ec.message());
    for (const char* name : {"Colors.cfg", "Brush.cfg", "Paper.cfg"}) {
        const fs::path src = configFolder / name;
        if (fs::is_regular_file(src, ec)) CopyFileByStream(src, target / name);
    }
    return target;
}

} // namespace lw
