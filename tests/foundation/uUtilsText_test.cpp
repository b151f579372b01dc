// Numbers, sizes, durations and times as text, and text edits.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

#include "uErrors.h"
#include "uUtilsText.h"

namespace lw {
namespace {

// Half values go to the even neighbour: 59.5 lies between 59 and 60 and gives 60, while 58.5 gives
// 58. A small negative that rounds to zero loses its sign, so -0.0001 reads "0.000". Megabytes
// turn into gigabytes only above 1024, so 1024 stays "1024 MB" and 1536 / 1024 gives "1.50 GB".
TEST(FormatNumbers, NamedValuesThousandsMegabytes) {
    EXPECT_EQ(FormatNamedValue0("FPS", 59.5f), "FPS = 60");
    EXPECT_EQ(FormatNamedValue0("FPS", 58.5f), "FPS = 58"); // halves to even
    EXPECT_EQ(FormatNamedValue3("Scale", 0.5f), "Scale = 0.500");
    EXPECT_EQ(FormatNamedValue3("Neg", -0.0001f), "Neg = 0.000");
    EXPECT_EQ(FormatThousands(1234567.0f), "1,234,567");
    EXPECT_EQ(FormatThousands(999.4f), "999");
    EXPECT_EQ(FormatThousands(-1234.0f), "-1,234");
    EXPECT_EQ(FormatThousands(0.0f), "0");
    EXPECT_EQ(FormatMegabytes(1024), "1024 MB");
    EXPECT_EQ(FormatMegabytes(1536), "1.50 GB");
    EXPECT_EQ(FormatMegabytes(0), "0 MB");
}

TEST(FormatNumbers, DecimalPointWhateverTheLocale) {
    // A locale with "," as decimal separator, when the machine has one.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string saved = old ? old : "C";
    // The second name is tried only when the first is not installed. A failed setlocale leaves the
    // locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(FormatMegabytes(1536), "1.50 GB");
    EXPECT_EQ(FormatByteSize(1572864000), "1.5 GB");
    EXPECT_EQ(FormatNamedValue3("x", 1.25f), "x = 1.250");
    // The locale belongs to the whole process, so later tests would inherit the comma. The checks
    // above are EXPECT, not ASSERT, so that a mismatch still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FormatNumbers, ByteSize) {
    // The steps are not uniform: KB and MB use 1024, but a GB is 1000 of those MB (1048576000
    // bytes) and a TB is 1000 of those GB. So 1572864000 / 1048576000 gives "1.5 GB". Each unit
    // starts only above its threshold, and a decimal appears from GB up, and only when it is not
    // zero.
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {-5, "-5 bytes"},
        {1024, "1024 bytes"}, // strict comparisons
        {1025, "1 KB"},
        {1048576, "1024 KB"},
        {1048577, "1 MB"},
        {1048576 * 3 / 2 + 1, "2 MB"}, // 1.5000x rounds up
        {1048576000, "1000 MB"},
        {1572864000, "1.5 GB"},
        {2097152000, "2 GB"},     // no ".0"
        {1048576000 + 1, "1 GB"}, // 1.0000001 shows no decimal
        {1048576000000LL * 5 / 2, "2.5 TB"},
        {1048576000000LL * 3, "3 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

TEST(FormatNumbers, VersionTextToInt) {
    // The digits on both sides of the point are joined, so 4 and 6 give 46, and what follows them
    // is ignored. Text without a digit, a point and a digit at its start throws.
    EXPECT_EQ(VersionTextToInt("3.3"), 33);
    EXPECT_EQ(VersionTextToInt("4.5"), 45);
    EXPECT_EQ(VersionTextToInt("4.6.0 Mesa"), 46);
    for (const char* bad : {"", "3.", "x.3", "3.x", "33"})
        EXPECT_THROW(VersionTextToInt(bad), EConvertError) << bad;
}

TEST(FormatNumbers, FloatToFraction) {
    // The sign is carried by the numerator and the denominator stays positive. The result is a
    // fraction within the accuracy, not the nearest one: 41/29 = 1.41379 is within 0.001 of
    // 1.414285714, although 99/70 would be closer. For 1e-20 the denominator ends at 1e19.
    const struct {
        double x, accuracy, num, den;
    } cases[] = {
        {0.75, 0.0001, 3, 4},         {-0.75, 0.0001, -3, 4}, {5, 0.001, 5, 1},
        {-2, 0.001, -2, 1},           {0, 0.001, 0, 1},       {1.0 / 3.0, 0.0001, 1, 3},
        {1.414285714, 0.001, 41, 29}, {0.707, 0.001, 29, 41}, {1e-20, 0.001, 1, 1e19},
        {2.5e19, 0.001, 2.5e19, 1}, // every double this large is whole: kept
    };
    for (const auto& c : cases) {
        // No case expects -1, so an output that the call leaves unwritten shows up as a mismatch.
        double n = -1, d = -1;
        FloatToFraction(c.x, c.accuracy, n, d);
        EXPECT_EQ(n, c.num) << c.x;
        EXPECT_EQ(d, c.den) << c.x;
    }
    double n, d;
    FloatToFraction(M_PI, 0.0, n, d); // accuracy 0 still ends
    // Only the quotient is checked, since the exact pair reached with accuracy 0 is not part of
    // the contract.
    EXPECT_NEAR(n / d, M_PI, 1e-12);
}

TEST(FormatDuration, Table) {
    // At most two neighbouring units are shown and the rest is cut off, not rounded: 3700 s is 1 h
    // 1 min 40 s and reads "1h 1m". From an hour up the second unit is printed even when it is
    // zero. A year is 365 days (31536000 s). Centuries replace years somewhere above 500 years and
    // are rounded, so 650 years is 6.5 and gives 6.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0s"},
        {59.9, "59s"},
        {60, "1m"},
        {90, "1m"},
        {3700, "1h 1m"},
        {86400, "1 day 0h"},
        {90000, "1 day 1h"},
        {2 * 86400 + 3600 * 5, "2 days 5h"},
        {604800, "1 week 0 days"},
        {604800 * 2 + 86400, "2 weeks 1 day"},
        {31536000, "1 year 0 weeks"},
        {31536000.0 * 2 + 604800 * 3, "2 years 3 weeks"},
        {31536000.0 * 500, "500 years 0 weeks"},
        {31536000.0 * 600, "6 centuries"},
        {31536000.0 * 650, "6 centuries"}, // 6.5 -> 6 (halves to even)
        {31536000.0 * 6000, "6 millennia"},
        {1e30, "an eternity"},
        {INFINITY, "an eternity"},
        {NAN, "an eternity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(DateTime, EncodeDecodeAndFormat) {
    EXPECT_EQ(EncodeDateTime(1970, 1, 1), kUnixDateDelta);
    // Day zero of a TDateTime is 30 December 1899. Whole days are the integer part and the time of
    // day is the fraction.
    EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    // A leap day with a different value in each field, so that swapped fields cannot pass. The 42
    // ms must survive being stored as a fraction of a day.
    const TDateTime dt = EncodeDateTime(2024, 2, 29, 7, 5, 9, 42);
    int y, m, d, h, n, s, ms;
    DecodeDateTime(dt, y, m, d, h, n, s, ms);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(ms, 42);
    const TFormatSettings fs = MakeFormatSettings("dd-mm-yyyy", "hh:nn");
    EXPECT_EQ(FormatDateTime("yyyymmdd_hhnn", dt), "20240229_0705");
    // The slash stands for the date separator of the settings, here "-". The first "mm" is the
    // month (02); the one that follows the hours is the minutes (05).
    EXPECT_EQ(FormatDateTime("dd/mm/yy hh:mm:ss.zzz", dt, fs), "29-02-24 07:05:09.042"); // "mm" after hours
    // Text in single quotes is copied as it stands, and a single "d" or "h" is written without a
    // leading zero.
    EXPECT_EQ(FormatDateTime("d mmm yyyy, dddd 'at' h:nn", dt), "29 Feb 2024, Thursday at 7:05");
    EXPECT_EQ(DateTimeToStr(dt, fs), "29-02-2024 07:05");
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 3, 1), fs), "01-03-2024"); // no time at midnight
}

TEST(DateTime, ReadsWhatItWrites) {
    const TFormatSettings fs = MakeFormatSettings("dd-mm-yyyy", "hh:nn");
    TDateTime dt = 0;
    ASSERT_TRUE(TryStrToDateTime("29-02-2024 07:05", dt, fs));
    EXPECT_DOUBLE_EQ(dt, EncodeDateTime(2024, 2, 29, 7, 5));
    ASSERT_TRUE(TryStrToDateTime("01-03-2024", dt, fs));
    EXPECT_DOUBLE_EQ(dt, EncodeDateTime(2024, 3, 1));
    // Seconds are read although the time pattern "hh:nn" does not name them.
    ASSERT_TRUE(TryStrToDateTime("2024-03-01 23:59:30", dt, MakeFormatSettings("yyyy-mm-dd", "hh:nn")));
    EXPECT_DOUBLE_EQ(dt, EncodeDateTime(2024, 3, 1, 23, 59, 30));
    // A marker value that shows whether a failed parse writes to its output.
    dt = 123;
    // The refused texts include days and months that do not exist, hour 24, a date without a year
    // and a time without minutes.
    for (const char* bad :
         {"False", "", "30-02-2024", "01-13-2024", "01-03-2024 24:00", "1-2", "01-03-2024 7"})
        EXPECT_FALSE(TryStrToDateTime(bad, dt, fs)) << bad;
    EXPECT_EQ(dt, 123); // unchanged on failure
}

TEST(DateTime, ClockRoutines) {
    const std::string stamp = GetTimeStampText();
    // Eight date characters, "_" and four more make 13. ASSERT, because the next line indexes into
    // the text.
    ASSERT_EQ(stamp.size(), 13u);
    EXPECT_EQ(stamp[8], '_');
    // Bias and UTC agree with the C library's view of the zone.
    setenv("TZ", "UTC-2", 1); // POSIX: two hours east of UTC
    tzset();
    // The bias is what must be added to local time to get UTC, so a zone east of Greenwich has a
    // negative one. Day 1000.5 is noon, and 120 of the day's 1440 minutes less is 10:00 UTC.
    EXPECT_EQ(GetTimeZoneBias(), -120);
    EXPECT_DOUBLE_EQ(LocalToUTC(1000.5), 1000.5 - 120.0 / 1440.0);
    unsetenv("TZ");
    tzset();
    EXPECT_GT(GetLinkDateTime(), EncodeDateTime(2020, 1, 1));
    EXPECT_GT(Now(), EncodeDateTime(2020, 1, 1));
}

TEST(Texts, RemoveAndReplace) {
    // Every occurrence goes, whatever its case: both ".PNG" and ".png". An empty search text
    // changes nothing.
    EXPECT_EQ(RemoveText("Image.PNG.png", ".png"), "Image");
    EXPECT_EQ(RemoveText("abc", ""), "abc");
    EXPECT_EQ(RemoveTexts("a-b_c-d", {"-", "_"}), "abcd");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll), "aXb-c");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-c");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfIgnoreCase), "a-bxc"); // first only
    TStringList lines{"Foo=1", "foo=2", "bar"};
    ReplaceInStrings(lines, "foo", "Baz", rfReplaceAll | rfIgnoreCase);
    EXPECT_EQ(lines, (TStringList{"Baz=1", "Baz=2", "bar"}));
}

