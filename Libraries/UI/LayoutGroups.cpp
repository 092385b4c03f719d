/*
 * Measures the children of layout groups and places them. CalculateLayoutInputHorizontal rebuilds
 * the list of children that take part, CalcAlongAxis folds their sizes into the group's totals for
 * one axis, and SetChildrenAlongAxis reads those totals back to place them, so on each axis
 * measuring has to come before placing. A child's sizes come from its enabled ILayoutElement
 * components, the highest priority winning. Method lookups are cached per class and component
 * lookups per group. Setters that change something ask LayoutRebuilder for another pass.
 */
#include "Libraries/UI/LayoutGroups.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/LayoutComponents.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/UI/UIEventQueries.h"
#include "ScriptApi/UI/UILayoutQueries.h"

namespace TevloEngine::UI
{
namespace
{
using Support::Virtual;

// Searches the interface alone, so the result is the interface's method. It still has to be
// resolved against a component's class, through ResolveOverride, before it can be invoked.
const ScriptMethod* ElementGetter(const char* name)
{
    return ScriptClassFindMethod(ScriptClassSlot<ILayoutElement>::klass, name, 0, kScriptFindThisClassOnly);
}

// A rect transform's wrapper is of the class itself: known before the
// general cast.
RectTransform* AsRectOrNull(ScriptObject* o)
{
    if (o != nullptr && o->klass == ScriptClassSlot<RectTransform>::klass)
        return static_cast<RectTransform*>(o);
    // Null and objects of any other class both come this way; callers have to be ready for a null
    // result.
    return static_cast<RectTransform*>(AsClassOrNull(o, ScriptClassSlot<RectTransform>::klass));
}

// Appends to the group's own list of its rect children (a plain list of
// the runtime, which no script class extends): in place while it has room.
void AddRectChild(ScriptListOf<RectTransform*>* list, RectTransform* child)
{
    // Needs an array with a spare slot. With 4 slots and a size of 3 the child goes into slot 3
    // and the size becomes 4; the next call finds 4 < 4 false and leaves the work to
    // ScriptListAdd.
    if (list->_items != nullptr && uintptr_t(list->_size) < ScriptArrayLength(list->_items))
    {
        list->Items()->Data()[list->_size] = child;
        ++list->_size;
        // Moved as a managed list's own Add does, so that an enumerator in progress can tell that
        // the list changed.
        ++list->_version;
        return;
    }
    ScriptListAdd(list, child);
}

// A NaN from a loaded field never wins a comparison; the element's value
// then counts as unspecified.
bool Specified(float v) { return v >= 0.0f; }
} // namespace

// ---- LayoutUtility

namespace
{
// One ILayoutElement getter: the interface method, and the field the layout
// element's own body returns, which is read directly (no call, no boxed
// result) when the component's class does not override the getter.
struct LayoutProperty
{
    // Compared as text by GetLayoutProperty. For a getter outside the six it is the caller's own
    // pointer, so such a property must not outlive the call.
    const char* name;
    // The thunk of the layout element's own getter. A resolved method with this same thunk shows
    // that the component's class does not override the getter. Null for a getter outside the six.
    ScriptInvokeThunk known;
    float LayoutElement::*field;
    // The interface's method: what ResolveOverride starts from, and what InvokeResolved is given
    // beside the resolved one.
    const ScriptMethod* getter;
    int index; // in Properties(), -1 for another getter

