// Remote automation over a real socket: a server in this process, polled as the main loop polls
// it, and the real client on another thread or raw sockets that misbehave on purpose.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "app/RemoteClient.h"
#include "app/RemoteFolder.h"
#include "app/RemoteProtocol.h"
#include "app/RemoteServer.h"

namespace korvan {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(RemoteProtocol, RequestHeaderIsJudgedFromItsFirstBytes) {
    using S = RequestHeader::State;
    // A header is 'KORVAN3-SEND', a space, the script's byte count and a newline, so '5\n' makes
    // 13+1+1 = 15 header bytes and '4194304\n' makes 21. 4194304 is the largest script taken; one
    // more byte is TooLarge. A prefix of a valid header is Incomplete. Anything that can no longer
    // become one, such as 'G', an empty or padded count or 60 digits, is Bad at once.
    struct Case {
        std::string received;
        S state;
        std::size_t headerBytes, scriptBytes;
    } cases[] = {
        {"KORVAN3-SEND 5\nhello", S::Ok, 15, 5},
        {"KORVAN3-SEND 0\n", S::Ok, 15, 0},
        {"KORVAN3-SE", S::Incomplete, 0, 0},
        {"KORVAN3-SEND 12", S::Incomplete, 0, 0},
        {"G", S::Bad, 0, 0},
        {"GET / HTTP/1.1\r\n", S::Bad, 0, 0},
        {std::string("\0\xff\x01", 3), S::Bad, 0, 0},
        {"KORVAN3-SEND x\n", S::Bad, 0, 0},
        {"KORVAN3-SEND 5 \n", S::Bad, 0, 0},
        {"KORVAN3-SEND \n", S::Bad, 0, 0},
        {"KORVAN3-SEND " + std::string(60, '1'), S::Bad, 0, 0},
        {"KORVAN3-SEND 4194305\n", S::TooLarge, 0, 4194305},
        {"KORVAN3-SEND 104857600\n", S::TooLarge, 0, 104857600},
        {"KORVAN3-SEND 4194304\n", S::Ok, 21, 4194304},
    };
    for (const Case& c : cases) {
        RequestHeader h = ParseRequestHeader(c.received);
        EXPECT_EQ(h.state, c.state) << c.received;
        // headerBytes is checked only for Ok. scriptBytes is also checked for TooLarge, which lets
        // a refusal name the size.
        if (c.state == S::Ok) {
            EXPECT_EQ(h.headerBytes, c.headerBytes) << c.received;
        }
        if (c.state == S::Ok || c.state == S::TooLarge) {
            EXPECT_EQ(h.scriptBytes, c.scriptBytes) << c.received;
        }
    }
}

TEST(RemoteProtocol, ReplyRoundTripsAndAPartOrGarbledReplyIsNone) {
    // out holds a newline and a NUL, and err holds multi-byte UTF-8, so the round trip must not
    // stop at either separator or a zero byte.
    const std::string out("a\nb\0c", 5), err = "スクリプト\n";
    const std::string wire = EncodeRemoteReply(RemoteStatus::ScriptError, out, err);
    auto reply = ParseRemoteReply(wire);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, RemoteStatus::ScriptError);
    EXPECT_EQ(reply->out, out);
    EXPECT_EQ(reply->err, err);
    // One byte short, one byte extra, a header whose body is missing, and nothing at all each
    // parse to none.
    EXPECT_FALSE(ParseRemoteReply(wire.substr(0, wire.size() - 1)));
    EXPECT_FALSE(ParseRemoteReply(wire + "x"));
    EXPECT_FALSE(ParseRemoteReply("KORVAN3-REPLY 0 1\n"));
    EXPECT_FALSE(ParseRemoteReply(""));
}

