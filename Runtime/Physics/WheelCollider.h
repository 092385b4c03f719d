/*
 * Declares the tyre friction curve and the wheel collider that owns two of them, one along the
 * rolling direction and one sideways. Settings live here in local units, and the getters return
 * them as stored. The global getters and MakeWheelDesc derive the scaled values the physics shape
 * receives.
 */
#pragma once
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"

// Two slip and value points plus a factor. ToTire copies them across unchanged, with no check of
// range or order.
struct WheelFrictionCurve
{
    float extremumSlip = 1.0f;
    float extremumValue = 20000.0f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 10000.0f;
    float stiffnessFactor = 1.0f;
    // Compares exactly, without tolerance. A NaN in a field makes a curve differ even from itself,
    // so a setter would simply assign it again.
    bool operator!=(const WheelFrictionCurve& o) const
    {
        return extremumSlip != o.extremumSlip || extremumValue != o.extremumValue || asymptoteSlip != o.asymptoteSlip ||
            asymptoteValue != o.asymptoteValue || stiffnessFactor != o.stiffnessFactor;
    }
};

// A vehicle wheel on its rigid body's actor: suspension and tyre friction.
class WheelCollider : public Collider
{
public:
    TEVLO_CLASS(WheelCollider, Collider)
    WheelCollider(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    // Added to an object: a wheel as high as its local bounds' half height
    // at their centre, a tenth of that as travel, and the default curves.
    void ResetFromContext() override;
    TEVLO_DECLARE_TRANSFERS();

    // Create picks a fixed material index for the shape instead.
    bool SupportsMaterial() const override { return false; }
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPose(Transform& self, Transform& body, KitPose& pose) override;
    void SetStaticPose() override;
    void TransformChanged(int changeMask) override;

    // World sizes, taken from the y scale and kept at 1e-5 or above.
    float GetGlobalRadius() const;
    float GetGlobalSuspensionDistance() const;
    KitWheelDesc MakeWheelDesc() const;
    void SetCenter(const Vector3f& center);
    void SetRadius(float radius);
    void SetSuspensionDistance(float distance);
    void SetSuspensionSpring(const JointSpring& spring);
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // Sends all settings at once, whichever one changed; does nothing without a shape.
    void PushWheel();

    Vector3f m_Center;
    float m_Radius = 1.0f;
    float m_SuspensionDistance = 0.1f;
    JointSpring m_SuspensionSpring{1.0f, 0.0f, 0.0f};
    float m_Mass = 1.0f;
    // These starting values differ from the curve's own defaults. They hold until Reset,
    // ResetFromContext, a setter or a read replaces them.
    WheelFrictionCurve m_ForwardFriction{1.0f, 0.02f, 2.0f, 0.01f, 1000000.0f};
    WheelFrictionCurve m_SidewaysFriction{1.0f, 0.02f, 2.0f, 0.01f, 1000000.0f};
};
