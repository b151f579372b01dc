#pragma once
// The program's own account of where its windows and named controls are on the screen
// (LW_TEST_WIDGET_MAP): asked for while it runs, read back here, for tests that drive it with the X
// server's pointer and keys (xdotool) on a desktop of their own.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "AppRunner.h"

namespace lw::test {

struct TScreenRect {
    int X = 0, Y = 0, W = 0, H = 0;
    unsigned long Id = 0; // windows: the X window; controls: their window's
    int InX = 0, InY = 0; // controls: the place in their window
    int Right() const { return X + W; }
    int Bottom() const { return Y + H; }
    int CentreX() const { return X + W / 2; }
    int CentreY() const { return Y + H / 2; }
};

struct TWidgetMap {
    std::map<std::string, TScreenRect> Windows; // by object name
    std::map<std::string, TScreenRect> Widgets; // "parent/name"
    bool Has(const std::string& w) const { return Widgets.count(w) > 0; }
};

// The control whose map key ends in "/" + name; null when the map has none.
inline const TScreenRect* Control(const TWidgetMap& m, const std::string& name) {
    for (const auto& [key, r] : m.Widgets)
        if (key.size() > name.size() &&
            key.compare(key.size() - name.size() - 1, std::string::npos, "/" + name) == 0)
            return &r;
    return nullptr;
}

// Asks the running program (started with Env["LW_TEST_WIDGET_MAP"] = file) for its map; an empty
// map when none came within the time.
inline TWidgetMap AskWidgetMap(const std::filesystem::path& file, int seconds = 30) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::ofstream(file.string() + ".ask") << "ask\n";
    TWidgetMap m;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!std::filesystem::exists(file, ec) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string kind, name;
        TScreenRect r;
        l >> kind >> name >> r.X >> r.Y >> r.W >> r.H;
        if (kind == "window") {
            l >> r.Id;
            m.Windows[name] = r;
        } else if (kind == "widget") {
            std::string in;
            if (l >> in && in == "in") l >> r.Id >> r.InX >> r.InY;
            m.Widgets.emplace(name, r); // the first of a name (the shallowest) stays
        }
    }
    return m;
}

// Asks again until the map shows what Ready looks for (the window manager places and decorates a
// window some time after the program asked, longer on a busy machine); the last map when the time
// ran out.
inline TWidgetMap WaitForWidgetMap(const std::filesystem::path& file, const std::function<bool(const TWidgetMap&)>& Ready,
                                   int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    TWidgetMap m = AskWidgetMap(file, seconds);
    while (!Ready(m) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m = AskWidgetMap(file, seconds);
    }
    return m;
}

// xdotool's words that put the pointer Dx, Dy from a control's top left (a window's: its client
// area's), by its place in its window: the X server puts it there wherever the window manager has
// placed the window, while the screen place is the program's idea, which can lag that placement on a
// busy machine (a dialog's for over a minute). Scale: the X server's pixels per map pixel.
inline std::string PointerAt(const TScreenRect& r, int Dx, int Dy, int Scale = 1) {
    if (!r.Id) return "mousemove " + std::to_string((r.X + Dx) * Scale) + " " + std::to_string((r.Y + Dy) * Scale);
    return "mousemove --window " + std::to_string(r.Id) + " " + std::to_string((r.InX + Dx) * Scale) + " " +
           std::to_string((r.InY + Dy) * Scale);
}
inline std::string PointerOn(const TScreenRect& r) { return PointerAt(r, r.W / 2, r.H / 2); }

// The map's windows and their places, for a failure's message.
inline std::string DescribeWindows(const TWidgetMap& m) {
    std::string out = "windows:";
    for (const auto& [name, r] : m.Windows)
        out += " " + name + " " + std::to_string(r.W) + "x" + std::to_string(r.H) + "+" + std::to_string(r.X) + "+" +
               std::to_string(r.Y) + ";";
    return out;
}

// A control's place once it holds still: the same in two maps asked a little apart. A dialog that
// has just come up may still be placed by the window manager or laid out again after its first show,
// longer on a busy machine, and a click at its first place then lands beside it. Empty when the
// control was not there or kept moving for the whole time.
inline std::optional<TScreenRect> WaitForSteadyControl(const std::filesystem::path& file, const std::string& name,
                                                       int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::optional<TScreenRect> last;
    for (;;) {
        const TWidgetMap m = AskWidgetMap(file, seconds);
        const TScreenRect* r = Control(m, name);
        if (r && last && r->X == last->X && r->Y == last->Y && r->W == last->W && r->H == last->H) return *r;
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        last = r ? std::optional<TScreenRect>(*r) : std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

} // namespace lw::test
