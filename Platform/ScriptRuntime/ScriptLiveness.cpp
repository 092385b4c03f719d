// Reachability over the field metadata, for unloading of unused assets.
#include <gc/gc.h>
#include <unordered_set>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

// One pass from begin to end. `visited` holds what was ever queued, `pending` what still has to be
// scanned, and `found` the batch not yet handed to the callback.
struct ScriptLivenessState
{
    ScriptClass* filter;
    int capacity;
    ScriptLivenessCallback callback;
    void* userData;
    std::unordered_set<const ScriptObject*, std::hash<const ScriptObject*>, std::equal_to<const ScriptObject*>,
        ScriptRuntimeAllocator<const ScriptObject*>>
        visited;
    RtVector<ScriptObject*> pending;
    RtVector<ScriptObject*> found;
};

namespace
{
// Marking an object when it is queued, not when it is scanned, lets cycles end and keeps an object
// from being queued twice.
void Push(ScriptLivenessState* s, ScriptObject* o)
{
    if (o && s->visited.insert(o).second)
        s->pending.push_back(o);
}

// Hands out objects in batches: with a capacity of 64 the callback runs on the 64th object and the
// batch starts empty again.
void Report(ScriptLivenessState* s, ScriptObject* o)
{
    if (s->callback == nullptr)
        return;
    s->found.push_back(o);
    if (int(s->found.size()) >= s->capacity)
    {
        s->callback(s->found.data(), int(s->found.size()), s->userData);
        s->found.clear();
    }
}

// `base` is where an object of `klass` would start: field offsets count from
// there, header included, also for embedded values.
void ScanFields(ScriptLivenessState* s, char* base, const ScriptClass* klass)
{
    for (const ScriptClass* c = klass; c; c = c->parent)
        for (const ScriptField* f : c->fields)
        {
            // Statics belong to no instance; ScanImageStatics reads them from their own addresses.
            if (f->flags & kScriptFieldStatic)
                continue;
            if (ScriptTypeIsReference(f->type))
                Push(s, *reinterpret_cast<ScriptObject**>(base + f->offset));
            else if (f->type.code == kScriptTypeValueType && f->type.klass && f->type.klass->hasReferences)
                ScanFields(s, base + f->offset - kObjectHeaderSize, f->type.klass);
        }
}

void ScanObject(ScriptLivenessState* s, ScriptObject* o)
{
    const ScriptClass* k = o->klass;
    // Arrays are followed but not reported, even when the filter is null. Elements that are
    // embedded values are scanned in place, one stride of elementSize apart.
    if (k->elementClass)
    {
        auto* a = static_cast<ScriptArray*>(o);
        const ScriptClass* e = k->elementClass;
        char* data = ScriptArrayData(a);
        if (!e->valueType)
            for (uintptr_t i = 0; i < a->length; ++i)
                Push(s, reinterpret_cast<ScriptObject**>(data)[i]);
        else if (e->hasReferences)
            for (uintptr_t i = 0; i < a->length; ++i)
                ScanFields(s, data + i * size_t(k->elementSize) - kObjectHeaderSize, e);
        return;
    }
    if (s->filter == nullptr || ScriptClassIsSubclassOf(k, s->filter))
        Report(s, o);
    if (k->hasReferences)
        ScanFields(s, reinterpret_cast<char*>(o), k);
}

// The explicit stack keeps a long chain of objects from growing the native stack; only the nesting
// of embedded values recurses.
void Drain(ScriptLivenessState* s)
{
    while (!s->pending.empty())
    {
        ScriptObject* o = s->pending.back();
        s->pending.pop_back();
        ScanObject(s, o);
    }
}

void ScanImageStatics(ScriptImage* image, void* userData)
{
    auto* s = static_cast<ScriptLivenessState*>(userData);
    for (int i = 0, n = ScriptImageGetClassCount(image); i < n; ++i)
        for (const ScriptField* f : ScriptImageGetClass(image, i)->fields)
        {
            // Literals are constants, and a null address means there is no storage to read.
            if (!(f->flags & kScriptFieldStatic) || (f->flags & kScriptFieldLiteral) || f->staticAddress == nullptr)
                continue;
            if (ScriptTypeIsReference(f->type))
                Push(s, *static_cast<ScriptObject**>(f->staticAddress));
            else if (f->type.code == kScriptTypeValueType && f->type.klass && f->type.klass->hasReferences)
                ScanFields(s, static_cast<char*>(f->staticAddress) - kObjectHeaderSize, f->type.klass);
        }
}
} // namespace

ScriptLivenessState* ScriptLivenessBegin(ScriptClass* filterClass, int capacity, ScriptLivenessCallback callback, void* userData)
{
    // The pass keeps managed pointers in native memory: no collection may
    // run until it ends.
    GC_disable();
    auto* s = ScriptRuntimeNew<ScriptLivenessState>();
    s->filter = filterClass;
    // A capacity of zero or less becomes 64, so a batch holds at least one object.
    s->capacity = capacity > 0 ? capacity : 64;
    s->callback = callback;
    s->userData = userData;
    s->visited.reserve(size_t(s->capacity));
    return s;
}

// May be called several times on one state: `visited` carries over, so an object reached from an
// earlier root is not reported again.
void ScriptLivenessFromRoot(ScriptObject* root, ScriptLivenessState* state)
{
    if (state == nullptr)
        return;
    Push(state, root);
    Drain(state);
}

void ScriptLivenessFromStatics(ScriptLivenessState* state)
{
    if (state == nullptr)
        return;
    ScriptForEachImage(ScanImageStatics, state);
    Drain(state);
}

// Ends the pass and must follow each begin, since collection stays off until then. The last,
// partly filled batch goes out before the state is deleted, and collection comes back only when no
// native container holds object pointers any more.
void ScriptLivenessEnd(ScriptLivenessState* state)
{
    if (state == nullptr)
        return;
    if (!state->found.empty() && state->callback)
        state->callback(state->found.data(), int(state->found.size()), state->userData);
    ScriptRuntimeDelete(state);
    GC_enable();
}
