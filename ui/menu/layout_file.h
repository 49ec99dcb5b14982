#pragma once
// The menu layout file: up to nine sections of widget rows, found by their
// key line wherever they stand:
//
//   Buttons                           the key line
//   cnt: 2                            a word, a tab or space, the row count
//   cl  id  pos(x,y)  dim(x,y)  hide  text      a header line (ignored)
//   0   2   (0.40,0.45)  (220,32)  0  Campaign  rows, columns split at TABs
//
// Numbers are also split at ',', '(' and ')', and runs of delimiters count
// as one. Positions are fractions of the display, sizes pixels (for sprites
// with images, scale factors). This file turns text into rows and rows into
// text; Menu (menu.h) turns rows into widgets and back.
#include <cstdint>
#include <string>
#include <vector>

class DataTextReader;

enum LayoutSection : int {
    kSectionButtons = 0,
    kSectionDropDowns,
    kSectionTextBoxes,
    kSectionSprites,
    kSectionButtons3D,
    kSectionPlain,
    kSectionHeading,
    kSectionCheckBoxes,
    kSectionSliders,
    kLayoutSectionCount
};

// "Buttons", "DropDowns", ... in the order above.
const char* LayoutSectionKey(LayoutSection section);

// Bounds the reader holds a file to; values outside are reported and
// clamped (positions and sizes) or dropped (items past the limit).
constexpr float kMaxLayoutFraction = 8.0f;   // |x|, |y| as display fractions
constexpr float kMaxLayoutPixels = 16384.0f;  // widths and heights
constexpr float kMaxLayoutScale = 256.0f;     // sprite scale factors
constexpr int kMaxLayoutItems = 256;          // items, options or frames of a row
constexpr uint32_t kMaxLayoutBars = 1000;     // slider steps

// The text a text box with no text is written as (and read back as).
extern const char* const kLayoutEmptyText;  // "<NONE>"

struct LayoutRow {
    LayoutSection section = kSectionButtons;
    int group = 0;
    int id = 0;
    float x = 0.0f, y = 0.0f;  // fractions of the display
    float w = 0.0f, h = 0.0f;  // pixels, or a sprite's scale
    bool hidden = false;
    std::string text;                // text, or a drop-down's caption
    std::vector<std::string> items;  // drop-down items, sprite images, check-box options
    uint32_t bars = 0;               // sliders
};

// Every section present, in the section order, rows in file order. Damage
// is reported as "file:line: ..." and read as the nearest sane row: a
// missing number is 0, a missing text empty, a count larger than the rows
// present reads the rows there are.
std::vector<LayoutRow> ReadLayoutRows(DataTextReader& in);

// The whole file: all nine sections in order (each after the first behind
// an empty line), each with its count, header and the given rows of that
// section in the given order. Texts are written so that they read back the
// same: characters that would split their column become spaces.
std::string WriteLayoutRows(const std::vector<LayoutRow>& rows);
