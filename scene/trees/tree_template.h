#pragma once
// The shared template the procedural trees are grown from, loaded once at
// start-up and released at shutdown.

void LoadTreeTemplate();
void ReleaseTreeTemplate();
