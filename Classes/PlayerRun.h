#pragma once

// player [-bundle <folder>] [-frames <n>] [-window] [-batchmode] [-automated]
// Runs the engine on <folder>/Data (default: the "bundle" folder beside the
// executable): start-up without graphics, the graphics stage, the first
// scene, then frames until a quit is requested (or n frames have run).
// With -window the frames go to a window on the desktop's display; without
// it (or without a display) they stay offscreen and the clock is virtual.
// Answers the process's exit status.

// Hears every frame the shell runs, after it ran (tests of the whole player).
class ShellFrameObserver
{
public:
    virtual ~ShellFrameObserver() = default;
    virtual void AfterFrame(long frameNumber) = 0;
};

int RunPlayer(int argc, char** argv, ShellFrameObserver* observer);
