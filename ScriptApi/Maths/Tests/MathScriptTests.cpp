// A game script of "MathScripts.dll" that lays out dice, turns them and rolls
// them with the maths types, called by name through the runtime as the engine
// calls scripts; its numbers are checked against the engine's own maths.
#include "ScriptApi/Maths/Tests/MathScriptTests.h"
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/TimeManager.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Maths/Tests/MathTestHelpers.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

namespace
{
using TevloEngine::Bounds;
using TevloEngine::Mathf;
using TevloEngine::Matrix4x4;
using TevloEngine::Quaternion;
using TevloEngine::Random;
using TevloEngine::Vector3;

// The face-up rotations of a die, as Euler angles in degrees.
const float kFaceEuler[6][3] = {{0, 0, 0}, {90, 0, 0}, {0, 0, -90}, {0, 0, 90}, {-90, 0, 0}, {180, 0, 0}};

// Holds no state of its own: its static methods are registered by name in RegisterMathScripts and
// reached through Invoke. The two random methods advance the shared script generator, so the order
// of their draws is part of what the tests check.
struct DiceTable : ScriptObject
{
    // The resting place of the die in a grid cell, half a unit above the table.
    static Vector3 DiePosition(int32_t column, int32_t row, float spacing)
    {
        Vector3 cell{float(column), 0.0f, float(row)};
        // The half unit is added after scaling, so spacing does not change the height: column 2,
        // row 1 and spacing 1.37 give (2.74, 0.5, 1.37).
        return Vector3::op_Addition(Vector3::op_Multiply(cell, spacing), Vector3::op_Multiply(Vector3::get_up(), 0.5f));
    }

    // Face `face` (1 to 6) up, the die turned by `yaw` degrees about the vertical.
    static Quaternion FaceRotation(int32_t face, float yaw)
    {
        // Clamping keeps the index within the table's rows: face 0 reads the row of face 1, and
        // face 9 that of face 6.
        const float* e = kFaceEuler[Mathf::ClampInt(face, 1, 6) - 1];
        // The right-hand rotation applies first: the die is tipped onto its face, then turned
        // about the world's vertical. Swapping the two would turn it about an axis that is then
        // tipped over, changing how it ends up.
        return Quaternion::op_Multiply(Quaternion::Euler(0, yaw, 0), Quaternion::Euler(e[0], e[1], e[2]));
    }

    // Where the die's top pip ends up in the world.
    static Vector3 TopPip(Vector3 position, Quaternion rotation)
    {
        // The pip sits half a unit above the die's centre in the die's own space, so it is rotated
        // before the position is added.
        return Vector3::op_Addition(position, Quaternion::op_MultiplyPoint(rotation, Vector3::op_Multiply(Vector3::get_up(), 0.5f)));
    }

    static Vector3 BoardPoint(Vector3 position, Quaternion rotation, float scale, Vector3 local)
    {
        Matrix4x4 board = Matrix4x4::TRS(position, rotation, Vector3{scale, scale, scale});
        // A TRS matrix has the bottom row 0, 0, 0, 1, so the 3x4 product needs no division by w.
        // The point is scaled, then rotated, then moved.
        return board.MultiplyPoint3x4(local);
    }

    // A throw of `dice` dice.
    static int32_t RollTotal(int32_t dice)
    {
        // Takes one draw per die, each from 1 to 6 because the upper bound 7 is excluded. A count
        // of zero or less returns 0 and leaves the generator untouched.
        int32_t total = 0;
        for (int32_t i = 0; i < dice; ++i)
            total += Random::Range(1, 7);
        return total;
    }

    // A random landing spot on the tray's floor.
    static Vector3 PickSpot(Bounds tray)
    {
        Vector3 min = tray.get_min(), max = tray.get_max();
        // x is drawn before z. The test replays the generator in that order, so swapping these
        // lines would change both coordinates for a given seed.
        float x = Random::RangeFloat(min.x, max.x);
        float z = Random::RangeFloat(min.z, max.z);
        return {x, min.y, z};
    }

