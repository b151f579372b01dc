#pragma once
// The stroke recorder: records what the user does while painting (a pose frame per main-loop
// frame, a spine frame at each stroke start, a command frame per recorded operation) and plays it
// back one frame per main-loop frame through events the main window handles. It also loads and
// saves stroke files, and painting-record files through the seam that module sets.
//
// One recorder for the program's lifetime (StrokeRecorder), made before any window. Main thread
// only. The frame loop calls RecordPost while recording and ProgressPlaying while playing.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "uStrokeFrame.h"

namespace lw {

// A spine frame playback applies: every angle and stretch a number of sane size.
bool IsPlayableSpine(const TSpineConfig& c);

enum TStrokeRecorderState { srNotLoaded, srRecording, srPlaying, srPaused, srLoadedIdle };
enum TOutputTarget { otNone, otAVIFile, otBMPFile };

class TStrokeRecorder;
class TGLAVIRecorder;

using TOnApplyBrushPostEvent = std::function<void(const TBrushPost& aBrushPost, bool UpdatePhysics)>;
using TOnApplyBrushConfigEvent = std::function<void(const TSpineConfig& aBrushConfig)>;
using TOnPerformCommandEvent = std::function<void(char Command, const std::vector<float>& Params)>;
using TRecorderNotifyEvent = std::function<void(TStrokeRecorder& Sender)>;
using TOnAfterReadStrokeFrameEvent = std::function<void(int StrokeFrameIndex)>;

// The values a recording starts with, from the panels and the brush (an empty getter: that frame is
// not written, its owner is not there yet).
struct TRecordingStartHost {
    std::function<int()> BrushProfileIndex; // T
    std::function<float()> MasterWetness;   // w
    std::function<int()> ColorProfileIndex; // C
    std::function<int()> BrushSize;         // B
    std::function<int()> EraserControl;     // e
    std::function<int()> WetAreaLock;       // k
    // One (red, green, blue) in 0..255 per stop of the colour panel's base gradient: l frames.
    std::function<std::vector<std::array<float, 3>>()> ColorLoadingNodes;
    // Lightness, saturation, hue and shift: a frames of kinds 0..3.
    std::function<std::array<float, 4>()> ColorAdjustments;
};

// What the recorder asks of the rest of the program besides its events.
struct TStrokeRecorderHost {
    // The current brush profile's name, for the automatic save name (empty: "Rec" and the time only).
    std::function<std::string()> BrushProfileName;
    // The last-used stroke file (an empty name clears it).
    std::function<void(const std::filesystem::path&)> SetLastUsedStrokeFile;
    // Puts text on the clipboard.
    std::function<void(const std::string&)> CopyTextToClipboard;
    // Painting-record files (QPT), set by that module; empty: loading or saving one fails.
    // Loads the archive's stroke file into the recorder's frame list and applies its settings.
    std::function<bool(TStrokeRecorder& recorder, const std::filesystem::path& qpt)> LoadQPT;
    // Packs the stroke file `qst` (named like the archive) and the settings into `qpt`.
    std::function<bool(const std::filesystem::path& qst, const std::filesystem::path& qpt)> SaveQPT;
};

class TStrokeRecorder {
public:
    TStrokeRecorder();

    TStrokeRecorderState State = srNotLoaded;
    TStrokeFrameList StrokeFrameList;
    std::vector<std::string> StrokeFrameStringList; // the lines of the last write
    int32_t StrokeFrameIndex = 0;
    std::string StrokeFileName;
    TOutputTarget OutputTarget = otNone;
    bool NeedPromptSave = false;
    bool Stepping = false;
    bool SkipHoverFrames = true;
    std::string StillFilename, StillFolder;
    // The movie writer (not owned; the recorder window sets its own).
    TGLAVIRecorder* AVIRecorder = nullptr;

    TRecordingStartHost StartHost;
    TStrokeRecorderHost Host;

    TOnApplyBrushPostEvent OnApplyBrushPost;
    TOnApplyBrushConfigEvent OnApplyBrushConfig;
    TOnPerformCommandEvent OnPerformCommand;
    TRecorderNotifyEvent OnBrushDown, OnBrushUp;
    TOnAfterReadStrokeFrameEvent OnAfterReadStrokeFrame;
    TRecorderNotifyEvent OnBufferChange, OnPlaybackEnd, OnRewind, OnCloseAVIFile;
    // A playback begins (not a paused one going on), before its first frame.
    TRecorderNotifyEvent OnPlaybackStart;
    // Frames are about to be played (a playback beginning or a paused one going on), and frames stop
    // being played (stop, pause, the end of the range).
    TRecorderNotifyEvent OnPlaybackRunning, OnPlaybackHalt;
    TRecorderNotifyEvent DoOnWriteException;

    // ---- state
    bool IsRecording() const { return State == srRecording; }
    bool IsPlaying() const { return State == srPlaying; }
    bool IsInControl() const { return State == srPlaying || State == srPaused; }
    bool NeedProgress() const { return State == srRecording || State == srPlaying; }
    int GetFrameCount() const { return StrokeFrameList.Count(); }
    bool GotSelection() const { return FSelectBeginIndex >= 0 && FSelectEndIndex >= 0; }
    bool IsEndOfSelection() const { return StrokeFrameIndex >= FSelectEndIndex; }
    // Days since the current movie file was created.
    double ElapsedTime() const;
    int32_t SelectBeginIndex() const { return FSelectBeginIndex; }
    int32_t SelectEndIndex() const { return FSelectEndIndex; }
    void SetSelectBeginIndex(int32_t i) { FSelectBeginIndex = i; }
    void SetSelectEndIndex(int32_t i) { FSelectEndIndex = i; }
    int32_t LastFileFormatIndex() const { return FLastFileFormatIndex; }
    void SetLastFileFormatIndex(int32_t i) { FLastFileFormatIndex = i; }

