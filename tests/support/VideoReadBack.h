#pragma once
// Reads a video file back with libavformat: its size, rate, FOURCC, the number of frames that
// decode, and the last one as BGRA (tests of the movie capture).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <filesystem>
#include <string>

#include "uPixels32.h"
#include "uVideoWriter.h"

namespace lw::test {

struct TReadBack {
    int Width = 0, Height = 0, Frames = 0;
    double FPS = 0;
    std::string Tag;
    TPixels32 Last; // BGRA of the last decoded frame
};

// Decodes every frame of the file's video stream.
inline TReadBack ReadVideo(const std::filesystem::path& file) {
    TReadBack r;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, file.c_str(), nullptr, nullptr) < 0) return r;
    avformat_find_stream_info(fmt, nullptr);
    const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (si >= 0) {
        AVStream* st = fmt->streams[si];
        r.FPS = av_q2d(st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate);
        r.Tag = FourCCToStr(st->codecpar->codec_tag);
        const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
        AVCodecContext* ctx = avcodec_alloc_context3(dec);
        avcodec_parameters_to_context(ctx, st->codecpar);
        avcodec_open2(ctx, dec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto drain = [&] {
            while (avcodec_receive_frame(ctx, frame) == 0) {
                ++r.Frames;
                r.Width = frame->width;
                r.Height = frame->height;
                r.Last.SetSize(frame->width, frame->height);
                SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                                 frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT,
                                                 nullptr, nullptr, nullptr);
                uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(r.Last.Pixels.data())};
                int stride[1] = {frame->width * 4};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
                sws_freeContext(sws);
            }
        };
        while (av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == si && avcodec_send_packet(ctx, pkt) >= 0) drain();
            av_packet_unref(pkt);
        }
        avcodec_send_packet(ctx, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }
    avformat_close_input(&fmt);
    return r;
}

// The file's descriptor goes away after some frames, as when the disk is pulled.
class TDyingWriter : public TFFmpegVideoWriter {
public:
    explicit TDyingWriter(int framesBeforeDeath) : FLeft(framesBeforeDeath) {}
    void WriteBGRA(const uint8_t* Pixels, int Stride) override {
        if (FLeft-- == 0) ::close(Descriptor());
        TFFmpegVideoWriter::WriteBGRA(Pixels, Stride);
    }

private:
    int FLeft;
};

} // namespace lw::test
