// The main window's geometric aid on the pointer path, the developer's texture view over the started
// module (one plane per texture of every library, labelled with its size; rebuilds replace, an
// undo-only rebuild keeps the simulation's planes, a failing one still hides the template) and the
// spine points of the skeleton drawing; through the texture-visualisation shader each plane shows its
// own texture, one channel coloured by the ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <numbers>
#include <set>
#include <stdexcept>

#include "LoadingGradients.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uBrushSkeletonView.h"
#include "uBrushVisuals.h"
#include "uSettingsModel.h"
#include "uClock.h"
#include "uCommon.h"
#include "uDebugPlanes.h"
#include "uMainWindow.h"
#include "uTuft.h"

namespace lw {
namespace {

class DebugViewsTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        test::SimModuleTest::SetUp();
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        win->Host.ViewerSize = [] { return TDim2D{400, 300}; };
        win->FormCreate();
        test::BindLoadingGradients();
        ASSERT_TRUE(win->InitModule(TDim2D{512, 512}));
        win->InitFirst();
        win->Init();
        win->FormShow();
        win->DoOnResize();
    }
    void TearDown() override {
        win.reset();
        AppQuitting = false;
        AppUIReady = false;
        test::SimModuleTest::TearDown();
    }
    // Every plane's first label.
    static std::string Label(TGLPlane& p) {
        auto* t = dynamic_cast<TGLFlatText*>(p.FindChild("Label", false));
        return t ? t->Text() : std::string();
    }
    TManualClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
};

TEST_F(DebugViewsTest, ShiftedMovesFollowTheRulerOnlyWhileShiftIsHeld) {
    win->SetGeometricAid(true);
    ASSERT_TRUE(win->DCTargetHint->Visible);
    win->GeometricAid.SetAngle(std::numbers::pi_v<float> / 6);
    TPointerShift free;
    win->Pointer->OnBrushDriverMove(free, 100, 250); // the ruler's start: the pointer
    // The press holds the start; the stroke's path hands it to the aid.
    win->Stroke->Host.GeometricAidPointerDown(100, 250);
    TPointerShift shift;
    shift.Shift = true;
    win->Pointer->OnBrushDriverMove(shift, 300, 250);
    const glm::vec3 p = win->GeometricAid.Projected();
    // On the 30° line through (100, 250), rounded to pixels.
    EXPECT_EQ(win->Pointer->FPos, glm::ivec2(std::lround(p.x), std::lround(p.y)));
    EXPECT_NEAR(p.y, 250.0f - (p.x - 100.0f) * std::tan(std::numbers::pi_v<float> / 6), 1e-3f);
    // Without Shift the brush follows the pointer itself.
    win->Pointer->OnBrushDriverMove(free, 300, 250);
    EXPECT_EQ(win->Pointer->FPos, glm::ivec2(300, 250));
    win->Stroke->Host.GeometricAidPointerUp();
    // Off, Shift changes nothing.
    win->SetGeometricAid(false);
    EXPECT_FALSE(win->DCTargetHint->Visible);
    win->Pointer->OnBrushDriverMove(shift, 300, 250);
    EXPECT_EQ(win->Pointer->FPos, glm::ivec2(300, 250));
}

