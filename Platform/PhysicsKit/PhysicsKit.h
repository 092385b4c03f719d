#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"

// The 3D physics kit: the narrow set of roles the engine's physics module
// uses (one scene, static and dynamic actors, shapes with group, flags,
// material index and user data, a material table, group collision flags,
// per-step report records, ray queries, joints by descriptor and the
// character controller). Nothing of the simulation library underneath shows
// in this header.

class KitScene;
class KitActor;
class KitShape;
class KitJoint;
class KitController;
class KitTriangleMesh;
class KitConvexMesh;
class KitHeightField;

struct KitPose
{
    Vector3f position;
    Quaternionf rotation;
};
KitPose operator*(const KitPose& a, const KitPose& b);
KitPose InversePose(const KitPose& p);
Vector3f TransformPoint(const KitPose& p, const Vector3f& v);

// Ray distances above this are cut to the reach of what the ray can hit (the
// far corner of the scene's or shape's bounds), never below it: a far end
// near the largest float overflows and loses every hit to precision.
constexpr float kKitMaxRayDistance = 1.0e6f;

enum KitShapeKind : int
{
    kKitShapeBox = 0,
    kKitShapeSphere = 1,
    kKitShapeCapsule = 2,
    kKitShapeConvex = 3,
    kKitShapeWheel = 4,
    // A triangle mesh (KitShapeDesc::triangleMesh).
    kKitShapeMesh = 5,
    // A grid of heights (KitShapeDesc::heightField): sample (row, column)
    // stands at (row × rowScale, sample × heightScale, column × columnScale)
    // in the shape's frame, and each cell is split along its (row, column) to
    // (row + 1, column + 1) diagonal. Static shapes only.
    kKitShapeHeightField = 6,
};

// Flags of a mesh shape.
enum KitShapeMeshFlags : uint32_t
{
    // Contacts against the mesh's inner edges get the normal of the
    // surface, so round bodies roll over them without bumping.
    kKitMeshSmoothSphereCollisions = 0x1,
};

enum KitShapeFlags : uint32_t
{
    kKitTriggerOnEnter = 0x1,
    kKitTriggerOnLeave = 0x2,
    kKitTriggerOnStay = 0x4,
    kKitTriggerFlags = 0x7,
    kKitShapeRaycastInvisible = 0x40,
    kKitShapeDynamicCCD = 0x2000,
};

// Force modes (the kit's numbering: force, impulse, velocity change,
// smooth impulse, smooth velocity change, acceleration).
enum KitForceMode : int
{
    kKitForce = 0,
    kKitImpulse = 1,
    kKitVelocityChange = 2,
    kKitSmoothImpulse = 3,
    kKitSmoothVelocityChange = 4,
    kKitAcceleration = 5,
};

// Body flags: the freeze bits match the engine's constraint bits.
enum KitBodyFlags : uint32_t
{
    kKitBodyDisableGravity = 0x1,
    kKitBodyFreezePositionX = 0x2,
    kKitBodyFreezePositionY = 0x4,
    kKitBodyFreezePositionZ = 0x8,
    kKitBodyFreezeRotationX = 0x10,
    kKitBodyFreezeRotationY = 0x20,
    kKitBodyFreezeRotationZ = 0x40,
    kKitBodyFreezeAll = 0x7E,
    kKitBodyKinematic = 0x80,
};

// The smallest mass the kit accepts: anything at or below 0, or not
// finite, becomes this (a mass of 0 would make a body immovable).
constexpr float kKitMinimumMass = 1.0e-7f;

struct KitTireFunction
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;
};

struct KitWheelDesc
{
    float radius = 1.0f;
    float suspensionTravel = 1.0f;
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;
    float inverseWheelMass = 1.0f;
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f;
    KitTireFunction longitudinal;
    KitTireFunction lateral;
};

struct KitShapeDesc
{
    KitShapeKind kind = kKitShapeBox;
    Vector3f halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    // Capsule: the cylinder between the caps, along the shape's own Y.
    float height = 1.0f;
    // Convex hull points in the shape's frame; a convex mesh given below
    // takes their place.
    std::vector<Vector3f> points;
    // Cooked geometry: a convex shape over a convex mesh, a mesh shape over a
    // triangle mesh. The shape holds its own reference to the mesh.
    KitConvexMesh* convexMesh = nullptr;
    KitTriangleMesh* triangleMesh = nullptr;
    uint32_t meshFlags = 0;
    // A height-field shape over a height field; the shape holds its own
    // reference to it. Its scales are positive.
    KitHeightField* heightField = nullptr;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    float heightScale = 1.0f;
    // A capsule that acts as a ray (thin, swept along its axis).
    bool swept = false;
    KitPose localPose;
    uint32_t flags = 0;
    int group = 0;
    int material = 0;
    void* userData = nullptr;
    KitWheelDesc wheel;
};
// The kit's descriptor check: positive finite sizes, a usable hull, wheel
// values in their ranges.
bool IsValidShapeDesc(const KitShapeDesc& desc);

