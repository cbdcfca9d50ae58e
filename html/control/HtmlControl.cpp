/*
 * Drives the widget that shows one parsed document. The constructor wires a drawing panel, two
 * scroll bars, a viewer host and two timers to the section list. A load goes through
 * startDocument, the parser and layOut inside a processing scope, which turns away other loads,
 * image deliveries and several setters. A parse error is held until the new state is laid out.
 * layOut sizes the document to the width left after margins, border and vertical bar, and
 * arrangeBars then places the panel and bars. Scrolling moves the document's YOffset or hpos_ and
 * repaints; form widgets are placed right after a vertical scroll, and after a paint through the
 * event queue.
 */
#include "html/control/HtmlControl.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <charconv>
#include <cstdlib>
#include <limits>

#include "html/control/PaintPanel.h"
#include "html/control/PlacingCanvas.h"
#include "html/control/QtViewerHost.h"
#include "html/doc/Forms.h"
#include "html/doc/SectionList.h"
#include "html/images/ImageCache.h"
#include "html/images/UrlNames.h"
#include "html/images/ViewerPictures.h"
#include "html/markup/HtmlErrors.h"
#include "html/parse/HtmlParser.h"
#include "platform/picture/Graphic.h"
#include "platform/text/Ansi.h"
#include "platform/text/StringList.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScreenCursors.h"

namespace qm {

QM_REGISTER_CLASS(THtmlControl);

namespace {

// setDefFontSize raises any smaller size to this one.
constexpr int kMinFontSize = 6;
// setImageCacheCount clamps requests to this bound.
constexpr int kMaxImageCacheCount = 20;
// The margin setters ignore values above this bound rather than clamping them.
constexpr int kMaxMargin = 50;

// The hourglass for as long as it lives, whatever way the scope ends.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
};

// A whole text read as an integer after leading blanks, or `otherwise`.
int integerOr(std::string_view text, int otherwise) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Drops one leading plus sign, since from_chars accepts only a minus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole rest must be digits: "5" gives 5, while "5 ", "5x" and an empty text give otherwise,
  // so a refresh content of "5; url=a.html" yields 5 from its part before the semicolon.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : otherwise;
}

