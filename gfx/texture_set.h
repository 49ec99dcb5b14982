#pragma once
// Texture sets: a ".t3d" text list of equally sized images (one name a line,
// relative to the list's folder, slice 0 first, up to the first empty line)
// that becomes one volume texture. The count, width and height must be
// powers of two; all images have one channel (an alpha volume of the index
// bytes) or all have more (an RGBA volume). The whole volume may take no
// more memory than the largest single image a decoder accepts.
#include <string>

class Texture;

// Called by Texture::LoadFromFile for ".t3d" names. False leaves the
// texture empty. Names that climb out of the list's folder, or are
// absolute, are refused.
bool LoadVolumeTexture(Texture& texture, const std::string& listPath, bool mipmaps);
