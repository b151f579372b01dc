/*
 * Encodes BGRA pictures into an AVI file with FFmpeg, whose functions are looked up at run time
 * through Ff. The calls go in order: CreateFile opens the file, Start sets up muxer, encoder and
 * converter and writes the header, WriteBGRA converts and encodes a picture, and Close drains the
 * encoder and writes the trailer. The state lives in TImpl, and FFmpeg's output reaches the file
 * descriptor there through the WritePacket and Seek callbacks. Failures raise EVideoWriter, and
 * whatever was made up to then stays in TImpl until Free releases it.
 */
#include "uVideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace lw {

namespace {

// FFmpeg is opened when a video is first written, not linked: its libraries and the hundred further
// ones they need would otherwise all be loaded at every start of the program.
#define LW_FFMPEG_FUNCTIONS(X) \
    X(avutil, av_dict_free) \
    X(avutil, av_frame_alloc) \
    X(avutil, av_frame_free) \
    X(avutil, av_frame_get_buffer) \
    X(avutil, av_frame_make_writable) \
    X(avutil, av_free) \
    X(avutil, av_freep) \
    X(avutil, av_log_set_level) \
    X(avutil, av_malloc) \
    X(avutil, av_opt_set) \
    X(avutil, av_opt_set_double) \
    X(avcodec, av_packet_alloc) \
    X(avcodec, av_packet_free) \
    X(avcodec, av_packet_rescale_ts) \
    X(avcodec, avcodec_alloc_context3) \
    X(avcodec, avcodec_find_encoder_by_name) \
    X(avcodec, avcodec_free_context) \
    X(avcodec, avcodec_open2) \
    X(avcodec, avcodec_parameters_from_context) \
    X(avcodec, avcodec_receive_packet) \
    X(avcodec, avcodec_send_frame) \
    X(avformat, av_interleaved_write_frame) \
    X(avformat, av_write_trailer) \
    X(avformat, avformat_alloc_output_context2) \
    X(avformat, avformat_free_context) \
    X(avformat, avformat_new_stream) \
    X(avformat, avformat_write_header) \
    X(avformat, avio_alloc_context) \
    X(avformat, avio_context_free) \
    X(avformat, avio_flush) \
    X(swscale, sws_freeContext) \
    X(swscale, sws_getContext) \
    X(swscale, sws_scale)

// One pointer for each function in the list above. decltype takes the type from FFmpeg's own
// headers without creating a link-time reference, so a new function needs just one more line in
// the list.
struct TFFmpeg {
#define LW_FFMPEG_POINTER(lib, name) decltype(&::name) name = nullptr;
    LW_FFMPEG_FUNCTIONS(LW_FFMPEG_POINTER)
#undef LW_FFMPEG_POINTER
};

// Builds the versioned library name: with a major version of 60, avcodec gives "libavcodec.so.60".
// The version must match the headers, since struct fields are accessed directly.
#define LW_SONAME(lib, major) "lib" #lib ".so." LW_STRINGIFY(major)
// The extra step lets the version macro expand to its number first; applying # directly would give
// the macro's name as text.
#define LW_STRINGIFY(x) LW_STRINGIFY2(x)
#define LW_STRINGIFY2(x) #x

// The libraries of the version the program was built against; raises EVideoWriter naming what is
// missing.
const TFFmpeg& Ff() {
    // The lock covers the whole load, so two threads asking at once cannot both fill the table.
    static std::mutex guard;
    static std::unique_ptr<TFFmpeg> loaded;
    std::lock_guard lock(guard);
    if (loaded) return *loaded;
    struct TLib {
        const char* Key;
        const char* Name;
        void* Handle = nullptr;
    };
    TLib libs[] = {{"avutil", LW_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR)},
                   {"swscale", LW_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR)},
                   {"avcodec", LW_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR)},
                   {"avformat", LW_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR)}};
    for (TLib& l : libs) {
        l.Handle = dlopen(l.Name, RTLD_NOW | RTLD_LOCAL);
        if (!l.Handle) {
            // dlerror also clears the message, so it is read once and kept; the library name
            // stands in when there is none.
            const char* why = dlerror();
            throw EVideoWriter(std::string("The video encoder cannot be loaded: ") + (why ? why : l.Name));
        }
    }
    // The table is filled in a local object and stored in loaded after every lookup has succeeded.
    // A failure therefore leaves loaded null, and the next call tries again.
    auto made = std::make_unique<TFFmpeg>();
    auto find = [&libs](const char* lib, const char* name) {
        for (TLib& l : libs)
            if (std::strcmp(l.Key, lib) == 0)
                if (void* f = dlsym(l.Handle, name)) return f;
        throw EVideoWriter(std::string("The video encoder cannot be loaded: lib") + lib + " has no " + name);
    };
