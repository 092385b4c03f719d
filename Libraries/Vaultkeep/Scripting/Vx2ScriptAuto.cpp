#include "Libraries/Vaultkeep/Scripting/Vx2ScriptAuto.h"
#include <string>
#include "Libraries/Vaultkeep/Engine/Vx2AutoSave.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
std::string AutoText(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }

GameObject& NativeGameObject(Vx2ScriptAuto* self) { return ScriptingObjectToObject<Component>(self).GetGameObject(); }

Vx2AutoParts PartsOf(const Vx2ScriptAuto& a)
{
    Vx2AutoParts parts;
    parts.position = a.savePosition;
    parts.rotation = a.saveRotation;
    parts.scale = a.saveScale;
    parts.mesh = a.saveMesh;
    parts.sphereCollider = a.saveSphereCollider;
    parts.boxCollider = a.saveBoxCollider;
    parts.capsuleCollider = a.saveCapsuleCollider;
    parts.meshCollider = a.saveMeshCollider;
    return parts;
}

// The tag prefix: the object's name the first time it is empty, kept so.
std::string TagPrefix(Vx2ScriptAuto* self)
{
    if (AutoText(self->uniqueTag).empty())
        self->uniqueTag = ScriptStringNew(NativeGameObject(self).GetName());
    return AutoText(self->uniqueTag);
}

Vx2Settings NativeSettings(Vx2ScriptAuto* self)
{
    if (self->settings == nullptr)
        self->InitializeSettings();
    return Vx2SettingsFromScript(self->settings);
}
} // namespace

void Vx2ScriptAuto::Construct()
{
    TevloEngine::MonoBehaviour::Construct();
    saveOnDisable = saveOnInterval = loadOnEnable = true;
    saveInterval = 20;
    saveFile = ScriptStringNew("defaultFile.txt");
    saveLocation = Vx2Settings::File;
    encryptionPassword = ScriptStringNew(Vx2GlobalSettings::defaultEncryptionPassword.Get().c_str());
    webUsername = ScriptStringNew(Vx2GlobalSettings::defaultWebUsername.Get().c_str());
    webPassword = ScriptStringNew(Vx2GlobalSettings::defaultWebPassword.Get().c_str());
}

ScriptString* Vx2ScriptAuto::GetFullFilename(ScriptString* tagExtension)
{
    const std::string prefix = TagPrefix(this);
    return ScriptStringNew(Vx2Auto::PartIdentifier(AutoText(saveFile), prefix, AutoText(tagExtension).c_str()).c_str());
}

void Vx2ScriptAuto::InitializeSettings()
{
    Vx2Settings s{AutoText(saveFile)};
    // A component that keeps the default location follows the library's
    // default (preferences where files cannot be written).
    s.saveLocation = saveLocation == Vx2Settings::File ? Vx2GlobalSettings::defaultSaveLocation : saveLocation;
    s.encrypt = encrypt;
    s.encryptionPassword = AutoText(encryptionPassword);
    s.webUsername = AutoText(webUsername);
    s.webPassword = AutoText(webPassword);
    settings = Vx2SettingsNewFromNative(s);
}

void Vx2ScriptAuto::Save()
{
    const std::string prefix = TagPrefix(this);
    const Vx2Settings s = NativeSettings(this);
    if (Vx2Error e = Vx2Auto::Save(NativeGameObject(this), PartsOf(*this), AutoText(saveFile), prefix, s))
        Vx2RaiseError(e);
}

void Vx2ScriptAuto::Load()
{
    const std::string prefix = TagPrefix(this);
    const Vx2Settings s = NativeSettings(this);
    if (Vx2Error e = Vx2Auto::Load(NativeGameObject(this), PartsOf(*this), AutoText(saveFile), prefix, s))
        Vx2RaiseError(e);
}

TevloEngine::IEnumeratorObject* Vx2ScriptAuto::SaveRoutine()
{
    auto* r = static_cast<Vx2ScriptAutoRoutine*>(ScriptObjectNew(ScriptClassSlot<Vx2ScriptAutoRoutine>::klass));
    r->owner = this;
    r->step = 0;
    return reinterpret_cast<TevloEngine::IEnumeratorObject*>(r);
}

bool Vx2ScriptAutoRoutine::MoveNext()
{
    // Each resumption after a wait saves; the routine ends once the
    // application quits.
    if (step == 1)
        owner->Save();
    if (owner->isQuitting)
        return false;
    auto* wait = static_cast<TevloEngine::WaitForSeconds*>(ScriptObjectNew(ScriptClassSlot<TevloEngine::WaitForSeconds>::klass));
    wait->Construct(owner->saveInterval);
    current = wait;
    step = 1;
    return true;
}

