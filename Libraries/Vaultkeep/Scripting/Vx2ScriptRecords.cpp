#include "Libraries/Vaultkeep/Scripting/Vx2ScriptRecords.h"
#include <cstring>
#include <memory>
#include <type_traits>
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptApi.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWriter.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Rendering/SkinnedLineScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

// A namespace of its own: the library's sources are compiled in batches.
namespace Vx2ScriptRecordMembers
{
namespace TE = TevloEngine;

// ---- Enumeration values: the value as int32, as the enumeration
// serializer stores it. A boxed enumeration of another underlying type is
// the invalid-cast error, a null one the null-reference error (its value
// cannot be taken); nothing is written for either.
ScriptObject* WriteEnum(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Writer& w = Vx2ScriptWriterNative(static_cast<Vx2ScriptWriter*>(self));
    auto* boxed = static_cast<ScriptObject*>(args[0]);
    if (boxed == nullptr)
        Vx2ScriptDetail::RaiseNullReference();
    ScriptClass* int32Class = ScriptGetCorlib().int32Class;
    if (!boxed->klass->enumType || ScriptTypeGetClassOrElementClass(boxed->klass->enumBaseType) != int32Class)
        Vx2ScriptDetail::RaiseInvalidCast(boxed, int32Class);
    Vx2Enum value;
    std::memcpy(&value.value, ScriptObjectUnbox(boxed), sizeof(value.value));
    w.Write(value);
    Vx2Check(w.Status());
    return nullptr;
}

// ---- Records. A record is taken whole from the object before its first
// byte is written, so a failure leaves the writer as it was; a record is
// read whole before anything is made or set.

// The engine object behind an argument; null or destroyed raises.
template<class Native>
Native& Target(ScriptObject* wrapper)
{
    return ScriptingObjectToObject<Native>(wrapper);
}

template<class Record, class Native>
void CaptureWhole(Native& object, Record& record)
{
    if constexpr (std::is_same_v<decltype(Vx2Engine::Capture(object, record)), bool>)
    {
        // The engine has said why (an image it cannot encode as PNG); the
        // record's image is missing, as a script's own EncodeToPNG gives no
        // bytes, and the write goes no further. A sprite may have no texture
        // at all.
        if (!Vx2Engine::Capture(object, record))
            ScriptRaiseCorlib("System", "NullReferenceException",
                std::is_same_v<Record, Vx2SpriteRecord> ? "The sprite's texture is missing or could not be encoded as PNG."
                                                        : "The texture could not be encoded as PNG.");
    }
    else
        Vx2Engine::Capture(object, record);
}

template<class Native, class Record, class Managed>
void WriteRecord(Vx2ScriptWriter* self, Managed* object)
{
    Vx2Writer& w = Vx2ScriptWriterNative(self);
    Native& native = Target<Native>(object);
    Record record;
    CaptureWhole(native, record);
    Vx2Records::Write(w, record);
    Vx2Check(w.Status());
}

template<class Record>
void ReadRecord(Vx2Reader& r, Record& record)
{
    if (!Vx2Records::Read(r, record))
        Vx2RaiseError(r.Status() != kVx2Ok ? r.Status() : kVx2EndOfStream);
}

// Read_Texture2D, Read_Mesh: a new asset of the record.
template<class Record, auto Make, class Managed>
Managed* ReadAsset(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    Record record;
    ReadRecord(r, record);
    return static_cast<Managed*>(ObjectToScriptingObject(Make(record)));
}

// A stored shader name the engine does not know gives no material (the
// library has said so in the log): the null-reference error a material
// made of no shader gives.
TE::Material* ReadMaterial(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    Vx2MaterialRecord record;
    ReadRecord(r, record);
    ::Material* material = Vx2Engine::MakeMaterial(record);
    if (material == nullptr)
        ScriptRaiseCorlib("System", "NullReferenceException", ("The material's shader \"" + record.shaderName + "\" is not known.").c_str());
    return static_cast<TE::Material*>(ObjectToScriptingObject(material));
}

// Read_Transform(transform), ...: the component's stored properties set.
template<class Native, class Record, class Managed>
void ReadInto(Vx2ScriptReader* self, Managed* component)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    Native& target = Target<Native>(component);
    Record record;
    ReadRecord(r, record);
    Vx2Engine::Fill(target, record);
}

