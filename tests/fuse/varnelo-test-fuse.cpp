// varnelo-test-fuse MODE MOUNTPOINT [--delay-ms N] [-f] [-s] [-o OPTIONS]: a file system of the
// tests' own, for the ways a mount can fail a program that reads it (testsupport::FuseMount starts
// it):
//
//   silent           answers the mount's handshake and nothing after it: every request waits for
//                    ever, as on a network share whose server is gone.
//   failing-listing  the root holds kFailingListingFiles files of one byte; its listing gives its
//                    first part (as much as the first request asks for) and then fails with EIO.
//   unanswered-poll  the root holds "file", which opens and reads ("data\n"); a poll of it is
//                    never answered.
//   directories      the root holds kShareDirectories empty directories. Their names come with
//                    the listing (and are kept), their attributes never are: every stat that does
//                    not take the kernel's cached attributes asks the file system again.
//
// --delay-ms N answers every request after the handshake N milliseconds after it came, as a share
// that is alive but slow does. It serves one request at a time (-s or not) and stays in the
// foreground (-f or not).
#define FUSE_USE_VERSION 34

#include <fuse_lowlevel.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuse/TestFuseLayout.h"

namespace {

using testfuse::kFailingListingFiles;

enum class Mode { Silent, FailingListing, UnansweredPoll, Directories };

Mode g_mode = Mode::Silent;
bool g_initialized = false;
std::chrono::milliseconds g_delay{0};

constexpr fuse_ino_t kRoot = FUSE_ROOT_ID;
constexpr fuse_ino_t kFirstFile = 2;
constexpr std::string_view kPollFileData = "data\n";

// The name of entry `ino` of the root (a file, or in the directories mode a directory).
std::string FileName(fuse_ino_t ino) {
  if (g_mode == Mode::UnansweredPoll) return "file";
  char name[64];
  if (g_mode == Mode::Directories)
    std::snprintf(name, sizeof name, "%s%02lu", testfuse::kShareDirectoryPrefix,
                  static_cast<unsigned long>(ino - kFirstFile));
  else
    std::snprintf(name, sizeof name, "%s%05lu", testfuse::kFailingListingPrefix,
                  static_cast<unsigned long>(ino - kFirstFile));
  return name;
}

fuse_ino_t FileCount() {
  if (g_mode == Mode::Directories) return testfuse::kShareDirectories;
  return g_mode == Mode::UnansweredPoll ? 1 : kFailingListingFiles;
}

// How long the kernel may keep attributes: in the directories mode not at all.
double AttributeTimeout() {
  return g_mode == Mode::Directories ? 0 : 60;
}

bool IsFile(fuse_ino_t ino) {
  return ino >= kFirstFile && ino < kFirstFile + FileCount();
}

struct stat Attributes(fuse_ino_t ino) {
  struct stat st {};
  st.st_ino = ino;
  st.st_uid = getuid();
  st.st_gid = getgid();
  if (ino == kRoot || g_mode == Mode::Directories) {
    st.st_mode = S_IFDIR | 0755;
    st.st_nlink = 2;
  } else {
    st.st_mode = S_IFREG | 0644;
    st.st_nlink = 1;
    st.st_size = g_mode == Mode::UnansweredPoll ? kPollFileData.size() : 1;
  }
  return st;
}

void Init(void*, fuse_conn_info*) {
  g_initialized = true;
}

void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
  for (fuse_ino_t ino = kFirstFile; parent == kRoot && IsFile(ino); ++ino) {
    if (FileName(ino) != name) continue;
    fuse_entry_param entry{};
    entry.ino = ino;
    entry.attr = Attributes(ino);
    entry.entry_timeout = 60;
    entry.attr_timeout = AttributeTimeout();
    fuse_reply_entry(req, &entry);
    return;
  }
  fuse_reply_err(req, ENOENT);
}

void GetAttr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
  if (ino != kRoot && !IsFile(ino)) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  const struct stat st = Attributes(ino);
  fuse_reply_attr(req, &st, AttributeTimeout());
}

// The root's entries from `off` on, as many as `size` has room for, with their attributes when
// `plus`. In the failing-listing mode only the first request gets them; any later one fails.
void ListRoot(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, bool plus) {
  if (ino != kRoot) {
    if (g_mode == Mode::Directories && IsFile(ino))
      fuse_reply_buf(req, nullptr, 0);  // an empty directory
    else
      fuse_reply_err(req, ENOTDIR);
    return;
  }
  if (off > 0 && g_mode == Mode::FailingListing) {
    fuse_reply_err(req, EIO);
    return;
  }
  std::vector<char> buffer(size);
  std::size_t used = 0;
  for (fuse_ino_t file = kFirstFile + static_cast<fuse_ino_t>(off); IsFile(file); ++file) {
    const std::string name = FileName(file);
    const off_t next = static_cast<off_t>(file - kFirstFile + 1);
    std::size_t n;
    if (plus) {
      fuse_entry_param entry{};
      entry.ino = file;
      entry.attr = Attributes(file);
      entry.entry_timeout = 60;
      entry.attr_timeout = AttributeTimeout();
      n = fuse_add_direntry_plus(req, buffer.data() + used, size - used, name.c_str(), &entry,
                                 next);
    } else {
      const struct stat st = Attributes(file);
      n = fuse_add_direntry(req, buffer.data() + used, size - used, name.c_str(), &st, next);
    }
    if (n > size - used) break;
    used += n;
  }
  fuse_reply_buf(req, buffer.data(), used);
}

