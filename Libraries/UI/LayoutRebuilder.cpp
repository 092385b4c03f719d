/*
 * Turns a change on one rect into a queued rebuild of the highest rect whose layout depends on it.
 * MarkLayoutForRebuild climbs to that root; MarkLayoutRootForRebuild then finds or creates the
 * root's boxed rebuilder in s_Queued and hands it to the canvas update registry. Rebuild does the
 * layout walks when given the Layout stage, and takes the root out of s_Queued when given
 * PostLayout. StaticConstruct creates the dictionary, so it has to run before s_Queued is used.
 */
#include "Libraries/UI/LayoutRebuilder.h"
#include <vector>
#include "Libraries/UI/CanvasUpdateRegistry.h"
#include "Libraries/UI/LayoutComponents.h"
#include "Libraries/UI/LayoutGroups.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "ScriptApi/UI/UIEventQueries.h"
#include "ScriptApi/UI/UILayoutQueries.h"

namespace TevloEngine::UI
{
ScriptDictionaryOf<RectTransform*, ICanvasElement*>* LayoutRebuilder::s_Queued = nullptr;

namespace
{
ScriptClass* RectClass() { return ScriptClassSlot<RectTransform>::klass; }

// A rect transform's wrapper is of the class itself: known before the
// general cast.
RectTransform* AsRect(ScriptObject* o)
{
    if (o != nullptr && o->klass == RectClass())
        return static_cast<RectTransform*>(o);
    return static_cast<RectTransform*>(AsClassOrNull(o, RectClass()));
}

// Passes no buffer, so only the number of matches is asked for. A null or destroyed rect gives
// false, which is what ends the climb in MarkLayoutForRebuild at the top of the hierarchy.
bool HasEnabled(RectTransform* rect, ScriptClass* interfaceClass)
{
    return Object::op_Implicit(rect) && CopyEnabledComponentsOfClass(rect, interfaceClass, nullptr, 0) > 0;
}

ScriptHashedCollection* Queued()
{
    LayoutRebuilder::StaticConstruct();
    return ScriptNullCheck(LayoutRebuilder::s_Queued);
}

// The registry is called for a root that is already queued too, but with the same boxed object as
// before.
void MarkLayoutRootForRebuild(RectTransform* root)
{
    if (!Object::op_Implicit(root))
        return;
    ScriptHashedCollection* queued = Queued();
    ICanvasElement* rebuilder = nullptr;
    const int32_t entry = ScriptHashedFind(queued, &root);
    if (entry >= 0)
        rebuilder = *static_cast<ICanvasElement**>(ScriptHashedValueAt(queued, entry));
    else
    {
        // Roots that died while queued leave with their rebuilders.
        std::vector<RectTransform*> dead;
        // Dead keys are gathered first and removed in a second loop, because a removal during the
        // walk would change the table that the entry index runs through.
        for (int32_t e = ScriptHashedNextEntry(queued, 0); e >= 0; e = ScriptHashedNextEntry(queued, e + 1))
            if (!Object::op_Implicit(*static_cast<RectTransform**>(ScriptHashedKeyAt(queued, e))))
                dead.push_back(*static_cast<RectTransform**>(ScriptHashedKeyAt(queued, e)));
        for (RectTransform* r : dead)
            ScriptHashedRemove(queued, &r);
        // The rebuilder is filled in on the stack and boxed afterwards. The box holds its own
        // copy, and the dictionary and the registry share that box.
        LayoutRebuilder value;
        value.Construct(root);
        rebuilder = static_cast<ICanvasElement*>(ScriptValueBox(ScriptClassSlot<LayoutRebuilder>::klass, &value));
        ScriptHashedAdd(queued, &root, &rebuilder, true);
    }
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(rebuilder);
}

// A layout element's own calculations have empty bodies: they are not
// invoked at all (an override of them still is).
bool EmptyCalculation(const ScriptMethod* m)
{
    // Compares the native entry point of the resolved method, so an override, which has another
    // thunk, gives false. A null method gives false as well.
    return m != nullptr &&
        (m->thunk == &ScriptMethodTraits<&LayoutElement::CalculateLayoutInputHorizontal>::Invoke ||
            m->thunk == &ScriptMethodTraits<&LayoutElement::CalculateLayoutInputVertical>::Invoke);
}

// Children first, and only below a rect with an enabled layout element.
void PerformLayoutCalculation(RectTransform* rect, const ScriptMethod* action)
{
    if (!Object::op_Implicit(rect))
        return;
    // Collected before the descent and used twice: the count decides whether the children are
    // visited at all, and the elements themselves are called once the children are done, when the
    // children's new sizes can be read.
    EnabledLayoutComponents elements(rect, ScriptClassSlot<ILayoutElement>::klass);
    if (elements.Count() > 0)
    {
        TransformChildren walk(rect);
        const int32_t children = walk.Count();
        for (int32_t i = 0; i < children; ++i)
            PerformLayoutCalculation(AsRect(walk.At(i)), action);
        for (int32_t i = 0; i < elements.Count(); ++i)
        {
            Component* c = elements.At(i);
            if (c != nullptr && EmptyCalculation(Support::ResolveOverride(c, action)))
                continue;
            Support::CallOverride<void>(c, action);
        }
    }
    // Each level of the recursion holds its list until here, so as many lists are in use at once
    // as the walk is deep.
    elements.Release();
}

// Parents first; on one rect the self controllers (fitters) before the rest.
void PerformLayoutControl(RectTransform* rect, const ScriptMethod* action)
{
    if (!Object::op_Implicit(rect))
        return;
    EnabledLayoutComponents controllers(rect, ScriptClassSlot<ILayoutController>::klass);
    if (controllers.Count() > 0)
    {
        // A fitter changes the size of its own rect, and a group on the same rect shares that size
        // out among the children. Running the group first would lay the children out in the old
        // size. Two passes over one list keep the component order within each kind.
        ScriptClass* self = ScriptClassSlot<ILayoutSelfController>::klass;
        for (int32_t i = 0; i < controllers.Count(); ++i)
            if (IsClassOrImplements(controllers.At(i)->klass, self))
                Support::CallOverride<void>(controllers.At(i), action);
        for (int32_t i = 0; i < controllers.Count(); ++i)
            if (!IsClassOrImplements(controllers.At(i)->klass, self))
                Support::CallOverride<void>(controllers.At(i), action);
        // The children come last because their own controllers work within the size that this
        // rect's controllers have just given them.
        TransformChildren walk(rect);
        const int32_t children = walk.Count();
        for (int32_t i = 0; i < children; ++i)
            PerformLayoutControl(AsRect(walk.At(i)), action);
    }
    controllers.Release();
}

// Finds the parameterless method declared by the interface itself. The result names the slot, and
// the walks resolve it to each component's own implementation.
const ScriptMethod* InterfaceMethod(ScriptClass* k, const char* name)
{
    return ScriptClassFindMethod(k, name, 0, kScriptFindThisClassOnly);
}
} // namespace

// Compacts the list in place, keeping the order: [A, disabled, B] becomes [A, B] with kept at 2.
// Null entries and components that are not behaviours stay.
void StripDisabledBehavioursFromList(ScriptListOf<Component*>* components)
{
    ScriptNullCheck(components);
    ScriptClass* behaviour = ScriptClassSlot<Behaviour>::klass;
    int32_t kept = 0;
    Component** data = components->Items()->Data();
    for (int32_t i = 0; i < components->_size; ++i)
    {
        Component* c = data[i];
        if (c != nullptr && ScriptClassIsSubclassOf(c->klass, behaviour))
        {
            auto* b = static_cast<Behaviour*>(c);
            if (!b->get_enabled() || !b->get_isActiveAndEnabled())
                continue;
        }
        data[kept++] = c;
    }
    // Clears the slots past the new end, so that the backing array no longer refers to the dropped
    // components.
    for (int32_t i = kept; i < components->_size; ++i)
        data[i] = nullptr;
    components->_size = kept;
    ++components->_version;
}

void LayoutRebuilder::StaticConstruct()
{
    // This test guards the subscription below as well as the dictionary: a second run would add a
    // second listener, and every restored rect would be marked twice.
    if (s_Queued != nullptr)
        return;
    s_Queued = static_cast<ScriptDictionaryOf<RectTransform*, ICanvasElement*>*>(
        ScriptCollectionNew(ScriptTypeOf<ScriptDictionaryOf<RectTransform*, ICanvasElement*>*>::Resolve()));
    // Stays subscribed for the program's life: a driven rect restored by an
    // undo or an animation's write-back has lost its layout.
    const ScriptMethod* reapply =
        ScriptClassFindMethod(ScriptClassSlot<LayoutRebuilder>::klass, "ReapplyDrivenProperties", 1, kScriptFindStatic | kScriptFindThisClassOnly);
    auto* listener = static_cast<::TevloEngine::ReapplyDrivenProperties*>(
        ScriptDelegateNew(ScriptClassSlot<::TevloEngine::ReapplyDrivenProperties>::klass, nullptr, ScriptNullCheck(reapply)));
    RectTransform::add_reapplyDrivenProperties(ScriptNullCheck(listener));
}

// Stores the hash while the rect is at hand, so GetHashCode keeps giving the same value after the
// rect is destroyed. A null controller fails the null check.
void LayoutRebuilder::Construct(RectTransform* controller)
{
    StaticConstruct();
    m_ToRebuild = controller;
    m_CachedHashFromTransform = ScriptNullCheck(controller)->GetHashCode();
}

// Climbs while the direct parent has an enabled layout group. For a text in a vertical group in a
// horizontal group under a plain canvas, the root is the horizontal group. One parent without a
// group ends the climb, even if there is another group further up.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect)
{
    StaticConstruct();
    if (!Object::op_Implicit(rect))
        return;
    RectTransform* root = rect;
    for (;;)
    {
        RectTransform* parent = AsRect(root->get_parent());
        if (!HasEnabled(parent, ScriptClassSlot<ILayoutGroup>::klass))
            break;
        root = parent;
    }
    // A rect with no group above it is queued only if it has an enabled controller of its own. A
    // root reached by climbing needs no such test, having passed the group test on the way.
    if (root == rect && !HasEnabled(rect, ScriptClassSlot<ILayoutController>::klass))
        return;
    MarkLayoutRootForRebuild(root);
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing)
{
    if (executing == CanvasUpdate::PostLayout)
    {
        // The root may be marked again from now on.
        RectTransform* root = m_ToRebuild;
        ScriptHashedCollection* queued = Queued();
        const int32_t entry = ScriptHashedFind(queued, &root);
        // Unboxing gives the address of the value inside the box, so this holds only when the
        // queued rebuilder is the one running. A copy with the same root leaves the queued entry
        // alone.
        if (entry >= 0 && ScriptObjectUnbox(*static_cast<ICanvasElement**>(ScriptHashedValueAt(queued, entry))) == this)
            ScriptHashedRemove(queued, &root);
        return;
    }
    if (executing != CanvasUpdate::Layout)
        return;
    // Interface metadata live as long as the runtime: looked up once.
    static const ScriptMethod* calculateHorizontal = InterfaceMethod(ScriptClassSlot<ILayoutElement>::klass, "CalculateLayoutInputHorizontal");
    static const ScriptMethod* setHorizontal = InterfaceMethod(ScriptClassSlot<ILayoutController>::klass, "SetLayoutHorizontal");
    static const ScriptMethod* calculateVertical = InterfaceMethod(ScriptClassSlot<ILayoutElement>::klass, "CalculateLayoutInputVertical");
    static const ScriptMethod* setVertical = InterfaceMethod(ScriptClassSlot<ILayoutController>::klass, "SetLayoutVertical");
    // Widths are set before heights are calculated, because a height may depend on the final
    // width, as with wrapped text. The four calls cannot be reordered.
    PerformLayoutCalculation(m_ToRebuild, calculateHorizontal);
    PerformLayoutControl(m_ToRebuild, setHorizontal);
    PerformLayoutCalculation(m_ToRebuild, calculateVertical);
    PerformLayoutControl(m_ToRebuild, setVertical);
}

// The class is checked before unboxing, since the cast would otherwise read another type's memory
// as a rebuilder.
bool LayoutRebuilder::Equals(ScriptObject* other)
{
    if (other == nullptr || other->klass != ScriptClassSlot<LayoutRebuilder>::klass)
        return false;
    return Object::op_Equality(m_ToRebuild, static_cast<LayoutRebuilder*>(ScriptObjectUnbox(other))->m_ToRebuild);
}

ScriptString* LayoutRebuilder::ToString()
{
    static ScriptMethod* toString = ScriptClassFindMethod(ScriptGetCorlib().objectClass, "ToString", 0, kScriptFindInstance);
    RtString text = "(Layout Rebuilder for) ";
    if (m_ToRebuild != nullptr)
        text += ScriptStringToUtf8(Support::CallOverride<ScriptString*>(m_ToRebuild, toString));
    else
        text += "null";
    return ScriptStringNew(text.c_str());
}

// StaticConstruct looks up "ReapplyDrivenProperties" by this exact name with one parameter, so the
// two strings have to change together. The value type base is what makes boxing necessary for the
// queue.
void RegisterLayoutRebuilderClass(ScriptImage* image)
{
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    ScriptClassBuilder<LayoutRebuilder>(image, "TevloEngine.UI", "LayoutRebuilder", ScriptGetCorlib().valueTypeClass)
        .Interface(ScriptClassSlot<ICanvasElement>::klass)
        .StaticField("s_Queued", &LayoutRebuilder::s_Queued, kScriptFieldPrivate)
        .Field("m_ToRebuild", &LayoutRebuilder::m_ToRebuild, kScriptFieldPrivate)
        .Field("m_CachedHashFromTransform", &LayoutRebuilder::m_CachedHashFromTransform, kScriptFieldPrivate)
        .Method<&LayoutRebuilder::StaticConstruct>(".cctor", kScriptMethodPrivate)
        .Method<&LayoutRebuilder::Construct>(".ctor")
        .Method<&LayoutRebuilder::MarkLayoutForRebuild>("MarkLayoutForRebuild")
        .Method<&LayoutRebuilder::Rebuild>("Rebuild")
        .Method<&LayoutRebuilder::get_transform>("get_transform")
        .Method<&LayoutRebuilder::IsDestroyed>("IsDestroyed")
        .Method<&LayoutRebuilder::Equals>("Equals", kVirtual)
        .Method<&LayoutRebuilder::GetHashCode>("GetHashCode", kVirtual)
        .Method<&LayoutRebuilder::ToString>("ToString", kVirtual)
        .Method<&LayoutRebuilder::ReapplyDrivenProperties>("ReapplyDrivenProperties", kScriptMethodPrivate);
}
} // namespace TevloEngine::UI
