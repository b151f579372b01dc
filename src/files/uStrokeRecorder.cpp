// The stroke recorder.
#include "uStrokeRecorder.h"

#include <cmath>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "uBrushSkeleton.h"
#include "uClock.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uGLAVIRecorder.h"
#include "uTextureImages.h"
#include "uUsageLog.h"
#include "uPrompter.h"
#include "uTranslate.h"

namespace lw {

// Records painting as a list of frames, plays that list back through event handlers, and loads,
// edits and saves it as stroke files. While recording, each accepted pose, command or spine frame
// goes to the end of the list and the frame index counts along. While playing, ProgressPlaying
// hands the frame at the index to PlayOneStep and then advances it, until the inclusive end of the
// selection stops playback. State gates most entry points, so recording calls outside a recording
// do nothing. Stroke starts and ends are not stored: they are worked out from neighbouring pose
// frames, which is why the order of frames in the list matters.
TStrokeRecorder* StrokeRecorder = nullptr;

namespace {

namespace fs = std::filesystem;

constexpr int64_t kSteppingWaitMs = 750;

// The format must take exactly two ints, width first. Text beyond 127 characters is cut off, not
// overrun.
std::string SizeText(const char* fmt, int w, int h) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, w, h);
    return buf;
}

// The result keeps its dot, so callers compare with ".QST" or ".QPT"; a path without an extension
// gives an empty string. The cast to unsigned char is needed because toupper is undefined for
// negative char values, which bytes outside ASCII can be.
std::string UpperExt(const fs::path& p) {
    std::string e = p.extension().string();
    for (char& c : e)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return e;
}

std::tm LocalTime(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

// strftime returns 0 when the text does not fit the buffer, and the result is then an empty
// string; building from the returned length avoids reading an undefined buffer in that case.
std::string FormatTime(std::chrono::system_clock::time_point t, const char* format) {
    const std::tm tm = LocalTime(t);
    char buf[128];
    const size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

// A private folder for staging a file (owner-only); empty when none can be made.
fs::path MakePrivateTempFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "lumiwash-qst-XXXXXX").string();
    // mkdtemp replaces the six X characters in place and creates the folder, so the string must be
    // writable and holds the real name afterwards. Whoever called this owns the folder and has to
    // remove it.
    if (!::mkdtemp(tmpl.data())) return {};
    return tmpl;
}

} // namespace

// Takes an extension, not a file name: "qst" becomes ".QST" and matches, while "a.qst" becomes
// ".A.QST" and does not. An empty text gets no dot and gives false.
bool IsStrokeFileExt(const std::string& Ext) {
    std::string e = Ext;
    if (!e.empty() && e.front() != '.') e.insert(e.begin(), '.');
    for (char& c : e)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return e == ".QPT" || e == ".QST";
}

TStrokeRecorder::TStrokeRecorder() {
    // Nine is the most numbers a frame holds, so filling this vector for a command during playback
    // does not allocate.
    FParams.reserve(9);
    SelectAll();
}

// ---------------------------------------------------------------------------------------------------
// Recording

void TStrokeRecorder::StartRecording() {
    if (State == srRecording) return;
    State = srRecording;
    StrokeFrameIndex = 0;
    StrokeFrameList.Clear();
    // Nothing of an earlier recording's hover frames: the first pose is recorded as it comes.
    FPoseRecorded = FLastFrameInAir = FStrokeEndUpFrameSaved = false;
    // Room for a while of painting, so that recording a frame does not allocate.
    StrokeFrameList.Reserve(std::max(StrokeFrameList.Capacity(), 8192));
}

