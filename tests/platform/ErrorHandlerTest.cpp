/*
 * Checks how errors are shown. errorBoxText adds a final period only after a character that sorts
 * above it. guarded shows an escaping exception in an error box, but drops EAbort.
 */
#include <gtest/gtest.h>

#include "platform/ui/ErrorHandler.h"
#include "platform/base/Exceptions.h"
#include "support/ScriptedSeams.h"

namespace qm {
namespace {

TEST(ErrorHandler, AppendsAPeriodOnlyWhenTheLastCharacterSortsAfterIt) {
  struct Case {
    const char *message;
    const char *shown;
  };
  // '.' is 0x2E. '!', ',' and '-' sort below it and get nothing; '3' and '/' sort above it and get
  // a period; empty text stays empty.
  const Case cases[] = {{"JPEG error #53", "JPEG error #53."},
                        {"Error file format.", "Error file format."},
                        {"Stop!", "Stop!"},
                        {"a,", "a,"},
                        {"a-", "a-"},
                        {"a/", "a/."},
                        {"", ""}};
  for (const auto &c : cases) EXPECT_EQ(errorBoxText(QString::fromLatin1(c.message)), QString::fromLatin1(c.shown));
}

TEST(ErrorHandler, ShowsEscapingErrorsInAnErrorBoxAndDropsAborts) {
  guarded([] { throw EFOpenError(QStringLiteral("/p/x.qm1")); });
  guarded([] { throw EAbort(); });
  guarded([] {});
  auto &boxes = test::scripted().boxes;
  // Only the first call shows a box; the abort and the call that throws nothing add none.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot open file /p/x.qm1.");
  EXPECT_EQ(boxes[0].caption, applicationTitle());
  EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
  EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
}

}  // namespace
}  // namespace qm
