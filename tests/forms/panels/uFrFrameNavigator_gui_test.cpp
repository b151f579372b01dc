// The image-sequence pieces: the file-name formatter's renaming rules (and a rename that never moves
// a picture over another), the navigator's scan, range, hints, pending and next-frame loads, the
// folder edit's colour, and the options dialog's refusal of characters a file name cannot hold.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "WidgetInput.h"
#include "uFrFrameNavigator.h"
#include "uFrameSlider.h"
#include "uPrompter.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

// Each test works in its own folder under the temporary home, named after the test and emptied
// first, because the scan counts and the rename collisions depend on exactly which files are
// there. The tests fill it with tiny text files named like pictures, then drive the file-name
// formatter alone, the navigator through its callbacks, and finally the folder edit and options
// dialog that pass their changes on to a navigator. Message boxes land in Prompts instead of on
// the screen, so a test can check that one appeared as well as that none did.
class Sequence : public ::testing::Test, public TAppFirst {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = TempHome() / "sequence" / info->name();
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    // The stream is a temporary that dies at the end of its statement, so the text is written out
    // and the file closed before the path is returned.
    fs::path File(const std::string& name, const std::string& text = "x") {
        std::ofstream(Dir / name) << text;
        return Dir / name;
    }
    // A file that cannot be opened reads as an empty string, so comparing with the expected text
    // also proves that the file exists.
    static std::string Text(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path Dir;
    // Must stay declared before Scope, which is built on it; members are destroyed in reverse
    // order, so Scope goes first.
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
};

} // namespace

// No file is created here: FormatFilename only works out a name. In the last case both "[12]" are
// removed and the padded index goes where the first one stood, giving "a[0012]b.png".
TEST_F(Sequence, FormatterWritesThePaddedIndexWhereTheRulesSay) {
    struct TCase {
        const char* In;
        const char* Left;
        const char* Right;
        TOutputPos Pos;
        TOutputPrefixType Type;
        bool Remove;
        const char* Out;
    };
    const TCase cases[] = {
        {"Testfilename[2]suffix.png", "[", "]", opOriginal, ptFormattedIndex, true,
         "Testfilename[0002]suffix.png"},
        {"Testfilename[2]suffix.png", "[", "]", opFront, ptFormattedIndex, true,
         "[0002]Testfilenamesuffix.png"},
        {"Testfilename[2]suffix.png", "[", "]", opEnd, ptFormattedIndex, true,
         "Testfilenamesuffix[0002].png"},
        {"shot(7).png", "(", ")", opOriginal, ptFormattedIndex, true, "shot[0007].png"},
        {"shot(7).png", "(", ")", opOriginal, ptJustEnclosure, true, "shot[].png"},
        {"shot(7).png", "(", ")", opEnd, ptFormattedIndex, false, "shot(7)[0007].png"},
        // Nothing detected: index 0 in front.
        {"plain.png", "[", "]", opOriginal, ptFormattedIndex, true, "[0000]plain.png"},
        {"a[12]b[12].png", "[", "]", opOriginal, ptFormattedIndex, true, "a[0012]b.png"},
    };
    for (const TCase& c : cases) {
        // A fresh formatter for each case leaves the output enclosures at their default square
        // brackets, which is why "(7)" comes out as "[0007]".
        TFilenameFormatter f;
        f.FLeftEnclosureIn = c.Left;
        f.FRightEnclosureIn = c.Right;
        f.FOutputPos = c.Pos;
        f.FOutputPrefixType = c.Type;
        f.FRemoveDetected = c.Remove;
        // The name goes in with its folder, so the result must also carry the folder through
        // unchanged.
        EXPECT_EQ(f.FormatFilename((Dir / c.In).string()), (Dir / c.Out).string()) << c.In;
    }
    EXPECT_TRUE(Prompts.Records().empty());
}

// The brackets are found but "ab" does not convert, so the name is treated like one without a
// number: index 0 goes in front and "[ab]" stays, although removal of the detected part is left at
// its default.
TEST_F(Sequence, ANumberThatIsNoIntegerShowsTheConversionMessageAndCountsAsZero) {
    TFilenameFormatter f;
    EXPECT_EQ(f.FormatFilename("take[ab]x.png"), "[0000]take[ab]x.png");
    ASSERT_EQ(Prompts.Records().size(), 1u);
    EXPECT_EQ(Prompts.Records()[0].MsgKind, TMsgKind::mkError);
    EXPECT_NE(Prompts.Records()[0].Text.find("'ab' is not a valid integer value"), std::string::npos);
}

