// Time in the web page: sleeps and breaks in long work that let the page run on.
#pragma once

#include "platform/text_console/console.hpp"

namespace fourier {

// Sleeps on the page (the program's stack unwinds to the page and comes back): its events and
// its drawing go on meanwhile.
class PageClock : public Clock {
 public:
  void SleepMs(int ms) override;
};

// From now on long work lets the page run about once a frame (at the work breaks).
void SetPageWorkBreaks();

}  // namespace fourier
