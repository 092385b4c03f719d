/*
 * Registers a small image of script classes backed by C++ structs, then checks how their methods
 * are found by name, invoked with untyped argument arrays, dispatched virtually and made to fail.
 * SetUp calls RegisterInvokeTests before each test; the first call fills the class globals, which
 * the tests then share while creating their own objects. Return values come back boxed, and
 * failures come back through the exception out-parameter. Further tests cover binding internal
 * calls by name, casts, and building exception objects.
 */
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
struct Vec2
{
    float x;
    float y;
};

// The struct is both the object layout and the source of the registered methods, so a ScriptObject
// made for g_Calculator can be cast straight to it. Tests that rely on total being 100 run the
// constructor explicitly after ScriptObjectNew.
struct Calculator : ScriptObject
{
    int32_t total;
    ScriptString* name;

    void Construct() { total = 100; }
    float Scale(float f) { return f * float(total); }
    // Changes total as well as writing it out, so the result depends on earlier calls on the same
    // object.
    void Accumulate(int32_t a, int32_t* result) { total += a; *result = total; }
    ScriptString* Greet(ScriptString* who)
    {
        // ScriptNullCheck runs before the text is read, which is how a null argument turns into
        // the NullReferenceException expected by the boundary test.
        RtString text = "hello " + ScriptStringToUtf8(ScriptNullCheck(who));
        return ScriptStringNew(text.c_str());
    }
    // The value of depth is unused, but the parameter matters: the stack trace test looks for the
    // signature "Inner (System.Int32)".
    void Inner(int32_t depth) { ScriptRaiseCorlib("System", "ArgumentException", "bad depth"); }
    // Goes through ScriptCall instead of calling Inner directly; the trace test expects a frame
    // for both methods.
    void Outer() { ScriptCall<&Calculator::Inner>(this, 3); }
    // Defined further down, because its body uses s_MissingCall, which has to be declared first.
    void CallsMissingInternal();
    int32_t Speak() { return 1; }
};

// Speak is not virtual in C++, it merely hides the base version. Overriding exists only through
// the flags given at registration. No fields are added, so tests read total through a Calculator
// pointer.
struct LoudCalculator : Calculator
{
    int32_t Speak() { return 2; }
    void Dispose() { total = -1; }
};

// Its one constructor takes a parameter, which makes it the case where running a default
// constructor has to fail.
struct NeedsArgument : ScriptObject
{
    int32_t value;
    void Construct(int32_t v) { value = v; }
};

// Free functions registered on Calculator become static script methods, so they are invoked with a
// null self.
int32_t Add(int32_t a, int32_t b) { return a + b; }
// Value structs arrive by pointer but are returned by value, and the caller receives the result as
// a boxed Vec2.
Vec2 Midpoint(Vec2* a, Vec2* b) { return Vec2{(a->x + b->x) / 2, (a->y + b->y) / 2}; }
bool IsNull(ScriptObject* o) { return o == nullptr; }
// Throws a plain C++ exception, not a ScriptException, to check that the invoke boundary
// translates it too.
void ThrowsNative() { throw std::runtime_error("native failure"); }

// Declared only: nothing registers it.
void Nothing_CUSTOM_Missing(int32_t value);
// The declaration serves only as an operand of decltype, which does not evaluate it, so the
// program links without a definition. The string is the name the slot looks up when called.
ScriptInternalCallSlotT<decltype(Nothing_CUSTOM_Missing)> s_MissingCall{"TevloEngine.Nothing::Missing(System.Int32)"};
void Calculator::CallsMissingInternal() { s_MissingCall(1); }

// Set by RegisterInvokeTests. g_Calculator also serves as the flag that registration has already
// run.
ScriptClass* g_Calculator;
ScriptClass* g_Loud;
ScriptClass* g_NeedsArgument;

