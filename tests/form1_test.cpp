// The program's story, played by the real form and run time on the fake window system.
#include "app/form1.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "app/pictures.h"
#include "fake_window_system.h"
#include "platform/forms/random.h"

namespace velunar::app {
namespace {

using namespace std::chrono_literals;
using forms::Bitmap;
using platform::Duration;
using platform::Event;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr Point kRefuseCorner{126, 51};
constexpr Point kAcceptCorner{132, 123};
// The smallest rectangle around both buttons: the upper one covers 126 to 200 by 51 to 109, the
// lower one 132 to 240 by 123 to 223, right and bottom excluded.
constexpr Rect kBothButtons{126, 51, 240, 223};
constexpr Point kOnRefuse{160, 80};
constexpr Point kOnAccept{180, 170};
// 77 is the fake's only window, -1 is HWND_TOPMOST, and 3 is SWP_NOSIZE and SWP_NOMOVE together.
constexpr const char* kPutOnTop = "SetWindowPos 77 -1 0 0 0 0 3";

// A program that has just started.
struct Program {
  // Clearing the logs after loading lets each test list only what it caused itself.
  Program() {
    form.Load();
    system.calls.clear();
    system.drawn.clear();
  }

  // Runs the loop until the form would sleep beyond the given time, so whatever falls due exactly
  // at the end is still handled. Wait(0ms) deals with pending input without moving the clock.
  void Wait(Duration time) {
    system.horizon = system.now + time;
    system.idle = false;
    while (form.Loaded() && !system.idle) {
      form.HandleNextEvent();
    }
  }

  // For a loop that may be too busy ever to wait.
  void Turn(int times) {
    for (; times > 0 && form.Loaded(); --times) {
      form.HandleNextEvent();
    }
  }

  void Drag(Point from, Point to) {
    system.events.push_back({Event::Kind::LeftButtonDown, from});
    system.events.push_back({Event::Kind::LeftButtonUp, to});
    Wait(0ms);
  }

  void Click(Point at) { Drag(at, at); }

  // Refuses at a time of day that draws `number`.
  void RefuseDrawing(int number) {
    // Moves the time of day on, second by second, until a generator seeded with it draws the
    // wanted number. This relies on the form seeding its own generator from the same value.
    forms::Random random;
    do {
      system.time_of_day += 1s;
      random.SeedRandom(std::chrono::duration<float>(system.time_of_day).count());
    } while (OneToTen(random.NextRandom()) != number);
    Click(kOnRefuse);
  }

  bool Shows(const Bitmap& picture, Point origin) const {
    // Parts of a picture beyond the window's 461 x 454 pixels cannot be seen, and looking them up
    // would throw.
    const Rect area =
        Rect::At(origin, picture.Width(), picture.Height()).ClippedTo({0, 0, 461, 454});
    for (int y = area.top; y < area.bottom; ++y) {
      const auto& shown = system.pixels.at(static_cast<std::size_t>(y));
      for (int x = area.left; x < area.right; ++x) {
        if (shown.at(static_cast<std::size_t>(x)) != picture.At(x - origin.x, y - origin.y)) {
          return false;
        }
      }
    }
    return true;
  }

  bool ShowsButtons(const Bitmap& refuse, const Bitmap& accept) const {
    return Shows(refuse, kRefuseCorner) && Shows(accept, kAcceptCorner);
  }

