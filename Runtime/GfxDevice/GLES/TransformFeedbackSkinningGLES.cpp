/*
 * Skins meshes on the GPU by running a vertex-only draw whose transform feedback output lands in
 * the destination vertex buffer. Each skinning info packs vertices and bone influences into its
 * own source buffer, sends bone rows through one of three routes (uniform array, uniform block or
 * texture) and takes a linked program from a process-wide cache. Source data has to arrive before
 * the first bone poses, because the vertex array built there records the source buffer. Skinning
 * requests only enter a shared queue, and a flush draws them together with rasterization off.
 * Queue, program cache, fragment shader and staging arrays are plain globals without locks, so
 * calls belong on the thread that owns the GL context.
 */
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"

namespace
{
// These bits select the vertex attributes, the shader text, the feedback varyings and the expected
// stride. All four places must test the same bits in the order position, normal, tangent, or the
// offsets drift apart.
constexpr uint32_t kChannelPosition = 1;
constexpr uint32_t kChannelNormal = 2;
constexpr uint32_t kChannelTangent = 0x20;
constexpr int32_t kDynamicUniformBinding = 6;

// ---- process-wide state

std::map<uint64_t, TFSkinningProgram>& ProgramCache()
{
    // Keyed by SkinningProgramKeyGLES3, so meshes with the same layout, route and rounded bone
    // count share one program. The cache owns the GL objects; infos only point into it.
    static std::map<uint64_t, TFSkinningProgram> cache;
    return cache;
}
// Shared by all the skinning programs, and 0 until the first build compiles it.
GLuint g_FragmentShader = 0;

using QueueKey = std::pair<GLuint, GLuint>; // program, transform feedback
// Holds raw pointers, so an info must leave the queue before it dies. Ordering by program first
// puts skins that share a program next to each other in the flush.
std::map<QueueKey, TransformFeedbackSkinningInfo*>& Queue()
{
    static std::map<QueueKey, TransformFeedbackSkinningInfo*> queue;
    return queue;
}
int g_QueuedCount = 0;
// While this is null, DrawSkinningPass gets destination 0 and returns without drawing.
SkinDestinationBufferQueryGLES3 g_DestinationQuery = nullptr;

// Staging arrays that only grow.
std::vector<float>& TextureStaging()
{
    // Shared by all texture-route infos, so its content belongs to whoever reserved last.
    // WriteBonePoses reserves, fills and uploads in one go, which keeps two infos from mixing
    // their bones.
    static std::vector<float> staging;
    return staging;
}
std::vector<float>& UniformBufferStaging()
{
    static std::vector<float> staging;
    return staging;
}

// Searches by info and not by key, because the program half of the key may have changed since the
// info was queued.
void RemoveFromQueue(const TransformFeedbackSkinningInfo* info)
{
    for (auto it = Queue().begin(); it != Queue().end();)
        it = it->second == info ? Queue().erase(it) : std::next(it);
}

// ---- bone routes

class UniformTFMethod final : public TFMethod
{
public:
    // Bones as a plain uniform array. The values stay in this object until the draw, since
    // uniforms belong to the program and another info sharing it may overwrite them in between.
    UniformTFMethod() : TFMethod(0) {}
    float* ReserveBoneData(int32_t n) override
    {
        if (m_Values.size() != size_t(n))
            m_Values.resize(size_t(n));
        return m_Values.data();
    }
    void UploadBoneData() override {}
    // Uniform4fv writes to the program in use, so DrawSkinningPass must select the program before
    // this call. Three vec4 go out per bone: 16 bones are 192 floats, or 48 vectors.
    void BindBoneData(GLint location) override { gGL.Uniform4fv(location, GLsizei(m_Values.size() / 4), m_Values.data()); }
    void ReleaseBoneData() override {}
    // Three vectors per bone, with 10 vectors held back. For a limit of 1024 components this is
    // (256 - 10) / 3 = 82, so 81 bones pass and 82 do not. UpdateBonePoses picks the route with
    // the same formula; change both together.
    bool SupportsBoneCount(int32_t b) const override { return b < (gGraphicsCaps.vertexUniformComponentLimit / 4 - 10) / 3; }

private:
    std::vector<float> m_Values;
};

class UniformBufferTFMethod final : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(1) {}
    ~UniformBufferTFMethod() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->Release();
    }
    // Takes a buffer from the manager for each new set of poses and gives back one that was never
    // drawn. The returned pointer is either mapped GL memory or the shared staging array, and
    // m_Mapped tells UploadBoneData which of the two was filled.
    float* ReserveBoneData(int32_t n) override
    {
        m_Bytes = size_t(n) * 4;
        if (m_Buffer != nullptr)
            m_Buffer->Release();
        m_Buffer = GetBufferManagerGLES30().AcquireBuffer(m_Bytes, kDynamicUniformBinding);
        m_Mapped = false;
        if (gGraphicsCaps.useMappedDynamicBuffers)
        {
            // The invalidate bit leaves the old content undefined, so the caller has to write the
            // whole range. A null result from Map falls through to the staging array.
            if (void* p = m_Buffer->Map(0, m_Bytes, GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT))
            {
                m_Mapped = true;
                return static_cast<float*>(p);
            }
        }
        std::vector<float>& staging = UniformBufferStaging();
        if (staging.size() < size_t(n))
            staging.resize(size_t(n));
        return staging.data();
    }
    void UploadBoneData() override
    {
        if (m_Buffer == nullptr)
            return;
        // GL may not draw from a buffer that is still mapped, so the unmap has to happen before
        // the draw.
        if (m_Mapped)
            m_Buffer->Unmap();
        else
            m_Buffer->Update(0, m_Bytes, UniformBufferStaging().data());
        m_Buffer->RecordUpdate();
    }
    void BindBoneData(GLint) override
    {
        // Binding point 0 is the one BuildProgram ties MtxBlock to; the location argument is not
        // needed here.
        if (m_Buffer != nullptr)
            gGL.BindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer->GetName());
    }
    // Runs after the draw. The use is recorded before the release, while the pointer is still
    // held, and the null pointer makes the next ReserveBoneData start with a fresh buffer.
    void ReleaseBoneData() override
    {
        if (m_Buffer == nullptr)
            return;
        m_Buffer->RecordUse();
        m_Buffer->Release();
        m_Buffer = nullptr;
    }
    bool SupportsBoneCount(int32_t b) const override
    {
        // A bone takes three vec4 of 16 bytes, which is 48 bytes. A block limit of 16384 bytes
        // therefore holds 341 bones.
        return gGraphicsCaps.uniformBufferSkinning && gGraphicsCaps.uniformBlockSizeLimit / 48 >= b;
    }

