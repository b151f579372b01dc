#pragma once
// A made-up language whose every marked text reads as the English one behind a marker: the
// program's texts are extracted from src/ as the catalogues' upkeep does it (xgettext with the
// project's keywords, the settings tables included) and compiled into <folder>/xx. A text shown
// without the marker was never marked for translation, or was shown without passing through the
// translation layer.
#include <filesystem>
#include <string>

namespace lw::test {

inline constexpr const char* kPseudoLanguage = "xx";
// What every translated text starts with.
inline constexpr const char* kPseudoMark = "\u00bb";

// The locale folder holding the made-up catalogue (and the extracted template, lumiwash.pot) beside
// the shipped ones, made once a run; empty, with the reason in *error, when the gettext tools are missing or fail.
std::filesystem::path PseudoLocaleFolder(std::string* error);

// True when the shown text came through the catalogue, or holds no word to translate (numbers,
// symbols, "x", colour codes). Signs and a "&" accelerator in front of the marker count as marked.
bool IsPseudoTranslated(const std::string& shown);

} // namespace lw::test
