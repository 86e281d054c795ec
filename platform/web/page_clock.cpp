// The page's clock and its breaks in long work.
#include "platform/web/page_clock.hpp"

#include "platform/threads/parallel.hpp"
#include "platform/web/page.hpp"

namespace fourier {

void PageClock::SleepMs(int ms) {
  page::Sleep(ms);
}

void SetPageWorkBreaks() {
  SetWorkBreakHook(&page::WorkBreakIfDue);
}

}  // namespace fourier
