/*
 * Runs small Lua files through LuaScript and checks what they do by way of host functions that the
 * fixture registers. A test writes a source file, loads it, resumes it, and then compares the
 * texts that record left in a shared list. That list is emptied before each test, and within a
 * test wherever earlier entries would get in the way. Later tests call script functions from the
 * host and look at the last diagnostic and the Lua stack, which must be empty again after each run
 * or call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "core/script/lua_script.h"
#include "support/scratch_dir.h"

namespace {

// Global because a Lua host function is a plain function pointer and cannot carry the test object
// with it.
std::vector<std::string> g_Recorded;

// record(...): every argument as "type:text".
int Record(lua_State* state) {
    LuaScript* script = LuaScript::FromState(state);
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i) {
        // The type first: reading a number as text turns it into a text.
        const std::string type = lua_typename(state, lua_type(state, i));
        // Nil is caught first so that it shows as "nil" and not as the fallback "?".
        const char* text = lua_isnil(state, i) ? "nil" : script->GetString(i, "?");
        g_Recorded.push_back(type + ":" + text);
    }
    return 0;
}

// Lua expects a yielding host function to return the yield's own result, so it is passed on
// unchanged.
int Pause(lua_State* state) { return LuaScript::FromState(state)->Yield(); }

// twice(x, y, z) -> 2x, 2y, 2z
int Twice(lua_State* state) {
    LuaScript* script = LuaScript::FromState(state);
    Vector3 v;
    // Reads arguments 1 to 3; the test that calls twice() without arguments expects zeros for
    // them.
    script->GetVector3(&v, 1);
    // The fourth argument comes back undoubled, or as 0.5 when absent, which shows the default of
    // GetNumber at work.
    const double fourth = script->GetNumber(4, 0.5);
    const float doubled[3] = {2 * v.x, 2 * v.y, 2 * v.z};
    script->PushVector3(doubled);
    script->PushNumber(static_cast<float>(fourth));
    // Lua takes this many values from the top of the stack as results: three from the vector and
    // one number.
    return 4;
}

class LuaScriptTest : public testing::Test {
protected:
    // The functions are registered before a test loads its file, so a script can call them from
    // its first line.
    void SetUp() override {
        g_Recorded.clear();
        m_script.RegisterFunction("record", &Record);
        m_script.RegisterFunction("pause", &Pause);
        m_script.RegisterFunction("twice", &Twice);
    }
    // Writing under a name already used replaces that file, which the reload test relies on.
    std::string Script(const std::string& name, const std::string& source) {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteWholeFile(path, source));
        return path;
    }
    ScratchDir m_dir;
    LuaScript m_script;
};

}  // namespace

// The six standard libraries, and no others (no os, no module loader).
TEST_F(LuaScriptTest, TheSixStandardLibrariesAreOpen) {
    // The script passes on the answers of type(), which are texts, so each entry begins with
    // "string:" and the part after it tells whether the library is there.
    ASSERT_TRUE(m_script.LoadFile(Script("libs.lua",
                                         "record(type(print), type(io.open), type(string.format), type(math.floor),\n"
                                         "       type(debug.traceback), type(table.insert), type(os), type(require),\n"
                                         "       type(package))\n")
                                      .c_str()));
    m_script.Resume();
    EXPECT_EQ(g_Recorded,
              (std::vector<std::string>{"string:function", "string:function", "string:function", "string:function",
                                        "string:function", "string:function", "string:nil", "string:nil",
                                        "string:nil"}));
}

TEST_F(LuaScriptTest, ResumeRunsUntilEachYield) {
    const std::string path = Script("steps.lua", "record('start')\npause()\nrecord('middle')\npause()\nrecord('end')\n");
    ASSERT_TRUE(m_script.LoadFile(path.c_str()));
    EXPECT_TRUE(m_script.IsLoaded());
    EXPECT_TRUE(g_Recorded.empty());  // loading runs nothing
    m_script.Resume();
    EXPECT_EQ(g_Recorded, (std::vector<std::string>{"string:start"}));
    // IsRunning is false while the script waits at a pause, so it does not mean that steps are
    // left to run.
    EXPECT_FALSE(m_script.IsRunning());
    // The first of these runs from the first pause to the second, the next from there to the end.
    m_script.Resume();
    m_script.Resume();
    EXPECT_EQ(g_Recorded, (std::vector<std::string>{"string:start", "string:middle", "string:end"}));
    m_script.Resume();  // ended: nothing more runs
    EXPECT_EQ(g_Recorded.size(), 3u);

    // Restart lets an ended script run again from its top, so "start" is recorded as the fourth
    // entry.
    m_script.Restart();
    m_script.Resume();
    EXPECT_EQ(g_Recorded.back(), "string:start");
    EXPECT_EQ(g_Recorded.size(), 4u);
    EXPECT_EQ(lua_gettop(m_script.GetState()), 0);  // reloads leave nothing on the stack
}

TEST_F(LuaScriptTest, FirstResumeLoadsTheFileAgain) {
    const std::string path = Script("again.lua", "record('old')\n");
    ASSERT_TRUE(m_script.LoadFile(path.c_str()));
    // The file changes between loading and the first Resume, and only "new" is recorded: the
    // source must therefore still exist when the script first runs.
    Script("again.lua", "record('new')\n");
    m_script.Resume();
    EXPECT_EQ(g_Recorded, (std::vector<std::string>{"string:new"}));
}

TEST_F(LuaScriptTest, LoadFailuresChangeNothing) {
    const std::string good = Script("good.lua", "record('good')\n");
    ASSERT_TRUE(m_script.LoadFile(good.c_str()));
    // One load fails for want of a file and one for its syntax; after both, the script keeps the
    // name and content of the good file and can still run it.
    EXPECT_FALSE(m_script.LoadFile(m_dir.File("missing.lua").c_str()));
    EXPECT_FALSE(m_script.LoadFile(Script("bad.lua", "this is not lua (").c_str()));
    EXPECT_FALSE(m_script.GetLastDiagnostic().empty());
    EXPECT_EQ(m_script.GetFileName(), good);
    m_script.Resume();
    EXPECT_EQ(g_Recorded, (std::vector<std::string>{"string:good"}));

    // A script that never loaded must accept Resume and a function call quietly; the size stays 1
    // from the entry recorded above.
    LuaScript fresh;
    EXPECT_FALSE(fresh.LoadFile(m_dir.File("missing.lua").c_str()));
    EXPECT_FALSE(fresh.IsLoaded());
    fresh.Resume();  // not loaded: nothing happens
    CallScriptFunction(&fresh, "record", "");
    EXPECT_EQ(g_Recorded.size(), 1u);
}

TEST_F(LuaScriptTest, ARunTimeErrorEndsTheRunButNotTheScript) {
    // Adding 1 to nil raises an error on the second line, so "after" is never recorded.
    ASSERT_TRUE(m_script.LoadFile(Script("err.lua", "record('before')\nlocal x = nil + 1\nrecord('after')\n").c_str()));
    m_script.Resume();
    EXPECT_EQ(g_Recorded, (std::vector<std::string>{"string:before"}));
    EXPECT_NE(m_script.GetLastDiagnostic().find("err.lua"), std::string::npos);
    // The list is not cleared in between, so the second "before" proves that the script ran again
    // after its error.
    m_script.Restart();
    m_script.Resume();
    EXPECT_EQ(g_Recorded, (std::vector<std::string>{"string:before", "string:before"}));
}

TEST_F(LuaScriptTest, CallPushesArgumentsAsValues) {
    ASSERT_TRUE(m_script.LoadFile(Script("calls.lua",
                                         "function spawn(a, b, c)\n"
                                         "  record(type(a), a, type(b), b, type(c), c)\n"
                                         "end\n")
                                      .c_str()));
    // Loading only compiles the file; spawn becomes a global when its body runs, so a call before
    // this would not find it.
    m_script.Resume();  // defines spawn
    g_Recorded.clear();
    // A %f takes a double, but %i takes a text such as "7" and turns it into a number. The script
    // records each argument's type and then its value, giving six entries for three arguments.
    CallScriptFunction(&m_script, "spawn", "%f%s%i", 2.5, "ab", "7");
    EXPECT_EQ(g_Recorded, (std::vector<std::string>{"string:number", "number:2.5", "string:string", "string:ab",
                                                    "string:number", "number:7"}));

    // A text that would be code if it were pasted into source stays a text.
    g_Recorded.clear();
    const char* hostile = "1) record('injected') --";
    CallScriptFunction(&m_script, "spawn", "%s", hostile);
    // Six entries again, as spawn records all three parameters; the two that were not passed are
    // nil, hence entry 3.
    ASSERT_EQ(g_Recorded.size(), 6u);
    EXPECT_EQ(g_Recorded[1], std::string("string:") + hostile);
    EXPECT_EQ(g_Recorded[3], "nil:nil");

    // Characters of the format other than codes are ignored.
    g_Recorded.clear();
    // Only %i and %f use up arguments here, so "x=" and ", y=" do not shift the values.
    CallScriptFunction(&m_script, "spawn", "x=%i, y=%f", "-3", 0.25);
    EXPECT_EQ(g_Recorded[1], "number:-3");
    EXPECT_EQ(g_Recorded[3], "number:0.25");

    // %i reads its text as atoi does: leading digits, else 0.
    struct Case {
        const char* text;
        const char* recorded;
    };
    // For " 12abc" the leading space is skipped and reading stops at the letter a, which gives 12.
    for (const Case c : {Case{"300", "number:300"}, Case{" 12abc", "number:12"}, Case{"abc", "number:0"},
                         Case{"65", "number:65"}}) {
        g_Recorded.clear();
        CallScriptFunction(&m_script, "spawn", "%i", c.text);
        ASSERT_EQ(g_Recorded.size(), 6u) << c.text;
        EXPECT_EQ(g_Recorded[1], c.recorded) << c.text;
    }
    EXPECT_EQ(lua_gettop(m_script.GetState()), 0);
}

TEST_F(LuaScriptTest, CallFailuresAreDiagnosedAndHarmless) {
    ASSERT_TRUE(m_script.LoadFile(Script("fail.lua", "function boom() error('bang') end\nnotfunc = 5\n").c_str()));
    m_script.Resume();
    // Three ways to fail: no such global, a global holding the number 5, and a function that
    // raises an error. Each leaves its own diagnostic and no rest on the stack.
    CallScriptFunction(&m_script, "nosuch", "%i", "1");
    EXPECT_NE(m_script.GetLastDiagnostic().find("Function not found, recheck please"), std::string::npos);
    CallScriptFunction(&m_script, "notfunc", "");
    EXPECT_NE(m_script.GetLastDiagnostic().find("Function not found"), std::string::npos);
    CallScriptFunction(&m_script, "boom", "");
    EXPECT_NE(m_script.GetLastDiagnostic().find("bang"), std::string::npos);
    EXPECT_EQ(lua_gettop(m_script.GetState()), 0);
    // The list holds this entry alone, so the failed calls recorded nothing and the script can
    // still be called.
    CallScriptFunction(&m_script, "record", "%s", "still fine");
    EXPECT_EQ(g_Recorded, (std::vector<std::string>{"string:still fine"}));
}

TEST_F(LuaScriptTest, VectorsAndNumbersCrossBothWays) {
    // Lua hands all results of the inner call to record: (1, 2.5, -3) gives 2, 5, -6 and the
    // default 0.5, and no arguments give 0, 0, 0 and 0.5.
    ASSERT_TRUE(m_script.LoadFile(Script("vec.lua", "record(twice(1, 2.5, -3))\nrecord(twice())\n").c_str()));
    m_script.Resume();
    EXPECT_EQ(g_Recorded, (std::vector<std::string>{"number:2", "number:5", "number:-6", "number:0.5", "number:0",
                                                    "number:0", "number:0", "number:0.5"}));
    g_Recorded.clear();
    CallScriptFunction(&m_script, "twice", "%f%f%f%f", 1.0, 1.0, 1.0, 4.0);  // host functions by name too
    EXPECT_TRUE(g_Recorded.empty());
}

TEST_F(LuaScriptTest, YieldOutsideARunReturnsZero) {
    // With no run to suspend, Yield gives 0 and leaves a diagnostic.
    EXPECT_EQ(m_script.Yield(), 0);
    EXPECT_FALSE(m_script.GetLastDiagnostic().empty());
}

// The match is exact in length and case, and a null pointer counts as false.
TEST(LuaText, IsTrueText) {
    EXPECT_TRUE(IsTrueText("true"));
    EXPECT_FALSE(IsTrueText("truest"));
    EXPECT_FALSE(IsTrueText("True"));
    EXPECT_FALSE(IsTrueText(""));
    EXPECT_FALSE(IsTrueText(nullptr));
}
