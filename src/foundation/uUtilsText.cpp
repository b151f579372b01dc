/*
 * Turns numbers, sizes, dates and durations into display text, reads dates back, and offers
 * byte-wise string helpers for searching, replacing, naming and hex coding. A TDateTime counts
 * days since 1899-12-30 with the time of day as its fraction; EncodeDateTime and DecodeDateTime
 * convert it through day numbers relative to 1970, and the formatter and parser build on them.
 * Case-blind search and replace upper-case ASCII letters alone, which keeps byte positions valid.
 * The functions keep no changing state of their own. Bad input shows as a false result, an empty
 * text or an exception, depending on the routine.
 */
#include "uUtilsText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <typeinfo>

#include "uErrors.h"
#include "uTypes.h"

namespace lw {

// ---- numbers and sizes ----

std::string FormatFixed(double v, int decimals) {
    // Both special cases leave early, so the code below deals with finite values alone.
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    // Large enough for any finite double: 309 digits before the point, 60 after it, a sign and the
    // point make 371 characters.
    char buf[400];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 60));
    if (res.ec != std::errc()) throw ELumiwash("Cannot write a number as text");
    std::string s(buf, res.ptr);
    // A small negative value can round to zero and keep its sign: -0.001 with two decimals is
    // "-0.00" and becomes "0.00".
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1); // "-0"
    return s;
}

namespace {

// "#" and "#.#" patterns: a whole number, or one decimal shown only when it is not 0.
std::string FormatOptionalDecimal(double v, bool oneDecimal) {
    std::string s = FormatFixed(v, oneDecimal ? 1 : 0);
    // The test runs on the rounded text, so 2.04 becomes "2.0" and then "2", while 2.5 stays
    // "2.5".
    if (oneDecimal && s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// Expects whole-number text with an optional leading minus, which is copied first so that it does
// not count as a digit.
std::string InsertThousands(const std::string& digits) {
    size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    std::string out = digits.substr(0, start);
    const size_t n = digits.size() - start;
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in wherever the number of digits still to come is a multiple of 3: for
        // "1234567" that is at i = 1 and i = 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[start + i];
    }
    return out;
}

} // namespace

std::string FormatNamedValue0(const std::string& name, float value) {
    return name + " = " + FormatFixed(value, 0);
}

std::string FormatNamedValue3(const std::string& name, float value) {
    return name + " = " + FormatFixed(value, 3);
}

std::string FormatThousands(float value) {
    const std::string s = FormatFixed(value, 0);
    if (!std::isfinite(value)) return s;
    return InsertThousands(s);
}

std::string FormatMegabytes(int32_t megabytes) {
    // The limit itself stays in megabytes: 1024 gives "1024 MB", while 1536 gives "1.50 GB".
    if (megabytes <= 1024) return std::to_string(megabytes) + " MB";
    return FormatFixed(double(megabytes) / 1024.0, 2) + " GB";
}

std::string FormatByteSize(int64_t bytes) {
    constexpr int64_t KB = 1024, MB = 1048576, GB = 1048576000, TB = 1048576000000;
    // The units are tried from the largest down, and a size must exceed a unit to use it, so
    // exactly 1024 is shown as "1024 bytes". Negative counts pass every test and end up as plain
    // bytes.
    if (bytes > TB) return FormatOptionalDecimal(double(bytes) / double(TB), true) + " TB";
    if (bytes > GB) return FormatOptionalDecimal(double(bytes) / double(GB), true) + " GB";
    if (bytes > MB) return FormatOptionalDecimal(double(bytes) / double(MB), false) + " MB";
    if (bytes > KB) return FormatOptionalDecimal(double(bytes) / double(KB), false) + " KB";
    return std::to_string(bytes) + " bytes";
}

// Reads just the characters at positions 0 and 2 as major and minor digit: "4.6" gives 46.
// Whatever stands between and after them is ignored, and a text that is too short or lacks either
// digit raises EConvertError.
int VersionTextToInt(const std::string& version) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (version.size() < 3 || !isDigit(version[0]) || !isDigit(version[2]))
        throw EConvertError("'" + version + "' is not a valid version text");
    return (version[0] - '0') * 10 + (version[2] - '0');
}

