/*
 * Checks the script-facing colour, scalar maths, random, layer mask and native wrapper types by
 * calling them directly from C++. Value types are compared with fixed results, often through
 * tables of edge cases. Wrapper types are allocated with NewWrapper, usually given a native record
 * by Construct, then taken through Cleanup or Finalize to see that the record is released by its
 * owner. The random generator and the tag manager are shared state, so the tests that use them
 * seed or register first. Raised script exceptions are compared as text through RaisedBy.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/Gradient.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagManager.h"
#include "ScriptApi/Core/NativeValueWrappers.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/ValueWrapperBindings.h"
#include "ScriptApi/Maths/Tests/MathTestHelpers.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentTestScripts.h"
#include "Tools/TestMain/LogCapture.h"

using namespace TevloEngine;
using namespace MathTest;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Only allocates the script object; a test must still call one of the Construct methods, or set
// m_Ptr itself, before using the wrapper.
template<class T>
T* NewWrapper()
{
    return static_cast<T*>(ScriptObjectNew(ScriptClassSlot<T>::klass));
}

// Builds a script string array in the order given. An empty list gives an array of length zero,
// which the layer mask test treats differently from a null array.
ScriptArrayOf<ScriptString*>* Names(std::initializer_list<const char*> names)
{
    ScriptArray* a = ScriptArrayNew(ScriptGetCorlib().stringClass, intptr_t(names.size()));
    uintptr_t i = 0;
    for (const char* n : names)
        ScriptArraySetReference(a, i++, ScriptStringNew(n));
    return static_cast<ScriptArrayOf<ScriptString*>*>(a);
}
} // namespace

TEST(ColorType, ConversionsToBytesTruncateAndSaturate)
{
    struct Case
    {
        Color in;
        uint8_t r, g, b, a;
    };
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, 0.999 gives
    // 254.7 and so 254. Values outside 0 to 1, infinities included, stop at 0 or 255, and NaN
    // becomes 0.
    const Case cases[] = {
        {{0.5f, 1.2f, -0.1f, 1}, 127, 255, 0, 255},
        {{0.999f, 1, 0, kNaN}, 254, 255, 0, 0},
        {{kInf, -kInf, 0.0039216f, 0.004f}, 255, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        Color32 out = Color32::FromColor(c.in);
        EXPECT_EQ(out.r, c.r);
        EXPECT_EQ(out.g, c.g);
        EXPECT_EQ(out.b, c.b);
        EXPECT_EQ(out.a, c.a);
    }
    // The way back divides by 255, so 128 becomes 0.50196. Since 0.5 maps to 127, the two
    // conversions are not exact inverses.
    Color back = Color32::ToColor({255, 128, 0, 255});
    EXPECT_EQ(back.r, 1.0f);
    EXPECT_EQ(back.g, 0.5019608f);
    EXPECT_EQ(back.b, 0.0f);
    // Yellow is not pure (1, 1, 0): its green is 235 / 255 and its blue 4 / 255.
    EXPECT_EQ(Color::get_yellow().g, 0.92156863f);
    EXPECT_EQ(Color::get_yellow().b, 0.015686275f);
}

TEST(ColorType, ArithmeticEqualityAndText)
{
    // Only t is clamped, not the channels: blue runs from 0 to 2 and reaches 1 halfway, t = 7
    // counts as 1, and the multiplication below leaves alpha at 2.
    Color c = Color::Lerp({0, 0, 0, 0}, {1, 0.5f, 2, 1}, 0.5f);
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.a, 0.5f);
    EXPECT_EQ(Color::Lerp({0, 0, 0, 0}, {1, 1, 1, 1}, 7).r, 1.0f);
    EXPECT_EQ(Color::op_Multiply({1, 0.5f, 0.25f, 1}, 2).a, 2.0f);
    Color nan{kNaN, 0, 0, 1};
    // Equals treats NaN as equal to NaN, unlike the C++ operator. The boxed type matters too: a
    // Vector4 holding the same four floats is not equal to a Color.
    EXPECT_TRUE(nan.Equals(Box(nan)));
    EXPECT_FALSE(nan.Equals(Box(Vector4{kNaN, 0, 0, 1})));
    Color plain{0.5f, 1, 0, 1};
    Vector4 asVector = Color::ToVector4(plain);
    // The two hashes must match even though Equals tells the types apart.
    EXPECT_EQ(plain.GetHashCode(), asVector.GetHashCode());
    EXPECT_EQ(Str(plain.ToString()), "RGBA(0.500, 1.000, 0.000, 1.000)");
    Color32 bytes{255, 128, 0, 255};
    EXPECT_EQ(Str(bytes.ToString()), "RGBA(255, 128, 0, 255)");
    Color three;
    // The three-argument form must set alpha itself; 1 makes the colour opaque.
    three.Construct3(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(three.a, 1.0f);
}

TEST(MathfFunctions, ScalarTable)
{
    struct Case
    {
        const char* what;
        float got, expected;
    };
    // Halves round away from zero. Reversed bounds in Clamp yield the lower-bound argument, so
    // Clamp(5, 10, 0) is 10. DeltaAngle(10, 350) takes 340 - 360 = -20, and exactly half a turn
    // stays +180. LerpAngle adds half of the 20 degree difference to 350 and does not wrap the
    // 360. Min and Max return their second argument when either is NaN, which is why one row
    // expects NaN and the other 2.
    const Case cases[] = {
        {"Round(2.5)", Mathf::Round(2.5f), 3},
        {"Round(-2.5)", Mathf::Round(-2.5f), -3},
        {"Sign(0)", Mathf::Sign(0.0f), 1},
        {"Sign(-0)", Mathf::Sign(-0.0f), 1},
        {"Sign(NaN)", Mathf::Sign(kNaN), -1},
        {"Repeat(-1, 3)", Mathf::Repeat(-1, 3), 2},
        {"Repeat(7.5, 2.5)", Mathf::Repeat(7.5f, 2.5f), 0},
        {"PingPong(4, 3)", Mathf::PingPong(4, 3), 2},
        {"PingPong(1, 3)", Mathf::PingPong(1, 3), 1},
        {"DeltaAngle(10, 350)", Mathf::DeltaAngle(10, 350), -20},
        {"DeltaAngle(0, 180)", Mathf::DeltaAngle(0, 180), 180},
        {"DeltaAngle(0, 540)", Mathf::DeltaAngle(0, 540), 180},
        {"LerpAngle(350, 10, 0.5)", Mathf::LerpAngle(350, 10, 0.5f), 360},
        {"InverseLerp(10, 20, 15)", Mathf::InverseLerp(10, 20, 15), 0.5f},
        {"InverseLerp(20, 10, 15)", Mathf::InverseLerp(20, 10, 15), 0.5f},
        {"InverseLerp(20, 10, 5)", Mathf::InverseLerp(20, 10, 5), 1},
        {"InverseLerp(10, 20, 25)", Mathf::InverseLerp(10, 20, 25), 1},
        {"InverseLerp(5, 5, 5)", Mathf::InverseLerp(5, 5, 5), 0},
        {"InverseLerp(NaN, 5, 3)", Mathf::InverseLerp(kNaN, 5, 3), 0},
        {"InverseLerp(5, NaN, 3)", Mathf::InverseLerp(5, kNaN, 3), 0},
        {"Clamp(5, 10, 0)", Mathf::Clamp(5, 10, 0), 10},
        {"Clamp(-1, 0, 3)", Mathf::Clamp(-1, 0, 3), 0},
        {"Clamp01(2)", Mathf::Clamp01(2), 1},
        {"Lerp(1, 3, 0.25)", Mathf::Lerp(1, 3, 0.25f), 1.5f},
        {"Lerp(1, 3, -4)", Mathf::Lerp(1, 3, -4), 1},
        {"Log(8, 2)", Mathf::Log(8, 2), 3},
        {"Sin(0)", Mathf::Sin(0), 0},
        {"Cos(0)", Mathf::Cos(0), 1},
        {"Atan2(1, 1)", Mathf::Atan2(1, 1), 0.7853982f},
        {"Pow(2, 10)", Mathf::Pow(2, 10), 1024},
        {"Sqrt(16)", Mathf::Sqrt(16), 4},
        {"Abs(-3)", Mathf::Abs(-3), 3},
        {"Min(2, NaN)", Mathf::Min(2, kNaN), kNaN},
        {"Max(NaN, 2)", Mathf::Max(kNaN, 2), 2},
    };
    for (const Case& c : cases)
    {
        // NaN equals nothing, itself included, so those rows need their own check.
        if (std::isnan(c.expected))
        {
            EXPECT_TRUE(std::isnan(c.got)) << c.what;
        }
        else
        {
            EXPECT_TRUE(WithinUlp(c.got, c.expected)) << c.what;
        }
    }
    // A zero quotient is +0, never -0.
    EXPECT_FALSE(std::signbit(Mathf::Log(1, 0.5f)));
    // NaN passes through Clamp01 instead of landing on a bound, whereas the InverseLerp rows above
    // turn a NaN bound into 0.
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(kNaN)));
    EXPECT_EQ(Mathf::ClampInt(5, 10, 0), 10);
    EXPECT_EQ(Mathf::MinInt(-3, 2), -3);
    EXPECT_EQ(Mathf::MaxInt(-3, 2), 2);
}

TEST(MathfFunctions, IntConversionsSaturate)
{
    struct Case
    {
        float in;
        int32_t round, floor, ceil;
    };
    // Converting an out-of-range float to int is undefined in C++, so these rows pin the limits.
    // 2147483648 is one above INT_MAX and must saturate, while 2147483520 is the largest float
    // below it, floats there being 128 apart, and must convert exactly. NaN gives 0.
    const Case cases[] = {
        {0.5f, 1, 0, 1},
        {-0.5f, -1, -1, 0},
        {2.5f, 3, 2, 3},
        {3e9f, INT_MAX, INT_MAX, INT_MAX},
        {-3e9f, INT_MIN, INT_MIN, INT_MIN},
        {2147483648.0f, INT_MAX, INT_MAX, INT_MAX},
        {-2147483648.0f, INT_MIN, INT_MIN, INT_MIN},
        {2147483520.0f, 2147483520, 2147483520, 2147483520},
        {kInf, INT_MAX, INT_MAX, INT_MAX},
        {-kInf, INT_MIN, INT_MIN, INT_MIN},
        {kNaN, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
    }

    struct PowerCase
    {
        int32_t in, out;
    };
    // Exact powers stay as they are and others go up, 1025 to 2048. The last two rows match the
    // usual method of subtracting 1, filling all lower bits and adding 1: -5 fills to -1 and ends
    // at 0, while INT_MIN wraps to INT_MAX and back.
    const PowerCase powers[] = {{0, 0}, {1, 1}, {5, 8}, {64, 64}, {1025, 2048}, {-5, 0}, {INT_MIN, INT_MIN}};
    for (const PowerCase& c : powers)
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.in), c.out) << c.in;
}

TEST(MathfFunctions, ApproximatelyUsesARelativeToleranceWithAnAbsoluteFloor)
{
    // Near 1 the tolerance lies between 5e-7 and 1e-5.
    EXPECT_TRUE(Mathf::Approximately(1, 1.0000005f));
    EXPECT_FALSE(Mathf::Approximately(1, 1.00001f));
    // Near zero the relative part shrinks with the operands, so 1e-30 is already too far from 0.
    // Only the absolute floor, pinned by the next two lines between 5e-38 and 1e-37, lets a tiny
    // value match 0.
    EXPECT_FALSE(Mathf::Approximately(0, 1e-30f));
    EXPECT_TRUE(Mathf::Approximately(0, 5e-38f));
    EXPECT_FALSE(Mathf::Approximately(0, 1e-37f));
    EXPECT_FALSE(Mathf::Approximately(kNaN, kNaN));
}

TEST(MathfFunctions, SmoothDampLandsOnTheGoalAndSurvivesAPausedFrame)
{
    float v = 0, x = 0;
    // 500 frames of 0.02 are 10 seconds, more than 33 smoothing times, so x has to be almost at
    // 10. The check inside the loop catches an overshoot in any single frame.
    for (int frame = 0; frame < 500; ++frame)
    {
        x = Mathf::SmoothDamp(x, 10, &v, 0.3f, kInf, 0.02f);
        EXPECT_LE(x, 10.0f);
    }
    EXPECT_GT(x, 9.999f);
    // The step that would pass the goal returns it exactly and stops.
    v = 50;
    EXPECT_EQ(Mathf::SmoothDamp(9.9f, 10, &v, 0.3f, kInf, 0.1f), 10.0f);
    EXPECT_EQ(v, 0.0f);

    // At the goal in a paused frame: the velocity becomes 0, not 0 / 0.
    v = 3;
    EXPECT_EQ(Mathf::SmoothDamp(10, 10, &v, 0.3f, kInf, 0), 10.0f);
    EXPECT_EQ(v, 0.0f);
    // Away from the goal a paused frame moves nothing and keeps the velocity.
    v = 3;
    EXPECT_EQ(Mathf::SmoothDamp(4, 10, &v, 0.3f, kInf, 0), 4.0f);
    EXPECT_EQ(v, 3.0f);
    // maxSpeed bounds the change acted on.
    v = 0;
    // With maxSpeed 1 and smoothTime 1 the spring sees a distance of 1 instead of 100. By the
    // formula in Vector3::SmoothDamp the first step is then about 0.017; without the limit it
    // would be about 1.7 and fail the upper bound.
    float limited = Mathf::SmoothDamp(0, 100, &v, 1, 1, 0.1f);
    EXPECT_GT(limited, 0.0f);
    EXPECT_LT(limited, 0.2f);

    // The angle form takes the short way round.
    v = 0;
    // From 350 to 10 the short way is +20, so the goal becomes 370 and the result may pass 360
    // without being wrapped.
    float angle = Mathf::SmoothDampAngle(350, 10, &v, 0.3f, kInf, 0.1f);
    EXPECT_GT(angle, 350.0f);
    EXPECT_LT(angle, 370.0f);
}

TEST(RandomFunctions, RangesOverTheEngineGenerator)
{
    SeedScriptRandomGenerator(1234);
    // Seven slots let a roll of 1 to 6 index directly, leaving slot 0 unused. The ASSERT checks
    // stop the test before a bad roll could write outside the array.
    int faces[7] = {};
    for (int i = 0; i < 600; ++i)
    {
        int32_t roll = Random::Range(1, 7);
        ASSERT_GE(roll, 1);
        ASSERT_LE(roll, 6);
        ++faces[roll];
    }
    for (int face = 1; face <= 6; ++face)
        EXPECT_GT(faces[face], 0) << face;
    // An empty range returns its bound.
    EXPECT_EQ(Random::Range(3, 3), 3);
    for (int i = 0; i < 50; ++i)
    {
        // With reversed bounds the first argument is still the inclusive one: 10 can occur, 5
        // cannot.
        int32_t down = Random::Range(10, 5);
        EXPECT_GT(down, 5);
        EXPECT_LE(down, 10);
        // The width of this range is 2^32 - 1, which does not fit in a signed 32-bit int.
        int32_t wide = Random::Range(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
        // The float form is checked the other way round from the int form: above the lower bound,
        // up to and including the upper.
        float f = Random::RangeFloat(2, 4);
        EXPECT_GT(f, 2.0f);
        EXPECT_LE(f, 4.0f);
    }

    // The same seed gives the engine's own sequence.
    SeedScriptRandomGenerator(99);
    int32_t scripted[5];
    for (int32_t& r : scripted)
        r = Random::Range(0, 100);
    // Seeding again restarts the sequence, so the engine function has to repeat the five scripted
    // values. An extra draw inside Random::Range would shift them and fail here.
    SeedScriptRandomGenerator(99);
    for (int32_t r : scripted)
        EXPECT_EQ(r, ScriptRandomRangeInt(0, 100));
}

TEST(LayerMaskType, NamesThroughTheTagManager)
{
    TagManager::RegisterDefaultTagsAndLayerMasks();
    // Adds a name at index 8 to the defaults, so the lookups below cover both a built-in layer and
    // a registered one.
    RegisterDefaultLayerMask(8, "Dice");
    EXPECT_EQ(LayerMask::NameToLayer(ScriptStringNew("Water")), 4);
    EXPECT_EQ(LayerMask::NameToLayer(ScriptStringNew("Dice")), 8);
    // An unknown name gives -1, which is not a usable bit position; GetMask therefore has to leave
    // such names out.
    EXPECT_EQ(LayerMask::NameToLayer(ScriptStringNew("Nope")), -1);
    EXPECT_EQ(Str(LayerMask::LayerToName(8)), "Dice");
    // An index in range but without a name gives an empty string, the same as index 32 below,
    // which is out of range and also logs a message.
    EXPECT_EQ(Str(LayerMask::LayerToName(3)), "");
    {
        LogCapture log;
        EXPECT_EQ(Str(LayerMask::LayerToName(32)), "");
        EXPECT_TRUE(log.Contains("Layer index out of bounds"));
    }

    EXPECT_EQ(LayerMask::GetMask(Names({"Default"})), 1);
    // Each known name sets the bit of its index: 0, 4 and 8 give 1 + 16 + 256 = 273, and "Nope"
    // adds nothing.
    EXPECT_EQ(LayerMask::GetMask(Names({"Default", "Nope", "Water", "Dice"})), 1 | 16 | 256);
    EXPECT_EQ(LayerMask::GetMask(Names({})), 0);
    EXPECT_EQ(RaisedBy([] { LayerMask::GetMask(nullptr); }), "System.NullReferenceException: ");
    LayerMask mask = LayerMask::FromInt(0x30);
    EXPECT_EQ(mask.get_value(), 0x30);
    EXPECT_EQ(LayerMask::ToInt(mask), 0x30);
}

TEST(NativeWrappers, GradientOwnsItsRecordAndFreesItOnce)
{
    TevloEngine::Gradient* g = NewWrapper<TevloEngine::Gradient>();
    g->Construct();
    ASSERT_NE(g->m_Ptr, nullptr);
    // The leading :: selects the engine's own Gradient, since the script wrapper in TevloEngine
    // has the same name. A new gradient starts with two colour keys.
    EXPECT_EQ(static_cast<::Gradient*>(g->m_Ptr)->m_NumColorKeys, 2);
    // Cleanup must clear m_Ptr as well as free the record, because the null pointer is how a later
    // Finalize can tell that nothing is left to free.
    g->Cleanup();
    EXPECT_EQ(g->m_Ptr, nullptr);
    // A script's own Cleanup and then the finalizer free nothing twice.
    g->Finalize();
    EXPECT_EQ(g->m_Ptr, nullptr);

    GradientColorKey key;
    key.Construct({1, 0, 0, 1}, 0.25f);
    EXPECT_EQ(key.time, 0.25f);
    GradientAlphaKey alpha;
    alpha.Construct(0.5f, 1);
    EXPECT_EQ(alpha.alpha, 0.5f);
}

TEST(NativeWrappers, AnimationCurveSortsItsKeys)
{
    ScriptArray* keys = ScriptArrayNew(ScriptClassSlot<TevloEngine::Keyframe>::klass, 4);
    TevloEngine::Keyframe* k = static_cast<ScriptArrayOf<TevloEngine::Keyframe>*>(keys)->Data();
    // The keys are deliberately out of order, and each value is ten times its time, so a key
    // sorted or paired wrongly shows up in the Evaluate results.
    k[0].Construct(2, 20);
    k[1].Construct(0, 0);
    k[2].Construct(std::nanf(""), 1000);
    k[3].Construct(1, 10);
    TevloEngine::AnimationCurve* curve = NewWrapper<TevloEngine::AnimationCurve>();
    curve->ConstructWithKeys(static_cast<ScriptArrayOf<TevloEngine::Keyframe>*>(keys));
    ASSERT_NE(curve->m_Ptr, nullptr);
    // The NaN key is dropped; the rest evaluate in time order.
    EXPECT_EQ(static_cast<::AnimationCurve*>(curve->m_Ptr)->GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(curve->Evaluate(0), 0.0f);
    EXPECT_FLOAT_EQ(curve->Evaluate(1), 10.0f);
    EXPECT_FLOAT_EQ(curve->Evaluate(2), 20.0f);
    curve->Finalize();
    EXPECT_EQ(curve->m_Ptr, nullptr);
    // Using the curve after its record is gone must raise a script exception instead of reading
    // freed memory. The Cleanup that follows checks that a second release does nothing.
    EXPECT_EQ(RaisedBy([&] { curve->Evaluate(0); }), "System.NullReferenceException: GetRef");
    curve->Cleanup();

    TevloEngine::AnimationCurve* empty = NewWrapper<TevloEngine::AnimationCurve>();
    empty->Construct();
    ASSERT_NE(empty->m_Ptr, nullptr);
    EXPECT_EQ(static_cast<::AnimationCurve*>(empty->m_Ptr)->GetKeyCount(), 0);
    empty->Cleanup();
}

TEST(NativeWrappers, AnimationEventRecordAndItsScope)
{
    AnimationEvent* e = NewWrapper<AnimationEvent>();
    e->Construct();
    // Construct marks the record as owned by the wrapper; the lent event at the end of the test
    // covers the opposite case.
    EXPECT_EQ(e->m_OwnsData, 1);
    EXPECT_EQ(Str(e->get_functionName()), "");
    EXPECT_EQ(e->get_objectReferenceParameter(), nullptr);
    // stringParameter and data are two names for one stored string: each is set here and read back
    // through the other. The check mark tests that text beyond ASCII survives the conversion.
    e->set_stringParameter(ScriptStringNew("six ✓"));
    EXPECT_EQ(Str(e->get_data()), "six ✓");
    e->set_data(ScriptStringNew("five"));
    EXPECT_EQ(Str(e->get_stringParameter()), "five");
    e->set_functionName(ScriptStringNew("OnRoll"));
    EXPECT_EQ(Str(e->get_functionName()), "OnRoll");
    e->set_floatParameter(1.5f);
    e->set_intParameter(-7);
    e->set_time(0.25f);
    e->set_messageOptions(SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(e->get_floatParameter(), 1.5f);
    EXPECT_EQ(e->get_intParameter(), -7);
    EXPECT_EQ(e->get_time(), 0.25f);
    EXPECT_EQ(e->get_messageOptions(), SendMessageOptions::DontRequireReceiver);

    ::GameObject& go = NewTestGameObject("EventTarget");
    auto* wrapper = static_cast<TevloEngine::Object*>(ObjectToScriptingObject(&go));
    e->set_objectReferenceParameter(wrapper);
    // Compares wrapper pointers, so reading the reference back must give the same script object
    // and not a second wrapper for the same GameObject.
    EXPECT_EQ(e->get_objectReferenceParameter(), wrapper);
    e->set_objectReferenceParameter(nullptr);
    EXPECT_EQ(e->get_objectReferenceParameter(), nullptr);

    // Once the owned record is released, getters and setters alike must raise the out-of-scope
    // error, and the later Destroy must tolerate the null pointer.
    e->Finalize();
    EXPECT_EQ(e->m_Ptr, nullptr);
    const char* const kOutOfScope = "System.NullReferenceException: Animation Event is out of scope";
    EXPECT_EQ(RaisedBy([&] { e->get_time(); }), kOutOfScope);
    EXPECT_EQ(RaisedBy([&] { e->set_functionName(ScriptStringNew("x")); }), kOutOfScope);
    e->Destroy();

    // An event the engine lent out owns nothing and frees nothing.
    AnimationEventRecord record;
    AnimationEvent* lent = NewWrapper<AnimationEvent>();
    // Construct is skipped so that the wrapper only borrows a record living on this test's stack.
    // Finalize must leave the pointer alone, as freeing a stack address would corrupt the heap.
    lent->m_Ptr = &record;
    lent->Finalize();
    EXPECT_EQ(lent->m_Ptr, &record);
}
