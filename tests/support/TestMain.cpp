#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/ui/Application.h"
#include "support/ScriptedSeams.h"

namespace qm::test {
namespace {
ScriptedSeams *g_scripted = nullptr;

// Every test starts with fresh recordings.
class ResetSeams : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override { resetScripted(); }
};
}  // namespace

ScriptedSeams &scripted() { return *g_scripted; }

}  // namespace qm::test

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  // Settings that windows save (INI files named without a folder) stay out
  // of the user's own configuration folder.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  qm::Application app(argc, argv);
  auto seams = std::make_unique<qm::test::ScriptedSeams>();
  qm::test::g_scripted = seams.get();
  qm::installSeams(std::move(seams));
  // The listener list owns what it is given.
  ::testing::UnitTest::GetInstance()->listeners().Append(new qm::test::ResetSeams);
  return RUN_ALL_TESTS();
}
