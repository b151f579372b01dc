// The main window as a desktop program, in process under Xvfb:
// - once the user is away the frame loop parks, and from then on nothing renders or repaints the
//   canvas until a key wakes it (the CPU time of the parked seconds goes into the test's record);
// - the arrow keys are the canvas's only while it has the keyboard: a menu opened with Alt+P keeps
//   Right to itself, and a key the canvas held is let go when a menu takes the keyboard;
// - a window of the screen's size at one screen pixel per paper pixel shows the paper without a grid
//   until the paper grid is switched on;
// - at any screen scale (QT_SCALE_FACTOR, one CTest run each for 1, 1.5 and 2) the window opens
//   within the screen and a stroke dragged through the canvas centre paints at the paper's centre.
// Screenshots: build/artifacts/no-grid.png, hidpi-stroke.png (scale 2), hidpi-stroke-1.png,
// hidpi-stroke-1.5.png.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "uViewControl.h"

namespace lw {
namespace {

bool NearGray(QRgb c, int level, int tolerance) {
    return std::abs(qRed(c) - level) <= tolerance && std::abs(qGreen(c) - level) <= tolerance &&
           std::abs(qBlue(c) - level) <= tolerance;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void ScreenShot(const std::string& name) {
    QTest::qWait(100);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((Artifacts() / name).string()));
}

void CloseMenus() {
    while (QWidget* p = QApplication::activePopupWidget())
        p->close();
}

// Straight lines across a picture: a row (or column) of the box whose mean grey differs from the
// median of all the box's rows (columns) by more than the tolerance. The paper's grain averages out
// along a line; a grid line or a texel seam does not.
int LinesIn(const QImage& img, QRect box, double tolerance) {
    auto count = [&](bool rows) {
        std::vector<double> means;
        const int n = rows ? box.height() : box.width(), m = rows ? box.width() : box.height();
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            for (int j = 0; j < m; ++j) {
                const QPoint p =
                    rows ? QPoint(box.left() + j, box.top() + i) : QPoint(box.left() + i, box.top() + j);
                sum += qGray(img.pixel(p));
            }
            means.push_back(sum / m);
        }
        std::vector<double> sorted = means;
        std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
        const double median = sorted[static_cast<size_t>(n / 2)];
        return static_cast<int>(std::count_if(means.begin(), means.end(),
                                              [&](double v) { return std::abs(v - median) > tolerance; }));
    };
    return count(true) + count(false);
}

class FormMainIdle : public TMainWindowFixture {
public:
    FormMainIdle() { KeepPowerSaving = true; }
};

class FormMainKeys : public TMainWindowFixture {};

class FormMainScaled : public TMainWindowFixture {
public:
    FormMainScaled() { KeepOpeningSize = true; }
};

} // namespace

