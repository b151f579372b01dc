#pragma once
// Where the stroke recorder window meets the rest of the program: the main window (its last-used
// stroke file, the loop's wake-up and single steps, the paper's clear, the record key, the File
// menu's "Stroke Recorder", files opened or dropped on it, the live brush pose in the caption, the
// tool-window toggler), the settings window's App Menu button and the main settings file, where the
// window keeps its placement and values under "FormRecorder". Part of the program's composition at
// start-up; the returned guard writes the window's values into the main settings file (the settings
// window writes the file out), frees the window and unbinds everything it bound.
#include <memory>

namespace lw {

class TFormMain;
class TFormSettings;

// Settings may be nullptr (tests of the main window alone: nothing is stored).
[[nodiscard]] std::shared_ptr<void> BindFormRecorder(TFormMain& Main, TFormSettings* Settings);

} // namespace lw
