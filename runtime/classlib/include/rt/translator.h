// The translator registered with every window, menu, report and preview. Without a table it gives
// every text back as it is; a table maps whole texts to their translation.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "rt/ui/window.h"

namespace rt {

class TranslatorClass {
 public:
  void Init();
  void Kill();  // forgets the table

  void AddTranslation(std::string_view text, std::string_view translation);
  // Reads "text=translation" lines (UTF-8; blank lines and lines starting with "#" skipped);
  // false with `error` set when the file cannot be read or a line has no "=".
  bool LoadTable(const std::string& path, std::string* error = nullptr);
  std::size_t size() const;

  std::string TranslateString(std::string_view text) const;
  // The title and the texts of every control; drop-list items are values, not texts, and stay.
  void TranslateWindow(ui::Window& window) const;

 private:
  mutable std::mutex m_;  // one translator serves every thread
  std::map<std::string, std::string, std::less<>> table_;
};

}  // namespace rt
