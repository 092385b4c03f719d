#pragma once

// Modules cannot do real set-up in their static initialisers. Each registers a
// pair of functions instead; the player runs the set-up functions once its
// runtime is initialised and the clean-up functions when it shuts down.
using StartupCallback = void (*)();

class StartupCallbackTable
{
public:
    static constexpr int kMaxRecords = 40;

    constexpr StartupCallbackTable() = default;

    void Register(StartupCallback setup, StartupCallback cleanup, int order);
    // Sorts by ascending order, then runs every set-up function first to last.
    void ExecuteStartup();
    // Runs every clean-up function from the last record to the first.
    void ExecuteShutdown();
    int GetCount() const { return m_Count; }

private:
    struct Record
    {
        int order = 0;
        StartupCallback setup = nullptr;
        StartupCallback cleanup = nullptr;
    };
    Record m_Records[kMaxRecords] = {};
    int m_Count = 0;
};

// The process-wide table. Returns `token` unchanged, so that the call can
// initialise a static during static initialisation:
//   static int s_Registered = RegisterStartupAndShutdownCallbacks(0, Setup, Cleanup, 0);
int RegisterStartupAndShutdownCallbacks(int token, StartupCallback setup, StartupCallback cleanup, int order);
void ExecuteStartupCallbacks();
void ExecuteShutdownCallbacks();
