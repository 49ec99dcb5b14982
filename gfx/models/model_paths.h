#pragma once
// Paths the model code builds from file contents, and the reading of its
// files. Game paths use '\'.
#include <cstddef>
#include <string>

// A texture path read from a model or its cache: a safe game path inside
// data\ (no "..", no drive, not absolute).
bool IsModelTexturePath(const std::string& path);

// "gen\" + the model path without its extension + ".bmbm"; "" when the
// model path is not a safe game path (the cache must stay inside gen\).
std::string ModelCachePath(const std::string& modelPath);

// The text after the last '\' (the whole text when there is none).
std::string ModelPathFileName(const std::string& path);

// Every byte of a model or cache file. False when it cannot be opened or
// read, or holds more than maxBytes (nothing is kept then).
bool ReadModelFile(const std::string& gamePath, size_t maxBytes, std::string* out);
