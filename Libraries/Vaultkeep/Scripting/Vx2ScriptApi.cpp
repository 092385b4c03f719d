// The class `Vx2` as scripts find it by name: the untyped and the generic
// operations, each form without settings and with them (the call then works
// on a copy of the settings with the identifier parsed into it); and
// `Vx2Type.GetOrCreate`.
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptApi.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptGeneric.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWriter.h"
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Network/iPhoneWWW.h"
#include "ScriptApi/Core/WWWApi.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

namespace
{
using Bytes = ScriptArrayOf<uint8_t>;
using Texts = ScriptArrayOf<ScriptString*>;
using TevloEngine::TextAsset;
// Not under its own name: the sources are compiled in batches, and the
// engine's texture class has that name too.
using ScriptTexture2D = TevloEngine::Texture2D;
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

// ---- The generic forms: the type argument picks the element the library
// stores; the definitions' parameter types tell the overloads of Save apart.
using namespace Vx2ScriptGeneric;

// (T value, string identifier[, Vx2Settings settings]); a value type's
// argument points at the value, a reference's is the object.
ScriptObject* SaveT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    auto* identifier = static_cast<ScriptString*>(args[1]);
    // The form with settings takes them as given (null is the runtime's
    // null-reference error); the form without uses the defaults.
    const Vx2SettingsArg settings = SettingsAt(m, args, 2);
    const Vx2ScriptElementType& element = ElementOf(m->genericArguments[0], Vx2ScriptElements::kValues);
    Vx2::SaveAs(Vx2ScriptForm{Vx2ScriptKind::kValue, &element, nullptr}, ArgumentSlot(element, &args[0]), identifier, settings);
    return nullptr;
}

// (string identifier[, Vx2Settings settings]) -> T, a value type's boxed.
ScriptObject* LoadT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    auto* identifier = static_cast<ScriptString*>(args[0]);
    const Vx2SettingsArg settings = SettingsAt(m, args, 1);
    const Vx2ScriptElementType& element = ElementOf(m->genericArguments[0], Vx2ScriptElements::kValues);
    Vx2ScriptSlot slot;
    Vx2::LoadValueAs(element, identifier, settings, slot.bytes);
    return Vx2ScriptBoxSlot(element, slot.bytes);
}

// The collection saves: (T[], T[,], List<T>, HashSet<T>, Queue<T> or
// Stack<T> value, string identifier[, Vx2Settings]).
template<Vx2ScriptKind kind>
ScriptObject* SaveCollectionT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    auto* identifier = static_cast<ScriptString*>(args[1]);
    const Vx2SettingsArg settings = SettingsAt(m, args, 2);
    Vx2::SaveAs(CollectionForm(m, kind), args[0], identifier, settings);
    return nullptr;
}

// The collection loaders: (string identifier[, Vx2Settings]) -> the kind's
// collection of the stored elements.
template<Vx2ScriptKind kind>
ScriptObject* LoadCollectionT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    auto* identifier = static_cast<ScriptString*>(args[0]);
    const Vx2SettingsArg settings = SettingsAt(m, args, 1);
    return Vx2::LoadAs(CollectionForm(m, kind), identifier, settings);
}

// (Dictionary<TKey,TValue> value, string identifier[, Vx2Settings]).
ScriptObject* SaveDictionaryT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    auto* identifier = static_cast<ScriptString*>(args[1]);
    const Vx2SettingsArg settings = SettingsAt(m, args, 2);
    Vx2::SaveAs(DictionaryForm(m), args[0], identifier, settings);
    return nullptr;
}

// (string identifier[, Vx2Settings]) -> Dictionary<TKey,TValue>.
ScriptObject* LoadDictionaryT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    auto* identifier = static_cast<ScriptString*>(args[0]);
    const Vx2SettingsArg settings = SettingsAt(m, args, 1);
    return Vx2::LoadAs(DictionaryForm(m), identifier, settings);
}

// ---- The component-filling loads: Load<T>(string identifier, T c[,
// Vx2Settings]) and LoadArray<T>(string identifier, T[] components[,
// Vx2Settings]), T a component class whose record the library stores.

ScriptObject* LoadIntoT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    ScriptClass* t = m->genericArguments[0];
    const std::string identifier = Vx2ScriptIdentifier(static_cast<ScriptString*>(args[0]));
    const Vx2SettingsArg settings = SettingsAt(m, args, 2);
    if (!ComponentSupported(t))
        return nullptr;
    CheckFill(Vx2::LoadInto(identifier, ComponentTarget(args[1]), settings.get()));
    return nullptr;
}

