// Painting records (.qpt): a zip of a stroke file and the settings folder, unpacked and read.
#include "FuzzEntry.h"
#include "uIniFile.h"
#include "uPaintingRecord.h"
#include "uStrokeFrame.h"

LW_FUZZ_TARGET(painting_record) {
    using namespace lw;
    const auto file = fuzz::WriteInput("in.qpt", data, size);
    TQPTLoadHooks hooks;
    // The frames die with the local list; only the read's result goes back to the loader.
    hooks.LoadStrokeFile = [](const std::filesystem::path& qst) {
        TStrokeFrameList list;
        return list.LoadFromFile(qst, false);
    };
    hooks.BackupProfileSets = [] { return fuzz::WorkFolder() / "backup"; };
    hooks.LoadProfileSets = [](const std::filesystem::path& folder) {
        // The values are read and dropped, and the hook reports success whatever the three files
        // held.
        for (const char* n : {"Colors.cfg", "Brush.cfg", "Paper.cfg"}) {
            TIniFile ini(folder / n);
            for (const std::string& s : ini.ReadSections())
                (void)ini.ReadSectionValues(s);
        }
        return true;
    };
    hooks.Batch = true;
    hooks.OnMessage = [](const std::string&, bool) {};
    // No result is checked afterwards, and an exception from the load is not caught here.
    LoadRecordingFromQPTFile(file, hooks);
    return 0;
}
