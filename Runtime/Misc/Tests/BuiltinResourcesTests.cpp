/*
 * Checks the table of built-in resources: its rows, their sort order, their file identities, and
 * lookups by class and name. The fixture swaps the persistent manager's readObject hook for
 * ReadObject, which makes test fonts and textures on demand, so that a lookup can run from a name
 * over an instance ID to an object. The objects made are cached in g_FileObjects for the length of
 * one test; TearDown puts the old hooks back and then destroys them.
 */
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Misc/Tests/EngineFixture.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include "Tools/TestMain/LogCapture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <map>

namespace
{
// File objects of the resource file, which this test stands in for: the
// font's and its texture's objects exist, the error shader's cannot be made.
std::map<int, Object*> g_FileObjects;

// The persistent manager hands out the instance IDs, so the tests ask it for the expected value
// and do not write fixed numbers.
int ResourceInstanceID(int localIdentifier)
{
    return GetPersistentManager()->GetInstanceIDFromPathAndFileID(kDefaultResourcesPath, localIdentifier);
}

Object* ReadObject(int instanceID)
{
    // The cache is asked first. Two reads of one ID therefore give the same object, and an object
    // a test has stored under an ID beforehand wins over the choice by class below.
    auto it = g_FileObjects.find(instanceID);
    if (it != g_FileObjects.end())
        return it->second;
    int classID = instanceID == ResourceInstanceID(10102) ? kTestFontClassID : instanceID == ResourceInstanceID(10103) ? kTestTextureClassID : -1;
    // Other IDs, such as that of file ID 17, the error shader, count as failed loads.
    if (classID < 0)
        return nullptr;
    Object* object = Object::Produce(classID, instanceID, kMemBaseObject, kCreateObjectDefault);
    g_FileObjects[instanceID] = object;
    return object;
}

class BuiltinResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineStarted();
        // The whole set is saved and copied, so that only readObject changes and TearDown can
        // restore the set as it was.
        m_SavedHooks = GetPersistentObjectHooks();
        PersistentObjectHooks hooks = m_SavedHooks;
        hooks.readObject = &ReadObject;
        SetPersistentObjectHooks(hooks);
        GetBuiltinResourceManager().InitializeResources();
    }
    void TearDown() override
    {
        SetPersistentObjectHooks(m_SavedHooks);
        for (auto& entry : g_FileObjects)
            Object::DestroyImmediate(entry.second);
        // Without this the next test would get pointers to destroyed objects from ReadObject.
        g_FileObjects.clear();
    }
    PersistentObjectHooks m_SavedHooks;
};

// The name alone is no key: "Arial.ttf" has rows for Material, Font and Texture2D, so the class ID
// has to match as well. The result points into the manager's own table.
const BuiltinResourceManager::Resource* Find(const char* name, const char* className)
{
    for (const auto& r : GetBuiltinResourceManager().GetResources())
        if (std::strcmp(r.name, name) == 0 && r.classID == Object::StringToClassID(className))
            return &r;
    return nullptr;
}
}

TEST_F(BuiltinResourcesTest, TableHoldsEveryRowSortedWithFileIdentity)
{
    const auto& resources = GetBuiltinResourceManager().GetResources();
    ASSERT_EQ(resources.size(), 68u);
    EXPECT_EQ(GetBuiltinResourceManager().GetResourcePath(), "Library/tevlo default resources");
    for (size_t i = 1; i < resources.size(); ++i)
    {
        // The order is strict: by name, then by class ID for equal names. A name and class pair
        // that occurs twice fails too, since neither part of the condition holds for equal rows.
        int order = std::strcmp(resources[i - 1].name, resources[i].name);
        EXPECT_TRUE(order < 0 || (order == 0 && resources[i - 1].classID < resources[i].classID)) << resources[i].name;
    }
    struct Row
    {
        const char* name;
        const char* className;
        int fileID;
    };
    const Row rows[] = {{"Arial.ttf", "Material", 10100}, {"Arial.ttf", "Font", 10102}, {"Arial.ttf", "Texture2D", 10103},
        {"Font.mat", "Material", 10104}, {"Internal-ErrorShader.shader", "Shader", 17}, {"Sprites-Default.mat", "Material", 10754},
        {"GameSkin/GameSkin.guiskin", "MonoBehaviour", 11000}, {"Terrain", "MonoScript", 12000}, {"Quad.fbx", "Mesh", 10210}};
    for (const Row& row : rows)
    {
        const auto* r = Find(row.name, row.className);
        ASSERT_NE(r, nullptr) << row.name;
        EXPECT_EQ(r->fileID, row.fileID);
        EXPECT_EQ(r->instanceID, ResourceInstanceID(row.fileID));
        EXPECT_GT(r->instanceID, 0);
    }
}

TEST_F(BuiltinResourcesTest, LookupByNameAndClass)
{
    BuiltinResourceManager& table = GetBuiltinResourceManager();
    LogCapture log;
    Object* font = table.GetResource(Object::StringToClassID("Font"), "Arial.ttf");
    Object* texture = table.GetResource(Object::StringToClassID("Texture2D"), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(font, texture);
    // The object's own class is 32, registered under 128, so the lookup has to accept a derived
    // class as well as the exact one.
    EXPECT_EQ(font->GetInstanceID(), ResourceInstanceID(10102));
    EXPECT_EQ(texture->GetInstanceID(), ResourceInstanceID(10103));
    // The second lookup finds the same loaded object.
    EXPECT_EQ(table.GetResource(Object::StringToClassID("Font"), "Arial.ttf"), font);
    // A name under another class, and an unknown name, are silent nulls.
    EXPECT_EQ(table.GetResource(Object::StringToClassID("Shader"), "Arial.ttf"), nullptr);
    EXPECT_EQ(table.GetResource(Object::StringToClassID("Font"), "Comic.ttf"), nullptr);
    // Counted before the shader lookup below, which does log.
    EXPECT_EQ(log.Count(), 0u);
    // A known entry whose object cannot be loaded is reported.
    EXPECT_EQ(table.GetResource(Object::StringToClassID("Shader"), "Internal-ErrorShader.shader"), nullptr);
    EXPECT_TRUE(log.Contains("The resource Internal-ErrorShader.shader could not be loaded from the resource file!"));
}

// ReadObject finds the font stored under the material's ID in its cache and returns it. The lookup
// then has an object, but of a class that is no Material, and must answer null with the same
// message as for a failed load. TearDown destroys the stored font.
TEST_F(BuiltinResourcesTest, ObjectOfTheWrongClassIsReported)
{
    // The material's ID answers a font object.
    g_FileObjects[ResourceInstanceID(10100)] = Object::Produce(kTestFontClassID, ResourceInstanceID(10100), kMemBaseObject, kCreateObjectDefault);
    LogCapture log;
    EXPECT_EQ(GetBuiltinResourceManager().GetResource(Object::StringToClassID("Material"), "Arial.ttf"), nullptr);
    EXPECT_TRUE(log.Contains("The resource Arial.ttf could not be loaded from the resource file!"));
}
