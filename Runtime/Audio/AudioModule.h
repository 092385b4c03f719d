#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class AudioClip;
class AudioCustomFilter;
class AudioKitDSP;
class MonoBehaviour;
class WWW;

// How other subsystems reach audio; null in the module slot when the module
// is absent, so every caller checks.
class IAudio
{
public:
    IAudio() = default;
    IAudio(const IAudio&) = delete;
    IAudio& operator=(const IAudio&) = delete;
    virtual void SetPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    // A clip of the download (AudioClip::InitStream); null when its type
    // cannot be told or played that way.
    virtual AudioClip* CreateAudioClip(WWW* download, bool threeD, bool stream, bool compressed, int audioType) = 0;
    virtual AudioClip* CreateAudioClipFromMemory(const std::string& path, const uint8_t* data, size_t size) = 0;
    virtual bool IsFormatSupportedForStreaming(const std::string& url) = 0;
    virtual AudioKitDSP* GetOrCreateDSP(AudioCustomFilter& filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour& behaviour) = 0;
    virtual AudioKitDSP* GetDSP(AudioCustomFilter& filter) = 0;
    virtual void SetBypass(AudioKitDSP* unit, bool bypass) = 0;
    virtual void AwakeAudioManager(int mode) = 0;

protected:
    ~IAudio() = default;
};

class AudioModule final : public IAudio
{
public:
    void SetPause(bool paused) override;
    void FixedUpdate() override;
    void Update() override;
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    AudioClip* CreateAudioClip(WWW* download, bool threeD, bool stream, bool compressed, int audioType) override;
    AudioClip* CreateAudioClipFromMemory(const std::string& path, const uint8_t* data, size_t size) override;
    bool IsFormatSupportedForStreaming(const std::string& url) override;
    AudioKitDSP* GetOrCreateDSP(AudioCustomFilter& filter) override;
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour& behaviour) override;
    AudioKitDSP* GetDSP(AudioCustomFilter& filter) override;
    void SetBypass(AudioKitDSP* unit, bool bypass) override;
    void AwakeAudioManager(int mode) override;
};

// Makes the audio module part of the engine: the classes' code, the static
// module's registration (which installs the audio interface) and the player
// hooks. Runs before the engine registers classes.
void InstallAudioModule();
void RegisterModule_Audio();
void RegisterModuleClasses_Audio(void* argument);