// Call this after StartRecording, since outside a recording it writes nothing. The values go in as
// ordinary command frames, so playback restores them through OnPerformCommand like any operation
// recorded later. Each gradient stop becomes an "l" frame led by its index: a second stop of pure
// red is recorded as 1, 255, 0, 0.
void TStrokeRecorder::RecordStartingState() {
    if (State != srRecording) return;
    const TRecordingStartHost& h = StartHost;
    auto one = [this](char c, float v) { RecordCommand(c, {v}); };
    if (h.BrushProfileIndex) one('T', static_cast<float>(h.BrushProfileIndex()));
    if (h.MasterWetness) one('w', h.MasterWetness());
    if (h.ColorProfileIndex) one('C', static_cast<float>(h.ColorProfileIndex()));
    if (h.BrushSize) one('B', static_cast<float>(h.BrushSize()));
    if (h.EraserControl) one('e', static_cast<float>(h.EraserControl()));
    if (h.WetAreaLock) one('k', static_cast<float>(h.WetAreaLock()));
    if (h.ColorLoadingNodes) {
        const std::vector<std::array<float, 3>> nodes = h.ColorLoadingNodes();
        for (size_t i = 0; i < nodes.size(); ++i)
            RecordCommand('l', {static_cast<float>(i), nodes[i][0], nodes[i][1], nodes[i][2]});
    }
    if (h.ColorAdjustments) {
        const std::array<float, 4> a = h.ColorAdjustments();
        for (int k = 0; k < 4; ++k)
            RecordCommand('a', {static_cast<float>(k), a[static_cast<size_t>(k)]});
    }
}

// The recorded frames stay in the list; only the state and the positions go back to their start.
void TStrokeRecorder::StopRecording() {
    if (State != srRecording) return;
    State = srNotLoaded;
    StrokeFrameIndex = 0;
    FSelectBeginIndex = 0;
}

// Runs only after a frame was really added. StartRecording sets both the list and the index to
// zero, so during a recording the index equals the frame count; when adding throws, this is not
// reached and the two still agree.
void TStrokeRecorder::Appended() {
    ++StrokeFrameIndex;
    NeedPromptSave = true;
}

// With SkipHoverFrames set, a run of zero-pressure poses is reduced to its first and its last.
// Pressures 0, 0, 0, 0.5, 0.6, 0, 0, 0.4 record the first pose, drop the second, and keep the
// rest: the third is held back and written just before the 0.5, the seventh just before the 0.4. A
// hover of a single pose is written twice. If recording stops during a hover, the pose held back
// is not written.
void TStrokeRecorder::RecordPost(const TStrokeFrame& aStrokeFrame) {
    if (State != srRecording) return;
    try {
        if (SkipHoverFrames) {
            if (aStrokeFrame.BrushPost.Pressure == 0.0f) {
                // Stored before the early return below, so the held pose is the latest one in the
                // air and not the one where the hover began.
                FSavedFrame = aStrokeFrame;
                FLastFrameInAir = true;
                if (FStrokeEndUpFrameSaved) return;
                StrokeFrameList.Add(FSavedFrame);
                Appended();
                FPoseRecorded = true;
                FStrokeEndUpFrameSaved = true;
                return;
            }
            if (FLastFrameInAir) {
                // The held pose goes in directly before the first pressed one. IsStrokeStartAt
                // looks only at the frame just before, so commands recorded during the hover would
                // otherwise stand between the two and hide the stroke's start.
                StrokeFrameList.Add(FSavedFrame);
                Appended();
                FLastFrameInAir = false;
                FStrokeEndUpFrameSaved = false;
            }
        }
        StrokeFrameList.Add(aStrokeFrame);
        Appended();
        FPoseRecorded = true;
    } catch (const std::exception&) {
        Fire(DoOnWriteException);
    }
}

void TStrokeRecorder::RecordCommand(char Command, const float* Params, int Count) {
    if (State != srRecording) return;
    try {
        StrokeFrameList.AddCommand(Command, Params, Count);
        Appended();
    } catch (const std::exception&) {
        // A failure to store a frame, such as running out of memory, is passed to the handler and
        // does not reach the painting loop; the recording state is left for the handler to decide
        // on.
        Fire(DoOnWriteException);
    }
}

void TStrokeRecorder::RecordSkeleton(const TTuftSkeleton& aTuftSkeleton) {
    if (State != srRecording) return;
    try {
        StrokeFrameList.AddBrushConfig(aTuftSkeleton);
        Appended();
    } catch (const std::exception&) {
        Fire(DoOnWriteException);
    }
}

// ---------------------------------------------------------------------------------------------------
// Stroke edges and searches

