/*
 * Reads video files into RGBA frames and sound tracks into float samples, and writes small MPEG-4
 * clips with an optional tone, all through the FFmpeg libraries. A reader's Open builds a State
 * with the demuxer and decoder; ReadNextFrame then feeds it packets until a frame comes out, and
 * SeekTo resets it for reading from another place. ReadMediaAudio runs the same kind of loop to
 * the end in one call, with handles of its own. Both readers go through OpenMediaInput and
 * OpenDecoder, which hold them to the allowed formats. Without TEVLO_HAVE_VIDEO_DECODER the same
 * functions exist but report that nothing can be played or written.
 */
#include "Platform/Video/VideoFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if TEVLO_HAVE_VIDEO_DECODER
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}
#endif

#if TEVLO_HAVE_VIDEO_DECODER
namespace
{
std::string AvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// The libraries' own chatter about damaged data stays out of the log; the
// reader reports what it means for the caller.
void QuietLibraries()
{
    // The log level belongs to the whole process; the static initialiser sets it once, even when
    // several threads get here together.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

// Reader and writer both test their sides here before any buffer size is computed from them.
bool SideInRange(int side) { return side > 0 && side <= VideoFileReader::kMaxFrameSide; }

// What the player reads: files only (a name cannot reach the network or
// another protocol), in the containers and codecs movies are made in. The
// libraries know hundreds of rarely used formats whose decoders damaged
// data can drive out of their buffers; none of them is opened.
constexpr const char* kAllowedProtocols = "file";
constexpr const char* kAllowedContainers = "matroska,webm,mov,mp4,m4a";
// These are names of decoders, not of codecs, so one codec can need several entries, as mp3 and
// mp3float do.
constexpr const char* kAllowedCodecs =
    "mpeg4,h264,hevc,vp8,vp9,libdav1d,av1,"
    "aac,mp3,mp3float,vorbis,libvorbis,opus,libopus,flac,pcm_u8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s32le,pcm_f32le,pcm_f64le";

// Compares whole entries by length and then by text, so "mp" does not match "mp3" and "mp3" does
// not match "mp3float".
bool InList(const char* name, const char* list)
{
    const std::string wanted(name);
    for (const char* p = list; *p != 0;)
    {
        const char* end = std::strchr(p, ',');
        const size_t length = end != nullptr ? size_t(end - p) : std::strlen(p);
        if (wanted.size() == length && std::strncmp(p, name, length) == 0)
            return true;
        // Steps over the comma too, or after the last entry stops on the terminator, which ends
        // the loop.
        p += length + (end != nullptr ? 1 : 0);
    }
    return false;
}

// Opens `path` as a local file of one of the allowed containers; the
// codecs the stream probe opens are held to the allowed ones as well.
int OpenMediaInput(AVFormatContext** format, const std::string& path)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kAllowedProtocols, 0);
    av_dict_set(&options, "format_whitelist", kAllowedContainers, 0);
    av_dict_set(&options, "codec_whitelist", kAllowedCodecs, 0);
    // The lists must be in place before this call, because the format is probed inside it. The
    // library leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike. After a failure the format pointer is null and the callers' cleanup has
    // nothing to close.
    const int r = avformat_open_input(format, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    return r;
}

// Opens a decoder the allowed list holds.
int OpenDecoder(AVCodecContext* codec, const AVCodec* decoder)
{
    // The decoder was picked by the stream's codec, not by this list, so its name is checked
    // before it is opened.
    if (!InList(decoder->name, kAllowedCodecs))
        return AVERROR_DECODER_NOT_FOUND;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "codec_whitelist", kAllowedCodecs, 0);
    const int r = avcodec_open2(codec, decoder, &options);
    av_dict_free(&options);
    return r;
}

