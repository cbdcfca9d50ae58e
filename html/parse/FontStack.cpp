/*
 * Manages the parser's font stack. A push copies the top font, and pops never remove the base
 * font.
 */
#include "html/parse/FontStack.h"

namespace qm {

void FontStack::reset(std::unique_ptr<TMyFont> base) {
  fonts_.clear();
  fonts_.push_back(std::move(base));
}

TMyFont *FontStack::pushCopy() {
  // An empty stack, before reset has been called, also refuses the push.
  if (full() || fonts_.empty()) return nullptr;
  auto copy = std::make_unique<TMyFont>();
  copy->assign(top());
  fonts_.push_back(std::move(copy));
  return fonts_.back().get();
}

void FontStack::pop() {
  if (fonts_.size() > 1) fonts_.pop_back();
}

void FontStack::popTo(int depth) {
  while (int(fonts_.size()) > std::max(1, depth)) fonts_.pop_back();
}

}  // namespace qm
