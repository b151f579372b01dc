// The paper's pictures on llvmpipe: which file of a preset's folder fills the height field at each
// level of detail, the old name moved, the raw layout of earlier versions, the built-in pictures in
// place of missing or unreadable files (with the reason on the console), the disorder map's own
// formats, and the aspect ratio handed to the texture scaling.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SimModuleTest.h"
#include "TestSupport.h"
#include "uConsole.h"
#include "uImageCodecs.h"
#include "uPaperTextures.h"
#include "uSimDeposition.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// An opaque picture with the same value in all three colour channels, so the channel order can't
// affect a comparison: v = 100 gives 0xFF646464.
TPixels32 Grey(int w, int h, uint8_t v) {
    TPixels32 p;
    p.SetSize(w, h, 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | v);
    return p;
}

// The temporary stream closes at the end of the statement, so the file is complete on disk before
// a loader opens it. Existing content is replaced.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Builds the raw layout: width and height as 32-bit little-endian integers, then one byte per
// texel. The whole string is filled with v first and the eight header bytes are written over it.
// Raw(8, 4, 200) is 8 + 32 = 40 bytes; a non-zero extra makes the length disagree with the header.
std::string Raw(int32_t w, int32_t h, uint8_t v, size_t extra = 0) {
    std::string s(8 + size_t(w) * size_t(h) + extra, char(v));
    for (int i = 0; i < 4; ++i) {
        s[size_t(i)] = char((uint32_t(w) >> (8 * i)) & 0xFF);
        s[size_t(4 + i)] = char((uint32_t(h) >> (8 * i)) & 0xFF);
    }
    return s;
}

// Runs a paper texture loader on a started sim module, with a scratch folder for each test and a
// console of its own, so a test can write files, load the folder and read back both textures and
// messages.
class PaperTexturesTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
        Console = &console;
        // The folder carries the running test's name, so tests don't see each other's files; it is
        // emptied first because an earlier run may have left some behind.
        dir = test::TempHome() / "papertextures" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        loader = std::make_unique<TPaperTextureLoader>(*sim);
    }
    void TearDown() override {
        // The loader was built on *sim, so it goes before the base class tears the module down.
        // The global Console is cleared because it points at a member of this fixture, which dies
        // with the test.
        loader.reset();
        Console = nullptr;
        SimModuleTest::TearDown();
    }
    TGLTexture& Hf() { return sim->Tex("MLInput", "PaperHeightField"); }
    TGLTexture& Dm() { return sim->Tex("MLInput", "DisorderMap"); }
    // Writes JPEG bytes whatever extension the name has, so a .qim file made here holds a JPEG and
    // not the raw layout.
    void Jpeg(const std::string& name, int w, int h, uint8_t v = 100) {
        WriteBytes(dir / name, EncodeJPEG(Grey(w, h, v), 95));
    }
    // Both texts must be on the same line. An empty b is found in every string, so then only a
    // decides.
    bool ConsoleHas(const std::string& a, const std::string& b = "") {
        for (const std::string& l : console.LineTexts())
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        return false;
    }
    // Counts lines that contain the text, not occurrences within a line.
    int ConsoleCount(const std::string& a) {
        int n = 0;
        for (const std::string& l : console.LineTexts())
            n += l.find(a) != std::string::npos;
        return n;
    }
    TConsole console;
    fs::path dir;
    std::unique_ptr<TPaperTextureLoader> loader;
};

TEST_F(PaperTexturesTest, FileOfTheLevelIsUsedElseTheBuiltInPictureOfThatLevel) {
    // Each file in a case has its own side length, so the texture's width tells which one was
    // loaded. The cases fix the order .qim before .jpg and .jpeg before .jpe, and show that a file
    // for level 1 does not serve level 2 or 3.
    struct TCase {
        std::vector<std::pair<std::string, int>> Files; // name, side
        int Level;
        std::string Used; // "" : the built-in picture
        int Width;
    } cases[] = {
        {{{"PaperData1.jpg", 64}}, 1, "PaperData1.jpg", 64},
        {{{"PaperData1.jpg", 64}}, 2, "", 1024},
        {{{"PaperData1.jpg", 64}}, 3, "", 512},
        {{{"PaperData1.jpg", 64}, {"PaperData1.qim", 32}}, 1, "PaperData1.qim", 32},
        {{{"PaperData1.jpeg", 48}, {"PaperData1.jpe", 16}}, 1, "PaperData1.jpeg", 48},
        {{{"PaperData2.jpe", 16}}, 2, "PaperData2.jpe", 16},
        {{}, 1, "", 2048},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Level) + " " + c.Used);
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& [name, side] : c.Files)
            Jpeg(name, side, side);
        ASSERT_TRUE(loader->SetLevel(c.Level));
        // The name follows the level at once, before anything is loaded.
        EXPECT_EQ(loader->CurrentTextureName(), "PaperData" + std::to_string(c.Level));
        loader->LoadPaperTextures(dir, 0);
        // For the built-in picture the loader's path is empty, and so is its filename, which
        // matches the empty Used.
        EXPECT_EQ(loader->PaperTextureFile().filename().string(), c.Used);
        EXPECT_EQ(loader->DefaultPaperTexture(), c.Used.empty());
        EXPECT_EQ(Hf().Width(), c.Width);
    }
    // The built-in disorder map: 256 x 256.
    EXPECT_TRUE(loader->DefaultDisorderMap());
    EXPECT_EQ(Dm().Width(), 256);
}

