#pragma once
#include <cstdint>

// How an agent picks its velocity among sampled candidates: the weights of
// each penalty and the shape of the adaptive pattern.
struct NavAvoidanceParams
{
    float velBias = 0.7f;
    float weightDesVel = 0.2f;
    float weightCurVel = 0.1f;
    float weightSide = 0.8f;
    float weightToi = 1.0f;
    float reserved = 0.0f;
    float horizTime = 2.0f;
    uint8_t gridSize = 0;
    uint8_t adaptiveDivs = 7;
    uint8_t adaptiveRings = 3;
    uint8_t adaptiveDepth = 3;
};

// The moving circles and walls around one agent, and the sampling that
// scores candidate velocities against them. Fixed size: it lives on a job's
// stack and is refilled for every agent.
class NavAvoidanceQuery
{
public:
    static constexpr int kMaxCircles = 8;
    static constexpr int kMaxSegments = 8;
    static constexpr int kMaxPatternDivs = 32;
    static constexpr int kMaxPatternRings = 4;

    struct Circle
    {
        float p[3];
        float vel[3];
        float rad;
        float weight;
        float dvel[3];
        float dp[3];
        float np[3];
    };
    struct Segment
    {
        float p[3];
        float q[3];
        uint8_t touch;
    };

    void reset()
    {
        ncircles = 0;
        nsegments = 0;
    }
    void addCircle(const float* pos, float rad, float weight, const float* vel, const float* dvel);
    void addSegment(const float* p, const float* q);
    // The best velocity near dvel in nvel; the number of samples scored.
    int sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel, const float* dvel, float* nvel,
        const NavAvoidanceParams& params);

    int getCircleCount() const { return ncircles; }
    int getSegmentCount() const { return nsegments; }
    const Circle& getCircle(int i) const { return circles[i]; }
    const Segment& getSegment(int i) const { return segments[i]; }

    // Both exposed for tests of the scoring.
    void prepare(const float* pos, const float* dvel, float vmax, const NavAvoidanceParams& params);
    float processSample(const float* vcand, const float* pos, float rad, const float* vel, const float* dvel) const;

private:
    NavAvoidanceParams m_params;
    float invHorizTime = 0.0f;
    float invVmax = 0.0f;
    Circle circles[kMaxCircles];
    Segment segments[kMaxSegments];
    int ncircles = 0;
    int nsegments = 0;
};

// The crowd's own query, under the navigation label; null when out of memory.
NavAvoidanceQuery* createObstacleAvoidanceQuery();
void destroyObstacleAvoidanceQuery(NavAvoidanceQuery* query);
