/*
 * Maps extension labels, and the identifiers of application blocks, to the classes that load them,
 * and reads and writes each kind of block body. findExtensionClass() peeks at the label and takes
 * the most recently registered class for it. It then asks that class's classFor() for a more
 * specific one until a class names itself, and rewinds. TGIFExtensionList::loadFromStream() then
 * creates the object, which reads the '!' and the label again before its body. Graphic control
 * blocks also keep the frame's link to them and its transparency mark in step.
 */
#include "gif/GIFExtensions.h"

#include <algorithm>
#include <cstring>

#include "gif/GIFDecoder.h"
#include "gif/GIFException.h"
#include "gif/GIFFrame.h"

namespace qm::gif {

namespace {

// Ends the chain of classFor() calls for classes with no more specific variant.
const TGIFExtensionClass *confirmSelf(const TGIFExtensionClass *self, ByteReader &) { return self; }

template <typename T>
std::unique_ptr<TGIFExtension> make(TGIFFrame *frame) {
  return std::make_unique<T>(frame);
}

struct Registries {
  std::vector<std::pair<uint8_t, const TGIFExtensionClass *>> labels;
  std::vector<std::pair<AppIdentifier, const TGIFExtensionClass *>> apps;
};

Registries startingRegistries() {
  Registries init;
  init.labels = {{0x01, &TGIFTextExtension::extensionClass()},
                 {0xF9, &TGIFGraphicControlExtension::extensionClass()},
                 {0xFE, &TGIFCommentExtension::extensionClass()},
                 {0xFF, &TGIFApplicationExtension::extensionClass()}};
  init.apps = {{appIdentifier("NETSCAPE2.0"), &TGIFAppExtNSLoop::extensionClass()},
               {appIdentifier("ANIMEXTS1.0"), &TGIFAppExtNSLoop::extensionClass()}};
  return init;
}

Registries &registries() {
  static Registries r = startingRegistries();
  return r;
}

// Peeks at the application block size. A size of 10 gives the unknown-application class, or
// nullptr if fewer than 10 bytes follow. A size of 11 reads the identifier and picks the latest
// class registered for it. Any other size, or the end of the stream, rewinds and keeps self. A
// second call reads on after the identifier, where a loop block's sub-block size 3 ends the chain.
const TGIFExtensionClass *appClassFor(const TGIFExtensionClass *self, ByteReader &in) {
  const size_t pos = in.position();
  if (in.atEnd()) return self;
  const uint8_t size = in.u8();
  if (size == 10) return in.remaining() >= 10 ? &TGIFUnknownAppExtension::extensionClass() : nullptr;
  if (size == 11 && in.remaining() >= 11) {
    AppIdentifier id;
    in.read(id.data(), id.size());
    const auto &apps = registries().apps;
    // Searched from the back, so a later registration of the same identifier wins.
    for (auto it = apps.rbegin(); it != apps.rend(); ++it)
      if (it->first == id) return it->second;
    return &TGIFUnknownAppExtension::extensionClass();
  }
  in.seek(pos);
  return self;
}

}  // namespace

AppIdentifier appIdentifier(const char (&text)[12]) {
  AppIdentifier id;
  std::memcpy(id.data(), text, id.size());
  return id;
}

// Appended, and lookups search from the back, so this shadows any earlier class for the same
// label.
void addExtensionClass(uint8_t label, const TGIFExtensionClass *cls) { registries().labels.emplace_back(label, cls); }

void addAppExtensionClass(const AppIdentifier &identifier, const TGIFExtensionClass *cls) {
  registries().apps.emplace_back(identifier, cls);
}

// Drops every added class and restores the built-in labels and identifiers.
void resetExtensionClasses() { registries() = startingRegistries(); }

// Returns nullptr at the end of the stream, for an unregistered label, or when appClassFor() finds
// a 10-byte block too short; in the last two cases the position is restored.
const TGIFExtensionClass *findExtensionClass(ByteReader &in) {
  const size_t pos = in.position();
  if (in.atEnd()) return nullptr;
  const uint8_t label = in.u8();
  const TGIFExtensionClass *cls = nullptr;
  const auto &labels = registries().labels;
  for (auto it = labels.rbegin(); it != labels.rend(); ++it)
    if (it->first == label) {
      cls = it->second;
      break;
    }
  // Each step only moves forward in the stream, so the chain ends.
  while (cls) {
    const TGIFExtensionClass *next = cls->classFor(cls, in);
    if (next == cls) break;
    cls = next;
  }
  in.seek(pos);
  return cls;
}

TGIFExtension::TGIFExtension(TGIFFrame *frame) : TGIFItem(frame ? frame->image() : nullptr), frame_(frame) {}

void TGIFExtension::saveToStream(ByteWriter &out) {
  out.u8('!');
  out.u8(label());
  saveBody(out);
}

// The introducer and label are checked against this object, so a class picked by
// findExtensionClass() must agree with what it reads.
void TGIFExtension::loadFromStream(ByteReader &in) {
  requireBytes(in, 2);
  if (in.u8() != '!') throw GIFException(msg::kBadIntroducer);
  if (in.u8() != label()) throw GIFException(msg::kLabelMismatch);
  loadBody(in);
}

// Graphic control

const TGIFExtensionClass &TGIFGraphicControlExtension::extensionClass() {
  static const TGIFExtensionClass cls{0xF9, &make<TGIFGraphicControlExtension>, &confirmSelf};
  return cls;
}

// Only the first graphic control block made for a frame is linked to it; later ones stay unlinked,
// and their transparency never touches the frame's mark.
TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFFrame *frame) : TGIFExtension(frame) {
  if (frame && !frame->graphicControlExtension()) frame->setGraphicControlExtension(this);
}

