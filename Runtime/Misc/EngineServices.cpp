/*
 * Holds the single service table, whose members start out null.
 */
#include "Runtime/Misc/EngineServices.h"

EngineServices& GetEngineServices()
{
    static EngineServices s_Services;
    return s_Services;
}
