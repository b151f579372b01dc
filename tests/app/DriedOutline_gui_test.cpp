// The program on a desktop of its own (Xvfb with a window manager), driven by real X events: a
// diagonal stroke painted with the mouse and dried (Dry-to-touch), seen at zoom 0.5, 0.9, 1.2 and 2
// (Home cycles fit, 1 and 2; + and - zoom by 1.1), then settled (Settle paint, the automatic settler
// switched off) and seen again. Traced from each screenshot, the settled stroke's outline turns in
// no more square corners (right angles with straight edges of 3 pixels or more each side: the mark
// of texel blocks) than the stroke's own outline before settling, give or take what its shape does.
// The straight runs the settled outline has and the wet one has not are printed. The screens:
// build/artifacts/dried-outline-<zoom>-wet.png and -settled.png.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "AppRunner.h"
#include "ScreenWaits.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "WidgetMap.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

// A straight run of the outline: horizontal (between rows Y - 1 and Y, from X over Len pixels) or
// vertical (between columns X - 1 and X, from Y down).
struct TRun {
    bool Horizontal;
    int X, Y, Len;
};

struct TOutline {
    int Painted = 0;          // pixels of the stroke in the box
    int Corners = 0;          // right-angled corners whose two edges run straight for 3 pixels or more
    std::vector<TRun> Stairs; // runs of 4 or more pixels that step on the same way at both ends
    std::vector<TRun> Runs;   // every run of 2 or more pixels
};

// The stroke in a box around (cx, cy): pixels darker than the paper by 3/10 of the way to the paint.
// The outline is where a pixel and its upper (left) neighbour differ. A run of it is a staircase
// step when the outline goes on towards the paper at one end and towards the paint at the other; a
// run at the top of a bump (both ends turn the same way) is the shape's own.
TOutline TraceOutline(const QImage& img, int cx, int cy, int r) {
    const int x0 = cx - r, y0 = cy - r, n = 2 * r + 1;
    std::vector<int> grey(size_t(n) * size_t(n), 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (img.valid(x0 + x, y0 + y))
                grey[size_t(y) * size_t(n) + size_t(x)] = qGray(img.pixel(x0 + x, y0 + y));
    std::vector<int> sorted = grey;
    std::sort(sorted.begin(), sorted.end());
    // The paint's level among the darkest 2 %: at zoom 0.5 the stroke covers about 5 % of the box.
    const int paper = sorted[sorted.size() * 9 / 10], paint = sorted[sorted.size() / 50];
    TOutline o;
    if (paper - paint < 40) return o; // no stroke in the box
    // Near the paper's side, so that the paint's own mottling inside the stroke stays inside.
    const int threshold = paper - (paper - paint) * 3 / 10;
    // in(a, b): pixel (a, b) of the box, transposed for the columns.
    for (int v : grey)
        o.Painted += v < threshold;
    // Texel steps show as square blocks along a slanted edge: corners where the outline turns at a
    // right angle and runs straight on both sides. A smoothly filtered edge has few of them, its own
    // bumps turning through rounded steps of a pixel or two. Only the stroke's outer edge counts:
    // pale specks inside it (the settled pigment's mottling) are filled, the paper being what is
    // reached from the box's border without crossing paint.
    std::vector<char> outside(grey.size(), 0);
    std::vector<int> todo;
    auto reach = [&](int x, int y) {
        const size_t i = size_t(y) * size_t(n) + size_t(x);
        if (outside[i] || grey[i] < threshold) return;
        outside[i] = 1;
        todo.push_back(int(i));
    };
    for (int k = 0; k < n; ++k)
        reach(k, 0), reach(k, n - 1), reach(0, k), reach(n - 1, k);
    while (!todo.empty()) {
        const int i = todo.back(), x = i % n, y = i / n;
        todo.pop_back();
        if (x > 0) reach(x - 1, y);
        if (x + 1 < n) reach(x + 1, y);
        if (y > 0) reach(x, y - 1);
        if (y + 1 < n) reach(x, y + 1);
    }
    auto at = [&](int x, int y) { return !outside[size_t(y) * size_t(n) + size_t(x)]; };
    const int kStraight = 3;
    for (int y = kStraight; y < n - kStraight; ++y)
        for (int x = kStraight; x < n - kStraight; ++x) {
            const int c = at(x - 1, y - 1) + at(x, y - 1) + at(x - 1, y) + at(x, y);
            if (c != 1 && c != 3) continue;
            auto straight = [&](bool horizontal, int d) {
                for (int k = d > 0 ? 0 : 1; k < kStraight; ++k) {
                    const bool edge = horizontal ? at(x + d * k, y - 1) != at(x + d * k, y)
                                                 : at(x - 1, y + d * k) != at(x, y + d * k);
                    if (!edge) return false;
                }
                return true;
            };
            o.Corners += (straight(true, 1) || straight(true, -1)) && (straight(false, 1) || straight(false, -1));
        }
    for (const bool horizontal : {true, false}) {
        auto in = [&](int a, int b) {
            const int x = horizontal ? a : b, y = horizontal ? b : a;
            return grey[size_t(y) * size_t(n) + size_t(x)] < threshold;
        };
        for (int b = 1; b < n; ++b)
            for (int a = 0; a < n;) {
                if (in(a, b) == in(a, b - 1)) {
                    ++a;
                    continue;
                }
                const bool paintBelow = in(a, b);
                const int start = a;
                while (a < n && in(a, b) != in(a, b - 1) && in(a, b) == paintBelow)
                    ++a;
                const int len = a - start;
                if (len >= 2)
                    o.Runs.push_back(horizontal ? TRun{true, start, b, len} : TRun{false, b, start, len});
                if (len < 4 || start == 0 || a == n) continue;
                const int bp = paintBelow ? b : b - 1, bq = paintBelow ? b - 1 : b;
                // +1: the outline goes on into the paper's row, -1: into the paint's row.
                auto turn = [&](int e) { return in(e, bq) ? 1 : !in(e, bp) ? -1 : 0; };
                if (turn(start - 1) * turn(a) < 0)
                    o.Stairs.push_back(horizontal ? TRun{true, start, b, len} : TRun{false, b, start, len});
            }
    }
    return o;
}

// The runs of `settled` with no run of `wet` of the same direction within 3 pixels.
std::vector<TRun> NotInShape(const std::vector<TRun>& settled, const std::vector<TRun>& wet) {
    std::vector<TRun> out;
    for (const TRun& s : settled) {
        bool found = false;
        for (const TRun& w : wet) {
            if (w.Horizontal != s.Horizontal) continue;
            const int along0 = s.Horizontal ? s.X : s.Y, along1 = w.Horizontal ? w.X : w.Y;
            const int across0 = s.Horizontal ? s.Y : s.X, across1 = w.Horizontal ? w.Y : w.X;
            found = found || (std::abs(across0 - across1) <= 3 && along1 <= along0 + s.Len + 3 &&
                              along0 <= along1 + w.Len + 3);
        }
        if (!found) out.push_back(s);
    }
    return out;
}

} // namespace