// Approximates x by a continued fraction and stops at the first fraction closer than accuracy. The
// work is done on the absolute value, and the sign goes back onto the numerator at the end, so the
// denominator stays positive.
void FloatToFraction(double x, double accuracy, double& numerator, double& denominator) {
    const double sign = x < 0 ? -1.0 : 1.0;
    x = std::fabs(x);
    // Whole numbers must leave here, because the loop starts by dividing by the fractional part of
    // x.
    if (x == std::trunc(x)) {
        numerator = sign * x;
        denominator = 1;
        return;
    }
    if (x < 1e-19) {
        numerator = sign;
        denominator = 1e19;
        return;
    }
    if (x > 1e19) {
        numerator = sign * 1e19;
        denominator = 1;
        return;
    }
    // For x = 0.75 and accuracy 0.01 the first round has z = 1.33 and den = 1, which gives 1/1,
    // off by 0.25. The second has z = 3, den = 1 * 3 + 1 = 4 and num = 3, which gives 3/4 and ends
    // the loop.
    double z = x, den = 1, prevDen = 0, num = 0;
    // The expansion ends by itself for any accuracy above 0; the cap guards an accuracy of 0.
    for (int i = 0; i < 64; ++i) {
        z = 1.0 / (z - std::trunc(z));
        // The denominators follow the continued fraction recurrence, which needs the last two
        // values; the numerator is simply the nearest whole number to x * den.
        const double newDen = den * std::trunc(z) + prevDen;
        prevDen = den;
        den = newDen;
        num = std::trunc(x * den + 0.5);
        // A whole z has no fractional part left, so another round would divide by zero.
        if (std::fabs(x - num / den) < accuracy || z == std::trunc(z)) break;
    }
    numerator = sign * num;
    denominator = den;
}

// ---- times ----

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at the very end.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to get a rounded-down
    // 400-year era. Each era has 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the March-based year, with 1 March as 0. The wrapped unsigned -3 still gives the
    // right month number, 0 for March to 11 for February.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 in this count: era 4 gives 584388 and doe is 135080,
    // so that date comes out as 0.
    return era * 146097 + int64_t(doe) - 719468;
}

// The inverse of DaysFromCivil: it finds the era, the year within it, then the March-based day and
// month. January and February are moved back into the following calendar year at the end.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The three corrections take out the leap days of the 4-year, 100-year and 400-year cycles, so
    // the division by 365 does not run into the next year on a cycle's last day.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, as it indexes the table directly.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// The minus sign does not count towards the width: -5 at width 2 gives "-05". Longer numbers are
// not cut.
std::string Pad(int v, int width) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Uses localtime_r, which fills the caller's own struct, instead of localtime with its shared
// static buffer.
std::tm LocalTm(std::time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        throw EOSError(std::string("Local time query failed: ") + std::strerror(errno));
    return tm;
}

} // namespace

// Does not check its fields; a caller with outside input must validate them first, as
// TryStrToDateTime does.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
    const double days = double(DaysFromCivil(year, unsigned(month), unsigned(day))) + kUnixDateDelta;
    return days + (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / 86400000.0;
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& ms) {
    // Whole milliseconds since 1899-12-30, rounded like the time of day is stored.
    const int64_t total = int64_t(std::llround(dt * 86400000.0));
    int64_t days = total / 86400000, msOfDay = total % 86400000;
    // Before 1899-12-30 the remainder is negative. For -0.25 it is -21600000, which becomes
    // 64800000 on day -1, that is 18:00 on 1899-12-29.
    if (msOfDay < 0) msOfDay += 86400000, --days;
    CivilFromDays(days - int64_t(kUnixDateDelta), year, month, day);
    hour = int(msOfDay / 3600000);
    minute = int(msOfDay / 60000 % 60);
    second = int(msOfDay / 1000 % 60);
    ms = int(msOfDay % 1000);
}

