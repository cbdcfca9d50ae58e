/*
 * Tests IniDocument, which parses INI text into lines it can read and edit while writing back
 * unchanged bytes, and IniFile, which loads a file into such a document and saves it with
 * updateFile. Names of sections and keys match without regard to case. Reads with a first-match
 * rule take the first matching section, and edits touch only the affected lines, following the
 * file's own line-end style. IniFile resolves a bare name under XDG_CONFIG_HOME, which the fixture
 * redirects to a temporary folder and restores afterwards. It writes only when the contents
 * changed and reports failures as typed exceptions.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "platform/base/Exceptions.h"
#include "platform/settings/IniFile.h"

namespace qm {
namespace {

TEST(IniDocument, ReadsSectionsKeysAndValues) {
  // The text mixes CRLF, LF and lone-CR line ends, comments, a key before any section, lines
  // without '=', and sections that differ only in case.
  const std::string text =
      "; settings\r\n"
      "stray=before any section\r\n"
      "[[main]]\r\n"
      "Flags=0\r\n"
      "  ShowCmd = 3  \r\n"
      "NormPos=10,30,1014,738\r\n"
      "Quoted=\"\"abc\"\"\r\n"
      "Single='x y'\r\n"
      "Half=\"abc\r\n"
      "Empty=\r\n"
      "noequals\r\n"
      ";Hidden=1\r\n"
      "Eq=a=b\r\n"
      "\r\n"
      "[ Other ]\n"
      "Flags=7\n"
      "Hex=$1F\n"
      "HexC=0x10\n"
      "Neg=-42\n"
      "Bad=12a\n"
      "Big=4294967296\n"
      "Top=2147483647\n"
      "Over=2147483648\n"
      "Far=3000000000\n"
      "[main]\r"
      "Flags=1\r"
      "[MAIN]\n"
      "Flags=2";
  const IniDocument doc = IniDocument::parse(text);
  struct Case {
    const char *section, *key;
    std::optional<std::string> value;
  };
  // Keys before the first section belong to none. A value runs from the first '=' to the line end,
  // so "a=b" stays whole. A line starting with ';' holds no key.
  const Case cases[] = {
      {"[main]", "Flags", "0"},
      {"[MAIN]", "showcmd", "3"},  // names without case, blanks dropped
      {"[main]", "NormPos", "10,30,1014,738"},
      {"[main]", "Quoted", "\"abc\""},  // one pair of quotes removed
      {"[main]", "Single", "x y"},
      {"[main]", "Half", "\"abc"},
      {"[main]", "Empty", ""},
      {"[main]", "noequals", std::nullopt},
      {"[main]", "Hidden", std::nullopt},
      {"[main]", ";Hidden", std::nullopt},
      {"[main]", "Eq", "a=b"},
      {"[main]", "stray", std::nullopt},
      {"Other", "Flags", "7"},
      {"main", "Flags", "1"},  // first of the sections named so
      {"nothing", "Flags", std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(doc.value(c.section, c.key), c.value) << c.section << "/" << c.key;

  EXPECT_EQ(doc.readString("[main]", "Missing", "dflt"), "dflt");
  EXPECT_EQ(doc.readString("[main]", "Empty", "dflt"), "");
  // Integers may be decimal, "$" or "0x" hex, or negative. Trailing junk, or a decimal past
  // 2147483647, gives the default.
  EXPECT_EQ(doc.readInteger("Other", "Flags", -1), 7);
  EXPECT_EQ(doc.readInteger("Other", "Hex", -1), 31);
  EXPECT_EQ(doc.readInteger("Other", "HexC", -1), 16);
  EXPECT_EQ(doc.readInteger("Other", "Neg", -1), -42);
  EXPECT_EQ(doc.readInteger("Other", "Bad", -1), -1);
  EXPECT_EQ(doc.readInteger("Other", "Big", -1), -1);
  // Decimal values must fit a signed 32-bit integer; past it the default.
  EXPECT_EQ(doc.readInteger("Other", "Top", 7), 2147483647);
  EXPECT_EQ(doc.readInteger("Other", "Over", 7), 7);
  EXPECT_EQ(doc.readInteger("Other", "Far", 7), 7);
  EXPECT_EQ(doc.readInteger("Other", "Missing", 5), 5);
  // Any non-zero integer reads as true, and 0 as false.
  EXPECT_TRUE(doc.readBool("Other", "Flags", false));
  EXPECT_FALSE(doc.readBool("[main]", "Flags", true));

  // Sections are listed in file order, each case spelling as its own entry; keys are listed as
  // spelled, skipping lines without '='.
  EXPECT_EQ(doc.readSections(), (std::vector<std::string>{"[main]", "Other", "main", "MAIN"}));
  EXPECT_EQ(doc.readSection("[main]"),
            (std::vector<std::string>{"Flags", "ShowCmd", "NormPos", "Quoted", "Single", "Half", "Empty", "Eq"}));
  EXPECT_TRUE(doc.sectionExists("other"));
  // The name of "[[main]]" is "[main]", so "main]" names no section.
  EXPECT_FALSE(doc.sectionExists("main]"));
  EXPECT_TRUE(doc.valueExists("[main]", "EMPTY"));
  EXPECT_FALSE(doc.valueExists("[main]", "Missing"));
  // Unchanged, it writes back the bytes it was read from.
  EXPECT_EQ(doc.bytes(), text);
}

TEST(IniDocument, WritesIntoANewFile) {
  IniDocument doc;
  // A new document writes CRLF line ends and puts a blank line before each section after the
  // first.
  doc.writeInteger("[main]", "Flags", 0);
  doc.writeInteger("[main]", "ShowCmd", 3);
  doc.writeString("[main]", "NormPos(1024x768)", "10,30,1014,738");
  doc.writeString("Tools", "Visible", "1");
  EXPECT_EQ(doc.bytes(),
            "[[main]]\r\nFlags=0\r\nShowCmd=3\r\nNormPos(1024x768)=10,30,1014,738\r\n"
            "\r\n[Tools]\r\nVisible=1\r\n");
}

TEST(IniDocument, ChangesTouchOnlyTheirLines) {
  struct Case {
    const char *name;
    std::string before;
    void (*change)(IniDocument &);
    std::string after;
  };
  // A replaced key keeps everything up to its '=' and its line end, so "key = old" becomes "key
  // =new". A new key goes after the section's last key, ahead of trailing blank lines. A new line
  // on a file without a final line end first ends the last line in the file's style. Each
  // section's lines run to the next header, so erasing "A" also drops its blank line and the "[a]"
  // section.
  const Case cases[] = {
      {"replace keeps the key's spelling and the line end", "[A]\nkey = old\n; note\nB=2\n",
       [](IniDocument &d) { d.writeString("a", "KEY", "new"); }, "[A]\nkey =new\n; note\nB=2\n"},
      {"new key after the section's last key, before blank lines", "[A]\nx=1\n\n[B]\ny=2\n",
       [](IniDocument &d) { d.writeString("A", "z", "3"); }, "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
      {"new key in an empty section", "[A]\n[B]\n", [](IniDocument &d) { d.writeString("A", "k", "v"); },
       "[A]\nk=v\n[B]\n"},
      {"new section after a file without a final line end", "[A]\nx=1",
       [](IniDocument &d) { d.writeInteger("B", "n", -5); }, "[A]\nx=1\n\n[B]\nn=-5\n"},
      {"new key at the end of a file without a final line end", "[A]\r\nx=1",
       [](IniDocument &d) { d.writeBool("A", "b", true); }, "[A]\r\nx=1\r\nb=1\r\n"},
      {"erase removes every section of the name with its lines", "[A]\nx=1\n\n[B]\ny=2\n\n[a]\nz=3\n[C]\n",
       [](IniDocument &d) { d.eraseSection("A"); }, "[B]\ny=2\n\n[C]\n"},
      {"delete one key", "[A]\nx=1\ny=2\n", [](IniDocument &d) { d.deleteKey("A", "X"); }, "[A]\ny=2\n"},
      {"deleting what is not there changes nothing", "[A]\nx=1\n",
       [](IniDocument &d) {
         d.deleteKey("A", "q");
         d.deleteKey("Q", "x");
         d.eraseSection("Q");
       },
       "[A]\nx=1\n"},
  };
  for (const auto &c : cases) {
    IniDocument doc = IniDocument::parse(c.before);
    c.change(doc);
    EXPECT_EQ(doc.bytes(), c.after) << c.name;
  }
}

TEST(IniDocument, QuotedValuesReadBackAsWritten) {
  // A value in matching quotes is stored in one more pair of double quotes.
  const struct {
    std::string value, stored;
  } cases[] = {{"\"quoted\"", "\"\"quoted\"\""},
               {"'single'", "\"'single'\""},
               {"\"", "\""},
               {"''", "\"''\""},
               {"plain", "plain"},
               {"\"mixed'", "\"mixed'"},
               {"", ""}};
  for (const auto &c : cases) {
    IniDocument doc;
    doc.writeString("S", "k", IniDocument::protectQuotes(c.value));
    EXPECT_EQ(doc.bytes(), "[S]\r\nk=" + c.stored + "\r\n") << c.value;
    EXPECT_EQ(IniDocument::parse(doc.bytes()).readString("S", "k", "?"), c.value) << c.value;
  }
}

// A line break in a value, an '=' or blank in a key, or a line break in a section name would
// change how the file parses. Each throws, and the document is left empty.
TEST(IniDocument, RefusesTextsThatWouldBreakTheFile) {
  IniDocument doc;
  EXPECT_THROW(doc.writeString("S", "k", "a\r\nb"), EIniFileError);
  EXPECT_THROW(doc.writeString("S", "k=v", "x"), EIniFileError);
  EXPECT_THROW(doc.writeString("S\n", "k", "x"), EIniFileError);
  EXPECT_THROW(doc.writeString("S", " ", "x"), EIniFileError);
  EXPECT_EQ(doc.bytes(), "");
}

TEST(IniDocument, GarbageRoundTripsByteForByte) {
  // The fixed seed makes every run draw the same texts.
  std::mt19937 rng(7);
  const char alphabet[] = "[]=;\"' \t\r\nab\xFF\x00";
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int n = int(rng() % 200);
    // sizeof alphabet - 1 leaves out only the literal's terminator, so the explicit NUL byte is
    // among the characters drawn.
    for (int i = 0; i < n; ++i) text.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
    IniDocument doc = IniDocument::parse(text);
    ASSERT_EQ(doc.bytes(), text);
    // Whatever was there, a written value reads back.
    doc.writeString("ab", "b", "v1");
    doc.writeString("new", "k", "v2");
    const IniDocument again = IniDocument::parse(doc.bytes());
    EXPECT_EQ(again.readString("ab", "b", "?"), "v1") << testing::PrintToString(text);
    EXPECT_EQ(again.readString("new", "k", "?"), "v2") << testing::PrintToString(text);
  }
}

class IniFileTest : public ::testing::Test {
 protected:
  // Bare INI names resolve under XDG_CONFIG_HOME, so each test points it into its temporary
  // folder.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    old_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
  }
  void TearDown() override {
    // A null old_ means the variable was unset before SetUp, so it is removed rather than set to
    // empty.
    if (old_.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", old_);
  }
  static std::string contents(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
  }
  QTemporaryDir dir_;
  QByteArray old_;
};

TEST_F(IniFileTest, BareNamesLiveInTheConfigurationFolder) {
  const QString expected = dir_.filePath(QStringLiteral("config/quartzmint.ini"));
  // A bare name lands in the configuration folder, while an absolute path is kept as given.
  EXPECT_EQ(iniFilePath(QStringLiteral("quartzmint.ini")), expected);
  EXPECT_EQ(iniFilePath(QStringLiteral("/x/y.ini")), QStringLiteral("/x/y.ini"));

  IniFile ini(QStringLiteral("quartzmint.ini"));
  EXPECT_EQ(ini.path(), expected);
  ini.writeInteger("[main]", "Flags", 0);
  ini.updateFile();  // creates the folder too
  EXPECT_EQ(contents(expected), "[[main]]\r\nFlags=0\r\n");
  EXPECT_EQ(IniFile(QStringLiteral("quartzmint.ini")).readInteger("[main]", "Flags", -1), 0);
}

TEST_F(IniFileTest, WritesOnlyWhatChanged) {
  const QString path = dir_.filePath(QStringLiteral("a.ini"));
  {
    IniFile ini(path);
    // A file that was never read and holds nothing is not created.
    ini.updateFile();  // nothing to hold: no file
    EXPECT_FALSE(QFile::exists(path));
  }
  const std::string text = "; mine\n[S]\nk = v \n";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
  }
  {
    IniFile ini(path);
    EXPECT_EQ(ini.readString("s", "K", ""), "v");
    // The same value still rewrites the line: "k = v " becomes "k =v", so the file changes, and
    // the later new section follows the file's LF ends.
    ini.writeString("S", "k", "v");  // same value, new spelling of the line
    ini.updateFile();
    EXPECT_EQ(contents(path), "; mine\n[S]\nk =v\n");
    ini.writeString("T", "n", "1");
    ini.updateFile();
    EXPECT_EQ(contents(path), "; mine\n[S]\nk =v\n\n[T]\nn=1\n");
  }
}

TEST_F(IniFileTest, AFailedWriteIsReported) {
  const QString path = dir_.filePath(QStringLiteral("b.ini"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[S]\r\nk=1\r\n");
  }
  IniFile ini(path);
  ini.writeString("S", "k", "2");
  // Something else now stands where the file was.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inner")));
  EXPECT_THROW(ini.updateFile(), EStreamError);
  EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inner")).isDir());
}

TEST_F(IniFileTest, AnUnreadableFileIsReported) {
  const QString path = dir_.filePath(QStringLiteral("dir.ini"));
  ASSERT_TRUE(QDir().mkpath(path));
  // A folder at the path cannot be read as a file, so the constructor throws EFOpenError.
  EXPECT_THROW(IniFile{path}, EFOpenError);
}

TEST_F(IniFileTest, TooLargeFilesAreRefused) {
  const QString path = dir_.filePath(QStringLiteral("big.ini"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // resize makes the file exactly one byte over kMaxIniFileBytes without writing its contents; the
  // constructor refuses it with EIniFileError.
  ASSERT_TRUE(f.resize(kMaxIniFileBytes + 1));
  f.close();
  EXPECT_THROW(IniFile{path}, EIniFileError);
}

}  // namespace
}  // namespace qm
