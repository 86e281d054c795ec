// The page's terminal as an 80-column text display.
#include "platform/web/page_display.hpp"

#include "platform/web/page.hpp"

namespace fourier {

void PageDisplay::Clear() {
  column_ = 0;
  pending_ += "\x1b[H\x1b[2J";
}

void PageDisplay::Write(std::string_view cp866) {
  for (const char c : cp866) Put(c);
}

void PageDisplay::Put(char cp866) {
  if (cp866 == '\n') {
    column_ = 0;
    pending_ += "\r\n";
    return;
  }
  if (cp866 == '\b') {
    if (column_ > 0) {
      --column_;
      pending_ += '\b';
    } else {
      column_ = kConsoleColumns - 1;
      pending_ += "\x1b[A\x1b[79C";
    }
    return;
  }
  pending_ += codeset_.FromCp866(std::string_view(&cp866, 1));
  if (++column_ == kConsoleColumns) {
    column_ = 0;
    pending_ += "\r\n";
  }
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
