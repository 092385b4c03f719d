#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/NamedObject.h"

class AudioSource;
class WWW;

// Audio type codes (the values of m_Type and of the script API's audio type).
enum AudioType : int
{
    kAudioTypeUnknown = 0,
    kAudioTypeIT = 10,
    kAudioTypeMOD = 12,
    kAudioTypeMPEG = 13,
    kAudioTypeOGGVorbis = 14,
    kAudioTypeS3M = 17,
    kAudioTypeWAV = 20,
    kAudioTypeXM = 21,
    kAudioTypeHardwareMPEG = 24,
};
// The code of a file extension ("ogg", "MP3": lower-cased first); 0 when unknown.
int AudioTypeFromExtension(const std::string& extension);

enum AudioClipLoadType : int
{
    kAudioClipDecompressOnLoad = 0,
    kAudioClipCompressedInMemory = 1,
    kAudioClipStream = 2,
};

// The sound asset: encoded audio data and how the kit opens it (decoded at
// load, kept compressed, or streamed from memory or from a resource file).
// It owns the kit sound, or for streams one sound per concurrent play.
class AudioClip : public NamedObject
{
public:
    TEVLO_CLASS(AudioClip, NamedObject)
    using AudioData = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemAudioData>>;

    AudioClip(MemoryLabel label, ObjectCreationMode mode);
    ~AudioClip() override;
    void AwakeFromLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override;
    TEVLO_DECLARE_TRANSFERS();

    bool LoadSound();
    void ReleaseSounds();
    void Reload();
    // A new paused channel playing the clip, for `source`.
    AudioKitChannel CreateChannel(AudioSource* source);
    bool ReadyToPlay();
    void Set3D(bool threeD);
    bool Get3D() const { return m_3D; }
    float GetLength() const;
    bool CreateFromMemory(const uint8_t* data, size_t size, bool threeD, bool useHardware, int loadType, bool fromDownload, int type, int format);
    // Makes this a clip of `download` (held until the clip goes): its type
    // from `type`, or from the URL's extension when that is 0. A streamed
    // clip opens once bytes have come and plays while the rest arrive; any
    // other waits for the whole download. False, with the error logged, for
    // a type that cannot be told or cannot be played that way. A movie clip
    // has no download and takes its bytes from the byte queue.
    bool InitStream(WWW* download, bool movie, bool stream, bool compressed, int type);
    WWW* GetDownload() const { return m_Download; }
    bool IsFromDownload() const { return m_FromDownload; }
    // A movie's sound: no download, bytes from the byte queue (no player
    // path makes one in this build).
    bool IsMovieClip() const { return m_FromDownload && m_Download == nullptr && m_Movie; }

    // Data and settings, as a builder or a test sets them before load.
    // A stream reads these bytes while it plays: its sounds go first.
    void SetAudioData(const uint8_t* data, size_t size)
    {
        ReleaseSounds();
        m_AudioData.assign(data, data + size);
    }
    const AudioData& GetAudioData() const { return m_AudioData; }
    void SetLoadType(int loadType) { m_Stream = loadType; }
    int GetLoadType() const { return m_Stream; }
    void SetType(int type) { m_Type = type; }
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    void SetUseHardware(bool useHardware) { m_UseHardware = useHardware; }
    void Set3DFlag(bool threeD) { m_3D = threeD; }
    // A clip streamed from a part of a resource file.
    void SetResourceFile(const std::string& path, uint32_t offset, uint32_t size);

    AudioKitSound* GetSound() const { return m_Sound; }
    int GetLoadState() const { return m_LoadState; }
    int GetFrequency() const { return m_Frequency; }
    int GetChannels() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    size_t GetStreamInstanceCount() const { return m_StreamInstances.size(); }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    AudioKitSound* CreateSound();
    uint32_t CreationMode() const;
    bool IsStreamMode() const;
    // A clip of a download.
    bool IsWebClip() const { return m_FromDownload && m_Download != nullptr; }

    int m_Format = 0;
    int m_Type = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    int m_Stream = kAudioClipDecompressOnLoad;
    AudioData m_AudioData;

    int m_Frequency = 0;
    int m_Channels = 0;
    int m_BitsPerSample = 0;
    WWW* m_Download = nullptr;
    bool m_FromDownload = false;
    bool m_Movie = false;
    bool m_DownloadStream = false;
    bool m_DownloadCompressed = false;
    std::string m_ResourcePath;
    uint32_t m_ResourceOffset = 0;
    uint32_t m_ResourceSize = 0;
    AudioKitSound* m_Sound = nullptr;
    int m_LoadState = 3;
    struct StreamInstance
    {
        AudioKitSound* sound = nullptr;
        AudioKitChannel channel;
    };
    std::vector<StreamInstance, StlAllocatorWithLabel<StreamInstance, kMemAudio>> m_StreamInstances;
};
