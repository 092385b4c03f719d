/*
 * Backs the UI's script-visible helpers: a set with indexed access, pools that reuse objects and
 * lists, and the compare-then-assign functions used by property setters. RegisterCollectionClasses
 * has to run first, since it creates the generic definitions from which the set and pool classes
 * are instantiated; the populate functions then bind each concrete class to the C++ members.
 * Script calls arrive through thunks and native calls directly, but both end in the same methods.
 * An IndexedSet keeps a list and an item-to-index dictionary in step. A pool keeps its waiting
 * objects on a stack, and the shared list pools are made on first use and held by GC handles.
 */
#include "Libraries/UI/Collections.h"
#include <cmath>
#include <string>
#include <unordered_map>
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/Events.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace TevloEngine::UI
{
namespace
{
constexpr const char* kCollectionsNamespace = "TevloEngine.UI.Collections";
constexpr const char* kNamespace = "TevloEngine.UI";
constexpr uint32_t kStaticPublic = kScriptMethodPublic | kScriptMethodStatic;

// The open generic definitions. They are null until RegisterCollectionClasses fills them, so no
// concrete set or pool class can be made before that.
ScriptClass* g_IndexedSetDefinition = nullptr;
ScriptClass* g_ObjectPoolDefinition = nullptr;
ScriptClass* g_ListPoolDefinition = nullptr;

const ScriptCorlibClasses& Corlib() { return ScriptGetCorlib(); }
// Works for instances of a generic class with at least one argument. For a pool of lists the
// result is the list class, not the class of the lists' items.
ScriptClass* ElementOf(const ScriptObject* o) { return o->klass->genericArguments[0]; }

void LogError(const char* message) { Debug::LogError(ScriptStringNew(message)); }

// Allocates an object and runs its parameterless constructor. The two ways of failing are kept
// apart: a class without such a constructor raises MissingMethodException, while an exception
// thrown inside the constructor is raised again as it is.
ScriptObject* Construct(ScriptClass* k)
{
    ScriptObject* o = ScriptObjectNew(ScriptNullCheck(k));
    if (o == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the object could not be made");
    ScriptObject* exception = nullptr;
    if (!ScriptObjectRunDefaultConstructor(o, &exception))
        ScriptRaiseCorlib("System", "MissingMethodException", "No parameterless constructor defined for this object.");
    if (exception != nullptr)
        ScriptRaise(exception);
    return o;
}

ScriptObject* NewCollection(ScriptClass* k)
{
    ScriptObject* c = ScriptCollectionNew(k);
    if (c == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the collection could not be made");
    return c;
}

// Empties the list but keeps its backing array, which is what makes reusing a pooled list
// worthwhile. Only the first _size slots are zeroed, so that the array no longer keeps the old
// items alive. The byte count uses the array's own element size, so lists of value types are
// cleared correctly too: 5 items of 12 bytes zero 60 bytes.
void ClearList(ScriptList* list)
{
    if (list == nullptr)
        return;
    if (list->_items != nullptr)
        std::memset(ScriptArrayData(list->_items), 0,
            size_t(list->_size) * size_t(ScriptClassGetArrayElementSize(list->_items->klass->elementClass)));
    list->_size = 0;
    // The version changes with the contents, as in the other edits here that write to a list or
    // stack directly, so code that compares versions can notice the change.
    ++list->_version;
}

// Goes through the list's own Add, found by name on its class, so that growing a full array stays
// the list's business. The item is a reference and is therefore passed as the argument itself, not
// by address.
void AddToList(ScriptList* list, ScriptObject* item)
{
    void* args[] = {item};
    ScriptMethod* add = ScriptClassFindMethod(list->klass, "Add", 1, kScriptFindInstance);
    add->thunk(add, list, args);
}

template<auto F>
constexpr ScriptInvokeThunk Thunk()
{
    return &ScriptMethodTraits<F>::Invoke;
}

void AddMethod(ScriptClass* k, const char* name, uint32_t flags, std::initializer_list<ScriptType> parameters, const ScriptType& result,
    ScriptInvokeThunk thunk)
{
    ScriptClassAddMethod(k, name, flags, parameters.begin(), int(parameters.size()), result, thunk);
}

// Registers a C++ member as a private script field at the member's own offset, so script metadata
// and native code describe the same memory.
template<class F, class C>
void AddField(ScriptClass* k, const char* name, F C::*member, const ScriptType& type)
{
    ScriptClassAddField(k, name, kScriptFieldPrivate, type, ScriptMemberOffset(member), int32_t(sizeof(F)), int32_t(alignof(F)), nullptr);
}

ScriptType TypeOf(ScriptClass* k) { return k->byValType; }

// ---- IndexedSet`1

void PopulateIndexedSet(ScriptClass* k)
{
    ScriptClass* e = k->genericArguments[0];
    if (e->valueType)
        return; // the library keeps sets of references only
    const ScriptType item = TypeOf(e);
    const ScriptType none = ScriptMakeType<void>();
    const ScriptType index = ScriptMakeType<int32_t>();
    const ScriptType boolean = ScriptMakeType<bool>();
    AddField(k, "m_List", &IndexedSet::m_List, TypeOf(ScriptGetGenericListClass(e)));
    AddField(k, "m_Dictionary", &IndexedSet::m_Dictionary, TypeOf(ScriptGetGenericDictionaryClass(e, Corlib().int32Class)));
    AddMethod(k, ".ctor", kScriptMethodPublic, {}, none, Thunk<&IndexedSet::Construct>());
    AddMethod(k, "Add", kScriptMethodPublic, {item}, none, Thunk<&IndexedSet::Add>());
    AddMethod(k, "Remove", kScriptMethodPublic, {item}, boolean, Thunk<&IndexedSet::Remove>());
    AddMethod(k, "RemoveAt", kScriptMethodPublic, {index}, none, Thunk<&IndexedSet::RemoveAt>());
    AddMethod(k, "get_Item", kScriptMethodPublic, {index}, item, Thunk<&IndexedSet::get_Item>());
    AddMethod(k, "set_Item", kScriptMethodPublic, {index, item}, none, Thunk<&IndexedSet::set_Item>());
    AddMethod(k, "Contains", kScriptMethodPublic, {item}, boolean, Thunk<&IndexedSet::Contains>());
    AddMethod(k, "IndexOf", kScriptMethodPublic, {item}, index, Thunk<&IndexedSet::IndexOf>());
    AddMethod(k, "get_Count", kScriptMethodPublic, {}, index, Thunk<&IndexedSet::get_Count>());
    AddMethod(k, "get_IsReadOnly", kScriptMethodPublic, {}, boolean, Thunk<&IndexedSet::get_IsReadOnly>());
    AddMethod(k, "Clear", kScriptMethodPublic, {}, none, Thunk<&IndexedSet::Clear>());
    AddMethod(k, "CopyTo", kScriptMethodPublic, {TypeOf(ScriptClassGetArrayClass(e, 1)), index}, none, Thunk<&IndexedSet::CopyTo>());
    AddMethod(k, "Insert", kScriptMethodPublic, {index, item}, none, Thunk<&IndexedSet::Insert>());
    AddMethod(k, "GetEnumerator", kScriptMethodPublic, {}, TypeOf(Corlib().enumeratorInterface), Thunk<&IndexedSet::GetEnumerator>());
    AddMethod(k, "RemoveAll", kScriptMethodPublic, {TypeOf(ScriptGetPredicateClass(e))}, none, Thunk<&IndexedSet::RemoveAll>());
    AddMethod(k, "Sort", kScriptMethodPublic, {TypeOf(ScriptGetComparisonClass(e))}, none, Thunk<&IndexedSet::Sort>());
}

// ---- ObjectPool`1 and ListPool`1

void PopulateObjectPool(ScriptClass* k)
{
    ScriptClass* e = k->genericArguments[0];
    if (e->valueType)
        return;
    ScriptClass* action = Events::GetTevloActionClass(&e, 1);
    const ScriptType element = TypeOf(e);
    const ScriptType count = ScriptMakeType<int32_t>();
    AddField(k, "m_Stack", &ObjectPool::m_Stack, TypeOf(ScriptGetGenericStackClass(e)));
    AddField(k, "m_ActionOnGet", &ObjectPool::m_ActionOnGet, TypeOf(action));
    AddField(k, "m_ActionOnRelease", &ObjectPool::m_ActionOnRelease, TypeOf(action));
    AddField(k, "m_CountAll", &ObjectPool::m_CountAll, count);
    AddField(k, "m_Pooled", &ObjectPool::m_Pooled, TypeOf(ScriptGetGenericHashSetClass(e)));
    AddMethod(k, ".ctor", kScriptMethodPublic, {TypeOf(action), TypeOf(action)}, ScriptMakeType<void>(), Thunk<&ObjectPool::Construct>());
    AddMethod(k, "get_countAll", kScriptMethodPublic, {}, count, Thunk<&ObjectPool::get_countAll>());
    AddMethod(k, "get_countActive", kScriptMethodPublic, {}, count, Thunk<&ObjectPool::get_countActive>());
    AddMethod(k, "get_countInactive", kScriptMethodPublic, {}, count, Thunk<&ObjectPool::get_countInactive>());
    AddMethod(k, "Get", kScriptMethodPublic, {}, element, Thunk<&ObjectPool::Get>());
    AddMethod(k, "Release", kScriptMethodPublic, {element}, ScriptMakeType<void>(), Thunk<&ObjectPool::Release>());
}

// The pools of ListPool<T>, one per element class, and the two named
// pools: kept alive by handles for the program's lifetime.
std::unordered_map<ScriptClass*, uint32_t>& ListPools()
{
    static std::unordered_map<ScriptClass*, uint32_t> pools;
    return pools;
}

// Finds or makes the pool for lists of elementClass. Indexing the map inserts 0 for a new class,
// and 0 means no pool yet; if making the pool raises, the entry stays 0 and the next call tries
// again. The reference into the map stays valid even if other pools are added meanwhile, because
// unordered_map does not move its elements.
ObjectPool* PoolOfLists(ScriptClass* elementClass)
{
    uint32_t& handle = ListPools()[ScriptNullCheck(elementClass)];
    if (handle == 0)
        handle = ScriptGCHandleNew(NewObjectPool(ScriptGetGenericListClass(elementClass), nullptr, nullptr), true);
    return static_cast<ObjectPool*>(ScriptGCHandleGetTarget(handle));
}

// Static methods have no instance to ask for the element class, so it is read from the class that
// declares the method.
ScriptObject* ListPoolGetThunk(const ScriptMethod* m, void*, void**)
{
    ScriptStackFrame frame(m);
    return ListPoolGet(m->klass->genericArguments[0]);
}

ScriptObject* ListPoolReleaseThunk(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    ListPoolRelease(m->klass->genericArguments[0], static_cast<ScriptList*>(args[0]));
    return nullptr;
}

// Value-type elements are not turned away here, unlike in the set and the object pool: what is
// pooled is the list, and a list of integers is itself a reference type.
void PopulateListPool(ScriptClass* k)
{
    ScriptClass* e = k->genericArguments[0];
    const ScriptType list = TypeOf(ScriptGetGenericListClass(e));
    AddMethod(k, "Get", kStaticPublic, {}, list, &ListPoolGetThunk);
    AddMethod(k, "Release", kStaticPublic, {list}, ScriptMakeType<void>(), &ListPoolReleaseThunk);
}

// Handles of the two named pools, 0 until first use. These pools are separate from the one
// ListPool keeps for the same element class, so a list should go back to the pool it came from:
// m_CountAll counts only what its own pool made.
uint32_t g_CanvasListPool = 0;
uint32_t g_ComponentListPool = 0;

ObjectPool* NamedPool(uint32_t& handle, ScriptClass* elementClass)
{
    if (handle == 0)
        handle = ScriptGCHandleNew(NewObjectPool(ScriptGetGenericListClass(elementClass), nullptr, nullptr), true);
    return static_cast<ObjectPool*>(ScriptGCHandleGetTarget(handle));
}

// A list goes back cleared.
// The pool's identity set. While few objects wait in a pool, the stack
// itself is searched and the set stays empty; once more than
// kScannedPoolSize wait, the set holds exactly the stack's objects until the
// pool drains. Either way one object is never in the pool twice.
constexpr int32_t kScannedPoolSize = 16;

// Removed entries leave free slots that _count still includes. With 20 slots used and 3 of them
// freed, the set holds 17 objects.
int32_t SetCount(const ScriptHashedCollection* set) { return set->_count - set->_freeCount; }

// A set with entries is complete and decides alone. An empty set says nothing by itself, since a
// pool with few waiting objects does not fill it, so the stack is then searched by identity.
bool IsPooled(ObjectPool* pool, ScriptObject* element)
{
    ScriptHashedCollection* set = ScriptNullCheck(pool->m_Pooled);
    if (SetCount(set) > 0)
        return ScriptHashedFind(set, &element) >= 0;
    ScriptStack* stack = ScriptNullCheck(pool->m_Stack);
    if (stack->_size <= 0)
        return false;
    auto* const* items = reinterpret_cast<ScriptObject* const*>(ScriptArrayData(stack->_array));
    for (int32_t i = 0; i < stack->_size; ++i)
        if (items[i] == element)
            return true;
    return false;
}

// A pool's stack holds references (pools of value types are never made): its
// top is taken and put back as one word, without the layer's element copy by
// class; a stack without room grows through the layer.
bool PopPooledReference(ScriptStack* stack, ScriptObject** element)
{
    if (stack->_size <= 0 || stack->_array == nullptr)
        return false;
    auto** items = reinterpret_cast<ScriptObject**>(ScriptArrayData(stack->_array));
    --stack->_size;
    *element = items[stack->_size];
    // Clears the slot so that the stack does not keep the object alive once it has been handed
    // out.
    items[stack->_size] = nullptr;
    ++stack->_version;
    return true;
}

void PushPooledReference(ScriptStack* stack, ScriptObject* element)
{
    // Covers both a stack that has no array yet and a full one. With 8 slots and _size 8 the
    // layer's push grows the array; with _size 7 the reference is written straight into slot 7.
    if (stack->_array == nullptr || uintptr_t(stack->_size) >= ScriptArrayLength(stack->_array))
    {
        ScriptStackPush(stack, &element);
        return;
    }
    reinterpret_cast<ScriptObject**>(ScriptArrayData(stack->_array))[stack->_size] = element;
    ++stack->_size;
    ++stack->_version;
}

// Pushes first, then brings the identity set into line. The caller must already know that the
// object is not waiting in this pool, as nothing here looks for duplicates.
void PushPooled(ObjectPool* pool, ScriptObject* element)
{
    ScriptStack* stack = ScriptNullCheck(pool->m_Stack);
    PushPooledReference(stack, element);
    ScriptHashedCollection* set = pool->m_Pooled;
    // Once in use, the set must receive every further push, or IsPooled would miss objects.
    // Otherwise the switch happens when the 17th object arrives: _size is then 17, above the limit
    // of 16, and all 17 are copied in at once. If the pool later shrinks to 5 the set stays in use
    // with 5 entries, and only at 0 does scanning resume.
    if (SetCount(set) > 0)
        ScriptHashedAdd(set, &element, nullptr, true);
    else if (stack->_size > kScannedPoolSize)
    {
        auto* const* items = reinterpret_cast<ScriptObject* const*>(ScriptArrayData(stack->_array));
        for (int32_t i = 0; i < stack->_size; ++i)
            ScriptHashedAdd(set, &items[i], nullptr, true);
    }
}

// Shared by all the list pools. The class check comes first because the pool stores bare
// references: a list of another element class would otherwise be handed out later as if it had the
// right one.
void ReleaseList(ObjectPool* pool, ScriptList* list)
{
    if (list != nullptr && !ScriptClassIsSubclassOf(list->klass, ElementOf(pool)))
        ScriptRaiseCorlib("System", "ArgumentException", "The list is not of the pool's element type.");
    // Both odd cases go to the general Release. For a null list it runs the release action, if
    // there is one, and pushes nothing.
    if (list == nullptr || IsPooled(pool, list))
    {
        pool->Release(list); // logs the double release
        return;
    }
    // Cleared before the release action and the push, so a list waiting in the pool holds no items
    // and the next Get returns it empty.
    ClearList(list);
    // Known not to be pooled: the pool's own check is not repeated.
    if (pool->m_ActionOnRelease != nullptr)
    {
        void* args[] = {list};
        ScriptDelegateInvoke(pool->m_ActionOnRelease, args);
    }
    PushPooled(pool, list);
}

// ---- SetPropertyUtility's generic forms

ScriptObject* SetStructThunk(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    ScriptClass* t = m->genericArguments[0];
    void* current = ScriptNullCheck(args[0]);
    const size_t size = size_t(ScriptClassGetArrayElementSize(t));
    bool changed;
    if (t->valueType)
    {
        const void* value = ScriptNullCheck(args[1]);
        // The comparison has to come before the copy, since the copy overwrites what it compares
        // with. An equal value is not written, and the result is false.
        changed = !SetPropertyUtility::ValuesEqual(t, current, value);
        if (changed)
            std::memcpy(current, value, size);
    }
    else
        changed = SetPropertyUtility::SetClassObject(static_cast<ScriptObject**>(current), static_cast<ScriptObject*>(args[1]));
    return ScriptValueBox(Corlib().booleanClass, &changed);
}

ScriptObject* SetClassThunk(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    bool changed =
        SetPropertyUtility::SetClassObject(static_cast<ScriptObject**>(ScriptNullCheck(args[0])), static_cast<ScriptObject*>(args[1]));
    return ScriptValueBox(Corlib().booleanClass, &changed);
}
} // namespace

// ---- IndexedSet

void IndexedSet::Construct()
{
    ScriptClass* e = ElementOf(this);
    m_List = static_cast<ScriptList*>(NewCollection(ScriptGetGenericListClass(e)));
    m_Dictionary = static_cast<ScriptHashedCollection*>(NewCollection(ScriptGetGenericDictionaryClass(e, Corlib().int32Class)));
}

// Appends an item that is not yet present; a duplicate is ignored without an error. Null is
// refused up front, before the list changes, because it cannot serve as a dictionary key.
void IndexedSet::Add(ScriptObject* item)
{
    if (item == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: key");
    if (Contains(item))
        return;
    // Read before the append, when the count equals the slot the item is about to take: with 3
    // items present the new one gets index 3.
    int32_t index = get_Count();
    AddToList(m_List, item);
    ScriptHashedAdd(m_Dictionary, &item, &index, true);
}

bool IndexedSet::Remove(ScriptObject* item)
{
    const int32_t index = IndexOf(item);
    if (index < 0)
        return false;
    RemoveAt(index);
    return true;
}

// Removes without shifting: the last item moves into the gap, so the cost does not grow with the
// set but the order is not kept. For A, B, C, D, RemoveAt(1) leaves A, D, C and records index 1
// for D. A loop that counts upwards must look at the same index again after a removal, since
// another item may now be there.
void IndexedSet::RemoveAt(int32_t index)
{
    if (index < 0 || index >= get_Count())
        Support::RaiseIndexOutOfRange();
    ScriptObject* item = At(index);
    ScriptHashedRemove(m_Dictionary, &item);
    const int32_t last = get_Count() - 1;
    ScriptObject** data = reinterpret_cast<ScriptObject**>(ScriptArrayData(m_List->_items));
    if (index != last)
    {
        ScriptObject* moved = data[last];
        data[index] = moved;
        // The moved item's entry still holds its old index, last. Without this write IndexOf would
        // return a position past the new end.
        ScriptHashedAdd(m_Dictionary, &moved, &index, true);
    }
    // Reached also when the last item itself is removed, in which case nothing moved. The vacated
    // slot is cleared so the array does not keep the item alive.
    data[last] = nullptr;
    --m_List->_size;
    ++m_List->_version;
}

ScriptObject* IndexedSet::get_Item(int32_t index)
{
    if (index < 0 || index >= get_Count())
        Support::RaiseIndexOutOfRange();
    return At(index);
}

// Replaces the item at index while keeping items unique. Writing the item already there does
// nothing; an item found at another index is refused with a logged error and the set stays as it
// was, since storing it twice would leave one dictionary entry for two positions.
void IndexedSet::set_Item(int32_t index, ScriptObject* item)
{
    if (index < 0 || index >= get_Count())
        Support::RaiseIndexOutOfRange();
    if (item == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: key");
    const int32_t present = IndexOf(item);
    if (present == index)
        return;
    if (present >= 0)
    {
        LogError("The item is already in the set at another index.");
        return;
    }
    // The old item is read before its slot is overwritten, because it is the key to drop from the
    // dictionary. Were it left there, Contains would still find it.
    ScriptObject* old = At(index);
    ScriptHashedRemove(m_Dictionary, &old);
    reinterpret_cast<ScriptObject**>(ScriptArrayData(m_List->_items))[index] = item;
    ++m_List->_version;
    ScriptHashedAdd(m_Dictionary, &item, &index, true);
}

// Null is answered here without asking the dictionary, as it cannot be a key.
bool IndexedSet::Contains(ScriptObject* item) { return item != nullptr && ScriptHashedFind(ScriptNullCheck(m_Dictionary), &item) >= 0; }

int32_t IndexedSet::IndexOf(ScriptObject* item)
{
    if (item == nullptr)
        return -1;
    const int32_t entry = ScriptHashedFind(ScriptNullCheck(m_Dictionary), &item);
    // The lookup gives an entry number inside the dictionary, which is not the item's index in the
    // set; that index is the value stored at the entry.
    return entry >= 0 ? *static_cast<int32_t*>(ScriptHashedValueAt(m_Dictionary, entry)) : -1;
}

void IndexedSet::Clear()
{
    ClearList(m_List);
    ScriptHashedClear(m_Dictionary);
}

// Copies the items in their current list order. The room is checked before anything is written,
// but the type of each item is checked as it is copied, so items before a mismatch have already
// been stored when the exception is raised.
void IndexedSet::CopyTo(ScriptArray* array, int32_t arrayIndex)
{
    ScriptNullCheck(array);
    // The negative test comes first so that the unsigned conversion is meaningful. Adding in 64
    // bits keeps the sum from wrapping: 2147483647 + 1 gives 2147483648 and is compared correctly.
    if (arrayIndex < 0 || uint64_t(arrayIndex) + uint64_t(get_Count()) > uint64_t(ScriptArrayLength(array)))
        ScriptRaiseCorlib("System", "ArgumentException", "Destination array was not long enough.");
    for (int32_t i = 0; i < get_Count(); ++i)
    {
        ScriptObject* item = At(i);
        if (item != nullptr && !ScriptClassIsSubclassOf(item->klass, array->klass->elementClass))
            ScriptRaiseCorlib("System", "ArrayTypeMismatchException", "The array's element type does not fit the set's items.");
        ScriptArraySetReference(array, uintptr_t(arrayIndex + i), item);
    }
}

// Always raises. RemoveAt fills gaps from the end, so a chosen position would not last.
void IndexedSet::Insert(int32_t, ScriptObject*)
{
    ScriptRaiseCorlib("System", "NotSupportedException",
        "Random Insertion is semantically invalid, since this structure does not guarantee ordering.");
}

// Always raises, so a set has to be walked by index from 0 to its count.
ScriptObject* IndexedSet::GetEnumerator() { ScriptRaiseCorlib("System", "NotImplementedException", "The method or operation is not implemented."); }

// Adapts a script predicate to RemoveAllWith. The delegate is called once for each item handed to
// the lambda, and its returned object is read as a boolean.
void IndexedSet::RemoveAll(ScriptMulticastDelegate* match)
{
    ScriptNullCheck(match);
    RemoveAllWith([&](ScriptObject* item) {
        void* args[] = {item};
        ScriptObject* answer = ScriptDelegateInvoke(match, args);
        return Support::ResultOf<bool>(answer);
    });
}

// Adapts a script comparison to SortWith; its answer is read as an integer. A null comparison is
// refused before any item is touched.
void IndexedSet::Sort(ScriptMulticastDelegate* comparison)
{
    if (comparison == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: comparison");
    SortWith([&](ScriptObject* a, ScriptObject* b) {
        void* args[] = {a, b};
        return Support::ResultOf<int32_t>(ScriptDelegateInvoke(comparison, args));
    });
}

// Rewrites every item's dictionary index from its place in the list, for use after the list has
// been reordered directly. It adds and overwrites but removes no keys, so items dropped from the
// list must leave the dictionary separately.
void IndexedSet::Reindex()
{
    for (int32_t i = 0; i < get_Count(); ++i)
    {
        ScriptObject* item = At(i);
        ScriptHashedAdd(m_Dictionary, &item, &i, true);
    }
}

// Returns null for a missing or value-type element class instead of raising. NewIndexedSet passes
// such a null on to the null check in Construct.
ScriptClass* IndexedSetClass(ScriptClass* elementClass)
{
    if (elementClass == nullptr || elementClass->valueType)
        return nullptr;
    return ScriptClassMakeGenericInstance(g_IndexedSetDefinition, &elementClass, 1);
}

IndexedSet* NewIndexedSet(ScriptClass* elementClass) { return static_cast<IndexedSet*>(Construct(IndexedSetClass(elementClass))); }

// ---- ObjectPool

void ObjectPool::Construct(ScriptMulticastDelegate* actionOnGet, ScriptMulticastDelegate* actionOnRelease)
{
    ScriptClass* e = ElementOf(this);
    m_Stack = static_cast<ScriptStack*>(NewCollection(ScriptGetGenericStackClass(e)));
    m_Pooled = static_cast<ScriptHashedCollection*>(NewCollection(ScriptGetGenericHashSetClass(e)));
    m_ActionOnGet = actionOnGet;
    m_ActionOnRelease = actionOnRelease;
    m_CountAll = 0;
}

// Hands out the most recently released object, or makes a new one when none waits. The get action
// runs in both cases, after the pool's own state is up to date.
ScriptObject* ObjectPool::Get()
{
    ScriptObject* element = nullptr;
    // A reused object must also leave the identity set when that is in use; otherwise its next
    // Release would be taken for a double release. A new object was not in the set and needs no
    // removal.
    if (!PopPooledReference(ScriptNullCheck(m_Stack), &element))
    {
        // Qualified because the plain name would mean ObjectPool's own Construct here. The count
        // goes up only after construction succeeds, so a constructor that raises leaves it
        // unchanged.
        element = TevloEngine::UI::Construct(ElementOf(this));
        ++m_CountAll;
    }
    else if (SetCount(ScriptNullCheck(m_Pooled)) > 0)
        ScriptHashedRemove(m_Pooled, &element);
    if (m_ActionOnGet != nullptr)
    {
        void* args[] = {element};
        ScriptDelegateInvoke(m_ActionOnGet, args);
    }
    return element;
}

// Takes an object back unless it is already waiting; a second release would let two callers of Get
// share one object. A null still runs the release action, but is not stored.
void ObjectPool::Release(ScriptObject* element)
{
    if (element != nullptr && IsPooled(this, element))
    {
        LogError("Internal error. Trying to destroy object that is already released to pool.");
        return;
    }
    if (m_ActionOnRelease != nullptr)
    {
        void* args[] = {element};
        // Runs before the push, so while the action works on the object a Get on this pool cannot
        // hand it out.
        ScriptDelegateInvoke(m_ActionOnRelease, args);
    }
    if (element == nullptr)
        return; // nothing to hand out again
    PushPooled(this, element);
}

ScriptClass* ObjectPoolClass(ScriptClass* elementClass)
{
    if (elementClass == nullptr || elementClass->valueType)
        return nullptr;
    return ScriptClassMakeGenericInstance(g_ObjectPoolDefinition, &elementClass, 1);
}

// Makes the pool natively and calls its Construct directly, because the general helper only runs
// parameterless constructors and a pool's takes the two actions. An element class that yields no
// pool class is stopped by the null check.
ObjectPool* NewObjectPool(ScriptClass* elementClass, ScriptMulticastDelegate* actionOnGet, ScriptMulticastDelegate* actionOnRelease)
{
    auto* pool = static_cast<ObjectPool*>(ScriptObjectNew(ScriptNullCheck(ObjectPoolClass(elementClass))));
    ScriptNullCheck(pool)->Construct(actionOnGet, actionOnRelease);
    return pool;
}

ScriptList* ListPoolGet(ScriptClass* elementClass) { return static_cast<ScriptList*>(PoolOfLists(elementClass)->Get()); }
void ListPoolRelease(ScriptClass* elementClass, ScriptList* list) { ReleaseList(PoolOfLists(elementClass), list); }

ScriptListOf<Canvas*>* CanvasListPool::Get()
{
    return static_cast<ScriptListOf<Canvas*>*>(NamedPool(g_CanvasListPool, ScriptClassSlot<Canvas>::klass)->Get());
}
void CanvasListPool::Release(ScriptListOf<Canvas*>* toRelease)
{
    ReleaseList(NamedPool(g_CanvasListPool, ScriptClassSlot<Canvas>::klass), toRelease);
}
ScriptListOf<Component*>* ComponentListPool::Get()
{
    return static_cast<ScriptListOf<Component*>*>(NamedPool(g_ComponentListPool, ScriptClassSlot<Component>::klass)->Get());
}
void ComponentListPool::Release(ScriptListOf<Component*>* toRelease)
{
    ReleaseList(NamedPool(g_ComponentListPool, ScriptClassSlot<Component>::klass), toRelease);
}

// ---- SetPropertyUtility and Misc

bool SetPropertyUtility::SetColor(Color* currentValue, Color newValue)
{
    Color& c = *ScriptNullCheck(currentValue);
    if (c.r == newValue.r && c.g == newValue.g && c.b == newValue.b && c.a == newValue.a)
        return false;
    c = newValue;
    return true;
}

namespace
{
// Looked up once and kept. It serves both to find a class's override and, in OwnEquals, to
// recognise that there is none.
const ScriptMethod* ObjectEqualsMethod()
{
    static ScriptMethod* equals = ScriptClassFindMethod(Corlib().objectClass, "Equals", 1, kScriptFindInstance);
    return equals;
}

// Null equals only null; otherwise the current reference's own Equals.
bool ReferencesEqual(ScriptObject* a, ScriptObject* b)
{
    if (a == nullptr)
        return b == nullptr;
    return Support::CallOverride<bool>(a, ObjectEqualsMethod(), b);
}

// The Equals a value class declares for itself, or none when it keeps the
// field-by-field comparison every value type starts with.
ScriptMethod* OwnEquals(const ScriptClass* valueClass)
{
    // A bare object header on the stack is enough to ask which Equals the class would run, so no
    // value has to be boxed for the question. If the answer is Object's own method, the class has
    // no override.
    ScriptObject probe{const_cast<ScriptClass*>(valueClass), 0};
    ScriptMethod* m = ScriptObjectGetVirtualMethod(&probe, const_cast<ScriptMethod*>(ObjectEqualsMethod()));
    return m != nullptr && m != ObjectEqualsMethod() && m->thunk != nullptr ? m : nullptr;
}

// A field's type either names its class directly or offers a function that finds it. If it has
// neither, the result is null and the null check in ValuesEqual catches it.
ScriptClass* FieldClass(const ScriptField* f)
{
    if (f->type.klass != nullptr)
        return f->type.klass;
    return f->type.resolve != nullptr ? f->type.resolve() : nullptr;
}
} // namespace

// Compares two values in raw storage: a and b point at the data itself without an object header,
// or at a reference when the class is not a value type. Enums and simple types are settled
// directly; a struct uses its own Equals if it has one, and otherwise its fields are compared one
// by one, recursing into nested structs.
bool SetPropertyUtility::ValuesEqual(const ScriptClass* valueClass, const void* a, const void* b)
{
    const ScriptClass* t = ScriptNullCheck(valueClass);
    if (!t->valueType)
        return ReferencesEqual(*static_cast<ScriptObject* const*>(a), *static_cast<ScriptObject* const*>(b));
    const size_t size = size_t(ScriptClassGetArrayElementSize(t));
    // Tested ahead of the switch, so an enum is compared by its bytes whatever type code it
    // carries.
    if (t->enumType)
        return std::memcmp(a, b, size) == 0;
    switch (t->byValType.code)
    {
    case kScriptTypeR4:
    {
        float x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        // Not a byte comparison, because floats differ from their bits in two cases: 0.0 and -0.0
        // count as equal although their bytes differ, and two NaNs count as equal although == says
        // otherwise. Without the NaN part, setting NaN again would be reported as a change each
        // time.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case kScriptTypeR8:
    {
        double x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case kScriptTypeValueType:
        break;
    default: // integers, characters, booleans and pointers: every byte is the value
        return std::memcmp(a, b, size) == 0;
    }
    if (ScriptMethod* equals = OwnEquals(t))
    {
        // The struct's Equals is called like a method on an object, so both sides are boxed first.
        // The copies are what it sees; a and b themselves are not changed.
        ScriptObject* boxed = ScriptValueBox(const_cast<ScriptClass*>(t), a);
        return Support::InvokeResolved<bool>(equals, ObjectEqualsMethod(), boxed, ScriptValueBox(const_cast<ScriptClass*>(t), b));
    }
    // Going field by field leaves padding bytes out and gives float and reference fields their own
    // rules, which one memcmp over the struct could not do. A struct without instance fields
    // compares equal.
    for (const ScriptField* f : t->fields)
    {
        if (f->flags & kScriptFieldStatic)
            continue;
        // Field offsets count from the start of a boxed object, header included, while a and b
        // point past the header. A field at kObjectHeaderSize + 4 is thus found 4 bytes into the
        // raw value.
        const ptrdiff_t at = ptrdiff_t(f->offset) - ptrdiff_t(kObjectHeaderSize);
        const void* fa = static_cast<const char*>(a) + at;
        const void* fb = static_cast<const char*>(b) + at;
        if (ScriptTypeIsReference(f->type))
        {
            ScriptObject* ra;
            ScriptObject* rb;
            std::memcpy(&ra, fa, sizeof ra);
            std::memcpy(&rb, fb, sizeof rb);
            if (!ReferencesEqual(ra, rb))
                return false;
        }
        else if (!ValuesEqual(FieldClass(f), fa, fb))
            return false;
    }
    return true;
}

// Stores newValue and returns true only if it differs from the current one. The current object's
// Equals decides, not identity: for two separate strings with the same text the result is false
// and the variable keeps the old string.
bool SetPropertyUtility::SetClassObject(ScriptObject** currentValue, ScriptObject* newValue)
{
    ScriptObject*& current = *ScriptNullCheck(currentValue);
    if (current == nullptr && newValue == nullptr)
        return false;
    if (current != nullptr && ReferencesEqual(current, newValue))
        return false;
    current = newValue;
    return true;
}

// Does nothing when op_Implicit reports false for obj. In play mode the destruction is deferred,
// otherwise it takes place at once.
void Misc::Destroy(Object* obj)
{
    if (!Object::op_Implicit(obj))
        return;
    if (Application::get_isPlaying())
    {
        // Detaches a GameObject from its parent right away, so that the parent does not go on
        // counting it as a child until the deferred destruction happens. Other objects, such as
        // components, skip this step.
        if (ScriptClassIsSubclassOf(obj->klass, ScriptClassSlot<GameObject>::klass))
            ScriptNullCheck(static_cast<GameObject*>(obj)->get_transform())->set_parent(nullptr);
        Object::Destroy(obj, 0.0f);
    }
    else
        Object::DestroyImmediate(obj, false);
}

// No editor here: the deferred destruction.
void Misc::DestroyImmediate(Object* obj)
{
    if (Object::op_Implicit(obj))
        Object::Destroy(obj, 0.0f);
}

// Must run before the first set or pool is made. The three generic classes are only described
// here; their members are added later by the populate function, once the element class is known.
// The non-generic classes get their methods immediately.
void RegisterCollectionClasses(ScriptImage* image)
{
    auto definition = [&](const char* ns, const char* name, size_t size, uint32_t flags, void (*populate)(ScriptClass*)) {
        ScriptClass* k = ScriptClassCreate(image, ns, name, Corlib().objectClass, flags, kScriptTypeClass, int32_t(size), false, 0,
            int32_t(alignof(void*)));
        k->genericDefinition = true;
        k->genericPopulate = populate;
        return k;
    };
    g_IndexedSetDefinition = definition(kCollectionsNamespace, "IndexedSet`1", sizeof(IndexedSet), kScriptClassPublic, &PopulateIndexedSet);
    g_ObjectPoolDefinition = definition(kNamespace, "ObjectPool`1", sizeof(ObjectPool), kScriptClassPublic, &PopulateObjectPool);
    // ListPool has static methods only and is not instantiated, so its size is just the object
    // header; the pools themselves live in ListPools.
    g_ListPoolDefinition = definition(kNamespace, "ListPool`1", kObjectHeaderSize,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed, &PopulateListPool);
    constexpr uint32_t kStaticClass = kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed;
    ScriptClassBuilder<CanvasListPool>(image, kNamespace, "CanvasListPool", Corlib().objectClass, kStaticClass)
        .Method<&CanvasListPool::Get>("Get")
        .Method<&CanvasListPool::Release>("Release");
    ScriptClassBuilder<ComponentListPool>(image, kNamespace, "ComponentListPool", Corlib().objectClass, kStaticClass)
        .Method<&ComponentListPool::Get>("Get")
        .Method<&ComponentListPool::Release>("Release");
    // Stands for the method's own type parameter, passed by reference. It makes the first argument
    // the address of the caller's variable, which both thunks need in order to write through it.
    ScriptType byRefT = ScriptMakeGenericParameterType(0);
    byRefT.byRef = true;
    ScriptClassBuilder<SetPropertyUtility>(image, kNamespace, "SetPropertyUtility", Corlib().objectClass, kStaticClass)
        .Method<&SetPropertyUtility::SetColor>("SetColor")
        .GenericMethod("SetStruct", kStaticPublic, 1, {byRefT, ScriptMakeGenericParameterType(0)}, ScriptMakeType<bool>(), &SetStructThunk)
        .GenericMethod("SetClass", kStaticPublic, 1, {byRefT, ScriptMakeGenericParameterType(0)}, ScriptMakeType<bool>(), &SetClassThunk);
    ScriptClassBuilder<Misc>(image, kNamespace, "Misc", Corlib().objectClass, kStaticClass)
        .Method<&Misc::Destroy>("Destroy")
        .Method<&Misc::DestroyImmediate>("DestroyImmediate");
}
} // namespace TevloEngine::UI
