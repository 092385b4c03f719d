/*
 * Declares a renderer that carries its own history of points and times from frame to frame, next
 * to the width, colour and lifetime settings for the ribbon. The inline setters store their value
 * and nothing else: no range check and no rebuild, so a new setting counts from the next time the
 * member is read. The point history is handed out by const reference, so what a caller holds is
 * the live trail and not a snapshot.
 */
#pragma once
#include <deque>
#include "Runtime/Meshes/LineBuilder.h"
#include "Runtime/Meshes/Renderer.h"

// A fading ribbon behind a moving game object: each frame's update records
// the object's position once it moved far enough, drops points older than
// the lifetime, and (with autodestruct) destroys the object once its trail
// has run out.
class TrailRenderer : public Renderer
{
public:
    TEVLO_CLASS(TrailRenderer, Renderer)
    TrailRenderer(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelBindings& channels) override;

    void OnTransformChangedTrail();
    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetStartWidth() const { return m_StartWidth; }
    void SetStartWidth(float width) { m_StartWidth = width; }
    float GetEndWidth() const { return m_EndWidth; }
    void SetEndWidth(float width) { m_EndWidth = width; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool value) { m_Autodestruct = value; }
    const ColorRGBA32* GetColors() const { return m_Colors; }
    void SetColor(int index, const ColorRGBA32& color);
    int GetPointCount() const { return int(m_Points.size()); }
    const std::deque<Vector3f>& GetPoints() const { return m_Points; }
    bool HadTrail() const { return m_HadTrail; }
    int GetDestroyScheduledCount() const { return m_DestroyScheduled; }

    static void InitializeClass();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    // State of the running trail, as opposed to the settings further down; it starts with no
    // points and both flags clear.
    bool m_Moved = false;
    bool m_HadTrail = false;
    std::deque<Vector3f> m_Points; // newest first
    std::deque<float> m_Times;
    MinMaxAABB m_TrailBox{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    // Indices run from 0 to 4. GetColors returns a bare pointer to this array, so its readers have
    // to know the length themselves.
    ColorRGBA32 m_Colors[5];
    LineParameters m_Parameters;
    float m_StartWidth = 1.0f;
    float m_EndWidth = 1.0f;
    float m_Time = 5.0f;
    float m_MinVertexDistance = 0.1f;
    bool m_Autodestruct = false;
    int m_DestroyScheduled = 0;
};
