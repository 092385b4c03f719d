// The class `Vx2` as scripts find it by name: the untyped operations, each
// form without settings and with them (the call then works on a copy of
// the settings with the identifier parsed into it).
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptApi.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include <algorithm>
#include <cctype>
#include <string>
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Network/iPhoneWWW.h"
#include "ScriptApi/Core/WWWApi.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

namespace
{
using Bytes = ScriptArrayOf<uint8_t>;
using Texts = ScriptArrayOf<ScriptString*>;
using TevloEngine::TextAsset;
using TevloEngine::Texture2D;
using TevloEngine::AudioClip;
using TevloEngine::WWW;

std::string Lower(std::string e)
{
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e;
}

std::string LowerExtension(ScriptString* identifier)
{
    return Lower(Vx2Settings(Vx2ScriptIdentifier(ScriptNullCheck(identifier))).filenameData.extension);
}

// ---- The generic single-value forms, Vx2.Save<T> and Vx2.Load<T>: the type
// argument picks the element the library stores.
template<class... E>
struct ElementList
{
};
using SingleValueElements = ElementList<bool, uint8_t, int8_t, char16_t, int16_t, uint16_t, int32_t, uint32_t, int64_t,
    uint64_t, float, double, ScriptString*, TevloEngine::Vector2, TevloEngine::Vector3, TevloEngine::Vector4,
    TevloEngine::Quaternion, TevloEngine::Color, TevloEngine::Color32, TevloEngine::Rect, TevloEngine::Bounds,
    TevloEngine::Matrix4x4>;

// The collections hold the same elements but bool (a native bool sequence
// is no sequence of bools).
using CollectionElements = ElementList<uint8_t, int8_t, char16_t, int16_t, uint16_t, int32_t, uint32_t, int64_t,
    uint64_t, float, double, ScriptString*, TevloEngine::Vector2, TevloEngine::Vector3, TevloEngine::Vector4,
    TevloEngine::Quaternion, TevloEngine::Color, TevloEngine::Color32, TevloEngine::Rect, TevloEngine::Bounds,
    TevloEngine::Matrix4x4>;

// Runs `f` with the element whose class is `klass`; false when none is.
template<class F, class... E>
bool WithElement(ScriptClass* klass, F&& f, ElementList<E...>)
{
    return ((klass == Vx2ScriptElement<E>::Class() ? (f(std::type_identity<E>{}), true) : false) || ...);
}

[[noreturn]] void RaiseUnsupported(ScriptClass* klass)
{
    const std::string message =
        std::string("This type is not supported by Vaultkeep: ") + (klass != nullptr ? klass->fullName.c_str() : "null") + ".";
    ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
}

// (T value, string identifier[, Vx2Settings settings]); a value type's
// argument points at the value, a reference's is the object.
ScriptObject* SaveT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    ScriptClass* t = m->genericArguments[0];
    auto* identifier = static_cast<ScriptString*>(args[1]);
    // The form with settings takes them as given (null is the runtime's
    // null-reference error); the form without uses the defaults.
    const Vx2SettingsArg settings = m->parameters.size() > 2 ? Vx2SettingsArg(static_cast<Vx2ScriptSettings*>(args[2])) : Vx2SettingsArg();
    const bool saved = WithElement(t, [&](auto element) {
        using E = typename decltype(element)::type;
        if constexpr (std::is_pointer_v<E>)
            Vx2::Save<E>(static_cast<E>(args[0]), identifier, settings);
        else
            Vx2::Save<E>(*static_cast<const E*>(args[0]), identifier, settings);
    }, SingleValueElements{});
    if (!saved)
        RaiseUnsupported(t);
    return nullptr;
}

// (string identifier[, Vx2Settings settings]) -> T, a value type's boxed.
ScriptObject* LoadT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    ScriptClass* t = m->genericArguments[0];
    auto* identifier = static_cast<ScriptString*>(args[0]);
    const Vx2SettingsArg settings = m->parameters.size() > 1 ? Vx2SettingsArg(static_cast<Vx2ScriptSettings*>(args[1])) : Vx2SettingsArg();
    ScriptObject* result = nullptr;
    const bool loaded = WithElement(t, [&](auto element) {
        using E = typename decltype(element)::type;
        E value = Vx2::Load<E>(identifier, settings);
        if constexpr (std::is_pointer_v<E>)
            result = reinterpret_cast<ScriptObject*>(value);
        else
            result = ScriptValueBox(t, &value);
    }, SingleValueElements{});
    if (!loaded)
        RaiseUnsupported(t);
    return result;
}

