/*
 * Holds compile-time constants for the sample tour scenes, grouped in structs, with no state and
 * no functions. Code that lays a scene out and code that checks it can read the same value, so a
 * change here reaches both once both are rebuilt.
 */
#pragma once
#include <cstdint>

// The sample scripts' tour scenes as the data builder lays them out and the
// tour's checks read them (Tools/DataBuilder/SamplesTourBuilder.h describes
// each scene).

struct TapToMoveLayout
{
    static constexpr float kCameraHeight = 20.0f;
    static constexpr float kButtonSize = 50.0f;
    static constexpr float kZoomRate = 1.0f;
};

struct FirstPersonPlatformLayout
{
    static constexpr float kPlatformSize = 8.0f;
    static constexpr float kPlatformHeight = 3.0f;
    static constexpr float kPlatformZ = -40.0f;
    static constexpr float kPlatformStartX = -40.0f;
    static constexpr float kPlatformSpeed = 2.0f;
    // Speed and duration work together: 2 units a second for 40 seconds make 80 units of travel,
    // so changing one alone changes the distance covered.
    static constexpr float kPlatformSeconds = 40.0f;
};

struct TouchSchemesLayout
{
    static constexpr float kStickSize = 100.0f;
    static constexpr float kStickMargin = 50.0f;
    static constexpr float kScreenWidth = 640.0f;
    static constexpr float kCharacterSpacing = 30.0f;
    static constexpr float kBallRadius = 0.5f;
    static constexpr float kBallHeight = 5.0f;
    static constexpr float kBallSpeed = 10.0f;
};

struct UtilitiesLayout
{
    static constexpr float kTriggerX = -20.0f;
    static constexpr int kTriggerCount = 3;
    static constexpr float kTimeOut = 1.0f;
    static constexpr float kBoxDrag = 0.5f;
};

struct BrowserLayout
{
    static constexpr int kBrowserPrefabs = 25;
    static constexpr int kBrowserParticlePrefabs = 13;
    static constexpr int kBrowserButtons = 10;
    static constexpr const char* kBrowserFirstPrefab = "Aurora_Burst";
    static constexpr const char* kBrowserSecondPrefab = "Block";
    static constexpr float kBrowserColors[3][3] = {{0.1f, 0.1f, 0.1f}, {0.8f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.8f}};
};

struct SamplesCamerasLayout
{
    static constexpr float kX = 1000.0f;
    static constexpr float kCameraHeight = 10.0f;
    // The heights keep an order: the near quad at 7 lies between the camera at 10 and this plane
    // at 5, while the far quad at 2 lies below the plane.
    static constexpr float kPlaneHeight = 5.0f;
    static constexpr float kNearQuadHeight = 7.0f;
    static constexpr float kFarQuadHeight = 2.0f;
    static constexpr float kNearQuadX = -2.0f;
    static constexpr float kFarQuadX = 2.0f;
    static constexpr float kQuadSize = 2.0f;
    static constexpr float kQuadThickness = 0.01f;
    static constexpr float kBackground[3] = {0.2f, 0.3f, 0.4f};
};
