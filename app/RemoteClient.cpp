/*
 * Implements the --send command line. ParseSendArgs reads the options, ScriptOf turns the operand
 * into script text, and ChooseInstance picks the running window from the remote folder.
 * SendRemoteScript then connects to that window's Unix socket, checks the peer's user, streams the
 * request header and the script while reading the reply, and parses the reply once the window
 * closes the connection. One deadline from --timeout covers connecting, sending and receiving.
 * RunSend ties these steps together and maps each outcome to an exit status.
 */
#include "app/RemoteClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <thread>

#include "app/RemoteFolder.h"
#include "base/FileBytes.h"

namespace korvan {

namespace {

using Clock = std::chrono::steady_clock;

// Clamps the time left to the range 0 to 2^30 milliseconds so it fits poll's int argument; a past
// deadline gives 0, which callers treat as expired.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// A connected socket, or -1 with `error`. A full backlog (the window is busy with a long pass)
// is waited out until the deadline.
int Connect(const std::string& path, Clock::time_point deadline, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, so a path of exactly its size is refused; the
    // memcpy below copies size() + 1 bytes to include it.
    if (path.size() >= sizeof address.sun_path) {
        error = "the socket path " + path + " is too long";
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (;;) {
        // A non-blocking socket makes connect fail with EAGAIN instead of waiting when the
        // listener's backlog is full; a fresh socket is made for each try.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = std::string("cannot make a socket: ") + std::strerror(errno);
            return -1;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            ucred cred{};
            socklen_t length = sizeof cred;
            // The peer's effective user must be ours before any byte is sent; a failed query
            // counts as a different user.
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::geteuid())
                return fd;
            error = path + " is served by another user; nothing was sent";
            ::close(fd);
            return -1;
        }
        const int why = errno;
        ::close(fd);
        // Only EAGAIN is retried, every 10 ms until the deadline; any other errno ends the attempt
        // at once.
        if (why != EAGAIN || MillisecondsLeft(deadline) == 0) {
            error = why == EAGAIN ? "the window did not accept the connection in time"
                                  : "cannot connect to " + path + ": " + std::strerror(why);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Reads what is there; false at the end of the reply (the peer closed) or on an error.
bool ReceiveSome(int fd, std::string& received, std::string& error) {
    char buffer[64 * 1024];
    // Reads up to 64 KiB per call into a stack buffer and appends it to received.
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        // The reply may reach exactly kMaxRemoteReplyBytes; one byte more stops reading with an
        // error.
        if (received.size() <= kMaxRemoteReplyBytes) return true;
        error = "the answer is larger than " + std::to_string(kMaxRemoteReplyBytes) + " bytes";
        return false;
    }
    // An interrupted or not-yet-ready read is not an end, so the caller polls again.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    // ECONNRESET: the window closed while our request was partly unread (a refusal); what it
    // wrote before is already in `received`.
    if (n < 0 && errno != ECONNRESET)
        error = std::string("reading the answer failed: ") + std::strerror(errno);
    // A read of 0 bytes lands here with error untouched, which the caller takes as a complete
    // reply.
    return false;
}

// Options of --send: a pid of 0 means none was given, and the timeout defaults to 30 seconds.
struct SendArgs {
    int pid = 0;
    double timeout = 30;
    std::string operand;
    bool help = false;
};

// Parses the arguments in order; each early return sets error and returns nothing through the
// comma operator. An option missing its value, like a trailing --pid, falls through to the operand
// test and, since it starts with '-', is refused as unexpected.
std::optional<SendArgs> ParseSendArgs(const std::vector<std::string>& args, std::string& error) {
    SendArgs parsed;
    bool haveOperand = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help") {
            parsed.help = true;
        } else if (a == "--pid" && hasValue) {
            char* end = nullptr;
            long pid = std::strtol(args[++i].c_str(), &end, 10);
            // The whole text must be a number from 1 to 2^30: "12a" leaves end at 'a', and ""
            // leaves pid 0, so both are refused.
            if (*end || pid <= 0 || pid > 1 << 30) return error = "--pid needs a process id", std::nullopt;
            parsed.pid = static_cast<int>(pid);
        } else if (a == "--timeout" && hasValue) {
            char* end = nullptr;
            parsed.timeout = std::strtod(args[++i].c_str(), &end);
            // The negated test refuses NaN as well as zero and negative values.
            if (*end || !(parsed.timeout > 0)) return error = "--timeout needs seconds", std::nullopt;
        } else if (!haveOperand &&
                   (a == "-" || a.empty() || a[0] != '-' || a.find_first_of(" \t\n") != a.npos)) {
            // An operand is "-", an empty string, anything not starting with '-', or text with a
            // blank, tab or newline, so a script such as "-x 1" is still taken. Only the first
            // operand counts; a second is an unexpected argument.
            parsed.operand = a;
            haveOperand = true;
        } else {
            return error = "unexpected argument: " + a, std::nullopt;
        }
    }
    // With --help the operand may be left out.
    if (!haveOperand && !parsed.help)
        return error = "--send needs a script file, - or the script text", std::nullopt;
    return parsed;
}

// The script an operand stands for: standard input, a file, or the text itself.
std::optional<std::string> ScriptOf(const std::string& operand, std::string& error) {
    // Reads all of standard input up to its end.
    if (operand == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
    // However large, the window judges its size and says so.
    std::string text;
    if (ReadFileBytes(operand, std::numeric_limits<std::size_t>::max(), text) == FileBytesStatus::kRead)
        return text;
    // A readable file wins over treating the operand as text. Only an unreadable operand that
    // contains a blank is the script itself, e.g. "MsgBox 1" when no file of that name exists.
    if (operand.find_first_of(" \t\n") != std::string::npos) return operand;
    error = "cannot read the script file " + operand;
    return std::nullopt;
}

std::string PidList(const std::vector<RemoteInstance>& instances) {
    std::string list;
    // Joins the process ids with commas, e.g. "12, 34".
    for (const auto& i : instances) list += (list.empty() ? "" : ", ") + std::to_string(i.pid);
    return list;
}

// The instance to send to, or nothing with the message that says why there is none.
std::optional<RemoteInstance> ChooseInstance(int pid, std::string& error) {
    const std::string folder = FindRemoteFolder();
    // A remote folder that IsPrivateFolder rejects is treated as holding no instances.
    const auto instances =
        IsPrivateFolder(folder) ? FindRemoteInstances(folder) : std::vector<RemoteInstance>{};
    // With --pid, the id must be among the instances found, and the error lists those that are
    // running.
    if (pid) {
        for (const auto& i : instances)
            if (i.pid == pid) return i;
        error = "no KORVAN3 window with process id " + std::to_string(pid) + " is running";
        if (!instances.empty()) error += " (running: " + PidList(instances) + ")";
        return std::nullopt;
    }
    if (instances.empty()) {
        error = "no KORVAN3 window is running (nothing listens in " + folder +
                "); open one first, for example: KORVAN3 Samples/car.txt";
        return std::nullopt;
    }
    // Without --pid, exactly one window must be running; two or more is an error rather than a
    // guess.
    if (instances.size() > 1) {
        error = std::to_string(instances.size()) + " KORVAN3 windows are running (process ids " +
                PidList(instances) + "); choose one with --send --pid ID";
        return std::nullopt;
    }
    return instances.front();
}

}  // namespace

std::optional<RemoteReply> SendRemoteScript(const std::string& socketPath, std::string_view script,
                                            double timeoutSeconds, std::string& error) {
    // One deadline for the whole exchange, from connecting to the last byte of the reply.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds));
    const int fd = Connect(socketPath, deadline, error);
    if (fd < 0) return std::nullopt;
    // The header, then the script where it lies: a large script is not copied first, so the
    // window's deadline for the request runs only while bytes are actually moving.
    const std::string header = RemoteRequestHeader(script.size());
    const std::size_t total = header.size() + script.size();
    std::size_t sent = 0;
    std::string received;
    for (;;) {
        // Reading is always watched; writing only while part of the request is still unsent.
        pollfd p{fd, static_cast<short>(POLLIN | (sent < total ? POLLOUT : 0)), 0};
        const int ms = MillisecondsLeft(deadline);
        // Zero time left, or a poll that times out, ends the exchange with an error such as "no
        // answer from the window within 30 s".
        if (ms == 0 || ::poll(&p, 1, ms) == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "no answer from the window within %g s", timeoutSeconds);
            error = text;
            break;
        }
        // Reading comes first when both are possible, so a refusal is seen even while sending.
        // Hang-up and error conditions also go through recv, which reports the end or the errno.
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!ReceiveSome(fd, received, error)) break;
        } else if (p.revents & POLLOUT) {
            // Resumes where sending stopped: with a 20-byte header and 25 bytes sent, the next
            // part is the script from offset 5.
            std::string_view part = sent < header.size() ? std::string_view(header).substr(sent)
                                                         : script.substr(sent - header.size());
            // MSG_NOSIGNAL makes a write to a closed connection fail with an error instead of
            // raising SIGPIPE.
            ssize_t n = ::send(fd, part.data(), part.size(), MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<std::size_t>(n);
            // The window stopped reading (a refusal is on its way): stop sending and read it.
            if (n < 0 && errno != EINTR && errno != EAGAIN) sent = total;
        }
    }
    ::close(fd);
    // The loop leaves only by break. A timeout, a read error or an oversized reply sets error;
    // when the peer closes or resets the connection, error stays empty and the received bytes are
    // parsed.
    if (!error.empty()) return std::nullopt;
    auto reply = ParseRemoteReply(received);
    if (!reply) error = "the window closed the connection without a complete answer";
    return reply;
}

