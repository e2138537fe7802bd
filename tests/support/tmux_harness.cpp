/*
 * Drives programs inside tmux sessions on a tmux server of the test process's own, or one named in
 * GH_TMUX_SERVER, and reads the screen back. Every tmux call goes through tmux(), which writes the
 * server's configuration once and runs the client through run(), collecting its output from a
 * temporary file. Each tmux_terminal gets a session and a temporary directory in which a wrapper
 * script records the terminal modes, the program's pid and its exit status. rows, cells and the
 * waits read the pane with capture-pane, keys, type and bytes send input with send-keys, and
 * modes_not_restored checks what the wrapper recorded.
 */
#include "tests/support/tmux_harness.h"
#include "tests/support/trimmed.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace gh::testing {

namespace {

namespace fs = std::filesystem;

// One server per test process, unless scripts/test names one for the whole run.
std::string server_name() {
    // A name with the pid keeps test processes that run at once from sharing a server.
    if (const char* name = std::getenv("GH_TMUX_SERVER"); name && *name) return name;
    return "gravenhold-test-" + std::to_string(getpid());
}

// Runs a program with the arguments (no shell); its standard output, or none when it fails.
// The output goes through a file, not a pipe: the tmux server that the first command starts
// keeps what it inherited open, and a pipe would never end.
std::optional<std::string> run(const std::vector<std::string>& arguments) {
    char output_name[] = "/tmp/gravenhold-tmux-output-XXXXXX";
    const int output_fd = mkstemp(output_name);
    if (output_fd < 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
    // Standard input is /dev/null, so neither the client nor a server it starts reads the test's
    // input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output_fd);
    int status = 0;
    // Waits for the client itself before reading the file, so the output is complete.
    if (spawned == 0) waitpid(pid, &status, 0);
    std::ifstream file(output_name);
    std::string output((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unlink(output_name);
    // A failed spawn, a death by signal or a non-zero exit all give none, even when some output
    // was written.
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

// Wraps the word in single quotes for sh, each quote inside becoming '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& word) {
    std::string q = "'";
    for (char c : word) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// The pane's program: modes before, the program (its pid written first), its exit code, the
// modes after, a line in the attributes the program left; then it stays so that the pane's
// flags can be read.
constexpr const char* wrapper = R"(dir=$1; shift
stty -g > "$dir/modes-before"
sh -c 'echo $$ > "$0/pid"; exec "$@"' "$dir" "$@"
echo $? > "$dir/status.part"
stty -g > "$dir/modes-after"
echo "program ended"
mv "$dir/status.part" "$dir/status"
exec sleep 3600
)";

} // namespace

namespace {
// A server of this process's own is stopped when the process ends; one that scripts/test
// named belongs to the script.
std::string config_path() {
    // One file per test process, in the system temporary directory, named by the pid.
    return (fs::temp_directory_path() / ("gravenhold-tmux-" + std::to_string(getpid()) + ".conf"))
        .string();
}

struct own_server_stop {
    ~own_server_stop() {
        const char* named = std::getenv("GH_TMUX_SERVER");
        if (!named || !*named) {
            // Runs only for a server under this process's own name; a server named by
            // GH_TMUX_SERVER is left running.
            tmux_terminal::tmux({"kill-server"});
            // tmux leaves the socket file of a killed server behind.
            const char* tmpdir = std::getenv("TMUX_TMPDIR");
            // tmux keeps its sockets under $TMUX_TMPDIR, or /tmp, in a directory named after the
            // user id.
            const fs::path socket = fs::path(tmpdir && *tmpdir ? tmpdir : "/tmp") /
                                    ("tmux-" + std::to_string(getuid())) / server_name();
            std::error_code ignored;
            fs::remove(socket, ignored);
        }
        std::remove(config_path().c_str());
    }
};
} // namespace

std::optional<std::string> tmux_terminal::tmux(const std::vector<std::string>& arguments) {
    // The configuration file is written on the first call only, and every call passes the same
    // path with -f.
    static const std::string config = [] {
        const std::string path = config_path();
        // The server stays when its last session ends, or a session started just then would
        // meet a server on its way out.
        std::ofstream(path) << "set -g default-terminal tmux-256color\n"
                               "set -g history-limit 0\n"
                               "set -g exit-empty off\n";
        return path;
    }();
    static own_server_stop stop_at_exit; // made after the configuration, so gone before it
    // -L picks the server by socket name, so every call in the process talks to the same server.
    std::vector<std::string> full = {"tmux", "-L", server_name(), "-f", config};
    full.insert(full.end(), arguments.begin(), arguments.end());
    return run(full);
}

tmux_terminal::tmux_terminal(std::vector<std::string> command, int columns, int rows,
                             std::vector<std::pair<std::string, std::string>> environment) {
    // The atomic counter gives each terminal a distinct session name, t<pid>-0, t<pid>-1 and so
    // on, even when terminals are made on several threads.
    static std::atomic<int> sessions{0};
    session_ = "t" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
    char pattern[] = "/tmp/gravenhold-terminal-XXXXXX";
    if (!mkdtemp(pattern)) {
        error_ = "no temporary directory";
        return;
    }
    directory_ = pattern;
    std::ofstream(directory_ + "/wrapper.sh") << wrapper;

    // The pane runs sh with this one line: env drops DISPLAY and COLORTERM and sets the given
    // variables, then runs the wrapper with the directory and the command, each word quoted so
    // that spaces and quotes reach the program as they are.
    std::string line = "exec env -u DISPLAY -u COLORTERM";
    for (const auto& [name, value] : environment)
        line += " " + shell_quoted(name + "=" + value);
    line += " sh " + shell_quoted(directory_ + "/wrapper.sh") + " " + shell_quoted(directory_);
    for (const std::string& word : command)
        line += " " + shell_quoted(word);
    // -d leaves the session detached, and -x and -y give the pane's size.
    if (!tmux({"new-session", "-d", "-s", session_, "-x", std::to_string(columns), "-y",
               std::to_string(rows), line}))
        error_ = "tmux new-session failed";
}

tmux_terminal::~tmux_terminal() {
    // A program with no status file yet is still running and is killed before its session is.
    if (const pid_t pid = program_pid(); pid > 0 && !fs::exists(directory_ + "/status"))
        kill(pid, SIGKILL);
    tmux({"kill-session", "-t", session_});
    if (!directory_.empty()) {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
}

std::vector<std::string> tmux_terminal::rows() const {
    std::vector<std::string> lines;
    // capture-pane -p prints the visible pane one row per line; each row passes through trimmed,
    // which wait_for_row also applies to the wanted text so that the two compare alike.
    const std::optional<std::string> text = tmux({"capture-pane", "-p", "-t", session_});
    if (!text) return lines;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(trimmed(line));
    return lines;
}

std::string tmux_terminal::rows_with_attributes() const {
    // -e keeps the escape sequences for colours and attributes; a failed call gives "".
    return tmux({"capture-pane", "-p", "-e", "-t", session_}).value_or("");
}

namespace {

// The colours after an SGR sequence with these parameters ("38;5;34", "0", "" ...).
void apply_rendition(const std::string& parameters, screen_cell& pen) {
    // Empty fields count as 0, so "1;;31" reads as 1, 0, 31; an empty string gives no fields and
    // becomes a single 0, a reset.
    std::vector<std::string> p;
    std::istringstream in(parameters);
    for (std::string part; std::getline(in, part, ';');)
        p.push_back(part.empty() ? "0" : part);
    if (p.empty()) p.push_back("0");
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int n = std::atoi(p[i].c_str());
        if (n == 38 || n == 48) {
            // 5;index or 2;red;green;blue follow.
            const std::size_t more = i + 1 < p.size() && p[i + 1] == "2" ? 4 : 2;
            std::string colour = p[i];
            for (std::size_t k = 1; k <= more && i + k < p.size(); ++k)
                colour += ";" + p[i + k];
            (n == 38 ? pen.foreground : pen.background) = colour;
            i += more;
        } else if (n == 0) {
            pen.foreground.clear();
            pen.background.clear();
        } else if (n == 39) {
            pen.foreground.clear();
        } else if (n == 49) {
            pen.background.clear();
        } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
            // Only colours are tracked; bold, underline and other attributes are passed over.
            pen.foreground = p[i];
        } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
            pen.background = p[i];
        }
    }
}

} // namespace

// Only these four spellings of black count; the default background, an empty string, does not.
bool black_background(const screen_cell& cell) {
    return cell.background == "40" || cell.background == "48;5;16" || cell.background == "48;5;0" ||
           cell.background == "48;2;0;0;0";
}

std::vector<std::vector<screen_cell>> tmux_terminal::cells() const {
    std::vector<std::vector<screen_cell>> screen(1);
    // -N keeps trailing spaces, so blank cells at the end of a row are counted too.
    const std::string text = tmux({"capture-pane", "-p", "-e", "-N", "-t", session_}).value_or("");
    screen_cell pen; // capture-pane writes only the changes, from one row to the next too
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            screen.emplace_back();
            ++i;
        } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t end = i + 2;
            // Skips parameter bytes up to the final byte in 0x40..0x7E; only SGR ('m') changes the
            // pen, and any other sequence is passed over.
            while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E))
                ++end;
            if (end < text.size() && text[end] == 'm')
                apply_rendition(text.substr(i + 2, end - i - 2), pen);
            i = end + 1;
        } else {
            std::size_t length = 1;
            // Continuation bytes (10xxxxxx) join their lead byte, so one cell holds a whole UTF-8
            // character.
            while (i + length < text.size() && (text[i + length] & 0xC0) == 0x80)
                ++length;
            screen.back().push_back({text.substr(i, length), pen.foreground, pen.background});
            i += length;
        }
    }
    if (screen.back().empty()) screen.pop_back(); // after the last row's line end
    return screen;
}

