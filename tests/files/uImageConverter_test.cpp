// The external converter: a fake "convert" on PATH logs what it is given and plays failures; the
// real ImageMagick converts one BMP into a half-size 32-bit PNG.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "FilesTestSupport.h"
#include "uAtomicFile.h"
#include "uGLBMPImage.h"
#include "uImageCodecs.h"
#include "uImageConverter.h"
#include "uLibLoading.h"
#include "uPrompter.h"
#include "uUtilsFiles.h"

namespace lw {
namespace {

using namespace test;

// Logs each argument NUL-terminated, one run a line; FAKE_MODE decides what it does.
const char* kFakeConvert = R"(#!/bin/sh
echo $$ > "$FAKE_DIR/pid"
for a in "$@"; do printf '%s\0' "$a" >> "$FAKE_DIR/log"; done
printf '\n' >> "$FAKE_DIR/log"
for last in "$@"; do :; done
out=${last#PNG32:}
case "$FAKE_MODE" in
  fail) echo "convert: unable to open image 'x': No such file" >&2; exit 3 ;;
  nooutput) exit 0 ;;
  sleep) exec sleep 30 ;;
  lines) printf 'one\ntwo\r' >&2; head -c 25000 /dev/zero | tr '\0' 'x'; exit 0 ;;
  *) cp "$1" "$out" ;;
esac
)";

// Puts the fake programs first on PATH and tells them through the environment where to log and how
// to behave. A test chooses the behaviour with FAKE_MODE, runs the converter and then reads the
// log with Runs().
class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = CaseFolder();
        WriteAll(dir / "bin" / "convert", kFakeConvert);
        WriteAll(dir / "bin" / "montage", kFakeConvert);
        // Without the execute permission the script would not be started from PATH.
        fs::permissions(dir / "bin" / "convert", fs::perms::owner_all);
        fs::permissions(dir / "bin" / "montage", fs::perms::owner_all);
        // Copied into a string, because the pointer from getenv may become invalid once setenv
        // changes the variable.
        oldPath = std::getenv("PATH");
        // The old PATH stays behind the fake folder, as the script itself needs cp, head, tr and
        // sleep.
        setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
        setenv("FAKE_DIR", dir.c_str(), 1);
        // The environment outlives a test, so the mode is set again each time. "ok" matches no
        // named branch and so copies the input to the output.
        setenv("FAKE_MODE", "ok", 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        // The handler is global and a test's lambda captures its locals, so it must not stay set
        // after the test.
        ProcessMessagesHandler = nullptr;
    }
    // The arguments of each logged run, without the program.
    std::vector<std::vector<std::string>> Runs() {
        // Turns the log back into argument lists. NUL ends an argument, and a newline ends a run
        // only if no argument has begun. So a, NUL, b, NUL, newline gives one run {a, b}, while a
        // newline after the first character of an argument stays part of it.
        std::vector<std::vector<std::string>> runs;
        std::string log = ReadAll(dir / "log");
        std::vector<std::string> cur;
        std::string word;
        for (char c : log) {
            if (c == '\0')
                cur.push_back(word), word.clear();
            else if (c == '\n' && word.empty())
                runs.push_back(cur), cur.clear();
            else
                word += c;
        }
        return runs;
    }
    TBitmap32 Picture() {
        TBitmap32 b;
        b.SetSize(64, 48, 0xFF2040C0u);
        // One red corner in a plain picture, so a flipped or shifted result can be told from a
        // right one.
        b.At(0, 0) = 0xFFFF0000u;
        return b;
    }
    // Counts the converter's private folders. The tests compare the number before and after,
    // because other folders of that kind may already exist.
    int TempFolders() {
        int n = 0;
        for (auto& e : fs::directory_iterator(GetTempFolder()))
            n += e.path().filename().string().rfind("lwconvert.", 0) == 0;
        // rfind with position 0 matches the prefix alone; the comparison adds 1 or 0.
        return n;
    }

    fs::path dir;
    std::string oldPath;
    TScriptedPrompter prompter;
    TScopedPrompter scoped{prompter};
};

