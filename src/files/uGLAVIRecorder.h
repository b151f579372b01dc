#pragma once
// The AVI writer of the movie capture: asks for the file name, chooses a compressor (fixed, from the
// options file, or through the compression dialog), starts a video stream and appends one frame per
// call. A frame comes from the scene viewer's buffer (read back from its texture), from a picture
// the caller passes, or from OnGetBitmap when no viewer is set.
//
// The file is written under a temporary name beside the chosen one and renamed over it when it is
// closed: an existing file of that name stays untouched until the new one is complete, and nothing
// is left half-written under the user's name when creating fails. Destroying the writer while
// recording closes the file properly and keeps it.
//
// Main thread only (the viewer's read-back needs the GL context).
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "uPixels32.h"
#include "uVideoWriter.h"

namespace lw {

enum TAVICompressor { acDefault, acShowDialog, acDivX, acFile };
enum TAVISizeRestriction { srNoRestriction, srForceBlock2x2, srForceBlock4x4, srForceBlock8x8 };
enum TAVIImageRetrievalMode { irmSnapShot, irmRenderToBitmap, irmBitBlt };
enum class TAVIRecorderState { rsNone, rsRecording };

// The compression-options record as "AVICompressor.opt" keeps it: 52 bytes, little-endian.
struct TAVICompressOptions {
    static constexpr size_t kSize = 52;
    uint32_t fccType = 0;
    uint32_t fccHandler = 0;
    uint32_t dwKeyFrameEvery = 0;
    uint32_t dwQuality = 0;
    uint32_t dwBytesPerSecond = 0;
    uint32_t dwFlags = 0;

    std::array<uint8_t, kSize> ToBytes() const; // bytes 24..51 zero
    // False for a record of another size, a type other than "vids" or a FOURCC the program does not
    // know; the bytes after dwFlags are ignored.
    bool FromBytes(const uint8_t* Data, size_t Size);
    TVideoOptions AsVideoOptions() const;
};

// Reads and writes the record file (false: missing, unreadable or not a valid record).
bool LoadCompressOptions(const std::filesystem::path& File, TAVICompressOptions& Options);
bool SaveCompressOptions(const std::filesystem::path& File, const TAVICompressOptions& Options);

// The viewer's buffer as a frame source: Read copies its picture (top row first) into the frame,
// Render draws the viewer's scene into it first (irmRenderToBitmap).
struct TAVISceneBuffer {
    std::function<bool(TPixels32& Picture)> Read;
    std::function<void()> Render;
};

class TGLAVIRecorder;
using TAVIGetBitmapEvent = std::function<void(TGLAVIRecorder& Sender, std::unique_ptr<TPixels32>& AVIBitmap)>;
using TAVIPostProcessEvent = std::function<void(TGLAVIRecorder& Sender, TPixels32& Frame)>;
// The compression dialog: edits the options, true when accepted.
using TAVIChooseOptionsEvent = std::function<bool(TAVICompressOptions& Options)>;

class TGLAVIRecorder {
public:
    TGLAVIRecorder();
    ~TGLAVIRecorder();
    TGLAVIRecorder(const TGLAVIRecorder&) = delete;
    TGLAVIRecorder& operator=(const TGLAVIRecorder&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetWidth(int Value);
    void SetHeight(int Value);
    TAVISizeRestriction SizeRestriction() const { return FSizeRestriction; }
    void SetSizeRestriction(TAVISizeRestriction Value);
    uint8_t FPS = 25;
    TAVIImageRetrievalMode ImageRetrievalMode = irmBitBlt;
    TAVICompressor Compressor = acDefault;
    std::filesystem::path CompressorSettingfilename;
    const std::string& CompressorFourCC() const { return FCompressorFourCC; }
    const std::filesystem::path& Filename() const { return FAVIFilename; }
    void SetFilename(const std::filesystem::path& f) { FAVIFilename = f; }
    TAVIRecorderState RecorderState() const { return FRecorderState; }
    bool Recording() const { return FRecorderState == TAVIRecorderState::rsRecording; }
    int FrameIndex() const { return FAVIFrameIndex; }
    // A file is open (recording, or stopped by a failed frame and not yet closed).
    bool HasFile() const { return FWriter != nullptr; }

    void SetGLSceneViewer(TAVISceneBuffer* Value) { FBuffer = Value; }
    TAVISceneBuffer* GLSceneViewer() const { return FBuffer; }
    TAVIGetBitmapEvent OnGetBitmap;
    TAVIPostProcessEvent OnPostProcessEvent;
    // The compression-options dialog (empty: a dialog that is cancelled).
    TAVIChooseOptionsEvent OnChooseOptions;
    // Makes the seam to the library for each file (tests put a failing one in).
    std::function<std::unique_ptr<TVideoWriter>()> MakeWriter;

    // Asks for the file and the compressor and starts the stream; true when a file is open for
    // writing. aParentWindowHandle is unused (the prompter owns its dialogs).
    bool CreateAVIFile(void* aParentWindowHandle, const std::filesystem::path& aInitialDir, int DPI);
    void AddAVIFrame();
    void AddAVIFrame(const TPixels32& bmp);
    // Closes the file (kept under the chosen name; deleted with UserAbort).
    void CloseAVIFile(bool UserAbort);

    // The frame being written (BGRA, FWidth x FHeight, top row first).
    const TPixels32& Frame() const { return FAVIBitmap; }

private:
    bool ChooseOptions(TAVICompressOptions& Options);
    bool RunDialog(TAVICompressOptions& Options);
    int Round(int v) const;
    void WriteFrame();
    void Discard() noexcept;

    TPixels32 FAVIBitmap;
    int32_t FAVIFrameIndex = 0;
    int32_t FAVI_DPI = 0;
    uint32_t FBitmapSize = 0; // the 24-bit bottom-up image size of one frame
    std::filesystem::path FAVIFilename;
    std::filesystem::path FTempFilename;
    int FWidth = 320, FHeight = 200;
    TAVISizeRestriction FSizeRestriction = srForceBlock8x8;
    TAVIRecorderState FRecorderState = TAVIRecorderState::rsNone;
    TAVISceneBuffer* FBuffer = nullptr;
    std::string FCompressorFourCC;
    std::unique_ptr<TVideoWriter> FWriter;
};

} // namespace lw
