// varnelo-test-fuse MODE MOUNTPOINT [OPTION...] [-f] [-s] [-o OPTIONS]: a file system of the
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
//   tree             the root holds kTreeDirectories directories of kTreeFiles files of one byte
//                    each. Names are kept once looked up, attributes never; the listings bring
//                    names and types only, so a stat of an entry asks the file system.
//
// Options of its own:
//   --delay-ms N     answers every request after the handshake N milliseconds after it came, as a
//                    share that is alive but slow does: one at a time, unless --parallel.
//   --parallel       with a delay, answers each request after its own delay, many at once, as a
//                    share serves the requests of several threads.
//   --untyped        listings tell no entry's type (DT_UNKNOWN), as some shares' do.
//   --answer N       answers the first N requests after the handshake and none after them, as a
//                    share whose server goes away part-way.
//   --log FILE       writes a line to FILE as each request comes ("> NS OPCODE NODE UNIQUE TID",
//                    NS the steady clock's nanoseconds, TID the asking thread) and as it is
//                    answered ("< NS UNIQUE"), so that a test can tell what was asked of the share,
//                    when and by how many threads.
#define FUSE_USE_VERSION 34

#include <fuse_lowlevel.h>
#include <linux/fuse.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuse/TestFuseLayout.h"

namespace {

using testfuse::kFailingListingFiles;

enum class Mode { Silent, FailingListing, UnansweredPoll, Directories, Tree };

Mode g_mode = Mode::Silent;
std::atomic<bool> g_initialized{false};
std::chrono::milliseconds g_delay{0};
bool g_parallel = false;
bool g_untyped = false;
long g_answerAtMost = -1;  // -1: every request
std::FILE* g_log = nullptr;
std::mutex g_logMutex;

constexpr fuse_ino_t kRoot = FUSE_ROOT_ID;
constexpr fuse_ino_t kFirstFile = 2;
// tree: file f of directory d is kFirstTreeFile + d * kTreeFiles + f.
constexpr fuse_ino_t kFirstTreeFile = 1000;
constexpr std::string_view kPollFileData = "data\n";

// The root's entries.
fuse_ino_t RootEntries() {
  switch (g_mode) {
    case Mode::Directories:
      return testfuse::kShareDirectories;
    case Mode::Tree:
      return testfuse::kTreeDirectories;
    case Mode::UnansweredPoll:
      return 1;
    default:
      return kFailingListingFiles;
  }
}

bool IsRootEntry(fuse_ino_t ino) {
  return ino >= kFirstFile && ino < kFirstFile + RootEntries();
}

bool IsTreeFile(fuse_ino_t ino) {
  return g_mode == Mode::Tree && ino >= kFirstTreeFile &&
         ino < kFirstTreeFile + testfuse::kTreeDirectories * testfuse::kTreeFiles;
}

bool Exists(fuse_ino_t ino) {
  return ino == kRoot || IsRootEntry(ino) || IsTreeFile(ino);
}

bool IsDirectory(fuse_ino_t ino) {
  return ino == kRoot ||
         (IsRootEntry(ino) && (g_mode == Mode::Directories || g_mode == Mode::Tree));
}

// The entries of the directory `dir`: how many, and the node of the n-th.
fuse_ino_t EntryCount(fuse_ino_t dir) {
  if (dir == kRoot) return RootEntries();
  return g_mode == Mode::Tree && IsRootEntry(dir) ? testfuse::kTreeFiles : 0;
}

fuse_ino_t EntryOf(fuse_ino_t dir, fuse_ino_t n) {
  if (dir == kRoot) return kFirstFile + n;
  return kFirstTreeFile + (dir - kFirstFile) * testfuse::kTreeFiles + n;
}

std::string NameOf(fuse_ino_t ino) {
  char name[64];
  if (g_mode == Mode::UnansweredPoll) return "file";
  if (IsTreeFile(ino))
    std::snprintf(name, sizeof name, "%s%02lu", testfuse::kTreeFilePrefix,
                  static_cast<unsigned long>((ino - kFirstTreeFile) % testfuse::kTreeFiles));
  else if (g_mode == Mode::Directories || g_mode == Mode::Tree)
    std::snprintf(name, sizeof name, "%s%02lu", testfuse::kShareDirectoryPrefix,
                  static_cast<unsigned long>(ino - kFirstFile));
  else
    std::snprintf(name, sizeof name, "%s%05lu", testfuse::kFailingListingPrefix,
                  static_cast<unsigned long>(ino - kFirstFile));
  return name;
}

// How long the kernel may keep attributes: for the shares that answer slowly not at all.
double AttributeTimeout() {
  return g_mode == Mode::Directories || g_mode == Mode::Tree ? 0 : 60;
}

struct stat Attributes(fuse_ino_t ino) {
  struct stat st {};
  st.st_ino = ino;
  st.st_uid = getuid();
  st.st_gid = getgid();
  if (IsDirectory(ino)) {
    st.st_mode = S_IFDIR | 0755;
    st.st_nlink = 2;
  } else {
    st.st_mode = S_IFREG | 0644;
    st.st_nlink = 1;
    st.st_size = g_mode == Mode::UnansweredPoll ? kPollFileData.size() : 1;
  }
  return st;
}

fuse_entry_param EntryParam(fuse_ino_t ino) {
  fuse_entry_param entry{};
  entry.ino = ino;
  entry.attr = Attributes(ino);
  entry.entry_timeout = 60;
  entry.attr_timeout = AttributeTimeout();
  return entry;
}

void Init(void*, fuse_conn_info*) {
  g_initialized = true;
}

void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
  for (fuse_ino_t n = 0; IsDirectory(parent) && n < EntryCount(parent); ++n) {
    const fuse_ino_t ino = EntryOf(parent, n);
    if (NameOf(ino) != name) continue;
    const fuse_entry_param entry = EntryParam(ino);
    fuse_reply_entry(req, &entry);
    return;
  }
  fuse_reply_err(req, ENOENT);
}

