#pragma once
// Paths the model code builds from file contents. Game paths use '\'.
#include <string>

// A texture path read from a model or its cache: a safe game path inside
// data\ (no "..", no drive, not absolute).
bool IsModelTexturePath(const std::string& path);

// "gen\" + the model path without its extension + ".bmbm"; "" when the
// model path is not a safe game path (the cache must stay inside gen\).
std::string ModelCachePath(const std::string& modelPath);

// The text after the last '\' (the whole text when there is none).
std::string ModelPathFileName(const std::string& path);
