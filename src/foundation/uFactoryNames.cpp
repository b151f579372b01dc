/*
 * Translates between the English names kept in stored data and the names a user sees. ShownName
 * recognises a stored name by the fixed list or the numbered-layer pattern and translates just
 * those; NameToStore runs the same translation again to tell an untouched name from a new one.
 * Both therefore need the same interface language: after a switch between showing and storing, an
 * untouched name would look edited.
 */
#include "uFactoryNames.h"

#include <algorithm>
#include <cstring>

#include "uTranslate.h"

namespace lw {

namespace {

// The numbered layer names: "Layer " and a number from 1 without leading zeros.
constexpr const char* kLayerPrefix = "Layer ";

// The prefix has 6 characters, so lengths 7 to 12 pass, which is a number of one to six digits:
// "Layer 12" gives "12", while "Layer 012" and "Layer 1234567" fail.
bool NumberedLayer(const std::string& stored, std::string* number) {
    const size_t n = std::strlen(kLayerPrefix);
    if (stored.size() <= n || stored.size() > n + 6 || stored.compare(0, n, kLayerPrefix) != 0) return false;
    const std::string digits = stored.substr(n);
    if (digits.front() == '0' || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    if (number) *number = digits;
    return true;
}

} // namespace

const std::vector<const char*>& FactoryNames() {
    static const std::vector<const char*> names = {
        // Every preset kind's first preset, and the smallest paper format.
        N_("Default"),
        // Paper presets (and their data folders).
        N_("Xuan"), N_("ColdPress"), N_("Rough"),
        // Paper formats.
        N_("Square 8 x 8"), N_("Landscape 12 x 8"), N_("Landscape 16 x 12"), N_("Portrait 12 x 16"),
        N_("Wide 24 x 16"),
        // Colour loadings.
        N_("Ultramarine"), N_("Burnt Sienna"), N_("Sap Green"), N_("Crimson"), N_("Indigo Sky"), N_("Sunset"),
        N_("Olive Earth"), N_("Payne's Grey"),
        // Pan sets and their pans.
        N_("Watercolour Box"), N_("Earths"), N_("Greys"), N_("Lemon Yellow"), N_("Cadmium Yellow"),
        N_("Cadmium Orange"), N_("Cadmium Red"), N_("Alizarin Crimson"), N_("Permanent Violet"),
        N_("Cerulean Blue"), N_("Viridian"), N_("Yellow Ochre"), N_("Raw Sienna"), N_("Light Red"),
        N_("Indian Red"), N_("Raw Umber"), N_("Burnt Umber"), N_("Van Dyke Brown"), N_("Green Earth"),
        N_("Sepia"), N_("White"), N_("Grey 90"), N_("Grey 75"), N_("Grey 60"), N_("Grey 45"), N_("Grey 30"),
        N_("Grey 15"), N_("Black"), N_("Warm Grey"), N_("Cool Grey"),
        // Marbling palettes.
        N_("Indigo Ink"), N_("Autumn Leaves"), N_("Sea Foam"), N_("Cherry Blossom"), N_("Sumi"), N_("Spectrum")};
    return names;
}

bool IsFactoryName(const std::string& stored) {
    if (NumberedLayer(stored, nullptr)) return true;
    const auto& names = FactoryNames();
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return stored == n; });
}

std::string ShownName(const std::string& stored) {
    std::string number;
    if (NumberedLayer(stored, &number)) return FormatTr(_("Layer %s"), {number});
    // A user's own name skips the lookup, since it could match some other text in the catalogue
    // and come out translated.
    return IsFactoryName(stored) ? std::string(_(stored.c_str())) : stored;
}

std::string NameToStore(const std::string& edited, const std::string& stored) {
    // If "Default" is shown as "Standard", leaving "Standard" stores "Default", and typing "Mine"
    // stores "Mine".
    return edited == ShownName(stored) ? stored : edited;
}

} // namespace lw