    // The cast is unchecked: c must be a LayoutElement or derive from it, and field must be set.
    // Callers make sure of both by comparing thunks first.
    float Direct(ScriptObject* c) const { return static_cast<LayoutElement*>(c)->*field; }
};

// The layout element's getter F only returns `field`.
template<auto F>
LayoutProperty Property(const char* name, float LayoutElement::*field, int index)
{
    // F supplies only the thunk to compare with, while the value is read through field, so both
    // must stand for the same property.
    return {name, &ScriptMethodTraits<F>::Invoke, field, ElementGetter(name), index};
}

// The order is relied on. ChildSizes takes three neighbours as min, preferred and flexible,
// starting at 0 for width and at 3 for height, and Properties() lists its entries in this same
// order.
enum PropertyIndex
{
    kMinWidth,
    kPreferredWidth,
    kFlexibleWidth,
    kMinHeight,
    kPreferredHeight,
    kFlexibleHeight,
    // Also the size of the arrays in FoldLayoutProperties, so one walk can fold at most six
    // properties.
    kPropertyCount
};

// Interface metadata live as long as the runtime: looked up once.
const LayoutProperty* Properties()
{
    // Built on the first call and not at program start, because ElementGetter needs the class slot
    // of ILayoutElement to be filled by then.
    static const LayoutProperty properties[kPropertyCount] = {
        Property<&LayoutElement::get_minWidth>("get_minWidth", &LayoutElement::m_MinWidth, 0),
        Property<&LayoutElement::get_preferredWidth>("get_preferredWidth", &LayoutElement::m_PreferredWidth, 1),
        Property<&LayoutElement::get_flexibleWidth>("get_flexibleWidth", &LayoutElement::m_FlexibleWidth, 2),
        Property<&LayoutElement::get_minHeight>("get_minHeight", &LayoutElement::m_MinHeight, 3),
        Property<&LayoutElement::get_preferredHeight>("get_preferredHeight", &LayoutElement::m_PreferredHeight, 4),
        Property<&LayoutElement::get_flexibleHeight>("get_flexibleHeight", &LayoutElement::m_FlexibleHeight, 5),
    };
    return properties;
}

// The implementations a class uses for the priority and the six getters,
// resolved once per class: a layout pass reads them for every element of
// every child, and class metadata never change.
struct ElementMethods
{
    // The class the slot was last filled for. It is null in an unused slot, which matches no
    // component's class.
    const ScriptClass* klass;
    ScriptMethod* priority;
    // In PropertyIndex order.
    ScriptMethod* values[kPropertyCount];
    // Every one of them is the layout element's own body: the element's
    // values are then read as plain C++, running no script.
    bool plain;
};

// The reference points into the cache: it describes this class only until a call for another class
// that falls into the same slot.
const ElementMethods& MethodsOf(Component* c)
{
    static const ScriptMethod* priorityGetter = ElementGetter("get_layoutPriority");
    // One class per slot. Two classes that share a slot push each other out, which costs a new
    // resolve but cannot mix them up, since klass is compared on each call.
    static ElementMethods recent[64];
    const uintptr_t key = reinterpret_cast<uintptr_t>(c->klass);
    // The low four bits are dropped because aligned addresses hardly differ there. For a class at
    // 0x12340 the shifts give 0x1234 and 0x48, their exclusive or is 0x127C, and the mask leaves
    // 0x3C, slot 60.
    ElementMethods& slot = recent[((key >> 4) ^ (key >> 10)) & 63u];
    if (slot.klass != c->klass)
    {
        slot.priority = Support::ResolveOverride(c, priorityGetter);
        // From here on the loop can only turn plain off. A single overridden getter takes the
        // class off the plain path, though PropertyValue still reads its other getters directly.
        slot.plain = slot.priority != nullptr && slot.priority->thunk == &ScriptMethodTraits<&LayoutElement::get_layoutPriority>::Invoke;
        for (int i = 0; i < kPropertyCount; ++i)
        {
            slot.values[i] = Support::ResolveOverride(c, Properties()[i].getter);
            slot.plain = slot.plain && slot.values[i] != nullptr && slot.values[i]->thunk == Properties()[i].known;
        }
        slot.klass = c->klass;
    }
    return slot;
}

// A getter's value through the implementation `m` the element's class uses:
// the layout element's own body as plain C++ (a field read, which runs no
// script), anything else through its thunk. `ranScript` is set when a
// script ran.
float PropertyValue(Component* c, const LayoutProperty& p, ScriptMethod* m, bool& ranScript)
{
    if (m != nullptr && m->thunk == p.known)
        return p.Direct(c);
    // Set for any call through a thunk, whatever the getter does. From then on the walk checks
    // again whether each further element is enabled.
    ranScript = true;
    return Support::InvokeResolved<float>(m, p.getter, c);
}

int32_t PriorityOf(Component* c, ScriptMethod* m, bool& ranScript)
{
    static const ScriptMethod* priorityGetter = ElementGetter("get_layoutPriority");
    // The same test as for the six getters: the layout element's own priority is read by a plain
    // call and leaves ranScript alone.
    if (m != nullptr && m->thunk == &ScriptMethodTraits<&LayoutElement::get_layoutPriority>::Invoke)
        return static_cast<LayoutElement*>(static_cast<ScriptObject*>(c))->get_layoutPriority();
    ranScript = true;
    return Support::InvokeResolved<int32_t>(m, priorityGetter, c);
}

// Each of `count` properties over a rect's enabled layout elements
// (`elements`, with Count and At, copied before any of them runs), read in
// one walk: per property, the highest priority that specifies a value wins,
// and among equals the largest value. `values` holds the defaults on entry.
template<class Elements>
void FoldLayoutProperties(const Elements& elements, const LayoutProperty* const* properties, float* values, int count)
{
    // Kept per property, since one element may specify a width and leave the height to another of
    // lower priority.
    int32_t maxPriority[kPropertyCount];
    bool ownProperties = true;
    for (int i = 0; i < count; ++i)
    {
        // Any higher priority replaces the default, even with a smaller value: over a default of
        // 5, an element of priority 0 that specifies 3 gives 3.
        maxPriority[i] = INT32_MIN;
        // The plain flag speaks only for the six getters, so one getter from outside them rules
        // out the plain path for the whole walk.
        ownProperties = ownProperties && properties[i]->index >= 0;
    }
    // A specified value of property i at `priority` over what is kept.
    auto Fold = [&](int i, int32_t priority, float value) {
        // An unspecified value changes neither the value nor the priority kept, so an element of
        // high priority that leaves a size unset does not hide what a lower one specifies.
        if (!Specified(value))
            return;
        // Callers must have dropped lower priorities already, as one that got here could win by
        // size alone. Elements of priority 1 with 50, 1 with 80, 0 with 200 and 2 with 30 leave
        // 50, then 80, still 80, and finally 30.
        if (priority > maxPriority[i])
        {
            values[i] = value;
            maxPriority[i] = priority;
        }
        else if (value > values[i])
            values[i] = value;
    };
    ScriptClass* behaviour = ScriptClassSlot<Behaviour>::klass;
    // Until a script runs, every element is as the copy found it.
    bool ranScript = false;
    for (int32_t e = 0; e < elements.Count(); ++e)
    {
        Component* c = elements.At(e);
        if (c == nullptr)
            continue;
        // An element an earlier one's getter disabled is passed over.
        if (ranScript && IsClassOrImplements(c->klass, behaviour))
        {
            // Only a Behaviour can be switched off, so other components skip this check.
            // get_isActiveAndEnabled also turns false when the game object itself is inactive.
            auto* b = static_cast<Behaviour*>(c);
            if (!b->get_enabled() || !b->get_isActiveAndEnabled())
                continue;
        }
        const ElementMethods& methods = MethodsOf(c);
        if (methods.plain && ownProperties)
        {
            // No script runs on this path, so ranScript keeps its value and the reference into the
            // method cache stays good throughout.
            auto* element = static_cast<LayoutElement*>(static_cast<ScriptObject*>(c));
            const int32_t priority = element->get_layoutPriority();
            for (int i = 0; i < count; ++i)
            {
                // Equal priorities go on to Fold, where the larger value counts.
                if (priority < maxPriority[i])
                    continue;
                Fold(i, priority, properties[i]->Direct(c));
            }
            continue;
        }
        // Copied: a getter may resolve another class into the same slot.
        ScriptMethod* resolved[kPropertyCount + 1];
        // The priority getter takes the extra entry after the six values.
        resolved[kPropertyCount] = methods.priority;
        // Everything is resolved before the first getter runs. A getter from outside the six has
        // no place in the cache and is resolved anew for each element.
        for (int i = 0; i < count; ++i)
            resolved[i] = properties[i]->index >= 0 ? methods.values[properties[i]->index] : Support::ResolveOverride(c, properties[i]->getter);
        // Read once per element, so that all its properties are judged by the same priority even
        // if its getters change it.
        const int32_t priority = PriorityOf(c, resolved[kPropertyCount], ranScript);
        for (int i = 0; i < count; ++i)
        {
            // Tested before the value is read, so a script getter that could not win is not called
            // at all.
            if (priority < maxPriority[i])
                continue;
            Fold(i, priority, PropertyValue(c, *properties[i], resolved[i], ranScript));
        }
    }
}

// The same over the rect's enabled layout elements as they are now.
void LayoutProperties(RectTransform* rect, const LayoutProperty* const* properties, float* values, int count)
{
    // A null or destroyed rect gives zeros, and these replace the caller's defaults too.
    if (!Object::op_Implicit(rect))
    {
        for (int i = 0; i < count; ++i)
            values[i] = 0.0f;
        return;
    }
    EnabledLayoutComponents elements(rect, ScriptClassSlot<ILayoutElement>::klass);
    FoldLayoutProperties(elements, properties, values, count);
    elements.Release();
}

float OneProperty(RectTransform* rect, PropertyIndex index)
{
    const LayoutProperty* p = &Properties()[index];
    // What a rect without any specified value gives.
    float value = 0.0f;
    LayoutProperties(rect, &p, &value, 1);
    return value;
}

// Folds both properties in one walk, each with its own winner, so min and preferred may come from
// different elements. The result is never below min: a min of 100 and a preferred of 60 give 100.
float PreferredProperty(RectTransform* rect, PropertyIndex min, PropertyIndex preferred)
{
    const LayoutProperty* p[2] = {&Properties()[min], &Properties()[preferred]};
    float values[2] = {0.0f, 0.0f};
    LayoutProperties(rect, p, values, 2);
    return std::max(values[0], values[1]);
}

bool IgnoresLayout(Component* c, const ScriptMethod* getter)
{
    ScriptMethod* m = Support::ResolveOverride(c, getter);
    // The matching thunk is what justifies the cast: a class that uses this body is LayoutElement
    // or derives from it.
    if (m != nullptr && m->thunk == &ScriptMethodTraits<&LayoutElement::get_ignoreLayout>::Invoke)
        return ScriptCall<&LayoutElement::get_ignoreLayout>(static_cast<LayoutElement*>(static_cast<ScriptObject*>(c)));
    return Support::InvokeResolved<bool>(m, getter, c);
}

// The enabled layout elements of each of a group's rect children, as the
// lookup gave them, kept while the object model's counts of component-set
// changes and of destroyed objects stay where they were: any change to
// which components a child has or whether they count (added, removed,
// enabled, disabled, activated, re-parented) or any destruction moves one
// of them, and the lists are then looked up again. A group's four passes
// over its children so look each child up once, not once per pass.
class ChildElementLists
{
public:
    // A child with five or more enabled elements is not kept. At() then gives null, and ChildSizes
    // looks the child up on each pass.
    static constexpr int kKept = 4;
    struct List
    {
        // Null in an entry that has not been looked up yet.
        const RectTransform* child;
        // The number found, which may be more than kKept; the array is complete only when it is
        // not.
        int32_t count;
        // Plain addresses that keep nothing alive. They hold because a destroyed object moves the
        // stamp, and Of() then empties the lists before they are read again.
        ScriptObject* elements[kKept];
        int32_t Count() const { return count; }
        Component* At(int32_t i) const { return static_cast<Component*>(elements[i]); }
    };

