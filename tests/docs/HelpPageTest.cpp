/*
 * Checks the help page in the program folder: it must exist, name the main subjects, and contain
 * no local link or image source that fails to resolve. The page is read as Latin-1, and a page
 * that cannot be opened reads as an empty string.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

QString helpPage() { return QStringLiteral(QM_PROGRAM_DIR "/DOCS/index.htm"); }

QString readHelp() {
  QFile f(helpPage());
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.readAll());
}

QStringList attributeValues(const QString &html, const QString &attribute) {
  QStringList out;
  // Only double-quoted values match, case-insensitively. For example, HREF="a.htm#x" yields
  // a.htm#x, while single-quoted and unquoted values are skipped.
  const QRegularExpression re(attribute + QStringLiteral("\\s*=\\s*\"([^\"]*)\""),
                              QRegularExpression::CaseInsensitiveOption);
  for (auto it = re.globalMatch(html); it.hasNext();) out << it.next().captured(1);
  return out;
}

TEST(HelpPage, IsShippedInTheProgramFolder) { EXPECT_TRUE(QFileInfo(helpPage()).isFile()); }

TEST(HelpPage, CoversTheProgramsMainSubjects) {
  const QString html = readHelp();
  for (const char *subject : {"Projects and folders", "Creating objects and plug-ins", "Text styles",
                              "Exporting one object", "Publishing a project"})
    EXPECT_TRUE(html.contains(QLatin1String(subject))) << subject;
}

TEST(HelpPage, EveryLocalLinkResolves) {
  const QString html = readHelp();
  ASSERT_FALSE(html.isEmpty());
  const QStringList names = attributeValues(html, QStringLiteral("NAME"));
  const QSet<QString> anchors(names.begin(), names.end());
  const QDir docs = QFileInfo(helpPage()).dir();
  QStringList targets = attributeValues(html, QStringLiteral("HREF"));
  targets << attributeValues(html, QStringLiteral("SRC"));
  ASSERT_FALSE(targets.isEmpty());
  for (const QString &target : targets) {
    // External addresses and mail links are not checked.
    if (target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"))) continue;
    // Splits at the first '#': "a.htm#x" gives file a.htm and anchor x, and "#top" gives an empty
    // file and anchor top. Anchors are checked against the NAME list only for same-page links.
    const qsizetype hash = target.indexOf(QLatin1Char('#'));
    const QString file = hash < 0 ? target : target.left(hash);
    const QString anchor = hash < 0 ? QString() : target.mid(hash + 1);
    if (!file.isEmpty()) {
      EXPECT_TRUE(QFileInfo(docs.filePath(file)).exists()) << target.toStdString();
    }
    if (!anchor.isEmpty() && file.isEmpty()) {
      EXPECT_TRUE(anchors.contains(anchor)) << target.toStdString();
    }
  }
}

}  // namespace
