#include "Runtime/GfxDevice/GLES/ConstantBuffersGLES.h"
#include <cstring>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
// Uniform buffers are accounted under their GL name with 0xB in the top
// four bits.
void* AccountingKey(GLuint name)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>((name & 0x0FFFFFFFu) | 0xB0000000u));
}
} // namespace

ConstantBuffersGLES::~ConstantBuffersGLES() { Clear(); }

void ConstantBuffersGLES::Create(int32_t id, int32_t size)
{
    if (size <= 0)
    {
        ErrorString("Constant buffer of no size");
        return;
    }
    const Key key{id, size};
    for (const Key& k : m_Keys)
        if (k == key)
            return;
    Buffer buffer;
    buffer.size = static_cast<size_t>(size);
    buffer.data = static_cast<uint8_t*>(TEVLO_MALLOC(kMemGfxDevice, buffer.size));
    std::memset(buffer.data, 0, buffer.size);
    if (gGL.GenBuffers != nullptr)
    {
        gGL.GenBuffers(1, &buffer.name);
        gGL.BindBuffer(GL_UNIFORM_BUFFER, buffer.name);
        gGL.BufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(buffer.size), nullptr, GL_DYNAMIC_DRAW);
        RegisterExternalAllocation(AccountingKey(buffer.name), buffer.size, nullptr, __FILE__, __LINE__);
    }
    m_Buffers.push_back(buffer);
    m_Keys.push_back(key);
}

int32_t ConstantBuffersGLES::FindAndBind(int32_t id, int32_t bindingIndex, int32_t size)
{
    const Key key{id, size};
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (!(m_Keys[i] == key))
            continue;
        if (bindingIndex >= 0)
            m_Buffers[i].bindingIndex = static_cast<int16_t>(bindingIndex > INT16_MAX ? INT16_MAX : bindingIndex);
        return static_cast<int32_t>(i);
    }
    return -1;
}

void ConstantBuffersGLES::Write(int32_t index, size_t offset, const void* data, size_t length)
{
    if (!IsValid(index) || data == nullptr)
        return;
    Buffer& buffer = m_Buffers[index];
    if (offset > buffer.size || length > buffer.size - offset)
    {
        ErrorString("Constant buffer write outside the buffer");
        return;
    }
    if (std::memcmp(buffer.data + offset, data, length) == 0)
        return;
    std::memcpy(buffer.data + offset, data, length);
    buffer.dirty = true;
}

void ConstantBuffersGLES::ResetBindings()
{
    for (Buffer& buffer : m_Buffers)
        buffer.bindingIndex = -1;
}

void ConstantBuffersGLES::Commit()
{
    for (Buffer& buffer : m_Buffers)
    {
        if (buffer.dirty)
        {
            gGL.BindBuffer(GL_UNIFORM_BUFFER, buffer.name);
            gGL.BufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(buffer.size), buffer.data, GL_DYNAMIC_DRAW);
        }
        if (buffer.bindingIndex >= 0 && gGL.BindBufferBase != nullptr)
            gGL.BindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(buffer.bindingIndex), buffer.name);
        buffer.dirty = false;
    }
}

void ConstantBuffersGLES::Clear()
{
    for (Buffer& buffer : m_Buffers)
    {
        TEVLO_FREE(kMemGfxDevice, buffer.data);
        if (buffer.name != 0)
        {
            UnregisterExternalAllocation(AccountingKey(buffer.name));
            if (gGL.DeleteBuffers != nullptr)
                gGL.DeleteBuffers(1, &buffer.name);
        }
    }
    m_Buffers.clear();
    m_Keys.clear();
}

void ConstantBuffersGLES::ForgetGLNames()
{
    for (Buffer& buffer : m_Buffers)
    {
        if (buffer.name != 0)
            UnregisterExternalAllocation(AccountingKey(buffer.name));
        buffer.name = 0;
    }
}

int32_t ConstantBuffersGLES::GetSize(int32_t index) const { return IsValid(index) ? static_cast<int32_t>(m_Buffers[index].size) : 0; }
GLuint ConstantBuffersGLES::GetName(int32_t index) const { return IsValid(index) ? m_Buffers[index].name : 0; }
bool ConstantBuffersGLES::IsDirty(int32_t index) const { return IsValid(index) && m_Buffers[index].dirty; }
int32_t ConstantBuffersGLES::GetBindingIndex(int32_t index) const { return IsValid(index) ? m_Buffers[index].bindingIndex : -1; }
const uint8_t* ConstantBuffersGLES::GetData(int32_t index) const { return IsValid(index) ? m_Buffers[index].data : nullptr; }