private:
    DataBufferGLES30* m_Buffer = nullptr;
    size_t m_Bytes = 0;
    bool m_Mapped = false;
};

class TextureTFMethod final : public TFMethod
{
public:
    // Bones as a float texture, three RGBA texels wide with one row per bone. Three textures take
    // turns, so new poses are not written into the texture the previous draw may still be reading.
    // Constructor and destructor both call GL and need a current context.
    TextureTFMethod() : TFMethod(2) { gGL.GenTextures(3, m_Textures); }
    ~TextureTFMethod() override { gGL.DeleteTextures(3, m_Textures); }
    float* ReserveBoneData(int32_t n) override
    {
        // Twelve floats make one bone, so this is the bone count: 192 floats give 16 rows.
        m_Rows = n / 12;
        std::vector<float>& staging = TextureStaging();
        if (staging.size() < size_t(n))
            staging.resize(size_t(n));
        return staging.data();
    }
    void UploadBoneData() override
    {
        gGL.BindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
        if (m_AllocatedRows[m_Current] < m_Rows)
        {
            // 32-bit float textures are not filterable in ES 3.0, so without nearest filtering the
            // texture would be incomplete and sampling it would not return the bones.
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            // Only level 0 exists; limiting the range to it keeps the texture complete.
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_Rows, 0, GL_RGBA, GL_FLOAT, TextureStaging().data());
        }
        else
        {
            gGL.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_Rows, GL_RGBA, GL_FLOAT, TextureStaging().data());
        }
        m_AllocatedRows[m_Current] = m_Rows;
    }
    void BindBoneData(GLint) override
    {
        gGL.ActiveTexture(GL_TEXTURE0);
        gGL.BindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
    }
    void ReleaseBoneData() override
    {
        gGL.BindTexture(GL_TEXTURE_2D, 0);
        // Moves on only after a draw, so poses updated twice before a draw go to the same texture.
        m_Current = (m_Current + 1) % 3;
    }
    // Each bone is one row, so the bone count is bounded by the largest texture height.
    bool SupportsBoneCount(int32_t b) const override { return gGraphicsCaps.textureSizeLimit >= b; }

