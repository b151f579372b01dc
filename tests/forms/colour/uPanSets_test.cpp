// The pan-set rules without widgets: a colour becoming a pan (shifted in, or replacing the selected
// pan), the clipboard text written and read, the random gradients' segments and blends, and the
// thumbnail's column mapping.
#include <gtest/gtest.h>

#include <map>

#include "uColorPack.h"
#include "uErrors.h"
#include "uPanSets.h"
#include "uPanSlidersStorage.h"
#include "uRGBRYBUtils.h"

namespace lw {
namespace {

QString Text(TColor c) {
    return QString::fromStdString(ColorToText(c));
}

TPanList Numbered(int n) {
    TPanList p;
    for (int i = 0; i < n; ++i) {
        p.Colors << Text(RGBColor(uint8_t(i), 0, 0));
        p.Names << QString("pan %1").arg(i);
    }
    return p;
}

TEST(PanSets, ShiftedSampleEntersFirstAndPushesTheLastOut) {
    TPanList p = Numbered(48);
    TryAddPan(p, clLime, true, 48);
    ASSERT_EQ(p.Colors.size(), 48);
    EXPECT_EQ(p.Colors[0], Text(clLime));
    EXPECT_EQ(p.Names[0], "");
    EXPECT_EQ(p.Colors[47], Text(RGBColor(46, 0, 0))) << "the 48th pan went";
    EXPECT_EQ(p.Names.size(), 48);
    EXPECT_EQ(p.Names[47], "pan 46");
}

TEST(PanSets, UnshiftedSampleReplacesTheSelectedPan) {
    TPanList p = Numbered(5);
    p.Selected = 3;
    TryAddPan(p, clBlue, false, 48);
    EXPECT_EQ(p.Colors.size(), 5);
    EXPECT_EQ(p.Colors[3], Text(clBlue));
    EXPECT_EQ(p.Names[3], "pan 3") << "the name stays";

    // Nothing selected: cell 0. An empty palette first gets its placeholder pan, which is replaced.
    TPanList none = Numbered(2);
    TryAddPan(none, clBlue, false, 48);
    EXPECT_EQ(none.Selected, 0);
    EXPECT_EQ(none.Colors[0], Text(clBlue));
    TPanList empty;
    TPanList placeholder;
    TryAddPan(placeholder, TextToColor(kFirstPanOfEmptyPalette).value(), false, 48);
    EXPECT_EQ(placeholder.Colors, QStringList{kFirstPanOfEmptyPalette});
    TryAddPan(empty, clRed, false, 48);
    EXPECT_EQ(empty.Colors, QStringList{Text(clRed)});
    EXPECT_EQ(empty.Selected, 0);
}

TEST(PanSets, LoweringTheMaximumCutsColoursNotNames) {
    TPanList p = Numbered(30);
    LimitPanCount(p.Colors, 16);
    EXPECT_EQ(p.Colors.size(), 16);
    EXPECT_EQ(p.Names.size(), 30);
    // What the preset keeps: 16 pans, each with its name.
    TPanSliderColors c;
    for (int i = 0; i < p.Colors.size(); ++i) {
        c.Colors.push_back(PanTextToColor(p.Colors[i]));
        c.Names.push_back(p.Names[i].toStdString());
    }
    const auto values = TPanSlidersStorage::Write(c);
    EXPECT_EQ(values.front(), std::make_pair(std::string("Count"), std::string("16")));
    EXPECT_EQ(values.size(), 1u + 2 * 16);
    EXPECT_EQ(values.back(), std::make_pair(std::string("Name15"), std::string("pan 15")));
}

TEST(PanSets, StoredSetWithoutNamesReadsEmptyNames) {
    const std::map<std::string, std::string> stored = {
        {"Count", "3"}, {"Item0", "$000000FF"}, {"Item1", "clLime"}, {"Item2", "$00FF0000"}};
    const TPanSliderColors c =
        TPanSlidersStorage::Read([&](const std::string& k) -> std::optional<std::string> {
            const auto it = stored.find(k);
            return it == stored.end() ? std::nullopt : std::optional(it->second);
        });
    ASSERT_EQ(c.Colors.size(), 3u);
    EXPECT_EQ(c.Colors[1], clLime);
    EXPECT_EQ(c.Names, std::vector<std::string>(3, ""));
}

TEST(PanSets, ExportWritesNameThenCodesWithCrLf) {
    // The black pan is kept as a colour's name and still exports as a code.
    EXPECT_EQ(ExportPanSetText("Autumn", {"clBlack", Text(RGBColor(63, 32, 28))}),
              "Autumn\r\n#000000\r\n#3F201C\r\n");
}

TEST(PanSets, ImportFindsCodesInAnyText) {
    const struct {
        const char* Text;
        QStringList Codes; // as RRGGBB
        const char* Name;
    } cases[] = {
        {"background:#3F201C;color:#FFF", {"3F201C"}, "background-#3F201C;color-#FFF"},
        {"A0B0C0\r\n102030\r\n", {"A0B0C0", "102030"}, "A0B0C0"},
        {"CAFE00\n#112233 #445566", {"CAFE00", "112233", "445566"}, "CAFE00"},
        // A quoted token is one token: the code inside it is not a token of its own.
        {"my set\nstroke#A0B0C0, 'fill #0A0B0C'", {"A0B0C0"}, "my set"},
        {"Payne's Grey #3A4350", {"3A4350"}, "Payne's Grey #3A4350"},
        {"\n\n  \nWeird/Name?\n#010203", {"010203"}, "Weird-Name-"},
        {"#12345G #ABCDEF12", {"ABCDEF"}, "#12345G #ABCDEF12"},
    };
    for (const auto& c : cases) {
        const TPanSetImport r = ImportPanSetText(c.Text);
        QStringList got;
        for (const QString& t : r.Colors)
            got << QString::fromStdString(ColorToHex(PanTextToColor(t)));
        EXPECT_EQ(got, c.Codes) << c.Text;
        EXPECT_EQ(r.Name, c.Name) << c.Text;
        EXPECT_EQ(r.Dropped, 0);
    }
    EXPECT_FALSE(ImportPanSetText("no colours here, #FFF is too short").Found());
    EXPECT_FALSE(ImportPanSetText("").Found());
}

// What the copy writes comes back as it was for any set name: a name that is a colour code, holds
// one or looks like a code list is the name, never a pan.
TEST(PanSets, ExportThenImportIsTheIdentityForAnyName) {
    const QStringList colors = {Text(RGBColor(63, 32, 28)), Text(RGBColor(0, 0, 0)),
                                Text(RGBColor(255, 254, 1))};
    for (const QString& name :
         {QString("Decade"), QString("Facade"), QString("Set 123456"), QString("CAFE00"), QString("#ABCDEF"),
          QString("a:b/c*d?\\"), QString("$#112233$"), QString(" spaced "), QString(""), QString("Übermalung 🎨"),
          QString("'quoted #102030'"), QString("x,y;z")}) {
        const TPanSetImport r = ImportPanSetText(ExportPanSetText(name, colors));
        EXPECT_EQ(r.Name, name);
        ASSERT_EQ(r.Colors.size(), colors.size()) << name.toStdString();
        for (qsizetype i = 0; i < colors.size(); ++i)
            EXPECT_EQ(PanTextToColor(r.Colors[i]), PanTextToColor(colors[i])) << name.toStdString();
    }
    // The largest set and more: the codes past it are counted as dropped, as in any text.
    QStringList many;
    for (int i = 0; i < kLargestMaxPanCount + 3; ++i)
        many << Text(RGBColor(uint8_t(i), 0, 0));
    const TPanSetImport r = ImportPanSetText(ExportPanSetText("Decade", many));
    EXPECT_EQ(r.Name, "Decade");
    EXPECT_EQ(r.Colors.size(), kLargestMaxPanCount);
    EXPECT_EQ(r.Dropped, 3);
}

TEST(PanSets, ImportKeepsAtMostTheLargestSetAndReadsOneMebibyte) {
    QString many = "big\n";
    for (int i = 0; i < 70; ++i)
        many += QString("#%1%1%1 ").arg(i, 2, 16, QChar('0'));
    const TPanSetImport r = ImportPanSetText(many);
    EXPECT_EQ(r.Colors.size(), kLargestMaxPanCount);
    EXPECT_EQ(r.Dropped, 6);
    EXPECT_EQ(QString::fromStdString(ColorToHex(PanTextToColor(r.Colors.last()))), "3F3F3F");

    QString huge = "name\n#102030\n" + QString(kPanSetTextLimit, 'x') + "#405060";
    EXPECT_EQ(ImportPanSetText(huge).Colors.size(), 1) << "nothing past the first MiB";
}

TEST(PanSets, RandomSegmentsCoverTheSet) {
    using S = std::vector<std::pair<int, int>>;
    EXPECT_EQ(RandomPanSegments(16), (S{{0, 5}, {5, 10}, {10, 15}}));
    EXPECT_EQ(RandomPanSegments(4), (S{{0, 3}})) << "at least one segment";
    EXPECT_EQ(RandomPanSegments(7), (S{{0, 6}}));
    EXPECT_EQ(RandomPanSegments(30).back(), std::make_pair(25, 29));
    EXPECT_EQ(RandomPanSegments(64).size(), 15u);
    EXPECT_EQ(RandomPanSegments(64).back(), std::make_pair(56, 63));
    EXPECT_TRUE(RandomPanSegments(1).empty());

    // Each segment is the straight blend of its ends; neighbours share the boundary.
    std::vector<TColor> c = {clBlack, clRed, clRed, clWhite};
    BlendPanSegments(c);
    EXPECT_EQ(c, (std::vector<TColor>{clBlack, RGBColor(85, 85, 85), RGBColor(170, 170, 170), clWhite}));

    std::mt19937 rng(7);
    const std::vector<TColor> r = RandomPanColors(16, rng);
    ASSERT_EQ(r.size(), 16u);
    for (TColor x : r)
        EXPECT_TRUE(GetRValue(x) < 255 && GetGValue(x) < 255 && GetBValue(x) < 255);
    std::vector<TColor> sorted = r;
    SortPansBySaturation(sorted);
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(RGBToHSV(sorted[i - 1]).S, RGBToHSV(sorted[i]).S);
}

TEST(PanSets, ThumbnailColumnsPickPansByPosition) {
    const QStringList pans = {Text(clRed), Text(clLime), Text(clBlue)};
    const QImage img = GeneratePanSetThumbnail(pans, QSize(5, 2), false);
    // Round(2 x / 4), halves to even: pans 0, 0, 1, 2, 2.
    const QRgb want[] = {qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 255)};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(img.pixel(x, 0), want[x]) << x;
        EXPECT_EQ(img.pixel(x, 1), want[x]) << x;
    }
    const TColor ryb = ColorToRYB(clLime);
    EXPECT_EQ(GeneratePanSetThumbnail(pans, QSize(5, 1), true).pixel(2, 0),
              qRgb(GetRValue(ryb), GetGValue(ryb), GetBValue(ryb)));
    EXPECT_EQ(GeneratePanSetThumbnail(pans, QSize(1, 1), false).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(GeneratePanSetThumbnail({}, QSize(4, 1), false).pixel(3, 0), qRgb(255, 255, 255));
    EXPECT_THROW(GeneratePanSetThumbnail(pans, QSize(0, 4), false), ELumiwash);
}

} // namespace
} // namespace lw
