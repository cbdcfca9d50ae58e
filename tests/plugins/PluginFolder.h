#pragma once
// A temporary PLUGINS folder filled with copies of the test plug-ins.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qm::test {

class PluginFolder {
 public:
  PluginFolder() { EXPECT_TRUE(dir_.isValid()); }

  // "<temp>/PLUGINS/"
  QString path() const { return dir_.filePath(QStringLiteral("PLUGINS")) + QLatin1Char('/'); }
  QString root() const { return dir_.path(); }

  // Copies the test plug-in `module` into `kindFolder` as `fileName`: a copy,
  // not a link, so the loader sees a library of its own.
  void install(const QString &module, const QString &kindFolder, const QString &fileName) const {
    const QString folder = path() + kindFolder;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString from = QStringLiteral(QM_TEST_BINARY_DIR "/plugins/modules/") + module + QStringLiteral(".qmp");
    ASSERT_TRUE(QFile::exists(from)) << from.toStdString();
    ASSERT_TRUE(QFile::copy(from, folder + QLatin1Char('/') + fileName));
  }

  void write(const QString &kindFolder, const QString &fileName, const QByteArray &bytes) const {
    const QString folder = path() + kindFolder;
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + QLatin1Char('/') + fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace qm::test