TEST_F(Sequence, RenamingNeverMovesAPictureOverAnother) {
    // "[1]" and "[01]" both become "[0001]": the second must not replace the first.
    File("a[1].png", "one");
    File("a[01].png", "two");
    File("b[3].png", "three");
    TFilenameFormatter f;
    // The order of the list decides who wins. "a[01].png" comes first and takes "a[0001].png";
    // "a[1].png" then finds that name in use and keeps its own. The batch goes on after the
    // refusal, so "b[3].png" is still renamed.
    f.FormatFilenames(
        {(Dir / "a[01].png").string(), (Dir / "a[1].png").string(), (Dir / "b[3].png").string()});
    EXPECT_EQ(Text(Dir / "a[0001].png"), "two");
    EXPECT_EQ(Text(Dir / "a[1].png"), "one");
    EXPECT_EQ(Text(Dir / "b[0003].png"), "three");
    // The whole batch reports in one box, with the failed pairs listed in it, not in one box per
    // file.
    ASSERT_EQ(Prompts.Records().size(), 1u);
    const std::string& box = Prompts.Records()[0].Text;
    EXPECT_NE(box.find("cannot rename 1 file(s) (out of 3):"), std::string::npos) << box;
    EXPECT_NE(box.find("\"a[1].png\" -> \"a[0001].png\""), std::string::npos) << box;
}

TEST_F(Sequence, AScanListsOnlyThePicturesSortedAndTheHintShowsThirtyOfMore) {
    // Odd numbers get ".PNG" and even ones ".jpg", so the extension has to match in either case.
    // The zero before single digits keeps text order equal to number order.
    for (int i = 0; i < 31; ++i)
        File("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + (i % 2 ? ".PNG" : ".jpg"));
    File("notes.txt");
    File("B.bmp");
    // A folder with a picture's extension must not be listed: 31 numbered files and B.bmp make 32.
    fs::create_directories(Dir / "sub.png");
    TFrFrameNavigator n;
    int folderChanges = 0, firsts = 0;
    n.OnFolderChange = [&] { ++folderChanges; };
    n.OnFirstLoadFrame = [&] { ++firsts; };
    n.SetFolder(Dir.string());
    ASSERT_EQ(n.FrameCount(), 32);
    EXPECT_EQ(fs::path(n.FileList()[0]).filename(), "B.bmp"); // case ignored: b before f
    EXPECT_EQ(fs::path(n.FileList()[1]).filename(), "f00.jpg");
    EXPECT_EQ(fs::path(n.FileList()[2]).filename(), "f01.PNG");
    EXPECT_EQ(n.Label_FrameMax->text(), "/ 32");
    // The slider counts from 1 while FileList and the load callback count from 0.
    EXPECT_EQ(n.FrameSlider->Min(), 1.0f);
    EXPECT_EQ(n.FrameSlider->Max(), 32.0f);
    EXPECT_TRUE(n.isEnabled());
    EXPECT_EQ(n.ProcessFilenames1->text(), "Process filenames (32)");
    const QStringList lines = n.toolTip().split('\n');
    EXPECT_EQ(lines[1], "File list (showing first 30 of 32):");
    // Two heading lines come before the names. The thirty names are B.bmp and f00 to f28, so f29
    // and f30 are the two left out.
    EXPECT_EQ(lines.size(), 2 + 30);
    EXPECT_EQ(lines.last(), "f28.jpg");
    // Choosing the same folder again still reports a folder change, but the first-load callback
    // has run only once over both calls.
    n.SetFolder(Dir.string());
    EXPECT_EQ(folderChanges, 2);
    EXPECT_EQ(firsts, 1);
}

TEST_F(Sequence, AnEmptyFolderOrNameListsNothingAndDisablesTheNavigator) {
    TFrFrameNavigator n;
    // The empty name must behave like an empty folder and not fall back to the current directory.
    for (const std::string& folder : {Dir.string(), std::string()}) {
        n.SetFolder(folder);
        EXPECT_EQ(n.FrameCount(), 0) << folder;
        EXPECT_EQ(n.FrameSlider->Min(), 0.0f);
        EXPECT_EQ(n.FrameSlider->Max(), 0.0f);
        EXPECT_FALSE(n.isEnabled());
        EXPECT_FALSE(n.ProcessFilenames1->isEnabled());
        EXPECT_EQ(n.ProcessFilenames1->text(), "Process filenames");
        EXPECT_FALSE(n.CopyFileList1->isEnabled());
        EXPECT_EQ(n.FrameSlider->toolTip(), "Not loaded");
    }
}

TEST_F(Sequence, FramesLoadOnceTheUIIsReadyAndNextStopsAtTheLast) {
    File("s[1].png");
    File("s[2].png");
    TFrFrameNavigator n;
    std::vector<std::pair<int, std::string>> loads;
    n.OnLoadFrame = [&](int i, const std::string& f) {
        loads.emplace_back(i, fs::path(f).filename().string());
        return true;
    };
    n.SetFolder(Dir.string());
    EXPECT_TRUE(loads.empty()); // pending until the panel is shown
    n.SetUIReady(true);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], std::make_pair(0, std::string("s[1].png")));
    n.SetUIReady(true); // nothing pending any more
    EXPECT_EQ(loads.size(), 1u);
    // The first call moves from index 0 to 1. The second is already at the last frame, so it loads
    // index 1 again instead of wrapping round or doing nothing.
    n.LoadNextFrame();
    n.LoadNextFrame();
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[1], std::make_pair(1, std::string("s[2].png")));
    EXPECT_EQ(loads[2], std::make_pair(1, std::string("s[2].png")));
    EXPECT_EQ(n.FrameSlider->toolTip(), "Current: s[2].png");
    // Moving the slider loads its frame.
    n.FrameSlider->SetValue(1);
    EXPECT_EQ(loads.back(), std::make_pair(0, std::string("s[1].png")));
}