struct KitBodyDesc
{
    float mass = 1.0f;
    Vector3f inertia{1.0f, 1.0f, 1.0f};
    KitPose massLocalPose;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    uint32_t flags = 0;
    float wakeCounter = 0.4f;
    Vector3f linearVelocity;
    Vector3f angularVelocity;
    bool sleeping = false;
};

enum KitCombineMode : int
{
    kKitCombineAverage = 0,
    kKitCombineMin = 1,
    kKitCombineMultiply = 2,
    kKitCombineMax = 3,
};

enum KitMaterialFlags : uint32_t
{
    kKitMaterialAnisotropic = 0x1,
    kKitMaterialDisableFriction = 0x10,
};

struct KitMaterialDesc
{
    float dynamicFriction = 0.5f;
    float staticFriction = 0.5f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vector3f anisotropyDirection{1.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
    int frictionCombine = kKitCombineAverage;
    int restitutionCombine = kKitCombineAverage;
};
// The coefficients the contact of two materials uses: the larger of the two
// combine modes decides. Negative friction counts as 0, restitution stays in
// 0..1.
void CombineKitMaterials(const KitMaterialDesc& a, const KitMaterialDesc& b, float& friction, float& restitution);

struct KitRaycastHit
{
    Vector3f point;
    Vector3f normal;
    // The triangle of a mesh shape that was hit (0 for other shapes).
    int faceID = 0;
    float distance = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    KitShape* shape = nullptr;
};

// Contact reports: one record per actor pair and step.
enum KitContactEvents : uint32_t
{
    kKitContactStart = 0x2,
    kKitContactEnd = 0x4,
    kKitContactTouch = 0x8,
};

struct KitContactPoint
{
    KitShape* shape0 = nullptr;
    KitShape* shape1 = nullptr;
    Vector3f point;
    Vector3f normal;
};

struct KitContactReport
{
    KitActor* actor0 = nullptr;
    KitActor* actor1 = nullptr;
    uint32_t events = 0;
    std::vector<KitContactPoint> points;
};

enum KitTriggerStatus : int
{
    kKitTriggerEnter = 1,
    kKitTriggerLeave = 2,
    kKitTriggerStay = 4,
};

struct KitTriggerReport
{
    KitShape* triggerShape = nullptr;
    KitShape* otherShape = nullptr;
    int status = kKitTriggerStay;
};

struct KitBrokenJointReport
{
    KitJoint* joint = nullptr;
    void* userData = nullptr;
    float impulse = 0.0f;
};

// ---------------------------------------------------------------------------
// Collision meshes. Points and triangles are cooked into a stream in the
// kit's own format; meshes are created from such a stream, which is checked
// through before anything is built from it.

// Where cooked data is written and read back from. Reading past the data
// that was stored copies nothing (the typed reads then answer 0).
class KitStream
{
public:
    virtual ~KitStream() = default;
    virtual uint8_t ReadByte() = 0;
    virtual uint16_t ReadWord() = 0;
    virtual uint32_t ReadDword() = 0;
    virtual float ReadFloat() = 0;
    virtual double ReadDouble() = 0;
    // False, with nothing copied, when fewer than `size` bytes are left.
    virtual bool ReadBuffer(void* buffer, size_t size) = 0;
    virtual KitStream& StoreByte(uint8_t value) = 0;
    virtual KitStream& StoreWord(uint16_t value) = 0;
    virtual KitStream& StoreDword(uint32_t value) = 0;
    virtual KitStream& StoreFloat(float value) = 0;
    virtual KitStream& StoreDouble(double value) = 0;
    virtual KitStream& StoreBuffer(const void* buffer, size_t size) = 0;
};

enum KitTriangleMeshFlags : uint32_t
{
    // Every triangle is stored with its winding reversed.
    kKitMeshFlipNormals = 0x1,
    // Triangle indices are 16-bit (else 32-bit).
    kKitMesh16BitIndices = 0x2,
};

enum KitConvexMeshFlags : uint32_t
{
    // The hull is computed from the points (the only form the kit cooks).
    kKitConvexComputeHull = 0x4,
};

struct KitTriangleMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 6;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

struct KitConvexMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t pointStrideBytes = 12;
    const void* points = nullptr;
    uint32_t flags = kKitConvexComputeHull;
};

