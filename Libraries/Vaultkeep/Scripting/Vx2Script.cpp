/*
 * Carries calls from script code into the native save library and brings results and errors back.
 * A call turns its managed identifier into UTF-8, runs the native function on native values, and
 * passes the returned error to Vx2Check, which raises the matching script exception; loaded data
 * is then copied into new managed objects. Registering the assembly builds the script classes
 * once, keeps the image in a shared pointer and installs the start routine that instantiates the
 * registration prefab. That routine reports failure by returning false instead of raising, since
 * native code may have triggered it.
 */
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptApi.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptAuto.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptRecords.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptGenericForms.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWeb.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWriter.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"

namespace
{
// Adds nothing to the runtime's exception layout; it gives the class builder a type of its own to
// register under.
struct Vx2InvalidDataExceptionObject : ScriptExceptionObject
{
};

// Null until registration succeeds. A failed attempt leaves it null, so the next call tries again.
ScriptImage* g_Image = nullptr;

// Runs inside ScriptRegisterAssembly, before g_Image is assigned, so the image has to be handed on
// as an argument; asking RegisterVaultkeepAssembly for it here would start a second registration.
void RegisterClasses(ScriptImage* image)
{
    ScriptClassBuilder<Vx2InvalidDataExceptionObject>(image, "", "Vx2InvalidDataException", ScriptGetCorlib().exceptionClass,
        kScriptClassPublic | kScriptClassSerializable);
    RegisterVx2SettingsClasses(image);
    RegisterVx2DataClasses(image);
    RegisterVx2AutoClasses(image);
    RegisterVx2WebClasses(image);
    RegisterVx2ApiClass(image);
    RegisterVx2WriterReaderClasses(image);
    RegisterVx2RecordMembers(image);
    RegisterVx2WriterReaderFields(image);
    RegisterVx2GenericForms(image);
    RegisterVx2KeysHelpers(image);
    // Last: every member of the writer and reader registered above keeps
    // their fields and native objects one.
    BindVx2WriterReaderFields(image);
}

ScriptArrayOf<uint8_t>* BytesToArray(const Vx2Bytes& bytes)
{
    ScriptArray* a = ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(bytes.size()));
    // The raise does not return, so the copy below never sees a null array.
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded bytes do not fit into an array");
    if (!bytes.empty())
        std::memcpy(ScriptArrayData(a), bytes.data(), bytes.size());
    return static_cast<ScriptArrayOf<uint8_t>*>(a);
}

ScriptArrayOf<ScriptString*>* StringsToArray(const std::vector<std::string>& strings)
{
    return static_cast<ScriptArrayOf<ScriptString*>*>(Vx2ScriptDetail::ToArray<ScriptString*>(strings));
}

// Script text as UTF-8; no text at all raises the null-reference error.
std::string Utf8(const ScriptString* text) { return std::string(ScriptStringToUtf8(ScriptNullCheck(text)).c_str()); }

// The start the library runs when a lookup finds the type registry empty.
// It may come from native code (a save of the game's): a failure is logged
// and the library registers its types from code instead.
bool StartFromResource()
{
    // Both warnings are built from the same two pieces, with the reason between them: either the
    // wrong thread or the text of the caught exception.
    const std::string unmade = std::string("Vaultkeep 2: the resource \"") + kVx2RegistrationResource + "\" was not made (";
    const char* fallback = "); the types are registered from code.";
    // Objects are made on the main thread only.
    if (HasMainThread() && !CurrentThreadIsMainThread())
    {
        WarningString(unmade + "the library started on another thread" + fallback);
        return false;
    }
    try
    {
        Vx2MakeRegistrationObject();
        return true;
    }
    catch (const ScriptException& e)
    {
        // The exception ends here, because a native caller further up has no script frame to
        // receive it.
        WarningString(unmade + ScriptExceptionGetMessage(e.Get()).c_str() + fallback);
        return false;
    }
}
} // namespace

// The load result is passed on without a check: a missing prefab is reported by Instantiate as its
// argument error, which StartFromResource catches when the library itself asked for the start.
TevloEngine::Object* Vx2MakeRegistrationObject()
{
    using namespace TevloEngine;
    Object* prefab = Resources::Load(ScriptStringNew(kVx2RegistrationResource), TypeOf<GameObject>());
    return Object::Instantiate(prefab);
}