TEST(Texts, SearchHelpers) {
    EXPECT_TRUE(IsTextInArray("b", {"a", "b"}));
    EXPECT_FALSE(IsTextInArray("B", {"a", "b"}));
    // The text looked for comes first and the text searched second; the last argument asks for
    // matching case. An empty search text counts as not found, unlike with std::string::find.
    EXPECT_TRUE(ContainsText("LO w", "Hello world", false));
    EXPECT_FALSE(ContainsText("LO w", "Hello world", true));
    EXPECT_TRUE(ContainsText("lo w", "Hello world", true));
    EXPECT_FALSE(ContainsText("", "Hello", false));
    EXPECT_EQ(ExtractBetween("a<b>c</b>d", "<b>", "</b>"), "c");
    EXPECT_EQ(ExtractBetween("x] [y", "[", "]"), ""); // end marker only before the start
    EXPECT_EQ(ExtractBetween("[y", "[", "]"), "");
    EXPECT_EQ(ExtractBetween("y]", "[", "]"), "");
    EXPECT_EQ(ExtractBetween("[]", "[", "]"), "");
    // Lines made only of spaces or tabs count as empty too.
    TStringList lines{"", "a", " \t", "b", "  "};
    RemoveEmptyLines(lines);
    EXPECT_EQ(lines, (TStringList{"a", "b"}));
}

