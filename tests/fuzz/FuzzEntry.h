#pragma once
// One reader of outside data per harness. Built with -DLW_FUZZ=ON (clang) each harness is its own
// libFuzzer program; in the ordinary test build every harness is a function the reproducer test
// calls with each file of tests/data/fuzz/<name>/.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#ifdef LW_FUZZ_MAIN
#define LW_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
#define LW_FUZZ_TARGET(name) int LwFuzz_##name(const uint8_t* data, size_t size)
#endif

namespace lw::fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own for the readers that take files.
inline std::filesystem::path WorkFolder() {
    static const std::filesystem::path p = [] {
        auto f = std::filesystem::temp_directory_path() / ("lwfuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return p;
}

inline std::filesystem::path WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const auto p = WorkFolder() / name;
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return p;
}

// An empty folder for what a reader unpacks.
inline std::filesystem::path FreshFolder(const std::string& name) {
    const auto p = WorkFolder() / name;
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
    std::filesystem::create_directories(p, ec);
    return p;
}

} // namespace lw::fuzz
