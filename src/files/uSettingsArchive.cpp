/*
 * Moves the user configuration folder out to a ZIP file and back in. An import runs in a fixed
 * order: the archive is screened for encrypted entries, unpacked into a fresh sibling folder,
 * topped up from the current configuration, and swapped in by renames. The current folder stays
 * untouched until the swap, and the staging folder is removed on the way out unless it has become
 * the configuration. Failures travel as EFileError.
 */
#include "uSettingsArchive.h"

#include <zip.h>

#include <memory>
#include <set>

#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uZipManager.h"

namespace lw {

namespace fs = std::filesystem;

std::string SettingsArchiveName(const std::tm& LocalTime) {
    char stamp[32];
    // The stamp is always 13 characters, such as 20240305_0907, so the buffer has ample room and
    // the names sort by time.
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M", &LocalTime);
    return std::string("LumiwashSettings_") + stamp + ".zip";
}

std::string SettingsArchiveName() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return SettingsArchiveName(tm);
}

void ExportSettingsArchive(const fs::path& Archive, const fs::path& ConfigFolder) {
    ZipDirectoryContents(Archive, ConfigFolder);
}

namespace {

// Entries the unpacking cannot judge by name and size alone: encrypted ones.
void RefuseEncrypted(const fs::path& Archive) {
    int zerr = 0;
    zip_t* za = zip_open(Archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!za) return; // the unpacking names the reason
    // zip_discard closes the archive without writing anything back, also when the throw below
    // leaves the loop.
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(za, [](zip_t* z) { zip_discard(z); });
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        // The method field means something only when its bit in st.valid is set, so the bit is
        // tested first.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw EFileError(std::string("Encrypted entry \"") + (st.name ? st.name : "") + "\" in " +
                             Archive.string());
    }
}

// A fresh folder beside the given one, named after it.
fs::path FreshSibling(const fs::path& Folder, const std::string& Tag) {
    const fs::path parent = Folder.parent_path();
    const std::string base = Folder.filename().string() + "." + Tag;
    std::error_code ec;
    for (int i = 0; i < 1000; ++i) {
        // For a folder "conf" and the tag "import" the names tried are conf.import, conf.import-1,
        // conf.import-2 and so on.
        fs::path p = parent / (base + (i ? "-" + std::to_string(i) : std::string()));
        // symlink_status does not follow links, so a dangling link counts as a taken name too.
        if (!fs::exists(fs::symlink_status(p, ec))) return p;
    }
    throw EFileError("Cannot find a free name beside " + Folder.string());
}

// Copies the files of From that To does not have (sub-folders merged), links left out.
void CopyMissing(const fs::path& From, const fs::path& To) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(From, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& e = *it;
        if (e.is_symlink(ec)) {
            if (e.is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        const fs::path rel = fs::relative(e.path(), From, ec);
        if (ec) throw EFileError("Cannot read " + e.path().string());
        const fs::path target = To / rel;
        if (e.is_directory(ec)) {
            if (!fs::is_directory(target)) {
                fs::create_directories(target, ec);
                if (ec) throw EFileError("Cannot create folder " + target.string() + ": " + ec.message());
            }
            continue;
        }
        if (fs::exists(fs::symlink_status(target, ec))) continue; // the archive's file wins
        fs::copy_file(e.path(), target, ec);
        if (ec) throw EFileError("Cannot copy " + e.path().string() + ": " + ec.message());
    }
    if (ec) throw EFileError("Cannot read " + From.string() + ": " + ec.message());
}

} // namespace

void ImportSettingsArchive(const fs::path& Archive, const fs::path& ConfigFolder) {
    std::error_code ec;
    if (!fs::is_regular_file(Archive, ec)) throw EFileError("File not found: " + Archive.string());
    // A trailing delimiter would make the folder's name empty.
    const fs::path config = ConfigFolder.has_filename() ? ConfigFolder : ConfigFolder.parent_path();
    RefuseEncrypted(Archive);
    const fs::path staging = FreshSibling(config, "import");
    // Deletes the staging folder on every exit, thrown or not, while Path is set. Clearing Path
    // hands the folder over.
    struct TRemove {
        fs::path Path;
        ~TRemove() {
            std::error_code e;
            if (!Path.empty()) fs::remove_all(Path, e);
        }
    } removeStaging{staging};
    std::set<std::string> names;
    TUnpackLimits limits;
    limits.Total = MaxSettingsArchiveBytes;
    limits.Filter = [&names, &Archive](const std::string& name) {
        // insert reports false for a name already seen. Throwing here ends the unpacking before a
        // second file can overwrite the first.
        if (!names.insert(name).second)
            throw EFileError(FormatTr(_("%s holds two files of the same name, so it was not unpacked."),
                                      {Archive.filename().string()}));
        return true;
    };
    try {
        ExtractZipFile(Archive, staging, limits);
    } catch (const EFileError& e) {
        // The limit is recognised by the wording of the unpacker's message, so changing that text
        // there means changing it here as well.
        const std::string what = e.what();
        // The unpacker speaks of artworks; here it is the settings' limit.
        if (what.find("more than the artwork allows") != std::string::npos)
            throw EFileError("The archive unpacks to more than 256 MB");
        throw;
    }
    // What the archive does not hold stays as it was.
    if (fs::is_directory(config, ec)) CopyMissing(config, staging);
    // The swap: the old folder aside, the staging folder in its place, the old folder gone.
    const bool hadConfig = fs::exists(fs::symlink_status(config, ec));
    fs::path old;
    if (hadConfig) {
        old = FreshSibling(config, "old");
        // Both folders share a parent, so each rename only changes a name and copies no data.
        fs::rename(config, old, ec);
        if (ec) throw EFileError("Cannot replace " + config.string() + ": " + ec.message());
    }
    fs::rename(staging, config, ec);
    if (ec) {
        // The reason is kept first because the rename that puts the old folder back reuses ec.
        const std::string why = ec.message();
        if (hadConfig) fs::rename(old, config, ec);
        throw EFileError("Cannot replace " + config.string() + ": " + why);
    }
    // The staging path no longer exists under that name; from here the guard has nothing to
    // delete.
    removeStaging.Path.clear();
    // The import has already taken effect, so an error in deleting the old folder is not raised.
    if (hadConfig) fs::remove_all(old, ec);
}

} // namespace lw