bool TStrokeRecorder::IsStrokeStartAt(int i) const {
    // An index past the end is treated as the last frame. Frame 0 is a start when it is already
    // pressed, and frame 1 when it is pressed and frame 0 is a spine frame. From frame 2 on, the
    // frame directly before must be a pose with zero pressure; a command frame there does not
    // count as one, although it carries a pose.
    const int n = GetFrameCount();
    if (n == 0) return false;
    i = std::min(i, n - 1);
    if (i < 0) return false;
    const TStrokeFrameList& l = StrokeFrameList;
    if (i == 0) return l[0].IsDown();
    if (i == 1) return l[0].Command == 'b' && l[1].IsDown();
    return l[i].IsDown() && l[i - 1].IsUp();
}

// The end is the first zero-pressure pose after a pressed one, not the last pressed one. With
// pressures 0.4, 0.2, 0 at frames 7, 8, 9 the answer is true for 9 only. Frame 0 and an empty list
// give false.
bool TStrokeRecorder::IsStrokeEndAt(int i) const {
    const int n = GetFrameCount();
    i = std::min(i, n - 1);
    if (i < 1) return false;
    return StrokeFrameList[i].IsUp() && StrokeFrameList[i - 1].IsDown();
}

// Looks strictly after i, so calling it again from a found end moves on to the next. The search
// also stops at the last frame when there is no further end, so a caller that needs a real edge
// must test the result with IsStrokeEndAt. Starting from the last frame gives the index one past
// it.
int TStrokeRecorder::FindNextStrokeEnd(int i) const {
    do
        ++i;
    while (!IsLastFrameAt(i) && !IsStrokeEndAt(i));
    return i;
}

int TStrokeRecorder::FindNextStrokeStart(int i) const {
    do
        ++i;
    while (!IsLastFrameAt(i) && !IsStrokeStartAt(i));
    return i;
}

// Looks strictly before i and settles on 0 when no end is found, which need not be an end itself.
// From i = 0 the result is -1, so the caller has to check the range before using it as an index.
int TStrokeRecorder::FindPrevStrokeEnd(int i) const {
    int j = i - 1;
    while (j > 0 && !IsStrokeEndAt(j))
        --j;
    return j;
}

int TStrokeRecorder::FindPrevStrokeStart(int i) const {
    int j = i - 1;
    while (j > 0 && !IsStrokeStartAt(j))
        --j;
    return j;
}

// ---------------------------------------------------------------------------------------------------
// Playback

bool IsPlayableSpine(const TSpineConfig& c) {
    // Angles in radians and stretches of a bristle's width: a recorded spine stays far below this.
    constexpr float kAbsurd = 1000.0f;
    // The finite test is needed besides the limit, because any comparison with a NaN is false and
    // the limit alone would let it through.
    for (const TNodeOptVariables& n : c.Data)
        for (float v : {n.BendAngle, n.TurnAngle, n.LatLineAngle, n.LtLatDelta, n.RtLatDelta})
            if (!std::isfinite(v) || std::fabs(v) > kAbsurd) return false;
    return true;
}

