// The page's terminal as an 80-column text display.
#include "platform/web/page_display.hpp"

#include "platform/web/page.hpp"

namespace fourier {

void PageDisplay::Clear() {
  text_.Clear(pending_);
}

void PageDisplay::Write(std::string_view cp866) {
  text_.Write(cp866, pending_);
}

bool PageDisplay::WriteRaw(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\n') pending_ += '\r';
    pending_ += c;
  }
  Flush();
  return true;
}

void PageDisplay::Flush() {
  page::Write(pending_);
  pending_.clear();
}

}  // namespace fourier