// The generic collection loaders: (string identifier[, Vx2Settings]) ->
// T[], List<T>, HashSet<T>, Queue<T> or Stack<T> of the stored elements.
struct LoadArrayOp
{
    template<class E>
    static ScriptObject* Run(ScriptString* id, const Vx2SettingsArg& s) { return Vx2::LoadArray<E>(id, s); }
    static ScriptClass* Result(ScriptClass* t) { return ScriptClassGetArrayClass(t, 1); }
};
struct LoadListOp
{
    template<class E>
    static ScriptObject* Run(ScriptString* id, const Vx2SettingsArg& s) { return Vx2::LoadList<E>(id, s); }
    static ScriptClass* Result(ScriptClass* t) { return ScriptGetGenericListClass(t); }
};
struct LoadHashSetOp
{
    template<class E>
    static ScriptObject* Run(ScriptString* id, const Vx2SettingsArg& s) { return Vx2::LoadHashSet<E>(id, s); }
    static ScriptClass* Result(ScriptClass* t) { return ScriptGetGenericHashSetClass(t); }
};
struct LoadQueueOp
{
    template<class E>
    static ScriptObject* Run(ScriptString* id, const Vx2SettingsArg& s) { return Vx2::LoadQueue<E>(id, s); }
    static ScriptClass* Result(ScriptClass* t) { return ScriptGetGenericQueueClass(t); }
};
struct LoadStackOp
{
    template<class E>
    static ScriptObject* Run(ScriptString* id, const Vx2SettingsArg& s) { return Vx2::LoadStack<E>(id, s); }
    static ScriptClass* Result(ScriptClass* t) { return ScriptGetGenericStackClass(t); }
};

template<class Op>
ScriptObject* LoadCollectionT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    ScriptClass* t = m->genericArguments[0];
    auto* identifier = static_cast<ScriptString*>(args[0]);
    const Vx2SettingsArg settings = m->parameters.size() > 1 ? Vx2SettingsArg(static_cast<Vx2ScriptSettings*>(args[1])) : Vx2SettingsArg();
    ScriptObject* result = nullptr;
    const bool loaded = WithElement(t, [&](auto element) {
        result = Op::template Run<typename decltype(element)::type>(identifier, settings);
    }, CollectionElements{});
    if (!loaded)
        RaiseUnsupported(t);
    return result;
}

template<class Op>
void ReturnsCollectionOfT0(ScriptMethod* instance)
{
    if (ScriptClass* result = Op::Result(instance->genericArguments[0]))
        instance->returnType = result->byValType;
}

