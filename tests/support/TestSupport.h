#pragma once
#include <filesystem>

namespace lw::test {
// The temporary home of this test run: HOME, with data/ (XDG_DATA_HOME), config/ and docs/ inside.
const std::filesystem::path& TempHome();
} // namespace lw::test
