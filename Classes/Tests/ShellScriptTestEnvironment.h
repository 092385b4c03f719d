#pragma once
#include <functional>
#include <string>
#include <vector>

class GameObject;

// The shell's tests run the scripting bridge as the player does, with one
// test assembly, "ShellTests.dll", whose receiver scripts record every call.

// One call that a receiver saw: the game object's name, the method, and the
// argument as UTF-8 and as the script string's UTF-16 units.
struct ReceivedCall
{
    std::string object;
    std::string method;
    std::string text;
    std::u16string units;
    bool nullArgument = false;
};
std::vector<ReceivedCall>& ReceivedCalls();
// "Object.Method:text" of every recorded call, in order; clears the record.
std::vector<std::string> TakeReceivedCalls();

// Runs inside Receiver.Hear after the call is recorded, with the argument.
void SetReceiverHook(std::function<void(const std::string& text)> hook);

// "Receiver" has Hear (string argument, then the hook) and Ping (no
// argument); "SecondReceiver" has only Hear, which records the call under
// the method name "Hear2"; "Button" shows a GUI button at (100, 100, 80,
// 40) in OnGUI and records "Click" when it is clicked.
enum class ReceiverKind
{
    First,
    Second,
    Button,
};
void AddReceiver(GameObject& go, ReceiverKind kind);
// An active game object with a Transform.
GameObject& NewShellTestObject(const char* name);
