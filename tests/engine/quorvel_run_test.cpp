// Starts the built program headless, lets it run frames, ends it with SIGTERM.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(QuorvelRun, HeadlessRunEndsOnTerminateWithStatusZeroAfterItsEndTrace) {
  const std::string dir = QUORVEL_BINARY_DIR;
  const std::string log = dir + "/tests/quorvel_run.log";
  const std::string status = dir + "/tests/quorvel_run.status";
  const std::string scriptPath = dir + "/tests/quorvel_run.sh";
  std::remove(log.c_str());
  std::remove(status.c_str());
  ASSERT_TRUE(std::ifstream(dir + "/quorvel").good()) << "no program at " << dir << "/quorvel";
  // Waits for the event loop to start, lets the timer run frames for half a second, sends
  // SIGTERM and records the exit status; a program that does not end is killed after 20 s.
  const std::string script =
      "cd '" + dir + "' || exit 1; SDL_VIDEODRIVER=offscreen ./quorvel > /dev/null 2> '" + log +
      "' & pid=$!; "
      "for i in $(seq 600); do grep -q 'Application : execute' '" + log + "' && break; "
      "kill -0 $pid 2>/dev/null || break; sleep 0.05; done; sleep 0.5; kill -TERM $pid; "
      "for i in $(seq 400); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done; "
      "kill -KILL $pid 2>/dev/null; wait $pid; echo $? > '" + status + "'";
  std::ofstream(scriptPath) << script << "\n";
  ASSERT_EQ(std::system(("bash '" + scriptPath + "'").c_str()), 0);
  EXPECT_EQ(readFile(status), "0\n");
  std::string text = readFile(log);
  const char* kInOrder[] = {"Application : start.\n", "Quorvel start.\n", "Application : execute.\n",
                            "Quorvel end.\n", "Application : end.\n"};
  std::size_t at = 0;
  for (const char* line : kInOrder) {
    std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in order in:\n" << text;
    at = found + 1;
  }
  const std::string kLast = "Application : end.\n";
  ASSERT_GE(text.size(), kLast.size());
  EXPECT_EQ(text.substr(text.size() - kLast.size()), kLast) << text;
}

}  // namespace