const char* SendUsage() {
    return "usage: KORVAN3 --send [--pid N] [--timeout SECONDS] FILE|-|TEXT\n"
           "  Runs a script in the running KORVAN3 window (the only one, or the one with process id N)\n"
           "  and prints every MsgBox text on standard output, errors on standard error.\n"
           "  FILE is read, - reads standard input, and text with a blank in it is the script itself:\n"
           "    KORVAN3 --send \"MsgBox Application.CurTime\"\n"
           "  Exit status: 0 ran, 1 script error or refused, 2 no window to send to or bad arguments.\n";
}

// Exit status 2 covers bad arguments, an unreadable script, no window to choose and a failed
// exchange; each failing step skips the later ones and leaves its message in error.
int RunSend(const std::vector<std::string>& args) {
    std::string error;
    auto parsed = ParseSendArgs(args, error);
    if (!parsed) {
        std::fprintf(stderr, "KORVAN3: %s\n%s", error.c_str(), SendUsage());
        return 2;
    }
    if (parsed->help) {
        std::fputs(SendUsage(), stdout);
        return 0;
    }
    auto script = ScriptOf(parsed->operand, error);
    auto instance = script ? ChooseInstance(parsed->pid, error) : std::nullopt;
    auto reply =
        instance ? SendRemoteScript(instance->socketPath, *script, parsed->timeout, error) : std::nullopt;
    if (!reply) {
        std::fprintf(stderr, "KORVAN3: %s\n", error.c_str());
        return 2;
    }
    // The window's output goes to standard output and its errors to standard error, byte for byte.
    std::fwrite(reply->out.data(), 1, reply->out.size(), stdout);
    std::fwrite(reply->err.data(), 1, reply->err.size(), stderr);
    std::fflush(stdout);
    // Any reply status other than Ok gives 1.
    return reply->status == RemoteStatus::Ok ? 0 : 1;
}

}  // namespace korvan