    // The lists of `group`'s children: of the slot it shares with a few other
    // groups, emptied when it was another's or the counts moved.
    static ChildElementLists& Of(const LayoutGroup* group)
    {
        static ChildElementLists slots[16];
        const uintptr_t key = reinterpret_cast<uintptr_t>(group);
        ChildElementLists& slot = slots[((key >> 4) ^ (key >> 9)) & 15u];
        // Both counts are taken together, and any difference from the stored pair empties the
        // slot, whichever way a count moved.
        const std::pair<uint32_t, unsigned> stamp{ComponentLookupSerial(), DeletedObjectSerial()};
        if (slot.m_GroupKey != ~key || slot.m_Stamp != stamp)
        {
            slot.m_GroupKey = ~key;
            slot.m_Stamp = stamp;
            // Clearing a vector keeps its storage, so refilling it for as many children needs no
            // new allocation.
            slot.m_Lists.clear();
        }
        return slot;
    }

    // The kept list of child `index`, looked up when there is none for that
    // child; null when the child has more elements than a list keeps.
    const List* At(int32_t index, RectTransform* child)
    {
        // Entries skipped by growing get a null child and are looked up when they are asked for.
        // Growing may move the lists, so a pointer from an earlier call is good only until the
        // next one.
        if (size_t(index) >= m_Lists.size())
            m_Lists.resize(size_t(index) + 1, List{nullptr, 0, {}});
        List& list = m_Lists[size_t(index)];
        // A child that now stands at another index does not match the entry there, so it is looked
        // up and not given the elements of the child that was there before.
        if (list.child != child)
        {
            list.child = child;
            list.count = CopyEnabledComponentsOfClass(child, ScriptClassSlot<ILayoutElement>::klass, list.elements, kKept);
        }
        return list.count <= kKept ? &list : nullptr;
    }

private:
    // The group's address inverted: no reference the collector would follow
    // (the lists themselves live outside its heap).
    uintptr_t m_GroupKey = 0;
    std::pair<uint32_t, unsigned> m_Stamp{0, 0};
    std::vector<List> m_Lists;
};

// A child's min, preferred and flexible size along one axis, as the three
// LayoutUtility calls give them, from one walk of its elements. `lists`
// keeps the elements of the children of the group placing it (`index` is
// the child's place in its rect children).
void ChildSizes(ChildElementLists& lists, int32_t index, RectTransform* rect, int32_t axis, float& min, float& preferred, float& flexible)
{
    const LayoutProperty* all = Properties();
    // Axis 0 is the width. Here, as in the rest of the code, any other value is read as the
    // height.
    const int base = axis == 0 ? kMinWidth : kMinHeight;
    const LayoutProperty* p[3] = {&all[base], &all[base + 1], &all[base + 2]};
    // A child without a layout element thus measures zero in all three.
    float values[3] = {0.0f, 0.0f, 0.0f};
    // Copied: a script among the elements may empty the lists. A destroyed
    // rect, or one with more elements than a list keeps, is looked up.
    const ChildElementLists::List* kept = Object::op_Implicit(rect) ? lists.At(index, rect) : nullptr;
    if (kept != nullptr)
    {
        const ChildElementLists::List elements = *kept;
        FoldLayoutProperties(elements, p, values, 3);
    }
    else
        LayoutProperties(rect, p, values, 3);
    min = values[0];
    // Raised to min just as PreferredProperty does, so that a group and a caller of LayoutUtility
    // get the same preferred size for a child.
    preferred = std::max(values[0], values[1]);
    flexible = values[2];
}
} // namespace

float LayoutUtility::GetLayoutProperty(RectTransform* rect, const char* property, float defaultValue)
{
    // Gives 0 and not defaultValue: the default is for a live rect on which no element specifies
    // the property.
    if (!Object::op_Implicit(rect))
        return 0.0f;
    // A getter of this library's own names takes the direct path.
    const LayoutProperty* all = Properties();
    for (int i = 0; i < kPropertyCount; ++i)
        if (std::strcmp(all[i].name, property) == 0)
        {
            const LayoutProperty* p = &all[i];
            float value = defaultValue;
            LayoutProperties(rect, &p, &value, 1);
            return value;
        }
    // A property for this call only, with no known thunk and no field, so its values come from
    // invoking the getter on each element.
    const LayoutProperty other{property, nullptr, nullptr, ElementGetter(property), -1};
    const LayoutProperty* p = &other;
    float value = defaultValue;
    LayoutProperties(rect, &p, &value, 1);
    return value;
}

float LayoutUtility::GetLayoutPropertyBy(RectTransform* rect, PropertyReader* property, float defaultValue)
{
    // This form gives only the value, so the element it came from is dropped.
    ILayoutElement* source = nullptr;
    return GetLayoutPropertyFrom(rect, property, defaultValue, &source);
}

// The same contest as in FoldLayoutProperties, but the values come from the caller's delegate and
// the winning element is reported through source, which may be null.
float LayoutUtility::GetLayoutPropertyFrom(RectTransform* rect, PropertyReader* property, float defaultValue, ILayoutElement** source)
{
    ILayoutElement* found = nullptr;
    // Cleared before anything else, so that the early return below, or a reader that throws,
    // leaves no old element behind.
    if (source != nullptr)
        *source = nullptr;
    if (!Object::op_Implicit(rect))
        return 0.0f;
    // Holds the best value so far, whatever property is read. With a default of 10, a first
    // element of priority 1 that reads 4 makes it 4.
    float min = defaultValue;
    int32_t maxPriority = INT32_MIN;
    EnabledLayoutComponents elements(rect, ScriptClassSlot<ILayoutElement>::klass);
    ScriptClass* behaviour = ScriptClassSlot<Behaviour>::klass;
    // PriorityOf needs the flag, but it decides nothing here: the loop checks each Behaviour's
    // state anyway.
    bool ranScript = false;
    for (int32_t e = 0; e < elements.Count(); ++e)
    {
        Component* c = elements.At(e);
        if (c == nullptr)
            continue;
        // The reader is script code: it may have disabled a later element.
        if (IsClassOrImplements(c->klass, behaviour))
        {
            auto* b = static_cast<Behaviour*>(c);
            if (!b->get_enabled() || !b->get_isActiveAndEnabled())
                continue;
        }
        const int32_t priority = PriorityOf(c, Support::ResolveOverride(c, ElementGetter("get_layoutPriority")), ranScript);
        // Comes before the delegate call, so the reader is not run for an element that can no
        // longer win.
        if (priority < maxPriority)
            continue;
        void* args[] = {c};
        // The delegate is checked only here, so a rect without enabled elements gives defaultValue
        // whatever property is.
        ScriptObject* boxed = ScriptDelegateInvoke(ScriptNullCheck(property), args);
        const float value = *static_cast<const float*>(ScriptObjectUnbox(ScriptNullCheck(boxed)));
        // Negative means unspecified here too: such an element changes no priority and cannot
        // become the source.
        if (value < 0.0f)
            continue;
        if (priority > maxPriority)
        {
            min = value;
            maxPriority = priority;
            found = reinterpret_cast<ILayoutElement*>(c);
        }
        else if (value > min)
        {
            // Only a strictly larger value takes over. At one priority, readings of 40, 40 and 60
            // keep the first element as source through the second and then move to the third.
            min = value;
            found = reinterpret_cast<ILayoutElement*>(c);
        }
    }
    elements.Release();
    if (source != nullptr)
        *source = found;
    return min;
}

float LayoutUtility::GetMinWidth(RectTransform* rect) { return OneProperty(rect, kMinWidth); }
float LayoutUtility::GetPreferredWidth(RectTransform* rect) { return PreferredProperty(rect, kMinWidth, kPreferredWidth); }
// Flexible size is taken as specified, with no lower bound from min or preferred, and is 0 when no
// element asks for it.
float LayoutUtility::GetFlexibleWidth(RectTransform* rect) { return OneProperty(rect, kFlexibleWidth); }
float LayoutUtility::GetMinHeight(RectTransform* rect) { return OneProperty(rect, kMinHeight); }
float LayoutUtility::GetPreferredHeight(RectTransform* rect) { return PreferredProperty(rect, kMinHeight, kPreferredHeight); }
float LayoutUtility::GetFlexibleHeight(RectTransform* rect) { return OneProperty(rect, kFlexibleHeight); }

// ---- LayoutElement

void LayoutElement::Construct()
{
    MonoBehaviour::Construct();
    // -1 marks a size as unset. Zero would not do: it is a specified value and would beat the
    // sizes given by elements of lower priority.
    m_MinWidth = m_MinHeight = m_PreferredWidth = m_PreferredHeight = m_FlexibleWidth = m_FlexibleHeight = -1.0f;
}

// A rebuild is asked for only when SetStruct answers true, so an assignment it reports as no
// change stops here.
void LayoutElement::SetFloat(float& field, float v)
{
    if (SetPropertyUtility::SetStruct(field, v))
        SetDirty();
}
void LayoutElement::set_ignoreLayout(bool v)
{
    if (SetPropertyUtility::SetStruct(m_IgnoreLayout, v))
        SetDirty();
}
void LayoutElement::set_minWidth(float v) { SetFloat(m_MinWidth, v); }
void LayoutElement::set_minHeight(float v) { SetFloat(m_MinHeight, v); }
void LayoutElement::set_preferredWidth(float v) { SetFloat(m_PreferredWidth, v); }
void LayoutElement::set_preferredHeight(float v) { SetFloat(m_PreferredHeight, v); }
void LayoutElement::set_flexibleWidth(float v) { SetFloat(m_FlexibleWidth, v); }
void LayoutElement::set_flexibleHeight(float v) { SetFloat(m_FlexibleHeight, v); }

void LayoutElement::SetDirty()
{
    // Called virtually, so that a script subclass's own IsActive decides. An inactive element asks
    // for no rebuild.
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    LayoutRebuilder::MarkLayoutForRebuild(AsRectOrNull(get_transform()));
}

// ---- LayoutGroup

void LayoutGroup::Construct()
{
    MonoBehaviour::Construct();
    auto* padding = Support::NewObject<RectOffset>();
    padding->Construct();
    m_Padding = padding;
    // Made once and then refilled in place: CalculateLayoutInputHorizontal empties this list and
    // does not replace it.
    m_RectChildren =
        static_cast<ScriptListOf<RectTransform*>*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<RectTransform>::klass)));
}

