// A logging module that lacks DebugToFile: the facade must switch logging off.
#include <cstdint>
extern "C" __attribute__((visibility("default"))) intptr_t LockDebugLogging(void*) { return 1; }
extern "C" __attribute__((visibility("default"))) intptr_t UnlockDebugLogging(void*) { return 1; }
