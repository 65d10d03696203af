/*
 * Each pulse adds one to a plain process-wide counter, which nothing here resets or locks.
 */
#include "base/Haptics.h"

namespace {
int g_mediumImpacts = 0;
int g_lightImpacts = 0;
}

void Haptics::mediumImpact()
{
    ++g_mediumImpacts;
}

int Haptics::mediumImpactCount()
{
    return g_mediumImpacts;
}

void Haptics::lightImpact()
{
    ++g_lightImpacts;
}

int Haptics::lightImpactCount()
{
    return g_lightImpacts;
}
