// Method objects, stack traces of script code, generic methods and generic
// instances made through their definitions, and the exception constructors.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptReflectionObjects.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
std::string Text(ScriptObject* s) { return ScriptStringToUtf8(static_cast<ScriptString*>(s)).c_str(); }

std::vector<std::string>& Seen()
{
    static std::vector<std::string> seen;
    return seen;
}

ScriptMethod* Ctor(ScriptClass* k, int count, ScriptClass* first)
{
    for (ScriptMethod* m : k->methods)
        if (m->name == ".ctor" && int(m->parameters.size()) == count && (count == 0 || m->parameters[0].klass == first))
            return m;
    return nullptr;
}

// A stack trace made through its constructor from inside a script method.
ScriptObject* NewTrace(ScriptClass* argumentClass, void* argument)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptObject* trace = ScriptObjectNew(corlib.stackTraceClass);
    void* args[] = {argument};
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(Ctor(corlib.stackTraceClass, argument ? 1 : 0, argumentClass), trace, args, &exception);
    if (exception != nullptr)
        ScriptRaise(exception);
    return trace;
}

std::vector<std::string> FrameNames(ScriptObject* trace)
{
    std::vector<std::string> names;
    auto* t = static_cast<ScriptStackTraceObject*>(trace);
    for (int32_t i = 0; i < ScriptStackTraceGetFrameCount(t); ++i)
    {
        const ScriptMethod* m = ScriptMethodInfoGetMethod(ScriptStackTraceGetFrame(t, i)->method);
        names.push_back(m != nullptr ? m->name.c_str() : "?");
    }
    return names;
}

struct Walker : ScriptObject
{
    static inline ScriptObject* s_Trace = nullptr;
    static void Inner(int32_t skip)
    {
        s_Trace = skip < 0 ? NewTrace(nullptr, nullptr) : NewTrace(ScriptGetCorlib().int32Class, &skip);
    }
    static void Outer(int32_t skip) { ScriptCall<&Walker::Inner>(skip); }
    float Scale(float x, int32_t) { return x; }
};

// Echo<T>(T value): the body serves every instance and reads its argument.
ScriptObject* EchoThunk(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    ScriptClass* t = m->genericArguments[0];
    Seen().push_back(std::string("echo ") + t->name.c_str());
    return t->valueType ? ScriptValueBox(t, args[0]) : static_cast<ScriptObject*>(args[0]);
}

// Wrap<T>(): its result is an array of T, which only the instance knows.
void WrapSignature(ScriptMethod* instance)
{
    instance->returnType = ScriptClassGetArrayClass(instance->genericArguments[0], 1)->byValType;
}

ScriptClass* g_Walker = nullptr;
ScriptClass* g_Pair = nullptr;

void PopulatePair(ScriptClass* instance)
{
    ScriptType t = instance->genericArguments[1]->byValType;
    ScriptClassAddMethod(instance, "Second", kScriptMethodPublic, &t, 1, ScriptMakeType<void>(), nullptr);
}

void RegisterReflectionTests(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    g_Walker = ScriptClassBuilder<Walker>(image, "Tests", "Walker", corlib.objectClass)
                   .Method<&Walker::Inner>("Inner")
                   .Method<&Walker::Outer>("Outer")
                   .Method<&Walker::Scale>("Scale")
                   .GenericMethod("Echo", kScriptMethodPublic | kScriptMethodStatic, 1, {ScriptMakeGenericParameterType(0)},
                       ScriptMakeGenericParameterType(0), &EchoThunk)
                   .GenericMethod("Wrap", kScriptMethodPublic | kScriptMethodStatic, 1, {}, ScriptMakeType<ScriptObject*>(), &EchoThunk,
                       &WrapSignature)
                   // Gather<A,B>(A[,], Dictionary<B,A>) -> List<B>: types
                   // built from the type parameters, closed by each instance.
                   .GenericMethod("Gather", kScriptMethodPublic | kScriptMethodStatic, 2,
                       {ScriptMakeGenericParameterArrayType(0, 2),
                           ScriptMakeGenericParameterInstanceType(
                               ScriptClassFromName(ScriptGetCorlibImage(), "System.Collections.Generic", "Dictionary`2"), {1, 0})},
                       ScriptMakeGenericParameterInstanceType(corlib.listDefinitionClass, {1}), &EchoThunk);
    g_Pair = ScriptClassCreate(image, "Tests", "Pair`2", corlib.objectClass, kScriptClassPublic, kScriptTypeClass,
        int32_t(kObjectHeaderSize), false, 0, int32_t(alignof(void*)));
    g_Pair->genericDefinition = true;
    g_Pair->genericPopulate = &PopulatePair;
}

class ScriptReflectionObjects : public testing::Test
{
protected:
    void SetUp() override
    {
        if (g_Walker == nullptr)
        {
            RtString error;
            ASSERT_NE(ScriptRegisterAssembly("ReflectionTests.dll", &RegisterReflectionTests, &error), nullptr) << error;
        }
        Seen().clear();
    }
};

