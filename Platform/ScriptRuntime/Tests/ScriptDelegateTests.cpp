// Delegates, method lookup by argument types, type lookup by name, frames and
// generic instances of up to four arguments.
#include <gtest/gtest.h>
#include <array>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
// The log shared by the test classes. Their methods append what they did, so a test can read off
// which parts ran and in what order; SetUp empties it, and tests clear it again between runs.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

struct Speaker : ScriptObject
{
    int32_t id;
    void Say(int32_t n) { Calls().push_back("say " + std::to_string(id) + " " + std::to_string(n)); }
    void Hidden() {}
    void Overload(float) { Calls().push_back("float"); }
    void Overload(int32_t) { Calls().push_back("int"); }
    static void Shout(int32_t n) { Calls().push_back("shout " + std::to_string(n)); }
    // Raises before anything is logged, so an empty log shows that no later part ran.
    static void Fail(int32_t) { ScriptRaiseCorlib("System", "ArgumentException", "no"); }
    // Records the frames it runs under.
    static void Frames()
    {
        const ScriptMethod* frames[4];
        // The count returned is also how many slots were filled, at most the 4 offered. A skip of
        // 1 leaves out the innermost frame.
        const int n = ScriptGetStackFrames(frames, 4, 0);
        for (int i = 0; i < n; ++i)
            Calls().push_back(frames[i] ? frames[i]->name.c_str() : "?");
        Calls().push_back("skip1:" + std::to_string(ScriptGetStackFrames(frames, 4, 1)));
    }
    static void Outer() { ScriptCall<&Speaker::Frames>(); }
};
// In C++ this Say only hides the base one. It becomes an override because both are registered
// under the same name as virtual, which is why a delegate made from the base method still reaches
// it.
struct LoudSpeaker : Speaker
{
    void Say(int32_t n) { Calls().push_back("LOUD " + std::to_string(n)); }
};
struct SayDelegate : ScriptMulticastDelegate
{
};

// Filled once by the registration and kept for the later tests in the process. g_Speaker also
// serves SetUp as the sign that registration has happened.
ScriptClass* g_Speaker = nullptr;
ScriptClass* g_Loud = nullptr;
ScriptClass* g_Delegate = nullptr;

// The base class has to be registered before LoudSpeaker, whose builder takes g_Speaker as its
// parent. The casts pick one Overload each, since the bare name would be ambiguous.
void RegisterDelegateTests(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    g_Speaker = ScriptClassBuilder<Speaker>(image, "Tests", "Speaker", corlib.objectClass)
                    .Field("id", &Speaker::id)
                    .Method<&Speaker::Say>("Say", kVirtual)
                    .Method<&Speaker::Hidden>("Hidden", kScriptMethodPrivate)
                    .Method<static_cast<void (Speaker::*)(float)>(&Speaker::Overload)>("Overload")
                    .Method<static_cast<void (Speaker::*)(int32_t)>(&Speaker::Overload)>("Overload")
                    .Method<&Speaker::Shout>("Shout")
                    .Method<&Speaker::Fail>("Fail")
                    .Method<&Speaker::Frames>("Frames")
                    .Method<&Speaker::Outer>("Outer");
    g_Loud = ScriptClassBuilder<LoudSpeaker>(image, "Tests", "LoudSpeaker", g_Speaker).Method<&LoudSpeaker::Say>("Say", kVirtual);
    g_Delegate = ScriptClassBuilder<SayDelegate>(image, "Tests", "SayDelegate", corlib.multicastDelegateClass);
}

class ScriptDelegates : public testing::Test
{
protected:
    void SetUp() override
    {
        if (g_Speaker == nullptr)
        {
            RtString error;
            // A fatal failure in SetUp keeps the test body from running, so tests can use the
            // class pointers unchecked.
            ASSERT_NE(ScriptRegisterAssembly("DelegateTests.dll", &RegisterDelegateTests, &error), nullptr) << error;
        }
        Calls().clear();
    }
    static Speaker* New(ScriptClass* k, int32_t id)
    {
        auto* s = static_cast<Speaker*>(ScriptObjectNew(k));
        s->id = id;
        return s;
    }
    // Looks on g_Speaker for a method with exactly one parameter of the given type, whether static
    // or instance, public or private.
    static ScriptMethod* Find(const char* name, ScriptClass* type)
    {
        return ScriptClassFindMethodByTypes(g_Speaker, name, &type, 1,
            kScriptBindingInstance | kScriptBindingStatic | kScriptBindingPublic | kScriptBindingNonPublic);
    }
};