TDateTime Now() {
    using namespace std::chrono;
    // Seconds and milliseconds both come from this one reading; two readings could straddle a
    // second and make the time jump.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const std::tm tm = LocalTm(t);
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                          ms < 0 ? 0 : ms);
}

TFormatSettings MakeFormatSettings(const std::string& dateFormat, const std::string& timeFormat) {
    TFormatSettings fs;
    fs.ShortDateFormat = dateFormat;
    fs.ShortTimeFormat = timeFormat;
    fs.DateSeparator = '-';
    fs.TimeSeparator = ':';
    return fs;
}

// Walks the format in runs of the same letter, ignoring case, and the run length picks the width
// or the name form. The letter m is a month unless an hour came before it, which afterHour
// remembers across separators and literal text.
std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& fs) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    const int64_t dayNumber = int64_t(std::floor(dt + 1e-9)) - int64_t(kUnixDateDelta);
    // Adding 7 makes the remainder of a day before 1970 positive, and 4 is Thursday's index in the
    // name tables: day -1 gives (-1 + 11) % 7 = 3, Wednesday.
    const int weekday = int(((dayNumber % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    std::string out;
    bool afterHour = false;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const char lc = char(std::tolower(static_cast<unsigned char>(c)));
        size_t run = 1;
        while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == lc)
            ++run;
        switch (lc) {
        case 'y':
            out += run <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
            break;
        case 'm':
            // In "hh:mm" the m means minutes. Three or more letters still give a month name, even
            // after an hour.
            if (afterHour && run <= 2) {
                out += Pad(mi, run == 2 ? 2 : 1);
            } else if (run >= 4) {
                out += kLongMonths[mo - 1];
            } else if (run == 3) {
                out += kShortMonths[mo - 1];
            } else {
                out += Pad(mo, int(run));
            }
            afterHour = false;
            break;
        case 'd':
            if (run >= 4)
                out += kLongDays[weekday];
            else if (run == 3)
                out += kShortDays[weekday];
            else
                out += Pad(d, int(run));
            break;
        case 'h':
            out += Pad(h, run >= 2 ? 2 : 1);
            afterHour = true;
            i += run;
            // Skips the common tail and moves i itself; the other cases that continue do the same.
            continue;
        case 'n':
            out += Pad(mi, run >= 2 ? 2 : 1);
            break;
        case 's':
            out += Pad(s, run >= 2 ? 2 : 1);
            break;
        case 'z':
            out += Pad(ms, run >= 3 ? 3 : 1);
            break;
        case '/':
            out += std::string(run, fs.DateSeparator);
            break;
        case ':':
            out += std::string(run, fs.TimeSeparator);
            break;
        case '\'':
        case '"': {
            // Quoted text is copied unchanged, without its quotes, up to the next quote of the
            // same kind. With no closing quote the rest of the format is taken as literal.
            const size_t end = format.find(c, i + 1);
            const size_t stop = end == std::string::npos ? format.size() : end;
            out += format.substr(i + 1, stop - i - 1);
            i = end == std::string::npos ? format.size() : end + 1;
            continue;
        }
        default:
            out += format.substr(i, run);
            i += run;
            continue; // literal text keeps an hour's "m" meaning minutes ("hh:mm")
        }
        i += run;
        // Any other date or time field ends the hour's hold on m, so the m in "hh ss mm" is a
        // month again.
        if (lc == 'y' || lc == 'd' || lc == 'n' || lc == 's' || lc == 'z') afterHour = false;
    }
    return out;
}

std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs) {
    std::string s = FormatDateTime(fs.ShortDateFormat, dt, fs);
    const double frac = dt - std::floor(dt);
    // The time is left out at midnight. The modulo also counts a fraction that rounds up to a full
    // day as midnight, in step with DecodeDateTime, which then shows the next day.
    if (std::llround(frac * 86400000.0) % 86400000 != 0)
        s += " " + FormatDateTime(fs.ShortTimeFormat, dt, fs);
    return s;
}

