// Pixel arithmetic behind text recognition: grey/colour conversion, background flattening,
// sharpening, quarter turns, and the measures that tell a document from a photo.
// Pure functions: buffers or text in, a new buffer or a number out; nothing is kept.
//
// Colour buffers are 8-bit BGRA with premultiplied alpha, rows packed (a trailing partial pixel
// is ignored). Grey buffers are one byte per pixel, their width and height passed beside them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vantry::imageprep {

using Bytes = std::vector<uint8_t>;
using View = std::span<const uint8_t>;

// A grey buffer with its size, as a quarter turn gives it back.
struct GrayImage {
    Bytes pixels;
    size_t width = 0;
    size_t height = 0;
};

// Luma (299 R + 587 G + 114 B) / 1000 of every whole pixel.
Bytes to_gray(View bgra);
// Each grey value g becomes blue = green = red = g, alpha 255.
Bytes gray_to_bgra(View gray);
// Flattens the background per 32-pixel tile, then stretches contrast between the 1 % and 99 %
// levels. A malformed buffer (length not w × h, or a zero side) comes back unchanged.
Bytes normalize_document(View gray, size_t width, size_t height);
// 5 × centre minus the four neighbours on interior pixels; borders and images of 2 pixels or
// fewer on a side are copied.
Bytes sharpen(View gray, size_t width, size_t height);
// Quarter turn clockwise; the buffer must hold at least width × height bytes.
GrayImage rotate90(View gray, size_t width, size_t height);
// Share of every seventh pixel that is bright (relative to the 95th percentile) and colourless.
float paper_ratio(View bgra);
// Share of identical neighbour pairs (every third row, every other pair); high on synthetic
// images, low on camera photographs.
float flat_ratio(View bgra, size_t width, size_t height);
// How unevenly the picture is lit: the spread in luma levels between the brighter and darker
// tiles of an 8 × 8 grid (each tile's 90th percentile; the extreme tenth on either side left
// out). A few levels on a scanned page, white or grey, noisy or not; many on a photograph, with
// its light falling off and its surroundings. 0 for an image smaller than the grid.
int light_spread(View bgra, size_t width, size_t height);
// Tokens between white space with at least 3 letters making up at least 70 % of the token.
size_t word_score(std::string_view utf8);
// Lines (split at line feeds) holding at least one word-like token.
size_t text_lines(std::string_view utf8);

}  // namespace vantry::imageprep
