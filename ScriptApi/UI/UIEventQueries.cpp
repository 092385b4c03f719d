#include "ScriptApi/UI/UIEventQueries.h"
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ComponentSetSerial.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"

namespace TevloEngine
{
namespace
{
// The answers of the class test, in a small table indexed by a hash of the
// pair; a slot taken by another pair is simply overwritten.
struct ClassTestSlot
{
    const ScriptClass* klass;
    const ScriptClass* base;
    bool result;
};
constexpr size_t kClassTestSlots = 512;
ClassTestSlot g_ClassTests[kClassTestSlots];

::GameObject* LiveGameObject(ScriptObject* go) { return ScriptingObjectToObjectOrNull<::GameObject>(go); }

// One component of a game object whose script class is the looked-up class
// or implements it. Whether it counts (enabled, in its manager) is read at
// every query: only which components there are is remembered.
struct Candidate
{
    Component* component;
    // Its wrapper: pinned while the component lives, and taken away only
    // with a change the cache sees.
    ScriptObject* wrapper;
    bool isBehaviour;
};
using Candidates = std::vector<Candidate>;

struct LookupKey
{
    const void* object;
    const ScriptClass* klass;
    bool operator==(const LookupKey&) const = default;
};
struct LookupKeyHash
{
    size_t operator()(const LookupKey& k) const
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(k.object);
        const uintptr_t b = reinterpret_cast<uintptr_t>(k.klass);
        return size_t((a >> 4) * 0x9E3779B97F4A7C15ull ^ (b >> 4));
    }
};

// Lookups by (object, class), all dropped at once when the object model
// reports a change to which components objects have or whether they count,
// or when any object is deleted (its address may come back as another one).
template<class Value>
class LookupCache
{
public:
    // The value remembered for the key, or null.
    const Value* Find(const LookupKey& key)
    {
        Validate();
        // The same few objects are asked about many times in a row (a
        // pointer over one button, a group's children on each axis): recent
        // answers are checked before the table.
        Recent& recent = RecentOf(key);
        if (recent.generation == m_Generation && recent.key == key)
            return recent.value;
        auto it = m_Values.find(key);
        if (it == m_Values.end())
            return nullptr;
        recent = Recent{key, &it->second, m_Generation};
        return recent.value;
    }
    // Keeps a value worked out since `stamp` was taken, unless the object
    // model changed meanwhile; the value as kept, or `value` itself.
    const Value& Keep(const LookupKey& key, Value&& value, const std::pair<uint32_t, unsigned>& stamp, Value& scratch)
    {
        Validate();
        if (stamp != Stamp())
        {
            scratch = std::move(value);
            return scratch;
        }
        Value& kept = m_Values.insert_or_assign(key, std::move(value)).first->second;
        RecentOf(key) = Recent{key, &kept, m_Generation};
        return kept;
    }
    static std::pair<uint32_t, unsigned> Stamp() { return {ComponentSetSerial::Get(), Object::GetDeletedObjectSerial()}; }

private:
    void Validate()
    {
        const auto now = Stamp();
        if (now != m_Stamp)
        {
            m_Values.clear();
            ++m_Generation;
            m_Stamp = now;
        }
    }
    std::unordered_map<LookupKey, Value, LookupKeyHash> m_Values;
    std::pair<uint32_t, unsigned> m_Stamp{0, 0};
    // Slots by hash, each pointing into m_Values (whose nodes stay put until
    // it is cleared); a slot of an earlier generation is empty.
    struct Recent
    {
        LookupKey key{};
        const Value* value = nullptr;
        uint64_t generation = 0;
    };
    static constexpr size_t kRecentSlots = 4096;
    uint64_t m_Generation = 1;
    Recent& RecentOf(const LookupKey& key) { return m_Recent[LookupKeyHash{}(key) % kRecentSlots]; }
    Recent m_Recent[kRecentSlots];
};

Candidates FindCandidates(::GameObject& go, const ScriptClass* klass)
{
    Candidates found;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* c = go.GetComponentPtrAtIndex(i);
        if (c == nullptr)
            continue;
        ScriptObject* wrapper = ObjectToScriptingObject(c);
        if (wrapper == nullptr || !IsClassOrImplements(wrapper->klass, klass))
            continue;
        found.push_back(Candidate{c, wrapper, IsDerivedFrom(go.GetComponentClassIDAtIndex(i), Behaviour::kClassID)});
    }
    return found;
}

LookupCache<Candidates> g_Candidates;
Candidates g_CandidateScratch;

// The components of `go` of `klass`, from the cache while it holds.
const Candidates& CandidatesOf(::GameObject& go, const ScriptClass* klass)
{
    const LookupKey key{&go, klass};
    if (const Candidates* known = g_Candidates.Find(key))
        return *known;
    const auto stamp = LookupCache<Candidates>::Stamp();
    return g_Candidates.Keep(key, FindCandidates(go, klass), stamp, g_CandidateScratch);
}

// Enabled behaviours (in their manager) and plain components.
bool Counts(const Candidate& c)
{
    if (!c.isBehaviour)
        return true;
    const auto* behaviour = static_cast<const Behaviour*>(c.component);
    return behaviour->GetEnabled() && behaviour->IsAddedToManager();
}

