// A replay is repeatable: two lifetimes of the module in one process, each started the same way and
// playing the same scripted stroke with a fixed time step, leave bit-identical maps behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"
#include "uSimStepper.h"

namespace lw {
namespace {

constexpr int W = 192, H = 144;

struct TMaps {
    std::vector<glm::vec4> Paint, DryMask, WetMask;
    // Every map of the active layer's sets, ping and pong, as "set/map ping|pong" and a hash of its
    // texel bits (filled when asked).
    std::vector<std::pair<std::string, uint64_t>> Hashes;
};

// FNV-1a over the texels' bits: printed so that two builds' replays can be compared.
uint64_t Fingerprint(const std::vector<glm::vec4>& t) {
    uint64_t h = 1469598103934665603ULL;
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    for (size_t i = 0; i < t.size() * sizeof(glm::vec4); ++i)
        h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}

void HashEveryMap(const TActiveLayerMLPPSet& s, TMaps& m) {
    const std::pair<const char*, TGLMatLibPingPong*> sets[] = {
        {"PaintMap", s.PaintMap}, {"LBM", s.LBM}, {"WetMask", s.WetMask}, {"DryPaint", s.DryPaint},
        {"FlowMask", s.FlowMask}};
    for (const auto& [setName, pp] : sets) {
        if (!pp) continue;
        for (int i = 0; i < pp->TextureCount(); ++i) {
            const std::string name = std::string(setName) + "/" + pp->PingMat(i)->Name();
            m.Hashes.emplace_back(name + " ping", Fingerprint(test::ReadTexels(*pp->PingTex(i))));
            m.Hashes.emplace_back(name + " pong", Fingerprint(test::ReadTexels(*pp->PongTex(i))));
        }
    }
}

// How many texels of b differ from a in their bits.
size_t BitDifferences(const std::vector<glm::vec4>& a, const std::vector<glm::vec4>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += std::memcmp(&a[i], &b[i], sizeof(glm::vec4)) != 0;
    return n;
}

double Sum(const std::vector<glm::vec4>& t, int channel) {
    double s = 0;
    for (const glm::vec4& v : t)
        s += std::fabs(v[channel]);
    return s;
}

class SimReplay : public test::GLTest {
protected:
    // One module lifetime over the settings model: start, a scripted wavy stroke with
    // swelling pressure, some frames for the paint to flow, then the maps.
    TMaps Play(double step, TSettingsModel& settings, bool hashEveryMap = false) {
        auto sim = std::make_unique<TModPaintSim>(settings);
        TSimStartupOptions o;
        o.ViewerSize = {W, H};
        o.PaperSize = {W, H};
        auto startup = std::make_unique<TSimStartup>(*sim, o);
        EXPECT_TRUE(startup->Start());
        SimStepper.FixedTimeStep = step;
        bool down = false;
        auto pose = [&](float x, float z, float pressure) {
            test::PoseBrush(*sim, down, x, z, 25, 5, pressure);
        };
        const float x0 = -2.0f, len = 3.0f;
        for (int i = 0; i < 2; ++i)
            pose(x0, 0, 0);
        for (int i = 1; i <= 4; ++i)
            pose(x0, 0, 0.65f * float(i) / 4);
        for (int i = 1; i <= 24; ++i) {
            const float t = float(i) / 24;
            pose(x0 + len * t, 0.2f * std::sin(t * 6.2831853f), 0.65f + 0.15f * std::sin(t * 3.14159265f));
        }
        for (int i = 3; i >= 0; --i)
            pose(x0 + len, 0, 0.65f * float(i) / 4);
        for (int i = 0; i < 3 && down; ++i)
            pose(x0 + len, 0, 0);
        EXPECT_FALSE(down) << "the stroke did not end";
        for (int i = 0; i < 10; ++i)
            SimStepper.Step(0.0, true);

        const TActiveLayerMLPPSet s = Paper->LayerManager->ActiveMLPPSet();
        TMaps m;
        m.Paint = test::ReadTexels(*s.PaintMap->PingTex(s.PaintMap->IndexOf("PaintMap")));
        m.DryMask = test::ReadTexels(*s.DryPaint->PingTex(s.DryPaint->IndexOf("DryMaskMap")));
        m.WetMask = test::ReadTexels(*s.WetMask->PingTex(0));
        if (hashEveryMap) HashEveryMap(s, m);
        startup.reset();
        sim.reset();
        return m;
    }

    TScriptedPrompter prompter;
    TScopedPrompter scoped{prompter};
};

TEST_F(SimReplay, TwoModuleLifetimesPaintBitForBitAlike) {
    for (const double step : {1.0 / 60.0, 1.0 / 200.0}) {
        TSettingsModel first, second;
        const TMaps a = Play(step, first);
        const TMaps b = Play(step, second);
        ASSERT_GT(Sum(a.Paint, 3), 10.0) << "the stroke left no paint";
        ASSERT_GT(Sum(a.WetMask, 0) + Sum(a.WetMask, 1) + Sum(a.WetMask, 2) + Sum(a.WetMask, 3), 1.0)
            << "no wet area";
        std::printf("replay at step %.6f: paint %016llx, dry mask %016llx, wet mask %016llx\n", step,
                    static_cast<unsigned long long>(Fingerprint(a.Paint)),
                    static_cast<unsigned long long>(Fingerprint(a.DryMask)),
                    static_cast<unsigned long long>(Fingerprint(a.WetMask)));
        const std::string at = " texels differ at a step of " + std::to_string(step);
        EXPECT_EQ(BitDifferences(a.Paint, b.Paint), 0u) << "paint map:" << at;
        EXPECT_EQ(BitDifferences(a.DryMask, b.DryMask), 0u) << "dry mask:" << at;
        EXPECT_EQ(BitDifferences(a.WetMask, b.WetMask), 0u) << "wet mask:" << at;
    }
}

TEST_F(SimReplay, ALifetimeOverTheSameSettingsModelPaintsAlike) {
    // The model outlives the module (the program keeps its settings): its bindings of the first
    // lifetime must leave nothing behind that the second one paints with.
    TSettingsModel settings;
    const TMaps a = Play(1.0 / 200.0, settings);
    const TMaps b = Play(1.0 / 200.0, settings);
    EXPECT_EQ(BitDifferences(a.Paint, b.Paint), 0u) << "paint map";
    EXPECT_EQ(BitDifferences(a.DryMask, b.DryMask), 0u) << "dry mask";
    EXPECT_EQ(BitDifferences(a.WetMask, b.WetMask), 0u) << "wet mask";
}

TEST_F(SimReplay, EveryMapHashAfterTheReplay) {
    // Prints a hash of every map the replay leaves (for comparing two builds of the engine bit for
    // bit); the maps are repeatable within a build.
    TSettingsModel first, second;
    const TMaps a = Play(1.0 / 60.0, first, true);
    const TMaps b = Play(1.0 / 60.0, second, true);
    ASSERT_FALSE(a.Hashes.empty());
    EXPECT_EQ(a.Hashes, b.Hashes);
    for (const auto& [name, hash] : a.Hashes)
        std::printf("map hash %-28s %016llx\n", name.c_str(), static_cast<unsigned long long>(hash));
}

} // namespace
} // namespace lw
