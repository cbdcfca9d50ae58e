#pragma once
// Seams for tests: records every box and dialog request and answers from
// queues, so no test ever enters a modal loop.
#include <deque>
#include <optional>
#include <vector>

#include "platform/ui/Seams.h"

namespace qm::test {

struct BoxCall {
  QString text;
  QString caption;
  MsgIcon icon;
  MsgButtons buttons;
};

class ScriptedSeams : public Seams {
 public:
  MsgResult messageBox(const QString &text, const QString &caption, MsgIcon icon, MsgButtons buttons) override;
  std::optional<QString> openFileName(const FileDialogOptions &options) override;
  std::optional<QString> saveFileName(const FileDialogOptions &options) override;
  std::optional<uint32_t> chooseColor(uint32_t initial, QWidget *parent) override;
  std::optional<QString> chooseFolder(const QString &caption, const QString &initial, QWidget *parent) override;
  // Reports the browser as up, then the answer as selected, and returns it.
  std::optional<QString> browseFolder(const FolderBrowseOptions &options) override;
  bool shellOpen(const QString &target) override;

  // Answers, taken in order; an empty queue answers Ok (for an OK box) or
  // Cancel, and "cancelled" for dialogs.
  std::deque<MsgResult> answers;
  std::deque<std::optional<QString>> fileNames;
  std::deque<std::optional<uint32_t>> colors;
  std::deque<std::optional<QString>> folders;
  std::deque<std::optional<QString>> browsed;

  std::vector<BoxCall> boxes;
  std::vector<FileDialogOptions> fileDialogs;
  // The initial colour of each colour dialog asked for.
  std::vector<uint32_t> colorRequests;
  std::vector<QString> opened;
  // The start folder of each folder dialog asked for.
  std::vector<QString> folderStarts;
  std::vector<FolderBrowseOptions> browses;
};

// The seams the test main installed.
ScriptedSeams &scripted();
// Clears the recordings and queues of scripted().
void resetScripted();

}  // namespace qm::test