ScriptObject* LoadArrayIntoT(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    ScriptClass* t = m->genericArguments[0];
    const std::string identifier = Vx2ScriptIdentifier(static_cast<ScriptString*>(args[0]));
    auto* components = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptNullCheck(args[1]));
    const Vx2SettingsArg settings = SettingsAt(m, args, 2);
    if (!ComponentSupported(t))
        return nullptr;
    const std::vector<::Object*> targets = ComponentTargets(components);
    size_t stored = 0;
    CheckFill(Vx2::LoadArrayInto(identifier, t->fullName.c_str(), targets.data(), targets.size(), stored, settings.get()));
    CheckFilledAll(stored, targets.size());
    return nullptr;
}

// ---- Vx2Type.GetOrCreate<T>(): a component of class T on a new game
// object, added unless the new object already carries one (a transform).
ScriptObject* GetOrCreateT(const ScriptMethod* m, void*, void**)
{
    ScriptStackFrame frame(m);
    // Only a component class can be asked of a game object.
    if (!ScriptClassIsSubclassOf(m->genericArguments[0], ScriptClassSlot<TevloEngine::Component>::klass))
        RaiseUnsupported(m->genericArguments[0]);
    return Vx2ScriptGetOrCreate(m->genericArguments[0]);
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
    static void SaveImage(ScriptTexture2D* texture, ScriptString* identifier)
    {
        if (LowerExtension(identifier) != ".png")
            ErrorString("Vaultkeep 2 Error: Vx2.SaveImage can only be used to save PNG files. Please change your path extension to PNG.");
        Vx2::SaveRaw(ScriptNullCheck(texture)->EncodeToPNG(), identifier);
    }
    // A texture of the PNG or JPEG bytes, sized as the image.
    static ScriptTexture2D* LoadImageBytes(Bytes* bytes)
    {
        auto* texture = static_cast<ScriptTexture2D*>(ScriptObjectNew(ScriptClassSlot<ScriptTexture2D>::klass));
        ScriptNullCheck(texture)->Construct(1, 1);
        texture->LoadImage(bytes);
        return texture;
    }
    static ScriptTexture2D* LoadImage(ScriptString* path)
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

ScriptObject* Vx2ScriptGetOrCreate(ScriptClass* klass)
{
    ScriptTypeObject* type = TevloEngine::TypeObjectOfClass(klass);
    auto* go = static_cast<TevloEngine::GameObject*>(ScriptObjectNew(ScriptClassSlot<TevloEngine::GameObject>::klass));
    if (go == nullptr)
        return nullptr;
    go->Construct();
    TevloEngine::Component* component = go->GetComponent(type);
    if (TevloEngine::Object::op_Equality(component, nullptr))
        component = go->AddComponent(type);
    return component;
}

void RegisterVx2ApiClass(ScriptImage* image)
{
    using C = Vx2Class;
    using namespace Vx2ScriptGeneric;
    const ScriptType T = T0();
    const ScriptType none = ScriptMakeType<void>();
    const ScriptType text = ScriptMakeType<ScriptString*>();
    const ScriptType settings = ScriptMakeType<Vx2ScriptSettings*>();
    constexpr uint32_t kStaticPublic = kScriptMethodPublic | kScriptMethodStatic;
    ScriptClassBuilder<Vx2Class>(image, "", "Vx2", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed)
        .GenericMethod("Save", kStaticPublic, 1, {T, text}, none, &SaveT)
        .GenericMethod("Save", kStaticPublic, 1, {T, text, settings}, none, &SaveT)
        .GenericMethod("Save", kStaticPublic, 1, {ArrayOfT0(), text}, none, &SaveCollectionT<Vx2ScriptKind::kArray>)
        .GenericMethod("Save", kStaticPublic, 1, {ArrayOfT0(), text, settings}, none, &SaveCollectionT<Vx2ScriptKind::kArray>)
        .GenericMethod("Save", kStaticPublic, 1, {ArrayOfT0(2), text}, none, &SaveCollectionT<Vx2ScriptKind::kArray2D>)
        .GenericMethod("Save", kStaticPublic, 1, {ArrayOfT0(2), text, settings}, none, &SaveCollectionT<Vx2ScriptKind::kArray2D>)
        .GenericMethod("Save", kStaticPublic, 1, {ListOfT0(), text}, none, &SaveCollectionT<Vx2ScriptKind::kList>)
        .GenericMethod("Save", kStaticPublic, 1, {ListOfT0(), text, settings}, none, &SaveCollectionT<Vx2ScriptKind::kList>)
        .GenericMethod("Save", kStaticPublic, 1, {HashSetOfT0(), text}, none, &SaveCollectionT<Vx2ScriptKind::kHashSet>)
        .GenericMethod("Save", kStaticPublic, 1, {HashSetOfT0(), text, settings}, none, &SaveCollectionT<Vx2ScriptKind::kHashSet>)
        .GenericMethod("Save", kStaticPublic, 1, {QueueOfT0(), text}, none, &SaveCollectionT<Vx2ScriptKind::kQueue>)
        .GenericMethod("Save", kStaticPublic, 1, {QueueOfT0(), text, settings}, none, &SaveCollectionT<Vx2ScriptKind::kQueue>)
        .GenericMethod("Save", kStaticPublic, 1, {StackOfT0(), text}, none, &SaveCollectionT<Vx2ScriptKind::kStack>)
        .GenericMethod("Save", kStaticPublic, 1, {StackOfT0(), text, settings}, none, &SaveCollectionT<Vx2ScriptKind::kStack>)
        .GenericMethod("Save", kStaticPublic, 2, {DictionaryOfT0T1(), text}, none, &SaveDictionaryT)
        .GenericMethod("Save", kStaticPublic, 2, {DictionaryOfT0T1(), text, settings}, none, &SaveDictionaryT)
        .GenericMethod("Save2DArray", kStaticPublic, 1, {ArrayOfT0(2), text}, none, &SaveCollectionT<Vx2ScriptKind::kArray2D>)
        .GenericMethod("Save2DArray", kStaticPublic, 1, {ArrayOfT0(2), text, settings}, none, &SaveCollectionT<Vx2ScriptKind::kArray2D>)
        .GenericMethod("Load", kStaticPublic, 1, {text}, T, &LoadT)
        .GenericMethod("Load", kStaticPublic, 1, {text, settings}, T, &LoadT)
        .GenericMethod("Load", kStaticPublic, 1, {text, T}, none, &LoadIntoT)
        .GenericMethod("Load", kStaticPublic, 1, {text, T, settings}, none, &LoadIntoT)
        .GenericMethod("LoadArray", kStaticPublic, 1, {text}, ArrayOfT0(), &LoadCollectionT<Vx2ScriptKind::kArray>)
        .GenericMethod("LoadArray", kStaticPublic, 1, {text, settings}, ArrayOfT0(), &LoadCollectionT<Vx2ScriptKind::kArray>)
        .GenericMethod("LoadArray", kStaticPublic, 1, {text, ArrayOfT0()}, none, &LoadArrayIntoT)
        .GenericMethod("LoadArray", kStaticPublic, 1, {text, ArrayOfT0(), settings}, none, &LoadArrayIntoT)
        .GenericMethod("Load2DArray", kStaticPublic, 1, {text}, ArrayOfT0(2), &LoadCollectionT<Vx2ScriptKind::kArray2D>)
        .GenericMethod("Load2DArray", kStaticPublic, 1, {text, settings}, ArrayOfT0(2), &LoadCollectionT<Vx2ScriptKind::kArray2D>)
        .GenericMethod("LoadDictionary", kStaticPublic, 2, {text}, DictionaryOfT0T1(), &LoadDictionaryT)
        .GenericMethod("LoadDictionary", kStaticPublic, 2, {text, settings}, DictionaryOfT0T1(), &LoadDictionaryT)
        .GenericMethod("LoadList", kStaticPublic, 1, {text}, ListOfT0(), &LoadCollectionT<Vx2ScriptKind::kList>)
        .GenericMethod("LoadList", kStaticPublic, 1, {text, settings}, ListOfT0(), &LoadCollectionT<Vx2ScriptKind::kList>)
        .GenericMethod("LoadHashSet", kStaticPublic, 1, {text}, HashSetOfT0(), &LoadCollectionT<Vx2ScriptKind::kHashSet>)
        .GenericMethod("LoadHashSet", kStaticPublic, 1, {text, settings}, HashSetOfT0(), &LoadCollectionT<Vx2ScriptKind::kHashSet>)
        .GenericMethod("LoadQueue", kStaticPublic, 1, {text}, QueueOfT0(), &LoadCollectionT<Vx2ScriptKind::kQueue>)
        .GenericMethod("LoadQueue", kStaticPublic, 1, {text, settings}, QueueOfT0(), &LoadCollectionT<Vx2ScriptKind::kQueue>)
        .GenericMethod("LoadStack", kStaticPublic, 1, {text}, StackOfT0(), &LoadCollectionT<Vx2ScriptKind::kStack>)
        .GenericMethod("LoadStack", kStaticPublic, 1, {text, settings}, StackOfT0(), &LoadCollectionT<Vx2ScriptKind::kStack>)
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
    // A registered serializer, as the lookups of Vx2TypeManager return it.
    ScriptClassBuilder<Vx2ScriptType>(image, "", "Vx2Type", ScriptGetCorlib().objectClass, kScriptClassPublic)
        .Field("native", &Vx2ScriptType::native, kScriptFieldPrivate)
        .GenericMethod("GetOrCreate", kStaticPublic, 1, {}, T, &GetOrCreateT);
}
