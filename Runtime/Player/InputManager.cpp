/*
 * Turns key, mouse and joystick state into named axes and buttons. Key names come from two tables
 * that have to be created before axes are built or loaded, because axes resolve their buttons by
 * name. Within a frame, SetKeyState and the position setters record raw state, ProcessInput
 * updates every axis from it, queries read the result, and InputEndFrame clears what belongs to
 * that frame alone. Queries by axis name go through a hash index that is rebuilt on first use
 * after the axis list changes.
 */
#include "Runtime/Player/InputManager.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>
#include <unordered_map>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr uint32_t kSimpleEditorMask = 0x800;

using KeyToNameMap = std::map<int, std::string>;
// Transparent: lookups by string_view allocate nothing.
struct KeyNameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
using NameToKeyMap = std::unordered_map<std::string, int, KeyNameHash, std::equal_to<>>;

KeyToNameMap* g_KeyToName = nullptr;
NameToKeyMap* g_NameToKey = nullptr;
// Set once the tables are filled, so that repeated calls do not build them again; destroying the
// tables clears it.
bool g_KeyNamesBuilt = false;

const char* const kNamedKeys[][2] = {
    {"8", "backspace"}, {"9", "tab"}, {"12", "clear"}, {"13", "return"}, {"19", "pause"}, {"27", "escape"}, {"32", "space"},
};

// Position in these three lists decides the key code: they start at 266, 271 and 300, so "up" is
// 273 and "left ctrl" is 306. Inserting a name in the middle would shift the codes after it, and
// the loops in BuildKeyNameTables hold the list lengths as literals.
const char* const kKeypadNames[] = {"[.]", "[/]", "[*]", "[-]", "[+]"};
const char* const kNavigationNames[] = {
    "enter", "equals", "up", "down", "right", "left", "insert", "home", "end", "page up", "page down",
};
const char* const kModifierNames[] = {
    "numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl", "left ctrl", "right alt",
    "left alt", "right cmd", "left cmd", "left super", "right super", "alt gr", "compose", "help", "print screen",
    "sys req", "break", "menu", "power", "euro", "undo",
};

void AddKeyName(int code, const std::string& name)
{
    (*g_KeyToName)[code] = name;
}

std::string Format(const char* format, int a)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, a);
    return text;
}

std::string Format(const char* format, int a, int b)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

bool NameEquals(const std::string& axisName, std::string_view name)
{
    return axisName.size() == name.size() && std::char_traits<char>::compare(axisName.data(), name.data(), name.size()) == 0;
}

// Copies n bytes, at most 8, into a zeroed word. memcpy lets the name start at any address.
uint64_t LoadWord(const char* p, size_t n)
{
    uint64_t word = 0;
    std::memcpy(&word, p, n);
    return word;
}

// Eight bytes at a step: a hash of one dependent multiply per character cost
// more than the rest of a lookup for names of ten characters. Names compare
// exactly after it, so it only has to spread them over the slots.
inline __attribute__((always_inline)) uint32_t HashAxisName(std::string_view name)
{
    constexpr uint64_t kMultiplier = 0xff51afd7ed558ccdull;
    const char* p = name.data();
    size_t n = name.size();
    // Mixing in the length separates names whose remaining bytes would otherwise load alike.
    uint64_t hash = 0x9e3779b97f4a7c15ull ^ n;
    for (; n >= 8; p += 8, n -= 8)
    {
        hash = (hash ^ LoadWord(p, 8)) * kMultiplier;
        hash ^= hash >> 32;
    }
    // The last 1 to 7 bytes are read without passing the end of the name. For 4 to 7 bytes two
    // four-byte loads overlap: with 5 left they cover bytes 0-3 and 1-4. For 1 to 3 bytes the
    // first, middle and last are taken, which may coincide: "Horizontal" has 2 left after one step
    // and uses bytes 0, 1 and 1.
    if (n >= 4)
        hash ^= LoadWord(p, 4) | (LoadWord(p + n - 4, 4) << 32);
    else if (n > 0)
        hash ^= uint64_t(uint8_t(p[0])) | (uint64_t(uint8_t(p[n / 2])) << 8) | (uint64_t(uint8_t(p[n - 1])) << 16);
    hash *= kMultiplier;
    hash ^= hash >> 29;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 32;
    return uint32_t(hash);
}

