// fork/exec with redirections. Everything the child needs is prepared before
// fork, so that the child only makes system calls; the parent then feeds
// standard input and drains the captured streams together, so that a child
// that fills one pipe while the runner waits on another cannot stall.
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testsupport {
namespace {

[[noreturn]] void childFail(const char* what) {
  const char* why = std::strerror(errno);
  (void)!write(2, what, std::strlen(what));
  (void)!write(2, ": ", 2);
  (void)!write(2, why, std::strlen(why));
  (void)!write(2, "\n", 1);
  _exit(127);
}

// One standard stream: the descriptor the child gets, and the parent's end
// when the runner reads or feeds it.
struct End {
  int child = -1;
  int parent = -1;
  bool packets = false;
  bool closeInChild = false;
};

std::string sysError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void closeEnd(End& e) {
  if (e.child >= 0) close(e.child);
  if (e.parent >= 0) close(e.parent);
  e.child = e.parent = -1;
}

// Makes the ends of `r` for stream `target` (0, 1 or 2).
bool prepare(const Redirect& r, int target, End& end, std::string& error) {
  const bool reading = target == 0;
  switch (r.kind) {
    case Redirect::Kind::kNull:
    case Redirect::Kind::kPath: {
      const char* path = r.kind == Redirect::Kind::kNull ? "/dev/null" : r.path.c_str();
      end.child = open(path, (reading ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC) | O_CLOEXEC, 0644);
      if (end.child < 0) error = sysError(path);
      return end.child >= 0;
    }
    case Redirect::Kind::kCapture:
    case Redirect::Kind::kNoReader: {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0) {
        error = sysError("pipe");
        return false;
      }
      end.child = reading ? fds[0] : fds[1];
      end.parent = reading ? fds[1] : fds[0];
      if (r.kind == Redirect::Kind::kNoReader) {
        close(end.parent);
        end.parent = -1;
      }
      return true;
    }
    case Redirect::Kind::kWrites: {
      int fds[2];
      if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        error = sysError("socketpair");
        return false;
      }
      end.child = fds[1];
      end.parent = fds[0];
      end.packets = true;
      // The runner only reads; the tool only writes.
      shutdown(end.parent, SHUT_WR);
      return true;
    }
    case Redirect::Kind::kClosed:
      end.closeInChild = true;
      return true;
    case Redirect::Kind::kFd:
      end.child = fcntl(r.fd, F_DUPFD_CLOEXEC, 3);
      if (end.child < 0) error = sysError("dup");
      return end.child >= 0;
    case Redirect::Kind::kStdout:
      return true;  // set up from stdout's end
  }
  return false;
}

}  // namespace

Outcome Run(const Command& command) {
  Outcome outcome;
  std::vector<char*> argv;
  for (const std::string& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Writing to a child that has exited must fail with EPIPE, not end the
  // runner.
  signal(SIGPIPE, SIG_IGN);
  End ends[3];
  const Redirect* redirects[3] = {&command.in, &command.out, &command.err};
  for (int i = 0; i < 3; ++i) {
    if (i == 0 && redirects[i]->kind == Redirect::Kind::kStdout) {
      outcome.error = "stdin cannot be stdout";
    } else if (!prepare(*redirects[i], i, ends[i], outcome.error)) {
      if (outcome.error.empty()) outcome.error = "bad redirect";
    }
    if (!outcome.error.empty()) {
      for (End& e : ends) closeEnd(e);
      return outcome;
    }
  }
  const bool errOnStdout = command.err.kind == Redirect::Kind::kStdout;

  const pid_t pid = fork();
  if (pid < 0) {
    outcome.error = sysError("fork");
    for (End& e : ends) closeEnd(e);
    return outcome;
  }
  if (pid == 0) {
    signal(SIGPIPE, command.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    // Move every child end above 2 first, so that no dup2 below overwrites
    // an end still to be placed.
    int fds[3];
    for (int i = 0; i < 3; ++i) {
      fds[i] = ends[i].child >= 0 ? fcntl(ends[i].child, F_DUPFD_CLOEXEC, 3) : -1;
      if (ends[i].child >= 0 && fds[i] < 0) childFail("dup");
    }
    if (errOnStdout) fds[2] = fds[1];
    for (int i = 0; i < 3; ++i) {
      if (fds[i] >= 0 && dup2(fds[i], i) < 0) childFail("dup2");
    }
    for (int i = 0; i < 3; ++i) {
      const bool closed = i == 2 && errOnStdout ? ends[1].closeInChild : ends[i].closeInChild;
      if (closed) close(i);
    }
    if (command.childSetup && !command.childSetup()) _exit(126);
    if (!command.cwd.empty() && chdir(command.cwd.c_str()) != 0) childFail(command.cwd.c_str());
    alarm(kTimeoutSeconds);
    execv(command.binary.c_str(), argv.data());
    childFail(command.binary.c_str());
  }

  for (End& e : ends) {
    if (e.child >= 0) close(e.child);
    e.child = -1;
  }
  // Feed and drain until every parent end is closed.
  std::size_t fed = 0;
  if (ends[0].parent >= 0) {
    fcntl(ends[0].parent, F_SETFL, O_NONBLOCK);
    if (command.input.empty()) closeEnd(ends[0]);
  }
  std::string* texts[3] = {nullptr, &outcome.out, &outcome.err};
  std::vector<std::string>* writes[3] = {nullptr, &outcome.outWrites, &outcome.errWrites};
  std::string buffer(1 << 20, '\0');
  for (;;) {
    pollfd polls[3];
    int which[3];
    nfds_t n = 0;
    for (int i = 0; i < 3; ++i) {
      if (ends[i].parent < 0) continue;
      polls[n] = {ends[i].parent, static_cast<short>(i == 0 ? POLLOUT : POLLIN), 0};
      which[n++] = i;
    }
    if (n == 0) break;
    if (poll(polls, n, -1) < 0) {
      if (errno == EINTR) continue;
      outcome.error = sysError("poll");
      break;
    }
    for (nfds_t k = 0; k < n; ++k) {
      if (polls[k].revents == 0) continue;
      const int i = which[k];
      End& e = ends[i];
      if (i == 0) {
        const ssize_t w = write(e.parent, command.input.data() + fed, command.input.size() - fed);
        if (w > 0) fed += static_cast<std::size_t>(w);
        // A child that exits without reading everything ends the feed.
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || fed == command.input.size()) {
          closeEnd(e);
        }
        continue;
      }
      const ssize_t r = e.packets ? recv(e.parent, buffer.data(), buffer.size(), 0)
                                  : read(e.parent, buffer.data(), buffer.size());
      if (r > 0) {
        std::string_view got(buffer.data(), static_cast<std::size_t>(r));
        if (e.packets) {
          writes[i]->emplace_back(got);
        } else {
          texts[i]->append(got);
        }
      } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
        closeEnd(e);
      }
    }
  }
  for (End& e : ends) closeEnd(e);

  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      outcome.error = sysError("waitpid");
      return outcome;
    }
  }
  if (WIFEXITED(wstatus)) outcome.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) outcome.signal = WTERMSIG(wstatus);
  return outcome;
}

}  // namespace testsupport
