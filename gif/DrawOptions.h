#pragma once
// The options a GIF picture is drawn with, as its painters see them too.
#include <QFlags>
#include <cstdint>

namespace qm::gif {

// How a picture is drawn.
enum class DrawOption : uint16_t {
  Async = 0x01,                 // an animation plays on a painter thread of its own
  Transparent = 0x02,           // transparent pixels leave the canvas as it was
  Animate = 0x04,               // frames after the first are played
  Loop = 0x08,                  // the loop extension's count is obeyed
  LoopForever = 0x10,           // and the frames play without end
  KeepDC = 0x20,                // the painter ends once its canvas is gone
  Direct = 0x40,                // the painter draws on the target, not a back buffer
  ClearOnStart = 0x80,          // a pass starting at frame 0 clears the picture's area
  Tile = 0x100,                 // the picture repeats across the rectangle
  Dither = 0x200,               // frames render dithered onto the 216-colour cube
  DitherOnPaletteOnly = 0x400,  // but only on a palette display
};
Q_DECLARE_FLAGS(DrawOptionSet, DrawOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(DrawOptionSet)

inline constexpr DrawOptionSet kDefaultDrawOptions = DrawOption::Async | DrawOption::Transparent | DrawOption::Animate |
                                                     DrawOption::Loop | DrawOption::Dither |
                                                     DrawOption::DitherOnPaletteOnly;

}  // namespace qm::gif