// A handler as the dispatcher sends to it, or null.
ScriptObject* HandlerOf(const Candidate& c) { return Counts(c) ? c.wrapper : nullptr; }

// Appends the candidates that count to `results`; returns how many.
int AppendCounted(const Candidates& candidates, ScriptList* results)
{
    int appended = 0;
    for (const Candidate& c : candidates)
        if (ScriptObject* wrapper = HandlerOf(c))
        {
            ScriptListAdd(results, wrapper);
            ++appended;
        }
    return appended;
}

// Copies the candidates that count to `out` as far as `capacity` allows;
// returns how many there are.
int CopyCounted(const Candidates& candidates, ScriptObject** out, int capacity)
{
    int count = 0;
    for (const Candidate& c : candidates)
        if (ScriptObject* wrapper = HandlerOf(c))
        {
            if (count < capacity)
                out[count] = wrapper;
            ++count;
        }
    return count;
}

bool AnyHandler(::GameObject& go, const Candidates& candidates)
{
    // Most objects have no candidate at all: answered before the activity.
    if (candidates.empty() || !go.IsActive())
        return false;
    for (const Candidate& c : candidates)
        if (HandlerOf(c) != nullptr)
            return true;
    return false;
}
// One object of a transform chain that has candidates of the chain's
// class: the game object, its wrapper and the candidates. The wrapper stays
// bound to the object while the chain is kept: taking it away, like deleting
// the object, is a change the cache sees.
struct ChainLevel
{
    ::GameObject* go;
    ScriptObject* wrapper;
    Candidates candidates;
};
// The objects of the chain from a game object's transform up to the top of
// the hierarchy that have candidates, nearest first: the others can never
// have a handler while the chain is kept.
struct Chain
{
    std::vector<ChainLevel> levels;
};

// Chains by the wrapper of the game object they start from (a key that
// stays that object's while the cache holds, as above), so that a query
// finds its chain without converting the wrapper first.
LookupCache<Chain> g_Chains;
Chain g_ChainScratch;

const Chain* ChainOf(ScriptObject* goWrapper, const ScriptClass* handlerClass)
{
    const LookupKey key{goWrapper, handlerClass};
    if (const Chain* known = g_Chains.Find(key))
        return known;
    ::GameObject* go = LiveGameObject(goWrapper);
    if (go == nullptr)
        return nullptr;
    const auto stamp = LookupCache<Chain>::Stamp();
    Chain chain;
    for (::Transform* t = go->QueryTransform(); t != nullptr; t = t->GetParent())
    {
        ::GameObject* owner = t->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        const Candidates& candidates = CandidatesOf(*owner, handlerClass);
        if (candidates.empty())
            continue;
        if (ScriptObject* wrapper = ObjectToScriptingObject(owner))
            chain.levels.push_back(ChainLevel{owner, wrapper, candidates});
    }
    return &g_Chains.Keep(key, std::move(chain), stamp, g_ChainScratch);
}
} // namespace

bool IsClassOrImplementsLookup(const ScriptClass* klass, const ScriptClass* base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    const uintptr_t key = reinterpret_cast<uintptr_t>(klass) ^ (reinterpret_cast<uintptr_t>(base) * 31u);
    ClassTestSlot& slot = g_ClassTests[(key >> 4) % kClassTestSlots];
    if (slot.klass == klass && slot.base == base)
        return slot.result;
    const bool result = ScriptClassIsSubclassOf(klass, base);
    slot = ClassTestSlot{klass, base, result};
    return result;
}

int AppendEventHandlers(ScriptObject* goWrapper, ScriptClass* handlerClass, ScriptList* results)
{
    ::GameObject* go = LiveGameObject(goWrapper);
    if (go == nullptr || !go->IsActive())
        return 0;
    // The handlers are copied out before any of them runs: a handler that
    // changes the object model leaves this list as it was.
    return AppendCounted(CandidatesOf(*go, handlerClass), results);
}

namespace
{
bool HasHandler(::GameObject* go, const ScriptClass* handlerClass)
{
    return go != nullptr && go->IsActive() && AnyHandler(*go, CandidatesOf(*go, handlerClass));
}
} // namespace

bool HasEventHandler(ScriptObject* goWrapper, ScriptClass* handlerClass) { return HasHandler(LiveGameObject(goWrapper), handlerClass); }

void AppendComponentsOfClass(ScriptObject* transform, ScriptClass* klass, ScriptList* results)
{
    ::Transform* t = ScriptingObjectToObjectOrNull<::Transform>(transform);
    ::GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
    if (go == nullptr)
        return;
    for (const Candidate& c : CandidatesOf(*go, klass))
        ScriptListAdd(results, c.wrapper);
}

int AppendEnabledComponentsOfClass(ScriptObject* transform, ScriptClass* klass, ScriptList* results)
{
    ::Transform* t = ScriptingObjectToObjectOrNull<::Transform>(transform);
    ::GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
    if (go == nullptr)
        return 0;
    return AppendCounted(CandidatesOf(*go, klass), results);
}

