/*
 * Turns a path, a memory block or caller callbacks into a playable sound. CreateSoundLocked opens
 * a KitDecoder on the source to learn its format, then either decodes it all into pcm or, for
 * streams, compressed samples and modules, keeps the source so that StartDecoding can open a
 * separate decoder for a channel. The decoder reads through the Virtual functions, which make the
 * three kinds of source look like one file, and hands the bytes to libsndfile or libopenmpt.
 * Sounds are created, read and released under the system's mutex.
 */
#include <cmath>
#include <cstdio>
#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>
#include "Platform/AudioKit/AudioKitInternal.h"

namespace
{
// Decoded samples of one sound: the data decides how much it takes, within
// a bound that no sound of a game comes near (a corrupt header cannot make
// the decoder ask for more than this).
constexpr uint64_t kMaxDecodedSamples = uint64_t(1) << 28;
// These two limits apply both to the raw format a caller passes and to what a file's header
// claims.
constexpr int kMaxSoundChannels = 8;
constexpr int kMaxSoundRate = 384000;
// Counted in 16-bit units with the ending zero, so the longest accepted name has 4095 units.
constexpr size_t kMaxPathUnits = 4096;
// A module is parsed from its whole file at once; no game's music comes
// near this, and a declared size past it is refused before anything is read.
constexpr uint64_t kMaxModuleBytes = uint64_t(64) << 20;
// Modules render as stereo at the mixer's own rate.
constexpr int kModuleChannels = 2;

// The callbacks below show libsndfile a file of m_Size bytes that starts at 0, even when the data
// is a part in the middle of a larger file.
sf_count_t VirtualLength(void* user) { return static_cast<KitDecoder*>(user)->m_Size; }

sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user)
{
    KitDecoder& d = *static_cast<KitDecoder*>(user);
    int64_t target = 0;
    switch (whence)
    {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = d.m_Position + offset; break;
        case SEEK_END: target = d.m_Size + offset; break;
        default: return -1;
    }
    // The position just past the last byte is valid, as in a real file; a read there returns 0.
    // With 100 bytes, SEEK_END with offset -10 gives 90.
    if (target < 0 || target > d.m_Size)
        return -1;
    // The callback source has a position of its own, so it moves first, and m_Position follows
    // only if that worked. Memory and file sources need nothing here, because VirtualRead works
    // from m_Position.
    if (d.m_Callbacks != nullptr && d.m_Callbacks->seek(d.m_CallbackHandle, uint32_t(target)) != kAudioKitOK)
        return -1;
    d.m_Position = target;
    return target;
}

sf_count_t VirtualRead(void* out, sf_count_t count, void* user)
{
    KitDecoder& d = *static_cast<KitDecoder*>(user);
    if (count <= 0 || d.m_Position >= d.m_Size)
        return 0;
    const int64_t available = d.m_Size - d.m_Position;
    // Cut to what is left, which keeps a file part from running on into the data behind it: 30
    // bytes asked at position 90 of 100 give 10.
    const int64_t n = count < available ? count : available;
    if (d.m_Callbacks != nullptr)
    {
        uint32_t got = 0;
        const int result = d.m_Callbacks->read(d.m_CallbackHandle, out, uint32_t(n), &got);
        // A callback that reports more than was asked for must not push m_Position past the bytes
        // it could have written.
        got = got > uint32_t(n) ? uint32_t(n) : got;
        // Set anew by every callback read, so it tells why the latest one fell short: data still
        // to come, or a real end or error. OpenModule turns it into the "not ready" result.
        d.m_Stalled = result == kAudioKitErrNotReady;
        d.m_Position += int64_t(got);
        return sf_count_t(got);
    }
    if (d.m_Memory != nullptr)
    {
        std::memcpy(out, d.m_Memory + d.m_Position, size_t(n));
        d.m_Position += n;
        return n;
    }
    FILE* file = static_cast<FILE*>(d.m_File);
    // Places the file anew for each read, as VirtualSeek leaves it alone. A part that starts at
    // byte 1000, read at position 24, comes from byte 1024.
    if (std::fseek(file, long(d.m_Base + d.m_Position), SEEK_SET) != 0)
        return 0;
    const size_t got = std::fread(out, 1, size_t(n), file);
    d.m_Position += int64_t(got);
    return sf_count_t(got);
}

// The decoder opens for reading, but libsndfile's callback table has a write entry to fill; it
// accepts no bytes.
sf_count_t VirtualWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VirtualTell(void* user) { return static_cast<KitDecoder*>(user)->m_Position; }

