#pragma once
// Where the batch window meets the program: the export dialog's "Batch Process..." shows it (its
// values kept in the main settings file under "FormBatchProcess"), and its inputs load through the
// artwork loader, the dry-stroke map loader and the stroke recorder window, with the paper dryer
// run out after a run. Part of the export dialog's binding at start-up.
namespace lw {

class TFormMain;
class TIniFile;

// Storage may be nullptr (nothing stored).
void BindBatchProcess(TFormMain& Main, TIniFile* Storage);

} // namespace lw
