/*
 * Exercises the generic dictionary, hash set, queue and stack and two-dimensional arrays, on two
 * levels. The native level passes the address of a key or value, even when that is itself a
 * reference, and reports failure by false, null or -1. The script level goes through methods found
 * by name, where a reference is passed as it is and misuse arrives as an exception object. The
 * last test registers a class with collection fields and checks that they get the very classes the
 * getters return, which works because an instance class is made once per argument list.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
const ScriptCorlibClasses& C() { return ScriptGetCorlib(); }

// Gives null when no dictionary class can be made for the arguments, since the getter then gives
// null and ScriptCollectionNew passes that on.
ScriptHashedCollection* NewDictionary(ScriptClass* k, ScriptClass* v)
{
    return static_cast<ScriptHashedCollection*>(ScriptCollectionNew(ScriptGetGenericDictionaryClass(k, v)));
}

// The keys of a hashed collection in enumeration order (string keys).
std::vector<std::string> StringKeys(ScriptHashedCollection* c)
{
    std::vector<std::string> keys;
    // ScriptHashedNextEntry gives the next used entry at or after the index, and -1 ends the walk.
    // Asking again from e + 1 is what moves past the current entry.
    for (int32_t e = ScriptHashedNextEntry(c, 0); e >= 0; e = ScriptHashedNextEntry(c, e + 1))
        keys.push_back(ScriptStringToUtf8(*static_cast<ScriptString**>(ScriptHashedKeyAt(c, e))).c_str());
    return keys;
}

// Calls a script method by name on the object's own class, as a script would. The exception slot
// is cleared first, so one left by an earlier failing call isn't taken for this one's.
ScriptObject* Call(ScriptObject* self, const char* name, int count, void** args, ScriptObject** exception)
{
    ScriptMethod* m = ScriptClassFindMethod(self->klass, name, count, 0);
    EXPECT_NE(m, nullptr) << name;
    *exception = nullptr;
    return ScriptRuntimeInvoke(m, self, args, exception);
}

int32_t Unbox(ScriptObject* o) { return *static_cast<int32_t*>(ScriptObjectUnbox(o)); }
} // namespace

TEST(ScriptCollections, InstanceClassesAreMadeOnceAndKnowTheirDefinition)
{
    ScriptClass* a = ScriptGetGenericDictionaryClass(C().stringClass, C().int32Class);
    ASSERT_NE(a, nullptr);
    // Pointer equality is the contract: the same arguments in the same order give the same class,
    // and swapping key and value gives another.
    EXPECT_EQ(a, ScriptGetGenericDictionaryClass(C().stringClass, C().int32Class));
    EXPECT_NE(a, ScriptGetGenericDictionaryClass(C().int32Class, C().stringClass));
    EXPECT_EQ(a->name, "Dictionary`2");
    EXPECT_TRUE(ScriptClassIsGenericDictionary(a));
    EXPECT_FALSE(ScriptClassIsGenericHashSet(a));
    ScriptClass* set = ScriptGetGenericHashSetClass(C().int32Class);
    EXPECT_TRUE(ScriptClassIsGenericHashSet(set));
    EXPECT_TRUE(ScriptClassIsGenericQueue(ScriptGetGenericQueueClass(C().int32Class)));
    EXPECT_TRUE(ScriptClassIsGenericStack(ScriptGetGenericStackClass(C().int32Class)));
    EXPECT_EQ(ScriptGetGenericQueueClass(nullptr), nullptr);
    EXPECT_EQ(ScriptGetGenericDictionaryClass(C().int32Class, nullptr), nullptr);
    // Only collection classes make collections.
    EXPECT_EQ(ScriptCollectionNew(C().stringClass), nullptr);
    EXPECT_EQ(ScriptCollectionNew(nullptr), nullptr);
    EXPECT_EQ(ScriptCollectionCount(nullptr), 0);
}

TEST(ScriptCollections, DictionaryAddsFindsOverwritesRemovesAndKeepsInsertionOrder)
{
    ScriptHashedCollection* d = NewDictionary(C().stringClass, C().int32Class);
    ASSERT_NE(d, nullptr);
    // Enough keys to grow several times.
    for (int32_t i = 0; i < 100; ++i)
    {
        ScriptString* key = ScriptStringNew(("k" + std::to_string(i)).c_str());
        // The last argument says whether an existing entry may be overwritten.
        ASSERT_TRUE(ScriptHashedAdd(d, &key, &i, false)) << i;
    }
    EXPECT_EQ(ScriptCollectionCount(d), 100);
    for (int32_t i = 0; i < 100; ++i)
    {
        // A different string object with the same text finds the entry.
        ScriptString* key = ScriptStringNew(("k" + std::to_string(i)).c_str());
        const int32_t entry = ScriptHashedFind(d, &key);
        ASSERT_GE(entry, 0) << i;
        EXPECT_EQ(*static_cast<int32_t*>(ScriptHashedValueAt(d, entry)), i);
    }
    ScriptString* k5 = ScriptStringNew("k5");
    int32_t fifty = 50;
    // k5 is there with 5: without permission to overwrite the add fails, with it the value becomes
    // 50 and the count stays at 100.
    EXPECT_FALSE(ScriptHashedAdd(d, &k5, &fifty, false));
    EXPECT_TRUE(ScriptHashedAdd(d, &k5, &fifty, true));
    EXPECT_EQ(*static_cast<int32_t*>(ScriptHashedValueAt(d, ScriptHashedFind(d, &k5))), 50);
    EXPECT_EQ(ScriptCollectionCount(d), 100);

    std::vector<std::string> keys = StringKeys(d);
    ASSERT_EQ(keys.size(), 100u);
    EXPECT_EQ(keys.front(), "k0");
    EXPECT_EQ(keys.back(), "k99");

    // Removal frees the slot; the next key reuses it, the rest keep their order.
    ScriptString* k1 = ScriptStringNew("k1");
    // k1 sat in the second place, so after the removal and the next add the order reads k0, fresh,
    // k2. Enumeration order is therefore insertion order only until something is removed.
    EXPECT_TRUE(ScriptHashedRemove(d, &k1));
    EXPECT_FALSE(ScriptHashedRemove(d, &k1));
    EXPECT_EQ(ScriptHashedFind(d, &k1), -1);
    EXPECT_EQ(ScriptCollectionCount(d), 99);
    ScriptString* fresh = ScriptStringNew("fresh");
    int32_t seven = 7;
    EXPECT_TRUE(ScriptHashedAdd(d, &fresh, &seven, false));
    keys = StringKeys(d);
    EXPECT_EQ(keys[0], "k0");
    EXPECT_EQ(keys[1], "fresh");
    EXPECT_EQ(keys[2], "k2");

    // Null keys are refused; a cleared dictionary is empty and usable.
    ScriptString* none = nullptr;
    // Permission to overwrite makes no difference to a null key, and looking one up just finds
    // nothing.
    EXPECT_FALSE(ScriptHashedAdd(d, &none, &seven, true));
    EXPECT_EQ(ScriptHashedFind(d, &none), -1);
    ScriptHashedClear(d);
    EXPECT_EQ(ScriptCollectionCount(d), 0);
    EXPECT_EQ(ScriptHashedNextEntry(d, 0), -1);
    EXPECT_TRUE(ScriptHashedAdd(d, &k1, &seven, false));
    EXPECT_EQ(StringKeys(d), std::vector<std::string>{"k1"});
}

TEST(ScriptCollections, KeysCompareByTheirKind)
{
    // Floats as numbers: 0 and -0 are one key, NaN finds NaN.
    ScriptHashedCollection* floats = NewDictionary(C().singleClass, C().int32Class);
    // Plain comparisons get one case or the other wrong: 0 and -0 differ in the sign bit though
    // equal, and NaN is unequal even to itself. The hash must agree, since equal keys have to hash
    // alike to be found.
    float zero = 0.0f, negativeZero = -0.0f, nan = std::numeric_limits<float>::quiet_NaN();
    int32_t one = 1, two = 2;
    EXPECT_TRUE(ScriptHashedAdd(floats, &zero, &one, false));
    EXPECT_FALSE(ScriptHashedAdd(floats, &negativeZero, &two, false));
    EXPECT_TRUE(ScriptHashedAdd(floats, &nan, &two, false));
    float otherNaN = -std::numeric_limits<float>::quiet_NaN();
    EXPECT_GE(ScriptHashedFind(floats, &otherNaN), 0);
    // Two keys remain from three adds: zero and NaN.
    EXPECT_EQ(ScriptCollectionCount(floats), 2);

    // Objects other than strings by identity.
    ScriptHashedCollection* objects = NewDictionary(C().objectClass, C().int32Class);
    ScriptObject* a = ScriptObjectNew(C().objectClass);
    ScriptObject* b = ScriptObjectNew(C().objectClass);
    EXPECT_TRUE(ScriptHashedAdd(objects, &a, &one, false));
    EXPECT_TRUE(ScriptHashedAdd(objects, &b, &two, false));
    EXPECT_EQ(ScriptCollectionCount(objects), 2);
    // Strings stored as objects still compare by text.
    ScriptObject* s1 = ScriptStringNew("same");
    ScriptObject* s2 = ScriptStringNew("same");
    // The declared key type is object, so the comparison has to look at the class of the key it is
    // given.
    EXPECT_TRUE(ScriptHashedAdd(objects, &s1, &one, false));
    EXPECT_FALSE(ScriptHashedAdd(objects, &s2, &two, false));
}

TEST(ScriptCollections, QueueKeepsItsOrderWhenItGrowsWhileWrapped)
{
    auto* q = static_cast<ScriptQueue*>(ScriptCollectionNew(ScriptGetGenericQueueClass(C().int32Class)));
    ASSERT_NE(q, nullptr);
    for (int32_t v : {1, 2, 3})
        ASSERT_TRUE(ScriptQueueEnqueue(q, &v));
    int32_t out = 0;
    // Taking out 1 and 2 leaves 3 as the head, away from the start of the storage.
    ASSERT_TRUE(ScriptQueueDequeue(q, &out));
    EXPECT_EQ(out, 1);
    ASSERT_TRUE(ScriptQueueDequeue(q, &out));
    EXPECT_EQ(out, 2);
    // The ring now starts in the middle; five more make it grow.
    for (int32_t v : {4, 5, 6, 7, 8})
        ASSERT_TRUE(ScriptQueueEnqueue(q, &v));
    EXPECT_EQ(ScriptCollectionCount(q), 6);
    std::vector<int32_t> order;
    // Index 0 is the head wherever it lies in the storage, so this reads the logical order across
    // the growth.
    for (int32_t i = 0; i < q->_size; ++i)
        order.push_back(*static_cast<int32_t*>(ScriptQueueAt(q, i)));
    EXPECT_EQ(order, (std::vector<int32_t>{3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(ScriptQueuePeek(q, &out));
    EXPECT_EQ(out, 3);
    // A null output pointer throws the item away. The loop ends because an empty queue answers
    // false.
    while (ScriptQueueDequeue(q, nullptr))
    {
    }
    EXPECT_FALSE(ScriptQueuePeek(q, &out));
    EXPECT_EQ(ScriptQueueAt(q, 0), nullptr);
}

TEST(ScriptCollections, StackPopsTheTopAndHoldsReferences)
{
    auto* s = static_cast<ScriptStack*>(ScriptCollectionNew(ScriptGetGenericStackClass(C().stringClass)));
    ASSERT_NE(s, nullptr);
    for (const char* text : {"bottom", "a", "b", "c", "top"})
    {
        ScriptString* v = ScriptStringNew(text);
        ASSERT_TRUE(ScriptStackPush(s, &v));
    }
    EXPECT_EQ(ScriptStringToUtf8(*static_cast<ScriptString**>(ScriptStackAt(s, 0))), "bottom");
    ScriptString* top = nullptr;
    ASSERT_TRUE(ScriptStackPop(s, &top));
    EXPECT_EQ(ScriptStringToUtf8(top), "top");
    ASSERT_TRUE(ScriptStackPeek(s, &top));
    EXPECT_EQ(ScriptStringToUtf8(top), "c");
    EXPECT_EQ(ScriptCollectionCount(s), 4);
    // After one pop four items remain at 0 to 3; index 4, where the popped item was, is out of
    // range.
    EXPECT_EQ(ScriptStackAt(s, 4), nullptr);
}

TEST(ScriptCollections, TwoDimensionalArraysKnowTheirShape)
{
    ScriptArray* a = ScriptArrayNew2D(C().int32Class, 3, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ScriptArrayGetRank(a), 2);
    EXPECT_EQ(ScriptArrayLength(a), 12u);
    EXPECT_EQ(ScriptArrayGetDimensionLength(a, 0), 3);
    EXPECT_EQ(ScriptArrayGetDimensionLength(a, 1), 4);
    EXPECT_EQ(ScriptArrayGetDimensionLength(a, 2), -1);
    EXPECT_EQ(a->klass, ScriptClassGetArrayClass(C().int32Class, 2));
    *static_cast<int32_t*>(ScriptArray2DAt(a, 2, 3)) = 23;
    // Rows lie one after another, so row 2, column 3 with a width of 4 is element 2 * 4 + 3 = 11.
    EXPECT_EQ(reinterpret_cast<int32_t*>(ScriptArrayData(a))[11], 23);
    // Each index is checked against its own dimension. Checking only the flat position would let
    // 0,4 through as element 4, which is really 1,0.
    for (auto [i, j] : {std::pair{3, 0}, std::pair{0, 4}, std::pair{-1, 0}, std::pair{0, -1}})
        EXPECT_EQ(ScriptArray2DAt(a, i, j), nullptr) << i << "," << j;
    // An array of one dimension is refused even though it has an element 0.
    EXPECT_EQ(ScriptArray2DAt(ScriptArrayNew(C().int32Class, 4), 0, 0), nullptr);

    // A zero dimension is allowed, and the other length is still remembered as 5.
    ScriptArray* empty = ScriptArrayNew2D(C().stringClass, 0, 5);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ScriptArrayGetDimensionLength(empty, 1), 5);
    EXPECT_EQ(ScriptArrayNew2D(C().int32Class, -1, 2), nullptr);
    EXPECT_EQ(ScriptArrayNew2D(C().int32Class, INT32_MAX, INT32_MAX), nullptr);
    // 2^30 elements still fit an int32_t, but at eight bytes each they need 2^33 bytes, so the
    // byte size has to be checked as well.
    EXPECT_EQ(ScriptArrayNew2D(C().doubleClass, 1 << 20, 1 << 10), nullptr);
    ScriptArray* row = ScriptArrayNew(C().int32Class, 7);
    EXPECT_EQ(ScriptArrayGetRank(row), 1);
    EXPECT_EQ(ScriptArrayGetDimensionLength(row, 0), 7);
    EXPECT_EQ(ScriptArrayGetDimensionLength(row, 1), -1);
}

TEST(ScriptCollections, ScriptMethodsAndTheirExceptions)
{
    ScriptClass* dictionaryClass = ScriptGetGenericDictionaryClass(C().stringClass, C().int32Class);
    // Here the default constructor is a separate step after ScriptObjectNew, unlike
    // ScriptCollectionNew, which hands back a collection ready for use.
    ScriptObject* d = ScriptObjectNew(dictionaryClass);
    ScriptObject* exception = nullptr;
    ASSERT_TRUE(ScriptObjectRunDefaultConstructor(d, &exception));
    ScriptString* key = ScriptStringNew("gold");
    int32_t value = 12;
    // The string is passed as the reference itself and the integer by address, unlike the native
    // calls, which take &key.
    void* pair[] = {key, &value};
    Call(d, "Add", 2, pair, &exception);
    EXPECT_EQ(exception, nullptr);
    Call(d, "Add", 2, pair, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ScriptExceptionGetMessage(exception), "An item with the same key has already been added.");
    value = 13;
    // The indexer overwrites where Add raised, so 12 becomes 13 and the count stays 1.
    Call(d, "set_Item", 2, pair, &exception);
    EXPECT_EQ(exception, nullptr);
    void* keyOnly[] = {key};
    EXPECT_EQ(Unbox(Call(d, "get_Item", 1, keyOnly, &exception)), 13);
    EXPECT_EQ(Unbox(Call(d, "get_Count", 0, nullptr, &exception)), 1);

    // It starts at -1 so the 0 expected after the miss proves that TryGetValue writes its output
    // even when the key is absent.
    int32_t found = -1;
    ScriptString* missing = ScriptStringNew("silver");
    void* tryArgs[] = {missing, &found};
    EXPECT_FALSE(*static_cast<bool*>(ScriptObjectUnbox(Call(d, "TryGetValue", 2, tryArgs, &exception))));
    EXPECT_EQ(found, 0);
    tryArgs[0] = key;
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(Call(d, "TryGetValue", 2, tryArgs, &exception))));
    EXPECT_EQ(found, 13);

    void* missingArgs[] = {missing};
    Call(d, "get_Item", 1, missingArgs, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass->name, "KeyNotFoundException");
    EXPECT_EQ(ScriptExceptionGetMessage(exception), "The given key was not present in the dictionary.");
    void* nullKey[] = {nullptr};
    // A null key raises here, while the native find just answers -1.
    Call(d, "ContainsKey", 1, nullKey, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass->name, "ArgumentNullException");

    // Empty queues and stacks raise the collection's own text.
    ScriptObject* q = ScriptObjectNew(ScriptGetGenericQueueClass(C().int32Class));
    ASSERT_TRUE(ScriptObjectRunDefaultConstructor(q, &exception));
    Call(q, "Dequeue", 0, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass->name, "InvalidOperationException");
    EXPECT_EQ(ScriptExceptionGetMessage(exception), "Queue empty.");
    int32_t nine = 9;
    void* nineArg[] = {&nine};
    Call(q, "Enqueue", 1, nineArg, &exception);
    // The failed Dequeue left the queue usable: Peek shows 9 without taking it, and Dequeue then
    // returns the same 9.
    EXPECT_EQ(Unbox(Call(q, "Peek", 0, nullptr, &exception)), 9);
    EXPECT_EQ(Unbox(Call(q, "Dequeue", 0, nullptr, &exception)), 9);

    ScriptObject* s = ScriptObjectNew(ScriptGetGenericStackClass(C().int32Class));
    ASSERT_TRUE(ScriptObjectRunDefaultConstructor(s, &exception));
    Call(s, "Pop", 0, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ScriptExceptionGetMessage(exception), "Stack empty.");

    // A set says whether it added; null is never in it.
    ScriptObject* set = ScriptObjectNew(ScriptGetGenericHashSetClass(C().stringClass));
    ASSERT_TRUE(ScriptObjectRunDefaultConstructor(set, &exception));
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(Call(set, "Add", 1, keyOnly, &exception))));
    EXPECT_FALSE(*static_cast<bool*>(ScriptObjectUnbox(Call(set, "Add", 1, keyOnly, &exception))));
    // The set answers false for null without raising, unlike the dictionary's ContainsKey.
    EXPECT_FALSE(*static_cast<bool*>(ScriptObjectUnbox(Call(set, "Contains", 1, nullKey, &exception))));
    EXPECT_EQ(exception, nullptr);
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(Call(set, "Remove", 1, keyOnly, &exception))));
    EXPECT_EQ(Unbox(Call(set, "get_Count", 0, nullptr, &exception)), 0);
}

namespace
{
// The element types are named in the C++ field types alone; registration has to derive the
// collection classes from them.
struct Inventory : ScriptObject
{
    ScriptDictionaryOf<ScriptString*, int32_t>* counts;
    ScriptHashSetOf<int32_t>* seen;
    ScriptQueueOf<float>* pending;
    ScriptStackOf<ScriptString*>* undo;
    ScriptArray2DOf<int32_t>* grid;
};

void RegisterInventory(ScriptImage* image)
{
    ScriptClassBuilder<Inventory>(image, "Tests", "Inventory", ScriptGetCorlib().objectClass, kScriptClassPublic)
        .Field("counts", &Inventory::counts)
        .Field("seen", &Inventory::seen)
        .Field("pending", &Inventory::pending)
        .Field("undo", &Inventory::undo)
        .Field("grid", &Inventory::grid);
}
} // namespace

TEST(ScriptCollections, RegisteredFieldsResolveTheirInstanceClasses)
{
    RtString error;
    ScriptImage* image = ScriptRegisterAssembly("CollectionFields.dll", RegisterInventory, &error);
    ASSERT_NE(image, nullptr) << error.c_str();
    ScriptClass* k = ScriptClassFromName(image, "Tests", "Inventory");
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(ScriptImageCheckLayouts(image, &error)) << error.c_str();
    // Finds a registered field's class by name; a missing field gives null, which then fails the
    // comparison below.
    auto fieldClass = [&](const char* name) -> ScriptClass* {
        for (ScriptField* f : k->fields)
            if (f->name == name)
                return f->type.klass;
        return nullptr;
    };
    EXPECT_EQ(fieldClass("counts"), ScriptGetGenericDictionaryClass(C().stringClass, C().int32Class));
    EXPECT_EQ(fieldClass("seen"), ScriptGetGenericHashSetClass(C().int32Class));
    EXPECT_EQ(fieldClass("pending"), ScriptGetGenericQueueClass(C().singleClass));
    EXPECT_EQ(fieldClass("undo"), ScriptGetGenericStackClass(C().stringClass));
    EXPECT_EQ(fieldClass("grid"), ScriptClassGetArrayClass(C().int32Class, 2));
}