void LayoutGroup::set_padding(RectOffset* v)
{
    // Compared by reference. Handing back the same RectOffset with changed members asks for no
    // rebuild, while another object with equal members does.
    if (m_Padding == v)
        return;
    m_Padding = v;
    SetDirty();
}

void LayoutGroup::set_childAlignment(TextAnchor v)
{
    if (SetPropertyUtility::SetStruct(m_ChildAlignment, v))
        SetDirty();
}

RectTransform* LayoutGroup::get_rectTransform()
{
    // False for a null reference and for a destroyed object alike, so both the first use and a
    // lost rect lead to a new lookup.
    if (!Object::op_Implicit(m_Rect))
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    ScriptListOf<RectTransform*>* children = ScriptNullCheck(m_RectChildren);
    // The slots are cleared as well as the size, because references left in the reused array would
    // keep dropped children from being collected.
    for (int32_t i = 0; i < children->_size; ++i)
        children->Items()->Data()[i] = nullptr;
    // Has to happen before the walk, since AddRectChild appends at _size.
    children->_size = 0;
    RectTransform* rect = get_rectTransform();
    TransformChildren walk(rect);
    const int32_t count = walk.Count();
    static const ScriptMethod* ignoreGetter =
        ScriptClassFindMethod(ScriptClassSlot<ILayoutIgnorer>::klass, "get_ignoreLayout", 0, kScriptFindThisClassOnly);
    for (int32_t i = 0; i < count; ++i)
    {
        RectTransform* child = AsRectOrNull(walk.At(i));
        // Children without a rect transform and inactive ones stay out of the list altogether, so
        // they take up neither room nor spacing.
        if (child == nullptr || !TransformIsActiveInHierarchy(child))
            continue;
        // GetComponent<ILayoutIgnorer>, answered from the lookup cache.
        Component* ignorer = static_cast<Component*>(FirstComponentOfClass(child, ScriptClassSlot<ILayoutIgnorer>::klass));
        // Only the first ILayoutIgnorer found decides; a second one on the same child is not
        // asked.
        if (ignorer != nullptr && IgnoresLayout(ignorer, ignoreGetter))
            continue;
        // The list keeps the order of the walk, which is the order SetChildrenAlongAxis places the
        // children in.
        AddRectChild(children, child);
    }
    // Lets go of the children driven by the last layout. SetChildAlongAxis adds each one again as
    // it is placed, so a child that has left the list is no longer held as driven.
    m_Tracker.Clear();
}

