// label.h - short labels for pictures in a small bitmap font, any text made readable in ASCII
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A filled rectangle of a label: X0 <= x < X1, Y0 <= y < Y1, one unit a pixel.
struct LabelRect {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// A line of label text is this many pixels high, descenders included.
inline constexpr int LabelHeight = 9;

// UTF-8 text as printable ASCII: the letters of Latin-1 and of code page 437 as their plain
// letters ("e" for "é", "ss" for "ß", "AE" for "Æ"), the other signs of both as the nearest
// ASCII ("1/2", "+-"), control codes as spaces; only what neither set holds, or a byte that is
// not UTF-8, becomes '?'.
std::string LabelAscii(std::string_view Utf8);

// The width in pixels of Text, and Text in ASCII cut to at most Width pixels.
int LabelWidth(std::string_view Utf8);
std::string LabelFitted(std::string_view Utf8, int Width);

// The rectangles that draw Text (one line) with its top-left corner at (X, Y).
std::vector<LabelRect> LabelRects(int X, int Y, std::string_view Utf8);
