/*
 * Turns a clip's encoded bytes, a range of a resource file or a web download into a kit sound, and
 * starts channels on it. LoadSound is the common path: it releases the old sounds, has CreateSound
 * choose the source, then copies the format the kit reports into the clip. CreateChannel plays
 * m_Sound, rebuilds it, or takes an idle entry of m_StreamInstances, depending on the kind of
 * clip. Once a non-stream sound is made from m_AudioData those bytes are dropped, and Reload has
 * to fetch them from disk again.
 */
#include "Runtime/Audio/AudioClip.h"
#include <algorithm>
#include <cctype>
#include <type_traits>
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Player/WebDownloadAccess.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Decides for CreationMode whether data kept compressed in memory becomes a compressed sample; the
// other types are opened as a stream over the same bytes.
bool IsCompressedSampleType(int type)
{
    switch (type)
    {
        case 2:
        case kAudioTypeIT:
        case kAudioTypeMOD:
        case kAudioTypeMPEG:
        case kAudioTypeS3M:
        case kAudioTypeWAV:
        case kAudioTypeXM:
        case 22:
            return true;
        default:
            return false;
    }
}

bool NeedsAccurateTime(int type)
{
    return type == kAudioTypeIT || type == kAudioTypeMOD || type == kAudioTypeMPEG || type == kAudioTypeS3M || type == kAudioTypeXM;
}

// The channel ended for whoever played it: its user data names the source,
// directly or through a one-shot record (lowest bit set).
void TellOwnerChannelEnded(AudioKitChannel channel)
{
    void* userData = nullptr;
    if (channel.GetUserData(&userData) != kAudioKitOK || userData == nullptr)
        return;
    // The records are aligned, so the lowest bit of their address is free to serve as a mark:
    // 0x1001 means the record at 0x1000, while 0x1000 is the source itself.
    const uintptr_t bits = reinterpret_cast<uintptr_t>(userData);
    AudioSource* source = (bits & 1u) != 0 ? reinterpret_cast<AudioSource::OneShot*>(bits & ~uintptr_t(1))->source : static_cast<AudioSource*>(userData);
    if (source != nullptr)
        source->ChannelEnded(channel);
}
} // namespace

int AudioTypeFromExtension(const std::string& extension)
{
    // Matching ignores case but expects no leading dot: "MP3" is found, ".mp3" gives the unknown
    // type.
    std::string lower = extension;
    // The unsigned char parameter matters, because tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "it")
        return kAudioTypeIT;
    if (lower == "mod")
        return kAudioTypeMOD;
    if (lower == "mp2" || lower == "mp3")
        return kAudioTypeMPEG;
    if (lower == "ogg")
        return kAudioTypeOGGVorbis;
    if (lower == "s3m")
        return kAudioTypeS3M;
    if (lower == "wav")
        return kAudioTypeWAV;
    if (lower == "xm")
        return kAudioTypeXM;
    return kAudioTypeUnknown;
}

AudioClip::AudioClip(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

AudioClip::~AudioClip()
{
    ReleaseSounds();
    // The sounds read the download: it goes after them.
    if (m_Download != nullptr && GetWebDownloadAccess().IsInstalled())
        GetWebDownloadAccess().release(m_Download);
    m_Download = nullptr;
}

template<class TransferFunction>
void AudioClip::TransferFields(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(4);
    NamedObject::Transfer(transfer);
    // None of the fields below is an object reference, so a remap has nothing more to visit.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    // A stream reads the bytes that are about to be replaced.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        ReleaseSounds();
    // The order of these calls and the alignment are the serialized layout, so changing either
    // changes what existing data is read as.
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_3D, "m_3D");
    transfer.Transfer(m_UseHardware, "m_UseHardware");
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream");
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        CachedReader& reader = transfer.GetCachedReader();
        // Only a binary read can take this branch; it returns before m_AudioData, because the
        // stream then holds a size and an offset in place of the bytes.
        if (m_Stream == kAudioClipStream && reader.HasResourceImage(kResourceImageStreamed))
        {
            // The data stays in the streamed resource file: its place there
            // is checked against the file before it is kept.
            reader.SetActiveResourceImage(kResourceImageStreamed);
            int32_t size = 0;
            int32_t offset = 0;
            reader.Read(size);
            reader.Read(offset);
            StreamedResourceLocation location;
            // The signs are tested before the casts, as a negative value would turn into a huge
            // size_t.
            const bool valid = size >= 0 && offset >= 0 && reader.GetStreamedResourceLocation(size_t(offset), size_t(size), location);
            reader.ClearActiveResourceImage();
            m_AudioData.clear();
            if (valid)
                SetResourceFile(location.path, uint32_t(location.offset), uint32_t(location.size));
            transfer.Align();
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}
TEVLO_IMPLEMENT_TRANSFERS(AudioClip);

void AudioClip::SetResourceFile(const std::string& path, uint32_t offset, uint32_t size)
{
    m_ResourcePath = path;
    m_ResourceOffset = offset;
    m_ResourceSize = size;
}

void AudioClip::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    // The loading thread may have made the sound already.
    if (m_Sound == nullptr)
        LoadSound();
}