TEST_F(DebugViewsTest, PlanesShowEveryTextureLabelledAndRebuildsReplaceThem) {
    TTextureVis& tv = *win->TextureVis;
    win->SetDebugGroupVisible(true);
    EXPECT_FALSE(win->DebugPlanesVisible()) << "parked below the developer level";
    EXPECT_EQ(tv.PlaneCount(), 0) << "and not built";
    win->SetDebugPlaneHidingPosition(false); // the developer level
    ASSERT_TRUE(win->DebugPlanesVisible());
    EXPECT_FALSE(tv.GLPlaneDebugTemplate->Visible);
    // One plane per material of every library of the groups.
    int expected = 0;
    std::set<TGLMaterialLibrary*> libs;
    for (const TDebugPlaneGroup& g : tv.Sources.SimulationGroups(true))
        for (TGLMaterialLibrary* l : g.Libraries)
            if (l) expected += l->Count(), libs.insert(l);
    EXPECT_GT(libs.size(), 10u);
    ASSERT_EQ(static_cast<int>(tv.GLDebugPlaneArrays.size()), static_cast<int>(tv.Sources.SimulationGroups(true).size()));
    int planes = 0;
    for (TGLPlaneArray& g : tv.GLDebugPlaneArrays)
        for (TGLPlane* p : g) {
            ++planes;
            TGLLibMaterial* m = p->Material.Resolve();
            ASSERT_NE(m, nullptr);
            const std::string size = std::to_string(m->Texture.Width()) + " x " + std::to_string(m->Texture.Height());
            EXPECT_NE(Label(*p).find(m->Name() + " (" + size + ")"), std::string::npos) << Label(*p);
        }
    EXPECT_EQ(planes, expected);
    // The paint map's planes show the active layer's 512 x 512 paint map.
    bool paintMap = false;
    for (TGLPlaneArray& g : tv.GLDebugPlaneArrays)
        for (TGLPlane* p : g)
            paintMap |= Label(*p) == "PaintMap (512 x 512)";
    EXPECT_TRUE(paintMap);

    // A second rebuild leaves no plane of the first in the scene.
    // (Marked by name: a freed plane's address may come back for a new one.)
    tv.GLDebugPlaneArrays.front().front()->Name = "first build";
    win->RebuildDebugPlanes();
    EXPECT_EQ(tv.DCDebugPlanes->ChildCount(), tv.PlaneCount());
    EXPECT_EQ(tv.DCDebugPlanes->FindChild("first build", false), nullptr);
    // Undo buffers only: the simulation's planes stay.
    tv.GLDebugPlaneArrays.front().front()->Name = "kept";
    tv.ReCreateDebugPlanes(true, true);
    EXPECT_EQ(tv.GLDebugPlaneArrays.front().front()->Name, "kept");
    EXPECT_EQ(tv.DCDebugPlanes->ChildCount(), tv.PlaneCount());

    // "Off" hides the planes, "RGB" shows them with its label; below the developer level they are
    // parked and not drawn at all.
    win->SetDebugPlaneHidingPosition(false);
    win->SetDebugGroupVisible(false);
    EXPECT_FALSE(tv.DCDebug->Visible);
    win->SetDebugShowChannel(2);
    EXPECT_EQ(tv.GLDebugChannelLabel->Text(), "G");
    win->SetDebugShowChannel(0);
    win->SetDebugGroupVisible(true);
    EXPECT_TRUE(tv.DCDebug->Visible);
    EXPECT_EQ(tv.GLDebugChannelLabel->Text(), "RGB");
    win->SetDebugPlaneHidingPosition(true);
    EXPECT_FALSE(tv.DCDebug->Visible);
    win->SetDebugPlaneHidingPosition(false);
    EXPECT_TRUE(tv.DCDebug->Visible);
}

TEST_F(DebugViewsTest, FailingRebuildHidesTheTemplateAndEmptyTexturesReadZero) {
    TTextureVis& tv = *win->TextureVis;
    auto groups = tv.Sources.SimulationGroups;
    tv.Sources.SimulationGroups = [](bool) -> std::vector<TDebugPlaneGroup> { throw std::runtime_error("lost"); };
    EXPECT_THROW(tv.ReCreateDebugPlanes(true, false), std::runtime_error);
    EXPECT_FALSE(tv.GLPlaneDebugTemplate->Visible);
    // A material without a texture: "0 x 0" and the template's size.
    TGLMaterialLibrary empty{"MLEmpty"};
    empty.Add("Nothing");
    tv.Sources.SimulationGroups = [&empty](bool) { return std::vector<TDebugPlaneGroup>{{{&empty}, "", 0, 0, false}}; };
    tv.ReCreateDebugPlanes(true, false);
    ASSERT_EQ(tv.GLDebugPlaneArrays.size(), 1u);
    TGLPlane& p = *tv.GLDebugPlaneArrays[0][0];
    EXPECT_EQ(Label(p), "Nothing (0 x 0)");
    EXPECT_FLOAT_EQ(p.Width, tv.GLPlaneDebugTemplate->Width);
    EXPECT_FLOAT_EQ(p.Height, tv.GLPlaneDebugTemplate->Height);
    tv.ClearDebugPlanes(tv.GLDebugPlaneArrays);
    tv.Sources.SimulationGroups = groups;
}

