// The program's report routes: the GL helpers' messages reach the prompter as error boxes and the
// texture engine's lines reach the debug console, only while the routes exist.
#include <gtest/gtest.h>

#include "uAppReportRoutes.h"
#include "uConsole.h"
#include "uGLUtils.h"
#include "uPrompter.h"
#include "uSimBase.h"

namespace lw {
namespace {

TEST(AppReportRoutes, GLMessagesBecomeErrorBoxesAndTextureLinesConsoleLinesUntilUnhooked) {
    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    TConsole console;
    Console = &console;
    bool previousCalled = false;
    OnGLUtilsMessage = [&](const std::string&) { previousCalled = true; };
    {
        TAppReportRoutes routes;
        EXPECT_FALSE(LoadTextureFromFile(nullptr, "/nonexistent/Brush.png"));
        ASSERT_EQ(prompter.Records().size(), 1u);
        const TPromptRecord& box = prompter.Records()[0];
        EXPECT_EQ(box.Kind, TPromptKind::pkMessage);
        EXPECT_EQ(box.MsgKind, TMsgKind::mkError);
        EXPECT_EQ(box.Text.rfind("File /nonexistent/Brush.png not found.", 0), 0u) << box.Text;

        ASSERT_TRUE(OnTextureOpConsole);
        OnTextureOpConsole("SetTextureSizeFormat Width = 1 ", 1);
        ASSERT_FALSE(console.Lines().empty());
        EXPECT_EQ(console.Lines().back(), (TConsoleLine{"SetTextureSizeFormat Width = 1 ", ConsoleColor(1)}));

        Console = nullptr; // the console is gone: lines are dropped, nothing breaks
        OnTextureOpConsole("ProcessTex ShTexClear 0 ms", 0);
    }
    // Unhooked: the handlers from before are back.
    EXPECT_FALSE(OnTextureOpConsole);
    LoadTextureFromFile(nullptr, "/nonexistent/Brush.png");
    EXPECT_TRUE(previousCalled);
    EXPECT_EQ(prompter.Records().size(), 1u);
    OnGLUtilsMessage = nullptr;
}

} // namespace
} // namespace lw
