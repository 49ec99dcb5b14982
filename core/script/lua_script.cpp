/*
 * Compiles a script file and runs it on a coroutine, while the globals and libraries live in the
 * main state. Resume makes the coroutine the current state, so the argument getters and push
 * methods work on the stack of the script that called the host function; CallScriptFunction does
 * the same with the main state, and both put the previous state back. After a load or a restart a
 * flag is left for the next Resume, which compiles the file again and begins at the top. Failures
 * go through Diagnose, which keeps the last text and logs it.
 */
#include "core/script/lua_script.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/sys/log_file.h"
#include "platform/files.h"

namespace {

// Address used as the registry key of the owning LuaScript.
const char kOwnerKey = 0;

// Leaves the value on the stack; the callers clear it. An error value that is neither text nor
// number, such as a table, has no text and gives the fallback.
std::string TopMessage(lua_State* state) {
    const char* message = lua_tostring(state, -1);
    return message ? message : "(no message)";
}

}  // namespace

LuaScript::LuaScript() : m_state(luaL_newstate()), m_current(nullptr), m_coroutineRef(LUA_NOREF) {
    // Outside a resume the getters and push methods address the main state.
    m_current = m_state;
    if (!m_state) return;
    // The standard libraries scripts are written against, in this order.
    static const luaL_Reg kLibraries[] = {
        {"", luaopen_base},
        {LUA_IOLIBNAME, luaopen_io},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_DBLIBNAME, luaopen_debug},
        {LUA_TABLIBNAME, luaopen_table},
    };
    // Lua 5.1 library openers have to be called through Lua, with the library name as their
    // argument, and not directly from C++.
    for (const luaL_Reg& library : kLibraries) {
        lua_pushcfunction(m_state, library.func);
        lua_pushstring(m_state, library.name);
        lua_call(m_state, 1, 0);
    }
    // The key is the address of kOwnerKey, not its value, so no other registry entry can collide
    // with it.
    lua_pushlightuserdata(m_state, const_cast<char*>(&kOwnerKey));
    lua_pushlightuserdata(m_state, this);
    lua_settable(m_state, LUA_REGISTRYINDEX);
    lua_settop(m_state, 0);
}

LuaScript::~LuaScript() {
    // This also frees the coroutine, which belongs to the main state.
    if (m_state) lua_close(m_state);
}

// Works from a coroutine's state too, since coroutines share the registry of their main state.
// Without an entry the lookup gives nil, which lua_touserdata turns into null.
LuaScript* LuaScript::FromState(lua_State* state) {
    if (!state) return nullptr;
    lua_pushlightuserdata(state, const_cast<char*>(&kOwnerKey));
    lua_gettable(state, LUA_REGISTRYINDEX);
    void* owner = lua_touserdata(state, -1);
    lua_pop(state, 1);
    return static_cast<LuaScript*>(owner);
}

void LuaScript::Diagnose(const std::string& text) {
    m_lastDiagnostic = text;
    LogWrite(g_ErrorLog, text);
}

bool LuaScript::LoadFile(const char* fileName) {
    if (!m_state || !fileName) return false;
    const std::string name = fileName;  // may be m_fileName itself
    // Each load starts from an empty stack, so reloads leave nothing behind.
    lua_settop(m_state, 0);
    if (luaL_loadfile(m_state, HostPath(name).c_str()) != 0) {
        Diagnose(TopMessage(m_state) + "\n");
        lua_settop(m_state, 0);
        return false;
    }
    // The chunk runs on a coroutine of its own: an error ends that
    // coroutine, never the state the game talks to.
    if (m_coroutineRef != LUA_NOREF) luaL_unref(m_state, LUA_REGISTRYINDEX, m_coroutineRef);
    lua_State* coroutine = lua_newthread(m_state);
    // luaL_ref pops the thread and anchors it in the registry; otherwise the garbage collector
    // could free it while m_coroutine points to it. That leaves the compiled chunk on top, and the
    // move hands it to the coroutine as the function its first resume starts.
    m_coroutineRef = luaL_ref(m_state, LUA_REGISTRYINDEX);
    lua_xmove(m_state, coroutine, 1);
    lua_settop(m_state, 0);
    m_coroutine = coroutine;
    m_fileName = name;
    m_loaded = true;
    m_reloadPending = true;
    return true;
}