// CalcAlongAxis hands in min and preferred totals that already contain the padding, while the
// flexible total is a bare sum or maximum. SetChildrenAlongAxis counts on that when it reads them
// back.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    (axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y) = totalMin;
    (axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y) = totalPreferred;
    (axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y) = totalFlexible;
}

// The padding of both sides together, for sizes; NearPadding gives the left or top side alone, for
// where placing starts.
int32_t LayoutGroup::PaddingSum(int32_t axis) { return axis == 0 ? ScriptNullCheck(m_Padding)->get_horizontal() : m_Padding->get_vertical(); }
int32_t LayoutGroup::NearPadding(int32_t axis) { return axis == 0 ? ScriptNullCheck(m_Padding)->get_left() : m_Padding->get_top(); }

float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float requiredSpace = requiredSpaceWithoutPadding + float(PaddingSum(axis));
    const Rect r = get_rectTransform()->get_rect();
    const float available = axis == 0 ? r.m_Width : r.m_Height;
    // Negative when the children need more than there is. The factor then spreads the overflow as
    // it would spread free room, so centred content sticks out equally on both sides.
    const float surplus = available - requiredSpace;
    // An enum from script or loaded data can hold any integer; one outside the nine anchors counts
    // as 0, the upper left.
    const int32_t anchor = int32_t(m_ChildAlignment) >= 0 && int32_t(m_ChildAlignment) <= 8 ? int32_t(m_ChildAlignment) : 0;
    // The anchors run in rows of three. Anchor 5 gives 5 % 3 = 2, so factor 1 and the right edge,
    // across, and 5 / 3 = 1, so factor 0.5 and the middle, down.
    const float factor = axis == 0 ? float(anchor % 3) * 0.5f : float(anchor / 3) * 0.5f;
    // With a width of 200, padding of 10 on each side and 100 required, the surplus is 200 - 120 =
    // 80. Centred, the content starts at 10 + 40 = 50 and ends at 150.
    return float(NearPadding(axis)) + surplus * factor;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int32_t axis, float pos, float size)
{
    // A script getter may have destroyed a child after the list was built; such a child is passed
    // over.
    if (!Object::op_Implicit(rect))
        return;
    // Recorded as driven by this group until the tracker is cleared, which
    // CalculateLayoutInputHorizontal and OnDisable do.
    m_Tracker.Add(this, rect, DrivenTransformProperties(0x3F06));
    // The inset counts from the left or the top edge, so a growing pos moves children to the right
    // or downwards.
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransformEdge::Left : RectTransformEdge::Top, pos, size);
}

bool LayoutGroup::get_isRootLayoutGroup()
{
    Transform* parent = get_transform()->get_parent();
    if (!Object::op_Implicit(parent))
        return true;
    // Looks at the direct parent alone: a group with a plain object between it and an outer group
    // counts as a root as well.
    return parent->GetComponent(TypeObjectOfClass(ScriptClassSlot<ILayoutGroup>::klass)) == nullptr;
}

