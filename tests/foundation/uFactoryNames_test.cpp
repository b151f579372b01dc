// The names the program writes into stored data: shown in the interface language while they are the
// factory's own, stored as written, and the user's own names shown as they are in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "uCommon.h"
#include "uFactoryNames.h"
#include "uTranslate.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

class FactoryNames : public ::testing::Test {
protected:
    void TearDown() override { UseLanguage("en_US"); }
};

TEST_F(FactoryNames, ShownInTheLanguageStoredAsWritten) {
    ASSERT_TRUE(UseLanguage("de"));
    ASSERT_TRUE(CatalogueUsable());
    struct Case {
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"Ultramarine", "Ultramarin"},
        {"Default", "Standard"},
        {"ColdPress", "Kaltgepresst"},
        {"Layer 1", "Ebene 1"},
        {"Layer 120", "Ebene 120"},
        // The user's own names, and ones that only look like a factory name.
        {"My blue", "My blue"},
        {"ultramarine", "ultramarine"},
        {"Layer 01", "Layer 01"},
        {"Layer 1a", "Layer 1a"},
        {"Layer ", "Layer "},
        {"Layer 1234567", "Layer 1234567"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ShownName(c.stored), c.shown);
        // The shown text edited back unchanged keeps what was stored; an edit is the user's.
        EXPECT_EQ(NameToStore(c.shown, c.stored), c.stored);
        EXPECT_EQ(NameToStore(std::string(c.shown) + "!", c.stored), std::string(c.shown) + "!");
    }
    // A factory preset the user renamed keeps the user's name in every language.
    for (int i = 0; i < kUILanguageCount; ++i) {
        UseLanguage(LanguageIndexToCode(i));
        EXPECT_EQ(ShownName("Blue of mine"), "Blue of mine") << LanguageIndexToCode(i);
        EXPECT_NE(ShownName("Burnt Sienna"), i == 0 ? "" : "Burnt Sienna") << LanguageIndexToCode(i);
    }
    UseLanguage("en_US");
    EXPECT_EQ(ShownName("Layer 3"), "Layer 3");
    EXPECT_EQ(ShownName("Burnt Sienna"), "Burnt Sienna");
}

// Every name the factory preset files carry is known as a factory name, so none is shown in
// English in another language (the files are written by the presets' generator, not from this table).
TEST_F(FactoryNames, EveryFactoryPresetNameIsKnown) {
    const fs::path defaults =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Default";
    if (!fs::is_directory(defaults)) GTEST_SKIP() << "no factory presets at " << defaults;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(defaults)) {
        if (e.path().extension() != ".cfg") continue;
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Preset names ("Name=") and the pans' names ("Name0=", "Name1=", ...).
            const size_t eq = line.find('=');
            if (line.rfind("Name", 0) == 0 && eq != std::string::npos &&
                line.find_first_not_of("0123456789", 4) == eq)
                if (eq + 1 < line.size()) names.insert(line.substr(eq + 1)); // an unnamed pan
        }
    }
    for (const auto& e : fs::directory_iterator(defaults / "Data" / "Paper"))
        names.insert(e.path().filename().string());
    ASSERT_GT(names.size(), 10u);
    for (const std::string& n : names)
        EXPECT_TRUE(IsFactoryName(n)) << "\"" << n << "\"";
}

} // namespace
} // namespace lw