bool InBitRange(int code)
{
    return code >= 0 && code < kKeyCodeCount;
}
}

// Calling it again keeps the existing tables and their contents.
void CreateKeyNameTables()
{
    if (g_KeyToName == nullptr)
        g_KeyToName = TEVLO_NEW(KeyToNameMap, kMemInput)();
    if (g_NameToKey == nullptr)
        g_NameToKey = TEVLO_NEW(NameToKeyMap, kMemInput)();
    BuildKeyNameTables();
}

void DestroyKeyNameTables()
{
    TEVLO_DELETE(g_KeyToName, kMemInput);
    TEVLO_DELETE(g_NameToKey, kMemInput);
    g_KeyToName = nullptr;
    g_NameToKey = nullptr;
    g_KeyNamesBuilt = false;
}

void BuildKeyNameTables()
{
    // Does nothing until both tables exist, so the work is left to CreateKeyNameTables.
    if (g_KeyNamesBuilt || g_KeyToName == nullptr || g_NameToKey == nullptr)
        return;
    g_KeyNamesBuilt = true;
    for (const auto& entry : kNamedKeys)
        AddKeyName(std::atoi(entry[0]), entry[1]);
    // Printable codes are named by their own character, so 48 is "0". Code 37 gets no name, and
    // neither do the capital letters 65 to 90, which fall between this loop and the next.
    for (int code = 33; code <= 64; ++code)
        if (code != 37)
            AddKeyName(code, std::string(1, char(code)));
    for (int code = 91; code <= 122; ++code)
        AddKeyName(code, std::string(1, char(code)));
    AddKeyName(127, "delete");
    // 160 becomes "world 0" and 255 becomes "world 95".
    for (int code = 160; code <= 255; ++code)
        AddKeyName(code, Format("world %d", code - 160));
    for (int digit = 0; digit <= 9; ++digit)
        AddKeyName(256 + digit, Format("[%d]", digit));
    for (int i = 0; i < 5; ++i)
        AddKeyName(266 + i, kKeypadNames[i]);
    for (int i = 0; i < 11; ++i)
        AddKeyName(271 + i, kNavigationNames[i]);
    for (int i = 1; i <= 15; ++i)
        AddKeyName(281 + i, Format("f%d", i));
    for (int i = 0; i < 23; ++i)
        AddKeyName(300 + i, kModifierNames[i]);
    for (int button = 0; button <= 6; ++button)
        AddKeyName(kMouseButtonKeyCode + button, Format("mouse %d", button));
    for (int joystick = 0; joystick < kJoystickCount; ++joystick)
    {
        for (int button = 0; button < kJoystickButtonCount; ++button)
        {
            // Block 0 belongs to any controller, and controller n uses block n. Button 3 of
            // controller 2 lies 2 * kJoystickButtonCount + 3 above the base and is named "joystick
            // 2 button 3".
            int code = kJoystickButtonKeyCode + kJoystickButtonCount * joystick + button;
            AddKeyName(code, joystick == 0 ? Format("joystick button %d", button) : Format("joystick %d button %d", joystick, button));
        }
    }
    // The reverse table is derived from the finished forward table. emplace keeps an existing
    // entry and the map runs in ascending order, so the lowest code would win if two codes shared
    // a name.
    g_NameToKey->clear();
    for (const auto& entry : *g_KeyToName)
        g_NameToKey->emplace(entry.second, entry.first);
}

// Returns 0, which the axes treat as no key, for an unknown or empty name and while no tables
// exist. The match is exact, case included: "space" gives 32, "Space" gives 0.
int StringToKeyCode(std::string_view name)
{
    if (g_NameToKey == nullptr)
        return 0;
    auto found = g_NameToKey->find(name);
    return found != g_NameToKey->end() ? found->second : 0;
}

