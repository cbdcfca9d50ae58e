/*
 * Loads one real test plug-in per kind and runs each on an object whose every field differs from
 * its default. It then checks that both the object and the exchange file end up as the expected
 * full record. The exchange file "quartzmint.cpy" is written to the current directory, so the test
 * switches into a temporary folder first and switches back at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/core/model/ObjectFactory.h"
#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"
#include "app/plugins/Plugins.h"
#include "platform/io/FileIO.h"
#include "plugins/PluginFolder.h"

namespace qm {
namespace {

// Comparing full-form bytes checks every field at once: a field lost on the way out or back in
// changes the bytes.
std::vector<uint8_t> fullRecord(const TqmObject &object) {
  ByteWriter out;
  object.saveToStream(out, RecordForm::Full);
  return out.take();
}

// An object whose every field differs from its default.
std::unique_ptr<TqmObject> filledObject(int32_t code) {
  std::unique_ptr<TqmObject> object = createObject(code);
  object->Name = "N";
  object->Group = "G\xe9";
  object->Reserved[5] = 5;
  TBitmap picture(3, 2);
  picture.edit().fill(QColor(10, 20, 30));
  picture.edit().setPixelColor(2, 1, QColor(200, 100, 0));
  StyleRecord style;
  style.setName("Heading");
  style.setFontName("Arial");
  style.setSize(12);
  style.setColor(0x80000008);
  style.setBold(true);
  // Each branch sets only the fields of its own kind, so a kind whose stream code skips a field
  // fails on that field.
  if (auto *b = dynamic_cast<TqmButton *>(object.get())) {
    b->Color = 0x00123456;
    b->ReservedByte = 1;
    b->ReservedValue = -7;
    b->setBitmap(picture);
    b->Style = style;
    b->ReservedText = "rt";
    b->Caption = "Go \x93now\x94";
    b->ReservedBlock[0] = 3;
  } else if (auto *l = dynamic_cast<TqmLabel *>(object.get())) {
    l->Color = 0x00654321;
    l->ReservedByte = 2;
    l->setBitmap(picture);
    l->Style = style;
    l->ReservedText = "rt";
    l->Caption = "Label";
    l->ReservedBlock[1] = 4;
  } else if (auto *i = dynamic_cast<TqmImage *>(object.get())) {
    i->setBitmap(picture);
    i->ReservedText = "rt";
    i->ReservedBlock[2] = 5;
  } else if (auto *n = dynamic_cast<TqmBanner *>(object.get())) {
    n->setBitmap(picture);
    n->ReservedText = "rt";
    n->ReservedBlock[3] = 6;
  } else if (auto *p = dynamic_cast<TqmPage *>(object.get())) {
    p->ReservedText = "rt";
    p->HTML = "<html>\r\n</html>";
    p->ReservedBlock[4] = 7;
  }
  return object;
}

TEST(PluginKinds, EveryKindCrossesTheExchangeFileWithAllItsFields) {
  struct Case {
    int pluginKind;
    const char *folder;
    const char *module;
    int32_t objectKind;
  };
  const Case cases[] = {
      {kLabelPlugins, "Labels", "tag_label", kind::Label},     {kButtonPlugins, "Buttons", "tag_button", kind::Button},
      {kImagePlugins, "Images", "tag_image", kind::Image},     {kPagePlugins, "Pages", "dup_a", kind::Page},
      {kBannerPlugins, "Banners", "tag_banner", kind::Banner},
  };
  QTemporaryDir work;
  const QString oldDir = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(work.path()));
  test::PluginFolder folder;
  // Every module goes in as "p.qmp"; the names do not clash because each kind has its own folder.
  for (const Case &c : cases) folder.install(c.module, c.folder, "p.qmp");
  TPlugins plugins(folder.path());
  plugins.LoadAllKinds({});

  for (const Case &c : cases) {
    SCOPED_TRACE(c.folder);
    std::unique_ptr<TqmObject> object = filledObject(c.objectKind);
    std::unique_ptr<TqmObject> expected = filledObject(c.objectKind);
    const std::string name = plugins.GetNames(c.pluginKind).at(0);
    // This expects plug-ins named "Tag" to append "-k" and the page module to append "-a".
    expected->Name += name == "Tag" ? "-k" : "-a";

    // The host writes the object to the exchange file, runs the plug-in, and reads the rewritten
    // record back into the object.
    plugins.StartPlugin(c.pluginKind, name, *object);

    EXPECT_EQ(fullRecord(*object), fullRecord(*expected));
    // The file left on disk must be the plug-in's rewrite, which shows that the object was read
    // from that file.
    EXPECT_EQ(readWholeFile(work.filePath("quartzmint.cpy")), fullRecord(*expected));
  }
  QDir::setCurrent(oldDir);
}

}  // namespace
}  // namespace qm
