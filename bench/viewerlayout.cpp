// The viewer parsing and laying out a 1 MB page of period HTML, and laying
// it out again at 50 widths, beside Qt's own QTextDocument loading and
// laying out the same HTML at the same widths; and the viewer's control in
// a storm of 100 resizes, each laid out whole and painted from the event
// loop, and in 100 scroll steps, each painted, beside QTextBrowser showing
// the same page; and both scrolling in small steps through paragraphs and
// preformatted blocks taller than the window; and a line step of each, as
// the platform paints it, in alternated rounds on those pages and one of
// form controls.
// Then two table pages, a page of tables nested 6 deep and a table of
// 2,000 rows, laid out again and again by both at widths one pixel apart. And the heap a document of tiny
// blocks holds; and 1,000 hit tests at points spread over a page of
// paragraphs, one of preformatted lines and the table. And a paragraph of
// thousands of floating images.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <functional>
#include <malloc.h>
#include <random>
#include <string>

#include "html/control/HtmlControl.h"
#include "html/control/PaintPanel.h"
#include "html/control/QtViewerHost.h"
#include "html/parse/HtmlParser.h"
#include "platform/text/StringList.h"
#include "platform/ui/Application.h"

namespace {

using namespace qm;

// About `bytes` of HTML 3.2: headings, paragraphs with style tags and
// links, lists, a small table and preformatted text, repeated.
const std::string &periodPage(size_t bytes = 1 << 20) {
  static const std::string page = [bytes] {
    static const char *words[] = {"the",     "viewer", "lays",  "out",   "pages",  "of",      "period",
                                  "markup",  "with",   "fonts", "lists", "tables", "and",     "images",
                                  "quickly", "on",     "every", "width", "window", "resized", "again"};
    std::mt19937 random(1996);
    auto sentence = [&](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += std::string(words[random() % 21]) + (i + 1 < n ? " " : ". ");
      return s;
    };
    std::string html = "<HTML><HEAD><TITLE>Bench</TITLE></HEAD><BODY BGCOLOR=white>\n";
    for (int block = 0; html.size() < bytes; ++block) {
      html += "<H2>Section " + std::to_string(block) + "</H2>\n<P>" + sentence(30) + "<B>" + sentence(8) +
              "</B> <A HREF=\"p" + std::to_string(block) + ".htm\">" + sentence(4) + "</A> " + sentence(40) + "\n";
      html += "<P><I>" + sentence(12) + "</I>" + sentence(50) + "\n<UL>";
      for (int i = 0; i < 5; ++i) html += "<LI>" + sentence(10);
      html += "</UL>\n<TABLE BORDER=1><TR><TD>" + sentence(6) + "<TD>" + sentence(6) + "</TABLE>\n<PRE>" + sentence(8) +
              "\n" + sentence(8) + "</PRE>\n";
    }
    return html + "</BODY></HTML>\n";
  }();
  return page;
}

void setDefaults(TSectionList &doc) { doc.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0, 12); }

void BM_ViewerParseAndLayOut(benchmark::State &state) {
  HeadlessQtHost host;
  for (auto _ : state) {
    TSectionList doc(host);
    setDefaults(doc);
    HtmlParser(doc).ParseHtmlFromBuffer(periodPage());
    int maxWidth = 0;
    benchmark::DoNotOptimize(doc.LayOutDocument(5, 600, maxWidth));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(periodPage().size()));
}
BENCHMARK(BM_ViewerParseAndLayOut)->Unit(benchmark::kMillisecond);

void BM_ViewerLayOutAt50Widths(benchmark::State &state) {
  HeadlessQtHost host;
  TSectionList doc(host);
  setDefaults(doc);
  HtmlParser(doc).ParseHtmlFromBuffer(periodPage());
  for (auto _ : state)
    for (int width = 300; width < 800; width += 10) {
      int maxWidth = 0;
      benchmark::DoNotOptimize(doc.LayOutDocument(5, width, maxWidth));
    }
}
BENCHMARK(BM_ViewerLayOutAt50Widths)->Unit(benchmark::kMillisecond);

QTextDocument *qtDocument() {
  auto *doc = new QTextDocument;
  doc->setDefaultFont(qtFont({"Times New Roman", 12, 0, 0}));
  doc->setHtml(QString::fromLatin1(periodPage().data(), qsizetype(periodPage().size())));
  return doc;
}

