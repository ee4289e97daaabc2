// Rows read ahead of a walk's current one, kept until the walk gives them.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

#include "rt/data/backend.h"

namespace rt::data::detail {

// Shows each of up to `rows` rows after the current one and calls `use`: those in `held` with
// `show`, then further ones that `read` steps to, fills and keeps in the image given, until one
// gives no row (its step is kept in `end`). The number of rows shown.
template <class Image, class Read, class Show>
std::size_t look_over(std::deque<Image>& held, std::optional<Step>& end, std::size_t rows, Read read,
                      Show show, const std::function<void()>& use) {
  std::size_t seen = 0;
  for (; seen < rows; ++seen) {
    if (seen < held.size()) {
      show(held[seen]);
    } else {
      if (end) break;
      const Step s = read(held.emplace_back());
      if (s != Step::Row) {
        held.pop_back();
        end = s;
        break;
      }
    }
    use();
  }
  return seen;
}

}  // namespace rt::data::detail