void AudioClip::AwakeOnLoadingThread()
{
    // Making the sound here spares AwakeFromLoad the work; if m_Sound is still null by then, it
    // loads again.
    NamedObject::AwakeOnLoadingThread();
    LoadSound();
}

// Combines the flags that say where the kit reads from and whether it decodes up front. Downloads,
// movies and resource files are opened as streams; clip bytes become a compressed sample, a stream
// or a fully decoded sample, depending on m_Stream and m_Type.
uint32_t AudioClip::CreationMode() const
{
    uint32_t mode = kAudioKitModeLoopNormal | (m_3D ? kAudioKitMode3D : kAudioKitMode2D) | kAudioKitModeSoftware | kAudioKitModeMPEGSearch |
                    kAudioKitMode3DCustomRolloff;
    if (IsWebClip() || IsMovieClip() || !m_ResourcePath.empty())
        mode |= kAudioKitModeCreateStream;
    else if (m_Stream == kAudioClipCompressedInMemory || m_Stream == kAudioClipStream)
        mode |= kAudioKitModeOpenMemory | (IsCompressedSampleType(m_Type) ? kAudioKitModeCreateCompressedSample : kAudioKitModeCreateStream);
    else
        mode |= kAudioKitModeOpenMemory | kAudioKitModeCreateSample;
    if (NeedsAccurateTime(m_Type))
        mode |= kAudioKitModeAccurateTime;
    return mode;
}

// True for every web clip, even one that is downloaded in full first, so LoadSound and
// CreateChannel ask IsWebClip before they rely on this.
bool AudioClip::IsStreamMode() const { return (CreationMode() & kAudioKitModeCreateStream) != 0; }

// Makes a new sound from the first source that applies: download, resource file, then memory. The
// caller owns the result; null means that there is no manager, no data yet, or that the manager
// made none.
AudioKitSound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (IsWebClip())
    {
        const WebDownloadAccess& access = GetWebDownloadAccess();
        if (!access.IsInstalled())
            return nullptr;
        // A download that is not streamed has to be complete before a sound is made; ReadyToPlay
        // tries again later.
        if (!m_DownloadStream && !access.isDownloadingDone(m_Download))
            return nullptr;
        return manager->CreateWebSound(m_Download, m_Type, m_Format, m_Frequency, m_Channels, m_3D, m_DownloadStream, m_DownloadCompressed);
    }
    const uint32_t mode = CreationMode();
    const bool stream = (mode & kAudioKitModeCreateStream) != 0;
    AudioKitCreateSoundInfo info;
    info.suggestedType = m_Type;
    info.format = m_Format;
    info.defaultFrequency = m_Frequency;
    info.numChannels = m_Channels;
    info.userData = this;
    if (!m_ResourcePath.empty())
    {
        info.length = m_ResourceSize;
        info.fileOffset = m_ResourceOffset;
        return manager->CreateSound(m_ResourcePath.c_str(), mode & ~uint32_t(kAudioKitModeOpenMemory), info, stream, m_UseHardware);
    }
    if (m_AudioData.empty())
        return nullptr;
    // The kit takes a 32-bit length: 0x100000000 bytes would be passed on as 0.
    if (m_AudioData.size() > 0xFFFFFFFFu)
        return nullptr;
    info.length = uint32_t(m_AudioData.size());
    AudioKitSound* sound = manager->CreateSound(m_AudioData.data(), mode, info, stream, m_UseHardware);
    // The kit holds its own copy of what it decoded or keeps compressed;
    // only a stream reads the clip's bytes while it plays.
    if (sound != nullptr && !stream)
    {
        // Clearing alone keeps the capacity, so shrinking is what asks for the memory back. From
        // here on CreateSound finds no bytes for this clip.
        m_AudioData.clear();
        m_AudioData.shrink_to_fit();
    }
    return sound;
}