#define LW_FFMPEG_RESOLVE(lib, name) made->name = reinterpret_cast<decltype(&::name)>(find(#lib, #name));
    LW_FFMPEG_FUNCTIONS(LW_FFMPEG_RESOLVE)
#undef LW_FFMPEG_RESOLVE
    // The library's own notes (encoder statistics, conversion hints) stay off the program's output.
    made->av_log_set_level(AV_LOG_ERROR);
    // The libraries stay loaded for the rest of the run.
    loaded = std::move(made);
    return *loaded;
}

// Ff, or null where the libraries cannot be loaded (then no codec is available).
const TFFmpeg* FfIfLoadable() {
    try {
        return &Ff();
    } catch (const EVideoWriter&) {
        return nullptr;
    }
}

} // namespace


// A shorter text is padded with zero bytes and characters after the fourth are ignored.
uint32_t StrToFourCC(const std::string& s) {
    char c[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4 && i < s.size(); ++i)
        c[i] = s[i];
    return FourCCToInt(c[0], c[1], c[2], c[3]);
}

// The lowest byte becomes the first character: 0x34363248 gives "H264". The result has four
// characters in every case, so code 0 gives four zero characters and not an empty string.
std::string FourCCToStr(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

namespace {

// The list is static, so the pointers FindVideoCodec returns stay valid for the rest of the run.
// Code 0 is a real entry, the uncompressed format, and does not mean "no codec".
const std::vector<TVideoCodecInfo>& Codecs() {
    static const std::vector<TVideoCodecInfo> list = {
        {FourCCToInt('F', 'M', 'P', '4'), "MPEG-4 Part 2 (FMP4)", "mpeg4", true, 1},
        {FourCCToInt('X', 'V', 'I', 'D'), "Xvid MPEG-4 (XVID)", "libxvid", true, 1},
        {FourCCToInt('D', 'I', 'V', 'X'), "MPEG-4 Part 2, DivX (DIVX)", "mpeg4", true, 1},
        {FourCCToInt('d', 'i', 'v', 'x'), "MPEG-4 Part 2, DivX (divx)", "mpeg4", true, 1},
        {FourCCToInt('H', '2', '6', '4'), "H.264 (H264)", "libx264", true, 1},
        {FourCCToInt('M', 'J', 'P', 'G'), "Motion JPEG (MJPG)", "mjpeg", true, 1},
        {FourCCToInt('M', 'S', 'V', 'C'), "Microsoft Video 1 (MSVC)", "msvideo1", false, 4},
        {FourCCToInt('F', 'F', 'V', '1'), "FFV1, lossless (FFV1)", "ffv1", false, 1},
        {0, "Full Frames (Uncompressed)", "rawvideo", false, 1},
    };
    return list;
}

// The encoder for a codec: Xvid through FFmpeg's own MPEG-4 encoder when libxvid is missing.
const AVCodec* EncoderFor(const TVideoCodecInfo& c) {
    const TFFmpeg* ff = FfIfLoadable();
    if (!ff) return nullptr;
    // The name is looked up in the loaded library, because an FFmpeg build may lack some encoders.
    const AVCodec* e = ff->avcodec_find_encoder_by_name(c.Encoder.c_str());
    if (!e && c.Encoder == "libxvid") e = ff->avcodec_find_encoder_by_name("mpeg4");
    return e;
}

// Chooses by the encoder actually found, so XVID that fell back to mpeg4 gets the format of mpeg4.
// Start sets up the converter from BGRA to the same format.
AVPixelFormat PixelFormatFor(const AVCodec& e) {
    const std::string n = e.name;
    if (n == "rawvideo") return AV_PIX_FMT_BGR24;
    if (n == "msvideo1") return AV_PIX_FMT_RGB555LE;
    if (n == "mjpeg") return AV_PIX_FMT_YUVJ420P;
    if (n == "ffv1") return AV_PIX_FMT_BGR0;
    return AV_PIX_FMT_YUV420P;
}

// Output callback for FFmpeg. write may take fewer bytes than asked, so the loop goes on until the
// whole buffer is out; an interrupted call is repeated, and a write of zero bytes is reported as a
// full disk so that the loop cannot spin forever.
int WritePacket(void* opaque, uint8_t* buf, int size) {
    const int fd = *static_cast<int*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buf + done, static_cast<size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return AVERROR(errno);
        }
        if (n == 0) return AVERROR(ENOSPC);
        done += static_cast<int>(n);
    }
    return size;
}

