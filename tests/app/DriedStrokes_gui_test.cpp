// The program on a desktop of its own (Xvfb with a window manager), driven by real X events as a new
// user would: four horizontal strokes, each in a colour preset picked from the colour page's preset
// box (Ultramarine, Crimson, Sap Green, Burnt Sienna), dried with Ctrl+D (Paint > Dry-to-touch) and
// seen at zoom 0.9 and 2; once on the paper a new artwork starts with (Xuan) and once on "Rough",
// picked from the paper page's preset box before the first stroke. Across the strokes' middle, each
// stroke shows with its own hue, keeps colour across its width (no pale centre inside a dark rim)
// and has the same mean colour at both zooms. The four views in a grid:
// build/artifacts/dried-strokes.png.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "ScreenWaits.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "WidgetMap.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

struct TColourCase {
    const char* Preset; // as the preset box lists it
    const char* Typed;  // what the user types in the open box to reach it
};

const TColourCase Colours[] = {
    {"Ultramarine", "Ul"}, {"Crimson", "Cr"}, {"Sap Green", "Sa"}, {"Burnt Sienna", "Bu"}};

// The strokes' rows below the canvas's centre, painted at zoom 1 (screen pixels are the artwork's):
// the default brush's stroke is about 105 wide, so 130 apart they do not touch. Each runs kHalfLength
// to either side of kShift left of the centre. At zoom 2 all four stay on the canvas of a
// 1600 x 1200 screen, left of the settle window at the canvas's top right.
const int kRows[] = {-195, -65, 65, 195};
const int kHalfLength = 130, kShift = -80;

struct TView {
    const char* Zoom;  // as the title shows it
    const char* ToOne; // keys from the view before to zoom 1 (Home: fit, 1, 2, back to fit)
    const char* Keys;  // keys from zoom 1 to this view
    double Scale;      // screen pixels to an artwork pixel
};

const TView Views[] = {{"0.9", "", "ctrl+minus", 1 / 1.1}, {"2.0", "Home Home", "Home", 2}};

// The page shown (its key toggles the panel when the page shows already).
TWidgetMap ShowPage(const TDesktop& d, const fs::path& map, const char* key, const char* sheet) {
    TWidgetMap m = AskWidgetMap(map);
    if (m.Has(std::string("PageControlMain/") + sheet)) return m;
    const std::string main = std::to_string(m.Windows["TFormMain"].Id);
    std::system(d.On("xdotool windowactivate --sync " + main + " key " + key).c_str());
    return WaitForWidgetMap(map, [&](const TWidgetMap& w) { return w.Has(std::string("PageControlMain/") + sheet); });
}

// Picks a preset on the shown page: a click opens its preset box, the first letters go to the
// listed preset, Return takes it.
void PickPreset(const TDesktop& d, const TWidgetMap& m, const std::string& typed) {
    const TScreenRect* box = Control(m, "CBProfile");
    ASSERT_NE(box, nullptr) << "the page's preset box";
    ASSERT_EQ(
        std::system(
            d.On("xdotool " + PointerOn(*box) + " click 1 sleep 0.5 type --delay 120 '" + typed + "'").c_str()),
        0);
    ASSERT_EQ(std::system(d.On("xdotool sleep 0.3 key Return sleep 0.3").c_str()), 0);
}

// One stroke where a column crosses it: the rows it covers and what they show.
struct TStrokeMeasure {
    double R = 0, G = 0, B = 0; // summed colour
    double Rim = 0, Middle = 0; // summed darkness (the paper's grey less the pixel's)
    int Pixels = 0, RimPixels = 0, MiddlePixels = 0;
};

struct TViewMeasure {
    int Columns = 0, CrossingAll = 0; // columns looked at, those that crossed exactly four strokes
    std::vector<TStrokeMeasure> Strokes = std::vector<TStrokeMeasure>(4);
};

int Chroma(QRgb p) {
    return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
}

