#pragma once
#include <string>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Objects/Behaviour.h"

struct MonoScriptCache;
struct ScriptCoroutine;
class MonoScript;
struct MessageData;

// A script component: the native side of a script class's instance on a
// game object (and of every scriptable object, then without a game object).
// It owns the managed instance through its wrapper link, calls the class's
// message methods through the shared message-method table and keeps the
// component's coroutines.
class MonoBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = 114;
    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;
    int GetClassID() const override { return kClassID; }

    bool ReleaseMainThreadResources() override;
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    void Transfer(BinaryWriteTransfer& transfer) override;
    void Transfer(BinaryReadTransfer& transfer) override;
    void Transfer(ReferenceRemapTransfer& transfer) override;
    void Transfer(TypeTreeTransfer& transfer) override;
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
    void CallStartIfNeeded();
    // A parameterless method of that name in the class and its parents.
    bool CallMethodByName(const char* name);
    ScriptingMethodPtr FindMethod(const char* name) const;
    bool DisableForUnload();
    bool CanHandleMessage(int messageID) const;
    void HandleMessage(int messageID, MessageData& data);
    bool CallOnRenderObject();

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

    static void RegisterClass();
    // Installs the hooks that let the object model and the message
    // dispatcher reach script components; run after the class tables exist.
    static void InitializeClass();

private:
    template<class T> void TransferOwnFields(T& transfer);
    bool CallAwakeChecked();
    bool IsGameObjectActive() const;
    int GetExecutionOrder() const;

    int32_t m_Script;
    std::string m_Name;
    MonoScriptCache* m_ScriptCache;
    ScriptingMethodPtr const* m_Methods;
    ListBase m_Coroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    uint8_t m_AwakeCalled;
    uint8_t m_StartCalled;
    uint8_t m_UseGUILayout;
    uint8_t m_Destroying;
};

// Calls a script method with at most one argument on the component's
// instance; returns the coroutine its IEnumerator result started, or none.
ScriptCoroutine* CallMethod(MonoBehaviour& behaviour, ScriptingMethodPtr method, ScriptingObjectPtr argument);
// Binds a new component to a class: through the class's script asset when
// it has a usable one, else to the class directly.
void CreateScriptableObjectInstance(MonoBehaviour& behaviour, ScriptingClassPtr klass, ScriptingObjectPtr instance);
// Starts a coroutine when the method returns IEnumerator.
ScriptCoroutine* TryCreateAndRunCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr returned, ScriptingMethodPtr method);

// What a script component's frame needs from subsystems that come later
// (the immediate-mode GUI and render manager lists). Empty by default.
struct MonoBehaviourListHooks
{
    void (*addToGUIList)(BehaviourListNode& node) = nullptr;
    void (*addToRenderObjectList)(BehaviourListNode& node) = nullptr;
};
void SetMonoBehaviourListHooks(const MonoBehaviourListHooks& hooks);
