// The clipboard's pure rules: what Paste takes, which pasted texts are colours, the failed-copy box's
// text around 3840 x 3840, the copy question and its answers, and the large-paper warning's threshold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "TestSupport.h"
#include "uClipboardOps.h"
#include "uPaperDimensionOps.h"
#include "uPrompter.h"

namespace lw {
namespace {

TEST(ClipboardOps, OnlySixUpperCaseHexDigitsAreAColour) {
    struct {
        const char* Text;
        bool Colour;
    } cases[] = {{"FF8000", true}, {"0A1B2C", true}, {"ff8000", false}, {"FF80", false}, {"FF", false},
                 {"FF80000", false}, {"FF800G", false}, {"", false}, {"FF 800", false}, {"#FF800", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsHexColorText(c.Text), c.Colour) << c.Text;
}

// What Paste takes enables it: a picture, an existing file's path, six hex digits (spaces around
// them ignored); plain words, a missing file, nothing and a text too long to be a path do not.
TEST(ClipboardOps, PasteIsForAPictureAFilesPathOrAHexColour) {
    struct TFake : TClipboard {
        bool Picture = false, HasWords = false;
        std::string Words;
        bool HasImage() const override { return Picture; }
        bool Image(TPixels32&, std::string&) const override { return Picture; }
        bool HasText() const override { return HasWords; }
        std::string Text() const override { return Words; }
    };
    const std::filesystem::path file = test::TempHome() / "pasteable.png";
    std::ofstream(file) << "x";
    const struct {
        const char* Case;
        bool Picture;
        std::optional<std::string> Text;
        bool Pasteable;
    } cases[] = {{"picture", true, std::nullopt, true},
                 {"nothing", false, std::nullopt, false},
                 {"hex colour", false, " FF8000\n", true},
                 {"lower-case hex", false, "ff8000", false},
                 {"file", false, file.string(), true},
                 {"missing file", false, (file.parent_path() / "gone.qaw").string(), false},
                 {"words", false, "hello there", false},
                 {"empty text", false, "", false},
                 {"too long", false, std::string(5000, 'A'), false}};
    for (const auto& c : cases) {
        TFake clip;
        clip.Picture = c.Picture;
        clip.HasWords = c.Text.has_value();
        clip.Words = c.Text.value_or("");
        EXPECT_EQ(Pasteable(clip), c.Pasteable) << c.Case;
    }
}

TEST(ClipboardOps, FailedCopyHintsAtSizeOnlyAbove3840Squared) {
    const std::string one = ClipboardCopyErrorText({3840, 3840}, "out of memory");
    EXPECT_EQ(one, "Unable to Copy to clipboard: out of memory");
    const std::string two = ClipboardCopyErrorText({3840, 3841}, "out of memory");
    EXPECT_EQ(two, "Unable to Copy to clipboard: out of memory\r\rPossibly image was too large to handle.");
}

TEST(ClipboardOps, CopyQuestionAsksWithFourCommandsUnlessSkipped) {
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    EXPECT_EQ(AskCopyChoice(true, ""), 0);
    EXPECT_TRUE(prompter.Records().empty());

    prompter.PushResult(crArtwork);
    EXPECT_EQ(AskCopyChoice(false, ""), crArtwork);
    ASSERT_EQ(prompter.Records().size(), 1u);
    const TPromptRecord& r = prompter.Records()[0];
    EXPECT_EQ(r.Kind, TPromptKind::pkTask);
    EXPECT_EQ(r.Caption, "Lumiwash");
    EXPECT_NE(r.Text.find("Copy to clipboard"), std::string::npos);
    ASSERT_EQ(r.Buttons.size(), 4u);
    const std::pair<const char*, int> buttons[] = {
        {"Settled Paint", 100}, {"Artwork", 101}, {"Show Export Options", 102}, {"Cancel", 103}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.Buttons[i].Caption, buttons[i].first);
        EXPECT_EQ(r.Buttons[i].Result, buttons[i].second);
    }
    // Esc closes the box with its cancel, which is none of the copy answers.
    prompter.PushResult(mrCancel);
    const int esc = AskCopyChoice(false, "");
    for (int a : {0, 100, 101, 102})
        EXPECT_NE(esc, a);
}

TEST(PaperDimensionOps, LargePaperWarningFrom144Units) {
    struct {
        int W, H; // units of 64 pixels
        bool Warn;
    } cases[] = {{12, 12, true}, {11, 14, true}, {11, 13, false}, {1, 143, false}, {1, 144, true}};
    for (const auto& c : cases)
        EXPECT_EQ(PaperSizeNeedsGPUWarning(c.W * 64, c.H * 64), c.Warn) << c.W << " x " << c.H;
    // Part units do not count: 12 x 12 units less a pixel are 11 x 11.
    EXPECT_FALSE(PaperSizeNeedsGPUWarning(12 * 64 - 1, 12 * 64 - 1));
}

} // namespace
} // namespace lw
