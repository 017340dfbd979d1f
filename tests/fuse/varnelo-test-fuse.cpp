// varnelo-test-fuse MODE MOUNTPOINT [-f] [-s] [-o OPTIONS]: a file system of the tests' own, for
// the ways a mount can fail a program that reads it (testsupport::FuseMount starts it):
//
//   silent           answers the mount's handshake and nothing after it: every request waits for
//                    ever, as on a network share whose server is gone.
//   failing-listing  the root holds kFailingListingFiles files of one byte; its listing gives its
//                    first part (as much as the first request asks for) and then fails with EIO.
//   unanswered-poll  the root holds "file", which opens and reads ("data\n"); a poll of it is
//                    never answered.
//
// It serves one request at a time (-s or not) and stays in the foreground (-f or not).
#define FUSE_USE_VERSION 34

#include <fuse_lowlevel.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuse/TestFuseLayout.h"

namespace {

using testfuse::kFailingListingFiles;

enum class Mode { Silent, FailingListing, UnansweredPoll };

Mode g_mode = Mode::Silent;
bool g_initialized = false;

constexpr fuse_ino_t kRoot = FUSE_ROOT_ID;
constexpr fuse_ino_t kFirstFile = 2;
constexpr std::string_view kPollFileData = "data\n";

std::string FileName(fuse_ino_t ino) {
  if (g_mode == Mode::UnansweredPoll) return "file";
  char name[64];
  std::snprintf(name, sizeof name, "%s%05lu", testfuse::kFailingListingPrefix,
                static_cast<unsigned long>(ino - kFirstFile));
  return name;
}

fuse_ino_t FileCount() {
  return g_mode == Mode::UnansweredPoll ? 1 : kFailingListingFiles;
}

bool IsFile(fuse_ino_t ino) {
  return ino >= kFirstFile && ino < kFirstFile + FileCount();
}

struct stat Attributes(fuse_ino_t ino) {
  struct stat st {};
  st.st_ino = ino;
  st.st_uid = getuid();
  st.st_gid = getgid();
  if (ino == kRoot) {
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
    entry.attr_timeout = entry.entry_timeout = 60;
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
  fuse_reply_attr(req, &st, 60);
}

// The first request gets as many entries as it asks room for; any later one fails.
void ReadDir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
  if (ino != kRoot) {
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
    const struct stat st = Attributes(file);
    const std::size_t n =
        fuse_add_direntry(req, buffer.data() + used, size - used, FileName(file).c_str(), &st,
                          static_cast<off_t>(file - kFirstFile + 1));
    if (n > size - used) break;
    used += n;
  }
  fuse_reply_buf(req, buffer.data(), used);
}

void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  if (!IsFile(ino)) {
    fuse_reply_err(req, EISDIR);
    return;
  }
  fuse_reply_open(req, fi);
}

void Read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
  const std::string_view data = g_mode == Mode::UnansweredPoll ? kPollFileData : "x";
  if (!IsFile(ino)) {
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
  ops.open = Open;
  ops.read = Read;
  ops.poll = Poll;
  return ops;
}

// One request at a time; a silent file system stops reading once the mount is made.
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
    fuse_session_process_buf(session, &buffer);
  }
  std::free(buffer.mem);
  return result < 0 ? 1 : 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: varnelo-test-fuse silent|failing-listing|unanswered-poll MOUNTPOINT "
               "[-f] [-s] [-o OPTIONS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !ParseMode(argv[1], g_mode)) return Usage();
  // The mode is ours; the rest is libfuse's command line.
  std::vector<char*> rest{argv[0]};
  rest.insert(rest.end(), argv + 2, argv + argc);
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
