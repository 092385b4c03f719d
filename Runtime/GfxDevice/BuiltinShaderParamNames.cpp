/*
 * Translates between built-in shader parameter names and their numeric indices. The static arrays
 * give index to name directly. For name to index, sorted tables are built from those arrays plus
 * some alias names, and searched by bisection. The tables are created on first use or by the
 * explicit init call, and stay unchanged until cleanup deletes them. Aliases work in one
 * direction: they resolve to an index, but that index gives back the name in the array.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
// The position in this array is the parameter index, so the order must follow the enum in
// BuiltinShaderParams.h. Too many names fail to compile, but too few leave null entries at the
// end, which GetTables would then try to turn into strings.
const char* const kVectorNames[kShaderVecCount] = {
    "tevlo_LightColor0", "tevlo_LightColor1", "tevlo_LightColor2", "tevlo_LightColor3", "tevlo_LightColor4", "tevlo_LightColor5",
    "tevlo_LightColor6", "tevlo_LightColor7", "tevlo_LightPosition0", "tevlo_LightPosition1", "tevlo_LightPosition2",
    "tevlo_LightPosition3", "tevlo_LightPosition4", "tevlo_LightPosition5", "tevlo_LightPosition6", "tevlo_LightPosition7",
    "tevlo_SpotDirection0", "tevlo_SpotDirection1", "tevlo_SpotDirection2", "tevlo_SpotDirection3", "tevlo_SpotDirection4",
    "tevlo_SpotDirection5", "tevlo_SpotDirection6", "tevlo_SpotDirection7", "tevlo_LightAtten0", "tevlo_LightAtten1",
    "tevlo_LightAtten2", "tevlo_LightAtten3", "tevlo_LightAtten4", "tevlo_LightAtten5", "tevlo_LightAtten6", "tevlo_LightAtten7",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos", "_ProjectionParams",
    "_ScreenParams", "_ZBufferParams", "_LightPositionRange", "tevlo_Ambient", "tevlo_LightmapFade", "_ShadowOffsets0",
    "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3", "_LightShadowData", "tevlo_LightShadowBias", "_LightSplitsNear",
    "_LightSplitsFar", "tevlo_ShadowSplitSpheres0", "tevlo_ShadowSplitSpheres1", "tevlo_ShadowSplitSpheres2",
    "tevlo_ShadowSplitSpheres3", "tevlo_ShadowSplitSqRadii", "tevlo_ShadowFadeCenterAndType", "tevlo_SHAr", "tevlo_SHAg",
    "tevlo_SHAb", "tevlo_SHBr", "tevlo_SHBg", "tevlo_SHBb", "tevlo_SHC", "_Time", "_SinTime", "_CosTime", "_PiTime",
    "tevlo_DeltaTime", "tevlo_4LightPosX0", "tevlo_4LightPosY0", "tevlo_4LightPosZ0", "tevlo_4LightAtten0", "tevlo_LightmapST",
    "tevlo_FogStart", "tevlo_FogEnd", "tevlo_FogDensity", "tevlo_FogColor", "tevlo_ColorSpaceGrey", "tevlo_NPOTScale",
    "tevlo_CameraWorldClipPlanes0", "tevlo_CameraWorldClipPlanes1", "tevlo_CameraWorldClipPlanes2",
    "tevlo_CameraWorldClipPlanes3", "tevlo_CameraWorldClipPlanes4", "tevlo_CameraWorldClipPlanes5", "white_TexelSize",
    "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize", "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize",
    "bump_TexelSize", "lightmap_TexelSize", "tevlo_Lightmap_TexelSize", "tevlo_LightmapInd_TexelSize",
    "tevlo_LightmapThird_TexelSize", "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
    "tevlo_RandomRotation16_TexelSize", "_glesFFColor", "_glesTextureEnvColor0", "_glesTextureEnvColor1",
    "_glesTextureEnvColor2", "_glesTextureEnvColor3", "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6",
    "_glesTextureEnvColor7", "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess", "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams"};

// Also ordered by index. The shadow matrices _World2Shadow to _World2Shadow3 occupy 5 to 8, which
// the aliases in GetTables repeat as plain numbers; moving them here means changing those as well.
const char* const kMatrixNames[kShaderMatCount] = {"tevlo_MatrixV", "glstate_matrix_projection", "tevlo_MatrixVP",
    "_WorldToCamera", "_CameraToWorld", "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3",
    "tevlo_LightmapMatrix", "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0"};

const char* const kTexEnvNames[kShaderTexEnvCount] = {"white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp",
    "bump", "lightmap", "tevlo_Lightmap", "tevlo_LightmapInd", "tevlo_LightmapThird", "_DitherMaskLOD", "tevlo_RandomRotation16"};

// These names have no search table and serve index to name only.
const char* const kPerDrawMatrixNames[kShaderInstanceMatCount] = {"glstate_matrix_mvp", "glstate_matrix_modelview0",
    "_Object2World", "_World2Object", "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0", "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3",
    "glstate_matrix_texture4", "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7",
    "_glesNormalMatrix"};

struct NamedIndex
{
    std::string name;
    int index;
};
using NameTable = std::vector<NamedIndex>;

struct Tables
{
    NameTable vectors, matrices, texEnvs;
};
Tables* g_Tables = nullptr;
// Guards the creation and deletion of g_Tables, not the searches, which run on the returned
// reference after the lock is released.
std::mutex g_TablesMutex;

// Orders by name because Find bisects. Names within a table must be unique, as the sort leaves
// open which of two equal names comes first.
void Sort(NameTable& table)
{
    std::sort(table.begin(), table.end(), [](const NamedIndex& a, const NamedIndex& b) { return a.name < b.name; });
}

// The lock is held from the null test until the tables are filled and sorted, so a second thread
// arriving during the build waits and then gets the finished tables.
Tables& GetTables()
{
    std::lock_guard<std::mutex> lock(g_TablesMutex);
    if (g_Tables != nullptr)
        return *g_Tables;
    g_Tables = TEVLO_NEW(Tables, kMemShader)();
    for (int i = 0; i < kShaderVecCount; ++i)
        g_Tables->vectors.push_back({kVectorNames[i], i});
    // Second names for the first four lights, sharing the indices of the main names:
    // glstate_light2_diffuse resolves to kShaderVecLightColor0 + 2, the same as tevlo_LightColor2.
    // This relies on the enum values of each light property being consecutive.
    for (int light = 0; light < 4; ++light)
    {
        const std::string prefix = "glstate_light" + std::to_string(light);
        g_Tables->vectors.push_back({prefix + "_diffuse", kShaderVecLightColor0 + light});
        g_Tables->vectors.push_back({prefix + "_position", kShaderVecLightPosition0 + light});
        g_Tables->vectors.push_back({prefix + "_attenuation", kShaderVecLightAtten0 + light});
        g_Tables->vectors.push_back({prefix + "_spotDirection", kShaderVecSpotDirection0 + light});
    }
    for (int i = 0; i < kShaderMatCount; ++i)
        g_Tables->matrices.push_back({kMatrixNames[i], i});
    // The name without a number and the one ending in 0 both mean the first shadow matrix, index
    // 5.
    g_Tables->matrices.push_back({"tevlo_World2Shadow", 5});
    g_Tables->matrices.push_back({"tevlo_World2Shadow0", 5});
    g_Tables->matrices.push_back({"tevlo_World2Shadow1", 6});
    g_Tables->matrices.push_back({"tevlo_World2Shadow2", 7});
    g_Tables->matrices.push_back({"tevlo_World2Shadow3", 8});
    for (int i = 0; i < kShaderTexEnvCount; ++i)
        g_Tables->texEnvs.push_back({kTexEnvNames[i], i});
    // Sorting must come after the last push_back, since an entry appended later would break the
    // order that Find depends on.
    Sort(g_Tables->vectors);
    Sort(g_Tables->matrices);
    Sort(g_Tables->texEnvs);
    return *g_Tables;
}

// Needs a table ordered by Sort. The strcmp order used here agrees with the std::string order used
// there, so the bisection is valid. On a null or unknown name it answers false and leaves outIndex
// as it was.
bool Find(const NameTable& table, const char* name, int& outIndex)
{
    if (name == nullptr)
        return false;
    const auto it = std::lower_bound(
        table.begin(), table.end(), name, [](const NamedIndex& entry, const char* n) { return std::strcmp(entry.name.c_str(), n) < 0; });
    // lower_bound gives the first entry not less than name, which may be a different, later name,
    // so equality still has to be tested.
    if (it == table.end() || it->name != name)
        return false;
    outIndex = it->index;
    return true;
}

// N is deduced from the array, so the bound follows the array's size. A negative or too large
// index gives null.
template<size_t N>
const char* NameOf(const char* const (&names)[N], int index)
{
    return index >= 0 && size_t(index) < N ? names[index] : nullptr;
}
}

// Building the tables up front spares the first lookup the cost of allocating and sorting.
void InitBuiltinShaderParamNames() { GetTables(); }

// No lookup may be running during this call, as it would still be using the deleted tables.
// Resetting the pointer lets a later lookup build them afresh.
void CleanupBuiltinShaderParamNames()
{
    std::lock_guard<std::mutex> lock(g_TablesMutex);
    TEVLO_DELETE(g_Tables, kMemShader);
    g_Tables = nullptr;
}

bool FindBuiltinVectorParam(const char* name, int& outIndex) { return Find(GetTables().vectors, name, outIndex); }
bool FindBuiltinMatrixParam(const char* name, int& outIndex) { return Find(GetTables().matrices, name, outIndex); }
bool FindBuiltinTexEnvParam(const char* name, int& outIndex) { return Find(GetTables().texEnvs, name, outIndex); }

// The name getters return string literals and do not touch the tables, so they need no lock and
// their results stay valid after cleanup.
const char* GetBuiltinVectorParamName(int index) { return NameOf(kVectorNames, index); }
const char* GetBuiltinMatrixParamName(int index) { return NameOf(kMatrixNames, index); }
const char* GetBuiltinTexEnvParamName(int index) { return NameOf(kTexEnvNames, index); }
const char* GetBuiltinPerDrawMatrixParamName(int index) { return NameOf(kPerDrawMatrixNames, index); }
