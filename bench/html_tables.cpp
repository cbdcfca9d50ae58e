// Layout of table pages by the viewer and by QTextDocument, on the same
// markup at the same width: a page of tables nested 6 deep and a table of
// 2,000 rows. Each iteration lays the whole page out again at a width one
// pixel different from the last. Prints the ratios at the end (above 1: the
// viewer is faster).
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <map>
#include <string>

#include "html/control/QtViewerHost.h"
#include "html/doc/SectionList.h"
#include "html/parse/HtmlParser.h"

namespace {

using namespace qm;

constexpr int kWidth = 640;

std::string nested(int depth) {
  if (depth == 0) return "Some words in the innermost cell, with a <a href=\"x.htm\">link</a> and more words.";
  const std::string d = std::to_string(depth);
  return "<table border=1 cellpadding=2><tr><td valign=top>Level " + d + " beside</td><td>" + nested(depth - 1) +
         "</td></tr><tr><td colspan=2>The foot of level " + d + " with a few words in it</td></tr></table>";
}

std::string nestedPage() {
  std::string page = "<html><body>";
  for (int i = 0; i < 10; ++i) page += "<p>Table " + std::to_string(i) + nested(6);
  return page + "</body></html>";
}

std::string longTablePage() {
  std::string page = "<html><body><table border=1 cellpadding=2>";
  for (int i = 0; i < 2000; ++i)
    page += "<tr><td>Row " + std::to_string(i) + "</td><td>some words in the second column of the row</td><td>" +
            std::to_string(i * 7) + "</td></tr>";
  return page + "</table></body></html>";
}

const std::string &page(int which) {
  static const std::string pages[] = {nestedPage(), longTablePage()};
  return pages[which];
}

const char *const kPageNames[] = {"nested6", "rows2000"};

// Measures with Qt; shows no pictures or widgets.
class BenchHost : public ViewerHost {
 public:
  const FontMeasure &measure(const ViewerFont &font) const override { return measurer_.measure(font); }
  const SystemPalette &palette() const override { return palette_; }
  ImageFetch fetchImage(const std::string &, Transparency) override { return {}; }
  void releaseImage(const std::string &) override {}
  std::unique_ptr<FormWidget> createFormWidget(FormWidgetKind) override { return nullptr; }
  void invalidate(const QRect &) override {}
  void scrollIntoView(int) override {}
  void submitForm(FormSubmission) override {}
  void showError(const QString &) override {}

 private:
  QtTextMeasurer measurer_;
  SystemPalette palette_ = SystemPalette::classic();
};

void viewerLayout(benchmark::State &state) {
  BenchHost host;
  TSectionList doc(host);
  doc.SetDefaults("Times New Roman", "Courier New", 0xFFFFFF, 0xFF0000, 0, 12);
  HtmlParser parser(doc);
  parser.ParseHtmlFromBuffer(page(int(state.range(0))));
  int width = kWidth, maxWidth = 0;
  for (auto _ : state) {
    width ^= 1;
    benchmark::DoNotOptimize(doc.LayOutDocument(0, width, maxWidth));
  }
}

void textDocumentLayout(benchmark::State &state) {
  QTextDocument doc;
  doc.setDefaultFont(QFont(QStringLiteral("Liberation Serif"), 12));
  doc.setHtml(QString::fromLatin1(page(int(state.range(0)))));
  int width = kWidth;
  for (auto _ : state) {
    width ^= 1;
    doc.setTextWidth(width);
    // Lays the document out to its end.
    benchmark::DoNotOptimize(doc.documentLayout()->blockBoundingRect(doc.lastBlock()));
    benchmark::DoNotOptimize(doc.size());
  }
}

// Keeps each run's time to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(viewerLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(textDocumentLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (int which = 0; which < 2; ++which) {
    const std::string arg = "/" + std::to_string(which);
    const auto ours = reporter.times.find("viewerLayout" + arg), qt = reporter.times.find("textDocumentLayout" + arg);
    if (ours != reporter.times.end() && qt != reporter.times.end() && ours->second > 0)
      std::printf("%-8s QTextDocument / viewer: %.2f\n", kPageNames[which], qt->second / ours->second);
  }
  return 0;
}
