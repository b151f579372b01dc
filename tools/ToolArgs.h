#pragma once
// Argument checks shared by the developer tools' mains.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace lw::tools {

// Creates the output folder when missing. When the path cannot be a folder (a file is in the way,
// no permission), prints the usage line and the reason and returns false.
inline bool PrepareOutputFolder(const std::filesystem::path& out, const char* usage) {
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::error_code ec2;
    if (!ec && std::filesystem::is_directory(out, ec2)) return true;
    const std::string why = ec ? ec.message() : "not a folder";
    std::fprintf(stderr, "usage: %s\ncannot use \"%s\" as the output folder: %s\n", usage,
                 out.string().c_str(), why.c_str());
    return false;
}

} // namespace lw::tools