TEST_F(ScriptDelegates, CombinedPartsRunInOrderAndCallTheOverride)
{
    ScriptMethod* say = Find("Say", ScriptGetCorlib().int32Class);
    ASSERT_NE(say, nullptr);
    ScriptMulticastDelegate* first = ScriptDelegateNew(g_Delegate, New(g_Speaker, 1), say);
    // The method is the one found on Speaker but the target is a LoudSpeaker, so the call goes by
    // the target's class and logs LOUD.
    ScriptMulticastDelegate* loud = ScriptDelegateNew(g_Delegate, New(g_Loud, 2), say);
    // A static method needs no target, so null is accepted here, while an instance method is
    // refused below.
    ScriptMulticastDelegate* shout = ScriptDelegateNew(g_Delegate, nullptr, Find("Shout", ScriptGetCorlib().int32Class));
    ScriptMulticastDelegate* both = ScriptDelegateCombine(first, loud);
    // Four parts in order: first, loud, shout and first again. The same delegate may occur twice
    // and then runs twice.
    ScriptMulticastDelegate* all = ScriptDelegateCombine(both, ScriptDelegateCombine(shout, first));
    int32_t n = 7;
    void* args[] = {&n};
    ScriptDelegateInvoke(all, args);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"say 1 7", "LOUD 7", "shout 7", "say 1 7"}));
    // The operands are unchanged.
    Calls().clear();
    ScriptDelegateInvoke(both, args);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"say 1 7", "LOUD 7"}));

    // Refused: an instance method without a target, a class that is no delegate.
    EXPECT_EQ(ScriptDelegateNew(g_Delegate, nullptr, say), nullptr);
    EXPECT_EQ(ScriptDelegateNew(g_Speaker, New(g_Speaker, 3), say), nullptr);
    ScriptMulticastDelegate* failing = ScriptDelegateNew(g_Delegate, nullptr, Find("Fail", ScriptGetCorlib().int32Class));
    Calls().clear();
    // The exception leaves the whole invocation: the failing part comes first, so the other one
    // never runs and the log stays empty.
    EXPECT_THROW(ScriptDelegateInvoke(ScriptDelegateCombine(failing, first), args), ScriptException);
    EXPECT_TRUE(Calls().empty());
}

// However many listeners a delegate has, every one is called, and combining
// and removing keep every other.
TEST_F(ScriptDelegates, LongChainsKeepEveryPart)
{
    ScriptMethod* say = Find("Say", ScriptGetCorlib().int32Class);
    constexpr int kParts = 1500;
    std::vector<ScriptMulticastDelegate*> singles;
    ScriptMulticastDelegate* chain = nullptr;
    for (int i = 0; i < kParts; ++i)
    {
        singles.push_back(ScriptDelegateNew(g_Delegate, New(g_Speaker, i), say));
        // The chain starts as null, and combining null with a delegate gives just that delegate.
        chain = ScriptDelegateCombine(chain, singles.back());
    }
    int32_t n = 1;
    void* args[] = {&n};
    ScriptDelegateInvoke(chain, args);
    ASSERT_EQ(Calls().size(), size_t(kParts));
    EXPECT_EQ(Calls().front(), "say 0 1");
    EXPECT_EQ(Calls().back(), "say 1499 1");

    // A chain combined onto another as a whole, and the first part removed.
    ScriptMulticastDelegate* doubled = ScriptDelegateCombine(chain, chain);
    // The result has 1499 parts and begins with the second speaker, whose id is 1.
    ScriptMulticastDelegate* withoutFirst = ScriptDelegateRemove(chain, singles.front());
    Calls().clear();
    ScriptDelegateInvoke(doubled, args);
    EXPECT_EQ(Calls().size(), size_t(2 * kParts));
    Calls().clear();
    ScriptDelegateInvoke(withoutFirst, args);
    ASSERT_EQ(Calls().size(), size_t(kParts - 1));
    EXPECT_EQ(Calls().front(), "say 1 1");
    EXPECT_EQ(Calls().back(), "say 1499 1");
}