void BM_QTextDocumentLoadAndLayOut(benchmark::State &state) {
  for (auto _ : state) {
    std::unique_ptr<QTextDocument> doc(qtDocument());
    doc->setTextWidth(600);
    benchmark::DoNotOptimize(doc->documentLayout()->documentSize());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(periodPage().size()));
}
BENCHMARK(BM_QTextDocumentLoadAndLayOut)->Unit(benchmark::kMillisecond);

void BM_QTextDocumentLayOutAt50Widths(benchmark::State &state) {
  std::unique_ptr<QTextDocument> doc(qtDocument());
  for (auto _ : state)
    for (int width = 300; width < 800; width += 10) {
      doc->setTextWidth(width);
      benchmark::DoNotOptimize(doc->documentLayout()->documentSize());
    }
}
BENCHMARK(BM_QTextDocumentLayOutAt50Widths)->Unit(benchmark::kMillisecond);

// Ten tables nested 6 deep, each level a cell beside a cell and a
// spanning foot.
std::string nestedTables(int depth) {
  if (depth == 0) return "Some words in the innermost cell, with a <A HREF=\"x.htm\">link</A> and more words.";
  const std::string d = std::to_string(depth);
  return "<TABLE BORDER=1 CELLPADDING=2><TR><TD VALIGN=top>Level " + d + " beside<TD>" + nestedTables(depth - 1) +
         "<TR><TD COLSPAN=2>The foot of level " + d + " with a few words in it</TABLE>";
}

const std::string &tablePage(int which) {
  static const std::string pages[] = {
      [] {
        std::string html = "<HTML><BODY>";
        for (int i = 0; i < 10; ++i) html += "<P>Table " + std::to_string(i) + nestedTables(6);
        return html + "</BODY></HTML>";
      }(),
      [] {
        std::string html = "<HTML><BODY><TABLE BORDER=1 CELLPADDING=2>";
        for (int i = 0; i < 2000; ++i)
          html += "<TR><TD>Row " + std::to_string(i) + "<TD>some words in the second column of the row<TD>" +
                  std::to_string(i * 7);
        return html + "</TABLE></BODY></HTML>";
      }(),
  };
  return pages[which];
}

// Argument 0: tables nested 6 deep; 1: 2,000 rows.
void BM_ViewerLayOutTables(benchmark::State &state) {
  HeadlessQtHost host;
  TSectionList doc(host);
  setDefaults(doc);
  HtmlParser(doc).ParseHtmlFromBuffer(tablePage(int(state.range(0))));
  int width = 640;
  for (auto _ : state) {
    width ^= 1;
    int maxWidth = 0;
    benchmark::DoNotOptimize(doc.LayOutDocument(5, width, maxWidth));
  }
}
BENCHMARK(BM_ViewerLayOutTables)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QTextDocumentLayOutTables(benchmark::State &state) {
  QTextDocument doc;
  doc.setDefaultFont(qtFont({"Times New Roman", 12, 0, 0}));
  doc.setHtml(QString::fromLatin1(tablePage(int(state.range(0)))));
  int width = 640;
  for (auto _ : state) {
    width ^= 1;
    doc.setTextWidth(width);
    benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
  }
}
BENCHMARK(BM_QTextDocumentLayOutTables)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Hostile pages of 1 MB made of tiny blocks: 0, 524,000 one-line PRE
// sections; 1, 210,000 short paragraphs; 2, the period page. Each
// iteration parses and lays out a fresh document; the heap it holds
// afterwards (malloc's own count, padding and headers included) is shown
// per block and in all.
const std::string &tinyBlockPage(int which) {
  static const std::string pages[] = {
      [] {
        std::string html = "<pre>\n";
        while (html.size() < (1 << 20)) html += "x\n";
        return html + "</pre>";
      }(),
      [] {
        std::string html;
        while (html.size() < (1 << 20)) html += "<p>x\n";
        return html;
      }(),
      periodPage(),
  };
  return pages[which];
}

size_t heapInUse() { return mallinfo2().uordblks; }

void BM_ViewerDocumentMemory(benchmark::State &state) {
  HeadlessQtHost host;
  const std::string &page = tinyBlockPage(int(state.range(0)));
  double held = 0, blocks = 0;
  for (auto _ : state) {
    const size_t before = heapInUse();
    TSectionList doc(host);
    setDefaults(doc);
    HtmlParser(doc).ParseHtmlFromBuffer(page);
    int maxWidth = 0;
    benchmark::DoNotOptimize(doc.LayOutDocument(5, 600, maxWidth));
    held = double(heapInUse() - before);
    blocks = double(doc.count());
  }
  state.counters["heap_MB"] = held / (1 << 20);
  state.counters["blocks"] = blocks;
  state.counters["bytes_per_block"] = held / std::max(1.0, blocks);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_ViewerDocumentMemory)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// ---- hit tests ----

