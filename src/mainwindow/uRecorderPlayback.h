#pragma once
// The stroke recorder's playback handlers: each replayed frame becomes the change the user once made
// (a brush pose, a spine shape, a stroke edge or a command letter). The handlers are the recorder's
// events; the main window binds them to its brush pose and stroke end, a headless player binds its
// own. Letters whose panels do not exist yet go to their host entries (an empty entry: nothing).
// Main thread only, inside the frame loop's recorder step.
#include <functional>
#include <vector>

#include "uBrushPost.h"

namespace lw {

class TStrokeRecorder;
class TModPaintSim;
struct TSpineConfig;

struct TRecorderPlaybackHost {
    // The main window's side.
    std::function<void(const TBrushPost&, bool UpdatePhysics)> SetBrush6DOF;
    std::function<void()> EndStroke;      // the simulation's stroke-up when empty
    std::function<void()> BrushShown;     // the brush fader's objects stop being idle
    std::function<void()> OnRecorderStop; // the moment after a stroke begins now
    std::function<bool()> UserUndo;       // the undo manager's when empty
    std::function<bool()> UserRedo;
    std::function<void(int size)> UserSetBrushSize; // the size row when empty
    std::function<bool()> ClearDoublePressed;       // false
    // The main window's clear (all layers, the underlay on a double press); the paper's when empty.
    std::function<void()> ClearPaper;
    std::function<bool()> ReadyForUserOperation;    // no stroke, undo or paper busy
    // Panels (the colour, brush, paper-operation and paper-material panels).
    std::function<void(int)> SetColorProfile;                          // C
    std::function<void(int)> SetBrushProfile;                          // T
    std::function<void(int, float)> ColorAdjust;                       // a
    std::function<void(int, float)> SetDepositionParam;                // d
    std::function<void(float)> SetBrushStiffness;                      // f
    std::function<void(int, float)> CommandBrushMode;                  // h
    std::function<void(float)> SetBrushScratchiness;                   // i
    std::function<void(int)> SetLockAreaMode;                          // k
    std::function<void(int, int, int, int, int)> LoadColorLoadingNode; // l (the base gradient when empty)
    std::function<void(int)> CommandMoist;                             // m
    std::function<void(float, float)> CommandTilt;                     // t
    std::function<void(float, float)> SetPaperTextureShift;            // x
};

class TRecorderPlayback {
public:
    explicit TRecorderPlayback(TModPaintSim& sim);
    ~TRecorderPlayback();
    TRecorderPlayback(const TRecorderPlayback&) = delete;
    TRecorderPlayback& operator=(const TRecorderPlayback&) = delete;

    TRecorderPlaybackHost Host;

    // Assigns the five handlers to the recorder's events (cleared again by the destructor).
    void Bind(TStrokeRecorder& recorder);
    void Unbind();
    // The bound recorder is playing: the frame loop must keep running for it.
    bool Playing() const;

    void OnRecorderApplyBrushPost(const TBrushPost& aBrushPost, bool UpdatePhysics);
    // Raises std::out_of_range on a brush without tufts.
    void OnRecorderApplyBrushConfig(const TSpineConfig& aBrushConfig);
    void OnRecorderBrushDown();
    void OnRecorderBrushUp();
    void OnRecorderStop();
    void OnRecorderPlaybackStart();
    // The simulation's step while frames are played: fixed at kPlaybackTimeStep unless it was fixed
    // already, and back to what it was at a stop, a pause or the end.
    static constexpr double kPlaybackTimeStep = 1.0 / 60.0;
    void HoldTimeStep();
    void ReleaseTimeStep();
    void OnRecorderCommand(char Command, const std::vector<float>& Params);
    // The frame's posture step while a recording plays: the head moves to the last pose played, the
    // base lifted so that the head clears the paper by its radius, its frame made from the pose's
    // angles as the first pose's rest makes it (so the window and the replay tool bend the tufts from
    // the same numbers). Nothing before the first pose of a playback, nor when the base moved less
    // than OnlyIfPosDeltaBigEnough asks. Returns whether the head was moved.
    bool UpdatePlayedPosture(bool OnlyIfPosDeltaBigEnough, bool SkipDeform);
    // The last pose played since the playback began (its tip lifted by the posture step), or null.
    const TBrushPost* PlayedPose() const { return FHasPlace ? &FPlace : nullptr; }
    // Brings the head to rest at a pose, placed as the posture step places it: a playback's first
    // pose, and a recording's first, so that both start from the same brush whatever it did before.
    void RestAt(const TBrushPost& Pose);
    // The step after each frame the recorder reads, in a window or a headless player alike: the
    // first layer's distance map made anew (the colour transport reads it) and the screen cache
    // drawn.
    static void AfterFrameRead();

private:
    TModPaintSim& FSim;
    TStrokeRecorder* FRecorder = nullptr;
    TBrushPost FPlace{};
    bool FHasPlace = false;
    // Set when a playback begins: its first pose brings the brush to rest.
    bool FRestAtNextPose = false;
    bool FHoldsTimeStep = false;
    double FTimeStepBefore = 0.0;
};

} // namespace lw
