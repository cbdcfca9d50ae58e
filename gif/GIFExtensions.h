#pragma once
// Extension blocks ("!" + label + body) and the two registries that decide
// which class reads a block: by label, and for application blocks by their
// 11-byte identifier. Later registrations of a key win.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/GIFItem.h"

namespace qm::gif {

class TGIFFrame;
class TGIFExtension;

// What the format calls an extension class: its label, a factory, and the
// step that may hand the block on to a more specific class.
struct TGIFExtensionClass {
  uint8_t label;
  std::unique_ptr<TGIFExtension> (*create)(TGIFFrame *frame);
  // Given the stream just after the label: the class that is to read the
  // block (itself to confirm), or none.
  const TGIFExtensionClass *(*classFor)(const TGIFExtensionClass *self, ByteReader &in);
};

using AppIdentifier = std::array<uint8_t, 11>;
AppIdentifier appIdentifier(const char (&text)[12]);

void addExtensionClass(uint8_t label, const TGIFExtensionClass *cls);
void addAppExtensionClass(const AppIdentifier &identifier, const TGIFExtensionClass *cls);
// Both registries as the codec starts with them, later registrations gone.
void resetExtensionClasses();
// The stream stands after "!"; its position is unchanged on return.
const TGIFExtensionClass *findExtensionClass(ByteReader &in);

class TGIFExtension : public TGIFItem {
 public:
  explicit TGIFExtension(TGIFFrame *frame);
  TGIFFrame *frame() const { return frame_; }
  int version() const override { return 2; }
  virtual uint8_t label() const = 0;
  void saveToStream(ByteWriter &out) override;
  void loadFromStream(ByteReader &in) override;

 protected:
  virtual void saveBody(ByteWriter &out) = 0;
  virtual void loadBody(ByteReader &in) = 0;

 private:
  TGIFFrame *frame_;
};

class TGIFGraphicControlExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass &extensionClass();
  explicit TGIFGraphicControlExtension(TGIFFrame *frame);
  ~TGIFGraphicControlExtension() override;
  uint8_t label() const override { return 0xF9; }

  bool transparent() const { return packed_ & 1; }
  void setTransparent(bool on);
  bool userInput() const { return packed_ & 2; }
  int disposal() const { return (packed_ >> 2) & 7; }
  void setDisposal(int d) { packed_ = uint8_t((packed_ & ~0x1C) | ((d & 7) << 2)); }
  int delay() const { return delay_; }
  void setDelay(int hundredths) { delay_ = uint16_t(hundredths); }
  int transparentIndex() const { return transparentIndex_; }
  // An index outside the frame's colour map warns and becomes 0.
  void setTransparentIndex(int index);

 protected:
  void saveBody(ByteWriter &out) override;
  void loadBody(ByteReader &in) override;

 private:
  uint8_t packed_ = 0;
  uint16_t delay_ = 0;
  uint8_t transparentIndex_ = 0;
};

// Lines of text as data sub-blocks; a line over 255 bytes is split, an
// empty line writes nothing, every sub-block reads back as one line.
void writeTextBlocks(ByteWriter &out, const std::vector<std::string> &lines);
std::vector<std::string> readTextBlocks(ByteReader &in);

class TGIFTextExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass &extensionClass();
  explicit TGIFTextExtension(TGIFFrame *frame);
  uint8_t label() const override { return 0x01; }

  // The 13 bytes before the text: block size, grid left, top, width,
  // height, cell width, height, foreground and background index. The block
  // is written with its size as held: a block read with fewer fields
  // writes only those, one read with more writes its extra bytes too.
  std::array<uint8_t, 13> header{};
  std::vector<uint8_t> extra;
  std::vector<std::string> text;

 protected:
  void saveBody(ByteWriter &out) override;
  void loadBody(ByteReader &in) override;
};

class TGIFCommentExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass &extensionClass();
  explicit TGIFCommentExtension(TGIFFrame *frame) : TGIFExtension(frame) {}
  uint8_t label() const override { return 0xFE; }

  std::vector<std::string> text;

 protected:
  void saveBody(ByteWriter &out) override;
  void loadBody(ByteReader &in) override;
};

// An application block. Its data is kept as sub-blocks unless a registered
// class knows the identifier.
class TGIFApplicationExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass &extensionClass();
  explicit TGIFApplicationExtension(TGIFFrame *frame) : TGIFExtension(frame) {}
  uint8_t label() const override { return 0xFF; }

  AppIdentifier identifier{};
  std::vector<std::vector<uint8_t>> blocks;
  // An odd block size is written back as read, so that the block reads
  // back the same way: 10 (the identifier's last byte belongs to the
  // data), or above 11 (these bytes follow the identifier).
  int blockSize = 11;
  std::vector<uint8_t> excess;

 protected:
  void saveBody(ByteWriter &out) override;
  void loadBody(ByteReader &in) override;
  virtual void saveData(ByteWriter &out);
  virtual void loadData(ByteReader &in);
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
 public:
  static const TGIFExtensionClass &extensionClass();
  using TGIFApplicationExtension::TGIFApplicationExtension;
};

// The animation loop count; 0 loops without end.
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
 public:
  static const TGIFExtensionClass &extensionClass();
  explicit TGIFAppExtNSLoop(TGIFFrame *frame);

  int loops = 0;

 protected:
  void saveData(ByteWriter &out) override;
  void loadData(ByteReader &in) override;
};

class TGIFExtensionList {
 public:
  explicit TGIFExtensionList(TGIFFrame *frame) : frame_(frame) {}
  size_t count() const { return items_.size(); }
  TGIFExtension &items(size_t i) const { return *items_.at(i); }
  void add(std::unique_ptr<TGIFExtension> ext) { items_.push_back(std::move(ext)); }
  void clear();
  void saveToStream(ByteWriter &out) const;
  // Reads extensions up to the byte that is not "!" (left in the stream).
  void loadFromStream(ByteReader &in);

 private:
  TGIFFrame *frame_;
  std::vector<std::unique_ptr<TGIFExtension>> items_;
};

}  // namespace qm::gif
