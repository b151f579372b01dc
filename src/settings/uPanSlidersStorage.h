#pragma once
// The colours of the colour panel's sliders palette, kept as presets of the hidden kind "Pans2"
// (no thumbnails): a preset holds "Count", then "Item" + i (the colour text) and "Name" + i for each
// colour. Reading is forgiving: no "Count" gives six white pans, a count outside 0..64 is clamped,
// and an item that is no colour reads as white; each repair leaves a console line.
//
// No Qt. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "uProfileManager.h"
#include "uUtilsColor.h"

namespace lw {

struct TPanSliderColors {
    std::vector<TColor> Colors;
    std::vector<std::string> Names; // as many as Colors
};

inline constexpr int kMaxPanSliderColors = 64;
inline constexpr int kMissingCountPans = 6;

// The thirty colours of the factory preset: a hue circle of twelve at full strength, the same
// twelve muted, and six greys from white to black.
TPanSliderColors FactoryPanSliderColors();

class TPanSlidersStorage : public TProfileStorage {
public:
    using TGet = std::function<TPanSliderColors()>;
    using TSet = std::function<void(const TPanSliderColors&)>;
    TPanSlidersStorage(TGet Get, TSet Set) : FGet(std::move(Get)), FSet(std::move(Set)) {}

    std::vector<std::pair<std::string, std::string>> SaveValues() const override;
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) override;

    // The values of a preset read on their own (the restore hands them to the palette).
    static TPanSliderColors Read(const std::function<std::optional<std::string>(const std::string&)>& read);
    static std::vector<std::pair<std::string, std::string>> Write(const TPanSliderColors& c);

private:
    TGet FGet;
    TSet FSet;
};

} // namespace lw
