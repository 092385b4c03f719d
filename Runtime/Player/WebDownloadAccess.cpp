/*
 * Holds one access table; setting it overwrites every entry, null ones included.
 */
#include "Runtime/Player/WebDownloadAccess.h"

namespace
{
WebDownloadAccess g_WebDownloadAccess;
} // namespace

void SetWebDownloadAccess(const WebDownloadAccess& access) { g_WebDownloadAccess = access; }
const WebDownloadAccess& GetWebDownloadAccess() { return g_WebDownloadAccess; }
