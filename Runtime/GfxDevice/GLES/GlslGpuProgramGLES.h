#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/GLES/GLESHeaders.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GfxDevice;
class ConstantBuffersGLES;
struct GfxFogParams;

// The value kinds a GLSL parameter is registered with.
enum
{
    kGlslParamFloat = 0,
    kGlslParamInt = 1,
    kGlslParamBool = 2,
};

// Values last sent per uniform location, so that an unchanged value costs no
// GL call. Slots start as 0xFF bytes, so the first value always differs.
class UniformCache
{
public:
    UniformCache() = default;
    ~UniformCache() { Free(); }
    UniformCache(const UniformCache&) = delete;
    UniformCache& operator=(const UniformCache&) = delete;

    // Slots for every vector location of the list and the two extra ones.
    void Create(const GpuProgramParameters& params, int32_t extraLocation0, int32_t extraLocation1);
    void Free();
    bool IsCreated() const { return m_Slots != nullptr; }
    int32_t GetCount() const { return m_Count; }
    // Locations outside the cache are refused, never written. The integer
    // form saturates out-of-range values and sends NaN as 0.
    void SetFloats(int32_t location, const float* values, int32_t components);
    void SetInts(int32_t location, const float* values, int32_t components);

private:
    bool Update(int32_t location, const float* values, int32_t components);
    float* m_Slots = nullptr;
    int32_t m_Count = 0;
};

// Float to GLSL int: saturating, NaN as 0.
GLint SaturateToGLInt(float value);

// Splits the "#ifdef NAME" ... "#endif" block out of text: answers the block
// and removes it (with the "#endif" line break) from text. NAME matches only
// as a whole identifier; an unterminated block leaves text as it was.
std::string ExtractDefineBlock(const std::string& name, std::string& text);
// The fragment text with its precision line after the leading "#" lines.
std::string InsertFragmentPrecision(const std::string& fragment, bool highp);
// The registered name of a GLSL built-in uniform; null when it has none.
const char* FindBuiltinUniformName(const char* glslName);

// The property id a uniform or block is registered under: the shader
// system's own (FastPropertyName), so that the ids a material's sheet holds
// are the ids the program looks its values up by.
int32_t ResolveGlslPropertyName(const char* name);

// Current program cache: a GL call only when the program changes. The device
// forgets it (ResetGLProgramCache) after InvalidateState.
void UseGLProgram(GLuint program);
void ResetGLProgramCache();

// The program binary cache. Empty folder: $XDG_CACHE_HOME/tevlo/TevloShaderCache/.
void SetGlslProgramBinaryCacheFolder(const std::string& folder);
const std::string& GetGlslProgramBinaryCacheFolder();
// Whether the binary cache is used; makes the folder when missing.
bool InitGlslProgramBinaryCache();
// The 32-character file name of a program: both texts, the renderer and the
// version of the driver, so a stored binary never meets another driver.
std::string GetGlslProgramCacheFileName(const std::string& vertex, const std::string& fragment);
// Stored entries are outside input: larger ones are never read.
constexpr size_t kGlslProgramBinaryCacheLimit = 16u * 1024u * 1024u;
// A whole entry (format word and binary), or false when missing, short or
// too large.
bool ReadGlslProgramBinary(const std::string& path, uint32_t& outFormat, std::vector<uint8_t>& outBinary);
// Writes through a temporary file and a rename, so a parallel reader sees the
// old entry or the new one, never a part.
bool WriteGlslProgramBinary(const std::string& path, uint32_t format, const uint8_t* binary, size_t size);

// Compile and log helpers; kind 0 vertex shader, 1 fragment shader, 2 program.
bool CompileGlslShader(GLuint shader, int kind, const std::string& text);
bool LogGlslInfoLog(GLuint object, int kind, const std::string* text);

void FillParamsFromGlslProgram(GLuint program, GpuProgramParameters& params, PropertyNamesSet* outNames, bool assignSamplers);
// Sends the list's vector and matrix values: from the value buffer at cursor
// (advanced past them), or, without a cursor, the device's built-in values.
// Members of uniform blocks have byte offsets, not locations: they are
// written into the block's buffer of `buffers` (and left out without one).
void ApplyUniformValues(UniformCache& cache, GpuProgramParameters& params, const BuiltinShaderParamValues* builtins, const UInt8** cursor,
    ConstantBuffersGLES* buffers = nullptr);