// ---- Engine objects as elements of the generic forms. The record is taken
// while the body is gathered and written when its turn comes; reads make
// the object only once its whole record is in.

template<class Record>
void WriteCaptured(Vx2Writer& w, const void* record)
{
    Vx2Records::Write(w, *static_cast<const Record*>(record));
}

template<class Native, class Record, class Managed>
Vx2ScriptCaptured CaptureElement(const void* slot)
{
    Native& native = Target<Native>(Vx2ScriptDetail::ElementAt<Managed*>(slot));
    auto record = std::make_shared<Record>();
    CaptureWhole(native, *record);
    return Vx2ScriptCaptured{std::move(record), &WriteCaptured<Record>};
}

// Written without a body gathered first (no form does so).
template<class Native, class Record, class Managed>
void WriteElement(Vx2Writer& w, const void* slot)
{
    const Vx2ScriptCaptured captured = CaptureElement<Native, Record, Managed>(slot);
    captured.write(w, captured.record.get());
}

// A record that stops short always leaves the reader failed, so the form
// reading it raises.
template<class Record>
bool ReadElementRecord(Vx2Reader& r, Record& record)
{
    if (Vx2Records::Read(r, record))
        return true;
    if (r.Status() == kVx2Ok)
        r.Fail(kVx2EndOfStream);
    return false;
}

template<class Record, auto Make>
bool ReadAssetElement(Vx2Reader& r, void* slot)
{
    Record record;
    if (!ReadElementRecord(r, record))
        return false;
    ::Object* made = Make(record);
    if (made == nullptr)
    {
        // The library has named the shader it could not find.
        r.Fail(kVx2InvalidData);
        return false;
    }
    Vx2ScriptDetail::StoreElement(slot, ObjectToScriptingObject(made));
    return true;
}

template<class Native, class Record, class Managed>
bool ReadComponentElement(Vx2Reader& r, void* slot)
{
    Record record;
    if (!ReadElementRecord(r, record))
        return false;
    ScriptObject* component = Vx2ScriptGetOrCreate(ScriptClassSlot<Managed>::klass);
    Native* native = ScriptingObjectToObjectOrNull<Native>(component);
    if (native == nullptr)
    {
        // The engine has said why the game object could not take it.
        r.Fail(kVx2UnsupportedType);
        return false;
    }
    Vx2Engine::Fill(*native, record);
    Vx2ScriptDetail::StoreElement(slot, component);
    return true;
}

template<class Managed>
ScriptClass* ManagedClass()
{
    return ScriptClassSlot<Managed>::klass;
}

template<class Native, class Record, class Managed, bool (*Read)(Vx2Reader&, void*)>
const Vx2ScriptElementType* ElementOf()
{
    static constexpr Vx2ScriptElementType type = {&ManagedClass<Managed>, uint32_t(sizeof(Managed*)), true, &Vx2TypeOf<Record>,
        Vx2Serializer<Record>::kMinSize, &WriteElement<Native, Record, Managed>, Read, &ScriptMakeType<Managed*>,
        &CaptureElement<Native, Record, Managed>};
    return &type;
}

template<class Native, class Record, class Managed, auto Make>
const Vx2ScriptElementType* AssetElement()
{
    return ElementOf<Native, Record, Managed, &ReadAssetElement<Record, Make>>();
}

template<class Native, class Record, class Managed>
const Vx2ScriptElementType* ComponentElement()
{
    return ElementOf<Native, Record, Managed, &ReadComponentElement<Native, Record, Managed>>();
}
} // namespace Vx2ScriptRecordMembers