// Red sits in the low byte, green in the next and blue in the third, so 0x00FF0000 gives (0, 0,
// 255). The high byte is dropped, which is why callers resolve system colours first.
QColor qcolorOf(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

// Processing on for as long as it lives.
class THtmlControl::ProcessingScope {
 public:
  // Its destructor clears the flag even when an exception leaves the scope, as LoadFile's throw on
  // a missing file does.
  explicit ProcessingScope(THtmlControl &control) : control_(control) { control_.setProcessing(true); }
  ~ProcessingScope() { control_.setProcessing(false); }
  ProcessingScope(const ProcessingScope &) = delete;
  ProcessingScope &operator=(const ProcessingScope &) = delete;

 private:
  THtmlControl &control_;
};

THtmlControl::THtmlControl(QWidget *parent) : QWidget(parent) {
  // Focus comes only from a click; the bars never take it, so arrow and page keys reach
  // keyPressEvent.
  setFocusPolicy(Qt::ClickFocus);
  // The host is made before the document, which keeps a reference to it.
  host_ = std::make_unique<QtViewerHost>(*this);
  panel_ = new TPaintPanel(*this, this);
  // The panel sits one pixel in, inside the frame that paintEvent draws.
  panel_->move(1, 1);
  vbar_ = new QScrollBar(Qt::Vertical, this);
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  // The bars stay hidden until arrangeBars finds room and need for them.
  for (QScrollBar *bar : {vbar_, hbar_}) {
    bar->hide();
    bar->setFocusPolicy(Qt::NoFocus);
  }
  vbar_->setSingleStep(kVerticalSmallChange);
  hbar_->setSingleStep(kHorizontalSmallChange);
  // Bar actions run inside the error guard, so a failure while scrolling goes to the error handler
  // rather than through Qt's signal code.
  connect(vbar_, &QScrollBar::actionTriggered, this, [this](int action) { guarded([&] { verticalAction(action); }); });
  connect(hbar_, &QScrollBar::actionTriggered, this,
          [this](int action) { guarded([&] { horizontalAction(action); }); });

  doc_ = std::make_unique<TSectionList>(*host_);
  doc_->ShowImages = viewImages_;
  // Both widgets repaint because the border pen falls back to the background colour when it is not
  // dark.
  doc_->OnBackgroundChange = [this](TSectionList &) {
    panel_->update();
    update();
  };
  autoscrollTimer_ = makeQtControlTimer();
  autoscrollTimer_->onTimeout = [this] { autoscrollStep(); };
  animationTimer_ = makeQtControlTimer();
  animationTimer_->onTimeout = [this] { animationStep(); };
  // The default pointer source maps the global cursor position into this control's coordinates;
  // tests replace it through setCursorSource.
  cursorSource_ = [this] { return mapFromGlobal(QCursor::pos()); };

  setCursor(screenCursor(crViewerText));
  panel_->setCursor(cursor());
  // Pushes this control's count (5 by default) to the image cache at start.
  imageCache().setCacheCount(imageCacheCount_);
  setDocumentDefaults();
  // Arranges the bars once for the empty document at the starting size.
  resize(150, 150);
  arrangeBars();
}

THtmlControl::~THtmlControl() {
  // The placements point at the document's controls, so they go first.
  placements_.clear();
  // The document goes while the surface holding its widgets still stands.
  doc_.reset();
}

// ---- processing and events ------------------------------------------------

bool THtmlControl::loadingFromLayout() const {
  // Walks this control and every ancestor; any one still loading from a layout counts.
  for (const QObject *o = this; o; o = o->parent())
    if (isLoading(o)) return true;
  return false;
}

void THtmlControl::setProcessing(bool on) {
  // Only a real change of state emits, and only when a handler is connected and no layout is still
  // loading.
  if (processing_ == on) return;
  processing_ = on;
  if (!loadingFromLayout() && assigned(&THtmlControl::processingChanged)) emit processingChanged(this, on);
}

void THtmlControl::onMeta(const std::string &httpEquiv, const std::string &name, const std::string &content) {
  if (assigned(&THtmlControl::meta)) emit meta(this, httpEquiv, name, content);
  // Nothing is recorded unless a metaRefresh handler listens and the equiv is "refresh" in any
  // letter case.
  if (!assigned(&THtmlControl::metaRefresh) || !sameText(httpEquiv, "refresh")) return;
  const size_t semicolon = content.find(';');
  const int delay = integerOr(std::string_view(content).substr(0, semicolon), -1);
  // The search runs on a lower-cased copy while the URL is cut from the original, so "5;
  // URL=Next.html" records delay 5 and "Next.html" with its case intact.
  const size_t url = lowerCase(content).find("url=");
  // A zero or unreadable delay, or no "url=", leaves the earlier refresh in place; the loaders
  // reset the delay before parsing.
  if (delay > 0 && url != std::string::npos) {
    refreshUrl_ = content.substr(url + 4);
    refreshDelay_ = delay;
  }
}

void THtmlControl::fireMetaRefresh() {
  // Runs only after a load that raised no error, since both loaders rethrow before reaching it.
  if (refreshDelay_ > 0 && assigned(&THtmlControl::metaRefresh)) emit metaRefresh(this, refreshDelay_, refreshUrl_);
}

// ---- loading --------------------------------------------------------------

void THtmlControl::setDocumentDefaults() {
  // The charset goes in before SetDefaults, which also sets the default background.
  doc_->Defaults.Charset = charSet_;
  doc_->SetDefaults(defFontName_, defPreFontName_, defBackground_, defHotSpotColor_, defFontColor_, defFontSize_);
}

// The fonts and colours again, without the background a page may have set.
void THtmlControl::applyDefaults() {
  FontDefaults &d = doc_->Defaults;
  d.DefFontName = defFontName_;
  d.DefPreFontName = defPreFontName_;
  d.DefFontSize = defFontSize_;
  d.Charset = charSet_;
  d.FontColour = defFontColor_;
  d.HotSpotColour = defHotSpotColor_;
  // Fonts are rebuilt in place; callers decide whether a new layout is needed.
  doc_->RefreshFonts();
}

void THtmlControl::startDocument() {
  // The placements point at controls the clear removes, so they go first.
  placements_.clear();
  doc_->ClearDocument();
  imageCache().age();
  setDocumentDefaults();
  // A selection anchor of -1 means no anchor is set.
  caret_ = 0;
  selAnchor_ = -1;
}

void THtmlControl::LoadStrings(const std::vector<std::string> &lines) {
  // Reset so that only a refresh found in these lines is fired.
  refreshDelay_ = 0;
  LoadTextStrings(lines);
  fireMetaRefresh();
}

void THtmlControl::LoadTextStrings(const std::vector<std::string> &lines) {
  // A call made during another load is ignored without a sign.
  if (processing_) return;
  std::exception_ptr error;
  {
    // The cursor and the processing flag are restored when this block closes, before any held
    // error is rethrown.
    WaitCursor wait;
    ProcessingScope busy(*this);
    startDocument();
    // Asks the host to stop any sound the previous page started.
    if (assigned(&THtmlControl::soundRequest)) emit soundRequest(this, {}, 0, true);
    HtmlParser parser(*doc_, parseEvents());
    try {
      parser.ParseHtmlFromStrings(lines);
    } catch (...) {
      // What was parsed is shown before the error goes on.
      error = std::current_exception();
    }
    // The parser's title and base are kept even when parsing failed part way through.
    title_ = parser.result().Title;
    base_ = parser.result().Base;
    baseTarget_ = parser.result().BaseTarget;
    layOut();
    // Strings always start at the top left.
    scrollVertically(0);
    scrollHorizontally(0);
    panel_->update();
    // Strings come from no file, so the file name is cleared.
    currentFile_.clear();
  }
  if (error) std::rethrow_exception(error);
}

ParseEvents THtmlControl::parseEvents() {
  ParseEvents events;
  // A handler is set only when a slot is connected, so the parser sees no handler for an event
  // nobody receives.
  if (assigned(&THtmlControl::script))
    events.OnScript = [this](const std::string &language, std::string text) { emit script(this, language, text); };
  if (assigned(&THtmlControl::soundRequest))
    events.OnSoundRequest = [this](const std::string &src, int loop, bool terminate) {
      emit soundRequest(this, src, loop, terminate);
    };
  // Set in every case, because onMeta checks for its own handlers.
  events.OnMeta = [this](const std::string &httpEquiv, const std::string &name, const std::string &content) {
    onMeta(httpEquiv, name, content);
  };
  if (assigned(&THtmlControl::include))
    events.OnInclude = [this](const std::string &command, const std::vector<std::string> &params) {
      std::string buffer;
      // A connected handler fills the buffer, which goes back to the parser.
      emit include(this, command, params, buffer);
      return buffer;
    };
  return events;
}

void THtmlControl::LoadFromFile(const std::string &name) { loadRecorded(name, LoadMode::Html); }

void THtmlControl::LoadImageFile(const std::string &name) { loadRecorded(name, LoadMode::Image); }

// Loads, and records the document left behind when another took its place.
void THtmlControl::loadRecorded(const std::string &name, LoadMode mode) {
  // Ignored during a load or for an empty name, so nothing is recorded.
  if (processing_ || name.empty()) return;
  const std::string oldName = currentFile_, oldTitle = title_;
  // Captured before the load replaces the document.
  const ViewPosition oldPosition = position();
  const LoadMode oldMode = loadMode_;
  LoadFile(name, mode);
  // Reloading the same file in the same mode, as "a.html" and then "a.html#x", adds no entry. A
  // missing file throws out of LoadFile and skips this as well.
  if (oldName != currentFile_ || oldMode != loadMode_) addHistory(oldName, oldTitle, oldMode, oldPosition);
}

void THtmlControl::LoadFile(const std::string &nameAndDest, LoadMode mode) {
  std::string name = nameAndDest, dest;
  // Splits at the first '#': "page.html#top" gives the name "page.html" and the anchor "top".
  if (const size_t hash = name.find('#'); hash != std::string::npos) {
    dest = name.substr(hash + 1);
    name.resize(hash);
  }
  std::exception_ptr error;
  {
    WaitCursor wait;
    refreshDelay_ = 0;
    ProcessingScope busy(*this);
    const QString file = QFile::decodeName(QByteArray::fromStdString(name));
    // Thrown before startDocument, so the page on show stays; the scope destructors still restore
    // the cursor and the processing flag.
    if (!QFileInfo(file).isFile()) throw EInOutError(2, QStringLiteral("Can't locate file: ") + file);
    startDocument();
    HtmlParser parser(*doc_, parseEvents());
    try {
      if (mode == LoadMode::Html) {
        if (assigned(&THtmlControl::soundRequest)) emit soundRequest(this, {}, 0, true);
        parser.ParseHtmlFromFile(file);
      } else {
        // The picture's document is built, not parsed: any name is safe.
        parser.ParseImageDocument(name);
      }
    } catch (...) {
      error = std::current_exception();
    }
    // Kept to decide below whether the view returns to the top.
    const std::string previous = currentFile_;
    // Stored as an absolute path, so the same file reached by another relative name compares
    // equal.
    currentFile_ = QFile::encodeName(QFileInfo(file).absoluteFilePath()).toStdString();
    loadMode_ = mode;
    title_ = parser.result().Title;
    base_ = parser.result().Base;
    baseTarget_ = parser.result().BaseTarget;
    layOut();
    // An anchor wins; without one, only a different file is reset to the top.
    if (!dest.empty()) {
      PositionTo(dest);
    } else if (currentFile_ != previous) {
      scrollVertically(0);
      scrollHorizontally(0);
    }
    panel_->update();
  }
  // Errors surface after the cursor and the flag are restored, and they skip the refresh event.
  if (error) std::rethrow_exception(error);
  fireMetaRefresh();
}

void THtmlControl::Clear() {
  // Ignored while a load is running.
  if (processing_) return;
  placements_.clear();
  doc_->ClearDocument();
  setDocumentDefaults();
  title_.clear();
  base_.clear();
  baseTarget_.clear();
  // Zeroed sizes make arrangeBars below give both bars an empty range.
  docHeight_ = 0;
  doc_->SetYOffset(0);
  hpos_ = 0;
  docWidth_ = 0;
  caret_ = 0;
  selAnchor_ = -1;
  arrangeBars();
  updateAnimationTimer();
  // Stops any sound the cleared page had started.
  if (assigned(&THtmlControl::soundRequest)) emit soundRequest(this, {}, 0, true);
  panel_->update();
}

bool THtmlControl::deliverImage(const std::string &src, const HostStream *stream) {
  // Refused during a load or a layout, which would rebuild what the picture goes into.
  if (processing_ || inLayout_) return false;
  bool waited = false;
  // The host reads the stream while the document hands the picture to everything waiting for this
  // source.
  host_->withDelivery(src, stream, [&] { waited = doc_->PictureDelivered(src); });
  // A new layout only when something waited, since the picture's size can move the text.
  if (waited) layOutKeepingPosition();
  return waited;
}

std::string THtmlControl::SelText() const { return doc_->CopySelection(); }

void THtmlControl::CopyToClipboard() const {
  const std::string text = SelText();
  if (!text.empty()) QApplication::clipboard()->setText(fromAnsi(text));
}

int THtmlControl::SelStart() const { return doc_->SelStart; }

// Clamped to zero, so no selection (both ends -1) or an end before the start reads as empty.
int THtmlControl::SelLength() const { return std::max(0, doc_->SelEnd - doc_->SelStart); }

// ---- layout and scrolling --------------------------------------------------

void THtmlControl::layOut() {
  // Flags the layout until the scope ends, even by exception, so paints, placeControls and
  // deliverImage stay away from the half-built document.
  struct InLayout {
    bool &flag;
    explicit InLayout(bool &f) : flag(f) { flag = true; }
    ~InLayout() { flag = false; }
  } inLayout(inLayout_);
  // Placements from the old layout no longer hold.
  placements_.clear();
  const bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
  const int allowance = borderStyle_ == htNone ? 1 : 3;
  // With a width of 300, a vertical bar allowed, the focused border and margin 10: 300 - 16 - 3 -
  // 20 = 261; a narrower control gives 0.
  layoutWidth_ = std::max(0, width() - (vertical ? kScrollBarWidth : 0) - allowance - 2 * marginWidth_);
  int maxWidth = 0;
  const int height = doc_->LayOutDocument(marginHeight_, layoutWidth_, maxWidth);
  docWidth_ = maxWidth;
  // Two vertical margins are counted when a vertical bar is allowed, one otherwise.
  docHeight_ = height + (vertical ? 2 : 1) * marginHeight_;
  // resizeEvent compares against this to skip a new layout when only the height changed.
  lastLayoutWidth_ = width();
  arrangeBars();
  updateAnimationTimer();
}

void THtmlControl::layOutKeepingPosition() {
  // The position is held as a block and an offset within it, so it survives the reflow.
  const ViewPosition p = position();
  layOut();
  setPosition(p);
  panel_->update();
}

void THtmlControl::arrangeBars() {
  ScrollBarInput in;
  in.width = width();
  in.height = height();
  in.barWidth = kScrollBarWidth;
  in.marginWidth = marginWidth_;
  in.docWidth = docWidth_;
  in.docHeight = docHeight_;
  in.verticalAllowed = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
  in.horizontalAllowed = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
  in.borderless = borderStyle_ == htNone;
  arrangement_ = arrangeScrollBars(in);
  const ScrollBarArrangement &a = arrangement_;
  // A size the formulas leave negative is taken as zero.
  const QRect panel(a.panel.topLeft(), a.panel.size().expandedTo(QSize(0, 0)));
  if (panel_->geometry() != panel) panel_->setGeometry(panel);

  // Blocks the bars' signals while their geometry and values are reset.
  const QSignalBlocker vblock(vbar_), hblock(hbar_);
  vbar_->setVisible(a.vertical);
  if (a.vertical) vbar_->setGeometry(QRect(a.verticalBar.topLeft(), a.verticalBar.size().expandedTo(QSize(0, 0))));
  vbar_->setRange(0, maxTop());
  // A page of the panel's height and one: over a range that ends at the
  // last top, the thumb then spans what a bar over the document's whole
  // height with that page shows.
  vbar_->setPageStep(std::max(1, a.verticalPage));
  vbar_->setEnabled(maxTop() > 0);
  vbar_->setValue(doc_->YOffset);
  hbar_->setVisible(a.horizontal);
  if (a.horizontal)
    hbar_->setGeometry(QRect(a.horizontalBar.topLeft(), a.horizontalBar.size().expandedTo(QSize(0, 0))));
  // The range stops where the panel shows the last column: a horizontalMax of 800 with a panel 500
  // wide gives 300.
  const int hmax = std::max(0, a.horizontalMax - panel.width());
  hbar_->setRange(0, hmax);
  hbar_->setPageStep(std::max(1, a.horizontalPage));
  hbar_->setEnabled(hmax > 0);
  // The bar clamps the value it shows; hpos_ itself is only clamped by scrollHorizontally.
  hbar_->setValue(hpos_);
}

int THtmlControl::panelWidth() const { return std::max(0, arrangement_.panel.width()); }
int THtmlControl::panelHeight() const { return std::max(0, arrangement_.panel.height()); }
// A 1000-pixel document in a 400-pixel panel can scroll to 600; a shorter one cannot scroll at
// all.
int THtmlControl::maxTop() const { return std::max(0, docHeight_ - panelHeight()); }

int THtmlControl::VScrollBarPosition() const { return doc_->YOffset; }

void THtmlControl::setVScrollBarPosition(int top) { scrollVertically(top); }
void THtmlControl::setHScrollBarPosition(int left) { scrollHorizontally(left); }

// A move shorter than the surface moves what it shows, form widgets and
// all, and paints only the strip that comes into view; a longer one paints
// it all. Either way the widgets then go where the new view shows them.
void THtmlControl::scrollVertically(int top) {
  top = std::clamp(top, 0, maxTop());
  {
    // Blocked so that setting the bar does not feed back into the scroll.
    const QSignalBlocker block(vbar_);
    vbar_->setValue(top);
  }
  const int dy = doc_->YOffset - top;
  // Same place: no repaint and no placement pass.
  if (dy == 0) return;
  doc_->SetYOffset(top);
  if (std::abs(dy) < panel_->height()) panel_->scroll(0, dy);
  else panel_->update();
  placeControls();
}

void THtmlControl::scrollHorizontally(int left) {
  // Clamped as horizontalAction clamps, to the last left edge that still fills the panel.
  left = std::clamp(left, 0, std::max(0, arrangement_.horizontalMax - panelWidth()));
  {
    const QSignalBlocker block(hbar_);
    hbar_->setValue(left);
  }
  if (left == hpos_) return;
  hpos_ = left;
  // The horizontal offset is applied while drawing, so the whole panel repaints rather than
  // shifting pixels.
  panel_->update();
}

void THtmlControl::verticalAction(int action) {
  // A click on a bar, which takes no focus itself, gives the control the focus.
  setFocus();
  int top = doc_->YOffset;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: top += kVerticalSmallChange; break;
    case QAbstractSlider::SliderSingleStepSub: top -= kVerticalSmallChange; break;
    case QAbstractSlider::SliderPageStepAdd: top += arrangement_.verticalLargeChange; break;
    case QAbstractSlider::SliderPageStepSub: top -= arrangement_.verticalLargeChange; break;
    // During actionTriggered the slider position already holds the action's result while the value
    // does not yet.
    case QAbstractSlider::SliderMove: top = vbar_->sliderPosition(); break;
    case QAbstractSlider::SliderToMinimum: top = 0; break;
    // Negative for a short document; the clamp below brings it to zero.
    case QAbstractSlider::SliderToMaximum: top = docHeight_ - panelHeight(); break;
    default: break;
  }
  top = std::clamp(top, 0, maxTop());
  // Qt applies the slider position once this handler returns, so setting it clamped keeps the bar
  // in step with the view.
  vbar_->setSliderPosition(top);
  scrollVertically(top);
}

