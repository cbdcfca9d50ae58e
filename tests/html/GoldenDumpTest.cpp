// Pages with their expected document dumps at two widths, over the
// fixed-metrics host. A page file holds "==== page" and the HTML, then
// "==== width N" and the expected dump for each width.
#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "ParsedDoc.h"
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

}  // namespace
}  // namespace qm::test