// The most vertices a convex hull may keep: a hull of more is refused.
constexpr int kKitMaxConvexVertices = 256;

// Cook into the stream; false (with an error logged) when the description
// is refused: no triangles, indices past the vertices, points that are not
// finite, or a hull that is flat or has too many vertices.
bool KitCookTriangleMesh(const KitTriangleMeshDesc& desc, KitStream& stream);
bool KitCookConvexMesh(const KitConvexMeshDesc& desc, KitStream& stream);

// A cooked triangle mesh. Shapes that use it hold a reference, so it lives
// until its creator released it and its last shape went.
class KitTriangleMesh
{
public:
    // Null (with an error logged) when the stream does not hold a whole,
    // sound cooked triangle mesh.
    static KitTriangleMesh* Create(KitStream& stream);
    static void Release(KitTriangleMesh* mesh);
    int GetVertexCount() const;
    int GetTriangleCount() const;
    // The three corners of a triangle in stored order; false for an index
    // out of range.
    bool GetTriangle(int index, Vector3f corners[3]) const;

protected:
    KitTriangleMesh() = default;
    ~KitTriangleMesh() = default;
};

// A grid of rows × columns signed 16-bit heights, row major (sample (r, c)
// at r × columns + c). Shapes that use it hold a reference, so it lives until
// its creator released it and its last shape went.
class KitHeightField
{
public:
    static constexpr int kMaxSide = 8193;
    // Null (with an error logged) for fewer than 2 or more than kMaxSide rows
    // or columns, or no samples.
    static KitHeightField* Create(int rows, int columns, const int16_t* samples);
    // Takes new samples in place. Shapes made before keep a valid grid: with
    // the same rows and columns and heights within the range they were made
    // with they see the new heights at once, otherwise they keep the old grid
    // until they are made again. False (nothing changed) for what Create
    // refuses.
    bool Reload(int rows, int columns, const int16_t* samples);
    static void Release(KitHeightField* field);
    int GetRowCount() const;
    int GetColumnCount() const;
    // 0 for a sample out of range.
    int16_t GetSample(int row, int column) const;

protected:
    KitHeightField() = default;
    ~KitHeightField() = default;
};

// A cooked convex hull: its vertices and its face planes.
class KitConvexMesh
{
public:
    static KitConvexMesh* Create(KitStream& stream);
    static void Release(KitConvexMesh* mesh);
    int GetVertexCount() const;
    // (0, 0, 0) for an index out of range.
    Vector3f GetVertex(int index) const;
    int GetPlaneCount() const;
    // A face plane in the hull's frame: dot(normal, p) <= offset inside, the
    // normal of unit length pointing out; false for an index out of range.
    bool GetPlane(int index, Vector3f& normal, float& offset) const;

protected:
    KitConvexMesh() = default;
    ~KitConvexMesh() = default;
};

// ---------------------------------------------------------------------------
// Joints by descriptor.

enum KitJointKind : int
{
    kKitJointSixDof = 0,
    kKitJointRevolute = 1,
    kKitJointDistance = 2,
};

enum KitJointState : int
{
    kKitJointSimulating = 1,
    kKitJointBroken = 2,
};

enum KitJointFlags : uint32_t
{
    kKitJointCollisionEnabled = 0x1,
};

enum KitMotion : int
{
    kKitMotionLocked = 0,
    kKitMotionLimited = 1,
    kKitMotionFree = 2,
};

