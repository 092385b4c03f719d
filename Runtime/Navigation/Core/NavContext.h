#pragma once

// Receives the timings of the crowd's update steps when enabled.
class dtContext
{
public:
    virtual ~dtContext() = default;
    virtual void startTimer(int label) = 0;
    virtual void stopTimer(int label) = 0;

    bool enabled = false;
};
