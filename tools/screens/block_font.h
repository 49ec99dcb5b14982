#pragma once
// A 5 x 7 block font for the generated title art, tiles and logo: each
// glyph is seven rows of five cells, '#' filled.
#include <cstring>

namespace block_font {

constexpr int kCols = 5;
constexpr int kRows = 7;

struct Glyph {
    char letter;
    const char* rows[kRows];
};

inline const Glyph* Find(char letter) {
    static const Glyph kGlyphs[] = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
        {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    };
    for (const Glyph& g : kGlyphs)
        if (g.letter == letter) return &g;
    return nullptr;
}

// Whether cell (col, row) of the letter is filled; false outside it.
inline bool Filled(char letter, int col, int row) {
    const Glyph* g = Find(letter);
    if (!g || col < 0 || row < 0 || col >= kCols || row >= kRows) return false;
    return g->rows[row][col] == '#';
}

// Cells a text takes, one blank column between letters (a space takes a
// letter's width).
inline int TextCols(const char* text) {
    const int n = static_cast<int>(std::strlen(text));
    return n > 0 ? n * (kCols + 1) - 1 : 0;
}

// The filled state of a cell of a whole text.
inline bool TextFilled(const char* text, int col, int row) {
    if (col < 0) return false;
    const int letter = col / (kCols + 1), inner = col % (kCols + 1);
    if (letter >= static_cast<int>(std::strlen(text)) || inner == kCols) return false;
    return Filled(text[letter], inner, row);
}

}  // namespace block_font