// With UpdatePhysics false the brush is only placed: no brush-down or brush-up event fires and the
// pending start is left alone. Example of a skipped start: frame 10 begins a stroke but has an
// infinite position, so it only sets FPendingBrushDown; frame 11 is pressed and playable, and
// OnBrushDown fires there. If frame 11 were the stroke's end instead, neither event would fire.
void TStrokeRecorder::ApplyPose(int i, bool UpdatePhysics) {
    const TBrushPost& p = StrokeFrameList[i].BrushPost;
    // A pose that is not a number, or lies absurdly far off the paper (the paper spans a few scene
    // units), would put the brush nowhere and stretch its meshes from the last pose across the
    // paper: the frame is skipped, with one console line a playback. A stroke's start waits for its
    // next played frame and its end is never skipped, so the brush is not left down.
    constexpr float kFarOff = 1000.0f;
    auto near = [](float v) { return std::isfinite(v) && std::fabs(v) <= kFarOff; };
    const bool playable = near(p.Pos.x) && near(p.Pos.y) && near(p.Pos.z) && std::isfinite(p.Pitch) &&
                          std::isfinite(p.Roll) && std::isfinite(p.Turn) && std::isfinite(p.Pressure);
    if (!playable) {
        if (!FNonFinitePoseReported && Console) {
            char buf[160];
            std::snprintf(buf, sizeof buf,
                          "Stroke frame %d: the brush pose is not a number or lies far off the paper; such frames "
                          "are skipped",
                          i);
            Console->Display(buf, 1);
        }
        // Set even when there is no console. PlayLoadedStrokes clears it, so the message can come
        // again in the next playback.
        FNonFinitePoseReported = true;
        if (!UpdatePhysics) return;
        if (IsStrokeStartAt(i)) FPendingBrushDown = true;
        if (IsStrokeEndAt(i)) {
            // The stroke had gone down on an earlier frame, so it must come up here although this
            // pose is not applied.
            if (!FPendingBrushDown) Fire(OnBrushUp);
            FPendingBrushDown = false;
        }
        return;
    }
    // The pressure a pen gives lies in 0..1; a file's may not.
    TBrushPost pose = p;
    // Clamping comes after the finite check because clamp would hand a NaN on unchanged. Only the
    // copy is limited; the edge tests below still read the recorded pressure, and since only exact
    // zero counts as up there, a negative pressure is neither up nor down.
    pose.Pressure = std::clamp(p.Pressure, 0.0f, 1.0f);
    // The pose is applied before the brush events, so the brush already stands at the stroke's
    // first point when OnBrushDown fires and at its last when OnBrushUp fires.
    if (OnApplyBrushPost) OnApplyBrushPost(pose, UpdatePhysics);
    if (!UpdatePhysics) return;
    if (IsStrokeStartAt(i) || (FPendingBrushDown && StrokeFrameList[i].IsDown())) {
        Fire(OnBrushDown);
        FPendingBrushDown = false;
    }
    if (IsStrokeEndAt(i)) {
        if (!FPendingBrushDown) Fire(OnBrushUp); // a stroke that never went down does not go up
        FPendingBrushDown = false;
    }
}

// The index is stored even when it lies outside the list, and then no pose is applied. A command
// frame is not performed here; only the pose it carries is applied.
void TStrokeRecorder::GotoFrame(int i, bool UpdatePhysics) {
    StrokeFrameIndex = i;
    if (i >= 0 && i < GetFrameCount()) ApplyPose(i, UpdatePhysics);
}

// Plays the frame at the index without advancing it; ProgressPlaying does that. It may also be
// called when not playing, to show one frame.
void TStrokeRecorder::PlayOneStep() {
    const int i = StrokeFrameIndex;
    if (i < 0 || i >= GetFrameCount()) {
        if (Console) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "StrokeFrameList.Count %d < StrokeFrameIndex %d!", GetFrameCount(),
                          i);
            Console->DebugMsg(buf, 3);
        }
        // Past the frames (none loaded, or removed while playing) playback has nothing left to play:
        // it ends here rather than stay playing for ever.
        if (State == srPlaying) StopPlaying(false);
        return;
    }
    const TStrokeFrame& f = StrokeFrameList[i];
    switch (f.Command) {
    case 's':
        // Outside srPlaying the pose only places the brush and causes no brush-down or brush-up.
        ApplyPose(i, State == srPlaying);
        break;
    case 'b':
        // A spine of angles and stretches that are no numbers, or absurd ones, would bend the
        // bristles into nothing: the frame is skipped.
        if (IsPlayableSpine(f.SpineConfig)) {
            if (OnApplyBrushConfig) OnApplyBrushConfig(f.SpineConfig);
        } else if (Console) {
            Console->Display("Stroke frame " + std::to_string(i) + ": the brush's spine is not playable; skipped", 1);
        }
        break;
    default: {
        // The handler gets a number count fixed by the letter, not the count the frame was
        // recorded with: "k" gets one, "l" five (index, three colours, alpha), "L" three only if
        // it was recorded with at least three, and other letters two. So a "w" recorded with a
        // single number still arrives with two, the second being whatever the frame holds there.
        int n = 2;
        if (f.Command == 'l')
            n = 5;
        else if (f.Command == 'f' || f.Command == 'i' || f.Command == 'k' || f.Command == 'm')
            n = 1;
        else if (f.Command == 'L' && f.ParamCount >= 3)
            n = 3;
        FParams.assign(f.Params.begin(), f.Params.begin() + n);
        if (OnPerformCommand) OnPerformCommand(f.Command, FParams);
        break;
    }
    }
    if (OnAfterReadStrokeFrame) OnAfterReadStrokeFrame(StrokeFrameIndex);
    // Tested after the frame was played, which makes the selection's end inclusive: with a
    // selection of 0 to 4, frame 4 is played and then playback stops.
    if (IsEndOfSelection()) StopPlaying(false);
}

