// The shipped catalogues against the texts the program shows, a catalogue file that is missing or
// damaged, the language proposed from the environment, and the formatting of translated texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "uCommon.h"
#include "uTranslate.h"
#include "uUsageLog.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The msgids of a template (.pot): msgid lines with their continuation lines, C escapes undone.
std::set<std::string> TemplateIds(const fs::path& pot) {
    auto unquote = [](const std::string& line) {
        std::string out;
        const size_t a = line.find('"'), b = line.rfind('"');
        for (size_t i = a + 1; i < b; ++i) {
            if (line[i] != '\\' || i + 1 >= b) {
                out += line[i];
                continue;
            }
            const char c = line[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        return out;
    };
    std::set<std::string> ids;
    std::ifstream in(pot);
    std::string line;
    std::optional<std::string> id;
    while (std::getline(in, line)) {
        if (line.rfind("msgid ", 0) == 0) {
            id = unquote(line);
        } else if (id && !line.empty() && line[0] == '"') {
            *id += unquote(line);
        } else if (id) {
            if (!id->empty()) ids.insert(*id);
            id.reset();
        }
    }
    return ids;
}

// The frozen list of texts: one a line, "\n" a line break, "\\" a backslash, "#" lines are comments.
std::vector<std::string> BaselineIds(const fs::path& file) {
    std::vector<std::string> ids;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string t;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                const char c = line[++i];
                t += c == 'n' ? '\n' : c;
            } else {
                t += line[i];
            }
        }
        ids.push_back(t);
    }
    return ids;
}

// Every language the chooser offers but English (the texts' own language).
std::vector<std::string> TranslatedCodes() {
    std::vector<std::string> codes;
    for (int i = 1; i < kUILanguageCount; ++i)
        codes.push_back(LanguageIndexToCode(i));
    return codes;
}

// Each of today's texts that the program still uses has a translation in every shipped (compiled)
// catalogue; a fuzzy or empty entry does not count, as msgfmt leaves it out. Each language's share
// of the whole template is reported.
TEST(Catalogues, EveryShownTextIsTranslatedInEveryLanguage) {
    const fs::path source = LW_SOURCE_DIR;
    const std::set<std::string> templ = TemplateIds(source / "resources/locale/lumiwash.pot");
    ASSERT_GT(templ.size(), 200u) << "the template was not read";
    std::vector<std::string> baseline;
    for (const std::string& id : BaselineIds(source / "tests/data/translation-baseline.txt"))
        if (templ.count(id)) baseline.push_back(id);
    ASSERT_GT(baseline.size(), 200u) << "the baseline was not read";
    for (const std::string& code : TranslatedCodes()) {
        SCOPED_TRACE(code);
        TCatalogueEntries entries;
        std::string error;
        ASSERT_TRUE(ReadCatalogue(CataloguePath(code), &entries, &error)) << error;
        std::map<std::string, std::string> tr(entries.begin(), entries.end());
        std::vector<std::string> missing;
        for (const std::string& id : baseline) {
            auto it = tr.find(id);
            if (it == tr.end() || it->second.empty()) missing.push_back(id);
        }
        size_t translated = 0;
        for (const std::string& id : templ)
            if (auto it = tr.find(id); it != tr.end() && !it->second.empty()) ++translated;
        std::printf("catalogue %-5s %4zu of %4zu template texts translated (%5.1f %%)\n", code.c_str(),
                    translated, templ.size(), 100.0 * translated / templ.size());
        std::string list;
        for (const std::string& m : missing)
            list += "\n  \"" + m + "\"";
        EXPECT_TRUE(missing.empty()) << missing.size() << " texts lack a translation:" << list;
    }
}

// Texts shown side by side for different things keep different words in every language (the
// pigment adjuster and the eraser are two buttons of one row; the water keys one menu).
TEST(Catalogues, NeighboursKeepDistinctWords) {
    const std::pair<const char*, const char*> pairs[] = {
        {"Rubber", "Eraser"}, {"More water", "Less water"}, {"Alpha 64 short", "Alpha 64 long"}};
    for (const std::string& code : TranslatedCodes()) {
        SCOPED_TRACE(code);
        TCatalogueEntries entries;
        std::string error;
        ASSERT_TRUE(ReadCatalogue(CataloguePath(code), &entries, &error)) << error;
        const std::map<std::string, std::string> tr(entries.begin(), entries.end());
        for (const auto& [a, b] : pairs) {
            ASSERT_TRUE(tr.count(a) && tr.count(b)) << a << " / " << b;
            EXPECT_NE(tr.at(a), tr.at(b)) << a << " / " << b;
        }
    }
}

