/*
 * Computes sizes and positions for the main window and converts the time of the last update check
 * to and from text. The layout functions keep no state: rectangles and a DPI scale go in, and
 * design sizes pass through ScaleByDPI. The two time functions share one format, so what
 * FormatLastCheckUpdate writes can be parsed again, in local time and to the minute.
 */
#include "uWindowLayout.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "uUtilsText.h"

namespace lw {

namespace {

const TFormatSettings& CheckUpdateFormat() {
    static const TFormatSettings fs = MakeFormatSettings("dd-mm-yyyy", "hh:nn");
    return fs;
}

} // namespace

int ScaleByDPI(float dpiScale, int value) {
    // With the default rounding mode halves go to the even number: 1.5 * 3 = 4.5 gives 4.
    return static_cast<int>(std::nearbyint(static_cast<double>(dpiScale) * value));
}

// Both windows must sit at the origin and the main one be no larger than 814 x 616 scaled, 1221 x
// 924 at 1.5.
bool LooksUnplaced(const TLayoutRect& main, int settingsLeft, int settingsTop, float dpiScale) {
    return main.Width <= ScaleByDPI(dpiScale, 814) && main.Height <= ScaleByDPI(dpiScale, 616) &&
           main.Left == 0 && main.Top == 0 && settingsLeft == 0 && settingsTop == 0;
}

int DefaultLayoutHeight(bool useWorkAreaHeight, const TLayoutRect& monitor, const TLayoutRect& workArea,
                        float dpiScale) {
    if (useWorkAreaHeight) return workArea.Height;
    // Landscape monitors get 768, others 676, capped by the work area.
    const int h = ScaleByDPI(dpiScale, monitor.Width > monitor.Height ? 768 : 676);
    return std::min(h, workArea.Height);
}

TLayoutRect FitClientArea(const TLayoutRect& clientRect, int margin, bool alignRight) {
    TLayoutRect r;
    r.Top = clientRect.Top;
    // The margin is taken off one side only: width 100 from 0 with margin 10 becomes 0 to 90 if
    // alignRight, else 10 to 100.
    r.Left = alignRight ? clientRect.Left : clientRect.Left + margin;
    r.Width = clientRect.Width - margin;
    r.Height = clientRect.Height;
    return r;
}

std::string FormatLastCheckUpdate(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm lt{};
    localtime_r(&tt, &lt);
    const TDateTime dt = EncodeDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min);
    return DateTimeToStr(dt, CheckUpdateFormat());
}

std::optional<std::chrono::system_clock::time_point> ParseLastCheckUpdate(const std::string& text) {
    TDateTime dt = 0;
    if (!TryStrToDateTime(text, dt, CheckUpdateFormat())) return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    std::tm lt{};
    lt.tm_year = y - 1900;
    lt.tm_mon = mo - 1;
    lt.tm_mday = d;
    lt.tm_hour = h;
    lt.tm_min = mi;
    // Lets mktime work out whether daylight saving time applied at that date.
    lt.tm_isdst = -1;
    const std::time_t tt = std::mktime(&lt);
    if (tt == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(tt);
}

} // namespace lw