private:
    GLuint m_Textures[3] = {0, 0, 0};
    int m_Current = 0;
    int32_t m_Rows = 0;
    int32_t m_AllocatedRows[3] = {0, 0, 0};
};

// ---- programs

const char kFragmentShader[] =
    "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

// The buffer is zeroed and GL gets one byte less than its size, so the text is terminated even
// when GL writes nothing. Longer logs are cut.
std::string InfoLog(GLuint object, bool program)
{
    char log[512];
    std::memset(log, 0, sizeof(log));
    if (program)
        gGL.GetProgramInfoLog(object, sizeof(log) - 1, nullptr, log);
    else
        gGL.GetShaderInfoLog(object, sizeof(log) - 1, nullptr, log);
    return log;
}

bool Compiled(GLuint shader)
{
    GLint ok = 0;
    gGL.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok == GL_TRUE;
}

// Resets the struct as well, so the caller is not left holding names of deleted objects.
void DeleteAttempt(TFSkinningProgram& p)
{
    // A failed attempt is not cached, so nothing else would delete it.
    if (p.program != 0)
        gGL.DeleteProgram(p.program);
    if (p.vertexShader != 0)
        gGL.DeleteShader(p.vertexShader);
    p = TFSkinningProgram();
}

// Compiles and links one program for a layout and looks up its locations. On failure it prints the
// log, leaves nothing in out and returns false; on success the caller owns both GL objects through
// out.
bool BuildProgram(uint32_t channels, int32_t bones, int32_t kind, int32_t boneCount, TFSkinningProgram& out)
{
    // ES 3.0 does not link a program without a fragment shader, although rasterization is off
    // during skinning. On failure the name goes back to 0, so the next build tries again.
    if (g_FragmentShader == 0)
    {
        g_FragmentShader = gGL.CreateShader(GL_FRAGMENT_SHADER);
        const char* text = kFragmentShader;
        gGL.ShaderSource(g_FragmentShader, 1, &text, nullptr);
        gGL.CompileShader(g_FragmentShader);
        if (!Compiled(g_FragmentShader))
        {
            ConsolePrintf("ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s",
                          InfoLog(g_FragmentShader, false).c_str());
            gGL.DeleteShader(g_FragmentShader);
            g_FragmentShader = 0;
            return false;
        }
    }
    out.program = gGL.CreateProgram();
    out.vertexShader = gGL.CreateShader(GL_VERTEX_SHADER);
    const std::string source = SkinningVertexShaderTextGLES3(channels, bones, kind, boneCount);
    const char* text = source.c_str();
    gGL.ShaderSource(out.vertexShader, 1, &text, nullptr);
    gGL.CompileShader(out.vertexShader);
    if (!Compiled(out.vertexShader))
    {
        ConsolePrintf("ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s", InfoLog(out.vertexShader, false).c_str());
        DeleteAttempt(out);
        return false;
    }
    gGL.AttachShader(out.program, out.vertexShader);
    gGL.AttachShader(out.program, g_FragmentShader);
    // The order here is the order of the values in the destination vertex. With all three channels
    // a vertex takes 12 + 12 + 16 = 40 bytes, the same as the source stride.
    const char* varyings[3];
    GLsizei count = 0;
    if (channels & kChannelPosition)
        varyings[count++] = "out_pos";
    if (channels & kChannelNormal)
        varyings[count++] = "out_normal";
    if (channels & kChannelTangent)
        varyings[count++] = "out_tangent";
    // Varyings take effect only at link time, so this call must come before LinkProgram.
    gGL.TransformFeedbackVaryings(out.program, count, varyings, GL_INTERLEAVED_ATTRIBS);
    gGL.LinkProgram(out.program);
    GLint linked = 0;
    gGL.GetProgramiv(out.program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        ConsolePrintf("ERROR: Unable to link Transform Feedback shader! Error: \n%s", InfoLog(out.program, true).c_str());
        DeleteAttempt(out);
        return false;
    }
    if (kind == 1)
    {
        // Holds a block index here and not a uniform location; the uniform-block route does not
        // use it when drawing.
        out.bonesLocation = GLint(gGL.GetUniformBlockIndex(out.program, "MtxBlock"));
        gGL.UniformBlockBinding(out.program, GLuint(out.bonesLocation), 0);
    }
    else if (kind == 2)
    {
        out.bonesLocation = gGL.GetUniformLocation(out.program, "bones");
        // Uniform1i acts on the program in use. The sampler value is stored in the program, so
        // setting unit 0 once is enough for later draws.
        UseGLProgram(out.program);
        gGL.Uniform1i(out.bonesLocation, 0);
    }
    else
    {
        out.bonesLocation = gGL.GetUniformLocation(out.program, "bones");
    }
    // Attributes the shader text leaves out give -1. PrepareSkinningProgram tests the same channel
    // bits and bone counts before it uses a location.
    out.vertexLocation = gGL.GetAttribLocation(out.program, "in_vertex");
    out.normalLocation = gGL.GetAttribLocation(out.program, "in_normal");
    out.tangentLocation = gGL.GetAttribLocation(out.program, "in_tangent");
    out.boneIndicesLocation = gGL.GetAttribLocation(out.program, "in_boneIndices");
    out.boneWeightsLocation = gGL.GetAttribLocation(out.program, "in_boneWeights");
    // Reading the error also clears it, so an error raised while building does not show up at a
    // later, unrelated check.
    gGL.GetError();
    return true;
}
} // namespace