// A translation keeps the placeholders of its text (msgfmt --check verifies the c-format ones; the
// rest are shown as they are), and a menu caption keeps an accelerator when the English one has it.
TEST(Catalogues, MenuCaptionsKeepTheirAccelerator) {
    for (const std::string& code : TranslatedCodes()) {
        SCOPED_TRACE(code);
        TCatalogueEntries entries;
        std::string error;
        ASSERT_TRUE(ReadCatalogue(CataloguePath(code), &entries, &error)) << error;
        for (const auto& [id, str] : entries) {
            if (id.empty() || str.empty()) continue;
            const size_t p = id.find('&');
            const bool accel = p != std::string::npos && p + 1 < id.size() &&
                               std::isalpha(static_cast<unsigned char>(id[p + 1]));
            if (accel) {
                EXPECT_NE(str.find('&'), std::string::npos) << "\"" << id << "\" -> \"" << str << "\"";
            }
        }
    }
}

class CatalogueFiles : public ::testing::Test {
protected:
    void SetUp() override {
        FSaved = LocaleFolder();
        FDir = fs::temp_directory_path() / ("lw-catalogues-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FDir);
        FGerman = ReadAll(CataloguePath("de"));
        ASSERT_GT(FGerman.size(), 1000u);
    }
    void TearDown() override {
        SetLocaleFolder(FSaved);
        UseLanguage("en_US");
        fs::remove_all(FDir);
    }
    // A locale folder holding one catalogue with these bytes under the code.
    void Catalogue(const std::string& code, const std::string& bytes) {
        fs::create_directories(FDir / code / "LC_MESSAGES");
        std::ofstream(FDir / code / "LC_MESSAGES" / "lumiwash.mo", std::ios::binary) << bytes;
    }
    static void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
    static uint32_t Get32(const std::string& b, size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    fs::path FSaved, FDir;
    std::string FGerman;
};

// Each damage is refused by the reader; the language then gives English and says so in one line,
// however often it is applied; a sound catalogue beside it still translates.
TEST_F(CatalogueFiles, DamagedOrMissingCatalogueGivesEnglishAndOneLine) {
    std::string badMagic = FGerman;
    Put32(badMagic, 0, 0x12345678u);
    std::string tablesOut = FGerman;
    Put32(tablesOut, 12, static_cast<uint32_t>(FGerman.size()) - 4); // msgid table at the end
    std::string textOut = FGerman;
    const uint32_t strTable = Get32(FGerman, 16);
    Put32(textOut, strTable + 8 + 4, static_cast<uint32_t>(FGerman.size()) + 100); // 2nd msgstr offset
    std::string longText = FGerman;
    Put32(longText, strTable + 8, 0x7fffffffu); // 2nd msgstr length
    std::string badHash = FGerman;
    ASSERT_GT(Get32(FGerman, 20), 0u);
    for (uint32_t i = 0; i < Get32(FGerman, 20); ++i)
        Put32(badHash, Get32(FGerman, 24) + i * 4, Get32(FGerman, 8) + 5); // every slot names message n + 4
    std::string unended = FGerman;
    const uint32_t idAt = Get32(FGerman, Get32(FGerman, 12) + 8 + 4), idLen = Get32(FGerman, Get32(FGerman, 12) + 8);
    unended[idAt + idLen] = 'x'; // 2nd msgid loses its NUL
    struct Case {
        const char* code;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"fr", FGerman.substr(0, FGerman.size() / 2), "outside the file"},
        {"es", FGerman.substr(0, 20), "too short"},
        {"fi", badMagic, "magic"},
        {"hr", tablesOut, "past the end"},
        {"ko", textOut, "outside the file"},
        {"it", longText, "outside the file"},
        {"pt", unended, "not ended"},
        {"ja", "", "too short"},
        {"zh_TW", badHash, "hash table names"},
    };
    Catalogue("de", FGerman);
    for (const Case& c : cases)
        Catalogue(c.code, c.bytes);
    SetLocaleFolder(FDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string error;
        EXPECT_FALSE(ReadCatalogue(CataloguePath(c.code), nullptr, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        UseLanguage("de");
        ASSERT_STREQ(_("Error"), "Fehler");
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(UseLanguage(c.code));
        EXPECT_STREQ(_("Error"), "Error");
        EXPECT_STREQ(_("&File"), "&File");
        EXPECT_FALSE(CatalogueUsable());
        EXPECT_TRUE(UseLanguage(c.code));
        EXPECT_STREQ(_("Error"), "Error");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("Damaged catalogue"), std::string::npos) << err;
        EXPECT_NE(err.find(CataloguePath(c.code).string()), std::string::npos) << err;
        EXPECT_EQ(CurrentLanguage(), c.code);
    }
    // Missing: Arabic has no file here; English needs none and says nothing.
    ::testing::internal::CaptureStderr();
    UseLanguage("ar");
    EXPECT_STREQ(_("Error"), "Error");
    UseLanguage("en_US");
    EXPECT_STREQ(_("Error"), "Error");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("No catalogue for the language ar"), std::string::npos) << err;
    UseLanguage("de");
    EXPECT_STREQ(_("Error"), "Fehler");
    EXPECT_TRUE(CatalogueUsable());
}

// One English word with two meanings: each context finds its own translation, never the plain
// one or the other context's; a context without an entry gives the English text.
TEST_F(CatalogueFiles, TextsWithAContextKeepTheirOwnTranslation) {
    fs::create_directories(FDir / "de" / "LC_MESSAGES");
    std::ofstream(FDir / "de.po") << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                     "msgctxt \"view tool\"\nmsgid \"Pan\"\nmsgstr \"Verschieben\"\n\n"
                                     "msgctxt \"paint pan\"\nmsgid \"Pan\"\nmsgstr \"N\u00e4pfchen\"\n\n"
                                     "msgid \"Pan\"\nmsgstr \"Pfanne\"\n";
    const std::string mo = (FDir / "de" / "LC_MESSAGES" / "lumiwash.mo").string();
    if (std::system(("msgfmt -o '" + mo + "' '" + (FDir / "de.po").string() + "'").c_str()) != 0)
        GTEST_SKIP() << "no msgfmt";
    SetLocaleFolder(FDir);
    ASSERT_TRUE(UseLanguage("de"));
    EXPECT_STREQ(C_("view tool", "Pan"), "Verschieben");
    EXPECT_STREQ(C_("paint pan", "Pan"), "N\u00e4pfchen");
    EXPECT_STREQ(_("Pan"), "Pfanne");
    EXPECT_STREQ(C_("brush", "Pan"), "Pan");
    EXPECT_STREQ(C_(nullptr, "Pan"), "Pfanne");
    EXPECT_STREQ(C_("view tool", "Zoom"), "Zoom");
    EXPECT_STREQ(C_("view tool", ""), "");
    UseLanguage("en_US");
    EXPECT_STREQ(C_("view tool", "Pan"), "Pan");
}

// A text the catalogue lacks shows in English and leaves one line in the usage log, once per
// language and text, whether asked with or without a context; texts it holds, texts without a
// letter and English leave none.
TEST_F(CatalogueFiles, MissingEntryGivesEnglishAndOneUsageLogLine) {
    fs::create_directories(FDir / "de" / "LC_MESSAGES");
    std::ofstream(FDir / "de.po") << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                     "msgid \"Error\"\nmsgstr \"Fehler\"\n\n"
                                     "msgid \"Alpha\"\nmsgstr \"Alpha\"\n";
    const std::string mo = (FDir / "de" / "LC_MESSAGES" / "lumiwash.mo").string();
    if (std::system(("msgfmt -o '" + mo + "' '" + (FDir / "de.po").string() + "'").c_str()) != 0)
        GTEST_SKIP() << "no msgfmt";
    TModUserData userData{fs::path()};
    ModUserData = &userData;
    const std::vector<std::string>& log = userData.UsageLog.FMessageLog;
    SetLocaleFolder(FDir);
    UseLanguage("en_US");
    EXPECT_STREQ(_("More water"), "More water");
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(UseLanguage("de"));
    EXPECT_STREQ(_("Error"), "Fehler");
    EXPECT_STREQ(_("Alpha"), "Alpha"); // translated as itself: no gap
    EXPECT_STREQ(_("12 %"), "12 %");
    EXPECT_TRUE(log.empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(_("More water"), "More water");
        EXPECT_STREQ(C_("paint pan", "Pan"), "Pan");
    }
    ModUserData = nullptr;
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("de translation of \"More water\""), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("\"Pan\""), std::string::npos) << log[1];
}

