// The mouse on THtmlControl's surface: hot spots, link clicks, image
// events, selection, double-click words and autoscroll.
#include "html/control/HtmlControl.h"
#include "html/control/PaintPanel.h"
#include "html/doc/Forms.h"
#include "html/doc/SectionList.h"
#include "html/images/ViewerPictures.h"
#include "platform/ui/ScreenCursors.h"

namespace qm {

namespace {

// One autoscroll tick moves 8 times kVerticalSmallChange when the pointer is more than kFarOut
// (15) pixels beyond the top or bottom edge, and a single step otherwise.
constexpr int kFastAutoscroll = 8;  // steps at a time when the pointer is far out
constexpr int kFarOut = 15;         // pixels beyond the edge that make it far

// Double-click words consist of ASCII digits and letters plus bytes from 192 upward, except 215
// and 247; anything else, such as blanks, punctuation or "_", ends a word.
bool wordCharacter(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
         (b >= 192 && b != 215 && b != 247);
}

}  // namespace

// x is kept, and y is moved into document space by adding the scroll offset and taking away the
// top margin: panel y 10 with YOffset 500 and marginHeight_ 8 gives 502.
QPoint THtmlControl::documentPoint(QPoint panelPoint) const {
  return {panelPoint.x(), panelPoint.y() + doc_->YOffset - marginHeight_};
}

// Returns doc_'s character index, which is negative when nothing is hit; *inText is true only for
// a valid index that lies inside text.
int THtmlControl::indexAt(QPoint panelPoint, bool *inText) const {
  const QPoint p = documentPoint(panelPoint);
  IndexHit hit;
  const int index = doc_->IndexAt(p.x(), p.y(), hit);
  if (inText) *inText = index >= 0 && hit.inText;
  return index;
}

// Any button takes the focus, but only the left button starts a selection. It collapses the
// selection to the hit index and sets the anchor and the caret there. linkClickPending_ lets the
// matching release follow a link.
void THtmlControl::panelMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at) {
  setFocus(Qt::MouseFocusReason);
  // The second press of a double click comes before the double click
  // itself: it must not make the double click forget a followed link.
  linkFollowedBeforePress_ = linkJustFollowed_;
  linkJustFollowed_ = false;
  if (button != Qt::LeftButton) return;
  linkClickPending_ = true;
  selecting_ = true;
  const int index = indexAt(at);
  if (index < 0) return;
  // A repaint is needed only when the selection, about to collapse, was not empty.
  if (doc_->SelStart < doc_->SelEnd) panel_->update();
  selAnchor_ = index;
  doc_->SelStart = doc_->SelEnd = index;
  caret_ = index;
}

// Picks the cursor: the link cursor over links, an arrow over images when image events are
// connected, the control's own cursor over text, and an arrow elsewhere. With the left button
// held, it also drives autoscroll and the drag selection.
void THtmlControl::panelMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint at) {
  const QPoint p = documentPoint(at);
  LinkHit link;
  std::string url, target;
  if (doc_->LinkAt(p.x(), p.y(), link)) {
    panel_->setCursor(screenCursor(crViewerLink));
    url = link.target.Url;
    target = link.target.Target;
  } else {
    ImageHit image;
    const bool imageEvents = assigned(&THtmlControl::imageClick) || assigned(&THtmlControl::imageOver);
    if (imageEvents && doc_->ImageAt(p.x(), p.y(), image)) {
      panel_->setCursor(Qt::ArrowCursor);
      if (assigned(&THtmlControl::imageOver)) emit imageOver(this, image.image, shift, image.x, image.y);
    } else {
      bool inText = false;
      indexAt(at, &inText);
      panel_->setCursor(inText ? cursor() : QCursor(Qt::ArrowCursor));
    }
  }
  // hotSpotCovered fires only when the URL under the pointer changes, and with "" when the pointer
  // leaves a link.
  if (url != hotSpotUrl_) {
    hotSpotUrl_ = url;
    hotSpotTarget_ = target;
    if (assigned(&THtmlControl::hotSpotCovered)) emit hotSpotCovered(this, url);
  }
  if (buttons & Qt::LeftButton) {
    // at is in panel coordinates; adding the panel's y compares it with the control's height(),
    // and the timer starts only once per drag.
    const int y = at.y() + panel_->y();
    if (!autoscrolling_ && (y <= 0 || y > height())) {
      autoscrolling_ = true;
      autoscrollTimer_->start(kAutoscrollInterval);
    }
    // noSelect_ blocks extending the selection but not autoscrolling.
    if (!noSelect_) extendSelection(at);
  }
}