// Packs the layout into separate bit ranges: channels from bit 0, bones per vertex from 16, route
// from 19, bone count from 25. Channels 0x23, 4 bones, route 1 and 16 bones give 0x200C0023. Keys
// stay distinct while channels are below 65536, bones per vertex below 8 and the route below 64.
uint64_t SkinningProgramKeyGLES3(uint32_t channelMap, int32_t bonesPerVertex, int32_t methodKind, int32_t boneCount)
{
    return uint64_t(channelMap) + uint64_t(uint32_t(bonesPerVertex)) * (uint64_t(1) << 16) +
           uint64_t(uint32_t(methodKind)) * (uint64_t(1) << 19) + uint64_t(uint32_t(boneCount)) * (uint64_t(1) << 25);
}

// Builds the text from channel bits M, bones per vertex B, route K and bone count N. The
// attribute, varying and uniform names must match those BuildProgram looks up. N is compiled in as
// a constant, which is why a new bone count needs another program.
std::string SkinningVertexShaderTextGLES3(uint32_t M, int32_t B, int32_t K, int32_t N)
{
    std::string s = "#version 300 es\n\nconst int max_bone_count = ";
    s += std::to_string(N);
    s += ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst highp float half_texel = 0.5 * max_bone_count_inv; \n"
         "in vec3 in_vertex;\n";
    if (M & kChannelNormal)
        s += "in vec3 in_normal;\n";
    if (M & kChannelTangent)
        s += "in vec4 in_tangent;\n";
    // Any count other than 2 or 4 is treated as one bone with full weight, and no weight attribute
    // is declared.
    if (B == 2)
        s += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (B == 4)
        s += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    else
        s += "in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (M & kChannelNormal)
        s += "out vec3 out_normal;\n";
    if (M & kChannelTangent)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    if (K == 1)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (K == 2)
        // A vertex shader's samplers default to low precision, which rounds
        // the bone rows to half floats.
        s += "uniform highp sampler2D bones;\n";
    else
        s += "uniform vec4 bones[max_bone_count*3];\n";
    // Indices come from mesh data: one past the bones would read outside the
    // array or texture, so they are clamped to the bones there are.
    s += "#define BONE_INDEX(idx) clamp(int(idx), 0, max_bone_count - 1)\n";
    // The macro body is put together from this piece, the route's piece and the closing vec4. None
    // of them may contain a line break before the closing bracket, because a macro ends with its
    // line.
    s += "#define GET_MATRIX(idx) ";
    // Each route fetches three rows of a bone. In the texture route 0.166, 0.5 and 0.833 hit the
    // centres of the three texels, and half_texel moves to the middle of the row: bone 5 of 16
    // reads at 5/16 + 1/32 = 0.34375, the centre of row 5 in a texture of 16 rows.
    if (K == 1)
        s += "mat4( Matrices.bones[BONE_INDEX(idx)*3 + 0], Matrices.bones[BONE_INDEX(idx)*3 + 1], Matrices.bones[BONE_INDEX(idx)*3 + 2]";
    else if (K == 2)
        s += "mat4("
             "textureLod(bones, vec2(0.166, (float(BONE_INDEX(idx)) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(BONE_INDEX(idx)) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(BONE_INDEX(idx)) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        s += "mat4( bones[BONE_INDEX(idx)*3 + 0], bones[BONE_INDEX(idx)*3 + 1], bones[BONE_INDEX(idx)*3 + 2]";
    // The bone rows are passed as matrix columns, so the result is a transposed matrix. The shader
    // therefore multiplies with the vector on the left; swapping the operands would give wrong
    // positions.
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (B == 2 || B == 4)
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        // The further bones are added only when their weight is positive, which saves fetching
        // matrices that contribute nothing.
        s += "\tif(in_boneWeights[1] > 0.0)\n";
        s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (B == 4)
        {
            s += "\tif(in_boneWeights[2] > 0.0)\n";
            s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            s += "\tif(in_boneWeights[3] > 0.0)\n";
            s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    else
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // With w at 0 the bone's translation drops out and only rotation and scale act on the
    // direction. The transformed w is 0 too, so normalizing the vec4 gives the same result as
    // normalizing xyz.
    if (M & kChannelNormal)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    // The tangent's w is passed through unchanged.
    if (M & kChannelTangent)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

// ---- the info

TransformFeedbackSkinningInfo::TransformFeedbackSkinningInfo(GfxDeviceGLES30& device)
    : m_Device(device)
{
}

// Leaves the queue first, since a later flush would otherwise call through a dangling pointer. The
// program is not deleted here because the cache owns it.
TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    RemoveFromQueue(this);
    if (m_SourceBuffer != 0)
        gGL.DeleteBuffers(1, &m_SourceBuffer);
    if (m_VertexArray != 0)
        gGL.DeleteVertexArrays(1, &m_VertexArray);
    if (m_TransformFeedback != 0)
        gGL.DeleteTransformFeedbacks(1, &m_TransformFeedback);
    if (m_Method != nullptr)
        TEVLO_DELETE(m_Method, kMemGfxDevice);
}

// DrawSkinningPass looks up the destination at flush time, so a skin queued for the old buffer
// would write into the new one. Setting the same buffer again keeps the queued skin.
void TransformFeedbackSkinningInfo::SetDestVBO(VBO* vbo)
{
    if (vbo != m_DestVBO)
        RemoveFromQueue(this);
    m_DestVBO = vbo;
}

// Size of one packed source vertex in 4-byte words: the vertex, then one index for a single bone,
// or as many weights as indices for 2 or 4 bones. A 40-byte vertex with 4 bones takes 10 + 8 = 18
// words, or 72 bytes.
int32_t TransformFeedbackSkinningInfo::SourceWords() const
{
    return m_Stride / 4 + (m_BonesPerVertex == 1 ? 1 : m_BonesPerVertex == 2 ? 4 : 8);
}

// Position is counted unconditionally. Position and normal expect a stride of 24, and adding the
// tangent makes it 40.
bool TransformFeedbackSkinningInfo::LayoutIsValid() const
{
    // The attribute offsets follow from the channels, the copy from the
    // stride: the two must describe the same vertex.
    const int32_t expected = 12 + ((m_ChannelMap & kChannelNormal) ? 12 : 0) + ((m_ChannelMap & kChannelTangent) ? 16 : 0);
    return m_Stride == expected && m_VertexCount >= 0;
}

// Returns true when the buffer is new or its storage was replaced, which means its content is
// undefined and must be uploaded. Storage grows under the same GL name, so a vertex array that
// already refers to it stays attached.
bool TransformFeedbackSkinningInfo::EnsureSkinSourceBuffer()
{
    bool created = false;
    if (m_SourceBuffer == 0)
    {
        gGL.GenBuffers(1, &m_SourceBuffer);
        created = true;
    }
    // Computed in 64 bits so that a large mesh does not overflow the product.
    const int64_t size = int64_t(SourceWords()) * int64_t(m_VertexCount) * 4;
    if (m_SourceCapacity >= size)
        return created;
    gGL.BindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
    gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), nullptr, GL_STATIC_DRAW);
    m_SourceCapacity = size;
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// Interleaves vertices and influences into one array and uploads it. A layout that does not match
// clears m_HasSource, which makes CanSkinOnGPU false; null input leaves the earlier state as it
// was.
void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertexData, const void* influences, bool force)
{
    if (!LayoutIsValid())
    {
        ErrorString(FormatString("GPU skinning: a stride of %d bytes does not match the vertex channels 0x%x", int(m_Stride),
                                 unsigned(m_ChannelMap)));
        m_HasSource = false;
        return;
    }
    if (vertexData == nullptr || influences == nullptr)
        return;
    // The buffer check runs first even when force is set, because it also creates the storage.
    // Without force, data is uploaded only into new storage.
    if (!EnsureSkinSourceBuffer() && !force)
        return;
    const int32_t words = SourceWords();
    const size_t total = size_t(words) * size_t(m_VertexCount);
    std::vector<uint32_t> staging(total, 0u);
    const size_t vertexBytes = size_t(m_Stride) & ~size_t(3);
    // Both inputs are read tightly packed. With 2 or 4 bones the weights come before the indices,
    // and PrepareSkinningProgram sets its attribute offsets in that order.
    const size_t influenceBytes = m_BonesPerVertex == 2 ? 16 : m_BonesPerVertex == 4 ? 32 : 4;
    const uint8_t* vertex = static_cast<const uint8_t*>(vertexData);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    for (int32_t v = 0; v < m_VertexCount; ++v)
    {
        uint8_t* out = reinterpret_cast<uint8_t*>(staging.data() + size_t(v) * words);
        std::memcpy(out, vertex, vertexBytes);
        vertex += vertexBytes;
        std::memcpy(out + vertexBytes, influence, influenceBytes);
        influence += influenceBytes;
    }
    gGL.BindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
    const GLsizeiptr bytes = GLsizeiptr(total * 4);
    if (gGraphicsCaps.useMapBufferRangeUpdates)
        gGL.BufferData(GL_ARRAY_BUFFER, bytes, staging.data(), GL_STATIC_DRAW);
    else
        gGL.BufferSubData(GL_ARRAY_BUFFER, 0, bytes, staging.data());
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    m_HasSource = true;
}

