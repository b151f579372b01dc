#pragma once
// The names the program itself writes into stored data: the factory presets of every kind, the pans
// of the factory pan sets, the paper presets (whose names are also their data folders) and the
// numbered layer names "Layer 1", "Layer 2", ... They are stored in English, whatever the interface
// language, so a preset file or an artwork reads the same in every language; they are shown in the
// interface language as long as they are still the factory's own. A name the user gave is shown as
// stored.
//
// Main thread only (the shown names follow the translation layer's current language).
#include <string>
#include <vector>

namespace lw {

// The factory names in the order the factory files use them (each marked for the catalogues).
const std::vector<const char*>& FactoryNames();
// True for a factory name or a numbered layer name, exactly as stored.
bool IsFactoryName(const std::string& stored);
// The name as the user sees it: a factory name in the interface language, any other as stored.
std::string ShownName(const std::string& stored);
// The name to store after the user edited the shown one: an edit that left the shown text as it was
// keeps the stored name (so a factory name shown in German goes back into the file in English); any
// other text is the user's own.
std::string NameToStore(const std::string& edited, const std::string& stored);

} // namespace lw
