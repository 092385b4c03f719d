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
    static std::unordered_map<std::pair<const ScriptClass*, const ScriptMethod*>, ScriptMethod*, PairHash> resolved;
    const auto key = std::make_pair(self->klass, method);
    auto found = resolved.find(key);
    if (found != resolved.end())
        return found->second;
    ScriptMethod* m = ScriptObjectGetVirtualMethod(self, const_cast<ScriptMethod*>(method));
    resolved.emplace(key, m);
    return m;
}
} // namespace TevloEngine::UI::Support