// Needs a chosen route and m_BoneCount already rounded up. It stores each 4x4 matrix as its first
// three rows, 12 floats per bone.
void TransformFeedbackSkinningInfo::WriteBonePoses(int32_t count, const float poses[][16])
{
    float* p = m_Method->ReserveBoneData(m_BoneCount * 12);
    const int32_t written = std::min(m_BoneCount, count);
    // The poses are column by column and the output is row by row. The x translation at
    // poses[bone][12] (c = 3, r = 0) goes to p[12 * bone + 3]. The last row is left out because
    // the shader supplies it as a constant.
    for (int32_t bone = 0; bone < written; ++bone)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p[12 * bone + 4 * r + c] = poses[bone][c * 4 + r];
    // Clamped indices may land on the rows past the bones: they read as zero.
    if (written < m_BoneCount)
        std::memset(p + 12 * written, 0, size_t(m_BoneCount - written) * 12 * sizeof(float));
    m_Method->UploadBoneData();
}

// Chooses the bone route, uploads the poses and makes sure that a program and a vertex array exist
// for the count. An empty or null input changes nothing.
void TransformFeedbackSkinningInfo::UpdateBonePoses(int32_t count, const float poses[][16])
{
    if (count <= 0 || poses == nullptr)
        return;
    // Rounds up to a multiple of 8, so 9 to 16 bones share one program variant and small changes
    // in the count do not trigger a new build.
    const int32_t rounded = (count + 7) / 8 * 8;
    // A route that still supports the new count is kept; otherwise it is deleted and chosen again
    // below. The vertex array goes in both cases, since a zero name is what makes
    // PrepareSkinningProgram run again, and a failed build gets another try with the new count.
    if (rounded != m_BoneCount && m_Method != nullptr)
    {
        if (!m_Method->SupportsBoneCount(rounded))
        {
            TEVLO_DELETE(m_Method, kMemGfxDevice);
            m_Method = nullptr;
        }
        if (m_VertexArray != 0)
            gGL.DeleteVertexArrays(1, &m_VertexArray);
        m_VertexArray = 0;
        m_ProgramFailed = false;
    }
    m_BoneCount = rounded;
    if (m_Method == nullptr)
    {
        // Tries uniforms, then a uniform block, then the texture. With 1024 uniform components 80
        // bones still fit the uniforms; 88 bones need 88 * 48 = 4224 bytes of a block, or go to
        // the texture.
        if (rounded < (gGraphicsCaps.vertexUniformComponentLimit / 4 - 10) / 3)
            m_Method = TEVLO_NEW(UniformTFMethod, kMemGfxDevice)();
        else if (gGraphicsCaps.uniformBufferSkinning && gGraphicsCaps.uniformBlockSizeLimit / 48 >= rounded)
            m_Method = TEVLO_NEW(UniformBufferTFMethod, kMemGfxDevice)();
        else
            m_Method = TEVLO_NEW(TextureTFMethod, kMemGfxDevice)();
    }
    WriteBonePoses(count, poses);
    PrepareSkinningProgram();
}