std::string KeyToString(int code)
{
    if (g_KeyToName == nullptr)
        return std::string();
    auto found = g_KeyToName->find(code);
    return found != g_KeyToName->end() ? found->second : std::string();
}

// ---------------------------------------------------------------------------
// Axes

InputAxis InputAxis::MakeKeyAxis(const char* name, const char* positive, const char* negative, const char* altPositive,
    const char* altNegative)
{
    // All four names must be non-null, because each is converted to a string_view; an empty string
    // leaves that button unassigned.
    InputAxis axis;
    axis.m_Name = name;
    axis.positiveButton = StringToKeyCode(positive);
    axis.negativeButton = StringToKeyCode(negative);
    axis.altPositiveButton = StringToKeyCode(altPositive);
    axis.altNegativeButton = StringToKeyCode(altNegative);
    axis.type = kKeyOrMouseButton;
    // Per second: a held key takes a third of a second to go from 0 to 1, and as long to fall back
    // after release.
    axis.gravity = 3;
    axis.sensitivity = 3;
    axis.snap = true;
    return axis;
}

InputAxis InputAxis::MakeButton(const char* name, const char* positive, const char* altPositive)
{
    InputAxis axis;
    axis.m_Name = name;
    axis.positiveButton = StringToKeyCode(positive);
    // Null is tested here because a string_view cannot be built from a null pointer.
    axis.altPositiveButton = altPositive != nullptr ? StringToKeyCode(altPositive) : 0;
    axis.negativeButton = 0;
    axis.altNegativeButton = 0;
    axis.type = kKeyOrMouseButton;
    // Large enough to act as a switch: a frame of 1/60 s adds about 16.7, which Update clamps to
    // 1, and one frame of gravity brings it back to 0.
    axis.gravity = 1000;
    axis.sensitivity = 1000;
    axis.snap = false;
    return axis;
}

InputAxis InputAxis::MakeMouseAxis(const char* name, int mouseAxis)
{
    InputAxis axis;
    axis.m_Name = name;
    axis.type = kMouseMovement;
    // 0 and 1 select horizontal and vertical pointer movement, 3 horizontal scrolling; other
    // values read vertical scrolling.
    axis.axis = mouseAxis;
    axis.dead = 0;
    axis.sensitivity = 0.1f;
    return axis;
}

InputAxis InputAxis::MakeJoystickAxis(const char* name, int joystickAxis)
{
    InputAxis axis;
    axis.m_Name = name;
    axis.type = kJoystickAxis;
    axis.axis = joystickAxis;
    axis.gravity = 0;
    axis.dead = 0.19f;
    axis.sensitivity = 1;
    axis.snap = false;
    axis.invert = false;
    return axis;
}