// Writes one vector or matrix value into a block member at its byte offset,
// laid out as std140 does (a 3x3 matrix as three columns of four floats).
void WriteUniformBlockMember(ConstantBuffersGLES& buffers, int32_t buffer, const GpuProgramParameters::ValueParameter& p, const float* values);

// Programs made on this thread during the scope create their uniform blocks'
// buffers on this device (the device's CreateGpuProgram opens it).
class GlslProgramCreationScope
{
public:
    explicit GlslProgramCreationScope(GfxDevice* device);
    ~GlslProgramCreationScope();
    GlslProgramCreationScope(const GlslProgramCreationScope&) = delete;
    GlslProgramCreationScope& operator=(const GlslProgramCreationScope&) = delete;
    static GfxDevice* GetDevice();

private:
    GfxDevice* m_Previous;
};

// What the device's routine for built-in values writes through.
struct GLSLUniformApplier
{
    GfxDevice* device;
    UniformCache* cache;
    void SetVector(int32_t integerForm, int32_t location, const float* values, int32_t components)
    {
        if (integerForm != 0)
            cache->SetInts(location, values, components);
        else
            cache->SetFloats(location, values, components);
    }
    void SetMatrix(int32_t location, const float matrix[16]);
    // Built-in textures take no mip bias: +infinity.
    void SetTexture(ShaderType stage, int32_t unit, int32_t sampler, TextureDimension dim, TextureID texture);
};

// A shader pass as GL programs, one per fog mode, built on first use.
class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    GlslGpuProgramGLES(const std::string& text, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;
    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override {}

    // Makes the fog mode's program current, sends the values and binds the
    // textures of the value buffer; answers the mode used.
    int32_t ApplyGpuProgramES(GfxDevice* device, const GfxFogParams& fog, GpuProgramParameters& params, const UInt8* values);
    // Builds the fog mode's program and fills its list; the device makes the
    // programs' uniform-block buffers.
    int32_t CreateFogVariant(int32_t fogMode, GpuProgramParameters& params, ChannelBindings& bindings, GfxDevice* device = nullptr);
    // Fills a fog mode's list from the no-fog program, for a mode whose
    // variant could not be built: such draws go without fog, with the
    // program's values.
    void FillFallbackParams(GfxDevice* device, GpuProgramParameters& params);
    static void FillParams(GfxDevice* device, GLuint program, GpuProgramParameters& params, PropertyNamesSet* outNames);

    GLuint GetGLProgram(int32_t fogMode) const { return fogMode >= 0 && fogMode < 4 ? m_Programs[fogMode] : 0; }
    const UniformCache& GetUniformCache(int32_t fogMode) const { return m_UniformCaches[fogMode]; }
    UniformCache& GetUniformCache(int32_t fogMode) { return m_UniformCaches[fogMode]; }
    bool HasFogFailed(int32_t fogMode) const { return m_FogFailed[fogMode]; }
    const std::string& GetVertexText() const { return m_VertexText; }
    // The shader name used in messages (the shader system sets the current one).
    static void SetCurrentShaderName(const std::string& name);

private:
    bool Create(const std::string& text, ChannelBindings& bindings);
    bool CompileGlslProgram(int32_t fogMode, const std::string& vertex, const std::string& fragment, ChannelBindings& bindings);
    // Valid fog modes only; anything else (the -1 of a reset, data above 3)
    // is the no-fog program.
    static int32_t ClampFogMode(int32_t mode) { return mode >= 1 && mode <= 3 ? mode : 0; }

    GLuint m_Programs[4] = {0, 0, 0, 0};
    UniformCache m_UniformCaches[4];
    std::string m_VertexText;
    GLuint m_VertexShaders[4] = {0, 0, 0, 0};
    GLuint m_FragmentShaders[4] = {0, 0, 0, 0};
    GLint m_FogColorLocation[4] = {-1, -1, -1, -1};
    GLint m_FogParamsLocation[4] = {-1, -1, -1, -1};
    bool m_FogFailed[4] = {false, false, false, false};
};

bool BindVertexAttributes(const std::string& vertexText, ChannelBindings& bindings, GLuint program);

// Installs the GLSL program factory for the GLES renderers.
void RegisterGlslGpuProgramGLES();
