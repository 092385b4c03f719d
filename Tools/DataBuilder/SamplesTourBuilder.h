#pragma once

class Camera;
class DataFolderBuilder;
class MonoManager;

// The sample scripts' tour, in scene 0, out of the way of the default
// objects (around x = kSamplesTourX): a floor, and "Player", a character
// with its CharacterController, a legacy Animation with four generated
// clips ("idle", "walk", "run", "jump"), a ThirdPersonController and a
// ThirdPersonCamera that drives `camera` (the main camera).
struct SamplesTourLayout
{
    static constexpr float kX = 200.0f;
    static constexpr float kFloorSize = 400.0f;
    static constexpr float kPlayerHeight = 1.1f;
};
constexpr const char* kSamplesTourPlayerName = "Player";
void AddSamplesTourData(DataFolderBuilder& builder, MonoManager& manager, Camera* camera);