// Moves the value towards zero and stops there instead of crossing it: with gravity 3 and 0.1 s,
// 0.5 falls to 0.2 and then to 0. Zero gravity holds the value.
void InputAxis::ApplyGravity(float deltaTime)
{
    if (gravity == 0)
        return;
    float g = deltaTime * gravity;
    if (value > 0)
        value = std::max(value - g, 0.0f);
    else if (value < 0)
        value = std::min(value + g, 0.0f);
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value carries last frame's inversion.
    if (invert)
        value = -value;

    switch (type)
    {
    case kJoystickAxis:
    {
        // A joyNum of 0 reads the any-controller row, which ProcessInput fills before it updates
        // the axes.
        float raw = input.GetJoystickPosition(joyNum, axis);
        // Taken before sensitivity and dead zone, so the raw value shows the stick itself.
        rawValue = raw;
        float v = raw * sensitivity;
        // Clamps first, then cuts out the dead zone and stretches the rest, so the value grows
        // from 0 at the edge without a jump. With a dead zone of 0.19, 0.595 gives (0.595 - 0.19)
        // / 0.81 = 0.5.
        if (v > 1)
            value = 1;
        else if (v < -1)
            value = -1;
        else if (v > -dead && v < dead)
            value = 0;
        else if (v > 0)
            value = (v - dead) / (1 - dead);
        else if (v < 0)
            value = -((-v - dead) / (1 - dead));
        else
            value = 0;  // NaN
        break;
    }
    case kMouseMovement:
    {
        float d;
        if (axis == 0)
            d = input.GetMouseDelta().x;
        else if (axis == 1)
            d = input.GetMouseDelta().y;
        else if (axis == 3)
            d = input.GetMouseScrollDelta().x;
        else
            d = input.GetMouseScrollDelta().y;
        rawValue = d;
        // Neither scaled by time nor clamped, since the delta is already the movement of one
        // frame: 20 pixels at a sensitivity of 0.1 give 2.
        value = d * sensitivity;
        break;
    }
    case kKeyOrMouseButton:
    {
        // Code 0 is no key: an unassigned button never reads held, whatever
        // the host recorded for a key it could not name.
        auto held = [&input](int code) { return code != 0 && input.GetKey(code); };
        bool positive = held(positiveButton) || held(altPositiveButton);
        bool negative = held(negativeButton) || held(altNegativeButton);
        rawValue = 0;
        // Opposite keys held together leave the smoothed value where it is, while the raw value
        // reads 0.
        if (positive && negative)
        {
        }
        else if (positive)
        {
            // With snap, reversing direction spends one frame at 0 before building up: at
            // sensitivity 3 and 0.1 s, -0.6 becomes 0 and then 0.3. Without snap the value climbs
            // back through the negative range, helped by gravity while it is still below zero.
            if (snap && value < 0)
                value = 0;
            else
            {
                value += deltaTime * sensitivity;
                if (value < 0)
                    value += deltaTime * gravity;
            }
            value = std::min(value, 1.0f);
            rawValue = 1;
        }
        else if (negative)
        {
            // Mirrors the positive branch, with the lower bound at -1.
            if (snap && value > 0)
                value = 0;
            else
            {
                value -= deltaTime * sensitivity;
                if (value > 0)
                    value -= deltaTime * gravity;
            }
            value = std::max(value, -1.0f);
            rawValue = -1;
        }
        else
            ApplyGravity(deltaTime);
        break;
    }
    default:
        break;
    }

    // Restores the inversion undone at the top, so the steps between can work in the uninverted
    // direction. The raw value needs no undoing there, because the three handled types assign it
    // afresh.
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

namespace
{
// Buttons are stored by name; the name of a code without one is "", and an
// unknown name reads as no key.
template<class T>
void TransferButton(T& transfer, int32_t& code, const char* fieldName)
{
    std::string name;
    // Reading resolves the name through the key tables, so an axis loaded before they exist would
    // get 0 for all its buttons. A transfer that neither writes nor reads passes an empty name and
    // leaves the code alone.
    if (transfer.IsWriting())
        name = KeyToString(code);
    transfer.Transfer(name, fieldName, kSimpleEditorMask);
    if (transfer.IsReading())
        code = StringToKeyCode(name);
}
}

template<class T>
void InputAxis::Transfer(T& transfer)
{
    if constexpr (std::is_same_v<T, TypeTreeTransfer>)
        transfer.SetVersion(3);
    // A read axis replaces the old one whole, smoothed state included.
    if (transfer.IsReading())
        *this = InputAxis();
    // The order of these calls is the stored layout, shared by reading and writing; moving one
    // breaks data already saved.
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferButton(transfer, negativeButton, "negativeButton");
    TransferButton(transfer, positiveButton, "positiveButton");
    TransferButton(transfer, altNegativeButton, "altNegativeButton");
    TransferButton(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kSimpleEditorMask);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", kSimpleEditorMask);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

// ---------------------------------------------------------------------------
// Manager

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    // Resolves key names, so the key name tables have to exist before a manager is constructed.
    MakeDefault();
}

InputManager::~InputManager() = default;

template<class T>
void InputManager::TransferFields(T& transfer)
{
    if constexpr (std::is_same_v<T, TypeTreeTransfer>)
        transfer.SetVersion(2);
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Axes, "m_Axes", kSimpleEditorMask);
    // A read may have replaced the list, and the index holds positions in the old one.
    m_AxisIndex.stale = true;
}

TEVLO_IMPLEMENT_TRANSFERS(InputManager);

void InputManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // Clears key, joystick and mouse state as well as the axis values.
    ResetInputAxes();
}

void InputManager::Reset()
{
    GlobalGameManager::Reset();
    // Emptied first, because MakeDefault appends to whatever the list holds.
    m_Axes.clear();
    m_AxisIndex.stale = true;
    compositionString.clear();
    MakeDefault();
}

// Several names appear twice on purpose of lookup: "Horizontal" is both a key axis and a joystick
// axis, and GetAxis reports whichever is pushed further. Likewise "Jump" answers to the space key
// and to a joystick button.
void InputManager::MakeDefault()
{
    m_AxisIndex.stale = true;
    m_Axes.push_back(InputAxis::MakeKeyAxis("Horizontal", "right", "left", "d", "a"));
    m_Axes.push_back(InputAxis::MakeKeyAxis("Vertical", "up", "down", "w", "s"));
    m_Axes.push_back(InputAxis::MakeButton("Fire1", "left ctrl", "mouse 0"));
    m_Axes.push_back(InputAxis::MakeButton("Fire2", "left alt", "mouse 1"));
    m_Axes.push_back(InputAxis::MakeButton("Fire3", "left cmd", "mouse 2"));
    m_Axes.push_back(InputAxis::MakeButton("Jump", "space", nullptr));
    m_Axes.push_back(InputAxis::MakeMouseAxis("Mouse X", 0));
    m_Axes.push_back(InputAxis::MakeMouseAxis("Mouse Y", 1));
    m_Axes.push_back(InputAxis::MakeMouseAxis("Mouse ScrollWheel", 2));
    m_Axes.push_back(InputAxis::MakeJoystickAxis("Horizontal", 0));
    InputAxis vertical = InputAxis::MakeJoystickAxis("Vertical", 1);
    // The stick's second axis is negated, so a raw position of -1 reads as +1.
    vertical.invert = true;
    m_Axes.push_back(vertical);
    m_Axes.push_back(InputAxis::MakeButton("Fire1", "joystick button 0", nullptr));
    m_Axes.push_back(InputAxis::MakeButton("Fire2", "joystick button 1", nullptr));
    m_Axes.push_back(InputAxis::MakeButton("Fire3", "joystick button 2", nullptr));
    m_Axes.push_back(InputAxis::MakeButton("Jump", "joystick button 3", nullptr));
    MakeDefaultUIAxes();
}

void InputManager::MakeDefaultUIAxes()
{
    m_AxisIndex.stale = true;
    // One axis carries two positive buttons here, so two "Submit" entries are needed to cover
    // return, enter, space and joystick button 0.
    m_Axes.push_back(InputAxis::MakeButton("Submit", "return", "joystick button 0"));
    m_Axes.push_back(InputAxis::MakeButton("Submit", "enter", "space"));
    m_Axes.push_back(InputAxis::MakeButton("Cancel", "escape", "joystick button 1"));
}

// Groups the axes by name hash. A first pass counts the axes per slot of an open-addressed table,
// running sums turn the counts into start positions, and a second pass writes the axis numbers
// into `order`. For axes named A, B, A with A's slot ahead of B's, the counts 2 and 1 give starts
// 0 and 2, and `order` becomes 0, 2, 1.
void InputManager::RebuildAxisIndex() const
{
    AxisNameIndex& index = m_AxisIndex;
    index.stale = false;
    index.slots.clear();
    index.order.clear();
    if (m_Axes.empty())
        return;
    // A power of two, so that a mask can replace the remainder, and at least twice the number of
    // axes, so that at least half the slots stay empty and probing ends. The 18 default axes get
    // 64 slots.
    size_t capacity = 8;
    while (capacity < m_Axes.size() * 2)
        capacity *= 2;
    index.slots.assign(capacity, AxisNameIndex::Slot{0, 0, 0});
    const size_t mask = capacity - 1;
    std::vector<uint32_t> slotOfAxis(m_Axes.size());
    for (size_t i = 0; i < m_Axes.size(); ++i)
    {
        const uint32_t hash = HashAxisName(m_Axes[i].m_Name);
        size_t at = hash & mask;
        // Slots are told apart by hash alone. Different names with equal hashes share one slot,
        // which is why the queries compare the name again.
        while (index.slots[at].count != 0 && index.slots[at].hash != hash)
            at = (at + 1) & mask;
        index.slots[at].hash = hash;
        ++index.slots[at].count;
        slotOfAxis[i] = uint32_t(at);
    }
    uint32_t next = 0;
    for (AxisNameIndex::Slot& slot : index.slots)
    {
        slot.first = next;
        next += slot.count;
    }
    // Filled in list order, so each name's run stays ascending; `first` is
    // moved along while filling and set back afterwards.
    index.order.resize(m_Axes.size());
    for (size_t i = 0; i < m_Axes.size(); ++i)
        index.order[index.slots[slotOfAxis[i]].first++] = uint32_t(i);
    // After filling, `first` stands at the end of its run; subtracting the count returns it to the
    // start.
    for (AxisNameIndex::Slot& slot : index.slots)
        slot.first -= slot.count;
}

