/*
 * Checks how a Windows language id becomes an interface language, how applying a language switches
 * the message catalogue, and how the build date, the configuration paths and the saved-session
 * test come out. The language state, the detected index, the current catalogue and the global
 * paths are shared by the whole process. Tests that switch the catalogue therefore run on a
 * fixture that resets it, while the others put back by hand what they change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "TestSupport.h"
#include "uCommon.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"

using namespace lw;

namespace {
// Puts the language back to English after a test that switches it.
struct LanguageFixture : ::testing::Test {
    void TearDown() override {
        // The fresh state also replaces the change handler, which refers to a counter on the
        // finished test's stack. The catalogue is kept apart from the state, as SetIndex shows
        // below, so it needs its own call.
        LanguageState = TLanguageState{};
        DetectedLanguageIndex = 0;
        UseLanguage("en_US");
    }
};
} // namespace

TEST_F(LanguageFixture, DetectLanguageIndexMapsPrimaryIdsOnly) {
    struct Case {
        uint16_t langId;
        int index;
        const char* code;
    };
    const Case cases[] = {
        {12, uiFrench, "fr"},         {1, uiArabic, "ar"},
        {0x0407, uiEnglish, "en_US"}, // a full LANGID is not mapped
        {7, uiGerman, "de"},          {4, uiChinese, "zh_TW"},
        {17, uiJapanese, "ja"},       {22, uiPortuguese, "pt"},
        {9, uiEnglish, "en_US"},      {0, uiEnglish, "en_US"},
    };
    // 0x0407 has 7, German, in its low ten bits, yet passed whole it has to come out as English:
    // an id goes through PrimaryLangID first.
    for (const Case& c : cases) {
        TLanguageState state;
        int changes = 0;
        state.SetOnChange([&](void* sender) {
            EXPECT_EQ(sender, nullptr);
            ++changes;
        });
        EXPECT_EQ(DetectLanguageIndex(state, c.langId), c.index) << c.langId;
        // The state is a local one, but the call also sets the global detected index and the
        // current language, which is why this test needs the fixture.
        EXPECT_EQ(DetectedLanguageIndex, c.index);
        EXPECT_EQ(state.Index, c.index);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(CurrentLanguage(), c.code);
        EXPECT_EQ(LanguageIndexToCode(c.index), c.code);
    }
    // The primary language is the low ten bits: 0x0804 is 2 * 1024 + 4, which leaves 4.
    EXPECT_EQ(PrimaryLangID(0x0804), 4);
}

TEST(Languages, CodesAndDisplayNames) {
    // In index order. The loop reads kUILanguageCount entries, so a new language needs its code
    // added here too.
    const char* codes[] = {"en_US", "zh_TW", "ja", "fr", "es", "fi", "hr", "ko", "de", "it", "pt", "ar"};
    for (int i = 0; i < kUILanguageCount; ++i) {
        EXPECT_EQ(LanguageIndexToCode(i), codes[i]);
        EXPECT_TRUE(HasCatalogue(codes[i])) << "no catalogue built for " << codes[i];
    }
    // One past the last index and one before the first both fall back to English.
    EXPECT_EQ(LanguageIndexToCode(12), "en_US");
    EXPECT_EQ(LanguageIndexToCode(-1), "en_US");

    EXPECT_EQ(GetLanguageDisplayName(0x0404), "【 Chinese 】 (TW)");
    EXPECT_EQ(GetLanguageDisplayName(0x0804), "【 Chinese 】 (CN)");
    EXPECT_EQ(GetLanguageDisplayName(0x1404), "【 Chinese 】 (MO)");
    EXPECT_EQ(GetLanguageDisplayName(0x7C04), "【 Chinese 】 (?\?)");
    EXPECT_EQ(GetLanguageDisplayName(0x0409), "【 English 】");
    EXPECT_EQ(GetLanguageDisplayName(0x0000), "【 Neutral 】");
    const int saved = DetectedLanguageIndex;
    DetectedLanguageIndex = 5;
    EXPECT_EQ(GetLanguageDisplayName(0x040C), "5"); // French has no display name: the detected index
    DetectedLanguageIndex = saved;
    EXPECT_EQ(GetChineseRegionCode(3), "HK");
    EXPECT_EQ(GetChineseRegionCode(0), "??");
}

TEST_F(LanguageFixture, ApplySwitchesTheCatalogueEvenForTheSameIndex) {
    int changes = 0;
    LanguageState.SetOnChange([&](void*) { ++changes; });
    InitTranslation();
    EXPECT_STREQ(_("Error Notice"), "Error Notice");

    LanguageState.Apply(uiFrench);
    EXPECT_STREQ(_("Error Notice"), "Avis d'erreur");
    LanguageState.Apply(uiFrench);
    // Applying French a second time still notifies, so two calls count two changes.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(_(std::string("Select Folder")), "Choisir un dossier");
    EXPECT_STREQ(_("A text nobody translated"), "A text nobody translated");

    LanguageState.Apply(uiJapanese);
    EXPECT_STREQ(_("Error Notice"), "エラー通知");
    LanguageState.SetIndex(uiGerman); // stores only
    EXPECT_STREQ(_("Error Notice"), "エラー通知");
    // Two for French and one for Japanese; SetIndex(uiGerman) neither notified nor changed the
    // catalogue.
    EXPECT_EQ(changes, 3);

    // The file helpers' boxes speak the current language.
    TScriptedPrompter script;
    TScopedPrompter scope(script);
    LanguageState.Apply(uiGerman);
    ShowOSErrorNotice("CopyFolder", -1);
    EXPECT_EQ(script.Records().at(0).Caption, "Fehlerhinweis");
    EXPECT_EQ(script.Records().at(0).Text, "CopyFolder() error code: -1");

    LanguageState.Apply(uiEnglish);
    EXPECT_STREQ(_("Error Notice"), "Error Notice");
    EXPECT_STREQ(_(""), "");

    EXPECT_TRUE(IsTranslationIgnoredProperty("TAction", "Category"));
    EXPECT_TRUE(IsTranslationIgnoredClass("TComboBoxEx"));
    EXPECT_FALSE(IsTranslationIgnoredClass("TButton"));
    EXPECT_FALSE(UseLanguage("../../etc"));
    EXPECT_FALSE(UseLanguage(""));
}

TEST(BuildDate, FromTheLinkTimeStamp) {
    const TBuildDates d = ComputeBuildDates(1700000000);
    // 2023-11-14 22:13:20 UTC; + 8 hours is 2023-11-15 06:13:20.
    const double utc8 = 45245.0 + (6 * 3600 + 13 * 60 + 20) / 86400.0;
    // Day numbers count from 1899-12-30, so 45245 is 2023-11-15 and the fraction is the time of
    // day.
    EXPECT_NEAR(d.UTC8, utc8, 1e-9);
    EXPECT_NEAR(d.UTC, utc8 - 8.0 / 24.0, 1e-9);
    // The text follows UTC+8; in UTC the date is still the 14th.
    EXPECT_EQ(d.Text, "2023.11.15");
    EXPECT_EQ(ComputeBuildDates(0).Text, "1970.01.01");
    EXPECT_EQ(ComputeBuildDates(16 * 3600).Text, "1970.01.02"); // 16:00 UTC is the next day at UTC+8
    EXPECT_TRUE(std::regex_match(BuildDateText(), std::regex(R"(20\d\d\.\d\d\.\d\d)"))) << BuildDateText();
}

TEST(GlobalPathsAndFiles, ConfigFileNames) {
    const TGlobalPaths saved = GlobalPaths;
    GlobalPaths.INIFileCustomPath = "/u/Lumiwash/Lumiwash x64/Config/";
    EXPECT_EQ(GetConfigFileName(), "L.cfg");
    EXPECT_EQ(GetConfigFilePath(), "/u/Lumiwash/Lumiwash x64/Config/L.cfg");
    EXPECT_EQ(GetExtraConfigFilePath(), "/u/Lumiwash/Lumiwash x64/Config/L_extra.cfg");
    // Put back so that the made-up folder does not reach later tests. The checks above are EXPECT,
    // since a failing ASSERT would return before this line.
    GlobalPaths = saved;
    EXPECT_EQ(GetUserDataFolderPath(), (test::TempHome() / "data").string() + "/Lumiwash/Lumiwash x64/");
    EXPECT_FALSE(AppQuitting);
    EXPECT_FALSE(MainWindowShown);
}

// The language choice alone (written into the configuration as soon as it is made) is not a saved
// session; anything else in the file is, and so is a file that cannot be read.
TEST(GlobalPathsAndFiles, ConfigHoldsASessionOnlyWithMoreThanTheLanguage) {
    const std::filesystem::path dir = test::TempHome() / "config-session";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "L.cfg").string();
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        bool session;
    };
    const Case cases[] = {
        {"no file", nullptr, false},
        {"empty", "", false},
        {"the language only", "[FormSettings]\nUILanguage=3\n", false},
        {"another key beside it", "[FormSettings]\nUILanguage=3\nHQMode=1\n", true},
        {"another section", "[FormSettings]\nUILanguage=0\n\n[FormMain]\nClientWidth=900\n", true},
        {"another section alone", "[FormMain]\nLeft=0\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the previous case's text would still be there for a case that wants no
        // file.
        std::filesystem::remove(file);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // it is read.
        if (c.text) std::ofstream(file) << c.text;
        EXPECT_EQ(ConfigHoldsASession(file), c.session);
    }
    // Unreadable: a directory where the file should be.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    EXPECT_TRUE(ConfigHoldsASession(file));
    std::filesystem::remove(file);
}
