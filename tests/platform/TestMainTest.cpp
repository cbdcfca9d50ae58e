// The main of every test program: its tests run in a temporary folder of
// the program's own, what they leave there is named and fails the program,
// and the folder is removed. Tried on this program itself, run again with
// a probe test that leaves files when asked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <iostream>
#include <sys/stat.h>

#include "support/Patience.h"
#include "support/SavedFiles.h"

namespace qm {
namespace {

// Set for the probe in the program run again: "report" or "leave".
constexpr char kProbe[] = "QM_TEST_MAIN_PROBE";

// In every run, a test's temporary folder is the program's own, which
// others may pass through but not list. Run again by the test below, it
// says which folder it was given and, asked to, leaves a file and a hidden
// one there.
TEST(TestMainProbe, RunsInTheProgramsOwnTemporaryFolder) {
  const QByteArray tmp = qgetenv("TMPDIR");
  struct stat st {};
  ASSERT_EQ(lstat(tmp.constData(), &st), 0) << "TMPDIR " << tmp.constData();
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0711u);
  EXPECT_TRUE(QFileInfo(QFile::decodeName(tmp)).fileName().startsWith("qm_test-")) << tmp.constData();
  EXPECT_EQ(QDir::tempPath(), QFile::decodeName(tmp));
  const QByteArray probe = qgetenv(kProbe);
  if (probe.isEmpty()) return;
  std::cout << "TMPDIR " << tmp.constData() << std::endl;
  if (probe != "leave") return;
  for (const char *name : {"left.txt", ".left"}) {
    QFile f(QDir(QFile::decodeName(tmp)).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name;
  }
}

// This program run again with `filter` and `environment`, its temporary
// folder inside `tmp`.
struct Ended {
  int exitCode = -1;
  QString out;
};
Ended runAgain(const QString &filter, const QString &tmp, const QStringList &environment) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TMPDIR", tmp);
  for (const QString &setting : environment) env.insert(setting.section('=', 0, 0), setting.section('=', 1));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_also_run_disabled_tests", "--gtest_filter=" + filter});
  if (!test::finished(p) || p.exitStatus() != QProcess::NormalExit) return {};
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())};
}

TEST(TestMain, AProgramFailsForWhatItsTestsLeaveAndRemovesItsFolder) {
  const struct {
    const char *what;
    const char *probe;
    int exitCode;
    QStringList leaked;
  } cases[] = {
      {"a test that leaves nothing", "report", 0, {}},
      {"a test that leaves a file and a hidden one", "leave", 1, {".left", "left.txt"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir given;
    const Ended run = runAgain("TestMainProbe.*", given.path(), {QString(kProbe) + '=' + c.probe});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString();
    QString seen;
    QStringList leaked;
    for (const QString &line : run.out.split('\n')) {
      if (line.startsWith("TMPDIR ")) seen = line.mid(7);
      if (line.startsWith("[  LEAKED  ] ")) leaked << line.mid(13);
    }
    leaked.sort();
    EXPECT_EQ(leaked, c.leaked);
    EXPECT_EQ(QFileInfo(seen).path().toStdString(), given.path().toStdString()) << "the program's own folder";
    EXPECT_EQ(test::entriesOf(given.path()), QStringList()) << "nothing left of it";
  }
}

// A test that sleeps with nothing to wake it, or loops, ends the program
// (timeout(1)'s code, 124) naming the test, and the program's temporary
// folder goes with it; one held up in uninterruptible sleep is waited for.
TEST(TestMain, AHungTestEndsTheProgramNamingItAndLeavesNothing) {
  const struct {
    const char *test;
    bool hung;
  } cases[] = {
      {"BlocksOnAPipeNobodyWrites", true},
      {"Loops", true},
      {"SleepsUninterruptiblyAWhile", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.test);
    QTemporaryDir given;
    const QString name = QString("HangWatch.DISABLED_") + c.test;
    const Ended run = runAgain(name, given.path(), {"QM_HANG_WATCH_BOUNDS=300,1000"});
    EXPECT_EQ(run.exitCode, c.hung ? 124 : 0) << run.out.toStdString();
    EXPECT_EQ(run.out.contains("[  HUNG    ] " + name + " after"), c.hung) << run.out.toStdString();
    EXPECT_EQ(test::entriesOf(given.path()), QStringList()) << "nothing left of the program's folder";
  }
}

}  // namespace
}  // namespace qm