// Returns the run of axis numbers whose names share the hash, which may include other names. The
// pointers lead into the index and hold until its next rebuild; an unknown name gives an empty
// range.
InputManager::AxisRange InputManager::AxesNamed(std::string_view name) const
{
    // Code that adds, removes, reorders or renames axes has to set this flag, or lookups would use
    // old positions.
    if (m_AxisIndex.stale)
        RebuildAxisIndex();
    const AxisNameIndex& index = m_AxisIndex;
    if (index.slots.empty())
        return {nullptr, nullptr};
    const uint32_t hash = HashAxisName(name);
    const size_t mask = index.slots.size() - 1;
    // Follows the same probe sequence as the build, so an empty slot proves that the hash is
    // absent.
    for (size_t at = hash & mask;; at = (at + 1) & mask)
    {
        const AxisNameIndex::Slot& slot = index.slots[at];
        if (slot.count == 0)
            return {nullptr, nullptr};
        if (slot.hash == hash)
        {
            const uint32_t* first = index.order.data() + slot.first;
            return {first, first + slot.count};
        }
    }
}

// Of the axes with the name, the value of largest magnitude; the earlier axis
// wins ties.
float InputManager::GetAxis(std::string_view name) const
{
    // Stays 0 when no axis has the name. With a key axis at -1 and a joystick axis at 0.4, the
    // result is -1: magnitude decides and the sign is kept.
    float result = 0;
    const AxisRange range = AxesNamed(name);
    for (const uint32_t* i = range.begin; i != range.end; ++i)
    {
        const InputAxis& axis = m_Axes[*i];
        if (std::fabs(axis.value) > std::fabs(result) && NameEquals(axis.m_Name, name))
            result = axis.value;
    }
    return result;
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    // Chosen by raw magnitude separately from GetAxis, so the two can report different axes of the
    // same name.
    float result = 0;
    const AxisRange range = AxesNamed(name);
    for (const uint32_t* i = range.begin; i != range.end; ++i)
    {
        const InputAxis& axis = m_Axes[*i];
        const float raw = axis.GetRawValue();
        if (std::fabs(raw) > std::fabs(result) && NameEquals(axis.m_Name, name))
            result = raw;
    }
    return result;
}

bool InputManager::GetButton(std::string_view name) const
{
    // Reads the key state directly rather than the axis value, so a press shows before
    // ProcessInput runs. The axis type is not tested here, while GetButtonDown accepts only key
    // and mouse button axes.
    const AxisRange range = AxesNamed(name);
    for (const uint32_t* i = range.begin; i != range.end; ++i)
    {
        const InputAxis& axis = m_Axes[*i];
        if (!NameEquals(axis.m_Name, name))
            continue;
        // The negative buttons count too: holding "left" makes the default "Horizontal" read as
        // pressed.
        for (int code : {axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton})
            if (code != 0 && GetKey(code))
                return true;
    }
    return false;
}