// Image and right-click events fire first, for every button. After that only the left release ends
// the drag. It follows a link only if the press also began here and the drag selected nothing. An
// image form control receives the click at its own point instead of a URL being followed.
void THtmlControl::panelMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
  const QPoint p = documentPoint(at);
  if (assigned(&THtmlControl::imageClick) || assigned(&THtmlControl::rightClick)) {
    ImageHit image;
    const bool overImage = doc_->ImageAt(p.x(), p.y(), image);
    if (overImage && assigned(&THtmlControl::imageClick))
      emit imageClick(this, image.image, button, shift, image.x, image.y);
    if (button == Qt::RightButton && assigned(&THtmlControl::rightClick)) {
      TRightClickParameters parameters;
      LinkHit link;
      if (doc_->LinkAt(p.x(), p.y(), link)) {
        parameters.url = link.target.Url;
        parameters.target = link.target.Target;
      }
      if (overImage) {
        parameters.image = image.image;
        parameters.imageX = image.x;
        parameters.imageY = image.y;
      }
      emit rightClick(this, parameters);
    }
  }
  if (button != Qt::LeftButton) return;
  extendSelection(at);
  selecting_ = false;
  stopAutoscroll();
  const bool pending = linkClickPending_;
  linkClickPending_ = false;
  if (!pending || doc_->SelStart < doc_->SelEnd) return;
  LinkHit link;
  if (!doc_->LinkAt(p.x(), p.y(), link)) return;
  if (auto *input = dynamic_cast<TImageFormControlObj *>(link.formControl)) {
    input->imageClick(link.formPoint.x(), link.formPoint.y());
    return;
  }
  hotSpotUrl_ = link.target.Url;
  hotSpotTarget_ = link.target.Target;
  // linkJustFollowed_ tells a double click that arrives next not to select a word.
  linkJustFollowed_ = true;
  followLink();
}

// The selection spans the anchor and the new index in either order: with anchor 40 and hit 25,
// SelStart is 25 and SelEnd 40. The repaint happens only when the caret has moved.
void THtmlControl::extendSelection(QPoint at) {
  if (!selecting_ || selAnchor_ < 0) return;
  at.setY(std::clamp(at.y(), 0, height()));
  const int index = indexAt(at);
  if (index < 0) return;
  if (index != caret_ && !noSelect_) {
    doc_->SelStart = std::min(selAnchor_, index);
    doc_->SelEnd = std::max(selAnchor_, index);
    panel_->update();
  }
  caret_ = index;
}

// Selects the word under the point by growing left and right from the clicked character while the
// neighbours are word characters in the same block and on the same line (same y from
// IndexToPoint). SelEnd ends up one past the last character.
void THtmlControl::panelDoubleClick(QPoint at) {
  // The release that ends the double click neither selects nor follows.
  selecting_ = false;
  linkClickPending_ = false;
  if (noSelect_ || processing_ || linkJustFollowed_ || linkFollowedBeforePress_) return;
  const QPoint p = documentPoint(at);
  IndexHit hit;
  int index = doc_->IndexAt(p.x(), p.y(), hit);
  if (index < 0) return;
  if (!hit.inText) {
    caret_ = index;
    return;
  }
  // The caret goes behind a character clicked on its right half; the word
  // is that of the character under the point.
  if (hit.caretX > p.x()) --index;
  caret_ = index;
  char ch = 0;
  const TSectionBase *block = nullptr;
  if (!doc_->CharAt(index, ch, block) || !wordCharacter(ch)) return;
  QPoint at0;
  if (!doc_->IndexToPoint(index, at0)) return;
  auto sameLineWord = [&](int i) {
    char c = 0;
    const TSectionBase *b = nullptr;
    QPoint q;
    return doc_->CharAt(i, c, b) && b == block && wordCharacter(c) && doc_->IndexToPoint(i, q) && q.y() == at0.y();
  };
  // The left edge stops at index 0; the right edge stops wherever CharAt, the block, the line or
  // wordCharacter fails.
  int first = index, last = index;
  while (first > 0 && sameLineWord(first - 1)) --first;
  while (sameLineWord(last + 1)) ++last;
  doc_->SelStart = first;
  doc_->SelEnd = last + 1;
  panel_->update();
}

// Runs on the timer, using cursorSource_ in control coordinates. It stops once the pointer is back
// within 1..height() or autoscrolling_ has been cleared. With height() 300, y 320 scrolls down
// fast, y 310 by one step, y -5 up by one step and y -20 up fast.
void THtmlControl::autoscrollStep() {
  const QPoint cursorAt = cursorSource_();
  const int y = cursorAt.y();
  if (!autoscrolling_ || (y >= 1 && y <= height())) {
    stopAutoscroll();
    return;
  }
  int step = kVerticalSmallChange;
  if (y < -kFarOut) step = -kFastAutoscroll * kVerticalSmallChange;
  else if (y <= 0) step = -kVerticalSmallChange;
  else if (y > height() + kFarOut) step = kFastAutoscroll * kVerticalSmallChange;
  scrollVertically(doc_->YOffset + step);
  // Taking away the panel's position turns the pointer into panel coordinates for extendSelection.
  extendSelection(cursorAt - panel_->pos());
  panel_->update();
}

void THtmlControl::stopAutoscroll() {
  autoscrolling_ = false;
  autoscrollTimer_->stop();
}

}  // namespace qm
