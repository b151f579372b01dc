// The file-IO manager's state and events, the current artwork's record, the export's sub-folders,
// the save dialog through the prompter, the PNG writer with progress and the transparent-white fix.
#include <gtest/gtest.h>

#include "FilesTestSupport.h"
#include "uFileIO.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uPrompter.h"

namespace lw {
namespace {

using namespace test;

// The version to write depends on the loaded one: -1 (no version yet) and 20 upwards go to 28,
// while 0 to 19 go to 19, so older artworks stay in the older format. 15 becomes 19, 20 becomes
// 28.
TEST(FileIO, FileVersionToSave) {
    for (auto [from, to] :
         std::vector<std::pair<int, int>>{{-1, 28}, {20, 28}, {28, 28}, {0, 19}, {15, 19}, {19, 19}}) {
        SCOPED_TRACE(from);
        TCurrentArtworkFile f;
        f.FFileVersion = from;
        // With false the call is a pure query and FFileVersion must keep its value. With true the
        // result is also stored, which the last check reads back.
        EXPECT_EQ(f.FileVersionToSave(false), to);
        EXPECT_EQ(f.FFileVersion, from);
        f.FileVersionToSave(true);
        EXPECT_EQ(f.FFileVersion, to);
    }
}

TEST(FileIO, CurrentArtworkRecord) {
    std::vector<int> versions;
    // The hook is global and captures a local vector by reference, so it has to be cleared before
    // the test returns. Otherwise a later version change would write into a dead vector.
    OnArtworkFileVersionChange = [&](int v) { versions.push_back(v); };
    TCurrentArtworkFile f;
    f.SetArtworkName("/home/u/Art/Sea.qaw");
    // The setter splits the path: the part after the last slash becomes the name, the rest,
    // trailing slash included, becomes FFullPath.
    EXPECT_EQ(f.FArtworkName, "Sea.qaw");
    EXPECT_EQ(f.FFullPath, "/home/u/Art/");
    f.SetFilenameWithFullPath("/data/x/Boat.qaw");
    EXPECT_EQ(f.FFilenameWithFullPath, "/data/x/Boat.qaw");
    EXPECT_EQ(f.FFullPath, "/data/x/");
    f.FileStatus = fsSaved;
    f.InitAsNewArtworkFile();
    EXPECT_EQ(f.FArtworkName, "New Artwork");
    EXPECT_TRUE(f.FFullPath.empty());
    EXPECT_TRUE(f.FFilenameWithFullPath.empty());
    EXPECT_EQ(f.FileStatus, fsNewBlank);
    f.UpdateToLatestVesion();
    // Two notifications over the whole test, -1 and then 28. The path setters change no version
    // and so add nothing to the list.
    EXPECT_EQ(versions, (std::vector<int>{-1, 28}));
    OnArtworkFileVersionChange = nullptr;
}

TEST(FileIO, BusyEventOnlyOnChange) {
    TFileIOManager m;
    std::vector<bool> seen;
    m.OnBusyChange = [&](bool b) { seen.push_back(b); };
    // A new manager is not busy, so this sets the value it already has and must stay silent. Of
    // the four calls two are real changes, hence two entries.
    m.SetIsBusy(false);
    m.SetIsBusy(true);
    m.SetIsBusy(true);
    m.SetIsBusy(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(m.IsBusy());
}

TEST(FileIO, ProgressHintText) {
    struct TCase {
        const char *Message, *Detail;
        float Progress;
        const char* Expected;
    };
    // The percentage appears for values from just above 0 to just below 1: 0.001 gives 0%, but
    // 0.0, 1.0, -0.2 and 1.5 give no number. It is rounded, so 0.256 reads 26%. A non-empty
    // message or detail is joined with " - ", and a detail also brings "..." after it.
    const TCase cases[] = {
        {"", "", 0.5f, "Saving50%"},
        {"Layer 1", "", 0.0f, "Saving - Layer 1"},
        {"Layer 1", "PaintMap", 1.0f, "Saving - Layer 1 - PaintMap..."},
        {"", "PaintMap", 0.256f, "Saving - PaintMap...26%"},
        {"", "", -0.2f, "Saving"},
        {"", "", 1.5f, "Saving"},
        {"", "", 0.001f, "Saving0%"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(ProgressHintText("Saving", c.Message, c.Detail, c.Progress), c.Expected);
    }
    TFileIOManager m;
    std::string hint;
    bool hidden = false;
    m.OnProgressRedirectToHint("c", "m", "", 0.5f); // no hint yet: nothing happens
    m.ShowScreenHint = [&](const std::string& t) { hint = t; };
    m.HideScreenHint = [&] { hidden = true; };
    // The same call as before, now with a hook set: the caption "c" takes the place of "Saving" in
    // the composed text.
    m.OnProgressRedirectToHint("c", "m", "", 0.5f);
    m.OnProgressDialogClose();
    EXPECT_EQ(hint, "c - m50%");
    EXPECT_TRUE(hidden);
}

TEST(FileIO, InitMakesItsOwnStagingTextureAndReporterAndUnpackProgressReachesIt) {
    TFileIOManager m;
    m.UserOptionConverterToSave = true;
    // The viewer arguments are null and the context callback returns null, so the test needs no
    // OpenGL context. Init must still build its own texture and reporter, and it resets the
    // converter option set just above.
    m.Init(nullptr, nullptr, [] { return static_cast<TGLContext*>(nullptr); });
    EXPECT_TRUE(m.Initialized());
    EXPECT_FALSE(m.UserOptionConverterToSave);
    ASSERT_NE(m.TmpTexture, nullptr);
    ASSERT_NE(m.DialogProgress, nullptr);
    m.OnZlibDecompressProgress(1, 4);
    // One of four parts done gives 1 / 4 = 0.25 on the secondary bar. A total of zero must leave
    // that value as it is.
    EXPECT_FLOAT_EQ(m.DialogProgress->Secondary(), 0.25f);
    m.OnZlibDecompressProgress(1, 0); // no division by zero
    EXPECT_FLOAT_EQ(m.DialogProgress->Secondary(), 0.25f);
    // Done gives up both objects and clears the pointers, so a later null test tells that the
    // manager is no longer set up.
    m.Done();
    EXPECT_EQ(m.TmpTexture, nullptr);
    EXPECT_EQ(m.DialogProgress, nullptr);
}

TEST(FileIO, QuadrantSubFolders) {
    fs::path root = CaseFolder();
    TUserSnapOutputParam p;
    p.CreateSubFoldersForQuadrantsIfNeeded(root.string());
    EXPECT_TRUE(fs::is_empty(root)); // not asked for
    p.QuadrantInSeparateFolders = true;
    // Separate folders need both flags. The quadrant option alone is not enough; batch processing
    // has to be on as well.
    EXPECT_FALSE(p.ShouldUseSubFolder());
    p.IsBatchProcessing = true;
    EXPECT_TRUE(p.ShouldUseSubFolder());
    p.CreateSubFoldersForQuadrantsIfNeeded(root.string());
    EXPECT_EQ(p.GetSubFolderPath(3), "Q_3/");
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(fs::is_directory(root / ("Q_" + std::to_string(i))));
    // The format comes from the user's settings: only %d and %% are read.
    p.SeparateFolderFormat = "%s%n 100%% part %d %d";
    // The first %d takes the quadrant number and %% becomes one percent sign. The second %d, %s
    // and %n stay as plain text, because no argument exists for them.
    EXPECT_EQ(p.GetSubFolderPath(2), "%s%n 100% part 2 %d/");
}

TEST(FileIO, PromptSaveFileName) {
    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    TScriptedAnswer a;
    // The scripted answer must be queued before the call, since the prompter replies at once from
    // its queue instead of showing a dialog.
    a.Files = {"/tmp/out/picture.png"};
    prompter.Push(a);
    std::string name = "/home/u/old/Sea.png";
    int index = -1;
    EXPECT_TRUE(PromptSaveFileName(name, "/home/u", "PNG|*.png|JPEG|*.jpg", "png", "Untitled", index));
    EXPECT_EQ(name, "/tmp/out/picture.png");
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Kind, TPromptKind::pkSaveFile);
    // The dialog is offered the bare file name; the old folder is dropped from the suggestion.
    EXPECT_EQ(prompter.Records()[0].Text, "Sea.png");

    prompter.PushCancel();
    std::string empty;
    // A cancel returns false and leaves the name untouched. With no name to start from, the dialog
    // suggests the default "Untitled".
    EXPECT_FALSE(PromptSaveFileName(empty, "", "PNG|*.png", "png", "Untitled"));
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(prompter.Records().back().Text, "Untitled");
    EXPECT_THROW(PromptSaveFileName(empty, "", "PNG|*.png", "", "Untitled"), EAssertionFailed);
}

TEST(FileIO, SavePNGWithProgressAndTransparentWhite) {
    fs::path root = CaseFolder();
    TBitmap32 b;
    b.SetSize(64, 40, 0x80336699u);
    b.At(0, 0) = 0x00FFFFFFu;
    // One step away from pure white: this pixel is also fully transparent, but its colour is
    // FFFFFE, so the fix must leave its alpha at 0.
    b.At(1, 0) = 0x00FFFFFEu;
    SetAlphaOfTransparentWhite(b, 0, 0, 1);
    SetAlphaOfTransparentWhite(b, 1, 0, 1);
    SetAlphaOfTransparentWhite(b, 500, 0, 1); // outside: nothing
    EXPECT_EQ(b.At(0, 0), 0x01FFFFFFu);
    EXPECT_EQ(b.At(1, 0), 0x00FFFFFEu);

    TNullProgress progress;
    // The writer adds the extension itself, so "out" becomes out.png.
    EXPECT_EQ(SavePNGWithProgress(b, (root / "out").string(), &progress), srSuccess);
    EXPECT_FLOAT_EQ(progress.Secondary(), 1.0f);
    TPixels32 back = LoadImageFile(root / "out.png");
    EXPECT_EQ(back.Width, 64);
    EXPECT_EQ(back.At(0, 0), 0x01FFFFFFu);
    EXPECT_EQ(back.At(5, 5), 0x80336699u);
    // A folder that does not exist is reported through the result, not by an exception, and a null
    // reporter is accepted.
    EXPECT_EQ(SavePNGWithProgress(b, (root / "missing" / "out").string(), nullptr), srFail);
}

} // namespace
} // namespace lw
