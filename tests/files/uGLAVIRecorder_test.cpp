// The AVI writer on FFmpeg: the file and codec choice through a scripted prompter and the options
// file, frame sizes, failures with their messages, and files read back with libavformat.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VideoReadBack.h"
#include "uGLAVIRecorder.h"
#include "uPrompter.h"
#include "uStrokeRecorder.h"

namespace lw {
namespace {

using test::ReadVideo;
using test::TDyingWriter;
using test::TReadBack;

namespace fs = std::filesystem;

constexpr uint32_t kFFV1 = FourCCToInt('F', 'F', 'V', '1');
constexpr uint32_t kFMP4 = FourCCToInt('F', 'M', 'P', '4');

TPixels32 Solid(int w, int h, uint32_t bgra) {
    TPixels32 p;
    p.SetSize(w, h, bgra);
    return p;
}

// The order of a directory iterator is unspecified, so the names are sorted before they are
// compared. Comparing the whole listing also shows temporary files left beside the movie.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test an empty folder, a scripted file dialog and a codec dialog played by a lambda.
// The lambda counts its calls in Dialogs and answers with DialogChoice and DialogAccepts, which a
// test may change at any time before CreateAVIFile.
class AVIRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = test::TempHome() / ("avi_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Files from an earlier run would spoil the listings and the checks that a file does not
        // exist yet.
        fs::remove_all(Dir);
        fs::create_directories(Dir / "out");
        // This is just a path; no file is there yet. It appears when WriteOptions or the recorder
        // stores a choice, so a test that uses acFile without WriteOptions starts with no stored
        // codec.
        Avi.CompressorSettingfilename = Dir / "AVICompressor.opt";
        Avi.SetSizeRestriction(srForceBlock4x4);
        Avi.OnChooseOptions = [this](TAVICompressOptions& o) {
            ++Dialogs;
            // The choice is written even when DialogAccepts is false, which lets a test see what
            // happens to the options after a cancel.
            o.fccHandler = DialogChoice;
            return DialogAccepts;
        };
    }
    // The file dialog answers with out/<name>.
    fs::path AnswerFile(const std::string& name) {
        const fs::path f = Dir / "out" / name;
        Prompter.PushFiles({f});
        return f;
    }
    // The options file is written as the recorder itself would store it, so acFile finds its codec
    // without a dialog. The ASSERT inside a helper ends the helper, not the calling test.
    void WriteOptions(uint32_t fourcc) {
        TAVICompressOptions o;
        o.fccType = FourCCToInt('v', 'i', 'd', 's');
        o.fccHandler = fourcc;
        ASSERT_TRUE(SaveCompressOptions(Avi.CompressorSettingfilename, o));
    }

