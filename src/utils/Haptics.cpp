/*
 * Counts impact requests in one process-wide number that starts at zero.
 */
#include "utils/Haptics.h"

namespace {
int g_mediumImpacts = 0;
}

void Haptics::mediumImpact()
{
    ++g_mediumImpacts;
}

int Haptics::mediumImpactCount()
{
    return g_mediumImpacts;
}