TEST(RemoteFolder, RuntimeFolderWhenAbsoluteElseAPerUserFolderInTmp) {
    // An absolute XDG_RUNTIME_DIR gets a KORVAN3 folder inside it. An empty or relative one gives
    // a per-user folder in /tmp named with the number passed. The socket is named by process id.
    EXPECT_EQ(RemoteFolderName("/run/user/1000", 1000), "/run/user/1000/KORVAN3");
    EXPECT_EQ(RemoteFolderName("/run/user/1000/", 1000), "/run/user/1000/KORVAN3");
    EXPECT_EQ(RemoteFolderName("", 1000), "/tmp/KORVAN3-1000");
    EXPECT_EQ(RemoteFolderName("relative", 7), "/tmp/KORVAN3-7");
    EXPECT_EQ(RemoteSocketPath("/f", 42), "/f/42.sock");
}

// A private folder of this test, removed afterwards.
class Remote : public ::testing::Test {
  protected:
    void SetUp() override {
        // Whatever an earlier run left is removed first, so each case starts from an empty folder.
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }

    static RemoteReply Echo(const std::string& script) {
        // Scripts starting with 'fail' answer ScriptError. out adds 'ran: ' and a newline, 6 bytes
        // more than the script.
        return {script.starts_with("fail") ? RemoteStatus::ScriptError : RemoteStatus::Ok,
                "ran: " + script + "\n", ""};
    }

    // Sends through the real client on another thread while this thread polls the server.
    std::optional<RemoteReply> Send(RemoteServer& s, const std::string& script, double timeout = 20,
                                    const RemoteServer::Handler& handler = Echo) {
        // SendRemoteScript blocks until its answer, so it runs on another thread while this one
        // polls every millisecond as the main loop would. The reference capture holds because
        // get() waits before Send returns.
        auto reply = std::async(std::launch::async, [&] {
            return SendRemoteScript(s.socketPath(), script, timeout, clientError);
        });
        while (reply.wait_for(1ms) != std::future_status::ready) s.Poll(handler);
        return reply.get();
    }

    // A raw connection for misbehaving clients.
    int Connect(const std::string& path) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // snprintf cuts off a path longer than sun_path.
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    }

    // Everything the server sends until it closes, polling it meanwhile.
    std::string ReadAll(RemoteServer& s, int fd, std::chrono::milliseconds limit = 5000ms) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            s.Poll(Echo);
            char b[4096];
            // MSG_DONTWAIT keeps the loop polling the server. A result of 0 means the server
            // closed, and any error other than EAGAIN ends the read too.
            ssize_t n = ::recv(fd, b, sizeof b, MSG_DONTWAIT);
            if (n > 0) got.append(b, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN)) break;
            std::this_thread::sleep_for(1ms);
        }
        return got;
    }

    void ExpectStillServes(RemoteServer& s) {
        auto reply = Send(s, "again");
        ASSERT_TRUE(reply) << clientError;
        EXPECT_EQ(reply->out, "ran: again\n");
    }

    // Short: a socket's path must fit in 108 bytes. CTest runs each case in its own process.
    fs::path base = fs::temp_directory_path() / ("korvan-remote-" + std::to_string(::getpid()));
    std::string folder = (base / "KORVAN3").string();
    std::string clientError;
};

TEST_F(Remote, ScriptGoesThereAndTheAnswerComesBackFromThePollingThread) {
    RemoteServer server;
    std::string error;
    ASSERT_TRUE(server.Listen(folder, ::getpid(), error)) << error;
    std::thread::id ranOn;
    auto reply = Send(server, "MsgBox 1", 20, [&](const std::string& script) {
        ranOn = std::this_thread::get_id();
        return Echo(script);
    });
    ASSERT_TRUE(reply) << clientError;
    EXPECT_EQ(reply->status, RemoteStatus::Ok);
    EXPECT_EQ(reply->out, "ran: MsgBox 1\n");
    // The handler ran on the thread that polls, not on the client's.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(Send(server, "fail")->status, RemoteStatus::ScriptError);
    const std::string big(3u << 20, 'x');  // several socket buffers, several polls
    // Echo adds 6 bytes: 3145728 in, 3145734 out.
    EXPECT_EQ(Send(server, big)->out.size(), big.size() + 6);
    // Each answered client has been let go.
    EXPECT_EQ(server.clientCount(), 0u);
}