struct KitSoftLimit
{
    float value = 0.0f;
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

enum KitDriveType : int
{
    kKitDrivePosition = 0x1,
    kKitDriveVelocity = 0x2,
};

struct KitDrive
{
    int driveType = 0;
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = 3.4028235e38f;
};

struct KitRevoluteLimit
{
    float value = 0.0f;
    float restitution = 0.0f;
    float hardness = 1.0f;
};

enum KitRevoluteFlags : uint32_t
{
    kKitRevoluteLimitEnabled = 0x1,
    kKitRevoluteMotorEnabled = 0x2,
    kKitRevoluteSpringEnabled = 0x4,
};

enum KitDistanceFlags : uint32_t
{
    kKitDistanceMaxEnabled = 0x1,
    kKitDistanceMinEnabled = 0x2,
    kKitDistanceSpringEnabled = 0x4,
};

enum KitSixDofFlags : uint32_t
{
    kKitSixDofSlerpDrive = 0x1,
};

struct KitJointDesc
{
    KitJointKind kind = kKitJointSixDof;
    KitActor* actors[2] = {nullptr, nullptr};
    Vector3f localAnchor[2];
    Vector3f localAxis[2] = {Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 1.0f)};
    Vector3f localNormal[2] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)};
    float maxForce = 3.4028235e38f;
    float maxTorque = 3.4028235e38f;
    void* userData = nullptr;
    uint32_t jointFlags = 0;

    // Revolute.
    KitRevoluteLimit limitLow;
    KitRevoluteLimit limitHigh;
    float motorVelocity = 3.4028235e38f;
    float motorForce = 0.0f;
    bool motorFreeSpin = false;
    float spring = 0.0f;
    float damper = 0.0f;
    float springTarget = 0.0f;
    uint32_t revoluteFlags = 0;

    // Distance.
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float distanceSpring = 0.0f;
    float distanceDamper = 0.0f;
    uint32_t distanceFlags = 0;

    // Six degrees of freedom: x, y, z along axis, normal, binormal; then
    // twist, swing 1, swing 2.
    int motions[6] = {kKitMotionFree, kKitMotionFree, kKitMotionFree, kKitMotionFree, kKitMotionFree, kKitMotionFree};
    KitSoftLimit linearLimit;
    KitSoftLimit swing1Limit;
    KitSoftLimit swing2Limit;
    KitSoftLimit twistLow;
    KitSoftLimit twistHigh;
    KitDrive xDrive, yDrive, zDrive, swingDrive, twistDrive, slerpDrive;
    Vector3f drivePosition;
    Quaternionf driveOrientation;
    Vector3f driveLinearVelocity;
    Vector3f driveAngularVelocity;
    // Six degrees of freedom only: 0 none, 1 position and rotation, 2
    // position only. After a step whose joint error exceeds the distance
    // (or, for rotation, the angle), the kit moves a body back onto the
    // joint: the first actor when it is a moving body, else the second.
    int projectionMode = 0;
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872665f;
    float gearRatio = 1.0f;
    uint32_t sixDofFlags = 0;
};
// The kit's joint check: at least one dynamic actor, two different actors,
// finite frames, max distance not below min.
bool IsValidJointDesc(const KitJointDesc& desc);

// ---------------------------------------------------------------------------
// Character controller.

enum KitControllerFlags : uint32_t
{
    kKitCollisionSides = 0x1,
    kKitCollisionUp = 0x2,
    kKitCollisionDown = 0x4,
};

struct KitControllerHit
{
    KitController* controller = nullptr;
    KitShape* shape = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f direction;
    float length = 0.0f;
};

class KitControllerHitReport
{
public:
    virtual ~KitControllerHitReport() = default;
    virtual void OnShapeHit(const KitControllerHit& hit) = 0;
};

struct KitControllerDesc
{
    Vector3f position;
    float radius = 0.5f;
    // Cylinder height between the caps.
    float height = 1.0f;
    // Cosine of the steepest walkable slope.
    float slopeLimit = 0.707f;
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    int group = 0;
    void* userData = nullptr;
    KitControllerHitReport* hitReport = nullptr;
};

// ---------------------------------------------------------------------------

struct KitSceneDesc
{
    Vector3f gravity{0.0f, -9.81f, 0.0f};
};

// Kit-wide parameters (shared by every scene, as the engine's settings are).
struct KitParameters
{
    float skinWidth = 0.025f;
    float sleepLinearVelocitySquared = 0.15f * 0.15f;
    float sleepAngularVelocitySquared = 0.14f * 0.14f;
    // Stored negated, as the engine reads and writes it.
    float bounceThreshold = -2.0f;
    float maxAngularVelocity = 7.0f;
};
KitParameters& GetKitParameters();

// Installs the kit's allocator (the engine's "Physics" label). Runs once per
// process before the first scene; later calls do nothing.
void InitializePhysicsKit();

class KitActor
{
public:
    bool IsDynamic() const;
    void* GetUserData() const;
    void SetUserData(void* userData);
    KitScene& GetScene() const;

    KitShape* CreateShape(const KitShapeDesc& desc);
    void ReleaseShape(KitShape* shape);
    int GetShapeCount() const;
    KitShape* GetShape(int index) const;

