#include "Libraries/UI/EventSystem.h"
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptListSort.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine::EventSystems
{
EventSystem* EventSystem::s_Current = nullptr;

namespace
{
using UI::Support::Virtual;

const ScriptMethod* g_Process = nullptr;
const ScriptMethod* g_Raycast = nullptr;

bool Exists(Object* o) { return Object::op_Implicit(o); }

template<class E>
ScriptListOf<E>* NewListOf(ScriptClass* elementClass)
{
    auto* list = static_cast<ScriptListOf<E>*>(ScriptCollectionNew(ScriptGetGenericListClass(elementClass)));
    return ScriptNullCheck(list);
}

std::string TextOf(Object* o)
{
    if (o == nullptr)
        return std::string();
    ScriptString* s = o->ToString();
    return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string();
}

// Three-way compares that stay a total order with NaN (after every number).
int32_t CompareFloat(float a, float b)
{
    const bool an = std::isnan(a), bn = std::isnan(b);
    if (an || bn)
        return an == bn ? 0 : (an ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}
int32_t CompareInt(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// What a raycaster contributes to the order of its hits, asked once per
// raycaster and sort.
struct ModuleKey
{
    BaseRaycaster* module;
    float cameraDepth; // +inf without a camera: such raycasters draw over the rest
    int32_t sortOrderPriority;
    int32_t renderOrderPriority;
};

ModuleKey KeyOf(BaseRaycaster* module)
{
    ModuleKey key{module, std::numeric_limits<float>::infinity(), INT32_MIN, INT32_MIN};
    if (!Exists(module))
        return key;
    Camera* camera = module->EventCamera();
    if (Exists(camera))
        key.cameraDepth = camera->get_depth();
    key.sortOrderPriority = module->SortOrderPriority();
    key.renderOrderPriority = module->RenderOrderPriority();
    return key;
}

// Greater first for the camera, priorities, layer, order and depth; smaller
// first for distance and index.
int32_t CompareKeys(const ModuleKey& lk, const RaycastResult& lhs, const ModuleKey& rk, const RaycastResult& rhs)
{
    if (int32_t c = CompareFloat(rk.cameraDepth, lk.cameraDepth))
        return c;
    if (int32_t c = CompareInt(rk.sortOrderPriority, lk.sortOrderPriority))
        return c;
    if (int32_t c = CompareInt(rk.renderOrderPriority, lk.renderOrderPriority))
        return c;
    if (int32_t c = CompareInt(rhs.sortingLayer, lhs.sortingLayer))
        return c;
    if (int32_t c = CompareInt(rhs.sortingOrder, lhs.sortingOrder))
        return c;
    if (int32_t c = CompareInt(rhs.depth, lhs.depth))
        return c;
    if (int32_t c = CompareFloat(lhs.distance, rhs.distance))
        return c;
    return CompareFloat(lhs.index, rhs.index);
}
} // namespace

// ---- BaseInputModule

void BaseInputModule::Construct()
{
    MonoBehaviour::Construct();
    m_RaycastResultCache = NewListOf<RaycastResult>(ScriptClassSlot<RaycastResult>::klass);
}

void BaseInputModule::OnEnable()
{
    m_EventSystem = GetComponent<EventSystem>();
    if (Exists(m_EventSystem))
        m_EventSystem->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    if (Exists(m_EventSystem))
        m_EventSystem->UpdateModules();
}

AxisEventData* BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (m_AxisEventData == nullptr)
    {
        m_AxisEventData = UI::Support::NewObject<AxisEventData>();
        m_AxisEventData->Construct(m_EventSystem);
    }
    m_AxisEventData->Reset();
    m_AxisEventData->set_moveVector(Vector2{x, y});
    m_AxisEventData->set_moveDir(DetermineMoveDirection(x, y, moveDeadZone));
    return m_AxisEventData;
}

BaseEventData* BaseInputModule::GetBaseEventData()
{
    if (m_BaseEventData == nullptr)
    {
        m_BaseEventData = UI::Support::NewObject<BaseEventData>();
        m_BaseEventData->Construct(m_EventSystem);
    }
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

bool BaseInputModule::ShouldActivateModule()
{
    GameObject* go = get_gameObject();
    return get_enabled() && go != nullptr && go->get_activeInHierarchy();
}

RaycastResult BaseInputModule::FindFirstRaycast(ScriptListOf<RaycastResult>* candidates)
{
    ScriptNullCheck(candidates);
    for (int32_t i = 0; i < candidates->_size; ++i)
    {
        RaycastResult& r = candidates->Items()->Data()[i];
        if (Exists(r.m_GameObject))
            return r;
    }
    return RaycastResult{};
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return MoveNone;
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? MoveRight : MoveLeft;
    return y > 0.0f ? MoveUp : MoveDown;
}

GameObject* BaseInputModule::FindCommonRoot(GameObject* g1, GameObject* g2)
{
    if (!Exists(g1) || !Exists(g2))
        return nullptr;
    for (Transform* t1 = g1->get_transform(); Exists(t1); t1 = t1->get_parent())
        for (Transform* t2 = g2->get_transform(); Exists(t2); t2 = t2->get_parent())
            if (Object::op_Equality(t1, t2))
                return t1->get_gameObject();
    return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData* currentPointerData, GameObject* newEnterTarget)
{
    ScriptNullCheck(currentPointerData);
    GameObject* oldEnter = currentPointerData->get_pointerEnter();
    if (Object::op_Equality(oldEnter, newEnterTarget))
        return;
    GameObject* commonRoot = FindCommonRoot(oldEnter, newEnterTarget);
    Transform* stop = Exists(commonRoot) ? commonRoot->get_transform() : nullptr;
    if (Exists(oldEnter))
    {
        // Each parent is read before its child's handlers run, so a handler
        // that reparents or destroys cannot lead the walk astray.
        for (Transform* t = oldEnter->get_transform(); Exists(t) && !(stop != nullptr && Object::op_Equality(t, stop));)
        {
            Transform* parent = t->get_parent();
            ExecuteEvents::Execute(t->get_gameObject(), currentPointerData, EventKind::PointerExit);
            t = parent;
        }
    }
    if (Exists(newEnterTarget))
    {
        for (Transform* t = newEnterTarget->get_transform(); Exists(t);)
        {
            GameObject* go = t->get_gameObject();
            if (Exists(commonRoot) && Object::op_Equality(go, commonRoot))
                break;
            Transform* parent = t->get_parent();
            ExecuteEvents::Execute(go, currentPointerData, EventKind::PointerEnter);
            t = parent;
        }
    }
    currentPointerData->set_pointerEnter(newEnterTarget);
}

void BaseInputModule::CallProcess() { UI::Support::CallOverride<void>(this, g_Process); }
bool BaseInputModule::CallIsPointerOverGameObject(int32_t pointerId)
{
    return Virtual<&BaseInputModule::IsPointerOverGameObject>(this, pointerId);
}
bool BaseInputModule::CallShouldActivateModule() { return Virtual<&BaseInputModule::ShouldActivateModule>(this); }
void BaseInputModule::CallDeactivateModule() { Virtual<&BaseInputModule::DeactivateModule>(this); }
void BaseInputModule::CallActivateModule() { Virtual<&BaseInputModule::ActivateModule>(this); }
void BaseInputModule::CallUpdateModule() { Virtual<&BaseInputModule::UpdateModule>(this); }
bool BaseInputModule::CallIsModuleSupported() { return Virtual<&BaseInputModule::IsModuleSupported>(this); }

// ---- EventSystem

void EventSystem::Construct()
{
    MonoBehaviour::Construct();
    m_SystemInputModules = NewListOf<BaseInputModule*>(ScriptClassSlot<BaseInputModule>::klass);
    m_sendNavigationEvents = true;
    m_DragThreshold = 5;
}

void EventSystem::UpdateModules()
{
    ScriptListOf<BaseInputModule*>* list = ScriptNullCheck(m_SystemInputModules);
    GetComponents<BaseInputModule>(list);
    BaseInputModule** data = list->Items()->Data();
    for (int32_t i = list->_size - 1; i >= 0; --i)
    {
        if (Exists(data[i]) && Virtual<&UIBehaviour::IsActive>(data[i]))
            continue;
        for (int32_t j = i; j + 1 < list->_size; ++j)
            data[j] = data[j + 1];
        data[--list->_size] = nullptr;
        ++list->_version;
    }
}

BaseEventData* EventSystem::get_baseEventDataCache()
{
    if (m_DummyData == nullptr)
    {
        m_DummyData = UI::Support::NewObject<BaseEventData>();
        m_DummyData->Construct(this);
    }
    return m_DummyData;
}

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* pointer)
{
    if (m_SelectionGuard)
    {
        ErrorString("Attempting to select " + TextOf(selected) + "while already selecting an object.");
        return;
    }
    m_SelectionGuard = true;
    if (!Object::op_Equality(selected, m_CurrentSelected))
    {
        ExecuteEvents::Execute(m_CurrentSelected, pointer, EventKind::Deselect);
        m_CurrentSelected = selected;
        ExecuteEvents::Execute(m_CurrentSelected, pointer, EventKind::Select);
    }
    m_SelectionGuard = false;
}

void EventSystem::RaycastAll(PointerEventData* eventData, ScriptListOf<RaycastResult>* raycastResults)
{
    ScriptListClear(ScriptNullCheck(raycastResults));
    for (int32_t i = 0; i < RaycasterManager::Count(); ++i)
    {
        BaseRaycaster* raycaster = RaycasterManager::At(i);
        if (!Exists(raycaster) || !Virtual<&UIBehaviour::IsActive>(raycaster))
            continue;
        UI::Support::CallOverride<void>(raycaster, g_Raycast, eventData, raycastResults);
    }
    // Nothing to order; otherwise the raycasters' own values are asked once
    // each, before the sort.
    if (raycastResults->_size < 2)
        return;
    std::vector<ModuleKey> keys;
    auto keyOf = [&](BaseRaycaster* module) -> const ModuleKey& {
        for (const ModuleKey& k : keys)
            if (k.module == module)
                return k;
        keys.push_back(KeyOf(module));
        return keys.back();
    };
    for (int32_t i = 0; i < raycastResults->_size; ++i)
        keyOf(raycastResults->Items()->Data()[i].module);
    ScriptListSortWith(raycastResults, [&](const void* a, const void* b) {
        const auto& lhs = *static_cast<const RaycastResult*>(a);
        const auto& rhs = *static_cast<const RaycastResult*>(b);
        return CompareKeys(keyOf(lhs.module), lhs, keyOf(rhs.module), rhs);
    });
}

int32_t EventSystem::RaycastComparer(RaycastResult lhs, RaycastResult rhs)
{
    return CompareKeys(KeyOf(lhs.module), lhs, KeyOf(rhs.module), rhs);
}

bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    if (!Exists(m_CurrentInputModule))
        return false;
    return m_CurrentInputModule->CallIsPointerOverGameObject(pointerId);
}

void EventSystem::OnEnable()
{
    if (!Exists(s_Current))
        s_Current = this;
}

void EventSystem::OnDisable()
{
    if (BaseInputModule* module = m_CurrentInputModule)
    {
        if (Exists(module))
            module->CallDeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    if (s_Current == this)
        s_Current = nullptr;
}

void EventSystem::TickModules()
{
    for (int32_t i = 0; i < m_SystemInputModules->_size; ++i)
    {
        BaseInputModule* module = m_SystemInputModules->Items()->Data()[i];
        if (Exists(module))
            module->CallUpdateModule();
    }
}

void EventSystem::ChangeEventModule(BaseInputModule* module)
{
    if (m_CurrentInputModule == module)
        return;
    if (Exists(m_CurrentInputModule))
        m_CurrentInputModule->CallDeactivateModule();
    if (Exists(module))
        module->CallActivateModule();
    m_CurrentInputModule = module;
}

void EventSystem::Update()
{
    if (s_Current != this)
        return;
    TickModules();
    bool changed = false;
    for (int32_t i = 0; i < m_SystemInputModules->_size; ++i)
    {
        BaseInputModule* module = m_SystemInputModules->Items()->Data()[i];
        if (!Exists(module) || !module->CallIsModuleSupported() || !module->CallShouldActivateModule())
            continue;
        if (m_CurrentInputModule != module)
        {
            ChangeEventModule(module);
            changed = true;
        }
        break;
    }
    if (m_CurrentInputModule == nullptr)
    {
        for (int32_t i = 0; i < m_SystemInputModules->_size; ++i)
        {
            BaseInputModule* module = m_SystemInputModules->Items()->Data()[i];
            if (Exists(module) && module->CallIsModuleSupported())
            {
                ChangeEventModule(module);
                return;
            }
        }
    }
    if (changed)
        return;
    // A module destroyed since it was chosen processes nothing.
    if (Exists(m_CurrentInputModule))
        m_CurrentInputModule->CallProcess();
}

ScriptString* EventSystem::ToString()
{
    std::string text = "<b>Selected:</b>" + TextOf(m_CurrentSelected) + "\n\n\n";
    text += Exists(m_CurrentInputModule) ? TextOf(m_CurrentInputModule) : std::string("No module");
    return ScriptStringNewWithLength(text.data(), text.size());
}

void RegisterEventSystemClasses(ScriptImage* image)
{
    constexpr const char* ns = "TevloEngine.EventSystems";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    constexpr uint32_t kRun = kScriptFieldPrivate;
    using M = BaseInputModule;
    ScriptClass* module = ScriptClassBuilder<M>(image, ns, "BaseInputModule", ScriptClassSlot<UIBehaviour>::klass,
        kScriptClassPublic | kScriptClassAbstract)
                              .Record(RequireComponentRecord(&ScriptClassOf<EventSystem>))
                              .Field("m_RaycastResultCache", &M::m_RaycastResultCache, kScriptFieldFamily)
                              .Field("m_AxisEventData", &M::m_AxisEventData, kRun)
                              .Field("m_EventSystem", &M::m_EventSystem, kRun)
                              .Field("m_BaseEventData", &M::m_BaseEventData, kRun)
                              .Method<&M::Construct>(".ctor", kScriptMethodFamily)
                              .Method<&M::OnEnable>("OnEnable", kHook)
                              .Method<&M::OnDisable>("OnDisable", kHook)
                              .AbstractMethod<void>("Process")
                              .Method<&M::GetAxisEventData>("GetAxisEventData", kHook)
                              .Method<&M::GetBaseEventData>("GetBaseEventData", kHook)
                              .Method<&M::IsPointerOverGameObject>("IsPointerOverGameObject", kVirtual)
                              .Method<&M::ShouldActivateModule>("ShouldActivateModule", kVirtual)
                              .Method<&M::DeactivateModule>("DeactivateModule", kVirtual)
                              .Method<&M::ActivateModule>("ActivateModule", kVirtual)
                              .Method<&M::UpdateModule>("UpdateModule", kVirtual)
                              .Method<&M::IsModuleSupported>("IsModuleSupported", kVirtual)
                              .Method<&M::get_eventSystem>("get_eventSystem", kScriptMethodFamily)
                              .Method<&M::FindFirstRaycast>("FindFirstRaycast", kScriptMethodFamily)
                              .Method<static_cast<MoveDirection (*)(float, float)>(&M::DetermineMoveDirection)>(
                                  "DetermineMoveDirection", kScriptMethodFamily)
                              .Method<static_cast<MoveDirection (*)(float, float, float)>(&M::DetermineMoveDirection)>(
                                  "DetermineMoveDirection", kScriptMethodFamily)
                              .Method<&M::FindCommonRoot>("FindCommonRoot", kScriptMethodFamily)
                              .Method<&M::HandlePointerExitAndEnter>("HandlePointerExitAndEnter", kScriptMethodFamily);
    g_Process = ScriptClassFindMethod(module, "Process", 0, kScriptFindInstance);
    g_Raycast = ScriptClassFindMethod(ScriptClassSlot<BaseRaycaster>::klass, "Raycast", 2, kScriptFindInstance);

    using E = EventSystem;
    ScriptClassBuilder<E>(image, ns, "EventSystem", ScriptClassSlot<UIBehaviour>::klass)
        .Record(AddComponentMenuRecord("Event/Event System"))
        .StaticField("<current>k__BackingField", &E::s_Current, kRun)
        .Field("m_SystemInputModules", &E::m_SystemInputModules, kRun)
        .Field("m_CurrentInputModule", &E::m_CurrentInputModule, kRun)
        .Field("m_FirstSelected", &E::m_FirstSelected, kRun)
        .FieldRecord(FormerlySerializedAsRecord("m_Selected"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_sendNavigationEvents", &E::m_sendNavigationEvents, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_DragThreshold", &E::m_DragThreshold, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_CurrentSelected", &E::m_CurrentSelected, kRun)
        .Field("m_SelectionGuard", &E::m_SelectionGuard, kRun)
        .Field("m_DummyData", &E::m_DummyData, kRun)
        .Method<&E::Construct>(".ctor", kScriptMethodFamily)
        .Method<&E::get_current>("get_current")
        .Method<&E::set_current>("set_current")
        .Method<&E::get_sendNavigationEvents>("get_sendNavigationEvents")
        .Method<&E::set_sendNavigationEvents>("set_sendNavigationEvents")
        .Method<&E::get_pixelDragThreshold>("get_pixelDragThreshold")
        .Method<&E::set_pixelDragThreshold>("set_pixelDragThreshold")
        .Method<&E::get_currentInputModule>("get_currentInputModule")
        .Method<&E::get_firstSelectedGameObject>("get_firstSelectedGameObject")
        .Method<&E::set_firstSelectedGameObject>("set_firstSelectedGameObject")
        .Method<&E::get_currentSelectedGameObject>("get_currentSelectedGameObject")
        .Method<&E::get_lastSelectedGameObject>("get_lastSelectedGameObject")
        .MethodRecord(ObsoleteRecord("lastSelectedGameObject is no longer supported"))
        .Method<&E::get_alreadySelecting>("get_alreadySelecting")
        .Method<&E::UpdateModules>("UpdateModules")
        .Method<&E::SetSelectedGameObject>("SetSelectedGameObject")
        .Method<&E::SetSelectedGameObjectPlain>("SetSelectedGameObject")
        .Method<&E::get_baseEventDataCache>("get_baseEventDataCache", kScriptMethodPrivate)
        .Method<&E::RaycastAll>("RaycastAll")
        .Method<&E::RaycastComparer>("RaycastComparer", kScriptMethodPrivate)
        .Method<&E::IsPointerOverGameObjectLeft>("IsPointerOverGameObject")
        .Method<&E::IsPointerOverGameObject>("IsPointerOverGameObject")
        .Method<&E::OnEnable>("OnEnable", kHook)
        .Method<&E::OnDisable>("OnDisable", kHook)
        .Method<&E::Update>("Update", kHook)
        .Method<&E::ToString>("ToString", kVirtual)
        .Method<&E::TickModules>("TickModules", kScriptMethodPrivate)
        .Method<&E::ChangeEventModule>("ChangeEventModule", kScriptMethodPrivate);
}
} // namespace TevloEngine::EventSystems
