#pragma once
// The text shader every label draws with ("data\shaders\gbfont", vertex
// stage only): created by the first label draw, deleted at shutdown.
class ShaderProgram;

extern ShaderProgram* g_TextShader;

// Creates and loads the shader on the first call; the program (loaded or
// not: an unloaded one selects the fixed-function pipeline).
ShaderProgram* GetTextShader();
void ReleaseTextShader();
