#pragma once
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Transfer/CacheWriterBase.h"

// The engine without graphics with the UI module installed, and a probe
// component that records the UI messages its object receives.
void EnsureUIEngine();

// "<object name>:<message>" per message a probe received.
std::vector<std::string>& UIProbeMessages();
// Runs inside the probe's handler, after the message is recorded.
std::function<void(GameObject& receiver, const std::string& message)>& UIProbeHandler();

// The object's binary serialized form, and reading such bytes back into it.
ByteVector WriteObjectBytes(Object& object);
void ReadObjectBytes(Object& object, const ByteVector& bytes);
// Overwrites `count` floats at the end of the bytes with a quiet NaN.
void PoisonTrailingFloats(ByteVector& bytes, size_t offsetFromEnd, size_t count);

// Four vertices over `r` (bottom-left, top-left, top-right, bottom-right).
std::vector<UI::UIVertex> QuadVertices(const Rectf& r, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255));

class UISceneTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a rect transform (and a probe when asked), under
    // `parent` when given.
    GameObject& MakeUIObject(const char* name, Transform* parent = nullptr, bool probe = true);
    // A game object with a plain transform.
    GameObject& MakePlainObject(const char* name, Transform* parent = nullptr);
    static UI::RectTransform& Rect(GameObject& go);
    // A canvas on a new UI object.
    UI::Canvas& MakeCanvas(const char* name, int renderMode, Transform* parent = nullptr);
    UI::CanvasRenderer& AddRenderer(GameObject& go);
    UI::CanvasGroup& AddGroup(GameObject& go);
    void Track(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

private:
    std::vector<int> m_Objects;
};
