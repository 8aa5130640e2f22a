// Files of fixed-length records, and the folder in which the program looks for them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "platform/window_system.h"

namespace velunar::forms {

// The folder of the executable. Like every path here, it is UTF-8 text.
std::string ProgramFolder(platform::WindowSystem& system);

class RecordFile {
 public:
  // Opens for reading only, after creating the file empty if it is missing. On every system the
  // last backslash in `path` parts the folder from the name.
  static RecordFile OpenRecordFile(const std::string& path, int record_length);

  // True as soon as no whole record follows the last one read.
  bool AtEndOfFile() const { return last_read_ >= record_count_; }
  // Records are numbered from 1. `record` is one record long.
  void ReadRecord(std::int32_t number, std::span<std::uint8_t> record);
  void CloseRecordFile() { stream_.close(); }

 private:
  RecordFile(std::filesystem::path path, int record_length);
  [[noreturn]] void Fail(const std::string& action, const std::string& reason) const;

  std::filesystem::path path_;
  std::ifstream stream_;
  std::int64_t record_length_;
  std::int64_t record_count_ = 0;
  std::int64_t last_read_ = 0;
};

}  // namespace velunar::forms
