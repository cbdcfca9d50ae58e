/*
 * Tests the helpers behind a plug-in's Start and GetName exports. runPluginStart turns the edit
 * callback's true or false into 1 or 0, and turns each thrown value into error text for the
 * caller. It sets the error pointer to null when there is nothing to report. reportPluginName
 * hands out the name it is given.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <stdexcept>

#include "app/core/plugin/PluginEntry.h"
#include "platform/base/Exceptions.h"

namespace qm {
namespace {

TEST(PluginEntry, StartHandsBackTheResultOrTheFailuresText) {
  struct Case {
    const char *what;
    std::function<bool(const QString &)> edit;
    unsigned char result;
    const char *error;  // nullptr: none
  };
  // Empty what() text and thrown values that are not exceptions both give "Unknown error". EAbort,
  // like a normal return, reports no error at all.
  const Case cases[] = {
      {"confirmed", [](const QString &) { return true; }, 1, nullptr},
      {"cancelled", [](const QString &) { return false; }, 0, nullptr},
      {"our error", [](const QString &f) -> bool { throw EFOpenError(f); }, 0,
       "Cannot open file /p/\xc3\xa9/quartzmint.cpy"},
      {"read error", [](const QString &) -> bool { throw EReadError(); }, 0, "Stream read error"},
      {"standard", [](const QString &) -> bool { throw std::runtime_error("bad"); }, 0, "bad"},
      {"no text", [](const QString &) -> bool { throw std::runtime_error(""); }, 0, "Unknown error"},
      {"anything", [](const QString &) -> bool { throw 42; }, 0, "Unknown error"},
      {"memory", [](const QString &) -> bool { throw std::bad_alloc(); }, 0, "Out of memory"},
      {"abort", [](const QString &) -> bool { throw EAbort(); }, 0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Seeding the pointer with "stale" shows that runPluginStart clears it to null, rather than
    // merely leaving it alone, when there is no error.
    const char *error = "stale";
    const unsigned char result = runPluginStart("/p/\xc3\xa9/quartzmint.cpy", &error, c.edit);
    EXPECT_EQ(result, c.result);
    if (c.error) EXPECT_STREQ(error, c.error);
    else EXPECT_EQ(error, nullptr);
  }
}

TEST(PluginEntry, StartPassesTheFileNameAsAFileSystemName) {
  QString seen;
  const char *error = nullptr;
  runPluginStart("/tmp/d\xc3\xa9j\xc3\xa0/quartzmint.cpy", &error, [&](const QString &f) {
    seen = f;
    return false;
  });
  EXPECT_EQ(seen, QFile::decodeName("/tmp/d\xc3\xa9j\xc3\xa0/quartzmint.cpy"));
  // The second check pins the decoded text, so a decode that took each byte as one character would
  // fail it.
  EXPECT_EQ(seen, QString::fromUtf8("/tmp/déjà/quartzmint.cpy"));
}

TEST(PluginEntry, GetNameHandsOutTheNamesOwnBytes) {
  static const char name[] = "Caf\xe9 Banner";
  const char *got = nullptr;
  reportPluginName(&got, name);
  // This compares pointers, not text: the caller gets the given buffer itself, so that buffer must
  // outlive the call, which is why it is static here.
  EXPECT_EQ(got, name);
}

}  // namespace
}  // namespace qm