struct Vx2Class : ScriptObject
{
    static void SaveRawBytes(Bytes* bytes, ScriptString* identifier) { Vx2::SaveRaw(bytes, identifier); }
    static void SaveRawBytesWith(Bytes* bytes, ScriptString* identifier, Vx2ScriptSettings* s) { Vx2::SaveRaw(bytes, identifier, s); }
    static void SaveRawText(ScriptString* text, ScriptString* identifier) { Vx2::SaveRaw(text, identifier); }
    static void SaveRawTextWith(ScriptString* text, ScriptString* identifier, Vx2ScriptSettings* s) { Vx2::SaveRaw(text, identifier, s); }
    static void SaveRawAsset(TextAsset* asset, ScriptString* identifier) { Vx2::SaveRaw(asset, identifier); }
    static void SaveRawAssetWith(TextAsset* asset, ScriptString* identifier, Vx2ScriptSettings* s) { Vx2::SaveRaw(asset, identifier, s); }
    static void AppendRawBytes(Bytes* bytes, ScriptString* identifier) { Vx2::AppendRaw(bytes, identifier); }
    static void AppendRawBytesWith(Bytes* bytes, ScriptString* identifier, Vx2ScriptSettings* s) { Vx2::AppendRaw(bytes, identifier, s); }
    static void AppendRawText(ScriptString* text, ScriptString* identifier) { Vx2::AppendRaw(text, identifier); }
    static void AppendRawTextWith(ScriptString* text, ScriptString* identifier, Vx2ScriptSettings* s) { Vx2::AppendRaw(text, identifier, s); }
    static void AppendRawAsset(TextAsset* asset, ScriptString* identifier) { Vx2::AppendRaw(asset, identifier); }
    static void AppendRawAssetWith(TextAsset* asset, ScriptString* identifier, Vx2ScriptSettings* s) { Vx2::AppendRaw(asset, identifier, s); }
    // The texture as PNG bytes, stored as SaveRaw stores them: another
    // extension is named in the log and the bytes are stored all the same.
    static void SaveImage(Texture2D* texture, ScriptString* identifier)
    {
        if (LowerExtension(identifier) != ".png")
            ErrorString("Vaultkeep 2 Error: Vx2.SaveImage can only be used to save PNG files. Please change your path extension to PNG.");
        Vx2::SaveRaw(ScriptNullCheck(texture)->EncodeToPNG(), identifier);
    }
    // A texture of the PNG or JPEG bytes, sized as the image.
    static Texture2D* LoadImageBytes(Bytes* bytes)
    {
        auto* texture = static_cast<Texture2D*>(ScriptObjectNew(ScriptClassSlot<Texture2D>::klass));
        ScriptNullCheck(texture)->Construct(1, 1);
        texture->LoadImage(bytes);
        return texture;
    }
    static Texture2D* LoadImage(ScriptString* path)
    {
        // The extension of the parsed identifier, so its parameters are not
        // taken for part of the file name.
        const Vx2Settings settings(Vx2ScriptIdentifier(ScriptNullCheck(path)));
        if (!settings.IsImageFile())
            ErrorString("Vx2.LoadImage can only be used to load JPG and PNG files.\nThe exception thrown is as follows:\n");
        return LoadImageBytes(Vx2::LoadRaw(path));
    }
    // The clip of a sound file, read by a download of its "file://"
    // address; the call waits for the download on this thread. A kind the
    // device does not play is named in the log and loaded all the same.
    static AudioClip* LoadAudio(ScriptString* path)
    {
        const Vx2Settings settings(Vx2ScriptIdentifier(ScriptNullCheck(path)));
        if (Lower(settings.filenameData.extension) == ".ogg")
            ErrorString("Vaultkeep 2 Error: You can only load MP3, WAV,XM, IT, MOD or S3M with Tevlo on Mobile Platforms");
        auto* www = static_cast<WWW*>(ScriptObjectNew(ScriptClassSlot<WWW>::klass));
        ScriptNullCheck(www)->Construct(ScriptStringNew(("file://" + settings.filenameData.filePath).c_str()));
        AudioClip* clip = www->get_audioClip();
        while (!www->get_isDone())
            PumpWWWDelegateHost();
        return clip;
    }
    static Bytes* LoadRaw(ScriptString* identifier) { return Vx2::LoadRaw(identifier); }
    static Bytes* LoadRawWith(ScriptString* identifier, Vx2ScriptSettings* s) { return Vx2::LoadRaw(identifier, s); }
    static Vx2ScriptData* LoadAll(ScriptString* identifier) { return Vx2::LoadAll(identifier); }
    static Vx2ScriptData* LoadAllWith(ScriptString* identifier, Vx2ScriptSettings* s) { return Vx2::LoadAll(identifier, s); }
    static void CacheFile(ScriptString* identifier) { Vx2::CacheFile(identifier); }
    static bool Exists(ScriptString* identifier) { return Vx2::Exists(identifier); }
    static bool ExistsWith(ScriptString* identifier, Vx2ScriptSettings* s) { return Vx2::Exists(identifier, s); }
    static void Delete(ScriptString* identifier) { Vx2::Delete(identifier); }
    static void DeleteWith(ScriptString* identifier, Vx2ScriptSettings* s) { Vx2::Delete(identifier, s); }
    static void DeleteDefaultFolder() { Vx2Check(Vx2::DeleteDefaultFolder()); }
    static void Rename(ScriptString* identifier, ScriptString* newIdentifier) { Vx2::Rename(identifier, newIdentifier); }
    static void RenameWith(ScriptString* identifier, ScriptString* newIdentifier, Vx2ScriptSettings* s)
    {
        Vx2::Rename(identifier, newIdentifier, s);
    }
    static Texts* GetFiles(ScriptString* identifier) { return Vx2::GetFiles(identifier); }
    static Texts* GetFilesWith(ScriptString* identifier, Vx2ScriptSettings* s) { return Vx2::GetFiles(identifier, s); }
    static Texts* GetFilesMatching(ScriptString* identifier, ScriptString* extension) { return Vx2::GetFiles(identifier, extension); }
    static Texts* GetFolders(ScriptString* identifier) { return Vx2::GetFolders(identifier); }
    static Texts* GetFoldersWith(ScriptString* identifier, Vx2ScriptSettings* s) { return Vx2::GetFolders(identifier, s); }
    static Texts* GetTags(ScriptString* identifier) { return Vx2::GetTags(identifier); }
    static Texts* GetTagsWith(ScriptString* identifier, Vx2ScriptSettings* s) { return Vx2::GetTags(identifier, s); }
};
} // namespace

