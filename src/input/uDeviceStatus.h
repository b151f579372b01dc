#pragma once
// What became of each input device at start-up: one row per device with whether it is present and
// a one-line reason ("no dial bridge on this system"). Every device wrapper reports here when the
// input manager initialises; the GUI adds the stylus and touch devices its toolkit lists. The
// system-information window shows the rows, and each report is written to the console.
//
// Main thread only.
#include <string>
#include <vector>

namespace lw {

struct TDeviceStatusRow {
    std::string Device; // the device's name as the user knows it (translated)
    bool Present = false;
    std::string Reason; // one line (translated); may be empty
};

class TDeviceStatus {
public:
    // Adds the row, or replaces the row of the same device; writes its line to the console.
    static void Report(const std::string& Device, bool Present, const std::string& Reason);
    static std::vector<TDeviceStatusRow> Rows();
    static void Clear();
    // "Dial: not available (no dial bridge on this system)", "Stylus: present (Pen tablet)".
    static std::string Line(const TDeviceStatusRow& Row);
};

} // namespace lw