TEST_F(ConverterTest, EveryNameIsOneArgument) {
    // Spaces, quotes, a dollar sign and a semicolon would each be changed or split by a shell.
    // They arrive intact only if the program is started directly with an argument list.
    const std::string in = (dir / "a b" / "\"quoted\" 'in'.bmp").string();
    const std::string out = (dir / "out $x;.png").string();
    // The input files do not exist, so the fake must log and leave without trying to copy.
    setenv("FAKE_MODE", "nooutput", 1);
    EXPECT_TRUE(RunConverter(ImageMagickExe(), MagickConvertArgs(ftPNG, in, out, 50), nullptr, 2));
    EXPECT_TRUE(
        RunConverter(ImageMagickExe(), MagickConvertArgs(ftWEBPLL, "-x.bmp", "o.webp", 100), nullptr, 0));
    auto runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0],
              (std::vector<std::string>{in, "-alpha", "set", "-monitor", "-resize", "50%", "PNG32:" + out}));
    // A name never reads as an option: relative names become absolute.
    EXPECT_EQ(runs[1],
              (std::vector<std::string>{(fs::current_path() / "-x.bmp").string(), "-alpha", "set", "-monitor",
                                        "-resize", "100%", "-define", "webp:lossless=true",
                                        (fs::current_path() / "o.webp").string()}));
}

TEST_F(ConverterTest, CommandCatalogue) {
    EXPECT_EQ(MagickConvertArgs(ftTIFF, "/i.bmp", "/o.tiff", 50),
              (std::vector<std::string>{"/i.bmp", "-alpha", "set", "-monitor", "-resize", "50%", "-compress",
                                        "None", "/o.tiff"}));
    EXPECT_EQ(MagickConvertArgs(ftWEBP, "/i.bmp", "/o.webp", 75).back(), "/o.webp");
    // The montage with transparency and a given size; the tile size becomes "100x80". The call
    // below leaves out the size, and the -geometry option disappears with it.
    EXPECT_EQ(MagickMontageArgs("/1", "/2", "/3", "/4", "/o.png", true, true, 100, 80),
              (std::vector<std::string>{"/1", "/2", "/3", "/4", "-alpha", "Activate", "-background", "none",
                                        "-monitor", "-mode", "Concatenate", "-tile", "2x2", "-geometry",
                                        "100x80", "PNG32:/o.png"}));
    EXPECT_EQ(MagickMontageArgs("/1", "/2", "/3", "/4", "/o.jpg", false, false),
              (std::vector<std::string>{"/1", "/2", "/3", "/4", "-background", "none", "-monitor", "-mode",
                                        "Concatenate", "-tile", "2x2", "/o.jpg"}));
    EXPECT_EQ(MagickPreviewArgs("/d.bmp", "/p.jpg", false),
              (std::vector<std::string>{"/d.bmp", "-monitor", "-resize", "50%", "-quality", "95", "/p.jpg"}));

    // Five PSD elements: labels and files in element order, the first one the composite.
    for (int i = 1; i <= 5; ++i)
        WriteAll(dir / "el" / ("Ly" + std::to_string(i) + ".bmp"), "x");
    setenv("FAKE_MODE", "nooutput", 1);
    // In this mode the fake writes no output, so the result file is put there beforehand.
    WriteAll(dir / "art.psd", "psd");
    EXPECT_TRUE(CombinePSD(5, {"Thumbnail", "Paper", "Layer 1", "Layer \"2\"", "Top"}, (dir / "el").string(),
                           ftBMP, (dir / "art").string(), nullptr, 2));
    auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    std::vector<std::string> expected;
    const char* labels[] = {"Thumbnail", "Paper", "Layer 1", "Layer \"2\"", "Top"};
    // Each element gives its label, its alpha setting and its file, in that order. The options
    // apply to the image named after them, so a different order would label the wrong layer.
    for (int i = 1; i <= 5; ++i)
        expected.insert(expected.end(), {"-label", labels[i - 1], "-alpha", "set",
                                         (dir / "el" / ("Ly" + std::to_string(i) + ".bmp")).string()});
    expected.insert(expected.end(),
                    {"-monitor", "-depth", "8", "-compress", "RLE", "-adjoin", (dir / "art.psd").string()});
    EXPECT_EQ(runs[0], expected);
}

