#include "Runtime/Objects/CursorManager.h"

namespace
{
CursorManager* g_CursorManager = nullptr;
}

void CursorManager::SetDefaultCursor(Object* texture, float hotspotX, float hotspotY)
{
    m_DefaultCursor.texture = PPtr<Object>(texture);
    m_DefaultCursor.hotspot = Vector2f(hotspotX, hotspotY);
    if (texture != nullptr)
        m_Cursors[texture->GetInstanceID()] = m_DefaultCursor;
}

CursorManager& GetCursorManager()
{
    if (g_CursorManager == nullptr)
        g_CursorManager = TEVLO_NEW(CursorManager, kMemManager)();
    return *g_CursorManager;
}

void ReleaseCursorManager()
{
    // Fetched through the accessor even when nothing used it, so that every
    // clean-up ends with the same state: no manager until the next use.
    CursorManager& manager = GetCursorManager();
    TEVLO_DELETE(&manager, kMemManager);
    g_CursorManager = nullptr;
}
