#pragma once
#include <string>
#include "Tools/DefaultScripts/SamplesTourLayout.h"

class DataFolderBuilder;
class MonoManager;

// The assembly the player registers the sample scripts under.
constexpr const char* kSamplesTourScriptsAssembly = "SampleScripts.dll";

// The sample scripts' tour: scenes of their own after the default scene 0,
// each with its main camera first (the camera scripts look for it when they
// wake), listed in the build settings (kSamplesTourSceneNames); the
// figures named are those of Tools/DefaultScripts/SamplesTourLayout.h.
//   "ThirdPerson": a floor, and "Player", a character with its
//   CharacterController, a legacy Animation with four generated clips
//   ("idle", "walk", "run", "jump"), a ThirdPersonController and a
//   ThirdPersonCamera that drives the main camera.
//   "FirstPerson": a floor, a 30 degree ramp, a 60 degree slope,
//   "Platform", a box kPlatformSize square and a unit thick whose legacy
//   clip, played in the physics steps, slides it along x from
//   kPlatformStartX at kPlatformSpeed units a second (kPlatformSeconds
//   long, then it stays), kPlatformHeight above the floor at kPlatformZ,
//   and "FPS Player" with a CharacterMotor, an FPSInputController and a
//   "Head" child pitched by MouseLook (the mouse's y only, within 60
//   degrees).
//   "TapToMove": a floor, "Camera Pivot" with the main camera
//   kCameraHeight above it looking down (with its ZoomCamera, whose origin
//   is the player), "Tap Player" with its controller and tapcontrol, and
//   "Jump Button", a kButtonSize-pixel square in the lower left corner.
//   "Cameras": AddSamplesCamerasScene's.
//   "Touch": a floor; "Left Stick" and "Right Stick", joysticks of
//   kStickSize pixels square in the lower corners of the screen (left from
//   kStickMargin, right kStickMargin from the right edge of a kScreenWidth
//   screen); four characters kCharacterSpacing apart along x, each with its
//   scheme over the two sticks ("Camera Relative" orbiting "Orbit Pivot"
//   under the main camera's view, "First Person" pitching its "Head",
//   "Player Relative" sliding its "Pivot", "Sidescroll"); and "Ball", a
//   rigid body of kBallRadius floating without gravity at kBallHeight, whose
//   RollABall pushes it with the tilt at kBallSpeed.
//   "Utilities": a floor; "Trigger Zone", a trigger box at kTriggerX whose
//   ActivateTrigger (count kTriggerCount) activates the inactive "Trigger
//   Target"; "Pushed Body", a rigid ball without gravity beside it; "Drag
//   Box", a rigid box floating without gravity before the camera, which the
//   "Dragger"'s DragRigidbody drags; "Timed Parent", turned and scaled, whose
//   TimedObjectDestructor (kTimeOut, children detached) leaves "Timed Child
//   A" and "Timed Child B"; and "Leaderboard" with JSCall and
//   LeaderboardMessages.
//   "Browser": the main camera with its background, and "Browser" with a
//   GameObjectSpawner over kBrowserPrefabs prefabs (kBrowserParticlePrefabs
//   particle systems, the others cubes; kBrowserFirstPrefab first by name,
//   a particle system, and kBrowserSecondPrefab second, a cube), three
//   materials and kBrowserColors, kBrowserButtons buttons a page, the
//   description shown.
extern const char* const kSamplesTourSceneNames[8];
constexpr const char* kSamplesTourPlayerName = "Player";
void AddSamplesTourData(DataFolderBuilder& builder, MonoManager& manager);

// The cameras scene, in `file`: the main camera kCameraHeight above the
// ground looking straight down (a solid kBackground clear, 60 degrees of
// view), with ObliqueNear on it whose plane is "Water Plane" at
// kPlaneHeight; under it "Near Quad" (flat red), between the camera and the
// plane, and "Far Quad" (flat green), beyond it: kQuadSize squares in x and
// z, kQuadThickness thin, centred kNearQuadX and kFarQuadX from the camera
// along x. Away from the default scene's objects (around x = kX).
void AddSamplesCamerasScene(DataFolderBuilder& builder, const std::string& file);