int ContainerType(int format)
{
    // The format word packs container, encoding and byte order together; the mask leaves the
    // container, and SampleFormat masks out the encoding from the same word.
    switch (format & SF_FORMAT_TYPEMASK)
    {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
            return kAudioKitSoundTypeWAV;
        case SF_FORMAT_OGG: return kAudioKitSoundTypeOGGVorbis;
        case SF_FORMAT_FLAC: return kAudioKitSoundTypeFLAC;
        case SF_FORMAT_MPEG: return kAudioKitSoundTypeMPEG;
        case SF_FORMAT_RAW: return kAudioKitSoundTypeRaw;
        default: return kAudioKitSoundTypeUnknown;
    }
}

void SampleFormat(int format, int& kitFormat, int& bits)
{
    // Encoded formats have no sample width of their own and report 16 bits. Doubles report as
    // 32-bit float, since the decoder delivers floats anyway.
    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: kitFormat = kAudioKitSoundFormatPCM8; bits = 8; break;
        case SF_FORMAT_PCM_16: kitFormat = kAudioKitSoundFormatPCM16; bits = 16; break;
        case SF_FORMAT_PCM_24: kitFormat = kAudioKitSoundFormatPCM24; bits = 24; break;
        case SF_FORMAT_PCM_32: kitFormat = kAudioKitSoundFormatPCM32; bits = 32; break;
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE: kitFormat = kAudioKitSoundFormatPCMFloat; bits = 32; break;
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS: kitFormat = kAudioKitSoundFormatVorbis; bits = 16; break;
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III: kitFormat = kAudioKitSoundFormatMPEG; bits = 16; break;
        default: kitFormat = kAudioKitSoundFormatPCM16; bits = 16; break;
    }
}

int RawSubtype(int kitFormat)
{
    // Headerless data has to be plain PCM or float; 0 stands for any other format, and Open
    // refuses it as an invalid parameter.
    switch (kitFormat)
    {
        case kAudioKitSoundFormatPCM8: return SF_FORMAT_PCM_S8;
        case kAudioKitSoundFormatPCM16: return SF_FORMAT_PCM_16;
        case kAudioKitSoundFormatPCM24: return SF_FORMAT_PCM_24;
        case kAudioKitSoundFormatPCM32: return SF_FORMAT_PCM_32;
        case kAudioKitSoundFormatPCMFloat: return SF_FORMAT_FLOAT;
        default: return 0;
    }
}

bool IsTrackerType(int type)
{
    return type == kAudioKitSoundTypeIT || type == kAudioKitSoundTypeMOD || type == kAudioKitSoundTypeS3M || type == kAudioKitSoundTypeXM;
}

// The module library opens many more formats than these four; the others
// have no type a clip could name, so they are refused like any other file
// the kit does not know.
int ModuleType(const char* name)
{
    if (name == nullptr)
        return kAudioKitSoundTypeUnknown;
    if (std::strcmp(name, "it") == 0)
        return kAudioKitSoundTypeIT;
    if (std::strcmp(name, "mod") == 0)
        return kAudioKitSoundTypeMOD;
    if (std::strcmp(name, "s3m") == 0)
        return kAudioKitSoundTypeS3M;
    if (std::strcmp(name, "xm") == 0)
        return kAudioKitSoundTypeXM;
    return kAudioKitSoundTypeUnknown;
}

