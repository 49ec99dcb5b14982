#pragma once
// Named log files. Every log is silent: the name is kept for the reader of
// the code, no file is created and nothing written reaches a file.
#include <string>

class LogFile {
public:
    explicit LogFile(const std::string& fileName);
    virtual ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
};

// Both discard what they are given.
void LogWrite(LogFile& log, const std::string& text);
void LogWrite(LogFile& log, const char* format, ...);

extern LogFile g_ErrorLog;  // "_error.txt"
extern LogFile g_StatLog;   // "_stat.txt"