TEST_F(Remote, SocketIsPrivateAndGoesAwayWithTheServer) {
    std::string error, path;
    {
        RemoteServer server;
        ASSERT_TRUE(server.Listen(folder, ::getpid(), error)) << error;
        path = server.socketPath();
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // The folder admits only its owner (0700), and the socket allows only owner read and write
        // (0600).
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Destroying the server removes its socket file.
    EXPECT_FALSE(fs::exists(path));

    // Giving the group read and enter rights makes Listen refuse the folder.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    RemoteServer open;
    EXPECT_FALSE(open.Listen(folder, ::getpid(), error));
    EXPECT_NE(error.find("open to other users"), std::string::npos) << error;
    fs::remove_all(folder);
    // A symbolic link to a folder put in its place is refused as not a folder.
    fs::create_directory_symlink(base, folder);
    EXPECT_FALSE(open.Listen(folder, ::getpid(), error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
}

TEST_F(Remote, LeftoverSocketsOfGoneProcessesAreRemovedAndLiveOnesFound) {
    std::string error;
    ASSERT_TRUE(PreparePrivateFolder(folder, error)) << error;
    // The leftovers are plain files named as sockets: one with an id no process has and one with
    // ours. notes.txt is a file of another kind.
    const std::string gone = RemoteSocketPath(folder, 999999999);  // beyond any process id
    const std::string mine = RemoteSocketPath(folder, ::getpid());
    std::ofstream(gone) << "";
    std::ofstream(mine) << "";  // an earlier process with our id crashed
    std::ofstream(folder + "/notes.txt") << "";
    RemoteServer parent;
    // Listening under the parent's live id already clears the leftover of the gone id and leaves
    // notes.txt alone.
    ASSERT_TRUE(parent.Listen(folder, ::getppid(), error)) << error;
    EXPECT_FALSE(fs::exists(gone));
    RemoteServer server;
    ASSERT_TRUE(server.Listen(folder, ::getpid(), error)) << error;
    auto found = FindRemoteInstances(folder);
    ASSERT_EQ(found.size(), 2u);
    // Instances come back sorted by process id.
    EXPECT_EQ(found[0].pid, std::min(::getpid(), ::getppid()));
    EXPECT_EQ(found[1].pid, std::max(::getpid(), ::getppid()));
    ExpectStillServes(server);  // the leftover of our id was replaced by a live socket
    EXPECT_TRUE(fs::exists(folder + "/notes.txt"));
}

TEST_F(Remote, BadClientsGetAClearRefusalAndTheServerGoesOn) {
    RemoteServer::Limits limits;
    // A short request time lets the unfinished request below be refused quickly.
    limits.requestTime = 300ms;
    RemoteServer server(limits);
    std::string error;
    ASSERT_TRUE(server.Listen(folder, ::getpid(), error)) << error;
    auto refusal = [](const std::string& wire) {
        auto reply = ParseRemoteReply(wire);
        return reply && reply->status == RemoteStatus::Refused ? reply->err : "no refusal: " + wire;
    };

    int fd = Connect(server.socketPath());
    // Binary bytes that cannot begin a request header.
    const char garbage[] = "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 binary";
    ::send(fd, garbage, sizeof garbage, MSG_NOSIGNAL);
    EXPECT_NE(refusal(ReadAll(server, fd)).find("not a script request"), std::string::npos);
    ::close(fd);

    fd = Connect(server.socketPath());
    // The script MsgBox "never finished" has 23 bytes and its header 'KORVAN3-SEND 23\n' has 16.
    // The first 25 bytes therefore carry 9 bytes of the script, as the refusal reports.
    const std::string half = EncodeRemoteRequest("MsgBox \"never finished\"").substr(0, 25);
    ::send(fd, half.data(), half.size(), MSG_NOSIGNAL);
    const std::string late = refusal(ReadAll(server, fd));
    EXPECT_NE(late.find("did not arrive in full"), std::string::npos) << late;
    EXPECT_NE(late.find("(9 of 23 bytes of the script)"), std::string::npos) << late;
    ::close(fd);

    fd = Connect(server.socketPath());  // goes away in the middle of its request
    ::send(fd, half.data(), half.size(), MSG_NOSIGNAL);
    server.Poll(Echo);
    // While the half request waits, the client is still counted.
    EXPECT_EQ(server.clientCount(), 1u);
    ::close(fd);
    server.Poll(Echo);
    // Once the client closes, the next poll drops it.
    EXPECT_EQ(server.clientCount(), 0u);

    // Sends its whole request and leaves before the window reads it (a modal dialog held the
    // window): the script is not run. One that only stops writing still gets its answer.
    int ran = 0;
    // The comma operator counts the run, then answers as Echo.
    auto counting = [&ran](const std::string& script) { return ++ran, Echo(script); };
    fd = Connect(server.socketPath());
    const std::string whole = EncodeRemoteRequest("gone");
    ::send(fd, whole.data(), whole.size(), MSG_NOSIGNAL);
    ::close(fd);
    // The request arrived whole, but the client closed before the poll, so the script is not run
    // and the client is dropped.
    server.Poll(counting);
    EXPECT_EQ(server.clientCount(), 0u);
    EXPECT_EQ(ran, 0);
    fd = Connect(server.socketPath());
    ::send(fd, whole.data(), whole.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    server.Poll(counting);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ParseRemoteReply(ReadAll(server, fd))->out, "ran: gone\n");
    ::close(fd);

    // 100 << 20 = 104857600 bytes of quotes, far over the 4194304 limit; the refusal names both
    // sizes.
    auto huge = Send(server, std::string(100u << 20, '\''));  // 100 MB
    ASSERT_TRUE(huge) << clientError;
    EXPECT_EQ(huge->status, RemoteStatus::Refused);
    EXPECT_NE(
        huge->err.find("the script has 104857600 bytes; a remote script may have at most 4194304 bytes"),
        std::string::npos)
        << huge->err;
    ExpectStillServes(server);
}

TEST_F(Remote, AClientThatNeverReadsItsAnswerIsDroppedAndTooManyAreTurnedAway) {
    RemoteServer::Limits limits;
    limits.replyTime = 200ms;
    // Answers must be read within 200 ms, and at most two clients are held at once.
    limits.maxClients = 2;
    RemoteServer server(limits);
    std::string error;
    ASSERT_TRUE(server.Listen(folder, ::getpid(), error)) << error;
    const std::string request = EncodeRemoteRequest("x");
    int reader = Connect(server.socketPath());
    ::send(reader, request.data(), request.size(), MSG_NOSIGNAL);
    auto floods = [](const std::string&) {
        // An 8 MiB answer does not fit the socket, so the reader that never reads stays connected.
        return RemoteReply{RemoteStatus::Ok, std::string(8u << 20, 'y'), ""};
    };
    server.Poll(floods);
    EXPECT_EQ(server.clientCount(), 1u);  // its answer does not fit the socket
    int idle = Connect(server.socketPath());
    // reader and idle fill both places, so the third is turned away.
    int third = Connect(server.socketPath());
    server.Poll(Echo);
    auto busy = ParseRemoteReply(ReadAll(server, third));
    ASSERT_TRUE(busy);
    EXPECT_NE(busy->err.find("too many remote scripts at once"), std::string::npos);
    // Sleeping past the 200 ms reply time lets the next poll drop the reader. idle, which sent no
    // request, stays.
    std::this_thread::sleep_for(250ms);
    server.Poll(Echo);
    EXPECT_EQ(server.clientCount(), 1u);  // the one that never read is gone; the idle one waits
    for (int fd : {reader, idle, third}) ::close(fd);
    ExpectStillServes(server);
}

// RunSend as `KORVAN3 --send` runs it, with the user's folder pointed at this test's.
class RemoteSend : public Remote {
  protected:
    void SetUp() override {
        Remote::SetUp();
        // XDG_RUNTIME_DIR is pointed at base, so RunSend looks in base/KORVAN3, the fixture's
        // folder. The old value, and whether it existed, are kept so TearDown can restore or unset
        // it.
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime = old ? old : "";
        hadRuntime = old != nullptr;
        ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    }
    void TearDown() override {
        if (hadRuntime)
            ::setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        Remote::TearDown();
    }
    // Runs `--send args` on another thread while this one polls the servers; stderr is kept.
    int RunSendPolling(const std::vector<std::string>& args, std::vector<RemoteServer*> servers) {
        ::testing::internal::CaptureStderr();
        // RunSend blocks on its answer, so it runs on another thread while every listed server is
        // polled. stderr is captured around the whole run.
        auto status = std::async(std::launch::async, [&] { return RunSend(args); });
        while (status.wait_for(1ms) != std::future_status::ready)
            for (RemoteServer* s : servers) s->Poll(Echo);
        sendErrors = ::testing::internal::GetCapturedStderr();
        return status.get();
    }
    std::string oldRuntime, sendErrors;
    bool hadRuntime = false;
};

TEST_F(RemoteSend, ChoosesTheOnlyWindowOrTheOneNamedAndNamesThemWhenThereAreSeveral) {
    // With no server listening, RunSend returns 2 and names the folder it searched.
    EXPECT_EQ(RunSendPolling({"MsgBox 1"}, {}), 2);
    EXPECT_NE(sendErrors.find("no KORVAN3 window is running (nothing listens in " + folder + ")"),
              std::string::npos)
        << sendErrors;

    RemoteServer mine, parents;
    std::string error;
    ASSERT_TRUE(mine.Listen(folder, ::getpid(), error)) << error;
    // With a single window no --pid is needed. The exit status follows the answer: 1 for a script
    // error, 0 for success.
    EXPECT_EQ(RunSendPolling({"fail here"}, {&mine}), 1);
    EXPECT_EQ(RunSendPolling({"--pid", std::to_string(::getpid()), "MsgBox 2"}, {&mine}), 0);

    ASSERT_TRUE(parents.Listen(folder, ::getppid(), error)) << error;
    // Two windows and no --pid give status 2, with both ids listed in ascending order.
    EXPECT_EQ(RunSendPolling({"MsgBox 3"}, {&mine, &parents}), 2);
    const std::string a = std::to_string(std::min(::getpid(), ::getppid()));
    const std::string b = std::to_string(std::max(::getpid(), ::getppid()));
    EXPECT_NE(sendErrors.find("2 KORVAN3 windows are running (process ids " + a + ", " + b +
                              "); choose one with --send --pid ID"),
              std::string::npos)
        << sendErrors;
    EXPECT_EQ(RunSendPolling({"--pid", std::to_string(::getppid()), "MsgBox 4"}, {&mine, &parents}), 0);
    // An id with no window gives 2 and lists the running ones.
    EXPECT_EQ(RunSendPolling({"--pid", "999999999", "MsgBox 5"}, {&mine, &parents}), 2);
    EXPECT_NE(
        sendErrors.find("no KORVAN3 window with process id 999999999 is running (running: " + a + ", " + b),
        std::string::npos)
        << sendErrors;
}

TEST_F(Remote, ClientSaysWhyWhenNobodyAnswers) {
    std::string error;
    // Nothing exists at this path, so the client fails to connect.
    EXPECT_FALSE(SendRemoteScript(folder + "/1.sock", "x", 1, error));
    EXPECT_NE(error.find("cannot connect to"), std::string::npos) << error;

    RemoteServer server;  // listening, but its window never polls
    ASSERT_TRUE(server.Listen(folder, ::getpid(), error)) << error;
    error.clear();
    // A listening socket takes the connection, but with no polls the client gives up after 0.2 s.
    EXPECT_FALSE(SendRemoteScript(server.socketPath(), "x", 0.2, error));
    EXPECT_NE(error.find("no answer from the window within"), std::string::npos) << error;
}

}  // namespace
}  // namespace korvan
