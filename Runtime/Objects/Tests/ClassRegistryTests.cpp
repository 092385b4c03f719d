/*
 * Checks the class registry and the object factory: names map to IDs and back, derivation answers
 * agree with the chains of base records, and produced objects get the expected instance IDs. The
 * fixture initialises the object model before a test body runs, so the registry is filled before
 * the first lookup. Classes are mostly named by their numeric IDs, and the registry is shared by
 * the process. Tests that produce objects destroy them before they end.
 */
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace
{
class ClassRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectModelInitialized(); }
};

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
}

TEST_F(ClassRegistryTest, NamesAndIDsRoundTrip)
{
    EXPECT_EQ(Object::StringToClassID("Transform"), 4);
    EXPECT_EQ(Object::StringToClassID("NoSuchClass"), -1);
    // No class has ID 7, so its name is an empty string and not null. The name lookup marks
    // failure differently, with -1.
    EXPECT_STREQ(Object::ClassIDToString(7), "");
    EXPECT_STREQ(Object::ClassIDToString(4), "Transform");
    EXPECT_STREQ(Object::ClassIDToString(114), "MonoBehaviour");
    EXPECT_EQ(Object::GetSuperClassID(224), 4);
    // The root class is its own super class, so a loop that climbs by super class ID must stop at
    // 0 and not wait for some other end value.
    EXPECT_EQ(Object::GetSuperClassID(0), 0);
    // Every class of the list has a record under its own name.
    int registered = 0;
    // The ID range has holes. A null record is skipped, so the count covers registered classes
    // alone.
    for (int id = 0; id < kClassCount; ++id)
        if (const ClassRecord* r = Object::GetClassRecord(id))
        {
            ++registered;
            EXPECT_EQ(Object::StringToClassID(r->name), id) << r->name;
        }
    EXPECT_EQ(registered, GetBuiltinClassCount() + 1 + GetExtraTestClassCount()); // and the test classes
}

TEST_F(ClassRegistryTest, DerivationMatrixMatchesBaseChains)
{
    EXPECT_TRUE(IsDerivedFrom(224, 4));
    EXPECT_TRUE(IsDerivedFrom(224, 2));
    EXPECT_TRUE(IsDerivedFrom(224, 224));
    EXPECT_FALSE(IsDerivedFrom(4, 224));
    EXPECT_FALSE(IsDerivedFrom(7, 7)); // unregistered
    // The matrix bit equals a walk of the base records for every pair.
    for (int k = 0; k < kClassCount; ++k)
        for (int b = 0; b < kClassCount; ++b)
        {
            bool walk = false;
            const ClassRecord* target = Object::GetClassRecord(b);
            // The walk starts at the class itself, which is why a registered class derives from
            // itself. For k = 224 and b = 4 the second record matches. If k or b is unregistered,
            // walk stays false.
            for (const ClassRecord* r = Object::GetClassRecord(k); r != nullptr && target != nullptr; r = r->base)
                walk = walk || r == target;
            ASSERT_EQ(IsDerivedFrom(k, b), walk) << k << " " << b;
        }
}

TEST_F(ClassRegistryTest, FindAllDerivedClassesSkipsAbstractOnRequest)
{
    std::vector<int> concrete;
    Object::FindAllDerivedClasses(2, concrete, true);
    EXPECT_TRUE(Contains(concrete, 4));
    EXPECT_TRUE(Contains(concrete, 114));
    EXPECT_FALSE(Contains(concrete, 8));
    // 25 is missing here but present in the unfiltered list below, so it is the flag that drops it
    // and not its derivation.
    EXPECT_FALSE(Contains(concrete, 25));
    EXPECT_TRUE(std::is_sorted(concrete.begin(), concrete.end()));
    std::vector<int> all;
    Object::FindAllDerivedClasses(2, all, false);
    // The class asked about belongs to its own result.
    EXPECT_TRUE(Contains(all, 2));
    EXPECT_TRUE(Contains(all, 25));
}

TEST_F(ClassRegistryTest, ProduceAssignsRunTimeIDsOnlyToRealObjects)
{
    // An ID of 0 asks for a fresh run-time ID, while a nonzero one is kept as given, like 5000
    // below.
    Object* first = Object::Produce(1, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(first, nullptr);
    int id = first->GetInstanceID();
    EXPECT_LT(id, 0);
    EXPECT_EQ(id % 2, 0);
    EXPECT_EQ(first->GetCachedClassID(), 1);
    EXPECT_EQ(Object::FindObjectByInstanceID(id), first);

    // Abstract and unregistered classes give nothing and use no ID.
    EXPECT_EQ(Object::Produce(8, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    Object* second = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(second, nullptr);
    // If the first object got -10, this one gets -12. A larger gap would mean that a refused call
    // had used up an ID.
    EXPECT_EQ(second->GetInstanceID(), id - 2);

    // A given ID with mode 1 is stored but not registered.
    Object* loaded = Object::Produce(18, 5000, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), 5000);
    EXPECT_EQ(Object::FindObjectByInstanceID(5000), nullptr);
    Object::RegisterInstanceID(loaded);
    EXPECT_EQ(Object::FindObjectByInstanceID(5000), loaded);

    Object::DestroyImmediate(first);
    Object::DestroyImmediate(second);
    Object::DestroyImmediate(loaded);
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(5000), nullptr);
}

TEST_F(ClassRegistryTest, DuplicateClassCallbacksAreReportedOnce)
{
    LogCapture log;
    ClassID(7, nullptr, nullptr, nullptr, nullptr); // an empty entry counts as free
    auto noop = [] {};
    // The first real callback takes the free entry silently, and the second finds it taken and
    // logs. The unary plus turns the lambda into a plain function pointer.
    ClassID(7, +noop, nullptr, nullptr, nullptr);
    ClassID(7, +noop, nullptr, nullptr, nullptr);
    int count = 0;
    // The comparison adds 1 for an entry holding the message and 0 otherwise, so unrelated log
    // output does not disturb the count.
    for (const auto& e : log.LogEntries())
        count += e.text.find("ClassID: 7 is already registered. ClassID's have to be unique") != std::string::npos;
    EXPECT_EQ(count, 1);
    ClassID(7, nullptr, nullptr, nullptr, nullptr);
}

// Without its layer a class is produced as a stand-in: its objects keep the
// class's identity for queries, but nothing may take one for an object of
// the class's own code (the script bridge and the typed lookups refuse it).
TEST_F(ClassRegistryTest, StandInClassesAreKnownAndNotTakenForTheirCode)
{
    const int rectTransform = Object::StringToClassID("RectTransform");
    const int guiTexture = Object::StringToClassID("GUITexture");
    ASSERT_GT(rectTransform, 0);
    ASSERT_GT(guiTexture, 0);
    EXPECT_TRUE(IsStandInClass(rectTransform));
    EXPECT_TRUE(IsStandInClass(guiTexture));
    for (int id : {0, 1, 2, 4, 8})
        EXPECT_FALSE(IsStandInClass(id)) << id;
    // -1 and kClassCount lie just outside the valid range and must be answered with false.
    EXPECT_FALSE(IsStandInClass(-1));
    EXPECT_FALSE(IsStandInClass(kClassCount));

    Object* made = Object::Produce(rectTransform, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsDerivedFromClassID(rectTransform));
    EXPECT_EQ(InstanceIDToObjectOfClass<Transform>(made->GetInstanceID()), made) << "its code is a transform's";
    Object::DestroyImmediate(made);
}
