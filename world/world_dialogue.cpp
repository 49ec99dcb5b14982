// The world's two ways into its dialogue queue.
#include "world/dialogue_script.h"
#include "world/world.h"

bool World::LoadDialogue(const std::string& path) {
    ScopedLock hold(lock);
    return LoadDialogueScript(dialogue, path);
}

void World::QueueDialogueLine(float duration, const char* format, const char* arguments) {
    ScopedLock hold(lock);
    ::QueueDialogueLine(dialogue, duration, format, arguments);
}