// Removing takes out the last run of the removed parts, compared by class,
// target and method; a run that does not occur leaves the source as it is,
// and nothing left is null.
TEST_F(ScriptDelegates, RemoveTakesOutTheLastRunOfTheRemovedParts)
{
    ScriptMethod* say = Find("Say", ScriptGetCorlib().int32Class);
    ScriptMethod* shoutMethod = Find("Shout", ScriptGetCorlib().int32Class);
    Speaker* one = New(g_Speaker, 1);
    ScriptMulticastDelegate* a = ScriptDelegateNew(g_Delegate, one, say);
    ScriptMulticastDelegate* b = ScriptDelegateNew(g_Delegate, New(g_Speaker, 2), say);
    ScriptMulticastDelegate* c = ScriptDelegateNew(g_Delegate, nullptr, shoutMethod);
    // Another delegate over the same target and method counts as the same part.
    ScriptMulticastDelegate* alsoA = ScriptDelegateNew(g_Delegate, one, say);
    const auto chain = [](std::initializer_list<ScriptMulticastDelegate*> parts) {
        ScriptMulticastDelegate* d = nullptr;
        for (ScriptMulticastDelegate* p : parts)
            d = ScriptDelegateCombine(d, p);
        return d;
    };
    // Turns a delegate into text to compare. With n = 0 each log entry ends in a space and a zero,
    // and cutting two characters turns "say 1 0" into "say 1". A null delegate gives the empty
    // string, so invoking null has to do nothing.
    const auto run = [](ScriptMulticastDelegate* d) {
        Calls().clear();
        int32_t n = 0;
        void* args[] = {&n};
        ScriptDelegateInvoke(d, args);
        std::string text;
        for (const std::string& call : Calls())
            text += (text.empty() ? "" : ",") + call.substr(0, call.size() - 2);
        return text;
    };
    // The field left is the expected text of what remains; an empty one also means the result must
    // be null.
    struct Case
    {
        const char* what;
        ScriptMulticastDelegate* source;
        ScriptMulticastDelegate* value;
        const char* left;
    };
    // In the second case a,b occurs at the start and at the end, and only the later run goes:
    // a,b,c,a,b becomes a,b,c. Parts are matched as an unbroken run in order, so b,a is not found
    // in a,b, and neither is a,a in a alone.
    const Case cases[] = {
        {"the last of two", chain({a, b, a}), a, "say 1,say 2"},
        {"a run of two, the last one", chain({a, b, c, a, b}), chain({a, b}), "say 1,say 2,shout"},
        {"a run at the end", chain({a, b, c}), chain({b, c}), "say 1"},
        {"a run at the start", chain({a, b, c}), chain({a, b}), "shout"},
        {"an equal part", chain({a, b}), alsoA, "say 2"},
        {"the parts in another order", chain({a, b}), chain({b, a}), "say 1,say 2"},
        {"a part not there", chain({a, b}), c, "say 1,say 2"},
        {"a run longer than the source", a, chain({a, a}), "say 1"},
        {"all of it", chain({a, b}), chain({a, b}), ""},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // The source is run before and after the removal, since a delegate may be shared and must
        // not change under its other holders.
        const std::string before = run(k.source);
        ScriptMulticastDelegate* left = ScriptDelegateRemove(k.source, k.value);
        EXPECT_EQ(run(left), k.left);
        EXPECT_EQ(left == nullptr, *k.left == 0);
        EXPECT_EQ(run(k.source), before) << "the source is unchanged";
    }
    ScriptMulticastDelegate* ab = chain({a, b});
    // Pointer equality is checked here, which the text comparison above can't show: no copy is
    // made when nothing is removed.
    EXPECT_EQ(ScriptDelegateRemove(ab, c), ab) << "nothing removed: the source itself";
    EXPECT_EQ(ScriptDelegateRemove(ab, nullptr), ab);
    EXPECT_EQ(ScriptDelegateRemove(nullptr, a), nullptr);
    EXPECT_EQ(ScriptDelegateRemove(a, a), nullptr);
}

