#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptListSort.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

struct ScriptImage;

// The UI library's collections and pools, generic over reference elements:
// TevloEngine.UI.Collections.IndexedSet`1, TevloEngine.UI.ObjectPool`1 and
// ListPool`1 (registered generic definitions whose instance classes are
// made for their element class on first use), the canvas and component list
// pools, SetPropertyUtility and Misc.
namespace TevloEngine
{
struct Canvas;
}

namespace TevloEngine::UI
{
// An ordered set: the items in a list, each mapped to its index. Removal
// moves the last item into the freed place.
struct IndexedSet : ScriptObject
{
    ScriptList* m_List;
    ScriptHashedCollection* m_Dictionary;

    void Construct();
    // Null items are refused (ArgumentNullException), as the map's keys.
    void Add(ScriptObject* item);
    bool Remove(ScriptObject* item);
    void RemoveAt(int32_t index);
    ScriptObject* get_Item(int32_t index);
    // An item already in the set at another index is refused with an error
    // in the log: one item never stands at two places.
    void set_Item(int32_t index, ScriptObject* item);
    bool Contains(ScriptObject* item);
    int32_t IndexOf(ScriptObject* item);
    int32_t get_Count() { return ScriptNullCheck(m_List)->_size; }
    bool get_IsReadOnly() { return false; }
    void Clear();
    void CopyTo(ScriptArray* array, int32_t arrayIndex);
    // Raises NotSupportedException: the set keeps no order to insert into.
    void Insert(int32_t index, ScriptObject* item);
    // Raises NotImplementedException: callers walk the set by index.
    ScriptObject* GetEnumerator();
    void RemoveAll(ScriptMulticastDelegate* match);
    void Sort(ScriptMulticastDelegate* comparison);

    ScriptObject* At(int32_t index) { return reinterpret_cast<ScriptObject**>(ScriptArrayData(m_List->_items))[index]; }
    template<class F>
    void RemoveAllWith(F&& match)
    {
        for (int32_t i = 0; i < get_Count();)
            if (match(At(i)))
                Remove(At(i));
            else
                ++i;
    }
    // `compare(a, b)` over the items; the map follows the new order.
    template<class F>
    void SortWith(F&& compare)
    {
        ScriptListSortWith(ScriptNullCheck(m_List), [&](const void* a, const void* b) {
            return compare(*static_cast<ScriptObject* const*>(a), *static_cast<ScriptObject* const*>(b));
        });
        Reindex();
    }
    void Reindex();
};

// The set's instance class for a reference element class (null for a value
// class), and a new empty set of it.
ScriptClass* IndexedSetClass(ScriptClass* elementClass);
IndexedSet* NewIndexedSet(ScriptClass* elementClass);

// A pool of objects made with their parameterless constructor. It never
// holds one object twice, so it never hands one object to two holders.
struct ObjectPool : ScriptObject
{
    ScriptStack* m_Stack;
    ScriptMulticastDelegate* m_ActionOnGet;
    ScriptMulticastDelegate* m_ActionOnRelease;
    int32_t m_CountAll;
    // The objects now in m_Stack, by identity.
    ScriptHashedCollection* m_Pooled;

    void Construct(ScriptMulticastDelegate* actionOnGet, ScriptMulticastDelegate* actionOnRelease);
    int32_t get_countAll() { return m_CountAll; }
    int32_t get_countInactive() { return ScriptNullCheck(m_Stack)->_size; }
    int32_t get_countActive() { return get_countAll() - get_countInactive(); }
    ScriptObject* Get();
    // An object already in the pool is reported once per attempt and not
    // taken again.
    void Release(ScriptObject* element);
};

ScriptClass* ObjectPoolClass(ScriptClass* elementClass);
ObjectPool* NewObjectPool(ScriptClass* elementClass, ScriptMulticastDelegate* actionOnGet, ScriptMulticastDelegate* actionOnRelease);

// ListPool<T>: one pool of List<T> per element class, cleared on release.
ScriptList* ListPoolGet(ScriptClass* elementClass);
void ListPoolRelease(ScriptClass* elementClass, ScriptList* list);
template<class E>
ScriptListOf<E*>* ListPoolGet()
{
    return static_cast<ScriptListOf<E*>*>(ListPoolGet(ScriptClassSlot<E>::klass));
}
template<class E>
void ListPoolRelease(ScriptListOf<E*>* list)
{
    ListPoolRelease(ScriptClassSlot<E>::klass, list);
}

// The two ready-made pools of lists.
struct CanvasListPool : ScriptObject
{
    static ScriptListOf<Canvas*>* Get();
    static void Release(ScriptListOf<Canvas*>* toRelease);
};
struct ComponentListPool : ScriptObject
{
    static ScriptListOf<Component*>* Get();
    static void Release(ScriptListOf<Component*>* toRelease);
};

// Stores a property only when its value really changes.
struct SetPropertyUtility : ScriptObject
{
    static bool SetColor(Color* currentValue, Color newValue);
    // Whether two values of a value class (unboxed, at `a` and `b`) are equal
    // as the class's Equals sees them: floats by value with every NaN equal
    // to every other, records by their own Equals or else field by field
    // (never by their padding), references by their Equals.
    static bool ValuesEqual(const ScriptClass* valueClass, const void* a, const void* b);
    template<class T>
    static bool SetStruct(T& currentValue, T newValue)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        bool same;
        if constexpr (std::is_floating_point_v<T>)
            same = currentValue == newValue || (currentValue != currentValue && newValue != newValue);
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            same = currentValue == newValue;
        else
            same = ValuesEqual(ScriptClassSlot<T>::klass, &currentValue, &newValue);
        if (same)
            return false;
        currentValue = newValue;
        return true;
    }
    // References: unchanged when both are none or the current one's Equals
    // holds for the new one.
    static bool SetClassObject(ScriptObject** currentValue, ScriptObject* newValue);
    template<class T>
    static bool SetClass(T*& currentValue, T* newValue)
    {
        ScriptObject* current = currentValue;
        const bool changed = SetClassObject(&current, newValue);
        currentValue = static_cast<T*>(current);
        return changed;
    }
};

struct Misc : ScriptObject
{
    static void Destroy(Object* obj);
    static void DestroyImmediate(Object* obj);
};

// Typed views for fields and signatures (E as ScriptTypeOf knows it, for
// example ICanvasElement*).
template<class E>
struct IndexedSetOf : IndexedSet
{
};
template<class E>
struct ObjectPoolOf : ObjectPool
{
};

void RegisterCollectionClasses(ScriptImage* image);
} // namespace TevloEngine::UI

template<class E>
struct ScriptTypeOf<TevloEngine::UI::IndexedSetOf<E>*>
{
    static constexpr uint8_t kCode = kScriptTypeGenericInst;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve() { return TevloEngine::UI::IndexedSetClass(ScriptTypeOf<E>::Resolve()); }
};
template<class E>
struct ScriptTypeOf<TevloEngine::UI::ObjectPoolOf<E>*>
{
    static constexpr uint8_t kCode = kScriptTypeGenericInst;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve() { return TevloEngine::UI::ObjectPoolClass(ScriptTypeOf<E>::Resolve()); }
};