  // Declared before the form, which is built on it and must be destroyed first.
  platform::FakeWindowSystem system;
  Form1 form{system};
};

class Form1Test : public testing::Test, protected Program {};

TEST(StartUp, CentresTheWindowOnThePrimaryScreen) {
  platform::FakeWindowSystem system;
  system.screen = Rect::At({1280, 100}, 1920, 1080);
  const Form1 form(system);
  // Half the spare room, rounded down, is added to the screen's origin: (1920 - 461) / 2 gives
  // 729, and (1080 - 454) / 2 gives 313.
  EXPECT_EQ(system.bounds, Rect::At({1280 + 729, 100 + 313}, 461, 454));
  EXPECT_THAT(system.calls, ElementsAre("Create Velunar"));
  // Without Load the window has not been put on top yet, so the property is still 0.
  EXPECT_EQ(form.AlwaysOnTop(), 0);
}

TEST_F(Form1Test, AlwaysOnTopAlwaysAsksAndKeepsTheValueAsGiven) {
  EXPECT_EQ(form.AlwaysOnTop(), -1);
  // The refused call must not keep the property from changing. Any value but 0 asks for -1,
  // topmost, and 0 asks for -2, HWND_NOTOPMOST.
  system.failing = {"SetWindowPos"};
  for (const Boolean value : std::vector<Boolean>{-1, 1, 0}) {
    form.SetAlwaysOnTop(value);
    EXPECT_EQ(form.AlwaysOnTop(), value);
  }
  EXPECT_THAT(system.calls, ElementsAre(kPutOnTop, kPutOnTop, "SetWindowPos 77 -2 0 0 0 0 3"));
}

TEST_F(Form1Test, ButtonsStartLargeThenPulseInOppositePhase) {
  Wait(199ms);
  EXPECT_TRUE(ShowsButtons(RefuseGlyphLarge, AcceptGlyphLarge));
  Wait(1ms);
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(ShowsButtons(RefuseGlyphLarge, AcceptGlyphSmall));
    Wait(200ms);
    EXPECT_TRUE(ShowsButtons(RefuseGlyphSmall, AcceptGlyphLarge));
    Wait(200ms);
  }
  // One tick at 200 ms and two in each of the three rounds make seven. The painting at start-up
  // was cleared by Program.
  EXPECT_EQ(system.drawn, std::vector(7, kBothButtons)) << "one stroke for each tick";
}

TEST_F(Form1Test, EachPictureIsSentOnceAndNoneAfterTheStart) {
  EXPECT_EQ(system.pictures.size(), 6U);
  RefuseDrawing(1);
  Wait(3s);
  Click(kOnAccept);
  Wait(1s);
  EXPECT_EQ(system.pictures.size(), 6U);
}

TEST_F(Form1Test, LateTicksKeepTheBeatAndMissedOnesAreDropped) {
  // The first tick comes 30 ms late, at 230, yet the second is still due at 400, which is where
  // this wait ends.
  system.now += 230ms;
  Wait(170ms);
  EXPECT_TRUE(ShowsButtons(RefuseGlyphSmall, AcceptGlyphLarge));

  // However long the stall, it yields a single stroke, and the next one comes 200 ms after the
  // stall has ended.
  for (const Duration stall : {399ms, 60'000ms}) {
    system.drawn.clear();
    system.now += stall;
    Wait(199ms);
    EXPECT_THAT(system.drawn, ElementsAre(kBothButtons)) << "one tick only";
    Wait(1ms);
    EXPECT_EQ(system.drawn.size(), 2U);
  }
}

TEST(Loop, HearsInputHoweverSlowPaintingIs) {
  const std::map<std::string, std::deque<Event>> inputs{
      {"Hide", {{Event::Kind::LeftButtonDown, kOnRefuse}, {Event::Kind::LeftButtonUp, kOnRefuse}}},
      {"Destroy", {{Event::Kind::CloseRequest}}}};
  for (const auto& [outcome, input] : inputs) {
    Program program;
    program.system.time_to_draw = 1min;
    program.system.now += 200ms;  // From here on, a tick is due at every turn.
    program.system.events = input;
    // Each painting takes a minute, so the clock may stay ahead of the timers for good. Counting
    // turns ends the test even if the loop never rests.
    program.Turn(10);
    EXPECT_THAT(program.system.calls, ElementsAre(outcome));
  }
}

TEST_F(Form1Test, EveryTimerTicksDespiteSlowPaintingAndAFloodOfInput) {
  system.time_to_draw = 1min;
  system.events.assign(1000, {Event::Kind::LeftButtonUp, kOnAccept});
  // Only the first release completes a click; the 999 behind it have no press and do nothing but
  // keep the queue full. The moves must come through all the same.
  system.events.push_front({Event::Kind::LeftButtonDown, kOnAccept});
  Turn(10);
  EXPECT_THAT(system.calls, ElementsAre("Move 281 170", "Move 301 170"));
}

TEST(Click, NeedsPressAndReleaseOnOneVisibleButton) {
  const struct {
    Point press;
    Point release;
    std::string outcome;
  } cases[] = {
      {{126, 51}, {199, 108}, "refused"},  {{239, 222}, {132, 123}, "accepted"},
      {{125, 51}, {125, 51}, "nothing"},   {{200, 108}, {200, 108}, "nothing"},
      {{132, 122}, {132, 122}, "nothing"}, {{239, 223}, {239, 223}, "nothing"},
      {kOnRefuse, kOnAccept, "nothing"},   {kOnAccept, {-30, 900}, "nothing"},
      {{60, 60}, kOnRefuse, "nothing"},    {{400, 100}, {400, 100}, "nothing"},  // On Image7.
      {{20, 340}, {20, 340}, "nothing"},  // On a hidden control.
  };
  // Tells the outcomes apart by what is on view: a refusal hides the window, and an acceptance
  // paints the plain heart at the origin.
  for (const auto& [press, release, outcome] : cases) {
    Program program;
    program.Drag(press, release);
    const char* if_visible = program.Shows(PlainHeart, {0, 0}) ? "accepted" : "nothing";
    EXPECT_EQ(program.system.visible ? if_visible : "refused", outcome)
        << "pressed at " << press.x << ", " << press.y;
  }
}

TEST(Draw, FallsOnTheRightSideOfEachBoundary) {
  // 0.7F is stored as slightly less than 0.7, so ten times it falls just short of 7 and the number
  // is 7. A product rounded to float would be exactly 7 and give 8.
  const std::map<float, int> cases{{0.0F, 1},
                                   {std::nextafter(0.5F, 0.0F), 5},
                                   {0.5F, 6},
                                   {0.7F, 7},
                                   {std::nextafter(1.0F, 0.0F), 10}};
  for (const auto& [draw, number] : cases) {
    EXPECT_EQ(OneToTen(draw), number) << draw;
  }
}

// Ten numbers over 10,000 draws should come up 1000 times each, and equal neighbours should also
// occur about 1000 times. The standard deviation is 30, so the tolerance of 150 is five of them.
TEST(Draw, IsEvenOverSeedsThatLieCloseTogether) {
  const std::pair<float, float> runs[] = {{0.0F, 0.001F}, {43'200.0F, 1.0F}, {86'000.0F, 0.016F}};
  for (const auto& [first, step] : runs) {
    std::map<int, int> counts;
    int repeats = 0;
    int previous = 0;
    for (int i = 0; i < 10'000; ++i) {
      forms::Random random;
      random.SeedRandom(first + static_cast<float>(i) * step);
      const int number = OneToTen(random.NextRandom());
      ++counts[number];
      // `previous` starts at 0, which is never drawn, so the first number cannot count as a
      // repeat.
      repeats += std::exchange(previous, number) == number ? 1 : 0;
    }
    for (int number = 1; number <= 10; ++number) {
      EXPECT_NEAR(counts[number], 1000, 150) << number << " from " << first;
    }
    EXPECT_NEAR(repeats, 1000, 150) << "from " << first;
  }
}

TEST_F(Form1Test, EachRefusalHidesForOneSecondMoreThanItsDraw) {
  for (const int number : {10, 1, 1, 6}) {
    // Puts the click out of step with the pulse, so the second has to be counted from the refusal
    // itself. A draw of 10 then hides the window for 11 seconds.
    Wait(330ms);
    RefuseDrawing(number);
    Wait((number + 1) * 1s - 1ms);
    EXPECT_THAT(system.calls, ElementsAre("Hide"));
    Wait(1ms);
    EXPECT_THAT(system.calls, ElementsAre("Hide", "Show", kPutOnTop));
    system.calls.clear();
  }
  // A quiet minute shows that the countdown has stopped and does not show the window again.
  Wait(1min);
  EXPECT_THAT(system.calls, IsEmpty());
}

TEST_F(Form1Test, TheCountdownCountsTicksAndNotTime) {
  RefuseDrawing(2);
  // The lost hour is worth one tick. A draw of 2 needs three, so two more seconds must pass.
  system.now += 1h;
  Wait(1999ms);
  EXPECT_FALSE(system.visible);
  Wait(1ms);
  EXPECT_TRUE(system.visible);
}

TEST_F(Form1Test, ThePulseGoesOnUnseenWhileHidden) {
  Wait(100ms);
  RefuseDrawing(2);
  Wait(2999ms);
  EXPECT_THAT(system.drawn, IsEmpty());
  Wait(1ms);
  // The window returns 3100 ms after the start. The ticks from 200 to 3000 number 15, and an odd
  // count leaves the upper button large.
  EXPECT_TRUE(ShowsButtons(RefuseGlyphLarge, AcceptGlyphSmall)) << "after 15 ticks";
  EXPECT_EQ(system.drawn.size(), 1U);
}

TEST_F(Form1Test, NoClickReachesTheHiddenWindow) {
  RefuseDrawing(1);
  Click(kOnRefuse);
  Click(kOnAccept);
  Wait(10s);
  // Had either click got through, a second Hide or some Move would be in the list.
  EXPECT_THAT(system.calls, ElementsAre("Hide", "Show", kPutOnTop));
}

TEST_F(Form1Test, AcceptanceShowsThePlainHeartForGoodThenStepsDownAndRight) {
  Wait(50ms);
  Click(kOnAccept);
  EXPECT_TRUE(Shows(PlainHeart, {0, 0}));
  Wait(199ms);
  Click(kOnAccept);
  Click(kOnRefuse);
  EXPECT_THAT(system.calls, IsEmpty());
  // Completes 400 ms since the acceptance, enough for two steps. Each step is two moves, 13 down
  // and then 20 to the right.
  Wait(201ms);
  EXPECT_THAT(system.calls,
              ElementsAre("Move 281 170", "Move 301 170", "Move 301 183", "Move 321 183"));
  EXPECT_TRUE(Shows(PlainHeart, {0, 0}));
  EXPECT_TRUE(Shows(PlainHeart, {324, 3})) << "Image7";
}

// A window may still land on 400 across or 266 down; the step that goes beyond is carried out in
// full and then ends the program. From 281, 157 the fifth step reaches 381, 222 and the sixth 401,
// 235.
TEST(Drift, EndsWithTheFirstStepThatLandsOutsideTheBox) {
  const struct {
    Point start;
    int steps;
  } cases[] = {
      {{281, 157}, 6},   // Centred on 1024 x 768.
      {{729, 313}, 1},   // Centred on 1920 x 1080.
      {{380, 0}, 2},     // Onto the right bound,
      {{381, 0}, 1},     // and past it.
      {{0, 253}, 2},     // Onto the last whole pixel above the bottom bound,
      {{0, 254}, 1},     // and past it.
      {{-20, -13}, 22},  // Onto the left and top bounds,
      {{-21, 0}, 1},     // and short of each.
      {{0, -14}, 1},
  };
  for (const auto& [start, steps] : cases) {
    SCOPED_TRACE(testing::Message() << "from " << start.x << ", " << start.y);
    Program program;
    // Moves the window behind the form's back. The call is logged as well, which is why only the
    // last entry is compared below.
    program.system.Move(start);
    program.Click(kOnAccept);
    program.Wait(steps * 200ms - 1ms);
    EXPECT_TRUE(program.form.Loaded());
    program.Wait(1ms);
    EXPECT_FALSE(program.form.Loaded());
    EXPECT_EQ(program.system.Position(), (Point{start.x + 20 * steps, start.y + 13 * steps}));
    EXPECT_EQ(program.system.calls.back(), "Destroy");
  }
}

TEST_F(Form1Test, ACloseRequestUnloadsEvenTheHiddenWindow) {
  RefuseDrawing(1);
  system.events.push_back({Event::Kind::CloseRequest});
  Wait(1min);
  EXPECT_THAT(system.calls, ElementsAre("Hide", "Destroy"));
  // Once unloaded, the setter throws before it stores anything, so the property keeps its earlier
  // value.
  EXPECT_THROW(form.SetAlwaysOnTop(kFalse), forms::Failure);
  EXPECT_EQ(form.AlwaysOnTop(), kTrue);
}

TEST(Failure, CutsItsHandlerShortAndLeavesTheLoop) {
  const std::map<std::string, Point> clicks{
      {"Hide", kOnRefuse}, {"Show", kOnRefuse}, {"Move", kOnAccept}, {"Destroy", kOnAccept}};
  for (const auto& [call, at] : clicks) {
    Program program;
    program.system.failing = {call};
    // Hide fails within the click itself, the others during the minute after it. The failing call
    // must be the last one logged, since nothing may follow it.
    EXPECT_THROW((program.Click(at), program.Wait(1min)), std::runtime_error);
    EXPECT_THAT(program.system.calls.back(), testing::StartsWith(call));
  }
}

}  // namespace
}  // namespace velunar::app