void TStrokeRecorder::ProgressPlaying() {
    if (FStepWaitUntilMs >= 0) {
        // A frame played at 1000 ms sets the wait to 1750 ms, and calls before then return at
        // once. Minus one means no wait is running.
        if (Clock().MonotonicMs() < FStepWaitUntilMs) return;
        FStepWaitUntilMs = -1;
    }
    try {
        PlayOneStep();
        // A playback that ended on this frame has been rewound by its end's handlers.
        if (State != srPlaying) return;
        ++StrokeFrameIndex;
        if (Stepping) FStepWaitUntilMs = Clock().MonotonicMs() + kSteppingWaitMs;
    } catch (const std::exception& e) {
        if (Console) Console->Display(std::string("Stroke playback stopped: ") + e.what());
        // An exception from a handler ends playback in the ordinary way, so the halt and end
        // events still fire and a movie being written is closed.
        StopPlaying(false);
    }
}

void TStrokeRecorder::PlayLoadedStrokes() {
    // Must be read before State is overwritten; it decides whether this counts as a new playback
    // and fires OnPlaybackStart.
    const bool resumed = State == srPaused;
    State = srPlaying;
    FNonFinitePoseReported = false;
    FPendingBrushDown = false;
    FStepWaitUntilMs = -1;
    // Standing at or past the selection's end starts again from its beginning. Anywhere else
    // playback goes on from the current index, which is how a pause resumes.
    if (IsEndOfSelection()) ReWind();
    if (!resumed) Fire(OnPlaybackStart);
    Fire(OnPlaybackRunning);
}

void TStrokeRecorder::PausePlaying() {
    if (State != srPlaying) return;
    State = srPaused;
    // Drops a running step wait, so resuming plays the next frame at once.
    FStepWaitUntilMs = -1;
    Fire(OnPlaybackHalt);
}

void TStrokeRecorder::PlayLoadedStrokes(int, int) {
    PlayLoadedStrokes();
}

void TStrokeRecorder::StopPlaying(bool) {
    // The state changes before any handler runs. ProgressPlaying relies on this: it sees that
    // playback ended and does not advance an index that a handler may have rewound.
    State = srLoadedIdle;
    FStepWaitUntilMs = -1;
    if (OutputTarget == otAVIFile && AVIRecorder && AVIRecorder->HasFile()) {
        bool closed = true;
        try {
            // The file is closed while OutputTarget still says movie, and OnCloseAVIFile fires
            // only if closing worked. A failure is shown, and the halt and end events below fire
            // all the same.
            AVIRecorder->CloseAVIFile(FUserAbort);
        } catch (const std::exception& e) {
            closed = false;
            ShowErrorBox("", std::string("Error: ") + e.what());
        }
        if (closed) Fire(OnCloseAVIFile);
    }
    OutputTarget = otNone;
    Fire(OnPlaybackHalt);
    Fire(OnPlaybackEnd);
}

double TStrokeRecorder::ElapsedTime() const {
    // The division turns seconds into days: 43200 seconds give 0.5. It uses the wall clock, so
    // setting the system time changes the result.
    return std::chrono::duration<double>(std::chrono::system_clock::now() - FTimeStart).count() / 86400.0;
}

bool TStrokeRecorder::UserSaveAnimationToFile() {
    std::string name;
    if (!PromptSaveJPGFileName(name, StillFolder)) return false;
    const fs::path p(name);
    // A chosen "/a/b/shot.jpg" gives the base name "shot" and the folder "/a/b"; the extension is
    // dropped.
    StillFilename = p.stem().string();
    StillFolder = p.parent_path().string();
    std::error_code ec;
    if (!StillFolder.empty()) fs::create_directories(StillFolder, ec);
    return true;
}

