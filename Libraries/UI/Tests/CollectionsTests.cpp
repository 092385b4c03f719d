// The UI library's collections, reached both as C++ and through their
// registered script methods.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/Selectable.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/UIAssembly.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// An element with a name, and the script methods the delegates call.
struct Item : ScriptObject
{
    ScriptString* name;
    // Reads the first UTF-16 unit without a length check, so an item needs a non-empty name.
    static bool StartsWithB(Item* item) { return ScriptStringChars(item->name)[0] == u'b'; }
    static bool Always(Item*) { return true; }
    // Subtracts a from b, which puts larger letters first: for a = "a" and b = "d" the result is
    // 100 - 97 = 3, so "a" sorts after "d". Two 16-bit units cannot overflow the difference.
    static int32_t ByNameDescending(Item* a, Item* b)
    {
        return int32_t(ScriptStringChars(b->name)[0]) - int32_t(ScriptStringChars(a->name)[0]);
    }
};

ScriptClass* ItemClass() { return ScriptClassSlot<Item>::klass; }

Item* NewItem(const char* name)
{
    auto* item = static_cast<Item*>(ScriptObjectNew(ItemClass()));
    item->name = ScriptStringNew(name);
    return item;
}

// Joins the names by position, so one string comparison checks order and count together.
std::string Names(TevloEngine::UI::IndexedSet* set)
{
    std::string out;
    for (int32_t i = 0; i < set->get_Count(); ++i)
        out += ScriptStringToUtf8(static_cast<Item*>(set->At(i))->name).c_str();
    return out;
}

// Finds the method by name and argument count and calls it through the runtime, as a script would.
// A missing method fails the test and yields null. An exception comes back in `raised` as "Class:
// message", and an empty string there means none was thrown; with a null `raised` it is dropped.
// Value results arrive boxed, so callers unbox them.
ScriptObject* Invoke(ScriptObject* self, const char* name, int count, void** args, std::string* raised)
{
    ScriptMethod* m = ScriptClassFindMethod(self->klass, name, count, 0);
    EXPECT_NE(m, nullptr) << name;
    ScriptObject* exception = nullptr;
    ScriptObject* result = m != nullptr ? ScriptRuntimeInvoke(m, self, args, &exception) : nullptr;
    if (raised != nullptr)
        *raised = exception != nullptr ? std::string(exception->klass->name.c_str()) + ": " + ScriptExceptionGetMessage(exception).c_str() : "";
    return result;
}

ScriptMulticastDelegate* Delegate(ScriptClass* delegateClass, const char* method, int count)
{
    // The target is null because the Item methods used as callbacks are static.
    return ScriptDelegateNew(delegateClass, nullptr, ScriptClassFindMethod(ItemClass(), method, count, 0));
}
} // namespace

void RegisterCollectionTestClasses(ScriptImage* image)
{
    // The strings are the lookup keys that Delegate passes on, so a method renamed here must be
    // renamed in the tests as well.
    ScriptClassBuilder<Item>(image, "UITests", "Item", ScriptGetCorlib().objectClass)
        .Field("name", &Item::name)
        .Method<&Item::StartsWithB>("StartsWithB")
        .Method<&Item::Always>("Always")
        .Method<&Item::ByNameDescending>("ByNameDescending");
}

using TevloEngine::UI::IndexedSet;
using TevloEngine::UI::ObjectPool;

