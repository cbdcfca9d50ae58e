/*
 * Defines the codec's exception, a kind of EInvalidGraphic carrying a fixed message, together with
 * the warning severity, the message texts and the largest size a 16-bit GIF field holds.
 */
#pragma once
// The codec's exception and the fixed texts of its errors and warnings.
#include "platform/base/Exceptions.h"

namespace qm::gif {

class GIFException : public EInvalidGraphic {
 public:
  // The messages are plain ASCII literals, so the Latin-1 conversion keeps them as written.
  explicit GIFException(const char *message) : EInvalidGraphic(QString::fromLatin1(message)) {}
};

// Severity of a warning: reading or writing goes on.
inline constexpr int kWarning = 1;

namespace msg {
// Also used as a warning, as the graphic control block does when fewer than six bytes remain.
inline constexpr const char *kPrematureEnd = "Premature end of data";
inline constexpr const char *kBadSignature = "Invalid GIF signature";
inline constexpr const char *kBadVersion = "Unsupported GIF version";
inline constexpr const char *kTableOverflow = "Color table overflow";
inline constexpr const char *kTableEmpty = "Color table is empty";
// Warned when a transparent index lies outside a non-empty colour map.
inline constexpr const char *kBadColorIndex = "Invalid color index";
inline constexpr const char *kBadTrailer = "Invalid Image trailer";
inline constexpr const char *kUnknownBlock = "Unknown GIF block type";
// Raised by both encoders at the first pixel at or above the colour count.
inline constexpr const char *kColorNotInTable = "Color not in color table";
inline constexpr const char *kUnderrun = "Decoder bit buffer under-run";
inline constexpr const char *kCircular = "Circular decoder table entry";
inline constexpr const char *kBadIntroducer = "Invalid extension introducer";
// Raised when the label read back differs from the extension object's own label.
inline constexpr const char *kLabelMismatch = "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char *kUnknownExtension = "Unknown extension type";
// Raised for an application block size below 10.
inline constexpr const char *kBadAppBlockSize = "Unsupported Application Extension block size";
// Raised when a loop block's sub-block lacks its fixed layout.
inline constexpr const char *kBadData = "Invalid GIF data";
inline constexpr const char *kScreenTooSmall = "Image exceeds Logical Screen size";
inline constexpr const char *kWidthTooSmall = "Image width too small for contained frames";
inline constexpr const char *kHeightTooSmall = "Image height too small for contained frames";
inline constexpr const char *kNoColorTable = "No global or local color table defined";
inline constexpr const char *kUnsupportedObject = "Object type not supported for operation";
inline constexpr const char *kUnsupportedPixelFormat = "Unsupported PixelFormat";
// Our own texts, for damage and options the format cannot represent.
inline constexpr const char *kBadCodeSize = "Invalid LZW code size";
inline constexpr const char *kBadCode = "Invalid LZW code";
inline constexpr const char *kImageTooLarge = "Image is too large";
inline constexpr const char *kBadReduction = "Invalid color reduction option";
inline constexpr const char *kBadDimension = "Image dimension out of range";
}  // namespace msg

// Sizes a GIF can hold (16-bit fields).
inline constexpr int kMaxDimension = 65535;

}  // namespace qm::gif
