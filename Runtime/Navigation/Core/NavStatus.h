#pragma once
#include <cstdint>

// The status word of every navigation operation that can fail: one of the
// three high bits, and details in the low 24 bits.
using NavStatus = uint32_t;

constexpr NavStatus kNavFailure = 1u << 31;
constexpr NavStatus kNavSuccess = 1u << 30;
constexpr NavStatus kNavInProgress = 1u << 29;
constexpr NavStatus kNavStatusDetailMask = 0x00ffffffu;

constexpr NavStatus kNavWrongMagic = 1u << 0;
constexpr NavStatus kNavWrongVersion = 1u << 1;
constexpr NavStatus kNavOutOfMemory = 1u << 2;
constexpr NavStatus kNavInvalidParam = 1u << 3;
constexpr NavStatus kNavBufferTooSmall = 1u << 4;
constexpr NavStatus kNavOutOfNodes = 1u << 5;
constexpr NavStatus kNavPartialResult = 1u << 6;

inline bool NavStatusSucceeded(NavStatus status) { return (status & kNavSuccess) != 0; }
inline bool NavStatusFailed(NavStatus status) { return (status & kNavFailure) != 0; }
inline bool NavStatusInProgress(NavStatus status) { return (status & kNavInProgress) != 0; }
inline bool NavStatusDetail(NavStatus status, NavStatus detail) { return (status & detail) != 0; }
