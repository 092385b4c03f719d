#pragma once
#include <vector>
#include "Runtime/Meshes/LineBuilder.h"
#include "Runtime/Meshes/Renderer.h"

// A polyline through points drawn as a camera-facing ribbon, with width and
// colour running from the first point to the last. The ribbon is rebuilt per
// camera into the device's dynamic buffer.
class LineRenderer : public Renderer
{
public:
    TEVLO_CLASS(LineRenderer, Renderer)
    LineRenderer(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelBindings& channels) override;

    void SetVertexCount(int count);
    int GetVertexCount() const { return int(m_Positions.size()); }
    // An index outside the points is refused with an error.
    void SetPosition(int index, const Vector3f& position);
    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    void SetWidth(float start, float end);
    void SetColors(const ColorRGBA32& start, const ColorRGBA32& end);
    void SetUseWorldSpace(bool world);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    const LineParameters& GetParameters() const { return m_Parameters; }

    static void InitializeClass();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    bool m_UseWorldSpace = true;
    LineParameters m_Parameters;
    std::vector<Vector3f> m_Positions;
};
