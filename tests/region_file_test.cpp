// Start-up with all kinds of region file, judged by the calls that reach the window system.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "app/form1.h"
#include "fake_window_system.h"

namespace velunar::app {
namespace {

namespace fs = std::filesystem;
using platform::FakeWindowSystem;
using Calls = std::vector<std::string>;

// Each field takes two bytes, low byte first: 258 is written as 2, 1 and -1 as 255, 255.
void WriteFields(const fs::path& path, const std::vector<int>& fields) {
  std::ofstream file(path, std::ios::binary);
  for (const int field : fields) {
    file.put(static_cast<char>(field)).put(static_cast<char>(field >> 8));
  }
}

// Starts the program and expects `shaping` between showing the window and putting it on top.
void ExpectStartUp(FakeWindowSystem& system, Calls shaping) {
  Form1 form(system);
  form.Load();
  // The constructor creates the window and Load shows it, so the outline is set on a window that
  // is already visible.
  shaping.insert(shaping.begin(), {"Create Velunar", "Show"});
  shaping.emplace_back("SetWindowPos 77 -1 0 0 0 0 3");
  EXPECT_EQ(system.calls, shaping);
}

TEST(RegionFile, BecomesOneRegion) {
  // The fields are stored as X1, X2, Y1, Y2 but passed as left, top, right, bottom. Region 2 is
  // merged into region 1 with mode 2, RGN_OR, and then deleted; region 1 goes to the window.
  const Calls two_merged{"CreateRectRgn 1 3 2 4", "CreateRectRgn 5 7 6 8", "CombineRgn 1 1 2 2",
                         "DeleteObject 2", "SetWindowRgn 77 1 -1"};
  // An incomplete record at the end is left out: ten fields are 20 bytes, two whole records and 4
  // bytes over. Region 0 is the null handle, so a file that yields no rectangle still leads to a
  // SetWindowRgn call. When the first rectangle fails, the next one made takes its place as the
  // region that the others join.
  const struct {
    const char* name;
    std::vector<int> fields;
    std::set<std::string> failing;
    Calls calls;
  } cases[] = {
      {"empty", {}, {}, {"SetWindowRgn 77 0 -1"}},
      {"less than a record", {1, 2, 3}, {}, {"SetWindowRgn 77 0 -1"}},
      {"two records", {1, 2, 3, 4, 5, 6, 7, 8}, {}, two_merged},
      {"a trailing part", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, two_merged},
      {"failing routines",
       {1, 2, 3, 4, 5, 6, 7, 8},
       {"CombineRgn", "DeleteObject", "SetWindowRgn"},
       two_merged},
      {"odd values",
       {32767, -32768, -1, 258},
       {},
       {"CreateRectRgn 32767 -1 -32768 258", "SetWindowRgn 77 1 -1"}},
      {"no rectangle made",
       {1, 2, 3, 4},
       {"CreateRectRgn"},
       {"CreateRectRgn 1 3 2 4", "SetWindowRgn 77 0 -1"}},
      {"first and third rectangle not made",
       {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8},
       {"CreateRectRgn 0 0 0 0"},
       {"CreateRectRgn 0 0 0 0", "CreateRectRgn 1 3 2 4", "CreateRectRgn 0 0 0 0",
        "CombineRgn 1 1 0 2", "DeleteObject 0", "CreateRectRgn 5 7 6 8", "CombineRgn 1 1 2 2",
        "DeleteObject 2", "SetWindowRgn 77 1 -1"}},
  };
  for (const auto& [name, fields, failing, calls] : cases) {
    SCOPED_TRACE(name);
    FakeWindowSystem system;
    system.failing = failing;
    WriteFields(system.RegionFile(), fields);
    ExpectStartUp(system, calls);
    // Start-up must leave the length alone, at two bytes for each field.
    EXPECT_EQ(fs::file_size(system.RegionFile()), fields.size() * 2);
  }
}

// Permissions would prove nothing when the tests run as root, so the kernel is asked instead.
TEST(RegionFile, IsOpenedForReadingOnlyAndClosedAgain) {
  FakeWindowSystem system;
  WriteFields(system.RegionFile(), {1, 2, 3, 4});
  // Without blocking, the read below fails at once if the file was never closed, instead of
  // hanging the test.
  const int watch = inotify_init1(IN_NONBLOCK);
  // Set only after WriteFields has closed the file, so that its own closing is not reported.
  // IN_CLOSE covers closing after reading and after writing, and the event's mask tells which it
  // was.
  inotify_add_watch(watch, system.RegionFile().c_str(), IN_CLOSE);
  Form1 form(system);
  form.Load();

  inotify_event event{};
  EXPECT_GT(read(watch, &event, sizeof event), 0);
  EXPECT_EQ(event.mask, unsigned{IN_CLOSE_NOWRITE});
  close(watch);
}

TEST(RegionFile, IsCreatedEmptyInAFolderOfAnyName) {
  for (const char* name : {"two words", "心形", "back\\slash", "not UTF-8 \xFF"}) {
    SCOPED_TRACE(name);
    FakeWindowSystem system;
    // Both the region file and the executable's path follow `folder`, so the program looks in the
    // renamed place.
    system.folder /= name;
    fs::create_directory(system.folder);
    ExpectStartUp(system, {"SetWindowRgn 77 0 -1"});
    // The missing file has been created, and being empty it gives the null region expected above.
    EXPECT_EQ(fs::file_size(system.RegionFile()), 0U);
  }
}

TEST(RegionFile, ThatIsUnusableFailsWithTheWindowShownAndNothingMore) {
  using Path = const fs::path&;
  // Opening a pipe for reading would normally wait for a writer, and /dev/zero never ends, so both
  // have to be turned down rather than read. The last case removes the folder itself, so the
  // missing file cannot be created either.
  const struct {
    std::function<void(Path)> prepare;
    std::string action;
    std::string reason;
  } cases[] = {
      {[](Path path) { fs::create_directory(path); }, "open", "Is a directory"},
      {[](Path path) { mkfifo(path.c_str(), 0600); }, "open", "Not a regular file"},
      {[](Path path) { fs::create_symlink("/dev/zero", path); }, "open", "Not a regular file"},
      {[](Path path) { fs::create_symlink(path, path); }, "open",
       "Too many levels of symbolic links"},
      // A regular file that not even root may read.
      {[](Path path) { fs::create_symlink("/proc/sys/vm/drop_caches", path); }, "open",
       "Permission denied"},
      {[](Path path) { fs::remove(path.parent_path()); }, "create", "No such file or directory"},
  };
  for (const auto& [prepare, action, reason] : cases) {
    FakeWindowSystem system;
    prepare(system.RegionFile());
    Form1 form(system);
    EXPECT_THAT([&] { form.Load(); },
                testing::ThrowsMessage<forms::Failure>(
                    "Cannot " + action + " " + system.RegionFile().string() + ": " + reason));
    // The failure comes before any region call and before the window is put on top.
    EXPECT_EQ(system.calls, (Calls{"Create Velunar", "Show"}));
  }
}

}  // namespace
}  // namespace velunar::app
