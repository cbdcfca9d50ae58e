#pragma once
// Access lists as the kernel stores them in "system.posix_acl_access":
// a version, then (tag, permissions, id) entries.
#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <tuple>

namespace qm::test {

constexpr uint16_t kUserObj = 1, kUser = 2, kGroupObj = 4, kGroup = 8, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF;
// Another user for a list to name (no account is needed). Not "nobody",
// whose id a user namespace shows for every owner it does not map.
constexpr uint32_t kListedUser = 61042;

inline QByteArray accessList(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries) {
  QByteArray list;
  const auto put = [&](auto value) { list.append(reinterpret_cast<const char *>(&value), sizeof value); };
  put(uint32_t(2));  // the format's version
  for (const auto &[tag, permissions, id] : entries) {
    put(tag);
    put(permissions);
    put(id);
  }
  return list;
}

}  // namespace qm::test