void GetAttr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
  if (!Exists(ino)) {
    fuse_reply_err(req, ENOENT);
    return;
  }
  const struct stat st = Attributes(ino);
  fuse_reply_attr(req, &st, AttributeTimeout());
}

// The entries of the directory `ino` from `off` on, as many as `size` has room for, with their
// attributes when `plus`. In the failing-listing mode only the first request gets them; any later
// one fails.
void List(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, bool plus) {
  if (!IsDirectory(ino)) {
    fuse_reply_err(req, ENOTDIR);
    return;
  }
  if (off > 0 && g_mode == Mode::FailingListing) {
    fuse_reply_err(req, EIO);
    return;
  }
  std::vector<char> buffer(size);
  std::size_t used = 0;
  for (fuse_ino_t n = static_cast<fuse_ino_t>(off); n < EntryCount(ino); ++n) {
    const fuse_ino_t entryIno = EntryOf(ino, n);
    const std::string name = NameOf(entryIno);
    const off_t next = static_cast<off_t>(n + 1);
    std::size_t added;
    if (plus) {
      const fuse_entry_param entry = EntryParam(entryIno);
      added = fuse_add_direntry_plus(req, buffer.data() + used, size - used, name.c_str(), &entry,
                                     next);
    } else {
      struct stat st = Attributes(entryIno);
      if (g_untyped) st.st_mode = 0;  // a listing's type comes from st_mode alone
      added = fuse_add_direntry(req, buffer.data() + used, size - used, name.c_str(), &st, next);
    }
    if (added > size - used) break;
    used += added;
  }
  fuse_reply_buf(req, buffer.data(), used);
}

void ReadDir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
  List(req, ino, size, off, false);
}

// The kernel takes the names with their attributes, so a listing needs no lookup of each.
void ReadDirPlus(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
  List(req, ino, size, off, true);
}

void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  if (!Exists(ino) || IsDirectory(ino)) {
    fuse_reply_err(req, EISDIR);
    return;
  }
  fuse_reply_open(req, fi);
}

void Read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
  const std::string_view data = g_mode == Mode::UnansweredPoll ? kPollFileData : "x";
  if (!Exists(ino) || IsDirectory(ino)) {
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
  else if (text == "tree")
    mode = Mode::Tree;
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
  // A listing with attributes tells every entry's type.
  if (g_mode == Mode::Directories && !g_untyped) ops.readdirplus = ReadDirPlus;
  ops.open = Open;
  ops.read = Read;
  ops.poll = Poll;
  return ops;
}

std::int64_t SteadyNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The request's header, as the kernel sends it.
struct RequestHeader {
  std::uint32_t Opcode = 0;
  std::uint64_t Unique = 0;
  std::uint64_t Node = 0;
  std::uint32_t Thread = 0;  // the caller's thread id
};

RequestHeader HeaderOf(const fuse_buf& buffer) {
  RequestHeader header;
  fuse_in_header in{};
  if (buffer.mem != nullptr && buffer.size >= sizeof in) {
    std::memcpy(&in, buffer.mem, sizeof in);
    header = {in.opcode, in.unique, in.nodeid, in.pid};
  }
  return header;
}