// Clears the frame's mark and link only when this block is the linked one, so destroying an
// unlinked block leaves the frame as it was.
TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  TGIFFrame *f = frame();
  if (f && f->graphicControlExtension() == this) {
    if (transparent()) f->setTransparentMark(false);
    f->setGraphicControlExtension(nullptr);
  }
}

void TGIFGraphicControlExtension::setTransparent(bool on) {
  packed_ = uint8_t(on ? packed_ | 1 : packed_ & ~1);
  if (frame() && frame()->graphicControlExtension() == this) frame()->setTransparentMark(on);
}

// An index at or past a non-empty active map's count warns and becomes 0; with an empty map any
// index is kept, cut to its low 8 bits.
void TGIFGraphicControlExtension::setTransparentIndex(int index) {
  if (frame()) {
    const TGIFColorMap &map = frame()->activeColorMap();
    if (map.count() > 0 && index >= map.count()) {
      warning(kWarning, msg::kBadColorIndex);
      index = 0;
    }
  }
  transparentIndex_ = uint8_t(index);
}

// Writes block size 4, then the four bytes loadBody() reads back as packed, delay and index, then
// the zero-length terminator.
void TGIFGraphicControlExtension::saveBody(ByteWriter &out) {
  out.u8(4);
  out.u8(packed_);
  out.u16(delay_);
  out.u8(transparentIndex_);
  out.u8(0);
}

// With fewer than six bytes left, the rest of the stream is consumed after the warning and the
// fields keep their values.
void TGIFGraphicControlExtension::loadBody(ByteReader &in) {
  if (in.remaining() < 6) {
    warning(kWarning, msg::kPrematureEnd);
    in.skip(in.remaining());
    return;
  }
  // A block of another size keeps what fits and skips the rest.
  const size_t size = in.u8();
  uint8_t body[4] = {0, 0, 0, 0};
  const auto bytes = in.take(std::min(size, in.remaining()));
  // Example: a block of size 2 sets packed_ and the low byte of delay_, and leaves the delay's
  // high byte and the index at 0.
  std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), 4), body);
  packed_ = body[0];
  delay_ = uint16_t(body[1] | body[2] << 8);
  transparentIndex_ = body[3];
  // Sub-blocks after the body, up to the terminator, are skipped unread.
  skipSubBlocks(in);
  // A loaded flag can only set the frame's mark, never clear it.
  if (transparent() && frame() && frame()->graphicControlExtension() == this) frame()->setTransparentMark(true);
}

