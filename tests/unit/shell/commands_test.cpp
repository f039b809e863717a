// Command words and assignments of folded lines, with the plain program's rows.
#include "shell/commands.h"

#include <gtest/gtest.h>

#include "core/state.h"
#include "expr/variables.h"
#include "shell/main_loop.h"

namespace calc::shell {
namespace {

// Sends folded lines to dispatch_command and checks its result together with the global state it
// leaves: status, the modes, the echo flag, the last answer and the variables. A result of 0 means
// that the line was not taken as a command or assignment. Because that state is global, it is
// initialized before each test and the variables are destroyed after it.
class Commands : public testing::Test {
 protected:
  void SetUp() override { init_state(); }
  void TearDown() override { expr::destroy_variables(); }

  // Dispatches a folded line with status reset, as the main loop does.
  int run(std::string_view line) {
    status = status_ok;
    return dispatch_command(line);
  }
};

TEST_F(Commands, PrefixesMatchAbbreviationsDoNot) {
  struct Case {
    const char* line;
    int taken;
    std::int16_t status_after;
    std::int16_t angle_after;
  };
  // clang-format off
  const Case cases[] = {
      {"RAD", 1, 0, 1},      {"DEG", 1, 0, 0},      {"RADIANS", 1, 0, 1},
      {"DEGREES", 1, 0, 0},  {"RAD(2)", 1, 0, 1},   {"DEG+1", 1, 0, 0},
      {"DEG=1", 1, 0, 0},    {"QUIT", 1, -1, 0},    {"QUITTING", 1, -1, 0},
      {"EXITING", 1, -1, 0}, {"ENDLESS", 1, -1, 0}, {"END123", 1, -1, 0},
      {"DE", 0, 0, 0},       {"RA", 0, 0, 0},       {"QU", 0, 0, 0},
      {"EXI", 0, 0, 0},      {"EXP(1)", 0, 0, 0},   {"D", 0, 0, 0},
      {"HIS", 0, 0, 0},      {"", 0, 0, 0},         {"E", 0, 0, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Reset for each row, so that an angle mode of 1 left by a RAD row cannot reach the next one.
    angle_mode = 0;
    EXPECT_EQ(run(c.line) != 0, c.taken != 0);
    EXPECT_EQ(status, c.status_after);
    EXPECT_EQ(angle_mode, c.angle_after);
  }
}

TEST_F(Commands, HexLooksAtTheFirstCharacterOnly) {
  struct Step {
    const char* line;
    std::int16_t mode_after;
    std::int16_t status_after;
    std::int16_t echo_after;
  };
  // clang-format off
  const Step steps[] = {
      {"HEXS", 1, 0, 1}, {"HEXD", 3, 0, 1},         {"HEXS", 1, 0, 1},
      {"HEXU", 0, 0, 1}, {"HEXD", 2, 0, 1},         {"HEXS", 1, 0, 1},
      {"HEX", 1, 2, 0},  {"HEXD", 3, 0, 1},         {"HEXX", 3, 2, 0},
      {"HEXU", 0, 0, 1}, {"HEXUNSIGNED", 0, 0, 1},  {"HEXDOUBLE", 2, 0, 1},
      {"HEXUD", 0, 0, 1},
  };
  // clang-format on
  for (const auto& s : steps) {
    // The steps form one sequence, since int_mode carries over and their order matters: HEXD gives
    // 3 after HEXS (1) but 2 after HEXU (0). A bad letter or none sets status 2 and keeps the
    // mode.
    SCOPED_TRACE(s.line);
    EXPECT_NE(run(s.line), 0);
    EXPECT_EQ(int_mode, s.mode_after);
    EXPECT_EQ(status, s.status_after);
    EXPECT_EQ(echo_ans, s.echo_after);
  }
}

TEST_F(Commands, AssignmentStoresValueAndAns) {
  EXPECT_NE(run("A=1+2"), 0);
  EXPECT_EQ(status, status_ok);
  EXPECT_EQ(expr::get_variable(0), 3.0);
  EXPECT_EQ(ans_value, 3.0);
  EXPECT_EQ(echo_ans, 1);

  // Relies on A being 3 from the line above. Variables are indexed by letter, A = 0 to Z = 25.
  EXPECT_NE(run("Z=A*2"), 0);
  EXPECT_EQ(expr::get_variable(25), 6.0);

  EXPECT_NE(run("D=1/3"), 0);  // an assignment, not DEG
  EXPECT_EQ(expr::get_variable(3), 1.0 / 3.0);

  EXPECT_NE(run("B="), 0);  // an empty expression is 0
  EXPECT_EQ(status, status_ok);
  EXPECT_EQ(expr::get_variable(1), 0.0);
  EXPECT_EQ(ans_value, 0.0);
}

TEST_F(Commands, FailedAssignmentChangesNothing) {
  run("A=5");
  // The successful A=5 sets the flag, so it is cleared here to show that a failed line does not
  // set it.
  echo_ans = 0;
  struct Case {
    const char* line;
    std::int16_t code;
  };
  const Case cases[] = {{"A=1/0", 3}, {"A==1", 2},      {"@=7", 2},  {"1=7", 2},
                        {"#=7", 2},   {"A=SQR(-1)", 3}, {"A=B#C", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_NE(run(c.line), 0);
    EXPECT_EQ(status, c.code);
    EXPECT_EQ(expr::get_variable(0), 5.0);
    EXPECT_EQ(ans_value, 5.0);
    EXPECT_EQ(echo_ans, 0);
  }
}

TEST_F(Commands, TwoLetterTargetIsNoAssignment) {
  EXPECT_EQ(run("AB=5"), 0);  // evaluated instead, where AB is error 2
  // A letter counts as a target only when = follows it directly, so ANS is not read as A.
  EXPECT_EQ(run("ANS=5"), 0);
}

}  // namespace
}  // namespace calc::shell
