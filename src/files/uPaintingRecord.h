#pragma once
// Painting-record files (".qpt"): a zip archive of a stroke file with the tool settings it was made
// with. Entries, deflated: "Settings/<name>" for every file directly in the user configuration folder,
// and the stroke file at the root under the archive's own base name with ".QST". Reading unpacks
// into a private temporary folder, loads the stroke file through the recorder's loader and then the
// colour, brush and paper preset sets, after a backup of the user's own sets.
//
// The stroke recorder calls these from its QPT branches:
//   save: it writes the stroke file to a staged path of its own, then calls
//         SaveToQPTFile(target, stagedQST, GlobalPaths.INIFileCustomPath, true);
//   load: LoadRecordingFromQPTFile(file, hooks) with hooks.LoadStrokeFile set to its stroke-file
//         loader; the result is the recorder's load result.
#include <filesystem>
#include <functional>
#include <string>

namespace lw {

class TStrokeRecorder;

// Packs the archive. The stroke file is read from stagedQST (any name) and stored as
// "<target's base name>.QST". The archive is written under a temporary name beside the target and
// replaces an old one only when complete. With deleteStagedFile the staged stroke file is removed
// after success. Raises EFileError (the target untouched) on failure.
void SaveToQPTFile(const std::filesystem::path& target, const std::filesystem::path& stagedQST,
                   const std::filesystem::path& configFolder, bool deleteStagedFile);

struct TQPTLoadHooks {
    // The recorder's stroke-file loader; true when the frames were loaded. Required.
    std::function<bool(const std::filesystem::path& qstFile)> LoadStrokeFile;
    // Loads the three sets from the unpacked "Settings/" folder. Default: LoadProfileSetsFromFolder.
    std::function<bool(const std::filesystem::path& settingsFolder)> LoadProfileSets;
    // Saves the user's sets before they are replaced and returns where. Default: BackupProfileSetFiles
    // of the user configuration folder into the per-user data folder.
    std::function<std::filesystem::path()> BackupProfileSets;
    // A batch run: messages become console lines instead of boxes.
    bool Batch = false;
    // Where messages go; default: an error or information box (console lines in batch runs).
    std::function<void(const std::string& text, bool isError)> OnMessage;
};

// True when the stroke file and the settings were both loaded. A file that is no zip archive, holds
// an entry that would leave the temporary folder, or has no stroke file of its base name gives a
// message and false with the user's presets untouched. The temporary folder is always removed.
bool LoadRecordingFromQPTFile(const std::filesystem::path& file, const TQPTLoadHooks& hooks);

// Sets the recorder's painting-record entries to the two above (the user configuration folder as
// the settings' source; messages as boxes, or console lines when batch).
void BindPaintingRecordFiles(TStrokeRecorder& recorder, bool batch = false);

} // namespace lw
