/*
 * Tests StartPlugin end to end with real test plug-ins. The host writes the object's full record
 * to "quartzmint.cpy" in the current directory, runs each loaded plug-in of that kind and exact
 * name, and reads the result back. The PluginRun fixture gives each test a fresh current
 * directory. Expected bytes are built from the record layout with the RecordBytes helpers, so a
 * change to the stream layout fails here.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/core/model/QmPage.h"
#include "app/model/Project.h"
#include "app/plugins/Plugins.h"
#include "model/RecordBytes.h"
#include "platform/ui/ErrorHandler.h"
#include "platform/io/FileIO.h"
#include "plugins/PluginFolder.h"
#include "support/ScriptedSeams.h"

namespace qm {
namespace {

using test::Bytes;
using test::cat;
using test::str32;
using test::str8;
using test::zeros;

Bytes fullRecord(const TqmObject &object) {
  ByteWriter out;
  object.saveToStream(out, RecordForm::Full);
  return out.take();
}

// Fields at both ends of the record are set, including the last byte of the closing block, so a
// short read or write at either end changes the bytes.
TqmPage samplePage() {
  TqmPage page;
  page.Name = "X";
  page.Group = "G";
  page.Reserved[0] = 7;
  page.ReservedText = "r";
  page.HTML = "<p>";
  page.ReservedBlock[1023] = 9;
  return page;
}

// The full record of samplePage() under another name, built from the layout.
Bytes samplePageRecord(const std::string &name) {
  // The order is Name, Group, the 1024-byte Reserved block with 7 in front, ReservedText, HTML,
  // and the 1024-byte ReservedBlock ending in 9.
  return cat({str32(name), str32("G"), test::block(1024, 7, 0), str32("r"), str32("<p>"), test::block(1024, 0, 9)});
}

// Runs each test in a fresh current directory, where the exchange file goes.
class PluginRun : public ::testing::Test {
 protected:
  // This changes the process-wide current directory; TearDown puts it back, so later tests do not
  // write their exchange file here.
  void SetUp() override {
    ASSERT_TRUE(workDir_.isValid());
    oldDir_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workDir_.path()));
  }
  void TearDown() override { QDir::setCurrent(oldDir_); }

  QString exchangeFile() const { return workDir_.filePath("quartzmint.cpy"); }
  Bytes exchangeBytes() const { return readWholeFile(exchangeFile()); }

  test::PluginFolder folder_;

 private:
  QTemporaryDir workDir_;
  QString oldDir_;
};

TEST_F(PluginRun, PluginsOfOneNameAllRunInLoadOrderEachOnThePreviousResult) {
  folder_.install("dup_b", "Pages", "b.qmp");
  folder_.install("cancel", "Pages", "c.qmp");
  folder_.install("dup_a", "Pages", "a.qmp");
  folder_.install("dup_a", "Labels", "a.qmp");  // same name, other kind: must not run
  TPlugins plugins(folder_.path());
  plugins.LoadAllKinds({});

  TqmPage page = samplePage();
  int changes = 0;
  // The Pages plug-ins load in file-name order, a.qmp (dup_a) then b.qmp (dup_b), so the name
  // becomes "X-a" and then "X-a-b". c.qmp has another name and does not run. The callback fires
  // once per plug-in that changed the object, giving 2.
  plugins.StartPlugin(kPagePlugins, "Dup", page, [&] { ++changes; });

  EXPECT_EQ(fullRecord(page), samplePageRecord("X-a-b"));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(exchangeBytes(), samplePageRecord("X-a-b"));
}

TEST_F(PluginRun, CancelLeavesTheObjectAndTheExchangeFileAsTheHostWroteThem) {
  folder_.install("cancel", "Pages", "a.qmp");
  // "old" is overwritten before the plug-in runs, and a cancel leaves the host's record in the
  // file.
  saveFileAtomic(exchangeFile(), Bytes{'o', 'l', 'd'});
  TPlugins plugins(folder_.path());
  plugins.LoadPlugins(kPagePlugins);

  TqmPage page = samplePage();
  int changes = 0;
  plugins.StartPlugin(kPagePlugins, "Cancel", page, [&] { ++changes; });

  EXPECT_EQ(fullRecord(page), samplePageRecord("X"));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(exchangeBytes(), samplePageRecord("X"));
}

TEST_F(PluginRun, AFailureIsShownWithItsTextLeavesTheObjectAndEndsTheRun) {
  struct Case {
    const char *name;
    const char *first;   // fails
    const char *second;  // same name; would append "-z"
    QString message;
    Bytes exchange;  // what the file holds afterwards
  };
  const QString path = exchangeFile();
  // Without QM_TEST_KEEP, the truncate plug-in cuts its rewritten record by the last byte.
  Bytes truncated = samplePageRecord("X-t");
  truncated.pop_back();
  // The shown message gains a final ".". The second plug-in of each pair never runs, so no "-z"
  // appears. Fail throws before writing, so the file keeps the host's record; Truncate leaves its
  // short rewrite behind.
  const Case cases[] = {
      {"Fail", "fail", "fail_next", "Cannot open file " + path + ".", samplePageRecord("X")},
      {"Truncate", "truncate", "truncate_next", "Stream read error.", truncated},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    test::PluginFolder folder;
    folder.install(c.first, "Pages", "a.qmp");
    folder.install(c.second, "Pages", "b.qmp");
    TPlugins plugins(folder.path());
    plugins.LoadPlugins(kPagePlugins);
    // This clears boxes recorded by the previous case, so the count below covers only this run.
    test::resetScripted();

    TqmPage page = samplePage();
    int changes = 0;
    guarded([&] { plugins.StartPlugin(kPagePlugins, c.name, page, [&] { ++changes; }); });

    ASSERT_EQ(test::scripted().boxes.size(), 1u);
    EXPECT_EQ(test::scripted().boxes[0].text, c.message);
    // A failed run leaves the object as it was before StartPlugin.
    EXPECT_EQ(fullRecord(page), samplePageRecord("X"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(exchangeBytes(), c.exchange);
  }
}

TEST_F(PluginRun, ARecordCutAnywhereLeavesTheObjectAsItWas) {
  folder_.install("truncate", "Pages", "a.qmp");
  TPlugins plugins(folder_.path());
  plugins.LoadPlugins(kPagePlugins);
  const Bytes whole = samplePageRecord("X-t");
  // Cuts in every field: name length, name, group, reserved block, reserved
  // text, HTML, closing block.
  const size_t html = 4 + 3 + 4 + 1 + 1024 + 4 + 1;
  for (size_t keep : {size_t(0), size_t(2), size_t(4), size_t(6), size_t(9), size_t(12), size_t(500), html - 1,
                      html + 2, html + 4 + 1, whole.size() - 1024, whole.size() - 1}) {
    SCOPED_TRACE(keep);
    // The plug-in reads this variable when its Start runs, so each case sets it just before the
    // run.
    qputenv("QM_TEST_KEEP", QByteArray::number(qulonglong(keep)));
    TqmPage page = samplePage();
    try {
      plugins.StartPlugin(kPagePlugins, "Truncate", page);
      ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
      EXPECT_EQ(e.message(), "Stream read error");
    }
    EXPECT_EQ(fullRecord(page), samplePageRecord("X"));
    // The file holds exactly the cut bytes, so the host does not rewrite it after a failed read.
    EXPECT_EQ(exchangeBytes(), Bytes(whole.begin(), whole.begin() + ptrdiff_t(keep)));
  }
  // This restores the default last-byte cut for the tests that follow.
  qunsetenv("QM_TEST_KEEP");
}

TEST_F(PluginRun, AnExchangeFileThatCannotBeWrittenStopsBeforeAnyPluginRuns) {
  folder_.install("dup_a", "Pages", "a.qmp");
  // The host's own write fails here, so the plug-in never runs and the error names the file that
  // could not be created.
  ASSERT_TRUE(QDir().mkdir(exchangeFile()));  // a folder where the file would go
  TPlugins plugins(folder_.path());
  plugins.LoadPlugins(kPagePlugins);

  TqmPage page = samplePage();
  try {
    plugins.StartPlugin(kPagePlugins, "Dup", page);
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.message(), "Cannot create file " + exchangeFile());
  }
  EXPECT_EQ(fullRecord(page), samplePageRecord("X"));
}

TEST_F(PluginRun, NamesCompareExactly) {
  folder_.install("dup_a", "Pages", "a.qmp");
  TPlugins plugins(folder_.path());
  plugins.LoadPlugins(kPagePlugins);

  TqmPage page = samplePage();
  // Names match by exact bytes: no case folding, no trimming, no prefix match. No match under a
  // kind also means no exchange file is written at all.
  for (const char *name : {"dup", "Dup ", "", "Du"}) plugins.StartPlugin(kPagePlugins, name, page);
  plugins.StartPlugin(kBannerPlugins, "Dup", page);

  EXPECT_EQ(fullRecord(page), samplePageRecord("X"));
  EXPECT_FALSE(QFile::exists(exchangeFile()));
}

TEST_F(PluginRun, AnObjectReadInTheOldFormGoesOutInTheFullForm) {
  folder_.install("cancel", "Pages", "a.qmp");
  TPlugins plugins(folder_.path());
  plugins.LoadPlugins(kPagePlugins);

  const Bytes old = cat({str8("Old"), str8("r"), str8("<p>"), zeros(1024)});
  TqmPage page;
  ByteReader in(old);
  page.loadFromStream(in, RecordForm::Old);
  plugins.StartPlugin(kPagePlugins, "Cancel", page);

  // The old form has no Group or Reserved block, so they go out empty and zero-filled.
  EXPECT_EQ(exchangeBytes(), cat({str32("Old"), str32(""), zeros(1024), str32("r"), str32("<p>"), zeros(1024)}));
}

TEST_F(PluginRun, AfterAnOldFormProjectWasOpenedTheExchangeStaysInTheFullForm) {
  folder_.install("cancel", "Pages", "a.qmp");
  folder_.install("dup_a", "Pages", "b.qmp");
  TPlugins plugins(folder_.path());
  plugins.LoadPlugins(kPagePlugins);
  const QString projectFile = QDir::current().filePath("old.tqm");
  // A project holding one page stored in the old form.
  saveFileAtomic(projectFile, cat({str8("QUARTZMINT STORAGE"), test::le32(1), test::le32(5), str8("Old"), str8("r"),
                                   str8("<p>"), zeros(1024)}));
  TProject project;
  project.loadFromFile(projectFile);
  ASSERT_EQ(project.objects().size(), 1u);
  TqmObject &page = *project.objects()[0];

  plugins.StartPlugin(kPagePlugins, "Cancel", page);
  EXPECT_EQ(exchangeBytes(), cat({str32("Old"), str32(""), zeros(1024), str32("r"), str32("<p>"), zeros(1024)}));
  plugins.StartPlugin(kPagePlugins, "Dup", page);
  // dup_a's full-form rewrite was read back, which the "-a" on the name proves.
  EXPECT_EQ(page.Name, "Old-a");
  EXPECT_EQ(exchangeBytes(), cat({str32("Old-a"), str32(""), zeros(1024), str32("r"), str32("<p>"), zeros(1024)}));
}

}  // namespace
}  // namespace qm
