#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/ProceduralKit/TestKit.h"
#include "Runtime/Substance/SubstanceTypes.h"

class DataFolderBuilder;
class ProceduralMaterial;
class ProceduralTexture;
class Shader;
class SubstanceArchive;

// A procedural material as the data holds it: a package (the test kit's
// package format), the graph's inputs and its outputs, each output with
// optional baked pixels (RGBA32, one level).
struct ProceduralMaterialData
{
    std::string name = "Procedural";
    std::string graph = "Main";
    std::vector<uint8_t> package;
    int32_t loadingBehavior = 1;
    uint32_t flags = 0;
    int32_t animationUpdateRate = 42;
    std::vector<SubstanceInput> inputs;
    struct Output
    {
        std::string name;
        uint32_t packageUID = 0;
        // Format setting: 1 and 3 are RGBA32.
        int32_t format = 1;
        int32_t usageMode = 0;
        int32_t type = 0;
        int32_t alphaSource = 0;
        // Alpha from the source's red channel instead of its alpha.
        bool alphaIsGrayscale = false;
        std::vector<uint8_t> baked;
        int32_t bakedWidth = 0;
        int32_t bakedHeight = 0;
    };
    std::vector<Output> outputs;
    SubstanceHash128 hash;
    // When given, the material draws with it, its main texture the first
    // output.
    Shader* shader = nullptr;
};

struct BuiltProceduralMaterial
{
    SubstanceArchive* archive = nullptr;
    ProceduralMaterial* material = nullptr;
    std::vector<ProceduralTexture*> textures;
};

// The archive, the material and its textures, placed in the file in that
// order; each call makes its own archive.
BuiltProceduralMaterial AddProceduralMaterial(DataFolderBuilder& builder, const std::string& fileName, const ProceduralMaterialData& data);

// An input record for the data: a value kind, its package UID, the outputs
// it alters and its first value component.
SubstanceInput MakeProceduralInput(const std::string& name, int32_t internalType, uint32_t uid, std::set<uint32_t> altered,
                                   float value = 0.0f);
