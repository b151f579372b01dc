#pragma once
// Files of shaders/ and resources/ embedded into the program at build time, looked up by their
// path relative to that folder ("Clear.vp", "Paper/Rough.qim").
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace lw {

struct TEmbeddedResource {
    const char* Name;
    const char* Begin;
    const char* End; // one past the last byte; *End is a NUL byte
};

// The resource's bytes, or nothing when no resource has that name.
std::optional<std::string_view> FindResource(std::string_view name);
// The resource's bytes; raises EResourceNotFound when missing.
std::string_view GetResource(std::string_view name);
// Every embedded name, sorted.
std::vector<std::string_view> ResourceNames();

namespace detail {
extern const TEmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;
} // namespace detail

} // namespace lw
