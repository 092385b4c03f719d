#pragma once
#include <string>
#include <vector>

class Object;

// The objects of the engine's own resource file by (name, class): shaders of
// the render loops and the GUI, the default font, primitive meshes, the
// default sprite material, the default GUI skin and built-in script assets.
class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        int classID;
        int fileID;
        int instanceID;
    };

    // Points the table at "Library/tevlo default resources", registers every
    // built-in row and sorts the table.
    void InitializeResources();
    // The instance ID of the file object, known from now on under the name.
    int RegisterResource(int localIdentifier, const char* name, const char* className);
    // Loads the object on first use. A known entry whose object cannot be
    // loaded, or is not of the class, is reported; an unknown one is not.
    Object* GetResource(int classID, const std::string& name);

    const std::string& GetResourcePath() const { return m_ResourcePath; }
    const std::vector<Resource>& GetResources() const { return m_Resources; }
    void SetReady(bool ready) { m_Ready = ready; }
    bool IsReady() const { return m_Ready; }

private:
    void SortResources();

    std::vector<Resource> m_Resources;
    std::string m_ResourcePath;
    bool m_Ready = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();

constexpr const char* kDefaultResourcesPath = "Library/tevlo default resources";
