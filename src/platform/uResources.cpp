/*
 * Looks up the byte ranges embedded in the program by scanning the build's table, and hands out
 * views into that table rather than copies. FindResource does the search and GetResource turns a
 * miss into an exception.
 */
#include "uResources.h"

#include <algorithm>
#include <string>

#include "uErrors.h"

namespace lw {

// The match is exact and case-sensitive, so "clear.vp" does not find "Clear.vp".
std::optional<std::string_view> FindResource(std::string_view name) {
    for (std::size_t i = 0; i < detail::kEmbeddedResourceCount; ++i) {
        const TEmbeddedResource& r = detail::kEmbeddedResources[i];
        if (name == r.Name) return std::string_view(r.Begin, static_cast<std::size_t>(r.End - r.Begin));
    }
    return std::nullopt;
}

std::string_view GetResource(std::string_view name) {
    if (auto r = FindResource(name)) return *r;
    throw EResourceNotFound(std::string(name));
}

std::vector<std::string_view> ResourceNames() {
    std::vector<std::string_view> names;
    names.reserve(detail::kEmbeddedResourceCount);
    for (std::size_t i = 0; i < detail::kEmbeddedResourceCount; ++i)
        names.emplace_back(detail::kEmbeddedResources[i].Name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace lw
