#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Platform/GLES/GLESHeaders.h"

// The uniform buffers of the ES 3.0 device: one per (block name id, block
// size), shared by every program that declares such a block, each with a
// CPU copy that draws write into and that is uploaded only when it changed.
// A buffer's position in the set is its handle between FindAndBind, Write
// and Commit.
class ConstantBuffersGLES
{
public:
    ConstantBuffersGLES() = default;
    ~ConstantBuffersGLES();
    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    // Makes sure a buffer for (id, size) exists.
    void Create(int32_t id, int32_t size);
    // The buffer's index, or -1; a binding index of 0 or more is kept for the
    // next Commit.
    int32_t FindAndBind(int32_t id, int32_t bindingIndex, int32_t size);
    // Writes `length` bytes at `offset`; marks the buffer dirty only when the
    // bytes change. Writes outside the buffer are refused.
    void Write(int32_t buffer, size_t offset, const void* data, size_t length);
    void ResetBindings();
    // Uploads the dirty buffers and binds those with a binding index.
    void Commit();
    // Frees the copies and deletes the GL buffers.
    void Clear();
    // Forgets the GL names without deleting them (the context is gone).
    void ForgetGLNames();

    size_t GetBufferCount() const { return m_Buffers.size(); }
    int32_t GetSize(int32_t buffer) const;
    GLuint GetName(int32_t buffer) const;
    bool IsDirty(int32_t buffer) const;
    int32_t GetBindingIndex(int32_t buffer) const;
    const uint8_t* GetData(int32_t buffer) const;

private:
    // Keyed on the id and the size themselves: packing them into one 32-bit
    // word (id | size << 16) wraps a 64 KiB block to size 0.
    struct Key
    {
        int32_t id;
        int32_t size;
        bool operator==(const Key&) const = default;
    };
    struct Buffer
    {
        uint8_t* data = nullptr;
        size_t size = 0;
        GLuint name = 0;
        int16_t bindingIndex = -1;
        bool dirty = true;
    };
    bool IsValid(int32_t buffer) const { return buffer >= 0 && static_cast<size_t>(buffer) < m_Buffers.size(); }

    std::vector<Key> m_Keys;
    std::vector<Buffer> m_Buffers;
};