ScriptObject* FindFirstHandlersInHierarchy(ScriptObject* goWrapper, ScriptClass* handlerClass, ScriptObject** handlers, int capacity, int& count)
{
    count = 0;
    if (goWrapper == nullptr || handlerClass == nullptr)
        return nullptr;
    const Chain* chain = ChainOf(goWrapper, handlerClass);
    if (chain == nullptr)
        return nullptr;
    for (const ChainLevel& level : chain->levels)
        if (level.go->IsActive() && (count = CopyCounted(level.candidates, handlers, capacity)) > 0)
            return level.wrapper;
    return nullptr;
}

uint32_t ComponentLookupSerial() { return ComponentSetSerial::Get(); }

bool ScreenBoundsWithoutCamera(ScriptObject* rect, float bounds[4])
{
    // Without the UI module the class is a stand-in whose objects are no rect
    // transforms.
    auto* native = dynamic_cast<::UI::RectTransform*>(ScriptingWrapperToObject(rect, ::UI::RectTransform::kClassID));
    return native != nullptr && ::UI::ScreenBoundsWithoutCamera(native, bounds);
}

uint32_t TransformChangeSerial() { return ::Transform::GetChangeSerial(); }

namespace
{
// The layout walks ask for the same few classes on every child of a root
// several times per rebuild, by the children's transform wrappers: answers
// by wrapper in front of the cache, a slot per wrapper with its classes,
// valid while the cache's stamp is the one they were found under (a
// wrapper outlives no change the stamp misses: only a destroyed object's
// wrapper can go, and with it the stamp).
struct TransformCandidates
{
    static constexpr int kClasses = 3;
    const ScriptObject* transform = nullptr;
    std::pair<uint32_t, unsigned> stamp{0, 0};
    const ScriptClass* klass[kClasses] = {};
    const Candidates* candidates[kClasses] = {};
};
constexpr int kTransformCandidateBits = 13;
TransformCandidates g_TransformCandidates[size_t(1) << kTransformCandidateBits];

TransformCandidates& TransformSlot(const ScriptObject* transform)
{
    const uint64_t mix = uint64_t(reinterpret_cast<uintptr_t>(transform) >> 4) * 0x9E3779B97F4A7C15ull;
    return g_TransformCandidates[mix >> (64 - kTransformCandidateBits)];
}

[[gnu::noinline]] const Candidates* FindCandidatesOfTransform(ScriptObject* transform, const ScriptClass* klass, TransformCandidates& slot,
    const std::pair<uint32_t, unsigned>& stamp)
{
    ::Transform* t = ScriptingObjectToObjectOrNull<::Transform>(transform);
    ::GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
    if (go == nullptr)
        return nullptr;
    const Candidates& found = CandidatesOf(*go, klass);
    // An answer worked out while the object model changed is not kept.
    if (&found == &g_CandidateScratch || LookupCache<Candidates>::Stamp() != stamp)
        return &found;
    if (slot.transform != transform || slot.stamp != stamp)
        slot = TransformCandidates{transform, stamp};
    // The newest class first; the oldest makes room.
    for (int i = TransformCandidates::kClasses - 1; i > 0; --i)
    {
        slot.klass[i] = slot.klass[i - 1];
        slot.candidates[i] = slot.candidates[i - 1];
    }
    slot.klass[0] = klass;
    slot.candidates[0] = &found;
    return &found;
}

// The candidates of the game object of `transform`, or null for a null or
// destroyed transform.
const Candidates* CandidatesOfTransform(ScriptObject* transform, const ScriptClass* klass)
{
    const auto stamp = LookupCache<Candidates>::Stamp();
    TransformCandidates& slot = TransformSlot(transform);
    if (slot.transform == transform && slot.stamp == stamp && transform != nullptr)
        for (int i = 0; i < TransformCandidates::kClasses; ++i)
            if (slot.klass[i] == klass)
                return slot.candidates[i];
    return FindCandidatesOfTransform(transform, klass, slot, stamp);
}
} // namespace

int CopyEnabledComponentsOfClass(ScriptObject* transform, ScriptClass* klass, ScriptObject** out, int capacity)
{
    const Candidates* candidates = CandidatesOfTransform(transform, klass);
    return candidates != nullptr ? CopyCounted(*candidates, out, capacity) : 0;
}

ScriptObject* FirstComponentOfClass(ScriptObject* transform, ScriptClass* klass)
{
    const Candidates* candidates = klass != nullptr ? CandidatesOfTransform(transform, klass) : nullptr;
    return candidates == nullptr || candidates->empty() ? nullptr : candidates->front().wrapper;
}

bool HasComponentOfClass(ScriptObject* component, ScriptClass* klass)
{
    ::Component* c = ScriptingObjectToObjectOrNull<::Component>(component);
    ::GameObject* go = c != nullptr ? c->GetGameObjectPtr() : nullptr;
    return go != nullptr && !CandidatesOf(*go, klass).empty();
}

uint32_t DeletedObjectSerial() { return Object::GetDeletedObjectSerial(); }
} // namespace TevloEngine
