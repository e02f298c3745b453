// asm-lsp: the language server of menu sources, on standard input and
// output. Input is read in whatever pieces it comes; once none is waiting,
// what arrived is handled and the diagnostics published, so that a burst of
// keystrokes is checked once. While no input comes, flag tables that the
// client does not watch are looked at every second.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "cli.h"
#include "lsp/server.h"
#include "support/writer.h"

namespace {

// Whether input arrives within `ms` milliseconds (-1: however long it takes).
bool waiting(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  int n = 0;
  do {
    n = ::poll(&p, 1, ms);
  } while (n < 0 && errno == EINTR);
  return n != 0;  // an error or a hang-up is for read to report
}

// How often the flag tables are looked at when the client does not watch them.
constexpr int kTablePollMs = 1000;

}  // namespace

int main(int argc, char** argv) {
  {
    const std::vector<std::string_view> args(argv, argv + argc);
    support::FdWriter out(1, "/dev/stdout");
    support::FdWriter err(2, "/dev/stderr");
    if (std::optional<int> done = asmlsp::ReadCommandLine(args, out, err)) return *done;
  }
  // A client that goes away is a failed write, not a signal.
  ::signal(SIGPIPE, SIG_IGN);
  support::FdWriter out(1, "/dev/stdout");
  lsp::Server server(out);
  static char buffer[1 << 16];
  for (;;) {
    if (server.PollsTables() && !waiting(0, kTablePollMs)) {
      server.Publish();
      if (server.Broken()) return 1;
      continue;
    }
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    const bool gone = n <= 0;
    if (!gone) server.Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (!gone && waiting(0, 0)) continue;
    server.Process();
    if (server.Exited()) return server.ExitStatus();
    if (server.Broken()) return 1;
    if (gone) return 1;  // the client went away without an exit
    server.Publish();
  }
}