ScriptImage* RegisterVaultkeepAssembly()
{
    // Makes repeated calls cheap and keeps the classes registered once, so callers can ask for the
    // image whenever they need it.
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly("Vaultkeep.dll", &RegisterClasses, &error);
    // The start is installed only after a successful registration. On failure the error is logged
    // and callers get null, which Vx2RaiseError allows for.
    if (g_Image == nullptr)
        ErrorString(std::string("Vaultkeep.dll could not be registered: ") + error.c_str());
    else
        Vx2::SetStart(&StartFromResource);
    return g_Image;
}

// Each case ends in a raise that does not return, so no case falls through to the next although
// none has a break.
void Vx2RaiseError(Vx2Error error)
{
    const char* message = Vx2ErrorMessage(error);
    switch (error)
    {
    case kVx2InvalidData:
        if (ScriptImage* image = RegisterVaultkeepAssembly())
            if (ScriptObject* e = ScriptExceptionNew(image, "", "Vx2InvalidDataException", kVx2InvalidDataMessage))
                ScriptRaise(e);
        // Reached when the image or the exception object could not be made: the script still gets
        // the same message, on the plain System.Exception.
        ScriptRaiseCorlib("System", "Exception", kVx2InvalidDataMessage);
    case kVx2NotFound:
        // Logged before raising, since nothing after the raise would run.
        ErrorString(kVx2DoesNotExistMessage);
        ScriptRaiseCorlib("System.IO", "FileNotFoundException", kVx2DoesNotExistMessage);
    case kVx2EndOfStream:
        ScriptRaiseCorlib("System.IO", "EndOfStreamException", message);
    case kVx2TypeMismatch:
        ScriptRaiseCorlib("System", "InvalidCastException", message);
    case kVx2Overflow:
        ScriptRaiseCorlib("System", "OverflowException", message);
    case kVx2IOError:
        ScriptRaiseCorlib("System.IO", "IOException", message);
    // These two share the argument error with any value not listed above, so an error code added
    // later raises ArgumentException until it gets a case.
    case kVx2UnsupportedType:
    case kVx2InvalidArgument:
    default:
        ScriptRaiseCorlib("System", "ArgumentException", message);
    }
}

std::string Vx2ScriptIdentifier(const ScriptString* identifier) { return Utf8(identifier); }

namespace Vx2
{
void SaveAs(const Vx2ScriptForm& form, const void* value, ScriptString* identifier, const Vx2SettingsArg& settings)
{
    // The identifier is converted and the value gathered before SaveWith runs, so a null
    // identifier or collection raises before the save has begun.
    const std::string id = Vx2ScriptIdentifier(identifier);
    const Vx2ScriptWritten written = Vx2ScriptGather(form, value);
    Vx2Check(SaveWith(id, settings.get(), [&](Vx2Writer& w, const std::string& tag) { Vx2ScriptWriteTagged(w, tag, written); }));
}

void LoadValueAs(const Vx2ScriptElementType& element, ScriptString* identifier, const Vx2SettingsArg& settings, void* slot)
{
    // The reader callback fills the caller's slot directly. On an error Vx2Check raises, so
    // Load<E> never returns a partly read value.
    Vx2Check(LoadWith(Vx2ScriptIdentifier(identifier), settings.get(),
        [&](Vx2Reader& r, const std::string& tag) { return Vx2ScriptReadValue(r, tag, element, slot); }));
}

ScriptObject* LoadAs(const Vx2ScriptForm& form, ScriptString* identifier, const Vx2SettingsArg& settings)
{
    // The collection made so far lives in `loaded`, on this stack, where the
    // collector sees it.
    Vx2ScriptLoaded loaded;
    const Vx2Error error = LoadWith(Vx2ScriptIdentifier(identifier), settings.get(),
        [&](Vx2Reader& r, const std::string& tag) { return Vx2ScriptReadTagged(r, tag, form, loaded); });
    // Take receives the error along with the collection, which is why there is no Vx2Check here as
    // in the other calls.
    return loaded.Take(error);
}

bool Exists(ScriptString* identifier, Vx2SettingsArg settings)
{
    bool exists = false;
    // The std::string and bool arguments select the native overload, not this function again.
    Vx2Check(Exists(Vx2ScriptIdentifier(identifier), exists, settings.get()));
    return exists;
}

void Delete(ScriptString* identifier, Vx2SettingsArg settings) { Vx2Check(Delete(Vx2ScriptIdentifier(identifier), settings.get())); }

void Rename(ScriptString* identifier, ScriptString* newIdentifier, Vx2SettingsArg settings)
{
    // Converted in a statement of its own because C++ leaves the order of arguments within one
    // call open; this way the old identifier is checked before the new one.
    const std::string from = Vx2ScriptIdentifier(identifier);
    Vx2Check(Rename(from, Vx2ScriptIdentifier(newIdentifier), settings.get()));
}

void SaveRaw(ScriptArrayOf<uint8_t>* bytes, ScriptString* identifier, Vx2SettingsArg settings)
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    // A null array writes nothing, as an empty one does.
    Vx2Check(SaveRaw(bytes ? bytes->Data() : nullptr, size_t(ScriptArrayLength(bytes)), id, settings.get()));
}