// Success does not set OutputTarget: the caller has to make it otAVIFile, or StopPlaying will not
// close the file. Without a movie writer this throws and does not return false.
bool TStrokeRecorder::CreateAVI(void* aParentWindowHandle, int aWidth, int aHeight,
                                const fs::path& aLastOutputPath) {
    if (!AVIRecorder) throw EAssertionFailed();
    TGLAVIRecorder& avi = *AVIRecorder;
    avi.SetWidth(aWidth);
    avi.SetHeight(aHeight);
    try {
        if (!avi.CreateAVIFile(aParentWindowHandle, aLastOutputPath, 0)) {
            OutputTarget = otNone;
            return false;
        }
    } catch (const std::exception& e) {
        std::string text = std::string("Error: ") + e.what() + "\r\n" +
                           SizeText("Aborting AVI file creation (%d x %d)", avi.Width(), avi.Height());
        if (avi.Width() > 2048 || avi.Height() > 2048) text += "\r\nMaybe the requested deminsions too large?";
        ShowErrorBox("", text);
        if (ModUserData) ModUserData->UsageLog.LogMessage(text);
        OutputTarget = otNone;
        return false;
    }
    FTimeStart = std::chrono::system_clock::now();
    if (Console) Console->Display(SizeText("AVI file created (%d x %d)", avi.Width(), avi.Height()), 3);
    return true;
}

void TStrokeRecorder::ReWind() {
    StrokeFrameIndex = FSelectBeginIndex;
    Fire(OnRewind);
}

void TStrokeRecorder::SelectAll() {
    FSelectBeginIndex = 0;
    // The end is inclusive, so an empty list gives -1 and GotSelection is then false.
    FSelectEndIndex = GetFrameCount() - 1;
}

// ---------------------------------------------------------------------------------------------------
// Editing

void TStrokeRecorder::TrimFrontAt(int frameIndex) {
    StrokeFrameList.Delete(0, frameIndex - 1);
    GotoFrame(0, true);
    SelectAll();
    Fire(OnBufferChange);
}

// Both ends are removed. The frame that followed the cut now stands at aFrontIndex and its pose is
// applied; if the cut reached the end of the list, no frame is there and no pose is applied.
void TStrokeRecorder::TrimRange(int aFrontIndex, int aEndIndex) {
    if (aFrontIndex > aEndIndex) return;
    StrokeFrameList.Delete(aFrontIndex, aEndIndex);
    GotoFrame(aFrontIndex, true);
    Fire(OnBufferChange);
}

// The given frame goes too: trimming ten frames at 6 leaves 0 to 5.
void TStrokeRecorder::TrimEndAt(int frameIndex) {
    StrokeFrameList.Delete(frameIndex, GetFrameCount() - 1);
    Fire(OnBufferChange);
}

void TStrokeRecorder::CopySelectionToClipboard() {
    if (!GotSelection() || !Host.CopyTextToClipboard) return;
    std::vector<std::string> lines;
    WriteStrokeFrames(StrokeFrameList, FSelectBeginIndex, FSelectEndIndex,
                      FormatTime(Clock().WallNow(), "%x %X"), lines);
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    Host.CopyTextToClipboard(text);
}

// ---------------------------------------------------------------------------------------------------
// Files

void TStrokeRecorder::RefuseLoad(const std::string& text) {
    LastLoadError = text;
    if (Console) Console->Display(text, 1);
    if (!QuietLoadErrors) ShowErrorBox(_("Error"), text);
}