void RegisterInvokeTests()
{
    // SetUp comes here for every test. Without this check a second image would be created and the
    // class pointers replaced.
    if (g_Calculator)
        return;
    ScriptImage* image = ScriptImageCreate("InvokeTests.dll");
    // The builder's result is not kept; the Midpoint check reads the class from
    // ScriptClassSlot<Vec2>::klass.
    ScriptClassBuilder<Vec2>(image, "Tests", "Vec2", nullptr).Field("x", &Vec2::x).Field("y", &Vec2::y);
    // Both Speak registrations carry these flags, and the dispatch test depends on that pairing.
    const uint32_t virt = kScriptMethodPublic | kScriptMethodVirtual;
    g_Calculator = ScriptClassBuilder<Calculator>(image, "Tests", "Calculator", nullptr)
                       .Field("total", &Calculator::total)
                       .Field("name", &Calculator::name)
                       .Method<&Calculator::Construct>(".ctor")
                       .Method<&Calculator::Scale>("Scale")
                       .Method<&Calculator::Accumulate>("Accumulate")
                       .Method<&Calculator::Greet>("Greet")
                       .Method<&Calculator::Inner>("Inner")
                       .Method<&Calculator::Outer>("Outer")
                       .Method<&Calculator::CallsMissingInternal>("CallsMissingInternal")
                       .Method<&Calculator::Speak>("Speak", virt)
                       .Method<&Add>("Add")
                       .Method<&Midpoint>("Midpoint")
                       .Method<&IsNull>("IsNull")
                       .Method<&ThrowsNative>("ThrowsNative");
    // g_Calculator is passed as the parent, so it must be built first. No ".ctor" is registered
    // here, which the constructor chaining test relies on.
    g_Loud = ScriptClassBuilder<LoudCalculator>(image, "Tests", "LoudCalculator", g_Calculator)
                 .Method<&LoudCalculator::Speak>("Speak", virt)
                 .Method<&LoudCalculator::Dispose>("Dispose")
                 .Interface(ScriptGetCorlib().disposableInterface);
    g_NeedsArgument = ScriptClassBuilder<NeedsArgument>(image, "Tests", "NeedsArgument", nullptr)
                          .Field("value", &NeedsArgument::value)
                          .Method<&NeedsArgument::Construct>(".ctor");
    RtString error;
    // Comes after the last builder, once the image has its classes. ASSERT_TRUE returns from the
    // enclosing function on failure, so this helper has to return void.
    ASSERT_TRUE(ScriptImageFinish(image, &error)) << error;
}

class ScriptInvoke : public testing::Test
{
protected:
    void SetUp() override { RegisterInvokeTests(); }

    // Searches the object's own class, or g_Calculator when self is null, so static methods are
    // reachable only on Calculator. The parameter count must match exactly. If the lookup fails,
    // the test is marked failed but the null method is still passed on, and the invoke reports it
    // as a MissingMethodException.
    ScriptObject* Call(ScriptObject* self, const char* name, int count, void** args, ScriptObject** exception)
    {
        const ScriptClass* klass = self ? self->klass : g_Calculator;
        ScriptMethod* m = ScriptClassFindMethod(klass, name, count, 0);
        EXPECT_NE(m, nullptr) << name;
        return ScriptRuntimeInvoke(m, self, args, exception);
    }
};

TEST_F(ScriptInvoke, MethodFoundByNameReturnsBoxedResults)
{
    // Starts as a bogus non-null pointer, because a variable that began as null could not show
    // that a successful invoke writes null to it. It is never dereferenced.
    ScriptObject* exception = reinterpret_cast<ScriptObject*>(1);
    int32_t a = 20, b = 22;
    // Each entry is the address of a value argument, not the value itself.
    void* addArgs[] = {&a, &b};
    ScriptObject* sum = Call(nullptr, "Add", 2, addArgs, &exception);
    EXPECT_EQ(exception, nullptr); // cleared first
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->klass, ScriptGetCorlib().int32Class);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(sum)), 42);

    ScriptObject* calc = ScriptObjectNew(g_Calculator);
    // Runs Construct, which sets the total that the next two calls use: Scale gives 0.5 * 100 =
    // 50, and Accumulate gives 100 + 5 = 105.
    ASSERT_TRUE(ScriptObjectRunDefaultConstructor(calc, &exception));
    EXPECT_EQ(static_cast<Calculator*>(calc)->total, 100);

    float f = 0.5f;
    void* scaleArgs[] = {&f};
    ScriptObject* scaled = Call(calc, "Scale", 1, scaleArgs, &exception);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->klass, ScriptGetCorlib().singleClass);
    EXPECT_FLOAT_EQ(*static_cast<float*>(ScriptObjectUnbox(scaled)), 50.0f);

    // A by-reference parameter gets the caller's address; void gives none.
    int32_t add = 5, result = 0;
    void* accArgs[] = {&add, &result};
    EXPECT_EQ(Call(calc, "Accumulate", 2, accArgs, &exception), nullptr);
    EXPECT_EQ(result, 105);

    // Reference arguments are the objects themselves.
    void* greetArgs[] = {ScriptStringNew("kestrel")};
    ScriptObject* greeting = Call(calc, "Greet", 1, greetArgs, &exception);
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(ScriptStringToUtf8(static_cast<ScriptString*>(greeting)), "hello kestrel");

    Vec2 p{1, 2}, q{3, 6};
    void* midArgs[] = {&p, &q};
    ScriptObject* mid = Call(nullptr, "Midpoint", 2, midArgs, &exception);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->klass, ScriptClassSlot<Vec2>::klass);
    EXPECT_FLOAT_EQ(static_cast<Vec2*>(ScriptObjectUnbox(mid))->y, 4.0f);

    // A null entry inside the array is a null reference argument. The answer is still a boxed
    // bool, so the result itself is not null.
    void* nullArgs[] = {nullptr};
    ScriptObject* isNull = Call(nullptr, "IsNull", 1, nullArgs, &exception);
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(isNull)));
}