// Level 2 is set first so that a refused level can be seen to leave the name alone. The height
// field has no picture at the end, so the accepted SetLevel did not load one either.
TEST_F(PaperTexturesTest, LevelsOutsideOneToThreeAreIgnored) {
    ASSERT_TRUE(loader->SetLevel(2));
    for (int bad : {0, 4, -1}) {
        EXPECT_FALSE(loader->SetLevel(bad));
        loader->ReloadPaperTexture(bad);
        EXPECT_EQ(loader->CurrentTextureName(), "PaperData2");
    }
    EXPECT_EQ(Hf().Picture(), nullptr) << "nothing loaded for a refused level";
}

TEST_F(PaperTexturesTest, OldTextureNameIsMovedToTheFirstLevelAndUsed) {
    Jpeg("PaperTexture_1024.jpg", 40, 40);
    loader->LoadPaperTextures(dir, 3);
    EXPECT_FALSE(fs::exists(dir / "PaperTexture_1024.jpg"));
    EXPECT_TRUE(fs::is_regular_file(dir / "PaperData1.qim"));
    EXPECT_EQ(loader->PaperTextureFile().filename(), "PaperData1.qim");
    EXPECT_EQ(Hf().Width(), 40);
    // A folder that already holds the new name keeps both files as they are.
    Jpeg("PaperTexture_1024.jpg", 24, 24);
    loader->LoadPaperTextures(dir, 3);
    EXPECT_TRUE(fs::exists(dir / "PaperTexture_1024.jpg"));
    EXPECT_EQ(Hf().Width(), 40);
}

TEST_F(PaperTexturesTest, RawLayoutOfEarlierVersionsStillReads) {
    WriteBytes(dir / "PaperData1.qim", Raw(8, 4, 200));
    loader->LoadPaperTextures(dir, 0);
    EXPECT_FALSE(loader->DefaultPaperTexture());
    ASSERT_NE(Hf().Picture(), nullptr);
    EXPECT_EQ(Hf().Width(), 8);
    EXPECT_EQ(Hf().Height(), 4);
    // The single byte 200 is 0xC8, spread to all three colour channels with full alpha. The 8 x 4
    // size gives the ratio 8 / 4 = 2, which must reach the loader, the sim and the texture scaling
    // alike.
    EXPECT_EQ(Hf().Picture()->At(3, 2), 0xFFC8C8C8u);
    EXPECT_FLOAT_EQ(loader->PaperTextureAspectRatio(), 2.0f);
    EXPECT_FLOAT_EQ(sim->PaperTextureAspectRatio, 2.0f);
    EXPECT_FLOAT_EQ(PaperTextureScaling.AspectRatio, 2.0f);
}

