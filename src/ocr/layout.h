// Puts recognised lines back into reading order: rows by vertical position, each row left to
// right. Engines often return form and invoice columns one after the other.
#pragma once
#include <string>
#include <vector>

namespace vantry::ocr {

// One recognised line in the pixel coordinates of its bitmap (y grows downwards). A line
// without words keeps the start values, which the layout drops.
struct Piece {
    std::string text;
    float top;
    float bottom;
    float left;
};

Piece empty_piece(std::string text);
std::string layout_text(std::vector<Piece> pieces);

}  // namespace vantry::ocr
