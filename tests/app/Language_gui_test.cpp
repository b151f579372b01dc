// The first start's language chooser as the user meets it (the whole program as a subprocess with
// its own per-user folders, offscreen): it proposes the language the environment asks for, speaks it
// while asking, and a start that takes the proposal keeps that language.
#include <gtest/gtest.h>

#include "AppRunner.h"
#include "TestSupport.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(FirstStartLanguage, TheChooserProposesTheLanguageOfTheEnvironment) {
    struct Case {
        const char* name;
        const char* lang;
        const char* question; // the chooser's question as asked
        int index;            // the language kept when the proposal is taken
        const char* code;
    };
    const Case cases[] = {
        {"de", "de_DE.UTF-8", "Wählen Sie die Sprache der Benutzeroberfläche", 8, "de"},
        {"ja", "ja_JP.UTF-8", "ユーザーインターフェースの言語を選んでください", 2, "ja"},
        {"pt-br", "pt_BR.UTF-8", "Escolha o idioma da interface", 10, "pt"},
        {"unknown", "sv_SE.UTF-8", "Choose the language of the user interface", 0, "en_US"},
        {"posix", "C", "Choose the language of the user interface", 0, "en_US"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = TempHome() / (std::string("language-") + c.name);
        fs::remove_all(home);
        TAppRun run(home);
        run.Env["LANG"] = c.lang;
        run.Env["LC_ALL"] = "";
        run.Env["LC_MESSAGES"] = "";
        run.Answers(""); // the chooser's default: the proposal
        ASSERT_EQ(run.Run(), 0);
        EXPECT_TRUE(Has(run.Asked(), c.question)) << run.Asked();
        EXPECT_TRUE(Has(ReadFile(run.UserData() / "Config" / "Language.ini"), "Lang=" + std::to_string(c.index)));
        EXPECT_TRUE(Has(run.ConsoleText(), std::string("UI lang = ") + c.code)) << run.ConsoleText();
    }
}

} // namespace