void ReadDir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
  ListRoot(req, ino, size, off, false);
}

// The kernel takes the names with their attributes, so a listing needs no lookup of each.
void ReadDirPlus(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
  ListRoot(req, ino, size, off, true);
}

void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  if (!IsFile(ino) || g_mode == Mode::Directories) {
    fuse_reply_err(req, EISDIR);
    return;
  }
  fuse_reply_open(req, fi);
}

void Read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
  const std::string_view data = g_mode == Mode::UnansweredPoll ? kPollFileData : "x";
  if (!IsFile(ino) || g_mode == Mode::Directories) {
    fuse_reply_err(req, EISDIR);
    return;
  }
  const std::size_t from = std::min(data.size(), static_cast<std::size_t>(off));
  fuse_reply_buf(req, data.data() + from, std::min(size, data.size() - from));
}

// Holds the request for ever: the caller's poll waits until the mount goes.
void Poll(fuse_req_t, fuse_ino_t, fuse_file_info*, fuse_pollhandle*) {}

bool ParseMode(std::string_view text, Mode& mode) {
  if (text == "silent")
    mode = Mode::Silent;
  else if (text == "failing-listing")
    mode = Mode::FailingListing;
  else if (text == "unanswered-poll")
    mode = Mode::UnansweredPoll;
  else if (text == "directories")
    mode = Mode::Directories;
  else
    return false;
  return true;
}

fuse_lowlevel_ops Operations() {
  fuse_lowlevel_ops ops{};
  ops.init = Init;
  if (g_mode == Mode::Silent) return ops;  // never asked: nothing is read after the handshake
  ops.lookup = Lookup;
  ops.getattr = GetAttr;
  ops.readdir = ReadDir;
  if (g_mode == Mode::Directories) ops.readdirplus = ReadDirPlus;
  ops.open = Open;
  ops.read = Read;
  ops.poll = Poll;
  return ops;
}

// One request at a time, each after the delay; a silent file system stops reading once the mount
// is made.
int Serve(fuse_session* session) {
  fuse_buf buffer{};
  int result = 0;
  while (!fuse_session_exited(session)) {
    if (g_mode == Mode::Silent && g_initialized) {
      for (;;) pause();
    }
    result = fuse_session_receive_buf(session, &buffer);
    if (result == -EINTR) continue;
    if (result <= 0) break;
    if (g_initialized) std::this_thread::sleep_for(g_delay);
    fuse_session_process_buf(session, &buffer);
  }
  std::free(buffer.mem);
  return result < 0 ? 1 : 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: varnelo-test-fuse silent|failing-listing|unanswered-poll|directories "
               "MOUNTPOINT [--delay-ms N] [-f] [-s] [-o OPTIONS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !ParseMode(argv[1], g_mode)) return Usage();
  // The mode and the delay are ours; the rest is libfuse's command line.
  std::vector<char*> rest{argv[0]};
  for (int i = 2; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--delay-ms") {
      rest.push_back(argv[i]);
      continue;
    }
    char* end = nullptr;
    const long delay = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
    if (delay < 0 || end == argv[i + 1] || *end != '\0') return Usage();
    g_delay = std::chrono::milliseconds(delay);
    ++i;
  }
  fuse_args args = FUSE_ARGS_INIT(static_cast<int>(rest.size()), rest.data());
  fuse_cmdline_opts options{};
  if (fuse_parse_cmdline(&args, &options) != 0 || options.mountpoint == nullptr) return Usage();
  const fuse_lowlevel_ops ops = Operations();
  fuse_session* session = fuse_session_new(&args, &ops, sizeof ops, nullptr);
  int result = 1;
  if (session != nullptr && fuse_set_signal_handlers(session) == 0) {
    if (fuse_session_mount(session, options.mountpoint) == 0) {
      result = Serve(session);
      fuse_session_unmount(session);
    }
    fuse_remove_signal_handlers(session);
  }
  if (session != nullptr) fuse_session_destroy(session);
  std::free(options.mountpoint);
  fuse_opt_free_args(&args);
  return result;
}
