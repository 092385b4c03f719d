/*
 * Writes a test level to disk, loads it through a persistent manager and undoes all of it at
 * tear-down. LoadLevel records the ids alive beforehand in m_Existing, and TearDown destroys what
 * is not among them, so the ids have to be recorded before the first object is read.
 */
#include "Runtime/Animation/Tests/LoadedLevelFixture.h"
#include <algorithm>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

void LoadedLevelFixture::LoadLevel(const std::string& folderName, const std::function<void(DataFolderBuilder&)>& addLevel)
{
    SetRendererScene(&m_RendererScene);
    m_Folder = TestTempFolder() + "/" + folderName;
    // Files left by an earlier run would otherwise mix with the ones written now.
    DeleteFileOrDirectory(m_Folder);
    CreateDirectoryRecursive(m_Folder);
    {
        DataFolderBuilder builder;
        addLevel(builder);
        ASSERT_TRUE(builder.WriteFolder(m_Folder));
    }
    Object::FindAllDerivedObjectIDs(0, &m_Existing, false);
    SetBaseDirectoryForRelativePaths(m_Folder);
    m_Manager = CreatePersistentManager();
    SerializedFile* scene = m_Manager->GetSerializedFile("level0");
    ASSERT_NE(scene, nullptr);
    // Capturing starts here, so the final check covers reading, unlinking from the file and
    // activation, but not building the folder.
    LogCapture log;
    levelIDs.clear();
    for (const SerializedObjectInfo& info : scene->GetObjects())
    {
        levelIDs.push_back(m_Manager->GetInstanceIDFromPathAndFileID("level0", info.localIdentifier));
        ASSERT_NE(m_Manager->ReadObject(levelIDs.back()), nullptr);
    }
    // Scene objects leave their file once loaded and then activate.
    for (int32_t id : levelIDs)
        m_Manager->MakeObjectUnpersistent(id, 1);
    // Only game objects whose transform has no parent are activated here; their children are left
    // to ActivateHierarchy.
    for (int32_t id : levelIDs)
        if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
            if (go->QueryComponentOfType<Transform>()->GetParent() == nullptr)
                go->ActivateHierarchy(0);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
}

void LoadedLevelFixture::TearDown()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(0, &ids, false);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (std::find(m_Existing.begin(), m_Existing.end(), *it) == m_Existing.end())
            Object::DestroyImmediate(Object::FindObjectByInstanceID(*it));
    // A failed assertion returns from LoadLevel early, so the manager may not have been created.
    if (m_Manager != nullptr)
        DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
    SetRendererScene(nullptr);
}
