/*
 * Records pictures into an AVI file through a replaceable video writer. CreateAVIFile asks for the
 * name, opens a temporary file beside it and starts the encoder; AddAVIFrame then draws into one
 * shared frame bitmap and writes it; CloseAVIFile finishes the file and moves it to the chosen
 * name. FWriter marks an open file and FRecorderState whether frames are being taken, and the two
 * can differ after a failed frame. The codec choice comes from fixed defaults, a dialog hook or a
 * small binary settings file.
 */
#include "uGLAVIRecorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "uConsole.h"
#include "uErrors.h"
#include "uPrompter.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kVids = FourCCToInt('v', 'i', 'd', 's');
const char* const kNotCreated = "Cannot add frame to AVI. AVI file not created.";

// Stores the lowest byte first whatever the machine's byte order: 0x12345678 becomes 78 56 34 12.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p) {
    // The bytes are widened to unsigned before the shift; a byte of 0x80 or more shifted by 24 as
    // a plain int would reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Copies src onto dst at 0, 0 (what lies outside dst is cut off).
void DrawAt00(const TPixels32& src, TPixels32& dst) {
    // Rows are copied singly because the two widths may differ. Where src is smaller, the rest of
    // dst keeps its earlier pixels.
    const int w = std::min(src.Width, dst.Width), h = std::min(src.Height, dst.Height);
    for (int y = 0; y < h; ++y)
        std::memcpy(&dst.At(0, y), src.Pixels.data() + static_cast<size_t>(y) * src.Width, static_cast<size_t>(w) * 4);
}

void RemoveQuietly(const fs::path& p) {
    std::error_code ec;
    if (!p.empty()) fs::remove(p, ec);
}

} // namespace

// ---- the options record

std::array<uint8_t, TAVICompressOptions::kSize> TAVICompressOptions::ToBytes() const {
    std::array<uint8_t, kSize> b{};
    PutU32(&b[0], fccType);
    PutU32(&b[4], fccHandler);
    PutU32(&b[8], dwKeyFrameEvery);
    PutU32(&b[12], dwQuality);
    PutU32(&b[16], dwBytesPerSecond);
    PutU32(&b[20], dwFlags);
    return b;
}

bool TAVICompressOptions::FromBytes(const uint8_t* Data, size_t Size) {
    // The size is tested first, so the reads below stay inside the data. A rejected record leaves
    // the fields unchanged.
    if (Size != kSize || GetU32(Data) != kVids || !FindVideoCodec(GetU32(Data + 4))) return false;
    fccType = kVids;
    fccHandler = GetU32(Data + 4);
    dwKeyFrameEvery = GetU32(Data + 8);
    dwQuality = std::min<uint32_t>(GetU32(Data + 12), 10000);
    dwBytesPerSecond = GetU32(Data + 16);
    dwFlags = GetU32(Data + 20);
    return true;
}

TVideoOptions TAVICompressOptions::AsVideoOptions() const {
    TVideoOptions o;
    o.FourCC = fccHandler;
    o.Quality = static_cast<int32_t>(std::min<uint32_t>(dwQuality, 10000));
    // The limits are applied while the values are still unsigned. 0xFFFFFFFF becomes 100000 here,
    // where a direct cast would give -1.
    o.KeyFrameEvery = static_cast<int32_t>(std::min<uint32_t>(dwKeyFrameEvery, 100000));
    o.BytesPerSecond = static_cast<int32_t>(std::min<uint32_t>(dwBytesPerSecond, 100000000));
    o.Flags = dwFlags;
    return o;
}

bool LoadCompressOptions(const fs::path& File, TAVICompressOptions& Options) {
    std::ifstream in(File, std::ios::binary);
    if (!in) return false;
    // One byte more than the record, so that a longer file is seen as one.
    std::vector<uint8_t> data(TAVICompressOptions::kSize + 1);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Reading a record of the right size hits the end of the file and sets the fail bit, because
    // one byte more was asked for. Hence only bad() counts as an error, and gcount gives the size
    // to check.
    if (in.bad()) return false;
    return Options.FromBytes(data.data(), static_cast<size_t>(in.gcount()));
}