TEST_F(ScriptInvoke, ThrownExceptionComesBackWithMessageAndBothFrames)
{
    ScriptObject* calc = ScriptObjectNew(g_Calculator);
    ScriptObject* exception = nullptr;
    // Taken before the call, so a frame left behind by the exception would show up as a
    // difference.
    int before = ScriptGetStackDepth();
    EXPECT_EQ(Call(calc, "Outer", 0, nullptr, &exception), nullptr);
    EXPECT_EQ(ScriptGetStackDepth(), before); // the frames unwound
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass, ScriptGetCorlib().argumentExceptionClass);
    EXPECT_EQ(ScriptExceptionGetMessage(exception), "bad depth");
    RtString trace = ScriptExceptionGetStackTrace(exception);
    // Frames are written as namespace, class, method and parameter types. The positions of the two
    // matches are compared below to check their order.
    size_t inner = trace.find("Tests.Calculator:Inner (System.Int32)");
    size_t outer = trace.find("Tests.Calculator:Outer ()");
    ASSERT_NE(inner, RtString::npos) << trace;
    ASSERT_NE(outer, RtString::npos) << trace;
    EXPECT_LT(inner, outer) << "innermost frame first: " << trace;
}

TEST_F(ScriptInvoke, FailuresAtTheBoundaryBecomeExceptions)
{
    ScriptObject* exception = nullptr;
    struct Case
    {
        // onObject selects two things at once: true gives a real object with a null argument,
        // false gives no object with a valid float. Each row therefore has a single cause of
        // failure.
        const char* method;
        bool onObject;
        ScriptClass* expected;
        const char* message;
    };
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    const Case cases[] = {
        {"Greet", true, c.nullReferenceExceptionClass, ""},       // null argument dereferenced by the script
        {"Scale", false, c.nullReferenceExceptionClass, ""},      // instance method without an object
        {"ThrowsNative", false, c.exceptionClass, "native failure"}, // a C++ exception never escapes
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.method);
        ScriptObject* self = k.onObject ? ScriptObjectNew(g_Calculator) : nullptr;
        // A count of -1 accepts any number of parameters, so the same line finds Greet with one
        // and ThrowsNative with none.
        ScriptMethod* m = ScriptClassFindMethod(g_Calculator, k.method, -1, 0);
        float f = 1;
        void* args[] = {k.onObject ? nullptr : &f};
        EXPECT_EQ(ScriptRuntimeInvoke(m, self, args, &exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->klass, k.expected);
        // The two null reference rows expect an empty message, while the native exception keeps
        // the text from what().
        EXPECT_EQ(ScriptExceptionGetMessage(exception), k.message);
    }
    // A missing method is reported, not called.
    EXPECT_EQ(ScriptRuntimeInvoke(nullptr, nullptr, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass, c.missingMethodExceptionClass);
}

TEST_F(ScriptInvoke, LookupRulesAndVirtualDispatch)
{
    EXPECT_EQ(ScriptClassFindMethod(g_Calculator, "Add", 1, 0), nullptr);
    // -1 skips the count check, whereas the count of 1 above rejects Add, which has two
    // parameters.
    EXPECT_NE(ScriptClassFindMethod(g_Calculator, "Add", -1, 0), nullptr);
    // Add is a free function and so static, which makes the instance filter reject it despite the
    // matching count.
    EXPECT_EQ(ScriptClassFindMethod(g_Calculator, "Add", 2, kScriptFindInstance), nullptr);
    EXPECT_NE(ScriptClassFindMethod(g_Calculator, "Add", 2, kScriptFindStatic), nullptr);
    // The flag still requires an empty parameter list when the count is -1, and Scale takes one
    // float.
    EXPECT_EQ(ScriptClassFindMethod(g_Calculator, "Scale", -1, kScriptFindNoParameters), nullptr);
    // Found through the parents unless the search stays in the class.
    EXPECT_NE(ScriptClassFindMethod(g_Loud, "Scale", 1, 0), nullptr);
    EXPECT_EQ(ScriptClassFindMethod(g_Loud, "Scale", 1, kScriptFindThisClassOnly), nullptr);
    // Neither class registers ToString, and Calculator was given a null parent, yet the search
    // still reaches the core library's version.
    EXPECT_NE(ScriptClassFindMethod(g_Loud, "ToString", 0, 0), nullptr);

    ScriptObject* loud = ScriptObjectNew(g_Loud);
    // Looking up on the base class yields the base method. The object's own class decides the
    // override only in ScriptObjectGetVirtualMethod.
    ScriptMethod* speak = ScriptClassFindMethod(g_Calculator, "Speak", 0, 0);
    ScriptMethod* resolved = ScriptObjectGetVirtualMethod(loud, speak);
    EXPECT_EQ(resolved->klass, g_Loud);
    // With no override in the object's class, the same method pointer comes back.
    EXPECT_EQ(ScriptObjectGetVirtualMethod(ScriptObjectNew(g_Calculator), speak), speak);
    ScriptObject* exception = nullptr;
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(ScriptRuntimeInvoke(resolved, loud, nullptr, &exception))), 2);

    // The same resolution works from an interface method: the result must be the class's Dispose,
    // and a total of -1 proves that this body ran.
    ScriptMethod* dispose = ScriptClassFindMethod(ScriptGetCorlib().disposableInterface, "Dispose", 0, 0);
    ScriptMethod* impl = ScriptObjectGetVirtualMethod(loud, dispose);
    ASSERT_NE(impl, dispose);
    ScriptRuntimeInvoke(impl, loud, nullptr, &exception);
    EXPECT_EQ(static_cast<Calculator*>(loud)->total, -1);
    EXPECT_TRUE(ScriptClassIsSubclassOf(g_Loud, ScriptGetCorlib().disposableInterface));

    // Object.ToString through the core library.
    ScriptObject* text = ScriptRuntimeInvoke(ScriptClassFindMethod(g_Loud, "ToString", 0, 0), loud, nullptr, &exception);
    EXPECT_EQ(ScriptStringToUtf8(static_cast<ScriptString*>(text)), "Tests.LoudCalculator");
}