TEST(UICollections, IndexedSetSwapsTheLastItemIntoARemovedPlace)
{
    IndexedSet* set = TevloEngine::UI::NewIndexedSet(ItemClass());
    ASSERT_NE(set, nullptr);
    Item* a = NewItem("a");
    Item* b = NewItem("b");
    Item* c = NewItem("c");
    Item* d = NewItem("d");
    for (Item* item : {a, b, c, d, a})
    {
        // A reference argument is passed as the object pointer itself, whereas an int further down
        // is passed by its address.
        void* args[] = {item};
        Invoke(set, "Add", 1, args, nullptr);
    }
    EXPECT_EQ(Names(set), "abcd"); // a second add keeps the first place
    void* removeB[] = {b};
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(Invoke(set, "Remove", 1, removeB, nullptr))));
    // b stood at place 1 of "abcd", so the last item, d, moves into that gap instead of everything
    // shifting down. The lookup has to follow: d is now at 1, no longer at 3.
    EXPECT_EQ(Names(set), "adc");
    EXPECT_EQ(set->IndexOf(d), 1);
    EXPECT_EQ(set->IndexOf(b), -1);
    EXPECT_FALSE(set->Remove(b));
    EXPECT_TRUE(set->Contains(c));

    // The indexer replaces; an item that is already elsewhere is refused.
    {
        LogCapture log;
        // c already sits at place 2, and storing it at 0 too would give one item two places. The
        // refusal is a log message, not an exception, and the set stays as it was.
        set->set_Item(0, c);
        EXPECT_EQ(Names(set), "adc");
        EXPECT_EQ(log.Messages().size(), 1u);
    }
    // b was removed earlier, so it may come in again. It takes the place of a, which must then
    // vanish from the lookup as well as from the list.
    set->set_Item(0, b);
    EXPECT_EQ(Names(set), "bdc");
    EXPECT_FALSE(set->Contains(a));
    EXPECT_EQ(set->IndexOf(b), 0);

    // Insert and enumeration are refused; the index is checked.
    std::string raised;
    int32_t zero = 0;
    void* insert[] = {&zero, a};
    Invoke(set, "Insert", 2, insert, &raised);
    EXPECT_EQ(raised, "NotSupportedException: Random Insertion is semantically invalid, since this structure does not guarantee ordering.");
    Invoke(set, "GetEnumerator", 0, nullptr, &raised);
    EXPECT_EQ(raised.substr(0, 24), "NotImplementedException:");
    // The set holds three items, so 3 is the first index past the end.
    int32_t past = 3;
    void* at[] = {&past};
    Invoke(set, "get_Item", 1, at, &raised);
    EXPECT_EQ(raised.substr(0, 28), "ArgumentOutOfRangeException:");
    void* nothing[] = {nullptr};
    Invoke(set, "Add", 1, nothing, &raised);
    EXPECT_EQ(raised.substr(0, 22), "ArgumentNullException:");

    // Sort re-enters every index; RemoveAll tests a moved item again.
    set->Add(a);
    // Goes in as "bdca", since a was just appended, and comes out in descending order.
    void* sortArgs[] = {Delegate(ScriptGetComparisonClass(ItemClass()), "ByNameDescending", 2)};
    Invoke(set, "Sort", 1, sortArgs, &raised);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(Names(set), "dcba");
    EXPECT_EQ(set->IndexOf(a), 3);
    // Removing b from "dcba" moves a into place 2. That place has to be tested again before the
    // index goes on, or a would escape the predicate.
    void* onlyB[] = {Delegate(ScriptGetPredicateClass(ItemClass()), "StartsWithB", 1)};
    Invoke(set, "RemoveAll", 1, onlyB, &raised);
    EXPECT_EQ(Names(set), "dca");
    // The harder case for moved items: taking d out of "dca" leaves "ac". An index that went on at
    // once would then remove c and stop with a still in the set.
    void* all[] = {Delegate(ScriptGetPredicateClass(ItemClass()), "Always", 1)};
    Invoke(set, "RemoveAll", 1, all, &raised);
    EXPECT_EQ(set->get_Count(), 0);
    EXPECT_FALSE(set->Contains(d));
}

TEST(UICollections, ObjectPoolCountsAndNeverHoldsAnObjectTwice)
{
    ObjectPool* pool = TevloEngine::UI::NewObjectPool(ItemClass(), nullptr, nullptr);
    auto* first = static_cast<Item*>(pool->Get());
    auto* second = static_cast<Item*>(Invoke(pool, "Get", 0, nullptr, nullptr));
    ASSERT_NE(first, nullptr);
    // Nothing was released between the two calls, so the pool had to make a second object.
    ASSERT_NE(first, second);
    EXPECT_EQ(pool->get_countAll(), 2);
    EXPECT_EQ(pool->get_countActive(), 2);
    EXPECT_EQ(pool->get_countInactive(), 0);
    pool->Release(first);
    pool->Release(second);
    EXPECT_EQ(pool->get_countInactive(), 2);
    EXPECT_EQ(pool->Get(), second); // the one released last
    // An older duplicate is caught too: `first` is in the pool once.
    pool->Release(second);
    // The stack now holds `first` at the bottom and `second` on top, so a check of the top entry
    // alone would miss the duplicates that follow.
    LogCapture log;
    pool->Release(first);
    pool->Release(first);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Internal error. Trying to destroy object that is already released to pool.",
                                  "Internal error. Trying to destroy object that is already released to pool."}));
    EXPECT_EQ(pool->get_countInactive(), 2);
    // Had the two duplicates been stored, both of these calls would return `first`.
    ScriptObject* x = pool->Get();
    ScriptObject* y = pool->Get();
    EXPECT_NE(x, y);
    // Still two: the last calls were served from waiting objects and created none.
    EXPECT_EQ(pool->get_countAll(), 2);
}

