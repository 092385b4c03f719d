#pragma once
#include "Runtime/Objects/GameManager.h"

#include <cstdint>
#include <string>

// One navigation layer: the area index that polygons and off-mesh connections
// carry selects it.
struct NavMeshLayerData
{
    // editType bits: the name may be edited, the cost may be edited.
    enum : int32_t
    {
        kEditableName = 1,
        kEditableCost = 2,
    };

    std::string name;
    float cost = 1.0f;
    int32_t editType = 0;

    static const char* GetTypeString() { return "NavMeshLayerData"; }
    template<class T> void Transfer(T& transfer);
};

// The project-wide table of the 32 navigation layers and their traversal
// costs; agents hand the costs to the crowd when they enter it.
class NavMeshLayers : public GlobalGameManager
{
public:
    TEVLO_CLASS(NavMeshLayers, GlobalGameManager)

    static constexpr int kLayerCount = 32;
    static constexpr int kBuiltinLayerCount = 3;

    NavMeshLayers(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    // The cost of a layer; any index outside 0..31 is an error and costs 0.
    float GetLayerCost(int index) const;
    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }
    NavMeshLayerData& GetLayer(int index) { return m_Layers[index]; }

    // The serialized field name of a layer.
    static std::string LayerFieldName(int index);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // A cost read from a file that the path search cannot use: non-finite costs
    // take the default 1, negative ones become 0.
    void SanitizeCosts();

    NavMeshLayerData m_Layers[kLayerCount];
};

// The table in the manager slot, or null.
NavMeshLayers* GetNavMeshLayersIfExists();
