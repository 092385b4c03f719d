/*
 * Checks the audio components against the running kit. The playing tests build sources through the
 * fixture, start a generated tone, update the manager, capture the output and then measure its
 * level or pitch. Others write objects to bytes and read them back, feed settings that are out of
 * range, or start managers of their own with unusual settings. A test that puts its own manager
 * into the manager table restores the fixture's before destroying it, and clips produced by hand
 * are either added to the fixture's list or destroyed on the spot.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioPlayLog.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ByteVector.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/ResourceImage.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Adds the one measurement that the filter tests repeat, so that levels taken before and after a
// change come from the same steps.
class AudioComponentTest : public AudioTest
{
protected:
    // Plays the source and returns the settled RMS of the left side.
    double Level(AudioSource& source)
    {
        source.Play();
        manager->Update();
        // Captures 8820 frames and measures only the second 4410, which keeps the onset of the
        // sound and of any filter out of the result.
        const std::vector<float> out = Capture(8820);
        // Stopping here lets the next call on the same source start from rest, so one measurement
        // does not run into the next.
        source.Stop(true);
        return ChannelRms(out, 0, 4410, 4410);
    }
};

// Builds a path such as /tmp/audio-42-default for process 42. The process number keeps test runs
// that overlap apart. Only the root folder is created here: one caller lets the folder builder
// write to the path, another uses it as the stem of a file name.
std::string TempFolder(const char* name)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    return folder + "/audio-" + std::to_string(::getpid()) + "-" + name;
}

// Serializes through the object's own Transfer(), so the bytes hold the fields in the order in
// which the class visits them.
ByteVector Write(Object& o)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    o.Transfer(write);
    // The writer works through a cache, so the bytes are taken only after writing has been
    // completed.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Fills an existing object and does not wake it, so a caller that needs a clip's sound calls
// AwakeFromLoad() afterwards. The images are needed for a streamed clip, whose bytes hold a size
// and an offset in place of the sound data.
void Read(Object& o, const ByteVector& bytes, const ResourceImageGroup* images = nullptr)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(reader, 0, bytes.size());
    if (images != nullptr)
        read.GetCachedReader().SetResourceImages(*images);
    o.Transfer(read);
    read.GetCachedReader().EndRead();
}

// ---- Data written by the data builder, read back and played

TEST_F(AudioComponentTest, DefaultDataClipsPlayAsWritten)
{
    // The default data's sounds and scene parts, as the data builder adds
    // them (the rest of the default data starts a script manager of its own).
    const std::string folder = TempFolder("default");
    {
        // The builder is gone at the end of this block, before reading starts, so the checks below
        // rest on the written files.
        DataFolderBuilder builder;
        builder.CreateObject("mainData", AudioManager::kClassID);
        Transform* main = AddSceneGameObject(builder, "mainData", "Main", nullptr);
        ASSERT_NE(main, nullptr);
        AddDefaultAudio(builder, main->GetGameObjectPtr());
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    SerializedFile assets;
    ASSERT_TRUE(assets.InitializeRead(folder + "/sharedassets0.assets", ResourceImageGroup(), kSerializedFileBlockSize, kSerializedFileBlockCount, 0));
    std::vector<AudioClip*> read;
    for (const SerializedObjectInfo& info : assets.GetObjects())
    {
        // The class is looked up before the object is read, so objects of other classes in the
        // file are never created.
        if (assets.GetClassIDOfObject(info.localIdentifier) != AudioClip::kClassID)
            continue;
        Object* object = nullptr;
        assets.ReadObject(info.localIdentifier, 0, kCreateObjectDefault, false, nullptr, object);
        ASSERT_NE(object, nullptr);
        // Reading only fills the fields; waking the clip comes next, as the checks on GetSound()
        // below need an opened sound.
        object->AwakeFromLoad(kDidLoadFromDisk);
        read.push_back(static_cast<AudioClip*>(object));
        clips.push_back(read.back());
    }
    // Stops the test on a wrong count, because the lines below index up to read[3].
    ASSERT_EQ(read.size(), 4u);
    EXPECT_STREQ(read[0]->GetName(), "Tone");
    EXPECT_EQ(read[0]->GetType(), kAudioTypeWAV);
    EXPECT_FLOAT_EQ(read[0]->GetLength(), 0.5f);
    EXPECT_TRUE(read[0]->Get3D());
    EXPECT_STREQ(read[2]->GetName(), "Chord");
    EXPECT_EQ(read[2]->GetType(), kAudioTypeOGGVorbis);
    EXPECT_STREQ(read[3]->GetName(), "Chord Stream");
    EXPECT_EQ(read[3]->GetStreamInstanceCount(), 1u);
    for (AudioClip* clip : read)
        ASSERT_NE(clip->GetSound(), nullptr) << clip->GetName();

    // The tone through a 2D source: 440 Hz, at the level it was written with.
    read[0]->Set3D(false);
    AudioSource& source = MakeSource("Speaker", read[0]);
    source.Play();
    manager->Update();
    const std::vector<float> out = Capture(22050);
    // Searches 430 to 450 Hz in steps of 0.2 Hz. The tolerance of 2.2 Hz is half a percent of 440.
    EXPECT_NEAR(PeakFrequency(out, 0, 0, 22050, 430.0, 450.0, 0.2), 440.0, 2.2);
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. This holds only because
    // the clip was made 2D above, which takes distance out of the level.
    EXPECT_NEAR(ChannelRms(out, 0, 0, 22050), 0.5 / std::sqrt(2.0), 0.01);
    source.SetClip(read[3]);
    source.Play();
    manager->Update();
    // The window runs from frame 2000 to 42000 of the 44100, clear of the start and the end. The
    // low bound asks only that the streamed clip is heard, not for an exact level.
    EXPECT_GT(ChannelRms(Capture(44100), 0, 2000, 40000), 0.05);

    SerializedFile main;
    ASSERT_TRUE(main.InitializeRead(folder + "/mainData", ResourceImageGroup(), kSerializedFileBlockSize, kSerializedFileBlockCount, 0));
    int managers = 0, listeners = 0, sources = 0;
    for (const SerializedObjectInfo& info : main.GetObjects())
    {
        const int classID = main.GetClassIDOfObject(info.localIdentifier);
        // Each comparison adds 0 or 1, so the objects are counted by class without being read.
        managers += classID == AudioManager::kClassID;
        listeners += classID == AudioListener::kClassID;
        sources += classID == AudioSource::kClassID;
    }
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(listeners, 1);
    EXPECT_EQ(sources, 1);
}

// The Ogg encoder picks a random stream serial; the builder replaces it so
// that the same samples always give the same file.
TEST_F(AudioComponentTest, OggClipsAreTheSameBytesEveryBuild)
{
    // 8820 samples at 44100 Hz last 0.2 s, the length that the decoded clip has to report below.
    const std::vector<float> tone = GenerateTone(660.0, kMinus6dB, 8820);
    ByteVector first, second;
    ASSERT_TRUE(EncodeClip(tone, 1, 44100, GeneratedClipFormat::kOggVorbis, first));
    ASSERT_TRUE(EncodeClip(tone, 1, 44100, GeneratedClipFormat::kOggVorbis, second));
    EXPECT_EQ(first, second);
    ASSERT_GT(first.size(), 27u);
    // An Ogg page starts with a fixed header of 27 bytes, which is why the size is checked first.
    // The stream serial sits in bytes 14 to 17, lowest byte first.
    const uint32_t serial = uint32_t(first[14]) | uint32_t(first[15]) << 8 | uint32_t(first[16]) << 16 | uint32_t(first[17]) << 24;
    EXPECT_EQ(serial, kGeneratedOggSerial);

    // The rewritten pages still decode: a checksum left stale would make the
    // decoder drop them.
    auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clips.push_back(clip);
    clip->SetType(kAudioTypeOGGVorbis);
    clip->SetAudioData(first.data(), first.size());
    // The type and the data have to be in place before this call, since the clip is opened from
    // them.
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_NEAR(clip->GetLength(), 0.2f, 0.01f);

    // Bytes that are not whole pages are refused.
    struct Case { const char* name; size_t keep; bool damageTag; };
    // Keeping 20 bytes ends inside the 27-byte page header, and dropping the last byte leaves the
    // final page's body one short. The third case keeps the full length but overwrites the first
    // letter of the page tag. The empty case leaves damageTag false, so bytes[0] is not touched
    // there.
    for (const Case& c : {Case{"cut in a page header", 20, false}, Case{"cut in a page body", first.size() - 1, false}, Case{"no page tag", first.size(), true}, Case{"empty", 0, false}})
    {
        ByteVector bytes(first.begin(), first.begin() + std::ptrdiff_t(c.keep));
        if (c.damageTag)
            bytes[0] = 'X';
        EXPECT_FALSE(SetOggStreamSerial(bytes, 7)) << c.name;
    }
}

// Writes each object, reads the bytes into a fresh one and writes that again. Comparing the two
// byte strings covers the written fields without naming them, so a new field needs no change here.
TEST_F(AudioComponentTest, ClassesReadWhatTheyWrite)
{
    GameObject& go = Make("Holder");
    std::vector<Object*> written;
    AudioSource& source = Add<AudioSource>(go);
    // Values that differ from the defaults matter: a field that reading skipped would keep its
    // default in the copy, and the second write would then differ.
    source.SetVolume(0.3f);
    source.SetPitch(-1.5f);
    source.SetRolloffMode(kRolloffCustom);
    source.GetCustomRolloffCurve().AddKey(Keyframe(0.5f, 0.25f));
    written.push_back(&source);
    AudioLowPassFilter& lowPass = Add<AudioLowPassFilter>(go);
    lowPass.m_CutoffFrequency = 1234.0f;
    lowPass.m_LowpassLevelCustomCurve.AddKey(Keyframe(1.0f, 0.1f));
    written.push_back(&lowPass);
    written.push_back(&Add<AudioChorusFilter>(go));
    written.push_back(&Add<AudioEchoFilter>(go));
    written.push_back(&Add<AudioDistortionFilter>(go));
    written.push_back(&Add<AudioHighPassFilter>(go));
    AudioReverbFilter& reverb = Add<AudioReverbFilter>(go);
    reverb.m_ReverbPreset = 4;
    written.push_back(&reverb);
    AudioReverbZone& zone = Add<AudioReverbZone>(go);
    zone.m_MinDistance = 3.0f;
    written.push_back(&zone);
    written.push_back(listener);
    written.push_back(manager);
    AudioClip& clip = Tone(441);
    written.push_back(&clip);
    for (Object* object : written)
    {
        // A reverb filter's room rolloff starts above its range until its
        // first check.
        object->CheckConsistency();
        const ByteVector bytes = Write(*object);
        // The copy belongs to no game object, so it is destroyed by hand at the end of each round.
        Object* copy = Object::Produce(object->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
        Read(*copy, bytes);
        EXPECT_EQ(Write(*copy), bytes) << object->GetClassName();
        Object::DestroyImmediate(copy);
    }
    // The manager's settings: seven fields, the last one a byte.
    EXPECT_EQ(Write(*manager).size(), 6u * 4u + 1u);
}

// Damages two floats inside valid bytes and expects the read alone to repair them: the test itself
// calls neither CheckConsistency() nor AwakeFromLoad() on the new object.
TEST_F(AudioComponentTest, ReadingRepairsWhatTheDataGetsWrong)
{
    GameObject& go = Make("Holder");
    AudioSource& source = Add<AudioSource>(go);
    source.SetMinDistance(10.0f);
    ByteVector bytes = Write(source);
    const float nan = std::nanf("");
    const float huge = 1e30f;
    // The volume and the pitch are the first two floats of value 1.
    size_t volumeAt = 0;
    // Looks at four-byte steps for two neighbouring floats of 1, the default volume and pitch. The
    // bound i + 8 keeps both copies inside the buffer.
    for (size_t i = 0; i + 8 <= bytes.size(); i += 4)
    {
        float v = 0.0f, p = 0.0f;
        // Copying the bytes out avoids reading a float through a pointer to byte data.
        std::memcpy(&v, bytes.data() + i, 4);
        std::memcpy(&p, bytes.data() + i + 4, 4);
        if (v == 1.0f && p == 1.0f)
        {
            volumeAt = i;
            break;
        }
    }
    // Zero stands for "not found", so the test stops here rather than overwrite the first bytes of
    // the object.
    ASSERT_NE(volumeAt, 0u);
    std::memcpy(bytes.data() + volumeAt, &nan, 4);
    std::memcpy(bytes.data() + volumeAt + 4, &huge, 4);
    auto* repaired = static_cast<AudioSource*>(Object::Produce(AudioSource::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Read(*repaired, bytes);
    // The volume was NaN and falls back to its default of 1. The pitch was 1e30, a real number
    // beyond the range, so it is cut to the upper limit of 3 instead.
    EXPECT_EQ(repaired->GetVolume(), 1.0f);
    EXPECT_EQ(repaired->GetPitch(), 3.0f);
    EXPECT_EQ(repaired->GetMinDistance(), 10.0f);
    // The maximum was raised with the minimum when it was set.
    EXPECT_GE(repaired->GetMaxDistance(), 10.0f);
    Object::DestroyImmediate(repaired);
}

TEST_F(AudioComponentTest, ConsistencyChecksAndPresets)
{
    GameObject& go = Make("Holder");
    AudioSource& source = Add<AudioSource>(go);
    AudioEchoFilter& echo = Add<AudioEchoFilter>(go);
    // The two calls pin both ends of the echo delay: 3 is raised to 10 and 6000 is lowered to
    // 5000.
    echo.m_Delay = 3;
    echo.CheckConsistency();
    EXPECT_EQ(echo.m_Delay, 10u);
    echo.m_Delay = 6000;
    echo.CheckConsistency();
    EXPECT_EQ(echo.m_Delay, 5000u);
    AudioChorusFilter& chorus = Add<AudioChorusFilter>(go);
    chorus.m_Delay = 0.05f;
    // NaN compares false with both limits, so an ordinary clamp by comparisons could let it
    // through. The check has to replace it, here with 0.8.
    chorus.m_Rate = std::nanf("");
    chorus.CheckConsistency();
    EXPECT_FLOAT_EQ(chorus.m_Delay, 0.1f);
    EXPECT_FLOAT_EQ(chorus.m_Rate, 0.8f);
    AudioLowPassFilter& lowPass = Add<AudioLowPassFilter>(go);
    lowPass.Reset();
    ASSERT_EQ(lowPass.m_LowpassLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_NEAR(lowPass.m_LowpassLevelCustomCurve.GetKey(0).value, 0.7727f, 1e-4f);

    // Made directly rather than through a game object, so that the constructor's value can be seen
    // before any check has run: 10 at first, 0 after the check.
    AudioReverbFilter fresh(kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(fresh.m_RoomRolloff, 10.0f);
    fresh.CheckConsistency();
    EXPECT_EQ(fresh.m_RoomRolloff, 0.0f);
    AudioReverbFilter& reverb = Add<AudioReverbFilter>(go);
    // The dry level is not part of a preset: applying preset 1 replaces the room and the decay
    // time but leaves this -50 as it is.
    reverb.m_DryLevel = -50.0f;
    reverb.m_ReverbPreset = 1;
    reverb.ApplyParameters();
    EXPECT_FLOAT_EQ(reverb.m_DecayTime, 1.49f);
    EXPECT_FLOAT_EQ(reverb.m_Room, -1000.0f);
    EXPECT_FLOAT_EQ(reverb.m_DryLevel, -50.0f);
    // A preset outside the table is the user's values, never a read before it.
    reverb.m_ReverbPreset = -3;
    reverb.m_Room = -200.0f;
    reverb.ApplyParameters();
    EXPECT_FLOAT_EQ(reverb.m_Room, -200.0f);
    // Too long a delay is cut to the limit, so 5 becomes 0.3.
    reverb.m_ReflectionsDelay = 5.0f;
    reverb.CheckConsistency();
    EXPECT_FLOAT_EQ(reverb.m_ReflectionsDelay, 0.3f);

    AudioReverbZone& zone = Add<AudioReverbZone>(go);
    // Waking the zone copies the preset into its own fields and on to the kit, so both places are
    // checked. Preset 9 reaches the kit as environment 8.
    zone.m_ReverbPreset = 9;
    zone.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(zone.m_DecayTime, 2.91f);
    EXPECT_EQ(zone.m_Reverb, -302);
    AudioKitReverbProperties kit;
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    zone.GetKitReverb()->GetProperties(&kit);
    EXPECT_EQ(kit.environment, 8);
    EXPECT_EQ(kit.flags, 31u);
    EXPECT_FLOAT_EQ(kit.decayTime, 2.91f);
    // With 27 the zone's own values are used instead of a table row: the room of -500 arrives
    // unchanged and the environment becomes -1.
    zone.m_ReverbPreset = 27;
    zone.m_Room = -500;
    zone.m_RoomRolloffFactor = 3.0f;
    zone.AwakeFromLoad(kDefaultAwakeFromLoad);
    zone.GetKitReverb()->GetProperties(&kit);
    EXPECT_EQ(kit.environment, -1);
    EXPECT_EQ(kit.room, -500);
    EXPECT_EQ(kit.flags, 831u);
    // The factor of 3 set above does not survive waking; it is back at 0 in the zone itself.
    EXPECT_EQ(zone.m_RoomRolloffFactor, 0.0f);
    zone.m_MinDistance = 10.0f;
    // A maximum below the minimum is raised to it, so 5 becomes 10. The zone's fields are public,
    // so this happens in the check and not in a setter.
    zone.m_MaxDistance = 5.0f;
    zone.CheckConsistency();
    EXPECT_EQ(zone.m_MaxDistance, 10.0f);

    // A source keeps the same rule in its setter, with no separate check needed: 2 becomes 5.
    source.SetMinDistance(5.0f);
    source.SetMaxDistance(2.0f);
    EXPECT_EQ(source.GetMaxDistance(), 5.0f);
}

TEST_F(AudioComponentTest, RolloffModesAtTheirEdges)
{
    GameObject& go = Make("Holder");
    AudioSource& source = Add<AudioSource>(go);
    struct Case
    {
        int mode;
        float minDistance;
        float maxDistance;
        float distance;
        float gain;
    };
    // Logarithmic gain is minimum over distance beyond the minimum, so 1 / 4 gives 0.25, and it is
    // 1 closer in. The linear rows with equal distances would divide by zero if taken literally
    // and have to give 1 on both sides. A linear distance past the maximum gives 0, an empty
    // custom range gives 1, all zeros in logarithmic mode give 0, and the unknown mode 7 gives 1.
    const Case cases[] = {
        {kRolloffLogarithmic, 1.0f, 500.0f, 0.5f, 1.0f},
        {kRolloffLogarithmic, 1.0f, 500.0f, 4.0f, 0.25f},
        {kRolloffLinear, 10.0f, 10.0f, 3.0f, 1.0f},
        {kRolloffLinear, 10.0f, 10.0f, 30.0f, 1.0f},
        {kRolloffLinear, 0.0f, 100.0f, 150.0f, 0.0f},
        {kRolloffCustom, 0.0f, 0.0f, 3.0f, 1.0f},
        {kRolloffLogarithmic, 0.0f, 0.0f, 0.0f, 0.0f},
        {7, 1.0f, 2.0f, 100.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        source.SetRolloffMode(c.mode);
        // The minimum goes first because SetMaxDistance() compares with the minimum in force,
        // which would otherwise be the previous row's.
        source.SetMinDistance(c.minDistance);
        source.SetMaxDistance(c.maxDistance);
        EXPECT_FLOAT_EQ(source.ComputeRolloff(c.distance), c.gain) << c.mode << " at " << c.distance;
    }
    // The rolloff scale stretches the logarithmic distance beyond the minimum.
    manager->SetRolloffScale(2.0f);
    source.SetRolloffMode(kRolloffLogarithmic);
    source.SetMinDistance(1.0f);
    // The scale of 2 applies to the part beyond the minimum: 1 / (1 + 2 * (3 - 1)) = 0.2. The
    // maximum is still 2 from the last row, so this also shows that the logarithmic curve goes on
    // falling past it.
    EXPECT_FLOAT_EQ(source.ComputeRolloff(3.0f), 0.2f);
}

TEST_F(AudioComponentTest, ListenerOrientationTurnsThePan)
{
    AudioClip& clip = Tone(44100, true);
    AudioSource& source = MakeSource("Speaker", &clip, Vector3f(0.0f, 0.0f, -5.0f));
    source.SetLoop(true);
    source.Play();
    // The angles are in radians: a quarter turn about y takes the listener from facing +z to
    // facing +x. The update has to follow, so that the capture hears the new orientation.
    ears->QueryTransform()->SetRotation(EulerAnglesToQuaternion(Vector3f(0.0f, 3.14159265f / 2.0f, 0.0f)));
    manager->Update();
    const std::vector<float> out = Capture(4410);
    // Facing +x, the listener has the source (at −z) on its right.
    EXPECT_LT(ChannelRms(out, 0, 0, 4410), 1e-4);
    // Checking the right side as well rules out that the left one is quiet merely because nothing
    // plays.
    EXPECT_GT(ChannelRms(out, 1, 0, 4410), 0.05);
}

TEST_F(AudioComponentTest, LastEnabledListenerIsActive)
{
    GameObject& second = Make("Second");
    AudioListener& other = Add<AudioListener>(second);
    EXPECT_EQ(manager->GetActiveListener(), &other);
    // Disabling the newer listener hands the role back to the fixture's, which stayed enabled
    // throughout.
    other.SetEnabled(false);
    EXPECT_EQ(manager->GetActiveListener(), listener);
    // Enabling counts as arriving last, so the listener takes the role again although it was not
    // created anew.
    other.SetEnabled(true);
    EXPECT_EQ(manager->GetActiveListener(), &other);
}

TEST_F(AudioComponentTest, StartUpFollowsTheSettings)
{
    // Audio disabled: no output, and playing does nothing, silently.
    {
        LogCapture log;
        auto* quiet = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Set before the manager wakes, because waking it starts the kit with the settings it
        // finds.
        quiet->SetDisableAudio(true);
        // The manager goes into the table before it wakes and before the source is made, so that
        // the source works with this one and not the fixture's.
        GetManagerTable().SetManager(kAudioManagerSlot, quiet);
        quiet->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Starts at a different value than the expected one, so a query that wrote nothing would
        // fail the check.
        AudioKitOutputType output = kAudioKitOutputDevice;
        quiet->GetKitSystem()->GetOutput(&output);
        EXPECT_EQ(output, kAudioKitOutputNoSound);
        AudioClip& clip = Tone(441);
        AudioSource& source = MakeSource("Speaker", &clip);
        source.Play();
        EXPECT_TRUE(source.GetMainChannel().IsNull());
        EXPECT_EQ(log.Count(), 0u);
        // Nothing was started, so this also shows that stopping a source with a null main channel
        // is accepted.
        source.Stop(true);
        // The fixture's manager returns to the table first, so the table does not point at a
        // destroyed object.
        GetManagerTable().SetManager(kAudioManagerSlot, manager);
        Object::DestroyImmediate(quiet);
    }
    // A speaker mode the kit refuses: the message, then stereo.
    {
        LogCapture log;
        auto* surround = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        surround->SetDefaultSpeakerMode(kAudioKitSpeakerModePrologic);
        // The refused mode is not fatal: start-up reports the fallback and still returns true,
        // unlike the refused buffer size below.
        EXPECT_TRUE(surround->InitAudioSystem());
        EXPECT_TRUE(log.Contains("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo."));
        Object::DestroyImmediate(surround);
    }
    // A DSP buffer the kit refuses: start-up stops with the kit's text.
    {
        LogCapture log;
        auto* odd = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        odd->SetDSPBufferSize(100);
        EXPECT_FALSE(odd->InitAudioSystem());
        EXPECT_TRUE(log.Contains(std::string("FMOD failed to set DSP Buffer size ... ") + AudioKitErrorString(kAudioKitErrInvalidParam)));
        EXPECT_EQ(odd->GetLastErrorCode(), kAudioKitErrInvalidParam);
        Object::DestroyImmediate(odd);
    }
    EXPECT_EQ(AudioKitGetDebugLevel(), 0);
}

// A silent run: the output plays into nothing whatever the settings say,
// sources still play (channels, one shots), and the listener hears every
// start and stop in the order they were asked for.
static std::vector<std::string> g_PlayLines;
// The listener is a bare function pointer with no context argument, so the lines go into a
// variable at file level. Each is stored as a string of its own and does not depend on the
// caller's buffer.
static void CollectPlayLine(const char* line) { g_PlayLines.emplace_back(line); }

TEST_F(AudioComponentTest, ASilentRunPlaysIntoNothingAndTellsEachClip)
{
    // The switch is global and is set before the manager wakes, since the output is chosen at
    // start-up.
    SetAudioOutputForcedSilent(true);
    SetAudioPlayListener(&CollectPlayLine);
    g_PlayLines.clear();
    auto* silent = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    GetManagerTable().SetManager(kAudioManagerSlot, silent);
    silent->AwakeFromLoad(kDefaultAwakeFromLoad);
    AudioKitOutputType output = kAudioKitOutputDevice;
    silent->GetKitSystem()->GetOutput(&output);
    EXPECT_EQ(output, kAudioKitOutputNoSound);
    AudioClip& loop = Tone(441);
    // The expected lines quote the clips' names, so the two clips need different ones.
    loop.SetName("loop");
    AudioClip& hit = Tone(441);
    hit.SetName("hit");
    AudioSource& source = MakeSource("Speaker", &loop);
    source.Play();
    EXPECT_FALSE(source.GetMainChannel().IsNull()) << "a silent source still plays";
    source.PlayOneShot(hit, 1.0f);
    source.Stop(true);
    // A stop with nothing playing tells nothing.
    source.Stop(true);
    // The one shot has no stop line of its own: Stop(true) reports the main clip, and the second
    // Stop(true) adds nothing.
    const std::vector<std::string> expected = {"audio: play loop on Speaker", "audio: play one shot hit on Speaker", "audio: stop loop on Speaker"};
    EXPECT_EQ(g_PlayLines, expected);
    // Both settings outlive the test's objects, so they are cleared here for the tests that
    // follow. The play and stop after this must leave the three lines as they are.
    SetAudioPlayListener(nullptr);
    SetAudioOutputForcedSilent(false);
    source.Play();
    source.Stop(true);
    EXPECT_EQ(g_PlayLines.size(), expected.size()) << "without a listener nothing is told";
    GetManagerTable().SetManager(kAudioManagerSlot, manager);
    Object::DestroyImmediate(silent);
}

TEST_F(AudioComponentTest, PlayRefusesDisabledAndInactiveSources)
{
    AudioClip& clip = Tone(441);
    AudioSource& source = MakeSource("Speaker", &clip);
    source.SetEnabled(false);
    LogCapture log;
    source.Play();
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));
    EXPECT_TRUE(source.GetMainChannel().IsNull());
    // Play on awake does not start a source whose game object is inactive.
    GameObject& hidden = Make("Hidden");
    // The object is made inactive before the source is added, so the source is never on an active
    // object. m_PlayOnAwake is true by default, which leaves the inactive object as the reason for
    // the silence.
    hidden.SetActive(false);
    AudioSource& sleeping = Add<AudioSource>(hidden);
    sleeping.SetClip(&clip);
    EXPECT_TRUE(sleeping.GetMainChannel().IsNull());
}

TEST_F(AudioComponentTest, FiltersProcessTheirSourceUnlessBypassed)
{
    // 8000 Hz lies four octaves above the 500 Hz cutoff used below. Even a slope of 12 dB an
    // octave would take off about 48 dB, so asking for 30 leaves a wide margin.
    AudioClip& high = MakeClip(GenerateTone(8000.0, kMinus6dB, 44100));
    AudioSource& source = MakeSource("Speaker", &high);
    source.SetLoop(true);
    // The level without a filter is the reference for the checks below, so it has to be taken
    // before the filter is added.
    const double open = Level(source);
    AudioLowPassFilter& lowPass = Add<AudioLowPassFilter>(source.GetGameObject());
    lowPass.m_CutoffFrequency = 500.0f;
    // Writing the public field changes only the component; this call passes the value on to the
    // kit's unit.
    lowPass.ApplyParameters();
    EXPECT_LT(ToDecibels(Level(source)), ToDecibels(open) - 30.0);
    source.SetBypassEffects(true);
    EXPECT_NEAR(ToDecibels(Level(source)), ToDecibels(open), 0.05);
    source.SetBypassEffects(false);
    // A disabled filter has to sound the same as a bypassed one, within 0.05 dB. Enabling it again
    // must bring back the cutoff without another ApplyParameters().
    lowPass.SetEnabled(false);
    EXPECT_NEAR(ToDecibels(Level(source)), ToDecibels(open), 0.05);
    lowPass.SetEnabled(true);
    EXPECT_LT(ToDecibels(Level(source)), ToDecibels(open) - 30.0);
}

TEST_F(AudioComponentTest, ListenerFiltersProcessEverySourceNotBypassingThem)
{
    AudioClip& high = MakeClip(GenerateTone(8000.0, kMinus6dB, 44100));
    AudioSource& source = MakeSource("Speaker", &high);
    source.SetLoop(true);
    const double open = Level(source);
    // Added at run time, the filter joins the listener's group at once.
    AudioLowPassFilter& lowPass = Add<AudioLowPassFilter>(*ears);
    lowPass.m_CutoffFrequency = 500.0f;
    lowPass.ApplyParameters();
    EXPECT_LT(ToDecibels(Level(source)), ToDecibels(open) - 30.0);
    // This flag is separate from SetBypassEffects(): it takes the source past the listener's
    // filters, while its own would still apply.
    source.SetBypassListenerEffects(true);
    EXPECT_NEAR(ToDecibels(Level(source)), ToDecibels(open), 0.05);
}

TEST_F(AudioComponentTest, ReverbZoneAroundTheListenerAddsATail)
{
    GameObject& room = Make("Room");
    AudioReverbZone& zone = Add<AudioReverbZone>(room);
    zone.m_ReverbPreset = 10;
    zone.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The burst lasts 4410 samples and the tail is measured from frame 8820, well after it has
    // ended, so what is heard there is reverb.
    AudioClip& burst = MakeClip(GenerateTone(500.0, 0.5, 4410));
    AudioSource& source = MakeSource("Speaker", &burst);
    auto tail = [&](bool bypass) {
        source.SetBypassReverbZones(bypass);
        source.Play();
        manager->Update();
        return ChannelRms(Capture(22050), 0, 8820, 4410);
    };
    // The bypassed run comes first, while no earlier reverb is still ringing that could leak into
    // its window.
    EXPECT_LT(tail(true), 1e-5);
    EXPECT_GT(tail(false), 1e-3);
    AudioKitReverb* kitReverb = zone.GetKitReverb();
    zone.SetEnabled(false);
    // Disabling only switches the kit's reverb off and keeps the object, so the pointer taken
    // above stays valid for the queries that follow.
    EXPECT_EQ(zone.GetKitReverb(), kitReverb);
    bool active = true;
    kitReverb->GetActive(&active);
    EXPECT_FALSE(active);
    zone.SetEnabled(true);
    kitReverb->GetActive(&active);
    EXPECT_TRUE(active);
}

TEST_F(AudioComponentTest, StreamedResourceFileIsCheckedAndPlayed)
{
    const std::string base = TempFolder("streamed");
    const std::vector<float> tone = GenerateTone(1000.0, kMinus6dB, 4410);
    ByteVector wav;
    // The buffer wav holds Ogg Vorbis data here, matching the type set on the clips below.
    ASSERT_TRUE(EncodeClip(tone, 1, 44100, GeneratedClipFormat::kOggVorbis, wav));
    FILE* file = std::fopen((base + ".resS").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The 100 bytes in front give the sound an offset other than zero, so reading from the start
    // of the file by mistake would not go unnoticed.
    const std::vector<uint8_t> padding(100, 0);
    std::fwrite(padding.data(), 1, padding.size(), file);
    std::fwrite(wav.data(), 1, wav.size(), file);
    // Closing flushes the buffered bytes, so the file is complete before it is opened as a
    // resource image.
    std::fclose(file);
    ResourceImageGroup images = OpenResourceImages(base);
    ASSERT_NE(images.images[kResourceImageStreamed], nullptr);

    // A streamed clip's bytes: its fields, then (size, offset) in place of the data.
    auto serialized = [&](int32_t size, int32_t offset) {
        auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetType(kAudioTypeOGGVorbis);
        clip->SetLoadType(kAudioClipStream);
        ByteVector bytes = Write(*clip);
        Object::DestroyImmediate(clip);
        // The clip has no data, so its bytes end with the four-byte length of an empty array. That
        // is cut off to make room for the size and the offset.
        bytes.resize(bytes.size() - 4);
        // Both values are added lowest byte first, so 100 becomes 64 00 00 00 in hex. The cast to
        // unsigned gives negative values a defined pattern: -5 becomes FB FF FF FF.
        for (int32_t v : {size, offset})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return bytes;
    };
    auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clips.push_back(clip);
    Read(*clip, serialized(int32_t(wav.size()), 100), &images);
    clip->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_EQ(clip->GetStreamInstanceCount(), 1u);
    clip->Set3D(false);
    AudioSource& source = MakeSource("Speaker", clip);
    source.Play();
    manager->Update();
    // Measures frames 441 to 3969 of the 4410, leaving out a tenth at each end where the sound
    // starts and stops.
    EXPECT_NEAR(ChannelRms(Capture(4410), 0, 441, 3528), kMinus6dB / std::sqrt(2.0), 0.02);

    // A place beyond the file, or negative, is refused with the file's error.
    for (auto [size, offset] : {std::pair<int32_t, int32_t>{int32_t(wav.size()), 200}, {-5, 0}, {10, int32_t(wav.size() + 200)}})
    {
        LogCapture log;
        auto* bad = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clips.push_back(bad);
        // The file is 100 bytes longer than the sound. The right size at offset 200 therefore runs
        // 100 bytes past the end, and an offset of the size plus 200 starts beyond it altogether.
        Read(*bad, serialized(size, offset), &images);
        bad->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(bad->GetSound(), nullptr);
    }
    // The images stay open until the last clip has been read from them.
    ReleaseResourceImages(images);
    std::remove((base + ".resS").c_str());
}

TEST_F(AudioComponentTest, ReloadRestartsTheKitAndEverythingPlaysAgain)
{
    // A streamed clip keeps its bytes, so it opens again from them; a decoded
    // one is read again from its file.
    AudioClip& clip = MakeClip(GenerateTone(1000.0, kMinus6dB, 44100), 1, 44100, GeneratedClipFormat::kOggVorbis, kAudioClipStream);
    AudioSource& source = MakeSource("Speaker", &clip);
    source.SetLoop(true);
    AudioLowPassFilter& lowPass = Add<AudioLowPassFilter>(*ears);
    // The cutoff is far above the 1000 Hz tone, so the filter stays in the path without changing
    // the level measured at the end.
    lowPass.m_CutoffFrequency = 22000.0f;
    lowPass.ApplyParameters();
    manager->ReloadAudioSystem();
    EXPECT_NE(clip.GetSound(), nullptr);
    EXPECT_NE(lowPass.GetUnit(), nullptr);
    int dsps = 0;
    manager->GetGroup(AudioManager::kGroupFXIgnoreVolume)->GetNumDSPs(&dsps);
    // The count has to be exactly 1 after the restart, so neither a lost nor a doubled unit
    // passes.
    EXPECT_EQ(dsps, 1);
    // The source was made before the restart and the test does not set it up again, so playing it
    // shows that it works with the restarted kit.
    source.Play();
    manager->Update();
    EXPECT_NEAR(ChannelRms(Capture(4410), 0, 0, 4410), kMinus6dB / std::sqrt(2.0), 0.02);
}
} // namespace
