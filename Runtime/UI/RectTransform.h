#pragma once
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Objects/Transform.h"

namespace UI
{
// The transform of every UI object: a rectangle placed relative to the
// parent's rectangle by anchors, an anchored position, a size delta and a
// pivot. Any change of these derives the local position and the rectangle,
// updates the rect-transform children and sends
// "OnRectTransformDimensionsChange" to each object whose rectangle changed.
class RectTransform : public Transform
{
public:
    TEVLO_CLASS(RectTransform, Transform)
    RectTransform(MemoryLabel label, ObjectCreationMode mode);
    ~RectTransform() override;

    static void InitializeClass();

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetFromContext() override;
    void Deactivate(int deactivateMode) override;
    int GetSupportedMessages() override;
    void SupportedMessagesDidChange(int newMask) override;
    TEVLO_DECLARE_TRANSFERS();

    // Bits of UpdateRect's result.
    enum UpdateResult : int
    {
        kLocalPositionUpdated = 1,
        kRectUpdated = 2,
    };

    Rectf GetRect();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }

    // A value approximately equal to the stored one changes and sends
    // nothing; a value that is not finite is refused with one log.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    Rectf ComputeParentSpaceRect();
    Vector3f ComputeLocalPosition(const Rectf& parentSpaceRect) const;
    int UpdateRect();
    void UpdateRectTransform();
    static void UpdateChildRects(Transform& transform);
    void OnTransformChanged(int flags);
    // The size from the sprite of a SpriteRenderer on the object; after Reset.
    void SizeToSprite();

    // Sends "OnRectTransformRemoved" to the object and every descendant.
    void SendRectTransformRemoved();

protected:
    void RecordWorldRectForReparent() override;
    void RestoreWorldRectAfterReparent() override;
    void TakeOverPlanarPosition(const Vector3f& position) override;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    bool StoreIfChanged(Vector2f& field, const Vector2f& value, const char* name);
    void ReapplyDrivenProperties();

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    // What a re-parent that keeps the world placement restores.
    Rectf m_RecordedRect;
    Vector3f m_RecordedWorldPosition;
};

// |b − a| < max(1e-6·max(|a|, |b|), 0.00008): close enough to send nothing.
bool CompareApproximatelyUI(float a, float b);
bool CompareApproximatelyUI(const Vector2f& a, const Vector2f& b);

// The rect transform of the object of `transform`, or null for a plain one.
RectTransform* AsRectTransform(Transform* transform);
} // namespace UI
