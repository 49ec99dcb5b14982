/*
 * Defines both global logs with empty bodies, so format strings are never parsed.
 */
#include "core/sys/log_file.h"

LogFile g_ErrorLog("_error.txt");
LogFile g_StatLog("_stat.txt");

LogFile::LogFile(const std::string&) {}

LogFile::~LogFile() = default;

void LogWrite(LogFile&, const std::string&) {}

void LogWrite(LogFile&, const char*, ...) {}