bool InputManager::GetButtonDown(std::string_view name) const
{
    const AxisRange range = AxesNamed(name);
    for (const uint32_t* i = range.begin; i != range.end; ++i)
    {
        const InputAxis& axis = m_Axes[*i];
        if (axis.type != kKeyOrMouseButton || !NameEquals(axis.m_Name, name))
            continue;
        for (int code : {axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton})
            if (code != 0 && GetKeyDown(code))
                return true;
    }
    return false;
}

float InputManager::GetJoystickPosition(int controller, int axis) const
{
    if (controller < 0 || controller >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0;
    return joystickPositions[controller][axis];
}

// Out-of-range positions are dropped. A value written to row 0 lasts only until ProcessInput
// recomputes that row.
void InputManager::SetJoystickPosition(int controller, int axis, float value)
{
    if (controller < 0 || controller >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    joystickPositions[controller][axis] = value;
}

void InputManager::ProcessInput()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step is 0: key axes stop ramping, while joystick and mouse axes
    // still follow their input.
    ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float deltaTime)
{
    // Row 0 is the any-controller row: per axis the value of largest
    // magnitude; the lower controller wins ties.
    for (float& value : joystickPositions[0])
        value = 0;
    for (int controller = 1; controller < kJoystickCount; ++controller)
        for (int axis = 0; axis < kJoystickAxisCount; ++axis)
            if (std::fabs(joystickPositions[controller][axis]) > std::fabs(joystickPositions[0][axis]))
                joystickPositions[0][axis] = joystickPositions[controller][axis];
    // Runs after row 0 is complete, because axes with joyNum 0 read it, and has to come before
    // InputEndFrame clears the mouse deltas.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Marks a press or release only when the state changes, so a repeated call adds no second press. A
// key that goes down and up within one frame ends with both marks set and the current state clear.
void InputManager::SetKeyState(int code, bool down)
{
    if (!InBitRange(code))
        return;
    size_t bit = size_t(code);
    if (down)
    {
        if (!currentKeyState[bit])
            keyDownThisFrame[bit] = true;
        currentKeyState[bit] = true;
    }
    else
    {
        if (currentKeyState[bit])
            keyUpThisFrame[bit] = true;
        currentKeyState[bit] = false;
    }
}

bool InputManager::GetKey(int code) const
{
    // The press mark is included so that a key tapped and released within one frame still reads as
    // held for that frame.
    return InBitRange(code) && (currentKeyState[size_t(code)] || keyDownThisFrame[size_t(code)]);
}

bool InputManager::GetKeyDown(int code) const
{
    return InBitRange(code) && keyDownThisFrame[size_t(code)];
}

bool InputManager::GetKeyUp(int code) const
{
    return InBitRange(code) && keyUpThisFrame[size_t(code)];
}

// Belongs after the frame's queries: it drops press and release marks and movement, while held
// keys, joystick positions and axis values carry over.
void InputManager::InputEndFrame()
{
    keyDownThisFrame.reset();
    keyUpThisFrame.reset();
    // UpdateInputFromHost sets no delta on a frame without touches, so the last movement would
    // repeat if it were kept.
    mouseDelta = Vector2f::zero;
    scrollDelta = Vector2f::zero;
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0;
        axis.rawValue = 0;
    }
    // Held keys are dropped without a release mark, so GetKeyUp does not report them; a key still
    // down counts as a new press at the next SetKeyState.
    currentKeyState.reset();
    keyDownThisFrame.reset();
    keyUpThisFrame.reset();
    for (auto& row : joystickPositions)
        for (float& value : row)
            value = 0;
    mouseDelta = Vector2f::zero;
    scrollDelta = Vector2f::zero;
}

InputManager& GetInputManager()
{
    // The cast is unchecked, so the slot must hold a real InputManager; GetInputManagerPtr is the
    // call to use where that is not certain.
    return static_cast<InputManager&>(GetManagerTable().GetManager(kInputManagerSlot));
}

InputManager* GetInputManagerPtr()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kInputManagerSlot);
    // A build that did not register the player's classes holds a stand-in
    // with the same class ID here.
    return dynamic_cast<InputManager*>(manager);
}
