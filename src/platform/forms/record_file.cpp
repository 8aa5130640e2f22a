#include "platform/forms/record_file.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/forms/failure.h"

namespace velunar::forms {
namespace {

namespace fs = std::filesystem;

fs::path ToPath(const std::string& text) { return std::u8string(text.begin(), text.end()); }

std::string ToText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

std::string LastError() { return std::generic_category().message(errno); }

}  // namespace

std::string ProgramFolder(platform::WindowSystem& system) {
  return ToText(ToPath(system.ExecutablePath()).parent_path());
}

RecordFile RecordFile::OpenRecordFile(const std::string& path, int record_length) {
  // Only the last one: on Linux an earlier backslash is a letter in some folder's name.
  const auto separator = path.rfind('\\');
  if (separator == std::string::npos) {
    return {ToPath(path), record_length};
  }
  return {ToPath(path.substr(0, separator)) / ToPath(path.substr(separator + 1)), record_length};
}

RecordFile::RecordFile(fs::path path, int record_length)
    : path_(std::move(path)), record_length_(record_length) {
  // Look before opening: opening a pipe would wait for a writer, and a device may never end.
  std::error_code error;
  const fs::file_status status = fs::status(path_, error);
  if (status.type() == fs::file_type::not_found) {
    // Appending cannot empty a file that has appeared in the meantime.
    if (!std::ofstream(path_, std::ios::app)) {
      Fail("create", LastError());
    }
  } else if (error) {
    Fail("open", error.message());
  } else if (!fs::is_regular_file(status)) {
    Fail("open", fs::is_directory(status) ? "Is a directory" : "Not a regular file");
  }

  stream_.open(path_, std::ios::binary | std::ios::ate);
  if (!stream_) {
    Fail("open", LastError());
  }
  record_count_ = stream_.tellg() / record_length_;
  stream_.seekg(0);
}

void RecordFile::ReadRecord(std::int32_t number, std::span<std::uint8_t> record) {
  // A seek throws the stream's buffer away, which would cost two system calls for every record.
  if (number != last_read_ + 1) {
    stream_.seekg((number - 1) * record_length_);
  }
  if (!stream_.read(reinterpret_cast<char*>(record.data()), std::ssize(record))) {
    Fail("read", stream_.eof() ? "Unexpected end of file" : LastError());
  }
  last_read_ = number;
}

void RecordFile::Fail(const std::string& action, const std::string& reason) const {
  throw Failure("Cannot " + action + " " + ToText(path_) + ": " + reason);
}

}  // namespace velunar::forms