    // The box around every die of the tray.
    static Bounds TrayBounds(ScriptArrayOf<Vector3>* positions)
    {
        Vector3* p = ScriptNullCheck(positions)->Data();
        Bounds b;
        // Starts as a box of zero size on the first position. Starting at the origin would pull
        // the origin into the result even when no die is near it.
        b.Construct(p[0], Vector3::get_zero());
        for (uintptr_t i = 1; i < ScriptArrayLength(positions); ++i)
            b.Encapsulate(p[i]);
        return b;
    }

    static ScriptString* Describe(Vector3 position, Quaternion rotation)
    {
        // The named strings keep the UTF-8 text alive while c_str() is read; std::string then
        // holds its own copy.
        RtString a = ScriptStringToUtf8(position.ToString()), b = ScriptStringToUtf8(rotation.ToString());
        std::string text = std::string("die at ") + a.c_str() + " turned " + b.c_str();
        return ScriptStringNewWithLength(text.data(), text.size());
    }
};

// Finds a static method by its name and argument count, then calls it with no instance. A value
// argument is passed as a pointer to the caller's variable, which must live through the call; a
// reference type such as an array is passed as the object pointer itself. The array holds at most
// 8 arguments. An exception raised by the script fails the test under the method's name.
ScriptObject* Invoke(const char* method, std::initializer_list<void*> args)
{
    ScriptClass* klass = GetTestClass("Game", "DiceTable");
    EXPECT_NE(klass, nullptr);
    ScriptMethod* m = ScriptClassFindMethod(klass, method, int(args.size()), kScriptFindStatic);
    EXPECT_NE(m, nullptr) << method;
    void* argv[8] = {};
    int i = 0;
    for (void* a : args)
        argv[i++] = a;
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(m, nullptr, argv, &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return result;
}

// Copies a value result out of its box. T must have the type the method returned, since the copy
// takes sizeof(T) bytes without checking. A null box gives a zeroed value, so a failed call shows
// up as a mismatch.
template<class T>
T Unboxed(ScriptObject* boxed)
{
    T value{};
    if (boxed != nullptr)
        std::memcpy(&value, ScriptObjectUnbox(boxed), sizeof(T));
    return value;
}

Vector3 Script(const Vector3f& v) { return {v.x, v.y, v.z}; }
} // namespace

// Puts DiceTable into the image under the names that Invoke looks up, so this must have run before
// the tests here. A method renamed here must be renamed in the Invoke calls too, because the
// compiler does not check the strings.
void RegisterMathScripts(ScriptImage* image)
{
    ScriptClassBuilder<DiceTable>(image, "Game", "DiceTable", ScriptGetCorlib().objectClass)
        .Method<&DiceTable::DiePosition>("DiePosition")
        .Method<&DiceTable::FaceRotation>("FaceRotation")
        .Method<&DiceTable::TopPip>("TopPip")
        .Method<&DiceTable::BoardPoint>("BoardPoint")
        .Method<&DiceTable::RollTotal>("RollTotal")
        .Method<&DiceTable::PickSpot>("PickSpot")
        .Method<&DiceTable::TrayBounds>("TrayBounds")
        .Method<&DiceTable::Describe>("Describe");
}

TEST(MathScripts, PositionsAndRotationsMatchTheEngineMaths)
{
    using MathTest::SameBits;
    using MathTest::SameVector;
    // Column -1 covers a cell on the negative side of the grid.
    for (int32_t column = -1; column <= 2; ++column)
        for (int32_t row = 0; row <= 2; ++row)
        {
            float spacing = 1.37f;
            Vector3 scripted = Unboxed<Vector3>(Invoke("DiePosition", {&column, &row, &spacing}));
            Vector3f native = Vector3f(float(column), 0, float(row)) * spacing + Vector3f::yAxis * 0.5f;
            EXPECT_TRUE(SameVector(scripted, Script(native))) << column << "," << row;
        }

    // The engine's functions take radians and the script's Euler takes degrees. The results are
    // compared bit by bit, so each angle is converted on its own here, and a different rounding of
    // this constant could show in the last bit.
    const float kDeg2Rad = 0.017453292f;
    for (int32_t face = 1; face <= 6; ++face)
    {
        float yaw = 37.5f * float(face);
        Quaternion q = Unboxed<Quaternion>(Invoke("FaceRotation", {&face, &yaw}));
        const float* e = kFaceEuler[face - 1];
        Quaternionf nq = EulerAnglesToQuaternion(Vector3f(0, yaw * kDeg2Rad, 0)) *
                         EulerAnglesToQuaternion(Vector3f(e[0] * kDeg2Rad, e[1] * kDeg2Rad, e[2] * kDeg2Rad));
        EXPECT_TRUE(SameBits(q.x, nq.x) && SameBits(q.y, nq.y) && SameBits(q.z, nq.z) && SameBits(q.w, nq.w)) << face;

        Vector3 position{1.5f, 0.5f, -2.25f};
        // The script's own q goes into the next calls while the native side carries nq, so the two
        // chains are compared from end to end.
        Vector3 pip = Unboxed<Vector3>(Invoke("TopPip", {&position, &q}));
        Vector3f npip = Vector3f(1.5f, 0.5f, -2.25f) + RotateVectorByQuat(nq, Vector3f::yAxis * 0.5f);
        EXPECT_TRUE(SameVector(pip, Script(npip))) << face;

        float scale = 2.5f;
        Vector3 local{0.25f, -1, 3};
        Vector3 board = Unboxed<Vector3>(Invoke("BoardPoint", {&position, &q, &scale, &local}));
        Matrix4x4f m;
        m.SetTranslateRotateScale(Vector3f(1.5f, 0.5f, -2.25f), nq, Vector3f(scale, scale, scale));
        EXPECT_TRUE(SameVector(board, Script(m.MultiplyPoint3(Vector3f(0.25f, -1, 3))))) << face;
    }

    // Face 2 up (a quarter turn about x) carries the top pip to -z... up to
    // rounding, where the engine puts it.
    int32_t two = 2;
    float noYaw = 0;
    Quaternion q2 = Unboxed<Quaternion>(Invoke("FaceRotation", {&two, &noYaw}));
    Vector3 origin{0, 0, 0};
    Vector3 pip = Unboxed<Vector3>(Invoke("TopPip", {&origin, &q2}));
    // A quarter turn about x carries (0, 0.5, 0) to (0, 0, 0.5). The sine and cosine are rounded,
    // so a small tolerance is allowed.
    EXPECT_TRUE(MathTest::NearVector(pip, {0, 0, 0.5f}, 1e-6f));
    // Describe returns a reference type, so its result is cast instead of unboxed. The 0.70710677
    // in x and w prints as 0.7.
    EXPECT_EQ(MathTest::Str(static_cast<ScriptString*>(Invoke("Describe", {&origin, &q2}))),
        "die at (0.0, 0.0, 0.0) turned (0.7, 0.0, 0.0, 0.7)");
}

TEST(MathScripts, RandomPicksWithAFixedSeedMatchTheEngineGenerator)
{
    // The script side draws first, four throws of five dice and then a spot. Reseeding with the
    // same number below lets the native calls repeat that sequence, so an extra or missing draw
    // would shift every later result.
    SeedScriptRandomGenerator(20261216);
    int32_t dice = 5;
    int32_t totals[4];
    for (int32_t& t : totals)
        t = Unboxed<int32_t>(Invoke("RollTotal", {&dice}));
    Bounds tray;
    // Size (4, 1, 2) around the origin gives x from -2 to 2, z from -1 to 1 and a floor at y =
    // -0.5, the numbers used in the native check below.
    tray.Construct({0, 0, 0}, {4, 1, 2});
    Vector3 spot = Unboxed<Vector3>(Invoke("PickSpot", {&tray}));

    SeedScriptRandomGenerator(20261216);
    for (int32_t t : totals)
    {
        int32_t expected = 0;
        for (int i = 0; i < dice; ++i)
            expected += ScriptRandomRangeInt(1, 7);
        EXPECT_EQ(t, expected);
        EXPECT_GE(t, 5);
        EXPECT_LE(t, 30);
    }
    float x = ScriptRandomRangeFloat(-2, 2);
    float z = ScriptRandomRangeFloat(-1, 1);
    EXPECT_TRUE(MathTest::SameVector(spot, {x, -0.5f, z}));
}

TEST(MathScripts, TrayBoundsMatchTheEngineBox)
{
    const Vector3 positions[] = {{1, 0.5f, 2}, {-3, 0.5f, 0.25f}, {0.5f, 2, -4}, {2.75f, 0.5f, 1}};
    ScriptArray* array = ScriptArrayNew(ScriptClassSlot<Vector3>::klass, 4);
    // The array stores its Vector3 elements inline and in sequence, so one copy fills it. Its
    // length of 4 must match the positions above.
    std::memcpy(ScriptArrayData(array), positions, sizeof(positions));
    Bounds box = Unboxed<Bounds>(Invoke("TrayBounds", {array}));

    // Grows from an empty box over the same points. The corners come out as (-3, 0.5, -4) and
    // (2.75, 2, 2), each mixing values from different dice.
    MinMaxAABB native;
    for (const Vector3& p : positions)
        native.Encapsulate(Vector3f(p.x, p.y, p.z));
    EXPECT_TRUE(MathTest::SameVector(box.get_min(), Script(native.m_Min)));
    EXPECT_TRUE(MathTest::SameVector(box.get_max(), Script(native.m_Max)));
    Vector3 inside{0, 1, 0};
    EXPECT_TRUE(box.Contains(inside));
}

namespace
{
// A clock that moves only when the test changes ticks, which makes frame times repeatable. The 1
// to 1 timebase leaves the ticks unscaled.
class SteppedClock : public HostClock
{
public:
    uint64_t ticks = 1'000'000'000ull;
    uint64_t GetTicks() const override { return ticks; }
    void GetTimebase(uint32_t& n, uint32_t& d) const override { n = d = 1; }
};
} // namespace

TEST(MathScripts, ShortSmoothDampFormsReadTheFramesDeltaTime)
{
    SteppedClock clock;
    SetHostClock(&clock);
    // The slot belongs to the whole process, so the manager in it is kept and put back at the end.
    Object* previous = GetManagerTable().GetManagerIfExists(kTimeManagerSlot);
    auto* time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    GetManagerTable().SetManager(kTimeManagerSlot, time);
    time->ResetTime();
    // Steps three equal frames of 40,000,000 ticks so that the manager has a frame time above zero
    // to report.
    for (int i = 0; i < 3; ++i)
    {
        clock.ticks += 40'000'000ull;
        time->Update();
    }
    const float dt = TevloEngine::FrameDeltaTime();
    EXPECT_EQ(dt, time->GetDeltaTime());
    EXPECT_GT(dt, 0.0f);
    const float inf = std::numeric_limits<float>::infinity();

    // Each call reads the velocity and writes it back, so the two forms need separate variables
    // with equal starts. Sharing one would feed the first result into the second call.
    Vector3 shortVelocity{1, 0, 0}, longVelocity{1, 0, 0};
    Vector3 a = Vector3::SmoothDampShort({0, 0, 0}, {10, 0, 0}, &shortVelocity, 0.3f);
    Vector3 b = Vector3::SmoothDamp({0, 0, 0}, {10, 0, 0}, &longVelocity, 0.3f, inf, dt);
    EXPECT_TRUE(MathTest::SameVector(a, b));
    EXPECT_TRUE(MathTest::SameVector(shortVelocity, longVelocity));

    float v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    // The short form stands for an infinite speed limit and the current frame's delta time. The
    // angle forms below go from 350 to 10 by the short way, 20 degrees up and not 340 down.
    EXPECT_EQ(Mathf::SmoothDampShort(0, 10, &v1, 0.3f), Mathf::SmoothDamp(0, 10, &v2, 0.3f, inf, dt));
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(Mathf::SmoothDampAngleShort(350, 10, &v3, 0.3f), Mathf::SmoothDampAngle(350, 10, &v4, 0.3f, inf, dt));
    EXPECT_EQ(v3, v4);
    // The calls above left their velocities in both variables, so they are cleared to start the
    // limited form from rest.
    v3 = v4 = 0;
    EXPECT_EQ(Mathf::SmoothDampAngleMaxSpeed(350, 10, &v3, 0.3f, 5), Mathf::SmoothDampAngle(350, 10, &v4, 0.3f, 5, dt));

    // The previous manager returns to the slot before this one is destroyed, so the table does not
    // point at a dead object. The host clock is cleared too, because clock is a local that ends
    // with the test.
    GetManagerTable().SetManager(kTimeManagerSlot, previous);
    Object::DestroyImmediate(time);
    SetHostClock(nullptr);
}
