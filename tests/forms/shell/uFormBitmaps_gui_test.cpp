// Window, bitmap and console helpers of the forms on real Qt widgets (offscreen platform).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <fstream>

#include "QtTestApp.h"
#include "TestSupport.h"
#include "uClock.h"
#include "uFormConsole.h"
#include "uFormUtils.h"
#include "uIniFile.h"
#include "uPrompter.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {
// Checks the forms' helpers against real Qt objects: small generated images, files in a temporary
// home, the clipboard, the screens and a console window. SetUp asks for the application object
// before each test body, since widgets and the clipboard depend on it. Where a helper would wait
// for a person or for time, a scoped replacement takes over: queued answers for the input box and
// a hand-advanced clock for the console's auto-hide.
class FormBitmaps : public ::testing::Test {
protected:
    void SetUp() override { test::QtApp(); }
};
} // namespace

TEST_F(FormBitmaps, ThumbnailsOfFilesAndPlaceholders) {
    fs::path dir = test::TempHome() / "thumbs";
    fs::create_directories(dir);
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(SaveBitmapAsPNG(wide, dir / "wide.png"));
    ASSERT_TRUE(SaveBitmapAsJPEG(wide, dir / "wide.jpg", 90));
    // Only the start resembles a PNG, so decoding fails. The temporary stream closes at the end of
    // the statement, so the bytes are written out before the file is loaded.
    std::ofstream(dir / "damaged.png") << "\x89PNG not really";

    // 200 by 100 scaled to 64 gives 64 by 32; centred in the square, that leaves 16 rows of menu
    // colour above and below. So row 32 is red and row 4 is background.
    QImage t = LoadThumbnail(dir / "wide.png", 64, true);
    ASSERT_EQ(t.size(), QSize(64, 64));
    EXPECT_EQ(t.pixelColor(32, 32), QColor(Qt::red));
    EXPECT_EQ(t.pixelColor(32, 4), MenuColor());
    EXPECT_EQ(LoadThumbnail(dir / "wide.jpg", 64, false).size(), QSize(64, 32));
    EXPECT_TRUE(LoadThumbnail(dir / "damaged.png", 64, true).isNull());
    EXPECT_TRUE(LoadThumbnail(dir / "missing.png", 64, true).isNull());
    EXPECT_TRUE(CreateThumbnail(QImage(), 64, true).isNull());
    EXPECT_EQ(CreateThumbnail(wide, 64, false).size(), QSize(64, 32));

    EXPECT_EQ(CreateNoPreviewBitmap(1, 8).size(), QSize(1, 1));
    QImage np = CreateNoPreviewBitmap(96, 10);
    EXPECT_EQ(np.pixelColor(0, 0), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(np.pixelColor(3, 3), QColor(Qt::white));
    np.save(QString::fromStdString((dir / "nopreview.png").string()));
    // Too large a font for the square: the text shrinks and wraps inside the outline, and shows.
    for (int size : {40, 64}) {
        SCOPED_TRACE(size);
        const QImage small = CreateNoPreviewBitmap(size, 30);
        bool text = false;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // For size 40 the outline is the ring at 1 and 38, and every pixel of it must stay
                // white; text running over it would break that.
                const bool inside = x >= 1 && y >= 1 && x <= size - 2 && y <= size - 2;
                const bool edge = inside && (x == 1 || y == 1 || x == size - 2 || y == size - 2);
                if (edge) {
                    EXPECT_EQ(small.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
                }
                // The corner grey is 0xC0 and the outline white, both lighter than 0xA0, so a
                // darker pixel counts as text.
                if (qGray(small.pixel(x, y)) < 0xA0) text = true;
            }
        EXPECT_TRUE(text);
    }
}

TEST_F(FormBitmaps, BordersAndMarkers) {
    // Each pixel gets its own colour (x * 40 and y * 50 reach 200 at most), so a shifted or
    // overwritten interior shows up.
    QImage img(6, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            img.setPixelColor(x, y, QColor(x * 40, y * 50, 7));
    QImage framed = img;
    DrawBitmapBorder(framed, Qt::blue);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            bool edge = x == 0 || y == 0 || x == 5 || y == 4;
            EXPECT_EQ(framed.pixelColor(x, y), edge ? QColor(Qt::blue) : img.pixelColor(x, y))
                << x << "," << y;
        }
    QImage filled = img;
    DrawBitmapBorder(filled, Qt::blue, Qt::yellow);
    EXPECT_EQ(filled.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(filled.pixelColor(2, 2), QColor(Qt::yellow));

    QImage canvas(20, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        DrawCircleMarker(p, QPoint(10, 10), 5);
    }
    // With radius 5 around (10, 10), the point (16, 10) lies 6 away and just outside; with no pen
    // set, no outline widens the disc.
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::white)); // the box's corner is outside the ellipse
    EXPECT_EQ(canvas.pixelColor(16, 10), QColor(Qt::white));
}