// A catalogue written on a machine of the other byte order reads the same.
TEST_F(CatalogueFiles, OtherByteOrderReads) {
    TCatalogueEntries native;
    std::string error;
    ASSERT_TRUE(ReadCatalogue(CataloguePath("de"), &native, &error)) << error;
    std::string swapped = FGerman;
    auto swap32 = [&](size_t at) { Put32(swapped, at, __builtin_bswap32(Get32(FGerman, at))); };
    for (size_t at = 0; at < 28; at += 4)
        swap32(at);
    const uint32_t n = Get32(FGerman, 8);
    for (uint32_t table : {Get32(FGerman, 12), Get32(FGerman, 16)})
        for (uint32_t i = 0; i < n * 2; ++i)
            swap32(table + i * 4);
    for (uint32_t i = 0; i < Get32(FGerman, 20); ++i)
        swap32(Get32(FGerman, 24) + i * 4);
    Catalogue("de", swapped);
    TCatalogueEntries read;
    ASSERT_TRUE(ReadCatalogue(FDir / "de" / "LC_MESSAGES" / "lumiwash.mo", &read, &error)) << error;
    EXPECT_EQ(read, native);
}

TEST(Languages, ProposedFromTheLocaleName) {
    const std::pair<const char*, int> cases[] = {
        {"de_DE.UTF-8", uiGerman},   {"de", uiGerman},        {"DE_at", uiGerman},
        {"ja_JP.UTF-8", uiJapanese}, {"zh_TW.UTF-8", uiChinese}, {"zh_CN", uiChinese},
        {"pt_BR@euro", uiPortuguese}, {"fr_CA", uiFrench},     {"es_MX.utf8", uiSpanish},
        {"fi_FI", uiFinnish},        {"hr_HR", uiCroatian},    {"ko_KR.EUC-KR", uiKorean},
        {"it_CH", uiItalian},        {"ar_EG.UTF-8", uiArabic},
        {"en_GB.UTF-8", uiEnglish},  {"C", uiEnglish},         {"C.UTF-8", uiEnglish},
        {"POSIX", uiEnglish},        {"", uiEnglish},          {"xx_YY", uiEnglish},
        {"kok_IN", uiEnglish}, // Konkani, not Korean
        {"dee", uiEnglish},          {"nl_NL", uiEnglish},
    };
    for (auto [name, index] : cases)
        EXPECT_EQ(LanguageIndexFromLocaleName(name), index) << name;
}

