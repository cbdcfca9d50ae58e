// A user's USB stick is FAT: it keeps no permissions, owners, links or
// extended attributes and has no unnamed files. Every kind of save the
// program makes works there, again and again, reopens, and leaves no
// temporary behind.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <memory>
#include <string>
#include <vector>

#include "app/core/model/QmImage.h"
#include "app/core/model/QmPage.h"
#include "app/core/styles/Styles.h"
#include "app/export/Publisher.h"
#include "app/model/Project.h"
#include "platform/io/FileIO.h"
#include "platform/picture/Bitmap.h"
#include "platform/settings/IniFile.h"
#include "support/FatFolder.h"
#include "support/ScopedEnv.h"

namespace qm {
namespace {

// Lists each object as group/name in project order; pages added to the empty group come out as
// "/Page0" and so on, so both groups and order count in the comparison.
std::vector<std::string> namesOf(const TProject &project) {
  std::vector<std::string> names;
  for (const auto &object : project.objects()) names.push_back(object->Group + "/" + object->Name);
  return names;
}

// Every pixel differs: red steps by 40 across and green by 40 down, staying within 0 to 255 for
// the sizes used here, at most 6 x 4, so red reaches 200.
TBitmap picture(int w, int h) {
  TBitmap bitmap(w, h, PixelFormat::Bit24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bitmap.edit().setPixel(x, y, qRgb(x * 40, y * 40, 90));
  return bitmap;
}

TEST(SavesOnFat, EverySaveWorksOnAStickAndLeavesNothingBehind) {
  const test::FatFolder fat;
  // Without a mounted FAT folder the test is skipped, with the reason whyNot gives.
  if (!fat.mounted()) GTEST_SKIP() << fat.whyNot().toStdString();

  // A project saved three times over, reopened each time.
  TProject project;
  project.addGroup("Buttons");
  auto home = std::make_unique<TqmImage>();
  home->Name = "Home";
  home->Bitmap = picture(6, 4);
  project.addObject("Buttons", std::move(home));
  const QString projectFile = fat.filePath("site.qm1");
  // Each pass adds one page and saves over the same file, so the second and third saves replace an
  // existing file.
  for (int i = 0; i < 3; ++i) {
    auto page = std::make_unique<TqmPage>();
    page->Name = "Page" + std::to_string(i);
    page->HTML = "<P>" + std::to_string(i);
    project.addObject("", std::move(page));
    project.saveToFile(projectFile);
    TProject reopened;
    reopened.loadFromFile(projectFile);
    EXPECT_EQ(namesOf(reopened), namesOf(project)) << "save " << i + 1;
  }

  // The styles file twice.
  {
    // The styles file is written under its default name in the folder QUARTZMINT_HOME names, here
    // the stick, where the final listing finds quartzmint.qms.
    const test::ScopedEnv programFolder("QUARTZMINT_HOME", QFile::encodeName(fat.path()));
    StyleList styles;
    styles.add("Title", "Arial", 24, 0xFF, true, false, false);
    styles.saveToFile(StyleList::kDefaultFileName);
    styles.add("Body", "Arial", 10, 0, false, false, false);
    styles.saveToFile(StyleList::kDefaultFileName);
    StyleList reread;
    reread.loadFromFile(StyleList::kDefaultFileName);
    // Read back sorted: Body before Title.
    EXPECT_EQ(reread.names(), (std::vector<std::string>{"Body", "Title"}));
  }

  // The INI file twice.
  const QString iniPath = fat.filePath("quartzmint.ini");
  // A fresh IniFile each pass, so the second updateFile rewrites the file the first one made; only
  // the last value, 20, may remain.
  for (const int left : {10, 20}) {
    IniFile ini(iniPath);
    ini.writeInteger("Main", "Left", left);
    ini.updateFile();
  }
  EXPECT_EQ(IniFile(iniPath).readInteger("Main", "Left", 0), 20);

  // An export over an earlier one.
  const TBitmap exported = picture(5, 3);
  // A smaller picture is saved first, so the second save must replace a file of another size.
  picture(2, 2).saveToFile(fat.filePath("Home.bmp"));
  exported.saveToFile(fat.filePath("Home.bmp"));
  TBitmap reloaded;
  reloaded.loadFromFile(fat.filePath("Home.bmp"));
  EXPECT_EQ(reloaded.image(), exported.image());

  // A publish and a republish.
  for (int run = 0; run < 2; ++run) {
    // Two full runs into the same site folder; the second overwrites every file of the first.
    PublishRun publishing(project, publishTarget(fat.filePath("site")), ImageFileFormat::BMP);
    for (const auto &object : project.objects()) publishing.publish(*object);
    publishing.finish();
  }
  TBitmap published;
  published.loadFromFile(fat.filePath("site/Buttons/Home.bmp"));
  EXPECT_EQ(published.image(), project.objects().front()->picture()->image());
  // A page is published as its HTML followed by CR LF.
  EXPECT_EQ(readWholeFile(fat.filePath("site/Page2.htm")), (std::vector<uint8_t>{'<', 'P', '>', '2', '\r', '\n'}));

  QStringList everything;
  // Hidden entries are listed too and paths are made relative to the stick, so any leftover
  // temporary would show up against the exact list below.
  for (QDirIterator it(fat.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    everything << it.next().mid(fat.path().size() + 1);
  everything.sort();
  EXPECT_EQ(everything, (QStringList{"Home.bmp", "quartzmint.ini", "quartzmint.qms", "site", "site.qm1", "site/Buttons",
                                     "site/Buttons/Home.bmp", "site/Page0.htm", "site/Page1.htm", "site/Page2.htm"}))
      << "no temporary left";
}

}  // namespace
}  // namespace qm