    // The actor frame (not the body's centre-of-mass frame).
    KitPose GetGlobalPose() const;
    void SetGlobalPose(const KitPose& pose);
    void SetGlobalPosition(const Vector3f& position);
    void SetGlobalOrientation(const Quaternionf& rotation);
    void MoveGlobalPose(const KitPose& pose);
    void MoveGlobalPosition(const Vector3f& position);
    void MoveGlobalOrientation(const Quaternionf& rotation);

    Vector3f GetLinearVelocity() const;
    Vector3f GetAngularVelocity() const;
    void SetLinearVelocity(const Vector3f& v);
    void SetAngularVelocity(const Vector3f& v);
    float GetLinearDamping() const;
    float GetAngularDamping() const;
    void SetLinearDamping(float d);
    void SetAngularDamping(float d);

    uint32_t GetBodyFlags() const;
    void RaiseBodyFlags(uint32_t flags);
    void ClearBodyFlags(uint32_t flags);

    // Refuses unknown modes (false).
    bool AddForce(const Vector3f& force, int mode, bool wake = true);
    bool AddLocalForce(const Vector3f& force, int mode, bool wake = true);
    bool AddTorque(const Vector3f& torque, int mode, bool wake = true);
    bool AddLocalTorque(const Vector3f& torque, int mode, bool wake = true);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position);

    float GetMass() const;
    // Mass, centre of mass (actor frame) and mass-space inertia directly.
    void SetMassSpace(float mass, const Vector3f& centerOfMass, const Vector3f& inertia);
    // From the solid shapes (triggers and swept shapes left out) with the
    // given total mass; false when there is no such shape.
    bool UpdateMassFromShapes(float totalMass);
    Vector3f GetCenterOfMassLocal() const;
    Vector3f GetMassSpaceInertia() const;

    bool IsSleeping() const;
    void WakeUp(float wakeCounter = 0.4f);
    void PutToSleep();

    // Contact-report group (0, 1 or 2).
    void SetContactReportGroup(int group);
    int GetContactReportGroup() const;
    // Continuous collision: a motion threshold and swept sphere from the
    // smallest solid shape, or off.
    void SetContinuousCollision(bool enabled);
    void SaveBodyDesc(KitBodyDesc& desc) const;

protected:
    KitActor() = default;
    ~KitActor() = default;
};

class KitShape
{
public:
    KitShapeKind GetKind() const;
    KitActor& GetActor() const;
    void* GetUserData() const;
    void SetUserData(void* userData);
    int GetGroup() const;
    void SetGroup(int group);
    uint32_t GetFlags() const;
    void SetFlags(uint32_t flags);
    int GetMaterial() const;
    void SetMaterial(int index);

    KitPose GetLocalPose() const;
    void SetLocalPose(const KitPose& pose);
    KitPose GetGlobalPose() const;
    // For a shape of a static actor: moves the actor.
    void SetGlobalPose(const KitPose& pose);
    // World bounds (min, max).
    void GetWorldBounds(Vector3f& min, Vector3f& max) const;

    void SetBoxHalfExtents(const Vector3f& halfExtents);
    Vector3f GetBoxHalfExtents() const;
    void SetRadius(float radius);
    float GetRadius() const;
    void SetHeight(float height);
    float GetHeight() const;
    // The cooked meshes of convex and mesh shapes (null for others), and the
    // mesh flags.
    KitConvexMesh* GetConvexMesh() const;
    KitTriangleMesh* GetTriangleMesh() const;
    uint32_t GetMeshFlags() const;
    // Height-field shapes: the grid the shape collides with, its rows and
    // columns and its scales (row, height, column); false for other shapes.
    bool GetHeightFieldGrid(int& rows, int& columns, Vector3f& scale) const;
    // The height of one sample in the shape's frame (sample × height
    // scale); 0 out of range or for other shapes.
    float GetHeightFieldHeight(int row, int column) const;

    // Wheel.
    KitWheelDesc GetWheel() const;
    void SetWheel(const KitWheelDesc& wheel);
    // Last step's contact of a wheel: whether it touches, and where.
    bool GetWheelContact(Vector3f& point, Vector3f& normal, float& suspensionPosition) const;

    bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, KitRaycastHit& hit) const;

protected:
    KitShape() = default;
    ~KitShape() = default;
};

