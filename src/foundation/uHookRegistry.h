#pragma once
// One registry of every host entry: each host struct is described entry by entry, the live hosts are
// watched, and the start-up self-check lists every empty entry with the issue whose work fills it.
//
//   THookRegistry r;
//   r.Describe<TFooHost>("TFooHost").Entry(&TFooHost::Bar, "Bar");
//   r.Waits("TFooHost.Bar", "<title of the open issue that binds it>");
//   r.Watch(foo.Host);
//   for (const std::string& line : r.Report()) Console->Display(line);
//
// A description lists every member of its struct; CoverageFaults() names a struct with a member left
// out, so a new entry cannot slip past the self-check.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace lw {

// Whether one member of a host is empty: a function or pointer not set, an array of them with one not
// set. Plain data members (flags, sizes) are never empty.
template <class M> bool IsEmptyHook(const M& m) {
    if constexpr (std::is_pointer_v<M>) {
        return m == nullptr;
    } else if constexpr (std::is_arithmetic_v<M> || std::is_enum_v<M>) {
        return false;
    } else if constexpr (requires { static_cast<bool>(m); }) {
        return !static_cast<bool>(m);
    } else if constexpr (requires {
                             m.begin();
                             m.end();
                         }) {
        for (const auto& e : m)
            if (IsEmptyHook(e)) return true;
        return false;
    } else {
        return false;
    }
}

struct THookEntry {
    std::string Name;
    std::size_t Offset = 0, Size = 0, Align = 1;
    std::function<bool(const void* Host)> IsEmpty;
};

struct THostTable {
    std::string Name;
    std::size_t Size = 0, Align = 1;
    std::vector<THookEntry> Entries;
};

class THookRegistry {
public:
    template <class H> class TBuilder {
    public:
        TBuilder(THostTable& Table) : FTable(Table), FProbe(std::make_shared<H>()) {}
        template <class M> TBuilder& Entry(M H::*Member, const char* Name) {
            const auto* base = reinterpret_cast<const char*>(FProbe.get());
            const auto* at = reinterpret_cast<const char*>(&((*FProbe).*Member));
            FTable.Entries.push_back(
                {Name, std::size_t(at - base), sizeof(M), alignof(M),
                 [Member](const void* h) { return IsEmptyHook(static_cast<const H*>(h)->*Member); }});
            return *this;
        }
        // An array of entries, one for each element, "Name[Label]": its elements are bound by
        // different owners (one window each, say) and each is listed on its own.
        template <class T, std::size_t N>
        TBuilder& Elements(std::array<T, N> H::*Member, const char* Name, const std::array<const char*, N>& Labels) {
            const auto* base = reinterpret_cast<const char*>(FProbe.get());
            for (std::size_t i = 0; i < N; ++i) {
                const auto* at = reinterpret_cast<const char*>(&((*FProbe).*Member)[i]);
                FTable.Entries.push_back({std::string(Name) + "[" + Labels[i] + "]", std::size_t(at - base), sizeof(T),
                                          alignof(T), [Member, i](const void* h) {
                                              return IsEmptyHook((static_cast<const H*>(h)->*Member)[i]);
                                          }});
            }
            return *this;
        }

    private:
        THostTable& FTable;
        std::shared_ptr<H> FProbe; // a default host, to learn where each entry lies
    };

    // Starts the description of one host struct; list every member with Entry().
    template <class H> TBuilder<H> Describe(const std::string& Name) {
        THostTable& t = FTables[std::type_index(typeid(H))];
        t = THostTable{Name, sizeof(H), alignof(H), {}};
        return TBuilder<H>(t);
    }
    // The issue (its title) whose work binds an entry that stays empty until then: "THost.Entry".
    void Waits(const std::string& Entry, const std::string& IssueTitle) { FWaits[Entry] = IssueTitle; }
    // An entry whose emptiness is an answer of its own (the owner's default object, the program's
    // prompter, a seam for tests): the self-check does not list it.
    void Optional(const std::string& Entry) { FOptional.insert(Entry); }
    bool IsOptional(const std::string& Entry) const { return FOptional.count(Entry) > 0; }
    const std::set<std::string>& OptionalEntries() const { return FOptional; }
    // A live host the self-check looks at. It must outlive the registry's use.
    template <class H> void Watch(const H& Host) { FLive.push_back({std::type_index(typeid(H)), &Host}); }

    const THostTable* Table(std::type_index Type) const;
    template <class H> const THostTable* Table() const { return Table(std::type_index(typeid(H))); }
    const std::map<std::type_index, THostTable>& Tables() const { return FTables; }
    // The title of the issue that binds an entry, empty when none is named.
    std::string BoundBy(const std::string& Entry) const;
    const std::map<std::string, std::string>& Waiting() const { return FWaits; }

    // "THost.Entry" of every empty entry of the watched hosts, in the order they were watched (optional
    // entries left out).
    std::vector<std::string> EmptyEntries() const;
    template <class H> std::vector<std::string> EmptyEntriesOf(const H& Host) const {
        return EmptyEntriesOf(std::type_index(typeid(H)), &Host);
    }
    std::vector<std::string> EmptyEntriesOf(std::type_index Type, const void* Host) const;
    // One line for every empty entry, "Empty hook: THost.Entry (bound by: <issue title>)", then the count.
    std::vector<std::string> Report() const;
    // The described structs whose members the description does not cover, a line each naming the gap;
    // empty when every struct is listed whole.
    std::vector<std::string> CoverageFaults() const;
    // Watched hosts of a type nobody described.
    std::vector<std::string> UndescribedHosts() const;

private:
    std::map<std::type_index, THostTable> FTables;
    std::map<std::string, std::string> FWaits;
    std::set<std::string> FOptional;
    std::vector<std::pair<std::type_index, const void*>> FLive;
};

} // namespace lw