bool AudioClip::LoadSound()
{
    // On failure below the clip is therefore left without a sound instead of with the old one.
    ReleaseSounds();
    // A download's sound is a stream only when the download is streamed.
    const bool stream = IsWebClip() ? m_DownloadStream : IsStreamMode();
    AudioKitSound* sound = CreateSound();
    if (sound == nullptr)
        return false;
    m_LoadState = 0;
    // The first entry of the pool has a null channel, so the first play finds it idle and uses
    // this sound.
    if (stream && !m_UseHardware && !m_DownloadStream)
        m_StreamInstances.push_back(StreamInstance{sound, AudioKitChannel()});
    int type = 0, format = 0, channels = 0, bits = 0;
    sound->GetFormat(&type, &format, &channels, &bits);
    // A type or format that is already set is kept; only zero is filled in from the sound.
    // Channels, bits, frequency and the 3D flag are overwritten each time.
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0.0f;
    sound->GetDefaults(&frequency, nullptr);
    m_Frequency = int(frequency);
    uint32_t mode = 0;
    sound->GetMode(&mode);
    m_3D = (mode & kAudioKitMode3D) != 0;
    if (stream && m_UseHardware)
    {
        // Such streams get a sound of their own for every play.
        sound->Release();
        sound = nullptr;
    }
    m_Sound = sound;
    return true;
}

void AudioClip::ReleaseSounds()
{
    // When the pool has entries, m_Sound is null or one of them, so releasing it as well would
    // release the same sound twice. The pool and the single sound are therefore alternatives.
    if (m_StreamInstances.empty())
    {
        if (m_Sound != nullptr)
            m_Sound->Release();
    }
    else
    {
        for (StreamInstance& instance : m_StreamInstances)
        {
            instance.channel.Stop();
            if (instance.sound != nullptr)
                instance.sound->Release();
        }
    }
    m_StreamInstances.clear();
    m_Sound = nullptr;
}

void AudioClip::Reload()
{
    // Bytes or a resource path still at hand are enough to rebuild the sound without reading the
    // object again.
    if (!m_AudioData.empty() || !m_ResourcePath.empty())
    {
        LoadSound();
        return;
    }
    // The data went to the kit when the clip was loaded: read it again.
    if (PersistentManager* persistent = GetPersistentManager())
        if (IsPersistent())
            persistent->ReloadFromDisk(this);
}

// Starts a channel for one play. Samples share m_Sound between plays, streamed downloads and
// hardware streams get a new sound each time, and software streams use one pooled sound per
// simultaneous play. The result is a null channel when there is no manager or nothing could be
// started.
AudioKitChannel AudioClip::CreateChannel(AudioSource*)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return AudioKitChannel();
    AudioKitChannel channel;
    const bool stream = IsWebClip() ? m_DownloadStream : IsStreamMode();
    if (!stream)
        channel = manager->PlaySound(m_Sound, true);
    else if (IsWebClip())
    {
        // Every play reads the download again, from its first byte.
        ReleaseSounds();
        m_Sound = CreateSound();
        channel = manager->PlaySound(m_Sound, true);
    }
    else if (m_UseHardware)
    {
        // LoadSound left m_Sound null for these streams, so what is released here is the sound of
        // the previous play.
        ReleaseSounds();
        m_Sound = CreateSound();
        channel = manager->PlaySound(m_Sound, true);
    }
    else
    {
        bool found = false;
        for (StreamInstance& instance : m_StreamInstances)
        {
            bool playing = false;
            bool paused = false;
            if (!instance.channel.IsNull())
            {
                // A failed query counts as not playing, which makes the entry available again.
                if (instance.channel.IsPlaying(&playing) != kAudioKitOK)
                    playing = false;
                if (instance.channel.GetPaused(&paused) != kAudioKitOK)
                    paused = false;
            }
            // A paused channel still needs its place in the stream, so its sound is as busy as a
            // playing one.
            if (playing || paused)
                continue;
            // The owner is told while the entry still holds the old channel, before it is replaced
            // below.
            if (!instance.channel.IsNull())
                TellOwnerChannelEnded(instance.channel);
            m_Sound = instance.sound;
            channel = manager->PlaySound(instance.sound, true);
            if (channel.IsNull())
                continue;
            instance.channel = channel;
            found = true;
            break;
        }
        // With one entry playing and another paused, both are skipped and a third is added. The
        // pool thus grows to the largest number of simultaneous plays and shrinks only in
        // ReleaseSounds.
        if (!found)
        {
            // Every instance is busy: one more sound over the same data.
            AudioKitSound* sound = CreateSound();
            if (sound != nullptr)
            {
                channel = manager->PlaySound(sound, true);
                // Added even if the channel is null: the entry owns the sound, counts as idle next
                // time and is released with the rest.
                m_StreamInstances.push_back(StreamInstance{sound, channel});
            }
        }
    }
    if (!channel.IsNull())
        channel.SetMode(m_3D ? kAudioKitMode3D : kAudioKitMode2D);
    return channel;
}