// Scripts reach both operations as System.Delegate's static methods, which
// refuse operands of two delegate classes.
TEST_F(ScriptDelegates, DelegateCombineAndRemoveAsScriptMethods)
{
    ScriptClass* delegateClass = ScriptGetCorlib().delegateClass;
    // The temporary array lives until the end of the full expression, so the pointer to its data
    // stays valid during the lookup.
    const ScriptMethod* combine = ScriptClassFindMethodByTypes(delegateClass, "Combine", std::array{delegateClass, delegateClass}.data(), 2,
        kScriptBindingStatic | kScriptBindingPublic);
    const ScriptMethod* remove = ScriptClassFindMethodByTypes(delegateClass, "Remove", std::array{delegateClass, delegateClass}.data(), 2,
        kScriptBindingStatic | kScriptBindingPublic);
    ASSERT_NE(combine, nullptr);
    ASSERT_NE(remove, nullptr);
    ScriptMulticastDelegate* shout = ScriptDelegateNew(g_Delegate, nullptr, Find("Shout", ScriptGetCorlib().int32Class));
    ScriptMulticastDelegate* say = ScriptDelegateNew(g_Delegate, New(g_Speaker, 1), Find("Say", ScriptGetCorlib().int32Class));
    // Both methods are static, so the target is null, and the two delegates are passed as
    // references. The slot is cleared so each call reports its own exception.
    const auto call = [](const ScriptMethod* m, ScriptObject* x, ScriptObject* y, ScriptObject** exception) {
        void* args[] = {x, y};
        *exception = nullptr;
        return ScriptRuntimeInvoke(m, nullptr, args, exception);
    };
    ScriptObject* exception = nullptr;
    auto* both = static_cast<ScriptMulticastDelegate*>(call(combine, shout, say, &exception));
    ASSERT_EQ(exception, nullptr);
    auto* left = static_cast<ScriptMulticastDelegate*>(call(remove, both, shout, &exception));
    ASSERT_EQ(exception, nullptr);
    int32_t n = 3;
    void* args[] = {&n};
    ScriptDelegateInvoke(left, args);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"say 1 3"}));
    EXPECT_EQ(call(remove, left, say, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);

    // Same method as shout but a different delegate class, so only the class check can refuse it.
    ScriptMulticastDelegate* action = ScriptDelegateNew(ScriptGetActionClass(ScriptGetCorlib().int32Class), nullptr,
        Find("Shout", ScriptGetCorlib().int32Class));
    // Remove is checked with a value that could not occur in the source anyway; it still raises
    // instead of handing the source back.
    for (const ScriptMethod* m : {combine, remove})
    {
        call(m, both, action, &exception);
        ASSERT_NE(exception, nullptr) << m->name.c_str();
        EXPECT_EQ(exception->klass->fullName, "System.ArgumentException");
        EXPECT_EQ(ScriptExceptionGetMessage(exception), "Delegates must be of the same type.");
    }
}

