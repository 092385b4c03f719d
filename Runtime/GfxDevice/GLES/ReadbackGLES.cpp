/*
 * Clips a read-back rectangle against surface and destination, then reads RGBA bytes from the
 * bound framebuffer into caller memory. The two steps are separate: the read does no clipping
 * itself, so a region that may reach outside has to be clipped first.
 */
#include "Runtime/GfxDevice/GLES/ReadbackGLES.h"
#include <algorithm>
#include <cstring>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
// Clips one axis, moving start and dest together. Start -10, length 100, dest 0 becomes 0, 90, 10;
// a surface of 50 and a destination of 40 then leave 30. The length may end at zero or below,
// which the caller tests.
void ClipAxis(int64_t& start, int64_t& length, int64_t& dest, int64_t limit, int64_t destLimit)
{
    if (start < 0)
    {
        dest -= start;
        length += start;
        start = 0;
    }
    if (dest < 0)
    {
        start -= dest;
        length += dest;
        dest = 0;
    }
    length = std::min(length, limit - start);
    length = std::min(length, destLimit - dest);
}

// Errors left by earlier calls must not be taken for the read's own.
void DrainGLErrors()
{
    // Bounded, so a context that keeps reporting errors cannot hang the loop.
    for (int i = 0; i < 16 && gGL.GetError() != GL_NO_ERROR; ++i)
    {
    }
}
} // namespace

bool ClipReadbackRegionGLES(ReadbackRegionGLES& r, int64_t surfaceWidth, int64_t surfaceHeight, int64_t destWidth, int64_t destHeight)
{
    if (r.width <= 0 || r.height <= 0)
        return false;
    ClipAxis(r.x, r.width, r.destX, surfaceWidth, destWidth);
    ClipAxis(r.y, r.height, r.destY, surfaceHeight, destHeight);
    return r.width > 0 && r.height > 0;
}

bool ReadPixelsRGBA32GLES(int x, int y, int width, int height, uint8_t* dest, int64_t rowBytes)
{
    if (dest == nullptr || width <= 0 || height <= 0)
        return false;
    const int64_t tight = int64_t(width) * 4;
    DrainGLErrors();
    // An alignment of 8 would pad a 3-pixel row from 12 to 16 bytes.
    gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    GLenum error = GL_NO_ERROR;
    if (rowBytes == tight)
    {
        gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, dest);
        error = gGL.GetError();
    }
    else
    {
        // ES 2.0 has no pack row length, so other pitches are read tightly and copied row by row.
        // On a GL error dest stays untouched.
        const size_t bytes = size_t(tight) * size_t(height);
        uint8_t* buffer = static_cast<uint8_t*>(TEVLO_MALLOC_NULL(kMemGfxDevice, bytes));
        if (buffer == nullptr)
        {
            ErrorString("Read-back: out of memory");
            return false;
        }
        gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
        error = gGL.GetError();
        if (error == GL_NO_ERROR)
            for (int row = 0; row < height; ++row)
                std::memcpy(dest + int64_t(row) * rowBytes, buffer + int64_t(row) * tight, size_t(tight));
        TEVLO_FREE(kMemGfxDevice, buffer);
    }
    if (error != GL_NO_ERROR)
    {
        ErrorString(FormatString("Reading pixels failed (GL error 0x%04X)", unsigned(error)));
        return false;
    }
    return true;
}
