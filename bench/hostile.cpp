// Peak resident memory and time of one reader on one input, for hostile
// inputs: bench_hostile KIND FILE, where KIND is bmp, project, tree (a project
// opened in a project window), gif, gifsave (read and write back), viewergif,
// jpeg, url (the text of a link), area (an image map area, "shape|coords") or
// page (an HTML page loaded into a shown viewer that shows pictures, as the
// page view does, and painted once).
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "app/model/Project.h"
#include "app/windows/ProgramServices.h"
#include "app/windows/ProjectWindow.h"
#include "gif/GIFPicture.h"
#include "html/control/HtmlControl.h"
#include "html/control/PaintPanel.h"
#include "html/doc/ImageMap.h"
#include "html/images/PictureLoading.h"
#include "html/images/UrlNames.h"
#include "html/markup/Symbols.h"
#include "platform/io/FileIO.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/Jpeg.h"
#include "platform/ui/Application.h"

using namespace qm;

// The process's peak resident set so far, which only ever rises; on Linux ru_maxrss counts
// kilobytes, so the report divides it by 1024 to get megabytes.
static long peakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

int main(int argc, char **argv) {
  // Too few arguments exits with 2, the same code an unknown KIND gets.
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_hostile KIND FILE\n");
    return 2;
  }
  // Set before Application is built, so the tree and page kinds can show widgets with no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A count of 1 lets Qt see only the program name, so KIND and FILE are never taken as Qt
  // options.
  int qargc = 1;
  Application app(qargc, argv);
  const std::string kind = argv[1];
  const QString path = QString::fromLocal8Bit(argv[2]);
  // Taken after Qt is set up, so the start figure includes Qt's own memory and the clock measures
  // only the reader.
  const long before = peakKb();
  const auto t0 = std::chrono::steady_clock::now();
  std::string result = "ok";
  // A reader that throws turns into an "error: ..." result, so time and peak memory are still
  // printed and the exit code stays 0.
  try {
    if (kind == "bmp") {
      const auto bytes = readWholeFile(path);
      ByteReader in(bytes);
      TBitmap b;
      b.loadFromStream(in);
      result = std::to_string(b.width()) + "x" + std::to_string(b.height());
    } else if (kind == "project") {
      TProject p;
      p.loadFromFile(path);
      result = std::to_string(p.objects().size()) + " objects";
    } else if (kind == "tree") {
      QMainWindow frame;
      auto *area = new QMdiArea;
      frame.setCentralWidget(area);
      TfrmProject *w = TfrmProject::createIn(area, programServices());
      w->OpenProject(path);
    } else if (kind == "gif") {
      const auto bytes = readWholeFile(path);
      ByteReader in(bytes);
      gif::TGIFPicture pic;
      pic.loadFromStream(in);
      result = std::to_string(pic.images().count()) + " frames";
    } else if (kind == "gifsave") {
      const auto bytes = readWholeFile(path);
      ByteReader in(bytes);
      gif::TGIFPicture pic;
      // An empty handler, so warnings raised while loading do nothing before the picture is
      // written back.
      pic.OnWarning = [](const void *, int, const std::string &) {};
      pic.loadFromStream(in);
      ByteWriter out;
      pic.saveToStream(out);
      result = std::to_string(out.data().size()) + " bytes";
    } else if (kind == "viewergif") {
      const auto bytes = readWholeFile(path);
      LoadedPicture l = loadGifPicture(bytes, Transparency::None);
      result = l.picture ? "picture" : "none";
    } else if (kind == "jpeg") {
      const auto bytes = readWholeFile(path);
      ByteReader in(bytes);
      TJPEGImage j;
      j.loadFromStream(in);
    } else if (kind == "url") {
      const auto bytes = readWholeFile(path);
      result = std::to_string(htmlToDos(std::string(bytes.begin(), bytes.end())).size()) + " chars";
    } else if (kind == "area") {
      const auto bytes = readWholeFile(path);
      const std::string text(bytes.begin(), bytes.end());
      // For example, "rect|0,0,9,9" gives bar 4, shape "rect" and coords "0,0,9,9". With no '|',
      // bar is npos and bar + 1 wraps to 0, so both attributes get the whole text.
      const size_t bar = text.find('|');
      TAttributeList list;
      list.add({ShapeSy, 0, text.substr(0, bar)});
      list.add({CoordsSy, 0, text.substr(bar + 1)});
      // The area needs an href. The probe at point (5, 5) reports "hit" only when the parsed shape
      // covers it.
      list.add({HrefSy, 0, "x"});
      TMapItem map;
      map.addArea(list);
      result = map.getURL(5, 5) ? "hit" : "miss";
    } else if (kind == "page") {
      THtmlControl viewer;
      viewer.resize(800, 600);
      viewer.setViewImages(true);
      viewer.show();
      // Loaded after show(), then painted once by repaint(), with pending events flushed, so that
      // painting is part of the time and memory measured.
      viewer.LoadFromFile(path.toStdString());
      viewer.paintPanel()->repaint();
      QApplication::processEvents();
      result = std::to_string(viewer.documentHeight()) + " pixels high";
    } else {
      std::fprintf(stderr, "unknown kind\n");
      return 2;
    }
  } catch (const std::exception &e) {
    result = std::string("error: ") + e.what();
  }
  // Seconds from t0, so they cover only the chosen kind's work, including a throw that ended it.
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%s %s: %s; %.2f s, peak %.1f MB (start %.1f MB)\n", kind.c_str(), argv[2], result.c_str(), s,
              double(peakKb()) / 1024, double(before) / 1024);
  return 0;
}