// LC_ALL before LC_MESSAGES before LANG, an empty one counting as unset, as the C library reads them.
TEST(Languages, ProposedFromTheEnvironment) {
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* v : vars)
        saved[v] = std::getenv(v) ? std::optional<std::string>(std::getenv(v)) : std::nullopt;
    struct Case {
        const char *all, *messages, *lang;
        int index;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", uiGerman}, {"", "", "ja_JP.UTF-8", uiJapanese},
        {"C", nullptr, "de_DE.UTF-8", uiEnglish},     {nullptr, "ko_KR", "de_DE", uiKorean},
        {"fr_FR", "ko_KR", "de_DE", uiFrench},        {nullptr, nullptr, "sv_SE.UTF-8", uiEnglish},
        {nullptr, nullptr, nullptr, uiEnglish},
    };
    for (const Case& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang};
        for (int i = 0; i < 3; ++i)
            values[i] ? setenv(vars[i], values[i], 1) : unsetenv(vars[i]);
        DetectedLanguageIndex = -1;
        EXPECT_EQ(DetectLanguageIndexFromEnvironment(), c.index) << (c.lang ? c.lang : "(none)");
        EXPECT_EQ(DetectedLanguageIndex, c.index);
    }
    for (const char* v : vars)
        saved[v] ? setenv(v, saved[v]->c_str(), 1) : unsetenv(v);
    DetectedLanguageIndex = 0;
}

TEST(Translation, FormatFillsPlaceholdersInOrderOrByNumber) {
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* want;
    };
    const Case cases[] = {
        {"Packing [%s]...", {"a.qaw"}, "Packing [a.qaw]..."},
        {"%2$s を %1$s に", {"A", "B"}, "B を A に"},
        {"%s -> %s", {"x"}, "x -> %s"},          // a placeholder without an argument stays
        {"%3$s", {"x"}, "%3$s"},                 // so does a number beyond them
        {"100%% %s", {"done"}, "100% done"},
        {"%d%s", {"!"}, "%d!"},                  // only %s is filled
        {"ends with %", {}, "ends with %"},
        {"%s", {"%s"}, "%s"},                    // an argument is not read again
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTr(c.format, c.args), c.want) << c.format;
}

} // namespace
} // namespace lw
