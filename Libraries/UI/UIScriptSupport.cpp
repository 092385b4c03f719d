/*
 * Finds the implementation a class uses for a method, asking the runtime just once per class and
 * method pair. A request tries a table of 256 slots, then a map that keeps the answers, and last
 * the runtime. Both stores are static and take no lock, so the calls must stay on one thread.
 */
#include "Libraries/UI/UIScriptSupport.h"
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>

namespace TevloEngine::UI::Support
{
namespace
{
struct PairHash
{
    size_t operator()(const std::pair<const ScriptClass*, const ScriptMethod*>& p) const
    {
        return std::hash<const void*>()(p.first) * 31u ^ std::hash<const void*>()(p.second);
    }
};
} // namespace

ScriptMethod* ResolveOverride(const ScriptObject* self, const ScriptMethod* method)
{
    // A direct-mapped cache in front of the map: a layout pass, a graphic
    // rebuild or a dispatch asks the same few pairs over and over.
    struct Recent
    {
        const ScriptClass* klass;
        const ScriptMethod* method;
        ScriptMethod* resolved;
    };
    static Recent recent[256];
    const uintptr_t mix = (reinterpret_cast<uintptr_t>(self->klass) >> 4) * 31u ^ (reinterpret_cast<uintptr_t>(method) >> 4);
    // Two pairs may fall on one slot: the later overwrites the earlier, which is then found again
    // in the map.
    Recent& slot = recent[(mix ^ (mix >> 8)) & 255u];
    if (slot.klass == self->klass && slot.method == method)
        return slot.resolved;
    static std::unordered_map<std::pair<const ScriptClass*, const ScriptMethod*>, ScriptMethod*, PairHash> resolved;
    const auto key = std::make_pair(self->klass, method);
    auto found = resolved.find(key);
    ScriptMethod* m;
    if (found != resolved.end())
        m = found->second;
    else
    {
        m = ScriptObjectGetVirtualMethod(self, const_cast<ScriptMethod*>(method));
        // A null answer is stored as well and handed back.
        resolved.emplace(key, m);
    }
    slot = Recent{self->klass, method, m};
    return m;
}
} // namespace TevloEngine::UI::Support
