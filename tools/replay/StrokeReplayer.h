#pragma once
// Plays a stroke recording through the real engine on a headless GL context: the simulation started
// as the program starts it (TSimStartup), a stroke recorder bound to it, and the main window's
// playback handlers (TRecorderPlayback) for what the engine can do: poses move the brush head, stroke edges
// open and close strokes, spine frames reshape the first tuft, the letters B, e, w, l, a, k, S, u, r, c,
// P, p and L act on the engine, and T and C choose the brush and colour-loading presets of those numbers
// from the preset files, applied as the program's panels apply them (read only: a replay never writes
// them). Letters whose panels do not exist yet are logged as not performed.
// A frame runs as the main window's frame loop runs it while a recording plays: the recorder's frame
// (a pose only places the brush; stroke edges act at once; after the frame read, the first layer's
// distance map is made anew and the screen cache drawn, as the recorder window does), the brush head
// follows its place when that moved, one simulation step of a fixed time step, the softening owed
// after a stroke's end and the last dab's repair. So the program's recorder window and this player
// paint the same layer, and a replay is repeatable.
// Shared by lw_replay, the tests and the benchmark.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uPaintSim.h"
#include "uPresetStorages.h"
#include "uRecorderPlayback.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"
#include "uStrokeRecorder.h"
#include "uStrokeRecorderBinding.h"

namespace lw {

struct TStrokeReplayerOptions {
    TDim2D ViewerSize{1024, 768};
    TDim2D PaperSize{1024, 768}; // a stroke file does not hold it; 0 x 0: the default paper
    double FixedTimeStep = 1.0 / 60.0;
    // Where the brush ("Brush.cfg") and colour-loading ("Colors.cfg") presets are read, the first
    // folder holding the file. Empty: the user's configuration folder, then the program's defaults.
    std::vector<std::filesystem::path> PresetFolders;
    // The folder of the paper's pictures (its height field and disorder map, as a paper preset's
    // folder holds them). Empty, or a picture missing there: the program's built-in pictures.
    std::filesystem::path PaperFolder;
    // The scene scale of the view the paper is prepared for: the fibre mask's edge softness follows
    // it, as the program's does its main view's zoom when it prepares the paper.
    float ViewScale = 1.0f;
};

class TStrokeReplayer {
public:
    explicit TStrokeReplayer(TStrokeReplayerOptions options = {});
    ~TStrokeReplayer();

    TStrokeRecorder& Recorder() { return FRecorder; }
    TModPaintSim& Sim() { return *FSim; }

    // Moves the brush head to a pose at once (with or without the brush physics), as a live stroke's
    // frame does after the pointer placed the brush.
    void ApplyBrushPost(const TBrushPost& p, bool UpdatePhysics);
    // Performs one command letter as the main window does on playback.
    void PerformCommand(char Command, const std::vector<float>& Params);

    // One main-loop frame: the recorder's frame while it plays, the brush's posture, a simulation step.
    void Frame();
    // Plays the loaded frames (the whole range) to their end (where a stroke still open ends, as in the
    // recorder window), then runs `settle` more main-loop frames. Returns the number of frames played.
    // afterFrame, when given, runs after every frame.
    int PlayAll(int settle = 0, const std::function<void()>& afterFrame = {});

    // The screen cache's export render at the viewer size, and as a PNG file.
    TPixels32 RenderScreen();
    bool WriteScreenPNG(const std::filesystem::path& file);

    // The presets 'T' and 'C' choose from.
    TPlaybackPresets& Presets() { return *FPresets; }
    // The letters met on playback that nothing performs yet, in order of first meeting.
    const std::vector<char>& NotPerformed() const { return FNotPerformed; }

private:
    TStrokeReplayerOptions FOptions;
    TSettingsModel FSettings;
    std::unique_ptr<TModPaintSim> FSim;
    std::unique_ptr<TSimStartup> FStartup;
    TStrokeRecorder FRecorder;
    std::unique_ptr<TStrokeRecorderBinding> FBinding;
    // The main window's playback handlers, bound to this player's pose.
    std::unique_ptr<TRecorderPlayback> FPlayback;
    // The presets 'T' and 'C' name.
    std::unique_ptr<TPlaybackPresets> FPresets;
    std::vector<char> FNotPerformed;
    // Softening passes of the aggregate map owed after a stroke's end, one every fifth frame counted
    // from that end.
    int FSoftenPassesOwed = 0, FFramesSinceStrokeEnd = 0;

    void UpdateBrushPosture();
    void EndStroke();
};

// The pose a recording stores for the brush at tip (x, z) with a pressure: the height follows the
// pressure (hovering: a little above the lifted height), as a pointer drives it.
TBrushPost PoseForPressure(float x, float z, float pitch, float roll, float turn, float pressure);

} // namespace lw
