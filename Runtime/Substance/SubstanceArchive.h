#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Objects/NamedObject.h"

// A package of procedural graphs: the bytes the kit's linker reads, and at
// run time the linked graphs kept for materials linked alone, plus what one
// link batch has taken from it.
class SubstanceArchive : public NamedObject
{
public:
    TEVLO_CLASS(SubstanceArchive, NamedObject)

    SubstanceArchive(MemoryLabel label, ObjectCreationMode mode);
    ~SubstanceArchive() override;
    void AwakeFromLoad(int) override {}
    TEVLO_DECLARE_TRANSFERS();

    const uint8_t* GetBufferData() const { return m_PackageData.data(); }
    uint32_t GetBufferSize() const { return uint32_t(m_PackageData.size()); }
    void SetPackageData(std::vector<uint8_t> bytes) { m_PackageData = std::move(bytes); }

    bool IsPackageLinked(const std::string& name) const { return m_LinkedBinaryData.count(name) != 0; }
    // Null for a name that holds nothing.
    uint8_t* GetLinkedBinaryData(const std::string& name) const;
    bool SaveLinkedBinaryData(const std::string& name, const uint8_t* bytes, size_t count);
    size_t GetLinkedBinaryDataCount() const { return m_LinkedBinaryData.size(); }

    // One link batch's bookkeeping.
    bool IsPushed() const { return m_Pushed; }
    void SetPushed(bool pushed) { m_Pushed = pushed; }
    std::set<std::string>& GetBatchGraphNames() { return m_BatchGraphNames; }
    void ResetBatchBookkeeping()
    {
        m_Pushed = false;
        m_BatchGraphNames.clear();
    }

    // The class callbacks that make and destroy the procedural-texture
    // system.
    static void CreateSystem();
    static void DestroySystem();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    std::vector<uint8_t> m_PackageData;
    bool m_Pushed = false;
    std::set<std::string> m_BatchGraphNames;
    std::map<std::string, uint8_t*> m_LinkedBinaryData;
};