// A pool searches its stack while few objects wait and an identity set once
// many do: a duplicate is refused on both sides of that change, and draining
// the pool hands every object out once.
TEST(UICollections, ObjectPoolRefusesDuplicatesWhetherSmallOrLarge)
{
    // With a single object, front and back are the same item and half of it is none, so the middle
    // phase takes nothing out.
    for (int waiting : {1, 16, 17, 40})
    {
        SCOPED_TRACE(waiting);
        ObjectPool* pool = TevloEngine::UI::NewObjectPool(ItemClass(), nullptr, nullptr);
        // The native vectors below hide the objects from the collector:
        // the pool and every object it made stay held by one array.
        ScriptArray* keep = ScriptArrayNew(ScriptGetCorlib().objectClass, waiting + 1);
        ASSERT_NE(keep, nullptr);
        const uint32_t handle = ScriptGCHandleNew(keep, true);
        // The items take slots 0 to waiting - 1 and the pool the last one, hence the array's
        // length of waiting + 1.
        ScriptArraySetReference(keep, uintptr_t(waiting), pool);
        std::vector<ScriptObject*> items;
        for (int i = 0; i < waiting; ++i)
        {
            // The pool starts empty and nothing is released in this loop, so each call creates an
            // object.
            items.push_back(pool->Get());
            ScriptArraySetReference(keep, uintptr_t(i), items.back());
        }
        // Releasing in creation order puts items.front() at the bottom of the stack and
        // items.back() on top.
        for (ScriptObject* item : items)
            pool->Release(item);
        {
            LogCapture log;
            // Tries the deepest and the topmost entry, the two ends of any search through the
            // stack.
            pool->Release(items.front());
            pool->Release(items.back());
            EXPECT_EQ(log.Messages().size(), 2u);
        }
        EXPECT_EQ(pool->get_countInactive(), waiting);
        // Half out and back again, then a duplicate of one still waiting.
        std::vector<ScriptObject*> out;
        // The stack gives back the latest releases first: with 40 waiting, items 39 down to 20
        // come out and items 0 to 19 stay.
        for (int i = 0; i < waiting / 2; ++i)
            out.push_back(pool->Get());
        for (ScriptObject* item : out)
            pool->Release(item);
        {
            LogCapture log;
            // Whether this item took part in the round trip depends on the count. With 40, item 20
            // was the last one out and so the last one back; with 17, only items 16 to 9 left and
            // item 8 never moved.
            pool->Release(items[size_t(waiting) / 2]);
            EXPECT_EQ(log.Messages().size(), 1u);
        }
        std::vector<ScriptObject*> drained;
        for (int i = 0; i < waiting; ++i)
            drained.push_back(pool->Get());
        // Sorting by address brings equal pointers side by side, which is what adjacent_find needs
        // to see a repeat.
        std::sort(drained.begin(), drained.end());
        EXPECT_EQ(std::adjacent_find(drained.begin(), drained.end()), drained.end());
        // An object lost on the way would have made the pool create a replacement during the drain
        // and raised this count.
        EXPECT_EQ(pool->get_countAll(), waiting);
        // Empty again: every object released goes back once more.
        for (ScriptObject* item : drained)
            pool->Release(item);
        // If a drained object were still remembered as waiting, its release would be refused and
        // the count would fall short.
        EXPECT_EQ(pool->get_countInactive(), waiting);
        // Until here the handle keeps the array alive, and through it the pool and its objects.
        ScriptGCHandleFree(handle);
    }
}

TEST(UICollections, ListPoolsHandListsOutEmptyAndOnce)
{
    auto* list = TevloEngine::UI::ListPoolGet<Item>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->_size, 0);
    ScriptObject* exception = nullptr;
    void* args[] = {NewItem("x")};
    ScriptMethod* add = ScriptClassFindMethod(list->klass, "Add", 1, 0);
    ScriptRuntimeInvoke(add, list, args, &exception);
    ASSERT_EQ(list->_size, 1);
    // The list goes back with one item still in it, so the empty list seen on the next Get shows
    // that the pool cycle clears it.
    TevloEngine::UI::ListPoolRelease<Item>(list);
    {
        LogCapture log;
        TevloEngine::UI::ListPoolRelease<Item>(list);
        EXPECT_EQ(log.Messages().size(), 1u);
    }
    auto* again = TevloEngine::UI::ListPoolGet<Item>();
    EXPECT_EQ(again, list);
    EXPECT_EQ(again->_size, 0);
    EXPECT_NE(TevloEngine::UI::ListPoolGet<Item>(), list); // not handed out twice
    // The script-side ListPool<T> reaches the same pool.
    ScriptClass* definition = ScriptClassFromName(ScriptImageFind(kUIAssembly), "TevloEngine.UI", "ListPool`1");
    ASSERT_NE(definition, nullptr);
    ScriptClass* element = ItemClass();
    ScriptClass* instance = ScriptClassMakeGenericInstance(definition, &element, 1);
    ASSERT_NE(instance, nullptr);
    void* back[] = {again};
    // Release and Get are static on the script class, so there is no target object. Releasing
    // `again` here and getting the same list back shows that the two sides share their storage.
    ScriptRuntimeInvoke(ScriptClassFindMethod(instance, "Release", 1, 0), nullptr, back, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ScriptRuntimeInvoke(ScriptClassFindMethod(instance, "Get", 0, 0), nullptr, nullptr, &exception), again);

    auto* components = TevloEngine::UI::ComponentListPool::Get();
    ASSERT_NE(components, nullptr);
    // The pooled list must be of the runtime's own list class for Component, so that scripts can
    // take it as such.
    EXPECT_EQ(components->klass, ScriptGetGenericListClass(ScriptClassSlot<TevloEngine::Component>::klass));
    TevloEngine::UI::ComponentListPool::Release(components);
}