TEST_F(ScriptDelegates, LookupByExactArgumentTypesAndByQualifiedName)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    // The type alone tells the two overloads apart. A double finds neither, as no conversion is
    // tried.
    ScriptMethod* byFloat = Find("Overload", corlib.singleClass);
    ScriptMethod* byInt = Find("Overload", corlib.int32Class);
    ASSERT_NE(byFloat, nullptr);
    ASSERT_NE(byInt, nullptr);
    EXPECT_NE(byFloat, byInt);
    EXPECT_EQ(Find("Overload", corlib.doubleClass), nullptr);
    EXPECT_EQ(ScriptClassFindMethodByTypes(g_Speaker, "Hidden", nullptr, 0, kScriptBindingInstance | kScriptBindingPublic), nullptr);
    EXPECT_NE(ScriptClassFindMethodByTypes(g_Speaker, "Hidden", nullptr, 0, kScriptBindingInstance | kScriptBindingNonPublic), nullptr);
    // A base class's private method is not seen from the derived class.
    EXPECT_EQ(ScriptClassFindMethodByTypes(g_Loud, "Hidden", nullptr, 0, kScriptBindingInstance | kScriptBindingNonPublic), nullptr);
    EXPECT_TRUE(ScriptClassIsPrimitive(corlib.int32Class));
    EXPECT_FALSE(ScriptClassIsPrimitive(corlib.stringClass));

    EXPECT_EQ(ScriptTypeFindByQualifiedName("Tests.Speaker, DelegateTests"), g_Speaker);
    // Spaces around the parts, the .dll ending and the version make no difference to the match.
    EXPECT_EQ(ScriptTypeFindByQualifiedName(" Tests.Speaker , DelegateTests.dll, Version=1.0"), g_Speaker);
    EXPECT_EQ(ScriptTypeFindByQualifiedName("System.String"), corlib.stringClass);
    // The last name has no assembly part and isn't found, while System.String above is: a bare
    // name reaches the core library but not this assembly.
    for (const char* bad : {"", ",", "Tests.Speaker, ", "Tests.Speaker, Nowhere", "Tests.Nobody, DelegateTests", "Tests.Speaker"})
        EXPECT_EQ(ScriptTypeFindByQualifiedName(bad), nullptr) << bad;
    EXPECT_EQ(ScriptTypeFindByQualifiedName(nullptr), nullptr);
    EXPECT_EQ(ScriptClassGetAssemblyQualifiedName(g_Speaker), "Tests.Speaker, DelegateTests");
}

TEST_F(ScriptDelegates, FramesInnermostFirstAndGenericInstancesOfFourArguments)
{
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(ScriptClassFindMethod(g_Speaker, "Outer", 0, 0), nullptr, nullptr, &exception);
    // Frames logs itself first and its caller Outer second, so n is 2 and skipping one leaves 1.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Frames", "Outer", "skip1:1"}));

    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptClass* definition = ScriptClassCreate(ScriptImageFind("DelegateTests"), "Tests", "Quad`4", corlib.objectClass,
        kScriptClassPublic, kScriptTypeClass, int32_t(kObjectHeaderSize), false, 0, int32_t(alignof(void*)));
    // Set before any instance is requested, since the class made above is otherwise an ordinary
    // one.
    definition->genericDefinition = true;
    ScriptClass* four[] = {corlib.int32Class, corlib.singleClass, corlib.stringClass, corlib.objectClass};
    // Adds no members, because only the identity and argument list of the instances matter here.
    auto populate = [](ScriptClass*) {};
    ScriptClass* a = ScriptGetGenericInstanceClass(definition, four, 4, populate);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->genericArguments.size(), 4u);
    EXPECT_EQ(ScriptGetGenericInstanceClass(definition, four, 4, populate), a);
    EXPECT_NE(ScriptGetGenericInstanceClass(definition, four, 3, populate), a);
    // Five arguments are over the limit. The array holds four, so the count has to be refused
    // before the elements are read.
    EXPECT_EQ(ScriptGetGenericInstanceClass(definition, four, 5, populate), nullptr);
}
} // namespace

namespace
{
TEST_F(ScriptDelegates, ActionOfOneArgumentCallsThroughItsInvoke)
{
    ScriptClass* action = ScriptGetActionClass(ScriptGetCorlib().int32Class);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action, ScriptGetActionClass(ScriptGetCorlib().int32Class));
    EXPECT_STREQ(action->genericDefinitionClass->name.c_str(), "Action`1");
    ScriptMulticastDelegate* shout = ScriptDelegateNew(action, nullptr, Find("Shout", ScriptGetCorlib().int32Class));
    ASSERT_NE(shout, nullptr);
    // Action's Invoke is looked up like any script method, and the delegate itself is the object
    // it is invoked on.
    const ScriptMethod* invoke = ScriptClassFindMethod(action, "Invoke", 1, 0);
    ASSERT_NE(invoke, nullptr);
    int32_t n = 4;
    void* args[] = {&n};
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(invoke, shout, args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"shout 4"}));
}

