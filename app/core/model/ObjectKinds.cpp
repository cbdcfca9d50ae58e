/*
 * Holds the fixed table of the five object kinds. It finds an entry by kind code or by plug-in
 * kind number, each with a linear search that returns the first match.
 */
#include "app/core/model/ObjectKinds.h"

#include <array>

#include "app/core/model/QmBanner.h"
#include "app/core/model/QmButton.h"
#include "app/core/model/QmImage.h"
#include "app/core/model/QmLabel.h"
#include "app/core/model/QmPage.h"

namespace qm {
namespace {

// One factory per kind, so the table holds plain function pointers and stays constexpr.
template <class T>
std::unique_ptr<TqmObject> make() {
  return std::make_unique<T>();
}

// Rows follow kind codes 1 to 5, but plug-in kind numbers run in another order. Look a kind up by
// the field you actually hold.
constexpr std::array<ObjectKind, 5> kKinds = {{
    {kind::Button, kButtonPlugins, "Buttons/", "No selected button in project.", "button", make<TqmButton>},
    {kind::Label, kLabelPlugins, "Labels/", "No selected label in project.", "label", make<TqmLabel>},
    {kind::Image, kImagePlugins, "Images/", "No selected image in project.", "image", make<TqmImage>},
    {kind::Banner, kBannerPlugins, "Banners/", "No selected banner in project.", "banner", make<TqmBanner>},
    {kind::Page, kPagePlugins, "Pages/", "No selected page in project.", "page", make<TqmPage>},
}};

}  // namespace

std::span<const ObjectKind> objectKinds() { return kKinds; }

const ObjectKind *kindOfCode(int32_t code) {
  for (const ObjectKind &k : kKinds)
    if (k.code == code) return &k;
  return nullptr;
}

const ObjectKind *kindOfPlugins(int pluginKind) {
  for (const ObjectKind &k : kKinds)
    if (k.pluginKind == pluginKind) return &k;
  return nullptr;
}

}  // namespace qm
