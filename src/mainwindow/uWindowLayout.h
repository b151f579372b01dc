#pragma once
// The main window's layout rules and the small conversions of its stored values, without Qt: when a
// restored placement counts as never arranged, the default height of the first layout, the column
// left for the settings window, the update check's time as text, and the notices collected for one
// combined notification.
#include <chrono>
#include <optional>
#include <string>

namespace lw {

struct TLayoutRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TLayoutRect&, const TLayoutRect&) = default;
};

// Round(dpiScale x value), halves to even.
int ScaleByDPI(float dpiScale, int value);

// A window at (0, 0) no larger than 814 x 616 (DPI-scaled) with the settings window at (0, 0) too
// has never been arranged.
bool LooksUnplaced(const TLayoutRect& main, int settingsLeft, int settingsTop, float dpiScale);

// The settings window's height in the first layout: the whole work area's height with
// useWorkAreaHeight; otherwise 768 on a landscape monitor and 676 on a portrait one (DPI-scaled),
// never above the work area's height.
int DefaultLayoutHeight(bool useWorkAreaHeight, const TLayoutRect& monitor, const TLayoutRect& workArea,
                        float dpiScale);

// The main window's rectangle within clientRect beside a column of width margin for the settings
// window (on the right with alignRight, else on the left).
TLayoutRect FitClientArea(const TLayoutRect& clientRect, int margin, bool alignRight);

// A stored client size is applied only above 50 pixels.
constexpr bool UsableClientSize(int v) {
    return v > 50;
}

// "LastCheckUpdate": local time as "dd-mm-yyyy hh:nn" (the time left out at exact midnight); the
// zero time point (never checked) reads back as itself. nullopt for a text that does not parse (the
// initial "False").
std::string FormatLastCheckUpdate(std::chrono::system_clock::time_point t);
std::optional<std::chrono::system_clock::time_point> ParseLastCheckUpdate(const std::string& text);

// The middle-button and dial menus store their selection + 1; 0 (nothing stored) selects the menu's
// default (-1).
constexpr int MenuItemFromStored(int stored) {
    return stored - 1;
}
constexpr int MenuItemToStored(int selected) {
    return selected + 1;
}

// Messages collected for one combined notice: "a", then "b" with ", " gives "a, b".
class TNotificationCollector {
public:
    void Add(const std::string& separator, const std::string& msg) {
        FCollected = FCollected.empty() ? msg : FCollected + separator + msg;
    }
    const std::string& Collected() const { return FCollected; }
    void Clear() { FCollected.clear(); }

private:
    std::string FCollected;
};

} // namespace lw