TEST_F(FormBitmaps, ScreenCaptureIndicesAndClipboard) {
    const int screens = int(QGuiApplication::screens().size());
    ASSERT_GE(screens, 1);
    // Index 0 stands for the whole virtual desktop; with one screen this asks for 2, which does
    // not exist.
    EXPECT_TRUE(CaptureScreen(screens + 1).isNull());
    EXPECT_EQ(CaptureScreen(0).size(), QGuiApplication::primaryScreen()->virtualGeometry().size());
    fs::path shot = test::TempHome() / "shot.jpg";
    SaveScreenshotJPEG(shot);
    // file_size throws when the file is missing, so this covers existence as well as content.
    EXPECT_TRUE(fs::file_size(shot) > 0);

    QClipboard* cb = QGuiApplication::clipboard();
    int w = -1, h = -1;
    cb->setText("no picture");
    EXPECT_FALSE(GetClipboardBitmapSize(cb, w, h));
    EXPECT_EQ(w, -1);
    QImage img(30, 12, QImage::Format_RGB32);
    img.fill(Qt::green);
    cb->setImage(img);
    ASSERT_TRUE(GetClipboardBitmapSize(cb, w, h));
    EXPECT_EQ(QSize(w, h), QSize(30, 12));
}

TEST_F(FormBitmaps, InputMatchesIsExact) {
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    struct Case {
        bool accepted;
        std::string typed;
        std::string expected;
        bool result;
    };
    const Case cases[] = {{true, "reset", "reset", true},
                          {true, "Reset", "reset", false},
                          {false, "reset", "reset", false},
                          {false, "", "", true}}; // a cancelled box compares the empty text
    for (auto& c : cases) {
        // One answer is queued for each call, and the four records counted afterwards show that
        // cancelled boxes were asked too.
        TScriptedAnswer a;
        a.Accepted = c.accepted;
        a.Text = c.typed;
        prompter.Push(a);
        EXPECT_EQ(InputMatches("Confirm", c.expected), c.result) << c.typed;
    }
    ASSERT_EQ(prompter.Records().size(), 4u);
    EXPECT_EQ(prompter.Records()[0].Caption, "Confirm");
    EXPECT_EQ(prompter.Records()[0].Text, "?");
}

TEST_F(FormBitmaps, ConsoleRealignsToTheEdgesItTouched) {
    // A form touches an edge when it ends there on the old screen: 1520 + 400 = 1920 and 880 + 200
    // = 1080. Its new corner then follows from the new screen less the form's size: 1280 - 400 =
    // 880 and 720 - 200 = 520.
    const QRect last(0, 0, 1920, 1080), next(0, 0, 1280, 720);
    struct Case {
        QRect form;
        QPoint expected;
    };
    const Case cases[] = {
        {QRect(100, 0, 400, 200), QPoint(100, 0)},      // top edge stays at the top
        {QRect(100, 880, 400, 200), QPoint(100, 520)},  // bottom edge
        {QRect(1520, 300, 400, 200), QPoint(880, 300)}, // right edge
        {QRect(1520, 880, 400, 200), QPoint(880, 520)}, // bottom-right corner
        {QRect(300, 300, 400, 200), QPoint(300, 300)},  // touches nothing
    };
    for (auto& c : cases)
        EXPECT_EQ(RealignRectOnScreenChange(c.form, last, next).topLeft(), c.expected) << c.form.x();
}

TEST_F(FormBitmaps, ConsoleAutoHideAndPlacement) {
    TManualClock clock;
    // Installed before the form is built, so the auto-hide can be driven through Advance without
    // real waiting.
    TScopedClock clockScope(clock);
    TConsole model;
    TFormConsole form(model);
    form.show();
    form.move(300, 300);
    QCursor::setPos(5, 5);

    // Off: the timer does nothing.
    clock.Advance(5000);
    EXPECT_EQ(form.x(), 300);
    form.SetAutoHide(true);
    clock.Advance(TFormConsole::AutoHideIntervalMs);
    // A form 400 wide would go to x = -384, so its last 16 columns stay on screen.
    EXPECT_EQ(form.x(), 16 - form.width()) << "parked with 16 pixels showing";
    form.Reveal();
    EXPECT_EQ(form.x(), 0);
    form.SetAutoHide(false);
    clock.Advance(5000);
    EXPECT_EQ(form.x(), 0);

    // Placement and the debug options go to the storage and come back.
    TIniFile ini(test::TempHome() / "config" / "placement.cfg");
    form.resize(500, 260);
    form.move(40, 50);
    form.SavePlacement(ini);
    EXPECT_EQ(ini.ReadInteger("Console", "Width", 0), 500);
    EXPECT_EQ(ini.ReadString("Console", "DisplayPowerNotifications1.Checked", ""), "TRUE");
    // Written after SavePlacement, so the save above cannot overwrite it before the second form
    // reads the storage.
    ini.WriteBool("Console", "MenuDebugOptData.Checked", true);

    TConsole model2;
    TFormConsole restored(model2);
    // Set after the form is built, so the false checked below has to come from Init.
    model2.NowQuitting = true;
    restored.Init(ini);
    EXPECT_FALSE(model2.NowQuitting);
    EXPECT_EQ(restored.size(), QSize(500, 260));
    EXPECT_EQ(restored.pos(), QPoint(40, 50));
    // A damaged size is ignored rather than shrinking the console to nothing.
    ini.WriteInteger("Console", "Width", 0);
    // The form is already 500 wide, so ignoring the stored 0 leaves that width in place.
    restored.RestorePlacement(ini);
    EXPECT_EQ(restored.width(), 500);
}
