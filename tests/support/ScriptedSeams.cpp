/*
 * Records every box and dialog request and answers each from the head of its own queue, so a test
 * scripts the replies first and checks what was asked afterwards; an exhausted queue gives a fixed
 * default instead of blocking.
 */
#include "support/ScriptedSeams.h"

namespace qm::test {
namespace {
template <class T>
T pop(std::deque<T> &q, T fallback) {
  if (q.empty()) return fallback;
  T v = q.front();
  q.pop_front();
  return v;
}
}  // namespace

MsgResult ScriptedSeams::messageBox(const QString &text, const QString &caption, MsgIcon icon, MsgButtons buttons) {
  boxes.push_back({text, caption, icon, buttons});
  return pop(answers, buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel);
}

std::optional<QString> ScriptedSeams::openFileName(const FileDialogOptions &o) {
  fileDialogs.push_back(o);
  return pop(fileNames, std::optional<QString>());
}

// Shares the fileNames queue and the fileDialogs record with openFileName, so queued names go to
// open and save dialogs in the order they are asked.
std::optional<QString> ScriptedSeams::saveFileName(const FileDialogOptions &o) {
  fileDialogs.push_back(o);
  return pop(fileNames, std::optional<QString>());
}

std::optional<uint32_t> ScriptedSeams::chooseColor(uint32_t initial, QWidget *) {
  colorRequests.push_back(initial);
  return pop(colors, std::optional<uint32_t>());
}

std::optional<QString> ScriptedSeams::chooseFolder(const QString &, const QString &initial, QWidget *) {
  folderStarts.push_back(initial);
  return pop(folders, std::optional<QString>());
}

std::optional<QString> ScriptedSeams::browseFolder(const FolderBrowseOptions &options) {
  browses.push_back(options);
  const std::optional<QString> answer = pop(browsed, std::optional<QString>());
  // The initialized callback fires even when the answer is a cancel; the selection callback fires
  // only when there is an answer.
  if (options.onInitialized) options.onInitialized();
  if (answer && options.onSelChanged) options.onSelChanged(*answer);
  return answer;
}

bool ScriptedSeams::shellOpen(const QString &target) {
  opened.push_back(target);
  return true;
}

// Assigns over the very object scripted() refers to, so the seams that were installed keep
// pointing at it.
void resetScripted() { scripted() = ScriptedSeams(); }

}  // namespace qm::test