TEST_F(ConverterTest, FailuresCarryTheConvertersOwnWords) {
    setenv("FAKE_MODE", "fail", 1);
    EXPECT_FALSE(RunConverter(ImageMagickExe(), {"/a.bmp", "/b.png"}, nullptr, 1));
    // The error text must carry both the exit code and what the program wrote to its error output,
    // so that the user learns the cause.
    EXPECT_NE(LastConverterError.find("exit code 3"), std::string::npos) << LastConverterError;
    EXPECT_NE(LastConverterError.find("unable to open image"), std::string::npos) << LastConverterError;
    const int before = TempFolders();
    TBitmap32 b = Picture();
    // This function returns 0 for success, the opposite of RunConverter's true. The failed run
    // must leave neither a result nor its temporary folder.
    EXPECT_NE(ConvertImageViaMagick(b, (dir / "out").string(), ftPNG, 1.0f, nullptr), 0);
    EXPECT_FALSE(fs::exists(dir / "out.png"));
    // Exit 0 without the output file is a failure too; the private folder goes either way.
    setenv("FAKE_MODE", "nooutput", 1);
    EXPECT_NE(ConvertImageViaMagick(b, (dir / "out").string(), ftTIFF, 0.5f, nullptr), 0);
    EXPECT_FALSE(fs::exists(dir / "out.tiff"));
    EXPECT_EQ(TempFolders(), before);
    // A program that is not there.
    EXPECT_FALSE(RunConverter((dir / "nothing").string(), {}, nullptr, 2));
    // PATH now names a folder that does not exist, so neither the fake nor a real program can be
    // found. TearDown puts the old value back.
    setenv("PATH", (dir / "empty").c_str(), 1);
    EXPECT_FALSE(ConverterAvailable());
}

TEST_F(ConverterTest, ABMPAtScaleOneIsMovedNotConverted) {
    TBitmap32 b = Picture();
    b.At(0, 0) = 0x00FFFFFFu; // transparent white: alpha 1 in the file
    ASSERT_EQ(ConvertImageViaMagick(b, (dir / "out").string(), ftBMP, 1.0f, nullptr), 0);
    // The fake logs each run, so a missing log proves that no converter was started.
    EXPECT_FALSE(fs::exists(dir / "log"));
    TGLBMPImage img;
    img.LoadFromFile(dir / "out.bmp");
    auto back = img.Create32BitsBitmap();
    EXPECT_EQ(back->Width, 64);
    EXPECT_EQ(back->At(0, 0), 0x01FFFFFFu);
    EXPECT_EQ(back->At(3, 3), 0xFF2040C0u);
    // A PNG runs the converter also at scale 1 (the temporary file is a BMP).
    ASSERT_EQ(ConvertImageViaMagick(b, (dir / "out").string(), ftPNG, 1.0f, nullptr), 0);
    EXPECT_EQ(Runs().size(), 1u);
    // The arguments are the input, -alpha, set, -monitor, -resize and then the percentage, which
    // makes it index 5.
    EXPECT_EQ(Runs()[0][5], "100%");
}

// A temporary folder that takes no more bytes (a file size limit stands in for a full disk) is the
// user's to mend: the write's reason comes back to the caller, with no "Converter error" box and no
// error-report question before it, and the private folder goes.
TEST_F(ConverterTest, AFullTemporaryFolderIsRaisedNotReported) {
    TBitmap32 b;
    // 256 * 256 pixels of 4 bytes are 262144 bytes, far beyond the limit of 4096 set below, so the
    // write must fail partway.
    b.SetSize(256, 256, 0xFF2040C0u);
    const int before = TempFolders();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when the limit is hit. Ignored, the write fails with
    // EFBIG instead, which the code can report.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowering the soft limit alone allows it to be raised again afterwards; a lowered hard limit
    // would stay for the rest of an ordinary process.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int err = 0;
    try {
        ConvertImageViaMagick(b, (dir / "out").string(), ftPNG, 0.5f, nullptr);
    } catch (const EWriteError& e) {
        err = e.Errno;
    }
    // Both settings hold for the whole process, so they are restored before the checks, which may
    // need to write output themselves.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(err, EFBIG);
    EXPECT_TRUE(prompter.Records().empty()) << prompter.Records().front().Text;
    EXPECT_FALSE(fs::exists(dir / "out.png"));
    EXPECT_EQ(TempFolders(), before);
}