void Vx2ScriptAuto::Awake()
{
    InitializeSettings();
    if (isPlayMaker)
        return;
    if (saveOnInterval)
        StartCoroutine(SaveRoutine());
    if (loadOnAwake)
        Load();
}

void Vx2ScriptAuto::OnEnable()
{
    if (!isPlayMaker && loadOnEnable)
        Load();
}

void Vx2ScriptAuto::Start()
{
    if (!isPlayMaker && loadOnStart)
        Load();
}

void Vx2ScriptAuto::OnDisable()
{
    if (!isPlayMaker && saveOnDisable && !isQuitting)
        Save();
}

void Vx2ScriptAuto::OnApplicationQuit()
{
    if (isPlayMaker)
        return;
    isQuitting = true;
    Save();
}

void RegisterVx2AutoClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kState = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kMessage = kScriptMethodPrivate;
    ScriptClassBuilder<Vx2ScriptAutoRoutine>(image, "", "Vx2Auto/SaveRoutineIterator", corlib.objectClass)
        .Field("owner", &Vx2ScriptAutoRoutine::owner, kScriptFieldPrivate)
        .Field("current", &Vx2ScriptAutoRoutine::current, kScriptFieldPrivate)
        .Field("step", &Vx2ScriptAutoRoutine::step, kScriptFieldPrivate)
        .Method<&Vx2ScriptAutoRoutine::MoveNext>("MoveNext", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&Vx2ScriptAutoRoutine::get_Current>("get_Current", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&Vx2ScriptAutoRoutine::Reset>("Reset", kScriptMethodPublic | kScriptMethodVirtual)
        .Interface(corlib.enumeratorInterface);
    ScriptClassBuilder<Vx2ScriptAuto>(image, "", "Vx2Auto", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Field("saveOnDisable", &Vx2ScriptAuto::saveOnDisable)
        .Field("saveOnInterval", &Vx2ScriptAuto::saveOnInterval)
        .Field("saveInterval", &Vx2ScriptAuto::saveInterval)
        .Field("loadOnEnable", &Vx2ScriptAuto::loadOnEnable)
        .Field("loadOnAwake", &Vx2ScriptAuto::loadOnAwake)
        .Field("loadOnStart", &Vx2ScriptAuto::loadOnStart)
        .Field("isPlayMaker", &Vx2ScriptAuto::isPlayMaker)
        .Field("uniqueTag", &Vx2ScriptAuto::uniqueTag)
        .Field("savePosition", &Vx2ScriptAuto::savePosition)
        .Field("saveRotation", &Vx2ScriptAuto::saveRotation)
        .Field("saveScale", &Vx2ScriptAuto::saveScale)
        .Field("saveMesh", &Vx2ScriptAuto::saveMesh)
        .Field("saveSphereCollider", &Vx2ScriptAuto::saveSphereCollider)
        .Field("saveBoxCollider", &Vx2ScriptAuto::saveBoxCollider)
        .Field("saveCapsuleCollider", &Vx2ScriptAuto::saveCapsuleCollider)
        .Field("saveMeshCollider", &Vx2ScriptAuto::saveMeshCollider)
        .Field("saveFile", &Vx2ScriptAuto::saveFile)
        .Field("saveLocation", &Vx2ScriptAuto::saveLocation)
        .Field("encrypt", &Vx2ScriptAuto::encrypt)
        .Field("encryptionPassword", &Vx2ScriptAuto::encryptionPassword)
        .Field("webUsername", &Vx2ScriptAuto::webUsername)
        .Field("webPassword", &Vx2ScriptAuto::webPassword)
        .Field("isQuitting", &Vx2ScriptAuto::isQuitting, kState)
        .Field("settings", &Vx2ScriptAuto::settings, kState)
        .Method<&Vx2ScriptAuto::Construct>(".ctor")
        .Method<&Vx2ScriptAuto::Awake>("Awake", kMessage)
        .Method<&Vx2ScriptAuto::OnEnable>("OnEnable", kMessage)
        .Method<&Vx2ScriptAuto::Start>("Start", kMessage)
        .Method<&Vx2ScriptAuto::OnDisable>("OnDisable", kMessage)
        .Method<&Vx2ScriptAuto::OnApplicationQuit>("OnApplicationQuit", kMessage)
        .Method<&Vx2ScriptAuto::Save>("Save")
        .Method<&Vx2ScriptAuto::Load>("Load")
        .Method<&Vx2ScriptAuto::SaveRoutine>("SaveRoutine", kScriptMethodPrivate)
        .Method<&Vx2ScriptAuto::GetFullFilename>("GetFullFilename")
        .Method<&Vx2ScriptAuto::InitializeSettings>("InitializeSettings");
}
