#pragma once
#include <cstdint>
#include <type_traits>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptClass;

// The one sort of script lists: a stable bottom-up merge sort. A script
// comparison may answer anything (inconsistently, always -1, always 1) or
// raise: every access stays inside the list, the sort always finishes after
// at most n·ceil(log2 n) comparisons, and the list always holds a
// permutation of what it held. Each merge goes into a scratch array that the
// collector sees and is copied back only once complete, so an exception from
// the comparison leaves the list as the last finished merge left it. With a
// consistent comparison the result is ordered and equal elements keep their
// order.
//
// `compare(a, b, context)` receives the addresses of two elements as the
// items array stores them (the object pointer for reference elements) and
// answers < 0 when a goes before b.
using ScriptListCompare = int32_t (*)(const void* a, const void* b, void* context);
void ScriptListSort(ScriptList* list, ScriptListCompare compare, void* context);

// The same over a callable `int32_t(const void*, const void*)`.
template<class F>
void ScriptListSortWith(ScriptList* list, F&& compare)
{
    using Callable = std::remove_reference_t<F>;
    ScriptListSort(
        list, [](const void* a, const void* b, void* context) -> int32_t { return (*static_cast<Callable*>(context))(a, b); },
        const_cast<void*>(static_cast<const void*>(&compare)));
}

// System.Comparison`1 of an element class: a delegate whose Invoke takes two
// values of it and answers an int.
ScriptClass* ScriptGetComparisonClass(ScriptClass* elementClass);
// System.Predicate`1 of an element class: a delegate whose Invoke takes one
// value of it and answers a bool.
ScriptClass* ScriptGetPredicateClass(ScriptClass* elementClass);