void LayoutGroup::OnDisable()
{
    m_Tracker.Clear();
    // Marks the rect directly because SetDirty would stop at its IsActive check for a group that
    // no longer counts as active.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    // A group inside another one is resized when that one places its children, so only the
    // outermost answers a size change with a rebuild request.
    if (get_isRootLayoutGroup())
        SetDirty();
}

void LayoutGroup::SetDirty()
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

// ---- Horizontal and vertical groups

void HorizontalOrVerticalLayoutGroup::Construct()
{
    LayoutGroup::Construct();
    // With both on, a new group shares spare room among its children even when none of them asks
    // for it, since each then counts as at least 1 flexible.
    m_ChildForceExpandWidth = true;
    m_ChildForceExpandHeight = true;
}

void HorizontalOrVerticalLayoutGroup::set_spacing(float v)
{
    if (SetPropertyUtility::SetStruct(m_Spacing, v))
        SetDirty();
}
void HorizontalOrVerticalLayoutGroup::set_childForceExpandWidth(bool v)
{
    if (SetPropertyUtility::SetStruct(m_ChildForceExpandWidth, v))
        SetDirty();
}
void HorizontalOrVerticalLayoutGroup::set_childForceExpandHeight(bool v)
{
    if (SetPropertyUtility::SetStruct(m_ChildForceExpandHeight, v))
        SetDirty();
}

