// The video writer opens FFmpeg when it first writes: a program that links the files layer does not
// load the encoder libraries (and the many they need) before then, and a whole video is written
// once they are opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "uVideoWriter.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

bool Mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find(library) != std::string::npos;
}

TEST(VideoWriterLoading, TheLibrariesOpenAtTheFirstUseAndAVideoIsWritten) {
    const fs::path file = test::Artifacts() / "video-writer-loading.avi";
    TFFmpegVideoWriter writer;
    writer.CreateFile(file);
    for (const char* lib : {"libavcodec.so", "libavformat.so", "libswscale.so", "libavutil.so"})
        EXPECT_FALSE(Mapped(lib)) << lib << " is loaded before anything was written";

    ASSERT_TRUE(VideoCodecAvailable(FourCCToInt('F', 'F', 'V', '1')));
    EXPECT_TRUE(Mapped("libavcodec.so"));
    TVideoOptions options;
    options.FourCC = FourCCToInt('F', 'F', 'V', '1');
    writer.Start(16, 8, 10, options);
    const std::vector<uint32_t> pixels(16 * 8, 0xff336699u);
    for (int i = 0; i < 3; ++i)
        writer.WriteBGRA(reinterpret_cast<const uint8_t*>(pixels.data()), 16 * 4);
    EXPECT_EQ(writer.FramesWritten(), 3);
    writer.Close();
    EXPECT_GT(fs::file_size(file), 100u);
}

} // namespace
} // namespace lw