class KitJoint
{
public:
    int GetState() const;
    KitJointKind GetKind() const;
    void* GetUserData() const;
    void SaveToDesc(KitJointDesc& desc) const;
    // False (nothing changes) when the descriptor is refused.
    bool LoadFromDesc(const KitJointDesc& desc);
    // The force and torque the joint applied in the last step.
    void GetReaction(Vector3f& force, Vector3f& torque) const;

protected:
    KitJoint() = default;
    ~KitJoint() = default;
};

class KitController
{
public:
    // Moves by `motion`, sliding and stepping; returns the collision flags.
    uint32_t Move(const Vector3f& motion, uint32_t activeGroups, float minDistance, float sharpness);
    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    void SetRadius(float radius);
    void SetHeight(float height);
    float GetRadius() const;
    float GetHeight() const;
    void SetCollision(bool enabled);
    void ReportSceneChanged() {}
    void* GetUserData() const;
    // The controller's own shape (a kinematic capsule others collide with).
    KitShape* GetShape() const;
    KitActor* GetActor() const;

protected:
    KitController() = default;
    ~KitController() = default;
};

// The ray-cast options of the scene queries.
enum KitQueryFlags : uint32_t
{
    kKitQueryStatic = 0x1,
    kKitQueryDynamic = 0x2,
    kKitQueryAll = 0x3,
    kKitQuerySkipTriggers = 0x4,
};

class KitScene
{
public:
    static KitScene* Create(const KitSceneDesc& desc);
    static void Release(KitScene* scene);

    void SetGravity(const Vector3f& gravity);
    Vector3f GetGravity() const;
    void SetSolverIterations(int iterations);

    // One step of `dt` seconds (0 runs collision detection only), then the
    // report records of that step are ready.
    void Simulate(float dt);

    // Group collision flags (32 groups).
    void SetGroupCollisionFlag(int group0, int group1, bool collide);
    bool GetGroupCollisionFlag(int group0, int group1) const;
    uint32_t GetGroupCollisionMask(int group) const;
    // Report flags of two contact-report groups (0..2).
    void SetActorGroupPairFlags(int group0, int group1, uint32_t flags);
    uint32_t GetActorGroupPairFlags(int group0, int group1) const;

    // Materials by index; index 0 is the default material and always
    // exists. Create returns -1 when the descriptor is refused.
    int CreateMaterial(const KitMaterialDesc& desc);
    bool SetMaterial(int index, const KitMaterialDesc& desc);
    bool GetMaterial(int index, KitMaterialDesc& desc) const;
    void ReleaseMaterial(int index);
    static bool IsValidMaterialDesc(const KitMaterialDesc& desc);

    // A static actor with one shape; null when the descriptor is refused.
    KitActor* CreateStaticActor(const KitShapeDesc& shape);
    KitActor* CreateDynamicActor(const KitPose& pose, const KitBodyDesc& body, void* userData);
    void ReleaseActor(KitActor* actor);
    int GetActorCount() const;
    int GetStaticShapeCount() const;
    int GetJointCount() const;

    // `direction` need not be unit length (it is normalised); a distance
    // that is not above 0, NaN input or a zero direction give no hit.
    bool RaycastClosest(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t groupMask, uint32_t queryFlags, KitRaycastHit& hit);
    // Appends every shape along the ray, in the kit's order.
    void RaycastAll(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t groupMask, uint32_t queryFlags, std::vector<KitRaycastHit>& hits);
    // Shapes whose world bounds overlap the box.
    void OverlapBounds(const Vector3f& min, const Vector3f& max, uint32_t groupMask, uint32_t queryFlags, std::vector<KitShape*>& shapes);
    // The same for a caller that already holds the query lock (and keeps it
    // while it uses the shapes).
    void OverlapBoundsLocked(const Vector3f& min, const Vector3f& max, uint32_t groupMask, uint32_t queryFlags, std::vector<KitShape*>& shapes);

    // Queries from other threads take this lock; so does every change of the
    // scene and its step.
    std::mutex& GetQueryLock();

    const std::vector<KitContactReport>& GetContactReports() const;
    const std::vector<KitTriggerReport>& GetTriggerReports() const;
    const std::vector<KitBrokenJointReport>& GetBrokenJointReports() const;
    void ClearReports();

    KitJoint* CreateJoint(const KitJointDesc& desc);
    void ReleaseJoint(KitJoint* joint);

    KitController* CreateController(const KitControllerDesc& desc);
    void ReleaseController(KitController* controller);

protected:
    KitScene() = default;
    ~KitScene() = default;
};
