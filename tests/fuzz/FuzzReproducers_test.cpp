// Every input a fuzzing run found a fault with (tests/data/fuzz/<harness>/) goes through its harness
// again: each reader refuses it or reads it, and none crashes, hangs or takes unbounded memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define X(name) int LwFuzz_##name(const uint8_t* data, size_t size);
LW_FUZZ_HARNESS_NAMES
#undef X

namespace {

namespace fs = std::filesystem;

struct THarness {
    const char* Name;
    int (*Run)(const uint8_t*, size_t);
};

const THarness kHarnesses[] = {
#define X(name) {#name, &LwFuzz_##name},
    LW_FUZZ_HARNESS_NAMES
#undef X
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzReproducers, EveryFoundInputIsReadOrRefused) {
    const fs::path root = fs::path(LW_SOURCE_DIR) / "tests" / "data" / "fuzz";
    int files = 0;
    for (const THarness& h : kHarnesses) {
        // The empty input and a little text reach every reader too.
        h.Run(nullptr, 0);
        const std::string text = "[Main]\nWidth=1\n";
        h.Run(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        const fs::path folder = root / h.Name;
        if (!fs::is_directory(folder)) continue;
        std::vector<fs::path> inputs;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) inputs.push_back(e.path());
        std::sort(inputs.begin(), inputs.end());
        for (const fs::path& p : inputs) {
            SCOPED_TRACE(std::string(h.Name) + "/" + p.filename().string());
            const std::string bytes = ReadAll(p);
            EXPECT_EQ(h.Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
            ++files;
        }
    }
    RecordProperty("reproducers", files);
}

} // namespace
