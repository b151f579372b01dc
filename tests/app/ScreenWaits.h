#pragma once
// Waits on the program's screen on a desktop of the test's own (TDesktop): the main window's place,
// the zoom its title shows, and a screenshot taken once the picture has stopped changing.
#include <QImage>
#include <QRect>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppRunner.h"
#include "TestDesktop.h"

namespace lw::test {

// "X Y W H" of the main window (from xdotool).
inline bool MainWindowGeometry(const TDesktop& desktop, const std::filesystem::path& dir, int& x, int& y, int& w,
                               int& h) {
    const std::filesystem::path out = dir / "geometry";
    const std::string cmd =
        desktop.On(
            "xdotool search --sync --onlyvisible --classname lumiwash getwindowgeometry --shell %1 > ") +
        out.string();
    if (std::system(cmd.c_str()) != 0) return false;
    const std::string g = ReadFile(out);
    auto value = [&](const char* key) {
        const auto at = g.find(key);
        return at == std::string::npos ? -1 : std::atoi(g.c_str() + at + std::string(key).size());
    };
    x = value("X="), y = value("Y="), w = value("WIDTH="), h = value("HEIGHT=");
    return x >= 0 && y >= 0 && w > 0 && h > 0;
}

// Waits, within the bound, until the main window's title shows the zoom ("Zoom 0.9x"). The title
// read last stays in dir/title.
inline bool WaitForZoom(const TDesktop& desktop, const std::filesystem::path& dir, const std::string& zoom,
                        int seconds = 180) {
    const std::filesystem::path out = dir / "title";
    const std::string cmd =
        desktop.On("xdotool search --onlyvisible --classname lumiwash getwindowname %@ > ") + out.string();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (std::system(cmd.c_str()) == 0 && ReadFile(out).find(" Zoom " + zoom + "x") != std::string::npos)
            return true;
    }
    return false;
}

// Whether the box shows the same picture in both shots: fewer than 1 % of its pixels differ by more
// than 16 grey levels (the pointer's blink and the like aside).
inline bool Alike(const QImage& a, const QImage& b, const QRect& box) {
    int differ = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            differ += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 16;
    return differ * 100 < box.width() * box.height();
}

// A screenshot once the box has stopped changing: alike in two shots at least a second apart (a
// view that has just moved shows its paper-space picture until the frame loop's rest render, and a
// loaded machine can hold that picture for a shot or two), within the bound. Null when it never
// settled or no shot could be taken.
inline QImage StableShot(const TDesktop& desktop, const std::filesystem::path& file, const QRect& box,
                         int seconds = 90) {
    using clock = std::chrono::steady_clock;
    QImage last;
    clock::time_point lastAt;
    const auto end = clock::now() + std::chrono::seconds(seconds);
    while (clock::now() < end) {
        const auto at = clock::now();
        if (std::system(desktop.On("import -window root " + file.string()).c_str()) != 0) return {};
        QImage shot(QString::fromStdString(file.string()));
        if (shot.isNull() || !shot.rect().contains(box)) return {};
        if (!last.isNull() && Alike(shot, last, box)) {
            if (at - lastAt >= std::chrono::seconds(1)) return shot;
            continue;
        }
        last = shot;
        lastAt = at;
    }
    return {};
}

} // namespace lw::test
