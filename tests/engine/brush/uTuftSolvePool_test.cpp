// The tufts solved side by side: the pool runs every job once, whatever the number of helpers, and
// hands a job's exception back; a brush head gives the same bits with helpers as without, frame by
// frame over strokes that press, drag, twist and lift. The work after each job follows on the caller
// in index order, never before its job and those before it have ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "BrushTestHead.h"
#include "uConsole.h"
#include "uTuftSolvePool.h"

namespace lw {
namespace {

TEST(TuftSolvePool, RunsEveryJobOnceAndRethrowsTheLowestFailure) {
    struct TCounts {
        std::atomic<int> Ran[40];
        int Throw1 = -1, Throw2 = -1;
    };
    auto job = [](void* c, int k) {
        auto& s = *static_cast<TCounts*>(c);
        s.Ran[k].fetch_add(1);
        if (k == s.Throw1 || k == s.Throw2) throw std::runtime_error(std::to_string(k));
    };
    for (int helpers : {0, 1, 4}) {
        TTuftSolvePool pool(helpers);
        for (int count : {0, 1, 2, 5, 40}) {
            for (int round = 0; round < 3; ++round) { // runs follow each other on the same threads
                TCounts c;
                for (auto& r : c.Ran)
                    r = 0;
                pool.Run(count, job, &c);
                for (int k = 0; k < 40; ++k)
                    ASSERT_EQ(c.Ran[k].load(), k < count ? 1 : 0) << helpers << " helpers, job " << k;
            }
        }
        TCounts c;
        for (auto& r : c.Ran)
            r = 0;
        c.Throw1 = 7;
        c.Throw2 = 3;
        try {
            pool.Run(10, job, &c);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "3");
        }
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(c.Ran[k].load(), 1) << "every job still ran";
        // And the pool carries on.
        for (auto& r : c.Ran)
            r = 0;
        c.Throw1 = c.Throw2 = -1;
        pool.Run(5, job, &c);
        EXPECT_EQ(c.Ran[4].load(), 1);
    }
}

TEST(TuftSolvePool, AfterCallsFollowInIndexOrderOnceTheirJobsEnded) {
    struct TRun {
        std::atomic<int> Ended[12];
        int Count = 12;
        int Afters[12];
        int AfterCount = 0;
        bool EarlyAfter = false;
        int JobThrows = -1, AfterThrows = -1;
    };
    auto job = [](void* c, int k) {
        auto& r = *static_cast<TRun*>(c);
        // The first jobs take longest, so later ones end before them on the helpers.
        std::this_thread::sleep_for(std::chrono::microseconds(40 * (r.Count - k)));
        r.Ended[k].store(1);
        if (k == r.JobThrows) throw std::runtime_error("job " + std::to_string(k));
    };
    auto after = [](void* c, int k) {
        auto& r = *static_cast<TRun*>(c);
        for (int j = 0; j <= k; ++j)
            if (!r.Ended[j].load()) r.EarlyAfter = true;
        r.Afters[r.AfterCount++] = k;
        if (k == r.AfterThrows) throw std::runtime_error("after " + std::to_string(k));
    };
    struct TCase {
        int JobThrows, AfterThrows;
        int Afters;             // after calls made: indices 0 .. Afters - 1
        const char* Exception; // nullptr: none
    };
    const TCase cases[] = {
        {-1, -1, 12, nullptr},
        {5, -1, 5, "job 5"},      // the job's own after and later ones are left out
        {7, 2, 3, "after 2"},     // an after that throws came first in index order
        {0, -1, 0, "job 0"},
        {-1, 11, 12, "after 11"},
    };
    for (int helpers : {0, 1, 4}) {
        TTuftSolvePool pool(helpers);
        for (const TCase& tc : cases) {
            TRun r;
            for (auto& e : r.Ended)
                e = 0;
            r.JobThrows = tc.JobThrows;
            r.AfterThrows = tc.AfterThrows;
            std::string thrown;
            try {
                pool.Run(r.Count, job, &r, after);
            } catch (const std::runtime_error& e) {
                thrown = e.what();
            }
            const std::string what = std::to_string(helpers) + " helpers, job " +
                                     std::to_string(tc.JobThrows) + " after " + std::to_string(tc.AfterThrows);
            EXPECT_EQ(thrown, tc.Exception ? tc.Exception : "") << what;
            EXPECT_FALSE(r.EarlyAfter) << what;
            ASSERT_EQ(r.AfterCount, tc.Afters) << what;
            for (int k = 0; k < r.AfterCount; ++k)
                EXPECT_EQ(r.Afters[k], k) << what;
            for (int k = 0; k < r.Count; ++k)
                EXPECT_EQ(r.Ended[k].load(), 1) << what << ": every job still ran, job " << k;
        }
    }
}

uint64_t Mix(uint64_t h, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 0x100000001b3ull;
    return h;
}

// Everything a frame leaves: every tuft's spine (variables, positions) and every object of the two
// meshes, with its visibility.
uint64_t FrameHash(const test::HeadFixture& f, uint64_t h) {
    for (int t = 0; t < f.Head->Tufts->Count(); ++t)
        for (const TSpineNode& n : (*f.Head->Tufts)[t].Skeleton->Spine->Nodes) {
            h = Mix(h, &n.OptData.Current, sizeof n.OptData.Current);
            h = Mix(h, &n.Pos, sizeof n.Pos);
        }
    for (const TTuftMesh* m : {&f.MainMesh, &f.LinkMesh})
        for (int o = 0; o < m->ObjectCount(); ++o) {
            const auto& obj = m->Object(o);
            h = Mix(h, &obj.Visible, 1);
            if (!obj.Data.empty()) h = Mix(h, obj.Data.data(), obj.Data.size() * sizeof obj.Data[0]);
        }
    return h;
}

// Every frame on the main thread's console and in tuft order, whichever thread built the tufts'
// skins: a jump threshold of 0 makes the skeletons report (and undo) a jump in every touching frame.
std::vector<std::string> StrokeConsoleLines(int helpers, uint64_t* hash, bool* offThread) {
    TConsole console;
    console.SetTimeStamped(false);
    const std::thread::id main = std::this_thread::get_id();
    console.SetOnChange([&](TConsoleChange) {
        if (std::this_thread::get_id() != main) *offThread = true;
    });
    TConsole* const saved = Console;
    Console = &console;
    {
        test::HeadFixture f(5);
        f.Head->SetSolveHelpers(helpers);
        f.Head->BrushSkeletonOptions.DetectJumps = true;
        f.Head->BrushSkeletonOptions.JumpThreshold = 0;
        f.Head->OnStrokeDown(0.6f, true, 10, 10);
        uint64_t h = 0xcbf29ce484222325ull;
        for (int k = 0; k < 30; ++k) {
            f.Pose(0.03f * float(k), 0.02f * std::sin(float(k)), std::min(0.02f * float(k + 1), 0.2f), 25, 5);
            h = FrameHash(f, h);
        }
        *hash = h;
    }
    Console = saved;
    std::vector<std::string> lines = console.LineTexts();
    const std::vector<std::string>& tables = console.OptDataLines();
    lines.insert(lines.end(), tables.begin(), tables.end());
    return lines;
}

TEST(TuftSolvePool, ConsoleLinesOfTheWorkAfterASolveKeepTheTuftOrder) {
    uint64_t serialHash = 0, sideHash = 0;
    bool offThread = false;
    const std::vector<std::string> serial = StrokeConsoleLines(0, &serialHash, &offThread);
    const std::vector<std::string> side = StrokeConsoleLines(4, &sideHash, &offThread);
    EXPECT_FALSE(offThread) << "the console was written from a helper";
    EXPECT_EQ(serialHash, sideHash);
    size_t jumps = 0;
    for (const std::string& l : serial)
        if (l.find("Detected Jump") != std::string::npos) ++jumps;
    EXPECT_GT(jumps, 20u); // the strokes do reach the work after the solves that talks
    EXPECT_EQ(serial, side);
}

// 600 frames: three strokes (press, a drag in a wave with the tilt and roll changing, a quick turn
// back, lift) between hovers; one hash per frame.
std::vector<uint64_t> PlayStrokes(int helpers, int* retried, int* touching) {
    test::HeadFixture f(5);
    f.Head->SetSolveHelpers(helpers);
    std::vector<uint64_t> hashes;
    uint64_t h = 0xcbf29ce484222325ull;
    for (int frame = 0; frame < 600; ++frame) {
        const int k = frame % 200;
        const float t = float(k) / 200.0f;
        float depth = -0.05f;
        if (k >= 10 && k < 180) depth = std::min(0.012f * float(k - 9), 0.18f + 0.05f * std::sin(t * 9.0f));
        if (k == 10) f.Head->OnStrokeDown(0.6f, true, 10, 10);
        const float x = k < 120 ? 0.8f * t : 0.8f * (0.6f - (t - 0.6f) * 2.0f);
        const float z = 0.1f * std::sin(t * 12.0f + float(frame / 200));
        f.Pose(x, z, depth, 15.0f + 20.0f * std::sin(t * 5.0f), 10.0f * std::cos(t * 7.0f));
        if (k == 185) f.Head->OnStrokeUp(false, 10, 10, 0.5f);
        for (int i = 0; i < 5; ++i)
            if (f.Head->LastAttempts(i) > 1) ++*retried;
        if (f.Head->IsTouching()) ++*touching;
        h = FrameHash(f, h);
        hashes.push_back(h);
    }
    return hashes;
}

TEST(TuftSolvePool, AHeadSolvedSideBySideGivesTheSameBits) {
    int retriedSerial = 0, retriedSide = 0, touching = 0, touchingSide = 0;
    const std::vector<uint64_t> serial = PlayStrokes(0, &retriedSerial, &touching);
    const std::vector<uint64_t> side = PlayStrokes(4, &retriedSide, &touchingSide);
    EXPECT_GT(touching, 400); // the strokes do press the tufts into the paper
    ASSERT_EQ(serial.size(), side.size());
    for (size_t i = 0; i < serial.size(); ++i)
        ASSERT_EQ(serial[i], side[i]) << "frame " << i;
    EXPECT_EQ(retriedSerial, retriedSide);
    // For comparing two builds of the brush: the same strokes must leave the same hash.
    std::printf("tuft hash over 600 frames %016llx (%d retried solves)\n",
                static_cast<unsigned long long>(serial.back()), retriedSerial);
}

} // namespace
} // namespace lw