char* CopyText(const char* text, size_t length)
{
    // The length excludes the terminator, which is added here, so the text need not end in a zero
    // itself. The caller owns the copy and frees it with the same persistent type.
    char* copy = static_cast<char*>(KitAllocate(length + 1, kAudioKitMemoryPersistent));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A UTF-16 name (ended by a zero unit) as UTF-8; null when it has no end
// within the bound.
char* Utf16ToUtf8(const char16_t* units)
{
    size_t count = 0;
    // The bound is tested before the unit is read, so a name without an end is not followed past
    // the limit.
    while (count < kMaxPathUnits && units[count] != 0)
        ++count;
    if (count == kMaxPathUnits)
        return nullptr;
    KitVector<char> out;
    // Three bytes a unit is the worst case: a single unit takes up to 3 bytes, and a surrogate
    // pair takes 4 for its two units.
    out.reserve(count * 3 + 1);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t c = units[i];
        // A high and a low surrogate join into one code point: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600, and the extra step skips the second unit. A surrogate without its
        // partner becomes the replacement character U+FFFD, since UTF-8 cannot carry it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        // The lead byte tells the length and the others carry six bits apiece: 0xE9 becomes C3 A9,
        // 0x20AC becomes E2 82 AC, and 0x1F600 becomes F0 9F 98 80.
        if (c < 0x80)
            out.push_back(char(c));
        else if (c < 0x800)
        {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return CopyText(out.data(), out.size());
}
// The whole of a callback source, for a sample that keeps its encoded bytes:
// afterwards the sound reads its copy and never the callbacks again.
int CopyCallbackBytes(KitSound& sound)
{
    const KitByteSource source = sound.source;
    uint32_t size = 0;
    void* handle = nullptr;
    // This is an open of its own, beside the one the probing decoder still holds, so the callbacks
    // must allow two handles on one name at a time.
    int result = source.callbacks->open(source.name, &size, &handle);
    if (result != kAudioKitOK)
        return result;
    uint8_t* bytes = static_cast<uint8_t*>(KitAllocate(size_t(size) + 1, kAudioKitMemorySample));
    uint32_t got = 0;
    result = size == 0 ? kAudioKitErrFileBad : source.callbacks->read(handle, bytes, size, &got);
    source.callbacks->close(handle);
    // An end-of-file result is fine as long as all the bytes came, because a read up to the last
    // byte may report it. A short count fails even when the callback says OK.
    if ((result != kAudioKitOK && result != kAudioKitErrFileEOF) || got != size)
    {
        KitFree(bytes, kAudioKitMemorySample);
        // "Not ready" is passed on as it is, so that the caller can tell a download still under
        // way from damaged data.
        return result == kAudioKitErrNotReady ? kAudioKitErrNotReady : kAudioKitErrFileBad;
    }
    // The sound owns the block through ownedBytes; source.memory is a second pointer to it for the
    // decoders and must not be freed as well.
    sound.ownedBytes = bytes;
    sound.source = KitByteSource();
    sound.source.memory = bytes;
    sound.source.size = size;
    return kAudioKitOK;
}
} // namespace

KitDecoder::~KitDecoder() { Close(); }

void KitDecoder::Close()
{
    // The libraries are closed before the file or callback handle they read through. Clearing the
    // pointers makes a second Close do nothing, which matters because Open begins with one and the
    // destructor ends with one.
    if (m_Handle != nullptr)
        sf_close(static_cast<SNDFILE*>(m_Handle));
    m_Handle = nullptr;
    if (m_Module != nullptr)
        openmpt_module_destroy(static_cast<openmpt_module*>(m_Module));
    m_Module = nullptr;
    if (m_File != nullptr)
        std::fclose(static_cast<FILE*>(m_File));
    m_File = nullptr;
    if (m_Callbacks != nullptr && m_CallbackHandle != nullptr)
        m_Callbacks->close(m_CallbackHandle);
    m_Callbacks = nullptr;
    m_CallbackHandle = nullptr;
}

int KitDecoder::Open(const KitByteSource& source, const KitRawFormat& raw, int typeHint)
{
    // Errors below simply return and leave what was opened so far in the members; the next Close,
    // at the latest the destructor's, releases it.
    Close();
    m_Memory = source.memory;
    m_Position = 0;
    m_Stalled = false;
    if (source.callbacks != nullptr)
    {
        uint32_t size = 0;
        void* handle = nullptr;
        const int opened = source.callbacks->open(source.name, &size, &handle);
        // m_Callbacks is still null here, so Close will not try to close a handle that was not
        // opened.
        if (opened != kAudioKitOK)
            return opened;
        m_Callbacks = source.callbacks;
        m_CallbackHandle = handle;
        m_Base = 0;
        m_Size = int64_t(size);
    }
    else if (source.memory != nullptr)
    {
        m_Base = 0;
        m_Size = int64_t(source.size);
    }
    else
    {
        if (source.path == nullptr)
            return kAudioKitErrInvalidParam;
        FILE* file = std::fopen(source.path, "rb");
        if (file == nullptr)
            return kAudioKitErrFileNotFound;
        m_File = file;
        if (std::fseek(file, 0, SEEK_END) != 0)
            return kAudioKitErrFileBad;
        const long total = std::ftell(file);
        // Tested before the subtraction below, which is unsigned and would wrap to a huge length
        // for an offset past the end.
        if (total < 0 || uint64_t(total) < source.fileOffset)
            return kAudioKitErrFileBad;
        const uint64_t left = uint64_t(total) - source.fileOffset;
        // In a file of 5000 bytes with offset 1000, 4000 are left: a size of 4500 is refused, and
        // a size of 0 means all 4000.
        if (source.size > left)
            return kAudioKitErrFileBad;
        m_Base = int64_t(source.fileOffset);
        m_Size = int64_t(source.size != 0 ? source.size : left);
    }

    // A type is a hint of what to try first, not a promise: a clip that
    // names a module may still hold a sound file.
    const bool moduleFirst = !raw.raw && IsTrackerType(typeHint);
    int moduleResult = kAudioKitErrFormat;
    if (moduleFirst)
    {
        moduleResult = OpenModule();
        // "Not ready" ends the attempt too: with bytes still missing, trying the other library
        // would prove nothing about the format.
        if (moduleResult == kAudioKitOK || moduleResult == kAudioKitErrNotReady)
            return moduleResult;
        m_Stalled = false;
        // The module attempt may have read to the end of the data, and libsndfile has to find the
        // header at the start.
        if (VirtualSeek(0, SEEK_SET, this) != 0)
            return kAudioKitErrFormat;
    }

    SF_VIRTUAL_IO io = {&VirtualLength, &VirtualSeek, &VirtualRead, &VirtualWrite, &VirtualTell};
    SF_INFO info = {};
    // Raw data has no header, so libsndfile must be told the layout beforehand. For other files
    // info stays zeroed and the library fills it in.
    if (raw.raw)
    {
        const int subtype = RawSubtype(raw.format);
        if (subtype == 0 || raw.channels < 1 || raw.channels > kMaxSoundChannels || raw.rate < 1 || raw.rate > kMaxSoundRate)
            return kAudioKitErrInvalidParam;
        info.format = SF_FORMAT_RAW | subtype;
        info.channels = raw.channels;
        info.samplerate = raw.rate;
    }
    // The decoder passes itself as the callbacks' user pointer, so it has to stay at the same
    // address while the handle is open.
    SNDFILE* handle = sf_open_virtual(&io, SFM_READ, &info, this);
    if (handle == nullptr)
    {
        if (raw.raw)
            return kAudioKitErrFormat;
        // The module library has already seen this data, so its first answer is returned instead
        // of parsing again.
        if (moduleFirst)
            return moduleResult;
        // Not a sound file: a clip whose type says nothing (or says
        // something else) may still hold a module. Only the wait for bytes
        // still to come is worth telling apart from "not a format we know".
        const int module = OpenModule();
        // A download whose header has not arrived fails in libsndfile like any unknown file; the
        // module attempt then reads the bytes again and can report "not ready". Its other errors
        // become a plain format error.
        return module == kAudioKitOK || module == kAudioKitErrNotReady ? module : int(kAudioKitErrFormat);
    }
    m_Handle = handle;
    // The handle is already stored in m_Handle, so returning here leaves it for Close.
    if (info.channels < 1 || info.channels > kMaxSoundChannels || info.samplerate < 1 || info.samplerate > kMaxSoundRate)
        return kAudioKitErrFormat;
    m_Channels = info.channels;
    m_Rate = info.samplerate;
    // The header's count is a hint; 0 stands for unknown or for more than the kit would hold.
    m_FramesHint = info.frames > 0 && uint64_t(info.frames) * uint64_t(info.channels) <= kMaxDecodedSamples ? int64_t(info.frames) : 0;
    m_Type = ContainerType(info.format);
    SampleFormat(info.format, m_Format, m_Bits);
    return kAudioKitOK;
}

int KitDecoder::OpenModule()
{
    if (m_Size <= 0)
        return kAudioKitErrFormat;
    if (uint64_t(m_Size) > kMaxModuleBytes)
        return kAudioKitErrMemory;
    // The library parses the whole file from memory; a file part or a
    // download is read into a copy first, which it no longer needs once
    // the module is made.
    const uint8_t* bytes = m_Memory;
    uint8_t* copy = nullptr;
    if (bytes == nullptr)
    {
        // A failed libsndfile attempt may have left the position and the stalled flag anywhere, so
        // both start over.
        m_Stalled = false;
        if (VirtualSeek(0, SEEK_SET, this) != 0)
            return kAudioKitErrFileBad;
        copy = static_cast<uint8_t*>(KitAllocate(size_t(m_Size), kAudioKitMemoryStreamDecode));
        if (copy == nullptr)
            return kAudioKitErrMemory;
        int64_t got = 0;
        // One read may deliver less than asked, so reading goes on until the file is whole or a
        // read brings nothing.
        while (got < m_Size)
        {
            const sf_count_t n = VirtualRead(copy + got, m_Size - got, this);
            if (n <= 0)
                break;
            got += int64_t(n);
        }
        if (got != m_Size)
        {
            // A part of a module is of no use to the parser, so the copy is dropped, and a later
            // Open reads everything again.
            KitFree(copy, kAudioKitMemoryStreamDecode);
            return m_Stalled ? kAudioKitErrNotReady : kAudioKitErrFileBad;
        }
        bytes = copy;
    }
    // At the song's end the library would fade out for a while past the
    // length it reports; a sound ends where its length says.
    const openmpt_module_initial_ctl controls[] = {{"play.at_end", "stop"}, {nullptr, nullptr}};
    int error = OPENMPT_ERROR_OK;
    openmpt_module* module = openmpt_module_create_from_memory2(bytes, size_t(m_Size), &openmpt_log_func_silent, nullptr,
        &openmpt_error_func_store, nullptr, &error, nullptr, controls);
    // Freed whether or not the module was made; for a memory source copy is null, and the caller's
    // bytes are left alone.
    KitFree(copy, kAudioKitMemoryStreamDecode);
    if (module == nullptr)
        return error == OPENMPT_ERROR_OUT_OF_MEMORY ? kAudioKitErrMemory : kAudioKitErrFormat;
    const char* typeName = openmpt_module_get_metadata(module, "type");
    const int type = ModuleType(typeName);
    // The library allocated this string, so it goes back through the library's own function, after
    // ModuleType has compared it.
    openmpt_free_string(typeName);
    // Played once: the length is the song's, up to its end or to where it
    // would repeat itself. A song whose length cannot be worked out, or
    // that runs past what a sound may hold, is refused.
    openmpt_module_set_repeat_count(module, 0);
    const double frames = openmpt_module_get_duration_seconds(module) * double(kKitOutputRate);
    // Written as negated comparisons so that NaN is refused as well. The upper bound is 2^28
    // samples, or 134217728 stereo frames: about 46 minutes at 48000 Hz.
    if (type == kAudioKitSoundTypeUnknown || !(frames >= 1.0) || !(frames * kModuleChannels <= double(kMaxDecodedSamples)))
    {
        openmpt_module_destroy(module);
        return kAudioKitErrFormat;
    }
    // The members are set after the last check, so a refused module is destroyed above and the
    // decoder does not keep a pointer to it.
    m_Module = module;
    m_Channels = kModuleChannels;
    m_Rate = kKitOutputRate;
    m_FramesHint = int64_t(frames);
    m_Type = type;
    m_Format = kAudioKitSoundFormatPCMFloat;
    m_Bits = 32;
    return kAudioKitOK;
}

int64_t KitDecoder::Read(float* out, int64_t frames)
{
    // Lengths here are in frames and out receives frames times channels floats. Fewer frames than
    // asked for means the data has ended or cannot be read further, and CreateSoundLocked stops
    // decoding on that.
    if (m_Module != nullptr)
    {
        // The library may render less than asked before the song's end.
        int64_t done = 0;
        while (done < frames)
        {
            const size_t got = openmpt_module_read_interleaved_float_stereo(static_cast<openmpt_module*>(m_Module), m_Rate,
                size_t(frames - done), out + done * kModuleChannels);
            if (got == 0)
                break;
            done += int64_t(got);
        }
        return done;
    }
    if (m_Handle == nullptr || frames <= 0)
        return 0;
    // The library returns converted floats whatever the encoding, so one mixing path serves all
    // formats.
    const sf_count_t got = sf_readf_float(static_cast<SNDFILE*>(m_Handle), out, frames);
    return got > 0 ? int64_t(got) : 0;
}

bool KitDecoder::Seek(int64_t frame)
{
    if (m_Module != nullptr)
    {
        // The library seeks to the start of a row; the frames from there to
        // the one asked for are rendered and dropped, so a seek lands where
        // a read from the start would have been.
        openmpt_module* module = static_cast<openmpt_module*>(m_Module);
        const double target = double(frame) / double(m_Rate);
        const double at = openmpt_module_set_position_seconds(module, target);
        // For frame 96000 at 48000 Hz the target is 2.0 s. If the row starts at 1.92 s, 0.08 s or
        // 3840 frames are dropped: seven reads of 512 and one of 256. Rounding keeps a tiny error
        // in the seconds from costing a frame.
        int64_t skip = int64_t(std::llround((target - at) * double(m_Rate)));
        float scratch[512 * kModuleChannels];
        while (skip > 0)
        {
            const size_t got = openmpt_module_read_interleaved_float_stereo(module, m_Rate, size_t(skip < 512 ? skip : 512), scratch);
            if (got == 0)
                break;
            skip -= int64_t(got);
        }
        return true;
    }
    if (m_Handle == nullptr)
        return false;
    // The seek counts as done only if the library landed on the very frame asked for.
    return sf_seek(static_cast<SNDFILE*>(m_Handle), frame, SEEK_SET) == frame;
}

// ---- Creation

int KitSystem::CreateSoundLocked(const void* nameOrData, uint32_t mode, const AudioKitCreateSoundInfo* info, KitSound** out)
{
    *out = nullptr;
    // Runs with the system's mutex held by the caller. What nameOrData points to depends on the
    // mode and info: a name for the callbacks, the sound's bytes, or a path in UTF-16 or plain
    // chars.
    if (nameOrData == nullptr)
        return kAudioKitErrInvalidParam;
    // Raw data counts as memory, so this check also guarantees the info that the raw settings
    // below read without a test of their own.
    const bool memory = (mode & (kAudioKitModeOpenMemory | kAudioKitModeOpenRaw)) != 0;
    if (memory && (info == nullptr || info->length == 0))
        return kAudioKitErrInvalidParam;
    const int suggested = info != nullptr ? info->suggestedType : 0;

    KitSound* sound = KitNew<KitSound>(kAudioKitMemoryPersistent);
    sound->system = this;
    sound->userData = info != nullptr ? info->userData : nullptr;
    sound->mode = mode;
    // A caller may leave out either choice; 2D and no looping are filled in, so later code finds a
    // flag from both pairs.
    if ((mode & (kAudioKitMode2D | kAudioKitMode3D)) == 0)
        sound->mode |= kAudioKitMode2D;
    if ((mode & (kAudioKitModeLoopOff | kAudioKitModeLoopNormal)) == 0)
        sound->mode |= kAudioKitModeLoopOff;
    if ((mode & kAudioKitModeOpenRaw) != 0)
    {
        sound->raw.raw = true;
        sound->raw.format = info->format;
        sound->raw.channels = info->numChannels;
        sound->raw.rate = info->defaultFrequency;
    }

    // Callbacks win over the memory flags. The name pointer is stored as it is, so for a stream it
    // must stay valid as long as the sound can start decoding, because the source is opened again
    // then.
    if (info != nullptr && info->fileCallbacks != nullptr)
    {
        sound->source.callbacks = info->fileCallbacks;
        sound->source.name = nameOrData;
    }
    else if (memory)
    {
        sound->source.memory = static_cast<const uint8_t*>(nameOrData);
        sound->source.size = info->length;
    }
    else
    {
        // Paths are copied, so the caller's string may go away after this call. The copy is null
        // for a UTF-16 name that is too long.
        sound->ownedPath = (mode & kAudioKitModeUnicode) != 0 ? Utf16ToUtf8(static_cast<const char16_t*>(nameOrData))
                                                             : CopyText(static_cast<const char*>(nameOrData), std::strlen(static_cast<const char*>(nameOrData)));
        if (sound->ownedPath == nullptr)
        {
            KitFree(sound->ownedPath, kAudioKitMemoryPersistent);
            KitDelete(sound, kAudioKitMemoryPersistent);
            return kAudioKitErrInvalidParam;
        }
        sound->source.path = sound->ownedPath;
        sound->source.fileOffset = info != nullptr ? info->fileOffset : 0;
        sound->source.size = info != nullptr ? info->length : 0;
    }

    const bool stream = (mode & kAudioKitModeCreateStream) != 0;
    // With both flags given, streaming wins and no encoded copy is made.
    bool compressed = !stream && (mode & kAudioKitModeCreateCompressedSample) != 0;
    KitDecoder* decoder = KitNew<KitDecoder>(kAudioKitMemoryStreamDecode);
    // Streams are opened here as well, which finds a bad source at creation and supplies the
    // format. This decoder is for probing and full decoding; playing channels get theirs from
    // StartDecoding.
    int result = decoder->Open(sound->source, sound->raw, suggested);
    // A module asked for as a decoded sample is kept as a module and
    // rendered as it plays: decoded whole, a song takes hundreds of times
    // the bytes of its file, and a few bytes of a damaged one can describe
    // an hour of it.
    if (result == kAudioKitOK && !stream && IsTrackerType(decoder->GetContainerType()))
        compressed = true;
    if (result == kAudioKitOK)
    {
        sound->channels = decoder->GetChannels();
        sound->defaultFrequency = float(decoder->GetRate());
        sound->type = sound->raw.raw ? int(kAudioKitSoundTypeRaw) : decoder->GetContainerType();
        sound->format = decoder->GetSampleFormat();
        sound->bits = decoder->GetBits();
        if (stream || compressed)
        {
            sound->decodesPerChannel = true;
            sound->isStream = stream;
            // Can be 0 when the header gives no usable length, and GetLength then reports 0.
            sound->frames = uint64_t(decoder->GetFrameCountHint());
            // A compressed sample keeps its own copy of the encoded bytes
            // (a memory stream reads the caller's, which must outlive it).
            if (compressed && sound->source.callbacks != nullptr)
                result = CopyCallbackBytes(*sound);
            else if (compressed && memory)
            {
                // The size in source stays valid, as the copy has the same length. A compressed
                // sample from a path makes no copy; it keeps ownedPath and reads the file again
                // for each decoder.
                sound->ownedBytes = static_cast<uint8_t*>(KitAllocate(size_t(info->length), kAudioKitMemorySample));
                std::memcpy(sound->ownedBytes, nameOrData, info->length);
                sound->source.memory = sound->ownedBytes;
            }
        }
        else
        {
            // Decoded in chunks until the data ends: the header's frame
            // count is not trusted for the allocation.
            const int64_t chunk = 16384;
            const uint64_t channelCount = uint64_t(sound->channels);
            for (;;)
            {
                const size_t old = sound->pcm.size();
                // Checked before the buffer grows, so the limit bounds the allocation itself and
                // not just the result.
                if (old + uint64_t(chunk) * channelCount > kMaxDecodedSamples)
                {
                    result = kAudioKitErrMemory;
                    break;
                }
                sound->pcm.resize(old + size_t(chunk) * size_t(channelCount));
                const int64_t got = decoder->Read(sound->pcm.data() + old, chunk);
                // Trims the unused end. A stereo sound of 20000 frames grows to 32768 floats, then
                // to 65536, reads the last 3616 frames and is cut to 40000 floats, which makes
                // 20000 frames below.
                sound->pcm.resize(old + size_t(got) * size_t(channelCount));
                if (got < chunk)
                    break;
            }
            sound->pcm.shrink_to_fit();
            sound->frames = sound->pcm.size() / channelCount;
            // Nothing but the data describes where a file part ends, so the
            // sample no longer needs the source.
            sound->source = KitByteSource();
        }
    }
    KitDelete(decoder, kAudioKitMemoryStreamDecode);
    // The sound is not in the list yet, so freeing its parts is all the cleanup there is; parts
    // that were not made are null, which KitFree accepts.
    if (result != kAudioKitOK)
    {
        KitFree(sound->ownedPath, kAudioKitMemoryPersistent);
        KitFree(sound->ownedBytes, kAudioKitMemorySample);
        KitDelete(sound, kAudioKitMemoryPersistent);
        return result;
    }
    // A fully decoded sample does not open its file again. The pointer is cleared because
    // ReleaseSoundLocked frees it too.
    if (!sound->decodesPerChannel)
    {
        KitFree(sound->ownedPath, kAudioKitMemoryPersistent);
        sound->ownedPath = nullptr;
    }
    sounds.push_back(sound);
    *out = sound;
    return kAudioKitOK;
}

void KitSystem::ReleaseSoundLocked(KitSound* sound)
{
    // Channels are stopped before anything is freed, since their decoders may be reading
    // ownedBytes. The caller holds the mutex.
    StopChannelsOfSound(sound);
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        if (sounds[i] == sound)
        {
            sounds.erase(sounds.begin() + long(i));
            break;
        }
    }
    KitFree(sound->ownedPath, kAudioKitMemoryPersistent);
    KitFree(sound->ownedBytes, kAudioKitMemorySample);
    KitDelete(sound, kAudioKitMemoryPersistent);
}