bool SaveCompressOptions(const fs::path& File, const TAVICompressOptions& Options) {
    const auto bytes = Options.ToBytes();
    std::ofstream out(File, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error that shows up only then is still seen by the
    // test below.
    out.close();
    return static_cast<bool>(out);
}

// ---- the writer

TGLAVIRecorder::TGLAVIRecorder() {
    MakeWriter = [] { return std::make_unique<TFFmpegVideoWriter>(); };
}

TGLAVIRecorder::~TGLAVIRecorder() {
    // A capture still running at exit is finished and kept.
    if (FWriter) {
        // An exception leaving a destructor would end the program, so a failure is just reported.
        try {
            CloseAVIFile(false);
        } catch (const std::exception& e) {
            if (Console) Console->Display(std::string("Closing the AVI file failed: ") + e.what());
        }
    }
}

// Clears the low bits, which rounds down to the block size: 643 becomes 642, 640 or 640 for blocks
// of 2, 4 or 8.
int TGLAVIRecorder::Round(int v) const {
    switch (FSizeRestriction) {
    case srForceBlock2x2:
        return v & ~1;
    case srForceBlock4x4:
        return v & ~3;
    case srForceBlock8x8:
        return v & ~7;
    default:
        return v;
    }
}

void TGLAVIRecorder::SetWidth(int Value) {
    if (Recording() || Value <= 0 || Value == FWidth) return;
    FWidth = Round(Value);
}

void TGLAVIRecorder::SetHeight(int Value) {
    if (Recording() || Value <= 0 || Value == FHeight) return;
    FHeight = Round(Value);
}

void TGLAVIRecorder::SetSizeRestriction(TAVISizeRestriction Value) {
    if (Recording() || Value == FSizeRestriction) return;
    FSizeRestriction = Value;
    // Works from the sizes already rounded, so a looser restriction doesn't bring back lost
    // pixels: 643 cut to 640 stays 640.
    FWidth = Round(FWidth);
    FHeight = Round(FHeight);
}

bool TGLAVIRecorder::RunDialog(TAVICompressOptions& Options) {
    // Without a dialog hook the choice counts as declined.
    const bool accepted = OnChooseOptions && OnChooseOptions(Options);
    if (!CompressorSettingfilename.empty()) SaveCompressOptions(CompressorSettingfilename, Options);
    return accepted;
}

bool TGLAVIRecorder::ChooseOptions(TAVICompressOptions& Options) {
    Options = TAVICompressOptions{};
    Options.fccType = kVids;
    switch (Compressor) {
    case acDefault:
        Options.fccHandler = FourCCToInt('M', 'S', 'V', 'C');
        Options.dwQuality = 7500;
        return true;
    case acDivX:
        Options.fccHandler = FourCCToInt('d', 'i', 'v', 'x');
        return true;
    case acShowDialog: {
        // The dialog opens with the last choice.
        TAVICompressOptions stored;
        if (!CompressorSettingfilename.empty() && LoadCompressOptions(CompressorSettingfilename, stored))
            Options = stored;
        return RunDialog(Options);
    }
    case acFile: {
        TAVICompressOptions stored;
        // A missing or unreadable settings file leads to the dialog, so that a first recording can
        // still be set up.
        if (!CompressorSettingfilename.empty() && LoadCompressOptions(CompressorSettingfilename, stored)) {
            Options = stored;
            return true;
        }
        return RunDialog(Options);
    }
    }
    return false;
}

// Also serves half-finished starts, since an empty writer or temporary name is skipped. The writer
// is released before its file is removed.
void TGLAVIRecorder::Discard() noexcept {
    if (FWriter) FWriter->Abort();
    FWriter.reset();
    RemoveQuietly(FTempFilename);
    FTempFilename.clear();
    FAVIBitmap = TPixels32{};
    FRecorderState = TAVIRecorderState::rsNone;
}

bool TGLAVIRecorder::CreateAVIFile(void* aParentWindowHandle, const fs::path& aInitialDir, int DPI) {
    (void)aParentWindowHandle;
    if (FWriter) throw ELumiwash("Cannot create AVI file. Disk full or file in use?");
    TFileDialogRequest req;
    req.Filter = "AVI Files (*.avi)|*.avi";
    req.DefaultExt = "avi";
    req.InitialDir = aInitialDir;
    req.FileName = FAVIFilename.filename().string();
    req.OverwritePrompt = true;
    const TFileDialogResult res = Prompter().SaveFileDialog(req);
    if (!res.Accepted || res.Files.empty()) return false;
    FAVIFilename = res.Files.front();
    // "clip" becomes "clip.avi", while a name with another extension is kept.
    if (!FAVIFilename.has_extension()) FAVIFilename += ".avi";

    try {
        // The file, under a temporary name beside the chosen one.
        std::string tmpl = FAVIFilename.string() + ".XXXXXX";
        const int fd = ::mkstemp(tmpl.data());
        if (fd < 0) throw EVideoWriter("Cannot create AVI file. Disk full or file in use?");
        // mkstemp creates the file readable by its owner only. The usual permissions are restored
        // from the process mask, which can be read only by setting it and putting it back: a mask
        // of 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        FTempFilename = tmpl;
        FWriter = MakeWriter();
        FWriter->CreateFile(FTempFilename);
        FRecorderState = TAVIRecorderState::rsRecording;

        TAVICompressOptions options;
        if (!ChooseOptions(options)) {
            Discard();
            return false;
        }
        FCompressorFourCC = FourCCToStr(options.fccHandler);
        // The encoder's own block size, and even sides for 4:2:0 chroma, whatever the restriction.
        if (const TVideoCodecInfo* c = FindVideoCodec(options.fccHandler)) {
            // A codec that needs even sides and multiples of 4 gives m = 4, so a width of 1279
            // becomes 1276. This must precede Start and SetSize, which have to agree on the size.
            const int m = std::max(c->EvenSize ? 2 : 1, c->SizeMultiple);
            FWidth -= FWidth % m;
            FHeight -= FHeight % m;
        }
        FWriter->Start(FWidth, FHeight, FPS, options.AsVideoOptions());
        FAVIBitmap.SetSize(FWidth, FHeight, 0xFF000000u);
        // The size of a 24-bit picture whose rows are padded to 4 bytes: a width of 642 needs 1926
        // bytes and takes 1928.
        FBitmapSize = static_cast<uint32_t>(((FWidth * 24 + 31) / 32) * 4 * FHeight);
        FAVIFrameIndex = 0;
        FAVI_DPI = DPI;
        return true;
    } catch (...) {
        Discard();
        throw;
    }
}

void TGLAVIRecorder::AddAVIFrame() {
    if (!Recording()) throw ELumiwash(kNotCreated);
    // A buffer takes precedence over the OnGetBitmap event. If neither delivers a picture, the
    // bitmap's present content is written again, so the frame count still advances.
    if (FBuffer) {
        if (ImageRetrievalMode == irmRenderToBitmap && FBuffer->Render) FBuffer->Render();
        TPixels32 picture;
        if (FBuffer->Read && FBuffer->Read(picture)) DrawAt00(picture, FAVIBitmap);
    } else if (OnGetBitmap) {
        std::unique_ptr<TPixels32> bmp;
        OnGetBitmap(*this, bmp);
        if (bmp) DrawAt00(*bmp, FAVIBitmap);
    }
    WriteFrame();
}

void TGLAVIRecorder::AddAVIFrame(const TPixels32& bmp) {
    if (!Recording()) throw ELumiwash(kNotCreated);
    DrawAt00(bmp, FAVIBitmap);
    WriteFrame();
}

void TGLAVIRecorder::WriteFrame() {
    // The handler changes the shared bitmap itself, so its drawing remains there until a later
    // picture covers it.
    if (OnPostProcessEvent) OnPostProcessEvent(*this, FAVIBitmap);
    try {
        FWriter->WriteBGRA(reinterpret_cast<const uint8_t*>(FAVIBitmap.Pixels.data()), FAVIBitmap.Width * 4);
    } catch (...) {
        // Stops the recording but keeps the writer, so that CloseAVIFile can still finish the
        // frames already written.
        FRecorderState = TAVIRecorderState::rsNone;
        throw;
    }
    ++FAVIFrameIndex;
}

void TGLAVIRecorder::CloseAVIFile(bool UserAbort) {
    if (!FWriter) {
        FRecorderState = TAVIRecorderState::rsNone;
        throw ELumiwash(kNotCreated);
    }
    if (UserAbort) {
        Discard();
        return;
    }
    // After a failed frame the file is finished as far as it goes: its frames stay readable.
    const bool failedBefore = FRecorderState != TAVIRecorderState::rsRecording;
    const int written = FWriter->FramesWritten();
    std::string error;
    try {
        FWriter->Close();
    } catch (const std::exception& e) {
        error = e.what();
    }
    // If Close fails after 120 frames the file is kept and the error raised; with no frames
    // written it is removed.
    const bool keep = error.empty() || written > 0;
    FWriter.reset();
    FAVIBitmap = TPixels32{};
    FRecorderState = TAVIRecorderState::rsNone;
    std::error_code ec;
    // Until this point an existing file of the chosen name is untouched, so an aborted recording
    // leaves it as it was. Both names lie in one folder, which makes this a plain rename.
    if (keep) fs::rename(FTempFilename, FAVIFilename, ec);
    if (!keep || ec) RemoveQuietly(FTempFilename);
    FTempFilename.clear();
    if (ec) throw ELumiwash("Cannot create AVI file. Disk full or file in use?");
    if (!error.empty() && !failedBefore) throw ELumiwash(error);
}

} // namespace lw
