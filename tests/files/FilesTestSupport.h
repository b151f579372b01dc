#pragma once
// Small helpers of the file tests: a fresh folder per case, whole files, and random content.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "TestSupport.h"

namespace lw::test {

namespace fs = std::filesystem;

// An empty folder for the running case under the test home.
inline fs::path CaseFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path p = TempHome() / "files" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << data;
}

inline std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937_64 g(seed);
    std::string s(n, '\0');
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v = g();
        std::memcpy(&s[i], &v, 8);
    }
    for (; i < n; ++i)
        s[i] = static_cast<char>(g() & 0xFF);
    return s;
}

// Every regular file below the folder by its relative path, with its content.
inline std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> m;
    if (!fs::exists(root)) return m;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) m[fs::relative(e.path(), root).generic_string()] = ReadAll(e.path());
    return m;
}

// The same with a hash of each content in place of the content (large trees).
inline std::map<std::string, size_t> TreeHashes(const fs::path& root) {
    std::map<std::string, size_t> m;
    if (!fs::exists(root)) return m;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            m[fs::relative(e.path(), root).generic_string()] = std::hash<std::string>{}(ReadAll(e.path()));
    return m;
}

} // namespace lw::test
