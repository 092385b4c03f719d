#pragma once
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

// The assets a scene asks to have read before its own objects, stored at
// local identifier 1 of the scene's shared-asset file.
class PreloadData : public NamedObject
{
public:
    TEVLO_CLASS(PreloadData, NamedObject)
    using AssetList = std::vector<PPtr<Object>, StlAllocatorWithLabel<PPtr<Object>, kMemDynamicArray>>;

    PreloadData(MemoryLabel label, ObjectCreationMode mode);
    ~PreloadData() override;

    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);
    bool IsCollectorLeaf() const override { return true; }

    AssetList m_Assets;
};
