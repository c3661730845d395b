// When a page's request opens a dialog (print, camera or microphone): one
// dialog at a time, and a quiet time after each refusal that grows while the
// page keeps asking.
#include "shell/webview/prompt_gate.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using shell::PromptGate;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Dismiss and Print are the two ways an open dialog ends here; they differ only in the flag passed
// to dialog_closed.
enum class Step { Ask, Dismiss, Print };

// Rows run in order against one gate, so after an admitted Ask a Dismiss or Print has to come
// before another Ask can be admitted. Closing rows leave admitted out because it is read for Ask
// only.
struct Row {
  Step step;
  PromptGate::Clock::duration at;  // since the start
  bool admitted = false;           // for Ask: whether the dialog opens
};

struct Case {
  const char* name;
  std::vector<Row> rows;
};

// The wait runs from the dismissal and doubles: closed at 1 s it ends at 4 s, closed at 5 s it
// ends at 11 s. Asks refused in between do not push it back. In the long case the waits are 3, 6,
// 12, 24, 48, 96 and 192 s; the next would be 384 s, but the dismissal at 381 s admits again at
// 681 s, 300 s later. A print, or a long enough gap between dismissals, brings the wait back to 3
// s.
TEST(PromptGate, OneDialogAndAGrowingQuietTimeAfterEachRefusal) {
  const Case cases[] = {
      {"the first request opens the dialog", {{Step::Ask, seconds(0), true}}},
      {"no second dialog while one is open",
       {{Step::Ask, seconds(0), true},
        {Step::Ask, milliseconds(300), false},
        {Step::Ask, minutes(30), false}}},
      {"a page asking every 300 ms waits 3, 6, 12 s after each dismissal",
       {{Step::Ask, seconds(0), true},
        {Step::Dismiss, seconds(1)},
        {Step::Ask, milliseconds(1300), false},
        {Step::Ask, milliseconds(3900), false},
        {Step::Ask, seconds(4), true},
        {Step::Dismiss, seconds(5)},
        {Step::Ask, milliseconds(10900), false},
        {Step::Ask, seconds(11), true},
        {Step::Dismiss, seconds(12)},
        {Step::Ask, milliseconds(23900), false},
        {Step::Ask, seconds(24), true}}},
      {"the quiet time stops growing at five minutes",
       {{Step::Ask, seconds(0), true},    {Step::Dismiss, seconds(0)},
        {Step::Ask, seconds(3), true},    {Step::Dismiss, seconds(3)},
        {Step::Ask, seconds(9), true},    {Step::Dismiss, seconds(9)},
        {Step::Ask, seconds(21), true},   {Step::Dismiss, seconds(21)},
        {Step::Ask, seconds(45), true},   {Step::Dismiss, seconds(45)},
        {Step::Ask, seconds(93), true},   {Step::Dismiss, seconds(93)},
        {Step::Ask, seconds(189), true},  {Step::Dismiss, seconds(189)},
        {Step::Ask, seconds(381), true},  {Step::Dismiss, seconds(381)},
        {Step::Ask, seconds(680), false}, {Step::Ask, seconds(681), true},
        {Step::Dismiss, seconds(681)},    {Step::Ask, seconds(981), true}}},
      {"a person who printed can print again at once",
       {{Step::Ask, seconds(0), true},
        {Step::Print, seconds(5)},
        {Step::Ask, seconds(5), true},
        {Step::Dismiss, seconds(6)},
        {Step::Ask, seconds(8), false},
        {Step::Ask, seconds(9), true}}},
      {"a print ends the streak",
       {{Step::Ask, seconds(0), true},
        {Step::Dismiss, seconds(0)},
        {Step::Ask, seconds(3), true},
        {Step::Print, seconds(4)},
        {Step::Ask, seconds(4), true},
        {Step::Dismiss, seconds(4)},
        {Step::Ask, seconds(7), true}}},
      {"dismissals ten minutes apart start a new streak",
       {{Step::Ask, seconds(0), true},
        {Step::Dismiss, seconds(0)},
        {Step::Ask, seconds(3), true},
        {Step::Dismiss, seconds(3)},
        {Step::Ask, minutes(20), true},
        {Step::Dismiss, minutes(20)},
        {Step::Ask, minutes(20) + seconds(3), true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PromptGate gate;
    // Row times are offsets from the clock's epoch, so waits of minutes are checked without
    // sleeping.
    const PromptGate::Clock::time_point start{};
    for (const Row& row : c.rows) {
      SCOPED_TRACE(std::chrono::duration_cast<milliseconds>(row.at).count());
      switch (row.step) {
        case Step::Ask:
          EXPECT_EQ(gate.admit(start + row.at), row.admitted);
          break;
        case Step::Dismiss:
        case Step::Print:
          // A failure here ends the whole test, since closing a dialog that was not open would
          // make the following rows meaningless.
          ASSERT_TRUE(gate.dialog_open());
          gate.dialog_closed(start + row.at, row.step == Step::Print);
          EXPECT_FALSE(gate.dialog_open());
          break;
      }
    }
  }
}

}  // namespace