const Vx2ScriptElementType* const* Vx2ScriptEngineElements(size_t& count)
{
    using namespace Vx2ScriptRecordMembers;
    static const Vx2ScriptElementType* const elements[] = {
        AssetElement<::Texture2D, Vx2TextureRecord, TE::Texture2D, &Vx2Engine::MakeTexture>(),
        AssetElement<::Mesh, Vx2MeshRecord, TE::Mesh, &Vx2Engine::MakeMesh>(),
        AssetElement<::Material, Vx2MaterialRecord, TE::Material, &Vx2Engine::MakeMaterial>(),
        AssetElement<::Sprite, Vx2SpriteRecord, TE::Sprite, &Vx2Engine::MakeSprite>(),
        ComponentElement<::Transform, Vx2TransformRecord, TE::Transform>(),
        ComponentElement<::BoxCollider, Vx2BoxColliderRecord, TE::BoxCollider>(),
        ComponentElement<::CapsuleCollider, Vx2CapsuleColliderRecord, TE::CapsuleCollider>(),
        ComponentElement<::SphereCollider, Vx2SphereColliderRecord, TE::SphereCollider>(),
        ComponentElement<::MeshCollider, Vx2MeshColliderRecord, TE::MeshCollider>(),
        ComponentElement<::SkinnedMeshRenderer, Vx2SkinnedMeshRendererRecord, TE::SkinnedMeshRenderer>(),
    };
    count = sizeof(elements) / sizeof(elements[0]);
    return elements;
}

void RegisterVx2RecordMembers(ScriptImage*)
{
    using namespace Vx2ScriptRecordMembers;
    ScriptClass* writer = ScriptClassSlot<Vx2ScriptWriter>::klass;
    ScriptClass* reader = ScriptClassSlot<Vx2ScriptReader>::klass;
    const ScriptType enumeration = ScriptGetCorlib().enumClass->byValType;
    ScriptClassAddMethod(writer, "Write", kScriptMethodPublic, &enumeration, 1, ScriptMakeType<void>(), &WriteEnum);

    ScriptClassBuilder<Vx2ScriptWriter>(writer)
        .SelfMethod<&WriteRecord<::Texture2D, Vx2TextureRecord, TE::Texture2D>>("Write")
        .SelfMethod<&WriteRecord<::Mesh, Vx2MeshRecord, TE::Mesh>>("Write")
        .SelfMethod<&WriteRecord<::Material, Vx2MaterialRecord, TE::Material>>("Write")
        .SelfMethod<&WriteRecord<::Transform, Vx2TransformRecord, TE::Transform>>("Write")
        .SelfMethod<&WriteRecord<::BoxCollider, Vx2BoxColliderRecord, TE::BoxCollider>>("Write")
        .SelfMethod<&WriteRecord<::CapsuleCollider, Vx2CapsuleColliderRecord, TE::CapsuleCollider>>("Write")
        .SelfMethod<&WriteRecord<::SphereCollider, Vx2SphereColliderRecord, TE::SphereCollider>>("Write")
        .SelfMethod<&WriteRecord<::MeshCollider, Vx2MeshColliderRecord, TE::MeshCollider>>("Write")
        .SelfMethod<&WriteRecord<::SkinnedMeshRenderer, Vx2SkinnedMeshRendererRecord, TE::SkinnedMeshRenderer>>("Write");

    ScriptClassBuilder<Vx2ScriptReader>(reader)
        .SelfMethod<&ReadAsset<Vx2TextureRecord, &Vx2Engine::MakeTexture, TE::Texture2D>>("Read_Texture2D")
        .SelfMethod<&ReadAsset<Vx2MeshRecord, &Vx2Engine::MakeMesh, TE::Mesh>>("Read_Mesh")
        .SelfMethod<&ReadMaterial>("Read_Material")
        .SelfMethod<&ReadInto<::Transform, Vx2TransformRecord, TE::Transform>>("Read_Transform")
        .SelfMethod<&ReadInto<::BoxCollider, Vx2BoxColliderRecord, TE::BoxCollider>>("Read_BoxCollider")
        .SelfMethod<&ReadInto<::CapsuleCollider, Vx2CapsuleColliderRecord, TE::CapsuleCollider>>("Read_CapsuleCollider")
        .SelfMethod<&ReadInto<::SphereCollider, Vx2SphereColliderRecord, TE::SphereCollider>>("Read_SphereCollider")
        .SelfMethod<&ReadInto<::MeshCollider, Vx2MeshColliderRecord, TE::MeshCollider>>("Read_MeshCollider")
        .SelfMethod<&ReadInto<::SkinnedMeshRenderer, Vx2SkinnedMeshRendererRecord, TE::SkinnedMeshRenderer>>("Read_SkinnedMeshRenderer");
}