namespace {

// Splits text into unsigned numbers divided by single separator characters. An empty text, a
// leading, doubled or trailing separator, or any other character gives false. widths holds each
// number's digit count, leading zeros included, which tells the year "49" from "0049".
bool ReadNumbers(const std::string& text, const std::string& separators, std::vector<int>& out,
                 std::vector<size_t>& widths) {
    out.clear();
    widths.clear();
    size_t i = 0;
    while (true) {
        size_t start = i;
        int v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Allows seven digits at most, so v cannot exceed 9999999 and does not overflow.
            if (i - start > 6) return false;
            v = v * 10 + (text[i] - '0');
            ++i;
        }
        if (i == start) return false;
        out.push_back(v);
        widths.push_back(i - start);
        if (i == text.size()) return true;
        if (separators.find(text[i]) == std::string::npos) return false;
        ++i;
    }
}

} // namespace

// Takes a date, optionally followed by spaces and a time of hours and minutes with optional
// seconds. dt is written only when the whole text is valid, so a false result leaves the caller's
// value alone.
bool TryStrToDateTime(const std::string& text, TDateTime& dt, const TFormatSettings& fs) {
    size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    const std::string t = text.substr(b, e - b + 1);
    const size_t space = t.find(' ');
    const std::string datePart = t.substr(0, space);
    std::string timePart;
    if (space != std::string::npos) {
        // The trimmed text does not end in a space, so a character after the gap is sure to be
        // found.
        const size_t tb = t.find_first_not_of(' ', space);
        timePart = t.substr(tb);
    }

    // The order of day, month and year as the short date format gives them.
    std::string order;
    for (char c : fs.ShortDateFormat) {
        const char lc = char(std::tolower(static_cast<unsigned char>(c)));
        // Only the first appearance of each letter counts, so "dd-mm-yyyy" gives "dmy". A format
        // that lacks one of the three falls back to year, month, day.
        if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos) order += lc;
    }
    if (order.size() != 3) order = "ymd";

    std::vector<int> n;
    std::vector<size_t> w;
    const std::string dateSeps = std::string(1, fs.DateSeparator) + "/-.";
    if (!ReadNumbers(datePart, dateSeps, n, w) || n.size() != 3) return false;
    int y = 0, m = 0, d = 0;
    for (size_t k = 0; k < 3; ++k) {
        if (order[k] == 'y') {
            y = n[k];
            // Years of one or two digits fall into 1950 to 2049: 49 becomes 2049 and 50 becomes
            // 1950.
            if (w[k] <= 2) y += y < 50 ? 2000 : 1900;
        } else if (order[k] == 'm') {
            m = n[k];
        } else {
            d = n[k];
        }
    }
    // The month is tested before DaysInMonth is called, since a bad month would index outside its
    // table.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;

    int h = 0, mi = 0, s = 0;
    if (!timePart.empty()) {
        // n and w are reused here; the date's values have already been copied into y, m and d.
        if (!ReadNumbers(timePart, std::string(1, fs.TimeSeparator) + ":", n, w) || n.size() < 2 ||
            n.size() > 3)
            return false;
        h = n[0];
        mi = n[1];
        s = n.size() == 3 ? n[2] : 0;
        if (h > 23 || mi > 59 || s > 59) return false;
    }
    dt = EncodeDateTime(y, m, d, h, mi, s);
    return true;
}

std::string GetTimeStampText() {
    const std::tm tm = LocalTm(std::time(nullptr));
    return Pad(tm.tm_year + 1900, 4) + Pad(tm.tm_mon + 1, 2) + Pad(tm.tm_mday, 2) + "_" + Pad(tm.tm_hour, 2) +
           Pad(tm.tm_min, 2);
}

// Minutes to add to local time to reach UTC, hence the reversed sign: two hours east of UTC, 7200
// seconds, gives -120.
int GetTimeZoneBias() {
    // tm_gmtoff is the zone's offset east of UTC with daylight saving time already included.
    const std::tm tm = LocalTm(std::time(nullptr));
    return int(-tm.tm_gmtoff / 60);
}

