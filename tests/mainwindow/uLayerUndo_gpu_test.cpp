// Undo and redo of the layer operations against a model of the layer stack: random sequences of
// add, delete, duplicate, merge, swap, move and select, mixed with undo and redo, compare count,
// order, active layer and each layer's paint after every step. Also the sequence that used to end
// the program (stroke, add, stroke, merge, delete, three undos) and a merge keeping both layers'
// paint.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "LoadingGradients.h"
#include "SimModuleTest.h"
#include "uCacheManager.h"
#include "uClock.h"
#include "uCommon.h"
#include "uGLShader.h"
#include "uLayerOps.h"
#include "uMainWindow.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uUndoManager.h"

namespace lw {
namespace {

// What a layer holds, as its own store keeps it (texel 0 of the wet and the settled paint; every
// layer is painted evenly).
struct TPrint {
    glm::vec4 Wet{0.0f}, Settled{0.0f};
};

// The layers' own stores keep eight bits a channel.
bool Near(const TPrint& a, const TPrint& b) {
    const glm::vec4 tol(2.5f / 255.0f);
    return glm::all(glm::lessThan(glm::abs(a.Wet - b.Wet), tol)) &&
           glm::all(glm::lessThan(glm::abs(a.Settled - b.Settled), tol));
}

struct TStack {
    std::vector<TPrint> Layers;
    int32_t Active = 0;
    // Each layer's name and alpha (left empty by the random sequences' model).
    std::vector<std::pair<std::string, float>> Properties;
};

std::string Describe(const TStack& s, const std::vector<TPrint>& palette) {
    std::ostringstream o;
    o << "active " << s.Active << ", layers";
    for (const TPrint& p : s.Layers) {
        int tag = -1;
        for (size_t k = 0; k < palette.size(); ++k)
            if (Near(p, palette[k])) tag = static_cast<int>(k);
        o << ' ' << (tag >= 0 ? std::to_string(tag) : "?");
    }
    return o.str();
}

class LayerUndoTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        // The layer passes as a Debug build runs them: a uniform their programs do not declare
        // raises (the dry-mask programs run in one part, the layer programs pack flow maps).
        strictUniforms = TGLSLShader::StrictUniforms;
        TGLSLShader::StrictUniforms = true;
        test::SimModuleTest::SetUp();
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        win->Host.ViewerSize = [] { return TDim2D{160, 120}; };
        win->FormCreate();
        test::BindLoadingGradients(); // the colour panel binds its own before the module starts
        ASSERT_TRUE(win->InitModule());
        win->InitFirst();
        win->Init();
        layers = std::make_unique<TLayerOps>(*win, *sim);
        layers->BindUndoHistory();
        ASSERT_GE(Lm().Count(), 3);
        SimStepper.SkipFrameCounter = 0;
    }
    void TearDown() override {
        layers.reset();
        win.reset();
        AppQuitting = false;
        AppUIReady = false;
        test::SimModuleTest::TearDown();
        TGLSLShader::StrictUniforms = strictUniforms;
    }
    TLayerManager& Lm() { return *Paper->LayerManager; }