TEST(UICollections, SetPropertyStoresOnlyARealChange)
{
    using TevloEngine::UI::SetPropertyUtility;
    TevloEngine::Color c{1, 1, 1, 1};
    EXPECT_FALSE(SetPropertyUtility::SetColor(&c, {1, 1, 1, 1}));
    EXPECT_TRUE(SetPropertyUtility::SetColor(&c, {1, 1, 1, 0.5f}));
    EXPECT_EQ(c.a, 0.5f);
    int32_t n = 3;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(n, 3));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(n, 4));
    EXPECT_EQ(n, 4);
    Item* none = nullptr;
    // Null over null is no change, while going from an object back to null, tested below, is one.
    EXPECT_FALSE(SetPropertyUtility::SetClass(none, static_cast<Item*>(nullptr)));
    Item* a = NewItem("a");
    EXPECT_TRUE(SetPropertyUtility::SetClass(none, a));
    EXPECT_EQ(none, a);
    EXPECT_FALSE(SetPropertyUtility::SetClass(none, a));
    EXPECT_TRUE(SetPropertyUtility::SetClass(none, static_cast<Item*>(nullptr)));

    // The script's generic forms.
    ScriptClass* utility = ScriptClassFromName(ScriptImageFind(kUIAssembly), "TevloEngine.UI", "SetPropertyUtility");
    ASSERT_NE(utility, nullptr);
    ScriptClass* intClass = ScriptGetCorlib().int32Class;
    // A generic definition cannot be invoked as it stands; it is first made for a concrete type,
    // here int.
    ScriptMethod* setStruct = ScriptMethodMakeGeneric(ScriptClassFindGenericMethod(utility, "SetStruct", 1, 2), &intClass, 1);
    ASSERT_NE(setStruct, nullptr);
    int32_t value = 4;
    // Both arguments are addresses. The first is the storage itself, so the method writes straight
    // into `n`; it holds 4, which makes the first call a non-change and the later 9 a change.
    void* args[] = {&n, &value};
    ScriptObject* exception = nullptr;
    EXPECT_FALSE(*static_cast<bool*>(ScriptObjectUnbox(ScriptRuntimeInvoke(setStruct, nullptr, args, &exception))));
    value = 9;
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(ScriptRuntimeInvoke(setStruct, nullptr, args, &exception))));
    EXPECT_EQ(n, 9);
}

namespace
{
// SetPropertyUtility.SetStruct<T> as a script reaches it: the generic
// definition found by name, made for T and invoked through the runtime.
bool ScriptSetStruct(ScriptClass* t, void* current, void* value)
{
    ScriptClass* utility = ScriptClassFromName(ScriptImageFind(kUIAssembly), "TevloEngine.UI", "SetPropertyUtility");
    ScriptMethod* setStruct = ScriptMethodMakeGeneric(ScriptClassFindGenericMethod(utility, "SetStruct", 1, 2), &t, 1);
    EXPECT_NE(setStruct, nullptr);
    // `current` must point to storage of type `t`, as the call overwrites it when the values
    // differ.
    void* args[] = {current, value};
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(setStruct, nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr);
    return result != nullptr && *static_cast<bool*>(ScriptObjectUnbox(result));
}

// Compares floats by their bits where == is no use: -0 equals 0, and a NaN does not equal even
// itself.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
} // namespace

