#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

struct ScriptClass;

// One asset of a bundle and the range of the preload table that comes with it.
struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AssetBundleScriptInfo
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AssetBundleClassInfo
{
    int32_t first = 0;   // class ID
    uint32_t second = 0; // layout hash

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The table of contents of an asset-bundle file: asset names (stored in lower
// case by the builder) to the assets of the file.
class AssetBundle : public NamedObject
{
public:
    TEVLO_CLASS(AssetBundle, NamedObject)
    // Keys compare bytewise; equal keys keep their file order.
    using Container = std::multimap<std::string, AssetInfo>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    AssetBundle(MemoryLabel label, ObjectCreationMode mode);
    ~AssetBundle() override;

    bool IsCollectorLeaf() const override { return true; }
    TEVLO_DECLARE_TRANSFERS();

    // Entries of the name folded to lower case (A to Z only).
    Range GetPathRange(const std::string& name) const;
    // The first entry of the name whose asset is of the script type (or a
    // game object carrying a component of it), with its preload range
    // loaded; null when none fits.
    Object* Load(const std::string& name, ScriptClass* type);

    uint32_t m_RuntimeCompatibility = 1;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<AssetBundleClassInfo> m_ClassCompatibility;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void LoadPreloadRange(const AssetInfo& info) const;
};

// Scenes inside a loaded bundle are the memory streams "BuildPlayer-<name>"
// with their shared assets in "BuildPlayer-<name>.sharedAssets"; level
// loading asks the persistent manager whether the first is loaded.
std::string GetAssetBundleLevelPath(const std::string& levelName);
std::string GetAssetBundleLevelAssetPath(const std::string& levelName);
