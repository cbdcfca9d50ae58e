// What a save that survives a power cut costs where a user waits: saving a
// project of 10,000 images (120 x 72, 32-bit, 367 MB) as a first save and
// over the file it wrote, and publishing 1,000 pictures (120 x 28 buttons
// in 10 folders, as BMP) into a new folder and again over that run. Each
// round runs in a fresh process, as a user saves or publishes once; the
// medians are printed. Usage: bench_saves [rounds] [folder] (the folder,
// a temporary one by default, decides the file system measured).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/export/Publisher.h"
#include "app/model/Project.h"
#include "bench/NoisyPictures.h"

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// In the child: the first save or publish, then the same again over it.
int measure(const std::string &what, const QString &where) {
  qm::TProject project;
  QElapsedTimer t;
  double first = 0, again = 0;
  if (what == "save") {
    qm::bench::addNoisyPictures<qm::TqmImage>(project, 10000, 120, 72, qm::PixelFormat::Bit32);
    t.start();
    project.saveToFile(where);
    first = seconds(t);
    t.restart();
    project.saveToFile(where);
    again = seconds(t);
  } else {
    qm::bench::addNoisyPictures<qm::TqmButton>(project, 1000, 120, 28, qm::PixelFormat::Bit32, 10);
    for (double *s : {&first, &again}) {
      t.restart();
      qm::PublishRun run(project, qm::publishTarget(where), qm::ImageFileFormat::BMP);
      for (const auto &object : project.objects()) run.publish(*object);
      run.finish();
      *s = seconds(t);
    }
  }
  std::printf("%.6f %.6f\n", first, again);
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--measure") return measure(argv[2], QString::fromLocal8Bit(argv[3]));
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/bench_saves-XXXXXX" : QString());
  if (!temp.isValid()) return 1;
  const struct {
    const char *what, *first, *again;
    QString where;
  } cases[] = {
      {"save", "first save, 10,000 objects", "save over it", temp.filePath("p10000.qm1")},
      {"publish", "first publish, 1,000 pictures", "publish over it", temp.filePath("site")},
  };
  for (const auto &c : cases) {
    std::vector<double> first, again;
    for (int r = 0; r < rounds; ++r) {
      QDir(c.where).removeRecursively();
      QFile::remove(c.where);
      QProcess child;
      child.start(QCoreApplication::applicationFilePath(), {"--measure", c.what, c.where});
      if (!child.waitForFinished(600000) || child.exitCode() != 0) return 1;
      const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
      first.push_back(figures.value(0).toDouble());
      again.push_back(figures.value(1).toDouble());
    }
    std::printf("%-32s %8.3f s (median of %d)\n", c.first, median(first), rounds);
    std::printf("%-32s %8.3f s\n", c.again, median(again));
  }
  return 0;
}
