// Tracker modules downloaded from the server in this process through the
// script WWW class, as a game's script asks for their clips: a whole
// download plays, a streamed one is refused.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/WWWConnection.h"
#include "Platform/AudioKit/Tests/AudioKitTestModules.h"
#include "Platform/AudioKit/Tests/AudioKitTestSignals.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Platform/Host/UrlConnection.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Core/WWWApi.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
class WWWAudioClip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsListening());
        InstallWebRequests();
        // The audio manager on the capture output, and a listener to hear.
        const AudioKitOutputType previous = AudioKitGetDefaultOutput();
        AudioKitSetDefaultOutput(kAudioKitOutputCapture);
        manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(manager, nullptr);
        manager->Reset();
        GetManagerTable().SetManager(kAudioManagerSlot, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        AudioKitSetDefaultOutput(previous);
        ears = &CreateGameObject("Ears", "Transform", "AudioListener", nullptr);
    }
    void TearDown() override
    {
        if (ears != nullptr)
            DestroyGameObjectHierarchy(*ears);
        for (::AudioClip* clip : clips)
            Object::DestroyImmediate(clip);
        GetManagerTable().SetManager(kAudioManagerSlot, nullptr);
        Object::DestroyImmediate(manager);
    }

    // A script's new WWW(url), pumped until its download ends.
    static TE::WWW* Download(const std::string& url)
    {
        auto* www = static_cast<TE::WWW*>(ScriptObjectNew(ScriptClassSlot<TE::WWW>::klass));
        www->Construct(ScriptStringNew(url.c_str()));
        while (!www->get_isDone())
            PumpWebRequests();
        return www;
    }

    TestHttpServer server;
    AudioManager* manager = nullptr;
    GameObject* ears = nullptr;
    std::vector<::AudioClip*> clips;
};
} // namespace

TEST_F(WWWAudioClip, AWholeModuleDownloadPlaysAndAStreamedOneIsRefused)
{
    const uint32_t songFrames = uint32_t(kTestModuleSeconds * 44100.0 + 0.5);
    for (TestModuleFormat format : kTestModuleFormats)
    {
        const std::vector<uint8_t> module = BuildTestModule(format);
        const std::string path = std::string("/music/tune.") + TestModuleExtension(format);
        server.AddRoute(path, [module](const TestHttpServer::Request&) {
            TestHttpServer::Reply reply;
            reply.body.assign(module.begin(), module.end());
            return reply;
        });
        SCOPED_TRACE(path);

        TE::WWW* www = Download(server.Url(path));
        ASSERT_EQ(www->get_error(), nullptr);
        TE::AudioClip* scriptClip = www->GetAudioClip(false, false);
        ASSERT_NE(scriptClip, nullptr);
        auto* clip = static_cast<::AudioClip*>(GetCachedPtrFromScriptingObject(scriptClip));
        ASSERT_NE(clip, nullptr);
        clips.push_back(clip);
        EXPECT_NEAR(scriptClip->get_length(), kTestModuleSeconds, 0.001);
        EXPECT_EQ(clip->GetType(), TestModuleSoundType(format));
        EXPECT_EQ(clip->GetChannels(), 2);
        EXPECT_EQ(clip->GetFrequency(), 44100);

        GameObject& speaker = CreateGameObject("Speaker", "Transform", "AudioSource", nullptr);
        auto& source = *static_cast<AudioSource*>(speaker.QueryComponent(AudioSource::kClassID));
        source.SetClip(clip);
        source.Play();
        manager->Update();
        std::vector<float> out(size_t(songFrames + 4410) * 2);
        ASSERT_EQ(manager->GetKitSystem()->CaptureRender(out.data(), songFrames + 4410), kAudioKitOK);
        const size_t body = songFrames - 4410;
        EXPECT_GT(ChannelRms(out, 0, 441, body), 0.02);
        EXPECT_GT(ChannelRms(out, 1, 441, body), 0.02);
        EXPECT_NEAR(double(LastNonZeroFrame(out)), double(songFrames), 441.0);
        DestroyGameObjectHierarchy(speaker);
        www->Dispose();

        // The same module asked for as a stream: refused, with the reason.
        TE::WWW* streamed = Download(server.Url(path));
        LogCapture log;
        EXPECT_EQ(streamed->GetAudioClip(false, true), nullptr);
        EXPECT_TRUE(log.Contains("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."))
            << log.AllText();
        streamed->Dispose();
    }
    EXPECT_EQ(UrlConnection::GetActiveCount(), 0u);
}