// Equal values are not a change, whatever their bytes: zero over negative
// zero, one NaN over another, and records that differ only in padding.
TEST(UICollections, SetStructComparesWithEquals)
{
    using TevloEngine::UI::Navigation;
    using TevloEngine::UI::SetPropertyUtility;
    ScriptClass* single = ScriptGetCorlib().singleClass;
    struct FloatCase
    {
        uint32_t current, value;
        bool changed;
    };
    const FloatCase floats[] = {
        {0x80000000u, 0x00000000u, false}, // -0 then 0
        {0x00000000u, 0x80000000u, false},
        {0x7fc00000u, 0x7fc00001u, false}, // two NaNs with different payloads
        {0x7fc00000u, 0xffc00000u, false},
        {0x3f800000u, 0x7fc00000u, true},  // 1 then NaN
        {0x7fc00000u, 0x3f800000u, true},
        {0x3f800000u, 0x40000000u, true},
    };
    for (const FloatCase& c : floats)
    {
        float current = FromBits(c.current), value = FromBits(c.value);
        EXPECT_EQ(ScriptSetStruct(single, &current, &value), c.changed) << std::hex << c.current << " " << c.value;
        EXPECT_EQ(Bits(current), c.changed ? c.value : c.current) << "an equal value leaves the storage untouched";
        // Puts the old value back, since the script call may have replaced it, so that the C++
        // form starts from the same state.
        current = FromBits(c.current);
        EXPECT_EQ(SetPropertyUtility::SetStruct(current, FromBits(c.value)), c.changed);
        EXPECT_EQ(Bits(current), c.changed ? c.value : c.current);
    }

    // A record with its own Equals: a vector's components compare as floats.
    ScriptClass* vector2 = ScriptClassSlot<TevloEngine::Vector2>::klass;
    // Neither component matches its partner in `w` byte for byte, yet both pairs count as equal:
    // -0 with 0, and one NaN with another.
    TevloEngine::Vector2 v{-0.0f, FromBits(0x7fc00000u)};
    TevloEngine::Vector2 w{0.0f, FromBits(0x7fc00123u)};
    EXPECT_FALSE(ScriptSetStruct(vector2, &v, &w));
    // x must still be -0; a write of the equal value would have cleared the sign bit.
    EXPECT_EQ(Bits(v.x), 0x80000000u);
    EXPECT_FALSE(SetPropertyUtility::SetStruct(v, w));
    // A number against a NaN is a real difference, and one differing component is enough to store
    // the record.
    w.y = 2.0f;
    EXPECT_TRUE(ScriptSetStruct(vector2, &v, &w));
    EXPECT_EQ(v.y, 2.0f);

    // A record compared field by field: the bytes between the mode and the
    // first reference are nobody's value.
    ScriptClass* navigation = ScriptClassFromName(ScriptImageFind(kUIAssembly), "TevloEngine.UI", "Navigation");
    ASSERT_NE(navigation, nullptr);
    Navigation a, b;
    // The two fills leave different bytes in any padding. The loop below then gives all the fields
    // the same values, so a plain memory comparison would report a change that the fields do not
    // show.
    std::memset(&a, 0xab, sizeof a);
    std::memset(&b, 0x00, sizeof b);
    for (Navigation* n : {&a, &b})
    {
        n->m_Mode = Navigation::Automatic;
        n->m_SelectOnUp = n->m_SelectOnDown = n->m_SelectOnLeft = n->m_SelectOnRight = nullptr;
    }
    EXPECT_FALSE(ScriptSetStruct(navigation, &a, &b));
    EXPECT_FALSE(SetPropertyUtility::SetStruct(a, b));
    b.m_Mode = Navigation::Explicit;
    EXPECT_TRUE(ScriptSetStruct(navigation, &a, &b));
    EXPECT_EQ(a.m_Mode, Navigation::Explicit);

    // A colour block: its colours and its floats compare as floats do.
    using TevloEngine::UI::ColorBlock;
    ColorBlock colors = ColorBlock::get_defaultColorBlock();
    colors.m_FadeDuration = FromBits(0x7fc00000u);
    ColorBlock same = colors;
    // Gives negative zero for a positive red, to be set against the plain zero on the next line.
    same.m_NormalColor.r = -same.m_NormalColor.r * 0.0f;
    colors.m_NormalColor.r = 0.0f;
    same.m_FadeDuration = FromBits(0x7fc00042u);
    EXPECT_FALSE(SetPropertyUtility::SetStruct(colors, same));
    // The first payload survives, so the equal block was not copied over.
    EXPECT_EQ(Bits(colors.m_FadeDuration), 0x7fc00000u);
    same.m_PressedColor.g = 0.25f;
    EXPECT_TRUE(SetPropertyUtility::SetStruct(colors, same));
}