// The columns within 40 pixels of column cx, top to bottom of the canvas: a pixel is paint
// where it is coloured (the paper, grained or not, and the grey around it are grey); runs of
// paint closer than 4 pixels are one, and a run shorter than 8 is a speck. In a column that crosses
// four strokes, the i-th run is the i-th stroke: its outer quarters are its rim, its middle third
// its inside.
TViewMeasure Measure(const QImage& shot, const QRect& canvas, int cx) {
    TViewMeasure v;
    std::vector<int> greys;
    for (int x = cx - 40; x <= cx + 40; ++x)
        for (int y = canvas.top(); y <= canvas.bottom(); ++y)
            greys.push_back(qGray(shot.pixel(x, y)));
    std::sort(greys.begin(), greys.end());
    const int paper = greys[greys.size() * 9 / 10];
    auto paint = [](QRgb p) { return Chroma(p) > 28; };
    for (int x = cx - 40; x <= cx + 40; ++x) {
        ++v.Columns;
        std::vector<std::pair<int, int>> runs; // first and last row
        for (int y = canvas.top(); y <= canvas.bottom(); ++y) {
            if (!paint(shot.pixel(x, y))) continue;
            if (!runs.empty() && y - runs.back().second <= 4)
                runs.back().second = y;
            else
                runs.push_back({y, y});
        }
        std::erase_if(runs, [](const auto& r) { return r.second - r.first + 1 < 8; });
        if (runs.size() != 4) continue;
        ++v.CrossingAll;
        for (size_t i = 0; i < 4; ++i) {
            TStrokeMeasure& s = v.Strokes[i];
            const int a = runs[i].first, n = runs[i].second - a + 1;
            for (int k = 0; k < n; ++k) {
                const QRgb p = shot.pixel(x, a + k);
                const double dark = paper - qGray(p);
                s.R += qRed(p), s.G += qGreen(p), s.B += qBlue(p), ++s.Pixels;
                if (k < n / 4 || k >= n - n / 4) s.Rim += dark, ++s.RimPixels;
                if (k >= n / 3 && k < n - n / 3) s.Middle += dark, ++s.MiddlePixels;
            }
        }
    }
    return v;
}

double HueDistance(int a, int b) {
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

} // namespace

