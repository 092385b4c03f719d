#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The arguments of one call into script code, cleared to zero. It holds
// managed references, so it lives on the stack only (the collector scans
// stacks, not native heaps).
class ScriptingArguments
{
public:
    enum ArgumentType
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
    };
    static constexpr int kMaxArguments = 10;

    ScriptingArguments();
    // Stored unchanged: 2 reaches an int parameter as 2. A Boolean
    // parameter receives it as true.
    void AddBoolean(int value);
    void AddInt(int value);
    void AddFloat(float value);
    void AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* address);
    void AddArray(ScriptingArrayPtr array);

    int GetCount() const { return m_Count; }
    void SetCount(int count) { m_Count = count; }
    int GetType(int index) const { return m_Types[index]; }
    // The argument pointers the runtime takes for `method`; booleans bound to
    // a Boolean parameter point to a value normalised into `booleans`.
    void GetArgumentPointers(ScriptingMethodPtr method, void** pointers, int32_t* booleans);

private:
    bool Append(int type);

    union Value
    {
        int32_t i;
        float f;
    };
    Value m_Values[kMaxArguments];
    void* m_Objects[kMaxArguments];
    int m_Types[kMaxArguments];
    int m_Count;
};

class ScriptingInvocationNoArgs
{
public:
    explicit ScriptingInvocationNoArgs(ScriptingMethodPtr method = nullptr);
    virtual ~ScriptingInvocationNoArgs() = default;

    // Clears `exception`; on a thrown exception keeps it, logs it against
    // the log context when logging is on, hands it back and returns null.
    virtual ScriptingObjectPtr Invoke(ScriptingObjectPtr* exception);
    virtual bool CheckArguments() { return true; }
    ScriptingObjectPtr InvokeIgnoringException();

    ScriptingMethodPtr method;
    ScriptingObjectPtr object = nullptr;
    int logContext = 0;
    bool logException = true;
    ScriptingObjectPtr exception = nullptr;

protected:
    ScriptingObjectPtr InvokeWithArguments(void** arguments, ScriptingObjectPtr* outException);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    explicit ScriptingInvocation(ScriptingMethodPtr method = nullptr);
    // Finds the class first; a missing class leaves the method null.
    ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName);

    // Any parameter count, parents included.
    void InitWithMethodName(ScriptingClassPtr klass, const char* methodName);
    ScriptingObjectPtr Invoke(ScriptingObjectPtr* exception) override;
    // True when the argument count equals the method's parameter count.
    bool CheckArguments() override;
    void AdjustArgumentCountToMethod();

    ScriptingArguments& Arguments() { return m_Arguments; }
    ScriptingArguments m_Arguments;
};

// Runs only when the arguments match the method; nothing otherwise.
ScriptingObjectPtr InvokeChecked(ScriptingInvocationNoArgs& invocation);
// True only without an exception and with a true boxed Boolean result.
bool InvokeReturningBool(ScriptingInvocationNoArgs& invocation, ScriptingObjectPtr* exception);
bool InvokeReturningBool(ScriptingInvocationNoArgs& invocation);

// A method by name through the class and its parents; null when missing.
ScriptingMethodPtr FindMethodInClassHierarchy(ScriptingClassPtr klass, const char* name);
ScriptingMethodPtr FindScriptingMethodByName(const char* assembly, const char* nameSpace, const char* className,
    const char* methodName, int flags);
