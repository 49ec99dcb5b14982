#pragma once
// A Lua interpreter for game scripts: loads a script file and runs it as a
// coroutine that can yield back to the game and be resumed; the game
// registers host functions, exchanges numbers, texts and 3-vectors with the
// script and calls its global functions by name. Scripts get the base, io,
// string, math, debug and table libraries: they are the game's own data.
#include <string>

#include "core/math/types.h"

struct lua_State;
using LuaHostFunction = int (*)(lua_State*);

class LuaScript {
public:
    LuaScript();
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // Compiles the file (a game path); nothing runs yet. On success the file
    // becomes the script's and a reload is pending; on failure nothing changes.
    bool LoadFile(const char* fileName);
    // Runs the script until it yields or ends. The first resume after a load
    // loads the file again and starts it from the top.
    void Resume();
    // From a host function the script called: suspends the script. Use as
    // `return script->Yield();`. Returns 0 when the script is not running.
    int Yield();
    // The next Resume starts the script again from the top.
    void Restart();

    // A global function of the script that runs the host function.
    bool RegisterFunction(const char* name, LuaHostFunction function);

    // Argument access for host functions (stack indices of the calling
    // script); a missing or nil argument gives the default.
    const char* GetString(int index, const char* defaultValue);
    double GetNumber(int index, double defaultValue);
    void GetVector3(Vector3* out, int index);
    void PushString(const char* text);
    void PushNumber(float value);
    void PushVector3(const float v[3]);

    bool IsLoaded() const { return m_loaded; }
    bool IsRunning() const { return m_running; }
    const std::string& GetFileName() const { return m_fileName; }
    // The text of the last failure (load, run or call); "" when none yet.
    const std::string& GetLastDiagnostic() const { return m_lastDiagnostic; }
    lua_State* GetState() const { return m_state; }
    // The script a host function was called from (null for foreign states).
    static LuaScript* FromState(lua_State* state);

private:
    friend void CallScriptFunction(LuaScript* script, const char* name, const char* format, ...);
    void Diagnose(const std::string& text);

    lua_State* m_state;       // globals and the libraries
    lua_State* m_current;     // the state host functions talk to right now
    lua_State* m_coroutine = nullptr;  // runs the loaded chunk
    int m_coroutineRef;       // keeps the coroutine alive
    bool m_loaded = false;
    bool m_running = false;
    bool m_reloadPending = false;
    std::string m_fileName;
    std::string m_lastDiagnostic;
};

// Calls the script's global function name with the arguments described by
// format: %f a double, %s a zero-terminated text, %i a zero-terminated
// text holding an integer (read as atoi reads it, and passed as that
// number); other characters are ignored. The arguments reach the function as Lua values
// (never as source text). Nothing happens when no script is loaded.
void CallScriptFunction(LuaScript* script, const char* name, const char* format, ...);

// True when text is exactly "true".
bool IsTrueText(const char* text);
