// A temporary folder for one test or benchmark: made under $TMPDIR (or /tmp)
// when the object is built, removed with everything in it when it goes. Its
// path is empty when the folder could not be made; nothing is removed then.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::testing {

class TempFolder {
 public:
  // The folder's name is the prefix, a dash and six random characters.
  explicit TempFolder(std::string_view prefix = "qxtest") {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp");
    pattern += '/';
    pattern += prefix;
    pattern += "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = std::move(pattern);
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of an entry of the folder ("a/b" names one further down).
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Writes a file of the folder with exactly these bytes; false when it
  // cannot be written whole.
  bool writeFile(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
    if (path_.empty()) return false;
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
  }

 private:
  std::string path_;
};

}  // namespace quorix::testing