// Seek callback; the AVI muxer needs it to go back and fill in sizes and counts once they are
// known.
int64_t Seek(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    // This request asks for the file size and must not move the position.
    if (whence == AVSEEK_SIZE) {
        struct stat st {};
        return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is an FFmpeg flag mixed into whence; lseek would not understand it, so it is
    // masked out.
    const off_t r = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return r < 0 ? AVERROR(errno) : static_cast<int64_t>(r);
}

// Negative codes print as their unsigned 32-bit pattern: -22 becomes "ffffffea", eight digits that
// fit the buffer.
std::string Hex(int code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(code));
    return buf;
}

} // namespace

const TVideoCodecInfo* FindVideoCodec(uint32_t FourCC) {
    for (const TVideoCodecInfo& c : Codecs())
        if (c.FourCC == FourCC) return &c;
    return nullptr;
}

bool VideoCodecAvailable(uint32_t FourCC) {
    const TVideoCodecInfo* c = FindVideoCodec(FourCC);
    return c && EncoderFor(*c);
}

// Keeps the order of the codec list and leaves out entries whose encoder is not found; without the
// libraries the result is empty.
std::vector<TVideoCodecInfo> AvailableVideoCodecs() {
    std::vector<TVideoCodecInfo> r;
    for (const TVideoCodecInfo& c : Codecs())
        if (EncoderFor(c)) r.push_back(c);
    return r;
}

// The I/O context keeps the address of Fd, so this object must not move while a file is open; the
// writer holds it by unique_ptr for its whole life.
struct TFFmpegVideoWriter::TImpl {
    int Fd = -1;
    AVFormatContext* Fmt = nullptr;
    AVIOContext* IO = nullptr;
    AVCodecContext* Enc = nullptr;
    AVStream* Stream = nullptr;
    SwsContext* Sws = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    // Set once the header is out. WriteBGRA refuses pictures before that, and Close writes a
    // trailer only if it is set.
    bool HeaderWritten = false;
    bool BottomUp = false;
    // Time stamp of the next picture, counted in frames because the encoder's time base is 1/FPS.
    int64_t Pts = 0;
    int Frames = 0;
    int Width = 0, Height = 0;

