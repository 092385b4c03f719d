// player [-bundle <folder>] [-frames <n>] [-window] [-batchmode] [-automated]
// See Classes/PlayerRun.h.
#include "Classes/PlayerRun.h"

int main(int argc, char** argv) { return RunPlayer(argc, argv, nullptr); }
