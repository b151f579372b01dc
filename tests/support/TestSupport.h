#pragma once
#include <filesystem>

namespace lw::test {
// The temporary home of this test run: HOME, with data/ (XDG_DATA_HOME), config/ and docs/ inside.
const std::filesystem::path& TempHome();
// build/artifacts, made when missing: where tests leave the pictures a person looks at.
std::filesystem::path Artifacts();
} // namespace lw::test
