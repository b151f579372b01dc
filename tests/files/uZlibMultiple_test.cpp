// The multi-file container: its byte layout, round trips at both levels, the one-entry texture
// container, and everything a damaged or hostile file may hold.
#include <gtest/gtest.h>
#include <zlib.h>

#include "FilesTestSupport.h"
#include "uZlibMultiple.h"

namespace lw {
namespace {

using namespace test;

// Checks TZlibMultiple against containers built by hand. The helpers put an entry together from
// its parts: directory and name, each behind a length byte, two 32-bit sizes and a zlib stream.
// The tests compare such bytes with what the packer writes, or hand the unpacker entries with
// altered names, sizes or data and check that it throws and what is left on disk. Others pack real
// folders and compare the trees after a round trip.
std::string ZlibOf(const std::string& data, int level) {
    // compressBound gives the worst case for the buffer. compress2 takes n as the capacity and
    // sets it to the length used, to which the string is then cut.
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::string out(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uLong>(data.size()), level),
              Z_OK);
    out.resize(n);
    return out;
}

// Least significant byte first: 300 is 0x12C and becomes 2C 01 00 00. The cast to unsigned keeps
// the shifts well defined for negative values, so -1 becomes four FF bytes.
std::string Int32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// One entry as the container stores it, with its own sizes (which a hostile file may fake).
std::string Entry(const std::string& dir, const std::string& name, const std::string& packed, int32_t size,
                  int32_t packedSize) {
    // A single byte holds each length, which limits both texts to 255 bytes. The directory "Ly00\"
    // is written as 05 and its five characters, an empty one as a lone 00.
    return std::string(1, static_cast<char>(dir.size())) + dir +
           std::string(1, static_cast<char>(name.size())) + name + Int32(size) + Int32(packedSize) + packed;
}
// The honest form: both sizes are taken from the content and its compressed stream.
std::string Entry(const std::string& dir, const std::string& name, const std::string& content) {
    std::string z = ZlibOf(content, Z_DEFAULT_COMPRESSION);
    return Entry(dir, name, z, static_cast<int32_t>(content.size()), static_cast<int32_t>(z.size()));
}

TEST(ZlibMultiple, TwoEntryArtworkFolderByteForByte) {
    fs::path root = CaseFolder();
    const std::string info = "[Artwork]\nVersion=28\n";
    const std::string paint = RandomBytes(3000, 1) + std::string(5000, 'x');
    WriteAll(root / "pkg" / "ArtworkInfo.ini", info);
    WriteAll(root / "pkg" / "Ly00" / "Ly0PaintMap.raw", paint);
    TZlibMultiple z;
    z.CompressDirectory(root / "pkg", true, root / "a.qaw");
    // The archive is nothing but its entries one after the other, with no header in front and no
    // index behind. The equality also needs the packer to produce the same stream as compress2 at
    // the default level.
    EXPECT_EQ(ReadAll(root / "a.qaw"),
              Entry("", "ArtworkInfo.ini", info) + Entry("Ly00\\", "Ly0PaintMap.raw", paint));
}

TEST(ZlibMultiple, NestedFoldersRoundTripAtBothLevelsAndEmptyFilesGetNoEntry) {
    for (int level : {-1, 0}) {
        SCOPED_TRACE(level);
        fs::path root = CaseFolder();
        std::mt19937 g(static_cast<uint32_t>(level + 7));
        for (int i = 0; i < 12; ++i) {
            // Every third file lies at the top, the others in d0 to d3, the odd ones a level
            // deeper: file 4 goes to d0 and file 5 to d1/sub.
            std::string dir = i % 3 == 0 ? "" : "d" + std::to_string(i % 4) + (i % 2 ? "/sub" : "");
            // Adding 1 keeps these files from being empty, so the one empty file is the one
            // written below.
            WriteAll(root / "in" / dir / ("f" + std::to_string(i) + ".bin"),
                     RandomBytes(g() % 300000 + 1, g()));
        }
        WriteAll(root / "in" / "d1" / "empty.txt", "");
        std::vector<std::pair<int64_t, int64_t>> counts;
        TZlibMultiple z;
        z.CompressionLevel = level;
        z.OnProgressFileCount = [&](int64_t p, int64_t t) { counts.push_back({p, t}); };
        z.CompressDirectory(root / "in", true, root / "out.z");
        ASSERT_EQ(counts.size(), 13u); // every file counts, the empty one too
        EXPECT_EQ(counts.back(), std::make_pair(int64_t(13), int64_t(13)));
        // Twelve entries against thirteen counted files: the empty file moves the progress on but
        // is not stored.
        EXPECT_EQ(z.ReadDirectory(root / "out.z").size(), 12u);
        z.DecompressFile(root / "out.z", root / "back", true, true);
        auto expected = Tree(root / "in");
        // Without an entry the empty file cannot come back, so it is taken out of the expectation.
        expected.erase("d1/empty.txt");
        EXPECT_EQ(Tree(root / "back"), expected);
    }
}

TEST(ZlibMultiple, HighlyCompressibleFilesInflateWholeInSmallAndLargeChunks) {
    fs::path root = CaseFolder();
    // 5 MiB of zeros deflate to a few kilobytes. The whole stream fits into one piece of 131072
    // bytes but stands for 40 such pieces of output, so an unpacker that wrote one output piece
    // for each piece read would lose most of the file.
    const std::string zeros(5u << 20, '\0');
    WriteAll(root / "in" / "zeros.raw", zeros);
    for (size_t chunk : {size_t(1024), size_t(131072)}) {
        SCOPED_TRACE(chunk);
        TZlibMultiple z;
        z.ChunkSize = chunk;
        z.CompressDirectory(root / "in", false, root / "z.z");
        // Clears the first round's result, so the second cannot pass on an old file.
        fs::remove_all(root / "back");
        z.DecompressFile(root / "z.z", root / "back", true, true);
        EXPECT_EQ(ReadAll(root / "back" / "zeros.raw"), zeros);
    }
}

TEST(ZlibMultiple, LevelZeroStoresZlibWrappedBlocks) {
    fs::path root = CaseFolder();
    const std::string data = std::string(100000, 'a');
    WriteAll(root / "in" / "a.txt", data);
    TZlibMultiple z;
    z.CompressionLevel = 0;
    z.CompressDirectory(root / "in", false, root / "out.z");
    auto e = z.ReadDirectory(root / "out.z");
    ASSERT_EQ(e.size(), 1u);
    // Stored data grows: a two-byte header, a four-byte checksum and five bytes for each block of
    // at most 65535, so at least 16 bytes more for 100000.
    EXPECT_GT(e[0].CompressedSize, 100000); // not compressed
    std::string all = ReadAll(root / "out.z");
    // DataOffset counts from the start of the archive. For this entry it is 15: two length bytes,
    // five for a.txt and eight for the sizes.
    EXPECT_EQ(static_cast<unsigned char>(all[e[0].DataOffset]), 0x78); // zlib header
}

TEST(ZlibMultiple, TextureContainerHoldsOneEntryAndReplacesTheRaw) {
    fs::path root = CaseFolder();
    const std::string raw = Int32(4) + Int32(2) + RandomBytes(32, 3);
    WriteAll(root / "PaintMap.raw", raw);
    // The path is given without an extension: the .raw file is read and the .z file takes its
    // place.
    CompressTextureFile((root / "PaintMap").string());
    EXPECT_FALSE(fs::exists(root / "PaintMap.raw"));
    TZlibMultiple z;
    auto e = z.ReadDirectory(root / "PaintMap.z");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].Directory, "");
    EXPECT_EQ(e[0].Name, "PaintMap.raw");
    DecompressTextureFile(root / "PaintMap.z", root);
    EXPECT_EQ(ReadAll(root / "PaintMap.raw"), raw);
}

