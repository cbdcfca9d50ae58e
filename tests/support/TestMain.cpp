#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ui/Application.h"
#include "support/ScriptedSeams.h"

namespace qm::test {
namespace {
ScriptedSeams *g_scripted = nullptr;

// Every test starts with fresh recordings.
class ResetSeams : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override { resetScripted(); }
};

// The program's own temporary folder, which TMPDIR names for the run, so
// that QTemporaryDir, QDir::tempPath() and the programs that tests start land
// in it. Whatever a test leaves there (a child that never cleans up, a folder
// never removed) fails the program; the folder goes when the program ends.
class OwnTemporaryFolder {
 public:
  OwnTemporaryFolder() {
    QByteArray path = QFile::encodeName(QDir::tempPath()) + "/qm_test-XXXXXX";
    // Others may pass through it to the folders tests open to the users
    // they become, but not list it.
    if (!mkdtemp(path.data()) || chmod(path.constData(), 0711) != 0 || lstat(path.constData(), &made_) != 0) return;
    path_ = path;
    qputenv("TMPDIR", path_);
  }
  OwnTemporaryFolder(const OwnTemporaryFolder &) = delete;
  OwnTemporaryFolder &operator=(const OwnTemporaryFolder &) = delete;

  bool made() const { return !path_.isEmpty(); }

  // Names what is left in the folder, removes it with all it holds (links
  // are removed, never followed) and says whether it was empty. A forked
  // test that ran on to the end of the program leaves it to its parent.
  bool leftEmptyAndRemoved() {
    if (getpid() != owner_) return true;
    // Removing a link to a folder would empty the folder it names.
    struct stat now {};
    if (lstat(path_.constData(), &now) != 0 || !S_ISDIR(now.st_mode) || now.st_dev != made_.st_dev ||
        now.st_ino != made_.st_ino) {
      std::cout << "[  FAILED  ] " << path_.toStdString() << " is no longer the folder made for the run" << std::endl;
      return false;
    }
    QDir dir(QFile::decodeName(path_));
    const QStringList left = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : left) std::cout << "[  LEAKED  ] " << name.toStdString() << std::endl;
    if (!left.isEmpty())
      std::cout << "[  FAILED  ] " << left.size() << " left behind in the temporary folder" << std::endl;
    if (!dir.removeRecursively()) {
      std::cout << "[  FAILED  ] " << path_.toStdString() << " could not be removed" << std::endl;
      return false;
    }
    return left.isEmpty();
  }

 private:
  QByteArray path_;
  struct stat made_ {};
  pid_t owner_ = getpid();
};

// A death test's child runs in its parent's temporary folder, which the
// parent checks.
bool isDeathTestChild(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) return true;
  return false;
}
}  // namespace

ScriptedSeams &scripted() { return *g_scripted; }

}  // namespace qm::test

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before anything reads TMPDIR.
  std::optional<qm::test::OwnTemporaryFolder> temporary;
  if (!qm::test::isDeathTestChild(argc, argv)) {
    temporary.emplace();
    if (!temporary->made()) {
      std::cerr << "no temporary folder of the program's own under " << QDir::tempPath().toStdString() << std::endl;
      return 1;
    }
  }
  ::testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    // Settings that windows save (INI files named without a folder) stay
    // out of the user's own configuration folder, and Qt's runtime folder
    // (which it makes where none is named) is the program's own too.
    QTemporaryDir config, runtime;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qm::Application app(argc, argv);
    auto seams = std::make_unique<qm::test::ScriptedSeams>();
    qm::test::g_scripted = seams.get();
    qm::installSeams(std::move(seams));
    // The listener list owns what it is given.
    ::testing::UnitTest::GetInstance()->listeners().Append(new qm::test::ResetSeams);
    result = RUN_ALL_TESTS();
  }
  if (temporary && !temporary->leftEmptyAndRemoved() && result == 0) result = 1;
  return result;
}
