#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Runtime/Mono/FieldSerialization/ScriptEngineValues.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include "Runtime/Transfer/ByteVector.h"

// A minimal script host for script-field serialization: the engine's value
// and wrapper classes, an engine-object base, and script classes with every
// kind of field. The tests and the fuzzer share it.
namespace ScriptFieldTestHost
{
struct Vector2 { float x, y; };
struct Vector3 { float x, y, z; };
struct Vector4 { float x, y, z, w; };
struct Rect { float x, y, width, height; };
struct Quaternion { float x, y, z, w; };
struct Matrix4x4 { float m[16]; };
struct Bounds { Vector3 center, extent; };
struct Color { float r, g, b, a; };
struct Color32 { uint8_t r, g, b, a; };
struct LayerMask { uint32_t mask; };

template<class T>
struct Wrapper : ScriptObject
{
    T* m_Ptr;
    void Construct();
    void Finalize();
};
struct CurveWrapper : Wrapper<AnimationCurve> {};
struct GradientWrapper : Wrapper<Gradient> {};
struct RectOffsetWrapper : Wrapper<RectOffset> {};
struct StyleWrapper : Wrapper<GUIStyle>
{
    void InternalOnAfterDeserialize();
};

struct EngineObject : ScriptEngineObject {};
struct Behaviour : EngineObject {};
struct Enemy : Behaviour {};

enum class ByteEnum : uint8_t { A, B, C };
enum class IntEnum : int32_t { X = 1, Y = 1000 };
enum class LongEnum : int64_t { Wide };

struct Item : ScriptObject
{
    int32_t id;
    ScriptString* name;
    void Construct();
};
struct Point
{
    int32_t x;
    float y;
};

struct AllKinds : Behaviour
{
    bool b;
    uint8_t u8;
    int8_t s8;
    int32_t i;
    float f;
    double d;
    ScriptString* s;
    ByteEnum be;
    IntEnum ie;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Rect r;
    Quaternion q;
    Matrix4x4 m;
    Bounds bo;
    Color c;
    Color32 c32;
    LayerMask lm;
    CurveWrapper* curve;
    GradientWrapper* gradient;
    RectOffsetWrapper* ro;
    StyleWrapper* style;
    Enemy* enemy;
    Item* item;
    Point point;
    ScriptArrayOf<int32_t>* ints;
    ScriptArrayOf<uint8_t>* bytes;
    ScriptArrayOf<bool>* bools;
    ScriptArrayOf<int8_t>* sbytes;
    ScriptArrayOf<float>* floats;
    ScriptArrayOf<double>* doubles;
    ScriptArrayOf<ScriptString*>* strings;
    ScriptArrayOf<ByteEnum>* byteEnums;
    ScriptArrayOf<IntEnum>* intEnums;
    ScriptArrayOf<Vector2>* v2s;
    ScriptArrayOf<Vector3>* v3s;
    ScriptArrayOf<Vector4>* v4s;
    ScriptArrayOf<Rect>* rects;
    ScriptArrayOf<Quaternion>* quats;
    ScriptArrayOf<Matrix4x4>* mats;
    ScriptArrayOf<Bounds>* boundsArray;
    ScriptArrayOf<Color>* colors;
    ScriptArrayOf<Color32>* color32s;
    ScriptArrayOf<LayerMask>* masks;
    ScriptArrayOf<CurveWrapper*>* curves;
    ScriptArrayOf<GradientWrapper*>* gradients;
    ScriptArrayOf<RectOffsetWrapper*>* ros;
    ScriptArrayOf<StyleWrapper*>* styles;
    ScriptArrayOf<Enemy*>* enemies;
    ScriptArrayOf<Item*>* items;
    ScriptArrayOf<Point>* points;
    ScriptListOf<int64_t>* longs;
    ScriptListOf<uint64_t>* ulongs;
    ScriptListOf<uint32_t>* uints;
    ScriptListOf<int16_t>* shorts;
    ScriptListOf<uint16_t>* ushorts;
    ScriptListOf<char16_t>* chars;
    ScriptListOf<int32_t>* intList;
    ScriptListOf<ScriptString*>* stringList;
    ScriptListOf<Enemy*>* enemyList;
    ScriptListOf<Item*>* itemList;
    ScriptListOf<StyleWrapper*>* styleList;
    ScriptListOf<GradientWrapper*>* gradientList;
    ScriptListOf<Vector3>* v3List;
};

struct Classes
{
    ScriptClass* allKinds;
    ScriptClass* enemy;
    ScriptClass* item;
    ScriptClass* point;
    ScriptClass* curve;
    ScriptClass* gradient;
    ScriptClass* rectOffset;
    ScriptClass* style;
    ScriptClass* behaviour;
    ScriptImage* image;
};

// Starts the script runtime when needed and registers the host's classes
// once; installs the serialization class table and the reference lookup.
const Classes& Initialize();

// The reference lookup of the host: objects registered under instance IDs.
void RegisterInstance(int32_t instanceID, ScriptObject* object);
void ClearInstances();
int GetStyleRefreshCount();
// The transfer flags the last reference lookup was given.
uint32_t GetLastLookupFlags();

// Whole-object transfers of one managed instance.
ByteVector WriteFields(ScriptObject* instance, ScriptClass* klass, ScriptSerializationCommandCacheSlot* cache = nullptr,
    uint32_t flags = 0);
void ReadFields(const ByteVector& data, ScriptObject* instance, ScriptClass* klass,
    ScriptSerializationCommandCacheSlot* cache = nullptr, uint32_t flags = 0);
// Reads raw bytes, then answers whether the reader went out of bounds.
bool ReadFieldsFromBytes(const uint8_t* data, size_t size, ScriptObject* instance, ScriptClass* klass,
    ScriptSerializationCommandCacheSlot* cache);

ScriptObject* NewObject(ScriptClass* klass);
} // namespace ScriptFieldTestHost