TEST_F(FormMainIdle, TenSecondsAwayAfterStartTheParkedLoopRendersNothingUntilAKey) {
    EXPECT_TRUE(PowerSavingAtStart) << "\"Save power on idle\" is on from the start";
    TMainWindow& w = Form->Logic();
    // The pointer away from the window; the frame clock driven by the event loop as in the program.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCursor::setPos(screen.bottomRight() - QPoint(2, 2));
    ASSERT_FALSE(Form->frameGeometry().contains(QCursor::pos()));
    // Started as the program starts: running, input just seen.
    w.GLCadencer.SetEnabled(true);
    w.WakeFromIdle();
    ASSERT_NE(w.GLCadencer.Mode(), cmManual);
    QElapsedTimer clock;
    clock.start();
    qint64 parkedAt = -1;
    int renders = 0, paints = 0, steps = 0;
    double cpu = 0;
    while (clock.elapsed() < 10000) {
        QTest::qWait(20);
        if (parkedAt < 0 && w.GLCadencer.Mode() == cmManual) {
            parkedAt = clock.elapsed();
            QTest::qWait(300); // the repaint the last tick asked for may still come
            renders = w.Viewer.RenderCount();
            paints = Canvas->PaintCount();
            steps = w.FCadencerCount;
            cpu = CpuSeconds();
        }
    }
    ASSERT_GE(parkedAt, 0) << "the loop never parked";
    EXPECT_GT(parkedAt, 500) << "parked before the user was away for a while";
    EXPECT_LT(parkedAt, 6000);
    const double parkedCpu = CpuSeconds() - cpu;
    RecordProperty("parked_ms", static_cast<int>(clock.elapsed() - parkedAt));
    RecordProperty("parked_cpu_ms", static_cast<int>(parkedCpu * 1000));
    std::printf("parked after %lld ms; %.0f ms CPU in the %lld parked ms\n", static_cast<long long>(parkedAt),
                parkedCpu * 1000, static_cast<long long>(clock.elapsed() - parkedAt));
    EXPECT_EQ(w.GLCadencer.Mode(), cmManual);
    // The only frames a parked loop draws are the idle brush's fade: four steps, once.
    EXPECT_LE(w.Viewer.RenderCount() - renders, 4) << "frames rendered while parked";
    EXPECT_LE(Canvas->PaintCount() - paints, 4) << "canvas repaints while parked";
    EXPECT_EQ(w.FCadencerCount - steps, 0) << "simulation steps while parked";
    EXPECT_TRUE(w.Idling());

    // A key on the canvas: the loop runs and renders again.
    Form->activateWindow();
    Canvas->setFocus();
    // Focus follows activation through the event loop; on a loaded machine that takes a while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Canvas->hasFocus(); }, 20000)) << "the canvas never got the keyboard";
    const int before = w.Viewer.RenderCount();
    QTest::keyPress(Canvas, Qt::Key_Shift);
    EXPECT_NE(w.GLCadencer.Mode(), cmManual);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Viewer.RenderCount() > before + 2; }, 20000));
    QTest::keyRelease(Canvas, Qt::Key_Shift);
}

TEST_F(FormMainKeys, AMenuKeepsTheArrowKeysAndAKeyTheCanvasHeldIsLetGoWhenAMenuOpens) {
    TMainWindow& w = Form->Logic();
    const auto focus = [&] { return w.Scene.DCCameraFocus->Position; };
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            QTest::qWait(5);
            Frame();
        }
    };
    Form->activateWindow();
    Canvas->setFocus();
    frames(3);

    // Alt+P opens the Paint menu; Right belongs to the menus (it goes on to the Layer menu).
    const glm::vec3 start = focus();
    QTest::keyClick(Canvas, Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 20000));
    QTest::keyPress(QApplication::activePopupWidget(), Qt::Key_Right);
    frames(20);
    EXPECT_EQ(focus(), start) << "the paper moved under an open menu";
    if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyRelease(menu, Qt::Key_Right);
    CloseMenus();

    // Right held on the canvas pans; a menu opening takes the keyboard (the release goes to the menu)
    // and the paper stops there, also after the menu closed.
    Form->activateWindow();
    Canvas->setFocus();
    QTest::keyPress(Canvas, Qt::Key_Right);
    frames(5);
    ASSERT_NE(focus(), start) << "a held Right arrow pans the canvas";
    QTest::keyClick(Canvas, Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 20000));
    const glm::vec3 stopped = focus();
    frames(20);
    EXPECT_EQ(focus(), stopped) << "the paper kept sliding under the menu";
    QTest::keyRelease(QApplication::activePopupWidget(), Qt::Key_Right);
    CloseMenus();
    frames(10);
    EXPECT_EQ(focus(), stopped) << "a key still held after the menu closed";
}