TEST_F(Sequence, FolderEditShowsAMissingFolderInDarkRedAndFeedsTheNavigator) {
    File("x.png");
    TFrFolderEdit e;
    TFrFrameNavigator n;
    // From here on a folder set in the edit also reaches the navigator, with no SetFolder call by
    // the test.
    e.SetFrFrameNavigator(&n);
    int changes = 0, clears = 0;
    e.OnChange = [&] { ++changes; };
    e.OnClear = [&] { ++clears; };
    e.SetFolderName((Dir / "gone").string());
    EXPECT_TRUE(e.ShowsMissingFolder());
    EXPECT_TRUE(e.Reload1->isEnabled());
    e.SetFolderName(Dir.string());
    EXPECT_FALSE(e.ShowsMissingFolder());
    EXPECT_EQ(n.FrameCount(), 1);
    // The hint sits on the whole frame, while the inner edit keeps none of its own.
    EXPECT_EQ(e.toolTip(), n.toolTip());
    EXPECT_TRUE(e.JvDirEdit->toolTip().isEmpty());
    e.ClearClick();
    EXPECT_EQ(e.FolderName(), "");
    EXPECT_FALSE(e.Clear1->isEnabled());
    EXPECT_EQ(n.FrameCount(), 0);
    // The missing folder, the real folder and the clearing each count as one change; only the
    // clearing also runs OnClear.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(clears, 1);
}

TEST_F(Sequence, OptionsDialogAppliesAtOnceAndRefusesCharactersOfNoFileName) {
    TFrFrameNavigator n;
    TDialogFilenameFormatOptions d;
    d.SetOwnerFrameNavigator(&n);
    EXPECT_EQ(d.SampleInput(), "Testfilename[2]suffix.png");
    EXPECT_EQ(d.SampleOutput(), "Testfilename[0002]suffix.png");
    d.ComboBox_LeftIn->setCurrentText("(");
    d.ComboBox_RightIn->setCurrentText(")");
    EXPECT_EQ(n.FilenameFormatter.FLeftEnclosureIn, "(");
    EXPECT_EQ(d.SampleInput(), "Testfilename(2)suffix.png");
    // The combo box's rows follow the order of TOutputPos, so the enumerator serves as the row
    // index.
    d.ComboBox_OutputPos->setCurrentIndex(opFront);
    EXPECT_EQ(d.SampleOutput(), "[0002]Testfilenamesuffix.png");
    EXPECT_TRUE(Prompts.Records().empty());
    d.ComboBox_LeftOut->setCurrentText("<");
    ASSERT_EQ(Prompts.Records().size(), 1u);
    EXPECT_EQ(Prompts.Records()[0].Text, "Filename cannot contain the following characters: /\\:\"?*<>|");
    EXPECT_EQ(n.FilenameFormatter.FLeftEnclosureOut, "[");
    // An empty enclosure is not taken over either, but this time no message is shown.
    d.ComboBox_LeftOut->setCurrentText("");
    EXPECT_EQ(n.FilenameFormatter.FLeftEnclosureOut, "[");
    EXPECT_EQ(Prompts.Records().size(), 1u);
}