const char* OpcodeName(std::uint32_t opcode) {
  switch (opcode) {
    case FUSE_LOOKUP:
      return "LOOKUP";
    case FUSE_FORGET:
      return "FORGET";
    case FUSE_BATCH_FORGET:
      return "BATCH_FORGET";
    case FUSE_GETATTR:
      return "GETATTR";
    case FUSE_OPEN:
      return "OPEN";
    case FUSE_READ:
      return "READ";
    case FUSE_RELEASE:
      return "RELEASE";
    case FUSE_STATFS:
      return "STATFS";
    case FUSE_OPENDIR:
      return "OPENDIR";
    case FUSE_READDIR:
      return "READDIR";
    case FUSE_READDIRPLUS:
      return "READDIRPLUS";
    case FUSE_RELEASEDIR:
      return "RELEASEDIR";
    case FUSE_INTERRUPT:
      return "INTERRUPT";
    case FUSE_POLL:
      return "POLL";
    case FUSE_FLUSH:
      return "FLUSH";
    case FUSE_ACCESS:
      return "ACCESS";
    case FUSE_GETXATTR:
      return "GETXATTR";
    default:
      return "OTHER";
  }
}

void LogArrival(std::int64_t at, const RequestHeader& header) {
  if (g_log == nullptr) return;
  std::lock_guard<std::mutex> lock(g_logMutex);
  std::fprintf(g_log, "> %lld %s %llu %llu %u\n", static_cast<long long>(at),
               OpcodeName(header.Opcode), static_cast<unsigned long long>(header.Node),
               static_cast<unsigned long long>(header.Unique), header.Thread);
  std::fflush(g_log);
}

void LogAnswer(const RequestHeader& header) {
  if (g_log == nullptr) return;
  std::lock_guard<std::mutex> lock(g_logMutex);
  std::fprintf(g_log, "< %lld %llu\n", static_cast<long long>(SteadyNanoseconds()),
               static_cast<unsigned long long>(header.Unique));
  std::fflush(g_log);
}

// Answers one request that came at `arrived` once its delay has passed, and lets its buffer go.
void Answer(fuse_session* session, fuse_buf buffer, std::int64_t arrived) {
  const RequestHeader header = HeaderOf(buffer);
  const auto due = std::chrono::nanoseconds(arrived) + g_delay;
  const auto wait = due - std::chrono::nanoseconds(SteadyNanoseconds());
  if (wait > std::chrono::nanoseconds(0)) std::this_thread::sleep_for(wait);
  fuse_session_process_buf(session, &buffer);
  LogAnswer(header);
  std::free(buffer.mem);
}

// Each request in a buffer of its own, answered after the delay: one at a time, or each on a
// thread of its own with --parallel; a silent file system stops reading once the mount is made,
// and one that answers a number of requests holds every request after them unanswered.
int Serve(fuse_session* session) {
  int result = 0;
  long answered = 0;
  while (!fuse_session_exited(session)) {
    if (g_mode == Mode::Silent && g_initialized) {
      for (;;) pause();
    }
    fuse_buf buffer{};
    result = fuse_session_receive_buf(session, &buffer);
    if (result == -EINTR || (result > 0 && !g_initialized)) {
      if (result > 0) fuse_session_process_buf(session, &buffer);  // the handshake, at once
      std::free(buffer.mem);
      continue;
    }
    if (result <= 0) {
      std::free(buffer.mem);
      break;
    }
    const std::int64_t arrived = SteadyNanoseconds();
    LogArrival(arrived, HeaderOf(buffer));
    if (g_answerAtMost >= 0 && answered >= g_answerAtMost) {
      std::free(buffer.mem);  // never answered: the caller waits until the mount goes
      continue;
    }
    ++answered;
    if (g_parallel && g_delay.count() > 0)
      std::thread(Answer, session, buffer, arrived).detach();
    else
      Answer(session, buffer, arrived);
  }
  return result < 0 ? 1 : 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: varnelo-test-fuse silent|failing-listing|unanswered-poll|directories|tree "
               "MOUNTPOINT [--delay-ms N] [--parallel] [--untyped] [--answer N] [--log FILE] "
               "[-f] [-s] [-o OPTIONS]\n");
  return 2;
}

// A number option's value, or -1 when it is none.
long NumberArgument(int argc, char** argv, int i) {
  if (i + 1 >= argc) return -1;
  char* end = nullptr;
  const long value = std::strtol(argv[i + 1], &end, 10);
  return end == argv[i + 1] || *end != '\0' ? -1 : value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !ParseMode(argv[1], g_mode)) return Usage();
  // The mode and the options above are ours; the rest is libfuse's command line.
  std::vector<char*> rest{argv[0]};
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--parallel") {
      g_parallel = true;
    } else if (option == "--untyped") {
      g_untyped = true;
    } else if (option == "--delay-ms" || option == "--answer") {
      const long value = NumberArgument(argc, argv, i++);
      if (value < 0) return Usage();
      if (option == "--delay-ms")
        g_delay = std::chrono::milliseconds(value);
      else
        g_answerAtMost = value;
    } else if (option == "--log") {
      if (i + 1 >= argc) return Usage();
      g_log = std::fopen(argv[++i], "we");
      if (g_log == nullptr) return Usage();
    } else {
      rest.push_back(argv[i]);
    }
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
