// Walks the internal calls generated from the script classes' member lists
// (ScriptApi/Core/ScriptCalls.h): each declared member is registered exactly
// once under the name derived from it, its slot carries the managed
// signature of the method row made from the same declaration, and nothing is
// registered beside the declarations.
#include <map>
#include <set>
#include <string>
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

namespace
{

std::string ParameterList(const ScriptMethod& m)
{
    std::string s = "(";
    for (size_t p = 0; p < m.parameters.size(); ++p)
        s += (p ? "," : "") + std::string(ScriptTypeGetName(m.parameters[p]).c_str());
    return s + ")";
}

struct Declared
{
    std::string name;      // "TevloEngine.LineRenderer::INTERNAL_CALL_SetWidth"
    std::string signature; // "(TevloEngine.LineRenderer,System.Single,System.Single)"
    bool hasRow;           // false for a call only the class's C++ code makes
};

std::vector<Declared> DeclaredCalls(int& declaredGroups)
{
    std::vector<Declared> calls;
    declaredGroups = 0;
    int count = 0;
    const InternalCallGroup* groups = GetInternalCallGroups(count);
    for (int g = 0; g < count; ++g)
    {
        if (groups[g].slots == nullptr)
            continue;
        ++declaredGroups;
        EXPECT_EQ(groups[g].slotCount, groups[g].count) << groups[g].entries[0].name;
        for (int i = 0; i < groups[g].slotCount && i < groups[g].count; ++i)
        {
            const std::string slot = groups[g].slots[i]->name;
            const size_t open = slot.find('(');
            EXPECT_NE(open, std::string::npos) << slot;
            EXPECT_NE(groups[g].rows, nullptr) << slot;
            const bool hasRow = groups[g].rows == nullptr || groups[g].rows[i];
            calls.push_back({slot.substr(0, open), slot.substr(open), hasRow});
            // The row and the slot of one declaration name the same call.
            EXPECT_EQ(calls.back().name, groups[g].entries[i].name);
        }
    }
    return calls;
}
} // namespace

TEST(ScriptCallDeclarations, EveryDeclaredMemberIsRegisteredOnceUnderItsDerivedName)
{
    std::map<std::string, int> registered;
    int count = 0;
    const InternalCallGroup* groups = GetInternalCallGroups(count);
    for (int g = 0; g < count; ++g)
        for (int i = 0; i < groups[g].count; ++i)
            ++registered[groups[g].entries[i].name];

    int declaredGroups = 0;
    const std::vector<Declared> calls = DeclaredCalls(declaredGroups);
    ASSERT_GT(declaredGroups, 0);
    ScriptImage* image = ScriptImageFind("TevloEngine");
    ASSERT_NE(image, nullptr);
    for (const Declared& call : calls)
    {
        SCOPED_TRACE(call.name + call.signature);
        EXPECT_EQ(registered[call.name], 1);
        EXPECT_NE(ScriptLookupInternalCall(call.name.c_str()), nullptr);
        // The script class has the member, with the parameters the slot names.
        const size_t sep = call.name.find("::");
        const std::string cls = call.name.substr(0, sep), member = call.name.substr(sep + 2);
        const size_t dot = cls.rfind('.');
        const ScriptClass* k = ScriptClassFromName(image, cls.substr(0, dot).c_str(), cls.substr(dot + 1).c_str());
        ASSERT_NE(k, nullptr);
        if (!call.hasRow)
            continue;
        bool found = false;
        for (const ScriptMethod* m : k->methods)
            found = found || (m->name == member.c_str() && ParameterList(*m) == call.signature);
        EXPECT_TRUE(found) << "no method row of that signature";
    }
}

TEST(ScriptCallDeclarations, NoCallIsRegisteredOutsideTheDeclarations)
{
    int count = 0;
    const InternalCallGroup* groups = GetInternalCallGroups(count);
    for (int g = 0; g < count; ++g)
    {
        if (groups[g].slots == nullptr && groups[g].count > 0)
        {
            ADD_FAILURE() << "registered outside the declarations: " << groups[g].entries[0].name;
        }
    }
}