// Does its work once per bone count: an existing vertex array means all is ready, and
// m_ProgramFailed stops a broken shader from being compiled again with every pose update.
void TransformFeedbackSkinningInfo::PrepareSkinningProgram()
{
    if (m_VertexArray != 0 || m_ProgramFailed)
        return;
    const uint64_t key = SkinningProgramKeyGLES3(m_ChannelMap, m_BonesPerVertex, m_Method->kind, m_BoneCount);
    auto it = ProgramCache().find(key);
    if (it == ProgramCache().end())
    {
        TFSkinningProgram program;
        if (!BuildProgram(m_ChannelMap, m_BonesPerVertex, m_Method->kind, m_BoneCount, program))
        {
            // Without a program this mesh is skinned on the CPU.
            m_Program = nullptr;
            m_ProgramFailed = true;
            RemoveFromQueue(this);
            return;
        }
        it = ProgramCache().emplace(key, program).first;
    }
    // The nodes of a std::map do not move, so this pointer stays good while other programs are
    // added.
    m_Program = &it->second;
    const TFSkinningProgram& p = *m_Program;
    gGL.GenVertexArrays(1, &m_VertexArray);
    gGL.BindVertexArray(m_VertexArray);
    // VertexAttribPointer records the buffer bound at this moment, so the source buffer must exist
    // and be bound before the attributes are set.
    gGL.BindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
    const GLsizei stride = GLsizei(SourceWords() * 4);
    auto offset = [](size_t o) { return reinterpret_cast<const void*>(o); };
    size_t o = 0;
    gGL.VertexAttribPointer(GLuint(p.vertexLocation), 3, GL_FLOAT, GL_FALSE, stride, offset(0));
    gGL.EnableVertexAttribArray(GLuint(p.vertexLocation));
    // From here on the offsets follow the packed vertex. With normal, tangent and 4 bones the
    // normal is at 12, the tangent at 24, the weights at 40 and the indices at 56, within a stride
    // of 72.
    o = 12;
    if (m_ChannelMap & kChannelNormal)
    {
        gGL.VertexAttribPointer(GLuint(p.normalLocation), 3, GL_FLOAT, GL_FALSE, stride, offset(o));
        gGL.EnableVertexAttribArray(GLuint(p.normalLocation));
        o += 12;
    }
    if (m_ChannelMap & kChannelTangent)
    {
        gGL.VertexAttribPointer(GLuint(p.tangentLocation), 4, GL_FLOAT, GL_FALSE, stride, offset(o));
        gGL.EnableVertexAttribArray(GLuint(p.tangentLocation));
        o += 16;
    }
    GLint components = 1;
    if (m_BonesPerVertex == 2 || m_BonesPerVertex == 4)
    {
        components = m_BonesPerVertex;
        gGL.VertexAttribPointer(GLuint(p.boneWeightsLocation), components, GL_FLOAT, GL_FALSE, stride, offset(o));
        gGL.EnableVertexAttribArray(GLuint(p.boneWeightsLocation));
        o += size_t(components) * 4;
    }
    // The integer form is needed because the shader declares the indices as int;
    // VertexAttribPointer would turn them into floats.
    gGL.VertexAttribIPointer(GLuint(p.boneIndicesLocation), components, GL_INT, stride, offset(o));
    gGL.EnableVertexAttribArray(GLuint(p.boneIndicesLocation));
    gGL.BindVertexArray(0);
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
}

