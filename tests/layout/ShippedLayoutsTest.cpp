#include <gtest/gtest.h>

#include <QWidget>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layout.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSeams.h"

namespace qm {
namespace {

// Every shipped layout names a registered class, and building that class
// reads it without an unknown class, property, event or handler.
TEST(ShippedLayouts, EveryOneBuildsItsClass) {
  for (const QString &name : shippedLayouts()) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(isClassRegistered(name)) << "no class registered for the layout";
    QWidget owner;
    try {
      QObject *o = createObject(name, &owner);
      EXPECT_EQ(bareClassName(o->metaObject()).toUpper(), name.toUpper());
    } catch (const std::exception &e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_TRUE(test::scripted().boxes.empty());
  }
}

}  // namespace
}  // namespace qm
