#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include <gtest/gtest.h>

namespace
{
LogCapture* g_Capture = nullptr;

void CaptureHook(const char* text, int, const char*, int, int mode, int instanceID, int)
{
    if (g_Capture != nullptr)
        g_Capture->entries.push_back(LogCapture::Entry{text, mode, instanceID});
}

void RecordLayers(Object* receiver, int index, MessageData&)
{
    ReceivedMessages().push_back(std::string(receiver->GetClassName()) + ":" + GetMessageDispatcher().MessageIDToName(index));
}

void RecordRendererTransformChanged(Object* receiver, int index, MessageData&)
{
    ReceivedMessages().push_back(std::string("Renderer@") + receiver->GetClassName() + ":" + GetMessageDispatcher().MessageIDToName(index));
}

void RecordSkinnedTransformChanged(Object* receiver, int index, MessageData&)
{
    ReceivedMessages().push_back(std::string("Skinned@") + receiver->GetClassName() + ":" + GetMessageDispatcher().MessageIDToName(index));
}

bool g_Initialized = false;
}

std::vector<std::string>& ReceivedMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

void EnsureObjectModelInitialized()
{
    if (g_Initialized)
        return;
    g_Initialized = true;
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    MessageDispatcher& d = GetMessageDispatcher();
    // MeshFilter (33) and Light (108) handle layer changes; renderers get a
    // transform handler through Renderer (25), which SkinnedMeshRenderer (137) overrides.
    d.RegisterMessageCallback(33, kOnLayersChanged, RecordLayers, 0);
    d.RegisterMessageCallback(108, kOnLayersChanged, RecordLayers, 0);
    d.RegisterMessageCallback(25, kOnTransformChanged, RecordRendererTransformChanged, kMessageParameterInt);
    d.RegisterMessageCallback(137, kOnTransformChanged, RecordSkinnedTransformChanged, kMessageParameterInt);
    Object::PostInitializeAllClasses();
    d.Initialize();
}

LogCapture::LogCapture()
{
    g_Capture = this;
    SetFinalLogHook(CaptureHook);
}

LogCapture::~LogCapture()
{
    SetFinalLogHook(nullptr);
    g_Capture = nullptr;
}

bool LogCapture::Contains(const std::string& text) const
{
    for (const Entry& e : entries)
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}