TEST_F(PaperTexturesTest, UnreadableFilesAreReportedAndTheBuiltInPictureIsUsed) {
    const std::string jpeg = EncodeJPEG(Grey(64, 64, 90), 90);
    // An empty Reason accepts any message that names the file. Raw(8, 4, 1, 3) is 43 bytes where
    // its header calls for 40, so it is not taken as raw and is reported as a bad JPEG; Raw(20000,
    // 1, 1) has a consistent length and fails on its width instead.
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    } cases[] = {
        {"PaperData1.jpg", std::string(300, '\x5A'), "JPEG"},
        {"PaperData1.jpg", jpeg.substr(0, jpeg.size() / 3), ""},
        {"PaperData1.jpg", EncodePNG(Grey(8, 8, 10)), "not a JPEG picture"},
        {"PaperData1.qim", Raw(8, 4, 1, 3), "not a JPEG picture"},
        {"PaperData1.qim", Raw(20000, 1, 1), "larger than the largest texture"},
        {"PaperData1.jpg", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Reason);
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteBytes(dir / c.Name, c.Bytes);
        // Several cases share a file name, so a line left from the previous case could satisfy the
        // check below.
        console.Clear();
        loader->LoadPaperTextures(dir, 0);
        EXPECT_TRUE(loader->DefaultPaperTexture());
        EXPECT_TRUE(loader->PaperTextureFile().empty());
        EXPECT_EQ(Hf().Width(), 2048);
        EXPECT_TRUE(ConsoleHas((dir / c.Name).string(), c.Reason)) << "file and reason on the console";
        EXPECT_TRUE(fs::exists(dir / c.Name)) << "the user's file is left alone";
    }
}

TEST_F(PaperTexturesTest, DisorderMapReadsTheImageFormatsTheUserMayLoad) {
    for (const char* ext : {"png", "bmp", "jpg"}) {
        SCOPED_TRACE(ext);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // 32 x 16 differs from the built-in 256 x 256, and its unequal sides would show width and
        // height swapped.
        const TPixels32 p = Grey(32, 16, 70);
        if (std::string(ext) == "png")
            WriteBytes(dir / "DisorderMap.png", EncodePNG(p));
        else if (std::string(ext) == "jpg")
            WriteBytes(dir / "DisorderMap.jpg", EncodeJPEG(p, 90));
        else {
            // A 24-bit BMP of 32 x 16.
            std::string b(54 + 32 * 16 * 3, char(70));
            // Stores the low n bytes of v at offset at, least significant first.
            auto put = [&](size_t at, uint32_t v, int n) {
                for (int i = 0; i < n; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
            };
            b[0] = 'B';
            b[1] = 'M';
            put(2, uint32_t(b.size()), 4);
            put(6, 0, 4);
            put(10, 54, 4);
            put(14, 40, 4);
            put(18, 32, 4);
            put(22, 16, 4);
            put(26, 1, 2);
            put(28, 24, 2);
            put(30, 0, 4);
            put(34, 32 * 16 * 3, 4);
            put(38, 2835, 4);
            put(42, 2835, 4);
            put(46, 0, 4);
            put(50, 0, 4);
            WriteBytes(dir / "DisorderMap.bmp", b);
        }
        loader->LoadPaperTextures(dir, 0);
        EXPECT_FALSE(loader->DefaultDisorderMap());
        EXPECT_EQ(Dm().Width(), 32);
        EXPECT_EQ(Dm().Height(), 16);
    }
}

TEST_F(PaperTexturesTest, BuiltInPictureIsDecodedOnceAndItsTimeLogged) {
    loader->LoadPaperTextures(dir, 0);
    loader->LoadPaperTextures(dir, 1);
    // The second load finds the built-in picture still in place, so no second line is logged.
    EXPECT_EQ(ConsoleCount("Loading PaperTexture took"), 1);
    // A user file in between: the built-in picture is decoded again after it.
    Jpeg("PaperData1.jpg", 16, 16);
    loader->LoadPaperTextures(dir, 0);
    fs::remove(dir / "PaperData1.jpg");
    loader->LoadPaperTextures(dir, 0);
    // The console is not cleared in between, so this total includes the line from the first load.
    EXPECT_EQ(ConsoleCount("Loading PaperTexture took"), 2);
    EXPECT_EQ(Hf().Width(), 2048);
}

TEST_F(PaperTexturesTest, EveryBuiltInPictureIsThereAtItsSize) {
    // The flag is true for the three paper pictures and false for the disorder map. The sides are
    // the widths the level test expects when a folder has no file for the level.
    for (const auto& [name, jpeg, side] :
         std::vector<std::tuple<std::string, bool, int>>{{"PaperData1", true, 2048},
                                                         {"PaperData2", true, 1024},
                                                         {"PaperData3", true, 512},
                                                         {"DisorderMap", false, 256}}) {
        SCOPED_TRACE(name);
        const auto pic = LoadBuiltInPaperPicture(name, jpeg);
        ASSERT_TRUE(pic.has_value());
        EXPECT_EQ(pic->Width, side);
        EXPECT_EQ(pic->Height, side);
    }
    // An unknown name gives an empty optional, so a caller has to check before using the picture.
    EXPECT_FALSE(LoadBuiltInPaperPicture("PaperData9", true).has_value());
}

} // namespace
} // namespace lw