// Text blocks

void writeTextBlocks(ByteWriter &out, const std::vector<std::string> &lines) {
  // Each line goes out as sub-blocks of up to 255 bytes, and an empty line writes nothing.
  // Example: a 300-byte line gives blocks of 255 and 45.
  for (const std::string &line : lines)
    for (size_t i = 0; i < line.size(); i += 255) {
      const size_t n = std::min<size_t>(255, line.size() - i);
      out.u8(uint8_t(n));
      out.bytes(std::string_view(line).substr(i, n));
    }
  out.u8(0);
}

// Gives one string per sub-block, up to a zero-length block or the end of the stream.
std::vector<std::string> readTextBlocks(ByteReader &in) {
  std::vector<std::string> lines;
  while (!in.atEnd()) {
    const size_t n = in.u8();
    if (n == 0) break;
    requireBytes(in, n);
    std::string line = in.takeString(n);
    // Cuts the string at its first zero byte.
    line.resize(std::strlen(line.c_str()));
    lines.push_back(std::move(line));
  }
  return lines;
}

const TGIFExtensionClass &TGIFTextExtension::extensionClass() {
  static const TGIFExtensionClass cls{0x01, &make<TGIFTextExtension>, &confirmSelf};
  return cls;
}

// A text block's body has 12 bytes by default.
TGIFTextExtension::TGIFTextExtension(TGIFFrame *frame) : TGIFExtension(frame) { header[0] = 12; }

void TGIFTextExtension::saveBody(ByteWriter &out) {
  const size_t size = header[0];
  // At most 12 header fields follow the size byte, fewer when the size is smaller.
  out.bytes(std::span<const uint8_t>(header).first(1 + std::min<size_t>(size, 12)));
  // Fields past the first 12 come from extra, padded with zero where extra is shorter. Example:
  // size 14 with one extra byte writes that byte and a 0.
  for (size_t i = 12; i < size; ++i) out.u8(i - 12 < extra.size() ? extra[i - 12] : 0);
  writeTextBlocks(out, text);
}

void TGIFTextExtension::loadBody(ByteReader &in) {
  // A block of another size keeps the fields that fit, and the text after
  // the block is still found.
  header.fill(0);
  header[0] = readByte(in);
  const size_t size = header[0];
  requireBytes(in, size);
  // The first 12 bytes go to header[1..12], and any beyond them go into extra.
  const auto fields = in.take(size);
  std::copy_n(fields.begin(), std::min<size_t>(size, 12), header.begin() + 1);
  extra.assign(fields.begin() + std::ptrdiff_t(std::min<size_t>(size, 12)), fields.end());
  text = readTextBlocks(in);
}

const TGIFExtensionClass &TGIFCommentExtension::extensionClass() {
  static const TGIFExtensionClass cls{0xFE, &make<TGIFCommentExtension>, &confirmSelf};
  return cls;
}

void TGIFCommentExtension::saveBody(ByteWriter &out) { writeTextBlocks(out, text); }

void TGIFCommentExtension::loadBody(ByteReader &in) { text = readTextBlocks(in); }

// Application blocks

const TGIFExtensionClass &TGIFApplicationExtension::extensionClass() {
  // All application classes share label 0xFF and appClassFor(), so the class found can be refined
  // again by identifier.
  static const TGIFExtensionClass cls{0xFF, &make<TGIFApplicationExtension>, &appClassFor};
  return cls;
}

const TGIFExtensionClass &TGIFUnknownAppExtension::extensionClass() {
  static const TGIFExtensionClass cls{0xFF, &make<TGIFUnknownAppExtension>, &appClassFor};
  return cls;
}

void TGIFApplicationExtension::saveBody(ByteWriter &out) {
  // A 10-byte block writes only the first 10 identifier bytes; any other size writes 11 plus the
  // excess as its size.
  if (blockSize == 10) {
    out.u8(10);
    out.bytes(std::span<const uint8_t>(identifier).first(10));
  } else {
    out.u8(uint8_t(11 + excess.size()));
    out.bytes(std::span<const uint8_t>(identifier));
    out.bytes(excess);
  }
  saveData(out);
}

