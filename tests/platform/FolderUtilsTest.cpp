/*
 * Tests the folder helpers: stripping a trailing separator, checking that a folder exists, long
 * and short names and paths, and selectDirectory. selectDirectory's folder dialogs and message
 * boxes go through the scripted seams. The test queues folder answers, where nullopt stands for
 * Cancel, and queues answers to prompts. It then reads back how many folder dialogs were started
 * and which boxes were shown. Each case starts from resetScripted, so nothing queued or recorded
 * leaks between cases.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/base/Exceptions.h"
#include "platform/ui/FolderUtils.h"
#include "support/ScriptedSeams.h"

namespace qm {
namespace {

using test::scripted;

// Root forms keep their separator ("C:/", "/"), while "1:/" loses it, so a drive prefix needs a
// letter. Every other trailing separator is dropped, and "//" collapses to "/".
TEST(FolderUtils, StripTrailingSeparator) {
  const std::pair<const char *, const char *> cases[] = {
      {"C:/", "C:/"}, {"c:/", "c:/"}, {"C:/Dir/", "C:/Dir"}, {"/", "/"}, {"1:/", "1:"}, {"/tmp/x/", "/tmp/x"},
      {"", ""},       {"a", "a"},     {"ab/", "ab"},         {"//", "/"}};
  for (const auto &[in, out] : cases)
    EXPECT_EQ(stripTrailingBackslash(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(FolderUtils, ExistenceAndFoundForms) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString root = tmp.path();
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Sub Dir/deep")));
  QFile file(root + QStringLiteral("/Sub Dir/a.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  // A folder counts with or without a trailing separator. A file, a missing path and an empty
  // string do not count.
  EXPECT_TRUE(folderExists(root + QStringLiteral("/Sub Dir")));
  EXPECT_TRUE(folderExists(root + QStringLiteral("/Sub Dir/")));
  EXPECT_FALSE(folderExists(root + QStringLiteral("/Sub Dir/a.txt")));
  EXPECT_FALSE(folderExists(root + QStringLiteral("/none")));
  EXPECT_FALSE(folderExists(QString()));

  EXPECT_EQ(longFileName(root + QStringLiteral("/Sub Dir/a.txt")), QStringLiteral("a.txt"));
  EXPECT_EQ(shortFileName(root + QStringLiteral("/Sub Dir")), QStringLiteral("Sub Dir"));
  // A path that is not found yields an empty name rather than its last component.
  EXPECT_EQ(longFileName(root + QStringLiteral("/none")), QString());

  const QString deep = root + QStringLiteral("/Sub Dir/deep");
  // For an existing path both forms come back as the same path.
  EXPECT_EQ(toLongPath(deep), deep);
  EXPECT_EQ(toShortPath(deep), deep);
  // Components that are not found leave empty names between separators.
  EXPECT_EQ(toLongPath(root + QStringLiteral("/Sub Dir/none/x")), root + QStringLiteral("/Sub Dir//"));
  // A relative single component comes back unchanged.
  EXPECT_EQ(toLongPath(QStringLiteral("rel")), QStringLiteral("rel"));
}

TEST(FolderUtils, SelectDirectoryWithAndWithoutCreating) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString existing = tmp.path();
  const QString fresh = tmp.path() + QStringLiteral("/new/inner");
  // folders and answers are the scripted replies in order. dialogs and prompts count the folder
  // dialogs started and the message boxes shown. chosen is dir after the call, and created says
  // whether the fresh folder exists afterwards.
  struct Case {
    const char *name;
    int options;
    std::vector<std::optional<QString>> folders;
    std::vector<MsgResult> answers;
    bool result;
    QString chosen;
    size_t dialogs, prompts;
    bool created;
  };
  const Case cases[] = {
      {"cancel", 0, {std::nullopt}, {}, false, QStringLiteral("/start"), 1, 0, false},
      {"existing folder", 0, {existing}, {}, true, existing, 1, 0, false},
      // clang-format off
      {"a missing folder is not taken without AllowCreate", 0, {fresh, std::nullopt}, {}, false,
       QStringLiteral("/start"), 2, 0, false},
      // clang-format on
      {"taken as named", sdAllowCreate, {fresh}, {}, true, fresh, 1, 0, false},
      {"created", sdAllowCreate | sdPerformCreate, {fresh}, {}, true, fresh, 1, 0, true},
      {"prompt refused, then another folder",
       sdAllowCreate | sdPerformCreate | sdPrompt,
       {fresh, existing},
       {MsgResult::No},
       true,
       existing,
       2,
       1,
       false},
      {"prompt agreed", sdAllowCreate | sdPerformCreate | sdPrompt, {fresh}, {MsgResult::Yes}, true, fresh, 1, 1, true},
  };
  for (const auto &c : cases) {
    test::resetScripted();
    // The fresh folder's parent is removed before each case, so created reflects only that case.
    QDir(tmp.path() + QStringLiteral("/new")).removeRecursively();
    for (const auto &f : c.folders) scripted().folders.push_back(f);
    for (auto a : c.answers) scripted().answers.push_back(a);
    // dir is both the start folder and the result; on Cancel or refusal it keeps this value.
    QString dir = QStringLiteral("/start");
    EXPECT_EQ(selectDirectory(dir, c.options, nullptr), c.result) << c.name;
    EXPECT_EQ(dir, c.chosen) << c.name;
    EXPECT_EQ(scripted().folderStarts.size(), c.dialogs) << c.name;
    EXPECT_EQ(QDir(fresh).exists(), c.created) << c.name;
    ASSERT_EQ(scripted().boxes.size(), c.prompts) << c.name;
    // The prompt uses kCreateDirPrompt with Yes and No buttons; answering No reopens the dialog,
    // as the refused case shows with two dialogs.
    if (c.prompts) {
      EXPECT_EQ(scripted().boxes[0].text, QString::fromLatin1(kCreateDirPrompt));
      EXPECT_EQ(scripted().boxes[0].buttons, MsgButtons::YesNo);
    }
  }
}

// The parent of the chosen folder is a plain file, so creating it must fail; the failure surfaces
// as an Exception with this message rather than as a false return.
TEST(FolderUtils, AFolderThatCannotBeCreatedIsAnError) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QFile blocker(tmp.path() + QStringLiteral("/file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  scripted().folders.push_back(tmp.path() + QStringLiteral("/file/sub"));
  QString dir;
  try {
    selectDirectory(dir, sdAllowCreate | sdPerformCreate, nullptr);
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unable to create directory"));
  }
}

}  // namespace
}  // namespace qm