// The undo and redo planes show libraries the history owns and frees as it goes (a new stroke drops
// the redo slots, a full history its oldest). A plane must then show nothing: not read the freed
// library, and not the library that a later slot made at the same address either.
TEST_F(DebugViewsTest, APlaneOfAFreedUndoLibraryShowsNothing) {
    TTextureVis& tv = *win->TextureVis;
    win->SetDebugPlaneHidingPosition(false);
    win->SetDebugGroupVisible(true);
    ASSERT_TRUE(win->DebugPlanesVisible());
    alignas(TGLMaterialLibrary) unsigned char place[sizeof(TGLMaterialLibrary)];
    auto* slot = new (place) TGLMaterialLibrary("MLUndoBuffer");
    TPixels32 picture;
    picture.SetSize(8, 8, 0xff336699u);
    slot->Add("DryMaskMap").Texture.SetPicture(picture);
    auto undoGroups = tv.Sources.UndoRedoGroups;
    tv.Sources.UndoRedoGroups = [&slot] { return std::vector<TDebugPlaneGroup>{{{slot}, "U0 ", 1, 7, false}}; };
    tv.ReCreateDebugPlanes(true, true);
    ASSERT_EQ(tv.GLDebugPlaneArraysUndoRedoBuffer.size(), 1u);
    TGLPlane& plane = *tv.GLDebugPlaneArraysUndoRedoBuffer[0].at(0);
    ASSERT_EQ(plane.Material.Resolve(), &(*slot)[0]);

    // The history frees the slot; the next one is made where it lay, with a material of that name.
    slot->~TGLMaterialLibrary();
    slot = new (place) TGLMaterialLibrary("MLUndoBuffer");
    picture.SetSize(4, 4, 0xff996633u);
    slot->Add("DryMaskMap").Texture.SetPicture(picture);
    EXPECT_EQ(plane.Material.Resolve(), nullptr);
    EXPECT_EQ(plane.Material.Library(), nullptr);
    win->RenderNow(); // draws the plane: nothing to show, nothing read
    // The next rebuild shows the new slot.
    tv.ReCreateDebugPlanes(true, true);
    EXPECT_EQ(tv.GLDebugPlaneArraysUndoRedoBuffer.at(0).at(0)->Material.Resolve(), &(*slot)[0]);
    tv.Sources.UndoRedoGroups = [] { return std::vector<TDebugPlaneGroup>{}; };
    tv.ReCreateDebugPlanes(true, true);
    slot->~TGLMaterialLibrary();
    tv.Sources.UndoRedoGroups = undoGroups;
}