// Measures one axis and stores the totals. Along the stacking direction the children add up;
// across it the largest one decides.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float padding = float(PaddingSum(axis));
    // A NaN or infinite spacing would spread into the totals and every position after it, so it
    // counts as 0.
    const float spacing = std::isfinite(m_Spacing) ? m_Spacing : 0.0f;
    // Starting from the padding, a group without children measures exactly its padding.
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0.0f;
    // True when the axis runs across the stacking direction. A vertical group gives true on axis 0
    // and false on axis 1, a horizontal group the reverse.
    const bool across = isVertical != (axis == 1);
    const bool expand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    ScriptListOf<RectTransform*>* children = ScriptNullCheck(m_RectChildren);
    for (int32_t i = 0; i < children->_size; ++i)
    {
        RectTransform* child = children->Items()->Data()[i];
        float min, preferred, flexible;
        // The lists are fetched anew for each child: a getter run for the one before may have
        // changed components, and Of() then empties them.
        ChildSizes(ChildElementLists::Of(this), i, child, axis, min, preferred, flexible);
        if (expand)
            flexible = std::max(flexible, 1.0f);
        if (across)
        {
            // With a padding of 20 and mins of 50 and 80, the total goes from 20 to 70 and then to
            // 100.
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
        else
        {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    if (!across && children->_size > 0)
    {
        // The loop added a spacing after each child, one more than there are gaps. With a padding
        // of 20, a spacing of 5 and mins of 50 and 80 it reaches 160, and the true total is 155.
        // Without children there is nothing to take off.
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    // SetChildrenAlongAxis divides by the difference of these two and needs preferred to be no
    // smaller than min.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Uses the totals CalcAlongAxis stored, so that must have run for this axis before, with the same
// isVertical.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const Rect r = get_rectTransform()->get_rect();
    const float size = axis == 0 ? r.m_Width : r.m_Height;
    const float padding = float(PaddingSum(axis));
    const float spacing = std::isfinite(m_Spacing) ? m_Spacing : 0.0f;
    const bool across = isVertical != (axis == 1);
    const bool expand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    ScriptListOf<RectTransform*>* children = ScriptNullCheck(m_RectChildren);
    auto sizes = [&](int32_t i, RectTransform* child, float& min, float& preferred, float& flexible) {
        ChildSizes(ChildElementLists::Of(this), i, child, axis, min, preferred, flexible);
        // Must be the same rule as in CalcAlongAxis. The stored flexible total was summed with it,
        // and the shares handed out below add up to the spare room only if both agree.
        if (expand)
            flexible = std::max(flexible, 1.0f);
    };
    if (across)
    {
        const float innerSize = size - padding;
        for (int32_t i = 0; i < children->_size; ++i)
        {
            RectTransform* child = children->Items()->Data()[i];
            float min, preferred, flexible;
            sizes(i, child, min, preferred, flexible);
            // In a size of 200 with a padding of 20, a child with min 50 and preferred 80 gets 80.
            // If it is flexible the upper bound is 200, so it fills the inner 180. A min of 190 is
            // kept and goes past the padding.
            const float space = Mathf::Clamp(innerSize, min, flexible > 0.0f ? size : preferred);
            // Each child is aligned by itself here, since across the stacking direction they do
            // not share the room.
            SetChildAlongAxis(child, axis, GetStartOffset(axis, space), space);
        }
        return;
    }
    float pos = float(NearPadding(axis));
    const float totalMin = GetTotalMinSize(axis), totalPreferred = GetTotalPreferredSize(axis), totalFlexible = GetTotalFlexibleSize(axis);
    // With spare room and nothing flexible, the children are aligned as one block. The padding is
    // taken off because totalPreferred contains it and GetStartOffset adds it again. If anything
    // is flexible, the children fill the room and start at the near padding.
    if (totalFlexible == 0.0f && totalPreferred < size)
        pos = GetStartOffset(axis, totalPreferred - padding);
    float t = 0.0f;
    // How far the children get from min to preferred. With totals of 100 and 200, a size of 130
    // gives 0.3. Below 100 it stays 0, so the children keep their min and run past the edge. Equal
    // totals are left out, as there is no difference to divide by.
    if (totalMin != totalPreferred)
        t = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
    float m = 0.0f;
    // The extra size per unit of flexible. With a size of 300, a preferred total of 200 and a
    // flexible total of 4 it is 25, so a child with flexible 3 grows by 75. The test also keeps a
    // zero total out of the division.
    if (size > totalPreferred && totalFlexible > 0.0f)
        m = (size - totalPreferred) / totalFlexible;
    for (int32_t i = 0; i < children->_size; ++i)
    {
        RectTransform* child = children->Items()->Data()[i];
        float min, preferred, flexible;
        sizes(i, child, min, preferred, flexible);
        // Children grow towards preferred first, and m adds to that only once all preferred sizes
        // fit. With min 20, preferred 60 and t 0.3 a child gets 32.
        const float childSize = Mathf::Lerp(min, preferred, t) + flexible * m;
        SetChildAlongAxis(child, axis, pos, childSize);
        // The spacing added after the last child is not used by anything.
        pos += childSize + spacing;
    }
}

// The order of the builders matters: each derived class reads its base from the base's class slot,
// so the base comes first. The slots of UIBehaviour and the layout interfaces must be filled
// before this is called.
void RegisterLayoutGroupClasses(ScriptImage* image)
{
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // Hooks are protected and virtual: script subclasses can override them, but other script code
    // cannot call them.
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    const char* ns = "TevloEngine.UI";
    // Abstract and sealed together are how a static class appears in script metadata. The two
    // delegate forms share the name GetLayoutProperty and are told apart by their parameters; the
    // form that takes a C string is not registered.
    ScriptClassBuilder<LayoutUtility>(image, ns, "LayoutUtility", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed)
        .Method<&LayoutUtility::GetMinWidth>("GetMinWidth")
        .Method<&LayoutUtility::GetPreferredWidth>("GetPreferredWidth")
        .Method<&LayoutUtility::GetFlexibleWidth>("GetFlexibleWidth")
        .Method<&LayoutUtility::GetMinHeight>("GetMinHeight")
        .Method<&LayoutUtility::GetPreferredHeight>("GetPreferredHeight")
        .Method<&LayoutUtility::GetFlexibleHeight>("GetFlexibleHeight")
        .Method<&LayoutUtility::GetMinSize>("GetMinSize")
        .Method<&LayoutUtility::GetPreferredSize>("GetPreferredSize")
        .Method<&LayoutUtility::GetFlexibleSize>("GetFlexibleSize")
        .Method<&LayoutUtility::GetLayoutPropertyBy>("GetLayoutProperty")
        .Method<&LayoutUtility::GetLayoutPropertyFrom>("GetLayoutProperty");
    // The getters must be registered with the same functions that Properties() and MethodsOf name,
    // since the direct field path recognises them by their thunks. The serialized fields are
    // stored under the names given here, so renaming one cuts it off from saved data.
    ScriptClassBuilder<LayoutElement>(image, ns, "LayoutElement", ScriptClassSlot<EventSystems::UIBehaviour>::klass)
        .Interface(ScriptClassSlot<ILayoutElement>::klass)
        .Interface(ScriptClassSlot<ILayoutIgnorer>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<RectTransform>))
        .Record(ExecuteInEditModeRecord())
        .Record(AddComponentMenuRecord("Layout/Layout Element", 140))
        .Field("m_IgnoreLayout", &LayoutElement::m_IgnoreLayout, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_MinWidth", &LayoutElement::m_MinWidth, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_MinHeight", &LayoutElement::m_MinHeight, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_PreferredWidth", &LayoutElement::m_PreferredWidth, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_PreferredHeight", &LayoutElement::m_PreferredHeight, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_FlexibleWidth", &LayoutElement::m_FlexibleWidth, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_FlexibleHeight", &LayoutElement::m_FlexibleHeight, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Method<&LayoutElement::Construct>(".ctor", kScriptMethodFamily)
        .Method<&LayoutElement::get_ignoreLayout>("get_ignoreLayout", kVirtual)
        .Method<&LayoutElement::set_ignoreLayout>("set_ignoreLayout", kVirtual)
        .Method<&LayoutElement::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&LayoutElement::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&LayoutElement::get_minWidth>("get_minWidth", kVirtual)
        .Method<&LayoutElement::set_minWidth>("set_minWidth", kVirtual)
        .Method<&LayoutElement::get_minHeight>("get_minHeight", kVirtual)
        .Method<&LayoutElement::set_minHeight>("set_minHeight", kVirtual)
        .Method<&LayoutElement::get_preferredWidth>("get_preferredWidth", kVirtual)
        .Method<&LayoutElement::set_preferredWidth>("set_preferredWidth", kVirtual)
        .Method<&LayoutElement::get_preferredHeight>("get_preferredHeight", kVirtual)
        .Method<&LayoutElement::set_preferredHeight>("set_preferredHeight", kVirtual)
        .Method<&LayoutElement::get_flexibleWidth>("get_flexibleWidth", kVirtual)
        .Method<&LayoutElement::set_flexibleWidth>("set_flexibleWidth", kVirtual)
        .Method<&LayoutElement::get_flexibleHeight>("get_flexibleHeight", kVirtual)
        .Method<&LayoutElement::set_flexibleHeight>("set_flexibleHeight", kVirtual)
        .Method<&LayoutElement::get_layoutPriority>("get_layoutPriority", kVirtual)
        .Method<&LayoutElement::OnEnable>("OnEnable", kHook)
        .Method<&LayoutElement::OnDisable>("OnDisable", kHook)
        .Method<&LayoutElement::OnTransformParentChanged>("OnTransformParentChanged", kHook)
        .Method<&LayoutElement::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", kHook)
        .Method<&LayoutElement::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kHook)
        .Method<&LayoutElement::SetDirty>("SetDirty", kScriptMethodFamily);
    // A concrete group has to supply the three abstract methods. CalculateLayoutInputHorizontal
    // has a body because it gathers the children; an override that leaves it out would lay out the
    // list of an earlier pass. The fields marked as not serialized are filled again at run time,
    // and data stored under m_Alignment is read into m_ChildAlignment.
    ScriptClassBuilder<LayoutGroup>(image, ns, "LayoutGroup", ScriptClassSlot<EventSystems::UIBehaviour>::klass,
        kScriptClassPublic | kScriptClassAbstract)
        .Interface(ScriptClassSlot<ILayoutElement>::klass)
        .Interface(ScriptClassSlot<ILayoutController>::klass)
        .Interface(ScriptClassSlot<ILayoutGroup>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<RectTransform>))
        .Record(DisallowMultipleComponentRecord())
        .Record(ExecuteInEditModeRecord())
        .Field("m_Padding", &LayoutGroup::m_Padding, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_ChildAlignment", &LayoutGroup::m_ChildAlignment, kScriptFieldFamily)
        .FieldRecord(FormerlySerializedAsRecord("m_Alignment"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Rect", &LayoutGroup::m_Rect, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_Tracker", &LayoutGroup::m_Tracker, kScriptFieldFamily | kScriptFieldNotSerialized)
        .Field("m_TotalMinSize", &LayoutGroup::m_TotalMinSize, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_TotalPreferredSize", &LayoutGroup::m_TotalPreferredSize, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_TotalFlexibleSize", &LayoutGroup::m_TotalFlexibleSize, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_RectChildren", &LayoutGroup::m_RectChildren, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&LayoutGroup::Construct>(".ctor", kScriptMethodFamily)
        .Method<&LayoutGroup::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .AbstractMethod<void>("CalculateLayoutInputVertical")
        .Method<&LayoutGroup::get_minWidth>("get_minWidth", kVirtual)
        .Method<&LayoutGroup::get_preferredWidth>("get_preferredWidth", kVirtual)
        .Method<&LayoutGroup::get_flexibleWidth>("get_flexibleWidth", kVirtual)
        .Method<&LayoutGroup::get_minHeight>("get_minHeight", kVirtual)
        .Method<&LayoutGroup::get_preferredHeight>("get_preferredHeight", kVirtual)
        .Method<&LayoutGroup::get_flexibleHeight>("get_flexibleHeight", kVirtual)
        .Method<&LayoutGroup::get_layoutPriority>("get_layoutPriority", kVirtual)
        .AbstractMethod<void>("SetLayoutHorizontal")
        .AbstractMethod<void>("SetLayoutVertical")
        .Method<&LayoutGroup::OnTransformChildrenChanged>("OnTransformChildrenChanged", kHook)
        .Method<&LayoutGroup::get_padding>("get_padding")
        .Method<&LayoutGroup::set_padding>("set_padding")
        .Method<&LayoutGroup::get_childAlignment>("get_childAlignment")
        .Method<&LayoutGroup::set_childAlignment>("set_childAlignment")
        .Method<&LayoutGroup::get_rectTransform>("get_rectTransform", kScriptMethodFamily)
        .Method<&LayoutGroup::get_rectChildren>("get_rectChildren", kScriptMethodFamily)
        .Method<&LayoutGroup::GetTotalMinSize>("GetTotalMinSize", kScriptMethodFamily)
        .Method<&LayoutGroup::GetTotalPreferredSize>("GetTotalPreferredSize", kScriptMethodFamily)
        .Method<&LayoutGroup::GetTotalFlexibleSize>("GetTotalFlexibleSize", kScriptMethodFamily)
        .Method<&LayoutGroup::SetLayoutInputForAxis>("SetLayoutInputForAxis", kScriptMethodFamily)
        .Method<&LayoutGroup::GetStartOffset>("GetStartOffset", kScriptMethodFamily)
        .Method<&LayoutGroup::SetChildAlongAxis>("SetChildAlongAxis", kScriptMethodFamily)
        .Method<&LayoutGroup::get_isRootLayoutGroup>("get_isRootLayoutGroup", kScriptMethodPrivate)
        .Method<&LayoutGroup::OnEnable>("OnEnable", kHook)
        .Method<&LayoutGroup::OnDisable>("OnDisable", kHook)
        .Method<&LayoutGroup::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kHook)
        .Method<&LayoutGroup::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kHook)
        .Method<&LayoutGroup::SetDirty>("SetDirty", kScriptMethodFamily);
    // Abstract too: it offers the two axis passes as protected methods and leaves it to the
    // concrete groups to call them from the layout methods.
    ScriptClassBuilder<HorizontalOrVerticalLayoutGroup>(image, ns, "HorizontalOrVerticalLayoutGroup", ScriptClassSlot<LayoutGroup>::klass,
        kScriptClassPublic | kScriptClassAbstract)
        .Field("m_Spacing", &HorizontalOrVerticalLayoutGroup::m_Spacing, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_ChildForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandWidth, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_ChildForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandHeight, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Method<&HorizontalOrVerticalLayoutGroup::Construct>(".ctor", kScriptMethodFamily)
        .Method<&HorizontalOrVerticalLayoutGroup::get_spacing>("get_spacing")
        .Method<&HorizontalOrVerticalLayoutGroup::set_spacing>("set_spacing")
        .Method<&HorizontalOrVerticalLayoutGroup::get_childForceExpandWidth>("get_childForceExpandWidth")
        .Method<&HorizontalOrVerticalLayoutGroup::set_childForceExpandWidth>("set_childForceExpandWidth")
        .Method<&HorizontalOrVerticalLayoutGroup::get_childForceExpandHeight>("get_childForceExpandHeight")
        .Method<&HorizontalOrVerticalLayoutGroup::set_childForceExpandHeight>("set_childForceExpandHeight")
        .Method<&HorizontalOrVerticalLayoutGroup::CalcAlongAxis>("CalcAlongAxis", kScriptMethodFamily)
        .Method<&HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis>("SetChildrenAlongAxis", kScriptMethodFamily);
    // Supplies the three methods LayoutGroup leaves abstract and overrides
    // CalculateLayoutInputHorizontal as well, so all four layout passes are its own.
    ScriptClassBuilder<HorizontalLayoutGroup>(image, ns, "HorizontalLayoutGroup", ScriptClassSlot<HorizontalOrVerticalLayoutGroup>::klass)
        .Record(AddComponentMenuRecord("Layout/Horizontal Layout Group", 150))
        .Method<&HorizontalLayoutGroup::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&HorizontalLayoutGroup::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&HorizontalLayoutGroup::SetLayoutHorizontal>("SetLayoutHorizontal", kVirtual)
        .Method<&HorizontalLayoutGroup::SetLayoutVertical>("SetLayoutVertical", kVirtual);
    // Registers the same four passes as the horizontal group; the menu order of 151 puts it right
    // after that one.
    ScriptClassBuilder<VerticalLayoutGroup>(image, ns, "VerticalLayoutGroup", ScriptClassSlot<HorizontalOrVerticalLayoutGroup>::klass)
        .Record(AddComponentMenuRecord("Layout/Vertical Layout Group", 151))
        .Method<&VerticalLayoutGroup::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&VerticalLayoutGroup::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&VerticalLayoutGroup::SetLayoutHorizontal>("SetLayoutHorizontal", kVirtual)
        .Method<&VerticalLayoutGroup::SetLayoutVertical>("SetLayoutVertical", kVirtual);
}
} // namespace TevloEngine::UI
