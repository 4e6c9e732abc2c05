/*
 * Looks up a coin in the five-entry catalogue by exact display-name match, scanning in catalogue
 * order.
 */
#include "core/coins.h"

#include <algorithm>

namespace tovrel::core {

const Coin* find_coin(std::string_view display_name) {
  const auto* found =
      std::find_if(coin_catalogue.begin(), coin_catalogue.end(),
                   [&](const Coin& coin) { return coin.display_name == display_name; });
  // No match leaves find_if at end(), which becomes nullptr; callers must check for it.
  return found == coin_catalogue.end() ? nullptr : found;
}

}  // namespace tovrel::core