    // Releases everything and closes the file without writing a trailer. It copes with a
    // half-finished Start and may be called repeatedly, since what is released is set back to null
    // or -1.
    void Free() noexcept {
        // Nothing of FFmpeg's was made (the libraries may not even be loaded): only the file to close.
        if (!Fmt && !IO && !Enc && !Sws && !Frame && !Packet) {
            if (Fd >= 0) ::close(Fd);
            Fd = -1;
            Stream = nullptr;
            return;
        }
        if (Fmt) {
            // The I/O context is ours and is freed below, so it is detached from the muxer first.
            // The stream belongs to the muxer context and goes with it, which is why Stream is
            // merely cleared.
            Fmt->pb = nullptr;
            Ff().avformat_free_context(Fmt);
            Fmt = nullptr;
        }
        if (IO) {
            // avio_context_free does not free the buffer. It is taken from the context because
            // FFmpeg may have replaced the one Start allocated.
            Ff().av_freep(&IO->buffer);
            Ff().avio_context_free(&IO);
        }
        Ff().avcodec_free_context(&Enc);
        Ff().sws_freeContext(Sws);
        Sws = nullptr;
        Ff().av_frame_free(&Frame);
        Ff().av_packet_free(&Packet);
        if (Fd >= 0) ::close(Fd);
        Fd = -1;
        Stream = nullptr;
        HeaderWritten = false;
        Pts = 0;
        Frames = 0;
    }

    // Sends a picture (nullptr: the end) and writes every packet the encoder has ready.
    int Encode(AVFrame* f) {
        int r = Ff().avcodec_send_frame(Enc, f);
        if (r < 0) return r;
        for (;;) {
            r = Ff().avcodec_receive_packet(Enc, Packet);
            // EAGAIN means the encoder wants more input and EOF that it is drained; both are the
            // normal end of the loop.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
            if (r < 0) return r;
            // The muxer may have changed the stream's time base when the header was written, so
            // the times are converted from the encoder's units.
            Ff().av_packet_rescale_ts(Packet, Enc->time_base, Stream->time_base);
            Packet->stream_index = Stream->index;
            r = Ff().av_interleaved_write_frame(Fmt, Packet);
            if (r < 0) return r;
        }
        // Flushing pushes the bytes through WritePacket now, so a full disk shows up with this
        // picture and not at some later one.
        Ff().avio_flush(Fmt->pb);
        return Fmt->pb->error < 0 ? Fmt->pb->error : 0;
    }
};

TFFmpegVideoWriter::TFFmpegVideoWriter() : F(std::make_unique<TImpl>()) {}

TFFmpegVideoWriter::~TFFmpegVideoWriter() {
    F->Free();
}

bool TFFmpegVideoWriter::IsOpen() const {
    return F->Fd >= 0;
}

// Counts pictures that were encoded without error. Free sets it back to 0, so read it before
// Close.
int TFFmpegVideoWriter::FramesWritten() const {
    return F->Frames;
}

// The writer still owns the descriptor and closes it in Close or Free; it is -1 when no file is
// open.
int TFFmpegVideoWriter::Descriptor() const {
    return F->Fd;
}