// Does not look at the program, so it can be true before the first bone poses arrive. SkinOnGPU
// checks for the program itself.
bool TransformFeedbackSkinningInfo::CanSkinOnGPU() const { return m_HasSource && !m_ProgramFailed && LayoutIsValid(); }

// Queues the skin and draws nothing until a flush. The flush runs even when this info is not
// ready, so the skins queued before it are still drawn.
void TransformFeedbackSkinningInfo::SkinOnGPU(bool flush)
{
    if (m_Program != nullptr && m_VertexArray != 0 && m_HasSource && m_DestVBO != nullptr)
    {
        if (m_TransformFeedback == 0)
            gGL.GenTransformFeedbacks(1, &m_TransformFeedback);
        // The feedback object belongs to this info alone, so keys of different infos do not
        // collide. Queueing again under the same key keeps the one entry, and the mesh is drawn
        // once.
        Queue().emplace(QueueKey(m_Program->program, m_TransformFeedback), this);
        ++g_QueuedCount;
    }
    if (flush)
        FlushSkinningQueueGLES3();
}

// Expects rasterizer discard to be on already, as FlushSkinningQueueGLES3 sets it.
void TransformFeedbackSkinningInfo::DrawSkinningPass()
{
    const GLuint destination = g_DestinationQuery != nullptr ? g_DestinationQuery(m_DestVBO) : 0;
    if (destination == 0 || m_Program == nullptr)
        return;
    if (gGraphicsCaps.isMaliEmulator)
        gGL.Flush();
    // The feedback object is bound before the buffer because the indexed buffer binding is stored
    // in the bound object.
    gGL.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, m_TransformFeedback);
    gGL.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, destination);
    UseGLProgram(m_Program->program);
    if (m_Method->kind == 2)
        m_Device.BindTextureUnit0GLES(GL_TEXTURE_2D, 0);
    m_Method->BindBoneData(m_Program->bonesLocation);
    gGL.BindVertexArray(m_VertexArray);
    // One point per source vertex makes the feedback write one destination vertex for each, in the
    // same order.
    gGL.BeginTransformFeedback(GL_POINTS);
    gGL.DrawArrays(GL_POINTS, 0, m_VertexCount);
    gGL.EndTransformFeedback();
    gGL.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    m_Method->ReleaseBoneData();
    gGL.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
}

