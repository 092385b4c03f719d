#pragma once
#include <cstdint>
#include "Libraries/UI/Collections.h"
#include "ScriptApi/UI/UIEventQueries.h"
#include "ScriptApi/UI/UIScriptClasses.h"

// The layout walks' view of a rect's components of one interface: the
// enabled ones (what GetComponents with the disabled behaviours stripped
// gives), copied before any of them runs, so that what they do to the object
// model leaves the walk's list as it was.
namespace TevloEngine::UI
{
class EnabledLayoutComponents
{
public:
    EnabledLayoutComponents(RectTransform* rect, ScriptClass* interfaceClass)
    {
        // Most rects have one or two: those stay on the stack, where the
        // collector sees them, and only a rect with more takes a pooled list.
        m_Count = CopyEnabledComponentsOfClass(rect, interfaceClass, m_Inline, kInline);
        if (m_Count > kInline)
        {
            m_List = ComponentListPool::Get();
            AppendEnabledComponentsOfClass(rect, interfaceClass, m_List);
            m_Count = m_List->_size;
        }
    }
    EnabledLayoutComponents(const EnabledLayoutComponents&) = delete;
    EnabledLayoutComponents& operator=(const EnabledLayoutComponents&) = delete;

    int32_t Count() const { return m_Count; }
    Component* At(int32_t i) const
    {
        return m_List != nullptr ? m_List->Items()->Data()[i] : static_cast<Component*>(m_Inline[i]);
    }
    // Gives a pooled list back. Not done while an exception unwinds (pool
    // code must not run then): such a list is left to the collector.
    void Release()
    {
        if (m_List != nullptr)
            ComponentListPool::Release(m_List);
        m_List = nullptr;
    }

private:
    static constexpr int kInline = 8;
    ScriptObject* m_Inline[kInline];
    ScriptListOf<Component*>* m_List = nullptr;
    int32_t m_Count = 0;
};
} // namespace TevloEngine::UI
