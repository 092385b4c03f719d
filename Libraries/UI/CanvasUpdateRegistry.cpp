/*
 * Gathers UI elements whose layout or graphics need rebuilding and rebuilds them together just
 * before the canvases render. The static calls fill two sets on one shared instance, created at
 * first use; its construction hooks PerformUpdate to the canvas's willRenderCanvases event. A pass
 * first drops destroyed elements, then runs the layout queue parents first through three stages,
 * and then the graphic queue through two. Two flags tell which half is running and make calls that
 * would disturb the running loop log an error instead.
 */
#include "Libraries/UI/CanvasUpdateRegistry.h"
#include <string>
#include <unordered_map>
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace TevloEngine::UI
{
CanvasUpdateRegistry* CanvasUpdateRegistry::s_Instance = nullptr;

namespace
{

ScriptClass* ElementClass() { return ScriptClassSlot<ICanvasElement>::klass; }

// Asked through the interface method, since an element may be any class that implements it,
// including one written in script.
Transform* TransformOf(ScriptObject* element) { return Support::CallOverride<Transform*>(element, GetUIInterfaceMethods().elementTransform); }

// An engine object counts while it is alive; anything else while it is there.
bool ValidForUpdate(ScriptObject* element)
{
    if (element == nullptr)
        return false;
    if (ScriptClassIsSubclassOf(element->klass, ScriptClassSlot<Object>::klass))
        return Object::op_Implicit(static_cast<Object*>(element));
    return true;
}

// An element whose own test raises is logged and dropped with the destroyed.
bool PurgeMe(ScriptObject* element)
{
    // True means remove: this is the test that PerformUpdate hands to RemoveAllWith for both
    // queues.
    if (element == nullptr)
        return true;
    try
    {
        return Support::CallOverride<bool>(element, GetUIInterfaceMethods().elementIsDestroyed);
    }
    catch (const ScriptException& e)
    {
        Debug::LogException(static_cast<ScriptExceptionObject*>(e.Get()));
        return true;
    }
}

// A root has 0 and an object two levels below it has 2. A null or destroyed transform also gives
// 0.
int32_t ParentCount(Transform* t)
{
    if (!Object::op_Implicit(t))
        return 0;
    int32_t count = 0;
    for (Transform* p = t->get_parent(); Object::op_Implicit(p); p = p->get_parent())
        ++count;
    return count;
}

std::string TextOf(ScriptObject* element)
{
    // Looked up once on the base object class; the call goes to the element's own override, so the
    // messages show its own text.
    static ScriptMethod* toString = ScriptClassFindMethod(ScriptGetCorlib().objectClass, "ToString", 0, kScriptFindInstance);
    if (element == nullptr)
        return "null";
    return ScriptStringToUtf8(Support::CallOverride<ScriptString*>(element, toString)).c_str();
}

void LogError(const std::string& message) { Debug::LogError(ScriptStringNew(message.c_str())); }

// One stage over a queue whose count is read afresh at every step: what an
// element adds during the stage still runs in it.
void RunStage(IndexedSet* queue, CanvasUpdate stage)
{
    for (int32_t i = 0; i < queue->get_Count(); ++i)
    {
        ScriptObject* element = queue->At(i);
        // Asked again at every stage, although the queue was purged, because the rebuild of an
        // earlier element may have destroyed this one.
        if (!ValidForUpdate(element))
            continue;
        // An exception costs just this element's current stage. If it got out of the loop,
        // PerformUpdate would leave its flag set and refuse every later pass.
        try
        {
            Support::CallOverride<void>(element, GetUIInterfaceMethods().rebuild, stage);
        }
        catch (const ScriptException& e)
        {
            Transform* context = nullptr;
            // Asking the failed element for its transform can raise too; the first exception is
            // then logged without a context object.
            try
            {
                context = TransformOf(element);
            }
            catch (const ScriptException&)
            {
            }
            Debug::LogExceptionContext(static_cast<ScriptExceptionObject*>(e.Get()), context);
        }
    }
}
} // namespace

CanvasUpdateRegistry* CanvasUpdateRegistry::get_instance()
{
    if (s_Instance == nullptr)
    {
        auto* made = Support::NewObject<CanvasUpdateRegistry>();
        made->Construct();
        // Stored after Construct has returned, so an exception in there leaves no half-built
        // instance behind.
        s_Instance = made;
    }
    return s_Instance;
}

void CanvasUpdateRegistry::Construct()
{
    m_LayoutRebuildQueue = static_cast<IndexedSetOf<ICanvasElement*>*>(NewIndexedSet(ElementClass()));
    m_GraphicRebuildQueue = static_cast<IndexedSetOf<ICanvasElement*>*>(NewIndexedSet(ElementClass()));
    // Found by name, so this string must match the name under which
    // RegisterCanvasUpdateRegistryClass registers the method.
    static ScriptMethod* perform = ScriptClassFindMethod(klass, "PerformUpdate", 0, kScriptFindInstance);
    auto* listener = static_cast<WillRenderCanvases*>(ScriptDelegateNew(ScriptClassSlot<WillRenderCanvases>::klass, this, perform));
    Canvas::add_willRenderCanvases(ScriptNullCheck(listener));
}

// Allowed during the layout pass as well. A new element added in the Layout stage runs in Layout
// and PostLayout but misses Prelayout, and it is not placed by depth, since the sort is already
// done.
void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    get_instance()->m_LayoutRebuildQueue->Add(element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    CanvasUpdateRegistry* self = get_instance();
    // Just the graphic half refuses additions. An element queued by a layout rebuild is accepted
    // here and still gets its graphic rebuild in the same pass.
    if (self->m_PerformingGraphicUpdate)
    {
        LogError("Trying to add " + TextOf(element) +
            " for graphic rebuild while we are already inside a graphic rebuild loop. This is not supported.");
        return;
    }
    self->m_GraphicRebuildQueue->Add(element);
}

// Each queue is guarded by its own flag. During the layout half the element stays in the layout
// queue, with an error logged, but is still taken out of the graphic queue.
void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element)
{
    CanvasUpdateRegistry* self = get_instance();
    const std::string refused =
        "Trying to remove " + TextOf(element) + " from rebuild list while we are already inside a rebuild loop. This is not supported.";
    if (self->m_PerformingLayoutUpdate)
        LogError(refused);
    else
        self->m_LayoutRebuildQueue->Remove(element);
    if (self->m_PerformingGraphicUpdate)
        LogError(refused);
    else
        self->m_GraphicRebuildQueue->Remove(element);
}