// A failing zoom's pair of screens is kept as dried-outline-<zoom>-failed-<pid>-*.png (runs in
// parallel share the artifacts folder).
TEST(DriedOutlineGui, ASettledStrokeShowsNoTexelStepsAtAnyZoom) {
    TDesktop desktop(TempHome() / "driedoutline-screen", true);
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed (tools/apt-packages.txt)";
    const fs::path artifacts = ProgramUnderTest().parent_path().parent_path() / "artifacts";
    fs::create_directories(artifacts);
    const fs::path home = TempHome() / "driedoutline";
    fs::remove_all(home);
    TAppRun run(home);
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Env["LW_TEST_WIDGET_MAP"] = (home / "widgets").string();
    run.Answers("100\n");
    run.QuitOnRequest();
    run.Start();
    ASSERT_TRUE(run.WaitStarted());
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ASSERT_TRUE(MainWindowGeometry(desktop, home, wx, wy, ww, wh));
    // The canvas fills the window below its menu bar; zooming keeps its centre in place.
    const int cx = wx + ww / 2, cy = wy + 15 + wh / 2, kBox = 150;
    // The automatic settler off (its switch in the settle window): the stroke settles when asked.
    const TWidgetMap map = AskWidgetMap(home / "widgets");
    const auto autoSettle = std::find_if(map.Widgets.begin(), map.Widgets.end(), [](const auto& w) {
        return w.first.size() >= 18 && w.first.compare(w.first.size() - 18, 18, "/Switch_AutoSettle") == 0;
    });
    ASSERT_NE(autoSettle, map.Widgets.end()) << "the automatic settler's switch";
    std::string cmd = desktop.On("xdotool " + PointerOn(autoSettle->second) + " click 1");
    // A stroke at 45 degrees through the canvas's centre, then the pointer off the window; dried.
    // The brush comes down onto the paper over its first frames and the loop steps a frame for each
    // of them: at a load of 40 it steps only a few a second, and a stroke of a second came out as a
    // thin line, so the brush rests a second after the press and the stroke takes three.
    cmd += " mousemove " + std::to_string(cx - 120) + " " + std::to_string(cy - 120) +
           " sleep 0.3 mousedown 1 sleep 1";
    for (int i = 1; i <= 30; ++i)
        cmd += " mousemove " + std::to_string(cx - 120 + 8 * i) + " " + std::to_string(cy - 120 + 8 * i) +
               " sleep 0.1";
    cmd += " mouseup 1 mousemove " + std::to_string(wx + ww + 100) + " " + std::to_string(wy + wh - 60);
    cmd += " key ctrl+d";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    // Home steps from the fit view (where a new artwork starts) to zoom 1, from 1 to 2 and from any
    // other zoom back to the fit view; Ctrl with - and = zoom by 1.1 (keys the program takes also
    // while it writes its undo files, as it does after a settle). Each zoom is reached from zoom 1,
    // and zoom 1 is waited for first: the fit view's title reads "Zoom 0.9x" too (0.89 on this
    // screen), and a title that matched at the fit view let a shot be taken before the keys after
    // it had come through.
    const std::string out = " ctrl+minus", in = " ctrl+equal";
    struct TZoom {
        std::string Name, Title, ToOne, Keys;
        TOutline Wet;
    } zooms[] = {{"0.5", "0.5", "Home", out + out + out + out + out + out + out, {}},
                 {"0.9", "0.9", "Home Home", out, {}},
                 {"1.2", "1.2", "Home Home", in + in, {}},
                 {"2", "2.0", "Home Home", "Home", {}}};
    const QRect box(cx - kBox, cy - kBox, 2 * kBox + 1, 2 * kBox + 1);
    for (const bool settled : {false, true}) {
        if (settled) {
            // Settle at zoom 2, then back to the fit view.
            ASSERT_EQ(std::system(desktop.On("xdotool key v key Home").c_str()), 0);
        }
        for (TZoom& z : zooms) {
            SCOPED_TRACE("zoom " + z.Name + (settled ? ", settled" : ", wet"));
            for (const auto& [keys, title] : {std::pair{z.ToOne, std::string("1.0")}, std::pair{z.Keys, z.Title}}) {
                ASSERT_EQ(std::system(desktop.On("xdotool key --delay 150 " + keys).c_str()), 0);
                if (!WaitForZoom(desktop, home, title)) {
                    const std::string shot = (artifacts / ("dried-outline-" + z.Name + "-no-zoom.png")).string();
                    std::system(desktop.On("import -window root " + shot).c_str());
                    FAIL() << "the title never showed zoom " << title << " (" << ReadFile(home / "title")
                           << "), screen: " << shot;
                }
            }
            // Shot into this run's own folder (runs in parallel share the artifacts folder), then
            // copied there.
            const std::string name = "dried-outline-" + z.Name + (settled ? "-settled" : "-wet") + ".png";
            const QImage shot = StableShot(desktop, home / name, box);
            ASSERT_FALSE(shot.isNull()) << "the screen did not settle";
            std::error_code ec;
            fs::copy_file(home / name, artifacts / name, fs::copy_options::overwrite_existing, ec);
            const TOutline o = TraceOutline(shot, cx, cy, kBox);
            EXPECT_GT(o.Painted, 2000) << "the stroke shows";
            if (!settled) {
                z.Wet = o;
                continue;
            }
            const std::vector<TRun> steps = NotInShape(o.Stairs, z.Wet.Runs);
            std::printf("zoom %s: %zu staircase runs wet, %zu settled, %zu of them not in the wet outline; "
                        "%d square corners wet, %d settled\n",
                        z.Name.c_str(), z.Wet.Stairs.size(), o.Stairs.size(), steps.size(), z.Wet.Corners, o.Corners);
            // The settle adds no square blocks to the outline: a few corners more or less come and
            // go with the stroke's exact shape (up to 7 at zoom 0.5 in healthy runs), a settle that
            // copies the wet map's texels unfiltered adds 13 to 23 at zoom 0.9 and 1.2.
            const int kMoreCorners = 10;
            EXPECT_LE(o.Corners, z.Wet.Corners + kMoreCorners) << "square corners along the settled outline";
            if (o.Corners > z.Wet.Corners + kMoreCorners) {
                // This run's pair kept for a look beside the others (runs in parallel share the folder).
                const std::string tag = "dried-outline-" + z.Name + "-failed-" + std::to_string(::getpid());
                fs::copy_file(home / ("dried-outline-" + z.Name + "-wet.png"), artifacts / (tag + "-wet.png"),
                              fs::copy_options::overwrite_existing, ec);
                fs::copy_file(home / name, artifacts / (tag + "-settled.png"), fs::copy_options::overwrite_existing, ec);
            }
            // The runs missing from the wet outline are printed: the wet stroke's own mottled edge
            // hides most texel steps from them, and a pale bead whose top the settle lightens by a
            // shade can be cut flat at one threshold in one screen and not the other.
            for (const TRun& r : steps)
                std::printf("  %s run of %d at (%d, %d) from the centre\n", r.Horizontal ? "horizontal" : "vertical",
                            r.Len, r.X - kBox, r.Y - kBox);
        }
    }
    run.Quit();
    ASSERT_EQ(run.Wait(), 0);
}
