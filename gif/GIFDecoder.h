#pragma once
// Reads the image data of one frame (code-size byte, LZW codes in data
// sub-blocks, zero-length block) into its pixels. Damaged or short data
// leaves the remaining pixels as they were and reports a warning; only a
// table that loops raises GIFException "Circular decoder table entry".
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/io/ByteStream.h"

namespace qm::gif {

using WarningSink = std::function<void(int severity, const std::string &message)>;

// `pixels` holds width x height bytes, already filled with the fill value.
void decompressImageData(ByteReader &in, std::span<uint8_t> pixels, int width, int height, bool interlaced,
                         const WarningSink &warn);

// Skips data sub-blocks up to and including the zero-length block (or the
// end of the stream).
void skipSubBlocks(ByteReader &in);

}  // namespace qm::gif
