#pragma once
#include <string>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Objects/Behaviour.h"

struct MonoScriptCache;
struct ScriptCoroutine;
class MonoScript;
struct MessageData;
struct ObjectGUIState;
struct AudioFilterUnit;
class Object;

// A script component: the native side of a script class's instance on a
// game object (and of every scriptable object, then without a game object).
// It owns the managed instance through its wrapper link, calls the class's
// message methods through the shared message-method table and keeps the
// component's coroutines.
class MonoBehaviour : public Behaviour
{
public:
    TEVLO_CLASS(MonoBehaviour, Behaviour)
    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    bool ReleaseMainThreadResources() override;
    // The serialized layout follows the script class, so two components can
    // differ in layout.
    bool HasInstanceSpecificLayout() const override { return true; }
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    TEVLO_DECLARE_TRANSFERS();
    int GetSupportedMessages() override;
    void WillDestroyComponent() override;
    void Deactivate(int deactivateMode) override;
    void Update() override { CallUpdateMethod(0); }
    void FixedUpdate() override { CallUpdateMethod(2); }
    void LateUpdate() override { CallUpdateMethod(1); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Binding to a script class
    ScriptingClassPtr SetScript(int scriptInstanceID, ScriptingObjectPtr instance = nullptr);
    int GetScriptInstanceID() const { return m_Script; }
    // Stores the reference only, binding nothing: for tools that write data.
    void SetScriptReference(int scriptInstanceID) { m_Script = scriptInstanceID; }
    MonoScript* GetScript() const;
    void RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void CreateInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script);
    void ReleaseInstance();
    void CopyScriptFrom(MonoBehaviour& source);
    void ResetAndAwake();

    ScriptingClassPtr GetClass() const;
    std::string GetScriptClassName() const;
    // The cache's status; -1 without a cache.
    int GetScriptType() const;
    const MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // The managed instance while it is alive (wrapper bound to this component).
    ScriptingObjectPtr GetInstance() const;
    bool IsInstanceAlive() const { return GetInstance() != nullptr; }
    ScriptingMethodPtr GetMethod(int entry) const;

    bool IsAwakeCalled() const { return m_AwakeCalled != 0; }
    bool IsStartCalled() const { return m_StartCalled != 0; }
    bool IsDestroying() const { return m_Destroying != 0; }
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool value) { m_UseGUILayout = value ? 1 : 0; }

    // ---- Calls into the script
    void CallUpdateMethod(int entry);
    // `Main` and `Start` once, at the first delayed-call pass or update call.
    void CallStart();
    // A parameterless method of that name in the class and its parents.
    bool CallMethodByName(const char* name);
    ScriptingMethodPtr FindMethod(const char* name) const;
    bool DisableForUnload();
    bool CanHandleMessage(int messageID) const;
    void HandleMessage(int messageID, MessageData& data);
    bool CallOnRenderObject();
    // One GUI event through the script's OnGUI; answers whether the event
    // was used. False while the GUI hooks are not installed.
    bool DoGUI(int layoutType, int skinMode);
    // The component's native GUI record (control IDs); null before its
    // first OnGUI.
    ObjectGUIState* GetObjectGUIState() const { return m_GUIState; }
    // Cameras call this with the frame's source and destination textures.
    static void ImageFilterCallback(Object* behaviour, Object* source, Object* destination);
    // Starts a coroutine when the method returns IEnumerator.
    ScriptCoroutine* TryCreateAndRunCoroutine(ScriptingObjectPtr returned, ScriptingMethodPtr method);

    // ---- Audio filter (OnAudioFilterRead), through the audio hooks
    AudioFilterUnit* GetOrCreateDSP();
    void SetDSPBypass(bool bypass);
    void* GetCustomFilter();

    // ---- Coroutines (Coroutine.cpp)
    ScriptCoroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method);
    ScriptCoroutine* StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineByNameManaged(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutine(const char* name);
    void StopCoroutineViaEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineByRecord(ScriptCoroutine* coroutine);
    void StopAllCoroutines();
    ListBase& GetCoroutineList() { return m_Coroutines; }
    int GetCoroutineCount() const;

    // Installs the hooks that let the object model and the message
    // dispatcher reach script components; run after the class tables exist.
    static void InitializeClass();
    // Frees what InitializeClass made (the enabled-flag animation binding).
    static void CleanupClass();

private:
    template<class T> void TransferFields(T& transfer);
    bool CallAwakeChecked();
    bool IsGameObjectActive() const;
    int GetExecutionOrder() const;
    Component* FindCamera() const;
    void AddImageFilter();
    void RemoveImageFilter();

    int32_t m_Script;
    // What a frame's update of the component reads, kept together just
    // after the object's own fields: a pass over many components waits on
    // memory for each line of each one.
    MonoScriptCache* m_ScriptCache;
    ScriptingMethodPtr const* m_Methods;
    uint8_t m_AwakeCalled;
    uint8_t m_StartCalled;
    uint8_t m_UseGUILayout;
    uint8_t m_Destroying;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    std::string m_Name;
    ListBase m_Coroutines;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    ObjectGUIState* m_GUIState;
    AudioFilterUnit* m_AudioFilter;
};