bool TStrokeRecorder::LoadRecordingFromFile(const std::filesystem::path& afilename) {
    LastLoadError.clear();
    std::error_code ec;
    if (!fs::exists(afilename, ec)) {
        RefuseLoad(std::string(_("Sorry, file not found: ")) + afilename.string());
        return false;
    }
    const std::string ext = UpperExt(afilename);
    if (ext == ".QPT") {
        if (!Host.LoadQPT) {
            RefuseLoad(std::string(_("Painting-record files cannot be read here:")) + " " +
                       afilename.string());
            return false;
        }
        // The painting-record module tells of its own refusals.
        if (!Host.LoadQPT(*this, afilename)) {
            // Keeps a reason the module has already given and supplies a general one only when
            // there is none, so a failed load always leaves some text.
            if (LastLoadError.empty())
                LastLoadError =
                    std::string(_("Cannot read the painting-record file")) + " " + afilename.string();
            return false;
        }
    } else if (ext == ".QST") {
        std::vector<std::string> lines;
        try {
            // Throwing here sends a folder named like a stroke file through the same refusal as a
            // read error.
            if (!fs::is_regular_file(afilename, ec)) throw ELumiwash(afilename.string() + " is not a file");
            lines = ReadTextFileLines(afilename);
        } catch (const std::exception& e) {
            RefuseLoad(std::string(_("Cannot read the stroke file")) + " " + afilename.string() + "\n" +
                       e.what());
            return false;
        }
        // Parsing goes into a separate list, so a refusal leaves the current frames untouched. The
        // parser's result is not tested: a file with some damaged lines still loads with what
        // could be read, and only one without frames is refused. LoadfromStringList is stricter
        // and refuses any damaged line.
        TStrokeFrameList parsed;
        parsed.LoadfromStringList(lines, !lines.empty() && IsSavedInOldXYZFormat(lines.front()));
        if (parsed.Empty()) {
            RefuseLoad(std::string(_("The stroke file holds no strokes or commands:")) + " " +
                       afilename.string());
            return false;
        }
        StrokeFrameList = std::move(parsed);
    } else {
        RefuseLoad(std::string(_("Not a stroke file (.QST) or painting-record file (.QPT):")) + " " +
                   afilename.string());
        return false;
    }
    if (Host.SetLastUsedStrokeFile) Host.SetLastUsedStrokeFile(afilename);
    NeedPromptSave = false;
    SelectAll();
    State = srLoadedIdle;
    StrokeFileName = afilename.filename().string();
    Fire(OnBufferChange);
    return true;
}

bool TStrokeRecorder::LoadfromStringList(const std::vector<std::string>& aStringList) {
    LastLoadError.clear();
    // Damaged lines leave the recorder as it was: a recording is not lost to a bad message.
    TStrokeFrameList parsed;
    // The lines are always read with the X Z Y column order, whatever their header says.
    if (!parsed.LoadfromStringList(aStringList, false)) {
        LastLoadError = _("A stroke line could not be read");
        if (Console) Console->Display("Stroke lines not loaded: a line could not be read", 1);
        return false;
    }
    if (parsed.Empty()) {
        LastLoadError = _("The text holds no strokes or commands");
        if (Console) Console->Display("Stroke lines not loaded: no frame in them", 1);
        return false;
    }
    StrokeFrameList = std::move(parsed);
    // The new list plays from its first frame, not from where the old one stood.
    StrokeFrameIndex = 0;
    if (Host.SetLastUsedStrokeFile) Host.SetLastUsedStrokeFile({});
    NeedPromptSave = false;
    SelectAll();
    State = srLoadedIdle;
    StrokeFileName.clear();
    Fire(OnBufferChange);
    return true;
}

bool TStrokeRecorder::UserLoadStrokeRecordFromFile(std::filesystem::path& LastStrokeFile) {
    // The frame list must not be replaced while it is being recorded or played, so the dialog does
    // not even open then.
    if (State != srNotLoaded && State != srPaused && State != srLoadedIdle) return false;
    TFileDialogRequest r;
    r.Title = _("Open Stroke File");
    r.Filter = "Lumiwash Stroke Files (*.QST; *.QPT)|*.QST;*.QPT";
    r.InitialDir = LastStrokeFile.parent_path();
    r.FileName = StrokeFileName;
    r.OverwritePrompt = false;
    const TFileDialogResult d = Prompter().OpenFileDialog(r);
    if (!d.Accepted || d.Files.empty()) return false;
    if (!LoadRecordingFromFile(d.Files.front())) return false;
    // Changed only after the load succeeded, so a cancelled or refused file does not become the
    // remembered one.
    LastStrokeFile = d.Files.front();
    return true;
}