// ---- queue and cache

void SetSkinDestinationBufferQueryGLES3(SkinDestinationBufferQueryGLES3 query) { g_DestinationQuery = query; }

// With an empty queue it returns without touching GL state. Otherwise it draws all queued skins
// and then resets the bindings, so later draws do not write into a destination or use a skinning
// vertex array.
void FlushSkinningQueueGLES3()
{
    if (Queue().empty())
    {
        g_QueuedCount = 0;
        return;
    }
    gGL.Enable(GL_RASTERIZER_DISCARD);
    // Drawing may not change the queue: take it first.
    std::map<QueueKey, TransformFeedbackSkinningInfo*> queue;
    // The shared queue is empty during the loop, so a change to it cannot invalidate the iterator
    // here.
    queue.swap(Queue());
    for (auto& entry : queue)
        entry.second->DrawSkinningPass();
    g_QueuedCount = 0;
    gGL.Disable(GL_RASTERIZER_DISCARD);
    gGL.BindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    gGL.BindVertexArray(0);
    gGL.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    gGL.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}

void ForgetSkinDestinationGLES3(VBO* destination)
{
    for (auto it = Queue().begin(); it != Queue().end();)
    {
        if (it->second->GetDestVBO() == destination)
        {
            TransformFeedbackSkinningInfo* info = it->second;
            // The entry is erased before SetDestVBO, because SetDestVBO calls RemoveFromQueue and
            // would erase the element the iterator stands on.
            it = Queue().erase(it);
            info->SetDestVBO(nullptr);
        }
        else
            ++it;
    }
}

size_t GetSkinningQueueLengthGLES3() { return Queue().size(); }

void ClearSkinningProgramsGLES3()
{
    for (auto& entry : ProgramCache())
    {
        if (entry.second.program != 0)
            gGL.DeleteProgram(entry.second.program);
        if (entry.second.vertexShader != 0)
            gGL.DeleteShader(entry.second.vertexShader);
    }
    ProgramCache().clear();
    if (g_FragmentShader != 0)
        gGL.DeleteShader(g_FragmentShader);
    // With the name at 0, the next BuildProgram compiles the shader again.
    g_FragmentShader = 0;
}

size_t GetSkinningProgramCountGLES3() { return ProgramCache().size(); }

// ---- the ES 3.0 device's skinning operations

GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
{
    // Callers get null when GPU skinning is not supported, and the device functions below ignore a
    // null info.
    if (!gGraphicsCaps.gpuSkinningSupported)
        return nullptr;
    return TEVLO_NEW(TransformFeedbackSkinningInfo, kMemGfxDevice)(*this);
}

void GfxDeviceGLES30::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    if (info != nullptr)
        TEVLO_DELETE(info, kMemGfxDevice);
}

void GfxDeviceGLES30::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (info != nullptr)
        info->SkinOnGPU(lastThisFrame);
}

// The dirty flag becomes force: when it is false, data is still uploaded if the source storage had
// to be created or enlarged.
void GfxDeviceGLES30::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty)
{
    if (info != nullptr)
        info->UpdateSourceData(vertData, skinData, dirty);
}

void GfxDeviceGLES30::UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const float poses[][16])
{
    if (info != nullptr)
        info->UpdateBonePoses(boneCount, poses);
}