// About 1 MB: 0, short paragraphs with links; 1, one preformatted block of
// short lines; 2, the table of 2,000 rows.
const std::string &hitTestPage(int which) {
  if (which == 2) return tablePage(1);
  static const std::string pages[] = {
      [] {
        std::string html = "<HTML><BODY>";
        for (int i = 0; html.size() < (1 << 20); ++i)
          html += "<P>Paragraph " + std::to_string(i) + " with <A HREF=\"p" + std::to_string(i) + ".htm\">a link</A>\n";
        return html + "</BODY></HTML>";
      }(),
      [] {
        std::string html = "<HTML><BODY><PRE>";
        for (int i = 0; html.size() < (1 << 20); ++i) html += "line " + std::to_string(i) + " of preformatted text\n";
        return html + "</PRE></BODY></HTML>";
      }(),
  };
  return pages[which];
}

// 1,000 link and 1,000 character hit tests at points spread over the page,
// as mouse moves over it ask.
void BM_ViewerHitTests(benchmark::State &state) {
  HeadlessQtHost host;
  TSectionList doc(host);
  setDefaults(doc);
  HtmlParser(doc).ParseHtmlFromBuffer(hitTestPage(int(state.range(0))));
  int maxWidth = 0;
  const int height = doc.LayOutDocument(0, 600, maxWidth);
  std::mt19937 random(1200);
  std::vector<QPoint> points;
  for (int i = 0; i < 1000; ++i) points.emplace_back(int(random() % 600), int(random() % uint32_t(height)));
  for (auto _ : state)
    for (const QPoint &p : points) {
      LinkHit link;
      benchmark::DoNotOptimize(doc.LinkAt(p.x(), p.y(), link));
      IndexHit hit;
      benchmark::DoNotOptimize(doc.IndexAt(p.x(), p.y(), hit));
    }
  state.counters["blocks"] = double(doc.count());
}
BENCHMARK(BM_ViewerHitTests)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The point and the character of 1,000 indexes spread over the table of
// 2,000 rows, as a double click on a word asks for each character around it.
void BM_ViewerTableCharacters(benchmark::State &state) {
  HeadlessQtHost host;
  TSectionList doc(host);
  setDefaults(doc);
  HtmlParser(doc).ParseHtmlFromBuffer(tablePage(1));
  int maxWidth = 0;
  doc.LayOutDocument(0, 600, maxWidth);
  std::mt19937 random(1300);
  std::vector<int> indexes;
  for (int i = 0; i < 1000; ++i) indexes.push_back(int(random() % uint32_t(doc.CharCount)));
  for (auto _ : state)
    for (const int index : indexes) {
      QPoint point;
      benchmark::DoNotOptimize(doc.IndexToPoint(index, point));
      char ch = 0;
      const TSectionBase *block = nullptr;
      benchmark::DoNotOptimize(doc.CharAt(index, ch, block));
    }
}
BENCHMARK(BM_ViewerTableCharacters)->Unit(benchmark::kMillisecond);