std::string TStrokeRecorder::AutoSaveName(const std::filesystem::path& folder) const {
    std::string base = "Rec" + FormatTime(Clock().WallNow(), "%Y%m%d_%H%M%S");
    const std::string profile = Host.BrushProfileName ? Host.BrushProfileName() : std::string();
    if (!profile.empty()) base += " " + profile;
    std::string name = base;
    std::error_code ec;
    // Each try starts from the base name, so the numbers do not pile up. If the folder cannot be
    // examined, exists gives false and the loop ends with the name at hand.
    for (int k = 0; fs::exists(folder / (name + ".QST"), ec); ++k)
        name = base + " (" + std::to_string(k) + ")";
    return name;
}

bool TStrokeRecorder::SaveStrokeRecordToFile(std::filesystem::path& aStrokeFilename) {
    return SaveStrokeRecordToFile(aStrokeFilename, 0, GetFrameCount() - 1, false);
}

bool TStrokeRecorder::SaveStrokeRecordToFile(std::filesystem::path& aStrokeFilename, int StartFrame,
                                             int EndFrame, bool SavingSelection) {
    TFileDialogRequest r;
    r.Title = _("Save Strokes To File");
    r.Filter = "Lumiwash Stroke Files (*.QST)|*.QST|Lumiwash Painting Files (*.QPT)|*.QPT";
    r.DefaultExt = ".QST";
    r.OverwritePrompt = true;
    r.FilterIndex = FLastFileFormatIndex;
    r.InitialDir = aStrokeFilename.parent_path();
    r.FileName = !StrokeFileName.empty() ? StrokeFileName : AutoSaveName(r.InitialDir);
    const TFileDialogResult d = Prompter().SaveFileDialog(r);
    // The chosen file kind is remembered even when the dialog was cancelled.
    FLastFileFormatIndex = d.FilterIndex;
    if (!d.Accepted || d.Files.empty()) return false;
    const fs::path chosen = d.Files.front();

    WriteStrokeFrames(StrokeFrameList, StartFrame, EndFrame, FormatTime(Clock().WallNow(), "%x %X"),
                      StrokeFrameStringList);
    try {
        if (UpperExt(chosen) == ".QPT") {
            // The stroke file goes into the archive from a private folder: nothing beside the
            // target is written or deleted.
            if (!Host.SaveQPT) {
                if (Console)
                    Console->Display("Painting-record files cannot be written yet: " + chosen.string());
                return false;
            }
            const fs::path folder = MakePrivateTempFolder();
            if (folder.empty()) throw ELumiwash("Cannot make a temporary folder");
            // The staged file takes the archive's base name: "pic.QPT" is staged as "pic.QST".
            fs::path staged = folder / chosen.filename();
            staged.replace_extension(".QST");
            bool ok = false;
            try {
                WriteTextFileLines(staged, StrokeFrameStringList);
                ok = Host.SaveQPT(staged, chosen);
            } catch (...) {
                // The folder is removed before the exception goes on to the outer handler, which
                // shows it. The error code keeps a failed removal from throwing in its place.
                std::error_code ec;
                fs::remove_all(folder, ec);
                throw;
            }
            std::error_code ec;
            fs::remove_all(folder, ec);
            if (!ok) return false;
        } else {
            fs::path target = chosen;
            // An extension other than .QST is replaced, not added to: "a.txt" is written as
            // "a.QST", while "a.qst" stays as typed.
            if (UpperExt(chosen) != ".QST") target.replace_extension(".QST");
            WriteTextFileLines(target, StrokeFrameStringList);
        }
    } catch (const std::exception& e) {
        if (Console) Console->Display(std::string("Saving the stroke file failed: ") + e.what());
        ShowErrorBox(_("Error"), e.what());
        return false;
    }
    if (!SavingSelection) {
        // After a full save the list is read back from the lines just written, so memory holds
        // what loading that file would give. False is right because the current header version
        // uses the X Z Y order. Saving a selection must skip this, or the rest of the recording
        // would be lost, and it leaves the save prompt pending.
        StrokeFrameList.LoadfromStringList(StrokeFrameStringList, false);
        NeedPromptSave = false;
    }
    aStrokeFilename = chosen;
    return true;
}

} // namespace lw
