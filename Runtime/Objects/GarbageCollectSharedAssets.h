#pragma once

class Component;
class Object;

// Deletes every object that nothing alive reaches: roots are the scene's
// components, asset bundles, objects marked DontSave and the managers;
// references are followed through each object's remapping transfer and,
// with `includeManagedReferences`, through the script heap. Closes the
// serialized files left without loaded objects and prints its timing.
void UnloadUnusedAssetsImmediate(bool includeManagedReferences);

// What the collection asks of the layers above. Every member may be null:
// without the scripting bridge no managed object holds an asset, and without
// the persistent manager no file is left to close.
struct UnloadUnusedAssetsHooks
{
    // Called with arrays of managed wrappers of engine objects that the
    // liveness pass finds.
    using FoundObjectsCallback = void (*)(void* const* managedObjects, int count, void* userData);
    void* (*livenessBegin)(int expectedObjectCount, FoundObjectsCallback found, void* userData) = nullptr;
    void (*livenessFromStatics)(void* state) = nullptr;
    // Follows the component's managed instance and its running coroutines.
    void (*livenessFromRoot)(Component& scriptComponent, void* state) = nullptr;
    void (*livenessEnd)(void* state) = nullptr;
    // The instance ID of a script component's script asset.
    int (*getScriptInstanceID)(Component& scriptComponent) = nullptr;
    // The script-side notification a script component gets before it is deleted.
    void (*willUnloadScriptComponent)(Component& scriptComponent) = nullptr;
    void (*unloadUnusedStreams)() = nullptr;
};
void SetUnloadUnusedAssetsHooks(const UnloadUnusedAssetsHooks& hooks);
const UnloadUnusedAssetsHooks& GetUnloadUnusedAssetsHooks();

// Classes whose references the collection follows through a fixed list of
// fields instead of their remapping transfer, registered by the module that
// owns the class (exact class ID; a later registration replaces an earlier
// one; null gives the class its transfer back). The function calls `mark`
// with each instance ID the object keeps.
using UnloadMarkFunction = void (*)(void* collector, int instanceID);
using UnloadReferencesFunction = void (*)(Object& object, UnloadMarkFunction mark, void* collector);
void RegisterUnloadReferences(int classID, UnloadReferencesFunction references);
// The registered function of the class, or null.
UnloadReferencesFunction GetUnloadReferences(int classID);