// One paragraph of N floating 1 x 1 images separated by blanks, parsed and
// laid out: every blank asks whether the paragraph holds only floats so
// far.
void BM_ViewerFloatsParagraph(benchmark::State &state) {
  std::string html = "<P>";
  for (int64_t i = 0; i < state.range(0); ++i) html += "<IMG SRC=\"f.gif\" WIDTH=1 HEIGHT=1 ALIGN=LEFT> ";
  HeadlessQtHost host;
  for (auto _ : state) {
    TSectionList doc(host);
    setDefaults(doc);
    HtmlParser(doc).ParseHtmlFromBuffer(html);
    int maxWidth = 0;
    benchmark::DoNotOptimize(doc.LayOutDocument(5, 600, maxWidth));
  }
}
BENCHMARK(BM_ViewerFloatsParagraph)->Arg(2000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

// ---- through the control, beside QTextBrowser ----

constexpr int kStormWidths = 100;

std::unique_ptr<THtmlControl> shownControl(const std::string &page = periodPage()) {
  auto control = std::make_unique<THtmlControl>();
  control->resize(800, 600);
  control->show();
  control->LoadStrings(splitLines(page));
  // Shown on the screen, so that a repaint paints.
  QApplication::processEvents();
  return control;
}

std::unique_ptr<QTextBrowser> shownBrowser(const std::string &page = periodPage()) {
  auto browser = std::make_unique<QTextBrowser>();
  browser->document()->setDefaultFont(qtFont({"Times New Roman", 12, 0, 0}));
  browser->resize(800, 600);
  browser->show();
  browser->setHtml(QString::fromLatin1(page.data(), qsizetype(page.size())));
  // Laid out whole, as the control is: the browser otherwise lays a long
  // page out piece by piece from its event loop, and its scroll bar stops
  // at the part laid out so far.
  benchmark::DoNotOptimize(browser->document()->size());
  QApplication::processEvents();
  return browser;
}

// Runs the event loop until `widget` has painted, as a shown window does
// after a resize: what either side defers to the loop is done first.
class PaintWaiter : public QObject {
 public:
  explicit PaintWaiter(QWidget *widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~PaintWaiter() override { widget_->removeEventFilter(this); }
  PaintWaiter(const PaintWaiter &) = delete;
  PaintWaiter &operator=(const PaintWaiter &) = delete;
  // False when no paint came within ten seconds.
  bool waitForPaint() {
    painted_ = false;
    widget_->update();
    QElapsedTimer waited;
    waited.start();
    while (!painted_ && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    return painted_;
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) painted_ = true;
    return false;
  }

 private:
  QWidget *widget_;
  bool painted_ = false;
};

// A window dragged through 100 widths: each width laid out whole and
// painted from the event loop.
void BM_ControlResizeStorm(benchmark::State &state) {
  std::unique_ptr<THtmlControl> control = shownControl();
  PaintWaiter waiter(control->paintPanel());
  for (auto _ : state)
    for (int i = 0; i < kStormWidths; ++i) {
      control->resize(300 + 5 * i, 600);
      if (!waiter.waitForPaint()) return state.SkipWithError("no paint");
    }
}
BENCHMARK(BM_ControlResizeStorm)->Unit(benchmark::kMillisecond);

// QTextBrowser lays a long page out again piece by piece from its event
// loop after a resize; the rest of that relayout is finished before the
// step ends, as the control lays the whole page out at each width.
void BM_QTextBrowserResizeStorm(benchmark::State &state) {
  std::unique_ptr<QTextBrowser> browser = shownBrowser();
  PaintWaiter waiter(browser->viewport());
  for (auto _ : state)
    for (int i = 0; i < kStormWidths; ++i) {
      browser->resize(300 + 5 * i, 600);
      if (!waiter.waitForPaint()) return state.SkipWithError("no paint");
      benchmark::DoNotOptimize(browser->document()->size());
    }
}
BENCHMARK(BM_QTextBrowserResizeStorm)->Unit(benchmark::kMillisecond);

// Steps down the page, each painted. A page too short for the last step
// fails the run, so that both sides paint as far down.
void scrollControl(benchmark::State &state, const std::string &page, int steps, int step) {
  std::unique_ptr<THtmlControl> control = shownControl(page);
  control->setVScrollBarPosition((steps - 1) * step);
  if (control->VScrollBarPosition() != (steps - 1) * step) return state.SkipWithError("the page is too short");
  for (auto _ : state)
    for (int i = 0; i < steps; ++i) {
      control->setVScrollBarPosition(i * step);
      control->paintPanel()->repaint();
    }
}

void scrollBrowser(benchmark::State &state, const std::string &page, int steps, int step) {
  std::unique_ptr<QTextBrowser> browser = shownBrowser(page);
  if (browser->verticalScrollBar()->maximum() < (steps - 1) * step) return state.SkipWithError("the page is too short");
  for (auto _ : state)
    for (int i = 0; i < steps; ++i) {
      browser->verticalScrollBar()->setValue(i * step);
      browser->viewport()->repaint();
    }
}

// 100 page-sized steps down the page.
constexpr int kPageStep = 500;
void BM_ControlScroll(benchmark::State &state) { scrollControl(state, periodPage(), kStormWidths, kPageStep); }
BENCHMARK(BM_ControlScroll)->Unit(benchmark::kMillisecond);
void BM_QTextBrowserScroll(benchmark::State &state) { scrollBrowser(state, periodPage(), kStormWidths, kPageStep); }
BENCHMARK(BM_QTextBrowserScroll)->Unit(benchmark::kMillisecond);

// Paragraphs and preformatted blocks each several windows tall.
const std::string &longBlocksPage() {
  static const std::string page = [] {
    std::string html = "<HTML><BODY BGCOLOR=white>\n";
    for (int block = 0; block < 4; ++block) {
      html += "<P>";
      for (int i = 0; i < 250; ++i) html += "a long paragraph with <B>some bold</B> and plain words, ";
      html += "\n<PRE>";
      for (int i = 0; i < 250; ++i)
        html += "preformatted line " + std::to_string(i) + " of block " + std::to_string(block) + "\n";
      html += "</PRE>\n";
    }
    return html + "</BODY></HTML>\n";
  }();
  return page;
}

// 100 steps of three text lines down the long blocks.
constexpr int kLineStep = 48;
void BM_ControlScrollLongBlocks(benchmark::State &state) {
  scrollControl(state, longBlocksPage(), kStormWidths, kLineStep);
}
BENCHMARK(BM_ControlScrollLongBlocks)->Unit(benchmark::kMillisecond);
void BM_QTextBrowserScrollLongBlocks(benchmark::State &state) {
  scrollBrowser(state, longBlocksPage(), kStormWidths, kLineStep);
}
BENCHMARK(BM_QTextBrowserScrollLongBlocks)->Unit(benchmark::kMillisecond);

// ---- a line step beside QTextBrowser, in alternated rounds ----

// A page of paragraphs with form controls every few lines, which the
// control places as it scrolls (QTextBrowser shows none of them).
const std::string &formsPage() {
  static const std::string page = [] {
    std::string html = "<HTML><BODY BGCOLOR=white><FORM>\n";
    for (int i = 0; i < 400; ++i) {
      html += "<P>Line " + std::to_string(i) + " of a form with some words before its control ";
      if (i % 3 == 0) html += "<INPUT NAME=e" + std::to_string(i) + ">";
      if (i % 3 == 1) html += "<INPUT TYPE=checkbox NAME=c" + std::to_string(i) + "> and more words after it";
      if (i % 3 == 2) html += "<SELECT NAME=s" + std::to_string(i) + "><OPTION>one<OPTION>two</SELECT>";
      html += "\n";
    }
    return html + "</FORM></BODY></HTML>\n";
  }();
  return page;
}

const std::string &lineStepPage(int which) {
  switch (which) {
    case 0: return periodPage();
    case 1: return longBlocksPage();
    default: return formsPage();
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Seconds a line step takes, over `steps` steps down from the top, each as
// an arrow of the scroll bar makes it and painted as the platform then
// paints: what the step asked to repaint, and no more. -1 when the steps
// did not all move.
double lineStep(QAbstractSlider *bar, const std::function<void()> &toTop, int steps) {
  toTop();
  QApplication::processEvents();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QApplication::processEvents();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return bar->value() == steps * bar->singleStep() ? seconds / steps : -1;
}

// Rounds of 100 line steps, the control's and QTextBrowser's one after the
// other in one process; the time is the control's, the counters the
// medians per step and their ratio (below 1 the control is faster).
void BM_LineStepBesideQTextBrowser(benchmark::State &state) {
  const std::string &page = lineStepPage(int(state.range(0)));
  std::unique_ptr<THtmlControl> control = shownControl(page);
  std::unique_ptr<QTextBrowser> browser = shownBrowser(page);
  QScrollBar *peerBar = browser->verticalScrollBar();
  constexpr int kSteps = 100;
  if (control->verticalBar()->maximum() < kSteps * 16 || peerBar->maximum() < kSteps * 20)
    return state.SkipWithError("the page is too short");
  const auto controlToTop = [&] { control->setVScrollBarPosition(0); };
  const auto browserToTop = [peerBar] { peerBar->setValue(0); };
  std::vector<double> ours, peer;
  for (auto _ : state) {
    ours.push_back(lineStep(control->verticalBar(), controlToTop, kSteps));
    peer.push_back(lineStep(peerBar, browserToTop, kSteps));
    if (ours.back() < 0 || peer.back() < 0) return state.SkipWithError("a step did not move");
    state.SetIterationTime(ours.back());
  }
  state.counters["ours_ms"] = median(ours) * 1e3;
  state.counters["qtextbrowser_ms"] = median(peer) * 1e3;
  state.counters["ratio"] = median(ours) / median(peer);
  state.counters["qtextbrowser_step_px"] = peerBar->singleStep();
}
BENCHMARK(BM_LineStepBesideQTextBrowser)
    ->ArgName("page")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(21)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  installFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