// Converts a decoded frame to RGBA, bottom row first, into `out`. The
// scaler's vector code writes whole blocks past a row's last pixel, so it
// writes into `scratch`, whose rows are padded and aligned, and the rows are
// copied from there bottom first.
bool ConvertFrame(SwsContext*& sws, const AVFrame& frame, std::vector<uint8_t>& scratch, std::vector<uint8_t>& out)
{
    const int w = frame.width, h = frame.height;
    // Returns the old context while size and pixel format stay the same; otherwise it frees the
    // old one and makes a new one. The caller's pointer must therefore take the result, null
    // included, or it would be freed a second time later.
    sws = sws_getCachedContext(sws, w, h, AVPixelFormat(frame.format), w, h, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    if (sws == nullptr)
        return false;
    constexpr size_t kAlign = 64;
    const size_t rowBytes = size_t(w) * 4;
    // Rounds up to a multiple of 64 and leaves at least 64 spare bytes per row. A width of 48
    // gives 192 bytes, and (192 + 127) / 64 * 64 makes a stride of 256.
    const size_t stride = (rowBytes + 2 * kAlign - 1) / kAlign * kAlign;
    // One spare row takes writes past the last one, and the extra 64 bytes leave room to move the
    // start up to an aligned address.
    scratch.resize(stride * size_t(h + 1) + kAlign);
    uint8_t* base = scratch.data();
    // The outer remainder keeps an already aligned address where it is instead of moving it by 64.
    base += (kAlign - reinterpret_cast<uintptr_t>(base) % kAlign) % kAlign;
    uint8_t* rows[4] = {base, nullptr, nullptr, nullptr};
    const int strides[4] = {int(stride), 0, 0, 0};
    if (sws_scale(sws, frame.data, frame.linesize, 0, h, rows, strides) != h)
        return false;
    out.resize(rowBytes * size_t(h));
    // Row y goes to row h - 1 - y without its padding, so `out` is tightly packed. With 32 rows,
    // row 0 lands in row 31.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + size_t(h - 1 - y) * rowBytes, base + size_t(y) * stride, rowBytes);
    return true;
}
} // namespace