void LuaScript::Resume() {
    if (!m_loaded || !m_state) return;
    if (m_running) Diagnose(m_fileName + " - Resume while the script is running\n");
    if (m_reloadPending) {
        // LoadFile raises the pending flag itself, so the flag is cleared after the call. If
        // compiling fails, the earlier coroutine stays in place and is the one tested below.
        LoadFile(m_fileName.c_str());
        m_reloadPending = false;
    }
    lua_State* coroutine = m_coroutine;
    if (!coroutine) return;
    const int status = lua_status(coroutine);
    // Two states can be resumed: suspended in a yield, or fresh, with status 0 and the chunk still
    // on the stack. A finished coroutine also has status 0, but its stack was emptied at the end
    // of Resume; one that failed keeps its error status.
    if (status != LUA_YIELD && !(status == 0 && lua_gettop(coroutine) > 0)) {
        Diagnose(m_fileName + " - the script has ended\n");
        return;
    }
    lua_State* previous = m_current;
    m_current = coroutine;
    m_running = true;
    const int result = lua_resume(coroutine, 0);
    m_running = false;
    m_current = previous;
    if (result == LUA_YIELD) return;
    if (result != 0) Diagnose(m_fileName + " - " + TopMessage(coroutine) + "\n");
    lua_settop(coroutine, 0);  // ended: its results or error are dropped
}

int LuaScript::Yield() {
    if (!m_running) {
        Diagnose(m_fileName + " - Yield while the script is not running\n");
        return 0;
    }
    m_running = false;
    // The suspension takes effect when the host function returns this value. No values are passed
    // in either direction, so the script's call yields no results when it continues.
    return lua_yield(m_current, 0);
}

void LuaScript::Restart() {
    m_running = false;
    m_reloadPending = true;
}

bool LuaScript::RegisterFunction(const char* name, LuaHostFunction function) {
    if (!m_state || !name || !function) return false;
    lua_pushstring(m_state, name);
    lua_pushcclosure(m_state, function, 0);
    // Coroutines see the globals of the main state, so a registration outlasts reloads.
    lua_settable(m_state, LUA_GLOBALSINDEX);
    return true;
}

const char* LuaScript::GetString(int index, const char* defaultValue) {
    // An argument of the wrong type, such as a table, raises a Lua error and does not give the
    // default. The text belongs to Lua and is guaranteed only while the argument stays on the
    // stack.
    return luaL_optlstring(m_current, index, defaultValue, nullptr);
}

double LuaScript::GetNumber(int index, double defaultValue) {
    return static_cast<double>(luaL_optnumber(m_current, index, static_cast<lua_Number>(defaultValue)));
}

// Takes three consecutive arguments: index 2 reads 2, 3 and 4, each of them 0 when missing.
void LuaScript::GetVector3(Vector3* out, int index) {
    out->x = static_cast<float>(luaL_optnumber(m_current, index, 0));
    out->y = static_cast<float>(luaL_optnumber(m_current, index + 1, 0));
    out->z = static_cast<float>(luaL_optnumber(m_current, index + 2, 0));
}

void LuaScript::PushString(const char* text) { lua_pushstring(m_current, text); }

void LuaScript::PushNumber(float value) { lua_pushnumber(m_current, static_cast<lua_Number>(value)); }

void LuaScript::PushVector3(const float v[3]) {
    // These are three separate values, so a host function that returns the vector must report 3
    // results.
    for (int i = 0; i < 3; ++i) lua_pushnumber(m_current, static_cast<lua_Number>(v[i]));
}

void CallScriptFunction(LuaScript* script, const char* name, const char* format, ...) {
    if (!script || !script->m_loaded || !script->m_state || !name) return;
    lua_State* state = script->m_state;
    // The exits below restore this height, so values already on the main stack survive the call.
    const int base = lua_gettop(state);
    lua_getfield(state, LUA_GLOBALSINDEX, name);
    if (!lua_isfunction(state, -1)) {
        lua_settop(state, base);
        script->Diagnose(script->m_fileName + " - Function not found, recheck please\n");
        return;
    }
    // The arguments go on the stack as values: a text argument can never
    // become code.
    int count = 0;
    va_list args;
    va_start(args, format);
    // "%f, %i" takes a double and then a text, skipping the comma and the blank. Nothing checks
    // the caller's arguments against the format, so type and order must match. An unknown code
    // such as %d consumes no argument.
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') continue;
        const char code = *++p;
        if (code == '\0') break;
        if (code != 'f' && code != 's' && code != 'i') continue;
        // When the stack cannot grow, the function is called with the arguments pushed so far.
        if (!lua_checkstack(state, 1)) break;
        if (code == 'f') {
            lua_pushnumber(state, static_cast<lua_Number>(va_arg(args, double)));
        } else if (code == 's') {
            lua_pushstring(state, va_arg(args, const char*));  // null gives nil
        } else {
            // An integer given as its decimal text.
            const char* text = va_arg(args, const char*);
            lua_pushinteger(state, static_cast<lua_Integer>(text ? std::atoi(text) : 0));
        }
        ++count;
    }
    va_end(args);
    lua_State* previous = script->m_current;
    script->m_current = state;
    // The protected call turns a script error into a message on the stack, which is read before
    // the stack is cut back.
    const int result = lua_pcall(state, count, 0, 0);
    script->m_current = previous;
    if (result != 0)
        script->Diagnose(script->m_fileName + " - Function not found, recheck please\n" + TopMessage(state) + "\n");
    lua_settop(state, base);
}

bool IsTrueText(const char* text) { return text && std::strcmp(text, "true") == 0; }
