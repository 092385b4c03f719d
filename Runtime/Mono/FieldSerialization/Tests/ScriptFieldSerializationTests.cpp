/*
 * Puts script fields through writing, reading, type tree building and reference remapping, and
 * checks the bytes, values, log messages and callback order that come out. The C++ structs at the
 * top mirror script classes, and registration ties their members to field names, flags and
 * attributes. A test makes instances by class handle, fills them, runs a transfer and compares the
 * result, often against a second instance read from the first one's bytes. The tests share one set
 * of registered classes, made on first use, along with one event list and one table of object ids,
 * which the fixture clears around each test.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/FieldSerialization/Tests/ScriptFieldTestHost.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/TestMain/LogCapture.h"

using namespace ScriptFieldTestHost;

namespace
{
// Callback methods append here in the order they run, so a test can compare the whole sequence.
// There is no lock, so transfers that run callbacks belong on one thread. Tests that look at one
// phase clear the list between writing and reading.
std::vector<std::string> g_Events;

// A single byte ahead of an int makes the alignment padding visible in the written bytes.
struct ByteInt : Behaviour
{
    uint8_t b;
    int32_t i;
};
// The two reference fields stay null on either side of a number, so a null that took too many or
// too few bytes would shift the number or the total size.
struct NullTriple : Behaviour
{
    ScriptString* s;
    int32_t i;
    ScriptArrayOf<int32_t>* a;
};
struct StringListHolder : Behaviour
{
    ScriptListOf<ScriptString*>* list;
};
// A plain class that holds its own type. The field next is refused when the class is described,
// which leaves v as its one child.
struct SelfRef : ScriptObject
{
    int32_t v;
    SelfRef* next;
};
// Holds a field in a base class, so that the tests can see base fields come before those of the
// derived class.
struct FilterBase : Behaviour
{
    int32_t c;
};
// Mixes accepted and refused fields. From this class a, b, shown, wideList, self and selfRef are
// kept. The rest are dropped for being private, static, read-only, marked as not serialized, named
// with a dot, or of an unsupported type.
struct Filtered : FilterBase
{
    int32_t a;
    int32_t b;
    int32_t hidden;
    int32_t shown;
    int32_t readOnly;
    int32_t notSerialized;
    int32_t dotted;
    // The same element type gives different results by container: the plain field and the array
    // are left out, while the list is serialized.
    int64_t wide;
    ScriptArrayOf<int64_t>* wideArray;
    ScriptListOf<int64_t>* wideList;
    ScriptMulticastDelegate* callback;
    // An enum over a 64-bit integer is refused with a log message, which the filter test looks
    // for.
    LongEnum longEnum;
    SelfRef* self;
    // A field of the class's own type is accepted here because a Behaviour is stored as a
    // reference, not nested in place as SelfRef would be.
    Filtered* selfRef;
    void OnBeforeSerialize() { g_Events.push_back("Filtered.before"); }
    void OnAfterDeserialize() { g_Events.push_back("Filtered.after"); }
};
// Backing storage for the static field "st", which must not show up among the serialized fields.
int32_t g_StaticField = 0;
// Its field is private and has no attribute of its own; the attribute on the class is what makes
// it serialized.
struct PrivateAll : Behaviour
{
    int32_t p;
};
// Logs under a different prefix than OuterReceiver, so the event list shows how nested and outer
// callbacks interleave.
struct NestedReceiver : ScriptObject
{
    int32_t n;
    void OnBeforeSerialize() { g_Events.push_back("nested.before"); }
    void OnAfterDeserialize() { g_Events.push_back("nested.after"); }
};
struct OuterReceiver : Behaviour
{
    NestedReceiver* inner;
    ScriptArrayOf<NestedReceiver*>* many;
    void OnBeforeSerialize() { g_Events.push_back("outer.before"); }
    void OnAfterDeserialize() { g_Events.push_back("outer.after"); }
};
// Each N gives a distinct class, so the nesting is deep without any class holding itself. The
// field pos stands after next, which lets a test see that value fields past a dropped class field
// are kept.
template<int N>
struct Level : ScriptObject
{
    int32_t v;
    Level<N + 1>* next;
    Vector3 pos;
};
// Ends the chain. It lies three levels beyond Level7, where the depth limit stops the walk, so the
// limit is reached before the classes run out.
template<>
struct Level<10> : ScriptObject
{
    int32_t v;
};
struct DeepRoot : Behaviour
{
    Level<0>* first;
};
// Puts a reference one nested class down, where remapping has to descend to find it.
struct Target : ScriptObject
{
    Enemy* enemy;
};
// Holds references directly, in a nested class, in an array, in a list and inside native styles.
// The field number holds none and is there to be passed over.
struct RemapHolder : Behaviour
{
    Enemy* direct;
    Target* nested;
    ScriptArrayOf<Enemy*>* arr;
    ScriptListOf<Enemy*>* list;
    StyleWrapper* style;
    ScriptArrayOf<StyleWrapper*>* styles;
    ScriptArrayOf<Target*>* targets;
    int32_t number;
    void OnBeforeSerialize() { g_Events.push_back("remap.before"); }
    void OnAfterDeserialize() { g_Events.push_back("remap.after"); }
};
// Has no field that can hold a reference, so its remap commands come down to the two callback
// methods.
struct Plain : Behaviour
{
    int32_t n;
    ScriptString* t;
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() {}
};
// Registered under a name of 150 characters rather than its C++ name, to test long reference type
// names.
struct VeryLongNamedEnemy : Behaviour {};
// Without fields an element of this class writes no bytes, so an array of them is just a count in
// the stream.
struct Marker : ScriptObject {};
// Also takes no bytes, but logs an event after reading, which shows that callbacks still run for
// such elements.
struct Hook : ScriptObject
{
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { g_Events.push_back("hook.after"); }
};
struct MarkerHolder : Behaviour
{
    ScriptArrayOf<Marker*>* markers;
    ScriptListOf<Hook*>* hooks;
};
struct LongRefHolder : Behaviour
{
    VeryLongNamedEnemy* target;
};

// Class handles from the single registration. Helper classes such as SelfRef and the levels are
// not kept here, since the tests reach them through the fields of other classes.
struct TestClasses
{
    ScriptClass* byteInt;
    ScriptClass* nullTriple;
    ScriptClass* stringList;
    ScriptClass* filtered;
    ScriptClass* privateAll;
    ScriptClass* outer;
    ScriptClass* nestedReceiver;
    ScriptClass* deep;
    ScriptClass* remap;
    ScriptClass* target;
    ScriptClass* plain;
    ScriptClass* longRef;
    ScriptClass* marker;
    ScriptClass* hook;
    ScriptClass* markerHolder;
};

// Registers Level<N> and then calls itself for N + 1 until 10, which gives the script classes
// Level0 to Level10.
template<int N>
void RegisterLevel(ScriptImage* image, ScriptClass* object)
{
    std::string name = "Level" + std::to_string(N);
    // This has to be decided at compile time: Level<10> has no next or pos to take the address of,
    // and an ordinary if would also instantiate RegisterLevel without end.
    if constexpr (N == 10)
        ScriptClassBuilder<Level<N>>(image, "Game", name.c_str(), object, kScriptClassPublic | kScriptClassSerializable)
            .Field("v", &Level<N>::v);
    else
    {
        ScriptClassBuilder<Level<N>>(image, "Game", name.c_str(), object, kScriptClassPublic | kScriptClassSerializable)
            .Field("v", &Level<N>::v)
            .Field("next", &Level<N>::next)
            .Field("pos", &Level<N>::pos);
        RegisterLevel<N + 1>(image, object);
    }
}

// Describes the structs to the script runtime in one image. The tests expect serialized fields in
// the order of the Field calls, so moving a call changes the streams and trees they compare.
TestClasses RegisterTestClasses()
{
    // The host goes first because its behaviour class is the base of most classes below.
    const Classes& host = Initialize();
    const ScriptSerializationClasses& table = GetScriptSerializationClasses();
    ScriptClass* object = ScriptGetCorlib().objectClass;
    ScriptImage* image = ScriptImageCreate("ScriptFieldTests.dll");
    TestClasses t{};
    t.byteInt = ScriptClassBuilder<ByteInt>(image, "Game", "ByteInt", host.behaviour).Field("b", &ByteInt::b).Field("i", &ByteInt::i);
    t.nullTriple = ScriptClassBuilder<NullTriple>(image, "Game", "NullTriple", host.behaviour)
                       .Field("s", &NullTriple::s)
                       .Field("i", &NullTriple::i)
                       .Field("a", &NullTriple::a);
    t.stringList = ScriptClassBuilder<StringListHolder>(image, "Game", "StringListHolder", host.behaviour)
                       .Field("list", &StringListHolder::list);
    // Serializable plain classes derive from the object class and carry kScriptClassSerializable;
    // those derived from host.behaviour are treated as references when they appear in a field.
    ScriptClassBuilder<SelfRef>(image, "Game", "SelfRef", object, kScriptClassPublic | kScriptClassSerializable)
        .Field("v", &SelfRef::v)
        .Field("next", &SelfRef::next);
    // Kept in a local because Filtered needs it as parent; this is how c ends up ahead of
    // Filtered's own fields.
    ScriptClass* filterBase = ScriptClassBuilder<FilterBase>(image, "Game", "FilterBase", host.behaviour).Field("c", &FilterBase::c);
    // FieldAttribute acts on the field named just before it, so shown gets serializeField and is
    // kept, while hidden, equally private, is dropped.
    t.filtered = ScriptClassBuilder<Filtered>(image, "Game", "Filtered", filterBase)
                     .Interface(table.iSerializationCallbackReceiver)
                     .Field("a", &Filtered::a)
                     .Field("b", &Filtered::b)
                     .Field("hidden", &Filtered::hidden, kScriptFieldPrivate)
                     .Field("shown", &Filtered::shown, kScriptFieldPrivate)
                     .FieldAttribute(table.serializeField)
                     .StaticField("st", &g_StaticField)
                     .Field("readOnly", &Filtered::readOnly, kScriptFieldPublic | kScriptFieldInitOnly)
                     .Field("notSerialized", &Filtered::notSerialized, kScriptFieldPublic | kScriptFieldNotSerialized)
                     .Field("x.y", &Filtered::dotted)
                     .Field("wide", &Filtered::wide)
                     .Field("wideArray", &Filtered::wideArray)
                     .Field("wideList", &Filtered::wideList)
                     .Field("callback", &Filtered::callback)
                     .Field("longEnum", &Filtered::longEnum)
                     .Field("self", &Filtered::self)
                     .Field("selfRef", &Filtered::selfRef)
                     .Method<&Filtered::OnBeforeSerialize>("OnBeforeSerialize")
                     .Method<&Filtered::OnAfterDeserialize>("OnAfterDeserialize");
    // The field has no attribute here, in contrast to shown above, so its presence in the tree
    // depends on the class attribute alone.
    t.privateAll = ScriptClassBuilder<PrivateAll>(image, "Game", "PrivateAll", host.behaviour)
                       .Attribute(table.serializePrivateVariables)
                       .Field("p", &PrivateAll::p, kScriptFieldPrivate);
    // Deriving from object rather than host.behaviour makes this class nested data, written in
    // place inside OuterReceiver. The interface marks it as having callbacks.
    t.nestedReceiver = ScriptClassBuilder<NestedReceiver>(image, "Game", "NestedReceiver", object,
        kScriptClassPublic | kScriptClassSerializable)
                           .Interface(table.iSerializationCallbackReceiver)
                           .Field("n", &NestedReceiver::n)
                           .Method<&NestedReceiver::OnBeforeSerialize>("OnBeforeSerialize")
                           .Method<&NestedReceiver::OnAfterDeserialize>("OnAfterDeserialize");
    t.outer = ScriptClassBuilder<OuterReceiver>(image, "Game", "OuterReceiver", host.behaviour)
                  .Interface(table.iSerializationCallbackReceiver)
                  .Field("inner", &OuterReceiver::inner)
                  .Field("many", &OuterReceiver::many)
                  .Method<&OuterReceiver::OnBeforeSerialize>("OnBeforeSerialize")
                  .Method<&OuterReceiver::OnAfterDeserialize>("OnAfterDeserialize");
    // One call registers the whole chain, which DeepRoot then enters through Level<0>.
    RegisterLevel<0>(image, object);
    t.deep = ScriptClassBuilder<DeepRoot>(image, "Game", "DeepRoot", host.behaviour).Field("first", &DeepRoot::first);
    t.target = ScriptClassBuilder<Target>(image, "Game", "Target", object, kScriptClassPublic | kScriptClassSerializable)
                   .Field("enemy", &Target::enemy);
    t.remap = ScriptClassBuilder<RemapHolder>(image, "Game", "RemapHolder", host.behaviour)
                  .Interface(table.iSerializationCallbackReceiver)
                  .Field("direct", &RemapHolder::direct)
                  .Field("nested", &RemapHolder::nested)
                  .Field("arr", &RemapHolder::arr)
                  .Field("list", &RemapHolder::list)
                  .Field("style", &RemapHolder::style)
                  .Field("styles", &RemapHolder::styles)
                  .Field("targets", &RemapHolder::targets)
                  .Field("number", &RemapHolder::number)
                  .Method<&RemapHolder::OnBeforeSerialize>("OnBeforeSerialize")
                  .Method<&RemapHolder::OnAfterDeserialize>("OnAfterDeserialize");
    t.plain = ScriptClassBuilder<Plain>(image, "Game", "Plain", host.behaviour)
                  .Interface(table.iSerializationCallbackReceiver)
                  .Field("n", &Plain::n)
                  .Field("t", &Plain::t)
                  .Method<&Plain::OnBeforeSerialize>("OnBeforeSerialize")
                  .Method<&Plain::OnAfterDeserialize>("OnAfterDeserialize");
    // The resulting type name is "PPtr<$", the 150 letters and ">", 157 characters in all.
    std::string longName(150, 'E');
    ScriptClassBuilder<VeryLongNamedEnemy>(image, "Game", longName.c_str(), host.behaviour);
    t.longRef = ScriptClassBuilder<LongRefHolder>(image, "Game", "LongRefHolder", host.behaviour)
                    .Field("target", &LongRefHolder::target);
    t.marker = ScriptClassBuilder<Marker>(image, "Game", "Marker", object, kScriptClassPublic | kScriptClassSerializable);
    t.hook = ScriptClassBuilder<Hook>(image, "Game", "Hook", object, kScriptClassPublic | kScriptClassSerializable)
                 .Interface(table.iSerializationCallbackReceiver)
                 .Method<&Hook::OnBeforeSerialize>("OnBeforeSerialize")
                 .Method<&Hook::OnAfterDeserialize>("OnAfterDeserialize");
    t.markerHolder = ScriptClassBuilder<MarkerHolder>(image, "Game", "MarkerHolder", host.behaviour)
                         .Field("markers", &MarkerHolder::markers)
                         .Field("hooks", &MarkerHolder::hooks);
    RtString error;
    // ASSERT_TRUE cannot be used here, since it returns without a value and this function returns
    // the classes.
    EXPECT_TRUE(ScriptImageFinish(image, &error)) << error.c_str();
    return t;
}

// GoogleTest builds a new fixture object for each test, so what must outlast one test is held in
// statics.
class ScriptFieldSerialization : public testing::Test
{
protected:
    // The local static runs the registration once per process, on the first call; later tests get
    // the same handles.
    static const TestClasses& T()
    {
        static const TestClasses classes = RegisterTestClasses();
        return classes;
    }
    const Classes& H() { return Initialize(); }
    // Calling T() here registers the classes before a test body runs, even one that uses just the
    // host's classes.
    void SetUp() override
    {
        T();
        g_Events.clear();
    }
    // Object ids are registered per test by MakeEnemy. Clearing them afterwards lets several tests
    // use the same numbers, such as 11, for their own objects.
    void TearDown() override { ClearInstances(); }
};

// Maps a C++ element type to its script class, so that MakeArray and MakeList need nothing but the
// values.
template<class E>
ScriptClass* ElementClass()
{
    return ScriptTypeOf<E>::Resolve();
}

// The length comes from the argument's type, so a braced list or a C array fits, but an empty one
// does not. For pointer elements the references are copied and the objects stay shared with the
// caller.
template<class E, size_t N>
ScriptArrayOf<E>* MakeArray(const E (&values)[N])
{
    auto* array = static_cast<ScriptArrayOf<E>*>(ScriptingArrayNew(ElementClass<E>(), int(sizeof(E)), int(N)));
    for (size_t i = 0; i < N; ++i)
        array->Data()[i] = values[i];
    return array;
}

// Fills the list's own fields instead of calling an add method. The item array has exactly as many
// elements as the list, with no spare room behind _size.
template<class E, size_t N>
ScriptListOf<E>* MakeList(const E (&values)[N])
{
    auto* list = static_cast<ScriptListOf<E>*>(NewObject(ScriptGetGenericListClass(ElementClass<E>())));
    list->_items = MakeArray(values);
    list->_size = int32_t(N);
    return list;
}

// Callers write through m_Ptr straight after this, so they depend on a new wrapper already having
// its native object.
template<class W>
W* MakeWrapper(ScriptClass* klass)
{
    return static_cast<W*>(NewObject(klass));
}

ScriptString* Str(const char* text) { return ScriptingStringNew(text); }
std::string Text(ScriptString* s) { return ScriptingStringToCoreString(s); }

// Registering the id is what lets a reference survive a round trip: the stream names the object by
// id, and reading looks it up again. Hence tests can compare plain pointers afterwards. Use a
// different id for each live object in a test.
Enemy* MakeEnemy(ScriptClass* klass, int32_t instanceID)
{
    auto* enemy = static_cast<Enemy*>(NewObject(klass));
    RegisterInstance(instanceID, enemy);
    return enemy;
}

// Keys lie at times 0 and 2 with values 1 and 3 times the scale, so a scale of 2 gives 2 and 6.
// Different scales tell one curve from another after reading.
AnimationCurve SampleCurve(float scale)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 1.0f * scale));
    curve.AddKey(Keyframe(2.0f, 3.0f * scale));
    curve.SetPreInfinity(kInternalWrapModeRepeat);
    return curve;
}

// The background number is used twice, for the hover background and for the font. Both are object
// references, so remapping 21 to 22 has to change the two of them.
GUIStyle SampleStyle(const char* name, int32_t background)
{
    GUIStyle style;
    style.m_Name = name;
    style.m_Hover.m_Background = background;
    style.m_Active.m_TextColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    style.m_Padding.m_Top = 7;
    style.m_Font = background;
    style.m_FontSize = 14;
    style.m_WordWrap = true;
    style.m_ContentOffset = Vector2f(2.0f, 3.0f);
    style.m_StretchHeight = true;
    return style;
}

// Gives the fields values that would show a lost sign, a wrong width or a wrong order. It
// registers objects under the ids 11, 12 and 13. Several tests depend on exact values here, so a
// change may need matching changes in them.
void FillAllKinds(AllKinds* o, const Classes& h)
{
    o->b = true;
    // 200 does not fit a signed byte and the next value is negative, so mixing up the two byte
    // types would show.
    o->u8 = 200;
    o->s8 = -5;
    o->i = 123456;
    o->f = 1.5f;
    o->d = -2.25;
    o->s = Str("hello");
    o->be = ByteEnum::C;
    o->ie = IntEnum::Y;
    o->v2 = {1, 2};
    o->v3 = {3, 4, 5};
    o->v4 = {6, 7, 8, 9};
    o->r = {10, 11, 12, 13};
    o->q = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int k = 0; k < 16; ++k)
        o->m.m[k] = float(k + 1);
    o->bo = {{1, 2, 3}, {4, 5, 6}};
    o->c = {0.1f, 0.2f, 0.3f, 0.4f};
    o->c32 = {1, 2, 3, 4};
    // Sets both the highest and the lowest bit, which catches a mask that is cut short or goes
    // through a signed type.
    o->lm = {0x80000001u};
    o->curve = MakeWrapper<CurveWrapper>(h.curve);
    *o->curve->m_Ptr = SampleCurve(1.0f);
    o->gradient = MakeWrapper<GradientWrapper>(h.gradient);
    o->gradient->m_Ptr->m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    o->gradient->m_Ptr->m_NumColorKeys = 3;
    o->gradient->m_Ptr->m_ColorTimes[2] = 30000;
    o->ro = MakeWrapper<RectOffsetWrapper>(h.rectOffset);
    *o->ro->m_Ptr = RectOffset{1, 2, 3, 4};
    o->style = MakeWrapper<StyleWrapper>(h.style);
    *o->style->m_Ptr = SampleStyle("box", 11);
    // Shares the id 11 with the background of the style above, so both name the same object.
    o->enemy = MakeEnemy(h.enemy, 11);
    o->item = static_cast<Item*>(NewObject(h.item));
    o->item->id = 7;
    o->item->name = Str("sword");
    o->point = {3, 4.5f};
    o->ints = MakeArray<int32_t>({1, -2, 3});
    o->bytes = MakeArray<uint8_t>({1, 2, 3});
    // ReadStoresValuesAsTheStreamHoldsThem searches the stream for this very sequence with its
    // count, so the two must be changed together. Five bytes also leave three bytes of padding to
    // be got right.
    o->bools = MakeArray<bool>({true, false, true, true, false});
    o->sbytes = MakeArray<int8_t>({-1, -2});
    o->floats = MakeArray<float>({0.5f, 1.5f});
    o->doubles = MakeArray<double>({1e10});
    // The empty string in the middle is a bare count of 0. The strings take 8, 4 and 8 bytes, so
    // an error there would displace "xyz".
    ScriptString* strings[] = {Str("ab"), Str(""), Str("xyz")};
    o->strings = MakeArray(strings);
    o->byteEnums = MakeArray<ByteEnum>({ByteEnum::B, ByteEnum::C});
    o->intEnums = MakeArray<IntEnum>({IntEnum::X, IntEnum::Y, IntEnum::X});
    o->v2s = MakeArray<Vector2>({{1, 2}, {3, 4}});
    o->v3s = MakeArray<Vector3>({{1, 2, 3}});
    o->v4s = MakeArray<Vector4>({{1, 2, 3, 4}});
    o->rects = MakeArray<Rect>({{1, 2, 3, 4}, {5, 6, 7, 8}});
    o->quats = MakeArray<Quaternion>({{0, 0, 0, 1}});
    // Element k holds 2 * k, which is why the round-trip test expects 10 at index 5.
    Matrix4x4 matrix{};
    for (int k = 0; k < 16; ++k)
        matrix.m[k] = float(k * 2);
    o->mats = MakeArray<Matrix4x4>({matrix, matrix});
    o->boundsArray = MakeArray<Bounds>({{{1, 1, 1}, {2, 2, 2}}});
    o->colors = MakeArray<Color>({{1, 0, 0, 1}});
    o->color32s = MakeArray<Color32>({{9, 8, 7, 6}, {5, 4, 3, 2}});
    o->masks = MakeArray<LayerMask>({{1}, {2}, {4}});
    // The first curve keeps its new state without keys and the second gets two, so one array
    // covers an empty and a filled native object.
    CurveWrapper* curves[] = {MakeWrapper<CurveWrapper>(h.curve), MakeWrapper<CurveWrapper>(h.curve)};
    *curves[1]->m_Ptr = SampleCurve(2.0f);
    o->curves = MakeArray(curves);
    GradientWrapper* gradients[] = {MakeWrapper<GradientWrapper>(h.gradient)};
    gradients[0]->m_Ptr->m_AlphaTimes[1] = 1234;
    o->gradients = MakeArray(gradients);
    RectOffsetWrapper* ros[] = {MakeWrapper<RectOffsetWrapper>(h.rectOffset)};
    *ros[0]->m_Ptr = RectOffset{-1, -2, -3, -4};
    o->ros = MakeArray(ros);
    StyleWrapper* styles[] = {MakeWrapper<StyleWrapper>(h.style), MakeWrapper<StyleWrapper>(h.style)};
    *styles[0]->m_Ptr = SampleStyle("first", 11);
    *styles[1]->m_Ptr = SampleStyle("second", 12);
    o->styles = MakeArray(styles);
    Enemy* enemies[] = {MakeEnemy(h.enemy, 12), MakeEnemy(h.enemy, 13)};
    o->enemies = MakeArray(enemies);
    Item* items[] = {static_cast<Item*>(NewObject(h.item)), static_cast<Item*>(NewObject(h.item))};
    items[0]->id = 100;
    items[0]->name = Str("a");
    items[1]->id = 200;
    items[1]->name = Str("bb");
    o->items = MakeArray(items);
    o->points = MakeArray<Point>({{1, 1.5f}, {2, 2.5f}});
    // These element types go into lists, as Filtered shows that a 64-bit field or array is not
    // serialized while a list is. 1 << 40 needs more than 32 bits, so a shortened value would be
    // noticed.
    o->longs = MakeList<int64_t>({-1, 1LL << 40});
    o->ulongs = MakeList<uint64_t>({~0ULL});
    o->uints = MakeList<uint32_t>({0xFFFFFFFFu, 5});
    // Three 2-byte values make 6 bytes, which is not a multiple of 4, so the data after them
    // depends on correct padding.
    o->shorts = MakeList<int16_t>({-300, 300, 1});
    o->ushorts = MakeList<uint16_t>({65535});
    // The second character lies outside ASCII, so it would not survive being treated as 7-bit
    // text.
    o->chars = MakeList<char16_t>({u'a', u'\u00e9'});
    o->intList = MakeList<int32_t>({9, 8, 7});
    ScriptString* stringItems[] = {Str("one"), Str("two")};
    o->stringList = MakeList(stringItems);
    // Refers to the same object as the field enemy, so after reading both must lead to one
    // pointer.
    Enemy* listEnemies[] = {o->enemy};
    o->enemyList = MakeList(listEnemies);
    Item* listItems[] = {static_cast<Item*>(NewObject(h.item))};
    listItems[0]->id = 300;
    listItems[0]->name = Str("listed");
    o->itemList = MakeList(listItems);
    StyleWrapper* listStyles[] = {MakeWrapper<StyleWrapper>(h.style)};
    listStyles[0]->m_Ptr->m_Name = "listed";
    o->styleList = MakeList(listStyles);
    GradientWrapper* listGradients[] = {MakeWrapper<GradientWrapper>(h.gradient)};
    o->gradientList = MakeList(listGradients);
    o->v3List = MakeList<Vector3>({{7, 8, 9}, {1, 1, 1}});
}

// Turns bytes into text so that a failed comparison prints the streams. The buffer needs room for
// two digits and the ending zero.
std::string Hex(const ByteVector& data)
{
    std::string out;
    char buffer[4];
    for (uint8_t byte : data)
    {
        std::snprintf(buffer, sizeof(buffer), "%02x", byte);
        out += buffer;
    }
    return out;
}

// Runs the fields through a transfer that records structure instead of data. The root is opened by
// hand so that the script fields become its children, and BeginField must be matched by EndField.
// The instance may change: missing nested objects are created in it.
TypeTree Describe(ScriptObject* instance, ScriptClass* klass)
{
    TypeTree root;
    TypeTreeTransfer transfer(0, root, nullptr, 0);
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, instance, klass, nullptr);
    transfer.EndField();
    return root;
}

// Lists direct children in tree order, so comparing the result checks both which fields exist and
// their sequence.
std::vector<std::string> ChildNames(const TypeTree& node)
{
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(child.m_Name.c_str());
    return names;
}

// Returns a reference into the given tree, which must therefore outlive the result.
const TypeTree& Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return child;
    // A missing name gives a shared empty node instead of a null pointer, so nested Child calls
    // can carry on after the failure is recorded. It is static because it is returned by
    // reference.
    static TypeTree none;
    ADD_FAILURE() << "no child " << name;
    return none;
}

// Replaces one id by another and notes the ids it is shown, in order. With both numbers left at 0
// it changes nothing, as 0 maps to 0, and serves as a plain recorder.
struct MapFunctor : GenerateIDFunctor
{
    int32_t from = 0;
    int32_t to = 0;
    std::vector<std::pair<int32_t, uint32_t>> seen;
    int32_t GenerateInstanceID(int32_t id, uint32_t metaFlags) override
    {
        // The id is noted before it is mapped, so seen holds what the object contained and not the
        // replacement. The list keeps growing if the functor is used for a second run.
        seen.push_back({id, metaFlags});
        return id == from ? to : id;
    }
};

// The reader reports an overrun once (naming each limit it passes: the
// storage and the range are the same here) and then reads zeros silently.
void ExpectOneOverrunReport(const LogCapture& log)
{
    std::vector<std::string> messages = log.Messages();
    EXPECT_GE(messages.size(), 1u);
    EXPECT_LE(messages.size(), 2u);
    for (const std::string& message : messages)
        EXPECT_NE(message.find("Position out of bounds!"), std::string::npos) << message;
}

// With store false the ids are shown to the functor but the results are not put back; with true
// they are.
void Remap(ScriptObject* instance, ScriptClass* klass, MapFunctor& functor, bool store)
{
    ReferenceRemapTransfer transfer(0, store);
    transfer.SetGenerateIDFunctor(&functor);
    TransferScriptFields(transfer, instance, klass, nullptr);
}
} // namespace

// Writes an object, reads the bytes into a new one and writes that again. Equal bytes alone would
// not reveal a field that both directions skip, so single values are checked as well.
TEST_F(ScriptFieldSerialization, EveryFieldKindRoundTripsThroughWriteAndRead)
{
    auto* source = static_cast<AllKinds*>(NewObject(H().allKinds));
    FillAllKinds(source, H());
    ByteVector first = WriteFields(source, H().allKinds);
    ASSERT_FALSE(first.empty());

    auto* copy = static_cast<AllKinds*>(NewObject(H().allKinds));
    // Capturing starts after the first write, so a message here comes from reading or the second
    // write.
    LogCapture log;
    ReadFields(first, copy, H().allKinds);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    ByteVector second = WriteFields(copy, H().allKinds);
    EXPECT_EQ(Hex(first), Hex(second));

    EXPECT_TRUE(copy->b);
    EXPECT_EQ(copy->u8, 200);
    EXPECT_EQ(copy->s8, -5);
    EXPECT_EQ(copy->i, 123456);
    EXPECT_EQ(copy->d, -2.25);
    EXPECT_EQ(Text(copy->s), "hello");
    EXPECT_EQ(copy->be, ByteEnum::C);
    EXPECT_EQ(copy->ie, IntEnum::Y);
    EXPECT_EQ(copy->v3.z, 5.0f);
    // Compares the raw 64 bytes, so each matrix element must come back bit for bit.
    EXPECT_EQ(std::memcmp(&copy->m, &source->m, sizeof(Matrix4x4)), 0);
    EXPECT_EQ(copy->bo.extent.y, 5.0f);
    EXPECT_EQ(copy->c32.a, 4);
    EXPECT_EQ(copy->lm.mask, 0x80000001u);
    ASSERT_NE(copy->curve, nullptr);
    EXPECT_EQ(copy->curve->m_Ptr->GetKeyCount(), 2);
    EXPECT_EQ(copy->curve->m_Ptr->GetKey(1).value, 3.0f);
    EXPECT_EQ(copy->curve->m_Ptr->GetPreInfinity(), kInternalWrapModeRepeat);
    EXPECT_EQ(copy->gradient->m_Ptr->m_NumColorKeys, 3);
    EXPECT_EQ(copy->gradient->m_Ptr->m_Keys[0], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(copy->ro->m_Ptr->m_Bottom, 4);
    EXPECT_EQ(copy->style->m_Ptr->m_Name, "box");
    EXPECT_EQ(copy->style->m_Ptr->m_Hover.m_Background, 11);
    EXPECT_EQ(copy->style->m_Ptr->m_ContentOffset.y, 3.0f);
    EXPECT_TRUE(copy->style->m_Ptr->m_StretchHeight);
    // Pointer equality holds because the id in the stream leads back to the registered object; no
    // second Enemy is made.
    EXPECT_EQ(copy->enemy, source->enemy);
    ASSERT_NE(copy->item, nullptr);
    EXPECT_EQ(copy->item->id, 7);
    EXPECT_EQ(Text(copy->item->name), "sword");
    EXPECT_EQ(copy->point.y, 4.5f);
    ASSERT_EQ(ScriptArrayLength(copy->bools), 5u);
    EXPECT_TRUE(copy->bools->Data()[3]);
    ASSERT_EQ(ScriptArrayLength(copy->strings), 3u);
    EXPECT_EQ(Text(copy->strings->Data()[2]), "xyz");
    EXPECT_EQ(copy->mats->Data()[1].m[5], 10.0f);
    EXPECT_EQ(copy->curves->Data()[1]->m_Ptr->GetKey(0).value, 2.0f);
    EXPECT_EQ(copy->styles->Data()[1]->m_Ptr->m_Name, "second");
    EXPECT_EQ(copy->enemies->Data()[1], source->enemies->Data()[1]);
    EXPECT_EQ(copy->items->Data()[1]->id, 200);
    EXPECT_EQ(copy->points->Data()[1].x, 2);
    ASSERT_NE(copy->longs, nullptr);
    EXPECT_EQ(copy->longs->_size, 2);
    EXPECT_EQ(copy->longs->Items()->Data()[1], 1LL << 40);
    EXPECT_EQ(copy->ulongs->Items()->Data()[0], ~0ULL);
    EXPECT_EQ(copy->shorts->Items()->Data()[0], -300);
    EXPECT_EQ(copy->chars->Items()->Data()[1], u'\u00e9');
    EXPECT_EQ(Text(copy->stringList->Items()->Data()[1]), "two");
    EXPECT_EQ(copy->enemyList->Items()->Data()[0], source->enemy);
    EXPECT_EQ(Text(copy->itemList->Items()->Data()[0]->name), "listed");
    EXPECT_EQ(copy->styleList->Items()->Data()[0]->m_Ptr->m_Name, "listed");
    EXPECT_EQ(copy->v3List->Items()->Data()[0].y, 8.0f);
}

TEST_F(ScriptFieldSerialization, WrittenBytesFollowTheStreamLayout)
{
    auto* byteInt = static_cast<ByteInt*>(NewObject(T().byteInt));
    byteInt->b = 7;
    byteInt->i = 5;
    // The byte 07 is followed by three zero bytes so that the int starts on a multiple of 4, and 5
    // is stored with its low byte first.
    EXPECT_EQ(Hex(WriteFields(byteInt, T().byteInt)), "0700000005000000");

    auto* triple = static_cast<NullTriple*>(NewObject(T().nullTriple));
    triple->i = 5;
    ByteVector data = WriteFields(triple, T().nullTriple);
    // A null string and a null array are both written as a count of 0, with the number 5 between
    // them: 4 + 4 + 4 bytes.
    EXPECT_EQ(Hex(data), "000000000500000000000000");
    // Writing must not create the missing array in the source, unlike nested classes, which are
    // made on writing.
    EXPECT_EQ(triple->a, nullptr);
    auto* back = static_cast<NullTriple*>(NewObject(T().nullTriple));
    ReadFields(data, back, T().nullTriple);
    // Null is not kept by the stream: a count of 0 reads back as an empty string and an empty
    // array.
    ASSERT_NE(back->s, nullptr);
    EXPECT_EQ(Text(back->s), "");
    EXPECT_EQ(back->i, 5);
    ASSERT_NE(back->a, nullptr);
    EXPECT_EQ(ScriptArrayLength(back->a), 0u);

    auto* holder = static_cast<StringListHolder*>(NewObject(T().stringList));
    ScriptString* texts[] = {Str("ab"), Str("c")};
    holder->list = MakeList(texts);
    ByteVector list = WriteFields(holder, T().stringList);
    // A list count of 4 bytes, then "ab" as 4 + 2 + 2 of padding and "c" as 4 + 1 + 3 of padding,
    // makes 20.
    EXPECT_EQ(list.size(), 20u);
    EXPECT_EQ(Hex(list), "02000000" "02000000" "61620000" "01000000" "63000000");

    // A zero character ends the text: count 1, the byte, padding.
    triple->s = ScriptStringNewUtf16(u"a\0b", 3);
    // Sixteen hex digits cover the first 8 bytes, which is the string field alone.
    EXPECT_EQ(Hex(WriteFields(triple, T().nullTriple)).substr(0, 16), "0100000061000000");
}

TEST_F(ScriptFieldSerialization, ReadStoresValuesAsTheStreamHoldsThem)
{
    // A bool byte of 2 reads as true, stored as 1: a C++ bool holding 2 is
    // undefined. The same for bool array elements. Count 3 with 61 00 62
    // gives one character.
    auto* o = static_cast<AllKinds*>(NewObject(H().allKinds));
    FillAllKinds(o, H());
    // The matrix goes out row by row: these values make the stream 1 .. 16.
    for (int k = 0; k < 16; ++k)
        o->m.m[(k % 4) * 4 + k / 4] = float(k + 1);
    ByteVector data = WriteFields(o, H().allKinds);
    // Relies on b being the first field of AllKinds, so that its byte opens the stream.
    data[0] = 2;
    // The count 5 followed by the five bools set in FillAllKinds. Searching for the pattern saves
    // working out an offset that would move with any field added before it.
    const uint8_t boolList[] = {5, 0, 0, 0, 1, 0, 1, 1, 0};
    auto listAt = std::search(data.begin(), data.end(), std::begin(boolList), std::end(boolList));
    ASSERT_NE(listAt, data.end());
    // The elements start 4 bytes in, after the count, so these two lines change the first and the
    // third element, both true. Any nonzero byte must read as true.
    listAt[4] = 0x80;
    listAt[6] = 2;
    auto* copy = static_cast<AllKinds*>(NewObject(H().allKinds));
    ReadFields(data, copy, H().allKinds);
    uint8_t stored = 0;
    // Copies the byte itself, because loading it as a bool would not tell a stored 2 from a stored
    // 1.
    std::memcpy(&stored, &copy->b, 1);
    EXPECT_EQ(stored, 1);
    ASSERT_EQ(ScriptArrayLength(copy->bools), 5u);
    uint8_t elements[5] = {};
    std::memcpy(elements, copy->bools->Data(), sizeof(elements));
    EXPECT_EQ(elements[0], 1);
    EXPECT_EQ(elements[1], 0);
    EXPECT_EQ(elements[2], 1);
    // In the loop above k = 1 stores 2 at index 1 * 4 + 0 = 4, and k = 4 stores 5 at index 0 * 4 +
    // 1 = 1. Memory runs down the columns while the stream runs along the rows.
    EXPECT_EQ(copy->m.m[4], 2.0f) << "m01: row 0, column 1";
    EXPECT_EQ(copy->m.m[1], 5.0f) << "m10: row 1, column 0";

    auto* triple = static_cast<NullTriple*>(NewObject(T().nullTriple));
    // A string count of 3 with 61 00 62 and one padding byte, then the number 5, then an array
    // count of 3 with 1, 2 and 3: 28 bytes in all.
    const uint8_t bytes[] = {3, 0, 0, 0, 0x61, 0, 0x62, 0, 5, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    ByteVector stream(bytes, bytes + sizeof(bytes));
    int32_t three[] = {0, 0, 0};
    triple->a = MakeArray(three);
    // Remembers the array's identity, since its contents alone could not tell reuse from
    // replacement.
    ScriptArray* kept = triple->a;
    ReadFields(stream, triple, T().nullTriple);
    EXPECT_EQ(Text(triple->s), "a");
    EXPECT_EQ(triple->a, kept) << "an array of the right length is reused";
    EXPECT_EQ(triple->a->Data()[2], 3);
    // Five elements do not match the count of 3 in the same stream, so this array has to be
    // replaced.
    int32_t five[] = {0, 0, 0, 0, 0};
    triple->a = MakeArray(five);
    kept = triple->a;
    ReadFields(stream, triple, T().nullTriple);
    EXPECT_NE(triple->a, kept);
    EXPECT_EQ(ScriptArrayLength(triple->a), 3u);

    // The reader's flags reach the reference lookup (the loading thread's
    // lookup takes the object lock).
    auto* refs = static_cast<AllKinds*>(NewObject(H().allKinds));
    FillAllKinds(refs, H());
    // The object is written out completely before it is read back into itself. Its registered
    // references are what cause the lookups whose flags are checked next.
    ReadFields(WriteFields(refs, H().allKinds), refs, H().allKinds, nullptr, kLoadingOnNonMainThread);
    EXPECT_EQ(GetLastLookupFlags(), uint32_t(kLoadingOnNonMainThread));

    // A null list field receives a new list with the items.
    auto* holder = static_cast<StringListHolder*>(NewObject(T().stringList));
    // One item, whose text has a count of 2, the letters and two bytes of padding.
    const uint8_t listBytes[] = {1, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 0, 0};
    ReadFields(ByteVector(listBytes, listBytes + sizeof(listBytes)), holder, T().stringList);
    ASSERT_NE(holder->list, nullptr);
    EXPECT_EQ(holder->list->_size, 1);
    EXPECT_EQ(Text(holder->list->Items()->Data()[0]), "hi");
}

TEST_F(ScriptFieldSerialization, TruncatedDataReadsAsDefaultsAndReportsOnce)
{
    auto* source = static_cast<AllKinds*>(NewObject(H().allKinds));
    FillAllKinds(source, H());
    ByteVector data = WriteFields(source, H().allKinds);
    // As 11 and 4 share no factor, the cuts fall at every position within a word: 0, 11, 22 and 33
    // leave remainders 0, 3, 2 and 1. A cut of 0 reads from no data at all.
    for (size_t cut = 0; cut < data.size(); cut += 11)
    {
        // A new target and a new log for each cut keep one truncated read from affecting the next.
        auto* copy = static_cast<AllKinds*>(NewObject(H().allKinds));
        LogCapture log;
        // A true result means that the reader ran past the end of the data, which a shortened
        // stream must cause.
        EXPECT_TRUE(ReadFieldsFromBytes(data.data(), cut, copy, H().allKinds, nullptr)) << cut;
        ExpectOneOverrunReport(log);
    }
}

// Counts that lie (huge, negative) at every list: the value written over each
// aligned word in turn. The words are taken in two interleaved halves, so the
// collect-on-purpose runs, which read each stream hundreds of times slower,
// can run the cases side by side.
struct CountLie
{
    int32_t value;
    // Either 0 or 1. The loop starts at this word and moves 8 bytes at a time, so 0 covers offsets
    // 0, 8, 16 and 1 covers 4, 12, 20.
    size_t firstWord;
};

// WithParamInterface adds the parameter without a second testing::Test base, which the fixture
// already supplies.
class ScriptFieldCountLies : public ScriptFieldSerialization, public testing::WithParamInterface<CountLie>
{
};

TEST_P(ScriptFieldCountLies, ReadAsDefaultsAndReportOnce)
{
    auto* source = static_cast<AllKinds*>(NewObject(H().allKinds));
    FillAllKinds(source, H());
    ByteVector data = WriteFields(source, H().allKinds);
    const CountLie lie = GetParam();
    for (size_t at = lie.firstWord * 4; at + 4 <= data.size(); at += 8)
    {
        // Damages a fresh copy each time, so that exactly one word is wrong in any read.
        ByteVector corrupt = data;
        std::memcpy(corrupt.data() + at, &lie.value, 4);
        auto* copy = static_cast<AllKinds*>(NewObject(H().allKinds));
        LogCapture log;
        // The word hit need not be a count. If it is a plain number, the read ends normally and
        // nothing may be logged; if the read overruns, the report must follow. The return value
        // and the log have to agree.
        if (ReadFieldsFromBytes(corrupt.data(), corrupt.size(), copy, H().allKinds, nullptr))
            ExpectOneOverrunReport(log);
        else
            EXPECT_EQ(log.Count(), 0u) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAlignedWord, ScriptFieldCountLies,
    testing::Values(CountLie{0x7FFFFFFF, 0}, CountLie{0x7FFFFFFF, 1}, CountLie{-1, 0}, CountLie{-1, 1}),
    [](const testing::TestParamInfo<CountLie>& info) {
        // GoogleTest needs distinct names made of letters, digits and underscores. The value -1
        // with first word 0 becomes NegativeEvenWords.
        return std::string(info.param.value < 0 ? "Negative" : "Huge") + (info.param.firstWord == 0 ? "EvenWords" : "OddWords");
    });

// Elements of a class without serialized fields take no bytes, so their count
// says nothing about the bytes left: five of them may stand before the last
// count of the data, three more after it. A count that lies about them must
// still make no huge array.
TEST_F(ScriptFieldSerialization, ElementsThatTakeNoBytesReadWithNothingLeft)
{
    auto* o = static_cast<MarkerHolder*>(NewObject(T().markerHolder));
    Marker* markers[5];
    // The loop variable is a reference to the pointer, so the assignment fills the array itself.
    for (Marker*& marker : markers)
        marker = static_cast<Marker*>(NewObject(T().marker));
    o->markers = MakeArray(markers);
    Hook* hooks[3];
    for (Hook*& hook : hooks)
        hook = static_cast<Hook*>(NewObject(T().hook));
    o->hooks = MakeList(hooks);
    const ByteVector data = WriteFields(o, T().markerHolder);
    // The stream is just the two counts, 5 and 3, as the elements add nothing.
    ASSERT_EQ(Hex(data), "0500000003000000");

    g_Events.clear();
    auto* copy = static_cast<MarkerHolder*>(NewObject(T().markerHolder));
    {
        LogCapture log;
        // False means no overrun: when the five markers are made, 4 bytes remain, and none remain
        // for the three hooks.
        EXPECT_FALSE(ReadFieldsFromBytes(data.data(), data.size(), copy, T().markerHolder, nullptr));
        EXPECT_EQ(log.Count(), 0u) << (log.Messages().empty() ? "" : log.Messages()[0]);
    }
    ASSERT_NE(copy->markers, nullptr);
    ASSERT_EQ(ScriptArrayLength(copy->markers), 5u);
    for (uintptr_t i = 0; i < 5; ++i)
        EXPECT_NE(copy->markers->Data()[i], nullptr) << i;
    ASSERT_NE(copy->hooks, nullptr);
    EXPECT_EQ(copy->hooks->_size, 3);
    // One event for each hook shows that the elements were really created and finished, not merely
    // counted.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"hook.after", "hook.after", "hook.after"}));

    // Negative, large but possible (16,777,216) and the largest int. None of them may lead to an
    // array of that length.
    for (int32_t lie : {-1, 1 << 24, 0x7FFFFFFF})
    {
        ByteVector corrupt = data;
        // The first word is the count of markers, the field registered first.
        std::memcpy(corrupt.data(), &lie, 4);
        auto* damaged = static_cast<MarkerHolder*>(NewObject(T().markerHolder));
        LogCapture log;
        EXPECT_TRUE(ReadFieldsFromBytes(corrupt.data(), corrupt.size(), damaged, T().markerHolder, nullptr)) << lie;
        ExpectOneOverrunReport(log);
        // The field still gets an array, but one without elements.
        ASSERT_NE(damaged->markers, nullptr);
        EXPECT_EQ(ScriptArrayLength(damaged->markers), 0u) << lie;
    }
}

TEST_F(ScriptFieldSerialization, FieldFilterAndOrderFollowTheClass)
{
    LogCapture log;
    auto* o = static_cast<Filtered*>(NewObject(T().filtered));
    TypeTree tree = Describe(o, T().filtered);
    // The base class's c leads, and the others keep their registration order with the refused
    // fields left out.
    EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"c", "a", "b", "shown", "wideList", "self", "selfRef"}));
    EXPECT_EQ(ChildNames(Child(tree, "self")), std::vector<std::string>{"v"}) << "a plain class's own type is refused";
    EXPECT_EQ(Child(tree, "selfRef").m_Type, "PPtr<$Filtered>");
    EXPECT_TRUE(log.Contains("Unsupported enum type 'System.Int64' used for field 'longEnum' in class 'Filtered'"));
    EXPECT_NE(o->self, nullptr) << "describing makes missing nested objects";

    auto* p = static_cast<PrivateAll*>(NewObject(T().privateAll));
    EXPECT_EQ(ChildNames(Describe(p, T().privateAll)), std::vector<std::string>{"p"});

    // Callback methods wrap the base class's fields and the class's own.
    ScriptSerializationCommandCacheSlot slot{nullptr};
    bool reported = false;
    ScriptSerializationCommandList list{};
    ASSERT_TRUE(GetScriptSerializationCommands(&slot, T().filtered, kScriptWriteKey, reported, list));
    // Stops the test here if the list is too short for the indexes used below.
    ASSERT_GE(list.count, 5u);
    // The list opens with the callback before serialization, continues with c from the base class
    // and a from the class itself, and closes with the callback after deserialization.
    EXPECT_EQ(list.commands[0].data.callsBeforeSerialize, 1);
    EXPECT_STREQ(list.commands[1].data.name, "c");
    EXPECT_STREQ(list.commands[2].data.name, "a");
    EXPECT_EQ(list.commands[list.count - 1].data.callsAfterDeserialize, 1);
    ASSERT_TRUE(GetScriptSerializationCommands(&slot, T().plain, kScriptRemapKey, reported, list) == false)
        << "a slot serves only its own class";
    // Comes after the last look at list, and must also leave the slot null again.
    FreeScriptSerializationCommands(slot);
    EXPECT_EQ(slot.load(), nullptr);
}

TEST_F(ScriptFieldSerialization, CallbackMethodsRunAroundTheirClassFields)
{
    auto* o = static_cast<OuterReceiver*>(NewObject(T().outer));
    ByteVector data = WriteFields(o, T().outer);
    // Both fields of the object are null. The single nested event comes from inner, which is
    // created for writing; the null array many adds none.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"outer.before", "nested.before"}));
    ASSERT_NE(o->inner, nullptr) << "a null nested field is made to be written";
    g_Events.clear();
    auto* copy = static_cast<OuterReceiver*>(NewObject(T().outer));
    ReadFields(data, copy, T().outer);
    // The order is reversed compared with writing: the nested object is finished before the outer
    // callback, which can then use its data.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"nested.after", "outer.after"}));

    // A nested-class array element that is null is created and written with
    // its defaults.
    auto* items = static_cast<AllKinds*>(NewObject(H().allKinds));
    FillAllKinds(items, H());
    items->items->Data()[0] = nullptr;
    WriteFields(items, H().allKinds);
    ASSERT_NE(items->items->Data()[0], nullptr);
    // FillAllKinds had stored 100, so 42 shows that a new Item with its starting value took the
    // place of the null.
    EXPECT_EQ(items->items->Data()[0]->id, 42);
}

// Native wrappers behave differently from nested classes: a null one is written as default data
// but stays null in the source. Reading that data then creates a wrapper.
TEST_F(ScriptFieldSerialization, WritingNullWrappersWritesDefaultsAndKeepsNulls)
{
    auto* o = static_cast<AllKinds*>(NewObject(H().allKinds));
    FillAllKinds(o, H());
    o->curve = nullptr;
    o->gradients->Data()[0] = nullptr;
    o->strings->Data()[0] = nullptr;
    o->enemies->Data()[0] = nullptr;
    ByteVector data = WriteFields(o, H().allKinds);
    EXPECT_EQ(o->curve, nullptr);
    EXPECT_EQ(o->gradients->Data()[0], nullptr);
    auto* copy = static_cast<AllKinds*>(NewObject(H().allKinds));
    ReadFields(data, copy, H().allKinds);
    ASSERT_NE(copy->curve, nullptr);
    EXPECT_EQ(copy->curve->m_Ptr->GetKeyCount(), 0);
    ASSERT_NE(copy->gradients->Data()[0], nullptr);
    // A new gradient counts 2 color keys, so the default contents were written and not zeros.
    EXPECT_EQ(copy->gradients->Data()[0]->m_Ptr->m_NumColorKeys, 2);
    ASSERT_NE(copy->strings->Data()[0], nullptr);
    EXPECT_EQ(Text(copy->strings->Data()[0]), "");
    // A null reference stays null on reading, unlike the curve, gradient and string around it.
    EXPECT_EQ(copy->enemies->Data()[0], nullptr);

    // The counter is not reset between reads and the read above may have raised it, so the test
    // compares the difference.
    int before = GetStyleRefreshCount();
    ReadFields(data, copy, H().allKinds);
    EXPECT_EQ(GetStyleRefreshCount() - before, 1 + 2 + 1) << "the style field, two styles, one listed style";
}

TEST_F(ScriptFieldSerialization, DepthLimitDropsDeepClassFieldsAndLogsOncePerBuild)
{
    LogCapture log;
    // A new slot forces the commands to be built here, which is when the depth message is logged.
    ScriptSerializationCommandCacheSlot slot{nullptr};
    bool reported = false;
    ScriptSerializationCommandList list{};
    ASSERT_TRUE(GetScriptSerializationCommands(&slot, T().deep, kScriptReadKey, reported, list));
    EXPECT_TRUE(reported);
    std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Serialization depth limit exceeded at 'Game::Level7'. There may be an object composition cycle in one "
                           "or more of your serialized classes.");
    EXPECT_EQ(log.LogEntries()[0].line, 67);
    FreeScriptSerializationCommands(slot);

    auto* root = static_cast<DeepRoot*>(NewObject(T().deep));
    TypeTree tree = Describe(root, T().deep);
    const TypeTree* node = &Child(tree, "first");
    int levels = 1;
    // A level above the limit has the three children v, next and pos. At the limit next is gone
    // and two remain, which ends the loop.
    while (node->m_Children.size() == 3)
    {
        node = &Child(*node, "next");
        ++levels;
    }
    // Level0 to Level7 make eight, in line with the class named in the message.
    EXPECT_EQ(levels, 8);
    EXPECT_EQ(ChildNames(*node), (std::vector<std::string>{"v", "pos"})) << "value fields at the limit stay";
}

TEST_F(ScriptFieldSerialization, TypeTreeNamesFieldsAndTypes)
{
    auto* o = static_cast<AllKinds*>(NewObject(H().allKinds));
    TypeTree tree = Describe(o, H().allKinds);
    ASSERT_EQ(tree.m_Type, "MonoBehaviour");
    const TypeTree& i = Child(tree, "i");
    EXPECT_EQ(i.m_Type, "int");
    EXPECT_EQ(i.m_ByteSize, 4);
    EXPECT_EQ(Child(tree, "f").m_Type, "float");
    const TypeTree& s = Child(tree, "s");
    EXPECT_EQ(s.m_Type, "string");
    EXPECT_EQ(ChildNames(Child(s, "Array")), (std::vector<std::string>{"size", "data"}));
    const TypeTree& b = Child(tree, "b");
    EXPECT_EQ(b.m_Type, "UInt8");
    EXPECT_EQ(b.m_ByteSize, 1);
    // The byte has a size of 1 but carries the align flag, which accounts for the padding seen
    // after it in the stream.
    EXPECT_EQ(b.m_MetaFlag & 0xFFFFu, 0x900u | kAlignBytesFlag);
    EXPECT_EQ(Child(tree, "enemy").m_Type, "PPtr<$Enemy>");
    EXPECT_EQ(ChildNames(Child(tree, "enemy")), (std::vector<std::string>{"m_FileID", "m_PathID"}));
    EXPECT_EQ(Child(tree, "r").m_Type, "Rectf");
    EXPECT_EQ(Child(tree, "r").m_Version, 2);
    EXPECT_EQ(Child(tree, "v4").m_Type, "Vector4f");
    EXPECT_EQ(Child(tree, "v4").m_Version, 1);
    EXPECT_EQ(Child(tree, "c").m_Type, "ColorRGBA");
    EXPECT_EQ(Child(tree, "c32").m_Type, "ColorRGBA");
    EXPECT_EQ(ChildNames(Child(tree, "c")), (std::vector<std::string>{"r", "g", "b", "a"}));
    // Both color classes share a type name but not a layout: four separate channels for one, a
    // single packed value for the other.
    EXPECT_EQ(ChildNames(Child(tree, "c32")), std::vector<std::string>{"rgba"});
    EXPECT_EQ(Child(tree, "gradient").m_Type, "GradientNEW");
    EXPECT_EQ(Child(tree, "lm").m_Type, "BitField");
    EXPECT_EQ(Child(tree, "bo").m_Type, "AABB");
    const TypeTree& items = Child(tree, "items");
    EXPECT_EQ(items.m_Type, "Item");
    // The class name stands on the array field itself, while its elements carry a general type
    // name.
    EXPECT_EQ(Child(Child(items, "Array"), "data").m_Type, "Generic Mono");
    EXPECT_EQ(ChildNames(Child(Child(items, "Array"), "data")), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(Child(tree, "ints").m_Type, "vector");
    EXPECT_EQ(Child(Child(Child(tree, "rects"), "Array"), "data").m_Version, 2);
    EXPECT_NE(o->item, nullptr) << "describing makes missing nested objects";

    // Reference type names longer than the usual buffer are kept whole.
    auto* holder = static_cast<LongRefHolder*>(NewObject(T().longRef));
    // The tree returned by Describe is a temporary that lasts to the end of this statement, so the
    // name is copied into a string within it.
    EXPECT_EQ(std::string(Child(Describe(holder, T().longRef), "target").m_Type.c_str()), "PPtr<$" + std::string(150, 'E') + ">");
}

// A damaged file can name an object of another class in a reference field:
// script code would read it as the field's class, so it reads as null (and
// is logged); one of the field's class reads as itself.
TEST_F(ScriptFieldSerialization, AReferenceToAnObjectOfAnotherClassReadsAsNull)
{
    auto* holder = static_cast<LongRefHolder*>(NewObject(T().longRef));
    Enemy* other = MakeEnemy(H().enemy, 31);
    // The cast stores an object that does not have the field's class, as a damaged file could.
    // Writing still succeeds, so the check under test is the one on reading.
    holder->target = reinterpret_cast<VeryLongNamedEnemy*>(other);
    const ByteVector data = WriteFields(holder, T().longRef);
    auto* copy = static_cast<LongRefHolder*>(NewObject(T().longRef));
    ReadFields(data, copy, T().longRef);
    EXPECT_EQ(copy->target, nullptr);

    // Sends the same object through a field of its own class. That it comes back shows that the
    // null above was due to the class and not to an id that could not be found.
    auto* remap = static_cast<RemapHolder*>(NewObject(T().remap));
    remap->direct = other;
    auto* readBack = static_cast<RemapHolder*>(NewObject(T().remap));
    ReadFields(WriteFields(remap, T().remap), readBack, T().remap);
    EXPECT_EQ(readBack->direct, other);
}

TEST_F(ScriptFieldSerialization, RemappingVisitsEveryReferenceAndStoresResults)
{
    auto* o = static_cast<RemapHolder*>(NewObject(T().remap));
    // Both ids are registered, because a stored result of 22 must lead to a real object.
    Enemy* a = MakeEnemy(H().enemy, 21);
    Enemy* b = MakeEnemy(H().enemy, 22);
    o->direct = a;
    o->nested = static_cast<Target*>(NewObject(T().target));
    o->nested->enemy = a;
    Enemy* arr[] = {a, nullptr};
    o->arr = MakeArray(arr);
    Enemy* listed[] = {a};
    o->list = MakeList(listed);
    o->style = MakeWrapper<StyleWrapper>(H().style);
    *o->style->m_Ptr = SampleStyle("s", 21);
    // Null elements test that a remap creates missing styles and nested objects even when it
    // stores nothing.
    StyleWrapper* styles[] = {nullptr};
    o->styles = MakeArray(styles);
    Target* targets[] = {nullptr};
    o->targets = MakeArray(targets);

    MapFunctor functor;
    functor.from = 21;
    functor.to = 22;
    // The first run only looks. It calls the method before serialization but not the one after, as
    // no field receives new data.
    Remap(o, T().remap, functor, false);
    EXPECT_EQ(o->direct, a) << "not storing keeps every reference";
    EXPECT_NE(o->styles->Data()[0], nullptr);
    EXPECT_NE(o->targets->Data()[0], nullptr);
    EXPECT_EQ(g_Events, std::vector<std::string>{"remap.before"});
    for (auto& [id, flags] : functor.seen)
        EXPECT_NE(flags & kScriptFieldMetaFlags, 0u);

    g_Events.clear();
    // The same object and functor again, now storing, so the 21s found before become 22 in every
    // place.
    Remap(o, T().remap, functor, true);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"remap.before", "remap.after"}));
    EXPECT_EQ(o->direct, b);
    EXPECT_EQ(o->nested->enemy, b);
    EXPECT_EQ(o->arr->Data()[0], b);
    EXPECT_EQ(o->arr->Data()[1], nullptr);
    EXPECT_EQ(o->list->Items()->Data()[0], b);
    EXPECT_EQ(o->style->m_Ptr->m_Hover.m_Background, 22);
    EXPECT_EQ(o->style->m_Ptr->m_Font, 22);

    // A null reference array shows the functor nothing and, stored, becomes
    // an empty array.
    auto* empty = static_cast<RemapHolder*>(NewObject(T().remap));
    // Left at its defaults, so it records ids without changing them.
    MapFunctor none;
    Remap(empty, T().remap, none, true);
    ASSERT_NE(empty->arr, nullptr);
    EXPECT_EQ(ScriptArrayLength(empty->arr), 0u);
    // The nested object and the style are null at first and are created, so their references count
    // too: 1 + 1 + 9 = 11. The null arrays and the list contribute none.
    EXPECT_EQ(none.seen.size(), 1u + 1u + 9u) << "the direct and nested references and the new style's nine";

    // A class of numbers and strings gets only its callback methods.
    ScriptSerializationCommandCacheSlot slot{nullptr};
    bool reported = false;
    ScriptSerializationCommandList list{};
    ASSERT_TRUE(GetScriptSerializationCommands(&slot, T().plain, kScriptRemapKey, reported, list));
    // Neither n nor t can hold a reference, so no field commands are left.
    ASSERT_EQ(list.count, 2u);
    EXPECT_NE(list.commands[0].data.method, nullptr);
    EXPECT_NE(list.commands[1].data.method, nullptr);
    FreeScriptSerializationCommands(slot);
}

TEST_F(ScriptFieldSerialization, ConcurrentFirstRequestsShareOnePublishedCache)
{
    // A race may not show in one attempt, so it is repeated with an empty slot each round.
    for (int round = 0; round < 20; ++round)
    {
        ScriptSerializationCommandCacheSlot slot{nullptr};
        // Holds the threads back until all four exist, so that their first requests fall close
        // together.
        std::atomic<int> go{0};
        const ScriptSerializationCommand* seen[4] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                // Waits by spinning, which starts the threads with less delay than sleeping would.
                while (go.load() == 0)
                {
                }
                bool reported = false;
                ScriptSerializationCommandList list{};
                GetScriptSerializationCommands(&slot, H().allKinds, kScriptReadKey, reported, list);
                // Each thread writes its own element, so the array needs no lock. The index t is
                // captured by value because the loop goes on changing it.
                seen[t] = list.commands;
            });
        go = 1;
        // Joining comes before seen is read and before the locals captured by reference go away.
        for (std::thread& thread : threads)
            thread.join();
        // One shared address means that a single list was published and the threads that lost the
        // race use it too.
        for (int t = 1; t < 4; ++t)
            EXPECT_EQ(seen[t], seen[0]);
        // Freed once, after the threads have finished with the shared commands.
        FreeScriptSerializationCommands(slot);
    }
}

TEST_F(ScriptFieldSerialization, CachedAndTemporaryListsWriteTheSameBytes)
{
    auto* o = static_cast<AllKinds*>(NewObject(H().allKinds));
    FillAllKinds(o, H());
    ScriptSerializationCommandCacheSlot slot{nullptr};
    // With a slot the commands are kept in it after the write; the second write below passes none
    // and gets a temporary list.
    ByteVector cached = WriteFields(o, H().allKinds, &slot);
    EXPECT_NE(slot.load(), nullptr);
    // Both ways of obtaining the commands must produce identical streams, or the output would
    // depend on whether a caller supplies a cache.
    EXPECT_EQ(Hex(cached), Hex(WriteFields(o, H().allKinds)));
    FreeScriptSerializationCommands(slot);
}
