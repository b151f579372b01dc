#pragma once
// Numbers, sizes, durations and times as text, and small text edits. Free functions without state;
// any thread may call them.
//
// Numbers are always written with "." as the decimal separator and "," between thousands, whatever
// the process locale (never printf's %f, which follows LC_NUMERIC). Case-insensitive comparisons
// fold the ASCII letters only; texts are UTF-8.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

// ---- numbers and sizes ----

// v with exactly `decimals` decimals, "." as separator, correctly rounded (ties to even).
std::string FormatFixed(double v, int decimals);
// "%s = %.0f" and "%s = %.3f" of the name and the value.
std::string FormatNamedValue0(const std::string& name, float value);
std::string FormatNamedValue3(const std::string& name, float value);
// The value without decimals, with "," between thousands: 1234567 -> "1,234,567".
std::string FormatThousands(float value);
// "%d MB" up to 1024, else "%.2f GB" of megabytes / 1024.
std::string FormatMegabytes(int32_t megabytes);
// "# bytes", "# KB" (above 1024), "# MB" (above 1,048,576), "#.# GB" (above 1000 MB),
// "#.# TB" (above 1000 GB); ".0" is never shown.
std::string FormatByteSize(int64_t bytes);
// "3.3" -> 33: the first and third characters as digits; anything else raises EConvertError.
int VersionTextToInt(const std::string& version);
// A fraction numerator / denominator within accuracy of x, by continued fractions.
void FloatToFraction(double x, double accuracy, double& numerator, double& denominator);

// ---- times ----

// Days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;
inline constexpr double kUnixDateDelta = 25569.0; // 1970-01-01 as a TDateTime

TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int ms = 0);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& ms);
// The current local time.
TDateTime Now();

// How dates and times are written and read. Defaults: "yyyy-mm-dd", "hh:nn", "-" and ":".
struct TFormatSettings {
    std::string ShortDateFormat = "yyyy-mm-dd";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    char DateSeparator = '-';
    char TimeSeparator = ':';
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
};
// The default settings with the given short formats, date separator "-" and time separator ":".
TFormatSettings MakeFormatSettings(const std::string& dateFormat, const std::string& timeFormat);
// Formats with the patterns yyyy yy m mm d dd h hh n nn s ss z zzz ("m" right after an hour means
// minutes), "/" the date separator, ":" the time separator, text in quotes as it is.
std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& fs = {});
// The short date, a blank and the short time; the time is left out at exact midnight.
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs = {});
// Reads what DateTimeToStr writes (date in the short date format's order of d, m and y, then an
// optional time h:n[:s]); false, and dt unchanged, when the text does not parse.
bool TryStrToDateTime(const std::string& text, TDateTime& dt, const TFormatSettings& fs = {});

// The current local time as "yyyymmdd_hhnn".
std::string GetTimeStampText();
// An exception's class name without its namespaces ("EFileError"), for messages that name it.
std::string ExceptionClassName(const std::exception& e);
// Minutes to add to local time to get UTC (UTC = local + bias); EOSError when the query fails.
int GetTimeZoneBias();
TDateTime LocalToUTC(TDateTime dt);
// The build's time stamp (UTC).
TDateTime GetLinkDateTime();
// A readable duration: "59s", "1m", "1h 1m", "1 day 1h", "2 weeks 3 days", "1 year 0 weeks",
// "6 centuries", "6 millennia"; "an eternity" when the value is too large to count.
std::string FormatDuration(double seconds);

// ---- texts ----

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
using TStringList = std::vector<std::string>;

std::string UpperCaseASCII(std::string s);
// The text without the control characters and blanks at either end.
std::string_view TrimText(std::string_view s);
// Equal ignoring the case of ASCII letters.
bool SameText(std::string_view a, std::string_view b);
// Replaces the first (or with rfReplaceAll every) occurrence of oldPart; an empty oldPart changes nothing.
std::string StringReplace(const std::string& text, const std::string& oldPart, const std::string& newPart,
                          TReplaceFlags flags);
// Every occurrence of part removed, ignoring case.
std::string RemoveText(const std::string& text, const std::string& part);
std::string RemoveTexts(const std::string& text, const std::vector<std::string>& parts);
// StringReplace on every line of the list.
void ReplaceInStrings(TStringList& lines, const std::string& oldPart, const std::string& newPart,
                      TReplaceFlags flags);
// True when one element equals the text exactly.
bool IsTextInArray(const std::string& text, const std::vector<std::string>& array);
// True when part occurs in text; an empty part never occurs.
bool ContainsText(const std::string& part, const std::string& text, bool caseSensitive);
// The text between the first start marker and the first end marker after it; empty when either is
// missing.
std::string ExtractBetween(const std::string& text, const std::string& startMarker,
                           const std::string& endMarker);
// Deletes every line that is empty or only white space (characters up to the blank).
void RemoveEmptyLines(TStringList& lines);
// count random letters a-z, A-Z; the generator is seeded from the clock at every call.
std::string RandomLetters(int count);
// The same from a given seed (the clock-seeded call uses this).
std::string RandomLettersSeeded(int count, uint32_t seed);
// "Paper" + 1 -> "Paper (1)"; "Paper (2)" + 1 -> "Paper (3)" (a single digit 1-9 only).
std::string AddNumberSuffix(const std::string& caption, int n);
// AddNumberSuffix with 1, 2, 3, ... until no caption of the list equals it.
std::string MakeUniqueCaption(const std::string& caption, const std::vector<std::string>& captions);
// Reversible scrambling of short texts (setting key names): every character becomes "$hh$00".
// Characters at or above 256 keep only their low byte.
std::string ScrambleText(const std::string& text, uint16_t key);
// The inverse with the same key; EConvertError for a text ScrambleText cannot have written.
std::string UnscrambleText(const std::string& scrambled, uint16_t key);
// Each byte as "$" and two upper-case hexadecimal digits.
std::string BytesToDollarHex(const uint8_t* bytes, size_t count);
std::string BytesToDollarHex(const std::vector<uint8_t>& bytes);
// Groups of "$" and two hexadecimal digits back into bytes; EConvertError for anything else.
std::vector<uint8_t> DollarHexToBytes(const std::string& text);

} // namespace lw
