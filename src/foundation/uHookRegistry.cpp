/*
 * Answers the start-up self-check from three sources: the described tables, the watched live
 * hosts, and the names marked as waiting or optional. Report() draws on EmptyEntries(), which asks
 * EmptyEntriesOf() about each live host in turn and so keeps the order of watching.
 * CoverageFaults() looks at the tables alone and needs no live host. A watched type without a
 * table yields no empty entries; only UndescribedHosts() reveals it, so Report() adds those lines
 * too.
 */
#include "uHookRegistry.h"

#include <algorithm>

namespace lw {

namespace {

// Rounds n up to a multiple of a: 12 with alignment 8 gives (12 + 7) / 8 * 8 = 16. An alignment of
// 0 returns n as it is, which avoids a division by zero.
std::size_t AlignUp(std::size_t n, std::size_t a) {
    return a ? (n + a - 1) / a * a : n;
}

} // namespace

const THostTable* THookRegistry::Table(std::type_index Type) const {
    const auto it = FTables.find(Type);
    return it == FTables.end() ? nullptr : &it->second;
}

std::string THookRegistry::BoundBy(const std::string& Entry) const {
    const auto it = FWaits.find(Entry);
    return it == FWaits.end() ? std::string() : it->second;
}

std::vector<std::string> THookRegistry::EmptyEntriesOf(std::type_index Type, const void* Host) const {
    std::vector<std::string> empty;
    const THostTable* t = Table(Type);
    if (!t || !Host) return empty;
    for (const THookEntry& e : t->Entries) {
        std::string name = t->Name + "." + e.Name;
        if (e.IsEmpty(Host) && !IsOptional(name)) empty.push_back(std::move(name));
    }
    return empty;
}

std::vector<std::string> THookRegistry::EmptyEntries() const {
    std::vector<std::string> empty;
    for (const auto& [type, host] : FLive) {
        const std::vector<std::string> one = EmptyEntriesOf(type, host);
        empty.insert(empty.end(), one.begin(), one.end());
    }
    return empty;
}

std::vector<std::string> THookRegistry::Report() const {
    std::vector<std::string> lines;
    const std::vector<std::string> empty = EmptyEntries();
    for (const std::string& e : empty) {
        const std::string by = BoundBy(e);
        lines.push_back("Empty hook: " + e +
                        " (bound by: " + (by.empty() ? std::string("no issue named") : by) + ")");
    }
    for (const std::string& u : UndescribedHosts())
        lines.push_back("Hooks not described: " + u);
    lines.push_back("Empty hooks: " + std::to_string(empty.size()));
    return lines;
}

std::vector<std::string> THookRegistry::CoverageFaults() const {
    std::vector<std::string> faults;
    for (const auto& [type, t] : FTables) {
        std::vector<const THookEntry*> byOffset;
        for (const THookEntry& e : t.Entries)
            byOffset.push_back(&e);
        // Entries may be described in any order; the walk below needs them by offset.
        std::sort(byOffset.begin(), byOffset.end(),
                  [](const THookEntry* a, const THookEntry* b) { return a->Offset < b->Offset; });
        std::size_t end = 0;
        std::string after = "its start";
        for (const THookEntry* e : byOffset) {
            if (e->Offset < end) {
                faults.push_back(t.Name + ": " + e->Name + " is listed twice or overlaps " + after);
            } else if (e->Offset != AlignUp(end, e->Align)) {
                faults.push_back(t.Name + ": a member between " + after + " and " + e->Name +
                                 " is not listed");
            }
            // The maximum keeps the end from moving back when an overlapping entry lies inside an
            // earlier one.
            end = std::max(end, e->Offset + e->Size);
            after = e->Name;
        }
        if (AlignUp(end, t.Align) != t.Size)
            faults.push_back(t.Name + ": a member after " + after + " is not listed");
    }
    return faults;
}

std::vector<std::string> THookRegistry::UndescribedHosts() const {
    std::vector<std::string> names;
    for (const auto& [type, host] : FLive)
        if (!Table(type)) names.push_back(type.name());
    return names;
}

} // namespace lw