std::string tmux_terminal::row(int r) const {
    const std::vector<std::string> all = rows();
    // A row out of range, including one past what capture-pane printed, gives "".
    return r >= 1 && r <= static_cast<int>(all.size()) ? all[static_cast<std::size_t>(r - 1)] : "";
}

bool tmux_terminal::wait_until(const std::function<bool(const std::vector<std::string>&)>& test,
                               std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // The test runs before the deadline check, so a condition already true passes even with a
        // zero deadline; each pass runs one capture-pane, 20 ms apart.
        if (test(rows())) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
}

bool tmux_terminal::wait_for_text(const std::string& text,
                                  std::chrono::milliseconds deadline) const {
    return wait_until(
        [&](const std::vector<std::string>& lines) {
            for (const std::string& line : lines)
                if (line.find(text) != std::string::npos) return true;
            return false;
        },
        deadline);
}

bool tmux_terminal::wait_for_row(int r, const std::string& text,
                                 std::chrono::milliseconds deadline) const {
    const std::string wanted = trimmed(text);
    return wait_until(
        [&](const std::vector<std::string>& lines) {
            return r >= 1 && r <= static_cast<int>(lines.size()) &&
                   lines[static_cast<std::size_t>(r - 1)] == wanted;
        },
        deadline);
}