TEST_F(FormMainKeys, AScreenSizedWindowAtOnePixelPerPaperPixelShowsNoGridUntilTheGridIsOn) {
    TMainWindow& w = Form->Logic();
    const QRect area = Form->screen()->availableGeometry();
    Form->showMaximized();
    QTest::qWait(300);
    if (Form->frameGeometry().width() < area.width() - 40) Form->setGeometry(area); // no window manager
    QTest::qWait(300);
    for (int i = 0; i < 5; ++i)
        Frame();
    w.View.ResetView(1);
    ASSERT_NEAR(w.View.GetPixelScaling(), 1.0f, 1e-4f);
    EXPECT_FALSE(w.View.PaperGridShown());
    GL->MakeCurrent();
    w.RenderViewer();
    // Paper right of the middle, away from the brush (at the centre or under the pointer): at one
    // pixel per paper pixel the paper reaches more than 300 pixels to each side of the centre.
    const QImage quiet = Form->ViewerImage();
    ASSERT_TRUE(NearGray(quiet.pixel(quiet.width() / 2 + 300, quiet.height() / 4), 252, 10)) << "paper there";
    const QRect box(quiet.width() / 2 + 60, quiet.height() / 10, 240, quiet.height() / 4);
    struct Case {
        bool gridOn;
        bool linesExpected;
    };
    for (const Case c : {Case{false, false}, Case{true, true}, Case{false, false}}) {
        w.View.SetPaperGridShown(c.gridOn);
        Frame();
        GL->MakeCurrent();
        w.RenderViewer();
        const QImage img = Form->ViewerImage();
        const int lines = LinesIn(img, box, 4.0);
        if (c.linesExpected) {
            EXPECT_GE(lines, 6) << "the paper grid, switched on, shows";
            img.save(QString::fromStdString((Artifacts() / "paper-grid-on.png").string()));
        } else
            EXPECT_EQ(lines, 0) << "lines across the paper with the grid " << (c.gridOn ? "on" : "off");
        if (!c.gridOn && !c.linesExpected) {
            Form->Logic().RenderViewer();
            Form->repaint();
            ScreenShot("no-grid.png");
        }
    }
}

TEST_F(FormMainScaled, TheWindowFitsTheScreenAndAStrokeThroughTheCanvasCentrePaintsAtTheCentre) {
    const char* env = std::getenv("QT_SCALE_FACTOR");
    const double scale = env ? std::atof(env) : 1.0;
    EXPECT_NEAR(Canvas->devicePixelRatioF(), scale, 1e-6);
    const QRect area = Form->screen()->availableGeometry();
    EXPECT_LE(OpenedGeometry.width(), area.width());
    EXPECT_LE(OpenedGeometry.height(), area.height());
    EXPECT_TRUE(area.contains(Form->frameGeometry()))
        << "opened at " << Form->frameGeometry().width() << " x " << Form->frameGeometry().height() << " on "
        << area.width() << " x " << area.height();
    TMainWindow& w = Form->Logic();
    for (int i = 0; i < 5; ++i)
        Frame();
    // The fitted view: the canvas centre is over the paper's centre.
    const glm::vec2 under = w.View.ScenePos(w.Viewer.Width() / 2, w.Viewer.Height() / 2);
    ASSERT_NEAR(under.x, 0.0f, 0.1f);
    ASSERT_NEAR(under.y, 0.0f, 0.1f);
    const TLayerTexels before = ReadLayer();
    const QPoint centre(Canvas->width() / 2, Canvas->height() / 2), reach(Canvas->width() / 10, 0);
    Drag(centre - reach, centre + reach, 30);
    const TLayerTexels after = ReadLayer();
    // Where the wet paint changed: its middle is the paper's middle.
    double sx = 0, sy = 0;
    int n = 0;
    const std::vector<glm::vec4>& a = before.Maps[0];
    const std::vector<glm::vec4>& b = after.Maps[0];
    for (int y = 0; y < after.Height; ++y)
        for (int x = 0; x < after.Width; ++x) {
            const size_t i = static_cast<size_t>(y) * after.Width + x;
            if (glm::any(glm::greaterThan(glm::abs(a[i] - b[i]), glm::vec4(1e-4f)))) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    ASSERT_GT(n, 50) << "no paint";
    EXPECT_NEAR(sx / n, after.Width / 2.0, after.Width * 0.04) << "scale " << scale;
    EXPECT_NEAR(sy / n, after.Height / 2.0, after.Height * 0.04) << "scale " << scale;
    Form->Logic().RenderViewer();
    Form->repaint();
    ScreenShot(scale == 2.0 ? "hidpi-stroke.png" : "hidpi-stroke-" + std::string(env ? env : "1") + ".png");
}

} // namespace lw
