#pragma once
// Checks that a window looks right at its layout's size: no two visible
// sibling controls overlap, and every caption fits its control. Returns one
// line per problem, naming the controls; empty when all is well.
//
//   EXPECT_THAT(qm::test::layoutProblems(window), ::testing::IsEmpty());
//
// Controls are the named widgets (Qt's own inner widgets, named "qt_...",
// are skipped); hidden ones and the pages a stack does not show are left out.
#include <QString>
#include <QWidget>
#include <vector>

namespace qm::test {

std::vector<QString> layoutProblems(QWidget *root);

}  // namespace qm::test