// An earlier video still open is dropped without a trailer, and an existing file of this name is
// emptied. Start must follow before pictures can be written.
void TFFmpegVideoWriter::CreateFile(const std::filesystem::path& File) {
    F->Free();
    F->Fd = ::open(File.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (F->Fd < 0) throw EVideoWriter("Cannot create AVI file. Disk full or file in use?", AVERROR(errno));
}

// Needs the file from CreateFile. The steps depend on their order: encoder options before
// avcodec_open2, the stream's parameters after it, and the header after those.
void TFFmpegVideoWriter::Start(int Width, int Height, int FPS, const TVideoOptions& Options) {
    TImpl& f = *F;
    const TVideoCodecInfo* info = FindVideoCodec(Options.FourCC);
    Ff(); // libraries that cannot be loaded are named before the codec is looked for
    const AVCodec* codec = info ? EncoderFor(*info) : nullptr;
    if (!codec) throw EVideoWriter("Cannot make compressed stream. No such compressor found");
    if (f.Fd < 0 || Ff().avformat_alloc_output_context2(&f.Fmt, nullptr, "avi", nullptr) < 0 || !f.Fmt)
        throw EVideoWriter("Cannot create AVI stream.");
    constexpr int kBuffer = 1 << 16;
    auto* buf = static_cast<uint8_t*>(Ff().av_malloc(kBuffer));
    // Write-only context: the 1 marks it writable and there is no read callback. The callbacks get
    // the address of Fd, not its value.
    f.IO = buf ? Ff().avio_alloc_context(buf, kBuffer, 1, &f.Fd, nullptr, WritePacket, Seek) : nullptr;
    if (!f.IO) {
        // Without a context nothing else owns the buffer, so it is freed here; av_free accepts
        // null.
        Ff().av_free(buf);
        throw EVideoWriter("Cannot create AVI stream.");
    }
    f.IO->seekable = AVIO_SEEKABLE_NORMAL;
    f.Fmt->pb = f.IO;
    // Tells FFmpeg that the I/O context was supplied by the caller and is not its to close.
    f.Fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    f.Stream = Ff().avformat_new_stream(f.Fmt, nullptr);
    f.Enc = Ff().avcodec_alloc_context3(codec);
    f.Frame = Ff().av_frame_alloc();
    f.Packet = Ff().av_packet_alloc();
    if (!f.Stream || !f.Enc || !f.Frame || !f.Packet) throw EVideoWriter("Cannot create AVI stream.");

    AVCodecContext& e = *f.Enc;
    e.width = Width;
    e.height = Height;
    e.time_base = AVRational{1, std::max(1, FPS)};
    e.framerate = AVRational{std::max(1, FPS), 1};
    e.pix_fmt = PixelFormatFor(*codec);
    // The chosen code is written as the tag even when several codes share an encoder, so DIVX and
    // FMP4 both use mpeg4 yet stay distinguishable in the file.
    e.codec_tag = Options.FourCC;
    // Without a positive key frame setting there is a key frame at least every 12 pictures.
    e.gop_size = (Options.Flags & kVideoFlagKeyFrames) && Options.KeyFrameEvery > 0 ? Options.KeyFrameEvery : 12;
    e.thread_count = 1;
    if (f.Fmt->oformat->flags & AVFMT_GLOBALHEADER) e.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const std::string name = codec->name;
    // A data rate takes precedence: when it is set, Quality is ignored for all encoders.
    const bool rate = (Options.Flags & kVideoFlagDataRate) && Options.BytesPerSecond > 0;
    if (rate) {
        // Bytes become bits. The widening comes before the multiplication, since 300000000 bytes
        // per second would already overflow 32 bits.
        e.bit_rate = int64_t(Options.BytesPerSecond) * 8;
    } else if (Options.Quality > 0 && (name == "mpeg4" || name == "libxvid" || name == "mjpeg")) {
        // 10000 is the best (qscale 2), 1 the worst (31).
        const int q = std::clamp(Options.Quality, 1, 10000);
        e.flags |= AV_CODEC_FLAG_QSCALE;
        // Integer division drops the fraction: quality 7500 gives 2 + 2500 * 29 / 10000 = 2 + 7 =
        // 9, which is then scaled to FFmpeg's lambda units.
        e.global_quality = FF_QP2LAMBDA * (2 + (10000 - q) * 29 / 10000);
    }
    if (name == "libx264" && !rate) {
        const int q = Options.Quality > 0 ? std::clamp(Options.Quality, 1, 10000) : 7500;
        // CRF runs the other way from Quality: 10000 gives 0, the best, and 7500, also used when
        // no quality is set, gives 51 * 0.25 = 12.75.
        Ff().av_opt_set_double(e.priv_data, "crf", 51.0 * (10000 - q) / 10000.0, 0);
        Ff().av_opt_set(e.priv_data, "preset", "veryfast", 0);
    }
    AVDictionary* opts = nullptr;
    const int opened = Ff().avcodec_open2(f.Enc, codec, &opts);
    Ff().av_dict_free(&opts);
    if (opened < 0) throw EVideoWriter("Cannot make compressed stream. ", opened);
    if (Ff().avcodec_parameters_from_context(f.Stream->codecpar, f.Enc) < 0)
        throw EVideoWriter("Cannot make compressed stream. ");
    f.Stream->codecpar->codec_tag = Options.FourCC;
    f.Stream->time_base = e.time_base;
    f.Stream->avg_frame_rate = e.framerate;
    // Uncompressed AVI frames are 24-bit rows, bottom row first.
    f.BottomUp = name == "rawvideo";
    const int header = Ff().avformat_write_header(f.Fmt, nullptr);
    if (header < 0) throw EVideoWriter("AVIStreamSetFormat Error", header);
    f.HeaderWritten = true;
    Ff().avio_flush(f.Fmt->pb);

    // Format and size must be set before av_frame_get_buffer, which works out the plane sizes from
    // them.
    f.Frame->format = e.pix_fmt;
    f.Frame->width = Width;
    f.Frame->height = Height;
    if (Ff().av_frame_get_buffer(f.Frame, 0) < 0) throw EVideoWriter("Cannot make compressed stream. ");
    // Source and target have the same size, so this converts the pixel format and does not scale.
    f.Sws = Ff().sws_getContext(Width, Height, AV_PIX_FMT_BGRA, Width, Height, e.pix_fmt, SWS_POINT, nullptr,
                           nullptr, nullptr);
    if (!f.Sws) throw EVideoWriter("Cannot make compressed stream. ");
    f.Width = Width;
    f.Height = Height;
}

// Pixels must hold as many rows as the height given to Start, Stride bytes apart, top row first.
void TFFmpegVideoWriter::WriteBGRA(const uint8_t* Pixels, int Stride) {
    TImpl& f = *F;
    if (!f.HeaderWritten) throw EVideoWriter("Add Frame Error (" + Hex(AVERROR(EINVAL)) + ")", AVERROR(EINVAL));
    // The encoder may still hold a reference to the last picture; this gives the frame a buffer of
    // its own before it is overwritten.
    int r = Ff().av_frame_make_writable(f.Frame);
    if (r >= 0) {
        const uint8_t* src[1] = {Pixels};
        int stride[1] = {Stride};
        if (f.BottomUp) {
            // Reading starts at the last row and steps backwards: with a height of 4 and a stride
            // of 1280 it starts at byte 3840 and moves by -1280.
            src[0] = Pixels + static_cast<ptrdiff_t>(Stride) * (f.Height - 1);
            stride[0] = -Stride;
        }
        Ff().sws_scale(f.Sws, src, stride, 0, f.Height, f.Frame->data, f.Frame->linesize);
        f.Frame->pts = f.Pts++;
        r = f.Encode(f.Frame);
    }
    if (r < 0) throw EVideoWriter("Add Frame Error (" + Hex(r) + ")", r);
    ++f.Frames;
}

// Finishes the video and reports the first error met. Without a written header it just closes and
// releases, so calling it with nothing open does no harm.
void TFFmpegVideoWriter::Close() {
    TImpl& f = *F;
    int r = 0;
    if (f.HeaderWritten) {
        r = f.Encode(nullptr);
        // The trailer is written even if draining failed, and the drain's error, being the earlier
        // one, is the one kept.
        const int t = Ff().av_write_trailer(f.Fmt);
        if (r >= 0) r = t;
        Ff().avio_flush(f.Fmt->pb);
        if (r >= 0 && f.Fmt->pb->error < 0) r = f.Fmt->pb->error;
    }
    // Closed here and not in Free because close can report a late write error. Fd is then set to
    // -1 so that Free does not close it a second time.
    if (f.Fd >= 0 && ::close(f.Fd) != 0 && r >= 0) r = AVERROR(errno);
    f.Fd = -1;
    // Everything is released before the exception is raised, so the writer can take a new
    // CreateFile after a failed Close.
    f.Free();
    if (r < 0) throw EVideoWriter("Add Frame Error (" + Hex(r) + ")", r);
}

// Gives up without draining the encoder or writing a trailer; the unfinished file is left on disk.
void TFFmpegVideoWriter::Abort() noexcept {
    F->Free();
}

} // namespace lw
