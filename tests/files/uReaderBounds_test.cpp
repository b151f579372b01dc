// Readers refuse a size their data cannot hold before they take memory for it: each reproducer (a
// few dozen bytes declaring a picture of up to 16384 x 16384) is refused in a child process whose
// address space allows only 64 MB more than it had, so an allocation of the declared size would
// fail as bad_alloc instead of the reader's own refusal.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "FilesTestSupport.h"
#include "uGLBMPImage.h"
#include "uImageCodecs.h"
#include "uPaintingRecord.h"
#include "uZlibMultiple.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
void PutBE32(std::string& s, uint32_t v) {
    for (int k = 3; k >= 0; --k)
        s += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// A BMP header (14 + 40 bytes) declaring width x height at the depth and compression.
std::string BmpHeader(int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t colours) {
    std::string s = "BM";
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 54 + colours * 4);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(w));
    Put32(s, static_cast<uint32_t>(h));
    Put16(s, 1);
    Put16(s, bits);
    Put32(s, compression);
    for (int i = 0; i < 3; ++i)
        Put32(s, 0);
    Put32(s, colours);
    Put32(s, 0);
    return s;
}

std::string PngChunk(const char* type, const std::string& data) {
    std::string s;
    PutBE32(s, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    s += body;
    PutBE32(s, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    return s;
}

// Pages of address space in use now.
long VmPages() {
    std::ifstream in("/proc/self/statm");
    long size = 0;
    in >> size;
    return size;
}

// Runs the reader in a child whose address space may grow by 64 MB only: 0 when it refused the data
// with its own error, 1 when it read it, 2 when it ran out of memory, 3 for anything else.
int RunBounded(const std::function<void()>& read) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const long page = ::sysconf(_SC_PAGESIZE);
        struct rlimit lim {};
        lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(VmPages() * page + (64L << 20));
        ::setrlimit(RLIMIT_AS, &lim);
        int code = 1;
        try {
            read();
        } catch (const std::bad_alloc&) {
            code = 2;
        } catch (const ELumiwash&) {
            code = 0;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(ReaderBounds, TinyFilesDeclaringHugePicturesAreRefusedBeforeTheMemoryIsTaken) {
    // 54 bytes: an uncompressed 16384 x 16384 picture without its pixels.
    const std::string bmp54 = BmpHeader(16384, 16384, 24, 0, 0);
    // 60 bytes: run-length 8 bits, one colour, "end of bitmap" at once.
    std::string bmp60 = BmpHeader(16384, 16384, 8, 1, 1);
    Put32(bmp60, 0x00FFFFFF);
    bmp60 += std::string("\x00\x01", 2);
    // 125 bytes: run-length 4 bits, 16 colours, a few runs and deltas across the grid.
    std::string bmp125 = BmpHeader(16384, 16000, 4, 2, 16);
    for (int i = 0; i < 16; ++i)
        Put32(bmp125, static_cast<uint32_t>(i * 0x111111));
    bmp125 += std::string("\x10\x12\x00\x02\xff\xff\x20\x34\x00\x00\x00\x02\x80\x80\x00\x01\x00", 7);
    // 69 bytes: a 16384 x 16384 RGBA PNG with 12 bytes of picture data.
    std::string ihdr;
    PutBE32(ihdr, 16384);
    PutBE32(ihdr, 16384);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    const std::string png69 =
        std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
        PngChunk("IDAT", std::string("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01\x00\x00", 12)) +
        PngChunk("IEND", "");
    // A real 8 x 8 JPEG whose frame header says 16384 x 16384.
    TPixels32 small;
    small.SetSize(8, 8, 0xFF336699u);
    std::string jpeg = EncodeJPEG(small, 90);
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = '\x40', jpeg[sof + 6] = '\x00', jpeg[sof + 7] = '\x40', jpeg[sof + 8] = '\x00';
    ASSERT_EQ(bmp54.size(), 54u);
    ASSERT_EQ(bmp60.size(), 60u);
    ASSERT_EQ(png69.size(), 69u);

    struct TCase {
        const char* Name;
        std::function<void()> Read;
    };
    const TCase cases[] = {
        {"54-byte BMP, BMP class", [&] { TGLBMPImage().LoadFromData(bmp54); }},
        {"60-byte RLE8 BMP, BMP class", [&] { TGLBMPImage().LoadFromData(bmp60); }},
        {"125-byte RLE4 BMP, BMP class", [&] { TGLBMPImage().LoadFromData(bmp125); }},
        {"54-byte BMP, import", [&] { DecodeImage(bmp54); }},
        {"69-byte PNG, import", [&] { DecodeImage(png69); }},
        {"16384 x 16384 JPEG header, import", [&] { DecodeImage(jpeg); }},
    };
    for (const TCase& c : cases) {
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(RunBounded(c.Read), 0) << c.Name;
        RecordProperty(c.Name, std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - t0)
                                                  .count()) +
                                   " ms");
    }
    // What the data does hold still reads: a small run-length picture, the 8 x 8 JPEG.
    std::string ok = BmpHeader(4, 2, 8, 1, 2);
    Put32(ok, 0x000000FF);
    Put32(ok, 0x0000FF00);
    ok += std::string("\x04\x01\x00\x00\x02\x00\x02\x01\x00\x01", 10);
    TGLBMPImage img;
    img.LoadFromData(ok);
    EXPECT_EQ(img.Width(), 4);
    EXPECT_EQ(DecodeImage(EncodeJPEG(small, 90)).Width, 8);
}

// A painting record whose settings entry is far larger than presets are: the user's presets are
// never backed up or replaced, and the message says which entry.
TEST(ReaderBounds, APaintingRecordWithAnOversizedSettingsEntryChangesNoPresets) {
    const fs::path dir = CaseFolder();
    const fs::path qpt = dir / "rec.qpt";
    const std::string stroke = "# Lumiwash Stroke File v0.6\n";
    const std::string colours(6u << 20, '\0'); // 6 MB of a few-kilobyte file
    int err = 0;
    zip_t* za = zip_open(qpt.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(za);
    zip_file_add(za, "rec.QST", zip_source_buffer(za, stroke.data(), stroke.size(), 0), 0);
    zip_file_add(za, "Settings/Colors.cfg", zip_source_buffer(za, colours.data(), colours.size(), 0), 0);
    ASSERT_EQ(zip_close(za), 0);
    ASSERT_LT(fs::file_size(qpt), 64u * 1024u);

    bool backedUp = false, loaded = false;
    std::string message;
    TQPTLoadHooks hooks;
    hooks.LoadStrokeFile = [](const fs::path&) { return true; };
    hooks.BackupProfileSets = [&] {
        backedUp = true;
        return dir / "backup";
    };
    hooks.LoadProfileSets = [&](const fs::path&) { return loaded = true; };
    hooks.OnMessage = [&](const std::string& text, bool) { message += text; };
    EXPECT_FALSE(LoadRecordingFromQPTFile(qpt, hooks));
    EXPECT_FALSE(backedUp);
    EXPECT_FALSE(loaded);
    EXPECT_NE(message.find("Colors.cfg"), std::string::npos) << message;
}

// The container's limits hold on the headers: nothing of an entry larger than allowed is written.
TEST(ReaderBounds, UnpackingStopsAtTheLimitsBeforeWriting) {
    const fs::path dir = CaseFolder();
    WriteAll(dir / "in" / "ArtworkInfo.ini", "[Main]\n");
    WriteAll(dir / "in" / "Ly00" / "Ly0PaintMap.raw", std::string(20u << 20, '\0'));
    TZlibMultiple packer;
    packer.CompressDirectory(dir / "in", true, dir / "a.qaw");
    ASSERT_LT(fs::file_size(dir / "a.qaw"), 100u * 1024u);
    struct TCase {
        const char* Name;
        std::function<void(TZlibMultiple&)> Limit;
        bool Ok;
    };
    const TCase cases[] = {
        {"entry limit",
         [](TZlibMultiple& z) { z.EntryLimit = [](const std::string&) { return int64_t(1) << 20; }; }, false},
        {"total limit", [](TZlibMultiple& z) { z.TotalLimit = 10 << 20; }, false},
        {"only the information",
         [](TZlibMultiple& z) {
             z.EntryFilter = [](const std::string& rel) { return rel == "ArtworkInfo.ini"; };
             z.EntryLimit = [](const std::string&) { return int64_t(1) << 20; };
         },
         true},
    };
    for (const TCase& c : cases) {
        const fs::path out = dir / "out";
        fs::remove_all(out);
        TZlibMultiple z;
        c.Limit(z);
        bool ok = true;
        try {
            z.DecompressFile(dir / "a.qaw", out, true, true);
        } catch (const EZlibMultipleError&) {
            ok = false;
        }
        EXPECT_EQ(ok, c.Ok) << c.Name;
        EXPECT_FALSE(fs::exists(out / "Ly00" / "Ly0PaintMap.raw")) << c.Name;
    }
}

} // namespace
