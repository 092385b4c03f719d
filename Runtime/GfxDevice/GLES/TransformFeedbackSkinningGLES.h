#pragma once
#include <cstdint>
#include <string>
#include "Platform/GLES/GLESHeaders.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"

class DataBufferGLES30;
class GfxDeviceGLES30;
class VBO;

// GPU skinning on ES 3.0: a vertex-only program reads the undeformed
// vertices from the info's own buffer, blends up to four bone matrices and
// writes position, normal and tangent by transform feedback into the
// destination vertex buffer. All skins of a frame are drawn together.

// The bone-matrix routes.
class TFMethod
{
public:
    explicit TFMethod(int32_t k) : kind(k) {}
    virtual ~TFMethod() = default;
    virtual float* ReserveBoneData(int32_t floatCount) = 0;
    virtual void UploadBoneData() = 0;
    virtual void BindBoneData(GLint location) = 0;
    virtual void ReleaseBoneData() = 0;
    virtual bool SupportsBoneCount(int32_t boneCount) const = 0;

    const int32_t kind; // 0 uniform array, 1 uniform block, 2 texture
};

struct TFSkinningProgram
{
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLint bonesLocation = -1;
    GLint vertexLocation = -1, normalLocation = -1, tangentLocation = -1, boneIndicesLocation = -1, boneWeightsLocation = -1;
};

class TransformFeedbackSkinningInfo final : public GPUSkinningInfo
{
public:
    explicit TransformFeedbackSkinningInfo(GfxDeviceGLES30& device);
    ~TransformFeedbackSkinningInfo() override;

    void SetDestVBO(VBO* vbo) override;
    void UpdateSourceData(const void* vertexData, const void* influences, bool force) override;
    void UpdateBonePoses(int32_t boneCount, const float poses[][16]) override;
    void SkinOnGPU(bool flush) override;
    bool CanSkinOnGPU() const override;

    // For the queue and the tests.
    int32_t GetBoneCount() const { return m_BoneCount; }
    const TFMethod* GetMethod() const { return m_Method; }
    const TFSkinningProgram* GetProgram() const { return m_Program; }
    GLuint GetSourceBuffer() const { return m_SourceBuffer; }
    void DrawSkinningPass();

private:
    int32_t SourceWords() const;
    bool LayoutIsValid() const;
    bool EnsureSkinSourceBuffer();
    void WriteBonePoses(int32_t count, const float poses[][16]);
    void PrepareSkinningProgram();

    GfxDeviceGLES30& m_Device;
    GLuint m_SourceBuffer = 0;
    int64_t m_SourceCapacity = 0;
    bool m_HasSource = false;
    TFMethod* m_Method = nullptr;
    int32_t m_BoneCount = 0;
    GLuint m_VertexArray = 0;
    GLuint m_TransformFeedback = 0;
    const TFSkinningProgram* m_Program = nullptr;
    bool m_ProgramFailed = false;
};

// The GL buffer that receives a destination vertex buffer's skinned
// vertices; the vertex buffers install it. Without it nothing is skinned.
using SkinDestinationBufferQueryGLES3 = GLuint (*)(VBO* destination);
void SetSkinDestinationBufferQueryGLES3(SkinDestinationBufferQueryGLES3 query);

// Draws every queued skin now (the device calls it at the end of a frame).
void FlushSkinningQueueGLES3();
// Drops queued skins that write into the buffer; its owner is destroying it.
void ForgetSkinDestinationGLES3(VBO* destination);
size_t GetSkinningQueueLengthGLES3();
// Deletes the cached programs and the shared fragment shader.
void ClearSkinningProgramsGLES3();
size_t GetSkinningProgramCountGLES3();
// The program-cache key of a layout.
uint64_t SkinningProgramKeyGLES3(uint32_t channelMap, int32_t bonesPerVertex, int32_t methodKind, int32_t boneCount);
// The vertex program's text for a layout.
std::string SkinningVertexShaderTextGLES3(uint32_t channelMap, int32_t bonesPerVertex, int32_t methodKind, int32_t boneCount);