void TGIFApplicationExtension::loadBody(ByteReader &in) {
  const int size = readByte(in);
  if (size < 10) throw GIFException(msg::kBadAppBlockSize);
  requireBytes(in, identifier.size());
  in.read(identifier.data(), identifier.size());
  // blockSize keeps the size read, so saveBody() writes the same layout.
  blockSize = size;
  excess.clear();
  if (size == 10) {
    in.seek(in.position() - 1);  // the eleventh byte belongs to the data
  } else if (size > 11) {
    // Bytes past the eleventh are kept in excess; a size of exactly 11 has none.
    requireBytes(in, size_t(size - 11));
    const auto extra = in.take(size_t(size - 11));
    excess.assign(extra.begin(), extra.end());
  }
  loadData(in);
}

// Each stored block goes out with its length byte, then the zero-length terminator.
void TGIFApplicationExtension::saveData(ByteWriter &out) {
  for (const auto &b : blocks) {
    out.u8(uint8_t(b.size()));
    out.bytes(b);
  }
  out.u8(0);
}

// Reads sub-blocks until a zero-length one, which is consumed, or the end of the stream.
void TGIFApplicationExtension::loadData(ByteReader &in) {
  blocks.clear();
  while (!in.atEnd()) {
    const size_t n = in.u8();
    if (n == 0) break;
    requireBytes(in, n);
    const auto bytes = in.take(n);
    blocks.emplace_back(bytes.begin(), bytes.end());
  }
}

const TGIFExtensionClass &TGIFAppExtNSLoop::extensionClass() {
  static const TGIFExtensionClass cls{0xFF, &make<TGIFAppExtNSLoop>, &appClassFor};
  return cls;
}

// A new loop block carries the NETSCAPE2.0 identifier; loadBody() overwrites it with the
// identifier read.
TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFFrame *frame) : TGIFApplicationExtension(frame) {
  identifier = appIdentifier("NETSCAPE2.0");
}

// Writes one 3-byte sub-block (the byte 1, then the 16-bit loop count), then the terminator.
void TGIFAppExtNSLoop::saveData(ByteWriter &out) {
  out.u8(3);
  out.u8(1);
  out.u16(uint16_t(loops));
  out.u8(0);
}

void TGIFAppExtNSLoop::loadData(ByteReader &in) {
  // Anything other than exactly that layout raises kBadData.
  if (readByte(in) != 3 || readByte(in) != 1) throw GIFException(msg::kBadData);
  loops = readWord(in);
  if (readByte(in) != 0) throw GIFException(msg::kBadData);
}

// The list before a frame

void TGIFExtensionList::clear() {
  // Back to front: a frame's own graphic control block goes last.
  while (!items_.empty()) items_.pop_back();
}

// Writes the blocks in list order, each with its own introducer and label.
void TGIFExtensionList::saveToStream(ByteWriter &out) const {
  for (auto &e : items_) e->saveToStream(out);
}

void TGIFExtensionList::loadFromStream(ByteReader &in) {
  while (!in.atEnd()) {
    // Peeks at the next byte without consuming it: an image descriptor or the trailer ends the
    // list and is left for the caller, and any other byte except '!' warns and ends it too.
    const uint8_t b = in.rest()[0];
    if (b == ',' || b == ';') return;
    if (b != '!') {
      if (frame_) frame_->warning(kWarning, msg::kBadIntroducer);
      return;
    }
    // The '!' is consumed so that findExtensionClass() reads the label; the position then steps
    // back so the new object reads both bytes again.
    in.u8();
    const TGIFExtensionClass *cls = findExtensionClass(in);
    if (!cls) throw GIFException(msg::kUnknownExtension);
    in.seek(in.position() - 1);
    std::unique_ptr<TGIFExtension> ext = cls->create(frame_);
    // The object joins the list only after its body loads; if loading raises, the unique_ptr
    // destroys it.
    ext->loadFromStream(in);
    items_.push_back(std::move(ext));
  }
}

}  // namespace qm::gif