// Owns every library handle of an open video. The free functions accept null, so a State that Open
// gives up on halfway is released by the same destructor.
struct VideoFileReader::State
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    std::vector<uint8_t> scratch;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    double timeBase = 0.0;
    // Time of the last frame handed out, from which a frame without a timestamp gets its own; -1
    // until a frame is read after opening or seeking.
    double lastTime = -1.0;
    // Set once the decoder has been told that no more packets follow.
    bool draining = false;
    // Set at the end and after errors in reading; ReadNextFrame then answers kEndOfVideo until
    // SeekTo clears it.
    bool finished = false;

    ~State()
    {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

bool IsVideoDecoderAvailable() { return true; }

// Both are defined below State so that its full type is known where m_State is created and
// destroyed.
VideoFileReader::VideoFileReader() = default;
VideoFileReader::~VideoFileReader() = default;

bool VideoFileReader::IsOpen() const { return m_State != nullptr; }

// Clears the reported values along with the handles. Open starts with this, so after a failed Open
// the reader is closed and nothing of the previous file remains.
void VideoFileReader::Close()
{
    m_State.reset();
    m_Width = m_Height = 0;
    m_Duration = m_FrameRate = 0.0;
    m_HasAudio = false;
}

// Everything is built in a local State that moves into m_State at the very end. Each early return
// frees it, and the size, rate and length are set after the last point that can fail.
bool VideoFileReader::Open(const std::string& path, std::string& error)
{
    Close();
    QuietLibraries();
    auto state = std::make_unique<State>();
    int r = OpenMediaInput(&state->format, path);
    if (r < 0)
    {
        error = "\"" + path + "\" cannot be read as a video file (" + AvErrorText(r) + ")";
        return false;
    }
    // Reads ahead into the file, since some containers do not state all stream parameters in their
    // header.
    r = avformat_find_stream_info(state->format, nullptr);
    if (r < 0)
    {
        error = "\"" + path + "\" holds no readable streams (" + AvErrorText(r) + ")";
        return false;
    }
    const AVCodec* decoder = nullptr;
    state->stream = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (state->stream < 0 || decoder == nullptr)
    {
        error = "\"" + path + "\" has no video track that can be decoded";
        return false;
    }
    const AVStream* stream = state->format->streams[state->stream];
    const AVCodecParameters* parameters = stream->codecpar;
    // The size comes from the file, so it is checked before a decoder is set up for it.
    if (!SideInRange(parameters->width) || !SideInRange(parameters->height))
    {
        error = "\"" + path + "\" has a video size out of range (" + std::to_string(parameters->width) + " x " + std::to_string(parameters->height) + ")";
        return false;
    }
    state->codec = avcodec_alloc_context3(decoder);
    if (state->codec == nullptr || avcodec_parameters_to_context(state->codec, parameters) < 0)
    {
        error = "\"" + path + "\": the video decoder cannot be set up";
        return false;
    }
    // Decoding stays on the calling thread.
    state->codec->thread_count = 1;
    r = OpenDecoder(state->codec, decoder);
    if (r < 0)
    {
        error = "\"" + path + "\": the video decoder cannot be opened (" + AvErrorText(r) + ")";
        return false;
    }
    state->frame = av_frame_alloc();
    state->packet = av_packet_alloc();
    if (state->frame == nullptr || state->packet == nullptr)
    {
        error = "\"" + path + "\": out of memory";
        return false;
    }
    // Seconds per timestamp tick: with a time base of 1/1000, a timestamp of 300 is 0.3 seconds.
    state->timeBase = av_q2d(stream->time_base);
    m_Width = parameters->width;
    m_Height = parameters->height;
    // The container counts its length in AV_TIME_BASE units, microseconds, so 800000 is 0.8
    // seconds. The track's own length, in its time base, is the fallback; with neither, the 0 set
    // by Close stands.
    if (state->format->duration != AV_NOPTS_VALUE && state->format->duration > 0)
        m_Duration = double(state->format->duration) / AV_TIME_BASE;
    else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        m_Duration = double(stream->duration) * state->timeBase;
    // Falls back to the stream's base rate when no average is known. A rate of 0 means unknown,
    // and ReadNextFrame tests for that before dividing by it.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    m_FrameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    // No decoder is asked for here, so a sound track counts even if ReadMediaAudio then refuses to
    // decode it.
    m_HasAudio = av_find_best_stream(state->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    if (!std::isfinite(m_Duration) || m_Duration < 0.0)
        m_Duration = 0.0;
    m_State = std::move(state);
    return true;
}

// Asks the decoder for a frame first and reads another packet when it wants more, because one
// packet may yield no frame or several. `out` changes only when kFrameRead is returned, and its
// pixel storage is reused from call to call.
VideoFileReader::ReadResult VideoFileReader::ReadNextFrame(VideoFrame& out, std::string& error)
{
    if (m_State == nullptr || m_State->finished)
        return kEndOfVideo;
    State& s = *m_State;
    // Packets the decoder refuses in a row before the data counts as
    // damaged beyond use.
    constexpr int kMaxRefusedPackets = 32;
    int refused = 0;
    for (;;)
    {
        int r = avcodec_receive_frame(s.codec, s.frame);
        if (r == 0)
        {
            // Callers rely on the size reported by Open, so a stream that switches size midway
            // ends with an error.
            if (s.frame->width != m_Width || s.frame->height != m_Height)
            {
                av_frame_unref(s.frame);
                s.finished = true;
                error = "the video's frames change size";
                return kReadError;
            }
            const int64_t pts = s.frame->best_effort_timestamp;
            // Without a timestamp the frame follows the last one by one frame length: after 0.3 at
            // 10 frames a second comes 0.4. With an unknown rate the time stays the same.
            double time = pts != AV_NOPTS_VALUE ? double(pts) * s.timeBase : s.lastTime + (m_FrameRate > 0.0 ? 1.0 / m_FrameRate : 0.0);
            if (!std::isfinite(time))
                time = s.lastTime;
            const bool converted = ConvertFrame(s.sws, *s.frame, s.scratch, out.pixels);
            av_frame_unref(s.frame);
            if (!converted)
            {
                s.finished = true;
                error = "a video frame cannot be converted to RGBA";
                return kReadError;
            }
            out.width = m_Width;
            out.height = m_Height;
            out.time = time;
            s.lastTime = time;
            return kFrameRead;
        }
        if (r == AVERROR_EOF)
        {
            s.finished = true;
            return kEndOfVideo;
        }
        if (r != AVERROR(EAGAIN))
        {
            s.finished = true;
            error = "the video's data is damaged (" + AvErrorText(r) + ")";
            return kReadError;
        }
        // No packet is left to give, so a decoder that still asks for one ends the video; reading
        // on would loop forever.
        if (s.draining)
        {
            s.finished = true;
            return kEndOfVideo;
        }
        r = av_read_frame(s.format, s.packet);
        if (r < 0)
        {
            // The end of the file (or of what can be read of it): the
            // decoder hands out what it still holds.
            avcodec_send_packet(s.codec, nullptr);
            s.draining = true;
            continue;
        }
        // Packets of other tracks, such as sound, are dropped.
        if (s.packet->stream_index == s.stream)
        {
            r = avcodec_send_packet(s.codec, s.packet);
            // EAGAIN is not counted as a refusal. The 33rd refusal in a row gives up, and an
            // accepted packet starts the count again, so scattered damage is skipped.
            if (r < 0 && r != AVERROR(EAGAIN) && ++refused > kMaxRefusedPackets)
            {
                av_packet_unref(s.packet);
                s.finished = true;
                error = "the video's data is damaged (" + AvErrorText(r) + ")";
                return kReadError;
            }
            if (r >= 0)
                refused = 0;
        }
        // Each packet read holds a reference that must be released before the next read, whether
        // or not it was sent.
        av_packet_unref(s.packet);
    }
}

// Moves to a key frame at or before the time asked for, so the next frame read may be earlier than
// `seconds`. Negative and non-finite times go to the start. A failed seek leaves the reading flags
// as they were.
bool VideoFileReader::SeekTo(double seconds, std::string& error)
{
    if (m_State == nullptr)
    {
        error = "no video is open";
        return false;
    }
    State& s = *m_State;
    const double t = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    // Seconds become ticks of the track: 0.5 at a time base of 1/1000 is 500.
    const int64_t target = s.timeBase > 0.0 ? int64_t(t / s.timeBase) : 0;
    const int r = av_seek_frame(s.format, s.stream, target, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
    {
        error = "the video cannot seek (" + AvErrorText(r) + ")";
        return false;
    }
    // Drops frames held from the old position. It also takes the decoder out of the drained state,
    // without which it would accept no packets after the end was reached.
    avcodec_flush_buffers(s.codec);
    s.draining = false;
    s.finished = false;
    s.lastTime = -1.0;
    return true;
}

namespace
{
// One decoded audio frame appended to `out` as interleaved floats; false
// for a sample format this reader does not know.
bool AppendAudioFrame(const AVFrame& frame, int channels, std::vector<float>& out)
{
    const AVSampleFormat format = AVSampleFormat(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    // Maps a planar format to its packed twin, so one switch serves both layouts; `planar` decides
    // where a sample is found.
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    const int count = frame.nb_samples;
    const size_t base = out.size();
    // The room is made before the format is checked. On false the new samples are partly unset,
    // and the caller clears them all.
    out.resize(base + size_t(count) * size_t(channels));
    for (int ch = 0; ch < channels; ++ch)
    {
        const uint8_t* data = planar ? frame.extended_data[ch] : frame.extended_data[0];
        for (int k = 0; k < count; ++k)
        {
            // For stereo, sample 3 of channel 1 is element 7 of packed data but element 3 of the
            // second plane. Either way it is stored at base + 7.
            const size_t index = planar ? size_t(k) : size_t(k) * size_t(channels) + size_t(ch);
            float v = 0.0f;
            switch (packed)
            {
                // Unsigned bytes are centred on 128: 0 becomes -1, 128 becomes 0 and 255 about
                // 0.992.
                case AV_SAMPLE_FMT_U8: v = (float(data[index]) - 128.0f) / 128.0f; break;
                case AV_SAMPLE_FMT_S16: v = float(reinterpret_cast<const int16_t*>(data)[index]) / 32768.0f; break;
                case AV_SAMPLE_FMT_S32: v = float(double(reinterpret_cast<const int32_t*>(data)[index]) / 2147483648.0); break;
                case AV_SAMPLE_FMT_FLT: v = reinterpret_cast<const float*>(data)[index]; break;
                case AV_SAMPLE_FMT_DBL: v = float(reinterpret_cast<const double*>(data)[index]); break;
                default: return false;
            }
            // Float tracks can hold NaN, which the clamp below would let through.
            if (!std::isfinite(v))
                v = 0.0f;
            out[base + size_t(k) * size_t(channels) + size_t(ch)] = std::clamp(v, -1.0f, 1.0f);
        }
    }
    return true;
}
} // namespace

// Decodes the whole sound track at once. A file without one succeeds with no samples, and the
// samples are empty after a failure too, so callers need the result to tell the two apart.
bool ReadMediaAudio(const std::string& path, MediaAudio& out, std::string& error)
{
    QuietLibraries();
    out = MediaAudio();
    // Releases whatever has been created so far at every return below.
    struct Files
    {
        AVFormatContext* format = nullptr;
        AVCodecContext* codec = nullptr;
        AVFrame* frame = nullptr;
        AVPacket* packet = nullptr;
        ~Files()
        {
            av_frame_free(&frame);
            av_packet_free(&packet);
            avcodec_free_context(&codec);
            avformat_close_input(&format);
        }
    } f;
    int r = OpenMediaInput(&f.format, path);
    if (r < 0)
    {
        error = "\"" + path + "\" cannot be read as a media file (" + AvErrorText(r) + ")";
        return false;
    }
    r = avformat_find_stream_info(f.format, nullptr);
    if (r < 0)
    {
        error = "\"" + path + "\" holds no readable streams (" + AvErrorText(r) + ")";
        return false;
    }
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(f.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index < 0)
        return true;
    if (decoder == nullptr)
    {
        error = "\"" + path + "\" has a sound track that cannot be decoded";
        return false;
    }
    const AVCodecParameters* parameters = f.format->streams[index]->codecpar;
    const int channels = parameters->ch_layout.nb_channels;
    const int rate = parameters->sample_rate;
    // Checked before decoding, since the channel count multiplies the sizes computed for each
    // frame.
    if (channels < 1 || channels > kMaxMediaAudioChannels || rate < 1 || rate > kMaxMediaAudioRate)
    {
        error = "\"" + path + "\" has a sound track of " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz, out of range";
        return false;
    }
    f.codec = avcodec_alloc_context3(decoder);
    if (f.codec == nullptr || avcodec_parameters_to_context(f.codec, parameters) < 0)
    {
        error = "\"" + path + "\": the sound decoder cannot be set up";
        return false;
    }
    f.codec->thread_count = 1;
    r = OpenDecoder(f.codec, decoder);
    f.frame = av_frame_alloc();
    f.packet = av_packet_alloc();
    // The result of OpenDecoder is kept in r across the two allocations, so one test covers all
    // three.
    if (r < 0 || f.frame == nullptr || f.packet == nullptr)
    {
        error = "\"" + path + "\": the sound decoder cannot be opened (" + AvErrorText(r) + ")";
        return false;
    }
    const size_t limit = kMaxMediaAudioSamples;
    constexpr int kMaxRefusedPackets = 32;
    int refused = 0;
    bool draining = false;
    for (;;)
    {
        r = avcodec_receive_frame(f.codec, f.frame);
        if (r == 0)
        {
            // A frame with fewer channels than expected would make AppendAudioFrame read planes
            // that are not there.
            const bool sameShape = f.frame->ch_layout.nb_channels == channels && f.frame->sample_rate == rate;
            // The limit counts samples over all channels, so 1000 stereo samples count as 2000. It
            // is tested before the append, which would already grow the buffer.
            const bool appended = sameShape && out.samples.size() + size_t(f.frame->nb_samples) * size_t(channels) <= limit &&
                AppendAudioFrame(*f.frame, channels, out.samples);
            av_frame_unref(f.frame);
            if (!appended)
            {
                error = sameShape ? "\"" + path + "\": the sound track is too long or of an unknown sample format"
                                  : "\"" + path + "\": the sound track changes its channels or rate";
                out.samples.clear();
                return false;
            }
            continue;
        }
        // Either the decoder reports its end or, once draining, it asks for data that no longer
        // exists.
        if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && draining))
            break;
        if (r != AVERROR(EAGAIN))
        {
            error = "\"" + path + "\": the sound data is damaged (" + AvErrorText(r) + ")";
            out.samples.clear();
            return false;
        }
        r = av_read_frame(f.format, f.packet);
        if (r < 0)
        {
            // An empty packet makes the decoder give out the frames it still holds.
            avcodec_send_packet(f.codec, nullptr);
            draining = true;
            continue;
        }
        if (f.packet->stream_index == index)
        {
            r = avcodec_send_packet(f.codec, f.packet);
            if (r < 0 && r != AVERROR(EAGAIN) && ++refused > kMaxRefusedPackets)
            {
                av_packet_unref(f.packet);
                error = "\"" + path + "\": the sound data is damaged (" + AvErrorText(r) + ")";
                out.samples.clear();
                return false;
            }
            if (r >= 0)
                refused = 0;
        }
        av_packet_unref(f.packet);
    }
    // Set after the loop, so a failed read leaves the defaults here.
    out.sampleRate = rate;
    out.channels = channels;
    return true;
}

// Writes frameCount frames drawn by `drawFrame`, bottom row first, and a tone if toneHz is above
// 0. The file is created after the settings have been checked and the encoders opened, so refusals
// up to that point leave no file behind.
bool WriteVideoClip(const std::string& path, const VideoClipSettings& settings, const std::function<void(int frame, uint8_t* rgba)>& drawFrame,
                    std::string& error)
{
    QuietLibraries();
    // Sides must be even because the encoder's YUV 4:2:0 format stores colour at half the width
    // and height.
    if (!SideInRange(settings.width) || !SideInRange(settings.height) || settings.width % 2 != 0 || settings.height % 2 != 0 || settings.frameRate <= 0 ||
        settings.frameCount <= 0)
    {
        error = "the clip's size, rate or length is out of range";
        return false;
    }
    AVFormatContext* format = nullptr;
    // The container is chosen by the ending of the file name.
    int r = avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str());
    if (r < 0 || format == nullptr)
    {
        error = "no container for \"" + path + "\" (" + AvErrorText(r) + ")";
        return false;
    }
    // Frees everything at each return. The file is closed before the format context that holds its
    // handle goes, and `opened` tells whether there is one to close.
    struct Cleanup
    {
        AVFormatContext* format;
        AVCodecContext* codec = nullptr;
        AVCodecContext* audio = nullptr;
        SwsContext* sws = nullptr;
        AVFrame* frame = nullptr;
        AVFrame* audioFrame = nullptr;
        AVPacket* packet = nullptr;
        bool opened = false;
        ~Cleanup()
        {
            sws_freeContext(sws);
            av_frame_free(&frame);
            av_frame_free(&audioFrame);
            avcodec_free_context(&audio);
            av_packet_free(&packet);
            avcodec_free_context(&codec);
            if (opened)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    } c{format};
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = encoder != nullptr ? avformat_new_stream(format, nullptr) : nullptr;
    c.codec = encoder != nullptr ? avcodec_alloc_context3(encoder) : nullptr;
    if (stream == nullptr || c.codec == nullptr)
    {
        error = "no MPEG-4 video encoder";
        return false;
    }
    AVCodecContext* codec = c.codec;
    codec->width = settings.width;
    codec->height = settings.height;
    // One tick per frame, so frame i simply has timestamp i.
    codec->time_base = AVRational{1, settings.frameRate};
    codec->framerate = AVRational{settings.frameRate, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // A key frame at least every four frames gives seeks places to land.
    codec->gop_size = 4;
    codec->max_b_frames = 0;
    codec->thread_count = 1;
    // A fixed, fine quantiser: the frames stay close to what was drawn.
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    codec->global_quality = FF_QP2LAMBDA * 2;
    // Some containers keep the codec's headers in the file header instead of in the packets. The
    // flag must be set before the encoder opens.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    r = avcodec_open2(codec, encoder, nullptr);
    if (r < 0 || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
    {
        error = "the video encoder cannot be opened (" + AvErrorText(r) + ")";
        return false;
    }
    stream->time_base = codec->time_base;
    AVStream* audioStream = nullptr;
    if (settings.toneHz > 0)
    {
        // A tone must lie below half the sample rate to be representable: at 22050 Hz, 440 passes
        // and 12000 does not.
        if (settings.audioRate < 8000 || settings.audioRate > kMaxMediaAudioRate || settings.toneHz * 2 >= settings.audioRate)
        {
            error = "the clip's tone or sound rate is out of range";
            return false;
        }
        const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        // Any answer but a clear yes counts as a refusal. The tests look for "PCM" in the message.
        if (pcm == nullptr || avformat_query_codec(format->oformat, AV_CODEC_ID_PCM_S16LE, FF_COMPLIANCE_NORMAL) != 1)
        {
            error = "\"" + path + "\": the container takes no 16-bit PCM sound";
            return false;
        }
        audioStream = avformat_new_stream(format, nullptr);
        c.audio = avcodec_alloc_context3(pcm);
        if (audioStream == nullptr || c.audio == nullptr)
        {
            error = "no sound encoder";
            return false;
        }
        c.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        c.audio->sample_rate = settings.audioRate;
        av_channel_layout_default(&c.audio->ch_layout, 1);
        c.audio->time_base = AVRational{1, settings.audioRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            c.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        r = avcodec_open2(c.audio, pcm, nullptr);
        if (r < 0 || avcodec_parameters_from_context(audioStream->codecpar, c.audio) < 0)
        {
            error = "the sound encoder cannot be opened (" + AvErrorText(r) + ")";
            return false;
        }
        audioStream->time_base = c.audio->time_base;
    }
    r = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0)
    {
        error = "\"" + path + "\" cannot be written (" + AvErrorText(r) + ")";
        return false;
    }
    c.opened = true;
    // The streams must all be added by now, and writing the header may change their time bases.
    r = avformat_write_header(format, nullptr);
    if (r < 0)
    {
        error = "the clip's header cannot be written (" + AvErrorText(r) + ")";
        return false;
    }
    c.frame = av_frame_alloc();
    c.packet = av_packet_alloc();
    if (c.frame == nullptr || c.packet == nullptr)
    {
        error = "out of memory";
        return false;
    }
    c.frame->format = codec->pix_fmt;
    c.frame->width = codec->width;
    c.frame->height = codec->height;
    if (av_frame_get_buffer(c.frame, 0) < 0)
    {
        error = "out of memory";
        return false;
    }
    c.sws = sws_getContext(settings.width, settings.height, AV_PIX_FMT_RGBA, settings.width, settings.height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                           nullptr, nullptr);
    if (c.sws == nullptr)
    {
        error = "no pixel conversion to the encoder's format";
        return false;
    }
    std::vector<uint8_t> rgba(size_t(settings.width) * size_t(settings.height) * 4);
    // Moves finished packets from an encoder to the file. EAGAIN means that it wants more input
    // and EOF that it is flushed; both are normal ends.
    auto drainFrom = [&](AVCodecContext* from, AVStream* to) -> bool {
        for (;;)
        {
            const int e = avcodec_receive_packet(from, c.packet);
            if (e == AVERROR(EAGAIN) || e == AVERROR_EOF)
                return true;
            if (e < 0)
                return false;
            // Every frame lasts one tick, the last one too (the container
            // gives the clip's length from it).
            if (c.packet->duration <= 0)
                c.packet->duration = 1;
            // The muxer may have picked other ticks than the encoder: 3 at 1/10 becomes 300 at
            // 1/1000. The duration is filled in first because it is rescaled here as well.
            av_packet_rescale_ts(c.packet, from->time_base, to->time_base);
            c.packet->stream_index = to->index;
            if (av_interleaved_write_frame(format, c.packet) < 0)
                return false;
        }
    };
    auto drain = [&]() { return drainFrom(codec, stream); };
    // The tone's samples that belong to video frame i, sent before it.
    int64_t toneWritten = 0;
    auto writeTone = [&](int frameIndex) -> bool {
        if (audioStream == nullptr)
            return true;
        // Counted from the start of the clip so that rounding does not add up: 44100 Hz at 24
        // frames a second ends at 1837, then 3675, giving 1837 and 1838 samples. The 64-bit
        // product keeps long clips from overflowing.
        const int64_t end = int64_t(frameIndex + 1) * settings.audioRate / settings.frameRate;
        const int count = int(end - toneWritten);
        if (count <= 0)
            return true;
        // A new frame each time, since the count can change and the encoder may still hold the
        // last one.
        av_frame_free(&c.audioFrame);
        c.audioFrame = av_frame_alloc();
        if (c.audioFrame == nullptr)
            return false;
        c.audioFrame->format = AV_SAMPLE_FMT_S16;
        c.audioFrame->sample_rate = settings.audioRate;
        c.audioFrame->nb_samples = count;
        if (av_channel_layout_copy(&c.audioFrame->ch_layout, &c.audio->ch_layout) < 0 || av_frame_get_buffer(c.audioFrame, 0) < 0)
            return false;
        int16_t* samples = reinterpret_cast<int16_t*>(c.audioFrame->data[0]);
        // The clamp keeps each sample within the 16-bit range.
        const double level = std::clamp(double(settings.toneLevel), 0.0, 1.0) * 32767.0;
        for (int k = 0; k < count; ++k)
        {
            // Time runs on from the samples already written, so the wave continues without a jump
            // between frames.
            const double t = double(toneWritten + k) / double(settings.audioRate);
            samples[k] = int16_t(std::lround(level * std::sin(2.0 * M_PI * double(settings.toneHz) * t)));
        }
        c.audioFrame->pts = toneWritten;
        toneWritten = end;
        return avcodec_send_frame(c.audio, c.audioFrame) >= 0 && drainFrom(c.audio, audioStream);
    };
    for (int i = 0; i < settings.frameCount; ++i)
    {
        // A callback that draws nothing gives black frames rather than the previous picture.
        std::fill(rgba.begin(), rgba.end(), uint8_t(0));
        drawFrame(i, rgba.data());
        // The encoder may still refer to the last picture's buffer; this makes a copy if so.
        if (av_frame_make_writable(c.frame) < 0)
        {
            error = "out of memory";
            return false;
        }
        // Starts at the last row and steps backwards, which turns bottom-first rows into the
        // top-first order the encoder takes. At 16 by 16 that is byte 960 and a step of -64.
        const uint8_t* rows[4] = {rgba.data() + size_t(settings.height - 1) * size_t(settings.width) * 4, nullptr, nullptr, nullptr};
        const int strides[4] = {-settings.width * 4, 0, 0, 0};
        sws_scale(c.sws, rows, strides, 0, settings.height, c.frame->data, c.frame->linesize);
        c.frame->pts = i;
        if (!writeTone(i) || avcodec_send_frame(codec, c.frame) < 0 || !drain())
        {
            error = "a frame of the clip cannot be encoded";
            return false;
        }
    }
    // A null frame flushes an encoder. The sound and then the pictures are flushed before the
    // trailer, after which no packet can be written.
    const bool audioEnded = audioStream == nullptr || (avcodec_send_frame(c.audio, nullptr) >= 0 && drainFrom(c.audio, audioStream));
    if (!audioEnded || avcodec_send_frame(codec, nullptr) < 0 || !drain() || av_write_trailer(format) < 0)
    {
        error = "the clip cannot be finished";
        return false;
    }
    return true;
}

#else

// Empty, but it must be defined for the members that hold a State to compile.
struct VideoFileReader::State
{
};

bool IsVideoDecoderAvailable() { return false; }
VideoFileReader::VideoFileReader() = default;
VideoFileReader::~VideoFileReader() = default;
bool VideoFileReader::IsOpen() const { return false; }
void VideoFileReader::Close() {}
bool VideoFileReader::Open(const std::string& path, std::string& error)
{
    error = "\"" + path + "\" cannot be played: this build has no video decoder";
    return false;
}
// Open fails in this build, so there is no frame to give; the end is reported without an error
// text.
VideoFileReader::ReadResult VideoFileReader::ReadNextFrame(VideoFrame&, std::string&) { return kEndOfVideo; }
bool VideoFileReader::SeekTo(double, std::string& error)
{
    error = "no video is open";
    return false;
}
bool ReadMediaAudio(const std::string& path, MediaAudio& out, std::string& error)
{
    // Reset as in the decoding build, so no samples from an earlier call remain.
    out = MediaAudio();
    error = "\"" + path + "\" cannot be played: this build has no media decoder";
    return false;
}
bool WriteVideoClip(const std::string&, const VideoClipSettings&, const std::function<void(int, uint8_t*)>&, std::string& error)
{
    error = "this build has no video encoder";
    return false;
}

#endif
