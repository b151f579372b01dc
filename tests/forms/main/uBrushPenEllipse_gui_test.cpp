// The brush-pen sensor in the main window under Xvfb: the stand-in library loaded from a program
// folder, the device enabled and its ellipse group shown by the test; a stroke that the library's
// thread posts over the canvas draws the footprint ring and the line from its first node to its last
// over the paper (build/artifacts/brushpen-ellipse.png, or brushpen-ellipse-2x.png with
// QT_SCALE_FACTOR=2).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "MainWindowFixture.h"
#include "uAppMessages.h"
#include "uBrushHead.h"
#include "uBrushPen.h"
#include "uBrushPenBinding.h"
#include "uBrushPenEllipse.h"
#include "uLibLoading.h"
#include "uPointerDispatch.h"
#include "uPointerToStroke.h"

namespace lw {
namespace {

class BrushPenWindow : public TMainWindowFixture {
protected:
    void TearDown() override {
        if (fake) dlclose(fake);
        TMainWindowFixture::TearDown();
        SetProgramFolder(oldFolder);
    }
    std::string oldFolder = ProgramFolder();
    void* fake = nullptr;
};

TEST_F(BrushPenWindow, AStrokeOfTheDeviceDrawsTheRingAndTheLineOverThePaper) {
    SetProgramFolder(LW_FAKE_BRUSHPEN_DIR "whole/");
    TMainWindow& w = Form->Logic();
    ASSERT_TRUE(w.BrushPen);
    EXPECT_TRUE(w.Stroke->Host.BrushPenDirectEllipse);
    EXPECT_TRUE(w.Pointer->Host.BrushPenStroking);
    TBrushPenManager& m = *w.BrushPen;
    m.LoggingEnabled = true;
    BindBrushPenDevice(*Form, *Input);
    ASSERT_TRUE(w.StartBrushPen());
    EXPECT_TRUE(ConsoleHas("BrushPenManager init'ed"));
    EXPECT_TRUE(ConsoleHas("sizeof(TCONTACT_DATA) = 120 bytes"));
    m.SetEnabled(true);
    m.Start();
    w.BrushPenEllipse->Group()->Visible = true;
    // The ring fills the main tuft's current ellipse nodes.
    EXPECT_EQ(&w.BrushPenEllipse->Nodes(), BrushHead->MainTuft().Surface->EllipseNodes());

    fake = dlopen(m.LibPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto setScript = reinterpret_cast<void (*)(const TCONTACT_DATA*, const uint32_t*, uint32_t, uint32_t)>(
        dlsym(fake, "WBPFake_SetScript"));
    ASSERT_NE(setScript, nullptr);
    // A brush pressed at the canvas's centre and drawn 120 px to the right, held at the end; contacts
    // are in Qt's global coordinates.
    const QPoint centre = Canvas->mapToGlobal(QPoint(Canvas->width() / 2, Canvas->height() / 2));
    std::vector<TCONTACT_DATA> sets;
    const int steps = 12;
    for (int i = 0; i <= steps; ++i) {
        TCONTACT_DATA c;
        c.id = 1;
        c.x = centre.x() - 60 + 10.0 * i;
        c.y = centre.y();
        c.axis_l = 60;
        c.axis_s = 30;
        c.radian = 0.5;
        c.age = 1 + i;
        c.ObjectType = otBrushBig;
        c.Status = i == 0 ? csDown : csMoved;
        sets.push_back(c);
    }
    const std::vector<uint32_t> counts(sets.size(), 1);
    setScript(sets.data(), counts.data(), uint32_t(sets.size()), 5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m.MessageCount() < sets.size() || m.InputPending()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the device's stroke did not arrive";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Frame();
    }
    EXPECT_TRUE(m.IsStroking());
    EXPECT_EQ(m.StrokeCount(), 1u);
    const TEllipseNodes& n = w.BrushPenEllipse->Nodes();
    ASSERT_EQ(n.Count(), m.EllipseNodeCount() + 2);
    // The ring lies around the last contact's point on the paper.
    const TSceneSpaceRect& r = w.BrushPenEllipse->GetFloatBoundingRect();
    EXPECT_FALSE(r.IsEmpty());
    // The last contact, in the canvas's device pixels.
    const double dpr = Canvas->devicePixelRatioF();
    const glm::vec3 last = w.View.GetScenePosFromCursorPos(int(std::lround((Canvas->width() / 2 + 60) * dpr)),
                                                           int(std::lround((Canvas->height() / 2) * dpr)));
    EXPECT_NEAR(n.Positions.back().x, last.x, 0.05f);
    EXPECT_NEAR(n.Positions.back().z, last.z, 0.05f);
    EXPECT_LT(r.Left, last.x);
    EXPECT_GT(r.Right, last.x);

    // In direct-ellipse mode the frame hands the ring's rectangle to the brush head while stroking
    // (paused, the brush's posture does not follow in the same frame).
    m.DirectEllipseMode = true;
    w.SetSimulationPausedByUser(true);
    Frame();
    w.SetSimulationPausedByUser(false);
    const TSceneSpaceRect& f = BrushHead->BoundingRect.FFootprintRect;
    EXPECT_FLOAT_EQ(f.Left, r.Left);
    EXPECT_FLOAT_EQ(f.Right, r.Right);
    EXPECT_FLOAT_EQ(f.Top, r.Top);
    EXPECT_FLOAT_EQ(f.Bottom, r.Bottom);
    m.DirectEllipseMode = false;

    const char* scale = std::getenv("QT_SCALE_FACTOR");
    const bool twice = scale && std::string(scale) == "2";
    Shot(twice ? "brushpen-ellipse-2x.png" : "brushpen-ellipse.png");
    // The line's colour (0.5, 0.5, 1) shows near the canvas's centre, and nowhere far from it.
    const QImage img = Form->ViewerImage();
    int line = 0, far = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - 128) < 12 && std::abs(c.green() - 128) < 12 && c.blue() > 240) {
                const bool near =
                    std::abs(x - img.width() / 2 - 60 * img.width() / Canvas->width()) < img.width() / 4 &&
                    std::abs(y - img.height() / 2) < img.height() / 4;
                ++(near ? line : far);
            }
        }
    EXPECT_GT(line, 8);
    EXPECT_EQ(far, 0);
}

} // namespace
} // namespace lw