void RegisterVx2ApiClass(ScriptImage* image)
{
    using C = Vx2Class;
    const ScriptType T = ScriptMakeGenericParameterType(0);
    const ScriptType none = ScriptMakeType<void>();
    const ScriptType text = ScriptMakeType<ScriptString*>();
    const ScriptType settings = ScriptMakeType<Vx2ScriptSettings*>();
    constexpr uint32_t kStaticPublic = kScriptMethodPublic | kScriptMethodStatic;
    ScriptClassBuilder<Vx2Class>(image, "", "Vx2", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed)
        .GenericMethod("Save", kScriptMethodPublic | kScriptMethodStatic, 1, {T, text}, none, &SaveT)
        .GenericMethod("Save", kScriptMethodPublic | kScriptMethodStatic, 1, {T, text, settings}, none, &SaveT)
        .GenericMethod("Load", kScriptMethodPublic | kScriptMethodStatic, 1, {text}, T, &LoadT)
        .GenericMethod("Load", kScriptMethodPublic | kScriptMethodStatic, 1, {text, settings}, T, &LoadT)
        .GenericMethod("LoadArray", kStaticPublic, 1, {text}, T, &LoadCollectionT<LoadArrayOp>, &ReturnsCollectionOfT0<LoadArrayOp>)
        .GenericMethod("LoadArray", kStaticPublic, 1, {text, settings}, T, &LoadCollectionT<LoadArrayOp>, &ReturnsCollectionOfT0<LoadArrayOp>)
        .GenericMethod("LoadList", kStaticPublic, 1, {text}, T, &LoadCollectionT<LoadListOp>, &ReturnsCollectionOfT0<LoadListOp>)
        .GenericMethod("LoadList", kStaticPublic, 1, {text, settings}, T, &LoadCollectionT<LoadListOp>, &ReturnsCollectionOfT0<LoadListOp>)
        .GenericMethod("LoadHashSet", kStaticPublic, 1, {text}, T, &LoadCollectionT<LoadHashSetOp>, &ReturnsCollectionOfT0<LoadHashSetOp>)
        .GenericMethod("LoadHashSet", kStaticPublic, 1, {text, settings}, T, &LoadCollectionT<LoadHashSetOp>,
            &ReturnsCollectionOfT0<LoadHashSetOp>)
        .GenericMethod("LoadQueue", kStaticPublic, 1, {text}, T, &LoadCollectionT<LoadQueueOp>, &ReturnsCollectionOfT0<LoadQueueOp>)
        .GenericMethod("LoadQueue", kStaticPublic, 1, {text, settings}, T, &LoadCollectionT<LoadQueueOp>, &ReturnsCollectionOfT0<LoadQueueOp>)
        .GenericMethod("LoadStack", kStaticPublic, 1, {text}, T, &LoadCollectionT<LoadStackOp>, &ReturnsCollectionOfT0<LoadStackOp>)
        .GenericMethod("LoadStack", kStaticPublic, 1, {text, settings}, T, &LoadCollectionT<LoadStackOp>, &ReturnsCollectionOfT0<LoadStackOp>)
        .Method<&C::SaveRawBytes>("SaveRaw")
        .Method<&C::SaveRawBytesWith>("SaveRaw")
        .Method<&C::SaveRawText>("SaveRaw")
        .Method<&C::SaveRawTextWith>("SaveRaw")
        .Method<&C::SaveRawAsset>("SaveRaw")
        .Method<&C::SaveRawAssetWith>("SaveRaw")
        .Method<&C::AppendRawBytes>("AppendRaw")
        .Method<&C::AppendRawBytesWith>("AppendRaw")
        .Method<&C::AppendRawText>("AppendRaw")
        .Method<&C::AppendRawTextWith>("AppendRaw")
        .Method<&C::AppendRawAsset>("AppendRaw")
        .Method<&C::AppendRawAssetWith>("AppendRaw")
        .Method<&C::SaveImage>("SaveImage")
        .Method<&C::LoadRaw>("LoadRaw")
        .Method<&C::LoadRawWith>("LoadRaw")
        .Method<&C::LoadAll>("LoadAll")
        .Method<&C::LoadAllWith>("LoadAll")
        .Method<&C::LoadImage>("LoadImage")
        .Method<&C::LoadImageBytes>("LoadImage")
        .Method<&C::LoadAudio>("LoadAudio")
        .Method<&C::CacheFile>("CacheFile")
        .Method<&C::Exists>("Exists")
        .Method<&C::ExistsWith>("Exists")
        .Method<&C::Delete>("Delete")
        .Method<&C::DeleteWith>("Delete")
        .Method<&C::DeleteDefaultFolder>("DeleteDefaultFolder")
        .Method<&C::Rename>("Rename")
        .Method<&C::RenameWith>("Rename")
        .Method<&C::GetFiles>("GetFiles")
        .Method<&C::GetFilesWith>("GetFiles")
        .Method<&C::GetFilesMatching>("GetFiles")
        .Method<&C::GetFolders>("GetFolders")
        .Method<&C::GetFoldersWith>("GetFolders")
        .Method<&C::GetTags>("GetTags")
        .Method<&C::GetTagsWith>("GetTags")
        .StaticField("initialised", Vx2::InitialisedField());
}