TEST(Texts, RandomLetters) {
    EXPECT_EQ(RandomLetters(0), "");
    EXPECT_EQ(RandomLetters(-3), "");
    const std::string r = RandomLetters(64);
    ASSERT_EQ(r.size(), 64u);
    for (char c : r)
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << c;
    // One clock tick, one seed: the same letters.
    EXPECT_EQ(RandomLettersSeeded(12, 777), RandomLettersSeeded(12, 777));
    // Neighbouring seeds must already give different letters.
    EXPECT_NE(RandomLettersSeeded(12, 777), RandomLettersSeeded(12, 778));
}

// Only a single digit from 1 to 9 in parentheses after a caption is counted up: "(9)" plus 2 gives
// "(11)", but "(12)" and "(0)" are kept as part of the name and get a new suffix. "(1)" alone has
// no caption before it, so it is a name as well.
TEST(Texts, NumberSuffixes) {
    EXPECT_EQ(AddNumberSuffix("Paper", 1), "Paper (1)");
    EXPECT_EQ(AddNumberSuffix("Paper (2)", 1), "Paper (3)");
    EXPECT_EQ(AddNumberSuffix("Paper (9)", 2), "Paper (11)");
    EXPECT_EQ(AddNumberSuffix("Paper (12)", 1), "Paper (12) (1)");
    EXPECT_EQ(AddNumberSuffix("Paper (0)", 1), "Paper (0) (1)");
    EXPECT_EQ(AddNumberSuffix("(1)", 1), "(1) (1)");
    EXPECT_EQ(MakeUniqueCaption("Paper", {"Paper", "Paper (1)", "Paper (2)"}), "Paper (3)");
    // Counting starts from the caption's own suffix: (2) leads to (3), which is taken, and then to
    // (4).
    EXPECT_EQ(MakeUniqueCaption("Paper (2)", {"Paper (3)"}), "Paper (4)");
    EXPECT_EQ(MakeUniqueCaption("Paper", {}), "Paper (1)");
}