int KitSystem::StartDecoding(KitChannelSlot& slot, KitSound& sound)
{
    KitDecoder* decoder = KitNew<KitDecoder>(kAudioKitMemoryStreamDecode);
    // Passing the type found at creation sends a module straight to the module library instead of
    // through a failed libsndfile attempt.
    const int result = decoder->Open(sound.source, sound.raw, sound.type);
    // The slot is filled in after the open succeeded, so a failure leaves it as it was. The slot
    // must not still own a decoder or window, as both pointers are overwritten.
    if (result != kAudioKitOK)
    {
        KitDelete(decoder, kAudioKitMemoryStreamDecode);
        return result;
    }
    // The window holds one stream buffer of decoded frames.
    int64_t capacity = int64_t(streamBufferBytes) / (int64_t(sound.channels) * 2);
    if (capacity < 1024)
        capacity = 1024;
    slot.decoder = decoder;
    slot.window = static_cast<float*>(KitAllocate(size_t(capacity) * size_t(sound.channels) * sizeof(float), kAudioKitMemoryStreamDecode));
    slot.windowCapacity = capacity;
    slot.windowStart = 0;
    slot.windowCount = 0;
    slot.decoderAtEnd = false;
    return kAudioKitOK;
}

// ---- Sound operations

int AudioKitSound::Release()
{
    KitSound* sound = Kit(this);
    // Fetched before the release, because the sound is gone afterwards while the lock still has to
    // unlock the system's mutex. The caller's pointer is invalid once this returns.
    KitSystem* system = sound->system;
    std::lock_guard<std::mutex> lock(system->mutex);
    system->ReleaseSoundLocked(sound);
    return kAudioKitOK;
}

