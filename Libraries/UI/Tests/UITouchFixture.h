#pragma once
// The scene the controls' touch tests drive: a 400×300 screen on stepped
// time with a test touch host and, once MakeEventCanvas is called, an
// overlay canvas with its graphic raycaster under an event system with a
// touch module. Frame runs one stepped frame with the given touches.
#include <memory>
#include <utility>
#include <vector>
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/InputModules.h"
#include "Libraries/UI/Raycasters.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "ScriptApi/Core/Tests/PlayerTestDoubles.h"

class UITouchCanvasTest : public UILibraryTest
{
protected:
    void SetUp() override
    {
        InitializeScreenManager();
        GetScreenManager().SetSize(400, 300);
        SetHostClock(&m_Clock);
        SetHostInput(&m_Touches);
        m_Time = std::make_unique<ScopedManager<TimeManager>>(kTimeManagerSlot);
        m_Time->manager->ResetTime();
    }
    void TearDown() override
    {
        for (uint32_t h : m_Handles)
            ScriptGCHandleFree(h);
        UILibraryTest::TearDown();
        m_Time.reset();
        SetHostInput(nullptr);
        SetHostClock(nullptr);
        ReleaseScreenManager();
    }
    void MakeEventCanvas()
    {
        GameObject& systemGo = MakeUI("events");
        m_System = Add<TevloEngine::EventSystems::EventSystem>(systemGo);
        Add<TevloEngine::EventSystems::TouchInputModule>(systemGo);
        m_CanvasGo = &MakeUI("canvas");
        AddNative(*m_CanvasGo, "Canvas");
        m_CanvasGo->QueryComponentOfType<::UI::Canvas>()->SetRenderMode(::UI::Canvas::kScreenSpaceOverlay);
        Add<TevloEngine::UI::GraphicRaycaster>(*m_CanvasGo);
    }
    // One stepped frame: the canvas is laid out, then the module runs.
    void Frame(std::vector<HostTouch> touches)
    {
        ::UI::CanvasManager::UpdateCanvasRects();
        TevloEngine::Canvas::SendWillRenderCanvases();
        m_CanvasGo->QueryComponentOfType<::UI::Canvas>()->PrepareForRendering();
        m_Touches.touches = std::move(touches);
        m_Clock.ticks += uint64_t(1e9 / 60.0);
        m_Time->manager->Update();
        m_System->Update();
    }
    static HostTouch Finger(float x, float y, int phase)
    {
        HostTouch t;
        t.position = Vector2f(x, y);
        t.rawPosition = t.position;
        t.phase = phase;
        return t;
    }

    ManualClock m_Clock;
    TestTouches m_Touches;
    std::unique_ptr<ScopedManager<TimeManager>> m_Time;
    TevloEngine::EventSystems::EventSystem* m_System = nullptr;
    GameObject* m_CanvasGo = nullptr;
    // Script objects the test keeps alive until its end.
    std::vector<uint32_t> m_Handles;
};