TEST(ZlibMultiple, AnsiNamesRoundTrip) {
    // The euro sign is 0x80 in CP1252. The literal is split because b and a are hex digits and
    // would otherwise be read as part of the \xC9 escape.
    EXPECT_EQ(Utf8ToCp1252("Ébauche €"), "\xC9"
                                         "bauche \x80");
    EXPECT_EQ(Cp1252ToUtf8("\xC9"
                           "bauche \x80"),
              "Ébauche €");
    // The conversion alone replaces a character it cannot express with one question mark; packing
    // a file of such a name is refused instead, as a later test shows.
    EXPECT_EQ(Utf8ToCp1252("画"), "?");
}

struct THostile {
    const char* What;
    std::string Data;
};

TEST(ZlibMultiple, HostileContainersAreRefusedAndWriteNothingOutside) {
    const std::string ok = Entry("", "good.txt", "fine");
    const std::string z5 = ZlibOf("12345", -1);
    // Each case spoils one thing and leaves the rest valid, so the refusal can be traced to it.
    // The last one gives its length of 4 because it starts with a zero byte: it announces a name
    // of five characters and ends after two.
    const std::vector<THostile> cases = {
        {"parent folder", Entry("..\\", "evil.txt", "x")},
        {"parent in name", ok + Entry("", "..", "x")},
        {"backslash climbs", Entry("a\\..\\..\\", "evil.txt", "x")},
        {"absolute slash", Entry("/tmp/", "evil.txt", "x")},
        {"absolute backslash", Entry("\\", "evil.txt", "x")},
        {"drive letter", Entry("C:\\", "evil.txt", "x")},
        {"separator in name", Entry("", "..\\evil.txt", "x")},
        {"empty name", Entry("", "", "x")},
        {"negative size", Entry("", "n.txt", z5, -5, static_cast<int32_t>(z5.size()))},
        {"negative packed size", Entry("", "n.txt", z5, 5, -1)},
        {"data past the end", Entry("", "n.txt", z5, 5, static_cast<int32_t>(z5.size()) + 10)},
        {"truncated header", ok + std::string("\x00\x05"
                                              "ab",
                                              4)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::path root = CaseFolder();
        WriteAll(root / "bad.qaw", c.Data);
        TZlibMultiple z;
        // The target lies two folders deep, so the entries that climb one level would write into
        // a, inside the folder the test inspects.
        EXPECT_THROW(z.DecompressFile(root / "bad.qaw", root / "a" / "target", true, true),
                     EZlibMultipleError);
        // Every header is checked first: not even the good entry was written.
        EXPECT_TRUE(Tree(root / "a").empty());
        EXPECT_FALSE(fs::exists(root / "evil.txt"));
        EXPECT_FALSE(fs::exists(root / "a" / "evil.txt"));
    }
}

TEST(ZlibMultiple, InflatedSizeMustMatchTheHeader) {
    const std::string z5 = ZlibOf("12345", -1);
    // The stream holds five bytes, so 4 makes it too long for its header and 6 too short.
    for (int32_t size : {4, 6}) {
        SCOPED_TRACE(size);
        fs::path root = CaseFolder();
        WriteAll(root / "bad.qaw", Entry("", "n.txt", z5, size, static_cast<int32_t>(z5.size())));
        TZlibMultiple z;
        EXPECT_THROW(z.DecompressFile(root / "bad.qaw", root / "t", true, true), EZlibMultipleError);
        EXPECT_FALSE(fs::exists(root / "t" / "n.txt")); // the short or long file is removed
    }
    fs::path root = CaseFolder();
    std::string damaged = z5;
    // Changes bits behind the two-byte zlib header while the sizes stay right, so the damage has
    // to be noticed while inflating or by the checksum.
    damaged[3] ^= 0x55;
    WriteAll(root / "bad.qaw", Entry("", "n.txt", damaged, 5, static_cast<int32_t>(damaged.size())));
    TZlibMultiple z;
    EXPECT_THROW(z.DecompressFile(root / "bad.qaw", root / "t", true, true), EZlibMultipleError);
}

TEST(ZlibMultiple, ALinkInTheTargetDoesNotLeadOut) {
    fs::path root = CaseFolder();
    fs::create_directories(root / "t");
    fs::create_directories(root / "outside");
    // The entry's own name is harmless here; it is the link already standing in the target that
    // would carry the file outside.
    fs::create_directory_symlink(root / "outside", root / "t" / "Ly00");
    WriteAll(root / "a.qaw", Entry("Ly00\\", "x.raw", "data"));
    TZlibMultiple z;
    std::string message;
    // Caught by hand because the text is checked too. If nothing is thrown, the message stays
    // empty and the comparison below fails.
    try {
        z.DecompressFile(root / "a.qaw", root / "t", true, true);
    } catch (const EZlibMultipleError& e) {
        message = e.what();
    }
    EXPECT_TRUE(fs::is_empty(root / "outside"));
    // The refusal names the archive and its entry; the folder unpacked into (a private staging
    // folder when an artwork opens) is no name for the user.
    EXPECT_EQ(message, "Cannot unpack \"Ly00/x.raw\" of a.qaw: its folder is a file or a link");
    EXPECT_EQ(message.find((root / "t").string()), std::string::npos) << message;
}

TEST(ZlibMultiple, AFailedWriteKeepsTheOldArchiveAndLeavesNoTemporaryFile) {
    fs::path root = CaseFolder();
    WriteAll(root / "old.qaw", "the old archive");
    WriteAll(root / "in" / "a.txt", "a");
    // 2 GiB or more: the sizes of the container are signed 32-bit (a sparse file, nothing is read).
    { std::ofstream(root / "in" / "huge.raw"); }
    fs::resize_file(root / "in" / "huge.raw", (uint64_t(1) << 31));
    TZlibMultiple z;
    EXPECT_THROW(z.CompressDirectory(root / "in", true, root / "old.qaw"), EZlibMultipleError);
    EXPECT_EQ(ReadAll(root / "old.qaw"), "the old archive");
    // Without the huge file the folder can be packed, so the next failure comes from the stop
    // request.
    fs::remove(root / "in" / "huge.raw");

    // A stop request during the pack ends it the same way.
    WriteAll(root / "in" / "b.bin", RandomBytes(600000, 9));
    // The flag is set from within the progress callback, so the pack has already begun when it is
    // asked to stop.
    z.OnProgress = [&](int64_t, int64_t) { z.TerminateCompress = true; };
    EXPECT_THROW(z.CompressDirectory(root / "in", true, root / "old.qaw"), EZlibMultipleError);
    EXPECT_EQ(ReadAll(root / "old.qaw"), "the old archive");
    int files = 0;
    // Counts just the files directly in root; the input folder is skipped, and the old archive
    // should be the one left.
    for (auto& e : fs::directory_iterator(root))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(ZlibMultiple, NamesTheContainerCannotHoldAreRefused) {
    // A character outside CP1252, and a directory text over 255 bytes (two folders of 200).
    for (std::string name :
         {std::string("画.raw"), std::string(200, 'a') + "/" + std::string(200, 'b') + "/x.raw"}) {
        fs::path root = CaseFolder();
        WriteAll(root / "in" / name, "x");
        TZlibMultiple z;
        // The second name has a directory text of 402 bytes with its separators, more than a
        // length byte can express, though each folder name alone would fit.
        EXPECT_THROW(z.CompressDirectory(root / "in", true, root / "a.qaw"), EZlibMultipleError);
        EXPECT_FALSE(fs::exists(root / "a.qaw"));
    }
    fs::path root = CaseFolder();
    // These accented letters exist in CP1252, so they pass through the container and come back as
    // the same UTF-8 names.
    WriteAll(root / "in" / "Ébauche" / "café.raw", "x");
    TZlibMultiple z;
    z.CompressDirectory(root / "in", true, root / "a.qaw");
    z.DecompressFile(root / "a.qaw", root / "back", true, true);
    EXPECT_EQ(ReadAll(root / "back" / "Ébauche" / "café.raw"), "x");
}

TEST(ZlibMultiple, OverwriteOffKeepsExistingFiles) {
    fs::path root = CaseFolder();
    WriteAll(root / "a.qaw", Entry("", "a.txt", "new") + Entry("", "b.txt", "new"));
    WriteAll(root / "t" / "a.txt", "old");
    TZlibMultiple z;
    // With overwriting off, an existing file is passed over without an error and the entries after
    // it are still written.
    z.DecompressFile(root / "a.qaw", root / "t", false, true);
    EXPECT_EQ(ReadAll(root / "t" / "a.txt"), "old");
    EXPECT_EQ(ReadAll(root / "t" / "b.txt"), "new");
}

} // namespace
} // namespace lw
