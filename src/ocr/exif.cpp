/*
 * Finds the orientation tag through a small random-access reader, over memory or a file. For a
 * JPEG it steps from segment to segment to the Exif block, whose payload is itself a TIFF
 * structure and goes to the same directory parser as a TIFF file. That parser also reports where
 * the value lies and in which byte order, so that the TIFF entry point can overwrite it in place.
 * A failed read or an unexpected value gives upright.
 */
#include "ocr/exif.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace vantry::ocr::imp {

namespace {

constexpr int kUpright = 1;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
// Ends the walk through a file of endless segments; fill bytes count as rounds too.
constexpr int kMaxSegments = 256;

// Random access to an image's bytes; a read past the end fails.
class Source {
public:
    virtual ~Source() = default;
    virtual bool read(uint64_t offset, void* out, size_t n) = 0;
};

class MemorySource : public Source {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    bool read(uint64_t offset, void* out, size_t n) override {
        // Subtracting after the first test avoids the overflow that offset + n could have.
        if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
        std::memcpy(out, bytes_.data() + offset, n);
        return true;
    }

private:
    std::string_view bytes_;
};

class FileSource : public Source {
public:
    explicit FileSource(const std::string& path) : in_(path, std::ios::binary) {}
    bool read(uint64_t offset, void* out, size_t n) override {
        // A read past the end leaves the stream failed, and seeking would then fail as well.
        // Clearing it lets the next read start afresh.
        if (!in_) in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
        return in_.good() && static_cast<size_t>(in_.gcount()) == n;
    }

private:
    std::ifstream in_;
};

struct Order {
    bool little;
    uint16_t u16(const uint8_t* p) const { return little ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]); }
    // Each byte is widened before its shift, since shifting an int by 24 could reach the sign bit.
    uint32_t u32(const uint8_t* p) const {
        return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                      : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }
};

struct Tag {
    int orientation = kUpright;
    uint64_t value_at = 0;  // offset of the tag's value; 0 when there is no usable tag
    bool little = true;
};

// Tag 274 of the first image directory of a TIFF structure.
Tag tiff_orientation(Source& src) {
    uint8_t header[8];
    if (!src.read(0, header, sizeof header)) return {};
    // Any first byte but 'I' is taken as big-endian for the moment; the next line refuses
    // everything except "II" and "MM".
    Order order{header[0] == 'I'};
    if (!(header[0] == header[1] && (header[0] == 'I' || header[0] == 'M'))) return {};
    if (order.u16(header + 2) != 42) return {};
    const uint64_t ifd = order.u32(header + 4);
    uint8_t count_bytes[2];
    if (!src.read(ifd, count_bytes, 2)) return {};
    const uint16_t count = order.u16(count_bytes);
    // The count has 16 bits, so this is at most 65535 * 12 = 786420 bytes.
    std::vector<uint8_t> entries(size_t(count) * 12);
    if (!src.read(ifd + 2, entries.data(), entries.size())) return {};
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* e = &entries[size_t(i) * 12];
        if (order.u16(e) != kOrientationTag) continue;
        if (order.u16(e + 2) != kShortType || order.u32(e + 4) < 1) return {};
        // A single short fits in the entry's own value field, at byte 8, so there is no offset to
        // follow.
        const uint16_t v = order.u16(e + 8);
        if (v < 1 || v > 8) return {};
        // For a directory at 8 and the third entry, the value is at 8 + 2 + 24 + 8 = 42.
        return {v, ifd + 2 + size_t(i) * 12 + 8, order.little};
    }
    return {};
}

// The "Exif" APP1 segment before the first scan.
int jpeg_orientation(Source& src) {
    // Starts behind the two-byte start-of-image marker.
    uint64_t pos = 2;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        uint8_t m[2];
        if (!src.read(pos, m, 2) || m[0] != 0xFF) return kUpright;
        const uint8_t marker = m[1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // End of image or start of scan.
        if (marker == 0xD9 || marker == 0xDA) return kUpright;
        // These markers stand alone, with no length after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        uint8_t len_bytes[2];
        if (!src.read(pos + 2, len_bytes, 2)) return kUpright;
        // The length is big-endian and counts its own two bytes but not the marker. A segment at 2
        // with length 16 has 14 bytes of payload from 6, and the next marker is at 20.
        const size_t len = size_t(len_bytes[0]) << 8 | len_bytes[1];
        if (len < 2) return kUpright;
        if (marker == 0xE1 && len >= 8) {
            std::string payload(len - 2, '\0');
            if (!src.read(pos + 4, payload.data(), payload.size())) return kUpright;
            // APP1 also carries other data, such as XMP; such a segment is stepped over like the
            // rest.
            if (payload.compare(0, 6, std::string_view("Exif\0\0", 6)) == 0) {
                // Offsets inside the TIFF structure count from behind the six-byte prefix.
                MemorySource tiff(std::string_view(payload).substr(6));
                return tiff_orientation(tiff).orientation;
            }
        }
        pos += 2 + len;
    }
    return kUpright;
}

int orientation_of(Source& src) {
    uint8_t magic[2];
    if (!src.read(0, magic, 2)) return kUpright;
    if (magic[0] == 0xFF && magic[1] == 0xD8) return jpeg_orientation(src);
    // A TIFF ends here as well; its tag is read by take_tiff_orientation.
    return kUpright;
}

}  // namespace

int exif_orientation(std::string_view file_bytes) {
    MemorySource src(file_bytes);
    return orientation_of(src);
}

int take_tiff_orientation(std::string& tiff_bytes) {
    MemorySource src(tiff_bytes);
    const Tag tag = tiff_orientation(src);
    if (tag.value_at == 0) return kUpright;
    // Writes the short 1 in the file's own byte order: 01 00 for little-endian, 00 01 for
    // big-endian. Both bytes lie in the directory already read, so they are within the string,
    // whose size does not change.
    tiff_bytes[tag.value_at] = char(tag.little ? 1 : 0);
    tiff_bytes[tag.value_at + 1] = char(tag.little ? 0 : 1);
    return tag.orientation;
}

int exif_orientation_file(const std::string& path) {
    FileSource src(path);
    return orientation_of(src);
}

}  // namespace vantry::ocr::imp
