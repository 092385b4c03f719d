/*
 * Picks a velocity for one agent by scoring sampled candidates against nearby circles and wall
 * segments. The caller resets the query, adds the obstacles and calls sampleVelocityAdaptive,
 * which runs prepare once and then processSample for each candidate within the speed limit.
 * processSample relies on the directions, touch flags and inverse scales that prepare stored, so
 * obstacles must be added before prepare. Times to impact are worked out on the x and z axes
 * alone.
 */
#include "Runtime/Navigation/Core/NavObstacleAvoidance.h"
#include <cfloat>
#include <cmath>
#include <new>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMemory.h"

namespace
{
constexpr float kAvoidanceTwoPi = 6.2831855f;

float AvoidanceClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
float AvoidancePerp2D(const float* u, const float* v) { return u[2] * v[0] - u[0] * v[2]; }
} // namespace

NavAvoidanceQuery* createObstacleAvoidanceQuery()
{
    void* memory = NavAlloc(sizeof(NavAvoidanceQuery));
    return memory != nullptr ? new (memory) NavAvoidanceQuery() : nullptr;
}

void destroyObstacleAvoidanceQuery(NavAvoidanceQuery* query)
{
    if (query == nullptr)
        return;
    query->~NavAvoidanceQuery();
    NavFree(query);
}

void NavAvoidanceQuery::addCircle(const float* pos, float rad, float weight, const float* vel, const float* dvel)
{
    // A circle beyond the limit is dropped without notice, so the order of adding decides which
    // ones count.
    if (ncircles >= kMaxCircles)
        return;
    Circle& c = circles[ncircles++];
    NavCopy(c.p, pos);
    c.rad = rad;
    c.weight = weight;
    NavCopy(c.vel, vel);
    NavCopy(c.dvel, dvel);
    c.dp[0] = c.dp[1] = c.dp[2] = 0.0f;
    c.np[0] = c.np[1] = c.np[2] = 0.0f;
}

void NavAvoidanceQuery::addSegment(const float* p, const float* q)
{
    if (nsegments >= kMaxSegments)
        return;
    Segment& s = segments[nsegments++];
    NavCopy(s.p, p);
    NavCopy(s.q, q);
    s.touch = 0;
}

void NavAvoidanceQuery::prepare(const float* pos, const float* dvel, float vmax, const NavAvoidanceParams& params)
{
    for (int i = 0; i < ncircles; ++i)
    {
        Circle& c = circles[i];
        NavSub(c.dp, c.p, pos);
        // A circle at the agent's own position gives no direction, so x is taken to leave a length
        // to divide by.
        if (NavDot(c.dp, c.dp) < 0.00001f)
            c.dp[0] = 1.0f;
        const float len = std::sqrt(NavDot(c.dp, c.dp));
        if (len > 0.0f)
            for (float& v : c.dp)
                v /= len;
        float dv[3];
        NavSub(dv, c.dvel, dvel);
        // np is the perpendicular of dp on the side the circle wants to drift to relative to the
        // agent, and processSample penalises moving that way. With dp = (1, 0, 0) and dv = (0, 0,
        // 1), a is -1 and np becomes (0, 0, 1).
        const float a = dv[0] * c.dp[2] - c.dp[0] * dv[2];
        if (a < 0.01f)
        {
            c.np[0] = -c.dp[2];
            c.np[2] = c.dp[0];
        }
        else
        {
            c.np[0] = c.dp[2];
            c.np[2] = -c.dp[0];
        }
        c.np[1] = 0.0f;
    }
    for (int i = 0; i < nsegments; ++i)
    {
        Segment& s = segments[i];
        float t;
        s.touch = distancePtSegSqr2D(pos, s.p, s.q, t) < 0.0001f ? 1 : 0;
    }
    m_params = params;
    invHorizTime = 1.0f / params.horizTime;
    invVmax = 1.0f / vmax;
}

