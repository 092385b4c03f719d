#pragma once
#include <atomic>
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Player/HostInput.h"

// The shell's side of touch and accelerometer input. Pointer events arrive
// in batches on the main thread; the engine reads touches once per frame.
// Between the two sits a table of 128 slots that merges all events of one
// input frame into one phase per touch, and a frozen copy of the table as
// the last completed frame left it, which the engine's readers see.
// Accelerometer samples may arrive on any thread and wait in a small queue.

constexpr int kMaxTouches = 128;

// Names a pointer while it is down: (device, finger). The slot's own
// occupied flag says whether it holds one, since finger 0 is a real finger.
struct TouchKey
{
    int64_t device = 0;
    int64_t finger = 0;
    bool operator==(const TouchKey& other) const { return device == other.device && finger == other.finger; }
};

// One pointer of an event batch: locations in the points of the view it
// touched, origin at the top left.
struct TouchEventPoint
{
    TouchKey key;
    // The view the pointer went down in (kMainTouchView for the game's view).
    int32_t view = 0;
    int32_t phase = kTouchBegan;
    Vector2f location;
    Vector2f previousLocation;
    int32_t tapCount = 1;
    double timestamp = 0;
};

constexpr int32_t kMainTouchView = 0;

struct TouchSlot
{
    // The engine's Touch record, in its order.
    int32_t m_FingerId = 0;
    Vector2f m_Position;
    Vector2f m_RawPosition;
    Vector2f m_PositionDelta;
    float m_TimeDelta = 0;
    int32_t m_TapCount = 0;
    int32_t m_Phase = kTouchCanceled;
    // The shell's own.
    bool m_Occupied = false;
    TouchKey m_Key;
    uint32_t m_Frame = 0;
    // Kept in single precision, as the table's records are.
    float m_Timestamp = 0;
    int32_t m_PendingPhase = 0;
};

struct AccelerationSample
{
    float x = 0;
    float y = 0;
    float z = 0;
    float deltaTime = 0;
};

class TouchInput : public HostInput
{
public:
    TouchInput();

    // Both tables empty, the frame counter at 1, the acceleration queue empty.
    void Initialize();
    void ResetTouchTables();
    // At player shut-down.
    void ClearPlatformInputState();

    // Merges one event batch into the live table. `allTouches` are every
    // pointer the system still holds down (the batch's own included).
    void ProcessTouches(const TouchEventPoint* touches, int count, const TouchKey* allTouches, int allCount);
    // Once per frame while the player runs: settles the live table, freezes
    // it for the readers and moves to the next input frame.
    void UpdateTouchInputFrame();

    // Policy 0: touches of the view are ignored; 1: their locations are
    // taken against the main view. Any other value drops the view's policy.
    void SetViewTouchPolicy(int32_t view, int policy);
    void RemoveViewTouchPolicy(int32_t view);

    // The main view's size in points and the screen's in pixels.
    void SetMainViewSize(float width, float height);
    void SetScreenSize(int width, int height);
    Vector2f ConvertToScreenPosition(Vector2f location) const;

    // HostInput: the touches of the last completed frame.
    int GetTouchCount() const override;
    bool GetTouch(int index, HostTouch& touch) const override;
    // The game controllers the frame polled (Sensors.h), joysticks from 1.
    int GetControllerCount() const override;
    int GetControllerAxisCount(int controller) const override;
    float GetControllerAxis(int controller, int axis) const override;
    int GetControllerButtonCount(int controller) const override;
    bool GetControllerButton(int controller, int button) const override;
    int GetActiveTouchCount() const;
    uint32_t GetInputFrame() const { return m_InputFrame.load(std::memory_order_acquire); }

    // Any thread.
    void PushAccelerationSample(float x, float y, float z, double timestamp);
    void ClearAccelerationQueue();
    Vector3f GetAcceleration() const;
    // The samples of the current input frame, copied under the queue's lock
    // with their count, so a sample pushed meanwhile never tears the pair.
    int SnapshotAccelerationSamples(AccelerationSample* out, int capacity) const;

    // Read only by tests.
    int GetLiveCount() const { return m_LiveCount; }
    const TouchSlot& GetLiveSlot(int index) const { return m_Live[index]; }

private:
    int FindSlot(const TouchKey& key, uint32_t frame) const;
    int PolicyOf(int32_t view) const;
    void ClearAccelerationQueueLocked();

    TouchSlot m_Live[kMaxTouches];
    TouchSlot m_FrameTable[kMaxTouches];
    int m_LiveCount = 0;
    int m_FrameCount = 0;
    std::atomic<uint32_t> m_InputFrame{1};
    std::vector<int32_t, StlAllocatorWithLabel<int32_t, kMemInput>> m_IgnoredViews;
    std::vector<int32_t, StlAllocatorWithLabel<int32_t, kMemInput>> m_MainViewCoordinateViews;
    float m_ViewWidth = 0;
    float m_ViewHeight = 0;
    int m_ScreenWidth = 0;
    int m_ScreenHeight = 0;

    mutable Mutex m_AccelerationMutex;
    std::vector<AccelerationSample, StlAllocatorWithLabel<AccelerationSample, kMemInput>> m_Samples;
    Vector3f m_Acceleration;
    uint32_t m_LastPushFrame = 0;
    double m_LastTimestamp = -1.0;
};

TouchInput& GetTouchInput();