void THtmlControl::horizontalAction(int action) {
  // A click on a bar gives the control the focus, as for the vertical bar.
  setFocus();
  int left = hpos_;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: left += kHorizontalSmallChange; break;
    case QAbstractSlider::SliderSingleStepSub: left -= kHorizontalSmallChange; break;
    case QAbstractSlider::SliderPageStepAdd: left += arrangement_.horizontalLargeChange; break;
    case QAbstractSlider::SliderPageStepSub: left -= arrangement_.horizontalLargeChange; break;
    // As with the vertical bar, the slider position holds the move before the value follows.
    case QAbstractSlider::SliderMove: left = hbar_->sliderPosition(); break;
    case QAbstractSlider::SliderToMinimum: left = 0; break;
    // Past the last reachable left edge; the clamp below brings it back.
    case QAbstractSlider::SliderToMaximum: left = arrangement_.horizontalMax; break;
    default: break;
  }
  left = std::clamp(left, 0, std::max(0, arrangement_.horizontalMax - panelWidth()));
  // Qt applies this clamped position once the handler returns.
  hbar_->setSliderPosition(left);
  scrollHorizontally(left);
}

void THtmlControl::scrollControlIntoView(int documentY) {
  const int top = doc_->YOffset;
  // A band ending 20 pixels above the panel's bottom counts as in view. Otherwise the point is
  // centred: at top 0 with a 400-pixel panel, y 390 lies beyond 380 and scrolls to 190.
  if (documentY >= top && documentY <= top + panelHeight() - 20) return;
  scrollVertically(documentY - panelHeight() / 2);
  panel_->update();
}