TEST(Texts, DollarHex) {
    const std::vector<uint8_t> bytes{0x00, 0x0A, 0xFF, 0x7B};
    EXPECT_EQ(BytesToDollarHex(bytes), "$00$0A$FF$7B");
    EXPECT_EQ(DollarHexToBytes("$00$0A$FF$7B"), bytes);
    EXPECT_EQ(DollarHexToBytes("$ff"), std::vector<uint8_t>{0xFF});
    EXPECT_TRUE(DollarHexToBytes("").empty());
    // Each byte needs "$" and two hex digits, so a cut-off last byte is refused like a wrong sign
    // or digit.
    for (const char* bad : {"$0", "$0G", "#00", "$00$1"})
        EXPECT_THROW(DollarHexToBytes(bad), EConvertError) << bad;
}

TEST(Texts, ScrambleRoundTrips) {
    const std::string texts[] = {"UILanguage", "TFormSettings.Left", "a", "Ünïcödé key",
                                 std::string(200, 'x')};
    // Both ends of the 16-bit key range are covered, zero included.
    for (uint16_t key : {uint16_t(0), uint16_t(4711), uint16_t(65535)}) {
        for (const std::string& t : texts) {
            const std::string s = ScrambleText(t, key);
            EXPECT_EQ(UnscrambleText(s, key), t) << t << " key " << key;
            // Six characters per character: "$hh$00".
            size_t chars = 0;
            // UTF-8 continuation bytes have 10 as their top two bits and are skipped, so this
            // counts characters, not bytes. "Ünïcödé key" has 15 bytes but 11 characters, which
            // gives 66 characters of scrambled text.
            for (unsigned char c : t)
                chars += (c & 0xC0) != 0x80;
            EXPECT_EQ(s.size(), chars * 6);
            for (size_t i = 0; i < s.size(); i += 6)
                EXPECT_EQ(s.substr(i + 3, 3), "$00");
        }
    }
    EXPECT_EQ(ScrambleText("", 1), "");
    EXPECT_EQ(UnscrambleText("", 1), "");
    // Different keys, different texts; the same key, the same text (a restore finds what a save wrote).
    EXPECT_NE(ScrambleText("Brush.Size", 1), ScrambleText("Brush.Size", 2));
    EXPECT_EQ(ScrambleText("Brush.Size", 1), ScrambleText("Brush.Size", 1));
    EXPECT_NE(ScrambleText("Brush.Size", 1), ScrambleText("Brush.Sizf", 1));
    EXPECT_THROW(UnscrambleText("$41$0", 1), EConvertError);
    // The length of six would fit one character, but the "$" signs are missing.
    EXPECT_THROW(UnscrambleText("abcdef", 1), EConvertError);
}

} // namespace
} // namespace lw