bool AudioClip::ReadyToPlay()
{
    // Clips that are neither downloads nor movies report ready even without a sound; only the
    // other two kinds are loaded on demand here.
    if (!(IsWebClip() || IsMovieClip()) || m_Sound != nullptr)
        return true;
    // A download's sound comes once enough of it has.
    LoadSound();
    m_LoadState = m_Sound != nullptr ? 0 : 3;
    return m_Sound != nullptr;
}

// Attaches a download or marks the clip as a movie. True means the request was accepted, not that
// a sound exists: LoadSound may come back empty while data is still arriving, and ReadyToPlay
// repeats it.
bool AudioClip::InitStream(WWW* download, bool movie, bool stream, bool compressed, int type)
{
    if (download != nullptr)
    {
        const WebDownloadAccess& access = GetWebDownloadAccess();
        const std::string url = access.IsInstalled() ? access.url(download) : "";
        // The extension of the URL's path: a query or a fragment is no part of it.
        std::string path = url.substr(0, url.find_first_of("?#"));
        const size_t scheme = path.find("://");
        if (scheme != std::string::npos)
        {
            // The search starts behind the "://", so the slash found ends the host name. Without
            // this step a bare host ending in ".it" would pass for a tracker file; now it leaves
            // an empty path and an unknown type.
            const size_t slash = path.find('/', scheme + 3);
            path = slash == std::string::npos ? std::string() : path.substr(slash);
        }
        std::string extension = GetPathExtension(path);
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // A type given by the caller wins over the extension. For a path such as
        // "/music/Song.MP3?x=1" the query is cut off, "mp3" remains and the MPEG type is chosen.
        m_Type = type != 0 ? type : AudioTypeFromExtension(extension);
        if (m_Type == kAudioTypeUnknown)
        {
            ErrorStringObject(FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str()), GetInstanceID());
            return false;
        }
        if (stream && (m_Type == kAudioTypeIT || m_Type == kAudioTypeMOD || m_Type == kAudioTypeS3M || m_Type == kAudioTypeXM))
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.", GetInstanceID());
            return false;
        }
        if (m_Type == kAudioTypeOGGVorbis)
        {
            ErrorStringObject(FormatString("Streaming of '%s' on this platform is not supported", extension.c_str()), GetInstanceID());
            return false;
        }
        if (!access.IsInstalled())
            return false;
        // Retaining before releasing matters when the same download is passed again: its count
        // goes from 1 to 2 and back, never through 0.
        access.retain(download);
        if (m_Download != nullptr)
            access.release(m_Download);
        m_Download = download;
        m_FromDownload = true;
        m_DownloadStream = stream;
        m_DownloadCompressed = compressed;
        LoadSound();
    }
    m_Movie = movie;
    if (movie)
    {
        m_FromDownload = true;
        LoadSound();
    }
    return true;
}

// Changes the sounds and also the pooled channels, so plays already running on them switch too;
// later channels take the mode from m_3D in CreateChannel.
void AudioClip::Set3D(bool threeD)
{
    m_3D = threeD;
    const uint32_t mode = threeD ? kAudioKitMode3D : kAudioKitMode2D;
    if (m_Sound != nullptr)
        m_Sound->SetMode(mode);
    for (StreamInstance& instance : m_StreamInstances)
    {
        // m_Sound was handled above and may be one of the pooled sounds.
        if (instance.sound != nullptr && instance.sound != m_Sound)
            instance.sound->SetMode(mode);
        instance.channel.SetMode(mode);
    }
}

// In seconds, from the kit's whole milliseconds: 1500 gives 1.5. Without a sound it is 0, as for a
// hardware stream that has not been played since loading.
float AudioClip::GetLength() const
{
    if (m_Sound == nullptr)
        return 0.0f;
    uint32_t milliseconds = 0;
    if (m_Sound->GetLength(&milliseconds, kAudioKitTimeUnitMS) != kAudioKitOK)
        return 0.0f;
    return float(milliseconds) / 1000.0f;
}

bool AudioClip::CreateFromMemory(const uint8_t* data, size_t size, bool threeD, bool useHardware, int loadType, bool fromDownload, int type, int format)
{
    // Empty input is refused before any field changes, so the clip keeps its present sound.
    if (data == nullptr || size == 0)
        return false;
    m_FromDownload = fromDownload;
    // The bytes are copied, so the caller may free its buffer afterwards.
    m_AudioData.assign(data, data + size);
    m_3D = threeD;
    m_UseHardware = useHardware;
    m_Stream = loadType;
    // Zero for type or format leaves the choice to the kit, and LoadSound stores what it detected.
    m_Type = type;
    m_Format = format;
    return LoadSound();
}
