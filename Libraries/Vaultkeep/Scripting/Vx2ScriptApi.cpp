// The class `Vx2` as scripts find it by name: the untyped operations, each
// form without settings and with them (the call then works on a copy of
// the settings with the identifier parsed into it).
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptApi.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include <algorithm>
#include <cctype>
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
    ScriptClassBuilder<Vx2Class>(image, "", "Vx2", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed)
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
