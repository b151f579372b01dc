/*
 * Exercises the settings file object from parsing text through typed reads and writes to saving on
 * disk. Most tests fill an object, turn it into text or a file, and load that into a second
 * object, so that what is checked has passed through the written form and not just memory. Section
 * and key names are matched without regard to case, and values are held as UTF-8 whatever encoding
 * the bytes came in. The encoding found on reading and the one used for writing are separate
 * settings. Tests that touch the disk each work in an emptied folder, which lets them count
 * leftover files.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "uCp1252.h"
#include "uIniFile.h"

namespace fs = std::filesystem;
using namespace lw;

namespace {

// Deleting first matters where a loop asks for the same name again: each round starts without the
// file of the round before.
fs::path Fresh(const std::string& name) {
    const fs::path dir = test::TempHome() / "ini" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// next read. Binary mode keeps line ends as given.
void WriteRaw(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// UTF-16 bytes with byte-order mark.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string out;
    // The mark goes through the same byte swap as the text, so it comes out as FF FE or FE FF to
    // match. The euro sign, U+20AC, becomes AC 20 in little-endian order and 20 AC in big-endian
    // order.
    for (char16_t u : std::u16string(1, u'\uFEFF') + std::u16string(text)) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// A failed read turns into text that no expected content equals, so a comparison reports it and no
// empty optional is dereferenced.
std::string ReadRaw(const fs::path& p) {
    return ReadFileBytes(p).value_or("<missing>");
}

} // namespace

TEST(IniFile, RoundTripKeepsOrderAndReplacesInPlace) {
    const fs::path file = Fresh("order") / "Settings.cfg";
    {
        TIniFile ini(file);
        ini.WriteString("Zeta", "b", "two");
        // Only the first equals sign of a line divides key from value, and a semicolon within a
        // value starts no comment.
        ini.WriteString("Alpha", "z", "x = y; not a comment");
        ini.WriteInteger("Zeta", "a", -12);
        ini.WriteBool("Alpha", "On", true);
        ini.WriteBool("Alpha", "Off", false);
        ini.WriteFloat("Zeta", "f", 0.1);
        // A single needs its own writer: 0.3f widened to double is about 0.300000012, and the file
        // would show those extra digits instead of 0.3.
        ini.WriteSingle("Zeta", "s", 0.3f);
        ini.WriteString("zeta", "B", "TWO"); // same section and key, other case: replaced in place
        ASSERT_TRUE(ini.UpdateFile()) << ini.LastError();
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(ReadRaw(file), "[Zeta]\nb=TWO\na=-12\nf=0.1\ns=0.3\n\n"
                             "[Alpha]\nz=x = y; not a comment\nOn=TRUE\nOff=FALSE\n\n");

    TIniFile ini(file);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Zeta", "Alpha"}));
    EXPECT_EQ(ini.ReadSection("ZETA"), (std::vector<std::string>{"b", "a", "f", "s"}));
    EXPECT_EQ(ini.ReadString("alpha", "Z", "-"), "x = y; not a comment");
    EXPECT_EQ(ini.ReadInteger("Zeta", "a", 0), -12);
    EXPECT_TRUE(ini.ReadBool("Alpha", "On", false));
    EXPECT_FALSE(ini.ReadBool("Alpha", "Off", true));
    EXPECT_EQ(ini.ReadFloat("Zeta", "f", 0), 0.1);
    // The stored 0.3 is read as a double that differs from 0.3f, so it is narrowed before
    // comparing.
    EXPECT_EQ(static_cast<float>(ini.ReadFloat("Zeta", "s", 0)), 0.3f);
    EXPECT_EQ(ini.ReadString("Zeta", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Nowhere", "b", "dflt"), "dflt");
}

TEST(IniFile, ParsesTheWaysFilesAreWritten) {
    TIniFile ini;
    // The text mixes line ends, loose spaces, a header repeated in other case and a header without
    // its closing bracket. Spaces around names and values are trimmed, while those inside a name
    // stay.
    ini.SetText("orphan=1\r\n"
                "  [ Main ]  \r\n"
                "; a comment\r\n"
                "  Key One =  spaced value  \r\n"
                "eq=a=b\r\n"
                "quoted=\"kept\"\r\n"
                "path=C:\\Art\\pic.png\r\n"
                "bare\r\n"
                "\r\n"
                "[Other]\n"
                "k=1\n"
                "[MAIN]\n"
                "late=merged\n"
                "[NoEnd\n"
                "x=y");
    // Lines ahead of the first header are reached under an empty section name, which ReadSections
    // leaves out of its list.
    EXPECT_EQ(ini.ReadString("", "orphan", ""), "1");
    EXPECT_EQ(ini.ReadString("Main", "key one", ""), "spaced value");
    EXPECT_EQ(ini.ReadString("Main", "eq", ""), "a=b");
    EXPECT_EQ(ini.ReadString("Main", "quoted", ""), "\"kept\"");
    EXPECT_EQ(ini.ReadString("Main", "path", ""), "C:\\Art\\pic.png");
    // A line without an equals sign still counts as a key that exists.
    EXPECT_TRUE(ini.ValueExists("Main", "bare"));
    // The second header, in capitals, reopens the first section, so its key is found there and the
    // section is listed once.
    EXPECT_EQ(ini.ReadString("Main", "late", ""), "merged");
    EXPECT_EQ(ini.ReadString("NoEnd", "x", ""), "y");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "Other", "NoEnd"}));
    // Lines before the first header survive a rewrite, still without a header.
    EXPECT_EQ(ini.GetText().substr(0, 10), "orphan=1\n\n");
}

TEST(IniFile, TypedReadsTakeTheDefaultOnBadText) {
    struct Case {
        const char* text;
        int32_t asInt;  // default 99
        double asFloat; // default -1
        int asBool;     // default: 2 means "default kept" (read with false and with true)
    };
    // Hexadecimal forms are for integers: $1F gives 1 x 16 + 15 = 31, while the float read keeps
    // its default. A comma serves as a decimal point. 4294967296 is one past the largest unsigned
    // 32-bit value, so ReadInteger keeps 99; ReadBool still sees a number other than zero and
    // gives true.
    const Case cases[] = {
        {"12", 12, 12, 1},      {" -7 ", -7, -7, 1},
        {"+3", 3, 3, 1},        {"$1F", 31, -1, 1},
        {"0x10", 16, -1, 1},    {"0", 0, 0, 0},
        {"1.5", 99, 1.5, 2},    {"1,5", 99, 1.5, 2},
        {"-2e3", 99, -2000, 2}, {"TRUE", 99, -1, 1},
        {"false", 99, -1, 0},   {"yes", 99, -1, 2},
        {"", 99, -1, 2},        {"1.2.3", 99, -1, 2},
        {"12abc", 99, -1, 2},   {"4294967296", 99, 4294967296.0, 1},
    };
    for (const Case& c : cases) {
        TIniFile ini;
        ini.WriteString("S", "k", c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ini.ReadInteger("S", "k", 99), c.asInt);
        EXPECT_EQ(ini.ReadFloat("S", "k", -1), c.asFloat);
        // Reading with both defaults proves the default was kept; with one, a parsed value might
        // happen to agree with it.
        if (c.asBool == 2) {
            EXPECT_FALSE(ini.ReadBool("S", "k", false));
            EXPECT_TRUE(ini.ReadBool("S", "k", true));
        } else {
            // The default passed is the opposite of the expected answer, so a read that merely
            // fell back to it would fail here.
            EXPECT_EQ(ini.ReadBool("S", "k", c.asBool == 0), c.asBool == 1);
        }
    }
    TIniFile ini;
    ini.WriteInteger("S", "big", 4294967296LL);
    EXPECT_EQ(ini.ReadInt64("S", "big", 0), 4294967296LL);
}

TEST(IniFile, NothingWrittenCanBreakTheFileApart) {
    TIniFile ini;
    // Line breaks in the value become spaces, which leaves the bracketed name in mid-line where it
    // cannot open a section.
    ini.WriteString("S", "a=b", "v\n[Evil]\nx=1");
    ini.WriteString("S\n[T]", "k", "v");
    TIniFile back;
    back.SetText(ini.GetText());
    EXPECT_FALSE(back.SectionExists("Evil"));
    EXPECT_FALSE(back.SectionExists("T"));
    // The key was written as a=b and is found as a_b, because a raw equals sign would have cut the
    // name short.
    EXPECT_EQ(back.ReadString("S", "a_b", ""), "v [Evil] x=1");
    // The two are S and the section whose name held a line break: it stays one section under an
    // altered name.
    EXPECT_EQ(back.ReadSections().size(), 2u);
}

// Whatever name the program writes a value under, it reads the value back under the same name after
// the file went to disk and came back, and no other entry changes.
TEST(IniFile, AnyKeyRoundTripsThroughTheFile) {
    // Written raw, these names would read as headers, comments, separators or extra lines, or lose
    // their outer space.
    const char* keys[] = {"[Evil]", ";comment", "a=b", " [pad ", "line\nbreak", "=", "[x]", "plain"};
    TIniFile ini;
    ini.WriteString("S", "first", "1");
    for (int i = 0; i < 8; ++i)
        ini.WriteInteger("S", keys[i], 100 + i);
    ini.WriteString("S", "last", "2");
    TIniFile back;
    back.SetText(ini.GetText());
    // A single section shows that neither bracketed key was taken for a header. The values 100 to
    // 107 differ, so two keys falling together would show as a wrong number.
    EXPECT_EQ(back.ReadSections(), std::vector<std::string>{"S"});
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_TRUE(back.ValueExists("S", keys[i]));
        EXPECT_EQ(back.ReadInteger("S", keys[i], -1), 100 + i);
    }
    EXPECT_EQ(back.ReadString("S", "first", ""), "1");
    EXPECT_EQ(back.ReadString("S", "last", ""), "2");
    // Deletion has to find a key by the caller's spelling too, just as reading does.
    back.DeleteKey("S", "[Evil]");
    EXPECT_FALSE(back.ValueExists("S", "[Evil]"));
    EXPECT_EQ(back.ReadInteger("S", ";comment", -1), 101);
}

// One byte that is not UTF-8 is read as its ANSI character; every other value keeps its UTF-8 text,
// also after a byte-order mark. A save then writes clean UTF-8 that reads back the same.
TEST(IniFile, StrayByteGarblesNothingElse) {
    const std::string zh = "\xE4\xB8\xAD\xE6\x96\x87", cafe = "caf\xC3\xA9";
    for (const char* bom : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(*bom ? "bom" : "no bom");
        const fs::path file = Fresh("stray") / "a.ini";
        WriteRaw(file, std::string(bom) + "[M]\na=" + zh + "\nb=x\xE9y\nc=" + cafe + "\n");
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadString("M", "a", ""), zh);
        // The lone byte E9 stands for U+00E9 in the code page, which UTF-8 writes as C3 A9.
        EXPECT_EQ(ini.ReadString("M", "b", ""), "x\xC3\xA9y");
        EXPECT_EQ(ini.ReadString("M", "c", ""), cafe);
        // One bad byte beside valid multi-byte text must not turn the whole file into ANSI, or the
        // Chinese text would be decoded byte by byte.
        EXPECT_EQ(ini.ReadEncoding(), *bom ? TTextEncoding::teUTF8BOM : TTextEncoding::teUTF8);
        // Saving uses Encoding, not what was detected, so a file that had a byte-order mark keeps
        // it only when this is copied over.
        ini.Encoding = ini.ReadEncoding();
        ASSERT_TRUE(ini.UpdateFile());
        const std::string saved = ReadRaw(file);
        EXPECT_TRUE(IsValidUtf8(std::string_view(saved).substr(std::string(bom).size())));
        TIniFile again(file);
        again.Encoding = again.ReadEncoding();
        EXPECT_EQ(again.ReadString("M", "a", ""), zh);
        EXPECT_EQ(again.ReadString("M", "b", ""), "x\xC3\xA9y");
        ASSERT_TRUE(again.UpdateFile());
        // A second load and save must give the same bytes: the repair happens once and does not
        // pile up.
        EXPECT_EQ(ReadRaw(file), saved);
    }
}

TEST(Cp1252, EveryByteDecodesAsTheCodePageTableSaysAndRoundTrips) {
    // The code page's table for 0x80..0x9F (the rest is Latin-1). The five bytes it leaves
    // undefined decode to the C1 control of the same number, as Windows' best-fit conversion does.
    const char32_t high[32] = {U'\u20AC', 0x81,      U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020',
                               U'\u2021', U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', 0x8D,
                               U'\u017D', 0x8F,      0x90,      U'\u2018', U'\u2019', U'\u201C', U'\u201D',
                               U'\u2022', U'\u2013', U'\u2014', U'\u02DC', U'\u2122', U'\u0161', U'\u203A',
                               U'\u0153', 0x9D,      U'\u017E', U'\u0178'};
    for (int b = 0; b < 256; ++b) {
        // Byte 0x80 takes entry 0, the euro sign, and 0x9F takes entry 31. Bytes outside that
        // range stand for the code point of the same number, such as 0xE9 for U+00E9.
        const char32_t want = b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char32_t(b);
        EXPECT_EQ(Cp1252ToUnicode(static_cast<unsigned char>(b)), want) << std::hex << b;
        std::string utf8;
        AppendUtf8(utf8, want);
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Cp1252ToUtf8(byte), utf8) << std::hex << b;
        EXPECT_EQ(Utf8ToCp1252(utf8), byte) << std::hex << b;
        EXPECT_EQ(UnicodeToCp1252(want), b) << std::hex << b;
    }
    EXPECT_EQ(Cp1252ToUtf8("\x8A\x84\x8E"), "Š„Ž");
    // One question mark is written per character, not per byte: the three-byte character gives one
    // and the stray byte the other.
    EXPECT_EQ(Utf8ToCp1252("画\xFF"), "??");
    // A character the code page lacks gives -1, since 0 is itself a valid byte.
    EXPECT_EQ(UnicodeToCp1252(U'\u20AD'), -1);
}

TEST(IniFile, EraseSectionAndDeleteKey) {
    TIniFile ini;
    ini.SetText("[A]\nx=1\ny=2\n[B]\nz=3\n");
    ini.DeleteKey("a", "X");
    ini.EraseSection("b");
    // Erasing a section that does not exist is allowed and changes nothing.
    ini.EraseSection("missing");
    EXPECT_EQ(ini.ReadSection("A"), std::vector<std::string>{"y"});
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"A"});
    EXPECT_EQ(ini.ReadSectionValues("A"), (std::vector<std::pair<std::string, std::string>>{{"y", "2"}}));

    // A large section (looked up through its index) after a deletion in its middle.
    TIniFile big;
    for (int i = 0; i < 40; ++i)
        big.WriteInteger("Big", "Key" + std::to_string(i), i);
    big.DeleteKey("BIG", "key20");
    // The deletion moved Key39 from position 39 to 38. An index still holding old positions would
    // miss it, and the write would add a second entry or change the wrong one.
    big.WriteInteger("Big", "Key39", 390);
    TIniFile back;
    back.SetText(big.GetText());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(back.ReadInteger("big", "KEY" + std::to_string(i), -1), i == 20   ? -1
                                                                          : i == 39 ? 390
                                                                                    : i)
            << i;
    // 40 keys less the deleted one: the last write replaced a value and added no line.
    EXPECT_EQ(back.ReadSection("Big").size(), 39u);
}

TEST(IniFile, ReadsEveryEncodingAndWritesTheChosenOne) {
    struct Case {
        const char* name;
        std::string bytes;
        TTextEncoding expected;
    };
    const Case cases[] = {
        {"utf8", "[M]\nk=caf\xC3\xA9 \xE2\x82\xAC\n", TTextEncoding::teUTF8},
        {"utf8 bom", "\xEF\xBB\xBF[M]\nk=caf\xC3\xA9 \xE2\x82\xAC\n", TTextEncoding::teUTF8BOM},
        {"cp1252", "[M]\nk=caf\xE9 \x80\n", TTextEncoding::teANSI},
        {"utf16le", Utf16(u"[M]\r\nk=caf\u00E9 \u20AC\r\n", false), TTextEncoding::teUTF16LE},
        {"utf16be", Utf16(u"[M]\nk=caf\u00E9 \u20AC\n", true), TTextEncoding::teUTF16BE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Fresh("enc") / "a.ini";
        WriteRaw(file, c.bytes);
        TIniFile ini(file);
        // The marks settle three of the cases. Without one, the bytes decide: E9 followed by a
        // space is not valid UTF-8, and no valid multi-byte text stands beside it, so the file is
        // read as ANSI.
        EXPECT_EQ(ini.ReadEncoding(), c.expected);
        EXPECT_EQ(ini.ReadString("M", "k", ""), "caf\xC3\xA9 \xE2\x82\xAC");
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ReadRaw(file), "[M]\nk=caf\xC3\xA9 \xE2\x82\xAC\n\n"); // written as UTF-8
    }
    TIniFile ini;
    // The last character has no place in the code page, so the ANSI text below shows a question
    // mark for it.
    ini.WriteString("M", "k", "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD");
    ini.Encoding = TTextEncoding::teANSI;
    EXPECT_EQ(ini.GetText(), "[M]\nk=caf\xE9 \x80 ?\n\n");
    ini.Encoding = TTextEncoding::teUTF8BOM;
    EXPECT_EQ(ini.GetText().substr(0, 4), "\xEF\xBB\xBF[");
    ini.Encoding = TTextEncoding::teUTF16LE;
    // The character lost in the ANSI text is back here: changing Encoding affects the text
    // produced, not the values held.
    TIniFile back;
    back.SetText(ini.GetText());
    EXPECT_EQ(back.ReadString("M", "k", ""), "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD");
}

TEST(IniFile, AFrozenFileIsNeitherRewrittenNorCreatedAgain) {
    const fs::path dir = Fresh("frozen");
    const fs::path file = dir / "L.cfg";
    WriteRaw(file, "[Main]\nA=1\n");
    TIniFile ini(file);
    ini.Freeze();
    ini.WriteString("Main", "A", "2");
    // A frozen object reports success without writing, so true is no proof that the change reached
    // the disk.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadRaw(file), "[Main]\nA=1\n");
    // Removed from under it (a factory reset): it stays removed.
    fs::remove_all(dir);
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(fs::exists(dir));
}

TEST(IniFile, FailedWriteLeavesTheOldFile) {
    const fs::path dir = Fresh("fail");
    const fs::path file = dir / "Usage.log";
    WriteRaw(file, "[Main]\nSessionCount=7\n");

    TIniFile ini(file);
    ini.WriteString("Main", "Padding", std::string(4096, 'x'));

    // Make every write beyond 1 kB fail (works for root too, unlike permissions).
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. Ignored, it lets the write return an error that
    // UpdateFile can report.
    auto prevSig = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowering just the soft limit lets the test raise it again afterwards without special rights.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = ini.UpdateFile();
    // The limit holds for the whole process, so it is restored before the checks, whose own output
    // might go to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, prevSig);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(ini.LastError().empty());
    // The changes still count as unsaved after the failure, which is what makes a later retry
    // meaningful.
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ReadRaw(file), "[Main]\nSessionCount=7\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "temporary file left";

    // Once the disk takes it again, the same object writes the whole content.
    ASSERT_TRUE(ini.UpdateFile());
    // A new object reads the file, so this looks at the disk and not at values still in memory.
    EXPECT_EQ(TIniFile(file).ReadString("Main", "Padding", "").size(), 4096u);

    // A folder that does not exist is a failure too, not a silent success.
    TIniFile lost(dir / "no" / "such" / "folder.ini");
    lost.WriteString("A", "b", "c");
    EXPECT_FALSE(lost.UpdateFile());
}

// Something other than a readable file where the file should be: the object is empty, LoadFailed is
// set and the reason names the path. A missing target of a link reads as a missing file.
TEST(IniFile, WhatIsNotAFileIsRefusedWithItsPathAndReason) {
    const fs::path dir = Fresh("notafile");
    fs::create_directories(dir / "folder.cfg");
    // Opening a pipe for reading normally waits for a writer. None exists here, so a load that did
    // not check the file type could hang.
    mkfifo((dir / "pipe.cfg").c_str(), 0600);
    WriteRaw(dir / "huge.cfg", "[A]\nk=1\n");
    const struct {
        const char* Name;
        const char* Reason;
    } cases[] = {{"folder.cfg", "Is a directory"}, {"pipe.cfg", "Invalid argument"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIniFile ini(dir / c.Name);
        EXPECT_TRUE(ini.LoadFailed());
        EXPECT_NE(ini.LastError().find((dir / c.Name).string() + ": " + c.Reason), std::string::npos)
            << ini.LastError();
        EXPECT_TRUE(ini.ReadSections().empty());
    }
    TIniFile folder(dir / "folder.cfg");
    // Values can still be set after a failed load; it is the save that is refused, and the folder
    // stays in place.
    folder.WriteString("A", "k", "2");
    EXPECT_FALSE(folder.UpdateFile());
    EXPECT_NE(folder.LastError().find("Is a directory"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir / "folder.cfg"));
    std::string error;
    // The file holds 8 bytes against a limit of 4, and the result is empty rather than the first 4
    // bytes.
    EXPECT_FALSE(ReadFileBytes(dir / "huge.cfg", &error, 4));
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;

    fs::create_symlink(dir / "gone", dir / "link.cfg");
    TIniFile dangling(dir / "link.cfg");
    EXPECT_FALSE(dangling.LoadFailed());
}

TEST(IniFile, RewriteKeepsThePermissionBits) {
    const fs::path file = Fresh("perm") / "secret.cfg";
    WriteRaw(file, "[A]\nk=1\n");
    // Owner-only access is narrower than what a new file usually gets, so a save that replaced the
    // file without copying its bits would show.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    TIniFile ini(file);
    ini.WriteString("A", "k", "2");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