TEST_F(ScriptReflectionObjects, OneMethodInfoPerMethodWithNameTypeParametersAndResult)
{
    ScriptMethod* scale = ScriptClassFindMethod(g_Walker, "Scale", 2, 0);
    ASSERT_NE(scale, nullptr);
    ScriptMethodInfoObject* info = ScriptMethodGetInfoObject(scale);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ScriptMethodGetInfoObject(scale), info) << "the same object for the same method";
    EXPECT_EQ(ScriptMethodInfoGetMethod(info), scale);
    EXPECT_EQ(ScriptMethodInfoGetMethod(ScriptClassGetTypeObject(g_Walker)), nullptr) << "a type is no method";
    EXPECT_EQ(ScriptMethodGetInfoObject(nullptr), nullptr);

    auto call = [&](ScriptObject* self, const char* name) {
        ScriptObject* exception = nullptr;
        ScriptObject* result = ScriptRuntimeInvoke(ScriptClassFindMethod(self->klass, name, 0, 0), self, nullptr, &exception);
        EXPECT_EQ(exception, nullptr) << name;
        return result;
    };
    EXPECT_EQ(Text(call(info, "get_Name")), "Scale");
    ScriptObject* declaring = call(info, "get_DeclaringType");
    EXPECT_EQ(ScriptTypeObjectGetClass(declaring), g_Walker);
    EXPECT_EQ(Text(call(declaring, "get_Name")), "Walker");
    EXPECT_EQ(Text(call(declaring, "get_Namespace")), "Tests");
    EXPECT_EQ(Text(call(declaring, "get_FullName")), "Tests.Walker");
    EXPECT_EQ(ScriptTypeObjectGetClass(call(info, "get_ReturnType")), ScriptGetCorlib().singleClass);
    EXPECT_FALSE(*static_cast<bool*>(ScriptObjectUnbox(call(info, "get_IsStatic"))));
    auto* parameters = static_cast<ScriptArray*>(call(info, "GetParameters"));
    ASSERT_EQ(ScriptArrayLength(parameters), 2u);
    auto* second = reinterpret_cast<ScriptParameterInfoObject**>(ScriptArrayData(parameters))[1];
    EXPECT_EQ(ScriptTypeObjectGetClass(call(second, "get_ParameterType")), ScriptGetCorlib().int32Class);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(call(second, "get_Position"))), 1);
    EXPECT_EQ(call(second, "get_Member"), info);
}

TEST_F(ScriptReflectionObjects, StackTracesListTheCallersInnermostFirstAndSkipFrames)
{
    struct Case
    {
        int32_t skip;
        std::vector<std::string> frames;
    } cases[] = {
        {-1, {"Inner", "Outer"}},
        {0, {"Inner", "Outer"}},
        {1, {"Outer"}},
        {5, {}},
    };
    for (const Case& c : cases)
    {
        int32_t skip = c.skip;
        void* args[] = {&skip};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(ScriptClassFindMethod(g_Walker, "Outer", 1, 0), nullptr, args, &exception);
        ASSERT_EQ(exception, nullptr) << c.skip;
        EXPECT_EQ(FrameNames(Walker::s_Trace), c.frames) << c.skip;
        auto* trace = static_cast<ScriptStackTraceObject*>(Walker::s_Trace);
        EXPECT_EQ(ScriptStackTraceGetFrame(trace, -1), nullptr);
        EXPECT_EQ(ScriptStackTraceGetFrame(trace, int32_t(c.frames.size())), nullptr);
        if (!c.frames.empty())
        {
            ScriptStackFrameObject* frame = ScriptStackTraceGetFrame(trace, 0);
            EXPECT_EQ(frame->fileName, nullptr) << "no file positions are recorded";
            EXPECT_EQ(frame->lineNumber, 0);
        }
    }
    Walker::s_Trace = nullptr;
    int32_t negative = -2;
    void* args[] = {&negative};
    ScriptObject* exception = nullptr;
    ScriptObject* trace = ScriptObjectNew(ScriptGetCorlib().stackTraceClass);
    ScriptRuntimeInvoke(Ctor(ScriptGetCorlib().stackTraceClass, 1, ScriptGetCorlib().int32Class), trace, args, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass->name, "ArgumentOutOfRangeException");
}

