#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "Runtime/Core/Vector2.h"
#include "Runtime/Objects/GameManager.h"

class InputManager;

// Key codes 0 .. 569: keys, mouse buttons 0..6 at 323 + n, controller buttons
// at 330 + 20 × controller + button (controller 0 = any controller). 0 is no key.
constexpr int kKeyCodeCount = 570;
constexpr int kMouseButtonKeyCode = 323;
constexpr int kJoystickButtonKeyCode = 330;
constexpr int kJoystickCount = 12;
constexpr int kJoystickAxisCount = 20;
constexpr int kJoystickButtonCount = 20;

using KeyBitSet = std::bitset<kKeyCodeCount>;

// The key-name tables (built once per process by the input manager's class
// initialisation). Lookups are exact and case-sensitive.
int StringToKeyCode(std::string_view name);
// "" for a code without a name.
std::string KeyToString(int code);
void BuildKeyNameTables();
void CreateKeyNameTables();
void DestroyKeyNameTables();

enum InputAxisType : int32_t
{
    kKeyOrMouseButton = 0,
    kMouseMovement = 1,
    kJoystickAxis = 2,
};

// One virtual axis or button; several may share a name.
struct InputAxis
{
    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;
    int32_t type = kKeyOrMouseButton;
    float value = 0;
    float rawValue = 0;
    int32_t axis = 0;
    float gravity = 0;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

    static InputAxis MakeKeyAxis(const char* name, const char* positive, const char* negative, const char* altPositive,
        const char* altNegative);
    static InputAxis MakeButton(const char* name, const char* positive, const char* altPositive);
    static InputAxis MakeMouseAxis(const char* name, int axis);
    static InputAxis MakeJoystickAxis(const char* name, int axis);

    // One frame's step with the frame's delta time.
    void Update(const InputManager& input, float deltaTime);
    void ApplyGravity(float deltaTime);
    // The unsmoothed value of a key axis; the value of the other kinds.
    float GetRawValue() const { return type == kKeyOrMouseButton ? rawValue : value; }

    static const char* GetTypeString() { return "InputAxis"; }
    template<class T> void Transfer(T& transfer);
};

// Named virtual axes and buttons over the raw input state of the frame (key
// bit sets, mouse, scroll and controller values), which the host feeds in
// before each frame and the player loop clears at its end.
class InputManager : public GlobalGameManager
{
public:
    TEVLO_CLASS(InputManager, GlobalGameManager)
    InputManager(MemoryLabel label, ObjectCreationMode mode);
    ~InputManager() override;

    void CheckConsistency() override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    void MakeDefault();
    void MakeDefaultUIAxes();
    // The list may be changed through the reference; name queries rebuild
    // their index on first use after this call.
    std::vector<InputAxis>& GetAxes()
    {
        m_AxisIndex.stale = true;
        return m_Axes;
    }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;

    float GetJoystickPosition(int controller, int axis) const;
    void SetJoystickPosition(int controller, int axis, float value);

    // The per-frame axis step, with the time manager's delta time.
    void ProcessInput();
    void ProcessInput(float deltaTime);

    // Raw key state. Held = down now or pressed this frame, so a key pressed
    // and released within one frame is held, pressed and released in it.
    void SetKeyState(int code, bool down);
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    bool GetMouseButton(int button) const { return GetKey(kMouseButtonKeyCode + button); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(kMouseButtonKeyCode + button); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(kMouseButtonKeyCode + button); }
    // End of frame: the per-frame transitions and deltas are cleared.
    void InputEndFrame();
    // Every axis value, key set, controller value and delta back to 0.
    void ResetInputAxes();

    const Vector2f& GetMousePosition() const { return mousePosition; }
    void SetMousePosition(const Vector2f& position) { mousePosition = position; }
    const Vector2f& GetMouseDelta() const { return mouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { mouseDelta = delta; }
    const Vector2f& GetMouseScrollDelta() const { return scrollDelta; }
    void SetMouseScrollDelta(const Vector2f& delta) { scrollDelta = delta; }

    const std::string& GetCompositionString() const { return compositionString; }
    const Vector2f& GetCompositionCursorPos() const { return compositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { compositionCursorPos = position; }
    int GetIMECompositionMode() const { return imeCompositionMode; }
    void SetIMECompositionMode(int mode) { imeCompositionMode = mode; }
    bool ShouldQuit() const { return quitRequested; }
    void QuitApplication() { quitRequested = true; }
    bool GetSimulateMouseWithTouches() const { return simulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { simulateMouseWithTouches = simulate; }

private:
    // The axes of each name, in list order, kept beside the list so that a
    // query by name does not compare every axis name. Slots are keyed by the
    // name's hash alone: names sharing one are told apart by comparing them.
    struct AxisNameIndex
    {
        struct Slot
        {
            uint32_t hash;
            uint32_t first;
            uint32_t count; // 0 marks an empty slot
        };
        std::vector<Slot> slots; // a power of two in size, or empty
        std::vector<uint32_t> order;
        bool stale = true;
    };
    struct AxisRange
    {
        const uint32_t* begin;
        const uint32_t* end;
    };
    // Indices of the axes that may be called `name`, ascending.
    AxisRange AxesNamed(std::string_view name) const;
    void RebuildAxisIndex() const;

    std::vector<InputAxis> m_Axes;
    mutable AxisNameIndex m_AxisIndex;
    KeyBitSet currentKeyState;
    KeyBitSet keyDownThisFrame;
    KeyBitSet keyUpThisFrame;
    Vector2f mouseDelta;
    Vector2f scrollDelta;
    Vector2f mousePosition;
    float joystickPositions[kJoystickCount][kJoystickAxisCount] = {};
    std::string compositionString;
    Vector2f compositionCursorPos;
    int imeCompositionMode = 0;
    bool quitRequested = false;
    bool simulateMouseWithTouches = true;
};

// The manager in table slot 1; GetInputManagerPtr answers null while none is installed.
InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