// Calls a script method with at most one argument on the component's
// instance; returns the coroutine its IEnumerator result started, or none.
ScriptCoroutine* CallMethod(MonoBehaviour& behaviour, ScriptingMethodPtr method, ScriptingObjectPtr argument);
// Binds a new component to a class: through the class's script asset when
// it has a usable one, else to the class directly.
void CreateScriptableObjectInstance(MonoBehaviour& behaviour, ScriptingClassPtr klass, ScriptingObjectPtr instance);

// What a script component's frame needs from subsystems that come later
// (the immediate-mode GUI and render manager lists, the camera's image
// filters). Empty by default.
using ImageFilterFunction = void (*)(Object* behaviour, Object* source, Object* destination);
struct MonoBehaviourListHooks
{
    void (*addToGUIList)(BehaviourListNode& node) = nullptr;
    void (*addToRenderObjectList)(BehaviourListNode& node) = nullptr;
    // (camera, filter owner, callback, transforms to LDR, opaque)
    void (*addImageFilter)(Component& camera, Object& owner, ImageFilterFunction callback, bool toLDR, bool opaque) = nullptr;
    void (*removeImageFilter)(Component& camera, Object& owner, ImageFilterFunction callback) = nullptr;
};
void SetMonoBehaviourListHooks(const MonoBehaviourListHooks& hooks);
// The hooks in force, so that a module can set its own entries and keep the
// others.
const MonoBehaviourListHooks& GetMonoBehaviourListHooks();

// The native side of the immediate-mode GUI around one OnGUI call. DoGUI
// runs only while every hook is set.
struct MonoBehaviourGUIHooks
{
    ObjectGUIState* (*createObjectGUIState)() = nullptr;
    void (*destroyObjectGUIState)(ObjectGUIState* state) = nullptr;
    // The clip state begins for the current event, then the GUI state
    // switches to the component's state.
    void (*beginOnGUI)(ObjectGUIState& state) = nullptr;
    // Normal end: the GUI state is restored, then the clip state ends.
    void (*endOnGUI)() = nullptr;
    // After an exception: the clip state is reset and the GUI state restored.
    void (*endOnGUIThroughException)() = nullptr;
    // The current event's type is "used" (12).
    bool (*isCurrentEventUsed)() = nullptr;
};
void SetMonoBehaviourGUIHooks(const MonoBehaviourGUIHooks& hooks);

// The audio module's filter units for OnAudioFilterRead; without a module
// every call does nothing.
struct MonoBehaviourAudioHooks
{
    AudioFilterUnit* (*createFilterUnit)(MonoBehaviour& behaviour) = nullptr;
    void (*releaseFilterUnit)(AudioFilterUnit* unit) = nullptr;
    void (*setBypass)(AudioFilterUnit* unit, bool bypass) = nullptr;
    void* (*getCustomFilter)(AudioFilterUnit* unit) = nullptr;
};
void SetMonoBehaviourAudioHooks(const MonoBehaviourAudioHooks& hooks);

// The managed arguments of collision messages, made by the physics modules.
// While a maker is missing, handlers that take the argument are skipped.
struct MonoBehaviourCollisionHooks
{
    // The managed Collision for a 3D collision message's data.
    ScriptingObjectPtr (*createCollision)(const MessageData& data) = nullptr;
    // CreateScriptingCollision2D of a 2D collision message's data.
    ScriptingObjectPtr (*createCollision2D)(const MessageData& data) = nullptr;
};
void SetMonoBehaviourCollisionHooks(const MonoBehaviourCollisionHooks& hooks);
// The hooks in force, so that a module can set its own maker and keep the other.
const MonoBehaviourCollisionHooks& GetMonoBehaviourCollisionHooks();
