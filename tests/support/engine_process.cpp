/*
 * Runs the engine executable as a child process through posix_spawn, with an environment merged
 * from the parent's and stdout and stderr sent together to a given descriptor or to
 * "run_output.txt". Start records the child's pid. Ended checks the child's state without reaping
 * it, and WaitUntil and WaitForOutput poll the output file until a condition holds. Wait reaps the
 * child and sets the pid to -1, so End and the destructor then do nothing to it. EngineRunTest
 * gives each test a fresh copy of the content folder.
 */
#include "tests/support/engine_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

extern char** environ;

namespace vptest {

namespace {

namespace fs = std::filesystem;

// The text before the first '=', or the whole entry when it has none, since find then returns npos
// and substr takes everything.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

EngineProcessC::~EngineProcessC() {
  // A pid of 0 or less means the start failed, never happened, or Wait has already reaped the
  // child.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool EngineProcessC::Start(const std::vector<std::string>& extraEnvironment,
                           const std::vector<std::string>& arguments, int output) {
  // Inherited SDL_VIDEODRIVER and VORPANE_SAMPLE_FRAMES entries are dropped. An extra then
  // replaces any entry of the same name: "SDL_VIDEODRIVER=x11" removes "SDL_VIDEODRIVER=offscreen"
  // and is appended at the end.
  std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("SDL_VIDEODRIVER=", 0) != 0 && text.rfind("VORPANE_SAMPLE_FRAMES=", 0) != 0)
      environment.push_back(text);
  }
  for (const std::string& extra : extraEnvironment) {
    std::erase_if(environment,
                  [&](const std::string& entry) { return NameOf(entry) == NameOf(extra); });
    environment.push_back(extra);
  }
  // envp and argv point into the strings of `environment` and `words`, so those vectors must stay
  // untouched until posix_spawn returns.
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "run_output.txt", O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  // File actions run in order, so descriptor 1 is set up first and stderr then copies it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string program = VORPANE_EXECUTABLE;
  std::vector<std::string> words = arguments;
  std::vector<char*> argv = {program.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Start returns whether the spawn succeeded.
  const bool started =
      posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) {
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << program;
  }
  return started;
}

std::string EngineProcessC::Output() const {
  return fs::exists("run_output.txt") ? ReadFile("run_output.txt") : std::string();
}

bool EngineProcessC::Ended() const {
  siginfo_t info{};
  // WNOWAIT leaves the child unreaped so Wait can still collect its status. A nonzero si_pid means
  // it has exited, and a failing waitid also counts as ended.
  return pid_ <= 0 ||
         waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid != 0;
}

bool EngineProcessC::WaitUntil(const std::function<bool(const std::string& output)>& done,
                               std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // Ended: what it wrote is all there is.
    const bool ended = Ended();
    if (done(Output())) return true;
    if (ended) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool EngineProcessC::WaitForOutput(const std::string& text, std::chrono::seconds limit) {
  return WaitUntil([&](const std::string& output) { return Contains(output, text); }, limit);
}

RunResult EngineProcessC::Wait(std::chrono::seconds limit) {
  RunResult result;
  if (pid_ <= 0) return result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // WNOHANG returns 0 while the child runs. Past the deadline the child is killed, then reaped
  // with a blocking wait.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      ADD_FAILURE() << "the engine did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  // exitCode keeps its -1 when a signal ended the process.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.endedBySignal = WTERMSIG(status);
  result.output = Output();
  return result;
}

RunResult EngineProcessC::End(int signalNumber) {
  if (pid_ > 0) kill(pid_, signalNumber);
  return Wait();
}

RunResult RunEngine(const std::vector<std::string>& extraEnvironment,
                    const std::vector<std::string>& arguments) {
  EngineProcessC engine;
  if (!engine.Start(extraEnvironment, arguments)) return RunResult{};
  return engine.Wait();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  // The search resumes one past each match, so overlapping matches count: "aa" in "aaa" gives 2.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

void EngineRunTest::SetUp() {
  // The Recycle folder of the copy is removed after the whole content folder has been copied.
  fs::copy(VORPANE_CONTENT_DIR, dir_.Path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove_all(dir_.Path() / "Recycle");
}

}  // namespace vptest
