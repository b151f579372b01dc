#pragma once
// The image export from the main window: File > Export opens the export dialog over the painting,
// and its choice is carried out by the artwork operations (a file through the save dialog, or the
// clipboard). Binds the snapshotter's clipboard to the system clipboard (a picture, and its PNG
// encoding when given) and the snapshot-ready box.
//
// Main thread only.
#include <functional>

namespace lw {

class TDialogSnapshot;
class TFormMain;
class TFormSettings;
class TIniFile;

// Binds the export entry (and enables it), the dialog's host, the clipboard and the ready box.
// Settings may be nullptr (beta features off, user level 0, nothing stored without Storage).
void BindSnapshotExport(TFormMain& Main, TFormSettings* Settings, TIniFile* Storage);
// The export itself: with ShowDialog the dialog is shown and its result carried out; without it the
// stored choices are copied to the clipboard. The dialog goes on every way out.
void ShowSnapshotExportDialog(TFormMain& Main, bool ShowDialog, bool BetaFeature);

} // namespace lw