void tmux_terminal::keys(const std::vector<std::string>& names) {
    // One send-keys call per name, so names such as Enter or C-c are taken as keys.
    for (const std::string& name : names)
        tmux({"send-keys", "-t", session_, name});
}

void tmux_terminal::type(const std::string& text) {
    // -l sends the text literally, so "Enter" here types five letters.
    tmux({"send-keys", "-t", session_, "-l", text});
}

void tmux_terminal::bytes(const std::string& raw) {
    // -H takes each following argument as one byte in hex: ESC [ A goes as 1b 5b 41.
    std::vector<std::string> arguments{"send-keys", "-t", session_, "-H"};
    for (const char c : raw) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        arguments.push_back(hex);
    }
    tmux(arguments);
}

void tmux_terminal::resize(int columns, int rows) {
    tmux({"resize-window", "-t", session_, "-x", std::to_string(columns), "-y",
          std::to_string(rows)});
}

std::string tmux_terminal::read_file(const std::string& name) const {
    // A missing file gives "".
    std::ifstream file(directory_ + "/" + name);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text;
}

std::string tmux_terminal::pane(const std::string& format) const {
    std::string text = tmux({"display-message", "-p", "-t", session_, format}).value_or("");
    // display-message ends its output with a newline, which is cut here.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

pid_t tmux_terminal::program_pid() const {
    const std::string text = read_file("pid");
    // Empty until the wrapper's inner shell writes it; the pid is the program's, because that
    // shell execs the program.
    return text.empty() ? 0 : static_cast<pid_t>(std::atoi(text.c_str()));
}

std::optional<int> tmux_terminal::wait_for_exit(std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The wrapper renames status.part to status only after writing modes-after and the "program
    // ended" line, so once this file exists all three are complete.
    while (!fs::exists(directory_ + "/status")) {
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
    return std::atoi(read_file("status").c_str());
}

std::string tmux_terminal::modes_not_restored() const {
    std::string problems;
    if (read_file("modes-before") != read_file("modes-after"))
        problems += "stty modes differ: before " + read_file("modes-before") + " after " +
                    read_file("modes-after");
    const std::string flags =
        tmux({"display-message", "-p", "-t", session_,
              "#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}"})
            .value_or("?");
    // After a clean end: main screen, cursor shown, keypad and keypad cursor modes off, with
    // display-message's newline; a failed call gives "?", which is reported too.
    if (flags != "0 1 0 0\n")
        problems +=
            "pane flags (alternate screen, cursor shown, keypad, keypad cursor) are " + flags;
    // What the wrapper wrote after the end has the terminal's plain attributes.
    const std::string screen = rows_with_attributes();
    const std::size_t ended = screen.find("program ended");
    const std::size_t line_start = screen.rfind('\n', ended) + 1; // npos + 1 is 0
    // Any ESC before the text on its line means the program left an attribute set when it ended.
    if (ended == std::string::npos)
        problems += "the wrapper's line after the end is not on the screen";
    else if (screen.substr(line_start, ended - line_start).find('\033') != std::string::npos)
        problems += "attributes left on: " + screen.substr(line_start, ended - line_start);
    return problems;
}

} // namespace gh::testing