TEST(DriedStrokesGui, FourColoursDryWithColourAcrossOnXuanAndRoughAtZoomPoint9And2) {
    TDesktop desktop(TempHome() / "driedstrokes-screen", true, "1600x1200x24");
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed (tools/apt-packages.txt)";
    struct TShot {
        std::string Caption;
        QImage Canvas;
    };
    std::vector<TShot> shots;
    for (const char* paper : {"Xuan", "Rough"}) {
        SCOPED_TRACE(paper);
        const bool defaultPaper = std::string(paper) == "Xuan";
        const fs::path home = TempHome() / (std::string("driedstrokes-") + paper);
        fs::remove_all(home);
        TAppRun run(home);
        run.Env["DISPLAY"] = desktop.Display;
        run.Env["QT_QPA_PLATFORM"] = "xcb";
        const fs::path mapFile = home / "widgets";
        run.Env["LW_TEST_WIDGET_MAP"] = mapFile.string();
        run.Answers("100\n");
        run.QuitOnRequest();
        run.Start();
        ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
        const TWidgetMap map = WaitForWidgetMap(mapFile, [](const TWidgetMap& m) {
            return m.Windows.count("TFormMain") && Control(m, "GLSceneViewer") != nullptr;
        });
        const TScreenRect* viewer = Control(map, "GLSceneViewer");
        ASSERT_NE(viewer, nullptr) << "the canvas";
        const QRect canvas(viewer->X, viewer->Y, viewer->W, viewer->H);
        const int cx = canvas.center().x(), cy = canvas.center().y();
        // Zooming keeps the canvas's centre in place. A new artwork starts at the fit view (on this
        // screen "Zoom 1.1x"); Home goes to zoom 1.
        const std::string main = std::to_string(map.Windows.at("TFormMain").Id);
        ASSERT_EQ(std::system(desktop.On("xdotool windowactivate --sync " + main + " key Home").c_str()), 0);
        ASSERT_TRUE(WaitForZoom(desktop, home, "1.0")) << ReadFile(home / "title");

        if (!defaultPaper) PickPreset(desktop, ShowPage(desktop, mapFile, "F3", "TabSheet_PaperMat"), "Rough");
        ASSERT_FALSE(HasFatalFailure());
        // A stroke of three seconds after a rest of one with the button down: the brush comes down
        // onto the paper over its first frames, which come slowly on a loaded machine.
        for (size_t i = 0; i < 4; ++i) {
            PickPreset(desktop, ShowPage(desktop, mapFile, "F7", "TabSheet_Colors"), Colours[i].Typed);
            ASSERT_FALSE(HasFatalFailure());
            const int y = cy + kRows[i];
            ASSERT_EQ(std::system(desktop
                                      .On("xdotool" +
                                          XdoDrag(cx + kShift - kHalfLength, y, cx + kShift + kHalfLength, y, 30, 1.0, 0.1))
                                      .c_str()),
                      0);
        }
        // The pointer off the canvas (over the panel), then Paint > Dry-to-touch. The views come once
        // its run has ended (the console says so): while it lasts, the paint shows whitened.
        auto dryingRunsDone = [&run] {
            const std::string c = run.ConsoleText();
            int n = 0;
            for (auto at = c.find("DryingDone"); at != std::string::npos; at = c.find("DryingDone", at + 1))
                ++n;
            return n;
        };
        const int runsBefore = dryingRunsDone();
        ASSERT_EQ(std::system(desktop
                                  .On("xdotool mousemove " + std::to_string(canvas.right() + 60) + " " +
                                      std::to_string(canvas.bottom() - 40) + " key ctrl+d")
                                  .c_str()),
                  0);
        ASSERT_TRUE(run.WaitFor([&] { return dryingRunsDone() > runsBefore; }, 120))
            << "the drying run never ended:\n" << run.ConsoleText();

        // Each view is reached from zoom 1 (where the strokes were painted), waited for first.
        const QRect box = canvas.intersected(QRect(cx - 560, cy - 520, 881, 1041));
        // Each stroke's mean colour in the first view: the other zoom shows it alike.
        std::vector<QColor> firstView;
        for (const TView& view : Views) {
            SCOPED_TRACE(std::string("zoom ") + view.Zoom);
            for (const auto& [keys, title] : {std::pair<std::string, std::string>{view.ToOne, "1.0"},
                                              std::pair<std::string, std::string>{view.Keys, view.Zoom}}) {
                if (!keys.empty()) {
                    ASSERT_EQ(std::system(desktop.On("xdotool key --delay 150 " + keys).c_str()), 0);
                }
                ASSERT_TRUE(WaitForZoom(desktop, home, title))
                    << "the title never showed zoom " << title << " (" << ReadFile(home / "title") << ")";
            }
            const fs::path file = home / ("view-" + std::to_string(&view - Views) + ".png");
            const QImage shot = StableShot(desktop, file, box);
            ASSERT_FALSE(shot.isNull()) << "the screen did not settle";
            shots.push_back({std::string(paper) + ", zoom " + (view.Zoom == std::string("2.0") ? "2" : view.Zoom),
                             shot.copy(canvas)});

            const TViewMeasure v = Measure(shot, canvas, cx + int(std::lround(kShift * view.Scale)));
            EXPECT_GE(v.CrossingAll * 2, v.Columns) << "the middle columns cross four strokes";
            std::vector<int> hues;
            for (size_t i = 0; i < 4; ++i) {
                const TStrokeMeasure& s = v.Strokes[i];
                if (s.Pixels == 0) continue;
                const QColor mean = QColor::fromRgbF(float(s.R / s.Pixels / 255), float(s.G / s.Pixels / 255),
                                                     float(s.B / s.Pixels / 255));
                const double rim = s.Rim / std::max(1, s.RimPixels), middle = s.Middle / std::max(1, s.MiddlePixels);
                std::printf("%s zoom %s %-12s: %5.1f px wide, colour %s (hue %d, saturation %d), darkness rim "
                            "%.0f, middle %.0f\n",
                            paper, view.Zoom, Colours[i].Preset, double(s.Pixels) / std::max(1, v.CrossingAll),
                            mean.name().toStdString().c_str(), mean.hsvHue(), mean.hsvSaturation(), rim, middle);
                EXPECT_GT(mean.hsvSaturation(), 60) << Colours[i].Preset << ": the stroke is coloured";
                EXPECT_GT(rim, 20) << Colours[i].Preset << ": the stroke shows";
                EXPECT_GE(middle, rim / 2) << Colours[i].Preset << ": colour across the stroke's width";
                hues.push_back(mean.hsvHue());
                if (firstView.size() < 4) {
                    firstView.push_back(mean);
                    continue;
                }
                const QColor& was = firstView[i];
                EXPECT_LE(std::max({std::abs(mean.red() - was.red()), std::abs(mean.green() - was.green()),
                                    std::abs(mean.blue() - was.blue())}),
                          12)
                    << Colours[i].Preset << ": " << was.name().toStdString() << " at zoom " << Views[0].Zoom;
            }
            for (size_t i = 0; i < hues.size(); ++i)
                for (size_t j = i + 1; j < hues.size(); ++j)
                    EXPECT_GE(HueDistance(hues[i], hues[j]), 15)
                        << Colours[i].Preset << " and " << Colours[j].Preset << " show one hue";
        }
        run.Quit();
        ASSERT_EQ(run.Wait(), 0);
    }

    // The four canvases at half size in a grid (a row for each paper, a column for each zoom), each
    // under a caption strip.
    const int columns = int(std::size(Views));
    ASSERT_EQ(shots.size(), 2u * columns);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "DriedStrokes";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const int cellW = shots[0].Canvas.width() / 2, cellH = shots[0].Canvas.height() / 2, strip = 28;
    QImage sheet(columns * cellW, 2 * (cellH + strip), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont f = p.font();
    f.setPixelSize(16);
    p.setFont(f);
    for (size_t i = 0; i < shots.size(); ++i) {
        const int x = int(i) % columns * cellW, y = int(i) / columns * (cellH + strip);
        p.fillRect(x, y, cellW, strip, QColor(40, 40, 40));
        p.setPen(Qt::white);
        p.drawText(QRect(x + 8, y, cellW - 16, strip), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(shots[i].Caption));
        p.drawImage(QRect(x, y + strip, cellW, cellH), shots[i].Canvas);
    }
    p.end();
    const fs::path file = Artifacts() / "dried-strokes.png";
    EXPECT_TRUE(sheet.save(QString::fromStdString(file.string()))) << file;
}
