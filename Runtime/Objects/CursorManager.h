#pragma once
#include <functional>
#include <map>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Objects/PPtr.h"

// The cursors made from textures, one record per texture, and the default
// cursor. The devices this system targets show no pointer, so nothing is
// drawn from the records: they keep what the project asked for.
class CursorManager
{
public:
    struct Cursor
    {
        // Held by instance ID, so that a texture destroyed meanwhile reads
        // back as none instead of a dangling pointer.
        PPtr<Object> texture;
        Vector2f hotspot;
    };
    using CursorMap = std::map<int, Cursor, std::less<int>, StlAllocatorWithLabel<std::pair<const int, Cursor>, kMemManager>>;

    CursorManager() = default;
    CursorManager(const CursorManager&) = delete;
    CursorManager& operator=(const CursorManager&) = delete;

    // A null texture leaves the default cursor without a texture (the
    // platform's own pointer); the texture's record keeps the last hotspot
    // given for it.
    void SetDefaultCursor(Object* texture, float hotspotX, float hotspotY);

    // Null when the default cursor has no texture or its texture is gone.
    Object* GetDefaultCursorTexture() const { return m_DefaultCursor.texture.Get(); }
    Vector2f GetDefaultCursorHotspot() const { return m_DefaultCursor.hotspot; }
    // Texture instance ID to the record kept for that texture.
    const CursorMap& GetCursors() const { return m_Cursors; }

private:
    CursorMap m_Cursors;
    Cursor m_DefaultCursor;
};

// The one cursor manager, made on first use.
CursorManager& GetCursorManager();
// Frees the records and the manager; the next GetCursorManager makes a new
// one.
void ReleaseCursorManager();
