/*
 * Keeps the status rows in one list created on first use; a report updates it and echoes the row
 * to the console when there is one, and readers get a copy.
 */
#include "uDeviceStatus.h"

#include <algorithm>

#include "uConsole.h"
#include "uTranslate.h"

namespace lw {

namespace {
std::vector<TDeviceStatusRow>& Table() {
    static std::vector<TDeviceStatusRow> rows;
    return rows;
}
} // namespace

void TDeviceStatus::Report(const std::string& Device, bool Present, const std::string& Reason) {
    auto& rows = Table();
    // Rows match by exact name, so a device keeps its place in the list when it reports again.
    auto it = std::find_if(rows.begin(), rows.end(), [&](const TDeviceStatusRow& r) { return r.Device == Device; });
    TDeviceStatusRow row{Device, Present, Reason};
    if (it != rows.end())
        *it = row;
    else
        rows.push_back(row);
    if (Console) Console->Display(Line(row), Present ? 2 : 5);
}

std::vector<TDeviceStatusRow> TDeviceStatus::Rows() {
    return Table();
}

void TDeviceStatus::Clear() {
    Table().clear();
}

std::string TDeviceStatus::Line(const TDeviceStatusRow& Row) {
    std::string s = Row.Device + ": " + (Row.Present ? _("present") : _("not available"));
    if (!Row.Reason.empty()) s += " (" + Row.Reason + ")";
    return s;
}

} // namespace lw
