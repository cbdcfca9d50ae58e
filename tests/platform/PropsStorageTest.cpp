/*
 * Tests TPropsStorage against an in-memory INI document. storageOn routes the storage's read,
 * write and clear hooks to one IniDocument, and entries builds "Component.Property" entries. Each
 * test sets fields, calls saveProps or loadProps with a form as the root, and then checks the
 * document's bytes or the fields. The tests cover the text form of each value kind, empty values,
 * references to objects on other forms, lenient parsing, string lists and collections in their own
 * sections, how entries are filtered, out-of-range counts, a storage with no hooks, and float
 * formatting.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <cstring>

#include "platform/settings/IniDocument.h"
#include "platform/settings/PropsStorage.h"
#include "platform/PropsSample.h"
#include "support/QtPrinters.h"

namespace qm {
namespace {

using test::PropsSample;

// A storage whose hooks read and write an INI text.
TPropsStorage storageOn(IniDocument &doc, const std::string &section) {
  // The hooks capture doc by reference, so the document must outlive the returned storage.
  TPropsStorage s;
  s.section = section;
  s.onReadItem = [&doc](const std::string &sect, const std::string &key, const std::string &dflt) {
    return doc.readString(sect, key, dflt);
  };
  s.onWriteItem = [&doc](const std::string &sect, const std::string &key, const std::string &value) {
    doc.writeString(sect, key, value);
  };
  // Used when a list or collection is rewritten. The stale keys seeded in the tests are gone
  // afterwards.
  s.onClearSection = [&doc](const std::string &sect) { doc.eraseSection(sect); };
  return s;
}

std::vector<StoredProp> entries(QObject *component, std::initializer_list<const char *> props) {
  std::vector<StoredProp> out;
  // The entry text is the component's objectName joined to the property name, e.g. "Sample.Count",
  // which is saved under the key "Sample_Count".
  for (const char *p : props) out.push_back({component->objectName().toStdString() + "." + p, component});
  return out;
}

TEST(PropsStorage, SavesEachKindInItsTextForm) {
  QWidget form;
  form.setObjectName(QStringLiteral("frmMain"));
  auto *sample = new PropsSample(&form);
  sample->setObjectName(QStringLiteral("Sample"));
  auto *buddy = new QObject(&form);
  buddy->setObjectName(QStringLiteral("Other"));
  sample->count = -42;
  sample->ratio = 0.5;
  sample->scale = 0.1f;
  sample->caption = QString::fromUtf8("  caf\u00e9 au lait ");
  sample->letter = QLatin1Char('Q');
  sample->enabled = true;
  sample->align = PropsSample::taCenter;
  sample->style = PropsSample::fsBold | PropsSample::fsUnderline;
  sample->lines = {QStringLiteral("one"), QString(), QStringLiteral("three")};
  sample->buddy = buddy;
  sample->link = QUrl(QStringLiteral("http://example.com/a"));

  // Item7 is seeded so the expectation can show that the list's section is erased before Item0 to
  // Item2 are written.
  IniDocument doc = IniDocument::parse("[S.Sample_Lines]\r\nItem7=stale\r\n");
  // German uses a comma as its decimal separator, yet Ratio is still expected as "0.5".
  QLocale::setDefault(QLocale(QLocale::German));  // the separator stays "."
  auto list = entries(sample, {"Count", "Ratio", "Scale", "Caption", "Letter", "Enabled", "Align", "Style", "Lines",
                               "Buddy", "Link", "ReadOnly", "Missing"});
  storageOn(doc, "S").saveProps(&form, list);
  // Restores the default so later tests parse and format in the C locale.
  QLocale::setDefault(QLocale::c());
  // "Missing" names no property and writes nothing. ReadOnly is saved. Buddy, on the same form, is
  // written by bare objectName. Lines goes to a subsection with a Count and one ItemN per entry,
  // including the empty Item1.
  EXPECT_EQ(doc.bytes(),
            "[S]\r\n"
            "Sample_Count=-42\r\n"
            "Sample_Ratio=0.5\r\n"
            "Sample_Scale=0.1\r\n"
            "Sample_Caption=caf\xE9 au lait\r\n"
            "Sample_Letter=Q\r\n"
            "Sample_Enabled=True\r\n"
            "Sample_Align=taCenter\r\n"
            "Sample_Style=[fsBold,fsUnderline]\r\n"
            "Sample_Buddy=Other\r\n"
            "Sample_Link=http://example.com/a\r\n"
            "Sample_ReadOnly=7\r\n"
            "\r\n"
            "[S.Sample_Lines]\r\n"
            "Count=3\r\n"
            "Item0=one\r\n"
            "Item1=\r\n"
            "Item2=three\r\n");
}

TEST(PropsStorage, EmptyValuesAndOtherOwners) {
  QWidget form, otherForm;
  form.setObjectName(QStringLiteral("frmMain"));
  otherForm.setObjectName(QStringLiteral("frmOther"));
  auto *sample = new PropsSample(&form);
  sample->setObjectName(QStringLiteral("Sample"));
  // Far belongs to another form, so the reference is expected as "frmOther.Far".
  auto *far = new QObject(&otherForm);
  far->setObjectName(QStringLiteral("Far"));
  sample->buddy = far;
  sample->lines = {QStringLiteral("old")};

  // The list's old section is seeded, and the list is then emptied. The expected bytes show the
  // section erased and nothing written in its place.
  IniDocument doc = IniDocument::parse("[S.Sample_Lines]\r\nCount=1\r\nItem0=old\r\n");
  sample->lines.clear();
  auto list = entries(sample, {"Caption", "Style", "Buddy", "Lines", "Link"});
  storageOn(doc, "S").saveProps(&form, list);
  // Strings are written even when empty, an empty list only clears its
  // section, an empty variant is not written.
  EXPECT_EQ(doc.bytes(), "[S]\r\nSample_Caption=\r\nSample_Style=[]\r\nSample_Buddy=frmOther.Far\r\n");

  // A null reference is saved as the text "(null)".
  sample->buddy = nullptr;
  storageOn(doc, "S").saveProps(&form, list);
  EXPECT_EQ(doc.readString("S", "Sample_Buddy", ""), "(null)");
}

TEST(PropsStorage, LoadsEachKindBackAndKeepsWhatDoesNotRead) {
  QWidget form, otherForm;
  form.setObjectName(QStringLiteral("frmMain"));
  otherForm.setObjectName(QStringLiteral("frmOther"));
  auto *sample = new PropsSample(&form);
  sample->setObjectName(QStringLiteral("Sample"));
  auto *near = new QObject(&form);
  near->setObjectName(QStringLiteral("Near"));
  auto *far = new QObject(&otherForm);
  far->setObjectName(QStringLiteral("Far"));

  struct Case {
    std::string ini;
    void (*check)(const PropsSample &, const QObject *near, const QObject *far);
  };
  // In the first case, " 17 " is trimmed, surrounding quotes are stripped, and names are matched
  // regardless of case.
  const Case cases[] = {
      {"Sample_Count= 17 \nSample_Ratio=2.25\nSample_Scale=1E-5\nSample_Caption=\"'q'\"\nSample_Letter=xyz\n"
       "Sample_Enabled=TRUE\nSample_Align=tarightjustify\nSample_Style=[ fsItalic , bogus,fsStrikeOut]\n"
       "Sample_Buddy=near\nSample_Link=http://x.org/\n",
       [](const PropsSample &s, const QObject *n, const QObject *) {
         EXPECT_EQ(s.count, 17);
         EXPECT_EQ(s.ratio, 2.25);
         EXPECT_FLOAT_EQ(s.scale, 1e-5f);
         EXPECT_EQ(s.caption, QStringLiteral("'q'"));
         // Only the first character of "xyz" is kept.
         EXPECT_EQ(s.letter, QLatin1Char('x'));
         EXPECT_TRUE(s.enabled);
         EXPECT_EQ(s.align, PropsSample::taRightJustify);
         // Spaces around flag names are ignored, and the unknown name "bogus" is skipped.
         EXPECT_EQ(s.style, PropsSample::fsItalic | PropsSample::fsStrikeOut);
         // "near" resolves to Near, an object on the root form, found without a form prefix and
         // regardless of case.
         EXPECT_EQ(s.buddy, n);
         EXPECT_EQ(s.link, QUrl(QStringLiteral("http://x.org/")));
       }},
      {"Sample_Count=12a\nSample_Ratio=1,5\nSample_Enabled=yes\nSample_Align=taNowhere\nSample_Style=[]\n"
       "Sample_Buddy=FRMOTHER.far\n",
       [](const PropsSample &s, const QObject *, const QObject *f) {
         EXPECT_EQ(s.count, 0);    // an integer that does not read is 0
         EXPECT_EQ(s.ratio, 9.5);  // a number that does not read is kept
         EXPECT_TRUE(s.enabled);   // unknown names are kept
         EXPECT_EQ(s.align, PropsSample::taCenter);
         EXPECT_EQ(s.style, PropsSample::TFontStyles());
         // "FRMOTHER.far" reaches an object on another form, with both parts matched regardless of
         // case.
         EXPECT_EQ(s.buddy, f);
       }},
      {"Sample_Buddy=(NULL)\nSample_Caption=\n",
       [](const PropsSample &s, const QObject *, const QObject *) {
         // "(NULL)" clears the reference, in any case.
         EXPECT_EQ(s.buddy, nullptr);
         EXPECT_EQ(s.caption, QString());
       }},
      {"Sample_Buddy=frmMain.Nobody\n",
       [](const PropsSample &s, const QObject *, const QObject *) { EXPECT_EQ(s.buddy, nullptr); }},
      {"Sample_Buddy=\n",  // empty leaves the reference
       [](const PropsSample &s, const QObject *n, const QObject *) { EXPECT_EQ(s.buddy, n); }},
  };
  // Every field is reset before each case so the cases stay independent. The reset values differ
  // from the INI values, so a kept value shows as the reset value, e.g. ratio 9.5.
  for (const auto &c : cases) {
    sample->count = 5;
    sample->ratio = 9.5;
    sample->enabled = true;
    sample->align = PropsSample::taCenter;
    sample->style = PropsSample::fsBold;
    sample->buddy = near;
    sample->caption = QStringLiteral("before");
    sample->link = QUrl(QStringLiteral("http://before/"));  // an empty value would not be read
    IniDocument doc = IniDocument::parse("[S]\n" + c.ini);
    auto list = entries(sample, {"Count", "Ratio", "Scale", "Caption", "Letter", "Enabled", "Align", "Style", "Buddy",
                                 "Link", "ReadOnly"});
    // ReadOnly is in the list too, and loading it must not fail even though it has no setter.
    storageOn(doc, "S").loadProps(&form, list);
    c.check(*sample, near, far);
  }
}

TEST(PropsStorage, StringListsComeFromTheirOwnSection) {
  QWidget form;
  auto *sample = new PropsSample(&form);
  sample->setObjectName(QStringLiteral("Sample"));
  struct Case {
    std::string ini;
    QStringList expected;
  };
  // "Count=3" with only Item1 present gives empty strings for the missing items. A zero count, a
  // non-numeric count or a missing section keeps the current list.
  const Case cases[] = {
      {"[S.Sample_Lines]\nCount=2\nItem0=a\nItem1= b \n", {QStringLiteral("a"), QStringLiteral("b")}},
      {"[S.Sample_Lines]\nCount=3\nItem1=x\n", {QString(), QStringLiteral("x"), QString()}},
      {"[S.Sample_Lines]\nCount=0\n", {QStringLiteral("keep")}},
      {"[S.Sample_Lines]\nCount=many\n", {QStringLiteral("keep")}},
      {"", {QStringLiteral("keep")}},
  };
  for (const auto &c : cases) {
    sample->lines = {QStringLiteral("keep")};
    IniDocument doc = IniDocument::parse(c.ini);
    auto list = entries(sample, {"Lines"});
    storageOn(doc, "S").loadProps(&form, list);
    EXPECT_EQ(sample->lines, c.expected) << c.ini;
  }
}

TEST(PropsStorage, EntriesThatNameNothingAreDropped) {
  QWidget form;
  auto *sample = new PropsSample(&form);
  sample->setObjectName(QStringLiteral("Sample"));
  sample->count = 3;
  // Deleting through the QPointer nulls it, so the entry below carries a null component.
  QPointer<QObject> gone = new QObject;
  delete gone.data();
  // Dropped entries: no dot, an empty property name, a blank component name, and a null component.
  // "Old . Count" is kept and its text is rewritten from its component's objectName.
  // "Sample.Nothing" is kept even though it names no property.
  std::vector<StoredProp> list = {{"NoDot", sample},      {"Sample.", sample},     {" .Count", sample},
                                  {"Sample.Count", gone}, {"Old . Count", sample}, {"Sample.Nothing", sample}};
  IniDocument doc;
  TPropsStorage storage = storageOn(doc, "S");
  storage.prefix = "mine";
  storage.saveProps(&form, list);
  // The prefix set before saving is expected to be unchanged afterwards.
  EXPECT_EQ(storage.prefix, "mine");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text, "Sample.Count");  // renamed after its component
  EXPECT_EQ(list[1].text, "Sample.Nothing");
  // Only one Count is written, although two entries end up naming Sample.Count.
  EXPECT_EQ(doc.bytes(), "[S]\r\nSample_Count=3\r\n");
}

TEST(PropsStorage, OwnedObjectsAndCollectionsAreStoredNested) {
  QWidget form;
  auto *sample = new test::NestedSample(&form);
  sample->setObjectName(QStringLiteral("Grid"));
  sample->margins()->left = 4;
  sample->margins()->note = QStringLiteral("wide");
  sample->margins()->inner()->depth = 2;
  for (const char *caption : {"Name", "Size"}) {
    auto *column = static_cast<test::SampleColumn *>(sample->columns()->Add());
    column->caption = QString::fromLatin1(caption);
    // Width is the caption's length times 10, so "Name" and "Size" both get 40.
    column->width = int(std::strlen(caption)) * 10;
  }
  // Item5_Caption is stale, and the expectation shows it erased with the rest of the collection's
  // section.
  IniDocument doc = IniDocument::parse("[S.Grid_Columns]\r\nItem5_Caption=stale\r\n");
  auto list = entries(sample, {"Margins", "Columns"});
  storageOn(doc, "S").saveProps(&form, list);
  // The owned object's properties are flattened under "Grid_Margins", and Inner's go one level
  // deeper as "InnerDepth". The collection's count stays in [S] as "Columns.Count", and its items
  // go to a subsection as ItemN_Property.
  EXPECT_EQ(doc.bytes(),
            "[S]\r\n"
            "Grid_MarginsLeft=4\r\n"
            "Grid_MarginsNote=wide\r\n"
            "Grid_MarginsInnerDepth=2\r\n"
            "Columns.Count=2\r\n"
            "\r\n"
            "[S.Grid_Columns]\r\n"
            "Item0_Caption=Name\r\n"
            "Item0_Width=40\r\n"
            "Item1_Caption=Size\r\n"
            "Item1_Width=40\r\n");

  // Back into a grid with one column: the collection is made again, in one update.
  QWidget other;
  auto *loaded = new test::NestedSample(&other);
  loaded->setObjectName(QStringLiteral("Grid"));
  // Starts with one column, so loading a count of 2 rebuilds the collection.
  loaded->columns()->Add();
  int changes = 0;
  QObject::connect(loaded->columns(), &TPersistent::changed, [&] { ++changes; });
  auto back = entries(loaded, {"Margins", "Columns"});
  storageOn(doc, "S").loadProps(&other, back);
  EXPECT_EQ(loaded->margins()->left, 4);
  EXPECT_EQ(loaded->margins()->note, QStringLiteral("wide"));
  EXPECT_EQ(loaded->margins()->inner()->depth, 2);
  ASSERT_EQ(loaded->columns()->count(), 2);
  // The whole rebuild emits changed only once.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(loaded->column(0)->caption, QStringLiteral("Name"));
  EXPECT_EQ(loaded->column(1)->caption, QStringLiteral("Size"));
  EXPECT_EQ(loaded->column(1)->width, 40);
  EXPECT_EQ(loaded->column(1)->index(), 1);

  // The same count keeps the items and loads into them.
  test::SampleColumn *kept = loaded->column(0);
  // Changes only a stored value. The count stays 2, so the existing items are loaded in place and
  // no further change is signalled.
  doc.writeString("S.Grid_Columns", "Item0_Width", "7");
  storageOn(doc, "S").loadProps(&other, back);
  EXPECT_EQ(loaded->column(0), kept);
  EXPECT_EQ(kept->width, 7);
  EXPECT_EQ(changes, 1);
}

TEST(PropsStorage, CountsThatAreNoNumberOrBeyondReasonKeepTheItems) {
  QWidget form;
  auto *lists = new PropsSample(&form);
  lists->setObjectName(QStringLiteral("Sample"));
  auto *grid = new test::NestedSample(&form);
  grid->setObjectName(QStringLiteral("Grid"));
  // A count far too large, a negative count and a non-numeric count all leave the list and the
  // collection as they were.
  for (const char *count : {"2000000000", "-3", "x"}) {
    lists->lines = {QStringLiteral("keep")};
    // Resets the collection to exactly one column for each count tried.
    grid->columns()->Clear();
    grid->columns()->Add();
    IniDocument doc =
        IniDocument::parse(std::string("[S]\nColumns.Count=") + count + "\n[S.Sample_Lines]\nCount=" + count + "\n");
    std::vector<StoredProp> list = {{"Sample.Lines", lists}, {"Grid.Columns", grid}};
    storageOn(doc, "S").loadProps(&form, list);
    EXPECT_EQ(lists->lines, QStringList{QStringLiteral("keep")}) << count;
    EXPECT_EQ(grid->columns()->count(), 1) << count;
  }
}

TEST(PropsStorage, WithoutHooksNothingIsStored) {
  PropsSample sample;
  sample.setObjectName(QStringLiteral("Sample"));
  sample.caption = QStringLiteral("kept?");
  auto list = entries(&sample, {"Caption", "Lines"});
  TPropsStorage storage;
  // With no hooks set, saving writes nowhere, even with a null root.
  storage.saveProps(nullptr, list);
  storage.loadProps(nullptr, list);
  EXPECT_EQ(sample.caption, QString());  // reading gives empty texts
}

TEST(PropsStorage, FloatTextUsesGeneralFormat) {
  struct Case {
    double value;
    int digits;
    const char *text;
  };
  // Exponents are written with "E", with no plus sign and no leading zeros. Digits are significant
  // figures, so 123456789 at 7 digits is rounded to 1.234568E8, and 0.1f at 7 digits shows as 0.1.
  const Case cases[] = {{0.5, 15, "0.5"},
                        {1e20, 15, "1E20"},
                        {1.5e-7, 15, "1.5E-7"},
                        {-2, 15, "-2"},
                        {0.1f, 7, "0.1"},
                        {1.0 / 3, 15, "0.333333333333333"},
                        {123456789, 7, "1.234568E8"}};
  for (const auto &c : cases) EXPECT_EQ(floatText(c.value, c.digits), c.text) << c.value;
}

}  // namespace
}  // namespace qm