TEST_F(ScriptInvoke, DefaultConstructorChainsToTheNearestDeclaredOne)
{
    ScriptObject* exception = nullptr;
    // No constructor of its own: the implicit one runs the parent's.
    ScriptObject* loud = ScriptObjectNew(g_Loud);
    EXPECT_TRUE(ScriptObjectRunDefaultConstructor(loud, &exception));
    EXPECT_EQ(static_cast<Calculator*>(loud)->total, 100);
    // Only a constructor with parameters: there is no parameterless one.
    ScriptObject* needs = ScriptObjectNew(g_NeedsArgument);
    // Having no parameterless constructor is reported by the return value alone. The exception
    // stays null, so callers must check the result.
    EXPECT_FALSE(ScriptObjectRunDefaultConstructor(needs, &exception));
    EXPECT_EQ(exception, nullptr);
    EXPECT_FALSE(ScriptObjectRunDefaultConstructor(nullptr, &exception));
}

// The bodies are empty because the lookups only compare these addresses and never call them.
void FakeGetPosition() {}
void FakeFind() {}
void FakeCorlibCall() {}

TEST_F(ScriptInvoke, InternalCallsResolveByFullNameOrTheNameBeforeTheParameters)
{
    // Two entries are registered without a parameter list and one with it, so that both forms of
    // matching can be told apart.
    ScriptRegisterInternalCall("TevloEngine.Transform::INTERNAL_get_position", &FakeGetPosition);
    ScriptRegisterInternalCall("TevloEngine.GameObject::Find", &FakeFind);
    ScriptRegisterInternalCall("System.Object::Corlib(System.Int32)", &FakeCorlibCall);
    struct Case
    {
        const char* request;
        ScriptNativeFunction expected;
    };
    // A request that carries a parameter list also matches an entry registered under the part
    // before the parenthesis: "TevloEngine.GameObject::Find(System.String)" finds
    // "TevloEngine.GameObject::Find". The reverse does not hold, and a name one letter short finds
    // nothing.
    const Case cases[] = {
        {"TevloEngine.Transform::INTERNAL_get_position(TevloEngine.Vector3&)", &FakeGetPosition},
        {"TevloEngine.Transform::INTERNAL_get_position", &FakeGetPosition},
        {"TevloEngine.GameObject::Find(System.String)", &FakeFind},
        {"System.Object::Corlib(System.Int32)", &FakeCorlibCall},
        {"System.Object::Corlib", nullptr},                                       // registered only with its list
        {"TevloEngine.transform::INTERNAL_get_position(TevloEngine.Vector3&)", nullptr}, // case matters
        {"TevloEngine.Transform::INTERNAL_get_positio(TevloEngine.Vector3&)", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptLookupInternalCall(c.request), c.expected) << c.request;

    ScriptInternalCallSlotT<decltype(FakeGetPosition)> slot{"TevloEngine.Transform::INTERNAL_get_position(TevloEngine.Vector3&)"};
    EXPECT_EQ(slot.Get(), &FakeGetPosition);
    EXPECT_EQ(slot.function.load(), &FakeGetPosition); // resolved once, kept
}

TEST_F(ScriptInvoke, UnregisteredInternalCallRaisesAnExceptionNamingIt)
{
    ScriptObject* exception = nullptr;
    // The method calls through s_MissingCall, whose lookup fails inside the invocation, so the
    // error arrives in the out-parameter.
    Call(ScriptObjectNew(g_Calculator), "CallsMissingInternal", 0, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass, ScriptGetCorlib().missingMethodExceptionClass);
    EXPECT_NE(ScriptExceptionGetMessage(exception).find("TevloEngine.Nothing::Missing(System.Int32)"), RtString::npos);
    EXPECT_EQ(s_MissingCall.function.load(), nullptr); // the slot stays empty
}

TEST_F(ScriptInvoke, CastsAndExceptionObjects)
{
    ScriptObject* loud = ScriptObjectNew(g_Loud);
    EXPECT_EQ(ScriptCastOrNull(loud, g_Calculator), loud);
    EXPECT_EQ(ScriptCastOrNull(ScriptObjectNew(g_Calculator), g_Loud), nullptr);
    // Null passes even the checked cast, without raising.
    EXPECT_EQ(ScriptCastChecked(nullptr, g_Loud), nullptr);
    try
    {
        // Called directly and not through ScriptRuntimeInvoke, so the failure arrives as a C++
        // ScriptException that has to be caught here.
        ScriptCastChecked(ScriptStringNew("x"), g_Loud);
        FAIL() << "no exception";
    }
    catch (const ScriptException& e)
    {
        EXPECT_EQ(e.Get()->klass, ScriptGetCorlib().invalidCastExceptionClass);
        RtString message = ScriptExceptionGetMessage(e.Get());
        EXPECT_NE(message.find("System.String"), RtString::npos) << message;
        EXPECT_NE(message.find("Tests.LoudCalculator"), RtString::npos) << message;
    }

    ScriptObject* e = ScriptExceptionNew(ScriptGetCorlibImage(), "System.Security", "SecurityException", "denied");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ScriptExceptionGetMessage(e), "denied");
    // System.String exists but is not an exception class, so null is returned instead of an
    // object.
    EXPECT_EQ(ScriptExceptionNew(ScriptGetCorlibImage(), "System", "String", "not an exception"), nullptr);
    // Exception..ctor(String) through invocation.
    ScriptObject* fresh = ScriptObjectNew(ScriptGetCorlib().argumentExceptionClass);
    void* args[] = {ScriptStringNew("from ctor")};
    ScriptObject* exception = nullptr;
    // The constructor runs as an ordinary method on an object that is already allocated, so the
    // outcome is read from the object and not from a return value.
    ScriptRuntimeInvoke(ScriptClassFindMethod(fresh->klass, ".ctor", 1, 0), fresh, args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ScriptExceptionGetMessage(fresh), "from ctor");
}
} // namespace
