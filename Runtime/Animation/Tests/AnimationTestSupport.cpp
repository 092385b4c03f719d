/*
 * Sets up the engine's object model once for the whole test program and gives the tests round
 * trips through the serialized form. A global test environment installs the modules, registers the
 * engine classes together with two probe classes, and attaches one message callback to each probe
 * class. When a motion message reaches a MotionProbe, its callback runs the hook and then adds the
 * probe's name to a log that all tests share. The byte and file helpers transfer an object through
 * memory and wake what they read, so that a test sees it in its loaded state.
 */
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include <gtest/gtest.h>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

// Shared by the whole test program: a hook left set would also run in later tests.
void (*g_MotionProbeHook)(MotionProbe& receiver) = nullptr;

namespace
{
void RecordMotionMessage(Object* receiver, int, MessageData&)
{
    auto* probe = static_cast<MotionProbe*>(receiver);
    if (g_MotionProbeHook != nullptr)
        g_MotionProbeHook(*probe);
    MotionProbeLog().push_back(probe->GetName());
}

void MoveByItself(Object* receiver, int, MessageData&)
{
    auto& probe = *static_cast<AnimatorMoveProbe*>(receiver);
    // Counted before the lookup, so the message still shows when the object has no Transform.
    ++probe.messages;
    if (Transform* transform = probe.GetGameObject().QueryComponentOfType<Transform>())
        transform->SetLocalPosition(transform->GetLocalPosition() + Vector3f(0, 0, 1));
}

void RegisterAnimatorMoveProbe()
{
    Object::RegisterClass(kAnimatorMoveProbeClassID, Behaviour::kClassID, "AnimatorMoveProbe", int(sizeof(AnimatorMoveProbe)),
        &ProduceObjectOfClass<AnimatorMoveProbe>, false);
}

void RegisterMotionProbe()
{
    Object::RegisterClass(kMotionProbeClassID, NamedObject::kClassID, "MotionProbe", int(sizeof(MotionProbe)),
        &ProduceObjectOfClass<MotionProbe>, false);
}

// The engine's object model with the animation module installed, as the
// player starts it (materials too, which renderer curves animate), and a
// probe class that hears motion messages.
class AnimationEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallAnimationModule();
        InstallRendererModule();
        InstallTextureModule();
        RegisterPlayerClasses();
        RegisterAllClasses();
        ClassID(kMotionProbeClassID, &RegisterMotionProbe, nullptr, nullptr, nullptr);
        ClassID(kAnimatorMoveProbeClassID, &RegisterAnimatorMoveProbe, nullptr, nullptr, nullptr);
        // The class tables are built here, so both probe classes have to be announced before this
        // call.
        Object::RegisterClassesAndBuildTables();
        InitializeManagerTable();
        MessageDispatcher::StaticInitialize();
        Object::InitializeAllClasses();
        GetMessageDispatcher().RegisterMessageCallback(kMotionProbeClassID, kOnDidModifyMotion, &RecordMotionMessage, 0);
        GetMessageDispatcher().RegisterMessageCallback(kAnimatorMoveProbeClassID, kOnAnimatorMove, &MoveByItself, 0);
        Object::PostInitializeAllClasses();
        GetMessageDispatcher().Initialize();
    }
};

// The test framework takes ownership of the environment. The variable exists so that the call runs
// during static initialization, before the tests start.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new AnimationEnvironment);
} // namespace

std::vector<std::string>& MotionProbeLog()
{
    // Built on first use and kept until the program ends, so names from an earlier test stay until
    // someone clears them.
    static std::vector<std::string> log;
    return log;
}

Object* ReadBuiltObject(const DataFolderBuilder& builder, const std::string& fileName)
{
    ByteVector bytes;
    if (!builder.BuildFile(fileName, bytes))
        return nullptr;
    SerializedFile file;
    if (!file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0))
        return nullptr;
    std::vector<int32_t> ids;
    file.GetAllFileIDs(ids);
    // With several objects it would be unclear which one to return, so none and several both give
    // null.
    if (ids.size() != 1)
        return nullptr;
    Object* object = nullptr;
    file.ReadObject(ids[0], 0, kCreateObjectDefault, false, nullptr, object);
    if (object != nullptr)
        object->AwakeFromLoad(kDidLoadFromDisk);
    return object;
}

ByteVector WriteClipBytes(AnimationClip& clip)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    clip.Transfer(write);
    // The writer is cached, so the bytes are complete only after this call.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

AnimationClip* ReadClipBytes(const ByteVector& bytes)
{
    auto* clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(storage, 0, bytes.size());
    clip->Transfer(read);
    read.GetCachedReader().EndRead();
    // Runs after damaged bytes too, so a refusal shows in the clip's state and not as a null
    // return.
    clip->AwakeFromLoad(kDidLoadFromDisk);
    return clip;
}
