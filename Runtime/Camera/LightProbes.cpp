/*
 * Works out the baked light at a point from a mesh of tetrahedral cells whose corners are probes.
 * SetData and a read both end in Validate, and its verdict decides through
 * GetUsableTetrahedronCount whether a lookup may use the arrays, so the indexing further on does
 * no bounds checks of its own. A lookup walks from a starting cell to its neighbours, with
 * CellWeights telling which face to cross, and then blends the probes at the corners. The renderer
 * keeps the cell found, which gives its next walk a near start.
 */
#include "Runtime/Camera/LightProbes.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
const char* const kShNames[27] = {"sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
                                  "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
                                  "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
const char* const kMatrixNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23"};

bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

double CubeRoot(double v) { return v >= 0.0 ? std::cbrt(v) : -std::cbrt(-v); }
} // namespace

template<class T>
void LightProbes::Coefficients::Transfer(T& transfer)
{
    for (int i = 0; i < 27; ++i)
        transfer.Transfer(sh[i], kShNames[i]);
}

template<class T>
void LightProbes::Tetrahedron::Transfer(T& transfer)
{
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndexNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighborNames[i]);
    // Row by row in the file.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            transfer.Transfer(Get(r, c), kMatrixNames[r * 4 + c]);
}

LightProbes::LightProbes(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

template<class T>
void LightProbes::TransferFields(T& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_BakedPositions, "bakedPositions");
    transfer.Transfer(m_BakedCoefficients, "bakedCoefficients");
    transfer.Transfer(m_Tetrahedra, "tetrahedra");
    transfer.Transfer(m_HullRays, "hullRays");
    if (transfer.IsReading())
        m_Valid = Validate();
}

TEVLO_IMPLEMENT_TRANSFERS(LightProbes);

void LightProbes::AwakeFromLoad(int awakeMode) { NamedObject::AwakeFromLoad(awakeMode); }

void LightProbes::SetData(const std::vector<Vector3f>& positions, const std::vector<Coefficients>& coefficients,
                          const std::vector<Tetrahedron>& tetrahedra, const std::vector<Vector3f>& hullRays)
{
    m_BakedPositions = positions;
    m_BakedCoefficients = coefficients;
    m_Tetrahedra = tetrahedra;
    m_HullRays = hullRays;
    m_Valid = Validate();
}

bool LightProbes::Validate() const
{
    const size_t probes = m_BakedPositions.size();
    if (m_BakedCoefficients.size() != probes || m_HullRays.size() != probes)
        return false;
    for (size_t i = 0; i < probes; ++i)
    {
        if (!Finite(m_BakedPositions[i]) || !Finite(m_HullRays[i]))
            return false;
        for (float v : m_BakedCoefficients[i].sh)
            if (!std::isfinite(v))
                return false;
    }
    const int cells = int(m_Tetrahedra.size());
    for (const Tetrahedron& t : m_Tetrahedra)
    {
        // A negative fourth index marks an outer cell and is not used as a probe index, so it is
        // left out of the range check.
        const int corners = t.indices[3] < 0 ? 3 : 4;
        for (int i = 0; i < corners; ++i)
            if (t.indices[i] < 0 || size_t(t.indices[i]) >= probes)
                return false;
        for (int n : t.neighbors)
            if (n < -1 || n >= cells)
                return false;
        for (float v : t.matrix)
            if (!std::isfinite(v))
                return false;
    }
    return true;
}

