/*
 * Packs a stroke file and the user's preset files into one zip archive, and unpacks such an
 * archive back into a recorder and the preset sets. Saving builds the archive under a temporary
 * name and renames it into place. Loading has a fixed order: check the names, unpack, load the
 * stroke file, back up the user's presets, load the record's presets; a failure stops it there,
 * and strokes already loaded are not rolled back. Both directions build the entry names by the
 * same rule, and the binding at the end hooks them into a recorder's host callbacks.
 */
#include "uPaintingRecord.h"

#include "uCommon.h"
#include "uConsole.h"
#include "uProfileSets.h"
#include "uStrokeRecorder.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uAtomicFile.h"
#include "uUtilsFiles.h"
#include "uUtilsText.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

namespace lw {

namespace fs = std::filesystem;

namespace {

// The loader spells this folder out again when it builds the settings path, so the two must change
// together.
constexpr const char* kSettingsRoot = "Settings/";

std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // Copied into a string because the text belongs to e and goes with zip_error_fini.
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// A folder made by mkdtemp under the program's temporary folder, removed with its contents at the end.
class TTempFolder {
public:
    TTempFolder() {
        // The name is appended without a separator, so GetTempFolder must end in one. mkdtemp
        // overwrites the six X in place, which is why it gets the string's own buffer.
        std::string tmpl = GetTempFolder() + "QPT_XXXXXX";
        if (!mkdtemp(tmpl.data())) throw EFileError("Cannot create a temporary folder in " + GetTempFolder());
        FPath = tmpl;
    }
    ~TTempFolder() {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of a destructor, which may
        // run while another exception is unwinding.
        fs::remove_all(FPath, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

// Owns a read-only archive handle. A failed open does not throw: Get() is then null and Error()
// holds the reason.
class TZipReader {
public:
    explicit TZipReader(const fs::path& file) {
        int err = 0;
        FZip = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!FZip) FError = ZipErrorText(err);
    }
    ~TZipReader() {
        // Nothing was changed, so the handle is discarded rather than closed with zip_close, which
        // is the call that writes.
        if (FZip) zip_discard(FZip);
    }
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;
    zip_t* Get() const { return FZip; }
    const std::string& Error() const { return FError; }

private:
    zip_t* FZip = nullptr;
    std::string FError;
};

// A batch message goes to the console alone, an interactive error to a box alone, and interactive
// information to both. In a batch run without a console the text is dropped.
void DefaultMessage(const std::string& text, bool isError, bool batch) {
    if (batch || !isError) {
        if (Console) Console->Display(text, isError ? 1 : 0);
        if (batch) return;
    }
    ShowMessageBox(isError ? TMsgKind::mkError : TMsgKind::mkInformation, "Lumiwash", text);
}

// A settings file of a record (presets, a few kilobytes) is refused beyond this; the stroke file
// beyond kMaxStrokeEntryBytes.
constexpr zip_uint64_t kMaxSettingsEntryBytes = zip_uint64_t(4) << 20;
// 512 << 20 is 536,870,912 bytes; the settings limit above is 4,194,304. Both checks in
// ExtractEntry use >, so an entry of exactly the limit still passes.
constexpr zip_uint64_t kMaxStrokeEntryBytes = zip_uint64_t(512) << 20;

// Writes one entry's bytes to a new file; an entry larger than maxBytes is refused (checked by its
// stated size first, and again while it inflates).
void ExtractEntry(zip_t* za, zip_uint64_t index, const fs::path& target, zip_uint64_t maxBytes) {
    auto tooLarge = [&] {
        return EFileError(target.filename().string() + " " + _("is larger than a painting record may hold"));
    };
    zip_stat_t st;
    zip_stat_init(&st);
    // The stated size is optional in zip_stat_t, hence the test of its valid bit; without it only
    // the running total below decides.
    if (zip_stat_index(za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > maxBytes)
        throw tooLarge();
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) throw EFileError(zip_strerror(za));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    char buf[65536];
    zip_int64_t n = 0;
    zip_uint64_t total = 0;
    while ((n = zip_fread(zf, buf, sizeof buf)) > 0) {
        total += static_cast<zip_uint64_t>(n);
        // Tested before the write, so the file on disk does not grow past maxBytes even when the
        // stated size was too small.
        if (total > maxBytes) {
            zip_fclose(zf);
            throw tooLarge();
        }
        out.write(buf, static_cast<std::streamsize>(n));
    }
    const bool readFailed = n < 0;
    // The error text belongs to zf, so it is copied before zip_fclose frees it.
    const std::string why = readFailed ? zip_file_strerror(zf) : std::string();
    zip_fclose(zf);
    if (readFailed) throw EFileError("Cannot unpack " + target.filename().string() + ": " + why);
    if (!out) throw EFileError("Cannot write " + target.string());
}

// The archive's own stroke file: its base name exactly, the extension in any case.
bool IsStrokeEntry(const std::string& name, const std::string& strokeName) {
    if (name.size() != strokeName.size()) return false;
    // strokeName ends in ".QST", so with equal lengths this cannot go below zero. For "a.qst"
    // against "a.QST" base is 1: "a" must match exactly, then ".qst" is raised to upper case and
    // compared.
    const std::size_t base = name.size() - 4;
    if (name.compare(0, base, strokeName, 0, base) != 0) return false;
    for (std::size_t i = base; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != strokeName[i]) return false;
    return true;
}

} // namespace

// While za is open, errors leave through fail(), which drops the archive and the temporary file
// before throwing.
void SaveToQPTFile(const fs::path& target, const fs::path& stagedQST, const fs::path& configFolder,
                   bool deleteStagedFile) {
    std::error_code ec;
    if (!fs::is_regular_file(stagedQST, ec)) throw EFileError("Stroke file not found: " + stagedQST.string());
    std::vector<fs::path> settings;
    // A missing configuration folder is no error: the record then holds the stroke file alone.
    // Links are tested separately because is_regular_file follows them.
    if (fs::is_directory(configFolder, ec))
        for (const auto& e : fs::directory_iterator(configFolder, ec))
            if (e.is_regular_file(ec) && !e.is_symlink(ec)) settings.push_back(e.path());
    // Directory order is unspecified; sorting gives the entries a stable order.
    std::sort(settings.begin(), settings.end());

    // A linked record stays a link: the file it leads to is replaced.
    const fs::path final = ResolveLinkTarget(target);
    const fs::path folder = final.has_parent_path() ? final.parent_path() : fs::path(".");
    // Kept in the target's own folder so that the rename below stays within one file system.
    const fs::path tmp = folder / ("." + final.filename().string() + "." + RandomLetters(6) + ".part");
    int err = 0;
    // ZIP_EXCL refuses a name that already exists, so another file is not overwritten if the
    // random letters collide.
    zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
    if (!za) throw EFileError("Cannot create " + tmp.string() + ": " + ZipErrorText(err));
    // Always throws, so callers need no return after it. why is already a string of its own, which
    // matters because zip_strerror's text goes with za.
    auto fail = [&](const std::string& why) {
        zip_discard(za);
        std::error_code rc;
        fs::remove(tmp, rc);
        throw EFileError("Error saving " + target.string() + ": " + why);
    };
    auto add = [&](const fs::path& file, const std::string& entry) {
        // Only registers the file: libzip reads its contents in zip_close, so each source must
        // stay in place until then.
        zip_source_t* src = zip_source_file(za, file.c_str(), 0, -1);
        if (!src) fail(zip_strerror(za));
        const zip_int64_t idx = zip_file_add(za, entry.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            // zip_file_add takes over the source only on success; after a failure it is still ours
            // to free.
            zip_source_free(src);
            fail(zip_strerror(za));
        }
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0) != 0)
            fail(zip_strerror(za));
    };
    for (const fs::path& f : settings)
        add(f, kSettingsRoot + f.filename().string());
    // Named after the path the caller gave, not the file a link leads to, because the loader
    // derives the name from the path it is given. "a/b.qpt" gets "b.QST".
    add(stagedQST, target.stem().string() + ".QST");
    if (zip_close(za) != 0) fail(zip_strerror(za));
    fs::rename(tmp, final, ec);
    // zip_close has already freed za, so fail() cannot be used here.
    if (ec) {
        std::error_code rc;
        fs::remove(tmp, rc);
        throw EFileError("Error saving " + target.string() + ": " + ec.message());
    }
    if (deleteStagedFile) fs::remove(stagedQST, ec);
}

// Errors raised inside as std::exception end as one message and false.
bool LoadRecordingFromQPTFile(const fs::path& file, const TQPTLoadHooks& hooks) {
    auto message = [&](const std::string& text, bool isError) {
        if (hooks.OnMessage)
            hooks.OnMessage(text, isError);
        else
            DefaultMessage(text, isError, hooks.Batch);
    };
    fs::path unpacked; // the temporary folder, which no message names
    try {
        TZipReader zip(file);
        if (!zip.Get()) {
            message(file.string() + ": " + _("not a painting-record file") + " (" + zip.Error() + ")", true);
            return false;
        }
        const std::string strokeName = file.stem().string() + ".QST";
        const zip_int64_t count = zip_get_num_entries(zip.Get(), 0);
        // Every name is checked before anything is unpacked.
        std::optional<zip_uint64_t> strokeIndex;
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(zip.Get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
            if (!name || !IsSafeRelativePath(name)) {
                message(file.string() + ": " + _("the archive holds an entry outside its folder") + " (" +
                            (name ? name : "?") + ")",
                        true);
                return false;
            }
            const std::string n = name;
            // If several entries match, for instance "a.qst" and "a.QST", the last one is taken.
            if (IsStrokeEntry(n, strokeName)) strokeIndex = static_cast<zip_uint64_t>(i);
        }
        if (!strokeIndex) {
            message(file.string() + ": " + _("no stroke file named") + " " + strokeName, true);
            return false;
        }

        // Removed on every way out of the try block, so everything that reads the unpacked files
        // must finish inside it.
        TTempFolder temp;
        // Kept outside the try block because temp is already destroyed when the handler below
        // runs.
        unpacked = temp.Path();
        for (zip_int64_t i = 0; i < count; ++i) {
            const std::string name = zip_get_name(zip.Get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
            const auto target = ResolveInside(temp.Path(), name);
            if (!target) return false;
            if (name.back() == '/' || name.back() == '\\') {
                fs::create_directories(*target);
                continue;
            }
            // An archive need not have entries for its folders, so a file's parent is made here.
            fs::create_directories(target->parent_path());
            ExtractEntry(zip.Get(), static_cast<zip_uint64_t>(i), *target,
                         static_cast<zip_uint64_t>(i) == *strokeIndex ? kMaxStrokeEntryBytes
                                                                      : kMaxSettingsEntryBytes);
        }
        // Dereferenced without a test because the loop above resolved this same name.
        const fs::path stroke =
            *ResolveInside(temp.Path(), zip_get_name(zip.Get(), *strokeIndex, ZIP_FL_ENC_GUESS));
        // A missing hook counts as an unreadable stroke file. A hook that throws skips this
        // message and reaches the outer handler with its own reason.
        if (!hooks.LoadStrokeFile || !hooks.LoadStrokeFile(stroke)) {
            // A damaged stroke file inside is refused with the archive's name, never silently.
            message(file.string() + ": " + _("its stroke file cannot be read") + " (" + strokeName + ")",
                    true);
            return false;
        }

        // The user's own sets are kept before the record's replace them.
        fs::path backup;
        // The strokes are already in the recorder here, so false from this point means only that
        // the presets were not loaded.
        try {
            backup = hooks.BackupProfileSets
                         ? hooks.BackupProfileSets()
                         : BackupProfileSetFiles(GlobalPaths.INIFileCustomPath, GetUserDataFolderPath());
        } catch (const std::exception& e) {
            message(std::string(
                        _("Your presets could not be backed up; the recording's presets were not loaded.")) +
                        "\n" + e.what(),
                    true);
            return false;
        }
        message(std::string(_("Your colour, brush and paper presets were saved to")) + " " + backup.string(),
                false);
        // The empty last part makes the path end in a slash.
        const fs::path settings = temp.Path() / "Settings" / "";
        return hooks.LoadProfileSets ? hooks.LoadProfileSets(settings) : LoadProfileSetsFromFolder(settings);
    } catch (const std::exception& e) {
        // A path inside the unpacked record keeps only its part below it ("Settings/Colors.cfg").
        std::string why = e.what();
        // The form with the slash goes first; removing the bare folder first would leave
        // "/Settings/Colors.cfg".
        if (!unpacked.empty())
            for (const std::string& from : {unpacked.string() + "/", unpacked.string()})
                for (std::size_t at = why.find(from); at != std::string::npos; at = why.find(from, at))
                    why.erase(at, from.size());
        message(file.string() + ": " + why, true);
        return false;
    }
}

// The callbacks outlive this call, so batch is captured by value.
void BindPaintingRecordFiles(TStrokeRecorder& recorder, bool batch) {
    recorder.Host.SaveQPT = [](const std::filesystem::path& qst, const std::filesystem::path& qpt) {
        try {
            // false leaves the staged stroke file in place for the recorder.
            SaveToQPTFile(qpt, qst, GlobalPaths.INIFileCustomPath, false);
            return true;
        } catch (const std::exception& e) {
            if (Console) Console->Display(std::string("Cannot write ") + qpt.string() + ": " + e.what());
            return false;
        }
    };
    recorder.Host.LoadQPT = [batch](TStrokeRecorder& rec, const std::filesystem::path& qpt) {
        TQPTLoadHooks hooks;
        hooks.LoadStrokeFile = [&rec](const std::filesystem::path& qst) {
            // The archive stays the last-used file: the unpacked stroke file goes with its folder. Its
            // refusal names the unpacked file, which means nothing to the user: the archive's message
            // (below) says it instead.
            struct TKeep {
                TStrokeRecorder& R;
                std::function<void(const std::filesystem::path&)> Saved;
                bool Quiet;
                // Runs on return and on throw alike, so the recorder gets its callback and quiet
                // setting back either way.
                ~TKeep() {
                    R.Host.SetLastUsedStrokeFile = std::move(Saved);
                    R.QuietLoadErrors = Quiet;
                }
            } keep{rec, std::move(rec.Host.SetLastUsedStrokeFile), rec.QuietLoadErrors};
            // A moved-from std::function has an unspecified state, so it is emptied explicitly.
            rec.Host.SetLastUsedStrokeFile = nullptr;
            rec.QuietLoadErrors = true;
            if (rec.LoadRecordingFromFile(qst)) return true;
            // The reason goes into the archive's message (the unpacked folder cut from it).
            throw EFileError(rec.LastLoadError.empty() ? std::string(_("its stroke file cannot be read"))
                                                       : rec.LastLoadError);
        };
        // A batch run (or a recorder told to keep quiet) collects the reason instead of a box.
        const bool quiet = batch || rec.QuietLoadErrors;
        hooks.Batch = quiet;
        hooks.OnMessage = [&rec, quiet](const std::string& text, bool isError) {
            // Replaces the loader's bare reason with the full text that names the archive.
            if (isError) rec.LastLoadError = text;
            DefaultMessage(text, isError, quiet);
        };
        // Cleared first so a reason left by an earlier load is not taken for this one's.
        rec.LastLoadError.clear();
        return LoadRecordingFromQPTFile(qpt, hooks);
    };
}

} // namespace lw