TEST_F(ScriptReflectionObjects, GenericMethodInstancesSubstituteTheirArgumentsAndShareTheBody)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    EXPECT_EQ(ScriptClassFindMethod(g_Walker, "Echo", -1, 0), nullptr) << "a definition is not called itself";
    ScriptMethod* echo = ScriptClassFindGenericMethod(g_Walker, "Echo", 1, 1);
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(ScriptClassFindGenericMethod(g_Walker, "Echo", 2, 1), nullptr);
    EXPECT_EQ(ScriptTypeGetName(echo->parameters[0]), "!!0");

    ScriptClass* single[] = {corlib.singleClass};
    ScriptMethod* echoSingle = ScriptMethodMakeGeneric(echo, single, 1);
    ASSERT_NE(echoSingle, nullptr);
    EXPECT_EQ(ScriptMethodMakeGeneric(echo, single, 1), echoSingle);
    EXPECT_EQ(ScriptMethodMakeGeneric(echo, single, 2), nullptr);
    EXPECT_EQ(ScriptMethodMakeGeneric(echoSingle, single, 1), nullptr) << "an instance is no definition";
    ScriptClass* missing[] = {nullptr};
    EXPECT_EQ(ScriptMethodMakeGeneric(echo, missing, 1), nullptr);
    EXPECT_EQ(ScriptTypeGetName(echoSingle->parameters[0]), "System.Single");
    EXPECT_EQ(ScriptTypeGetName(echoSingle->returnType), "System.Single");
    EXPECT_EQ(echoSingle->genericMethodDefinition, echo);

    float value = 2.5f;
    void* args[] = {&value};
    ScriptObject* exception = nullptr;
    ScriptObject* boxed = ScriptRuntimeInvoke(echoSingle, nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(*static_cast<float*>(ScriptObjectUnbox(boxed)), 2.5f);
    ScriptClass* text[] = {corlib.stringClass};
    ScriptObject* hello = ScriptStringNew("hello");
    void* textArgs[] = {hello};
    EXPECT_EQ(ScriptRuntimeInvoke(ScriptMethodMakeGeneric(echo, text, 1), nullptr, textArgs, &exception), hello);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"echo Single", "echo String"}));

    ScriptMethod* wrap = ScriptMethodMakeGeneric(ScriptClassFindGenericMethod(g_Walker, "Wrap", 1, 0), single, 1);
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(ScriptTypeGetName(wrap->returnType), "System.Single[]");

    // Types built from the type parameters name them in the definition and
    // become the classes of the arguments in each instance.
    ScriptMethod* gather = ScriptClassFindGenericMethod(g_Walker, "Gather", 2, 2);
    ASSERT_NE(gather, nullptr);
    EXPECT_EQ(ScriptTypeGetName(gather->parameters[0]), "!!0[,]");
    EXPECT_EQ(ScriptTypeGetName(gather->parameters[1]), "System.Collections.Generic.Dictionary`2[!!1,!!0]");
    EXPECT_EQ(ScriptTypeGetName(gather->returnType), "System.Collections.Generic.List`1[!!1]");
    ScriptClass* pairArguments[] = {corlib.singleClass, corlib.stringClass};
    ScriptMethod* closed = ScriptMethodMakeGeneric(gather, pairArguments, 2);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->parameters[0].klass, ScriptClassGetArrayClass(corlib.singleClass, 2));
    EXPECT_EQ(closed->parameters[0].code, kScriptTypeArray);
    EXPECT_EQ(closed->parameters[1].klass, ScriptGetGenericDictionaryClass(corlib.stringClass, corlib.singleClass));
    EXPECT_EQ(closed->returnType.klass, ScriptGetGenericListClass(corlib.stringClass));
    EXPECT_EQ(ScriptTypeGetName(closed->returnType), "System.Collections.Generic.List`1[System.String]");
}

TEST_F(ScriptReflectionObjects, GenericInstancesComeFromTheirDefinitionsPopulate)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptClass* args[] = {corlib.int32Class, corlib.stringClass};
    ScriptClass* pair = ScriptClassMakeGenericInstance(g_Pair, args, 2);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(ScriptClassMakeGenericInstance(g_Pair, args, 2), pair);
    EXPECT_EQ(ScriptTypeGetName(pair->byValType), "Tests.Pair`2[System.Int32,System.String]");
    ASSERT_EQ(pair->methods.size(), 1u);
    EXPECT_EQ(ScriptTypeGetName(pair->methods[0]->parameters[0]), "System.String");
    EXPECT_EQ(ScriptClassMakeGenericInstance(corlib.listDefinitionClass, args, 1), ScriptGetGenericListClass(corlib.int32Class));
    EXPECT_EQ(ScriptClassMakeGenericInstance(corlib.listDefinitionClass, args, 2), nullptr);
    EXPECT_EQ(ScriptClassMakeGenericInstance(g_Walker, args, 1), nullptr) << "no populate: no instance";
}

TEST_F(ScriptReflectionObjects, ExceptionsTakeAnInnerExceptionAndRefuseANullSerializationInfo)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    auto* inner = static_cast<ScriptExceptionObject*>(ScriptObjectNew(corlib.exceptionClass));
    auto* outer = static_cast<ScriptExceptionObject*>(ScriptObjectNew(corlib.exceptionClass));
    ScriptString* message = ScriptStringNew("outer");
    void* args[] = {message, inner};
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(Ctor(corlib.exceptionClass, 2, corlib.stringClass), outer, args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(outer->_message, message);
    EXPECT_EQ(outer->_innerException, inner);

    ScriptStreamingContext context{};
    void* serialized[] = {nullptr, &context};
    ScriptMethod* ctor = Ctor(corlib.exceptionClass, 2, corlib.serializationInfoClass);
    ASSERT_NE(ctor, nullptr);
    ScriptRuntimeInvoke(ctor, outer, serialized, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass->name, "ArgumentNullException");
    serialized[0] = ScriptObjectNew(corlib.serializationInfoClass);
    ScriptRuntimeInvoke(ctor, outer, serialized, &exception);
    EXPECT_EQ(exception, nullptr);
}
} // namespace
