/*
 * Loads the viewer's own bitmaps and cursor images from the program's Qt resources. The bitmaps
 * are read lazily, on the first call to viewerPictures. The cursors are installed by a routine
 * that is registered for start-up while statics are initialised.
 */
#include "html/images/ViewerPictures.h"

#include <QCursor>
#include <QFile>
#include <QPixmap>

#include "platform/ui/Application.h"
#include "platform/ui/ScreenCursors.h"

namespace qm {

namespace {

TBitmap resourceBitmap(const char *name) {
  TBitmap bmp;
  QFile f(QStringLiteral(":/images/%1.bmp").arg(QLatin1String(name)));
  // A missing resource gives an empty bitmap, not an error.
  if (!f.open(QIODevice::ReadOnly)) return bmp;
  const QByteArray bytes = f.readAll();
  ByteReader in(std::span(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
  bmp.loadFromStream(in);
  return bmp;
}

// Initialising this constant is what registers the routine; the comma operator only makes the
// value true.
const bool kCursorsAtStartup = (addStartupRoutine(registerViewerCursors), true);

}  // namespace

const ViewerPictures &viewerPictures() {
  static const ViewerPictures pictures{resourceBitmap("VIEWER_ERROR"), resourceBitmap("VIEWER_ERRORMASK"),
                                       resourceBitmap("VIEWER_DELAYED")};
  return pictures;
}

void registerViewerCursors() {
  struct Entry {
    int number;
    const char *path;
    QPoint hotSpot;
  };
  for (const Entry &e : {Entry{crViewerLink, ":/cursors/VIEWER_LINK.xpm", QPoint(5, 1)},
                         Entry{crViewerText, ":/cursors/VIEWER_TEXT.xpm", QPoint(2, 8)}}) {
    const QPixmap picture(QString::fromLatin1(e.path));
    // A cursor image that fails to load leaves that cursor number unset.
    if (!picture.isNull()) setScreenCursor(e.number, QCursor(picture, e.hotSpot.x(), e.hotSpot.y()));
  }
}

}  // namespace qm