TEST_F(DebugViewsTest, TheVisShaderShowsEachPlanesOwnTextureAndOneChannelThroughTheRamp) {
    TTextureVis& tv = *win->TextureVis;
    // Two small textures of known colours, laid out as the view's only group.
    TGLMaterialLibrary probe{"MLProbe"};
    auto add = [&probe](const char* name, uint32_t argb) {
        TPixels32 p;
        p.SetSize(8, 8, argb);
        TGLLibMaterial& m = probe.Add(name);
        m.Texture.SetPicture(p);
        m.TextureEnabled = true;
    };
    add("Teal", 0xFF1A9980);  // (26, 153, 128)
    add("Grey", 0xFF806040);  // red 128: half way up the ramp
    tv.Sources.SimulationGroups = [&probe](bool) { return std::vector<TDebugPlaneGroup>{{{&probe}, "", 0, 0, false}}; };
    tv.Sources.UndoRedoGroups = nullptr;
    win->SetCacheUseVisShader(true);
    win->SetDebugPlaneHidingPosition(false);
    win->SetDebugGroupVisible(true);
    ASSERT_EQ(tv.PlaneCount(), 2);
    // The group over the middle of the view, above the paper.
    tv.DCDebug->Position = {0.0f, 0.1f, 0.0f};
    auto centreOf = [&](int plane, int channel) {
        sim->Settings.SetIndex(TSettingsCtl::ComboBox_Debug_Texture_Show_Channel, channel);
        win->RenderViewer();
        const TPixels32 shot = win->Viewer.Snapshot();
        const TGLRenderInfo ri = win->Scene.GLCameraUser->MakeRenderInfo(400, 300);
        const glm::vec2 w = ProjectToViewport(ri, glm::vec3(tv.GLDebugPlaneArrays[0][static_cast<size_t>(plane)]->AbsoluteMatrix()[3]));
        const uint32_t v = shot.At(static_cast<int>(w.x), 300 - 1 - static_cast<int>(w.y));
        return glm::ivec3((v >> 16) & 255, (v >> 8) & 255, v & 255);
    };
    auto near = [](glm::ivec3 a, glm::ivec3 b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::ivec3(3))); };
    const TPixels32 ramp = TTextureVis::ChannelRamp();
    auto rampAt = [&ramp](int x) {
        const uint32_t v = ramp.At(x, 0);
        return glm::ivec3((v >> 16) & 255, (v >> 8) & 255, v & 255);
    };
    const struct Case {
        int Plane, Channel;
        glm::ivec3 Expected;
        const char* What;
    } cases[] = {
        {0, 0, {26, 153, 128}, "each plane its own texture"},
        {1, 0, {128, 96, 64}, "each plane its own texture"},
        {1, 1, rampAt(128), "red alone, coloured by the ramp"},
        {0, 2, rampAt(153), "green alone, coloured by the ramp"},
    };
    for (const Case& c : cases) {
        const glm::ivec3 got = centreOf(c.Plane, c.Channel);
        EXPECT_TRUE(near(got, c.Expected)) << c.What << ": plane " << c.Plane << " channel " << c.Channel << " shows "
                                           << got.x << "," << got.y << "," << got.z;
    }
    // The ramp runs from black to a pale yellow, growing lighter all the way.
    float last = -1.0f;
    for (int x = 0; x < ramp.Width; ++x) {
        const uint32_t v = ramp.At(x, 0);
        const float light = 0.3f * static_cast<float>((v >> 16) & 255) + 0.59f * static_cast<float>((v >> 8) & 255) +
                            0.11f * static_cast<float>(v & 255);
        EXPECT_GE(light, last) << x;
        last = light;
    }
    sim->Settings.SetIndex(TSettingsCtl::ComboBox_Debug_Texture_Show_Channel, 0);
    tv.ClearDebugPlanes(tv.GLDebugPlaneArrays);
}

TEST_F(DebugViewsTest, SpinePointsHoldOneNodeEach) {
    ASSERT_NE(BrushHead, nullptr);
    TGLPoints points;
    TBrushSkeletonView::FillSpineNodes(points, *BrushHead, 25.0f);
    size_t nodes = 0;
    for (int i = 0; i < BrushHead->Tufts->Count(); ++i) {
        TTuft& t = (*BrushHead->Tufts)[i];
        if (t.Enabled() && t.Skeleton && t.Skeleton->Spine) nodes += static_cast<size_t>(t.Skeleton->Spine->NodeCount());
    }
    EXPECT_GT(nodes, 0u);
    EXPECT_EQ(points.Positions.size(), nodes);
    EXPECT_EQ(points.Colors.size(), nodes);
    EXPECT_FLOAT_EQ(points.PointSize, 10.0f); // the scene scale, at most 10
    // Skeleton on: the mesh look; off again: the look the brush had (a hidden skeleton at start
    // leaves the brush's outline alone).
    const TBrushShader before = win->BrushVisuals->BrushVisualShader();
    win->SetSkeletonVisible(false);
    EXPECT_EQ(win->BrushVisuals->BrushVisualShader(), before);
    win->SetSkeletonVisible(true);
    EXPECT_TRUE(win->SkeletonView->DCSkeleton->Visible);
    EXPECT_EQ(win->BrushVisuals->BrushVisualShader(), bsMesh);
    win->SetSkeletonVisible(false);
    EXPECT_FALSE(win->SkeletonView->DCSkeleton->Visible);
    EXPECT_EQ(win->BrushVisuals->BrushVisualShader(), before);
}

} // namespace
} // namespace lw