bool LightProbes::CellWeights(const Vector3f& p, int cell, float w[4]) const
{
    const Tetrahedron& t = m_Tetrahedra[size_t(cell)];
    if (t.indices[3] >= 0)
    {
        // The matrix turns the offset from the fourth corner into three weights, and the fourth
        // makes the sum 1. At the fourth corner itself d is 0, which gives 0, 0, 0, 1.
        const Vector3f d = p - m_BakedPositions[size_t(t.indices[3])];
        for (int r = 0; r < 3; ++r)
            w[r] = t.Get(r, 0) * d.x + t.Get(r, 1) * d.y + t.Get(r, 2) * d.z;
        w[3] = 1.0f - w[0] - w[1] - w[2];
        return true;
    }
    const Vector3f& p0 = m_BakedPositions[size_t(t.indices[0])];
    const Vector3f& p1 = m_BakedPositions[size_t(t.indices[1])];
    const Vector3f& p2 = m_BakedPositions[size_t(t.indices[2])];
    // The point lies on the side of the hull triangle that belongs to neighbour 3. Weights of 0,
    // 0, 0, -1 make the walk choose that neighbour.
    if (Dot(p - p0, Cross(p1 - p0, p2 - p0)) > 0.0f)
    {
        w[0] = w[1] = w[2] = 0.0f;
        w[3] = -1.0f;
        return true;
    }
    // The hull triangle, pushed out by t along the hull rays, has to reach the point. That t is
    // the root of a polynomial whose coefficients A, B and C come from the matrix, fourth column
    // included.
    const double A = double(t.Get(0, 0)) * p.x + double(t.Get(0, 1)) * p.y + double(t.Get(0, 2)) * p.z + t.Get(0, 3);
    const double B = double(t.Get(1, 0)) * p.x + double(t.Get(1, 1)) * p.y + double(t.Get(1, 2)) * p.z + t.Get(1, 3);
    const double C = double(t.Get(2, 0)) * p.x + double(t.Get(2, 1)) * p.y + double(t.Get(2, 2)) * p.z + t.Get(2, 3);
    double tt;
    if (t.indices[3] == -1)
    {
        // Cubic t^3 + A t^2 + B t + C = 0, with t = x - a3 removing the square term. For A = 0, B
        // = 0, C = -8: pp = 0, q = -4, D = 16, u = 2 and t = 2.
        const double a3 = A / 3.0;
        const double pp = B / 3.0 - a3 * a3;
        const double q = a3 * a3 * a3 - A * B / 6.0 + C / 2.0;
        const double D = pp * pp * pp + q * q;
        if (D >= 0.0)
        {
            const double u = CubeRoot(std::sqrt(D) - q);
            // u = 0 only with p = 0: the root is then -a3.
            tt = u != 0.0 ? u - pp / u - a3 : -a3;
        }
        else
        {
            // Three real roots: the cosine form picks the largest. The clamp keeps rounding from
            // pushing the ratio past 1, where acos gives NaN.
            const double s = std::sqrt(-pp * pp * pp);
            const double c = std::clamp(-q / s, -1.0, 1.0);
            tt = 2.0 * std::sqrt(-pp) * std::cos(std::acos(c) / 3.0) - a3;
        }
    }
    else if (std::fabs(A) >= 0.00001)
    {
        // Any other negative fourth index means there is no cubic term: A t^2 + B t + C = 0. With
        // A = 1, B = 1, C = -6, disc is 25 and t is 2. An A near 0 leaves the linear case.
        const double disc = B * B - 4.0 * A * C;
        tt = disc < 0.0 ? 0.0 : (-B + std::sqrt(disc)) / (2.0 * A);
    }
    else
        tt = std::fabs(B) <= 0.00001 ? 0.0 : -C / B;
    const float tf = float(tt);
    const Vector3f T0 = p0 + m_HullRays[size_t(t.indices[0])] * tf;
    const Vector3f T1 = p1 + m_HullRays[size_t(t.indices[1])] * tf;
    const Vector3f T2 = p2 + m_HullRays[size_t(t.indices[2])] * tf;
    // The weights are area ratios taken in two dimensions. Dropping the axis with the largest
    // normal component keeps the divisor k away from zero; k takes -m.y because S over x and z has
    // the opposite sign to the cross product.
    const Vector3f m = Cross(T1 - T0, T2 - T0);
    const float ax = std::fabs(m.x), ay = std::fabs(m.y), az = std::fabs(m.z);
    int u, v;
    float k;
    if (ax >= ay && ax >= az)
        u = 1, v = 2, k = m.x;
    else if (ay >= ax && ay >= az)
        u = 0, v = 2, k = -m.y;
    else
        u = 0, v = 1, k = m.z;
    if (k == 0.0f || !std::isfinite(k) || !std::isfinite(tf))
        return false;
    auto S = [u, v](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        const float* pa = &a.x;
        const float* pb = &b.x;
        const float* pc = &c.x;
        return (pa[u] - pb[u]) * (pb[v] - pc[v]) - (pb[u] - pc[u]) * (pa[v] - pb[v]);
    };
    w[0] = S(p, T1, T2) / k;
    w[1] = S(p, T2, T0) / k;
    w[2] = 1.0f - w[0] - w[1];
    // Zero cannot be the smallest weight while another is negative, so from here the walk leaves
    // an outer cell through neighbours 0 to 2.
    w[3] = 0.0f;
    return true;
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float out[27], int& index, float weights[4]) const
{
    std::fill(out, out + 27, 0.0f);
    std::fill(weights, weights + 4, 0.0f);
    const int count = GetUsableTetrahedronCount();
    if (count == 0 || !Finite(position))
    {
        index = -1;
        return;
    }
    // Starting cell by preference: the caller's, the one the renderer kept, then cell 0. The kept
    // one may come from a larger data set, hence the second range check.
    if ((index < 0 || index >= count) && renderer != nullptr)
        index = renderer->m_LastLightProbeTetIndex;
    if (index < 0 || index >= count)
        index = 0;
    int previous = -1, beforePrevious = -1;
    float w[4] = {0, 0, 0, 0};
    bool usable = false;
    // At most one step per cell, so a walk that circles still ends.
    for (int step = 0; step < count; ++step)
    {
        usable = CellWeights(position, index, w);
        if (!usable)
            break;
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
            break;
        // Rounding on a shared face can send the walk back and forth: cell 4, 5, then 4 again
        // stops here.
        if (index == beforePrevious)
            break;
        // At least one weight is negative here, and the smallest names the neighbour to try next.
        const Tetrahedron& t = m_Tetrahedra[size_t(index)];
        int next;
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            next = t.neighbors[0];
        else if (w[1] < w[2] && w[1] < w[3])
            next = t.neighbors[1];
        else if (w[2] < w[3])
            next = t.neighbors[2];
        else
            next = t.neighbors[3];
        // A face without a neighbour: the search stays with this cell.
        if (next < 0)
            break;
        beforePrevious = previous;
        previous = index;
        index = next;
    }
    if (!usable)
    {
        index = -1;
        return;
    }
    if (renderer != nullptr)
        renderer->m_LastLightProbeTetIndex = index;
    const Tetrahedron& t = m_Tetrahedra[size_t(index)];
    // For an outer cell weights[3] stays at the 0 it was filled with.
    const int corners = t.indices[3] < 0 ? 3 : 4;
    for (int i = 0; i < corners; ++i)
    {
        weights[i] = w[i];
        const float* sh = m_BakedCoefficients[size_t(t.indices[i])].sh;
        for (int k = 0; k < 27; ++k)
            out[k] += w[i] * sh[k];
    }
}

LightProbes* GetLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? dynamic_cast<LightProbes*>(settings->GetLightProbes()) : nullptr;
}
