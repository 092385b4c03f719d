#pragma once
#include <string>
#include <vector>
#include "Runtime/Objects/GameManager.h"

struct SortingLayerEntry
{
    std::string name;
    uint32_t userID = 0;
    uint32_t uniqueID = 0;
    // Not serialized; copied with the entry.
    uint8_t flags = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class T> void Transfer(T& transfer);
};

// Gives tag numbers, layer indices and sorting layers their names. The name
// tables are process-wide and are rebuilt every time a tag manager is read.
class TagManager : public GlobalGameManager
{
public:
    TEVLO_CLASS(TagManager, GlobalGameManager)
    static constexpr int kFirstUserTag = 20000;
    static constexpr int kLastUserTag = 30000;
    TagManager(MemoryLabel label, ObjectCreationMode mode);
    ~TagManager() override;
    // The unused-asset collector does not follow its references.
    bool IsCollectorLeaf() const override { return true; }

    static void RegisterDefaultTagsAndLayerMasks();
    void EnsureDefaultSortingLayer();

    // The serialized form: the user tag names (tags 20000 and up, with the
    // trailing empty name), the 32 layer names and the sorting layers. The
    // binary read and write transfers go through these.
    std::vector<std::string> GetUserTagsForWrite() const;
    void ReadTagsLayersAndSortingLayers(const std::vector<std::string>& tags, const std::vector<std::string>& layerNames,
        const std::vector<SortingLayerEntry>& sortingLayers);

    TEVLO_DECLARE_TRANSFERS();

    std::vector<SortingLayerEntry>& GetSortingLayers() { return m_SortingLayers; }
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    static std::string GetSortingLayerNameFromIndex(int index);
    static uint32_t GetSortingLayerUserIDFromIndex(int index);
    static int GetSortingLayerIndexFromUniqueID(uint32_t uniqueID);
    static uint32_t GetSortingLayerUniqueIDFromUserID(uint32_t userID);
    static int GetSortingLayerIndexFromName(const std::string& name);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    std::vector<SortingLayerEntry> m_SortingLayers;
    int m_DefaultSortingLayerIndex;
};

TagManager* GetTagManagerPtr();

int StringToTag(const std::string& name);
std::string TagToString(int tag);
int StringToLayer(const std::string& name);
std::string LayerToString(int layer);
void RegisterDefaultTag(int tag, const std::string& name);
void RegisterDefaultLayerMask(int layer, const std::string& name);

// The start-up and shutdown callbacks that own the name tables.
void CreateTagManagerMaps();
void DestroyTagManagerMaps();
