#pragma once

class DataFolderBuilder;
class MonoManager;

// The sample scripts' tour: scenes of their own after the default scene 0,
// each with its main camera first (the camera scripts look for it when they
// wake), listed in the build settings (kSamplesTourSceneNames).
//   "ThirdPerson": a floor, and "Player", a character with its
//   CharacterController, a legacy Animation with four generated clips
//   ("idle", "walk", "run", "jump"), a ThirdPersonController and a
//   ThirdPersonCamera that drives the main camera.
//   "FirstPerson": a floor, a 30 degree ramp, a 60 degree slope, and "FPS
//   Player" with a CharacterMotor, an FPSInputController and a "Head" child
//   pitched by MouseLook (the mouse's y only, within 60 degrees).
extern const char* const kSamplesTourSceneNames[3];
constexpr const char* kSamplesTourPlayerName = "Player";
void AddSamplesTourData(DataFolderBuilder& builder, MonoManager& manager);