float NavAvoidanceQuery::processSample(const float* vcand, const float* pos, float rad, const float* vel, const float* dvel) const
{
    float tmin = m_params.horizTime;
    float side = 0.0f;
    for (int i = 0; i < ncircles; ++i)
    {
        const Circle& c = circles[i];
        float vab[3];
        // The candidate is measured against a blend of both current velocities: weight 1 gives the
        // circle's velocity, 0.5 the midpoint of the two.
        vab[0] = vcand[0] - (vel[0] + c.weight * (c.vel[0] - vel[0]));
        vab[1] = 0.0f;
        vab[2] = vcand[2] - (vel[2] + c.weight * (c.vel[2] - vel[2]));
        const float lean = 0.5f * NavDot2D(c.dp, vab) + 0.5f;
        const float pass = 2.0f * NavDot2D(c.np, vab);
        side += AvoidanceClamp01(lean < pass ? lean : pass);

        const float a = NavDot2D(vab, vab);
        if (a < 0.0001f)
            continue;
        float s[3];
        NavSub(s, c.p, pos);
        const float r = rad + c.rad;
        // Solves |s - vab t| = r, that is a t^2 - 2 b t + cc = 0. With s = (4, 0, 0), r = 1 and
        // vab = (1, 0, 0), cc is 15, b is 4 and d is 1, so contact comes at t = 3.
        const float cc = NavDot2D(s, s) - r * r;
        const float b = NavDot2D(vab, s);
        const float d = b * b - a * cc;
        if (d < 0.0f)
            continue;
        const float rd = std::sqrt(d);
        float htmin = (b - rd) / a;
        const float htmax = (b + rd) / a;
        // Already overlapping: the sooner the circles part, the better.
        if (htmin < 0.0f && htmax > 0.0f)
            htmin = -htmin * 0.5f;
        if (htmin >= 0.0f && htmin < tmin)
            tmin = htmin;
    }
    float wallTmin = m_params.horizTime;
    for (int i = 0; i < nsegments; ++i)
    {
        const Segment& sg = segments[i];
        float htmin = 0.0f;
        if (sg.touch != 0)
        {
            // The order of p and q tells which side is free: for a wall running along +x,
            // candidates with negative z pass. Standing still or sliding along the wall gives 0
            // and counts as a hit.
            float sdir[3];
            NavSub(sdir, sg.q, sg.p);
            // Moving into a wall the agent touches hits it at once.
            if (sdir[2] * vcand[0] - sdir[0] * vcand[2] > 0.0f)
                continue;
            wallTmin = 0.0f;
            break;
        }
        float u[3], w[3];
        NavSub(u, sg.q, sg.p);
        NavSub(w, pos, sg.p);
        // vcand x u, not u x vcand: solving pos + vcand t = p + u s gives this
        // sign, so a wall ahead has t >= 0 and one behind is skipped.
        const float denom = AvoidancePerp2D(vcand, u);
        if (std::fabs(denom) < 0.000001f)
            continue;
        htmin = AvoidancePerp2D(u, w) / denom;
        if (htmin < 0.0f)
            continue;
        const float st = AvoidancePerp2D(vcand, w) / denom;
        if (st < 0.0f || st > 1.0f)
            continue;
        if (htmin < wallTmin)
            wallTmin = htmin;
    }
    // Wall times are doubled, so a wall hit at 0.5 weighs like a circle hit at 1. With no wall
    // ahead this is twice horizTime and changes nothing.
    const float wall2 = 2.0f * wallTmin;
    if (wall2 < tmin)
        tmin = wall2;
    if (ncircles > 0)
        side /= float(ncircles);

    float dd[3], dc[3];
    NavSub(dd, vcand, dvel);
    NavSub(dc, vcand, vel);
    const float vpen = m_params.weightDesVel * std::sqrt(NavDot2D(dd, dd)) * invVmax;
    const float vcpen = m_params.weightCurVel * std::sqrt(NavDot2D(dc, dc)) * invVmax;
    const float spen = m_params.weightSide * side;
    // Grows as impact nears: tmin = horizTime gives 1 / 1.1, about 0.91, while tmin = 0 gives 10.
    // The 0.1 keeps the divisor off zero.
    const float tpen = m_params.weightToi * (1.0f / (tmin * invHorizTime + 0.1f));
    return vpen + vcpen + spen + tpen;
}

int NavAvoidanceQuery::sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel, const float* dvel, float* nvel,
    const NavAvoidanceParams& params)
{
    if (ncircles == 0 && nsegments == 0)
    {
        NavCopy(nvel, dvel);
        return 0;
    }
    // Cleared before dvel and vel are read, so nvel must not share storage with either. The
    // negated test that follows also stops on a NaN vmax.
    nvel[0] = nvel[1] = nvel[2] = 0.0f;
    if (!(vmax >= 0.00001f))
        return 0;
    prepare(pos, dvel, vmax, params);

    const int ndivs = params.adaptiveDivs < 1 ? 1 : (params.adaptiveDivs > kMaxPatternDivs ? kMaxPatternDivs : params.adaptiveDivs);
    const int nrings = params.adaptiveRings < 1 ? 1 : (params.adaptiveRings > kMaxPatternRings ? kMaxPatternRings : params.adaptiveRings);
    const int depth = params.adaptiveDepth;

    float pattern[(kMaxPatternDivs * kMaxPatternRings + 1) * 2];
    int npat = 0;
    pattern[npat * 2 + 0] = 0.0f;
    pattern[npat * 2 + 1] = 0.0f;
    ++npat;
    const float da = kAvoidanceTwoPi / float(ndivs);
    const float startAngle = std::atan2(dvel[2], dvel[0]);
    for (int i = 0; i < nrings; ++i)
    {
        // Rings run from the full radius inward, odd ones turned by half a step to fill the gaps.
        // Seven divisions and three rings give radii 1, 2/3 and 1/3 and, with the centre, 22
        // points.
        const float r = float(nrings - i) / float(nrings);
        float a = startAngle + ((i & 1) != 0 ? da * 0.5f : 0.0f);
        for (int j = 0; j < ndivs; ++j)
        {
            pattern[npat * 2 + 0] = std::cos(a) * r;
            pattern[npat * 2 + 1] = std::sin(a) * r;
            ++npat;
            a += da;
        }
    }

    // With velBias 0.7, vmax 3 and a dvel of length 3, the first centre has length 2.1 and the
    // radius is 0.9, so the outer ring's first point lands on dvel itself. The slack in limit
    // keeps rounding from rejecting it.
    float cr = vmax * (1.0f - params.velBias);
    float res[3] = {dvel[0] * params.velBias, 0.0f, dvel[2] * params.velBias};
    const float limit = (vmax + 0.001f) * (vmax + 0.001f);
    int ns = 0;
    for (int k = 0; k < depth; ++k)
    {
        // If no candidate is within the limit, best stays zero and the next round searches around
        // standstill.
        float best[3] = {0.0f, 0.0f, 0.0f};
        float bestPenalty = FLT_MAX;
        for (int i = 0; i < npat; ++i)
        {
            const float vcand[3] = {res[0] + pattern[i * 2 + 0] * cr, 0.0f, res[2] + pattern[i * 2 + 1] * cr};
            if (vcand[0] * vcand[0] + vcand[2] * vcand[2] > limit)
                continue;
            const float penalty = processSample(vcand, pos, rad, vel, dvel);
            ++ns;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                NavCopy(best, vcand);
            }
        }
        NavCopy(res, best);
        cr *= 0.5f;
    }
    NavCopy(nvel, res);
    return ns;
}
