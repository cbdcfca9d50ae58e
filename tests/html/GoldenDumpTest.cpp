// Pages with their expected document dumps at two widths, over the
// fixed-metrics host. A page file holds "==== page" and the HTML, then
// "==== width N" and the expected dump for each width.
#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "LayoutChanges.h"
#include "ParsedDoc.h"
#include "html/control/QtViewerHost.h"
#include "html/doc/DocumentDump.h"

namespace qm::test {
namespace {

struct PageFile {
  std::string html;
  std::map<int, std::string> dumps;
};

PageFile readPage(const QString &name) {
  QFile f(QStringLiteral(QM_TEST_FIXTURES "/html/") + name);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + name.toStdString());
  PageFile page;
  std::string *into = nullptr;
  for (const QByteArray &raw : f.readAll().split('\n')) {
    const std::string line = raw.toStdString();
    if (line == "==== page") {
      into = &page.html;
    } else if (line.rfind("==== width ", 0) == 0) {
      into = &page.dumps[std::stoi(line.substr(11))];
    } else if (into) {
      *into += line + "\n";
    }
  }
  // Each part ends with its last line's line end.
  auto trim = [](std::string &s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
  };
  trim(page.html);
  for (auto &[width, dump] : page.dumps) trim(dump);
  return page;
}

TEST(GoldenDumps, PagesAtTwoWidths) {
  for (const char *name : {"floats.page", "lists.page", "forms.page"}) {
    const PageFile page = readPage(QString::fromLatin1(name));
    ASSERT_EQ(page.dumps.size(), 2u) << name;
    for (const auto &[width, expected] : page.dumps) {
      ParsedDoc p;
      p.host.addPicture("f.gif", 20, 30);
      p.parse(page.html);
      p.layOut(width);
      std::string dump = dumpDocument(p.doc, {true});
      dump.pop_back();
      EXPECT_EQ(dump, expected) << name << " at " << width;
    }
  }
}

// A line break after text beside a left float 50 high and a right float
// 100 high: the section after it starts with a line as high as the floats
// it clears reach below its top (14), and its text beside what is left.
TEST(GoldenDumps, LineBreakClearValues) {
  const std::string head = "  section level=0 align=left",
                    text = "\n    text 'b'\n    run 0 'Times New Roman' 12 #000000\n";
  const std::string bothCleared = head + " clear=3" + text +
                                  "    line 0+0 x=0 h=86 d=0 above=0 below=0\n"
                                  "    line 0+1 x=0 h=14 d=3 above=0 below=0\n"
                                  "    @ top=14 height=100 paint=100 index=3+1\n";
  const struct {
    const char *attribute;
    std::string dump;
  } cases[] = {
      // Beside the left float; the right one reaches 86 below the top.
      {"", head + text +
               "    line 0+1 x=25 h=14 d=3 above=0 below=0\n"
               "    @ top=14 height=14 paint=86 index=3+1\n"},
      // Below the left float (51 - 14 - 1), beside the right one.
      {" CLEAR=left", head + " clear=1" + text +
                          "    line 0+0 x=0 h=36 d=0 above=0 below=0\n"
                          "    line 0+1 x=0 h=14 d=3 above=0 below=0\n"
                          "    @ top=14 height=50 paint=86 index=3+1\n"},
      // Below the right float (101 - 14 - 1), and so below both.
      {" CLEAR=Right", head + " clear=2" + text +
                           "    line 0+0 x=0 h=86 d=0 above=0 below=0\n"
                           "    line 0+1 x=0 h=14 d=3 above=0 below=0\n"
                           "    @ top=14 height=100 paint=100 index=3+1\n"},
      {" CLEAR=all", bothCleared},
      {" CLEAR=none", bothCleared},
      {" CLEAR=sideways", bothCleared},
      {" CLEAR=\"\"", bothCleared},
  };
  for (const auto &c : cases) {
    ParsedDoc p;
    p.host.addPicture("l.gif", 20, 50);
    p.host.addPicture("r.gif", 20, 100);
    p.parse(std::string("<IMG SRC=l.gif ALIGN=left><IMG SRC=r.gif ALIGN=right>a<BR") + c.attribute + ">b");
    p.layOut(200);
    const std::string dump = dumpDocument(p.doc, {true});
    const size_t first = dump.find("text '{img}{img}a'");
    ASSERT_NE(first, std::string::npos) << dump;
    EXPECT_EQ(dump.substr(dump.find("  section", first)), c.dump) << c.attribute;
  }
}

// What a document keeps from one layout to the next must follow what
// changed since: laid out at one width, changed, and laid out at another,
// a page gives the dump of the same page changed and laid out only once.
TEST(GoldenDumps, LayingOutAgainAfterAChangeMatchesAFreshLayout) {
  const QtTextMeasurer fonts;
  const std::vector<LayoutChange> changes = layoutChanges();
  constexpr int kFirstWidth = 400, kWidth = 90;
  for (const LayoutChange &change : changes) {
    bool seen = false;  // the change shows in some page
    for (const char *name : {"floats.page", "lists.page"}) {
      const PageFile page = readPage(QString::fromLatin1(name));
      auto made = [&](bool changed) {
        auto p = std::make_unique<ParsedDoc>();
        p->host.realFonts = &fonts;
        p->host.addPicture("f.gif", 20, 30);
        p->doc.ShowImages = change.showImages;
        p->parse(page.html);
        if (changed) change.apply(p->doc);
        return p;
      };
      std::unique_ptr<ParsedDoc> again = made(false);
      again->layOut(kFirstWidth);
      change.apply(again->doc);
      again->layOut(kWidth);
      std::unique_ptr<ParsedDoc> once = made(true), unchanged = made(false);
      once->layOut(kWidth);
      unchanged->layOut(&change == &changes.front() ? kFirstWidth : kWidth);
      const std::string dump = dumpDocument(once->doc, {true});
      EXPECT_EQ(dumpDocument(again->doc, {true}), dump) << name << ", " << change.what;
      seen = seen || dumpDocument(unchanged->doc, {true}) != dump;
    }
    EXPECT_TRUE(seen) << change.what << " changes nothing";
  }
}

}  // namespace
}  // namespace qm::test
