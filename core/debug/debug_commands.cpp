// The console's commands: the input line, help and reload.
#include <string>
#include <vector>

#include "core/debug/debug_pane.h"
#include "core/debug/debug_reload.h"
#include "core/sys/string_utils.h"

namespace {

// Help text only: FindState accepts names through DebugStateFromName, not through this list, so a
// state added there is not listed until it is written here too.
const char* const kValidStates =
    "  valid states:  time, debugcam, ai, sound, synth, fast, slow, wireframe, debugterrain, draw, "
    "update, sphere, box, quad, drawui, unkillable, culling, shadowvolumes, menulayout";

}  // namespace

// Takes the first word as the command, matched exactly and with case, and the second as its
// argument; further words are ignored. For "enable ai now" the words are enable, ai and now, so
// FindState("ai") gives the flag that is set to true. The lock is held for the whole command
// except a reload, and the calls made here that lock again rely on it being recursive.
void DebugPane::ExecuteCommand() {
    bool reload = false;
    std::string thingy;
    {
        ScopedLock lock(g_DebugPaneLock);
        // Only an immediate repeat is left out. With the history a, b, entering b again still
        // leaves two entries, while entering a stores a third and sets the index to 3, one past
        // the newest.
        if (m_history.empty() || m_history.back() != m_inputLine) {
            m_history.push_back(m_inputLine);
            m_historyIndex = static_cast<int>(m_history.size());
        }
        std::vector<std::string> words;
        SplitString(m_inputLine, words, " \t\n");
        // Logged before the command runs, so that its output follows the line that caused it.
        AddLogLine(m_inputLine, CommandBlue());

        if (!words.empty()) {
            const std::string& command = words[0];
            const bool hasArgument = words.size() > 1;
            // Stays empty when there is no second word, which Help takes as a request for the
            // command list.
            const std::string argument = hasArgument ? words[1] : std::string();
            if (command == "enable") {
                if (!hasArgument) {
                    AddLogLine("Need a state name for enable.");
                } else if (std::atomic<bool>* state = FindState(argument)) {
                    // A null state needs no message here, because FindState has already logged the
                    // unknown name.
                    state->store(true);
                }
            } else if (command == "disable") {
                if (!hasArgument) {
                    AddLogLine("Need a state name for disable.");
                } else if (std::atomic<bool>* state = FindState(argument)) {
                    state->store(false);
                }
            } else if (command == "check") {
                if (!hasArgument) {
                    AddLogLine("Need a state name for check.");
                } else if (std::atomic<bool>* state = FindState(argument)) {
                    AddLogLine(state->load() ? "enabled" : "disabled");
                }
            } else if (command == "show") {
                if (hasArgument) {
                    SetHookShown(argument, true);
                } else {
                    AddLogLine("Need a hook name for show.");
                }
            } else if (command == "hide") {
                if (hasArgument) {
                    SetHookShown(argument, false);
                } else {
                    AddLogLine("Need a hook name for hide.");
                }
            } else if (command == "reload") {
                if (hasArgument) {
                    // Run after the console's lock is released: the reload
                    // takes the renderer's locks, which are always taken
                    // before the console's, never after.
                    reload = true;
                    // Copied to the outer string because argument ends with this block, before the
                    // reload runs.
                    thingy = argument;
                } else {
                    AddLogLine("Need a thingy name for reload.");
                }
            } else if (command == "help") {
                Help(argument);
            } else if (command == "options") {
                // Recognised; does nothing.
            } else {
                AddLogLine("Unknown Command");
            }
        }
        m_inputLine.clear();
    }
    if (reload) Reload(thingy);
}

// Chooses the text by the exact topic name. Each AddLogLine takes the console's lock itself, so
// this works both from ExecuteCommand, which already holds it, and from a direct call.
void DebugPane::Help(const std::string& topic) {
    if (topic.empty()) {
        // The whole list is one log entry with line breaks inside it, so it uses one of the
        // kLogLines places.
        AddLogLine(
            "Commands:\n  help [command]\n  enable [state]\n  disable [state]\n  check [state]\n"
            "  show [hook]\n  hide [hook]\n  reload [thingy]\n  options");
    } else if (topic == "enable") {
        AddLogLine("Enables a state.");
        AddLogLine(kValidStates);
    } else if (topic == "disable") {
        AddLogLine("Disables a state.");
        AddLogLine(kValidStates);
    } else if (topic == "check") {
        AddLogLine("Checks if a state is enabled or disabled.");
        AddLogLine(kValidStates);
    } else if (topic == "show") {
        AddLogLine("Shows the value of a hooked variable in real-time.");
        // Built from the hooks registered at this moment, shown or not, so a hook appears here
        // only after its first registration.
        AddLogLine("  current hooks:  " + GetHookNames());
    } else if (topic == "hide") {
        AddLogLine("Hides a shown hooked variable.");
        AddLogLine("  current hooks:  " + GetHookNames());
    } else if (topic == "reload") {
        AddLogLine("Reloads all CURRENTLY loaded instances of a thingy.\n");
        AddLogLine("  valid thingies:  shaders pools asyncpools");
    } else if (topic == "help") {
        AddLogLine("You need help...");
    } else if (topic == "me") {
        AddLogLine("I'm sorry... if your asking that to me though, you're beyond help.");
    } else {
        AddLogLine("Unknown help target.");
    }
}

// ExecuteCommand calls this once its own lock scope has closed, and a direct caller must not hold
// g_DebugPaneLock either. Both pool branches pass the same mask and differ only in the function
// they call.
void DebugPane::Reload(const std::string& thingy) {
    if (thingy == "shaders") {
        AddLogLine("shaders thingy not available in Release.");
    } else if (thingy == "pools") {
        RebuildRenderPoolsNow(kAllRenderPoolsMask);
    } else if (thingy == "asyncpools") {
        RequestRenderPoolRebuild(kAllRenderPoolsMask);
    } else {
        // An unknown name changes nothing but the log, where it is shown in light red.
        AddLogLine("Thingy name not found: " + thingy, LightRed());
    }
}