TEST(ScriptDateTime, TextAndFieldsFromSecondsSince1970)
{
    struct Case
    {
        int64_t seconds;
        const char* text;
    };
    // The text puts the month first. 86400 seconds are one day; the next rows reach the leap day
    // of 2000 and the last second of 2099.
    const Case cases[] = {
        {0, "01/01/1970 00:00:00"},
        {86400, "01/02/1970 00:00:00"},
        {951782400, "02/29/2000 00:00:00"},
        {4102444799, "12/31/2099 23:59:59"},
        // Before the first day: the first day.
        {-70000000000, "01/01/0001 00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ScriptDateTime::FromUnixSeconds(c.seconds).ToText().c_str()), c.text) << c.seconds;
    // 3723 seconds are 3600 + 120 + 3, so the time reads 1:02:03 on the leap day.
    ScriptDateTime t = ScriptDateTime::FromUnixSeconds(951782400 + 3723);
    EXPECT_EQ(t.get_Year(), 2000);
    EXPECT_EQ(t.get_Month(), 2);
    EXPECT_EQ(t.get_Day(), 29);
    EXPECT_EQ(t.get_Hour(), 1);
    EXPECT_EQ(t.get_Minute(), 2);
    EXPECT_EQ(t.get_Second(), 3);
    EXPECT_EQ(t.get_Kind(), 0);
    EXPECT_EQ(ScriptDateTime::get_Now().get_Kind(), 2);
}
} // namespace

// A decimal literal as a script makes it: the constructor found by name sets
// the 96-bit integer and packs the scale and sign into the flags word.
TEST(ScriptDecimal, TheConstructorFoundByNamePacksScaleAndSign)
{
    ScriptClass* decimal = ScriptClassFromName(ScriptGetCorlibImage(), "System", "Decimal");
    ASSERT_NE(decimal, nullptr);
    EXPECT_TRUE(decimal->valueType);
    EXPECT_EQ(decimal->valueSize, 16);
    ScriptMethod* ctor = ScriptClassFindMethod(decimal, ".ctor", 5, 0);
    ASSERT_NE(ctor, nullptr);
    struct Case
    {
        int32_t lo, mid, hi;
        bool negative;
        uint8_t scale;
        uint32_t flags;
        const char* raised;
    };
    // The scale is shifted left by 16 and the sign is bit 31: scale 28 is 0x1C, giving 0x001C0000,
    // and a negative sign makes it 0x801C0000. A scale of 28 is the largest allowed, so 29 raises.
    const Case cases[] = {
        {12345, 0, 0, false, 2, 0x00020000u, nullptr},       // 123.45
        {-1, -1, -1, true, 0, 0x80000000u, nullptr},         // the smallest decimal
        {1, 0, 0, true, 28, 0x801C0000u, nullptr},
        {1, 0, 0, false, 29, 0, "ArgumentOutOfRangeException"},
    };
    for (const Case& c : cases)
    {
        // Sevens stand in no expected result, so a field left unwritten is noticed.
        const ScriptDecimal before{7, 7, 7, 7};
        // A value's instance method runs on its box.
        ScriptObject* box = ScriptValueBox(decimal, &before);
        ASSERT_NE(box, nullptr);
        // A reference into the box, not a copy, so it shows what the constructor writes.
        const ScriptDecimal& d = *static_cast<const ScriptDecimal*>(ScriptObjectUnbox(box));
        int32_t lo = c.lo, mid = c.mid, hi = c.hi;
        bool negative = c.negative;
        uint8_t scale = c.scale;
        void* args[] = {&lo, &mid, &hi, &negative, &scale};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(ctor, box, args, &exception);
        if (c.raised != nullptr)
        {
            ASSERT_NE(exception, nullptr);
            EXPECT_EQ(std::string(exception->klass->name.c_str()), c.raised);
            // Nothing is set before the scale is checked.
            EXPECT_EQ(d.flags, 7u);
            continue;
        }
        ASSERT_EQ(exception, nullptr) << int(c.scale);
        // The constructor takes signed words but the fields are unsigned: -1 is compared as
        // 0xFFFFFFFF.
        EXPECT_EQ(d.lo, uint32_t(c.lo));
        EXPECT_EQ(d.mid, uint32_t(c.mid));
        EXPECT_EQ(d.hi, uint32_t(c.hi));
        EXPECT_EQ(d.flags, c.flags);
    }
}