    // Paints the active layer evenly.
    void Fill(glm::vec4 wet, glm::vec4 settled) {
        TActiveLayerMLPPSet s = Lm().ActiveMLPPSet();
        s.PaintMap->ClearTexture(0, wet);
        s.DryPaint->ClearTexture("DryPaintMap", settled);
    }
    // The engine's stack: the active layer's shared textures are first saved into its own store,
    // so that every layer is read the same way.
    TStack Read() {
        TLayerManager& lm = Lm();
        lm.AssignInactiveBufferFromActiveLayer();
        TStack s;
        s.Active = lm.ActiveLayerIndex();
        for (int32_t i = 0; i < lm.Count(); ++i) {
            TCustomPaintLayer& l = lm.Layer(i);
            s.Layers.push_back({test::ReadTexels(*l.BufferTex(LyPaintMap)).at(0),
                                test::ReadTexels(*l.BufferTex(LyDryPaintMap)).at(0)});
            s.Properties.emplace_back(l.PaintLayerInfo.LayerName, l.PaintLayerInfo.LayerAlpha);
        }
        return s;
    }
    int MarkedActive() {
        int n = 0;
        for (int32_t i = 0; i < Lm().Count(); ++i)
            if (Lm().Layer(i).Activity() == ltActive) ++n;
        return n;
    }
    void ExpectSame(const TStack& model, const std::string& step) {
        const TStack e = Read();
        ASSERT_EQ(e.Layers.size(), model.Layers.size()) << step;
        EXPECT_EQ(e.Active, model.Active) << step;
        EXPECT_EQ(MarkedActive(), 1) << step;
        EXPECT_EQ(Lm().Layer(e.Active).Activity(), ltActive) << step;
        for (size_t i = 0; i < e.Layers.size(); ++i)
            EXPECT_TRUE(Near(e.Layers[i], model.Layers[i]))
                << step << ": layer " << i << "\n  engine " << Describe(e, palette) << "\n  model  "
                << Describe(model, palette);
        if (!model.Properties.empty())
            for (size_t i = 0; i < e.Layers.size(); ++i) {
                EXPECT_EQ(e.Properties[i].first, model.Properties[i].first) << step << ": layer " << i;
                EXPECT_FLOAT_EQ(e.Properties[i].second, model.Properties[i].second) << step << ": layer " << i;
            }
    }
    // Each layer painted with its own colour pair; the palette's last entry is an empty layer.
    void PaintEveryLayer() {
        const TPrint empty = Read().Layers.at(1);
        for (int32_t i = 0; i < Lm().Count(); ++i) {
            Lm().SetActiveLayerIndex(i);
            const float k = static_cast<float>(i);
            Fill(glm::vec4(0.1f + 0.2f * k, 0.6f, 0.9f - 0.2f * k, 0.6f),
                 glm::vec4(0.8f - 0.2f * k, 0.2f + 0.1f * k, 0.4f, 0.7f));
        }
        Lm().SetActiveLayerIndex(0);
        UndoManager->Clear();
        palette = Read().Layers;
        palette.push_back(empty);
    }
    bool Undo() {
        clock.Advance(1000);
        return win->UserUndo();
    }
    bool Redo() {
        clock.Advance(1000);
        return win->UserRedo();
    }

    bool strictUniforms = false;
    TManualClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
    std::unique_ptr<TLayerOps> layers;
    std::vector<TPrint> palette;
};

enum TOp { opAdd, opDelete, opDuplicate, opMerge, opSwap, opMove, opSelect, opUndo, opRedo, opCount };
const char* const kOpNames[] = {"add", "delete", "duplicate", "merge", "swap", "move", "select", "undo", "redo"};

struct TSequenceCase {
    uint32_t Seed;
    bool SelectActiveLayerMode;
    int32_t LevelOfUndo;
};

class LayerUndoSequenceTest : public LayerUndoTest, public ::testing::WithParamInterface<TSequenceCase> {};

