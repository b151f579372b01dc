#pragma once
// Writing a video file through FFmpeg: the AVI muxer with one video stream, encoded by the encoder
// a FOURCC stands for (Microsoft Video 1, MPEG-4 Part 2, Xvid, Motion JPEG, H.264, FFV1, or full
// uncompressed frames). The movie capture's one seam to the library: create the file, start the
// stream (size, rate, compression options), write pictures, close with the index.
//
// Pictures come in as 32-bit BGRA rows, top row first; they are converted to the encoder's pixel
// format (uncompressed: 24-bit bottom-up rows, as AVI keeps them). The conversion context, the
// picture and the packet are made once per file.
//
// Failures raise EVideoWriter with the texts the capture shows. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "uErrors.h"

namespace lw {

// The compression choice: the fields of the compression-options record a codec needs.
struct TVideoOptions {
    uint32_t FourCC = 0;       // 0: uncompressed
    int32_t Quality = 0;       // 0 .. 10000 (0: the encoder's default)
    int32_t KeyFrameEvery = 0; // frames between key frames (0: the encoder's default)
    int32_t BytesPerSecond = 0;
    uint32_t Flags = 0; // kVideoFlagKeyFrames, kVideoFlagDataRate
};

// The option flags of the record (the key-frame and data-rate fields count only with theirs).
constexpr uint32_t kVideoFlagDataRate = 0x2;
constexpr uint32_t kVideoFlagKeyFrames = 0x4;
constexpr uint32_t kVideoFlagValid = 0x8;

class EVideoWriter : public ELumiwash {
public:
    EVideoWriter(const std::string& msg, int code = 0) : ELumiwash(msg), Code(code) {}
    int Code; // FFmpeg's error code (negative), 0 when there is none
};

// The four characters as a 32-bit value, the first in the lowest byte, and back.
constexpr uint32_t FourCCToInt(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
uint32_t StrToFourCC(const std::string& s); // fewer than four characters: padded with zeros
std::string FourCCToStr(uint32_t v);          // always four characters (zeros stay zero bytes)

// A codec the options can name.
struct TVideoCodecInfo {
    uint32_t FourCC = 0;
    std::string Caption; // "MPEG-4 Part 2 (FMP4)"
    std::string Encoder; // FFmpeg's encoder name
    bool EvenSize = true; // 4:2:0 chroma: width and height must be even
    int SizeMultiple = 1; // the encoder's own block size (Microsoft Video 1: 4)
};

// The codec of a FOURCC (nullptr: unknown to the program), and whether this FFmpeg can encode it.
const TVideoCodecInfo* FindVideoCodec(uint32_t FourCC);
bool VideoCodecAvailable(uint32_t FourCC);
// The codecs this FFmpeg can encode, in the dialog's order (uncompressed last).
std::vector<TVideoCodecInfo> AvailableVideoCodecs();

class TVideoWriter {
public:
    virtual ~TVideoWriter() = default;
    // Creates (truncates) the file: "Cannot create AVI file. Disk full or file in use?".
    virtual void CreateFile(const std::filesystem::path& File) = 0;
    // The stream and the encoder: "Cannot create AVI stream.", "Cannot make compressed stream. "
    // (with "No such compressor found" when this FFmpeg lacks the encoder; a size the encoder
    // refuses gives the bare text), "AVIStreamSetFormat Error" (the header).
    virtual void Start(int Width, int Height, int FPS, const TVideoOptions& Options) = 0;
    // One picture of Width x Height BGRA pixels, top row first, Stride bytes a row: "Add Frame Error
    // (%x)" with FFmpeg's code. The bytes are on disk when it returns.
    virtual void WriteBGRA(const uint8_t* Pixels, int Stride) = 0;
    // Flushes the encoder, writes the index and closes the file; raises like WriteBGRA, the file
    // closed all the same.
    virtual void Close() = 0;
    // Closes the file at once, without the index.
    virtual void Abort() noexcept = 0;
    virtual bool IsOpen() const = 0;
    virtual int FramesWritten() const = 0;
};

class TFFmpegVideoWriter : public TVideoWriter {
public:
    TFFmpegVideoWriter();
    ~TFFmpegVideoWriter() override;
    void CreateFile(const std::filesystem::path& File) override;
    void Start(int Width, int Height, int FPS, const TVideoOptions& Options) override;
    void WriteBGRA(const uint8_t* Pixels, int Stride) override;
    void Close() override;
    void Abort() noexcept override;
    bool IsOpen() const override;
    int FramesWritten() const override;
    // The file's descriptor (-1 when none is open; tests close it to make writes fail).
    int Descriptor() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

} // namespace lw
