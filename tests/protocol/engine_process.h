// Runs the engine binary as a child process the way a GUI does: stdin, stdout and stderr on
// pipes, a private temporary working directory, and every wait bounded by a timeout, so a
// hung or crashed engine fails the test instead of blocking it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef TERN_BINARY
#define TERN_BINARY "build/tern"
#endif

class EngineProcess {
  public:
    static constexpr int DEFAULT_TIMEOUT_MS = 20000;

    explicit EngineProcess(const std::string& binary            = TERN_BINARY,
                           const std::vector<std::string>& args = {}) {
        signal(SIGPIPE, SIG_IGN); // a dead engine must not kill the test with its pipe
        char pattern[] = "/tmp/tern-protocol-XXXXXX";
        if (const char* dir = mkdtemp(pattern)) directory_ = dir;
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            if (!directory_.empty() && chdir(directory_.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(binary.c_str()));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        stdin_fd_  = in[1];
        stdout_fd_ = out[0];
        stderr_fd_ = err[0];
        for (int fd : {stdin_fd_, stdout_fd_, stderr_fd_})
            fcntl(fd, F_SETFL, O_NONBLOCK);
    }

    ~EngineProcess() {
        close_input();
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {stdout_fd_, stderr_fd_})
            if (fd >= 0) close(fd);
        std::error_code ignored;
        if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
    }
    EngineProcess(const EngineProcess&)            = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& directory() const { return directory_; }

    // Writes the line and a newline; false if the engine stopped reading in time.
    bool send(const std::string& line, int timeout_ms = DEFAULT_TIMEOUT_MS) {
        return send_raw(line + "\n", timeout_ms);
    }

    bool send_raw(const std::string& bytes, int timeout_ms = DEFAULT_TIMEOUT_MS) {
        if (stdin_fd_ < 0) return false;
        size_t done   = 0;
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (done < bytes.size()) {
            ssize_t n = write(stdin_fd_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            // Keep draining the engine's output so neither side can block the other.
            if (Clock::now() >= deadline || !pump(10, true)) return false;
        }
        return true;
    }

    // End of input, as when the GUI closes the pipe.
    void close_input() {
        if (stdin_fd_ >= 0) close(stdin_fd_);
        stdin_fd_ = -1;
    }

    // Next complete stdout line without its newline, or nothing on timeout or end of output.
    std::optional<std::string> read_line(int timeout_ms = DEFAULT_TIMEOUT_MS) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            size_t newline = out_.find('\n');
            if (newline != std::string::npos) {
                std::string line = out_.substr(0, newline);
                out_.erase(0, newline + 1);
                return line;
            }
            if (stdout_fd_ < 0 && !out_.empty()) { // last line without a newline
                std::string line;
                line.swap(out_);
                return line;
            }
            int left = remaining_ms(deadline);
            if (left <= 0 || !pump(left, false)) {
                if (stdout_fd_ < 0 && !out_.empty()) continue;
                return std::nullopt;
            }
        }
    }

    // Lines up to and including the first that starts with prefix; empty on timeout.
    std::vector<std::string> read_until(const std::string& prefix,
                                        int timeout_ms = DEFAULT_TIMEOUT_MS) {
        std::vector<std::string> lines;
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (auto line = read_line(std::max(1, remaining_ms(deadline)))) {
            lines.push_back(*line);
            if (line->compare(0, prefix.size(), prefix) == 0) return lines;
        }
        return {};
    }

    // Sends isready and returns the stdout lines before readyok: once it answers, every
    // earlier line has been handled. Nothing when the engine does not answer in time.
    std::optional<std::vector<std::string>> sync(int timeout_ms = DEFAULT_TIMEOUT_MS) {
        if (!send("isready", timeout_ms)) return std::nullopt;
        std::vector<std::string> lines = read_until("readyok", timeout_ms);
        if (lines.empty() || lines.back() != "readyok") return std::nullopt;
        lines.pop_back();
        return lines;
    }

    // Everything written to stderr so far (after draining what is waiting); clears it.
    std::string take_stderr() {
        pump(0, false);
        std::string text;
        text.swap(err_);
        return text;
    }

    // Exit status once the engine has ended: the code, 128 + signal when killed by one,
    // or -1 when it is still running after the timeout (it is then killed).
    int wait_exit(int timeout_ms = DEFAULT_TIMEOUT_MS) {
        if (reaped_ || pid_ <= 0) return status_;
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            int raw;
            if (waitpid(pid_, &raw, WNOHANG) == pid_) {
                reaped_ = true;
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                pump(0, false);
                return status_;
            }
            if (Clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                reaped_        = true;
                return status_ = -1;
            }
            if (!pump(10, false)) usleep(5000);
        }
    }

    // A file of the working directory; nothing when it does not exist.
    std::optional<std::string> read_file(const std::string& name) const {
        std::ifstream file(directory_ + "/" + name, std::ios::binary);
        if (!file) return std::nullopt;
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void remove_file(const std::string& name) const {
        std::error_code ignored;
        std::filesystem::remove(directory_ + "/" + name, ignored);
    }

  private:
    using Clock = std::chrono::steady_clock;

    static int remaining_ms(Clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return int(left.count());
    }

    // Waits up to timeout_ms for output (or, with for_write, for room on stdin) and reads
    // all that is available. False once stdout has ended and nothing more can come.
    bool pump(int timeout_ms, bool for_write) {
        if (stdout_fd_ < 0 && !for_write) { // nothing more can come: do not sleep
            drain(stderr_fd_, err_);
            return false;
        }
        pollfd fds[3] = {{stdout_fd_, POLLIN, 0},
                         {stderr_fd_, POLLIN, 0},
                         {for_write ? stdin_fd_ : -1, POLLOUT, 0}};
        int ready     = poll(fds, 3, timeout_ms);
        if (ready < 0) return errno == EINTR;
        drain(stderr_fd_, err_);
        bool open = drain(stdout_fd_, out_);
        return open || for_write;
    }

    // Reads everything waiting on fd into text; false when the stream has ended.
    bool drain(int& fd, std::string& text) {
        if (fd < 0) return false;
        char chunk[65536];
        for (;;) {
            ssize_t n = read(fd, chunk, sizeof(chunk));
            if (n > 0) {
                text.append(chunk, size_t(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
            close(fd);
            fd = -1;
            return false;
        }
    }

    std::string directory_;
    pid_t pid_    = -1;
    int status_   = -1;
    bool reaped_  = false;
    int stdin_fd_ = -1, stdout_fd_ = -1, stderr_fd_ = -1;
    std::string out_, err_;
};
