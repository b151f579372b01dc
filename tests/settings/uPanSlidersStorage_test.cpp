// Colour texts (names of the standard colours, "$" hex, decimal, bad text) and the stored form of the
// sliders' palette: written in order, read back, and read forgivingly from a damaged preset.
#include <gtest/gtest.h>

#include <map>

#include "uPanSlidersStorage.h"

namespace lw {
namespace {

TEST(ColorText, NamesHexAndDecimalBothWays) {
    const struct {
        TColor C;
        const char* Text;
    } written[] = {{clRed, "clRed"}, {clWhite, "clWhite"}, {clNone, "clNone"}, {clBlack, "clBlack"},
                   {0x0080FF, "$000080FF"}, {clMoneyGreen, "$00C0DCC0"}};
    // Each row must hold in both directions. Writing pads the hex form to eight digits, and
    // clMoneyGreen goes out as hex although its name is understood when read.
    for (const auto& k : written) {
        EXPECT_EQ(ColorToText(k.C), k.Text);
        EXPECT_EQ(TextToColor(k.Text), k.C) << k.Text;
    }
    // Names are matched without regard to case.
    EXPECT_EQ(TextToColor("CLAQUA"), clAqua);
    EXPECT_EQ(TextToColor("clMoneyGreen"), clMoneyGreen);
    // Red sits in the lowest byte of a colour, so 255 and $ff both mean clRed.
    EXPECT_EQ(TextToColor("255"), clRed);
    EXPECT_EQ(TextToColor("$ff"), clRed);
    // Refused are empty text, a prefix without digits, a name without "cl", trailing letters, nine
    // hex digits, a decimal beyond 32 bits and letters that are not hex.
    for (const char* bad : {"", "$", "red", "12x", "$123456789", "99999999999", "$GG"})
        EXPECT_FALSE(TextToColor(bad).has_value()) << bad;
}

using TValues = std::map<std::string, std::string>;

TPanSliderColors ReadFrom(const TValues& v) {
    // A key absent from the map is passed on as no value, which the reader can tell from an empty
    // text.
    return TPanSlidersStorage::Read([&v](const std::string& k) -> std::optional<std::string> {
        auto it = v.find(k);
        if (it == v.end()) return std::nullopt;
        return it->second;
    });
}

TEST(PanSlidersStorage, WritesCountItemsAndNamesAndReadsThemBack) {
    TPanSliderColors c;
    c.Colors = {clRed, 0x3F201C, clNone};
    c.Names = {"Vermilion", "", "None"};
    const auto w = TPanSlidersStorage::Write(c);
    // One Count entry plus an Item and a Name for each of the three colours, the empty name
    // included.
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[0], (std::pair<std::string, std::string>("Count", "3")));
    EXPECT_EQ(w[1], (std::pair<std::string, std::string>("Item0", "clRed")));
    EXPECT_EQ(w[2], (std::pair<std::string, std::string>("Name0", "Vermilion")));
    EXPECT_EQ(w[3], (std::pair<std::string, std::string>("Item1", "$003F201C")));
    // The map sorts the entries by key, so reading back cannot depend on the order they were
    // written in.
    const TPanSliderColors r = ReadFrom(TValues(w.begin(), w.end()));
    EXPECT_EQ(r.Colors, c.Colors);
    EXPECT_EQ(r.Names, c.Names);
    const TPanSliderColors f = FactoryPanSliderColors();
    EXPECT_EQ(f.Colors.size(), 30u);
    EXPECT_EQ(f.Colors[0], clRed);
}

TEST(PanSlidersStorage, ADamagedPresetReadsForgivingly) {
    const TPanSliderColors none = ReadFrom({});
    EXPECT_EQ(none.Colors, std::vector<TColor>(6, clWhite)) << "no Count: six white pans";
    // A numeric Count is held within 0 to 64, while one that is not a number counts as missing and
    // gives the six white pans.
    EXPECT_EQ(ReadFrom({{"Count", "500"}}).Colors.size(), 64u);
    EXPECT_EQ(ReadFrom({{"Count", "-3"}}).Colors.size(), 0u);
    EXPECT_EQ(ReadFrom({{"Count", "many"}}).Colors.size(), 6u);
    const TPanSliderColors bad = ReadFrom({{"Count", "2"}, {"Item0", "not a colour"}, {"Item1", "$000000FF"}});
    // An unreadable item turns white in its own place, so the items after it keep their positions.
    EXPECT_EQ(bad.Colors, (std::vector<TColor>{clWhite, clRed}));
}

} // namespace
} // namespace lw