TEST_F(ConverterTest, AbortStopsTheProcess) {
    setenv("FAKE_MODE", "sleep", 1);
    TNullProgress progress;
    auto t0 = std::chrono::steady_clock::now();
    // The handler is called while the converter waits. After 200 ms it plays the user pressing
    // Cancel, when the child is already asleep.
    ProcessMessagesHandler = [&] {
        if (std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(200))
            progress.SetUserAbort(true);
    };
    EXPECT_FALSE(RunConverter(ImageMagickExe(), {"/a.bmp", "/b.png"}, &progress, 0));
    EXPECT_EQ(LastConverterError, "User Aborted");
    // The fake sleeps for 30 seconds, so an end within 10 shows that it was stopped and not waited
    // for.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    // The script logs its own process number and then replaces itself with sleep through exec, so
    // the number still names the process that has to end.
    const int pid = std::atoi(ReadAll(dir / "pid").c_str());
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and just asks whether the process exists. A dead child that was not
    // waited for would still count as existing.
    EXPECT_NE(kill(pid, 0), 0); // gone (and reaped)
    EXPECT_THROW(CheckUserAbort(&progress), EUserAbort);
    EXPECT_NO_THROW(CheckUserAbort(nullptr));
}

TEST_F(ConverterTest, OutputReachesTheReporterInLinesAndChunks) {
    setenv("FAKE_MODE", "lines", 1);
    TNullProgress progress;
    std::vector<std::string> lines;
    std::vector<size_t> chunks;
    auto r = RunProcess(
        {ImageMagickExe(), "/a"}, 100, [&](const std::string& c) { chunks.push_back(c.size()); },
        [&](const std::string& l) { lines.push_back(l); }, nullptr);
    EXPECT_EQ(r.ExitCode, 0);
    // The collected error output is kept raw, with its carriage return.
    EXPECT_EQ(r.StdErr, "one\ntwo\r");
    size_t total = 0;
    for (size_t c : chunks) {
        // 25000 bytes in pieces of at most 10239 need three pieces or more. The 8 extra bytes in
        // the total are "one", "two" and their line ends from the error stream.
        EXPECT_LE(c, 10239u);
        total += c;
    }
    EXPECT_EQ(total, 25000u + 8u);
    EXPECT_GE(chunks.size(), 3u);
    // A carriage return ends a line too, as progress output uses it. The long text has no line end
    // at all, yet it arrives as one line, joined from its chunks.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "two"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(25000, 'x')), lines.end());
    EXPECT_TRUE(RunConverter(ImageMagickExe(), {"/a"}, &progress, 2));
    // The last whole line of either stream is the detail text.
    EXPECT_TRUE(progress.DetailText() == "two" || progress.DetailText() == std::string(25000, 'x'));
    EXPECT_EQ(CurrentConverterProgress, nullptr); // no reporter is kept past its run
}

TEST_F(ConverterTest, RealImageMagickMakesAHalfSizePNG32) {
    // The fixture put the fake first on PATH; the old value brings back the real program, if there
    // is one.
    setenv("PATH", oldPath.c_str(), 1);
    if (ImageMagickExe().empty()) GTEST_SKIP() << "ImageMagick is not installed";
    TBitmap32 b = Picture();
    ASSERT_EQ(ConvertImageViaMagick(b, (dir / "half").string(), ftPNG, 0.5f, nullptr), 0)
        << LastConverterError;
    const std::string png = ReadAll(dir / "half.png");
    ASSERT_GT(png.size(), 26u);
    // Byte 25 follows the 8-byte signature, the chunk's length and type (8), width and height (8)
    // and the bit depth (1).
    EXPECT_EQ(png[25], 6); // colour type: RGBA, 8 bits
    TPixels32 back = LoadImageFile(dir / "half.png");
    EXPECT_EQ(back.Width, 32);
    EXPECT_EQ(back.Height, 24);
    // Well away from the red corner, whose colour the resize may blend into its neighbours, so the
    // value must be exact.
    EXPECT_EQ(back.At(20, 20), 0xFF2040C0u);
}

} // namespace
} // namespace lw
