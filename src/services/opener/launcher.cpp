/*
 * Starts a program through posix_spawn and returns its process id or an error text. Signal state,
 * flags and descriptors are prepared first, in an object that lives until the call is over; then
 * the arguments and environment are laid out as the pointer arrays the call takes. Nothing here
 * waits for the child.
 */
#include "services/opener/launcher.hpp"

#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX's, for sigset_t, sigemptyset
#include <spawn.h>
#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "services/opener/command_line.hpp"
#include "support/expected.hpp"

namespace services::opener {
namespace {

std::string system_error_text(int error_number) { return std::strerror(error_number); }

// A descriptor someone opened without close-on-exec (a web-process socket,
// say) must not live on in a browser that outlasts us. macOS closes every
// descriptor the file actions do not name by a spawn flag; glibc 2.34 and
// later by a closefrom file action.
#if defined(POSIX_SPAWN_CLOEXEC_DEFAULT)
constexpr short close_the_rest = POSIX_SPAWN_CLOEXEC_DEFAULT;
#else
// Adds nothing to the flags; closing is then left to the closefrom action, where prepare()
// compiles it in, and to close-on-exec.
constexpr short close_the_rest = 0;
#endif

// posix_spawn's attribute and file-action objects, destroyed on every path.
class SpawnSetup {
 public:
  // A constructor cannot return an error, so both codes are kept: prepare() reports them, and the
  // destructor destroys only what was initialised.
  SpawnSetup() {
    attributes_error_ = posix_spawnattr_init(&attributes_);
    actions_error_ = posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup() {
    if (attributes_error_ == 0) posix_spawnattr_destroy(&attributes_);
    if (actions_error_ == 0) posix_spawn_file_actions_destroy(&actions_);
  }
  // A copy would make two destructors destroy the same attribute and action objects.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Returns 0 or an errno value.
  int prepare() {
    if (attributes_error_ != 0) return attributes_error_;
    if (actions_error_ != 0) return actions_error_;
    sigset_t no_signals;
    sigset_t all_signals;
    sigemptyset(&no_signals);
    sigfillset(&all_signals);
    // A blocked mask and ignored signals both survive an exec, hence the two settings. They take
    // effect only through the matching bits in the flags set below.
    if (int e = posix_spawnattr_setsigmask(&attributes_, &no_signals); e != 0) return e;
    if (int e = posix_spawnattr_setsigdefault(&attributes_, &all_signals); e != 0) return e;
    const short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | close_the_rest;
    if (int e = posix_spawnattr_setflags(&attributes_, flags); e != 0) return e;
    // Each action opens the null device in the child under exactly that descriptor number,
    // replacing what was there; the parent's streams stay as they are.
    if (int e = posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0); e != 0) {
      return e;
    }
    for (int fd : {1, 2}) {
      if (int e = posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", O_WRONLY, 0);
          e != 0) {
        return e;
      }
    }
#if !defined(POSIX_SPAWN_CLOEXEC_DEFAULT) && defined(__GLIBC__) && \
    (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Actions run in the order added. Starting at 3 leaves the three standard streams just opened.
    if (int e = posix_spawn_file_actions_addclosefrom_np(&actions_, 3); e != 0) return e;
#endif
    return 0;
  }

  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_{};
  posix_spawn_file_actions_t actions_{};
  int attributes_error_ = 0;
  int actions_error_ = 0;
};

}  // namespace

support::expected<pid_t, std::string> start_process(const CommandLine& command_line,
                                                    const std::vector<std::string>& environment) {
  // Checked first because front() below needs an element.
  if (command_line.empty()) return support::unexpected(system_error_text(EINVAL));
  SpawnSetup setup;
  if (int e = setup.prepare(); e != 0) return support::unexpected(system_error_text(e));

  std::vector<char*> argv;
  argv.reserve(command_line.size() + 1);
  for (const std::string& argument : command_line) {
    // The array borrows the strings' own buffers, so command_line must stay unchanged until the
    // spawn returns. The cast only fits the C signature; posix_spawn does not write to the
    // strings.
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  // The error is the return value, not errno. The program is taken as a path, without a search
  // through PATH.
  const int error_number = posix_spawn(&pid, command_line.front().c_str(), setup.actions(),
                                       setup.attributes(), argv.data(), envp.data());
  if (error_number != 0) return support::unexpected(system_error_text(error_number));
  return pid;
}

}  // namespace services::opener