int AudioKitSound::GetFormat(int* type, int* format, int* channels, int* bits)
{
    KitSound* sound = Kit(this);
    std::lock_guard<std::mutex> lock(sound->system->mutex);
    // Null pointers are skipped, so a caller can ask for just the values it needs; GetDefaults
    // works the same way.
    if (type != nullptr)
        *type = sound->type;
    if (format != nullptr)
        *format = sound->format;
    if (channels != nullptr)
        *channels = sound->channels;
    if (bits != nullptr)
        *bits = sound->bits;
    return kAudioKitOK;
}

int AudioKitSound::GetDefaults(float* frequency, int* priority)
{
    KitSound* sound = Kit(this);
    std::lock_guard<std::mutex> lock(sound->system->mutex);
    if (frequency != nullptr)
        *frequency = sound->defaultFrequency;
    if (priority != nullptr)
        *priority = sound->priority;
    return kAudioKitOK;
}

int AudioKitSound::GetLength(uint32_t* length, uint32_t unit)
{
    KitSound* sound = Kit(this);
    if (length == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(sound->system->mutex);
    // Worked out in 64 bits and held at 0xFFFFFFFF, so a very long sound reads as the maximum
    // instead of wrapping. Milliseconds are rounded down: 66150 frames at 44100 Hz give 1500.
    uint64_t value = 0;
    if (unit == kAudioKitTimeUnitMS)
        value = uint64_t(double(sound->frames) * 1000.0 / double(sound->defaultFrequency));
    else if (unit == kAudioKitTimeUnitPCM)
        value = sound->frames;
    else
        return kAudioKitErrInvalidParam;
    *length = value > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(value);
    return kAudioKitOK;
}

int AudioKitSound::GetMode(uint32_t* mode)
{
    KitSound* sound = Kit(this);
    if (mode == nullptr)
        return kAudioKitErrInvalidParam;
    std::lock_guard<std::mutex> lock(sound->system->mutex);
    *mode = sound->mode;
    return kAudioKitOK;
}

int AudioKitSound::SetMode(uint32_t mode)
{
    KitSound* sound = Kit(this);
    std::lock_guard<std::mutex> lock(sound->system->mutex);
    // Setting one flag of a pair clears its opposite, and a pair the caller does not mention stays
    // as it is: a 2D sound given LoopNormal stays 2D. If both flags of a pair are passed, the
    // later test wins, so the result is LoopNormal or 3D. Other bits are ignored, because they
    // took effect at creation.
    if ((mode & kAudioKitModeLoopOff) != 0)
        sound->mode = (sound->mode & ~uint32_t(kAudioKitModeLoopNormal)) | kAudioKitModeLoopOff;
    if ((mode & kAudioKitModeLoopNormal) != 0)
        sound->mode = (sound->mode & ~uint32_t(kAudioKitModeLoopOff)) | kAudioKitModeLoopNormal;
    if ((mode & kAudioKitMode2D) != 0)
        sound->mode = (sound->mode & ~uint32_t(kAudioKitMode3D)) | kAudioKitMode2D;
    if ((mode & kAudioKitMode3D) != 0)
        sound->mode = (sound->mode & ~uint32_t(kAudioKitMode2D)) | kAudioKitMode3D;
    return kAudioKitOK;
}

int AudioKitSound::GetUserData(void** userData)
{
    KitSound* sound = Kit(this);
    if (userData == nullptr)
        return kAudioKitErrInvalidParam;
    // The pointer is the one from the creation info, handed back untouched, or null if the sound
    // was made without info.
    std::lock_guard<std::mutex> lock(sound->system->mutex);
    *userData = sound->userData;
    return kAudioKitOK;
}
