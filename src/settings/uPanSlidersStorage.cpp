/*
 * Turns the sliders palette into key and value text for a preset and back. SaveValues fetches the
 * colours through FGet and passes them to Write; RestoreValues runs Read and gives the repaired
 * result to FSet, so the palette receives between 0 and 64 colours with a name for each.
 */
#include "uPanSlidersStorage.h"

#include <algorithm>
#include <cstdlib>

#include "uColorPack.h"
#include "uConsole.h"

namespace lw {

namespace {

void Say(const std::string& line) {
    if (Console) Console->Display("Pans2: " + line, 1);
}

} // namespace

TPanSliderColors FactoryPanSliderColors() {
    TPanSliderColors c;
    for (int i = 0; i < 12; ++i)
        c.Colors.push_back(HSVtoColor(i * 30, 255, 255));
    for (int i = 0; i < 12; ++i)
        c.Colors.push_back(HSVtoColor(i * 30, 140, 170));
    // Steps of 51 run 255, 204, 153, 102, 51, 0, so the sixth grey lands exactly on black.
    for (int i = 0; i < 6; ++i) {
        const uint8_t g = uint8_t(255 - i * 51);
        c.Colors.push_back(RGBColor(g, g, g));
    }
    c.Names.assign(c.Colors.size(), "");
    return c;
}

// A colour without a matching name still gets an empty "Name" entry.
std::vector<std::pair<std::string, std::string>> TPanSlidersStorage::Write(const TPanSliderColors& c) {
    std::vector<std::pair<std::string, std::string>> v;
    v.emplace_back("Count", std::to_string(c.Colors.size()));
    for (size_t i = 0; i < c.Colors.size(); ++i) {
        v.emplace_back("Item" + std::to_string(i), ColorToText(c.Colors[i]));
        v.emplace_back("Name" + std::to_string(i), i < c.Names.size() ? c.Names[i] : std::string());
    }
    return v;
}

TPanSliderColors TPanSlidersStorage::Read(const std::function<std::optional<std::string>(const std::string&)>& read) {
    TPanSliderColors c;
    int count = kMissingCountPans;
    if (const auto t = read("Count")) {
        char* end = nullptr;
        const long n = std::strtol(t->c_str(), &end, 10);
        // Trailing characters reject the whole text: "12x" gives six pans, not twelve.
        if (t->empty() || (end && *end)) {
            Say("\"Count\" is no number (" + *t + "): " + std::to_string(kMissingCountPans) + " pans");
        } else {
            // Clamping happens while the number is still a long, so a huge count cannot wrap in
            // the cast to int: "100" gives 64 and "-3" gives 0.
            count = int(std::clamp<long>(n, 0, kMaxPanSliderColors));
            if (count != n) Say("\"Count\" " + *t + " is outside 0.." + std::to_string(kMaxPanSliderColors) + ": " + std::to_string(count));
        }
    }
    // Items are looked up even when "Count" was missing, so up to six stored colours survive its
    // loss.
    for (int i = 0; i < count; ++i) {
        TColor colour = clWhite;
        const std::string key = "Item" + std::to_string(i);
        if (const auto t = read(key)) {
            if (const auto v = TextToColor(*t))
                colour = *v;
            else
                Say(key + " \"" + *t + "\" is no colour: white");
        }
        c.Colors.push_back(colour);
        c.Names.push_back(read("Name" + std::to_string(i)).value_or(""));
    }
    return c;
}

std::vector<std::pair<std::string, std::string>> TPanSlidersStorage::SaveValues() const {
    return Write(FGet ? FGet() : TPanSliderColors{});
}

void TPanSlidersStorage::RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) {
    const TPanSliderColors c = Read(read);
    if (FSet) FSet(c);
}

} // namespace lw