    fs::path Dir;
    TScriptedPrompter Prompter;
    // Declared after Prompter, so it is destroyed first: the scripted prompter outlives its
    // registration.
    TScopedPrompter Scope{Prompter};
    TGLAVIRecorder Avi;
    int Dialogs = 0;
    uint32_t DialogChoice = kFFV1;
    bool DialogAccepts = true;
};

TEST(AVIOptionsRecord, FiftyTwoBytesWithTheFieldsAtTheirOffsetsAndTheRestZero) {
    TAVICompressOptions o;
    o.fccType = FourCCToInt('v', 'i', 'd', 's');
    o.fccHandler = StrToFourCC("MSVC");
    o.dwKeyFrameEvery = 15;
    o.dwQuality = 7500;
    o.dwBytesPerSecond = 300 * 1024;
    o.dwFlags = kVideoFlagKeyFrames;
    const auto b = o.ToBytes();
    ASSERT_EQ(b.size(), 52u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "vidsMSVC");
    EXPECT_EQ(b[8], 15);
    // Numbers are stored low byte first: 7500 is 0x1D4C, so byte 12 holds 0x4C and byte 13 holds
    // 0x1D.
    EXPECT_EQ(b[12] | b[13] << 8, 7500);
    // 300 * 1024 is 307200, or 0x04B000, and needs three bytes: 0x00, 0xB0, 0x04.
    EXPECT_EQ(b[16] | b[17] << 8 | b[18] << 16, 300 * 1024);
    EXPECT_EQ(b[20], kVideoFlagKeyFrames);
    for (size_t i = 24; i < 52; ++i)
        EXPECT_EQ(b[i], 0) << i;
    // The bytes after the flags mean nothing when read back.
    auto junk = b;
    // Byte 30 lies behind the flags, which end at byte 23. Reading must accept it, and writing the
    // record again must give zero there.
    junk[30] = 0x7F;
    TAVICompressOptions back;
    ASSERT_TRUE(back.FromBytes(junk.data(), junk.size()));
    EXPECT_EQ(back.ToBytes(), b);
    EXPECT_EQ(FourCCToStr(StrToFourCC("divx")), "divx");
    // The first letter goes into the lowest byte: 'M' is 0x4D and 'C', the last, is 0x43 at the
    // top.
    EXPECT_EQ(StrToFourCC("MSVC"), 0x4356534Du);
}

TEST_F(AVIRecorderTest, SizesAreRoundedByTheRestrictionAndEvenForFourTwoZeroCodecs) {
    struct Case {
        TAVISizeRestriction Restriction;
        uint32_t Codec;
        int W, H, ExpectW, ExpectH;
    };
    // Sizes are rounded down to a multiple of the block: 1023 becomes 255 * 4 = 1020 and 70
    // becomes 8 * 8 = 64. Without a restriction FFV1 keeps odd sizes, while the 4:2:0 codec still
    // drops 101 to 100.
    const Case cases[] = {
        {srForceBlock4x4, kFFV1, 1023, 767, 1020, 764},
        {srNoRestriction, kFFV1, 101, 77, 101, 77},
        {srNoRestriction, kFMP4, 101, 77, 100, 76}, // 4:2:0 chroma: even at least
        {srForceBlock8x8, kFMP4, 100, 70, 96, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " " + FourCCToStr(c.Codec));
        // A new recorder for each case, so no size or codec carries over from the one before. It
        // shares the fixture's options path, where WriteOptions puts the codec that acFile then
        // reads.
        TGLAVIRecorder avi;
        avi.SetSizeRestriction(c.Restriction);
        avi.SetWidth(c.W);
        avi.SetHeight(c.H);
        avi.Compressor = acFile;
        avi.CompressorSettingfilename = Avi.CompressorSettingfilename;
        WriteOptions(c.Codec);
        const fs::path f = AnswerFile("size.avi");
        ASSERT_TRUE(avi.CreateAVIFile(nullptr, Dir, 0));
        // The picture has the size that was asked for, which may be larger than the rounded frame.
        // The recorder has to fit it into the smaller frame without an error.
        avi.AddAVIFrame(Solid(c.W, c.H, 0xFF336699u));
        avi.CloseAVIFile(false);
        const TReadBack r = ReadVideo(f);
        EXPECT_EQ(r.Width, c.ExpectW);
        EXPECT_EQ(r.Height, c.ExpectH);
        EXPECT_EQ(r.Frames, 1);
    }
}

TEST_F(AVIRecorderTest, EachAddedFrameIsOneVideoFrameAtTwentyFivePerSecondLosslessWithFFV1) {
    Avi.Compressor = acShowDialog;
    Avi.SetWidth(64);
    Avi.SetHeight(48);
    const fs::path f = AnswerFile("frames.avi");
    ASSERT_TRUE(Avi.CreateAVIFile(nullptr, Dir, 0));
    EXPECT_EQ(Avi.CompressorFourCC(), "FFV1");
    EXPECT_TRUE(Avi.Recording());
    // Under its temporary name while it is written.
    EXPECT_FALSE(fs::exists(f));
    TPixels32 last = Solid(64, 48, 0xFF000000u);
    for (int i = 0; i < 7; ++i) {
        // Each frame adds one more dot on the diagonal, in a slightly different colour, so the
        // last frame differs from every earlier one. A lost or repeated final frame would show in
        // the pixel comparison.
        last.At(i, i) = 0xFF10E0F0u - i;
        Avi.AddAVIFrame(last);
    }
    Avi.CloseAVIFile(false);
    EXPECT_FALSE(Avi.Recording());
    // After closing, the movie has its final name and nothing else is left, so the temporary file
    // was renamed and not copied.
    EXPECT_EQ(Listing(Dir / "out"), std::vector<std::string>{"frames.avi"});
    const TReadBack r = ReadVideo(f);
    EXPECT_EQ(r.Frames, 7);
    EXPECT_DOUBLE_EQ(r.FPS, 25.0);
    EXPECT_EQ(r.Tag, "FFV1");
    ASSERT_EQ(r.Last.Width, 64);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(r.Last.At(x, y) & 0xFFFFFF, last.At(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST_F(AVIRecorderTest, EveryCodecOfThisLibraryWritesAReadableFile) {
    Avi.Compressor = acShowDialog;
    Avi.SetWidth(64);
    Avi.SetHeight(48);
    // The list comes from the FFmpeg build in use, so the codecs covered here differ between
    // machines.
    for (const TVideoCodecInfo& c : AvailableVideoCodecs()) {
        SCOPED_TRACE(c.Caption);
        DialogChoice = c.FourCC;
        // The same name is used in every round, so from the second codec on the recorder also has
        // to replace an existing movie.
        const fs::path f = AnswerFile("codec.avi");
        ASSERT_TRUE(Avi.CreateAVIFile(nullptr, Dir, 0));
        for (int i = 0; i < 3; ++i)
            Avi.AddAVIFrame(Solid(64, 48, 0xFF204060u + i));
        Avi.CloseAVIFile(false);
        const TReadBack r = ReadVideo(f);
        EXPECT_EQ(r.Frames, 3);
        EXPECT_EQ(r.Width, 64);
        EXPECT_EQ(r.Tag, FourCCToStr(c.FourCC));
        // Uncompressed frames are stored bottom-up and come back the right way round.
        if (c.FourCC == 0) {
            // Code 0 means uncompressed. The third frame has i = 2, so 0x204060 has become
            // 0x204062; getting exactly that value shows that the last frame was read and no
            // colour was lost.
            EXPECT_EQ(r.Last.At(0, 0) & 0xFFFFFF, 0x204062u);
        }
    }
}

TEST_F(AVIRecorderTest, CancellingTheFileDialogCreatesNothing) {
    Prompter.PushCancel();
    EXPECT_FALSE(Avi.CreateAVIFile(nullptr, Dir, 0));
    EXPECT_FALSE(Avi.Recording());
    EXPECT_TRUE(Listing(Dir / "out").empty());
    // The file name is asked for first. A cancel there ends the call before the codec dialog is
    // reached.
    EXPECT_EQ(Dialogs, 0);
    ASSERT_EQ(Prompter.Records().size(), 1u);
    EXPECT_EQ(Prompter.Records()[0].Kind, TPromptKind::pkSaveFile);
}

TEST_F(AVIRecorderTest, CancellingTheCodecDialogKeepsAnExistingFileAndStillWritesTheOptions) {
    Avi.Compressor = acShowDialog;
    const fs::path f = AnswerFile("keep.avi");
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the recorder looks at it.
    std::ofstream(f) << "the user's old movie";
    DialogAccepts = false;
    DialogChoice = FourCCToInt('M', 'J', 'P', 'G');
    // The user has already picked this file to overwrite, but the old content must survive until
    // there is a finished movie to take its place.
    EXPECT_FALSE(Avi.CreateAVIFile(nullptr, Dir, 0));
    EXPECT_FALSE(Avi.Recording());
    EXPECT_EQ(Listing(Dir / "out"), std::vector<std::string>{"keep.avi"});
    std::ifstream in(f);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's old movie");
    TAVICompressOptions stored;
    // The codec picked in the cancelled dialog is stored all the same, so MJPG is what the options
    // file holds now.
    ASSERT_TRUE(LoadCompressOptions(Avi.CompressorSettingfilename, stored));
    EXPECT_EQ(FourCCToStr(stored.fccHandler), "MJPG");
}

TEST_F(AVIRecorderTest, FromFileWithoutAnOptionsFileAsksOnceAndThenReusesTheChoice) {
    Avi.Compressor = acFile;
    DialogChoice = FourCCToInt('M', 'J', 'P', 'G');
    // Run 0 finds no options file, shows the dialog and stores MJPG. Run 1 reads it back, so the
    // dialog count stays at one. Closing without a frame is allowed too.
    for (int run = 0; run < 2; ++run) {
        AnswerFile("run" + std::to_string(run) + ".avi");
        ASSERT_TRUE(Avi.CreateAVIFile(nullptr, Dir, 0));
        EXPECT_EQ(Avi.CompressorFourCC(), "MJPG");
        Avi.CloseAVIFile(false);
    }
    EXPECT_EQ(Dialogs, 1);
}

TEST_F(AVIRecorderTest, AShortOrForeignOptionsFileIsIgnoredAndTheDialogShown) {
    Avi.Compressor = acFile;
    TAVICompressOptions good;
    good.fccType = FourCCToInt('v', 'i', 'd', 's');
    good.fccHandler = kFMP4;
    const auto bytes = good.ToBytes();
    auto auds = bytes;
    // Turns "vids" into "auds", the type of an audio stream. The length stays right, so the type
    // check alone has to reject the record.
    auds[0] = 'a', auds[1] = 'u';
    auto unknown = bytes;
    // Byte 4 is the first letter of the codec, so FMP4 becomes QMP4.
    unknown[4] = 'Q';
    const std::vector<std::string> files = {
        std::string(bytes.begin(), bytes.begin() + 20),  // short
        std::string(bytes.begin(), bytes.end()) + "xx",  // long
        std::string(auds.begin(), auds.end()),           // not a video stream
        std::string(unknown.begin(), unknown.end()),     // a FOURCC nobody knows
    };
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        // Binary mode keeps the bytes as they are, and opening truncates the valid file which the
        // round before left behind.
        std::ofstream(Avi.CompressorSettingfilename, std::ios::binary) << files[i];
        Dialogs = 0;
        AnswerFile("opt.avi");
        ASSERT_TRUE(Avi.CreateAVIFile(nullptr, Dir, 0));
        Avi.CloseAVIFile(false);
        EXPECT_EQ(Dialogs, 1);
        // The dialog's choice replaces the bad file with a complete record of 52 bytes.
        EXPECT_EQ(fs::file_size(Avi.CompressorSettingfilename), 52u);
    }
}

TEST_F(AVIRecorderTest, FailuresCarryTheirMessagesAndLeaveNothingBehind) {
    // The inner handler checks the text and throws again, so that the outer macro can confirm both
    // the type and that something was thrown at all.
    EXPECT_THROW(
        {
            try {
                Avi.AddAVIFrame();
            } catch (const ELumiwash& e) {
                EXPECT_STREQ(e.what(), "Cannot add frame to AVI. AVI file not created.");
                throw;
            }
        },
        ELumiwash);
    // A folder that is not there.
    Prompter.PushFiles({Dir / "missing" / "x.avi"});
    try {
        Avi.CreateAVIFile(nullptr, Dir, 0);
        ADD_FAILURE() << "no error";
    } catch (const ELumiwash& e) {
        EXPECT_STREQ(e.what(), "Cannot create AVI file. Disk full or file in use?");
    }
    // A size the encoder refuses: MPEG-4 Part 2 has 13 bits for the width.
    Avi.Compressor = acShowDialog;
    DialogChoice = kFMP4;
    // With a block restriction the size could be changed before the encoder sees it. 9000 is over
    // the 13-bit limit of 8191.
    Avi.SetSizeRestriction(srNoRestriction);
    Avi.SetWidth(9000);
    Avi.SetHeight(16);
    AnswerFile("huge.avi");
    try {
        Avi.CreateAVIFile(nullptr, Dir, 0);
        ADD_FAILURE() << "no error";
    } catch (const ELumiwash& e) {
        // The text ends with the space that would separate a reason; this failure has none to add,
        // unlike the unknown codec below.
        EXPECT_STREQ(e.what(), "Cannot make compressed stream. ");
    }
    EXPECT_FALSE(Avi.Recording());
    // The file was already begun when the encoder refused, so this shows that the temporary file
    // is removed as well.
    EXPECT_TRUE(Listing(Dir / "out").empty());
    // A codec this library cannot encode.
    TFFmpegVideoWriter w;
    w.CreateFile(Dir / "out" / "w.avi");
    TVideoOptions o;
    o.FourCC = FourCCToInt('Q', 'Q', 'Q', 'Q');
    try {
        w.Start(16, 16, 25, o);
        ADD_FAILURE() << "no error";
    } catch (const EVideoWriter& e) {
        EXPECT_STREQ(e.what(), "Cannot make compressed stream. No such compressor found");
    }
}

TEST_F(AVIRecorderTest, AFailedWriteStopsTheCaptureAndKeepsTheFramesWrittenSoFar) {
    Avi.Compressor = acShowDialog;
    Avi.SetWidth(32);
    Avi.SetHeight(32);
    // MakeWriter lets a test supply the writer. This one takes three frames and fails on the
    // fourth, standing for a disk that fills up during a capture.
    Avi.MakeWriter = [] { return std::make_unique<TDyingWriter>(3); };
    const fs::path f = AnswerFile("broken.avi");
    ASSERT_TRUE(Avi.CreateAVIFile(nullptr, Dir, 0));
    for (int i = 0; i < 3; ++i)
        Avi.AddAVIFrame(Solid(32, 32, 0xFF808080u));
    try {
        Avi.AddAVIFrame(Solid(32, 32, 0xFF808080u));
        ADD_FAILURE() << "no error";
    } catch (const ELumiwash& e) {
        // rfind with position 0 tests for a prefix. The reason in the brackets is left open, as it
        // comes from the failed write.
        EXPECT_EQ(std::string(e.what()).rfind("Add Frame Error (", 0), 0u) << e.what();
    }
    EXPECT_FALSE(Avi.Recording());
    // After the failure the recorder counts as closed, so a further frame is refused just as if no
    // file had been created.
    EXPECT_THROW(Avi.AddAVIFrame(Solid(32, 32, 0)), ELumiwash);
    // Closing once more after the failure must be harmless, and the three good frames stay
    // readable.
    Avi.CloseAVIFile(false);
    EXPECT_EQ(ReadVideo(f).Frames, 3);
}

TEST_F(AVIRecorderTest, DestroyingTheWriterWhileRecordingKeepsTheFile) {
    const fs::path f = AnswerFile("exit.avi");
    {
        TGLAVIRecorder avi;
        // This setting fixes the codec by itself: no options file is read and no dialog is needed.
        avi.Compressor = acDivX;
        avi.SetWidth(64);
        avi.SetHeight(64);
        ASSERT_TRUE(avi.CreateAVIFile(nullptr, Dir, 0));
        EXPECT_EQ(avi.CompressorFourCC(), "divx");
        for (int i = 0; i < 4; ++i)
            avi.AddAVIFrame(Solid(64, 64, 0xFF00FF00u));
    }
    // The recorder went out of scope without CloseAVIFile. Its destructor has to complete the file
    // and give it the final name, otherwise a temporary file would be listed here.
    EXPECT_EQ(Listing(Dir / "out"), std::vector<std::string>{"exit.avi"});
    EXPECT_EQ(ReadVideo(f).Frames, 4);
}

TEST_F(AVIRecorderTest, FramesComeFromTheViewerOrTheEventAndPassThePostProcess) {
    Avi.Compressor = acShowDialog;
    Avi.SetWidth(16);
    Avi.SetHeight(16);
    const fs::path f = AnswerFile("sources.avi");
    ASSERT_TRUE(Avi.CreateAVIFile(nullptr, Dir, 0));
    int renders = 0, events = 0;
    TAVISceneBuffer viewer;
    viewer.Render = [&] { ++renders; };
    // Stands for reading back the scene. It returns 20 x 20 pixels for a 16 x 16 frame, so the
    // recorder must crop and not fail.
    viewer.Read = [](TPixels32& p) {
        p = Solid(20, 20, 0xFF0000FFu); // larger than the frame: cut off
        return true;
    };
    Avi.OnGetBitmap = [&](TGLAVIRecorder& s, std::unique_ptr<TPixels32>& bmp) {
        ++events;
        bmp = std::make_unique<TPixels32>(Solid(s.Width(), s.Height(), 0xFF00FF00u));
    };
    // No viewer is set yet, so the picture has to come from OnGetBitmap.
    Avi.AddAVIFrame(); // the event
    EXPECT_EQ(Avi.Frame().At(5, 5), 0xFF00FF00u);
    Avi.SetGLSceneViewer(&viewer);
    Avi.ImageRetrievalMode = irmRenderToBitmap;
    Avi.AddAVIFrame();
    // The far corner of the frame is still filled from the larger picture, so it was cut and not
    // scaled down or shifted.
    EXPECT_EQ(Avi.Frame().At(15, 15), 0xFF0000FFu);
    Avi.OnPostProcessEvent = [](TGLAVIRecorder&, TPixels32& frame) { frame.At(0, 0) = 0xFFFFFFFFu; };
    // A snapshot reads what is already on screen, without rendering again. That is why renders is
    // still 1 at the end although the viewer supplied two frames.
    Avi.ImageRetrievalMode = irmSnapShot;
    Avi.AddAVIFrame();
    // The post-process runs on the finished frame before it is kept, so its white pixel shows in
    // Frame().
    EXPECT_EQ(Avi.Frame().At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Avi.FrameIndex(), 3);
    Avi.CloseAVIFile(false);
    EXPECT_EQ(ReadVideo(f).Frames, 3);
}

TEST_F(AVIRecorderTest, TheRecorderCreatesTheMovieAndClosesItWhenPlaybackStops) {
    TStrokeRecorder rec;
    rec.AVIRecorder = &Avi;
    Avi.Compressor = acShowDialog;
    const fs::path f = AnswerFile("rec.avi");
    ASSERT_TRUE(rec.CreateAVI(nullptr, 1023, 767, Dir));
    // The elapsed time is in days; times 86400 it is in seconds. A new movie starts the clock
    // afresh, so it is under one second.
    EXPECT_LT(rec.ElapsedTime() * 86400.0, 1.0);
    // The size passed to CreateAVI goes through the fixture's 4 x 4 restriction: 1023 x 767
    // becomes 1020 x 764.
    EXPECT_EQ(Avi.Width(), 1020);
    EXPECT_EQ(Avi.Height(), 764);
    // StopPlaying closes the movie because the target is the AVI file, so this has to be set
    // before the call.
    rec.OutputTarget = otAVIFile;
    for (int i = 0; i < 2; ++i)
        Avi.AddAVIFrame(Solid(1020, 764, 0xFF445566u));
    int closed = 0;
    rec.OnCloseAVIFile = [&](TStrokeRecorder&) { ++closed; };
    rec.StopPlaying(false);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rec.OutputTarget, otNone);
    EXPECT_EQ(ReadVideo(f).Frames, 2);

    // An error while creating: the box names the size, with the remark above 2048.
    Avi.SetSizeRestriction(srNoRestriction);
    DialogChoice = kFMP4;
    rec.OutputTarget = otAVIFile;
    // Drops the records of the first movie, so the last record read below belongs to this attempt.
    Prompter.Clear();
    AnswerFile("big.avi");
    // Here the recorder's exception is turned into a message box and a false result, and the
    // output target goes back to none so that playback does not go on into a missing file.
    EXPECT_FALSE(rec.CreateAVI(nullptr, 9000, 16, Dir));
    EXPECT_EQ(rec.OutputTarget, otNone);
    const TPromptRecord& box = Prompter.Records().back();
    EXPECT_EQ(box.Kind, TPromptKind::pkMessage);
    EXPECT_EQ(box.Text, "Error: Cannot make compressed stream. \r\nAborting AVI file creation (9000 x 16)\r\n"
                        "Maybe the requested deminsions too large?");
}

TEST_F(AVIRecorderTest, TheImageSequenceTakesItsNameAndFolderFromTheJPEGDialog) {
    TStrokeRecorder rec;
    // The folder "seq" does not exist yet. The call creates it and splits the answer into the
    // folder and the name without its extension.
    Prompter.PushFiles({Dir / "seq" / "shots.jpg"});
    ASSERT_TRUE(rec.UserSaveAnimationToFile());
    EXPECT_EQ(rec.StillFilename, "shots");
    EXPECT_EQ(fs::path(rec.StillFolder), Dir / "seq");
    EXPECT_TRUE(fs::is_directory(Dir / "seq"));
    Prompter.PushCancel();
    EXPECT_FALSE(rec.UserSaveAnimationToFile());
}

} // namespace
} // namespace lw