// With a bias of -120, 14:00 local time becomes 12:00; the division by 1440 turns minutes into a
// fraction of a day.
TDateTime LocalToUTC(TDateTime dt) {
    return dt + double(GetTimeZoneBias()) / 1440.0;
}

TDateTime GetLinkDateTime() {
#ifdef LW_BUILD_EPOCH
    // LW_BUILD_EPOCH counts seconds since 1970, so it becomes days and is shifted to the
    // 1899-12-30 base. Without the macro the result is 1970-01-01 itself.
    return double(int64_t(LW_BUILD_EPOCH)) / 86400.0 + kUnixDateDelta;
#else
    return kUnixDateDelta;
#endif
}

std::string FormatDuration(double seconds) {
    // Beyond what a 64-bit count of seconds holds there is nothing left to count.
    if (!(std::fabs(seconds) < 9.2e18)) return "an eternity";
    constexpr int64_t Year = 31536000, Week = 604800, Day = 86400, Hour = 3600, Minute = 60;
    int64_t rest = int64_t(std::trunc(seconds));
    // Years are a flat 365 days, and each step passes its remainder to the next smaller unit.
    const int64_t years = rest / Year;
    rest %= Year;
    const int64_t weeks = rest / Week;
    rest %= Week;
    const int64_t days = rest / Day;
    rest %= Day;
    const int64_t hours = rest / Hour;
    rest %= Hour;
    const int64_t minutes = rest / Minute;
    const int64_t secs = rest % Minute;

    auto counted = [](int64_t n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    // The largest unit present decides the form, and smaller parts are dropped rather than
    // rounded: 90061 seconds is a day, an hour, a minute and a second, and gives "1 day 1h".
    if (years > 5000) return std::to_string(RoundHalfEven(double(years) / 1000.0)) + " millennia";
    if (years > 500) return std::to_string(RoundHalfEven(double(years) / 100.0)) + " centuries";
    if (years >= 1) return counted(years, "year") + " " + counted(weeks, "week");
    if (weeks >= 1) return counted(weeks, "week") + " " + counted(days, "day");
    if (days >= 1) return counted(days, "day") + " " + std::to_string(hours) + "h";
    if (hours >= 1) return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
    if (minutes >= 1) return std::to_string(minutes) + "m";
    return std::to_string(secs) + "s";
}

// ---- texts ----

std::string_view TrimText(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for the negative values a plain char can hold.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Changes the letters a to z and nothing else, byte for byte, so multi-byte UTF-8 characters stay
// intact and the length stays the same. StringReplace relies on that.
std::string UpperCaseASCII(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

std::string StringReplace(const std::string& text, const std::string& oldPart, const std::string& newPart,
                          TReplaceFlags flags) {
    // An empty needle would match at every position without moving forward, and the loop would not
    // end.
    if (oldPart.empty()) return text;
    const bool ignoreCase = flags & rfIgnoreCase;
    const std::string hay = ignoreCase ? UpperCaseASCII(text) : text;
    const std::string needle = ignoreCase ? UpperCaseASCII(oldPart) : oldPart;
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t hit = hay.find(needle, pos);
        if (hit == std::string::npos) break;
        // Matches are found in hay but copied from text, so the parts that stay keep their
        // original case.
        out.append(text, pos, hit - pos);
        out += newPart;
        // The search goes on behind the match, so inserted text is not searched again: replacing
        // all "aa" by "b" in "aaa" gives "ba".
        pos = hit + needle.size();
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// Makes a single pass, so a match formed by the removal itself remains: taking "ab" out of "aabb"
// leaves "ab".
std::string RemoveText(const std::string& text, const std::string& part) {
    return StringReplace(text, part, "", rfReplaceAll | rfIgnoreCase);
}

// Order matters, as each part is searched for in what the earlier removals left.
std::string RemoveTexts(const std::string& text, const std::vector<std::string>& parts) {
    std::string s = text;
    for (const std::string& p : parts)
        s = RemoveText(s, p);
    return s;
}

void ReplaceInStrings(TStringList& lines, const std::string& oldPart, const std::string& newPart,
                      TReplaceFlags flags) {
    for (std::string& line : lines)
        line = StringReplace(line, oldPart, newPart, flags);
}

bool IsTextInArray(const std::string& text, const std::vector<std::string>& array) {
    return std::find(array.begin(), array.end(), text) != array.end();
}

bool ContainsText(const std::string& part, const std::string& text, bool caseSensitive) {
    // find would report an empty part as present at position 0; here it counts as not contained.
    if (part.empty()) return false;
    if (caseSensitive) return text.find(part) != std::string::npos;
    return UpperCaseASCII(text).find(UpperCaseASCII(part)) != std::string::npos;
}

// Takes the text between the first start marker and the first end marker after it. A missing
// marker gives an empty text, just like two markers with nothing between them.
std::string ExtractBetween(const std::string& text, const std::string& startMarker,
                           const std::string& endMarker) {
    if (startMarker.empty() || endMarker.empty()) return {};
    const size_t start = text.find(startMarker);
    if (start == std::string::npos) return {};
    const size_t from = start + startMarker.size();
    const size_t end = text.find(endMarker, from);
    if (end == std::string::npos) return {};
    return text.substr(from, end - from);
}

void RemoveEmptyLines(TStringList& lines) {
    // Runs from the back, so erasing a line does not shift those still to be checked.
    for (size_t i = lines.size(); i-- > 0;) {
        const std::string& l = lines[i];
        if (std::all_of(l.begin(), l.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
            lines.erase(lines.begin() + std::ptrdiff_t(i));
    }
}

std::string RandomLettersSeeded(int count, uint32_t seed) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    if (count <= 0) return out;
    out.reserve(size_t(count));
    uint32_t state = seed;
    for (int i = 0; i < count; ++i) {
        state = state * 134775813u + 1u; // a linear congruential generator, same letters on every build
        // Scales the 32-bit state to 0..51 through its high bits, as the low bits of such a
        // generator repeat after short cycles. Seed 0 gives states 1 and 134775814, hence "a" and
        // "b".
        out += kLetters[(uint64_t(state) * 52u) >> 32];
    }
    return out;
}

std::string RandomLetters(int count) {
    using namespace std::chrono;
    const uint64_t tick =
        uint64_t(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
    // Folds the upper half of the clock value into the lower, so that both halves affect the
    // 32-bit seed.
    return RandomLettersSeeded(count, uint32_t(tick ^ (tick >> 32)));
}

// A caption ending in a one-digit suffix from 1 to 9 has that number raised by n, otherwise a new
// suffix is added: with n = 1, "Layer (2)" becomes "Layer (3)" and "Layer" becomes "Layer (1)".
std::string AddNumberSuffix(const std::string& caption, int n) {
    const size_t len = caption.size();
    if (len >= 4 && caption[len - 4] == ' ' && caption[len - 3] == '(' && caption[len - 2] >= '1' &&
        caption[len - 2] <= '9' && caption[len - 1] == ')') {
        return caption.substr(0, len - 4) + " (" + std::to_string(caption[len - 2] - '0' + n) + ")";
    }
    return caption + " (" + std::to_string(n) + ")";
}

// The result carries a suffix even when the plain caption is free. Each n gives a different
// candidate, so a finite list cannot block them all and the loop ends.
std::string MakeUniqueCaption(const std::string& caption, const std::vector<std::string>& captions) {
    for (int n = 1;; ++n) {
        std::string candidate = AddNumberSuffix(caption, n);
        if (!IsTextInArray(candidate, captions)) return candidate;
    }
}

namespace {

constexpr uint16_t kScrambleC1 = 52845;
constexpr uint16_t kScrambleC2 = 22719;

// UTF-8 to code points; a byte that starts no valid sequence stands for itself.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The number of continuation bytes follows from the lead byte. 0x80 to 0xC1 cannot start a
        // sequence and get 0; values from 0xF8 up fall into the two-byte branch here and are reset
        // on the next line.
        int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        if (c >= 0xF8) extra = 0;
        uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
        bool ok = extra > 0 && i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (extra > 0 && ok) {
            out.push_back(cp);
            i += size_t(extra) + 1;
        } else {
            // Moves on by one byte only, so the bytes after a broken lead byte get their own
            // chance to start a sequence.
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

// The inverse step for code points below 0x10000: 0xE9 becomes the bytes C3 A9. UnscrambleText
// passes values up to 0xFF.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

// Each character is XORed with the high byte of a running key, and the result feeds the next key,
// so equal letters usually come out different. With key 0x0100, "A" is 0x41 ^ 0x01 = 0x40 and
// gives "$40$00". UnscrambleText restores characters up to 0xFF when given the same key.
std::string ScrambleText(const std::string& text, uint16_t key) {
    if (text.empty()) return {};
    std::vector<uint8_t> bytes;
    uint16_t k = key;
    for (uint32_t ch : DecodeUtf8(text)) {
        const uint8_t out = uint8_t((ch & 0xFF) ^ (k >> 8));
        // The product can reach about 3.48 billion, too much for a signed 32-bit int, hence the
        // uint32_t cast; the key keeps its low 16 bits.
        k = uint16_t((uint32_t(out) + k) * kScrambleC1 + kScrambleC2);
        bytes.push_back(out); // UTF-16 order: low byte, then the high byte 0
        bytes.push_back(0);
    }
    return BytesToDollarHex(bytes);
}

std::string UnscrambleText(const std::string& scrambled, uint16_t key) {
    if (scrambled.empty()) return {};
    // Each character takes two bytes of three signs each, so a valid length is a multiple of 6.
    if (scrambled.size() % 6 != 0) throw EConvertError("Not a scrambled text: '" + scrambled + "'");
    const std::vector<uint8_t> bytes = DollarHexToBytes(scrambled);
    std::string out;
    uint16_t k = key;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const uint16_t c = uint16_t(bytes[i] | (bytes[i + 1] << 8));
        AppendUtf8(out, uint32_t((c & 0xFF) ^ (k >> 8)));
        // The key advances by the scrambled value, not the restored one, exactly as ScrambleText
        // does; otherwise every character after the first would be wrong.
        k = uint16_t((uint32_t(c) + k) * kScrambleC1 + kScrambleC2);
    }
    return out;
}

// Writes each byte as a dollar sign and two upper-case digits: 0x0A and 0xFF give "$0A$FF".
std::string BytesToDollarHex(const uint8_t* bytes, size_t count) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        out += '$';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

std::string BytesToDollarHex(const std::vector<uint8_t>& bytes) {
    return BytesToDollarHex(bytes.data(), bytes.size());
}

std::vector<uint8_t> DollarHexToBytes(const std::string& text) {
    // With this check passed, the reads at i + 1 and i + 2 below stay inside the text. An empty
    // text gives no bytes.
    if (text.size() % 3 != 0) throw EConvertError("Not a $hex text: '" + text + "'");
    std::vector<uint8_t> out;
    out.reserve(text.size() / 3);
    for (size_t i = 0; i < text.size(); i += 3) {
        const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (text[i] != '$' || hi < 0 || lo < 0) throw EConvertError("Not a $hex text: '" + text + "'");
        out.push_back(uint8_t(hi * 16 + lo));
    }
    return out;
}

// typeid on the reference gives the thrown object's real class, not std::exception. Namespaces are
// cut off, so lw::EConvertError gives "EConvertError"; if demangling fails, the raw type name is
// used.
std::string ExceptionClassName(const std::exception& e) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(e).name();
    // __cxa_demangle allocates the name with malloc, so it is freed here, after the copy into
    // text; free accepts the null of a failed call.
    std::free(name);
    if (const auto at = text.rfind("::"); at != std::string::npos) text = text.substr(at + 2);
    return text;
}

} // namespace lw