// Asking creates the instance, and with it the canvas hook, if there is none yet.
bool CanvasUpdateRegistry::IsRebuildingLayout() { return get_instance()->m_PerformingLayoutUpdate; }
bool CanvasUpdateRegistry::IsRebuildingGraphics() { return get_instance()->m_PerformingGraphicUpdate; }

void CanvasUpdateRegistry::PerformUpdate()
{
    // A rebuild that makes the canvases update again would come back in here and clear the queue
    // its caller is still walking.
    if (m_PerformingLayoutUpdate || m_PerformingGraphicUpdate)
    {
        LogError("Trying to rebuild the canvases while they are already being rebuilt. This is not supported.");
        return;
    }
    // Done before the depths are read, so that destroyed elements are not asked for their
    // transforms.
    m_LayoutRebuildQueue->RemoveAllWith(&PurgeMe);
    m_GraphicRebuildQueue->RemoveAllWith(&PurgeMe);

    m_PerformingLayoutUpdate = true;
    // Shallower elements (parents) first. The depths are read once per
    // element, not at every comparison; an element whose transform cannot
    // be read counts as a root.
    std::unordered_map<ScriptObject*, int32_t> depths;
    for (int32_t i = 0; i < m_LayoutRebuildQueue->get_Count(); ++i)
    {
        ScriptObject* element = m_LayoutRebuildQueue->At(i);
        int32_t depth = 0;
        try
        {
            depth = ParentCount(TransformOf(element));
        }
        catch (const ScriptException& e)
        {
            Debug::LogException(static_cast<ScriptExceptionObject*>(e.Get()));
        }
        depths[element] = depth;
    }
    // A negative result puts x first: a panel at depth 1 against a button at depth 3 gives -2, so
    // the panel is laid out before the button inside it.
    m_LayoutRebuildQueue->SortWith([&](ScriptObject* x, ScriptObject* y) { return depths[x] - depths[y]; });
    // The whole queue finishes one stage before the next begins, so an element in Layout can rely
    // on the Prelayout work of the others that were queued at the start.
    for (CanvasUpdate stage : {CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout})
        RunStage(m_LayoutRebuildQueue, stage);
    // Elements whose rebuild raised are dropped with the rest; they run again when something
    // registers them again.
    m_LayoutRebuildQueue->Clear();
    m_PerformingLayoutUpdate = false;

    // Graphics come second so that they are built from the sizes the layout half has just settled.
    m_PerformingGraphicUpdate = true;
    for (CanvasUpdate stage : {CanvasUpdate::PreRender, CanvasUpdate::LatePreRender})
        RunStage(m_GraphicRebuildQueue, stage);
    m_GraphicRebuildQueue->Clear();
    m_PerformingGraphicUpdate = false;
}

// PerformUpdate is private to scripts but must be registered all the same, because the delegate
// made in Construct is bound to it.
void RegisterCanvasUpdateRegistryClass(ScriptImage* image)
{
    ScriptClassBuilder<CanvasUpdateRegistry>(image, "TevloEngine.UI", "CanvasUpdateRegistry", ScriptGetCorlib().objectClass)
        .StaticField("s_Instance", &CanvasUpdateRegistry::s_Instance, kScriptFieldPrivate)
        .Field("m_PerformingLayoutUpdate", &CanvasUpdateRegistry::m_PerformingLayoutUpdate, kScriptFieldPrivate)
        .Field("m_PerformingGraphicUpdate", &CanvasUpdateRegistry::m_PerformingGraphicUpdate, kScriptFieldPrivate)
        .Field("m_LayoutRebuildQueue", &CanvasUpdateRegistry::m_LayoutRebuildQueue, kScriptFieldPrivate)
        .Field("m_GraphicRebuildQueue", &CanvasUpdateRegistry::m_GraphicRebuildQueue, kScriptFieldPrivate)
        .Method<&CanvasUpdateRegistry::get_instance>("get_instance")
        .Method<&CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild>("RegisterCanvasElementForLayoutRebuild")
        .Method<&CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild>("RegisterCanvasElementForGraphicRebuild")
        .Method<&CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild>("UnRegisterCanvasElementForRebuild")
        .Method<&CanvasUpdateRegistry::IsRebuildingLayout>("IsRebuildingLayout")
        .Method<&CanvasUpdateRegistry::IsRebuildingGraphics>("IsRebuildingGraphics")
        .Method<&CanvasUpdateRegistry::PerformUpdate>("PerformUpdate", kScriptMethodPrivate);
}
} // namespace TevloEngine::UI
