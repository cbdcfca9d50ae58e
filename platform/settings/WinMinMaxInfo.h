#pragma once
// Eight optional limits of a window's size and maximized place, each 0 when
// it is not set: where a maximized window goes and how large it is, and the
// largest and smallest sizes the user may drag it to. Sizes are the
// window's outer sizes, frame included.
#include <array>

#include "platform/settings/Persistent.h"

namespace qm {

class TWinMinMaxInfo : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int MaxPosLeft READ maxPosLeft WRITE setMaxPosLeft)
  Q_PROPERTY(int MaxPosTop READ maxPosTop WRITE setMaxPosTop)
  Q_PROPERTY(int MaxSizeWidth READ maxSizeWidth WRITE setMaxSizeWidth)
  Q_PROPERTY(int MaxSizeHeight READ maxSizeHeight WRITE setMaxSizeHeight)
  Q_PROPERTY(int MaxTrackWidth READ maxTrackWidth WRITE setMaxTrackWidth)
  Q_PROPERTY(int MaxTrackHeight READ maxTrackHeight WRITE setMaxTrackHeight)
  Q_PROPERTY(int MinTrackWidth READ minTrackWidth WRITE setMinTrackWidth)
  Q_PROPERTY(int MinTrackHeight READ minTrackHeight WRITE setMinTrackHeight)

 public:
  enum Limit {
    // clang-format off
    kMaxPosLeft, kMaxPosTop, kMaxSizeWidth, kMaxSizeHeight,
    kMaxTrackWidth, kMaxTrackHeight, kMinTrackWidth, kMinTrackHeight, kLimitCount
    // clang-format on
  };

  using TPersistent::TPersistent;

  int value(Limit limit) const { return values_[limit]; }
  // changed() follows a value that differs.
  void setValue(Limit limit, int value);
  // True when no limit is set.
  bool isDefault() const;
  // Takes all eight values of `source`, telling of it once.
  void Assign(const TWinMinMaxInfo &source);

  int maxPosLeft() const { return value(kMaxPosLeft); }
  int maxPosTop() const { return value(kMaxPosTop); }
  int maxSizeWidth() const { return value(kMaxSizeWidth); }
  int maxSizeHeight() const { return value(kMaxSizeHeight); }
  int maxTrackWidth() const { return value(kMaxTrackWidth); }
  int maxTrackHeight() const { return value(kMaxTrackHeight); }
  int minTrackWidth() const { return value(kMinTrackWidth); }
  int minTrackHeight() const { return value(kMinTrackHeight); }
  void setMaxPosLeft(int v) { setValue(kMaxPosLeft, v); }
  void setMaxPosTop(int v) { setValue(kMaxPosTop, v); }
  void setMaxSizeWidth(int v) { setValue(kMaxSizeWidth, v); }
  void setMaxSizeHeight(int v) { setValue(kMaxSizeHeight, v); }
  void setMaxTrackWidth(int v) { setValue(kMaxTrackWidth, v); }
  void setMaxTrackHeight(int v) { setValue(kMaxTrackHeight, v); }
  void setMinTrackWidth(int v) { setValue(kMinTrackWidth, v); }
  void setMinTrackHeight(int v) { setValue(kMinTrackHeight, v); }

 private:
  std::array<int, kLimitCount> values_{};
};

}  // namespace qm
