#pragma once
// A check of an Ogg Vorbis file's setup headers before the file reaches the
// decoder library. The library takes some damaged setup headers (a codebook
// with no dimensions) and later divides by zero while decoding audio; such a
// file is refused here instead, like any other broken file.
//
// Every Vorbis stream of the file (each link of a chained file) is checked:
// its pages are read as the Ogg layer reads them (resynchronising past
// damage, skipping pages whose checksum is wrong), its header packets are
// put together, and the setup header's codebooks are parsed with every read
// bounded. A stream whose headers never complete passes: the library cannot
// decode it and refuses it itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>

// True when no Vorbis stream in the bytes has a setup header that is
// malformed, truncated or would make the decoder divide by zero.
bool VorbisSetupIsSafe(const uint8_t* data, size_t size);

// The same check over an open file, read from its start; the file is left
// back at its start. False also when the file cannot be read or rewound.
bool VorbisSetupIsSafe(FILE* file);