void SaveRaw(ScriptString* text, ScriptString* identifier, Vx2SettingsArg settings)
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    // Unlike a null array, null text is an error: Utf8 raises the null-reference exception before
    // anything is written.
    Vx2Check(SaveRaw(Utf8(text), id, settings.get()));
}

void SaveRaw(TevloEngine::TextAsset* asset, ScriptString* identifier, Vx2SettingsArg settings)
{
    // Forwards the asset's bytes to the array overload, so they are stored as they are, without a
    // conversion through text. A null asset raises before the identifier is looked at.
    SaveRaw(ScriptNullCheck(asset)->get_bytes(), identifier, settings);
}

void AppendRaw(ScriptArrayOf<uint8_t>* bytes, ScriptString* identifier, Vx2SettingsArg settings)
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    // As with SaveRaw, a null array counts as zero bytes and is no error.
    Vx2Check(AppendRaw(bytes ? bytes->Data() : nullptr, size_t(ScriptArrayLength(bytes)), id, settings.get()));
}

void AppendRaw(ScriptString* text, ScriptString* identifier, Vx2SettingsArg settings)
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    Vx2Check(AppendRaw(Utf8(text), id, settings.get()));
}

void AppendRaw(TevloEngine::TextAsset* asset, ScriptString* identifier, Vx2SettingsArg settings)
{
    AppendRaw(ScriptNullCheck(asset)->get_bytes(), identifier, settings);
}

ScriptArrayOf<uint8_t>* LoadRaw(ScriptString* identifier, Vx2SettingsArg settings)
{
    Vx2Bytes bytes;
    Vx2Check(LoadRaw(Vx2ScriptIdentifier(identifier), bytes, settings.get()));
    // The managed array is made only after the load succeeded, so its size is known and a failed
    // load allocates none.
    return BytesToArray(bytes);
}

Vx2ScriptData* LoadAll(ScriptString* identifier, Vx2SettingsArg settings)
{
    Vx2Data native;
    Vx2Check(LoadAll(Vx2ScriptIdentifier(identifier), native, settings.get()));
    // The native result is complete before the managed object is built from it, so an error in the
    // middle of the file raises and returns no partial data.
    return Vx2DataNewFromNative(native);
}

void CacheFile(ScriptString* identifier) { Vx2Check(CacheFile(Vx2ScriptIdentifier(identifier))); }

ScriptArrayOf<ScriptString*>* GetTags(ScriptString* identifier, Vx2SettingsArg settings)
{
    std::vector<std::string> tags;
    Vx2Check(GetTags(Vx2ScriptIdentifier(identifier), tags, settings.get()));
    return StringsToArray(tags);
}

ScriptArrayOf<ScriptString*>* GetFiles(ScriptString* identifier, Vx2SettingsArg settings)
{
    std::vector<std::string> files;
    Vx2Check(GetFiles(Vx2ScriptIdentifier(identifier), files, settings.get()));
    return StringsToArray(files);
}

ScriptArrayOf<ScriptString*>* GetFiles(ScriptString* identifier, ScriptString* extension)
{
    // Fixes the order of the null checks, identifier before pattern. This overload takes no
    // settings, so the native call uses its own default.
    const std::string id = Vx2ScriptIdentifier(identifier);
    std::vector<std::string> files;
    Vx2Check(GetFiles(id, Utf8(extension), files));
    return StringsToArray(files);
}

ScriptArrayOf<ScriptString*>* GetFolders(ScriptString* identifier, Vx2SettingsArg settings)
{
    std::vector<std::string> folders;
    Vx2Check(GetFolders(Vx2ScriptIdentifier(identifier), folders, settings.get()));
    return StringsToArray(folders);
}
} // namespace Vx2
