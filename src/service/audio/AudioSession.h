#pragma once

// The platform audio session that is activated before playback starts. Linux
// has none; the seam stays so a desktop inhibitor could sit here later.
class AudioSession
{
public:
    // Throws on failure; the caller logs it and plays on.
    static void activate();
};
