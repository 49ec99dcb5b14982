/*
 * Seeds from the clock, so random sequences normally differ between runs.
 */
#include "core/sys/startup.h"

#include "core/math/random.h"
#include "platform/time.h"

void InitRandomAndFileDialogs() { RandomSeed(PlatformTimeGetTime()); }