TEST_P(LayerUndoSequenceTest, EveryStepMatchesTheModel) {
    const TSequenceCase c = GetParam();
    Lm().SetSelectActiveLayerMode(c.SelectActiveLayerMode);
    UndoManager->SetLevelOfUndo(c.LevelOfUndo);
    PaintEveryLayer();
    const TPrint empty = palette.back();

    // The model's history: whole stacks, bounded like the undo manager's.
    TStack model = Read();
    model.Properties.clear(); // the model follows the paint and the active layer only
    std::deque<TStack> undo, redo;
    auto push = [&](std::deque<TStack>& d, const TStack& s) {
        d.push_back(s);
        while (static_cast<int32_t>(d.size()) > c.LevelOfUndo)
            d.pop_front();
    };
    auto newStep = [&] {
        push(undo, model);
        redo.clear();
    };

    std::mt19937 rng(c.Seed);
    auto pick = [&](int n) { return static_cast<int32_t>(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    std::string trail;
    for (int step = 0; step < 12; ++step) {
        const int32_t n = static_cast<int32_t>(model.Layers.size());
        // Undo and redo come as often as the other operations together.
        const TOp op = pick(2) == 0 ? static_cast<TOp>(opUndo + pick(2)) : static_cast<TOp>(pick(opUndo));
        const int32_t chosen = c.SelectActiveLayerMode ? model.Active : n - 1;
        trail += std::string(kOpNames[op]);
        switch (op) {
        case opAdd:
            if (n >= 6) break; // keeps the stacks small
            newStep();
            layers->ActionLayerAdd();
            model.Layers.insert(model.Layers.begin() + chosen, empty);
            model.Active = chosen;
            break;
        case opDelete:
            if (n <= 1) {
                layers->ActionLayerDelete(); // the last layer stays, nothing saved
                break;
            }
            newStep();
            layers->ActionLayerDelete();
            model.Layers.erase(model.Layers.begin() + chosen);
            model.Active = std::max(0, chosen - 1);
            break;
        case opDuplicate: {
            if (n >= 6) break;
            newStep();
            layers->ActionLayerDuplicate();
            const TPrint copy = model.Layers[static_cast<size_t>(chosen)];
            model.Layers.insert(model.Layers.begin() + chosen, copy);
            model.Active = chosen;
            break;
        }
        case opMerge: {
            const int32_t a = model.Active;
            layers->ActionLayerMerge();
            if (a >= n - 1) break; // the bottom layer has none below: nothing happens
            newStep();
            // What the merge makes of the two is its own business (a test below checks it); the
            // model takes it once, and the undo history must bring both states back exactly.
            model.Layers[static_cast<size_t>(a + 1)] = Read().Layers.at(static_cast<size_t>(a + 1));
            model.Layers[static_cast<size_t>(a)] = empty;
            break;
        }
        case opSwap: {
            if (n < 2) break;
            const int32_t i = pick(n);
            const int32_t j = (i + 1 + pick(n - 1)) % n;
            trail += "(" + std::to_string(i) + "," + std::to_string(j) + ")";
            newStep();
            layers->UserLayerSwap(i, j);
            std::swap(model.Layers[static_cast<size_t>(i)], model.Layers[static_cast<size_t>(j)]);
            // With layers cycling the contents trade places under a fixed active layer; in
            // select-active-layer mode the active layer goes with its content.
            if (c.SelectActiveLayerMode) {
                if (model.Active == i)
                    model.Active = j;
                else if (model.Active == j)
                    model.Active = i;
            }
            break;
        }
        case opMove: {
            if (n < 2) break;
            const int32_t src = pick(n);
            const int32_t dst = (src + 1 + pick(n - 1)) % n;
            trail += "(" + std::to_string(src) + "," + std::to_string(dst) + ")";
            newStep();
            layers->UserLayerMove(src, dst);
            const TPrint moved = model.Layers[static_cast<size_t>(src)];
            model.Layers.erase(model.Layers.begin() + src);
            model.Layers.insert(model.Layers.begin() + dst, moved);
            if (c.SelectActiveLayerMode) model.Active = dst;
            break;
        }
        case opSelect: {
            if (n < 2) break;
            const int32_t to = (model.Active + 1 + pick(n - 1)) % n;
            trail += "(" + std::to_string(to) + ")";
            newStep();
            layers->UserSetActiveLayer(true, model.Active, to);
            model.Active = to;
            break;
        }
        case opUndo:
            EXPECT_EQ(Undo(), !undo.empty()) << trail;
            if (!undo.empty()) {
                push(redo, model);
                model = undo.back();
                undo.pop_back();
            }
            break;
        case opRedo:
            EXPECT_EQ(Redo(), !redo.empty()) << trail;
            if (!redo.empty()) {
                push(undo, model);
                model = redo.back();
                redo.pop_back();
            }
            break;
        case opCount:
            break;
        }
        clock.Advance(1000);
        ExpectSame(model, "seed " + std::to_string(c.Seed) + " after " + trail);
        if (HasFatalFailure() || HasFailure()) return;
        trail += " ";
    }
}

std::vector<TSequenceCase> SequenceCases() {
    std::vector<TSequenceCase> v;
    for (uint32_t seed = 1; seed <= 12; ++seed)
        v.push_back({seed, false, seed % 3 == 0 ? 3 : 12});
    for (uint32_t seed = 101; seed <= 106; ++seed)
        v.push_back({seed, true, 12});
    return v;
}

INSTANTIATE_TEST_SUITE_P(RandomSequences, LayerUndoSequenceTest, ::testing::ValuesIn(SequenceCases()),
                         [](const ::testing::TestParamInfo<TSequenceCase>& i) {
                             return std::string(i.param.SelectActiveLayerMode ? "Select" : "Cycle") + "Seed" +
                                    std::to_string(i.param.Seed);
                         });

// Paint, add a layer, paint it, merge, delete, then undo three times: each undo brings back the
// stack before its operation, with each layer's name and alpha.
TEST_F(LayerUndoTest, UndoingADeleteAfterAMergeBringsBackEachStateInTurn) {
    PaintEveryLayer();
    // Each layer with its own name and alpha, which the undo steps bring back with the paint.
    for (int32_t i = 0; i < Lm().Count(); ++i) {
        Lm().Layer(i).PaintLayerInfo.LayerName = "Wash " + std::to_string(i + 1);
        Lm().Layer(i).PaintLayerInfo.LayerAlpha = 0.5f + 0.1f * static_cast<float>(i);
    }
    const TStack start = Read();
    layers->ActionLayerAdd();
    Fill(glm::vec4(0.9f, 0.1f, 0.1f, 0.8f), glm::vec4(0.1f, 0.9f, 0.1f, 0.5f));
    const TStack added = Read();
    layers->ActionLayerMerge();
    const TStack merged = Read();
    ASSERT_EQ(merged.Layers.size(), start.Layers.size() + 1);
    layers->ActionLayerDelete();
    ASSERT_EQ(Lm().Count(), static_cast<int32_t>(start.Layers.size()));

    ASSERT_TRUE(Undo());
    ExpectSame(merged, "undo of the delete");
    ASSERT_TRUE(Undo());
    // The painted layer comes back as it was painted (the paint filled after the add is no step of
    // its own here, so the merge's undo returns to it).
    ExpectSame(added, "undo of the merge");
    ASSERT_TRUE(Undo());
    ExpectSame(start, "undo of the add");
    ASSERT_TRUE(Redo());
    ASSERT_TRUE(Redo());
    ExpectSame(merged, "redo of the add and the merge");
}

// The merged layer shows what the two layers showed: the upper layer's paint over the lower one's,
// not the lower one alone.
TEST_F(LayerUndoTest, AMergeKeepsTheUpperLayersPaint) {
    struct TCase {
        bool SelectActiveLayerMode;
        glm::vec4 Upper, Lower; // wet paint; the settled paint is empty
    } cases[] = {
        {false, glm::vec4(0.9f, 0.1f, 0.1f, 0.8f), glm::vec4(0.0f)},
        {false, glm::vec4(0.9f, 0.1f, 0.1f, 0.8f), glm::vec4(0.1f, 0.1f, 0.9f, 0.5f)},
        {true, glm::vec4(0.1f, 0.8f, 0.2f, 0.6f), glm::vec4(0.0f)},
    };
    for (const TCase& c : cases) {
        Lm().SetSelectActiveLayerMode(c.SelectActiveLayerMode);
        layers->ActionLayerAdd(); // active: the new layer, above the bottom one
        const int32_t a = Lm().ActiveLayerIndex();
        ASSERT_LT(a, Lm().Count() - 1);
        Lm().SetActiveLayerIndex(a + 1);
        Fill(c.Lower, glm::vec4(0.0f));
        Lm().SetActiveLayerIndex(a);
        Fill(c.Upper, glm::vec4(0.0f));
        const glm::vec4 upper = Read().Layers.at(static_cast<size_t>(a)).Wet;
        layers->ActionLayerMerge();
        // The merge may settle both layers first (the layers panel's default): the paint is then in
        // the settled part of the merged layer.
        const TPrint merged = Read().Layers.at(static_cast<size_t>(a + 1));
        const glm::vec4 m = merged.Settled.a > merged.Wet.a ? merged.Settled : merged.Wet;
        if (c.Lower.a == 0.0f) {
            // Over nothing the merged layer is the upper layer.
            EXPECT_TRUE(Near({m, glm::vec4(0.0f)}, {upper, glm::vec4(0.0f)}))
                << "merged " << m.r << " " << m.g << " " << m.b << " " << m.a;
        } else {
            // Red over blue stays mostly red and at least as opaque as the red.
            EXPECT_GT(m.a, upper.a - 0.02f);
            EXPECT_GT(m.r, m.b) << "the upper layer's paint is gone from the merge";
        }
        while (Lm().Count() > 3)
            layers->UserDeleteLayer(false, Lm().Count() - 1, false);
        UndoManager->Clear();
    }
}

// The view caches hold a buffer for every layer: a layer they do not hold is never shown (a merge
// into a fourth layer made the upper layer's paint vanish from the screen).
TEST_F(LayerUndoTest, TheViewCachesFollowTheLayerCountThroughAddMergeDeleteAndUndo) {
    ASSERT_NE(CacheManager, nullptr);
    auto expectCaches = [&](const char* step) {
        for (TViewCache* c : {static_cast<TViewCache*>(ScreenCaching), static_cast<TViewCache*>(Thumbnailing),
                              static_cast<TViewCache*>(Thumbnailing2)}) {
            if (!c || !c->Initialized()) continue;
            EXPECT_EQ(c->KnownLayerCount(), Lm().Count()) << c->Name << " after " << step;
            if (!c->ThreeStackMode()) {
                EXPECT_EQ(c->LayerCount(), Lm().Count()) << c->Name << " after " << step;
            }
        }
    };
    ASSERT_TRUE(ScreenCaching && ScreenCaching->Initialized());
    expectCaches("start");
    layers->ActionLayerAdd();
    expectCaches("add");
    layers->ActionLayerMerge();
    layers->ActionLayerDuplicate();
    expectCaches("duplicate");
    layers->ActionLayerDelete();
    layers->ActionLayerDelete();
    expectCaches("two deletes");
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Undo());
        expectCaches("undo");
    }
    ASSERT_TRUE(Redo());
    expectCaches("redo");
}

} // namespace
} // namespace lw
