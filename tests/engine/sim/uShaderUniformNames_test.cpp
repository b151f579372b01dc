// Every uniform the program's apply handlers set by name is one some GLSL program declares. A shared
// group (TGLSLShader::TOptionalGroup) passes over names a program does not read, even in Debug
// builds, so a value set into a group that no program reads at all would otherwise go unnoticed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "uGLShader.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsSource(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".cpp" || e == ".h";
}

} // namespace

TEST(ShaderUniformNames, EveryNameAHandlerSetsIsDeclaredBySomeProgram) {
    const fs::path root = LW_SOURCE_DIR;
    // Declared: the program files and the GLSL texts some sources carry inline.
    std::set<std::string> declared;
    for (const fs::directory_entry& e : fs::directory_iterator(root / "shaders"))
        for (const std::string& n : lw::DeclaredUniformNames(ReadAll(e.path())))
            declared.insert(n);
    ASSERT_GT(declared.size(), 100u) << "no programs found under " << (root / "shaders");
    std::vector<std::pair<fs::path, std::string>> sources;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / "src"))
        if (e.is_regular_file() && IsSource(e.path())) {
            sources.emplace_back(e.path(), ReadAll(e.path()));
            for (const std::string& n : lw::DeclaredUniformNames(sources.back().second))
                declared.insert(n);
        }
    // ShMaskDeposit and ShLBMDeposit get no program yet; their handlers already set what those
    // programs will read.
    const std::set<std::string> awaitingProgram = {"uWetness", "uFlowLayerCapacity", "uSurfaceCapacity"};

    const std::regex set(R"re((SetUniform|SetTexture|SetTextureNearest|HasUniform)\(\s*"(\w+)")re");
    std::ostringstream undeclared;
    int names = 0;
    for (const auto& [path, text] : sources)
        for (auto it = std::sregex_iterator(text.begin(), text.end(), set); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[2];
            ++names;
            if (declared.count(name) || awaitingProgram.count(name)) continue;
            const auto line = 1 + std::count(text.begin(), text.begin() + it->position(), '\n');
            undeclared << "\n  " << fs::relative(path, root).string() << ':' << line << ' ' << name;
        }
    EXPECT_GT(names, 500) << "the handlers' uniform names were not found";
    EXPECT_EQ(undeclared.str(), "") << "set, but no program declares them:" << undeclared.str();
}
