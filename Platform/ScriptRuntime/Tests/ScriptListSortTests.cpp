/*
 * Checks the list sort against orderly, random, one-sided and raising comparators, then the script
 * list methods around it. Lists are filled through their script Add method and read back directly
 * from the backing array. The sort is reached in two ways: natively, with Compare and a SortRun
 * that counts its calls, and through the list's Sort method with a comparison delegate. The
 * remaining tests cover insertion, replacement, search and removal, and two exception classes.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptListSort.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
const ScriptCorlibClasses& Lib() { return ScriptGetCorlib(); }

ScriptObject* NewList(ScriptClass* element)
{
    ScriptObject* list = ScriptCollectionNew(ScriptGetGenericListClass(element));
    EXPECT_NE(list, nullptr);
    return list;
}

// Clears the exception before each call, so what the caller sees belongs to this call alone. A
// missing method fails the test and returns null without invoking.
ScriptObject* InvokeOn(ScriptObject* self, const char* name, int count, void** args, ScriptObject** exception)
{
    ScriptMethod* m = ScriptClassFindMethod(self->klass, name, count, 0);
    EXPECT_NE(m, nullptr) << name;
    *exception = nullptr;
    return m != nullptr ? ScriptRuntimeInvoke(m, self, args, exception) : nullptr;
}

// A list of 64-bit values: the key in the high half, the original position
// in the low half, so that stability can be read off the result.
ScriptList* KeyedList(const std::vector<int32_t>& keys)
{
    auto* list = static_cast<ScriptList*>(NewList(Lib().int64Class));
    ScriptObject* exception = nullptr;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // Key 3 at position 2 becomes (3 << 32) | 2 = 12884901890. Because the position differs
        // for each element, all values in the list are distinct even when keys repeat.
        int64_t v = (int64_t(keys[i]) << 32) | int64_t(i);
        void* args[] = {&v};
        InvokeOn(list, "Add", 1, args, &exception);
    }
    return list;
}

// Copies only the first _size elements, since the backing array can be longer than the list. Being
// a copy, it still holds the old order after the list is sorted.
std::vector<int64_t> Values(ScriptList* list)
{
    auto* data = reinterpret_cast<int64_t*>(ScriptArrayData(list->_items));
    return std::vector<int64_t>(data, data + list->_size);
}

// Only Consistent is a valid ordering with ties. Throwing orders by key until its budget runs out,
// but never answers 0.
enum class Comparator
{
    Consistent,
    Random,
    AlwaysLess,
    AlwaysGreater,
    Throwing,
};

// Passed to Compare as its context, one per sort. calls is counted for each kind, while limit
// matters only to Throwing.
struct SortRun
{
    Comparator kind;
    std::mt19937* random;
    int calls = 0;
    int limit = 0;
};

int32_t Compare(const void* a, const void* b, void* context)
{
    auto* run = static_cast<SortRun*>(context);
    ++run->calls;
    // The shift drops the position and leaves the key, so elements with equal keys compare as
    // equal and the sort alone decides their order.
    const int64_t x = *static_cast<const int64_t*>(a) >> 32, y = *static_cast<const int64_t*>(b) >> 32;
    switch (run->kind)
    {
    case Comparator::Consistent: return x < y ? -1 : (x > y ? 1 : 0);
    // The remainder is 0, 1 or 2, so the answer is -1, 0 or 1 with no relation to the elements.
    case Comparator::Random: return int32_t((*run->random)() % 3) - 1;
    case Comparator::AlwaysLess: return -1;
    case Comparator::AlwaysGreater: return 1;
    case Comparator::Throwing:
        // The first limit calls are answered and the next one raises: with a limit of 5, that is
        // the sixth call.
        if (run->calls > run->limit)
            ScriptRaiseCorlib("System", "InvalidOperationException", "comparison failed");
        return x < y ? -1 : 1;
    }
    return 0;
}

// Static script methods for the delegate path.
struct SortProbe : ScriptObject
{
    // Strings of equal length give 0, so their order in the result shows whether the sort is
    // stable.
    static int32_t ByLength(ScriptString* a, ScriptString* b) { return ScriptStringLength(a) - ScriptStringLength(b); }
    // The raise leaves by exception, so there is no value to return.
    static int32_t Fails(ScriptString*, ScriptString*) { ScriptRaiseCorlib("System", "InvalidOperationException", "no order"); }
};

ScriptClass* ProbeClass()
{
    // The static initializer registers the image on the first call only; later calls return the
    // same class.
    static ScriptClass* k = [] {
        ScriptImage* image = ScriptImageCreate("ListSortTests.dll");
        ScriptClass* c = ScriptClassBuilder<SortProbe>(image, "Tests", "SortProbe", Lib().objectClass)
                             .Method<&SortProbe::ByLength>("ByLength")
                             .Method<&SortProbe::Fails>("Fails");
        RtString error;
        EXPECT_TRUE(ScriptImageFinish(image, &error)) << error.c_str();
        return c;
    }();
    return k;
}

// String elements are references, so the backing array is read as an array of ScriptString
// pointers.
std::vector<std::string> Texts(ScriptList* list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list->_size; ++i)
        out.push_back(ScriptStringToUtf8(reinterpret_cast<ScriptString**>(ScriptArrayData(list->_items))[i]).c_str());
    return out;
}
} // namespace

TEST(ScriptListSort, AnyComparatorFinishesInBoundsAndLeavesAPermutation)
{
    // A fixed seed makes the keys and the random answers the same on each run.
    std::mt19937 random(20261219);
    const Comparator kinds[] = {Comparator::Consistent, Comparator::Random, Comparator::AlwaysLess, Comparator::AlwaysGreater,
        Comparator::Throwing};
    // Covers each length from 0 to 40, where run boundaries are easiest to get wrong, then goes on
    // in steps of 37: 77, 114 and so on up to 965.
    for (int length = 0; length <= 1000; length += (length < 40 ? 1 : 37))
    {
        std::vector<int32_t> keys(static_cast<size_t>(length));
        for (int32_t& k : keys)
            k = int32_t(random() % 7); // many equal keys
        for (Comparator kind : kinds)
        {
            // A fresh list from the same keys, so no comparator starts from the order left by the
            // previous one.
            ScriptList* list = KeyedList(keys);
            const std::vector<int64_t> before = Values(list);
            SortRun run{kind, &random};
            // Half the length lets the failure strike partway through. Very short lists finish
            // within the budget: at length 2 the limit is 1 and one comparison is enough.
            run.limit = length / 2;
            bool raised = false;
            try
            {
                ScriptListSort(list, &Compare, &run);
            }
            catch (const ScriptException&)
            {
                raised = true;
            }
            const std::vector<int64_t> after = Values(list);
            SCOPED_TRACE("length " + std::to_string(length) + " comparator " + std::to_string(int(kind)));
            ASSERT_EQ(after.size(), before.size());
            // This must hold even after a raise in the middle of a merge. As the values are
            // distinct, an element lost or written twice would be noticed.
            EXPECT_TRUE(std::is_permutation(after.begin(), after.end(), before.begin()));
            // A bottom-up merge compares at most n - 1 times per level.
            int levels = 0;
            // Counts the doublings needed to cover the list. For length 5 the widths are 1, 2 and
            // 4, so 3 levels and at most 4 * 3 = 12 comparisons.
            for (int w = 1; w < length; w *= 2)
                ++levels;
            EXPECT_LE(run.calls, std::max(0, length - 1) * levels + (kind == Comparator::Throwing ? 1 : 0));
            // Whether a raise is due follows from the call count, which also covers lists too
            // short to use up the budget.
            EXPECT_EQ(raised, kind == Comparator::Throwing && run.calls > run.limit);
            if (kind == Comparator::Consistent)
            {
                // std::stable_sort on the key alone provides the reference result.
                std::vector<int64_t> expected = before;
                std::stable_sort(expected.begin(), expected.end(), [](int64_t a, int64_t b) { return (a >> 32) < (b >> 32); });
                EXPECT_EQ(after, expected); // ordered, and equal keys in their first order
            }
            // This also pins down the argument order. The sort has to pass the later element first
            // and move it ahead only on a negative answer; asking the other way round would
            // reorder the list here.
            if (kind == Comparator::AlwaysGreater)
            {
                EXPECT_EQ(after, before); // nothing ever goes before anything
            }
        }
    }
}

TEST(ScriptListSort, ScriptSortTakesAComparisonDelegate)
{
    ScriptObject* list = NewList(Lib().stringClass);
    ScriptObject* exception = nullptr;
    for (const char* text : {"ccc", "a", "bb", "dd", "e"})
    {
        void* args[] = {ScriptStringNew(text)};
        InvokeOn(list, "Add", 1, args, &exception);
    }
    ScriptClass* comparison = ScriptGetComparisonClass(Lib().stringClass);
    ASSERT_NE(comparison, nullptr);
    // Asking twice must give the same class pointer, not a second class for the same element type.
    EXPECT_EQ(comparison, ScriptGetComparisonClass(Lib().stringClass));
    // ByLength is static, so the delegate has no target object.
    ScriptMulticastDelegate* byLength = ScriptDelegateNew(comparison, nullptr, ScriptClassFindMethod(ProbeClass(), "ByLength", 2, 0));
    ASSERT_NE(byLength, nullptr);
    void* args[] = {byLength};
    InvokeOn(list, "Sort", 1, args, &exception);
    EXPECT_EQ(exception, nullptr);
    auto* l = static_cast<ScriptList*>(list);
    // "a" was added before "e" and "bb" before "dd"; both pairs tie on length and keep that order.
    EXPECT_EQ(Texts(l), (std::vector<std::string>{"a", "e", "bb", "dd", "ccc"}));

    // A comparison that raises reaches the caller; the list keeps its items.
    args[0] = ScriptDelegateNew(comparison, nullptr, ScriptClassFindMethod(ProbeClass(), "Fails", 2, 0));
    InvokeOn(list, "Sort", 1, args, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ScriptExceptionGetMessage(exception), "no order");
    // The order after a failed sort is not checked, so a sorted copy is compared to show that the
    // five strings are still there.
    std::vector<std::string> texts = Texts(l);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "bb", "ccc", "dd", "e"}));
    // This passes a null delegate as the argument, which must be refused with an exception.
    args[0] = nullptr;
    InvokeOn(list, "Sort", 1, args, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass->name, "ArgumentNullException");
}

TEST(ScriptListSort, ListMethodsTable)
{
    ScriptObject* list = NewList(Lib().int32Class);
    ScriptObject* exception = nullptr;
    // Fetches _items again on each call, because an insertion that grows the list can replace the
    // backing array.
    auto ints = [&] {
        auto* l = static_cast<ScriptList*>(list);
        auto* data = reinterpret_cast<int32_t*>(ScriptArrayData(l->_items));
        return std::vector<int32_t>(data, data + l->_size);
    };
    // Turns the outcome into text: the class name of the raised exception, or an empty string on
    // success.
    auto call2 = [&](const char* name, int32_t index, int32_t value) {
        void* args[] = {&index, &value};
        InvokeOn(list, name, 2, args, &exception);
        return exception != nullptr ? std::string(exception->klass->name.c_str()) : std::string();
    };
    auto call1 = [&](const char* name, int32_t value) {
        void* args[] = {&value};
        return InvokeOn(list, name, 1, args, &exception);
    };
    // The rows run in order on one list, so each after is the starting state of the next row.
    // Adding or moving a row changes what the later ones must expect.
    const struct
    {
        const char* method;
        int32_t index;
        int32_t value;
        const char* raised;
        std::vector<int32_t> after;
    } rows[] = {
        {"Insert", 0, 5, "", {5}},
        {"Insert", 1, 7, "", {5, 7}},          // at Count
        {"Insert", 0, 3, "", {3, 5, 7}},       // at 0
        {"Insert", 1, 4, "", {3, 4, 5, 7}},    // inside, after a growth
        {"Insert", 4, 9, "", {3, 4, 5, 7, 9}}, // at Count again
        {"Insert", 6, 1, "ArgumentOutOfRangeException", {3, 4, 5, 7, 9}},
        {"Insert", -1, 1, "ArgumentOutOfRangeException", {3, 4, 5, 7, 9}},
        {"set_Item", 2, 6, "", {3, 4, 6, 7, 9}},
        {"set_Item", 5, 6, "ArgumentOutOfRangeException", {3, 4, 6, 7, 9}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.method) + " " + std::to_string(row.index));
        // Insert accepts an index equal to the count, which appends, but set_Item does not: with
        // five items, Insert at 6 and set_Item at 5 both raise and leave the list unchanged.
        EXPECT_EQ(call2(row.method, row.index, row.value), row.raised);
        EXPECT_EQ(ints(), row.after);
    }
    // The table leaves 3, 4, 6, 7, 9, so 7 sits at index 3.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(call1("IndexOf", 7))), 3);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(call1("IndexOf", 8))), -1);
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(call1("Contains", 9))));
    EXPECT_FALSE(*static_cast<bool*>(ScriptObjectUnbox(call1("Contains", 8))));
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(call1("Remove", 4))));
    // The first call removed the only 4, so the second finds nothing and returns false without
    // raising.
    EXPECT_FALSE(*static_cast<bool*>(ScriptObjectUnbox(call1("Remove", 4))));
    EXPECT_EQ(ints(), (std::vector<int32_t>{3, 6, 7, 9}));

    // Reference elements compare by identity, strings by their text.
    ScriptObject* names = NewList(Lib().stringClass);
    void* added[] = {ScriptStringNew("gold")};
    InvokeOn(names, "Add", 1, added, &exception);
    void* same[] = {ScriptStringNew("gold")};
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(InvokeOn(names, "Contains", 1, same, &exception))));
    // Searching for null in a list of non-null strings must give -1, so the comparison has to cope
    // with a null operand.
    void* none[] = {nullptr};
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(InvokeOn(names, "IndexOf", 1, none, &exception))), -1);
}

TEST(ScriptListSort, NotSupportedAndNotImplementedExist)
{
    // The classes are looked up by name in the core library. Each must derive from the system
    // exception class and be constructible with a message.
    for (const char* name : {"NotSupportedException", "NotImplementedException"})
    {
        ScriptClass* k = ScriptClassFromName(ScriptGetCorlibImage(), "System", name);
        ASSERT_NE(k, nullptr) << name;
        EXPECT_TRUE(ScriptClassIsSubclassOf(k, Lib().systemExceptionClass));
        ScriptObject* e = ScriptExceptionNew(ScriptGetCorlibImage(), "System", name, "refused");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(ScriptExceptionGetMessage(e), "refused");
    }
}