    // ---- recording
    void StartRecording();
    // The frames of the state a recording starts with: T w C B e k, the l frames, the a frames.
    void RecordStartingState();
    void StopRecording();
    void RecordPost(const TStrokeFrame& aStrokeFrame);
    // A pose frame was recorded since the recording started.
    bool PoseRecorded() const { return FPoseRecorded; }
    void RecordCommand(char Command, const float* Params, int Count);
    void RecordCommand(char Command, std::initializer_list<float> Params) {
        RecordCommand(Command, Params.begin(), static_cast<int>(Params.size()));
    }
    void RecordCommand(char Command, const std::vector<float>& Params) {
        RecordCommand(Command, Params.data(), static_cast<int>(Params.size()));
    }
    void RecordSkeleton(const TTuftSkeleton& aTuftSkeleton);

    // ---- playback
    void PlayLoadedStrokes();
    void PlayLoadedStrokes(int StartIndex, int EndIndex);
    // One main-loop frame of playback. While stepping, a frame is followed by a 750 ms wait on the
    // program's clock: the calls in between perform nothing.
    void ProgressPlaying();
    void PlayOneStep();
    void StopPlaying(bool UserPressedStop);
    // Playing waits at the current frame until PlayLoadedStrokes goes on from it.
    void PausePlaying();
    void ReWind();
    void GotoFrame(int i, bool UpdatePhysics);
    void SelectAll();

    // ---- stroke edges and editing
    bool IsStrokeStartAt(int i) const;
    bool IsStrokeEndAt(int i) const;
    bool IsLastFrameAt(int i) const { return i >= GetFrameCount() - 1; }
    int FindNextStrokeEnd(int i) const;
    int FindNextStrokeStart(int i) const;
    int FindPrevStrokeEnd(int i) const;
    int FindPrevStrokeStart(int i) const;
    void TrimFrontAt(int frameIndex);
    void TrimEndAt(int frameIndex);
    void TrimRange(int aFrontIndex, int aEndIndex);
    // The selection's lines (as a save of the selection writes them) to the clipboard.
    void CopySelectionToClipboard();

    // ---- files
    // A stroke or painting-record file. A file that is missing, cannot be read, is of another kind
    // or holds no frame (empty, only comments or header lines) is refused with a message naming it
    // (an error box, or only LastLoadError while QuietLoadErrors is set), and the recorder stays as
    // it was.
    bool LoadRecordingFromFile(const std::filesystem::path& afilename);
    // Why the last load was refused (empty after a load that succeeded).
    std::string LastLoadError;
    // Refusals are not shown in a box, only kept in LastLoadError (a batch run reports them together).
    bool QuietLoadErrors = false;
    // Tells of a refused load: LastLoadError := text; a box unless QuietLoadErrors.
    void RefuseLoad(const std::string& text);
    // Lines of a stroke file (the web command service's): false, with the recorder unchanged and the
    // reason in LastLoadError, when a line could not be read or the lines hold no frame.
    bool LoadfromStringList(const std::vector<std::string>& aStringList);
    bool UserLoadStrokeRecordFromFile(std::filesystem::path& LastStrokeFile);
    bool SaveStrokeRecordToFile(std::filesystem::path& aStrokeFilename);
    bool SaveStrokeRecordToFile(std::filesystem::path& aStrokeFilename, int StartFrame, int EndFrame,
                                bool SavingSelection);
    // The automatic save name in `folder`: "Rec" + "yyyymmdd_hhnnss" + " " + the brush profile's
    // name, with " (0)", " (1)", ... after it while that name with ".QST" exists there.
    std::string AutoSaveName(const std::filesystem::path& folder) const;
    // The still-image sequence: asks for a JPEG name; StillFilename := its base name, StillFolder :=
    // its folder (made when missing). True when accepted.
    bool UserSaveAnimationToFile();
    // The movie file of aWidth x aHeight (the writer rounds them), its save dialog starting in
    // aLastOutputPath. False when cancelled or failed (the failure shown in an error box); then
    // OutputTarget is otNone.
    bool CreateAVI(void* aParentWindowHandle, int aWidth, int aHeight, const std::filesystem::path& aLastOutputPath);

private:
    void Appended();
    void ApplyPose(int i, bool UpdatePhysics);
    void Fire(const TRecorderNotifyEvent& e) {
        if (e) e(*this);
    }

    bool FLastFrameInAir = false;
    bool FPoseRecorded = false;
    bool FStrokeEndUpFrameSaved = false;
    TStrokeFrame FSavedFrame;
    int32_t FSelectBeginIndex = 0, FSelectEndIndex = -1;
    int32_t FLastFileFormatIndex = 1;
    int64_t FStepWaitUntilMs = -1; // the stepping wait's end on the monotonic clock
    std::vector<float> FParams;    // performing a command frame reuses it
    bool FNonFinitePoseReported = false; // once a playback
    bool FPendingBrushDown = false;      // a stroke whose start frame was skipped
    std::chrono::system_clock::time_point FTimeStart{};
    bool FUserAbort = false; // a captured file stays on disk
};

// True for ".QPT" and ".QST" in any case (with or without the dot): the files the recorder opens.
bool IsStrokeFileExt(const std::string& Ext);

// The one recorder (made by the program's main before any window; nullptr in tools without one).
extern TStrokeRecorder* StrokeRecorder;

} // namespace lw
