#pragma once
// The site's page, stylesheet and script, read from src/tool/site/assets/ when the tool is
// built and kept in it as they are.

#include <string_view>
#include <vector>

namespace kvmr::tool {

struct SiteAsset {
  std::string_view name;
  std::string_view bytes;
};

const std::vector<SiteAsset>& siteAssets();

}  // namespace kvmr::tool