void THtmlControl::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  guarded([&] {
    // Only a new width reflows; during a load the bars are just rearranged around the old layout.
    if (width() == lastLayoutWidth_ || processing_) {
      arrangeBars();
    } else {
      layOutKeepingPosition();
    }
    // A document shorter than the panel goes back to the top; otherwise the old top is clamped to
    // the new range.
    scrollVertically(docHeight_ < panelHeight() ? 0 : doc_->YOffset);
    scrollHorizontally(hpos_);
  });
}

void THtmlControl::keyPressEvent(QKeyEvent *event) {
  const int top = doc_->YOffset;
  switch (event->key()) {
    case Qt::Key_PageUp: scrollVertically(top - arrangement_.verticalLargeChange); break;
    case Qt::Key_PageDown: scrollVertically(top + arrangement_.verticalLargeChange); break;
    case Qt::Key_Home: scrollVertically(0); break;
    // Past the end on purpose; scrollVertically clamps to the last top.
    case Qt::Key_End: scrollVertically(docHeight_); break;
    case Qt::Key_Up: scrollVertically(top - kVerticalSmallChange); break;
    case Qt::Key_Down: scrollVertically(top + kVerticalSmallChange); break;
    case Qt::Key_Left: scrollHorizontally(hpos_ - kHorizontalSmallChange); break;
    case Qt::Key_Right: scrollHorizontally(hpos_ + kHorizontalSmallChange); break;
    // Keys the control does not use go to the base class unaccepted, so the parent may take them.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

// The wheel moves the view as the bars' line steps do, as many lines per
// notch as the desktop asks for; the finer turns of touchpads add up.
int THtmlControl::wheelPixels(int angle, int smallChange, int &carry) {
  constexpr int64_t kNotch = 120;  // eighths of a degree
  // Adds the remainder left by earlier turns. With 3 lines and a small change of 6, a touchpad
  // delta of 10 gives 180 units, one pixel with 60 carried; the next 10 makes 240, two pixels and
  // no carry.
  const int64_t units = int64_t(angle) * QApplication::wheelScrollLines() * smallChange + carry;
  // The remainder keeps the sign of the turn and stays under one notch.
  carry = int(units % kNotch);
  return int(std::clamp<int64_t>(units / kNotch, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool THtmlControl::panelWheel(QPoint angle) {
  // Sideways only when the document is wider than the panel.
  const bool across = angle.x() != 0 && arrangement_.horizontalMax > panelWidth();
  const bool down = angle.y() != 0 && maxTop() > 0;
  // A positive delta turns away from the user and moves the view up, hence the subtraction.
  if (down) scrollVertically(doc_->YOffset - wheelPixels(angle.y(), kVerticalSmallChange, wheelCarryY_));
  if (across) scrollHorizontally(hpos_ - wheelPixels(angle.x(), kHorizontalSmallChange, wheelCarryX_));
  // False leaves the event unaccepted, so it goes on to the parent.
  return across || down;
}

void THtmlControl::wheelEvent(QWheelEvent *event) { event->setAccepted(panelWheel(event->angleDelta())); }

// ---- painting ---------------------------------------------------------------

void THtmlControl::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // The frame is dark when htSingle, or htFocused with focus; otherwise it takes the page
  // background and does not show.
  const bool dark = (hasFocus() && borderStyle_ == htFocused) || borderStyle_ == htSingle;
  const TColor pen = doc_->resolve(dark ? systemColor(kColorBtnText) : doc_->BackColour);
  painter.setPen(qcolorOf(pen));
  painter.setBrush(Qt::NoBrush);
  // Shrunk by one so the right and bottom edges fall inside the widget, around the panel set one
  // pixel in.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void THtmlControl::focusInEvent(QFocusEvent *event) {
  QWidget::focusInEvent(event);
  // A repaint lets the htFocused frame follow the focus.
  update();
}

void THtmlControl::focusOutEvent(QFocusEvent *event) {
  QWidget::focusOutEvent(event);
  // The htFocused frame loses its dark pen on the repaint.
  update();
}

void THtmlControl::paintBackground(QPainter &painter, const QRect &clip) {
  const QColor colour = qcolorOf(doc_->resolve(doc_->BackColour));
  // The background picture is used only when images are shown.
  const TGraphic *picture = viewImages_ ? doc_->BackgroundBitmap() : nullptr;
  const int w = picture ? picture->width() : 0, h = picture ? picture->height() : 0;
  // Without a picture, or with one of no size, the clip is filled with the page colour.
  if (w <= 0 || h <= 0) {
    painter.fillRect(clip, colour);
    return;
  }
  // Tiles from the scrolled origin over the clip.
  const int x0 = -(hpos_ % w), y0 = -(doc_->YOffset % h);
  // Steps back to the tile edge at or before the clip: a 64-wide tile with hpos 100 gives x0 =
  // -36, and a clip starting at 200 gives -36 + 236 / 64 * 64 = 156.
  const int firstX = x0 + (clip.left() - x0) / w * w, firstY = y0 + (clip.top() - y0) / h * h;
  for (int y = firstY; y <= clip.bottom(); y += h)
    for (int x = firstX; x <= clip.right(); x += w) picture->draw(painter, QRect(x, y, w, h));
}

void THtmlControl::drawDocument(ViewerCanvas &canvas, const QRect &clip) {
  // Shifted left by hpos_, and at least the laid-out width, so wide content draws in full.
  doc_->DrawDocument(canvas, clip, marginWidth_ - hpos_, marginHeight_, std::max(layoutWidth_, docWidth_));
}

void THtmlControl::paintDocument(QPainter &painter, const QRect &clip) {
  // The document is half-built during a layout.
  if (inLayout_) return;
  painter.setClipRect(clip);
  paintBackground(painter, clip);
  QtViewerCanvas canvas(painter, sharedTextMeasurer());
  drawDocument(canvas, clip);
  // One entry per control; a later paint's position replaces an earlier one.
  for (const QtViewerCanvas::Placement &p : canvas.placements()) {
    auto same = std::find_if(placements_.begin(), placements_.end(),
                             [&](const Placement &q) { return q.control == p.control; });
    if (same != placements_.end()) same->topLeft = p.topLeft;
    else placements_.push_back({p.control, p.topLeft});
  }
  // Widgets are moved and shown after the paint, never inside it.
  if ((!placements_.empty() || doc_->ControlsMoved) && !placementsQueued_) {
    placementsQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { guarded([this] { applyPlacements(); }); }, Qt::QueuedConnection);
  }
  // Checked after each paint, which is cheap because a running timer at the same interval is left
  // alone.
  updateAnimationTimer();
}

// A walk over the whole view that paints nothing places every widget in
// sight, including those a scroll brings in before their strip is painted;
// the rest are parked or hidden. The animations learn where their pictures
// now stand on the way.
void THtmlControl::placeControls() {
  if (inLayout_) return;
  // Placements a paint noted before the view moved are out of date.
  placements_.clear();
  // With no form controls and no animations there is nothing to place.
  if (doc_->FormControls.empty() && !doc_->animating()) return;
  PlacingCanvas canvas;
  // Draws over the whole panel rectangle with a canvas that only records positions.
  drawDocument(canvas, QRect(QPoint(0, 0), panel_->size()));
  for (const PlacingCanvas::Placement &p : canvas.placements()) placements_.push_back({p.control, p.topLeft});
  applyPlacements();
}

void THtmlControl::applyPlacements() {
  // Cleared first so a paint during this pass can queue the next one.
  placementsQueued_ = false;
  std::vector<Placement> placements;
  // Takes the list so that entries added while widgets move go to the next pass, not into the
  // vector being walked.
  placements.swap(placements_);
  for (const Placement &p : placements) {
    // A control's widget is made the first time it comes into sight.
    FormWidget *widget = p.control->widget();
    // A control without a widget is skipped.
    if (!widget) continue;
    if (widget->pos() != p.topLeft) widget->move(p.topLeft);
    p.control->placed(*widget);
    if (!widget->isVisible()) widget->setVisible(true);
  }
  // Tells the document the pass is done.
  doc_->ControlsPlaced();
}

void THtmlControl::updateAnimationTimer() {
  // Calls repeat on every paint and layout; the timer ignores a start at the interval it already
  // runs.
  if (doc_->animating()) animationTimer_->start(kAnimationInterval);
  else animationTimer_->stop();
}

void THtmlControl::animationStep() {
  doc_->AnimationTick();
  // Stops the timer once the tick leaves nothing animating.
  updateAnimationTimer();
}

void THtmlControl::setAutoscrollTimer(std::unique_ptr<ControlTimer> timer) {
  autoscrollTimer_ = std::move(timer);
  // A new timer needs the handler again; the old one is destroyed with the handler it held.
  autoscrollTimer_->onTimeout = [this] { autoscrollStep(); };
}

void THtmlControl::setAnimationTimer(std::unique_ptr<ControlTimer> timer) {
  animationTimer_ = std::move(timer);
  animationTimer_->onTimeout = [this] { animationStep(); };
}

void THtmlControl::setCursorSource(std::function<QPoint()> source) { cursorSource_ = std::move(source); }

// ---- properties -------------------------------------------------------------

void THtmlControl::setViewImages(bool on) {
  if (processing_ || on == viewImages_) return;
  WaitCursor wait;
  ProcessingScope busy(*this);
  viewImages_ = on;
  doc_->ShowImages = on;
  // Images change sizes, so a non-empty page is laid out again where it stands.
  if (!doc_->empty()) layOutKeepingPosition();
  panel_->update();
}

void THtmlControl::setDefBackground(uint colour) {
  if (processing_) return;
  defBackground_ = colour;
  // Applies to the document now, not only to the next load.
  doc_->SetBackground(colour);
  panel_->update();
}

void THtmlControl::setBorderStyle(THTMLBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  // The frame style moves the panel and the bars.
  arrangeBars();
  update();
}

void THtmlControl::setHistoryMaxCount(int count) {
  if (count < 0 || count == historyMaxCount_) return;
  // A smaller limit drops every entry, not just the excess; a larger one keeps them all. A
  // negative count is ignored.
  const bool smaller = count < historyMaxCount_;
  historyMaxCount_ = count;
  if (smaller && !history_.empty()) {
    history_.clear();
    if (assigned(&THtmlControl::historyChange)) emit historyChange(this);
  }
}

QString THtmlControl::defFontName() const { return fromAnsi(defFontName_); }

void THtmlControl::setDefFontName(const QString &name) { setFontName(defFontName_, doc_->Defaults.DefFontName, name); }

QString THtmlControl::defPreFontName() const { return fromAnsi(defPreFontName_); }

void THtmlControl::setDefPreFontName(const QString &name) {
  setFontName(defPreFontName_, doc_->Defaults.DefPreFontName, name);
}

// A new name, unless the document has it already in some letter case.
void THtmlControl::setFontName(std::string &field, const std::string &documentName, const QString &name) {
  const std::string n = toAnsi(name);
  // Compared with the name the document uses now, in any letter case: asking for "arial" while it
  // has "Arial" changes nothing.
  if (sameText(n, documentName)) return;
  field = n;
  applyDefaults();
  if (!doc_->empty()) layOut();
  panel_->update();
}

void THtmlControl::setDefFontSize(int size) {
  // A request for 4 becomes 6.
  defFontSize_ = std::max(kMinFontSize, size);
  applyDefaults();
  if (!doc_->empty()) layOut();
  panel_->update();
}

void THtmlControl::setDefFontColor(uint colour) {
  defFontColor_ = colour;
  // A colour alone changes no sizes, so there is no new layout.
  applyDefaults();
  panel_->update();
}

void THtmlControl::setDefHotSpotColor(uint colour) {
  defHotSpotColor_ = colour;
  applyDefaults();
  panel_->update();
}

void THtmlControl::purgeImageCache() { imageCache().purgeCache(); }

void THtmlControl::setImageCacheCount(int count) {
  // 30 becomes 20 and -1 becomes 0.
  count = std::clamp(count, 0, kMaxImageCacheCount);
  if (count == imageCacheCount_) return;
  imageCacheCount_ = count;
  imageCache().setCacheCount(count);
}

void THtmlControl::setNoSelect(bool on) {
  noSelect_ = on;
  if (!on) return;
  // Turning the option on drops the current selection; turning it off restores nothing.
  doc_->SelStart = doc_->SelEnd = -1;
  panel_->update();
}

void THtmlControl::setScrollBars(TScrollStyle style) {
  if (style == scrollBars_) return;
  scrollBars_ = style;
  // While a layout is loading, the style is only stored.
  if (loadingFromLayout()) return;
  {
    // Processing is reported around this layout.
    ProcessingScope busy(*this);
    layOut();
  }
  panel_->update();
}

void THtmlControl::setCharSet(int charset) {
  // The charset changes glyphs and widths, so a non-empty page is laid out again.
  charSet_ = charset;
  applyDefaults();
  if (!doc_->empty()) layOut();
  panel_->update();
}

void THtmlControl::setMarginHeight(int margin) {
  // Out-of-range values are ignored, not clamped: 60 leaves the margin as it was.
  if (margin < 0 || margin > kMaxMargin || processing_) return;
  WaitCursor wait;
  ProcessingScope busy(*this);
  marginHeight_ = margin;
  layOutKeepingPosition();
}

void THtmlControl::setMarginWidth(int margin) {
  if (margin < 0 || margin > kMaxMargin || processing_) return;
  WaitCursor wait;
  ProcessingScope busy(*this);
  marginWidth_ = margin;
  layOutKeepingPosition();
}

QString THtmlControl::serverRoot() const { return QFile::decodeName(QByteArray::fromStdString(serverRoot_)); }

void THtmlControl::setServerRoot(const QString &root) {
  std::string s = trimBlanks(QFile::encodeName(root).toStdString());
  // One trailing backslash is dropped, so "C:\web\" is stored as "C:\web"; a trailing slash stays.
  if (!s.empty() && s.back() == '\\') s.pop_back();
  serverRoot_ = s;
}

}  // namespace qm
