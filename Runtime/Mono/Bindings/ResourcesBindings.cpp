// The native side of the internal calls of TevloEngine.Resources and
// TevloEngine.SystemInfo, which are declared in the script classes' member
// lists.
#include "Runtime/Mono/Bindings/ResourcesBindings.h"
#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"

// Only the ASCII capitals change; other bytes stay as they are.
static std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c | 0x20);
    return text;
}

ScriptingObjectPtr NativeResourcesLoad(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    ScriptingNullCheck(systemTypeInstance);
    ScriptingClassPtr requested = GetScriptingClassFromSystemType(systemTypeInstance, GetScriptingDomain());
    const std::string lowered = LowerAscii(ScriptingStringArgToCpp(path));
    ResourceManager* resources = GetResourceManagerPtr();
    // The path is only a key into the registered assets, never opened as a
    // file: any text is looked up as it is.
    if (requested == nullptr || resources == nullptr)
        return nullptr;
    ResourceManager::range found = resources->GetPathRange(lowered);
    for (auto it = found.first; it != found.second; ++it)
    {
        Object* object = it->second;
        if (object == nullptr)
            continue;
        resources->PreloadDependencies(object->GetInstanceID());
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(object);
        if (wrapper == nullptr)
            continue;
        if (ScriptingClassIsSubclassOf(GetScriptingObjectClassInDomain(wrapper, GetScriptingDomain()), requested))
            return wrapper;
        if (object->IsDerivedFromClassID(GameObject::kClassID))
            if (ScriptingObjectPtr component = GetComponentOfScriptClass(*static_cast<GameObject*>(object), requested))
                return component;
    }
    return nullptr;
}

ScriptingObjectPtr NativeResourcesGetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path)
{
    ScriptingNullCheck(type);
    const std::string name = ScriptingStringArgToCpp(path);
    if (name.empty())
        RaiseArgumentException("Invalid path");
    ScriptingClassPtr requested = GetScriptingClassFromSystemType(type, GetScriptingDomain());
    const int classID = GetClassIDForScriptingClass(requested);
    if (classID < 0)
        return nullptr;
    Object* resource = GetBuiltinResourceManager().GetResource(classID, name);
    if (resource == nullptr || !resource->IsDerivedFromClassID(classID))
        return nullptr;
    // Every script class maps to the same engine class, so the wrapper's own
    // class decides whether a script object is of the requested type.
    ScriptingObjectPtr wrapper = ObjectToScriptingObject(resource);
    if (wrapper == nullptr || !ScriptingClassIsSubclassOf(GetScriptingObjectClassInDomain(wrapper, GetScriptingDomain()), requested))
        return nullptr;
    return wrapper;
}

ScriptingStringPtr NativeSystemInfoGetOperatingSystem()
{
    std::string text;
    GetOSVersionString(text);
    return ScriptingStringNewWithLength(text.data(), int(text.size()));
}
