#pragma once
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>

class Transform;

// Connects two points agents may cross between: either switches a baked
// off-mesh connection of the scene's mesh on and off, or adds a run-time
// connection between its two end transforms and re-creates it when they
// move or the mesh changes.
class OffMeshLink : public Behaviour
{
public:
    TEVLO_CLASS(OffMeshLink, Behaviour)
    // The "Not Walkable" layer makes no connection.
    static constexpr uint32_t kNotWalkableLayer = 1;

    OffMeshLink(MemoryLabel label, ObjectCreationMode mode);
    ~OffMeshLink() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    // Used by the manager.
    void ForgetConnection() { m_Connection = 0; }
    void ForgetConnectionAndMarkDirty()
    {
        m_Connection = 0;
        m_Dirty = true;
    }
    void UpdatePositions();
    bool EndsMoved() const;

    void SetStart(Transform* start);
    void SetEnd(Transform* end);
    unsigned int GetConnection() const { return m_Connection; }
    bool IsDirty() const { return m_Dirty; }
    int& ManagerIndex() { return m_ManagerIndex; }
    int GetManagerIndex() const { return m_ManagerIndex; }

    // Settings, as the file gives them.
    uint32_t m_NavMeshLayer = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    uint32_t m_DtPolyRef = 0;
    float m_CostOverride = -1.0f;
    bool m_BiDirectional = true;
    bool m_Activated = true;
    bool m_AutoUpdatePositions = false;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void ClearConnection(bool unregister);
    void UpdateConnection();
    void CreateConnection();
    void Register();

    bool m_Dirty = false;
    unsigned int m_Connection = 0;
    int m_ManagerIndex = -1;
};
